// The medical duties window over a temporary payroll store: the priced schedule with its summary and the
// check line, the rights, adding with a focused row, the check after a save, a refused delete, the pay
// settings, and the schedule entered with the keyboard alone.

#include "payroll/medical/tests/MedicalTestSupport.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/medical/windows/tests/MedicalWindowTestSupport.h"
#include "payroll/medical/windows/uMedicalDutyForm.h"

#include "db/uAppDateText.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The windows of this executable keep their Alt letters apart on every page of their tabs.
const bool EveryPageChecked = CheckAcceleratorsOnEveryPage();

using enum TMedicalDutyTab;

// The class adds nothing of its own: the temporary store, the ids of its ready-made rows and
// Window() come from the base, and a separate class only gives these tests their own suite name.
class MedicalDutyFormTest : public TMedicalWindowStore {};

// Reads the cell as text, for columns compared word for word. Hours and pay go through Amount
// instead, so that their display format does not matter.
QString Cell(TGridTableView* AView, int ARow, int AColumn)
{
    return GetGridValue(AView, ARow, AColumn).toString();
}

// Takes the value out as Currency, so a check compares exact amounts and not the text the grid
// paints.
Currency Amount(TGridTableView* AView, int ARow, int AColumn)
{
    return GetGridValue(AView, ARow, AColumn).value<Currency>();
}

// Finds a row by the record id in column 0, so the tests do not depend on how the grid sorts its
// rows.
int RowOf(TGridTableView* AView, qint32 AId)
{
    for (int i = 0; i < GridRowCount(AView); ++i)
        if (GetGridValue(AView, i, 0).toInt() == AId)
            return i;
    // No such id gives -1, which the callers hand on as a row number without testing it, so ask
    // only for records the current filter shows.
    return -1;
}

// An editor that saves the proposed entry changed by AChange, as the dialog would.
TMedicalDutyEditorFunc SavingDutyEditor(TMedicalDutyRepository& AStore, std::function<void(TMedicalDuty&)> AChange,
                                        TMedicalDuty* AProposed = nullptr)
{
    // The store is captured by reference and AProposed as a bare pointer, so both must live as
    // long as the window may call this editor. AChange is copied and may be a temporary.
    return [&AStore, AChange, AProposed](TMedicalDuty& ADuty) {
        // The copy is taken before AChange runs, so it shows what the window proposed and not what
        // was saved.
        if (AProposed)
            *AProposed = ADuty;
        AChange(ADuty);
        // The editor does the saving itself, and returning true tells the window that there is a
        // new state to reload and report.
        AStore.SaveDuty(ADuty, U("kadry"));
        return true;
    };
}

} // namespace

// Follows the ready-made March entries from the grid through the summary to the check line, then
// widens the date filter to show when the check is switched off. The window's today is fixed at 15
// March 2025, so the result does not depend on the day of the run.
TEST_F(MedicalDutyFormTest, TheScheduleShowsEveryEntryPricedWithItsSplitSummaryAndCheck)
{
    auto w = Window();
    EXPECT_EQ(w->TitleText() + u'|' + w->SubtitleText(),
              U("Dyżury medyczne|") + CompanyRecord.ShortName + U(" (NIP ") + CompanyRecord.NipText()
                  + U(") - grafik dyżurów, pracownicy medyczni, zgody opt-out, wynagrodzenie"));
    EXPECT_EQ(WindowObject<TAppDateRangeFilter>(w)->Range(), TAppDateRange::Make(Day(3, 1), Day(3, 31))) << "this month of the window's today";
    TGridTableView* v = w->DutyView();
    // A wrong count stops the test here, because the rows found below are used as indexes.
    ASSERT_EQ(GridRowCount(v), 2);
    ASSERT_EQ(w->DutyItems().size(), 2);

    // Saturday 15 March 15:35 - 08:00 at 60,00 zł an hour: 385 minutes by day (+50%), 480 at night and 120 of
    // Sunday from 06:00 (+100%).
    const int duty = RowOf(v, DutyId);
    EXPECT_EQ(Cell(v, duty, 1), U("Nowak Anna"));
    EXPECT_EQ(Cell(v, duty, 2), U("Dyżur medyczny"));
    EXPECT_EQ(GetGridValue(v, duty, 3).toDate(), QDate(2025, 3, 15));
    // The end, 08:00 or minute 480, is not later than the start, 15:35 or minute 935, so the duty
    // runs into the next day and the text carries the mark for it.
    EXPECT_EQ(Cell(v, duty, 4), U("15:35-08:00 (+1 dzień)"));
    EXPECT_EQ(Cell(v, duty, 11), U("SOR"));
    const int standby = RowOf(v, StandbyId);
    EXPECT_EQ(Cell(v, standby, 2), U("Gotowość do udzielania świadczeń"));
    // Worked pay of the duty: 985 minutes at 60 zł an hour are 985.00, half the rate for the 385
    // day minutes adds 192.50, and the full rate for 480 night and 120 Sunday minutes adds 480.00
    // and 120.00, together 1777.50. Readiness is 10 hours at 30 zł, so 300.
    struct {
        int Row, Column;
        const char* Expected;
    } const amounts[] = {
        {duty, 5, "16.4167"}, {duty, 6, "6.4167"}, {duty, 7, "8"}, {duty, 8, "2"}, {duty, 9, "0"}, {duty, 10, "1777.50"},
        // Readiness: no split, its pay (50% of the rate) in the amount.
        {standby, 5, "10"}, {standby, 6, "0"}, {standby, 7, "0"}, {standby, 8, "0"}, {standby, 9, "0"}, {standby, 10, "300"},
    };
    // Hours are held as Currency with four decimals: 985 / 60 is 16.4167 and 385 / 60 is 6.4167.
    // The row and column in the message tell which case of the table failed.
    for (const auto& c : amounts)
        EXPECT_EQ(Amount(v, c.Row, c.Column), Currency::FromString(U(c.Expected))) << "row " << c.Row << " column " << c.Column;

    // Readiness hours are counted apart from duty hours, but the pay is one sum: 1777.50 and 300
    // make 2077.50. The text in brackets is taken from the company's settings, so it follows a
    // change of the pay rules.
    EXPECT_EQ(w->DutySummary()->text(),
              U("Wpisy: 2; dyżury 16 godz. 25 min (dzień 6 godz. 25 min, noc 8 godz., niedziela 2 godz.), gotowość 10 godz.; wynagrodzenie ")
                  + FormatZloty(Currency::FromString(U("2077.50"))) + U(" (") + w->Duties().GetSettings(Company).PayText() + U(")."));
    EXPECT_EQ(w->DutySummary()->toolTip(), w->DutySummary()->text());
    EXPECT_TRUE(w->Violations().isEmpty()) << w->StatusText().toStdString();
    EXPECT_EQ(w->StatusText(), U("Kontrola dyżurów w okresie: bez uwag (48 godz., odpoczynek po dyżurze, 24 godz., ochrona rodzicielska)."));
    EXPECT_FALSE(w->StatusIsError());

    // Every date: every entry, no check, and the line says why.
    TMedicalDuty april = NewDuty(Day(4, 2), 480, 960);
    // Saved behind the window's back, so the grid learns of it only when the new range below makes
    // it read the store again. The 2nd of April lies outside March and would not show without
    // that.
    Store.SaveDuty(april, U("kadry"));
    WindowObject<TAppDateRangeFilter>(w)->SetRange(TAppDateRange::All());
    EXPECT_EQ(GridRowCount(v), 3);
    EXPECT_TRUE(w->Violations().isEmpty());
    EXPECT_EQ(w->StatusText(), U("Kontrola dyżurów - wybierz okres od - do, aby sprawdzić limity czasu pracy."));
    EXPECT_FALSE(w->StatusIsError());
    // A range with a start and no end counts as no period either: the April entry is listed, yet
    // the limits are not checked.
    WindowObject<TAppDateRangeFilter>(w)->SetRange(TAppDateRange::Make(Day(3, 1), 0));
    EXPECT_EQ(GridRowCount(v), 3);
    EXPECT_EQ(w->StatusText(), U("Kontrola dyżurów - wybierz okres od - do, aby sprawdzić limity czasu pracy."));

    // Created with 0: the current date's month.
    auto now = Window(Everything, 0);
    EXPECT_EQ(now->Today(), Date());
}

// Opens one window for each set of rights over the same store, so the differences come from the
// rights alone. Disabled buttons are not enough: the methods behind them are called directly and
// have to refuse as well.
TEST_F(MedicalDutyFormTest, TheRightsDecideWhatTheWindowShowsAndAllows)
{
    // Without the right to view, nothing reaches the three grids or the check, and the line is an
    // error. For the viewer below the line is a plain notice.
    auto blind = Window(TUserPermissions{});
    EXPECT_EQ(blind->StatusText(), U("Brak prawa podglądu danych kadrowych."));
    EXPECT_TRUE(blind->StatusIsError());
    EXPECT_EQ(GridRowCount(blind->DutyView()), 0);
    EXPECT_EQ(GridRowCount(blind->EmployeeView()), 0);
    EXPECT_EQ(GridRowCount(blind->OptOutView()), 0);
    EXPECT_TRUE(blind->Violations().isEmpty());
    EXPECT_FALSE(blind->AddButtonOf(mdtDuties)->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(blind, "btnSaveSettings")->isEnabled());

    auto viewer = Window(TUserPermissions{upView});
    EXPECT_EQ(viewer->StatusText(), U("Tylko podgląd - zmiany wymagają prawa zmian danych kadrowych."));
    EXPECT_FALSE(viewer->StatusIsError());
    EXPECT_EQ(GridRowCount(viewer->DutyView()), 2);
    EXPECT_EQ(GridRowCount(viewer->EmployeeView()), 1);
    EXPECT_EQ(GridRowCount(viewer->OptOutView()), 1);
    // The edit button stays enabled for a viewer because it is also the way to open a record for
    // reading.
    for (TMedicalDutyTab tab : {mdtDuties, mdtEmployees, mdtOptOuts}) {
        EXPECT_FALSE(viewer->AddButtonOf(tab)->isEnabled()) << int(tab);
        EXPECT_TRUE(viewer->EditButtonOf(tab)->isEnabled()) << int(tab);
        EXPECT_FALSE(viewer->DeleteButtonOf(tab)->isEnabled()) << int(tab);
    }
    // The controls are of different classes, so the list names QWidget* as its element type; the
    // compiler could not deduce one from the mixed pointers.
    for (QWidget* settings : std::initializer_list<QWidget*>{viewer->MethodCombo(), viewer->DayPercentEdit(), viewer->HigherRateEdit(),
                                                             viewer->StandbyRateEdit(), WindowPart<QLineEdit>(viewer, "Doba niedzieli i święta od"),
                                                             viewer->OptOutLimitEdit(), WindowPart<QPushButton>(viewer, "btnSaveSettings")})
        EXPECT_FALSE(settings->isEnabled()) << settings->metaObject()->className();
    EXPECT_FALSE(viewer->AddDuty());
    EXPECT_FALSE(viewer->SaveSettings());

    // "Edytuj" opens the entry read-only; nothing reloads.
    ASSERT_TRUE(LocateGridRow(viewer->DutyView(), DutyId, 0));
    bool readOnly = false;
    // Builds the real dialog with its last argument false and inspects it without showing it. It
    // answers true on purpose: EditDuty must still return false for a viewer, whatever the editor
    // says.
    viewer->DutyEditor() = [&](TMedicalDuty& ADuty) {
        TfrmMedicalDuty dialog(nullptr, &viewer->Duties(), ADuty, U("kadry"), false);
        QStringList buttons;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            buttons << b->text();
        // All conditions are gathered into one flag that starts as false, so the check after the
        // call also fails if the editor was never opened. The single button proves that no save
        // button is offered, and Save refuses when called directly.
        readOnly = ADuty.Id == DutyId && buttons == QStringList{U("Zamknij")} && dialog.StatusText() == U("Tylko podgląd.")
                   && !WindowPart<TFilterComboBox>(&dialog, "cmbPerson")->isEnabled() && !WindowPart<TFilterComboBox>(&dialog, "cmbKind")->isEnabled() && !WindowPart<QLineEdit>(&dialog, "edtStart")->isEnabled()
                   && !WindowPart<TDateEdit>(&dialog, "edtDate")->isEnabled() && !WindowPart<QPlainTextEdit>(&dialog, "memNotes")->isEnabled() && !dialog.Save();
        return true;
    };
    // Cleared first, so the empty line after EditDuty shows that viewing writes no message.
    viewer->SetStatus(QString());
    EXPECT_FALSE(viewer->EditDuty());
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(viewer->StatusText().isEmpty());
    // The row is focused again so that the refusal comes from the right and not from an empty
    // selection, which also returns false.
    ASSERT_TRUE(LocateGridRow(viewer->DutyView(), DutyId, 0));
    EXPECT_FALSE(viewer->DeleteDuty());

    // Adding and editing without the right to delete.
    auto editor = Window(TUserPermissions{upView, upAdd, upEdit});
    EXPECT_TRUE(editor->AddButtonOf(mdtOptOuts)->isEnabled());
    EXPECT_FALSE(editor->DeleteButtonOf(mdtOptOuts)->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(editor, "btnSaveSettings")->isEnabled());
    int asked = 0;
    // Counts the question and answers yes. A count still at 0 afterwards proves that the right is
    // tested before the user is asked.
    editor->Confirm() = [&](const QString&) { return ++asked, true; };
    ASSERT_TRUE(LocateGridRow(editor->OptOutView(), OptOutId, 0));
    EXPECT_FALSE(editor->DeleteOptOut());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Store.GetOptOuts(Company, 0).size(), 1);
}

// Covers the two guards before a change: a focused row, and for deleting a confirmed question.
// Editing without a row explains itself in the status line, while deleting without one stays
// silent.
TEST_F(MedicalDutyFormTest, EditingNeedsAFocusedRowAndDeletingAsksFirst)
{
    auto w = Window();
    struct {
        TMedicalDutyTab Tab;
        std::function<bool()> Edit;
        QString Message;
    } const noRow[] = {
        {mdtDuties, [&] { return w->EditDuty(); }, U("Zaznacz dyżur na liście.")},
        {mdtEmployees, [&] { return w->EditEmployee(); }, U("Zaznacz pracownika medycznego na liście.")},
        {mdtOptOuts, [&] { return w->EditOptOut(); }, U("Zaznacz zgodę na liście.")},
    };
    // Focus is taken from all three grids up front, so each method in the table meets an empty
    // selection on its own tab.
    for (TGridTableView* v : {w->DutyView(), w->EmployeeView(), w->OptOutView()})
        v->SetFocusedRow(-1);
    for (const auto& c : noRow) {
        // The line is emptied before each call, otherwise the message of the previous case could
        // pass for this one.
        w->SetStatus(QString());
        EXPECT_FALSE(c.Edit()) << int(c.Tab);
        EXPECT_EQ(w->StatusText(), c.Message);
        EXPECT_TRUE(w->StatusIsError());
    }
    w->SetStatus(QString());
    EXPECT_FALSE(w->DeleteDuty()) << "no row: nothing, silently";
    EXPECT_TRUE(w->StatusText().isEmpty());

    QStringList asked;
    bool answer = false;
    // The handler reads answer by reference, so setting it to true later changes the reply without
    // installing a new handler.
    w->Confirm() = [&](const QString& AQuestion) {
        asked << AQuestion;
        return answer;
    };
    ASSERT_TRUE(LocateGridRow(w->DutyView(), DutyId, 0));
    EXPECT_FALSE(w->DeleteDuty());
    ASSERT_TRUE(LocateGridRow(w->EmployeeView(), NormId, 0));
    EXPECT_FALSE(w->DeleteEmployee());
    // Each question names the record, so the user can see which row is about to go: person, date
    // and hours for a duty, person and first day for a norm.
    EXPECT_EQ(asked, (QStringList{U("Usunąć dyżur: Nowak Anna 15.03.2025 15:35-08:00 (+1 dzień)?"),
                                  U("Usunąć normę pracownika medycznego: Nowak Anna od 01.01.2025?")}));
    // The zeros leave the dates and the person open, so this counts all duties of the company.
    EXPECT_EQ(Store.GetDuties(Company, 0, 0, 0).size(), 2);

    answer = true;
    ASSERT_TRUE(LocateGridRow(w->OptOutView(), OptOutId, 0));
    EXPECT_TRUE(w->DeleteOptOut());
    EXPECT_EQ(asked.last(), U("Usunąć zgodę opt-out: Nowak Anna od 01.01.2025?"));
    EXPECT_EQ(w->StatusText(), U("Usunięto zgodę opt-out."));
    EXPECT_TRUE(Store.GetOptOuts(Company, 0).isEmpty());
    EXPECT_EQ(GridRowCount(w->OptOutView()), 0);
    // No row is located again here: the norm focused before the refused question must still be
    // focused after the consent on the other tab was deleted.
    EXPECT_TRUE(w->DeleteEmployee());
    EXPECT_EQ(w->StatusText(), U("Usunięto normę pracownika medycznego."));
    EXPECT_TRUE(Store.GetMedicalEmployees(Company, 0).isEmpty());
}

// Follows AddDuty from the proposal it hands to the editor to the row it focuses afterwards. The
// status line has one place for two messages, and a violation found by the check wins over the
// saved message.
TEST_F(MedicalDutyFormTest, ANewEntryTakesOverTheFocusedRowAndAViolationHidesTheSavedMessage)
{
    auto w = Window();
    // Without a focused row: the defaults and the window's today.
    w->DutyView()->SetFocusedRow(-1);
    TMedicalDuty proposed;
    // The comma expression copies the proposal and then returns false, as a cancelled dialog does,
    // so the defaults can be read without storing anything.
    w->DutyEditor() = [&](TMedicalDuty& ADuty) { return proposed = ADuty, false; };
    EXPECT_FALSE(w->AddDuty());
    EXPECT_EQ(proposed.PersonId, 0);
    EXPECT_EQ(proposed.Date, Day(3, 15));
    EXPECT_EQ(proposed.TimeText(), U("15:35-08:00 (+1 dzień)"));
    EXPECT_EQ(proposed.Kind, TMedicalDutyKind::mdkDuty);
    EXPECT_EQ(proposed.CompanyId, Company);

    // From the focused readiness: person, kind, hours and place, but today's date; saved on the 14th.
    ASSERT_TRUE(LocateGridRow(w->DutyView(), StandbyId, 0));
    // The date is changed only after the proposal was copied, which is why proposed.Date below is
    // the 15th while the stored entry has the 14th. This readiness ends at 02:00 on the 15th, well
    // before the duty that starts at 15:35, so the two do not overlap.
    w->DutyEditor() = SavingDutyEditor(Store, [&](TMedicalDuty& ADuty) { ADuty.Date = Day(3, 14); }, &proposed);
    ASSERT_TRUE(w->AddDuty()) << w->StatusText().toStdString();
    EXPECT_EQ(proposed.PersonId, Anna);
    EXPECT_EQ(proposed.Kind, TMedicalDutyKind::mdkStandby);
    EXPECT_EQ(proposed.TimeText(), U("16:00-02:00 (+1 dzień)"));
    EXPECT_EQ(proposed.Place, U("dom"));
    EXPECT_EQ(proposed.Date, Day(3, 15));
    ASSERT_EQ(GridRowCount(w->DutyView()), 3);
    // The index is one into DutyItems, and the check below keeps a -1 from being used as a
    // subscript.
    const int added = w->SelectedDutyIndex();
    ASSERT_GE(added, 0);
    EXPECT_EQ(w->DutyItems()[added].Date, Day(3, 14)) << "the new entry is focused";
    EXPECT_EQ(w->StatusText(), U("Zapisano dyżur: Nowak Anna 14.03.2025 16:00-02:00 (+1 dzień)."));

    // A duty on Sunday from 12:00, four hours after the first one ended: the check line instead of the message.
    ASSERT_TRUE(w->Violations().isEmpty());
    // The focused duty supplies the person and the kind, so the editor below has to change only
    // the date and the hours.
    ASSERT_TRUE(LocateGridRow(w->DutyView(), DutyId, 0));
    // Minutes 720 to 1080 are 12:00 to 18:00. The Saturday duty ends at 08:00 that Sunday, which
    // leaves far too little rest between the two.
    w->DutyEditor() = SavingDutyEditor(Store, [&](TMedicalDuty& ADuty) {
        ADuty.Date = Day(3, 16);
        ADuty.StartMinute = 720;
        ADuty.EndMinute = 1080;
    });
    ASSERT_TRUE(w->AddDuty());
    ASSERT_FALSE(w->Violations().isEmpty());
    // The expected line is built from the window's own list of violations, so the test fixes the
    // frame and the count but not the wording of the rules.
    EXPECT_EQ(w->StatusText(), Format(U("Kontrola dyżurów (%d): %s"), static_cast<int>(w->Violations().size()),
                                      MedicalViolationsText(w->Violations())));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_TRUE(w->StatusText().contains(U("Nowak Anna"))) << w->StatusText().toStdString();

    // Editing keeps the line too; a cancelled edit changes nothing.
    const QString line = w->StatusText();
    // The cancelled edit must leave the violation line in place, neither clearing it nor putting
    // another message over it.
    w->DutyEditor() = [](TMedicalDuty&) { return false; };
    EXPECT_FALSE(w->EditDuty());
    EXPECT_EQ(w->StatusText(), line);
}

// The refusal is the store's, made after the user has said yes. The window must turn it into a
// status line and leave the grid, the focus and the record as they were.
TEST_F(MedicalDutyFormTest, DeletingADutyOfAnApprovedMonthShowsTheStoresMessageAndKeepsTheRow)
{
    // A payroll list for March with Anna's contract on it, entered before the window opens. Its
    // number and month come back in the refusal.
    ItemOn(AddPayroll(U("LP/3/2025"), 2025, 3, U("2025-03-31"), 2), AnnaContract);
    auto w = Window();
    w->Confirm() = [](const QString&) { return true; };
    ASSERT_TRUE(LocateGridRow(w->DutyView(), DutyId, 0));
    EXPECT_FALSE(w->DeleteDuty());
    EXPECT_EQ(w->StatusText(), U("Lista płac LP/3/2025 za marzec 2025 z pracownikiem jest zatwierdzona - najpierw cofnij zatwierdzenie "
                                 "(dyżury zmieniają wynagrodzenie za miesiąc)."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(GridRowCount(w->DutyView()), 2);
    // The id is read from the focused row, so a focus that jumped to another entry would be
    // noticed although the row count is unchanged.
    EXPECT_EQ(FocusedGridInt(w->DutyView(), 0), DutyId);
    TMedicalDuty kept;
    EXPECT_TRUE(Store.FindDuty(DutyId, kept));
}

// Takes the settings the whole way: from the table to the fields, through two refused saves that
// store nothing, to a save that is read back from the store.
TEST_F(MedicalDutyFormTest, ThePaySettingsShowAndSaveWhatIsStored)
{
    // The row is inserted by SQL because the window works in whole hours and could not enter a
    // limit of 2950 minutes. Times are minutes of the day: 1320 is 22:00, 360 is 06:00 and 420 is
    // 07:00.
    Exec(U("INSERT INTO dyzur_ustawienia (id_firma, sposob, procent_dzien, procent_wyzszy, stawka_dzien, stawka_wyzsza, noc_od, noc_do, "
           "doba_swiateczna_od, limit_opt_out, procent_gotowosc, stawka_gotowosc, wersja) VALUES (%1, 1, 60, 120, 0, 0, 1320, 360, 420, "
           "2950, 50, 0, 0)")
             .arg(Company));
    auto w = Window();
    w->ShowTab(mdtSettings);
    // Tabs count from 0, so 3 is the fourth page.
    EXPECT_EQ(WindowPart<TLayoutGroup>(w, "grpTabs")->findChild<QTabWidget*>()->currentIndex(), 3);
    EXPECT_EQ(w->MethodCombo()->currentIndex(), 0);
    EXPECT_EQ(w->DayPercentEdit()->AsDouble(), 60);
    EXPECT_EQ(w->HigherPercentEdit()->AsDouble(), 120);
    EXPECT_EQ(WindowPart<QLineEdit>(w, "Doba niedzieli i święta od")->text(), U("07:00"));
    EXPECT_EQ(w->OptOutLimitEdit()->AsDouble(), 49) << "2950 minutes are 49 whole hours";
    EXPECT_EQ(WindowPart<QLabel>(w, "lblNight")->text(), U("Pora nocna od 22:00 do 06:00 - z ustawień kadr firmy (harmonogramy)."));
    EXPECT_EQ(WindowPart<QLabel>(w, "lblNight")->toolTip(), WindowPart<QLabel>(w, "lblNight")->text());

    // A bad start of the holiday day: the rule's message, the typed values stay.
    WindowPart<QLineEdit>(w, "Doba niedzieli i święta od")->setText(U("25:00"));
    // The second change is valid on its own. One unreadable field must hold back the whole save,
    // so the store keeps 60 while the field keeps 70.
    w->DayPercentEdit()->SetValue(70);
    EXPECT_FALSE(w->SaveSettings());
    EXPECT_EQ(w->StatusText(), U("Początek doby niedzieli i święta - od 00:00 do 23:59."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(WindowPart<QLineEdit>(w, "Doba niedzieli i święta od")->text(), U("25:00"));
    EXPECT_EQ(w->DayPercentEdit()->AsDouble(), 70);
    EXPECT_EQ(w->Duties().GetSettings(Company).DayPercent, 60);

    // Saved untouched otherwise: the limit goes back as 49 hours, percentages rounded half to even.
    WindowPart<QLineEdit>(w, "Doba niedzieli i święta od")->setText(U("6"));
    // An emptied field is not an unreadable one: it counts as 0, and it is the pay rule that
    // refuses it.
    w->DayPercentEdit()->setText(QString());
    w->HigherPercentEdit()->SetValue(120);
    w->StandbyRateEdit()->SetValue(12.5);
    EXPECT_FALSE(w->SaveSettings()) << "an empty percentage counts as 0";
    // Only the first 19 characters are compared, enough to tell which rule spoke.
    EXPECT_EQ(w->StatusText().left(19), U("Dodatek za dyżur ni"));
    w->DayPercentEdit()->SetValue(62);
    ASSERT_TRUE(w->SaveSettings()) << w->StatusText().toStdString();
    const TMedicalDutySettings stored = w->Duties().GetSettings(Company);
    // The field showed 49, and 49 * 60 is 2940, so saving drops the odd 10 minutes of 2950
    // although nobody touched the limit.
    EXPECT_EQ(stored.OptOutWeeklyMinutes, 2940);
    // A bare 6 is read as 06:00, which is minute 360; after the save the field shows it written
    // out in full.
    EXPECT_EQ(stored.HolidayStart, 360);
    EXPECT_EQ(stored.DayPercent, 62);
    EXPECT_EQ(stored.StandbyRate, Currency::FromString(U("12.5")));
    EXPECT_EQ(stored.ModifiedBy, U("kadry"));
    // The text is built from the settings read back, so the message has to describe what was
    // stored and not what was typed.
    EXPECT_EQ(w->StatusText(), U("Zapisano ustawienia wynagrodzenia za dyżury: ") + stored.PayText() + u'.');
    EXPECT_FALSE(w->StatusIsError());
    EXPECT_EQ(WindowPart<QLineEdit>(w, "Doba niedzieli i święta od")->text(), U("06:00"));
    // The summary on the duties page uses the same settings and must be refreshed by the save as
    // well.
    EXPECT_TRUE(w->DutySummary()->text().endsWith(U("(") + stored.PayText() + U(").")));
}

// Runs the real dialog from the window's own button with keystrokes alone, so it also proves that
// the Alt letters reach the right fields. Each step waits for its condition and then acts.
TEST_F(MedicalDutyFormTest, ADutyEnteredWithTheKeyboardAloneIsSavedAndShown)
{
    auto w = Window();
    // Without a focused row the new entry starts with no person, so the name must come from the
    // typing.
    w->DutyView()->SetFocusedRow(-1);
    w->show();
    // Keystrokes and Alt letters go to the active window, and the first step waits until this one
    // is.
    QApplication::setActiveWindow(w.get());
    TKeyScript script;
    TfrmMedicalDuty* dialog = nullptr;
    QString typed;
    script.Then("the schedule", [&] { return w->isActiveWindow(); }, [&] { AltFor(w.get(), U("Dodaj")); });
    // The condition also stores the dialog it finds, and the action beside it uses that pointer.
    // It is good only while the dialog is open.
    script.Then("the duty dialog", [&] { return (dialog = Modal<TfrmMedicalDuty>()) != nullptr; }, [&] {
        AltFor(dialog, U("Pracownik:"));
        TypeText(U("Kowal"));
        PressKey(Qt::Key_Tab);
        AltFor(dialog, U("od godz.:"));
        // Selects the proposed hour, so that the typing replaces it and is not added to it.
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(U("15.35"));
        AltFor(dialog, U("do godz.:"));
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(U("8"));
        // Read before saving, because the dialog is gone when the script ends. It shows that the
        // fields keep the text as typed and that Kowal was completed to a full entry of the list.
        typed = WindowPart<QLineEdit>(dialog, "edtStart")->text() + u'|' + WindowPart<QLineEdit>(dialog, "edtEnd")->text() + u'|' + WindowPart<TFilterComboBox>(dialog, "cmbPerson")->currentText();
        AltFor(dialog, U("Zapisz"));
    });
    // Nothing is left to do here; the step waits for the dialog to close, which a refused save
    // would prevent.
    script.Then("the schedule again", [] { return !QApplication::activeModalWidget(); }, [] {});
    const QString stuck = script.Run(12000);
    EXPECT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();
    EXPECT_EQ(typed, U("15.35|8|Kowalski Bartosz (PESEL %1)").arg(Store.Employees(Company)[0].Pesel));
    const TMedicalDuties stored = Store.GetDuties(Company, 0, 0, Bartosz);
    ASSERT_EQ(stored.size(), 1) << w->StatusText().toStdString();
    EXPECT_EQ(stored[0].Date, Day(3, 15));
    // 15 * 60 + 35 is 935 and 8 * 60 is 480. The end is the smaller number, so the duty ends on
    // the next day.
    EXPECT_EQ(stored[0].StartMinute, 935);
    EXPECT_EQ(stored[0].EndMinute, 480);
    EXPECT_EQ(stored[0].CreatedBy, U("kadry"));
    EXPECT_EQ(w->StatusText(), U("Zapisano dyżur: Kowalski Bartosz 15.03.2025 15:35-08:00 (+1 dzień)."));
    EXPECT_EQ(FocusedGridInt(w->DutyView(), 0), stored[0].Id);
    EXPECT_EQ(Cell(w->DutyView(), RowOf(w->DutyView(), stored[0].Id), 1), U("Kowalski Bartosz"));
}

// Both constructors must refuse a null store at once, with a message for the user, and not fail
// later at the first read.
TEST(MedicalDutyFormArguments, AMissingStoreIsRefused)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmMedicalDuties(nullptr, nullptr, TCompany(), TPayrollAccess()); }),
              U("Okno dyżurów medycznych wymaga repozytorium kadr i płac."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmMedicalDuty(nullptr, nullptr, TMedicalDuty(), QString(), true); }),
              U("Okno wymaga repozytorium dyżurów medycznych."));
}

namespace {

// Makes one sample window for the catalogue. ATab picks the record dialog, AStored a saved or a
// new record, and mdtSettings stands for the whole duties window, where AStored changes nothing.
// As template arguments they leave a function without parameters to register.
template <TMedicalDutyTab ATab, bool AStored>
TAppWindowSample MedicalWindowSample()
{
    // Here the fixture serves as a plain object outside a running test, so it must be usable
    // straight after construction.
    auto context = std::make_shared<TMedicalWindowStore>();
    TMedicalDutyRepository* store = &context->Store;
    std::unique_ptr<QWidget> window;
    switch (ATab) {
    case mdtDuties: {
        TMedicalDuty d = TMedicalDuty::New(context->Company, 0);
        // The lookup overwrites the new record with the stored row, so both variants go through
        // the same constructor call.
        if (AStored)
            store->FindDuty(context->DutyId, d);
        window = std::make_unique<TfrmMedicalDuty>(nullptr, store, d, U("kadry"), true);
        break;
    }
    case mdtEmployees: {
        TMedicalEmployee e = TMedicalEmployee::New(context->Company, context->Anna, 0);
        if (AStored)
            store->FindMedicalEmployee(context->NormId, e);
        window = std::make_unique<TfrmMedicalEmployee>(nullptr, store, e, U("kadry"), true);
        break;
    }
    case mdtOptOuts: {
        TMedicalOptOut c = TMedicalOptOut::New(context->Company, 0);
        if (AStored)
            store->FindOptOut(context->OptOutId, c);
        window = std::make_unique<TfrmMedicalOptOut>(nullptr, store, c, U("kadry"), true);
        break;
    }
    case mdtSettings:
        window = context->Window();
        break;
    }
    // The window holds only a bare pointer to the store, so the sample takes the fixture along to
    // keep that store alive.
    return AppWindowSample(std::move(window), context);
}

} // namespace

// The extra brackets keep the comma between the template arguments from splitting the macro's own
// argument in two.
ARDENO_APP_WINDOW(MedicalDutiesForm, (MedicalWindowSample<mdtSettings, false>));
ARDENO_APP_WINDOW(NewMedicalDutyForm, (MedicalWindowSample<mdtDuties, false>));
ARDENO_APP_WINDOW(MedicalDutyForm, (MedicalWindowSample<mdtDuties, true>));
ARDENO_APP_WINDOW(NewMedicalEmployeeForm, (MedicalWindowSample<mdtEmployees, false>));
ARDENO_APP_WINDOW(MedicalEmployeeForm, (MedicalWindowSample<mdtEmployees, true>));
ARDENO_APP_WINDOW(NewMedicalOptOutForm, (MedicalWindowSample<mdtOptOuts, false>));
ARDENO_APP_WINDOW(MedicalOptOutForm, (MedicalWindowSample<mdtOptOuts, true>));
