#pragma once
// The payments of one purchase invoice: the list, a new payment (a refund as a negative amount), a payment
// dated on the issue or the due date in one click, and deleting a payment. The purchase store writes.

#include "purchases/model/uPurchaseInvoice.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;
class TPurchaseRepository;

class TfrmPurchasePayments : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmPurchasePayments(QWidget* AOwner = nullptr);
    ~TfrmPurchasePayments() override;

    // True when a payment was added or deleted.
    static bool Execute(TPurchaseRepository* ARepository, int APurchaseId, const QString& AUser, bool ACanEdit);

    // Raises EArgumentNilException without a store.
    void Initialize(TPurchaseRepository* ARepository, int APurchaseId, const QString& AUser, bool ACanEdit);
    void LoadPayments(int ASelectId);
    int SelectedIndex() const;
    bool AddPayment(TDateTime ADate, Currency AAmount, TPaymentForm AForm, const QString& ADescription);
    bool DeleteSelected();
    bool AddPaymentAtIssue();
    bool AddPaymentAtDue();

    const QList<TPurchasePayment>& Payments() const { return FPayments; }
    const TPurchaseInvoice& Invoice() const { return FInvoice; }
    bool Changed() const { return FChanged; }
    Currency Remaining() const;
    QString InfoText() const;
    QString SummaryText() const;
    TGridTableView* View() const { return FView; }
    TDateEdit* DateEdit() const { return FDate; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    TFilterComboBox* FormCombo() const { return FFormCombo; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    QPushButton* AddButton() const { return FAddButton; }
    QPushButton* AtIssueButton() const { return FAtIssueButton; }
    QPushButton* AtDueButton() const { return FAtDueButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QWidget* InitialFocus() override;

    std::function<bool(const QString& AQuestion)> Confirm;

private:
    void UpdateControls();
    QString CurrencyText() const;
    QString TakeNotes() const;
    TPaymentForm SelectedForm() const;

    TPurchaseRepository* FRepository = nullptr;
    TPurchaseInvoice FInvoice;
    QString FUser;
    bool FCanEdit = false;
    QList<TPurchasePayment> FPayments;
    bool FChanged = false;
    QLabel* FInfo = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FView = nullptr;
    TDateEdit* FDate = nullptr;
    TNumberEdit* FAmount = nullptr;
    TFilterComboBox* FFormCombo = nullptr;
    QLineEdit* FDescription = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FAtIssueButton = nullptr;
    QPushButton* FAtDueButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
};
