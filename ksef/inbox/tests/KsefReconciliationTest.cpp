// A month compared between KSeF and the program: downloads, purchases, sales and the VAT register, with the
// findings' texts, the month of a KSeF time taken in Polish local time, amounts compared to the grosz, and the printout.

#include "ksef/inbox/tests/KsefInboxTestSupport.h"
#include "ksef/inbox/uKsefReconciliation.h"
#include "ksef/inbox/ufrmKsefReconciliation.h"
#include "purchases/model/tests/PurchaseBooksFake.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "vat/register/uVatRegisterSchema.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"

#include <QTest>
#include <ctime>

namespace {

using K = TKsefIssueKind;

// Seeds a test database and asserts what Check finds when it compares one month of it with KSeF.
// The helpers write three kinds of evidence: inbox rows, the marks of how far each direction was
// downloaded, and purchases; some tests add VAT register rows or issued invoices. Check takes a
// year, a month and the cash-method flag and reads the database afresh on each call, so a test can
// change a row and check again with the same object. The data and the time zone must be in place
// before Check, since KSeF times are stored in UTC and assigned to months in local time. The last
// tests drive the window over the same rows, with its printer replaced by a function that records
// documents.
class KsefReconciliationTest : public KsefInboxFixture {
protected:
    // The base fixture goes first because the migrator needs its open connection. The register's
    // migrations are registered before Migrate, so that they are among those it applies.
    void SetUp() override
    {
        KsefInboxFixture::SetUp();
        RegisterVatRegisterMigrations();
        QString error;
        ASSERT_TRUE(TDbMigrator::Global().Migrate(Db.Connection(), error)) << error.toStdString();
        // Read before the variable is overwritten below, as TearDown has nothing else to restore
        // the zone from.
        FOldTz = qgetenv("TZ");
        // Poland's zone without relying on tzdata: CET, summer time from the last Sunday of March.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // The C library keeps the zone it parsed earlier, and changing the variable alone need not
        // reach every local time function. Calling tzset makes it read TZ again.
        tzset();
    }
    // The environment belongs to the whole process, so a zone left behind would shift local times
    // in tests that run later. It is put back before the base fixture is torn down.
    void TearDown() override
    {
        // qgetenv returns an empty array both for a missing variable and for an empty one, so both
        // cases end with TZ unset.
        if (FOldTz.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", FOldTz);
        // Needed again for the same reason as in SetUp: without it the process could keep counting
        // in the test's zone.
        tzset();
        KsefInboxFixture::TearDown();
    }

    // Writes the row straight into the table, past the download, so a test can combine any state,
    // time and gross. AKind is 1 for the company's sales and 2 for its purchases. ANumberedUtc is
    // the time KSeF gave the number, and it must be passed in UTC.
    void InboxRow(int AKind, const QString& AKsefNumber, int AState, TDateTime ANumberedUtc, const QString& AGross,
                  const QString& AEnvironment = QStringLiteral("PROD"), int ACompany = 0)
    {
        TDbQuery q(Db.Connection(), QStringLiteral(
            "INSERT INTO ksef_faktura (id_firma, srodowisko, kierunek, numer_ksef, numer_faktury, data_wystawienia, data_nadania_numeru, "
            "nazwa_sprzedawcy, nazwa_nabywcy, brutto, waluta, stan, komunikat) VALUES (:f, :s, :k, :n, :nf, :dw, :dn, 'Sprzedawca', "
            "'Nabywca', :b, 'PLN', :st, :kom)"));
        // Zero stands for the fixture's company; a test passes another id to show that company's
        // rows apart from these.
        SetParamInt(q, QStringLiteral("f"), ACompany ? ACompany : Company);
        SetParamText(q, QStringLiteral("s"), AEnvironment);
        SetParamInt(q, QStringLiteral("k"), AKind);
        SetParamText(q, QStringLiteral("n"), AKsefNumber);
        SetParamText(q, QStringLiteral("nf"), QStringLiteral("F-") + AKsefNumber.right(4));
        // The issue date is the UTC day of the numbering time, which can differ from the local
        // day. For 23:30 UTC on 31 March it stays 31 March while the local date is 1 April, so a
        // test can tell which of the two dates decides the month.
        SetParamDateTime(q, QStringLiteral("dw"), DateOf(ANumberedUtc));
        SetParamDateTime(q, QStringLiteral("dn"), ANumberedUtc);
        // Passed as a double without rounding here, so a gross such as 1230.004 is handed to the
        // database with its third decimal.
        q.ParamByName(QStringLiteral("b")).SetAsFloat(AGross.toDouble());
        SetParamInt(q, QStringLiteral("st"), AState);
        // State 4 is the skipped one, and its finding quotes this text after the colon, so the
        // test of skipped rows expects the same word.
        SetParamText(q, QStringLiteral("kom"), AState == 4 ? QStringLiteral("duplikat") : QString());
        q.ExecSQL();
    }
    // Records that one direction of one environment has been downloaded up to AUtc. Check compares
    // this mark with the end of the month and shows it in local time.
    void Downloaded(int AKind, TDateTime AUtc, const QString& AEnvironment = QStringLiteral("PROD"))
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO ksef_pobieranie (id_firma, srodowisko, kierunek, data_do) VALUES (:f, :s, :k, :d)"));
        SetParamInt(q, QStringLiteral("f"), Company);
        SetParamText(q, QStringLiteral("s"), AEnvironment);
        SetParamInt(q, QStringLiteral("k"), AKind);
        SetParamDateTime(q, QStringLiteral("d"), AUtc);
        q.ExecSQL();
    }
    // Both directions are needed because the earlier mark decides. 08:00 UTC on 2 April is past
    // the end of March, so March counts as complete, while April checked with the same marks is
    // still reported as not downloaded to its end.
    void FullyDownloaded() // March and a day of April, both directions
    {
        Downloaded(1, EncodeDateTime(2026, 4, 2, 8, 0, 0, 0));
        Downloaded(2, EncodeDateTime(2026, 4, 2, 8, 0, 0, 0));
    }
    // Saves through the repository, as the program does, and returns the new id so that a test can
    // tie a register row to the purchase. Without a KSeF number the purchase is marked as issued
    // outside KSeF.
    int Purchase(const QString& ANumber, TDateTime AReceipt, TPurchaseState AState, const QString& ANet, const QString& AVat,
                 const QString& AKsefNumber = QString(), int ACompany = 0)
    {
        TPurchaseRepository repo(&Db.Connection(), ACompany ? ACompany : Company);
        TPurchaseInvoice p = NewPurchaseInvoice(ACompany ? ACompany : Company, AReceipt);
        p.State = AState;
        p.Number = ANumber;
        p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
        p.SupplierCountry = QStringLiteral("PL");
        p.SupplierTaxId = QStringLiteral("7251801126");
        // The same day in all three dates keeps the purchase in one month whichever of them is
        // taken.
        p.IssueDate = p.PurchaseDate = p.ReceiptDate = AReceipt;
        // The marker follows from the number, so a purchase can't claim a KSeF number while having
        // none, or the reverse.
        p.KsefMarker = AKsefNumber.isEmpty() ? TJpkKsefMarker::jkmOutsideKsef : TJpkKsefMarker::jkmKsefNumber;
        p.KsefNumber = AKsefNumber;
        // A single 23% line, so the gross is simply net plus VAT: 1000.00 and 230.00 give the
        // 1230.00 that the amount tests compare with KSeF.
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Currency::FromString(ANet), Currency::FromString(AVat), false)};
        repo.Save(p, QStringLiteral("jan"));
        return p.Id;
    }
    // Keeps the order of the findings, so comparing the whole list also fixes their order and
    // shows that nothing else was reported.
    static QList<K> Kinds(const TKsefReconciliationResult& AResult)
    {
        QList<K> r;
        for (const TKsefReconciliationIssue& i : AResult.Issues)
            r << i.Kind;
        return r;
    }
    // Used in failure output, where the texts say more than the numbers of the kinds.
    static QStringList Messages(const TKsefReconciliationResult& AResult)
    {
        QStringList r;
        for (const TKsefReconciliationIssue& i : AResult.Issues)
            r << i.Message;
        return r;
    }
    // Numbers from one supplier that differ by serial alone. The date inside them is 10 March even
    // when a row is given another numbering time, so a row's month can't be coming from its
    // number.
    QString Number(int ASerial) { return InboxKsefNumber(QString::fromLatin1(kSupplierNip), QDate(2026, 3, 10), ASerial); }

    // Created together with the fixture, before SetUp migrates the register and sets the zone, so
    // Check must not be called until SetUp has finished.
    TKsefReconciliation Reconciliation{&Db.Connection(), Company};

private:
    QByteArray FOldTz;
};

} // namespace

TEST_F(KsefReconciliationTest, MonthThatAgreesSaysSoAndPrintsTheNote)
{
    // With complete marks and no invoices on either side there is nothing to report, which
    // separates a clean month from one that was merely not downloaded.
    FullyDownloaded();
    // The last argument says whether the company settles VAT by the cash method; here it does not.
    const TKsefReconciliationResult r = Reconciliation.Check(2026, 3, false);
    EXPECT_EQ(r.EnvironmentCode, QStringLiteral("PROD"));
    EXPECT_TRUE(r.Issues.isEmpty()) << Messages(r).join(u'\n').toStdString();
    EXPECT_FALSE(r.HasErrors());
    EXPECT_EQ(r.Summary(), QStringLiteral("Uzgodnienie z KSeF za 03.2026: bez rozbieżności."));
    const TPrintDocument doc = r.ToPrintDocument(QStringLiteral("Firma testowa"));
    EXPECT_TRUE(doc.Landscape);
    EXPECT_EQ(doc.Title, QStringLiteral("Uzgodnienie z KSeF"));
    // Stops the test if the section is missing, as the lines below index it.
    ASSERT_EQ(doc.Sections.size(), 1);
    EXPECT_EQ(doc.Sections[0].Notes, QStringLiteral("Faktury w KSeF zgadzają się z programem i ewidencją VAT."));
    EXPECT_EQ(doc.Sections[0].Pairs.value(0).Value, QStringLiteral("PROD"));
    EXPECT_EQ(doc.Validate(), QString());

    // A missing connection is refused when the object is built, not at the first Check.
    EXPECT_THROW(TKsefReconciliation(nullptr, Company), EArgumentNilException);
}

TEST_F(KsefReconciliationTest, CompanyWithoutKsefGetsOneSyncFindingAndTheProgramsOwnChecks)
{
    const int other = Db.AddCompany(QStringLiteral("Bez KSeF"), QStringLiteral("7251801126"));
    Purchase(QStringLiteral("FZ/1"), EncodeDate(2026, 3, 5), TPurchaseState::pstToCheck, QStringLiteral("100.00"), QStringLiteral("23.00"),
             QString(), other);
    // State 2 is a row not yet taken into purchases, and with KSeF configured it would be a
    // finding of its own. Here the company has no active environment to match PROD with, so the
    // row adds nothing to the list.
    InboxRow(2, Number(1), 2, EncodeDateTime(2026, 3, 5, 10, 0, 0, 0), QStringLiteral("123.00"), QStringLiteral("PROD"), other);

    // The fixture's object is bound to the fixture's company, so another company needs its own.
    TKsefReconciliation check(&Db.Connection(), other);
    const TKsefReconciliationResult r = check.Check(2026, 3, false);
    EXPECT_EQ(r.EnvironmentCode, QString());
    // The purchase waiting for approval is still found, because that check needs the program's
    // data alone.
    EXPECT_EQ(Kinds(r), (QList<K>{K::kikNotSynced, K::kikPurchaseToCheck})) << Messages(r).join(u'\n').toStdString();
    EXPECT_EQ(r.Issues[0].Message, QStringLiteral("KSeF nie jest skonfigurowany dla firmy - uzgodnienie obejmuje tylko faktury sprzedaży programu."));
    EXPECT_EQ(r.Summary(), QStringLiteral("Uzgodnienie z KSeF za 03.2026: błędy 0, ostrzeżenia 2, informacje 0."));
}

// A purchase waiting for approval goes to the books in a company keeping them, to KPiR otherwise.
TEST_F(KsefReconciliationTest, AWaitingPurchaseIsSaidToGoToTheBooksOrToKpir)
{
    const int other = Db.AddCompany(QStringLiteral("Bez KSeF"), QStringLiteral("7251801126"));
    Purchase(QStringLiteral("FZ/1"), EncodeDate(2026, 3, 5), TPurchaseState::pstToCheck, QStringLiteral("100.00"), QStringLiteral("23.00"),
             QString(), other);
    // Builds a new object on each call, so the second call sees the factory installed in between.
    // If there is no such finding it returns an empty text, which fails the comparison.
    const auto waiting = [&] {
        TKsefReconciliation check(&Db.Connection(), other);
        for (const TKsefReconciliationIssue& issue : check.Check(2026, 3, false).Issues)
            if (issue.Kind == K::kikPurchaseToCheck)
                return issue.Message;
        return QString();
    };

    EXPECT_EQ(waiting(), QStringLiteral("Faktura czeka na sprawdzenie - po zatwierdzeniu trafi do ewidencji VAT i KPiR."));
    // The fake says the books are kept on 1 March and on no other day. The purchase was received
    // on 5 March, so the text about the books appears only if Check asks about the first day of
    // the month.
    SetPurchaseAccountsFactory([](TDbConnection*) { return std::make_shared<TPurchaseBooksFake>([](int, TDateTime ADay) { return ADay == EncodeDate(2026, 3, 1); }); });
    const QString books = waiting();
    // The factory is shared by the whole process, so it is cleared before the assertion; the text
    // was taken while it was still in place.
    ClearPurchaseAccountsFactory();
    EXPECT_EQ(books, QStringLiteral("Faktura czeka na sprawdzenie - po zatwierdzeniu trafi do ewidencji VAT i do ksiąg."));
}

TEST_F(KsefReconciliationTest, GrossAmountsAreComparedToTheGrosz)
{
    FullyDownloaded();
    struct TCase {
        const char* Name;
        QString Ksef;
        bool Finding;
    };
    // The program holds 1230.00 in each case. One grosz more or less is a difference, while
    // 1230.004 rounds to 1230.00 and agrees.
    const QList<TCase> cases = {{"1 230,01 in KSeF", QStringLiteral("1230.01"), true},
                                {"1 230,004 in KSeF", QStringLiteral("1230.004"), false},
                                {"1 229,99 in KSeF", QStringLiteral("1229.99"), true}};
    int serial = 1;
    for (const TCase& c : cases) {
        const QString number = Number(serial++);
        // The serial has already been raised, so the purchases are FZ/2 to FZ/4 beside KSeF
        // serials 1 to 3. This does no harm, as the KSeF number is what joins the purchase to its
        // inbox row.
        Purchase(QStringLiteral("FZ/%1").arg(serial), EncodeDate(2026, 3, 10), TPurchaseState::pstToCheck, QStringLiteral("1000.00"),
                 QStringLiteral("230.00"), number);
        // State 3 goes with a purchase that is already in the program, so the row is compared and
        // not reported as missing.
        InboxRow(2, number, 3, EncodeDateTime(2026, 3, 10, 9, 0, 0, 0), c.Ksef);
    }
    const TKsefReconciliationResult r = Reconciliation.Check(2026, 3, false);
    // The purchases also wait for approval and give findings for that, so the amount findings are
    // picked out before comparing.
    QStringList found;
    for (const TKsefReconciliationIssue& i : r.Issues)
        if (i.Kind == K::kikPurchaseAmountDiffers)
            found << i.Message;
    EXPECT_EQ(found, (QStringList{QStringLiteral("Kwota brutto w programie 1 230,00, w KSeF 1 230,01 - sprawdź fakturę (np. wpisaną ręcznie "
                                                 "przed pobraniem z KSeF)."),
                                  QStringLiteral("Kwota brutto w programie 1 230,00, w KSeF 1 229,99 - sprawdź fakturę (np. wpisaną ręcznie "
                                                 "przed pobraniem z KSeF).")}))
        << Messages(r).join(u'\n').toStdString();
    EXPECT_TRUE(r.HasErrors());
    const TPrintDocument doc = r.ToPrintDocument(QStringLiteral("Firma testowa"));
    // One printed row for each finding, in the same order; the loop below relies on it to match
    // rows by index.
    ASSERT_EQ(doc.Sections[0].Rows.size(), r.Issues.size());
    // The list holds errors for the amounts and warnings for the waiting purchases, so both bold
    // and plain rows are checked.
    for (int i = 0; i < r.Issues.size(); ++i)
        EXPECT_EQ(doc.Sections[0].Rows.Bold(i), KsefIssueSeverityOf(r.Issues[i].Kind) == TKsefIssueSeverity::kisvError) << "errors bold, row " << i;
}

TEST_F(KsefReconciliationTest, KsefTimeCountsInTheMonthOfItsLocalDate)
{
    FullyDownloaded();
    // 23:30 UTC on 31 March is 01:30 on 1 April in Poland.
    InboxRow(2, Number(1), 2, EncodeDateTime(2026, 3, 31, 23, 30, 0, 0), QStringLiteral("100.00"));
    // Summer time began on 29 March 2026, so 21:30 UTC is 23:30 on 31 March in Poland and the row
    // stays in March. Two hours later, the row above falls in April.
    InboxRow(2, Number(2), 4, EncodeDateTime(2026, 3, 31, 21, 30, 0, 0), QStringLiteral("100.00"));
    Downloaded(1, EncodeDateTime(2026, 5, 2, 8, 0, 0, 0), QStringLiteral("DEMO")); // another environment's mark decides nothing

    const TKsefReconciliationResult march = Reconciliation.Check(2026, 3, false);
    // The whole list is compared, so the row of 1 April must be absent from March as well as
    // present in April.
    EXPECT_EQ(Kinds(march), QList<K>{K::kikPurchaseSkipped}) << Messages(march).join(u'\n').toStdString();
    EXPECT_EQ(march.Issues.value(0).Message, QStringLiteral("Pominięta w oknie „Faktury z KSeF”: duplikat"));
    const TKsefReconciliationResult april = Reconciliation.Check(2026, 4, false);
    EXPECT_TRUE(Kinds(april).contains(K::kikPurchaseNotImported)) << Messages(april).join(u'\n').toStdString();
    EXPECT_TRUE(Kinds(april).contains(K::kikNotSynced)) << "April is not downloaded to its end";
}

TEST_F(KsefReconciliationTest, LaggingDirectionAndTestEnvironmentAreReportedAndStopTheUnknownNumberCheck)
{
    // 22:00 local time on 31 March, two hours short of the month's end, so this direction lags
    // too.
    Downloaded(2, EncodeDateTime(2026, 3, 31, 20, 0, 0, 0));
    // Still winter time, so 11:00 UTC is 12:00 in Poland. This is the earlier of the two marks and
    // the one the message shows.
    Downloaded(1, EncodeDateTime(2026, 3, 15, 11, 0, 0, 0));
    TDbQuery q(Db.Connection(), QStringLiteral(
        "INSERT INTO rejestr_vat (id_firma, rodzaj, rok, miesiac, numer_dokumentu, data_wystawienia, nr_kontrahenta, nazwa_kontrahenta, "
        "oznaczenie_ksef, numer_ksef) VALUES (:f, 2, 2026, 3, 'FZ/9', '2026-03-09 00:00:00.000', '7251801126', 'Dostawca', 1, :n)"));
    SetParamInt(q, QStringLiteral("f"), Company);
    // No inbox row has this number. While the download is incomplete that proves nothing, as the
    // invoice may be in the part still to come, so the first check must stay silent about it.
    SetParamText(q, QStringLiteral("n"), Number(9));
    q.ExecSQL();

    const TKsefReconciliationResult r = Reconciliation.Check(2026, 3, false);
    EXPECT_EQ(r.SyncedTo, EncodeDateTime(2026, 3, 15, 12, 0, 0, 0)) << "the earlier mark, in local time";
    EXPECT_EQ(Kinds(r), QList<K>{K::kikNotSynced}) << Messages(r).join(u'\n').toStdString();
    EXPECT_EQ(r.Issues.value(0).Message,
              QStringLiteral("Faktury z KSeF pobrano do 2026.03.15 12:00 - pobierz je ponownie, aby uzgodnienie objęło cały miesiąc."));

    // Fully downloaded, the register's number unknown to the inbox is reported.
    TDbQuery u(Db.Connection(), QStringLiteral("UPDATE ksef_pobieranie SET data_do = '2026-04-01 08:00:00.000'"));
    // Without a WHERE clause both directions move at once, to 10:00 local time on 1 April, past
    // the end of March.
    u.ExecSQL();
    EXPECT_EQ(Kinds(Reconciliation.Check(2026, 3, false)), QList<K>{K::kikPurchaseUnknownKsef});

    // The marks are moved to TEST together with the setting, so the month remains fully downloaded
    // in the active environment and the finding can come only from the environment itself.
    for (const char* sql : {"UPDATE ksef_ustawienie SET srodowisko = 'TEST'", "UPDATE ksef_pobieranie SET srodowisko = 'TEST'"}) {
        TDbQuery t(Db.Connection(), QString::fromLatin1(sql));
        t.ExecSQL();
    }
    const TKsefReconciliationResult test = Reconciliation.Check(2026, 3, false);
    // The register row is still there, yet its number is no longer reported: numbers of real
    // invoices can't be looked for among test ones.
    EXPECT_EQ(Kinds(test), QList<K>{K::kikNotSynced}) << Messages(test).join(u'\n').toStdString();
    EXPECT_EQ(test.Issues.value(0).Message,
              QStringLiteral("Aktywne środowisko KSeF TEST - faktury z niego nie są dokumentami i nie należą do ewidencji VAT."));
}

TEST_F(KsefReconciliationTest, ApprovedPurchaseOutsideTheRegisterUnlessTheBuyerUsesTheCashMethod)
{
    FullyDownloaded();
    const int id = Purchase(QStringLiteral("FZ/7"), EncodeDate(2026, 3, 12), TPurchaseState::pstApproved, QStringLiteral("100.00"),
                            QStringLiteral("23.00"));
    // An approved purchase is expected in the register, and none of its rows are there yet.
    EXPECT_EQ(Kinds(Reconciliation.Check(2026, 3, false)), QList<K>{K::kikPurchaseNotInRegister});
    // Under the cash method the buyer deducts VAT after paying, so an approved purchase missing
    // from the register is no discrepancy.
    EXPECT_TRUE(Reconciliation.Check(2026, 3, true).Issues.isEmpty());

    TDbQuery q(Db.Connection(), QStringLiteral(
        "INSERT INTO rejestr_vat (id_firma, rodzaj, rok, miesiac, numer_dokumentu, data_wystawienia, nr_kontrahenta, nazwa_kontrahenta, "
        "oznaczenie_ksef, id_faktura_zakupu) VALUES (:f, 2, 2026, 3, 'FZ/7', '2026-03-12 00:00:00.000', '7251801126', 'Dostawca', 3, :z)"));
    SetParamInt(q, QStringLiteral("f"), Company);
    // Ties the register row to the purchase by its id, beside the same document number.
    SetParamInt(q, QStringLiteral("z"), id);
    q.ExecSQL();
    EXPECT_TRUE(Reconciliation.Check(2026, 3, false).Issues.isEmpty()) << "in the register";
}

TEST_F(KsefReconciliationTest, SalesNotInKsefAndSalesIssuedOutsideTheProgram)
{
    FullyDownloaded();
    // Issued in the program and never sent, hence the word "niewysłana" in the message.
    const int invoice = IssuedInvoice(EncodeDate(2026, 3, 20));
    // The number carries the company's own NIP and the row has direction 1, so it is a sale. No
    // invoice in the program matches it, which makes it one issued elsewhere.
    InboxRow(1, InboxKsefNumber(TKsefFakeServer::ContextNip(), QDate(2026, 3, 10), 5), 2, EncodeDateTime(2026, 3, 10, 9, 0, 0, 0),
             QStringLiteral("50.00"));
    const TKsefReconciliationResult r = Reconciliation.Check(2026, 3, false);
    // The invoice of 20 March comes before the one of 10 March, so the findings are grouped by
    // kind and not sorted by date across kinds.
    EXPECT_EQ(Kinds(r), (QList<K>{K::kikSaleNotInKsef, K::kikSaleNotImported})) << Messages(r).join(u'\n').toStdString();
    EXPECT_EQ(r.Issues.value(0).Document, NumberOf(invoice));
    EXPECT_EQ(r.Issues.value(0).Counterparty, QStringLiteral("Nabywca S.A."));
    EXPECT_EQ(r.Issues.value(0).Message,
              QStringLiteral("Faktura nie jest przyjęta w KSeF (niewysłana) - wyślij ją z listy faktur; w JPK bez numeru KSeF."));
    EXPECT_EQ(r.Summary(), QStringLiteral("Uzgodnienie z KSeF za 03.2026: błędy 1, ostrzeżenia 1, informacje 0."));
}

namespace {

// The order of the members matters: they are built from the top and destroyed from the bottom.
// Steps exists before the database opens and outlives it, and Company is filled by a call on Db.
struct TReconciliationWindowContext {
    TKsefInboxTestSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany(QStringLiteral("Firma testowa"), QStringLiteral("5265877635"));
};

// Fills the record in memory without reading the database, so AId must be the id of a company
// added there. InitCompany goes first, so that its defaults can't replace the values set here.
TCompany ReconciliationCompany(int AId)
{
    TCompany c;
    InitCompany(c, TCompanyKind::ckBusiness);
    c.Id = AId;
    c.ShortName = QStringLiteral("Firma testowa");
    c.Name = c.ShortName;
    c.Nip = QStringLiteral("5265877635");
    return c;
}

} // namespace

ARDENO_APP_WINDOW(KsefReconciliationForm, [] {
    // Shared and handed over with the form, because the form is given a pointer to the connection
    // inside it and the database must live as long as the window.
    auto ctx = std::make_shared<TReconciliationWindowContext>();
    auto form = std::make_unique<TfrmKsefReconciliation>();
    form->Initialize(&ctx->Db.Connection(), ReconciliationCompany(ctx->Company), 2026, 3, false);
    return AppWindowSample(std::unique_ptr<QWidget>(std::move(form)), ctx);
});

TEST_F(KsefReconciliationTest, WindowShowsTheFindingsAndCheckingAgainReplacesThem)
{
    FullyDownloaded();
    const QString number = Number(1);
    Purchase(QStringLiteral("FZ/1"), EncodeDate(2026, 3, 10), TPurchaseState::pstToCheck, QStringLiteral("1000.00"), QStringLiteral("230.00"), number);
    InboxRow(2, number, 3, EncodeDateTime(2026, 3, 10, 9, 0, 0, 0), QStringLiteral("1230.01"));

    TfrmKsefReconciliation form;
    QList<TPrintDocument> printed;
    // Set before anything can print, so documents are collected in the list and no real printer is
    // used.
    form.FPrinter = [&](const TPrintDocument& ADocument) { printed << ADocument; };
    form.Initialize(&Db.Connection(), ReconciliationCompany(Company), 2026, 3, false);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Uzgodnienie z KSeF - 03.2026"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Firma testowa (NIP ") + ReconciliationCompany(Company).NipText() + u')');
    // A waiting purchase and a gross that differs by one grosz, 1230.00 against 1230.01; the
    // checks below rely on this order of rows.
    ASSERT_EQ(GridRowCount(form.View()), 2);
    EXPECT_EQ(GetGridValue(form.View(), 0, TfrmKsefReconciliation::rcKind).toString(), QStringLiteral("Zakup do sprawdzenia"));
    EXPECT_FALSE(GetGridValue(form.View(), 0, TfrmKsefReconciliation::rcProgram).isValid()) << "no amounts, empty cells";
    EXPECT_EQ(GetGridValue(form.View(), 1, TfrmKsefReconciliation::rcSeverity).toString(), QStringLiteral("błąd"));
    EXPECT_EQ(GetGridValue(form.View(), 1, TfrmKsefReconciliation::rcKsef).value<Currency>(), Currency::FromString(QStringLiteral("1230.01")));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Uzgodnienie z KSeF za 03.2026: błędy 1, ostrzeżenia 1, informacje 0."));
    // The summary is the status line followed by how far KSeF was downloaded.
    EXPECT_TRUE(form.SummaryText().startsWith(form.StatusText() + QStringLiteral(" Faktury z KSeF pobrano do ")));

    // The purchase corrected in the program: checking again leaves only the waiting purchase.
    TDbQuery q(Db.Connection(), QStringLiteral("UPDATE ksef_faktura SET brutto = 1230"));
    // Sets the gross of the inbox row to 1230, equal to the purchase, so the amount finding has no
    // more reason to appear.
    q.ExecSQL();
    QTest::mouseClick(form.RunButton(), Qt::LeftButton);
    EXPECT_EQ(GridRowCount(form.View()), 1) << "rows replaced, never appended";
    // The error state must be cleared by the new check, not kept from the first one.
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Uzgodnienie z KSeF za 03.2026: błędy 0, ostrzeżenia 1, informacje 0."));

    QTest::mouseClick(form.PrintButton(), Qt::LeftButton);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Subtitle, QStringLiteral("Firma testowa - ") + PrintMonth(2026, 3));
    // The printout follows the latest check: one row, not the two found first.
    EXPECT_EQ(printed[0].Sections.value(0).Rows.size(), 1);
}

TEST_F(KsefReconciliationTest, WindowOfAMonthWithoutFindings)
{
    FullyDownloaded();
    TfrmKsefReconciliation form;
    QList<TPrintDocument> printed;
    form.FPrinter = [&](const TPrintDocument& ADocument) { printed << ADocument; };
    form.Initialize(&Db.Connection(), ReconciliationCompany(Company), 2026, 3, false);
    EXPECT_EQ(GridRowCount(form.View()), 0);
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Uzgodnienie z KSeF za 03.2026: bez rozbieżności."));
    EXPECT_TRUE(form.Print());
    ASSERT_EQ(printed.size(), 1);
    // With no rows to print, the section carries a sentence, so the page can't be taken for an
    // unfinished report.
    EXPECT_EQ(printed[0].Sections.value(0).Notes, QStringLiteral("Faktury w KSeF zgadzają się z programem i ewidencją VAT."));

    // Print catches what the printer throws, returns false and shows the text as an error. The
    // status before it was not an error, so the change comes from this call.
    form.FPrinter = [](const TPrintDocument&) { throw Exception(QStringLiteral("Drukarka niedostępna.")); };
    EXPECT_FALSE(form.Print());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Drukarka niedostępna."));
}
