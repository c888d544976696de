/*
 * Checks TDbMaintenance as far as it can be checked without a SQL Server. The first two tests feed
 * fixed input to the functions for database names, backup file names and server properties, and
 * compare exact results, including the Polish messages shown to the user. The last test takes
 * connection parameters that lead nowhere, spoils one field or argument at a time, and tells by
 * the message whether a call stopped at its argument check or went on to connect. The program
 * title is shared state that DefaultDatabaseName reads, so the order of the SetProgramTitle calls
 * matters.
 */
#include "db/backup/uDbMaintenance.h"
#include "db/uProgramTitle.h"

#include <gtest/gtest.h>

namespace {

// A SQL Server that refuses connections at once: nothing listens on port 1 of the loopback.
TDbConnectionParams MntUnreachableServer()
{
    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQL Server");
    p.Server = QStringLiteral("127.0.0.1");
    p.Port = 1;
    // Database and user are filled in so that a call passes the argument checks and fails only
    // when it connects.
    p.Database = QStringLiteral("Firma");
    p.UserName = QStringLiteral("sa");
    p.Password = QStringLiteral("x");
    return p;
}

} // namespace

TEST(DbMaintenance, DatabaseNames)
{
    // An empty Error marks a valid name, so one column gives both the expected return value and
    // the expected text. The pair of 128 and 129 letters pins the length limit from both sides.
    const struct {
        QString Name;
        QString Error;
    } cases[] = {
        {QStringLiteral("Baza1"), {}},
        {QStringLiteral("1Baza"), QStringLiteral("Nazwa bazy musi zaczynać się literą (A-Z).")},
        {QStringLiteral("Księgi"), QStringLiteral("Nazwa bazy może zawierać tylko litery A-Z (bez polskich znaków), cyfry i znak _.")},
        {QStringLiteral("MSDB"), QStringLiteral("MSDB to baza systemowa SQL Server - podaj inną nazwę.")},
        {QString(129, QLatin1Char('a')), QStringLiteral("Nazwa bazy może mieć najwyżej 128 znaków.")},
        {QString(128, QLatin1Char('a')), {}},
        {QString(), QStringLiteral("Podaj nazwę bazy danych.")},
        {QStringLiteral(" Baza"), QStringLiteral("Nazwa bazy musi zaczynać się literą (A-Z).")},
    };
    for (const auto& c : cases) {
        // A fresh string for each case shows that a valid name leaves the error empty.
        QString err;
        EXPECT_EQ(TDbMaintenance::ValidateDatabaseName(c.Name, err), c.Error.isEmpty()) << c.Name.toStdString();
        EXPECT_EQ(err, c.Error) << c.Name.toStdString();
    }

    // Polish letters lose their marks and blanks are dropped, and a name that would start with a
    // digit gets the prefix QEV_, so "2024 ąę" becomes QEV_2024ae.
    SetProgramTitle(QStringLiteral("Zażółć 2024"));
    EXPECT_EQ(TDbMaintenance::DefaultDatabaseName(), "Zazolc2024");
    SetProgramTitle(QStringLiteral("  ŻÓŁĆ  "));
    EXPECT_EQ(TDbMaintenance::DefaultDatabaseName(), "ZOLC");
    SetProgramTitle(QStringLiteral("2024 ąę"));
    EXPECT_EQ(TDbMaintenance::DefaultDatabaseName(), "QEV_2024ae");
    // A blank title makes the name come from the program path. Both kinds of slash separate
    // folders, .exe is cut off, and here a blank turns into an underscore instead of vanishing as
    // it does in a title.
    SetProgramTitle(QStringLiteral("  "));
    EXPECT_EQ(TDbMaintenance::DefaultDatabaseName(QStringLiteral("C:\\Programy\\Moja Firma.exe")), "Moja_Firma");
    EXPECT_EQ(TDbMaintenance::DefaultDatabaseName(QStringLiteral("/opt/ardeno/7dni")), "QEV_7dni");
    EXPECT_FALSE(TDbMaintenance::DefaultDatabaseName().isEmpty());
    // Clears the shared title so that it does not carry over into later tests of the same process.
    SetProgramTitle(QString());
    EXPECT_EQ(TDbMaintenance::SanitizeDatabaseName(QStringLiteral("!!!")), "QEV");
    EXPECT_EQ(TDbMaintenance::SanitizeDatabaseName(QStringLiteral("2024")), "QEV_2024");
    // The cut to 128 matches the longest name that ValidateDatabaseName accepts.
    EXPECT_EQ(TDbMaintenance::SanitizeDatabaseName(QString(200, QLatin1Char('x'))).size(), 128);
    // A closing bracket inside a quoted name has to be doubled, or SQL Server would take it as the
    // end of the name.
    EXPECT_EQ(TDbMaintenance::QuoteName(QStringLiteral("a]b")), "[a]]b]");
}

TEST(DbMaintenance, BackupFileNamesAndCompression)
{
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    // The separator follows the style of the folder and is not doubled when the folder already
    // ends with one. An empty tag leaves no trailing underscore.
    EXPECT_EQ(TDbMaintenance::BackupFileName("D:\\Kopie", "Firma", t, "auto"), "D:\\Kopie\\Firma_20240305_140709_auto.bak");
    EXPECT_EQ(TDbMaintenance::BackupFileName("D:\\Kopie\\", "Firma", t, ""), "D:\\Kopie\\Firma_20240305_140709.bak");
    EXPECT_EQ(TDbMaintenance::BackupFileName("/var/opt/mssql/data", "Firma", t, ""), "/var/opt/mssql/data/Firma_20240305_140709.bak");

    // Version 10.0 fails and 10.50 passes, so the minor number counts, and "15" without one is
    // refused. Web and Standard share engine edition 2, so the edition text has to be looked at
    // too.
    const struct {
        const char* Version;
        int EngineEdition;
        const char* Edition;
        bool Compress;
    } cases[] = {
        {"16.0.1000.6", 3, "Enterprise Edition", true},  {"10.0.1600.22", 3, "Enterprise Edition", false},
        {"10.50.1600.1", 2, "Standard Edition", true},   {"15.0.2000.5", 4, "Express Edition", false},
        {"15.0.2000.5", 2, "Web Edition (64-bit)", false}, {"15", 3, "Enterprise Edition", false},
        {"x.0", 3, "Enterprise Edition", false},
    };
    for (const auto& c : cases) {
        TDbServerInfo i;
        i.ProductVersion = QString::fromLatin1(c.Version);
        i.EngineEdition = c.EngineEdition;
        i.Edition = QString::fromLatin1(c.Edition);
        EXPECT_EQ(TDbMaintenance::SupportsBackupCompression(i), c.Compress) << c.Version << " " << c.Edition;
    }
    EXPECT_TRUE(TDbMaintenance::IsSqlServerProvider("sql server"));
    EXPECT_FALSE(TDbMaintenance::IsSqlServerProvider("SQLite"));
    EXPECT_FALSE(TDbMaintenance::IsThisComputer("  "));
    EXPECT_FALSE(TDbMaintenance::IsThisComputer("INNY-KOMPUTER-X"));
}

TEST(DbMaintenance, StepsThatNeedNoServerOrCannotReachIt)
{
    TDbConnectionParams p = MntUnreachableServer();
    QString err;
    // The extension is checked before any connection, otherwise the message would be about the
    // unreachable server.
    EXPECT_FALSE(TDbMaintenance::DeleteBackupFile(p, QStringLiteral("kopia.zip"), err));
    EXPECT_EQ(err, "Usunięcie kopii: plik kopia.zip nie jest plikiem kopii (.bak).");
    QStringList files;
    EXPECT_FALSE(TDbMaintenance::ListBackupFiles(p, QStringLiteral(" "), files, err));
    EXPECT_EQ(err, "Lista kopii: podaj katalog.");
    EXPECT_FALSE(TDbMaintenance::CreateDatabase(p, QStringLiteral("master"), err));
    EXPECT_EQ(err, "master to baza systemowa SQL Server - podaj inną nazwę.");
    TDbConnectionParams noDb = p;
    noDb.Database = QStringLiteral(" ");
    EXPECT_FALSE(TDbMaintenance::Backup(noDb, QStringLiteral("x.bak"), true, err));
    EXPECT_EQ(err, "Kopia bazy danych: wybierz bazę.");
    EXPECT_FALSE(TDbMaintenance::Backup(p, QStringLiteral(" "), true, err));
    EXPECT_EQ(err, "Kopia bazy danych: podaj plik kopii.");

    TDbConnectionParams lite = p;
    lite.Provider = QStringLiteral("SQLite");
    // Starts as true so that the check below proves the call resets it even when it fails.
    bool exists = true;
    EXPECT_FALSE(TDbMaintenance::DatabaseExists(lite, QStringLiteral("Firma"), exists, err));
    EXPECT_FALSE(exists);
    EXPECT_EQ(err, "Sprawdzenie bazy danych: obsługiwane tylko dla bazy SQL Server (wybrano: SQLite).");
    TDbConnectionParams noServer = p;
    noServer.Server = QStringLiteral("  ");
    EXPECT_FALSE(TDbMaintenance::DatabaseExists(noServer, QStringLiteral("Firma"), exists, err));
    EXPECT_EQ(err, "Sprawdzenie bazy danych: podaj serwer.");

    // The arguments are complete here, so the call gets as far as connecting. The rest of the
    // message depends on the driver, so only the prefix and the presence of further text are
    // checked.
    EXPECT_FALSE(TDbMaintenance::Backup(p, QStringLiteral("/tmp/x.bak"), false, err));
    EXPECT_TRUE(err.startsWith("Kopia bazy danych: ")) << err.toStdString();
    EXPECT_GT(err.size(), QStringLiteral("Kopia bazy danych: ").size());

    // The server was not reached, so there is no safety copy and the stage in brackets is empty.
    TDbRestoreResult r = TDbMaintenance::Restore(p, QStringLiteral("/tmp/x.bak"), QString(), nullptr);
    EXPECT_FALSE(r.Success);
    EXPECT_TRUE(r.SafetyBackupFile.isEmpty());
    EXPECT_TRUE(r.Message.startsWith("Odtworzenie nie zostało rozpoczęte - dane bez zmian (etap: ). Odtworzenie bazy danych: "))
        << r.Message.toStdString();
    // A missing argument is reported alone, without the sentence about the restore not having
    // started.
    r = TDbMaintenance::Restore(noDb, QStringLiteral("/tmp/x.bak"), QString(), nullptr);
    EXPECT_EQ(r.Message, "Odtworzenie bazy danych: wybierz bazę.");
    r = TDbMaintenance::Restore(p, QStringLiteral(""), QString(), nullptr);
    EXPECT_EQ(r.Message, "Odtworzenie bazy danych: wybierz plik kopii.");
}
