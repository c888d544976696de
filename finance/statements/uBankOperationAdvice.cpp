/*
 * Sorts a bank statement operation into a kind of payment and works out the actions offered for
 * it. AdviseOperation leads: it classifies the operation from its accounts, normalised names,
 * title and sign, reads the ZUS period or tax text, looks for a record already held, and lists
 * actions with the proposed one first. The document match comes in ready from the caller. The only
 * state carried between operations is the caller's AUsed vector, which stops two operations from
 * claiming one known record, so a batch must share one vector and one unchanged list of records.
 * The remaining functions turn kinds and actions into Polish texts.
 */
#include "finance/statements/uBankOperationAdvice.h"

#include "finance/transfers/uTaxMicroAccount.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// TBankKnownIndex builds its keys through this rule and FindKnownRecord searches through it, so "
// eur" and "EUR" meet and a blank code counts as PLN on both sides.
QString AdvCurrencyOrPln(const QString& ACurrency)
{
    const QString c = ACurrency.trimmed().toUpper();
    return c.isEmpty() ? QStringLiteral("PLN") : c;
}

// The phrases are lower case without Polish letters, so the title must have passed through
// NormalizeBankText; a raw "Wpłata własna" would not be found.
bool AdvOwnerFundsTitle(const QString& ANormalisedTitle)
{
    static const QStringList words{QStringLiteral("wplata wlasna"), QStringLiteral("wyplata wlasna"), QStringLiteral("wplata wl."),
                                   QStringLiteral("wyplata wl."), QStringLiteral("srodki wlasne"), QStringLiteral("przelew wlasny"),
                                   QStringLiteral("na cele prywatne")};
    return ContainsAnyWord(ANormalisedTitle, words);
}

// Keeps the first place of an action that is added twice. The order matters because Proposed()
// takes the front of the list.
void AdvAdd(TBankActionKinds& AActions, TBankActionKind AAction)
{
    if (std::find(AActions.begin(), AActions.end(), AAction) == AActions.end())
        AActions.push_back(AAction);
}

} // namespace

// The switch has no default, so a compiler can warn about a new kind left out; bokExpense leaves
// it for the text at the end.
QString BankOperationKindText(TBankOperationKind AKind)
{
    switch (AKind) {
    case bokIncome: return QStringLiteral("wpływ");
    case bokOwnTransfer: return QStringLiteral("przeksięgowanie własne");
    case bokOwner: return QStringLiteral("wpłata / wypłata właściciela");
    case bokZus: return QStringLiteral("składki ZUS");
    case bokTax: return QStringLiteral("podatek");
    case bokBankFee: return QStringLiteral("opłata bankowa");
    case bokExpense: break;
    }
    return QStringLiteral("wydatek");
}

QString BankActionKindText(TBankActionKind AAction)
{
    switch (AAction) {
    case bakLink: return QStringLiteral("Powiąż z zapisem w programie");
    case bakSettleInvoice: return QStringLiteral("Rozlicz z fakturą");
    case bakAddPurchase: return QStringLiteral("Dodaj fakturę zakupu");
    case bakLedgerCost: return QStringLiteral("Zapisz koszt w KPiR");
    case bakZusPayment: return QStringLiteral("Zapisz zapłatę składek ZUS");
    case bakSkipOwnTransfer: return QStringLiteral("Pomiń - przeksięgowanie własne");
    case bakSkipOwner: return QStringLiteral("Pomiń - wpłata / wypłata właściciela");
    case bakSkipTax: return QStringLiteral("Pomiń - zapłata podatku");
    case bakSkip: break;
    }
    return QStringLiteral("Pomiń (bez dokumentu)");
}

// Only the three skips with a cause of their own have a reason; a plain bakSkip, like the actions
// that are not skips, gives an empty text.
QString SkipReasonText(TBankActionKind AAction)
{
    switch (AAction) {
    case bakSkipOwnTransfer: return QStringLiteral("Przeksięgowanie między rachunkami własnymi");
    case bakSkipOwner: return QStringLiteral("Wpłata / wypłata właściciela (poza KPiR)");
    case bakSkipTax: return QStringLiteral("Zapłata podatku (poza KPiR)");
    default: return {};
    }
}

bool IsBulkAction(TBankActionKind AAction)
{
    return AAction == bakLink || AAction == bakSkipOwnTransfer || AAction == bakSkipOwner || AAction == bakSkipTax;
}

QString TBankKnownRecord::CurrencyOrPln() const
{
    return AdvCurrencyOrPln(CurrencyCode);
}

// Kind, document and payment together tell records apart: kind code 2, document 15 and payment 3
// give "2:15:3".
QString TBankKnownRecord::Key() const
{
    return Format(QStringLiteral("%d:%d:%d"), BankDocumentKindCode(Kind), DocumentId, PaymentId);
}

bool TBankOperationAdvice::HasAction(TBankActionKind AAction) const
{
    return std::find(Actions.begin(), Actions.end(), AAction) != Actions.end();
}

QString TBankOperationAdvice::Text(const TBankKnownRecords& AKnown) const
{
    // KnownIndex is a position, so AKnown must be the list the advice was made from. An index past
    // its end falls through to the proposed action instead of reading outside the list.
    if (InProgram() && static_cast<size_t>(KnownIndex) < AKnown.size())
        return QStringLiteral("W programie: ") + AKnown[static_cast<size_t>(KnownIndex)].Caption;
    const TBankActionKind proposed = Proposed();
    const QString caption = BankActionKindText(proposed);
    if (proposed == bakLedgerCost && Kind == bokBankFee)
        return caption + QStringLiteral(" (opłata bankowa)");
    // The month is padded to two digits: month 3 of 2024 reads "03.2024".
    if (proposed == bakZusPayment)
        return Format(QStringLiteral("%s za %.2d.%d"), caption, ZusMonth, ZusYear);
    if (proposed == bakSkipTax && !TaxText.isEmpty())
        return caption + QStringLiteral(" (") + TaxText + u')';
    return caption;
}

QString CollapseSpaces(const QString& AText)
{
    // The blanks are the ASCII ones (what "\s" matches in a pattern without Unicode classes): a run becomes one space.
    const auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    QString r;
    r.reserve(AText.size());
    bool inBlank = false;
    for (const QChar c : AText) {
        if (!blank(c.unicode())) {
            r += c;
            inBlank = false;
        } else if (!inBlank) {
            r += u' ';
            inBlank = true;
        }
    }
    // A run at either end has become one space by now, and trimming removes it.
    return r.trimmed();
}

QString NormalizeBankText(const QString& AText)
{
    // The two strings are paired by position and must stay equally long and in the same order: "Ł"
    // stands at 12 in the first, and position 12 of the second is "L".
    static const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString plain = QStringLiteral("acelnoszzACELNOSZZ");
    // Nearly every bank text is ASCII with Polish letters: folded, lower-cased and collapsed in one pass.
    // Any other letter takes the full way below, for Unicode's own lower case.
    {
        // The input's length is enough room: a character writes at most itself, and the one space
        // written for a run was paid for by the blanks skipped.
        QString r(AText.size(), Qt::Uninitialized);
        QChar* out = r.data();
        qsizetype n = 0;
        bool blank = false, plainText = true;
        for (const QChar c : AText) {
            char16_t u = c.unicode();
            if (u == u' ' || (u >= u'\t' && u <= u'\r')) {
                // A blank is only remembered here and written before the next letter, so leading
                // blanks (n still 0) and trailing ones leave nothing behind.
                blank = n > 0;
                continue;
            }
            if (u >= 0x80) {
                const qsizetype at = polish.indexOf(c);
                if (at < 0) {
                    plainText = false;
                    break;
                }
                u = plain[at].unicode();
            }
            if (blank) {
                out[n++] = u' ';
                blank = false;
            }
            out[n++] = u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + (u'a' - u'A')) : u;
        }
        if (plainText) {
            r.truncate(n);
            return r;
        }
    }
    // Starts again from the original text, dropping what the first pass wrote. Polish letters are
    // folded in both cases before lower-casing, so they come out as on the short way.
    QString r = AText;
    for (QChar& c : r) {
        if (c.unicode() < 0x80)
            continue;
        const qsizetype at = polish.indexOf(c);
        if (at >= 0)
            c = plain[at];
    }
    return CollapseSpaces(r.toLower());
}

QString DigitsOnlyAccount(const QString& AAccount)
{
    // "PL" before 26 digits is already removed here, so such an account passes; one that still
    // holds letters, as many foreign IBANs do, gives an empty string.
    const QString n = NormalizeBankAccount(AAccount);
    return std::all_of(n.begin(), n.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) ? n : QString();
}

bool IsZusAccount(const QString& AAccount)
{
    const QString n = DigitsOnlyAccount(AAccount);
    // The first two digits are left out of the comparison, so they may differ from account to
    // account.
    return n.size() == 26 && n.mid(2, 8) == QStringLiteral("60000002");
}

bool ZusPeriodOf(const QString& ATitle, TDateTime AOperationDate, int& AYear, int& AMonth)
{
    // The look-arounds refuse a longer run of digits: "202403" gives March 2024, while "20240315"
    // is not taken as a period.
    static const QRegularExpression yearMonth(QStringLiteral("(?<!\\d)(20\\d{2})(0[1-9]|1[0-2])(?!\\d)"));
    // A full date also yields its month: in "15.03.2024" the match is "03.2024", since the day is
    // not followed by a four-digit year.
    static const QRegularExpression monthYear(QStringLiteral("(?<!\\d)(0?[1-9]|1[0-2])[./](20\\d{2})(?!\\d)"));
    if (const QRegularExpressionMatch m = yearMonth.match(ATitle); m.hasMatch()) {
        AYear = m.captured(1).toInt();
        AMonth = m.captured(2).toInt();
        return true;
    }
    if (const QRegularExpressionMatch m = monthYear.match(ATitle); m.hasMatch()) {
        AMonth = m.captured(1).toInt();
        AYear = m.captured(2).toInt();
        return true;
    }
    // addMonths crosses the year: an operation of January 2024 gives December 2023. The outputs
    // are filled even though the result is false.
    const QDate day = ToQDate(AOperationDate).addMonths(-1);
    AYear = day.year();
    AMonth = day.month();
    return false;
}

// Builds the text from the /SFP/ and /OKR/ fields of the title: "/SFP/VAT-7K/OKR/24K01" gives
// "VAT-7K za 1. kwartał 2024". Without a symbol the result is empty even if a period is there;
// without a period it is the symbol alone.
QString TaxTransferText(const QString& ATitle)
{
    static const QRegularExpression symbol(QStringLiteral("/SFP/([A-Z0-9-]+)"));
    static const QRegularExpression period(QStringLiteral("/OKR/(\\d{2})([MKRP])(\\d{2})?"));
    // The patterns hold capitals only, so the title is upper-cased before either is tried.
    const QString title = ATitle.toUpper();
    const QRegularExpressionMatch s = symbol.match(title);
    if (!s.hasMatch())
        return {};
    const QString tax = s.captured(1);
    const QRegularExpressionMatch p = period.match(title);
    if (!p.hasMatch())
        return tax;
    const int year = 2000 + p.captured(1).toInt();
    const int number = p.captured(3).isEmpty() ? 0 : p.captured(3).toInt();
    const QString letter = p.captured(2);
    if (letter == u'K')
        return Format(QStringLiteral("%s za %d. kwartał %d"), tax, number, year);
    if (letter == u'M')
        return Format(QStringLiteral("%s za %.2d.%d"), tax, number, year);
    if (letter == u'P')
        return Format(QStringLiteral("%s za %d. półrocze %d"), tax, number, year);
    // Only the letter R is left here, and it needs no number: "24R" gives the year 2024.
    return Format(QStringLiteral("%s za %d"), tax, year);
}

bool ContainsAnyWord(const QString& AText, const QStringList& AWords)
{
    // Finds parts of words too, so "prowizj" covers its endings. An empty entry is passed over
    // because every text contains the empty string.
    return std::any_of(AWords.begin(), AWords.end(), [&](const QString& w) { return !w.isEmpty() && AText.contains(w); });
}

bool MatchesOwnerName(const QString& ACounterpartyName, const QStringList& AOwnerNames)
{
    if (AOwnerNames.isEmpty())
        return false;
    // The spaces around the name let its first and last words be tested as whole words like the
    // others; the order of words does not matter. Owner "aaa bbb" is found in "bbb aaa firma" but
    // not in "bbbs aaa".
    const QString framed = u' ' + NormalizeBankText(ACounterpartyName) + u' ';
    for (const QString& owner : AOwnerNames) {
        const QStringList words = NormalizeBankText(owner).split(u' ', Qt::SkipEmptyParts);
        // A single word is too little to tell an owner by, so such an entry matches nobody.
        if (words.size() < 2)
            continue;
        // A one-letter word, such as an initial, fails the test and with it the whole owner entry.
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const QString& w) { return w.size() >= 2 && framed.contains(u' ' + w + u' '); });
        if (all)
            return true;
    }
    return false;
}

namespace {

// Whether the upper case of ATitle holds "/SFP/", without making it: a character's own upper case is
// compared (no letter's longer upper case, as ß's SS, can make S, F and P in a row).
bool AdvHasTaxSymbol(const QString& ATitle)
{
    const qsizetype n = ATitle.size();
    // The bound keeps ATitle[at + 4] inside the text. Slashes are visited left to right, so once
    // one stands too near the end the later ones do too and the loop may stop.
    for (qsizetype at = ATitle.indexOf(u'/'); at >= 0 && at + 4 < n; at = ATitle.indexOf(u'/', at + 1))
        if (ATitle[at + 4] == u'/' && ATitle[at + 1].toUpper() == u'S' && ATitle[at + 2].toUpper() == u'F' && ATitle[at + 3].toUpper() == u'P')
            return true;
    return false;
}

} // namespace

// The first test that holds decides, so the order is part of the rule: a transfer to an own
// account stays one whatever its title says, and ZUS and tax are tried before the owner's name.
TBankOperationKind ClassifyOperation(const TBankOperation& AOperation, const TBankAdviceContext& AContext)
{
    const QString account = NormalizeBankAccount(AOperation.CounterpartyAccount);
    // An empty account is not compared, or a blank entry among the own accounts would claim every
    // operation that has no account.
    if (!account.isEmpty()
        && std::any_of(AContext.OwnAccounts.begin(), AContext.OwnAccounts.end(),
                       [&](const QString& own) { return NormalizeBankAccount(own) == account; }))
        return bokOwnTransfer;
    const QString titleText = AOperation.Title, nameText = AOperation.CounterpartyName; // unpacked once
    const QString name = NormalizeBankText(nameText);
    if (IsZusAccount(AOperation.CounterpartyAccount) || name == QStringLiteral("zus") || name.startsWith(QStringLiteral("zus ")))
        return bokZus;
    if (name.contains(QStringLiteral("zaklad ubezpieczen spolecznych")))
        return bokZus;
    if (IsTaxMicroAccount(DigitsOnlyAccount(AOperation.CounterpartyAccount)))
        return bokTax;
    if (AdvHasTaxSymbol(titleText))
        return bokTax;
    if (name.contains(QStringLiteral("urzad skarbowy")))
        return bokTax;
    const QString title = NormalizeBankText(titleText);
    if (AdvOwnerFundsTitle(title) || MatchesOwnerName(nameText, AContext.OwnerNames))
        return bokOwner;
    // Only money paid out can be a fee; the same words on an incoming amount leave it as income.
    if (AOperation.Amount < Currency()
        && (ContainsAnyWord(title, {QStringLiteral("prowizj"), QStringLiteral("oplata za"), QStringLiteral("oplata miesieczna")})
            || title.startsWith(QStringLiteral("oplata"))))
        return bokBankFee;
    // An amount of zero ends up as an expense.
    return AOperation.Amount > Currency() ? bokIncome : bokExpense;
}

TBankKnownIndex::TBankKnownIndex(const TBankKnownRecords& AKnown)
{
    // Going through the records in order leaves each list ascending, which the merge in
    // FindKnownRecord relies on. The amount keeps its sign, so a record of -100.00 is not found
    // for +100.00.
    for (size_t i = 0; i < AKnown.size(); ++i)
        FByAmount[qMakePair(AKnown[i].Amount.Raw(), AKnown[i].CurrencyOrPln())].push_back(static_cast<int>(i));
}

const std::vector<int>& TBankKnownIndex::Of(Currency AAmount, const QString& ACurrencyOrPln) const
{
    // A static empty list lets a miss return a reference that stays valid after the call.
    static const std::vector<int> none;
    const auto at = FByAmount.constFind(qMakePair(AAmount.Raw(), ACurrencyOrPln));
    return at == FByAmount.constEnd() ? none : *at;
}

int FindKnownRecord(const TBankOperation& AOperation, const QString& ACurrencyCode, const TBankKnownRecords& AKnown,
                    const TBankKnownIndex& AIndex, std::vector<bool>& AUsed)
{
    // Grows the vector without clearing it, so marks left by earlier operations still hold.
    if (AUsed.size() < AKnown.size())
        AUsed.resize(AKnown.size(), false);
    const QString currency = AdvCurrencyOrPln(ACurrencyCode);
    // Not defaulted to PLN: a blank foreign currency finds nothing, as no key in the index has a
    // blank currency.
    const QString foreign = AOperation.ForeignCurrency.trimmed().toUpper();
    const double day = DateOf(OperationDate(AOperation));
    const double valueDay = AOperation.ValueDate > 0 ? DateOf(AOperation.ValueDate) : 0;
    // The records of the amount in the account's currency and of the foreign amount in its currency, merged
    // in the records' order, so that the nearest one found first wins a tie as in a scan of all records.
    const std::vector<int>& same = AIndex.Of(AOperation.Amount, currency);
    static const std::vector<int> none;
    const std::vector<int>& inForeign = AOperation.ForeignAmount.IsZero() ? none : AIndex.Of(AOperation.ForeignAmount, foreign);
    int best = -1;
    double bestDistance = 0;
    const auto consider = [&](int AIndexOfRecord) {
        if (AUsed[static_cast<size_t>(AIndexOfRecord)])
            return;
        const double recordDay = DateOf(AKnown[static_cast<size_t>(AIndexOfRecord)].Date);
        // The nearer of the two days counts. Booked on the 10th with value date the 8th, a record
        // of the 3rd is 7 and 5 days away, so it is still accepted.
        double distance = std::abs(recordDay - day);
        if (AOperation.ValueDate > 0)
            distance = std::min(distance, std::abs(recordDay - valueDay));
        if (distance > 5)
            return;
        // The strict comparison keeps the earlier record when two are equally near.
        if (best < 0 || distance < bestDistance) {
            best = AIndexOfRecord;
            bestDistance = distance;
        }
    };
    size_t a = 0, b = 0;
    // Merges two ascending lists: {1, 4} and {1, 3} are considered as 1, 3, 4. An index in both,
    // possible when the two amounts and currencies agree, is considered once and moves both lists
    // on.
    while (a < same.size() || b < inForeign.size()) {
        if (b >= inForeign.size() || (a < same.size() && same[a] < inForeign[b]))
            consider(same[a++]);
        else if (a >= same.size() || inForeign[b] < same[a])
            consider(inForeign[b++]);
        else {
            consider(same[a++]);
            ++b;
        }
    }
    if (best >= 0)
        AUsed[static_cast<size_t>(best)] = true;
    return best;
}

int FindKnownRecord(const TBankOperation& AOperation, const QString& ACurrencyCode, const TBankKnownRecords& AKnown,
                    std::vector<bool>& AUsed)
{
    // Indexes all records on each call; for many operations build one TBankKnownIndex and use the
    // other overload.
    return FindKnownRecord(AOperation, ACurrencyCode, AKnown, TBankKnownIndex(AKnown), AUsed);
}

TBankOperationAdvice AdviseOperation(const TBankOperation& AOperation, const QString& ACurrencyCode, const TBankMatch& AMatch,
                                     bool AHasDocuments, const TBankAdviceContext& AContext, std::vector<bool>& AUsed,
                                     const TBankKnownIndex* AKnownIndex)
{
    TBankOperationAdvice a;
    a.Kind = ClassifyOperation(AOperation, AContext);
    // A weak match does not count as matched, yet it still puts bakSettleInvoice near the front
    // below.
    a.Matched = AMatch.DocumentIndex >= 0 && (AMatch.Level == bmlMedium || AMatch.Level == bmlStrong);
    if (a.Kind == bokZus)
        ZusPeriodOf(AOperation.Title, OperationDate(AOperation), a.ZusYear, a.ZusMonth);
    else if (a.Kind == bokTax)
        a.TaxText = TaxTransferText(AOperation.Title);
    // A reversal does not look for a record, so it uses up none that a later operation could
    // claim.
    if (!AOperation.Reversal)
        a.KnownIndex = AKnownIndex ? FindKnownRecord(AOperation, ACurrencyCode, AContext.Known, *AKnownIndex, AUsed)
                                   : FindKnownRecord(AOperation, ACurrencyCode, AContext.Known, AUsed);
    if (AOperation.Reversal) {
        a.Actions = {bakSkip};
        return a;
    }
    if (a.KnownIndex >= 0)
        AdvAdd(a.Actions, bakLink);
    // A document offered in the row, however sure the match, is proposed before creating a new one.
    if (a.Matched || (AMatch.DocumentIndex >= 0 && AMatch.Level != bmlNone))
        AdvAdd(a.Actions, bakSettleInvoice);
    switch (a.Kind) {
    case bokExpense:
        if (AContext.CanAddPurchase)
            AdvAdd(a.Actions, bakAddPurchase);
        break;
    case bokOwnTransfer: AdvAdd(a.Actions, bakSkipOwnTransfer); break;
    case bokOwner: AdvAdd(a.Actions, bakSkipOwner); break;
    case bokZus:
        // An incoming ZUS amount, or a context without CanZus, gets no payment action.
        if (AOperation.Amount < Currency() && AContext.CanZus)
            AdvAdd(a.Actions, bakZusPayment);
        break;
    case bokTax: AdvAdd(a.Actions, bakSkipTax); break;
    case bokBankFee:
        if (AContext.CanLedger)
            AdvAdd(a.Actions, bakLedgerCost);
        break;
    case bokIncome: break;
    }
    // Offers settling by hand behind the kind's own action. An unmatched expense with everything
    // allowed gets add purchase, settle, ledger cost, skip; with a weak match settling already
    // stands first and AdvAdd keeps it there.
    if (AHasDocuments && !a.Matched && (a.Kind == bokExpense || a.Kind == bokIncome || a.Kind == bokBankFee))
        AdvAdd(a.Actions, bakSettleInvoice);
    if (a.Kind == bokExpense && AContext.CanLedger)
        AdvAdd(a.Actions, bakLedgerCost);
    // Added last for every operation that gets here, so it is proposed only when nothing else
    // applies.
    AdvAdd(a.Actions, bakSkip);
    return a;
}
