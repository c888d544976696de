/*
 * Lists a company's accounting documents for a chosen year and runs the actions on them: add,
 * edit, copy, delete, approve, reverse and print. LoadData is the hub: it reads the rows for the
 * current filters and the ids under edit, fills the grid, restores the focused row, writes the
 * summary and refreshes the buttons. Editing works on drafts; StartDraft or EditDocument obtains
 * one and RunDraftEditor opens it, reloads the list and reports the outcome. FLoading silences the
 * filter handlers while code changes the filters. ResumeDraft and DiscardDraft handle one draft
 * without the list window.
 */
#include "ledger/windows/uKrDocumentsForm.h"

#include "db/uAppDateText.h"
#include "ledger/windows/uKrJournalUi.h"
#include "ledger/windows/uKrLedgerPrint.h"
#include "ledger/windows/uPendingDraftsForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/drafts/uDraftRestoreDialog.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

// Grid column positions. The order must match the AddGridColumn calls in the constructor one for
// one, because cells are written and read by these numbers; inserting a column means changing both
// places.
enum { kdcId, kdcLp, kdcPeriod, kdcJournal, kdcNumber, kdcPostingDate, kdcOperationDate, kdcKind, kdcProof, kdcDescription,
       kdcDebit, kdcCredit, kdcState, kdcApprovedBy, kdcSource };

// Tells ledger drafts from drafts of other document types. The comparison ignores letter case, so
// the same type spelt in lower case is still accepted.
const QString KrDocsDraftType = QStringLiteral("DOKUMENT_KSIEGOWY");

bool KrDocsIsLedgerDraft(const QString& AType) { return AType.compare(KrDocsDraftType, Qt::CaseInsensitive) == 0; }

} // namespace

TfrmKrDocuments::TfrmKrDocuments(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                                 const TKrJournalAccess& AAccess, qint32 AYearId)
    : TAppCodeForm(AOwner, QStringLiteral("Dokumenty księgowe"),
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess)
{
    // The initializer list only copies the pointer, so checking here still comes before its first
    // use.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Lista dokumentów wymaga repozytorium dziennika."));
    // A viewer finds the journals as they are; who may write gets the standard ones on first use.
    if (FAccess.CanAddDocuments() || FAccess.CanEditJournals())
        FRepository->EnsureDefaultJournals(FCompany.Id, FAccess.UserName);
    // The order matters: the draft store is built from a pointer to the definition and from the
    // owner, so both must exist first.
    FDraftOwner = FAccess.DraftOwner(FCompany.Id);
    FDefinition = std::make_unique<TKrDocumentDraftDefinition>(FRepository, FCompany.Id);
    FDrafts = std::make_unique<TDocumentDrafts>(&FRepository->Connection(), FDefinition.get(), FDraftOwner);

    // The editor, the viewer, the questions and the print preview are reached through function
    // members, so the actions below work with plain results and do not depend on particular
    // windows. The lambdas capture this and read the members at call time.
    FDraftEditor = [this](const TDocumentDraftInfo& AInfo, bool ARestored, qint32& ASavedId) {
        return TfrmKrDocument::ExecuteDraft(FDefinition.get(), FDrafts.get(), AInfo, FCompany, FAccess, ARestored, ASavedId);
    };
    FViewer = [this](const TKrDocument& ADocument) { TfrmKrDocument::ExecuteView(FRepository, FCompany, ADocument, FAccess); };
    FRestoreChoice = [](const TDocumentDraftInfo& AInfo) { return AskRestoreDraft(QStringLiteral("Dokument"), AInfo); };
    FConfirm = [](const QString& AMessage) { return ::Confirm(AMessage, QStringLiteral("Dokumenty księgowe"), false); };
    // Turns the three buttons into a number: 1 for red, 2 for black, 0 for anything else, so
    // closing the dialog counts as cancelling. Cancel is the default button, which keeps a stray
    // Enter from creating a document.
    FReversalChoice = [](const QString& AMessage) {
        TAppDialogOptions o = AppDialogOptions(TAppDialogKind::dkConfirmation, AMessage, QStringLiteral("Storno dokumentu"));
        o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbCancel};
        o.DefaultButton = TAppDialogButton::dbCancel;
        o.Captions[static_cast<size_t>(TAppDialogButton::dbYes)] = QStringLiteral("Storno czerwone");
        o.Captions[static_cast<size_t>(TAppDialogButton::dbNo)] = QStringLiteral("Storno czarne");
        const int answer = ShowAppDialog(o);
        return answer == mrYes ? 1 : answer == mrNo ? 2 : 0;
    };
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    resize(1200, 640);
    FYears = FRepository->Core().GetYears(FCompany.Id);
    FJournals = FRepository->GetJournals(FCompany.Id, false);

    TLayoutGroup* lists = AddPanel(Body(), TLayoutDirection::Flow);
    FYearCombo = AddCombo(lists, QStringLiteral("Rok:"), KrYearCaptions(FYears), 110);
    FPeriodCombo = AddCombo(lists, QStringLiteral("Okres:"), {}, 130);
    // "Wszystkie" takes position 0, so every journal sits one place further in the combo than in
    // FJournals: combo index 3 is FJournals[2].
    QStringList journals{QStringLiteral("Wszystkie")};
    for (const TKrJournal& j : FJournals)
        journals << j.Code;
    FJournalCombo = AddCombo(lists, QStringLiteral("Dziennik:"), journals, 100);
    // Filter() casts the combo index straight to TKrStateFilter, so the captions must come in the
    // order of that enumeration.
    FStateCombo = AddCombo(lists, QStringLiteral("Stan:"), KrStateFilterCaptions(), 110);
    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Flow);
    FDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Data księgowania:"), drpAll);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddDocument(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditDocument(); });
    FCopyButton = AddButton(tools, QStringLiteral("Kopiuj"), TAppIcon::aiAdd, [this] { CopyDocument(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteDocument(); });
    FApproveButton = AddButton(tools, QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] { ApproveSelected(); });
    FApprovePeriodButton = AddButton(tools, QStringLiteral("Zatwierdź okres"), TAppIcon::aiOkAll, [this] { ApprovePeriod(); });
    FStornoButton = AddButton(tools, QStringLiteral("Storno"), TAppIcon::aiMinus, [this] { StornoDocument(); });
    FPrintButton = AddButton(tools, QStringLiteral("Dziennik"), TAppIcon::aiPrint, [this] { PrintJournal(); });
    FPendingButton = AddButton(tools, QStringLiteral("Niezakończone"), TAppIcon::aiFolder, [this] { ShowPendingDrafts(); });
    FRefreshButton = AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    FSummary = AddSummaryLabel(Body());
    FSummary->setWordWrap(true);

    FView = AddGrid(Body(), 320);
    SetupReadOnlyGrid(FView);
    // Several rows can be selected for the sake of approval; editing, copying, deleting and
    // reversing act on the focused row only.
    FView->SetMultiSelect(true);
    // The id is the key by which a grid record is traced back to its entry in FRows. The columns
    // from here on follow the order of the kdc constants.
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Poz."), TGridValueType::Integer, 50);
    SetKrPeriodColumn(AddGridMonthColumn(FView, QStringLiteral("Okres"), 80));
    AddGridColumn(FView, QStringLiteral("Dziennik"), TGridValueType::String, 60);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 110);
    AddGridDateColumn(FView, QStringLiteral("Data księgowania"), 115);
    AddGridDateColumn(FView, QStringLiteral("Data operacji"), 90);
    AddGridColumn(FView, QStringLiteral("Rodzaj dowodu"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Numer dowodu"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 220);
    AddGridAmountColumn(FView, QStringLiteral("Wn"), 100);
    AddGridAmountColumn(FView, QStringLiteral("Ma"), 100);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 80);
    AddGridColumn(FView, QStringLiteral("Zatwierdził"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Źródło"), TGridValueType::String, 110);
    SetGridStretchColumn(FView, kdcDescription);
    FSearch = new TAppGridSearch(this, filters, {FView}, 200);
    BindGridActions(FView, {[this] { EditDocument(); }, [this] { DeleteDocument(); }, nullptr});
    // Focus and selection can change independently. Approval depends on the selected rows and the
    // other row actions on the focused one, so both notifications refresh the buttons.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    if (QItemSelectionModel* selection = FView->Table()->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtons(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    if (!FAccess.CanEditJournal())
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa „Księgi rachunkowe - dokumenty księgowe”."));

    // The handlers are connected only after this block, so setting the initial choices loads
    // nothing; the single LoadData at the end of the constructor does the first read.
    FLoading = true;
    FYearCombo->setCurrentIndex(DefaultYearIndex(FYears, AYearId));
    FJournalCombo->setCurrentIndex(0);
    FStateCombo->setCurrentIndex(0);
    FillPeriods();
    FLoading = false;
    connect(FYearCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        // Must come before LoadData: Filter() looks up the period number in FPeriods, which would
        // otherwise still belong to the previous year.
        FillPeriods();
        LoadData(0);
    });
    for (QComboBox* combo : {FPeriodCombo, FJournalCombo, FStateCombo})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!FLoading)
                LoadData(0);
        });
    FDates->OnChange = [this] {
        if (!FLoading)
            LoadData(0);
    };
    LoadData(0);
}

TfrmKrDocuments::~TfrmKrDocuments()
{
    // The draft store holds a pointer to the definition, so it goes first.
    FDrafts.reset();
    FDefinition.reset();
}

void TfrmKrDocuments::Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                              qint32 AYearId)
{
    // The theme is set up before the form creates its widgets. The form lives on the stack and
    // exec() blocks, so the repository has to stay alive until the window closes.
    EnsureAppTheme();
    TfrmKrDocuments form(nullptr, ARepository, ACompany, AAccess, AYearId);
    form.exec();
}

// Returns false only for a draft type that is not handled here. True means that the editor was
// opened, not that the user saved anything, which is why the outcome and the saved id are dropped.
bool TfrmKrDocuments::ResumeDraft(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                                  const TDocumentDraftInfo& AInfo)
{
    if (!KrDocsIsLedgerDraft(AInfo.DocumentType))
        return false;
    // No list window exists here, so a definition and a store of its own are built on the stack;
    // they stay valid because the editor has closed by the time ExecuteDraft returns.
    TKrDocumentDraftDefinition definition(ARepository, ACompany.Id);
    TDocumentDrafts drafts(&ARepository->Connection(), &definition, AAccess.DraftOwner(ACompany.Id));
    // The draft is read again by its id, so the editor starts from the stored state and not from
    // the caller's possibly older copy.
    const TDocumentDraftInfo info = drafts.Get(AInfo.Id);
    qint32 savedId = 0;
    TfrmKrDocument::ExecuteDraft(&definition, &drafts, info, ACompany, AAccess, true, savedId);
    return true;
}

void TfrmKrDocuments::DiscardDraft(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                                   const TDocumentDraftInfo& AInfo)
{
    // With no return value to signal an unsupported type, this throws where ResumeDraft would
    // return false.
    if (!KrDocsIsLedgerDraft(AInfo.DocumentType))
        throw EDocumentDraftError(Format(QStringLiteral("Nieobsługiwany rodzaj dokumentu: %s."), AInfo.DocumentType));
    TKrDocumentDraftDefinition definition(ARepository, ACompany.Id);
    TDocumentDrafts drafts(&ARepository->Connection(), &definition, AAccess.DraftOwner(ACompany.Id));
    drafts.Discard(AInfo.Id);
}

bool TfrmKrDocuments::IsDraftType(const QString& ADocumentType) { return KrDocsIsLedgerDraft(ADocumentType); }

// A foreign type comes back unchanged, so a list mixing several document types still has something
// to show.
QString TfrmKrDocuments::DocumentTypeName(const QString& ADocumentType)
{
    return KrDocsIsLedgerDraft(ADocumentType) ? QStringLiteral("Dokument księgowy") : ADocumentType;
}

QWidget* TfrmKrDocuments::InitialFocus() { return FView->Table(); }

TKrYear TfrmKrDocuments::ChosenYear() const
{
    const int index = FYearCombo->currentIndex();
    // With no years the combo index is -1 and the result is a default TKrYear. Callers recognise
    // "no year" by Id being 0.
    return index >= 0 && index < FYears.size() ? FYears[index] : TKrYear{};
}

bool TfrmKrDocuments::OpenYear() const
{
    const TKrYear y = ChosenYear();
    return y.Id != 0 && !y.IsClosed();
}

// Position 0 is "Wszystkie", so the result is -1 for all periods and -2 when the combo has no
// current item. Callers must therefore test for >= 0 and not just for -1.
int TfrmKrDocuments::SelectedPeriodIndex() const { return FPeriodCombo->currentIndex() - 1; }

void TfrmKrDocuments::FillPeriods()
{
    const TKrYear y = ChosenYear();
    FPeriods = y.Id != 0 ? FRepository->Core().GetPeriods(y.Id) : TKrPeriods{};
    // Clearing and refilling the combo changes its index and would start a reload for each change.
    // The earlier flag value is put back rather than false, because the constructor calls this
    // while it is still loading itself.
    const bool loading = FLoading;
    FLoading = true;
    FPeriodCombo->clear();
    FPeriodCombo->addItems(KrPeriodCaptions(FPeriods, QStringLiteral("Wszystkie")));
    FPeriodCombo->setCurrentIndex(0);
    FLoading = loading;
}

// Changing the index fires the combo's handler, which refills the periods and reloads the list. An
// unknown id leaves the choice as it is, and choosing the current year again triggers no reload.
void TfrmKrDocuments::SelectYear(qint32 AYearId)
{
    for (int i = 0; i < FYears.size(); ++i)
        if (FYears[i].Id == AYearId)
            FYearCombo->setCurrentIndex(i);
}

void TfrmKrDocuments::SelectPeriod(int ANumber)
{
    // A negative number gives -1, and -1 + 1 selects "Wszystkie" at position 0. Period number 0 is
    // looked up like any other number and does not mean "none".
    const int index = ANumber < 0 ? -1 : TKrPeriodArrayHelper::IndexOfNumber(FPeriods, ANumber);
    FPeriodCombo->setCurrentIndex(index + 1);
}

TKrDocumentFilter TfrmKrDocuments::Filter() const
{
    // Starts from the defaults for the chosen year and narrows them only where a combo points at a
    // real entry, so "Wszystkie" leaves the period or journal field as initialised.
    TKrDocumentFilter f = InitKrDocumentFilter(ChosenYear().Id);
    const int period = SelectedPeriodIndex();
    if (period >= 0 && period < FPeriods.size())
        f.PeriodNumber = FPeriods[period].Number;
    const int journal = FJournalCombo->currentIndex();
    if (journal > 0 && journal <= FJournals.size())
        f.JournalId = FJournals[journal - 1].Id;
    if (FStateCombo->currentIndex() >= 0)
        f.State = static_cast<TKrStateFilter>(FStateCombo->currentIndex());
    const TAppDateRange range = FDates->Range();
    f.DateFrom = range.DateFrom;
    f.DateTo = range.DateTo;
    return f;
}

void TfrmKrDocuments::LoadData(qint32 ASelectId)
{
    // 0 means "stay on the current row". Its id has to be taken now, before FillGrid overwrites
    // the cells; an id is used because a row's position can change after the reload.
    if (ASelectId == 0) {
        const int record = FView->FocusedRecordIndex();
        ASelectId = record >= 0 ? GetGridValue(FView, record, kdcId).toInt() : 0;
    }
    const TKrYear year = ChosenYear();
    FRows = year.Id != 0 ? FRepository->GetDocuments(FCompany.Id, Filter()) : TKrDocumentRows{};
    // Read before FillGrid, which asks InEdit for every row to mark documents that are being
    // edited.
    FEdited = FRepository->EditedDocumentIds(FCompany.Id);
    FillGrid();
    // Once the row is found, the old selection is replaced by that row, so that approval does not
    // act on records left selected from before the reload. A document that no longer passes the
    // filters is not located and this step is skipped.
    if (ASelectId != 0 && LocateGridRow(FView, ASelectId, kdcId)) {
        FView->ClearSelection();
        FView->SelectRecord(FView->FocusedRecordIndex());
    }
    QString summary;
    // The totals cover the rows that passed the filters, not the whole year. With 10 rows shown, 4
    // of them approved, the text gives 10 documents and 6 in the buffer.
    if (year.Id != 0) {
        Currency debit, credit;
        int buffer = 0;
        for (const TKrDocumentRow& r : FRows) {
            debit = debit + r.TotalDebit;
            credit = credit + r.TotalCredit;
            if (!r.IsApproved())
                ++buffer;
        }
        summary = Format(QStringLiteral("Dokumentów: %d, w buforze: %d. Wn: %s, Ma: %s."), static_cast<int>(FRows.size()), buffer,
                         FormatKrAmount(debit), FormatKrAmount(credit));
    } else {
        summary = QStringLiteral("Brak roku obrotowego - najpierw załóż rok w ustawieniach ksiąg.");
    }
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    UpdateButtons();
}

void TfrmKrDocuments::FillGrid()
{
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FRows.size()));
    for (int i = 0; i < FRows.size(); ++i) {
        const TKrDocumentRow& r = FRows[i];
        SetGridValue(FView, i, kdcId, r.Id);
        // A position of 0 means that none has been given, so the cell stays empty instead of
        // showing a zero.
        SetGridValue(FView, i, kdcLp, r.JournalLp != 0 ? QVariant(r.JournalLp) : QVariant());
        // The cell holds a date made from the period's number and start date instead of a caption,
        // so it can be compared as a date.
        SetGridDate(FView, i, kdcPeriod, KrPeriodSortDate(r.PeriodNumber, r.PeriodDateFrom));
        SetGridValue(FView, i, kdcJournal, r.JournalCode);
        SetGridValue(FView, i, kdcNumber, r.Number);
        SetGridDate(FView, i, kdcPostingDate, r.PostingDate);
        SetGridDate(FView, i, kdcOperationDate, r.OperationDate);
        SetGridValue(FView, i, kdcKind, r.DocumentKind);
        SetGridValue(FView, i, kdcProof, r.DocumentNumber);
        SetGridValue(FView, i, kdcDescription, r.Description);
        SetGridValue(FView, i, kdcDebit, QVariant::fromValue(r.TotalDebit));
        SetGridValue(FView, i, kdcCredit, QVariant::fromValue(r.TotalCredit));
        // The suffixes add up in a fixed order: a correcting document that is also being edited
        // shows its state, then " (storno)", then " - w edycji".
        QString state = KrDocumentStateCaption(r.State);
        if (r.CorrectedDocumentId != 0)
            state += QStringLiteral(" (storno)");
        if (InEdit(r.Id))
            state += QStringLiteral(" - w edycji");
        SetGridValue(FView, i, kdcState, state);
        SetGridValue(FView, i, kdcApprovedBy, r.ApprovedBy);
        SetGridValue(FView, i, kdcSource, KrSourceKindCaption(r.Source));
    }
    FView->EndUpdate();
}

int TfrmKrDocuments::SelectedRow() const
{
    // Goes by way of the id because a record's position in the grid need not be its position in
    // FRows. Returns -1 when nothing is focused or the record has no id, so callers must check
    // before indexing FRows.
    const int record = FView->FocusedRecordIndex();
    const qint32 id = record >= 0 ? GetGridValue(FView, record, kdcId).toInt() : 0;
    return id == 0 ? -1 : TKrDocumentRowArrayHelper::IndexOfId(FRows, id);
}

QList<qint32> TfrmKrDocuments::SelectedIds() const
{
    QList<qint32> ids;
    for (int record : FView->SelectedRecordIndexes()) {
        const QVariant id = GetGridValue(FView, record, kdcId);
        if (!id.isNull() && id.toInt() != 0)
            ids << id.toInt();
    }
    // With nothing selected, the focused row stands in, so approving works on a row that is merely
    // focused. The list stays empty only if there is no such row either.
    const int row = SelectedRow();
    if (ids.isEmpty() && row >= 0)
        ids << FRows[row].Id;
    return ids;
}

bool TfrmKrDocuments::InEdit(qint32 AId) const { return FEdited.contains(AId); }

void TfrmKrDocuments::UpdateButtons()
{
    const int row = SelectedRow();
    const bool open = OpenYear();
    bool bufferSelected = false;
    // One unapproved document in the selection is enough to enable approval; ApproveSelected
    // leaves out the approved ones itself.
    for (qint32 id : SelectedIds()) {
        const int index = TKrDocumentRowArrayHelper::IndexOfId(FRows, id);
        if (index >= 0 && !FRows[index].IsApproved())
            bufferSelected = true;
    }
    FAddButton->setEnabled(FAccess.CanAddDocuments() && open);
    // Needs neither edit rights nor an open year, because EditDocument falls back to the read-only
    // view.
    FEditButton->setEnabled(row >= 0);
    FCopyButton->setEnabled(FAccess.CanAddDocuments() && open && row >= 0);
    // The row >= 0 test has to stand before FRows[row], since -1 is the normal value when no row
    // is focused.
    FDeleteButton->setEnabled(FAccess.CanDeleteDocuments() && row >= 0 && !FRows[row].IsApproved());
    FApproveButton->setEnabled(FAccess.CanApprove() && open && bufferSelected);
    FApprovePeriodButton->setEnabled(FAccess.CanApprove() && open && SelectedPeriodIndex() >= 0);
    FStornoButton->setEnabled(FAccess.CanApprove() && open && row >= 0 && FRows[row].IsApproved());
    FPrintButton->setEnabled(FAccess.CanPrintReports() && ChosenYear().Id != 0);
    FPendingButton->setEnabled(FAccess.CanEditJournal());
    FRefreshButton->setEnabled(true);
}

// Call this only from inside a catch block: the bare throw passes on the exception being handled,
// and with none active the program would terminate. It returns false so that an action can report
// and fail in one return statement.
bool TfrmKrDocuments::ReportKrError(const std::exception& E)
{
    if (!HandleKrError(this, E))
        throw;
    return false;
}

bool TfrmKrDocuments::RunDraftEditor(const TDocumentDraftInfo& AInfo, bool ARestored)
{
    // Stays 0 unless the editor stores something, and then decides which row to focus, which
    // message to show and what to return.
    qint32 savedId = 0;
    const TKrDocumentFormOutcome outcome = FDraftEditor(AInfo, ARestored, savedId);
    // Focuses the stored document or, without one, the document the draft belongs to. If that id
    // is 0 as well, LoadData keeps the current row.
    LoadData(savedId != 0 ? savedId : AInfo.DocumentId);
    const QString number = savedId != 0 ? FRepository->DocumentNumber(savedId) : QString();
    switch (outcome) {
    case kfoSaved: SetStatus(Format(QStringLiteral("Zapisano dokument %s."), number)); break;
    case kfoApproved: SetStatus(Format(QStringLiteral("Zapisano i zatwierdzono dokument %s."), number)); break;
    case kfoDiscarded:
        // A stored document is possible here too: with savedId 15 the user is told that document
        // 15 is in the buffer unapproved, and the method returns true. With 0, the message depends
        // on whether the draft was for a new document.
        if (savedId != 0)
            SetStatus(Format(QStringLiteral("Zapisano dokument %s w buforze (bez zatwierdzenia)."), number));
        else if (AInfo.IsNew())
            SetStatus(QStringLiteral("Odrzucono nowy dokument."));
        else
            SetStatus(QStringLiteral("Odrzucono zmiany - dokument bez zmian."));
        break;
    case kfoKeptDraft: SetStatus(QStringLiteral("Zmiany zostały w wersji roboczej - dokończ je później (Niezakończone).")); break;
    case kfoNone: SetStatus(QString()); break;
    }
    return outcome == kfoSaved || outcome == kfoApproved || savedId != 0;
}

bool TfrmKrDocuments::StartDraft(const std::function<TDocumentDraftInfo()>& ABegin)
{
    // ABegin runs inside the try, so a failure to create the draft is handled just like one in the
    // editor. Draft errors are caught first and end as text in the status line; the rest goes to
    // ReportKrError.
    try {
        return RunDraftEditor(ABegin(), false);
    } catch (const EDocumentDraftError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const std::exception& e) {
        return ReportKrError(e);
    }
}

bool TfrmKrDocuments::AddDocument()
{
    const TKrYear year = ChosenYear();
    if (!FAccess.CanAddDocuments() || !OpenYear())
        return false;
    const TDateTime today = DateOf(Now());
    // Today is proposed if it falls in the chosen year, otherwise the year's first day: with 2023
    // chosen during 2024, a calendar year gives 1 January 2023.
    TDateTime date = year.Contains(today) ? today : year.DateFrom;
    qint32 journal = 0;
    TKrSourceKind source = kskManual;
    const int period = SelectedPeriodIndex();
    if (period >= 0 && period < FPeriods.size()) {
        const TKrPeriod& p = FPeriods[period];
        TKrJournal found;
        // A chosen month moves the date only if it lies outside that month: on 15 May with March
        // chosen it becomes 1 March, with May chosen it stays. The opening and closing periods
        // instead take the journal of their kind and the year's first or last day, provided such a
        // journal is found.
        if (p.IsMonth() && !(date >= p.DateFrom && date <= p.DateTo))
            date = p.DateFrom;
        else if (p.IsOpening() && FRepository->FindJournalByKind(FCompany.Id, kjkOpening, found)) {
            journal = found.Id;
            source = kskOpeningBalance;
            date = year.DateFrom;
        } else if (p.IsClosing() && FRepository->FindJournalByKind(FCompany.Id, kjkClosing, found)) {
            journal = found.Id;
            date = year.DateTo;
        }
    }
    const int chosenJournal = FJournalCombo->currentIndex();
    // The journal filter is used only if the period has not already settled the journal, so an
    // opening or closing journal wins over the combo.
    if (journal == 0 && chosenJournal > 0 && chosenJournal <= FJournals.size())
        journal = FJournals[chosenJournal - 1].Id;
    // Capturing by reference is fine because StartDraft calls the function before it returns.
    return StartDraft([&] { return FDefinition->BeginNew(*FDrafts, year.Id, date, journal, source); });
}

bool TfrmKrDocuments::EditDocument()
{
    const int row = SelectedRow();
    if (row < 0) {
        SetStatus(QStringLiteral("Zaznacz dokument na liście."), true);
        return false;
    }
    const qint32 id = FRows[row].Id;
    TKrDocument document;
    TKrYear year;
    bool found = false;
    // Read like every other call: a document deleted meanwhile is a message and a fresh list.
    try {
        document = FRepository->GetDocument(id);
        found = FRepository->Core().FindYear(document.YearId, year);
    } catch (const std::exception& e) {
        ReportKrError(e);
        // The row could not be read, so the reload drops it from the list if it is gone.
        LoadData(0);
        return false;
    }
    // Editing needs the right, an unapproved document and a year that was found and is still open.
    // Failing any of these, the document opens for viewing, which also counts as success. The
    // freshly read document is tested, not the list row, which may be out of date.
    const bool editable = FAccess.CanEditJournal() && !document.IsApproved() && found && !year.IsClosed();
    if (!editable) {
        FViewer(document);
        LoadData(document.Id);
        return true;
    }
    try {
        TDocumentDraftInfo draft;
        // An existing draft decides the path. The user's own draft can be resumed, thrown away to
        // start afresh, or left alone. Someone else's can be taken over by an administrator after
        // confirmation; anyone else, or an administrator who declines, is only told who holds it.
        if (FDrafts->FindForDocument(document.Id, draft)) {
            if (draft.UserId == FDraftOwner.UserId) {
                const int answer = FRestoreChoice(draft);
                if (answer == mrYes)
                    return RunDraftEditor(draft, true);
                if (answer != mrNo)
                    return false;
                // The old draft has to go before control falls through to BeginEdit below, which
                // starts a new one from the stored document.
                FDrafts->Discard(draft.Id);
            } else if (FDraftOwner.IsAdministrator
                       && FConfirm(Format(QStringLiteral("Dokument %s edytuje użytkownik %s. Przejąć tę edycję? Wprowadzone zmiany "
                                                         "przejdą do Ciebie, a tamten użytkownik nie będzie mógł ich zapisać."),
                                          document.Number, draft.HolderText()))) {
                FDrafts->TakeOver(draft.Id);
                // The draft is read again because the info fetched earlier still describes the
                // previous holder.
                return RunDraftEditor(FDrafts->Get(draft.Id), true);
            } else {
                SetStatus(Format(QStringLiteral("Dokument %s edytuje użytkownik %s."), document.Number, draft.HolderText()), true);
                return false;
            }
        }
        return RunDraftEditor(FDrafts->BeginEdit(document.Id), false);
    } catch (const EDocumentDraftError& e) {
        SetStatus(e.Message(), true);
        // Brings the rows and their edit marks up to date, since the list may not yet reflect what
        // made the draft call fail.
        LoadData(document.Id);
        return false;
    } catch (const std::exception& e) {
        return ReportKrError(e);
    }
}

bool TfrmKrDocuments::CopyDocument()
{
    if (!FAccess.CanAddDocuments() || !OpenYear())
        return false;
    const int row = SelectedRow();
    if (row < 0) {
        SetStatus(QStringLiteral("Zaznacz dokument na liście."), true);
        return false;
    }
    // The id is taken out before the editor runs, because RunDraftEditor reloads FRows.
    const qint32 id = FRows[row].Id;
    return StartDraft([&] { return FDrafts->BeginCopy(id); });
}

bool TfrmKrDocuments::DeleteDocument()
{
    const int index = SelectedRow();
    if (!FAccess.CanDeleteDocuments() || index < 0)
        return false;
    // A copy, not a reference: LoadData below replaces FRows, and the final message still needs
    // the number.
    const TKrDocumentRow row = FRows[index];
    if (row.IsApproved()) {
        SetStatus(Format(QStringLiteral("Dokument %s jest zatwierdzony - nie można go usunąć; błąd popraw stornem."), row.Number),
                  true);
        return false;
    }
    try {
        TDocumentDraftInfo draft;
        // Asks the draft store instead of FEdited, which is only as fresh as the last load. The
        // user's own draft blocks deletion as well.
        if (FDrafts->FindForDocument(row.Id, draft)) {
            SetStatus(Format(QStringLiteral("Dokument %s edytuje użytkownik %s - zapisz albo odrzuć zmiany przed usunięciem."),
                             row.Number, draft.HolderText()),
                      true);
            return false;
        }
        if (!FConfirm(Format(QStringLiteral("Usunąć dokument %s z bufora?"), row.Number)))
            return false;
        // The version is the one the list was loaded with, so it describes the row the user saw
        // when confirming.
        FRepository->Delete(row.Id, row.Version);
    } catch (const std::exception& e) {
        return ReportKrError(e);
    }
    LoadData(0);
    SetStatus(Format(QStringLiteral("Usunięto dokument %s."), row.Number));
    return true;
}

bool TfrmKrDocuments::ApproveSelected()
{
    if (!FAccess.CanApprove())
        return false;
    // Sorts the selection into three: approved rows are dropped silently, rows under edit are
    // counted as skipped, the rest are approved. Five selected rows with one approved and two
    // under edit give two ids and skipped = 2.
    QList<qint32> ids;
    int skipped = 0;
    for (qint32 id : SelectedIds()) {
        const int index = TKrDocumentRowArrayHelper::IndexOfId(FRows, id);
        if (index < 0 || FRows[index].IsApproved())
            continue;
        if (InEdit(id))
            ++skipped;
        else
            ids << id;
    }
    if (ids.isEmpty()) {
        // An empty list has two causes, and the skipped count tells them apart: nothing suitable
        // was selected, or all unapproved rows are being edited.
        SetStatus(skipped == 0 ? QStringLiteral("Zaznacz dokumenty w buforze.")
                               : QStringLiteral("Zaznaczone dokumenty są w trakcie edycji - zapisz albo odrzuć zmiany przed "
                                                "zatwierdzeniem."),
                  true);
        return false;
    }
    QString question = Format(QStringLiteral("Zatwierdzić zaznaczone dokumenty (%d)? Zatwierdzonych dokumentów nie można zmienić "
                                             "ani usunąć."),
                              static_cast<int>(ids.size()));
    if (skipped > 0)
        question += Format(QStringLiteral(" Dokumenty w trakcie edycji (%d) zostaną pominięte."), skipped);
    if (!FConfirm(question))
        return false;
    int n = 0;
    try {
        // The repository's own count goes into the message and the result, not the number of ids
        // sent.
        n = FRepository->ApproveDocuments(ids, FAccess.UserName);
    } catch (const std::exception& e) {
        return ReportKrError(e);
    }
    LoadData(0);
    QString status = Format(QStringLiteral("Zatwierdzono dokumentów: %d."), n);
    if (skipped > 0)
        status += Format(QStringLiteral(" Pominięto dokumenty w trakcie edycji: %d."), skipped);
    SetStatus(status);
    return n > 0;
}

bool TfrmKrDocuments::ApprovePeriod()
{
    if (!FAccess.CanApprove())
        return false;
    const int index = SelectedPeriodIndex();
    if (index < 0 || index >= FPeriods.size()) {
        SetStatus(QStringLiteral("Wybierz okres na liście „Okres:”."), true);
        return false;
    }
    // Copied because LoadData runs before the caption and the period are finished with; the
    // caption is also needed for the closing message.
    const TKrPeriod period = FPeriods[index];
    const QString caption = period.Caption();
    try {
        // The count is for the whole period. The journal, state and date filters are not passed on
        // here or to ApprovePeriod, so more documents may be approved than the list shows, and the
        // question therefore states the number.
        const int count = FRepository->BufferCount(period.Id);
        if (count == 0) {
            SetStatus(Format(QStringLiteral("Okres %s nie ma dokumentów w buforze."), caption));
            return false;
        }
        if (!FConfirm(Format(QStringLiteral("Zatwierdzić wszystkie dokumenty z bufora okresu %s (%d)? Zatwierdzonych dokumentów "
                                            "nie można zmienić ani usunąć."),
                             caption, count)))
            return false;
        QList<qint32> skipped;
        // Fills skipped with the documents left out because they are being edited; they are
        // reported separately from n, and the status line is then flagged the same way as for
        // failed actions.
        const int n = FRepository->ApprovePeriod(period.Id, FAccess.UserName, skipped);
        LoadData(0);
        QString status = Format(QStringLiteral("Zatwierdzono dokumentów okresu %s: %d."), caption, n);
        if (!skipped.isEmpty())
            status += Format(QStringLiteral(" Pominięto dokumenty w trakcie edycji (%d) - zostały w buforze."),
                             static_cast<int>(skipped.size()));
        SetStatus(status, !skipped.isEmpty());
        return n > 0;
    } catch (const std::exception& e) {
        return ReportKrError(e);
    }
}

bool TfrmKrDocuments::StornoDocument()
{
    const int index = SelectedRow();
    if (!FAccess.CanApprove() || index < 0)
        return false;
    const TKrDocumentRow row = FRows[index];
    if (!row.IsApproved()) {
        SetStatus(QStringLiteral("Storno dotyczy dokumentów zatwierdzonych - dokument w buforze popraw albo usuń."), true);
        return false;
    }
    const int answer = FReversalChoice(Format(
        QStringLiteral("Utworzyć storno dokumentu %s? Storno czerwone - te same konta i strony z kwotami ujemnymi, czarne - strony "
                       "odwrócone. Dokument korygujący trafi do bufora."),
        row.Number));
    // Only 1 and 2 name a kind of reversal; any other answer leaves the books untouched.
    if (answer != 1 && answer != 2)
        return false;
    TKrDocument storno;
    try {
        // As the question explains, a debit of 100 becomes a debit of -100 on the same account in
        // red, and a credit of 100 in black.
        storno = FRepository->Storno(row.Id, answer == 1 ? krkRed : krkBlack, FAccess.UserName, 0);
    } catch (const std::exception& e) {
        return ReportKrError(e);
    }
    // The date range is widened so that it cannot hide the new document, whose posting date may
    // lie outside it. FLoading holds back the filter's own reload, leaving one load that focuses
    // the reversal.
    FLoading = true;
    FDates->SetRange(TAppDateRange::All());
    FLoading = false;
    LoadData(storno.Id);
    SetStatus(Format(QStringLiteral("Utworzono storno %s w buforze - sprawdź i zatwierdź."), FRepository->DocumentNumber(storno.Id)));
    return true;
}

bool TfrmKrDocuments::PrintJournal()
{
    const TKrYear year = ChosenYear();
    if (!FAccess.CanPrintReports() || year.Id == 0)
        return false;
    // Without a chosen period the number range runs from 0 to 99; choosing one narrows both ends
    // to its number, for example 3 to 3. The list's state and date filters play no part in the
    // printout.
    int from = 0, to = 99;
    QString scope = QStringLiteral("rok ") + year.DisplayName();
    const int period = SelectedPeriodIndex();
    if (period >= 0 && period < FPeriods.size()) {
        from = to = FPeriods[period].Number;
        scope = FPeriods[period].Caption();
    }
    // 0 stands for all journals. A chosen journal is also added to the scope text, so the printout
    // says that it is partial.
    qint32 journal = 0;
    const int chosenJournal = FJournalCombo->currentIndex();
    if (chosenJournal > 0 && chosenJournal <= FJournals.size()) {
        journal = FJournals[chosenJournal - 1].Id;
        scope += QStringLiteral(", dziennik częściowy ") + FJournals[chosenJournal - 1].Code;
    }
    try {
        // Read a document at a time: a year's journal is never held whole, only its printout.
        TKrJournalPrintBuilder print(
            Format(QStringLiteral("%s (NIP %s) - rok obrotowy %s"), FCompany.ShortName, FCompany.NipText(), year.DisplayName()),
            scope);
        // Calls the lambda with successive portions of lines, and each is added to the printout at
        // once. The builder is captured by reference and outlives the call.
        const TKrJournalReport report = FRepository->ReadJournalReport(
            year.Id, from, to, true, journal,
            [&print](const TKrJournalReport& AReport, const TKrJournalLines& ALines) { print.Add(AReport, ALines); });
        // Whether there was anything to print is known only after reading, so the check comes
        // here, before the preview opens. The returned report then goes to Finish.
        if (report.DocumentCount == 0) {
            SetStatus(QStringLiteral("Brak zatwierdzonych dokumentów do wydruku dziennika w wybranym zakresie."), true);
            return false;
        }
        FPrintProc(print.Finish(report));
    } catch (const std::exception& e) {
        return ReportKrError(e);
    }
    return true;
}

bool TfrmKrDocuments::ShowPendingDrafts()
{
    if (!FAccess.CanEditJournal())
        return false;
    // The pending window gets one function to resume a draft and one to discard it, both using
    // this window's draft store. Drafts of other types are refused, by false in the first and by
    // an exception in the second.
    TfrmPendingDrafts::Execute(
        &FRepository->Connection(), FDraftOwner,
        [this](const TDocumentDraftInfo& AInfo) {
            if (!KrDocsIsLedgerDraft(AInfo.DocumentType))
                return false;
            // The result is ignored on purpose of the contract: true tells the pending window that
            // the type was handled, even if the user saved nothing.
            RunDraftEditor(FDrafts->Get(AInfo.Id), true);
            return true;
        },
        [this](const TDocumentDraftInfo& AInfo) {
            if (!KrDocsIsLedgerDraft(AInfo.DocumentType))
                throw EDocumentDraftError(Format(QStringLiteral("Nieobsługiwany rodzaj dokumentu: %s."), AInfo.DocumentType));
            FDrafts->Discard(AInfo.Id);
        },
        &TfrmKrDocuments::DocumentTypeName);
    // Drafts may have been finished or discarded meanwhile, so the rows and their edit marks are
    // read again.
    LoadData(0);
    return true;
}
