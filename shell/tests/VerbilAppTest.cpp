#include "shell/tests/ShellTestSupport.h"

#include "db/uCompanyRepository.h"
#include "db/backup/uDbSuggestedConnection.h"
#include "db/uDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uProgramParameters.h"
#include "db/uProgramTitle.h"
#include "platform/data/DbQuery.h"
#include "users/uUserRepository.h"

namespace {

class VerbilAppTest : public ShellTest {
protected:
    // A session connected to a new, empty SQLite database.
    void Connect()
    {
        Session.Database = std::make_shared<TdmDatabase>();
        ASSERT_TRUE(Session.Database->Connect(SqliteParams())) << Session.Database->LastError().toStdString();
    }
    int VersionRows(const QString& AModule)
    {
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = :m"));
        q.ParamByName(QStringLiteral("m")).SetAsString(AModule);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    void TearDown() override
    {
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
    for (const QString& module : DeferredMigrationModules()) {
        EXPECT_TRUE(TDbMigrator::Global().IsDeferred(module)) << module.toStdString();
        EXPECT_EQ(VersionRows(module), 0) << module.toStdString();
    }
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
    ASSERT_TRUE(TVerbilApp::PrepareDatabase(Session, adminCreated, error)) << error.toStdString();
    EXPECT_FALSE(adminCreated);
    EXPECT_EQ(Session.Users, users);
    EXPECT_EQ(LogText().count(QStringLiteral("Utworzono konto administratora")), 1);

    // The deferred module runs when it is first opened.
    ASSERT_TRUE(TDbMigrator::Global().MigrateModule(Session.Database->UniConnection(), QStringLiteral("Towary"), error));
    EXPECT_EQ(VersionRows(QStringLiteral("Towary")), 1);
}

TEST_F(VerbilAppTest, PreparationStopsOrLogsAsEachBlockSays)
{
    bool adminCreated = true;
    QString error;
    EXPECT_FALSE(TVerbilApp::PrepareDatabase(Session, adminCreated, error));
    EXPECT_FALSE(adminCreated);
    EXPECT_EQ(error, QStringLiteral("Brak połączenia z bazą danych."));

    Connect();
    int linked = 0;
    VerbilModules().PrepareSchemas = [](TVerbilSession&) -> int { throw Exception(QStringLiteral("brak pliku")); };
    VerbilModules().PrepareIndicators = [](TVerbilSession&) { throw Exception(QStringLiteral("brak tabeli")); };
    VerbilModules().PayrollLink = [&](TVerbilSession&) { ++linked; };
    EXPECT_FALSE(TVerbilApp::PrepareDatabase(Session, adminCreated, error));
    EXPECT_EQ(error, QStringLiteral("Nie można przygotować modułów dokumentów: brak tabeli"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("[BŁĄD] Nie można zapisać schematów XSD wbudowanych w program: brak pliku")));
    EXPECT_EQ(linked, 0);
    // What was made before the failure stays in the session until it closes.
    EXPECT_TRUE(Session.Users && Session.Companies);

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
    for (const char* p : {"", "SQL Server Compact", "InterBase", "Oracle"})
        EXPECT_FALSE(IsProgramDatabaseProvider(QString::fromLatin1(p))) << p;
    EXPECT_TRUE(IsSqlServerProvider(QStringLiteral("sql server")));
    EXPECT_FALSE(IsSqlServerProvider(QStringLiteral("SQLite")));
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
    DialogAnswer = mrYes;
    TAppStartup::ConnectionWindow() = [](const QString&) { return true; };
    EXPECT_FALSE(CheckDatabaseProvider(Session));
    EXPECT_TRUE(RestartRequested());
    EXPECT_EQ(Dialogs[0].EffectiveCaption(TAppDialogButton::dbYes), QStringLiteral("Połączenia z bazą..."));

    Connect();
    Dialogs.clear();
    EXPECT_TRUE(CheckDatabaseProvider(Session));
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(VerbilAppTest, FirstStartSavesTheSuggestedSqliteConnection)
{
    SetProgramTitle(QStringLiteral("Ardeno")); // as the start of the run does
    const TDbConnectionParams suggested = ProgramSuggestedConnection();
    EXPECT_EQ(suggested.Name, QStringLiteral("Ardeno"));
    EXPECT_EQ(suggested.Provider, QStringLiteral("SQLite"));
    EXPECT_TRUE(suggested.Database.endsWith(QStringLiteral("/Ardeno.db"))) << suggested.Database.toStdString();

    Session.ConfigFileName = Temp.FilePath(QStringLiteral("nowy/katalog/Verbil_Polaczenia.dat"));
    EXPECT_FALSE(HasDefaultConnection(Session.ConfigFileName));
    ASSERT_TRUE(OfferFirstDatabase(Session));
    EXPECT_TRUE(Dialogs.isEmpty());
    EXPECT_TRUE(HasDefaultConnection(Session.ConfigFileName));
    TDbConnectionConfig config;
    config.LoadFromFile(Session.ConfigFileName);
    TDbConnectionParams saved;
    ASSERT_TRUE(config.GetDefault(saved));
    EXPECT_EQ(saved.Name, suggested.Name);
    EXPECT_EQ(saved.Provider, suggested.Provider);
    EXPECT_EQ(saved.Database, suggested.Database);
    EXPECT_EQ(saved.SpecificOptions.trimmed(), QStringLiteral("SQLite.ForceCreateDatabase=True"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Wybrano bazę danych programu: Ardeno (SQLite: ") + suggested.Database + ")."));
}

TEST_F(VerbilAppTest, StartProgramWithoutSignInLeavesNobodySignedIn)
{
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
    EXPECT_FALSE(Session.Database);
    EXPECT_FALSE(Session.Users);
    EXPECT_TRUE(Session.ConfigFileName.isEmpty());
}

TEST_F(VerbilAppTest, SignInAndCompanyStepsOfTheStart)
{
    Session.ConfigFileName = WriteConfig(SqliteParams());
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
    EXPECT_TRUE(SessionSignedIn(Session));
    EXPECT_TRUE(LogText().contains(QStringLiteral("[INFORMACJA] Program zamknięty - nie wybrano firmy.")));
    CloseSession(Session);

    // One company the administrator may use: chosen, and the rights are those of that company.
    Session.ConfigFileName = WriteConfig(SqliteParams());
    int companyId = 0;
    VerbilStartupSteps().SelectCompany = [&](TCompanyRepository& ACompanies, TCompany& ACompany, bool AAlwaysAsk,
                                             const std::function<bool(const TCompany&)>& AFilter) {
        EXPECT_FALSE(AAlwaysAsk);
        EXPECT_TRUE(static_cast<bool>(AFilter));
        TCompany c;
        InitCompany(c, TCompanyKind::ckBusiness);
        c.ShortName = QStringLiteral("Alfa");
        c.Name = QStringLiteral("Alfa sp. z o.o.");
        c.Nip = QStringLiteral("5260250274");
        ACompanies.Save(c);
        companyId = c.Id;
        ACompany = c;
        return AFilter(c);
    };
    ASSERT_TRUE(StartProgram(Session));
    EXPECT_TRUE(SessionHasCompany(Session));
    EXPECT_EQ(Session.Company.Id, companyId);
    EXPECT_EQ(Session.User.PermissionsCompanyId, companyId);
    QList<TUserCompanyInfo> infos;
    SessionCompanyInfos(Session, infos);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0].Name, QStringLiteral("Alfa"));
    EXPECT_EQ(infos[0].Identity, QStringLiteral("NIP 526-025-02-74"));
}
