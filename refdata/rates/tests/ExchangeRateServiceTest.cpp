// The store of rates and the NBP rule on a temporary database, with the NBP client faked in memory or
// on loopback.

#include "NbpFake.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/testing/MessageOf.h"
#include "refdata/rates/uExchangeRateService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Builds a rate in memory only, so Id and Source keep their defaults. Rates that go into a table
// are given day 0, because SaveNbpTables stores them under the table's EffectiveDate.
TExchangeRate Rate(const QString& ACode, TDateTime ADay, double AValue, const QString& ATable = QString())
{
    TExchangeRate r;
    r.CurrencyCode = ACode;
    r.RateDate = ADay;
    r.Rate = AValue;
    r.TableNo = ATable;
    return r;
}

TNbpTable Table(const QString& ANo, TDateTime ADay, const TExchangeRates& ARates)
{
    TNbpTable t;
    t.TableNo = ANo;
    t.EffectiveDate = ADay;
    t.Rates = ARates;
    return t;
}

// Answers from a fixed list, optionally waiting for a gate first (a download still running).
class TMemoryNbpClient : public INbpRatesClient {
public:
    TNbpTables Tables;
    // An open gate lets GetTables answer at once; false holds the calling thread inside the call
    // until the test opens it again. Gate and Calls are atomic because the background sync reads
    // and writes them from another thread than the test.
    std::atomic<bool> Gate{true};
    std::atomic<int> Calls{0};
    TNbpTables GetTables(TDateTime AFrom, TDateTime ATo) override
    {
        // Counted before the wait, so a test can see that a download has begun while the gate
        // still holds it.
        ++Calls;
        while (!Gate)
            QThread::msleep(5);
        TNbpTables result;
        // Both ends of the range are included, and DateOf drops the time so that a moment during
        // the last day still takes in that day's table. With no match the list is empty, which is
        // also how the real client reports a 404.
        for (const TNbpTable& t : Tables)
            if (t.EffectiveDate >= DateOf(AFrom) && t.EffectiveDate <= DateOf(ATo))
                result.push_back(t);
        return result;
    }
};

// Runs the main thread's event loop until ADone holds or AMs milliseconds pass. A time-out is not
// reported, so the caller must check the condition again afterwards.
void ProcessEventsUntil(const std::function<bool()>& ADone, int AMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!ADone() && timer.elapsed() < AMs) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

class ExchangeRateServiceTest : public TTestDatabaseTest {
protected:
    TSignedInAdmin SignedIn;
    std::unique_ptr<TExchangeRateRepository> Repository;
    void SetUp() override
    {
        // The repository borrows the connection of the test database and does not open its own.
        Repository = std::make_unique<TExchangeRateRepository>(&Db.Connection());
        Repository->CreateSchema();
    }
    // Tests install other session users, so the user is cleared here to keep one test's rights
    // from reaching the next.
    void TearDown() override { SetSessionUser(nullptr); }
    // NBP rates of EUR for every publication day of April 2025.
    void StoreAprilEur()
    {
        TNbpTables tables;
        // The number is raised before use, so 1 April gets table 061 and the rate 4.2 + 1/100 =
        // 4.21. The last digit of the number sets the rate, which therefore stays between 4.20 and
        // 4.29.
        int n = 60;
        for (TDateTime day : NbpPublicationDays(EncodeDate(2025, 4, 1), EncodeDate(2025, 4, 30)))
            tables.push_back(Table(QStringLiteral("%1/A/NBP/2025").arg(++n, 3, 10, QLatin1Char('0')), day,
                                   {Rate(QStringLiteral("EUR"), 0, 4.2 + (n % 10) / 100.0)}));
        // A failed ASSERT leaves only this helper; the calling test would still go on.
        ASSERT_GT(Repository->SaveNbpTables(tables), 0);
    }
};

} // namespace

TEST_F(ExchangeRateServiceTest, RecordRulesInOrder)
{
    // Normalizing removes inner spaces as well as outer ones and raises the case.
    // IsValidCurrencyCode does neither, so a code has to be normalized before it is checked.
    EXPECT_EQ(NormalizeCurrencyCode(QStringLiteral("  e u r ")), QStringLiteral("EUR"));
    EXPECT_FALSE(IsValidCurrencyCode(QStringLiteral("eur")));
    EXPECT_FALSE(IsValidCurrencyCode(QStringLiteral("EU")));
    EXPECT_FALSE(IsValidCurrencyCode(QStringLiteral("EURO")));
    // Rates keep eight decimal places. Here the ninth digit is a 5 after an even 0, so it is
    // dropped; in the next line it follows a 1, which goes up to 2.
    EXPECT_EQ(RoundExchangeRate(1.000000005), 1.0);     // a tie goes to the even digit
    EXPECT_EQ(RoundExchangeRate(1.000000015), 1.00000002);
    const TDateTime day = EncodeDate(2025, 4, 1);
    // An empty Error marks a record that must pass. The PLN row has rate 0 and still gets the PLN
    // message, which shows that the currency is checked before the rate. The other rows stand on
    // the limits: 100000 is refused and 99999.99999999 passes, 21 characters are refused and 20
    // pass.
    const struct {
        TExchangeRate R;
        const char* Error;
    } cases[] = {
        {Rate(QString(), day, 1), "Podaj kod waluty."},
        {Rate(QStringLiteral("PLN"), day, 0), "Kurs złotego (PLN) wynosi zawsze 1 - nie trzeba go wpisywać."},
        {Rate(QStringLiteral("EUR"), EncodeDate(1994, 12, 31), 1), "Podaj prawidłowy dzień kursu."},
        {Rate(QStringLiteral("EUR"), day, 0), "Kurs waluty musi być większy od zera."},
        {Rate(QStringLiteral("EUR"), day, 100000), "Kurs waluty musi być mniejszy od 100 000."},
        {Rate(QStringLiteral("EUR"), day, 99999.99999999), ""},
        {Rate(QStringLiteral("EUR"), day, 1, QString(21, QLatin1Char('1'))), "Numer tabeli może mieć najwyżej 20 znaków."},
        {Rate(QStringLiteral("EUR"), day, 1, QString(20, QLatin1Char('1'))), ""},
    };
    for (const auto& c : cases) {
        // A fresh text for each row, so a message left by the row before cannot satisfy the check.
        QString error;
        EXPECT_EQ(ValidateExchangeRate(c.R, error), QString::fromUtf8(c.Error).isEmpty());
        EXPECT_EQ(error, QString::fromUtf8(c.Error));
    }
    TExchangeRate manual = Rate(QStringLiteral("EUR"), day, 4.25);
    manual.Source = TExchangeRateSource::ersManual;
    // The text shows at least four decimals and at most eight: 4.25 becomes 4,2500, and
    // 3.123456789 is rounded to 3,12345679. The bracket names the table, or says that the rate was
    // typed in by hand.
    EXPECT_EQ(manual.DisplayText(), QStringLiteral("EUR 4,2500 z 2025-04-01 (kurs wpisany ręcznie)"));
    EXPECT_EQ(Rate(QStringLiteral("USD"), day, 3.123456789, QStringLiteral("1/A")).DisplayText(),
              QStringLiteral("USD 3,12345679 z 2025-04-01 (tabela 1/A)"));
}

// The steps share one database and build on each other's rows, so moving or removing one changes
// the counts and ids that later steps expect.
TEST_F(ExchangeRateServiceTest, ManualRatesAndDownloadsNeverReplaceEachOther)
{
    const TDateTime day = EncodeDate(2025, 4, 1);
    ASSERT_EQ(Repository->SaveNbpTables({Table(QStringLiteral("063/A/NBP/2025"), day, {Rate(QStringLiteral("EUR"), 0, 4.18)})}), 1);
    // The spaces and lower case are deliberate: the clash with the stored EUR rate is found only
    // if SaveManual normalizes the code before it looks.
    TExchangeRate manual = Rate(QStringLiteral(" eur "), day, 4.2);
    EXPECT_EQ(MessageOf<EExchangeRateError>([&] { Repository->SaveManual(manual); }),
              QStringLiteral("Kurs EUR z dnia 2025-04-01 jest już pobrany z NBP (EUR 4,1800 z 2025-04-01 (tabela 063/A/NBP/2025)) - "
                             "nie można go zastąpić kursem wpisanym ręcznie."));
    TExchangeRate usd = Rate(QStringLiteral("usd"), day, 3.9);
    Repository->SaveManual(usd);
    // SaveManual writes the new Id, the normalized code and the manual source back into the
    // caller's record. The later update and delete rely on that Id.
    ASSERT_GT(usd.Id, 0);
    EXPECT_EQ(usd.CurrencyCode, QStringLiteral("USD"));
    EXPECT_EQ(usd.Source, TExchangeRateSource::ersManual);
    usd.Rate = 3.95; // its own id and day again
    // A record with an Id updates its own row, so finding itself on that day is no clash.
    Repository->SaveManual(usd);
    TExchangeRate usd2 = Rate(QStringLiteral("USD"), EncodeDate(2025, 4, 2), 3.8);
    Repository->SaveManual(usd2);
    // Moving the 2 April rate to 1 April meets another row with a different Id, so it is refused
    // and usd2 stays stored under 2 April.
    usd2.RateDate = day;
    EXPECT_EQ(MessageOf<EExchangeRateError>([&] { Repository->SaveManual(usd2); }),
              QStringLiteral("Kurs USD z dnia 2025-04-01 jest już wpisany - zmień istniejący kurs."));
    // A later download of the manual day keeps the manual rate; an invalid rate stores nothing of the call.
    EXPECT_EQ(Repository->SaveNbpTables({Table(QStringLiteral("063/A/NBP/2025"), day,
                                               {Rate(QStringLiteral("USD"), 0, 3.7), Rate(QStringLiteral("CHF"), 0, 4.4)})}),
              1);
    // The download offered USD and CHF but counted only 1: USD was skipped because of the manual
    // rate, and CHF was added.
    TExchangeRate found;
    ASSERT_TRUE(Repository->FindRate(QStringLiteral("usd"), day, found));
    EXPECT_EQ(found.Rate, 3.95);
    // The GBP table comes first and is valid, yet it must not stay stored when the XY table after
    // it is refused. The tables of one call are saved together or not at all.
    const int before = Repository->RateCount();
    EXPECT_EQ(MessageOf<EExchangeRateError>([&] {
                  Repository->SaveNbpTables({Table(QStringLiteral("064/A/NBP/2025"), EncodeDate(2025, 4, 2), {Rate(QStringLiteral("GBP"), 0, 5)}),
                                             Table(QStringLiteral("065/A/NBP/2025"), EncodeDate(2025, 4, 3), {Rate(QStringLiteral("XY"), 0, 1)})});
              }),
              QStringLiteral("Nieprawidłowy kurs w tabeli NBP 065/A/NBP/2025: Nieprawidłowy kod waluty \"XY\" - podaj trzy litery kodu "
                             "ISO 4217 (np. EUR)."));
    EXPECT_EQ(Repository->RateCount(), before);
    ASSERT_TRUE(Repository->FindRate(QStringLiteral("EUR"), day, found));
    // The guard works by source: a downloaded rate cannot be deleted, while the manual USD rate
    // below can.
    EXPECT_EQ(MessageOf<EExchangeRateError>([&] { Repository->Delete(found.Id); }),
              QStringLiteral("Kursu pobranego z NBP nie można usunąć (EUR 4,1800 z 2025-04-01 (tabela 063/A/NBP/2025))."));
    Repository->Delete(usd.Id);
    // Deleting an Id that is gone raises an error instead of passing silently.
    EXPECT_EQ(MessageOf<EExchangeRateError>([&] { Repository->Delete(usd.Id); }),
              QStringLiteral("Kurs o identyfikatorze %1 nie istnieje - mógł zostać usunięty.").arg(usd.Id));
    // Zero dates set no limit on the period. USD is still listed because its 2 April rate remains
    // after the 1 April one was deleted.
    EXPECT_EQ(Repository->GetCurrencies(0, 0), (QStringList{QStringLiteral("CHF"), QStringLiteral("EUR"), QStringLiteral("USD")}));
    // An empty code asks for all currencies. The newest day comes first and codes are in order
    // within a day: USD of 2 April, then CHF and EUR of 1 April.
    const TExchangeRates all = Repository->GetRates(QString(), EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].RateDate, EncodeDate(2025, 4, 2));
    EXPECT_EQ(all[1].CurrencyCode, QStringLiteral("CHF"));

    // The marker only moves forward: after 10 April, neither 9 April nor 0 pulls it back, and 11
    // April advances it. Otherwise days already checked would be asked for again.
    Repository->SetCheckedUntil(EncodeDate(2025, 4, 10));
    Repository->SetCheckedUntil(EncodeDate(2025, 4, 9));
    Repository->SetCheckedUntil(0);
    EXPECT_EQ(Repository->GetCheckedUntil(), EncodeDate(2025, 4, 10));
    Repository->SetCheckedUntil(EncodeDate(2025, 4, 11));
    EXPECT_EQ(Repository->GetCheckedUntil(), EncodeDate(2025, 4, 11));
}

TEST_F(ExchangeRateServiceTest, PreviousDayRuleWithoutAndWithClient)
{
    StoreAprilEur();
    const TDateTime eventDay = EncodeDate(2025, 5, 5);
    // Without a client the service has only the stored rates to work with.
    TExchangeRateService offline(Repository.get(), nullptr);
    TExchangeRate rate;
    QString error;
    // The event is on Monday 5 May, so the expected table is that of Friday 2 May. The stored rate
    // of 30 April is not offered in its place, because without a download nobody knows whether the
    // 2 May table exists.
    EXPECT_FALSE(offline.TryGetPreviousDayRate(QStringLiteral("EUR"), eventDay, rate, error));
    EXPECT_EQ(error, QStringLiteral("Brak kursu EUR z dnia 2025-05-02 (ostatni dzień publikacji tabeli NBP przed 2025-05-05). "
                                    "Wpisz kurs ręcznie."));
    EXPECT_EQ(rate.Id, 0);
    // 21 April is Easter Monday: the 18th is the expected day and is given without a download.
    ASSERT_TRUE(offline.TryGetPreviousDayRate(QStringLiteral("EUR"), EncodeDate(2025, 4, 22), rate, error));
    EXPECT_EQ(rate.RateDate, EncodeDate(2025, 4, 18));
    // PLN needs no stored row: the rate is 1 and is dated with the expected publication day.
    ASSERT_TRUE(offline.TryGetPreviousDayRate(QStringLiteral(" pln "), eventDay, rate, error));
    EXPECT_EQ(rate.Rate, 1.0);
    EXPECT_EQ(rate.RateDate, EncodeDate(2025, 5, 2));
    EXPECT_FALSE(offline.TryGetPreviousDayRate(QStringLiteral("EURO"), eventDay, rate, error));
    EXPECT_EQ(error, QStringLiteral("Nieprawidłowy kod waluty \"EURO\"."));
    // The earliest day the client asks NBP for is 2 January 2002, so an event on that day has no
    // earlier table to use.
    EXPECT_FALSE(offline.TryGetPreviousDayRate(QStringLiteral("EUR"), EncodeDate(2002, 1, 2), rate, error));
    EXPECT_EQ(error, QStringLiteral("Podaj prawidłowy dzień zdarzenia."));

    // A 404 means that there is no table in the range, not that the download failed.
    TNbpFake fake([](const QByteArray&) { return NbpHttpReply(404); });
    TExchangeRateService online(Repository.get(), fake.Client());
    // A user without the right still gets the look-up's download.
    TFixedSessionUser::Install(QStringLiteral("jan"), false);
    // The same look-up failed offline. Once the server has been asked and has nothing newer, the
    // latest stored rate before the event is accepted.
    ASSERT_TRUE(online.TryGetPreviousDayRate(QStringLiteral("EUR"), eventDay, rate, error)) << error.toStdString();
    EXPECT_EQ(rate.RateDate, EncodeDate(2025, 4, 30));
    ASSERT_EQ(fake.Requests().size(), 1);
    // The download covers the 14 days before the event: 5 May less 14 days is 21 April, and the
    // last day asked for is 4 May, because the event day itself never counts.
    EXPECT_TRUE(fake.Requests().front().RequestLine.contains("/2025-04-21/2025-05-04/"));
    EXPECT_EQ(TExchangeRateService::RateDateWarning(rate, eventDay),
              QStringLiteral("Brak tabeli NBP z 02.05.2025 (ostatni dzień publikacji przed 05.05.2025) - podano kurs z 30.04.2025; "
                             "sprawdź kurs po publikacji tabeli."));
    // No GBP rate is stored or downloaded for those 14 days, so there is nothing older to fall
    // back on and the message points at the code instead.
    EXPECT_FALSE(online.TryGetPreviousDayRate(QStringLiteral("GBP"), eventDay, rate, error));
    EXPECT_EQ(error, QStringLiteral("Brak kursu GBP w tabelach NBP z 14 dni przed 2025-05-05 - sprawdź kod waluty (tabela A NBP) "
                                    "lub wpisz kurs ręcznie."));
}

TEST_F(ExchangeRateServiceTest, ManualRateDaysAndRights)
{
    TExchangeRateService service(Repository.get(), nullptr);
    // The clock is fixed because the check for future days compares with it.
    service.Clock() = [] { return EncodeDateTime(2025, 12, 30, 9, 0, 0, 0); };
    service.CurrentUser() = QStringLiteral("anna");
    // 31 December 2025 is a working day, so only its being in the future refuses it. 27 December
    // is a Saturday and 11 November a public holiday. Christmas Eve is a day off in Poland from
    // 2025, so 24 December is refused for 2025 and accepted for 2024.
    const struct {
        TDateTime Day;
        const char* Error;
    } cases[] = {
        {EncodeDate(2025, 12, 31), "Nie można wpisać kursu z przyszłego dnia (2025-12-31)."},
        {EncodeDate(2025, 12, 27), "W dniu 2025-12-27 NBP nie publikuje tabel kursów (sobota, niedziela lub święto) - podaj dzień "
                                   "tabeli, z której pochodzi kurs."},
        {EncodeDate(2025, 11, 11), "W dniu 2025-11-11 NBP nie publikuje tabel kursów (sobota, niedziela lub święto) - podaj dzień "
                                   "tabeli, z której pochodzi kurs."},
        {EncodeDate(2025, 12, 24), "W dniu 2025-12-24 NBP nie publikuje tabel kursów (sobota, niedziela lub święto) - podaj dzień "
                                   "tabeli, z której pochodzi kurs."},
        {EncodeDate(2024, 12, 24), ""},
    };
    for (const auto& c : cases) {
        TExchangeRate r = Rate(QStringLiteral("EUR"), c.Day, 4.25);
        const QString expected = QString::fromUtf8(c.Error);
        // MessageOf gives an empty text when nothing is thrown, so the last row expects a
        // successful save.
        EXPECT_EQ(MessageOf<EExchangeRateError>([&] { service.SaveManualRate(r); }), expected);
    }
    TExchangeRate stored;
    ASSERT_TRUE(Repository->FindRate(QStringLiteral("EUR"), EncodeDate(2024, 12, 24), stored));
    // EnteredBy was not set on the record; the service fills it from CurrentUser.
    EXPECT_EQ(stored.EnteredBy, QStringLiteral("anna"));

    TFixedSessionUser::Install(QStringLiteral("jan"), false);
    // A past working day with a valid rate, so only the missing right can refuse it.
    TExchangeRate r = Rate(QStringLiteral("USD"), EncodeDate(2024, 12, 23), 4.1);
    EXPECT_EQ(MessageOf<EExchangeRateError>([&] { service.SaveManualRate(r); }), QStringLiteral("Brak uprawnień do zmian kursów walut."));
    EXPECT_EQ(MessageOf<EExchangeRateError>([&] { service.DeleteManualRate(stored.Id); }), QStringLiteral("Brak uprawnień do zmian kursów walut."));
    EXPECT_TRUE(Repository->FindById(stored.Id, stored));
    // The window's download is a change of rates too; the look-up's own download is not (see above).
    TExchangeRateService online(Repository.get(), std::make_shared<TMemoryNbpClient>());
    EXPECT_EQ(MessageOf<EExchangeRateError>([&] { online.DownloadRates(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31)); }),
              QStringLiteral("Brak uprawnień do zmian kursów walut."));
    // SyncCurrentYear returns the refusal in its result, whereas DownloadRates throws it.
    EXPECT_EQ(online.SyncCurrentYear().Error, QStringLiteral("Brak uprawnień do zmian kursów walut."));
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    service.DeleteManualRate(stored.Id);
    EXPECT_FALSE(Repository->FindById(stored.Id, stored));
}

TEST_F(ExchangeRateServiceTest, MissingDaysAndTheSyncMarker)
{
    // Tuesday 4 March 2025: today's table counts from 12:30.
    const auto days = [&](int AHour, int AMinute) {
        return TExchangeRateService::MissingDaysOfYear(*Repository, EncodeDateTime(2025, 3, 4, AHour, AMinute, 0, 0));
    };
    EXPECT_EQ(days(12, 29).back(), EncodeDate(2025, 3, 3));
    EXPECT_EQ(days(12, 30).back(), EncodeDate(2025, 3, 4));
    // With nothing stored and no marker, every publication day since 1 January is missing.
    EXPECT_EQ(days(12, 30).size(), NbpPublicationDays(EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 4)).size());
    EXPECT_TRUE(TExchangeRateService::MissingDaysOfYear(*Repository, EncodeDateTime(2025, 1, 1, 10, 0, 0, 0)).empty());

    auto client = std::make_shared<TMemoryNbpClient>();
    // Each table holds one rate, so the number of saved rates must equal the number of tables. The
    // table of 4 March is left out on purpose.
    for (TDateTime day : NbpPublicationDays(EncodeDate(2025, 1, 2), EncodeDate(2025, 3, 3)))
        client->Tables.push_back(Table(QStringLiteral("T%1").arg(day), day, {Rate(QStringLiteral("EUR"), 0, 4.2)}));
    TExchangeRateService service(Repository.get(), client);
    // 13:00 is past 12:30, so the sync also asks for 4 March.
    service.Clock() = [] { return EncodeDateTime(2025, 3, 4, 13, 0, 0, 0); };
    TExchangeRateSyncResult result = service.SyncCurrentYear();
    ASSERT_TRUE(result.Succeeded()) << result.Error.toStdString();
    EXPECT_EQ(result.DateTo, EncodeDate(2025, 3, 4));
    EXPECT_EQ(result.RatesSaved, int(client->Tables.size()));
    // Today's table was not there yet: the marker stays on yesterday and today is asked again.
    EXPECT_EQ(Repository->GetCheckedUntil(), EncodeDate(2025, 3, 3));
    client->Tables.push_back(Table(QStringLiteral("today"), EncodeDate(2025, 3, 4), {Rate(QStringLiteral("EUR"), 0, 4.3)}));
    result = service.SyncCurrentYear();
    // The second sync starts on the day after the marker and does not ask for the earlier days
    // again.
    EXPECT_EQ(result.DateFrom, EncodeDate(2025, 3, 4));
    EXPECT_EQ(result.RatesSaved, 1);
    EXPECT_EQ(Repository->GetCheckedUntil(), EncodeDate(2025, 3, 4));
    // The marker has now reached today, so no day is missing and the text says that the rates are
    // up to date.
    EXPECT_EQ(service.SyncCurrentYear().Text(), QStringLiteral("Kursy walut NBP są aktualne."));
}

TEST_F(ExchangeRateServiceTest, BackgroundSyncStoresOnTheMainThreadAndNothingAfterDestruction)
{
    // The test keeps its own share of the client, so it can still open the gate after the service
    // is gone.
    auto client = std::make_shared<TMemoryNbpClient>();
    client->Tables.push_back(Table(QStringLiteral("1"), EncodeDate(2025, 1, 2), {Rate(QStringLiteral("EUR"), 0, 4.2)}));
    const auto connect = [this] { return Db.OpenConnection(); };
    // A plain bool is enough because the callback is expected on this thread. It and got are
    // declared outside the block, so they outlive the service whose callback refers to them.
    bool done = false;
    TExchangeRateSyncResult got;
    {
        TExchangeRateService service(Repository.get(), client);
        // 8:00 on 3 January is before 12:30, so only 2 January is missing and one rate is
        // expected.
        service.Clock() = [] { return EncodeDateTime(2025, 1, 3, 8, 0, 0, 0); };
        service.StartBackgroundSyncCurrentYear(connect, [&](const TExchangeRateSyncResult& R) {
            got = R;
            done = true;
        });
        // The main thread must keep handling events here; if it simply blocked, the result could
        // not be handed over to it.
        ProcessEventsUntil([&] { return done; });
        ASSERT_TRUE(done);
        EXPECT_TRUE(got.Succeeded()) << got.Error.toStdString();
        EXPECT_EQ(got.RatesSaved, 1);
    }
    EXPECT_EQ(Repository->RateCount(), 1);

    client->Tables.push_back(Table(QStringLiteral("2"), EncodeDate(2025, 1, 7), {Rate(QStringLiteral("EUR"), 0, 4.3)}));
    // Closed before the sync starts, so the download cannot finish before the service is
    // destroyed.
    client->Gate = false;
    done = false;
    {
        TExchangeRateService service(Repository.get(), client);
        service.Clock() = [] { return EncodeDateTime(2025, 1, 8, 8, 0, 0, 0); };
        service.StartBackgroundSyncCurrentYear(connect, [&](const TExchangeRateSyncResult&) { done = true; });
        // The first sync made call 1, so a count of 2 means the second download is now waiting at
        // the gate. Leaving the block then destroys the service in the middle of the download. The
        // gate is still closed, so a destructor that waited for the download would hang.
        ProcessEventsUntil([&] { return client->Calls == 2; });
        ASSERT_EQ(client->Calls, 2);
    }
    // The order matters: open the gate, let the worker finish, then handle the events it may have
    // queued. Only after that does an unset done prove that no late callback came.
    client->Gate = true;
    QThreadPool::globalInstance()->waitForDone(3000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    EXPECT_EQ(Repository->RateCount(), 1);
    // The marker also stays where the first sync left it, so a later sync will ask for the
    // abandoned days again.
    EXPECT_EQ(Repository->GetCheckedUntil(), EncodeDate(2025, 1, 2));
}
