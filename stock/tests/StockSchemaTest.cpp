// The steps of "Towary": the whole module on a new database, each check by its name, the SQLite rebuilds of
// steps 2 and 3 and the opening state of step 9 on a database that already has stock lines.

#include "stock/uStockSchema.h"

#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbTypes.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Returns the first column of the first row as text. No row and a NULL both give an empty string,
// so a query that must tell them apart has to say so itself, as the COALESCE on the layer's date
// does.
QString ScalarOf(TDbConnection& C, const QString& ASql)
{
    TDbQuery q(C, ASql);
    q.Open();
    return q.Eof() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
}

// The engine's text of the statement's failure (it names the constraint), empty when it went through.
QString FailureOf(TDbConnection& C, const QString& ASql)
{
    // Only database errors are turned into text; any other exception leaves the function and fails
    // the test.
    try {
        C.ExecSQL(ASql);
    } catch (const EDatabaseError& e) {
        // The blank between the two parts keeps the result non-empty even if the engine gave
        // neither a name nor a text, so a failure cannot be mistaken for success.
        return e.ConstraintName() + u' ' + e.EngineText();
    }
    return {};
}

// A database with a bare company table and the stock steps run up to a chosen version by a migrator of its
// own, so that rows can be written between the steps.
class TStockStepsDb {
public:
    // Creates the file in a temporary directory and gives it one company, whose id is 1. The
    // statements in the tests write id_firma 1 and rely on that row.
    TStockStepsDb()
    {
        FConnection = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
        FConnection->SetDatabase(FDir.FilePath(QStringLiteral("kroki.db")));
        // Without this option opening would need an existing file, and the directory is new.
        FConnection->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
        FConnection->Open();
        FConnection->ExecSQL(QStringLiteral("CREATE TABLE firma (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, nazwa VARCHAR(100))"));
        FConnection->ExecSQL(QStringLiteral("INSERT INTO firma (nazwa) VALUES ('A')"));
    }
    TDbConnection& C() { return *FConnection; }

    // Registers the steps between the last call and the version asked for, then migrates. After
    // RunTo(1), RunTo(3) adds steps 2 and 3 alone, so rows written in between meet just those. A
    // version already reached registers nothing, and the list allows at most 12.
    void RunTo(int AVersion)
    {
        // The order is the version order: index 0 is step 1. Steps 2 and 3 are registered as
        // rebuilds because SQLite cannot change a CHECK of an existing table and the table has to
        // be made anew.
        static const struct {
            TDbMigrationProc Proc;
            bool Rebuild;
        } steps[] = {{CreateProductTablesV1, false}, {AlterStockDocumentChecksV2, true}, {CreateWarehousesV3, true},
                     {AddIssuePartyV4, false},       {CreateOrdersV5, false},           {CreateUnitsAndPriceListsV6, false},
                     {CreateInventoryV7, false},     {AddBlindCountV8, false},          {AddFifoBatchesV9, false},
                     {AddPurchaseInvoiceLinkV10, false}, {AddCountPeriodV11, false}, {AddUnitAndComponentVersionsV12, false}};
        // The counter is the index of the next step, so the version given to the migrator is one
        // more.
        for (; FRegistered < AVersion; ++FRegistered) {
            const auto& s = steps[FRegistered];
            if (s.Rebuild)
                FMigrator.AddRebuildProc(StockMigrationModule, FRegistered + 1, QStringLiteral("krok"), s.Proc);
            else
                FMigrator.AddProc(StockMigrationModule, FRegistered + 1, QStringLiteral("krok"), s.Proc);
        }
        QString error;
        ASSERT_TRUE(FMigrator.MigrateModule(C(), StockMigrationModule, error)) << error.toStdString();
    }

private:
    // Declared before the connection so that it is destroyed after it: the database file is closed
    // before its directory is removed.
    TTempDir FDir;
    std::unique_ptr<TDbConnection> FConnection;
    // Not the global migrator, which receives all steps at once and could not stop at a chosen
    // version.
    TDbMigrator FMigrator;
    // The number of steps registered so far, which is also the version of the last one. It lives
    // between calls so that no step is registered twice.
    int FRegistered = 0;
};

// The places are kind, number and source, in that order. Company, year and date are fixed, so a
// refused insert points to one of these three values.
const QString NewDocument = QStringLiteral(
    "INSERT INTO magazyn_dokument (id_firma, rodzaj, rok, numer_kolejny, data, zrodlo) VALUES (1, %1, 2026, %2, '2026-01-10', %3)");

} // namespace

TEST(StockSchema, ANewDatabaseRunsTheTwelveStepsOnceWithTheirTexts)
{
    RegisterStockMigrations();
    EXPECT_TRUE(RegisterStockMigrations()); // a second call registers nothing and raises nothing
    TTestDatabase db;
    QString error;
    // Runs the module through the global registration, the one RegisterStockMigrations fills, on
    // an empty database.
    ASSERT_TRUE(TDbMigrator::Global().MigrateModule(db.Connection(), StockMigrationModule, error)) << error.toStdString();
    // The second run must succeed and leave the recorded steps as they are: a step run twice would
    // fail on an existing table or show up in the counts below.
    ASSERT_TRUE(TDbMigrator::Global().MigrateModule(db.Connection(), StockMigrationModule, error)) << error.toStdString();
    TDbConnection& C = db.Connection();
    // The three queries work together: 12 rows, 12 different versions and a highest version of 12
    // leave no room for a repeated step or a gap in the numbering from 1.
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Towary'")), QStringLiteral("12"));
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT COUNT(DISTINCT wersja) FROM wersja_bazy WHERE modul = 'Towary'")), QStringLiteral("12"));
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = 'Towary'")), QStringLiteral("12"));
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'Towary' AND wersja = 1")),
              QStringLiteral("Towary: kartoteka towarów, usług i zestawów, skład zestawów i receptury, dokumenty magazynowe"));
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'Towary' AND wersja = 11")),
              QStringLiteral("Towary: inwentaryzacja - początek i koniec spisu (termin w sekcji INW struktury JPK_MAG (2))"));
    // One row with limit 0: the table is filled even when there are no stock lines, and 0 says
    // that no line lies before the opening.
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT COUNT(*) || '/' || MIN(granica_pozycji) FROM magazyn_fifo")), QStringLiteral("1/0"));
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT COUNT(*) FROM magazyn_fifo_otwarcie")), QStringLiteral("0"));
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT COUNT(*) FROM magazyn_partia")), QStringLiteral("0"));

    const QStringList tables = {
        u"towar"_qs, u"towar_skladnik"_qs, u"towar_jednostka"_qs, u"magazyn"_qs, u"magazyn_dokument"_qs, u"magazyn_pozycja"_qs,
        u"zamowienie"_qs, u"zamowienie_pozycja"_qs, u"zamowienie_realizacja"_qs, u"cennik"_qs, u"cennik_pozycja"_qs,
        u"cennik_kontrahent"_qs, u"inwentaryzacja"_qs, u"inwentaryzacja_pozycja"_qs, u"magazyn_partia"_qs,
        u"magazyn_rozchod_partii"_qs, u"magazyn_fifo"_qs, u"magazyn_fifo_otwarcie"_qs};
    for (const QString& t : tables)
        EXPECT_TRUE(TableExists(C, t)) << t.toStdString();
    // Columns in the order of their steps: partie after the audit columns, the later document columns last.
    auto columns = [&](const QString& ATable) {
        QStringList r;
        TDbQuery q(C, QStringLiteral("PRAGMA table_info(%1)").arg(ATable));
        for (q.Open(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("name")).AsString();
        return r.join(u',');
    };
    EXPECT_EQ(columns(u"towar"_qs), u"id,id_firma,rodzaj,kod,nazwa,jednostka,stawka_vat,cena_netto,cena_brutto,od_brutto,cena_zakupu,"
                                    "pkwiu,cn,gtin,gtu,grupa,opis,stan_minimalny,aktywny,utworzyl,data_utworzenia,zmienil,"
                                    "data_modyfikacji,wersja,partie"_qs);
    EXPECT_EQ(columns(u"magazyn_dokument"_qs),
              u"id,id_firma,rodzaj,rok,numer_kolejny,data,opis,zrodlo,id_zrodlo,numer_zrodla,utworzyl,data_utworzenia,zmienil,"
              "data_modyfikacji,wersja,id_magazyn,id_magazyn_docelowy,id_kontrahent,kontrahent_nazwa,kontrahent_identyfikator,"
              "id_faktura_wz,numer_faktury_wz,id_zamowienie,id_faktura_zakupu,numer_faktury_zakupu"_qs);
    EXPECT_EQ(columns(u"magazyn_pozycja"_qs), u"id,id_magazyn_dokument,kolejnosc,id_towar,ilosc,cena,rola,id_towar_zestaw,id_magazyn,"
                                              "jednostka,przelicznik,partia,data_waznosci,id_partia"_qs);
    EXPECT_EQ(columns(u"inwentaryzacja"_qs), u"id,id_firma,rok,numer_kolejny,data,id_magazyn,grupa,opis,zamknieta,utworzyl,"
                                             "data_utworzenia,zmienil,data_modyfikacji,wersja,slepa,spis_od,spis_do"_qs);
    EXPECT_EQ(columns(u"magazyn_fifo_otwarcie"_qs), u"id_towar,cena"_qs);
    // An underscore matches any character in LIKE, so it is escaped to count just the names that
    // start with "ix_". The filter on tables keeps indexes of other tables out of the 20.
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix\\_%' ESCAPE '\\' "
                                         "AND tbl_name IN ('towar', 'towar_skladnik', 'towar_jednostka', 'magazyn_dokument', "
                                         "'magazyn_pozycja', 'zamowienie', 'zamowienie_pozycja', 'zamowienie_realizacja', "
                                         "'cennik_pozycja', 'magazyn_partia', 'magazyn_rozchod_partii')")),
              QStringLiteral("20"));
}

TEST(StockSchema, EachCheckAndUniqueKeyRefusesByItsName)
{
    TStockStepsDb db;
    // Stops at step 11, which already has all the tables used in the cases.
    db.RunTo(11);
    TDbConnection& C = db.C();
    // The rows the cases refer to by id: items 1 and 2, price lists 1 and 2, contractor 7 on list
    // 1, item 2 as a component of item 1, and count 1. They are inserted in this order because the
    // ids are given out from 1.
    C.ExecSQL(QStringLiteral("INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat) VALUES (1, 1, 'A', 'A', 'szt.', '23')"));
    C.ExecSQL(QStringLiteral("INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat) VALUES (1, 1, 'B', 'B', 'szt.', '23')"));
    C.ExecSQL(QStringLiteral("INSERT INTO cennik (id_firma, nazwa) VALUES (1, 'Hurt')"));
    C.ExecSQL(QStringLiteral("INSERT INTO cennik (id_firma, nazwa) VALUES (1, 'Detal')"));
    C.ExecSQL(QStringLiteral("INSERT INTO cennik_kontrahent (id_firma, id_kontrahent, id_cennik) VALUES (1, 7, 1)"));
    C.ExecSQL(QStringLiteral("INSERT INTO towar_skladnik (id_towar, id_towar_skladnik, kolejnosc, ilosc) VALUES (1, 2, 1, 1)"));
    C.ExecSQL(QStringLiteral("INSERT INTO inwentaryzacja (id_firma, rok, numer_kolejny, data) VALUES (1, 2026, 1, '2026-01-31')"));
    // Each refused statement breaks one rule and is otherwise valid, so the name reported is
    // certain. The repeated component, for example, has a new order and quantity, which leaves the
    // pair of items as the only clash. The accepted rows prove that the checks on target and price
    // do not refuse the allowed combinations.
    const struct {
        const char* Case;
        const char* Sql;
        const char* Constraint; // empty: accepted
    } cases[] = {
        {"item and group", "INSERT INTO cennik_pozycja (id_cennik, id_towar, grupa, cena_netto) VALUES (1, 1, 'G', 5)", "ck_cennik_pozycja_cel"},
        {"neither item nor group", "INSERT INTO cennik_pozycja (id_cennik, cena_netto) VALUES (1, 5)", "ck_cennik_pozycja_cel"},
        {"price and discount", "INSERT INTO cennik_pozycja (id_cennik, id_towar, cena_netto, rabat) VALUES (1, 1, 5, 10)", "ck_cennik_pozycja_cena"},
        {"neither price nor discount", "INSERT INTO cennik_pozycja (id_cennik, grupa) VALUES (1, 'G')", "ck_cennik_pozycja_cena"},
        {"item with a price", "INSERT INTO cennik_pozycja (id_cennik, id_towar, cena_netto) VALUES (1, 1, 5)", ""},
        {"group with a discount", "INSERT INTO cennik_pozycja (id_cennik, grupa, rabat) VALUES (1, 'G', 10)", ""},
        {"own component", "INSERT INTO towar_skladnik (id_towar, id_towar_skladnik, kolejnosc, ilosc) VALUES (1, 1, 2, 1)", "ck_towar_skladnik_sam"},
        {"component twice", "INSERT INTO towar_skladnik (id_towar, id_towar_skladnik, kolejnosc, ilosc) VALUES (1, 2, 2, 3)", "uq_towar_skladnik"},
        {"second list of a contractor", "INSERT INTO cennik_kontrahent (id_firma, id_kontrahent, id_cennik) VALUES (1, 7, 2)", "uq_cennik_kontrahent"},
        {"negative count", "INSERT INTO inwentaryzacja_pozycja (id_inwentaryzacja, kolejnosc, id_towar, spisano) VALUES (1, 1, 1, -1)",
         "ck_inwentaryzacja_pozycja_spisano"},
        {"not yet counted", "INSERT INTO inwentaryzacja_pozycja (id_inwentaryzacja, kolejnosc, id_towar) VALUES (1, 1, 1)", ""},
        {"kind 4 of item", "INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat) VALUES (1, 4, 'C', 'C', 'szt.', '23')",
         "ck_towar_rodzaj"},
        {"same code", "INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat) VALUES (1, 1, 'A', 'C', 'szt.', '23')",
         "uq_towar_kod"},
        {"zero factor", "INSERT INTO towar_jednostka (id_towar, kolejnosc, jednostka, przelicznik) VALUES (1, 1, 'karton', 0)",
         "ck_towar_jednostka_przelicznik"},
    };
    for (const auto& c : cases) {
        // The statements run one after another on the same database, so an accepted row stays for
        // the cases after it.
        const QString failure = FailureOf(C, QString::fromUtf8(c.Sql));
        if (*c.Constraint == 0)
            EXPECT_TRUE(failure.isEmpty()) << c.Case << ": " << failure.toStdString();
        else
            EXPECT_TRUE(failure.contains(QString::fromUtf8(c.Constraint))) << c.Case << ": " << failure.toStdString();
    }
}

TEST(StockSchema, StepsTwoAndThreeWidenTheChecksByARebuildThatKeepsEveryRow)
{
    TStockStepsDb db;
    // Stops before the rebuilds, so that the rows below are written under the narrow checks of
    // step 1.
    db.RunTo(1);
    TDbConnection& C = db.C();
    C.ExecSQL(QStringLiteral("INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat) VALUES (1, 1, 'A', 'A', 'szt.', '23')"));
    C.ExecSQL(NewDocument.arg(1).arg(1).arg(0));
    C.ExecSQL(NewDocument.arg(2).arg(1).arg(1));
    // Leaves a gap at id 1, with 2 and 3 to follow. A rebuild that numbered the rows again would
    // make them 1 and 2, and the line written for document 3 would lose its parent.
    C.ExecSQL(QStringLiteral("DELETE FROM magazyn_dokument WHERE id = 1"));
    C.ExecSQL(NewDocument.arg(1).arg(2).arg(2));
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena) VALUES (3, 1, 1, 5, 2.5)"));
    // SQLite raises this number when the schema changes; it is kept for comparison after the
    // rebuild.
    const QString schemaBefore = ScalarOf(C, QStringLiteral("PRAGMA schema_version"));

    // Kind 7, source 3 and role 3 are outside the ranges of step 1. Each is refused here by its
    // own check and written again after the rebuild, where it must pass.
    EXPECT_TRUE(FailureOf(C, NewDocument.arg(7).arg(9).arg(0)).contains(u"ck_magazyn_dokument_rodzaj"_qs));
    EXPECT_TRUE(FailureOf(C, NewDocument.arg(1).arg(9).arg(3)).contains(u"ck_magazyn_dokument_zrodlo"_qs));
    EXPECT_TRUE(FailureOf(C, QStringLiteral("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, rola) "
                                            "VALUES (3, 2, 1, -1, 3)"))
                    .contains(u"ck_magazyn_pozycja_rola"_qs));

    db.RunTo(3);
    // The documents and the line that pointed at them are all there, with their ids.
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT GROUP_CONCAT(id || ':' || rodzaj || ':' || zrodlo, ',') FROM "
                                         "(SELECT id, rodzaj, zrodlo FROM magazyn_dokument ORDER BY id)")),
              QStringLiteral("2:2:1,3:1:2"));
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT id_magazyn_dokument || ':' || ilosc || ':' || cena FROM magazyn_pozycja")),
              QStringLiteral("3:5:2.5"));
    // This check returns one row for each broken reference, so 0 means that the lines still find
    // their documents.
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_check")), QStringLiteral("0"));
    // Foreign keys must be enforced on this connection once the rebuild is over. The refusal of a
    // line for document 99 at the end depends on it.
    EXPECT_EQ(ScalarOf(C, QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
    // SQLite drops the indexes of a table together with the table, so a rebuild has to create them
    // again. Without them queries would still work, only slower, and nothing else here would
    // notice.
    for (const char* index : {"ix_magazyn_dokument_data", "ix_magazyn_dokument_zrodlo", "ix_magazyn_pozycja_dokument",
                              "ix_magazyn_pozycja_towar", "ix_magazyn_pozycja_magazyn"})
        EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'")
                                  .arg(QLatin1String(index))),
                  QStringLiteral("1"))
            << index;
    EXPECT_NE(ScalarOf(C, QStringLiteral("PRAGMA schema_version")), schemaBefore);
    const QString documents = ScalarOf(C, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'magazyn_dokument'"));
    // The widened limits are read from the stored table text, because the inserts below try only a
    // few values inside the range.
    EXPECT_TRUE(documents.contains(u"rodzaj BETWEEN 1 AND 20"_qs) && documents.contains(u"zrodlo BETWEEN 0 AND 20"_qs))
        << documents.toStdString();
    // Both tables were made anew and renamed (SQLite then quotes the name), not edited in sqlite_master.
    EXPECT_TRUE(documents.startsWith(u"CREATE TABLE \"magazyn_dokument\""_qs)) << documents.toStdString();
    const QString lines = ScalarOf(C, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'magazyn_pozycja'"));
    EXPECT_TRUE(lines.startsWith(u"CREATE TABLE \"magazyn_pozycja\""_qs) && lines.contains(u"rola BETWEEN 1 AND 20"_qs))
        << lines.toStdString();
    // Editing sqlite_master directly would need this setting switched on; it must be off
    // afterwards.
    EXPECT_EQ(ScalarOf(C, QStringLiteral("PRAGMA writable_schema")), QStringLiteral("0"));
    // A deleted document's id does not come back after the rebuild.
    C.ExecSQL(NewDocument.arg(7).arg(9).arg(3));
    // Ids 1 to 3 were given out, so the new document gets 4. It has kind 7 and source 3, the
    // values refused before the rebuild.
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT MAX(id) FROM magazyn_dokument")), QStringLiteral("4"));
    C.ExecSQL(NewDocument.arg(1).arg(10).arg(7));
    // Run directly and not through FailureOf: if role 3 were still refused, the exception would
    // fail the test.
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, rola) VALUES (4, 1, 1, -1, 3)"));
    // The line still refers to documents: a line of a document that does not exist is refused.
    EXPECT_FALSE(FailureOf(C, QStringLiteral("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc) "
                                             "VALUES (99, 1, 1, 1)"))
                     .isEmpty());
}

TEST(StockSchema, StepNineOpensTheFifoLayersFromTheStockLines)
{
    TStockStepsDb db;
    // The state just before the step under test: warehouses and stock lines exist, the FIFO tables
    // do not.
    db.RunTo(8);
    TDbConnection& C = db.C();
    // The second warehouse gets id 2, which the lines below use. A line with no warehouse belongs
    // to the main one.
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn (id_firma, kod, nazwa) VALUES (1, 'M1', 'Pierwszy')"));
    C.ExecSQL(QStringLiteral("INSERT INTO magazyn (id_firma, kod, nazwa) VALUES (1, 'M2', 'Drugi')"));
    // Item A has a purchase price of 4.5, which becomes the price of its opening layers. Item B
    // has none, so its opening price must come out as 0 and not as NULL.
    C.ExecSQL(QStringLiteral("INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_zakupu) "
                             "VALUES (1, 1, 'A', 'A', 'szt.', '23', 4.5)"));
    C.ExecSQL(QStringLiteral("INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat) VALUES (1, 1, 'B', 'B', 'szt.', '23')"));
    // An item of kind 2 with no stock lines, which must appear neither in the opening prices nor
    // in the layers.
    C.ExecSQL(QStringLiteral("INSERT INTO towar (id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat) VALUES (1, 2, 'U', 'U', 'usł.', '23')"));
    C.ExecSQL(NewDocument.arg(1).arg(1).arg(0));
    // The values are document, order, item, quantity and warehouse. The quantities are summed for
    // each pair of item and warehouse, and only a sum above zero opens a layer.
    const char* lines[] = {
        "(1, 1, 1, 10, NULL)", "(1, 2, 1, -3, NULL)", // A in the main warehouse: 7
        "(1, 3, 1, 2, 2)",                            // A in warehouse 2: 2
        "(1, 4, 2, 5, 2)", "(1, 5, 2, -5, 2)",        // B in warehouse 2: 0, no layer
        "(1, 6, 2, -1, NULL)",                        // B in the main warehouse: below zero, no layer
    };
    for (const char* l : lines)
        C.ExecSQL(QStringLiteral("INSERT INTO magazyn_pozycja (id_magazyn_dokument, kolejnosc, id_towar, ilosc, id_magazyn) VALUES ")
                  + QLatin1String(l));
    db.RunTo(11);
    // Six lines were written, so the limit is the id of the last one, 6: the stock up to it is
    // contained in the opening. Joining the values also shows that there is a single row.
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT GROUP_CONCAT(granica_pozycji) FROM magazyn_fifo")), QStringLiteral("6"));
    // Item B has no layer but still gets an opening price.
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT GROUP_CONCAT(id_towar || ':' || cena, ',') FROM "
                                         "(SELECT * FROM magazyn_fifo_otwarcie ORDER BY id_towar)")),
              QStringLiteral("1:4.5,2:0"));
    // Reads item, warehouse, quantity, price, receipt line, order and date. The main warehouse,
    // NULL in the lines, is 0 in the layers, and the zeros for receipt line and order show that no
    // single receipt stands behind an opening layer. The date is NULL, and COALESCE is needed
    // because joining with NULL gives NULL, which GROUP_CONCAT would leave out along with the
    // whole row.
    EXPECT_EQ(ScalarOf(C, QStringLiteral("SELECT GROUP_CONCAT(id_towar || ':' || id_magazyn || ':' || ilosc || ':' || cena || ':' || "
                                         "id_pozycja_przychodu || ':' || kolejnosc || ':' || COALESCE(data, '-'), ',') FROM "
                                         "(SELECT * FROM magazyn_partia ORDER BY id_towar, id_magazyn)")),
              QStringLiteral("1:0:7:4.5:0:0:-,1:2:2:4.5:0:0:-"));
}
