/*
 * Shows one company's teachers in a tabbed window and lets the user maintain their loads, weekly
 * plans, substitutions, hour entries and days without lessons. LoadAll reads the repository into
 * member lists for the chosen month, and the Fill methods copy those lists into the grids. An
 * action goes the other way: it takes the id in the focused row, finds the record in its list,
 * hands a copy to an editor and then reloads. FLoading silences the change handlers while the code
 * itself sets combos. The lists must be loaded before the grids are filled, since plan rows also
 * read the teacher list.
 */
#include "payroll/teachers/windows/uTeachersForm.h"
#include "payroll/contracts/windows/uContractFormParts.h"

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/teachers/windows/uTeacherEntryForms.h"
#include "payroll/teachers/windows/uTeacherForm.h"
#include "payroll/teachers/windows/uTeacherWorkCard.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppBodyTabs.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/print/uPrintReport.h"

#include <QDate>
#include <QLabel>
#include <QTabWidget>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

// Literals with Polish letters go through this helper, so the source has to stay saved as UTF-8;
// another encoding would garble the captions.
QString TwText(const char* AText)
{
    return QString::fromUtf8(AText);
}

const QString TwTitle = QStringLiteral("Nauczyciele");
// Used in two tones: as a plain status when the window opens without the edit right, and flagged
// with true when RequireEdit or RequireDelete refuses an action.
const QString ReadOnlyText = QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę.");

// The enumerators are grid column indexes, so their order must equal the order of the
// AddGridColumn calls in BuildTeachersPage. Column 0 is the id column that AddRecordGrid adds
// before the page adds its own.
enum TTeacherColumn { tcId, tcPerson, tcContract, tcFrom, tcTo, tcPost, tcPensum, tcChange, tcSchool, tcMonthly, tcRate, tcAllowance, tcPay, tcNotes };
// Seven weekday columns sit between pcMonday and pcTotal without names of their own: pcMonday is
// 4, so Monday to Sunday take 4 to 10 and pcTotal is 11. Day d of a plan belongs in pcMonday + d -
// 1.
enum TPlanColumn { pcId, pcPerson, pcContract, pcFrom, pcMonday, pcTotal = pcMonday + 7, pcPensum, pcExtra, pcNotes };
// The same order rule binds this list to BuildMonthPage. Here mcId holds the contract id, not the
// id of a stored record, and SelectedContractId depends on that.
enum TMonthColumn {
    mcId, mcPerson, mcContract, mcPensum, mcAssigned, mcExtra, mcSchoolLost, mcTeacherLost, mcCorrections, mcSubstitutions, mcWithinPay,
    mcRate, mcExtraAmount, mcSubstitutionAmount, mcTotal, mcPayMonth, mcNotes
};
// The grid mixes two record types, so rcId alone does not identify a row; rcKind says which list
// the id belongs to.
enum TRecordColumn { rcId, rcKind, rcDay, rcPerson, rcText, rcHours, rcAbsent, rcDescription };
// Must follow the column order of BuildFreeDaysPage.
enum TFreeDayColumn { fcId, fcFrom, fcTo, fcDays, fcKind, fcDescription, fcNotes };
// Values written to rcKind by FillRecords and read back through FocusedRecord to choose between
// FSubstitutions and FEntries.
constexpr int RecordSubstitution = 1, RecordEntry = 2;

// Common base of the hour and amount columns: both hold Currency values and differ just in display
// format. With ASum false the column is taken out of the automatic summary, which suits values
// such as rates or weekly loads whose sum over teachers has no meaning.
TGridColumn* TwNumberColumn(TGridTableView* AView, const QString& ACaption, int AWidth, bool ASum, const char* AFormat)
{
    TGridColumn* column = AddGridColumn(AView, ACaption, TGridValueType::Currency, AWidth);
    SetColumnDisplayFormat(column, QString::fromLatin1(AFormat));
    if (!ASum)
        ExcludeFromAutoSummary(column);
    return column;
}

// WithinPay is tested first, so a substitution with both flags set is described as within pay and
// its consent is not mentioned. The time is appended only when the record has one.
QString SubstitutionKindText(const TTeacherSubstitution& S)
{
    QString text = S.WithinPay ? TwText("Doraźne zastępstwo w ramach wynagrodzenia (art. 42 ust. 2cb)")
                   : S.Consent ? TwText("Doraźne zastępstwo za zgodą (art. 42 ust. 2cc)")
                               : TwText("Doraźne zastępstwo");
    if (TeacherSubstitutionHasTime(S))
        text += u' ' + TeacherSubstitutionTimeText(S);
    return text;
}

} // namespace

// The format drops trailing zeros, so 4.50 hours appear as 4.5 and 4.00 as 4, apart from the
// locale's separators.
TGridColumn* AddHoursColumn(TGridTableView* AView, const QString& ACaption, int AWidth, bool ASum)
{
    return TwNumberColumn(AView, ACaption, AWidth, ASum, ",0.##");
}

// Amounts keep two decimals in every case, so 4.5 appears as 4.50 and the figures line up.
TGridColumn* AddAmountColumn(TGridTableView* AView, const QString& ACaption, int AWidth, bool ASum)
{
    return TwNumberColumn(AView, ACaption, AWidth, ASum, ",0.00");
}

// ---- construction ------------------------------------------------------------------------------------------

TfrmTeachers::TfrmTeachers(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                           TDateTime AToday)
    : TPayrollEmploymentForm(AOwner, TwTitle, ARepository, ACompany, AAccess, AToday, TwText("Okno nauczycieli wymaga repozytorium kadr i płac."))
{
    SetTitle(TwTitle, Format(TwText("%s (NIP %s) - wymiar zajęć, plan, godziny ponadwymiarowe, doraźne zastępstwa"), ACompany.ShortName,
                             ACompany.NipText()));
    // Created ahead of the editors and of LoadAll, which all use it. It works on ARepository,
    // which therefore has to outlive the window.
    FTeachers = std::make_unique<TTeacherRepository>(ARepository);

    // The actions reach their dialogs only through these function members, so a member can be
    // given another function without touching the action. Each lambda captures this and reads
    // FCanEdit when it is called; the dialog gets that right too and can open for viewing alone.
    // The editor changes the record it is given by reference.
    FContractEditor = [this](TTeacherContract& A) { return TfrmTeacherContract::Execute(FTeachers.get(), A, FAccess.UserName, FCanEdit); };
    FPlanEditor = [this](TTeacherPlan& A) { return TfrmTeacherPlan::Execute(FTeachers.get(), A, FAccess.UserName, FCanEdit); };
    FEntryEditor = [this](TTeacherEntry& A) { return TfrmTeacherEntry::Execute(FTeachers.get(), A, FAccess.UserName, FCanEdit); };
    FSubstitutionEditor = [this](TTeacherSubstitution& A) {
        return TfrmTeacherSubstitution::Execute(FTeachers.get(), A, FAccess.UserName, FCanEdit);
    };
    FFreeDayEditor = [this](TTeacherFreeDay& A) { return TfrmTeacherFreeDay::Execute(FTeachers.get(), A, FAccess.UserName, FCanEdit); };
    FConfirmApply = [](const QString& AQuestion) { return ::Confirm(AQuestion, TwText("Urlop w ferie"), false, TwText("Wpisz urlop")); };
    FShowDocument = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    resize(1180, 620);
    // Stays true while the pages are built, so the free day filter, whose handler is set in
    // BuildFreeDaysPage, cannot start a load before the grids exist.
    FLoading = true;

    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    FDate = AddDate(top, TwText("Stan na dzień:"));
    FDate->setObjectName(QStringLiteral("edtDate"));
    QStringList years;
    int todayYear = 0, todayMonth = 0, todayDay = 0;
    DecodeDate(FToday, todayYear, todayMonth, todayDay);
    // Runs from next year down to 2020: with today in 2025 the list is 2026, 2025 and so on to
    // 2020. SetMonth adds a year that lies outside this span when a saved record needs it.
    for (int y = todayYear + 1; y >= 2020; --y)
        years << QString::number(y);
    FYear = AddCombo(top, TwText("Rok:"), years, 80);
    FYear->setObjectName(QStringLiteral("cmbYear"));
    FMonth = AddCombo(top, TwText("Miesiąc:"), PayrollMonthNames(), 120);
    FMonth->setObjectName(QStringLiteral("cmbMonth"));
    AddButton(top, TwText("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    FSummary = AddSummaryLabel(top);

    FTabs = AddBodyTabs(this);
    // Eight captions: the window keeps room for all of them instead of hiding some behind arrows.
    TabWidget()->setUsesScrollButtons(false);
    TabWidget()->setElideMode(Qt::ElideNone);
    // The order of these calls matters twice. SelectedContractId compares the current tab index
    // with a TTeacherTab value, so the tabs have to be created in the order of that enum. The
    // pages also append to FEditButtons and FDeleteButtons as they are built, and UpdateButtons
    // pairs those lists with its grids by position.
    BuildTeachersPage();
    BuildPlansPage();
    BuildMonthPage();
    BuildRecordsPage();
    BuildCardPages();
    BuildFreeDaysPage();
    BuildHolidayPage();
    AddFooterButton(TwText("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    SetDateEditValue(FDate, FToday);
    FYear->setCurrentIndex(FYear->findText(QString::number(todayYear)));
    // Combo indexes start at 0 and months at 1, so May (5) is index 4; SelectedMonth adds the 1
    // back.
    FMonth->setCurrentIndex(todayMonth - 1);
    FLoading = false;

    // The date affects more than the teacher list's hourly rates: it is also the default start of
    // new records. A change reloads everything.
    connect(FDate, &TDateEdit::DateChanged, this, [this] {
        if (!FLoading)
            LoadAll();
    });
    // Year and month share one handler. SetMonth changes both combos under FLoading, which turns
    // what would be two loads into one.
    for (QComboBox* combo : {static_cast<QComboBox*>(FYear), static_cast<QComboBox*>(FMonth)})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!FLoading)
                LoadAll();
        });
    // Choosing another teacher refills the card from data already loaded, without a new LoadAll.
    connect(FCardCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            FillCard();
    });
    connect(FHolidayCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            FillHolidays();
    });

    // A missing view right is reported first, since it outweighs a missing edit right. LoadAll
    // still runs in that case, but asks the repository for nothing and leaves the grids empty.
    if (!FCanView)
        SetStatus(TwText("Brak prawa podglądu danych kadrowych (umowy o pracę) - dane nauczycieli są niedostępne."), true);
    else if (!FCanEdit)
        SetStatus(ReadOnlyText);
    LoadAll();
}

// Defined here, where TTeacherRepository is a complete type, as the deleter of the unique_ptr
// requires.
TfrmTeachers::~TfrmTeachers() = default;

// Adds the usual add, edit and delete buttons and registers them for UpdateButtons. One edit and
// one delete button are appended together, so both lists keep the same length and the same index
// means the same page. The panel is returned so that the page can put its search box beside them.
TLayoutGroup* TfrmTeachers::AddRecordTools(TLayoutGroup* APage, std::function<void()> AAdd, std::function<void()> AEdit,
                                           std::function<void()> ADelete)
{
    TLayoutGroup* tools = AddPanel(APage, TLayoutDirection::Flow);
    FAddButtons << AddButton(tools, TwText("Dodaj"), TAppIcon::aiAdd, std::move(AAdd));
    FEditButtons << AddButton(tools, TwText("Edytuj"), TAppIcon::aiEdit, std::move(AEdit));
    FDeleteButtons << AddButton(tools, TwText("Usuń"), TAppIcon::aiDelete, std::move(ADelete));
    return tools;
}

// The stretch factor gives the grid the page's spare height, while the tool panel above keeps its
// own.
TGridTableView* TfrmTeachers::AddListGrid(TLayoutGroup* APage, const QString& AHint)
{
    TGridTableView* view = AddGrid(APage, 250);
    APage->SetItemStretch(view, 1);
    SetupReadOnlyGrid(view);
    view->setToolTip(AHint);
    return view;
}

// Adds the id column before returning, so it is column 0 on each page built with this method.
// Refocus, EditFocused, DeleteFocused and UpdateButtons read the id from there, and a page must
// not insert a column ahead of it.
TGridTableView* TfrmTeachers::AddRecordGrid(TLayoutGroup* APage, const QString& AHint, std::function<void()> AEdit)
{
    TGridTableView* view = AddListGrid(APage, AHint);
    AddGridColumn(view, TwText("Id"), TGridValueType::Integer, 0, true);
    // Edit and delete depend on a focused record, so the buttons are worked out again whenever the
    // focus moves.
    view->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    // Enter is taken by every list; only the lists with an edit action open a record with it.
    BindGridActions(view, {std::move(AEdit), {}, {}});
    return view;
}

// Double use of EditTeacher is intended: the button and the grid's own edit action lead to the
// same method, so both follow the same checks. Columns are added in TTeacherColumn order.
void TfrmTeachers::BuildTeachersPage()
{
    TLayoutGroup* page = FPages[int(TTeacherTab::ttTeachers)] = AddGroup(FTabs, TwText("Nauczyciele"));
    TLayoutGroup* tools = AddRecordTools(page, [this] { AddTeacher(); }, [this] { EditTeacher(); }, [this] { DeleteTeacher(); });
    FTeacherView = AddRecordGrid(page,
                                 TwText("Dane nauczyciela umowy o pracę: tygodniowy obowiązkowy wymiar zajęć (art. 42 ust. 3 KN), miesięczna "
                                        "liczba godzin = wymiar × 4,16 (art. 35 ust. 3b), stawka za godzinę ponadwymiarową = (wynagrodzenie "
                                        "zasadnicze + dodatek za warunki pracy w warunkach trudnych lub uciążliwych) / miesięczna liczba "
                                        "godzin (ust. 3a)."),
                                 [this] { EditTeacher(); });
    new TAppGridSearch(this, tools, {FTeacherView}, 140);
    AddGridColumn(FTeacherView, TwText("Nauczyciel"), TGridValueType::String, 180);
    AddGridColumn(FTeacherView, TwText("Umowa"), TGridValueType::String, 90);
    AddGridDateColumn(FTeacherView, TwText("Od"), 90);
    AddGridDateColumn(FTeacherView, TwText("Do"), 90);
    AddGridColumn(FTeacherView, TwText("Stanowisko"), TGridValueType::String, 220);
    AddHoursColumn(FTeacherView, TwText("Wymiar (godz.)"), 80, false);
    AddGridColumn(FTeacherView, TwText("Zmiana wymiaru"), TGridValueType::String, 160);
    AddGridColumn(FTeacherView, TwText("Szkoła"), TGridValueType::String, 120);
    // An integer column is taken out of the summary by hand here, as only TwNumberColumn does it
    // through a parameter.
    ExcludeFromAutoSummary(AddGridColumn(FTeacherView, TwText("Godz. miesięcznie"), TGridValueType::Integer, 90));
    AddAmountColumn(FTeacherView, TwText("Stawka godzinowa"), 90, false);
    AddAmountColumn(FTeacherView, TwText("Dodatek za warunki pracy"), 100, false);
    AddGridColumn(FTeacherView, TwText("Moment wypłaty"), TGridValueType::String, 140);
    AddGridColumn(FTeacherView, TwText("Uwagi"), TGridValueType::String, 180);
}

// Columns follow TPlanColumn. The loop must add exactly seven day columns, or the total, load and
// extra hours would land under the wrong captions.
void TfrmTeachers::BuildPlansPage()
{
    TLayoutGroup* page = FPages[int(TTeacherTab::ttPlans)] = AddGroup(FTabs, TwText("Plan zajęć"));
    TLayoutGroup* tools = AddRecordTools(page, [this] { AddPlan(); }, [this] { EditPlan(); }, [this] { DeletePlan(); });
    FPlanView = AddRecordGrid(page,
                              TwText("Tygodniowy plan zajęć od dnia (do dnia przed kolejnym planem umowy): godziny planu ponad wymiar to "
                                     "stałe godziny ponadwymiarowe (art. 35 ust. 2 KN) - do 1/4 wymiaru, za zgodą nauczyciela do 1/2 (ust. "
                                     "1)."),
                              [this] { EditPlan(); });
    new TAppGridSearch(this, tools, {FPlanView}, 140);
    AddGridColumn(FPlanView, TwText("Nauczyciel"), TGridValueType::String, 180);
    AddGridColumn(FPlanView, TwText("Umowa"), TGridValueType::String, 90);
    AddGridDateColumn(FPlanView, TwText("Od"), 90);
    for (int day = 1; day <= 7; ++day)
        AddHoursColumn(FPlanView, TeacherWeekdayName(day), 50, false);
    AddHoursColumn(FPlanView, TwText("Razem"), 60, false);
    AddHoursColumn(FPlanView, TwText("Wymiar"), 60, false);
    AddHoursColumn(FPlanView, TwText("Ponadwymiarowe stałe"), 100, false);
    AddGridColumn(FPlanView, TwText("Uwagi"), TGridValueType::String, 180);
}

// The month's results are calculated, not entered, so the page has no record buttons and passes an
// empty edit action. Hours and amounts are summed in the footer; the load, the weekly assignment
// and the rate are not.
void TfrmTeachers::BuildMonthPage()
{
    TLayoutGroup* page = FPages[int(TTeacherTab::ttMonth)] = AddGroup(FTabs, TwText("Realizacja miesiąca"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FMonthView = AddRecordGrid(page,
                               TwText("Godziny ponadwymiarowe miesiąca według planu i kalendarza (art. 35 ust. 3d-3h KN), doraźne "
                                      "zastępstwa, stawka i kwoty składników listy płac (godziny ponadwymiarowe, doraźne zastępstwa); "
                                      "wypłata z dołu (art. 39 ust. 4 KN) - na liście płac za miesiąc z kolumny „Lista płac za”."),
                               {});
    new TAppGridSearch(this, tools, {FMonthView}, 140);
    AddLabel(tools, TwText("Godziny ponadwymiarowe i zastępstwa wypłaca się z dołu (art. 39 ust. 4 KN) - składniki listy płac za miesiąc z "
                           "kolumny „Lista płac za”."));
    AddGridColumn(FMonthView, TwText("Nauczyciel"), TGridValueType::String, 170);
    AddGridColumn(FMonthView, TwText("Umowa"), TGridValueType::String, 80);
    AddHoursColumn(FMonthView, TwText("Wymiar"), 60, false);
    AddHoursColumn(FMonthView, TwText("Przydzielone tygodniowo"), 90, false);
    AddHoursColumn(FMonthView, TwText("Ponadwymiarowe (godz.)"), 100, true);
    AddHoursColumn(FMonthView, TwText("Niezreal. - szkoła (godz.)"), 100, true);
    AddHoursColumn(FMonthView, TwText("Niezreal. - nauczyciel (godz.)"), 110, true);
    AddHoursColumn(FMonthView, TwText("Korekty (godz.)"), 80, true);
    AddHoursColumn(FMonthView, TwText("Zastępstwa (godz.)"), 90, true);
    AddHoursColumn(FMonthView, TwText("Zastępstwa w ramach wynagrodzenia (godz.)"), 110, true);
    AddAmountColumn(FMonthView, TwText("Stawka"), 70, false);
    AddAmountColumn(FMonthView, TwText("Kwota - ponadwymiarowe"), 100, true);
    AddAmountColumn(FMonthView, TwText("Kwota - zastępstwa"), 100, true);
    AddAmountColumn(FMonthView, TwText("Razem"), 90, true);
    AddGridMonthColumn(FMonthView, TwText("Lista płac za"), 90);
    AddGridColumn(FMonthView, TwText("Uwagi"), TGridValueType::String, 300);
}

// The buttons are made by hand because this page has two ways to add, one for each record type. It
// still appends one edit and one delete button, which keeps the positions that UpdateButtons
// relies on.
void TfrmTeachers::BuildRecordsPage()
{
    TLayoutGroup* page = FPages[int(TTeacherTab::ttRecords)] = AddGroup(FTabs, TwText("Zastępstwa i godziny"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FAddButtons << AddButton(tools, TwText("Dodaj zastępstwo"), TAppIcon::aiAdd, [this] { AddSubstitution(); });
    FAddButtons << AddButton(tools, TwText("Dodaj niezrealizowane / korektę"), TAppIcon::aiAdd, [this] { AddEntry(); });
    FEditButtons << AddButton(tools, TwText("Edytuj"), TAppIcon::aiEdit, [this] { EditRecord(); });
    FDeleteButtons << AddButton(tools, TwText("Usuń"), TAppIcon::aiDelete, [this] { DeleteRecord(); });
    FRecordView = AddRecordGrid(page,
                                TwText("Wpisy miesiąca: doraźne zastępstwa (art. 35 ust. 2a KN; w ramach wynagrodzenia - art. 42 ust. 2cb), "
                                       "godziny niezrealizowane z przyczyn niedotyczących nauczyciela (płatne - ust. 3e) i dotyczących "
                                       "nauczyciela (niepłatne), korekty godzin ponadwymiarowych."),
                                [this] { EditRecord(); });
    new TAppGridSearch(this, tools, {FRecordView}, 140);
    // Carries the record kind for the code and not for the reader, hence the zero width. It is a
    // number, so it is also kept out of the summary.
    ExcludeFromAutoSummary(AddGridColumn(FRecordView, TwText("Rodzaj wpisu"), TGridValueType::Integer, 0, true));
    AddGridDateColumn(FRecordView, TwText("Dzień"), 90);
    AddGridColumn(FRecordView, TwText("Nauczyciel"), TGridValueType::String, 170);
    AddGridColumn(FRecordView, TwText("Rodzaj"), TGridValueType::String, 260);
    AddHoursColumn(FRecordView, TwText("Godziny"), 70, true);
    AddGridColumn(FRecordView, TwText("Za kogo / przyczyna"), TGridValueType::String, 200);
    AddGridColumn(FRecordView, TwText("Opis"), TGridValueType::String, 220);
}

// This list has its own date range, starting with the current year, and does not follow the year
// and month combos.
void TfrmTeachers::BuildFreeDaysPage()
{
    TLayoutGroup* page = FPages[int(TTeacherTab::ttFreeDays)] = AddGroup(FTabs, TwText("Dni bez zajęć"));
    TLayoutGroup* filter = TAppDateRangeFilter::AddPanel(page);
    FFreeDates = new TAppDateRangeFilter(this, filter, TwText("Dzień:"), drpThisYear, {}, FToday);
    // A new range affects this list alone, so just the free days are read again and not the whole
    // window. The buttons are refreshed because the focused row may have gone.
    FFreeDates->OnChange = [this] {
        if (FLoading)
            return;
        LoadFreeDays();
        FillFreeDays();
        UpdateButtons();
    };
    // These are the last of the four edit and delete pairs, matching FFreeDayView at the end of
    // the array in UpdateButtons.
    TLayoutGroup* tools = AddRecordTools(page, [this] { AddFreeDay(); }, [this] { EditFreeDay(); }, [this] { DeleteFreeDay(); });
    FFreeDayView = AddRecordGrid(page,
                                 TwText("Dni bez zajęć w szkole (ferie, przerwy świąteczne, dni wolne od zajęć dydaktyczno-wychowawczych) - "
                                        "dni, w których nie zaplanowano zajęć, pomniejszają podstawę godzin ponadwymiarowych (art. 35 ust. "
                                        "3f KN)."),
                                 [this] { EditFreeDay(); });
    new TAppGridSearch(this, tools, {FFreeDayView}, 140);
    AddGridDateColumn(FFreeDayView, TwText("Od"), 90);
    AddGridDateColumn(FFreeDayView, TwText("Do"), 90);
    AddGridColumn(FFreeDayView, TwText("Liczba dni"), TGridValueType::Integer, 70);
    AddGridColumn(FFreeDayView, TwText("Rodzaj"), TGridValueType::String, 220);
    AddGridColumn(FFreeDayView, TwText("Opis"), TGridValueType::String, 220);
    AddGridColumn(FFreeDayView, TwText("Uwagi"), TGridValueType::String, 220);
}

// ---- the month and the lists -------------------------------------------------------------------------------

int TfrmTeachers::SelectedYear() const
{
    bool ok = false;
    const int year = FYear->currentText().toInt(&ok);
    if (ok)
        return year;
    int y = 0, m = 0, d = 0;
    DecodeDate(FToday, y, m, d);
    return y;
}

// Returns 1 to 12. With no selection the index is -1 and the month of FToday is used instead.
int TfrmTeachers::SelectedMonth() const
{
    const int index = FMonth->currentIndex();
    if (index >= 0 && index < 12)
        return index + 1;
    int y = 0, m = 0, d = 0;
    DecodeDate(FToday, y, m, d);
    return m;
}

// Moves the window to another month with a single load. A year not in the list is appended first,
// because findText would otherwise give -1 and clear the selection. AMonth must be 1 to 12.
void TfrmTeachers::SetMonth(int AYear, int AMonth)
{
    FLoading = true;
    const QString year = QString::number(AYear);
    if (FYear->findText(year) < 0)
        FYear->addItem(year);
    FYear->setCurrentIndex(FYear->findText(year));
    FMonth->setCurrentIndex(AMonth - 1);
    FLoading = false;
    LoadAll();
}

// An emptied date field gives 0, which is replaced with FToday, so rates and new records have a
// real day to work with.
TDateTime TfrmTeachers::StatusDate() const
{
    const TDateTime day = DateEditValue(FDate);
    return day != 0 ? day : FToday;
}

// Shared by LoadAll and the range filter. Without the view right the list becomes empty and the
// repository is not called.
void TfrmTeachers::LoadFreeDays()
{
    const TAppDateRange range = FFreeDates->Range();
    FFreeDays = FCanView ? FTeachers->GetFreeDays(FCompany.Id, range.DateFrom, range.DateTo) : TTeacherFreeDays();
}

// Rereads all lists and redraws all pages; the actions call it after a write, since one changed
// plan or entry can alter the calculated month too. Clearing comes first, so a user without the
// view right sees empty grids.
void TfrmTeachers::LoadAll()
{
    FTeacherList.clear();
    FPlans.clear();
    FMonths.clear();
    FEntries.clear();
    FSubstitutions.clear();
    FFreeDays.clear();
    FHolidayList.clear();
    if (FCanView) {
        const int year = SelectedYear(), month = SelectedMonth();
        // The last day comes from the calendar, so February 2024 is read from the 1st to the 29th.
        // Entries and substitutions are limited to this span, while teachers and plans are not.
        const TDateTime first = EncodeDate(year, month, 1), last = EncodeDate(year, month, QDate(year, month, 1).daysInMonth());
        FTeacherList = FTeachers->GetTeachers(FCompany.Id, 0);
        FPlans = FTeachers->GetPlans(FCompany.Id, 0);
        FMonths = FTeachers->CompanyMonth(FCompany.Id, year, month);
        FEntries = FTeachers->GetEntries(FCompany.Id, first, last, 0);
        FSubstitutions = FTeachers->GetSubstitutions(FCompany.Id, first, last, 0);
        LoadFreeDays();
        FHolidayList = FTeachers->GetHolidays(FCompany.Id, 0, 0);
    }
    // Filling starts only after all lists are read, because FillPlans looks up loads in
    // FTeacherList. UpdateButtons comes last, as it depends on the rows that end up focused.
    FillTeachers();
    FillPlans();
    FillMonth();
    FillRecords();
    FillCardChoice();
    FillFreeDays();
    FillHolidayChoice();
    UpdateButtons();
}

// Works out the rate shown in the teacher list. The contract must be present in AContracts, as the
// index is used without a check; FillTeachers tests this before calling.
Currency TfrmTeachers::HourRateOf(const TTeacherContract& ATeacher, const TEmploymentContracts& AContracts)
{
    const int index = RecordIndexOfId(AContracts, ATeacher.ContractId);
    // Terms are taken for the status date if the teacher data is in force then, otherwise for its
    // first day. Data valid from 1 September viewed on 15 June therefore uses the terms of 1
    // September.
    const TDateTime day = TeacherContractActiveOn(ATeacher, StatusDate()) ? StatusDate() : ATeacher.DateFrom;
    Currency salary = ATeacher.BasicSalary;
    // A salary entered with the teacher data takes precedence. Zero or less counts as not entered,
    // and the full-time salary is then derived from the contract's terms on the chosen day.
    if (salary <= Currency())
        salary = TeacherFullTimeSalary(FRepository->TermsOn(AContracts[index], day));
    // The allowance enters the rate only when the record says so; otherwise zero is passed,
    // although the allowance column still shows the amount.
    return TeacherHourRate(salary, ATeacher.AllowanceInRate ? ATeacher.ConditionsAllowance : Currency(), TeacherMonthlyHours(ATeacher));
}

void TfrmTeachers::FillTeachers()
{
    // Read once per fill and shared by all rows. The callback captures it by reference, which
    // works because the rows are filled before this method ends.
    const TEmploymentContracts contracts = FCanView ? FTeachers->Contracts(FCompany.Id) : TEmploymentContracts();
    FillGridRecords(FTeacherView, FTeacherList, [&](int ARow, const TTeacherContract& T) {
        TGridTableView* v = FTeacherView;
        SetGridValue(v, ARow, tcPerson, T.PersonName);
        SetGridValue(v, ARow, tcContract, T.ContractNumber);
        SetGridDate(v, ARow, tcFrom, T.DateFrom);
        SetGridDate(v, ARow, tcTo, T.DateTo);
        // A post name typed in the record wins over the standard text of the post type.
        SetGridValue(v, ARow, tcPost, T.PostName.isEmpty() ? TeacherPostText(T.Post) : T.PostName);
        SetGridValue(v, ARow, tcPensum, QVariant::fromValue(T.Pensum));
        SetGridValue(v, ARow, tcChange, T.PensumChange == TTeacherPensumChange::tpcNone ? QString() : TeacherPensumChangeText(T.PensumChange));
        SetGridValue(v, ARow, tcSchool, TwText(T.School == TTeacherSchool::tsHolidays ? "z feriami" : "bez ferii"));
        SetGridValue(v, ARow, tcMonthly, TeacherMonthlyHours(T));
        // The cell stays empty when the contract is not in the list. This test also protects
        // HourRateOf, which would otherwise index the list with -1.
        SetGridValue(v, ARow, tcRate,
                     RecordIndexOfId(contracts, T.ContractId) >= 0 ? QVariant::fromValue(HourRateOf(T, contracts)) : QVariant());
        SetGridValue(v, ARow, tcAllowance, QVariant::fromValue(T.ConditionsAllowance));
        SetGridValue(v, ARow, tcPay, TwText(T.PayMonth == TTeacherPayMonth::tpmNext ? "następny miesiąc" : "ten sam miesiąc"));
        SetGridValue(v, ARow, tcNotes, T.Notes);
    });
}

// Combines each plan with the load from FTeacherList to show the hours above it, so the teacher
// list has to be current before this runs.
void TfrmTeachers::FillPlans()
{
    FillGridRecords(FPlanView, FPlans, [&](int ARow, const TTeacherPlan& P) {
        TGridTableView* v = FPlanView;
        SetGridValue(v, ARow, pcPerson, P.PersonName);
        SetGridValue(v, ARow, pcContract, P.ContractNumber);
        SetGridDate(v, ARow, pcFrom, P.DateFrom);
        // Hours is indexed by weekday from 1 to 7, so day 1 goes to column 4 and day 7 to column
        // 10.
        for (int day = 1; day <= 7; ++day)
            SetGridValue(v, ARow, pcMonday + day - 1, QVariant::fromValue(P.Hours[day]));
        SetGridValue(v, ARow, pcTotal, QVariant::fromValue(TeacherPlanWeekTotal(P)));
        // The load in force on the plan's first day, else the contract's last teacher data.
        int index = FindActiveTeacherContract(FTeacherList, P.ContractId, P.DateFrom);
        // Walks the list backwards and stops at the first match, because index is then no longer
        // negative. With five teacher records, i = 0 looks at element 4, i = 1 at element 3, and
        // so on. The loop is skipped when a load in force was already found.
        for (int i = 0; index < 0 && i < FTeacherList.size(); ++i)
            if (FTeacherList[FTeacherList.size() - 1 - i].ContractId == P.ContractId)
                index = FTeacherList.size() - 1 - i;
        // A plan whose contract has no teacher data gets a load of zero, and the extra hours are
        // then computed against that zero.
        const Currency pensum = index >= 0 ? FTeacherList[index].Pensum : Currency();
        SetGridValue(v, ARow, pcPensum, QVariant::fromValue(pensum));
        SetGridValue(v, ARow, pcExtra, QVariant::fromValue(TeacherPlanExtraHours(P, pensum)));
        SetGridValue(v, ARow, pcNotes, P.Notes);
    });
}

// Writes one row per contract and adds up the totals for the summary line in the same pass. The
// focused contract is remembered by id, because row numbers can change after a reload.
void TfrmTeachers::FillMonth()
{
    const qint32 focused = FocusedGridInt(FMonthView, 0);
    FMonthView->BeginUpdate();
    SetGridRowCount(FMonthView, FMonths.size());
    Currency extra, substitutions, total;
    for (int i = 0; i < FMonths.size(); ++i) {
        const TTeacherMonth& M = FMonths[i];
        TGridTableView* v = FMonthView;
        SetGridValue(v, i, mcId, M.ContractId);
        SetGridValue(v, i, mcPerson, M.PersonName);
        SetGridValue(v, i, mcContract, M.ContractNumber);
        SetGridValue(v, i, mcPensum, QVariant::fromValue(M.Teacher.Pensum));
        SetGridValue(v, i, mcAssigned, QVariant::fromValue(M.WeeklyAssigned));
        SetGridValue(v, i, mcExtra, QVariant::fromValue(M.ExtraHours));
        SetGridValue(v, i, mcSchoolLost, QVariant::fromValue(M.SchoolLost));
        SetGridValue(v, i, mcTeacherLost, QVariant::fromValue(M.TeacherLost));
        SetGridValue(v, i, mcCorrections, QVariant::fromValue(M.Corrections));
        SetGridValue(v, i, mcSubstitutions, QVariant::fromValue(M.SubstitutionHours));
        SetGridValue(v, i, mcWithinPay, QVariant::fromValue(M.SubstitutionWithinPay));
        SetGridValue(v, i, mcRate, QVariant::fromValue(M.HourRate));
        SetGridValue(v, i, mcExtraAmount, QVariant::fromValue(M.ExtraAmount));
        SetGridValue(v, i, mcSubstitutionAmount, QVariant::fromValue(M.SubstitutionAmount));
        SetGridValue(v, i, mcTotal, QVariant::fromValue(TeacherMonthTotal(M)));
        int payYear = 0, payMonth = 0;
        // Year and month are both returned, since hours paid in the following month can fall in
        // the next year: a December paid in January.
        TeacherMonthPayrollMonth(M, payYear, payMonth);
        SetGridMonth(v, i, mcPayMonth, payYear, payMonth);
        SetGridValue(v, i, mcNotes, TeacherMonthWarningText(M));
        extra += M.ExtraHours;
        substitutions += M.SubstitutionHours;
        total += TeacherMonthTotal(M);
    }
    FMonthView->EndUpdate();
    // Zero means that no row was focused before, so there is nothing to return to. The row is
    // searched for after EndUpdate, when the new rows are in place.
    if (focused != 0)
        LocateGridRow(FMonthView, focused, 0);
    // The summary names the chosen month and the totals added above. Without the view right it is
    // empty rather than a line of zeros. The tooltip repeats it for a label too narrow to show the
    // whole text.
    const QString summary = FCanView ? Format(TwText("%s: nauczycieli %d, godziny ponadwymiarowe %s, zastępstwa %s, do wypłaty %s."),
                                              MonthYearText(SelectedYear(), SelectedMonth()), int(FMonths.size()), TeacherHoursText(extra),
                                              TeacherHoursText(substitutions), FormatZloty(total))
                                     : QString();
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
}

// Reads the id and kind of the focused row into the two references. Both are set to 0 and false is
// returned when no row is focused, so callers need not initialise them for that case.
bool TfrmTeachers::FocusedRecord(qint32& AId, int& AKind) const
{
    const int row = FocusedGridRow(FRecordView);
    AId = row >= 0 ? GetGridValue(FRecordView, row, rcId).toInt() : 0;
    AKind = row >= 0 ? GetGridValue(FRecordView, row, rcKind).toInt() : 0;
    return AId != 0;
}

// Shows two lists in one grid, substitutions first and entries after them: with three
// substitutions the first entry is in row 3. The focus is saved before the rows are overwritten,
// as it is read from the grid itself.
void TfrmTeachers::FillRecords()
{
    qint32 focusedId = 0;
    int focusedKind = 0;
    FocusedRecord(focusedId, focusedKind);
    TGridTableView* v = FRecordView;
    v->BeginUpdate();
    SetGridRowCount(v, FSubstitutions.size() + FEntries.size());
    int row = 0, focus = -1;
    for (const TTeacherSubstitution& S : FSubstitutions) {
        SetGridValue(v, row, rcId, S.Id);
        SetGridValue(v, row, rcKind, RecordSubstitution);
        SetGridDate(v, row, rcDay, S.Date);
        SetGridValue(v, row, rcPerson, S.PersonName);
        SetGridValue(v, row, rcText, SubstitutionKindText(S));
        SetGridValue(v, row, rcHours, QVariant::fromValue(S.Hours));
        SetGridValue(v, row, rcAbsent, S.AbsentName);
        SetGridValue(v, row, rcDescription, S.Description);
        // Id and kind are compared together, because a substitution and an entry come from
        // separate lists and may have the same id. With the id alone, the focus could jump from
        // entry 7 to substitution 7.
        if (S.Id == focusedId && focusedKind == RecordSubstitution)
            focus = row;
        ++row;
    }
    for (const TTeacherEntry& E : FEntries) {
        SetGridValue(v, row, rcId, E.Id);
        SetGridValue(v, row, rcKind, RecordEntry);
        SetGridDate(v, row, rcDay, E.Date);
        SetGridValue(v, row, rcPerson, E.PersonName);
        SetGridValue(v, row, rcText, TeacherEntryKindText(E.Kind));
        SetGridValue(v, row, rcHours, QVariant::fromValue(E.Hours));
        // Only the two kinds of lost hours have a reason worth showing; for other kinds, such as
        // corrections, the cell is left empty.
        const bool lost = E.Kind == TTeacherEntryKind::tekSchoolLost || E.Kind == TTeacherEntryKind::tekTeacherLost;
        SetGridValue(v, row, rcAbsent, lost ? TeacherLostReasonText(E.Reason) : QString());
        SetGridValue(v, row, rcDescription, E.Description);
        if (E.Id == focusedId && focusedKind == RecordEntry)
            focus = row;
        ++row;
    }
    v->EndUpdate();
    // If the record is no longer in the lists, for instance after a delete, focus is still -1 and
    // the grid's own focus is left alone.
    if (focus >= 0)
        v->SetFocusedRow(focus);
}

void TfrmTeachers::FillFreeDays()
{
    FillGridRecords(FFreeDayView, FFreeDays, [&](int ARow, const TTeacherFreeDay& D) {
        TGridTableView* v = FFreeDayView;
        SetGridDate(v, ARow, fcFrom, D.DateFrom);
        SetGridDate(v, ARow, fcTo, D.DateTo);
        SetGridValue(v, ARow, fcDays, TeacherFreeDayLength(D));
        SetGridValue(v, ARow, fcKind, TeacherFreeDayKindText(D.Kind));
        SetGridValue(v, ARow, fcDescription, D.Description);
        SetGridValue(v, ARow, fcNotes, D.Notes);
    });
}

// Adding needs the edit right, while editing needs just the view right and a focused record, since
// the editors also open for viewing. Deleting needs its own right and a focused record.
void TfrmTeachers::UpdateButtons()
{
    for (QPushButton* b : FAddButtons)
        b->setEnabled(FCanEdit);
    // The order must match the order in which the pages add their buttons: teachers, plans,
    // records, free days. The month grid is absent because its page has no such buttons. A page
    // that adds another edit button needs its grid in the same position here, or the loop reads
    // past the array.
    const TGridTableView* views[] = {FTeacherView, FPlanView, FRecordView, FFreeDayView};
    for (int i = 0; i < FEditButtons.size(); ++i) {
        const bool focused = FocusedGridInt(views[i], 0) != 0;
        FEditButtons[i]->setEnabled(FCanView && focused);
        FDeleteButtons[i]->setEnabled(FCanDelete && focused);
    }
}

// Searches the children of FTabs for the tab control and gives nullptr if there is none, which
// SelectedContractId checks.
QTabWidget* TfrmTeachers::TabWidget() const
{
    return FTabs->findChild<QTabWidget*>();
}

// Suggests a contract for a new substitution or entry. The focused month row counts first while
// the month tab is open; on other tabs the focused teacher comes first and the month row is the
// fallback. The result is 0 when neither is focused.
qint32 TfrmTeachers::SelectedContractId() const
{
    const qint32 month = FocusedGridInt(FMonthView, 0);
    const QTabWidget* tabs = TabWidget();
    if (tabs && tabs->currentIndex() == int(TTeacherTab::ttMonth) && month != 0)
        return month;
    const int teacher = RecordIndexOfId(FTeacherList, FocusedGridInt(FTeacherView, 0));
    if (teacher >= 0 && FTeacherList[teacher].ContractId != 0)
        return FTeacherList[teacher].ContractId;
    return month;
}

// Keeps a new record inside the month on view: on 14 May with May chosen it is 14 May, with March
// chosen it is 1 March.
TDateTime TfrmTeachers::DefaultDay() const
{
    return InChosenMonth(FToday) ? FToday : EncodeDate(SelectedYear(), SelectedMonth(), 1);
}

// Year and month must both agree, so May of last year is not taken for May of this year.
bool TfrmTeachers::InChosenMonth(TDateTime ADay) const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return y == SelectedYear() && m == SelectedMonth();
}

// The buttons are updated here as well, so they are right even if finding the row did not move the
// focus.
void TfrmTeachers::Refocus(TGridTableView* AView, qint32 AId)
{
    LocateGridRow(AView, AId, 0);
    UpdateButtons();
}

// ---- the actions -------------------------------------------------------------------------------------------

bool TfrmTeachers::RequireEdit()
{
    if (!FCanEdit)
        SetStatus(ReadOnlyText, true);
    return FCanEdit;
}

// The message depends on what is lacking: a user who may edit is told about the delete right,
// anyone else gets the general read-only text.
bool TfrmTeachers::RequireDelete()
{
    if (!FCanDelete)
        SetStatus(FCanEdit ? TwText("Usuwanie wymaga prawa usuwania umów o pracę.") : ReadOnlyText, true);
    return FCanDelete;
}

// The record is already stored when this is called. A warning does not undo the save; it is added
// to the confirmation and the status is flagged so that it is noticed.
void TfrmTeachers::ShowSavedStatus(const QString& AText, const QString& AWarning)
{
    if (AWarning.isEmpty())
        SetStatus(AText);
    else
        SetStatus(AText + TwText(" Uwaga: ") + AWarning, true);
}

// Finishes a successful save: reload, focus the saved row, then set the status. The reload has to
// come first, or a new id would not yet be in the grid. AReload is false when the caller has
// already caused the list to be read again. The constant true lets actions end with a single
// return.
bool TfrmTeachers::ShowSaved(TGridTableView* AView, qint32 AId, const QString& AStatus, bool AReload)
{
    if (AReload)
        LoadAll();
    Refocus(AView, AId);
    SetStatus(AStatus);
    return true;
}

// Common path of the edit actions for lists whose records have an Id. The result is true only
// after an accepted edit by a user with the edit right.
template <class TRecord>
bool TfrmTeachers::EditFocused(const QList<TRecord>& ARecords, TGridTableView* AView, const std::function<bool(TRecord&)>& AEditor,
                               const QString& AMissing, const QString& ADone)
{
    if (!FCanView)
        return false;
    const int i = RecordIndexOfId(ARecords, FocusedGridInt(AView, 0));
    if (i < 0) {
        SetStatus(AMissing, true);
        return false;
    }
    // The editor works on a copy, so cancelling leaves the loaded list and the grid as they were.
    TRecord record = ARecords[i];
    // Without the edit right the editor still opens for viewing, but whatever it returns is not
    // treated as a save, so no reload or saved message follows.
    if (!AEditor(record) || !FCanEdit)
        return false;
    return ShowSaved(AView, record.Id, ADone);
}

// Common path of the delete actions: check the right, find the focused record, ask, delete,
// reload. AQuestion and ADelete both receive the same copied record.
template <class TRecord>
bool TfrmTeachers::DeleteFocused(const QList<TRecord>& ARecords, TGridTableView* AView, const QString& AMissing,
                                 const std::function<QString(const TRecord&)>& AQuestion,
                                 const std::function<void(const TRecord&)>& ADelete, const QString& ADone)
{
    if (!RequireDelete())
        return false;
    const int i = RecordIndexOfId(ARecords, FocusedGridInt(AView, 0));
    if (i < 0) {
        SetStatus(AMissing, true);
        return false;
    }
    // A copy is needed here, because the reload started by RunDelete clears the list that the
    // element lives in. The lambda refers to this local, so it must not be kept beyond the call.
    const TRecord record = ARecords[i];
    return RunDelete(AQuestion(record), [&] { ADelete(record); }, ADone);
}

// Selects an entry without waking the change handlers. The earlier value of FLoading is put back
// on leaving, so a call made during a load does not end the quiet state too soon. A negative
// index, as from a failed search, changes nothing and returns false.
bool TfrmTeachers::SelectQuietly(TFilterComboBox* ACombo, int AIndex)
{
    if (AIndex < 0)
        return false;
    const QScopedValueRollback<bool> quiet(FLoading, true);
    ACombo->setCurrentIndex(AIndex);
    return true;
}

// Hands the question, the write, the reload and the closing message over together, so all deletes
// in this window are confirmed and followed by LoadAll in the same way.
bool TfrmTeachers::RunDelete(const QString& AQuestion, const std::function<void()>& ADelete, const QString& ADone)
{
    return ConfirmedPayrollWrite(*this, FConfirm, AQuestion, ADelete, [this] { LoadAll(); }, ADone);
}

// With a teacher focused, the new record starts as a copy of it, which fits a change of load
// within the same contract. Without one it starts from the defaults of NewTeacherContract.
bool TfrmTeachers::AddTeacher()
{
    if (!RequireEdit())
        return false;
    const int focused = RecordIndexOfId(FTeacherList, FocusedGridInt(FTeacherView, 0));
    TTeacherContract t = NewTeacherContract(FCompany.Id, 0, 0, StatusDate());
    if (focused >= 0) {
        t = FTeacherList[focused];
        // Id 0 marks the copy as new; keeping the old id would make it pass for the existing
        // record. It starts on the status date with no end date, whatever period the original
        // covered.
        t.Id = 0;
        t.DateFrom = StatusDate();
        t.DateTo = 0;
    }
    // An accepted dialog is not enough: the id must have been filled in as well. An id still at 0
    // means nothing was stored that could be focused.
    if (!FContractEditor(t) || t.Id == 0)
        return false;
    return ShowSaved(FTeacherView, t.Id, Format(TwText("Zapisano dane nauczyciela: %s."), t.PersonName));
}

bool TfrmTeachers::EditTeacher()
{
    return EditFocused(FTeacherList, FTeacherView, FContractEditor, TwText("Zaznacz nauczyciela na liście."),
                       TwText("Zapisano zmiany danych nauczyciela."));
}

bool TfrmTeachers::DeleteTeacher()
{
    // The record type is named explicitly because it cannot be deduced from lambdas passed as
    // std::function parameters. EditFocused needs no such help, as it receives the std::function
    // members themselves.
    return DeleteFocused<TTeacherContract>(
        FTeacherList, FTeacherView, TwText("Zaznacz nauczyciela na liście."),
        [](const TTeacherContract& t) {
            return Format(TwText("Usunąć dane nauczyciela: %s od %s? Plan zajęć i wpisy realizacji umowy zostają."), t.PersonName,
                          DateToText(t.DateFrom));
        },
        [this](const TTeacherContract& t) { FTeachers->DeleteTeacher(t.Id); }, TwText("Usunięto dane nauczyciela."));
}

// Starts from the focused plan if there is one, so that a changed timetable needs only its
// differences entered. Otherwise the person and contract come from the focused teacher, or are
// left at 0 for the editor.
bool TfrmTeachers::AddPlan()
{
    if (!RequireEdit())
        return false;
    const int focused = RecordIndexOfId(FPlans, FocusedGridInt(FPlanView, 0));
    TTeacherPlan p;
    if (focused >= 0) {
        p = FPlans[focused];
        // Id 0 makes it a new plan, and the status date becomes its first day while the copied
        // hours stay.
        p.Id = 0;
        p.DateFrom = StatusDate();
    } else {
        const int teacher = RecordIndexOfId(FTeacherList, FocusedGridInt(FTeacherView, 0));
        p = teacher >= 0 ? NewTeacherPlan(FCompany.Id, FTeacherList[teacher].PersonId, FTeacherList[teacher].ContractId, StatusDate())
                         : NewTeacherPlan(FCompany.Id, 0, 0, StatusDate());
    }
    if (!FPlanEditor(p) || p.Id == 0)
        return false;
    return ShowSaved(FPlanView, p.Id, Format(TwText("Zapisano plan zajęć: %s od %s."), p.PersonName, DateToText(p.DateFrom)));
}

bool TfrmTeachers::EditPlan()
{
    return EditFocused(FPlans, FPlanView, FPlanEditor, TwText("Zaznacz plan zajęć na liście."), TwText("Zapisano zmiany planu zajęć."));
}

bool TfrmTeachers::DeletePlan()
{
    return DeleteFocused<TTeacherPlan>(
        FPlans, FPlanView, TwText("Zaznacz plan zajęć na liście."),
        [](const TTeacherPlan& p) { return Format(TwText("Usunąć plan zajęć: %s od %s?"), p.PersonName, DateToText(p.DateFrom)); },
        [this](const TTeacherPlan& p) { FTeachers->DeletePlan(p.Id); }, TwText("Usunięto plan zajęć."));
}

// Proposes the contract and day from the current view, then makes sure the saved record is
// visible, even if the user chose a date in another month.
bool TfrmTeachers::AddSubstitution()
{
    if (!RequireEdit())
        return false;
    TTeacherSubstitution s = NewTeacherSubstitution(FCompany.Id, 0, SelectedContractId(), DefaultDay());
    if (!FSubstitutionEditor(s) || s.Id == 0)
        return false;
    // Both branches load the data once. With March on view and a substitution saved for 2 April,
    // SetMonth switches to April and reloads; within March a plain LoadAll is enough.
    if (InChosenMonth(s.Date))
        LoadAll();
    else {
        int y = 0, m = 0, d = 0;
        DecodeDate(s.Date, y, m, d);
        SetMonth(y, m);
    }
    // Set after the reload, with the warning asked for the record as it was finally saved, not as
    // it was proposed.
    ShowSavedStatus(Format(TwText("Zapisano zastępstwo: %s, %s godz."), s.PersonName, TeacherHoursText(s.Hours)),
                    FTeachers->SubstitutionWarning(s));
    return true;
}

// Works like AddSubstitution, with one hour lost on the school's side as the proposal that the
// editor can change.
bool TfrmTeachers::AddEntry()
{
    if (!RequireEdit())
        return false;
    TTeacherEntry e = NewTeacherEntry(FCompany.Id, 0, SelectedContractId(), DefaultDay(), TTeacherEntryKind::tekSchoolLost);
    e.Hours = Currency::FromInt(1);
    if (!FEntryEditor(e) || e.Id == 0)
        return false;
    // The date is split up before the month check because the year is needed again below for the
    // holiday work warning.
    int y = 0, m = 0, d = 0;
    DecodeDate(e.Date, y, m, d);
    if (InChosenMonth(e.Date))
        LoadAll();
    else
        SetMonth(y, m);
    // Only holiday work has a check that spans a year; it is asked for the year of the entry,
    // which may differ from the year on view before the save.
    ShowSavedStatus(Format(TwText("Zapisano wpis realizacji: %s."), e.PersonName),
                    e.Kind == TTeacherEntryKind::tekHolidayWork ? FTeachers->HolidayWorkWarning(FCompany.Id, e.PersonId, y) : QString());
    return true;
}

// Cannot use EditFocused, as the grid holds two record types. The kind of the focused row decides
// which list and editor are used, and both branches join again at the reload.
bool TfrmTeachers::EditRecord()
{
    if (!FCanView)
        return false;
    qint32 id = 0;
    int kind = 0;
    if (!FocusedRecord(id, kind)) {
        SetStatus(TwText("Zaznacz wpis na liście."), true);
        return false;
    }
    QString warning;
    if (kind == RecordSubstitution) {
        const int i = RecordIndexOfId(FSubstitutions, id);
        if (i < 0)
            return false;
        TTeacherSubstitution s = FSubstitutions[i];
        // As in EditFocused, a user with the view right alone can open the record, but the method
        // then ends without a reload or message.
        if (!FSubstitutionEditor(s) || !FCanEdit)
            return false;
        warning = FTeachers->SubstitutionWarning(s);
    } else {
        const int i = RecordIndexOfId(FEntries, id);
        if (i < 0)
            return false;
        TTeacherEntry e = FEntries[i];
        if (!FEntryEditor(e) || !FCanEdit)
            return false;
        int y = 0, m = 0, d = 0;
        DecodeDate(e.Date, y, m, d);
        if (e.Kind == TTeacherEntryKind::tekHolidayWork)
            warning = FTeachers->HolidayWorkWarning(FCompany.Id, e.PersonId, y);
    }
    // The chosen month is kept, so a record whose date was moved to another month is no longer
    // listed after this.
    LoadAll();
    ShowSavedStatus(TwText("Zapisano zmiany wpisu."), warning);
    return true;
}

// Looks the record up by kind as EditRecord does, but needs the delete right from the start, since
// there is nothing to view.
bool TfrmTeachers::DeleteRecord()
{
    if (!RequireDelete())
        return false;
    qint32 id = 0;
    int kind = 0;
    if (!FocusedRecord(id, kind)) {
        SetStatus(TwText("Zaznacz wpis na liście."), true);
        return false;
    }
    if (kind == RecordSubstitution) {
        const int i = RecordIndexOfId(FSubstitutions, id);
        if (i < 0)
            return false;
        // Copied for the same reason as in DeleteFocused: the reload clears FSubstitutions, while
        // the question and the delete still need the record's values.
        const TTeacherSubstitution s = FSubstitutions[i];
        return RunDelete(Format(TwText("Usunąć zastępstwo: %s, %s?"), s.PersonName, DateToText(s.Date)),
                         [&] { FTeachers->DeleteSubstitution(s.Id); }, TwText("Usunięto wpis."));
    }
    const int i = RecordIndexOfId(FEntries, id);
    if (i < 0)
        return false;
    const TTeacherEntry e = FEntries[i];
    return RunDelete(Format(TwText("Usunąć wpis realizacji: %s, %s?"), e.PersonName, DateToText(e.Date)),
                     [&] { FTeachers->DeleteEntry(e.Id); }, TwText("Usunięto wpis."));
}

// Proposes a single day, the status date as both start and end. A saved record outside the
// filtered range would not be listed, so the range is opened in that case.
bool TfrmTeachers::AddFreeDay()
{
    if (!RequireEdit())
        return false;
    TTeacherFreeDay d = NewTeacherFreeDay(FCompany.Id, StatusDate(), StatusDate());
    if (!FFreeDayEditor(d) || d.Id == 0)
        return false;
    const TAppDateRange range = FFreeDates->Range();
    // A bound of 0 means open on that side, and only the first day of the record is compared. With
    // a range of 1 January to 31 December 2025, days starting on 2 January 2026 are outside.
    const bool inRange = (range.DateFrom == 0 || d.DateFrom >= range.DateFrom) && (range.DateTo == 0 || d.DateFrom <= range.DateTo);
    if (!inRange)
        FFreeDates->SetRange(TAppDateRange::All());
    // When the range was just widened, AReload is false and reading the list is left to the
    // filter's OnChange handler.
    return ShowSaved(FFreeDayView, d.Id, Format(TwText("Zapisano dni bez zajęć: %s."), d.Description), inRange);
}

bool TfrmTeachers::EditFreeDay()
{
    return EditFocused(FFreeDays, FFreeDayView, FFreeDayEditor, TwText("Zaznacz dni bez zajęć na liście."),
                       TwText("Zapisano zmiany dni bez zajęć."));
}

bool TfrmTeachers::DeleteFreeDay()
{
    // The question names both dates, because a record may cover a whole period and all its days go
    // with it.
    return DeleteFocused<TTeacherFreeDay>(
        FFreeDays, FFreeDayView, TwText("Zaznacz dni bez zajęć na liście."),
        [](const TTeacherFreeDay& d) {
            return Format(TwText("Usunąć dni bez zajęć: %s (%s - %s)?"), d.Description, DateToText(d.DateFrom), DateToText(d.DateTo));
        },
        [this](const TTeacherFreeDay& d) { FTeachers->DeleteFreeDay(d.Id); }, TwText("Usunięto dni bez zajęć."));
}
