// Several workstations starting on one new database at once, as real processes: each prepares the
// database (migrations, the first administrator) and reaches the sign-in.

#include "ShellTestSupport.h"
#include "platform/testing/TestChildProcess.h"
#include "db/uDatabase.h"

#include <cstdio>

// Prepares one database from several processes at once and checks the result. This test is the
// child's side: given a database file, it connects, runs PrepareDatabase and prints a marker line
// ending in 1 or 0 for whether it created the administrator. The test below starts four such
// children on one file, adds up their markers, and then compares the database with one that a
// single session prepared.
TEST(WorkstationStartChild, PreparesTheDatabase)
{
    const QString file = TestChildInput();
    // No input means the test was not started as a child, so it skips instead of failing.
    if (file.isEmpty())
        GTEST_SKIP() << "one workstation of WorkstationsStartTest";
    TVerbilSession session;
    session.Database = std::make_shared<TdmDatabase>();
    TDbConnectionParams params;
    params.Provider = QStringLiteral("SQLite");
    params.Database = file;
    // Whichever child connects first finds no file, so each must be able to create it.
    params.SpecificOptions = QStringLiteral("SQLite.ForceCreateDatabase=True");
    ASSERT_TRUE(session.Database->Connect(params)) << session.Database->LastError().toStdString();
    bool adminCreated = false;
    QString error;
    const bool prepared = TVerbilApp::PrepareDatabase(session, adminCreated, error);
    EXPECT_TRUE(prepared) << error.toStdString();
    if (prepared)
        std::printf("\nPRZYGOTOWANO %d\n", adminCreated ? 1 : 0);
    // Sends the buffered marker to the parent's pipe before the session is closed.
    std::fflush(stdout);
    CloseSession(session);
}

TEST_F(ShellTest, FourWorkstationsStartingOnANewDatabaseAllReachTheSignIn)
{
    const QString file = Temp.FilePath(QStringLiteral("nowa.db"));
    std::vector<std::unique_ptr<QProcess>> workstations;
    // All four start before the first wait, because waiting in this loop would run them one after
    // another.
    for (int i = 0; i < 4; ++i)
        workstations.push_back(StartTestChild(QStringLiteral("WorkstationStartChild.PreparesTheDatabase"), file));
    int admins = 0;
    for (auto& w : workstations) {
        ASSERT_TRUE(w->waitForFinished(240000));
        const QString out = QString::fromUtf8(w->readAll());
        EXPECT_EQ(w->exitCode(), 0) << out.toStdString();
        // The exit code alone is not enough, because a skipped child also ends with 0 but prints
        // no marker.
        const bool prepared = out.contains(QStringLiteral("\nPRZYGOTOWANO "));
        EXPECT_TRUE(prepared) << out.toStdString();
        admins += out.contains(QStringLiteral("\nPRZYGOTOWANO 1")) ? 1 : 0;
    }
    // Markers 1, 0, 0, 0 add up to 1, while two creators would give 2 and none 0.
    EXPECT_EQ(admins, 1);

    TdmDatabase db;
    TDbConnectionParams params;
    params.Provider = QStringLiteral("SQLite");
    params.Database = file;
    ASSERT_TRUE(db.Connect(params)) << db.LastError().toStdString();
    EXPECT_EQ(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM uzytkownik")).toLongLong(), 1);
    EXPECT_EQ(db.GetValue(QStringLiteral("SELECT login FROM uzytkownik")).toString(), QStringLiteral("Admin"));
    // Every step recorded once, and the same steps as one workstation alone records.
    EXPECT_EQ(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM (SELECT UPPER(modul), wersja FROM wersja_bazy "
                                         "GROUP BY UPPER(modul), wersja HAVING COUNT(*) > 1)")).toLongLong(), 0);
    // The reference run uses its own file, so its step count owes nothing to the four children.
    TVerbilSession alone;
    alone.Database = std::make_shared<TdmDatabase>();
    TDbConnectionParams aloneParams = params;
    aloneParams.Database = Temp.FilePath(QStringLiteral("sama.db"));
    aloneParams.SpecificOptions = QStringLiteral("SQLite.ForceCreateDatabase=True");
    ASSERT_TRUE(alone.Database->Connect(aloneParams));
    bool adminCreated = false;
    QString error;
    ASSERT_TRUE(TVerbilApp::PrepareDatabase(alone, adminCreated, error)) << error.toStdString();
    const QVariant aloneSteps = alone.Database->GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy"));
    CloseSession(alone);
    EXPECT_EQ(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy")).toLongLong(), aloneSteps.toLongLong());
}
