/*
 * Tests the registry of stock windows: its catalogue, opening by key, refusals, the preparation
 * hook, visibility, ribbon buttons and the lifetime of a repository made for a window. The base
 * fixture swaps the real window creators for ones that note the key in Made and return a plain
 * widget, and it answers dialogs by recording them as "Title: Message". The tests therefore judge
 * an opening by its return value, by Made and by Dialogs. Rights are held twice, in the session's
 * user and in the signed-in user, and some tests change only one of them.
 */
#include "stock/hub/tests/StockHubTestSupport.h"

#include "db/testing/TestDatabase.h"
#include "platform/testing/MessageOf.h"
#include "shell/uAppRibbonLayout.h"
#include "users/menu/uMenuPermissions.h"

#include <QAction>
#include <QToolBar>

using namespace stockhubtest;

namespace {

// Starts each test from a state in which every window may be opened: a company, a product
// repository and the view right to both PRODUCTS and STOCK. A test then takes away what it is
// about.
class StockWindowsTest : public StockHubWindowsTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first, because only windows with a creator join the catalogue.
        // SignIn must in turn precede SetSession, since it fills the User passed there.
        StockHubWindowsTest::SetUp();
        Registry = std::make_unique<TStockWindows>();
        SignIn({S("PRODUCTS:podglad"), S("STOCK:podglad")});
        Registry->SetSession(&Products, Company(), User);
    }
    // The non-zero id makes this a chosen company; the tests pass a default TCompany() to stand
    // for none.
    static TCompany Company(int AId = 3)
    {
        TCompany company;
        company.Id = AId;
        company.ShortName = S("Hurtownia Alfa");
        return company;
    }
    // The repository is only handed on by the registry: none of these tests reads through it.
    TTestDatabase Db;
    // Products points into Db and the registry is given a pointer to Products, so the members are
    // declared in this order to be destroyed in reverse.
    TProductRepository Products{&Db.Connection()};
    std::unique_ptr<TStockWindows> Registry;
};

} // namespace

TEST_F(StockWindowsTest, TheEightEntriesInTheirOrderAndOnlyBuiltWindowsJoin)
{
    // Each entry is flattened to "key|caption|title|function code|level|form class", so one
    // comparison covers both the fields and the order. The level is the number of the enum value:
    // 0 for the catalogues, 1 for STOCK and STOCK_ASSEMBLY, 2 for the trade windows.
    QStringList rows;
    for (const TStockWindowEntry& e : Registry->EntryList())
        rows.append(QStringList{e.Key, e.Caption, e.Title, e.FunctionCode, QString::number(int(e.Level)), e.FormClass}.join(u'|'));
    EXPECT_EQ(rows, (QStringList{S("PRODUCTS|Towary|Kartoteka towarów|PRODUCTS|0|TfrmProducts"),
                                 S("PRODUCTS_SERVICES|Usługi|Kartoteka usług|PRODUCTS|0|TfrmProducts"),
                                 S("STOCK|Magazyn|Magazyn|STOCK|1|TfrmStockDocuments"),
                                 S("STOCK_ORDERS|Zamówienia|Zamówienia|STOCK|2|TfrmStockOrders"),
                                 S("STOCK_PRICELISTS|Cenniki|Cenniki|STOCK|2|TfrmPriceLists"),
                                 S("STOCK_INVENTORY|Inwentaryzacja|Inwentaryzacja magazynowa|STOCK|2|TfrmStockInventories"),
                                 S("STOCK_BATCHES|Partie|Partie towarów|STOCK|2|TfrmStockBatches"),
                                 S("STOCK_ASSEMBLY|Kompletacja|Kompletacja towarów|STOCK|1|TfrmStockDocuments")}));
    EXPECT_EQ(Registry->EntryList()[0].Icon, TAppIcon::aiProduct);
    EXPECT_EQ(Registry->EntryList()[7].Icon, TAppIcon::aiAssembly);

    // Without invoices entries 2 to 5 show their own hints, the others their only one.
    Registry->HasInvoices = false;
    EXPECT_EQ(Registry->HintOf(Registry->EntryList()[1]), S("Kartoteka usług: nazwa, jednostka, cena i stawka VAT"));
    // The indexes count from zero, so 1 to 4 are the second to fifth entries, from
    // PRODUCTS_SERVICES to STOCK_PRICELISTS. HintOf looks at HasInvoices at each call, so the flag
    // may change after the registry is made.
    for (int i : {1, 2, 3, 4}) EXPECT_NE(Registry->HintOf(Registry->EntryList()[i]), Registry->EntryList()[i].Hint) << i;
    for (int i : {0, 5, 6, 7}) EXPECT_EQ(Registry->HintOf(Registry->EntryList()[i]), Registry->EntryList()[i].Hint) << i;
    Registry->HasInvoices = true;
    EXPECT_EQ(Registry->HintOf(Registry->EntryList()[1]), S("Kartoteka usług: nazwa, jednostka, cena i stawka VAT do faktur"));

    // A window not built is not in the catalogue at all.
    StockWindowCreators().remove(S("STOCK_BATCHES"));
    // Find is static and follows the creators as they are now. On a miss the output entry stays
    // empty; on a hit the key is matched without regard to case and returned in its upper-case
    // form.
    TStockWindowEntry found;
    EXPECT_FALSE(TStockWindows::Find(S("STOCK_BATCHES"), found));
    EXPECT_TRUE(found.Key.isEmpty());
    EXPECT_TRUE(TStockWindows::Find(S("stock_assembly"), found));
    EXPECT_EQ(found.Key, S("STOCK_ASSEMBLY"));
    // A registry made after the removal has seven entries, and a known but unbuilt key raises the
    // same error as an invented one.
    TStockWindows fewer;
    EXPECT_EQ(fewer.EntryList().size(), 7);
    EXPECT_EQ(MessageOf<EProductError>([&] { fewer.Open(S("STOCK_BATCHES")); }), S("Nieznane okno magazynu: STOCK_BATCHES."));
}

TEST_F(StockWindowsTest, KeysOpenWhatTheyNameOnceAndUnknownKeysRaise)
{
    // The lower-case key registers the window under STOCK_ORDERS, so the second call finds it and
    // still returns true. Made holding a single key shows that nothing was built twice.
    EXPECT_TRUE(Registry->Open(S("stock_orders")));
    ASSERT_NE(TAppMdi::FindWindow(S("STOCK_ORDERS")), nullptr);
    EXPECT_TRUE(Registry->Open(S("STOCK_ORDERS")));
    EXPECT_EQ(Made, QStringList{S("STOCK_ORDERS")});
    // An unknown key is a programming error and raises an exception; a refusal to the user is a
    // dialog. The empty key is treated alike, which leaves nothing between the colon and the full
    // stop.
    EXPECT_EQ(MessageOf<EProductError>([&] { Registry->Open(S("MAGAZYN_X")); }), S("Nieznane okno magazynu: MAGAZYN_X."));
    EXPECT_EQ(MessageOf<EProductError>([&] { Registry->CreateWindow(S("")); }), S("Nieznane okno magazynu: ."));
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(StockWindowsTest, RefusalsComeInTheirOrderAndAreShownUnderTheTitle)
{
    // Arrange spoils the good state that the loop restores before each case, and Expected is the
    // one dialog that must follow.
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        QString Expected;
    };
    const QString noCompany = S("Kartoteka towarów: Wybierz firmę - kartoteka towarów i magazyn dotyczą wybranej firmy.");
    // The first case also lacks a company and a repository, so it proves that the connection is
    // checked before them. In the last two the session's copy of the user still has its rights and
    // only the signed-in user changes, so the answer must come from the latter at the moment of
    // opening.
    const QList<Case> cases = {
        {"no database before anything", [&] { Registry->Connected = [] { return false; }; Registry->SetSession(nullptr, TCompany(), User); },
         S("Kartoteka towarów: Brak połączenia z bazą danych programu.")},
        {"no company", [&] { Registry->SetSession(&Products, TCompany(), User); }, noCompany},
        {"no product repository", [&] { Registry->SetSession(nullptr, Company(), User); },
         S("Kartoteka towarów: Kartoteka towarów i magazyn są obsługiwane w bazach SQL Server i SQLite.")},
        {"no right of the signed-in user now", [&] { SetSessionUser(std::make_shared<TFixedSessionUser>(S("ola"), QStringList{})); },
         S("Kartoteka towarów: ") + NoPermissionMessage(TUserPermission::upView)},
        {"nobody signed in", [&] { SetSessionUser(nullptr); }, S("Kartoteka towarów: ") + NoPermissionMessage(TUserPermission::upView)},
    };
    for (const Case& c : cases) {
        SignIn({S("PRODUCTS:podglad"), S("STOCK:podglad")});
        // An unset hook does not block the opening. It is cleared here because the first case
        // leaves behind one that answers false.
        Registry->Connected = nullptr;
        Registry->SetSession(&Products, Company(), User);
        c.Arrange();
        Dialogs.clear();
        EXPECT_FALSE(Registry->Open(S("PRODUCTS"))) << c.Name;
        EXPECT_EQ(Dialogs, QStringList{c.Expected}) << c.Name;
    }
    // Every refusal came before the creator was called.
    EXPECT_TRUE(Made.isEmpty());

    // Without a company every key is refused.
    Registry->SetSession(&Products, TCompany(), User);
    Dialogs.clear();
    // CreateWindow goes through the same checks as Open but returns null instead of false, with
    // one dialog for each of the eight keys.
    for (const TStockWindowEntry& entry : Registry->EntryList()) EXPECT_EQ(Registry->CreateWindow(entry.Key), nullptr) << qPrintable(entry.Key);
    EXPECT_EQ(Dialogs.size(), 8);
    // The titles differ from window to window, so the title is cut off at the first ": " and only
    // the message is compared.
    for (const QString& d : Dialogs) EXPECT_TRUE(d.endsWith(noCompany.section(S(": "), 1))) << qPrintable(d);
    // The user's name is still available when no company is chosen.
    EXPECT_EQ(Registry->Access().UserName, User.Login);
}

TEST_F(StockWindowsTest, WithoutTheStockRightOnlyTheTwoCatalogues)
{
    SignIn({S("PRODUCTS:podglad")});
    Registry->SetSession(&Products, Company(), User);
    QStringList opened;
    // Both catalogues ask for PRODUCTS and the other six entries for STOCK, hence two windows
    // opened and six dialogs. The first dialog belongs to STOCK, the third entry.
    for (const TStockWindowEntry& entry : Registry->EntryList())
        if (Registry->Open(entry.Key)) opened.append(entry.Key);
    EXPECT_EQ(opened, (QStringList{S("PRODUCTS"), S("PRODUCTS_SERVICES")}));
    EXPECT_EQ(Dialogs.size(), 6);
    EXPECT_TRUE(Dialogs.first().startsWith(S("Magazyn: ")));
}

TEST_F(StockWindowsTest, ThePrepareHookRunsBeforeAFirstOpeningAndForEveryCreation)
{
    QList<TStockWindowLevel> asked;
    bool answer = true;
    QString message;
    // The lambda holds answer and message by reference, so the later assignments change what the
    // hook replies without setting it again.
    Registry->Prepare = [&](TStockWindowLevel ALevel, QString& AMessage) {
        asked.append(ALevel);
        AMessage = message;
        return answer;
    };
    EXPECT_TRUE(Registry->Open(S("STOCK_INVENTORY")));
    EXPECT_TRUE(Registry->Open(S("STOCK_INVENTORY")));
    // The second Open found the window already there and did not ask the hook.
    EXPECT_EQ(asked.size(), 1);
    // CreateWindow makes a new widget at each call and leaves it to the caller, here to a
    // unique_ptr. It is not registered among the MDI windows, so FindWindow finds no STOCK and the
    // hook is asked both times.
    std::unique_ptr<QWidget> a(Registry->CreateWindow(S("STOCK")));
    std::unique_ptr<QWidget> b(Registry->CreateWindow(S("STOCK")));
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(asked, (QList<TStockWindowLevel>{TStockWindowLevel::swlTrade, TStockWindowLevel::swlStock, TStockWindowLevel::swlStock}));
    EXPECT_EQ(TAppMdi::FindWindow(S("STOCK")), nullptr);

    // A refusal with an empty message shows the general text; once message is filled, that text is
    // shown instead.
    answer = false;
    EXPECT_FALSE(Registry->Open(S("PRODUCTS")));
    message = S("Nie można przygotować tabel kartoteki towarów i magazynu: dysk pełny");
    EXPECT_EQ(Registry->CreateWindow(S("PRODUCTS")), nullptr);
    EXPECT_EQ(Dialogs, (QStringList{S("Kartoteka towarów: Okno jest niedostępne."),
                                    S("Kartoteka towarów: Nie można przygotować tabel kartoteki towarów i magazynu: dysk pełny")}));
    // An open window is checked again but not prepared again.
    EXPECT_TRUE(Registry->Open(S("STOCK_INVENTORY")));
}

TEST_F(StockWindowsTest, VisibilityOfTheLevels)
{
    using enum TStockWindowLevel;
    EXPECT_TRUE(Registry->IsVisible(swlCatalog));
    EXPECT_TRUE(Registry->IsVisible(swlTrade));
    Registry->SetSession(&Products, TCompany(), User);
    // Visibility asks less than opening: without a company the stock level stays visible although
    // each key would be refused, while the trade level disappears. Without a repository even the
    // catalogue level is hidden.
    EXPECT_TRUE(Registry->IsVisible(swlStock));
    EXPECT_FALSE(Registry->IsVisible(swlTrade));
    Registry->SetSession(nullptr, Company(), User);
    EXPECT_FALSE(Registry->IsVisible(swlCatalog));
    // A set hook decides alone: the trade level becomes visible although the session still has no
    // repository.
    Registry->Visible = [](TStockWindowLevel ALevel) { return ALevel == swlTrade; };
    EXPECT_TRUE(Registry->IsVisible(swlTrade));
    EXPECT_FALSE(Registry->IsVisible(swlCatalog));
}

TEST_F(StockWindowsTest, ButtonsOpenTheirWindowsFollowTheRightsAndAreForgottenWhenDestroyed)
{
    TAppRibbon ribbon;
    TAppRibbonLayout layout(&ribbon);
    QToolBar* bar = layout.AddBar(S("Towary i magazyn"));
    // The layout and the bar are both required, and a missing one of either raises the same
    // message.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { Registry->AddButtons(nullptr, bar, nullptr); }),
              S("Przyciski magazynu wymagają menedżera pasków i paska wstążki."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { Registry->AddButtons(&layout, nullptr, nullptr); }),
              S("Przyciski magazynu wymagają menedżera pasków i paska wstążki."));

    TMenuPermissions permissions;
    // Set before the buttons are made, so that the tool tip is the entry's ordinary Hint.
    Registry->HasInvoices = true;
    const QList<QAction*> buttons = Registry->AddButtons(&layout, bar, &permissions);
    ASSERT_EQ(buttons.size(), 8);
    EXPECT_EQ(buttons[2]->text(), S("Magazyn"));
    EXPECT_EQ(buttons[2]->toolTip(), Registry->EntryList()[2].Hint);
    // ButtonOf ignores case like Find, but answers an unknown key with null instead of an
    // exception.
    EXPECT_EQ(Registry->ButtonOf(S("stock")), buttons[2]);
    EXPECT_EQ(Registry->ButtonOf(S("NIC")), nullptr);

    const TUser catalogueOnly = UserWith({S("PRODUCTS:podglad")});
    // Apply judges the buttons by the user passed to it, not by the registry's session. The object
    // name of a button is its key, which lets the visible ones be listed.
    permissions.Apply(catalogueOnly);
    QStringList visible;
    for (QAction* button : buttons)
        if (button->isVisible()) visible.append(button->objectName());
    EXPECT_EQ(visible, (QStringList{S("PRODUCTS"), S("PRODUCTS_SERVICES")}));

    // This button has just been hidden, yet triggering it opens the window, because the signed-in
    // user still has the STOCK right. Hiding a button is separate from the check made on opening.
    buttons[6]->trigger();
    EXPECT_EQ(Made, QStringList{S("STOCK_BATCHES")});
    // The registry must notice the deletion, or ButtonOf would return a dangling pointer.
    delete buttons[6];
    EXPECT_EQ(Registry->ButtonOf(S("STOCK_BATCHES")), nullptr);
}

namespace {

// A repository over the product repository that counts its living copies.
struct TCountedRepository {
    // The count is shared by all instances, so the test can still read it after the repository
    // itself is gone.
    static inline int Alive = 0;
    explicit TCountedRepository(TProductRepository* AProducts) : Products(AProducts) { ++Alive; }
    ~TCountedRepository() { --Alive; }
    TProductRepository* Products;
};

} // namespace

TEST_F(StockWindowsTest, ARepositoryMadeForAWindowLivesWithItAndGoesWhenMakingFails)
{
    TProductRepository* given = nullptr;
    // The callback gets a repository built over the session's product repository and returns only
    // the widget. The repository is then tied to that widget: the count is 1 while the window
    // lives and 0 after reset.
    std::unique_ptr<QWidget> window(Registry->CreateWithRepository<TCountedRepository>([&](TCountedRepository& ARepository) {
        given = ARepository.Products;
        return new QWidget;
    }));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(given, &Products);
    EXPECT_EQ(TCountedRepository::Alive, 1);
    window.reset();
    EXPECT_EQ(TCountedRepository::Alive, 0);

    // When the callback throws, no widget exists to own the repository. It is alive inside the
    // callback, must be freed on the way out, and the exception reaches the caller with its text
    // unchanged.
    EXPECT_EQ(MessageOf<EProductError>([&] {
                  Registry->CreateWithRepository<TCountedRepository>([&](TCountedRepository&) -> QWidget* {
                      EXPECT_EQ(TCountedRepository::Alive, 1);
                      throw EProductError(S("Okno nie powstało."));
                  });
              }),
              S("Okno nie powstało."));
    EXPECT_EQ(TCountedRepository::Alive, 0);
}
