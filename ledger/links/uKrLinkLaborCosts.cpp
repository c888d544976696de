/*
 * Gathers a company's labour costs for a range of months from payroll lists, contract bills and
 * the payer's monthly contributions, and marks which are paid. KrPayrollLaborCostReads wraps the
 * payroll repository in callables, and the source reads only through these and the connection.
 * GetLaborCosts drives the rest: it filters by month, builds the costs and sorts them. Wages take
 * their payment from the list or bill itself, while PPK and contribution costs get theirs in
 * ApplyPayment, from the optional lookup or else from the stored transfers.
 */
#include "ledger/links/uKrLinkLaborCosts.h"

#include "finance/transfers/uMonthTransferStatus.h"
#include "ledger/links/uKrContractBillSource.h"
#include "ledger/links/uKrPayrollSource.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/declarations/uPayerDeclarations.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <algorithm>

namespace {

// Numbers months without a gap at the year's end, so ranges compare as plain integers: December
// 2024 is 24300 and January 2025 is 24301.
int LaborMonthIndex(int AYear, int AMonth) { return AYear * 12 + AMonth; }

void LaborYearMonth(TDateTime ADate, int& AYear, int& AMonth)
{
    const QDate d = ToQDate(DateOf(ADate));
    AYear = d.year();
    AMonth = d.month();
}

} // namespace

// The callables keep the bare repository pointer, so the repository must outlive them and the
// source built on them. The connection is not tested here; the source's constructor refuses a null
// one.
TKrLaborCostReads KrPayrollLaborCostReads(TPayrollRepository* APayroll, TDbConnection* AConnection)
{
    if (!APayroll)
        throw EArgumentNilException(QStringLiteral("Koszty pracy wymagają repozytorium kadr."));
    TKrLaborCostReads r;
    r.Payrolls = [APayroll](qint32 ACompanyId, TDateTime AFrom, TDateTime ATo) { return APayroll->GetPayrolls(ACompanyId, AFrom, ATo); };
    r.Items = [APayroll](qint32 APayrollId) { return APayroll->GetItems(APayrollId); };
    r.BillsOfYear = [APayroll](qint32 ACompanyId, int AYear) {
        return APayroll->Persons().GetBills(ACompanyId, TContractBillFilter::ForMonth(AYear, 0));
    };
    r.PayerSettings = [APayroll](qint32 ACompanyId) { return APayroll->Persons().GetPayerSettings(ACompanyId); };
    r.PayerContributions = [APayroll](qint32 ACompanyId, int AYear, int AFromMonth, int AToMonth) {
        QList<TKrLaborZusTotals> result;
        // Keeps one entry per month in the order received, because GetLaborCosts matches entries
        // to months by position. FEP lies on the month itself, not among its totals.
        for (const TPayerZusMonth& m : TPayerDeclarations::ZusMonths(*APayroll, ACompanyId, AYear, AFromMonth, AToMonth)) {
            TKrLaborZusTotals t;
            t.PensionPayer = m.Totals.PensionPayer;
            t.DisabilityPayer = m.Totals.DisabilityPayer;
            t.Accident = m.Totals.Accident;
            t.LaborFund = m.Totals.LaborFund;
            t.Fgsp = m.Totals.Fgsp;
            t.Fep = m.Fep;
            result.append(t);
        }
        return result;
    };
    r.Connection = AConnection;
    return r;
}

TKrLaborCostSource::TKrLaborCostSource(TKrLaborCostReads AReads) : FReads(std::move(AReads))
{
    // Tests the member, since the parameter has been moved from. Refusing an empty callable here
    // keeps GetLaborCosts from failing halfway through.
    if (!FReads.Payrolls || !FReads.Items || !FReads.BillsOfYear || !FReads.PayerSettings || !FReads.PayerContributions ||
        !FReads.Connection)
        throw EArgumentNilException(QStringLiteral("Koszty pracy wymagają repozytorium kadr."));
}

// The result says whether the month has transfers at all, which is separate from their being paid;
// the date tells the latter.
bool TKrLaborCostSource::TransferPayment(qint32 ACompanyId, TKrLaborCostKind AKind, int AYear, int AMonth, TDateTime& APaidDate)
{
    const TMonthTransferStatus s = AKind == klcPpkEmployer ? PpkMonthTransferStatus(*FReads.Connection, ACompanyId, AYear, AMonth)
                                                           : ZusMonthTransferStatus(*FReads.Connection, ACompanyId, AYear, AMonth);
    // One transfer not yet exported keeps the date at 0: with two transfers and one exported, the
    // payment is known but the cost stays unpaid.
    APaidDate = s.AllExported() ? s.LastExecution : 0;
    return s.TableFound && s.Count > 0;
}

// Kind and Amount must be set before the call, as the kind picks the transfers and the amount is
// taken over whole as paid. There is no part payment: with a date the full amount is paid, without
// one nothing is.
void TKrLaborCostSource::ApplyPayment(TKrLaborCost& ACost, qint32 ACompanyId, int AYear, int AMonth)
{
    TDateTime paid = 0;
    ACost.PaymentKnown = FPaymentLookup ? FPaymentLookup(ACompanyId, ACost.Kind, AYear, AMonth, paid)
                                        : TransferPayment(ACompanyId, ACost.Kind, AYear, AMonth, paid);
    ACost.PaidDate = ACost.PaymentKnown ? DateOf(paid) : 0;
    ACost.PaidAmount = ACost.PaidDate != 0 ? ACost.Amount : Currency();
}

void TKrLaborCostSource::AddPayerContributions(TKrLaborCosts& ACosts, qint32 ACompanyId, int AYear, int AMonth, Currency ATotal)
{
    if (ATotal.IsZero())
        return;
    TKrLaborCost cost;
    cost.Kind = klcPayerContributions;
    cost.Source = kskZus;
    // Year and month make up the id of the contributions: March 2025 gives 202503.
    cost.SourceId = AYear * 100 + AMonth;
    cost.Number = Format(QStringLiteral("DRA %.2d/%d"), AMonth, AYear);
    cost.Year = AYear;
    cost.Month = AMonth;
    cost.DueDate = KrPayrollZusDeadline(AYear, AMonth);
    cost.Amount = ATotal;
    cost.Description = Format(QStringLiteral("Składki płatnika (ZUS, FP, FS, FGŚP, FEP) - DRA za %.2d.%d"), AMonth, AYear);
    ApplyPayment(cost, ACompanyId, AYear, AMonth);
    ACosts.append(cost);
}

TKrLaborCosts TKrLaborCostSource::GetLaborCosts(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrLaborCosts result;
    // An end date of 0 also stops here, because a set start date is later than it.
    if (ADateFrom == 0 || DateOf(ADateFrom) > DateOf(ADateTo))
        return result;
    int fromYear = 0, fromMonth = 0, toYear = 0, toMonth = 0;
    LaborYearMonth(ADateFrom, fromYear, fromMonth);
    LaborYearMonth(ADateTo, toYear, toMonth);
    const int first = LaborMonthIndex(fromYear, fromMonth);
    const int last = LaborMonthIndex(toYear, toMonth);
    // Whole months count whatever the days: 15 March to 2 April takes in all of March and April.
    const auto inRange = [&](int AYear, int AMonth) {
        const int m = LaborMonthIndex(AYear, AMonth);
        return m >= first && m <= last;
    };

    const TContractPayerSettings settings = FReads.PayerSettings(ACompanyId);

    // No dates are passed, since the range applies to the month a list is for and not to the day
    // it was paid.
    for (const TPayroll& list : FReads.Payrolls(ACompanyId, 0, 0)) {
        if (list.Status != TPayrollStatus::prsApproved || !inRange(list.Year, list.Month))
            continue;
        Currency wages, ppk;
        for (const TPayrollItem& item : FReads.Items(list.Id)) {
            wages += TKrPayrollSource::PersonAmounts(item).Wages;
            ppk += item.PpkEmployerTotal();
        }
        TKrLaborCost cost;
        cost.Kind = klcWages;
        cost.Source = kskPayroll;
        cost.SourceId = list.Id;
        cost.Number = list.Number;
        cost.Year = list.Year;
        cost.Month = list.Month;
        cost.DueDate = TKrPayrollSource::WagesDeadline(settings, list.Year, list.Month);
        cost.PaymentKnown = list.PaymentDate != 0;
        cost.PaidDate = DateOf(list.PaymentDate);
        cost.Amount = wages;
        cost.PaidAmount = list.PaymentDate != 0 ? wages : Currency();
        cost.Description = Format(QStringLiteral("Wynagrodzenia - lista płac %s za %.2d.%d"), list.Number, list.Month, list.Year);
        // The cost is filled in even when the wages are zero, because the PPK cost below is copied
        // from it.
        if (!wages.IsZero())
            result.append(cost);
        // The PPK deadline depends on the month of payment, so a list without a payment date gives
        // no PPK cost yet.
        if (!ppk.IsZero() && list.PaymentDate != 0) {
            int payYear = 0, payMonth = 0;
            LaborYearMonth(list.PaymentDate, payYear, payMonth);
            // The copy keeps the list's own month; only the deadline and the payment look-up use
            // the month of payment. A December 2024 list paid on 10 January 2025 stays a December
            // cost, with its deadline reckoned from January 2025.
            TKrLaborCost p = cost;
            p.Kind = klcPpkEmployer;
            p.Amount = ppk;
            p.DueDate = KrPayrollZusDeadline(payYear, payMonth);
            p.Description = Format(QStringLiteral("Wpłaty PPK pracodawcy - lista płac %s za %.2d.%d"), list.Number, list.Month, list.Year);
            ApplyPayment(p, ACompanyId, payYear, payMonth);
            result.append(p);
        }
    }

    // Bills of the year before and after too: a bill paid in January may belong to December.
    for (int year = fromYear - 1; year <= toYear + 1; ++year) {
        for (const TContractBill& bill : FReads.BillsOfYear(ACompanyId, year)) {
            // The due month decides whether the bill is in range, not the year it was read under.
            const TDateTime due = TKrContractBillSource::DueMonthOf(bill);
            if (bill.Status != cbsApproved || due == 0)
                continue;
            int dueYear = 0, dueMonth = 0;
            LaborYearMonth(due, dueYear, dueMonth);
            if (!inRange(dueYear, dueMonth))
                continue;
            TKrLaborCost cost;
            cost.Kind = klcContractWages;
            cost.Source = kskContractBill;
            cost.SourceId = bill.Id;
            cost.Number = bill.Number;
            cost.PersonId = bill.PersonId;
            cost.PersonName = bill.PersonName;
            cost.Year = dueYear;
            cost.Month = dueMonth;
            cost.DueDate = DateOf(bill.PaymentDate);
            // A bill counts as paid in full on its payment date, with no look-up of transfers.
            cost.PaidDate = cost.DueDate;
            cost.PaymentKnown = true;
            cost.Amount = bill.Gross;
            cost.PaidAmount = bill.Gross;
            cost.Description = Format(QStringLiteral("Wynagrodzenie - rachunek %s do umowy %s (%s)"), bill.Number, bill.ContractNumber,
                                      bill.PersonName);
            result.append(cost);
            const Currency ppk = bill.PpkEmployerTotal();
            if (!ppk.IsZero()) {
                int payYear = 0, payMonth = 0;
                LaborYearMonth(bill.PaymentDate, payYear, payMonth);
                TKrLaborCost p = cost;
                p.Kind = klcPpkEmployer;
                p.Amount = ppk;
                p.DueDate = KrPayrollZusDeadline(payYear, payMonth);
                p.Description = Format(QStringLiteral("Wpłaty PPK podmiotu zatrudniającego - rachunek %s (%s)"), bill.Number, bill.PersonName);
                // Replaces the paid marks copied from the bill's wages, which say nothing about
                // the PPK transfer.
                ApplyPayment(p, ACompanyId, payYear, payMonth);
                result.append(p);
            }
        }
    }

    for (int year = fromYear; year <= toYear; ++year) {
        // Only the first and last years are cut: November 2024 to February 2025 asks for months 11
        // to 12 of 2024 and then 1 to 2 of 2025.
        const int from = year == fromYear ? fromMonth : 1;
        const int to = year == toYear ? toMonth : 12;
        const QList<TKrLaborZusTotals> months = FReads.PayerContributions(ACompanyId, year, from, to);
        // The entries carry no month of their own, so a missing one would shift later amounts to
        // the wrong month. The call fails as a whole instead.
        if (months.size() != to - from + 1)
            throw ERangeError(
                Format(QStringLiteral("Składki płatnika za %d: %d miesięcy zamiast %d."), year, months.size(), to - from + 1));
        for (int month = from; month <= to; ++month)
            AddPayerContributions(result, ACompanyId, year, month, months[month - from].Total());
    }

    // Orders by month, kind, due day and number, ignoring the number's case. The sort is stable,
    // so costs equal in all four keep the order in which they were gathered.
    std::stable_sort(result.begin(), result.end(), [](const TKrLaborCost& A, const TKrLaborCost& B) {
        const int a = LaborMonthIndex(A.Year, A.Month), b = LaborMonthIndex(B.Year, B.Month);
        if (a != b)
            return a < b;
        if (A.Kind != B.Kind)
            return A.Kind < B.Kind;
        const TDateTime da = DateOf(A.DueDate), db = DateOf(B.DueDate);
        if (da != db)
            return da < db;
        return A.Number.compare(B.Number, Qt::CaseInsensitive) < 0;
    });
    return result;
}
