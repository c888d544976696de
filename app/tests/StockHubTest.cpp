// The stock hub in the running program: the main window readies the catalogue of the chosen company once,
// publishes the links of invoices and the contractor card, and takes them back when it closes.

#include "AppTestSupport.h"
#include "contractors/windows/uContractorForm.h"
#include "contractors/register/uContractorPriceLists.h"
#include "db/testing/LogText.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "invoices/storage/uInvoiceWindowServices.h"
#include "platform/data/DbQuery.h"
#include "stock/hub/uVerbilStock.h"
#include "stock/windows/uStockBatchesForm.h"
#include "stock/uProductRepository.h"
#include "contractors/register/uContractorRepository.h"
#include "stock/uStockWindowServices.h"
#include "stock/windows/uProductsForm.h"
#include "stock/windows/uPriceListsForm.h"
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockInventoriesForm.h"
#include "stock/windows/uStockJpkMagForm.h"
#include "ui/testing/uAppWindowParts.h"
#include "stock/windows/uStockOrdersForm.h"
#include "stock/windows/uProductPickForm.h"
#include "stock/windows/uStockPurchaseForm.h"
#include "stock/testing/StockPurchaseInvoices.h"
#include "purchases/windows/ufrmPurchaseLine.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>
#include <tuple>

namespace {

// Checks what the stock hub adds to the program: its ribbon windows, the modal windows reached
// from the stock documents, and the links that invoices, purchases and the contractor card call.
// OpenMain comes first in nearly every test, because opening the main window creates the stock
// tables and publishes several of these links, and closing it takes them back. Modal windows are
// handled by a zero timer queued before the call that opens them, since that call returns only
// once the window is closed. The results are then read from the window, from the session's product
// repository or straight from the database.
class StockHubTest : public AppTest {
protected:
    // Gives the recorded steps of the module as "count/highest version". Without rows MAX is null
    // and COALESCE turns it into 0, so a database not yet touched reads "0/0"; twelve steps
    // numbered up to 12 read "12/12", and a skipped or repeated step would make the two numbers
    // differ.
    QString StockSteps()
    {
        TDbQuery q(Session.Database->UniConnection(),
                   QStringLiteral("SELECT COUNT(*) || '/' || COALESCE(MAX(wersja), 0) FROM wersja_bazy WHERE modul = 'Towary'"));
        q.Open();
        return q.Fields(0).AsString();
    }
};

} // namespace

TEST_F(StockHubTest, TheStockDocumentsOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmStockDocuments>(QStringLiteral("STOCK"), QStringLiteral("STOCK"));
    // The same class as under STOCK, opened with another key. Only the title tells the two apart,
    // which is why it is checked here.
    ExpectTabFromRibbonPasses<TfrmStockDocuments>(QStringLiteral("STOCK_ASSEMBLY"), QStringLiteral("STOCK_ASSEMBLY"),
                                                  [](TfrmStockDocuments* AForm) {
                                                      EXPECT_TRUE(AForm->windowTitle().contains(QStringLiteral("Kompletacja towarów")))
                                                          << AForm->windowTitle().toStdString();
                                                  });
    ExpectTabFromRibbonPasses<TfrmStockBatches>(QStringLiteral("STOCK_BATCHES"), QStringLiteral("STOCK_BATCHES"));
}

TEST_F(StockHubTest, ThePriceListsOpenFromTheRibbon)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmPriceLists>(QStringLiteral("STOCK_PRICELISTS"), QStringLiteral("STOCK_PRICELISTS"),
                                              [](TfrmPriceLists* AForm) {
                                                  EXPECT_EQ(AForm->TitleText(), QStringLiteral("Cenniki"));
                                                  // The registry hands over the contractors of the program.
                                                  EXPECT_TRUE(static_cast<bool>(AForm->Parties));
                                              });
}

TEST_F(StockHubTest, StocktakingOpensFromTheRibbonAndJpkMagFromTheDocuments)
{
    OpenMain();
    // The function given last runs on the window that the helper opened, so the title is read
    // while the window is still there.
    ExpectTabFromRibbonPasses<TfrmStockInventories>(QStringLiteral("STOCK_INVENTORY"), QStringLiteral("STOCK_INVENTORY"),
                                                    [](TfrmStockInventories* AForm) {
                                                        EXPECT_EQ(AForm->TitleText(), QStringLiteral("Inwentaryzacja magazynowa"));
                                                    });
    // Opened again by a click, because the rest of the test needs the tab to stay open.
    Click(QStringLiteral("STOCK"));
    auto* documents = qobject_cast<TfrmStockDocuments*>(TAppMdi::FindWindow(QStringLiteral("STOCK")));
    ASSERT_TRUE(documents);
    bool opened = false;
    // OpenJpkMag blocks while its window is up, so the timer has to be waiting beforehand. It
    // looks for this one class and leaves any other modal window alone.
    QTimer::singleShot(0, [&opened] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmStockJpkMag*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        if (auto* jpk = qobject_cast<TfrmStockJpkMag*>(QApplication::activeModalWidget())) {
            // The title is judged before the window is rejected, and the result is kept in a flag
            // for the check that follows.
            opened = jpk->TitleText() == QStringLiteral("JPK_MAG");
            jpk->reject();
        }
    });
    // True although the window was rejected: the result says that it could be opened, not that it
    // was accepted.
    ASSERT_TRUE(documents->OpenJpkMag());
    EXPECT_TRUE(opened);
    documents->close();
}

TEST_F(StockHubTest, TheDocumentsOpenTheirModalWindowsAroundTheDocuments)
{
    OpenMain();
    Click(QStringLiteral("STOCK"));
    auto* documents = qobject_cast<TfrmStockDocuments*>(TAppMdi::FindWindow(QStringLiteral("STOCK")));
    ASSERT_TRUE(documents);
    // Caption and expected class. Both assembly buttons lead to the same class, so this table does
    // not tell their two modes apart.
    const std::pair<const char*, const char*> buttons[] = {{"Magazyny...", "TfrmWarehouses"},
                                                           {"Obroty towarów...", "TfrmStockTurnover"},
                                                           {"Partie towarów...", "TfrmStockBatches"},
                                                           {"Kompletacja", "TfrmStockAssembly"},
                                                           {"Dekompletacja", "TfrmStockAssembly"}};
    for (const auto& [caption, form] : buttons) {
        // Exactly one button may carry the caption; with two, the test could click the wrong one
        // without noticing.
        const QList<QPushButton*> found = WindowParts<QPushButton>(documents, QString::fromUtf8(caption));
        ASSERT_EQ(found.size(), 1) << caption;
        QPushButton* button = found.front();
        // Made anew for each button, so a window that fails to open cannot pass with the name left
        // by the one before.
        QString opened;
        // Queued before the click, which does not return until the modal window has been rejected
        // here.
        QTimer::singleShot(0, [&opened] {
            static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                modal->reject();
            }
        });
        button->click();
        EXPECT_EQ(opened, QString::fromLatin1(form)) << caption;
    }
    documents->close();
}

TEST_F(StockHubTest, TheOrdersOpenFromTheRibbonWithTheInvoicingOfOrders)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmStockOrders>(QStringLiteral("STOCK_ORDERS"), QStringLiteral("STOCK_ORDERS"), [](TfrmStockOrders* AForm) {
        EXPECT_EQ(AForm->TitleText(), QStringLiteral("Zamówienia"));
        // Invoicing and Parties are callables handed to the window from outside; an empty one
        // converts to false.
        EXPECT_TRUE(static_cast<bool>(AForm->Invoicing()));
        EXPECT_TRUE(static_cast<bool>(AForm->Parties));
    });
}

TEST_F(StockHubTest, TheGroupShowsOnlyWhatTheUsersRightsOpen)
{
    OpenMain();
    // The items of the windows built so far, in the group's order.
    EXPECT_EQ(ItemCaptions(QStringLiteral("Towary i magazyn")), (QStringList{QStringLiteral("Towary"), QStringLiteral("Magazyn"),
                                                                             QStringLiteral("Usługi"), QStringLiteral("Cenniki"), QStringLiteral("Zamówienia"),
                                                                             QStringLiteral("Inwentaryzacja"), QStringLiteral("Partie"),
                                                                             QStringLiteral("Kompletacja")}));
    // The first window was built for the administrator; it has to go before the clerk signs in, so
    // that the group is built again from the clerk's rights.
    Main.reset();
    SignInStoredClerk({{QStringLiteral("PRODUCTS"), TUserPermissions{TUserPermission::upView}}});
    OpenMain();
    // The right to view PRODUCTS alone opens two items, goods and services, and none of the stock
    // items.
    EXPECT_EQ(ItemCaptions(QStringLiteral("Towary i magazyn")), (QStringList{QStringLiteral("Towary"), QStringLiteral("Usługi")}));
}

TEST_F(StockHubTest, AnIssuedInvoiceTakesItsGoodsOutOfStockAndTheContractorCardOffersPriceLists)
{
    // The main window creates the stock tables and sets the hook on the state of invoices, so it
    // has to be open before the product is saved and the invoice issued.
    OpenMain();
    TProductRepository& products = *Session.Products;
    TProduct glass = NewProduct(Session.Company.Id, TProductKind::pkGoods);
    glass.Code = QStringLiteral("TOW-0001");
    glass.Name = QStringLiteral("Szklanka");
    // Saved before the invoice line is built, because the line refers to the product by the id it
    // has after saving.
    products.SaveProduct(glass, Session.User.Login);

    TInvoiceRepository invoices(&Session.Database->UniConnection(), Session.Company.Id);
    invoices.EnsureDefaultSeries();
    TInvoice invoice = DraftInvoice(Session.Company.Id, {});
    TInvoiceLine line;
    line.LineNo = 1;
    line.ProductId = glass.Id;
    line.Name = glass.Name;
    // Three pieces for 6 net. The quantity is what has to turn up in stock, with its sign
    // reversed.
    line.Quantity = 3;
    line.NetValue = Currency::FromInt(6);
    line.VatRate = QStringLiteral("23");
    invoice.Lines.append(line);
    invoices.Save(invoice, Session.User.Login);
    // Save only stores the draft; issuing is the step that moves the goods. The returned copy is
    // kept because its number is compared below.
    const TInvoice issued = invoices.Issue(invoice.Id, Session.User.Login);

    // Adds up the lines of all stock documents that name this invoice as their source, so a second
    // document for the same invoice would show as -6 instead of -3.
    TDbQuery q(Session.Database->UniConnection(),
               QStringLiteral("SELECT SUM(l.ilosc) FROM magazyn_pozycja l JOIN magazyn_dokument d ON d.id = l.id_magazyn_dokument "
                              "WHERE d.zrodlo = 1 AND d.id_zrodlo = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(invoice.Id);
    q.Open();
    // Goods going out are stored with a minus: 3 sold gives -3.
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("-3"));

    // Built while the main window is open, so the provider of price lists that the hub published
    // is there for the card to use.
    TfrmContractor card;
    EXPECT_NE(card.PriceListCombo(), nullptr);

    // The JPK_MAG file learns the invoice behind the WZ, and the documents learn the company's active contractors.
    auto* hub = Main->findChild<TVerbilStock*>();
    // Fatal, because the hub is used through this pointer from here on.
    ASSERT_NE(hub, nullptr);
    TStockJpkMagInvoice jpk;
    // The result tells whether the invoice was found; its number and buyer are written to the last
    // argument.
    ASSERT_TRUE(hub->JpkMagInvoice(TStockSource::ssSalesInvoice, issued.Id, jpk));
    EXPECT_EQ(jpk.Number, issued.Number);
    EXPECT_EQ(jpk.PartyName, QStringLiteral("Nabywca S.A."));
    TContractorRepository contractors(&Session.Database->UniConnection(), Session.Company.Id);
    // Alfa is active and Beta is not, so only Alfa may appear in the list.
    for (const auto& [name, taxId, active] : {std::tuple{"Alfa", "1234563218", true}, std::tuple{"Beta", "7251801126", false}}) {
        TContractor k;
        InitContractor(k);
        k.ShortName = QString::fromUtf8(name);
        // The spaces around the name are there on purpose: "  Alfa sp. z o.o. " has to come back
        // trimmed, and as the full name rather than the short "Alfa".
        k.Name = QStringLiteral("  %1 sp. z o.o. ").arg(QString::fromUtf8(name));
        k.TaxIdCountry = QStringLiteral("PL");
        k.TaxId = QString::fromUtf8(taxId);
        k.Address.Line1 = QStringLiteral("ul. Długa 5");
        k.Address.Line2 = QStringLiteral("90-001 Łódź");
        k.IsActive = active;
        contractors.Save(k, Session.User.Login);
    }
    QStringList parties;
    for (const TStockParty& party : hub->Windows()->Parties()) parties.append(party.Name + u'/' + party.TaxId);
    // One entry only; Beta would add a second if inactive contractors were let through.
    EXPECT_EQ(parties, QStringList{QStringLiteral("Alfa sp. z o.o./1234563218")});
}

TEST_F(StockHubTest, BothCataloguesOpenFromTheRibbonInTheirModes)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmProducts>(QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTS"), [](TfrmProducts* AForm) {
        // One class serves both catalogues. The key decides the mode, and mode and title have to
        // agree.
        EXPECT_EQ(AForm->Mode(), TProductCatalogMode::pcmGoods);
        EXPECT_EQ(AForm->TitleText(), QStringLiteral("Kartoteka towarów"));
    });
    ExpectTabFromRibbonPasses<TfrmProducts>(QStringLiteral("PRODUCTS_SERVICES"), QStringLiteral("PRODUCTS_SERVICES"), [](TfrmProducts* AForm) {
        EXPECT_EQ(AForm->Mode(), TProductCatalogMode::pcmServices);
        EXPECT_EQ(AForm->TitleText(), QStringLiteral("Kartoteka usług"));
    });
}

TEST_F(StockHubTest, TheMainWindowReadiesTheCatalogueOnceAndPublishesItsLinksUntilItCloses)
{
    // Everything up to OpenMain is true without a main window: the repository, the registered
    // functions and the usage checks are there, while the tables are not.
    ASSERT_TRUE(Session.Products);
    EXPECT_TRUE(IsAppFunctionRegistered(QStringLiteral("PRODUCTS")));
    EXPECT_TRUE(IsAppFunctionRegistered(QStringLiteral("STOCK")));
    bool invoiceCheck = false;
    // True if any check bears the name, wherever it stands among the others.
    for (const auto& check : TProductRepository::UsageChecks()) invoiceCheck = invoiceCheck || check.Name == QStringLiteral("Faktury");
    EXPECT_TRUE(invoiceCheck);
    // No step has been recorded yet; having a repository in the session does not create the
    // tables.
    EXPECT_EQ(StockSteps(), QStringLiteral("0/0"));
    EXPECT_TRUE(StockWindowServices().PickProductUnit);

    OpenMain();
    // The text of the log entry, with the short name of the company, used to count how often the
    // tables were set up.
    const QString created = QStringLiteral("Założono tabele modułu Towary (pierwsze użycie kartoteki towarów przez firmę %1).")
                                .arg(Session.Company.ShortName);
    // Opening the main window ran all twelve steps.
    EXPECT_EQ(StockSteps(), QStringLiteral("12/12"));
    EXPECT_EQ(TestLogLines(created).size(), 1);
    // These links are what invoices and the contractor card call, and they exist only while the
    // main window does; three of them are checked again after it closes.
    EXPECT_NE(InvoiceStateHook(), nullptr);
    EXPECT_TRUE(InvoiceProductLookup());
    EXPECT_TRUE(InvoiceBuyerProductLookup());
    EXPECT_NE(ContractorPriceListProvider(), nullptr);
    QToolBar* group = Main->RibbonGroup(QStringLiteral("Towary i magazyn"));
    ASSERT_NE(group, nullptr);
    // The windows built so far.
    EXPECT_NE(Main->findChild<QAction*>(QStringLiteral("STOCK")), nullptr);
    EXPECT_NE(Main->findChild<QAction*>(QStringLiteral("STOCK_ASSEMBLY")), nullptr);
    EXPECT_NE(Main->findChild<QAction*>(QStringLiteral("PRODUCTS")), nullptr);
    EXPECT_NE(Main->findChild<QAction*>(QStringLiteral("PRODUCTS_SERVICES")), nullptr);

    // Refreshes the open window for the same company. The count after it must still be one, so the
    // tables are not set up a second time.
    Main->UpdateUserInfo();
    EXPECT_EQ(TestLogLines(created).size(), 1);

    // The hub goes with the main window, so its links have to be withdrawn too; a pointer left
    // behind would lead to a destroyed object.
    Main.reset();
    EXPECT_EQ(InvoiceStateHook(), nullptr);
    EXPECT_FALSE(InvoiceProductLookup());
    EXPECT_EQ(ContractorPriceListProvider(), nullptr);
}

TEST_F(StockHubTest, AnApprovedPurchaseIsReceivedFromTheDocumentsAndItsLineLinksThroughThePublishedCatalogue)
{
    OpenMain();
    TProduct glass = NewProduct(Session.Company.Id, TProductKind::pkGoods);
    // The purchase below carries the same code but another name, "Szklanka 250", so the name alone
    // would not match the line to this product.
    glass.Code = QStringLiteral("TOW-0001");
    glass.Name = QStringLiteral("Szklanka");
    Session.Products->SaveProduct(glass, Session.User.Login);
    // A temporary repository, used only to create the purchase tables before an invoice is saved
    // into them.
    TPurchaseRepository(&Session.Database->UniConnection(), Session.Company.Id).CreateSchema();
    // One line of 6 pieces at 2, together 12.00; the 6 is what the receipt has to bring into
    // stock.
    const TPurchaseInvoice invoice = SavedStockTestPurchase(Session.Database->UniConnection(), Session.Company.Id, "FZ 7/2026", "5260250274", Date(),
                                                            {StockTestPurchaseLine(1, "Szklanka 250", "TOW-0001", 6, 2, "12.00")});

    Click(QStringLiteral("STOCK"));
    auto* documents = qobject_cast<TfrmStockDocuments*>(TAppMdi::FindWindow(QStringLiteral("STOCK")));
    ASSERT_TRUE(documents);
    QPushButton* import = WindowPart<QPushButton>(documents, "Przyjęcie z zakupu (PZ)...");
    ASSERT_TRUE(import->isVisible());
    QString received;
    // The receipt is made inside the modal window, while the click that opened it is still
    // waiting.
    QTimer::singleShot(0, [&received] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmStockPurchase*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        if (auto* window = qobject_cast<TfrmStockPurchase*>(QApplication::activeModalWidget())) {
            // The status is copied only after a successful receipt, so a failure leaves the text
            // empty and the check of its beginning fails.
            if (window->Receive()) received = window->StatusText();
            // Rejecting only closes the window. Receive has already saved the document, which is
            // found in the database below.
            window->reject();
        }
    });
    import->click();
    // Only the beginning is compared, because what follows depends on the document.
    EXPECT_TRUE(received.startsWith(QStringLiteral("Zapisano PZ "))) << received.toStdString();
    TStockDocument pz;
    // Looks the receipt up by its source, the purchase, and fills pz, so the link back to the
    // invoice is checked as well.
    ASSERT_TRUE(Session.Products->FindSourceDocument(Session.Company.Id, TStockSource::ssPurchaseInvoice, invoice.Id, pz));
    // Fatal, because the first line is read next.
    ASSERT_EQ(pz.Lines.size(), 1);
    EXPECT_EQ(pz.Lines[0].ProductId, glass.Id);
    EXPECT_EQ(pz.Lines[0].Quantity, Currency::FromInt(6));
    // The window behind the dialog has to report the new document too, by the number formed from
    // it.
    EXPECT_TRUE(documents->StatusText().contains(StockDocumentNumber(pz))) << documents->StatusText().toStdString();
    documents->close();

    // The purchase line window picks the item from the catalogue the hub published.
    TPurchaseInvoice draft = NewPurchaseInvoice(Session.Company.Id, Date());
    // The line has no code and a name the catalogue does not hold, so it can get its product only
    // from the window opened below.
    TPurchaseLine line = StockTestPurchaseLine(1, "Nowa szklanka", "", 1, 2, "2.00");
    // The form is made directly, not by the main window, so it has to find the catalogue through
    // the published link.
    TfrmPurchaseLine form(nullptr, line, draft, true, {}, -1, nullptr, nullptr);
    QTimer::singleShot(0, [] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmProductPick*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        // Scanning is all the timer does. The code has to find the product and close the window as
        // accepted, or PickProduct could not return true.
        if (auto* pick = qobject_cast<TfrmProductPick*>(QApplication::activeModalWidget())) pick->ScanCode(QStringLiteral("TOW-0001"));
    });
    ASSERT_TRUE(form.PickProduct());
    // The choice is read from the edited copy of the form.
    EXPECT_EQ(form.EditedLine().ProductId, glass.Id);

    // Registered at start: the item on purchase lines is kept from deletion.
    const auto checks = TProductRepository::UsageChecks();
    EXPECT_TRUE(std::any_of(checks.begin(), checks.end(), [](const auto& ACheck) { return ACheck.Name == QStringLiteral("Zakupy"); }));
}
