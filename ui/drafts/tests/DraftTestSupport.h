/*
 * Gives draft tests a ready database and a document definition whose rules each test can change.
 * SetUp redirects the log, checks the schema version and creates the stored tables before their
 * draft counterparts; a test then adds rows, acts through Conn or a second connection, and reads
 * the outcome with Scalar and Count. The table tree in the definition and the SQL tables must stay
 * in step, because both spell out the same names.
 */
#pragma once
// A temporary SQLite database with the draft tables and a three-level test document kind:
// doc (header with wersja) / doc_poz (lines, id_doc, internal reference id_poz_powiazana) / doc_poz_sub.

#include "db/uDbMigrations.h"
#include "db/testing/LogText.h"
#include "db/uLogger.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/TempDir.h"
#include "ui/drafts/uDocumentDraftSchema.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "platform/testing/QtPrinters.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The On... hooks let a test replace one rule without a new subclass; a hook left empty means no
// validation errors, editing allowed and nothing done after the commit.
class TTestDocDefinition : public TDocumentDefinition {
public:
    TTestDocDefinition()
        : TDocumentDefinition(QStringLiteral("DOK_TEST"), QStringLiteral("doc"))
    {
        // AddChild returns the new child, so the next call hangs doc_poz_sub under the lines and
        // not under the header. No draft names are given, so they default to the source name plus
        // _rob, which is what CreateTestDocTables creates.
        TDraftTableDef* poz = Header()->AddChild(QStringLiteral("doc_poz"), QStringLiteral("id_doc"));
        poz->AddChild(QStringLiteral("doc_poz_sub"), QStringLiteral("id_doc_poz"));
        poz->AddReference(QStringLiteral("id_poz_powiazana"), QStringLiteral("doc_poz"));
        SetVersionField(QStringLiteral("wersja"));
    }
    std::function<void(QStringList&)> OnValidate;
    std::function<bool(int, QString&)> OnCanEdit;
    std::function<void(TDocumentDraftContext&)> OnAfterCommit;

    void InitializeNew(TDocumentDraftContext& AContext) override
    {
        // Differs from the BRAK default of the numer column, so a value set here can be told from
        // one the database filled in.
        AContext.SetHeaderValue(QStringLiteral("numer"), QStringLiteral("NOWY"));
    }
    void Validate(TDocumentDraftContext&, QStringList& AErrors) override
    {
        if (OnValidate)
            OnValidate(AErrors);
    }
    bool CanEdit(TDbConnection&, int ADocumentId, QString& AReason) override
    {
        return OnCanEdit ? OnCanEdit(ADocumentId, AReason) : true;
    }
    void AfterCommit(TDocumentDraftContext& AContext) override
    {
        if (OnAfterCommit)
            OnAfterCommit(AContext);
    }
};

inline void CreateTestDocTables(TDbConnection& AConnection)
{
    AConnection.ExecSQL(QStringLiteral("CREATE TABLE doc (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                                       "numer VARCHAR(30) DEFAULT 'BRAK' NOT NULL, data_dok TIMESTAMP, kwota DECIMAL(18,2) DEFAULT 0, "
                                       "uwagi TEXT, wersja INTEGER)"));
    AConnection.ExecSQL(QStringLiteral("CREATE TABLE doc_poz (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                                       "id_doc INTEGER NOT NULL REFERENCES doc (id), nazwa VARCHAR(100), kwota DECIMAL(18,2), "
                                       "id_poz_powiazana INTEGER REFERENCES doc_poz (id))"));
    AConnection.ExecSQL(QStringLiteral("CREATE TABLE doc_poz_sub (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                                       "id_doc_poz INTEGER NOT NULL REFERENCES doc_poz (id), opis VARCHAR(50))"));
    // The last argument names the parent's draft table, empty for the header. Going from the
    // header down means that table already exists at each call.
    TDocumentDraftSchema::CreateDraftTable(AConnection, QStringLiteral("doc"), QStringLiteral("doc_rob"), QString());
    TDocumentDraftSchema::CreateDraftTable(AConnection, QStringLiteral("doc_poz"), QStringLiteral("doc_poz_rob"), QStringLiteral("doc_rob"));
    TDocumentDraftSchema::CreateDraftTable(AConnection, QStringLiteral("doc_poz_sub"), QStringLiteral("doc_poz_sub_rob"),
                                           QStringLiteral("doc_poz_rob"));
}

class DraftDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable belongs to the whole process, not to this fixture, which is why TearDown
        // removes it again.
        qputenv("QEV_LOG_DIRECTORY", LogDir.Path().toLocal8Bit());
        Conn = &Db.Connection();
        // A failed ASSERT leaves SetUp at once, so the test tables are not created and the test
        // body does not run.
        ASSERT_EQ(TDbMigrator::Global().CurrentVersion(*Conn, QStringLiteral("DokumentyRobocze")), 1);
        CreateTestDocTables(*Conn);
    }
    void TearDown() override { qunsetenv("QEV_LOG_DIRECTORY"); }

    std::unique_ptr<TDbConnection> OpenConnection() { return Db.OpenConnection(); }

    // Gives the first column of the first row; no row and a NULL both come back as an invalid
    // QVariant, so a test cannot tell them apart by this result.
    QVariant Scalar(const QString& ASql, TDbConnection* AConnection = nullptr)
    {
        TDbQuery q(AConnection ? *AConnection : *Conn, ASql);
        q.Open();
        return q.Eof() || q.Fields(0).IsNull() ? QVariant() : q.Fields(0).Value();
    }
    qint64 Count(const QString& ATable) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + ATable).toLongLong(); }

    // Stored document 1 (wersja 3): lines A and B (B points to A), A has two sub-rows.
    void InsertStoredDocument()
    {
        // The amount equals the sum of the two lines below: 100 + 50.5 = 150.5.
        Conn->ExecSQL(QStringLiteral("INSERT INTO doc (id, numer, data_dok, kwota, uwagi, wersja) VALUES (1, 'FV/1', '2024-03-05 10:15:00.000', 150.5, 'uwagi', 3)"));
        Conn->ExecSQL(QStringLiteral("INSERT INTO doc_poz (id, id_doc, nazwa, kwota) VALUES (10, 1, 'A', 100)"));
        Conn->ExecSQL(QStringLiteral("INSERT INTO doc_poz (id, id_doc, nazwa, kwota, id_poz_powiazana) VALUES (11, 1, 'B', 50.5, 10)"));
        Conn->ExecSQL(QStringLiteral("INSERT INTO doc_poz_sub (id, id_doc_poz, opis) VALUES (20, 10, 'a1')"));
        Conn->ExecSQL(QStringLiteral("INSERT INTO doc_poz_sub (id, id_doc_poz, opis) VALUES (21, 10, 'a2')"));
    }

    QString LogText()
    {
        return TestLogText();
    }

    // Owners share company 1 and differ by user and station: user 7 gets STACJA-7.
    static TDocumentDraftOwner Owner(int AUserId, const QString& AName, bool AAdmin = false)
    {
        TDocumentDraftOwner o;
        o.CompanyId = 1;
        o.UserId = AUserId;
        o.UserName = AName;
        o.Station = QStringLiteral("STACJA-") + QString::number(AUserId);
        o.IsAdministrator = AAdmin;
        return o;
    }

    // Declared before Db, so it is destroyed after it and the log directory outlives the database.
    TTempDir LogDir;
    TTestDatabase Db;
    TDbConnection* Conn = nullptr;
    TTestDocDefinition Definition;
};
