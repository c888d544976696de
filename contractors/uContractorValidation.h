#pragma once
// Whether a contractor, one of its bank accounts or one of its links may be saved, and what the user
// should correct. Validation never raises: it returns the first error in a fixed order, else the first
// warning, else an information, else success.

#include "contractors/uContractor.h"

#include <QString>
#include <cstdint>

enum class TStatusKind : std::uint8_t { skSuccess, skInfo, skWarning, skError };

// The field a result concerns, so that a window can focus it.
enum class TContractorField : std::uint8_t {
    cfNone,
    cfShortName,
    cfName,
    cfTaxIdType,
    cfTaxIdCountry,
    cfTaxId,
    cfEori,
    cfCountry,
    cfAddressLine1,
    cfAddressLine2,
    cfGln,
    cfEmail,
    cfPhone,
    cfCustomerNo,
    cfCorrespondenceCountry,
    cfCorrespondenceLine1,
    cfCorrespondenceLine2,
    cfCorrespondenceGln,
    cfRelation,
    cfParent,
    cfPaymentDays,
    cfBankAccounts,
    cfLinks,
    cfAccountNumber,
    cfAccountCurrency,
    cfAccountSwift,
    cfAccountBankName,
    cfAccountDescription,
    cfLinkRelated,
    cfLinkRole,
    cfLinkDescription,
    cfLinkShare,
    cfRegon,
    cfDocumentEmail
};

struct TValidationResult {
    TStatusKind Kind = TStatusKind::skSuccess;
    TContractorField Field = TContractorField::cfNone;
    int AccountIndex = -1; // zero-based entry of the account or link list; -1 for none
    QString Message;

    void Clear() { *this = TValidationResult(); }
    bool IsError() const { return Kind == TStatusKind::skError; }
};

TValidationResult MakeValidationResult(TStatusKind AKind, TContractorField AField, const QString& AMessage,
                                       int AIndex = -1);

// Single-field checks on normalised values (letter case significant).
bool IsNipValid(const QString& AText);
bool IsEuVatNumberValid(const QString& AText); // without the country prefix
bool IsInternalIdValid(const QString& AText);
bool IsEoriValid(const QString& AText);
bool IsRegonValid(const QString& AText);
bool IsGlnValid(const QString& AText);
bool IsEmailValid(const QString& AText);
bool IsCurrencyCodeValid(const QString& AText);
bool IsSwiftValid(const QString& AText);
bool IsAccountNumberValid(const QString& AText);

// The weighted sum of the first ACount digits modulo 11, 10 counting as 0.
int RegonCheckDigit(const QString& ADigits, const int* AWeights, int ACount);
// ISO 7064 MOD 97-10 of an IBAN (the first four characters moved to the end).
int IbanRemainder(const QString& AText);

TValidationResult ValidateContractor(const TContractor& AContractor);
TValidationResult ValidateBankAccount(const TContractorBankAccount& AAccount, const TContractorBankAccounts& AAccounts);
TValidationResult ValidateLink(const TContractorLink& ALink, int AContractorId, bool AHasParent,
                               const TContractorLinks& ALinks);
