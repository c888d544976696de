// The calculation of one payroll item against the person's other items and bills: the orders of a person's
// items, the preparation from the contract and what other modules grant, the year's and month's totals
// before the item, and the pure calculation of the payroll model.

#include "payroll/storage/uPayrollRepository.h"

#include "payroll/model/uPayrollDeductions.h"
#include "payroll/storage/uPayrollAdditionsLink.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"

#include <QDate>
#include <limits>

namespace {

// Year x 100 + month of the day. Every item of the person is compared with each one calculated, so days from
// the epoch on are converted by arithmetic (the proleptic Gregorian calendar, as QDate's); earlier ones by QDate.
int YearMonthOf(TDateTime ADay)
{
    // Counts whole days from 1899-12-30, the zero of TDateTime. Days before it are negative and
    // integer division would round them towards zero, which is why they leave by the calendar
    // branch.
    const qint64 day = static_cast<qint64>(DateOf(ADay));
    if (day < 0) {
        int year = 0, month = 0, d = 0;
        DecodeDate(ADay, year, month, d);
        return year * 100 + month;
    }
    // Days since 0000-03-01: 1899-12-30 is day 693 899 of that count.
    const qint64 z = day + 693899;
    // Splits the days into 400-year cycles of 146097 days, then into the year of the cycle and the
    // day of that year. Day 0 gives z = 693899, era = 4, doe = 109511, yoe = 299 and doy = 304.
    // Years here start on 1 March, so a leap day is the last day of its year and shifts no month.
    const qint64 era = z / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March: 0 is March, 9 December, 10 January, 11 February. Day 0 has
    // doy 304, so mp = 1522 / 153 = 9, month 12, year 299 + 1600 = 1899 and the result 189912.
    // January and February belong to the next calendar year, hence the added 1.
    const qint64 mp = (5 * doy + 2) / 153;
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return year * 100 + month;
}

int YearOf(TDateTime ADay)
{
    // Integer division drops the month: 202403 gives 2024.
    return YearMonthOf(ADay) / 100;
}

TDateTime LastOfMonth(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, QDate(AYear, AMonth, 1).daysInMonth());
}

// An item of the array other than the one calculated: every stored one for a new item.
bool IsOther(const TPayrollItem& X, const TPayrollItem& AItem)
{
    // An unsaved item has no id to be recognised by, so it must not be in the array itself, or it
    // would be added to its own totals.
    return AItem.Id == 0 || X.Id != AItem.Id;
}

TPayComponents Called(const TAdditionComponents& ASlot, TPayrollRepository& ARepo, const TPayrollItem& AItem,
                      const TEmploymentContract& AContract, bool AMain)
{
    // Calling an empty std::function throws, so the slot is tested before the call.
    return ASlot ? ASlot(ARepo, AItem, AContract, AMain) : TPayComponents();
}

} // namespace

bool TPayrollRepository::SameMonth(TDateTime A, TDateTime B)
{
    // Called for every pair of a person's items: days over a month apart need no calendar.
    const TDateTime a = DateOf(A), b = DateOf(B);
    // Two days of one month are at most 30 apart, so this never rejects a matching pair. Close
    // pairs such as 31 January and 1 February still go to the calendar below.
    if (a - b > 31 || b - a > 31)
        return false;
    return YearMonthOf(a) == YearMonthOf(b);
}

// The last tie-break of both orders below: by payroll, then by item.
bool TPayrollRepository::CompareItemIds(const TPayrollItem& A, const TPayrollItem& B)
{
    // An id of 0 (not saved yet) counts as the largest, so a new item comes after the stored ones:
    // in payroll 7, item 0 follows item 12.
    const auto key = [](qint32 AId) { return AId == 0 ? std::numeric_limits<qint32>::max() : AId; };
    if (key(A.PayrollId) != key(B.PayrollId))
        return key(A.PayrollId) < key(B.PayrollId);
    return key(A.Id) < key(B.Id);
}

// The order by the month a list is for. CalculateWith uses it to decide which item of a month is
// the main one.
bool TPayrollRepository::CompareItemsByMonth(const TPayrollItem& A, const TPayrollItem& B)
{
    if (A.YearMonth() != B.YearMonth())
        return A.YearMonth() < B.YearMonth();
    if (DateOf(A.PaymentDate) != DateOf(B.PaymentDate))
        return DateOf(A.PaymentDate) < DateOf(B.PaymentDate);
    return CompareItemIds(A, B);
}

// The order in which money is paid out, used for what was earned or deducted before an item. A
// December list paid on 10 January comes after an item paid on 5 January; the list month decides
// only between items paid on the same day.
bool TPayrollRepository::CompareItemsByPayment(const TPayrollItem& A, const TPayrollItem& B)
{
    if (DateOf(A.PaymentDate) != DateOf(B.PaymentDate))
        return DateOf(A.PaymentDate) < DateOf(B.PaymentDate);
    if (A.YearMonth() != B.YearMonth())
        return A.YearMonth() < B.YearMonth();
    return CompareItemIds(A, B);
}

// Whether the month is exempt, either by the date set in the contract or by the 36 months that
// follow a return from maternity or parental leave. The contract's date is tried first, as it
// needs no query.
bool TPayrollRepository::FundsExemptIn(const TEmploymentContract& AContract, int AYear, int AMonth)
{
    // Comparing the first of the month keeps the whole month of the end date exempt: with 15 May,
    // May is exempt and June is not. A zero date means none is set.
    const TDateTime monthStart = EncodeDate(AYear, AMonth, 1);
    if (AContract.FundsExemptTo != 0 && monthStart <= DateOf(AContract.FundsExemptTo))
        return true;
    TAbsences leaves;
    // Only the leaves are read: every item of a person asks, and most absences are of other kinds.
    const QString leaveKinds = QStringLiteral("n.id_umowa_wykonawca = :id AND n.rodzaj IN (%1, %2)")
                                   .arg(AbsenceKindToDb(TAbsenceKind::akMaternity))
                                   .arg(AbsenceKindToDb(TAbsenceKind::akParentalLeave));
    // The query selects by kind only, and paternity leave is stored under the maternity kind, so
    // it is dropped here.
    for (const TAbsence& a : QueryAbsences(leaveKinds, QStringLiteral("id"), AContract.PersonId))
        if (a.Kind == TAbsenceKind::akParentalLeave || a.MaternityLeave != TMaternityLeave::mlPaternity)
            leaves << a;
    for (const TAbsence& a : leaves) {
        // A leave followed the next day by another is not a return to work. With maternity leave
        // to 31 March and parental leave from 1 April to 30 November, only 1 December opens a
        // period.
        const TDateTime back = DateOf(a.DateTo) + 1;
        if (std::any_of(leaves.begin(), leaves.end(), [&](const TAbsence& X) { return DateOf(X.DateFrom) == back; }))
            continue;
        // 36 months from the month after the return to work.
        const QDate first = ToQDate(back).addMonths(1);
        // Back on 15 May 2024: the period starts on 1 June 2024, and 35 months further is May
        // 2027, so it ends on 31 May 2027, both end months included.
        const TDateTime from = EncodeDate(first.year(), first.month(), 1);
        const QDate last = first.addMonths(35);
        if (monthStart >= from && monthStart <= LastOfMonth(last.year(), last.month()))
            return true;
    }
    return false;
}

// Adds the PPK rates, bases and income and the deduction requests to the context. The amounts are
// added to what the context holds, so it must be called once per context. AItem needs its person,
// status and day of payment set beforehand, since the run's data and the rates are looked up by
// them.
void TPayrollRepository::AddPpkAndDeductions(TPayrollCalcContext& AContext, const TPayrollItem& AItem, const TEmploymentContract& AContract,
                                             const TContractPerson& APerson, const TPayrollItems& AItems, const TContractBills& ABills)
{
    const TPpkSettingsList settings = RunPpkSettings(AContract.CompanyId);
    const TRunPersonData person = RunPersonData(AContract.CompanyId, AItem.PersonId);
    const TPpkExclusions& excluded = person.RefundsNotKept;
    // An approved item being refunded keeps the rates it had before the resignation of its month.
    const bool refunded = AItem.PayrollStatus == TPayrollStatus::prsApproved && AItem.Id != 0 && person.RefundSources.HasItem(AItem.Id);
    AContext.Ppk = refunded ? CalcPpkRatesBeforeResignation(person.Members, settings, APerson, AItem.PaymentDate)
                            : CalcPpkRates(person.Members, settings, APerson, AItem.PaymentDate);
    AContext.PpkIncomeSameMonth = PpkSettingsOn(settings, AItem.PaymentDate).IncomeMoment == TPpkIncomeMoment::pimSameMonth;

    // The other items and bills of the month give the PPK base and what was deducted before.
    const bool first = std::none_of(AItems.begin(), AItems.end(), [&](const TPayrollItem& X) {
        // CompareItemsByPayment also separates items paid on the same day, so of two stored ones
        // just one is the first and the previous month's contributions become income once.
        return IsOther(X, AItem) && SameMonth(X.PaymentDate, AItem.PaymentDate) && CompareItemsByPayment(X, AItem);
    });
    for (const TPayrollItem& X : AItems) {
        if (!IsOther(X, AItem) || !SameMonth(X.PaymentDate, AItem.PaymentDate))
            continue;
        // The base takes the month's other items whether paid before or after this one, while
        // DeductionMonth takes the earlier ones only.
        AContext.MonthPpkBaseOther += X.SocialBase;
        if (!first && CompareItemsByPayment(X, AItem))
            AContext.DeductionMonth.AddItem(X);
    }
    for (const TContractBill& B : ABills)
        if (SameMonth(B.PaymentDate, AItem.PaymentDate))
            AContext.MonthPpkBaseOther += B.PpkBase;

    // The month's first payout carries the employer contributions of the previous month as income.
    if (first) {
        // Qt shortens the day when the target month lacks it: 31 March gives the last day of
        // February, so no month is skipped.
        const TDateTime previousMonth = DateTimeFromQDate(ToQDate(AItem.PaymentDate).addMonths(-1));
        // The income moment is read for the day each contribution was paid with, not for this
        // item's day, so a change of settings between the two months does not alter it.
        // Contributions of items in the list of refunds not kept are left out.
        for (const TPayrollItem& X : AItems)
            if (IsOther(X, AItem) && X.PaymentDate != 0 && SameMonth(X.PaymentDate, previousMonth) && !excluded.HasItem(X.Id)
                && PpkSettingsOn(settings, X.PaymentDate).IncomeMoment == TPpkIncomeMoment::pimNextMonth)
                AContext.PpkEmployerIncome += X.PpkEmployerTotal();
    }

    const TDateTime paid = DateOf(AItem.PaymentDate);
    for (const TDeductionTitle& T : person.Titles) {
        if (!DeductionScopeCoversWages(T.Scope) || !T.ActiveOn(paid))
            continue;
        TDeductionRequest r;
        r.Title = T;
        // DeductedBefore runs over the title's whole life, DeductedInMonth over the month of
        // payment. With 500 deducted beforehand, 200 by an item paid in March and 100 by an
        // earlier one in April, another April item gets 800 and 100.
        r.DeductedBefore = T.PriorDeducted;
        for (const TPayrollItem& X : AItems) {
            if (!IsOther(X, AItem) || !CompareItemsByPayment(X, AItem))
                continue;
            // An item may carry several deductions of one title, so they are summed.
            Currency amount;
            for (const TItemDeduction& d : X.Deductions)
                if (d.TitleId == T.Id)
                    amount += d.Amount;
            r.DeductedBefore += amount;
            if (SameMonth(X.PaymentDate, paid))
                r.DeductedInMonth += amount;
        }
        for (const TContractBill& B : ABills) {
            // Bills have no place in the order of items, so one paid on the same day counts as
            // earlier. A bill without a day of payment has deducted nothing yet.
            if (B.PaymentDate == 0 || DateOf(B.PaymentDate) > paid)
                continue;
            const Currency amount = TBillDeductionArrayHelper::TotalOfTitle(B.Deductions, T.Id);
            r.DeductedBefore += amount;
            if (SameMonth(B.PaymentDate, paid))
                r.DeductedInMonth += amount;
        }
        AContext.Deductions << r;
    }
}

// Checks the item, optionally prepares its components, gathers the totals of the person's other
// items, bills and openings into a context, and hands it to CalculatePayrollItem. The checks come
// before the first write to AItem, so when one throws the item is unchanged. Without APrepare,
// ADays is not used and the components stay as the caller left them.
void TPayrollRepository::CalculateWith(TPayrollItem& AItem, const TPayrollItems& AItems, const TContractBills& ABills, bool APrepare,
                                       const TAbsenceDays& ADays)
{
    if (!FRates)
        throw EPayrollError(QStringLiteral("Brak stawek składek i podatku (moduł Wskaźniki) - nie można wyliczyć listy płac."));
    TEmploymentContract contract;
    if (!FindContract(AItem.ContractId, contract))
        throw EPayrollError(QStringLiteral("Nie znaleziono umowy o pracę pozycji listy płac."));
    TContractPerson person;
    if (!FindCalcPerson(contract.PersonId, person))
        throw EPayrollError(QStringLiteral("Nie znaleziono pracownika umowy o pracę."));
    if (AItem.Year == 0 || AItem.Month == 0 || AItem.PaymentDate == 0)
        throw EPayrollError(QStringLiteral("Pozycja bez miesiąca listy płac i dnia wypłaty - nie można jej wyliczyć."));
    AItem.PersonId = contract.PersonId;
    AItem.ContractNumber = contract.Number;
    AItem.PersonName = person.LastFirstName();

    const TDateTime monthStart = EncodeDate(AItem.Year, AItem.Month, 1);
    // Two sets of rates are in use: these for the month of the list, and paymentRates further down
    // for the day of payment.
    const TPayrollRates monthRates = RatesOnDay(monthStart);
    // Each year asked once per calculation, or once per recalculation run.
    QHash<int, bool> payerYears;
    const auto payerPays = [&](int AYear) {
        if (const auto it = payerYears.constFind(AYear); it != payerYears.cend())
            return *it;
        return *payerYears.insert(AYear, PayerPaysBenefitsIn(contract.CompanyId, AYear));
    };
    if (APrepare) {
        // The main item is the contract's first one for the list month. With lists for May paid on
        // the 10th and the 25th, only the first takes the absences, the schedule and the month's
        // components, so they are not paid twice.
        const bool main = std::none_of(AItems.begin(), AItems.end(), [&](const TPayrollItem& X) {
            return IsOther(X, AItem) && X.ContractId == AItem.ContractId && X.YearMonth() == AItem.YearMonth() && CompareItemsByMonth(X, AItem);
        });
        TPayrollPrepareInput input;
        input.MinimumWage = monthRates.MinimumWage;
        // A contract ending on 12 May is asked for its norm on that day, not on 31 May, when it is
        // no longer in force.
        TDateTime normDay = LastOfMonth(AItem.Year, AItem.Month);
        if (contract.EndDate != 0 && DateOf(contract.EndDate) < normDay)
            normDay = DateOf(contract.EndDate);
        input.DailyNormMinutes = DailyNormMinutes(contract.Id, normDay);
        if (main && TPayrollExtensions::Global().NightHours)
            input.DutyNightHours = TPayrollExtensions::Global().NightHours(*this, AItem, contract, true);
        input.PayerPaysBenefits = payerPays(AItem.Year);
        const TPayrollAdditionsLink& link = TPayrollAdditionsLink::Global();
        if (link.BonusComponents)
            input.Granted << link.BonusComponents(*this, AItem, contract, main, ADays);
        // These slots are called for items that are not main too; the flag tells them which case
        // they have.
        input.Granted << Called(link.SocialFundComponents, *this, AItem, contract, main)
                      << Called(link.HolidayBenefitComponents, *this, AItem, contract, main)
                      << Called(link.PpkRefundComponents, *this, AItem, contract, main) << ProviderComponents(AItem, contract, main);
        // A person with two contracts can have two main items in a month, but the maternity top-up
        // belongs to the person and is granted with the first of them.
        const bool mainForPerson = main && std::none_of(AItems.begin(), AItems.end(), [&](const TPayrollItem& X) {
            return IsOther(X, AItem) && X.PersonId == AItem.PersonId && X.YearMonth() == AItem.YearMonth() && CompareItemsByMonth(X, AItem);
        });
        if (mainForPerson)
            for (const TPayComponent& c : MaternityTopUpComponents(ADays, AItem.Year, AItem.Month, payerPays))
                input.Granted << c;
        if (main) {
            input.AbsenceDays = ADays;
            LeaveEquivalent(input, AItem, contract, AItems);
            PrepareScheduleInput(input, AItem, contract, ADays);
            if (link.MonthComponents) {
                const qint32 personId = contract.PersonId;
                // Without the seniority slot the years are 0, so the month's components are still
                // built.
                const auto seniority = [this, personId, &link](TDateTime ADay) {
                    return link.SeniorityYears ? link.SeniorityYears(*this, personId, ADay) : 0;
                };
                for (const TPayComponent& c : link.MonthComponents(*FConnection, contract, AItem.Year, AItem.Month, seniority)) {
                    TPayrollContractComponent cc;
                    cc.Component = c;
                    input.ContractComponents << cc;
                }
            }
        }
        // Must come after the input is complete, and before the calculation below, which works on
        // the prepared item.
        PreparePayrollItem(AItem, contract, GetChanges(contract.Id), input);
    }

    const TPersonStatement statement = CalcStatementOn(contract.PersonId, AItem.PaymentDate);
    const TPayrollRates paymentRates = RatesOnDay(AItem.PaymentDate);
    const int paymentYear = YearOf(AItem.PaymentDate);

    TPayrollCalcContext context;
    for (const TPayrollItem& X : AItems) {
        if (!IsOther(X, AItem))
            continue;
        // The ZUS month and the yearly cap go by the day of payment.
        if (X.PaymentDate != 0 && SameMonth(X.PaymentDate, AItem.PaymentDate))
            context.MonthZusBaseOther += X.SocialBase;
        // Running totals take only items paid earlier in the same calendar year. With payments on
        // 10 January, 10 February and 10 March, the February item sees January's bases alone. The
        // month's ZUS base above has no such order and takes later items too.
        if (X.PaymentDate != 0 && YearOf(X.PaymentDate) == paymentYear && CompareItemsByPayment(X, AItem)) {
            context.YearPensionBaseBefore += X.PensionBase + X.MaternityPensionBase;
            context.YearTaxBaseBefore += X.TaxBase;
            context.YearCopyrightCostsBefore += X.CopyrightCosts;
            context.YearExemptBefore += X.ExemptRevenue;
            context.YearSocialExemptBefore += X.SocialExempt;
            if (SameMonth(X.PaymentDate, AItem.PaymentDate)) {
                context.MonthPit2Before += X.Pit2Reduction;
                if (X.ContractId == AItem.ContractId)
                    context.MonthCostsBefore += X.Costs - X.CopyrightCosts;
            }
        }
    }
    for (const TContractBill& B : ABills) {
        if (B.PaymentDate == 0)
            continue;
        const int paid = YearMonthOf(B.PaymentDate);
        const int itemPaid = YearMonthOf(AItem.PaymentDate);
        // The pension base goes by month, not by day: a bill paid on 25 May counts for an item
        // paid on 10 May. The tax figures below go by the day, so there the same bill is left out.
        if (YearOf(B.PaymentDate) == paymentYear && paid <= itemPaid)
            context.YearPensionBaseBefore += B.PensionBase;
        if (paid == itemPaid && B.InsuranceCode.startsWith(QStringLiteral("0110")))
            context.MonthZusBaseOther += B.SocialBase;
        if (YearOf(B.PaymentDate) == paymentYear && DateOf(B.PaymentDate) <= DateOf(AItem.PaymentDate)) {
            context.YearCopyrightCostsBefore += B.CopyrightCosts;
            context.YearExemptBefore += B.ExemptRevenue;
            if (SameMonth(B.PaymentDate, AItem.PaymentDate))
                context.MonthPit2Before += B.Pit2Reduction;
        }
    }
    // What the previous program settled in the year of the transition.
    const TPayrollOpenings openings = PersonOpenings(AItem.PersonId);
    // An opening is added whole, whatever the item's place in the year, and only to items paid in
    // the opening's own year.
    for (const TPayrollOpening& O : openings) {
        if (O.Year == paymentYear) {
            context.YearPensionBaseBefore += O.PensionBase;
            context.YearTaxBaseBefore += O.TaxBase;
            context.YearCopyrightCostsBefore += O.CopyrightCosts;
            context.YearExemptBefore += O.ExemptRevenue;
        }
    }
    // Asked for the month of the list, not the month of payment.
    context.FundsExempt = FundsExemptIn(contract, AItem.Year, AItem.Month);

    const TDateTime yearFirst = EncodeDate(paymentYear, 1, 1);
    const TDateTime yearLast = EncodeDate(paymentYear, 12, 31);
    // Stands in for the missing end of an open-ended contract, so that periods can be compared.
    const TDateTime openEnd = EncodeDate(2099, 12, 31);
    TEmploymentContracts inYear;
    for (const TEmploymentContract& c : GetContracts(contract.CompanyId, contract.PersonId))
        if (DateOf(c.StartDate) <= yearLast && (c.EndDate == 0 || DateOf(c.EndDate) >= yearFirst))
            inYear << c;
    bool overlap = false;
    for (int i = 0; i < inYear.size() && !overlap; ++i)
        for (int j = i + 1; j < inYear.size() && !overlap; ++j) {
            const TDateTime endI = inYear[i].EndDate != 0 ? DateOf(inYear[i].EndDate) : openEnd;
            const TDateTime endJ = inYear[j].EndDate != 0 ? DateOf(inYear[j].EndDate) : openEnd;
            // Two periods overlap when each starts no later than the other ends. With one ending
            // on 30 June, a second starting that day overlaps and one starting on 1 July does not.
            overlap = DateOf(inYear[i].StartDate) <= endJ && DateOf(inYear[j].StartDate) <= endI;
        }
    if (overlap) {
        const bool increased = std::any_of(inYear.begin(), inYear.end(),
                                           [](const TEmploymentContract& c) { return c.CostsKind == TEmploymentCostsKind::eckIncreased; });
        // The yearly limit is set only when contracts overlapped at some time in the year. One
        // contract with increased costs is enough for the higher limit.
        context.YearCostsLimit = increased ? paymentRates.AnnualIncreasedCostsLimit : paymentRates.AnnualCostsLimit;
        for (const TPayrollItem& X : AItems)
            if (IsOther(X, AItem) && X.PaymentDate != 0 && YearOf(X.PaymentDate) == paymentYear && CompareItemsByPayment(X, AItem))
                context.YearStandardCostsBefore += X.Costs - X.CopyrightCosts;
        for (const TPayrollOpening& O : openings)
            if (O.Year == paymentYear)
                context.YearStandardCostsBefore += O.Costs - O.CopyrightCosts;
    }

    AddPpkAndDeductions(context, AItem, contract, person, AItems, ABills);
    // The cap of the year the revenue is paid in: a December list paid in January counts under January's year.
    TPayrollRates zusRates = monthRates;
    zusRates.AnnualPensionLimit = paymentRates.AnnualPensionLimit;
    CalculatePayrollItem(AItem, contract, person, statement, context, zusRates, paymentRates);
}

// Calculates one item from stored data: reads the header of its list, loads the person's items,
// bills and absences, and runs CalculateWith with preparation. The result stays in AItem; nothing
// is saved here.
void TPayrollRepository::Calculate(TPayrollItem& AItem)
{
    // The stored header replaces what the caller set, so the calculation follows the list's
    // current month and day of payment. With no list id or no such row, the caller's values
    // remain, and CalculateWith refuses them if the year, month or day is zero.
    if (AItem.PayrollId != 0) {
        auto q = NewQuery(QStringLiteral("SELECT numer, rok, miesiac, data_wyplaty, stopa_wypadkowa, stan FROM lista_plac WHERE id = :id"));
        q->ParamByName(QStringLiteral("id")).SetAsInteger(AItem.PayrollId);
        q->Open();
        if (!q->Eof()) {
            AItem.PayrollNumber = q->FieldByName(QStringLiteral("numer")).AsString();
            AItem.Year = q->FieldByName(QStringLiteral("rok")).AsInteger();
            AItem.Month = q->FieldByName(QStringLiteral("miesiac")).AsInteger();
            AItem.PaymentDate = DateField(*q, QStringLiteral("data_wyplaty"));
            AItem.AccidentRate = q->FieldByName(QStringLiteral("stopa_wypadkowa")).AsCurrency();
            AItem.PayrollStatus = PayrollStatusFromDb(q->FieldByName(QStringLiteral("stan")).AsInteger());
        }
    }
    TEmploymentContract contract;
    // The contract is looked up here as well because its person is needed to load the items;
    // AItem.PersonId may not be filled until CalculateWith sets it.
    if (!FindContract(AItem.ContractId, contract))
        throw EPayrollError(QStringLiteral("Nie znaleziono umowy o pracę pozycji listy płac."));
    const TPayrollItems items = PersonItems(contract.PersonId);
    const TAbsenceDays days = ComputeAbsenceDays(
        contract.PersonId, items, QueryAbsences(QStringLiteral("n.id_umowa_wykonawca = :id"), QStringLiteral("id"), contract.PersonId));
    CalculateWith(AItem, items, BillsOfPerson(contract.PersonId), true, days);
}
