#pragma once
// One purchase document in a modal window: an invoice (also a correction, advance or simplified one), a
// flat-rate farmer's VAT RR invoice, an internal document or an other document that is not an invoice.
// It edits a working copy of the purchase (header, supplier, lines, VAT deduction and its period, vehicle,
// project), suggests the exchange rate, the transaction and the vehicle, and saves it with the approval,
// the automatic payments and the payments, attachments and ledger entry of a stored purchase.

#include "assets/vehicles/uVehicle.h"
#include "contractors/uContractor.h"
#include "invoices/model/uInvoiceTypes.h"
#include "invoices/storage/uProjectCostLinks.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/model/uPurchaseProducts.h"
#include "purchases/model/uPurchaseVehicleRules.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TAppDocumentScanButton;
class IAppDocumentScans;
struct TInvoice;

// The exchange-rate look-up of purchase windows; set by the documents hub for a session, empty otherwise.
TInvoiceRateLookup& PurchaseRateHook();

// Edits a line of the invoice; true when accepted.
using TPurchaseLineEditorFunc = std::function<bool(TPurchaseLine& ALine, const TPurchaseInvoice& AInvoice)>;
// The VAT proportion percent of a year.
using TPurchaseVatProportionFunc = std::function<int(int AYear)>;
// Makes the asset card of a line of the stored invoice; true with the card's id when made.
using TPurchaseAssetCardFunc = std::function<bool(const TPurchaseInvoice& AInvoice, int ALineIndex, int& AAssetId)>;
// Stores the contractor built from the supplier; true with its id when stored.
using TPurchaseContractorFunc = std::function<bool(TContractor& AContractor)>;
// A text about the supplier, empty when there is nothing to say.
using TPurchaseSupplierCheckFunc = std::function<QString(const TPurchaseInvoice& AInvoice)>;
// Shows the printout of an invoice read from its KSeF file.
using TPurchaseKsefPrinterProc = std::function<void(const TInvoice& AInvoice)>;
// Asks for the PDF file of such a printout; empty when cancelled.
using TPurchaseKsefPdfFileFunc = std::function<QString(const TInvoice& AInvoice)>;
// A question with No as its default answer; true for Yes.
// Opens the attachments window of a stored invoice.
using TPurchaseAttachmentsProc = std::function<void(int AInvoiceId, const QString& ANumber)>;
using TPurchaseConfirmFunc = std::function<bool(const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption)>;

class TfrmPurchase : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentException without a repository. An invoice with id 0 is a new document.
    TfrmPurchase(QWidget* AOwner, TPurchaseRepository* ARepository, const TPurchaseInvoice& AInvoice,
                 const QList<TContractor>& AContractors, const QList<TVehicle>& AVehicles, const QString& ALogin, bool ACanEdit);
    ~TfrmPurchase() override;

    // True, with AInvoice replaced by the window's invoice, after a save that closed the window or any
    // write made from it (a payment, an asset card, a ledger update, a save that kept it open).
    static bool Execute(TPurchaseRepository* ARepository, TPurchaseInvoice& AInvoice, const QList<TContractor>& AContractors,
                        const QList<TVehicle>& AVehicles, const QString& ALogin, bool ACanEdit,
                        TPurchaseContractorFunc AContractorCreator, TPurchaseAssetCardFunc AAssetCardCreator,
                        TPurchaseSupplierCheckFunc ASupplierCheck, TPurchaseVatProportionFunc AVatProportionFunc,
                        std::shared_ptr<IAppDocumentScans> AScans, const QString& AStatus, bool AStatusIsWarning,
                        QString* ASavedNotes = nullptr);
    // What the saves of this window told about the books (correction tasks added, checks not made), each with a
    // blank before it: the window closes on saving, so its caller shows them.
    const QString& SavedNotes() const { return FSavedNotes; }

    static int OtherDocumentIndex() { return 10; }
    static int FlatRateFarmerIndex(bool ACorrection) { return ACorrection ? 8 : 7; }
    static int InternalDocumentIndex() { return 9; }
    static int KindChoiceIndex(const TPurchaseInvoice& AInvoice);

    // The invoice as the controls now say, recalculated.
    TPurchaseInvoice EditedInvoice() const;
    void AddStatus(const QString& AText, bool AIsWarning);

    // Rules and suggestions.
    bool SetDeductionFromVehicle();
    bool ApplyVehicleHint();
    bool SuggestRate(bool AForce);
    bool SuggestTransaction();
    bool SelectContractor(int AIndex);
    bool AddSupplierToContractors();
    bool PreviewKsefFile();
    bool SaveKsefFilePdf(const QString& AFileName);

    // Lines.
    int SelectedLine() const;
    bool AddLine();
    bool EditLine(int AIndex);
    bool DeleteLine(int AIndex);
    bool SplitLine(int AIndex);
    bool CreateAssetCard(int AIndex);
    QList<TPurchaseProductCandidate> LinkLinesToProducts();
    bool AddLinesToProducts(const QList<TPurchaseProductCandidate>& ACandidates);
    bool DefaultLineEditor(TPurchaseLine& ALine, const TPurchaseInvoice& AInvoice);

    // Saving, payments, attachments and the ledger.
    bool Save();
    bool AddPayment(TDateTime ADate, Currency AAmount);
    bool DeleteSelectedPayment();
    bool OpenAttachments();
    bool UpdateLedger(bool AConfirm);

    // Services.
    const TPurchaseInvoice& Invoice() const { return FInvoice; }
    TAppDocumentScanButton* Scans() const { return FScanButton; }
    const QList<TPurchasePayment>& Payments() const { return FPayments; }
    const TPurchaseLineEditorFunc& LineEditor() const { return FLineEditor; }
    void SetLineEditor(TPurchaseLineEditorFunc AEditor) { FLineEditor = std::move(AEditor); }
    const TPurchaseVatProportionFunc& VatProportionFunc() const { return FVatProportionFunc; }
    void SetVatProportionFunc(TPurchaseVatProportionFunc AFunc) { FVatProportionFunc = std::move(AFunc); }
    const TPurchaseAssetCardFunc& AssetCardCreator() const { return FAssetCardCreator; }
    void SetAssetCardCreator(TPurchaseAssetCardFunc ACreator);
    const QList<TPurchaseCatalogItem>& Products() const { return FProducts; }
    const TPurchaseContractorFunc& ContractorCreator() const { return FContractorCreator; }
    void SetContractorCreator(TPurchaseContractorFunc ACreator);
    const TPurchaseSupplierCheckFunc& SupplierCheck() const { return FSupplierCheck; }
    void SetSupplierCheck(TPurchaseSupplierCheckFunc ACheck);
    const QList<TContractor>& Contractors() const { return FContractors; }
    bool IsOtherDocument() const { return FOtherDocument; }
    bool KeepsBooks() const { return FBooks; }
    const TPurchaseVatRules& VatRules() const { return FVatRules; }
    const TPurchaseVehicleHint& VehicleHint() const { return FVehicleHint; }
    const TProjectChoices& Projects() const { return FProjects; }
    const TPurchaseKsefPrinterProc& KsefPrinter() const { return FKsefPrinter; }
    void SetKsefPrinter(TPurchaseKsefPrinterProc AProc) { FKsefPrinter = std::move(AProc); }
    const TPurchaseKsefPdfFileFunc& KsefPdfFile() const { return FKsefPdfFile; }
    void SetKsefPdfFile(TPurchaseKsefPdfFileFunc AFunc) { FKsefPdfFile = std::move(AFunc); }
    // The questions of deleting a line or a payment, of the catalogue and of the ledger update.
    TPurchaseConfirmFunc Confirmer;
    TPurchaseAttachmentsProc AttachmentsWindow;

    // Controls.
    TFilterComboBox* KindCombo() const { return FKind; }
    QCheckBox* CashMethodCheck() const { return FCashMethod; }
    QLineEdit* NumberEdit() const { return FNumber; }
    QLineEdit* CorrectedNumberEdit() const { return FCorrectedNumber; }
    TDateEdit* IssueDateEdit() const { return FIssueDate; }
    TDateEdit* PurchaseDateEdit() const { return FPurchaseDate; }
    TDateEdit* ReceiptDateEdit() const { return FReceiptDate; }
    TFilterComboBox* KsefMarkerCombo() const { return FKsefMarker; }
    QLineEdit* KsefNumberEdit() const { return FKsefNumber; }
    TFilterComboBox* TransactionCombo() const { return FTransaction; }
    QLabel* TransactionHintLabel() const { return FTransactionHint; }
    TFilterComboBox* ContractorCombo() const { return FContractor; }
    QPushButton* AddContractorButton() const { return FAddContractorButton; }
    QLineEdit* SupplierNameEdit() const { return FSupplierName; }
    QLineEdit* SupplierCountryEdit() const { return FSupplierCountry; }
    QLineEdit* SupplierTaxIdEdit() const { return FSupplierTaxId; }
    QLabel* SupplierCheckLabel() const { return FSupplierCheckLabel; }
    TGridTableView* LinesView() const { return FLinesView; }
    QPushButton* AddLineButton() const { return FAddLineButton; }
    QPushButton* EditLineButton() const { return FEditLineButton; }
    QPushButton* DeleteLineButton() const { return FDeleteLineButton; }
    QPushButton* SplitLineButton() const { return FSplitLineButton; }
    QPushButton* AssetCardButton() const { return FAssetCardButton; }
    QPushButton* ProductsButton() const { return FProductsButton; }
    TFilterComboBox* CurrencyCombo() const { return FCurrency; }
    TNumberEdit* RateEdit() const { return FRate; }
    TGridTableView* AmountsView() const { return FAmountsView; }
    TFilterComboBox* DeductionCombo() const { return FDeduction; }
    TFilterComboBox* VatPeriodCombo() const { return FVatPeriod; }
    QLabel* VatPeriodInfoLabel() const { return FVatPeriodInfo; }
    TDateEdit* DueDateEdit() const { return FDueDate; }
    TFilterComboBox* PaymentFormCombo() const { return FPaymentForm; }
    TFilterComboBox* CostKindCombo() const { return FCostKind; }
    TFilterComboBox* VehicleCombo() const { return FVehicle; }
    QLabel* VehicleInfoLabel() const { return FVehicleInfo; }
    QPushButton* VehicleFixButton() const { return FVehicleFixButton; }
    QPushButton* VehicleHintButton() const { return FVehicleHintButton; }
    TFilterComboBox* ProjectCombo() const { return FProject; }
    QCheckBox* OwnMarkupCheck() const { return FOwnMarkup; }
    TNumberEdit* MarkupEdit() const { return FMarkup; }
    QCheckBox* SplitPaymentCheck() const { return FSplitPayment; }
    QCheckBox* ApprovedCheck() const { return FApproved; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    TGridTableView* PaymentsView() const { return FPaymentsView; }
    TDateEdit* PaymentDateEdit() const { return FPaymentDate; }
    TNumberEdit* PaymentAmountEdit() const { return FPaymentAmount; }
    QPushButton* AddPaymentButton() const { return FAddPaymentButton; }
    QPushButton* DeletePaymentButton() const { return FDeletePaymentButton; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* KsefPreviewButton() const { return FKsefPreviewButton; }
    QMenu* KsefMenu() const { return FKsefMenu; }
    QPushButton* AttachmentsButton() const { return FAttachmentsButton; }
    QPushButton* LedgerButton() const { return FLedgerButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* ScanButton() const;
    QTabWidget* Tabs() const { return FTabs; }

    QWidget* InitialFocus() override;
    void ApplyTheme() override;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void WarnOfLineVat(const TPurchaseLine& ALine);
    enum class TChange { Kind, CashMethod, Ksef, Transaction, Currency, Rate, Deduction, Period, CostKind, Vehicle, PaymentForm, Project, Markup, OwnMarkup };

    void BuildLayout();
    void BindHandlers();
    void LoadControls();
    void RefreshTitle();
    void FillLines(int AFocusIndex = -1);
    void FillAmounts();
    void FillPayments(int AFocusId = 0);
    void RefreshSummary();
    void RefreshRules();
    void RefreshVehicleInfo();
    void SetVehicleInfoText(const QString& AText);
    void RefreshSupplierCheck();
    void RebuildVatPeriods();
    void SelectDeductionPercent(int APercent);
    int DeductionPercent() const;

    void Changed(TChange AChange);
    void DateChanged();
    void ContractorChanged();
    void CountryChanged();
    void TaxIdChanged();
    void ApplyOtherDocumentRules(TChange AChange);
    void SetOtherDocumentMode(bool AOn);
    void VehicleDeductionGuard();
    void ResetVatPlnAtOldRate();
    void ClearVatPln();
    TPurchaseInvoice WorkingOrEdited() const;
    bool KsefInvoice(TInvoice& AInvoice);
    QString LineUseText(const TPurchaseLine& ALine) const;
    QString ProductText(int AProductId) const;
    QString LineProjectText(int AIndex) const;
    void ReloadAfterWrite(int AFocusLine);
    void RefreshRights();

    TPurchaseRepository* FRepository;
    TPurchaseInvoice FInvoice;
    QList<TContractor> FContractors;
    QList<TVehicle> FVehicles;
    QString FLogin;
    // The opener may hand the card out to be looked at only; within that, each action asks the signed-in
    // user's right: the document's fields and save need adding for a new one and changing for a stored one,
    // its payments, files, ledger entry and asset cards the right to change it (RefreshRights).
    bool FCallerAllowsChanges;
    bool FCanEdit = false;
    bool FCanChangeStored = false;
    bool FLoading = false;
    TPurchaseLineEditorFunc FLineEditor;
    TPurchaseVatProportionFunc FVatProportionFunc;
    TPurchaseAssetCardFunc FAssetCardCreator;
    TPurchaseContractorFunc FContractorCreator;
    TPurchaseSupplierCheckFunc FSupplierCheck;
    QList<TPurchasePayment> FPayments;
    bool FOtherDocument = false;
    // The company keeps books of account on the purchase's day: no KPiR, its texts speak of the books.
    bool FBooks = false;
    int FKsefBeforeOther = 0;
    QString FKsefNumberBeforeOther;
    QString FTitleNumber;
    QList<TPurchaseCatalogItem> FProducts;
    TPurchaseVatRules FVatRules;
    TDateTime FVatPeriodFirst = 0;
    TPurchaseVehicleHint FVehicleHint;
    QString FHintXmlText;
    QString FHintSupplierKey;
    QList<int> FHintSupplierVehicles;
    TProjectChoices FProjects;
    TPurchaseKsefPrinterProc FKsefPrinter;
    TPurchaseKsefPdfFileFunc FKsefPdfFile;
    QStringList FCurrencies;

    TFilterComboBox* FKind = nullptr;
    QCheckBox* FCashMethod = nullptr;
    QLineEdit* FNumber = nullptr;
    QLineEdit* FCorrectedNumber = nullptr;
    TDateEdit* FIssueDate = nullptr;
    TDateEdit* FPurchaseDate = nullptr;
    TDateEdit* FReceiptDate = nullptr;
    TFilterComboBox* FKsefMarker = nullptr;
    QLineEdit* FKsefNumber = nullptr;
    TFilterComboBox* FTransaction = nullptr;
    QLabel* FTransactionHint = nullptr;
    TFilterComboBox* FContractor = nullptr;
    QPushButton* FAddContractorButton = nullptr;
    QLineEdit* FSupplierName = nullptr;
    QLineEdit* FSupplierCountry = nullptr;
    QLineEdit* FSupplierTaxId = nullptr;
    QLabel* FSupplierCheckLabel = nullptr;
    QTabWidget* FTabs = nullptr;
    TGridTableView* FLinesView = nullptr;
    QPushButton* FAddLineButton = nullptr;
    QPushButton* FEditLineButton = nullptr;
    QPushButton* FDeleteLineButton = nullptr;
    QPushButton* FSplitLineButton = nullptr;
    QPushButton* FAssetCardButton = nullptr;
    QPushButton* FProductsButton = nullptr;
    TFilterComboBox* FCurrency = nullptr;
    TNumberEdit* FRate = nullptr;
    TGridTableView* FAmountsView = nullptr;
    TFilterComboBox* FDeduction = nullptr;
    TFilterComboBox* FVatPeriod = nullptr;
    TDateEdit* FDueDate = nullptr;
    TFilterComboBox* FPaymentForm = nullptr;
    QLabel* FVatPeriodInfo = nullptr;
    TFilterComboBox* FCostKind = nullptr;
    TFilterComboBox* FVehicle = nullptr;
    QLabel* FVehicleInfo = nullptr;
    QPushButton* FVehicleFixButton = nullptr;
    QPushButton* FVehicleHintButton = nullptr;
    TLayoutGroup* FProjectRow = nullptr;
    TFilterComboBox* FProject = nullptr;
    QCheckBox* FOwnMarkup = nullptr;
    TNumberEdit* FMarkup = nullptr;
    QCheckBox* FSplitPayment = nullptr;
    QCheckBox* FApproved = nullptr;
    QLineEdit* FDescription = nullptr;
    TGridTableView* FPaymentsView = nullptr;
    TDateEdit* FPaymentDate = nullptr;
    TNumberEdit* FPaymentAmount = nullptr;
    QPushButton* FAddPaymentButton = nullptr;
    QPushButton* FDeletePaymentButton = nullptr;
    QLabel* FSummary = nullptr;
    TAppDocumentScanButton* FScanButton = nullptr;
    QPushButton* FKsefPreviewButton = nullptr;
    QMenu* FKsefMenu = nullptr;
    QPushButton* FAttachmentsButton = nullptr;
    QPushButton* FLedgerButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    // A write was made from the window (a save, a payment, an asset card, a ledger update).
    bool FWritten = false;
    QString FSavedNotes;
};
