#include "finance/statements/uBankMatch.h"

#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

bool BmIsAsciiDigit(QChar AChar)
{
    return AChar >= u'0' && AChar <= u'9';
}

bool BmIsLetterOrDigit(QChar AChar)
{
    return AChar.isLetter() || AChar.isDigit();
}

QString BmDigits(const QString& AText)
{
    if (AText.isEmpty())
        return {};
    QString r(AText.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (const QChar c : AText)
        if (BmIsAsciiDigit(c))
            r[n++] = c;
    r.truncate(n);
    return r;
}

QString BmCurrencyOrPln(const QString& ACurrency)
{
    const QString c = ACurrency.trimmed().toUpper();
    return c.isEmpty() ? QStringLiteral("PLN") : c;
}

// A normalised text with its blanks taken out, each remaining character knowing its place: a number is
// searched without blanks, its neighbours are judged in the text with them.
struct TBmNumberText {
    QString Spaced;
    QString Compact;
    std::vector<int> Places;

    TBmNumberText() = default;
    explicit TBmNumberText(const QString& ANormalised) : Spaced(ANormalised) { Split(); }

    // Compact and Places anew from Spaced, in the room they had: a batch reuses one text.
    void Split()
    {
        Compact.resize(Spaced.size());
        QChar* out = Compact.data();
        Places.clear();
        qsizetype n = 0;
        for (int i = 0; i < Spaced.size(); ++i)
            if (!Spaced[i].isSpace()) {
                out[n++] = Spaced[i];
                Places.push_back(i);
            }
        Compact.truncate(n);
    }

    // Whether the character at APlace of Compact may begin or end a whole number.
    bool StartsWhole(qsizetype APlace) const
    {
        const int first = Places[static_cast<size_t>(APlace)];
        return first == 0 || !BmIsLetterOrDigit(Spaced[first - 1]);
    }
    bool EndsWhole(qsizetype APlace) const
    {
        const int last = Places[static_cast<size_t>(APlace)];
        return last + 1 >= Spaced.size() || !BmIsLetterOrDigit(Spaced[last + 1]);
    }

    bool Contains(const QString& ACompactNumber) const
    {
        const qsizetype n = ACompactNumber.size();
        if (n == 0 || Compact.size() < n)
            return false;
        for (qsizetype at = Compact.indexOf(ACompactNumber); at >= 0; at = Compact.indexOf(ACompactNumber, at + 1))
            if (StartsWhole(at) && EndsWhole(at + n - 1))
                return true;
        return false;
    }
};

// The upper case of a Polish lower-case letter, the letter itself for a Polish capital, 0 for any other.
char16_t BmPolishUpper(char16_t AChar)
{
    switch (AChar) {
    case u'ą': return u'Ą';
    case u'ć': return u'Ć';
    case u'ę': return u'Ę';
    case u'ł': return u'Ł';
    case u'ń': return u'Ń';
    case u'ó': return u'Ó';
    case u'ś': return u'Ś';
    case u'ź': return u'Ź';
    case u'ż': return u'Ż';
    case u'Ą': case u'Ć': case u'Ę': case u'Ł': case u'Ń': case u'Ó': case u'Ś': case u'Ź': case u'Ż': return AChar;
    default: return 0;
    }
}

bool BmJoins(QChar AChar)
{
    return AChar == u'-' || AChar == u'/';
}

// NormalizeDocumentNumber written into AOut, in the room it has. Nearly every text is ASCII with Polish
// letters and is done in one pass; any other character takes the full way, for Unicode's own upper case.
void BmNormalizeNumberInto(const QString& AText, QString& AOut)
{
    AOut.resize(AText.size());
    QChar* out = AOut.data();
    qsizetype n = 0;
    bool blank = false;
    for (const QChar c : AText) {
        char16_t u = c.unicode();
        if (u >= 0x80) {
            u = BmPolishUpper(u);
            if (u == 0) {
                AOut = NormalizeDocumentNumber(AText);
                return;
            }
        } else if (u == u' ' || (u >= u'\t' && u <= u'\r')) {
            blank = true;
            continue;
        } else if (u >= u'a' && u <= u'z') {
            u = static_cast<char16_t>(u - (u'a' - u'A'));
        }
        if (blank && n > 0 && !BmJoins(QChar(u)) && !BmJoins(out[n - 1]))
            out[n++] = u' ';
        blank = false;
        out[n++] = QChar(u);
    }
    AOut.truncate(n);
}

QString BmCompact(const QString& ANormalised)
{
    QString r = ANormalised;
    r.remove(u' ');
    return r;
}

bool BmUsableNumber(const QString& ANormalised)
{
    return ANormalised.size() > 2 && std::any_of(ANormalised.begin(), ANormalised.end(), [](QChar c) { return c.isDigit(); });
}

// A text without blanks and hyphens, in which tax-id digits are searched.
QString BmTaxText(const QString& AText)
{
    QString r;
    r.reserve(AText.size());
    for (const QChar c : AText)
        if (!c.isSpace() && c != u'-')
            r += c;
    return r;
}

bool BmTaxTextContains(const QString& ATaxText, const QString& ADigits)
{
    if (ADigits.size() < 8)
        return false;
    const qsizetype n = ADigits.size();
    for (qsizetype at = ATaxText.indexOf(ADigits); at >= 0; at = ATaxText.indexOf(ADigits, at + 1)) {
        const bool before = at == 0 || !BmIsAsciiDigit(ATaxText[at - 1]);
        const bool after = at + n >= ATaxText.size() || !BmIsAsciiDigit(ATaxText[at + n]);
        if (before && after)
            return true;
    }
    return false;
}

// A document with what the matchers compare already normalised: done once per batch.
struct TBmDocument {
    TBankDocumentKind Kind = bdkSale;
    Currency Outstanding;
    TDateTime IssueDate = 0;
    QString CurrencyCode;
    int CurrencyId = 0;    // the currency's place in the batch: compared instead of the text
    QString Number;        // normalised
    QString NumberCompact; // empty when the number cannot be matched in a title
    QString Ksef;          // trimmed, upper case
    QString KsefNumber;    // normalised
    QString KsefCompact;   // empty when the KSeF number cannot be matched in a title
    QString TaxDigits;
    QStringList Accounts;  // normalised, non-empty
};
QString BmAccountKey(const QString& ANormalised)
{
    // Two accounts match when equal or when one of at least 16 characters ends the other: either way they
    // share their last 16 characters, or are the same shorter text.
    return ANormalised.size() >= 16 ? ANormalised.right(16) : ANormalised;
}

// Documents by a text key, with no list made per key: each key leads to the first of its entries, each
// entry to the next. The documents of a key come in no particular order; the callers sort or count them.
class TBmTextIndex {
public:
    void Reserve(qsizetype ACount)
    {
        FFirst.reserve(ACount);
        FEntries.reserve(static_cast<size_t>(ACount));
    }
    void Add(const QString& AKey, int AIndex)
    {
        auto at = FFirst.find(AKey);
        if (at == FFirst.end())
            at = FFirst.insert(AKey, -1);
        FEntries.push_back({AIndex, *at});
        *at = static_cast<int>(FEntries.size() - 1);
    }
    template <typename TEach>
    void ForEach(const QString& AKey, TEach AEach) const
    {
        const auto at = FFirst.constFind(AKey);
        if (at == FFirst.constEnd())
            return;
        for (int e = *at; e >= 0; e = FEntries[static_cast<size_t>(e)].Next)
            AEach(FEntries[static_cast<size_t>(e)].Index);
    }

private:
    struct TEntry {
        int Index;
        int Next;
    };
    QHash<QString, int> FFirst;
    std::vector<TEntry> FEntries;
};

// What made a document a candidate: only these tests can hold for it.
enum : unsigned { kBmTitle = 1, kBmSplit = 2, kBmTaxId = 4, kBmAccount = 8 };
struct TBmCandidate {
    int Index;
    unsigned Reasons;
};

// What one operation is turned into before it is matched; a batch keeps the room from one operation to
// the next.
struct TBmScratch {
    TBmNumberText Title;
    QString Party; // the texts a tax id may stand in, without blanks and hyphens
    std::vector<quint64> Prefix; // the title's polynomial hash up to each place of its compact text
    std::vector<TBmCandidate> Found, Merged;
    QString Currency;
    int CurrencyId = -1;
    bool HasCurrency = false;
};

// The documents of a batch, normalised once, with look-ups from what an operation carries (numbers in its
// title, tax ids, its account, its amount) to the documents that can match at all; every candidate is
// then judged by the full rules, so the result is that of a scan over all documents.
class TBmBook {
public:
    std::vector<TBmDocument> Docs;

    explicit TBmBook(const TBankDocuments& ADocuments)
    {
        Docs.reserve(ADocuments.size());
        for (const TBankDocument& d : ADocuments) {
            TBmDocument p;
            p.Kind = d.Kind;
            p.Outstanding = d.Outstanding;
            p.IssueDate = d.IssueDate;
            p.CurrencyCode = BankDocumentCurrency(d);
            p.CurrencyId = FCurrencies.contains(p.CurrencyCode) ? FCurrencies.value(p.CurrencyCode)
                                                                 : FCurrencies.insert(p.CurrencyCode, FCurrencies.size()).value();
            BmNormalizeNumberInto(d.Number, p.Number);
            if (BmUsableNumber(p.Number))
                p.NumberCompact = BmCompact(p.Number);
            if (!d.KsefNumber.isEmpty()) {
                p.Ksef = d.KsefNumber.trimmed().toUpper();
                if (!p.Ksef.isEmpty()) {
                    BmNormalizeNumberInto(d.KsefNumber, p.KsefNumber);
                    if (BmUsableNumber(p.KsefNumber))
                        p.KsefCompact = BmCompact(p.KsefNumber);
                }
            }
            p.TaxDigits = BmDigits(d.PartyTaxId);
            for (const QString& a : d.Accounts) {
                const QString n = NormalizeBankAccount(a);
                if (!n.isEmpty())
                    p.Accounts.append(n);
            }
            Docs.push_back(std::move(p));
        }
        size_t titled = 0;
        for (const TBmDocument& d : Docs)
            titled += (d.NumberCompact.isEmpty() ? 0 : 1) + (d.KsefCompact.isEmpty() ? 0 : 1);
        size_t room = 16;
        while (room < 2 * titled)
            room *= 2;
        FTitleSlots.assign(room, TTitleSlot{});
        FTitleMask = room - 1;
        const qsizetype count = static_cast<qsizetype>(Docs.size());
        FNumbers.Reserve(count);
        FTaxIds.Reserve(count);
        FAccounts.Reserve(count);
        for (size_t i = 0; i < Docs.size(); ++i) {
            const TBmDocument& d = Docs[i];
            const int at = static_cast<int>(i);
            for (const QString* compact : {&d.NumberCompact, &d.KsefCompact})
                if (!compact->isEmpty()) {
                    const quint64 key = TitleKey(*compact);
                    size_t slot = (key >> 24) & FTitleMask;
                    while (FTitleSlots[slot].Index >= 0)
                        slot = (slot + 1) & FTitleMask;
                    FTitleSlots[slot] = {key, at};
                    FTitleBits[(key >> 6) & kTitleWordMask] |= quint64(1) << (key & 63);
                    if (std::find(FLengths.begin(), FLengths.end(), compact->size()) == FLengths.end()) {
                        FLengths.push_back(compact->size());
                        FLengthPowers.push_back(TitlePower(compact->size()));
                    }
                }
            if (!d.Number.isEmpty())
                FNumbers.Add(d.Number, at);
            if (!d.Ksef.isEmpty()) {
                FNumbers.Add(d.KsefNumber, at);
                FKsef.Add(d.Ksef, at);
            }
            if (d.TaxDigits.size() >= 8)
                FTaxIds.Add(d.TaxDigits, at);
            for (const QString& a : d.Accounts)
                FAccounts.Add(BmAccountKey(a), at);
            FOutstanding[OutstandingKey(d.Outstanding, d.Kind, d.CurrencyId)].push_back(at);
        }
    }

    void Lower(int AIndex, Currency AAmount)
    {
        TBmDocument& d = Docs[static_cast<size_t>(AIndex)];
        std::vector<int>& before = FOutstanding[OutstandingKey(d.Outstanding, d.Kind, d.CurrencyId)];
        if (const auto at = std::lower_bound(before.begin(), before.end(), AIndex); at != before.end() && *at == AIndex)
            before.erase(at);
        d.Outstanding -= AAmount;
        std::vector<int>& after = FOutstanding[OutstandingKey(d.Outstanding, d.Kind, d.CurrencyId)];
        after.insert(std::upper_bound(after.begin(), after.end(), AIndex), AIndex);
    }

    // The id of a currency among the documents; -1 when no document is in it.
    int CurrencyId(const QString& ACurrency) const { return FCurrencies.value(ACurrency, -1); }

    // The documents found by number, tax id or account for the operation in AScratch (its title and party
    // text), in array order, into AScratch.Merged.
    void Candidates(TBmScratch& AScratch, const QString& ASplitInvoice, const QString& AAccount) const
    {
        std::vector<TBmCandidate>& r = AScratch.Found;
        r.clear();
        const auto take = [&](const TBmTextIndex& AIndex, const QString& AKey, unsigned AReason) {
            AIndex.ForEach(AKey, [&](int AAt) { r.push_back({AAt, AReason}); });
        };
        // Every piece of the title as long as some number, that could stand whole there, is looked up by
        // its hash alone, without a string made for it; a document counts only when one of its numbers is
        // that piece. A piece's hash follows from the hashes of the title's beginnings.
        const TBmNumberText& title = AScratch.Title;
        const QStringView compact(title.Compact);
        const qsizetype n = compact.size();
        if (!FLengths.empty() && n > 0) {
            std::vector<quint64>& prefix = AScratch.Prefix;
            prefix.resize(static_cast<size_t>(n) + 1);
            prefix[0] = 0;
            for (qsizetype i = 0; i < n; ++i)
                prefix[static_cast<size_t>(i) + 1] = prefix[static_cast<size_t>(i)] * kTitleBase + compact[i].unicode();
            for (qsizetype from = 0; from < n; ++from) {
                if (!title.StartsWhole(from))
                    continue;
                for (size_t l = 0; l < FLengths.size(); ++l) {
                    const qsizetype length = FLengths[l];
                    if (from + length > n || !title.EndsWhole(from + length - 1))
                        continue;
                    const quint64 key =
                        TitleMix(prefix[static_cast<size_t>(from + length)] - prefix[static_cast<size_t>(from)] * FLengthPowers[l]);
                    // Most pieces are no number: one bit tells so without the table.
                    if ((FTitleBits[(key >> 6) & kTitleWordMask] & (quint64(1) << (key & 63))) == 0)
                        continue;
                    const QStringView piece = compact.mid(from, length);
                    for (size_t slot = (key >> 24) & FTitleMask; FTitleSlots[slot].Index >= 0; slot = (slot + 1) & FTitleMask) {
                        if (FTitleSlots[slot].Key != key)
                            continue;
                        const int i = FTitleSlots[slot].Index;
                        const TBmDocument& d = Docs[static_cast<size_t>(i)];
                        if (piece == QStringView(d.NumberCompact) || piece == QStringView(d.KsefCompact))
                            r.push_back({i, kBmTitle});
                    }
                }
            }
        }
        if (!ASplitInvoice.isEmpty())
            take(FNumbers, ASplitInvoice, kBmSplit);
        const QString& taxText = AScratch.Party;
        for (qsizetype i = 0; i < taxText.size();) {
            if (!BmIsAsciiDigit(taxText[i])) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < taxText.size() && BmIsAsciiDigit(taxText[end]))
                ++end;
            if (end - i >= 8)
                take(FTaxIds, taxText.mid(i, end - i), kBmTaxId);
            i = end;
        }
        if (!AAccount.isEmpty())
            take(FAccounts, BmAccountKey(AAccount), kBmAccount);
        std::sort(r.begin(), r.end(), [](const TBmCandidate& A, const TBmCandidate& B) { return A.Index < B.Index; });
        std::vector<TBmCandidate>& merged = AScratch.Merged;
        merged.clear();
        for (const TBmCandidate& c : r)
            if (!merged.empty() && merged.back().Index == c.Index)
                merged.back().Reasons |= c.Reasons;
            else
                merged.push_back(c);
    }

    // The documents of this kind and currency whose outstanding amount equals AAmount, in array order. They
    // may be many (equal instalments), and each one alone is a weak match, so they are counted, not judged.
    const std::vector<int>& WithOutstanding(Currency AAmount, TBankDocumentKind AKind, int ACurrencyId) const
    {
        static const std::vector<int> none;
        const auto at = FOutstanding.constFind(OutstandingKey(AAmount, AKind, ACurrencyId));
        return at == FOutstanding.constEnd() ? none : *at;
    }

    // The documents of a trimmed, upper-case KSeF number, in no particular order.
    template <typename TEach>
    void ForEachWithKsef(const QString& AKsef, TEach AEach) const
    {
        FKsef.ForEach(AKsef, AEach);
    }

private:
    static constexpr size_t kTitleWordMask = (size_t(1) << 14) - 1;
    // The compact numbers and KSeF numbers a title can hold, by their hash: open addressing, an empty slot
    // has no document.
    struct TTitleSlot {
        quint64 Key = 0;
        int Index = -1;
    };
    std::vector<TTitleSlot> FTitleSlots;
    size_t FTitleMask = 0;
    std::vector<quint64> FTitleBits = std::vector<quint64>(kTitleWordMask + 1); // the hashes of FTitleSlots, one bit each
    std::vector<qsizetype> FLengths;
    std::vector<quint64> FLengthPowers; // kTitleBase to the power of each length
    TBmTextIndex FNumbers;              // normalised numbers and KSeF numbers (split payment message)
    TBmTextIndex FKsef;                 // trimmed, upper-case KSeF numbers
    TBmTextIndex FTaxIds;
    TBmTextIndex FAccounts;
    QHash<QPair<qint64, int>, std::vector<int>> FOutstanding; // by outstanding amount, kind and currency
    QHash<QString, int> FCurrencies;

    // A polynomial hash of a text, mixed into the key of the tables.
    static constexpr quint64 kTitleBase = 0x100000001b3ULL;
    static quint64 TitleHash(QStringView AText)
    {
        quint64 h = 0;
        for (const QChar c : AText)
            h = h * kTitleBase + c.unicode();
        return h;
    }
    static quint64 TitlePower(qsizetype AExponent)
    {
        quint64 p = 1;
        for (qsizetype i = 0; i < AExponent; ++i)
            p *= kTitleBase;
        return p;
    }
    static quint64 TitleMix(quint64 AHash)
    {
        AHash ^= AHash >> 33;
        AHash *= 0xff51afd7ed558ccdULL;
        AHash ^= AHash >> 33;
        AHash *= 0xc4ceb9fe1a85ec53ULL;
        AHash ^= AHash >> 33;
        return AHash;
    }
    static quint64 TitleKey(QStringView AText) { return TitleMix(TitleHash(AText)); }

    static QPair<qint64, int> OutstandingKey(Currency AAmount, TBankDocumentKind AKind, int ACurrencyId)
    {
        return qMakePair(AAmount.Raw(), ACurrencyId * 4 + static_cast<int>(AKind));
    }
};

TBankDocumentKind BmWantedKind(const TBankOperation& AOperation)
{
    return AOperation.Amount < Currency() ? bdkPurchase : bdkSale;
}

// AText without blanks and hyphens appended to AOut at AAt; gives the new end.
qsizetype BmAppendTaxText(const QString& AText, QString& AOut, qsizetype AAt)
{
    QChar* out = AOut.data();
    for (const QChar c : AText)
        if (!c.isSpace() && c != u'-')
            out[AAt++] = c;
    return AAt;
}

TBankMatch BmMatchSingle(const TBankOperation& AOperation, const QString& ACurrency, const TBmBook& ABook, TBmScratch& AScratch)
{
    TBankMatch best;
    if (AOperation.Reversal || AOperation.Amount.IsZero())
        return best;
    const TBankDocumentKind wanted = BmWantedKind(AOperation);
    const Currency amount = AOperation.Amount.Abs();
    // The operations of a batch mostly share one currency.
    if (!AScratch.HasCurrency || ACurrency != AScratch.Currency) {
        AScratch.Currency = ACurrency;
        AScratch.CurrencyId = ABook.CurrencyId(BmCurrencyOrPln(ACurrency));
        AScratch.HasCurrency = true;
    }
    const int currency = AScratch.CurrencyId;
    if (currency < 0)
        return best;
    // The operation keeps its texts packed: each is unpacked once.
    const QString titleText = AOperation.Title;
    TBmNumberText& title = AScratch.Title;
    BmNormalizeNumberInto(titleText, title.Spaced);
    title.Split();
    {
        // The title, the counterparty's name, the details and the split payment's tax id, as one text
        // without blanks and hyphens.
        const QString name = AOperation.CounterpartyName, details = AOperation.Details, splitTaxId = AOperation.SplitTaxId;
        QString& party = AScratch.Party;
        party.resize(titleText.size() + name.size() + details.size() + splitTaxId.size());
        qsizetype at = BmAppendTaxText(titleText, party, 0);
        at = BmAppendTaxText(name, party, at);
        at = BmAppendTaxText(details, party, at);
        party.truncate(BmAppendTaxText(splitTaxId, party, at));
    }
    const QString& partyText = AScratch.Party;
    const QString account = AOperation.CounterpartyAccount.isEmpty() ? QString() : NormalizeBankAccount(AOperation.CounterpartyAccount);
    const QString splitInvoice = AOperation.SplitInvoice.isEmpty() || AOperation.SplitInvoice.trimmed().isEmpty()
                                     ? QString()
                                     : NormalizeDocumentNumber(AOperation.SplitInvoice);
    int count = 0;
    ABook.Candidates(AScratch, splitInvoice, account);
    const std::vector<TBmCandidate>& found = AScratch.Merged;
    for (const TBmCandidate& c : found) {
        const int i = c.Index;
        const TBmDocument& d = ABook.Docs[static_cast<size_t>(i)];
        if (d.Kind != wanted || d.Outstanding <= Currency() || d.CurrencyId != currency)
            continue;
        const bool inSplit = (c.Reasons & kBmSplit) != 0, inTitle = (c.Reasons & kBmTitle) != 0;
        const bool invoiceInMpp = inSplit && splitInvoice == d.Number;
        const bool ksefInMpp = inSplit && !d.Ksef.isEmpty() && splitInvoice == d.KsefNumber;
        const bool ksefInTitle = ksefInMpp || (inTitle && !d.Ksef.isEmpty() && title.Contains(d.KsefCompact));
        const bool number = invoiceInMpp || ksefInTitle || (inTitle && title.Contains(d.NumberCompact));
        const bool taxId = (c.Reasons & kBmTaxId) != 0 && BmTaxTextContains(partyText, d.TaxDigits);
        const bool accountMatch = (c.Reasons & kBmAccount) != 0
                                  && std::any_of(d.Accounts.begin(), d.Accounts.end(),
                                                 [&](const QString& a) { return SameBankAccount(account, a); });
        const bool party = taxId || accountMatch;
        const bool equal = amount == d.Outstanding;
        const bool less = amount < d.Outstanding;
        TBankMatchLevel level = bmlNone;
        if (number && equal)
            level = bmlStrong;
        else if ((number && less) || (party && equal))
            level = bmlMedium;
        else if (number || (party && less) || equal)
            level = bmlWeak;
        if (level == bmlNone)
            continue;
        if (level == best.Level) {
            ++count;
            continue;
        }
        if (level < best.Level)
            continue;
        QString reason;
        const auto add = [&](const QString& AItem) {
            if (!reason.isEmpty())
                reason += QStringLiteral(", ");
            reason += AItem;
        };
        if (invoiceInMpp)
            add(QStringLiteral("numer faktury w komunikacie MPP"));
        else if (ksefInMpp)
            add(QStringLiteral("numer KSeF w komunikacie MPP"));
        else if (ksefInTitle)
            add(QStringLiteral("numer KSeF w tytule"));
        else if (number)
            add(QStringLiteral("numer faktury w tytule"));
        if (taxId)
            add(QStringLiteral("NIP kontrahenta"));
        if (accountMatch)
            add(QStringLiteral("rachunek kontrahenta z kartoteki"));
        if (equal)
            add(QStringLiteral("kwota równa należności"));
        else if (less)
            add(Format(QStringLiteral("zapłata częściowa (należność %s)"), FormatAmount(d.Outstanding)));
        else
            add(Format(QStringLiteral("kwota większa niż należność (%s)"), FormatAmount(d.Outstanding)));
        best.Level = level;
        best.DocumentIndex = i;
        best.Reason = std::move(reason);
        count = 1;
    }
    // The other documents of the amount: each is a weak match by the amount alone, so they matter only when
    // nothing found by number or party is stronger; the first of them in array order wins a tie.
    if (best.Level <= bmlWeak) {
        const std::vector<int>& byAmount = ABook.WithOutstanding(amount, wanted, currency);
        const auto counted = [&](int AIndex) {
            return std::binary_search(found.begin(), found.end(), TBmCandidate{AIndex, 0},
                                      [](const TBmCandidate& A, const TBmCandidate& B) { return A.Index < B.Index; });
        };
        int alone = static_cast<int>(byAmount.size());
        for (const TBmCandidate& c : found) {
            const TBmDocument& d = ABook.Docs[static_cast<size_t>(c.Index)];
            alone -= d.Kind == wanted && d.CurrencyId == currency && d.Outstanding == amount ? 1 : 0;
        }
        if (alone > 0) {
            const auto first = std::find_if(byAmount.begin(), byAmount.end(), [&](int AIndex) { return !counted(AIndex); });
            if (best.Level == bmlNone || *first < best.DocumentIndex) {
                best.Level = bmlWeak;
                best.DocumentIndex = *first;
                best.Reason = QStringLiteral("kwota równa należności");
            }
            count += alone; // nothing was counted while no level was reached
        }
    }
    if (count >= 2) {
        if (best.Level == bmlWeak) {
            best.Level = bmlNone;
            best.DocumentIndex = -1;
            // Most operations of a common amount end here: the text is put together without a format.
            best.Reason = QStringLiteral("kwota pasuje do kilku dokumentów (") + QString::number(count) + QStringLiteral(") - wskaż fakturę");
        } else {
            best.Level = static_cast<TBankMatchLevel>(static_cast<int>(best.Level) - 1);
            best.Reason += QStringLiteral("; pasuje też do innych dokumentów (") + QString::number(count - 1) + u')';
        }
    }
    return best;
}

TBankMatch BmMatchCollective(const TBankOperation& AOperation, const QString& ACurrency, const TBmBook& ABook,
                             TBankCollectiveLookup* ALookup, QString& ANote)
{
    TBankMatch r;
    ANote.clear();
    if (!ALookup || !ALookup->Enabled() || AOperation.Reversal || AOperation.Amount.IsZero())
        return r;
    const QStringList ids = FindCollectiveIds(AOperation.Title + u' ' + AOperation.SplitInvoice);
    if (ids.isEmpty())
        return r;
    const bool inMpp = !FindCollectiveIds(AOperation.SplitInvoice).isEmpty();
    QStringList numbers;
    for (const QString& id : ids) {
        QStringList invoices;
        if (!ALookup->TryInvoicesOf(id, invoices)) {
            ANote = QStringLiteral("identyfikator zbiorczy KSeF - brak połączenia z KSeF");
            return r;
        }
        for (const QString& n : invoices)
            if (!numbers.contains(n))
                numbers.append(n);
    }
    if (numbers.isEmpty()) {
        ANote = QStringLiteral("identyfikator zbiorczy KSeF nieznany w KSeF");
        return r;
    }
    const TBankDocumentKind wanted = BmWantedKind(AOperation);
    const QString currency = BmCurrencyOrPln(ACurrency);
    std::vector<int> chosen;
    int found = 0;
    for (const QString& n : numbers) {
        bool any = false;
        ABook.ForEachWithKsef(n, [&](int i) {
            const TBmDocument& d = ABook.Docs[static_cast<size_t>(i)];
            if (d.Kind != wanted || d.Outstanding <= Currency() || d.CurrencyCode != currency)
                return;
            any = true;
            if (std::find(chosen.begin(), chosen.end(), i) == chosen.end())
                chosen.push_back(i);
        });
        if (any)
            ++found;
    }
    const int total = static_cast<int>(numbers.size());
    if (chosen.empty()) {
        ANote = Format(QStringLiteral("identyfikator zbiorczy KSeF (%s) - brak ich należności w programie"), InvoiceCountText(total));
        return r;
    }
    std::stable_sort(chosen.begin(), chosen.end(), [&](int A, int B) {
        const TDateTime a = ABook.Docs[static_cast<size_t>(A)].IssueDate, b = ABook.Docs[static_cast<size_t>(B)].IssueDate;
        return a != b ? a < b : A < B;
    });
    Currency due;
    std::vector<Currency> dues;
    for (int i : chosen) {
        dues.push_back(ABook.Docs[static_cast<size_t>(i)].Outstanding);
        due += dues.back();
    }
    const Currency amount = AOperation.Amount.Abs();
    Currency rest;
    r.Amounts = AllocateOldestFirst(amount, dues, rest);
    const bool complete = found == total;
    if (complete && amount == due)
        r.Level = bmlStrong;
    else if (amount <= due && (complete || amount == due))
        r.Level = bmlMedium;
    else
        r.Level = bmlWeak;
    QStringList items;
    items << Format(QStringLiteral("identyfikator zbiorczy KSeF%s (%s)"), inMpp ? QStringLiteral(" w komunikacie MPP") : QString(),
                    InvoiceCountText(total));
    if (!complete)
        items << Format(QStringLiteral("w programie %d z %d"), found, total);
    if (amount == due)
        items << QStringLiteral("kwota równa sumie należności");
    else if (amount < due)
        items << Format(QStringLiteral("zapłata częściowa (suma należności %s) - od najstarszej faktury"), FormatAmount(due));
    else
        items << Format(QStringLiteral("kwota większa niż suma należności (%s) - faktury w całości, nadwyżka %s nierozliczona"), FormatAmount(due),
                        FormatAmount(amount - due));
    r.Reason = items.join(QStringLiteral(", "));
    r.DocumentIndex = chosen.front();
    r.CollectiveId = ids.join(QStringLiteral(", "));
    r.DocumentIndexes = chosen;
    return r;
}

TBankMatch BmBest(const TBankOperation& AOperation, const QString& ACurrency, const TBmBook& ABook,
                  TBankCollectiveLookup* ALookup, TBmScratch& AScratch)
{
    QString note;
    TBankMatch collective = BmMatchCollective(AOperation, ACurrency, ABook, ALookup, note);
    TBankMatch single = BmMatchSingle(AOperation, ACurrency, ABook, AScratch);
    if (collective.Level > bmlNone && collective.Level >= single.Level)
        return collective;
    const QString extra = collective.Level > bmlNone ? collective.Reason : note;
    if (!extra.isEmpty())
        single.Reason = single.Reason.isEmpty() ? extra : single.Reason + QStringLiteral("; ") + extra;
    return single;
}

} // namespace

QString BankMatchLevelText(TBankMatchLevel ALevel)
{
    switch (ALevel) {
    case bmlNone: return {};
    case bmlWeak: return QStringLiteral("możliwe");
    case bmlMedium: return QStringLiteral("prawdopodobne");
    case bmlStrong: return QStringLiteral("pewne");
    }
    throw EBankStatementError(Format(QStringLiteral("Nieznany poziom dopasowania: %d."), static_cast<int>(ALevel)));
}

bool IsCollectiveMatch(const TBankMatch& AMatch)
{
    return !AMatch.CollectiveId.trimmed().isEmpty() && !AMatch.DocumentIndexes.empty();
}

QString BankMatchText(const TBankMatch& AMatch, const TBankDocuments& ADocuments)
{
    const auto inside = [&](int AIndex) { return AIndex >= 0 && static_cast<size_t>(AIndex) < ADocuments.size(); };
    if (IsCollectiveMatch(AMatch)) {
        QStringList numbers;
        for (int i : AMatch.DocumentIndexes) {
            if (!inside(i))
                continue;
            const TBankDocument& d = ADocuments[static_cast<size_t>(i)];
            const QString number = d.Number.trimmed();
            numbers << (number.isEmpty() ? d.KsefNumber.trimmed() : number);
        }
        return Format(QStringLiteral("%s: %s (identyfikator zbiorczy)"), InvoiceCountText(static_cast<int>(numbers.size())),
                      numbers.join(QStringLiteral(", ")));
    }
    return inside(AMatch.DocumentIndex) ? BankDocumentText(ADocuments[static_cast<size_t>(AMatch.DocumentIndex)]) : QString();
}

QString InvoiceCountText(int ACount)
{
    const int last = ACount % 10, lastTwo = ACount % 100;
    QString noun;
    if (ACount == 1)
        noun = QStringLiteral("faktura");
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        noun = QStringLiteral("faktury");
    else
        noun = QStringLiteral("faktur");
    return QString::number(ACount) + u' ' + noun;
}

std::vector<Currency> AllocateOldestFirst(Currency AAmount, const std::vector<Currency>& AAmounts, Currency& ARest)
{
    ARest = AAmount > Currency() ? AAmount : Currency();
    std::vector<Currency> parts;
    parts.reserve(AAmounts.size());
    for (const Currency a : AAmounts) {
        const Currency part = std::min(a > Currency() ? a : Currency(), ARest);
        parts.push_back(part);
        ARest -= part;
    }
    return parts;
}

QString NormalizeDocumentNumber(const QString& AText)
{
    const auto joins = [](QChar c) { return c == u'-' || c == u'/'; };
    const QString text = AText.toUpper();
    QString r;
    r.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank && !r.isEmpty() && !joins(c) && !joins(r.back()))
            r += u' ';
        blank = false;
        r += c;
    }
    return r;
}

bool ContainsWholeNumber(const QString& AText, const QString& ANumber)
{
    return TBmNumberText(AText).Contains(BmCompact(ANumber));
}

bool TextContainsDocumentNumber(const QString& ANumber, const QString& AText)
{
    const QString number = NormalizeDocumentNumber(ANumber);
    return BmUsableNumber(number) && ContainsWholeNumber(NormalizeDocumentNumber(AText), number);
}

bool TextContainsTaxId(const QString& ATaxId, const QString& AText)
{
    return BmTaxTextContains(BmTaxText(AText), BmDigits(ATaxId));
}

bool SameBankAccount(const QString& AAccount1, const QString& AAccount2)
{
    if (AAccount1.isEmpty() || AAccount2.isEmpty())
        return false;
    if (AAccount1 == AAccount2)
        return true;
    const bool secondShorter = AAccount2.size() <= AAccount1.size();
    const QString& shorter = secondShorter ? AAccount2 : AAccount1;
    const QString& longer = secondShorter ? AAccount1 : AAccount2;
    return shorter.size() >= 16 && longer.endsWith(shorter);
}

TBankCollectiveLookup::TBankCollectiveLookup(IKsefCollectiveIdProviderPtr AProvider) : FProvider(std::move(AProvider)) {}

void TBankCollectiveLookup::NewPass()
{
    FEmpty.clear();
    FError.clear();
}

bool TBankCollectiveLookup::TryInvoicesOf(const QString& AIdentifier, QStringList& AInvoices)
{
    AInvoices.clear();
    if (!FProvider)
        return false;
    const QString id = NormalizeCollectiveId(AIdentifier);
    if (const auto known = FKnown.constFind(id); known != FKnown.constEnd()) {
        AInvoices = *known;
        return true;
    }
    if (FEmpty.contains(id))
        return true;
    if (!FError.isEmpty())
        return false;
    ++FCalls;
    QStringList received;
    try {
        received = FProvider->InvoicesOf(id);
    } catch (const std::exception& e) {
        // The matchers never fail for KSeF: the failure becomes a note and stops this pass's calls.
        const auto* ours = dynamic_cast<const Exception*>(&e);
        const QString text = ours ? ours->Message().trimmed() : QString();
        FError = text.isEmpty() ? QStringLiteral("brak połączenia z KSeF") : text;
        return false;
    }
    for (const QString& n : received) {
        const QString number = n.trimmed().toUpper();
        if (!number.isEmpty() && !AInvoices.contains(number))
            AInvoices.append(number);
    }
    if (AInvoices.isEmpty())
        FEmpty.insert(id, {});
    else
        FKnown.insert(id, AInvoices);
    return true;
}

TBankMatch MatchOperation(const TBankOperation& AOperation, const QString& ACurrency, const TBankDocuments& ADocuments)
{
    TBmScratch scratch;
    return BmMatchSingle(AOperation, ACurrency, TBmBook(ADocuments), scratch);
}

TBankMatch MatchCollective(const TBankOperation& AOperation, const QString& ACurrency, const TBankDocuments& ADocuments,
                           TBankCollectiveLookup* ALookup, QString& ANote)
{
    return BmMatchCollective(AOperation, ACurrency, TBmBook(ADocuments), ALookup, ANote);
}

TBankMatch BestOperationMatch(const TBankOperation& AOperation, const QString& ACurrency, const TBankDocuments& ADocuments,
                              TBankCollectiveLookup* ALookup)
{
    TBmScratch scratch;
    return BmBest(AOperation, ACurrency, TBmBook(ADocuments), ALookup, scratch);
}

namespace {

// AOperationAt(i) is the i-th operation, or null for one that gets no match at all.
template <typename TOperationAt>
TBankMatches BmMatchAll(size_t ACount, TOperationAt AOperationAt, const QStringList& ACurrencies, const TBankDocuments& ADocuments,
                        TBankCollectiveLookup* ALookup)
{
    if (ALookup)
        ALookup->NewPass();
    TBmBook book(ADocuments);
    TBmScratch scratch;
    static const QString none;
    TBankMatches r;
    r.reserve(ACount);
    for (size_t i = 0; i < ACount; ++i) {
        const TBankOperation* op = AOperationAt(i);
        if (!op) {
            r.emplace_back();
            continue;
        }
        const QString& currency = static_cast<qsizetype>(i) < ACurrencies.size() ? ACurrencies[static_cast<qsizetype>(i)] : none;
        TBankMatch m = BmBest(*op, currency, book, ALookup, scratch);
        if (m.Level == bmlMedium || m.Level == bmlStrong) {
            if (IsCollectiveMatch(m)) {
                const size_t n = std::min(m.DocumentIndexes.size(), m.Amounts.size());
                for (size_t k = 0; k < n; ++k)
                    book.Lower(m.DocumentIndexes[k], m.Amounts[k]);
            } else if (m.DocumentIndex >= 0) {
                book.Lower(m.DocumentIndex, op->Amount.Abs());
            }
        }
        r.push_back(std::move(m));
    }
    return r;
}

} // namespace

TBankMatches MatchOperations(const TBankOperations& AOperations, const QStringList& ACurrencies, const TBankDocuments& ADocuments,
                             TBankCollectiveLookup* ALookup)
{
    return BmMatchAll(
        AOperations.size(), [&](size_t AIndex) { return &AOperations[AIndex]; }, ACurrencies, ADocuments, ALookup);
}

TBankMatches MatchOperations(const std::vector<const TBankOperation*>& AOperations, const QStringList& ACurrencies,
                             const TBankDocuments& ADocuments, TBankCollectiveLookup* ALookup)
{
    return BmMatchAll(
        AOperations.size(), [&](size_t AIndex) { return AOperations[AIndex]; }, ACurrencies, ADocuments, ALookup);
}
