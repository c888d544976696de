#pragma once
// What kind of payment a statement operation is (own transfer, owner, ZUS, tax, bank fee, other) and what
// the user can do with it, including a link to a record the program already holds. Keeps no state.

#include "finance/statements/uBankMatch.h"
#include "finance/statements/uBankStatement.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <vector>

enum class TBankOperationKind { bokExpense, bokIncome, bokOwnTransfer, bokOwner, bokZus, bokTax, bokBankFee };
using enum TBankOperationKind;

enum class TBankActionKind {
    bakLink,
    bakSettleInvoice,
    bakAddPurchase,
    bakLedgerCost,
    bakZusPayment,
    bakSkipOwnTransfer,
    bakSkipOwner,
    bakSkipTax,
    bakSkip
};
using enum TBankActionKind;
using TBankActionKinds = std::vector<TBankActionKind>;

QString BankOperationKindText(TBankOperationKind AKind);
QString BankActionKindText(TBankActionKind AAction);
QString SkipReasonText(TBankActionKind AAction);
bool IsBulkAction(TBankActionKind AAction);

struct TBankKnownRecord {
    TBankDocumentKind Kind = bdkSale;
    qint32 DocumentId = 0;
    qint32 PaymentId = 0;
    TDateTime Date = 0;
    Currency Amount; // signed as on the statement: negative for money paid out
    QString CurrencyCode;
    QString Caption;

    QString CurrencyOrPln() const;
    QString Key() const;
};
using TBankKnownRecords = std::vector<TBankKnownRecord>;

struct TBankAdviceContext {
    QStringList OwnAccounts;
    QStringList OwnerNames;
    TBankKnownRecords Known;
    bool CanAddPurchase = false;
    bool CanLedger = false;
    bool CanZus = false;
};

struct TBankOperationAdvice {
    TBankOperationKind Kind = bokExpense;
    int KnownIndex = -1;
    bool Matched = false;
    TBankActionKinds Actions;
    int ZusYear = 0;
    int ZusMonth = 0;
    QString TaxText;

    bool InProgram() const { return KnownIndex >= 0; }
    bool OutsideProgram() const { return !InProgram() && !Matched; }
    TBankActionKind Proposed() const { return Actions.empty() ? bakSkip : Actions.front(); }
    bool HasAction(TBankActionKind AAction) const;
    QString Text(const TBankKnownRecords& AKnown) const;
};
using TBankOperationAdvices = std::vector<TBankOperationAdvice>;

QString NormalizeBankText(const QString& AText);
QString CollapseSpaces(const QString& AText);
QString DigitsOnlyAccount(const QString& AAccount);
bool IsZusAccount(const QString& AAccount);
// True when the title names the period; otherwise the month before the operation's day.
bool ZusPeriodOf(const QString& ATitle, TDateTime AOperationDate, int& AYear, int& AMonth);
QString TaxTransferText(const QString& ATitle);
bool ContainsAnyWord(const QString& AText, const QStringList& AWords);
bool MatchesOwnerName(const QString& ACounterpartyName, const QStringList& AOwnerNames);
TBankOperationKind ClassifyOperation(const TBankOperation& AOperation, const TBankAdviceContext& AContext);
// The known records by amount and currency (PLN when none), each list in the records' order: built once
// for the operations of a reload.
class TBankKnownIndex {
public:
    explicit TBankKnownIndex(const TBankKnownRecords& AKnown);
    const std::vector<int>& Of(Currency AAmount, const QString& ACurrencyOrPln) const;

private:
    QHash<QPair<qint64, QString>, std::vector<int>> FByAmount;
};

// The nearest unused record of the operation's amount within 5 days, marked used; -1 when none.
int FindKnownRecord(const TBankOperation& AOperation, const QString& ACurrencyCode, const TBankKnownRecords& AKnown,
                    const TBankKnownIndex& AIndex, std::vector<bool>& AUsed);
int FindKnownRecord(const TBankOperation& AOperation, const QString& ACurrencyCode, const TBankKnownRecords& AKnown,
                    std::vector<bool>& AUsed);
// AKnownIndex indexes AContext.Known; without it the records are indexed for this operation alone.
TBankOperationAdvice AdviseOperation(const TBankOperation& AOperation, const QString& ACurrencyCode, const TBankMatch& AMatch,
                                     bool AHasDocuments, const TBankAdviceContext& AContext, std::vector<bool>& AUsed,
                                     const TBankKnownIndex* AKnownIndex = nullptr);
