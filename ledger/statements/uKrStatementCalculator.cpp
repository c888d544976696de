/*
 * Turns account balances and turnovers into statement positions by running the formula of each
 * position, then checks and rounds the outcome. Accounts prepares the accounts with their markers,
 * Lines evaluates both years, and Adjustments runs the same formulas over manual corrections
 * alone. Check and InThousands work on the finished lines. RZIS terms take the net result as a
 * number passed in, so it has to be known (see NetResult) before lines that use it are computed.
 * Broken formulas surface as EKrStatementError, which CheckPositions turns into text.
 */
#include "ledger/statements/uKrStatementCalculator.h"

#include "ledger/statements/uKrStatementDefinitions.h"
#include "ledger/statements/uKrStatementEvaluation.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace {

// Removes plain spaces only; a tab stays in the text and makes ParseFormula fail.
QString KrCalcNoBlanks(const QString& AText)
{
    QString r = AText;
    r.remove(u' ');
    return r;
}

// These three classes let PrefixMatches see whether a numeral or letter run goes on past the
// prefix. Only I, V and X count as Roman digits.
bool KrCalcIsRoman(QChar AChar) { return AChar == u'I' || AChar == u'V' || AChar == u'X'; }
bool KrCalcIsDigit(QChar AChar) { return AChar >= u'0' && AChar <= u'9'; }
bool KrCalcIsLower(QChar AChar) { return AChar >= u'a' && AChar <= u'z'; }

// Codes beginning so lie in the assets group of their dictionary.
bool KrCalcIsAssetMarker(const QString& AMarker)
{
    return AMarker.startsWith(u"BA") || AMarker.startsWith(u"B6A");
}
// A marker that is neither an asset nor a liability never switches sides in StatementMarker and is
// not accepted as a second marker in Accounts.
bool KrCalcIsLiabilityMarker(const QString& AMarker)
{
    return AMarker.startsWith(u"BP") || AMarker.startsWith(u"B6P");
}

// Receivables and liabilities of the same kind; a settlement account's balance on the wrong side of its marker
// goes to the other one.
struct TKrCalcMarkerPair {
    TKrMarkerDictionary Dictionary;
    const char16_t* Asset;
    const char16_t* Liability;
    // Only the liability goes over to the asset: the asset already pairs with another liability.
    bool OneWay = false;
};
// CounterMarker takes the first row that fits, so an asset should have one two-way row. Further
// liabilities of the same asset are one-way: BPBIII3e leads to BABII3a_D12, while BABII3a_D12
// leads to BPBIII3d_D12.
const TKrCalcMarkerPair KrCalcMarkerPairs[] = {
    {kmdOther, u"BABII1a_D12", u"BPBIII1a_D12"}, {kmdOther, u"BABII1a_P12", u"BPBIII1a_P12"},
    {kmdOther, u"BABII1b", u"BPBIII1b"},         {kmdOther, u"BABII2a_D12", u"BPBIII2a_D12"},
    {kmdOther, u"BABII2a_P12", u"BPBIII2a_P12"}, {kmdOther, u"BABII2b", u"BPBIII2b"},
    {kmdOther, u"BABII3a_D12", u"BPBIII3d_D12"}, {kmdOther, u"BABII3a_P12", u"BPBIII3d_P12"},
    {kmdOther, u"BABII3b", u"BPBIII3g"},         {kmdOther, u"BABII3c_W", u"BPBIII3i"},
    {kmdOther, u"BABII3a_D12", u"BPBIII3e", true}, {kmdOther, u"BABII3c_W", u"BPBIII3h", true},
    {kmdNonProfit, u"B6ABII_W", u"B6PBIII"},
};

// Positions that hold what a company has (cash, stock, prepayments): below zero they mean a booking or a
// marker is wrong.
const char16_t* const KrCalcNonNegativeFamilies[] = {u"BABIII1c*", u"BABI*", u"BABIV*", u"BAAV2*", u"B6ABI*", u"B6ABIV*"};

// True only if every marker pattern of the formula lies in one of the families above; one pattern
// outside them, or no pattern at all (a plain CH), gives false. M(BABI*) qualifies,
// M(BABI*;BABII*) does not.
bool KrCalcCannotBeNegative(const QString& AFormula)
{
    const QStringList patterns = TKrStatementCalculator::MarkerPatterns(AFormula);
    if (patterns.isEmpty())
        return false;
    for (QString p : patterns) {
        // Without its star the pattern can be tested as if it were a marker: BABI* becomes BABI,
        // which family BABI* accepts, while BABII is refused because the numeral goes on.
        if (p.endsWith(u'*'))
            p.chop(1);
        bool inFamily = false;
        for (const char16_t* family : KrCalcNonNegativeFamilies)
            inFamily = inFamily || TKrStatementCalculator::MatchesMarkerPattern(QString::fromUtf16(family), p);
        if (!inFamily)
            return false;
    }
    return true;
}

// The values of the positions computed on demand, each once per evaluation.
class TKrBaseEvaluation : public TKrPositionEvaluation<TKrBaseEvaluation> {
public:
    TKrBaseEvaluation(const TKrStatementPositions& APositions, const TKrStatementAccounts& AAccounts,
                      Currency ANetResult, const QList<Currency>& ACorrections)
        : TKrPositionEvaluation(APositions, ACorrections), FAccounts(AAccounts), FNetResult(ANetResult)
    {
    }

private:
    // Compute is private, so the base template needs this to call it on the derived type.
    friend class TKrPositionEvaluation<TKrBaseEvaluation>;

    // Adds up the corrections of all descendants, not just the direct children. Compute needs it
    // for formulas without CH, where the values of the children are not part of the sum.
    Currency CorrectionsBelow(const QString& AElement) const
    {
        Currency r;
        for (int child : FChildren.value(AElement))
            r += Correction(child) + CorrectionsBelow(FPositions.at(child).Element);
        return r;
    }

    // Each account once, however many of the patterns it matches.
    Currency MarkersSum(const QStringList& APatterns, TKrStatementSide ASide) const
    {
        Currency r;
        // The match uses StatementMarker, not Marker, so an account whose balance is on the wrong
        // side is counted under its counter marker.
        for (const TKrStatementAccount& a : FAccounts)
            for (const QString& pattern : APatterns)
                if (TKrStatementCalculator::MatchesMarkerPattern(pattern, a.StatementMarker())) {
                    r += a.ValueFor(ASide);
                    break;
                }
        return r;
    }

    // Adds the signed terms of the formula; a blank formula counts as CH. Children and referred
    // positions are fetched through Value, so they may stand anywhere in the list and bring their
    // own corrections with them.
    Currency Compute(int AIndex, const TKrStatementPosition& p)
    {
        const QString formula = p.Formula.trimmed().isEmpty() ? QStringLiteral("CH") : p.Formula;
        Currency result;
        bool children = false;
        for (const TFormulaTerm& t : TKrStatementCalculator::ParseFormula(formula)) {
            Currency amount;
            switch (t.Kind) {
            case ftkMarkers:
                amount = MarkersSum(t.Patterns, p.Side);
                break;
            case ftkNetMarkers:
                amount = MarkersSum(t.Patterns, p.Side);
                // The floor applies to the whole term after summing, not to each account: 300 and
                // -500 give -200 and so 0, not 300.
                if (amount < Currency())
                    amount = Currency();
                break;
            case ftkChildren:
                children = true;
                for (int child : FChildren.value(p.Element))
                    amount += Value(child);
                break;
            case ftkPosition: {
                const auto at = FIndex.constFind(t.Element);
                // An unknown element stops the evaluation instead of counting as zero, which would
                // give a plausible but wrong total.
                if (at == FIndex.constEnd())
                    throw EKrStatementError(Format(QStringLiteral("Formuła pozycji %s odwołuje się do nieznanej pozycji %s."),
                                                   p.Element, t.Element));
                amount = Value(*at);
                break;
            }
            case ftkNetResult:
                amount = FNetResult;
                break;
            }
            result += t.Sign < 0 ? -amount : amount;
        }
        // With CH the corrections below are already inside the children's values, and adding them
        // again would double them. Without CH they would be lost, so they are added here: an own
        // correction of 10 and a child's of 5 raise an M(...) position by 15.
        if (!FCorrections.isEmpty()) {
            if (!children)
                result += CorrectionsBelow(p.Element);
            result += Correction(AIndex);
        }
        return result;
    }

    // Held by reference: the account list must outlive this object. Evaluate ensures that by
    // creating and running it within one expression.
    const TKrStatementAccounts& FAccounts;
    Currency FNetResult;
};

// The pointer leads into ALines and holds only while that list exists unchanged; null means the
// element is not there.
const TKrStatementLine* KrCalcLine(const TKrStatementLines& ALines, const QString& AElement)
{
    const int i = TKrStatementLineArrayHelper::IndexOf(ALines, AElement);
    return i < 0 ? nullptr : &ALines.at(i);
}

} // namespace

// Turnover is debit minus credit, so credit-side positions flip the sign to come out positive:
// revenue credited with 1000 has a turnover of -1000 and a value of 1000. A computed position gets
// zero from marker terms.
Currency TKrStatementAccount::ValueFor(TKrStatementSide ASide) const
{
    switch (ASide) {
    case kssAssets:
        return Balance;
    case kssLiabilities:
        return -Balance;
    case kssRevenue:
        return -Turnover;
    case kssCost:
        return Turnover;
    case kssComputed:
        break;
    }
    return {};
}

// Picks the side by the sign of the balance. A receivable with a balance of -200 moves to its
// counter marker, where ValueFor turns it into a liability of 200. A zero balance, or a blank
// counter marker, keeps the account's own marker.
QString TKrStatementAccount::StatementMarker() const
{
    if (CounterMarker.isEmpty())
        return Marker;
    if (Balance < Currency() && KrCalcIsAssetMarker(Marker))
        return CounterMarker;
    if (Balance > Currency() && KrCalcIsLiabilityMarker(Marker))
        return CounterMarker;
    return Marker;
}

// A blank result means the marker has no partner in this dictionary, and StatementMarker then
// leaves the account where it is.
QString TKrStatementCalculator::CounterMarker(TKrMarkerDictionary ADictionary, const QString& AMarker)
{
    for (const TKrCalcMarkerPair& p : KrCalcMarkerPairs) {
        if (p.Dictionary != ADictionary)
            continue;
        if (!p.OneWay && AMarker == QStringView(p.Asset))
            return QString::fromUtf16(p.Liability);
        if (AMarker == QStringView(p.Liability))
            return QString::fromUtf16(p.Asset);
    }
    return {};
}

TKrStatementAccounts TKrStatementCalculator::Accounts(const QList<TKrAccount>& AAccounts, const TKrTurnovers& ATurnovers,
                                                      TKrStatementStructure AStructure)
{
    const TKrMarkerDictionary dictionary = MarkerDictionaryFor(kmfS12_1, AStructure);
    // Parent accounts get no entry in the result, so a marker set on one has no effect on the
    // statement.
    const QSet<QString> parents = ParentAccountNumbers(AAccounts);
    QHash<QString, int> turnovers;
    // Stores positions in ATurnovers rather than copies; if an account number occurs twice, the
    // later row wins.
    for (int i = 0; i < ATurnovers.size(); ++i)
        turnovers.insert(ATurnovers.at(i).AccountNumber, i);
    TKrStatementAccounts r;
    for (const TKrAccount& a : AAccounts) {
        if (parents.contains(a.Number))
            continue;
        TKrStatementAccount s;
        s.Number = a.Number;
        s.Name = a.Name;
        s.Kind = a.Kind;
        s.Marker = NormalizeMarkerCode(dictionary, a.MarkerS12_1);
        s.CounterMarker = CounterMarker(dictionary, s.Marker);
        // A settlement account may name its other side itself.
        const QString second = NormalizeMarkerCode(dictionary, a.MarkerS12_2);
        const bool settlement = a.Settlement || a.Kind == kakAssetLiability || !s.CounterMarker.isEmpty();
        // The second marker replaces the partner from the pair table only if it exists in the
        // dictionary and lies on the opposite side. With two asset markers, for instance, the
        // table's partner stays.
        if (settlement && MarkerExists(dictionary, second)
            && ((KrCalcIsAssetMarker(s.Marker) && KrCalcIsLiabilityMarker(second))
                || (KrCalcIsLiabilityMarker(s.Marker) && KrCalcIsAssetMarker(second))))
            s.CounterMarker = second;
        // An account without a turnover row is still listed, with its amounts left at their
        // defaults.
        const auto at = turnovers.constFind(a.Number);
        if (at != turnovers.constEnd()) {
            const TKrTurnover& t = ATurnovers.at(*at);
            s.Balance = t.Balance();
            s.Turnover = t.CumulativeDebit - t.CumulativeCredit;
            s.Debit = t.CumulativeDebit;
            s.Credit = t.CumulativeCredit;
        }
        r.append(s);
    }
    return r;
}

// Reads the formula left to right into signed terms. "CH - M(BABI*;BABII2b) + @X" gives children
// with sign 1, a marker term with sign -1 and two patterns, and position X with sign 1. Blank text
// gives an empty list; an unknown term or an unclosed bracket throws.
TFormulaTerms TKrStatementCalculator::ParseFormula(const QString& AFormula)
{
    const QString f = KrCalcNoBlanks(AFormula);
    TFormulaTerms r;
    int sign = 1;
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f.at(i);
        if (c == u'+' || c == u'-') {
            // A sign waits for the next term, and of several in a row the last one counts.
            sign = c == u'+' ? 1 : -1;
            ++i;
            continue;
        }
        TFormulaTerm t;
        t.Sign = sign;
        const bool net = f.mid(i, 3) == u"MN(";
        if (net || f.mid(i, 2) == u"M(") {
            const qsizetype open = i + (net ? 3 : 2);
            // The first closing bracket ends the term, so brackets cannot be nested.
            const qsizetype close = f.indexOf(u')', i);
            if (close < 0)
                throw EKrStatementError(Format(QStringLiteral("Formuła „%s”: brak nawiasu zamykającego."), AFormula));
            t.Kind = net ? ftkNetMarkers : ftkMarkers;
            t.Patterns = f.mid(open, close - open).split(u';');
            i = close + 1;
        } else if (f.mid(i, 2) == u"CH") {
            t.Kind = ftkChildren;
            i += 2;
        } else if (f.mid(i, 4) == u"RZIS") {
            t.Kind = ftkNetResult;
            i += 4;
        } else if (c == u'@') {
            // The code runs up to the next sign or the end of the text. Elements whose code
            // contains a plus, a minus or a space therefore cannot be referred to.
            qsizetype end = i + 1;
            while (end < f.size() && f.at(end) != u'+' && f.at(end) != u'-')
                ++end;
            t.Kind = ftkPosition;
            t.Element = f.mid(i + 1, end - i - 1);
            i = end;
        } else {
            // The reported place counts from 1 in the formula without its spaces, so it can be
            // lower than in the text shown.
            throw EKrStatementError(Format(QStringLiteral("Formuła „%s”: nieznany składnik od znaku %d."), AFormula,
                                           static_cast<int>(i + 1)));
        }
        r.append(t);
        // The sign belongs to one term only; without this reset a minus would carry over to a
        // following term written without a sign.
        sign = 1;
    }
    return r;
}

// Collects patterns regardless of the sign of their term and throws on a broken formula, as
// ParseFormula does.
QStringList TKrStatementCalculator::MarkerPatterns(const QString& AFormula)
{
    QStringList r;
    for (const TFormulaTerm& t : ParseFormula(AFormula))
        if (t.Kind == ftkMarkers || t.Kind == ftkNetMarkers)
            r += t.Patterns;
    return r;
}

// A plain startsWith would let one numeral swallow another. Here BABI accepts BABI1 but not
// BABII1b, and BABII1 accepts BABII1a but not BABII10, because there the next character continues
// the same kind of run. An empty prefix accepts any text.
bool TKrStatementCalculator::PrefixMatches(const QString& APrefix, const QString& AText)
{
    if (!AText.startsWith(APrefix))
        return false;
    if (APrefix.isEmpty() || AText.size() == APrefix.size())
        return true;
    const QChar last = APrefix.back();
    const QChar next = AText.at(APrefix.size());
    return !((KrCalcIsRoman(last) && KrCalcIsRoman(next)) || (KrCalcIsDigit(last) && KrCalcIsDigit(next))
             || (KrCalcIsLower(last) && KrCalcIsLower(next)));
}

// A star has meaning only as the last character; without it the texts must be equal, including
// case.
bool TKrStatementCalculator::PatternMatches(const QString& APattern, const QString& AText)
{
    if (APattern.endsWith(u'*'))
        return PrefixMatches(APattern.left(APattern.size() - 1), AText);
    return APattern == AText;
}

// A leading ~ tests the parts between underscores one by one: ~D12 accepts BABII1a_D12 through its
// second part. Other patterns are tested against the whole marker. An empty marker matches
// nothing, not even a lone star.
bool TKrStatementCalculator::MatchesMarkerPattern(const QString& APattern, const QString& AMarker)
{
    if (AMarker.isEmpty())
        return false;
    if (APattern.startsWith(u'~')) {
        const QString rest = APattern.mid(1);
        for (const QString& segment : AMarker.split(u'_'))
            if (PatternMatches(rest, segment))
                return true;
        return false;
    }
    return PatternMatches(APattern, AMarker);
}

// The result runs parallel to APositions, and callers pair the two by index. ACorrections is
// either empty, which leaves corrections out altogether, or parallel to the positions as well.
QList<Currency> TKrStatementCalculator::Evaluate(const TKrStatementPositions& APositions,
                                                 const TKrStatementAccounts& AAccounts, Currency ANetResult,
                                                 const QList<Currency>& ACorrections)
{
    return TKrBaseEvaluation(APositions, AAccounts, ANetResult, ACorrections).Run();
}

// The loop does not stop at the first hit: with several top-level computed positions named "netto"
// the last one counts. Renaming such a position in a definition changes what is found here. Blank
// means none was found.
QString TKrStatementCalculator::NetResultElement(const TKrStatementPositions& APositions)
{
    QString r;
    for (const TKrStatementPosition& p : APositions)
        if (p.Level == 0 && p.Side == kssComputed && p.Name.contains(QStringLiteral("netto"), Qt::CaseInsensitive))
            r = p.Element;
    return r;
}

Currency TKrStatementCalculator::NetResult(TKrStatementStructure AStructure, TKrStatementPart APart,
                                           const TKrStatementAccounts& AAccounts)
{
    const TKrStatementPositions positions = StatementPositions(AStructure, APart);
    const int i = TKrStatementPositionArrayHelper::IndexOf(positions, NetResultElement(positions));
    if (i < 0)
        return {};
    // The net result is what is being computed, so zero goes in for it and no corrections are
    // applied. The outcome is the result according to the books.
    return Evaluate(positions, AAccounts, Currency(), {}).at(i);
}

// Both years run through the same positions, so index i means the same position in both lists.
// Corrections are left out: Computed holds book amounts only, and Adjustments supplies the rest.
TKrStatementLines TKrStatementCalculator::Lines(TKrStatementStructure AStructure, TKrStatementPart APart,
                                                const TKrStatementAccounts& AAccounts,
                                                const TKrStatementAccounts& APreviousAccounts, Currency ANetResult,
                                                Currency APreviousNetResult)
{
    const TKrStatementPositions positions = StatementPositions(AStructure, APart);
    const QList<Currency> current = Evaluate(positions, AAccounts, ANetResult, {});
    const QList<Currency> previous = Evaluate(positions, APreviousAccounts, APreviousNetResult, {});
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

void TKrStatementCalculator::Adjustments(TKrStatementLines& ALines, Currency ANetResultAdjustment)
{
    TKrStatementPositions positions;
    QList<Currency> corrections;
    for (const TKrStatementLine& l : ALines) {
        positions.append(l.Position);
        corrections.append(l.Correction);
    }
    // With no accounts the marker terms come to zero, so only corrections and the change in net
    // result flow through the formulas. A correction of 100 on a sub-position gives 100 there and
    // 100 in a parent summing it with CH.
    const QList<Currency> values = Evaluate(positions, {}, ANetResultAdjustment, corrections);
    for (int i = 0; i < ALines.size(); ++i)
        ALines[i].Adjustment = values.at(i);
}

// Returns the first problem found, or blank if there is none.
QString TKrStatementCalculator::CheckPositions(const TKrStatementPositions& APositions)
{
    if (APositions.isEmpty())
        return QStringLiteral("Brak pozycji definicji.");
    // All codes are gathered first, so a position may name a parent or a referred position that
    // comes later in the list.
    QSet<QString> elements;
    for (const TKrStatementPosition& p : APositions)
        elements.insert(p.Element);
    try {
        for (const TKrStatementPosition& p : APositions) {
            if (!p.Parent.isEmpty() && !elements.contains(p.Parent))
                return Format(QStringLiteral("Pozycja %s: brak pozycji nadrzędnej %s."), p.Element, p.Parent);
            if (p.Leaf && p.Formula.contains(QStringLiteral("CH")))
                return Format(QStringLiteral("Pozycja %s bez podpozycji ma formułę CH."), p.Element);
            // Compute would read a blank formula as CH; in a definition it has to be written out.
            if (p.Formula.trimmed().isEmpty())
                return Format(QStringLiteral("Pozycja %s bez formuły."), p.Element);
            TFormulaTerms terms;
            // Caught here to add the position's code, as the parser's message names only the
            // formula.
            try {
                terms = ParseFormula(p.Formula);
            } catch (const EKrStatementError& e) {
                return Format(QStringLiteral("Pozycja %s: %s"), p.Element, e.Message());
            }
            for (const TFormulaTerm& t : terms)
                if (t.Kind == ftkPosition && !elements.contains(t.Element))
                    return Format(QStringLiteral("Pozycja %s: odwołanie do nieznanej pozycji %s."), p.Element, t.Element);
        }
        // A trial run without accounts: errors that appear only when positions fetch each other's
        // values end up in the returned text too.
        Evaluate(APositions, {}, Currency(), {});
    } catch (const EKrStatementError& e) {
        return e.Message();
    }
    return {};
}

QString TKrStatementCalculator::CheckDefinition(TKrStatementStructure AStructure, TKrStatementPart APart)
{
    return CheckPositions(StatementPositions(AStructure, APart));
}

// Gathers all findings instead of stopping at the first. Differences between totals and amounts
// with a missing or unmatched marker are errors; INNE accounts, manual corrections and negative
// holdings are only reported.
TKrStatementIssues TKrStatementCalculator::Check(TKrStatementStructure AStructure, TKrStatementPart AIncomePart,
                                                 const TKrStatementLines& ABalance, const TKrStatementLines& AIncome,
                                                 const TKrStatementAccounts& AAccounts, bool AHasPrevious)
{
    TKrStatementIssues r;
    const auto add = [&](bool AIsError, const QString& AText, const QString& AAccount = {}) {
        TKrStatementIssueArrayHelper::AddIssue(r, AIsError, AText, AAccount);
    };

    const Currency assets = TKrStatementLineArrayHelper::ValueOf(ABalance, QStringLiteral("Aktywa"));
    const Currency liabilities = TKrStatementLineArrayHelper::ValueOf(ABalance, QStringLiteral("Pasywa"));
    if (assets != liabilities)
        add(true, Format(QStringLiteral("Bilans się nie bilansuje: aktywa %s, pasywa %s, różnica %s."), AmountText(assets),
                         AmountText(liabilities), AmountText(assets - liabilities)));
    if (AHasPrevious) {
        const Currency pa = TKrStatementLineArrayHelper::PreviousOf(ABalance, QStringLiteral("Aktywa"));
        const Currency pp = TKrStatementLineArrayHelper::PreviousOf(ABalance, QStringLiteral("Pasywa"));
        if (pa != pp)
            add(true, Format(QStringLiteral("Bilans roku poprzedniego się nie bilansuje: aktywa %s, pasywa %s."),
                             AmountText(pa), AmountText(pp)));
    }

    const QString netElement = NetResultElement(StatementPositions(AStructure, AIncomePart));
    const TKrStatementLine* net = netElement.isEmpty() ? nullptr : KrCalcLine(AIncome, netElement);
    // Computed is used rather than Value() because the accounts know nothing of manual
    // corrections; both sides of the comparison have to come from the books.
    const Currency statementResult = net ? net->Computed : Currency();
    Currency accountsResult;
    // Subtracting turnover makes profit positive: revenue with a turnover of -1000 and cost with
    // 700 give 1000 - 700 = 300.
    for (const TKrStatementAccount& a : AAccounts)
        if (KrAccountKindIsResult(a.Kind))
            accountsResult -= a.Turnover;
    if (statementResult != accountsResult)
        add(true, Format(QStringLiteral("Wynik netto w rachunku zysków i strat (%s) różni się od wyniku kont wynikowych "
                                        "(%s) o %s - sprawdź znaczniki S_12_1 kont wynikowych."),
                         AmountText(statementResult), AmountText(accountsResult), AmountText(statementResult - accountsResult)));

    // Patterns of both parts go into one list, as an account is fine if either the balance sheet
    // or the income statement takes it.
    QStringList patterns;
    for (const TKrStatementLines* lines : {&ABalance, &AIncome})
        for (const TKrStatementLine& l : *lines)
            patterns += MarkerPatterns(l.Position.Formula);
    for (const TKrStatementAccount& a : AAccounts) {
        if (!a.HasAmounts())
            continue;
        if (a.Marker.trimmed().isEmpty()) {
            add(true, Format(QStringLiteral("Konto %s %s bez znacznika S_12_1 - kwota nie wchodzi do sprawozdania."),
                             a.Number, a.Name), a.Number);
            continue;
        }
        bool matched = false;
        for (const QString& p : patterns)
            if (MatchesMarkerPattern(p, a.Marker)) {
                matched = true;
                break;
            }
        if (matched)
            continue;
        // Reached only when no formula takes the marker, so INNE counts as a deliberate exclusion
        // and not as an error.
        if (a.Marker == u"INNE")
            add(false, Format(QStringLiteral("Konto %s %s ze znacznikiem INNE - kwota nie wchodzi do sprawozdania."),
                              a.Number, a.Name), a.Number);
        else
            add(true, Format(QStringLiteral("Konto %s %s: znacznik %s nie odpowiada żadnej pozycji sprawozdania (%s, %s)."),
                             a.Number, a.Name, a.Marker, KrStatementStructureCaption(AStructure),
                             KrStatementPartCaption(AIncomePart)), a.Number);
    }

    for (const TKrStatementLines* lines : {&ABalance, &AIncome})
        for (const TKrStatementLine& l : *lines)
            if (!l.Correction.IsZero())
                add(false, Format(QStringLiteral("Pozycja %s: korekta ręczna %s (%s)."), l.DisplayName(),
                                  AmountText(l.Correction), l.CorrectionNote));

    // The current year is tested with corrections included, so a manual correction can cause this
    // finding or remove it.
    for (const TKrStatementLine& l : ABalance) {
        if (!KrCalcCannotBeNegative(l.Position.Formula))
            continue;
        if (l.Value() < Currency())
            add(false, Format(QStringLiteral("Pozycja %s ma wartość ujemną %s - nie może być ujemna: sprawdź salda kont i ich znaczniki S_12_1."),
                              l.DisplayName(), AmountText(l.Value())));
        if (AHasPrevious && l.Previous < Currency())
            add(false, Format(QStringLiteral("Pozycja %s ma w roku poprzednim wartość ujemną %s - nie może być ujemna."),
                              l.DisplayName(), AmountText(l.Previous)));
    }
    return r;
}

// Raw counts ten-thousandths, so 10,000,000 is one thousand and 5,000,000 is half of it. Halves go
// away from zero: 1500.00 gives 2 and -1500.00 gives -2. The sign is put back at the end because
// integer division cuts toward zero, and adding the half to a negative number would give -1.
std::int64_t TKrStatementCalculator::RoundToThousands(Currency AAmount)
{
    const std::int64_t raw = AAmount.Raw();
    const std::int64_t thousands = ((raw < 0 ? -raw : raw) + 5'000'000) / 10'000'000;
    return raw < 0 ? -thousands : thousands;
}

// Rounds each position on its own, then moves the rounding difference into the largest
// sub-position so that the parts add up to their parent. A parent of 2800 with two parts of 1400
// rounds to 3 against 1 + 1; the first part becomes 2.
TKrStatementLines TKrStatementCalculator::InThousands(const TKrStatementLines& ALines)
{
    QHash<QString, QList<int>> children;
    for (int i = 0; i < ALines.size(); ++i)
        if (!ALines.at(i).Position.Parent.isEmpty())
            children[ALines.at(i).Position.Parent].append(i);
    const auto column = [&](const std::function<Currency(const TKrStatementLine&)>& AExact) {
        QList<std::int64_t> rounded(ALines.size());
        for (int i = 0; i < ALines.size(); ++i)
            rounded[i] = RoundToThousands(AExact(ALines.at(i)));
        // Parents come before their sub-positions, so a share handed down is passed on further below.
        for (int i = 0; i < ALines.size(); ++i) {
            const QList<int> below = children.value(ALines.at(i).Position.Element);
            if (below.isEmpty())
                continue;
            Currency exact;
            std::int64_t sum = 0;
            int largest = below.first();
            for (int child : below) {
                exact += AExact(ALines.at(child));
                sum += rounded.at(child);
                // Size is judged by the exact amounts without sign, and on a tie the earlier
                // sub-position stays chosen.
                if (AExact(ALines.at(child)).Abs() > AExact(ALines.at(largest)).Abs())
                    largest = child;
            }
            // A "w tym" position is only part of its parent; it keeps its own rounding.
            if (exact == AExact(ALines.at(i)))
                rounded[largest] += rounded.at(i) - sum;
        }
        return rounded;
    };
    const QList<std::int64_t> current = column([](const TKrStatementLine& ALine) { return ALine.Value(); });
    const QList<std::int64_t> previous = column([](const TKrStatementLine& ALine) { return ALine.Previous; });
    TKrStatementLines r = ALines;
    for (int i = 0; i < r.size(); ++i) {
        // Computed now holds the full value with corrections, so Adjustment has to be cleared or
        // they would count twice. Amounts remain in złoty: 3 thousand is stored as 3000.
        r[i].Computed = Currency::FromInt(current.at(i) * 1000);
        r[i].Adjustment = Currency();
        r[i].Previous = Currency::FromInt(previous.at(i) * 1000);
    }
    return r;
}

// For display only. Check compares unrounded amounts, so a difference under half a grosz is
// reported although its text shows zero.
QString TKrStatementCalculator::AmountText(Currency AAmount)
{
    return FormatCurr(QStringLiteral(",0.00"), AAmount);
}
