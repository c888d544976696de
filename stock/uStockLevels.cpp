// Stock levels, never stored: the sum of the signed quantities of an item's lines, now, at the end of a day
// per item or warehouse (with the FIFO value of what remains), and the item's movements with their balance.

#include "stock/uProductRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbRow.h"

#include <QHash>

namespace {

// A negative id means all warehouses and adds no condition; 0 is the main warehouse, which also
// takes lines whose warehouse is NULL. The text needs the alias p for the line table, and callers
// bind id_magazyn whether or not the condition is present.
QString WarehouseCondition(int AWarehouseId)
{
    return AWarehouseId >= 0 ? QStringLiteral(" AND COALESCE(p.id_magazyn, 0) = :id_magazyn") : QString();
}

} // namespace

// Leaves out one document, so an edited document can be checked against the stock without its own
// earlier lines: with +10, -4 and an excluded -2 the result is 6. Adding 0.0 makes SQLite return a
// real number even when the sum is whole.
Currency TProductRepository::StockOf(int AProductId, int AExceptDocumentId, int AWarehouseId)
{
    // Inside a write the lines read stay locked until it ends (SQL Server); SQLite's writer already holds the file.
    TDbQuery q(*FConnection, QStringLiteral("SELECT (COALESCE(SUM(p.ilosc), 0) + 0.0) FROM magazyn_pozycja p") + DbUpdateLockHint(*FConnection)
                                 + QStringLiteral(" WHERE p.id_towar = :id_towar AND p.id_magazyn_dokument <> :id_dokument")
                                 + WarehouseCondition(AWarehouseId));
    SetParamInt(q, QStringLiteral("id_towar"), AProductId);
    SetParamInt(q, QStringLiteral("id_dokument"), AExceptDocumentId);
    SetParamInt(q, QStringLiteral("id_magazyn"), AWarehouseId);
    q.Open();
    return q.Eof() ? Currency() : StockFieldAsCurrency(q.Fields(0));
}

// Products without a line up to that day are absent from the result, not present with zero.
QHash<int, Currency> TProductRepository::StockSumsAt(int ACompanyId, TDateTime ADate, int AWarehouseId)
{
    QHash<int, Currency> sums;
    TDbQuery q(*FConnection, QStringLiteral("SELECT p.id_towar, (COALESCE(SUM(p.ilosc), 0) + 0.0) AS stan FROM magazyn_pozycja p "
                                            "JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument "
                                            "WHERE d.id_firma = :id_firma AND d.data < :do_dnia")
                                 + WarehouseCondition(AWarehouseId) + QStringLiteral(" GROUP BY p.id_towar"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    // The limit is the start of the next day, exclusive, so a document from 15:30 on ADate counts
    // and one from the following midnight does not.
    SetParamDateTime(q, QStringLiteral("do_dnia"), DateOf(ADate) + 1);
    SetParamInt(q, QStringLiteral("id_magazyn"), AWarehouseId);
    for (q.Open(); !q.Eof(); q.Next())
        sums.insert(q.Fields(0).AsInteger(), StockFieldAsCurrency(q.Fields(1)));
    return sums;
}

TProducts TProductRepository::GetStockAt(int ACompanyId, TDateTime ADate, int AWarehouseId)
{
    const QHash<int, Currency> sums = StockSumsAt(ACompanyId, ADate, AWarehouseId);
    TProducts taken;
    // The catalogue's own stock sums would be a second pass over every line: the grouped sums above replace them.
    for (TProduct& p : ListProducts(ACompanyId, MakeProductFilter({TProductKind::pkGoods}, true), false)) {
        // Products that never moved or whose lines cancel out are dropped; a negative stock is
        // kept.
        const auto it = sums.constFind(p.Id);
        if (it == sums.constEnd() || it.value().IsZero())
            continue;
        p.Stock = it.value();
        p.Available = it.value();
        taken.append(p);
    }
    // Runs after the loop because it receives the products with their stock at that day already
    // set.
    const QHash<int, Currency> values = FifoValuesAt(ACompanyId, ADate, AWarehouseId, taken);
    for (TProduct& p : taken) {
        p.FifoValue = values.value(p.Id);
        p.HasFifoValue = true;
        // The price becomes the average of what remains: a value of 50 for 4 units gives 12.50.
        // With negative stock the catalogue price stays, as there is no remainder to average.
        if (p.Stock > Currency())
            p.PurchasePrice = DivideRounded(p.FifoValue, p.Stock);
    }
    return taken;
}

QList<TWarehouseStock> TProductRepository::GetWarehouseStockAt(int ACompanyId, TDateTime ADate)
{
    const TWarehouses warehouses = GetWarehouses(ACompanyId, true);
    // The main warehouse has id 0 and is added by hand ahead of the listed ones. A product appears
    // once for each warehouse where its stock is not zero.
    QList<int> ids{0};
    for (const TWarehouse& w : warehouses)
        ids.append(w.Id);
    QList<TWarehouseStock> result;
    for (int id : ids) {
        // Index -1 selects the fixed main warehouse name; the other ids come from the same list,
        // so their lookup succeeds.
        const int i = id == 0 ? -1 : IndexOfWarehouse(warehouses, id);
        const QString name = i >= 0 ? warehouses[i].Name : MainWarehouseName;
        for (const TProduct& p : GetStockAt(ACompanyId, ADate, id))
            result.append({p, id, name});
    }
    return result;
}

// The balance runs over all warehouses together: +10, -3 and +5 show 10, 7 and 12. It depends on
// the query's order by date, document and line position; the last key, the line id, keeps ties in
// a fixed order.
TStockMovements TProductRepository::GetMovements(int AProductId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT d.id, d.rodzaj, d.rok, d.numer_kolejny, d.data, d.numer_zrodla, d.opis, p.ilosc, p.cena, "
                                            "p.id_magazyn, m.nazwa AS magazyn_nazwa FROM magazyn_pozycja p "
                                            "JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument LEFT JOIN magazyn m ON m.id = p.id_magazyn "
                                            "WHERE p.id_towar = :id ORDER BY d.data, d.id, p.kolejnosc, p.id"));
    SetParamInt(q, QStringLiteral("id"), AProductId);
    TStockMovements result;
    Currency balance;
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TStockMovement m;
        m.DocumentId = row.Int("id");
        m.Kind = StockDocumentKindFromCode(row.Int("rodzaj"));
        // A temporary document holding just the parts from which StockDocumentNumber composes the
        // number.
        TStockDocument d;
        d.Kind = m.Kind;
        d.Year = row.Int("rok");
        d.Sequence = row.Int("numer_kolejny");
        m.Number = StockDocumentNumber(d);
        m.Date = row.IsNull("data") ? 0 : DateOf(row.DateTime("data"));
        m.SourceNumber = row.Text("numer_zrodla");
        m.Description = row.Text("opis");
        m.Quantity = StockFieldAsCurrency(row.Field("ilosc"));
        m.Price = StockFieldAsCurrency(row.Field("cena"));
        balance += m.Quantity;
        m.Balance = balance;
        m.WarehouseId = row.Int("id_magazyn");
        const QString warehouse = row.Text("magazyn_nazwa");
        // Warehouse 0 takes the fixed name; the LEFT JOIN keeps lines that have no matching
        // warehouse row.
        m.WarehouseName = m.WarehouseId == 0 ? MainWarehouseName : warehouse;
        result.append(m);
    }
    return result;
}

// Returns the movements oldest first, with their signed quantities, for the whole company or one
// warehouse.
TStockTurnoverMovements TProductRepository::GetTurnoverMovements(int ACompanyId, TDateTime ADateTo, int AWarehouseId)
{
    QString sql = QStringLiteral("SELECT p.id_towar, p.ilosc, p.cena, p.id_magazyn, d.id AS id_dokument, d.rodzaj, d.data FROM magazyn_pozycja p "
                                 "JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument WHERE d.id_firma = :id_firma");
    // A zero date means no upper limit. Otherwise the whole of ADateTo is included, by the same
    // next-day limit as in StockSumsAt.
    if (ADateTo != 0)
        sql += QStringLiteral(" AND d.data < :do_dnia");
    // The warehouse condition continues the WHERE clause, so it has to come before ORDER BY.
    sql += WarehouseCondition(AWarehouseId) + QStringLiteral(" ORDER BY d.data, d.id, p.kolejnosc");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamDateTime(q, QStringLiteral("do_dnia"), DateOf(ADateTo) + 1);
    SetParamInt(q, QStringLiteral("id_magazyn"), AWarehouseId);
    TStockTurnoverMovements result;
    result.reserve(256);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        result.append(TStockTurnoverMovement::Make(row.Int("id_towar"), row.Int("id_dokument"), StockDocumentKindFromCode(row.Int("rodzaj")),
                                                   row.IsNull("data") ? 0 : row.DateTime("data"), StockFieldAsCurrency(row.Field("ilosc")),
                                                   StockFieldAsCurrency(row.Field("cena")), row.Int("id_magazyn")));
    return result;
}
