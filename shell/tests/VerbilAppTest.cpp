/*
 * Exercises the program start from an unprepared database to a signed-in user with a chosen
 * company. Some tests call single steps such as PrepareDatabase, CheckDatabaseProvider and
 * OfferFirstDatabase; others run the whole StartProgram. The sign-in window, the company choice
 * and the modules are replaced through global hooks, whose lambdas record what the start had done
 * by the time it reached them. Results are read from the shared TVerbilSession, the log and the
 * collected dialogs. A test that starts more than once closes the session and sets ConfigFileName
 * again in between.
 */
#include "shell/tests/ShellTestSupport.h"
#include "shell/uVerbilAfterSignIn.h"
#include "db/uSessionUser.h"
#include "users/uAppUser.h"

#include "db/uCompanyRepository.h"
#include "db/backup/uDbSuggestedConnection.h"
#include "db/uDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uProgramParameters.h"
#include "db/uProgramTitle.h"
#include "platform/data/DbQuery.h"
#include "users/uUserRepository.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace {

// The session is a plain member that starts empty, so a test chooses whether to call Connect,
// point it at a configuration file or leave it unconnected.
class VerbilAppTest : public ShellTest {
protected:
    // A session connected to a new, empty SQLite database.
    void Connect()
    {
        // ASSERT_TRUE leaves only the function it stands in, which therefore has to return void.
        Session.Database = std::make_shared<TdmDatabase>();
        ASSERT_TRUE(Session.Database->Connect(SqliteParams())) << Session.Database->LastError().toStdString();
    }
    // Counts the migration steps recorded for a module; 0 means that none of its steps has run on
    // this database.
    int VersionRows(const QString& AModule)
    {
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = :m"));
        q.ParamByName(QStringLiteral("m")).SetAsString(AModule);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    void TearDown() override
    {
        // The session is closed before the base fixture takes down the environment it ran in.
        CloseSession(Session);
        ShellTest::TearDown();
    }

    TVerbilSession Session;
};

} // namespace

TEST_F(VerbilAppTest, EmptyDatabaseGetsItsSchemaAndTheAdministratorButNotTheDeferredModules)
{
    Connect();
    // A deferred module with a step: it must not run at start.
    TDbMigrator::Global().AddCommon(QStringLiteral("Towary"), 1, QStringLiteral("Towary testowe"),
                                    {QStringLiteral("CREATE TABLE towar_test (id INTEGER)")});
    bool adminCreated = false;
    QString error;
    ASSERT_TRUE(TVerbilApp::PrepareDatabase(Session, adminCreated, error)) << error.toStdString();
    EXPECT_TRUE(adminCreated);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(LogText().contains(
        QStringLiteral("[OSTRZEŻENIE] Utworzono konto administratora Admin - hasło trzeba zmienić przy pierwszym logowaniu.")));
    // Two separate facts: the migrator knows the module as deferred, and nothing of it has been
    // recorded in this database.
    for (const QString& module : DeferredMigrationModules()) {
        EXPECT_TRUE(TDbMigrator::Global().IsDeferred(module)) << module.toStdString();
        EXPECT_EQ(VersionRows(module), 0) << module.toStdString();
    }
    // The missing table shows that the step added above was really held back, not merely left out
    // of the version table.
    EXPECT_FALSE(TableExists(Session.Database->UniConnection(), QStringLiteral("towar_test")));
    for (const char* module : {"Log", "Uzytkownicy", "Firmy", "UzytkownicySesje", "ParametryProgramu", "DokumentyRobocze"})
        EXPECT_GT(VersionRows(QString::fromLatin1(module)), 0) << module;
    ASSERT_TRUE(Session.Users && Session.Parameters && Session.Companies);
    TUser admin;
    EXPECT_TRUE(Session.Users->FindByLogin(QStringLiteral("Admin"), admin));
    EXPECT_TRUE(admin.IsAdmin);
    EXPECT_TRUE(admin.MustChangePassword);

    // A second preparation creates nothing twice.
    const auto users = Session.Users;
    // The flag still holds true from the first call, so the false below also shows that the call
    // sets it anew. The unchanged pointer shows that the user repository was kept, and the log
    // count covers both calls.
    ASSERT_TRUE(TVerbilApp::PrepareDatabase(Session, adminCreated, error)) << error.toStdString();
    EXPECT_FALSE(adminCreated);
    EXPECT_EQ(Session.Users, users);
    EXPECT_EQ(LogText().count(QStringLiteral("Utworzono konto administratora")), 1);

    // The deferred module runs when it is first opened.
    ASSERT_TRUE(TDbMigrator::Global().MigrateModule(Session.Database->UniConnection(), QStringLiteral("Towary"), error));
    // One row for the one step that this test added to the module.
    EXPECT_EQ(VersionRows(QStringLiteral("Towary")), 1);
}

TEST_F(VerbilAppTest, PreparationStopsOrLogsAsEachBlockSays)
{
    // Starts as true so that the false below proves the output is reset even when preparation
    // stops at once.
    bool adminCreated = true;
    QString error;
    EXPECT_FALSE(TVerbilApp::PrepareDatabase(Session, adminCreated, error));
    EXPECT_FALSE(adminCreated);
    EXPECT_EQ(error, QStringLiteral("Brak połączenia z bazą danych."));

    Connect();
    int linked = 0;
    // Two kinds of failure in one run: the schema error is logged and preparation goes on, the
    // indicator error ends it with a message. PayrollLink comes after the indicators, so its
    // counter stays at 0.
    VerbilModules().PrepareSchemas = [](TVerbilSession&) -> int { throw Exception(QStringLiteral("brak pliku")); };
    VerbilModules().PrepareIndicators = [](TVerbilSession&) { throw Exception(QStringLiteral("brak tabeli")); };
    VerbilModules().PayrollLink = [&](TVerbilSession&) { ++linked; };
    EXPECT_FALSE(TVerbilApp::PrepareDatabase(Session, adminCreated, error));
    EXPECT_EQ(error, QStringLiteral("Nie można przygotować modułów dokumentów: brak tabeli"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("[BŁĄD] Nie można zapisać schematów XSD wbudowanych w program: brak pliku")));
    EXPECT_EQ(linked, 0);
    // What was made before the failure stays in the session until it closes.
    EXPECT_TRUE(Session.Users && Session.Companies);

    // An empty hook is skipped. The schema hook still throws and still does not stop the run, so
    // preparation now gets past PayrollLink, which counts 1, and ends at the books.
    VerbilModules().PrepareIndicators = nullptr;
    VerbilModules().CreateBooks = [](TVerbilSession&) { throw Exception(QStringLiteral("plan kont")); };
    EXPECT_FALSE(TVerbilApp::PrepareDatabase(Session, adminCreated, error));
    EXPECT_EQ(error, QStringLiteral("Nie można przygotować ksiąg rachunkowych: plan kont"));
    EXPECT_EQ(linked, 1);
}

TEST_F(VerbilAppTest, ProvidersAndTheirMessage)
{
    for (const char* p : {"SQL Server", "sql server", "SQLite", "sqlite"})
        EXPECT_TRUE(IsProgramDatabaseProvider(QString::fromLatin1(p))) << p;
    // "SQL Server Compact" begins with an accepted name, so the comparison has to cover the whole
    // text and not a prefix.
    for (const char* p : {"", "SQL Server Compact", "InterBase", "Oracle"})
        EXPECT_FALSE(IsProgramDatabaseProvider(QString::fromLatin1(p))) << p;
    EXPECT_TRUE(IsSqlServerProvider(QStringLiteral("sql server")));
    EXPECT_FALSE(IsSqlServerProvider(QStringLiteral("SQLite")));
    // An empty provider appears in the message as a dash.
    EXPECT_EQ(SqlServerOnlyMessage(QString()),
              QStringLiteral("Program Ardeno działa tylko na bazie MS SQL Server (wybrana baza: -) - księgi rachunkowe są "
                             "niedostępne. Wybierz w oknie „Połączenia z bazą” bazę MS SQL Server, np. bazę Solvik na SQL Server."));

    // Another provider stops the start; without a connection window there is only the end of the program.
    Session.ConnectionParams.Provider = QStringLiteral("InterBase");
    EXPECT_FALSE(CheckDatabaseProvider(Session));
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Baza danych programu"));
    EXPECT_EQ(Dialogs[0].Message, SqlServerOnlyMessage(QStringLiteral("InterBase")));
    EXPECT_FALSE(RestartRequested());
    EXPECT_TRUE(LogText().contains(QStringLiteral("[BŁĄD] ") + SqlServerOnlyMessage(QStringLiteral("InterBase"))));

    // Saving another connection in the window asks for a restart.
    Dialogs.clear();
    // Yes is the button that opens the connection window, as its caption below shows; the hook's
    // true stands for a saved connection. The check still answers false, because the new
    // connection takes effect only after the restart.
    DialogAnswer = mrYes;
    TAppStartup::ConnectionWindow() = [](const QString&) { return true; };
    EXPECT_FALSE(CheckDatabaseProvider(Session));
    EXPECT_TRUE(RestartRequested());
    EXPECT_EQ(Dialogs[0].EffectiveCaption(TAppDialogButton::dbYes), QStringLiteral("Połączenia z bazą..."));

    // Connect does not touch ConnectionParams, where this test left InterBase, so the check passes
    // on the strength of the connected SQLite database.
    Connect();
    Dialogs.clear();
    EXPECT_TRUE(CheckDatabaseProvider(Session));
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(VerbilAppTest, FirstStartSavesTheSuggestedSqliteConnection)
{
    SetProgramTitle(QStringLiteral("Ardeno")); // as the start of the run does
    // The suggested connection takes its name and file name from the program title, which is why
    // the title is set first.
    const TDbConnectionParams suggested = ProgramSuggestedConnection();
    EXPECT_EQ(suggested.Name, QStringLiteral("Ardeno"));
    EXPECT_EQ(suggested.Provider, QStringLiteral("SQLite"));
    EXPECT_TRUE(suggested.Database.endsWith(QStringLiteral("/Ardeno.db"))) << suggested.Database.toStdString();

    Session.ConfigFileName = Temp.FilePath(QStringLiteral("nowy/katalog/Verbil_Polaczenia.dat"));
    EXPECT_FALSE(HasDefaultConnection(Session.ConfigFileName));
    ASSERT_TRUE(OfferFirstDatabase(Session));
    // The suggestion is taken without asking the user anything.
    EXPECT_TRUE(Dialogs.isEmpty());
    EXPECT_TRUE(HasDefaultConnection(Session.ConfigFileName));
    // Read back through a new object, so the values compared come from the file and not from
    // memory.
    TDbConnectionConfig config;
    config.LoadFromFile(Session.ConfigFileName);
    TDbConnectionParams saved;
    ASSERT_TRUE(config.GetDefault(saved));
    EXPECT_EQ(saved.Name, suggested.Name);
    EXPECT_EQ(saved.Provider, suggested.Provider);
    EXPECT_EQ(saved.Database, suggested.Database);
    // The first start makes the database file itself; the connection keeps no option to create it again.
    EXPECT_TRUE(saved.SpecificOptions.isEmpty());
    // The file must have content already, because a later start refuses an empty database file.
    EXPECT_GT(QFileInfo(suggested.Database).size(), 0);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Wybrano bazę danych programu: Ardeno (SQLite: ") + suggested.Database + ")."));
}

namespace {

// Gives the permission bits of a file, or -1 when it cannot be read, which can never print as 600.
// The mask drops the file type: a regular file with mode 0100600 gives 0600, printed in octal as
// "600".
int VerbilFileMode(const QString& APath)
{
    struct stat st {};
    return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// The first start writes every file private to the user; a later start opens the connection file's seal once
// before the sign-in; a database that went missing is named, never made anew with a new administrator.
TEST_F(VerbilAppTest, FirstStartWritesPrivateFilesAndALaterStartOpensTheConnectionFileOnce)
{
    SetProgramTitle(QStringLiteral("Ardeno"));
    QStringList modes;
    std::uint64_t derivationsAtLogin = 0;
    std::uint64_t derivationsAtStart = 0;
    // Runs where the sign-in window would open. The database is still connected at that moment,
    // which matters because SQLite normally removes the -wal and -shm files when the last
    // connection closes.
    VerbilStartupSteps().Login = [&](TVerbilSession& ASession, bool, TUser&) {
        // The counter runs on for the whole process, so the start's own share is the difference
        // from the value noted before it. The first start's figure is not checked.
        derivationsAtLogin = TFileEncryption::DerivationCount() - derivationsAtStart;
        const QString db = ASession.ConnectionParams.Database;
        for (const QString& file : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm"), LogFilePath(),
                                    ASession.ConfigFileName, TFileEncryption::KeyFilePath()})
            modes << QFileInfo(file).fileName() + u'=' + QString::number(VerbilFileMode(file), 8);
        return false; // the sign-in window is where the start is measured
    };
    ASSERT_FALSE(StartProgram(Session));
    // Both paths are taken before CloseSession, which empties the configuration file name; the
    // later starts need them.
    const QString database = Session.ConnectionParams.Database;
    const QString config = Session.ConfigFileName;
    // The database lands directly in the test's temporary directory.
    EXPECT_EQ(QFileInfo(database).absolutePath(), QFileInfo(Temp.Path()).absoluteFilePath());
    const QString name = QFileInfo(database).fileName();
    EXPECT_EQ(modes, (QStringList{name + QStringLiteral("=600"), name + QStringLiteral("-wal=600"),
                                  name + QStringLiteral("-shm=600"), QFileInfo(LogFilePath()).fileName() + QStringLiteral("=600"),
                                  QFileInfo(config).fileName() + QStringLiteral("=600"),
                                  TFileEncryption::KeyFileName() + QStringLiteral("=600")}));
    CloseSession(Session);

    // A later start: the connection file is opened once (one key derivation) before the sign-in.
    Session.ConfigFileName = config;
    modes.clear();
    // Noted right before the start, so that the derivations of the first start do not count
    // towards this one.
    derivationsAtStart = TFileEncryption::DerivationCount();
    ASSERT_FALSE(StartProgram(Session));
    EXPECT_EQ(derivationsAtLogin, 1u);
    // One entry for each of the six files, which also shows that the sign-in step was reached
    // again.
    EXPECT_EQ(modes.size(), 6);
    CloseSession(Session);

    // The database went missing: the start names it and ends; nothing creates it again.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(database + suffix);
    Session.ConfigFileName = config;
    Dialogs.clear();
    modes.clear();
    EXPECT_FALSE(StartProgram(Session));
    // The list is filled only by the sign-in step, so an empty one means the start ended before
    // it.
    EXPECT_TRUE(modes.isEmpty());
    EXPECT_FALSE(QFile::exists(database));
    ASSERT_FALSE(Dialogs.isEmpty());
    EXPECT_EQ(Dialogs.last().Title, QStringLiteral("Brak połączenia z bazą danych"));
    EXPECT_TRUE(Dialogs.last().Message.contains(QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(database)))
        << Dialogs.last().Message.toStdString();
    CloseSession(Session);

    // An empty file in its place is refused the same way and stays empty.
    QFile empty(database);
    // Opening for writing creates a file of zero bytes. SQLite would take that as a valid new
    // database, so the refusal has to come from the program's own check.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    Session.ConfigFileName = config;
    Dialogs.clear();
    EXPECT_FALSE(StartProgram(Session));
    EXPECT_TRUE(modes.isEmpty());
    EXPECT_EQ(QFileInfo(database).size(), 0);
    ASSERT_FALSE(Dialogs.isEmpty());
    EXPECT_TRUE(Dialogs.last().Message.contains(QStringLiteral("Plik bazy danych %1 jest pusty").arg(database)));
}

TEST_F(VerbilAppTest, StartProgramWithoutSignInLeavesNobodySignedIn)
{
    // No sign-in step is set here, so the start succeeds and leaves the session connected but
    // without a user or a company.
    Session.ConfigFileName = WriteConfig(SqliteParams());
    ASSERT_TRUE(StartProgram(Session));
    EXPECT_TRUE(SessionConnected(Session));
    EXPECT_FALSE(SessionSignedIn(Session));
    EXPECT_FALSE(SessionHasCompany(Session));
    EXPECT_EQ(Session.ConnectionName, QStringLiteral("Testowa"));
    EXPECT_EQ(Session.ConnectionInfo, QStringLiteral("SQLite: ") + SqliteParams().Database);
    EXPECT_TRUE(IsAppFunctionRegistered(QStringLiteral("CORRECTIONS")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Uruchomiono program Ardeno (katalog danych: ")));

    CloseSession(Session);
    // Closing releases the shared objects and forgets the configuration file, so another start on
    // the same session has to set the name again.
    EXPECT_FALSE(Session.Database);
    EXPECT_FALSE(Session.Users);
    EXPECT_TRUE(Session.ConfigFileName.isEmpty());
}

// The registrations left for after the sign-in run once the user is known and before any step of his session
// (the company choice here); not when the sign-in is refused, and not again at a later sign-in of the run.
TEST_F(VerbilAppTest, WiringLeftForAfterTheSignInRunsOnceBeforeTheSessionStarts)
{
    int wired = 0;
    bool accept = false;
    VerbilAfterSignInWiring() = [&] { ++wired; };
    // The value -1 means that the step was not reached, which 0 could not tell apart from a step
    // reached before the wiring.
    int wiredAtLogin = -1;
    // While accept is false the account is not even looked up. Once it is true, FindByLogin fills
    // AUser, and this is how the start learns who signed in.
    VerbilStartupSteps().Login = [&](TVerbilSession& ASession, bool, TUser& AUser) {
        wiredAtLogin = wired;
        return accept && ASession.Users->FindByLogin(QStringLiteral("Admin"), AUser);
    };
    int wiredAtCompany = -1;
    VerbilStartupSteps().SelectCompany = [&](TCompanyRepository&, TCompany&, bool, const std::function<bool(const TCompany&)>&) {
        wiredAtCompany = wired;
        // Refusing the company ends the start after the sign-in, so StartProgram answers false
        // even in the accepted runs below.
        return false;
    };
    Session.ConfigFileName = WriteConfig(SqliteParams());
    EXPECT_FALSE(StartProgram(Session));
    EXPECT_EQ(wiredAtLogin, 0);
    EXPECT_EQ(wired, 0);
    // A refused sign-in ends the start before the company choice.
    EXPECT_EQ(wiredAtCompany, -1);
    CloseSession(Session);

    accept = true;
    // The loop counter is also the expected value: the first sign-in sees 0 wirings and the second
    // sees the 1 left by the first start. The company choice sees 1 both times.
    for (int start = 0; start < 2; ++start) {
        Session.ConfigFileName = WriteConfig(SqliteParams());
        EXPECT_FALSE(StartProgram(Session));
        EXPECT_EQ(wiredAtLogin, start);
        EXPECT_EQ(wiredAtCompany, 1);
        CloseSession(Session);
    }
    EXPECT_EQ(wired, 1);
    // The hook is emptied once it has run, and that is what keeps a later sign-in from repeating
    // it.
    EXPECT_FALSE(VerbilAfterSignInWiring());

    // A build without a sign-in still gets every registration before its (empty) main window.
    VerbilStartupSteps() = TVerbilStartupSteps();
    VerbilAfterSignInWiring() = [&] { ++wired; };
    Session.ConfigFileName = WriteConfig(SqliteParams());
    EXPECT_TRUE(StartProgram(Session));
    EXPECT_EQ(wired, 2);
    // The lambda refers to a local variable, so the global hook must not keep it beyond this test.
    VerbilAfterSignInWiring() = nullptr;
}

TEST_F(VerbilAppTest, SignInAndCompanyStepsOfTheStart)
{
    Session.ConfigFileName = WriteConfig(SqliteParams());
    // Takes over what the start tells the sign-in step: true here, because this first start
    // created the administrator.
    bool flag = false;
    VerbilStartupSteps().Login = [&](TVerbilSession& ASession, bool AAdminCreated, TUser& AUser) {
        flag = AAdminCreated;
        return ASession.Users->FindByLogin(QStringLiteral("Admin"), AUser);
    };
    // No company chosen: the program ends.
    VerbilStartupSteps().SelectCompany = [](TCompanyRepository&, TCompany&, bool, const std::function<bool(const TCompany&)>&) {
        return false;
    };
    EXPECT_FALSE(StartProgram(Session));
    EXPECT_TRUE(flag);
    // Refusing the company does not undo the sign-in; the user stays in the session until it is
    // closed.
    EXPECT_TRUE(SessionSignedIn(Session));
    EXPECT_TRUE(LogText().contains(QStringLiteral("[INFORMACJA] Program zamknięty - nie wybrano firmy.")));
    CloseSession(Session);

    // One company the administrator may use: chosen, and the rights are those of that company.
    Session.ConfigFileName = WriteConfig(SqliteParams());
    int companyId = 0;
    // The database has no company yet, so the step saves one itself and hands it back through
    // ACompany. It answers with the filter's verdict, so the start goes on only if the signed-in
    // user may use that company.
    VerbilStartupSteps().SelectCompany = [&](TCompanyRepository& ACompanies, TCompany& ACompany, bool AAlwaysAsk,
                                             const std::function<bool(const TCompany&)>& AFilter) {
        EXPECT_FALSE(AAlwaysAsk);
        EXPECT_TRUE(static_cast<bool>(AFilter));
        TCompany c;
        InitCompany(c, TCompanyKind::ckBusiness);
        c.ShortName = QStringLiteral("Alfa");
        c.Name = QStringLiteral("Alfa sp. z o.o.");
        c.Nip = QStringLiteral("5260250274");
        {
            // The sign-in step of this test leaves the session user to the program: the administrator adds it.
            TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&Session.Database->UniConnection(), Session.User.Id, Session.User.Login));
            ACompanies.Save(c);
        }
        companyId = c.Id;
        ACompany = c;
        return AFilter(c);
    };
    ASSERT_TRUE(StartProgram(Session));
    EXPECT_TRUE(SessionHasCompany(Session));
    EXPECT_EQ(Session.Company.Id, companyId);
    // The permissions held by the user have to belong to the chosen company, not to an earlier or
    // empty one.
    EXPECT_EQ(Session.User.PermissionsCompanyId, companyId);
    QList<TUserCompanyInfo> infos;
    SessionCompanyInfos(Session, infos);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0].Name, QStringLiteral("Alfa"));
    // The ten digits are grouped 3-3-2-2: 5260250274 becomes 526-025-02-74.
    EXPECT_EQ(infos[0].Identity, QStringLiteral("NIP 526-025-02-74"));
}
