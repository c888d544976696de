/*
 * Shows one company's transfers as rows of the base record list, which gets the row count and ids
 * from this form, and keeps the bank file formats beside them. Initialize comes first: it brings
 * the service, the company and the edit right that the rest works with. The editor, the questions,
 * the file choice and the two further windows have replaceable function members, so the form can
 * be driven without its dialogs.
 */
#pragma once
// The list of a company's transfer orders: filtered by execution date and state, created and edited in
// the transfer editor, deleted, approved, cancelled, checked on the white list and exported to a bank
// file in a chosen format; it also opens the company's accounts and the file formats.

#include "finance/transfers/uTransferFormat.h"
#include "finance/transfers/uTransferForm.h"
#include "ui/drafts/uAppRecordListForm.h"

#include <functional>

class QLabel;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TTransferRepository;
class TTransferService;
// Declared only, although Filter() returns it by value; code that calls Filter() needs the full
// definition from another header.
struct TTransferFilter;

using TTransferRecipientsFunc = std::function<TTransferRecipients()>;
using TTransferEditFunc = std::function<bool(TTransfer& ATransfer, bool AReadOnly)>;
using TTransferConfirmFunc = std::function<bool(const QString& AQuestion)>;
using TTransferSelectFileFunc = std::function<bool(const QString& AProposed, const QString& AExtension, QString& AFileName)>;
// Opens the company accounts window (it sits in a library above this one, which fills the slot).
using TTransferAccountsOpener = std::function<void(TTransferRepository* ARepository, int ACompanyId, const QString& ACompanyName, bool ACanEdit)>;
// Gives a reference to the slot, so the upper library assigns its function through it. Calling an
// empty std::function throws std::bad_function_call, so test the slot before the call.
TTransferAccountsOpener& TransferAccountsOpener();

class TfrmTransfers : public TAppRecordListForm {
    Q_OBJECT
public:
    explicit TfrmTransfers(QWidget* AOwner = nullptr);
    ~TfrmTransfers() override;

    static void Execute(TTransferService* AService, int ACompanyId, const QString& ACompanyName, bool ACanEdit,
                        const TTransferRecipientsFunc& ARecipients);

    // Until this runs the form has no service, company id 0 and no edit right, as the field
    // defaults show. The recipients arrive as a function, not as a list, so they can be asked for
    // when they are needed.
    void Initialize(TTransferService* AService, int ACompanyId, const QString& ACompanyName, bool ACanEdit,
                    const TTransferRecipientsFunc& ARecipients);
    TTransferFilter Filter() const;
    void LoadTransfers(const TTransferIds& ASelectIds);
    // The hub's reload: the transfer of the id selected (0: the selection kept).
    void ReloadList(int ASelectId);
    void LoadFormats(int ASelectId);
    void SelectTransfers(const TTransferIds& AIds);
    TTransferIds SelectedIds() const;
    bool FocusedTransfer(TTransfer& ATransfer) const;
    bool SelectedFormat(TTransferFileFormat& AFormat) const;
    bool NewTransfer();
    bool EditFocused();
    bool ExportSelected();
    int DeleteSelected();
    int ApproveSelected();
    int CancelSelected();
    int CheckWhiteListSelected();
    void ShowAccounts();
    void ShowFormats();

    const TTransfers& Transfers() const { return FTransfers; }
    const TTransferFileFormats& Formats() const { return FFormats; }
    bool CanEdit() const { return FCanEdit; }
    QString SummaryText() const;
    TDateEdit* DateFromEdit() const { return FDateFrom; }
    TDateEdit* DateToEdit() const { return FDateTo; }
    TFilterComboBox* StateCombo() const { return FState; }
    TFilterComboBox* FormatCombo() const { return FFormat; }
    QPushButton* NewButton() const { return FNew; }
    QPushButton* EditButton() const { return FEdit; }
    QPushButton* DeleteButton() const { return FDelete; }
    QPushButton* ApproveButton() const { return FApprove; }
    QPushButton* CancelTransferButton() const { return FCancelTransfer; }
    QPushButton* CheckWhiteListButton() const { return FCheckWhiteList; }
    QPushButton* ExportButton() const { return FExport; }
    QPushButton* AccountsButton() const { return FAccounts; }
    QPushButton* FormatsButton() const { return FFormatsButton; }

    // Public so that a caller can put in its own functions. The editor gets the transfer by
    // non-const reference, so its changes come back in the same object.
    TTransferEditFunc EditTransfer;
    TTransferConfirmFunc Confirm;
    TTransferSelectFileFunc SelectFile;
    std::function<void()> OnShowAccounts;
    std::function<void()> OnShowFormats;

protected:
    int RecordCount() const override { return static_cast<int>(FTransfers.size()); }
    // No bounds check: AIndex must lie in 0 to RecordCount() - 1, so with 3 transfers 0, 1 and 2
    // are valid. The row index is the index in FTransfers.
    int RecordId(int AIndex) const override { return FTransfers[AIndex].Id; }
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;

private:
    int RunOnSelection(const QString& ALabel, const std::function<void(const TTransfer&)>& AAction);
    void UpdateSummary();
    bool Editable() const;

    TTransferService* FService = nullptr;
    int FCompanyId = 0;
    bool FCanEdit = false;
    bool FCanEditCompany = false;
    bool FLoading = false;
    TTransfers FTransfers;
    TTransferFileFormats FFormats;
    TTransferRecipientsFunc FRecipients;
    TDateEdit* FDateFrom = nullptr;
    TDateEdit* FDateTo = nullptr;
    TFilterComboBox* FState = nullptr;
    TFilterComboBox* FFormat = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FNew = nullptr;
    QPushButton* FEdit = nullptr;
    QPushButton* FDelete = nullptr;
    QPushButton* FApprove = nullptr;
    QPushButton* FCancelTransfer = nullptr;
    QPushButton* FCheckWhiteList = nullptr;
    QPushButton* FExport = nullptr;
    QPushButton* FAccounts = nullptr;
    QPushButton* FFormatsButton = nullptr;
};
