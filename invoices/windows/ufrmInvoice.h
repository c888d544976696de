/*
 * Keeps one document in memory between its controls and a working copy in the drafts framework. An
 * edit goes from the controls into the invoice object, then to the drafts store, and back to the
 * lines and totals on screen. Acquiring gives a window with its document shown, running it as a
 * dialog settles one outcome, and releasing it returns it to the pool or deletes it, in that
 * order. The outcome guards the end of the work: until it is set the close query may save, discard
 * or keep the working copy, and afterwards the window simply closes. View windows have no
 * definition or drafts and skip storing altogether.
 */
#pragma once
// The one window in which a sales invoice or a pro forma is edited (a working copy of the drafts
// framework: every accepted change is stored at once, "Zapisz" commits, "Wystaw" commits and issues) or
// looked at read-only. Windows are pooled: one that showed a document of a mode and layout class serves
// only documents of the same kind again. Beside it the four program-wide hooks it reads at every use.

#include "contractors/uContractor.h"
#include "finance/transfers/uTransfer.h"
#include "invoices/model/uInvoice.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uProjectCostLinks.h"
#include "invoices/storage/uInvoiceWindowServices.h"
#include "invoices/windows/ufrmInvoiceLine.h"
#include "ui/drafts/uDocumentDraftDefs.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormPool.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAppFormPool;
class TContractorRepository;
class TDateEdit;
class TDocumentDrafts;
class TFilterComboBox;
class TInvoiceDraftDefinition;
class TNumberEdit;
class TTransferRepository;

// Edits one line in place; True when the user accepted it.
using TInvoiceLineEditorFunc = std::function<bool(TInvoiceLine& ALine, TInvoiceCalculation ACalculation)>;
// The company's VAT-exemption defaults on a day.
using TInvoiceVatDefaultsLookupFunc = std::function<TInvoiceVatDefaults(TDateTime ADay)>;
// The company-accounts window (repository, company id, company name, editable).
using TInvoiceCompanyAccountsFunc = std::function<void(TTransferRepository* ARepository, int ACompanyId, const QString& ACompanyName,
                                                       bool ACanEdit)>;

// Program-wide hooks, empty until a module installs them; read afresh at every use.
TInvoiceVatDefaultsLookupFunc& InvoiceVatDefaultsLookup();
// Success is a rate above 0; a failure may say why in Warning.
TInvoiceRateLookup& InvoiceRateLookup();
// "Rachunki firmy": the company-accounts window by default; tests replace it.
TInvoiceCompanyAccountsFunc& InvoiceCompanyAccountsWindow();

// Puts ExecuteDraft and ExecuteProformaView into the invoice windows' registration point.
void InstallInvoiceWindow();

// The constructor used fixes the mode for good: the first edits, the second shows. Callers
// normally come through the static functions, which pair each acquire with a release, also when an
// exception passes.
class TfrmInvoice : public TAppCodeForm {
    Q_OBJECT
public:
    // Edit mode; the document itself is loaded by AcquireDraft (or LoadInvoice).
    TfrmInvoice(QWidget* AOwner, TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts, const TDocumentDraftInfo& AInfo,
                TContractorRepository* AContractors, const QString& AUserName);
    // View mode.
    TfrmInvoice(QWidget* AOwner, const TInvoice& AInvoice, bool AProforma);
    ~TfrmInvoice() override;

    // AInfo goes in and comes back, since the window may end on another working copy than it began
    // with. ASavedId is 0 when nothing was saved. An exception leaves both arguments unwritten. A
    // null pool means a window made for this call and deleted after it.
    static TInvoiceFormOutcome ExecuteDraft(TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts, TDocumentDraftInfo& AInfo,
                                            TContractorRepository* AContractors, const QString& AUserName, bool ARestored,
                                            int& ASavedId, TAppFormPool* APool);
    // Takes ordinary invoices and corrections; pro formas have their own function below.
    static void ExecuteView(const TInvoice& AInvoice, TAppFormPool* APool);
    static void ExecuteProformaView(const TInvoice& AProforma);

    // Returns a window that is filled but not yet shown. The caller must give it to ReleaseTo with
    // the same pool, with False after a failure. When acquiring itself fails, the window is
    // already released and the exception passes on.
    static TfrmInvoice* AcquireDraft(TAppFormPool* APool, TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts,
                                     const TDocumentDraftInfo& AInfo, TContractorRepository* AContractors, const QString& AUserName);
    static TfrmInvoice* AcquireView(TAppFormPool* APool, const TInvoice& AInvoice, bool AProforma);
    // The filter keeps the definition as a plain pointer, so it must not be used after the
    // definition is gone.
    static TAppFormAccept ReuseFilter(TInvoiceDraftDefinition* ADefinition, bool ACorrection);
    static TAppFormAccept ViewFilter(bool AProforma, bool ACorrection);

    // Prepares an idle edit window but loads no document; ShowLoaded or LoadInvoice has to follow.
    // Raises an error when the window is open, read-only or of the other document type.
    void Reuse(TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts, const TDocumentDraftInfo& AInfo,
               TContractorRepository* AContractors, const QString& AUserName);
    // Unlike Reuse, this one also shows the invoice, as a view has nothing to load.
    void ReuseView(const TInvoice& AInvoice);
    bool CanReuse(TInvoiceDraftDefinition* ADefinition, bool ACorrection) const;
    bool CanReuseView(bool AProforma, bool ACorrection) const;
    bool CanReturnToPool() const;
    // The last call on a window: it may be deleted inside. AKeep is a wish, granted when
    // CanReturnToPool agrees.
    void ReleaseTo(TAppFormPool* APool, bool AKeep);

    // Reads the working copy named by FInfo, so it works in edit mode only.
    void LoadInvoice();
    // Shows a document loaded from the working copy (edit mode).
    void ShowLoaded(const TInvoice& AInvoice);
    void ShowRestoreWarnings();
    // True also when there was nothing to store, in a view or during loading. False means the
    // error is in the status line and the typed values are still there.
    bool StoreDraft();
    bool Save();
    // False does not mean that nothing happened: the invoice may have been saved and then refused,
    // and editing goes on in a new working copy.
    bool Issue();
    bool DiscardChanges();
    // The footer buttons: "Wystaw" asks first, "Odrzuć zmiany" too.
    void IssueClicked();
    void DiscardClicked();
    // The close query: True when the window may close.
    bool CanCloseForm();

    // Fields (layout, showing and reading the controls).
    void ShowInvoice();
    // Moves what the controls hold into FInvoice. StoreDraft and IssueClicked call it before they
    // use the invoice.
    void ApplyControls();
    // Lets the close query notice an edit that has not been stored yet.
    bool ControlsChanged() const;
    void SetEditable(bool AEnabled);
    void ShowTotals();
    void ShowCashMethodInfo();
    void ShowKsefInfo();
    bool CopyKsefNumber();
    QString TotalsText() const;
    QString KsefText() const;

    // Choices.
    void LoadContractors(bool ACheckStamp);
    bool SelectBuyer(int AIndex);
    bool AddContractor();
    void ShowBuyerInfo();
    void ReloadBankAccounts();
    bool SelectBankAccount(int AIndex);
    void SelectDefaultBankAccount();
    void EditCompanyAccounts();
    // True makes ShowLoaded store the working copy again, so it should be returned when the
    // invoice has changed.
    bool SuggestRate(bool AForce);
    void ShowRateMessage();
    bool SelectSeries(int AIndex);
    void ApplyProductSeries();
    bool SelectProject(int AIndex);
    // Called after the commit, because a new invoice has no id before it.
    void SaveProjectLink(int ASavedId);

    // Lines.
    bool AddLine();
    bool EditLine(int AIndex);
    bool DeleteLine(int AIndex);
    void DeleteClicked();
    int SelectedLine() const;
    void ShowLines();
    void UpdateLineButtons();
    // The default behind FLineEditor, set at construction and again by ResetState.
    bool EditLineInWindow(TInvoiceLine& ALine, TInvoiceCalculation ACalculation);
    TInvoiceVatDefaults VatDefaults() const;
    void ApplyExemptionDefault();
    // An empty text means no warning. Any other text is put above the question in IssueClicked and
    // changes how the question is asked.
    QString ExemptSellerWarning() const;

    QWidget* InitialFocus() override;
    // Closes only if CanCloseForm agrees, so a caller can't take the window for closed after
    // calling it.
    void done(int AResult) override;

    TInvoiceFormOutcome Outcome() const { return FOutcome; }
    int SavedId() const { return FSavedId; }
    // A reference into the window: its content changes with each store and is emptied when the
    // window goes back to the pool. Copy it to keep it longer.
    const TInvoice& Invoice() const { return FInvoice; }
    const TDocumentDraftInfo& Info() const { return FInfo; }
    bool ReadOnly() const { return FReadOnly; }
    bool IsProforma() const { return FProforma; }
    int ContractorLoads() const { return FContractorLoads; }
    const TContractorList& ContractorList() const { return FContractorList; }
    const TProjectChoices& ProjectChoiceList() const { return FProjectChoices; }
    int ProjectId() const { return FProjectId; }
    // Assign to replace the line window. The replacement lasts for one use, as a pooled window
    // gets the default editor back.
    TInvoiceLineEditorFunc& LineEditor() { return FLineEditor; }
    TAppFormPool* LinePool() const { return FLinePool; }

    TDateEdit* IssueDateEdit() const { return FIssueDate; }
    TDateEdit* SaleDateEdit() const { return FSaleDate; }
    QLineEdit* IssuePlaceEdit() const { return FIssuePlace; }
    TFilterComboBox* CurrencyCombo() const { return FCurrency; }
    TNumberEdit* RateEdit() const { return FRate; }
    TFilterComboBox* CalculationCombo() const { return FCalculation; }
    TFilterComboBox* ProjectCombo() const { return FProject; }
    TFilterComboBox* SeriesCombo() const { return FSeries; }
    TFilterComboBox* BuyerCombo() const { return FBuyer; }
    QLabel* BuyerInfoLabel() const { return FBuyerInfo; }
    QPushButton* AddBuyerButton() const { return FAddBuyerButton; }
    TFilterComboBox* PaymentFormCombo() const { return FPaymentForm; }
    TDateEdit* DueDateEdit() const { return FDueDate; }
    TFilterComboBox* BankAccountCombo() const { return FBankAccount; }
    QPushButton* AccountsButton() const { return FAccountsButton; }
    QPlainTextEdit* NotesEdit() const { return FNotes; }
    TGridTableView* LinesView() const { return FLinesView; }
    QPushButton* AddLineButton() const { return FAddLineButton; }
    QPushButton* EditLineButton() const { return FEditLineButton; }
    QPushButton* DeleteLineButton() const { return FDeleteLineButton; }
    QLabel* TotalsLabel() const { return FTotals; }
    QLabel* CashMethodLabel() const { return FCashMethodInfo; }
    TFilterComboBox* ExemptionCombo() const { return FExemption; }
    QLineEdit* ExemptionTextEdit() const { return FExemptionText; }
    QLineEdit* NumberEdit() const { return FNumber; }
    QLineEdit* ExternalKsefEdit() const { return FExternalKsef; }
    QLineEdit* KsefNumberEdit() const { return FKsefNumber; }
    QPushButton* CopyKsefButton() const { return FCopyKsefButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* IssueButton() const { return FIssueButton; }
    QPushButton* DiscardButton() const { return FDiscardButton; }
    QPushButton* CloseButton() const { return FCloseButton; }
    TLayoutGroup* ExternalGroup() const { return FExternalGroup; }
    TLayoutGroup* KsefGroup() const { return FKsefGroup; }
    TLayoutGroup* SeriesGroup() const { return FSeriesGroup; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildLayout();
    void ResetState();
    void RefillCurrencies();
    void ShowTitle();
    QString DefaultStatusText() const;
    // Runs a step and reports the expected kinds of error in the status line, returning False;
    // other exceptions pass through to the caller.
    bool ReportedStep(const std::function<void()>& AStep);
    // Stores, commits and sets the outcome without closing, so both Save and the close query can
    // use it.
    bool CommitDraft();
    bool DiscardDraft();
    void ControlChanged(QObject* ASender);
    void CurrencyOrPaymentChanged(QObject* ASender);
    void RefreshBuyerItems();
    void ShowBuyerSelection();
    void ShowBankAccounts();
    int SellerAccountEntry() const;
    void ShowProjects();
    void ShowSeries();
    bool IsCorrection() const;
    // Null in a view and in an idle pooled window, where there is no definition.
    TInvoiceRepository* Repository() const;
    QString CurrencyText() const;
    void FitBuyerInfoHeight();

    // Borrowed, like FDrafts and FContractors: the caller keeps them alive while the window is in
    // use, and all three are cleared when it is pooled.
    TInvoiceDraftDefinition* FDefinition = nullptr;
    TDocumentDrafts* FDrafts = nullptr;
    // Names the current working copy. Issue replaces it when a refused invoice is opened for
    // editing again.
    TDocumentDraftInfo FInfo;
    TContractorRepository* FContractors = nullptr;
    TContractorList FContractorList;
    QString FContractorStamp;
    const void* FStampSource = nullptr;
    qint32 FContractorLoads = 0;
    // Owned by this window and deleted with it, so line windows can be used again for as long as
    // the invoice window lives.
    TAppFormPool* FLinePool = nullptr;
    // The document as last loaded or read from the controls. It can be ahead of the working copy
    // when a store has failed.
    TInvoice FInvoice;
    QString FUserName;
    // Chosen by the constructor and left alone by ResetState; the reuse checks turn away a window
    // of the other mode.
    bool FReadOnly = false;
    bool FProforma = false;
    // Set while code fills the controls, so that the change signals are not stored as the user's
    // edits. It must be cleared again before editing starts.
    bool FLoading = false;
    // ifoNone means undecided and allows a commit or a discard. Saving, issuing, discarding or
    // keeping the draft settles it, and a refused issue sets it back to ifoNone.
    TInvoiceFormOutcome FOutcome = TInvoiceFormOutcome::ifoNone;
    // 0 until a commit succeeds. It keeps its value after a refused issue, because the saved draft
    // exists.
    qint32 FSavedId = 0;
    // Empty while the window waits in the pool.
    TInvoiceLineEditorFunc FLineEditor;
    // The controls from here on are null until BuildLayout has run, and they stay with the window
    // through every reuse; just their content is reset.
    TDateEdit* FIssueDate = nullptr;
    TDateEdit* FSaleDate = nullptr;
    QLineEdit* FIssuePlace = nullptr;
    TFilterComboBox* FCurrency = nullptr;
    TNumberEdit* FRate = nullptr;
    TFilterComboBox* FCalculation = nullptr;
    TFilterComboBox* FBuyer = nullptr;
    QPushButton* FAddBuyerButton = nullptr;
    QLabel* FBuyerInfo = nullptr;
    TFilterComboBox* FPaymentForm = nullptr;
    TDateEdit* FDueDate = nullptr;
    TFilterComboBox* FBankAccount = nullptr;
    QPushButton* FAccountsButton = nullptr;
    // A copy read from the repository at construction and at each reuse; a view leaves it empty.
    TCompanyBankAccountList FCompanyAccounts;
    TInvoiceBankAccounts FAccountChoices;
    QStringList FChoiceCurrencies;
    QPlainTextEdit* FNotes = nullptr;
    TGridTableView* FLinesView = nullptr;
    QPushButton* FAddLineButton = nullptr;
    QPushButton* FEditLineButton = nullptr;
    QPushButton* FDeleteLineButton = nullptr;
    QLabel* FTotals = nullptr;
    QLabel* FCashMethodInfo = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FIssueButton = nullptr;
    QPushButton* FDiscardButton = nullptr;
    QPushButton* FCloseButton = nullptr;
    TLayoutGroup* FExternalGroup = nullptr;
    QLineEdit* FNumber = nullptr;
    QLineEdit* FExternalKsef = nullptr;
    TLayoutGroup* FKsefGroup = nullptr;
    QLineEdit* FKsefNumber = nullptr;
    QPushButton* FCopyKsefButton = nullptr;
    TFilterComboBox* FProject = nullptr;
    // The project fields belong to one document, and ResetState clears all of them, so a reused
    // window can't save the previous document's link.
    TProjectChoices FProjectChoices;
    qint32 FProjectId = 0;
    qint32 FSavedProjectId = 0;
    bool FProjectLoaded = false;
    TLayoutGroup* FSeriesGroup = nullptr;
    TFilterComboBox* FSeries = nullptr;
    TInvoiceSeriesList FSeriesChoices;
    // Cleared with FSeriesAutoId for each document, so a choice made for one invoice does not
    // affect the next.
    bool FSeriesManual = false;
    qint32 FSeriesAutoId = 0;
    TFilterComboBox* FExemption = nullptr;
    QLineEdit* FExemptionText = nullptr;
    // Kept apart from the status line, so ShowLoaded can set the default text first and show this
    // one after it.
    QString FRateMessage;
    bool FRateMessageError = false;
    // False until the window has been laid out for a kind, and until then it fits both. ResetState
    // leaves it and FLayoutCorrection alone, because the layout survives when the document is
    // cleared.
    bool FLayoutKindSet = false;
    bool FLayoutCorrection = false;
};
