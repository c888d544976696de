/*
 * Checks how dated indicator values in the database become whole CIT rates. The fixture saves
 * values through the repository, the service reads them, and TKrCitIndicatorRates gets that
 * service from a function passed to it. A rate it cannot give comes back as 0, which KrCitRatesAt
 * then replaces with a default. The rate source is global, so a test that sets it has to clear it.
 */
#include "ledger/cit/uKrCitIndicatorRates.h"

#include "CitTestSupport.h"
#include "db/testing/TestDatabase.h"
#include "refdata/indicators/uIndicatorService.h"

#include <gtest/gtest.h>

namespace {

TIndicatorValue CitIndicator(const QString& ACode, TDateTime ADay, const char* AValue)
{
    TIndicatorValue v;
    v.Code = ACode;
    v.ValidFrom = ADay;
    v.Value = Zl(AValue);
    return v;
}

void ExpectRates(const TKrCitRates& ARates, qint32 AStandard, qint32 AReduced, qint32 AIncreased, const char* AWhat)
{
    EXPECT_EQ(ARates.Standard, AStandard) << AWhat;
    EXPECT_EQ(ARates.Reduced, AReduced) << AWhat;
    EXPECT_EQ(ARates.Increased, AIncreased) << AWhat;
}

class KrCitIndicatorRatesTest : public ::testing::Test {
protected:
    // The store holds no zero (its check refuses it): the increased rate of 2025 is 0 by its absence.
    void SetUp() override
    {
        Indicators.CreateSchema();
        // The store accepts all five values, 9.5 and 100 included; they are refused only when read
        // as rates.
        ASSERT_EQ(Indicators.SaveCatalogValues({
                      CitIndicator(KrCitIndicatorStandard, D(2025, 1, 1), "19"),
                      CitIndicator(KrCitIndicatorReduced, D(2025, 1, 1), "9"),
                      CitIndicator(KrCitIndicatorStandard, D(2026, 1, 1), "9.5"),
                      CitIndicator(KrCitIndicatorReduced, D(2026, 1, 1), "100"),
                      CitIndicator(KrCitIndicatorIncreased, D(2026, 1, 1), "22"),
                  }),
                  5);
    }

    TTestDatabase Db;
    TIndicatorRepository Indicators{&Db.Connection()};
    TIndicatorService Service{&Indicators};
};

} // namespace

TEST_F(KrCitIndicatorRatesTest, WholeRatesFromOneToNinetyNineValidOnTheDay)
{
    TKrCitIndicatorRates rates([this] { return &Service; });
    ExpectRates(rates.RatesAt(D(2025, 1, 1)), 19, 9, 0, "2025");
    // A time late on the last day still belongs to 2025, since the next values start at midnight.
    ExpectRates(rates.RatesAt(EncodeDateTime(2025, 12, 31, 23, 0, 0, 0)), 19, 9, 0, "end of 2025");
    // A refused value gives 0 and does not bring back the 19 and 9 of 2025.
    ExpectRates(rates.RatesAt(D(2026, 3, 1)), 0, 0, 22, "9.5 and 100 are refused");
    ExpectRates(rates.RatesAt(D(2024, 12, 31)), 0, 0, 0, "before every validity");

    // The CIT module falls back to its defaults for what the source could not give.
    SetCitRateSource(std::make_shared<TKrCitIndicatorRates>([this] { return &Service; }));
    const TKrCitRates y2026 = KrCitRatesAt(D(2026, 1, 1));
    // Cleared before the checks, because the source holds a lambda with this fixture's address.
    ClearCitRateSource();
    ExpectRates(y2026, 19, 9, 22, "normalised 2026");
}

TEST_F(KrCitIndicatorRatesTest, NoServiceOrAnUnreadableStoreGivesZeros)
{
    ExpectRates(TKrCitIndicatorRates({}).RatesAt(D(2025, 6, 1)), 0, 0, 0, "no function");
    ExpectRates(TKrCitIndicatorRates([] { return static_cast<TIndicatorService*>(nullptr); }).RatesAt(D(2025, 6, 1)), 0, 0, 0,
                "no service");

    TKrCitIndicatorRates rates([this] { return &Service; });
    // With the table gone the query fails, and the failure becomes zeros instead of an exception.
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE wskaznik_wartosc"));
    ExpectRates(rates.RatesAt(D(2025, 6, 1)), 0, 0, 0, "database error");
}
