// The write path of stock documents: the header, one line (with its transfer twin), deleting a line or a
// whole document, assembly and dismantling from a recipe, the shortage check that keeps every item in every
// warehouse at zero or above, and the realisations of the customer order an issue was made for. Each write
// is one transaction joining the caller's; the shortage check, the rows, the price refresh, the FIFO rebuild
// and the realisations all run inside it, so that a failure leaves the database as it was and two
// workstations cannot both take the last unit (the second waits for the first to commit, then sees its
// issue).

#include "stock/uProductRepository.h"

#include "stock/uStockLineBuilders.h"
#include "stock/uStockOrderModel.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

namespace {

// Names the kinds whose line writes go on to RefreshPurchasePrice. An assembly is not among them,
// so SaveDocument tests for it separately.
bool IsReceiptKind(TStockDocumentKind AKind)
{
    return AKind == TStockDocumentKind::sdkReceipt || AKind == TStockDocumentKind::sdkPurchase;
}

// Callers run this before opening their transaction, so a rejected document or line never reaches
// the database.
void RaiseIfInvalid(const TStockValidationResult& AResult)
{
    if (!AResult.IsValid())
        throw EProductError(AResult.Message);
}

// The texts of a document whose lines the windows may not touch: owned by its source, invoiced, or a
// receipt from a purchase invoice.
void RequireLinesEditable(const TStockDocument& ADocument)
{
    // The tests run in turn and the first lock that applies gives the message, so a document with
    // several locks reports one of them.
    if (ADocument.IsSourceLocked())
        throw EProductError(ADocument.SourceLockText());
    if (ADocument.IsInvoicedIssue())
        throw EProductError(ADocument.InvoicedIssueText());
    if (ADocument.IsPurchaseReceipt())
        throw EProductError(ADocument.PurchaseReceiptText());
}

// Gives the change that undoes a stored row in a shortage check: an issue stored as -5 becomes +5.
// The parameter is a copy, so the line inside the loaded document keeps its sign.
TStockLine Negated(TStockLine ALine)
{
    ALine.Quantity = -ALine.Quantity;
    return ALine;
}

} // namespace

// Weighs signed changes against the stock that StockOf reads per product and warehouse. That stock
// still counts the rows as stored, so an edit must list the reversal of the old row as well as the
// new one: an issue raised from 5 to 7 is passed as +5 and -7, a net of -2.
TStockShortages TProductRepository::Shortages(const TStockLines& AChanges, int AExceptDocumentId)
{
    return FindStockShortages(
        AChanges, [&](int AProductId, int AWarehouseId) { return StockOf(AProductId, AExceptDocumentId, AWarehouseId); },
        [&](int AWarehouseId) { return WarehouseName(AWarehouseId); });
}

// An empty list passes. The writes below call it first in their transaction, before a row is
// changed, so a refusal has nothing of their own to undo.
void TProductRepository::RequireNoShortages(const TStockShortages& AShortages)
{
    if (!AShortages.isEmpty())
        throw EProductError(QStringLiteral("Za mało towaru na stanie (stan nie może spaść poniżej zera): ") + ShortagesText(AShortages)
                            + QLatin1Char('.'));
}

// Saves the header only; lines held in ADocument are not written. Id 0 leads to an insert, another
// id to a versioned update compared field by field with the stored document. The work is done on a
// normalized copy, so an exception leaves the caller's ADocument untouched, while success replaces
// it with the document as reloaded, including its number and lines.
void TProductRepository::SaveDocument(TStockDocument& ADocument, const QString& AUser)
{
    RequireRight(StockFunctionCode, ADocument.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    // 1.-2.
    TStockDocument d = NormalizeStockDocument(ADocument);
    RaiseIfInvalid(ValidateStockDocument(d));
    // Tests the copy passed in. The stored document is tested again below, because the caller's
    // copy may no longer match the row.
    if (d.IsSourceLocked())
        throw EProductError(d.SourceLockText());
    if (d.Id != 0) {
        // 3.
        const TStockDocument s = RequireDocument(d.Id);
        const QString number = StockDocumentNumber(s);
        if (s.IsSourceLocked())
            throw EProductError(s.SourceLockText());
        if (s.IsInvoicedIssue())
            throw EProductError(s.InvoicedIssueText());
        // The number was drawn for this kind and the stored quantities already carry its sign, so
        // a changed kind would leave both contradicting the header.
        if (d.Kind != s.Kind || d.Source != s.Source)
            throw EProductError(Format(QStringLiteral("Rodzaju dokumentu %s nie zmienia się po zapisaniu."), number));
        // On a receipt from a purchase invoice the date and the source number are fixed; other
        // header fields, such as the description, can still be saved.
        if (s.IsPurchaseReceipt() && (d.Date != s.Date || d.SourceNumber != s.SourceNumber))
            throw EProductError(s.PurchaseReceiptText());
        // This early comparison can name the user who made the other change. DbExecVersionedUpdate
        // checks the version again inside the transaction, for a change that arrives between this
        // read and the write.
        if (d.Version != s.Version)
            throw EProductConflictError(Format(
                QStringLiteral("Dokument %s zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz go ponownie."), number, s.ModifiedBy));
        // Each line row keeps its own warehouse id, so a new header warehouse would not move lines
        // that already exist. That is why the change needs an empty document. The warehouses are
        // checked only when one of them differs, so a plain edit of the description does not
        // depend on their present state.
        if (d.WarehouseId != s.WarehouseId || d.TargetWarehouseId != s.TargetWarehouseId) {
            if (!s.Lines.isEmpty())
                throw EProductError(Format(
                    QStringLiteral("Dokument %s ma pozycje - aby zmienić magazyn, usuń pozycje albo wystaw nowy dokument."), number));
            RequireWarehouse(s.CompanyId, d.WarehouseId, true);
            RequireWarehouse(s.CompanyId, d.TargetWarehouseId, true);
        }
        // Taken from the stored lines and not from the caller's copy, whose list may be out of
        // date.
        const QList<int> items = StockLineProductIds(s.Lines);
        InTransaction([&] {
            // The year, the sequence, the source id and the order link are not in the column list,
            // so an edit leaves them as they were stored.
            TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("magazyn_dokument"),
                                                          DbColumnList(QStringLiteral("data, opis, numer_zrodla, zmienil, data_modyfikacji, id_magazyn, "
                                                                                      "id_magazyn_docelowy, id_kontrahent, kontrahent_nazwa, "
                                                                                      "kontrahent_identyfikator"))));
            SetParamDate(q, QStringLiteral("data"), d.Date);
            SetParamText(q, QStringLiteral("opis"), d.Description);
            SetParamText(q, QStringLiteral("numer_zrodla"), d.SourceNumber);
            BindDbAudit(q, TDbAudit{AUser, Now()});
            SetParamIntOrNull(q, QStringLiteral("id_magazyn"), d.WarehouseId);
            SetParamIntOrNull(q, QStringLiteral("id_magazyn_docelowy"), d.TargetWarehouseId);
            SetParamIntOrNull(q, QStringLiteral("id_kontrahent"), d.Party.Id);
            SetParamText(q, QStringLiteral("kontrahent_nazwa"), d.Party.Name);
            SetParamText(q, QStringLiteral("kontrahent_identyfikator"), d.Party.TaxId);
            DbExecVersionedUpdate(q, QStringLiteral("magazyn_dokument"), d.Id, d.Version, [&](const QString&) {
                throw EProductConflictError(Format(
                    QStringLiteral("Dokument %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz go ponownie."), number));
            });
            // The last purchase price comes from the newest document by date, so moving this one
            // can make another line the newest.
            if (IsReceiptKind(s.Kind) || s.Kind == TStockDocumentKind::sdkAssembly)
                for (int item : items)
                    RefreshPurchasePrice(item);
            // A new date changes where the lines fall in the FIFO order. Edits of the other header
            // fields skip the rebuild.
            if (d.Date != s.Date)
                RebuildFifo(items);
        });
    } else {
        // 4.
        if (IsAssemblyKind(d.Kind))
            throw EProductError(Format(QStringLiteral("Dokument „%s” tworzy się z receptury towaru (kompletacja)."), StockDocumentKindName(d.Kind)));
        // A retail issue hangs on a saved sales document, and each such document may have one
        // issue. A SourceId of 0 means there is nothing to attach to yet; an issue found for the
        // same source is named in the message so that the user can open it.
        if (d.IsRetailIssue()) {
            if (d.SourceId == 0)
                throw EProductError(QStringLiteral("Wydanie do sprzedaży detalicznej wymaga zapisanego paragonu albo raportu dobowego."));
            TStockDocument existing;
            if (FindSourceDocument(d.CompanyId, d.Source, d.SourceId, existing))
                throw EProductError(Format(QStringLiteral("Do dokumentu %s jest już wydanie %s - otwórz je i popraw pozycje."), d.SourceNumber,
                                           StockDocumentNumber(existing)));
        }
        RequireEditable(d.CompanyId);
        RequireWarehouse(d.CompanyId, d.WarehouseId, true);
        RequireWarehouse(d.CompanyId, d.TargetWarehouseId, true);
        // DeliveryCheck hands back a function that may be unset. An unset one refuses the receipt
        // just as a negative answer does.
        if (d.IsDeliveryReceipt()) {
            const TDeliveryReceiptCheck check = DeliveryCheck();
            if (!check || !check(*FConnection, d.CompanyId, d.WarehouseId))
                throw EProductError(QStringLiteral("Przyjęcie z dostawy bez faktury (PZ z dostawy) jest tylko w magazynie z włączonym WMS - poza WMS "
                                                   "towar bez faktury przyjmuje się przyjęciem wewnętrznym (PW)."));
        }
        // InsertDocument fills in d.Id, which the reload after this branch needs.
        InTransaction([&] { InsertDocument(d, AUser); });
    }
    // 5.
    ADocument = RequireDocument(d.Id);
}

// Adds or changes one line; on a transfer it writes two rows, the incoming one that users edit and
// an outgoing twin derived from it. ALine brings the quantity without the document's sign, and the
// line handed back holds the stored one: with a kind of sign -1, a typed 5 comes back as -5. ALine
// is replaced only after the write has succeeded.
void TProductRepository::SaveLine(int ADocumentId, TStockLine& ALine, const QString& AUser)
{
    RequireRight(StockFunctionCode, ALine.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    // 1.-3.
    const TStockDocument d = RequireDocument(ADocumentId);
    RequireLinesEditable(d);
    // With ProductId 0 the lookup is skipped and an empty product goes to the validation, so the
    // message about a deleted item appears only for an id that can't be found.
    TProduct product;
    if (ALine.ProductId != 0 && !FindProduct(ALine.ProductId, product))
        throw EProductError(QStringLiteral("Nie znaleziono towaru - mógł zostać usunięty z kartoteki."));
    RaiseIfInvalid(ValidateStockLine(d, product, ALine.Quantity, ALine.Price));
    // 4.
    QString unit;
    // An empty unit with factor 1 stands for the product's base unit. A typed unit whose factor is
    // 1 ends up the same way, so only a unit that really converts is kept on the line.
    Currency factor = Currency::FromInt(1);
    const QString typedUnit = ALine.LineUnit.trimmed();
    if (!typedUnit.isEmpty() && product.Id != 0) {
        const Currency f = product.UnitFactor(typedUnit);
        // A factor of zero is how the product reports that it has no such unit.
        if (f.IsZero())
            throw EProductError(Format(QStringLiteral("Towar %s nie ma jednostki „%s”."), product.Caption(), typedUnit));
        if (f != Currency::FromInt(1)) {
            // Keeps the name the product returns for the unit instead of the text as typed.
            unit = product.ResolveUnitName(typedUnit);
            factor = f;
        }
    }
    // 5.
    TStockLine stored;
    // For a new line, stored stays empty with Id 0 and ProductId 0; the steps below test those
    // zeros to tell an insert from an edit.
    if (ALine.Id != 0) {
        const int index = IndexOfStockLine(d.Lines, ALine.Id);
        if (index < 0)
            throw EProductError(StockLineMissingMessage);
        stored = d.Lines[index];
        // The outgoing half is rebuilt from the incoming row on each save, so editing it alone
        // would let the two halves drift apart.
        if (stored.Role == TStockLineRole::slrTransferOut)
            throw EProductError(QStringLiteral("Pozycję przesunięcia zmienia się w wierszu przychodu do magazynu docelowego."));
    }
    // 6.
    const bool transfer = d.Kind == TStockDocumentKind::sdkTransfer;
    const int sign = StockDocumentKindSign(d.Kind);
    TStockLines changes;
    int twinId = 0;
    if (stored.Id != 0) {
        changes.append(Negated(stored));
        // The halves of a transfer are linked by nothing but their shared position, with the role
        // telling them apart. RenumberLines therefore has to move both together.
        if (transfer)
            for (const TStockLine& l : d.Lines)
                if (l.Role == TStockLineRole::slrTransferOut && l.Position == stored.Position) {
                    changes.append(Negated(l));
                    twinId = l.Id;
                }
    }
    TStockLine line = ALine;
    line.DocumentId = d.Id;
    line.Quantity = ALine.Quantity * sign;
    // An issue or transfer without a price takes the product's purchase price. A receipt keeps its
    // zero, which RefreshPurchasePrice later passes over.
    if ((sign < 0 || transfer) && line.Price.IsZero())
        line.Price = product.PurchasePrice;
    line.Code = product.Code;
    line.Name = product.Name;
    line.UnitName = product.UnitName;
    line.LineUnit = unit;
    line.Factor = factor;
    // Role, set and warehouse are set here whatever the caller passed in, so an ordinary line
    // can't be saved as part of an assembly or into a warehouse other than the document's.
    line.Role = TStockLineRole::slrItem;
    line.SetId = 0;
    line.WarehouseId = transfer ? d.TargetWarehouseId : d.WarehouseId;
    // 8.
    line.Position = stored.Id != 0 ? stored.Position : static_cast<int>(VisibleStockLines(d.Lines).size()) + 1;
    // Together with the reversals above, this makes the list hold the net effect of the edit, even
    // when the product itself was swapped.
    changes.append(line);
    TStockLine twin = line;
    // Moving 5 units gives +5 in the target warehouse and -5 in the source, so the total over both
    // stays the same. A twinId of 0 makes the write below insert the twin. The shortage check
    // covers both sides: the source may lack the units, and lowering an old transfer may take back
    // units that have already left the target.
    if (transfer) {
        twin.Id = twinId;
        twin.Quantity = -line.Quantity;
        twin.Role = TStockLineRole::slrTransferOut;
        twin.WarehouseId = d.WarehouseId;
        changes.append(twin);
    }
    // 7., 9.
    InTransaction([&] {
        // Must come before the rows are written. Afterwards the stock would already include the
        // edit, and the list would count it a second time.
        RequireNoShortages(Shortages(changes, 0));
        // Updates or inserts depending on L.Id. The reference matters: an insert stores the new id
        // in the caller's variable, and the lookup at the end of SaveLine uses it. The update
        // leaves position and role alone, since an edit does not change them.
        auto write = [&](TStockLine& L) {
            if (L.Id != 0) {
                TDbQuery q(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET id_towar = :id_towar, ilosc = :ilosc, cena = :cena, "
                                                        "id_magazyn = :id_magazyn, jednostka = :jednostka, przelicznik = :przelicznik WHERE id = :id"));
                SetParamInt(q, QStringLiteral("id_towar"), L.ProductId);
                SetParamCurrency(q, QStringLiteral("ilosc"), L.Quantity);
                SetParamCurrency(q, QStringLiteral("cena"), L.Price);
                SetParamIntOrNull(q, QStringLiteral("id_magazyn"), L.WarehouseId);
                BindLineUnit(q, L);
                SetParamInt(q, QStringLiteral("id"), L.Id);
                q.ExecSQL();
                return;
            }
            L.Id = DbInsertReturningId(*FConnection, QStringLiteral("magazyn_pozycja"),
                                       DbColumnList(QStringLiteral("id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola, id_magazyn, "
                                                                   "jednostka, przelicznik")),
                                       [&](TDbQuery& Q) {
                                           SetParamInt(Q, QStringLiteral("id_magazyn_dokument"), d.Id);
                                           SetParamInt(Q, QStringLiteral("kolejnosc"), L.Position);
                                           SetParamInt(Q, QStringLiteral("id_towar"), L.ProductId);
                                           SetParamCurrency(Q, QStringLiteral("ilosc"), L.Quantity);
                                           SetParamCurrency(Q, QStringLiteral("cena"), L.Price);
                                           SetParamInt(Q, QStringLiteral("rola"), StockLineRoleCode(L.Role));
                                           SetParamIntOrNull(Q, QStringLiteral("id_magazyn"), L.WarehouseId);
                                           BindLineUnit(Q, L);
                                       });
        };
        write(line);
        if (transfer)
            write(twin);
        TouchDocument(d.Id, AUser);
        if (IsReceiptKind(d.Kind)) {
            RefreshPurchasePrice(line.ProductId);
            // When an edit swaps the product, the old one loses this receipt line, so its last
            // purchase price has to be looked up again too.
            if (stored.ProductId != 0 && stored.ProductId != line.ProductId)
                RefreshPurchasePrice(stored.ProductId);
        }
        // The list may hold 0 for a new line, or the same id twice when the product is unchanged,
        // so RebuildFifo has to accept both.
        RebuildFifo({line.ProductId, stored.ProductId});
        // Comes after the row writes because the realisations are worked out from the document as
        // read back from the database.
        if (d.OrderId != 0)
            SyncIssueRealizations(d.Id);
    });
    // 10.
    const TStockDocument saved = RequireDocument(d.Id);
    const int index = IndexOfStockLine(saved.Lines, line.Id);
    if (index >= 0)
        ALine = saved.Lines[index];
}

// Deletes a line and, on a transfer, its outgoing half, then closes the gap in the numbering. It
// asks for the edit right, since the document itself remains.
void TProductRepository::DeleteLine(int AId, const QString& AUser)
{
    RequireRight(StockFunctionCode, TUserPermission::upEdit);
    int index = -1;
    const TStockDocument d = DocumentOfLine(AId, index);
    const TStockLine line = d.Lines[index];
    // Tested ahead of the assembly rule so that a document owned by its source gives the source's
    // message.
    if (d.IsSourceLocked())
        throw EProductError(d.SourceLockText());
    // The rows of an assembly come from one recipe and quantity; dropping a single row would leave
    // a result that no longer matches what was consumed.
    if (IsAssemblyKind(d.Kind))
        throw EProductError(Format(QStringLiteral("Pozycji dokumentu „%s” nie usuwa się pojedynczo - usuń cały dokument."), StockDocumentKindName(d.Kind)));
    RequireLinesEditable(d);
    if (line.Role == TStockLineRole::slrTransferOut)
        throw EProductError(QStringLiteral("Pozycję przesunięcia usuwa się w wierszu przychodu do magazynu docelowego."));
    TStockLines rows{line};
    if (d.Kind == TStockDocumentKind::sdkTransfer)
        for (const TStockLine& l : d.Lines)
            if (l.Role == TStockLineRole::slrTransferOut && l.Position == line.Position)
                rows.append(l);
    // Removing a receipt of 5 takes 5 from stock, so the deletion is refused when those units have
    // since been issued. Removing an issue only adds stock back.
    TStockLines changes;
    for (const TStockLine& l : rows)
        changes.append(Negated(l));
    InTransaction([&] {
        RequireNoShortages(Shortages(changes, 0));
        for (const TStockLine& l : rows)
            ExecSql(QStringLiteral("DELETE FROM magazyn_pozycja WHERE id = :id"), {QStringLiteral("id")}, {l.Id});
        // Reads the document again, so it has to follow the deletes to number only the lines that
        // are left.
        RenumberLines(d.Id);
        TouchDocument(d.Id, AUser);
        if (IsReceiptKind(d.Kind))
            RefreshPurchasePrice(line.ProductId);
        RebuildFifo({line.ProductId});
        if (d.OrderId != 0)
            SyncIssueRealizations(d.Id);
    });
}

// Deletes the header with its lines and order realisations. All lines are reversed in a single
// shortage check, so rows of the same product and warehouse are weighed by their net effect.
void TProductRepository::DeleteDocument(int AId)
{
    RequireRight(StockFunctionCode, TUserPermission::upDelete);
    const TStockDocument d = RequireDocument(AId);
    // Comes before the general source lock, whose message tells the user to delete the invoice and
    // would mislead for a stock count or an inventory.
    if (d.Source == TStockSource::ssStockCount || d.Source == TStockSource::ssInventory)
        throw EProductError(d.SourceLockText());
    if (d.IsSourceLocked())
        throw EProductError(Format(QStringLiteral("Dokument %s powstał z faktury %s - usuwa się go razem z fakturą (albo jej pozycjami z kartoteki)."),
                                   StockDocumentNumber(d), d.SourceNumber));
    if (d.IsInvoicedIssue())
        throw EProductError(d.InvoicedIssueText());
    TStockLines changes;
    for (const TStockLine& l : d.Lines)
        changes.append(Negated(l));
    // Collected before the rows go, because the price refresh and the FIFO rebuild afterwards
    // still need to know which products were on the document.
    const QList<int> items = StockLineProductIds(d.Lines);
    const QStringList id{QStringLiteral("id")};
    InTransaction([&] {
        RequireNoShortages(Shortages(changes, 0));
        // Removes realisations under source codes 1 and 3, whereas SyncIssueRealizations rewrites
        // only those under code 1. Dependent rows go first and the header last.
        ExecSql(QStringLiteral("DELETE FROM zamowienie_realizacja WHERE zrodlo IN (1, 3) AND id_dokument = :id"), id, {AId});
        ExecSql(QStringLiteral("DELETE FROM magazyn_pozycja WHERE id_magazyn_dokument = :id"), id, {AId});
        ExecSql(QStringLiteral("DELETE FROM magazyn_dokument WHERE id = :id"), id, {AId});
        // Runs whatever the document's kind; the query inside RefreshPurchasePrice decides which
        // kinds count.
        for (int item : items)
            RefreshPurchasePrice(item);
        RebuildFifo(items);
    });
}

// Rebuilds the realisations of one issue from nothing instead of adjusting them, so repeating it
// gives the same rows. It relies on the caller's transaction: between the delete and the inserts
// the order would look less fulfilled than it is.
void TProductRepository::SyncIssueRealizations(int ADocumentId)
{
    const TStockDocument d = RequireDocument(ADocumentId);
    // Has to precede the query below, whose sum would otherwise include this issue's own old rows.
    // If 4 of 10 ordered units were realised by this issue alone, the sum must read 0 before the
    // new quantity is shared out.
    ExecSql(QStringLiteral("DELETE FROM zamowienie_realizacja WHERE zrodlo = 1 AND id_dokument = :id"), {QStringLiteral("id")}, {ADocumentId});
    if (d.OrderId == 0)
        return;
    TStockOrderLines lines;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT zp.id, zp.kolejnosc, zp.id_towar, zp.ilosc, zp.jednostka, zp.przelicznik, "
                                                "(SELECT (COALESCE(SUM(r.ilosc), 0) + 0.0) FROM zamowienie_realizacja r "
                                                "WHERE r.id_zamowienie_pozycja = zp.id) AS zrealizowano "
                                                "FROM zamowienie_pozycja zp WHERE zp.id_zamowienie = :id ORDER BY zp.kolejnosc, zp.id"));
        SetParamInt(q, QStringLiteral("id"), d.OrderId);
        const TDbRow row(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            TStockOrderLine l;
            l.Id = row.Int("id");
            l.OrderId = d.OrderId;
            l.Position = row.Int("kolejnosc");
            l.ProductId = row.Int("id_towar");
            l.Quantity = StockFieldAsCurrency(row.Field("ilosc"));
            l.LineUnit = row.Text("jednostka");
            // A line without a unit of its own counts in the base unit, whatever the factor column
            // holds.
            l.Factor = l.LineUnit.isEmpty() ? Currency::FromInt(1) : StockFieldAsCurrency(row.Field("przelicznik"));
            l.Realized = StockFieldAsCurrency(row.Field("zrealizowano"));
            lines.append(l);
        }
    }
    const QString number = StockDocumentNumber(d);
    TDbQuery insert(*FConnection, DbInsertSql(*FConnection, QStringLiteral("zamowienie_realizacja"),
                                              DbColumnList(QStringLiteral("id_zamowienie_pozycja, zrodlo, id_dokument, numer_dokumentu, data, ilosc")),
                                              false));
    // The sum covers all lines of a product, so each product must come up once in this list; a
    // repeated id would be allocated twice.
    for (int item : StockLineProductIds(d.Lines)) {
        // Issue lines are stored negative: rows of -3 and -2 give 5 units to spread over the
        // order's lines.
        const Currency issued = -SumProductQuantity(d.Lines, item);
        for (const TStockOrderAllocationItem& a : AllocateToOrderLines(lines, item, issued)) {
            SetParamInt(insert, QStringLiteral("id_zamowienie_pozycja"), a.LineId);
            SetParamInt(insert, QStringLiteral("zrodlo"), 1);
            SetParamInt(insert, QStringLiteral("id_dokument"), d.Id);
            SetParamText(insert, QStringLiteral("numer_dokumentu"), number);
            SetParamDateTime(insert, QStringLiteral("data"), d.Date);
            SetParamCurrency(insert, QStringLiteral("ilosc"), a.Quantity);
            insert.ExecSQL();
        }
    }
}

// Creates the document and its lines in one step from the product's recipe, in either direction.
// There is no edit path: each call makes a new document, and what it returns is read back from the
// database.
TStockDocument TProductRepository::SaveAssembly(int ACompanyId, int AProductId, Currency AQuantity, TDateTime ADate, const QString& ADescription,
                                                bool ADisassembly, const QString& AUser, int AWarehouseId)
{
    RequireRight(StockFunctionCode, TUserPermission::upAdd);
    // 1.-4.
    TStockDocument d = NewStockDocument(ACompanyId, ADisassembly ? TStockDocumentKind::sdkDisassembly : TStockDocumentKind::sdkAssembly, DateOf(ADate));
    d.Description = ADescription;
    d.WarehouseId = AWarehouseId;
    d = NormalizeStockDocument(d);
    RaiseIfInvalid(ValidateStockDocument(d));
    RequireEditable(ACompanyId);
    RequireWarehouse(ACompanyId, AWarehouseId, true);
    const TProduct product = RequireProduct(AProductId);
    // Stock and documents are kept per company, so a product from another company's list must not
    // enter this one.
    if (product.CompanyId != ACompanyId)
        throw EProductError(QStringLiteral("Towar należy do kartoteki innej firmy."));
    const QString invalid = ValidateAssembly(product, AQuantity);
    if (!invalid.isEmpty())
        throw EProductError(invalid);
    // 5.
    TStockLines lines = AssemblyLines(product, AQuantity, ADisassembly);
    // Components and product share one warehouse, so the shortage check looks for the consumed
    // units in the place the document names.
    for (TStockLine& l : lines)
        l.WarehouseId = AWarehouseId;
    // What is consumed is valued before what it becomes.
    QList<int> order;
    for (const TStockLine& l : lines)
        if (l.Role == TStockLineRole::slrComponent)
            order.append(l.ProductId);
    // Assembling P from A and B gives the order A, B, P; dismantling gives P, A, B.
    if (ADisassembly)
        order.prepend(product.Id);
    else
        order.append(product.Id);
    // 6.-7.
    InTransaction([&] {
        // Nothing has been stored yet, so the new lines are the whole change and need no
        // reversals.
        RequireNoShortages(Shortages(lines, 0));
        InsertDocument(d, AUser);
        InsertLines(d.Id, lines);
        // Only assembling brings the product in, so only then can this document supply its last
        // purchase price.
        if (!ADisassembly)
            RefreshPurchasePrice(product.Id);
        RebuildFifo(order);
    });
    // 8.
    return RequireDocument(d.Id);
}
