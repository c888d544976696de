/*
 * Tests the automatic backup: how its settings are stored and validated, when a backup or a
 * reminder is due, which old copies are deleted, and whole runs against SQLite and an unreachable
 * server. The rule tests pass in fixed times and file names, so they need neither a database nor a
 * clock. The run tests work in a temporary folder and replace the clock, which makes the time
 * stamps in file names predictable.
 */
#include "db/backup/uDbAutoBackup.h"
#include "db/backup/uDbFileBackup.h"
#include "db/backup/uDbZipBackup.h"
#include "db/testing/TestDatabase.h"
#include "db/uAppDataDirectory.h"
#include "db/uProgramParameters.h"
#include "platform/testing/FakeClock.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Moments are given as day, hour and minute of March 2024 with zero seconds, so the tests below
// show just the parts that matter.
TDateTime AbtAt(int ADay, int AHour, int AMinute)
{
    return EncodeDateTime(2024, 3, ADay, AHour, AMinute, 0, 0);
}

} // namespace

class AutoBackupTest : public TTestDatabaseTest {};

TEST_F(AutoBackupTest, SettingsAreProgramParametersWithSaneFallbacks)
{
    TProgramParameters params(&Db.Connection());
    // Nothing has been stored yet, so these are the defaults.
    TDbAutoBackupSettings s = LoadAutoBackupSettings(params);
    EXPECT_TRUE(s.Enabled);
    EXPECT_EQ(s.Frequency, TDbBackupFrequency::bfDaily);
    EXPECT_EQ(s.KeepCount, 14);
    EXPECT_EQ(s.ReminderDays, 7);
    EXPECT_FALSE(s.Zip);
    EXPECT_TRUE(s.Directory.isEmpty());

    // Each number is outside its range: 5 is no known frequency, 400 is above 365 and -1 is below
    // 0. Loading must fall back to daily, 14 and 7 instead of failing or clamping to the nearest
    // limit.
    params.SetInteger("kopia_czestotliwosc", 5);
    params.SetInteger("kopia_liczba_zachowanych", 400);
    params.SetInteger("kopia_przypomnienie_dni", -1);
    // Spaces around the folder are dropped when it is read, even if they were stored.
    params.SetString("kopia_katalog", "  /srv/kopie  ");
    s = LoadAutoBackupSettings(params);
    EXPECT_EQ(s.Frequency, TDbBackupFrequency::bfDaily);
    EXPECT_EQ(s.KeepCount, 14);
    EXPECT_EQ(s.ReminderDays, 7);
    EXPECT_EQ(s.Directory, "/srv/kopie");

    s.Enabled = false;
    s.Frequency = TDbBackupFrequency::bfWeekly;
    s.Directory = " C:\\Kopie ";
    // 0 and 365 are the two ends of the allowed range and must come back unchanged, not be
    // replaced by defaults.
    s.KeepCount = 0;
    s.ReminderDays = 365;
    s.Zip = true;
    SaveAutoBackupSettings(params, s);
    const TDbAutoBackupSettings back = LoadAutoBackupSettings(params);
    EXPECT_FALSE(back.Enabled);
    EXPECT_EQ(back.Frequency, TDbBackupFrequency::bfWeekly);
    EXPECT_EQ(back.Directory, "C:\\Kopie");
    EXPECT_EQ(back.KeepCount, 0);
    EXPECT_EQ(back.ReminderDays, 365);
    EXPECT_TRUE(back.Zip);
    // Reads the raw parameter to show that the spaces were already trimmed on saving, as loading
    // would hide them.
    EXPECT_EQ(params.GetString("kopia_katalog"), "C:\\Kopie");

    // A relative folder makes saving throw, and the folder stored before must remain.
    s.Directory = "Kopie";
    EXPECT_THROW(SaveAutoBackupSettings(params, s), EProgramParameterError);
    EXPECT_EQ(LoadAutoBackupSettings(params).Directory, "C:\\Kopie");

    EXPECT_EQ(BackupFrequencyText(TDbBackupFrequency::bfEveryClose), "Przy każdym zamknięciu programu");
    EXPECT_EQ(BackupFrequencyText(TDbBackupFrequency::bfWeekly), "Raz w tygodniu (przy zamknięciu programu)");
    // A value outside the enumeration gives an empty text.
    EXPECT_EQ(BackupFrequencyText(static_cast<TDbBackupFrequency>(7)), "");
}

// Each row breaks at most one rule, so the expected message belongs to one cause. C:Kopie is
// refused although it names a drive, because without the backslash it is relative to that drive's
// current folder. The folder of 260 letters fails because its leading slash makes 261 characters.
TEST(AutoBackupRules, Validation)
{
    const QString fullPath = QStringLiteral("Katalog kopii: podaj pełną ścieżkę (baza SQL Server - na komputerze z serwerem), "
                                            "np. C:\\Kopie lub \\\\serwer\\kopie.");
    const struct {
        QString Directory;
        int Keep;
        int Reminder;
        QString Error;
    } cases[] = {
        {QString(), 14, 7, {}},
        {QStringLiteral("Kopie"), 14, 7, fullPath},
        {QStringLiteral("C:Kopie"), 14, 7, fullPath},
        {QStringLiteral("c:\\Kopie"), 14, 7, {}},
        {QStringLiteral("\\\\serwer\\kopie"), 14, 7, {}},
        {QStringLiteral("/srv/kopie"), 14, 7, {}},
        {QStringLiteral("/") + QString(260, QLatin1Char('a')), 14, 7, QStringLiteral("Katalog kopii: najwyżej 260 znaków.")},
        {QString(), 366, 7, QStringLiteral("Liczba zachowanych kopii: od 0 do 365 (0 - bez usuwania starych kopii).")},
        {QString(), 0, -1, QStringLiteral("Przypomnienie o kopii: od 0 do 365 dni (0 - bez przypomnienia).")},
    };
    for (const auto& c : cases) {
        TDbAutoBackupSettings s;
        s.Directory = c.Directory;
        s.KeepCount = c.Keep;
        s.ReminderDays = c.Reminder;
        // Declared inside the loop so that a message from one case can't reach the next; a valid
        // case must leave it empty.
        QString err;
        EXPECT_EQ(s.Validate(err), c.Error.isEmpty()) << c.Directory.toStdString();
        EXPECT_EQ(err, c.Error) << c.Directory.toStdString();
    }
}

TEST(AutoBackupRules, DueReminderAndLastBackupText)
{
    TDbAutoBackupSettings s;
    // A last backup of 0 means there has been none, so one is due at once.
    EXPECT_TRUE(s.IsDue(0, AbtAt(5, 0, 1)));
    // Daily goes by the calendar date: two minutes across midnight make a backup due, while almost
    // 24 hours within one day do not.
    EXPECT_TRUE(s.IsDue(AbtAt(4, 23, 59), AbtAt(5, 0, 1)));
    EXPECT_FALSE(s.IsDue(AbtAt(5, 0, 0), AbtAt(5, 23, 59)));
    s.Frequency = TDbBackupFrequency::bfWeekly;
    // Weekly goes by elapsed time. From the 1st at 01:00 to the 8th at 00:00 is 6 days and 23
    // hours, one hour too few; at 01:00 the seven days are complete.
    EXPECT_FALSE(s.IsDue(AbtAt(1, 1, 0), AbtAt(8, 0, 0)));
    EXPECT_TRUE(s.IsDue(AbtAt(1, 1, 0), AbtAt(8, 1, 0)));
    s.Frequency = TDbBackupFrequency::bfEveryClose;
    EXPECT_TRUE(s.IsDue(AbtAt(5, 10, 0), AbtAt(5, 10, 1)));
    s.Enabled = false;
    // Turning backups off wins even when none was ever made.
    EXPECT_FALSE(s.IsDue(0, AbtAt(5, 10, 1)));

    // The reminder does not depend on Enabled.
    s.ReminderDays = 7;
    EXPECT_TRUE(s.IsReminderDue(AbtAt(1, 12, 30), AbtAt(8, 12, 30)));
    // One minute short of 7 full days gives no reminder, while exactly 7 days does.
    EXPECT_FALSE(s.IsReminderDue(AbtAt(1, 12, 30), AbtAt(8, 12, 29)));
    EXPECT_TRUE(s.IsReminderDue(0, AbtAt(8, 12, 29)));
    // Zero days switches the reminder off, even for a database without a backup.
    s.ReminderDays = 0;
    EXPECT_FALSE(s.IsReminderDue(0, AbtAt(8, 12, 29)));

    EXPECT_EQ(LastBackupText(0, AbtAt(5, 8, 0)), "Nie wykonano jeszcze żadnej kopii bazy danych.");
    // The age counts calendar days, not hours: from 21:15 to 08:00 the next morning is 10 hours 45
    // minutes, yet it reads as 1 day. The next case shows 3 days for less than two and a half.
    EXPECT_EQ(LastBackupText(AbtAt(4, 21, 15), AbtAt(5, 8, 0)), "Ostatnia kopia bazy danych: 2024-03-04 21:15 (1 dzień temu).");
    EXPECT_EQ(LastBackupText(AbtAt(2, 21, 15), AbtAt(5, 8, 0)), "Ostatnia kopia bazy danych: 2024-03-02 21:15 (3 dni temu).");
    EXPECT_EQ(LastBackupText(AbtAt(5, 7, 0), AbtAt(5, 8, 0)), "Ostatnia kopia bazy danych: 2024-03-05 07:00 (0 dni temu).");
}

// Candidates need the exact base name, a time stamp, the _auto suffix and the extension. Copies
// made by hand or before a restore are neither counted nor deleted.
TEST(AutoBackupRules, RetentionTouchesOnlyAutomaticCopiesOfTheBase)
{
    const QStringList names = {"db_20240101_120000_auto.zip", "db_20240102_120000_auto.zip", "db_20240103_120000_auto.zip",
                               "db_20240104_120000.zip", "db_20240101_120000_przed_odtworzeniem.zip"};
    EXPECT_EQ(TDbAutoBackup::FilesToDelete(names, "db", 2, ".zip"), QStringList{"db_20240101_120000_auto.zip"});
    // Three automatic copies with one to keep leave two to delete, listed from the newer to the
    // older.
    EXPECT_EQ(TDbAutoBackup::FilesToDelete(names, "db", 1, ".zip"),
              (QStringList{"db_20240102_120000_auto.zip", "db_20240101_120000_auto.zip"}));
    // Keeping 0 means that nothing is deleted, not that every copy goes.
    EXPECT_TRUE(TDbAutoBackup::FilesToDelete(names, "db", 0, ".zip").isEmpty());
    // The base name must match in full: d is a prefix of db but owns none of these files.
    EXPECT_TRUE(TDbAutoBackup::FilesToDelete(names, "d", 1, ".zip").isEmpty());
    // Base name and extension are compared without regard to case, and x.bak is ignored because it
    // has no time stamp.
    EXPECT_EQ(TDbAutoBackup::FilesToDelete({"Firma_20240101_120000_auto.BAK", "Firma_20240102_120000_auto.bak", "x.bak"},
                                           "firma", 1, ".bak"),
              QStringList{"Firma_20240101_120000_auto.BAK"});
    EXPECT_TRUE(IsBackupProvider("sqlite"));
    EXPECT_TRUE(IsBackupProvider("SQL Server"));
    EXPECT_FALSE(IsBackupProvider("SQL Server Compact"));
}

class AutoBackupRunTest : public TTempDirTest {
protected:
    // Moves the common data folder into the temporary one, so default backup folders don't reach
    // the machine's real data.
    void SetUp() override { SetCommonAppDataFolder(Temp.FilePath("common")); }
    void TearDown() override { SetCommonAppDataFolder(QString()); }
};

TEST_F(AutoBackupRunTest, SqliteRunsKeepTheNewestAutomaticCopies)
{
    // The inner block closes the connection before the backup starts, so the source file is
    // complete and not held open.
    const QString dbFile = Temp.FilePath("firma.db");
    {
        TDbConnection c(QStringLiteral("SQLite"));
        c.SetDatabase(dbFile);
        c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE t (x INTEGER)"));
        c.ExecSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
    }
    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQLite");
    p.Database = dbFile;
    TDbAutoBackupSettings s;
    s.Directory = Temp.FilePath("kopie");
    s.KeepCount = 2;
    QDir().mkpath(s.Directory);
    // These empty files are older than the automatic copies and would go first if the retention
    // rule counted them.
    for (const char* keep : {"firma_20240101_120000.zip", "firma_20240101_120000_przed_odtworzeniem.zip"}) {
        QFile f(QDir(s.Directory).filePath(QString::fromLatin1(keep)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    TFakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    QStringList steps;
    TDbAutoBackupResult r;
    // The runs are stamped 5, 6 and 7 March at 14:07:09. With two copies to keep, the third run
    // has to delete the one from 5 March, and r is left holding that run's result.
    for (int i = 0; i < 3; ++i) {
        r = TDbAutoBackup::Run(p, s, [&](const QString& t) { steps << t; });
        ASSERT_TRUE(r.Success) << r.Message.toStdString();
        clock.AdvanceDays(1);
    }
    EXPECT_EQ(r.FileName, QDir(s.Directory).filePath("firma_20240307_140709_auto.zip"));
    EXPECT_EQ(r.Message, "Wykonano kopię bazy danych: " + r.FileName + ".");
    EXPECT_EQ(r.DeletedCount, 1);
    EXPECT_TRUE(r.Warning.isEmpty());
    QStringList left = QDir(s.Directory).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{"firma_20240101_120000.zip", "firma_20240101_120000_przed_odtworzeniem.zip",
                                 "firma_20240306_140709_auto.zip", "firma_20240307_140709_auto.zip"}));
    EXPECT_TRUE(steps.contains("Usuwanie najstarszych kopii automatycznych..."));
    TZipReader z(r.FileName);
    // The database is stored under its bare file name, without the folder.
    EXPECT_EQ(z.Entry(0).Name, "firma.db");

    TDateTime last = 0;
    QString err;
    ASSERT_TRUE(LastBackupTime(p, s.Directory, last, err));
    // The expected time is that of the fake clock, which the newest file name carries.
    EXPECT_EQ(last, EncodeDateTime(2024, 3, 7, 14, 7, 9, 0));
    // With no folder set the default one beside the database is used: nothing there yet.
    ASSERT_TRUE(LastBackupTime(p, QString(), last, err));
    EXPECT_EQ(last, 0);
    p.Database.clear();
    // Without a database path there is no default folder to look in, which is an error and not the
    // same as finding no backup.
    EXPECT_FALSE(LastBackupTime(p, QString(), last, err));
    EXPECT_EQ(err, "Nie podano pliku bazy danych.");

    s.Directory = QStringLiteral("kopie");
    p.Database = dbFile;
    // Run checks the settings itself, so a relative folder is refused even if it never went
    // through saving. The progress callback may be null.
    r = TDbAutoBackup::Run(p, s, nullptr);
    EXPECT_FALSE(r.Success);
    EXPECT_TRUE(r.Message.startsWith("Katalog kopii: podaj pełną ścieżkę"));
}

TEST_F(AutoBackupRunTest, ServerThatCannotBeReached)
{
    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQL Server");
    p.Server = QStringLiteral("127.0.0.1");
    // Nothing is expected to listen on port 1 of the local machine, so connecting fails without a
    // real server.
    p.Port = 1;
    p.Database = QStringLiteral("Firma");
    p.UserName = QStringLiteral("sa");
    TDbAutoBackupSettings s;
    // With ZIP on, the failure shows up while reading the server's data; with it off, the backup
    // itself reports the error. The two prefixes tell these paths apart.
    s.Zip = true;
    TDbAutoBackupResult r = TDbAutoBackup::Run(p, s, nullptr);
    EXPECT_FALSE(r.Success);
    EXPECT_TRUE(r.Message.startsWith("Odczyt danych serwera: ")) << r.Message.toStdString();
    s.Zip = false;
    s.Directory = QStringLiteral("D:\\Kopie");
    {
        TFakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        r = TDbAutoBackup::Run(p, s, nullptr);
    }
    EXPECT_TRUE(r.Message.startsWith("Kopia bazy danych: ")) << r.Message.toStdString();
    // The planned file name is filled in even though the run failed.
    EXPECT_EQ(r.FileName, "D:\\Kopie\\Firma_20240305_140709_auto.bak");

    const TDbZipMode mode = ResolveZipMode(p);
    EXPECT_FALSE(mode.Active);
    // Not being able to ask the server leaves the ZIP mode inactive but gives no warning of its
    // own.
    EXPECT_TRUE(mode.Warning.isEmpty());
    TDbAutoBackupSettings read;
    QString err;
    EXPECT_FALSE(ReadAutoBackupSettings(p, read, err));
    EXPECT_TRUE(err.startsWith("Nie można odczytać ustawień kopii: "));
    TDbConnectionParams lite = p;
    lite.Provider = QStringLiteral("SQLite");
    // The provider is checked with its own message, which does not mention a failed connection.
    EXPECT_FALSE(ReadAutoBackupSettings(lite, read, err));
    EXPECT_EQ(err, "Ustawienia kopii: wybierz bazę SQL Server.");
    EXPECT_EQ(NetworkFolderWarning(" \\\\nas\\kopie ", "SRV"),
              "Katalog kopii \\\\nas\\kopie jest na dysku sieciowym tego komputera, a plik kopii zapisuje SQL Server na "
              "komputerze SRV - podaj katalog widoczny dla serwera (np. na komputerze z serwerem) albo wykonuj kopię na "
              "komputerze z SQL Server.");

    // ZIP copies of the backup root are listed even when the server's history cannot be read.
    QDir().mkpath(TDbFileBackup::BackupRootFolder());
    QFile f(QDir(TDbFileBackup::BackupRootFolder()).filePath("Firma_20240305_140709_auto.zip"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Closing puts the empty file in place; its name alone supplies the database name and time
    // expected below.
    f.close();
    std::vector<TDbBackupInfo> list;
    // False and a filled list come together here, so a caller can show the ZIP copies along with
    // the error.
    EXPECT_FALSE(TDbZipBackup::GetBackupHistory(p, QString(), list, err));
    EXPECT_TRUE(err.startsWith("Odczyt historii kopii: ")) << err.toStdString();
    // Stops the test before list[0] is read if the list is empty.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].DatabaseName, "Firma");
    EXPECT_EQ(list[0].FinishedAt, EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
}
