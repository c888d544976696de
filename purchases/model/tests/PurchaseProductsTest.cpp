// Purchase lines against the catalogue of goods and services: matching, candidates for new items, their
// text, creating them through a fake catalogue, and an item copied into a line.

#include "purchases/model/uPurchaseProducts.h"

#include <gtest/gtest.h>

namespace {

Currency Zl(const char* AText)
{
    return Currency::FromString(QString::fromUtf8(AText));
}

// The id is set by hand, as if the item were already saved; an inactive item serves to show that
// matching passes over it.
TPurchaseCatalogItem Item(int AId, TPurchaseCatalogKind AKind, const char* ACode, const char* AName, const char* AGtin = "", bool AActive = true)
{
    TPurchaseCatalogItem p = NewPurchaseCatalogItem(1, AKind);
    p.Id = AId;
    p.Code = QString::fromUtf8(ACode);
    p.Name = QString::fromUtf8(AName);
    p.Gtin = QString::fromUtf8(AGtin);
    p.Active = AActive;
    return p;
}

TPurchaseLine Line(const char* AName, const char* ACode = "", TPurchaseLineUse AUse = TPurchaseLineUse::pluGoods)
{
    TPurchaseLine l = MakePurchaseLine(QString::fromUtf8(AName), QStringLiteral("23"), Zl("100"), Zl("23"), AUse);
    l.ProductCode = QString::fromUtf8(ACode);
    return l;
}

// Items saved with ids from 100; the save named in FailOn is refused.
class TFakeCatalog : public IPurchaseProductCatalog {
public:
    QString FailOn;
    QList<TPurchaseCatalogItem> Saved;
    int NextId = 100;

    int CompanyId() override { return 1; }
    QList<TPurchaseCatalogItem> Products() override { return Saved; }
    bool Find(int, TPurchaseCatalogItem& AProduct) override
    {
        AProduct = TPurchaseCatalogItem();
        return false;
    }
    bool Pick(const TPurchaseCatalogKinds&, TPurchaseCatalogItem&) override { return false; }
    bool Edit(TPurchaseCatalogItem&) override { return false; }
    // The refusal comes before the id is given, so it uses up no number and stores nothing. The
    // new id is written back into the caller's item, which is how lines can be linked to it.
    void Save(TPurchaseCatalogItem& AProduct) override
    {
        if (AProduct.Name == FailOn)
            throw EPurchaseCatalogError(QStringLiteral("Kod jest już zajęty."));
        AProduct.Id = NextId++;
        Saved << AProduct;
    }
    bool CanAdd() override { return true; }
    // Previews the next number without advancing it; NextId moves on in Save, so two calls in a
    // row give the same code.
    QString NextCode(TPurchaseCatalogKind AKind) override { return AKind == TPurchaseCatalogKind::pkGoods ? QStringLiteral("T%1").arg(NextId) : QStringLiteral("U%1").arg(NextId); }
};

TEST(PurchaseProductsTest, ALineMatchesByLinkCodeGtinAndNameWithinItsKinds)
{
    // Expected below is an index into this list, not an item id: Wkręt with id 1 is index 0, and
    // -1 means no match.
    const QList<TPurchaseCatalogItem> items = {
        Item(1, TPurchaseCatalogKind::pkGoods, "ab12/3", "Wkręt"),
        Item(2, TPurchaseCatalogKind::pkGoods, "X-9", "Śruba M6", "5901234123457"),
        Item(3, TPurchaseCatalogKind::pkService, "TR", "Transport"),
        Item(4, TPurchaseCatalogKind::pkGoods, "OLD", "Stary towar", "", false),
        Item(5, TPurchaseCatalogKind::pkSet, "ZES", "Zestaw"),
    };
    // The first link fits the line by code D-1 but leads to the inactive item 4; the second, by
    // name alone, leads to item 2, so the search ends at index 1.
    const QList<TPurchaseProductLink> links = {{QStringLiteral("Towar dostawcy"), QStringLiteral("D-1"), 4},
                                               {QStringLiteral("Towar dostawcy"), QString(), 2}};
    struct Case {
        const char* What;
        TPurchaseLine Line;
        QList<TPurchaseProductLink> Links;
        int Expected;
    };
    TPurchaseLine fromAmounts = Line("Wkręt");
    fromAmounts.FromAmounts = true;
    const Case cases[] = {
        {"code with blanks and another case", Line("cokolwiek", "AB 12/3"), {}, 0},
        {"GTIN of an item with another code", Line("cokolwiek", "5901234123457"), {}, 1},
        {"name with runs of blanks", Line("  śruba   m6 "), {}, 1},
        {"goods line never takes a service", Line("Transport"), {}, -1},
        {"shipping line takes a service", Line("Transport", "", TPurchaseLineUse::pluShipping), {}, 2},
        {"fixed-asset line takes nothing", Line("Wkręt", "", TPurchaseLineUse::pluFixedAsset), {}, -1},
        {"line from amounts takes nothing", fromAmounts, {}, -1},
        {"a set is never linked", Line("Zestaw"), {}, -1},
        {"inactive item of a link is skipped for the next link", Line("Towar dostawcy", "D-1"), links, 1},
        {"inactive item by name", Line("Stary towar"), {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindProductForPurchaseLine(c.Line, items, c.Links), c.Expected) << c.What;

    TPurchaseInvoice invoice;
    invoice.Lines = {Line("Wkręt"), Line("Nowość"), Line("Śruba M6")};
    invoice.Lines[2].ProductId = 77;
    // The result counts new matches: Wkręt gets item 1, Nowość has none, and the third line keeps
    // its 77 though its name fits item 2.
    EXPECT_EQ(MatchPurchaseLineProducts(invoice, items, {}), 1);
    EXPECT_EQ(invoice.Lines[0].ProductId, 1);
    EXPECT_EQ(invoice.Lines[1].ProductId, 0);
    EXPECT_EQ(invoice.Lines[2].ProductId, 77);
    // This lookup returns a product id and does not look at whether the item is active, hence 4.
    // The code decides even though the name x differs; blanks and case are ignored.
    EXPECT_EQ(LinkedProductId(Line("x", "d -1"), links), 4);
    EXPECT_EQ(LinkedProductId(Line("towar  dostawcy"), {links[1]}), 2);
}

TEST(PurchaseProductsTest, CandidatesAreOnePerNameOrCodeAndTheirTextNamesTheFirstOnes)
{
    TPurchaseInvoice first, second;
    first.Lines = {Line("Śruba  M6"), Line("Laptop", "", TPurchaseLineUse::pluFixedAsset), Line("Wkręt")};
    // The differently spaced śruba repeats the first candidate. Kurier gives two candidates, as
    // the shipping line makes it a service and the goods line needs an item of its own kind.
    second.Lines = {Line("śruba m6"), Line("Wkręt", "", TPurchaseLineUse::pluShipping), Line("Kurier", "", TPurchaseLineUse::pluShipping),
                    Line("Kurier")};
    const QList<TPurchaseInvoice> invoices = {first, second};
    const QList<TPurchaseProductCandidate> c = PurchaseProductCandidates(invoices, {Item(1, TPurchaseCatalogKind::pkGoods, "", "Wkręt")});
    // The shipping "Wkręt" matches the goods item; the goods "Kurier" does not accept the earlier service.
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[0].InvoiceIndex, 0);
    EXPECT_EQ(c[1].InvoiceIndex, 1);
    EXPECT_EQ(c[1].LineIndex, 2);
    EXPECT_EQ(c[1].Kind, TPurchaseCatalogKind::pkService);
    EXPECT_EQ(c[2].LineIndex, 3);
    EXPECT_EQ(c[2].Kind, TPurchaseCatalogKind::pkGoods);

    TPurchaseInvoice many;
    for (const char* n : {"A", "B", "C", "D", "E", "F", "G"})
        many.Lines << Line(n);
    const QList<TPurchaseProductCandidate> seven = PurchaseProductCandidates({many}, {});
    // Seven names with a limit of 5 leave 2 others. A limit of 0 still shows one name, leaving 6,
    // and an empty candidate list gives an empty text.
    EXPECT_EQ(ProductCandidatesText({many}, seven, 5), QStringLiteral("„A”, „B”, „C”, „D”, „E” i 2 innych"));
    EXPECT_EQ(ProductCandidatesText({many}, seven, 0), QStringLiteral("„A” i 6 innych"));
    EXPECT_EQ(ProductCandidatesText({many}, {}, 5), QString());
}

TEST(PurchaseProductsTest, ANewItemTakesTheLinesCodeGtinAndPriceInZloty)
{
    TPurchaseInvoice eur;
    eur.CurrencyCode = QStringLiteral("EUR");
    eur.ExchangeRate = 4.3;
    TPurchaseLine l = Line("  Filtr   oleju ", "5901234123457");
    l.UnitName = QStringLiteral(" op. ");
    l.Rate = QStringLiteral("ZW");
    l.UnitNetPrice = 10;
    l.Quantity = 2;
    // The product code is a valid GTIN, so it fills both Code and Gtin and the offered T001 is not
    // used. The price is converted to zloty: 10 EUR * 4.3 = 43.
    const TPurchaseCatalogItem p = ProductFromPurchaseLine(l, eur, 1, TPurchaseCatalogKind::pkGoods, {}, QStringLiteral("T001"));
    EXPECT_EQ(p.Code, QStringLiteral("5901234123457"));
    EXPECT_EQ(p.Gtin, QStringLiteral("5901234123457"));
    EXPECT_EQ(p.Name, QStringLiteral("Filtr oleju"));
    EXPECT_EQ(p.UnitName, QStringLiteral("op."));
    EXPECT_EQ(p.VatRate, QStringLiteral("zw"));
    EXPECT_EQ(p.PurchasePrice, Zl("43"));

    // The weighted sum of the first twelve digits is 83, so the check digit must be 7 and the
    // final 8 is wrong.
    TPurchaseLine wrong = Line("Filtr", "5901234123458");
    // The 45 zeros stretch the code to 58 characters; it is not taken over, and the new item falls
    // back to the offered U007.
    wrong.ProductCode += QString(45, u'0');
    const TPurchaseCatalogItem q = ProductFromPurchaseLine(wrong, TPurchaseInvoice(), 1, TPurchaseCatalogKind::pkService, {}, QStringLiteral("U007"));
    EXPECT_EQ(q.Code, QStringLiteral("U007"));
    EXPECT_TRUE(q.Gtin.isEmpty());
    EXPECT_EQ(q.UnitName, QStringLiteral("usł."));
    EXPECT_FALSE(IsValidGtin(QStringLiteral("5901234123458")));
    EXPECT_TRUE(IsValidGtin(QStringLiteral("96385074")));

    // The same item applied to an empty typed line of that invoice.
    TPurchaseCatalogItem item = p;
    // The line needs an id to link to, and a numeric rate so that VAT can be worked out, as the
    // item was made with zw.
    item.Id = 9;
    item.VatRate = QStringLiteral("23");
    TPurchaseLine empty;
    empty.Rate = QStringLiteral("23");
    // The way back divides by the exchange rate: 43 / 4.3 = 10 EUR. With quantity 1 that gives net
    // 10.00 and VAT at 23% of 2.30.
    ApplyProductToPurchaseLine(item, eur, empty);
    EXPECT_EQ(empty.ProductId, 9);
    EXPECT_EQ(empty.Name, QStringLiteral("Filtr oleju"));
    EXPECT_DOUBLE_EQ(empty.UnitNetPrice, 10);
    EXPECT_DOUBLE_EQ(empty.Quantity, 1);
    EXPECT_EQ(empty.Net, Zl("10"));
    EXPECT_EQ(empty.Vat, Zl("2.30"));

    // A line from the invoice file keeps its own data.
    TPurchaseLine fromFile = Line("Filtr z pliku");
    // A source line number marks the line as read from the invoice file: it gets the product id
    // but keeps its name.
    fromFile.SourceLine = 3;
    ApplyProductToPurchaseLine(item, eur, fromFile);
    EXPECT_EQ(fromFile.ProductId, 9);
    EXPECT_EQ(fromFile.Name, QStringLiteral("Filtr z pliku"));
}

TEST(PurchaseProductsTest, ItemsAreCreatedPastARefusedOneAndEveryInvoiceIsMatchedAfterwards)
{
    auto catalog = std::make_shared<TFakeCatalog>();
    catalog->FailOn = QStringLiteral("Drugi");
    TPurchaseInvoice a, b;
    a.Lines = {Line("Pierwszy"), Line("Drugi")};
    b.Lines = {Line("Trzeci"), Line("pierwszy")};
    QList<TPurchaseInvoice> invoices = {a, b};
    QList<TPurchaseCatalogItem> products;
    // The pierwszy in the second invoice repeats Pierwszy from the first, so four lines give three
    // candidates.
    const QList<TPurchaseProductCandidate> candidates = PurchaseProductCandidates(invoices, products);
    ASSERT_EQ(candidates.size(), 3);

    // The refused Drugi goes into Errors under its name and the remaining items are still created.
    // Matching covers both invoices, which links Pierwszy, Trzeci and the repeated pierwszy: 3
    // lines from 2 new items.
    const TPurchaseProductsResult r = AddPurchaseLinesToProducts(catalog, invoices, candidates, products);
    ASSERT_EQ(r.Added.size(), 2);
    EXPECT_EQ(r.Added[0].Name, QStringLiteral("Pierwszy"));
    EXPECT_EQ(r.Added[1].Name, QStringLiteral("Trzeci"));
    EXPECT_EQ(r.Errors, QStringList{QStringLiteral("Drugi: Kod jest już zajęty.")});
    EXPECT_EQ(r.Linked, 3);
    EXPECT_EQ(invoices[1].Lines[1].ProductId, r.Added[0].Id);
    EXPECT_EQ(invoices[0].Lines[1].ProductId, 0);
    EXPECT_EQ(products.size(), 2);

    EXPECT_EQ(AddPurchaseLinesToProducts(nullptr, invoices, candidates, products).Added.size(), 0);

    QList<int> positions, ids;
    TPurchaseInvoice original = invoices[0];
    for (int i = 0; i < original.Lines.size(); ++i) {
        original.Lines[i].Id = i + 1;
        original.Lines[i].Position = i + 1;
    }
    TPurchaseInvoice edited = original;
    EXPECT_FALSE(ChangedLineProducts(original, edited, positions, ids));
    edited.Lines[1].ProductId = 55;
    EXPECT_TRUE(ChangedLineProducts(original, edited, positions, ids));
    // The first list holds the line's Position, 2, not its index 1, and the second holds the new
    // product id in the same slot.
    EXPECT_EQ(positions, QList<int>{2});
    EXPECT_EQ(ids, QList<int>{55});
}

TEST(PurchaseProductsTest, TheCatalogueSlotIsEmptyUntilOneIsSet)
{
    EXPECT_EQ(PurchaseProductCatalog(), nullptr);
    auto catalog = std::make_shared<TFakeCatalog>();
    SetPurchaseProductCatalog(catalog);
    EXPECT_EQ(PurchaseProductCatalog(), catalog);
    // The slot is shared by the whole process, so it is emptied again before other tests run.
    SetPurchaseProductCatalog(nullptr);
    EXPECT_EQ(PurchaseProductCatalog(), nullptr);
    EXPECT_EQ(Item(1, TPurchaseCatalogKind::pkGoods, "T1", "Wkręt").Caption(), QStringLiteral("T1 Wkręt"));
    EXPECT_EQ(Item(1, TPurchaseCatalogKind::pkGoods, "", "Wkręt").Caption(), QStringLiteral("Wkręt"));
}

} // namespace
