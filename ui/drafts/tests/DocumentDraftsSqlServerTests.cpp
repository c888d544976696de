// Runs against a real SQL Server only when QEV_TEST_MSSQL_DSN names an ODBC data source
// (user and password from QEV_TEST_MSSQL_USER / QEV_TEST_MSSQL_PASSWORD when the DSN lacks them).

#include "DraftTestSupport.h"
#include "db/testing/SqlServerTest.h"
#include "platform/testing/MessageOf.h"

#include <QScopeGuard>
#include <QUuid>

using DocumentDraftsSqlServer = TSqlServerTest;

// Takes one document through catalog reading, table creation, edit and commit on the server, whose
// identity columns, type names and defaults differ from SQLite's.
TEST_F(DocumentDraftsSqlServer, CatalogTypesAndCommit)
{
    TDbConnection* c = ConnectionPtr();
    // The registry tables are shared and stay after the test, so they are created only when absent
    // and are not in the cleanup list.
    if (!TableExists(*c, QStringLiteral("dokument_roboczy")))
        TDocumentDraftSchema::CreateRegistryTables(*c);
    // Eight hex digits keep table names and document type apart between runs on the same database.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString doc = QStringLiteral("tdoc_") + tag;
    const QString rv = QStringLiteral("trv_") + tag;
    // Set up before the first CREATE, so the tables go even when a later step throws; the
    // OBJECT_ID check passes over those not yet made.
    const auto cleanup = qScopeGuard([&] {
        for (const QString& t : {doc + QStringLiteral("_rob"), doc, rv})
            c->ExecSQL(QStringLiteral("IF OBJECT_ID('%1') IS NOT NULL DROP TABLE %1").arg(t));
    });
    c->ExecSQL(QStringLiteral("CREATE TABLE %1 (id INT IDENTITY(1,1) NOT NULL PRIMARY KEY, opis NVARCHAR(MAX) DEFAULT N'brak', "
                              "kwota DECIMAL(18,2), data_dok DATETIME2(7), wersja INT)").arg(doc));
    c->ExecSQL(QStringLiteral("CREATE TABLE %1 (id INT IDENTITY(1,1) NOT NULL PRIMARY KEY, znacznik ROWVERSION)").arg(rv));

    QStringList columns;
    // The id column is left out of the list, and the server returns the default wrapped in
    // brackets.
    TDocumentDraftSchema::ReadTableColumns(*c, doc, columns);
    EXPECT_EQ(columns, QStringList({QStringLiteral("opis=NVARCHAR(MAX) DEFAULT (N'brak')"), QStringLiteral("kwota=DECIMAL(18,2)"),
                                    QStringLiteral("data_dok=DATETIME2(7)"), QStringLiteral("wersja=INT")}));
    EXPECT_EQ(MessageOf([&] { TDocumentDraftSchema::CreateDraftTable(*c, rv, rv + QStringLiteral("_rob"), QString()); }),
              QStringLiteral("Kolumna znacznik: typ rowversion nie jest obsługiwany w tabelach roboczych."));
    TDocumentDraftSchema::CreateDraftTable(*c, doc, doc + QStringLiteral("_rob"), QString());

    c->ExecSQL(QStringLiteral("INSERT INTO %1 (opis, kwota, wersja) VALUES (N'pierwszy', 10.5, 7)").arg(doc));
    const int docId = [&] {
        // The table is new and holds one row, so the highest id is that row's.
        TDbQuery q(*c, QStringLiteral("SELECT MAX(id) FROM %1").arg(doc));
        q.Open();
        return q.Fields(0).AsInteger();
    }();
    TDocumentDefinition def(QStringLiteral("TEST_") + tag, doc);
    def.SetVersionField(QStringLiteral("wersja"));
    TDocumentDraftOwner owner;
    owner.UserId = 1;
    owner.UserName = QStringLiteral("Test");
    TDocumentDrafts drafts(c, &def, owner);
    const TDocumentDraftInfo info = drafts.BeginEdit(docId);
    // NVARCHAR with a stated length ends at 4000 characters. One more shows that neither the
    // working table nor the commit cuts a MAX column.
    drafts.SetValue(info.Id, doc, info.HeaderRowId, QStringLiteral("opis"), QString(4001, u'ż'));
    EXPECT_EQ(drafts.Commit(info.Id), docId);
    TDbQuery q(*c, QStringLiteral("SELECT wersja, LEN(opis) FROM %1 WHERE id = :id").arg(doc));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(docId);
    q.Open();
    // The row was inserted with version 7, and the commit adds one.
    EXPECT_EQ(q.Fields(0).AsInteger(), 8);
    EXPECT_EQ(q.Fields(1).AsInteger(), 4001);
}
