#pragma once
// The base parts of a statement computed from the books: the statement accounts, the formulas of the
// positions over their markers, the manual corrections carried through the formulas, the net result and
// the checks of a calculated statement.

#include "ledger/statements/uKrStatement.h"

#include <cstdint>

// One leaf account as the statement sees it; amounts debit minus credit.
struct TKrStatementAccount {
    QString Number;
    QString Name;
    TKrAccountKind Kind = kakAsset;
    QString Marker;
    Currency Balance;
    Currency Turnover;
    Currency Debit;
    Currency Credit;
    // The marker of the other side of a settlement account, empty for any other account: a balance on the
    // side opposite to Marker's goes there, since receivables and liabilities are never offset.
    QString CounterMarker;

    Currency ValueFor(TKrStatementSide ASide) const;
    // The marker the balance enters the balance sheet by.
    QString StatementMarker() const;
    bool HasAmounts() const { return !Balance.IsZero() || !Turnover.IsZero(); }
};
using TKrStatementAccounts = QList<TKrStatementAccount>;
struct TKrStatementAccountArrayHelper {
    static void Add(TKrStatementAccounts& A, const TKrStatementAccount& AItem) { A.append(AItem); }
};

// ftkNetMarkers, written "MN(...)": the markers' sum on the position's side when it is positive, else 0, so
// that a gain and a loss position over the same accounts show one net figure between them.
enum class TFormulaTermKind { ftkMarkers, ftkChildren, ftkPosition, ftkNetResult, ftkNetMarkers };
using enum TFormulaTermKind;

struct TFormulaTerm {
    TFormulaTermKind Kind = ftkMarkers;
    int Sign = 1;
    QStringList Patterns;
    QString Element;
};
using TFormulaTerms = QList<TFormulaTerm>;

class TKrStatementCalculator {
public:
    TKrStatementCalculator() = delete;

    static TKrStatementAccounts Accounts(const QList<TKrAccount>& AAccounts, const TKrTurnovers& ATurnovers,
                                         TKrStatementStructure AStructure);
    // The marker of the other side for a settlement marker of the dictionary (receivables against the
    // liabilities of the same kind), empty for a marker that has none.
    static QString CounterMarker(TKrMarkerDictionary ADictionary, const QString& AMarker);
    static TFormulaTerms ParseFormula(const QString& AFormula);
    static QStringList MarkerPatterns(const QString& AFormula);
    static bool MatchesMarkerPattern(const QString& APattern, const QString& AMarker);
    // Exact code or a prefix ending in "*".
    static bool PatternMatches(const QString& APattern, const QString& AText);
    static bool PrefixMatches(const QString& APrefix, const QString& AText);
    static QList<Currency> Evaluate(const TKrStatementPositions& APositions, const TKrStatementAccounts& AAccounts,
                                    Currency ANetResult, const QList<Currency>& ACorrections);
    static QString NetResultElement(const TKrStatementPositions& APositions);
    static Currency NetResult(TKrStatementStructure AStructure, TKrStatementPart APart,
                              const TKrStatementAccounts& AAccounts);
    static TKrStatementLines Lines(TKrStatementStructure AStructure, TKrStatementPart APart,
                                   const TKrStatementAccounts& AAccounts, const TKrStatementAccounts& APreviousAccounts,
                                   Currency ANetResult, Currency APreviousNetResult);
    static void Adjustments(TKrStatementLines& ALines, Currency ANetResultAdjustment);
    static QString CheckDefinition(TKrStatementStructure AStructure, TKrStatementPart APart);
    // The check of given positions; CheckDefinition runs it over a part of the tables.
    static QString CheckPositions(const TKrStatementPositions& APositions);
    static TKrStatementIssues Check(TKrStatementStructure AStructure, TKrStatementPart AIncomePart,
                                    const TKrStatementLines& ABalance, const TKrStatementLines& AIncome,
                                    const TKrStatementAccounts& AAccounts, bool AHasPrevious);
    // Whole thousands, halves away from zero.
    static std::int64_t RoundToThousands(Currency AAmount);
    // The lines with every amount in whole thousands (as złoty) so that the sub-positions that make up
    // their parent still add up to it: the difference of rounding goes to the largest of them.
    static TKrStatementLines InThousands(const TKrStatementLines& ALines);
    static QString AmountText(Currency AAmount);
};
