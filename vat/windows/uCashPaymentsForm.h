#pragma once
// The payments of cash-method sales invoices that do not come from the invoice itself, and the buyer's VAT
// status on the supply day (asked of the white list or confirmed by hand with a reason). Every change is
// written by the VAT register at once, which recomputes the invoice's entries; the window reports it.

#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppListFilters.h"
#include "vat/register/uVatRegisterRepository.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDateEdit;
class TFilterComboBox;

class TfrmCashPayments : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmCashPayments(QWidget* AOwner = nullptr);
    ~TfrmCashPayments() override;

    static void Execute(TVatRegisterRepository* ARepository, const TCompany& ACompany, const QString& AUser);

    void Initialize(TVatRegisterRepository* ARepository, const TCompany& ACompany, const QString& AUser);
    void LoadInvoices(qint32 ASelectInvoiceId);
    int SelectedInvoiceIndex() const;
    void SelectInvoice(int AIndex);
    int SelectedPaymentIndex() const;
    void SelectPayment(int AIndex);
    bool CheckBuyerStatus();
    bool ConfirmBuyerStatus(TVatBuyerStatus AStatus, const QString& AReason);
    bool AddPayment();
    bool DeletePayment(int AIndex);
    static QString PaymentSource(const TVatInvoicePayment& APayment);
    QString RefreshText() const;

    const TVatCashInvoices& Invoices() const { return FInvoices; }
    TAppDateRangeFilter* DateFilter() const { return FDateFilter; }
    QCheckBox* UnpaidOnlyCheck() const { return chkUnpaidOnly; }
    TGridTableView* InvoiceGrid() const { return FInvoiceView; }
    TGridTableView* PaymentGrid() const { return FPaymentView; }
    QLabel* InvoiceInfoLabel() const { return lblInvoiceInfo; }
    QLabel* StatusInfoLabel() const { return lblBuyerStatus; }
    QPushButton* CheckStatusButton() const { return btnCheckStatus; }
    TFilterComboBox* StatusCombo() const { return cbStatus; }
    QLineEdit* ReasonEdit() const { return edReason; }
    QPushButton* ConfirmButton() const { return btnConfirm; }
    TDateEdit* PaymentDateEdit() const { return dePaymentDate; }
    QLineEdit* AmountEdit() const { return edAmount; }
    QLineEdit* NotesEdit() const { return edNotes; }
    QPushButton* AddPaymentButton() const { return btnAdd; }
    QPushButton* DeletePaymentButton() const { return btnDelete; }
    QTabWidget* Tabs() const;

private:
    void ShowInvoiceDetails();
    void ShowBuyerStatus();
    void UpdatePaymentButtons();
    void ConfirmClick();
    void DeleteClick();
    void FilterChanged(bool AReport);
    const TVatCashInvoice* SelectedInvoice() const;
    void ApplyColours();

    TVatRegisterRepository* FRepository = nullptr;
    TCompany FCompany;
    QString FUser;
    TVatCashInvoices FInvoices;
    bool FLoading = false;
    bool FSelecting = false;

    TLayoutGroup* FTabs = nullptr;
    TAppDateRangeFilter* FDateFilter = nullptr;
    QCheckBox* chkUnpaidOnly = nullptr;
    TGridTableView* FInvoiceView = nullptr;
    QLabel* lblInvoiceInfo = nullptr;
    QLabel* lblBuyerStatus = nullptr;
    QPushButton* btnCheckStatus = nullptr;
    TFilterComboBox* cbStatus = nullptr;
    QLineEdit* edReason = nullptr;
    QPushButton* btnConfirm = nullptr;
    TGridTableView* FPaymentView = nullptr;
    TDateEdit* dePaymentDate = nullptr;
    QLineEdit* edAmount = nullptr;
    QLineEdit* edNotes = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
};

// The JPK_VAT window opens the payments through this, so that its tests can answer instead.
using TCashPaymentsRunner = std::function<void(TVatRegisterRepository* ARepository, const TCompany& ACompany, const QString& AUser)>;
// An empty runner restores TfrmCashPayments::Execute.
void SetCashPaymentsRunner(TCashPaymentsRunner ARunner);
void RunCashPayments(TVatRegisterRepository* ARepository, const TCompany& ACompany, const QString& AUser);
