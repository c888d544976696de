// The teachers window's work card (the teacher kept across loads, the weeks of a month from a Wednesday, paid
// and unpaid substitutions, the printout) and its holiday leave page (the period chosen, the days kept, the
// leave written once for everyone, the refusals).

#include "payroll/teachers/windows/tests/TeachersWindowTestSupport.h"
#include "payroll/teachers/windows/uTeacherWorkCard.h"

#include "payroll/storage/uPayrollRepository.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppFieldValues.h"
#include "ui/testing/uAppWindowParts.h"

#include <QLabel>
#include <QTabWidget>

namespace {

// Drives the real teachers window over a seeded store and reads back what its work card and
// holiday page show, print and write. Each fixture test saves its data first and then opens a
// window with chosen rights and a chosen today; data saved later needs LoadAll before the window
// sees it. Card tests pick a teacher by contract and catch the printout through the ShowDocument
// callback, while one test builds the document from plain records. Holiday tests pick a period by
// id and answer the confirmation through shared members of their fixture. They then compare the
// grid, the status text and the stored absences.
class TeacherWorkCardTest : public TTeachersWindowStore {
protected:
    // Bartosz's data of October 2025 only, so that he has a card in October and none in November.
    qint32 AddBartoszForOctober()
    {
        // SaveTeacher writes the new id back into the record, which is why t.Id can be returned
        // after the save.
        TTeacherContract t = NewTeacherContract(Company, Bartosz, BartoszContract, ::Day(2025, 10, 1));
        // Without an end date the data would run on into November, and the fallback to the first
        // teacher could not be tested.
        t.DateTo = ::Day(2025, 10, 31);
        Store.SaveTeacher(t, U("kadry"));
        return t.Id;
    }
    TTeacherSubstitution Substitution(TDateTime ADay, const char* AHours, bool AWithinPay)
    {
        // The substitution is given on Anna's contract, so it can only show on her card.
        TTeacherSubstitution s = NewTeacherSubstitution(Company, Anna, AnnaContract, ADay);
        s.Hours = H(AHours);
        // Decides whether the hours are paid: hours within pay count among the days' hours but not
        // in the paid column of the weeks.
        s.WithinPay = AWithinPay;
        Store.SaveSubstitution(s, U("kadry"));
        return s;
    }
};

// Kept apart from the payroll rights because Window takes the print right as a separate argument,
// and the default window has none.
const TUserPermissions PrintRight{upPrint};

// The week of the list beginning on the day; -1 without one.
int WeekRow(TGridTableView* AView, TDateTime AMonday)
{
    // Column 0 of the week list holds the Monday as a date, so the search compares dates and does
    // not depend on how they are displayed.
    for (int i = 0; i < GridRowCount(AView); ++i)
        if (GetGridValue(AView, i, 0).toDate() == ToQDate(AMonday))
            return i;
    // Callers have to check for -1 before they use the result as a row.
    return -1;
}

} // namespace

TEST_F(TeacherWorkCardTest, TheCardKeepsItsTeacherWhileTheMonthHasHisResult)
{
    // Saved before the window opens, so that its first load already has two teachers in October.
    AddBartoszForOctober();
    auto w = Window();
    ASSERT_EQ(w->Months().size(), 2);
    EXPECT_EQ(w->CardMonth().ContractId, BartoszContract) << "the first of the list, Kowalski before Nowak";
    // ShowCard does two things: it chooses the contract and brings the card's tab to the front,
    // which the next line checks.
    ASSERT_TRUE(w->ShowCard(AnnaContract));
    EXPECT_EQ(WindowPart<TLayoutGroup>(w, "grpTabs")->findChild<QTabWidget*>()->currentIndex(), int(TTeacherTab::ttCard));
    EXPECT_EQ(w->CardCombo()->currentText(), U("Nowak Anna - UP/1/2025"));
    // A reload rebuilds the list of teachers; the chosen contract has to be found in it again, or
    // the card would jump back to Kowalski.
    w->LoadAll();
    EXPECT_EQ(w->CardMonth().ContractId, AnnaContract) << "after Odśwież";
    // In November Anna is alone, so her place in the list moves from second to first; the card has
    // to follow the contract and not the position.
    w->SetMonth(2025, 11);
    EXPECT_EQ(w->CardMonth().ContractId, AnnaContract) << "in another month";
    // The days have a label of their own, which must change with both the teacher and the month.
    EXPECT_EQ(w->CardDaysLabel()->text(), U("Karta pracy: Nowak Anna (UP/1/2025) - listopad 2025; nauczyciela wybierz na zakładce Karta pracy."));

    // Bartosz has no November: the card falls back to the first teacher.
    w->SetMonth(2025, 10);
    // October has to be selected first, because ShowCard finds only contracts with a result in the
    // current month.
    ASSERT_TRUE(w->ShowCard(BartoszContract));
    w->SetMonth(2025, 11);
    EXPECT_EQ(w->CardMonth().ContractId, AnnaContract);
    // A contract without a result in the month is refused with false, and the card shown before
    // stays as it was.
    EXPECT_FALSE(w->ShowCard(BartoszContract));
    EXPECT_EQ(w->CardMonth().ContractId, AnnaContract);
}

TEST_F(TeacherWorkCardTest, AMonthWithoutTeachersHasNoCardAndASummaryOfZeros)
{
    TTeacherContract anna;
    // The stored record is read first so that its id is kept and the save changes Anna's data
    // instead of adding a second record.
    ASSERT_TRUE(Store.FindTeacher(TeacherId, anna));
    anna.DateTo = ::Day(2026, 1, 31);
    Store.SaveTeacher(anna, U("kadry"));
    // The window opens on the month of its today, here February, just after Anna's data ended on
    // 31 January. The print right is given so that only the missing teacher can disable the
    // button.
    auto w = Window(Everything, ::Day(2026, 2, 10), PrintRight);
    EXPECT_EQ(GridRowCount(w->MonthView()), 0);
    EXPECT_EQ(w->Summary()->text(), U("luty 2026: nauczycieli 0, godziny ponadwymiarowe 0, zastępstwa 0, do wypłaty 0,00 zł."));
    EXPECT_EQ(w->CardCombo()->count(), 0);
    EXPECT_FALSE(w->CardMonth().HasTeacher);
    EXPECT_EQ(GridRowCount(w->WeekView()), 0);
    EXPECT_EQ(GridRowCount(w->DayView()), 0);
    EXPECT_EQ(w->CardLabel()->text(), U("Brak nauczycieli z danymi w wybranym miesiącu."));
    EXPECT_EQ(w->CardDaysLabel()->text(), w->CardLabel()->text());
    EXPECT_FALSE(w->PrintButton()->isEnabled());
    int shown = 0;
    // Counts the documents handed over, to show that a refused print does not reach the preview.
    w->ShowDocument() = [&](const TPrintDocument&) { ++shown; };
    // PrintCard checks for a teacher itself and does not rely on the disabled button.
    EXPECT_FALSE(w->PrintCard());
    EXPECT_EQ(w->StatusText(), U("Wybierz nauczyciela z danymi w wybranym miesiącu."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(shown, 0);
}

TEST_F(TeacherWorkCardTest, AMonthFromAWednesdayStartsWithTheMondayBefore)
{
    // 1 October 2025 is a Wednesday: the first week runs from Monday 29 September.
    auto w = Window(Everything, ::Day(2025, 10, 15), PrintRight);
    ASSERT_TRUE(w->ShowCard(AnnaContract));
    // The Mondays are 29 September and 6, 13, 20 and 27 October, so five weeks touch the month.
    // The assertion also guards the row reads below.
    ASSERT_GE(GridRowCount(w->WeekView()), 5);
    EXPECT_EQ(GetGridValue(w->WeekView(), 0, 0).toDate(), QDate(2025, 9, 29));
    EXPECT_EQ(GetGridValue(w->WeekView(), 0, 1).toDate(), QDate(2025, 10, 5));
    // Monday 29 and Tuesday 30 September belong to the other month; the 2 here agrees with the two
    // days named in column 3.
    EXPECT_EQ(GetGridValue(w->WeekView(), 0, 2).toInt(), 2);
    EXPECT_EQ(GetGridValue(w->WeekView(), 0, 3).toString(), U("pn inny miesiąc, wt inny miesiąc"));
    // The day list holds only the days of the month, unlike the week list, so the row is the day
    // less one: row 0 is Wednesday the 1st and row 4 is Sunday the 5th.
    EXPECT_EQ(GridRowCount(w->DayView()), 31);
    EXPECT_EQ(GetGridValue(w->DayView(), 0, 1).toString(), U("śr."));
    EXPECT_EQ(GetGridValue(w->DayView(), 4, 1).toString(), U("niedz."));

    TPrintDocument printed;
    // The document arrives by reference, so it is copied to be read after PrintCard has returned.
    w->ShowDocument() = [&](const TPrintDocument& A) { printed = A; };
    ASSERT_TRUE(w->PrintCard());
    // Section 0 holds the weeks and section 1 the days; the other printout tests rely on this
    // order.
    ASSERT_EQ(printed.Sections.size(), 2);
    // Print joins the two date columns of the grid into one cell, so the reasons stand in cell 1
    // here but in column 3 of the week list.
    EXPECT_EQ(printed.Sections[0].Rows.Cell(0, 0), U("2025.09.29 - 2025.10.05"));
    EXPECT_EQ(printed.Sections[0].Rows.Cell(0, 1), U("pn inny miesiąc, wt inny miesiąc"));
}

TEST_F(TeacherWorkCardTest, ASubstitutionWithinPayShowsInTheDaysButIsNotPaid)
{
    // Monday 6 October: two hours within pay; Tuesday 7 October: one paid hour at 5000 / 75 = 66,67 zł.
    Substitution(::Day(2025, 10, 6), "2", true);
    Substitution(::Day(2025, 10, 7), "1", false);
    auto w = Window(Everything, ::Day(2025, 10, 15), PrintRight);
    ASSERT_TRUE(w->ShowCard(AnnaContract));
    // Rows 5 and 6 are 6 and 7 October. Column 6 counts the substitution hours done, whether or
    // not they are paid separately.
    EXPECT_EQ(GetGridValue(w->DayView(), 5, 6).value<Currency>(), H("2"));
    EXPECT_EQ(GetGridValue(w->DayView(), 6, 6).value<Currency>(), H("1"));
    const int week = WeekRow(w->WeekView(), ::Day(2025, 10, 6));
    ASSERT_GE(week, 0);
    // Three hours were given in this week, but column 8 takes just the one that is paid.
    EXPECT_EQ(GetGridValue(w->WeekView(), week, 8).value<Currency>(), H("1"));
    EXPECT_EQ(w->CardMonth().SubstitutionAmount, H("66.67"));
    // Only the end of the text is compared, which leaves the figures before the substitutions out
    // of this test.
    EXPECT_TRUE(w->CardLabel()->text().endsWith(U("zastępstwa 1 × 66,67 zł = 66,67 zł."))) << w->CardLabel()->text().toStdString();

    TPrintDocument printed;
    w->ShowDocument() = [&](const TPrintDocument& A) { printed = A; };
    ASSERT_TRUE(w->PrintCard());
    const TPrintSection& weeks = printed.Sections[0];
    // The weeks total the paid hours, 1, while the days below total the hours done, 2 + 1 = 3. The
    // two sections differ on purpose and must not be made to agree.
    EXPECT_EQ(weeks.Totals.Cell(0, 6), U("1"));
    EXPECT_TRUE(weeks.Notes.startsWith(U("Do wypłaty: godziny ponadwymiarowe "))) << weeks.Notes.toStdString();
    EXPECT_TRUE(weeks.Notes.contains(U("doraźne zastępstwa 1 godz. - 66,67 zł"))) << weeks.Notes.toStdString();
    const TPrintSection& days = printed.Sections[1];
    EXPECT_EQ(days.Rows.Cell(5, 6), U("2"));
    EXPECT_EQ(days.Totals.Cell(0, 6), U("3"));
}

TEST_F(TeacherWorkCardTest, ThePrintoutBlanksZeroDaysWritesZeroTotalsAndEndsWithTheSignatures)
{
    auto w = Window(Everything, ::Day(2025, 10, 15), PrintRight);
    ASSERT_TRUE(w->ShowCard(AnnaContract));
    EXPECT_TRUE(w->PrintButton()->isEnabled());
    TPrintDocument printed;
    w->ShowDocument() = [&](const TPrintDocument& A) { printed = A; };
    ASSERT_TRUE(w->PrintCard());
    EXPECT_EQ(printed.Title, U("Karta pracy nauczyciela"));
    EXPECT_EQ(printed.Subtitle, U("Nowak Anna - październik 2025"));
    EXPECT_FALSE(printed.Landscape);
    ASSERT_EQ(printed.Sections.size(), 2);
    EXPECT_EQ(printed.Sections[0].Title, U("Karta pracy nauczyciela - październik 2025"));
    const TPrintSection& days = printed.Sections[1];
    EXPECT_EQ(days.Title, U("Dni miesiąca"));
    ASSERT_EQ(days.Rows.size(), 31);
    // Saturday 4 October: nothing planned, nothing done.
    EXPECT_EQ(days.Rows.Cell(3, 1), U("sob."));
    // Cells 2 to 6 are the hour columns. A zero is left blank in a day's row, but the totals row
    // below prints it as 0.
    for (int cell = 2; cell <= 6; ++cell)
        EXPECT_EQ(days.Rows.Cell(3, cell), QString()) << cell;
    // Wednesday 1 October: four planned and realised hours.
    EXPECT_EQ(days.Rows.Cell(0, 2), U("4"));
    EXPECT_EQ(days.Rows.Cell(0, 3), U("4"));
    ASSERT_EQ(days.Totals.size(), 1);
    EXPECT_EQ(days.Totals.Cell(0, 0), U("Razem"));
    // October 2025 has 23 weekdays, and 23 × 4 hours = 92.
    EXPECT_EQ(days.Totals.Cell(0, 2), U("92"));
    EXPECT_EQ(days.Totals.Cell(0, 4), U("0"));
    EXPECT_EQ(days.Totals.Cell(0, 5), U("0"));
    EXPECT_EQ(days.Totals.Cell(0, 6), U("0"));
    // The spaces and dots are compared exactly, so any change to the layout of the signature lines
    // has to be repeated here.
    const QString signatures = QString(50, u'.') + QString(20, u' ') + QString(50, u'.') + U("\r\n") + QString(10, u' ') +
                               U("podpis dyrektora") + QString(40, u' ') + U("podpis nauczyciela");
    EXPECT_TRUE(days.Notes.endsWith(signatures)) << days.Notes.toStdString();
    EXPECT_EQ(printed.Validate(), QString());

    // Without the print right the button stays disabled with a teacher chosen.
    auto noPrint = Window();
    // Shows that a teacher is chosen, so the button can be disabled only for want of the print
    // right.
    EXPECT_TRUE(noPrint->CardMonth().HasTeacher);
    EXPECT_FALSE(noPrint->PrintButton()->isEnabled());
}

// Needs neither a store nor a window: BuildTeacherCard works from a company and a month result
// alone, so the figures are set by hand.
TEST(TeacherWorkCard, TheEmployerIsTheNameWithTheNipWhenThereIsOne)
{
    TTeacherMonth month;
    month.Year = 2025;
    month.Month = 10;
    month.PersonName = U("Nowak Anna");
    month.HasTeacher = true;
    // The load is not set in this test; the 18 hours expected below come from the defaults of
    // NewTeacherContract.
    month.Teacher = NewTeacherContract(1, 1, 1, ::Day(2025, 9, 1));
    month.Teacher.PensumChange = TTeacherPensumChange::tpcCombined;
    // The rate is given next to its parts and has to agree with them: (4800 + 200) / 75 = 66,67.
    month.HourRate = H("66.67");
    month.Salary = H("4800");
    month.Allowance = H("200");
    month.MonthlyHours = 75;
    const struct {
        const char* Nip;
        // The number is stored as ten plain digits and printed in groups of 3, 3, 2 and 2.
        const char* Employer;
    } cases[] = {{"", "Szkoła Podstawowa nr 1"}, {"5260250995", "Szkoła Podstawowa nr 1 NIP 526-025-09-95"}};
    for (const auto& c : cases) {
        TCompany company;
        company.Name = U("Szkoła Podstawowa nr 1");
        company.Nip = U(c.Nip);
        TPrintDocument document;
        BuildTeacherCard(document, company, month);
        const QList<TPrintPair>& pairs = document.Sections[0].Pairs;
        // Stops the test before pairs 0 to 6 are read from a shorter list.
        ASSERT_EQ(pairs.size(), 7);
        EXPECT_EQ(pairs[0].Caption, U("Pracodawca"));
        EXPECT_EQ(pairs[0].Value, U(c.Employer));
        EXPECT_EQ(pairs[4].Value, U("18 godz. - ") + TeacherPensumChangeText(TTeacherPensumChange::tpcCombined));
        // The salary in the brackets is the sum with the allowance, 4 800 + 200 = 5 000 zł.
        EXPECT_EQ(pairs[6].Value, U("66,67 (5 000,00 zł / 75 godz. - art. 35 ust. 3a-3b KN)"));
    }
}

// ---- holiday leave -----------------------------------------------------------------------------------------

namespace {

// Winter holidays of 2-13 February 2026 and summer ones of 27 June - 31 August 2026; the window's today lies
// between them.
class TeachersHolidayTest : public TTeachersWindowStore {
protected:
    TeachersHolidayTest()
    {
        // Both ends and the weekends count: 2-13 February is 12 days, and 27 June - 31 August is 4
        // + 31 + 31 = 66. The ids are kept because tests choose a period by id.
        Winter = SavedHolidays(::Day(2026, 2, 2), ::Day(2026, 2, 13), "Ferie zimowe");
        Summer = SavedHolidays(::Day(2026, 6, 27), ::Day(2026, 8, 31), "Wakacje");
    }
    qint32 SavedHolidays(TDateTime AFrom, TDateTime ATo, const char* ADescription)
    {
        TTeacherFreeDay d = NewTeacherFreeDay(Company, AFrom, ATo);
        // The holiday page offers periods of this kind; other days without lessons do not belong
        // in its list.
        d.Kind = TTeacherFreeDayKind::fdkHolidays;
        d.Description = U(ADescription);
        Store.SaveFreeDay(d, U("kadry"));
        return d.Id;
    }
    std::unique_ptr<TfrmTeachers> HolidayWindow(TUserPermissions ARights = Everything, TDateTime AToday = ::Day(2026, 3, 10))
    {
        auto w = Window(ARights, AToday);
        // Replaces the confirmation box, which would otherwise wait for a user. Answer is read
        // when the question comes, so a test may change it between calls. The lambda holds the
        // fixture's address, so the window must not outlive the fixture.
        w->ConfirmApply() = [this](const QString& AQuestion) { return Questions << AQuestion, Answer; };
        return w;
    }
    void HolidayWork(int AFirst, int ALast)
    {
        for (int d = AFirst; d <= ALast; ++d) {
            // One entry of four hours for each day from AFirst to ALast, both included, in
            // February 2026.
            TTeacherEntry e = NewTeacherEntry(Company, Anna, AnnaContract, ::Day(2026, 2, d), TTeacherEntryKind::tekHolidayWork);
            e.Hours = H("4");
            Store.SaveEntry(e, U("kadry"));
        }
    }
    void Sick(TDateTime AFrom, TDateTime ATo)
    {
        TAbsence sick = NewAbsence(Company, Anna, TAbsenceKind::akSickness, AFrom, ATo);
        // Absences go through the payroll repository, not the teacher store; the holiday page has
        // to bring both together.
        Repo.SaveAbsence(sick, U("kadry"));
    }
    int Cell(TfrmTeachers& AWindow, int AColumn) const
    {
        const int row = RowOf(AWindow.HolidayView(), Anna);
        // A missing row gives -1, so a test expecting 0 days cannot pass because the teacher is
        // not listed.
        return row >= 0 ? GetGridValue(AWindow.HolidayView(), row, AColumn).toInt() : -1;
    }

    qint32 Winter = 0, Summer = 0;
    // Shared by the windows of one test, so the count grows over its calls of ApplyHolidayLeave.
    QStringList Questions;
    bool Answer = true;
};

// Column positions in the holiday grid; they have to be changed together with its columns.
enum { hcDays = 3, hcWork = 4, hcLeave = 5, hcSupplementary = 6, hcOther = 7, hcToWrite = 8 };

} // namespace

TEST_F(TeachersHolidayTest, TheNextHolidaysAreChosenFirstAndTheUsersChoiceIsKept)
{
    auto w = HolidayWindow();
    ASSERT_EQ(w->HolidayList().size(), 2);
    ASSERT_EQ(w->HolidayCombo()->count(), 2);
    EXPECT_EQ(w->HolidayCombo()->itemText(0), U("Ferie zimowe (02.02.2026 - 13.02.2026)"));
    // On 10 March the winter holidays are over, so the summer ones are next. The combo box and
    // HolidayList run in the same order, which lets one index serve both.
    EXPECT_EQ(w->HolidayList()[w->HolidayCombo()->currentIndex()].Id, Summer);
    // Nothing else is entered for Anna in these 66 days, so the label below offers them all for
    // writing.
    EXPECT_EQ(Cell(*w, hcDays), 66);
    EXPECT_EQ(w->HolidayLabel()->text(), U("Nauczycieli: 1, urlop do wpisania: 66 dni (1 osób); urlop uzupełniający - rok 2026."));

    ASSERT_TRUE(w->SelectHoliday(Winter));
    EXPECT_EQ(Cell(*w, hcDays), 12);
    // A reload must not fall back to the default, which would be the summer holidays again.
    w->LoadAll();
    EXPECT_EQ(w->HolidayList()[w->HolidayCombo()->currentIndex()].Id, Winter) << "after Odśwież";
    // An unknown id is refused, and the earlier choice stays.
    EXPECT_FALSE(w->SelectHoliday(987654));
    EXPECT_EQ(w->HolidayList()[w->HolidayCombo()->currentIndex()].Id, Winter);

    // Every period over: the last one.
    auto autumn = HolidayWindow(Everything, ::Day(2026, 9, 15));
    EXPECT_EQ(autumn->HolidayList()[autumn->HolidayCombo()->currentIndex()].Id, Summer);

    // Holidays over New Year count the year of their first day.
    const qint32 newYear = SavedHolidays(::Day(2026, 12, 28), ::Day(2027, 1, 8), "Ferie noworoczne");
    // The period was saved after this window had loaded, so it can be chosen only after a reload.
    w->LoadAll();
    ASSERT_TRUE(w->SelectHoliday(newYear));
    EXPECT_TRUE(w->HolidayLabel()->text().endsWith(U("urlop uzupełniający - rok 2026."))) << w->HolidayLabel()->text().toStdString();
}

TEST_F(TeachersHolidayTest, WorkAndIllnessStayAndTheRestIsWrittenOnce)
{
    // 2-4 February worked, 7-11 ill: 5-6 and 12-13 February are left, two ranges of two days.
    HolidayWork(2, 4);
    Sick(::Day(2026, 2, 7), ::Day(2026, 2, 11));
    auto w = HolidayWindow();
    ASSERT_TRUE(w->SelectHoliday(Winter));
    EXPECT_EQ(Cell(*w, hcDays), 12);
    EXPECT_EQ(Cell(*w, hcWork), 3);
    // The five days of illness are counted towards supplementary leave and so do not appear among
    // the other absences.
    EXPECT_EQ(Cell(*w, hcSupplementary), 5);
    EXPECT_EQ(Cell(*w, hcOther), 0);
    EXPECT_EQ(Cell(*w, hcToWrite), 4);
    EXPECT_TRUE(w->HolidayButton()->isEnabled());

    Answer = false;
    // A declined question returns false and writes nothing; the count to write is therefore still
    // 4 below.
    EXPECT_FALSE(w->ApplyHolidayLeave());
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], U("Wpisać urlop wypoczynkowy w czasie ferii (art. 64 ust. 1 KN): Ferie zimowe (02.02.2026 - 13.02.2026) - 4 dni? "
                              "Dni z nieobecnościami i pracą w ferie zostają bez zmian."));
    EXPECT_EQ(Cell(*w, hcToWrite), 4);

    Answer = true;
    ASSERT_TRUE(w->ApplyHolidayLeave());
    EXPECT_EQ(w->StatusText(), U("Wpisano urlop w ferie: nauczycieli 1, okresów 2, dni 4."));
    EXPECT_FALSE(w->StatusIsError());
    EXPECT_EQ(w->HolidayList()[w->HolidayCombo()->currentIndex()].Id, Winter) << "the reload keeps the holidays";
    // The four days have moved from the column to write to the column of leave already entered.
    EXPECT_EQ(Cell(*w, hcLeave), 4);
    EXPECT_EQ(Cell(*w, hcToWrite), 0);
    EXPECT_FALSE(w->HolidayButton()->isEnabled());

    // A second time there is nothing to write.
    EXPECT_FALSE(w->ApplyHolidayLeave());
    EXPECT_EQ(w->StatusText(), U("W wybranych feriach nie ma dni urlopu do wpisania (urlop już wpisany, nieobecności, praca w ferie albo "
                                 "zatwierdzone listy płac)."));
    // One question was declined and one accepted. The third call found nothing to write and
    // returned without asking.
    EXPECT_EQ(Questions.size(), 2);
    int leaves = 0;
    // The list also holds the sickness, so only leave is counted: one absence for each range, not
    // for each day.
    for (const TAbsence& a : Repo.GetAbsences(Company, Anna, 0, 0))
        leaves += a.Kind == TAbsenceKind::akLeave;
    EXPECT_EQ(leaves, 2);
}

TEST_F(TeachersHolidayTest, TeachersWithoutHolidayLeaveAreNotListed)
{
    TTeacherContract noHolidays = NewTeacherContract(Company, Bartosz, BartoszContract, ::Day(2025, 9, 1));
    // Two different reasons keep a teacher off the list: the kind of school here and the reduced
    // load of a head below.
    noHolidays.School = TTeacherSchool::tsNoHolidays;
    Store.SaveTeacher(noHolidays, U("kadry"));
    const qint32 head = AddPerson(U("Adamska"), U("Ewa"));
    TTeacherContract reduced = NewTeacherContract(Company, head, AddContract(head, {U("UP/3/2025"), U("2025-09-01")}), ::Day(2025, 9, 1));
    reduced.PensumChange = TTeacherPensumChange::tpcReduced;
    reduced.Pensum = H("6");
    reduced.ChangeBasis = U("Dyrektor szkoły");
    Store.SaveTeacher(reduced, U("kadry"));
    auto w = HolidayWindow();
    ASSERT_EQ(w->HolidayRows().size(), 1);
    EXPECT_EQ(w->HolidayRows()[0].PersonId, Anna);
    EXPECT_EQ(GridRowCount(w->HolidayView()), 1);
}

TEST_F(TeachersHolidayTest, ARefusedRangeIsNamedInTheErrorColourAndTheOthersAreWritten)
{
    // Holidays of February and March around a sickness: the second range is longer than the year's leave.
    const qint32 long_ = SavedHolidays(::Day(2026, 2, 16), ::Day(2026, 4, 30), "Ferie długie");
    Sick(::Day(2026, 2, 21), ::Day(2026, 2, 22));
    auto w = HolidayWindow();
    ASSERT_TRUE(w->SelectHoliday(long_));
    // One written range is enough for true, so the caller learns of the refused one only from the
    // status text and its colour.
    EXPECT_TRUE(w->ApplyHolidayLeave());
    EXPECT_TRUE(w->StatusText().startsWith(U("Wpisano urlop w ferie: nauczycieli 1, okresów 1, dni 5. Pominięto: Nowak Anna (23.02.2026 - "
                                             "30.04.2026): ")))
        << w->StatusText().toStdString();
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(Cell(*w, hcLeave), 5);
}

TEST_F(TeachersHolidayTest, TheRightsAndAnEmptyCalendar)
{
    auto viewer = HolidayWindow({upView});
    EXPECT_EQ(viewer->HolidayRows().size(), 1);
    EXPECT_FALSE(viewer->HolidayButton()->isEnabled());
    // The right is checked before the question, so Questions stays empty.
    EXPECT_FALSE(viewer->ApplyHolidayLeave());
    EXPECT_EQ(viewer->StatusText(), U("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
    EXPECT_TRUE(Questions.isEmpty());

    // Without the view right nothing is read: the list, the rows and the label stay empty.
    auto blind = HolidayWindow({});
    EXPECT_TRUE(blind->HolidayList().isEmpty());
    EXPECT_TRUE(blind->HolidayRows().isEmpty());
    EXPECT_TRUE(blind->HolidayLabel()->text().isEmpty());

    Store.DeleteFreeDay(Winter);
    Store.DeleteFreeDay(Summer);
    auto w = HolidayWindow();
    EXPECT_EQ(w->HolidayCombo()->count(), 0);
    EXPECT_EQ(w->HolidayLabel()->text(), U("Brak ferii w kalendarzu - wpisz je na zakładce Dni bez zajęć (rodzaj „ferie”)."));
    EXPECT_FALSE(w->HolidayButton()->isEnabled());
    // With no period to choose the call ends in a message of its own, different from the label's.
    EXPECT_FALSE(w->ApplyHolidayLeave());
    EXPECT_EQ(w->StatusText(), U("Wybierz ferie (zakładka Dni bez zajęć - rodzaj „ferie”)."));
    EXPECT_TRUE(w->StatusIsError());
}
