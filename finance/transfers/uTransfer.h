#pragma once
// Value types of the transfer module and the rules every writer of a transfer shares: the company's own
// bank accounts, the domestic transfer order (ordinary, split payment, tax) with the invoices it pays,
// stored codes and texts, normalisation, validation, the bank title and the white-list threshold.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <set>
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
void AddCompanyAccount(TCompanyBankAccountList& AList, const TCompanyBankAccount& AAccount);
int IndexOfCompanyAccount(const TCompanyBankAccountList& AList, int AId);

enum class TTransferKind { tkStandard, tkSplitPayment, tkTax };
enum class TTransferStatus { tsDraft, tsApproved, tsExported, tsCancelled };
enum class TTransferWhiteListStatus { twsNotRequired, twsNotChecked, twsListed, twsNotListed };
enum class TTransferField {
    tfNone,
    tfPayerAccount,
    tfRecipientName,
    tfRecipientAddress,
    tfRecipientAccount,
    tfRecipientNip,
    tfAmount,
    tfCurrency,
    tfTitle,
    tfExecutionDate,
    tfInvoiceNumber,
    tfVatAmount,
    tfTaxIdentifier,
    tfTaxPeriod,
    tfTaxForm
};
using TTransferStatuses = std::set<TTransferStatus>;

// Elixir limits of the order's texts.
inline constexpr int TransferNameMaxLength = 70;
inline constexpr int TransferLineLength = 35;
inline constexpr int TransferTitleMaxLength = 140;

struct TTransferDocument {
    int PurchaseId = 0;
    QString Number;
    QString KsefNumber;
    Currency Amount;
    Currency VatAmount; // split payment only
};
using TTransferDocuments = std::vector<TTransferDocument>;

struct TTransfer {
    int Id = 0;
    int CompanyId = 0;
    TTransferKind Kind = TTransferKind::tkStandard;
    TTransferStatus Status = TTransferStatus::tsDraft;
    int CompanyAccountId = 0;
    QString PayerAccount;
    QString RecipientName;
    QString RecipientAddress1;
    QString RecipientAddress2;
    QString RecipientAccount;
    QString RecipientNip;
    int ContractorId = 0;
    Currency Amount;
    QString CurrencyCode;
    QString Title;
    TDateTime ExecutionDate = 0;
    QString InvoiceNumber;
    Currency VatAmount;
    QString TaxIdentifierType;
    QString TaxIdentifier;
    QString TaxPeriod;
    QString TaxForm;
    QString TaxObligationId;
    TTransferWhiteListStatus WhiteListStatus = TTransferWhiteListStatus::twsNotRequired;
    TDateTime WhiteListDate = 0;
    QString WhiteListEvidence;
    int ExportId = 0;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;
    QString Notes;
    QString CollectiveId;
    TTransferDocuments Documents;

    bool CanEdit() const;
    // The title that goes to the bank, with the message fields of a split payment or a tax transfer.
    QString BankTitle() const;
    // Above 15 000.00 zł (strictly), in złoty, and not a tax transfer.
    bool RequiresWhiteListCheck() const;
    bool IsMultiInvoice() const { return Documents.size() > 1; }
    // "1 230,00 PLN - recipient", for messages and the log.
    QString DisplayText() const;
};
using TTransfers = std::vector<TTransfer>;
using TTransferIds = std::vector<int>;

struct TTransferRecipient {
    int ContractorId = 0;
    QString Name;
    QString Address1;
    QString Address2;
    QString Nip;
    QString AccountNumber;
};
using TTransferRecipients = std::vector<TTransferRecipient>;

struct TTransferPayer {
    QString Name;
    QString Address1;
    QString Address2;
    QString Nip;
};

struct TTransferValidationResult {
    TTransferField Field = TTransferField::tfNone;
    QString Message;

    bool IsValid() const { return Message.isEmpty(); }
};

using TTransferTexts = QStringList;

// Stored codes and texts; the ...FromCode functions raise EArgumentOutOfRange for an unknown code.
int TransferKindCode(TTransferKind AKind);
int TransferStatusCode(TTransferStatus AStatus);
int TransferWhiteListCode(TTransferWhiteListStatus AStatus);
TTransferKind TransferKindFromCode(int ACode);
TTransferStatus TransferStatusFromCode(int ACode);
TTransferWhiteListStatus TransferWhiteListFromCode(int ACode);
QString TransferKindText(TTransferKind AKind);
QString TransferStatusText(TTransferStatus AStatus);
QString TransferWhiteListText(TTransferWhiteListStatus AStatus);
QString TransferKindClassification(TTransferKind AKind);
bool IsEditableTransferStatus(TTransferStatus AStatus);

QStringList TaxIdentifierTypes();
bool IsTaxIdentifierType(const QString& ACode);
QString TaxIdentifierTypeText(const QString& ACode);

void InitTransfer(TTransfer& ATransfer, int ACompanyId, TDateTime ADate);
// Trimmed, digits-only accounts and NIP, upper-cased codes, and the fields of the other kinds emptied.
// Control characters of every text become blanks: a line break in a title or an invoice number would
// otherwise end up in a bank file, where it starts a line of its own.
TTransfer NormalizeTransfer(const TTransfer& ATransfer);
// The first rule the normalised transfer breaks; never raises.
TTransferValidationResult ValidateTransfer(const TTransfer& ATransfer);

// "#,##0.00" under the Polish locale (no-break space groups, decimal comma).
QString FormatTransferAmount(Currency AAmount);
void ApplyTransferRecipient(TTransfer& ATransfer, const TTransferRecipient& ARecipient);
TTransferDocument NewTransferDocument(int APurchaseId, const QString& ANumber, const QString& AKsefNumber, Currency AAmount,
                                      Currency AVatAmount);
Currency DocumentsTotal(const TTransferDocuments& ADocuments);
QString DocumentNumbers(const TTransferDocuments& ADocuments, const QString& ASeparator);

void AddTransfer(TTransfers& AList, const TTransfer& ATransfer);
void AddTransferDocument(TTransferDocuments& AList, const TTransferDocument& ADocument);
void AddTransferRecipient(TTransferRecipients& AList, const TTransferRecipient& ARecipient);
void AddId(TTransferIds& AList, int AId);
int IndexOfTransfer(const TTransfers& AList, int AId);
Currency TransfersTotal(const TTransfers& AList);
bool ContainsId(const TTransferIds& AList, int AId);

// "/VAT/3450,00/IDC/5261040828/INV/FV/1[/TXT/title]".
QString SplitPaymentTitle(const TTransfer& ATransfer);
// "/TI/N5260250995/OKR/26M09/SFP/VAT-7[/TXT/text]".
QString TaxTransferTitle(const TTransfer& ATransfer);
QString FormatSplitPaymentVat(Currency AAmount);

// Lines of at most AWidth characters (35 below 1), cut at the last space that fits, else at the width.
QStringList SplitTransferLines(const QString& AText, int AWidth);
void AddTransferText(TTransferTexts& ATexts, const QString& AText);
QString JoinTransferTexts(const TTransferTexts& ATexts);
