/*
 * Shows a company's deduction titles and the amounts taken under them, and edits one title in a
 * dialog of its own. The list window reads both tabs from the repository into FItems and FHistory,
 * fills the grids from these, and reloads both after a save or a deletion, because the history
 * rows repeat data of the title. Editing, confirming and letter writing run through the callbacks
 * FEditor, FConfirm and FLetter. The dialog loads its controls from FRecord, reads them back into
 * a fresh title on saving and replaces FRecord only once the repository has accepted it. Both
 * histories share their last five columns through the Dd helpers.
 */
#include "payroll/additions/windows/uDeductionsForm.h"

#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "payroll/additions/windows/uDeductionLettersForm.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uPayroll.h"
#include "payroll/storage/uPayrollRepository.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

const QString DdWindowTitle = QStringLiteral("Potrącenia");
const QString DdSavedText = QStringLiteral("Zapisano tytuł potrącenia: %s - %s.");

// The values are grid column positions, so their order must follow the order in which
// BuildTitlesPage adds the columns. Position 0 is the id column that the record list grid brings
// with it; the page's own columns start at dtPerson.
enum TDdTitleColumn { dtId, dtPerson, dtKind, dtScope, dtCreditor, dtReference, dtFrom, dtTo, dtDebt, dtMonthly, dtDeducted, dtRemaining, dtOrder };
// The history ends with the columns of the title's own history (DdAddHistoryColumns).
enum TDdHistoryColumn { dhId, dhPerson, dhKind, dhCreditor, dhReference, dhNumber };

// The order is that of the kind combo, whose index ReadTitle and UpdateLimit look up here. The
// dialog selects a stored kind by its enum value, so an entry's position must equal that value.
constexpr TDeductionKind DdKinds[] = {TDeductionKind::dkAlimony, TDeductionKind::dkEnforcement,       TDeductionKind::dkAdvance,
                                      TDeductionKind::dkPenalty, TDeductionKind::dkVoluntaryEmployer, TDeductionKind::dkVoluntaryOther};
// The same rule as for DdKinds: position, combo index and enum value must agree, also because
// PersonChanged selects a scope by its enum value.
constexpr TDeductionScope DdScopes[] = {TDeductionScope::dsWages, TDeductionScope::dsContracts, TDeductionScope::dsBoth};

// A line comes either from a contract bill, which a BillId other than 0 shows, or from a payroll.
// The two need different endings in Polish, hence two pairs of words.
QString DdStateText(const TDeductionHistoryLine& ALine)
{
    if (ALine.BillId != 0)
        return ALine.Approved ? QStringLiteral("rachunek zatwierdzony") : QStringLiteral("rachunek roboczy");
    return ALine.Approved ? QStringLiteral("zatwierdzona") : QStringLiteral("robocza");
}

// Adds approved and draft lines alike; an empty history gives 0.
Currency DdHistoryTotal(const TDeductionHistoryLines& ALines)
{
    Currency total;
    for (const TDeductionHistoryLine& l : ALines)
        total += l.Amount;
    return total;
}

// The columns both histories end with, from "Lista płac / rachunek" to "Stan".
void DdAddHistoryColumns(TGridTableView* AView, int AStateWidth)
{
    AddGridColumn(AView, QStringLiteral("Lista płac / rachunek"), TGridValueType::String, 130);
    AddGridMonthColumn(AView, QStringLiteral("Miesiąc"), 100);
    AddGridDateColumn(AView, QStringLiteral("Dzień wypłaty"), 100);
    AddGridAmountColumn(AView, QStringLiteral("Kwota"), 100);
    AddGridColumn(AView, QStringLiteral("Stan"), TGridValueType::String, AStateWidth);
}

// Writes five neighbouring cells in the order of DdAddHistoryColumns, so a column added there
// needs its cell here. The list window starts at dhNumber and fills columns 5 to 9; the dialog,
// with only the id before them, starts at 1 and fills 1 to 5.
void DdSetHistoryCells(TGridTableView* AView, int ARow, int AFirstColumn, const TDeductionHistoryLine& ALine)
{
    SetGridValue(AView, ARow, AFirstColumn, ALine.PayrollNumber);
    SetGridMonth(AView, ARow, AFirstColumn + 1, ALine.Year, ALine.Month);
    SetGridDate(AView, ARow, AFirstColumn + 2, ALine.PaymentDate);
    SetGridValue(AView, ARow, AFirstColumn + 3, QVariant::fromValue(ALine.Amount));
    SetGridValue(AView, ARow, AFirstColumn + 4, DdStateText(ALine));
}

// An amount shown only where it is positive.
QVariant DdPositiveAmount(Currency AValue) { return AValue > Currency() ? QVariant::fromValue(AValue) : QVariant(); }

} // namespace

TfrmDeductions::TfrmDeductions(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                               TDateTime AToday)
    : TPayrollCompanyForm(AOwner, QStringLiteral("Potrącenia z wynagrodzenia"), QStringLiteral("Okno potrąceń wymaga repozytorium kadr i płac."),
                          ARepository, ACompany, AAccess, AToday)
{
    // The title is passed by reference: AddTitle and EditTitle go on working with what the dialog
    // leaves in it. Without edit rights the same dialog opens with its fields disabled.
    FEditor = [this](TDeductionTitle& A) { return TfrmDeduction::Execute(FRepository, FCompany, A, FAccess.UserName, FCanEdit); };
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, DdWindowTitle, false, QStringLiteral("Usuń")); };
    // FToday is the window's own day, so a letter opened from here proposes that day and not the
    // system date.
    FLetter = [this](const TDeductionTitle& A) { TfrmDeductionLetter::Execute(FRepository, FCompany, A, FToday); };

    resize(1200, 600);
    FTabs = AddBodyTabs(this);
    // Both pages must be built before the first load: LoadHistory reads its range from FDates and
    // writes to the grid and label that BuildHistoryPage creates.
    BuildTitlesPage();
    BuildHistoryPage();
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    ShowViewOnlyStatus();
    LoadTitles(0);
    LoadHistory();
}

void TfrmDeductions::BuildTitlesPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Tytuły potrąceń"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddTitle(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditTitle(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteTitle(); });
    FLetterButton = AddButton(tools, QStringLiteral("Pismo do komornika"), TAppIcon::aiPrint, [this] { OpenLetter(); });
    FLetterButton->setToolTip(QStringLiteral("Odpowiedź na zajęcie (art. 882 / 896 KPC), zawiadomienie o ustaniu zatrudnienia albo zakończeniu "
                                             "umowy (art. 884 KPC), zawiadomienie o zbiegu egzekucji i zmianie okoliczności (art. 882 § 2 KPC)"));
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] {
        LoadTitles(0);
        LoadHistory();
    });
    FView = AddRecordListGrid(this, page, 320);
    FGridSearch = new TAppGridSearch(this, tools, {FView}, 200);
    FView->Table()->setToolTip(
        QStringLiteral("Kolejność potrąceń: alimenty, egzekucja innych należności, zaliczki, kary (art. 87 § 2 KP), potem potrącenia "
                       "dobrowolne za zgodą pracownika na piśmie (art. 91). Granice: alimenty 3/5, inne egzekucje i zaliczki 1/2 (razem z "
                       "alimentami 3/5), kary 1/10 wynagrodzenia netto; kwoty wolne od minimalnego wynagrodzenia netto pracownika × etat "
                       "(art. 87¹). Potrącenia nie zmieniają składek ZUS ani zaliczki PIT."));
    AddGridColumn(FView, QStringLiteral("Pracownik / wykonawca"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Zakres zajęcia"), TGridValueType::String, 150);
    AddGridColumn(FView, QStringLiteral("Wierzyciel"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Sygnatura"), TGridValueType::String, 110);
    AddGridDateColumn(FView, QStringLiteral("Od dnia"), 90);
    AddGridDateColumn(FView, QStringLiteral("Do dnia"), 90);
    // The four captions follow dtDebt, dtMonthly, dtDeducted and dtRemaining in that order.
    for (const char16_t* caption : {u"Zadłużenie", u"Miesięcznie", u"Potrącono", u"Pozostało"})
        AddGridAmountColumn(FView, QString::fromUtf16(caption), 100);
    AddGridColumn(FView, QStringLiteral("Kolejność"), TGridValueType::Integer, 70);
    BindGridActions(FView, {[this] { EditTitle(); }, {}, {}});
    // The buttons depend on the focused title, for example on its kind, so each change of row
    // checks them again.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FSummary = AddLabel(page, QString(), true);
    FSummary->setWordWrap(true);
}

void TfrmDeductions::BuildHistoryPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Historia potrąceń"));
    TLayoutGroup* tools = TAppDateRangeFilter::AddPanel(page);
    FDates = new TAppDateRangeFilter(this, tools, QStringLiteral("Dzień wypłaty:"), drpThisYear, {}, FToday);
    FHistoryView = AddRecordListGrid(this, page, 320);
    FHistorySearch = new TAppGridSearch(this, tools, {FHistoryView}, 200);
    AddGridColumn(FHistoryView, QStringLiteral("Pracownik / wykonawca"), TGridValueType::String, 170);
    AddGridColumn(FHistoryView, QStringLiteral("Rodzaj"), TGridValueType::String, 200);
    AddGridColumn(FHistoryView, QStringLiteral("Wierzyciel"), TGridValueType::String, 200);
    AddGridColumn(FHistoryView, QStringLiteral("Sygnatura"), TGridValueType::String, 110);
    DdAddHistoryColumns(FHistoryView, 130);
    FHistorySummary = AddLabel(page, QString(), true);
    FHistorySummary->setObjectName(QStringLiteral("lblHistorySummary"));
    FHistorySummary->setWordWrap(true);
    // Connected last, when the grid and the summary label that LoadHistory fills are in place.
    FDates->OnChange = [this] { LoadHistory(); };
}

QWidget* TfrmDeductions::InitialFocus() { return FView->Table(); }

// Reloads the titles and asks the grid to focus ASelectId; callers pass 0 when no particular title
// is to be picked. FItems is replaced as a whole, so indexes taken before the call are no longer
// valid after it.
void TfrmDeductions::LoadTitles(qint32 ASelectId)
{
    FItems = FRepository->GetDeductions(FCompany.Id, 0);
    FillGridRecords(FView, FItems, [&](int i, const TDeductionTitle& t) {
        SetGridValue(FView, i, dtPerson, t.PersonName);
        SetGridValue(FView, i, dtKind, DeductionKindText(t.Kind));
        SetGridValue(FView, i, dtScope, DeductionScopeText(t.Scope));
        SetGridValue(FView, i, dtCreditor, t.Creditor);
        SetGridValue(FView, i, dtReference, t.Reference);
        SetGridDate(FView, i, dtFrom, t.DateFrom);
        SetGridDate(FView, i, dtTo, t.DateTo);
        SetGridValue(FView, i, dtDebt, DdPositiveAmount(t.Debt));
        SetGridValue(FView, i, dtMonthly, DdPositiveAmount(t.MonthlyAmount));
        SetGridValue(FView, i, dtDeducted, QVariant::fromValue(t.DeductedTotal()));
        // A title with Debt 0 covers current benefits and has no balance to pay off, so its cell
        // stays empty instead of showing a zero that would read as fully paid. The deducted total
        // is shown even when it is 0.
        SetGridValue(FView, i, dtRemaining, t.Debt > Currency() ? QVariant::fromValue(t.Remaining()) : QVariant());
        SetGridValue(FView, i, dtOrder, t.Order);
    }, ASelectId);
    SetPlainLabelText(FSummary, SummaryText());
    UpdateButtons();
}

// Only the count in brackets looks at the day; both sums run over all loaded titles. With three
// titles of which one is not active on FToday the text says 3 and 2, yet the amounts of the third
// are included.
QString TfrmDeductions::SummaryText() const
{
    int active = 0;
    Currency deducted, remaining;
    for (const TDeductionTitle& t : FItems) {
        if (t.ActiveOn(FToday))
            ++active;
        deducted += t.DeductedTotal();
        remaining += t.Remaining();
    }
    return Format(QStringLiteral("Tytułów: %d (obowiązujących dziś: %d); potrącono razem %s, pozostało do potrącenia %s."),
                  TDeductionTitleArrayHelper::Count(FItems), active, FormatZloty(deducted), FormatZloty(remaining));
}

// The whole company's history is fetched and narrowed here by the day of payment, not by the
// payroll month: pay for December paid out on 10 January belongs to the new year's range. Grid and
// summary are both made from the narrowed FHistory, so they agree.
void TfrmDeductions::LoadHistory()
{
    const TAppDateRange range = FDates->Range();
    FHistory.clear();
    for (const TDeductionHistoryLine& l : FRepository->GetDeductionHistory(FCompany.Id, 0))
        if (range.Contains(l.PaymentDate))
            FHistory.append(l);
    FHistoryView->BeginUpdate();
    SetGridRowCount(FHistoryView, int(FHistory.size()));
    for (int i = 0; i < FHistory.size(); ++i) {
        const TDeductionHistoryLine& l = FHistory[i];
        // This grid is filled by hand, row by row, so the id cell has to be written here as well.
        SetGridValue(FHistoryView, i, dhId, l.ItemId);
        SetGridValue(FHistoryView, i, dhPerson, l.PersonName);
        SetGridValue(FHistoryView, i, dhKind, DeductionKindText(l.Kind));
        SetGridValue(FHistoryView, i, dhCreditor, l.Creditor);
        SetGridValue(FHistoryView, i, dhReference, l.Reference);
        DdSetHistoryCells(FHistoryView, i, dhNumber, l);
    }
    FHistoryView->EndUpdate();
    // Count and sum cover the chosen date range; text typed in the grid search does not enter into
    // them.
    SetPlainLabelText(FHistorySummary, Format(QStringLiteral("Potrąceń: %d, razem %s (%s)."), int(FHistory.size()),
                                              FormatZloty(DdHistoryTotal(FHistory)), range.Text()));
}

// Goes from the focused row to the title by id and not by row number, so the result does not
// depend on how the grid orders its rows. An id of 0 means no focused title and gives -1, which
// the callers test before indexing FItems.
int TfrmDeductions::SelectedIndex() const
{
    const qint32 id = FocusedGridInt(FView, dtId);
    return id == 0 ? -1 : TDeductionTitleArrayHelper::IndexOf(FItems, id);
}

// The buttons are refreshed even when the id is not found, as they must match whatever row is
// focused afterwards.
bool TfrmDeductions::SelectTitle(qint32 AId)
{
    const bool found = LocateGridRow(FView, AId, dtId);
    UpdateButtons();
    return found;
}

void TfrmDeductions::UpdateButtons()
{
    const int index = SelectedIndex();
    FAddButton->setEnabled(FCanEdit);
    // Needs only a selection, not the right to edit: without that right the dialog still serves
    // for viewing.
    FEditButton->setEnabled(index >= 0);
    FDeleteButton->setEnabled(FCanDelete && index >= 0);
    // The index is tested first, since FItems[-1] would be read otherwise. Letters go to a
    // bailiff, so kinds that are no enforcement leave the button off.
    FLetterButton->setEnabled(index >= 0 && DeductionKindIsEnforcement(FItems[index].Kind));
}

// The saved title's id keeps it focused through the reload. The history is read again too, because
// its rows show the kind, creditor and reference that may just have changed. The status comes
// last, after the reloads.
void TfrmDeductions::ShowSaved(const TDeductionTitle& ATitle)
{
    LoadTitles(ATitle.Id);
    LoadHistory();
    SetStatus(Format(DdSavedText, ATitle.PersonName, ATitle.DisplayText()));
}

// Gives true only for a title that came back with an id. A dialog that was cancelled, or one that
// reports success while the id is still 0, leaves the list as it was.
bool TfrmDeductions::AddTitle()
{
    if (!FCanEdit)
        return false;
    TDeductionTitle title = NewDeductionTitle(FCompany.Id, 0, FToday);
    if (!FEditor(title) || title.Id == 0)
        return false;
    ShowSaved(title);
    return true;
}

bool TfrmDeductions::EditTitle()
{
    // The editor stands before FCanEdit in the condition on purpose of order: the other way round,
    // a user without edit rights could not open the title at all. With it first, the dialog is
    // shown and its result then counts as no change, so ShowSaved is not run.
    return EditFocusedRecord(this, FItems, SelectedIndex(), QStringLiteral("Zaznacz tytuł potrącenia na liście."),
                             [&](TDeductionTitle& T) { return FEditor(T) && FCanEdit; }, [&](const TDeductionTitle& T) { ShowSaved(T); });
}

bool TfrmDeductions::DeleteTitle()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FItems, SelectedIndex(), FConfirm,
        [](const TDeductionTitle& T) { return Format(QStringLiteral("Usunąć tytuł potrącenia: %s - %s?"), T.PersonName, T.DisplayText()); },
        [&](const TDeductionTitle& T) { FRepository->DeleteDeduction(T.Id); },
        [&] {
            // The deleted title can no longer be focused, hence 0. Its history lines are read
            // again as well.
            LoadTitles(0);
            LoadHistory();
            SetStatus(QStringLiteral("Usunięto tytuł potrącenia."));
        });
}

bool TfrmDeductions::OpenLetter()
{
    const int index = SelectedIndex();
    // Repeats the condition of the button, so a call that does not come from the button is held to
    // the same rule and gets an explanation in the status line.
    if (index < 0 || !DeductionKindIsEnforcement(FItems[index].Kind)) {
        SetStatus(QStringLiteral("Zaznacz tytuł egzekucji (alimenty albo inne należności) - pisma do komornika dotyczą zajęć."), true);
        return false;
    }
    // Without a callback nothing is opened and the result is false, unlike a letter dialog that
    // was opened and closed, which gives true.
    if (!FLetter)
        return false;
    FLetter(FItems[index]);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

TfrmDeduction::TfrmDeduction(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TDeductionTitle& ATitle,
                             const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(AOwner, ATitle.Id != 0 ? QStringLiteral("Tytuł potrącenia") : QStringLiteral("Nowy tytuł potrącenia"),
                         ATitle.PersonName.isEmpty() ? ACompany.ShortName : ATitle.PersonName, ATitle, AUserName, ACanEdit),
      FRepository(ARepository), FCompany(ACompany)
{
    // Must come before FillPersons and LoadHistory, which dereference the pointer.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno potrącenia wymaga repozytorium kadr i płac."));
    resize(900, height());
    FTabs = AddBodyTabs(this);

    TLayoutGroup* data = AddGroup(FTabs, QStringLiteral("Dane tytułu"));
    TLayoutGroup* title = AddGroup(data, QStringLiteral("Tytuł potrącenia"));
    TLayoutGroup* whom = AddPanel(title, TLayoutDirection::Flow);
    // Created empty; FillPersons adds the entries once the remaining controls exist.
    FPerson = AddSearchCombo(whom, QStringLiteral("Pracownik / wykonawca:"), {}, 300);
    QStringList scopes;
    for (const TDeductionScope s : DdScopes)
        scopes << DeductionScopeText(s);
    FScope = AddCombo(whom, QStringLiteral("Zajęcie obejmuje:"), scopes, 230);
    FScope->setToolTip(QStringLiteral("Zajęcie wynagrodzenia za pracę (listy płac) albo wierzytelności z umów zlecenia i o dzieło (rachunki) - "
                                      "według zawiadomienia komornika; zajęcie wynagrodzenia trwa także przy nowym zleceniu u tego samego "
                                      "płatnika (art. 884 § 1 KPC)"));
    QStringList kinds;
    for (const TDeductionKind k : DdKinds)
        kinds << DeductionKindText(k);
    FKind = AddCombo(title, QStringLiteral("Rodzaj:"), kinds);
    FLimit = AddLabel(title, QString(), true);
    FLimit->setObjectName(QStringLiteral("lblLimit"));
    FLimit->setWordWrap(true);

    TLayoutGroup* amounts = AddGroup(data, QStringLiteral("Kwoty i okres"), TLayoutDirection::Flow);
    FDebt = AddNumber(amounts, QStringLiteral("Kwota zadłużenia (0 - świadczenia bieżące):"), 2, 110);
    FMonthly = AddNumber(amounts, QStringLiteral("Kwota miesięczna (0 - ile się da):"), 2, 110);
    FPriorDeducted = AddNumber(amounts, QStringLiteral("Potrącono przed przejściem do programu:"), 2, 110);
    FPriorDeducted->setToolTip(QStringLiteral("Kwota potrącona z tego tytułu w poprzednim programie (przed przejściem) - pomniejsza pozostałe "
                                              "zadłużenie i wchodzi do kwot potrąconych w świadectwie pracy (pkt 7)"));
    FDateFrom = AddDate(amounts, QStringLiteral("Od dnia wypłaty:"));
    FDateTo = AddDate(amounts, QStringLiteral("Do dnia wypłaty:"));
    FOrder = AddNumber(amounts, QStringLiteral("Kolejność:"), 0, 60);
    FOrder->setToolTip(QStringLiteral("Kolejność tytułów tego samego rodzaju (zbieg egzekucji) - mniejsza potrącana wcześniej"));
    AddNotes(data, ATitle.Notes);

    TLayoutGroup* creditorTab = AddGroup(FTabs, QStringLiteral("Wierzyciel i zajęcie"));
    TLayoutGroup* creditor = AddGroup(creditorTab, QStringLiteral("Wierzyciel (odbiorca przelewu)"));
    FCreditor = AddText(creditor, QStringLiteral("Wierzyciel albo komornik:"), 140);
    TLayoutGroup* address = AddPanel(creditor, TLayoutDirection::Horizontal);
    FAddress1 = AddText(address, QStringLiteral("Adres:"), 35, 260);
    FAddress2 = AddText(address, QString(), 35, 260);
    TLayoutGroup* seizure = AddPanel(creditor, TLayoutDirection::Flow);
    FReference = AddText(seizure, QStringLiteral("Sygnatura:"), 100, 200);
    FAccount = AddText(seizure, QStringLiteral("Rachunek:"), 34, 260);
    FServed = AddDate(seizure, QStringLiteral("Zajęcie doręczono:"));

    TLayoutGroup* history = AddGroup(FTabs, QStringLiteral("Historia potrąceń"));
    FHistoryView = AddRecordListGrid(this, history, 120);
    DdAddHistoryColumns(FHistoryView, 100);
    FSummary = AddLabel(history, QString(), true);
    FSummary->setWordWrap(true);

    // The fields are filled before the signals are connected further down. Otherwise selecting the
    // person of a new title would let PersonChanged propose a scope before the one in ATitle is
    // loaded.
    FillPersons();
    // The enum value serves directly as the combo index, which holds only while DdKinds and
    // DdScopes list their values in enum order from 0.
    FKind->setCurrentIndex(int(ATitle.Kind));
    FScope->setCurrentIndex(int(ATitle.Scope));
    SetDateEditValue(FServed, ATitle.ServedDate);
    FCreditor->setText(ATitle.Creditor);
    FAddress1->setText(ATitle.Address1);
    FAddress2->setText(ATitle.Address2);
    FReference->setText(ATitle.Reference);
    FAccount->setText(ATitle.Account);
    FDebt->SetValue(ATitle.Debt.ToDouble());
    FMonthly->SetValue(ATitle.MonthlyAmount.ToDouble());
    FPriorDeducted->SetValue(ATitle.PriorDeducted.ToDouble());
    SetDateEditValue(FDateFrom, ATitle.DateFrom);
    SetDateEditValue(FDateTo, ATitle.DateTo);
    FOrder->SetValue(ATitle.Order);

    // An input added to the dialog belongs in this list too, or it stays editable for a user
    // without the right. The history grid is left out, so it can still be browsed.
    for (QWidget* w : std::initializer_list<QWidget*>{FPerson, FKind, FScope, FServed, FCreditor, FAddress1, FAddress2, FReference, FAccount,
                                                      FDebt, FMonthly, FPriorDeducted, FDateFrom, FDateTo, FOrder, FNotes})
        w->setEnabled(ACanEdit);
    FinishRecordDialog();

    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { UpdateLimit(); });
    connect(FScope, &QComboBox::currentIndexChanged, this, [this] { UpdateLimit(); });
    connect(FPerson, &QComboBox::currentIndexChanged, this, [this] { PersonChanged(); });
    // Cleared before the call below, because UpdateLimit returns at once while FLoading is set and
    // the label would stay empty.
    FLoading = false;
    UpdateLimit();
    LoadHistory();
}

// Everyone who ever had an employment or a civil contract in the company (a cancelled one too), and the
// title's own person whatever their contracts.
void TfrmDeduction::FillPersons()
{
    // The two sets do more than filter the list: PersonChanged later looks the chosen person up in
    // them to propose the scope. Several contracts of one person leave a single entry.
    for (const TEmploymentContract& c : FRepository->GetContracts(FCompany.Id, 0))
        FEmployees.insert(c.PersonId);
    for (const TCivilContract& c : FRepository->Persons().GetContracts(FCompany.Id, 0, 0))
        FContractors.insert(c.PersonId);
    QStringList items;
    int selected = -1;
    for (const TContractPerson& p : FRepository->GetEmployees(FCompany.Id, true)) {
        if (!FEmployees.contains(p.Id) && !FContractors.contains(p.Id) && p.Id != FRecord.PersonId)
            continue;
        // Taken before the append, so the size is the position the person is about to get: with
        // two persons already listed it is 2. FPersons and items grow together, which makes the
        // combo index valid for FPersons.
        if (p.Id == FRecord.PersonId)
            selected = int(FPersons.size());
        FPersons.append(p);
        items << p.LastFirstName() + QStringLiteral(" (PESEL ") + p.Pesel + u')';
    }
    FPerson->addItems(items);
    // Stays -1 when the title names nobody in the list, as a new title without a person does; the
    // user then has to choose.
    FPerson->setCurrentIndex(selected);
}

// Rewrites the hint from the combos and not from FRecord, so it follows choices that are not saved
// yet. Without a selected kind the old text stays; without a selected scope the text is that for
// wages.
void TfrmDeduction::UpdateLimit()
{
    if (FLoading || FKind->currentIndex() < 0)
        return;
    const TDeductionKind kind = DdKinds[FKind->currentIndex()];
    const TDeductionScope scope = FScope->currentIndex() >= 0 ? DdScopes[FScope->currentIndex()] : TDeductionScope::dsWages;
    QString text = QStringLiteral("Granica: ") + DeductionKindLimitText(kind) + u'.';
    text += DeductionKindPaysCreditor(kind) ? QStringLiteral(" Kwoty potrącone - przelew do wierzyciela.")
                                            : QStringLiteral(" Kwota zostaje u pracodawcy (bez przelewu).");
    // The sentence about contract bills is added for each scope that reaches them, so a scope of
    // both kinds of income gets it as well.
    if (DeductionScopeCoversContracts(scope))
        text += QStringLiteral(" Rachunki umów: przy umowie chronionej (art. 833 § 2¹ KPC - okno umowy) granice i kwota wolna jak z "
                               "wynagrodzenia za pracę, bez ochrony - cała kwota do wypłaty.");
    SetPlainLabelText(FLimit, text);
}

// Proposes a scope for a new title only; a stored one keeps the scope it was saved with. Someone
// with employment and civil contracts gets dsBoth, someone with civil contracts alone dsContracts,
// and everybody else dsWages. The user can still change it afterwards.
void TfrmDeduction::PersonChanged()
{
    const int index = FPerson->currentIndex();
    if (FLoading || FRecord.Id != 0 || index < 0 || index >= FPersons.size())
        return;
    const qint32 person = FPersons[index].Id;
    const bool employee = FEmployees.contains(person);
    const bool contractor = FContractors.contains(person);
    const TDeductionScope scope = employee && contractor ? TDeductionScope::dsBoth
                                  : contractor           ? TDeductionScope::dsContracts
                                                         : TDeductionScope::dsWages;
    FScope->setCurrentIndex(int(scope));
    // Setting the index signals only when it changes; the direct call covers a proposal equal to
    // the current scope.
    UpdateLimit();
}

void TfrmDeduction::LoadHistory()
{
    // A new title must not reach the repository with its id 0: the list window passes 0 in that
    // place to get the lines of the whole company.
    FHistory = FRecord.Id == 0 ? TDeductionHistoryLines() : FRepository->GetDeductionHistory(FCompany.Id, FRecord.Id);
    FHistoryView->BeginUpdate();
    SetGridRowCount(FHistoryView, int(FHistory.size()));
    for (int i = 0; i < FHistory.size(); ++i) {
        const TDeductionHistoryLine& l = FHistory[i];
        SetGridValue(FHistoryView, i, 0, l.ItemId);
        DdSetHistoryCells(FHistoryView, i, 1, l);
    }
    FHistoryView->EndUpdate();
    // The title as it was opened: what is typed and not saved changes nothing here.
    const Currency prior = FRecord.PriorDeducted;
    // The amount taken before the move to this program counts with the lines: a debt of 5 000, 1
    // 200 taken earlier and 800 in the history give 2 000 deducted and 3 000 remaining. With 4 000
    // in the history the total is 5 200, and the remaining amount is held at 0 instead of falling
    // to -200.
    const Currency total = prior + DdHistoryTotal(FHistory);
    const QString priorPart =
        prior > Currency() ? Format(QStringLiteral(" (w tym przed przejściem do programu %s)"), FormatZloty(prior)) : QString();
    // Without a debt there is nothing to count down, so the text gives only the total.
    if (FRecord.Debt <= Currency())
        SetPlainLabelText(FSummary, Format(QStringLiteral("Potrącono: %s%s (świadczenia bieżące - bez kwoty zadłużenia)."), FormatZloty(total),
                                           priorPart));
    else
        SetPlainLabelText(FSummary, Format(QStringLiteral("Potrącono: %s%s; pozostało: %s z %s."), FormatZloty(total), priorPart,
                                           FormatZloty(MaxCurrency(Currency(), FRecord.Debt - total)), FormatZloty(FRecord.Debt)));
}

// Starts from a copy of FRecord, so the id and whatever has no control here survive the edit.
// FRecord itself stays untouched, and a refused save loses nothing.
TDeductionTitle TfrmDeduction::ReadTitle() const
{
    TDeductionTitle t = FRecord;
    t.CompanyId = FCompany.Id;
    const int person = FPerson->currentIndex();
    // No chosen person gives PersonId 0, and the title goes to ValidateDeductionTitle in that
    // state.
    t.PersonId = person >= 0 && person < FPersons.size() ? FPersons[person].Id : 0;
    // An empty combo index would be -1 and must not reach the arrays; the kind then falls back to
    // enforcement and the scope to wages.
    t.Kind = FKind->currentIndex() >= 0 ? DdKinds[FKind->currentIndex()] : TDeductionKind::dkEnforcement;
    t.Scope = FScope->currentIndex() >= 0 ? DdScopes[FScope->currentIndex()] : TDeductionScope::dsWages;
    t.ServedDate = DateEditValue(FServed);
    t.DateFrom = DateEditValue(FDateFrom);
    t.DateTo = DateEditValue(FDateTo);
    t.Creditor = FCreditor->text().trimmed();
    t.Address1 = FAddress1->text().trimmed();
    t.Address2 = FAddress2->text().trimmed();
    t.Reference = FReference->text().trimmed();
    t.Account = FAccount->text().trimmed();
    t.Notes = NotesText();
    // The editors' values at the program's four-place scale; empty reads 0.
    t.Debt = FDebt->AsCurrency();
    t.MonthlyAmount = FMonthly->AsCurrency();
    t.PriorDeducted = FPriorDeducted->AsCurrency();
    // The editor returns a floating-point number; rounding keeps a value such as 1.9999999 at 2,
    // where a plain conversion would cut it to 1.
    t.Order = qint32(std::lround(FOrder->AsDouble()));
    return t;
}

// Checks first, stores second and takes over last. The edit right is tested here as well as by the
// disabled fields, so no path through this method writes without it.
bool TfrmDeduction::DoSave()
{
    if (!CanEdit())
        return false;
    TDeductionTitle t = ReadTitle();
    if (const TPayrollValidationResult check = ValidateDeductionTitle(t); !check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    // Payroll and company errors end up in the status line and the method gives false, with the
    // typed values still in the controls for another try.
    if (!CatchToStatus<EPayrollError, ECompanyError>(*this, [&] { FRepository->SaveDeduction(t, UserName()); }))
        return false;
    // Copied after the call, so FRecord also gets anything the repository wrote into t while
    // saving.
    FRecord = t;
    return true;
}
