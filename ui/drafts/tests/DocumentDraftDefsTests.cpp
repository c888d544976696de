/*
 * Pins down the rules for describing a document's tables and for building the working tables that
 * hold an edit in progress. The plain cases build definitions, errors and column type texts in
 * memory and compare exact messages through MessageOf, which gives an empty string when nothing is
 * thrown. The DraftDbTest case runs on SQLite and its steps build on one another: it compares
 * doc_rob with doc, lets doc run ahead by one column, and then brings the two level again. Names
 * are compared without regard to case throughout.
 */
#include "DraftTestSupport.h"

#include "platform/testing/FakeClock.h"
#include "platform/testing/MessageOf.h"

// Both constructor arguments are checked as the definition is built, so a bad type or table name
// is refused before a database is involved.
TEST(DraftDefinition, TypeAndNames)
{
    // Blanks are cut before the length is measured: 33 characters go in, 30 are left, and 30 is
    // the last length allowed.
    EXPECT_NO_THROW(TDocumentDefinition(QStringLiteral("  ") + QString(30, u'A') + QStringLiteral(" "), QStringLiteral("doc")));
    EXPECT_EQ(MessageOf([] { TDocumentDefinition(QString(31, u'A'), QStringLiteral("doc")); }),
              QStringLiteral("Typ dokumentu \"%1\" dłuższy niż 30 znaków.").arg(QString(31, u'A')));
    // Blanks alone are cut to nothing and count as a missing type.
    EXPECT_EQ(MessageOf([] { TDocumentDefinition(QStringLiteral("   "), QStringLiteral("doc")); }),
              QStringLiteral("Podaj typ dokumentu."));

    struct Case {
        QString Name;
        bool Ok;
    };
    // A table name cannot be bound as an SQL parameter, so only a plain identifier is accepted:
    // Latin letters, digits and underscore, with no digit in front. A leading underscore is fine;
    // Polish letters, a hyphen, a semicolon or an empty name are not.
    for (const Case& c : {Case{QStringLiteral("1doc"), false}, Case{QStringLiteral("doc-poz"), false},
                          Case{QStringLiteral("dokument_zółty"), false}, Case{QString(), false},
                          Case{QStringLiteral("doc; DROP TABLE firma"), false}, Case{QStringLiteral("_a1"), true}}) {
        const QString err = MessageOf([&] { TDocumentDefinition(QStringLiteral("T"), c.Name); });
        if (c.Ok)
            EXPECT_EQ(err, QString()) << c.Name.toStdString();
        else
            EXPECT_EQ(err, QStringLiteral("Tabela dokumentu \"%1\": niepoprawna nazwa (litery łacińskie, cyfry, podkreślenie).").arg(c.Name));
    }
    // The third argument names the working table. SQLite takes doc and DOC for the same table, so
    // the two names must differ by more than case.
    EXPECT_EQ(MessageOf([] { TDocumentDefinition(QStringLiteral("T"), QStringLiteral("doc"), QStringLiteral("DOC")); }),
              QStringLiteral("Tabela robocza musi mieć inną nazwę niż tabela dokumentu (doc)."));
    // Reserved are the columns a working table adds for itself, in whatever case; id_doc is an
    // ordinary column of the document's own tables.
    EXPECT_TRUE(IsReservedDraftColumn(QStringLiteral("ID_Zrodlowy")));
    EXPECT_FALSE(IsReservedDraftColumn(QStringLiteral("id_doc")));
}

// Grows the tree doc, doc_poz, sub. Refused calls are mixed in with accepted ones, so the counts
// also show that a refusal leaves the tree as it was.
TEST(DraftDefinition, ChildrenReferencesAndVersion)
{
    TDocumentDefinition d(QStringLiteral("T"), QStringLiteral("doc"));
    TDraftTableDef* poz = d.Header()->AddChild(QStringLiteral("doc_poz"), QStringLiteral("id_doc"));
    // With no working name given, the source name gets the suffix _rob.
    EXPECT_EQ(poz->DraftTable(), QStringLiteral("doc_poz_rob"));
    // Source and working names share one set across the whole tree: DOC meets the header's table,
    // doc_rob the header's working table, and doc_poz_rob the working table of the very parent
    // being extended.
    EXPECT_EQ(MessageOf([&] { poz->AddChild(QStringLiteral("DOC"), QStringLiteral("id_x")); }),
              QStringLiteral("Tabela DOC jest już w definicji dokumentu."));
    EXPECT_EQ(MessageOf([&] { poz->AddChild(QStringLiteral("inna"), QStringLiteral("id_x"), QStringLiteral("doc_rob")); }),
              QStringLiteral("Tabela doc_rob jest już w definicji dokumentu."));
    EXPECT_EQ(MessageOf([&] { poz->AddChild(QStringLiteral("doc_poz_rob"), QStringLiteral("id_x")); }),
              QStringLiteral("Tabela doc_poz_rob jest już w definicji dokumentu."));
    // This column holds the id of the stored row a working row came from, so it cannot also link
    // to a parent.
    EXPECT_EQ(MessageOf([&] { poz->AddChild(QStringLiteral("sub"), QStringLiteral("id_zrodlowy")); }),
              QStringLiteral("Kolumna id_zrodlowy nie może wskazywać wiersza nadrzędnego."));
    // Four refused AddChild calls, and no half-added child is left behind.
    EXPECT_EQ(poz->ChildCount(), 0);
    poz->AddChild(QStringLiteral("sub"), QStringLiteral("id_poz"));
    QList<TDraftTableDef*> tables;
    d.Header()->CollectTables(tables);
    // The header is collected too, which makes three tables, and the deepest one comes last.
    ASSERT_EQ(tables.size(), 3);
    EXPECT_EQ(tables[2]->SourceTable(), QStringLiteral("sub"));
    EXPECT_EQ(d.Header()->FindByDraftTable(QStringLiteral("SUB_ROB")), tables[2]);

    // id_doc already links doc_poz to its parent, and one column cannot play both parts.
    EXPECT_EQ(MessageOf([&] { poz->AddReference(QStringLiteral("id_doc"), QStringLiteral("doc_poz")); }),
              QStringLiteral("Kolumna id_doc nie może być odwołaniem wewnętrznym."));
    EXPECT_EQ(MessageOf([&] { poz->AddReference(QStringLiteral("id_zrodlowy"), QStringLiteral("doc_poz")); }),
              QStringLiteral("Kolumna id_zrodlowy nie może być odwołaniem wewnętrznym."));
    // A table may refer to itself, as one line of a document to another.
    poz->AddReference(QStringLiteral("id_pow"), QStringLiteral("doc_poz"));
    // The column alone decides what is a duplicate: the second call names another target and other
    // case, yet is refused.
    EXPECT_EQ(MessageOf([&] { poz->AddReference(QStringLiteral("ID_POW"), QStringLiteral("sub")); }),
              QStringLiteral("Odwołanie doc_poz.ID_POW jest już w definicji dokumentu."));

    EXPECT_EQ(MessageOf([&] { d.SetVersionField(QStringLiteral("id")); }), QStringLiteral("Kolumna id nie może być kolumną wersji."));
    // Blanks around the name are cut before it is kept.
    d.SetVersionField(QStringLiteral(" wersja "));
    EXPECT_EQ(d.VersionField(), QStringLiteral("wersja"));
}

// The flag picks the wording: false names the other user who holds the document, true tells the
// same user to restore or discard the edit.
TEST(DraftDefinition, LockedMessages)
{
    TFakeClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 30)));
    TDocumentDraftInfo info;
    info.UserName = QStringLiteral("Anna");
    // An empty station is shown as a dash in both messages.
    info.Station = QString();
    info.Started = EncodeDateTime(2024, 5, 6, 8, 30, 0, 0);
    EXPECT_EQ(EDocumentDraftLocked(info, false).Message(),
              QStringLiteral("Dokument edytuje użytkownik Anna (stanowisko -) od 06.05.2024 08:30."));
    EXPECT_EQ(EDocumentDraftLocked(info, true).Message(),
              QStringLiteral("Dokument ma niezakończoną edycję rozpoczętą 06.05.2024 08:30 na stanowisku -. Przywróć ją albo odrzuć."));
    EXPECT_EQ(EDocumentDraftValidation({QStringLiteral("Brak daty."), QStringLiteral("Brak kwoty.")}).Message(),
              QStringLiteral("Dokument zawiera błędy:\r\nBrak daty.\r\nBrak kwoty."));
}

TEST_F(DraftDbTest, WorkingTableColumnsAndSchemaChecks)
{
    // id, id_dokument_roboczy, id_zrodlowy, id_nadrzedny_roboczy, then doc's columns in order.
    QStringList names;
    QStringList types;
    {
        // Type and default are joined in one text, so a default lost in the working table would
        // show up as well as a wrong type.
        TDbQuery q(*Conn, QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info('doc_rob') ORDER BY cid"));
        for (q.Open(); !q.Eof(); q.Next()) {
            names << q.Fields(0).AsString();
            types << q.Fields(1).AsString() + (q.Fields(2).IsNull() ? QString() : QStringLiteral(" DEFAULT ") + q.Fields(2).AsString());
        }
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("id"), QStringLiteral("id_dokument_roboczy"), QStringLiteral("id_zrodlowy"),
                                  QStringLiteral("id_nadrzedny_roboczy"), QStringLiteral("numer"), QStringLiteral("data_dok"),
                                  QStringLiteral("kwota"), QStringLiteral("uwagi"), QStringLiteral("wersja")}));
    EXPECT_EQ(types.at(4), QStringLiteral("VARCHAR(30) DEFAULT 'BRAK'"));

    EXPECT_EQ(MessageOf([&] { TDocumentDraftSchema::CreateDraftTable(*Conn, QStringLiteral("doc"), QStringLiteral("doc_rob"), QString()); }),
              QStringLiteral("Tabela robocza doc_rob już istnieje."));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE zly (id INTEGER PRIMARY KEY, ID_ZRODLOWY INTEGER)"));
    EXPECT_EQ(MessageOf([&] { TDocumentDraftSchema::CreateDraftTable(*Conn, QStringLiteral("zly"), QStringLiteral("zly_rob"), QString()); }),
              QStringLiteral("Tabela zly: kolumna ID_ZRODLOWY jest zarezerwowana dla tabel roboczych."));
    // The reserved column is found before anything is created, so the refusal leaves no table.
    EXPECT_FALSE(TableExists(*Conn, QStringLiteral("zly_rob")));
    EXPECT_EQ(MessageOf([&] { TDocumentDraftSchema::CreateDraftTable(*Conn, QStringLiteral("nie_ma"), QStringLiteral("nie_ma_rob"), QString()); }),
              QStringLiteral("Tabela nie_ma nie istnieje."));

    // A column added to the document table is caught on first use until the step adds it.
    EXPECT_EQ(TDocumentDraftSchema::AddMissingColumns(*Conn, QStringLiteral("doc"), QStringLiteral("doc_rob")), 0);
    Conn->ExecSQL(QStringLiteral("ALTER TABLE doc ADD COLUMN termin TIMESTAMP"));
    {
        // The columns are compared on first use, so this object meets the gap; a new one is made
        // once the column has been added.
        TDocumentDrafts drafts(Conn, &Definition, Owner(1, QStringLiteral("Jan")));
        EXPECT_EQ(MessageOf([&] { drafts.BeginNew(); }),
                  QStringLiteral("Tabela robocza doc_rob nie ma kolumn tabeli doc: termin. Dodaj krok migracji "
                                 "(TDocumentDraftSchema.AddMissingColumns)."));
        EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 0) << "the failed begin leaves nothing";
    }
    // The result is the number of columns added: 0 above while the tables matched, 1 now for
    // termin.
    EXPECT_EQ(TDocumentDraftSchema::AddMissingColumns(*Conn, QStringLiteral("doc"), QStringLiteral("doc_rob")), 1);
    TDocumentDrafts drafts(Conn, &Definition, Owner(1, QStringLiteral("Jan")));
    EXPECT_NO_THROW(drafts.BeginNew());

    // A reference to a table outside the definition is refused on first use.
    TTestDocDefinition bad;
    // AddReference itself accepts the unknown target; the refusal comes only from BeginNew.
    bad.Header()->AddReference(QStringLiteral("numer"), QStringLiteral("kontrahent"));
    TDocumentDrafts badDrafts(Conn, &bad, Owner(1, QStringLiteral("Jan")));
    EXPECT_EQ(MessageOf([&] { badDrafts.BeginNew(); }), QStringLiteral("Dokument typu DOK_TEST nie ma tabeli kontrahent."));
}

TEST(DraftSchema, ColumnTypeTextOfTheServerCatalog)
{
    struct Case {
        TDraftCatalogColumn Column;
        bool Compact;
        QString Expected;
    };
    const QVariant null;
    // After name and type come length, precision, scale and fractional seconds, and the type
    // decides which of them count. Length -1 becomes MAX, int ignores its 10 and 0, and datetime
    // ignores its 3. Null and zero differ: datetime2 without a value gets no brackets, while time
    // with 0 becomes TIME(0).
    const QList<Case> cases = {
        {{QStringLiteral("opis"), QStringLiteral("nvarchar"), -1, null, null, null}, false, QStringLiteral("NVARCHAR(MAX)")},
        {{QStringLiteral("kod"), QStringLiteral(" VarChar "), 20, null, null, null}, false, QStringLiteral("VARCHAR(20)")},
        {{QStringLiteral("skrot"), QStringLiteral("varbinary"), null, null, null, null}, false, QStringLiteral("VARBINARY(0)")},
        {{QStringLiteral("kwota"), QStringLiteral("decimal"), null, 18, 2, null}, false, QStringLiteral("DECIMAL(18,2)")},
        {{QStringLiteral("ilosc"), QStringLiteral("numeric"), null, 15, 4, null}, true, QStringLiteral("NUMERIC(15,4)")},
        {{QStringLiteral("data"), QStringLiteral("datetime2"), null, null, null, 7}, false, QStringLiteral("DATETIME2(7)")},
        {{QStringLiteral("data"), QStringLiteral("datetime2"), null, null, null, null}, false, QStringLiteral("DATETIME2")},
        {{QStringLiteral("data"), QStringLiteral("datetime"), null, null, null, 3}, true, QStringLiteral("DATETIME")},
        {{QStringLiteral("godz"), QStringLiteral("time"), null, null, null, 0}, false, QStringLiteral("TIME(0)")},
        {{QStringLiteral("n"), QStringLiteral("int"), null, 10, 0, null}, false, QStringLiteral("INT")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDocumentDraftSchema::ColumnTypeText(c.Column, c.Compact), c.Expected) << c.Expected.toStdString();
    // SQL Server's catalog lists a rowversion column as timestamp. The server fills such a column
    // itself, so a working copy could not write it back.
    EXPECT_EQ(MessageOf([] {
                  TDocumentDraftSchema::ColumnTypeText({QStringLiteral("znacznik"), QStringLiteral("timestamp"), {}, {}, {}, {}}, false);
              }),
              QStringLiteral("Kolumna znacznik: typ rowversion nie jest obsługiwany w tabelach roboczych."));
}
