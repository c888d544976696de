/*
 * Links purchase lines to catalogue items and makes new items from lines that match none.
 * PurchaseProductCandidates lists such lines, ProductCandidatesText names them for the user, and
 * AddPurchaseLinesToProducts saves items for them and then links the lines. Candidates refer to
 * invoices and lines by index, so those lists must keep their order between the calls. One
 * matching rule, FindProductForPurchaseLine, serves listing, creating and linking. The only shared
 * state is the catalogue slot, guarded by a mutex; everything else works on lists the caller
 * passes.
 */
#include "purchases/model/uPurchaseProducts.h"

#include "invoices/model/uInvoiceTypes.h"
#include "purchases/model/uPurchaseCalculation.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <mutex>

namespace {

std::mutex& ProductSlotMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<IPurchaseProductCatalog>& ProductSlot()
{
    static std::shared_ptr<IPurchaseProductCatalog> slot;
    return slot;
}

// Drops inner spaces too, so "AB 12" and "AB12" share a key. Letter case stays, as
// SameNonEmptyText ignores it.
QString ProductCodeKey(const QString& AText)
{
    return NormalizeWhitespace(AText).remove(QLatin1Char(' '));
}

// Two empty texts do not match, otherwise all lines without a code would look alike. Only the
// first needs the test, since an empty second text cannot equal a non-empty first.
bool SameNonEmptyText(const QString& A, const QString& B)
{
    return !A.isEmpty() && A.compare(B, Qt::CaseInsensitive) == 0;
}

// Sets are refused even if the caller's kinds include them.
bool ProductUsable(const TPurchaseCatalogItem& AProduct, const TPurchaseCatalogKinds& AKinds)
{
    return AProduct.Active && AProduct.Kind != TPurchaseCatalogKind::pkSet && AKinds.count(AProduct.Kind) > 0;
}

// The rate code as the list of codes spells it, empty when it is none of them.
QString CanonicalVatRate(const QString& ARate)
{
    for (const QString& code : VatRateCodes())
        if (code.compare(ARate.trimmed(), Qt::CaseInsensitive) == 0)
            return code;
    return QString();
}

// The item a link names, when it is in the list and usable for the line.
int ProductOfLinks(const QList<TPurchaseProductLink>& ALinks, const QList<TPurchaseCatalogItem>& AProducts, const TPurchaseCatalogKinds& AKinds,
                   const QString& AKey, bool AByCode)
{
    for (const TPurchaseProductLink& link : ALinks) {
        const QString key = AByCode ? ProductCodeKey(link.Code) : NormalizeWhitespace(link.Name);
        if (!SameNonEmptyText(AKey, key))
            continue;
        // A link to an item that is absent or unusable is passed over and the search goes on: with
        // links to inactive item 5 and then active item 8, item 8 is found.
        const int index = IndexOfCatalogItem(AProducts, link.ProductId);
        if (index >= 0 && ProductUsable(AProducts[index], AKinds))
            return index;
    }
    return -1;
}

} // namespace

QString TPurchaseCatalogItem::Caption() const
{
    return Code.isEmpty() ? Name : Code + QLatin1Char(' ') + Name;
}

void SetPurchaseProductCatalog(std::shared_ptr<IPurchaseProductCatalog> ACatalog)
{
    std::lock_guard lock(ProductSlotMutex());
    ProductSlot() = std::move(ACatalog);
}

std::shared_ptr<IPurchaseProductCatalog> PurchaseProductCatalog()
{
    // The copied pointer shares ownership, so the catalogue outlives a clearing of the slot for as
    // long as the caller holds it.
    std::lock_guard lock(ProductSlotMutex());
    return ProductSlot();
}

int IndexOfCatalogItem(const QList<TPurchaseCatalogItem>& AProducts, int AId)
{
    for (int i = 0; i < AProducts.size(); ++i)
        if (AProducts[i].Id == AId)
            return i;
    return -1;
}

// Compares codes as written apart from case: "AB 12" and "AB12" are different here, unlike under
// ProductCodeKey.
int IndexOfCatalogItemCode(const QList<TPurchaseCatalogItem>& AProducts, const QString& ACode)
{
    for (int i = 0; i < AProducts.size(); ++i)
        if (AProducts[i].Code.compare(ACode, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TPurchaseCatalogItem NewPurchaseCatalogItem(int ACompanyId, TPurchaseCatalogKind AKind)
{
    TPurchaseCatalogItem p;
    p.CompanyId = ACompanyId;
    p.Kind = AKind;
    p.UnitName = AKind == TPurchaseCatalogKind::pkGoods ? QStringLiteral("szt.") : AKind == TPurchaseCatalogKind::pkService ? QStringLiteral("usł.") : QStringLiteral("kpl.");
    p.VatRate = QStringLiteral("23");
    p.Active = true;
    return p;
}

TPurchaseCatalogKinds ProductKindsForLineUse(TPurchaseLineUse AUse)
{
    switch (AUse) {
    case TPurchaseLineUse::pluGoods:
        return {TPurchaseCatalogKind::pkGoods};
    case TPurchaseLineUse::pluFixedAsset:
    case TPurchaseLineUse::pluIntangible:
        return {};
    default:
        return {TPurchaseCatalogKind::pkGoods, TPurchaseCatalogKind::pkService};
    }
}

bool CandidateKindForLineUse(TPurchaseLineUse AUse, TPurchaseCatalogKind& AKind)
{
    // On false AKind keeps whatever the caller had in it.
    if (IsAssetLineUse(AUse))
        return false;
    // Uses other than goods become services here, although ProductKindsForLineUse lets such lines
    // link to goods as well.
    AKind = AUse == TPurchaseLineUse::pluGoods ? TPurchaseCatalogKind::pkGoods : TPurchaseCatalogKind::pkService;
    return true;
}

int FindProductForPurchaseLine(const TPurchaseLine& ALine, const QList<TPurchaseCatalogItem>& AProducts, const QList<TPurchaseProductLink>& ALinks)
{
    const TPurchaseCatalogKinds kinds = ProductKindsForLineUse(ALine.Use);
    if (kinds.empty() || ALine.FromAmounts)
        return -1;
    const QString code = ProductCodeKey(ALine.ProductCode);
    const QString name = NormalizeWhitespace(ALine.Name);
    // Links are tried before the catalogue, so a remembered link wins even over an item whose code
    // equals the line's. Names in links count only when no code link gave a usable item.
    int index = ProductOfLinks(ALinks, AProducts, kinds, code, true);
    if (index < 0)
        index = ProductOfLinks(ALinks, AProducts, kinds, name, false);
    if (index >= 0)
        return index;
    if (!code.isEmpty())
        for (int i = 0; i < AProducts.size(); ++i) {
            const TPurchaseCatalogItem& p = AProducts[i];
            // The item's GTIN is compared as stored with the line's space-free code, so a GTIN
            // kept with spaces does not match.
            if (ProductUsable(p, kinds) && (SameNonEmptyText(code, ProductCodeKey(p.Code)) || (!p.Gtin.isEmpty() && p.Gtin == code)))
                return i;
        }
    if (!name.isEmpty())
        for (int i = 0; i < AProducts.size(); ++i)
            if (ProductUsable(AProducts[i], kinds) && SameNonEmptyText(name, NormalizeWhitespace(AProducts[i].Name)))
                return i;
    return -1;
}

int MatchPurchaseLineProducts(TPurchaseInvoice& AInvoice, const QList<TPurchaseCatalogItem>& AProducts, const QList<TPurchaseProductLink>& ALinks)
{
    int linked = 0;
    for (TPurchaseLine& line : AInvoice.Lines) {
        // Existing links are kept, which makes a repeated call harmless to them; only new links
        // are counted.
        if (line.ProductId != 0)
            continue;
        const int index = FindProductForPurchaseLine(line, AProducts, ALinks);
        if (index >= 0) {
            line.ProductId = AProducts[index].Id;
            ++linked;
        }
    }
    return linked;
}

QList<TPurchaseProductCandidate> PurchaseProductCandidates(const QList<TPurchaseInvoice>& AInvoices, const QList<TPurchaseCatalogItem>& AProducts)
{
    QList<TPurchaseProductCandidate> result;
    for (int i = 0; i < AInvoices.size(); ++i) {
        const QList<TPurchaseLine>& lines = AInvoices[i].Lines;
        for (int j = 0; j < lines.size(); ++j) {
            const TPurchaseLine& line = lines[j];
            TPurchaseCatalogKind kind = TPurchaseCatalogKind::pkGoods;
            if (line.ProductId != 0 || line.FromAmounts || !CandidateKindForLineUse(line.Use, kind))
                continue;
            const QString name = NormalizeWhitespace(line.Name);
            // No supplier links are passed, so a line that only a link would match is still listed
            // unless it was linked beforehand.
            if (name.isEmpty() || FindProductForPurchaseLine(line, AProducts, {}) >= 0)
                continue;
            const TPurchaseCatalogKinds kinds = ProductKindsForLineUse(line.Use);
            const QString code = ProductCodeKey(line.ProductCode);
            bool duplicate = false;
            for (const TPurchaseProductCandidate& c : result) {
                const TPurchaseLine& other = AInvoices[c.InvoiceIndex].Lines[c.LineIndex];
                // An earlier candidate covers this line only if the item it would become is of a
                // kind the line may link to. A goods candidate covers a later line of a general
                // use with the same name, but a service candidate does not cover a later goods
                // line, which gets its own entry.
                if (kinds.count(c.Kind)
                    && (SameNonEmptyText(name, NormalizeWhitespace(other.Name)) || SameNonEmptyText(code, ProductCodeKey(other.ProductCode)))) {
                    duplicate = true;
                    break;
                }
            }
            if (!duplicate)
                result << TPurchaseProductCandidate{i, j, kind};
        }
    }
    return result;
}

QString ProductCandidatesText(const QList<TPurchaseInvoice>& AInvoices, const QList<TPurchaseProductCandidate>& ACandidates,
                              int AMaxNames)
{
    // With five candidates and a limit of 2 the text has two names and " i 3 innych"; a limit of 0
    // is raised to 1. No candidates give an empty text.
    const int limit = std::max(AMaxNames, 1);
    const int shown = std::min(limit, static_cast<int>(ACandidates.size()));
    QStringList names;
    for (int i = 0; i < shown; ++i) {
        const TPurchaseProductCandidate& c = ACandidates[i];
        names << QStringLiteral("„") + NormalizeWhitespace(AInvoices[c.InvoiceIndex].Lines[c.LineIndex].Name) + QStringLiteral("”");
    }
    QString text = names.join(QStringLiteral(", "));
    if (ACandidates.size() > shown)
        text += Format(QStringLiteral(" i %d innych"), static_cast<int>(ACandidates.size()) - shown);
    return text;
}

TPurchaseProductsResult AddPurchaseLinesToProducts(const std::shared_ptr<IPurchaseProductCatalog>& ACatalog,
                                                   QList<TPurchaseInvoice>& AInvoices, const QList<TPurchaseProductCandidate>& ACandidates,
                                                   QList<TPurchaseCatalogItem>& AProducts)
{
    TPurchaseProductsResult r;
    if (!ACatalog)
        return r;
    for (const TPurchaseProductCandidate& c : ACandidates) {
        const TPurchaseInvoice& invoice = AInvoices[c.InvoiceIndex];
        const TPurchaseLine& line = invoice.Lines[c.LineIndex];
        // AProducts grows during the loop, so the test is repeated here: a candidate covered by an
        // item just created is skipped and gets its link in the final pass.
        if (FindProductForPurchaseLine(line, AProducts, {}) >= 0)
            continue;
        TPurchaseCatalogItem item = ProductFromPurchaseLine(line, invoice, ACatalog->CompanyId(), c.Kind, AProducts, ACatalog->NextCode(c.Kind));
        try {
            // The item starts with Id 0, which in a line means no link, so the linking pass relies
            // on Save filling in the Id through its reference. That is why the item joins the
            // lists only afterwards.
            ACatalog->Save(item);
        } catch (const EPurchaseCatalogError& e) {
            // A refused item is reported and the rest go on. Any other exception leaves the
            // function before the lines are linked, while items saved so far stay saved.
            r.Errors << Format(QStringLiteral("%s: %s"), item.Name, e.Message());
            continue;
        }
        AProducts << item;
        r.Added << item;
    }
    // Goes through all lines of all invoices, not just the candidates, so Linked can exceed the
    // number of items added. The links are set in memory only; the invoices are not stored here.
    for (TPurchaseInvoice& invoice : AInvoices)
        r.Linked += MatchPurchaseLineProducts(invoice, AProducts, {});
    return r;
}

TPurchaseCatalogItem ProductFromPurchaseLine(const TPurchaseLine& ALine, const TPurchaseInvoice& AInvoice, int ACompanyId, TPurchaseCatalogKind AKind,
                                 const QList<TPurchaseCatalogItem>& AProducts, const QString& ACode)
{
    TPurchaseCatalogItem p = NewPurchaseCatalogItem(ACompanyId, AKind);
    const QString ownCode = NormalizeWhitespace(ALine.ProductCode);
    // The line's own code is taken only if it has at most 50 characters and no item uses it yet;
    // otherwise ACode is used.
    p.Code = !ownCode.isEmpty() && ownCode.size() <= 50 && IndexOfCatalogItemCode(AProducts, ownCode) < 0 ? ownCode : ACode;
    const QString codeKey = ProductCodeKey(ALine.ProductCode);
    if (!codeKey.isEmpty() && codeKey.size() <= 20 && IsValidGtin(codeKey))
        p.Gtin = codeKey;
    p.Name = NormalizeWhitespace(ALine.Name).left(512);
    const QString unit = NormalizeWhitespace(ALine.UnitName);
    // A line without a unit keeps the default NewPurchaseCatalogItem gave for the kind; likewise
    // an unknown rate below leaves "23".
    if (!unit.isEmpty())
        p.UnitName = unit.left(20);
    const QString rate = CanonicalVatRate(ALine.Rate);
    if (!rate.isEmpty())
        p.VatRate = rate;
    double price = ALine.UnitNetPrice;
    // Without a unit price it is derived from the net amount: 100.00 for 8 pieces gives 12.5. The
    // quantity test avoids dividing by zero.
    if (price == 0 && ALine.Quantity != 0)
        price = ALine.Net.ToDouble() / ALine.Quantity;
    // The catalogue price is in the home currency, so 12.5 at a rate of 4.30 becomes 53.75.
    if (AInvoice.IsForeignCurrency() && AInvoice.ExchangeRate > 0)
        price *= AInvoice.ExchangeRate;
    // A zero, negative or too large price leaves PurchasePrice at its default instead of failing
    // the item.
    if (price > 0 && price <= 99999999.99)
        p.PurchasePrice = Currency::FromDouble(RoundTo(price, -4, TRoundingMode::HalfAwayFromZero));
    return p;
}

void ApplyProductToPurchaseLine(const TPurchaseCatalogItem& AProduct, const TPurchaseInvoice& AInvoice, TPurchaseLine& ALine)
{
    // Set before the early return, so an item with Id 0 unlinks the line and leaves its other
    // fields alone.
    ALine.ProductId = AProduct.Id;
    if (AProduct.Id == 0 || ALine.SourceLine != 0)
        return;
    ALine.Name = AProduct.Name;
    ALine.ProductCode = AProduct.Code;
    if (!AProduct.UnitName.isEmpty())
        ALine.UnitName = AProduct.UnitName;
    bool recompute = false;
    // An item with an unknown rate code leaves the line's rate as it is. A changed rate makes the
    // line's VAT stale, hence the recompute.
    if (IsVatRateCode(AProduct.VatRate) && AProduct.VatRate != ALine.Rate) {
        ALine.Rate = AProduct.VatRate;
        recompute = true;
    }
    // Fills only a missing price. The division reverses the conversion in ProductFromPurchaseLine:
    // 53.75 at a rate of 4.30 gives 12.5.
    if (ALine.UnitNetPrice == 0 && AProduct.PurchasePrice > Currency()) {
        const double divisor = AInvoice.IsForeignCurrency() && AInvoice.ExchangeRate > 0 ? AInvoice.ExchangeRate : 1.0;
        ALine.UnitNetPrice = RoundTo(AProduct.PurchasePrice.ToDouble() / divisor, -4, TRoundingMode::HalfAwayFromZero);
        if (ALine.Quantity == 0)
            ALine.Quantity = 1;
        // A net amount already present is kept. Otherwise 3 pieces at 12.5 give 37.50; the
        // quantity was raised from 0 to 1 above so that the product is not zero.
        if (ALine.Net.IsZero()) {
            ALine.Net = Currency::FromDouble(RoundTo(ALine.Quantity * ALine.UnitNetPrice, -2, TRoundingMode::HalfAwayFromZero));
            recompute = true;
        }
    }
    if (recompute) {
        ALine.Vat = VatOfNet(ALine.Net, ALine.Rate);
        // The old VatPln belonged to the former VAT, so it is reset and not left beside the new
        // figure.
        ALine.VatPln = Currency();
    }
}

// Unlike ProductOfLinks this does not look at the catalogue: the first matching link's id is
// returned even if that item is inactive or gone. All codes are tried before any name.
int LinkedProductId(const TPurchaseLine& ALine, const QList<TPurchaseProductLink>& ALinks)
{
    const QString code = ProductCodeKey(ALine.ProductCode);
    for (const TPurchaseProductLink& link : ALinks)
        if (SameNonEmptyText(code, ProductCodeKey(link.Code)))
            return link.ProductId;
    const QString name = NormalizeWhitespace(ALine.Name);
    for (const TPurchaseProductLink& link : ALinks)
        if (SameNonEmptyText(name, NormalizeWhitespace(link.Name)))
            return link.ProductId;
    return 0;
}

bool ChangedLineProducts(const TPurchaseInvoice& AOriginal, const TPurchaseInvoice& AEdited, QList<int>& APositions,
                         QList<int>& AProductIds)
{
    // Cleared first, so a false result comes with both lists empty.
    APositions.clear();
    AProductIds.clear();
    for (int i = 0; i < AEdited.Lines.size(); ++i) {
        const TPurchaseLine& edited = AEdited.Lines[i];
        if (edited.Id == 0 || i >= AOriginal.Lines.size())
            continue;
        const TPurchaseLine& original = AOriginal.Lines[i];
        // If an inserted or deleted line shifted the rest, the ids at one index differ and those
        // lines are not reported.
        if (original.Id == edited.Id && original.ProductId != edited.ProductId) {
            // The two lists run in parallel: entry n of one belongs to entry n of the other. A
            // product id of 0 reports a removed link.
            APositions << edited.Position;
            AProductIds << edited.ProductId;
        }
    }
    return !APositions.isEmpty();
}
