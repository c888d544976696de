// The Z-3 pay table of the 12 months, the periodic bonuses, the other contracts, the insurance code, the
// base the program itself would use and the breaks in insurance.

#include "payroll/hr/uZ3BuilderInternal.h"
#include "payroll/model/uPayrollCalendar.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Format.h"
#include "ui/print/uPrintDocument.h"

#include <algorithm>

using namespace z3;

namespace {

// Divides the components of payroll items between the two tables: FillMonths passes over these and
// FillPeriodicBonuses takes nothing else, so no component is listed in both.
bool IsPeriodic(const TPayComponent& AComponent)
{
    return AComponent.BonusPeriod == TBonusPeriod::bnpQuarterly || AComponent.BonusPeriod == TBonusPeriod::bnpAnnual;
}

// After the employment every component of the contribution base counts.
bool CountsInBase(const TPayComponent& AComponent, const TZ3Certificate& C)
{
    return AComponent.Zus && (AComponent.SicknessBase || C.AfterEmployment);
}

QString MonthLabel(int AIndex)
{
    // Reverses the month index: 24303 / 12 = 2025 and 24303 % 12 + 1 = 4, so April 2025.
    return PrintMonth(AIndex / 12, AIndex % 12 + 1);
}

} // namespace

// Goes through the 12 months before the reference month, oldest first, and either adds a row to
// C.Months or leaves the month out. ReferenceDate and AfterEmployment must be set beforehand.
// FillOtherContracts and FillProgramInfo look months up in the finished table, so they have to run
// later. The lists are appended to, not cleared.
void TZ3Builder::FillMonths(TZ3Certificate& C) const
{
    const TDateTime r = DateOf(C.ReferenceDate);
    const TDateTime s = TableStart(C);
    const TDateTime p = LastEmployedDay(r, s);

    // A change of the work-time fraction inside the window: the table holds only the months after it.
    TDateTime change = 0;
    TEmploymentTerms current, previous;
    const bool hasTerms = p != 0 && TermsOn(p, current);
    if (hasTerms) {
        TDateTime walk = p;
        TEmploymentTerms t;
        // Steps back one day at a time while the day before has the same fraction. It stops at the
        // window start, at a day with another fraction or at a day without terms.
        while (walk > s && TermsOn(walk - 1, t) && SameWorkTime(t, current))
            walk -= 1;
        // A stop at a day without terms is a gap, not a change. Only when the day before has terms
        // is walk the first day of the present fraction, and previous then holds the old one for
        // the remark below.
        if (walk > s && TermsOn(walk - 1, previous))
            change = walk;
    }

    const Currency rate = EmployeeSocialRate(r);
    const TSicknessBaseMonths baseMonths = BaseMonths();
    bool usedHistory = false;
    bool anyFull = false;
    // The reference month itself stays out. For a day in April 2025 (index 24303) the window runs
    // from 24291 to 24302, which is April 2024 to March 2025.
    const int last = MonthIndex(r) - 1;
    for (int index = last - 11; index <= last; ++index) {
        const int year = index / 12, month = index % 12 + 1;
        const TDateTime first = MonthIndexStart(index);
        const TDateTime end = MonthIndexEnd(index);
        const QString label = MonthLabel(index);
        int employed = 0;
        // Counted by day rather than by contract, so two contracts that follow each other without
        // a gap still make a full month.
        for (TDateTime d = first; d <= end; d += 1)
            employed += EmployedOn(d) ? 1 : 0;
        if (employed == 0)
            continue;
        if (employed < int(end - first) + 1) {
            C.SkippedMonths << label + QStringLiteral(" - niepełny miesiąc zatrudnienia");
            continue;
        }
        // A change on the 1st keeps its month, since the whole month has the new fraction. A
        // change on the 15th drops the month, because its pay mixes both fractions.
        if (change != 0 && change > first) {
            C.SkippedMonths << label + QStringLiteral(" - przed zmianą wymiaru czasu pracy");
            continue;
        }
        // Set before the payroll is looked for, so a month that lacks only an approved payroll
        // still prevents the remark about having no full month.
        anyFull = true;

        QList<const TPayrollItem*> approved;
        bool otherStatus = false;
        for (const TPayrollItem& i : FItems) {
            if (i.Year != year || i.Month != month)
                continue;
            if (i.PayrollStatus == TPayrollStatus::prsApproved)
                approved << &i;
            else
                otherStatus = true;
        }
        // The wage history is asked only when the month has no approved item, so the two sources
        // are not added together for one month.
        const int history = approved.isEmpty() ? TWageHistoryMonthArrayHelper::IndexOfMonth(FHistory, year, month) : -1;
        if (approved.isEmpty() && history < 0) {
            const QString reason = otherStatus ? QStringLiteral(" - lista płac niezatwierdzona") : QStringLiteral(" - brak listy płac");
            C.SkippedMonths << label + reason;
            C.Warnings << QStringLiteral("Składniki wynagrodzenia: ") + label + reason + QStringLiteral(" - miesiąc pominięty w tabeli.");
            continue;
        }

        TZ3Month m;
        m.Year = year;
        m.Month = month;
        if (history >= 0) {
            const TWageHistoryMonth& h = FHistory.at(history);
            // The deduction is added back to reach the full contractual amount, as is done below
            // for approved items. Actual stays zero for a month from the history.
            m.Fixed = h.FixedAmount + h.FixedDeduction;
            m.Proportional = h.VariableAmount;
            usedHistory = true;
        }
        for (const TPayrollItem* item : approved) {
            const int c = TEmploymentContractArrayHelper::IndexOf(FContracts, item->ContractId);
            // An item whose contract is not found is treated as not paid by the hour.
            const bool hourly = c >= 0 && FContracts.at(c).PayKind == TEmploymentPayKind::epkHourly;
            for (const TPayComponent& pc : item->Components) {
                if (!CountsInBase(pc, C) || IsPeriodic(pc))
                    continue;
                // The order of the tests puts each counted component in exactly one of the three
                // amounts, which the printout shows as columns 6, 7 and 8.
                if (pc.IsFixedPart(hourly))
                    m.Fixed += pc.Amount;
                else if (VariableReducedForAbsence(pc))
                    m.Proportional += pc.Amount;
                else
                    m.Actual += pc.Amount; // paid whatever the absence, as the sickness base takes it
            }
            // Stands outside the component loop because the deductions belong to the item; inside
            // it they would be added once per component.
            m.Fixed += item->JustifiedDeduction + item->OtherDeduction;
        }
        // Searched from the end, so the last entry of the month is used. Without an entry the day
        // counts stay 0 and Counted stays false.
        for (qsizetype b = baseMonths.size() - 1; b >= 0; --b) {
            const TSicknessBaseMonth& bm = baseMonths.at(b);
            if (bm.Year != year || bm.Month != month)
                continue;
            m.WorkedDays = bm.WorkedDays;
            m.RequiredDays = bm.RequiredDays;
            m.SocialRate = bm.SocialRate > Currency() ? bm.SocialRate : rate;
            m.BaseWage = bm.NetAmount(rate);
            // Doubling the worked days avoids a rounded half: of 21 required days, 10 give 20 and
            // fail while 11 give 22 and pass. A month with no required days counts.
            m.Counted = m.RequiredDays == 0 || m.WorkedDays * 2 >= m.RequiredDays;
            break;
        }
        m.Reason = AbsenceSummary(first, end);
        C.Months << m;
    }

    if (usedHistory)
        C.Warnings << QStringLiteral("Składniki wynagrodzenia: miesiące sprzed przejścia do programu - z historii wynagrodzeń "
                                     "(dane z poprzedniego programu albo raportów RCA); sprawdź kwoty i dni.");
    if (change != 0)
        C.Remarks << Format(QStringLiteral("Zmiana wymiaru czasu pracy od %s: poprzedni wymiar %s, obecny %s - w tabeli "
                                           "wynagrodzenie za pełne miesiące kalendarzowe po zmianie wymiaru."),
                            PrintDate(change), previous.WorkTimeText(), current.WorkTimeText());
    if (!anyFull && p != 0 && !C.AfterEmployment)
        C.Remarks << Format(QStringLiteral("Brak pełnego miesiąca kalendarzowego ubezpieczenia%s przed miesiącem powstania "
                                           "niezdolności - wynagrodzenie za pełny miesiąc według umowy (art. 37 ust. 1): %s zł "
                                           "brutto, wymiar czasu pracy %s."),
                            change != 0 ? QStringLiteral(" po zmianie wymiaru czasu pracy") : QString(),
                            PrintAmount(ContractMonthPay(current, r)), current.WorkTimeText());
}

// Collects quarterly and annual bonuses from approved items and from the wage history, keeps those
// whose period ends in the window of their kind, and adds the days worked and required in the
// months they cover.
void TZ3Builder::FillPeriodicBonuses(TZ3Certificate& C) const
{
    const TDateTime r = DateOf(C.ReferenceDate);
    const int year = YearOfDay(r);
    const int quarterStart = MonthIndex(r) - MonthIndex(r) % 3;
    const Currency rate = EmployeeSocialRate(r);
    const TSicknessBaseMonths baseMonths = BaseMonths();

    // Bonuses of the months before the program, as one more approved item.
    TPayrollItem history;
    for (const TWageHistoryMonth& h : FHistory) {
        // A month with approved payroll brings its bonuses through its own items, so taking them
        // from the history as well would list them twice.
        if (h.BonusAmount <= Currency() || HasApprovedPayroll(h.Year, h.Month))
            continue;
        TPayComponent pc = NewPayComponent(TPayComponentKind::pckBonus, h.BonusAmount);
        pc.BonusPeriod = h.BonusPeriod;
        if (!IsPeriodic(pc))
            continue;
        pc.ForFrom = h.BonusFrom;
        pc.ForTo = h.BonusTo;
        // Both flags are set so that the record passes CountsInBase in the loop below like any
        // other component.
        pc.Zus = true;
        pc.SicknessBase = true;
        history.Components << pc;
    }
    QList<const TPayrollItem*> items;
    for (const TPayrollItem& i : FItems)
        if (i.PayrollStatus == TPayrollStatus::prsApproved)
            items << &i;
    // The list holds pointers, so history has to live, and keep its components unchanged, until
    // the loop below is done.
    if (!history.Components.isEmpty())
        items << &history;

    for (const TPayrollItem* item : items) {
        for (const TPayComponent& pc : item->Components) {
            // The end day decides the window, so a bonus without one cannot be placed and is left
            // out.
            if (!IsPeriodic(pc) || !CountsInBase(pc, C) || pc.ForTo == 0)
                continue;
            const TDateTime forTo = DateOf(pc.ForTo);
            const int m = MonthIndex(forTo);
            const bool quarterly = pc.BonusPeriod == TBonusPeriod::bnpQuarterly;
            // For a reference day in May 2025 quarterStart is 24303 (April), so quarterly bonuses
            // must end within 24291 to 24302, the four quarters from April 2024 to March 2025.
            // Annual ones must end within 24288 to 24299, the calendar year 2024.
            const bool inWindow = quarterly ? m >= quarterStart - 12 && m <= quarterStart - 1
                                            : m >= (year - 1) * 12 && m <= year * 12 - 1;
            if (!inWindow)
                continue;
            TZ3PeriodicBonus b;
            b.Period = pc.BonusPeriod;
            b.Year = m / 12;
            // An end in March 2025 has m = 24302, so m % 12 = 2 and 2 / 3 + 1 gives quarter 1.
            b.Quarter = quarterly ? (m % 12) / 3 + 1 : 0;
            b.Amount = pc.Amount;
            b.SocialRate = rate;
            // Without a start day the period is counted back from its last month: a length of 3
            // months ending at index 24302 starts at 24300, in January.
            const TDateTime from =
                pc.ForFrom != 0 ? DateOf(pc.ForFrom) : MonthIndexStart(m - (BonusPeriodMonths(pc.BonusPeriod) - 1));
            const int fromIndex = MonthIndex(from);
            // Whole months are added even if the bonus period starts or ends inside one. Of the
            // rates found, the last positive one in list order replaces the rate of the reference
            // month.
            for (const TSicknessBaseMonth& bm : baseMonths) {
                const int bi = bm.Year * 12 + bm.Month - 1;
                if (bi < fromIndex || bi > m)
                    continue;
                b.WorkedDays += bm.WorkedDays;
                b.RequiredDays += bm.RequiredDays;
                if (bm.SocialRate > Currency())
                    b.SocialRate = bm.SocialRate;
            }
            b.Reason = AbsenceSummary(from, forTo);
            C.PeriodicBonuses << b;
        }
    }
    // Orders by kind and then by time: the fourth quarter of 2024 has the key 20244 and comes
    // before the first of 2025 with 20251.
    std::stable_sort(C.PeriodicBonuses.begin(), C.PeriodicBonuses.end(),
                     [](const TZ3PeriodicBonus& A, const TZ3PeriodicBonus& B) {
                         if (A.Period != B.Period)
                             return int(A.Period) < int(B.Period);
                         return A.Year * 10 + A.Quarter < B.Year * 10 + B.Quarter;
                     });
}

// Lists the civil contracts in force on the first day of incapacity, then adds up the bills paid
// in the months of the pay table. It needs C.Months, so FillMonths must have run.
void TZ3Builder::FillOtherContracts(TZ3Certificate& C) const
{
    const TDateTime d = DateOf(C.IncapacityStart);
    QStringList texts;
    for (const TCivilContract& c : FRepository->Persons().GetContracts(FCompany.Id, FPerson.Id, 0)) {
        // Both the start day and the end day count as in force; an end date of 0 means an
        // open-ended contract.
        if (c.Status == TContractStatus::cstCancelled || DateOf(c.StartDate) > d ||
            (c.EndDate != 0 && DateOf(c.EndDate) < d))
            continue;
        texts << Format(QStringLiteral("%s (%s) od %s %s"), c.Number, ContractKindText(c.Kind).toLower(),
                        PrintDate(c.StartDate),
                        c.EndDate != 0 ? QStringLiteral("do ") + PrintDate(c.EndDate) : QStringLiteral("bez daty zakończenia"));
    }
    C.OtherContract = !texts.isEmpty();
    C.OtherContractText = texts.join(QStringLiteral("; "));
    if (!C.OtherContract)
        return;

    TContractBillFilter filter;
    filter.PersonId = FPerson.Id;
    for (const TContractBill& bill : FRepository->Persons().GetBills(FCompany.Id, filter)) {
        if (bill.Status != TContractBillStatus::cbsApproved || bill.SocialBase <= Currency() || bill.PaymentDate == 0)
            continue;
        int y, m, dd;
        DecodeDate(DateOf(bill.PaymentDate), y, m, dd);
        // A month that FillMonths left out gets no income here either.
        if (TZ3MonthArrayHelper::IndexOfMonth(C.Months, y, m) < 0)
            continue;
        auto it = std::find_if(C.OtherIncome.begin(), C.OtherIncome.end(),
                               [&](const TZ3OtherIncome& I) { return I.Year == y && I.Month == m; });
        if (it == C.OtherIncome.end()) {
            TZ3OtherIncomeArrayHelper::Add(C.OtherIncome, TZ3OtherIncome{y, m, {}});
            // Adding may move the list's storage, so the iterator is taken again instead of being
            // kept.
            it = C.OtherIncome.end() - 1;
        }
        it->Amount += bill.Gross;
    }
    std::stable_sort(C.OtherIncome.begin(), C.OtherIncome.end(), [](const TZ3OtherIncome& A, const TZ3OtherIncome& B) {
        return A.Year * 100 + A.Month < B.Year * 100 + B.Month;
    });
}

void TZ3Builder::FillProgramInfo(TZ3Certificate& C) const
{
    int y, m, dd;
    DecodeDate(DateOf(C.IncapacityStart), y, m, dd);
    const int incapacityMonth = y * 100 + m;
    int best = -1;
    // Takes the code from the newest approved month not later than the incapacity month. The >=
    // lets a later item of the same month replace an earlier one.
    for (const TPayrollItem& i : FItems)
        if (i.PayrollStatus == TPayrollStatus::prsApproved && !i.InsuranceCode.isEmpty() && i.YearMonth() <= incapacityMonth &&
            i.YearMonth() >= best) {
            best = i.YearMonth();
            C.InsuranceCode = i.InsuranceCode;
        }
    // Without such an item, the last item that has a code supplies it, whatever its month or
    // status.
    if (best < 0)
        for (const TPayrollItem& i : FItems)
            if (!i.InsuranceCode.isEmpty())
                C.InsuranceCode = i.InsuranceCode;

    const TDateTime r = DateOf(C.ReferenceDate);
    for (const TAbsenceDay& day : FDays) {
        const TDateTime date = DateOf(day.Date);
        // Each match overwrites the one before, so the last matching day in list order supplies
        // both the base and its rule.
        if (day.Pay == TAbsencePay::apEmployer && date >= r && date < DateOf(C.ZusFrom) && day.Base > Currency()) {
            C.ProgramBase = day.Base;
            C.ProgramBaseRule = QStringLiteral("podstawa wynagrodzenia chorobowego - ") + day.BaseRule;
        }
    }

    // A base already found on an employer-paid day is kept: p is then 0 and the whole calculation
    // below is passed over.
    const TDateTime p = C.ProgramBase == Currency() ? LastEmployedDay(r, C.EmploymentFrom) : 0;
    TEmploymentTerms terms;
    if (p != 0 && TermsOn(p, terms)) {
        TSicknessBaseMonths months;
        for (const TSicknessBaseMonth& bm : BaseMonths()) {
            if (TZ3MonthArrayHelper::IndexOfMonth(C.Months, bm.Year, bm.Month) >= 0) {
                months << bm;
            } else if (!bm.Bonuses.isEmpty()) {
                // A month outside the pay table passes on its bonuses only, so its wages and days
                // do not enter the calculated base.
                TSicknessBaseMonth bonusesOnly;
                bonusesOnly.Year = bm.Year;
                bonusesOnly.Month = bm.Month;
                bonusesOnly.Bonuses = bm.Bonuses;
                months << bonusesOnly;
            }
        }
        const Currency rate = EmployeeSocialRate(r);
        C.ProgramBase = CalcSicknessBase(r, months, ContractMonthPay(terms, p), terms.WorkTimeNumerator,
                                         terms.WorkTimeDenominator, rate, C.ProgramBaseRule, C.EmploymentFrom);
        if (const IPayrollRatesProviderPtr& rates = FRepository->Rates()) {
            // The minimum is that of the incapacity month, not of the reference month. When it is
            // higher, the rule text is replaced too, so that amount and explanation still agree.
            const Currency minimum = SicknessMinimumBase(rates->RatesOn(EncodeDate(y, m, 1)).MinimumWage, rate,
                                                         terms.WorkTimeNumerator, terms.WorkTimeDenominator);
            if (C.ProgramBase < minimum) {
                C.ProgramBase = minimum;
                C.ProgramBaseRule = QStringLiteral("minimalne wynagrodzenie po odliczeniu składek pracownika (art. 45)");
            }
        }
    }

    // Unpaid days and days without a contract in the 12 months before the reference day.
    const TDateTime s = TableStart(C);
    TZ3Periods breaks;
    for (const TAbsenceDay& day : TAbsenceDayArrayHelper::Between(FDays, s, r - 1))
        if (day.Pay == TAbsencePay::apNone || day.Pay == TAbsencePay::apWaiting || day.Pay == TAbsencePay::apExhausted)
            TZ3PeriodArrayHelper::AddDay(breaks, day.Date, Z3AbsenceDayText(day));
    if (!FContracts.isEmpty()) {
        // Gaps get a list of their own because AddDay joins a day only to the last period, and
        // these days start again from the beginning of the window. The sort below then brings both
        // lists into one order.
        TZ3Periods gaps;
        // Starting no earlier than the first contract keeps the time before it from showing as a
        // break.
        for (TDateTime d = std::max(s, DateOf(FContracts.first().StartDate)); d < r; d += 1)
            if (!EmployedOn(d))
                TZ3PeriodArrayHelper::AddDay(gaps, d, QStringLiteral("brak umowy o pracę (przerwa w ubezpieczeniu)"));
        breaks << gaps;
    }
    std::stable_sort(breaks.begin(), breaks.end(),
                     [](const TZ3Period& A, const TZ3Period& B) { return A.DateFrom < B.DateFrom; });
    C.Breaks = breaks;
}
