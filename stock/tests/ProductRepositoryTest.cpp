// The product repository over the stock fixture: the frame (providers, registries, schema, company guard),
// the rights every write asks for, warehouses, the catalogue with its look-ups and rules, units and
// components.

#include "stock/testing/StockStoreFixture.h"

#include "stock/tests/StockTestSupport.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

namespace {

using stocktest::C;

class ProductRepositoryTest : public TStockStoreTest {
protected:
    // A usage check registered for the test's life only: the registry is the program's.
    struct TUsageScope {
        // The name is kept because the destructor needs it to find the check again, while the
        // check itself is moved into the registry. Without the scope, a check from one test would
        // go on blocking deletions in those that run later.
        explicit TUsageScope(const QString& AName, TProductUsageCheck ACheck) : Name(AName)
        {
            TProductRepository::RegisterUsageCheck(AName, std::move(ACheck));
        }
        // Removal goes by name, so it also takes away a check that was registered again under this
        // name in the meantime. If the name is already gone, nothing happens.
        ~TUsageScope() { TProductRepository::UnregisterUsageCheck(Name); }
        QString Name;
    };
};

} // namespace

// ---- Frame ----

TEST_F(ProductRepositoryTest, ConstructionRefusesAMissingConnectionAndOtherProviders)
{
    // A missing connection and an unsupported provider raise different exception types. Both are
    // refused in the constructor, before any query could run.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TProductRepository r(nullptr); }),
              QStringLiteral("Repozytorium towarów wymaga połączenia z bazą danych."));
    TDbConnection other(QStringLiteral("Oracle"));
    EXPECT_EQ(MessageOf<EProductError>([&] { TProductRepository r(&other); }),
              QStringLiteral("Towary i magazyn są obsługiwane w bazach SQL Server i SQLite (wybrano: Oracle)."));
    // Provider names match without regard to case but as a whole: a longer name that merely begins
    // with SQL Server is refused.
    EXPECT_TRUE(TProductRepository::IsSupportedProvider(QStringLiteral("sqlite")));
    EXPECT_TRUE(TProductRepository::IsSupportedProvider(QStringLiteral("sql server")));
    EXPECT_FALSE(TProductRepository::IsSupportedProvider(QStringLiteral("SQL Server Compact")));
    EXPECT_FALSE(Repo.IsSqlServer());
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.RequireEditable(999); }), QStringLiteral("Nie znaleziono firmy (id 999)."));
    // An empty text from MessageOf means that nothing was raised, so this is the passing case of
    // the company guard.
    EXPECT_TRUE(MessageOf<EProductError>([&] { Repo.RequireEditable(Company); }).isEmpty());

    TUser clerk;
    clerk.Login = QStringLiteral("anna");
    clerk.Permissions = {{QStringLiteral("PRODUCTS"), {TUserPermission::upView, TUserPermission::upEdit}},
                         {QStringLiteral("STOCK"), {TUserPermission::upView}}};
    // The connection is null here, so these answers can come from nothing but the user's own
    // permission list. Edit without add, and stock view without stock edit, check that no right
    // implies another.
    const TProductAccess access = TProductRepository::AccessFor(nullptr, clerk, Company);
    EXPECT_TRUE(access.CanEditProducts());
    EXPECT_FALSE(access.CanAddProducts());
    EXPECT_TRUE(access.CanViewStock());
    EXPECT_FALSE(access.CanEditStock());
}

TEST_F(ProductRepositoryTest, CreateSchemaTwiceRecordsEachStepOnceAndStampsComeFromTheClock)
{
    // Running it on a schema that already exists must neither fail nor record a step again.
    Repo.CreateSchema();
    Repo.CreateSchema();
    EXPECT_TRUE(Repo.SchemaExists());
    // Twelve rows, twelve distinct versions, lowest 1 and highest 12: together these rule out both
    // repeated steps and gaps. A new migration step for this module changes the expected text.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) || '/' || COUNT(DISTINCT wersja) || '/' || MIN(wersja) || '/' || MAX(wersja) "
                                    "FROM wersja_bazy WHERE modul = 'Towary'")),
              QStringLiteral("12/12/1/12"));
    // Stamps are compared for equality, which works because the fixture's clock stands in for the
    // real time. A new row starts at version 0, and later saves count up from there.
    EXPECT_EQ(Water.CreatedAt, StockTestClock());
    EXPECT_EQ(Water.ModifiedAt, StockTestClock());
    EXPECT_EQ(Water.CreatedBy, QStringLiteral("admin"));
    EXPECT_EQ(Water.Version, 0);
}

TEST_F(ProductRepositoryTest, AUsageCheckRegisteredAgainMovesToTheEndAndIsRemovedWhateverTheCase)
{
    // The registry belongs to the whole program, so the test counts from what it finds there and
    // does not expect it to be empty.
    const int before = static_cast<int>(TProductRepository::UsageChecks().size());
    TUsageScope invoices(QStringLiteral("Faktury"), [](TDbConnection&, int) { return QStringLiteral("pierwsza"); });
    TUsageScope purchases(QStringLiteral("Zakupy"), [](TDbConnection&, int AId) {
        // The number in the text depends on the id, so the 1 expected below also shows that the
        // product's id reaches the check.
        return Format(QStringLiteral("jest na fakturach zakupu (pozycji: %d)"), AId > 0 ? 1 : 0);
    });
    // The same name again replaces the first check, whose answer "pierwsza" must not appear any
    // more. Three registrations therefore add two entries, and Faktury moves behind Zakupy.
    TProductRepository::RegisterUsageCheck(QStringLiteral("Faktury"), [](TDbConnection&, int) { return QStringLiteral("jest na fakturach sprzedaży (pozycji: 2)"); });
    const auto checks = TProductRepository::UsageChecks();
    ASSERT_EQ(checks.size(), before + 2);
    EXPECT_EQ(checks.last().Name, QStringLiteral("Faktury"));
    EXPECT_EQ(checks[checks.size() - 2].Name, QStringLiteral("Zakupy"));
    // The module's own checks first, then the registered ones in their order.
    EXPECT_EQ(Repo.ProductUsage(Glass.Id), QStringLiteral("jest składnikiem: TOW-0003 Taca ze szklankami, ZES-0001 Zestaw prezentowy; "
                                                          "jest na fakturach zakupu (pozycji: 1); jest na fakturach sprzedaży (pozycji: 2)"));
    // The lower-case name removes Faktury. The scope named invoices will later try to remove it
    // once more, which is harmless.
    TProductRepository::UnregisterUsageCheck(QStringLiteral("faktury"));
    EXPECT_EQ(TProductRepository::UsageChecks().size(), before + 1);
    TProductRepository::UnregisterUsageCheck(QStringLiteral("nieznany")); // nothing to remove, nothing raised
    EXPECT_FALSE(TProductRepository::DeliveryCheck());
}

TEST_F(ProductRepositoryTest, AnAmountReadAsTextIsReadWithADecimalPoint)
{
    // The four columns come back as text, NULL, an integer and a floating point number. NULL reads
    // as zero, and 0.1 + 0.2, which is slightly more than 0.3 in binary, must be rounded to
    // exactly 0.3.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT '12.5' AS a, NULL AS b, 3 AS c, 0.1 + 0.2 AS d"));
    q.Open();
    EXPECT_EQ(StockFieldAsCurrency(q, QStringLiteral("a")), C("12.5"));
    EXPECT_EQ(StockFieldAsCurrency(q, QStringLiteral("b")), Currency());
    EXPECT_EQ(StockFieldAsCurrency(q, QStringLiteral("c")), Currency::FromInt(3));
    EXPECT_EQ(StockFieldAsCurrency(q, QStringLiteral("d")), C("0.3"));
}

// ---- Rights ----

TEST_F(ProductRepositoryTest, EveryWriteAsksTheSignedInUserAndWritesNothingWithoutTheRight)
{
    // View rights alone on both functions, so each write below lacks what it needs.
    SignInWith({QStringLiteral("PRODUCTS:podglad"), QStringLiteral("STOCK:podglad")});
    // A fingerprint of the tables: row counts plus the sum of the product versions. The sum
    // reveals an update, which would leave the counts unchanged.
    const QString rows = Scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM towar) || '/' || (SELECT SUM(wersja) FROM towar) || '/' || "
                                               "(SELECT COUNT(*) FROM towar_jednostka) || '/' || (SELECT COUNT(*) FROM towar_skladnik) || "
                                               "'/' || (SELECT COUNT(*) FROM magazyn)"));
    const QString add = NoPermissionMessage(TUserPermission::upAdd);
    const QString edit = NoPermissionMessage(TUserPermission::upEdit);
    const QString remove = NoPermissionMessage(TUserPermission::upDelete);
    // The records prepared from here on are filled in properly, so that the missing right is the
    // reason for a refusal and not a validation error.
    TProduct fresh = NewProduct(Company, TProductKind::pkGoods);
    fresh.Code = QStringLiteral("TOW-0100");
    fresh.Name = QStringLiteral("Nowy");
    TProduct water = Water;
    water.Name = QStringLiteral("Zmieniona");
    TProductUnit unit;
    unit.ProductId = Glass.Id;
    unit.Name = QStringLiteral("zgrzewka");
    unit.Factor = Currency::FromInt(6);
    TProductComponent component;
    component.ProductId = Tray.Id;
    component.ComponentId = Water.Id;
    component.Quantity = Currency::FromInt(1);
    TWarehouse w = NewWarehouse(Company);
    w.Code = QStringLiteral("NOWY");
    w.Name = QStringLiteral("Nowy");
    // Units, components and warehouses ask for the edit right even when a row is added or deleted;
    // the add and delete rights count for the catalogue item itself. The actions are stored as
    // functions that capture by reference, so the records above must outlive the table.
    const struct {
        const char* Case;
        std::function<void()> Action;
        QString Message;
    } cases[] = {
        {"new item", [&] { Repo.SaveProduct(fresh, QStringLiteral("jan")); }, add},
        {"stored item", [&] { Repo.SaveProduct(water, QStringLiteral("jan")); }, edit},
        {"delete item", [&] { Repo.DeleteProduct(Transport.Id); }, remove},
        {"new unit", [&] { Repo.SaveUnit(unit); }, edit},
        {"delete unit", [&] { Repo.DeleteUnit(Carton.Id); }, edit},
        {"new component", [&] { Repo.SaveComponent(component); }, edit},
        {"delete component", [&] { Repo.DeleteComponent(Tray.Components[0].Id); }, edit},
        {"move component", [&] { Repo.MoveComponent(GiftSet.Components[1].Id, -1); }, edit},
        {"new warehouse", [&] { Repo.SaveWarehouse(w, QStringLiteral("jan")); }, edit},
        {"delete warehouse", [&] { Repo.DeleteWarehouse(Shop.Id); }, edit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EProductError>(c.Action), c.Message) << c.Case;
    EXPECT_EQ(Scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM towar) || '/' || (SELECT SUM(wersja) FROM towar) || '/' || "
                                    "(SELECT COUNT(*) FROM towar_jednostka) || '/' || (SELECT COUNT(*) FROM towar_skladnik) || "
                                    "'/' || (SELECT COUNT(*) FROM magazyn)")),
              rows);
    // A move changes neither a count nor a product version, so the order is compared separately.
    // The positions are listed by component id, and a swap would show as 2,1,3 or similar.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(kolejnosc) FROM (SELECT kolejnosc FROM towar_skladnik WHERE id_towar = %1 "
                                    "ORDER BY id)").arg(GiftSet.Id)),
              QStringLiteral("1,2,3"));

    // Products rights do not open the warehouses, nor the other way round; nobody signed in holds nothing.
    SignInWith({QStringLiteral("PRODUCTS:edycja"), QStringLiteral("STOCK:edycja")});
    // The same record that was refused above is now accepted, which confirms that the right was
    // the only obstacle.
    Repo.SaveProduct(water, QStringLiteral("jan"));
    Repo.SaveWarehouse(w, QStringLiteral("jan"));
    SignInWith({QStringLiteral("PRODUCTS:dodawanie")});
    // The rights to products do not help here: deleting a warehouse asks for edit on STOCK, which
    // this user no longer has.
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.DeleteWarehouse(w.Id); }), edit);
    Repo.SaveProduct(fresh, QStringLiteral("jan"));
    // Without a signed-in user the repository refuses just as it does for a user without the
    // right, with the same message. The name passed to SaveProduct grants nothing.
    SetSessionUser(nullptr);
    TProduct other = NewProduct(Company, TProductKind::pkService);
    other.Code = QStringLiteral("USL-0100");
    other.Name = QStringLiteral("Montaż");
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.SaveProduct(other, QStringLiteral("jan")); }), add);
}

// ---- Warehouses ----

TEST_F(ProductRepositoryTest, WarehouseCodesAreUniquePerCompanyWithoutRegardToCase)
{
    EXPECT_TRUE(Repo.UsesWarehouses(Company));
    EXPECT_FALSE(Repo.UsesWarehouses(OtherCompany));
    // A company without warehouses may pass warehouse 0 even where an active one is demanded.
    EXPECT_NO_THROW(Repo.RequireWarehouse(OtherCompany, 0, true));

    TWarehouse lower = NewWarehouse(Company);
    // Blanks and case must not get round the uniqueness rule: trimmed, the text is "sklep", which
    // clashes with SKLEP. The message quotes the cleaned text.
    lower.Code = QStringLiteral("  sklep ");
    lower.Name = QStringLiteral("Drugi sklep");
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.SaveWarehouse(lower, QStringLiteral("jan")); }),
              QStringLiteral("Skrót magazynu „sklep” jest już używany w tej firmie."));
    // The refused record can be corrected and saved again. The code keeps its lower case, so
    // ignoring case affects the comparison and not what is stored.
    lower.CompanyId = OtherCompany;
    Repo.SaveWarehouse(lower, QStringLiteral("jan"));
    EXPECT_EQ(lower.Code, QStringLiteral("sklep"));
    EXPECT_EQ(lower.CreatedAt, StockTestClock());

    TWarehouse shop = Shop;
    shop.Name = QStringLiteral("Sklep przy rynku");
    Repo.SaveWarehouse(shop, QStringLiteral("anna"));
    // SaveWarehouse refreshes the caller's record. The new version in it is what lets the same
    // object be saved again further down.
    EXPECT_EQ(shop.Version, 1);
    EXPECT_EQ(shop.ModifiedBy, QStringLiteral("anna"));
    // The copy read before that save is stale.
    TWarehouse stale = Shop;
    stale.Active = false;
    // The stale copy still carries version 0 while the row is at 1. The conflict has an exception
    // type of its own, so a caller can tell it from a broken rule.
    EXPECT_EQ(MessageOf<EProductConflictError>([&] { Repo.SaveWarehouse(stale, QStringLiteral("jan")); }),
              QStringLiteral("Magazyn SKLEP zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));

    shop.Active = false;
    Repo.SaveWarehouse(shop, QStringLiteral("anna"));
    // The last argument demands an active warehouse. With false an inactive one is accepted, but
    // one that belongs to another company is still reported as not found.
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.RequireWarehouse(Company, Shop.Id, true); }),
              QStringLiteral("Magazyn SKLEP - Sklep przy rynku jest nieaktywny - wybierz inny magazyn."));
    EXPECT_NO_THROW(Repo.RequireWarehouse(Company, Shop.Id, false));
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.RequireWarehouse(OtherCompany, Shop.Id, false); }),
              QStringLiteral("Nie znaleziono magazynu - mógł zostać usunięty."));
    EXPECT_EQ(Repo.GetWarehouses(Company, false).size(), 1);
    const TWarehouses all = Repo.GetWarehouses(Company, true);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].Code, QStringLiteral("HURT"));
    EXPECT_EQ(Repo.WarehouseName(Wholesale.Id), QStringLiteral("Magazyn hurtowy"));
    // Id 0 stands for no warehouse and gives an empty name, not an error.
    EXPECT_EQ(Repo.WarehouseName(0), QString());
}

TEST_F(ProductRepositoryTest, AWarehouseInUseIsNotDeleted)
{
    // Only the target of a transfer.
    Exec(QStringLiteral("INSERT INTO magazyn_dokument (id_firma, rodzaj, rok, numer_kolejny, data, id_magazyn_docelowy) "
                        "VALUES (%1, 7, 2026, 1, '2026-01-10', %2)")
             .arg(Company)
             .arg(Shop.Id));
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.DeleteWarehouse(Shop.Id); }),
              QStringLiteral("Magazyn SKLEP - Sklep firmowy ma dokumenty magazynowe albo inwentaryzacje - zamiast usuwać, oznacz go jako "
                             "nieaktywny."));
    // A stock-taking alone blocks the deletion as well. Once its row is removed the same call
    // succeeds, so nothing else was in the way.
    Exec(QStringLiteral("INSERT INTO inwentaryzacja (id_firma, rok, numer_kolejny, data, id_magazyn) VALUES (%1, 2026, 1, '2026-01-31', %2)")
             .arg(Company)
             .arg(Wholesale.Id));
    EXPECT_FALSE(MessageOf<EProductError>([&] { Repo.DeleteWarehouse(Wholesale.Id); }).isEmpty());
    Exec(QStringLiteral("DELETE FROM inwentaryzacja"));
    Repo.DeleteWarehouse(Wholesale.Id);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM magazyn WHERE id = %1").arg(Wholesale.Id)), QStringLiteral("0"));
    // Deleting an unknown warehouse is silently accepted, whereas DeleteProduct raises for an
    // unknown id.
    EXPECT_NO_THROW(Repo.DeleteWarehouse(987654));
}

// ---- Catalogue ----

TEST_F(ProductRepositoryTest, NextCodeFollowsTheHighestNumberOfTheKindsPrefix)
{
    // The highest usable number is 12, found under a lower-case prefix, so the next code is
    // TOW-0013. TOW-ABC has no number, and 99999999999 does not fit a 32-bit integer; both are
    // passed over and do not upset the count.
    AddProduct(TProductKind::pkGoods, QStringLiteral("TOW-0007"), QStringLiteral("Siedem"));
    AddProduct(TProductKind::pkGoods, QStringLiteral("tow-0012"), QStringLiteral("Dwanaście"));
    AddProduct(TProductKind::pkGoods, QStringLiteral("TOW-ABC"), QStringLiteral("Litery"));
    AddProduct(TProductKind::pkGoods, QStringLiteral("TOW-99999999999"), QStringLiteral("Za duży numer"));
    EXPECT_EQ(Repo.NextCode(Company, TProductKind::pkGoods), QStringLiteral("TOW-0013"));
    EXPECT_EQ(Repo.NextCode(Company, TProductKind::pkService), QStringLiteral("USL-0002"));
    // Numbering is separate for each company, so one without sets starts at 1.
    EXPECT_EQ(Repo.NextCode(OtherCompany, TProductKind::pkSet), QStringLiteral("ZES-0001"));
}

TEST_F(ProductRepositoryTest, SavingChecksCodeKindCompanyUnitsAndVersion)
{
    // Two copies of the same stored version. Saving the second moves the row to version 1 and
    // leaves the first one behind.
    TProduct stale = Water;
    TProduct water = Water;
    water.PurchasePrice = C("1.95");
    Repo.SaveProduct(water, QStringLiteral("anowak"));
    EXPECT_EQ(water.Version, 1);
    EXPECT_EQ(water.ModifiedBy, QStringLiteral("anowak"));
    EXPECT_EQ(water.CreatedBy, QStringLiteral("admin"));
    EXPECT_EQ(water.PurchasePrice, C("1.95"));

    // The stale copy is also changed, so that a save that slipped through would show in the stored
    // name. The copies that follow are taken from the saved record and have the current version,
    // so they fail on their own rule and not as conflicts.
    stale.Name = QStringLiteral("Woda gazowana");
    TProduct kind = water;
    kind.Kind = TProductKind::pkService;
    TProduct company = water;
    company.CompanyId = OtherCompany;
    TProduct baseUnit = water;
    baseUnit.UnitName = QStringLiteral(" KARTON ");
    TProduct gtin = water;
    gtin.Gtin = QStringLiteral("15901234123454");
    TProduct code = NewProduct(Company, TProductKind::pkGoods);
    // The code belongs to a service while the new item is goods: codes are unique across kinds,
    // and case does not matter.
    code.Code = QStringLiteral("usl-0001");
    code.Name = QStringLiteral("Inny");
    TProduct invalid = NewProduct(Company, TProductKind::pkGoods);
    invalid.Name = QStringLiteral("Bez kodu");
    const struct {
        const char* Case;
        TProduct* Product;
        QString Message;
    } cases[] = {
        {"stale", &stale,
         QStringLiteral("Pozycję TOW-0001 Woda mineralna 1,5 l zmienił w międzyczasie inny użytkownik (anowak) - zamknij okno i otwórz ją "
                        "ponownie.")},
        {"kind", &kind, QStringLiteral("Rodzaju pozycji nie można zmienić po zapisaniu (towar) - dodaj nową pozycję.")},
        {"company", &company, QStringLiteral("Pozycja należy do kartoteki innej firmy.")},
        {"base unit", &baseUnit,
         QStringLiteral("Jednostka „karton” jest już jednostką alternatywną pozycji - zmień jednostkę podstawową albo usuń jednostkę "
                        "alternatywną.")},
        {"gtin of a unit", &gtin, QStringLiteral("GTIN 15901234123454 ma jednostka alternatywna „karton” tej pozycji.")},
        {"code", &code, QStringLiteral("Kod usl-0001 ma już pozycja „Transport” (usługa) - kod musi być unikalny w kartotece firmy.")},
        {"validation", &invalid, QStringLiteral("Podaj kod (indeks) pozycji - jest unikalny w firmie.")},
    };
    for (const auto& c : cases) {
        // A refused save must leave the caller's record as it was, because the user's input is
        // still in it.
        const TProduct before = *c.Product;
        EXPECT_EQ(MessageOf<EProductError>([&] { Repo.SaveProduct(*c.Product, QStringLiteral("jan")); }), c.Message) << c.Case;
        EXPECT_EQ(c.Product->Name, before.Name) << c.Case;
    }
    // Name and version together show that none of the refused saves reached the row: it stands at
    // version 1, from the first save alone.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nazwa || '/' || wersja FROM towar WHERE id = %1").arg(Water.Id)),
              QStringLiteral("Woda mineralna 1,5 l/1"));
    // The same code in another company is another catalogue.
    code.CompanyId = OtherCompany;
    Repo.SaveProduct(code, QStringLiteral("jan"));
    EXPECT_EQ(code.Code, QStringLiteral("usl-0001"));
}

TEST_F(ProductRepositoryTest, ProductsAreListedWithStockValueUnitsAndSetsThatTheStockAllows)
{
    // Stock adds up over warehouses. The glass ends at 12 - 2 = 10 pieces, the water at 5.
    AddStockLine(Water.Id, Currency::FromInt(5), Shop.Id);
    AddStockLine(Glass.Id, Currency::FromInt(12));
    AddStockLine(Glass.Id, Currency::FromInt(-2), Wholesale.Id);
    // One open batch of 3 pieces at 1.333 is worth 3.999, which the list must show rounded to
    // 4.00.
    Exec(QStringLiteral("INSERT INTO magazyn_partia (id_towar, id_magazyn, cena, ilosc) VALUES (%1, 0, 1.333, 3)").arg(Water.Id));
    const TProducts all = Repo.GetProducts(Company, TProductFilter{});
    QStringList names;
    for (const TProduct& p : all)
        names << p.Code;
    // By name: Szklanka, Taca, Transport, Woda, Zestaw.
    EXPECT_EQ(names.join(u','), QStringLiteral("TOW-0002,TOW-0003,USL-0001,TOW-0001,ZES-0001"));
    const TProduct& water = all[IndexOfProduct(all, Water.Id)];
    EXPECT_EQ(water.Stock, Currency::FromInt(5));
    EXPECT_EQ(water.FifoValue, C("4.00")); // 3.999 to the grosz
    ASSERT_EQ(water.Units.size(), 1);
    EXPECT_EQ(water.Units[0].Name, QStringLiteral("karton"));
    const TProduct& set = all[IndexOfProduct(all, GiftSet.Id)];
    // A set has no stock of its own; Available is worked out from the stock of its components, and
    // the transport service in it sets no limit.
    EXPECT_EQ(set.Available, Currency::FromInt(2));
    EXPECT_EQ(set.Stock, Currency());
    EXPECT_EQ(set.ComponentCount, 3);
    // The list carries the number of components but not the components themselves. Code that needs
    // them has to load them separately.
    EXPECT_TRUE(set.Components.isEmpty());
    EXPECT_EQ(all[IndexOfProduct(all, Tray.Id)].ComponentCount, 1);
    EXPECT_EQ(Repo.RequireProduct(GiftSet.Id).Available, Currency::FromInt(2));
    // This brings the glass to 0. One missing component is enough for no set to be possible,
    // however much water there is.
    AddStockLine(Glass.Id, Currency::FromInt(-10));
    EXPECT_EQ(Repo.RequireProduct(GiftSet.Id).Available, Currency());
    // A set of services alone allows nothing.
    TProduct services = AddProduct(TProductKind::pkSet, QStringLiteral("ZES-0002"), QStringLiteral("Usługi"));
    AddComponent(services.Id, Transport.Id, Currency::FromInt(1));
    EXPECT_EQ(Repo.RequireProduct(services.Id).Available, Currency());

    const TProducts goods = Repo.GetProducts(Company, MakeProductFilter({TProductKind::pkGoods}, false));
    EXPECT_EQ(goods.size(), 3);
    // Read afresh before saving, so the record carries the current version.
    TProduct tray = Repo.RequireProduct(Tray.Id);
    tray.Active = false;
    Repo.SaveProduct(tray, QStringLiteral("jan"));
    EXPECT_EQ(Repo.GetProducts(Company, MakeProductFilter({TProductKind::pkGoods}, false)).size(), 2);
    EXPECT_EQ(Repo.GetProducts(Company, MakeProductFilter({TProductKind::pkGoods}, true)).size(), 3);
    EXPECT_TRUE(Repo.GetProducts(OtherCompany, TProductFilter{}).isEmpty());
}

TEST_F(ProductRepositoryTest, BarcodesFindTheItemsGtinAUnitsGtinOrTheCode)
{
    // Both results are reused by all the cases. After a miss they must come back cleared, or the
    // item found by an earlier case would still be in them.
    TProduct found;
    QString unit;
    const struct {
        const char* Code;
        int Id;
        const char* Unit;
    } cases[] = {
        {" 590 1234 12345 7 ", Water.Id, "szt."},
        {"15901234123454", Water.Id, "karton"},
        {"TOW-0002", Glass.Id, "szt."},
        {"tow-0003", Tray.Id, "szt."},
        {"0000000000000", 0, ""},
        {"   ", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Repo.FindByBarcode(Company, QString::fromUtf8(c.Code), found, unit), c.Id != 0) << c.Code;
        EXPECT_EQ(found.Id, c.Id) << c.Code;
        EXPECT_EQ(unit, QString::fromUtf8(c.Unit)) << c.Code;
    }
    EXPECT_FALSE(Repo.FindByBarcode(OtherCompany, QStringLiteral("5901234123457"), found, unit));

    // An inactive item is hidden from the scanner, by its own GTIN and by its carton's. FindByGtin
    // and FindByCode still find it.
    TProduct water = Water;
    water.Active = false;
    Repo.SaveProduct(water, QStringLiteral("jan"));
    EXPECT_FALSE(Repo.FindByBarcode(Company, QStringLiteral("5901234123457"), found, unit));
    EXPECT_FALSE(Repo.FindByBarcode(Company, QStringLiteral("15901234123454"), found, unit));
    ASSERT_TRUE(Repo.FindByGtin(Company, QStringLiteral("5901 2341 23457"), found));
    EXPECT_EQ(found.Id, Water.Id);
    EXPECT_EQ(found.Units.size(), 1);
    EXPECT_FALSE(Repo.FindByGtin(Company, QStringLiteral("15901234123454"), found)); // a unit's GTIN is no item's own
    ASSERT_TRUE(Repo.FindByCode(Company, QStringLiteral(" tow-0001 "), found));
    EXPECT_EQ(found.Id, Water.Id);
    EXPECT_FALSE(Repo.FindByCode(OtherCompany, QStringLiteral("TOW-0001"), found));
}

TEST_F(ProductRepositoryTest, GroupsAreDistinctWithoutRegardToCaseAndSorted)
{
    TProduct glass = Glass;
    glass.Group = QStringLiteral("szkło");
    Repo.SaveProduct(glass, QStringLiteral("jan"));
    TProduct tray = Tray;
    // This differs in case alone from the group already stored as Napoje, so the two must merge
    // into one entry under that spelling.
    tray.Group = QStringLiteral("NAPOJE");
    Repo.SaveProduct(tray, QStringLiteral("jan"));
    EXPECT_EQ(Repo.GetGroups(Company), (QStringList{QStringLiteral("Napoje"), QStringLiteral("szkło")}));
    EXPECT_TRUE(Repo.GetGroups(OtherCompany).isEmpty());
}

TEST_F(ProductRepositoryTest, AnItemInUseIsNotDeletedAndAFreeOneGoesWithItsRows)
{
    // The rows are written directly in SQL. The item rows refer to order 1 and price list 1, so
    // these have to be the first rows their tables receive.
    Exec(QStringLiteral("INSERT INTO zamowienie (id_firma, rodzaj, rok, numer_kolejny, data, kontrahent_nazwa) "
                        "VALUES (%1, 1, 2026, 1, '2026-01-10', 'Klient')")
             .arg(Company));
    Exec(QStringLiteral("INSERT INTO zamowienie_pozycja (id_zamowienie, kolejnosc, id_towar, ilosc) VALUES (1, 1, %1, 3)").arg(Water.Id));
    Exec(QStringLiteral("INSERT INTO cennik (id_firma, nazwa) VALUES (%1, 'Hurt')").arg(Company));
    Exec(QStringLiteral("INSERT INTO cennik_pozycja (id_cennik, id_towar, cena_netto) VALUES (1, %1, 2)").arg(Water.Id));
    // The reasons are gathered, not cut off at the first, so the user sees at once everything that
    // holds the item.
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.DeleteProduct(Water.Id); }),
              QStringLiteral("Nie można usunąć pozycji TOW-0001 Woda mineralna 1,5 l: jest w zamówieniach (pozycji: 1); jest w cennikach "
                             "(pozycji: 1); jest składnikiem: ZES-0001 Zestaw prezentowy. Zamiast usuwać, oznacz ją jako nieaktywną."));
    // A stock document line is enough to block a service, even though services keep no stock.
    AddStockLine(Transport.Id, Currency::FromInt(1));
    EXPECT_EQ(Repo.ProductUsage(Transport.Id),
              QStringLiteral("ma pozycje dokumentów magazynowych (1); jest składnikiem: ZES-0001 Zestaw prezentowy"));

    // The set itself is used by nothing: its components, units and opening row go with it.
    Exec(QStringLiteral("INSERT INTO magazyn_fifo_otwarcie (id_towar, cena) VALUES (%1, 0)").arg(GiftSet.Id));
    Repo.DeleteProduct(GiftSet.Id);
    // Each %1 is replaced by the same id. The counts cannot be negative, so a sum of 0 means that
    // all three are 0.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM towar WHERE id = %1) + (SELECT COUNT(*) FROM towar_skladnik WHERE "
                                    "id_towar = %1) + (SELECT COUNT(*) FROM magazyn_fifo_otwarcie WHERE id_towar = %1)")
                         .arg(GiftSet.Id)),
              QStringLiteral("0"));
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.DeleteProduct(GiftSet.Id); }),
              Format(QStringLiteral("Nie znaleziono pozycji kartoteki (id %d) - mogła zostać usunięta."), GiftSet.Id));
}

TEST_F(ProductRepositoryTest, BaseItemsRestateCartonsInBaseUnits)
{
    // Four cases in order: a known packaging, the base unit given as an empty name, an unknown
    // unit, and an item that does not exist. The results keep this order.
    const TStockSourceItems items = Repo.BaseItems({MakeStockSourceItem(Water.Id, Currency::FromInt(2), C("24.00"), QStringLiteral(" Karton ")),
                                                    MakeStockSourceItem(Water.Id, Currency::FromInt(3), C("2.50"), QString()),
                                                    MakeStockSourceItem(Water.Id, Currency::FromInt(4), C("9.00"), QStringLiteral("paleta")),
                                                    MakeStockSourceItem(424242, Currency::FromInt(1), C("1.00"), QStringLiteral("kg"))});
    ASSERT_EQ(items.size(), 4);
    // The carton holds 12: 2 cartons become 24 pieces, and 24.00 a carton becomes 2.00 a piece.
    // The value stays 48.00. The unit name is emptied, which marks the line as already restated.
    EXPECT_EQ(items[0].Quantity, Currency::FromInt(24));
    EXPECT_EQ(items[0].Price, C("2.00"));
    EXPECT_EQ(items[0].UnitName, QString());
    EXPECT_EQ(items[1].Quantity, Currency::FromInt(3));
    // An unknown unit keeps quantity and price and is read as the base unit.
    EXPECT_EQ(items[2].Quantity, Currency::FromInt(4));
    EXPECT_EQ(items[2].Price, C("9.00"));
    EXPECT_EQ(items[2].UnitName, QString());
    // An unknown item passes through with its quantity and raises nothing.
    EXPECT_EQ(items[3].Quantity, Currency::FromInt(1));
}

// ---- Units and components ----

TEST_F(ProductRepositoryTest, UnitsTakeTheNextPositionAndAreRenumberedOnDelete)
{
    // Builds an unsaved unit of the water without a position, so SaveUnit has to assign one. The
    // fixture's carton holds position 1.
    auto unit = [&](const char* AName, int AFactor, const char* AGtin = "") {
        TProductUnit u;
        u.ProductId = Water.Id;
        u.Name = QString::fromUtf8(AName);
        u.Factor = Currency::FromInt(AFactor);
        u.Gtin = QString::fromUtf8(AGtin);
        return u;
    };
    TProductUnit pack = unit("zgrzewka", 6, "5901 2341 23464");
    Repo.SaveUnit(pack);
    EXPECT_EQ(pack.Position, 2);
    EXPECT_EQ(pack.Gtin, QStringLiteral("5901234123464"));
    TProductUnit pallet = unit("paleta", 480);
    Repo.SaveUnit(pallet);
    EXPECT_EQ(pallet.Position, 3);
    // Keeps the state from before the next save, to play the part of a second workstation.
    TProductUnit stalePallet = pallet;
    pallet.Factor = Currency::FromInt(600);
    // The position set by the caller is ignored for a stored unit: after the save it is 3 again.
    // SaveUnit is no way to reorder units.
    pallet.Position = 9;
    Repo.SaveUnit(pallet);
    EXPECT_EQ(pallet.Position, 3);
    EXPECT_EQ(pallet.Factor, Currency::FromInt(600));
    // A copy read before that save is refused (another workstation's), the saved factor stays.
    stalePallet.Factor = Currency::FromInt(500);
    EXPECT_EQ(MessageOf<EProductConflictError>([&] { Repo.SaveUnit(stalePallet); }),
              Format(QStringLiteral("Jednostki pozycji %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."),
                     Water.Caption()));
    EXPECT_EQ(Repo.GetUnits(Water.Id).last().Factor, Currency::FromInt(600));
    Repo.SaveUnit(pallet);   // the returned copy saves again

    // Deleting the first unit closes the gap: positions 2 and 3 become 1 and 2.
    Repo.DeleteUnit(Carton.Id);
    const TProductUnits rest = Repo.GetUnits(Water.Id);
    ASSERT_EQ(rest.size(), 2);
    EXPECT_EQ(rest[0].Name, QStringLiteral("zgrzewka"));
    EXPECT_EQ(rest[0].Position, 1);
    EXPECT_EQ(rest[1].Position, 2);
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.DeleteUnit(Carton.Id); }), QStringLiteral("Nie znaleziono jednostki - mogła zostać usunięta."));
    // The copy still has the id of the deleted row. Saving it must fail and not quietly add the
    // unit again.
    TProductUnit gone = Carton;
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.SaveUnit(gone); }), QStringLiteral("Nie znaleziono jednostki - mogła zostać usunięta."));
}

TEST_F(ProductRepositoryTest, AUnitsGtinBelongsToNoOtherItem)
{
    TProduct glass = Glass;
    glass.Gtin = QStringLiteral("5901234123471");
    // Deactivating the item does not free its GTIN, since it can be activated again.
    glass.Active = false;
    Repo.SaveProduct(glass, QStringLiteral("jan"));
    auto unitOfTray = [&](const QString& AGtin) {
        TProductUnit u;
        u.ProductId = Tray.Id;
        u.Name = QStringLiteral("paczka");
        u.Factor = Currency::FromInt(4);
        u.Gtin = AGtin;
        return u;
    };
    const struct {
        const char* Gtin;
        QString Message;
    } cases[] = {
        // Another item's own GTIN, even an inactive one's.
        {"5901234123471", QStringLiteral("GTIN 5901234123471 ma już pozycja TOW-0002 Szklanka 250 ml.")},
        {"15901234123454", QStringLiteral("GTIN 15901234123454 ma już jednostka „karton” pozycji TOW-0001 Woda mineralna 1,5 l.")},
        {"12345", QStringLiteral("GTIN jednostki jest niepoprawny (8, 12, 13 albo 14 cyfr z cyfrą kontrolną).")},
    };
    // The first two numbers have a correct check digit and fail because they are taken; 12345
    // already fails on its form.
    for (const auto& c : cases) {
        TProductUnit u = unitOfTray(QString::fromLatin1(c.Gtin));
        EXPECT_EQ(MessageOf<EProductError>([&] { Repo.SaveUnit(u); }), c.Message) << c.Gtin;
    }
    // The tray has no units to begin with, so 0 shows that no refused unit was stored.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM towar_jednostka WHERE id_towar = %1").arg(Tray.Id)), QStringLiteral("0"));
}

TEST_F(ProductRepositoryTest, AUnitsCodeThatIsAnotherItemsCodeIsRefusedWithThatItemsBaseUnit)
{
    // A scanner reading a packaging label finds the item whose code is the digits: no unit may carry them.
    TProduct numbered = AddProduct(TProductKind::pkGoods, QStringLiteral("5900000000015"), QStringLiteral("Kubek"));
    // The number is a well-formed GTIN and no item or unit holds it in a GTIN field. The clash
    // comes from the item's code alone, which is why the message names that item's base unit.
    TProductUnit u;
    u.ProductId = Tray.Id;
    u.Name = QStringLiteral("paczka");
    u.Factor = Currency::FromInt(4);
    u.Gtin = numbered.Code;
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.SaveUnit(u); }),
              QStringLiteral("GTIN 5900000000015 ma już jednostka „szt.” pozycji 5900000000015 Kubek."));
}

TEST_F(ProductRepositoryTest, ComponentsRefuseDuplicatesAndCyclesAndKeepTheirOrder)
{
    // No id is set, so this is a new line and not an edit of the water line the set already has.
    TProductComponent twice;
    twice.ProductId = GiftSet.Id;
    twice.ComponentId = Water.Id;
    twice.Quantity = Currency::FromInt(1);
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.SaveComponent(twice); }),
              QStringLiteral("Składnik TOW-0001 Woda mineralna 1,5 l jest już w składzie - zmień jego ilość."));
    // A copy of the stored line, id included, so the save changes its quantity and the duplicate
    // check does not object to the line itself.
    TProductComponent water = GiftSet.Components[0];
    water.Quantity = Currency::FromInt(3);
    Repo.SaveComponent(water);
    EXPECT_EQ(water.Quantity, Currency::FromInt(3));
    // Taken from the fixture's copy, which still shows the line as it was before the save above.
    // The refusal must leave the quantity at 3, as the next check confirms.
    TProductComponent staleWater = GiftSet.Components[0];
    staleWater.Quantity = Currency::FromInt(5);
    EXPECT_EQ(MessageOf<EProductConflictError>([&] { Repo.SaveComponent(staleWater); }),
              Format(QStringLiteral("Skład pozycji %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."),
                     GiftSet.Caption()));
    EXPECT_EQ(Repo.GetComponents(GiftSet.Id).first().Quantity, Currency::FromInt(3));
    EXPECT_EQ(water.Position, 1);
    // The returned line also carries the component's code, which the caller did not have to fill
    // in.
    EXPECT_EQ(water.Code, QStringLiteral("TOW-0001"));

    // Tray holds Glass; Glass gets Cup; Tray in the recipe of Cup would close the circle.
    TProduct cup = AddProduct(TProductKind::pkGoods, QStringLiteral("TOW-0010"), QStringLiteral("Kubek"));
    AddComponent(Glass.Id, cup.Id, Currency::FromInt(1));
    // The new line would link cup to tray, while tray already leads to glass and glass to cup. The
    // clash is two levels down, so comparing direct components would miss it.
    TProductComponent cycle;
    cycle.ProductId = cup.Id;
    cycle.ComponentId = Tray.Id;
    cycle.Quantity = Currency::FromInt(1);
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.SaveComponent(cycle); }),
              QStringLiteral("Towar TOW-0003 Taca ze szklankami zawiera już (także pośrednio) TOW-0010 Kubek - receptura nie może tworzyć cyklu."));
    // A second path to the same item is no cycle.
    const TProductComponent second = AddComponent(Tray.Id, cup.Id, Currency::FromInt(1));
    // The glass holds position 1 in the tray's recipe, so the cup is added behind it.
    EXPECT_EQ(second.Position, 2);
    TProductComponent service;
    service.ProductId = Tray.Id;
    service.ComponentId = Transport.Id;
    service.Quantity = Currency::FromInt(1);
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.SaveComponent(service); }),
              QStringLiteral("Recepturę kompletacji towaru tworzą tylko towary (bez usług i zestawów)."));
    // An id that is not in the catalogue gets a message about choosing a component and not one
    // about kinds, so the item is looked up first.
    service.ComponentId = 987654;
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.SaveComponent(service); }), QStringLiteral("Wybierz składnik z kartoteki."));

    const TProducts parents = Repo.GetParents(Glass.Id);
    QStringList codes;
    for (const TProduct& p : parents)
        codes << p.Code;
    // Sorted here because the test does not rely on the order in which the parents are returned.
    codes.sort();
    EXPECT_EQ(codes.join(u','), QStringLiteral("TOW-0003,ZES-0001"));
    // Glass and tray contain the cup directly. The gift set holds it only through the glass and is
    // not counted.
    EXPECT_EQ(Repo.GetParents(cup.Id).size(), 2);
}

TEST_F(ProductRepositoryTest, MovingAComponentSwapsItWithItsNeighbourOrDoesNothingAtTheEnds)
{
    // Reads the stored lines afresh on each call, so the checks see the database and not a copy in
    // memory.
    auto order = [&] {
        QStringList codes;
        for (const TProductComponent& c : Repo.GetComponents(GiftSet.Id))
            codes << QStringLiteral("%1:%2").arg(c.Code).arg(c.Position);
        return codes.join(u',');
    };
    // A copy of the original order. Its ids stay valid while positions change, so c[1] means the
    // glass throughout the test.
    const TProductComponents c = GiftSet.Components;
    ASSERT_EQ(c.size(), 3);
    // The first line cannot go up and the last cannot go down. Both calls pass without an error
    // and leave the positions as they were.
    Repo.MoveComponent(c[0].Id, -1);
    Repo.MoveComponent(c[2].Id, +1);
    EXPECT_EQ(order(), QStringLiteral("TOW-0001:1,TOW-0002:2,USL-0001:3"));
    // The glass moves up and the water takes its place; the transport at position 3 is not
    // touched.
    Repo.MoveComponent(c[1].Id, -1);
    EXPECT_EQ(order(), QStringLiteral("TOW-0002:1,TOW-0001:2,USL-0001:3"));
    // The glass is now first. After its deletion the remaining lines move up to 1 and 2, so that
    // later moves find neighbours without gaps.
    Repo.DeleteComponent(c[1].Id);
    EXPECT_EQ(order(), QStringLiteral("TOW-0001:1,USL-0001:2"));
    // An unknown line raises an error, unlike a move at the ends, which is simply ignored.
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.MoveComponent(c[1].Id, 1); }), QStringLiteral("Nie znaleziono składnika - mógł zostać usunięty."));
    EXPECT_EQ(MessageOf<EProductError>([&] { Repo.DeleteComponent(c[1].Id); }), QStringLiteral("Nie znaleziono składnika - mógł zostać usunięty."));
}
