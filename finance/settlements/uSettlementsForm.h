/*
 * Declares a form whose row actions take an index into one list of shown items, while much of what
 * they reach outside goes through hooks and pointers installed by the host. The host constructs
 * the form, fills the hooks through accessors that return references, and then hands over the two
 * stores, the company and the day in Initialize. Public actions with a result can be called
 * without a click; the private click handlers stand beside them. The static look-ups take what
 * they need as arguments, so they work without a form.
 */
#pragma once
// "Należności i zobowiązania": the open receivables and payables of a company on one day with their ageing and
// the balances per counterparty; payments of the invoices behind them, the mutual offset of two purchases,
// and the follow-ups (letters, interest, transfers, white-list checks, balance confirmation, bad debts). The
// debtor look-ups are shared with the payment reminders.

#include "contractors/uWhiteList.h"
#include "db/uCompany.h"
#include "finance/settlements/uArrearsInterest.h"
#include "finance/settlements/uDebtCollection.h"
#include "finance/settlements/uDebtLetterForm.h"
#include "finance/settlements/uSettlementReport.h"
#include "finance/settlements/uSettlementSurplus.h"
#include "finance/transfers/uTransfer.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ui/uAppCodeForm.h"

#include <QHash>
#include <functional>
#include <memory>

// The classes up to TLayoutGroup appear below as pointers, or inside a shared_ptr, for which a
// declaration is enough. Code that calls into them needs their full headers.
class QCheckBox;
class QLabel;
class QPushButton;
class TAppDateRangeFilter;
class TAppGridSearch;
class TDateEdit;
class TDbConnection;
class TDebtLetterRepository;
class TFilterComboBox;
class TInterestRateRepository;
class TPurchaseRepository;
class TVatRegisterRepository;
class TWhiteListService;
class IKsefCollectiveIdProvider;
class TLayoutGroup;

using TSettlementsPrinterProc = std::function<void(const TPrintDocument& ADocument)>;
using TSettlementsDebtLetterProc = std::function<void(const TDebtLetterRequest& ARequest)>;
using TSettlementsAccountFunc = std::function<QString(const QString& ACurrency)>;
using TSettlementsSupplierAccountsFunc = std::function<QStringList(int APurchaseId)>;
using TSettlementsTransferFunc = std::function<bool(TTransfer& ATransfer)>;
using TSettlementsPaymentsEditorFunc = std::function<bool(const TInvoiceListItem& ARow)>;
using TSettlementsPurchasePaymentsFunc = std::function<bool(int APurchaseId)>;
using TSettlementsInterestViewer = std::function<void(const TArrearsInterestRequest& ARequest)>;
using TSettlementsViewerProc = std::function<void()>;
using TSettlementsNewTransferFunc = std::function<TTransfer()>;
using TInvoicePaymentCheckFunc = std::function<QString(const TInvoiceReceivedPayment& APayment)>;
using TInvoicePaymentsChangedFunc = std::function<QString(int AInvoiceId)>;
// The question before a write: the text and the caption of its Yes button; true to go on.
using TSettlementsConfirmFunc = std::function<bool(const QString& AMessage, const QString& AYesCaption)>;

// An index handed to the actions means a position in FShown at that moment. Once that list is
// filled again the same number may stand for another item or for none, so take indexes afresh
// after a change.
class TfrmSettlements : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmSettlements(QWidget* AOwner = nullptr);
    ~TfrmSettlements() override;

    // Raises EArgumentNilException without both stores. AAsOf 0: today.
    void Initialize(TInvoiceRepository* AInvoices, TPurchaseRepository* APurchases, const TCompany& ACompany, TDateTime AAsOf);
    void LoadReport();
    bool Print();
    int FocusedIndex() const;

    // Returns the request by value, in the type the DebtLetterViewer hook accepts, so its contents
    // can be examined without opening a letter.
    TDebtLetterRequest DebtLetterRequest(int AIndex, TDebtLetterKind AKind);
    bool OpenDebtLetter(int AIndex, TDebtLetterKind AKind);
    // The counterpart of DebtLetterRequest for interest: it yields the value that an
    // InterestViewer hook takes, without needing a viewer.
    TArrearsInterestRequest InterestRequest(int AIndex);
    bool OpenInterest(int AIndex);
    bool CheckWhiteList(int AIndex);
    int CheckWhiteListAll();
    // Takes the item itself and not its position, so the text can be had while no row is focused.
    // It is not const: a call may change the form's state.
    QString WhiteListText(const TSettlementItem& AItem);
    bool OpenRegister();
    bool CreateTransfer(int AIndex);
    bool CreateCollectiveTransfer(const QList<int>& AIndexes);
    bool PrintBalanceConfirmation(int AIndex);
    void OpenBadDebts();

    // The invoices of the focused item's debtor (only its TaxId and Counterparty count), paid ones too: from the
    // books when ASource is set, else the issued sales invoices with a due date; the register's notes added.
    static QList<TDebtInvoice> DebtorInvoicesFor(TInvoiceRepository* AInvoices, const std::shared_ptr<ISettlementSource>& ASource,
                                                 int ACompanyId, TDateTime AAsOf, TDebtLetterRepository* ADebtLetters,
                                                 const TSettlementItem& AFocused);
    // The unsettled surpluses of the company up to the day; none with a books source. Errors pass on.
    static TSettlementSurpluses SurplusesFor(TDbConnection* AConnection, const std::shared_ptr<ISettlementSource>& ASource, int ACompanyId,
                                             TDateTime AAsOf);
    // The surpluses of the focused item's counterparty; never raises.
    static TSettlementSurpluses DebtorSurplusesFor(TDbConnection* AConnection, const std::shared_ptr<ISettlementSource>& ASource,
                                                   int ACompanyId, TDateTime AAsOf, const TSettlementItem& AFocused);

    bool OpenPayments(int AIndex);
    // AAtDue separates the two quick buttons, at issue and at due; QuickPaymentClicked carries the
    // same flag, so one handler can serve both.
    bool AddQuickPayment(int AIndex, bool AAtDue);
    QList<int> SelectedIndexes() const;
    bool OffsetPayables(const QList<int>& AIndexes);

    // This getter and the three below it return references to the form's own members, not copies.
    // A caller that needs the values after the form has changed them must copy them first.
    const TSettlementReport& Report() const { return FReport; }
    // Copying the shared pointer keeps the source alive even if the form later lets go of it;
    // holding just the reference does not.
    const std::shared_ptr<ISettlementSource>& Source() const { return FSource; }
    const TSettlementSurpluses& Surpluses() const { return FSurpluses; }
    const TSettlementItems& Shown() const { return FShown; }
    // The getters of views and controls are const, yet hand out pointers to non-const widgets: a
    // caller with a const form can still change what the widgets show.
    TGridTableView* View() const { return FView; }
    TGridTableView* BalancesView() const { return FBalancesView; }
    TDateEdit* AsOfEdit() const { return FAsOf; }
    TFilterComboBox* SideCombo() const { return FSide; }
    QCheckBox* OnlyOverdueCheck() const { return FOnlyOverdue; }
    TAppDateRangeFilter* DateFilter() const { return FDates; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    TLayoutGroup* Tabs() const { return FTabs; }
    QPushButton* RefreshButton() const { return FRefreshButton; }
    QPushButton* PaymentButton() const { return FPaymentButton; }
    QPushButton* AtIssueButton() const { return FAtIssueButton; }
    QPushButton* AtDueButton() const { return FAtDueButton; }
    QPushButton* OffsetButton() const { return FOffsetButton; }
    QPushButton* DemandButton() const { return FDemandButton; }
    QPushButton* InterestNoteButton() const { return FInterestNoteButton; }
    QPushButton* InterestButton() const { return FInterestButton; }
    QPushButton* WhiteListButton() const { return FWhiteListButton; }
    QPushButton* WhiteListAllButton() const { return FWhiteListAllButton; }
    QPushButton* TransferButton() const { return FTransferButton; }
    QPushButton* RegisterButton() const { return FRegisterButton; }
    QPushButton* ConfirmationButton() const { return FConfirmationButton; }
    QPushButton* BadDebtsButton() const { return FBadDebtsButton; }

    // Set by the host between the constructor and Initialize; each may stay as it is.
    TSettlementsPrinterProc& Printer() { return FPrinter; }
    // The reference is to the pointer itself, so the host assigns through the call, as in
    // form.InterestRates() = rates. A plain pointer keeps nothing alive: the object must outlast
    // the form's use of it.
    TInterestRateRepository*& InterestRates() { return FInterestRates; }
    TDebtEurRateFunc& EurRate() { return FEurRate; }
    TSettlementsAccountFunc& CreditorAccount() { return FCreditorAccount; }
    TWhiteListService*& WhiteList() { return FWhiteList; }
    TSettlementsDebtLetterProc& DebtLetterViewer() { return FDebtLetterViewer; }
    TSettlementsInterestViewer& InterestViewer() { return FInterestViewer; }
    TSettlementsSupplierAccountsFunc& SupplierAccountsLookup() { return FSupplierAccountsLookup; }
    TDebtLetterRepository*& DebtLetters() { return FDebtLetters; }
    QString& CurrentUser() { return FCurrentUser; }
    TSettlementsViewerProc& RegisterViewer() { return FRegisterViewer; }
    TSettlementsNewTransferFunc& NewTransferFunc() { return FNewTransferFunc; }
    TSettlementsTransferFunc& TransferProc() { return FTransferProc; }
    // Unlike the repositories set as plain pointers, the provider is shared: the form's copy keeps
    // it alive after the host has dropped its own.
    std::shared_ptr<IKsefCollectiveIdProvider>& CollectiveIdProvider() { return FCollectiveIdProvider; }
    TSettlementsViewerProc& BadDebtsViewer() { return FBadDebtsViewer; }
    TVatRegisterRepository*& VatRegister() { return FVatRegister; }
    // Sales and purchases have separate flags, here and in PurchasePaymentsCanEdit. Both start
    // false, so a host has to turn each one on by itself.
    bool& PaymentsCanEdit() { return FPaymentsCanEdit; }
    TInvoicePaymentCheckFunc& PaymentCheck() { return FPaymentCheck; }
    TInvoicePaymentsChangedFunc& OnPaymentsChanged() { return FOnPaymentsChanged; }
    TSettlementsPaymentsEditorFunc& PaymentsEditor() { return FPaymentsEditor; }
    bool& PurchasePaymentsCanEdit() { return FPurchasePaymentsCanEdit; }
    // Asks for the purchase's id, whereas PaymentsEditor takes the whole list row of a sale; the
    // two hooks cannot stand in for one another.
    TSettlementsPurchasePaymentsFunc& PurchasePaymentsEditor() { return FPurchasePaymentsEditor; }
    TSettlementsConfirmFunc& Confirm() { return FConfirm; }

    QWidget* InitialFocus() override;

private:
    void ShowItems();
    void RefreshActions();
    // Has no index because the source is a property of the whole form; RefuseIfSurplus asks about
    // a single row.
    bool RefuseIfBooks();
    bool RefuseIfSurplus(int AIndex);
    const TInvoiceListItem* FindInvoiceItem(int AIndex) const;
    bool AddPurchaseQuickPayment(const TSettlementItem& AItem, bool AAtDue);
    QList<TWhiteListCheck> WhiteListChecksFor(const QString& ANip);
    TTransfer NewTransferTemplate();
    // Gives two answers: the accounts as the result, and a tax id written through ANip, so the
    // caller must pass a variable of its own.
    QStringList SupplierAccountsOf(int APurchaseId, QString& ANip);
    // The card comes back through ACard and the result says whether there is one, so test the
    // result before reading the card.
    bool SupplierCardOf(const TPurchaseInvoice& APurchase, TContractor& ACard);
    TContractorAddress SupplierAddressOf(const TPurchaseInvoice& APurchase);
    bool CheckItemWhiteList(const TSettlementItem& AItem, QString& AText);
    // Checks the range and nothing else about the item. With three items 0 to 2 pass, while -1 and
    // 3 fail; with an empty list even 0 fails, since 0 < 0 is false.
    bool ValidIndex(int AIndex) const { return AIndex >= 0 && AIndex < FShown.size(); }
    TDateTime ReportDay() const;
    QString SummaryText() const;
    void QuickPaymentClicked(bool AAtDue);
    void OffsetClicked();
    void TransferClicked();
    // Taken by reference to the base class, so a derived exception is not sliced and its own
    // what() is the one that answers.
    void ShowError(const std::exception& AError);

    // Both stores are null until Initialize has run, so nothing that reads them may be called
    // before it.
    TInvoiceRepository* FInvoices = nullptr;
    TPurchaseRepository* FPurchases = nullptr;
    // Held by value: a later change to the host's company object does not reach the form.
    TCompany FCompany;
    TSettlementReport FReport;
    // A list separate from FReport. ValidIndex measures against this one, so a position found in
    // the report must not be passed as an index.
    TSettlementItems FShown;
    TDateEdit* FAsOf = nullptr;
    TFilterComboBox* FSide = nullptr;
    QCheckBox* FOnlyOverdue = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FView = nullptr;
    TGridTableView* FBalancesView = nullptr;
    // An empty std::function throws std::bad_function_call when called, so a hook that the host
    // may leave unset has to be tested before use.
    TSettlementsPrinterProc FPrinter;
    // A member and not a local, because Qt runs directly connected slots inside the call that
    // emits the signal, and a handler can then see the flag. It must be cleared on failure too, or
    // it stays set.
    bool FLoading = false;
    TInterestRateRepository* FInterestRates = nullptr;
    TDebtEurRateFunc FEurRate;
    TSettlementsAccountFunc FCreditorAccount;
    TWhiteListService* FWhiteList = nullptr;
    TSettlementsDebtLetterProc FDebtLetterViewer;
    TSettlementsInterestViewer FInterestViewer;
    TSettlementsSupplierAccountsFunc FSupplierAccountsLookup;
    TDebtLetterRepository* FDebtLetters = nullptr;
    QString FCurrentUser;
    TSettlementsViewerProc FRegisterViewer;
    TSettlementsNewTransferFunc FNewTransferFunc;
    TSettlementsTransferFunc FTransferProc;
    std::shared_ptr<IKsefCollectiveIdProvider> FCollectiveIdProvider;
    QPushButton* FTransferButton = nullptr;
    TSettlementsViewerProc FBadDebtsViewer;
    TVatRegisterRepository* FVatRegister = nullptr;
    // Lives as long as the form, so entries remain until code removes them. QHash::value gives an
    // empty list for an unknown key, which looks like a key stored without checks; contains tells
    // them apart.
    QHash<QString, QList<TWhiteListCheck>> FWhiteListChecks;
    TInvoiceListItems FInvoiceItems;
    bool FPaymentsCanEdit = false;
    TInvoicePaymentCheckFunc FPaymentCheck;
    TInvoicePaymentsChangedFunc FOnPaymentsChanged;
    TSettlementsPaymentsEditorFunc FPaymentsEditor;
    bool FPurchasePaymentsCanEdit = false;
    TSettlementsPurchasePaymentsFunc FPurchasePaymentsEditor;
    QPushButton* FPaymentButton = nullptr;
    QPushButton* FAtIssueButton = nullptr;
    QPushButton* FAtDueButton = nullptr;
    QPushButton* FOffsetButton = nullptr;
    QPushButton* FDemandButton = nullptr;
    QPushButton* FInterestNoteButton = nullptr;
    QPushButton* FInterestButton = nullptr;
    QPushButton* FWhiteListButton = nullptr;
    TLayoutGroup* FTabs = nullptr;
    // Null means that the program's own invoices are the basis, set means the books. The static
    // look-ups take the same kind of pointer as ASource and choose by it.
    std::shared_ptr<ISettlementSource> FSource;
    TSettlementSurpluses FSurpluses;
    // SurplusesFor lets errors through, and an empty FSurpluses alone cannot tell a company
    // without surpluses from a reading that failed; the text makes the difference.
    QString FSurplusError;
    QStringList FPending; // documents of the source not yet among its items
    QPushButton* FRefreshButton = nullptr;
    QPushButton* FWhiteListAllButton = nullptr;
    QPushButton* FRegisterButton = nullptr;
    QPushButton* FConfirmationButton = nullptr;
    QPushButton* FBadDebtsButton = nullptr;
    TSettlementsConfirmFunc FConfirm;
};
