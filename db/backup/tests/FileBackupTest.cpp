/*
 * Tests backup and restore of database files: live SQLite copies packed in ZIP, restores that must
 * succeed or leave the current file untouched, file naming and history, and .bak files of SQL
 * Server in archives. The fixture builds a database of 2,000 rows in a temporary folder for each
 * test. Many checks compare the database byte for byte before and after a refused restore, and
 * also look for work files and safety copies that should not exist. The helpers at the top open,
 * read, forge and inspect files without going through the backup code.
 */
#include "db/backup/uDbFileBackup.h"
#include "db/uAppDataDirectory.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/TempDir.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

std::unique_ptr<TDbConnection> FbtOpen(const QString& AFile, bool ACreate = false)
{
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    c->SetDatabase(AFile);
    // The option to create a missing file is set on request alone, so opening an existing database
    // doesn't ask for a new one.
    if (ACreate)
        c->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c->Open();
    return c;
}

qint64 FbtScalar(TDbConnection& AConn, const QString& ASql)
{
    TDbQuery q(AConn, ASql);
    q.Open();
    // Takes the first column of the first row, so the query has to return at least one row.
    return q.Fields(0).AsInt64();
}

QByteArray FbtBytes(const QString& AFile)
{
    QFile f(AFile);
    // A file that can't be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void FbtWrite(const QString& AFile, const QByteArray& AData)
{
    QFile f(AFile);
    // A failed ASSERT in a helper returns from the helper and marks the test as failed, but the
    // calling test still goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

unsigned FbtMode(const QString& APath)
{
    struct stat st {};
    // The mask keeps the permission and special bits. The value for a failed stat lies outside
    // that mask, so a missing path can never equal an expected mode.
    return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
}

QStringList FbtEntryNames(const QString& AZip)
{
    QStringList names;
    TZipReader r(AZip);
    for (const TZipEntryInfo& e : r.Entries())
        names << e.Name;
    return names;
}

// Rewrites the uncompressed size of every entry in the local and central headers of a small archive.
void FbtForgeSize(const QString& AZip, quint32 ASize)
{
    QByteArray b = FbtBytes(AZip);
    auto put = [&](qsizetype AAt) {
        // ZIP stores numbers with the lowest byte first: 4096 is 0x1000 and is written as 00 10 00
        // 00.
        for (int i = 0; i < 4; ++i)
            b[AAt + i] = static_cast<char>((ASize >> (8 * i)) & 0xFF);
    };
    // In a local header the uncompressed size starts 22 bytes after the beginning of the
    // signature.
    for (qsizetype at = b.indexOf("PK\x03\x04"); at >= 0; at = b.indexOf("PK\x03\x04", at + 4))
        put(at + 22);
    // The central directory repeats the size, there at offset 24. Both places are changed, so the
    // two headers agree and a simple comparison between them finds nothing.
    for (qsizetype at = b.indexOf("PK\x01\x02"); at >= 0; at = b.indexOf("PK\x01\x02", at + 4))
        put(at + 24);
    FbtWrite(AZip, b);
}

TDbConnectionParams FbtParams(const QString& AFile)
{
    TDbConnectionParams p;
    p.Name = QStringLiteral("test");
    p.Provider = QStringLiteral("SQLite");
    p.Database = AFile;
    return p;
}

} // namespace

class FileBackupTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        // Default backup and work folders are placed under the temporary folder, away from the
        // machine's real ones.
        SetCommonAppDataFolder(Temp.FilePath("common"));
        DbFile = Temp.FilePath("dane/firma.db");
        QDir().mkpath(Temp.FilePath("dane"));
        auto c = FbtOpen(DbFile, true);
        // POLISH is not one of SQLite's built-in collations, so the column and its index also need
        // the collation on connections that open a copy.
        c->ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, nazwa TEXT COLLATE POLISH, kwota REAL)"));
        c->ExecSQL(QStringLiteral("CREATE INDEX t_nazwa ON t (nazwa)"));
        // One transaction for all 2,000 rows avoids a separate commit for each insert.
        c->StartTransaction();
        // Row i gets the amount i.25, so row 1 starts at 1.25; the live backup test counts upwards
        // from there.
        for (int i = 1; i <= 2000; ++i)
            c->ExecSQL(QStringLiteral("INSERT INTO t (nazwa, kwota) VALUES ('Żółć %1', %1.25)").arg(i));
        c->Commit();
    }
    void TearDown() override { SetCommonAppDataFolder(QString()); }

    QString DbFile;
};

TEST_F(FileBackupTest, LiveBackupIsAConsistentZipAndRestoresTheSameRows)
{
    // A writer busy on another connection all the time the copy is taken.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // The writer opens its own connection inside the thread, so it competes with the backup as
    // another program would.
    std::thread writer([&] {
        auto w = FbtOpen(DbFile);
        while (!stop) {
            // The insert and the update are committed together. A copy that held one without the
            // other could not be a single snapshot.
            w->StartTransaction();
            w->ExecSQL(QStringLiteral("INSERT INTO t (nazwa, kwota) VALUES ('w', 1)"));
            w->ExecSQL(QStringLiteral("UPDATE t SET kwota = kwota + 1 WHERE id = 1"));
            w->Commit();
            ++written;
        }
    });
    // Waiting for 20 commits makes sure the copy starts after the writer has changed the data, so
    // it must hold more than 2,000 rows.
    while (written < 20)
        std::this_thread::yield();
    const QString zip = TDbFileBackup::ZipBackupFileName(TDbFileBackup::DefaultSqliteBackupDirectory(DbFile), DbFile,
                                                         EncodeDateTime(2024, 3, 5, 14, 7, 9, 0), QString());
    QString err;
    const bool ok = TDbFileBackup::BackupSqliteFile(FbtParams(DbFile), zip, err);
    // The thread is stopped and joined before the first ASSERT, because a failed one leaves the
    // test, and destroying a thread that is still joinable ends the process.
    stop = true;
    writer.join();
    ASSERT_TRUE(ok) << err.toStdString();
    EXPECT_EQ(zip, Temp.FilePath("dane/Kopie/firma_20240305_140709.zip"));
    // The temporary name used while packing must not remain after success.
    EXPECT_FALSE(QFileInfo::exists(zip + ".tmp"));

    TZipReader r(zip);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Entry(0).Name, "firma.db");
    r.ExtractToFile(0, Temp.FilePath("obraz.db"));
    // The length is given explicitly because the SQLite header is 16 bytes including its closing
    // zero byte.
    EXPECT_TRUE(FbtBytes(Temp.FilePath("obraz.db")).startsWith(QByteArray("SQLite format 3\0", 16)));
    // Declared outside the block because the restored database is compared with these values
    // later.
    qint64 rows = 0, firstKwota = 0;
    {
        auto img = FbtOpen(Temp.FilePath("obraz.db"));
        rows = FbtScalar(*img, QStringLiteral("SELECT COUNT(*) FROM t"));
        // The cast drops the fraction: after n updates the amount is n + 1.25 and reads as n + 1.
        // With 25 commits in the copy there are 2,025 rows and the value 26, a difference of 25 on
        // both sides.
        firstKwota = FbtScalar(*img, QStringLiteral("SELECT CAST(kwota AS INTEGER) FROM t WHERE id = 1"));
        EXPECT_GT(rows, 2000);
        // One snapshot: every inserted 'w' row matches one update of row 1.
        EXPECT_EQ(rows - 2000, firstKwota - 1);
        EXPECT_EQ(TDbFileBackup::QuickCheck(*img), QString());
    }
    {
        auto c = FbtOpen(DbFile);
        // Cuts the live database to 10 rows, so a restore that did nothing can't pass, and the
        // safety copy can be recognised by that count.
        c->ExecSQL(QStringLiteral("DELETE FROM t WHERE id > 10"));
        ASSERT_NE(FbtScalar(*c, QStringLiteral("SELECT COUNT(*) FROM t")), rows);
    }
    QStringList steps;
    const TDbRestoreResult res = TDbFileBackup::RestoreSqliteFile(FbtParams(DbFile), zip, QString(),
                                                                  [&](const QString& s) { steps << s; });
    ASSERT_TRUE(res.Success) << res.Message.toStdString();
    // The suffix marks the copy taken of the old database just before it was replaced.
    EXPECT_TRUE(res.SafetyBackupFile.endsWith("_przed_odtworzeniem.zip"));
    EXPECT_TRUE(res.SafetyBackupFile.startsWith(Temp.FilePath("dane/Kopie/firma_")));
    EXPECT_EQ(res.Message, "Odtworzono bazę danych z kopii " + zip + ". Kopia bezpieczeństwa poprzedniej bazy: "
                               + res.SafetyBackupFile + ".");
    EXPECT_EQ(steps.size(), 4);
    // The file prepared beside the database must be gone once it has taken its place.
    EXPECT_FALSE(QFileInfo::exists(DbFile + ".odtwarzana"));
    {
        auto c = FbtOpen(DbFile);
        EXPECT_EQ(FbtScalar(*c, QStringLiteral("SELECT COUNT(*) FROM t")), rows);
        EXPECT_EQ(FbtScalar(*c, QStringLiteral("SELECT CAST(kwota AS INTEGER) FROM t WHERE id = 1")), firstKwota);
    }
    // The safety copy holds the replaced database (10 rows).
    TZipReader s(res.SafetyBackupFile);
    ASSERT_GE(s.FindEntry("firma.db"), 0);
    QDir().mkpath(Temp.FilePath("s"));
    // Every entry is unpacked into one folder, so if the safety copy has side files packed with
    // the database, SQLite finds them next to it.
    for (const TZipEntryInfo& e : s.Entries())
        s.ExtractToFile(e.Index, Temp.FilePath("s/" + e.Name));
    auto old = FbtOpen(Temp.FilePath("s/firma.db"));
    EXPECT_EQ(FbtScalar(*old, QStringLiteral("SELECT COUNT(*) FROM t")), 10);
}

TEST_F(FileBackupTest, RestoreIsRefusedWhileAnotherConnectionHasTheDatabase)
{
    QString err;
    const QString zip = Temp.FilePath("k.zip");
    ASSERT_TRUE(TDbFileBackup::BackupSqliteFile(FbtParams(DbFile), zip, err)) << err.toStdString();
    auto open = FbtOpen(DbFile);
    // SQLite does little with the file until the first statement, so a query is run to make this
    // connection really use the database.
    FbtScalar(*open, QStringLiteral("SELECT COUNT(*) FROM t"));
    EXPECT_TRUE(TDbFileBackup::IsFileInUse(DbFile));
    const TDbRestoreResult res = TDbFileBackup::RestoreSqliteFile(FbtParams(DbFile), zip, QString(), nullptr);
    EXPECT_FALSE(res.Success);
    EXPECT_EQ(res.Message, "Nie można podmienić pliku bazy - baza jest otwarta (zamknij program i połączenia z bazą, a "
                           "następnie spróbuj ponownie).");
    // The refusal comes before a safety copy is made: no file is reported and the default folder
    // has not been created.
    EXPECT_TRUE(res.SafetyBackupFile.isEmpty());
    EXPECT_FALSE(QDir(Temp.FilePath("dane/Kopie")).exists());
    // Dropping the connection must free the file, which shows that the check reacts to the open
    // connection and not to leftovers on disk.
    open.reset();
    EXPECT_FALSE(TDbFileBackup::IsFileInUse(DbFile));
}

// Goes through sources that can't be restored, one reason at a time, and checks the exact message
// for most of them. The database bytes are compared after the first refusal and again after the
// last.
TEST_F(FileBackupTest, BackupsWithoutADatabaseChangeNothing)
{
    const QByteArray before = FbtBytes(DbFile);
    FbtWrite(Temp.FilePath("kopia.db"), "To jest zwykły tekst, nie baza danych.\n");
    TDbRestoreResult res = TDbFileBackup::RestoreSqliteFile(FbtParams(DbFile), Temp.FilePath("kopia.db"), QString(), nullptr);
    EXPECT_FALSE(res.Success);
    EXPECT_EQ(res.Message, "Plik kopii nie zawiera bazy danych SQLite.");
    EXPECT_EQ(FbtBytes(DbFile), before);
    EXPECT_FALSE(QFileInfo::exists(DbFile + ".odtwarzana"));

    {
        TZipWriter w(Temp.FilePath("tekst.zip"));
        // The entry has the right name but holds plain text, so the name alone must not be enough.
        w.AddData("firma.db", "tekst");
        w.AddData("opis.txt", "tekst");
        w.Close();
    }
    res = TDbFileBackup::RestoreSqliteFile(FbtParams(DbFile), Temp.FilePath("tekst.zip"), QString(), nullptr);
    EXPECT_EQ(res.Message, "W archiwum kopii nie ma pliku bazy danych SQLite.");
    // The data starts with a ZIP signature and nothing valid follows, so it is taken for an
    // archive and fails while being read.
    FbtWrite(Temp.FilePath("zly.zip"), "PK\x03\x04 uszkodzony");
    res = TDbFileBackup::RestoreSqliteFile(FbtParams(DbFile), Temp.FilePath("zly.zip"), QString(), nullptr);
    EXPECT_TRUE(res.Message.startsWith("Plik kopii nie jest poprawnym archiwum ZIP: ")) << res.Message.toStdString();
    // Restoring a database from itself has to be refused, as source and target would be the same
    // file.
    res = TDbFileBackup::RestoreSqliteFile(FbtParams(DbFile), DbFile, QString(), nullptr);
    EXPECT_EQ(res.Message, "Wskazany plik kopii jest bieżącym plikiem bazy danych.");
    res = TDbFileBackup::RestoreSqliteFile(FbtParams(DbFile), Temp.FilePath("brak.zip"), QString(), nullptr);
    EXPECT_EQ(res.Message, "Nie znaleziono pliku kopii " + Temp.FilePath("brak.zip") + ".");
    TDbConnectionParams mssql = FbtParams(DbFile);
    // The provider is checked although the path points to a usable SQLite file.
    mssql.Provider = QStringLiteral("SQL Server");
    res = TDbFileBackup::RestoreSqliteFile(mssql, Temp.FilePath("kopia.db"), QString(), nullptr);
    EXPECT_EQ(res.Message, "Odtworzenie pliku bazy: obsługiwane tylko dla bazy SQLite (wybrano: SQL Server).");
    EXPECT_EQ(FbtBytes(DbFile), before);
    EXPECT_FALSE(QDir(Temp.FilePath("dane/Kopie")).exists());

    QString err;
    // Opening a missing SQLite file can create it, so a failed backup must not leave an empty
    // database behind.
    EXPECT_FALSE(TDbFileBackup::BackupSqliteFile(FbtParams(Temp.FilePath("brak.db")), Temp.FilePath("x.zip"), err));
    EXPECT_EQ(err, "Nie znaleziono pliku bazy danych " + Temp.FilePath("brak.db") + ".");
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath("brak.db")));
}

TEST_F(FileBackupTest, RestoreOfAnyNamedEntryIntoANewFile)
{
    const QString image = Temp.FilePath("obraz.bin");
    {
        auto c = FbtOpen(DbFile);
        // VACUUM INTO writes a complete copy into a single new file, which can be packed without a
        // journal beside it.
        c->ExecSQL("VACUUM INTO '" + image + "'");
    }
    {
        TZipWriter w(Temp.FilePath("inna.zip"));
        w.AddData("czytaj.txt", "nie baza");
        // Neither the folder, the name nor the extension suggests a database, so the entry has to
        // be found by its content.
        w.AddFile("kopia/backup.bin", image);
        w.Close();
    }
    // Neither the target file nor its folder exists yet. There is nothing to save first, so the
    // message is the short one without a safety copy.
    const QString target = Temp.FilePath("nowa/firma2.db");
    const TDbRestoreResult res = TDbFileBackup::RestoreSqliteFile(FbtParams(target), Temp.FilePath("inna.zip"), QString(), nullptr);
    ASSERT_TRUE(res.Success) << res.Message.toStdString();
    EXPECT_EQ(res.Message, "Odtworzono bazę danych z kopii " + Temp.FilePath("inna.zip") + ".");
    EXPECT_TRUE(res.SafetyBackupFile.isEmpty());
    // Mode 0600 lets the owner alone read and write the restored database.
    EXPECT_EQ(FbtMode(target), 0600u);
    auto c = FbtOpen(target);
    EXPECT_EQ(FbtScalar(*c, QStringLiteral("SELECT COUNT(*) FROM t")), 2000);
}

TEST_F(FileBackupTest, NamesHistoryAndFolders)
{
    TDateTime t = 0;
    // 29 February exists in 2024 and 30 February does not, so the digits are checked as a real
    // date. Minute 60 is refused in the same way.
    EXPECT_TRUE(TDbFileBackup::ParseBackupFileName("firma_20240229_235959.zip", "firma", t));
    EXPECT_EQ(t, EncodeDateTime(2024, 2, 29, 23, 59, 59, 0));
    EXPECT_FALSE(TDbFileBackup::ParseBackupFileName("firma_20240230_000000.zip", "firma", t));
    EXPECT_FALSE(TDbFileBackup::ParseBackupFileName("firma_20240101_120000.bak", "firma", t));
    EXPECT_FALSE(TDbFileBackup::ParseBackupFileName("firma_20240101_126000.zip", "firma", t));
    // The base name must be followed directly by the time stamp, or copies of firma2 would be
    // listed under firma.
    EXPECT_FALSE(TDbFileBackup::ParseBackupFileName("firma2_20240101_120000.zip", "firma", t));
    // A leading path, another letter case and a suffix after the time are accepted.
    EXPECT_TRUE(TDbFileBackup::ParseBackupFileName("/x/FIRMA_20240101_120000_auto.ZIP", "firma", t));
    EXPECT_TRUE(TDbFileBackup::ParseBackupFileName("a.b_20240101_120000.zip", "a.b", t));
    // The dot in a.b must be matched as a plain dot and not as any character.
    EXPECT_FALSE(TDbFileBackup::ParseBackupFileName("axb_20240101_120000.zip", "a.b", t));

    const QString dir = Temp.FilePath("hist");
    QDir().mkpath(dir);
    // Three of these six files count: the others have an impossible date, another base name or the
    // wrong extension.
    for (const char* n : {"firma_20240101_120000.zip", "firma_20240101_120000_auto.zip", "firma_20240102_080000.zip",
                          "firma_20240230_000000.zip", "inna_20240105_120000.zip", "firma_20240103_120000.bak"})
        FbtWrite(QDir(dir).filePath(QString::fromLatin1(n)), "x");
    const auto list = TDbFileBackup::GetBackupHistory(dir, "/gdzies/firma.db");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(QFileInfo(list[0].FileName).fileName(), "firma_20240102_080000.zip");
    // Both copies carry the same second. The one with the suffix comes first, so the order is
    // fixed even when times are equal.
    EXPECT_EQ(QFileInfo(list[1].FileName).fileName(), "firma_20240101_120000_auto.zip");
    EXPECT_EQ(QFileInfo(list[2].FileName).fileName(), "firma_20240101_120000.zip");
    EXPECT_EQ(list[0].DatabaseName, "firma");
    // Each file was written with the single byte x.
    EXPECT_EQ(list[0].SizeBytes, 1);
    EXPECT_TRUE(list[0].Description.isEmpty());
    EXPECT_EQ(TDbFileBackup::LastBackupTime(dir, "firma.db"), EncodeDateTime(2024, 1, 2, 8, 0, 0, 0));
    // A folder that does not exist gives 0, the same as one without backups.
    EXPECT_EQ(TDbFileBackup::LastBackupTime(Temp.FilePath("brak"), "firma.db"), 0);
    EXPECT_TRUE(TDbFileBackup::GetBackupHistory(QString(), "firma.db").empty());

    // The backslash of a drive root is kept, since C: alone means the current folder on that
    // drive. On other folders the last separator is removed.
    EXPECT_EQ(TDbFileBackup::NormalizeBackupDirectory("C:\\"), "C:\\");
    EXPECT_EQ(TDbFileBackup::NormalizeBackupDirectory(" C:\\Kopie\\ "), "C:\\Kopie");
    EXPECT_EQ(TDbFileBackup::NormalizeBackupDirectory("/srv/kopie/"), "/srv/kopie");
    EXPECT_EQ(TDbFileBackup::NormalizeBackupDirectory("/"), "/");
    EXPECT_EQ(TDbFileBackup::NormalizeBackupDirectory(""), TDbFileBackup::BackupRootFolder());
    EXPECT_EQ(TDbFileBackup::BackupRootFolder(), Temp.FilePath("common/QEV Software/Kopie"));
    EXPECT_EQ(TDbFileBackup::BackupWorkFolder(), Temp.FilePath("common/QEV Software/Kopie/Robocze"));
    // A blank folder means the Kopie folder beside the database.
    EXPECT_EQ(TDbFileBackup::SqliteBackupDirectory("  ", DbFile), Temp.FilePath("dane/Kopie"));
    // The case of letters and a closing separator don't matter, but Kopie2 must not pass just
    // because it begins with Kopie.
    EXPECT_TRUE(TDbFileBackup::SameFolder("C:\\Kopie", "c:\\kopie\\"));
    EXPECT_FALSE(TDbFileBackup::SameFolder("C:\\Kopie", "C:\\Kopie2"));
    EXPECT_TRUE(TDbFileBackup::IsNetworkPath("\\\\serwer\\kopie"));
    // The long form of a network path starts with a prefix that is also used for local paths, so
    // the UNC part has to be recognised.
    EXPECT_TRUE(TDbFileBackup::IsNetworkPath("\\\\?\\UNC\\serwer\\kopie"));
    EXPECT_FALSE(TDbFileBackup::IsNetworkPath("C:\\Kopie"));
    EXPECT_FALSE(TDbFileBackup::IsNetworkPath(Temp.Path()));
    EXPECT_EQ(TDbFileBackup::FileBaseName("/a/b/firma.db"), "firma");
    EXPECT_EQ(TDbFileBackup::FileBaseName("Firma"), "Firma");
}

TEST_F(FileBackupTest, ServerBackupFilesInZip)
{
    // The content is 300,004 bytes long with a different ending, so a copy that was cut short
    // would not compare equal.
    const QByteArray bak = QByteArray(300000, 'b') + "TAPE";
    FbtWrite(Temp.FilePath("Firma_20240305_140709.bak"), bak);
    TDbFileBackup::ZipBakFile(Temp.FilePath("Firma_20240305_140709.zip"), Temp.FilePath("Firma_20240305_140709.bak"));
    // Success means that nothing is thrown; the two calls after it fail on a wrong size and on a
    // wrong entry name.
    TDbFileBackup::VerifyZipEntry(Temp.FilePath("Firma_20240305_140709.zip"), "Firma_20240305_140709.bak", bak.size());
    EXPECT_THROW(TDbFileBackup::VerifyZipEntry(Temp.FilePath("Firma_20240305_140709.zip"), "Firma_20240305_140709.bak", 5),
                 EDbFileBackup);
    EXPECT_THROW(TDbFileBackup::VerifyZipEntry(Temp.FilePath("Firma_20240305_140709.zip"), "inny.bak", bak.size()),
                 EDbFileBackup);
    QString err;
    ASSERT_TRUE(TDbFileBackup::ExtractBakFromZip(Temp.FilePath("Firma_20240305_140709.zip"), Temp.FilePath("out.bak"), err));
    EXPECT_EQ(FbtBytes(Temp.FilePath("out.bak")), bak);

    {
        TZipWriter w(Temp.FilePath("jeden.zip"));
        // A single entry is accepted whatever its name, as there is nothing to choose between.
        // With two entries and no .bak the choice would be a guess, so it is refused.
        w.AddData("backup.dat", "dane");
        w.Close();
        TZipWriter w2(Temp.FilePath("dwa.zip"));
        w2.AddData("a.txt", "a");
        w2.AddData("b.txt", "b");
        w2.Close();
    }
    EXPECT_TRUE(TDbFileBackup::ExtractBakFromZip(Temp.FilePath("jeden.zip"), Temp.FilePath("jeden.bak"), err));
    EXPECT_EQ(FbtBytes(Temp.FilePath("jeden.bak")), "dane");
    EXPECT_FALSE(TDbFileBackup::ExtractBakFromZip(Temp.FilePath("dwa.zip"), Temp.FilePath("dwa.bak"), err));
    EXPECT_EQ(err, "W archiwum nie ma pliku kopii bazy SQL Server (.bak).");

    // A server that cannot be reached: nothing is written anywhere.
    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQL Server");
    p.Server = QStringLiteral("127.0.0.1");
    // Nothing is expected to answer on this port, so the first question to the server already
    // fails.
    p.Port = 1;
    p.Database = QStringLiteral("Firma");
    p.UserName = QStringLiteral("sa");
    const QString zip = Temp.FilePath("srv/Firma_20240305_140709.zip");
    EXPECT_FALSE(TDbFileBackup::BackupToZip(p, zip, err));
    EXPECT_TRUE(err.startsWith("Odczyt danych serwera: ")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(zip));
    // Even the work folder must not appear, which shows that the server is asked before anything
    // is prepared on disk.
    EXPECT_FALSE(QFileInfo::exists(TDbFileBackup::BackupWorkFolder()));
    const TDbRestoreResult res = TDbFileBackup::RestoreFromZip(p, zip, QString(), nullptr);
    // The message has to tell the user that the restore never began, followed by the reason.
    EXPECT_TRUE(res.Message.startsWith("Odtworzenie nie zostało rozpoczęte - dane bez zmian. Odczyt danych serwera: "))
        << res.Message.toStdString();
}

TEST_F(FileBackupTest, DamagedImageIsRefusedAndADamagedDatabaseIsReplaced)
{
    const QString image = Temp.FilePath("obraz.db");
    {
        auto c = FbtOpen(DbFile);
        c->ExecSQL("VACUUM INTO '" + image + "'");
    }
    // Garbage over the pages after the schema: the image still starts like a database.
    QByteArray bytes = FbtBytes(image);
    // The loop below writes up to byte 39,999, so a smaller image would be indexed past its end.
    ASSERT_GT(bytes.size(), 40000);
    // The first 8,192 bytes stay as they were, so the check of the file header passes and the
    // damage has to be found by checking the database itself.
    for (qsizetype i = 8192; i < 40000; ++i)
        bytes[i] = static_cast<char>(i * 7);
    FbtWrite(Temp.FilePath("uszkodzona.db"), bytes);
    const QByteArray before = FbtBytes(DbFile);
    TDbRestoreResult res = TDbFileBackup::RestoreSqliteFile(FbtParams(DbFile), Temp.FilePath("uszkodzona.db"), QString(), nullptr);
    EXPECT_FALSE(res.Success);
    EXPECT_TRUE(res.Message.startsWith("Baza z kopii jest uszkodzona - odtworzenie przerwane: ")) << res.Message.toStdString();
    EXPECT_EQ(FbtBytes(DbFile), before);
    EXPECT_FALSE(QFileInfo::exists(DbFile + ".odtwarzana"));

    // A current file that is no database at all: kept in the safety copy, then replaced.
    FbtWrite(DbFile, QByteArray(5000, 'z'));
    // These side files belong to the database that was just overwritten; removing them leaves the
    // garbage file on its own.
    QFile::remove(DbFile + "-wal");
    QFile::remove(DbFile + "-shm");
    res = TDbFileBackup::RestoreSqliteFile(FbtParams(DbFile), image, QString(), nullptr);
    ASSERT_TRUE(res.Success) << res.Message.toStdString();
    TZipReader s(res.SafetyBackupFile);
    // The old file can't be read as a database, so its raw bytes must be in the safety copy
    // unchanged.
    EXPECT_EQ(s.ReadEntry(s.FindEntry("firma.db")), QByteArray(5000, 'z'));
    auto c = FbtOpen(DbFile);
    EXPECT_EQ(FbtScalar(*c, QStringLiteral("SELECT COUNT(*) FROM t")), 2000);
}

TEST_F(FileBackupTest, TwoRestoresInARowLeaveNoJournalAndPackNone)
{
    const QString zip = Temp.FilePath("kopie/firma_20240305_140709.zip");
    QString err;
    ASSERT_TRUE(TDbFileBackup::BackupSqliteFile(FbtParams(DbFile), zip, err)) << err.toStdString();
    // The backup is readable by its owner alone, and the folder created for it gets 0700, as the
    // archive holds the whole database.
    EXPECT_EQ(FbtMode(zip), 0600u);
    EXPECT_EQ(FbtMode(Temp.FilePath("kopie")), 0700u);
    {
        auto c = FbtOpen(DbFile);
        c->StartTransaction();
        // Raises the live database from 2,000 to 2,300 rows after the backup, so the first restore
        // has something to undo.
        for (int i = 0; i < 300; ++i)
            c->ExecSQL(QStringLiteral("INSERT INTO t (nazwa, kwota) VALUES ('Nowy %1', 1)").arg(i));
        c->Commit();
    }
    std::vector<TDbRestoreResult> results;
    // The second round restores over a database that was itself just restored, which would reveal
    // a journal left behind by the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The safety copies go to a folder given here and not to the default one beside the
        // database.
        const TDbRestoreResult res = TDbFileBackup::RestoreSqliteFile(FbtParams(DbFile), zip, Temp.FilePath("bezp"), nullptr);
        ASSERT_TRUE(res.Success) << res.Message.toStdString();
        results.push_back(res);
        EXPECT_FALSE(QFileInfo::exists(DbFile + "-journal"));
        EXPECT_FALSE(QFileInfo::exists(DbFile + ".odtwarzana"));
        EXPECT_EQ(FbtEntryNames(res.SafetyBackupFile).filter("-journal"), QStringList());
        EXPECT_EQ(FbtMode(res.SafetyBackupFile), 0600u);
        // Modes put back: the database is WAL again and another connection writes at once.
        auto c = FbtOpen(DbFile);
        // The journal mode is stored in the database file, so a new connection sees what the
        // restore left there.
        TDbQuery q(*c, QStringLiteral("PRAGMA journal_mode"));
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString(), "wal");
        EXPECT_EQ(FbtScalar(*c, QStringLiteral("SELECT COUNT(*) FROM t")), 2000);
        // The update changes no value, but it needs the write lock, so it would fail if the
        // restore still held the database.
        c->ExecSQL(QStringLiteral("UPDATE t SET kwota = kwota WHERE id = 1"));
        // The same second twice gives the same safety name: keep the first for the size check.
        if (round == 0) {
            // The path in results[0] is no longer valid after this rename, so the size check uses
            // the new name.
            ASSERT_TRUE(QFile::rename(res.SafetyBackupFile, Temp.FilePath("pierwsza.zip")));
        }
    }
    // The first safety copy holds 2,300 rows, the second the 2,000 restored: a journal packed along
    // with the second would make it the larger one.
    EXPECT_LE(QFileInfo(results[1].SafetyBackupFile).size(), QFileInfo(Temp.FilePath("pierwsza.zip")).size());
    auto first = FbtOpen(DbFile);
    EXPECT_EQ(TDbFileBackup::QuickCheck(*first), QString());
}

// The sizes written in the archive are claims and must not be relied on: one case claims far too
// much, the other too little. In both the restore has to stop before the database or a safety copy
// is touched.
TEST_F(FileBackupTest, ForgedSizesAreRefusedAndNothingIsReplaced)
{
    const QString zip = Temp.FilePath("k.zip");
    QString err;
    ASSERT_TRUE(TDbFileBackup::BackupSqliteFile(FbtParams(DbFile), zip, err)) << err.toStdString();
    const QByteArray before = FbtBytes(DbFile);
    const struct {
        quint32 Size;
        // Used as a regular expression, so the bar separates two acceptable messages; which one
        // appears can depend on the free disk space.
        const char* Message; // a part of it
    } cases[] = {
        // Far more than the few kilobytes of deflate could hold (or, on a nearly full disk, than fits).
        {0xFFFFFFF0u, "za duża|jest uszkodzone: plik firma.db ma zapisany rozmiar"},
        // Less than the data really unpacks to: reading stops at the claim.
        {4096, "Plik firma.db w archiwum "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        // QFile::copy does not overwrite, so the archive forged for the previous case is removed
        // first.
        QFile::remove(Temp.FilePath("f.zip"));
        ASSERT_TRUE(QFile::copy(zip, Temp.FilePath("f.zip")));
        // The copy is forged and zip stays intact, because the next case and the last check start
        // from it again.
        FbtForgeSize(Temp.FilePath("f.zip"), c.Size);
        const TDbRestoreResult res = TDbFileBackup::RestoreSqliteFile(FbtParams(DbFile), Temp.FilePath("f.zip"), QString(), nullptr);
        EXPECT_FALSE(res.Success);
        EXPECT_TRUE(res.Message.contains(QRegularExpression(QString::fromUtf8(c.Message)))) << res.Message.toStdString();
        EXPECT_TRUE(res.SafetyBackupFile.isEmpty());
        EXPECT_EQ(FbtBytes(DbFile), before);
        EXPECT_FALSE(QFileInfo::exists(DbFile + ".odtwarzana"));
        // The default folder for safety copies was never created, so the size was refused before
        // that step.
        EXPECT_FALSE(QDir(Temp.FilePath("dane/Kopie")).exists());
    }
    // An archive whose database would not fit the disk twice over is refused before unpacking.
    EXPECT_FALSE(TDbFileBackup::ExtractSqliteFromZip(zip, DbFile, Temp.FilePath("x.db"), err, 1000));
    // The limit of 1,000 bytes passed above is far below the unpacked size of a database with
    // 2,000 rows, so the refusal doesn't depend on the real disk. No partly unpacked file may
    // remain.
    EXPECT_TRUE(err.startsWith("Baza z kopii jest za duża, aby ją odtworzyć: po rozpakowaniu ")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath("x.db")));
}
