// The teachers' load rules: the position table, lenient decoding, the monthly hours of art. 35, time parsing,
// hour roundings, the plan in force; then the validations in their rule order and the warnings of the checks.

#include "payroll/teachers/tests/TeacherTestSupport.h"
#include "payroll/teachers/uTeacher.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Company 1, person 2 and contract 3 are only there to be different from 0, which the validation
// rejects. Base load and load both come from the table for the post, so for the default post, at
// 18 hours, the record is valid and each test breaks just what it needs.
TTeacherContract Teacher(TTeacherPost APost = TTeacherPost::tpSchool)
{
    TTeacherContract t = NewTeacherContract(1, 2, 3, Day(2025, 9, 1));
    t.Post = APost;
    t.BasePensum = TeacherPostTablePensum(APost);
    t.Pensum = t.BasePensum;
    return t;
}

} // namespace

// Two kinds of decoding stand side by side here: most codes fall back to a default when unknown,
// while the kind of an entry raises an error.
TEST(TeacherRecordsTest, ThePositionTableAndTheCodes)
{
    for (const TTeacherPost post : {TTeacherPost::tpCommonRoom, TTeacherPost::tpCareHome, TTeacherPost::tpHolidayHome})
        EXPECT_EQ(TeacherPostTablePensum(post), H("26")) << int(post);
    // Zero means that the table gives no load for the post, so the load has to be entered.
    EXPECT_EQ(TeacherPostTablePensum(TTeacherPost::tpOther), Currency());
    // The upper limit applies where the school's governing body sets the load. Zero for an
    // ordinary school post means no such limit, not a limit of no hours.
    EXPECT_EQ(TeacherPostOrganMax(TTeacherPost::tpSpecialist), H("22"));
    EXPECT_EQ(TeacherPostOrganMax(TTeacherPost::tpSchool), Currency());
    EXPECT_TRUE(TeacherPostAllowsRaise(TTeacherPost::tpSchool));
    EXPECT_TRUE(TeacherPostAllowsRaise(TTeacherPost::tpOutOfSchool));
    EXPECT_FALSE(TeacherPostAllowsRaise(TTeacherPost::tpLibrarian));
    EXPECT_EQ(TeacherPostTexts().size(), 16);
    // Codes start at 1, so 16 is the last of the sixteen posts. A value outside the enumeration,
    // like 40 in the next line, still gets the text of that last post.
    EXPECT_EQ(TeacherPostFromDb(16), TTeacherPost::tpOther);
    EXPECT_EQ(TeacherPostText(TTeacherPost(40)), TeacherPostText(TTeacherPost::tpOther));

    // Only code 2 means a school without holidays; 0 and 3 both fall back to the school with
    // holidays.
    EXPECT_EQ(TeacherSchoolFromDb(0), TTeacherSchool::tsHolidays);
    EXPECT_EQ(TeacherSchoolFromDb(2), TTeacherSchool::tsNoHolidays);
    EXPECT_EQ(TeacherSchoolFromDb(3), TTeacherSchool::tsHolidays);
    EXPECT_EQ(TeacherPayMonthFromDb(0), TTeacherPayMonth::tpmNext);
    EXPECT_EQ(TeacherPayMonthFromDb(2), TTeacherPayMonth::tpmSame);
    EXPECT_EQ(TeacherPayMonthToDb(TTeacherPayMonth::tpmNext), 1);
    // The offset counts months from the hours to their payment and must not be confused with the
    // stored code: the same month has code 2 but offset 0.
    EXPECT_EQ(TeacherPayMonthOffset(TTeacherPayMonth::tpmNext), 1);
    EXPECT_EQ(TeacherPayMonthOffset(TTeacherPayMonth::tpmSame), 0);
    EXPECT_EQ(TeacherPensumChangeFromDb(7), TTeacherPensumChange::tpcNone);
    EXPECT_EQ(TeacherFreeDayKindFromDb(-1), TTeacherFreeDayKind::fdkOther);
    EXPECT_EQ(TeacherLostReasonFromDb(6), TTeacherLostReason::tlrNone);
    // The valid codes run from 1 to 4, so the two errors below try the nearest values outside
    // them, 5 and 0.
    EXPECT_EQ(TeacherEntryKindFromDb(4), TTeacherEntryKind::tekHolidayWork);
    EXPECT_EQ(TeacherEntryKindToDb(TTeacherEntryKind::tekSchoolLost), 1);
    EXPECT_EQ(MessageOf<EPayrollError>([] { TeacherEntryKindFromDb(5); }), U("Nieznany rodzaj wpisu realizacji godzin nauczyciela: 5."));
    EXPECT_EQ(MessageOf<EPayrollError>([] { TeacherEntryKindFromDb(0); }), U("Nieznany rodzaj wpisu realizacji godzin nauczyciela: 0."));
}

TEST(TeacherRecordsTest, MonthlyHoursFollowTheCharter)
{
    // The weekly load times 4.16, rounded to whole hours with anything above a half going up: 18
    // gives 74.88 and so 75, 20 gives 83.20 and so 83. The last two rows sit just above and just
    // below half an hour. A load of zero or less gives 0.
    const struct {
        const char* Pensum;
        int Hours;
    } cases[] = {
        {"18", 75},     // 74,88
        {"25", 104},    // 104,00
        {"20", 83},     // 83,20
        {"22", 92},     // 91,52
        {"0", 0},
        {"-3", 0},
        {"12.5", 52},   // 52,00
        {"0.1202", 1},  // 0,500032: above half an hour
        {"0.1201", 0},  // 0,499616
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeacherMonthlyHoursForPensum(H(c.Pensum)), c.Hours) << c.Pensum;

    // A reduced head post keeps the base load for the hourly rate.
    TTeacherContract head = Teacher();
    head.PensumChange = TTeacherPensumChange::tpcReduced;
    head.Pensum = H("5");
    // Counted from the base load of 18, giving 75; the reduced load of 5 would give 21 and so a
    // much higher hourly rate.
    EXPECT_EQ(TeacherMonthlyHours(head), 75);
    head.BasePensum = Currency();
    // Without a base load the calculation falls back to the load itself: 5 times 4.16 is 20.8,
    // rounded to 21.
    EXPECT_EQ(TeacherMonthlyHours(head), 21);
    // The school has holidays, yet the reduced load alone takes the holiday leave away. The plain
    // teacher below loses it for the other reason, a school without holidays.
    EXPECT_FALSE(TeacherHasHolidayLeave(head));
    TTeacherContract plain = Teacher();
    EXPECT_TRUE(TeacherHasHolidayLeave(plain));
    plain.School = TTeacherSchool::tsNoHolidays;
    EXPECT_FALSE(TeacherHasHolidayLeave(plain));
}

TEST(TeacherRecordsTest, TimesHoursAndTheirRoundings)
{
    // The result is minutes after midnight, -1 for a blank text and -2 for one that cannot be
    // read, so callers can tell an empty field from a mistake. Colon, dot and comma all separate,
    // minutes need two digits, a bare hour is enough, and 24:00 is the latest time: "7.30" gives 7
    // * 60 + 30 = 450.
    const struct {
        const char* Text;
        int Minutes;
    } times[] = {{"24:00", 1440}, {"24:01", -2}, {"   ", -1}, {"", -1}, {"7.30", 450}, {"8", 480}, {"8:05", 485}, {"8:5", -2},
                 {"8,45", 525},   {"25", -2},    {":30", -2}, {"8:60", -2}, {"-1:00", -2}, {" 9:15 ", 555}, {"8:005", -2}};
    for (const auto& t : times)
        EXPECT_EQ(ParseTeacherTime(U(t.Text)), t.Minutes) << t.Text;
    // 485 is 8 * 60 + 5: the minutes are padded to two digits and the hour is not.
    EXPECT_EQ(TeacherMinutesText(485), U("8:05"));

    // The two roundings treat an exact half differently. For whole hours it goes towards zero, 2.5
    // to 2, and only more than a half goes up, 2.5001 to 3. For tenths it goes away from zero,
    // 0.05 to 0.1. Negative hours, as in a correction, mirror the positive ones.
    const struct {
        const char* Hours;
        const char* Whole;
        const char* Tenths;
    } hours[] = {{"2.5", "2", "2.5"},  {"2.5001", "3", "2.5"}, {"-2.5001", "-3", "-2.5"}, {"-2.5", "-2", "-2.5"},
                 {"0.05", "0", "0.1"}, {"1.04", "1", "1"},     {"3.6", "4", "3.6"},        {"-0.05", "0", "-0.1"}};
    for (const auto& h : hours) {
        EXPECT_EQ(RoundTeacherHours(H(h.Hours)), H(h.Whole)) << h.Hours;
        EXPECT_EQ(RoundTeacherTenths(H(h.Hours)), H(h.Tenths)) << h.Hours;
    }
    // No trailing zeros, a decimal comma and no separator for thousands.
    EXPECT_EQ(TeacherHoursText(H("18")), U("18"));
    EXPECT_EQ(TeacherHoursText(H("4.5")), U("4,5"));
    EXPECT_EQ(TeacherHoursText(H("1234.25")), U("1234,25"));
}

TEST(TeacherRecordsTest, DefaultsNormalisationAndPeriods)
{
    // A TDateTime holds the time of day as a fraction, so 0.75 is 18:00. The constructor function
    // drops it, because later comparisons work on whole days.
    TTeacherContract t = NewTeacherContract(1, 2, 3, Day(2025, 9, 1) + 0.75);
    EXPECT_EQ(t.DateFrom, Day(2025, 9, 1));
    EXPECT_EQ(t.Pensum, H("18"));
    EXPECT_EQ(t.LessonMinutes, 45);
    EXPECT_EQ(t.PayMonth, TTeacherPayMonth::tpmNext);
    EXPECT_EQ(NewTeacherSubstitution(1, 2, 3, Day(2025, 9, 1)).Hours, H("1"));

    // Without a change of load the entered 20 is replaced by the base load of 18. Once the change
    // is set to raised, further down, the same 20 stands.
    t.Pensum = H("20");
    t.LessonMinutes = 0;
    t.PostName = U("  matematyka ");
    // Normalising returns a changed copy and leaves t as it was, so each line here starts from the
    // same raw values.
    EXPECT_EQ(NormalizedTeacherContract(t).Pensum, H("18"));
    EXPECT_EQ(NormalizedTeacherContract(t).LessonMinutes, 45);
    EXPECT_EQ(NormalizedTeacherContract(t).PostName, U("matematyka"));
    t.PensumChange = TTeacherPensumChange::tpcRaised;
    EXPECT_EQ(NormalizedTeacherContract(t).Pensum, H("20"));

    // From here the row runs from 1 September to 31 December, both days included. In the calls
    // below a date of 0 leaves that side of the range open.
    t.DateTo = Day(2025, 12, 31);
    EXPECT_TRUE(TeacherContractOverlaps(t, Day(2025, 12, 31), 0));
    EXPECT_FALSE(TeacherContractOverlaps(t, Day(2026, 1, 1), 0));
    EXPECT_FALSE(TeacherContractOverlaps(t, 0, Day(2025, 8, 31)));
    EXPECT_TRUE(TeacherContractOverlaps(t, 0, 0));
    TTeacherContracts rows{t};
    // The result is an index, so 0 is a hit on the first row and -1 means none. A contract of 0,
    // as in the next line, matches any contract.
    EXPECT_EQ(FindActiveTeacherContract(rows, 3, Day(2025, 12, 31)), 0);
    EXPECT_EQ(FindActiveTeacherContract(rows, 0, Day(2025, 10, 1)), 0);
    EXPECT_EQ(FindActiveTeacherContract(rows, 4, Day(2025, 10, 1)), -1);

    TTeacherPlans plans;
    TTeacherPlan a = NewTeacherPlan(1, 2, 3, Day(2025, 9, 1));
    a.Id = 7;
    // Same start as the first plan but a lower Id, to see which of two plans from one day is
    // taken.
    TTeacherPlan b = a;
    b.Id = 5;
    TTeacherPlan later = a;
    later.Id = 2;
    later.DateFrom = Day(2025, 11, 1);
    plans << a << b << later;
    EXPECT_EQ(FindTeacherPlanInForce(plans, 3, Day(2025, 8, 31)), -1);
    // Two plans start on 1 September, and the one with the higher Id, 7 against 5, is in force. It
    // also stands first in the list, so the test does not tell these two rules apart.
    EXPECT_EQ(FindTeacherPlanInForce(plans, 3, Day(2025, 10, 31)), 0);
    // The plan from 1 November wins from its first day although it has the lowest Id: the start
    // date counts before the Id.
    EXPECT_EQ(FindTeacherPlanInForce(plans, 3, Day(2025, 11, 1)), 2);
    EXPECT_EQ(FindTeacherPlanInForce(plans, 9, Day(2025, 11, 1)), -1);

    // Two lessons start at 8:00 on different days, so sorting by time alone would mix Monday with
    // Tuesday.
    TTeacherLessons lessons{NewTeacherLesson(2, 480, 525), NewTeacherLesson(1, 535, 580), NewTeacherLesson(1, 480, 525)};
    const TTeacherLessons sorted = SortedTeacherLessons(lessons);
    EXPECT_EQ(TeacherLessonText(sorted[0]) + TeacherLessonText(sorted[1]) + TeacherLessonText(sorted[2]), U("8:00-8:458:55-9:408:00-8:45"));
    EXPECT_EQ(sorted[2].Day, 2);
    DeleteTeacherLesson(lessons, 2);
    EXPECT_EQ(lessons.size(), 2);
    // After the deletion two lessons are left, so index 2 is now out of range; the error names the
    // range still valid, 0 to 1.
    EXPECT_EQ(MessageOf<ERangeError>([&] { DeleteTeacherLesson(lessons, 2); }), U("Indeks 2 poza zakresem tablicy (0..1)."));

    TTeacherFreeDay winter = NewTeacherFreeDay(1, Day(2026, 1, 19), Day(2026, 2, 1));
    winter.Kind = TTeacherFreeDayKind::fdkHolidays;
    winter.Description = U("Ferie zimowe");
    TTeacherFreeDay off = NewTeacherFreeDay(1, Day(2026, 1, 19), Day(2026, 1, 19));
    // Both end days count: 13 days from 19 to 31 January and 1 February make 14.
    EXPECT_EQ(TeacherFreeDayLength(winter), 14);
    EXPECT_EQ(TeacherFreeDayText(winter), U("Ferie zimowe (19.01.2026 - 01.02.2026)"));
    // Without a description the text falls back to the name of the kind, here the default one for
    // other days.
    EXPECT_EQ(TeacherFreeDayText(off), U("inne dni bez zajęć (19.01.2026 - 19.01.2026)"));
    // Both periods cover the day, and the first in the list gives the note; swapping them in the
    // next line changes the text. A period without a description gives only a general wording.
    EXPECT_EQ(TeacherFreeDayNote({off, winter}, Day(2026, 1, 19)), U("dzień bez zajęć"));
    EXPECT_EQ(TeacherFreeDayNote({winter, off}, Day(2026, 1, 19)), U("Ferie zimowe"));
    EXPECT_EQ(TeacherFreeDayNote({winter, off}, Day(2026, 2, 2)), QString());
    // Here the order does not matter: one period of the holiday kind covering the day is enough,
    // wherever it stands in the list.
    EXPECT_TRUE(IsTeacherHolidayDay({off, winter}, Day(2026, 2, 1)));
    EXPECT_FALSE(IsTeacherHolidayDay({off}, Day(2026, 1, 19)));
    EXPECT_EQ(TeacherHolidaysOnly({off, winter}).size(), 1);

    TTeacherEntry work = NewTeacherEntry(1, 2, 3, Day(2026, 1, 20), TTeacherEntryKind::tekHolidayWork);
    TTeacherEntry again = work;
    TTeacherEntry other = work;
    other.Date = Day(2026, 1, 19);
    // Each date appears once, in the order of its first entry: the 20th, then the 19th, and the
    // repeated 20th is dropped. The result is not sorted, so a caller that needs date order must
    // sort it.
    EXPECT_EQ(TeacherHolidayWorkDates({work, other, again}, 2, Day(2026, 1, 19), Day(2026, 1, 31)), (QList<TDateTime>{Day(2026, 1, 20), Day(2026, 1, 19)}));
}

TEST(TeacherValidationTest, TeacherDataRulesInTheirOrder)
{
    // Each case starts from a fresh valid record, so a message can only come from its own change
    // and not from an earlier one.
    const auto with = [](const std::function<void(TTeacherContract&)>& AChange) {
        TTeacherContract t = Teacher();
        AChange(t);
        return ValidateTeacherContract(t);
    };
    // Where a case breaks two rules, the message shows which is checked first: with neither person
    // nor contract, the person is named. For a reduced load the size is checked before the basis,
    // so the case without a basis uses a load of 0 to get past the first rule.
    const struct {
        const char* Case;
        std::function<void(TTeacherContract&)> Change;
        const char* Message;
    } cases[] = {
        {"no person", [](TTeacherContract& t) { t.PersonId = 0; t.ContractId = 0; }, "Wybierz nauczyciela (umowę o pracę)."},
        {"no contract", [](TTeacherContract& t) { t.ContractId = 0; }, "Wybierz umowę o pracę nauczyciela."},
        {"end before start", [](TTeacherContract& t) { t.DateTo = t.DateFrom - 1; }, "Dzień „do” jest wcześniejszy niż dzień „od”."},
        {"base load 41", [](TTeacherContract& t) { t.BasePensum = H("41"); },
         "Podaj tygodniowy obowiązkowy wymiar zajęć z tabeli albo ustalony przez organ prowadzący (od 1 do 40 godz.)."},
        {"specialist above 22", [](TTeacherContract& t) { t.Post = TTeacherPost::tpSpecialist; t.BasePensum = H("23"); },
         "Wymiar ustalany przez organ prowadzący dla tego stanowiska nie może przekraczać 22 godz. (art. 42 ust. 7 pkt 3 KN)."},
        {"reduced not lower", [](TTeacherContract& t) { t.PensumChange = TTeacherPensumChange::tpcReduced; t.ChangeBasis = U("uchwała"); },
         "Obniżony wymiar (art. 42 ust. 6 KN) musi być niższy niż wymiar z tabeli (0 - zwolnienie z zajęć)."},
        {"reduced without basis", [](TTeacherContract& t) { t.PensumChange = TTeacherPensumChange::tpcReduced; t.Pensum = Currency(); },
         "Podaj podstawę zmiany wymiaru (np. uchwała organu prowadzącego, wniosek nauczyciela)."},
        {"raised librarian", [](TTeacherContract& t) {
             // A load of 30 is also outside the range of 19 to 27, but the message is about the
             // post, so the post is checked before the range.
             t.Post = TTeacherPost::tpLibrarian; t.BasePensum = H("30"); t.PensumChange = TTeacherPensumChange::tpcRaised; t.Pensum = H("30"); },
         "Wymiar 19-27 godz. na wniosek (art. 42 ust. 4a KN) dotyczy nauczycieli z lp. 3 i 9 tabeli."},
        {"raised 28", [](TTeacherContract& t) { t.PensumChange = TTeacherPensumChange::tpcRaised; t.Pensum = H("28"); },
         "Wymiar na wniosek nauczyciela - od 19 do 27 godz. (art. 42 ust. 4a KN)."},
        {"combined 0", [](TTeacherContract& t) { t.PensumChange = TTeacherPensumChange::tpcCombined; t.Pensum = Currency(); },
         "Podaj wymiar łączony (art. 42 ust. 5c KN)."},
        {"negative allowance", [](TTeacherContract& t) { t.ConditionsAllowance = H("-1"); },
         "Wynagrodzenie zasadnicze i dodatek za warunki pracy nie mogą być ujemne."},
        {"lesson of 61 minutes", [](TTeacherContract& t) { t.LessonMinutes = 61; }, "Długość godziny zajęć - od 30 do 60 minut."},
        {"other hours 41", [](TTeacherContract& t) { t.OtherWeeklyHours = H("41"); }, "Pozostałe zajęcia i czynności - od 0 do 40 godz. tygodniowo."},
        {"long post name", [](TTeacherContract& t) { t.PostName = QString(201, u'x'); },
         "Opis stanowiska i podstawa zmiany wymiaru - najwyżej 200 znaków."},
        {"long notes", [](TTeacherContract& t) { t.Notes = QString(501, u'x'); }, "Uwagi - najwyżej 500 znaków."},
        // Valid: the load follows the base without a change, 0 minutes become 45, a release from classes.
        {"none with load 25", [](TTeacherContract& t) { t.Pensum = H("25"); }, ""},
        {"lesson of 0 minutes", [](TTeacherContract& t) { t.LessonMinutes = 0; }, ""},
        {"released head", [](TTeacherContract& t) {
             // A load of 0 is valid for a reduced post with a basis, as a full release from
             // classes; a combined load of 0 is refused above.
             t.PensumChange = TTeacherPensumChange::tpcReduced; t.Pensum = Currency(); t.ChangeBasis = U("uchwała 12/2025"); },
         ""},
    };
    // An empty text means that the record is valid.
    for (const auto& c : cases)
        EXPECT_EQ(with(c.Change), U(c.Message)) << c.Case;
}

TEST(TeacherValidationTest, PlansDaysEntriesAndSubstitutions)
{
    TTeacherPlan plan = NewTeacherPlan(1, 2, 3, Day(2025, 9, 1));
    // The week's total is small, so this meets only the limit of 12 hours for a single day.
    plan.Hours[1] = H("12.5");
    EXPECT_EQ(ValidateTeacherPlan(plan), U("Godziny zajęć w dniu - od 0 do 12."));
    plan.Hours = {};
    EXPECT_EQ(ValidateTeacherPlan(plan), U("Podaj godziny zajęć w dniach tygodnia."));
    // Five days of 8 hours make exactly 40, which is still allowed; half an hour on day 6 then
    // takes the week to 40.5.
    for (int d = 1; d <= 5; ++d)
        plan.Hours[d] = H("8");
    EXPECT_EQ(ValidateTeacherPlan(plan), QString());
    plan.Hours[6] = H("0.5");
    EXPECT_EQ(ValidateTeacherPlan(plan), U("Plan zajęć ponad 40 godz. tygodniowo przekracza czas pracy nauczyciela (art. 42 ust. 1 KN)."));
    plan.Hours[6] = Currency();
    // The first lesson ends at minute 525, when the other starts, and touching is not overlapping.
    plan.Lessons = {NewTeacherLesson(1, 525, 570), NewTeacherLesson(1, 480, 525)};
    EXPECT_EQ(ValidateTeacherPlan(plan), QString());
    // The lessons share five minutes, from 8:40 to 8:45. They are given latest first, but the
    // message lists them by start, so they are sorted before neighbours are compared.
    plan.Lessons = {NewTeacherLesson(3, 520, 565), NewTeacherLesson(3, 480, 525)};
    EXPECT_EQ(ValidateTeacherPlan(plan), U("Lekcje planu w dniu śr nakładają się (8:00-8:45 i 8:40-9:25)."));
    // Weekdays run from 1 to 7, so 8 is the first value past the end.
    plan.Lessons = {NewTeacherLesson(8, 480, 525)};
    EXPECT_EQ(ValidateTeacherPlan(plan), U("Lekcja planu - wybierz dzień tygodnia."));
    plan.Lessons = {NewTeacherLesson(1, 525, 525)};
    EXPECT_EQ(ValidateTeacherPlan(plan), U("Lekcja planu - podaj godziny od-do (koniec po początku, np. 8:00-8:45)."));
    // The lesson of no length is still in the plan, yet the message asks for the date: the start
    // date is checked before the lessons.
    plan.DateFrom = 0;
    EXPECT_EQ(ValidateTeacherPlan(plan), U("Podaj dzień, od którego obowiązuje plan zajęć."));

    TTeacherFreeDay year = NewTeacherFreeDay(1, Day(2025, 1, 1), Day(2025, 12, 31) + 1);
    year.Description = U("  rok  ");
    EXPECT_EQ(ValidateTeacherFreeDay(year), QString()); // 366 days
    // One more day makes 367 with both ends counted, one above the longest period accepted.
    year.DateTo += 1;
    EXPECT_EQ(ValidateTeacherFreeDay(year), U("Okres dni bez zajęć - najwyżej rok."));
    year.DateTo = year.DateFrom - 1;
    EXPECT_EQ(ValidateTeacherFreeDay(year), U("Ostatni dzień jest wcześniejszy niż pierwszy."));
    year.DateTo = year.DateFrom;
    // Only spaces count as no description, because the text is trimmed before the check.
    year.Description = U("   ");
    EXPECT_EQ(ValidateTeacherFreeDay(year), U("Podaj opis (np. ferie zimowe, przerwa świąteczna, dzień wolny od zajęć dydaktycznych)."));
    // The description is still blank, so the message about the dates shows that they are checked
    // first.
    year.DateTo = 0;
    EXPECT_EQ(ValidateTeacherFreeDay(year), U("Podaj pierwszy i ostatni dzień bez zajęć."));

    // A correction may be negative, from -100 to 100 with the limits included, but not zero, and
    // it needs a description. The other kinds need more than 0 and at most 12 hours, so -1 and 0
    // are both refused although the message says "od 0 do 12".
    const struct {
        TTeacherEntryKind Kind;
        const char* Hours;
        const char* Description;
        const char* Message;
    } entries[] = {
        {TTeacherEntryKind::tekCorrection, "-100", "błąd planu", ""},
        {TTeacherEntryKind::tekCorrection, "0", "błąd planu", "Korekta godzin ponadwymiarowych - od -100 do 100 godz., różna od zera."},
        {TTeacherEntryKind::tekCorrection, "100.5", "błąd planu", "Korekta godzin ponadwymiarowych - od -100 do 100 godz., różna od zera."},
        {TTeacherEntryKind::tekCorrection, "2", " ", "Podaj przyczynę korekty."},
        {TTeacherEntryKind::tekHolidayWork, "12.5", "", "Godziny pracy w czasie ferii - od 0 do 12 w dniu."},
        {TTeacherEntryKind::tekHolidayWork, "12", "", ""},
        {TTeacherEntryKind::tekSchoolLost, "0", "", "Godziny niezrealizowane - od 0 do 12 w dniu."},
        {TTeacherEntryKind::tekTeacherLost, "-1", "", "Godziny niezrealizowane - od 0 do 12 w dniu."},
    };
    for (const auto& e : entries) {
        TTeacherEntry entry = NewTeacherEntry(1, 2, 3, Day(2025, 9, 1), e.Kind);
        entry.Hours = H(e.Hours);
        entry.Description = U(e.Description);
        EXPECT_EQ(ValidateTeacherEntry(entry), U(e.Message)) << e.Hours;
    }

    TTeacherSubstitution s = NewTeacherSubstitution(1, 2, 3, Day(2025, 9, 1));
    EXPECT_EQ(ValidateTeacherSubstitution(s), QString()); // no time
    // Start and end are the same minute, which is not a period. With both left unset, as above,
    // the substitution is valid.
    s.StartMinute = 600;
    s.EndMinute = 600;
    EXPECT_EQ(ValidateTeacherSubstitution(s),
              U("Podaj godziny zastępstwa od-do (np. 10:00-10:45; koniec po początku) albo zostaw oba pola puste."));
    s.EndMinute = 645;
    // The times are right again, so this meets the hours rule alone: zero hours are refused, as
    // for an entry.
    s.Hours = Currency();
    EXPECT_EQ(ValidateTeacherSubstitution(s), U("Godziny zastępstwa - od 0 do 12 w dniu."));
    s.Hours = H("1");
    s.AbsentName = QString(201, u'x');
    EXPECT_EQ(ValidateTeacherSubstitution(s), U("Zastępowany nauczyciel - najwyżej 200 znaków."));
    // The name is still one character too long, but the date is checked earlier and is reported
    // first.
    s.Date = 0;
    EXPECT_EQ(ValidateTeacherSubstitution(s), U("Podaj dzień zastępstwa."));
}

TEST(TeacherChecksTest, ExtraHoursAgainstTheLimits)
{
    // The load is 18 hours, so half is 9 and a quarter is 4.5. Consent lifts the quarter limit for
    // everybody but the half limit only for vocational subjects. Exactly 4.5 gives no warning, so
    // the limits are the last allowed values. A reduced or raised load has a warning of its own,
    // whatever the limits.
    const struct {
        const char* Case;
        TTeacherPensumChange Change;
        bool Vocational;
        bool Consent;
        const char* Extra;
        const char* Warning;
    } cases[] = {
        {"above half", TTeacherPensumChange::tpcNone, false, true, "10",
         "Przydzielono 10 godz. ponadwymiarowych tygodniowo - ponad 1/2 wymiaru (9 godz.) jest niedozwolone (art. 35 ust. 1 KN); wyjątek - "
         "przedmioty zawodowe i praktyczna nauka zawodu za zgodą nauczyciela (ust. 1a)."},
        {"vocational without consent", TTeacherPensumChange::tpcNone, true, false, "10",
         "Przydzielono 10 godz. ponadwymiarowych tygodniowo - ponad 1/2 wymiaru nauczycielowi przedmiotów zawodowych tylko za jego zgodą "
         "(art. 35 ust. 1a KN)."},
        {"vocational with consent", TTeacherPensumChange::tpcNone, true, true, "10", ""},
        {"above a quarter", TTeacherPensumChange::tpcNone, false, false, "5",
         "Przydzielono 5 godz. ponadwymiarowych tygodniowo - ponad 1/4 wymiaru (4,5 godz.) tylko za zgodą nauczyciela (art. 35 ust. 1 KN)."},
        {"a quarter with consent", TTeacherPensumChange::tpcNone, false, true, "5", ""},
        {"a quarter exactly", TTeacherPensumChange::tpcNone, false, false, "4.5", ""},
        {"none", TTeacherPensumChange::tpcNone, false, false, "0", ""},
        {"reduced head", TTeacherPensumChange::tpcReduced, false, false, "2",
         "Nauczycielowi na stanowisku kierowniczym z obniżonym wymiarem przydzielono 2 godz. ponadwymiarowych tygodniowo - dozwolone tylko, "
         "gdy jest to konieczne do realizacji ramowego planu nauczania (art. 42 ust. 6a KN)."},
        {"raised load", TTeacherPensumChange::tpcRaised, false, false, "1.5",
         "Nauczyciel realizujący wymiar 18 godz. na wniosek (art. 42 ust. 4a KN) nie może mieć godzin ponadwymiarowych poza doraźnymi "
         "zastępstwami (art. 42 ust. 5a) - 1,5 godz. planu ponad wymiar nie jest płatne."},
    };
    for (const auto& c : cases) {
        TTeacherContract t = Teacher();
        t.PensumChange = c.Change;
        t.Vocational = c.Vocational;
        t.ExtraConsent = c.Consent;
        // The function warns and refuses nothing. Joining the list proves that 10 hours, above
        // both limits, give one warning and not two.
        const QStringList warnings = CheckTeacherExtraHours(t, H(c.Extra));
        EXPECT_EQ(warnings.join(u'|'), U(c.Warning)) << c.Case;
    }
}

TEST(TeacherChecksTest, HealthLeavesLessonCountsAndSubstitutions)
{
    // Leave may be granted again a year after the last one ended. From 13 October 2025 to 13 April
    // 2026 is only half of that.
    const QString gap = U("Urlop dla poratowania zdrowia od 13.04.2026 - kolejny urlop można udzielić nie wcześniej niż po roku od zakończenia "
                          "poprzedniego (13.10.2025; art. 73 ust. 8 KN).");
    // 200 days each, the second six months after the first ended.
    const TTeacherHealthLeaves apart{{Day(2025, 3, 28), Day(2025, 10, 13)}, {Day(2026, 4, 13), Day(2026, 10, 29)}};
    EXPECT_EQ(CheckTeacherHealthLeaves(apart, true, 1), QStringList{gap});
    // Adjoining day to day: one leave.
    EXPECT_TRUE(CheckTeacherHealthLeaves({{Day(2025, 1, 1), Day(2025, 6, 30)}, {Day(2025, 7, 1), Day(2025, 12, 31)}}, true, 1).isEmpty());
    // A year after the end is allowed.
    EXPECT_TRUE(CheckTeacherHealthLeaves({{Day(2024, 1, 1), Day(2024, 6, 30)}, {Day(2025, 6, 30), Day(2025, 7, 30)}}, true, 1).isEmpty());
    // Half-time work and a leave of 367 days, 1 January 2025 to 2 January 2026 with both days
    // counted, give two warnings, the one about full-time work first.
    const QStringList part = CheckTeacherHealthLeaves({{Day(2025, 1, 1), Day(2026, 1, 2)}}, true, 0.5);
    // An ASSERT and not an EXPECT, because the lines below read both elements and would go past
    // the end of a shorter list.
    ASSERT_EQ(part.size(), 2);
    EXPECT_TRUE(part[0].startsWith(U("Urlop dla poratowania zdrowia przysługuje nauczycielowi zatrudnionemu w pełnym wymiarze")));
    EXPECT_EQ(part[1], U("Urlop dla poratowania zdrowia od 01.01.2025 trwa 367 dni - jednorazowo najwyżej rok (art. 73 ust. 1 KN)."));
    // Half-time work alone gives no warning; there has to be a leave to warn about.
    EXPECT_TRUE(CheckTeacherHealthLeaves({}, false, 0.5).isEmpty());
    // 365 + 365 + 366 + 2 makes 1098 days. No leave is longer than a year, and each starts more
    // than a year after the one before, so only the total is reported.
    const QStringList total =
        CheckTeacherHealthLeaves({{Day(2010, 1, 1), Day(2010, 12, 31)}, {Day(2013, 1, 1), Day(2013, 12, 31)}, {Day(2016, 1, 1), Day(2016, 12, 31)},
                                  {Day(2019, 1, 1), Day(2019, 1, 2)}},
                                 true, 1);
    EXPECT_EQ(total, QStringList{U("Urlopy dla poratowania zdrowia łącznie 1098 dni - w całym okresie zatrudnienia najwyżej 3 lata (art. 73 ust. 8 KN).")});

    // Monday has 2 hours and two lessons, so it is left out. Tuesday has 1.5 hours against one
    // lesson, and Friday has a lesson but no hours; both are named in one warning.
    TTeacherPlan plan = NewTeacherPlan(1, 2, 3, Day(2025, 9, 1));
    plan.Hours[1] = H("2");
    plan.Hours[2] = H("1.5");
    plan.Lessons = {NewTeacherLesson(1, 480, 525), NewTeacherLesson(1, 535, 580), NewTeacherLesson(2, 480, 525), NewTeacherLesson(5, 480, 525)};
    EXPECT_EQ(CheckTeacherLessonCounts(plan),
              QStringList{U("Liczba lekcji z godzinami różni się od godzin planu w dniu (wt - 1,5 godz. planu, 1 lekcji, pt - 0 godz. planu, "
                            "1 lekcji) - sprawdź godziny lekcji.")});

    // Monday 6 October 2025.
    TTeacherSubstitution s = NewTeacherSubstitution(1, 2, 3, Day(2025, 10, 6));
    // 10:00 to 10:45 comes after Monday's last lesson, which ends at 9:40, so there is no
    // conflict.
    s.StartMinute = 600;
    s.EndMinute = 645;
    EXPECT_EQ(TeacherSubstitutionConflict(plan, s, {}), QString());
    // 8:20 to 9:45 runs across both Monday lessons, but the warning names only the first, from
    // 8:00 to 8:45.
    s.StartMinute = 500;
    s.EndMinute = 585;
    EXPECT_EQ(TeacherSubstitutionConflict(plan, s, {}),
              U("Doraźne zastępstwo 06.10.2025 8:20-9:45 w czasie zaplanowanych zajęć nauczyciela (lekcja 8:00-8:45 planu od 01.09.2025) - "
                "niedozwolone (art. 42 ust. 2ca KN), chyba że zajęcia odwołano z przyczyn szkoły (ust. 2cb - zastępstwo w ramach "
                "wynagrodzenia) albo za zgodą nauczyciela w czasie zajęć na rzecz uczniów (ust. 2cc)."));
    // The third argument is a note saying why the day has no classes. Any text there means that
    // the planned lessons do not take place, so nothing collides.
    EXPECT_EQ(TeacherSubstitutionConflict(plan, s, U("święto")), QString());
    s.Consent = true;
    EXPECT_EQ(TeacherSubstitutionConflict(plan, s, {}), QString());
    // The consent is taken back so that the last check rests on WithinPay alone: each of the two
    // is enough by itself to silence the warning.
    s.Consent = false;
    s.WithinPay = true;
    EXPECT_EQ(TeacherSubstitutionConflict(plan, s, {}), QString());
}
