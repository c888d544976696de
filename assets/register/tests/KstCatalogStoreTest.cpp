#include "assets/register/uKstCatalog.h"

#include "db/testing/TestDatabase.h"
#include "platform/testing/MessageOf.h"
#include "refdata/schemas/uXmlSchemaRepository.h"

#include <gtest/gtest.h>

namespace {

class KstCatalogStoreTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        Repo = std::make_unique<TXmlSchemaRepository>(&Db.Connection());
        Repo->CreateSchema();
    }

    void AddText(const QString& AFile, const QString& AStructure, const QString& ACode, const QString& AContent)
    {
        TXmlSchemaFile f;
        f.FileName = AFile;
        f.Structure = AStructure;
        f.Code = ACode;
        f.Content = AContent;
        f.ValidFrom = EncodeDate(2026, 1, 1);
        Repo->Add(f);
    }

    std::unique_ptr<TXmlSchemaRepository> Repo;
};

const QString KstStoreItems = QStringLiteral("symbol;poziom;nazwa\n7;1;ŚRODKI TRANSPORTU\n74;2;POJAZDY MECHANICZNE\n741;3;Samochody osobowe\n");

} // namespace

// The versions delivered to the store, valid on the day, are used; a delivered text that does not load falls
// back to the built-in copy (the program's rate list, without the classification it does not carry).
TEST_F(KstCatalogStoreTest, DeliveredVersionsOrTheBuiltInCopy)
{
    const auto builtIn = [&](TDateTime ADay) {
        const std::unique_ptr<TKstCatalog> c = TKstCatalog::CreateFrom(Repo.get(), ADay);
        return !c->HasClassification() && c->Source() == u"wbudowane w program" && c->Rates().size() == 143;
    };
    AddText(QStringLiteral("kst_2016.csv"), QStringLiteral("KST"), QStringLiteral("KŚT 2016"), KstStoreItems);
    EXPECT_TRUE(builtIn(EncodeDate(2026, 4, 1)));

    AddText(QStringLiteral("kst_stawki.csv"), QStringLiteral("KST_STAWKI"), QStringLiteral("Wykaz stawek"),
            QStringLiteral("pozycja;stawka;symbol;zakres;nazwa\n07;20;741;C;Samochody osobowe\n"));
    const std::unique_ptr<TKstCatalog> c = TKstCatalog::CreateFrom(Repo.get(), EncodeDate(2026, 4, 1));
    EXPECT_EQ(c->Source(), u"KŚT 2016, Wykaz stawek");
    EXPECT_EQ(c->Describe(QStringLiteral("741")),
              u"741 Samochody osobowe (grupa 7: ŚRODKI TRANSPORTU, podgrupa 74: POJAZDY MECHANICZNE)");
    // Before the delivered versions are valid, the built-in copy is asked.
    EXPECT_TRUE(builtIn(EncodeDate(2025, 12, 31)));

    AddText(QStringLiteral("kst_stawki.csv"), QStringLiteral("KST_STAWKI"), QStringLiteral("Wykaz stawek"),
            QStringLiteral("pozycja;stawka;symbol;zakres;nazwa\n07;0;741;C;Samochody osobowe\n"));
    EXPECT_TRUE(builtIn(EncodeDate(2026, 4, 1)));
}
