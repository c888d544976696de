#pragma once
// The list "Faktury sprzedaży" of one company: new, external, edit or view, copy, correction, issue or
// register, delete and unfinished drafts; the KSeF column and actions (sending and refreshing in the
// background, offline modes, UPO files); print, PDF, e-mail, mail settings, footer, payments and a
// recurring template from an invoice. Dialogs, today and file pickers are replaceable so tests drive it.

#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/windows/uInvoiceEInvoice.h"
#include "invoices/windows/uSalesDocumentListForm.h"
#include "ksef/outbox/uInvoiceKsefOutbox.h"
#include "platform/rtl/WorkCancel.h"

class QMenu;
class TAppFormPool;

using TInvoicesConfirmFunc = TAppListConfirmFunc;
// A non-empty text refuses the change of this payment and says why.
using TInvoicePaymentCheckFunc = std::function<QString(const TInvoiceReceivedPayment& APayment)>;
// Told after a payment was registered or deleted; a text to add to the status, or empty.
using TInvoicePaymentsChangedFunc = std::function<QString(int AInvoiceId)>;
// True when the payments of the item changed.
using TInvoicePaymentsEditorFunc = std::function<bool(const TInvoiceListItem& AItem)>;
using TInvoiceRecurringEditorFunc = std::function<bool(int AInvoiceId)>;
using TInvoiceFooterEditorFunc = std::function<bool()>;
// The numbering-series window; True when anything was saved.
using TInvoiceSeriesEditorFunc = std::function<bool()>;
using TKsefOfflineChooseFunc = std::function<bool(const TInvoiceListItem& AItem, TKsefOfflineReason& AReason, TDateTime& AEndDate)>;
using TKsefOfflineEndFunc = std::function<bool(TKsefOfflineReason& AReason, TDateTime& AEndDate)>;
// The UPO file of an invoice number; empty: the user gave up.
using TInvoiceUpoFileFunc = std::function<QString(const QString& ANumber)>;

// Liveness shared by the window and its background KSeF runs; read and written on the main thread only.
struct TInvoicesFormGuard {
    bool Alive = true;
    // Asks the KSeF worker to stop when the window goes.
    TWorkCancelToken Cancel;
};

class TfrmInvoices : public TSalesDocumentListForm {
    Q_OBJECT
public:
    // ACanEdit: add or edit right on "INVOICES". Raises EArgumentNilException without a repository. The list
    // is empty until LoadInvoices.
    TfrmInvoices(QWidget* AOwner, TInvoiceRepository* ARepository, TContractorRepository* AContractors,
                 const TDocumentDraftOwner& ADraftOwner, const TCompany& ACompany, bool ACanEdit);
    ~TfrmInvoices() override;

    static void Execute(TInvoiceRepository* ARepository, TContractorRepository* AContractors, const TDocumentDraftOwner& ADraftOwner,
                        const TCompany& ACompany, bool ACanEdit);
    // For the program-wide list of unfinished drafts (sales invoices and pro formas).
    static bool ResumeDraft(TInvoiceRepository* ARepository, TContractorRepository* AContractors,
                            const TDocumentDraftOwner& ADraftOwner, const TDocumentDraftInfo& AInfo);
    static void DiscardDraft(TInvoiceRepository* ARepository, const TDocumentDraftOwner& ADraftOwner, const TDocumentDraftInfo& AInfo);
    static QString DocumentTypeName(const QString& ADocumentType);
    // Sales invoice and pro forma drafts, the kinds ResumeDraft and DiscardDraft take.
    static bool HandlesDraftType(const QString& ADocumentType);
    // The text of the column "KSeF".
    static QString KsefColumnText(const TInvoiceListItem& AItem, TDateTime AToday);
    // Proposed file names: characters not allowed in file names become "_".
    static QString ProposedPdfName(const QString& ANumber);
    static QString ProposedUpoName(const QString& ANumber);
    static QString ProposedXmlName(const QString& ANumber);
    static QString AskPdfFileName(const TInvoice& AInvoice);
    static QString AskUpoFileName(const QString& ANumber);
    static QString AskXmlFileName(const QString& ANumber);

    void LoadInvoices(int ASelectId) { Reload(ASelectId); }
    bool EditInvoiceById(int AId);
    bool NewInvoice(TInvoiceKind AKind);
    bool NewExternalInvoice(TInvoiceKind AKind);
    bool EditInvoice(int AIndex);
    bool CopyInvoice(int AIndex);
    bool CorrectInvoice(int AIndex);
    bool IssueInvoice(int AIndex);
    bool DeleteInvoice(int AIndex);
    bool OpenDraft(const TDocumentDraftInfo& AInfo, bool ARestored) override;
    bool OpenContractor(int AIndex);

    // KSeF.
    void EnableKsef(TInvoiceKsefOutbox* AOutbox, const QString& AEnvironmentCode, const TKsefGatewayFactory& AGatewayFactory);
    bool SendToKsef(const QList<int>& AInvoiceIds);
    bool RefreshKsef();
    bool RunKsef(const TKsefOutboxPlan& APlan, const std::shared_ptr<IKsefInvoiceGateway>& AGateway);
    bool IssueKsefOffline(int AIndex, TKsefOfflineReason AReason, TDateTime AEndDate);
    bool UndoOutsideKsef(int AIndex);
    bool SetKsefOfflineEnd(TKsefOfflineReason AReason, TDateTime AEndDate);
    bool SaveKsefUpo(int AIndex, const QString& AFileName);
    // "Zapisz XML": the FA(3) file of an issued invoice (the one frozen for KSeF, else a new one checked
    // against the schema). AFileName empty: XmlFile asks.
    bool SaveInvoiceXml(int AIndex, const QString& AFileName);
    QList<int> KsefSendCandidates() const;
    // What waits in KSeF, for the list's environment and today; empty without KSeF.
    TKsefReminders KsefReminders() const;
    // Only the offline invoices past their send deadline, said in the status; "Odśwież" or another date
    // range shows every invoice again.
    void ShowKsefOverdue();
    // The listed offline invoices past their send deadline, counted from the list as read.
    int KsefOverdueCount() const;
    bool ShowsKsefOverdueOnly() const { return FOverdueOnly; }
    bool CanSend() const { return FCanSend; }
    void SetCanSend(bool AValue);
    bool Busy() const { return FBusy; }
    bool RunInBackground() const { return FRunInBackground; }
    void SetRunInBackground(bool AValue) { FRunInBackground = AValue; }

    // Output and follow-up.
    bool PrintInvoice(int AIndex) { return PrintDocument(AIndex); }
    bool SaveInvoicePdf(int AIndex, const QString& AFileName) { return SaveDocumentPdf(AIndex, AFileName); }
    bool SendInvoiceEmail(int AIndex);
    bool ShowPayments(int AIndex);
    bool CreateRecurringTemplate(int AIndex);
    bool EditFooter();
    bool EditSeries();
    // E-invoices for EU buyers: the button shows only with a service. efNone: the buyer's format.
    void EnableEInvoice(std::shared_ptr<IInvoiceEInvoice> AEInvoice);
    bool SaveEInvoice(int AIndex, TEInvoiceFormat AFormat);
    void EInvoiceSettingsClick();

    // The button actions with their confirmations and dialogs.
    void IssueClick();
    void DeleteClick();
    void PendingClick();
    void KsefSendClick();
    void KsefOfflineClick();
    void KsefOfflineEndClick();

    const TInvoiceListItems& Items() const { return FItems; }
    const TInvoiceListItems& AllItems() const { return FAllItems; }
    TInvoiceDraftDefinition* Definition() const { return FDefinition.get(); }
    TAppFormPool* FormPool() const { return FFormPool.get(); }
    TAppFormPool* ViewPool() const { return FViewPool.get(); }
    QPushButton* ExternalButton() const { return FExternalButton; }
    QPushButton* CorrectionButton() const { return FCorrectionButton; }
    QPushButton* RecurringButton() const { return FRecurringButton; }
    QPushButton* IssueButton() const { return FIssueButton; }
    QPushButton* FooterButton() const { return FFooterButton; }
    QPushButton* SeriesButton() const { return FSeriesButton; }
    QPushButton* PaymentsButton() const { return FPaymentsButton; }
    QPushButton* EInvoiceButton() const { return FEInvoiceButton; }
    QMenu* EInvoiceMenu() const { return FEInvoiceMenu; }
    QPushButton* KsefSendButton() const { return FKsefSendButton; }
    QPushButton* KsefRefreshButton() const { return FKsefRefreshButton; }
    QPushButton* KsefOfflineButton() const { return FKsefOfflineButton; }
    QPushButton* KsefOfflineEndButton() const { return FKsefOfflineEndButton; }
    QPushButton* KsefUpoButton() const { return FKsefUpoButton; }
    QPushButton* XmlButton() const { return FXmlButton; }

    // Replaceable functions.
    TInvoicePaymentsEditorFunc& PaymentsEditor() { return FPaymentsEditor; }
    TInvoicePaymentCheckFunc& PaymentCheck() { return FPaymentCheck; }
    TInvoicePaymentsChangedFunc& OnPaymentsChanged() { return FOnPaymentsChanged; }
    TInvoiceRecurringEditorFunc& RecurringEditor() { return FRecurringEditor; }
    TInvoiceFooterEditorFunc& FooterEditor() { return FFooterEditor; }
    TInvoiceSeriesEditorFunc& SeriesEditor() { return FSeriesEditor; }
    TKsefOfflineChooseFunc& OfflineChooser() { return FOfflineChooser; }
    TKsefOfflineEndFunc& OfflineEndChooser() { return FOfflineEndChooser; }
    TInvoiceUpoFileFunc& UpoFile() { return FUpoFile; }
    // The FA(3) file of an invoice number; empty: the user gave up.
    TInvoiceUpoFileFunc& XmlFile() { return FXmlFile; }
    std::function<void()>& OnKsefChanged() { return FOnKsefChanged; }

    void done(int AResult) override;

protected:
    int RecordCount() const override { return static_cast<int>(FItems.size()); }
    int RecordId(int AIndex) const override { return FItems[AIndex].Id; }
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;
    QString FailureText(const QString& AMessage) const override;
    TInvoice LoadDocument(int AId) override { return FInvoices->Load(AId); }
    TInvoiceShowProc RegisteredViewer() const override { return {}; }
    TInvoiceShowProc RegisteredPrinter() const override;
    TInvoicePdfWriteProc RegisteredPdfWriter() const override;
    QString PdfSavedFormat() const override { return QStringLiteral("Zapisano fakturę %s w pliku %s."); }
    void DatesChanged() override;

private:
    bool TryGetItem(int AIndex, TInvoiceListItem& AItem) const;
    bool FindListItem(int AId, TInvoiceListItem& AItem) const;
    bool MatchesDateFilter(const TInvoiceListItem& AItem) const;
    bool OpenInvoice(const TInvoiceListItem& AItem);
    bool KsefReady() const;
    int KsefProcessingCount() const;
    int KsefAcceptedCount() const;
    bool HasOfflineWithoutEnd() const;
    static bool CanIssueKsefOffline(const TInvoiceListItem& AItem);
    void ApplyKsefResults(const TKsefOutboxPlan& APlan, const TKsefSendResults& AResults, IKsefInvoiceGateway& AGateway);

    bool FCanDelete = false;
    std::unique_ptr<TInvoiceDraftDefinition> FDefinition;
    std::unique_ptr<TAppFormPool> FFormPool;
    std::unique_ptr<TAppFormPool> FViewPool;
    TInvoiceListItems FAllItems;
    TInvoiceListItems FItems;
    bool FBuyersLinked = false;
    bool FOverdueOnly = false;
    QList<int> FOverdueIds;
    QPushButton* FExternalButton = nullptr;
    QPushButton* FCorrectionButton = nullptr;
    QPushButton* FRecurringButton = nullptr;
    QPushButton* FIssueButton = nullptr;
    QPushButton* FFooterButton = nullptr;
    QPushButton* FSeriesButton = nullptr;
    QPushButton* FPaymentsButton = nullptr;
    QPushButton* FEInvoiceButton = nullptr;
    QMenu* FEInvoiceMenu = nullptr;
    QPushButton* FKsefSendButton = nullptr;
    QPushButton* FKsefRefreshButton = nullptr;
    QPushButton* FKsefOfflineButton = nullptr;
    QPushButton* FKsefOfflineEndButton = nullptr;
    QPushButton* FKsefUpoButton = nullptr;
    QPushButton* FXmlButton = nullptr;

    TInvoiceKsefOutbox* FKsefOutbox = nullptr;
    QString FKsefEnvironment;
    TKsefGatewayFactory FKsefGateway;
    bool FCanSend = false;
    bool FRunInBackground = true;
    bool FBusy = false;
    std::shared_ptr<TInvoicesFormGuard> FGuard;
    std::shared_ptr<IInvoiceEInvoice> FEInvoice;

    TInvoicePaymentsEditorFunc FPaymentsEditor;
    TInvoicePaymentCheckFunc FPaymentCheck;
    TInvoicePaymentsChangedFunc FOnPaymentsChanged;
    TInvoiceRecurringEditorFunc FRecurringEditor;
    TInvoiceFooterEditorFunc FFooterEditor;
    TInvoiceSeriesEditorFunc FSeriesEditor;
    TKsefOfflineChooseFunc FOfflineChooser;
    TKsefOfflineEndFunc FOfflineEndChooser;
    TInvoiceUpoFileFunc FUpoFile;
    TInvoiceUpoFileFunc FXmlFile;
    std::function<void()> FOnKsefChanged;
};
