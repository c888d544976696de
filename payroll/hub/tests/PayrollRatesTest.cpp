// The statutory rates of payroll lists and bills read from a temporary indicator store: every field from
// its code, the day without its time, the scale, the missing values and the social fund's base wage.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "payroll/hub/uCivilContractRates.h"
#include "payroll/hub/uPayrollRates.h"
#include "platform/testing/MessageOf.h"

#include <QHash>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks that two rate providers turn stored indicator values into payroll and contract rates for
// a given day. The fixture builds a repository and a service on the test database, StoreAll fills
// the store and records the expected value of each code in Values, and ServiceFunc hands the
// service to the provider under test. A test stores its values first, then calls RatesOn or
// SocialFundBaseWage and compares the result with Values or with the text of the raised error.
// SetUp leaves the indicator values to the test, so one that skips StoreAll can look at the
// behaviour without them.
class PayrollRatesTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        // The schema has to exist before a test saves values, and the service gets a raw pointer
        // to this repository, so the repository comes first.
        Repository = std::make_unique<TIndicatorRepository>(&Db.Connection());
        Repository->CreateSchema();
        Service = std::make_unique<TIndicatorService>(Repository.get());
    }

    // Every code of both providers valid from 1 January 2025, each with a value of its own (1.01, 2.02 …),
    // except those left out.
    void StoreAll(const QStringList& AOmitted = {})
    {
        // The order of this list decides each code's number, so payroll codes come first, then the
        // optional ones, then the contract codes not yet listed. Codes used by both providers must
        // appear once, or they would be stored twice with different values.
        QStringList codes = TIndicatorPayrollRates::Codes() + TIndicatorPayrollRates::OptionalCodes();
        for (const QString& code : TIndicatorContractRates::Codes())
            if (!codes.contains(code)) codes.append(code);
        TIndicatorValues values;
        for (const QString& code : codes) {
            // Taken before the insert, so numbering starts at 1. The first code gets 1.01 and the
            // twelfth 12.12; the two-digit padding keeps 1 from becoming 1.1. Distinct values let
            // a comparison catch two fields that were swapped.
            const int n = int(Values.size()) + 1;
            Values.insert(code, Currency::FromString(QStringLiteral("%1.%2").arg(n).arg(n % 100, 2, 10, QLatin1Char('0'))));
            // An omitted code still has its entry in Values, so a test can store that value later
            // and compare against it.
            if (!AOmitted.contains(code)) values.push_back(Value(code, Day2025, Values.value(code)));
        }
        Repository->SaveCatalogValues(values);
    }
    static TIndicatorValue Value(const QString& ACode, TDateTime ADay, Currency AValue)
    {
        TIndicatorValue v;
        v.Code = ACode;
        v.ValidFrom = ADay;
        v.Value = AValue;
        return v;
    }
    TIndicatorServiceFunc ServiceFunc()
    {
        // Service is read when the function is called, through the captured fixture, so a provider
        // made from it must not be used after the fixture is gone.
        return [this] { return Service.get(); };
    }

    TSignedInAdmin SignedIn;
    std::unique_ptr<TIndicatorRepository> Repository;
    // Declared after Repository so that it is destroyed first, as it was built on a pointer to it.
    std::unique_ptr<TIndicatorService> Service;
    QHash<QString, Currency> Values;
    // Values stored from this day stay in force on later days, such as 14 March or 30 June 2025,
    // while 31 December 2024 finds none of them.
    const TDateTime Day2025 = EncodeDate(2025, 1, 1);
};

} // namespace

TEST_F(PayrollRatesTest, EveryFieldComesFromItsCodeOnTheDayWithoutTime)
{
    StoreAll({QStringLiteral("PIT_SKALA_PROG_2"), QStringLiteral("PIT_SKALA_STAWKA_3"), QStringLiteral("PIT_SKALA_PROG_3"),
              QStringLiteral("PIT_SKALA_STAWKA_4")});
    // One minute before midnight: if the time were kept, the Date comparisons below would fail.
    const TDateTime lateEvening = EncodeDateTime(2025, 3, 14, 23, 59, 0, 0);

    TIndicatorPayrollRates payroll(ServiceFunc());
    const TPayrollRates p = payroll.RatesOn(lateEvening);
    EXPECT_EQ(p.Date, EncodeDate(2025, 3, 14));
    // Walks the provider's own table of codes and member pointers, so an indicator added there is
    // checked without changing this test.
    for (const TPayrollRateIndicator& indicator : PayrollRateIndicators()) {
        const QString code = QLatin1String(indicator.Code);
        EXPECT_EQ(p.*indicator.Field, Values.value(code)) << indicator.Code;
    }
    EXPECT_TRUE(p.HealthLimit2021);
    // Only rate 1, the threshold and rate 2: two brackets, the second open.
    ASSERT_EQ(p.TaxScale.Count(), 2);
    // Zero marks both the bottom of the first bracket and the open top of the last. By the
    // numbering of StoreAll the threshold is 14.14, so the brackets run from 0 to 14.14 at 13.13
    // and from 14.14 upwards at 15.15.
    EXPECT_EQ(p.TaxScale.Brackets[0].LowerLimit, Currency());
    EXPECT_EQ(p.TaxScale.Brackets[0].UpperLimit, Values.value(QStringLiteral("PIT_SKALA_PROG")));
    EXPECT_EQ(p.TaxScale.Brackets[0].Rate, Values.value(QStringLiteral("PIT_SKALA_STAWKA_1")));
    EXPECT_EQ(p.TaxScale.Brackets[1].LowerLimit, Values.value(QStringLiteral("PIT_SKALA_PROG")));
    EXPECT_EQ(p.TaxScale.Brackets[1].UpperLimit, Currency());
    EXPECT_EQ(p.TaxScale.Brackets[1].Rate, Values.value(QStringLiteral("PIT_SKALA_STAWKA_2")));

    TIndicatorContractRates contracts(ServiceFunc());
    const TContractRates c = contracts.RatesOn(lateEvening);
    EXPECT_EQ(c.Date, EncodeDate(2025, 3, 14));
    const QList<std::pair<const char*, Currency>> fields = {
        {"ZUS_EMERYTALNA_PLATNIK", c.PensionPayer},        {"ZUS_EMERYTALNA_UBEZPIECZONY", c.PensionInsured},
        {"ZUS_RENTOWA_PLATNIK", c.DisabilityPayer},        {"ZUS_RENTOWA_UBEZPIECZONY", c.DisabilityInsured},
        {"ZUS_CHOROBOWA", c.Sickness},                     {"ZUS_WYPADKOWA", c.Accident},
        {"ZUS_FP_FS", c.LaborFund},                        {"ZUS_FGSP", c.Fgsp},
        {"ZUS_ZDROWOTNA", c.Health},                       {"MINIMALNE_WYNAGRODZENIE", c.MinimumWage},
        {"MINIMALNA_STAWKA_GODZINOWA", c.MinimumHourlyRate}, {"ZUS_LIMIT_ROCZNY", c.AnnualPensionLimit},
        {"PIT_SKALA_STAWKA_1", c.TaxRate},                 {"PIT_KWOTA_ZMNIEJSZAJACA", c.AnnualReducingAmount},
        {"KUP_ZLECENIE_DZIELO", c.StandardCostPercent},    {"KUP_PRAWA_AUTORSKIE", c.CopyrightCostPercent},
        {"KUP_PRAWA_AUTORSKIE_LIMIT", c.CopyrightCostLimit}, {"PIT_ULGI_LIMIT", c.ReliefLimit},
        {"PIT_RYCZALT_UMOWY", c.LumpSumRate},              {"PIT_RYCZALT_UMOWY_PROG", c.LumpSumThreshold}};
    // A code added to the provider without a row in the table above stops the test here instead of
    // going unchecked.
    ASSERT_EQ(fields.size(), TIndicatorContractRates::Codes().size());
    for (const auto& [code, value] : fields) EXPECT_EQ(value, Values.value(QLatin1String(code))) << code;

    // The second threshold with the third rate adds a bracket, and so on up to four.
    TIndicatorValues further;
    for (const char* code : {"PIT_SKALA_PROG_2", "PIT_SKALA_STAWKA_3", "PIT_SKALA_PROG_3", "PIT_SKALA_STAWKA_4"})
        further.push_back(Value(QLatin1String(code), Day2025, Values.value(QLatin1String(code))));
    // The same payroll object is asked again for the same day, so this also shows that the earlier
    // two-bracket scale is not kept.
    Repository->SaveCatalogValues(further);
    const TTaxScale scale = payroll.RatesOn(lateEvening).TaxScale;
    ASSERT_EQ(scale.Count(), 4);
    // The third bracket ends at the third threshold, 24.24, and the fourth takes the fourth rate,
    // 25.25.
    EXPECT_EQ(scale.Brackets[2].UpperLimit, Values.value(QStringLiteral("PIT_SKALA_PROG_3")));
    EXPECT_EQ(scale.Brackets[3].Rate, Values.value(QStringLiteral("PIT_SKALA_STAWKA_4")));
}

TEST_F(PayrollRatesTest, TheCodesInTheirOrder)
{
    const QStringList required = TIndicatorPayrollRates::Codes();
    ASSERT_EQ(required.size(), 21);
    // Positions 11 to 15 counted from zero, where the annual limit is followed by the tax scale
    // and the reducing amount.
    EXPECT_EQ(required.mid(11, 5), (QStringList{"ZUS_LIMIT_ROCZNY", "PIT_SKALA_STAWKA_1", "PIT_SKALA_PROG", "PIT_SKALA_STAWKA_2",
                                                "PIT_KWOTA_ZMNIEJSZAJACA"}));
    EXPECT_EQ(required.last(), QStringLiteral("PIT_ULGI_LIMIT"));
    EXPECT_EQ(TIndicatorPayrollRates::OptionalCodes(),
              (QStringList{"PIT_SKALA_PROG_2", "PIT_SKALA_STAWKA_3", "PIT_SKALA_PROG_3", "PIT_SKALA_STAWKA_4", "ZASILEK_KWOTA_WOLNA_ALIMENTY",
                           "ZASILEK_KWOTA_WOLNA_EGZEKUCJA", "ZUS_FEP", "KUP_PRACA_ROCZNY_MAKS", "KUP_PRACA_PODWYZSZONE_ROCZNY_MAKS",
                           "ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY", "ZFSS_PODSTAWA"}));
    const QStringList contract = TIndicatorContractRates::Codes();
    ASSERT_EQ(contract.size(), 20);
    EXPECT_EQ(contract.mid(12), (QStringList{"PIT_SKALA_STAWKA_1", "PIT_KWOTA_ZMNIEJSZAJACA", "KUP_ZLECENIE_DZIELO", "KUP_PRAWA_AUTORSKIE",
                                             "KUP_PRAWA_AUTORSKIE_LIMIT", "PIT_ULGI_LIMIT", "PIT_RYCZALT_UMOWY", "PIT_RYCZALT_UMOWY_PROG"}));
    // Every code is one the built-in indicator catalog knows.
    for (const QString& code : required + TIndicatorPayrollRates::OptionalCodes() + contract) {
        // The error for a missing value shows the definition's name, so a code unknown to the
        // catalog would have no name to show. Codes found in more than one list are simply looked
        // up again.
        TIndicatorDefinition definition;
        EXPECT_TRUE(FindIndicatorDefinition(code, definition)) << code.toStdString();
    }
}

TEST_F(PayrollRatesTest, MissingValuesStopTheListNotTheBillAndOptionalOnesGiveZero)
{
    // One required and one optional code are left out together; the error must name the required
    // one, and the optional one shows its effect once the first is restored.
    StoreAll({QStringLiteral("KUP_PRACA"), QStringLiteral("ZUS_FEP")});
    const TDateTime day = EncodeDate(2025, 6, 30);
    TIndicatorPayrollRates payroll(ServiceFunc());
    const QString message = MessageOf<EPayrollError>([&] { payroll.RatesOn(day); });
    TIndicatorDefinition definition;
    ASSERT_TRUE(FindIndicatorDefinition(QStringLiteral("KUP_PRACA"), definition));
    // Just the beginning is compared, so the message may go on after the window's name.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Brak wartości wskaźnika „%1” na dzień %2 - uzupełnij ją w oknie „Wskaźniki”")
                                       .arg(definition.Name, DateToText(day))))
        << message.toStdString();
    // KUP_PRACA is not among the contract codes, so its absence must not block a bill.
    EXPECT_NO_THROW(TIndicatorContractRates(ServiceFunc()).RatesOn(day));

    // Back with KUP_PRACA, ZUS_FEP is still missing and gives 0.
    Repository->SaveCatalogValues({Value(QStringLiteral("KUP_PRACA"), Day2025, Values.value(QStringLiteral("KUP_PRACA")))});
    EXPECT_EQ(payroll.RatesOn(day).Fep, Currency());

}

TEST_F(PayrollRatesTest, TheFirstMissingCodeInReadingOrderIsNamed)
{
    // Two payroll codes are missing at once. The threshold stands before the second rate in
    // Codes(), yet the error names the rate, so the order of reading differs from the order of
    // that list. The contract provider uses neither, and so reports its own missing lump-sum
    // threshold.
    StoreAll({QStringLiteral("PIT_SKALA_PROG"), QStringLiteral("PIT_SKALA_STAWKA_2"), QStringLiteral("PIT_RYCZALT_UMOWY_PROG")});
    const TDateTime day = EncodeDate(2025, 6, 30);
    TIndicatorDefinition rate2, lumpSum;
    ASSERT_TRUE(FindIndicatorDefinition(QStringLiteral("PIT_SKALA_STAWKA_2"), rate2));
    ASSERT_TRUE(FindIndicatorDefinition(QStringLiteral("PIT_RYCZALT_UMOWY_PROG"), lumpSum));
    EXPECT_TRUE(MessageOf<EPayrollError>([&] { TIndicatorPayrollRates(ServiceFunc()).RatesOn(day); }).contains(rate2.Name));
    EXPECT_TRUE(MessageOf<ECivilContractError>([&] { TIndicatorContractRates(ServiceFunc()).RatesOn(day); }).contains(lumpSum.Name));
    // Before 2025 nothing is stored: the first code read is named.
    TIndicatorDefinition first;
    ASSERT_TRUE(FindIndicatorDefinition(QStringLiteral("ZUS_EMERYTALNA_PLATNIK"), first));
    EXPECT_TRUE(MessageOf<ECivilContractError>([&] { TIndicatorContractRates(ServiceFunc()).RatesOn(EncodeDate(2024, 12, 31)); })
                    .contains(first.Name));
}

TEST_F(PayrollRatesTest, TheSocialFundBaseWageIsTheValueAnnouncedInItsYear)
{
    TIndicatorPayrollRates rates(ServiceFunc());
    // Unlike RatesOn, a missing base wage gives 0 and raises no error.
    EXPECT_EQ(rates.SocialFundBaseWage(2025), Currency()) << "nothing stored";
    // Valid from 1 March 2024 with no end given, so an ordinary lookup by day would still find it
    // in 2025. The base wage counts solely for the year in which its validity starts.
    Repository->SaveCatalogValues({Value(QStringLiteral("ZFSS_PODSTAWA"), EncodeDate(2024, 3, 1), Currency::FromString(QStringLiteral("6000")))});
    EXPECT_EQ(rates.SocialFundBaseWage(2024), Currency::FromString(QStringLiteral("6000")));
    EXPECT_EQ(rates.SocialFundBaseWage(2025), Currency()) << "the base of 2024 is not carried into 2025";
    Repository->SaveCatalogValues({Value(QStringLiteral("ZFSS_PODSTAWA"), EncodeDate(2025, 2, 1), Currency::FromString(QStringLiteral("6500.50")))});
    EXPECT_EQ(rates.SocialFundBaseWage(2025), Currency::FromString(QStringLiteral("6500.50")));
    // Years before and after the stored ones also give 0; the 6500.50 of 2025 does not reach 2100.
    EXPECT_EQ(rates.SocialFundBaseWage(1899), Currency());
    EXPECT_EQ(rates.SocialFundBaseWage(2100), Currency());
    // The fund finds the base through the payroll repository's rates object.
    IPayrollRatesProviderPtr provider = std::make_shared<TIndicatorPayrollRates>(ServiceFunc());
    // Code holding just the rates provider pointer reaches the base wage by this cast, which gives
    // null if the class stops implementing the second interface.
    ASSERT_TRUE(std::dynamic_pointer_cast<ISocialFundBaseWageProvider>(provider));
}

TEST_F(PayrollRatesTest, WithoutTheIndicatorsNothingIsComputed)
{
    // An empty function is refused already in the constructor, whereas a function that returns
    // null, tested below, fails at the first RatesOn.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TIndicatorPayrollRates rates({}); }),
              QStringLiteral("Stawki list płac wymagają modułu Wskaźniki."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TIndicatorContractRates rates({}); }),
              QStringLiteral("Stawki umów wymagają modułu Wskaźniki."));
    TIndicatorService* service = nullptr;
    // Captures the pointer by reference, so assigning service further down changes what this same
    // function returns.
    const TIndicatorServiceFunc none = [&service] { return service; };
    EXPECT_EQ(MessageOf<EPayrollError>([&] { TIndicatorPayrollRates(none).RatesOn(Day2025); }),
              QStringLiteral("Brak modułu Wskaźniki - nie można wyliczyć składek i zaliczki na liście płac."));
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { TIndicatorContractRates(none).RatesOn(Day2025); }),
              QStringLiteral("Brak modułu Wskaźniki - nie można wyliczyć składek i podatku rachunku."));
    // With no service the base wage is again 0, while RatesOn raises an error in the same
    // situation.
    EXPECT_EQ(TIndicatorPayrollRates(none).SocialFundBaseWage(2025), Currency());
    // The function is asked on every request: a service that comes later is used.
    StoreAll();
    // Created while the service is still null and before the assignment below; a provider that
    // fetched the service in its constructor would fail here.
    TIndicatorPayrollRates later(none);
    service = Service.get();
    EXPECT_EQ(later.RatesOn(Day2025).Health, Values.value(QStringLiteral("ZUS_ZDROWOTNA")));
}
