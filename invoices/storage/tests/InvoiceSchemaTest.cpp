/*
 * Checks the invoice tables on SQLite from two sides: how the schema steps build them, and what
 * the finished tables accept. The file-based tests start from an empty database, run
 * EnsureInvoiceTables and inspect the recorded versions, tables and columns; one first stops at
 * version 11 and fills in rows, to see them survive the remaining steps. The table tests start
 * from a company, a series and an invoice, and send raw SQL past the repository, so that the
 * database itself has to refuse it. A refusal is recognised by the constraint's name, or by a
 * leading "?" for a foreign key.
 */
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "db/uSessionUser.h"

#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "platform/testing/TempDir.h"

namespace {

// The 32 tables apart from working copies. The test below looks for each by name and also counts
// them, so a table added by a new step has to be entered here and in that count.
const char* const kInvoiceTables[] = {
    "faktura_seria", "faktura_seria_licznik", "faktura_seria_towar", "faktura", "faktura_podsumowanie", "faktura_wiersz",
    "faktura_zamowienie_wiersz", "faktura_podmiot", "faktura_podmiot_kontakt", "faktura_korygowana", "faktura_zaliczka",
    "faktura_zaliczka_czesciowa", "faktura_dokument", "faktura_opis", "faktura_rozliczenie", "faktura_termin_platnosci",
    "faktura_zaplata", "faktura_rachunek", "faktura_nowy_srodek_transportu", "faktura_ksef", "faktura_ksef_upo_sesji",
    "faktura_poza_ksef", "faktura_wplata", "faktura_proforma_licznik", "faktura_proforma", "faktura_proforma_wiersz",
    "faktura_proforma_podmiot", "faktura_proforma_podmiot_kontakt", "faktura_proforma_email", "faktura_cykliczna",
    "faktura_cykliczna_pozycja", "faktura_cykliczna_wystawienie"};

// The 16 tables that have a working copy, named by adding "_rob": faktura_wiersz gives
// faktura_wiersz_rob.
const char* const kDraftSources[] = {
    "faktura", "faktura_podsumowanie", "faktura_wiersz", "faktura_podmiot", "faktura_korygowana", "faktura_zaliczka",
    "faktura_zaliczka_czesciowa", "faktura_zamowienie_wiersz", "faktura_dokument", "faktura_opis", "faktura_rozliczenie",
    "faktura_termin_platnosci", "faktura_zaplata", "faktura_rachunek", "faktura_nowy_srodek_transportu",
    "faktura_podmiot_kontakt"};

// Opens a database file, creating it if absent, and hands the open connection to the caller, who
// owns it.
std::unique_ptr<TDbConnection> OpenFile(const QString& AFileName)
{
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    c->SetDatabase(AFileName);
    // Has to be set before Open, as the temporary folder holds no database file yet.
    c->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c->Open();
    return c;
}

// Lists column names in their order within the table, so callers can check positions too. A table
// that does not exist gives an empty list, not an error.
QStringList ColumnsOf(TDbConnection& AConnection, const QString& ATable)
{
    QStringList r;
    TDbQuery q(AConnection, QStringLiteral("SELECT name FROM pragma_table_info(:t) ORDER BY cid"));
    q.ParamByName(QStringLiteral("t")).SetAsString(ATable);
    for (q.Open(); !q.Eof(); q.Next())
        r << q.Fields(0).AsString();
    return r;
}

// Gives the first field of the first row. No row at all gives an empty text, so a caller cannot
// tell that from an empty value.
QString TextOf(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

// Two checks are needed because SQLite's integrity_check does not look for broken foreign keys. It
// answers with the single row "ok", whereas foreign_key_check returns one row per violation, so
// there an empty result is the good one.
void ExpectHealthy(TDbConnection& AConnection)
{
    EXPECT_EQ(TextOf(AConnection, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    TDbQuery fk(AConnection, QStringLiteral("PRAGMA foreign_key_check"));
    fk.Open();
    // The field is read only when the expectation fails, that is, when there is a row; it then
    // names the table with the broken reference.
    EXPECT_TRUE(fk.Eof()) << fk.Fields(0).AsString().toStdString();
}

} // namespace

// Starts each test with an empty database file. Conn is a derived member, so it is built after the
// base class that supplies Temp and destroyed before it; Steps comes first, so it exists before
// the connection opens.
class InvoiceSchemaFileTest : public TTempDirTest {
protected:
    TInvoiceStepsRegistered Steps;
    std::unique_ptr<TDbConnection> Conn = OpenFile(Temp.FilePath(QStringLiteral("faktury.db")));
};

// Migrates an empty file and compares the outcome with the lists above, by name, by count and by
// column order.
TEST_F(InvoiceSchemaFileTest, NewDatabaseReachesVersion13OnceWithEveryTable)
{
    EnsureInvoiceTables(Conn.get());
    const QString versions = QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Faktury'");
    // The highest version alone would also pass if a step in between had left no record, so the
    // number of records has to be 13 as well.
    EXPECT_EQ(ValueOf(*Conn, QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = 'Faktury'")), 13);
    EXPECT_EQ(ValueOf(*Conn, versions), 13);
    EXPECT_NO_THROW(EnsureInvoiceTables(Conn.get()));
    EXPECT_EQ(ValueOf(*Conn, versions), 13) << "the second call runs no step";

    for (const char* t : kInvoiceTables)
        EXPECT_TRUE(TableExists(*Conn, QString::fromLatin1(t))) << t;
    for (const char* t : kDraftSources)
        EXPECT_TRUE(TableExists(*Conn, QString::fromLatin1(t) + QStringLiteral("_rob"))) << t;
    // An underscore in LIKE matches any single character, so it is escaped to mean itself; the
    // doubled backslash is C++ spelling for one. Together the two counts cover 48 tables, 32 plain
    // and 16 working copies, so an unlisted extra table is noticed.
    EXPECT_EQ(ValueOf(*Conn, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'faktura%' "
                                            "AND name NOT LIKE '%\\_rob' ESCAPE '\\'")),
              32);
    EXPECT_EQ(ValueOf(*Conn, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'faktura%\\_rob' "
                                            "ESCAPE '\\'")),
              16);

    // The day sits between the month and the last number on SQLite.
    EXPECT_EQ(ColumnsOf(*Conn, QStringLiteral("faktura_seria_licznik")),
              QStringList({QStringLiteral("id"), QStringLiteral("id_faktura_seria"), QStringLiteral("rok"), QStringLiteral("miesiac"),
                           QStringLiteral("dzien"), QStringLiteral("ostatni_numer")}));
    // Positions count from 0, so 4 is the fifth column, the same place dzien has in the list
    // above.
    EXPECT_EQ(ColumnsOf(*Conn, QStringLiteral("faktura_proforma_licznik")).indexOf(QStringLiteral("dzien")), 4);
    // Later header columns reach the working copy; the working columns come first.
    const QStringList header = ColumnsOf(*Conn, QStringLiteral("faktura"));
    // Takes the last four columns. A step that appends another header column shifts this window,
    // and the expected list has to move with it.
    EXPECT_EQ(header.mid(header.size() - 4),
              QStringList({QStringLiteral("wersja"), QStringLiteral("spoza_programu"), QStringLiteral("numer_ksef_spoza_programu"),
                           QStringLiteral("stopka_2")}));
    const QStringList twin = ColumnsOf(*Conn, QStringLiteral("faktura_rob"));
    EXPECT_EQ(twin.mid(0, 4), QStringList({QStringLiteral("id"), QStringLiteral("id_dokument_roboczy"), QStringLiteral("id_zrodlowy"),
                                           QStringLiteral("id_nadrzedny_roboczy")}));
    // Drops the four working columns of the copy and the id of the original, as the copy's own id
    // is among those four. What remains must agree in names and order, so a column added to only
    // one of the two tables fails here.
    EXPECT_EQ(twin.mid(4), header.mid(1));
    // Skips the first 16 columns and expects exactly five more, so the table has 21 in all.
    EXPECT_EQ(ColumnsOf(*Conn, QStringLiteral("faktura_ksef")).mid(16),
              QStringList({QStringLiteral("kod_qr_offline"), QStringLiteral("termin_wysylki"),
                           QStringLiteral("skrot_pliku_korygowanego"), QStringLiteral("przyczyna_offline"),
                           QStringLiteral("koniec_awarii")}));
    ExpectHealthy(*Conn);
}

// Both refusals are matched by exception type and full message. The test opened the transaction,
// so it also ends it, and then checks that the refused call left no invoice table behind.
TEST_F(InvoiceSchemaFileTest, RefusesNoConnectionAndAnOpenTransaction)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { EnsureInvoiceTables(nullptr); }),
              Utf8("Tworzenie tabel faktur wymaga połączenia z bazą danych."));
    Conn->StartTransaction();
    EXPECT_EQ(MessageOf<EInvoiceSchemaError>([&] { EnsureInvoiceTables(Conn.get()); }),
              Utf8("Aktualizacja struktury bazy danych nie może być wykonana w otwartej transakcji."));
    Conn->Rollback();
    EXPECT_FALSE(TableExists(*Conn, QStringLiteral("faktura")));
}

// Builds a database that stops at version 11, fills it by plain SQL, then lets EnsureInvoiceTables
// run the two remaining steps. Afterwards the old rows, the references between them and the
// constraints are checked on the changed tables.
TEST_F(InvoiceSchemaFileTest, Version11DatabaseKeepsCountersAndInvoicesThroughTheDailyStep)
{
    QString error;
    // The separate migrator below knows only the Faktury module, so the tables of the other
    // modules have to be made first through the global one.
    for (const char* module : {"Firmy", "Kontrahenci", "DokumentyRobocze"})
        ASSERT_TRUE(TDbMigrator::Global().MigrateModule(*Conn, QString::fromLatin1(module), error)) << error.toStdString();
    // The program as it was before the daily numbering: steps 1 to 11 only.
    TDbMigrator old;
    // Listed in version order, as the loop takes steps[v - 1]: version 1 is at index 0 and version
    // 10, CreateProformaTablesV10, at index 9.
    const TDbMigrationProc steps[] = {CreateInvoiceTablesV1, AddInvoiceDraftTablesV2, CreateInvoicePaymentTableV3,
                                      AddExternalInvoiceColumnsV4, CreateKsefSessionUpoTableV5, AddKsefOffline24ColumnsV6,
                                      AddKsefOfflineModeColumnsV7, CreateOutsideKsefTableV8, AddInvoiceFooter2V9,
                                      CreateProformaTablesV10, CreateRecurringTablesV11};
    for (int v = 1; v <= 11; ++v)
        old.AddProc(QStringLiteral("Faktury"), v, QStringLiteral("krok %1").arg(v), steps[v - 1]);
    ASSERT_TRUE(old.MigrateModule(*Conn, QStringLiteral("Faktury"), error)) << error.toStdString();
    // Confirms the starting point: if the day column were already there, the rest would prove
    // nothing about the step that adds it.
    ASSERT_FALSE(ColumnsOf(*Conn, QStringLiteral("faktura_seria_licznik")).contains(QStringLiteral("dzien")));

    TCompanyRepository companies(Conn.get());
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = QStringLiteral("Firma");
    company.Name = QStringLiteral("Firma sp. z o.o.");
    company.Nip = QStringLiteral("5260250274");
    {
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        // The enclosing block ends the system session straight after this save, so the rest of the
        // test runs without it.
        companies.Save(company);
    }
    // The first row of an empty table gets id 1, which the counters, the invoice and the later
    // deletes use as a literal.
    Conn->ExecSQL(QStringLiteral("INSERT INTO faktura_seria (id_firma, rodzaj_faktury, symbol, wzorzec) VALUES (%1, 'VAT', 'FV', "
                                 "'FV/{NR}/{MM}/{RRRR}')")
                      .arg(company.Id));
    // Ids with a gap, so that kept ids are told from renumbered ones.
    Conn->ExecSQL(QStringLiteral("INSERT INTO faktura_seria_licznik (id, id_faktura_seria, rok, miesiac, ostatni_numer) "
                                 "VALUES (5, 1, 2026, 2, 17), (9, 1, 2026, 3, 4)"));
    Conn->ExecSQL(QStringLiteral("INSERT INTO faktura_proforma_licznik (id_firma, rok, miesiac, ostatni_numer) VALUES (%1, 2026, 3, 8)")
                      .arg(company.Id));
    // Points to series 1, so that the upgrade has a reference to preserve; the link is read back
    // below.
    const int invoice = InsertInvoiceRow(*Conn, company.Id, 1, 4, EncodeDate(2026, 3, 2), QStringLiteral("FV/4/03/2026"));

    EnsureInvoiceTables(Conn.get());
    EXPECT_EQ(ValueOf(*Conn, QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = 'Faktury'")), 13);
    // Each counter becomes id:year-month-day=last number. The row (5, 1, 2026, 2, 17) has to come
    // out as 5:2026-2-0=17: same id and number, with day 0 for a counter that had no day before.
    TDbQuery counters(*Conn, QStringLiteral("SELECT id, rok, miesiac, dzien, ostatni_numer FROM faktura_seria_licznik ORDER BY id"));
    QStringList rows;
    for (counters.Open(); !counters.Eof(); counters.Next())
        rows << QStringLiteral("%1:%2-%3-%4=%5")
                    .arg(counters.Fields(0).AsInteger())
                    .arg(counters.Fields(1).AsInteger())
                    .arg(counters.Fields(2).AsInteger())
                    .arg(counters.Fields(3).AsInteger())
                    .arg(counters.Fields(4).AsInteger());
    EXPECT_EQ(rows, QStringList({QStringLiteral("5:2026-2-0=17"), QStringLiteral("9:2026-3-0=4")}));
    // Checks two columns in one number: last number 8 and day 0 give 8 * 10 + 0 = 80, while day 1
    // would give 81.
    EXPECT_EQ(ValueOf(*Conn, QStringLiteral("SELECT ostatni_numer * 10 + dzien FROM faktura_proforma_licznik")), 80);
    EXPECT_EQ(ValueOf(*Conn, QStringLiteral("SELECT id_faktura_seria FROM faktura WHERE id = %1").arg(invoice)), 1);
    // The counter's id sequence went with the rebuild: the next counter does not reuse an id.
    Conn->ExecSQL(QStringLiteral("INSERT INTO faktura_seria_licznik (id_faktura_seria, rok, miesiac, dzien) VALUES (1, 2026, 3, 2)"));
    // The highest id kept from before is 9, so the next is 10.
    EXPECT_EQ(Conn->LastInsertId(), 10);
    // Repeats the series, year, month and day just inserted. The day counts towards uniqueness:
    // the insert above was accepted although March 2026 already had a counter with day 0.
    EXPECT_EQ(ViolatedConstraint(*Conn, QStringLiteral("INSERT INTO faktura_seria_licznik (id_faktura_seria, rok, miesiac, dzien) "
                                                       "VALUES (1, 2026, 3, 2)")),
              QStringLiteral("uq_faktura_seria_licznik_okres"));

    // Each arg call fills the lowest numbered marker left, while the braces of the number pattern
    // stay as they are. The two symbols differ, so the second insert cannot fail as a duplicate of
    // the first: period 4 is accepted and 5 is refused.
    const QString insertSeries = QStringLiteral("INSERT INTO faktura_seria (id_firma, rodzaj_faktury, symbol, wzorzec, okres_numeracji) "
                                                "VALUES (%1, 'VAT', '%2', '{RRRR}/{MM}/{DD}/{NR}', %3)");
    EXPECT_EQ(ViolatedConstraint(*Conn, insertSeries.arg(company.Id).arg(QStringLiteral("D4")).arg(4)), QString());
    EXPECT_EQ(ViolatedConstraint(*Conn, insertSeries.arg(company.Id).arg(QStringLiteral("D5")).arg(5)),
              QStringLiteral("ck_faktura_seria_okres"));
    // The series still guards its invoices and cascades to its counters.
    EXPECT_EQ(ViolatedConstraint(*Conn, QStringLiteral("DELETE FROM faktura_seria WHERE id = 1")).left(1), QStringLiteral("?"));
    // The invoice has to go first, since it blocks the deletion of its series. Deleting the series
    // then removes its three counters, ids 5, 9 and 10, and the table is empty.
    Conn->ExecSQL(QStringLiteral("DELETE FROM faktura WHERE id = %1").arg(invoice));
    Conn->ExecSQL(QStringLiteral("DELETE FROM faktura_seria WHERE id = 1"));
    EXPECT_EQ(ValueOf(*Conn, QStringLiteral("SELECT COUNT(*) FROM faktura_seria_licznik")), 0);
    ExpectHealthy(*Conn);
}

// Gives each test a second company, a monthly series and one invoice numbered FV/1/03/2026, the
// number that the uniqueness cases try to use again.
class InvoiceTablesTest : public InvoiceStorageTest {
protected:
    void SetUp() override
    {
        Other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7680002466"));
        // Saved before the invoice, whose row needs the series id.
        Series = SavedSeries(QStringLiteral("FV"), QStringLiteral("FV/{NR}/{MM}/{RRRR}"), TNumberingPeriod::npMonthly).Id;
        Invoice = InsertInvoiceRow(Db.Connection(), Company, Series, 1, EncodeDate(2026, 3, 2), QStringLiteral("FV/1/03/2026"));
    }
    // An empty answer means the statement went through; otherwise it is the name of the constraint
    // that refused it, or a text starting with "?" for a foreign key.
    QString Violated(const QString& ASql) { return ViolatedConstraint(Db.Connection(), ASql); }
    int Other = 0;
    int Series = 0;
    int Invoice = 0;
};

// Sends each statement to the same database and compares the constraint that stops it. Accepted
// rows stay and later cases build on them, so the order of the table is part of the test.
TEST_F(InvoiceTablesTest, ConstraintsRefuseInconsistentRows)
{
    const QString c = QString::number(Company);
    const QString f = QString::number(Invoice);
    // Ends inside the column list, so that a case can add columns of its own, such as okres_od,
    // before closing the bracket.
    const QString head = QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia");
    // State 2 needs a number, while state 1 may go without, even twice in one company, because
    // NULLs do not collide in a unique key. FV/1/03/2026 is refused for the company that already
    // has it and accepted for the other one. A period is refused with only its start, and also
    // when complete but given together with a sale date.
    const struct {
        QString Sql;
        // An empty name marks a statement that must be accepted.
        const char* Constraint;
    } cases[] = {
        {head + QStringLiteral(") VALUES (") + c + QStringLiteral(", 'VAT', 2, NULL, '2026-03-02')"), "ck_faktura_numer"},
        {head + QStringLiteral(") VALUES (") + c + QStringLiteral(", 'VAT', 1, NULL, '2026-03-02')"), ""},
        {head + QStringLiteral(") VALUES (") + c + QStringLiteral(", 'VAT', 1, NULL, '2026-03-03')"), ""},
        {head + QStringLiteral(") VALUES (") + c + QStringLiteral(", 'VAT', 2, 'FV/1/03/2026', '2026-03-02')"),
         "uq_faktura_firma_numer"},
        {head + QStringLiteral(") VALUES (%1, 'VAT', 2, 'FV/1/03/2026', '2026-03-02')").arg(Other), ""},
        {head + QStringLiteral(", okres_od) VALUES (") + c + QStringLiteral(", 'VAT', 1, NULL, '2026-03-02', '2026-03-01')"),
         "ck_faktura_okres"},
        {head + QStringLiteral(", okres_od, okres_do, data_sprzedazy) VALUES (") + c
             + QStringLiteral(", 'VAT', 1, NULL, '2026-03-02', '2026-03-01', '2026-03-31', '2026-03-02')"),
         "ck_faktura_okres"},
        {head + QStringLiteral(", zwolnienie) VALUES (") + c + QStringLiteral(", 'VAT', 1, NULL, '2026-03-02', 2)"),
         "ck_faktura_zwolnienie"},
        {head + QStringLiteral(", typ_korekty) VALUES (") + c + QStringLiteral(", 'VAT', 1, NULL, '2026-03-02', 1)"),
         "ck_faktura_typ_korekty"},
        {QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto, podatek) VALUES (") + f
             + QStringLiteral(", '6_1', 100, 23)"),
         "ck_faktura_podsumowanie_podatek"},
        {QStringLiteral("INSERT INTO faktura_wiersz (id_faktura, nr_wiersza, stan_przed) VALUES (") + f + QStringLiteral(", 1, 0), (")
             + f + QStringLiteral(", 1, 1)"),
         ""},
        {QStringLiteral("INSERT INTO faktura_wiersz (id_faktura, nr_wiersza, stan_przed) VALUES (") + f + QStringLiteral(", 1, 1)"),
         "uq_faktura_wiersz_numer"},
        {QStringLiteral("INSERT INTO faktura_korygowana (id_faktura, kolejnosc, id_faktura_korygowana, numer, data_wystawienia) "
                        "VALUES (")
             + f + QStringLiteral(", 1, ") + f + QStringLiteral(", 'X', '2026-03-01')"),
         "ck_faktura_korygowana_sama"},
        {QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, plik_xml, skrot_pliku) VALUES (") + f
             + QStringLiteral(", 'TEST', 3, '<x/>', 'h')"),
         "ck_faktura_ksef_numer"},
        {QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (") + f
             + QStringLiteral(", '2026-03-05', 0)"),
         "ck_faktura_wplata_kwota"},
        {QStringLiteral("INSERT INTO faktura_cykliczna (id_firma, nazwa, id_faktura, co_ile_miesiecy, dzien_wystawienia, "
                        "data_pierwszego, data_ostatniego) VALUES (")
             + c + QStringLiteral(", 'Abonament', ") + f + QStringLiteral(", 61, 10, '2026-01-01', '2099-12-31')"),
         "ck_faktura_cykliczna_co_ile"},
        {QStringLiteral("INSERT INTO faktura_proforma (id_firma, numer, numer_w_okresie, data_wystawienia) VALUES (") + c
             + QStringLiteral(", 'PF/1', 1, '2026-03-01'), (") + c + QStringLiteral(", 'PF/1', 2, '2026-03-01')"),
         "uq_faktura_proforma_numer"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(Violated(k.Sql), QString::fromLatin1(k.Constraint)) << k.Sql.toStdString();
}

// Gives the invoice a line, a party with a contact, a pro forma and a payment, then deletes it to
// see which rows block the deletion, which go with it and which stay.
TEST_F(InvoiceTablesTest, DeletingAnInvoiceCascadesToItsPartsButNotToItsRecords)
{
    TDbConnection& C = Db.Connection();
    const QString f = QString::number(Invoice);
    C.ExecSQL(QStringLiteral("INSERT INTO faktura_wiersz (id_faktura, nr_wiersza) VALUES (%1, 1)").arg(f));
    C.ExecSQL(QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj) VALUES (%1, 2)").arg(f));
    // Uses the id of the party inserted just before, so no other insert may come between. The
    // contact hangs on the party, not on the invoice, which makes the cascade two levels deep.
    C.ExecSQL(QStringLiteral("INSERT INTO faktura_podmiot_kontakt (id_faktura_podmiot, kolejnosc, email) VALUES (%1, 1, 'a@b.pl')")
                  .arg(C.LastInsertId()));
    C.ExecSQL(QStringLiteral("INSERT INTO faktura_proforma (id_firma, numer, numer_w_okresie, data_wystawienia, id_faktura) "
                             "VALUES (%1, 'PF/1', 1, '2026-03-01', %2)")
                  .arg(Company)
                  .arg(Invoice));
    C.ExecSQL(QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (%1, '2026-03-05', 10)").arg(f));

    EXPECT_EQ(Violated(QStringLiteral("DELETE FROM faktura WHERE id = ") + f).left(1), QStringLiteral("?")) << "a payment holds it";
    // With the payment gone, nothing else here holds the invoice, and the deletion below succeeds.
    C.ExecSQL(QStringLiteral("DELETE FROM faktura_wplata"));
    // Has to be tried while the invoice still exists, since it is the invoice that holds the
    // series.
    EXPECT_EQ(Violated(QStringLiteral("DELETE FROM faktura_seria WHERE id = %1").arg(Series)).left(1), QStringLiteral("?"));
    EXPECT_EQ(Violated(QStringLiteral("DELETE FROM faktura WHERE id = ") + f), QString());
    // Whole tables can be counted, as this test put in the only rows. An empty
    // faktura_podmiot_kontakt shows that the cascade went on through the party.
    for (const char* t : {"faktura_wiersz", "faktura_podmiot", "faktura_podmiot_kontakt"})
        EXPECT_EQ(ValueOf(C, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)), 0) << t;
    // The pro forma outlives its invoice: the row stays and only its reference is cleared to NULL.
    EXPECT_EQ(ValueOf(C, QStringLiteral("SELECT COUNT(*) FROM faktura_proforma WHERE id_faktura IS NULL")), 1);
}
