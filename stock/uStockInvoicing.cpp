/*
 * Fills an invoice from issues or an order and takes it through a stored draft into the invoice
 * window. Both Create methods turn away empty input, then pass a filling callback to
 * RunInvoiceDraft, which begins a draft, loads it, applies the callback, stores it and opens the
 * window. The fillers call SetBuyer first, because the price lookup for issues uses the contractor
 * id it sets. They replace the draft's documents and lines but add to its notes.
 * TInvoiceStockProgram builds the object from what the session provides.
 */
#include "stock/uStockInvoicing.h"

#include "stock/uInvoiceStock.h"
#include "stock/uPriceLists.h"

#include "contractors/register/uContractorRepository.h"
#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/rtl/Exception.h"
#include "ui/drafts/uDocumentDrafts.h"

namespace {

// A unit of a goods line of the issues to invoice: one day, one unit and its factor; Quantity in base units.
struct TIssuedItem {
    int ProductId = 0;
    TDateTime Date = 0;
    // Empty for a line with factor 1, so base-unit lines merge whatever unit name they carry.
    QString UnitName;
    Currency Factor;
    Currency Quantity;
};

void AddInvoicingNote(TInvoice& AInvoice, const QString& AText)
{
    const QString notes = AInvoice.Notes.trimmed();
    AInvoice.Notes = notes.isEmpty() ? AText : notes + QStringLiteral("\r\n") + AText;
}

TInvoiceDocumentRef DocumentRef(TInvoiceDocumentKind AKind, const QString& ANumber, TDateTime ADate)
{
    TInvoiceDocumentRef ref;
    ref.Kind = AKind;
    ref.Number = ANumber;
    ref.DocumentDate = ADate;
    return ref;
}

// The cast drops the fraction, so 3 equals its truncated self and passes, while 2.5 becomes 2 and
// fails.
bool IsWhole(Currency AValue) { return AValue == Currency::FromInt(static_cast<std::int64_t>(AValue.ToDouble())); }

} // namespace

TStockInvoicing::TStockInvoicing(std::unique_ptr<TInvoiceRepository> ARepository, TProductRepository* AProducts,
                                 TContractorRepository* AContractors, const TDocumentDraftOwner& ADraftOwner)
    : FRepository(std::move(ARepository)), FProducts(AProducts), FContractors(AContractors), FDraftOwner(ADraftOwner)
{
    // The contractor repository may be null; SetBuyer then leaves the buyer as the draft has it.
    if (!FRepository || !FProducts)
        throw EArgumentNilException(QStringLiteral("Faktura do wydań wymaga repozytorium faktur i kartoteki towarów."));
}

TStockInvoicing::~TStockInvoicing() = default;

bool TStockInvoicing::CreateInvoice(const TStockDocuments& AIssues, QString& AInvoiceNumber)
{
    AInvoiceNumber.clear();
    if (AIssues.isEmpty())
        return false;
    // RunInvoiceDraft calls the filler before it returns, so the references captured here are
    // still alive. True with an empty AInvoiceNumber means that the invoice was saved but still
    // has no number to report.
    return RunInvoiceDraft([&](TInvoice& AInvoice) { FillInvoice(AInvoice, AIssues); }, AInvoiceNumber);
}

bool TStockInvoicing::CreateOrderInvoice(const TStockOrder& AOrder, const TStockSourceItems& AItems, QString& AInvoiceNumber)
{
    AInvoiceNumber.clear();
    if (AItems.isEmpty())
        return false;
    const TStockOrder order = AOrder;
    return RunInvoiceDraft([&](TInvoice& AInvoice) { FillOrderInvoice(AInvoice, order, AItems); }, AInvoiceNumber);
}

void TStockInvoicing::SetBuyer(TInvoice& AInvoice, const TStockParty& AParty)
{
    // A party without a contractor record keeps the draft's buyer and contractor id untouched.
    if (!FContractors || AParty.Id == 0)
        return;
    TContractor contractor;
    if (!FContractors->FindById(AParty.Id, contractor))
        return;
    const TInvoiceParties parties = InvoicePartiesFromContractor(
        contractor, [this](int AId, TContractor& AFound) { return FContractors->ResolveContractor(AId, AFound); });
    AInvoice.ContractorId = contractor.Id;
    AInvoice.SetParty(TInvoicePartyKind::ipkBuyer, parties.Buyer);
    // Rebuilds the list without the old third parties before adding this contractor's own, so a
    // second call or a change of buyer leaves no duplicates or leftovers. Other entries, the buyer
    // set above included, keep their order.
    TInvoicePartyEntries entries;
    for (const TInvoicePartyEntry& entry : AInvoice.Parties)
        if (entry.Kind != TInvoicePartyKind::ipkThirdParty)
            entries.append(entry);
    for (const TInvoiceParty& third : parties.ThirdParties)
        entries.append(MakePartyEntry(TInvoicePartyKind::ipkThirdParty, third));
    AInvoice.Parties = entries;
}

void TStockInvoicing::FillInvoice(TInvoice& AInvoice, const TStockDocuments& AIssues)
{
    if (AIssues.isEmpty())
        return;
    // The first issue supplies the buyer here and the company for prices below, so the issues
    // passed in are expected to share both.
    SetBuyer(AInvoice, AIssues.first().Party);
    AInvoice.Documents.clear();
    QStringList numbers;
    TDateTime latest = 0;
    QList<TIssuedItem> records;
    for (const TStockDocument& issue : AIssues) {
        const QString number = StockDocumentNumber(issue);
        numbers.append(number);
        // Dropping the time lets issues of the same day merge, and lets the day be compared with
        // the latest one below.
        const TDateTime day = DateOf(issue.Date);
        AInvoice.Documents.append(DocumentRef(TInvoiceDocumentKind::idkDeliveryNote, number, day));
        if (day > latest)
            latest = day;
        for (const TStockLine& line : issue.Lines) {
            const Currency factor = line.UnitFactor();
            const QString unit = factor == Currency::FromInt(1) ? QString() : line.LineUnit.trimmed();
            // Lines merge when product, day and unit name agree, ignoring case. A named unit must
            // also have the same factor: cartons of 10 and cartons of 12 stay apart, since one
            // quantity could not describe both.
            qsizetype found = -1;
            for (qsizetype i = 0; i < records.size() && found < 0; ++i) {
                const TIssuedItem& r = records[i];
                if (r.ProductId == line.ProductId && r.Date == day && r.UnitName.compare(unit, Qt::CaseInsensitive) == 0
                    && (unit.isEmpty() || r.Factor == line.Factor))
                    found = i;
            }
            if (found < 0) {
                records.append(TIssuedItem{line.ProductId, day, unit, factor, Currency()});
                found = records.size() - 1;
            }
            // Issue lines carry negative quantities, so subtracting turns them positive: lines of
            // -3 and -2 give 5. A positive line lowers the total.
            records[found].Quantity -= line.Quantity;
        }
    }
    AInvoice.Lines.clear();
    TPriceListRepository prices(FProducts);
    const int companyId = AIssues.first().CompanyId;
    for (const TIssuedItem& record : records) {
        TProduct product;
        // A net quantity of zero or less, or a product no longer found, gives no invoice line.
        if (!(record.Quantity > Currency()) || !FProducts->FindProduct(record.ProductId, product))
            continue;
        QString unit = record.UnitName;
        Currency quantity = record.Quantity;
        // Returns to the issued unit if the product still has that factor and the result is whole.
        // With a factor of 12, 24 base units become 2 cartons; 30 would be 2.5, so the line stays
        // at 30 in the base unit.
        if (!unit.isEmpty()) {
            const Currency inUnit = FromBaseQuantity(quantity, record.Factor);
            if (product.UnitFactor(unit) == record.Factor && IsWhole(inUnit))
                quantity = inUnit;
            else
                unit.clear();
        }
        TInvoiceLine line;
        // Counts the lines already added, so skipped records leave no gap in the numbering.
        line.LineNo = int(AInvoice.Lines.size()) + 1;
        line.Quantity = quantity.ToDouble();
        FillInvoiceLineInUnit(product, line, unit, prices.PriceFor(companyId, AInvoice.ContractorId, product));
        // The invoice's own sale date is the latest day; a line carries a date of its own when it
        // was issued earlier.
        if (record.Date != latest)
            line.SaleDate = record.Date;
        AInvoice.Lines.append(line);
    }
    AInvoice.SaleDate = latest;
    AddInvoicingNote(AInvoice, QStringLiteral("Do wydań: ") + numbers.join(QStringLiteral(", ")) + QStringLiteral("."));
}

void TStockInvoicing::FillOrderInvoice(TInvoice& AInvoice, const TStockOrder& AOrder, const TStockSourceItems& AItems)
{
    SetBuyer(AInvoice, AOrder.Party);
    const QString number = StockOrderNumber(AOrder);
    const QString reference = AOrder.PartyReference.trimmed();
    AInvoice.Documents = {DocumentRef(TInvoiceDocumentKind::idkOrder, number, AOrder.Date)};
    // The customer's own order number, if given, is named as a second order document with the same
    // date.
    if (!reference.isEmpty())
        AInvoice.Documents.append(DocumentRef(TInvoiceDocumentKind::idkOrder, reference, AOrder.Date));
    AInvoice.Lines.clear();
    for (const TStockSourceItem& item : AItems) {
        TProduct product;
        if (!(item.Quantity > Currency()) || !FProducts->FindProduct(item.ProductId, product))
            continue;
        TInvoiceLine line;
        line.LineNo = int(AInvoice.Lines.size()) + 1;
        line.Quantity = item.Quantity.ToDouble();
        // Must run before the overrides below: the order's unit and price replace the product's
        // defaults, and the gross price is worked out from the VAT rate on the line.
        FillInvoiceLineFromProduct(product, line);
        // An unknown unit name gives a negative index, and the unit from the product card stays.
        const int unit = IndexOfUnitName(product.Units, item.UnitName);
        if (unit >= 0) {
            line.UnitName = product.Units[unit].Name;
            line.Gtin = product.Units[unit].Gtin;
        }
        line.NetPrice = item.Price.ToDouble();
        line.GrossPrice = GrossFromNet(item.Price, line.VatRate).ToDouble();
        AInvoice.Lines.append(line);
    }
    QString note = QStringLiteral("Do zamówienia ") + number;
    if (!reference.isEmpty())
        note += QStringLiteral(" (zamówienie klienta ") + reference + QStringLiteral(")");
    AddInvoicingNote(AInvoice, note + QStringLiteral("."));
}

bool TStockInvoicing::RunInvoiceDraft(const std::function<void(TInvoice&)>& AFill, QString& AInvoiceNumber)
{
    AInvoiceNumber.clear();
    TInvoiceDraftDefinition definition(FRepository.get(), QStringLiteral("FAKTURA_SPRZEDAZY"));
    TDocumentDrafts drafts(&FRepository->Connection(), &definition, FDraftOwner);
    // Stands outside the try block because there is no draft to discard until it returns.
    const TDocumentDraftInfo begun = definition.BeginNew(drafts, TInvoiceKind::ikVat);
    TDocumentDraftInfo info;
    TInvoiceFormOutcome outcome = TInvoiceFormOutcome::ifoNone;
    int savedId = 0;
    try {
        TInvoice invoice = definition.Load(drafts, begun);
        AFill(invoice);
        definition.Store(drafts, begun, invoice);
        // Read again after Store, so the window gets the draft's stored state and not the one from
        // its beginning.
        info = drafts.Get(begun.Id);
        // Checked inside the try block, so a missing window also discards the draft before the
        // exception leaves.
        if (!Execute && !InvoiceWindowServices().ExecuteDraft)
            throw EProductError(InvoiceWindowUnavailableText());
    } catch (...) {
        drafts.Discard(begun.Id);
        throw;
    }
    // From here on a cancelled or failing window no longer makes this method discard the draft.
    // The definition and drafts are locals, so the window must be done with them when the call
    // returns.
    if (Execute)
        outcome = Execute(&definition, &drafts, info, savedId);
    else
        outcome = InvoiceWindowServices().ExecuteDraft(&definition, &drafts, info, FContractors, FDraftOwner.UserName, false, savedId,
                                                       QString(), nullptr);
    if ((outcome != TInvoiceFormOutcome::ifoSaved && outcome != TInvoiceFormOutcome::ifoIssued) || savedId == 0)
        return false;
    TInvoice saved;
    // The number stays empty if the saved invoice is still a draft; the method returns true all
    // the same.
    if (FRepository->FindById(savedId, saved) && saved.State != TInvoiceState::isDraft)
        AInvoiceNumber = saved.Number;
    if (OnInvoiceSaved)
        OnInvoiceSaved();
    return true;
}

bool TInvoiceStockProgram::IsSet() const { return Products && Company.HasId(); }

std::unique_ptr<TStockInvoicing> TInvoiceStockProgram::CreateInvoicing() const
{
    std::unique_ptr<TInvoiceRepository> invoices;
    // A missing function, a false result and an empty pointer all mean that there is no invoice
    // repository.
    if (!Invoices || !Invoices(invoices) || !invoices)
        return nullptr;
    TContractorRepository* contractors = Contractors ? Contractors() : nullptr;
    auto invoicing = std::make_unique<TStockInvoicing>(std::move(invoices), Products, contractors, DraftOwner);
    invoicing->OnInvoiceSaved = OnInvoiceSaved;
    return invoicing;
}
