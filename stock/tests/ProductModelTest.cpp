/*
 * Pins down the rules of the product model with figures worked out by hand: rounding and unit
 * conversion, Polish number texts, codes and VAT rates, validation, normalisation, set arithmetic,
 * searching and access rights. Many of them run as tables of cases, where a row carries a label
 * that is printed when it fails. ValidGoods supplies an item that passes validation, and tests
 * change one thing in a copy of it, so a failure points at that change. The model is called
 * directly, with no database; the access test first fills the function registry through
 * RegisterStockFunctions. Expected messages are complete Polish texts, so rewording one in the
 * model means changing it here as well.
 */
#include "stock/uProductModel.h"

#include "stock/tests/StockTestSupport.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using stocktest::C;
using stocktest::S;

TEST(ProductModel, RoundingNamesGiveTheHandFigures)
{
    struct Case { const char* what; Currency got; const char* expected; };
    // The first row depends on rounding in two steps: 1.2345 x 3.3333 = 4.11495885 becomes 4.1150
    // and then 4.12, where a single step to two digits would give 4.11. Division by zero returns 0
    // and raises nothing. Rates that add no tax (zw, 0 KR, np I) leave the price alone. Net of 10
    // at 23 is 10 / 1.23 = 8.1300..., so 8.13.
    const Case cases[] = {
        {"multiply 2 digits rounds twice", MultiplyRounded(C("1.2345"), C("3.3333"), 2), "4.12"},
        {"multiply 4 digits", MultiplyRounded(C("1.2345"), C("3.3333"), 4), "4.1150"},
        {"multiply tie to even", MultiplyRounded(C("0.0001"), C("0.5"), 4), "0"},
        {"multiply tie to even up", MultiplyRounded(C("0.0003"), C("0.5"), 4), "0.0002"},
        {"divide 1/3", DivideRounded(C("1"), C("3")), "0.3333"},
        {"divide 2/3", DivideRounded(C("2"), C("3")), "0.6667"},
        {"divide by zero", DivideRounded(C("5"), C("0")), "0"},
        {"divide tie away", DivideRounded(C("0.0001"), C("2")), "0.0001"},
        {"divide negative tie away", DivideRounded(C("-0.0001"), C("2")), "-0.0001"},
        {"round 0.0050", RoundTo2Decimals(C("0.0050")), "0.01"},
        {"round -0.0050", RoundTo2Decimals(C("-0.0050")), "-0.01"},
        {"round 0.0049", RoundTo2Decimals(C("0.0049")), "0"},
        {"gross of 100 at 23", GrossFromNet(C("100"), S("23")), "123"},
        {"net of 10 at 23", NetFromGross(C("10"), S("23")), "8.13"},
        {"gross at 8", GrossFromNet(C("0.07"), S("8")), "0.08"},   // 0.0756 -> 0.08
        {"gross zw", GrossFromNet(C("19.99"), S("zw")), "19.99"},
        {"gross 0 KR", GrossFromNet(C("19.99"), S("0 KR")), "19.99"},
        {"net np I", NetFromGross(C("19.99"), S("np I")), "19.99"},
        {"2 cartons of 12 in base units", ToBaseQuantity(C("2"), C("12")), "24"},
        {"base units in cartons", FromBaseQuantity(C("30"), C("12")), "2.5"},
        {"carton price per piece", ToBasePrice(C("60"), C("12")), "5"},
        {"piece price per carton", ToUnitPrice(C("5.0001"), C("12")), "60.0012"},
        {"price of 0.3333 per third", ToBasePrice(C("1"), C("3")), "0.3333"},
    };
    // The expected text is turned into an amount before the comparison, so trailing zeros in the
    // table do not matter.
    for (const auto& c : cases)
        EXPECT_EQ(c.got, C(c.expected)) << c.what;
}

TEST(ProductModel, PricesAndQuantitiesArePrintedThePolishWay)
{
    // Prices show two decimals even at zero, and thousands are set apart in groups of three. In
    // the negative case .891 is shortened to ,89 and the minus stands directly before the first
    // group.
    EXPECT_EQ(FormatPrice(C("1234.5")), S("1 234,50 zł"));
    EXPECT_EQ(FormatPrice(C("0")), S("0,00 zł"));
    EXPECT_EQ(FormatPrice(C("-1234567.891")), S("-1 234 567,89 zł"));
    // Quantities show just the decimals they have: 1234.5 gets one, 0.125 keeps three, and 12 has
    // no comma at all.
    EXPECT_EQ(FormatQuantity(C("1234.5")), S("1 234,5"));
    EXPECT_EQ(FormatQuantity(C("12")), S("12"));
    EXPECT_EQ(FormatQuantity(C("0.125")), S("0,125"));
}

TEST(ProductModel, KindsAndCodes)
{
    EXPECT_EQ(ProductKindCode(TProductKind::pkSet), 3);
    // Codes outside the known kinds fall back to goods instead of raising, so an unexpected number
    // still gives a usable kind.
    for (int code : {0, 4, -1})
        EXPECT_EQ(ProductKindFromCode(code), TProductKind::pkGoods) << code;
    EXPECT_EQ(ProductKindFromCode(2), TProductKind::pkService);
    EXPECT_EQ(ProductKindName(TProductKind::pkService), S("Usługa"));
    EXPECT_EQ(DefaultUnitName(TProductKind::pkSet), S("kpl."));
    EXPECT_EQ(ProductKindPrefix(TProductKind::pkService), S("USL"));
    // A service can hold no components, a set may contain services, and goods may not. The
    // refusals of ValidateComponent, tested further down, follow the same split.
    EXPECT_TRUE(AllowedComponentKinds(TProductKind::pkService).IsEmpty());
    EXPECT_TRUE(AllowedComponentKinds(TProductKind::pkSet).Contains(TProductKind::pkService));
    EXPECT_FALSE(AllowedComponentKinds(TProductKind::pkGoods).Contains(TProductKind::pkService));

    // These counts are exact, so a new rate or code has to be entered here too. The rate list is
    // longer than the ten rates quoted in the validation message: 22 is not quoted there, yet an
    // item carrying it passes ValidateProduct.
    EXPECT_EQ(ProductVatRates().size(), 14);
    EXPECT_EQ(GtuCodes().size(), 13);
    EXPECT_EQ(GtuCodes().first(), S("GTU_01"));
    EXPECT_EQ(GtuCodes().last(), S("GTU_13"));
    EXPECT_TRUE(IsValidGtu(QString()));
    EXPECT_FALSE(IsValidGtu(S("GTU_14")));
    EXPECT_FALSE(IsValidGtu(S("gtu_01")));
    EXPECT_FALSE(IsValidVatRate(S("NP I")));
    // The canonical form restores the listed spelling, whatever the case or the extra blanks. An
    // unknown rate such as 17 is trimmed and handed back, not emptied, so validation can still
    // refuse it.
    EXPECT_EQ(CanonicalVatRate(S("  NP   I ")), S("np I"));
    EXPECT_EQ(CanonicalVatRate(S(" 17 ")), S("17"));
    // The percent sign is added to a plain number only; a rate with letters is its own caption.
    // For calculations, 0 WDT counts as 0 percent.
    EXPECT_EQ(VatRateCaption(S("8")), S("8%"));
    EXPECT_EQ(VatRateCaption(S("0 KR")), S("0 KR"));
    EXPECT_EQ(VatRatePercent(S("23")), 23);
    EXPECT_EQ(VatRatePercent(S("0 WDT")), 0);
}

// Builds goods of company 1 that pass validation as they are. The unit and the VAT rate come from
// the defaults of NewProduct, szt. and 23, and other tests rely on both. The item is returned by
// value, so a test may change it freely.
TProduct ValidGoods()
{
    TProduct p = NewProduct(1, TProductKind::pkGoods);
    p.Code = S("A1");
    p.Name = S("Śruba");
    p.NetPrice = C("10");
    return p;
}

// ValidateProduct reports one problem at a time, so the order of its checks is part of what is
// tested here. The field is compared along with the text because it tells which input the message
// belongs to.
TEST(ProductModel, ValidationFailsOnTheFirstBadFieldWithItsMessage)
{
    using F = TProductField;
    struct Case { const char* what; std::function<void(TProduct&)> change; F field; const char* message; };
    // Length cases go one character over the limit, such as 51 for a code of at most 50. The
    // missing name is tried on a service because the message quotes the kind. The 21-digit GTIN
    // gets the length message and not the check digit one, so length is tested first. For the
    // wrong check digit: 590123412345 weighted 1, 3, 1, 3... sums to 83, so the last digit must be
    // 7, and 8 is refused.
    const Case cases[] = {
        {"no code", [](TProduct& p) { p.Code = S("  \t "); }, F::pdfCode, "Podaj kod (indeks) pozycji - jest unikalny w firmie."},
        {"long code", [](TProduct& p) { p.Code = QString(51, u'K'); }, F::pdfCode, "Kod może mieć najwyżej 50 znaków."},
        {"no name", [](TProduct& p) { p.Kind = TProductKind::pkService; p.Name.clear(); }, F::pdfName, "Podaj nazwę (usługa)."},
        {"long name", [](TProduct& p) { p.Name = QString(513, u'n'); }, F::pdfName, "Nazwa może mieć najwyżej 512 znaków (pole P_7 faktury)."},
        {"no unit", [](TProduct& p) { p.UnitName.clear(); }, F::pdfUnit, "Podaj jednostkę miary (np. szt., kg, godz., kpl.)."},
        {"long unit", [](TProduct& p) { p.UnitName = QString(21, u'u'); }, F::pdfUnit, "Jednostka miary może mieć najwyżej 20 znaków."},
        {"bad rate", [](TProduct& p) { p.VatRate = S("17"); }, F::pdfVatRate, "Wybierz stawkę VAT z listy (23, 8, 5, 0 KR, 0 WDT, 0 EX, zw, oo, np I, np II)."},
        {"negative gross", [](TProduct& p) { p.FromGross = true; p.GrossPrice = C("-1"); }, F::pdfPrice, "Cena sprzedaży nie może być ujemna."},
        {"big net", [](TProduct& p) { p.VatRate = S("zw"); p.NetPrice = C("100000000"); }, F::pdfPrice, "Cena sprzedaży jest zbyt duża."},
        {"big purchase", [](TProduct& p) { p.PurchasePrice = C("100000000"); }, F::pdfPurchasePrice, "Cena zakupu nie może być ujemna ani zbyt duża."},
        {"long PKWiU", [](TProduct& p) { p.Pkwiu = QString(51, u'1'); }, F::pdfPkwiu, "Symbol PKWiU może mieć najwyżej 50 znaków."},
        {"long CN", [](TProduct& p) { p.Cn = QString(51, u'1'); }, F::pdfCn, "Kod CN może mieć najwyżej 50 znaków."},
        {"long GTIN", [](TProduct& p) { p.Gtin = QString(21, u'1'); }, F::pdfGtin, "GTIN może mieć najwyżej 20 znaków."},
        {"wrong check digit", [](TProduct& p) { p.Gtin = S("5901234123458"); }, F::pdfGtin, "GTIN (kod EAN) musi mieć 8, 12, 13 albo 14 cyfr z poprawną cyfrą kontrolną."},
        {"short GTIN", [](TProduct& p) { p.Gtin = S("123"); }, F::pdfGtin, "GTIN (kod EAN) musi mieć 8, 12, 13 albo 14 cyfr z poprawną cyfrą kontrolną."},
        {"bad GTU", [](TProduct& p) { p.Gtu = S("GTU_14"); }, F::pdfGtu, "Wybierz oznaczenie GTU z listy (GTU_01 - GTU_13) albo zostaw puste."},
        {"long group", [](TProduct& p) { p.Group = QString(101, u'g'); }, F::pdfGroup, "Grupa może mieć najwyżej 100 znaków."},
        {"long description", [](TProduct& p) { p.Description = QString(1001, u'd'); }, F::pdfDescription, "Opis może mieć najwyżej 1000 znaków."},
        {"negative minimum", [](TProduct& p) { p.MinStock = C("-0.0001"); }, F::pdfMinStock, "Stan minimalny nie może być ujemny ani zbyt duży."},
        {"huge minimum", [](TProduct& p) { p.MinStock = C("100000000"); }, F::pdfMinStock, "Stan minimalny nie może być ujemny ani zbyt duży."},
        // Earlier checks win over later ones.
        {"code before rate", [](TProduct& p) { p.Code.clear(); p.VatRate = S("x"); }, F::pdfCode, "Podaj kod (indeks) pozycji - jest unikalny w firmie."},
    };
    for (const auto& c : cases) {
        // A fresh item for each row, so that a change made by one case cannot leak into the next.
        TProduct p = ValidGoods();
        c.change(p);
        const TProductValidationResult r = ValidateProduct(p);
        EXPECT_EQ(r.Field, c.field) << c.what;
        EXPECT_EQ(r.Message, S(c.message)) << c.what;
    }
    // Validation looks at cleaned values: a GTIN typed with blanks and a lower-case GTU pass
    // although they are not in their stored form. The caller's object still holds the raw texts,
    // and NormalizeProduct is what produces the clean ones.
    TProduct old = ValidGoods();
    old.VatRate = S("22");
    old.Gtin = S(" 590 1234 12345 7 ");
    old.Gtu = S("gtu_05");
    EXPECT_TRUE(ValidateProduct(old).IsValid());
    EXPECT_EQ(ValidateProduct(old).Field, F::pdfNone);
}

// NormalizeProduct returns a cleaned copy. Which price it derives depends on FromGross: the price
// on the other side is recalculated from the leading one and whatever it held is overwritten.
TEST(ProductModel, NormalisationCleansTextsAndDerivesThePrice)
{
    TProduct p = NewProduct(2, TProductKind::pkService);
    p.Code = S("  U \t 1 ");
    p.Name = S("Montaż\n  szafy");
    p.VatRate = S(" Zw ");
    p.NetPrice = C("100");
    // A deliberately wrong gross price. With net leading and the rate zw, which adds no tax, it
    // has to become 100.
    p.GrossPrice = C("1");
    p.Cn = S("8471 30 00");
    p.Gtin = S("5901 2341 23457");
    p.Gtu = S(" gtu_12 ");
    // The description keeps its inner line break and loses just the outer blanks, whereas the line
    // break in the name above shrinks to a single space.
    p.Description = S("  linia 1\nlinia 2  ");
    // A service has no stock, so the minimum and the batch flag are expected to be cleared. The
    // goods below keep both.
    p.MinStock = C("5");
    p.TrackBatches = true;
    const TProduct n = NormalizeProduct(p);
    EXPECT_EQ(n.Code, S("U 1"));
    EXPECT_EQ(n.Name, S("Montaż szafy"));
    EXPECT_EQ(n.VatRate, S("zw"));
    EXPECT_EQ(n.GrossPrice, C("100"));
    EXPECT_EQ(n.Cn, S("84713000"));
    EXPECT_EQ(n.Gtin, S("5901234123457"));
    EXPECT_EQ(n.Gtu, S("GTU_12"));
    EXPECT_EQ(n.Description, S("linia 1\nlinia 2"));
    EXPECT_EQ(n.MinStock, Currency());
    EXPECT_FALSE(n.TrackBatches);

    TProduct g = ValidGoods();
    // Now gross leads: 10 / 1.23 = 8.1300..., so the net price of 10 from ValidGoods is replaced
    // by 8.13.
    g.FromGross = true;
    g.GrossPrice = C("10");
    g.MinStock = C("5");
    g.TrackBatches = true;
    const TProduct ng = NormalizeProduct(g);
    EXPECT_EQ(ng.NetPrice, C("8.13"));
    EXPECT_EQ(ng.MinStock, C("5"));
    EXPECT_TRUE(ng.TrackBatches);

    // With an unknown rate there is no percentage to calculate with, so both prices stay as
    // entered and the item can still be shown with its error.
    TProduct bad = ValidGoods();
    bad.VatRate = S("17");
    bad.GrossPrice = C("1");
    EXPECT_EQ(NormalizeProduct(bad).GrossPrice, C("1")) << "no recalculation on an unknown rate";
}

// Unit names are compared without regard to case or outer blanks, and the base unit takes part in
// the look-ups although it is not in the Units list.
TEST(ProductModel, UnitsConvertAndAreCheckedAgainstTheItem)
{
    TProduct p = ValidGoods();
    p.Gtin = S("5901234123457");
    p.Units = {{1, 0, 1, S("karton"), C("12"), S("96385074")}, {2, 0, 2, S("Paleta"), C("480"), QString()}};
    // The factor is the number of base units in one unit. The base unit and an empty name give 1,
    // while an unknown name gives 0, which lets a caller tell it from a real unit.
    EXPECT_EQ(p.UnitFactor(S(" KARTON ")), C("12"));
    EXPECT_EQ(p.UnitFactor(S("SZT.")), C("1"));
    EXPECT_EQ(p.UnitFactor(QString()), C("1"));
    EXPECT_EQ(p.UnitFactor(S("worek")), Currency());
    // The stored spelling is returned, not the one asked for. An unknown name resolves to the base
    // unit here, unlike in UnitFactor, where it gives 0.
    EXPECT_EQ(p.ResolveUnitName(S("paleta")), S("Paleta"));
    EXPECT_EQ(p.ResolveUnitName(S("worek")), S("szt."));
    EXPECT_EQ(p.UnitNames(), (QStringList{S("szt."), S("karton"), S("Paleta")}));
    EXPECT_EQ(IndexOfUnitName(p.Units, S("PALETA")), 1);
    EXPECT_EQ(IndexOfProductUnit(p.Units, 2), 1);

    struct Case { const char* what; TProductUnit unit; const char* message; };
    // An empty message means the unit is accepted. Quoted names are trimmed but keep the typed
    // case. GTINs are trimmed before they are compared, so blanks do not hide a clash with the
    // item's own. The last row carries the numbers of the stored karton and is taken as an edit of
    // it, which is why its name and GTIN do not clash with themselves.
    const Case cases[] = {
        {"no name", {0, 0, 0, S(" "), C("1"), {}}, "Wpisz nazwę jednostki (np. karton, paleta)."},
        {"long name", {0, 0, 0, QString(21, u'x'), C("1"), {}}, "Nazwa jednostki może mieć najwyżej 20 znaków."},
        {"base unit", {0, 0, 0, S("  SZT.  "), C("1"), {}}, "Jednostka „SZT.” jest jednostką podstawową pozycji."},
        {"twice", {0, 0, 0, S("Karton"), C("6"), {}}, "Pozycja ma już jednostkę „Karton”."},
        {"zero factor", {0, 0, 0, S("worek"), C("0"), {}}, "Przelicznik musi być większy od zera (ile jednostek podstawowych w jednej jednostce)."},
        {"big factor", {0, 0, 0, S("worek"), C("100000000"), {}}, "Przelicznik jest zbyt duży."},
        {"bad GTIN", {0, 0, 0, S("worek"), C("5"), S("96385075")}, "GTIN jednostki jest niepoprawny (8, 12, 13 albo 14 cyfr z cyfrą kontrolną)."},
        {"item's GTIN", {0, 0, 0, S("worek"), C("5"), S(" 5901234123457 ")}, "GTIN jednostki musi być inny niż GTIN pozycji (jednostki podstawowej)."},
        {"other unit's GTIN", {0, 0, 0, S("worek"), C("5"), S("96385074")}, "GTIN 96385074 ma już jednostka „karton”."},
        {"edited unit keeps its own name", {1, 0, 1, S("karton"), C("24"), S("96385074")}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidateUnit(p, c.unit), S(c.message)) << c.what;
    // Even a blank unit gets the message about sets, so the kind of the item is checked before the
    // unit's own fields.
    TProduct set = NewProduct(1, TProductKind::pkSet);
    EXPECT_EQ(ValidateUnit(set, {}), S("Zestaw sprzedaje się w swojej jednostce - bez jednostek alternatywnych."));
}

TEST(ProductModel, ComponentsAreCheckedAndValued)
{
    TProduct set = NewProduct(1, TProductKind::pkSet);
    // Distinct ids are set by hand, so that the items cannot be mistaken for one another where an
    // item is refused as its own component.
    set.Id = 10;
    TProduct goods = ValidGoods();
    goods.Id = 11;
    TProduct service = NewProduct(1, TProductKind::pkService);
    service.Id = 12;
    TProduct otherSet = NewProduct(1, TProductKind::pkSet);
    otherSet.Id = 13;
    TProduct foreign = ValidGoods();
    foreign.Id = 14;
    foreign.CompanyId = 2;
    // The rows hold references to the items above, so those must be declared first and outlive the
    // table.
    struct Case { const char* what; const TProduct& owner; const TProduct& component; const char* quantity; const char* message; };
    const Case cases[] = {
        {"service owner", service, goods, "1", "Usługa nie ma składników - składniki mają zestawy i towary kompletowane."},
        {"itself", set, set, "1", "Pozycja nie może być własnym składnikiem."},
        {"set in set", set, otherSet, "1", "Zestaw nie może zawierać innego zestawu - dodaj jego składniki."},
        {"service in recipe", goods, service, "1", "Recepturę kompletacji towaru tworzą tylko towary (bez usług i zestawów)."},
        {"other company", set, foreign, "1", "Składnik musi pochodzić z kartoteki tej samej firmy."},
        {"zero", set, goods, "0", "Ilość składnika musi być większa od zera."},
        {"huge", set, goods, "100000000", "Ilość składnika jest zbyt duża."},
        {"service in set", set, service, "2", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidateComponent(c.owner, c.component, C(c.quantity)), S(c.message)) << c.what;

    auto component = [](TProductKind AKind, const char* AQuantity, const char* AStock, const char* ANet, const char* APurchase,
                        const char* ARate) {
        TProductComponent c;
        c.Kind = AKind;
        c.Quantity = C(AQuantity);
        c.Stock = C(AStock);
        c.NetPrice = C(ANet);
        c.PurchasePrice = C(APurchase);
        c.VatRate = S(ARate);
        return c;
    };
    // Two goods and a service, with numbers that bring out the rounding of each line. The service
    // has no stock and no VAT rate, to show that neither spoils the results.
    const TProductComponents parts = {component(TProductKind::pkGoods, "0.5", "3.9999", "3.333", "1.2345", "23"),
                                      component(TProductKind::pkGoods, "2", "9", "1.005", "0.3333", "23"),
                                      component(TProductKind::pkService, "1", "0", "10", "7", "")};
    // The scarcest goods decide, and a started set does not count: the smaller of 7 and 4 is 4.
    // The service with stock 0 does not hold it down.
    EXPECT_EQ(AvailableSets(parts), C("4")); // 3.9999 / 0.5 = 7.9998 -> 7, 9 / 2 -> 4
    // 0.5 x 3.333 = 1.6665 -> 1.67; 2 x 1.005 = 2.01; 10.
    EXPECT_EQ(ComponentsNetValue(parts), C("13.68"));
    // 0.5 x 1.2345 = 0.61725 -> 0.6172 (to even); 2 x 0.3333 = 0.6666; the service is left out.
    EXPECT_EQ(ComponentsPurchaseCost(parts), C("1.2838"));
    // The empty rate of the service is not counted as a different one; otherwise the answer for 23
    // would be true.
    EXPECT_FALSE(ComponentsHaveOtherVatRate(parts, S("23")));
    EXPECT_TRUE(ComponentsHaveOtherVatRate(parts, S("8")));
    TProductComponents empty = parts;
    empty[1].Stock = C("0");
    EXPECT_EQ(AvailableSets(empty), C("0"));
    // With services alone nothing limits the number, and the answer is 0 rather than unlimited.
    EXPECT_EQ(AvailableSets({parts[2]}), C("0"));
}

TEST(ProductModel, ItemQueriesFiltersAndSearch)
{
    TProduct p = ValidGoods();
    EXPECT_EQ(p.Caption(), S("A1 Śruba"));
    // Without a code the caption is the bare name, with no leading blank.
    p.Code.clear();
    EXPECT_EQ(p.Caption(), S("Śruba"));
    p.Stock = C("2");
    p.MinStock = C("3");
    p.PurchasePrice = C("1.005");
    EXPECT_TRUE(p.BelowMinimum());
    // Without a FIFO value the stock is valued at the purchase price, 2 x 1.005 = 2.01. Once
    // HasFifoValue is set, FifoValue takes over as it stands.
    EXPECT_EQ(p.StockValue(), C("2.01"));
    p.HasFifoValue = true;
    p.FifoValue = C("1.50");
    EXPECT_EQ(p.StockValue(), C("1.50"));
    EXPECT_FALSE(p.CanAssemble());
    // The counter alone makes goods assemblable; the component list itself stays empty here.
    p.ComponentCount = 1;
    EXPECT_TRUE(p.CanAssemble());

    TProducts list;
    TProduct zolw = ValidGoods();
    zolw.Id = 1;
    zolw.Code = S("Z-1");
    zolw.Name = S("Żółw zabawka");
    TProduct service = NewProduct(1, TProductKind::pkService);
    service.Id = 2;
    service.Code = S("USL-0001");
    service.Name = S("Transport");
    // A decoy: if CN were searched, the query for ZOLW below would find two items.
    service.Cn = S("zolw");
    service.Units = {{1, 2, 1, S("kurs"), C("1"), S("96385074")}};
    service.Active = false;
    AppendProduct(list, zolw);
    // AppendProduct returns the index of the new item, 1 for the second one.
    EXPECT_EQ(AppendProduct(list, service), 1);
    EXPECT_EQ(ProductCount(list), 2);
    EXPECT_EQ(FilterProducts(list, S(" ZOLW ")).size(), 1) << "Polish letters fold, CN is not searched";
    EXPECT_EQ(FilterProducts(list, S("żółw ZAB")).first().Id, 1);
    EXPECT_EQ(FilterProducts(list, S("963850")).first().Id, 2) << "a unit's GTIN is searched";
    // A query of nothing but blanks filters nothing out.
    EXPECT_EQ(FilterProducts(list, S(" \t ")).size(), 2);
    EXPECT_EQ(IndexOfProduct(list, 2), 1);
    EXPECT_EQ(IndexOfProduct(list, 3), -1);
    EXPECT_EQ(IndexOfProductCode(list, S("  usl-0001 ")), 1);
    // The letter ł has no Unicode decomposition, so stripping accents is not enough to fold it; it
    // needs a mapping of its own.
    EXPECT_EQ(FoldSearchText(S("Łódź żÓŁć")), S("LODZ ZOLC"));

    // An empty set of kinds admits any kind. The second argument lets inactive items through; it
    // does not ask for them alone.
    EXPECT_TRUE(MakeProductFilter({}, false).Matches(zolw));
    EXPECT_FALSE(MakeProductFilter({}, false).Matches(service));
    EXPECT_TRUE(MakeProductFilter({TProductKind::pkService}, true).Matches(service));
    EXPECT_FALSE(MakeProductFilter({TProductKind::pkService}, true).Matches(zolw));
}

TEST(ProductModel, AccessFollowsTheUsersRights)
{
    RegisterStockFunctions(S("Kartoteki"));
    EXPECT_TRUE(IsAppFunctionRegistered(S("PRODUCTS")));
    EXPECT_TRUE(IsAppFunctionRegistered(S("STOCK")));
    EXPECT_TRUE(AvailablePermissions(S("STOCK")).Contains(TUserPermission::upPrint));
    EXPECT_FALSE(AvailablePermissions(S("STOCK")).Contains(TUserPermission::upSend));

    TUser user;
    user.Login = S("jan");
    user.FullName = S("Jan Kowalski");
    // The two functions get different rights on purpose, so an access flag taken from the wrong
    // function would show up below.
    user.Permissions = {{S("PRODUCTS"), TUserPermissions{TUserPermission::upView, TUserPermission::upAdd}},
                        {S("STOCK"), TUserPermissions{TUserPermission::upView, TUserPermission::upDelete}}};
    const TProductAccess a = MakeProductAccess(user);
    EXPECT_EQ(a.UserName, S("Jan Kowalski (jan)"));
    EXPECT_TRUE(a.CanAddProducts());
    EXPECT_FALSE(a.CanEditProducts());
    EXPECT_FALSE(a.CanDeleteProducts());
    EXPECT_TRUE(a.CanViewStock());
    EXPECT_FALSE(a.CanAddStock());
    EXPECT_FALSE(a.CanEditStock());
    EXPECT_TRUE(a.CanDeleteStock());

    // An inactive user loses even the rights that are listed. The flag is restored before the
    // administrator is tried, who may edit products although upEdit was not granted.
    user.IsActive = false;
    EXPECT_FALSE(MakeProductAccess(user).CanViewStock());
    user.IsActive = true;
    user.IsAdmin = true;
    EXPECT_TRUE(MakeProductAccess(user).CanEditProducts());
}

} // namespace
