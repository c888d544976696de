/*
 * Holds the calculation rules for teachers' working hours and holiday leave: code and caption
 * tables, checks of entered records, and the monthly and yearly results. ComputeTeacherMonth is
 * the main path. It finds the teacher row and plan in force on each day, gathers the days into
 * Monday-to-Sunday weeks, limits the extra hours of each week, and then prices the month at one
 * hourly rate and adds warnings. The leave functions at the end walk a calendar day by day and
 * sort each eligible day into one counter. Records come in as arguments and no state is kept
 * between calls. The Validate functions return an empty text for accepted data, otherwise the
 * first fault found.
 */
#include "payroll/teachers/uTeacher.h"

#include "db/uAppDateText.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollLeave.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace {

// The literals are UTF-8 with Polish letters, so they need this decoding; reading them as Latin-1
// would garble the captions.
QString TrText(const char* AText)
{
    return QString::fromUtf8(AText);
}

// Hours use the same fixed-point type as money, so comparisons with the bounds below are exact,
// without the noise of floating point.
Currency TrHours(int AHours)
{
    return Currency::FromInt(AHours);
}

// Weekly hours and their bounds of the Charter, named once.
constexpr int TeacherMaxWeeklyHours = 40;
// Bounds one weekday of a plan, one entry of lost or holiday hours and one substitution, each
// record taken by itself.
constexpr int TeacherMaxDayHours = 12;
// Applies to the size of a correction without its sign, so -100 and 100 are both still accepted.
constexpr int TeacherMaxCorrectionHours = 100;
// Both bounds are inclusive. The numbers 19 and 27 are also written out in captions and messages,
// which must be changed together with these constants.
constexpr int TeacherRaisedMin = 19;
constexpr int TeacherRaisedMax = 27;
// Also the highest end minute a lesson or substitution may have: 1440 is 24:00, the end of the
// day.
constexpr int TeacherDayMinutes = 1440;
// Art. 35 ust. 3 KN: a month has 4,16 weeks.
constexpr std::int64_t TeacherWeeksPerMonthRaw = 41600;

// One post's rules: the weekly hours of the table, the highest value the school's governing body
// may set, and whether the 19-27 hour request is open to it. A 0 in either number means that no
// such value exists, not a limit of zero.
struct TTeacherPostRow {
    int TablePensum;
    int OrganMax;
    bool Raise;
    const char* Text;
};

// The position of a row is the integer value of TTeacherPost and also the code stored by
// TeacherPostToDb. Moving or removing a row would give saved records another post, so a new one
// belongs at the end. Row 0 is also the fallback for unknown codes.
const TTeacherPostRow TeacherPostRows[] = {
    {0, 0, false, "Inne stanowisko - wymiar ustala organ prowadzący (art. 42 ust. 7 pkt 3 lit. a)"},
    {25, 0, false, "Nauczyciel przedszkola, bez grup 6-latków (art. 42 ust. 3 lp. 1 - 25 godz.)"},
    {22, 0, false, "Nauczyciel przedszkola z grupą 6-latków (lp. 2 - 22 godz.)"},
    {18, 0, true, "Nauczyciel szkoły podstawowej, ponadpodstawowej, artystycznej, KKZ (lp. 3 - 18 godz.)"},
    {26, 0, false, "Wychowawca świetlicy szkolnej, półinternatu, MOS (lp. 6 - 26 godz.)"},
    {30, 0, false, "Wychowawca internatu, bursy (lp. 7 - 30 godz.)"},
    {26, 0, false, "Wychowawca w zakładzie opiekuńczo-leczniczym (lp. 8a - 26 godz.)"},
    {26, 0, false, "Wychowawca w domu wczasów dziecięcych (lp. 8b - 26 godz.)"},
    {24, 0, false, "Wychowawca w SOSW, MOW, OOW, świetlicy szkoły specjalnej (lp. 8c - 24 godz.)"},
    {18, 0, true, "Nauczyciel placówki pozaszkolnej - pałac, MDK, ognisko (lp. 9 - 18 godz.)"},
    {30, 0, false, "Nauczyciel bibliotekarz biblioteki szkolnej (lp. 10 - 30 godz.)"},
    {20, 0, false, "Nauczyciel poradni psychologiczno-pedagogicznej (lp. 11 - 20 godz.)"},
    {20, 0, false, "Nauczyciel współorganizujący kształcenie specjalne (lp. 12 - 20 godz.)"},
    {22, 22, false, "Pedagog, psycholog, logopeda, terapeuta, doradca - organ, do 22 godz. (ust. 7 pkt 3 lit. b)"},
    {25, 25, false, "Nauczyciel przedszkola z dziećmi 6-letnimi i młodszymi - organ, do 25 godz. (lit. c)"},
    {20, 20, false, "Nauczyciel praktycznej nauki zawodu - organ, do 20 godz. (lit. d)"},
};
// Taken from the array, so an added row at once widens the range of codes that PostRow and
// TeacherPostFromDb accept.
constexpr int TeacherPostCount = int(sizeof(TeacherPostRows) / sizeof(TeacherPostRows[0]));

// Gives null for a value outside the table. The callers turn that into 0 hours, no raise, or the
// text of row 0.
const TTeacherPostRow* PostRow(TTeacherPost APost)
{
    const int i = int(APost);
    return i >= 0 && i < TeacherPostCount ? &TeacherPostRows[i] : nullptr;
}

// The array is taken by reference so that its length N is known at compile time. An index outside
// it gives the first caption instead of reading past the end.
template <std::size_t N>
QString CaptionOf(const char* const (&ATexts)[N], int AIndex)
{
    return TrText(ATexts[AIndex >= 0 && AIndex < int(N) ? AIndex : 0]);
}

// Keeps the array's order, so a position in the resulting list is the same index that CaptionOf
// takes.
template <std::size_t N>
QStringList CaptionsOf(const char* const (&ATexts)[N])
{
    QStringList result;
    for (const char* t : ATexts)
        result << TrText(t);
    return result;
}

// Indexed by the enum value, here and in the caption arrays below, so the order of the texts must
// follow the order of the enum.
const char* const PensumChangeTexts[] = {"bez zmiany", "obniżony - stanowisko kierownicze (art. 42 ust. 6)",
                                         "podwyższony do 19-27 godz. na wniosek (art. 42 ust. 4a)",
                                         "łączony - stanowiska o różnych wymiarach (art. 42 ust. 5c)"};
// The position starts at 0 but the stored code at 1, because TeacherSchoolToDb adds one; the pay
// month and entry kind captions below work the same way.
const char* const SchoolTexts[] = {"z feriami - urlop w czasie ferii (art. 64 ust. 1)", "bez ferii - urlop 35 dni roboczych (art. 64 ust. 3)"};
const char* const PayMonthTexts[] = {"z dołu - na liście za następny miesiąc (art. 39 ust. 4)", "na liście za miesiąc realizacji"};
const char* const FreeDayKindTexts[] = {"inne dni bez zajęć", "ferie (zimowe, letnie) - urlop w czasie ferii (art. 64 ust. 1 KN)",
                                        "przerwa świąteczna (nie ferie)", "dzień wolny od zajęć dydaktyczno-wychowawczych (dyrektor)"};
const char* const EntryKindTexts[] = {"Niezrealizowane z przyczyn niedotyczących nauczyciela - płatne (art. 35 ust. 3e)",
                                      "Niezrealizowane z przyczyn dotyczących nauczyciela - niepłatne", "Korekta godzin ponadwymiarowych",
                                      "Praca w czasie ferii (art. 64 ust. 2 KN - łącznie do 7 dni)"};
// Six texts for codes 0 to 5. A seventh reason would also need the upper bound in
// TeacherLostReasonFromDb raised, or it would be read back as none.
const char* const LostReasonTexts[] = {"nie podano", "wycieczka lub wyjście uczniów", "egzamin", "rekolekcje", "zawieszenie zajęć", "inna przyczyna"};

// The size is read after the append, so the result is the index of the new record: 0 for a list
// that was empty.
template <class T>
int AppendTo(QList<T>& AList, const T& AValue)
{
    AList << AValue;
    return int(AList.size()) - 1;
}

// The position of the first record whose AField is AValue, -1 when none.
template <class T>
int IndexOfId(const QList<T>& AList, qint32 AValue, qint32 T::*AField = &T::Id)
{
    for (qsizetype i = 0; i < AList.size(); ++i)
        if (AList[i].*AField == AValue)
            return int(i);
    return -1;
}

// Qt numbers Monday as 1 and Sunday as 7. Plan hours and the Day of a lesson use the same numbers,
// so the result can index them directly.
int WeekdayOf(TDateTime ADay)
{
    return ToQDate(ADay).dayOfWeek();
}

// Accepts ASCII digits alone and refuses an empty text, so a sign, a space or digits of another
// script cannot reach toInt in ParseTeacherTime.
bool AllDigits(const QString& AText)
{
    return !AText.isEmpty() && std::all_of(AText.begin(), AText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The text must hold exactly one %d, which takes the limit; this keeps the number in the message
// equal to the constant that was checked.
QString LimitText(const char* AText, int ALimit)
{
    return Format(TrText(AText), ALimit);
}

} // namespace

// ---- Enumerations ------------------------------------------------------------------------------------------

int TeacherPostToDb(TTeacherPost AValue)
{
    return int(AValue);
}

// A code outside the table becomes tpOther instead of an error. Saving such a record again would
// store the code of tpOther.
TTeacherPost TeacherPostFromDb(int ACode)
{
    return ACode >= 0 && ACode < TeacherPostCount ? TTeacherPost(ACode) : TTeacherPost::tpOther;
}

QString TeacherPostText(TTeacherPost AValue)
{
    const TTeacherPostRow* row = PostRow(AValue);
    return TrText(row ? row->Text : TeacherPostRows[0].Text);
}

QStringList TeacherPostTexts()
{
    QStringList result;
    for (const TTeacherPostRow& row : TeacherPostRows)
        result << TrText(row.Text);
    return result;
}

int TeacherPensumChangeToDb(TTeacherPensumChange AValue)
{
    return int(AValue);
}

TTeacherPensumChange TeacherPensumChangeFromDb(int ACode)
{
    // The bound 3 is the index of the last caption in PensumChangeTexts and has to grow with it.
    return ACode >= 0 && ACode <= 3 ? TTeacherPensumChange(ACode) : TTeacherPensumChange::tpcNone;
}

QString TeacherPensumChangeText(TTeacherPensumChange AValue)
{
    return CaptionOf(PensumChangeTexts, int(AValue));
}

QStringList TeacherPensumChangeTexts()
{
    return CaptionsOf(PensumChangeTexts);
}

// Codes are 1 and 2, one above the enum value, and TeacherSchoolFromDb has to undo the same shift.
int TeacherSchoolToDb(TTeacherSchool AValue)
{
    return int(AValue) + 1;
}

// Every code but 2 reads as a school with holidays, a stored 0 included.
TTeacherSchool TeacherSchoolFromDb(int ACode)
{
    return ACode == 2 ? TTeacherSchool::tsNoHolidays : TTeacherSchool::tsHolidays;
}

QString TeacherSchoolText(TTeacherSchool AValue)
{
    return CaptionOf(SchoolTexts, int(AValue));
}

QStringList TeacherSchoolTexts()
{
    return CaptionsOf(SchoolTexts);
}

int TeacherPayMonthToDb(TTeacherPayMonth AValue)
{
    return int(AValue) + 1;
}

// Every code but 2 means payment with the next month's payroll, so that is also what an unset code
// gives.
TTeacherPayMonth TeacherPayMonthFromDb(int ACode)
{
    return ACode == 2 ? TTeacherPayMonth::tpmSame : TTeacherPayMonth::tpmNext;
}

QString TeacherPayMonthText(TTeacherPayMonth AValue)
{
    return CaptionOf(PayMonthTexts, int(AValue));
}

QStringList TeacherPayMonthTexts()
{
    return CaptionsOf(PayMonthTexts);
}

// The number of months from the month the hours were worked to the payroll month: 0 for the same
// month, 1 for the next. TeacherMonthPayrollMonth adds it to the date.
int TeacherPayMonthOffset(TTeacherPayMonth AValue)
{
    return AValue == TTeacherPayMonth::tpmSame ? 0 : 1;
}

int TeacherFreeDayKindToDb(TTeacherFreeDayKind AValue)
{
    return int(AValue);
}

TTeacherFreeDayKind TeacherFreeDayKindFromDb(int ACode)
{
    return ACode >= 0 && ACode <= 3 ? TTeacherFreeDayKind(ACode) : TTeacherFreeDayKind::fdkOther;
}

QString TeacherFreeDayKindText(TTeacherFreeDayKind AValue)
{
    return CaptionOf(FreeDayKindTexts, int(AValue));
}

QStringList TeacherFreeDayKindTexts()
{
    return CaptionsOf(FreeDayKindTexts);
}

int TeacherEntryKindToDb(TTeacherEntryKind AValue)
{
    return int(AValue) + 1;
}

// Unlike the other FromDb functions, no default kind is chosen here; the range 1 to 4 and the
// message for an unknown code go to PayrollEnumFromCode. A replaced kind would change which hours
// are deducted or paid.
TTeacherEntryKind TeacherEntryKindFromDb(int ACode)
{
    return PayrollEnumFromCode<TTeacherEntryKind>(ACode, 1, 4, "Nieznany rodzaj wpisu realizacji godzin nauczyciela: %d.");
}

QString TeacherEntryKindText(TTeacherEntryKind AValue)
{
    return CaptionOf(EntryKindTexts, int(AValue));
}

QStringList TeacherEntryKindTexts()
{
    return CaptionsOf(EntryKindTexts);
}

int TeacherLostReasonToDb(TTeacherLostReason AValue)
{
    return int(AValue);
}

TTeacherLostReason TeacherLostReasonFromDb(int ACode)
{
    return ACode >= 0 && ACode <= 5 ? TTeacherLostReason(ACode) : TTeacherLostReason::tlrNone;
}

QString TeacherLostReasonText(TTeacherLostReason AValue)
{
    return CaptionOf(LostReasonTexts, int(AValue));
}

QStringList TeacherLostReasonTexts()
{
    return CaptionsOf(LostReasonTexts);
}

// A result of 0 means that the table sets no hours for the post, or that the post is unknown.
Currency TeacherPostTablePensum(TTeacherPost APost)
{
    const TTeacherPostRow* row = PostRow(APost);
    return TrHours(row ? row->TablePensum : 0);
}

// Callers must test for a value above 0 before using it as a bound, as ValidateTeacherContract
// does, since 0 stands for no bound.
Currency TeacherPostOrganMax(TTeacherPost APost)
{
    const TTeacherPostRow* row = PostRow(APost);
    return TrHours(row ? row->OrganMax : 0);
}

bool TeacherPostAllowsRaise(TTeacherPost APost)
{
    const TTeacherPostRow* row = PostRow(APost);
    return row && row->Raise;
}

// ---- Arrays ------------------------------------------------------------------------------------------------

int AddTeacherContract(TTeacherContracts& AList, const TTeacherContract& AValue)
{
    return AppendTo(AList, AValue);
}

int AddTeacherPlan(TTeacherPlans& AList, const TTeacherPlan& AValue)
{
    return AppendTo(AList, AValue);
}

int AddTeacherLesson(TTeacherLessons& AList, const TTeacherLesson& AValue)
{
    return AppendTo(AList, AValue);
}

int AddTeacherFreeDay(TTeacherFreeDays& AList, const TTeacherFreeDay& AValue)
{
    return AppendTo(AList, AValue);
}

int AddTeacherEntry(TTeacherEntries& AList, const TTeacherEntry& AValue)
{
    return AppendTo(AList, AValue);
}

int AddTeacherSubstitution(TTeacherSubstitutions& AList, const TTeacherSubstitution& AValue)
{
    return AppendTo(AList, AValue);
}

int IndexOfTeacherContract(const TTeacherContracts& AList, qint32 AId)
{
    return IndexOfId(AList, AId);
}

int IndexOfTeacherPlan(const TTeacherPlans& AList, qint32 AId)
{
    return IndexOfId(AList, AId);
}

int IndexOfTeacherFreeDay(const TTeacherFreeDays& AList, qint32 AId)
{
    return IndexOfId(AList, AId);
}

int IndexOfTeacherEntry(const TTeacherEntries& AList, qint32 AId)
{
    return IndexOfId(AList, AId);
}

int IndexOfTeacherSubstitution(const TTeacherSubstitutions& AList, qint32 AId)
{
    return IndexOfId(AList, AId);
}

// Removes by position, not by id, so positions of later lessons held by the caller shift down by
// one.
void DeleteTeacherLesson(TTeacherLessons& AList, int AIndex)
{
    // Comes first because removeAt itself requires a valid index.
    CheckRecordIndex(AIndex, int(AList.size()));
    AList.removeAt(AIndex);
}

// ---- Defaults ----------------------------------------------------------------------------------------------

TTeacherContract NewTeacherContract(qint32 ACompanyId, qint32 APersonId, qint32 AContractId, TDateTime ADateFrom)
{
    TTeacherContract t;
    t.CompanyId = ACompanyId;
    t.PersonId = APersonId;
    t.ContractId = AContractId;
    // The time of day is dropped here. The other New functions below keep the date as given, and
    // the searches cut it with DateOf when they compare.
    t.DateFrom = DateOf(ADateFrom);
    t.Post = TTeacherPost::tpSchool;
    t.BasePensum = TeacherPostTablePensum(TTeacherPost::tpSchool);
    // A new row has no change of pensum, and in that state the hours in force must equal the table
    // hours, the same rule that NormalizedTeacherContract applies.
    t.Pensum = t.BasePensum;
    t.LessonMinutes = 45;
    return t;
}

TTeacherPlan NewTeacherPlan(qint32 ACompanyId, qint32 APersonId, qint32 AContractId, TDateTime ADateFrom)
{
    TTeacherPlan p;
    p.CompanyId = ACompanyId;
    p.PersonId = APersonId;
    p.ContractId = AContractId;
    p.DateFrom = ADateFrom;
    return p;
}

TTeacherLesson NewTeacherLesson(qint32 ADay, qint32 AStartMinute, qint32 AEndMinute)
{
    return {ADay, AStartMinute, AEndMinute};
}

TTeacherFreeDay NewTeacherFreeDay(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TTeacherFreeDay d;
    d.CompanyId = ACompanyId;
    d.DateFrom = ADateFrom;
    d.DateTo = ADateTo;
    return d;
}

TTeacherEntry NewTeacherEntry(qint32 ACompanyId, qint32 APersonId, qint32 AContractId, TDateTime ADate, TTeacherEntryKind AKind)
{
    TTeacherEntry e;
    e.CompanyId = ACompanyId;
    e.PersonId = APersonId;
    e.ContractId = AContractId;
    e.Date = ADate;
    e.Kind = AKind;
    return e;
}

TTeacherSubstitution NewTeacherSubstitution(qint32 ACompanyId, qint32 APersonId, qint32 AContractId, TDateTime ADate)
{
    TTeacherSubstitution s;
    s.CompanyId = ACompanyId;
    s.PersonId = APersonId;
    s.ContractId = AContractId;
    s.Date = ADate;
    // Starts at one hour because ValidateTeacherSubstitution refuses zero.
    s.Hours = TrHours(1);
    return s;
}

// ---- Teacher data ------------------------------------------------------------------------------------------

TTeacherContract NormalizedTeacherContract(const TTeacherContract& T)
{
    // Works on a copy, so the caller's record keeps its untrimmed texts and times until the result
    // is used in its place.
    TTeacherContract r = T;
    r.DateFrom = DateOf(T.DateFrom);
    r.DateTo = DateOf(T.DateTo);
    r.PostName = T.PostName.trimmed();
    r.ChangeBasis = T.ChangeBasis.trimmed();
    r.Notes = T.Notes.trimmed();
    // Only values below 1 are replaced by 45. A length such as 20 minutes is kept, so that
    // validation can report it.
    if (r.LessonMinutes < 1)
        r.LessonMinutes = 45;
    // Without a change the hours in force are overwritten by the table hours, which drops a value
    // left from an earlier choice: base 18 and pensum 20 become 18 and 18.
    if (r.PensumChange == TTeacherPensumChange::tpcNone)
        r.Pensum = r.BasePensum;
    return r;
}

// Both ends belong to the range and an ATo of 0 leaves it open. Times are cut off first, so a day
// with an hour in it still matches on its last date.
bool TeacherDateInRange(TDateTime ADay, TDateTime AFrom, TDateTime ATo)
{
    const TDateTime day = DateOf(ADay);
    return DateOf(AFrom) <= day && (ATo == 0 || day <= DateOf(ATo));
}

bool TeacherContractActiveOn(const TTeacherContract& T, TDateTime ADay)
{
    return TeacherDateInRange(ADay, T.DateFrom, T.DateTo);
}

// Looks for the two ways ranges can miss each other; anything else overlaps. Ends are inclusive,
// so sharing a single day counts, while a row to 31 January and one from 1 February do not meet.
// An end of 0 is open on either side.
bool TeacherContractOverlaps(const TTeacherContract& T, TDateTime AFrom, TDateTime ATo)
{
    if (ATo != 0 && DateOf(ATo) < DateOf(T.DateFrom))
        return false;
    if (T.DateTo != 0 && DateOf(T.DateTo) < DateOf(AFrom))
        return false;
    return true;
}

// Returns the first match in list order, so the order decides when rows overlap. A contract id of
// 0 matches any contract; -1 means that no row is active that day.
int FindActiveTeacherContract(const TTeacherContracts& ARows, qint32 AContractId, TDateTime ADay)
{
    for (qsizetype i = 0; i < ARows.size(); ++i)
        if ((AContractId == 0 || ARows[i].ContractId == AContractId) && TeacherContractActiveOn(ARows[i], ADay))
            return int(i);
    return -1;
}

// A reduced pensum must not raise the hourly rate: with a base of 18 hours lowered to 5, the
// salary is still divided by the hours that follow from 18. In all other cases the pensum in force
// is used.
Currency TeacherRatePensum(const TTeacherContract& T)
{
    if (T.PensumChange == TTeacherPensumChange::tpcReduced && T.BasePensum > Currency())
        return T.BasePensum;
    return T.Pensum;
}

// Returns 0 for a pensum of zero or less, which TeacherHourRate then takes as no rate.
int TeacherMonthlyHoursForPensum(Currency APensum)
{
    if (APensum <= Currency())
        return 0;
    // The factor is a raw fixed-point number, 41600 for 4.16. For 18 hours the product is 74.88,
    // so the whole part is 74, the rest 0.88 is at least a half, and the result is 75. Exactly
    // half an hour also goes up, unlike in RoundTeacherHours.
    const std::int64_t raw = Currency::Multiply(APensum, Currency::FromRaw(TeacherWeeksPerMonthRaw), TRoundingMode::HalfEven).Raw();
    const std::int64_t whole = raw / Currency::Scale;
    return int(whole + (raw % Currency::Scale >= Currency::Scale / 2 ? 1 : 0));
}

int TeacherMonthlyHours(const TTeacherContract& T)
{
    return TeacherMonthlyHoursForPensum(TeacherRatePensum(T));
}

// Leave in the school holidays needs a school that has them and also a pensum that is not reduced;
// a reduced pensum excludes it even in such a school.
bool TeacherHasHolidayLeave(const TTeacherContract& T)
{
    return T.School == TTeacherSchool::tsHolidays && T.PensumChange != TTeacherPensumChange::tpcReduced;
}

// ---- Timetables --------------------------------------------------------------------------------------------

Currency TeacherPlanWeekTotal(const TTeacherPlan& P)
{
    Currency total;
    // Days run from 1 to 7 to match the weekday numbers, so element 0 of Hours is not part of the
    // total.
    for (int d = 1; d <= 7; ++d)
        total += P.Hours[d];
    return total;
}

Currency TeacherPlanHoursOn(const TTeacherPlan& P, TDateTime ADay)
{
    return P.Hours[WeekdayOf(ADay)];
}

// Hours planned above the pensum: 21 against 18 give 3, while 15 against 18 give 0 and not -3.
Currency TeacherPlanExtraHours(const TTeacherPlan& P, Currency APensum)
{
    return std::max(Currency(), TeacherPlanWeekTotal(P) - APensum);
}

// A plan holds from its DateFrom until a later one of the same contract starts; no end date is
// looked at. With plans from 1 September and 1 October, 30 September still finds the first.
// Returns -1 before the first plan.
int FindTeacherPlanInForce(const TTeacherPlans& APlans, qint32 AContractId, TDateTime ADay)
{
    const TDateTime day = DateOf(ADay);
    int found = -1;
    for (qsizetype i = 0; i < APlans.size(); ++i) {
        const TTeacherPlan& p = APlans[i];
        if (p.ContractId != AContractId || DateOf(p.DateFrom) > day)
            continue;
        // Of two plans starting on the same day the one with the larger Id wins, so the result
        // does not depend on the order of the list.
        if (found < 0 || DateOf(p.DateFrom) > DateOf(APlans[found].DateFrom)
            || (DateOf(p.DateFrom) == DateOf(APlans[found].DateFrom) && p.Id > APlans[found].Id))
            found = int(i);
    }
    return found;
}

// The end minute is not part of the lesson, so 480-525 and 525-570 do not overlap: 525 < 525 is
// false.
bool TeacherLessonOverlaps(const TTeacherLesson& L, qint32 AStart, qint32 AEnd)
{
    return L.StartMinute < AEnd && AStart < L.EndMinute;
}

QString TeacherLessonText(const TTeacherLesson& L)
{
    return TeacherMinutesText(L.StartMinute) + u'-' + TeacherMinutesText(L.EndMinute);
}

int TeacherLessonsOnDay(const TTeacherLessons& ALessons, qint32 ADay)
{
    return int(std::count_if(ALessons.begin(), ALessons.end(), [&](const TTeacherLesson& L) { return L.Day == ADay; }));
}

// Sorts a copy by weekday, then by start, and keeps equal lessons in their given order.
// ValidateTeacherPlan needs this order to compare neighbours alone.
TTeacherLessons SortedTeacherLessons(const TTeacherLessons& ALessons)
{
    TTeacherLessons sorted = ALessons;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TTeacherLesson& A, const TTeacherLesson& B) {
        return A.Day != B.Day ? A.Day < B.Day : A.StartMinute < B.StartMinute;
    });
    return sorted;
}

QString TeacherDayShortName(int ADay)
{
    static const char* const names[] = {"pn", "wt", "śr", "czw", "pt", "sob", "nd"};
    // The names start at index 0 and the days at 1; a day outside 1 to 7 gives an empty text.
    return ADay >= 1 && ADay <= 7 ? TrText(names[ADay - 1]) : QString();
}

// ---- Days without classes ----------------------------------------------------------------------------------

bool TeacherFreeDayContains(const TTeacherFreeDay& D, TDateTime ADay)
{
    // The last day must be set here: a DateTo of 0 is not an open end, unlike in
    // TeacherDateInRange.
    const TDateTime day = DateOf(ADay);
    return DateOf(D.DateFrom) <= day && day <= DateOf(D.DateTo);
}

// Both end days count, hence the added 1: 1 to 14 February is 14 days. The difference of two dates
// is floating point, so it is rounded rather than cut.
int TeacherFreeDayLength(const TTeacherFreeDay& D)
{
    return int(std::lround(DateOf(D.DateTo) - DateOf(D.DateFrom))) + 1;
}

QString TeacherFreeDayText(const TTeacherFreeDay& D)
{
    const QString name = D.Description.isEmpty() ? TeacherFreeDayKindText(D.Kind) : D.Description;
    return Format(QStringLiteral("%s (%s - %s)"), name, DateToText(D.DateFrom), DateToText(D.DateTo));
}

// The first range that covers the day supplies the text. A covered day must not give an empty
// text, because ComputeTeacherMonth reads an empty one as a day with classes; that is why a
// missing description gets a fixed wording.
QString TeacherFreeDayNote(const TTeacherFreeDays& ADays, TDateTime ADay)
{
    for (const TTeacherFreeDay& d : ADays)
        if (TeacherFreeDayContains(d, ADay))
            return d.Description.isEmpty() ? TrText("dzień bez zajęć") : d.Description;
    return {};
}

// Checks all ranges, so a day counts as holiday even when a range of another kind covers it too.
bool IsTeacherHolidayDay(const TTeacherFreeDays& ADays, TDateTime ADay)
{
    return std::any_of(ADays.begin(), ADays.end(), [&](const TTeacherFreeDay& D) {
        return D.Kind == TTeacherFreeDayKind::fdkHolidays && TeacherFreeDayContains(D, ADay);
    });
}

TTeacherFreeDays TeacherHolidaysOnly(const TTeacherFreeDays& ADays)
{
    return RecordsWhere(ADays, [](const TTeacherFreeDay& d) { return d.Kind == TTeacherFreeDayKind::fdkHolidays; });
}

// ---- Entries and substitutions -----------------------------------------------------------------------------

Currency TeacherEntryHours(const TTeacherEntries& AEntries, qint32 AContractId, TDateTime ADay, TTeacherEntryKind AKind)
{
    // Several entries of one kind on the same day add up, and corrections can bring the sum below
    // zero.
    Currency total;
    const TDateTime day = DateOf(ADay);
    for (const TTeacherEntry& e : AEntries)
        if (e.ContractId == AContractId && e.Kind == AKind && DateOf(e.Date) == day)
            total += e.Hours;
    return total;
}

// Goes by person, not by contract, and gives each date once, because the yearly limit counts days:
// two entries on one day make one working day. The dates keep the order of the entries and are not
// sorted.
QList<TDateTime> TeacherHolidayWorkDates(const TTeacherEntries& AEntries, qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    QList<TDateTime> days;
    for (const TTeacherEntry& e : AEntries) {
        const TDateTime day = DateOf(e.Date);
        if (e.PersonId == APersonId && e.Kind == TTeacherEntryKind::tekHolidayWork && day >= DateOf(AFrom) && day <= DateOf(ATo)
            && !days.contains(day))
            days << day;
    }
    return days;
}

// Start 0 and end 1440 are valid. Both fields at 0 fail the middle comparison, and that is how a
// substitution without a given time is recognised.
bool TeacherSubstitutionHasTime(const TTeacherSubstitution& S)
{
    return 0 <= S.StartMinute && S.StartMinute < S.EndMinute && S.EndMinute <= TeacherDayMinutes;
}

QString TeacherSubstitutionTimeText(const TTeacherSubstitution& S)
{
    if (!TeacherSubstitutionHasTime(S))
        return {};
    return TeacherMinutesText(S.StartMinute) + u'-' + TeacherMinutesText(S.EndMinute);
}

// AWithinPay selects one of two separate groups, so calling it once with each value counts no
// substitution twice.
Currency TeacherSubstitutionHours(const TTeacherSubstitutions& ASubs, qint32 AContractId, TDateTime ADay, bool AWithinPay)
{
    Currency total;
    const TDateTime day = DateOf(ADay);
    for (const TTeacherSubstitution& s : ASubs)
        if (s.ContractId == AContractId && s.WithinPay == AWithinPay && DateOf(s.Date) == day)
            total += s.Hours;
    return total;
}

// ---- Texts and numbers -------------------------------------------------------------------------------------

QString TeacherMinutesText(int AMinutes)
{
    // Minutes are padded to two digits: 545 gives 9:05 and 1440 gives 24:00.
    return Format(QStringLiteral("%d:%.2d"), AMinutes / 60, AMinutes % 60);
}

// Returns minutes from midnight, -1 for an empty text and -2 for one that is not a time. Callers
// need both negative results, since 0 is a real time, midnight.
int ParseTeacherTime(const QString& AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return -1;
    qsizetype at = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u':' || text[i] == u'.' || text[i] == u',') {
            at = i;
            break;
        }
    // Without a separator the whole text is the hour, so 8 means 8:00. The split is made at the
    // first separator, so a second one lands in the minutes and is refused there.
    const QString hourPart = at < 0 ? text : text.left(at);
    const QString minutePart = at < 0 ? QStringLiteral("00") : text.mid(at + 1);
    // Minutes need exactly two digits: 8.5 is refused, because it could mean 8:05 or 8:30.
    if (!AllDigits(hourPart) || minutePart.size() != 2 || !AllDigits(minutePart))
        return -2;
    const int hour = hourPart.toInt();
    const int minute = minutePart.toInt();
    // Hour 24 is accepted with minute 0 alone, as the end of a day; 24:00 gives 1440.
    if (hour > 24 || minute > 59 || (hour == 24 && minute != 0))
        return -2;
    return hour * 60 + minute;
}

QString TeacherHoursText(Currency AHours)
{
    return FormatCurr(QStringLiteral("0.##"), AHours);
}

Currency RoundTeacherHours(Currency AHours)
{
    const std::int64_t raw = AHours.Raw();
    const std::int64_t whole = raw / Currency::Scale; // toward zero
    const std::int64_t rest = raw % Currency::Scale;
    std::int64_t hours = whole;
    if (rest > Currency::Scale / 2)
        ++hours;
    else if (rest < -Currency::Scale / 2)
        --hours;
    return Currency::FromInt(hours);
}

// Here an exact half moves away from zero: 3.25 becomes 3.3.
Currency RoundTeacherTenths(Currency AHours)
{
    return AHours.Round(1, TRoundingMode::HalfAwayFromZero);
}

QString TeacherDateText(TDateTime ADay)
{
    return DateToText(ADay);
}

// ---- Validations -------------------------------------------------------------------------------------------

QString ValidateTeacherContract(const TTeacherContract& ATeacher)
{
    // The checks run on a normalized copy, so spaces at the ends do not count in lengths and the
    // record itself stays as it was.
    const TTeacherContract T = NormalizedTeacherContract(ATeacher);
    const Currency maxWeekly = TrHours(TeacherMaxWeeklyHours);
    if (T.PersonId == 0)
        return TrText("Wybierz nauczyciela (umowę o pracę).");
    if (T.ContractId == 0)
        return TrText("Wybierz umowę o pracę nauczyciela.");
    if (T.DateFrom == 0)
        return TrText("Podaj dzień, od którego obowiązują dane nauczyciela.");
    if (T.DateTo != 0 && T.DateTo < T.DateFrom)
        return TrText("Dzień „do” jest wcześniejszy niż dzień „od”.");
    if (T.BasePensum < TrHours(1) || T.BasePensum > maxWeekly)
        return LimitText("Podaj tygodniowy obowiązkowy wymiar zajęć z tabeli albo ustalony przez organ prowadzący (od 1 do %d godz.).",
                         TeacherMaxWeeklyHours);
    // Skipped when the post has no such limit. For a post with a limit of 22, a base of 22 passes
    // and 22.5 is refused.
    if (const Currency organ = TeacherPostOrganMax(T.Post); organ > Currency() && T.BasePensum > organ)
        return Format(TrText("Wymiar ustalany przez organ prowadzący dla tego stanowiska nie może przekraczać %s godz. (art. 42 ust. 7 pkt 3 KN)."),
                      TeacherHoursText(organ));
    // Zero is allowed in general, for a teacher released from classes; the cases below are
    // stricter where a kind of change needs more.
    if (T.Pensum < Currency() || T.Pensum > maxWeekly)
        return LimitText("Obowiązujący wymiar zajęć - od 0 do %d godz.", TeacherMaxWeeklyHours);
    switch (T.PensumChange) {
    case TTeacherPensumChange::tpcReduced:
        // Equal hours are refused as well, since nothing would then be reduced.
        if (T.Pensum >= T.BasePensum)
            return TrText("Obniżony wymiar (art. 42 ust. 6 KN) musi być niższy niż wymiar z tabeli (0 - zwolnienie z zajęć).");
        break;
    case TTeacherPensumChange::tpcRaised:
        if (!TeacherPostAllowsRaise(T.Post))
            return TrText("Wymiar 19-27 godz. na wniosek (art. 42 ust. 4a KN) dotyczy nauczycieli z lp. 3 i 9 tabeli.");
        if (T.Pensum < TrHours(TeacherRaisedMin) || T.Pensum > TrHours(TeacherRaisedMax))
            return TrText("Wymiar na wniosek nauczyciela - od 19 do 27 godz. (art. 42 ust. 4a KN).");
        break;
    case TTeacherPensumChange::tpcCombined:
        if (T.Pensum <= Currency())
            return TrText("Podaj wymiar łączony (art. 42 ust. 5c KN).");
        break;
    case TTeacherPensumChange::tpcNone:
        break;
    }
    // The text was trimmed by the normalization, so a basis made of spaces counts as missing.
    if (T.PensumChange != TTeacherPensumChange::tpcNone && T.ChangeBasis.isEmpty())
        return TrText("Podaj podstawę zmiany wymiaru (np. uchwała organu prowadzącego, wniosek nauczyciela).");
    if (T.BasicSalary < Currency() || T.ConditionsAllowance < Currency())
        return TrText("Wynagrodzenie zasadnicze i dodatek za warunki pracy nie mogą być ujemne.");
    // Lengths below 1 have already become 45, so what is refused here is 1 to 29 and anything
    // above 60.
    if (T.LessonMinutes < 30 || T.LessonMinutes > 60)
        return TrText("Długość godziny zajęć - od 30 do 60 minut.");
    if (T.OtherWeeklyHours < Currency() || T.OtherWeeklyHours > maxWeekly)
        return TrText("Pozostałe zajęcia i czynności - od 0 do 40 godz. tygodniowo.");
    if (T.PostName.size() > 200 || T.ChangeBasis.size() > 200)
        return LimitText("Opis stanowiska i podstawa zmiany wymiaru - najwyżej %d znaków.", 200);
    if (T.Notes.size() > 500)
        return LimitText("Uwagi - najwyżej %d znaków.", 500);
    return {};
}

QString ValidateTeacherPlan(const TTeacherPlan& P)
{
    if (P.PersonId == 0 || P.ContractId == 0)
        return TrText("Wybierz nauczyciela (umowę o pracę).");
    if (P.DateFrom == 0)
        return TrText("Podaj dzień, od którego obowiązuje plan zajęć.");
    for (int d = 1; d <= 7; ++d)
        if (P.Hours[d] < Currency() || P.Hours[d] > TrHours(TeacherMaxDayHours))
            return LimitText("Godziny zajęć w dniu - od 0 do %d.", TeacherMaxDayHours);
    // The weekly total needs its own check after the daily one: five days of 9 hours each pass the
    // limit of 12 but make 45 hours.
    const Currency total = TeacherPlanWeekTotal(P);
    if (total <= Currency())
        return TrText("Podaj godziny zajęć w dniach tygodnia.");
    if (total > TrHours(TeacherMaxWeeklyHours))
        return TrText("Plan zajęć ponad 40 godz. tygodniowo przekracza czas pracy nauczyciela (art. 42 ust. 1 KN).");
    if (P.Notes.trimmed().size() > 500)
        return LimitText("Uwagi - najwyżej %d znaków.", 500);
    const TTeacherLesson* previous = nullptr;
    // In sorted order any overlap within a day shows up between two neighbouring lessons, so
    // comparing each one with the one before it is enough.
    const TTeacherLessons lessons = SortedTeacherLessons(P.Lessons);
    for (const TTeacherLesson& L : lessons) {
        if (L.Day < 1 || L.Day > 7)
            return TrText("Lekcja planu - wybierz dzień tygodnia.");
        // Checked before the comparison with the previous lesson, which relies on every lesson
        // ending after its start.
        if (L.StartMinute < 0 || L.EndMinute > TeacherDayMinutes || L.StartMinute >= L.EndMinute)
            return TrText("Lekcja planu - podaj godziny od-do (koniec po początku, np. 8:00-8:45).");
        // Lessons that touch are accepted: one may start in the very minute the other ends.
        if (previous && previous->Day == L.Day && L.StartMinute < previous->EndMinute)
            return Format(TrText("Lekcje planu w dniu %s nakładają się (%s i %s)."), TeacherDayShortName(L.Day), TeacherLessonText(*previous),
                          TeacherLessonText(L));
        previous = &L;
    }
    return {};
}

QString ValidateTeacherFreeDay(const TTeacherFreeDay& D)
{
    if (D.DateFrom == 0 || D.DateTo == 0)
        return TrText("Podaj pierwszy i ostatni dzień bez zajęć.");
    if (DateOf(D.DateFrom) > DateOf(D.DateTo))
        return TrText("Ostatni dzień jest wcześniejszy niż pierwszy.");
    // A limit of 366 lets a full leap year through.
    if (TeacherFreeDayLength(D) > 366)
        return TrText("Okres dni bez zajęć - najwyżej rok.");
    const QString description = D.Description.trimmed();
    if (description.isEmpty())
        return TrText("Podaj opis (np. ferie zimowe, przerwa świąteczna, dzień wolny od zajęć dydaktycznych).");
    if (description.size() > 200)
        return LimitText("Opis - najwyżej %d znaków.", 200);
    if (D.Notes.trimmed().size() > 500)
        return LimitText("Uwagi - najwyżej %d znaków.", 500);
    return {};
}

QString ValidateTeacherEntry(const TTeacherEntry& E)
{
    if (E.PersonId == 0 || E.ContractId == 0)
        return TrText("Wybierz nauczyciela (umowę o pracę).");
    if (E.Date == 0)
        return TrText("Podaj dzień.");
    // Shared by holiday work and both kinds of lost hours, where zero is refused too. Corrections
    // have their own range because they may be negative.
    const bool dayHoursOut = E.Hours <= Currency() || E.Hours > TrHours(TeacherMaxDayHours);
    switch (E.Kind) {
    case TTeacherEntryKind::tekCorrection: {
        const Currency magnitude = E.Hours < Currency() ? -E.Hours : E.Hours;
        if (E.Hours == Currency() || magnitude > TrHours(TeacherMaxCorrectionHours))
            return TrText("Korekta godzin ponadwymiarowych - od -100 do 100 godz., różna od zera.");
        if (E.Description.trimmed().isEmpty())
            return TrText("Podaj przyczynę korekty.");
        break;
    }
    case TTeacherEntryKind::tekHolidayWork:
        if (dayHoursOut)
            return LimitText("Godziny pracy w czasie ferii - od 0 do %d w dniu.", TeacherMaxDayHours);
        break;
    case TTeacherEntryKind::tekSchoolLost:
    case TTeacherEntryKind::tekTeacherLost:
        if (dayHoursOut)
            return LimitText("Godziny niezrealizowane - od 0 do %d w dniu.", TeacherMaxDayHours);
        break;
    }
    if (E.Description.trimmed().size() > 500)
        return LimitText("Opis - najwyżej %d znaków.", 500);
    return {};
}

QString ValidateTeacherSubstitution(const TTeacherSubstitution& S)
{
    if (S.PersonId == 0 || S.ContractId == 0)
        return TrText("Wybierz nauczyciela (umowę o pracę).");
    if (S.Date == 0)
        return TrText("Podaj dzień zastępstwa.");
    if (S.Hours <= Currency() || S.Hours > TrHours(TeacherMaxDayHours))
        return LimitText("Godziny zastępstwa - od 0 do %d w dniu.", TeacherMaxDayHours);
    // Two zeros mean that no time was given and are accepted; any other pair has to form a proper
    // range within the day.
    if (!(S.StartMinute == 0 && S.EndMinute == 0) && !TeacherSubstitutionHasTime(S))
        return TrText("Podaj godziny zastępstwa od-do (np. 10:00-10:45; koniec po początku) albo zostaw oba pola puste.");
    if (S.AbsentName.trimmed().size() > 200)
        return LimitText("Zastępowany nauczyciel - najwyżej %d znaków.", 200);
    if (S.Description.trimmed().size() > 500)
        return LimitText("Opis - najwyżej %d znaków.", 500);
    return {};
}

// ---- Checks ------------------------------------------------------------------------------------------------

QStringList CheckTeacherExtraHours(const TTeacherContract& T, Currency AWeeklyExtra)
{
    // The result holds at most one warning: each branch below returns as soon as it applies.
    if (AWeeklyExtra <= Currency())
        return {};
    const QString extra = TeacherHoursText(AWeeklyExtra);
    // Reduced and raised pensum are handled first and return, so the limits of a half and a
    // quarter further down apply to the remaining kinds alone.
    if (T.PensumChange == TTeacherPensumChange::tpcReduced)
        return {Format(TrText("Nauczycielowi na stanowisku kierowniczym z obniżonym wymiarem przydzielono %s godz. ponadwymiarowych "
                              "tygodniowo - dozwolone tylko, gdy jest to konieczne do realizacji ramowego planu nauczania (art. 42 ust. 6a KN)."),
                       extra)};
    if (T.PensumChange == TTeacherPensumChange::tpcRaised)
        return {Format(TrText("Nauczyciel realizujący wymiar %s godz. na wniosek (art. 42 ust. 4a KN) nie może mieć godzin ponadwymiarowych "
                              "poza doraźnymi zastępstwami (art. 42 ust. 5a) - %s godz. planu ponad wymiar nie jest płatne."),
                       TeacherHoursText(T.Pensum), extra)};
    // Without a pensum there is nothing to take a half or a quarter of.
    if (T.Pensum <= Currency())
        return {};
    // For 18 hours the half is 9 and the quarter 4.5. Extra hours up to 4.5 pass, 5 need consent,
    // and 10 need both a vocational subject and consent. Exactly a half or a quarter is still
    // within the limit.
    const Currency half = Currency::Divide(T.Pensum, TrHours(2), TRoundingMode::HalfEven);
    const Currency quarter = Currency::Divide(T.Pensum, TrHours(4), TRoundingMode::HalfEven);
    if (AWeeklyExtra > half) {
        if (!T.Vocational)
            return {Format(TrText("Przydzielono %s godz. ponadwymiarowych tygodniowo - ponad 1/2 wymiaru (%s godz.) jest niedozwolone "
                                  "(art. 35 ust. 1 KN); wyjątek - przedmioty zawodowe i praktyczna nauka zawodu za zgodą nauczyciela (ust. 1a)."),
                           extra, TeacherHoursText(half))};
        if (!T.ExtraConsent)
            return {Format(TrText("Przydzielono %s godz. ponadwymiarowych tygodniowo - ponad 1/2 wymiaru nauczycielowi przedmiotów "
                                  "zawodowych tylko za jego zgodą (art. 35 ust. 1a KN)."),
                           extra)};
        return {};
    }
    if (AWeeklyExtra > quarter && !T.ExtraConsent)
        return {Format(TrText("Przydzielono %s godz. ponadwymiarowych tygodniowo - ponad 1/4 wymiaru (%s godz.) tylko za zgodą "
                              "nauczyciela (art. 35 ust. 1 KN)."),
                       extra, TeacherHoursText(quarter))};
    return {};
}

QStringList CheckTeacherHealthLeaves(const TTeacherHealthLeaves& ALeaves, bool AIndefinite, double AWorkTimeFraction)
{
    QStringList warnings;
    if (ALeaves.isEmpty())
        return warnings;
    // Part time means a fraction strictly between 0 and 1; a fraction of 0 does not count as part
    // time.
    if (!AIndefinite || (AWorkTimeFraction > 0 && AWorkTimeFraction < 1))
        warnings << TrText("Urlop dla poratowania zdrowia przysługuje nauczycielowi zatrudnionemu w pełnym wymiarze zajęć na czas "
                           "nieokreślony, po 7 latach pracy w szkole (art. 73 ust. 1 KN) - sprawdź umowę.");
    int total = 0;
    for (qsizetype i = 0; i < ALeaves.size(); ++i) {
        const TTeacherHealthLeave& leave = ALeaves[i];
        const TDateTime start = DateOf(leave.DateFrom);
        const int days = int(std::lround(DateOf(leave.DateTo) - start)) + 1;
        total += days;
        // The length includes both end days, and 366 leaves room for a leap year.
        if (days > 366)
            warnings << Format(TrText("Urlop dla poratowania zdrowia od %s trwa %d dni - jednorazowo najwyżej rok (art. 73 ust. 1 KN)."),
                               DateToText(start), days);
        // Each leave is compared with the end of every other one, so the list needs no order. With
        // a long history one leave can therefore give several warnings.
        for (qsizetype j = 0; j < ALeaves.size(); ++j) {
            if (j == i)
                continue;
            // Leaves ending after this start, or the day before it, give a difference of at most 1
            // and are passed over; this also skips later leaves.
            const TDateTime otherEnd = DateOf(ALeaves[j].DateTo);
            // Adjoining day to day is one leave, not a new one.
            if (start - otherEnd <= 1)
                continue;
            // The new leave may start on the same date a year later: after an end on 31 January
            // 2025, a start on 30 January 2026 warns and one on 31 January 2026 does not.
            if (DateTimeFromQDate(ToQDate(otherEnd).addMonths(12)) > start)
                warnings << Format(TrText("Urlop dla poratowania zdrowia od %s - kolejny urlop można udzielić nie wcześniej niż po roku od "
                                          "zakończenia poprzedniego (%s; art. 73 ust. 8 KN)."),
                                   DateToText(start), DateToText(otherEnd));
        }
    }
    // 1096 days are three years with one leap day, 3 × 365 + 1.
    if (total > 1096)
        warnings << Format(TrText("Urlopy dla poratowania zdrowia łącznie %d dni - w całym okresie zatrudnienia najwyżej 3 lata (art. 73 ust. 8 KN)."),
                           total);
    return warnings;
}

QStringList CheckTeacherLessonCounts(const TTeacherPlan& P)
{
    QStringList items;
    for (int d = 1; d <= 7; ++d) {
        const int lessons = TeacherLessonsOnDay(P.Lessons, d);
        // Lessons with times are optional, so a day without them is passed over. A day with 3
        // planned hours and 2 lessons is listed. This is a warning; ValidateTeacherPlan accepts
        // such a plan.
        if (lessons > 0 && Currency::FromInt(lessons) != P.Hours[d])
            items << Format(QStringLiteral("%s - %s godz. planu, %d lekcji"), TeacherDayShortName(d), TeacherHoursText(P.Hours[d]), lessons);
    }
    if (items.isEmpty())
        return {};
    return {Format(TrText("Liczba lekcji z godzinami różni się od godzin planu w dniu (%s) - sprawdź godziny lekcji."), items.join(QStringLiteral(", ")))};
}

QString TeacherSubstitutionConflict(const TTeacherPlan& P, const TTeacherSubstitution& S, const QString& ANote)
{
    // No conflict is looked for when the substitution is within pay, has consent or has no times,
    // nor when ANote is filled, which means that the planned classes do not take place that day.
    if (S.WithinPay || S.Consent || !TeacherSubstitutionHasTime(S) || !ANote.isEmpty())
        return {};
    const int weekday = WeekdayOf(S.Date);
    // Reports one lesson, the earliest that overlaps, even if the substitution runs across
    // several.
    for (const TTeacherLesson& L : SortedTeacherLessons(P.Lessons))
        if (L.Day == weekday && TeacherLessonOverlaps(L, S.StartMinute, S.EndMinute))
            return Format(TrText("Doraźne zastępstwo %s %s w czasie zaplanowanych zajęć nauczyciela (lekcja %s planu od %s) - niedozwolone "
                                 "(art. 42 ust. 2ca KN), chyba że zajęcia odwołano z przyczyn szkoły (ust. 2cb - zastępstwo w ramach "
                                 "wynagrodzenia) albo za zgodą nauczyciela w czasie zajęć na rzecz uczniów (ust. 2cc)."),
                          DateToText(S.Date), TeacherSubstitutionTimeText(S), TeacherLessonText(L), DateToText(P.DateFrom));
    return {};
}

// ---- Monthly settlement ------------------------------------------------------------------------------------

namespace {

// Art. 42 ust. 1 KN: up to 40 hours of working time a week.
constexpr int TeacherWeekWorkLimitHours = 40;

TDateTime TeacherDayOfMonth(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

} // namespace

int AddTeacherMonth(TTeacherMonths& AList, const TTeacherMonth& AValue)
{
    return AppendTo(AList, AValue);
}

int IndexOfTeacherMonth(const TTeacherMonths& AList, qint32 AContractId)
{
    // Searches by the contract instead of the default Id field.
    return IndexOfId(AList, AContractId, &TTeacherMonth::ContractId);
}

// Decides which days lower the weekly pensum. An unjustified absence does not: its lessons were
// still due, so the pensum stays whole while no hours are realized.
bool TeacherDayNoLessonsDue(const TTeacherDay& ADay)
{
    return !ADay.Employed || ADay.Holiday || !ADay.FreeDayText.isEmpty() || (ADay.Absent && ADay.AbsenceJustified);
}

// Joins all reasons that apply, so a public holiday within a free period shows both.
// ComputeTeacherMonth puts the result into the text explaining the week's reduction.
QString TeacherDayNote(const TTeacherDay& ADay)
{
    QStringList parts;
    if (!ADay.Employed)
        parts << TrText("bez umowy / danych nauczyciela");
    if (ADay.Holiday)
        parts << TrText("święto");
    if (!ADay.FreeDayText.isEmpty())
        parts << ADay.FreeDayText;
    if (ADay.Absent)
        parts << (!ADay.AbsenceText.isEmpty()      ? ADay.AbsenceText
                  : ADay.AbsenceJustified ? TrText("nieobecność usprawiedliwiona")
                                          : TrText("nieobecność nieusprawiedliwiona"));
    return parts.join(QStringLiteral("; "));
}

bool TeacherWeekReduced(const TTeacherWeek& AWeek)
{
    return AWeek.ReductionDays > 0;
}

// A limit of zero switches the check off, and working exactly the limit is not over it.
bool TeacherWeekOverLimit(const TTeacherWeek& AWeek)
{
    return Currency() < AWeek.WorkLimit && AWeek.WorkLimit < AWeek.WorkHours;
}

// Substitutions within pay are kept in hours alone and add nothing here.
Currency TeacherMonthTotal(const TTeacherMonth& AMonth)
{
    return AMonth.ExtraAmount + AMonth.SubstitutionAmount;
}

QString TeacherMonthText(const TTeacherMonth& AMonth)
{
    return MonthYearText(AMonth.Year, AMonth.Month);
}

QString TeacherMonthWarningText(const TTeacherMonth& AMonth)
{
    return AMonth.Warnings.join(u' ');
}

void TeacherMonthPayrollMonth(const TTeacherMonth& AMonth, int& AYear, int& AMonthOfYear)
{
    // Starting from the first of the month keeps the addition free of month lengths and carries
    // the year: December 2025 paid a month later gives January 2026.
    const QDate paid = QDate(AMonth.Year, AMonth.Month, 1).addMonths(TeacherPayMonthOffset(AMonth.Teacher.PayMonth));
    AYear = paid.year();
    AMonthOfYear = paid.month();
}

QString TeacherExtraHoursComponentText(const TTeacherMonth& AMonth)
{
    return Format(TrText("Godziny ponadwymiarowe - %s (%s godz. × %s)"), TeacherMonthText(AMonth), TeacherHoursText(AMonth.ExtraHours),
                  FormatZloty(AMonth.HourRate));
}

QString TeacherSubstitutionComponentText(const TTeacherMonth& AMonth)
{
    return Format(TrText("Doraźne zastępstwa - %s (%s godz. × %s)"), TeacherMonthText(AMonth), TeacherHoursText(AMonth.SubstitutionHours),
                  FormatZloty(AMonth.HourRate));
}

// The rate is rounded before it is multiplied by any hours. A salary of 5800 with an allowance of
// 200 over 75 hours gives 80. Without monthly hours the rate is 0, which avoids a division by
// zero.
Currency TeacherHourRate(Currency ASalary, Currency AAllowance, int AMonthlyHours)
{
    if (AMonthlyHours <= 0)
        return {};
    return RoundMoney(Currency::Divide(ASalary + AAllowance, Currency::FromInt(AMonthlyHours), TRoundingMode::HalfEven));
}

// Scales a part-time monthly salary up to full time: 3000 at 1/2 gives 3000 × 2 / 1 = 6000. Pay
// that is not monthly, or a fraction of zero, gives 0; the latter test also keeps a zero numerator
// out of the division.
Currency TeacherFullTimeSalary(const TEmploymentTerms& ATerms)
{
    if (ATerms.PayKind != TEmploymentPayKind::epkMonthly || ATerms.WorkTimeFraction() <= 0)
        return {};
    // The salary ÷ (numerator / denominator), exactly.
    return RoundMoney(Currency::MulDiv(ATerms.MonthlySalary, ATerms.WorkTimeDenominator, ATerms.WorkTimeNumerator, TRoundingMode::HalfEven));
}

TTeacherMonth ComputeTeacherMonth(const TTeacherMonthInput& AInput)
{
    TTeacherMonth m;
    m.Year = AInput.Year;
    m.Month = AInput.Month;
    m.ContractId = AInput.ContractId;
    m.PersonId = AInput.PersonId;
    m.PersonName = AInput.PersonName;
    m.ContractNumber = AInput.ContractNumber;
    // For an invalid month just the identifying fields are filled, and the date functions below
    // are not reached.
    if (m.Year < 1900 || m.Month < 1 || m.Month > 12)
        return m;

    const int daysInMonth = QDate(m.Year, m.Month, 1).daysInMonth();
    const TDateTime monthStart = TeacherDayOfMonth(m.Year, m.Month, 1);
    const TDateTime monthEnd = TeacherDayOfMonth(m.Year, m.Month, daysInMonth);
    const TDateTime contractFrom = DateOf(AInput.ContractFrom);
    const TDateTime contractTo = DateOf(AInput.ContractTo);
    // Both end up with the values of the last employed day, or the last one that had a plan. After
    // a change within the month, the rate and the month's checks therefore follow the later row,
    // while each week uses its own.
    int teacherRow = -1;
    int monthPlan = -1;
    // Parallel to m.Days: the plan in force on each day, or -1. The substitution check at the end
    // reads it.
    QList<int> dayPlans;
    for (int d = 1; d <= daysInMonth; ++d) {
        TTeacherDay day;
        day.Date = TeacherDayOfMonth(m.Year, m.Month, d);
        const int row = FindActiveTeacherContract(AInput.Teachers, AInput.ContractId, day.Date);
        // Needs an active teacher row and also a day within the contract; a contract end of 0 is
        // open.
        day.Employed = row >= 0 && day.Date >= contractFrom && (contractTo == 0 || day.Date <= contractTo);
        const int plan = FindTeacherPlanInForce(AInput.Plans, AInput.ContractId, day.Date);
        dayPlans << (day.Employed ? plan : -1);
        if (day.Employed) {
            teacherRow = row;
            if (plan >= 0) {
                day.PlanHours = TeacherPlanHoursOn(AInput.Plans[plan], day.Date);
                monthPlan = plan;
            }
            day.Substitution = TeacherSubstitutionHours(AInput.Substitutions, AInput.ContractId, day.Date, false);
            day.SubstitutionWithinPay = TeacherSubstitutionHours(AInput.Substitutions, AInput.ContractId, day.Date, true);
            day.Correction = TeacherEntryHours(AInput.Entries, AInput.ContractId, day.Date, TTeacherEntryKind::tekCorrection);
        }
        day.Holiday = IsPublicHoliday(day.Date);
        day.FreeDayText = TeacherFreeDayNote(AInput.FreeDays, day.Date);
        for (const TTeacherAbsenceDay& a : AInput.Absences)
            if (DateOf(a.Date) == day.Date) {
                day.Absent = true;
                day.AbsenceJustified = a.Justified;
                day.AbsenceText = a.Text;
                // The first absence found for the day decides; further ones for the same date are
                // not read.
                break;
            }
        day.SchoolLost = TeacherEntryHours(AInput.Entries, AInput.ContractId, day.Date, TTeacherEntryKind::tekSchoolLost);
        day.TeacherLost = TeacherEntryHours(AInput.Entries, AInput.ContractId, day.Date, TTeacherEntryKind::tekTeacherLost);
        // Hours lost for the teacher's reasons are deducted, hours lost for the school's are not,
        // because those remain paid: 5 planned hours with 2 lost by the teacher give 3, with 2
        // lost by the school 5. Any absence, even an unjustified one, leaves 0.
        if (day.Employed && !day.Holiday && day.FreeDayText.isEmpty() && !day.Absent)
            day.Realized = std::max(Currency(), day.PlanHours - day.TeacherLost);
        m.Days << day;
    }
    // Without an employed day the result keeps its days, but has no weeks, amounts or warnings,
    // and HasTeacher is not set.
    if (teacherRow < 0)
        return m;

    m.HasTeacher = true;
    m.Teacher = AInput.Teachers[teacherRow];
    // A fraction outside the range above 0 and up to 1 is taken as full time.
    const double fraction = AInput.WorkTimeFraction > 0 && AInput.WorkTimeFraction <= 1 ? AInput.WorkTimeFraction : 1.0;

    QStringList weekWarnings;
    // Goes back to the Monday on or before the first: 1 October 2025 is a Wednesday, so the first
    // week starts on 29 September.
    const TDateTime firstMonday = monthStart - (ToQDate(monthStart).dayOfWeek() - 1);
    for (TDateTime weekStart = firstMonday; weekStart <= monthEnd; weekStart += 7) {
        int firstEmployed = -1;
        // The first employed day of the week inside this month picks the teacher row and plan for
        // the whole week, even if another row or plan starts later in it.
        for (int k = 0; k < 7 && firstEmployed < 0; ++k) {
            const TDateTime day = weekStart + k;
            if (day >= monthStart && day <= monthEnd && m.Days[int(std::lround(day - monthStart))].Employed)
                firstEmployed = int(std::lround(day - monthStart));
        }
        if (firstEmployed < 0)
            continue;
        const TDateTime firstDay = m.Days[firstEmployed].Date;
        // The search cannot return -1 here, because a day is marked employed only when an active
        // row was found for it.
        const TTeacherContract& row = AInput.Teachers[FindActiveTeacherContract(AInput.Teachers, AInput.ContractId, firstDay)];
        const int planAt = FindTeacherPlanInForce(AInput.Plans, AInput.ContractId, firstDay);
        const TTeacherPlan plan = planAt >= 0 ? AInput.Plans[planAt] : TTeacherPlan();

        TTeacherWeek w;
        w.WeekStart = weekStart;
        w.WeekEnd = weekStart + 6;
        w.Pensum = row.Pensum;
        w.Divisor = row.FourDayWeek ? 4 : 5;
        w.PlanTotal = TeacherPlanWeekTotal(plan);
        // With a pensum raised on request, hours above it are not paid as extra, so nothing is
        // assigned.
        w.Assigned = row.PensumChange == TTeacherPensumChange::tpcRaised ? Currency() : TeacherPlanExtraHours(plan, row.Pensum);
        QStringList notes;
        int lessonDays = 0;
        for (int k = 1; k <= 7; ++k) {
            const TDateTime date = weekStart + (k - 1);
            const bool hasHours = plan.Hours[k] > Currency();
            // In a five-day week Monday to Friday are always working days and the weekend only
            // with planned hours. In a four-day week just the days with planned hours are.
            const bool working = row.FourDayWeek ? hasHours : (k <= 5 || hasHours);
            // Days of the neighbouring month lower the pensum like free days, so a week split
            // between two months is settled in each by its own days. For October 2025 the first
            // week loses Monday and Tuesday: 18 - 2 × 3.6 = 10.8.
            if (date < monthStart || date > monthEnd) {
                if (working) {
                    ++w.ReductionDays;
                    notes << Format(TrText("%s inny miesiąc"), TeacherDayShortName(k));
                }
                continue;
            }
            const TTeacherDay& day = m.Days[int(std::lround(date - monthStart))];
            // Added before the test for a working day, so that a substitution on a Saturday
            // without planned hours is still counted and paid.
            w.Realized += day.Realized;
            w.Substitution += day.Substitution;
            w.SubstitutionWithinPay += day.SubstitutionWithinPay;
            if (!working)
                continue;
            if (TeacherDayNoLessonsDue(day)) {
                ++w.ReductionDays;
                notes << Format(QStringLiteral("%s %s"), TeacherDayShortName(k), TeacherDayNote(day));
            } else {
                ++lessonDays;
            }
        }
        w.ReductionText = notes.join(QStringLiteral(", "));
        // A full week keeps the pensum as it is, so 17.13 is not rounded to tenths.
        if (w.ReductionDays == 0) {
            w.Base = w.Pensum;
        } else {
            // One day's share is the pensum divided by 5 or 4: 18 / 5 = 3.6, so one free day
            // leaves 14.4. With planned weekend hours there can be more reduction days than the
            // divisor, and the maximum then keeps the base at 0.
            const Currency share = Currency::Divide(w.Pensum, Currency::FromInt(w.Divisor), TRoundingMode::HalfEven);
            w.Base = RoundTeacherTenths(std::max(Currency(), w.Pensum - share * std::int64_t(w.ReductionDays)));
        }
        // Limited from both sides, by what the plan assigns and by what was realized above the
        // base. With 3 assigned and a base of 14.4, 17 realized hours give 2.6, while 20 give 3
        // and not 5.6. Substitutions are not part of it.
        w.Extra = RoundTeacherTenths(std::max(Currency(), std::min(w.Assigned, w.Realized - w.Base)));
        // Turns lessons into clock hours for the working time estimate: 20 lessons of 45 minutes
        // make 15 hours.
        const Currency lessons = Currency::MulDiv(w.Realized + w.Substitution + w.SubstitutionWithinPay, row.LessonMinutes, 60, TRoundingMode::HalfEven);
        // Other duties shrink with the days on which lessons were due: 10 hours over 3 of 5 days
        // give 6. More such days than the divisor do not raise them above the full weekly figure.
        const Currency other = lessonDays >= w.Divisor ? row.OtherWeeklyHours
                                                       : Currency::MulDiv(row.OtherWeeklyHours, lessonDays, w.Divisor, TRoundingMode::HalfEven);
        w.WorkHours = (lessons + other).Round(2, TRoundingMode::HalfAwayFromZero);
        w.WorkLimit = Currency::FromDouble(TeacherWeekWorkLimitHours * fraction).Round(2, TRoundingMode::HalfAwayFromZero);
        if (TeacherWeekOverLimit(w))
            weekWarnings << Format(TrText("Tydzień %s - %s: szacowany czas pracy %s godz. przekracza %s godz. (art. 42 ust. 1 KN) - praca ponad "
                                          "normę to godziny nadliczbowe w rozumieniu KP (uchwała SN z 26.02.2025, III PZP 3/24); rozlicz je "
                                          "na liście płac jako nadgodziny."),
                                   DateToText(w.WeekStart), DateToText(w.WeekEnd), TeacherHoursText(w.WorkHours), TeacherHoursText(w.WorkLimit));
        // Weekly results are summed with their tenths; whole hours are made once for the month, so
        // rounding does not add up week after week.
        m.ExtraRaw += w.Extra;
        m.SubstitutionHours += w.Substitution;
        m.SubstitutionWithinPay += w.SubstitutionWithinPay;
        m.Weeks << w;
    }
    for (const TTeacherDay& day : m.Days)
        if (day.Employed) {
            m.Corrections += day.Correction;
            m.SchoolLost += day.SchoolLost;
            m.TeacherLost += day.TeacherLost;
        }
    // Corrections come in before the rounding, and a negative sum ends at 0: weeks of 11.6 hours
    // with a correction of -1 give 10.6, rounded to 11.
    m.ExtraHours = RoundTeacherHours(std::max(Currency(), m.ExtraRaw + m.Corrections));

    const TTeacherContract& t = m.Teacher;
    // An amount entered in the teacher's data takes precedence over the salary passed in, which
    // serves when none was entered.
    m.Salary = t.BasicSalary > Currency() ? t.BasicSalary : AInput.Salary;
    m.Allowance = t.AllowanceInRate ? t.ConditionsAllowance : Currency();
    m.MonthlyHours = TeacherMonthlyHours(t);
    m.HourRate = TeacherHourRate(m.Salary, m.Allowance, m.MonthlyHours);
    m.ExtraAmount = RoundMoney(m.HourRate * m.ExtraHours);
    // Substitution hours are priced as they are, without the rounding to whole hours that extra
    // hours get.
    m.SubstitutionAmount = RoundMoney(m.HourRate * m.SubstitutionHours);

    if (monthPlan < 0) {
        m.Warnings << TrText("Brak planu zajęć nauczyciela w miesiącu - godziny ponadwymiarowe nie są wyliczane.");
    } else {
        // The unreduced excess goes to the check, so a raised pensum still gets its warning about
        // unpaid hours although WeeklyAssigned is 0.
        const Currency assigned = TeacherPlanExtraHours(AInput.Plans[monthPlan], t.Pensum);
        m.WeeklyAssigned = t.PensumChange == TTeacherPensumChange::tpcRaised ? Currency() : assigned;
        m.Warnings << CheckTeacherExtraHours(t, assigned);
    }
    m.Warnings << weekWarnings;
    if (m.Salary <= Currency() && m.ExtraHours + m.SubstitutionHours > Currency())
        m.Warnings << TrText("Brak wynagrodzenia zasadniczego do stawki godzinowej (umowa godzinowa albo bez kwoty) - podaj je w danych nauczyciela.");
    // The callback is optional. A non-empty answer is the text of a warning for that day.
    if (AInput.Consent) {
        for (const TTeacherDay& day : m.Days) {
            if (!day.Employed)
                continue;
            // The question is put for days with a substitution, or with realized hours in a week
            // that has extra hours; other days need no answer.
            bool ask = day.Substitution + day.SubstitutionWithinPay > Currency();
            if (!ask && day.Realized > Currency())
                for (const TTeacherWeek& w : m.Weeks)
                    if (day.Date >= w.WeekStart && day.Date <= w.WeekEnd && w.Extra > Currency())
                        ask = true;
            if (!ask)
                continue;
            if (const QString answer = AInput.Consent(day.Date); !answer.isEmpty()) {
                m.Warnings << Format(TrText("%s (od %s; art. 35 ust. 4 KN)"), answer, DateToText(day.Date));
                // The first day with a warning is enough, so later days are not asked about.
                break;
            }
        }
    }
    for (const TTeacherSubstitution& s : AInput.Substitutions) {
        const TDateTime date = DateOf(s.Date);
        if (s.ContractId != AInput.ContractId || date < monthStart || date > monthEnd)
            continue;
        const int at = int(std::lround(date - monthStart));
        // Without a plan on that day there are no lessons to collide with; the same test keeps -1
        // from being used as an index below.
        if (!m.Days[at].Employed || dayPlans[at] < 0)
            continue;
        // A filled note tells TeacherSubstitutionConflict that the day has no classes, so a public
        // holiday gives no conflict.
        const QString note = m.Days[at].Holiday ? TrText("święto") : m.Days[at].FreeDayText;
        if (const QString conflict = TeacherSubstitutionConflict(AInput.Plans[dayPlans[at]], s, note); !conflict.isEmpty())
            m.Warnings << conflict;
    }
    const bool leaveInMonth = std::any_of(AInput.HealthLeaves.begin(), AInput.HealthLeaves.end(), [&](const TTeacherHealthLeave& L) {
        return DateOf(L.DateFrom) <= monthEnd && DateOf(L.DateTo) >= monthStart;
    });
    // The check runs only in months touched by such a leave, but gets the whole list, because the
    // total and the gap between leaves depend on earlier ones.
    if (leaveInMonth)
        m.Warnings << CheckTeacherHealthLeaves(AInput.HealthLeaves, AInput.IndefiniteContract, fraction);
    return m;
}

// ---- Leave pay averages ------------------------------------------------------------------------------------

TTeacherLeaveAverages MakeTeacherLeaveAverages(const QList<Currency>& AMonthlyHours, Currency AHourRate, Currency AOtherTotal)
{
    TTeacherLeaveAverages a;
    a.Months = int(AMonthlyHours.size());
    for (const Currency& h : AMonthlyHours)
        a.Hours += h;
    a.HourRate = AHourRate;
    a.HoursPay = AverageTimes(AMonthlyHours, AHourRate);
    a.OtherTotal = AOtherTotal;
    // With no months OtherPay keeps its initial value instead of dividing by zero. Otherwise it is
    // the mean per month: 1200 over 12 months gives 100.
    if (a.Months > 0)
        a.OtherPay = RoundMoney(Currency::Divide(AOtherTotal, Currency::FromInt(a.Months), TRoundingMode::HalfEven));
    return a;
}

Currency TeacherLeaveAveragesTotal(const TTeacherLeaveAverages& AAverages)
{
    return AAverages.HoursPay + AAverages.OtherPay;
}

// ---- Holiday leave -----------------------------------------------------------------------------------------

namespace {

// Cuts the time from the list's dates but not from ADay, so the caller must pass a plain day. The
// result points into ADays and must not outlive it.
const TTeacherAbsenceDay* AbsenceOn(const TTeacherAbsenceDays& ADays, TDateTime ADay)
{
    for (const TTeacherAbsenceDay& a : ADays)
        if (DateOf(a.Date) == ADay)
            return &a;
    return nullptr;
}

bool HolidayWorkOn(const QList<TDateTime>& ADays, TDateTime ADay)
{
    return std::any_of(ADays.begin(), ADays.end(), [&](TDateTime D) { return DateOf(D) == ADay; });
}

} // namespace

// Class 0 is annual leave, 1 an absence that can give a right to supplementary leave, and 2 any
// other. Both holiday functions below choose their counters by these numbers.
int TeacherAbsenceClass(TAbsenceKind AKind)
{
    if (AbsenceKindIsAnnualLeave(AKind))
        return 0;
    if (AbsenceKindIsIncapacity(AKind) || AKind == TAbsenceKind::akMaternity || AKind == TAbsenceKind::akRehabilitation
        || AKind == TAbsenceKind::akHealthLeave)
        return 1;
    return 2;
}

// Numbers months without a gap at the turn of the year: December 2025 is 24311 and January 2026 is
// 24312. ApprovedMonths must hold numbers made the same way.
int TeacherMonthIndex(TDateTime ADay)
{
    const QDate d = ToQDate(ADay);
    return d.year() * 12 + d.month() - 1;
}

TTeacherPeriod NewTeacherPeriod(TDateTime AFrom, TDateTime ATo)
{
    return {DateOf(AFrom), DateOf(ATo)};
}

bool TeacherPeriodContains(const TTeacherPeriod& APeriod, TDateTime ADay)
{
    return TeacherDateInRange(ADay, APeriod.DateFrom, APeriod.DateTo);
}

// Counts both end days and needs a real end date; the open end that TeacherPeriodContains allows
// has no length.
int TeacherPeriodDays(const TTeacherPeriod& APeriod)
{
    return int(std::lround(DateOf(APeriod.DateTo) - DateOf(APeriod.DateFrom))) + 1;
}

bool TeacherPeriodsContain(const TTeacherPeriods& APeriods, TDateTime ADay)
{
    return std::any_of(APeriods.begin(), APeriods.end(), [&](const TTeacherPeriod& P) { return TeacherPeriodContains(P, ADay); });
}

// Lengthens the last period when the day follows it directly, otherwise starts a new one. Days
// must therefore come in ascending order and once each, as the calendar loop in
// TeacherHolidayPeriodOf supplies them.
void AddTeacherPeriodDay(TTeacherPeriods& APeriods, TDateTime ADay)
{
    const TDateTime day = DateOf(ADay);
    if (!APeriods.isEmpty() && DateOf(APeriods.last().DateTo) == day - 1)
        APeriods.last().DateTo = day;
    else
        APeriods << TTeacherPeriod{day, day};
}

int TeacherPeriodsDays(const TTeacherPeriods& APeriods)
{
    int days = 0;
    for (const TTeacherPeriod& p : APeriods)
        days += TeacherPeriodDays(p);
    return days;
}

int TeacherHolidayPeriodRangeDays(const TTeacherHolidayPeriod& APeriod)
{
    return TeacherPeriodsDays(APeriod.Ranges);
}

TTeacherHolidayPeriod TeacherHolidayPeriodOf(const TTeacherHolidayInput& AInput, TDateTime AFrom, TDateTime ATo)
{
    TTeacherHolidayPeriod p;
    p.DateFrom = DateOf(AFrom);
    p.DateTo = DateOf(ATo);
    for (TDateTime day = p.DateFrom; day <= p.DateTo; day += 1) {
        // Days outside the eligible periods are left out of Days as well, so Days equals the sum
        // of the counters below plus the days in Ranges.
        if (!TeacherPeriodsContain(AInput.Eligible, day))
            continue;
        ++p.Days;
        // The order gives priority: work on a day outweighs an absence recorded for it, and an
        // absence outweighs an approved month. Each day thus lands in one place.
        if (HolidayWorkOn(AInput.WorkDays, day)) {
            ++p.WorkDays;
        } else if (const TTeacherAbsenceDay* a = AbsenceOn(AInput.Absences, day)) {
            const int cls = TeacherAbsenceClass(a->Kind);
            ++(cls == 0 ? p.LeaveDays : cls == 1 ? p.SupplementaryDays : p.OtherDays);
        } else if (AInput.ApprovedMonths.contains(TeacherMonthIndex(day))) {
            // A free day in an approved month is counted here and kept out of Ranges, which
            // therefore breaks at that point.
            ++p.BlockedDays;
        } else {
            // What remains are days with no work or absence in months not yet approved;
            // neighbouring ones join into ranges.
            AddTeacherPeriodDay(p.Ranges, day);
        }
    }
    return p;
}

TTeacherHolidayYear TeacherHolidayYearOf(const TTeacherHolidayInput& AInput, int AYear)
{
    TTeacherHolidayYear y;
    y.Year = AYear;
    // An unsupported year returns with zero counters before EncodeDate is called.
    if (AYear < 1900 || AYear > 9999)
        return y;
    for (TDateTime day = EncodeDate(AYear, 1, 1), last = EncodeDate(AYear, 12, 31); day <= last; day += 1) {
        if (!TeacherPeriodsContain(AInput.Eligible, day))
            continue;
        const TTeacherAbsenceDay* a = AbsenceOn(AInput.Absences, day);
        if (IsTeacherHolidayDay(AInput.Holidays, day)) {
            ++y.HolidayDays;
            if (HolidayWorkOn(AInput.WorkDays, day)) {
                ++y.WorkDays;
            } else if (a) {
                const int cls = TeacherAbsenceClass(a->Kind);
                ++(cls == 0 ? y.LeaveDays : cls == 1 ? y.LostDays : y.OtherDays);
            } else {
                // A holiday day without work or absence counts as leave taken, even though no
                // leave is recorded for it. TeacherHolidayPeriodOf differs here and lists such
                // days in its ranges.
                ++y.LeaveDays;
            }
        } else if (a && TeacherAbsenceClass(a->Kind) == 0) {
            // Annual leave outside the holidays is taken as use of supplementary leave; other
            // absences there change nothing.
            ++y.SupplementaryUsed;
        }
    }
    // Leave missing to the limit is granted only against days lost to class 1 absences, and never
    // more than those. Taking the limit as 56 days, 10 lost days and 50 days of leave give 6.
    // Short holidays alone give none.
    if (y.LostDays > 0)
        y.Supplementary = std::max(0, std::min(y.LostDays, TeacherLeaveWeeksDays - y.LeaveDays));
    if (y.WorkDays > TeacherHolidayWorkDaysLimit)
        y.Warnings << Format(TrText("Praca w czasie ferii w %d r.: %d dni - łącznie najwyżej %d dni (art. 64 ust. 2 KN)."), y.Year, y.WorkDays,
                             TeacherHolidayWorkDaysLimit);
    if (y.Supplementary < y.SupplementaryUsed)
        y.Warnings << Format(TrText("Urlop wypoczynkowy poza feriami w %d r.: %d dni, a urlop uzupełniający przysługuje w wymiarze %d dni (art. "
                                    "66 ust. 1 KN: niewykorzystany urlop w ferie z powodu choroby, odosobnienia, urlopów związanych z "
                                    "rodzicielstwem, dla poratowania zdrowia, ćwiczeń wojskowych)."),
                             y.Year, y.SupplementaryUsed, y.Supplementary);
    // Applies only when leave was also taken outside the holidays, so long holidays by themselves
    // cause no warning.
    if (y.SupplementaryUsed > 0 && y.SupplementaryUsed + y.LeaveDays > TeacherLeaveWeeksDays)
        y.Warnings << Format(TrText("Urlop w ferie (%d dni) i poza feriami (%d dni) w %d r. łącznie ponad 8 tygodni (%d dni - art. 66 ust. 1 KN)."),
                             y.LeaveDays, y.SupplementaryUsed, y.Year, TeacherLeaveWeeksDays);
    return y;
}

// Negative when more was taken than the year grants, the same case that adds the first
// supplementary leave warning.
int TeacherHolidayYearSupplementaryLeft(const TTeacherHolidayYear& AYear)
{
    return AYear.Supplementary - AYear.SupplementaryUsed;
}

QString TeacherHolidayYearWarningText(const TTeacherHolidayYear& AYear)
{
    return AYear.Warnings.join(u' ');
}

int AddTeacherHolidayRow(TTeacherHolidayRows& AList, const TTeacherHolidayRow& AValue)
{
    return AppendTo(AList, AValue);
}

int IndexOfTeacherHolidayRow(const TTeacherHolidayRows& AList, qint32 APersonId)
{
    return IndexOfId(AList, APersonId, &TTeacherHolidayRow::PersonId);
}
