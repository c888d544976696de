#pragma once
// The editor of one transfer order: kind, own account, date, amount, recipient, title, the split-payment
// and tax fields and notes, with the title as the bank receives it, the invoices it pays and the white-list
// state of the recipient's account, all shown while typed. Saves and checks through the transfer service.

#include "finance/transfers/uTransfer.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TTransferService;

// Lets the user pick a recipient; false when the user cancelled.
using TTransferSelectRecipientFunc = std::function<bool(TTransferRecipient& ARecipient)>;

class TfrmTransfer : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmTransfer(QWidget* AOwner = nullptr);
    ~TfrmTransfer() override;

    // True, and ATransfer as stored, only after a successful save.
    static bool Execute(TTransferService* AService, TTransfer& ATransfer, bool AReadOnly, const TTransferSelectRecipientFunc& ASelectRecipient);
    // "1 234,56" and "1234.56"; halves to even on the typed digits; false (and 0) for anything else.
    static bool TryParseAmount(const QString& AText, Currency& AValue);

    void Initialize(TTransferService* AService, const TTransfer& ATransfer, bool AReadOnly, const TTransferSelectRecipientFunc& ASelectRecipient);
    TTransfer GetTransfer() const;
    void ApplyRecipient(const TTransferRecipient& ARecipient);
    bool SelectRecipient();
    bool CheckWhiteList();
    bool Save();

    const TTransfer& Transfer() const { return FTransfer; }
    bool ReadOnly() const { return FReadOnly; }
    QString FullTitleText() const;
    QString WhiteListText() const;
    QString DocumentsText() const;
    QWidget* InitialFocus() override;
    void ApplyTheme() override;

    TFilterComboBox* KindCombo() const { return FKind; }
    TFilterComboBox* AccountCombo() const { return FAccount; }
    TDateEdit* ExecutionEdit() const { return FExecution; }
    QLineEdit* AmountEdit() const { return FAmount; }
    QLineEdit* RecipientNameEdit() const { return FRecipientName; }
    QLineEdit* Address1Edit() const { return FAddress1; }
    QLineEdit* Address2Edit() const { return FAddress2; }
    QLineEdit* NipEdit() const { return FNip; }
    QLineEdit* RecipientAccountEdit() const { return FRecipientAccount; }
    QPushButton* SelectRecipientButton() const { return FSelectRecipient; }
    QLineEdit* TitleEdit() const { return FTitle; }
    QLabel* FullTitleLabel() const { return FFullTitle; }
    QLineEdit* NotesEdit() const { return FNotes; }
    QLabel* DocumentsLabel() const { return FDocuments; }
    QLineEdit* InvoiceEdit() const { return FInvoice; }
    QLineEdit* VatEdit() const { return FVat; }
    TFilterComboBox* TaxIdTypeCombo() const { return FTaxIdType; }
    QLineEdit* TaxIdEdit() const { return FTaxId; }
    QLineEdit* TaxPeriodEdit() const { return FTaxPeriod; }
    QLineEdit* TaxFormEdit() const { return FTaxForm; }
    QLineEdit* TaxObligationEdit() const { return FTaxObligation; }
    QLabel* WhiteListLabel() const { return FWhiteList; }
    QPushButton* CheckWhiteListButton() const { return FCheckWhiteList; }
    QPushButton* SaveButton() const { return FSave; }
    TLayoutGroup* SplitGroup() const { return FSplitGroup; }
    TLayoutGroup* TaxGroup() const { return FTaxGroup; }
    TLayoutGroup* WhiteListGroup() const { return FWhiteListGroup; }

private:
    void FillAccounts();
    void UpdateKindLayout();
    void UpdateFullTitle();
    void UpdateWhiteList();
    void UpdateDocuments();
    void EditChange();
    void FocusField(TTransferField AField);
    TTransferKind SelectedKind() const;

    TTransferService* FService = nullptr;
    TTransfer FTransfer;
    TTransfer FChecked;
    TCompanyBankAccountList FAccounts;
    bool FReadOnly = false;
    bool FLoading = false;
    TTransferSelectRecipientFunc FSelectRecipientFunc;
    int FFullTitleKind = 0; // 0 normal, 2 error
    int FWhiteListKind = 0; // 0 normal, 1 success, 2 error, 3 warning

    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FAccount = nullptr;
    TDateEdit* FExecution = nullptr;
    QLineEdit* FAmount = nullptr;
    QLineEdit* FRecipientName = nullptr;
    QLineEdit* FAddress1 = nullptr;
    QLineEdit* FAddress2 = nullptr;
    QLineEdit* FNip = nullptr;
    QLineEdit* FRecipientAccount = nullptr;
    QPushButton* FSelectRecipient = nullptr;
    QLineEdit* FTitle = nullptr;
    TLayoutItem* FTitleItem = nullptr;
    QLabel* FFullTitle = nullptr;
    QLineEdit* FNotes = nullptr;
    QLabel* FDocuments = nullptr;
    QLineEdit* FInvoice = nullptr;
    QLineEdit* FVat = nullptr;
    TFilterComboBox* FTaxIdType = nullptr;
    QLineEdit* FTaxId = nullptr;
    QLineEdit* FTaxPeriod = nullptr;
    QLineEdit* FTaxForm = nullptr;
    QLineEdit* FTaxObligation = nullptr;
    QLabel* FWhiteList = nullptr;
    QPushButton* FCheckWhiteList = nullptr;
    QPushButton* FSave = nullptr;
    TLayoutGroup* FSplitGroup = nullptr;
    TLayoutGroup* FTaxGroup = nullptr;
    TLayoutGroup* FWhiteListGroup = nullptr;
};

// Amount display of the transfer editors: empty for 0, else two decimals with a comma and no grouping.
QString TransferAmountEditText(Currency AAmount);
