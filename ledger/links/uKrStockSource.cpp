/*
 * Turns stored stock documents into ledger source documents. GetDocuments lists the documents by
 * numbering year, keeps those dated in the range, sorts them and reads each one again by its id;
 * DocumentOf then builds the source document from the lines that have a value, with CategoryOf and
 * SourceText supplying its codes. A document without a valued line yields nothing. LineAccount is
 * consulted while the lines are built, so it has to be set before GetDocuments for its accounts to
 * appear.
 */
#include "ledger/links/uKrStockSource.h"

#include "db/uDbMigrations.h"
#include "ledger/posting/uKrSourceTools.h"
#include "platform/rtl/Exception.h"
#include "stock/uProductRepository.h"

#include <algorithm>

namespace {

int KrStockYearOf(TDateTime ADay)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(ADay, year, month, day);
    return year;
}

} // namespace

TKrStockSource::TKrStockSource(TProductRepository* AProducts) : FProducts(AProducts)
{
    if (!FProducts)
        throw EArgumentNilException(QString::fromUtf8("Źródło dokumentów magazynowych wymaga repozytorium magazynu."));
}

QString TKrStockSource::CategoryOf(const TStockDocument& ADocument)
{
    // The origin changes the category of receipts and issues alone: an sdkIssue from ssInventory
    // gives INW_NIEDOBOR, the same issue from any other source but ssStockCount gives RW.
    const bool fromCount = ADocument.Source == TStockSource::ssStockCount || ADocument.Source == TStockSource::ssInventory;
    switch (ADocument.Kind) {
    case TStockDocumentKind::sdkReceipt:
        return fromCount ? QStringLiteral("INW_NADWYZKA") : QStringLiteral("PW");
    case TStockDocumentKind::sdkIssue:
        return fromCount ? QStringLiteral("INW_NIEDOBOR") : QStringLiteral("RW");
    case TStockDocumentKind::sdkPurchase:
        return QStringLiteral("PZ");
    case TStockDocumentKind::sdkSale:
        return QStringLiteral("WZ");
    case TStockDocumentKind::sdkAssembly:
        return QStringLiteral("KPL");
    case TStockDocumentKind::sdkDisassembly:
        return QStringLiteral("DKP");
    case TStockDocumentKind::sdkTransfer:
        // Leaves the switch, so MM also answers for a value outside the listed kinds. With no
        // default label, a compiler that checks enum switches can point out a kind added later.
        break;
    }
    return QStringLiteral("MM");
}

QString TKrStockSource::SourceText(TStockSource ASource)
{
    switch (ASource) {
    case TStockSource::ssSalesInvoice:
        return QStringLiteral("FAKTURA_SPRZEDAZY");
    case TStockSource::ssPurchaseInvoice:
        return QStringLiteral("FAKTURA_ZAKUPU");
    case TStockSource::ssStockCount:
        return QStringLiteral("SPIS_Z_NATURY");
    case TStockSource::ssFiscalReceipt:
        return QStringLiteral("PARAGON");
    case TStockSource::ssFiscalReport:
        return QStringLiteral("RAPORT_KASY");
    case TStockSource::ssInventory:
        return QStringLiteral("INWENTARYZACJA");
    case TStockSource::ssDelivery:
        return QStringLiteral("DOSTAWA");
    case TStockSource::ssNone:
        break;
    }
    return {};
}

bool TKrStockSource::DocumentOf(const TStockDocument& ADocument, TKrSourceDocument& ASource) const
{
    // Cleared first, so a caller that reuses one object never keeps the previous document's data
    // when the result is false.
    ASource = TKrSourceDocument();
    const QString category = CategoryOf(ADocument);
    TKrSourceLines lines;
    Currency income;
    Currency outcome;
    for (const TStockLine& l : ADocument.Lines) {
        // The value the FIFO stored with the line, never re-rounded here.
        const Currency value = l.Value();
        if (value.IsZero())
            continue;
        TKrSourceLine line = TKrSourceTools::NewLine(category, l.Code.trimmed() + QLatin1Char(' ') + l.Name.trimmed());
        // An unset std::function tests false here; calling it without this check would throw
        // std::bad_function_call.
        if (LineAccount)
            line.AccountNumber = LineAccount(ADocument, l).trimmed();
        // The sign picks the side and both sides are stored as positive amounts. A line worth
        // 120.00 adds PRZYCHOD 120.00; one worth -45.50 adds ROZCHOD 45.50, and subtracting the
        // negative value raises outcome to 45.50. The two totals are kept apart, not netted, so a
        // document with lines of both signs shows each movement in full.
        if (value > Currency()) {
            TKrNamedValueArrayHelper::Add(line.Values, {QStringLiteral("PRZYCHOD"), value});
            income += value;
        } else {
            TKrNamedValueArrayHelper::Add(line.Values, {QStringLiteral("ROZCHOD"), -value});
            outcome -= value;
        }
        TKrNamedTextArrayHelper::Add(line.Attributes, {QStringLiteral("MAGAZYN"), QString::number(l.WarehouseId)});
        lines.append(line);
    }
    if (lines.isEmpty())
        return false;

    TKrSourceDocument& d = ASource;
    const QString symbol = StockDocumentKindSymbol(ADocument.Kind);
    const QString number = StockDocumentNumber(ADocument);
    d.Kind = kskStock;
    d.Id = ADocument.Id;
    d.DocumentKind = symbol;
    d.Number = number;
    // The time of day is dropped, and the operation and posting dates repeat this day, so all
    // three agree.
    d.IssueDate = DateOf(ADocument.Date);
    d.OperationDate = d.IssueDate;
    d.PostingDate = d.IssueDate;
    d.Description = ADocument.Description.trimmed();
    if (d.Description.isEmpty())
        d.Description = ADocument.KindCaption() + QLatin1Char(' ') + number;
    // Appended before the cut to 200 characters, so that the limit holds for the whole text.
    const QString sourceNumber = ADocument.SourceNumber.trimmed();
    if (!sourceNumber.isEmpty())
        d.Description += QStringLiteral(" (") + sourceNumber + QLatin1Char(')');
    // The books' descriptions are at most 200 characters long.
    d.Description = d.Description.left(200);
    d.ContractorId = ADocument.Party.Id;
    d.ContractorName = ADocument.Party.Name.trimmed();
    // Id 0 sets no KONTRAHENT reference, while the name above is carried all the same.
    if (ADocument.Party.Id != 0)
        TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("KONTRAHENT"), ADocument.Party.Id);
    TKrNamedTextArrayHelper::Add(d.Attributes, {QStringLiteral("RODZAJ"), symbol});
    TKrNamedTextArrayHelper::Add(d.Attributes, {QStringLiteral("ZRODLO"), SourceText(ADocument.Source)});
    TKrNamedTextArrayHelper::Add(d.Attributes, {QStringLiteral("NUMER_ZRODLA"), sourceNumber});
    TKrNamedTextArrayHelper::Add(d.Attributes, {QStringLiteral("MAGAZYN"), QString::number(ADocument.WarehouseId)});
    if (ADocument.Kind == TStockDocumentKind::sdkTransfer)
        TKrNamedTextArrayHelper::Add(d.Attributes, {QStringLiteral("MAGAZYN_DOCELOWY"), QString::number(ADocument.TargetWarehouseId)});
    TKrNamedValueArrayHelper::Add(d.Values, {QStringLiteral("PRZYCHOD"), income});
    TKrNamedValueArrayHelper::Add(d.Values, {QStringLiteral("ROZCHOD"), outcome});
    d.Lines = lines;
    // Hash, currency and rate stay empty: the planner fingerprints the document itself.
    return true;
}

TKrSourceDocuments TKrStockSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    // An empty start date or a reversed range gives an empty list, before the database is touched.
    if (ADateFrom == 0 || ADateTo < ADateFrom)
        return result;
    // Module "Towary" not yet run: no stock documents.
    if (!TableExists(FProducts->Connection(), QStringLiteral("magazyn_dokument")))
        return result;
    const TDateTime from = DateOf(ADateFrom);
    const TDateTime to = DateOf(ADateTo);
    TStockDocuments kept;
    // For a range inside January 2025 this reads the years 2024, 2025 and 2026. The year here is
    // that of the numbering, so the day test below is what decides whether a document belongs to
    // the range.
    for (int year = KrStockYearOf(from) - 1; year <= KrStockYearOf(to) + 1; ++year)
        for (const TStockDocument& d : FProducts->GetDocuments(ACompanyId, year, {})) {
            const TDateTime day = DateOf(d.Date);
            if (day >= from && day <= to)
                kept.append(d);
        }
    // The documents were gathered year by year, so one numbered in the earlier year but dated
    // later would otherwise stand too early. The id settles the order within a day.
    std::stable_sort(kept.begin(), kept.end(), [](const TStockDocument& A, const TStockDocument& B) {
        const TDateTime a = DateOf(A.Date);
        const TDateTime b = DateOf(B.Date);
        return a != b ? a < b : A.Id < B.Id;
    });
    for (const TStockDocument& header : kept) {
        TStockDocument full;
        // A document that can no longer be found by its id is passed over, and the rest are still
        // returned.
        if (!FProducts->FindDocument(header.Id, full))
            continue;
        TKrSourceDocument d;
        if (DocumentOf(full, d))
            result.append(d);
    }
    return result;
}
