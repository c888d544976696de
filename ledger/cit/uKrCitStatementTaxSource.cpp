/*
 * Builds the bridge from a year's gross result to its CIT base. GetTaxData checks the year and the
 * turnover source, runs the CIT calculation, sorts leaf turnovers into rows through FromTurnovers
 * and adds the year's adjustments. Losses and base come from the calculation, and whatever the
 * rows do not explain goes into one balancing figure. Refusals and EKrError failures return false
 * with the reason in AData.Info.
 */
#include "ledger/cit/uKrCitStatementTaxSource.h"

#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/cit/uKrCitIncomeTaxSource.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/core/uKrRepository.h"
#include "platform/rtl/Format.h"

TKrCitStatementTaxSource::TKrCitStatementTaxSource(TKrCitRepository* ACit, std::shared_ptr<IKrTurnoverSource> ATurnovers)
    : FCit(ACit), FTurnovers(std::move(ATurnovers))
{
    // Only the store is demanded here. Null turnovers are accepted and make GetTaxData return
    // false with a message.
    if (!FCit)
        throw EArgumentNilException(QStringLiteral("Rozliczenie podatku dochodowego z modułu CIT wymaga repozytorium CIT."));
}

bool TKrCitStatementTaxSource::IsIncomeTaxAccount(const TKrTurnover& ATurnover)
{
    const QString marker = ATurnover.MarkerS12_1.trimmed();
    // RPJ and RPK match as prefixes, R6N only as the whole marker: "rpj1" qualifies, "R6N1" does
    // not.
    return marker.startsWith(QStringLiteral("RPJ"), Qt::CaseInsensitive) ||
           marker.startsWith(QStringLiteral("RPK"), Qt::CaseInsensitive) ||
           marker.compare(QStringLiteral("R6N"), Qt::CaseInsensitive) == 0;
}

TKrStatementTaxData TKrCitStatementTaxSource::FromTurnovers(const TKrTurnovers& ATurnovers)
{
    TKrStatementTaxData d;
    // The flags run parallel to ATurnovers. Counting leaves only keeps an amount held on a
    // sub-account from being added again through its parent.
    const std::vector<bool> leaves = TKrCitCalculator::LeafTurnovers(ATurnovers);
    for (qsizetype i = 0; i < ATurnovers.size(); ++i) {
        const TKrTurnover& t = ATurnovers[i];
        if (!leaves[static_cast<size_t>(i)] || IsIncomeTaxAccount(t))
            continue;
        // Signed net amounts, each the negative of the other. A cost account with debit 500 and
        // credit 120 gives debit 380 and lowers the result by 380; a larger credit would raise it.
        const Currency credit = t.CumulativeCredit - t.CumulativeDebit;
        const Currency debit = t.CumulativeDebit - t.CumulativeCredit;
        const QString marker = t.MarkerS12_3.trimmed();
        switch (t.TaxCategory) {
        case ktcTaxableRevenue:
            d.GrossResult += credit;
            break;
        case ktcDeductibleCost:
            d.GrossResult -= debit;
            break;
        case ktcNonDeductibleCost:
            // The cost lowers the gross result and is added back in its own row, so it leaves the
            // base unchanged. The third marker picks which row.
            d.GrossResult -= debit;
            (marker.startsWith(QStringLiteral("PD5"), Qt::CaseInsensitive) ? d.NonDeductibleCurrent : d.NonDeductibleCosts) += debit;
            break;
        case ktcNonTaxableRevenue:
            d.GrossResult += credit;
            (marker.startsWith(QStringLiteral("PD2"), Qt::CaseInsensitive) ? d.NonTaxableRevenue : d.ExemptRevenue) += credit;
            break;
        case ktcNone:
            // Accounts without a tax category still shape the gross result but create no
            // difference row; kinds other than revenue and cost are ignored.
            if (t.Kind == kakRevenue)
                d.GrossResult += credit;
            else if (t.Kind == kakCost)
                d.GrossResult -= debit;
            break;
        }
    }
    return d;
}

bool TKrCitStatementTaxSource::GetTaxData(qint32 ACompanyId, qint32 AYearId, TKrStatementTaxData& AData)
{
    AData = TKrStatementTaxData{};
    TKrYear year;
    // The company is compared too, so a year id belonging to another company is refused.
    if (!FCit->Books()->FindYear(AYearId, year) || year.CompanyId != ACompanyId) {
        AData.Info = Format(QStringLiteral("nie znaleziono roku obrotowego (id %d) firmy w module CIT"), AYearId);
        return false;
    }
    if (!FTurnovers) {
        AData.Info = QStringLiteral("program nie przekazał obrotów kont do modułu CIT");
        return false;
    }
    try {
        TKrCitCalculator calculator(FCit->Books(), FCit, FTurnovers);
        const TKrCitInput input = calculator.YearInput(AYearId, true);
        const TKrCitAdvance advance = CalculateKrCitAdvance(input);
        // Covers month 1 to the year's own month count, so years that are not twelve months long
        // are read in full.
        TKrStatementTaxData d = FromTurnovers(FTurnovers->GetTurnovers(ACompanyId, AYearId, 1, year.MonthCount(), true));
        for (const TKrCitAdjustment& a : input.Adjustments)
            switch (a.Kind) {
            case kcaRevenueIncrease: d.TaxableRevenuePrior += a.Amount; break;
            case kcaRevenueDecrease: d.NonTaxableRevenue += a.Amount; break;
            case kcaCostIncrease: d.DeductiblePrior += a.Amount; break;
            case kcaCostDecrease: d.NonDeductibleCurrent += a.Amount; break;
            // Deductions have no row here; any effect they have on the calculated base surfaces in
            // OtherChanges.
            case kcaDeduction: break;
            }
        d.Losses = advance.LossDeductedOperating + advance.LossDeductedCapital;
        // Without positive total income the base is shown as a negative loss: a loss of 300 gives
        // -300.
        d.TaxBase = advance.IncomeOperating + advance.IncomeCapital > Currency()
                        ? advance.BaseOperating + advance.BaseCapital
                        : -(advance.LossOperating + advance.LossCapital);
        // What the statement's base formula misses, so that it gives exactly the CIT base.
        const Currency formula = d.GrossResult + d.TaxableRevenuePrior + d.NonDeductibleCosts + d.NonDeductibleCurrent -
                                 d.ExemptRevenue - d.NonTaxableRevenue - d.DeductiblePrior - d.Losses;
        // With gross result 1000, non-deductible costs 200 and losses 100 the formula gives 1100;
        // a calculated base of 1050 makes this -50.
        d.OtherChanges = d.TaxBase - formula;
        QString taxInfo;
        TKrCitIncomeTaxSource tax(FCit, FTurnovers);
        if (!tax.AnnualIncomeTax(ACompanyId, AYearId, d.Tax, taxInfo)) {
            d.Tax = advance.Tax;
            taxInfo = QStringLiteral("podatek z zasad zaliczek");
        }
        d.Info = QStringLiteral("różnice z kategorii podatkowych kont i korekt CIT roku, strata i podstawa z wyliczenia roku, podatek: ") +
                 taxInfo;
        // Assigned only once everything has succeeded, so the caller does not receive half-filled
        // figures.
        AData = d;
        return true;
    } catch (const EKrError& e) {
        AData = TKrStatementTaxData{};
        AData.Info = QStringLiteral("nie można wyliczyć rozliczenia w module CIT: ") + e.Message();
        return false;
    }
}
