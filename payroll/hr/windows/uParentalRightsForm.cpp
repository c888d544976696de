/*
 * Shows a company's parental rights data as of one chosen day, on an employee summary tab and four
 * record tabs. LoadAll reads employees, contracts and records into FEmployees, FContracts and
 * FData, and the Fill methods derive the grids from those and from StatusDate. Adding and editing
 * run through editor functions that open a dialog and reload everything after a save, while
 * deleting goes through a confirmed write. Pages, grids and buttons sit in arrays indexed by
 * TParentalTab, so the pages must be built before anything is loaded.
 */
#include "payroll/hr/windows/uParentalRightsForm.h"
#include "payroll/contracts/windows/uContractFormParts.h"

#include "payroll/hr/windows/uParentalRecordForm.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppBodyTabs.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QString PrwTitle = QStringLiteral("Uprawnienia rodzicielskie");
// Serves both as a neutral note when the window opens and as the error text when a change is
// refused.
const QString PrwReadOnly = QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę.");
const QString PrwNoRow = QStringLiteral("Zaznacz wpis na liście.");

// Column 0 of each grid holds the record id, which the selection code reads as a plain 0. The
// other values must follow the order of the AddGridColumn calls in the Build methods: ecWorkTime
// is 2 because its column is added second, after ecName. Inserting a column means changing both
// places, otherwise values land under the wrong heading.
enum TEmployeeColumn { ecId, ecName, ecWorkTime, ecProtection, ecExpectedBirth, ecBreaks, ecBreakMinutes, ecChildren, ecConsents, ecNotes };
enum TPregnancyColumn { pcId, pcName, pcFrom, pcTo, pcExpected, pcCertificate, pcState, pcNotes };
enum TBreastfeedingColumn { bcId, bcName, bcFrom, bcTo, bcChildren, bcStatement, bcBreaks, bcState, bcNotes };
enum TChildColumn { ccId, ccName, ccFirstName, ccBirth, ccAge, ccProtection, ccOtherParent, ccNotes };
enum TConsentColumn { kcId, kcName, kcKind, kcFrom, kcTo, kcFiled, kcRevoked, kcState, kcNotes };

} // namespace

// The order matters: the store and the editors come first, then the pages, then the search box
// that needs their grids, then the start date, and the first load last.
TfrmParentalRights::TfrmParentalRights(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                       const TPayrollAccess& AAccess, TDateTime AToday)
    : TPayrollEmploymentForm(AOwner, PrwTitle, ARepository, ACompany, AAccess, AToday, QStringLiteral("Okno uprawnień rodzicielskich wymaga repozytorium kadr i płac."))
{
    SetTitle(PrwTitle, Format(QStringLiteral("%s (NIP %s) - ciąża, karmienie piersią, dzieci, zgody pracowników"), ACompany.ShortName,
                              ACompany.NipText()));
    FRights = std::make_unique<TParentalRightsRepository>(ARepository);

    // The editors take the record by reference, so what the dialog writes back, a new Id included,
    // is visible to AddWith and EditWith. The lambdas read FRights and FCanEdit when they are
    // called, not when they are created.
    FChildEditor = [this](TEmployeeChild& A) { return TfrmEmployeeChild::Execute(FRights.get(), A, FAccess.UserName, FCanEdit); };
    FPregnancyEditor = [this](TPregnancyPeriod& A) { return TfrmPregnancyPeriod::Execute(FRights.get(), A, FAccess.UserName, FCanEdit); };
    FBreastfeedingEditor = [this](TBreastfeedingPeriod& A) {
        return TfrmBreastfeedingPeriod::Execute(FRights.get(), A, FAccess.UserName, FCanEdit);
    };
    FConsentEditor = [this](TParentalConsent& A) { return TfrmParentalConsent::Execute(FRights.get(), A, FAccess.UserName, FCanEdit); };

    resize(1100, 600);
    FLoading = true;
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    FDate = AddDate(top, QStringLiteral("Stan na dzień:"));
    AddButton(top, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });

    FTabs = AddBodyTabs(this);
    BuildEmployeesPage();
    BuildRecordPage(TParentalTab::ptPregnancy, QStringLiteral("Ciąża"),
                    QStringLiteral("Okresy ciąży: art. 178 § 1 KP - bez nadgodzin i pracy w nocy, delegowanie i system przerywany tylko za "
                                   "zgodą; art. 148 pkt 2 KP - najwyżej 8 godzin na dobę; art. 185 § 2 KP - zwolnienie na badania lekarskie "
                                   "z zachowaniem wynagrodzenia; art. 176 KP - prace wzbronione."),
                    true);
    BuildRecordPage(TParentalTab::ptBreastfeeding, QStringLiteral("Karmienie piersią"),
                    QStringLiteral("Okresy karmienia piersią (oświadczenie pracownicy): art. 187 KP - dwie przerwy po 30 minut wliczane do "
                                   "czasu pracy, przy więcej niż jednym dziecku po 45 minut; poniżej 4 godz. pracy - bez przerw, do 6 godz. "
                                   "- jedna przerwa; na wniosek łącznie."),
                    true);
    BuildRecordPage(TParentalTab::ptChildren, QStringLiteral("Dzieci"),
                    QStringLiteral("Dzieci pracowników: do ukończenia 8 lat - zgoda na nadgodziny, pracę w nocy, system przerywany i "
                                   "delegowanie (art. 178 § 2 KP); do ukończenia 4 lat - także na pracę ponad 8 godzin na dobę (art. 148 pkt "
                                   "3 KP); gdy oboje rodzice pracują, z uprawnień korzysta jedno (art. 189¹ KP)."),
                    false);
    BuildRecordPage(TParentalTab::ptConsents, QStringLiteral("Zgody pracownika"),
                    QStringLiteral("Zgody pracowników: nadgodziny, praca w nocy, delegowanie, system przerywany, ponad 8 godzin na dobę, "
                                   "godziny ponadwymiarowe nauczyciela (art. 35 ust. 4 Karty Nauczyciela); zgodę można cofnąć - „Cofnięta z "
                                   "dniem”."),
                    false);

    // Copies the grid pointers out of FViews, so it has to come after all the pages have been
    // built.
    FSearch = new TAppGridSearch(this, top, std::vector<TGridTableView*>(FViews.begin(), FViews.end()), 200);
    FSummary = AddSummaryLabel(top);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Set before the signal is connected, so the start date causes no load of its own and opening
    // the window loads once, through the call at the end.
    SetDateEditValue(FDate, FToday);
    FLoading = false;
    connect(FDate, &TDateEdit::DateChanged, this, [this] {
        if (!FLoading)
            LoadAll();
    });
    // Without the view right the window still opens, but LoadAll leaves the lists empty, and this
    // message tells the user why.
    if (!FCanView)
        SetStatus(QStringLiteral("Brak prawa podglądu danych kadrowych (umowy o pracę) - dane uprawnień rodzicielskich są niedostępne."),
                  true);
    else if (!FCanEdit)
        SetStatus(PrwReadOnly);
    LoadAll();
}

// Defined here, where TParentalRightsRepository is a complete type, as the deleter of the
// unique_ptr requires.
TfrmParentalRights::~TfrmParentalRights() = default;

// Creates the grid of one tab and registers page and grid under the tab's index. UpdateButtons
// depends on the focused row, so it runs on each focus change.
TGridTableView* TfrmParentalRights::AddListGrid(TLayoutGroup* APage, TParentalTab ATab, const QString& AHint)
{
    TGridTableView* view = AddRecordListGrid(this, APage, 150);
    view->setToolTip(AHint);
    view->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    // The employees list gets no edit action because its rows are computed from other records and
    // have no editor.
    if (ATab != TParentalTab::ptEmployees)
        BindGridActions(view, {[this, ATab] { EditRecord(ATab); }, {}, {}});
    FPages[int(ATab)] = APage;
    FViews[int(ATab)] = view;
    return view;
}

// The columns must be added in the order of TEmployeeColumn, starting with ecName.
void TfrmParentalRights::BuildEmployeesPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Pracownicy"));
    TGridTableView* v =
        AddListGrid(page, TParentalTab::ptEmployees,
                    QStringLiteral("Stan pracowników w dniu: ciąża, karmienie piersią z przerwami według bieżącej umowy (harmonogram dnia "
                                   "albo 8 godz. × etat), dzieci do 4 i 8 lat, obowiązujące zgody."));
    AddGridColumn(v, QStringLiteral("Pracownik"), TGridValueType::String, 200);
    AddGridColumn(v, QStringLiteral("Etat"), TGridValueType::String, 60);
    AddGridColumn(v, QStringLiteral("Ochrona"), TGridValueType::String, 260);
    AddGridDateColumn(v, QStringLiteral("Termin porodu"), 100);
    AddGridColumn(v, QStringLiteral("Przerwy na karmienie"), TGridValueType::String, 240);
    AddGridColumn(v, QStringLiteral("Przerwy (min)"), TGridValueType::Integer, 80);
    AddGridColumn(v, QStringLiteral("Dzieci do 8 lat"), TGridValueType::Integer, 80);
    AddGridColumn(v, QStringLiteral("Zgody obowiązujące"), TGridValueType::String, 220);
    AddGridColumn(v, QStringLiteral("Uwagi"), TGridValueType::String, 240);
}

// Builds the toolbar and grid shared by the four record tabs. The employee column always comes
// first and the notes column last, and the switch adds what lies between, so the result has to
// match the enum of that tab. For pregnancy this gives the name at 1, five columns at 2 to 6 and
// the notes at 7, which is pcNotes.
void TfrmParentalRights::BuildRecordPage(TParentalTab ATab, const QString& ACaption, const QString& AHint, bool AHealthNote)
{
    TLayoutGroup* page = AddGroup(FTabs, ACaption);
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    const int tag = int(ATab);
    FAddButtons[tag] = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this, ATab] { AddRecord(ATab); });
    FEditButtons[tag] = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this, ATab] { EditRecord(ATab); });
    FDeleteButtons[tag] = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this, ATab] { DeleteRecord(ATab); });
    // The tab index travels with each button as a property, so a button can be traced back to its
    // tab.
    for (QPushButton* b : {FAddButtons[tag], FEditButtons[tag], FDeleteButtons[tag]})
        b->setProperty("tag", tag);
    if (AHealthNote) {
        QLabel* note = AddLabel(tools, QStringLiteral("Dane o zdrowiu (RODO) - usuń je, gdy przestaną być potrzebne."), true);
        note->setToolTip(
            QStringLiteral("Ciąża i karmienie piersią to dane dotyczące zdrowia (art. 9 RODO) - przetwarza się je tylko w zakresie "
                           "potrzebnym do ochrony pracownicy (art. 9 ust. 2 lit. b RODO) i usuwa, gdy przestaną być potrzebne, np. po "
                           "zakończeniu ciąży, karmienia i okresu ochrony (przechowywanie w aktach osobowych - według przepisów o "
                           "dokumentacji pracowniczej)."));
        // Only tabs built with AHealthNote get an entry, here pregnancy and breastfeeding, so code
        // reading this array must not expect a label for the other tabs.
        FHealthNotes[tag] = note;
    }
    TGridTableView* v = AddListGrid(page, ATab, AHint);
    AddGridColumn(v, QStringLiteral("Pracownik"), TGridValueType::String, 200);
    switch (ATab) {
    case TParentalTab::ptPregnancy:
        AddGridDateColumn(v, QStringLiteral("Od"), 100);
        AddGridDateColumn(v, QStringLiteral("Do"), 100);
        AddGridDateColumn(v, QStringLiteral("Termin porodu"), 100);
        AddGridDateColumn(v, QStringLiteral("Zaświadczenie z dnia"), 120);
        AddGridColumn(v, QStringLiteral("Stan"), TGridValueType::String, 100);
        break;
    case TParentalTab::ptBreastfeeding:
        AddGridDateColumn(v, QStringLiteral("Od"), 100);
        AddGridDateColumn(v, QStringLiteral("Do"), 100);
        AddGridColumn(v, QStringLiteral("Karmione dzieci"), TGridValueType::Integer, 90);
        AddGridDateColumn(v, QStringLiteral("Oświadczenie z dnia"), 120);
        AddGridColumn(v, QStringLiteral("Przerwy"), TGridValueType::String, 260);
        AddGridColumn(v, QStringLiteral("Stan"), TGridValueType::String, 100);
        break;
    case TParentalTab::ptChildren:
        AddGridColumn(v, QStringLiteral("Imię"), TGridValueType::String, 120);
        AddGridDateColumn(v, QStringLiteral("Data urodzenia"), 100);
        AddGridColumn(v, QStringLiteral("Wiek"), TGridValueType::String, 110);
        AddGridColumn(v, QStringLiteral("Ochrona"), TGridValueType::String, 200);
        AddGridColumn(v, QStringLiteral("Korzysta drugi rodzic"), TGridValueType::String, 130);
        break;
    case TParentalTab::ptConsents:
        AddGridColumn(v, QStringLiteral("Rodzaj"), TGridValueType::String, 220);
        AddGridDateColumn(v, QStringLiteral("Od"), 100);
        AddGridDateColumn(v, QStringLiteral("Do"), 100);
        AddGridDateColumn(v, QStringLiteral("Złożona dnia"), 100);
        AddGridDateColumn(v, QStringLiteral("Cofnięta z dniem"), 110);
        AddGridColumn(v, QStringLiteral("Stan"), TGridValueType::String, 140);
        break;
    // Employees have their own build method; the case is here only to make the switch cover the
    // whole enum.
    case TParentalTab::ptEmployees:
        break;
    }
    AddGridColumn(v, QStringLiteral("Uwagi"), TGridValueType::String, 200);
}

// A cleared date field gives 0 and falls back to FToday, so the Fill methods and the defaults for
// new records always work with the same day.
TDateTime TfrmParentalRights::StatusDate() const
{
    const TDateTime day = DateEditValue(FDate);
    return day != 0 ? day : FToday;
}

void TfrmParentalRights::SetStatusDate(TDateTime ADate)
{
    // The flag silences the DateChanged handler while the field is set, so the data is loaded
    // once, by the explicit call below, and also when the date stays the same and no signal would
    // come.
    FLoading = true;
    SetDateEditValue(FDate, ADate);
    FLoading = false;
    LoadAll();
}

// Reads the employees grid whichever tab is open; 0 means that no employee is focused. AddRecord
// uses it to start a new record with that person.
qint32 TfrmParentalRights::SelectedPersonId() const
{
    return FocusedGridInt(View(TParentalTab::ptEmployees), ecId);
}

bool TfrmParentalRights::SelectPerson(qint32 APersonId)
{
    // 0 is the value for no person, so it is turned down before any row is searched.
    return APersonId != 0 && SelectRecord(TParentalTab::ptEmployees, APersonId);
}

bool TfrmParentalRights::SelectRecord(TParentalTab ATab, qint32 AId)
{
    const bool found = LocateGridRow(View(ATab), AId, 0);
    // Runs even when the row was not found, so the buttons match whatever row has the focus now.
    UpdateButtons();
    return found;
}

// Replaces all loaded data and refills every grid. References into FData or FEmployees taken
// before this call must not be relied on after it, and the focused row has to be selected again by
// the caller.
void TfrmParentalRights::LoadAll()
{
    // Emptied first, so that without the view right the Fill methods run on empty lists and clear
    // the grids.
    FEmployees.clear();
    FContracts.clear();
    FData = TParentalData();
    if (FCanView) {
        FEmployees = FRights->Employees(FCompany.Id);
        // The 0 in place of a person id asks for no one person: the contracts and records are
        // matched to each employee later, in memory.
        FContracts = FRepository->GetContracts(FCompany.Id, 0);
        FData = FRights->GetData(FCompany.Id, 0);
    }
    // Filling starts only when all three sets are loaded, because the employee rows combine
    // contracts with parental records.
    FillEmployees();
    FillPregnancies();
    FillBreastfeedings();
    FillChildren();
    FillConsents();
    UpdateButtons();
}

// Builds one row per employee from the status on the chosen day and counts the summary figures in
// the same pass.
void TfrmParentalRights::FillEmployees()
{
    const TDateTime day = StatusDate();
    int pregnant = 0, breastfeeding = 0, withChild = 0;
    FillGridRecords(View(TParentalTab::ptEmployees), FEmployees, [&](int ARow, const TContractPerson& APerson) {
        TGridTableView* v = View(TParentalTab::ptEmployees);
        // Narrows the company's records to one person, then works out what applies on the day, so
        // a period outside that day does not show up in this row.
        const TParentalStatus status = FData.OfPerson(APerson.Id).StatusOn(day);
        QString workTime = QStringLiteral("bez umowy");
        // The first contract active on the day decides the working time. Someone with two active
        // contracts is shown with the terms of the one that comes first in FContracts, and someone
        // with none keeps the default text.
        for (const TEmploymentContract& c : FContracts)
            if (c.PersonId == APerson.Id && c.ActiveOn(day)) {
                workTime = FRepository->TermsOn(c, day).WorkTimeText();
                break;
            }
        SetGridValue(v, ARow, ecName, APerson.LastFirstName());
        SetGridValue(v, ARow, ecWorkTime, workTime);
        SetGridValue(v, ARow, ecProtection, status.SummaryText());
        // An expected date is passed on only while the pregnancy applies on the day; otherwise the
        // cell gets 0, the value for no date.
        SetGridDate(v, ARow, ecExpectedBirth, status.Pregnant ? status.ExpectedBirth : 0);
        if (status.Breastfeeding) {
            const TBreastfeedingBreaks breaks = FRights->BreaksFor(APerson.Id, day, status.BreastfedChildren, status.BreaksCombined);
            SetGridValue(v, ARow, ecBreaks, breaks.Text());
            SetGridValue(v, ARow, ecBreakMinutes, breaks.Minutes);
        } else {
            // Empty values instead of 0 keep "no breastfeeding" apart from a working day so short
            // that it gives no breaks.
            SetGridValue(v, ARow, ecBreaks, QVariant());
            SetGridValue(v, ARow, ecBreakMinutes, QVariant());
        }
        SetGridValue(v, ARow, ecChildren, status.ChildrenUnder8);
        SetGridValue(v, ARow, ecConsents, status.ConsentsText());
        SetGridValue(v, ARow, ecNotes, status.NotesText());
        // The three counts are independent. One employee who is pregnant and also has a child
        // under 8 adds 1 to both, so the figures may add up to more than the number of employees.
        pregnant += status.Pregnant ? 1 : 0;
        breastfeeding += status.Breastfeeding ? 1 : 0;
        withChild += status.HasChildUnder8() ? 1 : 0;
    });
    const QString summary =
        FCanView ? Format(QStringLiteral("Stan na %s: w ciąży %d, karmiące piersią %d, z dzieckiem do 8 lat %d (pracowników: %d)."),
                          DateToText(day), pregnant, breastfeeding, withChild, static_cast<int>(FEmployees.size()))
                 : QString();
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
}

// The dates are shown as stored; only the state text depends on the chosen day, which is why a
// change of date has to refill this list too.
void TfrmParentalRights::FillPregnancies()
{
    const TDateTime day = StatusDate();
    TGridTableView* v = View(TParentalTab::ptPregnancy);
    FillGridRecords(v, FData.Pregnancies, [&](int ARow, const TPregnancyPeriod& p) {
        SetGridValue(v, ARow, pcName, p.PersonName);
        SetGridDate(v, ARow, pcFrom, p.DateFrom);
        SetGridDate(v, ARow, pcTo, p.DateTo);
        SetGridDate(v, ARow, pcExpected, p.ExpectedBirth);
        SetGridDate(v, ARow, pcCertificate, p.CertificateDate);
        SetGridValue(v, ARow, pcState, p.StateText(day));
        SetGridValue(v, ARow, pcNotes, p.Notes);
    });
}

void TfrmParentalRights::FillBreastfeedings()
{
    const TDateTime day = StatusDate();
    TGridTableView* v = View(TParentalTab::ptBreastfeeding);
    FillGridRecords(v, FData.Breastfeedings, [&](int ARow, const TBreastfeedingPeriod& p) {
        SetGridValue(v, ARow, bcName, p.PersonName);
        SetGridDate(v, ARow, bcFrom, p.DateFrom);
        SetGridDate(v, ARow, bcTo, p.DateTo);
        SetGridValue(v, ARow, bcChildren, p.ChildrenCount);
        SetGridDate(v, ARow, bcStatement, p.StatementDate);
        // Breaks are worked out only for a period that covers the day. A period from 1 March to 31
        // May shows them for 15 April, but for 15 June the cell is empty while the row itself
        // stays listed.
        SetGridValue(v, ARow, bcBreaks,
                     p.Covers(day) ? FRights->BreaksFor(p.PersonId, day, p.ChildrenCount, p.Combined).Text() : QString());
        SetGridValue(v, ARow, bcState, p.StateText(day));
        SetGridValue(v, ARow, bcNotes, p.Notes);
    });
}

void TfrmParentalRights::FillChildren()
{
    const TDateTime day = StatusDate();
    TGridTableView* v = View(TParentalTab::ptChildren);
    FillGridRecords(v, FData.Children, [&](int ARow, const TEmployeeChild& c) {
        SetGridValue(v, ARow, ccName, c.PersonName);
        SetGridValue(v, ARow, ccFirstName, c.FirstName);
        SetGridDate(v, ARow, ccBirth, c.BirthDate);
        SetGridValue(v, ARow, ccAge, c.AgeText(day));
        // Shown by the child's age alone: the other parent's use only leaves the child out of the counts.
        QString protection;
        // The narrower limit must be tested first, because a child under 4 is also under 8. A
        // child of 3 gets the first text, a child of 5 the second, and a child of 9 leaves the
        // cell empty.
        if (c.IsUnder(4, day))
            protection = QStringLiteral("do 4 lat (art. 148 pkt 3, art. 178 § 2 KP)");
        else if (c.IsUnder(8, day))
            protection = QStringLiteral("do 8 lat (art. 178 § 2 KP)");
        SetGridValue(v, ARow, ccProtection, protection);
        SetGridValue(v, ARow, ccOtherParent, c.OtherParentUses ? QStringLiteral("tak") : QString());
        SetGridValue(v, ARow, ccNotes, c.Notes);
    });
}

// Lists all loaded consents, revoked and expired ones included; the state column tells how each
// stands on the chosen day.
void TfrmParentalRights::FillConsents()
{
    const TDateTime day = StatusDate();
    TGridTableView* v = View(TParentalTab::ptConsents);
    FillGridRecords(v, FData.Consents, [&](int ARow, const TParentalConsent& c) {
        SetGridValue(v, ARow, kcName, c.PersonName);
        SetGridValue(v, ARow, kcKind, ParentalConsentKindText(c.Kind));
        SetGridDate(v, ARow, kcFrom, c.DateFrom);
        SetGridDate(v, ARow, kcTo, c.DateTo);
        SetGridDate(v, ARow, kcFiled, c.FiledOn);
        SetGridDate(v, ARow, kcRevoked, c.RevokedOn);
        SetGridValue(v, ARow, kcState, c.StateText(day));
        SetGridValue(v, ARow, kcNotes, c.Notes);
    });
}

void TfrmParentalRights::UpdateButtons()
{
    // Starts at 1 because tab 0 is the employees list, which has no buttons of its own.
    for (int tab = 1; tab < ParentalTabCount; ++tab) {
        // An id of 0 means no focused row, so edit and delete are disabled on an empty list.
        const bool row = FocusedGridInt(FViews[tab], 0) != 0;
        FAddButtons[tab]->setEnabled(FCanEdit);
        // Needs only the view right: the dialog also opens for looking, and it receives FCanEdit
        // to know that nothing may be changed.
        FEditButtons[tab]->setEnabled(FCanView && row);
        FDeleteButtons[tab]->setEnabled(FCanDelete && row);
    }
}

// Common path for adding a record. ARecord is a copy that the editor fills in, and the status text
// is built from that copy after the save, so it shows the person chosen in the dialog and not the
// one preset.
template <typename T>
bool TfrmParentalRights::AddWith(TParentalTab ATab, T ARecord, const std::function<bool(T&)>& AEditor,
                                 const std::function<QString(const T&)>& AStatus)
{
    // An accepted dialog is not enough: an Id still at 0 means that nothing was stored, so there
    // is no row to select and nothing to report.
    if (!AEditor(ARecord) || ARecord.Id == 0)
        return false;
    // The reload must come before the selection, because the new row is not in the grid until
    // then.
    LoadAll();
    SelectRecord(ATab, ARecord.Id);
    SetStatus(AStatus(ARecord));
    return true;
}

// Presets a new record with the focused employee and the status date, then hands it to AddWith.
// Returns true only when a record was stored.
bool TfrmParentalRights::AddRecord(TParentalTab ATab)
{
    if (ATab == TParentalTab::ptEmployees)
        return false;
    if (!FCanEdit) {
        SetStatus(PrwReadOnly, true);
        return false;
    }
    // May be 0 when no employee is focused; the record then starts without a person.
    const qint32 person = SelectedPersonId();
    const TDateTime day = StatusDate();
    switch (ATab) {
    case TParentalTab::ptPregnancy: {
        TPregnancyPeriod p = NewPregnancyPeriod(FCompany.Id, person);
        p.DateFrom = day;
        // The type is spelled out because a lambda cannot be matched to a std::function parameter
        // when the compiler has to deduce T from it.
        return AddWith<TPregnancyPeriod>(ATab, p, FPregnancyEditor, [](const TPregnancyPeriod& A) {
            return QStringLiteral("Zapisano okres ciąży: ") + A.PersonName + u'.';
        });
    }
    case TParentalTab::ptBreastfeeding: {
        TBreastfeedingPeriod p = NewBreastfeedingPeriod(FCompany.Id, person);
        p.DateFrom = day;
        return AddWith<TBreastfeedingPeriod>(ATab, p, FBreastfeedingEditor, [](const TBreastfeedingPeriod& A) {
            return QStringLiteral("Zapisano okres karmienia piersią: ") + A.PersonName + u'.';
        });
    }
    case TParentalTab::ptChildren:
        // A child has no start date to preset, so the status date is not used here.
        return AddWith<TEmployeeChild>(ATab, NewEmployeeChild(FCompany.Id, person), FChildEditor, [](const TEmployeeChild& A) {
            return Format(QStringLiteral("Zapisano dziecko: %s (%s)."), A.FirstName, A.PersonName);
        });
    case TParentalTab::ptConsents: {
        // Starts as an overtime consent, both filed and valid from the status date. With the date
        // set to 10 June, both fields open as 10 June.
        TParentalConsent c = NewParentalConsent(FCompany.Id, person, TParentalConsentKind::cnkOvertime);
        c.DateFrom = day;
        c.FiledOn = day;
        return AddWith<TParentalConsent>(ATab, c, FConsentEditor, [](const TParentalConsent& A) {
            return Format(QStringLiteral("Zapisano zgodę: %s - %s."), ParentalConsentKindShortText(A.Kind), A.PersonName);
        });
    }
    case TParentalTab::ptEmployees:
        break;
    }
    return false;
}

// Common path for editing the focused record. Here T can be deduced, since the list and the editor
// both carry it in their types.
template <typename T>
bool TfrmParentalRights::EditWith(TParentalTab ATab, const QList<T>& ARecords, const std::function<bool(T&)>& AEditor)
{
    const qint32 id = FocusedGridInt(View(ATab), 0);
    if (id == 0) {
        SetStatus(PrwNoRow, true);
        return false;
    }
    const int index = RecordIndexOfId(ARecords, id);
    // The grid row has no counterpart in the loaded list, so the call ends without opening a
    // dialog.
    if (index < 0)
        return false;
    // Works on a copy, so a cancelled dialog leaves the loaded data as it was.
    T record = ARecords[index];
    // The editor is called first on purpose: a user without the edit right still gets the dialog,
    // but the call then returns false and neither reloads nor reports a save.
    if (!AEditor(record) || !FCanEdit)
        return false;
    LoadAll();
    // Uses the id kept from before, because LoadAll has replaced the list that ARecords refers to
    // and the old index may point to another record.
    SelectRecord(ATab, id);
    SetStatus(QStringLiteral("Zapisano zmiany."));
    return true;
}

bool TfrmParentalRights::EditRecord(TParentalTab ATab)
{
    if (ATab == TParentalTab::ptEmployees || !FCanView)
        return false;
    switch (ATab) {
    case TParentalTab::ptPregnancy:
        return EditWith(ATab, FData.Pregnancies, FPregnancyEditor);
    case TParentalTab::ptBreastfeeding:
        return EditWith(ATab, FData.Breastfeedings, FBreastfeedingEditor);
    case TParentalTab::ptChildren:
        return EditWith(ATab, FData.Children, FChildEditor);
    case TParentalTab::ptConsents:
        return EditWith(ATab, FData.Consents, FConsentEditor);
    case TParentalTab::ptEmployees:
        break;
    }
    return false;
}

// Looks up the focused record, prepares a question and a delete function for its type, and leaves
// confirmation and execution to one shared call at the end.
bool TfrmParentalRights::DeleteRecord(TParentalTab ATab)
{
    if (ATab == TParentalTab::ptEmployees)
        return false;
    if (!FCanDelete) {
        // A user who may edit but not delete is told which right is lacking; one who may do
        // neither gets the general read-only text.
        SetStatus(FCanEdit ? QStringLiteral("Usuwanie wymaga prawa usuwania umów o pracę.") : PrwReadOnly, true);
        return false;
    }
    const qint32 id = FocusedGridInt(View(ATab), 0);
    if (id == 0) {
        SetStatus(PrwNoRow, true);
        return false;
    }
    QString question;
    std::function<void()> erase;
    switch (ATab) {
    case TParentalTab::ptPregnancy:
        if (const int i = RecordIndexOfId(FData.Pregnancies, id); i >= 0) {
            const TPregnancyPeriod& p = FData.Pregnancies[i];
            question = Format(QStringLiteral("Usunąć okres ciąży: %s od %s?"), p.PersonName, DateToText(p.DateFrom));
            // Captures the id by value and not the record, so the function does not depend on the
            // list that a reload replaces.
            erase = [this, id] { FRights->DeletePregnancy(id); };
        }
        break;
    case TParentalTab::ptBreastfeeding:
        if (const int i = RecordIndexOfId(FData.Breastfeedings, id); i >= 0) {
            const TBreastfeedingPeriod& p = FData.Breastfeedings[i];
            question = Format(QStringLiteral("Usunąć okres karmienia piersią: %s od %s?"), p.PersonName, DateToText(p.DateFrom));
            erase = [this, id] { FRights->DeleteBreastfeeding(id); };
        }
        break;
    case TParentalTab::ptChildren:
        if (const int i = RecordIndexOfId(FData.Children, id); i >= 0) {
            const TEmployeeChild& c = FData.Children[i];
            question = Format(QStringLiteral("Usunąć dziecko: %s (%s)?"), c.FirstName, c.PersonName);
            erase = [this, id] { FRights->DeleteChild(id); };
        }
        break;
    case TParentalTab::ptConsents:
        if (const int i = RecordIndexOfId(FData.Consents, id); i >= 0) {
            const TParentalConsent& c = FData.Consents[i];
            // Deleting removes the consent with its dates, while a withdrawal date keeps the
            // record that it once applied, so the question points to that way.
            question = Format(QStringLiteral("Usunąć zgodę: %s - %s? Zgodę cofniętą przez pracownika zapisz raczej jako cofniętą "
                                             "(„Cofnięta z dniem”)."),
                              ParentalConsentKindShortText(c.Kind), c.PersonName);
            erase = [this, id] { FRights->DeleteConsent(id); };
        }
        break;
    case TParentalTab::ptEmployees:
        break;
    }
    // Still empty when the id was not found in the loaded data; the user is then not asked about a
    // record that cannot be named.
    if (!erase)
        return false;
    // The reload is handed over as a function along with the delete, and the result of the shared
    // call tells the caller whether the record was removed.
    return ConfirmedPayrollWrite(*this, FConfirm, question, erase, [this] { LoadAll(); }, QStringLiteral("Usunięto wpis."));
}
