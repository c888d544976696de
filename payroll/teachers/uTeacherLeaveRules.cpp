/*
 * Puts a teacher's leave rules into the payroll's annual leave: the leave limits of a contract,
 * the pay of leave days and the equivalent paid at the contract's end. Each rule first checks that
 * the teacher table exists, then looks for the teacher row that counts on the day and splits on
 * TeacherHasHolidayLeave. Without a table or a row the first two change nothing and the third
 * returns false. Amounts start from TTeacherRepository::LeaveAverages, which settles the earlier
 * months anew on every call.
 */
#include "payroll/teachers/uTeacherLeaveRules.h"

#include "payroll/model/uCivilContract.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/teachers/uTeacherRepository.h"

#include "db/uDbMigrations.h"

#include <QDate>
#include <QHash>

namespace {

// Art. 64 ust. 3 KN: 35 working days without holiday leave, also the equivalent's cap in days.
constexpr int TeacherLeaveDaysWithoutHolidays = 35;
// One full-time day of the equivalent.
constexpr int TeacherEquivalentDayHours = 8;

bool TeacherTablesExist(TPayrollRepository& APayroll)
{
    return TableExists(APayroll.Connection(), QStringLiteral("nauczyciel_umowa"));
}

} // namespace

bool TeacherContractOn(const TTeacherContracts& ARows, qint32 AContractId, TDateTime ADay, TTeacherContract& ARow)
{
    ARow = TTeacherContract();
    if (const int at = FindActiveTeacherContract(ARows, AContractId, ADay); at >= 0) {
        ARow = ARows[at];
        return true;
    }
    const TTeacherContract* latest = nullptr;
    for (const TTeacherContract& row : ARows)
        if (row.ContractId == AContractId && (!latest || DateOf(row.DateFrom) > DateOf(latest->DateFrom)))
            latest = &row;
    if (!latest)
        return false;
    ARow = *latest;
    return true;
}

void TeacherLeaveContract(TPayrollRepository& APayroll, const TEmploymentContract& AContract, TLeaveContract& ALeave)
{
    if (!TeacherTablesExist(APayroll))
        return;
    // A contract with an end date is judged by the teacher row of its last day, even when that day
    // is still ahead; an open contract is judged by today's row.
    const TDateTime day = AContract.EndDate != 0 ? DateOf(AContract.EndDate) : DateOf(APayroll.Now());
    TTeacherContract row;
    if (!TeacherContractOn(TTeacherRepository(&APayroll).PersonTeachers(AContract.PersonId), AContract.Id, day, row))
        return;
    ALeave.HolidayLeave = TeacherHasHolidayLeave(row);
    ALeave.SpecialDays = ALeave.HolidayLeave ? 0 : TeacherLeaveDaysWithoutHolidays;
}

void TeacherLeavePay(TPayrollRepository& APayroll, qint32 APersonId, TAbsenceDays& ADays)
{
    if (!TeacherTablesExist(APayroll))
        return;
    TTeacherRepository teachers(&APayroll);
    const TTeacherContracts rows = teachers.PersonTeachers(APersonId);
    if (rows.isEmpty())
        return;
    QHash<qint32, Currency> amounts; // of each absence, from its first day
    for (TAbsenceDay& d : ADays) {
        if (d.Pay != TAbsencePay::apPaidLeave || !AbsenceKindUsesLeavePay(d.Kind))
            continue;
        const int at = FindActiveTeacherContract(rows, 0, d.Date);
        if (at < 0)
            continue;
        const TTeacherContract& row = rows[at];
        // The averages are taken once for each absence, on its earliest day in ADays, so an
        // absence running from March into April keeps one amount on all its days. The map also
        // saves a repeated LeaveAverages call, the slow step here.
        if (!amounts.contains(d.AbsenceId)) {
            TDateTime first = DateOf(d.Date);
            for (const TAbsenceDay& other : ADays)
                if (other.AbsenceId == d.AbsenceId)
                    first = std::min(first, DateOf(other.Date));
            amounts.insert(d.AbsenceId, TeacherLeaveAveragesTotal(teachers.LeaveAverages(row.ContractId, first)));
        }
        const Currency amount = amounts.value(d.AbsenceId);
        Currency value;
        if (TeacherHasHolidayLeave(row)) {
            const QDate day = ToQDate(d.Date);
            const int monthDays = day.daysInMonth();
            int inMonth = 0;
            TDateTime lastInMonth = 0;
            for (const TAbsenceDay& other : ADays) {
                const QDate o = ToQDate(other.Date);
                if (other.AbsenceId == d.AbsenceId && o.year() == day.year() && o.month() == day.month()) {
                    ++inMonth;
                    lastInMonth = std::max(lastInMonth, DateOf(other.Date));
                }
            }
            if (inMonth == monthDays) {
                // The whole month: equal days, the remainder on the absence's last day of the month.
                const Currency share = RoundMoney(Currency::Divide(amount, Currency::FromInt(monthDays), TRoundingMode::HalfEven));
                // With 100.00 over a full month of 31 days the share is 3.23; thirty days take
                // 96.90 and the last one gets 3.10, so the month adds up to exactly 100.00.
                value = DateOf(d.Date) == lastInMonth ? amount - share * std::int64_t(monthDays - 1) : share;
            } else {
                value = LeaveDayRate(amount, true);
            }
        } else if (d.Hours > Currency()) {
            // Reached only for a day with hours. A day without them keeps the zero value and still
            // overwrites DailyPay below.
            value = LeaveDayRate(amount, false);
        }
        d.DailyPay = value;
        d.HourRate = d.Hours > Currency() ? RoundMoney(Currency::Divide(value, d.Hours, TRoundingMode::HalfEven)) : Currency();
    }
}

bool TeacherLeaveEquivalent(TPayrollRepository& APayroll, const TEmploymentContract& AContract, int /*AYear*/, Currency AMonthlySalary,
                            Currency AHours, Currency& AAmount)
{
    AAmount = Currency();
    if (AContract.EndDate == 0 || !TeacherTablesExist(APayroll))
        return false;
    TTeacherRepository teachers(&APayroll);
    TTeacherContract row;
    if (!TeacherContractOn(teachers.PersonTeachers(AContract.PersonId), AContract.Id, DateOf(AContract.EndDate), row))
        return false;
    const TEmploymentTerms terms = APayroll.TermsOn(AContract, DateOf(AContract.EndDate));
    if (terms.WorkTimeDenominator < 1)
        return false;
    // The day shrinks with the work time: 1/2 gives 4 hours, 3/4 gives 6.
    const Currency dayHours = Currency::MulDiv(Currency::FromInt(TeacherEquivalentDayHours), terms.WorkTimeNumerator, terms.WorkTimeDenominator,
                                               TRoundingMode::HalfEven);
    if (dayHours <= Currency())
        return false;
    const bool holidays = TeacherHasHolidayLeave(row);
    // Unused hours become days of that length, up to the cap. A full-time teacher without holiday
    // leave who has 300 hours left gets 300 / 8 = 37.5, cut to 35 days.
    const Currency days = std::min(Currency::Divide(AHours, dayHours, TRoundingMode::HalfEven),
                                   Currency::FromInt(holidays ? TeacherLeaveWeeksDays : TeacherLeaveDaysWithoutHolidays));
    const Currency monthly = TeacherLeaveAveragesTotal(teachers.LeaveAverages(AContract.Id, DateOf(AContract.EndDate))) + AMonthlySalary;
    AAmount = RoundMoney(LeaveDayRate(monthly, holidays) * days);
    return true;
}
