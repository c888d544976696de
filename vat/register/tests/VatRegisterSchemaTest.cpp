#include "VatRegisterFixture.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbTypes.h"
#include "platform/testing/MessageOf.h"

namespace {

// Sorting by cid gives the columns in table order, which is what the position checks below rely
// on. An unknown table yields an empty list and no error.
QStringList VatSchemaColumnsOf(TDbConnection& AConnection, const QString& ATable)
{
    QStringList names;
    TDbQuery q(AConnection, QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(ATable));
    for (q.Open(); !q.Eof(); q.Next())
        names << q.Fields(0).AsString();
    return names;
}

// The constraint a statement breaks; empty when it passes.
QString VatSchemaBrokenConstraint(TDbConnection& AConnection, const QString& ASql)
{
    // Nothing is rolled back here: a statement that passes leaves its row in the database, and
    // later statements meet it.
    try {
        AConnection.ExecSQL(ASql);
    } catch (const EDatabaseError& e) {
        // An error without a constraint name gets a marker and the engine's text. It can then
        // match neither a constraint's name nor the empty result that means success, so a mistyped
        // column in a test statement fails the test with a readable reason.
        return e.ConstraintName().isEmpty() ? QStringLiteral("<error without constraint> ") + e.EngineText() : e.ConstraintName();
    }
    return {};
}

} // namespace

class VatRegisterSchemaTest : public VatRegisterFixture {};

// The second call must find every step recorded and add nothing. Running a step again would show
// up as a count of 2 for its version.
TEST_F(VatRegisterSchemaTest, CreateSchemaTwiceRecordsElevenStepsOnceWithTheColumnsAtTheEnd)
{
    Reg.CreateSchema();
    Reg.CreateSchema();
    EXPECT_TRUE(Reg.SchemaExists());
    // Grouping by version turns a repeated step into a count above 1 instead of a second line.
    // MIN(opis) is there because the query groups; with one row per version it is simply that
    // row's description.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT wersja, COUNT(*), MIN(opis) FROM wersja_bazy WHERE modul = 'EwidencjaVAT' "
                                               "GROUP BY wersja ORDER BY wersja"));
    QList<int> versions;
    for (q.Open(); !q.Eof(); q.Next()) {
        versions << q.Fields(0).AsInteger();
        EXPECT_EQ(q.Fields(1).AsInteger(), 1) << "version " << q.Fields(0).AsInteger();
        if (q.Fields(0).AsInteger() == 1) {
            EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("Ewidencja VAT sprzedaży i zakupów (JPK_V7(3))"));
        }
    }
    // The comparison is exact and ordered, so a gap, a missing step or a new one fails here.
    // Adding a schema step means extending this list.
    EXPECT_EQ(versions, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    const QStringList entry = VatSchemaColumnsOf(Db.Connection(), QStringLiteral("rejestr_vat"));
    EXPECT_EQ(entry.mid(0, 6), QStringList({"id", "id_firma", "rodzaj", "rok", "miesiac", "zrodlo"}));
    // Only the two ends of the table are compared, so columns may be added in the middle of the
    // expectations without touching this test. A column appended after these two does change the
    // tail and must be entered here.
    EXPECT_EQ(entry.mid(entry.size() - 2), QStringList({"id_faktura_zakupu", "raporty_kasy"}));
    const QStringList files = VatSchemaColumnsOf(Db.Connection(), QStringLiteral("rejestr_vat_jpk"));
    EXPECT_EQ(files.mid(files.size() - 3), QStringList({"kod_schematu", "skrot_schematu", "poza_programem"}));
    for (const char* table : {"rejestr_vat_kwota", "rejestr_vat_zaplata", "rejestr_vat_status_nabywcy", "rejestr_vat_jpk_wysylka"})
        EXPECT_TRUE(TableExists(Db.Connection(), QString::fromLatin1(table))) << table;
}

// The bad-debt relief's look-ups of an invoice's corrections go through an index that fits them (the number,
// or the month where the month is known), not through the company's part of another index alone, which read
// all the company's entries for every candidate.
TEST_F(VatRegisterSchemaTest, TheBadDebtLookUpsUseAnIndexThatFitsThem)
{
    Reg.CreateSchema();
    // Each look-up stands beside the plan fragments that are good enough for it. The fragment
    // includes the bound columns in brackets, so the right index used only by id_firma=? does not
    // count. The first query knows no month and has one fitting index; the second knows year and
    // month, so either index will do and the planner may choose.
    const std::pair<const char*, QStringList> lookups[] = {
        {"SELECT id FROM rejestr_vat WHERE id_firma = 1 AND rodzaj = 0 AND korekta_89a = 1 AND numer_dokumentu = 'FV/1' "
         "AND termin_platnosci_89a >= '2026-01-01' AND termin_platnosci_89a < '2026-01-02'",
         {QStringLiteral("INDEX ix_rejestr_vat_numer (id_firma=? AND numer_dokumentu=?)")}},
        {"SELECT id FROM rejestr_vat WHERE id_firma = 1 AND rodzaj = 0 AND korekta_89a = 1 AND data_zaplaty_89a IS NOT NULL "
         "AND numer_dokumentu = 'FV/1' AND rok = 2026 AND miesiac = 3",
         {QStringLiteral("INDEX ix_rejestr_vat_numer (id_firma=? AND numer_dokumentu=?)"),
          QStringLiteral("INDEX ix_rejestr_vat_okres (id_firma=? AND rok=? AND miesiac=? AND rodzaj=?)")}},
    };
    for (const auto& [sql, fits] : lookups) {
        TDbQuery plan(Db.Connection(), QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(sql));
        QString detail;
        // A plan can span several rows, so their details are joined before the search, and the
        // whole text is printed when no fragment is found.
        for (plan.Open(); !plan.Eof(); plan.Next())
            detail += plan.FieldByName(QStringLiteral("detail")).AsString() + u'\n';
        EXPECT_TRUE(std::any_of(fits.begin(), fits.end(), [&](const QString& AIndex) { return detail.contains(AIndex); }))
            << sql << "\n" << detail.toStdString();
    }
}

TEST_F(VatRegisterSchemaTest, ConstraintsRefuseInconsistentRows)
{
    const int invoice = AddInvoice();
    const QString head = QStringLiteral("INSERT INTO rejestr_vat (id_firma, rodzaj, rok, miesiac, numer_dokumentu, data_wystawienia, "
                                        "nr_kontrahenta, nazwa_kontrahenta, oznaczenie_ksef, numer_ksef, id_faktura, id_faktura_zakupu) "
                                        "VALUES (%1, ")
                             .arg(Company);
    // The head already holds the company, so the values start at rodzaj and end with the two
    // invoice links, id_faktura and id_faktura_zakupu.
    auto row = [&](const QString& AValues) { return head + AValues + u')'; };
    const QString inv = QString::number(invoice);
    // The order matters, because accepted rows stay and the uniqueness cases collide with them.
    // For purchase document 77, kinds 1 and 2 both enter March, a second kind 2 in March is
    // refused even under another number, and the same kind in April passes. The KSeF cases show
    // that mark 1 needs a number and mark 3 must have none. The buyer status refuses the value 4,
    // then accepts one row for the invoice and refuses a second, although its status and source
    // differ.
    const struct {
        QString Sql;
        const char* Constraint;
    } cases[] = {
        {row(QStringLiteral("1, 2026, 3, 'A', '2026-03-01', 'brak', 'N', 1, NULL, NULL, NULL")), "ck_rejestr_vat_ksef"},
        {row(QStringLiteral("1, 2026, 3, 'A', '2026-03-01', 'brak', 'N', 3, 'X', NULL, NULL")), "ck_rejestr_vat_ksef"},
        {row(QStringLiteral("1, 2026, 3, 'A', '2026-03-01', 'brak', 'N', 1, 'X', NULL, NULL")), ""},
        {row(QStringLiteral("3, 2026, 3, 'A', '2026-03-01', 'brak', 'N', 3, NULL, NULL, NULL")), "ck_rejestr_vat_rodzaj"},
        {row(QStringLiteral("1, 2026, 13, 'A', '2026-03-01', 'brak', 'N', 3, NULL, NULL, NULL")), "ck_rejestr_vat_miesiac"},
        // A sales invoice has one entry in a month, whatever its kind.
        {row(QStringLiteral("1, 2026, 3, 'A', '2026-03-01', 'brak', 'N', 3, NULL, ") + inv + QStringLiteral(", NULL")), ""},
        {row(QStringLiteral("2, 2026, 3, 'A', '2026-03-01', 'brak', 'N', 3, NULL, ") + inv + QStringLiteral(", NULL")), "uq_rejestr_vat_faktura"},
        // A purchase document: one sales and one purchase entry in a month (self-charged VAT), no second of a kind.
        {row(QStringLiteral("1, 2026, 3, 'A', '2026-03-01', 'brak', 'N', 3, NULL, NULL, 77")), ""},
        {row(QStringLiteral("2, 2026, 3, 'A', '2026-03-01', 'brak', 'N', 3, NULL, NULL, 77")), ""},
        {row(QStringLiteral("2, 2026, 3, 'B', '2026-03-01', 'brak', 'N', 3, NULL, NULL, 77")), "uq_rejestr_vat_faktura_zakupu"},
        {row(QStringLiteral("2, 2026, 4, 'B', '2026-03-01', 'brak', 'N', 3, NULL, NULL, 77")), ""},
        {QStringLiteral("INSERT INTO rejestr_vat_status_nabywcy (id_faktura, status, na_dzien, zrodlo, data_sprawdzenia) VALUES (") + inv
             + QStringLiteral(", 4, '2026-03-01', 1, '2026-03-01')"),
         "ck_rejestr_vat_status_nabywcy_status"},
        {QStringLiteral("INSERT INTO rejestr_vat_status_nabywcy (id_faktura, status, na_dzien, zrodlo, data_sprawdzenia) VALUES (") + inv
             + QStringLiteral(", 1, '2026-03-01', 1, '2026-03-01')"),
         ""},
        {QStringLiteral("INSERT INTO rejestr_vat_status_nabywcy (id_faktura, status, na_dzien, zrodlo, data_sprawdzenia) VALUES (") + inv
             + QStringLiteral(", 2, '2026-03-01', 2, '2026-03-01')"),
         "uq_rejestr_vat_status_nabywcy_faktura"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VatSchemaBrokenConstraint(Db.Connection(), c.Sql), QString::fromLatin1(c.Constraint)) << c.Sql.toStdString();
}

TEST_F(VatRegisterSchemaTest, DeletingAnEntryDeletesItsAmounts)
{
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO rejestr_vat (id_firma, rodzaj, rok, miesiac, numer_dokumentu, data_wystawienia, "
                                           "nr_kontrahenta, nazwa_kontrahenta, oznaczenie_ksef) VALUES (%1, 1, 2026, 3, 'A', '2026-03-01', "
                                           "'brak', 'N', 3)")
                                .arg(Company));
    // The id has to be read straight after this insert, since the inserts of the amounts would
    // replace it.
    const qint64 id = Db.Connection().LastInsertId();
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO rejestr_vat_kwota (id_rejestr_vat, pole, kwota) VALUES (%1, 'K_19', 10), "
                                           "(%1, 'K_20', 2.3)")
                                .arg(id));
    // Only the entry is deleted by hand; its two amounts have to go through the database's own
    // cascade.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM rejestr_vat WHERE id = %1").arg(id));
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_kwota")), 0);
}

// Three payments go in and two must remain. The old payment of 100.5 on 10 March matches one
// already on the invoice by day and amount, so it is dropped although its note differs; the one of
// 20 on 20 March is moved.
TEST_F(VatRegisterSchemaTest, LegacyPaymentsMoveOnceIntoInvoicePayments)
{
    const int invoice = AddInvoice();
    TDbConnection& c = Db.Connection();
    c.ExecSQL(QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota, opis) VALUES (%1, '2026-03-10 00:00:00.000', "
                             "100.5, 'już jest')")
                  .arg(invoice));
    c.ExecSQL(QStringLiteral("INSERT INTO rejestr_vat_zaplata (id_faktura, data_zaplaty, kwota, uwagi, data_utworzenia, utworzyl) VALUES "
                             "(%1, '2026-03-10 00:00:00.000', 100.5, 'stara', '2026-03-10 12:00:00.000', 'jan'), "
                             "(%1, '2026-03-20 00:00:00.000', 20, 'druga', '2026-03-20 12:00:00.000', 'ewa')")
                  .arg(invoice));
    TVatRegisterRepository::MoveLegacyPayments(&c);
    // The first run empties the old table, so the repeated one has nothing to move and must not
    // add a payment again.
    TVatRegisterRepository::MoveLegacyPayments(&c);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_zaplata")), 0);
    EXPECT_EQ(Count(QStringLiteral("faktura_wplata")), 2);
    // The date filter leaves just the moved payment. Its old uwagi has become opis, and the user
    // who entered it is kept.
    TDbQuery q(c, QStringLiteral("SELECT opis, utworzyl, kwota FROM faktura_wplata WHERE data_zaplaty > '2026-03-15' "));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("druga"));
    EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("ewa"));
    EXPECT_EQ(q.Fields(2).AsCurrency(), Currency::FromInt(20));
}

// Provider names are compared whole and without regard to case: a longer name that merely begins
// with a supported one is refused.
TEST_F(VatRegisterSchemaTest, OnlySqlServerAndSqliteAreServed)
{
    for (const char* name : {"SQLite", "sqlite", "SQL Server", "sql server"})
        EXPECT_TRUE(TVatRegisterRepository::IsSupportedProvider(QString::fromLatin1(name))) << name;
    for (const char* name : {"Firebird", "SQLite3", "SQL Server Compact", ""})
        EXPECT_FALSE(TVatRegisterRepository::IsSupportedProvider(QString::fromLatin1(name))) << name;
    // The connection is never opened here, so the constructor has to refuse on the provider's name
    // alone. A null connection is reported by a different exception type.
    TDbConnection other(QStringLiteral("Firebird"));
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] { TVatRegisterRepository r(&other); }),
              QStringLiteral("Ewidencja VAT jest obsługiwana w bazach SQL Server i SQLite (wybrano: Firebird)."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TVatRegisterRepository r(nullptr); }),
              QStringLiteral("Ewidencja VAT wymaga połączenia z bazą danych."));
}
