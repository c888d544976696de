#pragma once
// Teachers' working time under the Teachers' Charter (messages cite it as "KN"): the positions with their weekly
// loads, the kinds of load change, schools with or without holidays, the payroll month of extra hours, days
// without classes, realisation entries and ad-hoc substitutions; their defaults, period and plan helpers, texts,
// the rounding of hours, the validations that refuse a record and the checks that only warn. Plain values and
// pure functions; the store is uTeacherRepository.
//
// A date is a day count (0 = not set), hours and money the four-decimal Currency, a time of day whole minutes
// from midnight (0..1440), a day of the week 1 = Monday .. 7 = Sunday.

#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uPayrollTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

struct TEmploymentTerms;

enum class TTeacherPost {
    tpOther,
    tpPreschool,
    tpPreschool6,
    tpSchool,
    tpCommonRoom,
    tpBoarding,
    tpCareHome,
    tpHolidayHome,
    tpSpecialCentre,
    tpOutOfSchool,
    tpLibrarian,
    tpCounselling,
    tpSpecialSupport,
    tpSpecialist,
    tpPreschoolYoung,
    tpVocationalPractice
};
enum class TTeacherPensumChange { tpcNone, tpcReduced, tpcRaised, tpcCombined };
enum class TTeacherSchool { tsHolidays, tsNoHolidays };
enum class TTeacherPayMonth { tpmNext, tpmSame };
enum class TTeacherFreeDayKind { fdkOther, fdkHolidays, fdkBreak, fdkSchoolFree };
enum class TTeacherEntryKind { tekSchoolLost, tekTeacherLost, tekCorrection, tekHolidayWork };
enum class TTeacherLostReason { tlrNone, tlrTrip, tlrExam, tlrRetreat, tlrSuspended, tlrOther };

// Codes as stored; decoding is lenient (an unknown code gives the fallback value), except for the entry kind,
// whose unknown code raises EPayrollError "Nieznany rodzaj wpisu realizacji godzin nauczyciela: %d.".
int TeacherPostToDb(TTeacherPost AValue);
TTeacherPost TeacherPostFromDb(int ACode);
QString TeacherPostText(TTeacherPost AValue);
QStringList TeacherPostTexts();
int TeacherPensumChangeToDb(TTeacherPensumChange AValue);
TTeacherPensumChange TeacherPensumChangeFromDb(int ACode);
QString TeacherPensumChangeText(TTeacherPensumChange AValue);
QStringList TeacherPensumChangeTexts();
int TeacherSchoolToDb(TTeacherSchool AValue);
TTeacherSchool TeacherSchoolFromDb(int ACode);
QString TeacherSchoolText(TTeacherSchool AValue);
QStringList TeacherSchoolTexts();
int TeacherPayMonthToDb(TTeacherPayMonth AValue);
TTeacherPayMonth TeacherPayMonthFromDb(int ACode);
QString TeacherPayMonthText(TTeacherPayMonth AValue);
QStringList TeacherPayMonthTexts();
// Months between the month worked and the payroll month: 0 or 1.
int TeacherPayMonthOffset(TTeacherPayMonth AValue);
int TeacherFreeDayKindToDb(TTeacherFreeDayKind AValue);
TTeacherFreeDayKind TeacherFreeDayKindFromDb(int ACode);
QString TeacherFreeDayKindText(TTeacherFreeDayKind AValue);
QStringList TeacherFreeDayKindTexts();
int TeacherEntryKindToDb(TTeacherEntryKind AValue);
TTeacherEntryKind TeacherEntryKindFromDb(int ACode);
QString TeacherEntryKindText(TTeacherEntryKind AValue);
QStringList TeacherEntryKindTexts();
int TeacherLostReasonToDb(TTeacherLostReason AValue);
TTeacherLostReason TeacherLostReasonFromDb(int ACode);
QString TeacherLostReasonText(TTeacherLostReason AValue);
QStringList TeacherLostReasonTexts();

// The art. 42 table: the weekly load, the maximum the governing body may set (0: none) and whether the load
// may be raised on request.
Currency TeacherPostTablePensum(TTeacherPost APost);
Currency TeacherPostOrganMax(TTeacherPost APost);
bool TeacherPostAllowsRaise(TTeacherPost APost);

// ---- Records -----------------------------------------------------------------------------------------------

struct TTeacherContract : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 ContractId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0; // 0: open-ended
    TTeacherPost Post = TTeacherPost::tpOther;
    QString PostName;
    Currency BasePensum;
    TTeacherPensumChange PensumChange = TTeacherPensumChange::tpcNone;
    Currency Pensum;
    QString ChangeBasis;
    TTeacherSchool School = TTeacherSchool::tsHolidays;
    bool FourDayWeek = false;
    Currency BasicSalary; // 0: the employment contract's
    Currency ConditionsAllowance;
    bool AllowanceInRate = false;
    bool ExtraConsent = false;
    bool Vocational = false;
    qint32 LessonMinutes = 0;
    Currency OtherWeeklyHours;
    TTeacherPayMonth PayMonth = TTeacherPayMonth::tpmNext;
    QString Notes;
    QString PersonName;     // filled when read
    QString ContractNumber; // filled when read
};
using TTeacherContracts = QList<TTeacherContract>;

// Index 1 = Monday .. 7 = Sunday; index 0 is unused.
using TTeacherWeekHours = std::array<Currency, 8>;

struct TTeacherLesson {
    qint32 Day = 0;
    qint32 StartMinute = 0; // included
    qint32 EndMinute = 0;   // excluded
};
using TTeacherLessons = QList<TTeacherLesson>;

struct TTeacherPlan : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 ContractId = 0;
    TDateTime DateFrom = 0;
    TTeacherWeekHours Hours{};
    TTeacherLessons Lessons;
    QString Notes;
    QString PersonName;
    QString ContractNumber;
};
using TTeacherPlans = QList<TTeacherPlan>;

struct TTeacherFreeDay : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    TTeacherFreeDayKind Kind = TTeacherFreeDayKind::fdkOther;
    QString Description;
    QString Notes;
};
using TTeacherFreeDays = QList<TTeacherFreeDay>;

struct TTeacherEntry : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 ContractId = 0;
    TDateTime Date = 0;
    TTeacherEntryKind Kind = TTeacherEntryKind::tekSchoolLost;
    TTeacherLostReason Reason = TTeacherLostReason::tlrNone;
    Currency Hours;
    QString Description;
    QString PersonName;
};
using TTeacherEntries = QList<TTeacherEntry>;

struct TTeacherSubstitution : TRecordAudit {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    qint32 ContractId = 0;
    TDateTime Date = 0;
    Currency Hours;
    QString AbsentName;
    qint32 AbsentPersonId = 0; // 0: not chosen
    bool WithinPay = false;
    qint32 StartMinute = 0; // both 0: no time given
    qint32 EndMinute = 0;
    bool Consent = false;
    QString Description;
    QString PersonName;
};
using TTeacherSubstitutions = QList<TTeacherSubstitution>;

// One period of health leave (urlop dla poratowania zdrowia).
struct TTeacherHealthLeave {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
};
using TTeacherHealthLeaves = QList<TTeacherHealthLeave>;

// Appends and gives the new position; IndexOf… gives the position of the record with the id, -1 when none.
int AddTeacherContract(TTeacherContracts& AList, const TTeacherContract& AValue);
int AddTeacherPlan(TTeacherPlans& AList, const TTeacherPlan& AValue);
int AddTeacherLesson(TTeacherLessons& AList, const TTeacherLesson& AValue);
int AddTeacherFreeDay(TTeacherFreeDays& AList, const TTeacherFreeDay& AValue);
int AddTeacherEntry(TTeacherEntries& AList, const TTeacherEntry& AValue);
int AddTeacherSubstitution(TTeacherSubstitutions& AList, const TTeacherSubstitution& AValue);
int IndexOfTeacherContract(const TTeacherContracts& AList, qint32 AId);
int IndexOfTeacherPlan(const TTeacherPlans& AList, qint32 AId);
int IndexOfTeacherFreeDay(const TTeacherFreeDays& AList, qint32 AId);
int IndexOfTeacherEntry(const TTeacherEntries& AList, qint32 AId);
int IndexOfTeacherSubstitution(const TTeacherSubstitutions& AList, qint32 AId);
// ERangeError "Indeks %d poza zakresem tablicy (0..%d)." for a position outside the list.
void DeleteTeacherLesson(TTeacherLessons& AList, int AIndex);

// ---- Defaults ----------------------------------------------------------------------------------------------

TTeacherContract NewTeacherContract(qint32 ACompanyId, qint32 APersonId, qint32 AContractId, TDateTime ADateFrom);
TTeacherPlan NewTeacherPlan(qint32 ACompanyId, qint32 APersonId, qint32 AContractId, TDateTime ADateFrom);
TTeacherLesson NewTeacherLesson(qint32 ADay, qint32 AStartMinute, qint32 AEndMinute);
TTeacherFreeDay NewTeacherFreeDay(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo);
TTeacherEntry NewTeacherEntry(qint32 ACompanyId, qint32 APersonId, qint32 AContractId, TDateTime ADate, TTeacherEntryKind AKind);
TTeacherSubstitution NewTeacherSubstitution(qint32 ACompanyId, qint32 APersonId, qint32 AContractId, TDateTime ADate);

// ---- Teacher data ------------------------------------------------------------------------------------------

// Whole days, trimmed texts, 45 minutes for a lesson length below 1, and without a change the base load in force.
TTeacherContract NormalizedTeacherContract(const TTeacherContract& T);
bool TeacherDateInRange(TDateTime ADay, TDateTime AFrom, TDateTime ATo);
bool TeacherContractActiveOn(const TTeacherContract& T, TDateTime ADay);
// A 0 end on either side is open.
bool TeacherContractOverlaps(const TTeacherContract& T, TDateTime AFrom, TDateTime ATo);
// AContractId 0: any contract.
int FindActiveTeacherContract(const TTeacherContracts& ARows, qint32 AContractId, TDateTime ADay);
// The base load for a head post with a reduced load, else the load in force.
Currency TeacherRatePensum(const TTeacherContract& T);
// Art. 35 ust. 3 KN: the load × 4,16; a remainder below half an hour dropped, half an hour or more a whole hour.
int TeacherMonthlyHoursForPensum(Currency APensum);
int TeacherMonthlyHours(const TTeacherContract& T);
// The teacher takes annual leave in the school holidays.
bool TeacherHasHolidayLeave(const TTeacherContract& T);

// ---- Timetables --------------------------------------------------------------------------------------------

Currency TeacherPlanWeekTotal(const TTeacherPlan& P);
Currency TeacherPlanHoursOn(const TTeacherPlan& P, TDateTime ADay);
Currency TeacherPlanExtraHours(const TTeacherPlan& P, Currency APensum);
// The latest plan of the contract started by the day; of two of one start the larger id; -1 when none.
int FindTeacherPlanInForce(const TTeacherPlans& APlans, qint32 AContractId, TDateTime ADay);
bool TeacherLessonOverlaps(const TTeacherLesson& L, qint32 AStart, qint32 AEnd);
QString TeacherLessonText(const TTeacherLesson& L);
int TeacherLessonsOnDay(const TTeacherLessons& ALessons, qint32 ADay);
// By day, then start; equal keys keep their order.
TTeacherLessons SortedTeacherLessons(const TTeacherLessons& ALessons);
// "pn", "wt", "śr", "czw", "pt", "sob", "nd".
QString TeacherDayShortName(int ADay);

// ---- Days without classes ----------------------------------------------------------------------------------

bool TeacherFreeDayContains(const TTeacherFreeDay& D, TDateTime ADay);
int TeacherFreeDayLength(const TTeacherFreeDay& D);
QString TeacherFreeDayText(const TTeacherFreeDay& D);
// The first period's description containing the day ("dzień bez zajęć" without one), empty when none.
QString TeacherFreeDayNote(const TTeacherFreeDays& ADays, TDateTime ADay);
bool IsTeacherHolidayDay(const TTeacherFreeDays& ADays, TDateTime ADay);
TTeacherFreeDays TeacherHolidaysOnly(const TTeacherFreeDays& ADays);

// ---- Entries and substitutions -----------------------------------------------------------------------------

Currency TeacherEntryHours(const TTeacherEntries& AEntries, qint32 AContractId, TDateTime ADay, TTeacherEntryKind AKind);
// The distinct days of holiday work of the person, in order of first appearance.
QList<TDateTime> TeacherHolidayWorkDates(const TTeacherEntries& AEntries, qint32 APersonId, TDateTime AFrom, TDateTime ATo);
bool TeacherSubstitutionHasTime(const TTeacherSubstitution& S);
QString TeacherSubstitutionTimeText(const TTeacherSubstitution& S);
Currency TeacherSubstitutionHours(const TTeacherSubstitutions& ASubs, qint32 AContractId, TDateTime ADay, bool AWithinPay);

// ---- Texts and numbers -------------------------------------------------------------------------------------

QString TeacherMinutesText(int AMinutes);
// Minutes from midnight; -1 for an empty text, -2 for an invalid one (8 and 8:05 are valid, 8:5 is not).
int ParseTeacherTime(const QString& AText);
// At most two decimals with a comma, no grouping: 18, 4,5.
QString TeacherHoursText(Currency AHours);
// To whole hours: a remainder above half an hour away from zero, half an hour or less dropped.
Currency RoundTeacherHours(Currency AHours);
// To a tenth of an hour, half away from zero.
Currency RoundTeacherTenths(Currency AHours);
QString TeacherDateText(TDateTime ADay);

// ---- Validations (the first message that applies, or empty) and checks (warnings) -------------------------

QString ValidateTeacherContract(const TTeacherContract& T);
QString ValidateTeacherPlan(const TTeacherPlan& P);
QString ValidateTeacherFreeDay(const TTeacherFreeDay& D);
QString ValidateTeacherEntry(const TTeacherEntry& E);
QString ValidateTeacherSubstitution(const TTeacherSubstitution& S);

// The limits of art. 35 and 42 on the weekly extra hours a plan assigns.
QStringList CheckTeacherExtraHours(const TTeacherContract& T, Currency AWeeklyExtra);
QStringList CheckTeacherHealthLeaves(const TTeacherHealthLeaves& ALeaves, bool AIndefinite, double AWorkTimeFraction);
// Empty or one warning: days whose lessons do not match their planned hours.
QStringList CheckTeacherLessonCounts(const TTeacherPlan& P);
// A substitution in the teacher's own planned lesson; empty when allowed or when ANote says the day had none.
QString TeacherSubstitutionConflict(const TTeacherPlan& P, const TTeacherSubstitution& S, const QString& ANote);

// ---- Monthly settlement ------------------------------------------------------------------------------------

struct TTeacherAbsenceDay {
    TDateTime Date = 0;
    bool Justified = false; // every kind but an unexcused absence
    QString Text;
    TAbsenceKind Kind = TAbsenceKind::akSickness;
};
using TTeacherAbsenceDays = QList<TTeacherAbsenceDay>;

// Empty, or the warning that extra work on the day needs the employee's missing consent.
using TTeacherConsentFunc = std::function<QString(TDateTime ADay)>;

struct TTeacherMonthInput {
    qint32 Year = 0;
    qint32 Month = 0;
    qint32 ContractId = 0;
    qint32 PersonId = 0;
    QString PersonName;
    QString ContractNumber;
    TDateTime ContractFrom = 0;
    TDateTime ContractTo = 0; // 0: open
    TTeacherContracts Teachers;
    TTeacherPlans Plans;
    TTeacherFreeDays FreeDays;
    TTeacherEntries Entries;
    TTeacherSubstitutions Substitutions;
    TTeacherAbsenceDays Absences;
    TTeacherHealthLeaves HealthLeaves; // merged, by start
    Currency Salary;                   // full-time monthly salary; 0 for hourly pay
    double WorkTimeFraction = 0;
    bool IndefiniteContract = false;
    TTeacherConsentFunc Consent; // empty without consent data
};

struct TTeacherDay {
    TDateTime Date = 0;
    bool Employed = false;
    Currency PlanHours;
    bool Holiday = false;
    QString FreeDayText;
    bool Absent = false;
    bool AbsenceJustified = false;
    QString AbsenceText;
    Currency SchoolLost;
    Currency TeacherLost;
    Currency Correction;
    Currency Realized;
    Currency Substitution;
    Currency SubstitutionWithinPay;
};
using TTeacherDays = QList<TTeacherDay>;

struct TTeacherWeek {
    TDateTime WeekStart = 0; // Monday, may lie before the month
    TDateTime WeekEnd = 0;   // Sunday, may lie after it
    Currency Pensum;
    qint32 Divisor = 5;
    qint32 ReductionDays = 0;
    QString ReductionText;
    Currency Base;
    Currency PlanTotal;
    Currency Assigned;
    Currency Realized;
    Currency Extra;
    Currency Substitution;
    Currency SubstitutionWithinPay;
    Currency WorkHours;
    Currency WorkLimit;
};
using TTeacherWeeks = QList<TTeacherWeek>;

struct TTeacherMonth {
    qint32 Year = 0;
    qint32 Month = 0;
    qint32 ContractId = 0;
    qint32 PersonId = 0;
    QString PersonName;
    QString ContractNumber;
    bool HasTeacher = false;
    TTeacherContract Teacher; // of the last employed day
    TTeacherDays Days;
    TTeacherWeeks Weeks;
    Currency WeeklyAssigned;
    Currency ExtraRaw;
    Currency Corrections;
    Currency ExtraHours; // whole hours
    Currency SchoolLost;
    Currency TeacherLost;
    Currency SubstitutionHours;
    Currency SubstitutionWithinPay;
    Currency Salary;
    Currency Allowance;
    qint32 MonthlyHours = 0;
    Currency HourRate;
    Currency ExtraAmount;
    Currency SubstitutionAmount;
    QStringList Warnings;
};
using TTeacherMonths = QList<TTeacherMonth>;

int AddTeacherMonth(TTeacherMonths& AList, const TTeacherMonth& AValue);
int IndexOfTeacherMonth(const TTeacherMonths& AList, qint32 AContractId);

// Days, weeks, extra hours, substitutions, the hourly rate, the two amounts and the warnings of one month.
TTeacherMonth ComputeTeacherMonth(const TTeacherMonthInput& AInput);

// Not employed, a public holiday, a day without classes or a justified absence.
bool TeacherDayNoLessonsDue(const TTeacherDay& ADay);
QString TeacherDayNote(const TTeacherDay& ADay);
bool TeacherWeekReduced(const TTeacherWeek& AWeek);
bool TeacherWeekOverLimit(const TTeacherWeek& AWeek);
Currency TeacherMonthTotal(const TTeacherMonth& AMonth);
QString TeacherMonthText(const TTeacherMonth& AMonth);
QString TeacherMonthWarningText(const TTeacherMonth& AMonth);
// The payroll month that pays the month's hours.
void TeacherMonthPayrollMonth(const TTeacherMonth& AMonth, int& AYear, int& AMonthOfYear);
QString TeacherExtraHoursComponentText(const TTeacherMonth& AMonth);
QString TeacherSubstitutionComponentText(const TTeacherMonth& AMonth);
// (salary + allowance) / monthly hours to four places half to even, then to the grosz; 0 without hours.
Currency TeacherHourRate(Currency ASalary, Currency AAllowance, int AMonthlyHours);
// The full-time salary of monthly pay, to the grosz half away from zero; 0 for hourly pay or without a work time.
Currency TeacherFullTimeSalary(const TEmploymentTerms& ATerms);

// ---- Leave pay averages ------------------------------------------------------------------------------------

struct TTeacherLeaveAverages {
    qint32 Months = 0;  // months averaged
    Currency Hours;     // their extra and substitution hours
    Currency HourRate;
    Currency HoursPay;  // average monthly pay of those hours
    Currency OtherTotal; // overtime and night-work pay of those months
    Currency OtherPay;   // its monthly average
};

// The hours of each averaged month, the rate of the leave's month and the other variable pay of those months.
TTeacherLeaveAverages MakeTeacherLeaveAverages(const QList<Currency>& AMonthlyHours, Currency AHourRate, Currency AOtherTotal);
// The average monthly variable pay: hours pay plus other pay.
Currency TeacherLeaveAveragesTotal(const TTeacherLeaveAverages& AAverages);

// ---- Holiday leave -----------------------------------------------------------------------------------------

struct TTeacherPeriod {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0; // in an eligibility list 0 = open
};
using TTeacherPeriods = QList<TTeacherPeriod>;

struct TTeacherHolidayInput {
    TTeacherFreeDays Holidays;
    TTeacherPeriods Eligible; // periods with holiday leave, cut to the contract
    TTeacherAbsenceDays Absences;
    QList<TDateTime> WorkDays;
    QList<int> ApprovedMonths; // year × 12 + month − 1
};

struct TTeacherHolidayPeriod {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    qint32 Days = 0;
    qint32 WorkDays = 0;
    qint32 LeaveDays = 0;
    qint32 SupplementaryDays = 0;
    qint32 OtherDays = 0;
    qint32 BlockedDays = 0;
    TTeacherPeriods Ranges; // the leave to enter
};

struct TTeacherHolidayYear {
    qint32 Year = 0;
    qint32 HolidayDays = 0;
    qint32 WorkDays = 0;
    qint32 LeaveDays = 0;
    qint32 LostDays = 0;
    qint32 OtherDays = 0;
    qint32 Supplementary = 0;
    qint32 SupplementaryUsed = 0;
    QStringList Warnings;
};

struct TTeacherHolidayRow {
    qint32 PersonId = 0;
    QString PersonName;
    QString ContractNumbers;
    TTeacherHolidayPeriod Period;
    TTeacherHolidayYear Year;
};
using TTeacherHolidayRows = QList<TTeacherHolidayRow>;

struct TTeacherHolidayApply {
    qint32 Persons = 0;
    qint32 Absences = 0;
    qint32 Days = 0;
    QStringList Errors;
};

// Art. 64 ust. 2 KN: up to 7 days of work in the holidays a year.
constexpr int TeacherHolidayWorkDaysLimit = 7;
// Art. 66 ust. 1 KN: leave in the holidays with the supplementary leave at most 8 weeks; also the cap in days of
// the equivalent of a teacher with holiday leave.
constexpr int TeacherLeaveWeeksDays = 56;

// 0 annual leave, 1 incapacity, maternity, rehabilitation and health leave, 2 any other absence.
int TeacherAbsenceClass(TAbsenceKind AKind);
int TeacherMonthIndex(TDateTime ADay);
TTeacherPeriod NewTeacherPeriod(TDateTime AFrom, TDateTime ATo);
bool TeacherPeriodContains(const TTeacherPeriod& APeriod, TDateTime ADay);
int TeacherPeriodDays(const TTeacherPeriod& APeriod);
bool TeacherPeriodsContain(const TTeacherPeriods& APeriods, TDateTime ADay);
// Extends the last period when it ends the day before, else appends a one-day period.
void AddTeacherPeriodDay(TTeacherPeriods& APeriods, TDateTime ADay);
int TeacherPeriodsDays(const TTeacherPeriods& APeriods);
int TeacherHolidayPeriodRangeDays(const TTeacherHolidayPeriod& APeriod);
TTeacherHolidayPeriod TeacherHolidayPeriodOf(const TTeacherHolidayInput& AInput, TDateTime AFrom, TDateTime ATo);
TTeacherHolidayYear TeacherHolidayYearOf(const TTeacherHolidayInput& AInput, int AYear);
int TeacherHolidayYearSupplementaryLeft(const TTeacherHolidayYear& AYear);
QString TeacherHolidayYearWarningText(const TTeacherHolidayYear& AYear);
int AddTeacherHolidayRow(TTeacherHolidayRows& AList, const TTeacherHolidayRow& AValue);
int IndexOfTeacherHolidayRow(const TTeacherHolidayRows& AList, qint32 APersonId);
