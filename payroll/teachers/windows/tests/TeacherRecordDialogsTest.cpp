// The teachers' record dialogs over a temporary store: the monthly hours and the hour rate of the teacher data
// as hand computations, the position and load rules, the plan's lessons with their times and refusals, the
// entry's reason, the substitution's times, absent teacher and warnings, the free days, the read-only dialog,
// and a plan typed by keys alone.

#include "payroll/teachers/windows/tests/TeacherWindowTestSupport.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/teachers/windows/uTeacherEntryForms.h"
#include "payroll/teachers/windows/uTeacherForm.h"

#include "platform/rtl/Exception.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uModalSafetyNet.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The windows of this executable keep their Alt letters apart on every page of their tabs.
const bool EveryPageChecked = CheckAcceleratorsOnEveryPage();

// The base fixture supplies the store and the ids of the company, persons and contracts. These
// helpers add a fresh read of the stored teacher row and an unsaved plan to start from.
class TeacherRecordDialogsTest : public TTeacherWindowStore {
protected:
    // Reads the row anew on each call, so a test compares with what is stored and not with a copy
    // the dialog has changed. A failed lookup is recorded without stopping the test, because a
    // function that returns a value cannot use ASSERT; a default record then comes back.
    TTeacherContract StoredTeacher()
    {
        TTeacherContract t;
        EXPECT_TRUE(Store.FindTeacher(TeacherId, t));
        return t;
    }
    // The plan starts on the first day of Anna's contract, a day her teacher data covers. A month
    // earlier the preview reports the data as absent.
    TTeacherPlan NewPlan() { return NewTeacherPlan(Company, Anna, AnnaContract, ::Day(2025, 9, 1)); }
};

// Needs two arg calls in this order: QString::arg fills the lowest-numbered placeholder first, so
// the load must come before the rounded hours.
const QString MonthlyText = U("Miesięczna liczba godzin: %1 × 4,16 = %2 (art. 35 ust. 3b KN; stanowisko kierownicze - wymiar przed "
                              "obniżeniem, ust. 3c).");
// Ends the expected text of each case, with or without a salary, so the cases spell out only the
// part that differs.
const QString Tail = U(" Godziny ponadwymiarowe do 1/4 wymiaru, za zgodą do 1/2 (art. 35 ust. 1).");

} // namespace

// One dialog is driven through all the cases, so each case sets all six inputs; a value left from
// the case before would otherwise slip into the result.
TEST_F(TeacherRecordDialogsTest, TheTeacherDataPreviewCountsTheMonthlyHoursAndTheHourRate)
{
    TTeacherContract fresh = NewTeacherContract(Company, 0, 0, ::Day(2025, 9, 1));
    // A record without a lesson length must open with 45 minutes in the editor, not with 0.
    fresh.LessonMinutes = 0;
    TfrmTeacherContract dialog(nullptr, &Store, fresh, U("kadry"), true);
    EXPECT_EQ(dialog.TitleText() + u'|' + dialog.SubtitleText(), U("Nowe dane nauczyciela|Nauczyciele"));
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "Godzina zajęć (min)")->AsDouble(), 45.0);
    // The contract's item names the person, the contract number and the start, which tells apart
    // several contracts of one person.
    EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "cmbContract")->itemText(ContractIndex(dialog, AnnaContract)), U("Nowak Anna - UP/1/2025 (od 01.09.2025)"));

    // With a salary of 0 no hourly figure is shown; the text says that the rate comes from the
    // contract's basic salary instead.
    const QString fromContract = U(" Stawka - z wynagrodzenia zasadniczego umowy (pełny etat).");
    // Hand computations: 18 × 4,16 = 74,88 → 75; 22,5 × 4,16 = 93,6 → 94; 25 × 4,16 = 104; 5000 / 75 = 66,666… → 66,67;
    // (5000 + 400) / 75 = 72; a head reduced from 18 to 5 counts from 18.
    struct {
        const char* Name;
        double Base;
        // Change is the item index set in cmbChange. Base is the table load and Pensum the load in
        // force; they differ only in the last case, where 18 and not 5 must give the 75 hours.
        int Change;
        double Pensum;
        double Salary, Allowance;
        bool InRate;
        QString Expected;
    } const cases[] = {
        {"18 without salary", 18, 0, 18, 0, 0, false, MonthlyText.arg(U("18")).arg(75) + fromContract},
        {"22,5", 22.5, 0, 22.5, 0, 0, false, MonthlyText.arg(U("22,5")).arg(94) + fromContract},
        {"25", 25, 0, 25, 0, 0, false, MonthlyText.arg(U("25")).arg(104) + fromContract},
        {"5000 without allowance", 18, 0, 18, 5000, 400, false, MonthlyText.arg(U("18")).arg(75) + U(" Stawka za godzinę: 66,67 zł.")},
        {"5000 with 400 in the rate", 18, 0, 18, 5000, 400, true, MonthlyText.arg(U("18")).arg(75) + U(" Stawka za godzinę: 72,00 zł.")},
        {"a head reduced to 5", 18, 1, 5, 5000, 0, false, MonthlyText.arg(U("18")).arg(75) + U(" Stawka za godzinę: 66,67 zł.")},
    };
    for (const auto& c : cases) {
        // The change goes first and the load in force after the table load. With no change
        // selected, setting the table load also overwrites the load in force, so the reverse order
        // could lose the case's Pensum.
        WindowPart<TFilterComboBox>(&dialog, "cmbChange")->setCurrentIndex(c.Change);
        WindowPart<TNumberEdit>(&dialog, "edtBase")->SetValue(c.Base);
        WindowPart<TNumberEdit>(&dialog, "Obowiązujący wymiar")->SetValue(c.Pensum);
        WindowPart<TNumberEdit>(&dialog, "edtSalary")->SetValue(c.Salary);
        WindowPart<TNumberEdit>(&dialog, "Dodatek za warunki pracy")->SetValue(c.Allowance);
        WindowPart<QCheckBox>(&dialog, "chkAllowanceInRate")->setChecked(c.InRate);
        // Asks for the text outright, so the check does not depend on which of the editors refresh
        // it by themselves.
        dialog.UpdatePreview();
        EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblInfo")->text(), c.Expected + Tail) << c.Name;
        EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblInfo")->toolTip(), WindowPart<QLabel>(&dialog, "lblInfo")->text()) << c.Name;
    }
}

// Runs through one stored record: the loads follow the position, then part from it once a change
// is chosen, and the result is saved and read back. The later steps rely on the values the earlier
// ones left in the dialog.
TEST_F(TeacherRecordDialogsTest, APositionFillsBothLoadsOnlyWithoutAChangeAndTheRecordIsSaved)
{
    TfrmTeacherContract dialog(nullptr, &Store, StoredTeacher(), U("kadry"), true);
    EXPECT_EQ(dialog.TitleText() + u'|' + dialog.SubtitleText(), U("Dane nauczyciela|Nowak Anna"));
    ASSERT_EQ(WindowPart<TFilterComboBox>(&dialog, "Stanowisko (art. 42 ust. 3 KN)")->count(), 16);
    // The enumerator serves as the item index here and below, so the list must keep the order of
    // TTeacherPost; an item put in the middle would select another position.
    EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "Stanowisko (art. 42 ust. 3 KN)")->currentIndex(), static_cast<int>(TTeacherPost::tpSchool));
    WindowPart<TFilterComboBox>(&dialog, "Stanowisko (art. 42 ust. 3 KN)")->setCurrentIndex(static_cast<int>(TTeacherPost::tpBoarding));
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "edtBase")->AsCurrency(), H("30"));
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "Obowiązujący wymiar")->AsCurrency(), H("30"));
    // Changing the table load also moves the load in force while there is no change.
    WindowPart<TNumberEdit>(&dialog, "edtBase")->SetValue(26.0);
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "Obowiązujący wymiar")->AsCurrency(), H("26"));

    // The change must be chosen before 5 is typed. From then on the load in force stands by
    // itself: the preschool position moves the table load from 26 to 25 and leaves the 5 alone.
    WindowPart<TFilterComboBox>(&dialog, "cmbChange")->setCurrentIndex(static_cast<int>(TTeacherPensumChange::tpcReduced));
    WindowPart<TNumberEdit>(&dialog, "Obowiązujący wymiar")->SetValue(5.0);
    WindowPart<TFilterComboBox>(&dialog, "Stanowisko (art. 42 ust. 3 KN)")->setCurrentIndex(static_cast<int>(TTeacherPost::tpPreschool));
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "edtBase")->AsCurrency(), H("25"));
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "Obowiązujący wymiar")->AsCurrency(), H("5"));
    // "Inne stanowisko" has no table load and leaves both as they are.
    WindowPart<TFilterComboBox>(&dialog, "Stanowisko (art. 42 ust. 3 KN)")->setCurrentIndex(0);
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "edtBase")->AsCurrency(), H("25"));

    // The rule's message, then a save with the basis.
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), U("Podaj podstawę zmiany wymiaru (np. uchwała organu prowadzącego, wniosek nauczyciela)."));
    EXPECT_TRUE(dialog.StatusIsError());
    // The spaces around the text are there to show that the basis is trimmed before it is stored.
    WindowPart<QLineEdit>(&dialog, "edtBasis")->setText(U("  zarządzenie dyrektora "));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    const TTeacherContract stored = StoredTeacher();
    EXPECT_EQ(stored.PensumChange, TTeacherPensumChange::tpcReduced);
    EXPECT_EQ(stored.BasePensum, H("25"));
    EXPECT_EQ(stored.Pensum, H("5"));
    EXPECT_EQ(stored.ChangeBasis, U("zarządzenie dyrektora"));
    EXPECT_EQ(stored.LessonMinutes, 45);
    // The id is unchanged, so the save updated the row it was opened with and added no second one.
    EXPECT_EQ(dialog.Record().Id, TeacherId);

    // The store's own check of the contract dates lands in the status line.
    SetDateEditValue(dialog.FromEdit(), ::Day(2025, 8, 1));
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), U("Dane nauczyciela mogą obowiązywać od dnia rozpoczęcia umowy (01.09.2025)."));
    EXPECT_TRUE(dialog.StatusIsError());
}

// The order matters: the refused times leave the list empty, and the steps after them count on the
// lessons, the Monday hours and the focused row left by the ones before.
TEST_F(TeacherRecordDialogsTest, LessonsAreAddedWithTheirTimesAndRefusedByTheirOwnRules)
{
    TfrmTeacherPlan dialog(nullptr, &Store, NewPlan(), U("kadry"), true);
    EXPECT_EQ(dialog.TitleText() + u'|' + dialog.SubtitleText(), U("Nowy plan zajęć|Nauczyciele"));
    const QString timeError = U("Podaj dzień i godziny lekcji od-do (np. 8:00 i 8:45; koniec po początku).");
    struct {
        const char* Name;
        QString Start, End;
        bool Added;
    } const refused[] = {
        {"a single minute digit", U("8:5"), U("8:45"), false},
        {"an end at the start", U("8:00"), U("8"), false},
        {"an end before the start", U("9:00"), U("8:45"), false},
        {"an empty start", QString(), U("8:45"), false},
    };
    // Both fields are written again in each round, so no case leans on the text left by another.
    for (const auto& c : refused) {
        WindowPart<QLineEdit>(&dialog, "od godz.")->setText(c.Start);
        WindowPart<QLineEdit>(&dialog, "do godz.")->setText(c.End);
        EXPECT_FALSE(dialog.AddLesson()) << c.Name;
        EXPECT_EQ(dialog.StatusText(), timeError) << c.Name;
    }
    // "8" is 8:00.
    WindowPart<QLineEdit>(&dialog, "od godz.")->setText(U("8"));
    WindowPart<QLineEdit>(&dialog, "do godz.")->setText(U("8:45"));
    ASSERT_TRUE(dialog.AddLesson());
    EXPECT_EQ(dialog.StatusText(), U("Dodano lekcję: Pn 8:00-8:45."));
    // The end of the added lesson becomes the start of the next one and the end is cleared, so
    // lessons in a row need only their ends typed.
    EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "od godz.")->text(), U("8:45"));
    EXPECT_TRUE(WindowPart<QLineEdit>(&dialog, "do godz.")->text().isEmpty());
    ASSERT_EQ(GridRowCount(dialog.LessonView()), 1);
    // Column 4 holds the length in minutes: 8:00 is 480 and 8:45 is 525, which gives 45. Column 1
    // holds the short name of the day.
    EXPECT_EQ(GetGridValue(dialog.LessonView(), 0, 4).toInt(), 45);
    EXPECT_EQ(GetGridValue(dialog.LessonView(), 0, 1).toString(), U("Pn"));

    // Without day hours the plan's earlier rule fails: the overlap is let in and reported on saving.
    WindowPart<QLineEdit>(&dialog, "od godz.")->setText(U("8:30"));
    WindowPart<QLineEdit>(&dialog, "do godz.")->setText(U("9:15"));
    ASSERT_TRUE(dialog.AddLesson());
    EXPECT_EQ(dialog.Lessons().size(), 2);
    // Two hours on day 1, Monday, satisfy the rule that hid the overlap, so the save now gets as
    // far as comparing the lessons.
    dialog.HoursEdit(1)->SetValue(2.0);
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), U("Lekcje planu w dniu pn nakładają się (8:00-8:45 i 8:30-9:15)."));
    // Row 1 is the second lesson, 8:30-9:15. Removing it leaves 8:00-8:45 for the next attempt to
    // collide with.
    dialog.LessonView()->SetFocusedRow(1);
    ASSERT_TRUE(dialog.DeleteLesson());
    EXPECT_EQ(dialog.StatusText(), U("Usunięto lekcję."));
    // With the plan otherwise valid the overlap is refused at once.
    WindowPart<QLineEdit>(&dialog, "od godz.")->setText(U("8:15"));
    WindowPart<QLineEdit>(&dialog, "do godz.")->setText(U("9:00"));
    EXPECT_FALSE(dialog.AddLesson());
    EXPECT_EQ(dialog.StatusText(), U("Lekcje planu w dniu pn nakładają się (8:00-8:45 i 8:15-9:00)."));
    // A refused lesson must not stay behind in the list: the count is still 1 after the attempt.
    EXPECT_EQ(dialog.Lessons().size(), 1);
    // With no row focused there is nothing to delete, and the user is told to select a lesson.
    dialog.LessonView()->SetFocusedRow(-1);
    EXPECT_FALSE(dialog.DeleteLesson());
    EXPECT_EQ(dialog.StatusText(), U("Zaznacz lekcję na liście."));
}

TEST_F(TeacherRecordDialogsTest, ThePlanPreviewNamesTheExtraHoursOrTheMissingTeacherData)
{
    TTeacherPlan plan = NewPlan();
    // Hours is indexed by weekday from 1 for Monday. Five days of 4 hours make 20, which is 2 over
    // the load of 18 and gives the extra hours in the preview.
    for (int day = 1; day <= 5; ++day)
        plan.Hours[day] = H("4");
    // Times are minutes from midnight, so 480 to 525 is 8:00-8:45. Tuesday is given before Monday
    // on purpose, to show that the dialog sorts them.
    plan.Lessons = {NewTeacherLesson(2, 480, 525), NewTeacherLesson(1, 480, 525)};
    TfrmTeacherPlan dialog(nullptr, &Store, plan, U("kadry"), true);
    // Sorted by day: Monday first.
    EXPECT_EQ(dialog.Lessons()[0].Day, 1);
    // Compares just the start of the text; what follows the number of lessons is left open here.
    EXPECT_TRUE(WindowPart<QLabel>(&dialog, "lblInfo")->text().startsWith(
        U("Razem w tygodniu: 20 godz. Wymiar 18 godz. - stałe godziny ponadwymiarowe: 2 godz. (do 1/4 wymiaru, za zgodą do 1/2 - art. 35 "
          "ust. 1 KN). Lekcji z godzinami: 2. Liczba lekcji")))
        << WindowPart<QLabel>(&dialog, "lblInfo")->text().toStdString();
    // The new date alone must refresh the preview, with no explicit call. The weekly total stays,
    // while the comparison with the load gives way to the hint, because no teacher data is in
    // force on that day.
    SetDateEditValue(dialog.FromEdit(), ::Day(2025, 8, 1));
    EXPECT_TRUE(WindowPart<QLabel>(&dialog, "lblInfo")->text().startsWith(
        U("Razem w tygodniu: 20 godz. Umowa nie ma danych nauczyciela w tym dniu - wpisz je na zakładce Nauczyciele.")));
    // Goes back to a day with teacher data before saving, as the plan is meant to be accepted.
    SetDateEditValue(dialog.FromEdit(), ::Day(2025, 9, 1));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    TTeacherPlan stored;
    ASSERT_TRUE(Store.FindPlan(dialog.Record().Id, stored));
    EXPECT_EQ(stored.Lessons.size(), 2);
    EXPECT_EQ(stored.Hours[3], H("4"));
}

TEST_F(TeacherRecordDialogsTest, AnEntryKeepsItsReasonWhateverTheKind)
{
    TTeacherEntry entry = NewTeacherEntry(Company, Anna, AnnaContract, ::Day(2025, 10, 6), TTeacherEntryKind::tekSchoolLost);
    entry.Hours = H("2");
    TfrmTeacherEntry dialog(nullptr, &Store, entry, U("kadry"), true);
    EXPECT_EQ(dialog.TitleText() + u'|' + dialog.SubtitleText(), U("Nowy wpis realizacji godzin|Nauczyciele"));
    EXPECT_TRUE(WindowPart<TFilterComboBox>(&dialog, "cmbReason")->isEnabled());
    // The reason is picked while its list is still enabled. Changing the kind afterwards disables
    // the list but must not clear the choice.
    WindowPart<TFilterComboBox>(&dialog, "cmbReason")->setCurrentIndex(static_cast<int>(TTeacherLostReason::tlrExam));
    WindowPart<TFilterComboBox>(&dialog, "cmbKind")->setCurrentIndex(static_cast<int>(TTeacherEntryKind::tekCorrection));
    EXPECT_FALSE(WindowPart<TFilterComboBox>(&dialog, "cmbReason")->isEnabled());
    // A correction has to be explained in the notes; the reason picked in the list does not count
    // as that explanation.
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), U("Podaj przyczynę korekty."));
    WindowPart<QPlainTextEdit>(&dialog, "memNotes")->setPlainText(U(" dodatkowe zajęcia "));
    // The choice goes to the store with the entry, which keeps a reason for unrealised hours only.
    EXPECT_EQ(dialog.ReadEntry().Reason, TTeacherLostReason::tlrExam);
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    TTeacherEntry stored;
    ASSERT_TRUE(Store.FindEntry(dialog.Record().Id, stored));
    EXPECT_EQ(stored.Kind, TTeacherEntryKind::tekCorrection);
    EXPECT_EQ(stored.Hours, H("2"));
    EXPECT_EQ(stored.Description, U("dodatkowe zajęcia"));
    // The choice outlives the save as well, so a return to a kind of unrealised hours finds the
    // list enabled with the exam still selected.
    EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "cmbReason")->currentIndex(), static_cast<int>(TTeacherLostReason::tlrExam));
    WindowPart<TFilterComboBox>(&dialog, "cmbKind")->setCurrentIndex(static_cast<int>(TTeacherEntryKind::tekTeacherLost));
    EXPECT_TRUE(WindowPart<TFilterComboBox>(&dialog, "cmbReason")->isEnabled());
}

TEST_F(TeacherRecordDialogsTest, ASubstitutionReadsItsTimesAndItsAbsentTeacher)
{
    TfrmTeacherSubstitution dialog(nullptr, &Store, NewTeacherSubstitution(Company, Anna, AnnaContract, ::Day(2025, 10, 7)), U("kadry"), true);
    EXPECT_EQ(dialog.TitleText(), U("Nowe doraźne zastępstwo"));
    // The list of absent teachers is editable: a known person can be chosen, and another name can
    // be typed freely.
    ASSERT_EQ(WindowPart<QComboBox>(&dialog, "cmbAbsent")->count(), 2);
    const QString timesError = U("Podaj godziny zastępstwa od-do (np. 10:00-10:45; koniec po początku) albo zostaw oba pola puste.");
    struct {
        const char* Name;
        QString Start, End, Absent;
        int StartMinute, EndMinute;
        // -1 marks the case that must resolve to Bartosz's id; 0 expects no person, just the typed
        // name.
        qint32 AbsentId;
        QString Error;
    } const cases[] = {
        {"no times", {}, {}, U("Zielińska Ewa"), 0, 0, 0, {}},
        {"only the start", U("10:00"), {}, U("Zielińska Ewa"), 600, -2, 0, timesError},
        {"an invalid end", U("10:00"), U("10:5"), U("Zielińska Ewa"), 600, -2, 0, timesError},
        {"both", U("10"), U("10:45"), U("kowalski bartosz"), 600, 645, -1, {}},
    };
    for (const auto& c : cases) {
        WindowPart<QLineEdit>(&dialog, "edtStart")->setText(c.Start);
        WindowPart<QLineEdit>(&dialog, "edtEnd")->setText(c.End);
        WindowPart<QComboBox>(&dialog, "cmbAbsent")->setEditText(c.Absent);
        const TTeacherSubstitution s = dialog.ReadSubstitution();
        EXPECT_EQ(s.StartMinute, c.StartMinute) << c.Name;
        EXPECT_EQ(s.EndMinute, c.EndMinute) << c.Name;
        EXPECT_EQ(s.AbsentPersonId, c.AbsentId < 0 ? Bartosz : 0) << c.Name;
        // Validates the record just as the dialog read it, which shows that -2 is enough to carry
        // the bad input to the rule's message.
        EXPECT_EQ(ValidateTeacherSubstitution(s), c.Error) << c.Name;
    }
    // The last case left valid times and Bartosz in the fields. They are replaced so that the save
    // covers a substitution without times for somebody who is not in the list.
    WindowPart<QLineEdit>(&dialog, "edtStart")->clear();
    WindowPart<QLineEdit>(&dialog, "edtEnd")->clear();
    WindowPart<QComboBox>(&dialog, "cmbAbsent")->setEditText(U("Zielińska Ewa"));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    TTeacherSubstitution stored;
    ASSERT_TRUE(Store.FindSubstitution(dialog.Record().Id, stored));
    EXPECT_EQ(stored.AbsentName, U("Zielińska Ewa"));
    EXPECT_EQ(stored.AbsentPersonId, 0);
    EXPECT_EQ(stored.StartMinute + stored.EndMinute, 0);
}

TEST_F(TeacherRecordDialogsTest, TheSubstitutionTextPutsTheWarningsBeforeTheFixedText)
{
    TTeacherPlan plan = NewPlan();
    // 7 October 2025 is a Tuesday, day 2, so the plan needs its lesson and its hours on that
    // weekday to meet the substitution.
    plan.Hours[2] = H("1");
    plan.Lessons = {NewTeacherLesson(2, 600, 645)};
    // The plan must be stored before the dialog opens, because the warning comes from the store's
    // plans.
    Store.SavePlan(plan, U("kadry"));
    const QString fixed = U("Godzina doraźnego zastępstwa - zajęcia ponad tygodniowy wymiar w zastępstwie nieobecnego nauczyciela, płatne "
                            "stawką godzin ponadwymiarowych (art. 35 ust. 2a i 3 KN); nie w czasie zaplanowanych zajęć nauczyciela (art. "
                            "42 ust. 2ca) - godziny od-do sprawdza się z godzinami lekcji planu.");
    TTeacherSubstitution s = NewTeacherSubstitution(Company, Anna, AnnaContract, ::Day(2025, 10, 7));
    // 610 to 655 is 10:10-10:55, which shares 10:10-10:45 with the planned lesson of 10:00-10:45.
    s.StartMinute = 610;
    s.EndMinute = 655;
    TfrmTeacherSubstitution dialog(nullptr, &Store, s, U("kadry"), true);
    EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "edtStart")->text(), U("10:10"));
    // The warning is taken from the store instead of being spelled out, so this test fixes its
    // place in the text and not its wording.
    const QString warning = Store.SubstitutionWarning(dialog.ReadSubstitution());
    ASSERT_FALSE(warning.isEmpty());
    EXPECT_TRUE(WindowPart<QLabel>(&dialog, "lblInfo")->text().startsWith(warning + u' '));
    EXPECT_TRUE(WindowPart<QLabel>(&dialog, "lblInfo")->text().endsWith(fixed));
    // Within pay the substitution may fall into a lesson.
    WindowPart<QCheckBox>(&dialog, "chkWithinPay")->setChecked(true);
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblInfo")->text(), fixed);
    WindowPart<QCheckBox>(&dialog, "chkWithinPay")->setChecked(false);
    // The box is cleared first, so that the absent contract alone accounts for the warning's
    // disappearance: without a contract there is no plan to compare with.
    WindowPart<TFilterComboBox>(&dialog, "cmbContract")->setCurrentIndex(-1);
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblInfo")->text(), fixed);
}

TEST_F(TeacherRecordDialogsTest, DaysWithoutClassesAreTheSchoolsCalendar)
{
    TTeacherFreeDay day = NewTeacherFreeDay(Company, ::Day(2026, 1, 19), ::Day(2026, 2, 1));
    TfrmTeacherFreeDay dialog(nullptr, &Store, day, U("kadry"), true);
    EXPECT_EQ(dialog.TitleText() + u'|' + dialog.SubtitleText(), U("Nowe dni bez zajęć|Nauczyciele - kalendarz szkoły"));
    // These days belong to the company and not to one person, so the dialog must offer no contract
    // to choose.
    EXPECT_TRUE(WindowParts<TFilterComboBox>(&dialog, "cmbContract").isEmpty());
    WindowPart<TFilterComboBox>(&dialog, "cmbKind")->setCurrentIndex(static_cast<int>(TTeacherFreeDayKind::fdkHolidays));
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), U("Podaj opis (np. ferie zimowe, przerwa świąteczna, dzień wolny od zajęć dydaktycznych)."));
    WindowPart<QLineEdit>(&dialog, "edtDescription")->setText(U(" Ferie zimowe "));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    TTeacherFreeDay stored;
    ASSERT_TRUE(Store.FindFreeDay(dialog.Record().Id, stored));
    EXPECT_EQ(stored.Kind, TTeacherFreeDayKind::fdkHolidays);
    EXPECT_EQ(stored.Description, U("Ferie zimowe"));
    // The stored record opens under the title for existing days, while the same dialog used "Nowe"
    // for the unsaved one.
    TfrmTeacherFreeDay again(nullptr, &Store, stored, U("kadry"), true);
    EXPECT_EQ(again.TitleText() + u'|' + again.SubtitleText(), U("Dni bez zajęć|Nauczyciele - kalendarz szkoły"));
}

TEST_F(TeacherRecordDialogsTest, WithoutTheEditRightEveryEditorIsDisabledAndOnlyCloseCloses)
{
    TTeacherContract t = StoredTeacher();
    const TTeacherContract before = t;
    QString status;
    QStringList buttons;
    int enabled = 0;
    // Execute blocks in its own event loop, so the checks are queued beforehand and run inside
    // that loop. The results go to outer variables, which are compared after the dialog has
    // closed.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        if (auto* dialog = qobject_cast<TfrmTeacherContract*>(QApplication::activeModalWidget())) {
            status = dialog->StatusText();
            for (QWidget* w : dialog->Body()->findChildren<QWidget*>())
                if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w)
                     || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<TNumberEdit*>(w))
                    && w->isEnabled() && !qobject_cast<QComboBox*>(w->parentWidget()))
                    ++enabled;
            QPushButton* close = nullptr;
            for (QPushButton* b : dialog->Footer()->findChildren<QPushButton*>()) {
                // The ampersand marks the Alt letter and is removed to compare the caption the
                // user sees.
                buttons << b->text().remove(u'&');
                if (buttons.last() == U("Zamknij"))
                    close = b;
            }
            // A disabled editor still takes a value from code. This makes the record differ, so
            // the refusal to save is tested on a real change.
            WindowPart<TNumberEdit>(dialog, "edtSalary")->SetValue(9999.0);
            EXPECT_FALSE(dialog->Save());
            if (close)
                close->click();
        }
    });
    // Must be set before Execute: if the Close button is not found, the net closes the dialog
    // after 8 seconds and the test fails instead of hanging.
    const auto net = CloseModalsAfter(8000);
    EXPECT_FALSE(TfrmTeacherContract::Execute(&Store, t, U("kadry"), false));
    EXPECT_EQ(status, U("Tylko podgląd."));
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(buttons, QStringList{U("Zamknij")});
    // Execute works on the caller's record, so the 9999 typed into the dialog must not have
    // reached it.
    EXPECT_EQ(t.BasicSalary, before.BasicSalary);
    EXPECT_EQ(t.Version, before.Version);

    TfrmTeacherPlan plan(nullptr, &Store, NewPlan(), U("kadry"), false);
    // The times are valid, so the refusal can come only from the dialog being read-only.
    WindowPart<QLineEdit>(&plan, "od godz.")->setText(U("8:00"));
    WindowPart<QLineEdit>(&plan, "do godz.")->setText(U("8:45"));
    EXPECT_FALSE(plan.AddLesson());
    EXPECT_FALSE(plan.DeleteLesson());
    EXPECT_EQ(plan.StatusText(), U("Tylko podgląd."));
    EXPECT_FALSE(plan.HoursEdit(1)->isEnabled());
}

TEST_F(TeacherRecordDialogsTest, AWeeklyPlanTypedByKeysAloneIsSaved)
{
    // Person, contract and date are all left empty, so the typed keys alone have to supply them.
    TTeacherPlan plan = NewTeacherPlan(Company, 0, 0, 0);
    bool saved = false;
    QString typed;
    TKeyScript script;
    // Set by the condition of the first step and used by the later ones, which is why the steps
    // capture it by reference.
    TfrmTeacherPlan* dialog = nullptr;
    // Queued, as Execute does not return until the dialog closes; it starts once the script runs
    // the event loop, and saved gets its result at the end.
    QTimer::singleShot(0, [&] { saved = TfrmTeacherPlan::Execute(&Store, plan, U("kadry"), true); });
    // Each step has a name, a condition to wait for and an action to run once it holds. The name
    // is what Run reports when a condition is not met in time.
    script.Then("the plan dialog", [&] { return (dialog = Modal<TfrmTeacherPlan>()) != nullptr; }, [&] {
        AltFor(dialog, U("Nauczyciel (umowa o pracę):"));
        TypeText(U("Nowak"));
        // Leaving the field with Tab settles the contract found by the typed surname before the
        // next field is used.
        PressKey(Qt::Key_Tab);
        AltFor(dialog, U("Od dnia:"));
        TypeText(U("01.09.2025"));
        const char* const days[] = {"Pn:", "Wt:", "Śr:", "Czw:", "Pt:"};
        for (const char* day : days) {
            AltFor(dialog, U(day));
            // Selects the present value first, so that the 4 replaces it instead of being added to
            // its digits.
            PressKey(Qt::Key_A, Qt::ControlModifier);
            TypeText(U("4"));
        }
        AltFor(dialog, U("Godziny lekcji"));
        AltFor(dialog, U("od godz.:"));
        TypeText(U("8:00"));
        AltFor(dialog, U("do godz.:"));
        TypeText(U("8:45"));
        AltFor(dialog, U("Dodaj lekcję"));
    });
    // A button pressed by its letter clicks a moment later: each lesson waits for the one before.
    script.Then("the first lesson", [&] { return dialog->Lessons().size() == 1; }, [&] {
        AltFor(dialog, U("do godz.:"));
        TypeText(U("9:30"));
        AltFor(dialog, U("Dodaj lekcję"));
    });
    script.Then("the second lesson", [&] { return dialog->Lessons().size() == 2; }, [&] {
        // Kept before the save, which can replace the status and closes the dialog.
        typed = dialog->StatusText();
        AltFor(dialog, U("Zapisz"));
    });
    script.Then("closed", [] { return !QApplication::activeModalWidget(); }, [] {});
    const QString stuck = script.Run(15000);
    EXPECT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();
    EXPECT_EQ(typed, U("Dodano lekcję: Pn 8:45-9:30."));
    ASSERT_TRUE(saved);
    // Looking the plan up by Anna's contract also shows that "Nowak" selected the right one.
    const TTeacherPlans stored = Store.GetPlans(Company, AnnaContract);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].DateFrom, ::Day(2025, 9, 1));
    // Four hours on each of five days: 5 × 4 = 20. Had a field kept its old digits beside the 4,
    // the total would differ.
    EXPECT_EQ(TeacherPlanWeekTotal(stored[0]), H("20"));
    EXPECT_EQ(stored[0].Lessons.size(), 2);
    EXPECT_EQ(stored[0].CreatedBy, U("kadry"));
}

// Needs no fixture, since the constructor must refuse the null store before anything is read from
// it.
TEST(TeacherRecordDialogArguments, AMissingStoreIsRefused)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmTeacherFreeDay(nullptr, nullptr, TTeacherFreeDay(), QString(), true); }),
              U("Okno wymaga repozytorium nauczycieli."));
}

namespace {

// Selects the dialog that the sample function below builds.
enum class TTeacherDialogKind { tdkContract, tdkPlan, tdkEntry, tdkSubstitution, tdkFreeDay };

// The kind is a template parameter, so each instance is a separate function without arguments that
// can be handed to the registration lines at the end.
template <TTeacherDialogKind AKind>
TAppWindowSample TeacherDialogSample()
{
    // The window holds a plain pointer into this context. It is therefore shared and handed over
    // together with the window, so that the store is still there while the window is in use.
    auto context = std::make_shared<TTeacherWindowStore>();
    TTeacherRepository* store = &context->Store;
    const qint32 company = context->Company, person = context->Anna, contract = context->AnnaContract;
    const TDateTime day = ::Day(2025, 10, 7);
    std::unique_ptr<QWidget> window;
    switch (AKind) {
    case TTeacherDialogKind::tdkContract: {
        TTeacherContract t;
        // Shows a stored record, with its person and loads filled in, where the other kinds start
        // from new, unsaved ones.
        store->FindTeacher(context->TeacherId, t);
        window = std::make_unique<TfrmTeacherContract>(nullptr, store, t, U("kadry"), true);
        break;
    }
    case TTeacherDialogKind::tdkPlan:
        window = std::make_unique<TfrmTeacherPlan>(nullptr, store, NewTeacherPlan(company, person, contract, day), U("kadry"), true);
        break;
    case TTeacherDialogKind::tdkEntry:
        window = std::make_unique<TfrmTeacherEntry>(nullptr, store, NewTeacherEntry(company, person, contract, day, {}), U("kadry"), true);
        break;
    case TTeacherDialogKind::tdkSubstitution:
        window = std::make_unique<TfrmTeacherSubstitution>(nullptr, store, NewTeacherSubstitution(company, person, contract, day), U("kadry"),
                                                           true);
        break;
    case TTeacherDialogKind::tdkFreeDay:
        window = std::make_unique<TfrmTeacherFreeDay>(nullptr, store, NewTeacherFreeDay(company, day, day), U("kadry"), true);
        break;
    }
    // Passes on the ownership of the window and a share of the context; without the latter the
    // store would be gone when this function returns.
    return AppWindowSample(std::move(window), context);
}

} // namespace

// A further dialog needs three things: an enumerator, a case in the switch and a line here.
ARDENO_APP_WINDOW(TeacherContractForm, (TeacherDialogSample<TTeacherDialogKind::tdkContract>));
ARDENO_APP_WINDOW(TeacherPlanForm, (TeacherDialogSample<TTeacherDialogKind::tdkPlan>));
ARDENO_APP_WINDOW(TeacherEntryForm, (TeacherDialogSample<TTeacherDialogKind::tdkEntry>));
ARDENO_APP_WINDOW(TeacherSubstitutionForm, (TeacherDialogSample<TTeacherDialogKind::tdkSubstitution>));
ARDENO_APP_WINDOW(TeacherFreeDayForm, (TeacherDialogSample<TTeacherDialogKind::tdkFreeDay>));
