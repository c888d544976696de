// A new sales invoice filled from issues or an order and run through a fake invoice window; quantities and
// prices of its lines worked out by hand.

#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"
#include "stock/uInvoiceStock.h"
#include "stock/uStockInvoicing.h"

#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ui/drafts/uDocumentDrafts.h"

using namespace stocktest;

// Turns issues of goods or the items of an order into a sales invoice, first by filling a TInvoice
// directly and then through the whole path with a window. On that path CreateInvoice writes a
// draft, hands it to Execute, and reads the result back from the outcome and the saved id. Execute
// is replaced by a lambda that loads the draft and stores an invoice as the window would. Draft,
// invoice and products share the fixture's database, and the Water card's price set in the
// constructor is what the expected line prices rest on.
class TStockInvoicingTest : public TStockStoreTest {
protected:
    // The price is changed in the table, so Water is read again to keep the fixture's copy in step
    // with it.
    TStockInvoicingTest()
    {
        Exec(S("UPDATE towar SET cena_netto = 2.5, cena_brutto = 3.075 WHERE id = %1").arg(Water.Id));
        Water = Repo.RequireProduct(Water.Id);
    }
    // The invoice repository passes into the ownership of the new object, while Repo is lent by
    // pointer and has to outlive it. The owner says whose drafts are written.
    std::unique_ptr<TStockInvoicing> Invoicing()
    {
        TDocumentDraftOwner owner;
        owner.CompanyId = Company;
        owner.UserName = S("kasia");
        return std::make_unique<TStockInvoicing>(std::make_unique<TInvoiceRepository>(&Db.Connection(), Company), &Repo, nullptr, owner);
    }
    // An issue of the day with lines of Water: base quantities, in cartons of 12 when ACartons.
    static TStockDocument Issue(int ASequence, TDateTime ADay, QList<int> ABase, bool ACartons)
    {
        // The product is left at 0 here, as a static function cannot reach the fixture's Water;
        // WaterIssue fills it in.
        TStockDocument d;
        d.Kind = TStockDocumentKind::sdkSale;
        d.Sequence = ASequence;
        d.Year = 2026;
        // 0.4 of a day is 9:36. Sale dates are expected as whole days, so the time must be dropped
        // on the way.
        d.Date = ADay + 0.4;
        for (const int q : ABase) {
            TStockLine l;
            l.ProductId = 0;
            // Goods leaving are negative, so a positive base quantity is an issue and a negative
            // one a return.
            l.Quantity = Currency::FromInt(-q);
            // Quantity stays in base units even with a carton: -24 with factor 12 means 2 cartons.
            if (ACartons) {
                l.LineUnit = S("karton");
                l.Factor = Currency::FromInt(12);
            }
            d.Lines.append(l);
        }
        return d;
    }
    TStockDocument WaterIssue(int ASequence, TDateTime ADay, QList<int> ABase, bool ACartons = true)
    {
        TStockDocument d = Issue(ASequence, ADay, ABase, ACartons);
        d.CompanyId = Company;
        for (TStockLine& l : d.Lines)
            l.ProductId = Water.Id;
        return d;
    }
};

TEST_F(TStockInvoicingTest, IssuesBecomeLinesPerDayAndUnit)
{
    const auto invoicing = Invoicing();
    // 24 + 36 = 60 on one day makes 5 cartons. Over two days it stays 2 and 3, and the earlier
    // line carries its own date while 0 means the date of the invoice. 30 / 12 = 2.5 is not whole,
    // so the line falls back to 30 base units. An issue and its full return leave no line.
    struct TCase {
        const char* Name;
        TStockDocuments Issues;
        QList<double> Quantities;
        QStringList Units;
        QList<TDateTime> SaleDates;
    } cases[] = {
        {"one day", {WaterIssue(1, Day(10), {24}), WaterIssue(2, Day(10), {36})}, {5}, {Carton.Name}, {0}},
        {"two days", {WaterIssue(1, Day(9), {24}), WaterIssue(2, Day(10), {36})}, {2, 3}, {Carton.Name, Carton.Name}, {Day(9), 0}},
        {"not whole cartons", {WaterIssue(1, Day(10), {30})}, {30}, {Water.UnitName}, {0}},
        {"returned", {WaterIssue(1, Day(10), {24}), WaterIssue(2, Day(10), {-24})}, {}, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInvoice invoice;
        // The user's own notes are kept, trimmed, and the list of issues follows on a new line.
        invoice.Notes = S("  uwagi  ");
        invoicing->FillInvoice(invoice, c.Issues);
        ASSERT_EQ(invoice.Lines.size(), c.Quantities.size());
        for (qsizetype i = 0; i < c.Quantities.size(); ++i) {
            EXPECT_EQ(invoice.Lines[i].LineNo, i + 1);
            EXPECT_EQ(invoice.Lines[i].Quantity, c.Quantities[i]);
            EXPECT_EQ(invoice.Lines[i].UnitName, c.Units[i]);
            EXPECT_EQ(invoice.Lines[i].SaleDate, c.SaleDates[i]);
            EXPECT_EQ(invoice.Lines[i].NetPrice, c.Units[i] == Carton.Name ? 30.0 : 2.5); // 2.50 x 12
        }
        // The invoice takes the latest day among its issues: Day 10 in the two-day case.
        EXPECT_EQ(invoice.SaleDate, Day(10));
        // Every issue is listed, also in the returned case where no line is left.
        ASSERT_EQ(invoice.Documents.size(), c.Issues.size());
        EXPECT_EQ(invoice.Documents[0].Kind, TInvoiceDocumentKind::idkDeliveryNote);
        EXPECT_EQ(invoice.Documents[0].Number, S("WZ 1/2026"));
        EXPECT_TRUE(invoice.Notes.startsWith(S("uwagi\r\nDo wydań: WZ 1/2026")));
        EXPECT_TRUE(invoice.Notes.endsWith(S(".")));
    }
}

// Unlike issues, order items bring their own price and unit, and these win over the card.
TEST_F(TStockInvoicingTest, AnOrderGivesItsReferencesAndItsOwnPrices)
{
    const auto invoicing = Invoicing();
    TStockOrder order;
    order.Sequence = 4;
    order.Year = 2026;
    order.Date = Day(8);
    // The customer's own reference is trimmed and becomes a second order document beside the
    // number of our order.
    order.PartyReference = S("  ZAM/77 ");
    TInvoice invoice;
    // 28.00 is the price per carton as agreed in the order; the card would give 2.50 x 12 = 30.00.
    // Glass has quantity 0 and so gets no line.
    invoicing->FillOrderInvoice(invoice, order,
                                {MakeStockSourceItem(Water.Id, C("2"), C("28.00"), Carton.Name), MakeStockSourceItem(Glass.Id, C("0"), C("1"), {})});
    ASSERT_EQ(invoice.Documents.size(), 2);
    EXPECT_EQ(invoice.Documents[0].Kind, TInvoiceDocumentKind::idkOrder);
    EXPECT_EQ(invoice.Documents[1].Kind, TInvoiceDocumentKind::idkOrder);
    EXPECT_EQ(invoice.Documents[1].Number, S("ZAM/77"));
    EXPECT_EQ(invoice.Notes, S("Do zamówienia %1 (zamówienie klienta ZAM/77).").arg(invoice.Documents[0].Number));
    ASSERT_EQ(invoice.Lines.size(), 1);
    EXPECT_EQ(invoice.Lines[0].Quantity, 2.0);
    EXPECT_EQ(invoice.Lines[0].UnitName, Carton.Name);
    EXPECT_EQ(invoice.Lines[0].Gtin, Carton.Gtin);
    EXPECT_EQ(invoice.Lines[0].NetPrice, 28.0);
    // Filling from an order leaves the sale date unset.
    EXPECT_EQ(invoice.SaleDate, 0);

    // Without a customer reference there is one document only, and the note leaves out its
    // bracket.
    order.PartyReference.clear();
    TInvoice plain;
    invoicing->FillOrderInvoice(plain, order, {MakeStockSourceItem(Water.Id, C("1"), C("2.5"), {})});
    EXPECT_EQ(plain.Documents.size(), 1);
    EXPECT_FALSE(plain.Notes.contains(S("klienta")));
}

// The return value, the number and the OnInvoiceSaved call all follow from the outcome the window
// reports.
TEST_F(TStockInvoicingTest, EachOutcomeOfTheWindow)
{
    // Issue tells the fake window to issue what it saved; Result and Number are what the caller
    // should get back. A saved but unissued invoice is a success without a number.
    struct TCase {
        TInvoiceFormOutcome Outcome;
        bool Issue;
        bool Result;
        bool Number;
    } cases[] = {
        {TInvoiceFormOutcome::ifoNone, false, false, false},      {TInvoiceFormOutcome::ifoDiscarded, false, false, false},
        {TInvoiceFormOutcome::ifoKeptDraft, false, false, false}, {TInvoiceFormOutcome::ifoSaved, false, true, false},
        {TInvoiceFormOutcome::ifoIssued, true, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Outcome));
        const auto invoicing = Invoicing();
        int saves = 0;
        invoicing->OnInvoiceSaved = [&] { ++saves; };
        // Load reads the draft back from the draft store, so the checks see what CreateInvoice
        // wrote there and not an object passed along in memory.
        invoicing->Execute = [&](TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts, TDocumentDraftInfo& AInfo, int& ASavedId) {
            const TInvoice draft = ADefinition->Load(*ADrafts, AInfo);
            EXPECT_EQ(draft.Kind, TInvoiceKind::ikVat);
            EXPECT_EQ(draft.Lines.size(), 1);
            ASavedId = 0;
            // Discarded and kept drafts also report a saved id here and must still give false: the
            // outcome decides, not the id.
            if (c.Outcome != TInvoiceFormOutcome::ifoNone) {
                // What the window stored: a draft, or an invoice issued under its number.
                TInvoice stored = draft;
                // Id 0 makes Save store a new invoice; the id it receives is passed on through
                // ASavedId.
                stored.Id = 0;
                TInvoiceRepository(&Db.Connection(), Company).Save(stored, S("kasia"));
                if (c.Issue)
                    Exec(S("UPDATE faktura SET stan = %1, numer = 'FV 1/2026' WHERE id = %2")
                             .arg(InvoiceStateToDb(TInvoiceState::isIssued))
                             .arg(stored.Id));
                ASavedId = stored.Id;
            }
            return c.Outcome;
        };
        // Starting from "x" shows that number is cleared when there is none to return.
        QString number = S("x");
        EXPECT_EQ(invoicing->CreateInvoice({WaterIssue(1, Day(10), {24})}, number), c.Result);
        EXPECT_EQ(number, c.Number ? S("FV 1/2026") : QString());
        EXPECT_EQ(saves, c.Result ? 1 : 0);
    }
    QString number;
    EXPECT_FALSE(Invoicing()->CreateInvoice({}, number));
    EXPECT_FALSE(Invoicing()->CreateOrderInvoice(TStockOrder(), {}, number));
}

// A missing window raises an error, whereas an incomplete program record quietly yields no
// invoicing object.
TEST_F(TStockInvoicingTest, RefusalsAndTheProgramRecord)
{
    EXPECT_EQ(ErrorOf<EArgumentNilException>([&] { TStockInvoicing(nullptr, &Repo, nullptr, {}); }),
              S("Faktura do wydań wymaga repozytorium faktur i kartoteki towarów."));
    const auto invoicing = Invoicing();
    QString number;
    // With no Execute of its own the object turns to the shared window services; emptying the
    // entry there makes the window unavailable.
    InvoiceWindowServices().ExecuteDraft = {};
    EXPECT_EQ(ErrorOf([&] { invoicing->CreateInvoice({WaterIssue(1, Day(10), {24})}, number); }), InvoiceWindowUnavailableText());
    // The draft begun for the window went with the refusal.
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM dokument_roboczy")), S("0"));

    // IsSet needs just the products and a company id. The Invoices callback is asked for later, by
    // CreateInvoicing.
    TInvoiceStockProgram program;
    EXPECT_FALSE(program.IsSet());
    program.Products = &Repo;
    program.Company.Id = Company;
    EXPECT_TRUE(program.IsSet());
    EXPECT_EQ(program.CreateInvoicing(), nullptr);
    // False from the callback means no repository could be had, and the result is null as it is
    // without a callback.
    program.Invoices = [](std::unique_ptr<TInvoiceRepository>&) { return false; };
    EXPECT_EQ(program.CreateInvoicing(), nullptr);
    program.Invoices = [this](std::unique_ptr<TInvoiceRepository>& ARepository) {
        ARepository = std::make_unique<TInvoiceRepository>(&Db.Connection(), Company);
        return true;
    };
    EXPECT_NE(program.CreateInvoicing(), nullptr);
}
