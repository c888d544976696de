// Orders realised by documents: issues made from a customer order, the realisations an invoice or a
// receipt records on the orders it fulfils, and proposals of supplier orders for goods below their minimum.

#include "stock/uStockOrderRepository.h"

#include "stock/uProductRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QSet>

// Spreads the items of one document over the lines of the given orders, inserts a realisation row
// for each share and returns the numbers of the orders touched. It opens no transaction itself;
// the callers here run it inside theirs, together with the delete of the document's earlier rows.
// The Realized values in AOrders are updated as well.
QStringList TStockOrderRepository::RealizeAgainstOrders(TStockOrders& AOrders, const TStockSourceItems& AItems, TStockOrderSource ASource,
                                                        int ADocumentId, const QString& ADocumentNumber, TDateTime ADate)
{
    TStockOrderLines lines;
    QList<int> orderOfLine;
    // The sequence of AOrders is the priority: lines of an earlier order are filled before those
    // of a later one.
    for (int i = 0; i < AOrders.size(); ++i) {
        TStockOrderLines sorted = AOrders[i].Lines;
        // Sorts a copy, so the order's own lines keep their places. Lines with equal positions
        // stay in their array order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const TStockOrderLine& A, const TStockOrderLine& B) { return A.Position < B.Position; });
        for (const TStockOrderLine& line : sorted) {
            lines.append(line);
            // Runs parallel to lines: the entry at an index names the order that owns the line at
            // that index. Neither list may be reordered on its own afterwards.
            orderOfLine.append(i);
        }
    }
    // Realized and the allocation count in base units, so the items pass through BaseItems before
    // anything is compared.
    const TStockSourceItems base = FProducts->BaseItems(AItems);
    // Distinct products in order of first appearance; items without a product or with no positive
    // quantity are left out.
    QList<int> products;
    for (const TStockSourceItem& item : base)
        if (item.ProductId != 0 && item.Quantity > Currency() && !products.contains(item.ProductId))
            products.append(item.ProductId);

    QStringList result;
    for (const int product : products) {
        // Quantities of one product are added up before the allocation, so an order line gets a
        // single row per document. Items of 2 and 3 are allocated once as 5.
        Currency quantity;
        for (const TStockSourceItem& item : base)
            if (item.ProductId == product && item.Quantity > Currency())
                quantity = quantity + item.Quantity;
        for (const TStockOrderAllocationItem& a : AllocateToOrderLines(lines, product, quantity)) {
            // The row stores the share in base units along with the document's number and date, so
            // a realisation can be shown without looking the document up.
            DbInsertReturningId(*FConnection, QStringLiteral("zamowienie_realizacja"),
                                DbColumnList(QStringLiteral("id_zamowienie_pozycja, zrodlo, id_dokument, numer_dokumentu, data, ilosc")),
                                [&](TDbQuery& q) {
                                    SetParamInt(q, QStringLiteral("id_zamowienie_pozycja"), a.LineId);
                                    SetParamInt(q, QStringLiteral("zrodlo"), StockOrderSourceCode(ASource));
                                    SetParamInt(q, QStringLiteral("id_dokument"), ADocumentId);
                                    SetParamText(q, QStringLiteral("numer_dokumentu"), ADocumentNumber);
                                    SetParamDateTime(q, QStringLiteral("data"), ADate);
                                    SetParamCurrency(q, QStringLiteral("ilosc"), a.Quantity);
                                });
            const int index = IndexOfStockOrderLine(lines, a.LineId);
            const QString number = StockOrderNumber(AOrders[orderOfLine[index]]);
            // An order served on several lines is reported once.
            if (!result.contains(number))
                result.append(number);
        }
    }
    // Later calls of the run see what this one took.
    for (int i = 0; i < lines.size(); ++i) {
        TStockOrder& order = AOrders[orderOfLine[i]];
        // Matched by Id, because the flat list is sorted by position while order.Lines may not be.
        order.Lines[IndexOfStockOrderLine(order.Lines, lines[i].Id)].Realized = lines[i].Realized;
    }
    return result;
}

// Hands the order back unchanged, so the check can wrap the load in a single initialisation.
TStockOrder TStockOrderRepository::RequireIssuable(const TStockOrder& AOrder)
{
    if (AOrder.Kind == TStockOrderKind::sokSupplier)
        throw EProductError(QStringLiteral("Wydanie (WZ) realizuje zamówienie od klienta."));
    if (AOrder.Cancelled)
        throw EProductError(Format(QStringLiteral("Zamówienie %s jest anulowane."), StockOrderNumber(AOrder)));
    return AOrder;
}

// The result refers into AOrder.Lines, so the order must outlive it. The first line of the product
// is the one returned or refused; a product that is not in the order raises an error, so callers
// need no null check.
const TStockOrderLine& TStockOrderRepository::RequireIssueLine(const TStockOrder& AOrder, int AProductId)
{
    for (const TStockOrderLine& line : AOrder.Lines) {
        if (line.ProductId != AProductId)
            continue;
        if (line.ProductKind != TProductKind::pkGoods)
            throw EProductError(Format(QStringLiteral("%s to usługa - wydaje się tylko towary (usługę rozlicza faktura)."), line.ProductText()));
        return line;
    }
    throw EProductError(Format(QStringLiteral("Towaru (id %d) nie ma w zamówieniu %s."), AProductId, StockOrderNumber(AOrder)));
}

namespace {

QString RemainingMessage(const TStockOrderLine& ALine, const TStockOrder& AOrder, Currency ARemaining)
{
    // The remainder is in base units, hence UnitName and not the unit of the order line.
    return Format(QStringLiteral("%s: do wydania w zamówieniu %s pozostało %s %s."), ALine.ProductText(), StockOrderNumber(AOrder),
                  FormatQuantity(ARemaining), ALine.UnitName);
}

} // namespace

// Issues goods of a customer order without a choice of batches. All checks come before WriteIssue,
// so a refused item leaves nothing written.
TStockDocument TStockOrderRepository::CreateIssue(int AOrderId, const TStockSourceItems& AItems, TDateTime ADate, const QString& AUser)
{
    const TStockOrder order = RequireIssuable(RequireOrder(AOrderId));
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upAdd);
    TStockIssueItems issue;
    for (const TStockSourceItem& item : FProducts->BaseItems(AItems)) {
        // Rows left at zero are skipped, not refused, so a caller may pass the whole order with
        // only some quantities filled in.
        if (item.Quantity <= Currency())
            continue;
        const TStockOrderLine& line = RequireIssueLine(order, item.ProductId);
        // Each item against the whole of its product's remainder on its own, as typed.
        const Currency remaining = StockOrderRemainingOfProduct(order.Lines, item.ProductId);
        // Issuing exactly the remainder is allowed; with 5 left, 5 passes and 6 is refused.
        if (remaining < item.Quantity)
            throw EProductError(RemainingMessage(line, order, remaining));
        // The unit name comes from the first typed item of the product with a positive quantity;
        // the name given by BaseItems stays if there is none. The quantity remains the one
        // BaseItems returned.
        QString unit = item.UnitName;
        for (const TStockSourceItem& typed : AItems)
            if (typed.ProductId == item.ProductId && typed.Quantity > Currency()) {
                unit = typed.UnitName;
                break;
            }
        issue.append(TStockIssueItem::Make(item.ProductId, item.Quantity, 0, unit));
    }
    if (issue.isEmpty())
        throw EProductError(QStringLiteral("Zaznacz pozycje zamówienia do wydania (ilość większa od zera)."));
    return WriteIssue(order, 0, issue, ADate, AUser);
}

// Counterpart of CreateIssue for items already split by batch and meant for one warehouse. The
// quantities are compared with the order's remainder as they come, so they must already be in base
// units.
TStockDocument TStockOrderRepository::CreateIssueWithBatches(int AOrderId, int AWarehouseId, const TStockIssueItems& AItems, TDateTime ADate,
                                                             const QString& AUser)
{
    const TStockOrder order = RequireIssuable(RequireOrder(AOrderId));
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upAdd);
    TStockIssueItems issue;
    for (const TStockIssueItem& item : AItems)
        if (item.Quantity > Currency())
            issue.append(item);
    // Tested after the filter, so a list holding only zero quantities is refused like an empty
    // one.
    if (issue.isEmpty())
        throw EProductError(QStringLiteral("Brak pozycji do wydania (ilość większa od zera)."));
    QSet<int> checked;
    for (const TStockIssueItem& item : issue) {
        const TStockOrderLine& line = RequireIssueLine(order, item.ProductId);
        // The check below covers the product's whole quantity, so repeating it for its further
        // batches would add nothing.
        if (checked.contains(item.ProductId))
            continue;
        checked.insert(item.ProductId);
        // Batches split one product over several items: their sum is what leaves.
        const Currency remaining = StockOrderRemainingOfProduct(order.Lines, item.ProductId);
        // With 10 left, batches of 6 and 5 would each fit alone, but their sum of 11 is refused.
        if (remaining < IssueItemQuantity(issue, item.ProductId))
            throw EProductError(RemainingMessage(line, order, remaining));
    }
    return WriteIssue(order, AWarehouseId, issue, ADate, AUser);
}

// Turns checked items into a sale document linked to the order. It does not compare quantities
// with the order itself, so callers must have done that.
TStockDocument TStockOrderRepository::WriteIssue(const TStockOrder& AOrder, int AWarehouseId, const TStockIssueItems& AItems, TDateTime ADate,
                                                 const QString& AUser)
{
    TStockDocument issue = NewStockDocument(AOrder.CompanyId, TStockDocumentKind::sdkSale, ADate);
    issue.Party = AOrder.Party;
    issue.OrderId = AOrder.Id;
    issue.WarehouseId = AWarehouseId;
    QString description = QStringLiteral("Realizacja zamówienia ") + StockOrderNumber(AOrder);
    if (!AOrder.PartyReference.isEmpty())
        description += QStringLiteral(" (") + AOrder.PartyReference + QLatin1Char(')');
    // Cut to 500 characters, since the party's reference makes the length vary.
    issue.Description = description.left(500);
    // Header, lines and batch choices are saved in one transaction, so a failure part way does not
    // leave an issue with only some of its lines.
    FProducts->InTransaction([&] {
        // Must come first: the lines below are attached through issue.Id.
        FProducts->SaveDocument(issue, AUser);
        for (const TStockIssueItem& item : AItems) {
            // The line starts with a zero price; the order's price is not carried over to the
            // issue.
            TStockLine line = MakeStockLine(item.ProductId, item.Quantity, Currency(), TStockLineRole::slrItem);
            line.LineUnit = item.UnitName;
            FProducts->SaveLine(issue.Id, line, AUser);
            // A batch line id of 0 means no batch was chosen. The choice is attached through
            // line.Id, so the line has to be saved before it.
            if (item.BatchLineId != 0)
                FProducts->SetLineBatch(line.Id, QString(), 0, item.BatchLineId, AUser);
        }
    });
    // Read back after the transaction, so the caller gets the document as stored, not the header
    // built here without its lines.
    TStockDocument stored;
    if (!FProducts->FindDocument(issue.Id, stored))
        throw EProductError(QStringLiteral("Nie znaleziono zapisanego wydania."));
    return stored;
}

// Makes the recorded realisations match the invoice as it is now. Earlier rows are replaced, so
// calling it again after the invoice is edited does not count the same goods twice.
QStringList TStockOrderRepository::SyncInvoiceRealizations(int ACompanyId, int AInvoiceId, const QString& AInvoiceNumber, TDateTime ADate,
                                                           const QStringList& AOrderNumbers, const TStockSourceItems& AItems)
{
    // An invoice without an id has no rows to replace, so the call ends before the permission
    // check.
    if (AInvoiceId == 0)
        return {};
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upEdit);
    QStringList result;
    FProducts->InTransaction([&] {
        // Deleted before the orders are loaded, so that the invoice's former share does not reduce
        // what it may realise now.
        FProducts->ExecSql(QStringLiteral("DELETE FROM zamowienie_realizacja WHERE zrodlo = :zrodlo AND id_dokument = :id_dokument"),
                           {QStringLiteral("zrodlo"), QStringLiteral("id_dokument")},
                           {StockOrderSourceCode(TStockOrderSource::osrInvoice), AInvoiceId});
        TStockOrders orders;
        for (const QString& number : AOrderNumbers) {
            TStockOrder order;
            // Numbers not found, supplier orders and cancelled orders are passed over without an
            // error. The index test keeps an order named twice from entering twice; its lines
            // would then be offered twice with the same remainder.
            if (FindByNumber(ACompanyId, number, order) && order.Kind == TStockOrderKind::sokCustomer && !order.Cancelled
                && IndexOfStockOrder(orders, order.Id) < 0)
                orders.append(order);
        }
        // With no matching order the delete still stands, so taking the order numbers off an
        // invoice clears its realisations.
        if (!orders.isEmpty())
            result = RealizeAgainstOrders(orders, AItems, TStockOrderSource::osrInvoice, AInvoiceId, AInvoiceNumber, ADate);
    });
    return result;
}

void TStockOrderRepository::RemoveInvoiceRealizations(int ACompanyId, int AInvoiceId)
{
    if (AInvoiceId == 0)
        return;
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upEdit);
    // Rows hold the order line but not the company, so the subquery goes through the line to its
    // order to keep the delete within ACompanyId.
    FProducts->ExecSql(QStringLiteral("DELETE FROM zamowienie_realizacja WHERE zrodlo = :zrodlo AND id_dokument = :id_dokument "
                                      "AND id_zamowienie_pozycja IN (SELECT p.id FROM zamowienie_pozycja p JOIN zamowienie o "
                                      "ON o.id = p.id_zamowienie WHERE o.id_firma = :id_firma)"),
                       {QStringLiteral("zrodlo"), QStringLiteral("id_dokument"), QStringLiteral("id_firma")},
                       {StockOrderSourceCode(TStockOrderSource::osrInvoice), AInvoiceId, ACompanyId});
}

// Stores the supplier on a purchase receipt, then realises that supplier's open orders with the
// goods received. Earlier rows of the receipt are replaced, so a changed supplier moves the
// realisations to the new one's orders.
QStringList TStockOrderRepository::SyncReceiptRealizations(int ACompanyId, int AReceiptId, const TStockParty& ASupplier)
{
    TStockDocument receipt;
    // A missing receipt, one of another company or a document of another kind gives an empty
    // result, not an error.
    if (!FProducts->FindDocument(AReceiptId, receipt) || receipt.CompanyId != ACompanyId || receipt.Kind != TStockDocumentKind::sdkPurchase)
        return {};
    FProducts->RequireRight(StockFunctionCode, TUserPermissions{TUserPermission::upAdd, TUserPermission::upEdit}, TUserPermission::upEdit);
    QStringList result;
    FProducts->InTransaction([&] {
        // The version grows: a window still holding the receipt must not put the former supplier back.
        TDbQuery q(*FConnection, QStringLiteral("UPDATE magazyn_dokument SET id_kontrahent = :id_kontrahent, kontrahent_nazwa = :kontrahent_nazwa, "
                                                "kontrahent_identyfikator = :kontrahent_identyfikator, wersja = wersja + 1 WHERE id = :id"));
        SetParamIntOrNull(q, QStringLiteral("id_kontrahent"), ASupplier.Id);
        // Name and identifier are cut to 512 and 50 characters, the same limits ValidateStockOrder
        // sets for an order's party.
        SetParamText(q, QStringLiteral("kontrahent_nazwa"), ASupplier.Name.trimmed().left(512));
        SetParamText(q, QStringLiteral("kontrahent_identyfikator"), ASupplier.TaxId.trimmed().left(50));
        SetParamInt(q, QStringLiteral("id"), AReceiptId);
        q.ExecSQL();
        // Has to precede the lookup of open orders, so that they are judged without this receipt's
        // earlier share.
        FProducts->ExecSql(QStringLiteral("DELETE FROM zamowienie_realizacja WHERE zrodlo = :zrodlo AND id_dokument = :id_dokument"),
                           {QStringLiteral("zrodlo"), QStringLiteral("id_dokument")},
                           {StockOrderSourceCode(TStockOrderSource::osrReceipt), AReceiptId});
        TStockOrders orders = OpenSupplierOrders(ACompanyId, ASupplier);
        // Leaves only the lambda: the new supplier and the delete are kept, and the result stays
        // empty.
        if (orders.isEmpty())
            return;
        TStockSourceItems items;
        // One item per distinct product, carrying its sum over the receipt's lines.
        for (const int product : StockLineProductIds(receipt.Lines))
            items.append(MakeStockSourceItem(product, SumProductQuantity(receipt.Lines, product), Currency(), QString()));
        result = RealizeAgainstOrders(orders, items, TStockOrderSource::osrReceipt, AReceiptId, StockDocumentNumber(receipt), receipt.Date);
    });
    return result;
}

// Builds one order per supplier for active goods that would fall below their minimum. The
// proposals exist only in memory: they have no id or sequence, and saving them is up to the
// caller.
TStockOrders TStockOrderRepository::ProposeSupplierOrders(int ACompanyId, TDateTime ADate)
{
    // Read once for all products and searched in the loop, which avoids a query per item.
    const TStockOrderQuantities quantities = Quantities(ACompanyId, 0);
    TProductFilter filter;
    filter.Kinds = {TProductKind::pkGoods};
    filter.IncludeInactive = false;
    TStockOrders proposals;
    for (const TProduct& item : FProducts->GetProducts(ACompanyId, filter)) {
        // A minimum of zero means the item is not watched, whatever its stock.
        if (!item.Active || item.MinStock <= Currency() || item.Kind != TProductKind::pkGoods)
            continue;
        // Both stay zero for an item that has no entry among the quantities of open orders.
        Currency reserved, ordered;
        for (const TStockOrderQuantity& q : quantities)
            if (q.ProductId == item.Id) {
                reserved = q.Reserved;
                ordered = q.Ordered;
            }
        // Goods on order count as if already here and reserved goods as if already gone. With a
        // minimum of 20, stock of 8, 5 ordered and 3 reserved, 10 are expected, so 10 are needed.
        // Expected stock equal to the minimum needs nothing.
        const Currency need = item.MinStock - (item.Stock + ordered - reserved);
        if (need <= Currency())
            continue;
        const TStockParty supplier = LastSupplier(ACompanyId, item.Id);
        int index = -1;
        for (int i = 0; i < proposals.size() && index < 0; ++i) {
            const TStockParty& party = proposals[i].Party;
            // Items without a known supplier are gathered in one proposal whose party name is
            // empty, left for the user to fill in; the others join the proposal of the same party.
            if (supplier.Name.isEmpty() ? party.Name.isEmpty() : SameParty(party, supplier))
                index = i;
        }
        if (index < 0) {
            TStockOrder proposal = NewStockOrder(ACompanyId, TStockOrderKind::sokSupplier, ADate);
            proposal.Party = supplier;
            proposal.Notes = QStringLiteral("Uzupełnienie stanu minimalnego.");
            proposals.append(proposal);
            index = int(proposals.size()) - 1;
        }
        // The need is in base units, so the line gets no unit of its own and a factor of 1.
        TStockOrderLine line = MakeStockOrderLine(item.Id, need, item.PurchasePrice, QString(), Currency::FromInt(1));
        // MakeStockOrderLine leaves the descriptive fields empty, so they are copied from the
        // product here; ProductText would otherwise be blank.
        line.Code = item.Code;
        line.Name = item.Name;
        line.UnitName = item.UnitName;
        line.ProductKind = item.Kind;
        proposals[index].Lines.append(line);
    }
    // Lines are appended with position 0 and numbered once the groups are complete, starting from
    // 1 in each proposal.
    for (TStockOrder& proposal : proposals)
        RenumberStockOrderLines(proposal.Lines);
    return proposals;
}
