/*
 * Fills a fresh test database with warehouses and a small catalogue, and gives tests short ways to
 * change the signed-in user, run SQL and put stock rows in. The constructor sets the clock and
 * creates the schema before it saves anything, then saves items ahead of the units and components
 * that refer to them by id. Catalogue data goes through the repository, while AddStockLine writes
 * to the tables directly.
 */
#include "stock/testing/StockStoreFixture.h"

#include "stock/uStockSchema.h"

#include "db/uCompanyRepository.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"

#include <QDate>
#include <QTime>

// Returns a value only so that it can initialise the member Registered, which is declared ahead of
// the database and so runs before it is created.
bool RegisterStockTestMigrations()
{
    RegisterCompanyMigrations();
    RegisterStockMigrations();
    return true;
}

TDateTime StockTestClock()
{
    return EncodeDate(2026, 1, 15) + EncodeTime(10, 0, 0, 0);
}

TStockStoreTest::TStockStoreTest()
{
    // Set before the first save, so the rows below already carry the fixed time.
    Repo.SetClock(StockTestClock);
    Repo.CreateSchema();

    Shop = NewWarehouse(Company);
    Shop.Code = QStringLiteral("SKLEP");
    Shop.Name = QStringLiteral("Sklep firmowy");
    Repo.SaveWarehouse(Shop, QStringLiteral("admin"));
    Wholesale = NewWarehouse(Company);
    Wholesale.Code = QStringLiteral("HURT");
    Wholesale.Name = QStringLiteral("Magazyn hurtowy");
    Repo.SaveWarehouse(Wholesale, QStringLiteral("admin"));

    Water = NewProduct(Company, TProductKind::pkGoods);
    Water.Code = QStringLiteral("TOW-0001");
    Water.Name = QStringLiteral("Woda mineralna 1,5 l");
    Water.Gtin = QStringLiteral("5901234123457");
    Water.NetPrice = Currency::FromString(QStringLiteral("2.50"));
    Water.PurchasePrice = Currency::FromString(QStringLiteral("1.80"));
    Water.Group = QStringLiteral("Napoje");
    Repo.SaveProduct(Water, QStringLiteral("admin"));
    // Water's id exists only after SaveProduct, so the carton has to follow it. The factor makes
    // one karton equal to 12 of Water's own unit.
    Carton.ProductId = Water.Id;
    Carton.Name = QStringLiteral("karton");
    Carton.Factor = Currency::FromInt(12);
    Carton.Gtin = QStringLiteral("15901234123454");
    Repo.SaveUnit(Carton);

    Glass = AddProduct(TProductKind::pkGoods, QStringLiteral("TOW-0002"), QStringLiteral("Szklanka 250 ml"));
    Tray = AddProduct(TProductKind::pkGoods, QStringLiteral("TOW-0003"), QStringLiteral("Taca ze szklankami"));
    AddComponent(Tray.Id, Glass.Id, Currency::FromInt(2));
    Transport = AddProduct(TProductKind::pkService, QStringLiteral("USL-0001"), QStringLiteral("Transport"));
    // The set comes last because its component rows need the ids of Water, Glass and Transport.
    GiftSet = AddProduct(TProductKind::pkSet, QStringLiteral("ZES-0001"), QStringLiteral("Zestaw prezentowy"));
    AddComponent(GiftSet.Id, Water.Id, Currency::FromInt(2));
    AddComponent(GiftSet.Id, Glass.Id, Currency::FromInt(1));
    AddComponent(GiftSet.Id, Transport.Id, Currency::FromInt(1));
    // These three had a unit or components saved after they were, so the copies in memory are
    // older than the store and are read again. Nothing was attached to Glass and Transport.
    Water = Repo.RequireProduct(Water.Id);
    Tray = Repo.RequireProduct(Tray.Id);
    GiftSet = Repo.RequireProduct(GiftSet.Id);
}

TProduct TStockStoreTest::AddProduct(TProductKind AKind, const QString& ACode, const QString& AName, int ACompanyId)
{
    // A company id of 0 means the fixture's first company. Each item added here gets the net price
    // 10, so a test needing another price must save it itself.
    TProduct p = NewProduct(ACompanyId ? ACompanyId : Company, AKind);
    p.Code = ACode;
    p.Name = AName;
    p.NetPrice = Currency::FromInt(10);
    Repo.SaveProduct(p, QStringLiteral("admin"));
    return p;
}

TProductComponent TStockStoreTest::AddComponent(int AOwnerId, int AComponentId, Currency AQuantity)
{
    TProductComponent c;
    c.ProductId = AOwnerId;
    c.ComponentId = AComponentId;
    c.Quantity = AQuantity;
    Repo.SaveComponent(c);
    return c;
}

void TStockStoreTest::SignInWith(const QStringList& AGranted)
{
    // The previous scope ends before the new one starts, so repeated sign-ins replace each other
    // instead of nesting.
    FUser.reset();
    FUser.emplace(std::make_shared<TFixedSessionUser>(QStringLiteral("magazynier"), AGranted));
}

void TStockStoreTest::SignInAdmin()
{
    // Dropping the scope is enough: the administrator held by the member Admin stays signed in for
    // the whole test.
    FUser.reset();
}

QString TStockStoreTest::Scalar(const QString& ASql)
{
    TDbQuery q(Db.Connection(), ASql);
    q.Open();
    // No row and a NULL both give an empty string, so a test cannot tell them apart from an empty
    // text.
    return q.Eof() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
}

void TStockStoreTest::Exec(const QString& ASql)
{
    Db.Connection().ExecSQL(ASql);
}

int TStockStoreTest::AddStockLine(int AProductId, Currency AQuantity, int AWarehouseId, Currency APrice, int ACompanyId)
{
    const int company = ACompanyId ? ACompanyId : Company;
    // Each call writes its own document with a single line, so three calls give three documents.
    const int document = DbInsertReturningId(
        Db.Connection(), QStringLiteral("magazyn_dokument"), DbColumnList(QStringLiteral("id_firma, rodzaj, rok, numer_kolejny, data, id_magazyn")),
        [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_firma"), company);
            SetParamInt(Q, QStringLiteral("rodzaj"), 1);
            SetParamInt(Q, QStringLiteral("rok"), 2026);
            // The counter belongs to the fixture and is shared by all companies and warehouses:
            // the first call writes number 1, the next 2, so numbers from this method do not
            // repeat within a test.
            SetParamInt(Q, QStringLiteral("numer_kolejny"), ++FDocuments);
            SetParamDateTime(Q, QStringLiteral("data"), StockTestClock());
            SetParamIntOrNull(Q, QStringLiteral("id_magazyn"), AWarehouseId);
        });
    // Written second because it needs the document's id. Columns not listed, such as rola,
    // jednostka and przelicznik, are left to the table's defaults.
    return DbInsertReturningId(Db.Connection(), QStringLiteral("magazyn_pozycja"),
                               DbColumnList(QStringLiteral("id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, id_magazyn")),
                               [&](TDbQuery& Q) {
                                   SetParamInt(Q, QStringLiteral("id_magazyn_dokument"), document);
                                   SetParamInt(Q, QStringLiteral("kolejnosc"), 1);
                                   SetParamInt(Q, QStringLiteral("id_towar"), AProductId);
                                   SetParamCurrency(Q, QStringLiteral("ilosc"), AQuantity);
                                   SetParamCurrency(Q, QStringLiteral("cena"), APrice);
                                   // The line carries the warehouse as well as the header, since
                                   // readers such as the JPK_MAG queries select by the line's own
                                   // id_magazyn.
                                   SetParamIntOrNull(Q, QStringLiteral("id_magazyn"), AWarehouseId);
                               });
}
