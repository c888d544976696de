/*
 * Gathers a person's payroll items, openings, contracts and other bills around one civil-contract
 * bill and turns them into totals relative to its payment day. One adapter puts them into the
 * calculation context; the other splits enforcement deductions over the bill's net, so that net
 * must already be calculated. Neither stores anything itself: results leave through the context or
 * the returned list. What counts as before the bill is decided by month, by day or by bill id,
 * depending on the total.
 */
#include "payroll/storage/uPayrollContractAdapters.h"

#include "payroll/storage/uPayrollAdditionsLink.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/DateTime.h"

#include <QDate>
#include <algorithm>
#include <limits>

namespace {

int BillYearMonth(TDateTime ADay)
{
    const QDate d = ToQDate(ADay);
    // 20 March 2024 gives 202403, so a plain comparison orders months across a year's end: 202312
    // is below 202401.
    return d.year() * 100 + d.month();
}

// A bill not stored yet comes after every stored one of its day.
qint32 BillKey(qint32 AId)
{
    return AId == 0 ? std::numeric_limits<qint32>::max() : AId;
}

Currency ItemDeducted(const TPayrollItem& AItem, qint32 ATitleId)
{
    Currency sum;
    for (const TItemDeduction& d : AItem.Deductions)
        if (d.TitleId == ATitleId)
            sum += d.Amount;
    return sum;
}

} // namespace

// The year and month totals are added to what the context already holds, so a second call on the
// same context would count them twice; the PPK rates are assigned instead.
void TPayrollContractIncome::AddTo(const TContractBill& ABill, TContractCalcContext& AContext)
{
    if (ABill.PersonId == 0)
        return;
    TPayrollRepository& repo = FRepository;
    const qint32 personId = ABill.PersonId;
    const TDateTime paid = DateOf(ABill.PaymentDate);
    const int year = ToQDate(paid).year();
    const int key = BillYearMonth(paid);

    const TPayrollItems items = repo.PersonItems(personId);
    for (const TPayrollItem& X : items) {
        // Items count in the ZUS month they are paid in.
        const int itemPaid = X.PaymentDate != 0 ? BillYearMonth(DateOf(X.PaymentDate)) : 0;
        // For a bill paid on 20 March, an item paid that February counts here; one paid on 5 March
        // does not, but goes into MonthEmploymentBase.
        if (X.PaymentDate != 0 && ToQDate(X.PaymentDate).year() == year && itemPaid < key)
            AContext.YearPensionBaseBefore += X.PensionBase + X.MaternityPensionBase;
        if (itemPaid == key)
            AContext.MonthEmploymentBase += X.SocialBase;
        // Here the day decides, not the month: the item of 5 March counts as before, one paid on
        // 20 March itself does not.
        if (X.PaymentDate != 0 && ToQDate(X.PaymentDate).year() == year && DateOf(X.PaymentDate) < paid) {
            AContext.YearCopyrightCostsBefore += X.CopyrightCosts;
            AContext.YearExemptBefore += X.ExemptRevenue;
            if (TPayrollRepository::SameMonth(X.PaymentDate, paid))
                AContext.MonthPit2Before += X.Pit2Reduction;
        }
    }
    for (const TPayrollOpening& O : repo.PersonOpenings(personId))
        if (O.Year == year) {
            AContext.YearPensionBaseBefore += O.PensionBase;
            AContext.YearCopyrightCostsBefore += O.CopyrightCosts;
            AContext.YearExemptBefore += O.ExemptRevenue;
        }

    // Without a start the period begins on the payment day, and without an end it is just its
    // first day. An employment touching either edge counts as overlapping, and an end date of 0 as
    // open.
    const TDateTime from = ABill.PeriodFrom != 0 ? DateOf(ABill.PeriodFrom) : paid;
    const TDateTime to = ABill.PeriodTo != 0 ? DateOf(ABill.PeriodTo) : from;
    for (const TEmploymentContract& c : repo.GetContracts(ABill.CompanyId, personId))
        if (DateOf(c.StartDate) <= to && (c.EndDate == 0 || DateOf(c.EndDate) >= from))
            AContext.EmployedByPayer = true;

    TContractPerson person;
    // An unknown person keeps the totals added above but leaves the PPK fields untouched.
    if (!repo.Persons().FindPerson(personId, person))
        return;
    const TPpkSettingsList settings = repo.GetPpkSettings(ABill.CompanyId);
    const TPpkMembers members = repo.GetPpkMembers(ABill.CompanyId, personId);
    const TPayrollAdditionsLink& link = TPayrollAdditionsLink::Global();
    const TPpkExclusions excluded = PpkRefundsOf(link.PersonRefundExclusions, repo.Connection(), personId);
    const bool refunded = ABill.Status == cbsApproved && ABill.Id != 0
                          && PpkRefundsOf(link.PersonRefundSources, repo.Connection(), personId).HasBill(ABill.Id);
    const TPpkRates rates = refunded ? CalcPpkRatesBeforeResignation(members, settings, person, paid)
                                     : CalcPpkRates(members, settings, person, paid);
    AContext.PpkActive = rates.Active;
    AContext.PpkEmployeeBasic = rates.EmployeeBasic;
    AContext.PpkEmployeeExtra = rates.EmployeeExtra;
    AContext.PpkEmployerBasic = rates.EmployerBasic;
    AContext.PpkEmployerExtra = rates.EmployerExtra;
    AContext.PpkIncomeSameMonth = PpkSettingsOn(settings, paid).IncomeMoment == TPpkIncomeMoment::pimSameMonth;

    for (const TPayrollItem& X : items)
        if (X.PaymentDate != 0 && TPayrollRepository::SameMonth(X.PaymentDate, paid))
            AContext.MonthPpkBaseOther += X.PpkBase;
    // A bill paid in January looks back to December of the year before. addMonths may shorten the
    // day, as from 31 March to the end of February, but only the month is compared.
    const TDateTime previousMonth = DateTimeFromQDate(ToQDate(paid).addMonths(-1));
    bool earlierInMonth = false;
    Currency previousTotal;
    for (const TContractBill& B : repo.BillsOfPerson(personId)) {
        if (ABill.Id != 0 && B.Id == ABill.Id)
            continue;
        if (B.PaymentDate == 0)
            continue;
        if (TPayrollRepository::SameMonth(B.PaymentDate, paid)) {
            AContext.MonthPpkBaseOther += B.PpkBase;
            // Of bills 11 and 12 paid on one day, 11 comes first and 12 sees an earlier one. A
            // bill not stored yet has id 0 and comes after the others of its day.
            if (DateOf(B.PaymentDate) < paid || (DateOf(B.PaymentDate) == paid && (ABill.Id == 0 || B.Id < ABill.Id)))
                earlierInMonth = true;
        }
        if (B.Status == cbsApproved && TPayrollRepository::SameMonth(B.PaymentDate, previousMonth) && !excluded.HasBill(B.Id))
            previousTotal += B.PpkEmployerTotal();
    }
    // Only the month's first bill carries the previous month's employer contributions as income.
    if (!AContext.PpkIncomeSameMonth && !earlierInMonth)
        AContext.PpkEmployerIncome = previousTotal;
}

TBillDeductions TPayrollBillDeductions::Allocate(const TContractBill& ABill, const TCivilContract& AContract, const TContractBills& AOtherBills)
{
    if (ABill.PersonId == 0 || ABill.Net <= Currency())
        return {};
    TPayrollRepository& repo = FRepository;
    const qint32 personId = ABill.PersonId;
    const TDateTime paid = DateOf(ABill.PaymentDate);

    TDeductionTitles titles;
    for (const TDeductionTitle& T :
         repo.QueryDeductionTitles(QStringLiteral("t.id_umowa_wykonawca = :id_osoby"), {QStringLiteral("id_osoby")}, {personId}, false))
        if (DeductionScopeCoversContracts(T.Scope) && DeductionKindIsEnforcement(T.Kind) && T.ActiveOn(paid))
            titles << T;
    if (titles.isEmpty())
        return {};

    // The caller's versions replace the stored bills of the same id, so their dates and deductions
    // are the ones counted. A bill with id 0, or one not in the person's list, is not added.
    TContractBills bills = repo.BillsOfPerson(personId);
    for (TContractBill& B : bills)
        for (const TContractBill& O : AOtherBills)
            if (O.Id != 0 && O.Id == B.Id)
                B = O;
    TContractBills earlier;
    for (const TContractBill& B : bills) {
        if (B.Id == ABill.Id || B.PaymentDate == 0)
            continue;
        const TDateTime day = DateOf(B.PaymentDate);
        if (day < paid || (day == paid && BillKey(B.Id) < BillKey(ABill.Id)))
            earlier << B;
    }

    const TPayrollItems items = repo.PersonItems(personId);
    TDeductionRequests requests;
    for (const TDeductionTitle& T : titles) {
        TDeductionRequest r;
        r.Title = T;
        // A title with 300 deducted before, 100 taken by last month's item and 50 by an earlier
        // bill of this month ends with 450 before and 50 in the month.
        r.DeductedBefore = T.PriorDeducted;
        for (const TPayrollItem& X : items) {
            if (X.PaymentDate == 0 || DateOf(X.PaymentDate) >= paid)
                continue;
            const Currency amount = ItemDeducted(X, T.Id);
            r.DeductedBefore += amount;
            if (TPayrollRepository::SameMonth(X.PaymentDate, paid))
                r.DeductedInMonth += amount;
        }
        for (const TContractBill& B : earlier) {
            const Currency amount = TBillDeductionArrayHelper::TotalOfTitle(B.Deductions, T.Id);
            r.DeductedBefore += amount;
            if (TPayrollRepository::SameMonth(B.PaymentDate, paid))
                r.DeductedInMonth += amount;
        }
        requests << r;
    }

    TDeductionMonth month;
    Currency free;
    // For an unprotected contract the month's figures and the free amount stay at their defaults,
    // and the allocation is told so by its flag.
    if (AContract.EnforcementProtected) {
        const TCivilContracts contracts = repo.Persons().GetContracts(AContract.CompanyId, personId, 0);
        const auto isProtected = [&](qint32 AContractId) {
            return std::any_of(contracts.begin(), contracts.end(),
                               [&](const TCivilContract& C) { return C.Id == AContractId && C.EnforcementProtected; });
        };
        for (const TContractBill& B : earlier) {
            if (!TPayrollRepository::SameMonth(B.PaymentDate, paid) || !isProtected(B.ContractId))
                continue;
            // Earlier protected bills of the month bring their net before deductions and the
            // amounts taken, by kind, so the allocation can weigh the month as a whole and not
            // this bill alone.
            month.NetBefore += B.NetBeforeDeductions();
            for (const TBillDeduction& d : B.Deductions)
                month.Deducted[static_cast<size_t>(DeductionKindFromDb(d.KindCode))] += d.Amount;
        }
        free = repo.ContractFreeAmount(personId, paid);
    }

    TBillDeductions result;
    for (const TItemDeduction& d : AllocateContractDeductions(ABill.Net, AContract.EnforcementProtected, month, free, requests)) {
        TBillDeduction b;
        b.TitleId = d.TitleId;
        // The kind is stored as its database code, the form that DeductionKindFromDb reads back
        // above when this bill later counts as an earlier one.
        b.KindCode = DeductionKindToDb(d.Kind);
        b.Amount = d.Amount;
        b.Description = d.Description;
        result << b;
    }
    return result;
}
