#include "payroll/model/uPayrollCalc.h"

#include "payroll/model/uCivilContractCalc.h"
#include "platform/rtl/Rounding.h"

#include <algorithm>

namespace {

using K = TPayComponentKind;

Currency PcRaw(__int128 AValue) { return Currency::FromRaw(static_cast<std::int64_t>(AValue)); }

// A x B / C exactly, to four decimals with ties to even (the ratio rule); 0 for a divisor not above 0.
Currency PcRatio(Currency A, Currency B, Currency C)
{
    if (C <= Currency())
        return {};
    return PcRaw(RoundedDivide(static_cast<__int128>(A.Raw()) * B.Raw(), C.Raw(), TRoundingMode::HalfEven));
}

// A x ANumerator / ADenominator exactly, to four decimals with ties to even.
Currency PcScale(Currency A, std::int64_t ANumerator, std::int64_t ADenominator)
{
    if (ADenominator <= 0)
        return {};
    return PcRaw(RoundedDivide(static_cast<__int128>(A.Raw()) * ANumerator, ADenominator, TRoundingMode::HalfEven));
}

Currency PcNotBelowZero(Currency A) { return MaxCurrency(Currency(), A); }

Currency PcMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

} // namespace

Currency TPayrollRates::MonthlyReducingAmount(TPit2Fraction AFraction) const
{
    const int divisor = Pit2Divisor(AFraction);
    return divisor == 0 ? Currency() : RoundMoney(PcScale(AnnualReducingAmount, 1, divisor));
}

Currency TPayrollRates::CostsFor(TEmploymentCostsKind AKind) const
{
    return AKind == TEmploymentCostsKind::eckIncreased ? IncreasedCosts : StandardCosts;
}

TTaxScale TPayrollRates::EffectiveTaxScale() const
{
    if (!TaxScale.IsEmpty())
        return TaxScale;
    if (TaxThreshold <= Currency()) {
        TTaxScale single;
        single.Brackets.append({Currency(), Currency(), TaxRate});
        return single;
    }
    return TTaxScaleHelper::Make({TaxRate, TaxRate2}, {TaxThreshold});
}

QList<TPayrollRateIndicator> PayrollRateIndicators()
{
    using R = TPayrollRates;
    return {
        {"ZUS_EMERYTALNA_PLATNIK", &R::PensionPayer},
        {"ZUS_EMERYTALNA_UBEZPIECZONY", &R::PensionInsured},
        {"ZUS_RENTOWA_PLATNIK", &R::DisabilityPayer},
        {"ZUS_RENTOWA_UBEZPIECZONY", &R::DisabilityInsured},
        {"ZUS_CHOROBOWA", &R::Sickness},
        {"ZUS_WYPADKOWA", &R::Accident},
        {"ZUS_FP_FS", &R::LaborFund},
        {"ZUS_FGSP", &R::Fgsp},
        {"ZUS_ZDROWOTNA", &R::Health},
        {"MINIMALNE_WYNAGRODZENIE", &R::MinimumWage},
        {"MINIMALNA_STAWKA_GODZINOWA", &R::MinimumHourlyRate},
        {"ZUS_LIMIT_ROCZNY", &R::AnnualPensionLimit},
        {"PIT_SKALA_STAWKA_1", &R::TaxRate},
        {"PIT_SKALA_STAWKA_2", &R::TaxRate2},
        {"PIT_SKALA_PROG", &R::TaxThreshold},
        {"PIT_KWOTA_ZMNIEJSZAJACA", &R::AnnualReducingAmount},
        {"KUP_PRACA", &R::StandardCosts},
        {"KUP_PRACA_PODWYZSZONE", &R::IncreasedCosts},
        {"KUP_PRAWA_AUTORSKIE", &R::CopyrightCostPercent},
        {"KUP_PRAWA_AUTORSKIE_LIMIT", &R::CopyrightCostLimit},
        {"PIT_ULGI_LIMIT", &R::ReliefLimit},
        {"ZASILEK_KWOTA_WOLNA_ALIMENTY", &R::BenefitFreeAlimony},
        {"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", &R::BenefitFreeEnforcement},
        {"ZUS_FEP", &R::Fep},
        {"KUP_PRACA_ROCZNY_MAKS", &R::AnnualCostsLimit},
        {"KUP_PRACA_PODWYZSZONE_ROCZNY_MAKS", &R::AnnualIncreasedCostsLimit},
    };
}

QString EmployeeInsuranceCode(const TPersonStatement& AStatement) { return EmployeeInsuranceTitleCode(AStatement); }

TBillRelief PersonTaxRelief(const TContractPerson& APerson, const TPersonStatement& AStatement, TDateTime ADate)
{
    if (IsAtMost26(APerson.BirthDate, ADate) && !AStatement.YouthReliefWaived)
        return brYouth;
    return BillReliefOf(AStatement.Relief);
}

Currency Tax2021Cap(Currency ATaxBase, Currency AYearTaxBaseBefore, TPit2Fraction AFraction)
{
    const Currency low = MinCurrency(ATaxBase, PcNotBelowZero(PcMoney("85528") - AYearTaxBaseBefore));
    const Currency tax = PcScale(low, 17, 100) + PcScale(ATaxBase - low, 32, 100);
    const int divisor = Pit2Divisor(AFraction);
    const Currency reduction = divisor == 0 ? Currency() : RoundMoney(PcScale(PcMoney("525.12"), 1, divisor));
    return RoundMoney(PcNotBelowZero(tax - reduction));
}

void CalculatePayrollItem(TPayrollItem& AItem, const TEmploymentContract& AContract, const TContractPerson& APerson,
                          const TPersonStatement& AStatement, const TPayrollCalcContext& AContext,
                          const TPayrollRates& AMonthRates, const TPayrollRates& APaymentRates)
{
    using H = TPayComponentArrayHelper;
    TPayrollItem& i = AItem;

    // 1-2. Results and the top-up are worked out anew.
    i.ClearResults();
    for (int k = int(i.Components.size()) - 1; k >= 0; --k)
        if (i.Components.at(k).Kind == K::pckParentalTopUp)
            i.Components.removeAt(k);

    // 3-7. Gross, the bases and the social-fund exemption.
    i.Gross = RoundMoney(H::Total(i.Components) - H::OutsideGrossTotal(i.Components));
    const Currency z = PcNotBelowZero(RoundMoney(H::ZusTotal(i.Components)));
    Currency p = PcNotBelowZero(RoundMoney(H::PitTotal(i.Components)));
    i.InsuranceCode = EmployeeInsuranceCode(AStatement);
    i.SocialBenefits = RoundMoney(H::KindTotal(i.Components, K::pckSocialBenefit));
    i.NoPayout = PcNotBelowZero(RoundMoney(H::NoPayoutTotal(i.Components)));
    i.SocialExempt = PcNotBelowZero(MinCurrency(MinCurrency(RoundMoney(H::SocialExemptTotal(i.Components)),
                                                            PcMoney("1000") - AContext.YearSocialExemptBefore),
                                                p));
    p -= i.SocialExempt;

    // 8. Social insurance.
    if (z > Currency()) {
        Currency room = z;
        if (AMonthRates.AnnualPensionLimit > Currency())
            room = PcNotBelowZero(AMonthRates.AnnualPensionLimit - AContext.YearPensionBaseBefore);
        i.PensionBase = MinCurrency(z, room);
        i.SocialBase = z;
        i.PensionInsured = PercentOf(i.PensionBase, AMonthRates.PensionInsured);
        i.PensionPayer = PercentOf(i.PensionBase, AMonthRates.PensionPayer);
        i.DisabilityInsured = PercentOf(i.PensionBase, AMonthRates.DisabilityInsured);
        i.DisabilityPayer = PercentOf(i.PensionBase, AMonthRates.DisabilityPayer);
        i.Sickness = PercentOf(i.SocialBase, AMonthRates.Sickness);
        i.Accident = PercentOf(i.SocialBase, i.AccidentRate > Currency() ? i.AccidentRate : AMonthRates.Accident);
        if (AContract.SpecialConditions && AMonthRates.Fep > Currency() &&
            (APerson.BirthDate == 0 || DateOf(APerson.BirthDate) > EncodeDate(1948, 12, 31)))
            i.Fep = PercentOf(i.PensionBase, AMonthRates.Fep);
        const bool monthValid = i.Month >= 1 && i.Month <= 12;
        const bool exempt = AContext.FundsExempt ||
                            (monthValid && APerson.LaborFundExemptOn(EncodeDate(i.Year, i.Month, 1)));
        if (!exempt) {
            i.Fgsp = PercentOf(i.SocialBase, AMonthRates.Fgsp);
            Currency testBase = z + AContext.MonthZusBaseOther;
            // Part of a month counts as if it had been worked whole.
            if (!i.IsFullMonth() && i.PeriodHours > Currency() && i.PeriodHours < i.MonthHours)
                testBase = RoundMoney(PcRatio(testBase, i.MonthHours, i.PeriodHours));
            if (testBase >= AMonthRates.MinimumWage)
                i.LaborFund = PercentOf(i.SocialBase, AMonthRates.LaborFund);
        }
    }
    const Currency employeeSocial = i.InsuredSocial();

    // 9. Health.
    i.HealthBase = PcNotBelowZero(z - employeeSocial) + PcNotBelowZero(H::SickPayTotal(i.Components)) +
                   PcNotBelowZero(RoundMoney(H::RehabilitationTotal(i.Components)));
    if (i.HealthBase > Currency()) {
        i.HealthFull = PercentOf(i.HealthBase, AMonthRates.Health);
        i.Health = i.HealthFull;
    }

    // 10-11. PPK and its revenue.
    const TPpkRates& ppk = AContext.Ppk;
    if (ppk.Active && z > Currency()) {
        i.PpkBase = z;
        Currency basic = ppk.EmployeeBasic;
        const Currency two = Currency::FromInt(2);
        if (basic < two) {
            const Currency ceiling = RoundMoney(PcScale(APaymentRates.MinimumWage, 12, 10));
            if (!(APaymentRates.MinimumWage > Currency() && z + AContext.MonthPpkBaseOther <= ceiling))
                basic = two;
        }
        i.PpkEmployee = PercentOf(z, basic);
        i.PpkEmployeeExtra = PercentOf(z, ppk.EmployeeExtra);
        i.PpkEmployer = PercentOf(z, ppk.EmployerBasic);
        i.PpkEmployerExtra = PercentOf(z, ppk.EmployerExtra);
    }
    i.PpkIncome = AContext.PpkIncomeSameMonth ? i.PpkEmployerTotal() : AContext.PpkEmployerIncome;
    p += i.PpkIncome;
    i.TaxRevenue = p;

    // 12. Benefits and the relief: the pay part is exempt first, then the maternity benefit.
    i.Benefit = PcNotBelowZero(MinCurrency(RoundMoney(H::BenefitTotal(i.Components)), p));
    i.Maternity = PcNotBelowZero(MinCurrency(RoundMoney(H::MaternityTotal(i.Components)), p - i.Benefit));
    const Currency s = p - i.Benefit - i.Maternity;
    const TBillRelief relief = PersonTaxRelief(APerson, AStatement, i.PaymentDate);
    if (relief != brNone && s + i.Maternity > Currency()) {
        i.ExemptRevenue = MinCurrency(s + i.Maternity, PcNotBelowZero(APaymentRates.ReliefLimit - AContext.YearExemptBefore));
        i.MaternityExempt = PcNotBelowZero(i.ExemptRevenue - s);
        if (i.ExemptRevenue > Currency())
            i.Relief = relief;
    }
    const Currency se = i.ExemptRevenue - i.MaternityExempt;
    const Currency mt = i.Maternity - i.MaternityExempt;
    const Currency t = p - i.ExemptRevenue;

    // 13. The tax advance.
    if (t > Currency()) {
        const Currency st = PcNotBelowZero(s - se);
        i.DeductedSocial = se.IsZero() || s <= Currency() ? employeeSocial : RoundMoney(PcRatio(employeeSocial, st, s));
        const Currency copyrightPart =
            RoundMoney(PcScale(PcNotBelowZero(st - i.DeductedSocial), AContract.CopyrightPercent, 100));
        Currency copyrightCosts = PercentOf(copyrightPart, APaymentRates.CopyrightCostPercent);
        if (APaymentRates.CopyrightCostLimit > Currency())
            copyrightCosts = MinCurrency(copyrightCosts,
                                         PcNotBelowZero(APaymentRates.CopyrightCostLimit - AContext.YearCopyrightCostsBefore));
        Currency standard = PcNotBelowZero(APaymentRates.CostsFor(AContract.CostsKind) - AContext.MonthCostsBefore);
        if (AContext.YearCostsLimit > Currency())
            standard = MinCurrency(standard, PcNotBelowZero(AContext.YearCostsLimit - AContext.YearStandardCostsBefore));
        standard = MinCurrency(standard, PcNotBelowZero(st - copyrightCosts));
        i.CopyrightCosts = copyrightCosts;
        i.Costs = copyrightCosts + standard;
        i.Income = t - i.Costs;
        i.TaxBase = RoundToZloty(PcNotBelowZero(i.Income - i.DeductedSocial));

        // The base is laid on the year's running base, so a crossing of a threshold splits the tax.
        const TTaxScale scale = APaymentRates.EffectiveTaxScale();
        i.TaxBaseHigh = scale.AmountAboveFirstThreshold(AContext.YearTaxBaseBefore, i.TaxBase);
        const Currency before = scale.TaxOn(AContext.YearTaxBaseBefore, i.TaxBase);
        i.Pit2Reduction = RoundMoney(MinCurrency(
            PcNotBelowZero(APaymentRates.MonthlyReducingAmount(AStatement.Pit2) - AContext.MonthPit2Before), before));
        i.Tax = RoundToZloty(PcNotBelowZero(before - i.Pit2Reduction));

        if (i.Benefit + mt > Currency() && i.Tax > Currency()) {
            const Currency rest = PcNotBelowZero(st - i.Costs - i.DeductedSocial);
            const Currency total = i.Benefit + mt + rest;
            i.BenefitTax = MinCurrency(RoundToZloty(PcRatio(i.Tax, i.Benefit, total)), i.Tax);
            i.MaternityTax = MinCurrency(RoundToZloty(PcRatio(i.Tax, mt, total)), i.Tax - i.BenefitTax);
        }
        if (APaymentRates.HealthLimit2021 && i.Health > Currency())
            i.Health = MinCurrency(i.Health, Tax2021Cap(i.TaxBase, AContext.YearTaxBaseBefore, AStatement.Pit2));
    }

    // 14. The maternity benefit raised to the parental benefit, after the tax.
    if (i.ParentalMinimum > Currency() && i.Maternity > Currency()) {
        const Currency m = MinCurrency(i.ParentalMinimumBenefit, i.Maternity);
        const Currency itsTax = RoundMoney(PcRatio(i.MaternityTax, m, i.Maternity));
        i.ParentalTopUp = PcNotBelowZero(RoundMoney(i.ParentalMinimum - (m - itsTax) - i.ParentalOtherBenefit));
        if (i.ParentalTopUp > Currency()) {
            i.Components.append(NewPayComponent(K::pckParentalTopUp, i.ParentalTopUp));
            i.Gross += i.ParentalTopUp;
        }
    }

    // 15. Pension base of the maternity benefit, for the declarations only.
    if (i.Maternity + i.ParentalTopUp > Currency()) {
        Currency room = i.Maternity + i.ParentalTopUp;
        if (AMonthRates.AnnualPensionLimit > Currency())
            room = PcNotBelowZero(AMonthRates.AnnualPensionLimit - AContext.YearPensionBaseBefore - i.PensionBase);
        i.MaternityPensionBase = MinCurrency(i.Maternity + i.ParentalTopUp, room);
        i.MaternityPension = PercentOf(i.MaternityPensionBase, AMonthRates.PensionInsured + AMonthRates.PensionPayer);
        i.MaternityDisability =
            PercentOf(i.MaternityPensionBase, AMonthRates.DisabilityInsured + AMonthRates.DisabilityPayer);
    }

    // 16. Net pay.
    i.Net = i.Gross - employeeSocial - i.Health - i.Tax - i.PpkEmployeeTotal() - i.NoPayout;

    // 17. Deductions: the benefits' net under the benefit rules, the rest under the wage rules.
    if (!AContext.Deductions.isEmpty()) {
        const Currency b = i.Benefit + i.Maternity + i.ParentalTopUp;
        Currency bn;
        if (b > Currency()) {
            const Currency rh = RoundMoney(H::RehabilitationTotal(i.Components));
            const Currency rhHealth = rh > Currency() && i.HealthBase > Currency()
                                          ? RoundMoney(PcRatio(i.Health, rh, i.HealthBase))
                                          : Currency();
            bn = MinCurrency(PcNotBelowZero(b - i.BenefitTax - i.MaternityTax - rhHealth), i.Net);
        }
        i.FreeAmount = PayrollFreeAmount(i, AContract, APerson, AStatement, AContext, APaymentRates,
                                         i.WorkTimeNumerator, i.WorkTimeDenominator);
        const Currency untouchable =
            PcNotBelowZero(i.SocialBenefits - i.NoPayout + H::KindTotal(i.Components, K::pckHolidayBenefit) +
                           H::KindTotal(i.Components, K::pckTripTaxable));
        const Currency wageNet = PcNotBelowZero(i.Net - bn - untouchable);
        i.Deductions = AllocateWageDeductions(wageNet, AContext.DeductionMonth, i.FreeAmount, AContext.Deductions);
        if (bn > Currency()) {
            TDeductionRequests requests = AContext.Deductions;
            for (TDeductionRequest& r : requests) {
                const Currency taken = TItemDeductionArrayHelper::TitleTotal(i.Deductions, r.Title.Id);
                r.DeductedBefore += taken;
                r.DeductedInMonth += taken;
            }
            const TItemDeductions fromBenefits =
                AllocateBenefitDeductions(bn, b, i.BenefitDays, APaymentRates.BenefitFreeAlimony,
                                          APaymentRates.BenefitFreeEnforcement, requests);
            for (const TItemDeduction& d : fromBenefits) {
                int last = -1;
                for (int k = 0; k < i.Deductions.size(); ++k)
                    if (i.Deductions.at(k).TitleId == d.TitleId)
                        last = k;
                if (last >= 0)
                    i.Deductions[last].Amount += d.Amount;
                else
                    i.Deductions.append(d);
            }
        }
        i.DeductionTotal = TItemDeductionArrayHelper::Total(i.Deductions);
        i.Net -= i.DeductionTotal;
    }

    // 18. Refunds are paid out beside the pay.
    i.Net += RoundMoney(H::OutsideGrossTotal(i.Components));
}

Currency PayrollFreeAmount(const TPayrollItem& AItem, const TEmploymentContract& AContract, const TContractPerson& APerson,
                           const TPersonStatement& AStatement, const TPayrollCalcContext& AContext,
                           const TPayrollRates& APaymentRates, int AWorkTimeNumerator, int AWorkTimeDenominator)
{
    if (APaymentRates.MinimumWage <= Currency())
        return {};
    TPayrollItem blank;
    blank.Year = AItem.Year;
    blank.Month = AItem.Month;
    blank.PaymentDate = AItem.PaymentDate;
    blank.AccidentRate = AItem.AccidentRate;
    TPayComponent basic = NewPayComponent(K::pckBasic, APaymentRates.MinimumWage);
    basic.Auto = false;
    blank.Components.append(basic);

    TPayrollCalcContext context = AContext;
    context.MonthPit2Before = Currency();
    context.MonthCostsBefore = Currency();
    context.MonthZusBaseOther = Currency();
    context.PpkEmployerIncome = Currency();
    context.MonthPpkBaseOther = Currency();
    context.PpkIncomeSameMonth = true;
    context.Deductions.clear(); // so the blank item never comes back here
    context.DeductionMonth = TDeductionMonth();
    CalculatePayrollItem(blank, AContract, APerson, AStatement, context, APaymentRates, APaymentRates);

    int numerator = AWorkTimeNumerator;
    int denominator = AWorkTimeDenominator;
    if (numerator < 1 || denominator < 1)
        numerator = denominator = 1;
    return PcNotBelowZero(RoundMoney(PcScale(blank.Net, numerator, denominator)));
}
