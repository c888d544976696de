#pragma once
// Value types of the transfer module: the company's own bank accounts.

#include "platform/rtl/Exception.h"

#include <QString>
#include <vector>

ARDENO_DECLARE_EXCEPTION(ETransferError, Exception);

struct TCompanyBankAccount {
    int Id = 0;
    int CompanyId = 0;
    QString Name;
    QString AccountNumber; // 26 digits once normalised
    QString CurrencyCode;
    bool IsDefault = false; // the default account for its currency
    bool Active = false;    // offered in new transfers

    // Empty when valid; otherwise the message for the user.
    QString Validate() const;
    // "Name - 61 1090 ... 2874 (EUR)".
    QString DisplayText() const;
};

using TCompanyBankAccountList = std::vector<TCompanyBankAccount>;

void NewCompanyAccount(TCompanyBankAccount& AAccount, int ACompanyId);
TCompanyBankAccount NormalizeCompanyAccount(const TCompanyBankAccount& AAccount);
// 26 digits whose IBAN check for country PL leaves 1 modulo 97.
bool IsValidCompanyNrb(const QString& ADigits);
