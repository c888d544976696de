/*
 * Checks the message store against a test database: batches go in through Apply, and the lists,
 * counts, revision and read marks show what was kept. The fixture holds one store for a single
 * product, and CreateSchema must run before anything is applied. Downloads are filled by hand and
 * passed to TAppMessageUpdater::ApplyDownload, so no server takes part. Where the public methods
 * do not show enough, the tests query or change the tables directly over the same connection.
 */
#include "server/tests/ServerTestSupport.h"
#include "server/uAppMessageRepository.h"
#include "server/uAppMessageText.h"

#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Store is built from Db.Connection() as a member, before SetUp runs, so the repository's
// constructor must not need the tables that CreateSchema makes.
class AppMessageRepositoryTest : public TTestDatabaseTest {
protected:
    void SetUp() override { Store.CreateSchema(); }
    QList<qint32> Ids(const TAppMessages& AList) const
    {
        QList<qint32> ids;
        for (const TAppMessage& m : AList)
            ids << m.Id;
        return ids;
    }
    // Sets only the first field of the filter and leaves the others at their defaults. The ids
    // come back in the order List gives, so the expectations check sorting as well as matching.
    QList<qint32> Search(const QString& AQuery) const { return Ids(Store.List({AQuery}, 1)); }
    TAppMessageRepository Store{&Db.Connection(), QStringLiteral(" verbil ")};
};

} // namespace

TEST_F(AppMessageRepositoryTest, TheStoreChecksItsArgumentsAndNamesItsStep)
{
    // The fixture passes " verbil ", so this holds both the trimming and the upper-casing of the
    // code.
    EXPECT_EQ(Store.Product(), QStringLiteral("VERBIL"));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TAppMessageRepository(nullptr, QStringLiteral("X")); }),
              QStringLiteral("Wiadomości wymagają połączenia z bazą danych."));
    EXPECT_EQ(MessageOf<EArgumentException>([&] { TAppMessageRepository(&Db.Connection(), QStringLiteral("  ")); }),
              QStringLiteral("Wiadomości wymagają kodu programu."));
    // Only the kind of database is given and nothing is opened, so the refusal has to come from
    // the constructor looking at that kind.
    TDbConnection other(QStringLiteral("Oracle"));
    EXPECT_EQ(MessageOf<EAppMessageError>([&] { TAppMessageRepository(&other, QStringLiteral("X")); }),
              QStringLiteral("Wiadomości są obsługiwane w bazach SQL Server i SQLite (wybrano: Oracle)."));
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'Wiadomosci' AND wersja = 1"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("Wiadomości z serwera QEV (poradniki, komunikaty)"));
    EXPECT_EQ(Store.Revision(), 0);
    EXPECT_EQ(Store.LastCheck(), 0);
}

TEST_F(AppMessageRepositoryTest, ABatchCountsNewChangedAndWithdrawnAndTheDownloadIsLogged)
{
    Store.Apply({SrvMessage(1, 1, QStringLiteral("Stara")), SrvMessage(3, 1, QStringLiteral("Do wycofania"))}, 2);
    Store.SetRead(3, 1, true);
    // One message of each sort: 2 is new, 1 is already stored, 3 is stored and now withdrawn, and
    // 99 was never stored, so its withdrawal counts as nothing. That makes 1, 1, 1.
    const TAppMessages batch{SrvMessage(2, 3, QStringLiteral("Nowa")), SrvMessage(1, 3, QStringLiteral("Zmieniona")), SrvWithdrawn(3, 3),
                             SrvWithdrawn(99, 3)};
    TAppMessageApplyResult r = Store.Apply(batch, 3);
    EXPECT_EQ(std::make_tuple(r.Added, r.Updated, r.Removed), std::make_tuple(1, 1, 1));
    EXPECT_TRUE(r.Changed());
    // The same batch again: 1 and 2 both exist and count as changed although their content is the
    // same, while 3 is already gone, so nothing is removed.
    r = Store.Apply(batch, 3);
    EXPECT_EQ(std::make_tuple(r.Added, r.Updated, r.Removed), std::make_tuple(0, 2, 0));
    EXPECT_EQ(Store.Count(), 2);
    EXPECT_EQ(Store.Revision(), 3);
    EXPECT_GT(Store.LastCheck(), 0);
    // The mark set on message 3 has to go with the message; the count covers the whole table, so a
    // leftover row of any user would show.
    TDbQuery marks(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM wiadomosc_przeczytana"));
    marks.Open();
    EXPECT_EQ(marks.Fields(0).AsInteger(), 0);

    TAppMessageDownload d;
    d.Since = 3;
    d.Revision = 4;
    d.Messages = {SrvMessage(5, 4, QStringLiteral("Piąta"))};
    // Since equals the store's revision, 3, so the download follows on from the stored state and
    // is applied.
    const TAppMessageUpdateResult u = TAppMessageUpdater::ApplyDownload(Store, d);
    EXPECT_EQ(u.Summary(), QStringLiteral("Wiadomości z serwera QEV: nowych 1, zmienionych 0, wycofanych 0."));
    d.Error = QStringLiteral("Pusta odpowiedź serwera QEV (kod HTTP 200).");
    EXPECT_EQ(TAppMessageUpdater::ApplyDownload(Store, d).Summary(),
              QStringLiteral("Wiadomości z serwera QEV: Pusta odpowiedź serwera QEV (kod HTTP 200)."));
}

TEST_F(AppMessageRepositoryTest, AFailedBatchLeavesTheStoreAsItWas)
{
    Store.Apply({SrvMessage(1, 1, QStringLiteral("Jest"))}, 1);
    TAppMessageDownload d;
    d.Since = 1;
    d.Revision = 5;
    // The blank title comes last, after a good message and a withdrawal, so a store that kept the
    // part before the failure would show 2 and lose 1.
    d.Messages = {SrvMessage(2, 5, QStringLiteral("Dobra")), SrvWithdrawn(1, 5), SrvMessage(3, 5, QStringLiteral("   "))};
    const TAppMessageUpdateResult u = TAppMessageUpdater::ApplyDownload(Store, d);
    EXPECT_EQ(u.Error, QStringLiteral("Nie zapisano wiadomości w bazie: Wiadomość 3 z serwera nie ma tytułu."));
    EXPECT_EQ(Ids(Store.List({}, 1)), QList<qint32>{1});
    EXPECT_EQ(Store.Revision(), 1);
}

TEST_F(AppMessageRepositoryTest, AStaleDownloadOnlyRenewsTheCheck)
{
    Store.Apply({SrvMessage(1, 8, QStringLiteral("Jest"))}, 8);
    // The first Apply has already set the check time. Clearing it means that the value found at
    // the end can only come from ApplyDownload.
    TDbQuery clear(Db.Connection(), QStringLiteral("UPDATE wiadomosc_stan SET sprawdzono = NULL"));
    clear.ExecSQL();
    TAppMessageDownload d;
    // The download was asked for from 5 while the store has moved on to 8. Its revision 9 is
    // higher, yet message 2 is not stored and the revision stays at 8, without an error.
    d.Since = 5;
    d.Revision = 9;
    d.Messages = {SrvMessage(2, 9, QStringLiteral("Spóźniona"))};
    const TAppMessageUpdateResult u = TAppMessageUpdater::ApplyDownload(Store, d);
    EXPECT_TRUE(u.Error.isEmpty());
    EXPECT_FALSE(u.Applied.Changed());
    EXPECT_EQ(Store.Count(), 1);
    EXPECT_EQ(Store.Revision(), 8);
    EXPECT_GT(Store.LastCheck(), 0);
}

TEST_F(AppMessageRepositoryTest, SearchIgnoresCaseAndPolishLettersAndNeverTakesWildcards)
{
    Store.Apply({SrvMessage(1, 1, QStringLiteral("Oddział Łódź")), SrvMessage(2, 1, QStringLiteral("Inny"), QStringLiteral("biuro lodz, 50 osób")),
                 SrvMessage(3, 1, QStringLiteral("Warszawa"), QStringLiteral("50% rabatu")),
                 SrvMessage(4, 1, QStringLiteral("Fakturowanie"), {}, QStringLiteral("Sprzedaż"))},
                1);
    EXPECT_EQ(Search(QStringLiteral("ŁÓDŹ")), (QList<qint32>{2, 1}));
    // Each word has to be found: message 3 has 50 but not lodz, message 1 has lodz but not 50, and
    // only message 2 has both.
    EXPECT_EQ(Search(QStringLiteral("50% lodz")), QList<qint32>{2});
    EXPECT_EQ(Search(QStringLiteral("faktur SPRZEDAZ")), QList<qint32>{4});
    // A query of nothing but wildcard characters leaves no word to look for, so it lists
    // everything, as an empty query does.
    EXPECT_EQ(Search(QStringLiteral("%")), (QList<qint32>{4, 3, 2, 1}));
    EXPECT_EQ(Search(QStringLiteral("_ [ ]")).size(), 4);
    // A limit of 0 means no limit; the second "a" is dropped and the order of first appearance is
    // kept.
    EXPECT_EQ(TAppMessageText::SearchWords(QStringLiteral("a b c a d"), 0), (QStringList{"a", "b", "c", "d"}));
    QStringList words;
    for (int i = 1; i <= 25; ++i)
        words << QStringLiteral("w%1").arg(i);
    EXPECT_EQ(TAppMessageText::SearchWords(words.join(u' '), 20), words.mid(0, 20));
    // Words 21 to 25 match nothing, so the search finds what the first 20 find.
    EXPECT_EQ(Search(QStringLiteral("lodz osob biuro 50 inny ro i o d z l b u r s n y , 0 5 zzz1 zzz2 zzz3 zzz4 zzz5")), QList<qint32>{2});
}

TEST_F(AppMessageRepositoryTest, ListsByDayAndReadMarksAndImportantOldestFirst)
{
    const TDateTime day = EncodeDate(2026, 3, 2);
    // The offsets are fractions of a day: 0.01 is about 00:14, 0.99 about 23:46, and 1.0 is
    // midnight, which already belongs to the next day.
    Store.Apply({SrvMessage(1, 1, QStringLiteral("Rano"), {}, {}, day + 0.01, true),
                 SrvMessage(2, 1, QStringLiteral("Wieczór"), {}, {}, day + 0.99, true),
                 SrvMessage(3, 1, QStringLiteral("Dzień przed"), {}, {}, day - 0.5, false),
                 SrvMessage(4, 1, QStringLiteral("Dzień po"), {}, {}, day + 1.0, true)},
                1);
    TAppMessageFilter f;
    // The start is later than the end, but both lie on 2 March. Only the day counts, so the range
    // covers that whole day and takes in messages 1 and 2.
    f.DateFrom = day + 0.5;
    f.DateTo = day + 0.2;
    EXPECT_EQ(Ids(Store.List(f, 1)), (QList<qint32>{2, 1}));
    EXPECT_EQ(Ids(Store.UnreadImportant(1)), (QList<qint32>{1, 2, 4}));
    // Marking twice must neither fail nor count twice: user 1 goes from 4 unread to 3, and user 2
    // keeps 4.
    Store.SetRead(1, 1, true);
    Store.SetRead(1, 1, true);
    EXPECT_EQ(Store.UnreadCount(1), 3);
    EXPECT_EQ(Store.UnreadCount(2), 4);
    f.UnreadOnly = true;
    EXPECT_EQ(Ids(Store.List(f, 1)), QList<qint32>{2});
    TAppMessage m;
    ASSERT_TRUE(Store.Find(1, 1, m));
    EXPECT_TRUE(m.Read);
    EXPECT_TRUE(m.Important);
    Store.SetRead(1, 1, false);
    EXPECT_EQ(Store.UnreadCount(1), 4);
    // m still holds message 1 from the earlier call; a failed Find resets it, so the caller does
    // not go on with old data.
    EXPECT_FALSE(Store.Find(77, 1, m));
    EXPECT_EQ(m.Id, 0);
}

TEST_F(AppMessageRepositoryTest, ProductsShareReadMarksButNotMessages)
{
    TAppMessageRepository other(&Db.Connection(), QStringLiteral("INNY"));
    Store.Apply({SrvMessage(1, 1, QStringLiteral("Nasza"), QStringLiteral("treść"))}, 1);
    other.Apply({SrvMessage(1, 1, QStringLiteral("Ich"))}, 1);
    // The mark is set through Store, yet the other product's Find sees it below: a mark belongs to
    // a user and an id, not to a product.
    Store.SetRead(1, 7, true);
    Store.Apply({SrvWithdrawn(1, 2)}, 2);
    EXPECT_EQ(Store.Count(), 0);
    TAppMessage m;
    ASSERT_TRUE(other.Find(1, 7, m));
    EXPECT_TRUE(m.Read); // the other product still has the id, so the mark stays
    EXPECT_EQ(m.Title, QStringLiteral("Ich"));
    EXPECT_EQ(other.Revision(), 1);
}

TEST_F(AppMessageRepositoryTest, LongTitlesAndCategoriesAreCutToTheirColumns)
{
    Store.Apply({SrvMessage(1, 1, QString(250, u'ą'), {}, QString(60, u'k'))}, 1);
    TAppMessage m;
    ASSERT_TRUE(Store.Find(1, 1, m));
    EXPECT_EQ(m.Title, QString(200, u'ą'));
    EXPECT_EQ(m.Category, QString(50, u'k'));
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT szukaj FROM wiadomosc"));
    q.Open();
    // The search column is built from the values after cutting, 200 and 50 characters, with the
    // letters folded to plain ones. The blank at the end stands before the body, which is empty
    // here.
    EXPECT_EQ(q.Fields(0).AsString(), QString(200, u'a') + u' ' + QString(50, u'k') + u' ');
}
