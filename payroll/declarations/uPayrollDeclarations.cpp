/*
 * Turns stored payroll items into two declaration shapes: the month's ZUS reports with their
 * totals, and the employment figures of one person's PIT-11 for a year. For ZUS, PayrollZusMonth
 * loads employees and items, and BuildPayrollZusMonth filters the items and groups them by person
 * and insurance title. For PIT-11, PayrollPit11 selects the person's approved items paid in the
 * year, splits each between taxable rows and exempt sums, then adds the opening data. Both go by
 * pay date, but only the ZUS side accepts an item without one, by its list's month.
 */
#include "payroll/declarations/uPayrollDeclarations.h"

#include "payroll/model/uCivilContractCalc.h"
#include "payroll/model/uPayrollMonth.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QDate>

namespace {

// Feeds both a person's report and the month's totals, so the two are summed from the same fields.
// The insurance title is overwritten, not summed, so a sum that mixes titles must have it cleared
// afterwards.
void AddItemAmounts(TContractZusReport& AReport, const TPayrollItem& AItem)
{
    AReport.Insurance = TContractInsurance::ciObligatory;
    AReport.InsuranceCode = AItem.InsuranceCode;
    AReport.PensionBase += AItem.PensionBase;
    AReport.SocialBase += AItem.SocialBase;
    AReport.HealthBase += AItem.HealthBase;
    AReport.PensionInsured += AItem.PensionInsured;
    AReport.PensionPayer += AItem.PensionPayer;
    AReport.DisabilityInsured += AItem.DisabilityInsured;
    AReport.DisabilityPayer += AItem.DisabilityPayer;
    AReport.Sickness += AItem.Sickness;
    AReport.Accident += AItem.Accident;
    AReport.LaborFund += AItem.LaborFund;
    AReport.Fgsp += AItem.Fgsp;
    AReport.Health += AItem.Health; // not HealthFull: the part the payer remits
    ++AReport.BillCount;
}

// Young up to and including the 26th birthday.
bool Youth(const TContractPerson& APerson, TDateTime ADate) { return IsAtMost26(APerson.BirthDate, ADate); }

} // namespace

// Amounts add up but the work time is replaced, so the order of the items decides which fraction
// the report keeps.
void TPayrollZusReport::AddItem(const TPayrollItem& AItem)
{
    AddItemAmounts(Report, AItem);
    WorkTimeNumerator = AItem.WorkTimeNumerator;
    WorkTimeDenominator = AItem.WorkTimeDenominator;
}

// The filters run in order: month, approval, bases. Drafts of other months are therefore not
// counted, while a draft of this month counts even with zero bases. An item of January's list paid
// on 5 February belongs to February.
TPayrollZusMonth BuildPayrollZusMonth(const TContractPersons& APersons, const TPayrollItems& AItems, int AYear, int AMonth)
{
    TPayrollZusMonth r;
    r.Year = AYear;
    r.Month = AMonth;
    for (const TPayrollItem& item : AItems) {
        // The base of a month is what is paid in it; a draft without a pay date yet counts in its list's month.
        const bool inMonth = item.PaymentDate != 0 ? DateInMonth(item.PaymentDate, AYear, AMonth)
                                                   : item.Year == AYear && item.Month == AMonth;
        if (!inMonth)
            continue;
        if (item.PayrollStatus != TPayrollStatus::prsApproved) {
            ++r.DraftCount;
            continue;
        }
        // One non-zero base is enough: an item with only a health base is still reported.
        if (item.SocialBase.IsZero() && item.HealthBase.IsZero())
            continue;
        // Person and title together form the key: two titles give a person two reports, and two
        // items under one title share a report.
        int i = -1;
        for (int k = 0; k < r.Reports.size(); ++k)
            if (r.Reports[k].Report.Person.Id == item.PersonId && r.Reports[k].Report.InsuranceCode == item.InsuranceCode) {
                i = k;
                break;
            }
        if (i < 0) {
            TPayrollZusReport report;
            // A person missing from the list still gets a report holding just the id, which the
            // search above needs to match that person's later items.
            const int p = TContractPersonArrayHelper::IndexOf(APersons, item.PersonId);
            if (p >= 0)
                report.Report.Person = APersons[p];
            else
                report.Report.Person.Id = item.PersonId;
            report.Report.InsuranceCode = item.InsuranceCode;
            r.Reports.append(report);
            i = int(r.Reports.size()) - 1;
        }
        r.Reports[i].AddItem(item);
        AddItemAmounts(r.Totals, item);
    }
    // AddItemAmounts left the last item's title here, but the totals span all titles.
    r.Totals.InsuranceCode.clear();
    return r;
}

TPayrollZusMonth PayrollZusMonth(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear, int AMonth)
{
    return BuildPayrollZusMonth(ARepository.GetEmployees(ACompanyId, true), ARepository.GetCompanyItems(ACompanyId, AYear), AYear,
                                AMonth);
}

// Youth relief has its own sums, while the return, family and senior reliefs share theirs and are
// told apart only by the flags.
void TPayrollPit11::AddExempt(TBillRelief ARelief, Currency AAmount, bool AMaternity)
{
    // Leaving here keeps a zero amount from raising a relief flag; PayrollPit11 passes both parts
    // of an exempt amount, and either may be zero.
    if (AAmount <= Currency())
        return;
    switch (ARelief) {
    case brYouth:
        (AMaternity ? ExemptYouthMaternity : ExemptYouth) += AAmount;
        return;
    case brReturn:
    case brFamily:
    case brSenior:
        (AMaternity ? ExemptOtherMaternity : ExemptOther) += AAmount;
        if (ARelief == brReturn)
            ExemptReturn = true;
        else if (ARelief == brFamily)
            ExemptFamily = true;
        else
            ExemptSenior = true;
        return;
    default:
        return;
    }
}

TPit11Row TPayrollPit11::EmploymentTotal() const
{
    TPit11Row r = Employment;
    r.AddRow(EmploymentYouth);
    r.AddRow(EmploymentSenior);
    return r;
}

// Unlike EmploymentTotal, this takes in the maternity rows and other sources, because PayrollPit11
// splits an item's tax among all of them.
Currency TPayrollPit11::TotalAdvance() const
{
    return Employment.Advance + EmploymentYouth.Advance + EmploymentSenior.Advance + Maternity.Advance + MaternityYouth.Advance +
           MaternitySenior.Advance + OtherSources.Advance;
}

Currency CopyrightShare(const TEmploymentContracts& AContracts, const TPayrollItem& AItem, Currency ARevenue)
{
    if (AItem.CopyrightCosts <= Currency())
        return {};
    for (const TEmploymentContract& c : AContracts)
        if (c.Id == AItem.ContractId)
            return RoundMoney(Currency::MulDiv(ARevenue, c.CopyrightPercent, 100, TRoundingMode::HalfEven));
    return {};
}

int EmploymentCostsCode(const TEmploymentContracts& AContracts, const QList<qint32>& AIds)
{
    TEmploymentContracts chosen;
    for (const TEmploymentContract& c : AContracts)
        if (AIds.contains(c.Id))
            chosen.append(c);
    if (chosen.isEmpty())
        return 0;
    static const TDateTime OpenEnd = EncodeDate(2099, 12, 31);
    // An open-ended contract has end date 0, which would compare as earlier than every start and
    // hide its overlaps.
    const auto endOf = [](const TEmploymentContract& c) { return c.EndDate == 0 ? OpenEnd : c.EndDate; };
    bool overlap = false;
    bool increased = false;
    for (int i = 0; i < chosen.size(); ++i) {
        increased = increased || chosen[i].CostsKind == TEmploymentCostsKind::eckIncreased;
        // Both ends are inclusive: a contract ending 31 May does not overlap one starting 1 June,
        // but does overlap one starting 31 May.
        for (int j = i + 1; j < chosen.size(); ++j)
            overlap = overlap || (endOf(chosen[i]) >= chosen[j].StartDate && endOf(chosen[j]) >= chosen[i].StartDate);
    }
    // Two overlapping contracts, one with increased costs, give 1 + 1 + 2 = 4; contracts that only
    // follow one another stay at 1.
    return 1 + (overlap ? 1 : 0) + (increased ? 2 : 0);
}

TPayrollPit11 PayrollPit11(const TContractPerson& APerson, const TPayrollItems& AItems, const TEmploymentContracts& AContracts,
                           const TPayrollOpenings& AOpenings, int AYear)
{
    TPayrollPit11 r;
    r.Year = AYear;
    r.Person = APerson;
    TPayrollItems items;
    for (const TPayrollItem& item : AItems)
        if (item.PersonId == APerson.Id && item.PayrollStatus == TPayrollStatus::prsApproved && item.PaymentDate != 0 &&
            ToQDate(item.PaymentDate).year() == AYear)
            items.append(item);
    // Needs its own pass: a single senior item opens the senior rows to every item paid after
    // retirement age, including those earlier in the list.
    bool seniorCase = false;
    for (const TPayrollItem& item : items)
        seniorCase = seniorCase || item.Relief == brSenior;

    QList<qint32> contractIds;
    for (const TPayrollItem& item : items) {
        ++r.ItemCount;
        if (!contractIds.contains(item.ContractId))
            contractIds.append(item.ContractId);
        r.Health += item.Health;
        // ExemptRevenue includes the exempt maternity pay, so that part is split off and booked
        // apart.
        if (item.ExemptRevenue > Currency()) {
            r.AddExempt(item.Relief, item.ExemptRevenue - item.MaternityExempt, false);
            r.AddExempt(item.Relief, item.MaternityExempt, true);
            r.SocialExempt += item.InsuredSocial() - item.DeductedSocial;
        }
        if (item.Benefit > Currency())
            r.OtherSources.Add(item.Benefit, {}, item.BenefitTax);
        // Age is judged on each pay date, so one person's items can fall into different rows
        // within a year. Youth wins over senior.
        const bool youth = Youth(APerson, item.PaymentDate);
        const bool senior = seniorCase && ReachedRetirementAge(APerson, item.PaymentDate);
        const Currency maternity = item.Maternity - item.MaternityExempt;
        if (maternity > Currency())
            (youth ? r.MaternityYouth : senior ? r.MaternitySenior : r.Maternity).Add(maternity, {}, item.MaternityTax);
        // Takes out what is booked elsewhere. With TaxRevenue 6000, ExemptRevenue 1000 (400 of it
        // maternity), Benefit 500 and Maternity 1000, the taxable maternity is 600 and 3900
        // remains as employment revenue.
        const Currency revenue = item.TaxRevenue - item.ExemptRevenue - item.Benefit - maternity;
        const Currency advance = item.Tax - item.BenefitTax - item.MaternityTax;
        if (revenue > Currency()) {
            const Currency copyright = CopyrightShare(AContracts, item, revenue);
            const Currency copyrightCosts = copyright > Currency() ? item.CopyrightCosts : Currency();
            TPit11Row& row = youth ? r.EmploymentYouth : senior ? r.EmploymentSenior : r.Employment;
            row.Add(revenue, item.Costs, advance);
            row.AddCopyright(copyright, copyrightCosts);
            ((youth || senior) ? r.SocialYouthSenior : r.SocialDeductible) += item.DeductedSocial;
        }
    }

    const int o = TPayrollOpeningArrayHelper::IndexOf(AOpenings, APerson.Id, AYear);
    if (o >= 0) {
        const TPayrollOpening& opening = AOpenings[o];
        r.Opening = true;
        r.Health += opening.Health;
        if (opening.ExemptRevenue > Currency())
            r.AddExempt(opening.Relief, opening.ExemptRevenue, false);
        r.SocialExempt += opening.SocialExempt;
        // The opening is one lump sum, so the age on this single day puts all of it into one row.
        const TDateTime day = opening.LastPriorDay();
        const bool youth = Youth(APerson, day);
        const bool senior = !youth && (seniorCase || opening.Relief == brSenior) && ReachedRetirementAge(APerson, day);
        TPit11Row& row = youth ? r.EmploymentYouth : senior ? r.EmploymentSenior : r.Employment;
        row.Add(opening.Revenue, opening.Costs, opening.Advance);
        row.AddCopyright(opening.CopyrightRevenue, opening.CopyrightCosts);
        ((youth || senior) ? r.SocialYouthSenior : r.SocialDeductible) += opening.SocialDeducted;
    }
    // Only contracts of the selected items count; with opening data alone the list is empty and
    // the code is 0.
    r.CostsCode = EmploymentCostsCode(AContracts, contractIds);
    return r;
}
