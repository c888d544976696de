/*
 * Lists a company's posting schemes, with the lines of the focused one and a trial posting built
 * from a sample document. LoadData is the centre: it reads the schemes into FList, fills the grid
 * and then refreshes lines, preview, buttons and summary in that order, as the later steps read
 * what the earlier ones left. Actions work on a copy of a scheme, save it through a dialog or the
 * repository, and reload. Selection is read back from the grids through SelectedScheme and
 * SelectedLine, while FLoading keeps grid and filter events from starting refreshes during a
 * reload.
 */
#include "ledger/windows/uKrSchemesForm.h"

#include "ledger/core/uKrRepository.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ledger/posting/uKrSchemeTemplates.h"
#include "ledger/windows/uKrJournalUi.h"
#include "ledger/windows/uKrPostingPreview.h"
#include "ledger/windows/uKrSchemeForm.h"
#include "ledger/windows/uKrSchemeLineForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Column numbers of the schemes grid; they must follow the order of the AddGridColumn calls in the
// constructor.
enum { kscId, kscSource, kscName, kscCondition, kscJournal, kscOrder, kscDefault, kscActive, kscLines, kscDescription };
// Column numbers of the lines grid, under the same rule. kslNr is the position in the scheme
// counted from 1, kslOrder the stored Order.
enum { kslNr, kslOrder, kslSide, kslPattern, kslAmount, kslRepeat, kslCondition, kslDescription };
// Tab positions, in the order the constructor adds the tabs; FTabTools follows it too.
enum { kstSchemes, kstLines, kstPreview, kstIssues };

// A ledger or company-register error goes to the status line: false. Other exceptions pass on.
bool KrSchemesRun(TAppCodeForm* AForm, const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const std::exception& e) {
        // The bare throw passes on the original exception with its own type, not a copy cut down
        // to std::exception.
        if (!HandleKrError(AForm, e))
            throw;
        return false;
    }
    return true;
}

} // namespace

TfrmKrSchemes::TfrmKrSchemes(QWidget* AOwner, TKrRepository* ABooks, TKrSchemeRepository* ASchemes, const TCompany& ACompany,
                             const TKrSchemeAccess& AAccess)
    : TAppCodeForm(AOwner, QStringLiteral("Schematy księgowań")), FBooks(ABooks), FSchemes(ASchemes), FCompany(ACompany),
      FAccess(AAccess)
{
    if (!ABooks || !ASchemes)
        throw EArgumentNilException(QStringLiteral("Okno schematów księgowań wymaga repozytoriów ksiąg i schematów."));
    SetTitle(QStringLiteral("Schematy księgowań"), Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    // The sample dictionary makes up the analytic objects, so a trial never creates an account.
    FEngine = std::make_unique<TKrSchemeEngine>(FBooks, FSchemes, std::make_shared<TKrSampleDictionary>(), FAccess.UserName);
    // A scheme with Id 0 is not stored yet, so it needs the right to add; a stored one needs the
    // right to edit. Without the right the dialog still opens, but only for reading.
    FSchemeEditor = [this](TKrScheme& AScheme) {
        return TfrmKrScheme::Execute(FSchemes, AScheme, FAccess.UserName, AScheme.Id != 0 ? FAccess.CanEdit() : FAccess.CanAdd());
    };
    // Adding a line changes a stored scheme, so even a new line depends on the right to edit, not
    // the right to add.
    FLineEditor = [this](TKrScheme& AScheme, int ALineIndex) {
        return TfrmKrSchemeLine::Execute(FSchemes, AScheme, ALineIndex, FAccess.UserName, FAccess.CanEdit());
    };
    FConfirm = [](const QString& AText) { return ::Confirm(AText, QStringLiteral("Schematy księgowań"), false, QStringLiteral("Usuń")); };
    FSources = TfrmKrScheme::SchemeSources();

    resize(1100, 620);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    // The entry for all sources takes position 0, so FSources.at(i) stands at combo position i +
    // 1. The code that reads or sets the filter relies on this shift.
    QStringList sources{QStringLiteral("Wszystkie")};
    for (TKrSourceKind k : FSources)
        sources << KrSourceKindCaption(k);
    FSourceFilter = AddCombo(top, QStringLiteral("Źródło:"), sources, 220);
    TLayoutGroup* schemeTools = AddPanel(top, TLayoutDirection::Flow);
    FAddButton = AddButton(schemeTools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddScheme(); });
    FEditButton = AddButton(schemeTools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditScheme(); });
    FDeleteButton = AddButton(schemeTools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteScheme(); });
    FStandardButton = AddButton(schemeTools, QStringLiteral("Wzorcowe"), TAppIcon::aiDefault, [this] { InstallStandard(); });
    AddButton(schemeTools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    TLayoutGroup* lineTools = AddPanel(top, TLayoutDirection::Flow);
    FAddLineButton = AddButton(lineTools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddLine(); });
    FEditLineButton = AddButton(lineTools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditLine(); });
    FDeleteLineButton = AddButton(lineTools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteLine(); });
    FUpButton = AddButton(lineTools, QStringLiteral("W górę"), TAppIcon::aiPrior, [this] { MoveLine(-1); });
    FDownButton = AddButton(lineTools, QStringLiteral("W dół"), TAppIcon::aiNext, [this] { MoveLine(1); });
    TLayoutGroup* previewTools = AddPanel(top, TLayoutDirection::Flow);
    AddButton(previewTools, QStringLiteral("Odśwież podgląd"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    // One entry per tab, in tab order; the preview and issues tabs share a panel.
    FTabTools = {schemeTools, lineTools, previewTools, previewTools};
    FSummary = AddSummaryLabel(top);

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    FTabs = qobject_cast<QTabWidget*>(tabs->Content());
    FSchemesView = AddGrid(tabs->AddGroup(QStringLiteral("Schematy"), TLayoutDirection::Vertical), 300);
    FLinesView = AddGrid(tabs->AddGroup(QStringLiteral("Pozycje"), TLayoutDirection::Vertical), 300);
    FPreviewView = AddGrid(tabs->AddGroup(QStringLiteral("Podgląd dekretu"), TLayoutDirection::Vertical), 300);
    FIssuesView = AddGrid(tabs->AddGroup(QStringLiteral("Uwagi"), TLayoutDirection::Vertical), 300);

    SetupReadOnlyGrid(FSchemesView);
    // The key column: LoadData finds a row by it and SelectedScheme reads it.
    AddGridColumn(FSchemesView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FSchemesView, QStringLiteral("Źródło"), TGridValueType::String, 170);
    AddGridColumn(FSchemesView, QStringLiteral("Nazwa"), TGridValueType::String, 220);
    AddGridColumn(FSchemesView, QStringLiteral("Warunek"), TGridValueType::String, 160);
    AddGridColumn(FSchemesView, QStringLiteral("Dziennik"), TGridValueType::String, 70);
    AddGridColumn(FSchemesView, QStringLiteral("Kolejność"), TGridValueType::Integer, 70);
    AddGridColumn(FSchemesView, QStringLiteral("Domyślny"), TGridValueType::String, 70);
    AddGridColumn(FSchemesView, QStringLiteral("Aktywny"), TGridValueType::String, 65);
    AddGridColumn(FSchemesView, QStringLiteral("Pozycji"), TGridValueType::Integer, 60);
    AddGridColumn(FSchemesView, QStringLiteral("Opis"), TGridValueType::String, 260);
    SetGridStretchColumn(FSchemesView, kscName);

    SetupReadOnlyGrid(FLinesView);
    AddGridColumn(FLinesView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(FLinesView, QStringLiteral("Lp"), TGridValueType::Integer, 40);
    AddGridColumn(FLinesView, QStringLiteral("Strona"), TGridValueType::String, 55);
    AddGridColumn(FLinesView, QStringLiteral("Wzór konta"), TGridValueType::String, 220);
    AddGridColumn(FLinesView, QStringLiteral("Kwota"), TGridValueType::String, 200);
    AddGridColumn(FLinesView, QStringLiteral("Powtarzanie"), TGridValueType::String, 120);
    AddGridColumn(FLinesView, QStringLiteral("Warunek"), TGridValueType::String, 200);
    AddGridColumn(FLinesView, QStringLiteral("Opis"), TGridValueType::String, 200);

    SetupKrEntriesGrid(FPreviewView, 280);

    SetupNotesGrid(FIssuesView, 80);
    FSearch = new TAppGridSearch(this, top, {FSchemesView}, 200);

    BindGridActions(FSchemesView, {[this] { EditScheme(); }, [this] { DeleteScheme(); }, nullptr});
    BindGridActions(FLinesView, {[this] { EditLine(); }, nullptr, nullptr});
    // While LoadData refills the grid this does nothing, since LoadData runs the same four steps
    // itself once the rows are complete.
    FSchemesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (FLoading)
            return;
        FillLines();
        UpdatePreview();
        UpdateButtons();
        UpdateSummary();
    };
    // Another line changes neither the preview nor the summary, only which line buttons apply.
    FLinesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    connect(FTabs, &QTabWidget::currentChanged, this, [this] { ShowTabTools(); });
    ShowTabTools();
    StatusLabel()->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);

    FLoading = true;
    FSourceFilter->setCurrentIndex(0);
    FLoading = false;
    // Connected after the first index is set, so the opening load comes only from the direct call
    // below.
    connect(FSourceFilter, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading)
            LoadData(0);
    });
    LoadData(0);
    if (!FAccess.CanEdit())
        SetStatus(KrSchemeReadOnlyText(), false);
}

TfrmKrSchemes::~TfrmKrSchemes() = default;

void TfrmKrSchemes::Execute(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, const TCompany& ACompany,
                            const TKrSchemeAccess& AAccess)
{
    EnsureAppTheme();
    TfrmKrSchemes form(nullptr, ABooks, ASchemes, ACompany, AAccess);
    form.exec();
}

void TfrmKrSchemes::ShowTabTools()
{
    const int current = FTabs->currentIndex();
    // All panels are hidden before one is shown because the last two tabs share a panel. Deciding
    // panel by panel in one pass would, on tab 2, show the shared panel and then hide it again at
    // entry 3.
    for (TLayoutGroup* panel : FTabTools)
        SetControlVisible(panel, false);
    if (current >= 0 && current < FTabTools.size())
        SetControlVisible(FTabTools[current], true);
}

void TfrmKrSchemes::LoadData(qint32 ASelectId)
{
    // With 0 the current selection is kept. Its Id has to be read before FList is cleared, because
    // SelectedScheme looks it up there.
    if (ASelectId == 0) {
        const int i = SelectedScheme();
        if (i >= 0)
            ASelectId = FList.at(i).Id;
    }
    const int filter = FSourceFilter->currentIndex();
    FList.clear();
    // Position 0, or one outside the sources, lets every scheme through; position 2 keeps those
    // whose source is FSources.at(1).
    for (const TKrScheme& s : FSchemes->GetSchemes(FCompany.Id))
        if (filter <= 0 || filter > FSources.size() || s.Source == FSources.at(filter - 1))
            FList << s;
    // Cleared before UpdatePreview below builds a posting from the newly read schemes.
    FEngine->ClearCache();
    // Holds back the focus handler, which would otherwise refresh lines and preview for rows that
    // are only partly filled.
    FLoading = true;
    FSchemesView->BeginUpdate();
    SetGridRowCount(FSchemesView, static_cast<int>(FList.size()));
    for (int r = 0; r < FList.size(); ++r) {
        const TKrScheme& s = FList.at(r);
        SetGridValue(FSchemesView, r, kscId, s.Id);
        SetGridValue(FSchemesView, r, kscSource, KrSourceKindCaption(s.Source));
        SetGridValue(FSchemesView, r, kscName, s.Name);
        SetGridValue(FSchemesView, r, kscCondition, s.Condition);
        SetGridValue(FSchemesView, r, kscJournal, s.JournalCode);
        SetGridValue(FSchemesView, r, kscOrder, s.Order);
        SetGridValue(FSchemesView, r, kscDefault, s.IsDefault ? QStringLiteral("tak") : QString());
        SetGridValue(FSchemesView, r, kscActive, s.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
        SetGridValue(FSchemesView, r, kscLines, static_cast<int>(s.Lines.size()));
        SetGridValue(FSchemesView, r, kscDescription, s.Description);
    }
    FSchemesView->EndUpdate();
    // A scheme that was deleted or is left out by the filter has no row to find; the focus then
    // stays where the grid puts it.
    if (ASelectId != 0)
        LocateGridRow(FSchemesView, ASelectId, kscId);
    FLoading = false;
    // Done by hand, as the focus handler was held back. The lines come before the buttons, which
    // read the focused line, and the preview before the summary, which counts its errors.
    FillLines();
    UpdatePreview();
    UpdateButtons();
    UpdateSummary();
}

// Moves the filter without reloading, so the caller must call LoadData afterwards or the list no
// longer matches the combo.
void TfrmKrSchemes::SetSourceFilter(int AIndex)
{
    FLoading = true;
    FSourceFilter->setCurrentIndex(AIndex);
    FLoading = false;
}

void TfrmKrSchemes::SelectSource(TKrSourceKind AKind)
{
    const int i = FSources.indexOf(AKind);
    // A kind that is not among the sources leaves the filter as it is; the list is reloaded either
    // way.
    if (i >= 0)
        SetSourceFilter(i + 1);
    LoadData(0);
}

void TfrmKrSchemes::SelectAllSources()
{
    SetSourceFilter(0);
    LoadData(0);
}

int TfrmKrSchemes::SelectedScheme() const
{
    // Goes by the Id in the focused row, not by the row number, so the result is an index into
    // FList. With no focused row it is -1.
    const int id = FocusedGridRow(FSchemesView) >= 0 ? FocusedGridInt(FSchemesView, kscId) : 0;
    return id == 0 ? -1 : TKrSchemeArrayHelper::IndexOfId(FList, id);
}

int TfrmKrSchemes::SelectedLine() const
{
    const int scheme = SelectedScheme();
    if (scheme < 0 || FocusedGridRow(FLinesView) < 0)
        return -1;
    const int nr = FocusedGridInt(FLinesView, kslNr);
    // Turns the 1-based Nr into an index, so Nr 3 gives 2. The range check matters when the
    // scheme's focus has moved but the lines grid still shows the lines of another scheme.
    return nr >= 1 && nr <= FList.at(scheme).Lines.size() ? nr - 1 : -1;
}

void TfrmKrSchemes::FillLines()
{
    const int scheme = SelectedScheme();
    // Without a selected scheme the list is empty, which clears the grid.
    const TKrSchemeLines lines = scheme >= 0 ? FList.at(scheme).Lines : TKrSchemeLines{};
    FLinesView->BeginUpdate();
    SetGridRowCount(FLinesView, static_cast<int>(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const TKrSchemeLine& l = lines.at(r);
        // The position, not the stored Order, identifies the row for SelectedLine and FocusLine,
        // so gaps or duplicates in Order do no harm to the selection.
        SetGridValue(FLinesView, r, kslNr, r + 1);
        SetGridValue(FLinesView, r, kslOrder, l.Order);
        SetGridValue(FLinesView, r, kslSide, KrSideCaption(l.Side));
        SetGridValue(FLinesView, r, kslPattern, l.AccountPattern);
        SetGridValue(FLinesView, r, kslAmount, l.AmountExpression);
        SetGridValue(FLinesView, r, kslRepeat, KrSchemeRepeatCaption(l.RepeatMode));
        SetGridValue(FLinesView, r, kslCondition, l.Condition);
        SetGridValue(FLinesView, r, kslDescription, l.Description);
    }
    FLinesView->EndUpdate();
}

void TfrmKrSchemes::UpdatePreview()
{
    // Emptied first, so that without a selected scheme the grids show nothing instead of the
    // previous trial.
    FPreview = TKrPostingResult();
    FPreviewAccounts.clear();
    const int scheme = SelectedScheme();
    if (scheme >= 0) {
        // The trial date: today inside a fiscal year, else the nearer end of the last year, else today.
        const TDateTime today = DateOf(FBooks->CurrentTime());
        TDateTime date = today;
        TKrYear year;
        // The last year is looked up only when no year holds today. If it ended on 31 December and
        // today is 10 March after it, the trial is dated 31 December; if it has yet to begin, its
        // first day is used.
        if (!FBooks->FindYearForDate(FCompany.Id, today, year) && FBooks->LastYear(FCompany.Id, year))
            date = today > year.DateTo ? year.DateTo : year.DateFrom;
        const TKrScheme& s = FList.at(scheme);
        const TKrSourceDocument sample = TKrStandardSchemes::SampleDocument(s, date);
        FPreview = FEngine->Build(FCompany.Id, sample, s, false);
        // Accounts belong to a fiscal year, so they are read only when the built document has one;
        // otherwise the list stays empty.
        if (FPreview.Document.YearId != 0)
            FPreviewAccounts = FBooks->GetAccounts(FPreview.Document.YearId);
    }
    ShowPreview();
}

void TfrmKrSchemes::ShowPreview()
{
    FillKrEntriesGrid(FPreviewView, FPreview.Document.Entries, FPreviewAccounts);
    FillKrIssues(FIssuesView, FTabs, kstIssues, FPreview.Issues);
}

// Counts the errors in FPreview, so it must run after UpdatePreview or it describes the scheme
// selected before.
void TfrmKrSchemes::UpdateSummary()
{
    const int scheme = SelectedScheme();
    QString text;
    if (scheme < 0) {
        text = Format(QStringLiteral("Schematów: %d."), static_cast<int>(FList.size()));
    } else {
        const TKrScheme& s = FList.at(scheme);
        const int errors = TKrPostingIssueArrayHelper::CountOf(FPreview.Issues, kikError);
        text = Format(QStringLiteral("Schematów: %d. Zaznaczony: %s (pozycji %d, %s)."), static_cast<int>(FList.size()), s.Caption(),
                      static_cast<int>(s.Lines.size()),
                      errors > 0 ? Format(QStringLiteral("podgląd: błędów %d"), errors) : QStringLiteral("podgląd bez błędów"));
    }
    FSummary->setText(text);
    FSummary->setToolTip(text);
}

// Needs the lines grid to be filled for the selected scheme, because SelectedLine reads from it.
void TfrmKrSchemes::UpdateButtons()
{
    const int scheme = SelectedScheme();
    const int line = SelectedLine();
    const int lineCount = scheme >= 0 ? static_cast<int>(FList.at(scheme).Lines.size()) : 0;
    FAddButton->setEnabled(FAccess.CanAdd());
    // Depends on the selection alone: without the right to edit, the button opens the dialog for
    // reading. The line edit button below works the same way.
    FEditButton->setEnabled(scheme >= 0);
    FDeleteButton->setEnabled(FAccess.CanDelete() && scheme >= 0);
    FStandardButton->setEnabled(FAccess.CanAdd());
    FAddLineButton->setEnabled(FAccess.CanEdit() && scheme >= 0);
    FEditLineButton->setEnabled(line >= 0);
    FDeleteLineButton->setEnabled(FAccess.CanEdit() && line >= 0);
    FUpButton->setEnabled(FAccess.CanEdit() && line > 0);
    // The last line cannot go down: with four lines the button is on for indexes 0 to 2. MoveLine
    // checks the same limits again.
    FDownButton->setEnabled(FAccess.CanEdit() && line >= 0 && line < lineCount - 1);
}

bool TfrmKrSchemes::AddScheme()
{
    if (!FAccess.CanAdd())
        return false;
    const int filter = FSourceFilter->currentIndex();
    const bool filtered = filter > 0 && filter <= FSources.size();
    TKrScheme scheme;
    // The new scheme starts with the source being filtered, or with the sales invoice when all are
    // listed.
    InitKrScheme(scheme, FCompany.Id, filtered ? FSources.at(filter - 1) : kskSalesInvoice);
    // An accepted dialog counts as a save only if the scheme came back with an Id, which the
    // reload needs to find its row.
    const bool saved = FSchemeEditor(scheme) && scheme.Id != 0;
    // If the user chose another source in the dialog, the filter would hide the new scheme, so all
    // sources are shown.
    if (saved && filtered && scheme.Source != FSources.at(filter - 1))
        SetSourceFilter(0);
    LoadData(saved ? scheme.Id : 0);
    if (saved)
        SetStatus(QStringLiteral("Zapisano schemat ") + scheme.Name + u'.', false);
    return saved;
}

bool TfrmKrSchemes::EditScheme()
{
    const int i = SelectedScheme();
    if (i < 0) {
        SetStatus(QStringLiteral("Zaznacz schemat na liście."), true);
        return false;
    }
    // The editor gets a copy; FList takes up the change only through the reload, which runs after
    // a cancel as well.
    TKrScheme scheme = FList.at(i);
    const bool saved = FSchemeEditor(scheme);
    LoadData(scheme.Id);
    return saved;
}

bool TfrmKrSchemes::DeleteScheme()
{
    const int i = SelectedScheme();
    if (!FAccess.CanDelete() || i < 0)
        return false;
    // A copy, not a reference into FList, because LoadData clears that list before the status text
    // uses the name.
    const TKrScheme scheme = FList.at(i);
    if (!FConfirm(Format(QStringLiteral("Usunąć schemat „%s” (%s) razem z pozycjami?"), scheme.Name, KrSourceKindCaption(scheme.Source))))
        return false;
    if (!KrSchemesRun(this, [&] { FSchemes->DeleteScheme(scheme.Id); }))
        return false;
    // The deleted row is still in the grid and in FList here, so LoadData takes its Id once more,
    // but the fresh list has no such row.
    LoadData(0);
    SetStatus(QStringLiteral("Usunięto schemat ") + scheme.Name + u'.', false);
    return true;
}

bool TfrmKrSchemes::InstallStandard()
{
    if (!FAccess.CanAdd())
        return false;
    int added = 0;
    // The number added is carried out through the captured variable; an error ends the method
    // before it is used.
    if (!KrSchemesRun(this, [&] { added = FSchemes->InstallStandardSchemes(FCompany.Id, FAccess.UserName); }))
        return false;
    LoadData(0);
    SetStatus(added > 0 ? Format(QStringLiteral("Dodano schematów wzorcowych: %d (źródła bez schematów firmy)."), added)
                        : QStringLiteral("Wszystkie źródła mają już schematy firmy - nie dodano schematów wzorcowych."),
              false);
    // False does not have to mean a failure: it is also the result when every source already has
    // schemes and nothing was added.
    return added > 0;
}

void TfrmKrSchemes::FocusLine(int ALineIndex)
{
    // Turns the index into the 1-based Nr of the grid. A negative index, as after the only line
    // was deleted, moves no focus but still refreshes the buttons.
    if (ALineIndex >= 0)
        LocateGridRow(FLinesView, ALineIndex + 1, kslNr);
    UpdateButtons();
}

bool TfrmKrSchemes::AddLine()
{
    const int i = SelectedScheme();
    if (!FAccess.CanEdit() || i < 0)
        return false;
    TKrScheme scheme = FList.at(i);
    // An index of -1 asks the dialog for a new line. After a save the copy holds the whole saved
    // scheme with the new line last, hence count - 1 below.
    const bool saved = FLineEditor(scheme, -1);
    LoadData(scheme.Id);
    if (saved) {
        const int count = static_cast<int>(scheme.Lines.size());
        FocusLine(count - 1);
        SetStatus(Format(QStringLiteral("Dodano pozycję %d schematu %s."), count, scheme.Name), false);
    }
    return saved;
}

bool TfrmKrSchemes::EditLine()
{
    const int line = SelectedLine();
    if (line < 0) {
        SetStatus(QStringLiteral("Zaznacz pozycję schematu."), true);
        return false;
    }
    // SelectedLine gives an index only when a scheme is selected, so SelectedScheme cannot be -1
    // here.
    TKrScheme scheme = FList.at(SelectedScheme());
    const bool saved = FLineEditor(scheme, line);
    LoadData(scheme.Id);
    // The reload refilled the lines grid, so the edited line has to be found again, even after a
    // cancel.
    FocusLine(line);
    return saved;
}

bool TfrmKrSchemes::SaveAfterLineAction(TKrScheme& AScheme, int ALineIndex)
{
    // On an error nothing is reloaded: FList and the grids keep the stored state, and the caller's
    // changed copy is dropped.
    if (!KrSchemesRun(this, [&] { FSchemes->SaveScheme(AScheme, FAccess.UserName); }))
        return false;
    LoadData(AScheme.Id);
    // Has to follow LoadData, which fills the lines grid anew.
    FocusLine(ALineIndex);
    return true;
}

bool TfrmKrSchemes::DeleteLine()
{
    const int line = SelectedLine();
    if (!FAccess.CanEdit() || line < 0)
        return false;
    TKrScheme scheme = FList.at(SelectedScheme());
    if (!FConfirm(Format(QStringLiteral("Usunąć pozycję %d schematu %s?"), line + 1, scheme.Name)))
        return false;
    scheme.Lines.removeAt(line);
    // Closes the gap in the numbering before the scheme is saved.
    TKrSchemeLineArrayHelper::Renumber(scheme.Lines);
    // Focuses the line that moved into the free place, or the new last one: removing index 3 of
    // four lines gives min(3, 2) = 2. Removing the only line gives -1, so no line is focused.
    if (!SaveAfterLineAction(scheme, std::min(line, static_cast<int>(scheme.Lines.size()) - 1)))
        return false;
    SetStatus(Format(QStringLiteral("Usunięto pozycję schematu %s."), scheme.Name), false);
    return true;
}

bool TfrmKrSchemes::MoveLine(int ADelta)
{
    const int line = SelectedLine();
    if (!FAccess.CanEdit() || line < 0)
        return false;
    TKrScheme scheme = FList.at(SelectedScheme());
    // A delta of -1 moves the line up and 1 moves it down; a target outside the scheme changes
    // nothing and saves nothing.
    const int target = line + ADelta;
    if (target < 0 || target >= scheme.Lines.size())
        return false;
    scheme.Lines.swapItemsAt(line, target);
    // The swapped lines still carry their old Order values, so they are renumbered to match their
    // new places before the save.
    TKrSchemeLineArrayHelper::Renumber(scheme.Lines);
    // Focus follows the moved line, so pressing the button again moves the same line further.
    return SaveAfterLineAction(scheme, target);
}
