/*
 * Builds one monthly document of depreciation, write-downs, disposals and construction movements,
 * for either the book or the tax plan. GetDocuments walks through the months whose last day lies
 * in the range; CollectMonth gathers the month's assets and movements from the stores, and
 * FromItems turns them into lines and totals without using the database. FPlan, fixed at
 * construction, chooses the amounts and also the document's code and id, so the two plans'
 * documents can stand side by side. A month with nothing to show gives no document.
 */
#include "ledger/links/uKrDepreciationSource.h"

#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetConstruction.h"
#include "assets/register/uFixedAssetRepository.h"
#include "db/uDbMigrations.h"
#include "ledger/posting/uKrSourceTools.h"
#include "platform/rtl/Format.h"
#include "vat/register/uVatRegisterRepository.h"

namespace {

// The totals of a document. FromItems adds up the line values by these names, so a name here must
// match exactly what the lines use, suffix included; a line value not listed here would be missing
// from the document's totals.
const char* const KrDepreciationTotals[] = {
    "AMORTYZACJA_ST", "AMORTYZACJA_WNIP", "AMORTYZACJA_NKUP", "ODPIS_AKTUALIZUJACY_ST", "ODPIS_AKTUALIZUJACY_WNIP",
    "ROZWIAZANIE_ODPISU_ST", "ROZWIAZANIE_ODPISU_WNIP", "LIKWIDACJA_WARTOSC_ST", "LIKWIDACJA_WARTOSC_WNIP",
    "LIKWIDACJA_UMORZENIE_ST", "LIKWIDACJA_UMORZENIE_WNIP", "LIKWIDACJA_NETTO_ST", "LIKWIDACJA_NETTO_WNIP", "ZBYCIE_VAT",
    "PRZYJECIE_ST", "ROZCHOD_BUDOWY"};

// Leaves zero amounts out of a line, so a line holds only what happened to its asset. The
// document's totals are added even when zero.
void KrDepAddValue(TKrSourceLine& ALine, const QString& AName, Currency AValue)
{
    if (!AValue.IsZero())
        TKrNamedValueArrayHelper::Add(ALine.Values, {AName, AValue});
}

QString KrDepName(const TFixedAsset& AAsset)
{
    return (AAsset.InventoryNumber + u' ' + AAsset.Name).trimmed();
}

} // namespace

TKrDepreciationSource::TKrDepreciationSource(TDbConnection* AConnection, TKrDepreciationPlanKind APlan)
    : FConnection(AConnection), FPlan(APlan)
{
    if (!FConnection)
        throw EArgumentNilException(QString::fromUtf8("Źródło amortyzacji wymaga połączenia z bazą danych."));
}

QString TKrDepreciationSource::Caption()
{
    return FPlan == kdpTax ? QStringLiteral("Amortyzacja (plan podatkowy)") : QString::fromUtf8("Amortyzacja i środki trwałe");
}

TKrSourceDocuments TKrDepreciationSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    const TDateTime from = DateOf(ADateFrom), to = DateOf(ADateTo);
    if (from > to)
        return result;
    int y, m, d;
    DecodeDate(from, y, m, d);
    int ly, lm;
    DecodeDate(to, ly, lm, d);
    // Months are counted as one running number, so the loop crosses a year's end without special
    // care. November 2023 is 2023 * 12 + 10 = 24286; dividing by 12 gives back 2023, and the
    // remainder 10 plus one gives month 11.
    for (int month = y * 12 + m - 1; month <= ly * 12 + lm - 1; ++month) {
        const int year = month / 12, monthNo = month % 12 + 1;
        const TDateTime end = TKrSourceTools::MonthEnd(year, monthNo);
        // A month counts only when its last day is in the range, as that is the posting date: 15
        // January to 20 March gives January and February, but not March.
        if (!TKrSourceTools::DateInRange(end, from, to))
            continue;
        TKrDepreciationItems items;
        TKrConstructionMoves moves;
        CollectMonth(ACompanyId, EncodeDate(year, monthNo, 1), end, items, moves);
        if (!items.isEmpty() || !moves.isEmpty())
            result.append(FromItems(items, moves, year, monthNo, FPlan));
    }
    return result;
}

void TKrDepreciationSource::CollectMonth(qint32 ACompanyId, TDateTime AMonthStart, TDateTime AMonthEnd, TKrDepreciationItems& AItems,
                                         TKrConstructionMoves& AMoves)
{
    // Cleared before the first return, so the caller's lists never keep entries of an earlier
    // month.
    AItems.clear();
    AMoves.clear();
    if (!TableExists(*FConnection, QStringLiteral("srodek_trwaly")))
        return;
    TFixedAssetRepository assets(FConnection);
    TFixedAssetBalanceRepository balance(&assets);

    if (!balance.SchemaExists()) {
        // Without the balance tables the tax plans of the cards are all there is.
        int year, month, day;
        DecodeDate(AMonthStart, year, month, day);
        for (const TFixedAsset& a : assets.GetAssets(ACompanyId)) {
            const TDepreciationPlan plan = assets.Plan(a);
            const int i = plan.IndexOf(year, month);
            // Skips a card whose plan does not reach this month or writes nothing off in it.
            if (i < 0 || plan.Entries.at(i).Amount.IsZero())
                continue;
            TKrDepreciationItem item;
            item.AssetId = a.Id;
            item.Intangible = a.Kind == fakIntangible;
            item.Name = KrDepName(a);
            item.Amount = plan.Entries.at(i).Amount;
            item.NonDeductible = plan.Entries.at(i).NonDeductible;
            item.ProjectId = a.ProjectId;
            item.VehicleId = a.VehicleId;
            AItems.append(item);
        }
        return;
    }

    // Checked once for the month, not again for each disposed asset.
    const bool hasVat = TableExists(*FConnection, QStringLiteral("rejestr_vat"));
    for (const TFixedAssetPeriodValues& v : balance.PeriodValues(ACompanyId, AMonthStart, AMonthEnd)) {
        const TFixedAsset& a = v.Asset;
        TKrDepreciationItem item;
        item.AssetId = a.Id;
        item.Intangible = a.Kind == fakIntangible;
        item.Name = KrDepName(a);
        item.ProjectId = a.ProjectId;
        item.VehicleId = a.VehicleId;
        item.Disposed = v.Disposed;
        // The tax plan takes no write-downs or reversals, so those two amounts stay at zero for
        // it.
        if (FPlan == kdpTax) {
            item.Amount = v.TaxAmount;
            item.NonDeductible = v.TaxNonDeductible;
        } else {
            item.Amount = v.BookAmount;
            item.NonDeductible = v.BookNonDeductible;
            item.Impairment = v.BookImpairment;
            item.Reversal = v.BookReversal;
        }
        if (item.Disposed) {
            // The book plan uses the balance values of a disposed asset only when it has a balance
            // plan of at least one month; otherwise the tax base and net value serve for it too.
            if (FPlan == kdpBook && v.BalanceMonths > 0) {
                item.DisposalBase = v.BalanceBase;
                item.DisposalNet = v.BalanceNetAtDisposal;
            } else {
                item.DisposalBase = v.TaxBase;
                item.DisposalNet = v.TaxNetAtDisposal;
            }
            if (a.DisposalVatEntryId > 0 && hasVat) {
                TVatRegisterEntry entry;
                // The linked entry supplies the output tax only if it still exists, belongs to the
                // same company and is a sales entry; in any other case the disposal's VAT stays at
                // zero.
                if (TVatRegisterRepository(FConnection).FindById(a.DisposalVatEntryId, entry) && entry.CompanyId == ACompanyId
                    && entry.Kind == TVatRegisterKind::vrkSales)
                    item.DisposalVat = entry.Amounts.OutputTax();
            }
        }
        // A disposed asset is kept even without depreciation in the month, because its base and
        // net value still have to leave the books.
        if (!item.Amount.IsZero() || !item.NonDeductible.IsZero() || !item.Impairment.IsZero() || !item.Reversal.IsZero()
            || item.Disposed)
            AItems.append(item);
    }

    // Reached only when the balance tables exist; the branch for their absence returns before any
    // construction is read.
    TFixedAssetConstructionRepository constructions(&assets);
    if (!constructions.SchemaExists())
        return;
    for (const TFixedAssetConstructionItem& i : constructions.Movements(ACompanyId, AMonthStart, AMonthEnd)) {
        // Outlays are left out. What remains is either a transfer to an asset or another movement,
        // told apart by the Transfer flag.
        if (i.Kind == cikOutlay)
            continue;
        TKrConstructionMove move;
        move.Transfer = i.Kind == cikTransfer;
        move.Amount = i.Amount;
        move.AssetId = i.AssetId;
        move.Name = Format(QStringLiteral("%s %s %s"), i.ConstructionNumber, i.ConstructionName, i.AssetNumber).trimmed();
        AMoves.append(move);
    }
}

TKrSourceDocument TKrDepreciationSource::FromItems(const TKrDepreciationItems& AItems, const TKrConstructionMoves& AMoves, int AYear,
                                                   int AMonth, TKrDepreciationPlanKind APlan)
{
    const QString code = APlan == kdpTax ? QStringLiteral("AMP") : QStringLiteral("AM");
    TKrSourceDocument d;
    d.Kind = kskDepreciation;
    // The id is made of the year and month, with 50 added for the tax plan: March 2024 is 202403
    // for the books and 202453 for tax. Months end at 12, so the two series cannot meet, and the
    // same month has the same id each time.
    d.Id = AYear * 100 + AMonth + (APlan == kdpTax ? 50 : 0);
    d.DocumentKind = code;
    d.Number = Format(QStringLiteral("%s/%.2d/%d"), code, AMonth, AYear);
    const TDateTime end = TKrSourceTools::MonthEnd(AYear, AMonth);
    d.IssueDate = d.OperationDate = d.PostingDate = end;
    d.Description = Format(QString::fromUtf8("Amortyzacja i środki trwałe za %.2d/%d"), AMonth, AYear);

    for (const TKrDepreciationItem& item : AItems) {
        TKrSourceLine line = TKrSourceTools::NewLine(item.Intangible ? QStringLiteral("WNIP") : QStringLiteral("SRODKI_TRWALE"), item.Name);
        const QString suffix = item.Intangible ? QStringLiteral("_WNIP") : QStringLiteral("_ST");
        KrDepAddValue(line, QStringLiteral("AMORTYZACJA") + suffix, item.Amount);
        KrDepAddValue(line, QStringLiteral("AMORTYZACJA_NKUP"), item.NonDeductible);
        KrDepAddValue(line, QStringLiteral("ODPIS_AKTUALIZUJACY") + suffix, item.Impairment);
        KrDepAddValue(line, QStringLiteral("ROZWIAZANIE_ODPISU") + suffix, item.Reversal);
        if (item.Disposed) {
            KrDepAddValue(line, QStringLiteral("LIKWIDACJA_WARTOSC") + suffix, item.DisposalBase);
            // The accumulated depreciation is derived: a base of 10000.00 with a net value of
            // 2500.00 left gives 7500.00, so this and the net value together always make up the
            // base.
            KrDepAddValue(line, QStringLiteral("LIKWIDACJA_UMORZENIE") + suffix, item.DisposalBase - item.DisposalNet);
            KrDepAddValue(line, QStringLiteral("LIKWIDACJA_NETTO") + suffix, item.DisposalNet);
            KrDepAddValue(line, QStringLiteral("ZBYCIE_VAT"), item.DisposalVat);
        }
        TKrNamedIdArrayHelper::SetId(line.Refs, QStringLiteral("SRODEK_TRWALY"), item.AssetId);
        if (item.ProjectId > 0)
            TKrNamedIdArrayHelper::SetId(line.Refs, QStringLiteral("PROJEKT"), item.ProjectId);
        if (item.VehicleId > 0)
            TKrNamedIdArrayHelper::SetId(line.Refs, QStringLiteral("POJAZD"), item.VehicleId);
        d.Lines.append(line);
    }
    for (const TKrConstructionMove& move : AMoves) {
        TKrSourceLine line = TKrSourceTools::NewLine(QStringLiteral("BUDOWA"), move.Name);
        // Each movement gives one value, named after its direction: taken over as a fixed asset,
        // or leaving the construction otherwise.
        KrDepAddValue(line, move.Transfer ? QStringLiteral("PRZYJECIE_ST") : QStringLiteral("ROZCHOD_BUDOWY"), move.Amount);
        if (move.AssetId > 0)
            TKrNamedIdArrayHelper::SetId(line.Refs, QStringLiteral("SRODEK_TRWALY"), move.AssetId);
        d.Lines.append(line);
    }

    // The totals are summed from the finished lines, so this must come after both loops: two
    // tangible assets with 100.00 and 250.00 give AMORTYZACJA_ST of 350.00.
    for (const char* total : KrDepreciationTotals) {
        const QString name = QString::fromLatin1(total);
        Currency sum;
        for (const TKrSourceLine& line : d.Lines)
            sum += TKrNamedValueArrayHelper::ValueOf(line.Values, name);
        TKrNamedValueArrayHelper::Add(d.Values, {name, sum});
    }
    // Comes last, when the lines and totals the document is to carry are all in place.
    TKrSourceTools::UpdateHash(d);
    return d;
}
