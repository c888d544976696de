/*
 * Declares a window that works on a list of invoice items and a second list of those shown, and
 * reports on itself through a status line, a result label and a progress bar. A caller constructs
 * it, calls Initialize, then hands over the optional collaborators and callbacks before starting
 * an action. Longer actions are split into a plan, work done on a worker thread and a finishing
 * method that receives both results. The busy flag and the shared guard tie these stages together.
 */
#pragma once
// The window "Faktury z KSeF": the invoices KSeF holds for the company as buyer and seller, downloaded in the
// background with progress, moved into purchases and sales, skipped, opened, previewed or saved as PDF; and its
// catalogue actions: suppliers checked on the VAT white list, counterparties into the contractor register, lines
// of purchases into the product catalogue. Background work holds the window's guard, so that what it queues back
// after the window is gone is dropped.

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/registries/uContractorBatchCheck.h"
#include "db/uCompany.h"
#include "ksef/inbox/uKsefContractorImport.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/inbox/uKsefSupplierCheck.h"
#include "platform/rtl/WorkCancel.h"
#include "purchases/model/uPurchaseProducts.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <functional>
#include <memory>

// Forward declarations are enough here because these types appear only as pointers or references;
// code that reaches into one needs its full header.
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TAppDateRangeFilter;
class TAppGridSearch;
class TContractorRegistry;
class TContractorRepository;
class TDateEdit;
class TPurchaseRepository;
struct TInvoice;

// Held through a shared pointer, so a worker's copy stays valid after the window is destroyed.
// Alive is a plain bool without a lock, so read and write it on the main thread only; the token is
// the part meant for the worker.
struct TKsefInboxGuard {
    bool Alive = true;
    // Asks the window's worker to stop when the window goes.
    TWorkCancelToken Cancel;
};
using TKsefInboxGuardPtr = std::shared_ptr<TKsefInboxGuard>;

using TKsefSourceFactory = std::function<IKsefInvoiceSourcePtr()>;
using TKsefInboxPrinterProc = std::function<void(const TInvoice& AInvoice)>;
using TKsefInboxPdfFileFunc = std::function<QString(const TInvoice& AInvoice)>;
using TKsefOpenDocumentFunc = std::function<bool(TKsefInboxKind AKind, int ADocumentId)>;

// CollectProducts returns it and AddProducts takes it by non-const reference, so do not assume
// that a plan is unchanged after the call or reuse it for a second run.
struct TKsefProductPlan {
    QList<TPurchaseInvoice> Originals;
    QList<TPurchaseInvoice> Invoices;
    QList<TPurchaseCatalogItem> Products;
    int Linked = 0;
    QList<TPurchaseProductCandidate> Candidates;
};

class TfrmKsefInbox : public TAppCodeForm {
    Q_OBJECT
public:
    // Values count up from 0, so icId is 0 and icSupplier is 11. Inserting a name in the middle
    // shifts all later ones, which matters wherever a column is addressed by number.
    enum TColumn { icId, icKind, icNumber, icCounterparty, icNip, icIssued, icGross, icCurrency, icState, icMessage, icKsefNumber, icSupplier };

    explicit TfrmKsefInbox(QWidget* AOwner = nullptr);
    ~TfrmKsefInbox() override;

    // The constructor takes only an owner, so FRepository stays null until this call. The source
    // comes as a factory instead of a ready object, which lets it be created when it is needed.
    void Initialize(TKsefInboxRepository* ARepository, const TCompany& ACompany, const QString& ALogin, bool ACanEdit,
                    const QString& AEnvironmentCode, TKsefSourceFactory ASourceFactory, TDateTime ADefaultFrom);

    // Set by the opener after Initialize.
    void SetCanReceive(bool AValue);
    void SetOnOpenDocument(TKsefOpenDocumentFunc AValue);
    void SetContractorRepository(TContractorRepository* AValue);
    void SetPurchaseRepository(TPurchaseRepository* AValue);
    // Plain public fields from here to BackgroundBusy: assigning one runs no code in the window,
    // so set them before the action that reads them. The function fields start empty, and calling
    // an empty std::function throws, so each needs a test first.
    TContractorRegistry* ContractorRegistry = nullptr;
    TContractorCheckHistory* CheckHistory = nullptr;
    TPlnAmountFunc PlnAmount;
    std::function<void()> OnTransferred;
    std::function<void()> OnContractorsAdded;
    bool RunInBackground = true;
    TKsefInboxPrinterProc Printer;
    TKsefInboxPdfFileFunc PdfFile;
    std::function<bool()> BackgroundBusy;

    // Returns a reference to the live list, not a snapshot; copy it to compare the contents before
    // and after an action.
    const TKsefInboxItems& Items() const { return FItems; }
    const TKsefInboxItems& Shown() const { return FShown; }
    TGridTableView* View() const { return FView; }
    TDateEdit* DateFromEdit() const { return FDateFrom; }
    QComboBox* KindFilter() const { return FKindFilter; }
    TAppDateRangeFilter* DateFilter() const { return FDates; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QLabel* SyncInfo() const { return FSyncInfo; }
    QLabel* ResultInfo() const { return FResultInfo; }
    bool Busy() const { return FBusy; }
    QPushButton* SyncButton() const { return FSyncButton; }
    QPushButton* ImportButton() const { return FImportButton; }
    QPushButton* SkipButton() const { return FSkipButton; }
    QPushButton* PreviewButton() const { return FPreviewButton; }
    QPushButton* PdfButton() const { return FPdfButton; }
    QPushButton* OpenDocumentButton() const { return FOpenDocumentButton; }
    QPushButton* ContractorsButton() const { return FContractorsButton; }
    QPushButton* ProductsButton() const { return FProductsButton; }
    QPushButton* SuppliersButton() const { return FSuppliersButton; }
    QPushButton* ClearButton() const { return FClearButton; }
    QProgressBar* Progress() const { return FProgress; }
    QString ProgressStep() const { return FProgressStep; }

    void LoadItems(int ASelectId);
    int SelectedIndex() const;
    bool Sync();
    bool ImportAll();
    bool SkipSelected();
    bool ClearHistory();
    bool PreviewSelected();
    bool SaveSelectedPdf(const QString& AFileName);
    bool OpenSelectedDocument();
    void RefreshAfterBackground(const QString& AText);
    // The result panel and the footer after a synchronisation or an import.
    void ShowSyncResult(const TKsefSyncResult& AResult);

    bool CheckSuppliers(bool AOnlyUnchecked, bool AAuto);
    // Collecting and adding are separate calls, so the caller can look at the plan, or drop it,
    // before passing it on.
    TKsefContractorPlan CollectContractors();
    bool AddContractors(const TKsefContractorPlan& APlan);
    TKsefProductPlan CollectProducts();
    bool AddProducts(TKsefProductPlan& APlan, bool AAddNew);

    QWidget* InitialFocus() override;

protected:
    // While background work runs, with the busy text in the footer.
    bool RefuseCloseWhileBusy() override;

private:
    void UpdateButtons();
    void UpdateSyncInfo();
    void ClearResult();
    void NotifyTransferred(const TKsefSyncResult& AResult);
    void UpdateProgress(const QString& AText, int ADone, int ATotal);
    void ShowElapsed();
    // The finishing methods receive the plan and the fetched data as arguments, so a worker needs
    // no window fields to hand over its results. Qt widgets may be touched only on the main
    // thread, so call these from ADone, not from AWork.
    void FinishSync(const TKsefSyncPlan& APlan, const TKsefSyncFetch& AFetch, const IKsefInvoiceSourcePtr& ASource);
    void FinishSupplierCheck(const TKsefSupplierPlan& APlan, const TContractorRegistryBatch& ABatch, bool AAuto);
    void FinishAddContractors(const TKsefContractorPlan& APlan, const TContractorRegistryBatch& ABatch);
    void StartBusy(const QString& ABusyText);
    // Runs AWork on a worker thread and ADone back on the main thread while the guard lives.
    void RunOnWorker(std::function<void()> AWork, std::function<void()> ADone);
    bool CanCheckSuppliers() const;
    bool ProductCatalogExists() const;
    // Reports through the return value and fills AInvoice as an output; use the invoice only after
    // true.
    bool PrintableSelected(TInvoice& AInvoice);
    // Treat the pointer as short-lived and test it for null; copy what is needed before anything
    // that rebuilds the lists.
    const TKsefInboxItem* SelectedItem() const;
    static int DocumentIdOf(const TKsefInboxItem& AItem);
    void ActivateRow();
    void ConfirmSkip();
    void ConfirmClearHistory();
    void ConfirmCheckSuppliers();
    void RunAddContractors();
    void RunAddProducts();
    void ShowError(const QString& AText) { SetStatus(AText, true); }
    void ShowInfo(const QString& AText) { SetStatus(AText, false); }

    TKsefInboxRepository* FRepository = nullptr;
    // A copy, so later changes to the caller's company object do not reach an open window.
    TCompany FCompany;
    QString FLogin;
    bool FCanEdit = false;
    QString FEnvironmentCode;
    TKsefSourceFactory FSourceFactory;
    bool FCanReceive = false;
    bool FBusy = false;
    // Background work must capture its own copy of this pointer. Reading it through the window
    // would touch a destroyed object in the very case the guard exists for.
    TKsefInboxGuardPtr FGuard;
    // Positions in this list and in FShown are not interchangeable, so carry an item from one to
    // the other by its id, not by its index.
    TKsefInboxItems FItems;
    TKsefInboxItems FShown;
    TDateEdit* FDateFrom = nullptr;
    QComboBox* FKindFilter = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FSyncInfo = nullptr;
    QLabel* FResultInfo = nullptr;
    // Belongs with FResultIsError: the text and its error flag have to change together, or a
    // message appears in the wrong style.
    QString FResultStatus;
    bool FResultIsError = false;
    TGridTableView* FView = nullptr;
    QPushButton* FSyncButton = nullptr;
    QPushButton* FImportButton = nullptr;
    QPushButton* FSkipButton = nullptr;
    QPushButton* FPreviewButton = nullptr;
    QPushButton* FPdfButton = nullptr;
    QPushButton* FContractorsButton = nullptr;
    QPushButton* FProductsButton = nullptr;
    QPushButton* FSuppliersButton = nullptr;
    QPushButton* FClearButton = nullptr;
    QPushButton* FOpenDocumentButton = nullptr;
    TContractorRepository* FContractors = nullptr;
    TPurchaseRepository* FPurchases = nullptr;
    TKsefOpenDocumentFunc FOnOpenDocument;
    QString FBusyText;
    QProgressBar* FProgress = nullptr;
    QTimer* FProgressTimer = nullptr;
    QString FProgressStep;
    // Milliseconds in 64 bits: a 32-bit int ends at 2,147,483,647 ms, about 24.8 days, far too
    // short for a clock counted from a fixed epoch.
    qint64 FBusyStartMs = 0;
};
