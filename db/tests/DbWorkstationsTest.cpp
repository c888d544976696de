// Two workstations on one database file, as two real processes: the other one holds the write lock.

#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestChildProcess.h"

#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

// This is the other process of the test below, which starts it by name and passes the database
// file as its input. In an ordinary run the input is empty and the test is skipped.
TEST(DbWorkstationChild, HoldsTheWriteLockUntilItsInputCloses)
{
    const QString file = TestChildInput();
    if (file.isEmpty())
        GTEST_SKIP() << "the other workstation of DbWorkstationsTest";
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(file);
    c.Open();
    c.StartTransaction();
    c.ExecSQL(QStringLiteral("INSERT INTO zapis VALUES (1)"));
    // Printed after the insert, so whoever reads this line knows the lock is already held. The
    // leading line break keeps the word on a line of its own, apart from other output.
    std::printf("\nZABLOKOWANO\n");
    // Output to a pipe is buffered; without the flush the parent could wait for a line that is
    // still in this process.
    std::fflush(stdout);
    char buffer[64];
    // Blocks until the parent closes its end of the pipe. What is read does not matter.
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    c.Rollback();
}

TEST(DbWorkstations, AnotherProcessHoldingTheWriteLockGivesThePolishBusyMessageAndLogsSQLitesText)
{
    TTempDir temp;
    qputenv("QEV_LOG_DIRECTORY", temp.Path().toUtf8());
    const QString file = temp.FilePath(QStringLiteral("baza.db"));
    TdmDatabase db;
    TDbConnectionParams params;
    params.Provider = QStringLiteral("SQLite");
    params.Database = file;
    // The file does not exist yet in the new directory, so it must be created. The low busy
    // timeout keeps the wait for the lock short.
    params.SpecificOptions = QStringLiteral("SQLite.ForceCreateDatabase=True\r\nSQLite.BusyTimeout=200");
    ASSERT_TRUE(db.Connect(params)) << db.LastError().toStdString();
    // Must come before the child starts, as the child inserts into this table.
    db.ExecSQL(QStringLiteral("CREATE TABLE zapis (v INTEGER)"));

    auto other = StartTestChild(QStringLiteral("DbWorkstationChild.HoldsTheWriteLockUntilItsInputCloses"), file);
    // Without this wait the write below could come before the child's lock and succeed.
    ASSERT_TRUE(WaitForTestChildLine(*other, QStringLiteral("ZABLOKOWANO"))) << other->readAll().toStdString();
    try {
        db.ExecSQL(QStringLiteral("INSERT INTO zapis VALUES (2)"));
        ADD_FAILURE() << "wrote while another process held the write lock";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Baza danych jest zajęta przez inne stanowisko - spróbuj ponownie."));
        EXPECT_EQ(e.Kind(), TDbErrorKind::Busy);
    }
    // Ends the child's reading loop; it then rolls back and exits. Waiting for the exit makes sure
    // the lock is released before the write is repeated.
    other->closeWriteChannel();
    ASSERT_TRUE(other->waitForFinished(60000));
    EXPECT_EQ(other->exitCode(), 0) << other->readAll().toStdString();

    // Once the other workstation let go, the same write goes through.
    EXPECT_EQ(db.ExecSQL(QStringLiteral("INSERT INTO zapis VALUES (2)")), 1);
    QFile log(LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[OSTRZEŻENIE] Błąd bazy danych: database is locked"))) << text.toStdString();
    qunsetenv("QEV_LOG_DIRECTORY");
}
