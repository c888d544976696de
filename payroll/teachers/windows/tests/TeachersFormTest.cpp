// The teachers window over a temporary store: the rights, the year list, the month's summary, the hour rate
// of the teacher data, the pair of id and kind of the month entries, the month followed by a new record,
// a refused delete, the keys of the lists, and a substitution and a free day entered by keys alone.

#include "payroll/teachers/windows/tests/TeachersWindowTestSupport.h"
#include "payroll/teachers/windows/uTeacherEntryForms.h"
#include "payroll/teachers/windows/uTeachersForm.h"

#include "db/uCompanyRepository.h"
#include "platform/rtl/Exception.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppListFilters.h"
#include "users/uUsers.h"
#include "ui/testing/uAppWindowParts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Checks how the teachers window reads, edits and deletes through its lists, with a fresh store
// for each fixture test. Most tests replace the editors and the confirmation with callbacks, so
// the window's reaction can be seen without a dialog; such an editor saves the record itself and
// returns true, or returns false to change nothing. Edits and deletes act on the focused row,
// which a test has to set first. One test opens the real dialogs and works by keys alone. The last
// part prepares a filled store and a window as a sample.
class TeachersFormTest : public TTeachersWindowStore {};

} // namespace

TEST_F(TeachersFormTest, TheRightsDecideWhatIsReadAndWhatMayBeChanged)
{
    // Without the view right the window still opens, but its lists and summary stay empty and the
    // status says why.
    auto none = Window({});
    EXPECT_EQ(none->StatusText(), U("Brak prawa podglądu danych kadrowych (umowy o pracę) - dane nauczycieli są niedostępne."));
    EXPECT_TRUE(none->StatusIsError());
    EXPECT_TRUE(none->TeacherList().isEmpty());
    EXPECT_EQ(GridRowCount(none->PlanView()), 0);
    EXPECT_TRUE(none->Summary()->text().isEmpty());
    EXPECT_FALSE(none->EditTeacher());

    auto viewer = Window({upView});
    EXPECT_EQ(viewer->StatusText(), U("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
    ASSERT_EQ(GridRowCount(viewer->TeacherView()), 1);
    // Editing and deleting work on the focused row, so the states of their buttons mean something
    // only after this.
    viewer->TeacherView()->SetFocusedRow(0);
    EXPECT_TRUE(AllEnabled(viewer->AddButtons(), false));
    // Editing stays enabled for a viewer because it opens the dialog for reading; adding and
    // deleting have no such use.
    EXPECT_TRUE(viewer->EditButtons()[0]->isEnabled());
    EXPECT_FALSE(viewer->DeleteButtons()[0]->isEnabled());
    int opened = 0;
    // The editor claims to have saved, which shows that EditTeacher answers false for a viewer
    // whatever the dialog returns.
    viewer->ContractEditor() = [&](TTeacherContract&) { return ++opened, true; };
    EXPECT_FALSE(viewer->EditTeacher()) << "a read-only dialog saves nothing";
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(viewer->AddTeacher());
    EXPECT_EQ(viewer->StatusText(), U("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
    EXPECT_TRUE(viewer->StatusIsError());
    // Still 1: AddTeacher was refused before any editor opened.
    EXPECT_EQ(opened, 1);

    // The right to edit does not include the right to delete, which is checked separately.
    auto editor = Window({upView, upEdit});
    editor->TeacherView()->SetFocusedRow(0);
    EXPECT_FALSE(editor->DeleteTeacher());
    EXPECT_EQ(editor->StatusText(), U("Usuwanie wymaga prawa usuwania umów o pracę."));
    // Read from the store and not from the window, to show that the record itself is still there.
    EXPECT_EQ(Store.GetTeachers(Company, 0).size(), 1);
}

TEST_F(TeachersFormTest, TheYearsRunFromNextYearDownAndAnOlderOneIsAppended)
{
    auto w = Window(Everything, ::Day(2026, 2, 10));
    QStringList years;
    for (int i = 0; i < WindowPart<TFilterComboBox>(w, "cmbYear")->count(); ++i)
        years << WindowPart<TFilterComboBox>(w, "cmbYear")->itemText(i);
    EXPECT_EQ(years, (QStringList{U("2027"), U("2026"), U("2025"), U("2024"), U("2023"), U("2022"), U("2021"), U("2020")}));
    // The window starts on the year and month of the today it is given.
    EXPECT_EQ(w->SelectedYear(), 2026);
    EXPECT_EQ(w->SelectedMonth(), 2);
    // Anna's teacher data is open-ended.
    EXPECT_EQ(w->Months().size(), 1);
    // 2015 is not among the years offered, so SetMonth has to add it. It goes to the end, which
    // keeps the years descending.
    w->SetMonth(2015, 3);
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "cmbYear")->itemText(WindowPart<TFilterComboBox>(w, "cmbYear")->count() - 1), U("2015"));
    EXPECT_EQ(w->SelectedYear(), 2015);
    EXPECT_EQ(w->SelectedMonth(), 3);
    // Before the teacher data: an empty list and a summary of zeros.
    EXPECT_EQ(GridRowCount(w->MonthView()), 0);
    EXPECT_EQ(w->Summary()->text(), U("marzec 2015: nauczycieli 0, godziny ponadwymiarowe 0, zastępstwa 0, do wypłaty 0,00 zł."));
}

TEST_F(TeachersFormTest, TheHourRateTakesTheFullTimeSalaryOfTheContract)
{
    // Hand computations at 18 hours (75 a month): 5000 / 75 = 66,67; half time of 3000 is 6000 full time, 80,00;
    // an hourly contract: the allowance in the rate alone, 400 / 75 = 5,33, else 0.
    const qint32 half = AddPerson(U("Adamska"), U("Ewa"));
    // The last two values are the part of full time, 1/2; the rate is based on 3000 × 2 = 6000.
    const qint32 halfContract = AddContract(half, {U("UP/3/2025"), U("2025-09-01"), {}, 1, U("3000"), 1, 2});
    const qint32 hourly = AddPerson(U("Bielecki"), U("Jan"));
    // The 60 is pay for an hour and not a monthly salary, so it does not enter the rate.
    const qint32 hourlyContract = AddContract(hourly, {U("UP/4/2025"), U("2025-09-01"), {}, 2, U("60")});
    TTeacherContract t = NewTeacherContract(Company, half, halfContract, ::Day(2025, 9, 1));
    Store.SaveTeacher(t, U("kadry"));
    // The variable is filled anew for each teacher, so that the next save adds a record instead of
    // changing the one before.
    t = NewTeacherContract(Company, hourly, hourlyContract, ::Day(2025, 9, 1));
    t.ConditionsAllowance = H("400");
    t.AllowanceInRate = true;
    Store.SaveTeacher(t, U("kadry"));
    // The id has to be taken now, before t is used for Bartosz.
    const qint32 withAllowance = t.Id;
    t = NewTeacherContract(Company, Bartosz, BartoszContract, ::Day(2025, 9, 1));
    // A salary in the teacher data replaces the contract's: 4500 / 75 = 60, although Bartosz's
    // contract is made like Anna's, which gives 66,67.
    t.BasicSalary = H("4500");
    Store.SaveTeacher(t, U("kadry"));

    auto w = Window();
    struct {
        qint32 Contract;
        const char* Rate;
    } const cases[] = {{AnnaContract, "66.67"}, {halfContract, "80"}, {hourlyContract, "5.33"}, {BartoszContract, "60"}};
    for (const auto& c : cases) {
        int row = -1;
        // The list gives the id for the contract, and the id gives the row in the grid, so the
        // test does not assume that both are in the same order.
        for (int i = 0; i < w->TeacherList().size(); ++i)
            if (w->TeacherList()[i].ContractId == c.Contract)
                row = RowOf(w->TeacherView(), w->TeacherList()[i].Id);
        ASSERT_GE(row, 0) << c.Rate;
        EXPECT_EQ(GetGridValue(w->TeacherView(), row, 10).value<Currency>(), H(c.Rate)) << c.Rate;
        // The divisor of every rate above: 75 hours a month.
        EXPECT_EQ(GetGridValue(w->TeacherView(), row, 9).toInt(), 75) << c.Rate;
    }
    TTeacherContract noAllowance;
    ASSERT_TRUE(Store.FindTeacher(withAllowance, noAllowance));
    // The allowance of 400 stays in the record; only the flag is cleared, and the rate has to fall
    // from 5,33 to zero.
    noAllowance.AllowanceInRate = false;
    Store.SaveTeacher(noAllowance, U("kadry"));
    // The rates were worked out when the list was loaded, so the change shows only after a reload.
    w->LoadAll();
    EXPECT_EQ(GetGridValue(w->TeacherView(), RowOf(w->TeacherView(), withAllowance), 10).value<Currency>(), Currency());
}

TEST_F(TeachersFormTest, EntriesAndSubstitutionsOfOneIdStayApart)
{
    TTeacherSubstitution s = NewTeacherSubstitution(Company, Anna, AnnaContract, ::Day(2025, 10, 7));
    s.AbsentName = U("Zielińska Ewa");
    Store.SaveSubstitution(s, U("kadry"));
    TTeacherEntry e = NewTeacherEntry(Company, Anna, AnnaContract, ::Day(2025, 10, 8), TTeacherEntryKind::tekTeacherLost);
    e.Hours = H("2");
    Store.SaveEntry(e, U("kadry"));
    // The test depends on equal ids: entries and substitutions are numbered separately, and the
    // first of each gets the same number. With different ids the rows could not be mixed up and
    // nothing would be proved.
    ASSERT_EQ(s.Id, e.Id);

    auto w = Window();
    w->Confirm() = [](const QString&) { return true; };
    // The id alone would fit two rows, so the kind is given as well; 2 stands for an entry.
    const int entryRow = RowOf(w->RecordView(), e.Id, 2);
    ASSERT_GE(entryRow, 0);
    EXPECT_EQ(GetGridValue(w->RecordView(), entryRow, 6).toString(), U("nie podano"));
    w->RecordView()->SetFocusedRow(entryRow);
    // The reload has to restore the focus by id and kind together; by id alone it could land on
    // the substitution.
    w->LoadAll();
    EXPECT_EQ(FocusedGridRow(w->RecordView()), entryRow) << "the entry, not the substitution, stays focused";
    QString edited;
    // Both editors only note which one was opened and return false, so nothing is saved.
    w->EntryEditor() = [&](TTeacherEntry&) { return edited = U("entry"), false; };
    w->SubstitutionEditor() = [&](TTeacherSubstitution&) { return edited = U("substitution"), false; };
    w->EditRecord();
    EXPECT_EQ(edited, U("entry"));
    ASSERT_TRUE(w->DeleteRecord());
    EXPECT_EQ(w->StatusText(), U("Usunięto wpis."));
    EXPECT_TRUE(w->Entries().isEmpty());
    // The substitution with the same id has to survive the deletion of the entry.
    ASSERT_EQ(w->Substitutions().size(), 1);
}

TEST_F(TeachersFormTest, ANewSubstitutionOfAnotherMonthMovesTheWindowAndAnEditedEntryDoesNot)
{
    auto w = Window();
    // Plays the dialog: it checks the date and the hour offered by the window, fills in the rest,
    // saves and reports success.
    w->SubstitutionEditor() = [&](TTeacherSubstitution& A) {
        EXPECT_EQ(A.Date, ::Day(2025, 10, 15));
        EXPECT_EQ(A.Hours, H("1"));
        A.ContractId = AnnaContract;
        A.PersonId = Anna;
        // A date outside the month shown, so the window has to move to November for the new record
        // to be seen.
        A.Date = ::Day(2025, 11, 4);
        Store.SaveSubstitution(A, U("kadry"));
        return true;
    };
    ASSERT_TRUE(w->AddSubstitution());
    EXPECT_EQ(w->SelectedMonth(), 11);
    EXPECT_EQ(w->StatusText(), U("Zapisano zastępstwo: Nowak Anna, 1 godz."));
    EXPECT_EQ(w->Substitutions().size(), 1);

    TTeacherEntry e = NewTeacherEntry(Company, Anna, AnnaContract, ::Day(2025, 11, 5), TTeacherEntryKind::tekTeacherLost);
    e.Hours = H("1");
    Store.SaveEntry(e, U("kadry"));
    // The entry was saved past the window, so its row exists only after this reload and can then
    // be focused.
    w->LoadAll();
    w->RecordView()->SetFocusedRow(RowOf(w->RecordView(), e.Id, 2));
    w->EntryEditor() = [&](TTeacherEntry& A) {
        // Moved to December, out of the month shown.
        A.Date = ::Day(2025, 12, 1);
        Store.SaveEntry(A, U("kadry"));
        return true;
    };
    ASSERT_TRUE(w->EditRecord());
    // After an edit the month stays, unlike after a new record, so the moved entry disappears from
    // the list.
    EXPECT_EQ(w->SelectedMonth(), 11);
    EXPECT_TRUE(w->Entries().isEmpty());
    EXPECT_EQ(w->StatusText(), U("Zapisano zmiany wpisu."));
}

TEST_F(TeachersFormTest, ARefusedDeleteOfAPlanShowsTheStoresMessageAndKeepsThePlan)
{
    // An approved October list with an item on Anna's contract. The hours of September are settled
    // on it, and her plan covers that month.
    ItemOn(AddPayroll(U("LP/10/2025"), 2025, 10, U("2025-10-31"), 2), AnnaContract);
    auto w = Window();
    // The confirmation is answered with yes, so the plan can be saved only by the refusal of the
    // store.
    w->Confirm() = [](const QString&) { return true; };
    w->PlanView()->SetFocusedRow(RowOf(w->PlanView(), PlanId));
    EXPECT_FALSE(w->DeletePlan());
    EXPECT_EQ(w->StatusText(), U("Godziny nauczyciela za wrzesień 2025 są rozliczone na zatwierdzonej liście płac LP/10/2025 za październik "
                                 "2025 - najpierw cofnij zatwierdzenie listy."));
    EXPECT_TRUE(w->StatusIsError());
    // Both the loaded plans and the grid are checked, since a refused delete must not drop the row
    // from either.
    EXPECT_EQ(w->Plans().size(), 1);
    EXPECT_EQ(GridRowCount(w->PlanView()), 1);
}

TEST_F(TeachersFormTest, EnterEditsAFreeDayButDoesNothingInTheMonthList)
{
    TTeacherFreeDay day = NewTeacherFreeDay(Company, ::Day(2025, 10, 13), ::Day(2025, 10, 14));
    day.Description = U("Dni dyrektorskie");
    Store.SaveFreeDay(day, U("kadry"));
    auto w = Window();
    ASSERT_EQ(GridRowCount(w->FreeDayView()), 1);
    // Both ends count: 13 and 14 October make 2 days.
    EXPECT_EQ(GetGridValue(w->FreeDayView(), 0, 3).toInt(), 2);
    int opened = 0;
    w->FreeDayEditor() = [&](TTeacherFreeDay&) { return ++opened, false; };
    w->FreeDayView()->SetFocusedRow(0);
    // The key is sent to the table inside the view, where the keyboard focus of a user would be.
    QTest::keyClick(w->FreeDayView()->Table(), Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(GridRowCount(w->MonthView()), 1);
    w->MonthView()->SetFocusedRow(0);
    // The month list is a result and has no record to edit, so Enter must neither open an editor
    // nor change this text.
    const QString before = w->StatusText();
    QTest::keyClick(w->MonthView()->Table(), Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(w->StatusText(), before);
}

TEST_F(TeachersFormTest, ASubstitutionAndAFreeDayEnteredByKeysAloneAreSaved)
{
    auto w = Window();
    w->show();
    // Keys go to the active window, and the offscreen platform does not activate one by itself.
    QApplication::setActiveWindow(w.get());
    TKeyScript script;
    // Set by the conditions of the steps below once a dialog is modal, and used by the actions of
    // the same steps. They have to outlive the script's run.
    TfrmTeacherSubstitution* substitution = nullptr;
    TfrmTeacherFreeDay* freeDay = nullptr;
    script.Then("the window", [&] { return w->isActiveWindow(); }, [&] {
        AltFor(w.get(), U("Zastępstwa i godziny"));
        AltFor(w.get(), U("Dodaj zastępstwo"));
    });
    script.Then("the substitution", [&] { return (substitution = Modal<TfrmTeacherSubstitution>()) != nullptr; }, [&] {
        AltFor(substitution, U("Nauczyciel (umowa o pracę):"));
        // The surname is enough to find the contract in the list; Tab then leaves the field with
        // the choice made.
        TypeText(U("Nowak"));
        PressKey(Qt::Key_Tab);
        AltFor(substitution, U("Za nieobecnego nauczyciela:"));
        TypeText(U("Kowalski Bartosz"));
        AltFor(substitution, U("Zapisz"));
    });
    // The offscreen platform has no window manager to give the window the keyboard back.
    script.Then("the window again", [&] {
        // Waits until the dialog is closed and the substitution is in the window's list; taking
        // the keyboard back earlier would disturb the dialog.
        if (QApplication::activeModalWidget() || w->Substitutions().size() != 1)
            return false;
        QApplication::setActiveWindow(w.get());
        return w->isActiveWindow();
    }, [&] { AltFor(w.get(), U("Dni bez zajęć")); });
    // The page has to be visible before the key of its button is pressed.
    script.Then("the free days' tab", [&] { return w->Page(TTeacherTab::ttFreeDays)->isVisible(); },
                [&] { AltFor(w.get(), U("Dodaj")); });
    script.Then("the free day", [&] { return (freeDay = Modal<TfrmTeacherFreeDay>()) != nullptr; }, [&] {
        AltFor(freeDay, U("Opis:"));
        TypeText(U("Dzień dyrektorski"));
        AltFor(freeDay, U("Zapisz"));
    });
    // This last step has no action; it only keeps the script running until the dialog is closed
    // and the free day is loaded.
    script.Then("closed", [&] { return !QApplication::activeModalWidget() && w->FreeDays().size() == 1; }, [] {});
    // Run returns the name of the step it could not pass, or an empty text when it reached the
    // end.
    const QString stuck = script.Run(20000);
    EXPECT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << " " << w->StatusText().toStdString();
    ASSERT_EQ(w->Substitutions().size(), 1);
    // The absent teacher was typed as a name, and the saved record has to point to the employee.
    EXPECT_EQ(w->Substitutions()[0].AbsentPersonId, Bartosz);
    // No date was typed, so this is the one the window offered.
    EXPECT_EQ(w->Substitutions()[0].Date, ::Day(2025, 10, 15));
    ASSERT_EQ(w->FreeDays().size(), 1);
    EXPECT_EQ(w->FreeDays()[0].Description, U("Dzień dyrektorski"));
    EXPECT_EQ(w->StatusText(), U("Zapisano dni bez zajęć: Dzień dyrektorski."));
}

TEST(TeachersFormArguments, AMissingRepositoryIsRefused)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmTeachers(nullptr, nullptr, TCompany(), TPayrollAccess()); }),
              U("Okno nauczycieli wymaga repozytorium kadr i płac."));
}

namespace {

// Anna's teacher data and plan come with the fixture; only the second teacher, the month's records
// and the holidays are added here.
TAppWindowSample TeachersWindowSample()
{
    // Two teachers with plans, a month of entries, and winter and summer holidays.
    auto context = std::make_shared<TTeachersWindowStore>();
    TTeacherRepository& store = context->Store;
    const qint32 company = context->Company;
    TTeacherContract bartosz = NewTeacherContract(company, context->Bartosz, context->BartoszContract, ::Day(2025, 9, 1));
    store.SaveTeacher(bartosz, U("kadry"));
    TTeacherPlan plan = NewTeacherPlan(company, context->Bartosz, context->BartoszContract, ::Day(2025, 9, 1));
    // Four days of five hours make 20 a week, two above the default load of 18, so the month has
    // overtime to show.
    for (int day = 1; day <= 4; ++day)
        plan.Hours[day] = H("5");
    store.SavePlan(plan, U("kadry"));
    // Gives days 6, 12, 18 and 24, with an entry for Bartosz on the day after each of Anna's
    // substitutions.
    for (int day = 6; day <= 24; day += 6) {
        TTeacherSubstitution s = NewTeacherSubstitution(company, context->Anna, context->AnnaContract, ::Day(2025, 10, day));
        store.SaveSubstitution(s, U("kadry"));
        TTeacherEntry e = NewTeacherEntry(company, context->Bartosz, context->BartoszContract, ::Day(2025, 10, day + 1),
                                          TTeacherEntryKind::tekSchoolLost);
        e.Hours = H("2");
        store.SaveEntry(e, U("kadry"));
    }
    for (const auto& [from, to] : {std::pair{::Day(2026, 2, 2), ::Day(2026, 2, 13)}, std::pair{::Day(2026, 6, 27), ::Day(2026, 8, 31)}}) {
        TTeacherFreeDay holidays = NewTeacherFreeDay(company, from, to);
        holidays.Kind = TTeacherFreeDayKind::fdkHolidays;
        holidays.Description = U("Ferie");
        store.SaveFreeDay(holidays, U("kadry"));
    }
    // The fixture is handed over together with the window, which works on its store; held only by
    // this function, it would be destroyed on return and leave the window without its repository.
    return AppWindowSample(context->Window(), context);
}

} // namespace

ARDENO_APP_WINDOW(TeachersForm, TeachersWindowSample);
