// Goods of approved purchase invoices into stock by keys alone, from the documents window: a line linked to
// an item through the pick, another left out with Space, the PZ saved; then a second invoice attached to the
// delivery receipt of the same supplier, its prices set on the receipt and its excess taken in.
#include "stock/windows/uProductPickForm.h"
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockPurchaseForm.h"

#include "StockWindowsTestSupport.h"
#include "stock/testing/StockPurchaseInvoices.h"
#include "stock/uPurchaseStockSource.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowParts.h"

#include <QApplication>
#include <QTableView>

using namespace stockwin;

// Puts purchase invoices on top of the document fixture: they are stored through the same
// connection and company as Repo, so one test can follow goods from an invoice line to a stock
// document.
class StockPurchaseKeysTest : public TStockDocumentWindowTest {
protected:
    StockPurchaseKeysTest()
    {
        // The check is registered on the class, not on Repo, so it outlives any single repository
        // object. It answers true for the test company alone and reads Company through this, which
        // ties it to the life of the fixture.
        TProductRepository::RegisterDeliveryCheck([this](TDbConnection&, int ACompany, int) { return ACompany == Company; });
        TPurchaseRepository(&Db.Connection(), Company).CreateSchema();
    }
    // An empty function replaces the lambda, which would otherwise keep a pointer to a destroyed
    // fixture for the tests that follow.
    ~StockPurchaseKeysTest() override { TProductRepository::RegisterDeliveryCheck({}); }
};

TEST_F(StockPurchaseKeysTest, InvoicesAreReceivedAndAttachedToADeliveryByKeysOnly)
{
    // The two lines differ in how they find their item: TOW-0001 is matched to Water without help,
    // while XX-1 matches nothing and has to be linked by hand. Amounts are quantity times price, 4
    // x 2 = 8.00 and 6 x 1 = 6.00.
    const TPurchaseInvoice first = SavedStockTestPurchase(
        Db.Connection(), Company, "FZ 1/2026", "5260250274", Day(12, 1, 2026),
        {StockTestPurchaseLine(1, "Szklanka 250 ml", "XX-1", 4, 2, "8.00"), StockTestPurchaseLine(2, "Woda", "TOW-0001", 6, 1, "6.00")});
    const TPurchaseInvoice second = SavedStockTestPurchase(Db.Connection(), Company, "FZ 2/2026", "5260250274", Day(13, 1, 2026),
                                                           {StockTestPurchaseLine(1, "Szklanka", "TOW-0002", 12, 2.5, "30.00")});
    // The receipt carries the supplier's tax number with dashes and the invoices carry it without,
    // so proposing this delivery for the second invoice depends on comparing the digits. It holds
    // 10 glasses at 1.00 against 12 at 2.50 on that invoice, which gives both a price to change
    // and 2 pieces of excess.
    TStockDocument delivery = NewStockDocument(Company, TStockDocumentKind::sdkPurchase, Day(11, 1, 2026));
    delivery.Source = TStockSource::ssDelivery;
    delivery.Party = TStockParty::Make(0, S("Hurtownia Gamma sp. z o.o."), S("526-025-02-74"));
    Repo.SaveDocument(delivery, S("admin"));
    SavedLine(delivery, Glass, C("10"), C("1.00"));

    const auto source = std::make_shared<TPurchaseStockSource>(&Db.Connection(), Company, true);
    TfrmStockDocuments list(nullptr, &Repo, CompanyRecord(), StockAccess(), Day(15, 1, 2026));
    list.SetPurchaseImport([&](TStockDocument& ADocument) {
        return TfrmStockPurchase::Execute(&Repo, CompanyRecord(), StockAccess(), source, ADocument, Day(15, 1, 2026));
    });
    list.show();
    // A modal window and a plain one are tested for the keyboard in different ways; a window that
    // is not open yet counts as not active.
    const auto active = [](QWidget* AWindow) { return AWindow && (AWindow->isModal() ? ModalHasKeys(AWindow) : WindowHasKeys(AWindow)); };
    const auto window = [] { return Modal<TfrmStockPurchase>(); };
    // Until the window is open with both invoices loaded this gives an empty purchase, so a step
    // polling it goes on waiting instead of indexing an empty list.
    const auto purchase = [&](int AIndex) { return window() && window()->Purchases().size() == 2 ? window()->Purchases()[AIndex] : TStockPurchase(); };
    TKeyScript script;
    // Steps are only queued here. Run later waits for each condition in turn and then performs its
    // keys, so the order of the calls is the order of the scenario.
    script.Then("the documents", [&] { return active(&list); }, [&] { AltFor(&list, S("Przyjęcie z zakupu (PZ)...")); });
    script.Then("the invoices", [&] { return active(window()); }, [] { PressKey(Qt::Key_Return); });
    // Waiting for the water to be matched proves that the lines are loaded and linked; Return then
    // acts on the first line, the one still without an item, and opens the pick.
    script.Then("the first invoice's lines", [&] { return purchase(0).Lines.size() == 2 && purchase(0).Lines[1].ProductId == Water.Id; },
                [] { PressKey(Qt::Key_Return); });
    script.Then("the pick", [] { return Modal<TfrmProductPick>() != nullptr; }, [] {
        TypeText(S("szklanka"));
        PressKey(Qt::Key_Return);
    });
    script.Then("the line linked", [&] { return active(window()) && purchase(0).Lines[0].ProductId == Glass.Id; }, [&] {
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Space); // the water stays out of the receipt
        AltFor(window(), S("Przyjmij (PZ)"));
    });
    // A document number on the purchase means the save is finished. The grid is then reached with
    // at most 8 Tabs, so a lost focus ends in a stuck step and not in an endless loop; Down and
    // Return open the second invoice.
    script.Then("the PZ saved", [&] { return purchase(0).DocumentId != 0; }, [&] {
        AltFor(window(), S("Faktury zakupu"));
        QTableView* invoices = WindowPart<TGridTableView>(window(), "grdPurchases")->Table();
        for (int i = 0; i < 8 && QApplication::focusWidget() != invoices; ++i) PressKey(Qt::Key_Tab);
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Return);
        AltFor(window(), S("Połącz z PZ z dostawy..."));
    });
    script.Then("the proposed delivery", [] { return Modal<TfrmAppDialog>() != nullptr; }, [] { PressKey(Qt::Key_Return); });
    // The condition is the same as in the step before, so only the order tells the two dialogs
    // apart: the first Return accepts the delivery, the second takes in the excess.
    script.Then("the excess question", [] { return Modal<TfrmAppDialog>() != nullptr; }, [] { PressKey(Qt::Key_Return); });
    script.Then("the invoice attached", [&] { return active(window()) && purchase(1).HasDeliveries(); }, [&] { AltFor(window(), S("Zamknij")); });
    script.Then("back in the documents", [&] { return active(&list); }, [] {});
    const QString stuck = script.Run(20000);
    // If the script stops while the purchase window is open, its status explains more than that of
    // the list behind it.
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ", status "
                                 << (window() ? window()->StatusText() : list.StatusText()).toStdString();

    TStockDocument pz;
    ASSERT_TRUE(Repo.FindSourceDocument(Company, TStockSource::ssPurchaseInvoice, first.Id, pz));
    ASSERT_EQ(pz.Lines.size(), 1);
    EXPECT_EQ(pz.Lines[0].ProductId, Glass.Id);
    EXPECT_EQ(pz.Lines[0].Quantity, C("4"));
    EXPECT_EQ(pz.Lines[0].Price, C("2.00"));
    // Loaded afresh through a new repository, so the link made in the pick is shown to be stored
    // and not just held by the window.
    EXPECT_EQ(TPurchaseRepository(&Db.Connection(), Company).Load(first.Id).Lines[0].ProductId, Glass.Id) << "the item is remembered on the line";

    // Read again from the database, because the local delivery still has the price of 1.00 it was
    // saved with.
    const TStockDocument attached = Stored(delivery.Id);
    EXPECT_EQ(attached.PurchaseInvoiceId, second.Id);
    EXPECT_EQ(attached.Lines[0].Price, C("2.50"));
    TStockDocument excess;
    // The excess is a document of its own, found by the second invoice as its source, while the
    // delivery keeps ssDelivery: 12 invoiced less 10 delivered leaves 2.
    ASSERT_TRUE(Repo.FindSourceDocument(Company, TStockSource::ssPurchaseInvoice, second.Id, excess));
    ASSERT_EQ(excess.Lines.size(), 1);
    EXPECT_EQ(excess.Lines[0].Quantity, C("2"));
    EXPECT_EQ(excess.Lines[0].Price, C("2.50"));
    // Of the three documents involved, the list reports the delivery handled last, not the first
    // PZ or the excess.
    EXPECT_EQ(list.StatusText(), Format(S("Zapisano dokument %s (przyjęcie z zakupu)."), StockDocumentNumber(attached)));
}
