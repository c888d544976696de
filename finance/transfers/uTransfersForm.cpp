/*
 * Shows a company's transfers in a filtered grid and turns buttons and keys into calls on the
 * transfer service. FTransfers mirrors the grid's records by index, so selection, totals and
 * button states are all read through it. An action collects the selected ids, asks where needed,
 * calls the service, reloads the list and only then sets the status text, because loading may
 * write an error there. Dialogs are reached through replaceable functions that the constructor
 * fills with defaults. Initialize supplies the service and company; without a service the list is
 * empty and editing is off.
 */
#include "finance/transfers/uTransfersForm.h"

#include "finance/transfers/uTransferFormatsForm.h"
#include "finance/transfers/uTransferRecipientSelectForm.h"
#include "finance/transfers/uTransferService.h"
#include "finance/transfers/uTransferUi.h"
#include "contractors/uWhiteList.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

const QString kTransfersTitle = QStringLiteral("Przelewy");
// Column 0 is the list's hidden id.
enum TTransferColumn { tcId, tcDate, tcKind, tcRecipient, tcAccount, tcAmount, tcTitle, tcCollective, tcState, tcWhiteList };
// Positions in the state box: 0 hides cancelled transfers, 1 to 4 are the single statuses in the
// order the constructor adds them, 5 shows all.
enum TStateFilter { sfWithoutCancelled = 0, sfAll = 5 };

QString TransfersSumText(Currency AValue)
{
    // "#,##0.00" with the Polish settings: a space between thousands, a decimal comma.
    return FormatTransferAmount(AValue).replace(QChar(0x00A0), u' ');
}

bool DefaultSelectFile(const QString& AProposed, const QString& AExtension, QString& AFileName)
{
    // Emptied first and set only on success, so every refusal leaves the name empty.
    AFileName.clear();
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Eksport przelewów do pliku"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Keeps the dialog's question about an existing file, which matters because the export
    // replaces the file without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setNameFilter(Format(QStringLiteral("Plik przelewów (*.%s);;Wszystkie pliki (*)"), AExtension));
    // Added to a name typed without an extension: "maj" becomes "maj.txt" when the extension is
    // txt.
    dialog.setDefaultSuffix(AExtension);
    dialog.selectFile(AProposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().first();
    // Only an existing folder: the dialog would otherwise take a typed path to nowhere.
    if (!QFileInfo(chosen).absoluteDir().exists())
        return false;
    AFileName = chosen;
    return true;
}

} // namespace

// One slot shared by the whole program, created at the first call and returned by reference so
// that other code can assign it. While it is empty, the button for company accounts opens nothing.
TTransferAccountsOpener& TransferAccountsOpener()
{
    static TTransferAccountsOpener opener;
    return opener;
}

TfrmTransfers::TfrmTransfers(QWidget* AOwner) : TAppRecordListForm(AOwner, kTransfersTitle, QString())
{
    EnsureAppTheme();
    setWindowTitle(kTransfersTitle);
    // Silences the filter handlers connected below until the window is complete; Initialize raises
    // it again while it sets the dates.
    FLoading = true;
    FDateFrom = AddDate(Tools(), QStringLiteral("Data realizacji od:"));
    FDateFrom->setFixedWidth(120);
    FDateTo = AddDate(Tools(), QStringLiteral("do:"));
    FDateTo->setFixedWidth(120);
    QStringList states{QStringLiteral("Bez anulowanych")};
    // The order is a contract with Filter(), which gets the status by subtracting 1 from the
    // position. A status added or moved here must keep to the enum's values, and sfAll must stay
    // the position of the last entry.
    for (TTransferStatus s : {TTransferStatus::tsDraft, TTransferStatus::tsApproved, TTransferStatus::tsExported, TTransferStatus::tsCancelled})
        states << TransferStatusText(s);
    states << QStringLiteral("Wszystkie");
    FState = AddCombo(Tools(), QStringLiteral("Stan:"), states, 160);
    FState->setCurrentIndex(sfWithoutCancelled);
    // Refreshing keeps the selection, while a changed filter loads with no ids and starts at the
    // first row.
    QPushButton* refresh = AddButton(Tools(), QStringLiteral("Odśwież"), TAppIcon::aiSearch, [this] { LoadTransfers(SelectedIds()); });

    TGridTableView* view = AddListGrid(300);
    Body()->SetItemStretch(view, 1);
    view->SetMultiSelect(true);
    view->setToolTip(QStringLiteral("Przelewy (Ctrl / Shift - zaznaczanie wielu)"));
    view->SetEmptyText(QStringLiteral("Brak przelewów - \"Nowy\" dodaje przelew."));
    // The columns must be added in the order of TTransferColumn from tcDate on, as LoadRecords
    // addresses cells by these numbers.
    AddGridDateColumn(view, QStringLiteral("Data realizacji"), 95);
    AddGridColumn(view, QStringLiteral("Rodzaj"), TGridValueType::String, 120);
    AddGridColumn(view, QStringLiteral("Odbiorca"), TGridValueType::String, 200);
    AddGridColumn(view, QStringLiteral("Rachunek odbiorcy"), TGridValueType::String, 220);
    TGridColumn* amount = AddGridColumn(view, QStringLiteral("Kwota"), TGridValueType::Currency, 95);
    SetColumnDisplayFormat(amount, QStringLiteral(",0.00"));
    AddGridColumn(view, QStringLiteral("Tytuł"), TGridValueType::String, 240);
    AddGridColumn(view, QStringLiteral("Identyfikator zbiorczy KSeF"), TGridValueType::String, 230);
    AddGridColumn(view, QStringLiteral("Stan"), TGridValueType::String, 95);
    AddGridColumn(view, QStringLiteral("Biała lista"), TGridValueType::String, 130);

    TLayoutGroup* actions = AddPanel(Body(), TLayoutDirection::Horizontal);
    FNew = AddButton(actions, QStringLiteral("Nowy"), TAppIcon::aiAdd, [this] { NewTransfer(); });
    FEdit = AddButton(actions, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] { EditFocused(); });
    FDelete = AddButton(actions, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelected(); });
    FApprove = AddButton(actions, QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] { ApproveSelected(); });
    FCancelTransfer = AddButton(actions, QStringLiteral("Anuluj przelew"), TAppIcon::aiNo, [this] { CancelSelected(); });
    FCheckWhiteList = AddButton(actions, QStringLiteral("Sprawdź białą listę"), TAppIcon::aiVerify, [this] { CheckWhiteListSelected(); });
    FSummary = AddElidedLabel(actions, QString());

    TLayoutGroup* bank = AddPanel(Body(), TLayoutDirection::Horizontal);
    FFormat = AddCombo(bank, QStringLiteral("Format pliku:"), {}, 220);
    FExport = AddButton(bank, QStringLiteral("Eksport do pliku"), TAppIcon::aiSave, [this] { ExportSelected(); });
    FAccounts = AddButton(bank, QStringLiteral("Rachunki firmy"), TAppIcon::aiContractor, [this] { ShowAccounts(); });
    FFormatsButton = AddButton(bank, QStringLiteral("Formaty plików"), TAppIcon::aiSettings, [this] { ShowFormats(); });

    FinishList(tcTitle, [this] { EditFocused(); });
    // The quick search is made last but stands in the filter row, before the list.
    if (GridSearch() && GridSearch()->Edit())
        QWidget::setTabOrder(refresh, GridSearch()->Edit());
    // The keys lead to the same methods as the buttons, so the tests of rights and selection
    // inside them hold for both.
    TAppGridActions keys;
    keys.Edit = [this] { EditFocused(); };
    keys.Insert = [this] { NewTransfer(); };
    keys.Delete = [this] { DeleteSelected(); };
    BindGridActions(view, keys);
    // Totals of the selected transfers follow every change of the selection without a reload.
    if (QItemSelectionModel* selection = view->Table()->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { UpdateSummary(); });

    for (TDateEdit* d : {FDateFrom, FDateTo})
        connect(d, &TDateEdit::DateChanged, this, [this] {
            if (!FLoading)
                LoadTransfers({});
        });
    connect(FState, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            LoadTransfers({});
    });

    // Reads FService and FRecipients when it is called, not now, so it may be set before
    // Initialize provides them.
    EditTransfer = [this](TTransfer& ATransfer, bool AReadOnly) {
        TTransferSelectRecipientFunc picker;
        // Without a source of recipients the picker stays empty. Otherwise it holds its own copy
        // of the source and calls it at each use, so the list offered is as fresh as the source
        // makes it.
        if (FRecipients) {
            const TTransferRecipientsFunc recipients = FRecipients;
            picker = [recipients](TTransferRecipient& ARecipient) { return TfrmTransferRecipientSelect::Execute(recipients(), ARecipient); };
        }
        return TfrmTransfer::Execute(FService, ATransfer, AReadOnly, picker);
    };
    // The :: selects the global dialog function; the member being set has the same name.
    Confirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, kTransfersTitle, true); };
    SelectFile = DefaultSelectFile;
    OnShowAccounts = [this] {
        // Both the service and the shared opener may be missing, and then the button does nothing.
        if (FService && TransferAccountsOpener())
            TransferAccountsOpener()(FService->Repository(), FCompanyId, SubtitleText(), FCanEditCompany);
    };
    OnShowFormats = [this] {
        if (FService)
            TfrmTransferFormats::Execute(FService, FCompanyId, SelectedIds(), FCanEdit);
    };
    SetStatus(QString(), false);
    FLoading = false;
    setMinimumSize(1000, 520);
    resize(1200, 680);
    UpdateActions();
}

TfrmTransfers::~TfrmTransfers() = default;

void TfrmTransfers::Execute(TTransferService* AService, int ACompanyId, const QString& ACompanyName, bool ACanEdit,
                            const TTransferRecipientsFunc& ARecipients)
{
    EnsureAppTheme();
    TfrmTransfers form(QApplication::activeWindow());
    form.Initialize(AService, ACompanyId, ACompanyName, ACanEdit, ARecipients);
    // Modal: the form lives on the stack and the call returns when the window closes, so AService
    // has to stay alive until then.
    form.exec();
}

void TfrmTransfers::Initialize(TTransferService* AService, int ACompanyId, const QString& ACompanyName, bool ACanEdit,
                               const TTransferRecipientsFunc& ARecipients)
{
    FService = AService;
    FCompanyId = ACompanyId;
    FCanEdit = ACanEdit;
    FCanEditCompany = ACanEdit;
    FRecipients = ARecipients;
    SetTitle(kTransfersTitle, ACompanyName);
    // The lambda holds a bare pointer, so the service must outlive every use of this clock.
    if (FService)
        Clock() = [service = FService] { return service->Now(); };
    // Both dates are set in silence, so one load at the end replaces a load for each. The range
    // starts 60 days back, and the empty end date reaches the filter as 0.
    FLoading = true;
    FDateFrom->SetDate(ToQDate(Today() - 60));
    FDateTo->SetDate(QDate());
    FLoading = false;
    LoadFormats(0);
    LoadTransfers({});
    // Set after the loads, so the read-only notice is the text that stays.
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - bez prawa dodawania lub zmiany przelewów nie można ich zmieniać ani eksportować."), false);
}

// The window's own gate, tested by each action that changes data. The service still asks for the
// user's right on its side.
bool TfrmTransfers::Editable() const { return FService && FCanEdit; }

TTransferFilter TfrmTransfers::Filter() const
{
    TTransferFilter f;
    f.CompanyId = FCompanyId;
    f.DateFrom = FDateFrom->Date().isValid() ? DateTimeFromQDate(FDateFrom->Date()) : 0;
    f.DateTo = FDateTo->Date().isValid() ? DateTimeFromQDate(FDateTo->Date()) : 0;
    // Position 2 gives status value 1, for example, which is tsApproved in the constructor's list.
    // No position (-1) counts as the default without cancelled ones, and at sfAll Statuses is left
    // empty.
    const int state = FState->currentIndex();
    if (state == sfWithoutCancelled || state < 0)
        f.Statuses = {TTransferStatus::tsDraft, TTransferStatus::tsApproved, TTransferStatus::tsExported};
    else if (state < sfAll)
        f.Statuses = {static_cast<TTransferStatus>(state - 1)};
    return f;
}

// The argument is ignored: restoring the selection is the work of LoadTransfers. A failed read
// does not throw but leaves an empty list and an error in the status line.
void TfrmTransfers::LoadRecords(int)
{
    FTransfers.clear();
    if (FService) {
        try {
            FTransfers = FService->Repository()->GetTransfers(Filter());
        } catch (const std::exception& e) {
            FTransfers.clear();
            SetStatus(QStringLiteral("Nie można wczytać przelewów: ") + TransferErrorText(e), true);
        }
    }
    // Record i shows FTransfers[i]; SelectTransfers and SelectedIds depend on this match.
    FillRows([this](int ARow) {
        const TTransfer& t = FTransfers[ARow];
        SetGridDate(View(), ARow, tcDate, t.ExecutionDate);
        SetGridValue(View(), ARow, tcKind, TransferKindText(t.Kind));
        SetGridValue(View(), ARow, tcRecipient, t.RecipientName);
        SetGridValue(View(), ARow, tcAccount, FormatNrb(t.RecipientAccount));
        // Passed as a Currency value and not as text, so that the column's display format applies.
        SetGridValue(View(), ARow, tcAmount, QVariant::fromValue(t.Amount));
        SetGridValue(View(), ARow, tcTitle, t.BankTitle());
        SetGridValue(View(), ARow, tcCollective, t.CollectiveId);
        SetGridValue(View(), ARow, tcState, TransferStatusText(t.Status));
        SetGridValue(View(), ARow, tcWhiteList, TransferWhiteListText(t.WhiteListStatus));
    });
}

// The way to reload after an action. The first row is selected as a fallback, and given ids then
// replace it. If none of them passes the filter any more, as with transfers just cancelled,
// nothing is selected but the first row keeps the focus, and SelectedIds answers with that row.
void TfrmTransfers::LoadTransfers(const TTransferIds& ASelectIds)
{
    LoadRecords(0);
    View()->ClearSelection();
    if (!FTransfers.empty()) {
        // The focus moves first because the next line selects whichever record has it.
        View()->SetFocusedRow(0);
        View()->SelectRecord(View()->FocusedRecordIndex());
    }
    if (!ASelectIds.empty())
        SelectTransfers(ASelectIds);
    UpdateSummary();
    UpdateActions();
}

void TfrmTransfers::ReloadList(int ASelectId)
{
    // Id 0 keeps the present selection. SelectedIds() is evaluated before LoadTransfers starts, so
    // it still reads the old rows.
    LoadTransfers(ASelectId != 0 ? TTransferIds{ASelectId} : SelectedIds());
}

void TfrmTransfers::SelectTransfers(const TTransferIds& AIds)
{
    View()->ClearSelection();
    bool first = true;
    for (int id : AIds) {
        // An id that the filter no longer shows is skipped, so callers may pass ids of deleted
        // transfers.
        const int i = IndexOfTransfer(FTransfers, id);
        if (i < 0)
            continue;
        const int record = i; // records are filled in the order of FTransfers
        // The first transfer found takes the focus. The selection is cleared again afterwards, so
        // a row selected by the focus move itself does not add to AIds.
        if (first) {
            View()->FocusRecord(record);
            View()->ClearSelection();
            first = false;
        }
        View()->SelectRecord(record);
    }
    UpdateSummary();
}

// Without a selection the focused row stands in for it, so actions work on a row that is merely
// focused. The result is empty only when neither gives a valid record.
TTransferIds TfrmTransfers::SelectedIds() const
{
    TTransferIds ids;
    // Indexes outside FTransfers are dropped, which protects against a grid that does not match
    // the list at that moment.
    for (int record : View()->SelectedRecordIndexes())
        if (record >= 0 && record < static_cast<int>(FTransfers.size()))
            ids.push_back(FTransfers[record].Id);
    if (ids.empty()) {
        const int record = View()->FocusedRecordIndex();
        if (record >= 0 && record < static_cast<int>(FTransfers.size()))
            ids.push_back(FTransfers[record].Id);
    }
    return ids;
}

bool TfrmTransfers::FocusedTransfer(TTransfer& ATransfer) const
{
    const int i = SelectedIndex();
    if (!ValidIndex(i))
        return false;
    // A copy, so the editor can change it without touching the list.
    ATransfer = FTransfers[i];
    return true;
}

void TfrmTransfers::LoadFormats(int ASelectId)
{
    int id = ASelectId;
    TTransferFileFormat current;
    // Id 0 means to keep the current choice. It has to be read before the clearing below, as
    // SelectedFormat looks into both FFormats and the box.
    if (id == 0 && SelectedFormat(current))
        id = current.Id;
    FFormats.clear();
    FFormat->clear();
    if (FService) {
        try {
            FFormats = FService->Repository()->GetFormats(true);
        } catch (const std::exception& e) {
            FFormats.clear();
            SetStatus(QStringLiteral("Nie można wczytać formatów plików: ") + TransferErrorText(e), true);
        }
    }
    for (const TTransferFileFormat& f : FFormats)
        FFormat->addItem(f.Name);
    const int i = IndexOfFormatId(FFormats, id);
    // A format that has gone is replaced by the first one; -1 leaves the box without a choice when
    // there are none.
    FFormat->setCurrentIndex(i >= 0 ? i : (FFormats.empty() ? -1 : 0));
    UpdateActions();
}

bool TfrmTransfers::SelectedFormat(TTransferFileFormat& AFormat) const
{
    // The box is filled in the order of FFormats, so its position serves as the index.
    const int i = FFormat->currentIndex();
    if (i < 0 || i >= static_cast<int>(FFormats.size()))
        return false;
    AFormat = FFormats[i];
    return true;
}

QString TfrmTransfers::SummaryText() const { return FSummary->text(); }

// With rows of 100 and 50 zł and the second selected, the text says 2 transfers for 150,00 and 1
// selected for 50,00. A row that is only focused counts as selected, just as it does for the
// actions.
void TfrmTransfers::UpdateSummary()
{
    const TTransferIds ids = SelectedIds();
    Currency selected;
    for (int id : ids) {
        const int i = IndexOfTransfer(FTransfers, id);
        if (i >= 0)
            selected += FTransfers[i].Amount;
    }
    const QString text = Format(QStringLiteral("Przelewów: %d, suma %s zł  |  zaznaczonych: %d, suma %s zł"), static_cast<int>(FTransfers.size()),
                                TransfersSumText(TransfersTotal(FTransfers)), static_cast<int>(ids.size()), TransfersSumText(selected));
    FSummary->setText(text);
    FSummary->setToolTip(text);
}

void TfrmTransfers::UpdateActions()
{
    // Until the buttons exist there is nothing to set, so an early call returns at once.
    if (!FNew)
        return;
    TTransfer t;
    const bool focused = FocusedTransfer(t);
    const bool editable = Editable();
    SetControlEnabled(FNew, editable);
    // Stays enabled without the right to edit, because the same button then opens a preview; the
    // caption below tells which of the two it will be.
    SetControlEnabled(FEdit, focused);
    FEdit->setText(editable && focused && IsEditableTransferStatus(t.Status) ? QStringLiteral("Zmień") : QStringLiteral("Podgląd"));
    for (QPushButton* b : {FDelete, FApprove, FCancelTransfer, FCheckWhiteList})
        SetControlEnabled(b, editable && focused);
    // An export also needs a format, so the button is off while no format is loaded.
    SetControlEnabled(FExport, editable && focused && !FFormats.empty());
    SetControlEnabled(FAccounts, FService != nullptr);
    SetControlEnabled(FFormatsButton, FService != nullptr);
    UpdateSummary();
}

bool TfrmTransfers::NewTransfer()
{
    if (!Editable())
        return false;
    // Only a draft in memory. Nothing is stored unless the editor saves it, so leaving the editor
    // needs no clean-up.
    TTransfer t = FService->NewTransfer(FCompanyId);
    if (t.CompanyAccountId == 0) {
        SetStatus(QStringLiteral("Firma nie ma rachunku bankowego - dodaj rachunek w oknie \"Rachunki firmy\"."), true);
        return false;
    }
    if (!EditTransfer || !EditTransfer(t, false))
        return false;
    // Saving in the editor gives t its id, which lets the reload select the new transfer.
    LoadTransfers({t.Id});
    SetStatus(QStringLiteral("Dodano przelew: ") + t.DisplayText() + u'.', false);
    return true;
}

bool TfrmTransfers::EditFocused()
{
    TTransfer t;
    if (!FocusedTransfer(t) || !EditTransfer)
        return false;
    const bool readOnly = !(Editable() && IsEditableTransferStatus(t.Status));
    // A preview returns false even when the editor is closed with success: nothing changed, so
    // there is nothing to reload or report.
    if (!EditTransfer(t, readOnly) || readOnly)
        return false;
    LoadTransfers({t.Id});
    SetStatus(QStringLiteral("Zapisano przelew: ") + t.DisplayText() + u'.', false);
    return true;
}

// Runs AAction on each selected transfer separately, so one refusal does not stop the rest. With
// three selected and one refused, the status reads "2 z 3" followed by the reason. AAction gets a
// reference into FTransfers and therefore must not reload the list itself.
int TfrmTransfers::RunOnSelection(const QString& ALabel, const std::function<void(const TTransfer&)>& AAction)
{
    const TTransferIds ids = SelectedIds();
    int done = 0;
    QStringList failures;
    for (int id : ids) {
        const int i = IndexOfTransfer(FTransfers, id);
        if (i < 0)
            continue;
        try {
            AAction(FTransfers[i]);
            ++done;
        } catch (const std::exception& e) {
            failures << TransferErrorText(e);
        }
    }
    // ids was taken before the actions, so the same transfers are selected again, as far as they
    // still exist and pass the filter.
    LoadTransfers(ids);
    if (failures.isEmpty())
        SetStatus(Format(QStringLiteral("%s: %d."), ALabel, done), false);
    else
        SetStatus(Format(QStringLiteral("%s: %d z %d. %s"), ALabel, done, static_cast<int>(ids.size()), failures.join(u' ')), true);
    return done;
}

int TfrmTransfers::DeleteSelected()
{
    const TTransferIds ids = SelectedIds();
    if (!Editable() || ids.empty())
        return 0;
    // A missing Confirm counts as a refusal, so nothing is deleted without a question.
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć zaznaczone przelewy (%d)?"), static_cast<int>(ids.size()))))
        return 0;
    return RunOnSelection(QStringLiteral("Usunięto przelewy"), [this](const TTransfer& T) { FService->Delete(T.Id); });
}

int TfrmTransfers::ApproveSelected()
{
    if (!Editable())
        return 0;
    return RunOnSelection(QStringLiteral("Zatwierdzono do wysłania"), [this](const TTransfer& T) {
        // The service throws for anything but a draft. Those already approved are passed over
        // without an error and still count as done.
        if (T.Status != TTransferStatus::tsApproved)
            FService->Approve(T.Id);
    });
}

int TfrmTransfers::CancelSelected()
{
    const TTransferIds ids = SelectedIds();
    if (!Editable() || ids.empty())
        return 0;
    if (!Confirm
        || !Confirm(Format(QStringLiteral("Anulować zaznaczone przelewy (%d)? Przelewu anulowanego nie można przywrócić."), static_cast<int>(ids.size()))))
        return 0;
    // The service ignores a transfer that is already cancelled, so a mixed selection gives no
    // failure for it.
    return RunOnSelection(QStringLiteral("Anulowano przelewy"), [this](const TTransfer& T) { FService->Cancel(T.Id); });
}

int TfrmTransfers::CheckWhiteListSelected()
{
    if (!Editable())
        return 0;
    const TTransferIds ids = SelectedIds();
    int checked = 0;
    int listed = 0;
    int notListed = 0;
    int notNeeded = 0;
    QString failure;
    for (int id : ids) {
        TTransfer t;
        // Read afresh from the store, since CheckWhiteList changes the transfer it gets and the
        // list may be out of date. One deleted in the meantime is skipped.
        if (!FService->Repository()->FindTransfer(id, t))
            continue;
        if (!t.RequiresWhiteListCheck()) {
            ++notNeeded;
            continue;
        }
        QString message;
        if (FService->CheckWhiteList(t, message)) {
            ++checked;
            if (t.WhiteListStatus == TTransferWhiteListStatus::twsListed)
                ++listed;
            else
                ++notListed;
        } else {
            // Only the last reason is kept, and it is shown only if no check at all succeeded.
            failure = message;
        }
    }
    LoadTransfers(ids);
    // Three endings: nothing checked because of a failure, a count, or nothing that needed a
    // check. Four transfers, of which two are listed, one is unlisted and one is below the
    // threshold, give "sprawdzono 3 - na wykazie 2, spoza wykazu 1, nie wymagają sprawdzenia 1",
    // marked as an error because of the unlisted one.
    if (checked == 0 && !failure.isEmpty())
        SetStatus(failure, true);
    else if (checked > 0 || notNeeded == 0)
        SetStatus(Format(QStringLiteral("Biała lista: sprawdzono %d - na wykazie %d, spoza wykazu %d%s."), checked, listed, notListed,
                         notNeeded > 0 ? Format(QStringLiteral(", nie wymagają sprawdzenia %d"), notNeeded) : QString()),
                  notListed > 0);
    else
        SetStatus(QStringLiteral("Zaznaczone przelewy nie wymagają sprawdzenia białej listy (kwota do 15 000 zł lub podatkowy)."), false);
    return checked;
}

bool TfrmTransfers::ExportSelected()
{
    if (!Editable())
        return false;
    const TTransferIds ids = SelectedIds();
    if (ids.empty()) {
        SetStatus(QStringLiteral("Zaznacz przelewy \"do wysłania\" do eksportu."), true);
        return false;
    }
    TTransferFileFormat format;
    if (!SelectedFormat(format)) {
        SetStatus(QStringLiteral("Wybierz format pliku."), true);
        return false;
    }
    // A format without an extension gets txt, in the proposed name as well as in the dialog's
    // filter.
    const QString extension = format.FileExtension.isEmpty() ? QStringLiteral("txt") : format.FileExtension;
    const QString proposed = QStringLiteral("przelewy_") + ToQDate(FService->Today()).toString(QStringLiteral("yyyyMMdd")) + u'.' + extension;
    QString fileName;
    if (!SelectFile || !SelectFile(proposed, extension, fileName) || fileName.isEmpty())
        return false;
    // The first call does not accept warnings. Without any it already writes the file; otherwise
    // it returns them for the question below, and only a yes leads to the second call with the
    // same ids and file name.
    TTransferExportResult r = FService->ExportToFile(FCompanyId, ids, format.Id, fileName, false);
    if (r.NeedsConfirmation()) {
        const QString question = r.Warnings.join(u'\n') + QStringLiteral("\n\nWyeksportować przelewy mimo to?");
        if (Confirm && Confirm(question)) {
            r = FService->ExportToFile(FCompanyId, ids, format.Id, fileName, true);
        } else {
            // Reloaded even after a refusal, because the first call may have stored new white-list
            // outcomes that the grid should show.
            LoadTransfers(ids);
            SetStatus(QStringLiteral("Eksport przerwany - ") + r.Warnings.join(u'\n'), true);
            return false;
        }
    }
    LoadTransfers(ids);
    // After an accepted export, Summary() describes the second call's result, so a failure there
    // is shown as an error too.
    SetStatus(r.Summary(), !r.Succeeded());
    return r.Succeeded();
}

void TfrmTransfers::ShowAccounts()
{
    if (OnShowAccounts)
        OnShowAccounts();
    // Clears an earlier message, such as the one about a missing company account, which may no
    // longer hold.
    SetStatus(QString(), false);
}

void TfrmTransfers::ShowFormats()
{
    if (OnShowFormats)
        OnShowFormats();
    // The formats may have changed in that window. The argument 0 keeps the chosen format if it is
    // still in the list.
    LoadFormats(0);
}
