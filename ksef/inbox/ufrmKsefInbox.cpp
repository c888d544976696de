/*
 * Shows the invoices fetched from KSeF for one company and environment, and runs the sync, the
 * transfer into the program, skipping, previews and PDFs, supplier checks and additions to the
 * contractor and product registers. Long actions come in three steps: a plan made with the
 * repository on the window's thread, a network query that RunOnWorker can move to a thread, and a
 * Finish method back on the window's thread that stores the outcome and refreshes the window.
 * FBusy keeps two such actions from overlapping, and FGuard tells late callbacks whether the
 * window still exists. LoadItems rebuilds FItems (the whole inbox list) and FShown (the rows that
 * pass the filters), so pointers from SelectedItem do not survive it. Initialize has to supply the
 * repository before the list, sync or import can work.
 */
#include "ksef/inbox/ufrmKsefInbox.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/registries/uContractorRegistry.h"
#include "db/uAppDateText.h"
#include "db/uCompany.h"
#include "db/uLogger.h"
#include "invoices/model/uInvoice.h"
#include "invoices/windows/uInvoicePrintReport.h"
#include "ksef/uKsefCertificate.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "users/uUsers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <thread>

namespace {

const QString kInboxTitle = QStringLiteral("Faktury z KSeF");
// Shown by RefuseCloseWhileBusy when StartBusy was given no text of its own, which is how Sync
// starts.
const QString kSyncBusy = QStringLiteral("Trwa pobieranie faktur z KSeF - zaczekaj na zakończenie.");

// Turns any caught exception into text for the user or the log. The program's own Exception type
// keeps its message as a QString, so that is used directly; other exceptions offer only the bytes
// of what(), read here in the local 8-bit encoding.
QString ErrorText(const std::exception& AError)
{
    const auto* own = dynamic_cast<const Exception*>(&AError);
    return own ? own->Message() : QString::fromLocal8Bit(AError.what());
}

// The UTC moment of a local midnight.
TDateTime LocalMidnightToUtc(TDateTime ADay)
{
    // The offset comes from the computer's time zone and the day itself. With a clock one hour
    // ahead of UTC, midnight of 1 March becomes 23:00 on the last day of February, so the date
    // part can move back a day.
    const QDateTime local(ToQDate(ADay), QTime(0, 0), Qt::LocalTime);
    const QDateTime u = local.toUTC();
    return EncodeDateTime(u.date().year(), u.date().month(), u.date().day(), u.time().hour(), u.time().minute(), u.time().second(), 0);
}

// The first three messages one a line and a counted tail.
void AppendFirstThree(QStringList& ALines, const QStringList& AMessages, const QString& ATail)
{
    // With five messages this adds three lines, and the tail then gets 5 - 3 = 2 as its number.
    // With three or fewer no tail appears, so ATail must contain exactly one integer placeholder.
    for (int i = 0; i < AMessages.size() && i < 3; ++i)
        ALines << AMessages[i];
    if (AMessages.size() > 3)
        ALines << Format(ATail, static_cast<int>(AMessages.size() - 3));
}

// The one-line counterpart of AppendFirstThree. Each message gets a space in front, so the result
// can be appended straight after a finished sentence; an empty list gives an empty string and
// leaves that sentence unchanged.
QString FirstThreeInline(const QStringList& AMessages, const QString& ATail)
{
    QString s;
    for (int i = 0; i < AMessages.size() && i < 3; ++i)
        s += u' ' + AMessages[i];
    if (AMessages.size() > 3)
        s += Format(ATail, static_cast<int>(AMessages.size() - 3));
    return s;
}

} // namespace

// Builds the controls and wires the handlers, but loads no data: the repository and the rights
// arrive later through Initialize and the setters. Buttons that depend on those start hidden or
// disabled.
TfrmKsefInbox::TfrmKsefInbox(QWidget* AOwner) : TAppCodeForm(AOwner, kInboxTitle)
{
    setWindowTitle(kInboxTitle);
    resize(1180, 600);
    // Shared with every piece of work started by RunOnWorker. The worker keeps its own reference,
    // so the Alive flag can still be read after the window has been destroyed.
    FGuard = std::make_shared<TKsefInboxGuard>();

    TLayoutGroup* row = AddPanel(Body(), TLayoutDirection::Horizontal);
    FSyncButton = AddButton(row, QStringLiteral("Pobierz z KSeF"), TAppIcon::aiDownload, [this] { Sync(); });
    FDateFrom = AddDate(row, QStringLiteral("Pierwsze pobieranie od:"));
    FImportButton = AddButton(row, QStringLiteral("Przenieś do programu"), TAppIcon::aiSave, [this] { ImportAll(); });
    FSkipButton = AddButton(row, QStringLiteral("Pomiń"), TAppIcon::aiCancel, [this] { ConfirmSkip(); });
    FOpenDocumentButton = AddButton(row, QStringLiteral("Otwórz dokument"), TAppIcon::aiEdit, [this] { OpenSelectedDocument(); });
    FOpenDocumentButton->setToolTip(QStringLiteral("Faktura przeniesiona do programu - okno faktury zakupu albo sprzedaży, po jego zamknięciu "
                                                   "powrót do okna „Faktury z KSeF” (także dwuklik w wiersz i Enter)"));
    // Stays hidden until SetOnOpenDocument supplies a handler, since without one there is no
    // window to open.
    SetControlVisible(FOpenDocumentButton, false);
    FPreviewButton = AddButton(row, QStringLiteral("Podgląd"), TAppIcon::aiPrint, [this] { PreviewSelected(); });
    FPdfButton = AddButton(row, QStringLiteral("PDF"), TAppIcon::aiSave, [this] { SaveSelectedPdf(QString()); });
    FPdfButton->setToolTip(QStringLiteral("Wizualizacja pobranej faktury w PDF z kodem QR KSeF"));
    row = AddPanel(Body(), TLayoutDirection::Horizontal);
    FContractorsButton = AddButton(row, QStringLiteral("Kontrahenci do kartoteki"), TAppIcon::aiContractor, [this] { RunAddContractors(); });
    FContractorsButton->setToolTip(QStringLiteral("Sprzedawcy faktur zakupu i nabywcy faktur sprzedaży spoza kartoteki - ze sprawdzeniem "
                                                  "statusu VAT (Wykaz VAT) i danymi z REGON (GUS)"));
    FProductsButton = AddButton(row, QStringLiteral("Pozycje do kartoteki"), TAppIcon::aiProduct, [this] { RunAddProducts(); });
    FProductsButton->setToolTip(QStringLiteral("Towary i usługi z pozycji faktur zakupu spoza kartoteki - dodanie do kartoteki towarów i usług "
                                               "i powiązanie pozycji faktur"));
    // SetPurchaseRepository shows it again once there are both a purchase repository and a product
    // catalogue.
    SetControlVisible(FProductsButton, false);
    FSuppliersButton = AddButton(row, QStringLiteral("Sprawdź dostawców"), TAppIcon::aiVerify, [this] { ConfirmCheckSuppliers(); });
    FSuppliersButton->setToolTip(QStringLiteral("Status VAT dostawców faktur zakupu i rachunki z faktur na białej liście (dowód w historii "
                                                "sprawdzeń)"));
    FKindFilter = AddCombo(row, QStringLiteral("Pokaż:"), {QStringLiteral("wszystkie"), QStringLiteral("zakupy"), QStringLiteral("sprzedaż")}, 110);
    FKindFilter->setCurrentIndex(0);
    FClearButton = AddButton(row, QStringLiteral("Wyczyść historię"), TAppIcon::aiDelete, [this] { ConfirmClearHistory(); });
    FClearButton->setToolTip(QStringLiteral("Usuń listę faktur pobranych z KSeF i daty pobierania - kolejne pobieranie od daty z pola (tylko "
                                            "użytkownik Admin)"));
    // Initialize decides whether to show it, because the right to clear depends on the login that
    // arrives there.
    SetControlVisible(FClearButton, false);

    TLayoutGroup* filters = TAppDateRangeFilter::AddPanel(Body());
    FDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Data wystawienia:"), TAppDateRangePreset::drpAll);
    FGridSearch = new TAppGridSearch(this, filters, {}, 220);

    FSyncInfo = AddLabel(Body(), QString(), true);
    FResultInfo = AddLabel(Body(), QString(), true);
    FResultInfo->setWordWrap(true);
    SetControlVisible(FResultInfo, false);
    FProgress = new QProgressBar(this);
    FProgress->setTextVisible(true);
    AddItem(Body(), FProgress, QString());
    SetControlVisible(FProgress, false);

    FView = AddGrid(Body(), 420);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    // This column carries the inbox id by which SelectedIndex and LocateGridRow find a row again.
    // LoadItems writes cells by the ic... column numbers, in the same order as the columns added
    // here, so inserting or moving a column means changing both places.
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 70);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 140);
    AddGridColumn(FView, QStringLiteral("Kontrahent"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("NIP"), TGridValueType::String, 90);
    AddGridDateColumn(FView, QStringLiteral("Wystawiona"), 80);
    AddGridAmountColumn(FView, QStringLiteral("Brutto"), 90);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Komunikat"), TGridValueType::String, 240);
    AddGridColumn(FView, QStringLiteral("Numer KSeF"), TGridValueType::String, 250);
    AddGridColumn(FView, QStringLiteral("Dostawca - VAT i rachunek"), TGridValueType::String, 320);
    FGridSearch->AddView(FView);
    // Which buttons are usable depends on the focused invoice, for example on its state and on
    // whether it has an XML file, so they are worked out again on each focus change.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FView, {[this] { ActivateRow(); }, {}, {}});

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, {}, QDialog::Rejected);

    FProgressTimer = new QTimer(this);
    FProgressTimer->setInterval(1000);
    connect(FProgressTimer, &QTimer::timeout, this, [this] { ShowElapsed(); });
    // The filters can change before Initialize has supplied a repository, hence the test. Passing
    // 0 asks LoadItems to keep the row that has the focus, if it is still shown.
    connect(FKindFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (FRepository)
            LoadItems(0);
    });
    FDates->OnChange = [this] {
        if (FRepository)
            LoadItems(0);
    };

    // Printer and PdfFile are replaceable functions with these defaults. PreviewSelected and
    // SaveSelectedPdf call them without knowing about dialogs, so a caller can put in its own.
    Printer = [](const TInvoice& AInvoice) { TInvoicePrintReport::ShowInvoice(AInvoice); };
    PdfFile = [](const TInvoice& AInvoice) { return TInvoicePrintReport::AskPdfFile(AInvoice, QStringLiteral("Zapisz fakturę z KSeF w PDF")); };
    UpdateButtons();
}

TfrmKsefInbox::~TfrmKsefInbox()
{
    // Work still running finds the guard dead and leaves the window alone; its exchange ends at once.
    FGuard->Alive = false;
    FGuard->Cancel.Cancel();
}

QWidget* TfrmKsefInbox::InitialFocus()
{
    return FView;
}

// Must run before the window is useful: it sets the repository, the company, the rights and the
// environment that later queries are limited to. LoadItems reads CheckHistory and PlnAmount at the
// moment of loading, so they need to be set earlier for the first list to show supplier results.
void TfrmKsefInbox::Initialize(TKsefInboxRepository* ARepository, const TCompany& ACompany, const QString& ALogin, bool ACanEdit,
                               const QString& AEnvironmentCode, TKsefSourceFactory ASourceFactory, TDateTime ADefaultFrom)
{
    // Refused at once, because methods such as SkipSelected and FinishSync use FRepository without
    // a null test of their own.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno faktur z KSeF wymaga repozytorium."));
    FRepository = ARepository;
    FCompany = ACompany;
    FLogin = ALogin;
    FCanEdit = ACanEdit;
    FEnvironmentCode = AEnvironmentCode;
    FSourceFactory = std::move(ASourceFactory);
    // A default of zero or less leaves the date field empty. Sync then chooses the starting day
    // itself.
    FDateFrom->SetDate(ADefaultFrom > 0 ? ToQDate(DateOf(ADefaultFrom)) : QDate());
    // Only an environment other than PROD is named in the title, so invoices from another one
    // cannot be mistaken for production ones. The comparison ignores letter case.
    const QString suffix = AEnvironmentCode.compare(QStringLiteral("PROD"), Qt::CaseInsensitive) == 0
                               ? QString()
                               : QStringLiteral(" - środowisko ") + AEnvironmentCode;
    SetTitle(kInboxTitle, Format(QStringLiteral("%s (NIP %s)%s"), ACompany.ShortName, ACompany.NipText(), suffix));
    SetControlVisible(FClearButton, TKsefInboxRepository::CanClearHistory(ALogin));
    // Comes after the fields above are set, because both the list and the sync dates are read
    // through FRepository for FEnvironmentCode.
    LoadItems(0);
    UpdateSyncInfo();
    if (!ACanEdit)
        ShowInfo(QStringLiteral("Tylko podgląd - nie masz uprawnienia do zmian w fakturach z KSeF."));
}

void TfrmKsefInbox::SetCanReceive(bool AValue)
{
    // A right separate from FCanEdit: a user may edit the inbox and still not be allowed to fetch
    // from KSeF. Sync tests both.
    FCanReceive = AValue;
    UpdateButtons();
}

void TfrmKsefInbox::SetOnOpenDocument(TKsefOpenDocumentFunc AValue)
{
    FOnOpenDocument = std::move(AValue);
    // An empty function hides the button again, and ActivateRow then falls back to the preview.
    SetControlVisible(FOpenDocumentButton, static_cast<bool>(FOnOpenDocument));
    UpdateButtons();
}

void TfrmKsefInbox::SetContractorRepository(TContractorRepository* AValue)
{
    FContractors = AValue;
    UpdateButtons();
}

void TfrmKsefInbox::SetPurchaseRepository(TPurchaseRepository* AValue)
{
    FPurchases = AValue;
    // The catalogue is looked up at this moment only, so one registered later does not make the
    // button appear until this setter is called again.
    SetControlVisible(FProductsButton, FPurchases && ProductCatalogExists());
    UpdateButtons();
}

// ---- list ---------------------------------------------------------------------------------------------

int TfrmKsefInbox::DocumentIdOf(const TKsefInboxItem& AItem)
{
    // Ids count only in the imported state. For an invoice that is waiting, skipped or in error
    // the answer is 0, even if the record still holds a document id, and callers read 0 as
    // "nothing to open".
    if (AItem.State != TKsefInboxState::kbsImported)
        return 0;
    return IsPurchaseInboxKind(AItem.Kind) ? AItem.PurchaseId : AItem.InvoiceId;
}

// Reads the inbox again, applies the kind and date filters and refills the grid, then restores the
// focus. ASelectId names the inbox id to focus; 0 means the row focused now. It replaces FItems
// and FShown, so copy what you need from an item before calling it.
void TfrmKsefInbox::LoadItems(int ASelectId)
{
    if (!FRepository)
        return;
    // The focused id has to be read before the rows are rewritten; afterwards the same grid
    // position may hold another invoice.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, icId);
    FItems = FRepository->List(FEnvironmentCode);
    FShown.clear();
    // Follows the order of the entries in the combo box: 0 is everything, 1 purchases, 2 sales.
    // Reordering the entries in the constructor would change what these tests mean.
    const int kind = FKindFilter->currentIndex();
    const TAppDateRange range = FDates->Range();
    for (const TKsefInboxItem& item : FItems) {
        const bool purchase = IsPurchaseInboxKind(item.Kind);
        if ((kind == 1 && !purchase) || (kind == 2 && purchase))
            continue;
        if (!range.Contains(item.Metadata.IssueDate))
            continue;
        FShown.append(item);
    }

    // One read of the history, each purchase's checks taken from a map by its id.
    QHash<int, TContractorChecks> checksById;
    if (CheckHistory) {
        try {
            for (const TContractorCheck& c : CheckHistory->ForDocuments(QString::fromLatin1(KsefCheckDocumentKind)))
                checksById[c.DocumentId].append(c);
        } catch (const std::exception& e) {
            // Losing the check history must not hide the invoices, so the failure goes to the log
            // and the list is shown without results. The map is emptied because it may be only
            // partly filled.
            LogWarning(QStringLiteral("Faktury z KSeF - historia sprawdzeń dostawców: ") + ErrorText(e));
            checksById.clear();
        }
    }

    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FShown.size()));
    // Row i of the grid is FShown[i]. CollectProducts relies on this when it uses the grid's
    // record numbers as indexes into FShown.
    for (int i = 0; i < FShown.size(); ++i) {
        const TKsefInboxItem& item = FShown[i];
        const TKsefInvoiceMetadata& m = item.Metadata;
        const bool purchase = IsPurchaseInboxKind(item.Kind);
        SetGridValue(FView, i, icId, item.Id);
        SetGridValue(FView, i, icKind, KsefInboxKindText(item.Kind));
        SetGridValue(FView, i, icNumber, m.InvoiceNumber);
        // The other party depends on the direction: the seller on a purchase, the buyer on a sale.
        // The tax id in the next column follows the same choice.
        SetGridValue(FView, i, icCounterparty, purchase ? m.SellerName : m.BuyerName);
        SetGridValue(FView, i, icNip, DisplayTaxId(QString(), purchase ? m.SellerNip : m.BuyerId));
        SetGridDate(FView, i, icIssued, m.IssueDate);
        SetGridValue(FView, i, icGross, QVariant::fromValue(m.GrossAmount));
        SetGridValue(FView, i, icCurrency, m.CurrencyCode);
        SetGridValue(FView, i, icState,
                     item.State == TKsefInboxState::kbsImported ? (purchase ? QStringLiteral("w zakupach") : QStringLiteral("w sprzedaży"))
                                                               : KsefInboxStateText(item.State));
        SetGridValue(FView, i, icMessage, item.Message);
        SetGridValue(FView, i, icKsefNumber, m.KsefNumber);
        QString supplier;
        if (purchase) {
            // Checks are filed under the inbox item's id, not under the id of the purchase
            // document, so they are found even before the invoice has been transferred.
            const TContractorChecks checks = checksById.value(item.Id);
            if (!checks.isEmpty()) {
                // The summary gets the amount in PLN next to the amount in the invoice's own
                // currency, worked out for the issue date by the PlnAmount function.
                const Currency pln = PlnAmountOf(PlnAmount, m.CurrencyCode, m.IssueDate, m.GrossAmount);
                bool warning = false;
                supplier = TContractorCheckHistory::DocumentSummary(checks, m.GrossAmount, m.CurrencyCode, warning, pln);
            }
            // "Not checked" appears only when a history is connected. Without one the cell stays
            // blank, as it does for sales.
            if (supplier.isEmpty() && CheckHistory)
                supplier = QStringLiteral("nie sprawdzono");
        }
        SetGridValue(FView, i, icSupplier, supplier);
    }
    FView->EndUpdate();
    // If the wanted invoice is gone or filtered out, the first row takes the focus, so that a list
    // with rows has a selected item and the buttons have something to act on.
    if (!(ASelectId != 0 && LocateGridRow(FView, ASelectId, icId)) && !FShown.isEmpty()) {
        FView->FocusRecord(0);
        FView->ClearSelection();
        FView->SelectRecord(0, true);
    }
    UpdateButtons();
}

// Goes through the id and not the grid's row number, and searches FShown. Returns -1 when the
// focused id is 0.
int TfrmKsefInbox::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, icId);
    if (id == 0)
        return -1;
    return IndexOfKsefInboxItem(FShown, id);
}

// The pointer leads into FShown and is valid only until the next LoadItems. It is null when no row
// has the focus, so callers test it first.
const TKsefInboxItem* TfrmKsefInbox::SelectedItem() const
{
    const int i = SelectedIndex();
    return i >= 0 ? &FShown[i] : nullptr;
}

bool TfrmKsefInbox::ProductCatalogExists() const
{
    return static_cast<bool>(PurchaseProductCatalog());
}

bool TfrmKsefInbox::CanCheckSuppliers() const
{
    // Looks at FItems, so a purchase hidden by the filters still enables the check. At least one
    // purchase must have its XML file, since the check is planned only for invoices with a file.
    if (!FCanEdit || !ContractorRegistry || !CheckHistory)
        return false;
    for (const TKsefInboxItem& i : FItems)
        if (IsPurchaseInboxKind(i.Kind) && i.HasXml)
            return true;
    return false;
}

void TfrmKsefInbox::UpdateButtons()
{
    const TKsefInboxItem* item = SelectedItem();
    bool importable = false;
    // Invoices in error count as importable too, so that a failed transfer can be tried again. The
    // loop covers the whole list, not the filtered rows, because ImportAll works on the whole
    // environment.
    for (const TKsefInboxItem& i : FItems)
        importable = importable || i.State == TKsefInboxState::kbsDownloaded || i.State == TKsefInboxState::kbsError;
    const bool any = !FItems.isEmpty();
    FSyncButton->setEnabled(FCanEdit && FCanReceive && !FBusy && static_cast<bool>(FSourceFactory));
    FImportButton->setEnabled(FCanEdit && !FBusy && importable);
    FSkipButton->setEnabled(FCanEdit && !FBusy && item && item->State != TKsefInboxState::kbsImported
                            && item->State != TKsefInboxState::kbsSkipped);
    // Preview and PDF stay available during background work: they only read the stored file and
    // change nothing in the inbox.
    FPreviewButton->setEnabled(item && item->HasXml);
    FPdfButton->setEnabled(item && item->HasXml);
    FOpenDocumentButton->setEnabled(FOnOpenDocument && !FBusy && item && DocumentIdOf(*item) != 0);
    FContractorsButton->setEnabled(FContractors && !FBusy && any);
    FProductsButton->setEnabled(FCanEdit && !FBusy && FPurchases && ProductCatalogExists() && any);
    FSuppliersButton->setEnabled(CanCheckSuppliers() && !FBusy);
    FClearButton->setEnabled(FCanEdit && !FBusy && TKsefInboxRepository::CanClearHistory(FLogin) && any);
}

void TfrmKsefInbox::UpdateSyncInfo()
{
    if (!FRepository)
        return;
    QStringList parts;
    // Sales and purchases have separate sync points. One that has not been fetched yet is left
    // out, and the stored UTC moment is shown in local time.
    for (TKsefInboxKind kind : {TKsefInboxKind::kikSales, TKsefInboxKind::kikPurchase}) {
        TDateTime from = 0;
        if (FRepository->TryGetSyncFrom(FEnvironmentCode, kind, from))
            parts << Format(QStringLiteral("%s do %s"), KsefInboxKindText(kind), DateTimeToText(KsefUtcToLocal(from)));
    }
    FSyncInfo->setText(parts.isEmpty() ? QStringLiteral("Faktur jeszcze nie pobierano - pierwsze pobieranie obejmie faktury od daty z pola.")
                                       : QStringLiteral("Pobrano z KSeF: ") + parts.join(QStringLiteral(", "))
                                             + QStringLiteral(". Kolejne pobieranie - od tej chwili."));
    // The starting date matters only while neither kind has a sync point. After the first
    // successful sync the field is locked, and it opens again once clearing the history has
    // removed both points.
    FDateFrom->setEnabled(FCanEdit && parts.isEmpty() && !FBusy);
}

// ---- synchronisation ------------------------------------------------------------------------------------

void TfrmKsefInbox::ClearResult()
{
    FResultInfo->clear();
    FResultStatus.clear();
    FResultIsError = false;
    SetControlVisible(FResultInfo, false);
}

// Runs AWork on a detached thread and then ADone on the application's thread, if the window still
// exists. AWork must not touch the window, which may be destroyed meanwhile, and must catch its
// own exceptions, because one that leaves a thread function ends the program. Results travel
// through shared objects held by both functions.
void TfrmKsefInbox::RunOnWorker(std::function<void()> AWork, std::function<void()> ADone)
{
    const TKsefInboxGuardPtr guard = FGuard;
    // The callback is posted to the application object, not to the window: the window may already
    // be gone when the worker finishes. The Alive test inside then decides whether ADone may run.
    QObject* context = QCoreApplication::instance();
    std::thread([guard, context, work = std::move(AWork), done = std::move(ADone)]() mutable {
        {
            // Ties the work on this thread to the guard's cancel signal, which the destructor
            // raises, so a long exchange need not run to its end after the window closes.
            TWorkCancelScope cancel(guard->Cancel);
            work();
        }
        QMetaObject::invokeMethod(context, [guard, done = std::move(done)] {
            if (guard->Alive)
                done();
        }, Qt::QueuedConnection);
    }).detach();
}

void TfrmKsefInbox::StartBusy(const QString& ABusyText)
{
    // Only the flag and the texts change here. The function passed to RunOnWorker as ADone has to
    // clear FBusy before it calls its Finish method.
    FBusy = true;
    FBusyText = ABusyText;
    UpdateButtons();
    UpdateSyncInfo();
}

// Fetches new invoices and transfers them. A true result means that the fetch was started or,
// without RunInBackground, completed; a failure during the fetch still gives true and is reported
// through its stop message.
bool TfrmKsefInbox::Sync()
{
    if (!FCanEdit || FBusy || !FSourceFactory || !FRepository)
        return false;
    if (!FCanReceive) {
        ShowError(NoPermissionMessage(TUserPermission::upReceive));
        return false;
    }
    // A sync can also run outside this window. Starting another now would have two of them working
    // on the same inbox.
    if (BackgroundBusy && BackgroundBusy()) {
        ShowError(QStringLiteral("Trwa pobieranie faktur z KSeF w tle - lista odświeży się po jego zakończeniu."));
        return false;
    }
    ClearResult();
    TDateTime startDay = FDateFrom->Date().isValid() ? DateTimeFromQDate(FDateFrom->Date()) : 0;
    // An empty date field means the first day of the previous month. On 15 March that is 1
    // February; in January the month would become 0, so the year goes back by one and December is
    // used.
    if (startDay == 0) {
        int y = 0, m = 0, d = 0;
        DecodeDate(Date(), y, m, d);
        startDay = m == 1 ? EncodeDate(y - 1, 12, 1) : EncodeDate(y, m - 1, 1);
    }
    TKsefSyncPlan plan;
    IKsefInvoiceSourcePtr source;
    try {
        // The plan is made here because it reads the database. Fetch then gets only the plan and
        // the source, so the repository is not used from the worker thread.
        plan = FRepository->PlanSync(FEnvironmentCode, LocalMidnightToUtc(startDay), 60);
        source = FSourceFactory();
        if (!source)
            throw Exception(QStringLiteral("Nie połączono z KSeF."));
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
        return false;
    }
    FBusyStartMs = QDateTime::currentMSecsSinceEpoch();
    SetControlVisible(FProgress, true);
    UpdateProgress(QStringLiteral("Łączenie z KSeF..."), 0, 0);

    // Without RunInBackground the same three steps run one after another on this thread, and the
    // method returns when the result is already shown. FBusy is not set on this path.
    if (!RunInBackground) {
        TKsefSyncFetch fetch;
        try {
            fetch = TKsefInboxRepository::Fetch(plan, *source, [this](const QString& AText, int ADone, int ATotal) {
                UpdateProgress(AText, ADone, ATotal);
            });
        } catch (const std::exception& e) {
            // The result is reset before the message is stored, so FinishSync receives an empty
            // fetch with a reason and can report it like any other interrupted one.
            fetch = TKsefSyncFetch();
            fetch.StopMessage = ErrorText(e);
        }
        FinishSync(plan, fetch, source);
        return true;
    }

    StartBusy(QString());
    FProgressTimer->start();
    const TKsefInboxGuardPtr guard = FGuard;
    QPointer<TfrmKsefInbox> self(this);
    auto fetch = std::make_shared<TKsefSyncFetch>();
    // Fetch reports progress from the worker thread, and widgets may be touched only on the
    // window's thread, so each report is queued. Qt delivers queued calls to one receiver in the
    // order posted, so these arrive before the final FinishSync.
    const TKsefFetchProgress progress = [guard, self](const QString& AText, int ADone, int ATotal) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, self, AText, ADone, ATotal] {
            if (guard->Alive && self)
                self->UpdateProgress(AText, ADone, ATotal);
        }, Qt::QueuedConnection);
    };
    RunOnWorker(
        [plan, source, fetch, progress] {
            try {
                *fetch = TKsefInboxRepository::Fetch(plan, *source, progress);
            } catch (const std::exception& e) {
                // The fetch's failure becomes its stop message: ApplySync and the result panel report it.
                *fetch = TKsefSyncFetch();
                fetch->StopMessage = ErrorText(e);
            }
        },
        [this, plan, source, fetch] {
            // Cleared first: FinishSync ends with a supplier check, which refuses to start while
            // FBusy is set, and the buttons it refreshes would stay disabled.
            FBusy = false;
            FinishSync(plan, *fetch, source);
        });
    return true;
}

void TfrmKsefInbox::UpdateProgress(const QString& AText, int ADone, int ATotal)
{
    FProgressStep = AText;
    // An unknown total switches the bar to Qt's moving indicator, which is what the range 0 to 0
    // means. With a known total the count is capped, so 12 done out of 10 shows "10 z 10".
    if (ATotal < 1) {
        FProgress->setRange(0, 0);
        FProgress->setFormat(QString());
    } else {
        FProgress->setRange(0, ATotal);
        FProgress->setValue(std::min(ADone, ATotal));
        FProgress->setFormat(Format(QStringLiteral("%d z %d"), std::min(ADone, ATotal), ATotal));
    }
    ShowElapsed();
}

void TfrmKsefInbox::ShowElapsed()
{
    // An empty step means no sync is running. FinishSync clears it so that a later call cannot
    // write the running time over the result.
    if (FProgressStep.isEmpty())
        return;
    // Computed from the start time instead of counting timer ticks, so delayed ticks do no harm.
    // After 65 seconds the text ends with (1:05).
    const qint64 seconds = (QDateTime::currentMSecsSinceEpoch() - FBusyStartMs) / 1000;
    ShowInfo(Format(QStringLiteral("%s (%d:%.2d)"), FProgressStep, static_cast<int>(seconds / 60), static_cast<int>(seconds % 60)));
}

// Last step of a sync, on the window's thread. It closes the source, stores the fetch, shows the
// result, reloads the list and starts the automatic supplier check. The list is refreshed even
// after a failure, since part of the work may have been saved.
void TfrmKsefInbox::FinishSync(const TKsefSyncPlan& APlan, const TKsefSyncFetch& AFetch, const IKsefInvoiceSourcePtr& ASource)
{
    FProgressTimer->stop();
    SetControlVisible(FProgress, false);
    // Takes the bar out of the moving mode that a range of 0 to 0 leaves behind.
    FProgress->setRange(0, 1);
    FProgress->setValue(0);
    FProgressStep.clear();
    TKsefSyncResult result;
    bool applied = false;
    try {
        ASource->Finish();
        result = FRepository->ApplySync(APlan, AFetch, FLogin);
        ShowSyncResult(result);
        applied = true;
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
    }
    LoadItems(0);
    UpdateSyncInfo();
    // Listeners are told only after a completed ApplySync, and after this window has its own list
    // up to date.
    if (applied)
        NotifyTransferred(result);
    // Covers only suppliers not checked before, and says nothing if there are none, so a routine
    // sync does not end with a pointless message.
    CheckSuppliers(true, true);
}

// Writes the full account into the panel above the list and a short one into the status line. The
// short text and its error flag are kept, because FinishSupplierCheck puts them back after its own
// progress has used the status line.
void TfrmKsefInbox::ShowSyncResult(const TKsefSyncResult& R)
{
    QStringList lines;
    QString first = Format(QStringLiteral("Nowe faktury w KSeF: %d, pobrane pliki: %d, przeniesione do programu: %d, już w programie: %d"),
                           R.NewInvoices, R.Downloaded, R.Imported, R.Linked);
    if (R.Skipped > 0)
        first += Format(QStringLiteral(", pominięte: %d"), R.Skipped);
    if (R.Errors > 0)
        first += Format(QStringLiteral(", błędy: %d"), R.Errors);
    lines << first + u'.';
    // A stop message replaces the standard sentence about the download limit. With 4 invoices left
    // and no message, the line reads that 4 are waiting and that the fetch should be repeated
    // later.
    if (R.Remaining > 0)
        lines << Format(QStringLiteral("Czeka na pobranie: %d. %s"), R.Remaining,
                        R.StopMessage.isEmpty() ? QStringLiteral("Limit pobrań - pobierz ponownie później.") : R.StopMessage);
    else if (!R.StopMessage.isEmpty())
        lines << R.StopMessage;
    AppendFirstThree(lines, R.Messages, QStringLiteral("I %d innych komunikatów - kolumna Komunikat."));
    AppendFirstThree(lines, R.Corrections, QStringLiteral("I %d innych wpisów - lista „Korekty do zrobienia”."));
    FResultInfo->setText(lines.join(QStringLiteral("\r\n")));
    SetControlVisible(FResultInfo, true);
    // Corrections count as an error as well, though nothing failed: they leave work for the user
    // and should stand out.
    FResultIsError = R.Errors > 0 || !R.StopMessage.isEmpty() || !R.Corrections.isEmpty();
    FResultStatus = Format(QStringLiteral("Przeniesiono do programu: %d, już w programie: %d"), R.Imported, R.Linked);
    if (R.Remaining > 0)
        FResultStatus += Format(QStringLiteral(", czeka na pobranie: %d"), R.Remaining);
    if (R.Errors > 0)
        FResultStatus += Format(QStringLiteral(", błędy: %d"), R.Errors);
    if (!R.Corrections.isEmpty())
        FResultStatus += Format(QStringLiteral(", wpisy na liście „Korekty do zrobienia”: %d"), static_cast<int>(R.Corrections.size()));
    FResultStatus += QStringLiteral(" - szczegóły nad listą.");
    SetStatus(FResultStatus, FResultIsError);
}

void TfrmKsefInbox::NotifyTransferred(const TKsefSyncResult& AResult)
{
    // Invoices linked to existing documents and new corrections matter to other windows as much as
    // imported ones. A result with none of the three causes no refresh elsewhere.
    if (OnTransferred && (AResult.Imported > 0 || AResult.Linked > 0 || !AResult.Corrections.isEmpty()))
        OnTransferred();
}

// Transfers invoices already downloaded, without contacting KSeF. The filters and the selected row
// have no effect on it; the repository chooses the invoices by environment.
bool TfrmKsefInbox::ImportAll()
{
    if (!FCanEdit || FBusy || !FRepository)
        return false;
    bool ok = true;
    TKsefSyncResult result;
    try {
        result = FRepository->ImportDownloaded(FEnvironmentCode, FLogin);
        ShowSyncResult(result);
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
        ok = false;
    }
    LoadItems(0);
    if (ok)
        NotifyTransferred(result);
    CheckSuppliers(true, true);
    return ok;
}

void TfrmKsefInbox::ConfirmSkip()
{
    const TKsefInboxItem* item = SelectedItem();
    if (!item)
        return;
    if (Confirm(Format(QStringLiteral("Pominąć fakturę %s od %s? Nie trafi do programu."), item->Metadata.InvoiceNumber, item->CounterpartyName()),
                kInboxTitle, false, QStringLiteral("Pomiń")))
        SkipSelected();
}

// Does the skipping without a question; ConfirmSkip asks first. The state is tested again here,
// because an imported invoice has a document in the program and must not be marked as skipped.
bool TfrmKsefInbox::SkipSelected()
{
    const TKsefInboxItem* item = SelectedItem();
    if (!FCanEdit || FBusy || !item || item->State == TKsefInboxState::kbsImported || item->State == TKsefInboxState::kbsSkipped)
        return false;
    // Id and number are copied because LoadItems replaces the list that item points into, and the
    // number is still needed for the message.
    const int id = item->Id;
    const QString number = item->Metadata.InvoiceNumber;
    FRepository->SetState(id, TKsefInboxState::kbsSkipped, Format(QStringLiteral("Pominięta przez %s."), FLogin), 0, 0);
    LoadItems(id);
    ShowInfo(Format(QStringLiteral("Faktura %s nie zostanie przeniesiona do programu."), number));
    return true;
}

void TfrmKsefInbox::ConfirmClearHistory()
{
    if (Confirm(Format(QStringLiteral("Wyczyścić historię pobierania z KSeF firmy %s? Lista %d faktur pobranych z KSeF i daty pobierania zostaną "
                                      "usunięte, a kolejne pobieranie obejmie faktury od daty z pola „Pierwsze pobieranie od”.\r\n\r\nFaktury "
                                      "zakupu i sprzedaży przeniesione do programu zostają (po ponownym pobraniu zostaną z nimi powiązane), "
                                      "historia sprawdzeń dostawców też zostaje."),
                       FCompany.ShortName, static_cast<int>(FItems.size())),
                kInboxTitle, false, QStringLiteral("Wyczyść")))
        ClearHistory();
}

// Repeats the login test that also hides the button, so a direct call cannot get round it. The
// result panel is cleared because it describes invoices that are no longer listed.
bool TfrmKsefInbox::ClearHistory()
{
    if (!FCanEdit || FBusy || !FRepository || !TKsefInboxRepository::CanClearHistory(FLogin))
        return false;
    try {
        const int removed = FRepository->ClearHistory(FEnvironmentCode, FLogin);
        ClearResult();
        LogInfo(Format(QStringLiteral("Faktury z KSeF - wyczyszczono historię pobierania (firma %s, środowisko %s, faktur: %d, użytkownik %s)."),
                       FCompany.ShortName, FEnvironmentCode, removed, FLogin));
        LoadItems(0);
        UpdateSyncInfo();
        ShowInfo(Format(QStringLiteral("Wyczyszczono historię pobierania z KSeF (usunięto z listy faktur: %d). Kolejne pobieranie obejmie "
                                       "faktury od daty z pola."),
                        removed));
        return true;
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
        return false;
    }
}

// ---- documents and printouts ------------------------------------------------------------------------------

bool TfrmKsefInbox::OpenSelectedDocument()
{
    const TKsefInboxItem* selected = SelectedItem();
    if (!FOnOpenDocument || FBusy || !selected)
        return false;
    // A copy, not the pointer: the opened window can cause this list to reload, and FShown is then
    // replaced while the item is still needed.
    const TKsefInboxItem item = *selected;
    const QString number = item.Metadata.InvoiceNumber;
    const int document = DocumentIdOf(item);
    // Three reasons for having no document need three different hints: imported but not linked,
    // skipped on purpose, or not transferred yet.
    if (document == 0) {
        if (item.State == TKsefInboxState::kbsImported)
            ShowError(Format(QStringLiteral("Faktura %s nie jest powiązana z dokumentem w programie."), number));
        else if (item.State == TKsefInboxState::kbsSkipped)
            ShowError(Format(QStringLiteral("Faktura %s jest pominięta - nie ma jej w programie."), number));
        else
            ShowError(Format(QStringLiteral("Faktury %s nie ma jeszcze w programie - użyj „Przenieś do programu”."), number));
        return false;
    }
    const TKsefInboxGuardPtr guard = FGuard; // the opened window may outlive this one
    bool opened = false;
    QString failure;
    try {
        opened = FOnOpenDocument(item.Kind, document);
    } catch (const std::exception& e) {
        failure = ErrorText(e);
    }
    // The handler may have let the user close this window too. From here on members are touched
    // only if the guard says it still exists.
    if (!guard->Alive)
        return opened;
    // The document may have been changed or deleted while it was open, so the list is read again
    // before the outcome is described.
    LoadItems(item.Id);
    const QString kind = IsPurchaseInboxKind(item.Kind) ? QStringLiteral("zakupu") : QStringLiteral("sprzedaży");
    if (!failure.isEmpty()) {
        ShowError(failure);
    } else if (opened) {
        ShowInfo(Format(QStringLiteral("Otwarto w programie fakturę %s %s."), kind, number));
    } else {
        QString text = Format(QStringLiteral("Nie ma w programie faktury %s %s - mogła zostać usunięta."), kind, number);
        // Looks in the full list, because the filters may now hide the invoice. If its state is
        // back to downloaded, the text adds that it can be transferred again.
        const int at = IndexOfKsefInboxItem(FItems, item.Id);
        if (at >= 0 && FItems[at].State == TKsefInboxState::kbsDownloaded)
            text += QStringLiteral(" Jest możliwość ponownego przeniesienia - „Przenieś do programu”.");
        ShowError(text);
    }
    return opened;
}

void TfrmKsefInbox::ActivateRow()
{
    const TKsefInboxItem* item = SelectedItem();
    if (!item)
        return;
    // A double click or Enter opens the document when there is one and nothing is running;
    // otherwise the same gesture shows the preview, provided the XML file was downloaded.
    if (FOnOpenDocument && !FBusy && DocumentIdOf(*item) != 0)
        OpenSelectedDocument();
    else if (item->HasXml)
        PreviewSelected();
}

// Rebuilds a printable invoice from the stored XML, so it also works for invoices that were not
// transferred. AInvoice may be used only after a true result; an unreadable file has been reported
// by then.
bool TfrmKsefInbox::PrintableSelected(TInvoice& AInvoice)
{
    const TKsefInboxItem* item = SelectedItem();
    if (!item || !item->HasXml || !FRepository)
        return false;
    try {
        AInvoice = TKsefInboxRepository::PrintableInvoice(*item, FRepository->LoadXml(item->Id));
        return true;
    } catch (const std::exception& e) {
        ShowError(Format(QStringLiteral("Nie można odczytać pliku faktury %s: %s"), item->Metadata.InvoiceNumber, ErrorText(e)));
        return false;
    }
}

bool TfrmKsefInbox::PreviewSelected()
{
    TInvoice invoice;
    if (!PrintableSelected(invoice))
        return false;
    try {
        if (Printer)
            Printer(invoice);
        return true;
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
        return false;
    }
}

bool TfrmKsefInbox::SaveSelectedPdf(const QString& AFileName)
{
    TInvoice invoice;
    if (!PrintableSelected(invoice))
        return false;
    try {
        // A given file name wins, then the PdfFile function is asked. An empty answer ends the
        // method with false and without a message, as when the user cancels the choice.
        const QString file = !AFileName.isEmpty() ? AFileName : PdfFile ? PdfFile(invoice) : QString();
        if (file.isEmpty())
            return false;
        TInvoicePrintReport::SaveInvoicePdf(invoice, file);
        ShowInfo(Format(QStringLiteral("Zapisano fakturę %s w pliku %s."), invoice.Number, file));
        return true;
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
        return false;
    }
}

// Called after a sync that ran outside this window. It does nothing while the window is busy; the
// window's own sync and supplier check reload the list when they finish.
void TfrmKsefInbox::RefreshAfterBackground(const QString& AText)
{
    if (FBusy || !FRepository)
        return;
    LoadItems(0);
    UpdateSyncInfo();
    if (!AText.isEmpty())
        ShowInfo(AText);
}

// ---- closing ------------------------------------------------------------------------------------------------

bool TfrmKsefInbox::RefuseCloseWhileBusy()
{
    // True means the window must stay open and the user has been told why.
    if (!FBusy)
        return false;
    ShowError(FBusyText.isEmpty() ? kSyncBusy : FBusyText);
    return true;
}

// ---- suppliers --------------------------------------------------------------------------------------------

void TfrmKsefInbox::ConfirmCheckSuppliers()
{
    int count = 0;
    // Counts across the whole inbox list, not the filtered rows, because the plan is also made for
    // the whole environment.
    for (const TKsefInboxItem& i : FItems)
        count += IsPurchaseInboxKind(i.Kind) && i.HasXml ? 1 : 0;
    if (count == 0)
        return;
    if (Confirm(Format(QStringLiteral("Sprawdzić dostawców %d faktur zakupu z KSeF? Status VAT na dziś i rachunki z faktur na białej liście "
                                      "(Wykaz podatników VAT - zapytania zbiorcze po 30 NIP-ów, limit MF 100 dziennie); wynik zostanie zapisany "
                                      "w historii sprawdzeń."),
                       count),
                kInboxTitle, true, QStringLiteral("Sprawdź")))
        CheckSuppliers(false, false);
}

// AOnlyUnchecked leaves out suppliers that already have a result, and AAuto marks a run started by
// a sync or import, which stays silent when there is nothing to do. A true result means the check
// was started or, without RunInBackground, completed.
bool TfrmKsefInbox::CheckSuppliers(bool AOnlyUnchecked, bool AAuto)
{
    if (!CanCheckSuppliers() || FBusy)
        return false;
    TKsefSupplierPlan plan;
    try {
        plan = PlanSupplierCheck(*FRepository, FEnvironmentCode, CheckHistory, FContractors, AOnlyUnchecked, PlnAmount);
        if (plan.Invoices.isEmpty()) {
            if (!AAuto)
                ShowInfo(QStringLiteral("Brak faktur zakupu z plikiem do sprawdzenia dostawcy."));
            return false;
        }
        // The check against the local file comes before the online query and runs on this thread,
        // so that a failure here ends the action before anything is sent.
        CheckSupplierPlanInFile(plan, ContractorRegistry);
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
        return false;
    }
    // The query captures the bare pointer, so the service must live until a running query has
    // ended, even if this window closes sooner.
    TOnlineRegistryService* service = ContractorRegistry->Service();
    auto batch = std::make_shared<TContractorRegistryBatch>();
    // Captures no member of the window, so it can run on a worker. A missing service and a network
    // failure both end up in batch->Error, and the batch is reset first so that no partial answer
    // is mistaken for a complete one.
    const auto query = [plan, service, batch] {
        try {
            if (!service)
                throw Exception(QStringLiteral("Brak usługi rejestrów."));
            *batch = CheckSupplierPlanInRegistries(plan, *service);
        } catch (const std::exception& e) {
            *batch = TContractorRegistryBatch();
            batch->Error = ErrorText(e);
        }
    };
    if (!RunInBackground) {
        query();
        FinishSupplierCheck(plan, *batch, AAuto);
        return true;
    }
    StartBusy(QStringLiteral("Trwa sprawdzanie dostawców w Wykazie VAT - zaczekaj na zakończenie."));
    if (!AAuto)
        ShowInfo(Format(QStringLiteral("Sprawdzanie dostawców %d faktur zakupu w Wykazie VAT (zapytania zbiorcze)..."),
                        static_cast<int>(plan.Invoices.size())));
    RunOnWorker(query, [this, plan, batch, AAuto] {
        FBusy = false;
        FinishSupplierCheck(plan, *batch, AAuto);
    });
    return true;
}

void TfrmKsefInbox::FinishSupplierCheck(const TKsefSupplierPlan& APlan, const TContractorRegistryBatch& ABatch, bool AAuto)
{
    try {
        const TKsefSupplierResult r = ApplySupplierCheck(APlan, ABatch, CheckHistory, FLogin, Now(), FContractors);
        QString text = SupplierCheckSummary(r);
        for (const QString& m : r.Messages)
            LogInfo(QStringLiteral("Dostawcy faktur z KSeF: ") + m);
        text += FirstThreeInline(r.Messages, QStringLiteral(" (i %d innych komunikatów - dziennik programu, kolumna „Dostawca”)."));
        const bool warn = r.Warnings > 0 || !ABatch.Error.isEmpty();
        // After a sync or import the panel already holds its result, so the supplier summary is
        // added below it and the status line gets the transfer text back. In a check started by
        // the user, or with an empty panel, the summary goes to the status line alone.
        if (AAuto && !FResultInfo->text().isEmpty()) {
            FResultInfo->setText(FResultInfo->text() + QStringLiteral("\r\n") + text);
            SetStatus(FResultStatus, FResultIsError || warn);
        } else {
            SetStatus(text, warn);
        }
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
    }
    // Needed because the supplier column is filled from the history that was just extended.
    // UpdateSyncInfo also refreshes the date field that StartBusy had locked.
    LoadItems(0);
    UpdateSyncInfo();
}

// ---- contractors --------------------------------------------------------------------------------------------

TKsefContractorPlan TfrmKsefInbox::CollectContractors()
{
    // An empty plan stands for "nothing to add", so callers need no separate test for a missing
    // repository.
    if (!FContractors || !FRepository)
        return {};
    return PlanKsefContractors(*FRepository, FEnvironmentCode, *FContractors);
}

void TfrmKsefInbox::RunAddContractors()
{
    TKsefContractorPlan plan;
    try {
        plan = CollectContractors();
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
        return;
    }
    if (plan.Candidates.isEmpty()) {
        ShowInfo(Format(QStringLiteral("Brak nowych kontrahentów - już w kartotece: %d%s."), plan.Existing,
                        plan.NoTaxId > 0 ? Format(QStringLiteral(", faktury bez NIP kontrahenta: %d"), plan.NoTaxId) : QString()));
        return;
    }
    if (Confirm(Format(QStringLiteral("Dodać do kartoteki %d kontrahentów z faktur KSeF (już w kartotece: %d)?%s"),
                       static_cast<int>(plan.Candidates.size()), plan.Existing,
                       QStringLiteral(" Status VAT zostanie sprawdzony w Wykazie podatników VAT, a brakujące dane i REGON - pobrane z GUS "
                                      "(zapytania zbiorcze).")),
                QStringLiteral("Kontrahenci do kartoteki"), true, QStringLiteral("Dodaj")))
        AddContractors(plan);
}

// Adds the candidates of a confirmed plan, after checking them in the local file and then in the
// online registries. A missing registry service does not stop it: the batch then carries an error
// text and goes on to the import.
bool TfrmKsefInbox::AddContractors(const TKsefContractorPlan& APlan)
{
    if (!FContractors || FBusy)
        return false;
    // The local file check works on this copy, and the query and the import both receive the same
    // copy, so they see the same candidates.
    TKsefContractorPlan plan = APlan;
    try {
        CheckCandidatesInFile(plan.Candidates, ContractorRegistry);
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
        return false;
    }
    TOnlineRegistryService* service = ContractorRegistry ? ContractorRegistry->Service() : nullptr;
    // Read here and captured by value, so the worker does not read the registry object's fields
    // from another thread.
    const QString requester = ContractorRegistry ? ContractorRegistry->RequesterNip : QString();
    auto batch = std::make_shared<TContractorRegistryBatch>();
    const auto query = [plan, service, requester, batch] {
        if (plan.Candidates.isEmpty())
            return;
        try {
            if (!service)
                throw Exception(QStringLiteral("Brak usługi rejestrów."));
            *batch = CheckCandidatesInRegistries(plan, *service, requester);
        } catch (const std::exception& e) {
            *batch = TContractorRegistryBatch();
            batch->Error = ErrorText(e);
        }
    };
    if (RunInBackground && !plan.Candidates.isEmpty()) {
        StartBusy(QStringLiteral("Trwa sprawdzanie kontrahentów w rejestrach - zaczekaj na zakończenie."));
        ShowInfo(Format(QStringLiteral("Sprawdzanie %d kontrahentów w Wykazie VAT i REGON (zapytania zbiorcze)..."),
                        static_cast<int>(plan.Candidates.size())));
        RunOnWorker(query, [this, plan, batch] {
            FBusy = false;
            FinishAddContractors(plan, *batch);
        });
        return true;
    }
    query();
    FinishAddContractors(plan, *batch);
    return true;
}

void TfrmKsefInbox::FinishAddContractors(const TKsefContractorPlan& APlan, const TContractorRegistryBatch& ABatch)
{
    // Declared outside the try block on purpose. If linking fails after contractors were created,
    // created still holds their number and the listeners below are told about them.
    int created = 0;
    int linked = 0;
    try {
        const TKsefContractorImportResult r = ImportKsefContractors(APlan, ABatch, *FContractors, Now(), CheckHistory, FLogin);
        created = r.Created;
        const QString summary = ContractorImportSummary(r);
        QString text = summary;
        QStringList corrections;
        // Existing purchases are linked only when new contractors were added. Linking can produce
        // corrections, which are appended to the status text and mark it as a warning.
        if (r.Created > 0) {
            linked = FRepository->LinkPurchaseSuppliers(FLogin, corrections);
            if (linked > 0)
                text += Format(QStringLiteral(" Faktury zakupu powiązane z kontrahentami: %d."), linked);
        }
        text += FirstThreeInline(r.Messages, QStringLiteral(" (i %d innych komunikatów - dziennik programu)."));
        if (!corrections.isEmpty())
            text += u' ' + corrections.join(u' ');
        SetStatus(text, r.Skipped > 0 || !corrections.isEmpty());
        for (const QString& m : r.Messages)
            LogInfo(QStringLiteral("Kontrahenci z faktur KSeF: ") + m);
        LogInfo(QStringLiteral("Kontrahenci z faktur KSeF (") + FLogin + QStringLiteral("): ") + summary);
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
    }
    UpdateButtons();
    UpdateSyncInfo();
    if (created > 0 && OnContractorsAdded)
        OnContractorsAdded();
    // Linking suppliers changes stored purchases, so listeners of transferred documents are told
    // as well, not only those interested in contractors.
    if (linked > 0 && OnTransferred)
        OnTransferred();
}

// ---- products --------------------------------------------------------------------------------------------

TKsefProductPlan TfrmKsefInbox::CollectProducts()
{
    // Gathers the purchases behind the rows now visible in the grid, matches their lines to the
    // catalogue and lists what is still missing there. Unlike the import, it follows the filters
    // and the grid search. Nothing is saved yet.
    TKsefProductPlan plan;
    const std::shared_ptr<IPurchaseProductCatalog> catalog = PurchaseProductCatalog();
    if (!FPurchases || !catalog)
        return plan;
    plan.Products = catalog->Products();
    for (int record : FView->FilteredRecords()) {
        if (record < 0 || record >= FShown.size())
            continue;
        const TKsefInboxItem& item = FShown[record];
        // Only purchases that already have a document can be handled, since the product links are
        // stored on the document's lines. Rejected or deleted documents are passed over just
        // below.
        if (!IsPurchaseInboxKind(item.Kind) || item.PurchaseId == 0)
            continue;
        TPurchaseInvoice stored;
        if (!FPurchases->FindById(item.PurchaseId, stored) || stored.Rejected)
            continue;
        // Originals and Invoices grow together, so the same index means the same purchase.
        // AddProducts compares them pair by pair to find the changed lines.
        plan.Originals.append(stored);
        TPurchaseInvoice copy = stored;
        // Gives the copy its own lines before matching writes to them. If both shared one list,
        // the original would change too and the later comparison would find nothing to save.
        copy.Lines.detach();
        plan.Linked += MatchPurchaseLineProducts(copy, plan.Products, FPurchases->SupplierProductLinks(copy));
        plan.Invoices.append(copy);
    }
    plan.Candidates = PurchaseProductCandidates(plan.Invoices, plan.Products);
    return plan;
}

// Chooses among four outcomes: ask and add the missing products, link only and report the missing
// right, report that there is nothing to do, or link without asking. If the user declines the
// question, no links are saved either.
void TfrmKsefInbox::RunAddProducts()
{
    TKsefProductPlan plan;
    try {
        plan = CollectProducts();
    } catch (const std::exception& e) {
        ShowError(ErrorText(e));
        return;
    }
    if (plan.Invoices.isEmpty()) {
        ShowInfo(QStringLiteral("Brak faktur zakupu z KSeF przeniesionych do programu."));
        return;
    }
    const std::shared_ptr<IPurchaseProductCatalog> catalog = PurchaseProductCatalog();
    if (!plan.Candidates.isEmpty() && catalog && catalog->CanAdd()) {
        if (Confirm(Format(QStringLiteral("Dodać do kartoteki towarów i usług %d pozycji z faktur zakupu z KSeF: %s?%s"),
                           static_cast<int>(plan.Candidates.size()), ProductCandidatesText(plan.Invoices, plan.Candidates, 5),
                           plan.Linked > 0 ? Format(QStringLiteral(" Pozycje z odpowiednikiem w kartotece zostaną powiązane (%d)."), plan.Linked)
                                           : QString()),
                    QStringLiteral("Pozycje do kartoteki"), true, QStringLiteral("Dodaj")))
            AddProducts(plan, true);
    } else if (!plan.Candidates.isEmpty()) {
        // Links to products already in the catalogue need no right to add, so they are saved
        // first; the message about the remaining items then stays visible as the last one.
        if (plan.Linked > 0)
            AddProducts(plan, false);
        ShowError(Format(QStringLiteral("Pozycji spoza kartoteki: %d - brak prawa dodawania do kartoteki towarów i usług."),
                         static_cast<int>(plan.Candidates.size())));
    } else if (plan.Linked == 0) {
        ShowInfo(QStringLiteral("Pozycje towarów i usług faktur zakupu z KSeF są już w kartotece (środki trwałe i WNiP - poza kartoteką)."));
    } else {
        AddProducts(plan, false);
    }
}

// Adds the candidates if AAddNew is set, then saves the changed product links invoice by invoice.
// The plan is taken by reference and changed, so it should not be used for a second run. Returns
// true if at least one product was added or one invoice changed.
bool TfrmKsefInbox::AddProducts(TKsefProductPlan& APlan, bool AAddNew)
{
    const std::shared_ptr<IPurchaseProductCatalog> catalog = PurchaseProductCatalog();
    if (!FCanEdit || FBusy || !FPurchases || !catalog)
        return false;
    QStringList errors;
    int added = 0;
    if (AAddNew && !APlan.Candidates.isEmpty()) {
        // Has to come before the comparison below, which saves whatever line products differ from
        // the originals by that point.
        const TPurchaseProductsResult r = AddPurchaseLinesToProducts(catalog, APlan.Invoices, APlan.Candidates, APlan.Products);
        added = static_cast<int>(r.Added.size());
        errors = r.Errors;
    }
    int linkedLines = 0;
    int changed = 0;
    for (int i = 0; i < APlan.Invoices.size() && i < APlan.Originals.size(); ++i) {
        QList<int> positions, products;
        // Invoices whose lines kept their products are not written at all and do not count as
        // changed.
        if (!ChangedLineProducts(APlan.Originals[i], APlan.Invoices[i], positions, products))
            continue;
        try {
            FPurchases->SetLineProducts(APlan.Invoices[i].Id, positions, products, FLogin);
        } catch (const EPurchaseError& e) {
            errors << Format(QStringLiteral("faktura %s: %s"), APlan.Invoices[i].Number, e.Message());
            continue;
        } catch (const ECompanyError& e) {
            errors << Format(QStringLiteral("faktura %s: %s"), APlan.Invoices[i].Number, e.Message());
            continue;
        }
        // Reached only after a successful save. Two invoices with 3 and 1 changed lines give
        // changed = 2 and linkedLines = 4.
        ++changed;
        linkedLines += static_cast<int>(positions.size());
    }
    QString text = Format(QStringLiteral("Dodano do kartoteki pozycji: %d. Powiązano pozycji faktur zakupu: %d (faktur: %d)."), added, linkedLines,
                          changed);
    // The status line has room for three errors; the complete list goes to the log in the loop
    // that follows.
    text += FirstThreeInline(errors, QStringLiteral(" (i %d innych błędów - dziennik programu)."));
    for (const QString& e : errors)
        LogWarning(QStringLiteral("Pozycje faktur z KSeF do kartoteki: ") + e);
    LogInfo(Format(QStringLiteral("Pozycje faktur z KSeF do kartoteki (%s): dodano %d, powiązano %d pozycji w %d fakturach."), FLogin, added,
                   linkedLines, changed));
    SetStatus(text, !errors.isEmpty());
    if (changed > 0 && OnTransferred)
        OnTransferred();
    return added > 0 || changed > 0;
}
