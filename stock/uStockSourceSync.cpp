// The stock documents that other documents own: the one WZ or PZ of an invoice, rewritten in place on every
// sync (same id and number, new lines, batch data carried over), and the PW and RW that settle a stock count
// against the book stock without the count's own earlier settlement. Each write is one transaction joining
// the caller's, with the price refresh and the FIFO rebuild inside it.

#include "stock/uProductRepository.h"

#include "stock/uStockLineBuilders.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TextRules.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <algorithm>

namespace {

using TStockKey = QPair<int, int>; // item, warehouse

// Each id once, in the order of first appearance.
QList<int> DistinctIds(std::initializer_list<QList<int>> ALists)
{
    // Zero is dropped as well as repeats, so a line without an item adds nothing. The lists are
    // walked in the order given: {7, 9} and {5, 7} yield 7, 9, 5.
    QList<int> result;
    QSet<int> seen;
    for (const QList<int>& list : ALists)
        for (int id : list)
            if (id != 0 && !seen.contains(id)) {
                seen.insert(id);
                result.append(id);
            }
    return result;
}

// The header of a rewritten document: the source decides, so no version comparison; the version still grows.
void RestampHeader(TDbConnection& AConnection, int AId, TDateTime ADate, const QString* ADescription, const QString& ASourceNumber,
                   const TDbAudit& AAudit)
{
    // The opis assignment enters the statement just when a description is given. The binding below
    // must follow the same condition, because the parameter does not exist otherwise. With null
    // the stored description stays as it is. Kind, source, warehouse and number are not touched
    // here.
    TDbQuery q(AConnection, QStringLiteral("UPDATE magazyn_dokument SET data = :data, ") + (ADescription ? QStringLiteral("opis = :opis, ") : QString())
                                + QStringLiteral("numer_zrodla = :numer_zrodla, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                                                 "wersja = wersja + 1 WHERE id = :id"));
    SetParamDate(q, QStringLiteral("data"), ADate);
    if (ADescription)
        SetParamText(q, QStringLiteral("opis"), *ADescription);
    SetParamText(q, QStringLiteral("numer_zrodla"), ASourceNumber);
    BindDbAudit(q, AAudit);
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Written to opis of the PW and RW of a count; the wording differs between an inventory and the
// other count source, and between surplus and shortage.
QString CountDescription(TStockSource ASource, bool ASurplus)
{
    if (ASource == TStockSource::ssInventory)
        return ASurplus ? QStringLiteral("Nadwyżki z inwentaryzacji") : QStringLiteral("Niedobory z inwentaryzacji");
    return ASurplus ? QStringLiteral("Nadwyżki ze spisu z natury") : QStringLiteral("Niedobory ze spisu z natury");
}

// The warehouse every line lies in, 0 when they differ.
int SharedWarehouse(const TStockLines& ALines)
{
    // Zero thus has several readings: no lines, lines in different warehouses, or lines that all
    // carry warehouse 0.
    if (ALines.isEmpty())
        return 0;
    const int first = ALines.first().WarehouseId;
    for (const TStockLine& l : ALines)
        if (l.WarehouseId != first)
            return 0;
    return first;
}

} // namespace

// Everything is read, checked and turned into lines first; the writes follow in one transaction.
// Non-empty lines rewrite the existing document or insert a new one, empty lines delete the
// existing one and give DocumentId 0. Shortages are reported in the result and do not stop the
// write.
TStockSyncResult TProductRepository::SyncSourceDocument(int ACompanyId, TStockDocumentKind AKind, TStockSource ASource, int ASourceId,
                                                        const QString& ASourceNumber, TDateTime ADate, const TStockSourceItems& AItems,
                                                        const QString& AUser)
{
    RequireRight(StockFunctionCode, TUserPermissions{TUserPermission::upAdd, TUserPermission::upEdit}, TUserPermission::upEdit);
    // 1.-2.
    TStockSyncResult result;
    // Other kinds have other entry points: the PW and RW of a count go through SyncStockCount. A
    // source id of 0 is refused, because the document is found again by source and id on the next
    // sync.
    if ((AKind != TStockDocumentKind::sdkSale && AKind != TStockDocumentKind::sdkPurchase) || ASource == TStockSource::ssNone || ASourceId == 0)
        throw EProductError(QStringLiteral("Z faktury powstaje tylko wydanie ze sprzedaży (WZ) albo przyjęcie z zakupu (PZ)."));
    // 3.-4.
    TProducts products;
    // An id is remembered before the lookup, so a product that is not found, or is refused below,
    // is not looked up again for a later item of the invoice.
    QSet<int> read;
    for (const TStockSourceItem& item : AItems) {
        if (item.ProductId == 0 || read.contains(item.ProductId))
            continue;
        read.insert(item.ProductId);
        TProduct p;
        // Goods of another company are left out of the list that the line builder gets, even if
        // the invoice names them.
        if (FindProduct(item.ProductId, p) && p.CompanyId == ACompanyId)
            products.append(p);
    }
    const TStockLines lines = LinesFromSourceItems(AKind, AItems, products);
    // 5.
    TStockDocument existing;
    const bool exists = FindSourceDocument(ACompanyId, ASource, ASourceId, existing);
    // The rewrite keeps the header's kind, as RestampHeader does not set it. Without this check a
    // WZ could end up holding the lines of a purchase.
    if (exists && existing.Kind != AKind)
        throw EProductError(Format(QStringLiteral("Faktura %s ma już dokument magazynowy innego rodzaju (%s)."), ASourceNumber,
                                   StockDocumentNumber(existing)));
    // 6.
    result.Shortages = Shortages(lines, exists ? existing.Id : 0);
    // 7.
    TStockDocument d = exists ? existing : NewStockDocument(ACompanyId, AKind, DateOf(ADate));
    // An existing document was found by this very source and id, so it already carries both.
    if (!exists) {
        d.Source = ASource;
        d.SourceId = ASourceId;
    }
    // These values serve both paths below: InsertDocument takes them from d, and RestampHeader
    // receives them as arguments.
    d.Date = DateOf(ADate);
    d.SourceNumber = NormalizeWhitespace(ASourceNumber);
    const bool receipt = AKind == TStockDocumentKind::sdkPurchase;
    // The former items matter as much as the new ones: an item struck from the invoice also needs
    // its price and layers worked out again. With old lines for 5 and 7 and new lines for 7 and 9,
    // the list is 7, 9, 5.
    const QList<int> items = DistinctIds({StockLineProductIds(lines), StockLineProductIds(existing.Lines)});
    // 8.
    InTransaction([&] {
        // The dependent rows go before anything new is written. The old lines remain available in
        // existing.Lines, which was filled before the transaction and is needed below to carry the
        // batches over.
        if (exists) {
            if (receipt)
                ExecSql(QStringLiteral("DELETE FROM zamowienie_realizacja WHERE zrodlo = 3 AND id_dokument = :id"), {QStringLiteral("id")}, {d.Id});
            ExecSql(QStringLiteral("DELETE FROM magazyn_pozycja WHERE id_magazyn_dokument = :id"), {QStringLiteral("id")}, {d.Id});
        }
        // An invoice left with no stock lines keeps no empty document behind. If there was none
        // before either, both branches are skipped, items is empty and nothing is written here.
        if (!lines.isEmpty()) {
            // The null description leaves the text stored with the document alone; SyncStockCount,
            // in contrast, writes its own text each time.
            if (exists)
                RestampHeader(*FConnection, d.Id, d.Date, nullptr, d.SourceNumber, TDbAudit{AUser, Now()});
            else
                InsertDocument(d, AUser);
            // For a new document d.Id is the id that InsertDocument has just set, so the header
            // must be inserted before the lines.
            InsertLines(d.Id, lines);
            if (exists)
                RestoreLineBatches(existing.Lines, d.Id);
        } else if (exists) {
            // The lines were deleted above, so just the header is left to remove.
            ExecSql(QStringLiteral("DELETE FROM magazyn_dokument WHERE id = :id"), {QStringLiteral("id")}, {d.Id});
            d.Id = 0;
        }
        if (receipt)
            for (int item : items)
                RefreshPurchasePrice(item);
        // Runs after the lines are in their final state, once for the whole list. Inside the
        // transaction a failed rebuild also takes back the document change, so lines and layers do
        // not drift apart.
        RebuildFifo(items);
    });
    // 9.
    result.DocumentId = lines.isEmpty() ? 0 : d.Id;
    // The number comes from the stored document and not from d, so a freshly inserted document is
    // reported as it was saved.
    if (result.DocumentId != 0)
        result.Number = StockDocumentNumber(RequireDocument(result.DocumentId));
    return result;
}

// Returns quietly when the source has no document, so a caller need not check first. The right is
// tested before the search, so a user without it is refused even when there is nothing to remove.
void TProductRepository::RemoveSourceDocument(int ACompanyId, TStockSource ASource, int ASourceId)
{
    RequireRight(StockFunctionCode, TUserPermissions{TUserPermission::upDelete, TUserPermission::upEdit}, TUserPermission::upDelete);
    TStockDocument d;
    if (!FindSourceDocument(ACompanyId, ASource, ASourceId, d))
        return;
    // Taken before the deletes: afterwards the rows no longer tell which items need a new price
    // and new layers.
    const QList<int> items = StockLineProductIds(d.Lines);
    const QStringList id{QStringLiteral("id")};
    InTransaction([&] {
        // Rows of both zrodlo values go, whatever the document's kind, because the document they
        // refer to through id_dokument disappears two statements later.
        ExecSql(QStringLiteral("DELETE FROM zamowienie_realizacja WHERE zrodlo IN (1, 3) AND id_dokument = :id"), id, {d.Id});
        ExecSql(QStringLiteral("DELETE FROM magazyn_pozycja WHERE id_magazyn_dokument = :id"), id, {d.Id});
        ExecSql(QStringLiteral("DELETE FROM magazyn_dokument WHERE id = :id"), id, {d.Id});
        // Removing a WZ does not change what was bought, so the purchase price is refreshed for a
        // PZ alone; the FIFO rebuild below concerns both kinds.
        if (d.Kind == TStockDocumentKind::sdkPurchase)
            for (int item : items)
                RefreshPurchasePrice(item);
        RebuildFifo(items);
    });
}

// An invoice has one document here, while a settled count may have two, a PW and an RW. The order
// by rodzaj and then id keeps the result stable between calls.
TStockDocuments TProductRepository::GetSourceDocuments(int ACompanyId, TStockSource ASource, int ASourceId)
{
    return DocumentsWhere(QStringLiteral("d.id_firma = :id_firma AND d.zrodlo = :zrodlo AND d.id_zrodlo = :id_zrodlo ORDER BY d.rodzaj, d.id"),
                          {QStringLiteral("id_firma"), QStringLiteral("zrodlo"), QStringLiteral("id_zrodlo")},
                          {ACompanyId, StockSourceCode(ASource), ASourceId});
}

// Writes nothing: it compares the counted quantities with the book stock at the end of the day and
// returns the pairs of item and warehouse that differ. The count's own earlier PW and RW are taken
// out of the book first, so settling the same count again gives the same plan. With a book stock
// of 10 that includes an earlier surplus of 3, the comparison starts from 7; a count of 10 again
// yields a surplus of 3.
TStockCountPlan TProductRepository::StockCountPlan(int ACompanyId, int ASourceId, TDateTime ADate, const TStockCountItems& AItems, TStockSource ASource,
                                                   bool AOnlyCounted)
{
    // 1.-2.
    TStockCountPlan plan;
    plan.Date = DateOf(ADate);
    // Holds the book stock per item and warehouse. Line quantities are signed, so subtracting an
    // earlier RW line of -2 gives the 2 back. Own documents dated after the plan's day are not
    // part of that day's stock and must not be subtracted.
    QHash<TStockKey, Currency> book;
    for (const TWarehouseStock& s : GetWarehouseStockAt(ACompanyId, plan.Date))
        book[{s.Product.Id, s.WarehouseId}] += s.Product.Stock;
    // 3.
    if (ASourceId != 0)
        for (const TStockDocument& d : GetSourceDocuments(ACompanyId, ASource, ASourceId))
            if (d.Date <= plan.Date)
                for (const TStockLine& l : d.Lines)
                    book[{l.ProductId, l.WarehouseId}] -= l.Quantity;
    // 4.
    struct TCounted {
        Currency Quantity;
        Currency Price;
    };
    // The hash has no order of its own, so pairs keeps the order in which the items were first
    // counted; the differences follow it.
    QList<TStockKey> pairs;
    QHash<TStockKey, TCounted> counted;
    for (const TStockCountItem& item : AItems) {
        if (item.ProductId == 0)
            continue;
        const TStockKey key{item.ProductId, item.WarehouseId};
        auto it = counted.find(key);
        // An item counted as 0 gets an entry too. It then differs from an item that the count does
        // not mention, although both are compared as 0.
        if (it == counted.end()) {
            pairs.append(key);
            counted.insert(key, {item.Quantity, item.Price});
            continue;
        }
        // The same item counted in several places of one warehouse adds up: 3 and 4 make 7. The
        // first price other than zero wins, and later ones are ignored.
        it->Quantity += item.Quantity;
        if (it->Price.IsZero())
            it->Price = item.Price;
    }
    // 5.
    if (!AOnlyCounted) {
        // In a full count, goods with book stock that nobody listed count as 0, so their whole
        // stock becomes a difference. The caller's AOnlyCounted leaves them out for a partial
        // count.
        QList<TStockKey> added;
        for (auto it = book.constBegin(); it != book.constEnd(); ++it)
            if (!it.value().IsZero() && !counted.contains(it.key()))
                added.append(it.key());
        // The keys come from a hash in arbitrary order; sorting by warehouse and then item makes
        // the plan repeatable.
        std::sort(added.begin(), added.end(), [](const TStockKey& A, const TStockKey& B) {
            return A.second != B.second ? A.second < B.second : A.first < B.first;
        });
        pairs += added;
    }
    // 6.
    const TWarehouses warehouses = GetWarehouses(ACompanyId, true);
    // 7. The company's goods read at once: a count lists thousands of them.
    QHash<int, TProduct> goods;
    for (const TProduct& p : ListProducts(ACompanyId, MakeProductFilter({TProductKind::pkGoods}, true), false))
        goods.insert(p.Id, p);
    for (const TStockKey& key : pairs) {
        const auto found = goods.constFind(key.first);
        // A pair whose item is not among the company's goods is passed over silently, so services
        // or items of another company yield no difference.
        if (found == goods.constEnd() || !IsGoodsKind(found->Kind))
            continue;
        const TProduct& p = found.value();
        TStockCountDifference diff;
        diff.ProductId = p.Id;
        diff.Code = p.Code;
        diff.Name = p.Name;
        diff.UnitName = p.UnitName;
        diff.WarehouseId = key.second;
        // A company without warehouses leaves the name empty.
        if (!warehouses.isEmpty())
            diff.WarehouseName = ::WarehouseName(warehouses, key.second);
        // A pair missing from the book reads as zero, so goods counted but not in the books become
        // a surplus in full.
        diff.Stock = book.value(key);
        const auto c = counted.constFind(key);
        diff.InCount = c != counted.constEnd();
        diff.Counted = diff.InCount ? c->Quantity : Currency();
        // Equal quantities need no settlement, so each entry of the plan is a real surplus or
        // shortage.
        if (diff.Counted == diff.Stock)
            continue;
        const Currency countedPrice = diff.InCount ? c->Price : Currency();
        // The counted price applies to a surplus alone, and just when it is positive. With a stock
        // of 10 and a price of 5 in the count, 12 counted units are settled at 5, while 8 counted
        // units use the purchase price from the catalogue.
        diff.Price = diff.Difference() > Currency() && countedPrice > Currency() ? countedPrice : p.PurchasePrice;
        plan.Differences.append(diff);
    }
    return plan;
}

// Turns the plan into at most two documents, a PW for the surpluses and an RW for the shortages.
// Repeating the call after the count has changed rewrites them in place, creates the missing one
// or deletes the one no longer needed.
TStockCountResult TProductRepository::SyncStockCount(int ACompanyId, int ASourceId, const QString& ASourceNumber, TDateTime ADate,
                                                     const TStockCountItems& AItems, const QString& AUser, TStockSource ASource, bool AOnlyCounted)
{
    RequireRight(StockFunctionCode, TUserPermission::upEdit);
    // 1.-3.
    if (ASourceId == 0)
        throw EProductError(QStringLiteral("Zapisz spis z natury przed rozliczeniem z magazynem."));
    TStockCountResult result;
    // The plan and the former documents are read before the transaction, while the old settlement
    // is still stored; the plan needs those lines to take them out of the book.
    result.Plan = StockCountPlan(ACompanyId, ASourceId, ADate, AItems, ASource, AOnlyCounted);
    const TStockDocuments former = GetSourceDocuments(ACompanyId, ASource, ASourceId);
    const QString number = NormalizeWhitespace(ASourceNumber);
    const TStockLines surplus = result.Plan.Lines(true);
    const TStockLines shortage = result.Plan.Lines(false);
    // Items settled before but without a difference now appear in neither new list, yet losing
    // their lines changes their layers.
    QList<int> formerItems;
    for (const TStockDocument& d : former)
        formerItems += StockLineProductIds(d.Lines);
    int receiptId = 0;
    int issueId = 0;
    // 4.-5.
    InTransaction([&] {
        // Brings one side of the settlement to its new state and returns the document's id, or 0
        // when that side has no lines.
        auto settle = [&](TStockDocumentKind AKind, const TStockLines& ALines, bool ASurplus) {
            // Points into former, which outlives the transaction, so the old lines can still be
            // read after their rows are deleted.
            const TStockDocument* existing = nullptr;
            for (const TStockDocument& d : former)
                if (d.Kind == AKind)
                    existing = &d;
            const QString description = CountDescription(ASource, ASurplus);
            if (existing)
                ExecSql(QStringLiteral("DELETE FROM magazyn_pozycja WHERE id_magazyn_dokument = :id"), {QStringLiteral("id")}, {existing->Id});
            // A side without differences leaves no document: after a recount that turns a surplus
            // into a match, the earlier PW is removed.
            if (ALines.isEmpty()) {
                if (existing)
                    ExecSql(QStringLiteral("DELETE FROM magazyn_dokument WHERE id = :id"), {QStringLiteral("id")}, {existing->Id});
                return 0;
            }
            int id = 0;
            if (existing) {
                id = existing->Id;
                // The description is written anew here, so a text edited by hand on the document
                // is replaced at the next sync.
                RestampHeader(*FConnection, id, result.Plan.Date, &description, number, TDbAudit{AUser, Now()});
            } else {
                TStockDocument d = NewStockDocument(ACompanyId, AKind, result.Plan.Date);
                d.Description = description;
                d.Source = ASource;
                d.SourceId = ASourceId;
                d.SourceNumber = number;
                d.WarehouseId = SharedWarehouse(ALines);
                InsertDocument(d, AUser);
                id = d.Id;
            }
            InsertLines(id, ALines);
            if (existing)
                RestoreLineBatches(existing->Lines, id);
            return id;
        };
        receiptId = settle(TStockDocumentKind::sdkReceipt, surplus, true);
        issueId = settle(TStockDocumentKind::sdkIssue, shortage, false);
        // One rebuild after both documents are written, since the same item may have a surplus in
        // one warehouse and a shortage in another.
        RebuildFifo(DistinctIds({StockLineProductIds(surplus), StockLineProductIds(shortage), formerItems}));
    });
    // 6.
    if (receiptId != 0)
        result.ReceiptNumber = StockDocumentNumber(RequireDocument(receiptId));
    if (issueId != 0)
        result.IssueNumber = StockDocumentNumber(RequireDocument(issueId));
    return result;
}

// Does nothing for a count that was not settled. The book stock returns to what it was without the
// settlement, because both documents go with their lines in one transaction.
void TProductRepository::RemoveStockCount(int ACompanyId, int ASourceId, TStockSource ASource)
{
    RequireRight(StockFunctionCode, TUserPermission::upEdit);
    const TStockDocuments documents = GetSourceDocuments(ACompanyId, ASource, ASourceId);
    if (documents.isEmpty())
        return;
    QList<int> items;
    for (const TStockDocument& d : documents)
        items += StockLineProductIds(d.Lines);
    InTransaction([&] {
        for (const TStockDocument& d : documents) {
            ExecSql(QStringLiteral("DELETE FROM magazyn_pozycja WHERE id_magazyn_dokument = :id"), {QStringLiteral("id")}, {d.Id});
            ExecSql(QStringLiteral("DELETE FROM magazyn_dokument WHERE id = :id"), {QStringLiteral("id")}, {d.Id});
        }
        // The PW and RW may name the same item for different warehouses, so repeats are removed
        // before the rebuild.
        RebuildFifo(DistinctIds({items}));
    });
}
