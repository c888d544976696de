/*
 * Declares the window that lists a company's accounts, together with the two callback types
 * through which it edits an account and asks for confirmation. Initialize has to run before the
 * list can show anything, since the repository starts as null. The add, edit and delete methods
 * return true when something changed, and SetStatus reports the outcome.
 */
#pragma once
// The list of a company's bank accounts: add, change, delete (with the right to change), view otherwise.

#include "finance/transfers/uTransfer.h"
#include "ui/uAppCodeForm.h"

class TTransferRepository;

// Edits and stores an account; True when stored.
using TCompanyAccountEditFunc = std::function<bool(TCompanyBankAccount& AAccount)>;
// Asks a question; True for Yes.
using TCompanyAccountConfirmFunc = std::function<bool(const QString& AText)>;

class TfrmCompanyAccounts : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmCompanyAccounts(QWidget* AOwner = nullptr);
    ~TfrmCompanyAccounts() override;

    static void Execute(TTransferRepository* ARepository, int ACompanyId, const QString& ACompanyName, bool ACanEdit);

    void Initialize(TTransferRepository* ARepository, int ACompanyId, const QString& ACompanyName, bool ACanEdit);
    void LoadAccounts(int ASelectId);
    bool SelectAccount(int AId);
    bool SelectedAccount(TCompanyBankAccount& AAccount) const;
    bool AddAccount();
    bool EditSelected();
    bool DeleteSelected();
    void SetStatus(const QString& AText, bool AIsError);
    void ApplyTheme() override;

    const TCompanyBankAccountList& Accounts() const { return FAccounts; }
    bool CanEdit() const { return FCanEdit; }
    // Returned by mutable reference, so a caller can replace the editing window with its own
    // function; Confirm works the same way for the question before a deletion.
    TCompanyAccountEditFunc& EditAccount() { return FEditAccount; }
    TCompanyAccountConfirmFunc& Confirm() { return FConfirm; }
    bool StatusIsError() const { return FStatusIsError; }

    TGridTableView* tvAccounts = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void UpdateButtons();

    TTransferRepository* FRepository = nullptr;
    int FCompanyId = 0;
    bool FCanEdit = false;
    // Kept in the order of the grid rows, because the focused row number is used directly as an
    // index here.
    TCompanyBankAccountList FAccounts;
    TCompanyAccountEditFunc FEditAccount;
    TCompanyAccountConfirmFunc FConfirm;
    bool FStatusIsError = false;
};
