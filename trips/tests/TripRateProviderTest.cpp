// The statutory values of a trip from the indicators and the NBP rates, with the NBP web API faked on
// loopback and the built-in values behind whatever the services cannot give.

#include "trips/uTripRateProvider.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/net/NetError.h"
#include "refdata/indicators/uIndicatorService.h"
#include "refdata/rates/tests/NbpFake.h"

#include <gtest/gtest.h>

namespace {

// Published EUR tables: Friday 7 and Monday 10 March 2025; the fake answers the tables of the asked range.
QByteArray NbpTablesReply(const QByteArray& ARange)
{
    // The range arrives as "first/last" with ISO dates; anything without both parts is answered
    // with 400.
    const QList<QByteArray> days = ARange.split('/');
    if (days.size() < 2)
        return NbpHttpReply(400);
    const struct {
        const char* Day;
        const char* No;
        const char* Mid;
    } tables[] = {{"2025-03-07", "047/A/NBP/2025", "4.1800"}, {"2025-03-10", "048/A/NBP/2025", "4.1900"}};
    QByteArrayList found;
    // ISO dates have a fixed width, so comparing them as bytes gives calendar order. Both ends of
    // the range count.
    for (const auto& t : tables)
        if (QByteArray(t.Day) >= days[0] && QByteArray(t.Day) <= days[1])
            found << QByteArray("{\"table\":\"A\",\"no\":\"") + t.No + "\",\"effectiveDate\":\"" + t.Day
                         + "\",\"rates\":[{\"currency\":\"euro\",\"code\":\"EUR\",\"mid\":" + t.Mid + "}]}";
    // A range without a table gets 404 and not an empty list, which is how the NBP web API answers
    // it.
    return found.isEmpty() ? NbpHttpReply(404) : NbpHttpReply(200, "[" + found.join(',') + "]");
}

// Wires real repositories and services to the test database and puts the fake in place of the NBP
// web API. The order of the members matters: each service is built from the repository or client
// declared above it, and destruction runs the other way, so a service never outlives what it
// points to.
class TripRateProviderTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        // Both schemas have to exist before a test saves an indicator or counts the stored rates.
        Indicators.CreateSchema();
        Rates.CreateSchema();
    }
    // Saves one value of an indicator that holds from AFrom on. The amount is passed as text, so
    // it never goes through a double.
    void Indicator(const char* ACode, TDateTime AFrom, const char* AValue)
    {
        TIndicatorValue v;
        v.Code = QString::fromLatin1(ACode);
        v.ValidFrom = AFrom;
        v.Value = Currency::FromString(QString::fromLatin1(AValue));
        Indicators.SaveCatalogValues({v});
    }

    TSignedInAdmin Admin;
    TIndicatorRepository Indicators{&Db.Connection()};
    TIndicatorService IndicatorService{&Indicators};
    TExchangeRateRepository Rates{&Db.Connection()};
    TNbpFake Nbp{NbpTablesReply};
    TExchangeRateService RateService{&Rates, Nbp.Client()};
};

TEST_F(TripRateProviderTest, IndicatorsServeTheirDayAndTheBuiltInValuesTheRest)
{
    Indicator("DIETA_KRAJOWA", EncodeDate(2023, 1, 1), "45.00");
    Indicator("DIETA_KRAJOWA", EncodeDate(2025, 1, 1), "60.00");
    // The table refuses such a value; one from an older database or another engine may still be there.
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    // Zeroes just the row of 2025, picked by its value of 60; the 45.00 of 2023 stays. The check
    // has to be off for this statement and is switched on again right after it.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE wskaznik_wartosc SET wartosc = 0 WHERE kod = 'DIETA_KRAJOWA' AND wartosc = 60"));
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    Indicator("KM_SAMOCHOD_DO_900", EncodeDate(2023, 1, 1), "0.9500");
    // Either service may be null. This provider has indicators but no exchange rates, the next one
    // has neither.
    TTripServiceRateProvider provider(&IndicatorService, nullptr);
    TTripServiceRateProvider withoutIndicators(nullptr, nullptr);
    TTripDefaultRateProvider builtIn;
    const TDateTime march2024 = EncodeDate(2024, 3, 10);
    const TDateTime june2025 = EncodeDate(2025, 6, 2);

    EXPECT_EQ(provider.DomesticDiet(march2024), Currency::FromInt(45)) << "the last value before the day";
    EXPECT_EQ(withoutIndicators.DomesticDiet(march2024), builtIn.DomesticDiet(march2024)) << "no service";
    // 2 June 2025 falls under the zeroed row of 2025, so the provider turns to the built-in value.
    EXPECT_EQ(provider.DomesticDiet(june2025), builtIn.DomesticDiet(june2025)) << "a value of 0 is ignored";
    // This day lies before the first stored value of 1 January 2023.
    EXPECT_EQ(provider.DomesticDiet(EncodeDate(2022, 6, 1)), builtIn.DomesticDiet(EncodeDate(2022, 6, 1))) << "no value yet";

    // There is no stored value for electric cars as such; they share the indicator of cars up to
    // 900.
    EXPECT_EQ(provider.MileageMax(tvkElectricCar, march2024), Currency::FromString(QStringLiteral("0.95"))) << "electric reads up to 900";
    EXPECT_EQ(provider.MileageMax(tvkCarUpTo900, march2024), Currency::FromString(QStringLiteral("0.95")));
    // The only mileage indicator stored is the one up to 900, so a motorcycle gets the built-in
    // rate.
    EXPECT_EQ(provider.MileageMax(tvkMotorcycle, march2024), builtIn.MileageMax(tvkMotorcycle, march2024)) << "no motorcycle value";
}

TEST_F(TripRateProviderTest, ExchangeRatesComeFromTheTablesBeforeOrOnTheDay)
{
    TTripServiceRateProvider provider(nullptr, &RateService);
    const TDateTime monday = EncodeDateTime(2025, 3, 10, 15, 30, 0, 0);
    double rate = 0;
    TDateTime rateDate = 0;
    QString table;
    QString error;

    // With true the table must be from before the asked day. 10 March 2025 is a Monday, so the
    // search goes back over the weekend to Friday's table, 4.18.
    ASSERT_TRUE(provider.TryExchangeRate(QStringLiteral("EUR"), monday, true, rate, rateDate, table, error)) << error.toStdString();
    EXPECT_EQ(rate, 4.18);
    EXPECT_EQ(rateDate, EncodeDate(2025, 3, 7));
    EXPECT_EQ(table, QStringLiteral("047/A/NBP/2025"));

    // With false the table of the day itself is allowed, which gives Monday's 4.19.
    ASSERT_TRUE(provider.TryExchangeRate(QStringLiteral("EUR"), monday, false, rate, rateDate, table, error)) << error.toStdString();
    EXPECT_EQ(rate, 4.19);
    EXPECT_EQ(rateDate, EncodeDate(2025, 3, 10));
    EXPECT_EQ(table, QStringLiteral("048/A/NBP/2025"));

    EXPECT_FALSE(provider.TryExchangeRate(QStringLiteral("GBP"), monday, true, rate, rateDate, table, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Brak kursu GBP w tabelach NBP"))) << error.toStdString();
    // The variables still held Monday's EUR answer, so this shows that a failed query clears them
    // and no stale rate can be taken for a GBP one.
    EXPECT_EQ(rate, 0.0);
    EXPECT_TRUE(table.isEmpty());
}

TEST_F(TripRateProviderTest, TheDownloadGoesThroughTheRunnerAndACancelStoresNothing)
{
    TTripServiceRateProvider provider(nullptr, &RateService);
    QStringList asked;
    bool cancel = true;
    // The provider asks this factory for a runner for the currency, then hands the runner the
    // download to execute. The runner decides whether the download happens at all. Both lambdas
    // hold references to the locals of this test, so those must live as long as the provider can
    // call them.
    provider.SetFetchRunner([&](const QString& ACurrency) -> TNbpFetchRunner {
        asked << ACurrency;
        return [&](const std::function<void()>& AFetch) {
            // Throwing before AFetch is called stands for a user who cancels. The provider catches
            // the exception and answers false with the cancel message.
            if (cancel)
                throw ENetCancelled(QStringLiteral("Przerwano."));
            AFetch();
        };
    });
    double rate = 0;
    TDateTime rateDate = 0;
    QString table;
    QString error;
    EXPECT_FALSE(provider.TryExchangeRate(QStringLiteral("EUR"), EncodeDate(2025, 3, 10), true, rate, rateDate, table, error));
    EXPECT_EQ(error, TExchangeRateService::DownloadCancelledMessage());
    EXPECT_EQ(asked, QStringList{QStringLiteral("EUR")});
    // Neither the network nor the table of rates was touched, so a cancel leaves no half-done
    // state behind.
    EXPECT_TRUE(Nbp.Requests().isEmpty());
    EXPECT_EQ(Rates.RateCount(), 0);

    cancel = false;
    // The same question now succeeds, so the earlier cancel is not remembered as an answer. A
    // single request brings the rate.
    ASSERT_TRUE(provider.TryExchangeRate(QStringLiteral("EUR"), EncodeDate(2025, 3, 10), true, rate, rateDate, table, error)) << error.toStdString();
    EXPECT_EQ(rateDate, EncodeDate(2025, 3, 7));
    EXPECT_EQ(Nbp.Requests().size(), 1);
}

TEST_F(TripRateProviderTest, WithoutTheExchangeRateServiceTheRateIsTypedByHand)
{
    TTripServiceRateProvider provider(&IndicatorService, nullptr);
    // The outputs start with values that are not empty, so that the checks below prove they were
    // cleared and not merely left alone.
    double rate = 1;
    TDateTime rateDate = 1;
    QString table = QStringLiteral("stara");
    QString error;
    EXPECT_FALSE(provider.TryExchangeRate(QStringLiteral("EUR"), EncodeDate(2025, 3, 10), true, rate, rateDate, table, error));
    EXPECT_EQ(error, QString::fromUtf8("Kursy walut NBP są niedostępne w tym programie - wpisz kurs EUR ręcznie."));
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(rate, 0.0);
}

} // namespace
