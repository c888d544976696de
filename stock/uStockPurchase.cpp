// Purchase records of the stock: matching lines with the catalogue and marking what a receipt already took.

#include "stock/uStockPurchase.h"

#include "platform/rtl/Format.h"

#include <QSet>
#include <algorithm>
#include <bit>

namespace {

bool IsMatchable(const TProduct& AProduct)
{
    return AProduct.Active && AProduct.Kind == TProductKind::pkGoods;
}

bool SameTextIgnoringCase(const QString& A, const QString& B)
{
    return QString::compare(A, B, Qt::CaseInsensitive) == 0;
}

// The receipt items come out in the order of the purchase lines. A line without a catalogue item
// or with a zero quantity is dropped, while a negative quantity passes.
TStockSourceItems ItemsOf(const TStockPurchaseLines& ALines, bool ASelectedOnly)
{
    TStockSourceItems r;
    for (const TStockPurchaseLine& l : ALines)
        if ((!ASelectedOnly || l.Selected) && l.ProductId != 0 && !l.Quantity.IsZero())
            r.append(MakeStockSourceItem(l.ProductId, l.Quantity, l.NetPrice, l.UnitName));
    return r;
}

// The line's quantity in base units by the factor of the first receipt line of the item in the same unit.
Currency BaseQuantityOf(const TStockPurchaseLine& ALine, const TStockLines& AReceiptLines)
{
    // With no receipt line in the same unit the factor is unknown, and the quantity is used as if
    // it were already in base units. Two packs with a receipt factor of 10 count as 20.
    const QString unit = ALine.UnitName.trimmed();
    for (const TStockLine& r : AReceiptLines)
        if (r.ProductId == ALine.ProductId && !r.LineUnit.isEmpty() && SameTextIgnoringCase(r.LineUnit, unit))
            return ToBaseQuantity(ALine.Quantity, r.UnitFactor());
    return ALine.Quantity;
}

// Up to this many lines of one item, SelectReceived tries every subset, at most 65535 of them.
// Each further line doubles the work, and the 32-bit mask requires the limit to stay below 32.
constexpr int MaxExactCandidates = 16;

} // namespace

// Sets the link, the name and the selection together. A product with id 0 clears all three.
void TStockPurchaseLine::AssignProduct(TStockPurchaseLine& ALine, const TProduct& AProduct)
{
    ALine.ProductId = AProduct.Id;
    ALine.ProductName = AProduct.Id == 0 ? QString() : AProduct.Caption();
    ALine.Selected = AProduct.Id != 0;
}

TStockParty TStockPurchase::Party() const
{
    return TStockParty::Make(SupplierId, Supplier, SupplierTaxId);
}

TStockSourceItems TStockPurchase::SelectedItems() const
{
    return ItemsOf(Lines, true);
}

TStockSourceItems TStockPurchase::MappedItems() const
{
    return ItemsOf(Lines, false);
}

// Removes every space, so a code written as 590 123 on the invoice is looked up as 590123.
static QString PurchaseLineCodeKey(const TStockPurchaseLine& ALine)
{
    return NormalizeWhitespace(ALine.Code).remove(QLatin1Char(' '));
}

// Builds the whole index for a single lookup. For many lines, keep one TStockPurchaseMatcher and
// call its Find.
int FindPurchaseProduct(const TStockPurchaseLine& ALine, const TProducts& AProducts)
{
    return TStockPurchaseMatcher(AProducts).Find(ALine);
}

// The indexes hold positions in AProducts, so the list must not be reordered or shortened while
// the matcher is in use.
TStockPurchaseMatcher::TStockPurchaseMatcher(const TProducts& AProducts) : FProducts(AProducts)
{
    for (int i = 0; i < AProducts.size(); ++i) {
        const TProduct& p = AProducts[i];
        if (!IsMatchable(p))
            continue;
        // QHash::insert would replace an earlier entry, so the key is checked first. Among items
        // sharing a key, the one earliest in the list wins.
        const auto first = [i](QHash<QString, int>& AIndex, const QString& AKey) {
            if (!AIndex.contains(AKey)) AIndex.insert(AKey, i);
        };
        if (!FById.contains(p.Id)) FById.insert(p.Id, i);
        first(FByCode, p.Code.toCaseFolded());
        if (!p.Gtin.isEmpty()) first(FByGtin, p.Gtin);
        first(FByName, p.Name.toCaseFolded());
    }
}

int TStockPurchaseMatcher::Find(const TStockPurchaseLine& ALine) const
{
    const QString code = PurchaseLineCodeKey(ALine);
    if (!code.isEmpty()) {
        // The first item in list order holding the code or, exactly, the GTIN.
        const int byCode = FByCode.value(code.toCaseFolded(), -1);
        const int byGtin = FByGtin.value(code, -1);
        // A missing entry is -1 and has to be ruled out before std::min, which would otherwise
        // pick it. Positions 7 by code and 3 by GTIN give 3. The name is tried only when both
        // fail.
        if (byCode >= 0 || byGtin >= 0)
            return byCode < 0 ? byGtin : byGtin < 0 ? byCode : std::min(byCode, byGtin);
    }
    const QString name = NormalizeWhitespace(ALine.Name);
    return name.isEmpty() ? -1 : FByName.value(name.toCaseFolded(), -1);
}

void TStockPurchaseMatcher::Match(TStockPurchase& APurchase) const
{
    for (TStockPurchaseLine& line : APurchase.Lines) {
        if (line.ProductId != 0 && line.ProductName.isEmpty()) {
            // A remembered link holds only while the item is still active goods of the list.
            const int remembered = FById.value(line.ProductId, -1);
            // Cleared first, so that a link whose item is no longer available falls through to the
            // search by code and name below. A line that already has both an item and its name is
            // left alone.
            line.ProductId = 0;
            if (remembered >= 0)
                TStockPurchaseLine::AssignProduct(line, FProducts[remembered]);
        }
        if (line.ProductId == 0) {
            const int i = Find(line);
            if (i >= 0)
                TStockPurchaseLine::AssignProduct(line, FProducts[i]);
        }
    }
}

void TStockPurchase::MatchProducts(TStockPurchase& APurchase, const TProducts& AProducts)
{
    TStockPurchaseMatcher(AProducts).Match(APurchase);
}

// Works out, item by item, which purchase lines make up the quantity on the receipt. All earlier
// selections are discarded first.
void TStockPurchase::SelectReceived(TStockPurchase& APurchase, const TStockLines& AReceiptLines)
{
    TStockPurchaseLines& lines = APurchase.Lines;
    for (TStockPurchaseLine& l : lines)
        l.Selected = false;
    QSet<int> handled;
    for (int i = 0; i < lines.size(); ++i) {
        const int item = lines[i].ProductId;
        if (item == 0 || handled.contains(item))
            continue;
        handled.insert(item);
        QList<int> candidates;
        QList<Currency> quantities;
        // Starting at i is enough: an earlier line with this item would already have put it in
        // handled.
        for (int j = i; j < lines.size(); ++j)
            if (lines[j].ProductId == item && !lines[j].Quantity.IsZero()) {
                candidates.append(j);
                quantities.append(BaseQuantityOf(lines[j], AReceiptLines));
            }
        const Currency target = SumProductQuantity(AReceiptLines, item);
        const int n = static_cast<int>(candidates.size());
        std::uint32_t best = 0;
        if (n <= MaxExactCandidates) {
            // Every subset in mask order: the largest that adds up exactly wins, the first of equal size stays.
            int bestSize = 0;
            // With quantities 5, 3 and 2 and a target of 5, mask 1 takes the 5 alone, then mask 6
            // takes 3 and 2 and wins with two lines. The mask starts at 1, so best stays 0 only
            // when no subset fits.
            for (std::uint32_t mask = 1; mask < (1u << n); ++mask) {
                Currency sum;
                for (int k = 0; k < n; ++k)
                    if (mask & (1u << k))
                        sum += quantities[k];
                const int size = std::popcount(mask);
                if (sum == target && size > bestSize) {
                    best = mask;
                    bestSize = size;
                }
            }
        }
        if (best != 0) {
            for (int k = 0; k < n; ++k)
                if (best & (1u << k))
                    lines[candidates[k]].Selected = true;
            continue;
        }
        // Without an exact subset, or with too many lines, lines are taken in order while they fit
        // into what remains. For a target of 8 and quantities 5, 4 and 2 it takes 5, skips 4,
        // takes 2 and leaves 1 unexplained. Negative quantities count down towards a negative
        // target in the same way.
        Currency remaining = target;
        for (int k = 0; k < n; ++k) {
            const Currency q = quantities[k];
            if ((q > Currency() && q <= remaining) || (q < Currency() && q >= remaining)) {
                lines[candidates[k]].Selected = true;
                remaining -= q;
            }
        }
    }
}

namespace TStockPurchaseLineArrayHelper {
int Count(const TStockPurchaseLines& ALines)
{
    return static_cast<int>(ALines.size());
}

void Add(TStockPurchaseLines& ALines, const TStockPurchaseLine& ALine)
{
    ALines.append(ALine);
}

void SetItem(TStockPurchaseLines& ALines, int AIndex, const TStockPurchaseLine& ALine)
{
    // The check takes the highest allowed index, not the count, and must come before the list is
    // accessed.
    CheckArrayIndex(AIndex, Count(ALines) - 1);
    ALines[AIndex] = ALine;
}

int MappedCount(const TStockPurchaseLines& ALines)
{
    return static_cast<int>(std::count_if(ALines.begin(), ALines.end(), [](const TStockPurchaseLine& l) { return l.ProductId != 0; }));
}

int SelectedCount(const TStockPurchaseLines& ALines)
{
    // The same conditions as in ItemsOf, so the count equals the number of items SelectedItems()
    // returns. Keep the two in step.
    return static_cast<int>(std::count_if(ALines.begin(), ALines.end(), [](const TStockPurchaseLine& l) {
        return l.Selected && l.ProductId != 0 && !l.Quantity.IsZero();
    }));
}
} // namespace TStockPurchaseLineArrayHelper

namespace TStockPurchaseArrayHelper {
int Count(const TStockPurchases& APurchases)
{
    return static_cast<int>(APurchases.size());
}

void Add(TStockPurchases& APurchases, const TStockPurchase& APurchase)
{
    APurchases.append(APurchase);
}

// Returns the position of the first purchase with this id, or -1 when there is none.
int IndexOf(const TStockPurchases& APurchases, int AId)
{
    for (int i = 0; i < APurchases.size(); ++i)
        if (APurchases[i].Id == AId)
            return i;
    return -1;
}
} // namespace TStockPurchaseArrayHelper
