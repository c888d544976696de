/*
 * Checks how the program finds its database at startup, from reading the connection file to
 * waiting for a local SQL Server service. The plain tests cover the text rules: service names,
 * systemd states and connection descriptions. The fixture tests go through ConnectDefault,
 * ConnectInteractive and WaitForLocalSqlServer with real files in a private folder, dialogs
 * answered by the test and a clock that moves without real time passing. Connection files of
 * Solvik are looked up in the same folder at the end.
 */
#include "shell/tests/ShellTestSupport.h"

#include "db/uDatabase.h"
#include "users/uAccountingConnection.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Used where files, dialogs, the log or the program-wide hooks are involved; the
// StartupServiceTest cases need none of these.
class StartupConnectionTest : public ShellTest {};

} // namespace

TEST(StartupServiceTest, LocalServiceNamesOfServerTexts)
{
    struct Row {
        const char* Server;
        const char* Computer;
        const char* Service;
    };
    const Row rows[] = {
        {"tcp:.\\SQLEXPRESS,1433", "KSIEGOWA", "MSSQL$SQLEXPRESS"},
        {" TCP : (local)\\sqlexpress ", "", "MSSQL$SQLEXPRESS"},
        {"np:.\\SQLEXPRESS", "KSIEGOWA", ""},
        {"serwer\\SQLEXPRESS", "KSIEGOWA", ""},
        {"ksiegowa\\Biuro", "KSIEGOWA", "MSSQL$BIURO"},
        {"ksiegowa", "", ""},
        {"localhost\\MSSQLSERVER", "", "MSSQLSERVER"},
        {"127.0.0.1,1433", "", "MSSQLSERVER"},
        {"admin:localhost", "", "MSSQLSERVER"},
        {"lpc:.", "", "MSSQLSERVER"},
        {"", "KSIEGOWA", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(LocalSqlServiceName(QString::fromLatin1(r.Server), QString::fromLatin1(r.Computer)),
                  QString::fromLatin1(r.Service))
            << r.Server;
    EXPECT_EQ(SqlServiceCaption(QStringLiteral("MSSQL$SQLEXPRESS")), QStringLiteral("SQL Server (SQLEXPRESS)"));
    EXPECT_EQ(SqlServiceCaption(QStringLiteral("MSSQLSERVER")), QStringLiteral("SQL Server (MSSQLSERVER)"));
}

TEST(StartupServiceTest, StatesFromSystemdAndWhenToWait)
{
    using S = TSqlServiceStatus;
    struct Row {
        const char* Output;
        S State;
        bool Auto;
    };
    // A unit that is not found is unknown even though systemd also calls it inactive, while a
    // failed one counts as stopped. AutoStart follows UnitFileState alone, whatever the service is
    // doing at the moment.
    const Row rows[] = {
        {"LoadState=not-found\nActiveState=inactive\nUnitFileState=\n", S::ssUnknown, false},
        {"LoadState=loaded\nActiveState=active\nUnitFileState=enabled\n", S::ssRunning, true},
        {"LoadState=loaded\nActiveState=activating\nUnitFileState=disabled\n", S::ssStartPending, false},
        {"LoadState=loaded\nActiveState=inactive\nUnitFileState=enabled\n", S::ssStopped, true},
        {"LoadState=loaded\nActiveState=failed\nUnitFileState=disabled\n", S::ssStopped, false},
        {"LoadState=loaded\nActiveState=deactivating\nUnitFileState=enabled\n", S::ssOther, true},
        {"", S::ssUnknown, false},
    };
    for (const Row& r : rows) {
        const TSqlServiceState s = SqlServiceStateFromSystemd(QString::fromLatin1(r.Output));
        EXPECT_EQ(s.State, r.State) << r.Output;
        EXPECT_EQ(s.AutoStart, r.Auto) << r.Output;
    }
    // A service that is already starting is waited for however long the system has been up, here
    // over 83 minutes. A stopped one is worth waiting for only if it starts automatically and the
    // system has been up for less than 600,000 ms.
    EXPECT_TRUE(ShouldWaitForService({S::ssStartPending, false}, 5'000'000));
    EXPECT_TRUE(ShouldWaitForService({S::ssStopped, true}, 599'999));
    EXPECT_FALSE(ShouldWaitForService({S::ssStopped, true}, 600'000)); // ten minutes after the start
    EXPECT_FALSE(ShouldWaitForService({S::ssStopped, false}, 1000));
    EXPECT_FALSE(ShouldWaitForService({S::ssRunning, true}, 1000));
    EXPECT_FALSE(ShouldWaitForService({S::ssUnknown, true}, 1000));
    // An empty name, as returned for a server elsewhere, gives an unknown state, for which there
    // is no waiting.
    EXPECT_EQ(QuerySqlServiceState(QString()).State, S::ssUnknown);
}

TEST(StartupServiceTest, ConnectionDescriptions)
{
    auto params = [](const char* AProvider, const char* AServer, const char* ADatabase) {
        TDbConnectionParams p;
        p.Provider = QString::fromLatin1(AProvider);
        p.Server = QString::fromLatin1(AServer);
        p.Database = QString::fromLatin1(ADatabase);
        return p;
    };
    // The separator appears only when a database is named; SQLite has no server, so its file
    // follows the provider directly.
    EXPECT_EQ(TAppStartup::ConnectionDescription(params("SQL Server", "srv", "db")), QStringLiteral("SQL Server: srv / db"));
    EXPECT_EQ(TAppStartup::ConnectionDescription(params("SQL Server", "srv", "")), QStringLiteral("SQL Server: srv"));
    EXPECT_EQ(TAppStartup::ConnectionDescription(params("SQLite", "", "/d/a.db")), QStringLiteral("SQLite: /d/a.db"));
    EXPECT_EQ(TAppStartup::ConnectionDescription(params("SQLite", "", "")), QStringLiteral("SQLite"));
    EXPECT_EQ(ConnectionText(params("SQL Server", "srv", "db")), QStringLiteral("SQL Server: srv / db"));
}

TEST_F(StartupConnectionTest, ConnectDefaultReportsTheFileTheMissingDefaultAndConnects)
{
    std::shared_ptr<TdmDatabase> db;
    TDbConnectionParams params;
    QString error;

    QString file = Temp.FilePath(QStringLiteral("brak.dat"));
    EXPECT_FALSE(TAppStartup::ConnectDefault(db, file, params, error));
    // The database object is handed over even when there is nothing to connect to, so the caller
    // can go on using it.
    ASSERT_TRUE(db);
    EXPECT_EQ(error, QStringLiteral("Nie skonfigurowano połączenia z bazą danych.\nPlik ustawień połączeń: ") + file);

    QString damaged = Temp.FilePath(QStringLiteral("uszkodzony.dat"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists and can be opened, but its content is only filler that cannot be read as
    // connections.
    f.write(QByteArray("QEVE") + QByteArray(80, 'x'));
    f.close();
    EXPECT_FALSE(TAppStartup::ConnectDefault(db, damaged, params, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można odczytać pliku połączeń z bazą danych: "))) << error.toStdString();
    // The text must be longer than its fixed beginning, that is, it must also give the reason.
    EXPECT_GT(error.size(), QStringLiteral("Nie można odczytać pliku połączeń z bazą danych: ").size());
    EXPECT_TRUE(params.Name.isEmpty());
    // The start goes on to the connection step with such a file, where the message is shown.
    EXPECT_TRUE(HasDefaultConnection(damaged));
    EXPECT_FALSE(HasDefaultConnection(file));

    QString good = WriteConfig(SqliteParams());
    EXPECT_TRUE(TAppStartup::ConnectDefault(db, good, params, error)) << error.toStdString();
    EXPECT_TRUE(db->IsConnected());
    EXPECT_EQ(params.Name, QStringLiteral("Testowa"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Połączono z bazą danych \"Testowa\" (SQLite: ") + SqliteParams().Database + ")."));

    TDbConnectionParams bad = SqliteParams(QStringLiteral("Zła"));
    bad.Database = Temp.FilePath(QStringLiteral("nie/ma/takiego.db"));
    // WriteConfig creates the database for parameters that ask for it. With the option cleared it
    // leaves the file missing, so it is the connecting that fails.
    bad.SpecificOptions.clear();
    // Goes to the same file as before with a new configuration, so "Zła" takes the place of
    // "Testowa" as the default.
    good = WriteConfig(bad);
    EXPECT_FALSE(TAppStartup::ConnectDefault(db, good, params, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można połączyć się z bazą danych \"Zła\": "))) << error.toStdString();
    // db was still connected from the successful call above; a failed attempt must not leave it on
    // the previous database.
    EXPECT_FALSE(db->IsConnected());
}

TEST_F(StartupConnectionTest, DamagedFileEndsInTheDialogAndTheConnectionWindowLeadsOn)
{
    const QString file = Temp.FilePath(QStringLiteral("Verbil_Polaczenia.dat"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("QEVE") + QByteArray(80, 'z')); // sealed, but not by this program
    f.close();

    // Without a connection window the only way is the end of the program.
    std::shared_ptr<TdmDatabase> db;
    QString name = file;
    TDbConnectionParams params;
    // No connection window is set, so the dialog can offer only the button that ends the program,
    // and the call fails after a single question.
    EXPECT_FALSE(TAppStartup::ConnectInteractive(db, name, params));
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Brak połączenia z bazą danych"));
    EXPECT_TRUE(Dialogs[0].Message.startsWith(QStringLiteral("Nie można odczytać pliku połączeń z bazą danych: ")));
    EXPECT_EQ(Dialogs[0].Buttons, TAppDialogButtons{TAppDialogButton::dbNo});
    EXPECT_TRUE(LogText().contains(QStringLiteral("[BŁĄD] Nie można odczytać pliku połączeń z bazą danych: ")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Program zamknięty - brak połączenia z bazą danych.")));

    // With the window: "Ustawienia połączenia" opens it, it saves a working connection, the next pass connects.
    Dialogs.clear();
    // The handler of ShellTest gives this answer to each dialog from now on, which here means
    // opening the connection window.
    DialogAnswer = mrYes;
    int windowCalls = 0;
    // Stands in for the connection window; returning true sends ConnectInteractive back to try the
    // file again. ShellTest::TearDown removes the hook, which refers to locals of this test.
    TAppStartup::ConnectionWindow() = [&](const QString& AFileName) {
        ++windowCalls;
        EXPECT_EQ(AFileName, file);
        // The window starts a new file in place of the one it cannot read, and the user creates the database.
        QFile::remove(AFileName);
        QString error;
        // The database has to exist before its connection is saved, because the next pass only
        // connects and does not create it.
        EXPECT_TRUE(TdmDatabase::CreateSQLiteDatabase(SqliteParams().Database, error)) << error.toStdString();
        EXPECT_TRUE(SaveDefaultConnection(AFileName, SqliteParams(), error)) << error.toStdString();
        return true;
    };
    EXPECT_TRUE(TAppStartup::ConnectInteractive(db, name, params));
    EXPECT_EQ(windowCalls, 1);
    // One dialog in all: the second pass connected without asking again.
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].EffectiveCaption(TAppDialogButton::dbYes), QStringLiteral("Ustawienia połączenia"));
    EXPECT_EQ(Dialogs[0].EffectiveCaption(TAppDialogButton::dbNo), QStringLiteral("Zakończ program"));
    EXPECT_TRUE(Dialogs[0].Message.endsWith(QStringLiteral("\n\nCzy chcesz otworzyć ustawienia połączenia z bazą danych?")));
    EXPECT_EQ(params.Name, QStringLiteral("Testowa"));
    EXPECT_TRUE(db->IsConnected());
}

namespace {

// A clock that moves only when the wait sleeps.
struct FakeWait {
    // Starts above zero so that the tests measure differences; sixty seconds of waiting end at
    // 61,000.
    qint64 Now = 1000;
    int Queries = 0;
    TSqlServiceStatus State = TSqlServiceStatus::ssStartPending;
    // With 5, queries one to five report State and the sixth reports the service as running.
    int RunningAfter = -1; // queries until the service runs; -1 never

    void Install()
    {
        // The functions capture this object, so it has to outlive the wait. ShellTest::TearDown
        // puts the real environment back.
        TSqlServiceWaitEnvironment& e = SqlServiceWaitEnvironment();
        e.ComputerName = [] { return QStringLiteral("KSIEGOWA"); };
        // Thirty seconds after the system start, well inside the ten minutes in which a stopped
        // service is still waited for.
        e.MsSinceBoot = [] { return qint64(30'000); };
        e.NowMs = [this] { return Now; };
        // Sleeping only moves the clock on, so a full minute of waiting takes no real time.
        e.Sleep = [this](int AMs) { Now += AMs; };
        e.QueryState = [this](const QString& AService) {
            EXPECT_EQ(AService, QStringLiteral("MSSQL$SQLEXPRESS"));
            ++Queries;
            if (RunningAfter >= 0 && Queries > RunningAfter)
                return TSqlServiceState{TSqlServiceStatus::ssRunning, true};
            return TSqlServiceState{State, true};
        };
    }
};

// A local server written with protocol and port, which leads to the service name that FakeWait
// expects.
TDbConnectionParams ExpressParams()
{
    TDbConnectionParams p;
    p.Name = QStringLiteral("Biuro");
    p.Provider = QStringLiteral("SQL Server");
    p.Server = QStringLiteral("tcp:.\\SQLEXPRESS,1433");
    p.Database = QStringLiteral("Ardeno");
    return p;
}

} // namespace

TEST_F(StartupConnectionTest, WaitForAServiceThatNeverGetsReadyEndsAfterSixtySeconds)
{
    FakeWait fake;
    fake.Install();
    QString caption, info;
    // Called again as the wait goes on, so the variables end up with the last text shown. That is
    // why the message is expected to have only 1 s left.
    SqlServiceWaitEnvironment().OnWindowShown = [&](TSqlServerWaitWindow& AWindow) {
        caption = AWindow.Form()->findChildren<QLabel*>().front()->text();
        info = AWindow.Info()->text();
    };
    int connects = 0;
    // The connect function would succeed at the first call. A false result with no calls shows
    // that no connection is tried while the service is still starting.
    EXPECT_FALSE(WaitForLocalSqlServer(ExpressParams(), [&] { return ++connects > 0; }));
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(fake.Now - 1000, 60'000);
    EXPECT_EQ(caption, QStringLiteral("Czekam na uruchomienie SQL Server…"));
    EXPECT_TRUE(info.contains(QStringLiteral("„SQL Server (SQLEXPRESS)”"))) << info.toStdString();
    EXPECT_TRUE(info.endsWith(QStringLiteral("(czekam jeszcze najwyżej 1 s)."))) << info.toStdString();
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Usługa MSSQL$SQLEXPRESS jeszcze się nie uruchomiła - czekanie na nią (najwyżej 60 s).")));
    EXPECT_TRUE(log.contains(QStringLiteral("[BŁĄD] Usługa MSSQL$SQLEXPRESS nie była gotowa w ciągu 60 s.")));
}

TEST_F(StartupConnectionTest, WaitConnectsOnceTheServiceRunsAndRetriesEveryTwoSeconds)
{
    FakeWait fake;
    fake.RunningAfter = 5; // the first query decides whether to wait at all
    fake.Install();
    QList<qint64> tries;
    // Two refusals and then a success: a running service may not accept connections at once, so a
    // failed try must not end the wait. Each try notes the fake time, and the gaps between them
    // must be 2000 ms.
    EXPECT_TRUE(WaitForLocalSqlServer(ExpressParams(), [&] {
        tries.append(fake.Now);
        return tries.size() == 3;
    }));
    ASSERT_EQ(tries.size(), 3);
    EXPECT_EQ(tries[1] - tries[0], 2000);
    EXPECT_EQ(tries[2] - tries[1], 2000);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Usługa MSSQL$SQLEXPRESS uruchomiona - połączono z bazą danych po 4 s czekania.")));
}

TEST_F(StartupConnectionTest, NieCzekajEndsTheWaitAndOtherServersAreNotWaitedFor)
{
    FakeWait fake;
    fake.Install();
    // Presses the button as soon as the window appears, before any time has passed on the fake
    // clock.
    SqlServiceWaitEnvironment().OnWindowShown = [](TSqlServerWaitWindow& AWindow) {
        AWindow.Form()->findChild<QPushButton*>()->click();
    };
    // Connecting would have succeeded, so false here comes from the button and not from a failed
    // try.
    EXPECT_FALSE(WaitForLocalSqlServer(ExpressParams(), [] { return true; }));
    // The clock still shows its starting value: after the click there was not even one sleep.
    EXPECT_EQ(fake.Now, 1000);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Czekanie na usługę MSSQL$SQLEXPRESS przerwane („Nie czekaj”).")));

    // A remote server, another protocol or another provider: no service is asked about.
    fake.Queries = 0;
    TDbConnectionParams p = ExpressParams();
    // Neither text gives a local service name, so the call has to return before it queries any
    // state.
    for (const char* server : {"serwer\\SQLEXPRESS", "np:.\\SQLEXPRESS"}) {
        p.Server = QString::fromLatin1(server);
        EXPECT_FALSE(WaitForLocalSqlServer(p, [] { return true; }));
    }
    p = ExpressParams();
    // The server text is still a local one; the provider alone must rule out the wait.
    p.Provider = QStringLiteral("SQLite");
    EXPECT_FALSE(WaitForLocalSqlServer(p, [] { return true; }));
    EXPECT_EQ(fake.Queries, 0);

    // A stopped service with automatic start ten minutes after the system started: no waiting.
    fake.State = TSqlServiceStatus::ssStopped;
    // Replaces the thirty seconds set by Install with exactly the limit, which already counts as
    // too late.
    SqlServiceWaitEnvironment().MsSinceBoot = [] { return qint64(600'000); };
    EXPECT_FALSE(WaitForLocalSqlServer(ExpressParams(), [] { return true; }));
    // One query is needed to learn that the service is stopped; the wait is then refused and none
    // follow.
    EXPECT_EQ(fake.Queries, 1);
}

TEST_F(StartupConnectionTest, SiblingConnectionFiles)
{
    TDbConnectionParams params;
    QString fileName;
    // An empty folder is the normal case without Solvik, so nothing is found and nothing may be
    // written to the log.
    EXPECT_TRUE(SolvikConnectionFiles(Temp.Path()).isEmpty());
    EXPECT_FALSE(FindSolvikDefaultConnection(params, fileName, Temp.Path()));
    EXPECT_FALSE(LogText().contains(QStringLiteral("Solvik")));

    const QString file = Temp.FilePath(QStringLiteral("Solvik_Polaczenia.dat"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is there but cannot be read. The search must fail with a warning in the log, so
    // that startup goes on without this connection.
    f.write(QByteArray("QEVE") + QByteArray(60, 'u'));
    f.close();
    EXPECT_FALSE(FindSolvikDefaultConnection(params, fileName, Temp.Path()));
    EXPECT_TRUE(LogText().contains(QStringLiteral("[OSTRZEŻENIE] Nie można odczytać połączeń Solvik (") + file + "): "));

    TDbConnectionConfig config;
    TDbConnectionParams server;
    server.Name = QStringLiteral("Firma");
    server.Provider = QStringLiteral("SQL Server");
    server.Server = QStringLiteral("srv");
    server.Database = QStringLiteral("Solvik");
    config.AddOrUpdate(server);
    config.SetDefaultName(server.Name);
    // Overwrites the damaged file under the same name, so the next search finds one readable file.
    config.SaveToFile(file);
    EXPECT_EQ(SolvikConnectionFiles(Temp.Path()), QStringList{file});
    EXPECT_TRUE(FindSolvikDefaultConnection(params, fileName, Temp.Path()));
    EXPECT_EQ(fileName, file);
    // Compares the whole set of parameters, so the connection must survive saving and loading
    // unchanged.
    EXPECT_EQ(params, server);
    // The shorter form finds the same connection for callers that do not need the file name.
    EXPECT_TRUE(SolvikDefaultConnection(params, Temp.Path()));
}
