/*
 * Turns a sales invoice into stock movements and fills invoice lines from the catalogue. The hook
 * receives each change of an invoice and passes it to SyncInvoiceStock, which collects the lines
 * that name an item, links the issues and orders the invoice refers to, takes off what those
 * issues and the retail ones already moved, and keeps an issue of the invoice's own for the rest.
 * That work runs as one unit, and the hook logs its errors instead of passing them on. The look-up
 * goes the other way, from a picked item to a line in the chosen unit at the buyer's price.
 */
#include "stock/uInvoiceStock.h"

#include "stock/uStockLineBuilders.h"
#include "stock/uStockOrderRepository.h"
#include "stock/uStockWindowServices.h"

#include "db/uDbMigrations.h"
#include "db/uDbTransaction.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Rounding.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

namespace {

// Registering and unregistering must use the same key, or the check would stay behind at shutdown.
const char* const KInvoiceUsageKey = "Faktury";

// Numbers come back trimmed, without blanks, in the order of the invoice. A correction gives none,
// so it links neither issues nor orders.
QStringList InvoiceDocumentNumbers(const TInvoice& AInvoice, TInvoiceDocumentKind AKind)
{
    QStringList numbers;
    if (IsCorrectionKind(AInvoice.Kind))
        return numbers;
    for (const TInvoiceDocumentRef& ref : AInvoice.Documents) {
        const QString number = ref.Number.trimmed();
        if (ref.Kind == AKind && !number.isEmpty())
            numbers.append(number);
    }
    return numbers;
}

TDateTime InvoiceMoveDate(const TInvoice& AInvoice) { return AInvoice.SaleDate != 0 ? AInvoice.SaleDate : AInvoice.IssueDate; }

// Without an application object there is no main thread to compare with, and the caller counts as
// being on it.
bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Holds a function rather than a repository, so the repository is asked for anew at each change
// and may be null at that moment; SyncInvoiceStock then does nothing.
class TInvoiceStockHook : public TInvoiceStateHook {
public:
    explicit TInvoiceStockHook(TProductRepositoryFunc AProducts) : FProducts(std::move(AProducts)) {}

    void InvoiceStateChanged(TInvoiceRepository& ARepository, const TInvoice& AInvoice, bool ARemoved, const QString& AUser) override
    {
        if (!ARemoved && InvoiceStockItems(AInvoice).isEmpty() && InvoiceDeliveryNoteNumbers(AInvoice).isEmpty())
            return;
        // Off the main thread the product repository is not even asked for: the change is logged
        // and the stock stays as it was.
        if (!OnMainThread()) {
            LogWarningFmt(QStringLiteral("Magazyn: faktura %s zmieniona w wątku w tle - wydanie ze sprzedaży nie zostało zaktualizowane."),
                          AInvoice.Number);
            return;
        }
        // Errors derived from std::exception end here, so a failed stock update does not reach the
        // invoice repository that called the hook. Shortages and warnings are no errors: they come
        // with a finished result and are only logged.
        try {
            TProductRepository* products = FProducts ? FProducts() : nullptr;
            const TStockSyncResult result = SyncInvoiceStock(products, ARepository.CompanyId(), AInvoice, ARemoved, AUser);
            if (!result.Shortages.isEmpty())
                LogWarningFmt(QStringLiteral("Magazyn: wydanie %s do faktury %s - rozchód ponad stan: %s."), result.Number,
                              AInvoice.Number, ShortagesText(result.Shortages));
            if (!result.Warnings.isEmpty())
                LogWarningFmt(QStringLiteral("Magazyn: faktura %s do WZ - %s."), AInvoice.Number,
                              result.Warnings.join(QStringLiteral("; ")));
        } catch (const std::exception& e) {
            LogErrorFmt(QStringLiteral("Magazyn: nie zapisano wydania ze sprzedaży do faktury %s: %s"), AInvoice.Number,
                        ExceptionMessage(e));
        }
    }

private:
    static QString ExceptionMessage(const std::exception& AError)
    {
        // The program's own exceptions carry their text as a QString; for others what() is read as
        // UTF-8.
        if (const auto* error = dynamic_cast<const Exception*>(&AError))
            return error->Message();
        return QString::fromUtf8(AError.what());
    }

    TProductRepositoryFunc FProducts;
};

} // namespace

std::shared_ptr<TInvoiceStateHook> TInvoiceStock::MakeHook(TProductRepositoryFunc AProducts)
{
    return std::make_shared<TInvoiceStockHook>(std::move(AProducts));
}

// The returned function copies the company but keeps the bare AProducts pointer, so the repository
// must outlive it.
TInvoiceProductLookupFunc TInvoiceStock::MakeLookup(TProductRepository* AProducts, const TCompany& ACompany, bool AShowStock,
                                                    int ABuyerId)
{
    return [AProducts, ACompany, AShowStock, ABuyerId](TInvoiceLine& ALine, TInvoiceCalculation) {
        // The picker is read at each call, not when the look-up is made, so it may be installed
        // later. Without it, or when nothing is picked, the result is false and ALine is
        // untouched.
        const TStockPickProductUnitFunc pick = StockWindowServices().PickProductUnit;
        if (!pick)
            return false;
        TProduct product;
        QString unit;
        if (!pick(AProducts, ACompany, MakeProductFilter(TProductKinds(), false), product, unit, AShowStock,
                  QStringLiteral("Pozycja faktury z kartoteki")))
            return false;
        TPriceListRepository prices(AProducts);
        const TProductPrice price = prices.PriceFor(ACompany.Id, ABuyerId, product);
        FillInvoiceLineInUnit(product, ALine, unit, price);
        return true;
    };
}

// Advance invoices and their corrections bill a payment, not goods leaving the warehouse. Other
// kinds count once issued, ordinary corrections included.
bool InvoiceAffectsStock(const TInvoice& AInvoice)
{
    return AInvoice.State == TInvoiceState::isIssued && AInvoice.Kind != TInvoiceKind::ikAdvance
        && AInvoice.Kind != TInvoiceKind::ikAdvanceCorrection;
}

// Quantities are as sold, positive for goods going out, and in the unit of the line; they need
// BaseItems before they can be compared with stock lines.
TStockSourceItems InvoiceStockItems(const TInvoice& AInvoice)
{
    TStockSourceItems items;
    for (const TInvoiceLine& line : AInvoice.Lines) {
        if (line.ProductId == 0)
            continue;
        Currency quantity = Currency::FromDouble(line.Quantity, TRoundingMode::HalfEven);
        // A correction lists the state before and after. With 10 before and 8 after, the items are
        // -10 and 8, together -2: two pieces come back.
        if (line.Before)
            quantity = -quantity;
        items.append(MakeStockSourceItem(line.ProductId, quantity, Currency(), line.UnitName));
    }
    return items;
}

QStringList InvoiceDeliveryNoteNumbers(const TInvoice& AInvoice)
{
    return InvoiceDocumentNumbers(AInvoice, TInvoiceDocumentKind::idkDeliveryNote);
}

QStringList InvoiceOrderNumbers(const TInvoice& AInvoice) { return InvoiceDocumentNumbers(AInvoice, TInvoiceDocumentKind::idkOrder); }

TDateTime InvoiceStockDate(const TInvoice& AInvoice) { return DateOf(InvoiceMoveDate(AInvoice)); }

// Collects the stock documents of retail sales in two ways: through the receipts tied to this
// invoice and the daily reports they belong to, and through the reports of the invoice's stock
// date. Either table may be absent from the database, and its part is then skipped.
TStockDocuments InvoiceRetailIssues(TProductRepository* AProducts, int ACompanyId, const TInvoice& AInvoice)
{
    TStockDocuments result;
    if (!AProducts)
        return result;
    TDbConnection& connection = AProducts->Connection();
    QList<int> receipts;
    QList<int> reports;
    if (TableExists(connection, QStringLiteral("paragon"))) {
        TDbQuery q(connection, QStringLiteral("SELECT id, id_raport_dobowy FROM paragon WHERE id_firma = :id_firma AND id_faktura = :id_faktura"));
        q.ParamByName(QStringLiteral("id_firma")).SetAsInteger(ACompanyId);
        q.ParamByName(QStringLiteral("id_faktura")).SetAsInteger(AInvoice.Id);
        for (q.Open(); !q.Eof(); q.Next()) {
            receipts.append(q.FieldByName(QStringLiteral("id")).AsInteger());
            const TDbField& report = q.FieldByName(QStringLiteral("id_raport_dobowy"));
            // A receipt may have no daily report yet, and several receipts may share one; each
            // report is kept once.
            if (!report.IsNull() && !reports.contains(report.AsInteger()))
                reports.append(report.AsInteger());
        }
    }
    if (TableExists(connection, QStringLiteral("raport_dobowy"))) {
        const TDateTime day = InvoiceStockDate(AInvoice);
        // The range is half-open, from midnight up to but not including the next midnight, so a
        // report with a time of day still falls on its date.
        TDbQuery q(connection, QStringLiteral("SELECT id FROM raport_dobowy WHERE id_firma = :id_firma AND stan = 2 "
                                              "AND data_sprzedazy >= :od AND data_sprzedazy < :do ORDER BY data_sprzedazy, id"));
        q.ParamByName(QStringLiteral("id_firma")).SetAsInteger(ACompanyId);
        q.ParamByName(QStringLiteral("od")).SetAsDateTime(day);
        q.ParamByName(QStringLiteral("do")).SetAsDateTime(day + 1);
        for (q.Open(); !q.Eof(); q.Next()) {
            const int id = q.FieldByName(QStringLiteral("id")).AsInteger();
            if (!reports.contains(id))
                reports.append(id);
        }
    }
    // A receipt or report without a stock document is passed over. Documents are compared by Id,
    // since one counted twice would be subtracted twice.
    const auto add = [&](TStockSource ASource, int AId) {
        TStockDocument document;
        if (!AProducts->FindSourceDocument(ACompanyId, ASource, AId, document))
            return;
        for (const TStockDocument& known : result)
            if (known.Id == document.Id)
                return;
        result.append(document);
    };
    for (const int id : receipts)
        add(TStockSource::ssFiscalReceipt, id);
    for (const int id : reports)
        add(TStockSource::ssFiscalReport, id);
    return result;
}

TStockSourceItems SubtractIssuedItems(const TStockSourceItems& AItems, const TStockDocuments& AIssues)
{
    QHash<int, Currency> issued;
    // Issue lines hold negative quantities, so subtracting them gives a positive amount issued; a
    // return line lowers it again.
    for (const TStockDocument& document : AIssues)
        for (const TStockLine& line : document.Lines)
            issued[line.ProductId] -= line.Quantity;
    TStockSourceItems result;
    for (TStockSourceItem item : AItems) {
        // What was issued is used up item by item: with 5 issued and lines of 3 and 4, the first
        // disappears, the second gives up 2 and keeps 2. Negative quantities pass through
        // unreduced.
        if (item.Quantity > Currency()) {
            const auto found = issued.find(item.ProductId);
            if (found != issued.end() && found.value() > Currency()) {
                const Currency taken = std::min(found.value(), item.Quantity);
                item.Quantity -= taken;
                found.value() -= taken;
            }
        }
        if (item.Quantity != Currency())
            result.append(item);
    }
    return result;
}

TStockSyncResult SyncInvoiceStock(TProductRepository* AProducts, int ACompanyId, const TInvoice& AInvoice, bool ARemoved,
                                  const QString& AUser)
{
    TStockSyncResult result;
    // An invoice with Id 0 has not been stored, and links and source documents are found by that
    // Id.
    if (!AProducts || AInvoice.Id == 0)
        return result;
    const bool moving = !ARemoved && InvoiceAffectsStock(AInvoice);
    TStockSourceItems items = moving ? InvoiceStockItems(AInvoice) : TStockSourceItems();
    const QStringList issuesNamed = moving ? InvoiceDeliveryNoteNumbers(AInvoice) : QStringList();
    if (!ARemoved && items.isEmpty() && issuesNamed.isEmpty())
        return result;
    const QStringList ordersNamed = moving ? InvoiceOrderNumbers(AInvoice) : QStringList();
    const TDateTime date = InvoiceMoveDate(AInvoice);

    // The invoice operation checked its own right; the stock writes it causes pass on that authority.
    const TCausedWriteScope authority({QStringLiteral("STOCK:dodawanie"), QStringLiteral("STOCK:edycja"), QStringLiteral("STOCK:kasowanie")});
    const auto work = [&] {
        // Orders come first because they are given the full quantities of the invoice; further
        // down items shrinks to what is still to be issued.
        if (ARemoved || !ordersNamed.isEmpty()) {
            TStockOrderRepository orders(AProducts);
            if (!ordersNamed.isEmpty())
                orders.SyncInvoiceRealizations(ACompanyId, AInvoice.Id, AInvoice.Number, date, ordersNamed, items);
            else
                orders.RemoveInvoiceRealizations(ACompanyId, AInvoice.Id);
        }
        // Kept apart from result, which is replaced as a whole below, and put back into it at the
        // end.
        QStringList warnings;
        if (ARemoved) {
            AProducts->UnlinkInvoice(ACompanyId, AInvoice.Id);
        } else if (!issuesNamed.isEmpty()) {
            const TStockDocuments linked = AProducts->LinkInvoice(ACompanyId, issuesNamed, AInvoice.Id, AInvoice.Number, warnings);
            // Stock lines are in base units, so the invoice is converted first: 2 cartons of 12
            // become 24, and a linked issue of 24 leaves nothing.
            items = SubtractIssuedItems(AProducts->BaseItems(items), linked);
        }
        // Goods on an invoice to a receipt may already have left with the retail sale; without
        // this step they would be issued a second time.
        if (moving && AInvoice.ReceiptInvoice && !IsCorrectionKind(AInvoice.Kind) && !items.isEmpty())
            items = SubtractIssuedItems(AProducts->BaseItems(items), InvoiceRetailIssues(AProducts, ACompanyId, AInvoice));
        // Whatever is left goes on the invoice's own WZ. If other issues cover everything, or the
        // invoice is removed, that WZ is removed as well.
        if (!items.isEmpty()) {
            result = AProducts->SyncSourceDocument(ACompanyId, TStockDocumentKind::sdkSale, TStockSource::ssSalesInvoice, AInvoice.Id,
                                                   AInvoice.Number, date, items, AUser);
        } else {
            result = TStockSyncResult();
            AProducts->RemoveSourceDocument(ACompanyId, TStockSource::ssSalesInvoice, AInvoice.Id);
        }
        result.Warnings = warnings;
    };
    TDbConnection& connection = AProducts->Connection();
    // The caller may already have a transaction open on this connection; the savepoint lets the
    // stock part be undone without undoing the caller's work. Exceptions go on to the caller.
    if (connection.InTransaction())
        RunInSavepoint(connection, work);
    else
        RunInTransaction(connection, work);
    return result;
}

void FillInvoiceLineFromProduct(const TProduct& AProduct, TInvoiceLine& ALine)
{
    ALine.ProductId = AProduct.Id;
    ALine.Name = AProduct.Name;
    ALine.Index = AProduct.Code;
    ALine.Gtin = AProduct.Gtin;
    ALine.Pkwiu = AProduct.Pkwiu;
    ALine.Cn = AProduct.Cn;
    ALine.UnitName = AProduct.UnitName;
    ALine.VatRate = AProduct.VatRate;
    ALine.Gtu = AProduct.Gtu;
    ALine.NetPrice = AProduct.NetPrice.ToDouble();
    ALine.GrossPrice = AProduct.GrossPrice.ToDouble();
    // Only an empty quantity becomes 1; one already entered is kept when the item is changed.
    if (ALine.Quantity == 0)
        ALine.Quantity = 1;
}

// Starts from the plain catalogue data, then replaces the unit, barcode and prices, so the call
// that fills the line has to come first.
void FillInvoiceLineInUnit(const TProduct& AProduct, TInvoiceLine& ALine, const QString& AUnitName, const TProductPrice& APrice)
{
    FillInvoiceLineFromProduct(AProduct, ALine);
    Currency factor = AProduct.UnitFactor(AUnitName);
    // A factor of zero or less cannot scale a price, so the line falls back to the base unit.
    if (!(factor > Currency()))
        factor = Currency::FromInt(1);
    if (factor != Currency::FromInt(1)) {
        const int index = IndexOfUnitName(AProduct.Units, AUnitName);
        if (index >= 0) {
            ALine.UnitName = AProduct.Units[index].Name;
            // The unit's own barcode is taken even when it is empty, so the base unit's code never
            // stays on a line sold in another unit.
            ALine.Gtin = AProduct.Units[index].Gtin;
        }
    }
    ALine.NetPrice = ToUnitPrice(APrice.NetPrice, factor).ToDouble();
    ALine.GrossPrice = ToUnitPrice(APrice.GrossPrice, factor).ToDouble();
}

// An empty text means the item is not used, also when the invoice table does not exist. The count
// is of lines, so an item listed twice on one invoice gives 2.
QString InvoiceUsageText(TDbConnection& AConnection, int AProductId)
{
    if (!TableExists(AConnection, QStringLiteral("faktura_wiersz")))
        return {};
    TDbQuery q(AConnection, QStringLiteral("SELECT COUNT(*) FROM faktura_wiersz WHERE id_towar = :id_towar"));
    q.ParamByName(QStringLiteral("id_towar")).SetAsInteger(AProductId);
    q.Open();
    const int count = q.Eof() ? 0 : q.Fields(0).AsInteger();
    return count > 0 ? QStringLiteral("jest na fakturach sprzedaży (pozycji: %1)").arg(count) : QString();
}

void RegisterInvoiceUsageCheck()
{
    TProductRepository::RegisterUsageCheck(QString::fromLatin1(KInvoiceUsageKey), &InvoiceUsageText);
}

void UnregisterInvoiceUsageCheck() { TProductRepository::UnregisterUsageCheck(QString::fromLatin1(KInvoiceUsageKey)); }
