/*
 * Reads one warehouse's stock documents and stock counts for a period and passes them to
 * TStockJpkMagBuilder. Documents take two queries, headers and then lines, bound to the same
 * company, warehouse and days and joined in memory by document id. Counts are the company's
 * stocktaking sheets filtered to the warehouse and period, plus those of an optional provider,
 * whose missing item codes are filled from the catalogue before the builder combines both.
 */
#include "stock/jpk/uStockJpkMagSource.h"

#include "stock/uProductRepository.h"

#include "db/uDbParams.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Exception.h"

#include <QHash>

namespace {

// A document is chosen by the warehouse of its lines, not by the one in its header, so it appears
// for each warehouse that one of its lines belongs to. A NULL warehouse on a line counts as 0, the
// main one. The LEFT JOINs keep documents whose header names no warehouse or no target.
const QString JpkMagHeaderSelect = QStringLiteral(
    "SELECT d.id, d.id_firma, d.rodzaj, d.rok, d.numer_kolejny, d.data, d.opis, d.zrodlo, d.id_zrodlo, d.numer_zrodla, "
    "d.id_magazyn, d.id_magazyn_docelowy, d.id_kontrahent, d.kontrahent_nazwa, d.kontrahent_identyfikator, "
    "d.id_faktura_wz, d.numer_faktury_wz, d.id_faktura_zakupu, d.numer_faktury_zakupu, "
    "m.kod AS magazyn_kod, m.nazwa AS magazyn_nazwa, md.kod AS docelowy_kod, md.nazwa AS docelowy_nazwa "
    "FROM magazyn_dokument d LEFT JOIN magazyn m ON m.id = d.id_magazyn LEFT JOIN magazyn md ON md.id = d.id_magazyn_docelowy "
    "WHERE d.id_firma = :id_firma AND d.data >= :od_dnia AND d.data < :do_dnia AND EXISTS (SELECT 1 FROM magazyn_pozycja p "
    "WHERE p.id_magazyn_dokument = d.id AND COALESCE(p.id_magazyn, 0) = :id_magazyn) "
    "ORDER BY d.data, d.rodzaj, d.rok, d.numer_kolejny, d.id");

// Repeats the company, day and warehouse conditions of the header query; change them together, or
// lines will lose their headers or documents will come out empty. The line id settles the order
// when two lines share the same kolejnosc.
const QString JpkMagLineSelect = QStringLiteral(
    "SELECT p.id, p.id_magazyn_dokument, p.kolejnosc, p.id_towar, p.ilosc, p.cena, p.rola, p.id_magazyn, "
    "p.jednostka AS jednostka_pozycji, p.przelicznik, t.kod, t.nazwa, t.jednostka "
    "FROM magazyn_pozycja p JOIN magazyn_dokument d ON d.id = p.id_magazyn_dokument JOIN towar t ON t.id = p.id_towar "
    "WHERE d.id_firma = :id_firma AND d.data >= :od_dnia AND d.data < :do_dnia AND COALESCE(p.id_magazyn, 0) = :id_magazyn "
    "ORDER BY p.id_magazyn_dokument, p.kolejnosc, p.id");

} // namespace

QString JpkMagWarehouseCaption(int AWarehouseId, const QString& ACode, const QString& AName)
{
    if (AWarehouseId == 0)
        return MainWarehouseName;
    TWarehouse w;
    w.Id = AWarehouseId;
    w.Code = ACode;
    w.Name = AName;
    return w.Caption();
}

void SetJpkMagPeriod(TDbQuery& AQuery, int ACompanyId, int AWarehouseId, TDateTime AFirstDay, TDateTime ALastDay)
{
    // An open end becomes a far date rather than a different query, so both SELECTs keep one fixed
    // text.
    const TDateTime from = AFirstDay != 0 ? DateOf(AFirstDay) : EncodeDate(1900, 1, 1);
    // The end is exclusive and one day later, because d.data may carry a time. With 31 January as
    // the last day the bound is 1 February 00:00: a document of 31 January 23:59 is read, one of 1
    // February 00:00 is not.
    const TDateTime to = (ALastDay != 0 ? DateOf(ALastDay) : EncodeDate(2099, 12, 31)) + 1;
    // Each binds only a parameter the query has.
    SetParamInt(AQuery, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(AQuery, QStringLiteral("id_magazyn"), AWarehouseId);
    SetParamDateTime(AQuery, QStringLiteral("od_dnia"), from);
    SetParamDateTime(AQuery, QStringLiteral("do_dnia"), to);
}

TStockDocuments ReadJpkMagStockDocuments(TDbConnection& AConnection, int ACompanyId, int AWarehouseId, TDateTime AFirstDay, TDateTime ALastDay)
{
    TStockDocuments result;
    // Maps a document id to its position in result, not to its address, since appending may move
    // the elements.
    QHash<int, qsizetype> indexOf;
    {
        // The block ends the header query before the line query is opened on the same connection.
        TDbQuery q(AConnection, JpkMagHeaderSelect);
        SetJpkMagPeriod(q, ACompanyId, AWarehouseId, AFirstDay, ALastDay);
        const TDbRow row(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            TStockDocument d = ReadStockDocumentColumns(row);
            d.WarehouseName = JpkMagWarehouseCaption(d.WarehouseId, row.Text("magazyn_kod"), row.Text("magazyn_nazwa"));
            if (d.Kind == TStockDocumentKind::sdkTransfer)
                d.TargetWarehouseName = JpkMagWarehouseCaption(d.TargetWarehouseId, row.Text("docelowy_kod"), row.Text("docelowy_nazwa"));
            indexOf.insert(d.Id, result.size());
            result.append(d);
        }
    }
    if (result.isEmpty())
        return result;
    TDbQuery q(AConnection, JpkMagLineSelect);
    SetJpkMagPeriod(q, ACompanyId, AWarehouseId, AFirstDay, ALastDay);
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        // The two queries run one after the other, so a document added in between can have lines
        // here without a header above; such lines are passed over.
        const auto it = indexOf.constFind(row.Int("id_magazyn_dokument"));
        if (it != indexOf.constEnd())
            result[it.value()].Lines.append(ReadStockLineColumns(row));
    }
    // Only the asked warehouse's lines were read, so the counts and values are that warehouse's.
    for (TStockDocument& d : result) {
        // The count covers the lines VisibleStockLines returns, while both values are computed
        // from all the lines read.
        d.LineCount = static_cast<int>(VisibleStockLines(d.Lines).size());
        d.IncomeValue = StockLinesIncomeValue(d.Lines);
        d.OutcomeValue = StockLinesOutcomeValue(d.Lines);
    }
    return result;
}

TStockJpkMagDocuments JpkMagDocuments(TProductRepository* AProducts, int ACompanyId, int AWarehouseId, TDateTime AFirstDay,
                                      TDateTime ALastDay, TStockJpkMagVersion AVersion, const TStockJpkMagInvoiceFunc& AInvoices,
                                      TStockJpkMagIssues& AIssues)
{
    if (!AProducts)
        throw EArgumentNilException(QStringLiteral("Odczyt dokumentów do JPK_MAG wymaga repozytorium magazynu."));
    const TStockDocuments documents = ReadJpkMagStockDocuments(AProducts->Connection(), ACompanyId, AWarehouseId, AFirstDay, ALastDay);
    return TStockJpkMagBuilder::FromDocuments(documents, AWarehouseId, AVersion, AInvoices, AIssues);
}

TStockInventories JpkMagInventories(TProductRepository* AProducts, int ACompanyId, int AWarehouseId, TDateTime AFirstDay, TDateTime ALastDay)
{
    if (!AProducts)
        throw EArgumentNilException(QStringLiteral("Odczyt inwentaryzacji do JPK_MAG wymaga repozytorium magazynu."));
    TStockInventoryRepository sheets(AProducts);
    const TStockInventories all = sheets.GetInventories(ACompanyId); // newest first
    const TDateTime from = DateOf(AFirstDay);
    const TDateTime to = DateOf(ALastDay);
    TStockInventories result;
    // Walking the newest-first list backwards gives the oldest-first order promised to callers.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const TStockInventory& s = all[i];
        const TDateTime day = DateOf(s.Date);
        // Whole days are compared and both ends are inclusive: a sheet of 31 January 16:30 stays
        // in a period ending on 31 January. A bound of 0 is tested on the argument itself, so the
        // from or to derived from it is not used.
        if (s.WarehouseId != AWarehouseId || (AFirstDay != 0 && day < from) || (ALastDay != 0 && day > to))
            continue;
        result.append(s);
    }
    return result;
}

TStockJpkMagCounts JpkMagCounts(TProductRepository* AProducts, int ACompanyId, int AWarehouseId, TDateTime AFirstDay, TDateTime ALastDay,
                                IStockJpkMagCounts* ACounts)
{
    const TStockInventories sheets = JpkMagInventories(AProducts, ACompanyId, AWarehouseId, AFirstDay, ALastDay);
    TStockJpkMagCounts others;
    if (ACounts)
        ACounts->GetCounts(AWarehouseId, AFirstDay, ALastDay, others);
    // Looks first whether a line has an item id but a blank code, so the catalogue is not read
    // when there is nothing to fill.
    bool needCodes = false;
    for (const TStockJpkMagCount& c : others)
        for (const TStockJpkMagCountLine& l : c.Lines)
            needCodes = needCodes || (l.ProductId >= 1 && l.ProductCode.trimmed().isEmpty());
    if (needCodes) {
        // The catalogue once, every kind and inactive items too; its codes only, so without the stock sums.
        QHash<int, QString> codes;
        for (const TProduct& p : AProducts->GetCatalogue(ACompanyId, MakeProductFilter(TProductKinds(), true)))
            codes.insert(p.Id, p.Code);
        // Codes the provider gave are kept. A line without an item id, or whose item is not in
        // this company's catalogue, stays without a code.
        for (TStockJpkMagCount& c : others)
            for (TStockJpkMagCountLine& l : c.Lines)
                if (l.ProductId >= 1 && l.ProductCode.trimmed().isEmpty() && codes.contains(l.ProductId))
                    l.ProductCode = codes.value(l.ProductId);
    }
    return TStockJpkMagBuilder::PeriodCounts(sheets, others);
}
