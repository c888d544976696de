/*
 * Checks the project dictionary of the ledger against rows of projekt in a test database. The same
 * dictionary object is asked before the schema exists and again once two companies have projects,
 * so it must cope with both states. Lookup by id and the full list must both stay within the
 * company asked for.
 */
#include "ledger/links/uKrLinkDictionaries.h"

#include "projects/uProjectRepository.h"
#include "projects/uProjectSchema.h"

#include "db/testing/TestDatabase.h"
#include "platform/data/DbConnection.h"
#include "users/uUserSchema.h"

#include <gtest/gtest.h>

namespace {

struct TKrProjectTables {
    TKrProjectTables()
    {
        RegisterUserMigrations();
        RegisterProjectModule();
    }
};

} // namespace

TEST(KrProjectDictionaryTest, ItemsAreTheCompanysProjectsClosedOnesIncluded)
{
    TKrProjectTables tables;
    TTestDatabase db;
    TKrProjectDictionary projects(&db.Connection());
    EXPECT_TRUE(projects.GetItems(1).isEmpty()) << "no tables yet is no project";

    TProjectRepository(&db.Connection()).CreateSchema();
    const int firm = db.AddCompany();
    const int other = db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    // The code 'WWW ' ends in a space, yet the expected name has a single one, so the code is
    // trimmed before it is joined to the name.
    db.Connection().ExecSQL(QStringLiteral("INSERT INTO projekt (id, id_firma, kod, nazwa, stan) VALUES "
                                           "(12, %1, 'WWW ', 'Sklep internetowy', 3), (13, %1, 'ABC', 'Audyt', 2), "
                                           "(14, %2, 'OBCY', 'Cudzy', 2)")
                                .arg(firm)
                                .arg(other));
    TKrDictionaryItem item;
    ASSERT_TRUE(projects.Find(firm, 12, item));
    EXPECT_EQ(item.Kind, kdkProject);
    EXPECT_EQ(item.Id, 12);
    EXPECT_EQ(item.Code, QStringLiteral("0012"));
    EXPECT_EQ(item.Name, QStringLiteral("WWW Sklep internetowy"));
    EXPECT_FALSE(projects.Find(firm, 14, item)) << "a project of another company";
    // The item still held project 12, so a failed lookup has to clear it.
    EXPECT_EQ(item.Id, 0);

    const TKrDictionaryItems items = projects.GetItems(firm);
    ASSERT_EQ(items.size(), 2);
    // Project 13 comes before 12, so the list is not in id order.
    EXPECT_EQ(items[0].Name, QStringLiteral("ABC Audyt"));
    EXPECT_EQ(items[1].Code, QStringLiteral("0012")) << "a finished project stays in the chart";
}
