/*
 * Implements the rules for catalogue items, which are goods, services or sets: price and VAT
 * arithmetic, unit conversion, text matching and input checks. NormalizeProduct tidies the text
 * fields, settles the VAT rate and then derives net or gross from the other; ValidateProduct works
 * on such a normalized copy and reports the first problem it meets. Units and components are
 * checked against the product that owns them, with an empty string meaning success. Amounts are
 * Currency values, and a default-constructed one serves as zero. Lookups by position return -1 for
 * a missing entry, while a missing unit factor is zero.
 */
#include "stock/uProductModel.h"

#include "platform/rtl/Format.h"

#include <algorithm>

namespace {


QString Lower(const QString& AText)
{
    return AText.toLower();
}

// Sets Polish number style explicitly, so the output does not depend on the system locale.
TFormatSettings StockFormatSettings()
{
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u' ';
    return s;
}

} // namespace

// Folds only a-z, so "KG" equals "kg" but "USŁ." differs from "usł.", because Ł and ł are compared
// as they stand.
bool SameTextLatinCase(const QString& A, const QString& B)
{
    // Besides being a quick exit, this keeps B[i] in range in the loop below.
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A[i].unicode();
        char16_t b = B[i].unicode();
        if (a >= u'a' && a <= u'z')
            a = static_cast<char16_t>(a - (u'a' - u'A'));
        if (b >= u'a' && b <= u'z')
            b = static_cast<char16_t>(b - (u'a' - u'A'));
        if (a != b)
            return false;
    }
    return true;
}

// Codes are the enumerator value plus one, so reordering TProductKind would change the meaning of
// codes already handed out.
int ProductKindCode(TProductKind AKind)
{
    return static_cast<int>(AKind) + 1;
}

TProductKind ProductKindFromCode(int ACode)
{
    // An unknown code becomes goods instead of being cast to a value outside the enum.
    if (ACode < 1 || ACode > 3)
        return TProductKind::pkGoods;
    return static_cast<TProductKind>(ACode - 1);
}

QString ProductKindName(TProductKind AKind)
{
    switch (AKind) {
    case TProductKind::pkService: return QStringLiteral("Usługa");
    case TProductKind::pkSet: return QStringLiteral("Zestaw");
    // Goods leave the switch and share the final return, so a value outside the enum also gets the
    // goods text. DefaultUnitName and ProductKindPrefix work the same way.
    case TProductKind::pkGoods: break;
    }
    return QStringLiteral("Towar");
}

QString DefaultUnitName(TProductKind AKind)
{
    switch (AKind) {
    case TProductKind::pkService: return QStringLiteral("usł.");
    case TProductKind::pkSet: return QStringLiteral("kpl.");
    case TProductKind::pkGoods: break;
    }
    return QStringLiteral("szt.");
}

QString ProductKindPrefix(TProductKind AKind)
{
    switch (AKind) {
    case TProductKind::pkService: return QStringLiteral("USL");
    case TProductKind::pkSet: return QStringLiteral("ZES");
    case TProductKind::pkGoods: break;
    }
    return QStringLiteral("TOW");
}

bool IsGoodsKind(TProductKind AKind)
{
    return AKind == TProductKind::pkGoods;
}

// A set may hold goods and services but no other set, which rules out nesting. Goods may be
// assembled from goods only, and a service gets an empty set of kinds.
TProductKinds AllowedComponentKinds(TProductKind AKind)
{
    switch (AKind) {
    case TProductKind::pkGoods: return {TProductKind::pkGoods};
    case TProductKind::pkSet: return {TProductKind::pkGoods, TProductKind::pkService};
    case TProductKind::pkService: break;
    }
    return {};
}

QStringList ProductVatRates()
{
    // Built once, on first use. The spelling here is the canonical one: IsValidVatRate compares
    // against it with case, and CanonicalVatRate returns it.
    static const QStringList rates = {
        QStringLiteral("23"), QStringLiteral("8"), QStringLiteral("5"), QStringLiteral("0 KR"), QStringLiteral("0 WDT"),
        QStringLiteral("0 EX"), QStringLiteral("zw"), QStringLiteral("oo"), QStringLiteral("np I"), QStringLiteral("np II"),
        QStringLiteral("22"), QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("3")};
    return rates;
}

bool IsValidVatRate(const QString& ACode)
{
    return ProductVatRates().contains(ACode, Qt::CaseSensitive);
}

// Maps typed text to the listed spelling, for example "ZW" to "zw". Unlisted text comes back with
// only its whitespace normalized, so that IsValidVatRate can still reject it.
QString CanonicalVatRate(const QString& AText)
{
    const QString text = NormalizeWhitespace(AText);
    for (const QString& code : ProductVatRates())
        if (code.compare(text, Qt::CaseInsensitive) == 0)
            return code;
    return text;
}

// Only a code that is a whole number has a percentage: "23" gives 23, while "zw" and "0 KR" fail
// to parse and give 0. Unknown text also gives 0, so check the rate first where that difference
// matters.
int VatRatePercent(const QString& ACode)
{
    bool ok = false;
    const int percent = ACode.toInt(&ok);
    return ok ? percent : 0;
}

// Adds the percent sign to purely numeric codes only: "8" becomes "8%", "0 WDT" stays as it is.
QString VatRateCaption(const QString& ACode)
{
    bool ok = false;
    ACode.toInt(&ok);
    return ok ? ACode + QLatin1Char('%') : ACode;
}

// An empty code is valid, since the marking is optional.
bool IsValidGtu(const QString& ACode)
{
    return ACode.isEmpty() || IsGtuCode(ACode);
}

Currency RoundTo2Decimals(Currency AValue)
{
    return AValue.Round(2, TRoundingMode::HalfAwayFromZero);
}

// Only ADigits equal to 2 causes a second rounding. Any other value, such as the 4 passed by the
// unit conversions, returns the product at the precision Currency itself keeps.
Currency MultiplyRounded(Currency A, Currency B, int ADigits)
{
    const Currency product = Currency::Multiply(A, B, TRoundingMode::HalfEven);
    return ADigits == 2 ? RoundTo2Decimals(product) : product;
}

Currency DivideRounded(Currency A, Currency B)
{
    // A zero divisor yields zero, so an unknown unit, whose UnitFactor is zero, gives a zero
    // quantity or price here instead of a division error.
    if (B.IsZero())
        return {};
    return Currency::Divide(A, B, TRoundingMode::HalfAwayFromZero);
}

// Net 9.99 at "23" is 9.99 * 123 / 100 = 12.2877, which rounds to 12.29. Codes without a
// percentage multiply by 100 / 100 and keep the net amount, rounded to two decimals.
Currency GrossFromNet(Currency ANet, const QString& AVatRate)
{
    const int p = VatRatePercent(AVatRate);
    return RoundTo2Decimals(Currency::MulDiv(ANet, p + 100, 100, TRoundingMode::HalfEven));
}

// Reverses GrossFromNet: 12.29 at "23" is 12.29 * 100 / 123 = 9.9919, which rounds to 9.99. For
// listed rates the divisor lies between 100 and 123, so it cannot be zero.
Currency NetFromGross(Currency AGross, const QString& AVatRate)
{
    const int p = VatRatePercent(AVatRate);
    return RoundTo2Decimals(Currency::MulDiv(AGross, 100, p + 100, TRoundingMode::HalfEven));
}

// AFactor is the number of base units in one alternative unit. With a factor of 12, 3 cartons
// become 36 pieces.
Currency ToBaseQuantity(Currency AQuantity, Currency AFactor)
{
    return MultiplyRounded(AQuantity, AFactor, 4);
}

Currency FromBaseQuantity(Currency AQuantity, Currency AFactor)
{
    return DivideRounded(AQuantity, AFactor);
}

// Prices convert the opposite way to quantities: a carton of 12 at 24.00 costs 2.00 per piece, so
// this divides where ToBaseQuantity multiplies.
Currency ToBasePrice(Currency APrice, Currency AFactor)
{
    return DivideRounded(APrice, AFactor);
}

Currency ToUnitPrice(Currency APrice, Currency AFactor)
{
    return MultiplyRounded(APrice, AFactor, 4);
}

QString FormatPrice(Currency AValue)
{
    return FormatPriceNumber(AValue) + QStringLiteral(" zł");
}

QString FormatPriceNumber(Currency AValue)
{
    // The comma and dot in the mask are placeholders; the settings replace them, so 1234.5 is
    // shown as "1 234,50".
    return FormatCurr(QStringLiteral("#,##0.00"), AValue, StockFormatSettings());
}

// Shows up to four decimals and drops trailing zeros, so 0.5 appears as "0,5".
QString FormatQuantity(Currency AValue)
{
    return FormatCurr(QStringLiteral("#,##0.####"), AValue, StockFormatSettings());
}

// Makes search text independent of case and Polish accents: "Łódź" becomes "LODZ". Both sides of a
// comparison must be folded, as FilterProducts does.
QString FoldSearchText(const QString& AText)
{
    // The two strings are parallel: a letter at some index here is replaced by the letter at the
    // same index in the other. They must keep equal length and order.
    static const QString from = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString to = QStringLiteral("acelnoszzACELNOSZZ");
    QString result = AText;
    for (QChar& c : result) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to[i];
        // Runs after the accent step, so a letter just turned from ż into z is raised to Z as
        // well.
        if (c >= u'a' && c <= u'z')
            c = QChar(static_cast<char16_t>(c.unicode() - (u'a' - u'A')));
    }
    return result;
}

// Rounded to two decimals per component, so a total adds up rounded lines, whereas PurchaseValue
// keeps the finer precision until after the summing.
Currency TProductComponent::NetValue() const
{
    return MultiplyRounded(Quantity, NetPrice, 2);
}

Currency TProductComponent::PurchaseValue() const
{
    return MultiplyRounded(Quantity, PurchasePrice, 4);
}

// FromGross tells which price was entered and is kept; the other is overwritten. VatRate should be
// a listed code by then, because unknown text counts as 0 percent.
void TProduct::RecalculatePrices()
{
    if (FromGross)
        NetPrice = NetFromGross(GrossPrice, VatRate);
    else
        GrossPrice = GrossFromNet(NetPrice, VatRate);
}

QString TProduct::Caption() const
{
    return Code.isEmpty() ? Name : Code + QLatin1Char(' ') + Name;
}

bool TProduct::CanAssemble() const
{
    // Either a stored count or a loaded list is enough, so the answer does not require Components
    // to be filled.
    return Kind == TProductKind::pkGoods && (ComponentCount > 0 || !Components.isEmpty());
}

// Prefers the FIFO value when there is one, even if it is zero; otherwise estimates from the
// current purchase price.
Currency TProduct::StockValue() const
{
    return HasFifoValue ? FifoValue : MultiplyRounded(Stock, PurchasePrice, 2);
}

bool TProduct::BelowMinimum() const
{
    // A minimum of zero means none is set, and stock exactly equal to the minimum is not below it.
    return Kind == TProductKind::pkGoods && MinStock > Currency() && Stock < MinStock;
}

// An empty name or the base unit gives 1, an alternative unit its own factor, and an unknown name
// zero. Callers can therefore tell an unknown unit by the zero.
Currency TProduct::UnitFactor(const QString& AUnitName) const
{
    const QString name = AUnitName.trimmed();
    if (name.isEmpty() || SameTextLatinCase(name, UnitName.trimmed()))
        return Currency::FromInt(1);
    const int i = IndexOfUnitName(Units, name);
    return i >= 0 ? Units[i].Factor : Currency();
}

// Returns the stored spelling of an alternative unit, or the base unit for anything not found.
// Passing the result to UnitFactor gives 1 in that fallback case, not the zero an unknown name
// would give.
QString TProduct::ResolveUnitName(const QString& AUnitName) const
{
    const int i = IndexOfUnitName(Units, AUnitName);
    return i >= 0 ? Units[i].Name : UnitName;
}

QStringList TProduct::UnitNames() const
{
    QStringList names{UnitName};
    for (const TProductUnit& u : Units)
        names << u.Name;
    return names;
}

// Reads the Components list and ignores ComponentCount, so the list has to be loaded for the cost
// to mean anything.
Currency TProduct::RecipeCost() const
{
    return ComponentsPurchaseCost(Components);
}

bool TProductFilter::Matches(const TProduct& AProduct) const
{
    // An empty set of kinds places no restriction on the kind.
    if (!Kinds.IsEmpty() && !Kinds.Contains(AProduct.Kind))
        return false;
    return AProduct.Active || IncludeInactive;
}

TProduct NewProduct(int ACompanyId, TProductKind AKind)
{
    TProduct p;
    p.CompanyId = ACompanyId;
    p.Kind = AKind;
    p.UnitName = DefaultUnitName(AKind);
    p.VatRate = QStringLiteral("23");
    p.Active = true;
    return p;
}

// Returns a cleaned copy and leaves the argument alone, so a caller that wants to store the
// cleaned values must keep the result.
TProduct NormalizeProduct(const TProduct& AProduct)
{
    TProduct p = AProduct;
    p.Code = NormalizeWhitespace(p.Code);
    p.Name = NormalizeWhitespace(p.Name);
    p.UnitName = NormalizeWhitespace(p.UnitName);
    p.Pkwiu = NormalizeWhitespace(p.Pkwiu);
    p.Group = NormalizeWhitespace(p.Group);
    p.VatRate = CanonicalVatRate(p.VatRate);
    // Inner spaces are removed too, so a number typed in groups, such as "590 123", becomes
    // "590123".
    p.Cn = NormalizeWhitespace(p.Cn).remove(QLatin1Char(' '));
    p.Gtin = NormalizeWhitespace(p.Gtin).remove(QLatin1Char(' '));
    p.Gtu = NormalizeWhitespace(p.Gtu);
    for (QChar& c : p.Gtu)
        if (c >= u'a' && c <= u'z')
            c = QChar(static_cast<char16_t>(c.unicode() - (u'a' - u'A')));
    // Only the ends are trimmed, which keeps line breaks and spacing inside the description.
    p.Description = p.Description.trimmed();
    // Minimum stock and batch tracking apply to goods only, so values left over after a change of
    // kind are cleared.
    if (p.Kind != TProductKind::pkGoods) {
        p.MinStock = Currency();
        p.TrackBatches = false;
    }
    // Must follow the canonical rate above. An unlisted rate would count as 0 percent and
    // overwrite one price with a wrong one, so both prices are then left as entered.
    if (IsValidVatRate(p.VatRate))
        p.RecalculatePrices();
    return p;
}

Currency ComponentsNetValue(const TProductComponents& AComponents)
{
    return stockdetail::SumOf(AComponents, [](const TProductComponent& c) { return c.NetValue(); });
}

Currency ComponentsPurchaseCost(const TProductComponents& AComponents)
{
    // Services add nothing to the purchase cost, although ComponentsNetValue does include them.
    return stockdetail::SumOf(AComponents, [](const TProductComponent& c) { return IsGoodsKind(c.Kind) ? c.PurchaseValue() : Currency(); });
}

// Components with no rate are ignored. The comparison is exact, so both sides should hold
// canonical codes.
bool ComponentsHaveOtherVatRate(const TProductComponents& AComponents, const QString& AVatRate)
{
    return std::any_of(AComponents.begin(), AComponents.end(),
                       [&](const TProductComponent& c) { return !c.VatRate.isEmpty() && c.VatRate != AVatRate; });
}

// Counts the complete sets that stock allows, limited by the scarcest component. Stock 10 at 3 per
// set gives 3 and stock 5 at 2 per set gives 2, so the result is 2.
Currency AvailableSets(const TProductComponents& AComponents)
{
    // Exact quotients of the amounts need no nudge against floating-point error.
    bool any = false;
    std::int64_t sets = 0;
    for (const TProductComponent& c : AComponents) {
        // Services and non-positive quantities do not limit the number of sets; skipping the
        // latter also prevents division by zero below.
        if (c.Kind != TProductKind::pkGoods || c.Quantity <= Currency())
            continue;
        // Both raw values share one scale, which cancels out, and integer division drops the
        // incomplete set. Negative stock counts as none.
        const std::int64_t n = c.Stock <= Currency() ? 0 : c.Stock.Raw() / c.Quantity.Raw();
        // The first limiting component sets the value directly; taking the minimum with the
        // initial 0 would always give 0.
        sets = any ? std::min(sets, n) : n;
        any = true;
    }
    // With no limiting component, for example in a set made only of services, the answer is 0 and
    // not unlimited.
    return Currency::FromInt(any ? sets : 0);
}

int ProductCount(const TProducts& AProducts)
{
    return stockdetail::CountOf(AProducts);
}

int AppendProduct(TProducts& AProducts, const TProduct& AProduct)
{
    return stockdetail::AppendTo(AProducts, AProduct);
}

int IndexOfProduct(const TProducts& AProducts, int AId)
{
    return stockdetail::IndexWhere(AProducts, &TProduct::Id, AId);
}

// Normalizes only the searched code, so stored codes are expected to be normalized already. Case
// is ignored for accented letters too, unlike in SameTextLatinCase.
int IndexOfProductCode(const TProducts& AProducts, const QString& ACode)
{
    const QString code = NormalizeWhitespace(ACode);
    for (qsizetype i = 0; i < AProducts.size(); ++i)
        if (AProducts[i].Code.compare(code, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

TProducts FilterProducts(const TProducts& AProducts, const QString& AText)
{
    const QString needle = FoldSearchText(NormalizeWhitespace(AText));
    // Blank search text means no filter, so the whole list is returned.
    if (needle.isEmpty())
        return AProducts;
    TProducts result;
    for (const TProduct& p : AProducts) {
        // Fields are joined with spaces and searched as one text, so "A1 box" finds code A1 with
        // name Box. A phrase may thus match across neighbouring fields.
        QString hay = p.Code + QLatin1Char(' ') + p.Name + QLatin1Char(' ') + p.Group + QLatin1Char(' ') + p.Gtin
                      + QLatin1Char(' ') + p.Pkwiu;
        // Barcodes of alternative units are included, so scanning a carton finds its product.
        for (const TProductUnit& u : p.Units)
            hay += QLatin1Char(' ') + u.Gtin;
        if (FoldSearchText(hay).contains(needle))
            result.append(p);
    }
    return result;
}

int ProductComponentCount(const TProductComponents& AComponents)
{
    return stockdetail::CountOf(AComponents);
}

int AppendProductComponent(TProductComponents& AComponents, const TProductComponent& AComponent)
{
    return stockdetail::AppendTo(AComponents, AComponent);
}

// Looks for the Id of the component row itself, whereas IndexOfComponentProduct looks for the
// product that the row refers to.
int IndexOfProductComponent(const TProductComponents& AComponents, int AId)
{
    return stockdetail::IndexWhere(AComponents, &TProductComponent::Id, AId);
}

int IndexOfComponentProduct(const TProductComponents& AComponents, int AProductId)
{
    return stockdetail::IndexWhere(AComponents, &TProductComponent::ComponentId, AProductId);
}

int ProductUnitCount(const TProductUnits& AUnits)
{
    return stockdetail::CountOf(AUnits);
}

int AppendProductUnit(TProductUnits& AUnits, const TProductUnit& AUnit)
{
    return stockdetail::AppendTo(AUnits, AUnit);
}

int IndexOfProductUnit(const TProductUnits& AUnits, int AId)
{
    return stockdetail::IndexWhere(AUnits, &TProductUnit::Id, AId);
}

// Searches alternative units only; the base unit is not in this list, so callers such as
// UnitFactor compare it separately.
int IndexOfUnitName(const TProductUnits& AUnits, const QString& AName)
{
    const QString name = AName.trimmed();
    for (qsizetype i = 0; i < AUnits.size(); ++i)
        if (SameTextLatinCase(AUnits[i].Name.trimmed(), name))
            return static_cast<int>(i);
    return -1;
}

TProductFilter MakeProductFilter(TProductKinds AKinds, bool AIncludeInactive)
{
    return {AKinds, AIncludeInactive};
}

// Returns the first failure only, with the field it belongs to, so the order of checks decides
// which message is shown. A default result means no problem was found.
TProductValidationResult ValidateProduct(const TProduct& AProduct)
{
    using F = TProductField;
    // Lengths and prices are judged after normalization, so surplus spaces do not count towards a
    // limit. AProduct itself stays unchanged.
    const TProduct p = NormalizeProduct(AProduct);
    const auto fail = [](F AField, const QString& AMessage) { return TProductValidationResult::Make(AField, AMessage); };
    if (p.Code.isEmpty())
        return fail(F::pdfCode, QStringLiteral("Podaj kod (indeks) pozycji - jest unikalny w firmie."));
    if (p.Code.size() > 50)
        return fail(F::pdfCode, Format(QStringLiteral("Kod może mieć najwyżej %d znaków."), 50));
    if (p.Name.isEmpty())
        return fail(F::pdfName, Format(QStringLiteral("Podaj nazwę (%s)."), Lower(ProductKindName(p.Kind))));
    if (p.Name.size() > 512)
        return fail(F::pdfName, Format(QStringLiteral("Nazwa może mieć najwyżej %d znaków (pole P_7 faktury)."), 512));
    if (p.UnitName.isEmpty())
        return fail(F::pdfUnit, QStringLiteral("Podaj jednostkę miary (np. szt., kg, godz., kpl.)."));
    if (p.UnitName.size() > 20)
        return fail(F::pdfUnit, Format(QStringLiteral("Jednostka miary może mieć najwyżej %d znaków."), 20));
    // Comes before the price checks because only a listed rate has had its second price
    // recalculated.
    if (!IsValidVatRate(p.VatRate))
        return fail(F::pdfVatRate, QStringLiteral("Wybierz stawkę VAT z listy (23, 8, 5, 0 KR, 0 WDT, 0 EX, zw, oo, np I, np II)."));
    if (p.NetPrice < Currency() || p.GrossPrice < Currency())
        return fail(F::pdfPrice, QStringLiteral("Cena sprzedaży nie może być ujemna."));
    // Both prices are checked, since a net price within the limit can still produce a gross price
    // above it.
    if (p.NetPrice > StockMaxPrice || p.GrossPrice > StockMaxPrice)
        return fail(F::pdfPrice, QStringLiteral("Cena sprzedaży jest zbyt duża."));
    if (p.PurchasePrice < Currency() || p.PurchasePrice > StockMaxPrice)
        return fail(F::pdfPurchasePrice, QStringLiteral("Cena zakupu nie może być ujemna ani zbyt duża."));
    if (p.Pkwiu.size() > 50)
        return fail(F::pdfPkwiu, Format(QStringLiteral("Symbol PKWiU może mieć najwyżej %d znaków."), 50));
    if (p.Cn.size() > 50)
        return fail(F::pdfCn, Format(QStringLiteral("Kod CN może mieć najwyżej %d znaków."), 50));
    if (p.Gtin.size() > 20)
        return fail(F::pdfGtin, Format(QStringLiteral("GTIN może mieć najwyżej %d znaków."), 20));
    if (!IsValidGtin(p.Gtin))
        return fail(F::pdfGtin, QStringLiteral("GTIN (kod EAN) musi mieć 8, 12, 13 albo 14 cyfr z poprawną cyfrą kontrolną."));
    if (!IsValidGtu(p.Gtu))
        return fail(F::pdfGtu, QStringLiteral("Wybierz oznaczenie GTU z listy (GTU_01 - GTU_13) albo zostaw puste."));
    if (p.Group.size() > 100)
        return fail(F::pdfGroup, Format(QStringLiteral("Grupa może mieć najwyżej %d znaków."), 100));
    if (p.Description.size() > 1000)
        return fail(F::pdfDescription, Format(QStringLiteral("Opis może mieć najwyżej %d znaków."), 1000));
    // The quantity limit itself is rejected, while a price equal to StockMaxPrice is accepted.
    if (p.MinStock < Currency() || p.MinStock >= StockQuantityLimit)
        return fail(F::pdfMinStock, QStringLiteral("Stan minimalny nie może być ujemny ani zbyt duży."));
    return {};
}

// Returns an empty string for an acceptable unit, otherwise the message to show. Unlike
// ValidateProduct it takes the product as given, so the names and GTINs it compares are trimmed
// here.
QString ValidateUnit(const TProduct& AProduct, const TProductUnit& AUnit)
{
    if (AProduct.Kind == TProductKind::pkSet)
        return QStringLiteral("Zestaw sprzedaje się w swojej jednostce - bez jednostek alternatywnych.");
    const QString n = NormalizeWhitespace(AUnit.Name);
    const QString g = AUnit.Gtin.trimmed();
    if (n.isEmpty())
        return QStringLiteral("Wpisz nazwę jednostki (np. karton, paleta).");
    if (n.size() > 20)
        return Format(QStringLiteral("Nazwa jednostki może mieć najwyżej %d znaków."), 20);
    if (SameTextLatinCase(n, AProduct.UnitName.trimmed()))
        return Format(QStringLiteral("Jednostka „%s” jest jednostką podstawową pozycji."), n);
    // An entry with the same Id is taken to be the unit being edited, so it does not clash with
    // its own name. The GTIN check further down uses the same rule.
    for (const TProductUnit& other : AProduct.Units)
        if (other.Id != AUnit.Id && SameTextLatinCase(other.Name.trimmed(), n))
            return Format(QStringLiteral("Pozycja ma już jednostkę „%s”."), n);
    if (AUnit.Factor <= Currency())
        return QStringLiteral("Przelicznik musi być większy od zera (ile jednostek podstawowych w jednej jednostce).");
    if (AUnit.Factor >= StockQuantityLimit)
        return QStringLiteral("Przelicznik jest zbyt duży.");
    if (!IsValidGtin(g))
        return QStringLiteral("GTIN jednostki jest niepoprawny (8, 12, 13 albo 14 cyfr z cyfrą kontrolną).");
    if (!g.isEmpty() && g == AProduct.Gtin.trimmed())
        return QStringLiteral("GTIN jednostki musi być inny niż GTIN pozycji (jednostki podstawowej).");
    if (!g.isEmpty())
        for (const TProductUnit& other : AProduct.Units)
            if (other.Id != AUnit.Id && other.Gtin.trimmed() == g)
                return Format(QStringLiteral("GTIN %s ma już jednostka „%s”."), g, other.Name);
    return {};
}

// Checks whether AComponent may be added to AOwner in the given quantity; an empty string means it
// may.
QString ValidateComponent(const TProduct& AOwner, const TProduct& AComponent, Currency AQuantity)
{
    // The kind check below would refuse this as well, but with a message about goods; testing
    // first gives the right explanation.
    if (AOwner.Kind == TProductKind::pkService)
        return QStringLiteral("Usługa nie ma składników - składniki mają zestawy i towary kompletowane.");
    // Id 0 is left out, so two products that both still have Id 0 are not mistaken for the same
    // one.
    if (AComponent.Id != 0 && AComponent.Id == AOwner.Id)
        return QStringLiteral("Pozycja nie może być własnym składnikiem.");
    if (!AllowedComponentKinds(AOwner.Kind).Contains(AComponent.Kind))
        return AOwner.Kind == TProductKind::pkSet
                   ? QStringLiteral("Zestaw nie może zawierać innego zestawu - dodaj jego składniki.")
                   : QStringLiteral("Recepturę kompletacji towaru tworzą tylko towary (bez usług i zestawów).");
    if (AComponent.CompanyId != AOwner.CompanyId)
        return QStringLiteral("Składnik musi pochodzić z kartoteki tej samej firmy.");
    if (AQuantity <= Currency())
        return QStringLiteral("Ilość składnika musi być większa od zera.");
    if (AQuantity >= StockQuantityLimit)
        return QStringLiteral("Ilość składnika jest zbyt duża.");
    return {};
}

// Registers catalogue and stock as separate functions, so a user can hold different rights in
// each. MakeProductAccess reads them back by the same two codes.
void RegisterStockFunctions(const QString& AGroup)
{
    const TUserPermissions rights{TUserPermission::upView, TUserPermission::upAdd, TUserPermission::upEdit,
                                  TUserPermission::upDelete, TUserPermission::upPrint};
    RegisterAppFunction(ProductsFunctionCode, QStringLiteral("Towary i usługi (kartoteka, zestawy)"), AGroup, rights);
    RegisterAppFunction(StockFunctionCode, QStringLiteral("Magazyn (stany, dokumenty magazynowe, kompletacja)"), AGroup, rights);
}

TProductAccess MakeProductAccess(const TUser& AUser)
{
    return {AUser.DisplayName(), AUser.PermissionsFor(ProductsFunctionCode), AUser.PermissionsFor(StockFunctionCode)};
}
