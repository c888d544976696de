// The stock tables in the running program: "Towary" is registered at start-up but deferred, and the product
// repository brings it when the stock is first used.

#include "AppTestSupport.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "stock/uProductRepository.h"
#include "stock/uStockSchema.h"

#include <gtest/gtest.h>

namespace {

class StockWiringTest : public AppTest {
protected:
    QString StockSteps()
    {
        TDbQuery q(Session.Database->UniConnection(),
                   QStringLiteral("SELECT COUNT(*) || '/' || COALESCE(MAX(wersja), 0) FROM wersja_bazy WHERE modul = 'Towary'"));
        q.Open();
        return q.Fields(0).AsString();
    }
};

} // namespace

TEST_F(StockWiringTest, TheStockStepsWaitForTheFirstUseOfTheCatalogue)
{
    TDbConnection& connection = Session.Database->UniConnection();
    EXPECT_TRUE(TDbMigrator::Global().HasModule(StockMigrationModule));
    EXPECT_TRUE(TDbMigrator::Global().IsDeferred(StockMigrationModule));
    EXPECT_EQ(StockSteps(), QStringLiteral("0/0"));
    TProductRepository products(&connection);
    EXPECT_FALSE(products.SchemaExists());
    products.CreateSchema();
    EXPECT_TRUE(products.SchemaExists());
    EXPECT_EQ(StockSteps(), QStringLiteral("12/12"));
    EXPECT_TRUE(products.GetProducts(Session.Company.Id, TProductFilter{}).isEmpty());
}
