/*
 * Turns figures from the books, the fixed assets register and payroll into the items that
 * corporate income tax corrections are reckoned from. Each source class wraps one or more
 * repositories, reads them for a company and period, and maps what it finds to plain CIT items,
 * with times cut off by DateOf. Unpaid invoices take a further step: depreciation write-offs and
 * accrual months of the same purchase are matched to them and added as later costs. Sources, at
 * the end, builds the full set over one books context and hands it back as a bundle of shared
 * objects. The classes hold bare repository pointers, so the repositories must outlive them.
 */
#include "ledger/links/uKrLinkCit.h"

#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetRepository.h"
#include "db/uDbParams.h"
#include "ledger/cit/uKrUnpaidLiabilities.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "ledger/core/uKrFxValuationRepository.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "ledger/links/uKrCitVehicleAdapter.h"
#include "ledger/links/uKrLinkContext.h"
#include "ledger/links/uKrLinkLaborCosts.h"
#include "platform/rtl/Format.h"

#include <QSet>

// ---- Unpaid liabilities ----

class TKrCitUnpaidLiabilitySource::TLiabilityIndex {
public:
    // Maps purchase ids and document numbers to positions in the liability list. The same
    // positions are used on the invoice list, which is built one for one from it.
    explicit TLiabilityIndex(const TKrUnpaidLiabilityList& ALiabilities)
    {
        // Two items of one document: the first carries what came later.
        for (int i = 0; i < ALiabilities.size(); ++i) {
            const TKrUnpaidLiability& l = ALiabilities.at(i);
            // A source id of 0 means no purchase invoice, so such a liability can be found by its
            // number only.
            if (l.SourceKind == kskPurchaseInvoice && l.SourceId != 0 && !FByPurchase.contains(l.SourceId))
                FByPurchase.insert(l.SourceId, i);
            const QString number = Key(l.DocumentNumber);
            if (!number.isEmpty() && !FByNumber.contains(number))
                FByNumber.insert(number, i);
            // Appended for each liability, even one that entered neither hash, so that
            // FContractors.at(i) stays in step with position i.
            FContractors.append(l.ContractorId);
        }
    }
    // -1 when none; a contractor named on both sides must agree.
    int Find(qint32 APurchaseId, const QString& ADocument, qint32 AContractorId = 0) const
    {
        // The purchase id is tried first and the document number only when the id finds nothing.
        int i = APurchaseId != 0 ? FByPurchase.value(APurchaseId, -1) : -1;
        if (i < 0)
            i = FByNumber.value(Key(ADocument), -1);
        // The check comes after both lookups, so a hit by id is dropped too when contractors
        // differ, without a second try by number. Contractor 7 against 9 gives -1; 0 on either
        // side means unknown and passes.
        if (i >= 0 && AContractorId != 0 && FContractors.at(i) != 0 && FContractors.at(i) != AContractorId)
            return -1;
        return i;
    }

private:
    // Makes " fv/12 " and "FV/12" the same key. A blank number gives an empty key, which is never
    // inserted, so a lookup without a number finds nothing.
    static QString Key(const QString& ANumber) { return ANumber.trimmed().toUpper(); }

    QHash<qint32, int> FByPurchase;
    QHash<QString, int> FByNumber;
    QList<qint32> FContractors;
};

TKrCitUnpaidLiabilitySource::TKrCitUnpaidLiabilitySource(TKrSettlementRepository* ASettlements, TFixedAssetRepository* AFixedAssets,
                                                         TKrAccrualRepository* AAccruals)
    : FFixedAssets(AFixedAssets), FAccruals(AAccruals)
{
    // Only the settlements are required; without the fixed assets or the accruals the matching
    // step is skipped and the invoices come without those later costs.
    if (!ASettlements)
        throw EArgumentNilException(QString::fromUtf8("Zobowiązania z art. 15b wymagają repozytorium rozrachunków."));
    FLiabilities = std::make_unique<TKrUnpaidLiabilities>(ASettlements);
}

TKrCitUnpaidLiabilitySource::~TKrCitUnpaidLiabilitySource() = default;

TKrCitUnpaidInvoices TKrCitUnpaidLiabilitySource::GetUnpaidInvoices(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrCitUnpaidInvoices result;
    const TKrUnpaidLiabilityList liabilities = FLiabilities->GetUnpaidSince(ACompanyId, ADateFrom, ADateTo);
    // One invoice per liability in the same order: the index built below hands out liability
    // positions that are used directly on this list, so nothing may be filtered or sorted in
    // between.
    for (const TKrUnpaidLiability& l : liabilities)
        result.append(InvoiceOf(l));
    // With no invoice to attach costs to, the assets and accruals need not be read.
    if (result.isEmpty())
        return result;
    const TLiabilityIndex index(liabilities);
    AddWriteOffs(ACompanyId, ADateTo, index, result);
    AddAccrualMonths(ACompanyId, ADateTo, index, result);
    return result;
}

// Adds to each matched invoice the deductible write-offs of the assets bought with it, from the
// start of the asset's plan up to ADateTo.
void TKrCitUnpaidLiabilitySource::AddWriteOffs(qint32 ACompanyId, TDateTime ADateTo, const TLiabilityIndex& AIndex,
                                               TKrCitUnpaidInvoices& AInvoices)
{
    if (!FFixedAssets || !FFixedAssets->SchemaExists())
        return;
    const TDateTime to = DateOf(ADateTo);
    for (const TFixedAsset& asset : FFixedAssets->GetAssets(ACompanyId)) {
        // An asset that did not come from a purchase passes 0 and is matched by its document
        // number alone. No contractor is given, so that check does not apply here.
        const int i = AIndex.Find(asset.Source == asPurchase ? asset.PurchaseInvoiceId : 0, asset.Document);
        if (i < 0)
            continue;
        for (const TDepreciationEntry& e : FFixedAssets->Plan(asset).Entries) {
            const TDateTime monthEnd = KrAccrualMonthEnd(e.MonthDate());
            // Leaving the loop relies on the plan's entries running in month order. A write-off
            // counts at its month end, so with ADateTo on 15 March the March entry is left out and
            // February's is the last one taken.
            if (monthEnd > to)
                break;
            if (e.Deductible() > Currency())
                AInvoices[i].LaterCosts.append({monthEnd, e.Deductible(),
                                                Format(QString::fromUtf8("odpis amortyzacyjny %s za %s"), asset.Caption(),
                                                       TKrCitProvider::MonthText(monthEnd))});
        }
    }
}

// Works in two passes: the first ties accruals to invoices and finds the earliest start, the
// second reads the tax months once for that whole span instead of once per accrual.
void TKrCitUnpaidLiabilitySource::AddAccrualMonths(qint32 ACompanyId, TDateTime ADateTo, const TLiabilityIndex& AIndex,
                                                   TKrCitUnpaidInvoices& AInvoices)
{
    if (!FAccruals || !FAccruals->SchemaExists())
        return;
    QHash<qint32, int> invoiceOf;
    // Zero stands for not set yet. Matched accruals starting 1 March and 1 January leave 1 January
    // here.
    TDateTime from = 0;
    for (const TKrAccrual& a : FAccruals->GetAccruals(ACompanyId, TKrAccrualFilter::All())) {
        // A liability is matched with costs only, so deferred revenue is passed over.
        if (KrAccrualKindIsRevenue(a.Kind))
            continue;
        const int i = AIndex.Find(a.SourceKind == kskPurchaseInvoice ? a.SourceId : 0, a.SourceNumber, a.ContractorId);
        if (i < 0)
            continue;
        invoiceOf.insert(a.Id, i);
        if (from == 0 || a.DateFrom < from)
            from = a.DateFrom;
    }
    if (invoiceOf.isEmpty())
        return;
    // The last argument is the approved-only switch: months not yet approved count as well.
    for (const TKrAccrualTaxMonth& m : FAccruals->GetTaxMonths(ACompanyId, from, ADateTo, false)) {
        // The read covers the whole company, so months of accruals tied to no invoice turn up here
        // and are skipped.
        const auto i = invoiceOf.constFind(m.AccrualId);
        if (i != invoiceOf.cend() && m.TaxAmount > Currency())
            AInvoices[i.value()].LaterCosts.append(
                {DateOf(m.Date), m.TaxAmount, Format(QString::fromUtf8("RMK %s za %s"), m.Name, TKrCitProvider::MonthText(m.Date))});
    }
}

TKrCitUnpaidInvoice TKrCitUnpaidLiabilitySource::InvoiceOf(const TKrUnpaidLiability& ALiability)
{
    TKrCitUnpaidInvoice invoice;
    // Holds the purchase invoice's id when there is one and the settlement's id otherwise, so the
    // number alone does not tell which table it belongs to.
    invoice.InvoiceId = ALiability.SourceKind == kskPurchaseInvoice && ALiability.SourceId != 0 ? ALiability.SourceId : ALiability.SettlementId;
    invoice.Number = ALiability.DocumentNumber;
    // The liability carries no contractor name: its account stands for it.
    invoice.ContractorName = ALiability.AccountNumber;
    invoice.IssueDate = DateOf(ALiability.DocumentDate);
    invoice.DueDate = DateOf(ALiability.DueDate);
    invoice.CostDate = DateOf(ALiability.PostingDate);
    invoice.Gross = ALiability.Amount;
    invoice.CostAmount = ALiability.CostAmount;
    // Whatever is not marked as capital gains is reckoned as operating income.
    invoice.IncomeSource = ALiability.IncomeSource == kisCapitalGains ? kisCapitalGains : kisOperating;
    for (const TKrUnpaidPayment& p : ALiability.AllPayments)
        invoice.Payments.append(TKrCitPayment{DateOf(p.PaymentDate), p.Amount});
    return invoice;
}

// ---- Depreciation ----

TKrCitFixedAssetDepreciationSource::TKrCitFixedAssetDepreciationSource(TFixedAssetBalanceRepository* ABalance) : FBalance(ABalance)
{
    // Refused here because GetDepreciation uses the pointer without a further check.
    if (!FBalance)
        throw EArgumentNilException(QString::fromUtf8("Korekty amortyzacji wymagają repozytorium amortyzacji bilansowej."));
}

// Gives one item per asset for the whole period, dated on its last day, not one per month.
TKrCitDepreciationItems TKrCitFixedAssetDepreciationSource::GetDepreciation(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrCitDepreciationItems result;
    for (const TFixedAssetPeriodValues& v : FBalance->PeriodValues(ACompanyId, ADateFrom, ADateTo)) {
        const TKrCitDepreciationItem item = ItemOf(v, ADateTo);
        // Tested after the non-deductible parts are taken off: an asset whose write-offs are
        // wholly non-deductible in both reckonings, with no impairment or reversal, is left out.
        // Equal book and tax amounts are still passed on.
        if (!item.BookAmount.IsZero() || !item.TaxAmount.IsZero() || !item.Impairment.IsZero() || !item.ImpairmentReversal.IsZero())
            result.append(item);
    }
    return result;
}

TKrCitDepreciationItem TKrCitFixedAssetDepreciationSource::ItemOf(const TFixedAssetPeriodValues& AValues, TDateTime ADateTo)
{
    TKrCitDepreciationItem item;
    item.Date = DateOf(ADateTo);
    item.AssetId = AValues.Asset.Id;
    item.AssetName = (AValues.Asset.InventoryNumber + QLatin1Char(' ') + AValues.Asset.Name).trimmed();
    // Both sides lose their non-deductible part: book 1000 with 200 non-deductible gives 800, tax
    // 1500 with 300 gives 1200.
    item.BookAmount = AValues.BookAmount - AValues.BookNonDeductible;
    item.TaxAmount = AValues.TaxAmount - AValues.TaxNonDeductible;
    item.Impairment = AValues.BookImpairment;
    item.ImpairmentReversal = AValues.BookReversal;
    item.IncomeSource = kisOperating;
    return item;
}

// ---- Accruals ----

TKrCitAccrualRepositorySource::TKrCitAccrualRepositorySource(TKrAccrualRepository* AAccruals) : FAccruals(AAccruals)
{
    if (!FAccruals)
        throw EArgumentNilException(QString::fromUtf8("Korekty RMK wymagają repozytorium rozliczeń międzyokresowych."));
}

TKrCitAccrualItems TKrCitAccrualRepositorySource::GetAccruals(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo,
                                                              bool AApprovedOnly)
{
    TKrCitAccrualItems result;
    // Period and approval are left to the repository, and months with zero amounts are not
    // filtered out here.
    for (const TKrAccrualTaxMonth& m : FAccruals->GetTaxMonths(ACompanyId, ADateFrom, ADateTo, AApprovedOnly))
        result.append(ItemOf(m));
    return result;
}

TKrCitAccrualItem TKrCitAccrualRepositorySource::ItemOf(const TKrAccrualTaxMonth& AMonth)
{
    TKrCitAccrualItem item;
    item.Date = DateOf(AMonth.Date);
    item.AccrualId = AMonth.AccrualId;
    item.Name = AMonth.Name;
    item.Kind = AMonth.IsRevenue ? kraRevenues : kraCosts;
    // What the tax reckoning takes of the month's booking, not the whole booked amount.
    item.BookAmount = AMonth.BookTaxAmount;
    item.TaxAmount = AMonth.TaxAmount;
    item.IncomeSource = AMonth.IncomeSource == kisCapitalGains ? kisCapitalGains : kisOperating;
    return item;
}

// ---- FX differences ----

TKrCitFxReportSource::TKrCitFxReportSource(TKrFxValuationRepository* AValuations) : FValuations(AValuations)
{
    if (!FValuations)
        throw EArgumentNilException(QString::fromUtf8("Różnice kursowe dla CIT wymagają repozytorium wyceny walut."));
}

// Takes the rows of the year's tax report up to ADateTo and, unless only approved documents are
// wanted, adds the valuation and reversal still in the buffer.
TKrCitFxItems TKrCitFxReportSource::GetFxDifferences(qint32 ACompanyId, qint32 AYearId, TDateTime ADateTo, bool AApprovedOnly)
{
    TKrCitFxItems result;
    TKrSettlementRepository& settlements = FValuations->Settlements();
    TKrRepository& books = settlements.Journals().Core();
    TKrYear year;
    // An unknown year, or one of another company, gives an empty list rather than an error.
    if (!books.FindYear(AYearId, year) || year.CompanyId != ACompanyId)
        return result;
    const TKrSettlementSettings settings = settlements.GetSettings(ACompanyId);
    // One income source serves the whole result, and the gain account alone decides it. It stays
    // operating when that account is not set or is not in this year's chart.
    TKrIncomeSource source = kisOperating;
    TKrAccount gain;
    if (!settings.FxGainAccount.trimmed().isEmpty() && books.FindAccountByNumber(year.Id, settings.FxGainAccount, gain)
        && gain.IncomeSource == kisCapitalGains)
        source = kisCapitalGains;

    const TDateTime to = DateOf(ADateTo);
    for (const TKrFxTaxRow& row : FValuations->GetTaxReport(year.Id).Rows) {
        if (DateOf(row.PostingDate) > to)
            continue;
        TKrCitFxItem item;
        // A row that is neither a valuation nor a reversal is taken as a realized difference.
        item.Kind = row.Kind == kfkValuation ? kfiValuation : row.Kind == kfkReversal ? kfiReversal : kfiRealized;
        item.Date = DateOf(row.PostingDate);
        item.DocumentId = row.DocumentId;
        item.DocumentNumber = row.DocumentNumber;
        item.Description = row.Description;
        item.Gain = row.Gain;
        item.Loss = row.Loss;
        item.IncomeSource = source;
        result.append(item);
    }
    if (AApprovedOnly)
        return result;

    // The report takes approved documents only: the year's valuation and the reversal of last year's, while
    // still in the buffer, are added here.
    TKrFxValuation valuation;
    if (FValuations->Find(year.Id, valuation))
        AddBufferDocument(result, valuation.DocumentId, kfiValuation, to, settings, source);
    TKrYear previous;
    // The linked previous year comes first; when there is no link or it leads nowhere, the year
    // holding the day before this one starts is used, so a start on 1 January looks up 31
    // December.
    const bool hasPrevious = (year.PreviousYearId != 0 && books.FindYear(year.PreviousYearId, previous))
                             || books.FindYearForDate(ACompanyId, DateOf(year.DateFrom) - 1, previous);
    TKrFxValuation previousValuation;
    // The reversal booked in this year is recorded on the previous year's valuation, hence the
    // lookup by that year's id.
    if (hasPrevious && FValuations->Find(previous.Id, previousValuation))
        AddBufferDocument(result, previousValuation.ReversalDocumentId, kfiReversal, to, settings, source);
    return result;
}

// Adds one item summing the document's entries on the gain and loss accounts. ADateTo must already
// be a bare date, as the caller passes it.
void TKrCitFxReportSource::AddBufferDocument(TKrCitFxItems& AItems, qint32 ADocumentId, TKrCitFxItemKind AKind, TDateTime ADateTo,
                                             const TKrSettlementSettings& ASettings, TKrIncomeSource ASource)
{
    if (ADocumentId == 0)
        return;
    TKrDocument document;
    // An approved document is already in the tax report; adding it here would count it twice.
    if (!FValuations->Settlements().Journals().FindDocument(ADocumentId, document) || document.IsApproved()
        || DateOf(document.PostingDate) > ADateTo)
        return;
    TKrCitFxItem item;
    for (const TKrEntry& e : document.Entries) {
        // Debits are positive and credits negative. On the gain account a credit of 300 and a
        // debit of 50 give a gain of 250; on the loss account a debit of 120 gives a loss of 120.
        const Currency signedAmount = e.Side == ksDebit ? e.Amount : -e.Amount;
        if (AccountIsUnder(e.AccountNumber, ASettings.FxGainAccount))
            item.Gain -= signedAmount;
        else if (AccountIsUnder(e.AccountNumber, ASettings.FxLossAccount))
            item.Loss += signedAmount;
    }
    // A document that does not touch these accounts, or whose entries cancel out on each, adds no
    // item.
    if (item.Gain.IsZero() && item.Loss.IsZero())
        return;
    item.Kind = AKind;
    item.Date = DateOf(document.PostingDate);
    item.DocumentId = document.Id;
    item.DocumentNumber = document.Number;
    item.Description = document.Description + QStringLiteral(" (bufor)");
    item.IncomeSource = ASource;
    AItems.append(item);
}

// ---- Interest notes ----

TKrCitSettlementInterestSource::TKrCitSettlementInterestSource(TKrSettlementRepository* ASettlements) : FSettlements(ASettlements)
{
    if (!FSettlements)
        throw EArgumentNilException(QString::fromUtf8("Noty odsetkowe dla CIT wymagają repozytorium rozrachunków."));
}

// Fills the cache from document to source kind with one query, so that SourceOf need not load a
// document for each settlement.
void TKrCitSettlementInterestSource::ReadSources(qint32 ACompanyId)
{
    // An item whose document is gone keeps no source: it counts as a manual booking.
    auto q = FSettlements->Journals().Core().NewQuery(
        QStringLiteral("SELECT DISTINCT r.id_kr_dokument, d.zrodlo FROM kr_rozrachunek r "
                       "LEFT JOIN kr_dokument d ON d.id = r.id_kr_dokument WHERE r.id_firma = :firma"));
    SetParamInt(*q, QStringLiteral("firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next()) {
        const qint32 document = q->Fields(0).AsInteger();
        FSources.insert(document, q->Fields(1).IsNull() ? kskManual : KrSourceKindFromDb(q->Fields(1).AsInteger()));
    }
}

TKrSourceKind TKrCitSettlementInterestSource::SourceOf(qint32 ADocumentId)
{
    const auto found = FSources.constFind(ADocumentId);
    if (found != FSources.constEnd())
        return found.value();
    // Only an item of another company's books gets here: read once and kept like the others.
    TKrDocument document;
    const TKrSourceKind kind = FSettlements->Journals().FindDocument(ADocumentId, document) ? document.Source : kskManual;
    // A document that was not found is kept as manual too, so it is not searched for again during
    // the same call.
    FSources.insert(ADocumentId, kind);
    return kind;
}

// First traces each settlement back to the item it was first booked with and keeps those that
// began as an interest note, then gives one item per note with the payments made on it in
// whichever year.
TKrCitInterestItems TKrCitSettlementInterestSource::GetInterestNotes(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    // The cache serves a single call: cleared here and refilled before the first SourceOf, so
    // changes made to documents between calls are seen.
    FSources.clear();
    const TKrSettlements items = FSettlements->GetSettlements(ACompanyId, TKrSettlementFilter());
    ReadSources(ACompanyId);

    // The item each one was first booked with: an opening balance carries it over from the year before.
    QHash<qint32, qint32> originOf;
    QHash<qint32, TKrSettlement> origins;
    QHash<qint32, QList<qint32>> carriersOf; // origin → its items in read order
    for (const TKrSettlement& item : items) {
        TKrSettlement current = item;
        // Follows an opening balance back to the item it carries over. The limit of 50 steps ends
        // the walk should the links form a circle.
        for (int steps = 0; steps < 50 && current.PreviousId != 0 && SourceOf(current.DocumentId) == kskOpeningBalance; ++steps) {
            TKrSettlement previous;
            // With the predecessor gone, current stays an opening-balance item, so the test after
            // the loop drops it.
            if (!FSettlements->FindSettlement(current.PreviousId, previous))
                break;
            current = previous;
        }
        if (SourceOf(current.DocumentId) != kskNote)
            continue;
        // Note 10 carried over as 25 and then as 40 maps all three to 10, and the carriers of 10
        // become 10, 25 and 40.
        originOf.insert(item.Id, current.Id);
        origins.insert(current.Id, current);
        carriersOf[current.Id].append(item.Id);
    }

    const TDateTime from = DateOf(ADateFrom);
    const TDateTime to = DateOf(ADateTo);
    TKrCitInterestItems result;
    QSet<qint32> handled;
    // Walks the settlements again rather than the hashes, which keeps the notes in read order;
    // handled lets each origin through once.
    for (const TKrSettlement& item : items) {
        const auto mapped = originOf.constFind(item.Id);
        if (mapped == originOf.constEnd() || handled.contains(mapped.value()))
            continue;
        handled.insert(mapped.value());
        const TKrSettlement& origin = origins[mapped.value()];
        if (DateOf(origin.PostingDate) > to)
            continue;
        TKrCitInterestItem note;
        note.Id = origin.Id;
        note.Number = origin.DocumentNumber;
        note.ContractorName = origin.AccountNumber;
        // A note on the credit side is one the company owes, so it was received; one on the debit
        // side was issued.
        note.Received = origin.Side == ksCredit;
        note.BookedDate = DateOf(origin.PostingDate);
        note.Amount = origin.Amount;
        note.IncomeSource = kisOperating;
        // Payments may be cleared against any carrier: 40 paid on the first item and 60 on its
        // carry-over both belong to the one note.
        for (qint32 carrier : carriersOf.value(origin.Id))
            for (const TKrClearing& c : FSettlements->GetClearings(carrier))
                if (!c.Valuation && !c.Amount.IsZero() && DateOf(c.ClearingDate) <= to)
                    note.Payments.append(TKrCitPayment{DateOf(c.ClearingDate), c.Amount});
        // A note booked before the period stays only if it was not settled before the period
        // began. Of a note of 100, 60 paid by the day before keeps it, 100 paid drops it.
        if (note.BookedDate >= from || CitPaidUpTo(note.Payments, from - 1) < note.Amount)
            result.append(note);
    }
    return result;
}

// ---- The books' sources ----

TKrCitProviderSources TKrLinkCit::Sources(TKrBooksContext* AContext)
{
    // The sources point into the context's repositories, so the context must live as long as the
    // set made here.
    if (!AContext)
        throw EArgumentNilException(QString::fromUtf8("Źródła korekt CIT wymagają kontekstu ksiąg."));
    TKrCitProviderSources sources;
    // Payroll is optional: without its repository this source stays empty while the others are
    // still made.
    if (TPayrollRepository* payroll = AContext->Data().Payroll)
        sources.Payroll = std::make_shared<TKrCitLaborCostPayrollSource>(
            std::make_shared<TKrLaborCostSource>(KrPayrollLaborCostReads(payroll, AContext->Data().Connection)));
    sources.UnpaidInvoices = std::make_shared<TKrCitUnpaidLiabilitySource>(&AContext->Settlements(), &AContext->FixedAssets(), &AContext->Accruals());
    sources.Depreciation = std::make_shared<TKrCitFixedAssetDepreciationSource>(&AContext->FixedAssetBalance());
    sources.Accruals = std::make_shared<TKrCitAccrualRepositorySource>(&AContext->Accruals());
    sources.Fx = std::make_shared<TKrCitFxReportSource>(&AContext->Valuations());
    TKrSourceSettingsRepository* settings = &AContext->Settings();
    // The date rule is loaded each time the function is called, not once here, so a change in the
    // company's settings is picked up.
    sources.Vehicles = std::make_shared<TKrCitPurchaseVehicleSource>(
        AContext->Data().Connection, [settings](qint32 ACompanyId) { return settings->Load(ACompanyId).Sources.Purchases.DateRule; });
    sources.Interest = std::make_shared<TKrCitSettlementInterestSource>(&AContext->Settlements());
    return sources;
}
