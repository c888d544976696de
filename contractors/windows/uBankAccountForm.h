/*
 * Declares the dialog for one bank account, which keeps a working copy in FAccount next to its
 * edit controls. LoadAccount takes the account together with the contractor's name, and GetAccount
 * gives an account back. The function that stores it is held by the window itself in FSaveFunc.
 */
#pragma once
// One bank account of a contractor: edited, validated and handed to the caller's save function; the
// dialog closes only when that function stores it.

#include "contractors/windows/uContractorWindowsCommon.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TFilterComboBox;

using TBankAccountSaveFunc = std::function<bool(TContractorBankAccount& AAccount, QString& AMessage)>;

class TfrmBankAccount : public TContractorCodeForm {
    Q_OBJECT
public:
    explicit TfrmBankAccount(QWidget* AOwner = nullptr);

    // AAccount goes in and out: after true the contractor card reads the Id, number and currency
    // of the stored account from it.
    static bool Execute(TContractorBankAccount& AAccount, const QString& AContractorName, const TBankAccountSaveFunc& ASave);

    void LoadAccount(const TContractorBankAccount& AAccount, const QString& AContractorName);
    TContractorBankAccount GetAccount() const;
    bool Save();

    const TContractorBankAccount& Account() const { return FAccount; }
    // Gives a reference, so a caller that holds the window can set or replace the function.
    TBankAccountSaveFunc& SaveFunc() { return FSaveFunc; }

    QLineEdit* NumberEdit() const { return edNumber; }
    TFilterComboBox* CurrencyCombo() const { return cbCurrency; }
    QLineEdit* SwiftEdit() const { return edSwift; }
    QLineEdit* BankNameEdit() const { return edBankName; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QCheckBox* DefaultCheck() const { return chkDefault; }
    QLabel* WhiteListLabel() const { return lblWhiteList; }
    QPushButton* SaveButton() const { return FSaveButton; }

protected:
    // The white list label is the one part refreshed when the appearance changes.
    void AppearanceChanged() override { RefreshWhiteList(); }

private:
    void FieldChanged();
    void FieldExit(QLineEdit* AEdit);
    void RefreshWhiteList();
    void RefreshValidation();
    void SelectCurrency(const QString& ACode);

    TContractorBankAccount FAccount;
    TBankAccountSaveFunc FSaveFunc;
    bool FUpdating = false;
    bool FShowValidation = false;
    QLineEdit* edNumber;
    TFilterComboBox* cbCurrency;
    QLineEdit* edSwift;
    QLineEdit* edBankName;
    QLineEdit* edDescription;
    QCheckBox* chkDefault;
    QLabel* lblWhiteList;
    QPushButton* FSaveButton;
};
