/*
 * Works out one bill under a civil contract, from the gross down to the net, and lists warnings
 * about its hourly pay. CalculateContractBill drives the rest: the small age, title, insurance and
 * relief functions pick the branches, and the amounts go into the bill. Its sections depend on
 * their order, because health needs the social contributions, tax needs the PPK income and the
 * exempt revenue, and the net needs them all. Totals from other bills of the month or year arrive
 * in the context; nothing is kept between calls.
 */
#include "payroll/model/uCivilContractCalc.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/ZlotyRounding.h"

#include <QDate>

namespace {

// Narrows to 64 bits without a range check, so a wide product has to be divided back to the size
// of an amount first.
Currency CcRaw(__int128 AValue) { return Currency::FromRaw(static_cast<std::int64_t>(AValue)); }

} // namespace

Currency TPayoutRates::MonthlyReducingAmount(TPit2Fraction AFraction) const
{
    const int divisor = Pit2Divisor(AFraction);
    // A zero divisor stands for no reduction and must be caught before the division.
    if (divisor == 0)
        return {};
    return RoundMoney(CcRaw(RoundedDivide(AnnualReducingAmount.Raw(), divisor, TRoundingMode::HalfEven)));
}

TDateTime AddYears(TDateTime ADate, int AYears) { return DateTimeFromQDate(ToQDate(DateOf(ADate)).addYears(AYears)); }

// The comparison is strict: someone born on 10 May 2000 passes up to 9 May 2026 and fails on the
// birthday itself. Zero means the birth date is unknown, which counts as not under 26.
bool IsUnder26(TDateTime ABirthDate, TDateTime ADate) { return ABirthDate != 0 && AddYears(ABirthDate, 26) > DateOf(ADate); }

// Includes the birthday, so the same person still passes on 10 May 2026. On that one day the
// student exemption has ended while the youth relief still applies.
bool IsAtMost26(TDateTime ABirthDate, TDateTime ADate) { return ABirthDate != 0 && AddYears(ABirthDate, 26) >= DateOf(ADate); }

bool TContractPerson::LaborFundExemptOn(TDateTime ADate) const
{
    // Incomplete personal data gives no exemption, so the bill is charged as for anyone else.
    if (BirthDate == 0 || Pesel.size() != 11)
        return false;
    const QDate birthday = ToQDate(AddYears(BirthDate, IsFemale() ? 55 : 60));
    // The exemption starts on the first day of a month: a birthday on 1 March counts at once, one
    // on 15 March from 1 April, one on 15 December from 1 January.
    const QDate start = birthday.day() == 1 ? birthday : QDate(birthday.year(), birthday.month(), 1).addMonths(1);
    return DateOf(ADate) >= DateTimeFromQDate(start);
}

QString ContractInsuranceTitleCode(const TPersonStatement& AStatement)
{
    return QStringLiteral("0411") + QString::number(PensionRightToDb(AStatement.PensionRight)) +
           QString::number(DisabilityDegreeToDb(AStatement.Disability));
}

QString EmployeeInsuranceTitleCode(const TPersonStatement& AStatement)
{
    return QStringLiteral("0110") + QString::number(PensionRightToDb(AStatement.PensionRight)) +
           QString::number(DisabilityDegreeToDb(AStatement.Disability));
}

// The first matching rule wins, so a student under 26 stays uninsured whatever other titles the
// statement names.
TContractInsurance DetermineContractInsurance(TContractKind AKind, const TContractPerson& APerson, const TPersonStatement& AStatement,
                                              TDateTime ADate, Currency AMonthGross, const TContractRates& ARates)
{
    if (AKind == ckSpecificWork)
        return ciNone;
    if (AStatement.Student && IsUnder26(APerson.BirthDate, ADate))
        return ciNone;
    // A standard business counts as another title only while the month's gross is below the
    // minimum wage. With a minimum of 4000, 3999.99 still leaves it as one, and 4000 does not.
    const bool otherTitle = AStatement.EmployedMinWage || AStatement.OtherMandateMinWage ||
                            (AStatement.Business == pbStandard && AMonthGross < ARates.MinimumWage);
    if (otherTitle)
        return AStatement.VoluntarySocial ? ciVoluntary : ciHealthOnly;
    return ciObligatory;
}

TBillRelief DetermineBillRelief(TContractKind AKind, const TContractPerson& APerson, const TPersonStatement& AStatement, TDateTime ADate)
{
    if (AKind == ckSpecificWork)
        return brNone;
    // Waiving the youth relief does not end the search: the relief named in the statement is then
    // used.
    if (IsAtMost26(APerson.BirthDate, ADate) && !AStatement.YouthReliefWaived)
        return brYouth;
    return BillReliefOf(AStatement.Relief);
}

void CalculateContractBill(TContractBill& ABill, const TCivilContract& AContract, const TContractPerson& APerson,
                           const TPersonStatement& AStatement, const TContractCalcContext& AContext, const TContractRates& ARates)
{
    // Must come before the early return and the branches below, which set only the fields of their
    // own case and leave the others as cleared.
    ABill.ClearCalculation();
    const Currency g = RoundMoney(ABill.Gross);
    const TDateTime d = DateOf(ABill.PaymentDate);
    if (g <= Currency())
        return;

    // Insurance and its title.
    ABill.Insurance = AContext.EmployedByPayer
                          ? ciObligatory
                          : DetermineContractInsurance(AContract.Kind, APerson, AStatement, d, AContext.MonthGross, ARates);
    // For the payer's own employee the contract kind is not asked, so even specific work is
    // insured here, under the employee code.
    if (AContext.EmployedByPayer)
        ABill.InsuranceCode = EmployeeInsuranceTitleCode(AStatement);
    else if (ABill.Insurance != ciNone)
        ABill.InsuranceCode = ContractInsuranceTitleCode(AStatement);

    // Social contributions.
    if (ContractInsuranceHasSocial(ABill.Insurance)) {
        // Only the part of the gross still under the annual limit counts. With a limit of 250000
        // and 245000 already used, a gross of 8000 gives a base of 5000; past the limit the base
        // is 0, not negative.
        ABill.PensionBase = ARates.AnnualPensionLimit.IsZero()
                                ? g
                                : MinCurrency(g, MaxCurrency(Currency(), ARates.AnnualPensionLimit - AContext.YearPensionBaseBefore));
        // Not capped: sickness, accident, Fgsp and the labour fund are charged on the whole gross
        // even when the pension base has run out.
        ABill.SocialBase = g;
        ABill.PensionInsured = PercentOf(ABill.PensionBase, ARates.PensionInsured);
        ABill.PensionPayer = PercentOf(ABill.PensionBase, ARates.PensionPayer);
        ABill.DisabilityInsured = PercentOf(ABill.PensionBase, ARates.DisabilityInsured);
        ABill.DisabilityPayer = PercentOf(ABill.PensionBase, ARates.DisabilityPayer);
        if (AContext.EmployedByPayer || AStatement.VoluntarySickness)
            ABill.Sickness = PercentOf(ABill.SocialBase, ARates.Sickness);
        // With voluntary insurance, accident is due only when the work is done at the payer's
        // premises.
        if (ABill.Insurance == ciObligatory || AContract.AtPayerPremises)
            ABill.Accident = PercentOf(ABill.SocialBase, ARates.Accident);
        if (ABill.Insurance == ciObligatory && !APerson.LaborFundExemptOn(d)) {
            ABill.Fgsp = PercentOf(ABill.SocialBase, ARates.Fgsp);
            // The threshold looks at the whole month, with the employment base added for an
            // employee, but the charge is on this bill alone. Fgsp has no such threshold.
            const Currency monthBase = AContext.MonthGross + (AContext.EmployedByPayer ? AContext.MonthEmploymentBase : Currency());
            if (monthBase >= ARates.MinimumWage)
                ABill.LaborFund = PercentOf(ABill.SocialBase, ARates.LaborFund);
        }
    }

    // Health.
    if (ContractInsuranceHasHealth(ABill.Insurance)) {
        ABill.HealthBase = g - ABill.InsuredSocial();
        ABill.Health = PercentOf(ABill.HealthBase, ARates.Health);
    }

    // PPK.
    if (AContext.PpkActive && ABill.Insurance == ciObligatory) {
        ABill.PpkBase = g;
        Currency rate = AContext.PpkEmployeeBasic;
        const Currency two = Currency::FromInt(2);
        // A basic rate under 2% holds only up to 120% of the minimum wage, counted with the
        // month's other PPK base. For a minimum of 4000 the limit is 4800: 4800 keeps the lower
        // rate, 4800.01 raises it to 2%. An unknown minimum wage also gives 2%.
        if (rate < two) {
            const Currency limit =
                RoundMoney(CcRaw(RoundedDivide(static_cast<__int128>(ARates.MinimumWage.Raw()) * 12, 10, TRoundingMode::HalfEven)));
            if (ARates.MinimumWage <= Currency() || g + AContext.MonthPpkBaseOther > limit)
                rate = two;
        }
        ABill.PpkEmployee = PercentOf(g, rate);
        ABill.PpkEmployeeExtra = PercentOf(g, AContext.PpkEmployeeExtra);
        ABill.PpkEmployer = PercentOf(g, AContext.PpkEmployerBasic);
        ABill.PpkEmployerExtra = PercentOf(g, AContext.PpkEmployerExtra);
    }
    // Stands outside the PPK block because income passed in by the caller is taxed even when this
    // bill has no PPK contributions of its own.
    ABill.PpkIncome = AContext.PpkIncomeSameMonth ? ABill.PpkEmployerTotal() : AContext.PpkEmployerIncome;
    const Currency revenue = g + ABill.PpkIncome;

    // Relief.
    const TBillRelief relief = DetermineBillRelief(AContract.Kind, APerson, AStatement, d);
    if (relief != brNone) {
        // With a limit of 85000 and 80000 already used, a revenue of 6000 is exempt for 5000 and
        // taxed for 1000. Once the limit is used up, the bill records no relief.
        ABill.ExemptRevenue = MinCurrency(revenue, MaxCurrency(Currency(), ARates.ReliefLimit - AContext.YearExemptBefore));
        if (ABill.ExemptRevenue > Currency())
            ABill.Relief = relief;
    }

    const Currency taxable = revenue - ABill.ExemptRevenue;
    if (taxable <= Currency()) {
        ABill.TaxMode = ctmExempt;
    } else if (!AContext.EmployedByPayer && AContract.FixedAmount() > Currency() &&
               AContract.FixedAmount() <= ARates.LumpSumThreshold) {
        // The flat rate is for small contracts with someone who is not the payer's employee.
        ABill.TaxMode = ctmLumpSum;
        // The flat rate takes no costs, social contributions or PIT-2 reduction off the revenue.
        ABill.TaxBase = RoundToZloty(taxable);
        ABill.Tax = RoundToZloty(PercentOf(ABill.TaxBase, ARates.LumpSumRate, 4, TRoundingMode::HalfEven));
    } else {
        ABill.TaxMode = ctmAdvance;
        const Currency insured = ABill.InsuredSocial();
        // Only the share of contributions that falls on taxed revenue is deducted: 1000 of
        // contributions with 1500 taxed out of 6000 gives 250.
        ABill.DeductedSocial =
            taxable == revenue
                ? insured
                : RoundMoney(CcRaw(RoundedDivide(static_cast<__int128>(insured.Raw()) * taxable.Raw(), revenue.Raw(), TRoundingMode::HalfEven)));
        const Currency income = taxable - ABill.DeductedSocial;
        const Currency authorBase = MaxCurrency(Currency(), income - ABill.PpkIncome);
        const Currency author = RoundMoney(CcRaw(
            RoundedDivide(static_cast<__int128>(authorBase.Raw()) * AContract.CopyrightPercent, 100, TRoundingMode::HalfEven)));
        Currency copyright = PercentOf(author, ARates.CopyrightCostPercent);
        if (ARates.CopyrightCostLimit > Currency())
            copyright = MinCurrency(copyright, MaxCurrency(Currency(), ARates.CopyrightCostLimit - AContext.YearCopyrightCostsBefore));
        // Author's pay above the cap does not move to the standard costs. An income of 5000
        // without PPK income, with a 60% share, gives 3000 of author's pay; at 50% that is 1500,
        // cut to 1000 if only that much of the cap is left. Standard costs at 20% of the other
        // 2000 add 400, so the costs are 1400.
        const Currency standard = PercentOf(income - author, ARates.StandardCostPercent);
        ABill.CopyrightCosts = copyright;
        ABill.Costs = copyright + standard;
        ABill.TaxBase = RoundToZloty(MaxCurrency(Currency(), income - ABill.Costs));
        // Kept to four decimals until the PIT-2 reduction is taken off.
        const Currency before = PercentOf(ABill.TaxBase, ARates.TaxRate, 4, TRoundingMode::HalfEven);
        // Limited by what the month's other bills left and by the tax itself: with 300 a month,
        // 200 used and a tax of 50, the reduction is 50.
        ABill.Pit2Reduction = RoundMoney(
            MinCurrency(before, MaxCurrency(Currency(), ARates.Pit2MonthlyReduction(AStatement.Pit2) - AContext.MonthPit2Before)));
        ABill.Tax = RoundToZloty(MaxCurrency(Currency(), before - ABill.Pit2Reduction));
    }

    // PPK income lowers the net only through the tax on it, as it is never paid out.
    ABill.Net = g - ABill.InsuredSocial() - ABill.Health - ABill.Tax - ABill.PpkEmployeeTotal();
}

QStringList ContractBillWarnings(const TContractBill& ABill, const TCivilContract& AContract, const TContractRates& ARates)
{
    QStringList warnings;
    if (AContract.Kind == ckSpecificWork)
        return warnings;
    const Currency minimum = ARates.MinimumHourlyRate;
    // A minimum of zero turns both rate checks off, and at most one of them warns. An hourly
    // contract whose rate is high enough still goes on to the check of gross against hours.
    if (AContract.PayKind == cpkHourly && minimum > Currency() && AContract.HourlyRate < minimum) {
        warnings << Format(QStringLiteral("Stawka %s za godzinę jest niższa niż minimalna stawka godzinowa (%s)."),
                           FormatZloty(AContract.HourlyRate), FormatZloty(minimum));
    } else if (ABill.Hours > Currency() && minimum > Currency() &&
               static_cast<__int128>(minimum.Raw()) * ABill.Hours.Raw() > static_cast<__int128>(ABill.Gross.Raw()) * Currency::Scale) {
        // minimum > gross / hours, compared exactly.
        warnings << Format(QStringLiteral("Wynagrodzenie za godzinę (%s) jest niższe niż minimalna stawka godzinowa (%s)."),
                           FormatZloty(RoundMoney(Currency::Divide(ABill.Gross, ABill.Hours, TRoundingMode::HalfEven))),
                           FormatZloty(minimum));
    }
    // Independent of the rate checks, so it can follow the warning about a low hourly rate.
    if (ABill.Hours.IsZero())
        warnings << QStringLiteral("Nie podano liczby godzin - przy umowie zlecenia płatnik prowadzi ewidencję godzin (chyba że wykonawca "
                                   "sam decyduje o miejscu i czasie pracy i otrzymuje wyłącznie prowizję).");
    return warnings;
}
