// Runs against a real SQL Server only when QEV_TEST_MSSQL_DSN names an ODBC data source (user and
// password from QEV_TEST_MSSQL_USER / QEV_TEST_MSSQL_PASSWORD). The login must be allowed to create
// databases and to back them up into the server's default backup folder.

#include "db/backup/uDbMaintenance.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Returns false, with AParams untouched, when no data source is named, and the test then skips
// itself. The process id in the database name keeps two runs against one server apart: process
// 4711 uses QevKopiaTest4711.
bool MsSqlParams(TDbConnectionParams& AParams)
{
    const QString dsn = qEnvironmentVariable("QEV_TEST_MSSQL_DSN").trimmed();
    if (dsn.isEmpty())
        return false;
    AParams.Provider = QStringLiteral("SQL Server");
    AParams.Server = dsn; // the data source names the server
    AParams.SpecificOptions = QStringLiteral("SQL Server.DSN=") + dsn;
    AParams.UserName = qEnvironmentVariable("QEV_TEST_MSSQL_USER");
    AParams.Password = qEnvironmentVariable("QEV_TEST_MSSQL_PASSWORD");
    AParams.Database = QStringLiteral("QevKopiaTest%1").arg(QCoreApplication::applicationPid());
    return true;
}

// ASSERT_TRUE needs a void function, and when it fails it leaves only this helper, not the test
// that called it.
void MsSqlExec(const TDbConnectionParams& AParams, const QString& ASql)
{
    QString err;
    ASSERT_TRUE(TDbMaintenance::RunOnServer(AParams, QStringLiteral("Test"), [&](TDbConnection& c) { c.ExecSQL(ASql); }, err))
        << err.toStdString();
}

} // namespace

TEST(DbMaintenanceMsSql, BackupHistoryListRestoreAndDelete)
{
    TDbConnectionParams p;
    if (!MsSqlParams(p))
        GTEST_SKIP() << "QEV_TEST_MSSQL_DSN not set";
    QString err;
    bool exists = true;
    ASSERT_TRUE(TDbMaintenance::DatabaseExists(p, p.Database, exists, err)) << err.toStdString();
    // The test ends by dropping this database, so a name already in use must stop it here.
    ASSERT_FALSE(exists);
    ASSERT_TRUE(TDbMaintenance::CreateDatabase(p, p.Database, err)) << err.toStdString();
    // A second create has to be refused and must leave the existing database alone.
    EXPECT_FALSE(TDbMaintenance::CreateDatabase(p, p.Database, err));
    EXPECT_TRUE(err.startsWith("Baza " + p.Database + " już istnieje na serwerze"));
    std::vector<TDbBackupInfo> history;
    ASSERT_TRUE(TDbMaintenance::GetBackupHistory(p, history, err)) << err.toStdString();
    EXPECT_TRUE(history.empty());

    // The three-part name reaches the table whatever database is current on the connection.
    MsSqlExec(p, "CREATE TABLE " + TDbMaintenance::QuoteName(p.Database) + ".dbo.t (x INT)");
    MsSqlExec(p, "INSERT INTO " + TDbMaintenance::QuoteName(p.Database) + ".dbo.t VALUES (1), (2)");
    QString folder;
    ASSERT_TRUE(TDbMaintenance::DefaultBackupDirectory(p, folder, err)) << err.toStdString();
    ASSERT_FALSE(folder.isEmpty());
    TDbServerInfo info;
    ASSERT_TRUE(TDbMaintenance::ReadServerInfo(p, info, err)) << err.toStdString();
    EXPECT_FALSE(info.ProductVersion.isEmpty());
    const QString file = TDbMaintenance::BackupFileName(folder, p.Database, Now(), QString());
    ASSERT_TRUE(TDbMaintenance::Backup(p, file, true, err)) << err.toStdString();
    ASSERT_TRUE(TDbMaintenance::GetBackupHistory(p, history, err)) << err.toStdString();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[0].FileName, file);
    EXPECT_GT(history[0].SizeBytes, 0);
    QStringList files;
    ASSERT_TRUE(TDbMaintenance::ListBackupFiles(p, folder, files, err)) << err.toStdString();
    // The server may run on Windows or Linux, so the name is taken after the last slash of either
    // kind. ListBackupFiles returns names without the folder.
    const QString name = file.mid(std::max(file.lastIndexOf('/'), file.lastIndexOf('\\')) + 1);
    EXPECT_TRUE(files.contains(name));

    // Emptying the table after the backup makes the restore visible: two rows can come only from
    // the backup file.
    MsSqlExec(p, "DELETE FROM " + TDbMaintenance::QuoteName(p.Database) + ".dbo.t");
    const TDbRestoreResult r = TDbMaintenance::Restore(p, file, QString(), nullptr);
    EXPECT_TRUE(r.Success) << r.Message.toStdString();
    EXPECT_TRUE(r.SafetyBackupFile.endsWith("_przed_odtworzeniem.bak"));
    // No COUNT returns -1, so a query that never ran cannot pass for a result.
    int rows = -1;
    QString access;
    ASSERT_TRUE(TDbMaintenance::RunOnServer(p, QStringLiteral("Test"), [&](TDbConnection& c) {
        TDbQuery q(c, "SELECT COUNT(*) FROM " + TDbMaintenance::QuoteName(p.Database) + ".dbo.t");
        q.Open();
        rows = q.Fields(0).AsInteger();
        // MULTI_USER shows that after the restore the database is open to more than one user
        // again.
        TDbQuery a(c, QStringLiteral("SELECT user_access_desc FROM sys.databases WHERE name = :baza"));
        a.ParamByName("baza").SetAsString(p.Database);
        a.Open();
        access = a.Fields(0).AsString();
    }, err)) << err.toStdString();
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(access, "MULTI_USER");

    EXPECT_TRUE(TDbMaintenance::DeleteBackupFile(p, file, err)) << err.toStdString();
    // Clean-up of the safety copy is not checked, so a failure to delete it does not fail the
    // test.
    if (!r.SafetyBackupFile.isEmpty())
        TDbMaintenance::DeleteBackupFile(p, r.SafetyBackupFile, err);
    MsSqlExec(p, "DROP DATABASE " + TDbMaintenance::QuoteName(p.Database));
}
