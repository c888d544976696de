// FIFO layers as stored: the moves of an item read from its lines, the rebuild that replaces its layers,
// allocations and issue costs, the repricing of assemblies and dismantlings it drives through a queue, the
// value of stock at the end of a day, the layers and allocations as the windows read them, and the batch data
// of lines (set, split and carried over when a source rewrites a document).

#include "stock/uProductRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uLogger.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QSet>

namespace {

// Past this many rebuilds in one call the queue is taken to feed back into itself.
constexpr int MaxRebuildsPerCall = 10000;

// Ends before any WHERE, so that the two readers can add their own condition: LoadFifoMoves one
// product, FifoValuesAt one company up to a day. It has no ORDER BY, so the sequence of the moves
// handed to TStockFifo::Run is not fixed here. A column read by TFifoMoveReader::Read has to be in
// this list.
const QString MoveSelect = QStringLiteral(
    "SELECT p.id, p.id_towar, p.id_magazyn_dokument, p.kolejnosc, p.ilosc, p.cena, p.rola, p.id_magazyn, p.partia, "
    "p.data_waznosci, p.id_partia, d.rodzaj, d.data FROM magazyn_pozycja p JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument ");

// Lines come grouped by document: its kind and date are decoded once per document.
struct TFifoMoveReader {
    // Stays the first field, because both users build the reader as
    // TFifoMoveReader{FifoBoundary()} and that value lands in the first member.
    int Boundary = 0;
    int LastDocument = 0;
    TStockDocumentKind Kind = TStockDocumentKind::sdkReceipt;
    TDateTime Date = 0;

    // Turns the current row into a move and remembers the kind and day of the last document seen.
    // One reader must therefore serve one pass over the rows, from the first to the last.
    TFifoMove Read(const TDbRow& R)
    {
        TFifoMove m;
        m.LineId = R.Int("id");
        m.DocumentId = R.Int("id_magazyn_dokument");
        m.Position = R.Int("kolejnosc");
        m.Quantity = StockFieldAsCurrency(R.Field("ilosc"));
        m.Price = StockFieldAsCurrency(R.Field("cena"));
        m.Role = StockLineRoleFromCode(R.Int("rola"));
        m.WarehouseId = R.Int("id_magazyn");
        m.Batch = R.Text("partia");
        m.Expiry = StockFieldAsDay(R.Field("data_waznosci"));
        m.RequestedLineId = R.Int("id_partia");
        // Rows of documents 7, 7, 9 decode the kind and date on the first and third row. If a
        // document came back later it would just be decoded again, so grouping affects speed and
        // not the result. The test for 0 makes the first row decode even when its document id
        // reads as 0, which would otherwise equal the initial LastDocument.
        if (m.DocumentId != LastDocument || LastDocument == 0) {
            LastDocument = m.DocumentId;
            Kind = StockDocumentKindFromCode(R.Int("rodzaj"));
            Date = StockFieldAsDay(R.Field("data"));
        }
        m.Kind = Kind;
        m.Date = Date;
        m.Opening = m.LineId <= Boundary;
        return m;
    }
};

// The rules of SetParamText and SetParamDate on a parameter already found.
void SetTextOrNull(TDbParam& AParam, const QString& AValue)
{
    if (AValue.isEmpty())
        AParam.SetNull(TFieldType::WideString);
    else
        AParam.SetAsString(AValue);
}

// A zero day means that no date is given, so the column gets NULL instead of the date that the
// number 0 would stand for.
void SetDateOrNull(TDbParam& AParam, TDateTime AValue)
{
    if (AValue == 0)
        AParam.SetNull(TFieldType::DateTime);
    else
        AParam.SetAsDateTime(AValue);
}

// Keeps the order of first appearance, which a set would lose. The search is linear, so it suits
// short lists of ids.
void AddOnce(QList<int>& AList, int AId)
{
    if (!AList.contains(AId))
        AList.append(AId);
}

} // namespace

// Reads the boundary on the first call and keeps it in FFifoBoundary. A negative field means that
// it has not been read yet; once it holds zero or more, this method does not go back to the table.
int TProductRepository::FifoBoundary()
{
    if (FFifoBoundary < 0)
        FFifoBoundary = QueryInt(QStringLiteral("SELECT MIN(granica_pozycji) FROM magazyn_fifo"));
    return FFifoBoundary;
}

// Takes the whole history of the product, over all documents and warehouses and with no limit on
// the day, because layers can only be worked out from the first move on.
TFifoMoves TProductRepository::LoadFifoMoves(int AProductId)
{
    TFifoMoveReader reader{FifoBoundary()};
    TFifoMoves moves;
    TDbQuery q(*FConnection, MoveSelect + QStringLiteral("WHERE p.id_towar = :id"));
    SetParamInt(q, QStringLiteral("id"), AProductId);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        moves.push_back(reader.Read(row));
    return moves;
}

// Loads the opening prices of all products at once, keyed by product id, for valuations that go
// over many products. A product without a row has no entry, and the caller then falls back on its
// purchase price.
QHash<int, Currency> TProductRepository::LoadOpeningPrices()
{
    QHash<int, Currency> prices;
    TDbQuery q(*FConnection, QStringLiteral("SELECT id_towar, cena FROM magazyn_fifo_otwarcie"));
    for (q.Open(); !q.Eof(); q.Next())
        prices.insert(q.Fields(0).AsInteger(), StockFieldAsCurrency(q.Fields(1)));
    return prices;
}

// Works through a queue: rebuilding a component may change the price of an assembled product,
// which then needs a rebuild too. For example, product 5 used in assembling product 8 queues 8,
// and 8 may queue the next one. It ends by itself once prices stop changing, because the repricing
// methods report products only on a change. It opens no transaction; SetLineBatch and
// SplitLineBatches call it inside theirs, so that deleted and rewritten layers stand or fall
// together.
void TProductRepository::RebuildFifo(const QList<int>& AProductIds)
{
    QList<int> queue;
    // Id 0 is no product, and a repeated id is queued once.
    for (int id : AProductIds)
        if (id != 0)
            AddOnce(queue, id);
    int rebuilt = 0;
    // The queue holds no duplicates among the waiting ids, but a product already taken off may
    // return when a later rebuild changes its price again. That is needed for correct costs, and
    // it is also why the loop needs a limit.
    while (!queue.isEmpty() && rebuilt < MaxRebuildsPerCall) {
        const int id = queue.takeFirst();
        ++rebuilt;
        for (int next : RebuildProductFifo(id))
            if (next != 0)
                AddOnce(queue, next);
    }
    // Products are left here only when the limit was reached. They are named in the log and no
    // exception is thrown, so the rebuilds already done stay, while the listed ones still wait for
    // another run.
    if (!queue.isEmpty()) {
        QStringList ids;
        for (int id : queue)
            ids << QString::number(id);
        LogWarningFmt(QStringLiteral("Wycena FIFO: po %d przeliczeniach pominięto towary (id): %s - przelicz je ponownie."), MaxRebuildsPerCall,
                      ids.join(QStringLiteral(", ")));
    }
}

// Replaces the layers and allocations of one product, writes the new issue costs into its lines,
// and then reprices the documents that depend on those costs. Returns the products whose receipt
// prices changed on the way, which RebuildFifo has to rebuild next. The document lines are the
// source; magazyn_partia and magazyn_rozchod_partii are derived from them and hold nothing that
// has to survive.
QList<int> TProductRepository::RebuildProductFifo(int AProductId)
{
    // 1.
    bool exists = false;
    bool trackBatches = false;
    Currency purchasePrice, openingPrice;
    {
        // The LEFT JOIN keeps a product that has no opening price. The alias otwarcie carries the
        // id from the joined table, so its NULL tells a missing row apart from a price in an
        // existing one.
        TDbQuery q(*FConnection, QStringLiteral("SELECT t.partie, t.cena_zakupu, o.cena AS cena_otwarcia, o.id_towar AS otwarcie FROM towar t "
                                                "LEFT JOIN magazyn_fifo_otwarcie o ON o.id_towar = t.id WHERE t.id = :id"));
        SetParamInt(q, QStringLiteral("id"), AProductId);
        q.Open();
        if (!q.Eof()) {
            exists = true;
            trackBatches = q.FieldByName(QStringLiteral("partie")).AsInteger() == 1;
            purchasePrice = StockFieldAsCurrency(q, QStringLiteral("cena_zakupu"));
            // Without an opening row the purchase price stands in, the same fallback as in
            // FifoValuesAt. Both places have to agree, or stored layers and the value at a day
            // would differ.
            openingPrice = q.FieldByName(QStringLiteral("otwarcie")).IsNull() ? purchasePrice : StockFieldAsCurrency(q, QStringLiteral("cena_otwarcia"));
        }
    }
    // 2.
    const QStringList id{QStringLiteral("id")};
    ExecSql(QStringLiteral("DELETE FROM magazyn_partia WHERE id_towar = :id"), id, {AProductId});
    ExecSql(QStringLiteral("DELETE FROM magazyn_rozchod_partii WHERE id_towar = :id"), id, {AProductId});
    // Tested after the two deletes, so that a product no longer in towar still loses its old
    // layers and allocations.
    if (!exists)
        return {};
    // 3.-4.
    TFifoMoves moves = LoadFifoMoves(AProductId);
    // Ids of the lines that bring stock in. The moves are those of this product alone, so a
    // request that points at a receipt of another product is not found here either.
    QSet<int> receipts;
    for (const TFifoMove& m : moves)
        if (m.Quantity > Currency())
            receipts.insert(m.LineId);
    {
        TDbQuery clear(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET id_partia = NULL WHERE id = :id"));
        for (TFifoMove& m : moves) {
            if (m.RequestedLineId == 0 || receipts.contains(m.RequestedLineId))
                continue;
            SetParamInt(clear, QStringLiteral("id"), m.LineId);
            clear.ExecSQL();
            m.RequestedLineId = 0;
        }
    }
    // 5.
    const TFifoResult result = TStockFifo::Run(moves, trackBatches, openingPrice, purchasePrice, 0);
    // 6. The first cost of each line, looked up by id: a search per move would be quadratic on long histories.
    QHash<int, Currency> costs;
    costs.reserve(static_cast<qsizetype>(result.Costs.size()));
    // With entries 10.00 and then 12.00 for one line, the backward pass inserts 12.00 first and
    // overwrites it with 10.00.
    for (auto c = result.Costs.rbegin(); c != result.Costs.rend(); ++c)
        costs.insert(c->LineId, c->Price); // backwards, so that the first entry stays
    QList<int> assemblies, dismantlings;
    {
        TDbQuery price(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET cena = :cena WHERE id = :id"));
        for (const TFifoMove& m : moves) {
            // Stands before the price test on purpose: a dismantling is taken up even when the
            // cost of its item did not change, since its parts may still need new prices. This
            // cannot loop for nothing, because RepriceDismantling reports only parts whose price
            // it changed.
            if (m.Kind == TStockDocumentKind::sdkDisassembly && m.Role == TStockLineRole::slrItem)
                AddOnce(dismantlings, m.DocumentId);
            const auto found = costs.constFind(m.LineId);
            // A line for which the run gave no cost keeps its price, and an equal price is not
            // written again. Skipping equal prices also keeps assemblies out of the list below,
            // which lets the chain of rebuilds come to an end.
            if (found == costs.constEnd() || found.value() == m.Price)
                continue;
            const Currency cost = found.value();
            SetParamCurrency(price, QStringLiteral("cena"), cost);
            SetParamInt(price, QStringLiteral("id"), m.LineId);
            price.ExecSQL();
            // Reached only after a changed cost was written, since an assembly is worth the sum of
            // its components and stays as it is while these do.
            if (m.Kind == TStockDocumentKind::sdkAssembly && m.Role == TStockLineRole::slrComponent)
                AddOnce(assemblies, m.DocumentId);
        }
    }
    // 7. Parameters taken once: a look-up by name per row and column would cost more than the insert itself.
    {
        TDbQuery q(*FConnection, DbInsertSql(*FConnection, QStringLiteral("magazyn_partia"),
                                             DbColumnList(QStringLiteral("id_towar, id_magazyn, id_pozycja_przychodu, id_dokument, data, partia, "
                                                                         "data_waznosci, cena, ilosc, kolejnosc")),
                                             false));
        TDbParam& item = q.ParamByName(QStringLiteral("id_towar"));
        TDbParam& warehouse = q.ParamByName(QStringLiteral("id_magazyn"));
        TDbParam& source = q.ParamByName(QStringLiteral("id_pozycja_przychodu"));
        TDbParam& document = q.ParamByName(QStringLiteral("id_dokument"));
        TDbParam& date = q.ParamByName(QStringLiteral("data"));
        TDbParam& batch = q.ParamByName(QStringLiteral("partia"));
        TDbParam& expiry = q.ParamByName(QStringLiteral("data_waznosci"));
        TDbParam& price = q.ParamByName(QStringLiteral("cena"));
        TDbParam& quantity = q.ParamByName(QStringLiteral("ilosc"));
        TDbParam& sequence = q.ParamByName(QStringLiteral("kolejnosc"));
        // Bound once, as the product is the same in each row. Parameters keep their values between
        // executions, so the loop has to set the rest for each slice, including NULL for an empty
        // batch or date; otherwise the batch of the previous slice would be stored again.
        item.SetAsInteger(AProductId);
        for (const TFifoSlice& s : result.Slices) {
            warehouse.SetAsInteger(s.WarehouseId);
            source.SetAsInteger(s.SourceLineId);
            document.SetAsInteger(s.SourceDocumentId);
            SetDateOrNull(date, s.SourceDate);
            SetTextOrNull(batch, s.Batch);
            SetDateOrNull(expiry, s.Expiry);
            price.SetAsCurrency(s.Price);
            quantity.SetAsCurrency(s.Quantity);
            // GetBatches sorts by this number within a product and warehouse, so it carries the
            // order of the layers to the windows.
            sequence.SetAsInteger(s.Sequence);
            q.ExecSQL();
        }
    }
    {
        TDbQuery q(*FConnection, DbInsertSql(*FConnection, QStringLiteral("magazyn_rozchod_partii"),
                                             DbColumnList(QStringLiteral("id_towar, id_pozycja, id_pozycja_przychodu, id_magazyn, partia, "
                                                                         "data_waznosci, ilosc, cena, brak")),
                                             false));
        TDbParam& item = q.ParamByName(QStringLiteral("id_towar"));
        TDbParam& line = q.ParamByName(QStringLiteral("id_pozycja"));
        TDbParam& source = q.ParamByName(QStringLiteral("id_pozycja_przychodu"));
        TDbParam& warehouse = q.ParamByName(QStringLiteral("id_magazyn"));
        TDbParam& batch = q.ParamByName(QStringLiteral("partia"));
        TDbParam& expiry = q.ParamByName(QStringLiteral("data_waznosci"));
        TDbParam& quantity = q.ParamByName(QStringLiteral("ilosc"));
        TDbParam& price = q.ParamByName(QStringLiteral("cena"));
        TDbParam& shortage = q.ParamByName(QStringLiteral("brak"));
        item.SetAsInteger(AProductId);
        // One line may give several rows, one for each layer it draws on. The shortage flag goes
        // into brak, which GetLineBatches reads back as 1 for true.
        for (const TFifoAllocation& a : result.Allocations) {
            line.SetAsInteger(a.LineId);
            source.SetAsInteger(a.SourceLineId);
            warehouse.SetAsInteger(a.WarehouseId);
            SetTextOrNull(batch, a.Batch);
            SetDateOrNull(expiry, a.Expiry);
            quantity.SetAsCurrency(a.Quantity);
            price.SetAsCurrency(a.Price);
            shortage.SetAsInteger(StockBoolToInt(a.Shortage));
            q.ExecSQL();
        }
    }
    // 8.-10.
    QList<int> next;
    // Runs after the costs were written, because both repricing methods read cena from
    // magazyn_pozycja and not from the moves in memory.
    for (int document : assemblies)
        if (const int item = RepriceAssembly(document))
            AddOnce(next, item);
    for (int document : dismantlings)
        for (int item : RepriceDismantling(document))
            AddOnce(next, item);
    return next;
}

// Sets the price of the assembled item to the cost of its components divided by its quantity.
// Components of -2 at 10.00 and -3 at 4.00 cost 32.00, so an item quantity of 4 gets the price
// 8.00. Returns the item's product id when the price changed, and 0 when it did not or when the
// document has no item line with a positive quantity.
int TProductRepository::RepriceAssembly(int ADocumentId)
{
    Currency total;
    int itemLine = 0, itemId = 0;
    Currency itemQuantity, itemPrice;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_towar, ilosc, cena, rola FROM magazyn_pozycja WHERE id_magazyn_dokument = :id ORDER BY kolejnosc, id"));
        SetParamInt(q, QStringLiteral("id"), ADocumentId);
        const TDbRow row(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            const Currency quantity = StockFieldAsCurrency(row.Field("ilosc"));
            const Currency price = StockFieldAsCurrency(row.Field("cena"));
            const TStockLineRole role = StockLineRoleFromCode(row.Int("rola"));
            // Components leave the stock with a negative quantity, so the sign is turned to get a
            // positive cost. Lines whose role and sign do not fit together are passed over.
            if (role == TStockLineRole::slrComponent && quantity < Currency())
                total += MultiplyRounded(-quantity, price, 4);
            else if (role == TStockLineRole::slrItem && quantity > Currency()) {
                itemLine = row.Int("id");
                itemId = row.Int("id_towar");
                itemQuantity = quantity;
                itemPrice = price;
            }
        }
    }
    // The line id is set together with a quantity above zero, so past this test the division below
    // has a divisor other than zero.
    if (itemLine == 0)
        return 0;
    const Currency price = DivideRounded(total, itemQuantity);
    if (price == itemPrice)
        return 0;
    TDbQuery u(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET cena = :cena WHERE id = :id"));
    SetParamCurrency(u, QStringLiteral("cena"), price);
    SetParamInt(u, QStringLiteral("id"), itemLine);
    u.ExecSQL();
    RefreshPurchasePrice(itemId);
    return itemId;
}

// Spreads the cost of the dismantled item over the parts received from it, in proportion to their
// weights. With an item cost of 200.00 and parts of 2 at 30.00 and 1 at 40.00, the weights are 60
// and 40, the shares 120.00 and 80.00, and the new prices 60.00 and 80.00. Returns the products
// whose price changed, each once.
QList<int> TProductRepository::RepriceDismantling(int ADocumentId)
{
    // Filled by position in the braces of parts.append below, so a change in the order of fields
    // has to be made there too.
    struct TPart {
        int Id = 0;
        int ProductId = 0;
        Currency Quantity;
        Currency Price;
        Currency PurchasePrice;
    };
    Currency total;
    // Kept apart from the total, because an item with a cost of zero is valid and gives its parts
    // the price 0, while a document without an item line leaves them alone.
    bool hasItem = false;
    QList<TPart> parts;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT p.id, p.id_towar, p.ilosc, p.cena, p.rola, t.cena_zakupu FROM magazyn_pozycja p "
                                                "JOIN towar t ON t.id = p.id_towar WHERE p.id_magazyn_dokument = :id ORDER BY p.kolejnosc, p.id"));
        SetParamInt(q, QStringLiteral("id"), ADocumentId);
        const TDbRow row(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            const Currency quantity = StockFieldAsCurrency(row.Field("ilosc"));
            const Currency price = StockFieldAsCurrency(row.Field("cena"));
            const TStockLineRole role = StockLineRoleFromCode(row.Int("rola"));
            if (role == TStockLineRole::slrItem && quantity < Currency()) {
                hasItem = true;
                total += MultiplyRounded(-quantity, price, 4);
            } else if (role == TStockLineRole::slrComponent && quantity > Currency())
                parts.append({row.Int("id"), row.Int("id_towar"), quantity, price, StockFieldAsCurrency(row.Field("cena_zakupu"))});
        }
    }
    if (!hasItem || parts.isEmpty())
        return {};
    // Current values, else catalogue values, else quantities: the first that sums above zero.
    QList<double> weights;
    double sum = 0;
    // After a run that set all the prices to 0 the first way sums to 0, and the catalogue prices
    // decide the split. If these are 0 as well, the quantities do. Parts were taken only with a
    // quantity above zero, so the last way has a positive sum and the division by it below holds.
    for (int way = 0; way < 3; ++way) {
        weights.clear();
        sum = 0;
        for (const TPart& p : parts) {
            const Currency w = way == 0 ? MultiplyRounded(p.Quantity, p.Price, 4)
                               : way == 1 ? MultiplyRounded(p.Quantity, p.PurchasePrice, 4)
                                          : p.Quantity;
            weights.append(w.ToDouble());
            sum += w.ToDouble();
        }
        if (sum > 0)
            break;
    }
    QList<int> changed;
    TDbQuery u(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET cena = :cena WHERE id = :id"));
    for (int i = 0; i < parts.size(); ++i) {
        const TPart& p = parts[i];
        // Each share is rounded by itself, so the shares need not add up to the total to the last
        // digit.
        const Currency share = Currency::FromDouble(total.ToDouble() * weights[i] / sum, TRoundingMode::HalfEven);
        const Currency price = DivideRounded(share, p.Quantity);
        // A part whose price stays is neither written nor reported, so its product causes no
        // further rebuild.
        if (price == p.Price)
            continue;
        SetParamCurrency(u, QStringLiteral("cena"), price);
        SetParamInt(u, QStringLiteral("id"), p.Id);
        u.ExecSQL();
        AddOnce(changed, p.ProductId);
    }
    return changed;
}

// Values the stock at the end of a day by running the FIFO again in memory on the moves up to that
// day. It neither reads nor changes the stored layers, which reflect the whole history. The result
// has entries only for products of AProducts that have moves by then; the caller has to treat a
// missing one as having no value.
QHash<int, Currency> TProductRepository::FifoValuesAt(int ACompanyId, TDateTime ADate, int AWarehouseId, const TProducts& AProducts)
{
    const QHash<int, Currency> opening = LoadOpeningPrices();
    TFifoMoveReader reader{FifoBoundary()};
    QHash<int, TFifoMoves> moves;
    {
        TDbQuery q(*FConnection, MoveSelect + QStringLiteral("WHERE d.id_firma = :id_firma AND d.data < :do_dnia"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        // The bound is the next midnight and is excluded: for the 5th at 14:00 it is the 6th at
        // 00:00, so a document stamped at 18:00 on the 5th still counts.
        SetParamDateTime(q, QStringLiteral("do_dnia"), DateOf(ADate) + 1);
        const TDbRow row(q);
        for (q.Open(); !q.Eof(); q.Next())
            moves[row.Int("id_towar")].push_back(reader.Read(row));
    }
    QHash<int, Currency> values;
    // Moves of products outside AProducts were loaded with the company's documents but are not
    // used.
    for (const TProduct& p : AProducts) {
        const auto it = moves.constFind(p.Id);
        if (it == moves.constEnd())
            continue;
        const Currency openingPrice = opening.value(p.Id, p.PurchasePrice);
        const TFifoResult r = TStockFifo::Run(it.value(), p.TrackBatches, openingPrice, p.PurchasePrice, DateOf(ADate));
        // Warehouse 0 is the main one and is passed on as it is; a negative id of whatever size
        // becomes -1.
        values.insert(p.Id, r.Value(AWarehouseId < 0 ? -1 : AWarehouseId));
    }
    return values;
}

// Reads the stored layers, so it shows what the last rebuild left. Product 0 means no limit to a
// product. For the warehouse the limit is dropped by a negative id, since 0 already names the main
// warehouse.
TStockBatches TProductRepository::GetBatches(int ACompanyId, int AProductId, int AWarehouseId)
{
    // The warehouse, source line and source document are joined with LEFT JOIN, so a layer remains
    // in the list when one of them is not found.
    QString sql = QStringLiteral(
        "SELECT b.id_towar, t.kod, t.nazwa, t.jednostka, t.grupa, t.partie, b.id_magazyn, m.nazwa AS magazyn_nazwa, "
        "b.id_pozycja_przychodu, b.id_dokument, sp.id AS pozycja_zrodla, sd.rodzaj, sd.rok, sd.numer_kolejny, b.data, b.partia, "
        "b.data_waznosci, b.ilosc, b.cena FROM magazyn_partia b JOIN towar t ON t.id = b.id_towar "
        "LEFT JOIN magazyn m ON m.id = b.id_magazyn LEFT JOIN magazyn_pozycja sp ON sp.id = b.id_pozycja_przychodu "
        "LEFT JOIN magazyn_dokument sd ON sd.id = sp.id_magazyn_dokument WHERE t.id_firma = :id_firma");
    if (AProductId != 0)
        sql += QStringLiteral(" AND b.id_towar = :id_towar");
    if (AWarehouseId >= 0)
        sql += QStringLiteral(" AND b.id_magazyn = :id_magazyn");
    sql += QStringLiteral(" ORDER BY t.nazwa, b.id_towar, b.id_magazyn, b.kolejnosc");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("id_towar"), AProductId);
    SetParamInt(q, QStringLiteral("id_magazyn"), AWarehouseId);
    TStockBatches batches;
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TStockBatch b;
        b.ProductId = row.Int("id_towar");
        b.Code = row.Text("kod");
        b.Name = row.Text("nazwa");
        b.UnitName = row.Text("jednostka");
        b.Group = row.Text("grupa");
        b.TrackBatches = row.Int("partie") == 1;
        b.WarehouseId = row.Int("id_magazyn");
        const QString warehouse = row.Text("magazyn_nazwa");
        b.WarehouseName = b.WarehouseId == 0 ? MainWarehouseName : warehouse;
        b.SourceLineId = row.Int("id_pozycja_przychodu");
        b.DocumentId = row.Int("id_dokument");
        // The layer stores the id of its receipt line, but the line itself may be gone. The number
        // is built only when the join found it; otherwise DocumentNumber is left as the new record
        // has it.
        if (b.SourceLineId != 0 && row.Int("pozycja_zrodla") != 0) {
            TStockDocument d;
            d.Kind = StockDocumentKindFromCode(row.Int("rodzaj"));
            d.Year = row.Int("rok");
            d.Sequence = row.Int("numer_kolejny");
            b.DocumentNumber = StockDocumentNumber(d);
        }
        b.Date = StockFieldAsDay(row.Field("data"));
        b.Batch = row.Text("partia");
        b.Expiry = StockFieldAsDay(row.Field("data_waznosci"));
        b.Quantity = StockFieldAsCurrency(row.Field("ilosc"));
        b.Price = StockFieldAsCurrency(row.Field("cena"));
        batches.append(b);
    }
    return batches;
}

// Gives the allocations of all lines of one document as the last rebuild wrote them. A line that
// drew on two layers appears twice, and the caller groups the rows by LineId.
TStockBatchUses TProductRepository::GetLineBatches(int ADocumentId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT r.id_pozycja, r.id_pozycja_przychodu, r.partia, r.data_waznosci, r.ilosc, r.cena, r.brak "
                                            "FROM magazyn_rozchod_partii r JOIN magazyn_pozycja p ON p.id = r.id_pozycja "
                                            "WHERE p.id_magazyn_dokument = :id ORDER BY r.id"));
    SetParamInt(q, QStringLiteral("id"), ADocumentId);
    TStockBatchUses uses;
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TStockBatchUse u;
        u.LineId = row.Int("id_pozycja");
        u.SourceLineId = row.Int("id_pozycja_przychodu");
        u.Batch = row.Text("partia");
        u.Expiry = StockFieldAsDay(row.Field("data_waznosci"));
        u.Quantity = StockFieldAsCurrency(row.Field("ilosc"));
        u.Price = StockFieldAsCurrency(row.Field("cena"));
        u.Shortage = row.Int("brak") == 1;
        uses.append(u);
    }
    return uses;
}

// Finds the document that holds the line, checks that it may be edited, and gives the position of
// the line in its list through AIndex. It throws when the line is missing in either look-up, so
// after a return AIndex is a valid index.
TStockDocument TProductRepository::DocumentOfLine(int ALineId, int& AIndex)
{
    const int documentId = QueryInt(QStringLiteral("SELECT id_magazyn_dokument FROM magazyn_pozycja WHERE id = :id"), {QStringLiteral("id")}, {ALineId});
    if (documentId == 0)
        throw EProductError(StockLineMissingMessage);
    TStockDocument d = RequireDocument(documentId);
    RequireEditable(d.CompanyId);
    AIndex = IndexOfStockLine(d.Lines, ALineId);
    if (AIndex < 0)
        throw EProductError(StockLineMissingMessage);
    return d;
}

// Sets batch data according to the direction of the line: a receipt carries its own batch and
// expiry, while an issue can only ask for the receipt line to draw from. A product rebuild
// follows, since both change the layers or the way they are used.
void TProductRepository::SetLineBatch(int ALineId, const QString& ABatch, TDateTime AExpiry, int ABatchLineId, const QString& AUser)
{
    RequireRight(StockFunctionCode, TUserPermission::upEdit);
    int index = -1;
    const TStockDocument d = DocumentOfLine(ALineId, index);
    TStockLine target = d.Lines[index];
    // A transfer has lines that share a position. Whichever of them was passed in, the one of role
    // slrTransferOut takes the data.
    if (d.Kind == TStockDocumentKind::sdkTransfer)
        for (const TStockLine& l : d.Lines)
            if (l.Role == TStockLineRole::slrTransferOut && l.Position == target.Position) {
                target = l;
                break;
            }
    const bool receipt = target.Quantity > Currency();
    if (receipt) {
        const QString error = ValidateBatch(ABatch, AExpiry);
        if (!error.isEmpty())
            throw EProductError(error);
    } else if (ABatchLineId != 0) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id_towar, ilosc FROM magazyn_pozycja WHERE id = :id"));
        SetParamInt(q, QStringLiteral("id"), ABatchLineId);
        q.Open();
        // The row is tested first, since the fields can be read only if there is one. The
        // conditions match those of RebuildProductFifo, which would silently clear a request for
        // another product or for a line that is no receipt.
        if (q.Eof() || q.Fields(0).AsInteger() != target.ProductId || !(StockFieldAsCurrency(q.Fields(1)) > Currency()))
            throw EProductError(QStringLiteral("Wskazana partia nie jest przychodem tego towaru - wybierz partię z listy."));
    }
    InTransaction([&] {
        TDbQuery u(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET partia = :partia, data_waznosci = :data_waznosci, "
                                                "id_partia = :id_partia WHERE id = :id"));
        // All three columns are written each time, so data of the other kind does not linger: an
        // issue loses batch and expiry, a receipt loses its request, and an issue with
        // ABatchLineId 0 goes back to having no request.
        SetParamText(u, QStringLiteral("partia"), receipt ? NormalizeWhitespace(ABatch) : QString());
        SetParamDate(u, QStringLiteral("data_waznosci"), receipt ? DateOf(AExpiry) : 0);
        SetParamIntOrNull(u, QStringLiteral("id_partia"), receipt ? 0 : ABatchLineId);
        SetParamInt(u, QStringLiteral("id"), target.Id);
        u.ExecSQL();
        TouchDocument(d.Id, AUser);
        RebuildFifo({target.ProductId});
    });
}

// Divides one receipt line into several, one for each batch. A line of 10 split into 6 of A and 4
// of B becomes 6 of A under its old id, with a new line of 4 of B after it. All checks come before
// the transaction, so a refused split has written nothing.
void TProductRepository::SplitLineBatches(int ALineId, const TStockLineBatchSplits& ASplits, const QString& AUser)
{
    RequireRight(StockFunctionCode, TUserPermission::upEdit);
    int index = -1;
    const TStockDocument d = DocumentOfLine(ALineId, index);
    const TStockLine line = d.Lines[index];
    if (!(line.Quantity > Currency()) || line.Role != TStockLineRole::slrItem || d.Kind == TStockDocumentKind::sdkTransfer)
        throw EProductError(QStringLiteral("Na partie dzieli się tylko pozycję przychodu (PW, PZ)."));
    if (ASplits.isEmpty())
        throw EProductError(QStringLiteral("Podaj partie pozycji."));
    for (const TStockLineBatchSplit& s : ASplits) {
        if (!(s.Quantity > Currency()))
            throw EProductError(QStringLiteral("Ilość partii musi być większa od zera."));
        const QString error = ValidateBatch(s.Batch, s.Expiry);
        if (!error.isEmpty())
            throw EProductError(error);
    }
    const Currency sum = BatchSplitQuantity(ASplits);
    // The comparison is exact, because a split may only divide the quantity; a difference would
    // change the stock of the product.
    if (sum != line.Quantity)
        throw EProductError(Format(QStringLiteral("Suma ilości partii (%s) musi być równa ilości pozycji (%s)."), FormatQuantity(sum),
                                   FormatQuantity(line.Quantity)));
    InTransaction([&] {
        TDbQuery u(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET ilosc = :ilosc, partia = :partia, data_waznosci = :data_waznosci, "
                                                "id_partia = NULL WHERE id = :id"));
        // The first batch stays on the existing row, so requests of issues that point at its id
        // remain valid and now mean that batch.
        SetParamCurrency(u, QStringLiteral("ilosc"), ASplits[0].Quantity);
        SetParamText(u, QStringLiteral("partia"), NormalizeWhitespace(ASplits[0].Batch));
        SetParamDate(u, QStringLiteral("data_waznosci"), DateOf(ASplits[0].Expiry));
        SetParamInt(u, QStringLiteral("id"), line.Id);
        u.ExecSQL();
        TDbQuery q(*FConnection, DbInsertSql(*FConnection, QStringLiteral("magazyn_pozycja"),
                                             DbColumnList(QStringLiteral("id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola, id_towar_zestaw, "
                                                                         "id_magazyn, jednostka, przelicznik, partia, data_waznosci")),
                                             false));
        // Starts at 1, as batch 0 went into the old row. The new rows copy price, role, set,
        // warehouse and unit from it, so the value of the document does not change.
        for (int i = 1; i < ASplits.size(); ++i) {
            SetParamInt(q, QStringLiteral("id_magazyn_dokument"), d.Id);
            SetParamInt(q, QStringLiteral("kolejnosc"), line.Position);
            SetParamInt(q, QStringLiteral("id_towar"), line.ProductId);
            SetParamCurrency(q, QStringLiteral("ilosc"), ASplits[i].Quantity);
            SetParamCurrency(q, QStringLiteral("cena"), line.Price);
            SetParamInt(q, QStringLiteral("rola"), StockLineRoleCode(line.Role));
            SetParamIntOrNull(q, QStringLiteral("id_towar_zestaw"), line.SetId);
            SetParamIntOrNull(q, QStringLiteral("id_magazyn"), line.WarehouseId);
            BindLineUnit(q, line);
            SetParamText(q, QStringLiteral("partia"), NormalizeWhitespace(ASplits[i].Batch));
            SetParamDate(q, QStringLiteral("data_waznosci"), DateOf(ASplits[i].Expiry));
            q.ExecSQL();
        }
        // Has to follow the inserts, since up to here the new lines share the position of the
        // divided one.
        RenumberLines(d.Id);
        TouchDocument(d.Id, AUser);
        RebuildFifo({line.ProductId});
    });
}

// Carries batch data from the lines as they were to the lines of the rewritten document. Lines are
// paired by product and direction in list order, each new line once. It opens no transaction and
// rebuilds no layers. While it runs id_partia holds negative ids, so the caller has to wrap it in
// one transaction.
void TProductRepository::RestoreLineBatches(const TStockLines& AFormerLines, int ADocumentId)
{
    TStockLines kept;
    // Receipts are kept even without batch data, because issues may point at their ids, which the
    // rewrite may have changed.
    for (const TStockLine& f : AFormerLines)
        if (!f.Batch.isEmpty() || f.Expiry != 0 || f.BatchLineId != 0 || f.Quantity > Currency())
            kept.append(f);
    if (kept.isEmpty())
        return;
    const TStockDocument d = RequireDocument(ADocumentId);
    // The requests that point at a former line, read in one pass: a relink per receipt line would scan the
    // lines once each.
    QSet<int> requested;
    // The requests of the former lines are added to those in the table, because the loop below
    // writes them into id_partia after the table was read.
    for (const TStockLine& f : kept)
        if (f.BatchLineId != 0)
            requested.insert(f.BatchLineId);
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT id_partia FROM magazyn_pozycja WHERE id_partia IS NOT NULL"));
        for (q.Open(); !q.Eof(); q.Next())
            requested.insert(q.Fields(0).AsInteger());
    }
    QSet<int> matched;
    TDbQuery set(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET partia = :partia, data_waznosci = :data_waznosci, "
                                              "id_partia = :id_partia WHERE id = :id"));
    TDbQuery relink(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET id_partia = :nowa WHERE id_partia = :dawna"));
    for (const TStockLine& f : kept) {
        const bool receipt = f.Quantity > Currency();
        for (const TStockLine& n : d.Lines) {
            // A former receipt is matched only with a new receipt of the same product, and an
            // issue only with an issue. If the new document has fewer such lines, the former lines
            // left over find no partner and are dropped.
            if (n.ProductId != f.ProductId || (n.Quantity > Currency()) != receipt || matched.contains(n.Id))
                continue;
            matched.insert(n.Id);
            SetParamText(set, QStringLiteral("partia"), f.Batch);
            SetParamDate(set, QStringLiteral("data_waznosci"), f.Expiry);
            SetParamIntOrNull(set, QStringLiteral("id_partia"), f.BatchLineId);
            SetParamInt(set, QStringLiteral("id"), n.Id);
            set.ExecSQL();
            if (receipt && n.Id != f.Id && requested.contains(f.Id)) {
                // Negative until the end, so that a later former line with this id does not take the link up.
                SetParamInt(relink, QStringLiteral("nowa"), -n.Id);
                SetParamInt(relink, QStringLiteral("dawna"), f.Id);
                relink.ExecSQL();
            }
            break;
        }
    }
    // Turns the signs back after the last relink. It has no condition on the document, since the
    // requests may stand on lines of other documents.
    ExecSql(QStringLiteral("UPDATE magazyn_pozycja SET id_partia = -id_partia WHERE id_partia < 0"));
}
