// Delivery receipts without an invoice, and the purchase invoice attached to them later: the invoice prices
// the received quantities, which stay as received.

#include "stock/uProductRepository.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

// Longer numbers are cut to this length when an invoice is attached, whereas ValidateStockDocument
// refuses a source number above the same 256.
constexpr int InvoiceNumberMaxLength = 256;

} // namespace

// Reads the matching ids first and then loads each receipt through FindDocument, so the result
// keeps the order of date and id. A non-zero AInvoiceId takes precedence: AWithoutInvoiceOnly is
// then ignored, since a receipt cannot both carry that invoice and have none.
TStockDocuments TProductRepository::GetDeliveryReceipts(int ACompanyId, bool AWithoutInvoiceOnly, int AInvoiceId)
{
    QString sql = QStringLiteral("SELECT id FROM magazyn_dokument WHERE id_firma = :id_firma AND rodzaj = :rodzaj AND zrodlo = :zrodlo");
    if (AInvoiceId != 0)
        sql += QStringLiteral(" AND id_faktura_zakupu = :id_faktura");
    else if (AWithoutInvoiceOnly)
        sql += QStringLiteral(" AND id_faktura_zakupu IS NULL");
    sql += QStringLiteral(" ORDER BY data, id");
    QList<int> ids;
    {
        // The inner block ends this query before FindDocument starts reading the documents one by
        // one.
        TDbQuery q(*FConnection, sql);
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(q, QStringLiteral("rodzaj"), StockDocumentKindCode(TStockDocumentKind::sdkPurchase));
        SetParamInt(q, QStringLiteral("zrodlo"), StockSourceCode(TStockSource::ssDelivery));
        SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
        q.Open();
        for (; !q.Eof(); q.Next())
            ids.append(q.Fields(0).AsInteger());
    }
    TStockDocuments r;
    for (int id : ids) {
        TStockDocument d;
        if (FindDocument(id, d)) // a receipt deleted meanwhile is left out
            r.append(d);
    }
    return r;
}

// Attaches an invoice to a delivery receipt and reprices its lines. The checks run before the
// transaction, so a refusal writes nothing; the link, the prices and the FIFO rebuild then share
// one transaction. Quantities are not touched.
void TProductRepository::LinkPurchaseInvoice(int ADocumentId, int AInvoiceId, const QString& AInvoiceNumber, const TStockSourceItems& AItems,
                                             const QString& AUser)
{
    RequireRight(StockFunctionCode, TUserPermission::upEdit);
    const TStockDocument d = RequireDocument(ADocumentId);
    if (!d.IsDeliveryReceipt())
        throw EProductError(Format(QStringLiteral("Dokument %s nie jest przyjęciem z dostawy (PZ bez faktury)."), StockDocumentNumber(d)));
    if (AInvoiceId == 0)
        throw EProductError(QStringLiteral("Wybierz fakturę zakupu."));
    // Attaching the same invoice again is allowed and runs the repricing again with the items
    // passed in; a different invoice is refused until the first is unlinked.
    if (d.PurchaseInvoiceId != 0 && d.PurchaseInvoiceId != AInvoiceId)
        throw EProductError(Format(QStringLiteral("Do dokumentu %s dołączono już fakturę %s."), StockDocumentNumber(d), d.PurchaseInvoiceNumber));
    RequireEditable(d.CompanyId);
    // Line prices are kept per base unit, so the invoice items are converted before they are
    // averaged.
    const TStockSourceItems base = BaseItems(AItems);
    // Each product appears once here, however many lines it has, because the price UPDATE below
    // covers all its lines on the receipt at once.
    const QList<int> products = StockLineProductIds(d.Lines);
    const QString number = NormalizeWhitespace(AInvoiceNumber).left(InvoiceNumberMaxLength);

    InTransaction([&] {
        {
            TDbQuery q(*FConnection, QStringLiteral("UPDATE magazyn_dokument SET id_faktura_zakupu = :id_faktura, numer_faktury_zakupu = :numer, "
                                                    "zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id"));
            SetParamInt(q, QStringLiteral("id_faktura"), AInvoiceId);
            SetParamText(q, QStringLiteral("numer"), number);
            SetParamText(q, QStringLiteral("zmienil"), AUser);
            SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
            SetParamInt(q, QStringLiteral("id"), d.Id);
            q.ExecSQL();
        }
        TDbQuery price(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET cena = :cena WHERE id_magazyn_dokument = :id AND id_towar = :id_towar"));
        for (int product : products) {
            Currency p;
            if (!AverageItemPrice(base, product, p))
                continue; // an item the invoice does not price keeps its prices
            SetParamCurrency(price, QStringLiteral("cena"), p);
            SetParamInt(price, QStringLiteral("id"), d.Id);
            SetParamInt(price, QStringLiteral("id_towar"), product);
            price.ExecSQL();
            // Follows the UPDATE of this product's lines, so that the refresh comes after the new
            // price is written.
            RefreshPurchasePrice(product);
        }
        // Runs once, after the last price is written, and covers all products of the receipt,
        // including those the invoice left unpriced.
        RebuildFifo(products);
    });
}

// Detaches the invoice from all receipts of the company that carry it and returns how many there
// were. An id of 0 or an invoice without receipts returns 0 and opens no transaction.
int TProductRepository::UnlinkPurchaseInvoice(int ACompanyId, int AInvoiceId)
{
    RequireRight(StockFunctionCode, TUserPermission::upEdit);
    if (AInvoiceId == 0)
        return 0;
    const QStringList names{QStringLiteral("id_firma"), QStringLiteral("id_faktura")};
    const QList<int> values{ACompanyId, AInvoiceId};
    const int count = QueryInt(QStringLiteral("SELECT COUNT(*) FROM magazyn_dokument WHERE id_firma = :id_firma AND id_faktura_zakupu = :id_faktura"),
                               names, values);
    if (count == 0)
        return 0;
    // The receipts keep the invoice's prices: nothing is repriced or rebuilt.
    InTransaction([&] {
        ExecSql(QStringLiteral("UPDATE magazyn_dokument SET id_faktura_zakupu = NULL, numer_faktury_zakupu = NULL, wersja = wersja + 1 "
                               "WHERE id_firma = :id_firma AND id_faktura_zakupu = :id_faktura"),
                names, values);
    });
    return count;
}

// Weighted average price of one product over its invoice items: 10 at 2.00 and 5 at 3.50 give
// 37.50 / 15 = 2.50. Returns false and leaves APrice untouched when no item of the product has a
// positive quantity.
bool AverageItemPrice(const TStockSourceItems& ABaseItems, int AProductId, Currency& APrice)
{
    Currency quantity;
    Currency value;
    for (const TStockSourceItem& item : ABaseItems) {
        // Zero and negative quantities are left out of both sums, so a returned quantity on the
        // invoice does not shift the average.
        if (item.ProductId != AProductId || item.Quantity <= Currency())
            continue;
        quantity += item.Quantity;
        value += MultiplyRounded(item.Quantity, item.Price, 4);
    }
    // Also keeps the division below from meeting a zero quantity.
    if (quantity <= Currency())
        return false;
    APrice = Currency::Divide(value, quantity, TRoundingMode::HalfEven);
    return true;
}
