/*
 * Turns invoices, purchase invoices or rows of another source into a list of open items, and reads
 * totals, balances, a summary line and a printout from that list. The builder cuts dates to whole
 * days, drops items with nothing outstanding, gives the rest an ageing bucket and sorts them;
 * surpluses can be added afterwards as negative items, which sorts the list again. Report
 * operations then work on the items as they stand, so bucket, sign and currency code must be right
 * before an item enters the list. The last part checks whether two purchase items cancel out and
 * makes the pair of payments that closes them.
 */
#include "finance/settlements/uSettlementReport.h"

#include "platform/rtl/Format.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include <cmath>

namespace {

// IsOverdueBucket names the same four buckets by hand. A new overdue bucket has to go into both,
// or the overdue sums and the overdue rows of the printout would disagree.
constexpr TSettlementBucket SettlementOverdueBuckets[] = {TSettlementBucket::sb1To30, TSettlementBucket::sb31To60,
                                                          TSettlementBucket::sb61To90, TSettlementBucket::sbOver90};

// Zero stands for no date and passes through. Other values lose their time of day, so that later
// comparisons go by whole days.
TDateTime SettlementDay(TDateTime ADay) { return ADay == 0 ? 0 : DateOf(ADay); }

// An empty code counts as PLN and "eur" becomes "EUR". FromDocuments uses this; the other builder
// paths take the code their source returns, which is why sums are still keyed by folded code.
QString SettlementItemCurrency(const QString& ACode) { return ACode.isEmpty() ? QStringLiteral("PLN") : ACode.toUpper(); }

// Folds ASCII letters only: "a" (97) becomes "A" (65), while "ł" stays as it is and remains
// different from "Ł".
inline char16_t SettlementFoldChar(char16_t C) { return (C >= u'a' && C <= u'z') ? char16_t(C - 32) : C; }

// A key for hashing that compares as SettlementSameText does; the text itself when it has nothing to fold.
QString SettlementFoldKey(const QString& AText)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(AText.constData());
    const qsizetype size = AText.size();
    qsizetype i = 0;
    // Stops at the first character that folding would change. A code such as "PLN" runs to the end
    // and is returned as a shared QString, without a new allocation.
    while (i < size && SettlementFoldChar(data[i]) == data[i])
        ++i;
    if (i == size)
        return AText;
    // The copy shares its data with AText until the non-const loop below detaches it, so the
    // caller's text is not altered.
    QString key = AText;
    for (QChar& c : key)
        c = QChar(SettlementFoldChar(c.unicode()));
    return key;
}

// Into AKey (emptied first): the balance key of a counterparty, SettlementFoldKey of SettlementTaxKey of the
// tax id, or of the name without one, then a zero and the folded currency. An ASCII tax id is folded here in
// one pass; any other goes the general way.
void SettlementBalanceKeyInto(std::u16string& AKey, const QString& ATaxId, const QString& ACounterparty, const QString& ACurrency)
{
    AKey.clear();
    const char16_t* id = reinterpret_cast<const char16_t*>(ATaxId.constData());
    qsizetype first = 0, last = ATaxId.size();
    // The space and codes 9 to 13 are the ASCII characters QString::trimmed strips, so the fast
    // path trims exactly as SettlementTaxKey does.
    const auto blank = [](char16_t C) { return C == u' ' || (C >= 9 && C <= 13); };
    bool ascii = true;
    // The whole id is checked before anything is written to AKey. SettlementFoldChar agrees with
    // toUpper for ASCII alone; outside it upper-casing can even change the length, as "ß" becomes
    // "SS".
    for (qsizetype i = 0; i < last && ascii; ++i)
        ascii = id[i] < 0x80;
    if (ascii) {
        while (first < last && blank(id[first]))
            ++first;
        while (last > first && blank(id[last - 1]))
            --last;
        // " 123-45 ab" gives "12345AB". A tab inside the id stays, as it does in SettlementTaxKey;
        // the two must be changed together, or one id would get two keys depending on the path
        // taken.
        for (qsizetype i = first; i < last; ++i)
            if (id[i] != u'-' && id[i] != u' ')
                AKey.push_back(SettlementFoldChar(id[i]));
    } else {
        // The named local keeps the text alive while AKey copies from its raw data.
        const QString key = SettlementFoldKey(SettlementTaxKey(ATaxId));
        AKey.assign(reinterpret_cast<const char16_t*>(key.constData()), static_cast<size_t>(key.size()));
    }
    // The name counts only when nothing is left of the tax id, as with "" or " - ". Items with the
    // same tax id therefore share a balance even if their names are spelled differently.
    if (AKey.empty())
        for (const QChar c : ACounterparty)
            AKey.push_back(SettlementFoldChar(c.unicode()));
    // The zero keeps the two parts apart. Without it "AB" with currency "CPLN" and "ABC" with
    // currency "PLN" would give the same key.
    AKey.push_back(0);
    for (const QChar c : ACurrency)
        AKey.push_back(SettlementFoldChar(c.unicode()));
}

// AList sorted stably by keys taken once per element (AKeyOf), compared by ALess, the elements then moved into
// their order: reports sort a hundred thousand items and compare texts far more often than they hold them.
template <typename T, typename KeyOf, typename Less>
void SettlementSortByKeys(QList<T>& AList, KeyOf AKeyOf, Less ALess)
{
    using TKey = decltype(AKeyOf(AList.at(0)));
    // Each key travels with the original position of its element. The element at(0) in the type
    // above is never evaluated, so an empty list is allowed.
    std::vector<std::pair<TKey, qsizetype>> keys;
    keys.reserve(static_cast<size_t>(AList.size()));
    for (qsizetype i = 0; i < AList.size(); ++i)
        keys.emplace_back(AKeyOf(AList.at(i)), i);
    // Only the keys are compared, not the positions; the stability of the sort is what keeps equal
    // elements in their former order.
    std::stable_sort(keys.begin(), keys.end(), [&ALess](const auto& A, const auto& B) { return ALess(A.first, B.first); });
    QList<T> sorted;
    sorted.reserve(AList.size());
    // The positions are a permutation, so each element is moved from exactly once. The emptied
    // elements stay in AList until it is replaced below.
    for (const auto& k : keys)
        sorted.append(std::move(AList[k.second]));
    AList = std::move(sorted);
}

// SettlementCompareText of two texts already folded: code unit by code unit, a prefix first.
bool SettlementFoldedLess(const QString& A, const QString& B)
{
    const char16_t* a = reinterpret_cast<const char16_t*>(A.constData());
    const char16_t* b = reinterpret_cast<const char16_t*>(B.constData());
    // Code units are compared by value, not by the rules of a language: "Łódź" comes after
    // "Zamość", because "Ł" is above "Z".
    return std::lexicographical_compare(a, a + A.size(), b, b + B.size());
}

// The bucket and DaysOverdue are set in one call so that they can't disagree. DueDate must already
// be filled in, and a later change of it needs another call.
void SettlementFillBucket(TSettlementItem& AItem, TDateTime AAsOf)
{
    AItem.Bucket = SettlementBucketOf(AItem.DueDate, AAsOf, AItem.DaysOverdue);
}

bool SettlementIsSide(const TSettlementItem& AItem, TSettlementSide ASide) { return AItem.Side == ASide; }

// A report with a source caption gets the short title whatever it holds. The surplus wording
// applies only to reports built from documents.
QString SideTitle(TSettlementSide ASide, bool ASource, bool AHasSurplus)
{
    const bool receivable = ASide == TSettlementSide::ssReceivable;
    if (ASource)
        return receivable ? QStringLiteral("Należności") : QStringLiteral("Zobowiązania");
    if (AHasSurplus)
        return receivable ? QStringLiteral("Należności (faktury sprzedaży, nadpłaty klientów)")
                          : QStringLiteral("Zobowiązania (faktury zakupu, nadpłaty u dostawców)");
    return receivable ? QStringLiteral("Należności (faktury sprzedaży)") : QStringLiteral("Zobowiązania (faktury zakupu)");
}

// The sums of one side in one currency.
struct TSettlementSums {
    Currency Total;
    // Indexed by the numeric value of TSettlementBucket, so SettlementBucketCount must grow with
    // the enum or the index would run past the end.
    Currency Buckets[SettlementBucketCount];
    // Already contained in Total and in a bucket; it is a part shown separately, not an amount to
    // add.
    Currency Surplus;

    // Items not yet due and items without a due date stay out. With 100 in sb1To30, 50 in sbNotDue
    // and a surplus of -30 in sbNoDueDate, Total is 120 but Overdue is 100.
    Currency Overdue() const
    {
        Currency total;
        for (TSettlementBucket bucket : SettlementOverdueBuckets)
            total += Buckets[static_cast<int>(bucket)];
        return total;
    }
};

// Every total of the printout and the summary, taken in one pass over the items: per currency (compared
// as SettlementSameText does) and side.
class TSettlementTotals {
public:
    explicit TSettlementTotals(const TSettlementItems& AItems)
    {
        for (const TSettlementItem& item : AItems) {
            // The first item of a currency creates a zeroed pair of sums. Position 0 is receivable
            // and 1 payable; Of has to use the same mapping.
            TSettlementSums& sums = FSums[SettlementFoldKey(item.CurrencyCode)][item.Side == TSettlementSide::ssPayable ? 1 : 0];
            sums.Total += item.Outstanding;
            sums.Buckets[static_cast<int>(item.Bucket)] += item.Outstanding;
            if (item.Surplus)
                sums.Surplus += item.Outstanding;
        }
    }

    // Returns a reference into this object, so the object must outlive it. A currency that no item
    // has gives shared zero sums instead of adding an entry, which lets callers ask for any side
    // and currency.
    const TSettlementSums& Of(TSettlementSide ASide, const QString& ACurrency) const
    {
        static const TSettlementSums none;
        const auto found = FSums.constFind(SettlementFoldKey(ACurrency));
        return found == FSums.constEnd() ? none : found.value()[ASide == TSettlementSide::ssPayable ? 1 : 0];
    }

private:
    QHash<QString, std::array<TSettlementSums, 2>> FSums;
};

} // namespace

// ---- items and classification ------------------------------------------------------------------------------

QString TSettlementItem::SideName() const
{
    return Side == TSettlementSide::ssReceivable ? QStringLiteral("należność") : QStringLiteral("zobowiązanie");
}

QString TSettlementItem::KindName() const
{
    if (Surplus)
        return Side == TSettlementSide::ssReceivable ? QStringLiteral("nadpłata klienta") : QStringLiteral("nadpłata u dostawcy");
    return SideName();
}

// ADaysOverdue is written on every path: zero for an item not due or without a due date, the day
// count otherwise. An item due on the as-of day itself is not overdue. Thirty days late is still
// sb1To30, and 31 days moves it to sb31To60.
TSettlementBucket SettlementBucketOf(TDateTime ADueDate, TDateTime AAsOf, int& ADaysOverdue)
{
    ADaysOverdue = 0;
    if (ADueDate == 0)
        return TSettlementBucket::sbNoDueDate;
    // Both dates are floored before subtracting, so the time of day can't shift the count. Due on
    // day 10 at 14:00 and seen on day 11 at 08:00 gives 1, where the plain difference of 0.75
    // would be cut to 0.
    const int days = static_cast<int>(std::floor(AAsOf) - std::floor(ADueDate));
    if (days <= 0)
        return TSettlementBucket::sbNotDue;
    ADaysOverdue = days;
    if (days <= 30)
        return TSettlementBucket::sb1To30;
    if (days <= 60)
        return TSettlementBucket::sb31To60;
    if (days <= 90)
        return TSettlementBucket::sb61To90;
    return TSettlementBucket::sbOver90;
}

bool IsOverdueBucket(TSettlementBucket ABucket)
{
    return ABucket == TSettlementBucket::sb1To30 || ABucket == TSettlementBucket::sb31To60 || ABucket == TSettlementBucket::sb61To90
           || ABucket == TSettlementBucket::sbOver90;
}

// The day ranges in these labels repeat the limits in SettlementBucketOf and must follow them. The
// default branch serves sbOver90, so a new bucket without its own case would get that label too.
QString SettlementBucketName(TSettlementBucket ABucket)
{
    switch (ABucket) {
    case TSettlementBucket::sbNotDue: return QStringLiteral("przed terminem");
    case TSettlementBucket::sbNoDueDate: return QStringLiteral("bez terminu");
    case TSettlementBucket::sb1To30: return QStringLiteral("1-30 dni");
    case TSettlementBucket::sb31To60: return QStringLiteral("31-60 dni");
    case TSettlementBucket::sb61To90: return QStringLiteral("61-90 dni");
    default: return QStringLiteral("ponad 90 dni");
    }
}

QString SettlementTaxKey(const QString& ATaxId)
{
    // Trimming is not covered by the removals below: it also takes tabs and line breaks off the
    // ends, while they drop just "-" and the space.
    QString key = ATaxId.trimmed();
    key.remove(QLatin1Char('-'));
    key.remove(QLatin1Char(' '));
    return key.toUpper();
}

// ---- builder ------------------------------------------------------------------------------------------------

TSettlementReport TSettlementReportBuilder::FromDocuments(const TInvoiceListItems& AInvoices, const QList<TPurchaseInvoice>& APurchases,
                                                          TDateTime AAsOf)
{
    TSettlementReport report;
    report.AsOf = SettlementDay(AAsOf);
    // An upper bound, since settled documents are skipped below.
    report.Items.reserve(AInvoices.size() + APurchases.size());
    for (const TInvoiceListItem& row : AInvoices) {
        // The test is for zero, not for a positive amount, so an issued invoice with a negative
        // outstanding amount stays in the report and lowers the totals.
        if (row.State != TInvoiceState::isIssued || row.Outstanding == Currency())
            continue;
        TSettlementItem item;
        item.Side = TSettlementSide::ssReceivable;
        item.DocumentId = row.Id;
        item.Number = row.Number;
        item.Counterparty = row.BuyerName;
        item.TaxId = row.BuyerTaxId;
        item.TaxIdCountry = row.BuyerTaxIdCountry;
        item.IssueDate = SettlementDay(row.IssueDate);
        item.DueDate = SettlementDay(row.DueDate);
        item.Gross = row.AmountDue;
        item.Paid = row.Paid;
        item.Outstanding = row.Outstanding;
        item.CurrencyCode = SettlementItemCurrency(row.CurrencyCode);
        // Needs both the due date set above and report.AsOf, which was cut to a whole day before
        // the loop.
        SettlementFillBucket(item, report.AsOf);
        report.Items.append(std::move(item));
    }
    for (const TPurchaseInvoice& p : APurchases) {
        // The remainder is worked out here rather than read from the document. An unpaid
        // correction of -500 gives -500 and is kept; such negative payables are what the mutual
        // offset pairs with an ordinary invoice.
        const Currency outstanding = p.TotalGross - p.PaidAmount;
        if (outstanding == Currency())
            continue;
        TSettlementItem item;
        item.Side = TSettlementSide::ssPayable;
        item.DocumentId = p.Id;
        item.Number = p.Number;
        item.Counterparty = p.SupplierName;
        item.TaxId = p.SupplierTaxId;
        item.TaxIdCountry = p.SupplierCountry;
        item.IssueDate = SettlementDay(p.IssueDate);
        item.DueDate = SettlementDay(p.DueDate);
        item.Gross = p.TotalGross;
        item.Paid = p.PaidAmount;
        item.Outstanding = outstanding;
        item.CurrencyCode = SettlementItemCurrency(p.CurrencyCode);
        SettlementFillBucket(item, report.AsOf);
        report.Items.append(std::move(item));
    }
    SortItems(report.Items);
    return report;
}

TSettlementReport TSettlementReportBuilder::FromSource(const QList<TSettlementSourceItem>& AItems, TDateTime AAsOf, const QString& ACaption)
{
    TSettlementReport report;
    report.AsOf = SettlementDay(AAsOf);
    // A non-empty caption also changes the printout: it is appended to the subtitle and selects
    // the short section titles.
    report.SourceCaption = ACaption;
    for (const TSettlementSourceItem& s : AItems) {
        if (s.Outstanding() == Currency())
            continue;
        TSettlementItem item;
        item.Side = s.Receivable ? TSettlementSide::ssReceivable : TSettlementSide::ssPayable;
        item.DocumentId = s.InvoiceId;
        item.Number = s.Number;
        item.Counterparty = s.Counterparty;
        item.TaxId = s.TaxId;
        item.IssueDate = SettlementDay(s.IssueDate);
        item.DueDate = SettlementDay(s.DueDate);
        item.Gross = s.Gross;
        item.Paid = s.Paid;
        item.Outstanding = s.Outstanding();
        item.CurrencyCode = s.Currency();
        SettlementFillBucket(item, report.AsOf);
        // These two fields are filled on this path alone; items from FromDocuments and SurplusItem
        // keep 0 and an empty account. TaxIdCountry in turn stays empty here.
        item.BookSettlementId = s.SettlementId;
        item.Account = s.Account;
        report.Items.append(std::move(item));
    }
    SortItems(report.Items);
    return report;
}

// DueDate, DaysOverdue, Paid and DocumentId keep their defaults, so a surplus is recognised by
// Surplus and SurplusId, not by a document.
TSettlementItem TSettlementReportBuilder::SurplusItem(const TSettlementSurplus& ASurplus)
{
    TSettlementItem item;
    item.Side = ASurplus.Receivable ? TSettlementSide::ssReceivable : TSettlementSide::ssPayable;
    item.Surplus = true;
    item.SurplusId = ASurplus.SourceId;
    item.Number = ASurplus.Description.trimmed();
    if (item.Number.isEmpty())
        item.Number = QStringLiteral("Nadpłata");
    item.Counterparty = ASurplus.Counterparty;
    item.TaxId = ASurplus.TaxId.trimmed();
    item.IssueDate = SettlementDay(ASurplus.Date);
    // The sign is turned because a surplus reduces what is open on its side: a surplus of 50
    // beside an invoice of 200 leaves a total of 150.
    item.Gross = -ASurplus.Amount;
    item.Outstanding = -ASurplus.Amount;
    item.CurrencyCode = ASurplus.Currency();
    // Set directly, as no as-of day is known here. It matches the zero DueDate and keeps surpluses
    // out of the overdue sums.
    item.Bucket = TSettlementBucket::sbNoDueDate;
    return item;
}

// Meant to be called once per list of surpluses: those passed a second time would be appended a
// second time, as SurplusId is not compared.
void TSettlementReportBuilder::AddSurpluses(TSettlementReport& AReport, const TSettlementSurpluses& ASurpluses)
{
    bool added = false;
    for (const TSettlementSurplus& s : ASurpluses) {
        if (s.Amount <= Currency())
            continue;
        // A surplus dated after the as-of day doesn't belong to that day's picture. A report
        // without an as-of day takes them all, and one dated on the day itself is included.
        if (AReport.AsOf != 0 && SettlementDay(s.Date) > AReport.AsOf)
            continue;
        AReport.Items.append(SurplusItem(s));
        added = true;
    }
    // Items were appended at the end, so the order the builder set up has to be restored.
    if (added)
        SortItems(AReport.Items);
}

void TSettlementReportBuilder::SortItems(TSettlementItems& AItems)
{
    if (AItems.isEmpty())
        return;
    // The first eight folded code units packed in order (zeros past the end) tell most numbers apart
    // without reaching their text; equal packs compare the whole text.
    struct TKey {
        int DaysOverdue;
        TDateTime DueDate;
        // Two blocks of four code units, 16 bits each.
        quint64 Head[2];
        QString Number; // folded
    };
    const auto keyOf = [](const TSettlementItem& I) {
        TKey k{I.DaysOverdue, I.DueDate, {0, 0}, SettlementFoldKey(I.Number)};
        // Shifting puts the first character in the highest bits, so comparing the integers gives
        // the same order as comparing the text. "FV12" packs to 0x0046005600310032 and "FV1" to
        // 0x0046005600310000, which places the shorter one first.
        for (qsizetype i = 0; i < 8; ++i)
            k.Head[i / 4] = (k.Head[i / 4] << 16) | (i < k.Number.size() ? k.Number.at(i).unicode() : 0);
        return k;
    };
    // Numbers are ordered as text, so "FV/10" comes before "FV/2". Items alike in days, due date
    // and folded number keep their previous order.
    SettlementSortByKeys(AItems, keyOf, [](const TKey& A, const TKey& B) {
        if (A.DaysOverdue != B.DaysOverdue)
            return A.DaysOverdue > B.DaysOverdue;
        if (A.DueDate != B.DueDate)
            return A.DueDate < B.DueDate;
        if (A.Head[0] != B.Head[0])
            return A.Head[0] < B.Head[0];
        if (A.Head[1] != B.Head[1])
            return A.Head[1] < B.Head[1];
        return SettlementFoldedLess(A.Number, B.Number);
    });
}

// ---- report operations --------------------------------------------------------------------------------------

int TSettlementReport::Count(TSettlementSide ASide) const
{
    return static_cast<int>(std::count_if(Items.cbegin(), Items.cend(), [ASide](const TSettlementItem& I) { return I.Side == ASide; }));
}

QStringList TSettlementReport::Currencies() const
{
    QStringList codes;
    QHash<QString, bool> seen;
    for (const TSettlementItem& item : Items) {
        const QString key = SettlementFoldKey(item.CurrencyCode);
        // The first spelling met is the one listed. "eur" after "EUR" adds nothing, because both
        // fold to the same key, and the sums for "EUR" include it.
        if (seen.contains(key))
            continue;
        seen.insert(key, true);
        codes.append(item.CurrencyCode);
    }
    std::stable_sort(codes.begin(), codes.end(), [](const QString& A, const QString& B) {
        const bool a = SettlementSameText(A, QStringLiteral("PLN"));
        const bool b = SettlementSameText(B, QStringLiteral("PLN"));
        // When exactly one of the two is PLN, it goes first; otherwise the codes are compared as
        // text.
        if (a != b)
            return a;
        return SettlementCompareText(A, B) < 0;
    });
    return codes;
}

// A signed sum: corrections and surpluses lower it. Every call walks all items, which is why
// Summary and ToPrintDocument take their figures from TSettlementTotals instead.
Currency TSettlementReport::Total(TSettlementSide ASide, const QString& ACurrency) const
{
    Currency total;
    for (const TSettlementItem& item : Items)
        if (SettlementIsSide(item, ASide) && SettlementSameText(item.CurrencyCode, ACurrency))
            total += item.Outstanding;
    return total;
}

Currency TSettlementReport::BucketTotal(TSettlementSide ASide, const QString& ACurrency, TSettlementBucket ABucket) const
{
    Currency total;
    for (const TSettlementItem& item : Items)
        if (SettlementIsSide(item, ASide) && item.Bucket == ABucket && SettlementSameText(item.CurrencyCode, ACurrency))
            total += item.Outstanding;
    return total;
}

Currency TSettlementReport::OverdueTotal(TSettlementSide ASide, const QString& ACurrency) const
{
    // One pass over the items per overdue bucket, with the same result as
    // TSettlementSums::Overdue.
    Currency total;
    for (TSettlementBucket bucket : SettlementOverdueBuckets)
        total += BucketTotal(ASide, ACurrency, bucket);
    return total;
}

int TSettlementReport::SurplusCount() const
{
    return static_cast<int>(std::count_if(Items.cbegin(), Items.cend(), [](const TSettlementItem& I) { return I.Surplus; }));
}

// Below zero for surpluses that came through AddSurpluses, since SurplusItem turns their sign.
Currency TSettlementReport::SurplusTotal(TSettlementSide ASide, const QString& ACurrency) const
{
    Currency total;
    for (const TSettlementItem& item : Items)
        if (item.Surplus && SettlementIsSide(item, ASide) && SettlementSameText(item.CurrencyCode, ACurrency))
            total += item.Outstanding;
    return total;
}

QList<TSettlementBalance> TSettlementReport::Balances() const
{
    QList<TSettlementBalance> balances;
    // Holds positions in balances rather than pointers, because appending may move the elements.
    QHash<QString, qsizetype> index;
    // Kept outside the loop so that its memory is reused from item to item.
    std::u16string buffer;
    for (const TSettlementItem& item : Items) {
        SettlementBalanceKeyInto(buffer, item.TaxId, item.Counterparty, item.CurrencyCode);
        // Looked up over the buffer itself; a new key is copied when it is stored.
        const QString key = QString::fromRawData(reinterpret_cast<const QChar*>(buffer.data()), static_cast<qsizetype>(buffer.size()));
        auto found = index.constFind(key);
        qsizetype at;
        if (found == index.constEnd()) {
            // Name, tax id and country come from the first item with this key, in the order of
            // Items; later items add amounts only.
            TSettlementBalance b;
            b.Counterparty = item.Counterparty;
            b.TaxId = item.TaxId;
            b.TaxIdCountry = item.TaxIdCountry;
            b.CurrencyCode = item.CurrencyCode;
            at = balances.size();
            balances.append(std::move(b));
            // This constructor copies the characters. The raw key merely points into buffer, which
            // the next item overwrites, so storing it as it is would corrupt the index.
            index.insert(QString(key.constData(), key.size()), at);
        } else {
            at = found.value();
        }
        if (item.Side == TSettlementSide::ssPayable)
            balances[at].Payable += item.Outstanding;
        else
            balances[at].Receivable += item.Outstanding;
    }
    if (balances.isEmpty())
        return balances;
    // By name, then currency, in plain text order: unlike in Currencies, PLN gets no precedence
    // here and EUR precedes it. Equal names with different tax ids stay in the order they were
    // found.
    SettlementSortByKeys(
        balances, [](const TSettlementBalance& B) { return std::pair(SettlementFoldKey(B.Counterparty), SettlementFoldKey(B.CurrencyCode)); },
        [](const std::pair<QString, QString>& A, const std::pair<QString, QString>& B) {
            if (A.first != B.first)
                return SettlementFoldedLess(A.first, B.first);
            return SettlementFoldedLess(A.second, B.second);
        });
    return balances;
}

// Returns copies in the order of Items. With AOnlyOverdue, surpluses drop out as well, since their
// bucket has no due date.
TSettlementItems TSettlementReport::Filter(TSettlementSide ASide, bool AOnlyOverdue) const
{
    TSettlementItems result;
    for (const TSettlementItem& item : Items)
        if (item.Side == ASide && (!AOnlyOverdue || IsOverdueBucket(item.Bucket)))
            result.append(item);
    return result;
}

QString TSettlementReport::Summary() const
{
    if (Items.isEmpty())
        return QStringLiteral("Brak niezapłaconych faktur.");
    const TSettlementTotals totals(Items);
    QStringList parts;
    for (const QString& code : Currencies()) {
        const TSettlementSums& r = totals.Of(TSettlementSide::ssReceivable, code);
        const TSettlementSums& p = totals.Of(TSettlementSide::ssPayable, code);
        // A surplus is mentioned only when its sum is not zero. It is already deducted from the
        // total printed before it, so the two must not be combined again.
        parts.append(Format(QStringLiteral("%s: należności %s (po terminie %s%s), zobowiązania %s (po terminie %s%s)"), code,
                            PrintAmount(r.Total), PrintAmount(r.Overdue()),
                            r.Surplus == Currency() ? QString() : QStringLiteral(", nadpłaty ") + PrintAmount(r.Surplus),
                            PrintAmount(p.Total), PrintAmount(p.Overdue()),
                            p.Surplus == Currency() ? QString() : QStringLiteral(", nadpłaty ") + PrintAmount(p.Surplus)));
    }
    return parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

TPrintDocument TSettlementReport::ToPrintDocument(const QString& ACompanyName) const
{
    QString subtitle = Format(QStringLiteral("%s - na dzień %s"), ACompanyName, PrintDate(AsOf));
    if (!SourceCaption.isEmpty())
        subtitle += QStringLiteral(" (") + SourceCaption + QLatin1Char(')');
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Należności i zobowiązania"), subtitle, true);
    doc.Footer = QStringLiteral("Solvik - QEV Software");
    // Covers both sides together, so a currency listed here may have no items on the side being
    // printed.
    const QStringList currencies = Currencies();
    const TSettlementTotals totals(Items);

    for (TSettlementSide side : {TSettlementSide::ssReceivable, TSettlementSide::ssPayable}) {
        // Found before the section is made, because the title depends on hasSurplus and the notes
        // on both.
        bool hasItems = false, hasSurplus = false;
        for (const TSettlementItem& item : Items)
            if (item.Side == side) {
                hasItems = true;
                hasSurplus = hasSurplus || item.Surplus;
            }
        TPrintSection section = TPrintSection::Make(SideTitle(side, !SourceCaption.isEmpty(), hasSurplus));
        section.AddColumn(QStringLiteral("Numer"), 18, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("Kontrahent"), 30, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("NIP"), 12, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("Wystawiona"), 10, TPrintAlign::paCenter);
        section.AddColumn(QStringLiteral("Termin"), 10, TPrintAlign::paCenter);
        section.AddColumn(QStringLiteral("Dni po terminie"), 9, TPrintAlign::paRight);
        section.AddColumn(QStringLiteral("Brutto"), 12, TPrintAlign::paRight);
        section.AddColumn(QStringLiteral("Zapłacono"), 12, TPrintAlign::paRight);
        section.AddColumn(QStringLiteral("Pozostało"), 12, TPrintAlign::paRight);
        section.AddColumn(QStringLiteral("Waluta"), 7, TPrintAlign::paCenter);
        // The order of cells must follow the ten columns above. The day count stays blank unless
        // it is at least 1, and the last argument is true for items in an overdue bucket.
        for (const TSettlementItem& item : Items)
            if (item.Side == side)
                section.AddRow({item.Number, item.Counterparty, item.TaxId, PrintDate(item.IssueDate), PrintDate(item.DueDate),
                            item.DaysOverdue >= 1 ? QString::number(item.DaysOverdue) : QString(), PrintAmount(item.Gross),
                            PrintAmount(item.Paid), PrintAmount(item.Outstanding), item.CurrencyCode},
                           IsOverdueBucket(item.Bucket));
        for (const QString& code : currencies) {
            const TSettlementSums& sums = totals.Of(side, code);
            const Currency total = sums.Total;
            // Skips a currency absent from this side, and also one whose items cancel out, such as
            // 100 and -100.
            if (total == Currency())
                continue;
            // Ten cells again: two texts, six blanks, then the sum under "Pozostało" and the code
            // under "Waluta".
            section.AddTotal({QStringLiteral("Razem ") + code, QStringLiteral("po terminie: ") + PrintAmount(sums.Overdue()),
                              QString(), QString(), QString(), QString(), QString(), QString(), PrintAmount(total), code});
        }
        if (!hasItems) {
            section.Notes = side == TSettlementSide::ssReceivable ? QStringLiteral("Brak niezapłaconych faktur sprzedaży.")
                                                                  : QStringLiteral("Brak niezapłaconych faktur zakupu.");
        } else {
            QStringList perCurrency;
            for (const QString& code : currencies) {
                QStringList buckets;
                // The loop index doubles as enum value and array position, so the buckets are
                // printed in the order the enum declares them.
                for (int b = 0; b < SettlementBucketCount; ++b) {
                    const auto bucket = static_cast<TSettlementBucket>(b);
                    const Currency t = totals.Of(side, code).Buckets[b];
                    if (t != Currency())
                        buckets.append(SettlementBucketName(bucket) + QStringLiteral(": ") + PrintAmount(t));
                }
                if (!buckets.isEmpty())
                    perCurrency.append(code + QStringLiteral(" - ") + buckets.join(QStringLiteral(", ")));
            }
            QString notes = QStringLiteral("Przedziały: ") + perCurrency.join(QStringLiteral("; ")) + QLatin1Char('.');
            // The amounts listed here are the negative sums already counted in the bucket without
            // a due date; the note explains them and adds nothing to the totals.
            if (hasSurplus) {
                QStringList surpluses;
                for (const QString& code : currencies) {
                    const Currency t = totals.Of(side, code).Surplus;
                    if (t != Currency())
                        surpluses.append(code + QLatin1Char(' ') + PrintAmount(t));
                }
                notes += QStringLiteral(" Nierozliczone nadpłaty (kwoty ujemne, przedział „bez terminu”, "
                                        "rozliczenie w wyciągach bankowych): ")
                         + surpluses.join(QStringLiteral("; ")) + QLatin1Char('.');
            }
            section.Notes = notes;
        }
        AddPrintSection(doc, section);
    }

    const QList<TSettlementBalance> balances = Balances();
    TPrintSection section = TPrintSection::Make(QStringLiteral("Salda kontrahentów"));
    section.AddColumn(QStringLiteral("Kontrahent"), 40, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("NIP"), 14, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Należności"), 15, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Zobowiązania"), 15, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Saldo"), 15, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Waluta"), 8, TPrintAlign::paCenter);
    // Net is receivable minus payable: 300 against 500 prints -200, meaning the company owes the
    // counterparty, as the note below says.
    for (const TSettlementBalance& b : balances)
        section.AddRow({b.Counterparty, b.TaxId, PrintAmount(b.Receivable), PrintAmount(b.Payable), PrintAmount(b.Net()), b.CurrencyCode});
    if (balances.isEmpty()) {
        section.Notes = QStringLiteral("Brak niezapłaconych faktur.");
    } else {
        section.Notes = QStringLiteral("Saldo dodatnie - kontrahent jest winien firmie, ujemne - firma kontrahentowi.");
        if (SurplusCount() >= 1)
            section.Notes += QStringLiteral(" Salda uwzględniają nierozliczone nadpłaty kontrahentów.");
    }
    AddPrintSection(doc, section);
    return doc;
}

// ---- mutual offset ------------------------------------------------------------------------------------------

QString MutualOffsetTaxKey(const QString& ATaxId)
{
    // Keeps ASCII digits and letters alone, so dots and slashes vanish too, which SettlementTaxKey
    // would leave in.
    QString key;
    for (QChar c : ATaxId.toUpper())
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            key.append(c);
    // "PL 123-456-78-90" becomes "PL1234567890", 12 characters, and then "1234567890", which
    // equals the id written without a prefix. At any other length the prefix stays.
    // SettlementTaxKey never drops it, so two invoices that may be offset can still stand in
    // separate balances.
    if (key.size() == 12 && key.startsWith(QLatin1String("PL")))
        key.remove(0, 2);
    return key;
}

// An empty result means the pair may be offset; otherwise it is the message for the user, from the
// first check that fails. The order matters, as later checks rely on earlier ones.
QString CheckMutualOffset(const TSettlementItems& AItems)
{
    // Must come first, because at(0) and at(1) below need both elements.
    if (AItems.size() != 2)
        return QStringLiteral("Zaznacz na liście dwie faktury (Ctrl + kliknięcie) - rozlicza się je parami.");
    const TSettlementItem& a = AItems.at(0);
    const TSettlementItem& b = AItems.at(1);
    // Checked ahead of the document ids, since surpluses from SurplusItem all carry DocumentId 0
    // and would otherwise be reported as the same invoice.
    if (a.Surplus || b.Surplus)
        return QStringLiteral("Nadpłaty nie rozlicza się wzajemnie z fakturą - nadpłatę rozlicza się w oknie wyciągów bankowych.");
    if (a.Side != TSettlementSide::ssPayable || b.Side != TSettlementSide::ssPayable)
        return QStringLiteral("Rozliczenie wzajemne dotyczy zobowiązań - zaznacz dwie faktury zakupu.");
    if (a.DocumentId == b.DocumentId)
        return QStringLiteral("Zaznacz dwie różne faktury.");
    const QString ka = MutualOffsetTaxKey(a.TaxId);
    const QString kb = MutualOffsetTaxKey(b.TaxId);
    // Names decide only when neither item has a usable tax id. If just one has it, the keys differ
    // and the pair is refused even under the same name.
    const bool sameSupplier = (!ka.isEmpty() || !kb.isEmpty()) ? ka == kb
                                                               : a.Counterparty.trimmed().compare(b.Counterparty.trimmed(), Qt::CaseInsensitive) == 0;
    if (!sameSupplier)
        return Format(QStringLiteral("Faktury %s i %s mają różnych dostawców - rozliczyć wzajemnie można tylko faktury tego samego dostawcy."),
                      a.Number, b.Number);
    if (!SettlementSameText(a.CurrencyCode, b.CurrencyCode))
        return Format(QStringLiteral("Faktury %s i %s są w różnych walutach."), a.Number, b.Number);
    // 500 and -500 pass, 500 and -400 do not. Zero is tested separately because two zero amounts
    // would also be each other's opposite.
    if (a.Outstanding == Currency() || b.Outstanding == Currency() || b.Outstanding != -a.Outstanding)
        return Format(QStringLiteral("Kwoty pozostałe faktur %s (%s) i %s (%s) nie zerują się - rozliczyć wzajemnie można tylko faktury, "
                                     "których suma wynosi 0,00."),
                      a.Number, PrintAmount(a.Outstanding), b.Number, PrintAmount(b.Outstanding));
    return {};
}

// The later of the issue dates, so the offset is not dated before either document existed. Items
// without a date leave it at zero.
TDateTime MutualOffsetDate(const TSettlementItems& AItems)
{
    TDateTime day = 0;
    for (const TSettlementItem& item : AItems)
        day = std::max(day, SettlementDay(item.IssueDate));
    return day;
}

// Runs the check itself, so callers need not have done so, and the loop below can count on exactly
// two items. The payments are returned, not stored.
QList<TPurchasePayment> MutualOffsetPayments(const TSettlementItems& AItems)
{
    const QString reason = CheckMutualOffset(AItems);
    if (!reason.isEmpty())
        throw EArgumentException(reason);
    const TDateTime day = MutualOffsetDate(AItems);
    QList<TPurchasePayment> payments;
    for (int i = 0; i < 2; ++i) {
        TPurchasePayment p;
        p.PurchaseId = AItems.at(i).DocumentId;
        p.PaymentDate = day;
        // The signed remainder of the item itself: 500 for the invoice and -500 for the
        // correction. Each payment closes its own document, and together they come to zero.
        p.Amount = AItems.at(i).Outstanding;
        p.PaymentForm = TPaymentForm::pfNone;
        // For i of 0 or 1, 1 - i is the other item, so the note on each payment names its
        // counterpart.
        p.Notes = QStringLiteral("Rozliczenie wzajemne z fakturą ") + AItems.at(1 - i).Number;
        payments.append(p);
    }
    return payments;
}
