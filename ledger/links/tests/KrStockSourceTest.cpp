// Stock documents in the books: the source document of each kind, the documents a period offers, the stock
// source in the full registry and the stock schemes of a company whose only link is the stock, and a
// month's receipt and sale posted, re-posted after a change and cancelled after a delete.

#include "KrPayrollBooksSupport.h"

#include "ledger/links/uKrLinkSetup.h"
#include "ledger/links/uKrLinkSources.h"
#include "ledger/links/uKrSalesSource.h"
#include "ledger/links/uKrStockSource.h"
#include "platform/testing/MessageOf.h"
#include "stock/testing/StockStoreFixture.h"

namespace {

using K = TStockDocumentKind;

Currency KrStockMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Quantities are signed: above zero is stock coming in, below zero is stock going out. The blanks
// around the name are there on purpose, as the source has to trim them to give "TOW-1 Woda".
TStockLine KrStockLine(const char* AQuantity, const char* APrice, int AWarehouse, const QString& ACode = QStringLiteral("TOW-1"))
{
    TStockLine l;
    l.Quantity = KrStockMoney(AQuantity);
    l.Price = KrStockMoney(APrice);
    l.WarehouseId = AWarehouse;
    l.Code = ACode;
    l.Name = QStringLiteral(" Woda ");
    return l;
}

TStockDocument KrStockDocument(K AKind, TStockSource ASource, const QList<TStockLine>& ALines)
{
    // The half day puts the document at noon. The source has to drop the time, which the check for
    // a whole day relies on.
    TStockDocument d = NewStockDocument(3, AKind, EncodeDate(2026, 1, 12) + 0.5);
    d.Id = 41;
    d.Year = 2026;
    // Sequence and year form the number, so a transfer built here reads "MM 7/2026".
    d.Sequence = 7;
    d.Source = ASource;
    d.Lines = ALines;
    return d;
}

// "P/R | category P/R @warehouse …" with the document's totals first.
QString KrStockSummary(const TKrSourceDocument& D)
{
    const auto money = [](const TKrNamedValues& AValues, const char* AName) {
        return TKrNamedValueArrayHelper::ValueOf(AValues, QString::fromLatin1(AName)).ToPlainString(2);
    };
    // An issue of 2 at 60 and 1 at 30.5 gives "0.00/150.50 |" here, and the loop then appends " RW
    // 0.00/120.00 @0" and " RW 0.00/30.50 @0".
    QString text = money(D.Values, "PRZYCHOD") + QLatin1Char('/') + money(D.Values, "ROZCHOD") + QStringLiteral(" |");
    for (const TKrSourceLine& l : D.Lines)
        text += QStringLiteral(" %1 %2/%3 @%4")
                    .arg(l.Category, money(l.Values, "PRZYCHOD"), money(l.Values, "ROZCHOD"),
                         TKrNamedTextArrayHelper::TextOf(l.Attributes, QStringLiteral("MAGAZYN")));
    return text;
}

// Joins the attributes as Name=Text in the order the document holds them, so a changed order fails
// the comparison as well as a changed text.
QString KrStockAttributes(const TKrSourceDocument& D)
{
    QStringList attributes;
    for (const TKrNamedText& a : D.Attributes)
        attributes << a.Name + QLatin1Char('=') + a.Text;
    return attributes.join(u',');
}

} // namespace

TEST(KrStockSourceTest, EachKindGivesItsLinesAndCategory)
{
    // The sign of a quantity decides the side and its size times the price gives the value: 5 at 2
    // is 10.00 of PRZYCHOD, -5 at 2 is 10.00 of ROZCHOD. The category mostly follows the document
    // kind, but a receipt or issue from a count or stocktaking sheet becomes INW_NADWYZKA or
    // INW_NIEDOBOR. Lines worth 0 are dropped, and a document left with no lines gives no source
    // document.
    const struct {
        const char* Case;
        TStockDocument Document;
        const char* Expected; // empty: no source document
    } cases[] = {
        {"an issue of two lines", KrStockDocument(K::sdkIssue, TStockSource::ssNone, {KrStockLine("-2", "60", 0), KrStockLine("-1", "30.5", 0)}),
         "0.00/150.50 | RW 0.00/120.00 @0 RW 0.00/30.50 @0"},
        {"a transfer's two halves", KrStockDocument(K::sdkTransfer, TStockSource::ssNone, {KrStockLine("5", "2", 2), KrStockLine("-5", "2", 0)}),
         "10.00/10.00 | MM 10.00/0.00 @2 MM 0.00/10.00 @0"},
        {"a receipt of a stock count", KrStockDocument(K::sdkReceipt, TStockSource::ssStockCount, {KrStockLine("1", "4.25", 1)}),
         "4.25/0.00 | INW_NADWYZKA 4.25/0.00 @1"},
        {"a receipt of a stocktaking sheet", KrStockDocument(K::sdkReceipt, TStockSource::ssInventory, {KrStockLine("2", "1.10", 0)}),
         "2.20/0.00 | INW_NADWYZKA 2.20/0.00 @0"},
        {"another receipt", KrStockDocument(K::sdkReceipt, TStockSource::ssDelivery, {KrStockLine("3", "1", 0)}), "3.00/0.00 | PW 3.00/0.00 @0"},
        {"an issue of a stocktaking sheet", KrStockDocument(K::sdkIssue, TStockSource::ssInventory, {KrStockLine("-2", "4.5", 0)}),
         "0.00/9.00 | INW_NIEDOBOR 0.00/9.00 @0"},
        {"a purchase receipt", KrStockDocument(K::sdkPurchase, TStockSource::ssPurchaseInvoice, {KrStockLine("10", "2", 0)}),
         "20.00/0.00 | PZ 20.00/0.00 @0"},
        {"a sale, zero lines skipped", KrStockDocument(K::sdkSale, TStockSource::ssSalesInvoice, {KrStockLine("-4", "2", 0), KrStockLine("-1", "0", 0)}),
         "0.00/8.00 | WZ 0.00/8.00 @0"},
        {"an assembly", KrStockDocument(K::sdkAssembly, TStockSource::ssNone, {KrStockLine("-2", "1.5", 0), KrStockLine("1", "3", 0)}),
         "3.00/3.00 | KPL 0.00/3.00 @0 KPL 3.00/0.00 @0"},
        {"a dismantling", KrStockDocument(K::sdkDisassembly, TStockSource::ssNone, {KrStockLine("-1", "3", 0)}), "0.00/3.00 | DKP 0.00/3.00 @0"},
        {"lines valued 0", KrStockDocument(K::sdkReceipt, TStockSource::ssNone, {KrStockLine("0", "5", 0), KrStockLine("3", "0", 0)}), ""},
        {"no lines", KrStockDocument(K::sdkIssue, TStockSource::ssNone, {}), ""},
    };
    TTestDatabase db;
    TProductRepository products(&db.Connection());
    const TKrStockSource source(&products);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TKrSourceDocument d;
        // The id starts at -1 to show that DocumentOf clears its output even when it refuses the
        // document; a caller reusing the variable would otherwise keep old data.
        d.Id = -1;
        const bool made = source.DocumentOf(c.Document, d);
        // An empty expected text starts with the terminating zero, so this compares the returned
        // flag with whether a summary is expected at all.
        EXPECT_EQ(made, *c.Expected != 0);
        if (!made) {
            EXPECT_EQ(d.Id, 0) << "left empty";
            continue;
        }
        EXPECT_EQ(KrStockSummary(d), QString::fromLatin1(c.Expected));
        EXPECT_EQ(d.Kind, kskStock);
        EXPECT_EQ(d.Id, 41);
        EXPECT_EQ(d.PostingDate, EncodeDate(2026, 1, 12)) << "a whole day";
        EXPECT_EQ(d.IssueDate, d.PostingDate);
        EXPECT_EQ(d.OperationDate, d.PostingDate);
        EXPECT_TRUE(d.Hash.isEmpty());
        EXPECT_TRUE(d.CurrencyCode.isEmpty());
        EXPECT_EQ(d.Rate, 0);
        EXPECT_EQ(d.Number, StockDocumentNumber(c.Document));
        EXPECT_EQ(d.DocumentKind, StockDocumentKindSymbol(c.Document.Kind));
        EXPECT_EQ(d.Lines.first().Description, QStringLiteral("TOW-1 Woda"));
        EXPECT_TRUE(d.Lines.first().AccountNumber.isEmpty()) << "no line account: the schemes' 330";
    }
}

TEST(KrStockSourceTest, TheDocumentCarriesItsSourceWarehousesAndParty)
{
    TTestDatabase db;
    TProductRepository products(&db.Connection());
    TKrStockSource source(&products);

    TStockDocument mm = KrStockDocument(K::sdkTransfer, TStockSource::ssNone, {KrStockLine("5", "2", 2), KrStockLine("-5", "2", 0)});
    // The target warehouse is what adds MAGAZYN_DOCELOWY to the attributes. The sale further down
    // has no target, and there the attribute is absent rather than empty.
    mm.TargetWarehouseId = 2;
    TKrSourceDocument d;
    ASSERT_TRUE(source.DocumentOf(mm, d));
    EXPECT_EQ(KrStockAttributes(d), QStringLiteral("RODZAJ=MM,ZRODLO=,NUMER_ZRODLA=,MAGAZYN=0,MAGAZYN_DOCELOWY=2"));
    // With no description of its own, the document is described by its kind caption and number.
    EXPECT_EQ(d.Description, mm.KindCaption() + QStringLiteral(" MM 7/2026"));
    EXPECT_TRUE(d.Refs.isEmpty());

    // The code is a single blank, which counts as no code: the line's description is then just the
    // trimmed name, without a leading space.
    TStockDocument wz = KrStockDocument(K::sdkSale, TStockSource::ssSalesInvoice, {KrStockLine("-4", "2", 1, QStringLiteral(" "))});
    wz.WarehouseId = 1;
    wz.Description = QStringLiteral("  Wydanie do faktury ");
    wz.SourceNumber = QStringLiteral(" FV 3/2026 ");
    wz.Party = TStockParty::Make(12, QStringLiteral(" Odbiorca Sp. z o.o. "), QString());
    ASSERT_TRUE(source.DocumentOf(wz, d));
    EXPECT_EQ(KrStockAttributes(d), QStringLiteral("RODZAJ=WZ,ZRODLO=FAKTURA_SPRZEDAZY,NUMER_ZRODLA=FV 3/2026,MAGAZYN=1"));
    EXPECT_EQ(d.Description, QStringLiteral("Wydanie do faktury (FV 3/2026)"));
    // The full text would be 198 characters followed by " (FV 3/2026)". Just the first two
    // characters of that suffix remain, so the description is cut at 200 characters, even in the
    // middle of the source number.
    wz.Description = QString(198, u'x');
    ASSERT_TRUE(source.DocumentOf(wz, d));
    EXPECT_EQ(d.Description, QString(198, u'x') + QStringLiteral(" ("));
    EXPECT_EQ(d.ContractorId, 12);
    EXPECT_EQ(d.ContractorName, QStringLiteral("Odbiorca Sp. z o.o."));
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(d.Refs, QStringLiteral("KONTRAHENT")), 12);
    EXPECT_EQ(d.Lines.first().Description, QStringLiteral("Woda")) << "no code";

    // A LineAccount function, when set, supplies the account of each line, and its result is
    // trimmed. For warehouse 1 it returns " 330-1 " and the line carries 330-1.
    source.LineAccount = [](const TStockDocument&, const TStockLine& ALine) { return QStringLiteral(" 330-%1 ").arg(ALine.WarehouseId); };
    ASSERT_TRUE(source.DocumentOf(wz, d));
    EXPECT_EQ(d.Lines.first().AccountNumber, QStringLiteral("330-1"));

    // These texts are what the ZRODLO attribute carries, so renaming one would break whatever
    // selects on the old text. A document without a source gives an empty text.
    const struct {
        TStockSource Source;
        const char* Text;
    } texts[] = {{TStockSource::ssNone, ""},
                 {TStockSource::ssSalesInvoice, "FAKTURA_SPRZEDAZY"},
                 {TStockSource::ssPurchaseInvoice, "FAKTURA_ZAKUPU"},
                 {TStockSource::ssStockCount, "SPIS_Z_NATURY"},
                 {TStockSource::ssFiscalReceipt, "PARAGON"},
                 {TStockSource::ssFiscalReport, "RAPORT_KASY"},
                 {TStockSource::ssInventory, "INWENTARYZACJA"},
                 {TStockSource::ssDelivery, "DOSTAWA"}};
    for (const auto& t : texts)
        EXPECT_EQ(TKrStockSource::SourceText(t.Source), QString::fromLatin1(t.Text));
    EXPECT_EQ(source.Caption(), QStringLiteral("Dokument magazynowy"));
    // The constructor refuses a null repository at once, so the mistake shows where the source is
    // built and not at the first query.
    EXPECT_EQ(MessageOf([] { TKrStockSource none(nullptr); }), QString::fromUtf8("Źródło dokumentów magazynowych wymaga repozytorium magazynu."));
}

namespace {

// The stock fixture with the books over its database, the context given only the product repository.
class KrStockBooksTest : public TKrPayrollModules, public TStockStoreTest {
protected:
    // The schema is created before the company and user are set. Context keeps using the database
    // and the repositories of this fixture, so none of them may be replaced while it lives.
    KrStockBooksTest()
    {
        Companies.FindById(Company, Firm);
        TKrProgramData data{&Db.Connection(), &Companies, QStringLiteral("Ardeno"), {}};
        data.Products = &Repo;
        Context = std::make_unique<TKrBooksContext>(data);
        Context->CreateSchema();
        Context->SetCompany(Firm);
        Context->SetUser(BooksUser);
    }
    ~KrStockBooksTest() override
    {
        // The context goes first, while Companies, Repo and the database it works on still exist;
        // the members and base classes are destroyed after this body. The journal module is
        // unregistered last so that it does not leak into later tests.
        Context.reset();
        UnregisterKrJournalModule();
    }

    // Saves a document without lines and returns it with the id it was given, which Line and the
    // raw SQL below need.
    TStockDocument Document(K AKind, TDateTime ADate)
    {
        TStockDocument d = NewStockDocument(Company, AKind, ADate);
        if (AKind == K::sdkSale)
            d.Party = TStockParty::Make(0, QStringLiteral("Odbiorca Sp. z o.o."), QString());
        Repo.SaveDocument(d, BooksUser.Login);
        return d;
    }
    // With AId left at 0 a new line is added; with the id of a stored line that line is changed
    // instead. The returned line carries its id, so a test can keep it and change the quantity
    // later.
    TStockLine Line(const TStockDocument& ADocument, const char* AQuantity, const char* APrice, int AId = 0)
    {
        TStockLine l;
        l.Id = AId;
        l.ProductId = Water.Id;
        l.Quantity = KrStockMoney(AQuantity);
        l.Price = KrStockMoney(APrice);
        Repo.SaveLine(ADocument.Id, l, BooksUser.Login);
        return l;
    }
    // Returns just the ids, in the order the source gives them, so that the tests can check
    // selection and sorting together.
    QList<int> Offered(TDateTime AFrom, TDateTime ATo)
    {
        TKrStockSource source(&Repo);
        QList<int> ids;
        for (const TKrSourceDocument& d : source.GetDocuments(Company, AFrom, ATo))
            ids << d.Id;
        return ids;
    }
    // "journal: D 330 20.00, C 760 20.00" of the stock items of the plan, in plan order.
    QStringList PlannedStock(const TKrPostingPlan& APlan)
    {
        QStringList result;
        for (const TKrPlanItem& item : APlan.Items) {
            // The set-up company may have plan items of other sources too; they are skipped so
            // that the expected lists stay about stock.
            if (item.Source.Kind != kskStock)
                continue;
            QStringList entries;
            for (const TKrEntry& e : item.Posting.Document.Entries)
                entries << QStringLiteral("%1 %2 %3").arg(e.Side == ksDebit ? QStringLiteral("D") : QStringLiteral("C")).arg(e.AccountNumber, e.Amount.ToPlainString(2));
            result << item.Posting.Document.JournalCode + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
        }
        return result;
    }

    TCompanyRepository Companies{&Db.Connection()};
    TCompany Firm;
    TUser BooksUser = KrBooksAdmin();
    std::unique_ptr<TKrBooksContext> Context;
};

} // namespace

TEST_F(KrStockBooksTest, APeriodOffersItsDocumentsByDayThenId)
{
    const TStockDocument later = Document(K::sdkReceipt, EncodeDate(2025, 1, 20));
    Line(later, "1", "3");
    // This receipt is dated 18:00 and the issue below midnight of the same day. Sorting by the
    // full date and time would put the issue first; the expected order has the receipt first, as
    // it has the lower id.
    const TStockDocument first = Document(K::sdkReceipt, EncodeDate(2025, 1, 3) + 0.75);
    Line(first, "2", "3");
    const TStockDocument second = Document(K::sdkIssue, EncodeDate(2025, 1, 3));
    // The price of 0 does not make the issue worthless: an issue is valued from the stock
    // received, so it is still offered. The receipt below with price 0 has no such value and is
    // left out.
    Line(second, "1", "0");
    const TStockDocument acrossTheYear = Document(K::sdkReceipt, EncodeDate(2025, 1, 2));
    Line(acrossTheYear, "1", "5");
    // The year column is made to disagree with the date. The document must still be offered, so
    // the selection has to go by the date and not by rok.
    Exec(QStringLiteral("UPDATE magazyn_dokument SET rok = 2024 WHERE id = %1").arg(acrossTheYear.Id));
    const TStockDocument unvalued = Document(K::sdkReceipt, EncodeDate(2025, 1, 5));
    Line(unvalued, "4", "0");
    const TStockDocument february = Document(K::sdkReceipt, EncodeDate(2025, 2, 1));
    Line(february, "1", "1");

    // The expected order is 2 January, the two documents of 3 January by id, then 20 January. The
    // unvalued receipt of 5 January and the one of 1 February are missing.
    EXPECT_EQ(Offered(EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 31)), (QList<int>{acrossTheYear.Id, first.Id, second.Id, later.Id}));
    EXPECT_EQ(Offered(EncodeDate(2025, 1, 20), EncodeDate(2025, 1, 20)), QList<int>{later.Id}) << "the last day is included";
    // A zero start date gives an empty list and is not read as "from the beginning". The reversed
    // range below is likewise empty and raises no error.
    EXPECT_TRUE(Offered(0, EncodeDate(2025, 1, 31)).isEmpty());
    EXPECT_TRUE(Offered(EncodeDate(2025, 1, 31), EncodeDate(2025, 1, 1)).isEmpty());

    // This database has no stock tables. The source has to answer with an empty list, because the
    // books can be used before the stock module has created them.
    TTestDatabase bare;
    TProductRepository noTables(&bare.Connection());
    EXPECT_TRUE(TKrStockSource(&noTables).GetDocuments(Company, EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 31)).isEmpty())
        << "module \"Towary\" not yet run";
}

TEST_F(KrStockBooksTest, TheRegistryAndTheSetUpTakeTheStockWhenItIsLinked)
{
    // Keeps the kinds in registry order, since the checks below are about position as well as
    // presence.
    const auto kinds = [](const TKrSourceRegistry& ARegistry) {
        QList<TKrSourceKind> result;
        for (const IKrDocumentSourcePtr& s : ARegistry.Sources())
            result << s->Kind();
        return result;
    };
    const QList<TKrSourceKind> linked = kinds(*TKrLinkSources::BuildRegistry(Context->Data(), TKrCompanySourceSettings()));
    EXPECT_EQ(linked.count(kskStock), 1);
    // Stops the test here if the list is too short, as the index size() - 2 below would otherwise
    // run out of range.
    ASSERT_GE(linked.size(), 2);
    EXPECT_EQ(linked[linked.size() - 2], kskStock);
    EXPECT_EQ(linked.last(), kskBusinessTrip);

    // A copy of the data is changed, so the fixture's context keeps its product repository for the
    // rest of the test.
    TKrProgramData without = Context->Data();
    without.Products = nullptr;
    const QList<TKrSourceKind> unlinked = kinds(*TKrLinkSources::BuildRegistry(without, TKrCompanySourceSettings()));
    EXPECT_FALSE(unlinked.contains(kskStock));
    // Exactly one source less shows that leaving out the products removes the stock source and
    // nothing else.
    EXPECT_EQ(unlinked.size() + 1, linked.size());

    const TKrBooksSetupResult setup =
        TKrBooksSetup::Execute(Context.get(), TKrBooksSetup::DefaultOptions(Company, EncodeDate(2026, 1, 1)), BooksUser.Login);
    const TKrSchemes stock = TKrSchemeArrayHelper::OfSource(Context->Schemes().GetSchemes(Company), kskStock, false);
    QStringList names;
    for (const TKrScheme& s : stock)
        names << s.Name;
    // Sorting makes the comparison independent of the order in which the schemes are read.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Dokument magazynowy"), QString::fromUtf8("Przesunięcie i kompletacja")}));
    int stockAccounts = 0;
    for (const TKrCategoryAccount& a : Context->Schemes().GetCategoryAccounts(Company))
        stockAccounts += a.Kind == kckStock ? 1 : 0;
    // Nine accounts match the nine different categories in the cases of
    // EachKindGivesItsLinesAndCategory: RW, MM, INW_NADWYZKA, PW, INW_NIEDOBOR, PZ, WZ, KPL and
    // DKP.
    EXPECT_EQ(stockAccounts, 9);
    EXPECT_GT(setup.Schemes, 0);

    // A catalogue service on an invoice line counts as a service whatever its unit says.
    const TKrProductKindLookup products = TKrRevenueCategories::ProductKinds(&Db.Connection());
    bool service = false;
    // The lookup returns whether the product was found and reports through its second argument
    // whether it is a service. The two must be kept apart: Water is found and is not a service,
    // while an unknown id is not found at all.
    EXPECT_TRUE(products(Transport.Id, service));
    EXPECT_TRUE(service);
    EXPECT_TRUE(products(Water.Id, service));
    EXPECT_FALSE(service);
    EXPECT_FALSE(products(Water.Id + 1000, service));
    TInvoiceLine line;
    line.ProductId = Transport.Id;
    line.Name = QStringLiteral("Transport");
    line.UnitName = QStringLiteral("szt");
    const TKrSalesSourceOptions options = DefaultKrSalesSourceOptions();
    EXPECT_EQ(TKrRevenueCategories::LineCategory(line, options, products), options.ServicesCategory);
    // The line keeps the name Transport while pointing at Water. The catalogue decides before the
    // name does, so the category is goods.
    line.ProductId = Water.Id;
    EXPECT_EQ(TKrRevenueCategories::LineCategory(line, options, products), options.GoodsCategory) << "catalogue goods, whatever the name";
    // Product id 0 means the line is not tied to the catalogue, which leaves the name as the clue.
    line.ProductId = 0;
    EXPECT_EQ(TKrRevenueCategories::LineCategory(line, options, products), options.ServicesCategory) << "the name's guess";
}

TEST_F(KrStockBooksTest, AMonthsReceiptAndSaleArePostedRepostedAndCancelled)
{
    // The set-up has to come first: it creates the year the posting form is opened for and the
    // schemes that turn stock documents into entries.
    const TKrBooksSetupResult setup =
        TKrBooksSetup::Execute(Context.get(), TKrBooksSetup::DefaultOptions(Company, EncodeDate(2026, 1, 1)), BooksUser.Login);
    const TStockDocument pw = Document(K::sdkReceipt, EncodeDate(2026, 1, 5));
    Line(pw, "10", "2.00");
    const TStockDocument wz = Document(K::sdkSale, EncodeDate(2026, 1, 9));
    // The sale is saved at price 0. Its cost comes from the receipt above, so 4 units at 2.00 are
    // posted as 8.00.
    const TStockLine sold = Line(wz, "4", "0");

    const std::unique_ptr<TfrmKrPosting> form = KrPostingForm(*Context, setup.Year.Id, 1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
    // The receipt debits stock account 330 with 10 x 2.00 against 760. The sale debits 731 with
    // its cost and credits 330.
    EXPECT_EQ(PlannedStock(form->Plan()), (QStringList{QStringLiteral("MAG: D 330 20.00, C 760 20.00"), QStringLiteral("MAG: D 731 8.00, C 330 8.00")}));
    for (const TKrPlanItem& item : form->Plan().Items) {
        if (item.Source.Kind == kskStock) {
            EXPECT_EQ(item.Posting.SchemeName, QStringLiteral("Dokument magazynowy")) << item.Posting.FirstError().toStdString();
        }
    }
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();
    // Reads the turnovers again at each call, so every check sees the ledger as the last executed
    // plan left it. The text is period debit, a slash, then period credit.
    const auto turnover = [&](const char* ANumber) {
        const TKrTurnover t = KrTurnoverOf(Context->Journals().GetTurnovers(Company, setup.Year.Id, 1, 1, false), QString::fromLatin1(ANumber));
        return t.PeriodDebit.ToPlainString(2) + QLatin1Char('/') + t.PeriodCredit.ToPlainString(2);
    };
    EXPECT_EQ(turnover("330"), QStringLiteral("20.00/8.00"));
    EXPECT_EQ(turnover("760"), QStringLiteral("0.00/20.00"));
    EXPECT_EQ(turnover("731"), QStringLiteral("8.00/0.00"));

    // Planning again straight after posting must find no work. A plan with new or refreshed items
    // here would mean that unchanged documents are posted twice or rebuilt on every run.
    ASSERT_TRUE(form->PreparePlan());
    EXPECT_EQ(form->Plan().CountOf(kpaNew), 0);
    EXPECT_EQ(form->Plan().CountOf(kpaRefresh), 0) << "nothing changed";

    // One more unit sold: the sale's buffer document is rebuilt at the FIFO cost.
    Line(wz, "5", "0", sold.Id);
    ASSERT_TRUE(form->PreparePlan());
    EXPECT_EQ(form->Plan().CountOf(kpaRefresh), 1);
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();
    EXPECT_EQ(turnover("731"), QStringLiteral("10.00/0.00"));
    EXPECT_EQ(turnover("330"), QStringLiteral("20.00/10.00"));

    // The sale deleted: its ledger document goes, the receipt stays.
    Repo.DeleteDocument(wz.Id);
    // The source no longer offers the sale, so the plan has to notice a posted document whose
    // stock document is gone and list it for deletion.
    ASSERT_TRUE(form->PreparePlan());
    EXPECT_EQ(form->Plan().CountOf(kpaDelete), 1);
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();
    EXPECT_EQ(turnover("731"), QStringLiteral("0.00/0.00"));
    // With the sale's entries gone the credit of 330 falls back to 0.00, while the receipt's debit
    // of 20.00 is untouched.
    EXPECT_EQ(turnover("330"), QStringLiteral("20.00/0.00"));
}
