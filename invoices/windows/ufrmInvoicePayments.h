#pragma once
// The payments received for one sales invoice: the list, a new payment or refund (a negative amount),
// two shortcuts that book on the issue or due date, and deleting a registered payment. Two callbacks let
// another module refuse a change first and react to it after.

#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/windows/uInvoicesForm.h"
#include "ui/uAppCodeForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

class TfrmInvoicePayments : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmInvoicePayments(QWidget* AOwner);

    // True when a payment was registered or deleted.
    static bool Execute(TInvoiceRepository* ARepository, const TInvoiceListItem& AItem, const QString& AUser, bool ACanEdit,
                        const TInvoicePaymentCheckFunc& ACheck, const TInvoicePaymentsChangedFunc& AChanged);

    void Initialize(TInvoiceRepository* ARepository, const TInvoiceListItem& AItem, const QString& AUser, bool ACanEdit);
    void LoadPayments(int ASelectId);
    int SelectedIndex() const;
    bool AddPayment(TDateTime ADate, Currency AAmount, TPaymentForm AForm, const QString& ADescription);
    bool DeleteSelected();
    bool AddPaymentAtIssue();
    bool AddPaymentAtDue();
    void AddClick();
    void DeleteClick();
    Currency Remaining() const;
    TPaymentForm SelectedForm() const;

    bool Changed() const { return FChanged; }
    const TInvoiceReceivedPayments& Payments() const { return FPayments; }
    TInvoicePaymentCheckFunc& PaymentCheck() { return FPaymentCheck; }
    TInvoicePaymentsChangedFunc& OnPaymentsChanged() { return FOnPaymentsChanged; }
    std::function<TDateTime()>& Clock() { return FClock; }
    TInvoicesConfirmFunc& ConfirmFunc() { return FConfirm; }
    TGridTableView* View() const { return FView; }
    QLabel* InfoLabel() const { return FInfo; }
    QLabel* SummaryLabel() const { return FSummary; }
    TDateEdit* DateEdit() const { return FDate; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    TFilterComboBox* FormCombo() const { return FFormCombo; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    QPushButton* AddButton() const { return FAddButton; }
    QPushButton* AtIssueButton() const { return FAtIssueButton; }
    QPushButton* AtDueButton() const { return FAtDueButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }

    QWidget* InitialFocus() override;

private:
    void UpdateControls();
    // AWrite and what it causes elsewhere in one transaction; the other module's text after it.
    QString WritePayments(const std::function<void()>& AWrite);
    bool Shortcut(TDateTime ADate);

    TInvoicePaymentCheckFunc FPaymentCheck;
    TInvoicePaymentsChangedFunc FOnPaymentsChanged;
    std::function<TDateTime()> FClock;
    TInvoicesConfirmFunc FConfirm;
    TInvoiceRepository* FRepository = nullptr;
    TInvoiceListItem FItem;
    QString FUser;
    bool FCanEdit = false;
    bool FChanged = false;
    TInvoiceReceivedPayments FPayments;
    TGridTableView* FView = nullptr;
    QLabel* FInfo = nullptr;
    QLabel* FSummary = nullptr;
    TDateEdit* FDate = nullptr;
    TNumberEdit* FAmount = nullptr;
    TFilterComboBox* FFormCombo = nullptr;
    QLineEdit* FDescription = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FAtIssueButton = nullptr;
    QPushButton* FAtDueButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
};
