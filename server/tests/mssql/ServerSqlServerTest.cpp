// The maker's content stores on SQL Server (their steps, a batch and the views), run only when
// QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "db/testing/SqlServerTest.h"
#include "server/uAppFaq.h"
#include "server/uAppMessageRepository.h"
#include "server/uAppQuestionRepository.h"

#include <gtest/gtest.h>

using ServerSqlServer = TSqlServerTest;

TEST_F(ServerSqlServer, QuestionsMessagesAndTheCatalogueAreStoredAndRead)
{
    TAppQuestionRepository questions(ConnectionPtr(), QStringLiteral("VERBIL-TEST"));
    questions.CreateSchema();
    TAppMessageRepository messages(ConnectionPtr(), QStringLiteral("VERBIL-TEST"));
    messages.CreateSchema();
    TAppFaqRepository faq(ConnectionPtr(), QStringLiteral("VERBIL-TEST"));
    faq.CreateSchema();
    EXPECT_TRUE(IsValidAppQuestionDatabaseId(questions.DatabaseId()));
    // The schemas are created and the database id is read before this call, so the rows written by
    // the test come after it.
    StartRolledBack();

    TAppQuestionThread t;
    t.Id = 1;
    t.Revision = 2;
    t.Subject = QStringLiteral("Zamknięcie roku");
    t.Area = QStringLiteral("Księgi rachunkowe");
    t.CreatedAt = t.LastEntryAt = EncodeDate(2026, 3, 2);
    t.LastFrom = TAppQuestionSender::aqfQev;
    t.Entries.push_back({10, TAppQuestionSender::aqfClient, QStringLiteral("Anna"), EncodeDate(2026, 3, 2), QStringLiteral("Treść")});
    // The only entry is the client's, but LastFrom names the maker, and the thread counts as one
    // unread answer. The first number of the limit, 5, is read back as Max.
    EXPECT_EQ(questions.Apply({t}, 2, {5, 7, 1, 0}, 30).Added, 1);
    EXPECT_EQ(questions.List({}).size(), 1u); // the tests sign in as an administrator
    EXPECT_EQ(questions.UnreadAnswers(), 1);
    EXPECT_EQ(questions.Limit().Max, 5);

    TAppMessage m;
    m.Id = 1;
    m.Revision = 1;
    // A long title of non-ASCII letters. The search below uses lower-case łł, so it finds the row
    // only if case is folded on both sides.
    m.Title = QString(250, u'Ł');
    m.Category = QStringLiteral("Komunikaty");
    m.PublishedAt = EncodeDate(2026, 3, 2);
    EXPECT_EQ(messages.Apply({m}, 1).Added, 1);
    EXPECT_EQ(messages.List({QStringLiteral("łł")}, 1).size(), 1u);
    EXPECT_EQ(faq.Apply({m}, 1).Added, 1);
    // The word occurs in the category and not in the title, so this hit shows that the search text
    // covers the category too.
    EXPECT_EQ(faq.Suggest(QStringLiteral("komunikaty"), 5).size(), 1u);
}
