#pragma once
// The extra parts of a statement (cash flow, changes in equity, income-tax reconciliation): their formula
// language over balances, turnovers, cash received and paid per counter-account, the net result and the
// income-tax amounts; the lines of a part, its corrections and its checks.

#include "ledger/statements/uKrStatementCalculator.h"

// Cash received and paid against one counter-account in one year.
struct TKrStatementCashItem {
    QString AccountNumber;
    QString Marker;
    Currency Inflow;
    Currency Outflow;
};
using TKrStatementCashItems = QList<TKrStatementCashItem>;
struct TKrStatementCashItemArrayHelper {
    static int Count(const TKrStatementCashItems& A) { return static_cast<int>(A.size()); }
    static void Add(TKrStatementCashItems& A, const TKrStatementCashItem& AItem) { A.append(AItem); }
    static int IndexOf(const TKrStatementCashItems& A, const QString& AAccountNumber);
};

// One posting of an accounting document, prepared for the cash analysis.
struct TKrStatementCashEntry {
    qint32 DocumentId = 0;
    QString AccountNumber;
    QString Marker;
    bool Debit = false;
    Currency Amount;
    bool IsCash = false;
};
using TKrStatementCashEntries = QList<TKrStatementCashEntry>;
struct TKrStatementCashEntryArrayHelper {
    static void Add(TKrStatementCashEntries& A, const TKrStatementCashEntry& AItem) { A.append(AItem); }
};

// Everything an extra formula reads for one fiscal year.
struct TKrStatementExtraData {
    TKrStatementAccounts Accounts;
    TKrStatementCashItems CashItems;
    Currency NetResult;
    TKrStatementTaxData Tax;
    bool HasTax = false;
};

enum class TExtraTermKind {
    etkChildren, etkPosition, etkNet, etkProfit, etkLoss, etkOpening, etkClosing, etkDebit, etkCredit, etkInflow,
    etkOutflow, etkTax, etkConstant
};
using enum TExtraTermKind;

struct TExtraTerm {
    TExtraTermKind Kind = etkConstant;
    int Sign = 1;
    // 0 the whole amount, +1 only a positive amount, -1 only a negative one.
    int Part = 0;
    QString Argument;
    Currency Value;
};
using TExtraTerms = QList<TExtraTerm>;

class TKrStatementExtraCalculator {
public:
    TKrStatementExtraCalculator() = delete;

    static TExtraTerms ParseTerms(const QString& AFormula);
    static bool Matches(const QString& AConditions, const QString& AAccountNumber, const QString& AMarker);
    static bool MatchesCondition(const QString& ACondition, const QString& AAccountNumber, const QString& AMarker);
    static QList<Currency> Evaluate(const TKrStatementPositions& APositions, const TKrStatementExtraData& AData,
                                    const QList<Currency>& ACorrections);
    static TKrStatementCashItems CashFlowsFrom(const TKrStatementCashEntries& AEntries);
    static TKrStatementLines CalculatePart(TKrStatementStructure AStructure, TKrStatementPart APart,
                                           const TKrStatementExtraData& AData, const TKrStatementExtraData& APrevious);
    static void ApplyCorrections(TKrStatementLines& ALines);
    static QString CheckDefinitions(TKrStatementStructure AStructure, TKrStatementPart APart);
    static TKrStatementIssues CheckCashFlow(TKrStatementPart APart, const TKrStatementLines& ALines, Currency ANetResult,
                                            bool AHasPrevious);
    static TKrStatementIssues CheckEquity(const TKrStatementLines& AEquity, const TKrStatementLines& ABalance,
                                          bool AHasPrevious);
    static TKrStatementIssues CheckTax(const TKrStatementLines& ALines, bool AHasTax, const TKrStatementTaxData& ATax);
    static void CorrectionIssues(TKrStatementIssues& AIssues, const TKrStatementLines& ALines);
    static QString FormatAmount(Currency AAmount);
};
