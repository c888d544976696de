// The stock steps' SQL Server branch (steps 2 and 3 drop and re-create their checks by name) and the
// repository's writes there, run only when QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "db/testing/SqlServerTest.h"
#include "platform/data/DbQuery.h"
#include "stock/uProductRepository.h"

#include <gtest/gtest.h>

using StockSqlServer = TSqlServerTest;

namespace {

// Gives the first field of the first row as text. No row and a null both come back as an empty
// string, so a comparison with expected text fails for either.
QString StockServerScalar(TDbConnection& C, const QString& ASql)
{
    TDbQuery q(C, ASql);
    q.Open();
    return q.Eof() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
}

} // namespace

TEST_F(StockSqlServer, TheElevenStepsRunOnceAndWidenTheChecksByName)
{
    TProductRepository repo(ConnectionPtr());
    EXPECT_TRUE(repo.IsSqlServer());
    repo.CreateSchema();
    // The second call must find the steps done. If it recorded one again, the plain count would
    // grow while the distinct one stayed, for example 12/11 instead of 11/11.
    repo.CreateSchema();
    EXPECT_EQ(StockServerScalar(Connection(), QStringLiteral("SELECT CAST(COUNT(*) AS VARCHAR(10)) + '/' + CAST(COUNT(DISTINCT wersja) AS "
                                                             "VARCHAR(10)) FROM wersja_bazy WHERE modul = 'Towary'")),
              QStringLiteral("11/11"));
    // The checks are looked up by name, so one that was dropped and not re-created, or came back
    // under another name, yields an empty definition and fails below.
    for (const char* check : {"ck_magazyn_dokument_rodzaj", "ck_magazyn_dokument_zrodlo", "ck_magazyn_pozycja_rola"}) {
        const QString definition = StockServerScalar(
            Connection(), QStringLiteral("SELECT definition FROM sys.check_constraints WHERE name = '%1'").arg(QLatin1String(check)));
        EXPECT_TRUE(definition.contains(QStringLiteral("20"))) << check << ": " << definition.toStdString();
    }
}

TEST_F(StockSqlServer, ItemsUnitsAndWarehousesAreStoredAndFoundByTheirCodes)
{
    TProductRepository repo(ConnectionPtr());
    repo.CreateSchema();
    const TCompany company = TestCompany(QStringLiteral("Testowa"));
    StartRolledBack();

    TWarehouse shop = NewWarehouse(company.Id);
    shop.Code = QStringLiteral("SKLEP-T");
    shop.Name = QStringLiteral("Sklep testowy");
    repo.SaveWarehouse(shop, QStringLiteral("admin"));
    // This code differs from the first one only in case, and the save has to be refused for that
    // alone.
    TWarehouse lower = NewWarehouse(company.Id);
    lower.Code = QStringLiteral("sklep-t");
    lower.Name = QStringLiteral("Drugi");
    EXPECT_THROW(repo.SaveWarehouse(lower, QStringLiteral("admin")), EProductError);

    TProduct water = NewProduct(company.Id, TProductKind::pkGoods);
    water.Code = repo.NextCode(company.Id, TProductKind::pkGoods);
    water.Name = QStringLiteral("Woda testowa");
    water.Gtin = QStringLiteral("5901234123457");
    water.NetPrice = Currency::FromString(QStringLiteral("2.50"));
    repo.SaveProduct(water, QStringLiteral("admin"));
    // The unit needs the Id that the item has only once it is saved, hence the order of the two
    // saves.
    TProductUnit carton;
    carton.ProductId = water.Id;
    carton.Name = QStringLiteral("karton");
    carton.Factor = Currency::FromInt(12);
    carton.Gtin = QStringLiteral("15901234123454");
    repo.SaveUnit(carton);
    EXPECT_EQ(carton.Position, 1);

    TProduct found;
    QString unit;
    // The barcode is the carton's, not the item's own, so the search must go through the units and
    // report which one matched.
    ASSERT_TRUE(repo.FindByBarcode(company.Id, QStringLiteral("15901234123454"), found, unit));
    EXPECT_EQ(found.Id, water.Id);
    EXPECT_EQ(unit, QStringLiteral("karton"));
    // The test never sets a gross price: 2.50 plus 23% is 3.075, rounded to 3.08.
    EXPECT_EQ(found.GrossPrice, Currency::FromString(QStringLiteral("3.08")));
    // The copy keeps the version as it was read. Saving found raises the stored version to 1, so
    // saving the copy afterwards must be refused instead of overwriting the new name.
    TProduct stale = found;
    found.Name = QStringLiteral("Woda testowa gazowana");
    repo.SaveProduct(found, QStringLiteral("anowak"));
    EXPECT_EQ(found.Version, 1);
    EXPECT_THROW(repo.SaveProduct(stale, QStringLiteral("admin")), EProductConflictError);
}
