// Purchase invoices read for the stock and the catalogue items of their lines written back.

#include "stock/uPurchaseStockSource.h"

#include "purchases/model/uPurchaseProducts.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QHash>

#include <algorithm>

namespace {

// Floating-point amounts of the purchases module become four places, halves to even.
Currency StockAmount(double AValue)
{
    return Currency::FromDouble(AValue, TRoundingMode::HalfEven);
}

} // namespace

// The connection is kept but not owned, so it must outlive this object.
TPurchaseStockSource::TPurchaseStockSource(TDbConnection* AConnection, int ACompanyId, bool ALinking)
    : FConnection(AConnection), FCompanyId(ACompanyId), FLinking(ALinking)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Źródło faktur zakupu wymaga połączenia z bazą danych."));
}

TStockPurchase TPurchaseStockSource::FromInvoice(const TPurchaseInvoice& AInvoice)
{
    TStockPurchase r;
    r.Id = AInvoice.Id;
    r.Number = AInvoice.Number;
    // The receipt date wins when set, 0 meaning none; the time of day is dropped.
    r.Date = DateOf(AInvoice.ReceiptDate != 0 ? AInvoice.ReceiptDate : AInvoice.IssueDate);
    r.Supplier = AInvoice.SupplierName;
    r.SupplierId = AInvoice.ContractorId;
    r.SupplierTaxId = AInvoice.SupplierTaxId;
    // An empty code or PLN in any letter case keeps the rate at 1.
    double rate = 1;
    if (!AInvoice.CurrencyCode.isEmpty() && QString::compare(AInvoice.CurrencyCode, QStringLiteral("PLN"), Qt::CaseInsensitive) != 0
        && AInvoice.ExchangeRate > 0)
        rate = AInvoice.ExchangeRate;
    for (const TPurchaseLine& l : AInvoice.Lines) {
        if (l.Use != TPurchaseLineUse::pluGoods)
            continue;
        TStockPurchaseLine line;
        line.Position = l.Position;
        line.Name = l.Name;
        line.Code = l.ProductCode;
        line.UnitName = l.UnitName;
        line.ProductId = l.ProductId;
        line.Quantity = StockAmount(l.Quantity);
        // A line without a unit price gets it from its net value: 250 net for 4 pieces gives
        // 62.50, and at a rate of 4.30 the result is 268.75. The quantity test prevents a division
        // by zero.
        double price = l.UnitNetPrice;
        if (price == 0 && l.Quantity != 0)
            price = l.Net.ToDouble() / l.Quantity;
        // The rate is applied before rounding, so the price is rounded only once.
        line.NetPrice = StockAmount(price * rate);
        r.Lines.append(line);
    }
    return r;
}

TStockPurchases TPurchaseStockSource::GetPurchases(TDateTime AFrom, TDateTime ATo)
{
    TPurchaseRepository purchases(FConnection, FCompanyId);
    TStockPurchases r;
    // The links of each supplier are read once for the whole period, only when a line needs them; an invoice
    // then leaves out its own lines, as a read for it alone does.
    QHash<QString, QList<TPurchaseProductLink>> bySupplier;
    // The reference is not const because missing product ids are filled into the invoice in memory
    // before FromInvoice copies its lines.
    for (TPurchaseInvoice& invoice : purchases.GetApproved(AFrom, ATo, false)) {
        // Stays null until a line of this invoice needs links, so the filtered list is built at
        // most once per invoice.
        const QList<TPurchaseProductLink>* supplierLinks = nullptr;
        QList<TPurchaseProductLink> links;
        for (TPurchaseLine& line : invoice.Lines) {
            if (line.Use != TPurchaseLineUse::pluGoods || line.ProductId != 0)
                continue;
            if (!supplierLinks) {
                const QString key = TPurchaseRepository::SupplierLinksKey(invoice);
                auto found = bySupplier.find(key);
                if (found == bySupplier.end()) {
                    // The copy with id 0 asks for links with no invoice left out, so the cached
                    // list can serve each invoice of this supplier.
                    TPurchaseInvoice any = invoice;
                    any.Id = 0;
                    found = bySupplier.insert(key, purchases.SupplierProductLinks(any));
                }
                // Points into the hash, where a later insert could move the values. It is used up
                // before the next invoice can insert.
                supplierLinks = &found.value();
                for (const TPurchaseProductLink& l : *supplierLinks)
                    if (l.InvoiceId != invoice.Id)
                        links.append(l);
            }
            line.ProductId = LinkedProductId(line, links);
        }
        const TStockPurchase purchase = FromInvoice(invoice);
        // Invoices without goods lines are not offered to the stock.
        if (!purchase.Lines.isEmpty())
            r.append(purchase);
    }
    return r;
}

// Matches lines by position against the invoice as stored now and writes only changed items;
// without the linking right it returns quietly.
void TPurchaseStockSource::RememberProducts(const TStockPurchase& APurchase, const QString& AUser)
{
    if (!FLinking)
        return;
    TPurchaseRepository purchases(FConnection, FCompanyId);
    const TPurchaseInvoice invoice = purchases.Load(APurchase.Id);
    QList<int> positions;
    QList<int> products;
    for (const TStockPurchaseLine& line : APurchase.Lines) {
        // No chosen item means nothing to remember; a link already stored is not cleared.
        if (line.ProductId == 0)
            continue;
        const auto stored = std::find_if(invoice.Lines.begin(), invoice.Lines.end(),
                                         [&](const TPurchaseLine& l) { return l.Position == line.Position; });
        // Skips lines no longer on the invoice, lines without a row id and lines that already have
        // this item.
        if (stored == invoice.Lines.end() || stored->Id == 0 || stored->ProductId == line.ProductId)
            continue;
        // The two lists run in parallel: the same index holds a line's position and its item.
        positions.append(line.Position);
        products.append(line.ProductId);
    }
    if (!positions.isEmpty())
        purchases.SetLineProducts(invoice.Id, positions, products, AUser);
}
