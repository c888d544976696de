/*
 * Computes the extra parts of the statement from formulas over accounts, cash movements, the net
 * result and tax amounts, and checks the results. CalculatePart takes the positions of a part and
 * evaluates them for the current and the previous year; evaluation parses a formula into terms,
 * picks accounts through Matches and follows references between positions recursively.
 * CashFlowsFrom prepares the cash items that the inflow and outflow terms read, so it belongs
 * before the evaluation. ApplyCorrections sends manual corrections through the same formulas, and
 * the Check methods compare finished lines with each other and with the balance sheet, net result
 * or tax data. Bad formulas and cycles surface as EKrStatementError, which CheckDefinitions turns
 * into a message.
 */
#include "ledger/statements/uKrStatementExtraCalculator.h"

#include "ledger/core/uKr.h"
#include "ledger/statements/uKrStatementEvaluation.h"
#include "ledger/statements/uKrStatementExtraDefinitions.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

// Restricted to A-Z, so a letter such as „Ł” is not part of a function name, which QChar::isUpper
// would allow.
bool KrExtraIsUpper(QChar AChar) { return AChar >= u'A' && AChar <= u'Z'; }
bool KrExtraIsDigit(QChar AChar) { return AChar >= u'0' && AChar <= u'9'; }

EKrStatementError KrExtraFormulaError(const QString& AFormula, const QString& AText)
{
    // AText is joined on after formatting, so a percent sign in it is not taken for a placeholder.
    return EKrStatementError(Format(QStringLiteral("Formuła „%s”: "), AFormula) + AText);
}

// Only the positive (+1) or the negative (-1) part of a sum.
Currency KrExtraPartOf(Currency ASum, int APart)
{
    // APart 0 passes the sum through. A sum of -50 gives 0 for +1 and -50 for -1: the negative
    // part keeps its sign.
    if (APart > 0 && ASum < Currency())
        return {};
    if (APart < 0 && ASum > Currency())
        return {};
    return ASum;
}

class TKrExtraEvaluation : public TKrPositionEvaluation<TKrExtraEvaluation> {
public:
    // AData and ACorrections are held by reference and must outlive the evaluation.
    TKrExtraEvaluation(const TKrStatementPositions& APositions, const TKrStatementExtraData& AData,
                       const QList<Currency>& ACorrections)
        : TKrPositionEvaluation(APositions, ACorrections), FData(AData)
    {
    }

private:
    // The base calls the private Compute through a cast to this class.
    friend class TKrPositionEvaluation<TKrExtraEvaluation>;

    // Adds one figure of the accounts that match the argument. The positive or negative part is
    // taken from the finished sum, not account by account: balances of 100 and -30 give 70 for +1
    // and 0 for -1.
    Currency AccountSum(const TExtraTerm& ATerm) const
    {
        Currency sum;
        for (const TKrStatementAccount& a : FData.Accounts) {
            if (!TKrStatementExtraCalculator::Matches(ATerm.Argument, a.Number, a.Marker))
                continue;
            switch (ATerm.Kind) {
            case etkOpening:
                // The opening balance is derived by taking the year's movement off the closing
                // one: a balance of 120 after a turnover of 20 opened at 100.
                sum += a.Balance - a.Turnover;
                break;
            case etkClosing:
                sum += a.Balance;
                break;
            case etkDebit:
                sum += a.Debit;
                break;
            // Stands for etkCredit, the one remaining kind that TermValue sends here.
            default:
                sum += a.Credit;
                break;
            }
        }
        return KrExtraPartOf(sum, ATerm.Part);
    }

    // ATerm.Part is not looked at, because ParseTerms rejects a part on PW and PR.
    Currency CashSum(const TExtraTerm& ATerm) const
    {
        Currency sum;
        for (const TKrStatementCashItem& c : FData.CashItems)
            if (TKrStatementExtraCalculator::Matches(ATerm.Argument, c.AccountNumber, c.Marker))
                sum += ATerm.Kind == etkInflow ? c.Inflow : c.Outflow;
        return sum;
    }

    // The unsigned value of one term; Compute applies the sign. CH and @ go back through Value,
    // which values the referenced position first if needed and detects cycles, so the order of the
    // positions does not matter.
    Currency TermValue(const TKrStatementPosition& APosition, const TExtraTerm& ATerm)
    {
        switch (ATerm.Kind) {
        case etkChildren: {
            Currency sum;
            // An element without children yields an empty list and so a sum of zero.
            for (int child : FChildren.value(APosition.Element))
                sum += Value(child);
            return sum;
        }
        case etkPosition: {
            const auto at = FIndex.constFind(ATerm.Argument);
            if (at == FIndex.constEnd())
                throw EKrStatementError(Format(QStringLiteral("Formuła pozycji %s odwołuje się do nieznanej pozycji %s."),
                                               APosition.Element, ATerm.Argument));
            return Value(*at);
        }
        case etkNet:
            return FData.NetResult;
        case etkProfit:
            // The net result is split between two kinds, and the loss stays negative: with -500,
            // ZN is 0 and SN is -500, so ZN + SN equals RZIS.
            return FData.NetResult > Currency() ? FData.NetResult : Currency();
        case etkLoss:
            return FData.NetResult < Currency() ? FData.NetResult : Currency();
        case etkOpening:
        case etkClosing:
        case etkDebit:
        case etkCredit:
            return AccountSum(ATerm);
        case etkInflow:
        case etkOutflow:
            return CashSum(ATerm);
        case etkTax:
            // Without tax amounts the term counts as zero, and CheckTax reports that they are
            // missing.
            return FData.HasTax ? FData.Tax.ValueOf(ATerm.Argument) : Currency();
        case etkConstant:
            return ATerm.Value;
        }
        return {};
    }

    // A position is its own correction plus its signed terms. Since parents read this value
    // through CH, a correction moves up by itself: children worth 30 and a correction of 10 give
    // the parent 40. A container stays at zero, and its correction is not read.
    Currency Compute(int AIndex, const TKrStatementPosition& p)
    {
        Currency result;
        if (!p.Container) {
            result = Correction(AIndex);
            for (const TExtraTerm& t : TKrStatementExtraCalculator::ParseTerms(p.Formula)) {
                const Currency v = TermValue(p, t);
                result += t.Sign < 0 ? -v : v;
            }
        }
        return result;
    }

    const TKrStatementExtraData& FData;
};

// A share of an entry: the whole amount when the cash covers the counter total, else the proportion.
Currency KrExtraShare(Currency AAmount, Currency ACash, Currency AOther)
{
    // AOther must not be zero, since it is the divisor below; the caller tests that. An entry of
    // 60 out of a counter total of 100 gets 30 when the cash is 50, and the full 60 when the cash
    // is 150, because a share is not scaled up. With opposite signs the proportion is used
    // whatever the sizes, so the share turns its sign.
    const bool sameSign = (ACash > Currency()) == (AOther > Currency());
    if (ACash.Abs() >= AOther.Abs() && sameSign)
        return AAmount;
    return RoundAmount(Currency::MulDiv(AAmount, ACash.Raw(), AOther.Raw(), TRoundingMode::HalfAwayFromZero));
}

// The index of the non-zero share with the largest absolute value (the first on ties), or -1.
int KrExtraLargestShare(const QList<Currency>& AShares)
{
    int best = -1;
    // The strict comparison keeps the earlier share on a tie, which makes the place of a rounding
    // difference repeatable.
    for (int i = 0; i < AShares.size(); ++i)
        if (!AShares.at(i).IsZero() && (best < 0 || AShares.at(i).Abs() > AShares.at(best).Abs()))
            best = i;
    return best;
}

Currency KrExtraValueOf(const TKrStatementLines& ALines, const char* AElement)
{
    return TKrStatementLineArrayHelper::ValueOf(ALines, QString::fromLatin1(AElement));
}

Currency KrExtraPreviousOf(const TKrStatementLines& ALines, const char* AElement)
{
    return TKrStatementLineArrayHelper::PreviousOf(ALines, QString::fromLatin1(AElement));
}

} // namespace

int TKrStatementCashItemArrayHelper::IndexOf(const TKrStatementCashItems& A, const QString& AAccountNumber)
{
    for (int i = 0; i < A.size(); ++i)
        if (A.at(i).AccountNumber == AAccountNumber)
            return i;
    return -1;
}

// Reads the formula from left to right into signed terms and throws at the first thing it cannot
// read. For "SO+(#2*)-CH" the name SO is followed by "+(", which sets Part to 1, the argument
// becomes "#2*", and the "-" then gives the children term the sign -1. An empty formula gives no
// terms.
TExtraTerms TKrStatementExtraCalculator::ParseTerms(const QString& AFormula)
{
    QString f = AFormula;
    // Blanks go everywhere, also inside arguments, so the character positions in the messages
    // count without them.
    f.remove(u' ');
    TExtraTerms r;
    int sign = 1;
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f.at(i);
        if (c == u'+' || c == u'-') {
            // The sign is kept for the term that follows.
            sign = c == u'+' ? 1 : -1;
            ++i;
            continue;
        }
        TExtraTerm t;
        t.Sign = sign;
        if (c == u'@') {
            // The element runs to the next sign, so an element name cannot contain "+" or "-".
            qsizetype end = i + 1;
            while (end < f.size() && f.at(end) != u'+' && f.at(end) != u'-')
                ++end;
            t.Kind = etkPosition;
            t.Argument = f.mid(i + 1, end - i - 1);
            if (t.Argument.isEmpty())
                throw KrExtraFormulaError(AFormula, QStringLiteral("brak elementu po „@”."));
            i = end;
        } else if (KrExtraIsDigit(c)) {
            qsizetype end = i;
            while (end < f.size() && (KrExtraIsDigit(f.at(end)) || f.at(end) == u'.'))
                ++end;
            // The constants are written with "." whatever the user's locale.
            if (!Currency::TryFromString(f.mid(i, end - i), t.Value) || f.mid(i, end - i).count(u'.') > 1)
                throw KrExtraFormulaError(AFormula, Format(QStringLiteral("nieznany składnik od znaku %d."),
                                                           static_cast<int>(i + 1)));
            t.Kind = etkConstant;
            i = end;
        } else if (KrExtraIsUpper(c)) {
            qsizetype end = i;
            while (end < f.size() && KrExtraIsUpper(f.at(end)))
                ++end;
            const QString name = f.mid(i, end - i);
            i = end;
            // A sign directly after a name belongs to the name only if a bracket follows it. In
            // "SO-(...)" it selects the negative part; in "CH-SO(...)" it is left for the next
            // round as the sign of SO.
            if (i + 1 < f.size() && (f.at(i) == u'+' || f.at(i) == u'-') && f.at(i + 1) == u'(') {
                t.Part = f.at(i) == u'+' ? 1 : -1;
                ++i;
            }
            if (i < f.size() && f.at(i) == u'(') {
                // The first closing bracket ends the argument, so brackets cannot be nested.
                const qsizetype close = f.indexOf(u')', i);
                if (close < 0)
                    throw KrExtraFormulaError(AFormula, QStringLiteral("brak nawiasu zamykającego."));
                // Names that need an argument. CH, RZIS, ZN and SN are written bare and handled
                // below; with a bracket they end up as an unknown function.
                static const QHash<QString, TExtraTermKind> functions = {
                    {QStringLiteral("SO"), etkOpening}, {QStringLiteral("SZ"), etkClosing},
                    {QStringLiteral("OW"), etkDebit},   {QStringLiteral("OM"), etkCredit},
                    {QStringLiteral("PW"), etkInflow},  {QStringLiteral("PR"), etkOutflow},
                    {QStringLiteral("T"), etkTax}};
                const auto at = functions.constFind(name);
                if (at == functions.constEnd())
                    throw KrExtraFormulaError(AFormula, Format(QStringLiteral("nieznana funkcja %s."), name));
                t.Kind = *at;
                // The other functions ignore Part when valued, so it is refused here instead of
                // having no effect.
                if (t.Part != 0 && t.Kind != etkOpening && t.Kind != etkClosing && t.Kind != etkDebit && t.Kind != etkCredit)
                    throw KrExtraFormulaError(AFormula, QStringLiteral("część dodatnia / ujemna tylko dla SO, SZ, OW, OM."));
                t.Argument = f.mid(i + 1, close - i - 1);
                i = close + 1;
            } else if (name == u"CH") {
                t.Kind = etkChildren;
            } else if (name == u"RZIS") {
                t.Kind = etkNet;
            } else if (name == u"ZN") {
                t.Kind = etkProfit;
            } else if (name == u"SN") {
                t.Kind = etkLoss;
            } else {
                throw KrExtraFormulaError(AFormula, Format(QStringLiteral("nieznany składnik %s."), name));
            }
        } else {
            throw KrExtraFormulaError(AFormula, Format(QStringLiteral("nieznany składnik od znaku %d."),
                                                       static_cast<int>(i + 1)));
        }
        r.append(t);
        // A sign holds for one term; the next starts as positive again.
        sign = 1;
    }
    return r;
}

// One condition without its "!". "*" accepts anything, even an empty marker; "#" switches from the
// marker to the account number, so "#201" needs exactly that number and "#20*" takes 201 as well
// as 202. The rest is a marker pattern, with the same meaning as in the base parts.
bool TKrStatementExtraCalculator::MatchesCondition(const QString& ACondition, const QString& AAccountNumber,
                                                   const QString& AMarker)
{
    if (ACondition == u"*")
        return true;
    if (ACondition.startsWith(u'#')) {
        const QString rest = ACondition.mid(1);
        // The test for an empty number matters for "#*": an empty prefix fits every string, and an
        // entry without an account number must not match.
        if (rest.endsWith(u'*'))
            return !AAccountNumber.isEmpty() && AAccountNumber.startsWith(rest.left(rest.size() - 1));
        return AAccountNumber == rest;
    }
    return TKrStatementCalculator::MatchesMarkerPattern(ACondition, AMarker);
}

// Alternatives are parted by ";" and the conditions within one by "&", so "&" binds tighter. With
// "#2*&!#201*" account 202 passes both conditions, while 201 passes the first and fails the
// negated second.
bool TKrStatementExtraCalculator::Matches(const QString& AConditions, const QString& AAccountNumber,
                                          const QString& AMarker)
{
    for (const QString& alternative : AConditions.split(u';')) {
        const QString alt = alternative.trimmed();
        // Empty alternatives are skipped, so an empty argument matches no account at all.
        if (alt.isEmpty())
            continue;
        bool all = true;
        for (QString condition : alt.split(u'&')) {
            const bool negated = condition.startsWith(u'!');
            if (negated)
                condition.remove(0, 1);
            // A condition fails when its result equals its negation flag: matched though negated,
            // or not matched though plain. An empty condition, left by "&&" or a lone "!", fails
            // the alternative also when negated.
            if (condition.isEmpty() || MatchesCondition(condition, AAccountNumber, AMarker) == negated) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

// ACorrections runs parallel to APositions; missing entries at its end count as zero, so an empty
// list means no corrections. Throws on a cycle, an unknown reference or an unreadable formula. The
// evaluation object keeps references to the arguments and lives no longer than this expression.
QList<Currency> TKrStatementExtraCalculator::Evaluate(const TKrStatementPositions& APositions,
                                                      const TKrStatementExtraData& AData,
                                                      const QList<Currency>& ACorrections)
{
    return TKrExtraEvaluation(APositions, AData, ACorrections).Run();
}

// Derives inflows and outflows per counter account from the entries of documents that touch cash.
// Within a document cash debits are spread over the credited counter entries as receipts, and cash
// credits over the debited ones as payments. What the shares leave over goes to the largest share,
// and the results are added up by account number across documents.
TKrStatementCashItems TKrStatementExtraCalculator::CashFlowsFrom(const TKrStatementCashEntries& AEntries)
{
    QList<int> order(AEntries.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indexes, so the entries stay untouched. Stability keeps the given order inside a
    // document, on which ties between shares and the order of the items depend.
    std::stable_sort(order.begin(), order.end(),
                     [&](int A, int B) { return AEntries.at(A).DocumentId < AEntries.at(B).DocumentId; });

    TKrStatementCashItems items;
    QHash<QString, int> itemOf;
    for (qsizetype from = 0; from < order.size();) {
        // The entries from "from" up to but not including "to" belong to one document.
        qsizetype to = from;
        while (to < order.size() && AEntries.at(order.at(to)).DocumentId == AEntries.at(order.at(from)).DocumentId)
            ++to;
        Currency cashDebit, cashCredit, otherDebit, otherCredit;
        for (qsizetype k = from; k < to; ++k) {
            // The nested choice picks one of the four totals as the target of the addition.
            const TKrStatementCashEntry& e = AEntries.at(order.at(k));
            (e.IsCash ? (e.Debit ? cashDebit : cashCredit) : (e.Debit ? otherDebit : otherCredit)) += e.Amount;
        }
        // Both totals are zero when the document has no cash entry, but also when its cash entries
        // cancel out on each side.
        if (cashDebit.IsZero() && cashCredit.IsZero()) {
            from = to;
            continue;
        }
        // These three lists run in parallel: index k is the same counter entry in all of them.
        QList<int> entries;
        QList<Currency> receipts, payments;
        for (qsizetype k = from; k < to; ++k) {
            const TKrStatementCashEntry& e = AEntries.at(order.at(k));
            if (e.IsCash)
                continue;
            Currency receipt, payment;
            // Cash received has its source on the credit side. The test for zero protects the
            // division in KrExtraShare, as does the one for payments.
            if (!e.Debit && !otherCredit.IsZero())
                receipt = KrExtraShare(e.Amount, cashDebit, otherCredit);
            if (e.Debit && !otherDebit.IsZero())
                payment = KrExtraShare(e.Amount, cashCredit, otherDebit);
            entries.append(order.at(k));
            receipts.append(receipt);
            payments.append(payment);
        }
        const Currency receiptSum = std::accumulate(receipts.begin(), receipts.end(), Currency());
        const Currency paymentSum = std::accumulate(payments.begin(), payments.end(), Currency());
        // The net cash movement that the shares do not explain. Cash debits of 120 and credits of
        // 20 against a counter credit of 100 leave (120 - 100) - (20 - 0) = 0, so a transfer
        // between cash accounts does not appear as a flow. Rounded proportions can leave a rest:
        // cash of 100 over three credits of 50 gives shares of 33.33..., which need not add up to
        // 100 once rounded.
        const Currency difference = (cashDebit - receiptSum) - (cashCredit - paymentSum);
        if (!difference.IsZero()) {
            // Receipts take the difference if there are any. Otherwise payments take it with the
            // opposite sign, since a higher payment lowers the net movement.
            if (!receiptSum.IsZero()) {
                const int at = KrExtraLargestShare(receipts);
                if (at >= 0)
                    receipts[at] += difference;
            } else {
                const int at = KrExtraLargestShare(payments);
                if (at >= 0)
                    payments[at] -= difference;
            }
        }
        for (int k = 0; k < entries.size(); ++k) {
            // An entry without a share must not create an item for its account.
            if (receipts.at(k).IsZero() && payments.at(k).IsZero())
                continue;
            const TKrStatementCashEntry& e = AEntries.at(entries.at(k));
            auto at = itemOf.constFind(e.AccountNumber);
            if (at == itemOf.constEnd()) {
                // The size before the append is the index the new item will get, so the insertion
                // has to come first. The marker of an item is that of the first entry that created
                // it.
                at = itemOf.insert(e.AccountNumber, static_cast<int>(items.size()));
                items.append(TKrStatementCashItem{e.AccountNumber, e.Marker, {}, {}});
            }
            items[*at].Inflow += receipts.at(k);
            items[*at].Outflow += payments.at(k);
        }
        from = to;
    }
    return items;
}

// Both years are valued with the same positions, so index i means the same position in both lists.
// Corrections are left out here; ApplyCorrections adds their effect to the lines afterwards.
TKrStatementLines TKrStatementExtraCalculator::CalculatePart(TKrStatementStructure AStructure, TKrStatementPart APart,
                                                            const TKrStatementExtraData& AData,
                                                            const TKrStatementExtraData& APrevious)
{
    const TKrStatementPositions positions = ExtraPositions(AStructure, APart);
    const QList<Currency> current = Evaluate(positions, AData, {});
    const QList<Currency> previous = Evaluate(positions, APrevious, {});
    TKrStatementLines r;
    for (int i = 0; i < positions.size(); ++i) {
        TKrStatementLine l;
        l.Position = positions.at(i);
        l.Computed = current.at(i);
        l.Previous = previous.at(i);
        r.append(l);
    }
    return r;
}

// Fills Adjustment with the effect of the manual corrections. With empty data the account and cash
// terms give zero, while corrections still travel along CH and @: a correction of 10 on a child
// shows as 10 on the child and on a parent with the formula CH. ALines must be the complete part,
// because a reference to an absent position throws.
void TKrStatementExtraCalculator::ApplyCorrections(TKrStatementLines& ALines)
{
    TKrStatementPositions positions;
    QList<Currency> corrections;
    for (const TKrStatementLine& l : ALines) {
        positions.append(l.Position);
        corrections.append(l.Correction);
    }
    const QList<Currency> values = Evaluate(positions, TKrStatementExtraData(), corrections);
    for (int i = 0; i < ALines.size(); ++i)
        ALines[i].Adjustment = values.at(i);
}

// Returns the text of the first problem, or an empty string if none is found. The checks of single
// formulas run first, so that the evaluation at the end has to look for cycles only among
// references that exist.
QString TKrStatementExtraCalculator::CheckDefinitions(TKrStatementStructure AStructure, TKrStatementPart APart)
{
    if (!KrStatementPartIsExtra(APart))
        return QStringLiteral("Część nie jest częścią dodatkową sprawozdania.");
    TKrStatementPositions positions;
    try {
        // Building the positions can itself throw, and the caller expects a text rather than an
        // exception.
        positions = ExtraPositions(AStructure, APart);
    } catch (const EKrStatementError& e) {
        return e.Message();
    }
    if (positions.isEmpty())
        return QStringLiteral("Brak pozycji definicji.");
    // Collected up front, because a parent or a reference may point to a later row.
    QSet<QString> elements;
    for (const TKrStatementPosition& p : positions)
        elements.insert(p.Element);
    static const QStringList letters = KrStatementTaxLetters();
    for (const TKrStatementPosition& p : positions) {
        if (!p.Parent.isEmpty() && !elements.contains(p.Parent))
            return Format(QStringLiteral("Pozycja %s: brak pozycji nadrzędnej %s."), p.Element, p.Parent);
        // Compute does not read the formula of a container, so one written there would have no
        // effect and is reported.
        if (p.Container) {
            if (!p.Formula.isEmpty())
                return Format(QStringLiteral("Pozycja grupująca %s ma formułę."), p.Element);
            continue;
        }
        if (p.Formula.trimmed().isEmpty())
            return Format(QStringLiteral("Pozycja %s bez formuły."), p.Element);
        // ParseTerms takes whatever stands between the brackets, so a brace inside an argument
        // would pass as a marker pattern; it has to be caught here.
        if (p.Formula.contains(u'{'))
            return Format(QStringLiteral("Pozycja %s: grupa kont bez wzorów."), p.Element);
        TExtraTerms terms;
        try {
            terms = ParseTerms(p.Formula);
        } catch (const EKrStatementError& e) {
            return Format(QStringLiteral("Pozycja %s: %s"), p.Element, e.Message());
        }
        for (const TExtraTerm& t : terms) {
            // A leaf has nothing to add up, so CH would quietly give zero.
            if (t.Kind == etkChildren && p.Leaf)
                return Format(QStringLiteral("Pozycja %s bez podpozycji ma formułę CH."), p.Element);
            if (t.Kind == etkPosition && !elements.contains(t.Argument))
                return Format(QStringLiteral("Pozycja %s: odwołanie do nieznanej pozycji %s."), p.Element, t.Argument);
            // The letter is looked up as an argument of T(...), and a wrong one would not be
            // noticed by the parser.
            if (t.Kind == etkTax && !letters.contains(t.Argument))
                return Format(QStringLiteral("Pozycja %s: nieznana pozycja podatku %s."), p.Element, t.Argument);
        }
    }
    try {
        // A trial run whose amounts do not matter. It values all positions and follows their
        // references, so a cycle ends in an exception.
        Evaluate(positions, TKrStatementExtraData(), {});
    } catch (const EKrStatementError& e) {
        return e.Message();
    }
    return {};
}

// Compares the cash flow lines among themselves and with the net result. Breaks within the current
// year are errors, while differences that involve the previous year and manual corrections are
// reported as non-errors. Without lines there is nothing to check and the list stays empty.
TKrStatementIssues TKrStatementExtraCalculator::CheckCashFlow(TKrStatementPart APart, const TKrStatementLines& ALines,
                                                              Currency ANetResult, bool AHasPrevious)
{
    TKrStatementIssues r;
    if (ALines.isEmpty())
        return r;
    const auto add = [&](bool AIsError, const QString& AText) { TKrStatementIssueArrayHelper::AddIssue(r, AIsError, AText); };
    const Currency d = KrExtraValueOf(ALines, "D");
    const Currency e = KrExtraValueOf(ALines, "E");
    const Currency f = KrExtraValueOf(ALines, "F");
    const Currency g = KrExtraValueOf(ALines, "G");
    if (d != e)
        add(true, Format(QStringLiteral("Rachunek przepływów: przepływy pieniężne netto razem (D) %s różnią się od "
                                        "bilansowej zmiany stanu środków pieniężnych (E) %s o %s - sprawdź znaczniki "
                                        "S_12_1 kont i korekty pozycji."),
                         FormatAmount(d), FormatAmount(e), FormatAmount(d - e)));
    // Opening cash plus the net flow must give closing cash: with F at 50 and D at 30, G has to be
    // 80.
    if (d + f != g)
        add(true, Format(QStringLiteral("Rachunek przepływów: środki pieniężne na koniec okresu (G) %s różnią się od "
                                        "stanu na początek (F) %s powiększonego o przepływy netto (D) %s."),
                         FormatAmount(g), FormatAmount(f), FormatAmount(d)));
    // The indirect variant starts from the net result, so A_I is compared just there.
    if (APart == kspCashFlowIndirect) {
        const Currency a1 = KrExtraValueOf(ALines, "A_I");
        if (a1 != ANetResult)
            add(true, Format(QStringLiteral("Rachunek przepływów: zysk (strata) netto (A.I) %s różni się od wyniku netto "
                                            "rachunku zysków i strat %s."),
                             FormatAmount(a1), FormatAmount(ANetResult)));
    }
    if (AHasPrevious) {
        const Currency pd = KrExtraPreviousOf(ALines, "D");
        const Currency pe = KrExtraPreviousOf(ALines, "E");
        if (pd != pe)
            add(false, Format(QStringLiteral("Rachunek przepływów roku poprzedniego: przepływy netto razem (D) %s, "
                                             "bilansowa zmiana stanu środków pieniężnych (E) %s."),
                              FormatAmount(pd), FormatAmount(pe)));
        const Currency pg = KrExtraPreviousOf(ALines, "G");
        // A zero closing balance of the previous year is not compared, so a year without figures
        // raises no issue.
        if (!pg.IsZero() && pg != f)
            add(false, Format(QStringLiteral("Rachunek przepływów: środki pieniężne na początek okresu %s różnią się od "
                                             "stanu na koniec roku poprzedniego %s."),
                              FormatAmount(f), FormatAmount(pg)));
    }
    CorrectionIssues(r, ALines);
    return r;
}

// Ties the statement of changes in equity to the balance sheet: the closing equity must equal
// Pasywa_A, or an error is added. The opening figure and the single funds raise non-errors. An
// empty part is skipped.
TKrStatementIssues TKrStatementExtraCalculator::CheckEquity(const TKrStatementLines& AEquity,
                                                            const TKrStatementLines& ABalance, bool AHasPrevious)
{
    TKrStatementIssues r;
    if (AEquity.isEmpty())
        return r;
    const Currency closing = KrExtraValueOf(AEquity, "II");
    const Currency balance = KrExtraValueOf(ABalance, "Pasywa_A");
    if (closing != balance)
        TKrStatementIssueArrayHelper::AddIssue(
            r, true,
            Format(QStringLiteral("Zestawienie zmian w kapitale: kapitał (fundusz) własny na koniec okresu (II) %s różni "
                                  "się od kapitału (funduszu) własnego w bilansie (pasywa A) %s o %s."),
                   FormatAmount(closing), FormatAmount(balance), FormatAmount(closing - balance)));
    if (AHasPrevious) {
        // The opening equity of this year is held against the previous year's column of the
        // balance sheet, not against a column of its own part.
        const Currency opening = KrExtraValueOf(AEquity, "I");
        const Currency previous = KrExtraPreviousOf(ABalance, "Pasywa_A");
        if (opening != previous)
            TKrStatementIssueArrayHelper::AddIssue(
                r, false,
                Format(QStringLiteral("Zestawienie zmian w kapitale: kapitał (fundusz) własny na początek okresu (I) %s "
                                      "różni się od kapitału w bilansie roku poprzedniego %s."),
                       FormatAmount(opening), FormatAmount(previous)));
    }
    // In each row stand the opening, the changes and the closing of one item: 100 with changes of
    // -20 must close at 80.
    static const char* const triples[][3] = {
        {"IA_1", "IA_1_1", "IA_1_2"}, {"IA_2", "IA_2_1", "IA_2_2"}, {"IA_3", "IA_3_1", "IA_3_2"}, {"IA_4", "IA_4_1", "IA_4_2"}};
    for (const auto& t : triples) {
        const Currency opening = KrExtraValueOf(AEquity, t[0]);
        const Currency changes = KrExtraValueOf(AEquity, t[1]);
        const Currency end = KrExtraValueOf(AEquity, t[2]);
        if (opening + changes == end)
            continue;
        const int at = TKrStatementLineArrayHelper::IndexOf(AEquity, QString::fromLatin1(t[2]));
        // If the closing line is absent, the bare element serves as its name in the message.
        const QString name = at < 0 ? QString::fromLatin1(t[2]) : AEquity.at(at).DisplayName();
        TKrStatementIssueArrayHelper::AddIssue(
            r, false,
            Format(QStringLiteral("Zestawienie zmian w kapitale: %s %s różni się od stanu na początek %s powiększonego o "
                                  "zmiany %s."),
                   name, FormatAmount(end), FormatAmount(opening), FormatAmount(changes)));
    }
    CorrectionIssues(r, AEquity);
    return r;
}

// Looks for gaps in the income tax settlement; what it finds is added as non-errors. Missing tax
// amounts do not end the check, since the lines may have been filled by corrections.
TKrStatementIssues TKrStatementExtraCalculator::CheckTax(const TKrStatementLines& ALines, bool AHasTax,
                                                         const TKrStatementTaxData& ATax)
{
    TKrStatementIssues r;
    if (ALines.isEmpty())
        return r;
    if (!AHasTax) {
        QString text = QStringLiteral("Rozliczenie podatku dochodowego: brak kwot z modułu CIT");
        // The information that came with the tax data is added in brackets when there is any.
        if (!ATax.Info.isEmpty())
            text += QStringLiteral(" (") + ATax.Info + u')';
        text += QStringLiteral(" - wpisz kwoty pozycji B-K korektą (\u201EKorekta / rok poprzedni...\u201D).");
        TKrStatementIssueArrayHelper::AddIssue(r, false, text);
    }
    // Puts the line amounts back into the form of tax data, so that ComputedBase can be applied to
    // what the statement shows. The order of the letters is tied to the element numbers: the first
    // letter reads P_ID_1, the second P_ID_2.
    TKrStatementTaxData lines;
    const QStringList letters = KrStatementTaxLetters();
    for (int n = 0; n < letters.size(); ++n)
        lines.SetValue(letters.at(n), TKrStatementLineArrayHelper::ValueOf(ALines, QStringLiteral("P_ID_%1").arg(n + 1)));
    const Currency computed = lines.ComputedBase();
    // A difference of up to 9999 raw units in either direction is accepted; 10000 is reported.
    if ((lines.TaxBase - computed).Abs() > Currency::FromRaw(9999))
        TKrStatementIssueArrayHelper::AddIssue(
            r, false,
            Format(QStringLiteral("Rozliczenie podatku dochodowego: podstawa opodatkowania (J) %s różni się od "
                                  "A - B - C + D + E + F - G - H + I = %s."),
                   FormatAmount(lines.TaxBase), FormatAmount(computed)));
    // Compared only when tax amounts exist, as there is otherwise no gross result from the CIT
    // module to set against the line.
    if (AHasTax && ATax.GrossResult != lines.GrossResult)
        TKrStatementIssueArrayHelper::AddIssue(
            r, false,
            Format(QStringLiteral("Rozliczenie podatku dochodowego: zysk (strata) brutto w module CIT %s różni się od "
                                  "zysku brutto rachunku zysków i strat %s (np. dokumenty w buforze, konta bez kategorii "
                                  "podatkowej) - różnica w pozycji I."),
                   FormatAmount(ATax.GrossResult), FormatAmount(lines.GrossResult)));
    CorrectionIssues(r, ALines);
    return r;
}

// Lists the corrections entered by hand, with their notes, so they stay visible beside the other
// issues. It looks at Correction and not Adjustment, so a parent that merely receives the effect
// of a corrected child is not listed.
void TKrStatementExtraCalculator::CorrectionIssues(TKrStatementIssues& AIssues, const TKrStatementLines& ALines)
{
    for (const TKrStatementLine& l : ALines)
        if (!l.Correction.IsZero())
            TKrStatementIssueArrayHelper::AddIssue(
                AIssues, false,
                Format(QStringLiteral("%s, pozycja %s: korekta ręczna %s (%s)."), KrStatementPartCaption(l.Position.Part),
                       l.DisplayName(), FormatAmount(l.Correction), l.CorrectionNote));
}

QString TKrStatementExtraCalculator::FormatAmount(Currency AAmount)
{
    // Grouped thousands and two decimals. The checks compare the full amounts, so two figures that
    // differ further down can look the same in a message.
    return FormatCurr(QStringLiteral(",0.00"), AAmount);
}
