/*
 * Builds stock document lines from recipes, invoice or order items and stocktaking differences,
 * and checks lines against the stock. Quantities are signed and in base units: positive brings
 * goods in, negative takes them out. LinesFromSourceItems sends its items through
 * AddOrMergeStockLine, which joins repeated products. The builders number their lines last, once
 * the list is final. FindStockShortages reads finished lines, and the TStockCountPlan methods
 * derive their figures from its shared Differences list.
 */
#include "stock/uStockLineBuilders.h"

#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

TStockLine ProductLine(const TProduct& AProduct, int AId, Currency AQuantity, Currency APrice, TStockLineRole ARole)
{
    TStockLine l = MakeStockLine(AId, AQuantity, APrice, ARole);
    l.Code = AProduct.Code;
    l.Name = AProduct.Name;
    l.UnitName = AProduct.UnitName;
    return l;
}

} // namespace

// The product and its components move in opposite directions. Assembling 2 pieces that need 3 of a
// part each gives +2 and -6; dismantling them gives -2 and +6.
TStockLines AssemblyLines(const TProduct& AProduct, Currency AQuantity, bool ADismantle)
{
    const std::int64_t s = ADismantle ? -1 : 1;
    TStockLines lines{ProductLine(AProduct, AProduct.Id, AQuantity * s, AProduct.RecipeCost(), TStockLineRole::slrItem)};
    for (const TProductComponent& c : AProduct.Components) {
        // Components that are not goods have no stock to move, so they get no line.
        if (!IsGoodsKind(c.Kind))
            continue;
        // Rounded to four decimals before the sign is applied, so assembly and dismantling move
        // the same amount.
        const Currency q = MultiplyRounded(AQuantity, c.Quantity, 4);
        TStockLine l = MakeStockLine(c.ComponentId, q * -s, c.PurchasePrice, TStockLineRole::slrComponent);
        l.Code = c.Code;
        l.Name = c.Name;
        l.UnitName = c.UnitName;
        lines.append(l);
    }
    NumberStockLines(lines);
    return lines;
}

// Product, set and unit together decide whether a line is joined. A product sold both alone and
// inside a set therefore keeps two lines. A joined line takes over the quantity but keeps its
// first price and factor.
void AddOrMergeStockLine(TStockLines& ALines, const TProduct& AProduct, Currency AQuantity, Currency APrice, int ASetId,
                         const QString& ASetName, const QString& ALineUnit, Currency AFactor)
{
    for (TStockLine& l : ALines)
        if (l.ProductId == AProduct.Id && l.SetId == ASetId && SameTextLatinCase(l.LineUnit, ALineUnit)) {
            l.Quantity += AQuantity;
            return;
        }
    TStockLine l = ProductLine(AProduct, AProduct.Id, AQuantity, APrice, ASetId != 0 ? TStockLineRole::slrComponent : TStockLineRole::slrItem);
    l.SetId = ASetId;
    l.SetName = ASetName;
    l.LineUnit = ALineUnit;
    // Without a unit of its own the line is in base units, so the factor is 1 whatever was passed.
    l.Factor = ALineUnit.isEmpty() ? Currency::FromInt(1) : AFactor;
    ALines.append(l);
}

TStockLines LinesFromSourceItems(TStockDocumentKind AKind, const TStockSourceItems& AItems, const TProducts& AProducts)
{
    // The sign gives the direction of the document; a kind with sign 0 cannot be built from items
    // and throws.
    const std::int64_t s = StockDocumentKindSign(AKind);
    if (s == 0)
        throw EProductError(Format(QStringLiteral("Dokument „%s” nie powstaje z faktury."), StockDocumentKindName(AKind)));
    const Currency one = Currency::FromInt(1);
    // The smallest positive Currency step, so a factor below it is zero or negative and the item
    // is taken as being in the base unit.
    const Currency smallest = Currency::FromRaw(1);
    TStockLines lines;
    for (const TStockSourceItem& item : AItems) {
        const int index = IndexOfProduct(AProducts, item.ProductId);
        // Unknown products and zero quantities are skipped. A negative quantity passes and
        // reverses the direction of its line.
        if (index < 0 || item.Quantity.IsZero())
            continue;
        const TProduct& product = AProducts[index];
        if (product.Kind == TProductKind::pkGoods) {
            Currency f = product.UnitFactor(item.UnitName);
            const QString lineUnit = f < smallest || f == one ? QString() : product.ResolveUnitName(item.UnitName);
            if (f < smallest)
                f = one;
            // On a purchase, 2 cartons of 12 at 60 each become 24 base units at 5. A sale of the
            // same item gives -24 at the product's purchase price, because the item's price is
            // then a selling price.
            const Currency q = ToBaseQuantity(item.Quantity, f);
            const Currency price = AKind == TStockDocumentKind::sdkPurchase ? ToBasePrice(item.Price, f) : product.PurchasePrice;
            AddOrMergeStockLine(lines, product, q * s, price, 0, QString(), lineUnit, f);
        } else if (product.Kind == TProductKind::pkSet && AKind == TStockDocumentKind::sdkSale) {
            // A set has no line of its own: its goods components leave the stock instead, and just
            // on a sale. Other document kinds get nothing for a set.
            for (const TProductComponent& c : product.Components) {
                if (!IsGoodsKind(c.Kind))
                    continue;
                const int found = IndexOfProduct(AProducts, c.ComponentId);
                TProduct component;
                if (found >= 0) {
                    component = AProducts[found];
                } else {
                    // A component missing from AProducts is rebuilt from the recipe entry, so it
                    // is still taken from stock.
                    component.Id = c.ComponentId;
                    component.Code = c.Code;
                    component.Name = c.Name;
                    component.UnitName = c.UnitName;
                    component.PurchasePrice = c.PurchasePrice;
                }
                // Selling 2 sets with 3 pieces of a component each takes out 6, in the component's
                // base unit with factor 1.
                const Currency q = MultiplyRounded(item.Quantity, c.Quantity, 4);
                AddOrMergeStockLine(lines, component, q * s, component.PurchasePrice, product.Id, product.Name, QString(), one);
            }
        }
    }
    // Joined quantities can cancel, such as +2 and -2. Going backwards keeps the remaining indexes
    // valid, and removing before numbering leaves no gaps.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].Quantity.IsZero())
            lines.removeAt(i);
    NumberStockLines(lines);
    return lines;
}

// Compares the net change of each product in each warehouse with its stock, so receipts in the
// same lines offset issues. With 4 in stock, lines of -3 and -2 give a net of -5 and one shortage:
// 5 required, 4 available. AStockOf must be set; AWarehouseNameOf may be empty.
TStockShortages FindStockShortages(const TStockLines& ALines, const TStockOfFunc& AStockOf, const TWarehouseNameFunc& AWarehouseNameOf)
{
    TStockShortages shortages;
    QList<std::pair<int, int>> seen;
    for (const TStockLine& line : ALines) {
        const std::pair<int, int> pair{line.ProductId, line.WarehouseId};
        // The net sum already covers every line of this pair, so handling it again would report
        // the shortage twice.
        if (seen.contains(pair))
            continue;
        seen.append(pair);
        const Currency net = SumProductWarehouseQuantity(ALines, line.ProductId, line.WarehouseId);
        if (net >= Currency())
            continue;
        const Currency stock = AStockOf(line.ProductId, line.WarehouseId);
        if (stock + net >= Currency())
            continue;
        shortages.append({line.ProductId, line.Code, line.Name, line.UnitName, stock, -net, line.WarehouseId,
                          AWarehouseNameOf ? AWarehouseNameOf(line.WarehouseId) : QString()});
    }
    return shortages;
}

QString TStockShortage::Text() const
{
    const QString caption = Code.isEmpty() ? Name : Code + QLatin1Char(' ') + Name;
    QString text = Format(QStringLiteral("%s: potrzeba %s %s, na stanie %s %s"), caption, FormatQuantity(Required), UnitName,
                          FormatQuantity(Stock), UnitName);
    if (!WarehouseName.isEmpty())
        text += QStringLiteral(" (") + WarehouseName + QLatin1Char(')');
    return text;
}

QString ShortagesText(const TStockShortages& AShortages)
{
    QStringList texts;
    for (const TStockShortage& s : AShortages)
        texts << s.Text();
    return texts.join(QStringLiteral("; "));
}

int TStockCountPlan::SurplusCount() const
{
    return static_cast<int>(std::count_if(Differences.begin(), Differences.end(),
                                          [](const TStockCountDifference& d) { return d.Difference() > Currency(); }));
}

int TStockCountPlan::ShortageCount() const
{
    return static_cast<int>(std::count_if(Differences.begin(), Differences.end(),
                                          [](const TStockCountDifference& d) { return d.Difference() < Currency(); }));
}

// These items are also counted as surpluses or shortages by the sign of their difference, so the
// counts must not be added together.
int TStockCountPlan::UncountedCount() const
{
    return static_cast<int>(std::count_if(Differences.begin(), Differences.end(), [](const TStockCountDifference& d) { return !d.InCount; }));
}

Currency TStockCountPlan::SurplusValue() const
{
    return stockdetail::SumOf(Differences, [](const TStockCountDifference& d) { return d.Difference() > Currency() ? d.Value() : Currency(); });
}

Currency TStockCountPlan::ShortageValue() const
{
    return stockdetail::SumOf(Differences, [](const TStockCountDifference& d) { return d.Difference() < Currency() ? d.Value() : Currency(); });
}

// Quantities keep the sign of the difference: true returns surpluses as positive lines, false
// returns the rest, with shortages as negative lines.
TStockLines TStockCountPlan::Lines(bool ASurplus) const
{
    TStockLines lines;
    for (const TStockCountDifference& d : Differences) {
        if ((d.Difference() > Currency()) != ASurplus)
            continue;
        TStockLine l = MakeStockLine(d.ProductId, d.Difference(), d.Price, TStockLineRole::slrItem);
        l.WarehouseId = d.WarehouseId;
        lines.append(l);
    }
    NumberStockLines(lines);
    return lines;
}

QString TStockCountPlan::Summary() const
{
    if (Differences.isEmpty())
        return QStringLiteral("stan zgodny ze spisem");
    QString text;
    if (SurplusCount() > 0)
        text = Format(QStringLiteral("nadwyżki: %d poz. (PW, %s zł)"), SurplusCount(), FormatPriceNumber(SurplusValue()));
    if (ShortageCount() > 0) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += Format(QStringLiteral("niedobory: %d poz. (RW, %s zł)"), ShortageCount(), FormatPriceNumber(ShortageValue()));
    }
    // Names a part of the items counted above, not an extra group. The leading comma relies on a
    // surplus or shortage text standing before it.
    if (UncountedCount() > 0)
        text += Format(QStringLiteral(", w tym towary na stanie spoza spisu: %d"), UncountedCount());
    return text;
}
