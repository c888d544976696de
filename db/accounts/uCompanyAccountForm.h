/*
 * Declares a window that edits one bank account, which it holds by value in FAccount while its
 * controls start out as null pointers. Execute takes the account by reference, and the list of
 * accounts uses its bool result to decide whether to reload. ShowAccountStatus stands outside the
 * class because the list window calls it too.
 */
#pragma once
// The window that edits one bank account of a company.

#include "finance/transfers/uTransfer.h"
#include "ui/uAppCodeForm.h"

#include <QLineEdit>

class TTransferRepository;

class TfrmCompanyAccount : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmCompanyAccount(QWidget* AOwner = nullptr);
    ~TfrmCompanyAccount() override;

    // After true the list window reads the Id and display text of AAccount, so the stored account
    // has to come back through this reference.
    static bool Execute(TTransferRepository* ARepository, TCompanyBankAccount& AAccount);

    void Initialize(TTransferRepository* ARepository, const TCompanyBankAccount& AAccount);
    TCompanyBankAccount GetAccount() const;
    bool Save();
    void SetStatus(const QString& AText, bool AIsError);
    void ApplyTheme() override;
    const TCompanyBankAccount& Account() const { return FAccount; }
    bool StatusIsError() const { return FStatusIsError; }

    QLineEdit* edName = nullptr;
    QLineEdit* edNumber = nullptr;
    QLineEdit* edCurrency = nullptr;
    QCheckBox* chkDefault = nullptr;
    QCheckBox* chkActive = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    QWidget* InitialFocus() override { return edName; }

private:
    TTransferRepository* FRepository = nullptr;
    TCompanyBankAccount FAccount;
    bool FStatusIsError = false;
};

// Status colour shared by the two account windows: normal when empty, error, else success.
void ShowAccountStatus(TAppCodeForm* AForm, const QString& AText, bool AIsError);
