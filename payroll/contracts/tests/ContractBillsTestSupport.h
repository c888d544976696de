/*
 * Joins the contract fixture with the indicators, so that bills are calculated with the same rates
 * the program has built in. The constructor fills the indicator tables first and then hands the
 * store a provider that reads them, together with a fixed clock. Draft prepares a bill in memory,
 * Saved stores it, and Stored reads it back, which is the way to see what a later save did to it.
 */
#pragma once
// The bill tests' store: the fixture's store with the rates of the built-in indicators, a person with a
// statement without other titles, a mandate of 2 500,00 zł and the clock in mid-2025.

#include "payroll/contracts/tests/CivilContractTestSupport.h"

#include "refdata/indicators/uIndicatorFile.h"
#include "refdata/indicators/uIndicatorRepository.h"
#include "refdata/indicators/uIndicatorService.h"

#include <utility>

// Each rate the indicator of its meaning valid on the day.
class TIndicatorContractRatesForTests : public IContractRatesProvider {
public:
    explicit TIndicatorContractRatesForTests(TIndicatorService& AService) : FService(AService) {}
    TContractRates RatesOn(TDateTime ADay) override
    {
        using R = TContractRates;
        // Pairs an indicator code with the field it fills, through pointers to members, so one
        // loop reads them all and a further rate needs just another pair.
        const std::pair<const char*, Currency R::*> codes[] = {
            {"ZUS_EMERYTALNA_PLATNIK", &R::PensionPayer},       {"ZUS_EMERYTALNA_UBEZPIECZONY", &R::PensionInsured},
            {"ZUS_RENTOWA_PLATNIK", &R::DisabilityPayer},       {"ZUS_RENTOWA_UBEZPIECZONY", &R::DisabilityInsured},
            {"ZUS_CHOROBOWA", &R::Sickness},                    {"ZUS_WYPADKOWA", &R::Accident},
            {"ZUS_FP_FS", &R::LaborFund},                       {"ZUS_FGSP", &R::Fgsp},
            {"ZUS_ZDROWOTNA", &R::Health},                      {"MINIMALNE_WYNAGRODZENIE", &R::MinimumWage},
            {"MINIMALNA_STAWKA_GODZINOWA", &R::MinimumHourlyRate}, {"ZUS_LIMIT_ROCZNY", &R::AnnualPensionLimit},
            {"PIT_SKALA_STAWKA_1", &R::TaxRate},                {"PIT_KWOTA_ZMNIEJSZAJACA", &R::AnnualReducingAmount},
            {"KUP_ZLECENIE_DZIELO", &R::StandardCostPercent},   {"KUP_PRAWA_AUTORSKIE", &R::CopyrightCostPercent},
            {"KUP_PRAWA_AUTORSKIE_LIMIT", &R::CopyrightCostLimit}, {"PIT_ULGI_LIMIT", &R::ReliefLimit},
            {"PIT_RYCZALT_UMOWY", &R::LumpSumRate},             {"PIT_RYCZALT_UMOWY_PROG", &R::LumpSumThreshold}};
        TContractRates r;
        r.Date = DateOf(ADay);
        for (const auto& [code, field] : codes)
            r.*field = FService.GetValue(QString::fromLatin1(code), ADay);
        return r;
    }

private:
    // A reference: the service must live as long as rates are asked for.
    TIndicatorService& FService;
};

// Takes text with a decimal point, such as "1805.83", so that the expected amount does not pass
// through a floating-point number.
inline Currency Zl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

class ContractBillsTest : public CivilContractStoreTest {
protected:
    // The members below are ready before this body runs, so the person and the contract are
    // already in the database and can be completed here.
    ContractBillsTest()
    {
        Indicators.CreateSchema();
        Indicators.SaveCatalogValues(BuiltInIndicatorValues());
        Store.SetRates(std::make_shared<TIndicatorContractRatesForTests>(IndicatorService));
        Store.SetClock([] { return EncodeDateTime(2025, 6, 2, 12, 0, 0, 0); });
        Exec(QStringLiteral("UPDATE umowa_wykonawca SET data_urodzenia = '1985-01-01 00:00:00.000' WHERE id = %1").arg(Person));
        // AddStatement leaves pit2 at 0, and the bills expected in the tests carry the full 12 %
        // tax, 213 on a base of 1 775.
        AddStatement(Person, Day(2024, 1, 1));
    }

    // A draft of the fixture's contract paid on the day.
    TContractBill Draft(TDateTime APaid, const char* AGross = "2500")
    {
        TCivilContract contract;
        Store.FindContract(Contract, contract);
        TContractBill b = NewContractBill(contract, APaid);
        // The number is worked out from the stored bills, so two drafts of one year prepared
        // without a save in between get the same one.
        b.Number = Store.NextBillNumber(Company, CcTestYear(APaid));
        b.Gross = Zl(AGross);
        return b;
    }
    TContractBill Saved(TDateTime APaid, const char* AGross = "2500")
    {
        TContractBill b = Draft(APaid, AGross);
        Store.SaveBill(b, QStringLiteral("anna"));
        return b;
    }
    TContractBill Stored(int AId)
    {
        TContractBill b;
        // EXPECT and not ASSERT, which cannot be used in a method returning a value: a missing
        // bill fails the test and an empty one is returned.
        EXPECT_TRUE(Store.FindBill(AId, b));
        return b;
    }
    int Count(const char* ATable)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(ATable));
        q.Open();
        return q.Fields(0).AsInteger();
    }
    static int CcTestYear(TDateTime ADay)
    {
        int y, m, d;
        DecodeDate(ADay, y, m, d);
        return y;
    }

    // The order matters: the service is given the repository, and the contract needs the id of the
    // person.
    TIndicatorRepository Indicators{&Db.Connection()};
    TIndicatorService IndicatorService{&Indicators};
    int Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("85010112345"));
    int Contract = AddContract(Person, QStringLiteral("UZ/1/2025"), Day(2025, 1, 2));
};
