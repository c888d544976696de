/*
 * Exercises the stock hub over a temporary SQLite database and a recording purchase catalogue,
 * checking when it makes the stock tables, what it publishes into program-wide slots and which
 * windows it agrees to open. The fixture signs in an administrator of company 3 and puts its own
 * factory into the purchase catalogue slot. Tests that need a database call Connect, then MakeHub,
 * then SetSession; the tests of the lookup and catalogue wrappers work without one. Because the
 * slots outlive a test, TearDown destroys the hub, finishes the session and clears the factory.
 */
#include "stock/hub/tests/StockHubTestSupport.h"
#include "stock/hub/uStockWindowCatalog.h"
#include "stock/hub/uVerbilStock.h"

#include "contractors/register/uContractorPriceLists.h"
#include "db/testing/LogText.h"
#include "db/uCompanyRepository.h"
#include "db/uDatabase.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uVerbilDocuments.h"
#include "shell/uVerbilMainForm.h"
#include "stock/uStockSchema.h"

using namespace stockhubtest;

namespace {

// The log text is compared word for word, and its company name must match
// Session.Company.ShortName from SetUp.
const QString CreatedLine = S("Założono tabele modułu Towary (pierwsze użycie kartoteki towarów przez firmę Hurtownia Alfa).");

// The purchase side's catalogue as the hub wraps it: it records what reached it.
class TFakePurchaseCatalog : public IPurchaseProductCatalog {
public:
    // The same id as the session's company in SetUp; asking for it leaves no entry in Calls.
    int CompanyId() override { return 3; }
    QList<TPurchaseCatalogItem> Products() override
    {
        Calls.append(S("Products"));
        // One blank item is enough to tell this answer from the empty list the wrapper gives while
        // the tables are not ready.
        return {TPurchaseCatalogItem()};
    }
    bool Find(int, TPurchaseCatalogItem&) override
    {
        Calls.append(S("Find"));
        return true;
    }
    bool Pick(const TPurchaseCatalogKinds&, TPurchaseCatalogItem&) override
    {
        Calls.append(S("Pick"));
        return true;
    }
    bool Edit(TPurchaseCatalogItem&) override
    {
        Calls.append(S("Edit"));
        return true;
    }
    void Save(TPurchaseCatalogItem&) override { Calls.append(S("Save")); }
    // Not recorded, so the wrapper may ask for the right to add at any point without changing the
    // call lists the tests expect.
    bool CanAdd() override { return Adds; }
    QString NextCode(TPurchaseCatalogKind) override
    {
        Calls.append(S("NextCode"));
        return S("TOW-0001");
    }
    // Kept in call order; tests compare the whole list, so an unexpected call fails them as surely
    // as a lacking one.
    QStringList Calls;
    bool Adds = true;
};

class VerbilStockTest : public StockHubWindowsTest {
protected:
    void SetUp() override
    {
        StockHubWindowsTest::SetUp();
        // Temp is new for each test, since gtest builds a fresh fixture, so the counts of log
        // lines start from an empty directory.
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toUtf8());
        // As the program does: the stock steps wait for the catalogue's first use.
        RegisterStockMigrations();
        TDbMigrator::Global().DeferModule(StockMigrationModule);
        ClearSession(Session);
        SignIn({});
        // Rights are read both from the user held in the session and from the signed-in session
        // user, as TStockWindows::CheckEntry does. Both are therefore made administrator here.
        User.IsAdmin = true;
        SetSessionUser(std::make_shared<TFixedSessionUser>(User.Login, true));
        Session.User = User;
        Session.Company.Id = 3;
        Session.Company.ShortName = S("Hurtownia Alfa");
        // The lambda holds the fixture's address, so it must leave the slot before the fixture
        // dies; TearDown sees to that. Handing out the same Inner lets a test compare pointers and
        // read the calls that got through.
        StockPurchaseCatalogFactory() = [this](TProductRepository*, const TCompany&, const TProductAccess&, bool AShowStock) {
            ShowStock = AShowStock;
            return Inner;
        };
    }
    void TearDown() override
    {
        // The hub goes first, while the session it was given is still whole; only then is the
        // session finished.
        Hub.reset();
        TVerbilStock::FinishSession(Session);
        StockPurchaseCatalogFactory() = nullptr;
        qunsetenv("QEV_LOG_DIRECTORY");
        StockHubWindowsTest::TearDown();
    }
    // Makes the file, connects, and lets PrepareSession add the product repository. The order
    // matters: Connection() dereferences Session.Database, so the database must be in place before
    // the company repository is built over it. The stock tables do not exist yet at the end,
    // because their module is deferred.
    void Connect()
    {
        TDbConnectionParams params;
        params.Provider = S("SQLite");
        params.Database = Temp.FilePath(S("baza.db"));
        QString error;
        ASSERT_TRUE(TdmDatabase::CreateSQLiteDatabase(params.Database, error)) << error.toStdString();
        Session.Database = std::make_shared<TdmDatabase>();
        ASSERT_TRUE(Session.Database->Connect(params));
        Session.Companies = std::make_shared<TCompanyRepository>(&Connection());
        ASSERT_TRUE(TVerbilStock::PrepareSession(Session, error));
        EXPECT_TRUE(error.isEmpty());
    }
    TDbConnection& Connection() { return Session.Database->UniConnection(); }
    // Counts the migration rows of the stock module, so a test that has deleted them can see
    // whether the steps ran again.
    int TowarySteps()
    {
        TDbQuery q(Connection(), S("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Towary'"));
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // The fixture owns the hub and the reference lasts until Hub.reset(). A second call would
    // build the new hub before destroying the old one, so each test calls it once.
    TVerbilStock& MakeHub()
    {
        Hub = std::make_unique<TVerbilStock>(nullptr, &Documents);
        return *Hub;
    }

    // Declared first and so destroyed last: the session's database file lies in this directory and
    // its connection has to go before the directory does.
    TTempDir Temp;
    TVerbilSession Session;
    // Stands before Hub because the hub gets its address and must be destroyed earlier.
    TVerbilDocuments Documents;
    std::unique_ptr<TVerbilStock> Hub;
    std::shared_ptr<TFakePurchaseCatalog> Inner = std::make_shared<TFakePurchaseCatalog>();
    // The last AShowStock the factory was called with.
    bool ShowStock = false;
};

} // namespace

// The first throw comes from the constructor. In the second case MakeHub passes valid documents,
// so the throw can only come from BuildBar, which is given a ribbon but no bar manager.
TEST_F(VerbilStockTest, TheHubNeedsTheDocumentsHubAndTheBarManager)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TVerbilStock hub(nullptr, nullptr); }), S("Magazyn programu wymaga okien dokumentów."));
    TVerbilRibbonContext ribbon;
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { MakeHub().BuildBar(&ribbon, nullptr); }),
              S("Grupa „Towary i magazyn” wymaga menedżera pasków wstążki."));
    // The order counts as well as the keys, and it is the order of TStockWindows::AllEntries.
    EXPECT_EQ(TVerbilStock::TabKeys(), (QStringList{S("PRODUCTS"), S("PRODUCTS_SERVICES"), S("STOCK"), S("STOCK_ORDERS"),
                                                    S("STOCK_PRICELISTS"), S("STOCK_INVENTORY"), S("STOCK_BATCHES"),
                                                    S("STOCK_ASSEMBLY")}));
}

TEST_F(VerbilStockTest, TheFirstSessionOfACompanyMakesTheStockTablesOnce)
{
    Connect();
    ASSERT_TRUE(Session.Products);
    // A bare pointer, used only up to FinishSession, which ends the session's hold on this
    // repository.
    TProductRepository* first = Session.Products.get();
    // The repository exists while its tables do not, so HasCatalog is already true and
    // CatalogReady still false.
    EXPECT_TRUE(TVerbilStock::HasCatalog(Session));
    EXPECT_FALSE(TVerbilStock::CatalogReady(Session));
    EXPECT_FALSE(first->SchemaExists());

    TVerbilStock& hub = MakeHub();
    hub.SetSession(Session);
    // Giving the session to the hub counts as the first use, and that is what creates the tables.
    EXPECT_TRUE(first->SchemaExists());
    EXPECT_TRUE(TVerbilStock::CatalogReady(Session));
    // Dropping the step rows would make a second CreateSchema run them again: it must not run.
    Connection().ExecSQL(S("DELETE FROM wersja_bazy WHERE modul = 'Towary'"));
    hub.SetSession(Session);
    QString error;
    EXPECT_TRUE(TVerbilStock::EnsureCatalog(Session, error));
    EXPECT_EQ(TestLogLines(CreatedLine).size(), 1);
    // Still zero after another SetSession and an explicit EnsureCatalog: had either of them run
    // the steps, their rows would be back.
    EXPECT_EQ(TowarySteps(), 0);

    // A new repository of the same company readies itself again, without the line: the tables were there.
    TVerbilStock::FinishSession(Session);
    EXPECT_FALSE(TVerbilStock::CatalogReady(Session));
    ASSERT_TRUE(TVerbilStock::PrepareSession(Session, error));
    hub.SetSession(Session);
    EXPECT_TRUE(TVerbilStock::CatalogReady(Session));
    EXPECT_EQ(TestLogLines(CreatedLine).size(), 1);
}

TEST_F(VerbilStockTest, AFailingSchemaIsLoggedAndShownWhenAWindowOpens)
{
    Connect();
    // A view in the place of the first table: the step cannot create it.
    Connection().ExecSQL(S("CREATE VIEW towar AS SELECT 1 AS id"));
    TVerbilStock& hub = MakeHub();
    // A failed preparation must not stop the session from being set: it is logged, no dialog
    // appears, and the catalogue stays not ready.
    hub.SetSession(Session);
    EXPECT_FALSE(TVerbilStock::CatalogReady(Session));
    const QStringList logged = TestLogLines(S("Nie można przygotować tabel kartoteki towarów i magazynu: "));
    EXPECT_EQ(logged.size(), 1);
    EXPECT_TRUE(Dialogs.isEmpty());
    EXPECT_FALSE(hub.Open(S("PRODUCTS")));
    ASSERT_EQ(Dialogs.size(), 1);
    // The dialog carries the window's title and then the preparation message. Only the beginning
    // is compared, leaving the detail after the colon open.
    EXPECT_TRUE(Dialogs.first().startsWith(S("Kartoteka towarów: Nie można przygotować tabel kartoteki towarów i magazynu: ")))
        << qPrintable(Dialogs.first());
    EXPECT_TRUE(Made.isEmpty());
    // One line from SetSession and one from Open: the failure is not remembered as final, so
    // opening a window tries the preparation again.
    EXPECT_EQ(TestLogLines(S("Nie można przygotować tabel kartoteki towarów i magazynu: ")).size(), 2);
    EXPECT_EQ(TestLogLines(CreatedLine).size(), 0);
}

TEST_F(VerbilStockTest, WithoutAProductRepositoryNothingIsPublishedAndWindowsSaySo)
{
    Connect();
    // The session of an engine the catalogue does not support has no repository.
    TVerbilStock::FinishSession(Session);
    TVerbilStock& hub = MakeHub();
    hub.SetSession(Session);
    EXPECT_FALSE(TVerbilStock::HasCatalog(Session));
    EXPECT_FALSE(InvoiceProductLookup());
    EXPECT_FALSE(InvoiceBuyerProductLookup());
    EXPECT_EQ(PurchaseProductCatalog(), nullptr);
    EXPECT_EQ(ContractorPriceListProvider(), nullptr);
    EXPECT_FALSE(hub.Windows()->Invoicing);
    EXPECT_FALSE(hub.Open(S("PRODUCTS")));
    // The database is connected and a company is chosen, so CheckEntry gets as far as its third
    // test, the lacking repository.
    EXPECT_EQ(Dialogs, QStringList{S("Kartoteka towarów: Kartoteka towarów i magazyn są obsługiwane w bazach SQL Server i SQLite.")});
    QString error;
    EXPECT_FALSE(TVerbilStock::EnsureCatalog(Session, error));
    EXPECT_EQ(error, S("Kartoteka towarów i magazyn są obsługiwane w bazach SQL Server i SQLite."));
    // Now both the company and the repository are lacking, and the message about the company wins
    // because it is tested first.
    Session.Company = TCompany();
    EXPECT_FALSE(TVerbilStock::EnsureCatalog(Session, error));
    EXPECT_EQ(error, S("Wybierz firmę - kartoteka towarów i magazyn dotyczą wybranej firmy."));
}

TEST_F(VerbilStockTest, TheLinksFollowTheSessionAndGoWithTheHub)
{
    Connect();
    TVerbilStock& hub = MakeHub();
    // The hook is there before any session is set, so it follows the life of the hub and not that
    // of the session.
    ASSERT_NE(InvoiceStateHook(), nullptr);
    hub.SetSession(Session);
    EXPECT_TRUE(InvoiceProductLookup());
    EXPECT_TRUE(InvoiceBuyerProductLookup());
    EXPECT_NE(ContractorPriceListProvider(), nullptr);
    EXPECT_TRUE(hub.Windows()->Invoicing);
    EXPECT_TRUE(hub.Windows()->OrderInvoicing);
    // What gets published is a wrapper, and the factory's catalogue sits inside it.
    auto published = std::dynamic_pointer_cast<TVerbilPurchaseCatalog>(PurchaseProductCatalog());
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(published->Inner(), Inner);
    EXPECT_TRUE(ShowStock);

    // Catalogue rights only: no line look-ups and no purchase catalogue; the price lists stay.
    Session.User = UserWith({S("STOCK:podglad")});
    hub.SetSession(Session);
    EXPECT_FALSE(InvoiceProductLookup());
    EXPECT_FALSE(InvoiceBuyerProductLookup());
    EXPECT_EQ(PurchaseProductCatalog(), nullptr);
    EXPECT_NE(ContractorPriceListProvider(), nullptr);
    // A user who may not add invoices gets no invoicing.
    EXPECT_FALSE(hub.Windows()->Invoicing);

    // Puts the administrator back for the SetSession(Session) further down; the empty session in
    // between has its own user.
    Session.User = User;
    TVerbilSession empty;
    ClearSession(empty);
    hub.SetSession(empty);
    EXPECT_FALSE(InvoiceProductLookup());
    EXPECT_EQ(ContractorPriceListProvider(), nullptr);
    EXPECT_EQ(PurchaseProductCatalog(), nullptr);
    EXPECT_FALSE(hub.Windows()->Invoicing);
    // Losing the company takes away the look-ups, the catalogues and invoicing, but the hook
    // stays.
    EXPECT_NE(InvoiceStateHook(), nullptr);

    hub.SetSession(Session);
    EXPECT_NE(PurchaseProductCatalog(), nullptr);
    // Destroying the hub must empty every slot checked below, or later callers would reach into a
    // dead object.
    Hub.reset();
    EXPECT_EQ(InvoiceStateHook(), nullptr);
    EXPECT_FALSE(InvoiceProductLookup());
    EXPECT_EQ(ContractorPriceListProvider(), nullptr);
    EXPECT_EQ(PurchaseProductCatalog(), nullptr);
}

TEST_F(VerbilStockTest, PreparedLookupsLeaveTheLineWhenTheCatalogueCannotBeReady)
{
    int looked = 0;
    const TInvoiceProductLookupFunc lookup = [&](TInvoiceLine& ALine, TInvoiceCalculation) {
        ++looked;
        ALine.Name = S("Woda");
        return true;
    };
    bool ready = false;
    TInvoiceLine line;
    // The readiness callback answers false, so the inner lookup is not called at all: the counter
    // stays 0 and the line keeps its empty name.
    EXPECT_FALSE(PreparedLookup(lookup, [&] { return ready; })(line, TInvoiceCalculation{}));
    EXPECT_EQ(looked, 0);
    EXPECT_TRUE(line.Name.isEmpty());
    ready = true;
    QList<int> buyers;
    const TInvoiceBuyerProductLookupFunc buyerLookup = [&](int AContractorId) {
        buyers.append(AContractorId);
        return lookup;
    };
    // Two steps: contractor 5 first yields a lookup, and that lookup then fills the line. The id
    // has to arrive once and unchanged, hence the list with a single 5.
    EXPECT_TRUE(PreparedBuyerLookup(buyerLookup, [&] { return ready; })(5)(line, TInvoiceCalculation{}));
    EXPECT_EQ(line.Name, S("Woda"));
    EXPECT_EQ(buyers, QList<int>{5});
}

TEST_F(VerbilStockTest, ThePurchaseCatalogueReadsOnlyWhenReadyAndPreparesBeforeWriting)
{
    // Only the readiness callback is null here; the catalogue and the preparation are both given,
    // and the constructor still refuses.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TVerbilPurchaseCatalog(Inner, nullptr, [](QString&) { return true; }); }),
              S("Kartoteka faktur zakupu wymaga kartoteki i przygotowania tabel modułu."));
    bool ready = false;
    int prepared = 0;
    QString prepareError;
    // This preparation fails on every call and reports whatever prepareError holds at that moment,
    // so nothing below can succeed by way of preparing. The counter shows which calls tried.
    TVerbilPurchaseCatalog catalog(Inner, [&] { return ready; }, [&](QString& AError) {
        ++prepared;
        AError = prepareError;
        return false;
    });
    TPurchaseCatalogItem item;
    // A leftover name, to show that a refused Find empties the item instead of leaving old data in
    // it.
    item.Name = S("stare");
    EXPECT_TRUE(catalog.Products().isEmpty());
    EXPECT_FALSE(catalog.Find(1, item));
    EXPECT_TRUE(item.Name.isEmpty());
    // With no kinds to pick from the answer is a quiet false: no preparation and no dialog, unlike
    // the pick of goods below.
    EXPECT_FALSE(catalog.Pick({}, item));
    EXPECT_EQ(prepared, 0);
    EXPECT_TRUE(Dialogs.isEmpty());

    // The first attempt to prepare. prepareError is still empty, so the wrapper shows its own
    // general message.
    EXPECT_FALSE(catalog.Pick({TPurchaseCatalogKind::pkGoods}, item));
    EXPECT_EQ(Dialogs, QStringList{S("Kartoteka towarów: Kartoteka towarów i usług jest niedostępna.")});
    prepareError = S("Nie można przygotować tabel kartoteki towarów i magazynu: dysk pełny");
    // NextCode and Save have no way to return a refusal, so they throw the preparation's message,
    // where Pick shows a dialog and returns false.
    EXPECT_EQ(MessageOf<EPurchaseCatalogError>([&] { catalog.NextCode(TPurchaseCatalogKind::pkGoods); }), prepareError);
    EXPECT_EQ(MessageOf<EPurchaseCatalogError>([&] { catalog.Save(item); }), prepareError);
    // Without the right to add, the inner catalogue answers the save itself.
    Inner->Adds = false;
    EXPECT_FALSE(catalog.Edit(item));
    catalog.Save(item);
    // The single entry also proves that the refused Find, Pick, NextCode and Edit calls above did
    // not reach the inner catalogue.
    EXPECT_EQ(Inner->Calls, QStringList{S("Save")});

    ready = true;
    Inner->Adds = true;
    Inner->Calls.clear();
    EXPECT_EQ(catalog.Products().size(), 1);
    EXPECT_TRUE(catalog.Pick({TPurchaseCatalogKind::pkService}, item));
    EXPECT_EQ(catalog.NextCode(TPurchaseCatalogKind::pkGoods), S("TOW-0001"));
    EXPECT_EQ(Inner->Calls, (QStringList{S("Products"), S("Pick"), S("NextCode")}));
    // The three failed attempts are the pick of goods, NextCode and the first Save. Once ready is
    // true the calls go straight through and add none.
    EXPECT_EQ(prepared, 3);
}

TEST_F(VerbilStockTest, JpkMagInvoiceAnswersOnlyForInvoices)
{
    Connect();
    TVerbilStock& hub = MakeHub();
    hub.SetSession(Session);
    TStockJpkMagInvoice invoice;
    // A leftover number, so that an empty one afterwards shows that a refused call clears the
    // record.
    invoice.Number = S("stary");
    // Either condition alone is enough to refuse: the first two pairs have a usable id but a
    // source that is no invoice, the last two an invoice source with id 0 or -1.
    for (const auto& [source, id] : {std::pair{TStockSource::ssStockCount, 5}, std::pair{TStockSource::ssFiscalReceipt, 5},
                                     std::pair{TStockSource::ssSalesInvoice, 0}, std::pair{TStockSource::ssPurchaseInvoice, -1}}) {
        EXPECT_FALSE(hub.JpkMagInvoice(source, id, invoice)) << int(source);
        EXPECT_TRUE(invoice.Number.isEmpty());
    }
}

TEST_F(VerbilStockTest, ThePurchaseSourceNeedsACompanyAndTheViewRightOnPurchases)
{
    Connect();
    TVerbilStock& hub = MakeHub();
    struct Case {
        const char* Name;
        // An empty list stands for the administrator, not for a user without rights.
        QStringList Granted;
        bool Company;
        bool Source;
    };
    for (const Case& c : {Case{"administrator", {}, true, true}, Case{"stock only", {S("STOCK:podglad")}, true, false},
                          Case{"purchases viewed", {S("PURCHASES:podglad")}, true, true},
                          Case{"no company", {S("PURCHASES:podglad")}, false, false}}) {
        Session.User = c.Granted.isEmpty() ? User : UserWith(c.Granted);
        // Id 0 means no company. The last case holds the purchase right and still gets no source,
        // so the right alone is not enough.
        Session.Company.Id = c.Company ? 3 : 0;
        hub.SetSession(Session);
        EXPECT_EQ(hub.Windows()->PurchaseSource() != nullptr, c.Source) << c.Name;
    }
    // The import of a documents window needs the receipt window as well.
    Session.User = User;
    Session.Company.Id = 3;
    hub.SetSession(Session);
    // The administrator has a purchase source by now, but the receipt slot is empty, and
    // PurchaseImport needs both.
    EXPECT_FALSE(hub.Windows()->PurchaseImport());
    int received = 0;
    StockPurchaseReceipt() = [&](TProductRepository*, const TCompany& ACompany, const TProductAccess&,
                                 const std::shared_ptr<IStockPurchaseSource>& ASource, TStockDocument&, TDateTime) {
        ++received;
        // Answers true only if the company and the source were handed over, so the check of the
        // import's result below covers both.
        return ACompany.Id == 3 && ASource != nullptr;
    };
    // The import carries its own copy of the receipt function. Emptying the slot right after this
    // line therefore does not harm the call below, and leaves nothing behind for other tests.
    const TStockImportFunc import = hub.Windows()->PurchaseImport();
    StockPurchaseReceipt() = nullptr;
    ASSERT_TRUE(import);
    TStockDocument document;
    EXPECT_TRUE(import(document));
    EXPECT_EQ(received, 1);
}

TEST_F(VerbilStockTest, TheBoundSlotsGivePurchasesTheStockCatalogueAndTheReceiptWindow)
{
    Connect();
    // Removes the fixture's factory, so that the one found after binding is the real one.
    StockPurchaseCatalogFactory() = nullptr;
    BindStockWindowCatalog();
    EXPECT_TRUE(StockPurchaseReceipt());
    ASSERT_TRUE(StockPurchaseCatalogFactory());
    EXPECT_FALSE(StockPurchaseCatalogFactory()(nullptr, Session.Company, {}, false)) << "no repository, no catalogue";
    TVerbilStock& hub = MakeHub();
    hub.SetSession(Session);
    const std::shared_ptr<IPurchaseProductCatalog> published = PurchaseProductCatalog();
    ASSERT_TRUE(published);
    EXPECT_EQ(published->CompanyId(), 3);
    EXPECT_TRUE(published->CanAdd());
    TPurchaseCatalogItem item;
    EXPECT_FALSE(published->Find(0, item));
    EXPECT_TRUE(hub.Windows()->PurchaseImport()) << "the administrator sees purchases";

    // The right to view products brings the purchase catalogue back, which the stock right alone
    // did not in the earlier test; viewing does not include adding.
    Session.User = UserWith({S("PRODUCTS:podglad"), S("STOCK:podglad")});
    hub.SetSession(Session);
    ASSERT_TRUE(PurchaseProductCatalog());
    EXPECT_FALSE(PurchaseProductCatalog()->CanAdd());
    EXPECT_FALSE(hub.Windows()->PurchaseImport()) << "no right on purchases, no import";
    // The fixture's own TearDown clears only the factory slot, so the receipt slot is emptied
    // here.
    StockPurchaseReceipt() = nullptr;
}
