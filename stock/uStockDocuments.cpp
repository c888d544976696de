// Stock documents as stored: the select lists and readers of headers and lines, the document list with its
// totals in two queries, numbering per company, kind and year, the header and line inserts, the stamp,
// renumbering (transfer halves keep their incoming line's position) and the last purchase price.

#include "stock/uProductRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QHash>

namespace {

// Has no WHERE clause and ends in a space, so callers append their own condition. The outer joins
// keep documents that have no warehouse row, as with the main warehouse, or no customer order.
const QString DocumentSelect = QStringLiteral(
    "SELECT d.id, d.id_firma, d.rodzaj, d.rok, d.numer_kolejny, d.data, d.opis, d.zrodlo, d.id_zrodlo, d.numer_zrodla, "
    "d.utworzyl, d.data_utworzenia, d.zmienil, d.data_modyfikacji, d.wersja, d.id_magazyn, d.id_magazyn_docelowy, "
    "d.id_kontrahent, d.kontrahent_nazwa, d.kontrahent_identyfikator, d.id_faktura_wz, d.numer_faktury_wz, "
    "m.nazwa AS magazyn_nazwa, md.nazwa AS magazyn_docelowy_nazwa, d.id_zamowienie, z.rok AS zamowienie_rok, "
    "z.numer_kolejny AS zamowienie_numer, d.id_faktura_zakupu, d.numer_faktury_zakupu "
    "FROM magazyn_dokument d LEFT JOIN magazyn m ON m.id = d.id_magazyn "
    "LEFT JOIN magazyn md ON md.id = d.id_magazyn_docelowy LEFT JOIN zamowienie z ON z.id = d.id_zamowienie ");

// Both the line and the product have a column named jednostka, hence the alias for the line's one.
// The order by position and then id is what RenumberLines walks through.
const QString LineSelect = QStringLiteral(
    "SELECT p.id, p.id_magazyn_dokument, p.kolejnosc, p.id_towar, p.ilosc, p.cena, p.rola, p.id_towar_zestaw, p.id_magazyn, "
    "p.jednostka AS jednostka_pozycji, p.przelicznik, p.partia, p.data_waznosci, p.id_partia, t.kod, t.nazwa, t.jednostka, "
    "z.nazwa AS zestaw_nazwa, m.nazwa AS magazyn_nazwa "
    "FROM magazyn_pozycja p JOIN towar t ON t.id = p.id_towar LEFT JOIN towar z ON z.id = p.id_towar_zestaw "
    "LEFT JOIN magazyn m ON m.id = p.id_magazyn WHERE p.id_magazyn_dokument = :id ORDER BY p.kolejnosc, p.id");

// Parameters are named after the columns, so a column added here also needs a binding in
// InsertLines.
const QStringList InsertLineColumns = DbColumnList(
    QStringLiteral("id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola, id_towar_zestaw, id_magazyn, jednostka, przelicznik"));

TDateTime MomentOf(const TDbField& AField)
{
    return AField.IsNull() ? 0 : AField.AsDateTime();
}

} // namespace

// Reads the plain document columns. Names from joined tables, the audit stamp, the version and the
// order are left to ReadDocument, so a select without them can still use this reader.
TStockDocument ReadStockDocumentColumns(const TDbRow& R)
{
    TStockDocument d;
    d.Id = R.Int("id");
    d.CompanyId = R.Int("id_firma");
    d.Kind = StockDocumentKindFromCode(R.Int("rodzaj"));
    d.Year = R.Int("rok");
    d.Sequence = R.Int("numer_kolejny");
    d.Date = StockFieldAsDay(R.Field("data"));
    d.Description = R.Text("opis");
    d.Source = StockSourceFromCode(R.Int("zrodlo"));
    d.SourceId = R.Int("id_zrodlo");
    d.SourceNumber = R.Text("numer_zrodla");
    d.WarehouseId = R.Int("id_magazyn");
    d.TargetWarehouseId = R.Int("id_magazyn_docelowy");
    d.Party = TStockParty::Make(R.Int("id_kontrahent"), R.Text("kontrahent_nazwa"), R.Text("kontrahent_identyfikator"));
    d.InvoiceId = R.Int("id_faktura_wz");
    d.InvoiceNumber = R.Text("numer_faktury_wz");
    d.PurchaseInvoiceId = R.Int("id_faktura_zakupu");
    d.PurchaseInvoiceNumber = R.Text("numer_faktury_zakupu");
    return d;
}

// Like the header reader, covers the columns that need no set or batch data; ReadLine adds those.
// The quantity keeps its stored sign, negative for goods going out.
TStockLine ReadStockLineColumns(const TDbRow& R)
{
    TStockLine l;
    l.Id = R.Int("id");
    l.DocumentId = R.Int("id_magazyn_dokument");
    l.Position = R.Int("kolejnosc");
    l.ProductId = R.Int("id_towar");
    l.Quantity = StockFieldAsCurrency(R.Field("ilosc"));
    l.Price = StockFieldAsCurrency(R.Field("cena"));
    l.Role = StockLineRoleFromCode(R.Int("rola"));
    l.WarehouseId = R.Int("id_magazyn");
    l.LineUnit = R.Text("jednostka_pozycji");
    const Currency factor = StockFieldAsCurrency(R.Field("przelicznik"));
    // The factor column counts only beside a unit; without one the factor is 1 even if the column
    // is NULL or holds something else.
    l.Factor = l.LineUnit.isEmpty() ? Currency::FromInt(1) : factor;
    // A factor stored as 0 (or less) cannot convert: the line is read in the base unit.
    if (l.Factor < Currency::FromRaw(1)) {
        // Unit and factor are reset together, because a unit name left beside a factor of 1 would
        // claim a conversion that does not exist.
        l.LineUnit.clear();
        l.Factor = Currency::FromInt(1);
    }
    l.Code = R.Text("kod");
    l.Name = R.Text("nazwa");
    l.UnitName = R.Text("jednostka");
    return l;
}

TStockDocument TProductRepository::ReadDocument(const TDbRow& R)
{
    TStockDocument d = ReadStockDocumentColumns(R);
    d.CreatedBy = R.Text("utworzyl");
    d.CreatedAt = MomentOf(R.Field("data_utworzenia"));
    d.ModifiedBy = R.Text("zmienil");
    d.ModifiedAt = MomentOf(R.Field("data_modyfikacji"));
    d.Version = R.Int("wersja");
    const QString warehouse = R.Text("magazyn_nazwa");
    const QString target = R.Text("magazyn_docelowy_nazwa");
    // Warehouse id 0 is the main warehouse. It has no row to join, so its name comes from a
    // constant.
    d.WarehouseName = d.WarehouseId != 0 ? warehouse : MainWarehouseName;
    // A target id of 0 means the main warehouse only on a transfer. On other kinds there is no
    // target, and the name stays empty.
    if (d.TargetWarehouseId != 0)
        d.TargetWarehouseName = target;
    else if (d.Kind == TStockDocumentKind::sdkTransfer)
        d.TargetWarehouseName = MainWarehouseName;
    d.OrderId = R.Int("id_zamowienie");
    const int orderYear = R.Int("zamowienie_rok");
    const int orderNumber = R.Int("zamowienie_numer");
    // The number is put together from the joined order, so sequence 12 of year 2024 reads "ZK
    // 12/2024". Without an order it stays empty instead of showing zeros.
    if (d.OrderId != 0)
        d.OrderNumber = Format(QStringLiteral("ZK %d/%d"), orderNumber, orderYear);
    return d;
}

TStockLine TProductRepository::ReadLine(const TDbRow& R)
{
    TStockLine l = ReadStockLineColumns(R);
    l.SetId = R.Int("id_towar_zestaw");
    // The batch fields are only read here: neither SaveLine nor InsertLines writes these columns,
    // so editing a line leaves them as stored.
    l.Batch = R.Text("partia");
    l.Expiry = StockFieldAsDay(R.Field("data_waznosci"));
    l.BatchLineId = R.Int("id_partia");
    l.SetName = R.Text("zestaw_nazwa");
    const QString warehouse = R.Text("magazyn_nazwa");
    l.WarehouseName = l.WarehouseId != 0 ? warehouse : MainWarehouseName;
    return l;
}

// Writes unit and factor as a pair, both or neither. A unit with factor 12 is stored with its 12;
// a unit with factor 1 is dropped, matching how ReadStockLineColumns reads a line without a unit.
void TProductRepository::BindLineUnit(TDbQuery& AQuery, const TStockLine& ALine)
{
    const bool own = !ALine.LineUnit.isEmpty() && ALine.UnitFactor() != Currency::FromInt(1);
    SetParamText(AQuery, QStringLiteral("jednostka"), own ? ALine.LineUnit : QString());
    // NULL without an own unit; statements without the parameter ignore it.
    SetParamCurrency(AQuery, QStringLiteral("przelicznik"), own ? ALine.UnitFactor() : Currency(), true);
}

// Lists headers with totals but without their lines. The first query builds the list, the second
// runs over the lines of the same selection and adds them up, which avoids a query per document.
// Both share the condition and the binding, so a new filter belongs in those two places. Year 0
// means all years, and an empty set of kinds means all kinds.
TStockDocuments TProductRepository::GetDocuments(int ACompanyId, int AYear, TStockDocumentKinds AKinds)
{
    QString condition = QStringLiteral("d.id_firma = :id_firma");
    if (AYear != 0)
        condition += QStringLiteral(" AND d.rok = :rok");
    auto bind = [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
        if (AYear != 0)
            SetParamInt(Q, QStringLiteral("rok"), AYear);
    };
    TStockDocuments result;
    // Maps a document id to its index in the result. An index stays valid while the list grows,
    // which a pointer to an element would not.
    QHash<int, int> indexOf;
    {
        TDbQuery q(*FConnection, DocumentSelect + QStringLiteral("WHERE ") + condition + QStringLiteral(" ORDER BY d.data DESC, d.id DESC"));
        bind(q);
        const TDbRow row(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            TStockDocument d = ReadDocument(row);
            // Kinds are filtered here and not in SQL, so the second query also returns lines of
            // skipped documents; the missing id in indexOf drops them.
            if (!AKinds.IsEmpty() && !AKinds.Contains(d.Kind))
                continue;
            indexOf.insert(d.Id, static_cast<int>(result.size()));
            result.append(d);
        }
    }
    TDbQuery q(*FConnection, QStringLiteral("SELECT p.id_magazyn_dokument, p.ilosc, p.cena, p.rola FROM magazyn_pozycja p "
                                            "JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument WHERE ")
                                 + condition);
    bind(q);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        const auto it = indexOf.constFind(row.Int("id_magazyn_dokument"));
        if (it == indexOf.constEnd())
            continue;
        TStockDocument& d = result[it.value()];
        // Only the fields needed for the value and the count are filled in; this line never leaves
        // the loop.
        TStockLine l;
        l.Quantity = StockFieldAsCurrency(row.Field("ilosc"));
        l.Price = StockFieldAsCurrency(row.Field("cena"));
        l.Role = StockLineRoleFromCode(row.Int("rola"));
        // A transfer line is stored as two rows but shown as one. Moving 5 units at 10 gives a
        // line count of 1, with 50 as income and 50 as outcome.
        if (l.Role != TStockLineRole::slrTransferOut)
            ++d.LineCount;
        const Currency value = l.Value();
        // Outgoing rows have a negative value, so subtracting it makes the outcome total positive.
        if (l.Quantity > Currency())
            d.IncomeValue += value;
        else
            d.OutcomeValue -= value;
    }
    return result;
}

// Newest year first; a company without documents gets an empty list.
QList<int> TProductRepository::GetDocumentYears(int ACompanyId)
{
    QList<int> years;
    TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT rok FROM magazyn_dokument WHERE id_firma = :id_firma ORDER BY rok DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    for (q.Open(); !q.Eof(); q.Next())
        years.append(q.Fields(0).AsInteger());
    return years;
}

// Loads a document with its lines and totals. The output is cleared first, so a failed search
// leaves an empty document and not the caller's earlier one.
bool TProductRepository::FindDocument(int AId, TStockDocument& ADocument)
{
    ADocument = TStockDocument();
    {
        TDbQuery q(*FConnection, DocumentSelect + QStringLiteral("WHERE d.id = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.Open();
        if (q.Eof())
            return false;
        ADocument = ReadDocument(TDbRow(q));
    }
    TDbQuery q(*FConnection, LineSelect);
    SetParamInt(q, QStringLiteral("id"), AId);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        ADocument.Lines.append(ReadLine(row));
    // These totals must mean the same as those GetDocuments adds up by itself, or a document would
    // show different sums in the list and when opened.
    ADocument.LineCount = static_cast<int>(VisibleStockLines(ADocument.Lines).size());
    ADocument.IncomeValue = StockLinesIncomeValue(ADocument.Lines);
    ADocument.OutcomeValue = StockLinesOutcomeValue(ADocument.Lines);
    return true;
}

// Finds only the id and leaves the loading to FindDocument. An id of 0 means no match, and the
// output is then cleared as in FindDocument.
bool TProductRepository::FindSourceDocument(int ACompanyId, TStockSource ASource, int ASourceId, TStockDocument& ADocument)
{
    const int id = QueryInt(QStringLiteral("SELECT id FROM magazyn_dokument WHERE id_firma = :id_firma AND zrodlo = :zrodlo AND id_zrodlo = :id_zrodlo"),
                            {QStringLiteral("id_firma"), QStringLiteral("zrodlo"), QStringLiteral("id_zrodlo")},
                            {ACompanyId, StockSourceCode(ASource), ASourceId});
    if (id == 0) {
        ADocument = TStockDocument();
        return false;
    }
    return FindDocument(id, ADocument);
}

// Reads header and lines from the database each time, so a call after a write in the same
// transaction sees that write.
TStockDocument TProductRepository::RequireDocument(int AId)
{
    TStockDocument d;
    if (!FindDocument(AId, d))
        throw EProductError(Format(QStringLiteral("Nie znaleziono dokumentu magazynowego (id %d) - mógł zostać usunięty."), AId));
    return d;
}

// Takes the highest number used for the company, kind and year plus one. With 7 as the highest the
// next is 8; with no documents the maximum is NULL, read as 0, and numbering starts at 1. Deleting
// the highest document frees its number, while a gap lower down stays.
int TProductRepository::NextSequence(int ACompanyId, TStockDocumentKind AKind, int AYear)
{
    return QueryInt(QStringLiteral("SELECT MAX(numer_kolejny) FROM magazyn_dokument WHERE id_firma = :id_firma AND rodzaj = :rodzaj AND rok = :rok"),
                    {QStringLiteral("id_firma"), QStringLiteral("rodzaj"), QStringLiteral("rok")},
                    {ACompanyId, StockDocumentKindCode(AKind), AYear})
           + 1;
}

// Derives the year from the document's date, draws the number and writes year, sequence and id
// back into ADocument. Call it inside a transaction, so that the number drawn and the row using it
// belong together. Lines are not written; SaveAssembly adds them with InsertLines.
void TProductRepository::InsertDocument(TStockDocument& ADocument, const QString& AUser)
{
    const TDateTime now = Now();
    int year = 0, month = 0, day = 0;
    DecodeDate(ADocument.Date, year, month, day);
    ADocument.Year = year;
    ADocument.Sequence = NextSequence(ADocument.CompanyId, ADocument.Kind, year);
    // A reference and not a copy, so the binding below sees the year and sequence just set.
    const TStockDocument& d = ADocument;
    ADocument.Id = DbInsertReturningId(
        *FConnection, QStringLiteral("magazyn_dokument"),
        DbColumnList(QStringLiteral("id_firma, rodzaj, rok, numer_kolejny, data, opis, zrodlo, id_zrodlo, numer_zrodla, utworzyl, "
                                    "data_utworzenia, zmienil, data_modyfikacji, wersja, id_magazyn, id_magazyn_docelowy, id_kontrahent, "
                                    "kontrahent_nazwa, kontrahent_identyfikator, id_zamowienie")),
        [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_firma"), d.CompanyId);
            SetParamInt(Q, QStringLiteral("rodzaj"), StockDocumentKindCode(d.Kind));
            SetParamInt(Q, QStringLiteral("rok"), d.Year);
            SetParamInt(Q, QStringLiteral("numer_kolejny"), d.Sequence);
            SetParamDate(Q, QStringLiteral("data"), d.Date);
            SetParamText(Q, QStringLiteral("opis"), d.Description);
            SetParamInt(Q, QStringLiteral("zrodlo"), StockSourceCode(d.Source));
            SetParamIntOrNull(Q, QStringLiteral("id_zrodlo"), d.SourceId);
            SetParamText(Q, QStringLiteral("numer_zrodla"), d.SourceNumber);
            // The last argument also binds the creation columns, so a new document shows the same
            // user and moment as created and last changed.
            BindDbAudit(Q, TDbAudit{AUser, now}, true);
            // The version starts at 0; later header saves must present the version they read.
            SetParamInt(Q, QStringLiteral("wersja"), 0);
            SetParamIntOrNull(Q, QStringLiteral("id_magazyn"), d.WarehouseId);
            SetParamIntOrNull(Q, QStringLiteral("id_magazyn_docelowy"), d.TargetWarehouseId);
            SetParamIntOrNull(Q, QStringLiteral("id_kontrahent"), d.Party.Id);
            SetParamText(Q, QStringLiteral("kontrahent_nazwa"), d.Party.Name);
            SetParamText(Q, QStringLiteral("kontrahent_identyfikator"), d.Party.TaxId);
            SetParamIntOrNull(Q, QStringLiteral("id_zamowienie"), d.OrderId);
        });
}

void TProductRepository::InsertLines(int ADocumentId, const TStockLines& ALines)
{
    TDbQuery q(*FConnection, DbInsertSql(*FConnection, QStringLiteral("magazyn_pozycja"), InsertLineColumns, false));
    for (int i = 0; i < ALines.size(); ++i) {
        const TStockLine& l = ALines[i];
        SetParamInt(q, QStringLiteral("id_magazyn_dokument"), ADocumentId);
        SetParamInt(q, QStringLiteral("kolejnosc"), i + 1);
        SetParamInt(q, QStringLiteral("id_towar"), l.ProductId);
        SetParamCurrency(q, QStringLiteral("ilosc"), l.Quantity);
        SetParamCurrency(q, QStringLiteral("cena"), l.Price);
        SetParamInt(q, QStringLiteral("rola"), StockLineRoleCode(l.Role));
        SetParamIntOrNull(q, QStringLiteral("id_towar_zestaw"), l.SetId);
        SetParamIntOrNull(q, QStringLiteral("id_magazyn"), l.WarehouseId);
        BindLineUnit(q, l);
        q.ExecSQL();
    }
}

// Stamps user and time after a line change. The version is left alone, so a header that was read
// before the line was saved can still be saved without a conflict.
void TProductRepository::TouchDocument(int ADocumentId, const QString& AUser)
{
    TDbQuery q(*FConnection, QStringLiteral("UPDATE magazyn_dokument SET zmienil = :zmienil, data_modyfikacji = :data_modyfikacji WHERE id = :id"));
    SetParamText(q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), Now());
    SetParamInt(q, QStringLiteral("id"), ADocumentId);
    q.ExecSQL();
}

// Closes gaps in the numbering after a delete: positions 1, 3, 4 become 1, 2, 3. Outgoing transfer
// rows are not counted; each takes the new number of its incoming row, which keeps the pair
// findable by position.
void TProductRepository::RenumberLines(int ADocumentId)
{
    const TStockDocument d = RequireDocument(ADocumentId);
    const bool transfer = d.Kind == TStockDocumentKind::sdkTransfer;
    TDbQuery line(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET kolejnosc = :kolejnosc WHERE id = :id"));
    // Finds the outgoing half by its old position, as no id links it to the incoming row.
    TDbQuery twins(*FConnection, QStringLiteral("UPDATE magazyn_pozycja SET kolejnosc = :kolejnosc WHERE id_magazyn_dokument = :dokument "
                                                "AND kolejnosc = :dawna AND rola = 3"));
    int counter = 0;
    for (const TStockLine& l : d.Lines) {
        if (l.Role == TStockLineRole::slrTransferOut)
            continue;
        ++counter;
        // Lines ahead of the gap already have the right number and cost no update.
        if (l.Position == counter)
            continue;
        SetParamInt(line, QStringLiteral("kolejnosc"), counter);
        SetParamInt(line, QStringLiteral("id"), l.Id);
        line.ExecSQL();
        // Going upwards is what keeps the pairs apart. With 3 and 4 left over, 3 moves to 2 before
        // 4 moves to 3; in the reverse order two outgoing rows would share position 3, and the
        // next update would move both.
        if (transfer) {
            SetParamInt(twins, QStringLiteral("kolejnosc"), counter);
            SetParamInt(twins, QStringLiteral("dokument"), ADocumentId);
            SetParamInt(twins, QStringLiteral("dawna"), l.Position);
            twins.ExecSQL();
        }
    }
}

// Copies the price of the newest qualifying line into the product: latest date first, then the
// highest document id, then the last position. With receipts at 10 and later at 12 the price is
// 12, and deleting the later one brings back 10. Call it after the rows have changed.
void TProductRepository::RefreshPurchasePrice(int AProductId)
{
    // COALESCE keeps documents whose source is NULL, since comparing NULL with <> would drop them.
    // Lines with a zero price never count.
    TDbQuery q(*FConnection, QStringLiteral("SELECT p.cena FROM magazyn_pozycja p JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument "
                                            "WHERE p.id_towar = :id AND p.cena > 0 AND p.rola = 1 AND d.rodzaj IN (1, 3, 5) "
                                            "AND COALESCE(d.zrodlo, 0) <> 3 ORDER BY d.data DESC, d.id DESC, p.kolejnosc DESC"));
    SetParamInt(q, QStringLiteral("id"), AProductId);
    q.Open();
    // With no qualifying line left the product keeps the price it had; it is not reset to zero.
    if (q.Eof())
        return;
    const Currency price = StockFieldAsCurrency(q.Fields(0));
    q.Close();
    TDbQuery u(*FConnection, QStringLiteral("UPDATE towar SET cena_zakupu = :cena WHERE id = :id"));
    SetParamCurrency(u, QStringLiteral("cena"), price);
    SetParamInt(u, QStringLiteral("id"), AProductId);
    u.ExecSQL();
}
