/*
 * Exercises the fiscal repository against a test database: creating and migrating its tables,
 * storing daily reports, receipts and device cards, checking report numbering, linking receipts to
 * invoices, refusing stale copies and asking for user rights. The fixture prepares a database, a
 * company, a signed-in administrator and the schema; its helpers then build the records a test
 * needs. Saving writes results such as the id and the normalised number back into the passed
 * object, and many tests go on with that same object. Refusals are mostly compared by their whole
 * Polish message, so rewording one in the repository means changing it here too.
 */
#include "fiscal/uFiscalRepository.h"
#include "fiscal/uFiscalSchema.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uSessionUser.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Amounts are written as text, which keeps binary floating-point literals out of the expected
// values. Latin-1 is enough because digits, a sign and a dot are plain ASCII.
Currency Pln(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// The expected messages contain Polish letters and typographic quotes, stored as several UTF-8
// bytes each. Reading them as Latin-1, as Pln does, would split every such letter and no
// comparison would match.
QString Txt(const char* AText)
{
    return QString::fromUtf8(AText);
}

// The register number in its normalised form. Card() enters the same number in lower case with
// blanks around it, and the tests expect this spelling back.
const QString Nuk = QStringLiteral("ABC12345678");

// Returns the first column of the first row, so it serves for MAX(id) as well as COUNT(*). The
// query has to yield a row; an aggregate without GROUP BY does so even over an empty table.
int CountRows(TDbConnection& C, const QString& ASql)
{
    TDbQuery q(C, ASql);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Googletest builds a new fixture object for each test, so a test can't lean on records another
// one saved.
class FiscalRepositoryTest : public ::testing::Test {
protected:
    // Runs after all the members below are initialised, so the user is signed in and the
    // repository holds its connection before the tables are created.
    FiscalRepositoryTest() { Repo.CreateSchema(); }

    // Builds a report without saving it, so a test can change it first or keep it as an unsaved
    // probe. The result has no id yet, which makes its first save an insert.
    TFiscalDailyReport Report(int ANo, TDateTime ADate, bool ADraft = false)
    {
        TFiscalDailyReport report;
        report.ReportNo = ANo;
        report.SaleDate = ADate;
        report.DeviceNo = Nuk;
        report.Draft = ADraft;
        // Gross 123.00 + 108.00 gives the 231.00 that GrossTotal() must return after loading. The
        // two lines are also why tests count 2 rows in raport_dobowy_stawka per stored report. The
        // letter " a" is untidy on purpose: it has to come back as "A".
        report.Rates = {MakeFiscalRateTotal("23", Pln("123.00"), Pln("23.00"), " a"), MakeFiscalRateTotal("8", Pln("108.00"), Pln("8.00"))};
        return report;
    }

    // Unlike Report(), this saves at once and returns the object after the save, with its id,
    // version and normalised number. The default start of 1 January 2024 covers the March dates
    // used in the tests, and no end date is set.
    TFiscalDevice Card(TDateTime AFrom = EncodeDate(2024, 1, 1))
    {
        TFiscalDevice device;
        // The blanks and the lower case are the input under test: after SaveDevice the object must
        // hold Nuk.
        device.DeviceNo = QStringLiteral(" abc12345678 ");
        device.RegistrationNo = QStringLiteral("EW-1");
        device.ActiveFrom = AFrom;
        Repo.SaveDevice(device);
        return device;
    }

    // Writes the invoice row by plain SQL, so a test can have an invoice in whatever state it
    // needs without going through issuing or cancelling. The callers use state 1 for a draft, 2
    // for an issued and 3 for a cancelled invoice.
    int AddInvoice(int AState, bool AReceiptInvoice, const QString& ANumber)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, "
                                                   "faktura_do_paragonu) VALUES (:f, 'VAT', :s, :n, :d, :p)"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(CompanyId);
        q.ParamByName(QStringLiteral("s")).SetAsInteger(AState);
        // A draft has no number yet, so an empty argument becomes NULL and not an empty text.
        if (ANumber.isEmpty())
            q.ParamByName(QStringLiteral("n")).SetNull(TFieldType::WideString);
        else
            q.ParamByName(QStringLiteral("n")).SetAsString(ANumber);
        q.ParamByName(QStringLiteral("d")).SetAsDateTime(EncodeDate(2024, 3, 1));
        q.ParamByName(QStringLiteral("p")).SetAsInteger(AReceiptInvoice ? 1 : 0);
        q.ExecSQL();
        // The highest id is the row just inserted, since ids grow and nothing else writes invoices
        // during the test.
        return CountRows(Db.Connection(), QStringLiteral("SELECT MAX(id) FROM faktura"));
    }

    // Saves at once. Day and register are fixed, so a second call with the same number in one test
    // would be refused as a duplicate.
    TFiscalReceipt Receipt(const char* ANo)
    {
        TFiscalReceipt receipt;
        receipt.ReceiptNo = QString::fromLatin1(ANo);
        receipt.SaleDate = EncodeDate(2024, 3, 1);
        receipt.Gross = Pln("12.30");
        receipt.DeviceNo = Nuk;
        Repo.SaveReceipt(receipt, QStringLiteral("ewa"));
        return receipt;
    }

    // Members are initialised in this order and destroyed in reverse. The company row needs the
    // database, and the repository takes both the connection's address and the company id, so
    // moving Repo or CompanyId above Db would read members that don't exist yet.
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    // The user stays signed in as long as this scope object lives. A test that declares another
    // scope works as that other user until the inner one ends.
    TSessionUserScope Admin{std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true)};
    TFiscalRepository Repo{&Db.Connection(), CompanyId};
};

// Each refusal is provoked alone: the null connection comes with a usable company id, and company
// id 0 comes with a working connection. The exception types differ as well, a nil-argument error
// for the first and a fiscal error for the second.
TEST(FiscalRepositorySetUp, RefusalsOfConstruction)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TFiscalRepository(nullptr, 1); }),
              Txt("Repozytorium kasy wymaga połączenia z bazą danych."));
    TTestDatabase db;
    EXPECT_EQ(MessageOf<EFiscalError>([&] { TFiscalRepository(&db.Connection(), 0); }),
              Txt("Wybierz firmę, której raporty kasowe mają być rejestrowane."));
    // Asked on the class itself, so a caller can test a provider name before it has a repository.
    EXPECT_TRUE(TFiscalRepository::IsSupportedProvider(QStringLiteral("sqlite")));
    EXPECT_FALSE(TFiscalRepository::IsSupportedProvider(QStringLiteral("Oracle")));
}

// Plain TEST instead of the fixture, because the fixture's constructor would have created the
// schema before the first check.
TEST(FiscalRepositorySetUp, SchemaStepsAndTheirRecord)
{
    TTestDatabase db;
    const int company = db.AddCompany();
    TFiscalRepository repo(&db.Connection(), company);
    // Constructing the repository must not create tables; that is left to CreateSchema().
    EXPECT_FALSE(repo.SchemaExists());
    repo.CreateSchema();
    repo.CreateSchema();   // harmless again
    EXPECT_TRUE(repo.SchemaExists());
    // The invoice table has to come along, because a receipt's id_faktura refers to it, as the
    // last refused insert below shows.
    EXPECT_TRUE(TableExists(db.Connection(), QStringLiteral("faktura")));
    for (const char* table : {"kasa_obowiazek", "kasa_obowiazek_czynnosc", "kasa_obowiazek_rolnik", "kasa_obowiazek_pozycja"})
        EXPECT_TRUE(TableExists(db.Connection(), QString::fromLatin1(table))) << table;
    // Each migration step leaves one row for its module in wersja_bazy. Sorting by version makes
    // the list comparable and puts the description of step 1 first.
    TDbQuery q(db.Connection(), QStringLiteral("SELECT wersja, opis FROM wersja_bazy WHERE modul = 'Kasa' ORDER BY wersja"));
    QList<int> versions;
    QString first;
    for (q.Open(); !q.Eof(); q.Next()) {
        versions << q.Fields(0).AsInteger();
        if (versions.size() == 1)
            first = q.Fields(1).AsString();
    }
    // Each step appears once although CreateSchema() ran twice; a repeated step would show up as a
    // duplicate number. A new migration step for this module means extending this list.
    EXPECT_EQ(versions, QList<int>({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(first, Txt("Raporty dobowe z kasy i paragony"));

    // The database itself keeps out what the repository would refuse.
    TDbQuery report(db.Connection(), QStringLiteral("INSERT INTO raport_dobowy (id_firma, numer_raportu, data_sprzedazy, numer_unikatowy_kasy) "
                                                    "VALUES (%1, 1, '2024-03-01', 'ABC12345678')").arg(company));
    // This valid row shows that the insert itself is well formed, and it is the parent with id 1
    // that the rate insert below refers to. Without it that insert could fail for the missing
    // parent and not for its rate text.
    report.ExecSQL();
    // Accepts an exception of whatever type, since these errors come from the database and not
    // from the repository's own checks. The SQL is printed so that a failure shows which statement
    // slipped through.
    const auto refused = [&](const QString& ASql) {
        TDbQuery bad(db.Connection(), ASql);
        EXPECT_ANY_THROW(bad.ExecSQL()) << ASql.toStdString();
    };
    // Rates are stored as bare text such as "23"; the percent sign is what gets this row refused.
    refused(QStringLiteral("INSERT INTO raport_dobowy_stawka (id_raport_dobowy, stawka_vat, brutto) VALUES (1, '23%', 1)"));
    // Report number 0 is the one bad value here; it also differs from the stored number 1, so the
    // refusal can't come from a duplicate.
    refused(QStringLiteral("INSERT INTO raport_dobowy (id_firma, numer_raportu, data_sprzedazy, numer_unikatowy_kasy) "
                           "VALUES (%1, 0, '2024-03-01', 'ABC12345678')").arg(company));
    refused(QStringLiteral("INSERT INTO paragon (id_firma, numer, data_sprzedazy, kwota_brutto) VALUES (%1, '1', '2024-03-01', 0)").arg(company));
    // The end date lies one day before the start date.
    refused(QStringLiteral("INSERT INTO kasa_fiskalna (id_firma, numer_unikatowy, aktywna_od, aktywna_do) "
                           "VALUES (%1, 'ABC12345678', '2024-03-02', '2024-03-01')").arg(company));
    // Gross is 1 here, unlike the zero above, so what remains wrong is the link to invoice 999,
    // which doesn't exist.
    refused(QStringLiteral("INSERT INTO paragon (id_firma, numer, data_sprzedazy, kwota_brutto, id_faktura) "
                           "VALUES (%1, '1', '2024-03-01', 1, 999)").arg(company));
}

// Rebuilds a database as step 1 left it, stores three reports from two registers and then runs
// later steps by hand. Reports that had no state must come out final, and each register must get
// exactly one card derived from its reports.
TEST(FiscalRepositorySetUp, StepTwoMakesStoredReportsFinalWithOneCardEach)
{
    TTestDatabase db;
    const int company = db.AddCompany();
    EnsureInvoiceTables(&db.Connection());
    // The fixture may have migrated "Kasa" already (its steps are registered once per process): start before step 1.
    for (const char* table : {"paragon", "raport_dobowy_stawka", "raport_dobowy", "kasa_fiskalna"})
        if (TableExists(db.Connection(), QString::fromLatin1(table)))
            db.Connection().ExecSQL(QStringLiteral("DROP TABLE ") + QString::fromLatin1(table));
    // The loop above dropped dependent tables before the ones they refer to, and did so by plain
    // SQL. What is remembered about this connection's tables is therefore out of date and must be
    // forgotten before step 1 runs.
    TDbTableCache::Forget(db.Connection());
    CreateFiscalTablesV1(db.Connection());
    // A null AEw is written as the SQL word NULL, other values as quoted text. The three texts go
    // into one arg() call, which replaces them in a single pass, so a percent sign inside one of
    // them could not be taken for a placeholder.
    const auto add = [&](const char* ADevice, int ANo, const char* ADay, const char* AEw) {
        TDbQuery q(db.Connection(), QStringLiteral("INSERT INTO raport_dobowy (id_firma, numer_raportu, data_sprzedazy, numer_unikatowy_kasy, "
                                                   "numer_ewidencyjny_kasy) VALUES (%1, %2, '%3', '%4', %5)")
                                        .arg(company).arg(ANo).arg(QString::fromLatin1(ADay), QString::fromLatin1(ADevice),
                                             AEw ? u'\'' + QString::fromLatin1(AEw) + u'\'' : QStringLiteral("NULL")));
        q.ExecSQL();
    };
    // The register's data is spread over two rows: this one has the registration number but the
    // later day, the next one the earlier day and no registration number. The card has to combine
    // them.
    add("ABC12345678", 2, "2024-03-05 00:00:00.000", "EW-1");
    add("ABC12345678", 1, "2024-03-02 00:00:00.000", nullptr);
    add("XYZ00000001", 7, "2024-04-01 00:00:00.000", nullptr);
    // The steps are called in ascending order, and the cards are read through the repository after
    // the last of them.
    AddFiscalDevicesV2(db.Connection());
    AddFiscalLastReportBeforeV5(db.Connection());
    AddFiscalVersionsV6(db.Connection());
    // The inserts above gave no state, so the value 2 in all three rows comes from the migration.
    EXPECT_EQ(CountRows(db.Connection(), QStringLiteral("SELECT COUNT(*) FROM raport_dobowy WHERE stan = 2")), 3);
    const TFiscalDevices cards = TFiscalRepository(&db.Connection(), company).GetDevices();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].DeviceNo, Nuk);
    EXPECT_EQ(cards[0].RegistrationNo, QStringLiteral("EW-1"));
    // The earliest sale day, 2 March, and not the 5 March of report 2, which was inserted first
    // and has the higher number.
    EXPECT_EQ(cards[0].ActiveFrom, EncodeDate(2024, 3, 2));
    EXPECT_EQ(cards[1].ActiveFrom, EncodeDate(2024, 4, 1));
}

TEST_F(FiscalRepositoryTest, SavesReadsAndDeletesAReport)
{
    Card();
    // Half a day is added, so the sale time is noon. The loaded report must show plain 1 March,
    // because only the day is kept.
    TFiscalDailyReport report = Report(10, EncodeDate(2024, 3, 1) + 0.5);
    // Notes made of blanks alone count as no notes: the row count on uwagi IS NULL below proves
    // they are stored as NULL.
    report.Notes = QStringLiteral("   ");
    Repo.SaveReport(report, QStringLiteral(" ewa "));
    ASSERT_GT(report.Id, 0);
    EXPECT_EQ(report.DeviceRegistrationNo, QStringLiteral("EW-1"));   // from the card
    const TFiscalDailyReport stored = Repo.LoadReport(report.Id);
    EXPECT_EQ(stored.SaleDate, EncodeDate(2024, 3, 1));
    EXPECT_EQ(stored.CreatedBy, QStringLiteral("ewa"));
    ASSERT_EQ(stored.Rates.size(), 2);
    EXPECT_EQ(stored.Rates[0].PtuLetter, QStringLiteral("A"));
    EXPECT_EQ(stored.Rates[1].VatRate, QStringLiteral("8"));
    EXPECT_EQ(stored.GrossTotal(), Pln("231.00"));
    EXPECT_EQ(CountRows(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM raport_dobowy WHERE uwagi IS NULL")), 1);

    // A draft may be saved without a single rate line. It also carries a higher number on the same
    // day as report 10, which the numbering rule allows.
    TFiscalDailyReport draft = Report(11, EncodeDate(2024, 3, 1), true);
    draft.Rates.clear();
    Repo.SaveReport(draft, QStringLiteral("ewa"));
    // Both calls ask for one day, so the range includes its ends. GetReports leaves the draft out,
    // while GetReportList shows it too.
    EXPECT_EQ(Repo.GetReports(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1)).size(), 1);
    EXPECT_EQ(Repo.GetReportList(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1)).size(), 2);

    // The receipt is saved again with the report's id. Deleting the report must detach the
    // receipt, leaving ReportId 0, and not delete it.
    TFiscalReceipt receipt = Receipt("P1");
    receipt.ReportId = report.Id;
    Repo.SaveReceipt(receipt, QStringLiteral("ewa"));
    Repo.DeleteReport(report.Id);
    TFiscalReceipt kept;
    ASSERT_TRUE(Repo.FindReceipt(receipt.Id, kept));
    EXPECT_EQ(kept.ReportId, 0);
    // Report 10 had two rate lines and the draft none, so zero means the lines went together with
    // their report.
    EXPECT_EQ(CountRows(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM raport_dobowy_stawka")), 0);
    // The object still holds the id of the deleted row; a second deletion is reported and not
    // silently accepted.
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.DeleteReport(report.Id); }),
              Format(Txt("Raport dobowy o identyfikatorze %d nie istnieje w tej firmie."), report.Id));
}

TEST_F(FiscalRepositoryTest, NumberingAgainstDatesAndCards)
{
    // A final report needs a card for its register, and none has been saved yet in this test.
    TFiscalDailyReport noCard = Report(10, EncodeDate(2024, 3, 1));
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.SaveReport(noCard, QString()); }),
              Txt("Kasy ABC12345678 nie ma w kartotece kas fiskalnych - dodaj ją (przycisk „Dodaj kasę”) albo zapisz raport jako roboczy."));
    // The same object passes as a draft, because drafts are exempt from the card rule. With no
    // card to copy from, the registration number stays empty.
    noCard.Draft = true;
    Repo.SaveReport(noCard, QString());
    EXPECT_TRUE(noCard.DeviceRegistrationNo.isEmpty());
    // Frees number 10, which r10 takes further down.
    Repo.DeleteReport(noCard.Id);

    Card(EncodeDate(2024, 3, 1));
    // 29 February is the day just before the card's start. Report 10 on 1 March is accepted later,
    // so the start day itself belongs to the active period.
    TFiscalDailyReport early = Report(9, EncodeDate(2024, 2, 29));
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.SaveReport(early, QString()); }),
              Txt("Kasa ABC12345678 nie pracuje w dniu 29.02.2024 (aktywna od 01.03.2024) - wybierz kasę aktywną w dniu sprzedaży "
                  "albo popraw daty w kartotece kas."));

    TFiscalDailyReport r10 = Report(10, EncodeDate(2024, 3, 1));
    // Number 11 is left open between 1 and 3 March. That gives the cases below: 4 March is too
    // late for it, 2 March fits.
    TFiscalDailyReport r12 = Report(12, EncodeDate(2024, 3, 3));
    Repo.SaveReport(r10, QString());
    Repo.SaveReport(r12, QString());
    TFiscalDailyReport late11 = Report(11, EncodeDate(2024, 3, 4));
    // A clash of order has its own exception type, while a duplicate or a missing card is checked
    // as the general fiscal error.
    const QString lateMessage = MessageOf<EFiscalNumberingError>([&] { Repo.SaveReport(late11, QString()); });
    EXPECT_EQ(lateMessage, Txt("Numer raportu niezgodny z datami: raport nr 12 kasy ABC12345678 z 03.03.2024 ma wyższy numer, a wcześniejszą "
                               "datę sprzedaży niż raport nr 11 z 04.03.2024. Numery raportów dobowych kasy rosną z datą sprzedaży - "
                               "popraw numer albo datę sprzedaży."));
    // NumberingError returns the same text without saving, so a caller can show the problem
    // beforehand.
    EXPECT_EQ(Repo.NumberingError(late11), lateMessage);
    // The mirror case: number 13 would follow 12 but is dated 2 March, a day before it.
    TFiscalDailyReport late13 = Report(13, EncodeDate(2024, 3, 2));
    EXPECT_NE(Repo.NumberingError(late13).indexOf(Txt("raport nr 12 kasy ABC12345678 z 03.03.2024 ma niższy numer, a późniejszą")), -1);
    TFiscalDailyReport ok11 = Report(11, EncodeDate(2024, 3, 2));
    Repo.SaveReport(ok11, QString());

    // Marked as a draft, yet still refused: a number may be used once per register whatever the
    // state of the report.
    TFiscalDailyReport again = Report(11, EncodeDate(2024, 3, 2), true);
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.SaveReport(again, QString()); }),
              Txt("Raport dobowy nr 11 z kasy ABC12345678 jest już zarejestrowany."));
    EXPECT_EQ(Repo.NumberingError(ok11), QString());   // never its own duplicate

    // The highest stored number is 12, so 13 is next, although 11 was saved last. The argument is
    // normalised first, so blanks and letter case don't matter.
    EXPECT_EQ(Repo.NextReportNo(QStringLiteral(" abc12345678")), 13);
    // A register without reports gives 0, meaning there is nothing to continue from.
    EXPECT_EQ(Repo.NextReportNo(QStringLiteral("XYZ00000001")), 0);
    TFiscalDailyReport r15 = Report(15, EncodeDate(2024, 3, 9));
    Repo.SaveReport(r15, QString());
    // Stored are 10, 11, 12 and 15, so one gap from 13 to 14 remains.
    const TFiscalNumberGaps gaps = Repo.NumberingGaps();
    ASSERT_EQ(gaps.size(), 1);
    EXPECT_EQ(gaps[0].Text(), Txt("13–14"));
    // The probe is not saved. Its nearest lower number is 15, so only 16 is reported here and the
    // older gap 13–14 is left out.
    TFiscalDailyReport probe = Report(17, EncodeDate(2024, 3, 10));
    const TFiscalNumberGaps near = Repo.SequenceGaps(probe);
    ASSERT_EQ(near.size(), 1);
    EXPECT_EQ(near[0].FromNo, 16);
}

TEST_F(FiscalRepositoryTest, AStoredReportThatNowConflictsKeepsItsPlace)
{
    Card();
    TFiscalDailyReport r5 = Report(5, EncodeDate(2024, 3, 5));
    Repo.SaveReport(r5, QString());
    TFiscalDailyReport r6 = Report(6, EncodeDate(2024, 3, 6));
    Repo.SaveReport(r6, QString());
    // Report 5 moved past report 6 in the database, as an older program version might have left it.
    TDbQuery q(Db.Connection(), QStringLiteral("UPDATE raport_dobowy SET data_sprzedazy = '2024-03-07 00:00:00.000' WHERE id = %1").arg(r5.Id));
    q.ExecSQL();
    // The copy in memory still says 5 March. It has to be reloaded, since saving is allowed only
    // if the date equals the one now stored.
    r5 = Repo.LoadReport(r5.Id);
    // The ordinary conflict text is wrapped: a prefix says the report was stored earlier, and a
    // suffix says that saving without changing register, number or date is possible.
    EXPECT_TRUE(Repo.NumberingWarning(r5).startsWith(Txt("Raport zapisany wcześniej. Numer raportu niezgodny z datami: raport nr 6")));
    EXPECT_TRUE(Repo.NumberingWarning(r5).endsWith(Txt(" Zapis bez zmiany kasy, numeru i daty sprzedaży jest możliwy.")));
    // Register, number and date match the stored row, so the save passes although the conflict
    // with report 6 still exists.
    Repo.SaveReport(r5, QString());
    // Moving the date to 8 March ends that exemption, and the full numbering check applies again.
    r5.SaleDate += 1;
    EXPECT_THROW(Repo.SaveReport(r5, QString()), EFiscalNumberingError);
}

TEST_F(FiscalRepositoryTest, OneNumberThroughTwoRepositories)
{
    Card();
    // A second connection to the same database stands for another workstation.
    auto other = Db.OpenConnection();
    TFiscalRepository second(other.get(), CompanyId);
    TFiscalDailyReport first = Report(20, EncodeDate(2024, 3, 1));
    // Copied before the first save, so the copy has no id and tries to insert number 20 once more.
    TFiscalDailyReport copy = first;
    Repo.SaveReport(first, QString());
    EXPECT_THROW(second.SaveReport(copy, QString()), EFiscalError);
    // A refused save must not leave an id in the object; otherwise the next attempt would be taken
    // for an update.
    EXPECT_EQ(copy.Id, 0);
    // The two lines belong to the first report; the refused one added none.
    EXPECT_EQ(CountRows(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM raport_dobowy_stawka")), 2);
    // Past the checks, the constraint is the last guard: the header is refused and no line is left.
    TDbQuery q(*other, QStringLiteral("INSERT INTO raport_dobowy (id_firma, numer_raportu, data_sprzedazy, numer_unikatowy_kasy) "
                                      "VALUES (%1, 20, '2024-03-01', 'ABC12345678')").arg(CompanyId));
    EXPECT_ANY_THROW(q.ExecSQL());
    EXPECT_EQ(CountRows(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM raport_dobowy")), 1);
}

// Two workstations open the same report, receipt and card; the later save of each is refused and the first
// one's change stays.
TEST_F(FiscalRepositoryTest, ASaveFromAStaleCopyIsRefused)
{
    TFiscalDevice card = Card();
    TFiscalDailyReport report = Report(20, EncodeDate(2024, 3, 1));
    Repo.SaveReport(report, QStringLiteral("ewa"));
    TFiscalReceipt receipt = Receipt("P1");
    auto other = Db.OpenConnection();
    TFiscalRepository second(other.get(), CompanyId);

    // Each stale copy is taken before the next save, so it has the same id as the stored row but
    // an older version once that save has gone through.
    TFiscalDailyReport staleReport = report;
    report.Notes = QStringLiteral("pierwszy");
    Repo.SaveReport(report, QStringLiteral("ewa"));
    Repo.SaveReport(report, QStringLiteral("ewa"));   // the saved copy carries the new version
    staleReport.Notes = QStringLiteral("drugi");
    // The message names ewa, the user given with the last successful save.
    EXPECT_EQ(MessageOf<EFiscalError>([&] { second.SaveReport(staleReport, QStringLiteral("jan")); }),
              Txt("Raport dobowy nr 20 zmienił w międzyczasie użytkownik ewa - zamknij okno i otwórz je ponownie."));
    EXPECT_EQ(Repo.LoadReport(report.Id).Notes, QStringLiteral("pierwszy"));
    // After several saves there are still two lines, so a save replaces them and doesn't append,
    // and the refused save removed nothing.
    EXPECT_EQ(CountRows(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM raport_dobowy_stawka")), 2);

    TFiscalReceipt staleReceipt = receipt;
    receipt.Notes = QStringLiteral("pierwszy");
    Repo.SaveReceipt(receipt, QString());
    staleReceipt.Notes = QStringLiteral("drugi");
    // The last save of this receipt passed no user name, so the message speaks of another user
    // without naming one.
    EXPECT_EQ(MessageOf<EFiscalError>([&] { second.SaveReceipt(staleReceipt, QString()); }),
              Txt("Paragon nr P1 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));

    TFiscalDevice staleCard = card;
    card.Name = QStringLiteral("pierwsza");
    Repo.SaveDevice(card);
    Repo.SaveDevice(card);
    staleCard.Name = QStringLiteral("druga");
    EXPECT_EQ(MessageOf<EFiscalError>([&] { second.SaveDevice(staleCard); }),
              Txt("Kasę ABC12345678 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
    ASSERT_EQ(Repo.GetDevices().size(), 1);
    EXPECT_EQ(Repo.GetDevices().first().Name, QStringLiteral("pierwsza"));
    TFiscalReceipt storedReceipt;
    ASSERT_TRUE(Repo.FindReceipt(receipt.Id, storedReceipt));
    EXPECT_EQ(storedReceipt.Notes, QStringLiteral("pierwszy"));
}

TEST_F(FiscalRepositoryTest, CardsKeepTheirNumberWhileReportsUseIt)
{
    TFiscalDevice card = Card();
    EXPECT_EQ(card.DeviceNo, Nuk);
    // A separate object without an id, so this is an attempt to add a second card. The number
    // differs from the stored one in letter case alone.
    TFiscalDevice twin;
    twin.DeviceNo = QStringLiteral("Abc12345678");
    twin.ActiveFrom = EncodeDate(2024, 1, 1);
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.SaveDevice(twin); }), Txt("Kasa ABC12345678 jest już w kartotece kas fiskalnych."));
    // The third report is a draft, and the message still counts three: drafts hold on to the card
    // as well. The loop value is both number and day, so the numbers rise with the dates.
    for (int no : {1, 2, 3}) {
        TFiscalDailyReport report = Report(no, EncodeDate(2024, 3, no), no == 3);
        Repo.SaveReport(report, QString());
    }
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.DeleteDevice(card.Id); }),
              Txt("Z kasy ABC12345678 są zarejestrowane raporty dobowe (3) - kasy nie można usunąć. Zamiast tego wpisz datę "
                  "zakończenia pracy („aktywna do”)."));
    // The change is refused because stored reports refer to the register by its number, which
    // would then match no card.
    TFiscalDevice renamed = card;
    renamed.DeviceNo = QStringLiteral("XYZ00000001");
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.SaveDevice(renamed); }),
              Txt("Z kasy ABC12345678 są zarejestrowane raporty dobowe - numeru unikatowego nie można zmienić. Dodaj nową kasę."));
    renamed.DeviceNo = QStringLiteral("abc12345678");   // letter case only: no change
    renamed.LastReportBefore = 57;
    Repo.SaveDevice(renamed);
    TFiscalDevice read;
    ASSERT_TRUE(Repo.FindDevice(card.Id, read));
    EXPECT_EQ(read.LastReportBefore, 57);
    // A blank number finds nothing; it isn't treated as a search without a condition.
    EXPECT_FALSE(Repo.FindDeviceByNo(QStringLiteral("  "), read));
    // The day before the card's start of 1 January 2024.
    EXPECT_EQ(Repo.ActiveDevices(EncodeDate(2023, 12, 31)).size(), 0);
}

TEST_F(FiscalRepositoryTest, ReceiptsAndTheirInvoiceLinks)
{
    TFiscalReceipt a = Receipt("P1");
    // A copy with its id set to 0 is saved as a new receipt. The id has to be cleared again before
    // each attempt, because a successful save fills it in.
    TFiscalReceipt other = a;
    other.Id = 0;
    other.DeviceNo = QStringLiteral("XYZ00000001");
    Repo.SaveReceipt(other, QString());   // another register: allowed
    other.Id = 0;
    other.DeviceNo = Nuk;
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.SaveReceipt(other, QString()); }), Txt("Paragon nr P1 z 01.03.2024 jest już zarejestrowany."));
    // A receipt without a register is told apart from P1 of a known register, so the first save
    // passes. The second one repeats number, day and missing register, and is refused.
    TFiscalReceipt noDevice = a;
    noDevice.Id = 0;
    noDevice.DeviceNo.clear();
    Repo.SaveReceipt(noDevice, QString());
    noDevice.Id = 0;
    EXPECT_THROW(Repo.SaveReceipt(noDevice, QString()), EFiscalError);

    const int ordinary = AddInvoice(2, false, QStringLiteral("FV/1"));
    const int issuedFp = AddInvoice(2, true, QStringLiteral("FP/1"));
    const int draftFp = AddInvoice(1, true, QString());
    const int cancelledFp = AddInvoice(3, true, QStringLiteral("FP/2"));
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.LinkReceiptToInvoice(a.Id, ordinary); }),
              Txt("Paragon można powiązać tylko z fakturą do paragonu (oznaczenie FP)."));
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.LinkReceiptToInvoice(a.Id, cancelledFp); }),
              Txt("Nie można powiązać paragonu z anulowaną fakturą."));
    // From here on receipt a belongs to an issued invoice, which blocks both linking it elsewhere
    // and detaching it.
    Repo.LinkReceiptToInvoice(a.Id, issuedFp);
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.LinkReceiptToInvoice(a.Id, draftFp); }), Txt("Paragon jest już powiązany z inną fakturą."));
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.UnlinkReceipt(a.Id); }),
              Txt("Faktura FP/1 jest wystawiona - dokumentuje sprzedaż z tego paragonu, odłączyć go nie można."));
    // This copy dates from before the link and says there is no invoice. Saving must neither clear
    // the stored link nor treat the copy as stale, and it writes the real invoice id back.
    TFiscalReceipt resaved = a;
    resaved.InvoiceId = 0;
    Repo.SaveReceipt(resaved, QString());
    EXPECT_EQ(resaved.InvoiceId, issuedFp);   // saving keeps the link
    EXPECT_EQ(Repo.GetInvoiceReceipts(issuedFp).size(), 1);

    TFiscalReceipt b = Receipt("P2");
    // A link to a draft also blocks deletion, but it can be undone, so the order is unlink first,
    // then delete.
    Repo.LinkReceiptToInvoice(b.Id, draftFp);
    EXPECT_EQ(MessageOf<EFiscalError>([&] { Repo.DeleteReceipt(b.Id); }),
              Txt("Paragon jest powiązany z fakturą (robocza) - najpierw odłącz go od faktury."));
    Repo.UnlinkReceipt(b.Id);
    Repo.DeleteReceipt(b.Id);
    EXPECT_FALSE(Repo.FindReceipt(b.Id, b));
    // Three P1 receipts remain: from register Nuk, from the second register and the one without a
    // register.
    EXPECT_EQ(Repo.GetReceipts(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1)).size(), 3);
}

TEST_F(FiscalRepositoryTest, RightsAreAskedBeforeAnyWrite)
{
    // The card and the receipt are saved while the administrator is still signed in; the viewer
    // declared below could not create them.
    TFiscalDevice card = Card();
    TFiscalReceipt receipt = Receipt("P1");
    // This user holds the viewing right alone, and stays signed in until the test ends.
    TSessionUserScope viewer(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FISCAL:podglad")}));
    TFiscalDailyReport report = Report(1, EncodeDate(2024, 3, 1));
    TFiscalDevice device;
    device.DeviceNo = QStringLiteral("XYZ00000001");
    device.ActiveFrom = EncodeDate(2024, 1, 1);
    EXPECT_THROW(Repo.SaveReport(report, QString()), EFiscalError);
    EXPECT_THROW(Repo.SaveDevice(device), EFiscalError);
    EXPECT_THROW(Repo.DeleteReceipt(receipt.Id), EFiscalError);
    EXPECT_THROW(Repo.DeleteDevice(card.Id), EFiscalError);
    EXPECT_THROW(Repo.UnlinkReceipt(receipt.Id), EFiscalError);
    EXPECT_EQ(Repo.GetDevices().size(), 1);   // reads ask nothing
    // The counts show that the refusals came before any row was written or removed: no report
    // appeared and the one receipt is still there.
    EXPECT_EQ(CountRows(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM raport_dobowy")), 0);
    EXPECT_EQ(CountRows(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM paragon")), 1);
}

}  // namespace
