/*
 * Races two threads that post the same saved CIT advance and checks that exactly one document
 * comes out. The fixture prepares what posting needs: schemas, a company with its year, journals,
 * accounts and settings with posting turned on. In each round both threads read the advance, wait
 * for each other and then post. The main thread then checks the winner, the loser's message and
 * the stored row, and undoes the posting so that the next round starts alike.
 */
#include "ledger/cit/uKrCitPosting.h"
#include "ledger/cit/uKrCitRepository.h"

#include "CitTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/core/uKrJournalRepository.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {

// Two workstations on one database file, each with its own connection and stores, post the advance of
// January that both have read as saved without a document.
class KrCitTwoWorkstationsTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Books};
    TKrCitRepository Cit{&Books};
    TKrYear Year;

    void SetUp() override
    {
        Cit.CreateSchema();
        Journals.CreateSchema();
        const qint32 firm = Db.AddCompany(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
        InitKrYear(Year, firm, D(2025, 1, 1), D(2025, 12, 31));
        Books.CreateYear(Year, QStringLiteral("test"));
        Journals.EnsureDefaultJournals(firm, QStringLiteral("test"));
        TKrAccounts chart;
        // The two sides of the advance's entry, so both must be in the year's chart before
        // anything is posted.
        for (const char* number : {"870", "220"}) {
            TKrAccount a;
            InitKrAccount(a, firm, Year.Id);
            a.Number = QString::fromLatin1(number);
            a.Name = QStringLiteral("Konto ") + a.Number;
            a.Kind = a.Number == QStringLiteral("870") ? kakCost : kakLiability;
            chart.append(a);
        }
        Books.AddAccounts(chart, QStringLiteral("test"));
        TKrCitSettings settings = Cit.GetSettings(Year.Id);
        settings.PostAdvance = true;
        Cit.SaveSettings(settings, QStringLiteral("test"));
        TKrCitAdvance january;
        january.YearId = Year.Id;
        january.PeriodNumber = 1;
        january.DateFrom = D(2025, 1, 1);
        january.DateTo = D(2025, 1, 31);
        january.DueDate = D(2025, 2, 20);
        january.ToPay = Zl("1900");
        Cit.SaveAdvance(january, QStringLiteral("test"));
    }

    // Counts documents in the whole database, which is enough because nothing but the advance is
    // posted here.
    qint64 Documents()
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM kr_dokument"));
        q.Open();
        return q.Fields(0).AsInt64();
    }
};

TEST_F(KrCitTwoWorkstationsTest, OneSavedAdvancePostedAtOnceGetsOneDocument)
{
    const QString posted = QString::fromUtf8("Zaliczka za 01/2025 została już zaksięgowana na innym stanowisku.");
    TKrCitJournalPosting posting(&Journals);
    for (int round = 1; round <= 30; ++round) {
        // Each thread writes only its own slot and the main thread reads after both joins, so no
        // lock is needed.
        qint32 documents[2] = {0, 0};
        QString failures[2];
        // Makes both threads read DocumentId 0 before either posts. Without it one could finish
        // first, and the other would see the document and return without meeting the conflict.
        std::latch bothRead(2);
        const auto workstation = [&](int AIndex) {
            std::unique_ptr<TDbConnection> connection = Db.OpenConnection();
            TCompanyRepository companies{connection.get()};
            TKrRepository books{connection.get(), &companies};
            TKrJournalRepository journals{&books};
            TKrCitRepository cit{&books};
            TKrCitJournalPosting stationPosting(&journals);
            TKrCitAdvance advance;
            TKrCitSettings settings;
            try {
                advance = cit.GetAdvances(Year.Id).value(0);
                settings = cit.GetSettings(Year.Id);
            } catch (const Exception& e) {
                // Kept as text so that the thread still arrives at the latch; otherwise the other
                // one would wait forever.
                failures[AIndex] = e.Message();
            }
            bothRead.arrive_and_wait();
            if (!failures[AIndex].isEmpty() || advance.DocumentId != 0)
                return;
            try {
                documents[AIndex] = cit.PostAdvance(stationPosting, advance, settings, QStringLiteral("stanowisko"));
            } catch (const Exception& e) {
                // The loser is expected to end up here. An exception leaving a thread's function
                // would end the whole process.
                failures[AIndex] = e.Message();
            }
        };
        std::thread first(workstation, 0);
        std::thread second(workstation, 1);
        first.join();
        second.join();

        // If neither thread posted, this picks 1 and the assertion below stops the test with both
        // messages.
        const int winner = documents[0] != 0 ? 0 : 1;
        ASSERT_NE(documents[winner], 0) << round << ": " << failures[0].toStdString() << " / " << failures[1].toStdString();
        EXPECT_EQ(documents[1 - winner], 0) << round;
        EXPECT_EQ(failures[winner], QString()) << round;
        // The loser must learn that the advance is already posted; some other database error would
        // not do.
        EXPECT_EQ(failures[1 - winner], posted) << round;
        EXPECT_EQ(Documents(), 1) << round;
        const TKrCitAdvance stored = Cit.GetAdvances(Year.Id)[0];
        ASSERT_EQ(stored.DocumentId, documents[winner]) << round;

        // The next round starts from the advance without its document again.
        posting.RemovePosting(stored.DocumentId);
        // With the old document id left in place, both threads would return early in the next
        // round and there would be no winner.
        Cit.SetAdvanceDocument(stored.Id, 0, QStringLiteral("test"));
        ASSERT_EQ(Documents(), 0) << round;
    }
}

} // namespace
