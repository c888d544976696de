/*
 * Exercises the user repository against a migrated SQLite database: schema steps, saving and
 * deleting users and roles, password and remembered sign-ins, and the rights asked of the session
 * user. Each test has its own database and a fixed clock, so ids count from 1 and times compare
 * exactly. The fixture changes process-wide state (hash iterations, environment, session user,
 * parameter check) and clears or restores it afterwards. Writes run as an administrator until a
 * test installs someone else. Results are read back through the repository or straight from the
 * tables, which also shows rows the repository does not return.
 */
#include "users/uPasswordHash.h"
#include "db/testing/FixedSessionUser.h"
#include "platform/testing/MessageOf.h"
#include "users/uUserRepository.h"
#include "users/uUserSchema.h"
#include "users/uAppUser.h"

#include "db/uSessionUser.h"
#include "ui/drafts/uDocumentDraftSchema.h"

#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uDbParamCheck.h"
#include "db/uLogger.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Gives the first column of the first row. A query without rows yields an invalid QVariant, whose
// isNull() is true, so callers cannot tell a missing row from a NULL value.
QVariant RepoScalar(TDbConnection& c, const QString& ASql)
{
    TDbQuery q(c, ASql);
    q.Open();
    return q.Eof() ? QVariant() : q.Fields(0).Value();
}

// No row and NULL both read as 0, so an expected 0 does not prove that a row exists.
int RepoCount(TDbConnection& c, const QString& ASql)
{
    return RepoScalar(c, ASql).toInt();
}

// The users' steps are registered before the test database is built and migrated.
struct TUserStepsRegistered {
    TUserStepsRegistered() { RegisterUserMigrations(); }
};

// A migrated SQLite database with fast password hashes, a fixed clock and no configured admin password.
class UserRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSavedIterations = PasswordHashIterations;
        // Tests hash passwords many times, so the count is kept low. OldHashesAreReplacedAtSignIn
        // raises it again for itself, and TearDown restores the value saved above in either case.
        PasswordHashIterations = 1000;
        // A value inherited from the machine's environment would replace the built-in admin
        // password and break the tests that sign in with it.
        qunsetenv("QEV_ADMIN_INITIAL_PASSWORD");
        Db = &Base.Connection();
        Repo = std::make_unique<TUserRepository>(Db);
        // The accounts are set up by an administrator; a test that asks for less signs in someone else.
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
        // Every statement of the repository must bind all of its parameters.
        FCheckWasOn = IsParamCheckInstalled();
        // The earlier state is read before this call, so TearDown removes the check only when this
        // fixture was the one to install it.
        InstallParamCheck();
    }
    void TearDown() override
    {
        // The session user is global and would otherwise still be there when the next test starts.
        SetSessionUser(nullptr);
        if (!FCheckWasOn) RemoveParamCheck();
        // Released while Base is still alive, because the repository works on a connection that
        // Base owns.
        Repo.reset();
        PasswordHashIterations = FSavedIterations;
        qunsetenv("QEV_ADMIN_INITIAL_PASSWORD");
    }

    // Goes through Save, so the login and session-rights checks apply and the returned copy
    // carries the id Save has filled in. ARights are not set: a test that needs rights, roles or
    // companies builds its own TUser.
    TUser NewUser(const QString& ALogin, bool AAdmin = false, const QString& APassword = QStringLiteral("haslo"))
    {
        TUser u;
        u.Clear();
        u.Login = ALogin;
        u.IsAdmin = AAdmin;
        u.SetPassword(APassword);
        Repo->Save(u);
        return u;
    }

    // Builds a role with rights on one function code. The returned copy carries its new id, which
    // tests put into RoleIds or CompanyRoles.
    TUserRole NewRole(const QString& AName, const QString& ACode, TUserPermissions ARights, bool AActive = true)
    {
        TUserRole r;
        r.Clear();
        r.Name = AName;
        r.IsActive = AActive;
        SetFunctionPermissions(r.Permissions, ACode, ARights);
        Repo->SaveRole(r);
        return r;
    }

    // Members are built in declaration order, so Steps must stay above Base: the other way round,
    // the database would be migrated before the users' steps are known. Clock also stands above
    // Base and is fixed by the time the database is made.
    TUserStepsRegistered Steps;
    TFakeClock Clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    TTestDatabase Base;
    TTempDir Temp;
    // Points into Base and is not owned here; it is set only in SetUp.
    TDbConnection* Db = nullptr;
    std::unique_ptr<TUserRepository> Repo;

private:
    qint32 FSavedIterations = 0;
    bool FCheckWasOn = false;
};

} // namespace

// ---- schema ----

TEST_F(UserRepositoryTest, MigratingTwiceLeavesTheLastStepAndAllTables)
{
    // The fixture migrated once; a second run on another connection reads the version table again.
    auto second = Base.OpenConnection();
    QString error;
    // Nothing is left to run, and that has to count as success, not as an error.
    ASSERT_TRUE(TDbMigrator::Global().MigrateModule(*second, UserMigrationModule, error)) << error.toStdString();
    // CreateSchema on a finished schema must change nothing; the counts below are taken after it.
    TUserRepository(second.get()).CreateSchema();
    // The row count and the highest version both equal the last step, so each step is recorded
    // once and the second run added no row.
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Uzytkownicy'")), UserMigrationLastVersion);
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = 'Uzytkownicy'")), UserMigrationLastVersion);
    EXPECT_EQ(TDbMigrator::Global().CurrentVersion(*Db, UserMigrationModule), UserMigrationLastVersion);
    const QStringList tables{"uzytkownik", "uzytkownik_uprawnienie", "rola", "rola_uprawnienie", "uzytkownik_rola",
                             "uzytkownik_zapamietanie", "uzytkownik_firma", "uzytkownik_rola_firma", "uzytkownik_totp",
                             "uzytkownik_totp_kod", "uzytkownik_totp_zaufane", "uzytkownik_ustawienie"};
    for (const QString& t : tables) EXPECT_TRUE(TableExists(*Db, t)) << t.toStdString();
    // Counting by name gives 5 only when all five listed indexes exist.
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                            "('ix_uzytkownik_rola_rola', 'ix_uzytkownik_zapamietanie_uzytk', "
                                            "'ix_uzytkownik_rola_firma_rola', 'ix_uzytkownik_totp_kod_uzytk', "
                                            "'ix_uzytkownik_totp_zauf_uzytk')")),
              5);
    EXPECT_TRUE(Repo->SchemaExists());
    // SQLite keeps the CREATE statement as text, so the column definitions can be checked
    // literally, including the AUTOINCREMENT that keeps ids from being reused.
    const QString ddl =
        RepoScalar(*Db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'uzytkownik_zapamietanie'")).toString();
    EXPECT_TRUE(ddl.contains(QStringLiteral("id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"))) << ddl.toStdString();
    EXPECT_TRUE(ddl.contains(QStringLiteral("selektor VARCHAR(32) NOT NULL"))) << ddl.toStdString();
}

TEST_F(UserRepositoryTest, TablesMadeBeforeTheVersionRecordAreKeptAndUpgraded)
{
    TTempDir dir;
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(dir.FilePath(QStringLiteral("stara.db")));
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    // The user table is made by hand without skala_okien and without any version record. The
    // migration has to add the column and keep the row.
    c.ExecSQL(QStringLiteral("CREATE TABLE uzytkownik (id INTEGER NOT NULL PRIMARY KEY, login VARCHAR(50) NOT NULL, "
                             "imie_nazwisko VARCHAR(100), email VARCHAR(100), skrot_hasla VARCHAR(128) NOT NULL, "
                             "administrator SMALLINT DEFAULT 0 NOT NULL, aktywny SMALLINT DEFAULT 1 NOT NULL, "
                             "wymagana_zmiana_hasla SMALLINT DEFAULT 0 NOT NULL, uwagi VARCHAR(1000), data_utworzenia "
                             "TIMESTAMP, data_modyfikacji TIMESTAMP, data_ostatniego_logowania TIMESTAMP)"));
    // The digest is in the form used before pbkdf2 hashes. Signing in at the end of the test
    // proves that such accounts survive the upgrade.
    c.ExecSQL(QStringLiteral("INSERT INTO uzytkownik (id, login, skrot_hasla) VALUES (1, 'stary', "
                             "'0cc175b9c0f1b6a831c399e269772661')"));
    // Old grants are kept: created by the first step, they get the send and receive rights of step 6.
    CreateUserTablesV1(c);
    // The first step meets a user table that already exists; it must leave it alone and still
    // create the table that is missing.
    EXPECT_TRUE(TableExists(c, QStringLiteral("uzytkownik_uprawnienie")));
    // Three grants cover the cases of the upgrade: A may view and add, B may view and edit, C may
    // only view.
    c.ExecSQL(QStringLiteral("INSERT INTO uzytkownik_uprawnienie (id_uzytkownik, kod_funkcji, podglad, dodawanie) "
                             "VALUES (1, 'A', 1, 1)"));
    c.ExecSQL(QStringLiteral("INSERT INTO uzytkownik_uprawnienie (id_uzytkownik, kod_funkcji, podglad, edycja) "
                             "VALUES (1, 'B', 1, 1)"));
    c.ExecSQL(QStringLiteral("INSERT INTO uzytkownik_uprawnienie (id_uzytkownik, kod_funkcji, podglad) VALUES (1, 'C', 1)"));

    QString error;
    // No version is recorded although the tables of the first step are there, so the steps must
    // cope with tables that already exist.
    ASSERT_TRUE(TDbMigrator::Global().MigrateModule(c, UserMigrationModule, error)) << error.toStdString();
    EXPECT_EQ(TDbMigrator::Global().CurrentVersion(c, UserMigrationModule), UserMigrationLastVersion);
    // The existing account gets a scale of 100 from the upgrade, while a newly created default
    // admin has 0.
    EXPECT_EQ(RepoCount(c, QStringLiteral("SELECT skala_okien FROM uzytkownik WHERE id = 1")), 100);
    // The right to add or to edit brings both sending and receiving; viewing alone brings neither.
    const struct {
        const char* Code;
        int Send, Receive;
    } rows[] = {{"A", 1, 1}, {"B", 1, 1}, {"C", 0, 0}};
    for (const auto& r : rows) {
        const QString where = QStringLiteral(" FROM uzytkownik_uprawnienie WHERE kod_funkcji = '%1'").arg(QLatin1String(r.Code));
        EXPECT_EQ(RepoCount(c, QStringLiteral("SELECT wysylanie") + where), r.Send) << r.Code;
        EXPECT_EQ(RepoCount(c, QStringLiteral("SELECT pobieranie") + where), r.Receive) << r.Code;
    }
    // The old user signs in and his grants arrive with the new rights.
    TUserRepository repo(&c);
    TUser u;
    // The row holds 'stary' and the sign-in uses 'STARY', so the lookup must ignore letter case.
    ASSERT_EQ(repo.Authenticate(QStringLiteral("STARY"), QStringLiteral("a"), u), lrSuccess);
    // The grant was stored under 'A' and is asked for as 'a'. upView and upAdd come from the
    // inserted row, upSend and upReceive from the upgrade.
    EXPECT_EQ(GetFunctionPermissions(u.Permissions, QStringLiteral("a")), TUserPermissions({upView, upAdd, upSend, upReceive}));
    EXPECT_EQ(u.WindowScale, 100);
}

// ---- users ----

TEST_F(UserRepositoryTest, DefaultAdminIsCreatedOnceAndMustChangeThePassword)
{
    EXPECT_TRUE(Repo->EnsureDefaultAdmin());
    // The second call finds an account, reports that it created nothing, and leaves the count at
    // 1.
    EXPECT_FALSE(Repo->EnsureDefaultAdmin());
    EXPECT_EQ(Repo->UserCount(), 1);
    TUser admin;
    ASSERT_TRUE(Repo->FindByLogin(QStringLiteral("ADMIN"), admin));
    EXPECT_EQ(admin.Login, QStringLiteral("Admin"));
    EXPECT_EQ(admin.FullName, QStringLiteral("Administrator"));
    EXPECT_TRUE(admin.IsAdmin);
    EXPECT_TRUE(admin.IsActive);
    EXPECT_TRUE(admin.MustChangePassword);
    EXPECT_EQ(admin.WindowScale, 0);
    TUser signedIn;
    // The login is trimmed and compared without regard to case, so " admin " finds "Admin".
    EXPECT_EQ(Repo->Authenticate(QStringLiteral(" admin "), QStringLiteral("QWLRoxen"), signedIn), lrSuccess);
    // The duty to change the password must reach the caller in the signed-in copy, not only stand
    // in the table.
    EXPECT_TRUE(signedIn.MustChangePassword);
}

TEST_F(UserRepositoryTest, DefaultAdminTakesTheConfiguredInitialPassword)
{
    // The variable has to be set before EnsureDefaultAdmin, which is the call that takes the
    // password from it.
    qputenv("QEV_ADMIN_INITIAL_PASSWORD", "Inne-Haslo-1");
    ASSERT_TRUE(Repo->EnsureDefaultAdmin());
    TUser u;
    // A configured password replaces the built-in one; the two must not both open the account.
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("Admin"), QStringLiteral("QWLRoxen"), u), lrWrongPassword);
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("Admin"), QStringLiteral("Inne-Haslo-1"), u), lrSuccess);
}

TEST_F(UserRepositoryTest, SaveRefusesTakenLoginsAndKeepsStoredDates)
{
    TUser a = NewUser(QStringLiteral("Jan"));
    // The fixture creates no account of its own, so the first saved user gets id 1.
    EXPECT_EQ(a.Id, 1);
    // Empty texts are stored as empty strings, zero dates as NULL.
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM uzytkownik WHERE email = '' AND uwagi = '' AND "
                                            "imie_nazwisko = '' AND data_ostatniego_logowania IS NULL")),
              1);
    TUser b;
    b.Clear();
    // After trimming, "jAN" differs from the stored "Jan" only in case and is refused. The message
    // quotes the new spelling, without the outer spaces.
    b.Login = QStringLiteral("  jAN ");
    b.SetPassword(QStringLiteral("x"));
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->Save(b); }), QString::fromUtf8("Login \"jAN\" ma już inny użytkownik."));
    EXPECT_EQ(Repo->UserCount(), 1);

    // A new user keeps a creation time it carries; an existing one keeps the stored ones.
    TUser c;
    c.Clear();
    c.Login = QStringLiteral("ewa");
    c.SetPassword(QStringLiteral("x"));
    c.CreatedAt = EncodeDate(2020, 1, 2);
    Repo->Save(c);
    EXPECT_EQ(c.Id, 2);
    EXPECT_EQ(c.CreatedAt, EncodeDate(2020, 1, 2));
    // Both dates are altered on purpose: an update must ignore them, so that an old copy of a user
    // cannot overwrite what the table holds. CreatedAt stays at 2020-01-02 and LastLoginAt at 0,
    // because this user has never signed in.
    c.CreatedAt = EncodeDate(2024, 5, 5);
    c.LastLoginAt = EncodeDate(2024, 5, 5);
    c.FullName = QStringLiteral("  Ewa   Nowak ");
    // Without this step ModifiedAt would equal the time of the first save, and the check below
    // could not tell whether the second save had set it.
    Clock.AdvanceDays(1);
    Repo->Save(c);
    TUser stored;
    ASSERT_TRUE(Repo->FindById(c.Id, stored));
    EXPECT_EQ(stored.CreatedAt, EncodeDate(2020, 1, 2));
    EXPECT_EQ(stored.LastLoginAt, 0);
    // Outer spaces are trimmed and inner runs shrink to one: "  Ewa   Nowak " becomes "Ewa Nowak".
    EXPECT_EQ(stored.FullName, QStringLiteral("Ewa Nowak"));
    EXPECT_DOUBLE_EQ(stored.ModifiedAt, Now());

    const QString invalid = MessageOf<EUserError>([&] {
        // The bad address goes into a copy, so c stays a valid user.
        TUser x = c;
        x.Email = QStringLiteral("zly adres@x");
        Repo->Save(x);
    });
    EXPECT_EQ(invalid, QString::fromUtf8("Nieprawidłowy adres e-mail."));
}

TEST_F(UserRepositoryTest, TheOnlyActiveAdministratorStays)
{
    TUser admin = NewUser(QStringLiteral("szef"), true);
    const QString msg =
        QString::fromUtf8("To jedyny aktywny administrator - nie można go wyłączyć ani odebrać mu uprawnień administratora.");
    // The last active administrator can be lost in two ways through Save, by clearing IsAdmin or
    // IsActive. Each is tried alone on a copy of the same user, and both must give the same
    // message.
    TUser demoted = admin;
    demoted.IsAdmin = false;
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->Save(demoted); }), msg);
    TUser off = admin;
    off.IsActive = false;
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->Save(off); }), msg);
    // Deletion is the third way and has its own wording.
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->Delete(admin.Id); }), QString::fromUtf8("Nie można usunąć jedynego aktywnego administratora."));

    NewUser(QStringLiteral("zastepca"), true);
    // The same object that was refused above now passes, because a second active administrator
    // exists. MessageOf returns an empty string when nothing is thrown.
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->Save(demoted); }), QString());
    TUser stored;
    ASSERT_TRUE(Repo->FindById(admin.Id, stored));
    EXPECT_FALSE(stored.IsAdmin);
}

TEST_F(UserRepositoryTest, RightsLinksAndRolesRoundTrip)
{
    RegisterAppFunction(QStringLiteral("REPO_FAKTURY"), QString(), QString(), {upView, upAdd, upEdit, upDelete, upPrint, upSend});
    // The code is written in lower case here and in upper case for the other roles. All must mean
    // the same function, or the combined rights below would miss upAdd.
    const TUserRole global = NewRole(QStringLiteral("Sprzedaż"), QStringLiteral("repo_faktury"), {upAdd});
    const TUserRole inCompany = NewRole(QStringLiteral("Wysyłka"), QStringLiteral("REPO_FAKTURY"), {upSend});
    const TUserRole inactive = NewRole(QStringLiteral("Stara"), QStringLiteral("REPO_FAKTURY"), {upDelete}, false);

    TUser u;
    u.Clear();
    u.Login = QStringLiteral("anna");
    u.SetPassword(QStringLiteral("x"));
    SetFunctionPermissions(u.Permissions, QStringLiteral("repo_faktury"), {upPrint});
    // One role is listed twice and the order is not by id; what is read back is sorted and free of
    // repeats.
    u.RoleIds = {inactive.Id, global.Id, global.Id};
    u.CompanyIds = {7, 3};
    // This role applies in company 7 only, so its upSend must stay out of the rights until that
    // company is chosen.
    u.CompanyRoles = {{7, inCompany.Id}};
    u.WindowScale = 125;
    Repo->Save(u);

    TUser s;
    ASSERT_TRUE(Repo->FindById(u.Id, s));
    // Only upPrint was granted. upView is added with it, since a right on a function includes
    // seeing it.
    EXPECT_EQ(s.Permissions, TFunctionPermissions({{QStringLiteral("REPO_FAKTURY"), {upView, upPrint}}}));
    EXPECT_EQ(s.RoleIds, TUserRoleIds({global.Id, inactive.Id}));
    EXPECT_EQ(s.CompanyIds, TUserRoleIds({3, 7}));
    EXPECT_EQ(s.CompanyRoles, TUserCompanyRoles({{7, inCompany.Id}}));
    EXPECT_EQ(s.WindowScale, 125);
    // 0 means that no company has been applied to the loaded rights yet.
    EXPECT_EQ(s.PermissionsCompanyId, 0);
    // Own rights give upView and upPrint, the global role adds upAdd. The upDelete of the inactive
    // role does not count, although the role is still linked.
    EXPECT_EQ(s.PermissionsFor(QStringLiteral("REPO_FAKTURY")), TUserPermissions({upView, upAdd, upPrint}));
    // Choosing company 7 adds the role held there, and with it upSend.
    Repo->ApplyCompany(s, 7);
    EXPECT_EQ(s.PermissionsFor(QStringLiteral("REPO_FAKTURY")), TUserPermissions({upView, upAdd, upPrint, upSend}));

    // Roles are sorted by name; active only leaves out the inactive one.
    const TUserRoles all = Repo->GetRoles(false);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0).Name, QStringLiteral("Sprzedaż"));
    EXPECT_EQ(all.at(1).Name, QStringLiteral("Stara"));
    EXPECT_EQ(Repo->GetRoles(true).size(), 2);

    // A role that vanished meanwhile makes Save fail and write nothing.
    TUser bad = s;
    bad.RoleIds = {99};
    // The note is a probe: had the user row been written before the missing role was noticed, the
    // changed text would be found afterwards.
    bad.Notes = QStringLiteral("zmiana");
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->Save(bad); }), QString::fromUtf8("Rola o identyfikatorze 99 nie istnieje - mogła zostać usunięta."));
    TUser again;
    ASSERT_TRUE(Repo->FindById(u.Id, again));
    EXPECT_TRUE(again.Notes.isEmpty());
    EXPECT_EQ(again.RoleIds, s.RoleIds);

    // A role given in one company only cannot be deleted.
    TUser b;
    b.Clear();
    b.Login = QStringLiteral("Bartek");
    b.FullName = QStringLiteral("Bartosz Lis");
    b.SetPassword(QStringLiteral("x"));
    // Company 2 is the only place where this user holds the role, so the deletion check has to
    // look at the company links as well as at the global ones.
    b.CompanyRoles = {{2, inCompany.Id}};
    Repo->Save(b);
    // A user without a full name is listed by login, "anna"; one with a name as "Bartosz Lis
    // (Bartek)".
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->DeleteRole(inCompany.Id); }),
              QString::fromUtf8("Rolę \"Wysyłka\" mają użytkownicy: anna, Bartosz Lis (Bartek). Odbierz ją użytkownikom albo "
                                "oznacz rolę jako nieaktywną."));
    // Deleting an id that does not exist is silently accepted.
    Repo->DeleteRole(9999);
    const TUserRole spare = NewRole(QStringLiteral("Zbędna"), QStringLiteral("REPO_FAKTURY"), {upView});
    Repo->DeleteRole(spare.Id);
    TUserRole gone;
    EXPECT_FALSE(Repo->FindRole(spare.Id, gone));
    // The rights of a role go with it, leaving no rows that point to a missing role.
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM rola_uprawnienie WHERE id_rola = %1").arg(spare.Id)), 0);

    TUserRole dup;
    dup.Clear();
    // Role names follow the same rule as logins: trimmed, then compared without regard to case.
    dup.Name = QStringLiteral(" sprzedaż ");
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->SaveRole(dup); }), QString::fromUtf8("Rola \"sprzedaż\" już istnieje."));
}

TEST_F(UserRepositoryTest, GetUsersSortsByLoginWithoutRegardToCase)
{
    NewUser(QStringLiteral("zenon"));
    NewUser(QStringLiteral("Adam"));
    TUser off = NewUser(QStringLiteral("bogdan"));
    // Switching the account off keeps it in the full list of 3 but takes it out of the list of
    // active ones, which has 2.
    off.IsActive = false;
    Repo->Save(off);
    const TUsers all = Repo->GetUsers(false);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0).Login, QStringLiteral("Adam"));
    EXPECT_EQ(all.at(1).Login, QStringLiteral("bogdan"));
    EXPECT_EQ(all.at(2).Login, QStringLiteral("zenon"));
    EXPECT_EQ(Repo->GetUsers(true).size(), 2);
}

TEST_F(UserRepositoryTest, PasswordScaleAndDeletion)
{
    // The administrator takes id 1 and kasia id 2. The usage checks below compare with the literal
    // 2, so the order of these two calls matters.
    NewUser(QStringLiteral("szef"), true);
    TUser u = NewUser(QStringLiteral("kasia"));
    u.MustChangePassword = true;
    Repo->Save(u);
    QString selector, secret;
    // A remembered sign-in is created before the password change, so that there is something for
    // the change to revoke.
    Repo->CreateRememberToken(u.Id, QStringLiteral("PC1"), selector, secret);
    Repo->ChangePassword(u.Id, QStringLiteral("nowe"));
    TUser s;
    ASSERT_TRUE(Repo->FindById(u.Id, s));
    // Setting a new password fulfils the duty to change it, so the flag is cleared along with the
    // write.
    EXPECT_FALSE(s.MustChangePassword);
    EXPECT_TRUE(s.CheckPassword(QStringLiteral("nowe")));
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 0);
    TUser t;
    // A revoked token gets the same answer as an expired one; the caller sees no difference.
    EXPECT_EQ(Repo->AuthenticateToken(selector, secret, QStringLiteral("PC1"), t), lrRememberExpired);

    const int before = RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM uzytkownik_zapamietanie"));
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->ChangePassword(77, QStringLiteral("x")); }),
              QString::fromUtf8("Użytkownik o identyfikatorze 77 nie istnieje."));
    // A refused change for an unknown id must leave the remembered sign-ins of others untouched.
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM uzytkownik_zapamietanie")), before);

    Repo->SetWindowScale(u.Id, 150);
    ASSERT_TRUE(Repo->FindById(u.Id, s));
    EXPECT_EQ(s.WindowScale, 150);
    Repo->SetWindowScale(u.Id, 110);
    // 150 is stored as given, but 110 is not kept and ends up as 0.
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT skala_okien FROM uzytkownik WHERE id = %1").arg(u.Id)), 0);
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->SetWindowScale(77, 100); }), QString::fromUtf8("Użytkownik o identyfikatorze 77 nie istnieje."));

    // Deletion: unknown id does nothing; module data blocks it; otherwise every row goes.
    Repo->Delete(12345);
    // A check returns an empty string when its module has no data of the user; any other text
    // blocks deletion and is shown as the reason.
    TUserRepository::RegisterUsageCheck(QStringLiteral("Faktury"), [](TDbConnection&, qint32 AId) {
        return AId == 2 ? QStringLiteral("wystawił 3 faktury") : QString();
    });
    TUserRepository::RegisterUsageCheck(QStringLiteral("Kasa"), [](TDbConnection&, qint32) { return QString(); });
    TUserRepository::RegisterUsageCheck(QStringLiteral("ZAKUPY"), [](TDbConnection&, qint32) { return QStringLiteral("zakupy"); });
    // Names are compared without regard to case, so this replaces the check registered as
    // "ZAKUPY". Its answer, "zakupy", must therefore be absent from the description below.
    TUserRepository::RegisterUsageCheck(QStringLiteral("zakupy"), [](TDbConnection&, qint32 AId) {
        return AId == 2 ? QStringLiteral("zatwierdził zakup") : QString();
    });
    // The non-empty answers are joined with "; ", and the empty one from "Kasa" leaves no stray
    // separator.
    EXPECT_EQ(Repo->UsageDescription(2), QStringLiteral("wystawił 3 faktury; zatwierdził zakup"));
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->Delete(2); }),
              QString::fromUtf8("Nie można usunąć użytkownika kasia: wystawił 3 faktury; zatwierdził zakup. Oznacz konto jako "
                                "nieaktywne."));
    // Checks are registered on the class, not on one repository, so they outlive this test and
    // would block the deletion of user 2 in others. Removal ignores letter case too.
    TUserRepository::UnregisterUsageCheck(QStringLiteral("FAKTURY"));
    TUserRepository::UnregisterUsageCheck(QStringLiteral("Zakupy"));
    TUserRepository::UnregisterUsageCheck(QStringLiteral("Kasa"));
    EXPECT_EQ(Repo->UsageDescription(2), QString());
    // The password change removed the earlier token, so a new one is needed to show that deletion
    // clears them.
    Repo->CreateRememberToken(u.Id, QStringLiteral("PC1"), selector, secret);
    // Two-factor state and settings of the user go by their cascading foreign keys.
    Db->ExecSQL(QStringLiteral("INSERT INTO uzytkownik_totp (id_uzytkownik) VALUES (%1)").arg(u.Id));
    Db->ExecSQL(QStringLiteral("INSERT INTO uzytkownik_ustawienie (id_uzytkownik, klucz, wartosc) VALUES (%1, 'k', 'v')").arg(u.Id));
    Repo->Delete(u.Id);
    EXPECT_FALSE(Repo->FindById(u.Id, s));
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 0);
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM uzytkownik_totp")), 0);
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM uzytkownik_ustawienie")), 0);
    EXPECT_EQ(Repo->UserCount(), 1);
}

TEST_F(UserRepositoryTest, AFailedWriteLeavesTheUserAsItWas)
{
    TUser u = NewUser(QStringLiteral("piotr"));
    // The trigger aborts the insert of the company link. Whatever Save has written in the same
    // transaction by then has to be rolled back.
    Db->ExecSQL(QStringLiteral("CREATE TRIGGER test_no_company BEFORE INSERT ON uzytkownik_firma "
                               "BEGIN SELECT RAISE(ABORT, 'firma zablokowana'); END"));
    TUser changed = u;
    changed.Notes = QStringLiteral("nowe uwagi");
    SetFunctionPermissions(changed.Permissions, QStringLiteral("COKOLWIEK"), {upEdit});
    changed.CompanyIds = {4};
    // The error comes from the database, not from a rule of the repository, so its type is left
    // open.
    EXPECT_ANY_THROW(Repo->Save(changed));
    TUser s;
    ASSERT_TRUE(Repo->FindById(u.Id, s));
    EXPECT_TRUE(s.Notes.isEmpty());
    EXPECT_TRUE(s.Permissions.isEmpty());
    // A transaction left open would draw later writes on this connection into the failed one.
    EXPECT_FALSE(Db->InTransaction());

    // An update of a user deleted meanwhile is refused inside the transaction.
    TUser ghost = u;
    // Id 42 has no row. The login is changed too, so that the save fails for the missing user and
    // not for a taken login.
    ghost.Id = 42;
    ghost.Login = QStringLiteral("duch");
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->Save(ghost); }),
              QString::fromUtf8("Użytkownik o identyfikatorze 42 nie istnieje - mógł zostać usunięty."));
    EXPECT_EQ(Repo->UserCount(), 1);
}

// ---- sign-in ----

TEST_F(UserRepositoryTest, AuthenticateOutcomes)
{
    TUser u = NewUser(QStringLiteral("Marek"), false, QStringLiteral("Tajne1"));
    TUser out;
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("nikt"), QStringLiteral("Tajne1"), out), lrUnknownUser);
    // A failed sign-in hands back an empty user, so a caller that overlooks the result does not
    // get a real account.
    EXPECT_EQ(out.Id, 0);
    // Logins ignore letter case but passwords do not: "tajne1" is not "Tajne1".
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("marek"), QStringLiteral("tajne1"), out), lrWrongPassword);
    EXPECT_EQ(out.Id, 0);
    // Neither failed attempt may count as a sign-in, so the date is still NULL.
    EXPECT_EQ(RepoScalar(*Db, QStringLiteral("SELECT data_ostatniego_logowania FROM uzytkownik")).isNull(), true);

    // The clock stands still between calls, so this is exactly the time the sign-in records.
    const TDateTime first = Now();
    ASSERT_EQ(Repo->Authenticate(QStringLiteral("  MAREK "), QStringLiteral("Tajne1"), out), lrSuccess);
    EXPECT_EQ(out.Id, u.Id);
    EXPECT_EQ(out.PreviousLoginAt, 0);
    EXPECT_DOUBLE_EQ(out.LastLoginAt, first);
    Clock.AdvanceDays(2);
    ASSERT_EQ(Repo->Authenticate(QStringLiteral("marek"), QStringLiteral("Tajne1"), out), lrSuccess);
    // The date replaced by this sign-in is handed over as PreviousLoginAt, which lets a program
    // show when the account was last used; the table already holds the new one.
    EXPECT_DOUBLE_EQ(out.PreviousLoginAt, first);
    TUser s;
    ASSERT_TRUE(Repo->FindById(u.Id, s));
    EXPECT_DOUBLE_EQ(s.LastLoginAt, Now());

    TUser off = s;
    off.IsActive = false;
    Repo->Save(off);
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("marek"), QStringLiteral("Tajne1"), out), lrInactive);
    // The password is checked before the active flag. Only someone who knows the password learns
    // that the account is switched off; a wrong one gets the usual answer.
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("marek"), QStringLiteral("zle"), out), lrWrongPassword);

    // Both cases read the same to the user, so the message does not reveal whether a login exists.
    EXPECT_EQ(LoginResultMessage(lrUnknownUser), LoginResultMessage(lrWrongPassword));
    EXPECT_EQ(LoginResultMessage(lrSuccess), QStringLiteral("Zalogowano."));
    // A value without a text of its own gives an empty string.
    EXPECT_EQ(LoginResultMessage(static_cast<TLoginResult>(9)), QString());
}

TEST_F(UserRepositoryTest, OldHashesAreReplacedAtSignIn)
{
    // Raised before the user is created, so that both later replacements must be made with this
    // count; the stored prefix shows it.
    PasswordHashIterations = 600000;
    TUser u = NewUser(QStringLiteral("stary"));
    TDbQuery md5(*Db, QStringLiteral("UPDATE uzytkownik SET skrot_hasla = :h WHERE id = :id"));
    // The digest is written by SQL, since SetPassword would produce the current form. Upper case
    // shows that old digests are compared without regard to case.
    md5.ParamByName(QStringLiteral("h")).SetAsString(LegacyPasswordDigest(QString::fromUtf8("hasło")).toUpper());
    md5.ParamByName(QStringLiteral("id")).SetAsInteger(u.Id);
    md5.ExecSQL();
    TUser out;
    ASSERT_EQ(Repo->Authenticate(QStringLiteral("stary"), QString::fromUtf8("hasło"), out), lrSuccess);
    const QString stored = RepoScalar(*Db, QStringLiteral("SELECT skrot_hasla FROM uzytkownik")).toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$600000$"))) << stored.toStdString();
    // The returned user must carry the new hash, or saving that copy later would put the old one
    // back.
    EXPECT_EQ(out.PasswordHash, stored);
    ASSERT_EQ(Repo->Authenticate(QStringLiteral("stary"), QString::fromUtf8("hasło"), out), lrSuccess);
    // An up-to-date hash is left alone; a second sign-in must not rewrite it.
    EXPECT_EQ(RepoScalar(*Db, QStringLiteral("SELECT skrot_hasla FROM uzytkownik")).toString(), stored);

    // A hash with fewer iterations than the current count is replaced as well.
    TDbQuery weak(*Db, QStringLiteral("UPDATE uzytkownik SET skrot_hasla = :h WHERE id = :id"));
    // The form is already the current one and only the count is low: 1000 is below 600000, so the
    // hash is made again while the password is at hand.
    weak.ParamByName(QStringLiteral("h")).SetAsString(FormatPasswordHash(QString::fromUtf8("hasło"), QByteArrayLiteral("saltsalt"), 1000));
    weak.ParamByName(QStringLiteral("id")).SetAsInteger(u.Id);
    weak.ExecSQL();
    ASSERT_EQ(Repo->Authenticate(QStringLiteral("stary"), QString::fromUtf8("hasło"), out), lrSuccess);
    EXPECT_TRUE(RepoScalar(*Db, QStringLiteral("SELECT skrot_hasla FROM uzytkownik")).toString().startsWith(
        QStringLiteral("pbkdf2-sha256$600000$")));
}

TEST_F(UserRepositoryTest, RememberedSignInsExpireMoveAndEnd)
{
    TUser u = NewUser(QStringLiteral("ola"));
    QString sel, sec;
    Repo->CreateRememberToken(u.Id, QStringLiteral("  Biuro-PC  "), sel, sec);
    EXPECT_EQ(sel.size(), 32);
    EXPECT_EQ(sec.size(), 64);
    // The table holds only a digest of the secret. The secret itself exists just in the caller's
    // copy and cannot be read back from the database.
    EXPECT_EQ(RepoScalar(*Db, QStringLiteral("SELECT skrot_klucza FROM uzytkownik_zapamietanie")).toString(), TokenDigest(sec));
    // The station name is stored without its outer spaces.
    EXPECT_EQ(RepoScalar(*Db, QStringLiteral("SELECT stanowisko FROM uzytkownik_zapamietanie")).toString(), QStringLiteral("Biuro-PC"));

    TUser out;
    EXPECT_EQ(Repo->AuthenticateToken(QStringLiteral(" "), sec, QStringLiteral("Biuro-PC"), out), lrRememberExpired);
    EXPECT_EQ(Repo->AuthenticateToken(QStringLiteral("0123"), sec, QStringLiteral("Biuro-PC"), out), lrRememberExpired);
    // An empty or unknown selector matches no token, so the real one must survive both attempts.
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 1);

    // 29 days after issue it works (other letter case of the station) and is valid 30 days more.
    Clock.AdvanceDays(29);
    ASSERT_EQ(Repo->AuthenticateToken(sel, sec, QStringLiteral("BIURO-pc"), out), lrSuccess);
    EXPECT_EQ(out.Id, u.Id);
    EXPECT_DOUBLE_EQ(out.LastLoginAt, Now());
    // The next use falls on day 58. It works only because the use on day 29 moved the limit from
    // day 30 to day 59.
    Clock.AdvanceDays(29);
    ASSERT_EQ(Repo->AuthenticateToken(sel, sec, QStringLiteral("Biuro-PC"), out), lrSuccess);
    // 31 days after the last use it has expired and is gone.
    Clock.AdvanceDays(31);
    // The last use was on day 58, so the limit is day 88 and this attempt on day 89 is too late.
    // The attempt itself also removes the row.
    EXPECT_EQ(Repo->AuthenticateToken(sel, sec, QStringLiteral("Biuro-PC"), out), lrRememberExpired);
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 0);

    // Another computer, or a wrong secret, ends the token.
    Repo->CreateRememberToken(u.Id, QStringLiteral("Biuro-PC"), sel, sec);
    EXPECT_EQ(Repo->AuthenticateToken(sel, sec, QStringLiteral("Dom-PC"), out), lrRememberExpired);
    // The right computer and the right secret no longer help, because the attempt from the other
    // computer has ended the token.
    EXPECT_EQ(Repo->AuthenticateToken(sel, sec, QStringLiteral("Biuro-PC"), out), lrRememberExpired);
    Repo->CreateRememberToken(u.Id, QStringLiteral("Biuro-PC"), sel, sec);
    // The secret is compared with regard to case, so the upper-case form counts as wrong and ends
    // the token as well.
    EXPECT_EQ(Repo->AuthenticateToken(sel, sec.toUpper(), QStringLiteral("Biuro-PC"), out), lrRememberExpired);
    EXPECT_EQ(Repo->AuthenticateToken(sel, sec, QStringLiteral("Biuro-PC"), out), lrRememberExpired);

    // A user switched off elsewhere: the token answers inactive and stays.
    Repo->CreateRememberToken(u.Id, QStringLiteral("Biuro-PC"), sel, sec);
    // Done by SQL on purpose: Save would revoke the tokens, and this case needs an account
    // switched off with its token still there.
    Db->ExecSQL(QStringLiteral("UPDATE uzytkownik SET aktywny = 0"));
    EXPECT_EQ(Repo->AuthenticateToken(sel, sec, QStringLiteral("Biuro-PC"), out), lrInactive);
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 1);
    Db->ExecSQL(QStringLiteral("UPDATE uzytkownik SET aktywny = 1"));

    // Saving with the same hash keeps tokens; deactivating through Save revokes them for good.
    TUser s;
    // Read afresh, so the saved copy carries the stored hash and Save sees no password change.
    ASSERT_TRUE(Repo->FindById(u.Id, s));
    s.Notes = QStringLiteral("bez zmiany hasła");
    Repo->Save(s);
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 1);
    s.IsActive = false;
    Repo->Save(s);
    // Unlike the direct SQL update above, switching the account off through Save removes its
    // tokens.
    EXPECT_EQ(Repo->RememberTokenCount(u.Id), 0);
    // Switching the account on again does not bring the revoked token back; the user has to sign
    // in with the password.
    s.IsActive = true;
    Repo->Save(s);
    EXPECT_EQ(Repo->AuthenticateToken(sel, sec, QStringLiteral("Biuro-PC"), out), lrRememberExpired);

    // A new password revokes the trusted two-factor computers as well.
    Db->ExecSQL(QStringLiteral("INSERT INTO uzytkownik_totp_zaufane (id_uzytkownik, selektor, skrot_klucza, wazny_do) "
                               "VALUES (%1, 'abc', 'def', '2030-01-01 00:00:00.000')")
                    .arg(u.Id));
    // The trusted computer is valid until 2030, well after the test's clock, so its row can
    // disappear only through the password change.
    s.SetPassword(QStringLiteral("inne"));
    Repo->Save(s);
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM uzytkownik_totp_zaufane")), 0);
}

TEST_F(UserRepositoryTest, NoSecretReachesTheLog)
{
    qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit());
    // The path is asked for while the variable points to the temporary directory, and the same
    // file is read at the end.
    const QString logPath = LogFilePath();
    ASSERT_TRUE(Repo->EnsureDefaultAdmin());
    TUser u;
    ASSERT_EQ(Repo->Authenticate(QStringLiteral("Admin"), QStringLiteral("QWLRoxen"), u), lrSuccess);
    // A mistyped password is often close to the real one, so it must stay out of the log as well.
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("Admin"), QStringLiteral("Zle-Haslo-9"), u), lrWrongPassword);
    TUser admin;
    // Loaded before the password is changed, so the search below covers the hash that the sign-ins
    // were checked against.
    ASSERT_TRUE(Repo->FindById(1, admin));
    QString sel, sec;
    Repo->CreateRememberToken(1, QStringLiteral("PC"), sel, sec);
    ASSERT_EQ(Repo->AuthenticateToken(sel, sec, QStringLiteral("PC"), u), lrSuccess);
    Repo->ChangePassword(1, QStringLiteral("Nowe-Haslo-7"));
    EXPECT_EQ(Repo->AuthenticateToken(sel, sec, QStringLiteral("PC"), u), lrRememberExpired);
    // A failing migration run writes its error to the log.
    TDbMigrator local;
    // The step reads a table that does not exist. A local migrator keeps this broken step out of
    // the global list that other tests use.
    local.AddCommon(QStringLiteral("TestLogu"), 1, QStringLiteral("zły krok"), {QStringLiteral("SELECT * FROM brak_tabeli")});
    QString error;
    EXPECT_FALSE(local.MigrateModule(*Db, QStringLiteral("TestLogu"), error));
    // A line written by the test itself proves that the right file was read. Without it, the
    // searches for secrets would also succeed on an empty log.
    LogInfo(QStringLiteral("koniec testu"));
    // Unset before the assertions on the file, because a failed ASSERT leaves the test at once.
    qunsetenv("QEV_LOG_DIRECTORY");

    QFile f(logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("koniec testu")));
    EXPECT_TRUE(log.contains(QStringLiteral("TestLogu"))) << "the failed step should be logged";
    // Section 3 counts from 0, so it is the fourth part of the hash between the $ signs. It is
    // searched alone in case the log holds only a piece of the hash.
    const QString secrets[] = {QStringLiteral("QWLRoxen"), QStringLiteral("Zle-Haslo-9"), QStringLiteral("Nowe-Haslo-7"),
                               admin.PasswordHash, admin.PasswordHash.section(QLatin1Char('$'), 3, 3), sel, sec,
                               TokenDigest(sec)};
    for (const QString& s : secrets) EXPECT_FALSE(log.contains(s)) << s.toStdString();
}

// ---- ids and rights of the session user ----

TEST_F(UserRepositoryTest, DeletedIdsNeverComeBackAndWorkingCopiesGoWithTheUser)
{
    ASSERT_TRUE(Repo->EnsureDefaultAdmin());
    // The default admin has id 1, so b, c, d and e get 2 to 5. The literal ids below rely on this
    // order.
    for (const char* login : {"b", "c", "d", "e"}) NewUser(QString::fromLatin1(login));
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT MAX(id) FROM uzytkownik")), 5);
    if (!TableExists(*Db, QStringLiteral("dokument_roboczy"))) TDocumentDraftSchema::CreateRegistryTables(*Db);
    // Adds a working copy and the edit lock that belongs to it. The document number is built from
    // both arguments, 5 and 0 giving 150, 4 and 1 giving 141, so the two calls never meet on one
    // document.
    const auto draft = [&](qint32 AUserId, int AChanged) {
        Db->ExecSQL(QStringLiteral("INSERT INTO dokument_roboczy (typ_dokumentu, id_dokument, id_uzytkownik, rozpoczeto, zmieniono, "
                                   "zmieniony) VALUES ('FV', %1, %2, '2026-03-10 09:00:00.000', '2026-03-10 09:00:00.000', %3)")
                        .arg(100 + AUserId * 10 + AChanged)
                        .arg(AUserId)
                        .arg(AChanged));
        // last_insert_rowid() refers to the latest insert on this connection, so this statement
        // must directly follow the one that adds the working copy.
        Db->ExecSQL(QStringLiteral("INSERT INTO dokument_blokada (typ_dokumentu, id_dokument, id_dokument_roboczy) "
                                   "SELECT typ_dokumentu, id_dokument, id FROM dokument_roboczy WHERE id = last_insert_rowid()"));
    };
    draft(5, 0);
    draft(4, 1);

    // The copy of user 5 has no changes, so it does not block the deletion and is removed with its
    // lock. The one lock left belongs to user 4.
    Repo->Delete(5);
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM dokument_roboczy WHERE id_uzytkownik = 5")), 0);
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM dokument_blokada")), 1) << "its edit lock went too";
    // The highest id, 5, has just been freed. Plain SQLite ids would hand it out again, and rows
    // still naming user 5 would then belong to someone else; AUTOINCREMENT goes on to 6.
    EXPECT_EQ(NewUser(QStringLiteral("f")).Id, 6);

    // The copy of user 4 has unsaved changes, which deletion would lose, so it is refused. The
    // number in brackets is the count of such documents.
    EXPECT_EQ(MessageOf<EUserError>([&] { Repo->Delete(4); }),
              QStringLiteral("Nie można usunąć użytkownika d: ma niezapisane zmiany w dokumentach w edycji (1). Oznacz konto jako nieaktywne."));
    TUserRole role = NewRole(QStringLiteral("R1"), QStringLiteral("FAKTURY"), {upView});
    Repo->DeleteRole(role.Id);
    // Role ids follow the same rule, although the deleted role was the newest one.
    EXPECT_GT(NewRole(QStringLiteral("R2"), QStringLiteral("FAKTURY"), {upView}).Id, role.Id);
    EXPECT_NE(RepoScalar(*Db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'uzytkownik'")).toString().indexOf(
                  QStringLiteral("AUTOINCREMENT")),
              -1);
}

TEST_F(UserRepositoryTest, RightsAreAskedOfTheSessionUserAsStoredNow)
{
    ASSERT_TRUE(Repo->EnsureDefaultAdmin());
    TUser boss = NewUser(QStringLiteral("szef"), true);
    TUser clerk = NewUser(QStringLiteral("anna"));
    // Replaces the fixture's fixed administrator with a session user backed by the database, so
    // rights now depend on the rows of the table.
    SetAppUser(Db, boss);
    EXPECT_TRUE(AppUserIsAdmin());
    EXPECT_EQ(AppUserLogin(), QStringLiteral("szef"));
    clerk.Notes = QStringLiteral("zmiana");
    Repo->Save(clerk);

    // Another workstation demotes him: his next save is refused, without signing in again.
    Db->ExecSQL(QStringLiteral("UPDATE uzytkownik SET administrator = 0 WHERE login = 'szef'"));
    // The copy handed to SetAppUser still says administrator. The answer has to come from the
    // table each time it is asked.
    EXPECT_FALSE(AppUserIsAdmin());
    // Refused rights are reported with their own exception type, apart from the EUserError of
    // invalid data.
    const auto refused = [&](const std::function<void()>& AProc) { return MessageOf<ESessionRights>(AProc); };
    const QString adminOnly = QStringLiteral("Użytkowników, role i ich uprawnienia może zmieniać tylko administrator.");
    EXPECT_EQ(refused([&] { Repo->Save(clerk); }), adminOnly);
    EXPECT_EQ(refused([&] { Repo->Delete(clerk.Id); }), adminOnly);
    EXPECT_EQ(refused([&] { NewRole(QStringLiteral("R"), QStringLiteral("FAKTURY"), {upView}); }), adminOnly);
    EXPECT_FALSE(refused([&] { Repo->ChangePassword(clerk.Id, QStringLiteral("nowe")); }).isEmpty());
    Repo->ChangePassword(boss.Id, QStringLiteral("moje")); // his own password he still may change
    // The refused role must not have been written before the check.
    EXPECT_EQ(RepoCount(*Db, QStringLiteral("SELECT COUNT(*) FROM rola")), 0);

    // Promoted again, or another administrator: allowed at once. A deactivated one is no administrator.
    Db->ExecSQL(QStringLiteral("UPDATE uzytkownik SET administrator = 1 WHERE login = 'szef'"));
    Repo->Save(clerk);
    Db->ExecSQL(QStringLiteral("UPDATE uzytkownik SET aktywny = 0 WHERE login = 'szef'"));
    EXPECT_FALSE(AppUserIsAdmin());
    // The administrator flag is still 1 in the table, but an inactive account has no rights at
    // all.
    EXPECT_FALSE(SessionUser()->HasPermission(QStringLiteral("FAKTURY"), QStringLiteral("podglad")));
    SetSessionUser(nullptr);
    EXPECT_FALSE(AppUserIsAdmin());
    EXPECT_TRUE(AppUserLogin().isEmpty());

    // Nobody signed in changes no password or scale, not even a user's own; the user who has just proved who
    // he is at sign-in changes his own, and only his own.
    const QString passwordOfOthers = QStringLiteral("Hasło innego użytkownika może zmienić tylko administrator.");
    const QString scaleOfOthers = QStringLiteral("Skalę okien innego użytkownika może zmienić tylko administrator.");
    // Reads hash and scale as one text, so a single comparison covers both. COALESCE is needed
    // because joining with NULL would make the whole text NULL.
    const auto stored = [&] {
        TDbQuery q(*Db, QStringLiteral("SELECT skrot_hasla || '|' || COALESCE(skala_okien, 0) FROM uzytkownik WHERE id = :id"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(clerk.Id);
        q.Open();
        return q.Fields(0).AsString();
    };
    const QString before = stored();
    EXPECT_EQ(refused([&] { Repo->ChangePassword(clerk.Id, QStringLiteral("obce")); }), passwordOfOthers);
    EXPECT_EQ(refused([&] { Repo->SetWindowScale(clerk.Id, 150); }), scaleOfOthers);
    // Having proved to be one user gives no right over another, so the clerk's password is still
    // refused.
    RunAsProvenUser(Db, boss.Id, boss.Login, [&] {
        EXPECT_EQ(refused([&] { Repo->ChangePassword(clerk.Id, QStringLiteral("obce")); }), passwordOfOthers);
    });
    EXPECT_EQ(stored(), before);
    // The same two calls that were refused without a session succeed once the clerk is the proven
    // user.
    RunAsProvenUser(Db, clerk.Id, clerk.Login, [&] {
        Repo->ChangePassword(clerk.Id, QStringLiteral("Swoje-Haslo-1"));
        Repo->SetWindowScale(clerk.Id, 150);
    });
    EXPECT_NE(stored(), before);
    EXPECT_EQ(SessionUser(), nullptr) << "the proven user is the session user only for his write";
}

TEST_F(UserRepositoryTest, CompaniesAreAskedOfTheSessionUserAsStoredNow)
{
    ASSERT_TRUE(Repo->EnsureDefaultAdmin());
    TUser boss = NewUser(QStringLiteral("szef"), true);
    TUser clerk;
    clerk.Clear();
    clerk.Login = QStringLiteral("ewa");
    clerk.SetPassword(QStringLiteral("x"));
    clerk.CompanyIds = {3};
    Repo->Save(clerk);

    SetAppUser(Db, clerk);
    // Kept aside because SetAppUser below installs another user; the clerk's own session object
    // can then still be asked.
    const std::shared_ptr<ISessionUser> session = SessionUser();
    EXPECT_TRUE(SessionCanAccessCompany(3));
    EXPECT_FALSE(SessionCanAccessCompany(7));
    // Moved to another company meanwhile: the next question reads it.
    SetAppUser(Db, boss);
    // The administrator has no companies assigned, so the answer comes from the flag and not from
    // a list.
    EXPECT_TRUE(SessionCanAccessCompany(7)) << "an administrator works in every company";
    clerk.CompanyIds = {7};
    // Saving users needs an administrator, which is why the session was switched before this call.
    Repo->Save(clerk);
    EXPECT_TRUE(session->CanAccessCompany(7));
    // The old company must be gone as well as the new one added; a list read once at sign-in would
    // still say 3.
    EXPECT_FALSE(session->CanAccessCompany(3));
    Db->ExecSQL(QStringLiteral("UPDATE uzytkownik SET aktywny = 0 WHERE login = 'ewa'"));
    EXPECT_FALSE(session->CanAccessCompany(7)) << "a deactivated user works in none";
    SetSessionUser(nullptr);
    EXPECT_FALSE(SessionCanAccessCompany(7)) << "nobody signed in works in none";
}

TEST_F(UserRepositoryTest, AnUnknownLoginCostsOneDerivationLikeAWrongPassword)
{
    NewUser(QStringLiteral("jan"));
    TUser u;
    // The counter only grows, so each attempt is measured as the difference from the value taken
    // just before it.
    quint64 before = PasswordDerivationCount();
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("nikt"), QStringLiteral("x"), u), lrUnknownUser);
    const quint64 unknown = PasswordDerivationCount() - before;
    before = PasswordDerivationCount();
    EXPECT_EQ(Repo->Authenticate(QStringLiteral("jan"), QStringLiteral("x"), u), lrWrongPassword);
    // An unknown login still costs one derivation. Without it the answer would come back
    // noticeably faster and give away which logins exist.
    EXPECT_EQ(unknown, 1u);
    // A wrong password must cost the same single derivation, with no second one for replacing the
    // hash.
    EXPECT_EQ(PasswordDerivationCount() - before, unknown);
}
