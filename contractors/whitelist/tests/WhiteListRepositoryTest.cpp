/*
 * Exercises the white list repository against a test database: schema creation, download markers,
 * registered files of a day and saved checks. The fixture's constructor creates the schema, and
 * the tests then write through the repository and read back through it or with plain SQL on the
 * tables. Several repository methods take their record by reference and write into it (a new Id, a
 * state, the row already stored), so many expectations look at the argument after the call. Exact
 * row counts rest on tables that start out empty. Dates are fixed in October 2019, so ordering and
 * period limits do not depend on the day of the run.
 */
#include "contractors/whitelist/uWhiteListRepository.h"
#include "WhiteListTestSupport.h"

#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

namespace {

class WhiteListRepositoryTest : public TTestDatabaseTest {
protected:
    // Db comes from the base class, so it is built before Repository takes the address of its
    // connection and outlives it.
    WhiteListRepositoryTest() : Repository(&Db.Connection()) { Repository.CreateSchema(); }

    // Returns the first column of the first row as a number, so the query has to yield a row; a
    // COUNT does so even on an empty table.
    int Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // Builds a check that SaveCheck accepts, so a test can spoil a single field and know what was
    // refused. The default NIP passes its checksum: 6+10+21+8+15+24+15+12+7 = 118, and 118 mod 11
    // = 8, its last digit. FileDate drops the time, so a check made at 10:00 on the 18th belongs
    // to the list of the 18th.
    TWhiteListCheck NewCheck(TDateTime ACheckedAt, const QString& AAccount = QString(), const QString& ANip = QStringLiteral("1234563218"))
    {
        TWhiteListCheck c;
        c.Nip = ANip;
        c.AccountNumber = AAccount;
        c.FileDate = DateOf(ACheckedAt);
        c.Outcome = TWhiteListResult::wlrActive;
        c.Hash = QString(128, u'a');
        c.CheckedAt = ACheckedAt;
        c.CheckedBy = QStringLiteral("jan");
        return c;
    }

    TWhiteListRepository Repository;
    const QString Account = QStringLiteral("61109010140000071219812874");
};

TEST_F(WhiteListRepositoryTest, SchemaOfTwoStepsAndProviders)
{
    EXPECT_TRUE(Repository.SchemaExists());
    Repository.CreateSchema(); // nothing left to run
    // Counted after the second CreateSchema, so it also shows that the repeated call recorded no
    // further step.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'BialaLista'")), 2);
    EXPECT_TRUE(TWhiteListRepository::IsSupportedProvider(QStringLiteral("sqlite")));
    EXPECT_TRUE(TWhiteListRepository::IsSupportedProvider(QStringLiteral("SQL SERVER")));
    // Letter case does not matter, but the whole name has to match: accepting any name that begins
    // with "SQL Server" would let this one through.
    EXPECT_FALSE(TWhiteListRepository::IsSupportedProvider(QStringLiteral("SQL Server Compact")));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TWhiteListRepository r(nullptr); }),
              QStringLiteral("Repozytorium białej listy wymaga połączenia z bazą danych."));
    TDbConnection other(QStringLiteral("MySQL"));
    EXPECT_EQ(MessageOf<EWhiteListError>([&] { TWhiteListRepository r(&other); }),
              QStringLiteral("Biała lista jest obsługiwana w bazach SQL Server i SQLite (wybrano: MySQL)."));
}

TEST_F(WhiteListRepositoryTest, DownloadMarkers)
{
    const TDateTime day = EncodeDate(2019, 10, 18);
    TWhiteListDownloadSession older;
    older.FileDate = day + 0.5; // the time part is not stored
    older.StartedAt = day + 8.0 / 24;
    older.Station = QStringLiteral("KSIEGOWOSC-1");
    older.UserName = QStringLiteral("anna");
    Repository.StartDownload(older);
    EXPECT_GT(older.Id, 0);
    EXPECT_EQ(older.State, TWhiteListDownloadState::wdsRunning);
    // The copy carries older's Id, and StartDownload has to replace it; otherwise the search below
    // that leaves out newer.Id could not find older.
    TWhiteListDownloadSession newer = older;
    newer.StartedAt = day + 9.0 / 24;
    newer.Station = QStringLiteral("KSIEGOWOSC-2");
    Repository.StartDownload(newer);

    TWhiteListDownloadSession found;
    // Both markers run, and the one started later (09:00) wins. The second argument is the
    // earliest start that still counts, the third an Id to leave out, with zero switching either
    // off.
    ASSERT_TRUE(Repository.FindRunningDownload(day, 0, 0, found));
    EXPECT_EQ(found.Id, newer.Id);
    EXPECT_EQ(found.FileDate, day);
    EXPECT_EQ(found.FinishedAt, 0);
    ASSERT_TRUE(Repository.FindRunningDownload(day, 0, newer.Id, found));
    EXPECT_EQ(found.Station, QStringLiteral("KSIEGOWOSC-1"));
    // 10:00 lies after both starts, 08:00 and 09:00, so neither marker counts as running.
    EXPECT_FALSE(Repository.FindRunningDownload(day, day + 10.0 / 24, 0, found));
    EXPECT_EQ(found.Id, 0) << "a Find clears its record";
    EXPECT_FALSE(Repository.FindRunningDownload(day + 1, 0, 0, found));

    EXPECT_EQ(MessageOf<EWhiteListError>(
                  [&] { Repository.FinishDownload(newer.Id, TWhiteListDownloadState::wdsRunning, QString(), 0); }),
              QStringLiteral("Zakończone pobieranie wykazu musi mieć stan inny niż \"w toku\"."));
    // The message of 600 characters is cut to 500 when stored, not refused, so a long error text
    // cannot keep a marker from being closed.
    Repository.FinishDownload(newer.Id, TWhiteListDownloadState::wdsError, QString(600, u'x'), day + 0.5);
    Repository.FinishDownload(9999, TWhiteListDownloadState::wdsError, QString(), 0); // no such row: nothing happens
    ASSERT_TRUE(Repository.FindDownload(newer.Id, found));
    EXPECT_EQ(found.State, TWhiteListDownloadState::wdsError);
    EXPECT_EQ(found.Message.size(), 500);
    EXPECT_EQ(found.FinishedAt, day + 0.5);

    // A row with a finish time no longer runs, even with its state still 0.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE biala_lista_pobieranie SET zakonczono = rozpoczeto"));
    // newer is already in its error state, so older is the one this search could still have found.
    EXPECT_FALSE(Repository.FindRunningDownload(day, 0, 0, found));
}

TEST_F(WhiteListRepositoryTest, FileOfADayIsRegisteredOnce)
{
    TWhiteListFileInfo first;
    first.FileDate = EncodeDate(2019, 10, 18);
    first.Transformations = 5000;
    first.ActiveCount = 10;
    first.ExemptCount = 2;
    first.MaskCount = 8;
    first.SourceHash = QString(128, u'b');
    first.DownloadedBy = QStringLiteral("anna");
    first.Station = QStringLiteral("KSIEGOWOSC-1");
    EXPECT_TRUE(Repository.RegisterFile(first));
    EXPECT_GT(first.Id, 0);
    EXPECT_GT(first.DownloadedAt, 0) << "a zero download time is stored as now";

    TWhiteListFileInfo second = first;
    second.Id = 0;
    second.ActiveCount = 99;
    second.DownloadedBy = QStringLiteral("piotr");
    second.Station = QStringLiteral("KSIEGOWOSC-2");
    // The first registration of a day stands. The call returns false and overwrites the argument
    // with the stored row, so the 99 set above turns back into 10 and the caller sees who really
    // registered the file.
    EXPECT_FALSE(Repository.RegisterFile(second));
    EXPECT_EQ(second.Id, first.Id);
    EXPECT_EQ(second.ActiveCount, 10);
    EXPECT_EQ(second.DownloadedBy, QStringLiteral("anna"));
    EXPECT_EQ(second.Station, QStringLiteral("KSIEGOWOSC-1"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_plik")), 1);

    for (int d = 10; d < 14; ++d) {
        TWhiteListFileInfo f = first;
        f.FileDate = EncodeDate(2019, 10, d);
        Repository.RegisterFile(f);
    }
    // Four days, 10 to 13 October, join the 18th, and zero means no limit.
    EXPECT_EQ(Repository.GetFiles(0).size(), 5);
    const TWhiteListFileInfos latest = Repository.GetFiles(3);
    ASSERT_EQ(latest.size(), 3);
    EXPECT_EQ(latest[0].FileDate, EncodeDate(2019, 10, 18));
    // Newest first, the three are the 18th, 13th and 12th; the gap between the 18th and the 13th
    // does not use up the limit.
    EXPECT_EQ(latest[2].FileDate, EncodeDate(2019, 10, 12));
}

TEST_F(WhiteListRepositoryTest, ChecksAreAppendedAndNeverChanged)
{
    const TDateTime day = EncodeDate(2019, 10, 18);
    TWhiteListCheck nipOnly = NewCheck(day + 10.0 / 24);
    Repository.SaveCheck(nipOnly);
    TWhiteListCheck withAccount = NewCheck(day + 11.0 / 24, Account);
    withAccount.Mask = QStringLiteral("6110901014YYYYYYYYYYYYYYYY");
    Repository.SaveCheck(withAccount);
    // A day has 86400000 milliseconds, so this is 23:59:59.999 on the 18th, the last moment that a
    // one-day period must still include.
    TWhiteListCheck lateNight = NewCheck(day + 1 - 1.0 / 86400000, Account, QStringLiteral("5260250274"));
    Repository.SaveCheck(lateNight);
    TWhiteListCheck nextDay = NewCheck(day + 1, Account);
    Repository.SaveCheck(nextDay);
    EXPECT_EQ(Repository.CheckCount(), 4);

    TWhiteListCheck stored;
    ASSERT_TRUE(Repository.FindCheck(withAccount.Id, stored));
    EXPECT_EQ(stored.Mask, withAccount.Mask);
    EXPECT_EQ(stored.FileDate, day);
    const QString immutable = QStringLiteral("Zapisanego wyniku sprawdzenia białej listy nie można zmieniać.");
    EXPECT_EQ(MessageOf<EWhiteListError>([&] { Repository.SaveCheck(stored); }), immutable);
    // The checksum of these nine digits is 8, so a final 9 is refused.
    TWhiteListCheck bad = NewCheck(day, QString(), QStringLiteral("1234563219"));
    EXPECT_EQ(MessageOf<EWhiteListError>([&] { Repository.SaveCheck(bad); }),
              QStringLiteral("Nieprawidłowy NIP w wyniku sprawdzenia: \"1234563219\"."));
    TWhiteListCheck noDay = NewCheck(day);
    noDay.FileDate = 0;
    EXPECT_EQ(MessageOf<EWhiteListError>([&] { Repository.SaveCheck(noDay); }),
              QStringLiteral("Brak dnia wykazu w wyniku sprawdzenia."));
    EXPECT_EQ(Repository.CheckCount(), 4);
    // nipOnly is the one row without both; the two later checks with an account have no mask
    // either, but their account is filled.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM biala_lista_sprawdzenie WHERE rachunek IS NULL AND maska IS NULL")), 1)
        << "empty texts are stored as NULL";

    // The latest check of the NIP alone is not the latest check of the NIP.
    TWhiteListCheck last;
    // The NIP is reduced to its digits before the search. An empty account matches checks made
    // without one, so nipOnly from 10:00 is found although later checks of the same NIP exist.
    ASSERT_TRUE(Repository.FindLastCheck(QStringLiteral("PL 123-456-32-18"), QString(), last));
    EXPECT_EQ(last.Id, nipOnly.Id);
    ASSERT_TRUE(Repository.FindLastCheck(QStringLiteral("1234563218"), FormatNrb(Account), last));
    EXPECT_EQ(last.Id, nextDay.Id);
    // The one check of this NIP was made with an account, so a search without an account finds
    // nothing.
    EXPECT_FALSE(Repository.FindLastCheck(QStringLiteral("5260250274"), QString(), last));

    // A period of one day runs from 00:00 to 23:59:59.999; an empty or all-letters NIP means every NIP.
    EXPECT_EQ(Repository.GetChecks(QString(), day, day).size(), 3);
    EXPECT_EQ(Repository.GetChecks(QStringLiteral("abc"), day, day).size(), 3);
    // Two days for one NIP give nextDay, withAccount and nipOnly, newest first; lateNight falls in
    // the period but has another NIP.
    const TWhiteListChecks ofNip = Repository.GetChecks(QStringLiteral("123-456-32-18"), day, day + 1);
    ASSERT_EQ(ofNip.size(), 3);
    EXPECT_EQ(ofNip[0].Id, nextDay.Id);
    EXPECT_EQ(ofNip[2].Id, nipOnly.Id);
}

} // namespace
