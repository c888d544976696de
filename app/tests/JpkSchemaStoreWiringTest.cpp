// The JPK_MAG and JPK_FA checks take the session's schema store at start-up and give it back at shutdown,
// but only while it is still that session's store.

#include "AppTestSupport.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "stock/jpk/uStockJpkMagSchemas.h"
#include "vat/eu/uJpkFaSchemas.h"

#include <gtest/gtest.h>

namespace {

class JpkSchemaStoreWiringTest : public AppTest {};

} // namespace

TEST_F(JpkSchemaStoreWiringTest, TheSessionHandsItsStoreOverAndTakesItBack)
{
    TXmlSchemaRepository* store = Session.Schemas.get();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(StockJpkMagSchemaStore(), store);
    EXPECT_EQ(JpkFaSchemaStore(), store);

    // The store holds the built-in files: a file without documents validates through it.
    TStockJpkMagData data;
    data.Version = TStockJpkMagVersion::jmv2;
    data.CreatedAt = EncodeDate(2027, 2, 1);
    data.DateFrom = EncodeDate(2027, 1, 1);
    data.DateTo = EncodeDate(2027, 1, 31);
    data.Subject.Nip = QStringLiteral("5260250274");
    data.Subject.FullName = QStringLiteral("Alfa");
    data.Subject.TaxOfficeCode = QStringLiteral("1471");
    data.Subject.Province = data.Subject.District = data.Subject.Commune = data.Subject.City = QStringLiteral("Warszawa");
    data.Subject.HouseNumber = QStringLiteral("1");
    data.Subject.PostCode = QStringLiteral("00-950");
    data.Warehouse = QStringLiteral("Magazyn główny");
    const QStringList errors = TStockJpkMagSchemas::ValidateXml(TStockJpkMagBuilder::Build(data), data.Version);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // A store set meanwhile by someone else stays.
    TXmlSchemaRepository other(&Session.Database->UniConnection());
    SetStockJpkMagSchemaStore(&other);
    VerbilModules().ClearJpkSchemaStores(Session);
    EXPECT_EQ(StockJpkMagSchemaStore(), &other);
    EXPECT_EQ(JpkFaSchemaStore(), nullptr);

    SetStockJpkMagSchemaStore(store);
    SetJpkFaSchemaStore(store);
    VerbilModules().ClearJpkSchemaStores(Session);
    EXPECT_EQ(StockJpkMagSchemaStore(), nullptr);
    EXPECT_EQ(JpkFaSchemaStore(), nullptr);
}
