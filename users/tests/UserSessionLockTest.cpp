/*
 * Drives the per-user session lock through several connections to one test database, so that lock
 * objects inside a single process behave like programs on different computers. Acquire() claims a
 * user and leaves a row in uzytkownik_sesja; a rival's refused call gets the holder's computer and
 * start time from it. Requests to log out or hand over are marks on the holder's row, which the
 * holder must poll with TakeoverRequested() and answer with Release(). CheckLogin() combines these
 * steps for sign-in. A row alone proves nothing, because it can outlive its program.
 */
#include "db/testing/TestDatabase.h"
#include "db/testing/FixedSessionUser.h"
#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/FakeClock.h"
#include "users/uTotp.h"
#include "users/uUserSchema.h"
#include "users/uUserSessionLock.h"
#include "users/uUsers.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kUslProduct = QStringLiteral("QEV_VERBIL");

class UserSessionLockTest : public TTestDatabaseTest {
protected:
    TSignedInAdmin SignedIn;
    // Lock objects that compete need separate connections, so a second one to the same database is
    // opened before each test body.
    void SetUp() override { Second = Db.OpenConnection(); }
    // Being a member of the derived fixture, it is destroyed before the base class and the
    // database kept there.
    std::unique_ptr<TDbConnection> Second;

    static TUser User(qint32 AId, const QString& ALogin, const QString& AName)
    {
        TUser u;
        u.Id = AId;
        u.Login = ALogin;
        u.FullName = AName;
        return u;
    }
    // Counts raw rows, whether or not a live program stands behind them. This is how a test sees a
    // stale row that Sessions() leaves out.
    int RowCount()
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) AS n FROM uzytkownik_sesja"));
        q.Open();
        return q.FieldByName(QStringLiteral("n")).AsInteger();
    }
};

} // namespace

TEST_F(UserSessionLockTest, TwoHoldersOnOneDatabaseExcludeEachOther)
{
    TFakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(8, 15)));
    // The product code is given in lower case with spaces around it, yet must yield the same
    // resource name as kUslProduct. Otherwise two spellings of one program would not exclude each
    // other.
    TUserSessionLock a(&Db.Connection(), QStringLiteral(" qev_verbil "), QStringLiteral("KOMPUTER-A"));
    TUserSessionLock b(Second.get(), kUslProduct, QStringLiteral("KOMPUTER-B"));
    EXPECT_EQ(a.ResourceName(12), b.ResourceName(12));
    EXPECT_TRUE(a.ResourceName(12).startsWith(QStringLiteral("QEV_QEV_VERBIL_")));
    EXPECT_TRUE(a.ResourceName(12).endsWith(QStringLiteral("_Uzytkownik_12")));
    EXPECT_EQ(QFileInfo(a.LockFileName(12)).absolutePath(), QFileInfo(Db.FileName()).absolutePath());

    TUserSessionInfo info;
    EXPECT_TRUE(a.Acquire(12, info));
    EXPECT_EQ(a.UserId(), 12);
    EXPECT_TRUE(a.Acquire(12, info)) << "the lock is already this object's";
    // A refused Acquire() still fills info, with the data of the holder rather than of the caller.
    // The start time is kept in UTC, so the local Now() is converted before comparing; 1e-6 of a
    // day is about 0.09 s.
    EXPECT_FALSE(b.Acquire(12, info));
    EXPECT_EQ(info.ComputerName, QStringLiteral("KOMPUTER-A"));
    EXPECT_NEAR(info.StartedAt, LocalToUtcDateTime(Now()), 1e-6);
    EXPECT_TRUE(b.IsActive(12));
    EXPECT_FALSE(b.IsActive(13));
    EXPECT_TRUE(b.Acquire(13, info)) << "another user is free";

    a.Release();
    // Zero means that no user is held, which is why Acquire() rejects 0 as a user id further down.
    EXPECT_EQ(a.UserId(), 0);
    EXPECT_FALSE(b.IsActive(12));
    EXPECT_TRUE(b.Acquire(12, info)) << "moves b's lock from 13 to 12";
    EXPECT_EQ(b.SessionInfo(12).ComputerName, QStringLiteral("KOMPUTER-B"));
    EXPECT_TRUE(b.SessionInfo(13).ComputerName.isEmpty());
    EXPECT_TRUE(a.Acquire(13, info)) << "b gave 13 up when it took 12";
    // One object holds one user at a time, so after the swap there are two rows: a with 13 and b
    // with 12. The row of b's earlier hold on 13 must not remain as a third.
    EXPECT_EQ(RowCount(), 2);

    try {
        a.Acquire(0, info);
        FAIL();
    } catch (const EUserSessionLock& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nieprawidłowy identyfikator użytkownika: 0."));
    }
    EXPECT_THROW(TUserSessionLock(nullptr, kUslProduct), EUserSessionLock);
    try {
        // A product code of spaces counts as missing, since trimming leaves nothing to build the
        // resource name from.
        TUserSessionLock(&Db.Connection(), QStringLiteral("  "));
        FAIL();
    } catch (const EUserSessionLock& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nie podano kodu programu (produktu)."));
    }
}

TEST_F(UserSessionLockTest, ProgramThatEndedWithoutReleaseLeavesNoLock)
{
    TUserSessionInfo info;
    {
        auto crashed = std::make_unique<TUserSessionLock>(Second.get(), kUslProduct, QStringLiteral("STARY"));
        ASSERT_TRUE(crashed->Acquire(7, info));
        // Its database connection and lock file end as with a crash: the row stays behind.
        Second->Close();
        // Destroying the object after its connection has closed matters: the destructor can no
        // longer remove the row, as after a sudden end of the program.
        crashed.reset();
    }
    EXPECT_EQ(RowCount(), 1);
    TUserSessionLock admin(&Db.Connection(), kUslProduct, QStringLiteral("ADMIN"));
    EXPECT_TRUE(admin.Sessions().isEmpty()) << "a stale row is hidden";
    EXPECT_TRUE(admin.Acquire(7, info));
    EXPECT_EQ(admin.SessionInfo(7).ComputerName, QStringLiteral("ADMIN"));
    // Acquire() takes the stale row's place instead of adding a second one for user 7, so the
    // count stays at 1.
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(UserSessionLockTest, SessionsListsActiveOnesSortedByName)
{
    // The listing takes logins and full names from uzytkownik, so this test has to create the user
    // tables first.
    RegisterUserMigrations();
    QString error;
    ASSERT_TRUE(TDbMigrator::Global().MigrateModule(Db.Connection(), UserMigrationModule, error)) << error.toStdString();
    // The names cover the sorting cases: an empty one falls back to the login adam, ' ewa ' is
    // trimmed, and ewa and Ewa differ only in case. Plain code order would put Ewa before adam, so
    // the expected list also rules that out.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO uzytkownik (id, login, imie_nazwisko, skrot_hasla) VALUES (1, 'zofia', 'Żaneta', 'x'), "
                                           "(2, 'adam', '', 'x'), (3, 'ewa', ' ewa ', 'x'), (4, 'ewa2', 'Ewa', 'x')"));
    // Each lock object can hold just one user, so four active sessions take four objects, each on
    // its own connection.
    TUserSessionLock own(&Db.Connection(), kUslProduct, QStringLiteral("TU"));
    TUserSessionLock other(Second.get(), kUslProduct, QStringLiteral("TAM"));
    auto third = Db.OpenConnection();
    TUserSessionLock more(third.get(), kUslProduct, QStringLiteral("TAM2"));
    auto fourth = Db.OpenConnection();
    TUserSessionLock noName(fourth.get(), kUslProduct, QStringLiteral("TAM3"));
    TUserSessionInfo info;
    ASSERT_TRUE(own.Acquire(4, info));
    ASSERT_TRUE(other.Acquire(1, info));
    ASSERT_TRUE(more.Acquire(3, info));
    ASSERT_TRUE(noName.Acquire(2, info));
    // The asker need not hold the user concerned: other holds user 1 and marks the row of user 3,
    // which belongs to more.
    ASSERT_TRUE(other.RequestLogout(3, QStringLiteral("Administrator")));

    const auto sessions = own.Sessions();
    ASSERT_EQ(sessions.size(), 4);
    QStringList names;
    for (const auto& s : sessions)
        names << QStringLiteral("%1:%2").arg(s.UserId).arg(s.UserName);
    EXPECT_EQ(names, QStringList({QStringLiteral("2:adam"), QStringLiteral("3:ewa"), QStringLiteral("4:Ewa"), QStringLiteral("1:Żaneta")}));
    // Index 2 is user 4, held by the very object that was asked for the list. IsCurrent is
    // relative to that object.
    EXPECT_TRUE(sessions[2].IsCurrent);
    EXPECT_FALSE(sessions[0].IsCurrent);
    EXPECT_TRUE(sessions[1].LogoutRequested);
    EXPECT_EQ(sessions[3].ComputerName, QStringLiteral("TAM"));
    EXPECT_EQ(sessions[3].Login, QStringLiteral("zofia"));
}

TEST_F(UserSessionLockTest, RequestsMarkTheHolderRowWithCutTexts)
{
    const QString longComputer(140, QLatin1Char('K'));
    TUserSessionLock holder(&Db.Connection(), kUslProduct, QStringLiteral("A"));
    TUserSessionLock asker(Second.get(), kUslProduct, longComputer);
    TUserSessionInfo info;
    EXPECT_FALSE(holder.TakeoverRequested(info)) << "no lock held, no question asked";
    EXPECT_FALSE(asker.RequestLogout(5, QStringLiteral("Admin"))) << "no row";
    ASSERT_TRUE(holder.Acquire(5, info));
    EXPECT_FALSE(holder.TakeoverRequested(info));
    // Trimming comes before cutting: 120 letters after two spaces give exactly 100 letters.
    // Cutting first would leave only 98.
    EXPECT_TRUE(asker.RequestLogout(5, QStringLiteral("  ") + QString(120, QLatin1Char('a'))));
    ASSERT_TRUE(holder.TakeoverRequested(info));
    EXPECT_EQ(info.ComputerName, QString(128, QLatin1Char('K')));
    EXPECT_EQ(info.RequestedBy, QString(100, QLatin1Char('a')));
    EXPECT_GT(info.StartedAt, 0);
    // A takeover request overwrites the earlier logout request and clears its name. An empty
    // RequestedBy therefore tells the holder that a newcomer wants the session, not that someone
    // ordered a logout.
    EXPECT_TRUE(asker.RequestTakeover(5));
    ASSERT_TRUE(holder.TakeoverRequested(info));
    EXPECT_TRUE(info.RequestedBy.isEmpty());
}

TEST_F(UserSessionLockTest, CheckLoginRefusesOrTakesTheSessionOver)
{
    TFakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(8, 15)));
    const TUser jan = User(12, QStringLiteral("jan"), QStringLiteral("Jan Kowalski"));
    TUserSessionLock holder(&Db.Connection(), kUslProduct, QStringLiteral("KOMPUTER-A"));
    TUserSessionLock newcomer(Second.get(), kUslProduct, QStringLiteral("KOMPUTER-B"));
    QString message;
    ASSERT_TRUE(holder.CheckLogin(jan, message));
    EXPECT_TRUE(message.isEmpty());

    // Without a confirmation function the sign-in is refused with the place of the other session.
    EXPECT_FALSE(newcomer.CheckLogin(jan, message));
    // The text shows local time although the row keeps UTC. Comparing with Now() works because the
    // fake clock has not moved since the holder signed in.
    const QString place = QStringLiteral(" na komputerze KOMPUTER-A od ") + DateTimeToText(Now());
    EXPECT_EQ(message, QStringLiteral("Użytkownik ") + jan.DisplayName() + QStringLiteral(" jest już zalogowany w programie") + place
                           + QStringLiteral(". Zamknij tamten program albo zaloguj się jako inny użytkownik."));

    // A confirmed takeover: the holder notices the request during the wait and lets go.
    QString asked;
    newcomer.SetConfirmTakeoverFunc([&asked](const QString& AQuestion) {
        asked = AQuestion;
        return true;
    });
    int rounds = 0;
    // The wait procedure runs repeatedly while newcomer waits, so it can play the holder's program
    // here. It ignores the first round and releases in the second; rounds staying at 2 shows that
    // the wait ends as soon as the lock is free.
    newcomer.SetWaitProc([&] {
        ++rounds;
        TUserSessionInfo request;
        if (rounds == 2 && holder.TakeoverRequested(request)) {
            EXPECT_EQ(request.ComputerName, QStringLiteral("KOMPUTER-B"));
            holder.Release();
        }
    });
    EXPECT_TRUE(newcomer.CheckLogin(jan, message));
    EXPECT_EQ(asked, QStringLiteral("Użytkownik ") + jan.DisplayName() + QStringLiteral(" jest już zalogowany w programie") + place
                         + QStringLiteral(".\r\n\r\nWylogować tamtą sesję i zalogować się tutaj? Zmiany niezapisane w oknach "
                                          "otwartych w tamtym programie mogą zostać utracone."));
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(newcomer.UserId(), 12);
    TUserSessionInfo info;
    EXPECT_FALSE(newcomer.TakeoverRequested(info)) << "a fresh row without a request";

    // A holder that does not answer: the wait ends and the sign-in is refused.
    newcomer.SetWaitProc({});
    holder.SetConfirmTakeoverFunc([](const QString&) { return true; });
    // The roles are now swapped: newcomer has the session and nobody polls for it, so the whole
    // wait passes. Half a second keeps the test short.
    holder.SetTakeoverWaitMs(500);
    EXPECT_FALSE(holder.CheckLogin(jan, message));
    EXPECT_EQ(message, QStringLiteral("Tamten program nie odpowiada (np. trwa w nim długa operacja). Wyloguje się, gdy tylko "
                                      "odpowie - spróbuj zalogować się ponownie za chwilę."));
    EXPECT_TRUE(newcomer.TakeoverRequested(info)) << "the mark stays until the holder answers";

    // A check that fails does not block the sign-in.
    TUser nobody = User(0, QStringLiteral("x"), QString());
    // Acquire() throws for id 0, but CheckLogin() lets the user in and clears the message left by
    // the previous refusal.
    EXPECT_TRUE(holder.CheckLogin(nobody, message));
    EXPECT_TRUE(message.isEmpty());
}

TEST(UserSessionLockTextTest, PlaceIsLeftOutWithoutAComputer)
{
    EXPECT_EQ(TUserSessionLock::BusyMessage(QStringLiteral("Jan"), TUserSessionInfo()),
              QStringLiteral("Użytkownik Jan jest już zalogowany w programie. Zamknij tamten program albo zaloguj się jako inny użytkownik."));
    // With a computer name but no start time, the place ends after the name and the part with the
    // time is dropped.
    TUserSessionInfo noStart;
    noStart.ComputerName = QStringLiteral("PC");
    EXPECT_TRUE(TUserSessionLock::TakeoverQuestion(QStringLiteral("Jan"), noStart)
                    .startsWith(QStringLiteral("Użytkownik Jan jest już zalogowany w programie na komputerze PC.\r\n\r\n")));
}
