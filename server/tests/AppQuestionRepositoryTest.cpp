/*
 * Runs the question repository against a test database: the stored identifier, the sync state and
 * limit, batches of threads, expiry, and what each user may see. The fixture creates the schema
 * before each test and signs in a plain user with id 1. Threads go in through Apply and are read
 * back through List, Find and the counters, while raw SQL counts or alters rows behind the
 * repository's back.
 */
#include "server/uAppQuestionRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Builds a thread that Apply accepts: a positive id, a subject and one client entry. The entry id
// is AId * 10, so threads 1 and 2 get entries 10 and 20 and do not collide. ALast also picks the
// status: aqfQev gives aqsAnswered, while the single entry stays the client's either way.
TAppQuestionThread StoredThread(qint32 AId, qint64 ARevision, qint32 AAuthor, TDateTime ACreated = EncodeDate(2026, 3, 2),
                                TAppQuestionSender ALast = TAppQuestionSender::aqfClient)
{
    TAppQuestionThread t;
    t.Id = AId;
    t.Revision = ARevision;
    t.Subject = QStringLiteral("Pytanie %1").arg(AId);
    t.Area = QStringLiteral("VAT i JPK");
    t.AuthorId = AAuthor;
    t.AuthorName = QStringLiteral("Użytkownik");
    t.CreatedAt = ACreated;
    t.LastEntryAt = ACreated;
    t.LastFrom = ALast;
    t.Status = ALast == TAppQuestionSender::aqfQev ? TAppQuestionStatus::aqsAnswered : TAppQuestionStatus::aqsNew;
    TAppQuestionEntry e;
    e.Id = AId * 10;
    e.From = TAppQuestionSender::aqfClient;
    e.Content = QStringLiteral("Treść");
    e.CreatedAt = ACreated;
    t.Entries.push_back(e);
    return t;
}

// Db is inherited, so it exists before Store takes its connection's address and outlives Store on
// the way down.
class AppQuestionRepositoryTest : public TTestDatabaseTest {
protected:
    void SetUp() override { Store.CreateSchema(); }
    int Rows(const char* ATable)
    {
        // A table name cannot be bound as a parameter, so it is joined into the text; pass only
        // literals.
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(ATable));
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // Keeps the order of the list, so a comparison checks the sorting as well as the content.
    QList<qint32> Ids(const TAppQuestionThreads& AThreads) const
    {
        QList<qint32> ids;
        for (const TAppQuestionThread& t : AThreads)
            ids << t.Id;
        return ids;
    }
    TAppQuestionRepository Store{&Db.Connection(), QStringLiteral("verbil")};
    TSessionUserScope Signed{std::make_shared<TFixedSessionUser>(QStringLiteral("anna"), false, 1)};
};

} // namespace

TEST_F(AppQuestionRepositoryTest, TheStepLeavesOneIdentifierAndTheStoreRepairsIt)
{
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'Pytania' AND wersja = 1"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("Pytania do QEV (wątki, wpisy, identyfikator bazy)"));
    EXPECT_EQ(Rows("pytanie_baza"), 1);
    const QString id = Store.DatabaseId();
    EXPECT_TRUE(IsValidAppQuestionDatabaseId(id));

    Db.Connection().ExecSQL(QStringLiteral("UPDATE pytanie_baza SET id_bazy = UPPER(id_bazy)"));
    // Another repository on the same connection, with the product code in the other case, must
    // give the same identifier.
    EXPECT_EQ(TAppQuestionRepository(&Db.Connection(), QStringLiteral("VERBIL")).DatabaseId(), id);
    TDbQuery upper(Db.Connection(), QStringLiteral("SELECT id_bazy FROM pytanie_baza"));
    upper.Open();
    EXPECT_EQ(upper.Fields(0).AsString(), id.toUpper()); // used in lower case, the row left as it is

    // An unusable identifier is replaced by a new valid one in place: the table still holds one
    // row.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE pytanie_baza SET id_bazy = 'zepsuty'"));
    const QString fresh = TAppQuestionRepository(&Db.Connection(), QStringLiteral("VERBIL")).DatabaseId();
    EXPECT_TRUE(IsValidAppQuestionDatabaseId(fresh));
    EXPECT_NE(fresh, id);
    EXPECT_EQ(Rows("pytanie_baza"), 1);

    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TAppQuestionRepository(nullptr, QStringLiteral("X")); }),
              QStringLiteral("Pytania do QEV wymagają połączenia z bazą danych."));
    // Nothing here opens this connection, so the refusal comes from the database type alone.
    TDbConnection other(QStringLiteral("Oracle"));
    EXPECT_EQ(MessageOf<EAppQuestionError>([&] { TAppQuestionRepository(&other, QStringLiteral("X")); }),
              QStringLiteral("Pytania do QEV są obsługiwane w bazach SQL Server i SQLite (wybrano: Oracle)."));
    EXPECT_EQ(MessageOf<EArgumentException>([&] { TAppQuestionRepository(&Db.Connection(), QStringLiteral(" ")); }),
              QStringLiteral("Pytania do QEV wymagają kodu programu."));
}

TEST_F(AppQuestionRepositoryTest, StateLimitAndRetentionAreReadBack)
{
    EXPECT_EQ(Store.Revision(), 0);
    EXPECT_EQ(Store.LastCheck(), 0);
    EXPECT_EQ(Store.RetentionDays(), 90);
    EXPECT_FALSE(Store.Limit().IsKnown());
    // A limit with Max 0 says nothing worth keeping, so not even a state row is created.
    Store.SaveLimit({0, 7, 1, 0});
    EXPECT_EQ(Rows("pytanie_stan"), 0);
    // Records the time of the check without moving the revision.
    Store.MarkChecked();
    EXPECT_EQ(Store.Revision(), 0);
    EXPECT_GT(Store.LastCheck(), 0);
    Store.SaveLimit({3, 30, 2, EncodeDate(2026, 4, 1)});
    const TAppQuestionLimit limit = Store.Limit();
    // Days went in as 30 and reads back as 7: the period does not survive storing, unlike Max,
    // Used and NextAt.
    EXPECT_EQ(std::make_tuple(limit.Max, limit.Days, limit.Used), std::make_tuple(3, 7, 2));
    EXPECT_EQ(limit.NextAt, EncodeDate(2026, 4, 1));
    // A batch without threads still moves the revision to 4 and the retention to 14.
    Store.Apply({}, 4, {}, 14);
    EXPECT_EQ(Store.RetentionDays(), 14);
    EXPECT_EQ(Store.Limit().Max, 3); // a batch without a limit keeps the stored one
    EXPECT_EQ(Store.Revision(), 4);
}

TEST_F(AppQuestionRepositoryTest, ABadBatchStoresNothing)
{
    Store.Apply({StoredThread(1, 1, 1)}, 1, {}, -1);
    TAppQuestionThread bad = StoredThread(2, 2, 1);
    TAppQuestionThread noId = StoredThread(0, 2, 1);
    // The valid thread comes first, so a count that stays at 1 shows that a later bad element
    // undoes the whole batch.
    EXPECT_EQ(MessageOf<EAppQuestionError>([&] { Store.Apply({bad, noId}, 2, {}, -1); }), QStringLiteral("Nieprawidłowy numer pytania z serwera."));
    bad.Subject = QStringLiteral("  ");
    EXPECT_EQ(MessageOf<EAppQuestionError>([&] { Store.Apply({StoredThread(3, 2, 1), bad}, 2, {}, -1); }),
              QStringLiteral("Pytanie 2 z serwera nie ma tematu."));
    EXPECT_EQ(Store.Count(), 1);
    EXPECT_EQ(Store.Revision(), 1);
    TAppQuestionThread gone;
    gone.Id = 9;
    // A removal needs no subject. Thread 9 was not stored, so it is accepted but not counted as
    // removed.
    gone.Deleted = true;
    const TAppQuestionApplyResult r = Store.Apply({StoredThread(1, 3, 1), gone}, 3, {}, -1);
    EXPECT_EQ(std::make_tuple(r.Added, r.Updated, r.Removed), std::make_tuple(0, 1, 0));
}

TEST_F(AppQuestionRepositoryTest, ExpiredThreadsGoWithTheirEntriesAndMarks)
{
    const TDateTime now = Now();
    TAppQuestionThread stays = StoredThread(1, 1, 1), goes = StoredThread(2, 2, 1);
    // TDateTime counts days, so 1.0 / 86400 is one second.
    stays.DeleteAt = now + 1.0 / 86400;
    goes.DeleteAt = now + 1.0 / 86400;
    Store.Apply({stays, goes}, 2, {}, -1);
    Store.MarkRead(2);
    Db.Connection().ExecSQL(QStringLiteral("UPDATE pytanie SET usuniecie = NULL WHERE id_pytania = 1"));
    TDbQuery set(Db.Connection(), QStringLiteral("UPDATE pytanie SET usuniecie = :u WHERE id_pytania = :id"));
    // Thread 1 expires exactly at the moment checked and thread 2 one second earlier. Only thread
    // 2 goes, so the comparison is strict.
    set.ParamByName(QStringLiteral("u")).SetAsDateTime(now);
    set.ParamByName(QStringLiteral("id")).SetAsInteger(1);
    set.ExecSQL();
    set.ParamByName(QStringLiteral("u")).SetAsDateTime(now - 1.0 / 86400);
    set.ParamByName(QStringLiteral("id")).SetAsInteger(2);
    set.ExecSQL();
    EXPECT_EQ(Store.RemoveExpired(now), 1);
    EXPECT_EQ(Store.Count(), 1);
    EXPECT_EQ(Rows("pytanie_wpis"), 1);
    EXPECT_EQ(Rows("pytanie_przeczytane"), 0);
}

TEST_F(AppQuestionRepositoryTest, EachUserSeesHisOwnAndMarksHisOwn)
{
    // Threads 1 and 3 belong to the signed-in user and thread 2 to another. Thread 1 falls in the
    // last minute of March to test the end of a date range.
    Store.Apply({StoredThread(1, 5, 1, EncodeDateTime(2026, 3, 31, 23, 59, 0, 0), TAppQuestionSender::aqfQev),
                 StoredThread(2, 6, 2, EncodeDate(2026, 4, 1), TAppQuestionSender::aqfQev), StoredThread(3, 7, 1, EncodeDate(2026, 3, 1))},
                7, {}, -1);
    EXPECT_EQ(Ids(Store.List({})), (QList<qint32>{1, 3}));
    // The end date covers its whole day, so 23:59 on 31 March is still inside.
    EXPECT_EQ(Ids(Store.List({EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)})), (QList<qint32>{1, 3}));
    TAppQuestionThread t;
    EXPECT_FALSE(Store.Find(2, t));
    EXPECT_EQ(t.Id, 0);
    ASSERT_TRUE(Store.Find(1, t));
    EXPECT_EQ(t.Entries.size(), 1u);
    EXPECT_EQ(Store.UnreadAnswers(), 1);
    Store.MarkRead(1);
    // Marking an unknown thread adds no row.
    Store.MarkRead(77);
    EXPECT_EQ(Store.UnreadAnswers(), 0);
    EXPECT_EQ(Rows("pytanie_przeczytane"), 1);
    EXPECT_TRUE(Store.HasWaiting());
    {
        // The inner scope replaces the signed-in user until the block ends.
        TSessionUserScope admin(std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true, 9));
        EXPECT_EQ(Ids(Store.List({EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)})), (QList<qint32>{1, 3}));
        EXPECT_EQ(Ids(Store.List({})), (QList<qint32>{2, 1, 3}));
        // Read marks belong to a user: the mark on thread 1 is not the administrator's, so threads
        // 1 and 2 both count.
        EXPECT_EQ(Store.UnreadAnswers(), 2);
    }
    {
        // With nobody signed in, reads come back empty and writes leave no row.
        TSessionUserScope nobody(nullptr);
        EXPECT_TRUE(Store.List({}).empty());
        EXPECT_EQ(Store.UnreadAnswers(), 0);
        Store.MarkRead(2);
        Store.SetPrivacyShown();
        EXPECT_EQ(Rows("pytanie_informacja"), 0);
    }
    EXPECT_FALSE(Store.PrivacyShown());
    Store.SetPrivacyShown();
    // The repeated call must not add a second row.
    Store.SetPrivacyShown();
    EXPECT_TRUE(Store.PrivacyShown());
    EXPECT_EQ(Rows("pytanie_informacja"), 1);
    EXPECT_EQ(Store.Count(), 3);
}
