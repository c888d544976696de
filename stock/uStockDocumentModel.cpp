/*
 * Classifies, captions, normalizes and checks stock documents and lines held as plain values, with
 * no database access. A constant table supplies each kind's symbol, name, sign and two flags; Kind
 * and Source together decide which document predicates hold, and captions and validation build on
 * those predicates. Validation stops at the first broken rule and reports it as a message, an
 * empty message meaning valid. Line helpers work on signed base-unit quantities, so plain sums net
 * incoming against outgoing. Validation normalizes only its own copy, so a caller that wants the
 * cleaned values has to call NormalizeStockDocument itself.
 */
#include "stock/uStockDocumentModel.h"

#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

// One row of fixed facts per kind. Sign is 1 for incoming, -1 for outgoing and 0 for the assembly
// kinds, which have no single direction. Manual tells whether a user may enter lines.
struct TKindInfo {
    const char16_t* Symbol;
    const char16_t* Name;
    int Sign;
    bool Manual;
    bool PurchasePriced;
};

// The ordinal of the kind is the row index and is not range-checked, so the rows must stay in the
// order of TStockDocumentKind and a new kind needs its row at the same position. The transfer row
// has sign 1, in line with VisibleStockLines, which hides the slrTransferOut lines.
const TKindInfo& KindInfo(TStockDocumentKind AKind)
{
    static const TKindInfo infos[] = {
        {u"PW", u"Przyjęcie wewnętrzne", 1, true, true},
        {u"RW", u"Rozchód wewnętrzny", -1, true, false},
        {u"PZ", u"Przyjęcie z zakupu", 1, true, true},
        {u"WZ", u"Wydanie ze sprzedaży", -1, true, false},
        {u"KPL", u"Kompletacja", 0, false, false},
        {u"DKP", u"Dekompletacja", 0, false, false},
        {u"MM", u"Przesunięcie międzymagazynowe", 1, true, false},
    };
    return infos[static_cast<int>(AKind)];
}

} // namespace

// Shifts the ordinal by one, so sdkReceipt is stored as 1 and sdkTransfer as 7, and 0 is never a
// valid code.
int StockDocumentKindCode(TStockDocumentKind AKind)
{
    return static_cast<int>(AKind) + 1;
}

// Inverse of StockDocumentKindCode. A code outside 1 to 7 gives sdkReceipt rather than an error,
// and the upper bound has to grow with the enum.
TStockDocumentKind StockDocumentKindFromCode(int ACode)
{
    return ACode >= 1 && ACode <= 7 ? static_cast<TStockDocumentKind>(ACode - 1) : TStockDocumentKind::sdkReceipt;
}

QString StockDocumentKindSymbol(TStockDocumentKind AKind)
{
    return QString::fromUtf16(KindInfo(AKind).Symbol);
}

QString StockDocumentKindName(TStockDocumentKind AKind)
{
    return QString::fromUtf16(KindInfo(AKind).Name);
}

int StockDocumentKindSign(TStockDocumentKind AKind)
{
    return KindInfo(AKind).Sign;
}

// False for assembly and disassembly; ValidateStockLine uses this to refuse typed lines on them.
bool HasManualLines(TStockDocumentKind AKind)
{
    return KindInfo(AKind).Manual;
}

bool IsAssemblyKind(TStockDocumentKind AKind)
{
    return AKind == TStockDocumentKind::sdkAssembly || AKind == TStockDocumentKind::sdkDisassembly;
}

// True for internal receipts (PW) and purchases (PZ). A transfer has an incoming sign too, yet is
// not priced this way.
bool IsPurchasePricedKind(TStockDocumentKind AKind)
{
    return KindInfo(AKind).PurchasePriced;
}

int StockSourceCode(TStockSource ASource)
{
    return static_cast<int>(ASource);
}

// Unlike kinds and roles, sources are stored without a shift, so code 0 is a real value here;
// anything outside 0 to 7 also reads as ssNone.
TStockSource StockSourceFromCode(int ACode)
{
    return ACode >= 0 && ACode <= 7 ? static_cast<TStockSource>(ACode) : TStockSource::ssNone;
}

// The name is empty for ssNone and for a value outside the enum, so callers that build a sentence
// from it have to allow for that.
QString StockSourceName(TStockSource ASource)
{
    switch (ASource) {
    case TStockSource::ssNone: break;
    case TStockSource::ssSalesInvoice: return QStringLiteral("Faktura sprzedaży");
    case TStockSource::ssPurchaseInvoice: return QStringLiteral("Faktura zakupu");
    case TStockSource::ssStockCount: return QStringLiteral("Spis z natury");
    case TStockSource::ssFiscalReceipt: return QStringLiteral("Paragon");
    case TStockSource::ssFiscalReport: return QStringLiteral("Raport dobowy");
    case TStockSource::ssInventory: return QStringLiteral("Inwentaryzacja");
    case TStockSource::ssDelivery: return QStringLiteral("Dostawa (bez faktury)");
    }
    return QString();
}

int StockLineRoleCode(TStockLineRole ARole)
{
    return static_cast<int>(ARole) + 1;
}

// An unknown code reads as an ordinary item line.
TStockLineRole StockLineRoleFromCode(int ACode)
{
    return ACode >= 1 && ACode <= 3 ? static_cast<TStockLineRole>(ACode - 1) : TStockLineRole::slrItem;
}

TStockParty TStockParty::Make(int AId, const QString& AName, const QString& ATaxId)
{
    return {AId, AName.trimmed(), ATaxId.trimmed()};
}

QString TStockParty::Caption() const
{
    return TaxId.isEmpty() ? Name : Format(QStringLiteral("%s (NIP %s)"), Name, TaxId);
}

// The code is put in front only for a saved warehouse that has one, as in "SKLEP - Sklep". The
// main warehouse has id 0 and shows its name alone.
QString TWarehouse::Caption() const
{
    return Id != 0 && !Code.isEmpty() ? Code + QStringLiteral(" - ") + Name : Name;
}

// Active has to be set here because the struct defaults to inactive.
TWarehouse NewWarehouse(int ACompanyId)
{
    TWarehouse w;
    w.CompanyId = ACompanyId;
    w.Active = true;
    return w;
}

// The main warehouse is built in memory: its Id stays 0, the value by which documents and lines
// refer to it, and its name comes from the constant.
TWarehouse MainWarehouse(int ACompanyId)
{
    TWarehouse w = NewWarehouse(ACompanyId);
    w.Name = MainWarehouseName;
    return w;
}

int WarehouseCount(const TWarehouses& AWarehouses)
{
    return stockdetail::CountOf(AWarehouses);
}

int AppendWarehouse(TWarehouses& AWarehouses, const TWarehouse& AWarehouse)
{
    return stockdetail::AppendTo(AWarehouses, AWarehouse);
}

int IndexOfWarehouse(const TWarehouses& AWarehouses, int AId)
{
    return stockdetail::IndexWhere(AWarehouses, &TWarehouse::Id, AId);
}

// Id 0 is answered without searching the list. An id that the list does not hold gives the main
// warehouse's name as well, so this cannot be used to test whether a warehouse exists.
QString WarehouseName(const TWarehouses& AWarehouses, int AId)
{
    const int i = AId == 0 ? -1 : IndexOfWarehouse(AWarehouses, AId);
    return i < 0 ? MainWarehouseName : AWarehouses[i].Name;
}

// Returns the message of the first broken rule, or an empty string when the warehouse is valid.
// The limits apply to trimmed copies, so a code of 20 characters with spaces around it passes, and
// the caller's record still holds the spaces.
QString ValidateWarehouse(const TWarehouse& AWarehouse)
{
    const QString code = AWarehouse.Code.trimmed();
    const QString name = AWarehouse.Name.trimmed();
    const QString description = AWarehouse.Description.trimmed();
    if (code.isEmpty())
        return QStringLiteral("Podaj skrót magazynu (np. SKLEP).");
    if (code.size() > 20)
        return Format(QStringLiteral("Skrót magazynu może mieć najwyżej %d znaków."), 20);
    if (name.isEmpty())
        return QStringLiteral("Podaj nazwę magazynu.");
    if (name.size() > 100)
        return Format(QStringLiteral("Nazwa magazynu może mieć najwyżej %d znaków."), 100);
    // Id 0 is shown under this name, so another warehouse bearing it could not be told apart on
    // screen.
    if (SameTextLatinCase(name, MainWarehouseName))
        return QStringLiteral("Nazwa „Magazyn główny” jest zarezerwowana dla magazynu głównego.");
    if (description.size() > 500)
        return Format(QStringLiteral("Opis magazynu może mieć najwyżej %d znaków."), 500);
    return QString();
}

// Drops the time of day and takes Year from the date. Sequence stays 0, which marks the document
// as not yet numbered.
TStockDocument NewStockDocument(int ACompanyId, TStockDocumentKind AKind, TDateTime ADate)
{
    TStockDocument d;
    d.CompanyId = ACompanyId;
    d.Kind = AKind;
    d.Date = DateOf(ADate);
    // Year is a stored copy: code that later changes Date has to set it again, as
    // NormalizeStockDocument does not.
    d.Year = stockdetail::YearOfDate(d.Date);
    return d;
}

// Gives for example "PZ 12/2024", or "PZ (nowy)" while Sequence is below 1.
QString StockDocumentNumber(const TStockDocument& ADocument)
{
    const QString symbol = StockDocumentKindSymbol(ADocument.Kind);
    if (ADocument.Sequence < 1)
        return symbol + QStringLiteral(" (nowy)");
    return Format(QStringLiteral("%s %d/%d"), symbol, ADocument.Sequence, ADocument.Year);
}

// Retail issues are tested first because they are external issues as well and would otherwise get
// the general caption. Kinds and sources with no special case, such as a sale from a sales
// invoice, fall back to the name of the kind.
QString TStockDocument::KindCaption() const
{
    if (IsRetailIssue())
        return Source == TStockSource::ssFiscalReceipt ? QStringLiteral("Wydanie do paragonu") : QStringLiteral("Wydanie do raportu dobowego");
    if (IsExternalIssue())
        return QStringLiteral("Wydanie zewnętrzne");
    if (IsDeliveryReceipt())
        return QStringLiteral("Przyjęcie z dostawy");
    return StockDocumentKindName(Kind);
}

// A sale that did not come from a sales invoice: entered without a source, or made from a fiscal
// receipt or a fiscal report. Such an issue needs a named recipient, and it can get an invoice
// later.
bool TStockDocument::IsExternalIssue() const
{
    return Kind == TStockDocumentKind::sdkSale
           && (Source == TStockSource::ssNone || Source == TStockSource::ssFiscalReceipt || Source == TStockSource::ssFiscalReport);
}

bool TStockDocument::IsRetailIssue() const
{
    return Kind == TStockDocumentKind::sdkSale && (Source == TStockSource::ssFiscalReceipt || Source == TStockSource::ssFiscalReport);
}

// The invoice here was attached after the issue; for a sale made from an invoice IsExternalIssue
// is already false, whatever InvoiceId holds.
bool TStockDocument::IsInvoicedIssue() const
{
    return IsExternalIssue() && InvoiceId != 0;
}

bool TStockDocument::IsPurchaseReceipt() const
{
    return Kind == TStockDocumentKind::sdkPurchase && Source == TStockSource::ssPurchaseInvoice;
}

bool TStockDocument::IsDeliveryReceipt() const
{
    return Kind == TStockDocumentKind::sdkPurchase && Source == TStockSource::ssDelivery;
}

// Stock counts and inventories lock a document of any kind, a sales invoice only a sale. Purchase
// receipts are not included: they have their own predicate and text.
bool TStockDocument::IsSourceLocked() const
{
    return Source == TStockSource::ssStockCount || Source == TStockSource::ssInventory
           || (Kind == TStockDocumentKind::sdkSale && Source == TStockSource::ssSalesInvoice);
}

// Meant for a document whose IsSourceLocked is true. Counts and inventories are handled first, and
// everything else gets the sales invoice text, even a document that is not locked.
QString TStockDocument::SourceLockText() const
{
    const QString number = StockDocumentNumber(*this);
    if (Source == TStockSource::ssStockCount)
        return Format(QStringLiteral("Dokument %s powstał z rozliczenia spisu z natury (%s) - zmienia się i jest usuwany razem z rozliczeniem spisu."),
                      number, SourceNumber);
    if (Source == TStockSource::ssInventory)
        return Format(QStringLiteral("Dokument %s powstał z zamknięcia inwentaryzacji %s - usuwa go ponowne otwarcie inwentaryzacji."), number,
                      SourceNumber);
    return QStringLiteral("Wydanie ze sprzedaży zmienia się razem z fakturą sprzedaży.");
}

// Reads InvoiceNumber, so it makes sense only when IsInvoicedIssue holds.
QString TStockDocument::InvoicedIssueText() const
{
    return Format(QStringLiteral("Do wydania %s wystawiono fakturę %s - wydanie rozlicza faktura, zmiany przez jej korektę (zwrot towaru) albo po anulowaniu faktury."),
                  StockDocumentNumber(*this), InvoiceNumber);
}

// Names the invoice from SourceNumber, because a purchase receipt has the invoice as its source. A
// delivery receipt keeps a later invoice in PurchaseInvoiceNumber instead.
QString TStockDocument::PurchaseReceiptText() const
{
    return Format(QStringLiteral("Dokument %s powstał z faktury zakupu %s - pozycje, datę i numer faktury zmienia ponowne przyjęcie faktury (lista dokumentów: „Przyjęcie z zakupu (PZ)...”, zaznaczenie pozycji faktury)."),
                  StockDocumentNumber(*this), SourceNumber);
}

// Returns a cleaned copy and leaves the argument alone. The date loses its time, the texts get
// normalized spacing.
TStockDocument NormalizeStockDocument(const TStockDocument& ADocument)
{
    TStockDocument d = ADocument;
    d.Date = DateOf(d.Date);
    d.Description = NormalizeWhitespace(d.Description);
    d.SourceNumber = NormalizeWhitespace(d.SourceNumber);
    d.Party.Name = NormalizeWhitespace(d.Party.Name);
    d.Party.TaxId = NormalizeWhitespace(d.Party.TaxId);
    // Only external issues and purchases keep a party. A party typed on, say, an internal issue
    // (RW) is dropped here, as is one on a sale made from a sales invoice.
    if (!d.IsExternalIssue() && d.Kind != TStockDocumentKind::sdkPurchase)
        d.Party = TStockParty();
    return d;
}

int StockDocumentCount(const TStockDocuments& ADocuments)
{
    return stockdetail::CountOf(ADocuments);
}

int AppendStockDocument(TStockDocuments& ADocuments, const TStockDocument& ADocument)
{
    return stockdetail::AppendTo(ADocuments, ADocument);
}

int IndexOfStockDocument(const TStockDocuments& ADocuments, int AId)
{
    return stockdetail::IndexWhere(ADocuments, &TStockDocument::Id, AId);
}

// Checks the header only; the lines go through ValidateStockLine. It works on a normalized copy,
// so a description of spaces counts as empty and a stray party on a kind that has none raises no
// error.
TStockValidationResult ValidateStockDocument(const TStockDocument& ADocument)
{
    using F = TStockField;
    const TStockDocument d = NormalizeStockDocument(ADocument);
    const auto fail = [](F AField, const QString& AMessage) { return TStockValidationResult::Make(AField, AMessage); };
    // Applies to new documents alone: a saved purchase receipt made from an invoice has an Id and
    // may pass through here again.
    if (d.Id == 0 && d.Kind == TStockDocumentKind::sdkPurchase && d.Source != TStockSource::ssDelivery)
        return fail(F::sfNone, QStringLiteral("Przyjęcie z zakupu (PZ) powstaje tylko z faktury zakupu programu (lista dokumentów: „Przyjęcie z zakupu (PZ)...”) - towar przyjmowany bez faktury wprowadź przyjęciem wewnętrznym (PW)."));
    if (d.IsDeliveryReceipt()) {
        if (d.Party.Name.isEmpty())
            return fail(F::sfParty, QStringLiteral("Podaj dostawcę przyjęcia z dostawy (PZ bez faktury)."));
        if (d.Party.Name.size() > 512)
            return fail(F::sfParty, Format(QStringLiteral("Nazwa dostawcy może mieć najwyżej %d znaków."), 512));
        if (d.Party.TaxId.size() > 50)
            return fail(F::sfParty, Format(QStringLiteral("Identyfikator dostawcy może mieć najwyżej %d znaków."), 50));
    }
    // A date of 0 means not entered. It is tested before the year so that the user is asked for a
    // date instead of being told that it is invalid.
    if (d.Date == 0)
        return fail(F::sfDate, QStringLiteral("Podaj datę dokumentu."));
    const int year = stockdetail::YearOfDate(d.Date);
    // Both ends are allowed: 2000 and 2100 pass.
    if (year < 2000 || year > 2100)
        return fail(F::sfDate, QStringLiteral("Data dokumentu jest nieprawidłowa."));
    if (d.Description.size() > 500)
        return fail(F::sfDescription, Format(QStringLiteral("Opis dokumentu może mieć najwyżej %d znaków."), 500));
    if (d.SourceNumber.size() > 256)
        return fail(F::sfSourceNumber, Format(QStringLiteral("Numer faktury może mieć najwyżej %d znaków."), 256));
    if (d.IsExternalIssue()) {
        if (d.Party.Name.isEmpty())
            return fail(F::sfParty, QStringLiteral("Podaj odbiorcę wydania zewnętrznego (kontrahenta)."));
        if (d.Party.Name.size() > 512)
            return fail(F::sfParty, Format(QStringLiteral("Nazwa odbiorcy może mieć najwyżej %d znaków."), 512));
        if (d.Party.TaxId.size() > 50)
            return fail(F::sfParty, Format(QStringLiteral("Identyfikator odbiorcy może mieć najwyżej %d znaków."), 50));
    }
    // Comparing the two ids also catches a new transfer, where both are still 0. A target of 0 is
    // valid when the source is another warehouse, since 0 is the main one.
    if (d.Kind == TStockDocumentKind::sdkTransfer && d.TargetWarehouseId == d.WarehouseId)
        return fail(F::sfTargetWarehouse, QStringLiteral("Wybierz magazyn docelowy przesunięcia - inny niż magazyn źródłowy."));
    if (d.Kind != TStockDocumentKind::sdkTransfer && d.TargetWarehouseId != 0)
        return fail(F::sfTargetWarehouse, QStringLiteral("Magazyn docelowy podaje się tylko w przesunięciu (MM)."));
    return {};
}

// Signed like the quantity and rounded to two places: -3 at 2.50 gives -7.50.
Currency TStockLine::Value() const
{
    return MultiplyRounded(Quantity, Price, 2);
}

// Together with OutcomeQuantity this splits the signed quantity into two non-negative columns: -3
// gives income 0 and outcome 3.
Currency TStockLine::IncomeQuantity() const
{
    return stockdetail::IsPositive(Quantity) ? Quantity : Currency();
}

Currency TStockLine::OutcomeQuantity() const
{
    return Quantity < Currency() ? -Quantity : Currency();
}

// Falls back to 1 when the line has no unit of its own, so LineQuantity and LinePrice can convert
// without a special case.
Currency TStockLine::UnitFactor() const
{
    return stockdetail::HasLineUnit(LineUnit, Factor) ? Factor : Currency::FromInt(1);
}

QString TStockLine::EffectiveUnit() const
{
    return stockdetail::HasLineUnit(LineUnit, Factor) ? LineUnit : UnitName;
}

// Quantity and Price stay in base units. This and LinePrice derive the figures in the line's unit
// through the same factor, so the two match the unit that EffectiveUnit shows.
Currency TStockLine::LineQuantity() const
{
    return FromBaseQuantity(Quantity, UnitFactor());
}

Currency TStockLine::LinePrice() const
{
    return ToUnitPrice(Price, UnitFactor());
}

// AQuantity must already carry its sign. Position, warehouse and unit keep their defaults, so the
// line belongs to the main warehouse and the base unit until the caller says otherwise.
TStockLine MakeStockLine(int AProductId, Currency AQuantity, Currency APrice, TStockLineRole ARole)
{
    TStockLine l;
    l.ProductId = AProductId;
    l.Quantity = AQuantity;
    l.Price = APrice;
    l.Role = ARole;
    return l;
}

int StockLineCount(const TStockLines& ALines)
{
    return stockdetail::CountOf(ALines);
}

int AppendStockLine(TStockLines& ALines, const TStockLine& ALine)
{
    return stockdetail::AppendTo(ALines, ALine);
}

int IndexOfStockLine(const TStockLines& ALines, int AId)
{
    return stockdetail::IndexWhere(ALines, &TStockLine::Id, AId);
}

void DeleteStockLine(TStockLines& ALines, int AIndex)
{
    stockdetail::DeleteAt(ALines, AIndex);
}

// Nets the signed quantities over all warehouses: 5 entering one warehouse and 5 leaving another
// give 0. Use SumProductWarehouseQuantity for the change in a single warehouse.
Currency SumProductQuantity(const TStockLines& ALines, int AProductId)
{
    return stockdetail::SumOf(ALines, [&](const TStockLine& l) { return l.ProductId == AProductId ? l.Quantity : Currency(); });
}

Currency SumProductWarehouseQuantity(const TStockLines& ALines, int AProductId, int AWarehouseId)
{
    return stockdetail::SumOf(
        ALines, [&](const TStockLine& l) { return l.ProductId == AProductId && l.WarehouseId == AWarehouseId ? l.Quantity : Currency(); });
}

// Returns copies in their original order without the transfer-out lines, so changes to the result
// do not reach the document and its indexes may differ from those in ALines.
TStockLines VisibleStockLines(const TStockLines& ALines)
{
    TStockLines result;
    for (const TStockLine& l : ALines)
        if (l.Role != TStockLineRole::slrTransferOut)
            result.append(l);
    return result;
}

// Distinct ids in the order of first appearance, so callers can handle each product once.
QList<int> StockLineProductIds(const TStockLines& ALines)
{
    QList<int> ids;
    for (const TStockLine& l : ALines)
        if (!ids.contains(l.ProductId))
            ids.append(l.ProductId);
    return ids;
}

// Adds line values already rounded to two places, so the total agrees with the lines as shown.
Currency StockLinesIncomeValue(const TStockLines& ALines)
{
    return stockdetail::SumOf(ALines, [](const TStockLine& l) { return stockdetail::IsPositive(l.Quantity) ? l.Value() : Currency(); });
}

// Outgoing lines have negative values, and the minus turns the sum positive: -3 at 2.50 and -1 at
// 4.00 give 11.50.
Currency StockLinesOutcomeValue(const TStockLines& ALines)
{
    return -stockdetail::SumOf(ALines, [](const TStockLine& l) { return l.Quantity < Currency() ? l.Value() : Currency(); });
}

// Rewrites all positions as 1, 2, 3 in list order, which closes the gaps left by DeleteStockLine.
void NumberStockLines(TStockLines& ALines)
{
    for (qsizetype i = 0; i < ALines.size(); ++i)
        ALines[i].Position = static_cast<int>(i) + 1;
}

// The document is checked first, then the product, then the numbers, so the message names the
// earliest obstacle. The header of the document is not validated here.
TStockValidationResult ValidateStockLine(const TStockDocument& ADocument, const TProduct& AProduct, Currency AQuantity, Currency APrice)
{
    using F = TStockField;
    const auto fail = [](F AField, const QString& AMessage) { return TStockValidationResult::Make(AField, AMessage); };
    if (!HasManualLines(ADocument.Kind))
        return fail(F::sfNone, Format(QStringLiteral("Pozycje dokumentu „%s” tworzy program - nie wpisuje się ich ręcznie."),
                                      StockDocumentKindName(ADocument.Kind)));
    if (AProduct.Id == 0)
        return fail(F::sfProduct, QStringLiteral("Wybierz towar z kartoteki."));
    if (AProduct.CompanyId != ADocument.CompanyId)
        return fail(F::sfProduct, QStringLiteral("Towar musi pochodzić z kartoteki firmy dokumentu."));
    if (!IsGoodsKind(AProduct.Kind))
        return fail(F::sfProduct, Format(QStringLiteral("%s nie ma stanu magazynowego - na dokument magazynowy wybierz towar."),
                                         ProductKindName(AProduct.Kind)));
    // A minus is refused even for issues, although their stored lines are negative: the sign is
    // not the user's to type.
    if (AQuantity <= Currency())
        return fail(F::sfQuantity, QStringLiteral("Ilość musi być większa od zera."));
    if (AQuantity >= StockQuantityLimit)
        return fail(F::sfQuantity, QStringLiteral("Ilość jest zbyt duża."));
    // Zero is a valid price and so is StockMaxPrice itself, while a quantity equal to
    // StockQuantityLimit is refused above.
    if (APrice < Currency() || APrice > StockMaxPrice)
        return fail(F::sfPrice, QStringLiteral("Cena nie może być ujemna ani zbyt duża."));
    return {};
}

// Returns the first message, or an empty string when the product can be assembled in this
// quantity.
QString ValidateAssembly(const TProduct& AProduct, Currency AQuantity)
{
    if (AProduct.Id == 0)
        return QStringLiteral("Wybierz towar do kompletacji.");
    if (!IsGoodsKind(AProduct.Kind))
        return QStringLiteral("Kompletuje się tylko towary (zestaw sprzedaje się jako całość - bez kompletacji).");
    // At least one component must be goods. An empty list and a list of services alone both count
    // as having no recipe.
    if (std::none_of(AProduct.Components.begin(), AProduct.Components.end(),
                     [](const TProductComponent& c) { return IsGoodsKind(c.Kind); }))
        return Format(QStringLiteral("Towar %s nie ma receptury - dodaj składniki w oknie towaru (zakładka „Składniki”)."), AProduct.Caption());
    if (AQuantity <= Currency())
        return QStringLiteral("Ilość musi być większa od zera.");
    if (AQuantity >= StockQuantityLimit)
        return QStringLiteral("Ilość jest zbyt duża.");
    return QString();
}

// The braces fill the struct by position, so the order of its fields must match. The same holds
// for the other Make functions below.
TStockSourceItem MakeStockSourceItem(int AProductId, Currency AQuantity, Currency APrice, const QString& AUnitName)
{
    return {AProductId, AQuantity, APrice, AUnitName.trimmed()};
}

int StockSourceItemCount(const TStockSourceItems& AItems)
{
    return stockdetail::CountOf(AItems);
}

int AppendStockSourceItem(TStockSourceItems& AItems, const TStockSourceItem& AItem)
{
    return stockdetail::AppendTo(AItems, AItem);
}

TStockIssueItem TStockIssueItem::Make(int AProductId, Currency AQuantity, int ABatchLineId, const QString& AUnitName)
{
    return {AProductId, AQuantity, ABatchLineId, AUnitName};
}

int StockIssueItemCount(const TStockIssueItems& AItems)
{
    return stockdetail::CountOf(AItems);
}

int AppendStockIssueItem(TStockIssueItems& AItems, const TStockIssueItem& AItem)
{
    return stockdetail::AppendTo(AItems, AItem);
}

// Adds up all items of the product, whichever batch line each one names.
Currency IssueItemQuantity(const TStockIssueItems& AItems, int AProductId)
{
    return stockdetail::SumOf(AItems, [&](const TStockIssueItem& i) { return i.ProductId == AProductId ? i.Quantity : Currency(); });
}

TStockLineBatchSplit TStockLineBatchSplit::Make(Currency AQuantity, const QString& ABatch, TDateTime AExpiry)
{
    return {AQuantity, ABatch, AExpiry};
}

int BatchSplitCount(const TStockLineBatchSplits& ASplits)
{
    return stockdetail::CountOf(ASplits);
}

Currency BatchSplitQuantity(const TStockLineBatchSplits& ASplits)
{
    return stockdetail::SumOf(ASplits, [](const TStockLineBatchSplit& s) { return s.Quantity; });
}

int StockShortageCount(const TStockShortages& AShortages)
{
    return stockdetail::CountOf(AShortages);
}

int AppendStockShortage(TStockShortages& AShortages, const TStockShortage& AShortage)
{
    return stockdetail::AppendTo(AShortages, AShortage);
}

int StockMovementCount(const TStockMovements& AMovements)
{
    return stockdetail::CountOf(AMovements);
}

int AppendStockMovement(TStockMovements& AMovements, const TStockMovement& AMovement)
{
    return stockdetail::AppendTo(AMovements, AMovement);
}

TStockTurnoverMovement TStockTurnoverMovement::Make(int AProductId, int ADocumentId, TStockDocumentKind AKind, TDateTime ADate,
                                                    Currency AQuantity, Currency APrice, int AWarehouseId)
{
    return {AProductId, ADocumentId, AKind, ADate, AQuantity, APrice, AWarehouseId};
}

// Keeps the sign of the movement, so an outgoing one has a negative value.
Currency TStockTurnoverMovement::Value() const
{
    return MultiplyRounded(Quantity, Price, 2);
}

TStockCountItem MakeStockCountItem(int AProductId, Currency AQuantity, Currency APrice, int AWarehouseId)
{
    return {AProductId, AQuantity, APrice, AWarehouseId};
}

// Absolute amount: stock 10, counted 7 at 2.00 give 6.00 although the difference is -3. Whether it
// is a surplus or a shortage has to be read from Difference().
Currency TStockCountDifference::Value() const
{
    return MultiplyRounded(Difference().Abs(), Price, 2);
}
