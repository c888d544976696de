#pragma once
// A bank statement read from a file and its operations, the open documents an operation may pay, the text
// routines both statement readers share, and the MT940 reader.

#include "finance/statements/uBankText.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <new>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EBankStatementError, Exception);

// The texts read as QStrings; the MT940 reader keeps them compact (TBankText).
struct TBankOperation {
    TDateTime ValueDate = 0;
    TDateTime BookingDate = 0; // ValueDate when the file gives none
    Currency Amount;           // above zero income, below zero expense
    bool Reversal = false;
    bool SplitPayment = false;
    TBankText TransactionType;
    TBankText Reference; // "NONREF" kept as empty
    TBankText BankReference;
    TBankText Code;
    TBankText Title;
    TBankText CounterpartyName;
    TBankText CounterpartyAddress;
    TBankText CounterpartyAccount;
    TBankText Details;
    Currency SplitVat;
    TBankText SplitTaxId;
    TBankText SplitInvoice;
    Currency ForeignAmount; // sign of Amount
    TBankText ForeignCurrency;
    TBankText Key; // 64 lower-case hex digits, unique within the file
};
// Storage of a large file's operations on huge pages of its own: a block of megabytes, faulted a page each
// 2 MiB instead of each 4 KiB. Smaller blocks come from malloc.
void* AllocateBankOperations(std::size_t ABytes);
void FreeBankOperations(void* AData, std::size_t ABytes) noexcept;

template <typename T> struct TBankOperationAllocator {
    using value_type = T;
    TBankOperationAllocator() noexcept = default;
    template <typename U> TBankOperationAllocator(const TBankOperationAllocator<U>&) noexcept {}
    T* allocate(std::size_t ACount)
    {
        if (ACount > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateBankOperations(ACount * sizeof(T)));
    }
    void deallocate(T* AData, std::size_t ACount) noexcept { FreeBankOperations(AData, ACount * sizeof(T)); }
    template <typename U> bool operator==(const TBankOperationAllocator<U>&) const noexcept { return true; }
};
using TBankOperations = std::vector<TBankOperation, TBankOperationAllocator<TBankOperation>>;

struct TBankStatement {
    QString Reference;
    QString Account;
    QString Number;
    QString CurrencyCode;
    TDateTime OpeningDate = 0;
    Currency OpeningBalance;
    TDateTime ClosingDate = 0;
    Currency ClosingBalance;
    bool HasOpening = false;
    bool HasClosing = false;
    TBankOperations Operations;
};
using TBankStatements = std::vector<TBankStatement>;

enum class TBankDocumentKind { bdkSale, bdkPurchase, bdkLedger, bdkZus };
using enum TBankDocumentKind;

struct TBankDocument {
    TBankDocumentKind Kind = bdkSale;
    qint32 Id = 0;
    QString Number;
    QString KsefNumber;
    QString PartyName;
    QString PartyTaxId;
    QStringList Accounts;
    Currency Outstanding;
    QString CurrencyCode; // empty is PLN
    TDateTime IssueDate = 0;
};
using TBankDocuments = std::vector<TBankDocument>;

// Record helpers.
TDateTime OperationDate(const TBankOperation& AOperation);
QString OperationText(const TBankOperation& AOperation);
Currency StatementTurnover(const TBankStatement& AStatement);
bool IsStatementBalanced(const TBankStatement& AStatement);
QString BankDocumentText(const TBankDocument& ADocument);
QString BankDocumentCurrency(const TBankDocument& ADocument);
int IndexOfBankDocument(const TBankDocuments& ADocuments, TBankDocumentKind AKind, qint32 AId);
QString BankDocumentKindText(TBankDocumentKind AKind);
int BankDocumentKindCode(TBankDocumentKind AKind);
TBankDocumentKind BankDocumentKindOfCode(int ACode);

// Shared text routines.
// UTF-8 (a byte-order mark skipped); Windows-1250 when the bytes are no clean UTF-8. Never fails.
QString DecodeStatementText(const QByteArray& ABytes);
// Letters and digits upper-cased; a Polish IBAN loses its "PL".
QString NormalizeBankAccount(const QString& AText);
Currency ParseStatementAmount(const QString& AText);
TDateTime ParseStatementDate(const QString& AText);
void ParseSplitPayment(TBankOperation& AOperation);
// A plain decimal number with a point ("-12", "3.5", "7."), read exactly; false for anything else.
bool TryParseInvariantAmount(const QString& AText, Currency& AValue);
// "yyyymmdd" of a day, as the operation keys write it.
QString BankDateKeyText(TDateTime ADate);
// Lower-case hex SHA-256 of the UTF-8 base text with "#" and its occurrence number.
QString BankOperationKey(const QString& ABaseText, int AOccurrence);

// The MT940 reader.
TBankStatements ParseMt940(const QString& AText);
void ParseDetails(const QStringList& ALines, TBankOperation& AOperation);
bool IsMt940Text(const QString& AText);
// A text with MT940's balance or operation fields (:60F:, :61: ...) but neither :20: nor :25:: the message
// naming what the MT940 reader missed; empty for any other text.
QString Mt940FragmentProblem(const QString& AText);
