#pragma once
// The list of one company's purchase documents: search, payment, state and date filters, opening a document
// in the purchase window, deleting, and the bulk actions on the selected rows (a vehicle, rejecting and
// restoring, approving and revoking, suppliers into contractors). The list never writes itself: the
// repository, the purchase window and the approval do, each checking the session user's right.

#include "db/uCompany.h"
#include "purchases/storage/uPurchaseSupplier.h"
#include "purchases/windows/uPurchaseApproval.h"
#include "purchases/windows/uPurchaseForm.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class TAppCheckFilter;
class TAppDateRangeFilter;
class TContractorRepository;
class TFilterComboBox;

struct TVehicleAssignResult {
    int Changed = 0;
    int Unchanged = 0;
    int NoHint = 0;
    QStringList Hints;
    QStringList Errors;
    QStringList Corrections;
};

struct TPurchaseRejectResult {
    int Changed = 0;
    int Skipped = 0;
    QStringList Errors;
    QStringList Corrections;
};

// The vehicles, the number of selected documents and the chosen vehicle (0: suggested per document).
using TPurchaseVehiclePickFunc = std::function<bool(const QList<TVehicle>& AVehicles, int ACount, int& AVehicleId)>;
// The number of documents to reject and the reason given.
using TPurchaseRejectPromptFunc = std::function<bool(int ACount, QString& AReason)>;
// The number of documents to approve or to revoke.
using TPurchaseApprovalPromptFunc = std::function<bool(int ACount)>;
// Opens one document; true when it was saved (the record then holds the saved document).
using TPurchaseEditorFunc = std::function<bool(TPurchaseInvoice& AInvoice)>;

// 0 "do sprawdzenia", 1 "zatwierdzona", 2 "z poprzedniego programu", 3 "odrzucona".
int PurchaseListState(const TPurchaseInvoice& AInvoice);
QStringList PurchaseListStateText();
bool PurchaseIsUnpaid(const TPurchaseInvoice& AInvoice);
// ADateKind 1: the receipt date when set, else the issue date; 0: the issue date.
TDateTime PurchaseFilterDate(const TPurchaseInvoice& AInvoice, int ADateKind);

class TfrmPurchases : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmPurchases(QWidget* AOwner = nullptr);
    ~TfrmPurchases() override;

    // Raises EArgumentNilException without a repository.
    void Initialize(TPurchaseRepository* ARepository, const TCompany& ACompany, const QString& ALogin, bool ACanEdit,
                    const QList<TContractor>& AContractors, const QList<TVehicle>& AVehicles);
    // Adding, changing (approving, revoking, rejecting, vehicles, suppliers) and deleting apart; Initialize
    // gives all three its one flag.
    void SetRights(bool ACanAdd, bool ACanEdit, bool ACanDelete);
    void LoadItems(int ASelectId);
    void RefreshItems();
    int SelectedIndex() const;
    QList<int> SelectedIndexes() const;

    bool AddInvoice();
    bool AddInvoiceFrom(const TPurchaseInvoice& AInvoice, std::shared_ptr<IAppDocumentScans> AScans, const QString& AStatus,
                        bool AStatusIsWarning);
    bool EditInvoice(int AIndex);
    bool EditInvoiceById(int AId);
    bool DeleteInvoice(int AIndex);
    bool OpenContractor(int AIndex);
    QString VehicleMismatchText() const;
    bool DefaultEditor(TPurchaseInvoice& AInvoice);

    // Bulk actions on indexes of Items, without asking.
    TVehicleAssignResult AssignVehicle(const QList<int>& AIndexes, int AVehicleId);
    TVehicleAssignResult AssignSuggestedVehicles(const QList<int>& AIndexes);
    TPurchaseRejectResult RejectInvoices(const QList<int>& AIndexes, const QString& AReason);
    TPurchaseRejectResult RestoreInvoices(const QList<int>& AIndexes);
    TPurchaseApprovalResult ApproveInvoices(const QList<int>& AIndexes);
    TPurchaseApprovalResult RevertInvoices(const QList<int>& AIndexes);
    int UnlinkedCount() const;
    bool LinkSuppliers();
    // The buttons' flows: the question, the operation and its status line.
    void VehicleClick();
    void RejectClick();
    void ApproveClick();
    void RevertClick();
    void ApprovalClick(bool AApprove);
    void SetLedgerTips();
    void LinkSuppliersClick();
    void DeleteClick();
    void ReportApprovalResult(const TPurchaseApprovalResult& AResult, const QString& AHeading, const QString& AErrorHeading,
                              const QString& AOperation);

    // The default questions' windows, built but not shown.
    static std::unique_ptr<TAppCodeForm> VehiclePickerForm(const QList<TVehicle>& AVehicles, int ACount, TFilterComboBox*& AVehicle);
    static std::unique_ptr<TAppCodeForm> RejectPromptForm(int ACount, bool ABooks, QLineEdit*& AReason);
    static bool DefaultVehiclePicker(const QList<TVehicle>& AVehicles, int ACount, int& AVehicleId);
    // ABooks: the company keeps books of account, the texts speak of the books and not of KPiR.
    static bool DefaultRejectPrompt(int ACount, bool ABooks, QString& AReason);
    static bool DefaultApprovePrompt(int ACount, bool ABooks);
    static bool DefaultRevertPrompt(int ACount, bool ABooks);
    static QString ApprovePromptText(int ACount, bool ABooks);
    static QString RevertPromptText(int ACount, bool ABooks);
    bool KeepsBooks() const { return FBooks; }

    const QList<TPurchaseInvoice>& Items() const { return FItems; }
    const QList<TContractor>& Contractors() const { return FContractors; }
    QLineEdit* SearchEdit() const { return FSearch; }
    TGridTableView* View() const { return FView; }
    QPushButton* AddButton() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* RefreshButton() const { return FRefreshButton; }
    QPushButton* LinkSuppliersButton() const { return FLinkSuppliersButton; }
    QPushButton* VehicleButton() const { return FVehicleButton; }
    QPushButton* RejectButton() const { return FRejectButton; }
    QPushButton* ApproveButton() const { return FApproveButton; }
    QPushButton* RevertButton() const { return FRevertButton; }
    TFilterComboBox* PaidFilterCombo() const { return FPaidFilter; }
    TAppDateRangeFilter* DateFilter() const { return FDates; }
    TAppCheckFilter* StateFilter() const { return FStateFilter; }

    TPurchaseRejectPromptFunc RejectPrompt;
    TPurchaseApprovalPromptFunc ApprovePrompt;
    TPurchaseApprovalPromptFunc RevertPrompt;
    TPurchaseVehiclePickFunc VehiclePicker;
    // Yes/No questions of deleting, restoring and linking suppliers.
    TPurchaseConfirmFunc Confirmer;
    std::function<void(int AId)> OnInvoiceRemoved;
    TPurchaseEditorFunc Editor;
    TPurchaseContractorFunc ContractorCreator;
    TPurchaseAssetCardFunc AssetCardCreator;
    TPurchaseSupplierCheckFunc SupplierCheck;
    TPurchaseVatProportionFunc VatProportionFunc;
    std::function<void(const TSupplierLinkResult& AResult)> OnSuppliersLinked;
    std::shared_ptr<IAppDocumentScans> Scans;

    TContractorRepository* ContractorRepository() const { return FContractorRepository; }
    void SetContractorRepository(TContractorRepository* ARepository);
    std::shared_ptr<IAppDocumentScans> EditorScans() const { return FEditorScans ? FEditorScans : Scans; }
    const QString& EditorStatus() const { return FEditorStatus; }
    bool EditorStatusIsWarning() const { return FEditorStatusIsWarning; }

private:
    // "Zapisano fakturę zakupu", with what the editor told about the books.
    void ShowSaved(const QString& ANumber);
    void UpdateButtons();
    bool OpenInEditor(TPurchaseInvoice& AInvoice);
    void FilterChanged();
    void DateFilterChanged();
    QString Named(const TPurchaseInvoice& AInvoice, const QString& AText) const;
    bool SaveWithVehicle(TPurchaseInvoice& AInvoice, TVehicleAssignResult& AResult);
    // AStep on each listed document as stored; a document it saved is selected after the reload.
    void EachStoredPurchase(const QList<int>& AIndexes, TVehicleAssignResult& AResult,
                            const std::function<bool(const TPurchaseInvoice&, TPurchaseInvoice&)>& AStep);

    TPurchaseRepository* FRepository = nullptr;
    TCompany FCompany;
    // The company keeps books of account today.
    bool FBooks = false;
    QString FLogin;
    bool FCanEdit = false;
    bool FCanAdd = false;
    bool FCanChange = false;
    bool FCanDelete = false;
    QList<TContractor> FContractors;
    QList<TVehicle> FVehicles;
    QList<TPurchaseInvoice> FItems;
    QLineEdit* FSearch = nullptr;
    TGridTableView* FView = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FRefreshButton = nullptr;
    QPushButton* FLinkSuppliersButton = nullptr;
    QPushButton* FVehicleButton = nullptr;
    QPushButton* FRejectButton = nullptr;
    QPushButton* FApproveButton = nullptr;
    QPushButton* FRevertButton = nullptr;
    TFilterComboBox* FPaidFilter = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    TAppCheckFilter* FStateFilter = nullptr;
    bool FLoading = false;
    TContractorRepository* FContractorRepository = nullptr;
    std::shared_ptr<IAppDocumentScans> FEditorScans;
    QString FEditorStatus;
    // The default editor's notes on the books from its saves, shown after "Zapisano".
    QString FEditorNotes;
    bool FEditorStatusIsWarning = false;
};
