// The purchase tables as their migration steps leave them on SQLite.

#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

#include "db/uDbMigrations.h"

namespace {

// Runs raw SQL against the tables that PurchaseStoreTest sets up, so that the database's own
// constraints and the step records in wersja_bazy are checked and not just the repository's
// validation. Two tests call CreateSchema themselves: one to see that a repeat changes nothing,
// the other after putting the part table back to its step 10 form. The class adds no members and
// exists to give these tests their own suite name.
class PurchaseSchemaTest : public PurchaseStoreTest {};

TEST_F(PurchaseSchemaTest, CreateSchemaTwiceRecordsEveryStepOnce)
{
    Repo.CreateSchema();
    // The second call must find the recorded steps and run none of them again.
    Repo.CreateSchema();
    EXPECT_TRUE(Repo.SchemaExists());
    // A new step in a module makes its count here out of date, so the number has to be raised
    // together with the step.
    for (const auto& [module, steps] : {std::pair{"Zakupy", 11}, std::pair{"ZakupyVerbil", 2}, std::pair{"Pojazdy", 4}}) {
        SCOPED_TRACE(module);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = '%1'").arg(QString::fromLatin1(module))).toInt(), steps);
        // The distinct count guards against a version recorded twice in place of another: 11 rows
        // holding 10 different versions would pass the plain count.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT wersja) FROM wersja_bazy WHERE modul = '%1'").arg(QString::fromLatin1(module))).toInt(),
                  steps);
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'uq_faktura_zakupu_ksef'")), QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_faktura_zakupu_numer'")), QStringLiteral("1"));
    // SQLite keeps a table's CREATE text in sqlite_master, and a named CHECK has no row of its own
    // there, so the constraint is looked for inside that text.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'faktura_zakupu'")).contains(QStringLiteral("ck_faktura_zakupu_ksef")));
    const QString parts = Scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'faktura_zakupu_pozycja_skladnik'"));
    // The comparison is literal, spacing included, so rewording the constraint in the migration
    // breaks this even if the range stays 1 to 20.
    EXPECT_TRUE(parts.contains(QStringLiteral("ck_faktura_zakupu_skladnik_rodzaj CHECK (rodzaj BETWEEN 1 AND 20)"))) << parts.toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_faktura_zakupu_skladnik_pozycja'")), QStringLiteral("1"));
}

TEST_F(PurchaseSchemaTest, TheDatabaseRefusesWhatTheChecksForbid)
{
    // Both arguments are pasted in as SQL fragments, so the caller writes NULL bare and puts
    // quotes round a number. The insert goes past the repository, which leaves the refusal to the
    // database alone. Each row has the same company, supplier and number FV 1, so the accepted
    // ones also show that these may repeat.
    const auto insert = [&](const QString& AMarker, const QString& AKsef) {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_zakupu (id_firma, rodzaj_faktury, numer, dostawca_nazwa, data_wystawienia, "
                                               "oznaczenie_ksef, numer_ksef) VALUES (%1, 'VAT', 'FV 1', 'D', '2026-01-05 00:00:00.000', %2, %3)")
                                    .arg(Company)
                                    .arg(AMarker, AKsef));
    };
    EXPECT_THROW(insert(QStringLiteral("1"), QStringLiteral("NULL")), Exception) << "a KSeF marker needs a KSeF number";
    EXPECT_NO_THROW(insert(QStringLiteral("1"), QStringLiteral("'5265877635-20260105-0123456789AB-CD'")));
    // Depends on the row stored just above; the marker and number are the same, so the repeated
    // KSeF number is what gets refused.
    EXPECT_THROW(insert(QStringLiteral("1"), QStringLiteral("'5265877635-20260105-0123456789AB-CD'")), Exception) << "one purchase per KSeF number";
    EXPECT_NO_THROW(insert(QStringLiteral("3"), QStringLiteral("NULL")));
    EXPECT_NO_THROW(insert(QStringLiteral("3"), QStringLiteral("NULL"))) << "purchases without a KSeF number never collide";
    // Marker 3 was accepted without a number, so here the value 5 itself is refused.
    EXPECT_THROW(insert(QStringLiteral("5"), QStringLiteral("NULL")), Exception);
}

TEST_F(PurchaseSchemaTest, StepElevenRebuildKeepsThePartRowsAndTheirKeys)
{
    TPurchaseInvoice p = Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 5));
    p.Lines = {MakePurchaseLine(QStringLiteral("Rata leasingu"), QStringLiteral("23"), Money("100.00"), Money("23.00"), TPurchaseLineUse::pluCost)};
    p.Lines[0].Parts = {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, Money("100.00"), Currency())};
    p = Saved(p);
    // The database as step 10 left it: the narrow kind check and a part row of a stored line.
    TDbConnection& c = Db.Connection();
    // Dropping the table takes its index and the part row saved above with it, so both are put
    // back by hand below.
    c.ExecSQL(QStringLiteral("DROP TABLE faktura_zakupu_pozycja_skladnik"));
    c.ExecSQL(QStringLiteral("CREATE TABLE faktura_zakupu_pozycja_skladnik (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, id_pozycja INTEGER NOT NULL, "
                             "kolejnosc SMALLINT NOT NULL, rodzaj SMALLINT NOT NULL, netto DECIMAL(18,2) NOT NULL, suma_ubezpieczenia DECIMAL(18,2), "
                             "CONSTRAINT fk_faktura_zakupu_skladnik_pozycja FOREIGN KEY (id_pozycja) REFERENCES faktura_zakupu_pozycja (id) "
                             "ON DELETE CASCADE, CONSTRAINT ck_faktura_zakupu_skladnik_rodzaj CHECK (rodzaj BETWEEN 1 AND 10))"));
    c.ExecSQL(QStringLiteral("CREATE INDEX ix_faktura_zakupu_skladnik_pozycja ON faktura_zakupu_pozycja_skladnik (id_pozycja)"));
    // The database holds a single purchase with a single line, so no WHERE is needed.
    const QString lineId = Scalar(QStringLiteral("SELECT id FROM faktura_zakupu_pozycja"));
    // The id 41 is far from what a fresh table would hand out first, so a rebuild that renumbers
    // the rows is noticed.
    c.ExecSQL(QStringLiteral("INSERT INTO faktura_zakupu_pozycja_skladnik (id, id_pozycja, kolejnosc, rodzaj, netto) VALUES (41, %1, 1, 1, 100)").arg(lineId));
    // Shows that the narrow check is really in force: 11 lies outside 1 to 10. Without this the
    // later update to 11 would prove nothing about the step.
    EXPECT_THROW(c.ExecSQL(QStringLiteral("UPDATE faktura_zakupu_pozycja_skladnik SET rodzaj = 11")), Exception);
    // With its record gone, step 11 counts as not yet run and CreateSchema runs it again; the
    // records of steps 1 to 10 stay.
    c.ExecSQL(QStringLiteral("DELETE FROM wersja_bazy WHERE modul = 'Zakupy' AND wersja = 11"));
    // The table was replaced through raw SQL, so what is cached for this connection must be
    // dropped before the schema is looked at again.
    TDbTableCache::Forget(c);

    Repo.CreateSchema();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id || ':' || id_pozycja FROM faktura_zakupu_pozycja_skladnik")), QStringLiteral("41:") + lineId);
    // The same update that was refused above; an exception here fails the test.
    c.ExecSQL(QStringLiteral("UPDATE faktura_zakupu_pozycja_skladnik SET rodzaj = 11"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT rodzaj FROM faktura_zakupu_pozycja_skladnik WHERE id = 41")), QStringLiteral("11"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_check")), QStringLiteral("0"));
    // An index goes away with the table it belongs to, so a step that rebuilds the table has to
    // create it again.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_faktura_zakupu_skladnik_pozycja'")), QStringLiteral("1"));
    EXPECT_EQ(Repo.Load(p.Id).Lines[0].Parts[0].Kind, TPurchaseLinePartKind::plpGreenCard);
}

TEST_F(PurchaseSchemaTest, ConstructionChecksConnectionProviderAndCompany)
{
    EXPECT_TRUE(TPurchaseRepository::IsSupportedProvider(QStringLiteral("sqlite")));
    EXPECT_TRUE(TPurchaseRepository::IsSupportedProvider(QStringLiteral("sql server")));
    // The whole name has to match: a supported name followed by more text is refused, while letter
    // case does not matter for SQL Server.
    EXPECT_FALSE(TPurchaseRepository::IsSupportedProvider(QStringLiteral("SQL Server Compact")));
    EXPECT_FALSE(TPurchaseRepository::IsSupportedProvider(QString()));
    // Each of the two constructions has one bad argument, a null connection here and company 0
    // below, so each message can come from one check only.
    EXPECT_EQ(MessageOf([] { TPurchaseRepository r(nullptr, 1); }),
              QStringLiteral("Repozytorium faktur zakupu wymaga połączenia z bazą danych."));
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { TPurchaseRepository r(&Db.Connection(), 0); }),
              QStringLiteral("Wybierz firmę, której faktury zakupu mają być prowadzone."));
}

} // namespace
