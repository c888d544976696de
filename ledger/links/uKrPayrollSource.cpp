/*
 * Turns approved payrolls into ledger documents, one for each list. GetDocuments picks the lists
 * by posting date, reads their items and the payer's settings, and passes them to DocumentOf,
 * which splits each item with PersonAmounts and has the lines built from the result. The free date
 * functions at the top are shared: the ZUS and income-tax sources use them for month ends, range
 * tests and deadlines.
 */
#include "ledger/links/uKrPayrollSource.h"

#include "db/uSessionUser.h"
#include "users/uUsers.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/model/uCivilContract.h"

#include "ledger/core/uKr.h"
#include "payroll/model/uPayrollMonth.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <QDate>
#include <algorithm>

TDateTime KrPayrollNextWorkingDay(TDateTime ADate)
{
    return NextBusinessDay(DateOf(ADate));
}

namespace {

// Going through QDate carries December into the next year: 2024, 12 and day 10 give 10 January
// 2025.
TDateTime PayrollNextMonthDay(int AYear, int AMonth, int ADay)
{
    const QDate next = QDate(AYear, AMonth, 1).addMonths(1);
    return EncodeDate(next.year(), next.month(), ADay);
}

} // namespace

TDateTime KrPayrollZusDeadline(int AYear, int AMonth) { return ZusPaymentDueDate(AYear, AMonth); }

TDateTime PitDeadline(int AYear, int AMonth) { return PitPaymentDueDate(AYear, AMonth); }

// Compares whole days with both ends included, so a time of day on either bound cuts nothing off.
// An unset date is in no range.
bool InDateRange(TDateTime ADate, TDateTime AFrom, TDateTime ATo)
{
    if (ADate == 0)
        return false;
    const TDateTime day = DateOf(ADate);
    return DateOf(AFrom) <= day && day <= DateOf(ATo);
}

TDateTime MonthEndDay(int AYear, int AMonth)
{
    const QDate first(AYear, AMonth, 1);
    return EncodeDate(AYear, AMonth, first.daysInMonth());
}

TKrPayrollSource::TKrPayrollSource(TPayrollRepository* APayroll, TKrPayrollPostingDate APostingDate)
    : FPayroll(APayroll), FPostingDate(APostingDate)
{
    if (!FPayroll)
        throw EArgumentNilException(QString::fromUtf8("Źródło list płac wymaga repozytorium kadr."));
}

// The payment date counts only when the setting asks for it and the list has one; a list not yet
// given a payment date falls back to its month's end.
TDateTime TKrPayrollSource::PostingDateOf(const TPayroll& APayroll) const
{
    if (FPostingDate == kpdPaymentDate && APayroll.PaymentDate != 0)
        return DateOf(APayroll.PaymentDate);
    return APayroll.MonthEnd();
}

// The earlier of the payer's own pay day and the 10th of the next month. For March, a pay day of
// 12 April gives 10 April, and one of 28 March stays.
TDateTime TKrPayrollSource::WagesDeadline(const TContractPayerSettings& ASettings, int AYear, int AMonth)
{
    return std::min(DateOf(ASettings.PayDateFor(AYear, AMonth)), PayrollNextMonthDay(AYear, AMonth, 10));
}

TKrHrPersonAmounts TKrPayrollSource::PersonAmounts(const TPayrollItem& AItem)
{
    TKrHrPersonAmounts a;
    a.PersonId = AItem.PersonId;
    a.PersonName = AItem.PersonName;
    // Benefits are capped at the gross so that wages do not fall below zero. A gross of 5000 with
    // benefits of 800 leaves wages of 4200; a gross of 700 with the same benefits gives 700 and 0.
    a.Benefits = RoundAmount(TPayComponentArrayHelper::BenefitTotal(AItem.Components) +
                             TPayComponentArrayHelper::MaternityTotal(AItem.Components) + AItem.ParentalTopUp);
    if (a.Benefits > AItem.Gross)
        a.Benefits = AItem.Gross;
    a.Wages = AItem.Gross - a.Benefits;
    a.InsuredZus = AItem.InsuredSocial();
    a.Health = AItem.Health;
    a.Tax = AItem.Tax;
    a.PpkEmployee = AItem.PpkEmployeeTotal();
    a.PpkEmployer = AItem.PpkEmployerTotal();
    // Splits deductions by who receives the money. If 300 goes to creditors and 100 to the
    // employer but the item's total is 450, the missing 50 is added below and the creditors' side
    // becomes 350, so the parts agree with the total.
    for (const TItemDeduction& d : AItem.Deductions) {
        if (DeductionKindPaysCreditor(d.Kind))
            a.DeductionsOther += d.Amount;
        else
            a.DeductionsEmployer += d.Amount;
    }
    // What the listed deductions do not explain goes to the creditors' side, as it may be below zero.
    if (a.Deductions() != AItem.DeductionTotal)
        a.DeductionsOther += AItem.DeductionTotal - a.Deductions();
    a.Net = AItem.Net;
    a.TripRefund = RoundAmount(TPayComponentArrayHelper::KindTotal(AItem.Components, TPayComponentKind::pckTripRefund));
    a.PpkRefund = RoundAmount(TPayComponentArrayHelper::KindTotal(AItem.Components, TPayComponentKind::pckPpkRefund));
    a.PayerZus = AItem.PayerSocial();
    a.LaborFund = AItem.LaborFund;
    a.Fgsp = AItem.Fgsp;
    a.Fep = AItem.Fep;
    return a;
}

// The issue and operation dates stay at the month's end; only the posting date follows the
// setting.
TKrSourceDocument TKrPayrollSource::DocumentOf(const TPayroll& APayroll, const TPayrollItems& AItems, TDateTime ADeadline) const
{
    TKrSourceDocument d;
    d.Kind = kskPayroll;
    d.Id = APayroll.Id;
    d.DocumentKind = QStringLiteral("LP");
    d.Number = APayroll.Number;
    d.IssueDate = APayroll.MonthEnd();
    d.OperationDate = d.IssueDate;
    d.PostingDate = PostingDateOf(APayroll);
    d.Description = Format(QString::fromUtf8("Lista płac %s za %s"), APayroll.Number, APayroll.PeriodText());
    if (!APayroll.Description.trimmed().isEmpty())
        d.Description += QStringLiteral(" - ") + APayroll.Description.trimmed();
    const auto attribute = [&](const char* AName, const QString& AText) {
        TKrNamedTextArrayHelper::Add(d.Attributes, {QString::fromLatin1(AName), AText});
    };
    attribute("RODZAJ", QStringLiteral("LISTA_PLAC"));
    attribute("MIESIAC", HrMonthKey(APayroll.Year, APayroll.Month));
    // TERMIN is the list's actual payment date and is absent without one, while TERMIN_WYPLATY
    // carries the latest day passed in by the caller.
    if (APayroll.PaymentDate != 0) {
        attribute("DATA_WYPLATY", HrDateText(APayroll.PaymentDate));
        attribute("TERMIN", HrDateText(APayroll.PaymentDate));
    }
    if (ADeadline != 0)
        attribute("TERMIN_WYPLATY", HrDateText(ADeadline));
    TKrHrPersonAmountsList amounts;
    for (const TPayrollItem& item : AItems)
        amounts.append(PersonAmounts(item));
    AddHrPersonLines(d, amounts, QStringLiteral("WYNAGRODZENIE"));
    return d;
}

TKrSourceDocuments TKrPayrollSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    bool settingsRead = false;
    TContractPayerSettings settings;
    for (const TPayroll& list : FPayroll->GetPayrolls(ACompanyId, 0, 0)) {
        // The range is tested on the posting date, not on the payroll month: when posting follows
        // payment, a March list paid on 10 April belongs to April.
        if (list.Status != TPayrollStatus::prsApproved || !InDateRange(PostingDateOf(list), ADateFrom, ADateTo))
            continue;
        // The settings are the same for the whole company, so they are read once, and not at all
        // when no list qualifies.
        if (!settingsRead) {
            settings = FPayroll->Persons().GetPayerSettings(ACompanyId);
            settingsRead = true;
        }
        // Declared outside the block so that the granted view right ends as soon as the items are
        // read, before the document is built.
        TPayrollItems items;
        {
            // The books post what the payroll approved under their own right: the list's items are read for them
            // (never for nobody signed in).
            const TCausedWriteScope books(GrantedRights(PayrollsFunction, {upView}));
            items = FPayroll->GetItems(list.Id);
        }
        result.append(DocumentOf(list, items, WagesDeadline(settings, list.Year, list.Month)));
    }
    return result;
}
