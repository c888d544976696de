/*
 * Turns an employment contract, its absences and a set of rates into a finished payroll item.
 * PreparePayrollItem builds the item's components, hours, day counts and reductions, and
 * CalculatePayrollItem then derives contributions, tax, net pay and deductions from those
 * components, so preparation has to come first. Both work in place on the same TPayrollItem and
 * clear or replace their earlier results, which lets an item be worked out again.
 * PayrollFreeAmount runs the calculation a second time on a blank minimum-wage item to find the
 * pay protected from deductions. Intermediate ratios keep four decimals, and amounts are rounded
 * to the grosz or the zloty at fixed steps, so moving a rounding changes results.
 */
#include "payroll/model/uPayrollCalc.h"

#include "payroll/model/uCivilContractCalc.h"
#include "payroll/model/uPayrollCalendar.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/ZlotyRounding.h"

#include <algorithm>

namespace {

using K = TPayComponentKind;

// Products are formed in 128 bits; the narrowing to the 64-bit raw value comes after the division,
// so a large product of two amounts does not overflow on the way.
Currency PcRaw(__int128 AValue) { return Currency::FromRaw(static_cast<std::int64_t>(AValue)); }

// A x B / C exactly, to four decimals with ties to even (the ratio rule); 0 for a divisor not above 0.
Currency PcRatio(Currency A, Currency B, Currency C)
{
    if (C <= Currency())
        return {};
    // The scales of B and C cancel, so the quotient is already in raw units of A: 100 × 1 / 3
    // gives 33.3333.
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

// Hour rate × hours × percent, exact, in units of Scale³ × 100: summed over the days and rounded once.
__int128 PcLeaveProduct(const TAbsenceDay& ADay)
{
    return static_cast<__int128>(ADay.HourRate.Raw()) * ADay.Hours.Raw() * ADay.Rate.Raw();
}

Currency PcLeaveMoney(__int128 AProduct)
{
    // The product carries Scale³ × 100, so this divisor leaves whole grosze and the × 100 below
    // returns to raw units. 30 zł × 8 h × 100 %: 300000 × 80000 × 1000000 / 10¹² = 24000 grosze,
    // that is 240.00.
    const __int128 scale = static_cast<__int128>(Currency::Scale) * Currency::Scale * 100 * 100;
    return PcRaw(RoundedDivide(AProduct, scale, TRoundingMode::HalfAwayFromZero) * 100);
}

// Constants are passed as text, so a value such as 525.12 is not routed through floating point.
Currency PcMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The results are returned apart from the item because the same computation serves both the real
// advance and the hypothetical one behind the health cap.
struct TPcTaxBase {
    Currency DeductedSocial;
    Currency CopyrightCosts;
    Currency Costs;
    Currency Income;
    Currency TaxBase;
};

// Costs and the tax base of the taxed revenue AT, of which AST is pay out of the pay AS, ASE of it exempt.
TPcTaxBase PcTaxBaseOf(Currency AT, Currency AST, Currency ASE, Currency AS, Currency AEmployeeSocial,
                       const TEmploymentContract& AContract, const TPayrollCalcContext& AContext,
                       const TPayrollRates& APaymentRates)
{
    TPcTaxBase r;
    // Contributions on exempt pay are not deductible, so the deduction follows the taxed share of
    // the pay. With pay 10000, of which 4000 is exempt, and contributions of 1371: 1371 × 6000 /
    // 10000 = 822.60.
    r.DeductedSocial = ASE.IsZero() || AS <= Currency() ? AEmployeeSocial : RoundMoney(PcRatio(AEmployeeSocial, AST, AS));
    const Currency copyrightPart =
        RoundMoney(PcScale(PcNotBelowZero(AST - r.DeductedSocial), AContract.CopyrightPercent, 100));
    Currency copyrightCosts = PercentOf(copyrightPart, APaymentRates.CopyrightCostPercent);
    // A limit of 0 means no limit. Otherwise only what earlier items of the year left of it can be
    // used, and a limit already exceeded gives 0, not a negative cost.
    if (APaymentRates.CopyrightCostLimit > Currency())
        copyrightCosts =
            MinCurrency(copyrightCosts, PcNotBelowZero(APaymentRates.CopyrightCostLimit - AContext.YearCopyrightCostsBefore));
    // The monthly allowance is shared by the items of one month: what the others have used is
    // taken off here, then the yearly limit, if set, cuts the rest.
    Currency standard = PcNotBelowZero(APaymentRates.CostsFor(AContract.CostsKind) - AContext.MonthCostsBefore);
    if (AContext.YearCostsLimit > Currency())
        standard = MinCurrency(standard, PcNotBelowZero(AContext.YearCostsLimit - AContext.YearStandardCostsBefore));
    standard = MinCurrency(standard, PcNotBelowZero(AST - copyrightCosts));
    r.CopyrightCosts = copyrightCosts;
    r.Costs = copyrightCosts + standard;
    // AT also holds the taxed benefits, while costs and contributions were derived from the pay
    // part alone; the benefits therefore enter the income whole.
    r.Income = AT - r.Costs;
    r.TaxBase = RoundToZloty(PcNotBelowZero(r.Income - r.DeductedSocial));
    return r;
}

} // namespace

// Any kind other than eckIncreased gets the standard costs.
Currency TPayrollRates::CostsFor(TEmploymentCostsKind AKind) const
{
    return AKind == TEmploymentCostsKind::eckIncreased ? IncreasedCosts : StandardCosts;
}

// A scale given explicitly wins; the two rates and the threshold are used only when it is empty.
TTaxScale TPayrollRates::EffectiveTaxScale() const
{
    if (!TaxScale.IsEmpty())
        return TaxScale;
    // Built once for a month's rates: every item of the month asks for the same scale.
    struct TBuilt {
        // Tells an unfilled cache from one built for rates that are all zero.
        bool Set = false;
        Currency Rate, Rate2, Threshold;
        TTaxScale Scale;
    };
    // One cached scale per thread, so no lock is needed. It is reused only while both rates and
    // the threshold are equal to those it was built from; different rates replace it.
    thread_local TBuilt built;
    if (built.Set && built.Rate == TaxRate && built.Rate2 == TaxRate2 && built.Threshold == TaxThreshold)
        return built.Scale;
    TTaxScale scale;
    // Without a threshold the first rate applies to the whole base and the second rate is not
    // used.
    if (TaxThreshold <= Currency())
        scale.Brackets.append({Currency(), Currency(), TaxRate});
    else
        scale = TTaxScaleHelper::Make({TaxRate, TaxRate2}, {TaxThreshold});
    built = {true, TaxRate, TaxRate2, TaxThreshold, scale};
    return scale;
}

// Pairs indicator codes with pointers to rate fields, so a loop over the list can reach a rate
// without naming its field. The codes are lookup keys: changing one breaks the link to the stored
// indicator.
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
        {"ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY", &R::ParentalLeaveHealthBase},
    };
}

QString EmployeeInsuranceCode(const TPersonStatement& AStatement) { return EmployeeInsuranceTitleCode(AStatement); }

// The youth relief goes before the one declared in the statement. The declared relief applies when
// the person is too old on ADate or has waived the youth relief.
TBillRelief PersonTaxRelief(const TContractPerson& APerson, const TPersonStatement& AStatement, TDateTime ADate)
{
    if (IsAtMost26(APerson.BirthDate, ADate) && !AStatement.YouthReliefWaived)
        return brYouth;
    return BillReliefOf(AStatement.Relief);
}

// Tax by fixed 2021 figures: 17 % up to a yearly base of 85528, 32 % above, less the part of
// 525.12 that belongs to the PIT-2 fraction. With 84528 before and a base of 3000, 1000 falls in
// the lower bracket: 170 + 640 = 810 before the reduction.
Currency Tax2021Cap(Currency ATaxBase, Currency AYearTaxBaseBefore, TPit2Fraction AFraction)
{
    const Currency low = MinCurrency(ATaxBase, PcNotBelowZero(PcMoney("85528") - AYearTaxBaseBefore));
    const Currency tax = PcScale(low, 17, 100) + PcScale(ATaxBase - low, 32, 100);
    const int divisor = Pit2Divisor(AFraction);
    // A divisor of 0 means no reduction and must not reach the division; a divisor of 12 gives
    // 43.76.
    const Currency reduction = divisor == 0 ? Currency() : RoundMoney(PcScale(PcMoney("525.12"), 1, divisor));
    return RoundMoney(PcNotBelowZero(tax - reduction));
}

// Works through numbered steps whose order matters: contributions reduce the health and tax bases,
// tax precedes the parental top-up, and deductions need the finished net pay. AMonthRates supplies
// the social and health contribution rates, APaymentRates the tax figures, the PPK wage ceiling
// and the free amounts for deductions. The sums of the person's other items come in through
// AContext and are not updated here.
void CalculatePayrollItem(TPayrollItem& AItem, const TEmploymentContract& AContract, const TContractPerson& APerson,
                          const TPersonStatement& AStatement, const TPayrollCalcContext& AContext,
                          const TPayrollRates& AMonthRates, const TPayrollRates& APaymentRates)
{
    using H = TPayComponentArrayHelper;
    TPayrollItem& i = AItem;

    // 1-2. Results and the top-up are worked out anew.
    i.ClearResults();
    // Step 14 appends the top-up as a component, so one left from an earlier run would enter the
    // gross twice. The loop runs backwards because removal shifts the later indices.
    for (int k = int(i.Components.size()) - 1; k >= 0; --k)
        if (i.Components.at(k).Kind == K::pckParentalTopUp)
            i.Components.removeAt(k);

    // 3-7. Gross, the bases and the social-fund exemption.
    i.Gross = RoundMoney(H::Total(i.Components) - H::OutsideGrossTotal(i.Components));
    // Negative corrections can outweigh the pay; the contribution and tax bases then stop at zero,
    // while the gross may stay negative.
    const Currency z = PcNotBelowZero(RoundMoney(H::ZusTotal(i.Components)));
    Currency p = PcNotBelowZero(RoundMoney(H::PitTotal(i.Components)));
    i.InsuranceCode = EmployeeInsuranceCode(AStatement);
    i.SocialBenefits = RoundMoney(H::KindTotal(i.Components, K::pckSocialBenefit));
    // Value that counts in the gross but is not paid out in money; step 16 takes it off the net.
    i.NoPayout = PcNotBelowZero(RoundMoney(H::NoPayoutTotal(i.Components)));
    // The exemption is the smallest of the social-fund benefits, the rest of the yearly limit and
    // the revenue itself. If the limit is already overrun its rest is negative, and the outer
    // floor makes the exemption 0.
    i.SocialExempt = PcNotBelowZero(MinCurrency(MinCurrency(RoundMoney(H::SocialExemptTotal(i.Components)),
                                                            SocialFundYearlyExemptLimit - AContext.YearSocialExemptBefore),
                                                p));
    p -= i.SocialExempt;

    // 8. Social insurance.
    if (z > Currency()) {
        // The yearly limit caps only the base of the pension and disability contributions;
        // sickness and accident use the whole of z. With a limit of 200000, 195000 used and pay of
        // 8000, PensionBase is 5000 and SocialBase 8000. A limit of 0 leaves the base uncut.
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
        // An accident rate set on the item overrides the one in the month's rates.
        i.Accident = PercentOf(i.SocialBase, i.AccidentRate > Currency() ? i.AccidentRate : AMonthRates.Accident);
        // FEP needs special conditions in the contract and a birth date after 1948; a person
        // without a birth date is treated as born later.
        if (AContract.SpecialConditions && AMonthRates.Fep > Currency() &&
            (APerson.BirthDate == 0 || DateOf(APerson.BirthDate) > EncodeDate(1948, 12, 31)))
            i.Fep = PercentOf(i.PensionBase, AMonthRates.Fep);
        // Keeps an invalid month away from EncodeDate; the personal exemption is then not looked
        // up and FundsExempt alone decides.
        const bool monthValid = i.Month >= 1 && i.Month <= 12;
        const bool exempt = AContext.FundsExempt ||
                            (monthValid && APerson.LaborFundExemptOn(EncodeDate(i.Year, i.Month, 1)));
        if (!exempt) {
            i.Fgsp = PercentOf(i.SocialBase, AMonthRates.Fgsp);
            // Only the test against the minimum wage uses this base, with the person's other bases
            // of the month added. 2500 for 80 of 160 hours is tested as 5000, yet the contribution
            // is still charged on the real SocialBase.
            Currency testBase = z + AContext.MonthZusBaseOther;
            // Part of a month counts as if it had been worked whole.
            if (!i.IsFullMonth() && i.PeriodHours > Currency() && i.PeriodHours < i.MonthHours)
                testBase = RoundMoney(PcRatio(testBase, i.MonthHours, i.PeriodHours));
            if (testBase >= AMonthRates.MinimumWage)
                i.LaborFund = PercentOf(i.SocialBase, AMonthRates.LaborFund);
        }
    }
    // Taken once all employee contributions are set; the health base, the tax deduction and the
    // net pay use this same sum.
    const Currency employeeSocial = i.InsuredSocial();

    // 9. Health.
    i.HealthBase = PcNotBelowZero(z - employeeSocial) + PcNotBelowZero(H::SickPayTotal(i.Components)) +
                   PcNotBelowZero(RoundMoney(H::RehabilitationTotal(i.Components)));
    if (i.HealthBase > Currency()) {
        // HealthFull keeps the uncapped contribution, while Health may still be lowered once the
        // tax base is known.
        i.HealthFull = PercentOf(i.HealthBase, AMonthRates.Health);
        i.Health = i.HealthFull;
    }

    // 10-11. PPK and its revenue.
    const TPpkRates& ppk = AContext.Ppk;
    if (ppk.Active && z > Currency()) {
        i.PpkBase = z;
        Currency basic = ppk.EmployeeBasic;
        const Currency two = Currency::FromInt(2);
        // An employee rate below 2 % holds only while the pay, with the month's other PPK base,
        // stays within 120 % of the minimum wage. At a minimum of 4000 the ceiling is 4800, so pay
        // of 5000 is charged 2 %. With no minimum wage known the rate is also raised to 2 %.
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
    // The employer's PPK contributions are revenue of the employee: either those just computed or
    // the amount handed in by the context. They join p after the social-fund exemption and before
    // the split below, so they count as pay there.
    i.PpkIncome = AContext.PpkIncomeSameMonth ? i.PpkEmployerTotal() : AContext.PpkEmployerIncome;
    p += i.PpkIncome;
    i.TaxRevenue = p;

    // 12. Benefits and the relief: the pay part is exempt first, then the maternity benefit.
    i.Benefit = PcNotBelowZero(MinCurrency(RoundMoney(H::BenefitTotal(i.Components)), p));
    // Each benefit is limited to the revenue still left, so s cannot drop below zero. With p =
    // 5000, a benefit of 1200 and maternity of 800, s is 3000.
    i.Maternity = PcNotBelowZero(MinCurrency(RoundMoney(H::MaternityTotal(i.Components)), p - i.Benefit));
    const Currency s = p - i.Benefit - i.Maternity;
    // Age is judged on the payment date, not in the month the pay is for.
    const TBillRelief relief = PersonTaxRelief(APerson, AStatement, i.PaymentDate);
    // The sickness-type benefit stays out of the relief; only pay and the maternity benefit can be
    // exempt.
    if (relief != brNone && s + i.Maternity > Currency()) {
        i.ExemptRevenue = MinCurrency(s + i.Maternity, PcNotBelowZero(APaymentRates.ReliefLimit - AContext.YearExemptBefore));
        i.MaternityExempt = PcNotBelowZero(i.ExemptRevenue - s);
        // The relief is recorded only when it exempted something; with the yearly limit used up
        // the field stays as cleared.
        if (i.ExemptRevenue > Currency())
            i.Relief = relief;
    }
    // With s = 3000, maternity 800 and 3500 left of the limit, the exempt revenue is 3500: se =
    // 3000 and 500 of the maternity benefit. The taxed rest is mt = 300 and t = 5000 − 3500 =
    // 1500, which is the benefit of 1200 plus mt.
    const Currency se = i.ExemptRevenue - i.MaternityExempt;
    const Currency mt = i.Maternity - i.MaternityExempt;
    const Currency t = p - i.ExemptRevenue;

    // 13. The tax advance.
    if (t > Currency()) {
        // Taxed pay only; t also contains the benefit and the taxed maternity part.
        const Currency st = PcNotBelowZero(s - se);
        const TPcTaxBase base = PcTaxBaseOf(t, st, se, s, employeeSocial, AContract, AContext, APaymentRates);
        i.DeductedSocial = base.DeductedSocial;
        i.CopyrightCosts = base.CopyrightCosts;
        i.Costs = base.Costs;
        i.Income = base.Income;
        i.TaxBase = base.TaxBase;

        // The base is laid on the year's running base, so a crossing of a threshold splits the tax.
        const TTaxScale scale = APaymentRates.EffectiveTaxScale();
        // The part of this base that lies above the first threshold after the year's earlier bases
        // are counted.
        i.TaxBaseHigh = scale.AmountAboveFirstThreshold(AContext.YearTaxBaseBefore, i.TaxBase);
        const Currency before = scale.TaxOn(AContext.YearTaxBaseBefore, i.TaxBase);
        // The reducing amount is limited twice: to what other items of the month left of it, and
        // to the tax itself, so Pit2Reduction shows what was really used.
        i.Pit2Reduction = RoundMoney(MinCurrency(
            PcNotBelowZero(APaymentRates.MonthlyReducingAmount(AStatement.Pit2) - AContext.MonthPit2Before), before));
        i.Tax = RoundToZloty(PcNotBelowZero(before - i.Pit2Reduction));

        // The single advance is divided between benefit, maternity and pay, because step 14 and
        // the deductions need the net of each. Costs and contributions burden the pay share alone.
        // Tax 300 on a benefit of 1200, mt 300 and a rest of 1500 gives 120, 30 and 150.
        if (i.Benefit + mt > Currency() && i.Tax > Currency()) {
            const Currency rest = PcNotBelowZero(st - i.Costs - i.DeductedSocial);
            const Currency total = i.Benefit + mt + rest;
            i.BenefitTax = MinCurrency(RoundToZloty(PcRatio(i.Tax, i.Benefit, total)), i.Tax);
            // Both shares are rounded to the zloty, so the second is limited to what the first
            // left; together they never exceed the tax.
            i.MaternityTax = MinCurrency(RoundToZloty(PcRatio(i.Tax, mt, total)), i.Tax - i.BenefitTax);
        }
    }
    // Health is capped by the advance of 2021's rules; on exempt revenue by the advance it would bear untaxed.
    if (APaymentRates.HealthLimit2021 && i.Health > Currency() && (t > Currency() || i.ExemptRevenue > Currency())) {
        // Passing zero as the exempt pay and all of p as taxed gives the base the revenue would
        // have had without the relief, with the contributions deducted in full.
        const Currency capBase =
            i.ExemptRevenue > Currency()
                ? PcTaxBaseOf(p, s, Currency(), s, employeeSocial, AContract, AContext, APaymentRates).TaxBase
                : i.TaxBase;
        i.Health = MinCurrency(i.Health, Tax2021Cap(capBase, AContext.YearTaxBaseBefore, AStatement.Pit2));
    }

    // 14. The maternity benefit raised to the parental benefit, after the tax.
    if (i.ParentalMinimum > Currency() && i.Maternity > Currency()) {
        // Only the benefit of the days entitled to the parental minimum is compared with it,
        // together with its proportional share of the maternity tax. A minimum of 1000 against 800
        // of benefit, untaxed and with no other benefit, gives a top-up of 200.
        const Currency m = MinCurrency(i.ParentalMinimumBenefit, i.Maternity);
        const Currency itsTax = RoundMoney(PcRatio(i.MaternityTax, m, i.Maternity));
        i.ParentalTopUp = PcNotBelowZero(RoundMoney(i.ParentalMinimum - (m - itsTax) - i.ParentalOtherBenefit));
        if (i.ParentalTopUp > Currency()) {
            // The gross was totalled in step 3, before this component existed, so it is raised by
            // hand. Health and tax are already fixed, so the top-up bears neither.
            i.Components.append(NewPayComponent(K::pckParentalTopUp, i.ParentalTopUp));
            i.Gross += i.ParentalTopUp;
        }
    }

    // 15. Pension base of the maternity benefit, for the declarations only.
    if (i.Maternity + i.ParentalTopUp > Currency()) {
        // The yearly limit is shared with this item's own PensionBase, so that base is taken off
        // as well. The insured's and payer's rates are added together, and nothing of this reaches
        // the net pay.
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
        // The gross side of the benefits; bn below is their net after their share of tax and
        // health.
        const Currency b = i.Benefit + i.Maternity + i.ParentalTopUp;
        Currency bn;
        if (b > Currency()) {
            // Among these benefits only rehabilitation entered the health base in step 9, so only
            // it carries a proportional share of the health contribution.
            const Currency rh = RoundMoney(H::RehabilitationTotal(i.Components));
            const Currency rhHealth = rh > Currency() && i.HealthBase > Currency()
                                          ? RoundMoney(PcRatio(i.Health, rh, i.HealthBase))
                                          : Currency();
            // Limited to the net pay, so benefits are not treated as available when other items
            // have already consumed them.
            bn = MinCurrency(PcNotBelowZero(b - i.BenefitTax - i.MaternityTax - rhHealth), i.Net);
        }
        i.FreeAmount = PayrollFreeAmount(i, AContract, APerson, AStatement, AContext, APaymentRates,
                                         i.WorkTimeNumerator, i.WorkTimeDenominator);
        // Social and holiday benefits and taxable trip pay are kept out of the wage deductions.
        // NoPayout has already left the net, so it is removed here too, or that value would be
        // protected twice.
        const Currency untouchable =
            PcNotBelowZero(i.SocialBenefits - i.NoPayout + H::KindTotal(i.Components, K::pckHolidayBenefit) +
                           H::KindTotal(i.Components, K::pckTripTaxable));
        const Currency wageNet = PcNotBelowZero(i.Net - bn - untouchable);
        i.Deductions = AllocateWageDeductions(wageNet, AContext.DeductionMonth, i.FreeAmount, AContext.Deductions);
        if (bn > Currency()) {
            // The benefit round works on a copy of the requests raised by what the wage round
            // took. Without this a title could be collected twice, beyond what it still owes or
            // may take in the month.
            TDeductionRequests requests = AContext.Deductions;
            for (TDeductionRequest& r : requests) {
                const Currency taken = TItemDeductionArrayHelper::TitleTotal(i.Deductions, r.Title.Id);
                r.DeductedBefore += taken;
                r.DeductedInMonth += taken;
            }
            const TItemDeductions fromBenefits =
                AllocateBenefitDeductions(bn, b, i.BenefitDays, APaymentRates.BenefitFreeAlimony,
                                          APaymentRates.BenefitFreeEnforcement, requests);
            // An amount taken from benefits joins the last row of the same title from the wage
            // round; a new row appears only for a title that has none.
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
        // Must come after both rounds, since wageNet and bn are measured on the net before
        // deductions.
        i.Net -= i.DeductionTotal;
    }

    // 18. Refunds are paid out beside the pay.
    i.Net += RoundMoney(H::OutsideGrossTotal(i.Components));
}

// Computes the net of the full minimum wage for this person, with the same contract, statement and
// yearly sums, and scales it to the working time. A net of 3500 at half time protects 1750.
// Without a minimum wage nothing is protected.
Currency PayrollFreeAmount(const TPayrollItem& AItem, const TEmploymentContract& AContract, const TContractPerson& APerson,
                           const TPersonStatement& AStatement, const TPayrollCalcContext& AContext,
                           const TPayrollRates& APaymentRates, int AWorkTimeNumerator, int AWorkTimeDenominator)
{
    if (APaymentRates.MinimumWage <= Currency())
        return {};
    // Only the period, the payment date and the accident rate are carried over; absences and other
    // components of the real item must not affect the protected amount.
    TPayrollItem blank;
    blank.Year = AItem.Year;
    blank.Month = AItem.Month;
    blank.PaymentDate = AItem.PaymentDate;
    blank.AccidentRate = AItem.AccidentRate;
    TPayComponent basic = NewPayComponent(K::pckBasic, APaymentRates.MinimumWage);
    basic.Auto = false;
    blank.Components.append(basic);

    TPayrollCalcContext context = AContext;
    // The month's sums are cleared so the blank item gets the whole monthly reducing amount and
    // costs, as if it were the only one. The yearly sums stay and can still move it over a
    // threshold or limit.
    context.MonthPit2Before = Currency();
    context.MonthCostsBefore = Currency();
    context.MonthZusBaseOther = Currency();
    context.PpkEmployerIncome = Currency();
    context.MonthPpkBaseOther = Currency();
    // With the outside PPK income set to zero, the blank item is taxed on the employer
    // contributions computed from the minimum wage itself.
    context.PpkIncomeSameMonth = true;
    context.Deductions.clear(); // so the blank item never comes back here
    context.DeductionMonth = TDeductionMonth();
    // The payment rates stand in for the month's rates too, so contributions and tax follow the
    // same date as the minimum wage.
    CalculatePayrollItem(blank, AContract, APerson, AStatement, context, APaymentRates, APaymentRates);

    int numerator = AWorkTimeNumerator;
    int denominator = AWorkTimeDenominator;
    // An unusable working-time fraction counts as full time, which protects the whole amount.
    if (numerator < 1 || denominator < 1)
        numerator = denominator = 1;
    return PcNotBelowZero(RoundMoney(PcScale(blank.Net, numerator, denominator)));
}

// ---- Preparing an item ----

namespace {

using AP = TAbsencePay;

Currency PpHundred() { return Currency::FromInt(100); }

bool PpValidMonth(int AYear, int AMonth) { return AYear != 0 && AMonth >= 1 && AMonth <= 12; }

TDateTime PpLastOfMonth(int AYear, int AMonth)
{
    // The first day plus a month less a day gives the right end for months of any length, leap
    // February included; 0 for an invalid month.
    return PpValidMonth(AYear, AMonth) ? DateTimeFromQDate(QDate(AYear, AMonth, 1).addMonths(1).addDays(-1)) : 0;
}

// Both end days count, so the same day passed twice gives the norm of that single day.
Currency PpScaledNorm(TDateTime AFrom, TDateTime ATo, int ADailyNormMinutes)
{
    return ScaleToDailyNorm(Currency::FromInt(NormHoursBetween(AFrom, ATo)), ADailyNormMinutes);
}

Currency PpMonthNorm(int AYear, int AMonth, int ADailyNormMinutes)
{
    if (!PpValidMonth(AYear, AMonth))
        return {};
    return ScaleToDailyNorm(Currency::FromInt(MonthNormHours(AYear, AMonth)), ADailyNormMinutes);
}

// The hours an absence day takes from the norm: the scheduled ones, else the norm of that day.
Currency PpDayHours(const TAbsenceDay& ADay, bool AScheduleUsed, int ADailyNormMinutes)
{
    return AScheduleUsed ? ADay.Hours : PpScaledNorm(DateOf(ADay.Date), DateOf(ADay.Date), ADailyNormMinutes);
}

// A × hours / rate hours, times (100 − rate) / 100: what a day paid below 100 % takes from the salary.
Currency PpLeaveReduction(Currency AAmount, Currency ADayHours, Currency ARateHours, Currency ARate)
{
    // 6000 zł with 8 of 160 hours at 80 %: 6000 × 8 / 160 = 300 for the day, and 20 % of it, 60,
    // is taken off.
    return PcRatio(PcRatio(AAmount, ADayHours, ARateHours), PpHundred() - ARate, PpHundred());
}

// The segment starts of AFrom..ATo at the changes of the contract.
QList<TDateTime> PpSegmentStarts(const TEmploymentContract& AContract, const TEmploymentChanges& AChanges,
                                 TDateTime AFrom, TDateTime ATo)
{
    // A change dated on AFrom or earlier opens no segment, because the terms looked up for the
    // first start already include it. Changes of other contracts, after ATo or on a day already
    // listed are skipped. A change on the 16th splits a 30-day month into 1–15 and 16–30.
    QList<TDateTime> starts{AFrom};
    for (const TEmploymentChange& c : AChanges) {
        const TDateTime day = DateOf(c.ValidFrom);
        if (c.ContractId == AContract.Id && day > AFrom && day <= ATo && !starts.contains(day))
            starts.append(day);
    }
    std::sort(starts.begin(), starts.end());
    return starts;
}

// Segments meet without a gap or overlap: each ends the day before the next starts, the last one
// on ATo.
TDateTime PpSegmentEnd(const QList<TDateTime>& AStarts, int AIndex, TDateTime ATo)
{
    return AIndex + 1 < AStarts.size() ? AStarts[AIndex + 1] - 1 : ATo;
}

// Cuts the period to the component's validity, where 0 is an open end. False means no common day,
// and the two outputs are then not a usable range.
bool PpNarrow(const TPayrollContractComponent& AComponent, TDateTime AFrom, TDateTime ATo, TDateTime& ACompFrom,
              TDateTime& ACompTo)
{
    ACompFrom = AComponent.ValidFrom != 0 ? std::max(AFrom, DateOf(AComponent.ValidFrom)) : AFrom;
    ACompTo = AComponent.ValidTo != 0 ? std::min(ATo, DateOf(AComponent.ValidTo)) : ATo;
    return ACompFrom <= ACompTo;
}

QString PpHoursText(Currency AHours) { return FormatCurr(QStringLiteral("0.##"), AHours); }

// Collects the benefit days that share a name, rate included, into one component.
struct TPpBenefitGroup {
    QString Name;
    TPayComponentKind Kind;
    Currency Amount;
    int Count = 0;
};

} // namespace

// Stored as the ordinal + 1; PayComponentMethodFromDb must stay its inverse.
int PayComponentMethodToDb(TPayComponentMethod AValue) { return int(AValue) + 1; }

// Unknown codes are read as a plain amount, not reported as an error.
TPayComponentMethod PayComponentMethodFromDb(int ACode)
{
    if (ACode == 2)
        return TPayComponentMethod::pcmBasicPercent;
    if (ACode == 3)
        return TPayComponentMethod::pcmSeniority;
    return TPayComponentMethod::pcmAmount;
}

QString PayComponentMethodText(TPayComponentMethod AValue)
{
    switch (AValue) {
    case TPayComponentMethod::pcmBasicPercent: return QString::fromUtf8("% wynagrodzenia zasadniczego");
    case TPayComponentMethod::pcmSeniority: return QString::fromUtf8("% za lata stażu");
    default: return QStringLiteral("kwota");
    }
}

bool PayComponentMethodIsPercent(TPayComponentMethod AValue) { return AValue != TPayComponentMethod::pcmAmount; }

// Gives the first match, or -1 when the contract no longer has the component.
int IndexOfContractComponent(const TPayrollContractComponents& A, qint32 ASourceId)
{
    for (int i = 0; i < A.size(); ++i)
        if (A[i].Component.SourceId == ASourceId)
            return i;
    return -1;
}

// Once the minimum is reached, all years count, not just those beyond it. With 1 % a year, a
// minimum of 5 and a cap of 20: 4 years give 0, 12 give 12, 25 give 20. A cap of 0 means none.
Currency SeniorityPercent(int AYears, Currency APercentPerYear, int AMinimumYears, Currency ACap)
{
    if (AYears < 1 || APercentPerYear <= Currency() || AYears < AMinimumYears)
        return {};
    const Currency percent = APercentPerYear * std::int64_t(AYears);
    return ACap > Currency() ? MinCurrency(percent, ACap) : percent;
}

Currency ComponentPercentOf(Currency AAmount, Currency APercent) { return PercentOf(AAmount, APercent); }

TDateTime FirstOfMonth(int AYear, int AMonth)
{
    return PpValidMonth(AYear, AMonth) ? DateTimeFromQDate(QDate(AYear, AMonth, 1)) : 0;
}

// Salary for the period before absences. A monthly salary is weighted segment by segment with the
// norm hours: 6000 for 80 hours and 7000 for the other 80 of 160 give 3000 + 3500 = 6500.
// ANormHours returns the hours scaled to the working time.
Currency BasicSalaryForPeriod(const TEmploymentContract& AContract, const TEmploymentChanges& AChanges, int AYear,
                              int AMonth, TDateTime AFrom, TDateTime ATo, Currency AHours, Currency& ANormHours,
                              int ADailyNormMinutes)
{
    ANormHours = Currency();
    const TDateTime from = DateOf(AFrom);
    const TDateTime to = DateOf(ATo);
    if (from == 0 || from > to)
        return {};
    const Currency monthHours = PpMonthNorm(AYear, AMonth, ADailyNormMinutes);
    const bool monthly = AContract.PayKind == TEmploymentPayKind::epkMonthly;
    const QList<TDateTime> starts = PpSegmentStarts(AContract, AChanges, from, to);
    Currency salary;
    for (int s = 0; s < starts.size(); ++s) {
        const TEmploymentTerms terms = EmploymentTermsOn(AChanges, AContract, starts[s]);
        const Currency hours = PpScaledNorm(starts[s], PpSegmentEnd(starts, s, to), ADailyNormMinutes);
        // The fraction applies to the hours alone. The salary below compares full-time hours with
        // full-time hours, so scaling one side would cut part-time pay twice.
        if (terms.WorkTimeDenominator > 0)
            ANormHours += PcScale(hours, terms.WorkTimeNumerator, terms.WorkTimeDenominator);
        if (monthly && monthHours > Currency())
            salary += PcRatio(terms.MonthlySalary, hours, monthHours);
    }
    ANormHours = RoundMoney(ANormHours);
    if (!monthly) {
        // Zero hours mean none were given, and the contract's norm hours are paid. The hourly rate
        // valid on the last day applies to the whole period.
        const Currency hours = AHours < Currency::FromRaw(1) ? ANormHours : AHours;
        salary = hours * EmploymentTermsOn(AChanges, AContract, to).HourlyRate;
    }
    return RoundMoney(salary);
}

// Brings the item's contract rows into line with the contract: automatic rows whose source is gone
// are dropped, missing ones are added and the others refreshed. Rows with Auto switched off are
// left as they are, even when their source has gone.
void MergeContractComponents(TPayComponents& AComponents, const TPayrollContractComponents& AContractComponents)
{
    for (int i = int(AComponents.size()) - 1; i >= 0; --i) {
        const TPayComponent& c = AComponents[i];
        if (c.IsContractComponent() && c.Auto && IndexOfContractComponent(AContractComponents, c.SourceId) < 0)
            AComponents.removeAt(i);
    }
    for (const TPayrollContractComponent& cc : AContractComponents) {
        int found = -1;
        // The search runs from the end, so among rows with the same source the last one is
        // matched.
        for (int i = int(AComponents.size()) - 1; i >= 0 && found < 0; --i)
            if (AComponents[i].IsContractComponent() && AComponents[i].SourceId == cc.Component.SourceId)
                found = i;
        if (found < 0) {
            AComponents.append(cc.Component);
            continue;
        }
        TPayComponent& c = AComponents[found];
        if (!c.Auto)
            continue;
        // The row takes the contract's current settings but keeps its identity, place and amount;
        // PreparePayrollItem computes the new amount afterwards.
        TPayComponent fresh = cc.Component;
        fresh.Id = c.Id;
        fresh.ItemId = c.ItemId;
        fresh.Order = c.Order;
        fresh.Amount = c.Amount;
        c = fresh;
    }
}

// Pays the component for the common days of the period and its validity, less the absences. Both
// reductions are returned separately, and result plus reductions equal the amount due before
// absences. Empty or invalid periods give 0 everywhere.
Currency AmountComponentForPeriod(const TPayrollContractComponent& AComponent, int AYear, int AMonth, TDateTime AFrom,
                                  TDateTime ATo, const TAbsenceDays& ADays, bool AScheduleUsed, Currency ARateHours,
                                  Currency APresentHours, int ADailyNormMinutes, Currency& AJustifiedReduction,
                                  Currency& AOtherReduction)
{
    AJustifiedReduction = Currency();
    AOtherReduction = Currency();
    const TDateTime from = DateOf(AFrom);
    const TDateTime to = DateOf(ATo);
    if (from == 0 || from > to || !PpValidMonth(AYear, AMonth))
        return {};
    TDateTime compFrom = 0, compTo = 0;
    if (!PpNarrow(AComponent, from, to, compFrom, compTo))
        return {};
    const Currency a = AComponent.Component.Amount;
    const bool sicknessBase = AComponent.Component.SicknessBase;
    Currency due = a;
    // The full amount stands when the whole month is covered; otherwise it is prorated by norm
    // hours. 600 valid from the 16th, with 80 of 160 hours left, gives 300.
    if (compFrom > FirstOfMonth(AYear, AMonth) || compTo < PpLastOfMonth(AYear, AMonth)) {
        const Currency monthNorm = PpMonthNorm(AYear, AMonth, ADailyNormMinutes);
        due = RoundMoney(PcRatio(a, PpScaledNorm(compFrom, compTo, ADailyNormMinutes), monthNorm));
    }
    Currency justified, other;
    bool seen = false;
    for (const TAbsenceDay& d : ADays) {
        const TDateTime day = DateOf(d.Date);
        if (day < compFrom || day > compTo)
            continue;
        const Currency dayHours = PpDayHours(d, AScheduleUsed, ADailyNormMinutes);
        // Full-rate leave leaves the component whole; at a lower rate only the missing percentage
        // comes off. Such days do not set seen, so leave alone cannot zero the component below.
        if (d.Pay == AP::apPaidLeave) {
            if (d.Rate < PpHundred() && ARateHours > Currency())
                justified += PpLeaveReduction(a, dayHours, ARateHours, d.Rate);
            continue;
        }
        seen = true;
        // Sick-pay and benefit days cost 1/30 each, working day or not: 5 days take 100 from 600.
        // A component outside the sickness base is paid on through them, which is why the inner
        // test must not fall through to the hourly branches.
        if (d.Pay == AP::apEmployer || d.Pay == AP::apZus) {
            if (sicknessBase)
                justified += PcScale(a, 1, 30);
        } else if (AbsenceKindIsExcused(d.Kind))
            justified += PcRatio(a, dayHours, ARateHours);
        else
            other += PcRatio(a, dayHours, ARateHours);
    }
    // The unexcused part is satisfied first and the justified part gets at most the remainder, so
    // the result cannot go below zero.
    AOtherReduction = MinCurrency(RoundMoney(other), due);
    AJustifiedReduction = MinCurrency(RoundMoney(justified), due - AOtherReduction);
    // Thirtieths do not add up to the month: 28 sick days in February would leave 2/30, or 40 of
    // 600. With nobody present in the whole period the remainder is cleared as justified.
    if (seen && APresentHours <= Currency() && sicknessBase && compFrom == from && compTo == to)
        AJustifiedReduction = due - AOtherReduction;
    return due - AOtherReduction - AJustifiedReduction;
}

// For hourly pay the percentage is taken of the basic pay passed in; for monthly pay each stretch
// of unchanged terms is priced by AmountComponentForPeriod and the parts are summed.
Currency PercentComponentForPeriod(const TPayrollContractComponent& AComponent, const TEmploymentContract& AContract,
                                   const TEmploymentChanges& AChanges, int AYear, int AMonth, TDateTime AFrom,
                                   TDateTime ATo, const TAbsenceDays& ADays, bool AScheduleUsed, Currency ARateHours,
                                   Currency APresentHours, Currency ABasicSalary, int ADailyNormMinutes,
                                   Currency& AJustifiedReduction, Currency& AOtherReduction)
{
    AJustifiedReduction = Currency();
    AOtherReduction = Currency();
    const TDateTime from = DateOf(AFrom);
    const TDateTime to = DateOf(ATo);
    const Currency p = AComponent.Percent;
    if (p <= Currency() || from == 0 || from > to || !PpValidMonth(AYear, AMonth))
        return {};
    TDateTime compFrom = 0, compTo = 0;
    if (!PpNarrow(AComponent, from, to, compFrom, compTo))
        return {};
    if (AContract.PayKind == TEmploymentPayKind::epkHourly) {
        // The hourly basic pay already reflects the hours of absence, so no reductions are
        // reported; a second cut would count them twice. Only a shorter validity prorates it.
        Currency amount = ComponentPercentOf(ABasicSalary, p);
        if (compFrom > from || compTo < to)
            amount = RoundMoney(PcRatio(amount, PpScaledNorm(compFrom, compTo, ADailyNormMinutes),
                                        PpScaledNorm(from, to, ADailyNormMinutes)));
        return amount;
    }
    const QList<TDateTime> starts = PpSegmentStarts(AContract, AChanges, compFrom, compTo);
    Currency result;
    for (int s = 0; s < starts.size(); ++s) {
        const TEmploymentTerms terms = EmploymentTermsOn(AChanges, AContract, starts[s]);
        if (terms.PayKind != TEmploymentPayKind::epkMonthly)
            continue;
        // A copy limited to the segment turns the percentage into a plain amount. The whole period
        // is still passed below, because the narrowing happens through the copy's validity.
        TPayrollContractComponent segment = AComponent;
        segment.ValidFrom = starts[s];
        segment.ValidTo = PpSegmentEnd(starts, s, compTo);
        segment.Component.Amount = ComponentPercentOf(terms.MonthlySalary, p);
        Currency justified, other;
        result += AmountComponentForPeriod(segment, AYear, AMonth, from, to, ADays, AScheduleUsed, ARateHours,
                                           APresentHours, ADailyNormMinutes, justified, other);
        AJustifiedReduction += justified;
        AOtherReduction += other;
    }
    // A single segment of a split period never covers the whole of it, so the full-absence rule in
    // AmountComponentForPeriod does not fire. It is repeated here for the sum, again only if some
    // day was something other than paid leave.
    if (starts.size() > 1 && result > Currency() && APresentHours <= Currency() && AComponent.Component.SicknessBase &&
        compFrom == from && compTo == to) {
        const bool absent = std::any_of(ADays.begin(), ADays.end(), [&](const TAbsenceDay& d) {
            return DateOf(d.Date) >= compFrom && DateOf(d.Date) <= compTo && d.Pay != AP::apPaidLeave;
        });
        if (absent) {
            AJustifiedReduction += result;
            result = Currency();
        }
    }
    return result;
}

// 1000 zł for a whole month, else a share by days rounded up to 10 grosze. 10 of 30 days: (100000
// + 29) / 30 = 3334 tenths, so 333.40 and not 333.33.
Currency ParentalMinimumAmount(int ADays, int ADaysInMonth)
{
    if (ADays < 1 || ADaysInMonth < 1)
        return {};
    if (ADays >= ADaysInMonth)
        return Currency::FromInt(1000);
    // Tenths of a zloty, rounded up.
    const std::int64_t tenths = (std::int64_t(ADays) * 10000 + ADaysInMonth - 1) / ADaysInMonth;
    return Currency::FromRaw(tenths * 1000);
}

// Finds the days whose benefit may be raised to 100 %. The given absence serves only to find the
// start of its chain; the result covers days of the whole chain, including other absences in it.
TAbsenceDays MaternityTopUpDays(const TAbsenceDays& ADays, qint32 AAbsenceId, const TPayerPaysBenefitsCheck& APayerCheck)
{
    TDateTime chainStart = 0;
    for (const TAbsenceDay& d : ADays)
        if (d.Kind == TAbsenceKind::akMaternity && d.AbsenceId == AAbsenceId) {
            chainStart = d.ChainStart;
            break;
        }
    if (chainStart == 0)
        return {};
    // The end is exclusive: a parental-leave day exactly 12 months after the start no longer
    // blocks the top-up, while a single earlier one empties the result.
    const TDateTime yearLater = DateTimeFromQDate(ToQDate(chainStart).addMonths(12));
    for (const TAbsenceDay& d : ADays)
        if (d.Kind == TAbsenceKind::akMaternity && MaternityLeaveIsParental(d.MaternityLeave) && d.Date >= chainStart &&
            d.Date < yearLater)
            return {};
    TAbsenceDays result;
    // Without a check function the payer is taken to pay benefits in every year.
    for (const TAbsenceDay& d : ADays)
        if (d.Kind == TAbsenceKind::akMaternity && d.ChainStart == chainStart &&
            d.MaternityLeave == TMaternityLeave::mlMaternityAll && d.Pay == AP::apZus &&
            (!APayerCheck || APayerCheck(ToQDate(d.Date).year())))
            result.append(d);
    return result;
}

// Builds one top-up component per maternity chain whose compensation request falls in the given
// month, whatever months the topped-up days lie in.
TPayComponents MaternityTopUpComponents(const TAbsenceDays& ADays, int AYear, int AMonth,
                                        const TPayerPaysBenefitsCheck& APayerCheck)
{
    TPayComponents result;
    QList<TDateTime> chains;
    for (const TAbsenceDay& d : ADays) {
        if (d.Kind != TAbsenceKind::akMaternity || d.CompensationRequest == 0)
            continue;
        const QDate request = ToQDate(d.CompensationRequest);
        if (request.year() != AYear || request.month() != AMonth || chains.contains(d.ChainStart))
            continue;
        // The chain is marked before its amount is known, so further days or absences of it are
        // skipped even when no top-up results.
        chains.append(d.ChainStart);
        const TAbsenceDays days = MaternityTopUpDays(ADays, d.AbsenceId, APayerCheck);
        Currency topUp;
        // The difference between the full daily rate and what was paid. A base of 6000 gives 200 a
        // day; with 163 paid, each day adds 37.
        for (const TAbsenceDay& t : days)
            topUp += SicknessDailyRate(t.Base, PpHundred()) - t.DailyPay;
        topUp = RoundMoney(topUp);
        if (topUp <= Currency())
            continue;
        TPayComponent c = NewPayComponent(TPayComponentKind::pckMaternity, topUp);
        c.Name = Format(QString::fromUtf8("Wyrównanie zasiłku macierzyńskiego do 100%% (art. 31 ust. 4; %s)"),
                        DaysText(int(days.size())));
        c.SourceId = d.AbsenceId;
        result.append(c);
    }
    return result;
}

// Fills what CalculatePayrollItem reads: the components, period, hours, day counts and parental
// figures. The basic pay is found first without absences, one pass over the absence days collects
// the reductions and benefits, and the contract components follow because they depend on both.
void PreparePayrollItem(TPayrollItem& AItem, const TEmploymentContract& AContract, const TEmploymentChanges& AChanges,
                        const TPayrollPrepareInput& AInput)
{
    TPayrollItem& i = AItem;
    const int norm = AInput.DailyNormMinutes;
    TDateTime from = 0, to = 0;
    AContract.MonthRange(i.Year, i.Month, from, to);
    i.PeriodFrom = from;
    i.PeriodTo = to;
    i.MonthHours = PpMonthNorm(i.Year, i.Month, norm);
    i.PeriodHours = from == 0 ? Currency() : PpScaledNorm(from, to, norm);
    // When the contract covers no day of the month, the terms of its first day are used so the
    // item still has a working time.
    const TEmploymentTerms endTerms = EmploymentTermsOn(AChanges, AContract, to != 0 ? to : FirstOfMonth(i.Year, i.Month));
    i.WorkTimeNumerator = endTerms.WorkTimeNumerator;
    i.WorkTimeDenominator = endTerms.WorkTimeDenominator;

    const bool hourly = AContract.PayKind == TEmploymentPayKind::epkHourly;
    const bool monthly = !hourly;
    // Hours typed in by hand count only for hourly pay; they are then neither replaced nor reduced
    // by absences.
    const bool manual = hourly && i.ManualHours && i.WorkHours > Currency();
    Currency n;
    Currency basic =
        BasicSalaryForPeriod(AContract, AChanges, i.Year, i.Month, from, to, manual ? i.WorkHours : Currency(), n, norm);
    const bool schedule = AInput.HasSchedule && from != 0;
    Currency rateHours = i.MonthHours;
    // A schedule replaces the norm as the measure of hours and overwrites overtime and night
    // hours; without one, the values already on the item stay and are paid below.
    if (schedule) {
        n = AInput.SchedulePeriodHours;
        if (AInput.ScheduleMonthHours > Currency())
            rateHours = AInput.ScheduleMonthHours;
        i.Overtime50 = AInput.Overtime50;
        i.Overtime100 = AInput.Overtime100;
        i.NightHours = AInput.NightHours;
    }

    // Calculated rows are appended again further down, so the old ones must go first or a second
    // preparation would double them.
    TPayComponentArrayHelper::RemoveCalculated(i.Components);
    MergeContractComponents(i.Components, AInput.ContractComponents);
    for (const TPayComponent& g : AInput.Granted)
        i.Components.append(g);

    i.RequiredDays = from == 0 ? 0 : (schedule ? AInput.ScheduleWorkDays : WorkingDaysBetween(from, to));
    // Starts as if nobody had been absent; the loop below lowers it day by day.
    i.WorkedDays = i.RequiredDays;
    i.JustifiedDays = 0;
    i.SickPayDays = 0;
    i.BenefitDays = 0;
    i.JustifiedDeduction = Currency();
    i.OtherDeduction = Currency();
    i.ParentalMinimum = Currency();
    i.ParentalMinimumBenefit = Currency();
    i.ParentalOtherBenefit = Currency();
    const int daysInMonth = PpValidMonth(i.Year, i.Month) ? QDate(i.Year, i.Month, 1).daysInMonth() : 0;

    Currency absentNorm, absentHours, leavePay, leaveHours, justified, other;
    // The variable part of leave pay is the hour rate × the month's leave hours, rounded once, not a sum of
    // rounded days; a day priced by another rule (a hook of its own) adds its own amount.
    __int128 leaveExact = 0;
    Currency sick80, sick100, parentalBenefit, otherBenefit;
    int days80 = 0, days100 = 0, parentalDays = 0;
    QList<TPpBenefitGroup> groups;
    if (from != 0)
        for (const TAbsenceDay& d : AInput.AbsenceDays) {
            const TDateTime day = DateOf(d.Date);
            if (day < from || day > to)
                continue;
            const TEmploymentTerms terms = EmploymentTermsOn(AChanges, AContract, day);
            const Currency dayHours = PpDayHours(d, schedule, norm);
            // Scheduled hours are already the employee's own, while norm hours are those of a
            // full-time day and need the working-time fraction.
            if (schedule)
                absentNorm += dayHours;
            else if (terms.WorkTimeDenominator > 0)
                absentNorm += PcScale(dayHours, terms.WorkTimeNumerator, terms.WorkTimeDenominator);
            if (d.Pay == AP::apPaidLeave) {
                // Days that follow the plain rate rule are summed exactly: three days of 8 h at
                // 33.3333 make 799.9992, so 800.00, where rounded days of 266.67 would give
                // 800.01.
                if (d.HourRate > Currency() && PcLeaveMoney(PcLeaveProduct(d)) == d.DailyPay)
                    leaveExact += PcLeaveProduct(d);
                else
                    leavePay += d.DailyPay;
                leaveHours += d.Hours;
                // The salary runs on during leave, so leave below 100 % takes only its missing
                // percentage from it.
                if (monthly && d.Rate < PpHundred() && rateHours > Currency())
                    justified += PpLeaveReduction(terms.MonthlySalary, dayHours, rateHours, d.Rate);
                // Paid leave is not absence for what follows: it does not lower WorkedDays or
                // enter absentHours.
                continue;
            }
            absentHours += dayHours;
            const bool excused = AbsenceKindIsExcused(d.Kind);
            // Only days on which work was due change the counts, so a sick weekend leaves
            // WorkedDays alone but still costs its thirtieth below.
            if (schedule ? dayHours > Currency() : IsWorkingDay(day)) {
                --i.WorkedDays;
                if (excused)
                    ++i.JustifiedDays;
            }
            if (monthly) {
                // Sick-pay and benefit days cost 1/30 of the salary each, so 5 days take 1000 from
                // 6000. Other absences cost their hours, split by whether they are excused.
                if (d.Pay == AP::apEmployer || d.Pay == AP::apZus)
                    justified += PcScale(terms.MonthlySalary, 1, 30);
                else if (excused)
                    justified += PcRatio(terms.MonthlySalary, dayHours, rateHours);
                else
                    other += PcRatio(terms.MonthlySalary, dayHours, rateHours);
            }
            if (d.Pay == AP::apEmployer) {
                ++i.SickPayDays;
                if (d.Rate < PpHundred()) {
                    sick80 += d.DailyPay;
                    ++days80;
                } else {
                    sick100 += d.DailyPay;
                    ++days100;
                }
            } else if (d.Pay == AP::apZus) {
                ++i.BenefitDays;
                // When another body pays the benefit, the day is still counted and has already
                // reduced the salary, but no component is made.
                if (!AInput.PayerPaysBenefits)
                    continue;
                const QString name = Format(QStringLiteral("%s %s%%"), BenefitName(d.Kind), PercentNumberText(d.Rate));
                auto g = std::find_if(groups.begin(), groups.end(), [&](const TPpBenefitGroup& x) { return x.Name == name; });
                if (g == groups.end()) {
                    const TPayComponentKind kind = d.Kind == TAbsenceKind::akMaternity        ? K::pckMaternity
                                                   : d.Kind == TAbsenceKind::akRehabilitation ? K::pckRehabilitation
                                                                                              : K::pckBenefit;
                    groups.append({name, kind, Currency(), 0});
                    g = groups.end() - 1;
                }
                g->Amount += d.DailyPay;
                ++g->Count;
                // Only maternal leave counts towards the parental minimum, and not when another
                // payer is responsible for it; a second title with this payer adds its benefit to
                // be set off later.
                if (d.Kind == TAbsenceKind::akMaternity && MaternityLeaveIsMaternal(d.MaternityLeave) &&
                    d.OtherTitles != TMaternityOtherTitles::motOtherPayer) {
                    ++parentalDays;
                    parentalBenefit += d.DailyPay;
                    if (d.OtherTitles == TMaternityOtherTitles::motThisPayer)
                        otherBenefit += d.OtherBenefit;
                }
            }
        }
    i.WorkedDays = std::max(0, i.WorkedDays);

    const Currency periodHours = schedule ? AInput.SchedulePeriodHours : i.PeriodHours;
    if (monthly) {
        i.WorkHours = PcNotBelowZero(RoundMoney(n - absentNorm));
        // Unexcused absence is charged first and the justified part is limited to what remains, so
        // the basic pay does not go below zero.
        i.OtherDeduction = MinCurrency(RoundMoney(other), basic);
        i.JustifiedDeduction = MinCurrency(RoundMoney(justified), basic - i.OtherDeduction);
        // An absence filling all hours removes the salary entirely. 28 sick days in February take
        // 5600 of 6000 by thirtieths, and the last 400 goes here.
        if (periodHours > Currency() && absentHours >= periodHours)
            i.JustifiedDeduction = basic - i.OtherDeduction;
        basic -= i.OtherDeduction + i.JustifiedDeduction;
    } else if (!manual) {
        // Hourly pay has no reductions to track: the absent hours leave WorkHours and the pay is
        // recomputed from the rest.
        i.WorkHours = PcNotBelowZero(RoundMoney(n - absentNorm));
        if (from != 0)
            basic = RoundMoney(i.WorkHours * EmploymentTermsOn(AChanges, AContract, to).HourlyRate);
    }
    // Only an automatic basic row is overwritten; without one the computed amount is not written
    // to a component.
    const int basicIndex = TPayComponentArrayHelper::AutoBasicIndex(i.Components);
    if (basicIndex >= 0)
        i.Components[basicIndex].Amount = basic;
    const Currency presentHours = periodHours - absentHours;

    // Runs after the basic pay is settled, because a percentage of hourly pay is taken from the
    // reduced amount.
    for (TPayComponent& c : i.Components) {
        if (!c.IsContractComponent() || !c.Auto)
            continue;
        const int k = IndexOfContractComponent(AInput.ContractComponents, c.SourceId);
        if (k < 0)
            continue;
        const TPayrollContractComponent& cc = AInput.ContractComponents[k];
        Currency j, o;
        if (PayComponentMethodIsPercent(cc.Method)) {
            c.Amount = PercentComponentForPeriod(cc, AContract, AChanges, i.Year, i.Month, from, to, AInput.AbsenceDays,
                                                 schedule, rateHours, presentHours, basic, norm, j, o);
            // A percentage of pay by the hour varies with the hours, so the component stops being
            // a fixed one.
            if (hourly)
                c.Fixed = false;
        } else
            c.Amount = AmountComponentForPeriod(cc, i.Year, i.Month, from, to, AInput.AbsenceDays, schedule, rateHours,
                                                presentHours, norm, j, o);
        // The item's deductions grow only by components that both bear contributions and enter the
        // sickness base.
        if (c.SicknessBase && c.Zus) {
            i.JustifiedDeduction += j;
            i.OtherDeduction += o;
        }
    }

    const QString sickName = QString::fromUtf8("Wynagrodzenie chorobowe %d%% (%s)");
    if (days80 != 0) {
        TPayComponent c = NewPayComponent(K::pckSickPay, RoundMoney(sick80));
        c.Name = Format(sickName, 80, DaysText(days80));
        i.Components.append(c);
    }
    if (days100 != 0) {
        TPayComponent c = NewPayComponent(K::pckSickPay, RoundMoney(sick100));
        c.Name = Format(sickName, 100, DaysText(days100));
        i.Components.append(c);
    }
    for (const TPpBenefitGroup& g : groups) {
        TPayComponent c = NewPayComponent(g.Kind, RoundMoney(g.Amount));
        c.Name = Format(QStringLiteral("%s (%s)"), g.Name, DaysText(g.Count));
        i.Components.append(c);
    }
    if (parentalDays > 0) {
        i.ParentalMinimum = ParentalMinimumAmount(parentalDays, daysInMonth);
        i.ParentalMinimumBenefit = RoundMoney(parentalBenefit);
        // OtherBenefit is treated as a monthly amount summed once per day: 600 on 10 days of a
        // 30-day month gives 6000 / 30 = 200.
        if (daysInMonth != 0)
            i.ParentalOtherBenefit = RoundMoney(PcScale(otherBenefit, 1, daysInMonth));
    }
    // Everything below needs a period of employment; the benefit rows above simply stay empty
    // without one.
    if (from == 0)
        return;

    leavePay += PcLeaveMoney(leaveExact);
    if (leavePay > Currency()) {
        TPayComponent c = NewPayComponent(K::pckLeavePay, RoundMoney(leavePay));
        c.Name = Format(QString::fromUtf8("Wynagrodzenie za urlop - składniki zmienne (%s godz.)"), PpHoursText(leaveHours));
        i.Components.append(c);
    }
    Currency rate;
    if (hourly)
        rate = endTerms.HourlyRate;
    else if (!schedule) {
        // The salary is divided by the employee's own monthly hours: 3000 at half time with a norm
        // of 160 gives 3000 × 2 / 160 = 37.50. In the scheduled case rateHours already has that
        // meaning.
        if (i.MonthHours > Currency() && endTerms.WorkTimeNumerator > 0 && endTerms.WorkTimeDenominator > 0)
            rate = PcRatio(endTerms.MonthlySalary, Currency::FromInt(endTerms.WorkTimeDenominator),
                           PcScale(i.MonthHours, endTerms.WorkTimeNumerator, 1));
    } else if (rateHours > Currency())
        rate = PcRatio(endTerms.MonthlySalary, Currency::FromInt(1), rateHours);
    const std::pair<int, Currency> overtime[] = {{50, i.Overtime50}, {100, i.Overtime100}};
    for (const auto& [supplement, hours] : overtime)
        if (hours > Currency() && rate > Currency()) {
            // The hour itself is paid along with its supplement: 10 hours at 40 zł with 50 % give
            // 600.
            TPayComponent c =
                NewPayComponent(K::pckOvertime, RoundMoney(PcScale(hours * rate, 100 + supplement, 100)));
            c.Name = Format(QString::fromUtf8("Nadgodziny z dodatkiem %d%% (%s godz.)"), supplement, PpHoursText(hours));
            i.Components.append(c);
        }
    const Currency night = i.NightHours + AInput.DutyNightHours;
    if (night > Currency() && AInput.MinimumWage > Currency() && i.MonthHours > Currency()) {
        // The supplement is 20 % of the hourly minimum wage, whatever the employee earns: 4800 /
        // 160 × 10 hours × 20 % = 60. The month's norm is the divisor even when there is a
        // schedule.
        TPayComponent c =
            NewPayComponent(K::pckNightWork, RoundMoney(PcScale(PcRatio(AInput.MinimumWage, night, i.MonthHours), 20, 100)));
        c.Name = AInput.DutyNightHours > Currency()
                     ? Format(QString::fromUtf8("Dodatek za pracę w nocy 20%% (%s godz., w tym dyżury medyczne %s godz.)"),
                              PpHoursText(night), PpHoursText(AInput.DutyNightHours))
                     : Format(QString::fromUtf8("Dodatek za pracę w nocy 20%% (%s godz.)"), PpHoursText(night));
        i.Components.append(c);
    }
    if (AInput.EquivalentAmount > Currency()) {
        TPayComponent c = NewPayComponent(K::pckLeaveEquivalent, RoundMoney(AInput.EquivalentAmount));
        c.Name = Format(QString::fromUtf8("Ekwiwalent za niewykorzystany urlop (%s godz.)"),
                        PpHoursText(AInput.EquivalentHours));
        i.Components.append(c);
    }
}

// Returns at most one message, the first that applies.
QStringList PayrollItemWarnings(const TPayrollItem& AItem, const TEmploymentContract& AContract,
                                const TPayrollRates& AMonthRates)
{
    if (AItem.PeriodFrom == 0)
        return {QString::fromUtf8(
            "Umowa o pracę nie obejmuje żadnego dnia miesiąca listy płac - pozycja bez wynagrodzenia z umowy.")};
    // With absences the pay is lower by right, so the minimum is not compared; hourly contracts
    // get a reminder to check the hours instead.
    if (AItem.WorkedDays < AItem.RequiredDays) {
        if (AContract.PayKind == TEmploymentPayKind::epkHourly)
            return {QString::fromUtf8(
                "Stawka godzinowa: w miesiącu są nieobecności - sprawdź godziny pracy do zapłaty.")};
        return {};
    }
    if (AMonthRates.MinimumWage <= Currency() || AItem.MonthHours <= Currency() || AItem.WorkTimeDenominator <= 0)
        return {};
    // The minimum is scaled by working time and then by the part of the month covered: 4800 at
    // half time for 80 of 160 hours gives 1200.
    const Currency minimum = RoundMoney(PcRatio(
        PcScale(AMonthRates.MinimumWage, AItem.WorkTimeNumerator, AItem.WorkTimeDenominator), AItem.PeriodHours,
        AItem.MonthHours));
    // Kinds that do not count towards the minimum wage. A new component kind counts as pay here
    // unless it is added to this list.
    static const K excluded[] = {K::pckAward,        K::pckOvertime,        K::pckNightWork, K::pckJubilee,
                                 K::pckSocialBenefit, K::pckHolidayBenefit, K::pckPpkRefund, K::pckTripTaxable,
                                 K::pckTripRefund,    K::pckMedicalDuty};
    Currency paid;
    for (const TPayComponent& c : AItem.Components)
        if (std::find(std::begin(excluded), std::end(excluded), c.Kind) == std::end(excluded))
            paid += c.Amount;
    if (paid >= minimum)
        return {};
    return {Format(QString::fromUtf8("Wynagrodzenie (%s, bez nagród, nadgodzin, dyżurów i dodatku nocnego) jest niższe "
                                     "niż minimalne za ten okres przy etacie %s (%s) - wymagane wyrównanie do "
                                     "minimalnego wynagrodzenia."),
                   FormatZloty(paid), WorkTimeText(AItem.WorkTimeNumerator, AItem.WorkTimeDenominator),
                   FormatZloty(minimum))};
}
