/*
 * Checks a list of named database connections and the sealed file that keeps it. The tests build
 * connection parameters in memory, save them, and look at the result as raw bytes, as decrypted
 * text and through a second list loaded from the same file. Others give the loader hand-written,
 * empty, old or damaged files, or check the rules for names, the default connection, line breaks
 * and the file's place. The fixture points the common data folder into the temporary directory
 * after the base set-up and resets it before the base tear-down, so the order of those calls
 * matters.
 */
#include "db/testing/InstallationKeyTest.h"
#include "db/uAppDataDirectory.h"
#include "db/uDbConnectionConfig.h"
#include "db/uFileEncryption.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives the permission bits without the file type, or 0 when the file can't be examined, so a
// missing file fails a comparison with 0600.
mode_t DccModeOf(const QString& APath)
{
    struct stat st {};
    if (::stat(QFile::encodeName(APath).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// An unreadable file and an empty one both give an empty array, so compare with expected content
// rather than test for emptiness.
QByteArray DccRead(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves this helper, not the test that called it; gtest allows it here because
// the function returns void.
void DccWrite(const QString& APath, const QByteArray& AData)
{
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(AData);
}

// The database path is built from the name, for example "/dane/Biuro.db". It is plain text to
// these tests, which open no such database.
TDbConnectionParams DccParams(const QString& AName, const QString& AProvider = QStringLiteral("SQLite"))
{
    TDbConnectionParams p;
    p.Name = AName;
    p.Provider = AProvider;
    p.Database = QStringLiteral("/dane/") + AName + QStringLiteral(".db");
    return p;
}

class DbConnectionConfigTest : public TInstallationKeyTest {
protected:
    void SetUp() override
    {
        TInstallationKeyTest::SetUp();
        SetCommonAppDataFolder(Temp.FilePath(QStringLiteral("common")));
    }
    void TearDown() override
    {
        SetCommonAppDataFolder(QString());
        TInstallationKeyTest::TearDown();
    }
};

TEST_F(DbConnectionConfigTest, SavedFileIsSealedPrivateExactAndReadsBackEqual)
{
    TDbConnectionConfig config;
    TDbConnectionParams mssql = DccParams(QStringLiteral("Biuro"), QStringLiteral("SQL Server"));
    mssql.Server = QStringLiteral("serwer\\SQLEXPRESS");
    mssql.Port = 1433;
    mssql.UserName = QStringLiteral("ksiegowa");
    // The password holds characters with a meaning in the INI format and letters outside ASCII. It
    // must come back unchanged, so a value runs from the first equals sign to the end of its line.
    mssql.Password = QStringLiteral("Zażółć=1;[x]");
    // Of these four lines two are options. The one with nothing before the equals sign and the one
    // without the sign are dropped on saving.
    mssql.SpecificOptions = QStringLiteral("SQL Server.Provider=prCompact\r\n=bez nazwy\r\nbez znaku\r\nTimeout=30\r\n");
    config.AddOrUpdate(mssql);
    TDbConnectionParams lite = DccParams(QStringLiteral("Lokalna"));
    lite.WindowsAuthentication = false;
    config.AddOrUpdate(lite);
    // The default is found without regard to case, but the file and the reloaded list show the
    // connection's own spelling, "Lokalna".
    config.SetDefaultName(QStringLiteral("lokalna"));

    // The folders a and b don't exist yet, so saving has to create them, the last one open to its
    // owner alone.
    const QString file = Temp.FilePath(QStringLiteral("a/b/") + TDbConnectionConfig::FileNameOf(QStringLiteral("Verbil")));
    EXPECT_TRUE(file.endsWith(QStringLiteral("/a/b/Verbil_Polaczenia.dat")));
    config.SaveToFile(file);

    const QByteArray bytes = DccRead(file);
    // Sealed content starts with these four bytes; the plain INI text does not.
    EXPECT_TRUE(bytes.startsWith("QEVE"));
    EXPECT_EQ(DccModeOf(file), mode_t(0600));
    EXPECT_EQ(DccModeOf(Temp.FilePath(QStringLiteral("a/b"))), mode_t(0700));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".tmp")));
    // The whole text is compared, which fixes the format: CRLF line ends, [General] first, then
    // the connections in list order with their options last. Keys without a value are still
    // written, and an empty line closes each section.
    const QString expected = QStringLiteral(
        "[General]\r\nDefault=Lokalna\r\n\r\n"
        "[Connection:Biuro]\r\nProvider=SQL Server\r\nServer=serwer\\SQLEXPRESS\r\nPort=1433\r\nDatabase=/dane/Biuro.db\r\n"
        "UserName=ksiegowa\r\nPassword=Zażółć=1;[x]\r\nWindowsAuthentication=0\r\n"
        "Option.SQL Server.Provider=prCompact\r\nOption.Timeout=30\r\n\r\n"
        "[Connection:Lokalna]\r\nProvider=SQLite\r\nServer=\r\nPort=0\r\nDatabase=/dane/Lokalna.db\r\nUserName=\r\n"
        "Password=\r\nWindowsAuthentication=0\r\n\r\n");
    EXPECT_EQ(QString::fromUtf8(TFileEncryption::Decrypt(bytes)), expected);

    TDbConnectionConfig back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.DefaultName(), QStringLiteral("Lokalna"));
    // The two malformed lines were not saved, so they must leave the expected record before it is
    // compared with the loaded one.
    mssql.SpecificOptions = QStringLiteral("SQL Server.Provider=prCompact\r\nTimeout=30\r\n");
    EXPECT_EQ(back.Items(0), mssql);
    EXPECT_EQ(back.Items(1), lite);

    // Saving again replaces the file whole and keeps it private.
    back.Delete(QStringLiteral("Biuro"));
    back.SaveToFile(file);
    EXPECT_EQ(DccModeOf(file), mode_t(0600));
    TDbConnectionConfig again;
    again.LoadFromFile(file);
    EXPECT_EQ(again.Count(), 1);
}

TEST_F(DbConnectionConfigTest, HandWrittenPlainFileIsReadByTheRulesAndSealedOnSave)
{
    const QString file = Temp.FilePath(QStringLiteral("Verbil_Polaczenia.dat"));
    // The file starts with a UTF-8 byte order mark, ends its lines with LF and mixes letter case
    // and spaces around names and values. The loader must accept all of this, because such a file
    // may come from a text editor.
    DccWrite(file, QByteArray("\xEF\xBB\xBF")
                       + QStringLiteral("; komentarz\n"
                                        "  [ connection:Pierwsza ]  \n"
                                        " Provider = SQL Server \n"
                                        "Port=abc\n"
                                        "option.B=2\n"
                                        "Option.A = 1\n"
                                        "[CONNECTION:pierwsza]\n"
                                        "Provider=SQLite\n"
                                        "[Connection:Druga]\n"
                                        "Provider=sql server\n"
                                        "UserName=sa\n"
                                        "Port=$10\n"
                                        "[Connection:Trzecia]\n"
                                        "Provider=SQLite\n"
                                        "Option.SQLite.ForceCreateDatabase=True\n"
                                        "Option.SQLite.BusyTimeout=100\n"
                                        "[Connection:Czwarta]\n"
                                        "Provider=SQL Server\n"
                                        "WindowsAuthentication=0\n"
                                        "[Inna]\nx=1\n"
                                        "[general]\n"
                                        "default=nieznana\n")
                             .toUtf8());
    TDbConnectionConfig c;
    c.LoadFromFile(file);
    QStringList names;
    c.GetNames(names);
    // Four names come from five connection sections: "pierwsza" repeats "Pierwsza" in another
    // case, and its SQLite provider does not replace the first one's. Other sections, such as
    // [Inna], add nothing.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Pierwsza"), QStringLiteral("Druga"), QStringLiteral("Trzecia"),
                                  QStringLiteral("Czwarta")}));
    EXPECT_EQ(c.DefaultName(), QStringLiteral("Pierwsza")); // "Default" names no connection
    const TDbConnectionParams first = c.Items(0);
    EXPECT_EQ(first.Provider, QStringLiteral("SQL Server"));
    // "abc" is not a number, and the port falls back to 0 without an error.
    EXPECT_EQ(first.Port, 0);
    // Options keep the order of the file, so B stays before A. Their prefix is matched without
    // regard to case and is not part of the stored text.
    EXPECT_EQ(first.SpecificOptions, QStringLiteral("B=2\r\nA=1\r\n"));
    EXPECT_TRUE(first.WindowsAuthentication);       // SQL Server without a user
    EXPECT_FALSE(c.Items(1).WindowsAuthentication); // with a user
    // A leading $ marks a hexadecimal number: $10 is 16.
    EXPECT_EQ(c.Items(1).Port, 16);
    EXPECT_FALSE(c.Items(2).WindowsAuthentication); // SQLite
    // Creating a missing database was for the first start only: an older file's option is not taken over.
    EXPECT_EQ(c.Items(2).SpecificOptions, QStringLiteral("SQLite.BusyTimeout=100\r\n"));
    EXPECT_FALSE(c.Items(3).WindowsAuthentication); // stated

    c.SaveToFile(file);
    // A plain file is accepted on reading, but saving writes it sealed.
    EXPECT_TRUE(DccRead(file).startsWith("QEVE"));

    // Loading replaces what the object held: four connections before, none after an empty file. A
    // missing file is no error either and also gives an empty list.
    DccWrite(file, QByteArray());
    c.LoadFromFile(file);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_TRUE(c.DefaultName().isEmpty());
    c.LoadFromFile(Temp.FilePath(QStringLiteral("brak.dat")));
    EXPECT_EQ(c.Count(), 0);
}

TEST_F(DbConnectionConfigTest, OptionToCreateTheDatabaseIsNeverSaved)
{
    TDbConnectionConfig c;
    TDbConnectionParams p = DccParams(QStringLiteral("Lokalna"));
    // The option is given with and without its engine prefix, and both forms must go. The last
    // line has no line end; after loading it has one.
    p.SpecificOptions = QStringLiteral("SQLite.ForceCreateDatabase=True\r\nForceCreateDatabase=True\r\nSQLite.BusyTimeout=50");
    c.AddOrUpdate(p);
    EXPECT_FALSE(c.ToIniText().contains(QStringLiteral("ForceCreateDatabase"), Qt::CaseInsensitive));
    const QString file = Temp.FilePath(QStringLiteral("Verbil_Polaczenia.dat"));
    c.SaveToFile(file);
    TDbConnectionConfig back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.Items(0).SpecificOptions, QStringLiteral("SQLite.BusyTimeout=50\r\n"));
}

// Sealed by an earlier version under its built-in key: still read, and sealed under the installation key
// at once.
TEST_F(DbConnectionConfigTest, FileOfAnEarlierVersionOpensAndIsSealedAgainAtOnce)
{
    const QByteArray builtIn = BuiltInKey();
    TDbConnectionConfig old;
    old.AddOrUpdate(DccParams(QStringLiteral("Stara")));
    const QString file = Temp.FilePath(QStringLiteral("Verbil_Polaczenia.dat"));
    // Encrypting with an explicit key makes a file as the old version left it. The calls below
    // that pass no key use the installation key.
    DccWrite(file, TFileEncryption::Encrypt(old.ToIniText().toUtf8(), builtIn));

    TDbConnectionConfig c;
    c.LoadFromFile(file);
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Items(0).Name, QStringLiteral("Stara"));
    // Nothing has called SaveToFile on c, so the load itself rewrote the file. The old key no
    // longer opens it, the installation key does, and the text inside is the same.
    EXPECT_THROW(TFileEncryption::Decrypt(DccRead(file), builtIn), EFileEncryption);
    EXPECT_EQ(QString::fromUtf8(TFileEncryption::Decrypt(DccRead(file))), old.ToIniText());
    EXPECT_TRUE(QFileInfo::exists(TFileEncryption::KeyFilePath()));
}

TEST_F(DbConnectionConfigTest, ListRulesNamesAndDefault)
{
    TDbConnectionConfig c;
    const QString nameMessage =
        QStringLiteral("Nieprawidłowa nazwa połączenia \"%1\". Nazwa nie może być pusta ani zawierać znaków [ ].");
    // The message quotes the name as it was given: the name of three spaces appears untrimmed.
    for (const QString& bad : {QStringLiteral("a[b"), QStringLiteral("x]"), QStringLiteral("   "), QString()})
        EXPECT_EQ(MessageOf([&] { c.AddOrUpdate(DccParams(bad)); }), nameMessage.arg(bad));

    c.AddOrUpdate(DccParams(QStringLiteral("Alfa")));
    c.AddOrUpdate(DccParams(QStringLiteral("Beta")));
    c.AddOrUpdate(DccParams(QStringLiteral("Gamma")));
    // The first connection added to an empty list becomes the default without being set.
    EXPECT_EQ(c.DefaultName(), QStringLiteral("Alfa"));
    // A name that differs in case alone updates the existing entry: it keeps position 0, takes the
    // new spelling and server, and the count stays 3.
    TDbConnectionParams changed = DccParams(QStringLiteral("ALFA"));
    changed.Server = QStringLiteral("nowy");
    c.AddOrUpdate(changed);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Items(0).Name, QStringLiteral("ALFA"));
    EXPECT_EQ(c.Items(0).Server, QStringLiteral("nowy"));
    EXPECT_EQ(c.DefaultName(), QStringLiteral("Alfa")); // spelling kept until set again
    TDbConnectionParams found;
    EXPECT_TRUE(c.GetDefault(found));
    EXPECT_EQ(found.Name, QStringLiteral("ALFA"));
    // A failed search clears the output, which still held ALFA from the call before.
    EXPECT_FALSE(c.Find(QStringLiteral("Delta"), found));
    EXPECT_EQ(found, TDbConnectionParams());

    c.SetDefaultName(QStringLiteral("gamma"));
    EXPECT_EQ(c.DefaultName(), QStringLiteral("Gamma"));
    EXPECT_EQ(MessageOf([&] { c.SetDefaultName(QStringLiteral("Delta")); }),
              QStringLiteral("Połączenie \"Delta\" nie istnieje."));
    c.Delete(QStringLiteral("GAMMA"));
    // When the default is deleted, the first connection left takes its place, here under its
    // present spelling.
    EXPECT_EQ(c.DefaultName(), QStringLiteral("ALFA"));
    // Deleting an unknown name changes nothing and raises no error.
    c.Delete(QStringLiteral("nie ma"));
    EXPECT_EQ(c.Count(), 2);
    c.Delete(QStringLiteral("alfa"));
    c.Delete(QStringLiteral("beta"));
    EXPECT_TRUE(c.DefaultName().isEmpty());
    // With both remaining entries deleted, even index 0 is out of range.
    EXPECT_THROW(c.Items(0), EArgumentOutOfRange);
    EXPECT_THROW(c.Items(-1), EArgumentOutOfRange);
}

TEST_F(DbConnectionConfigTest, LineBreaksAreRefusedAndCannotAddKeys)
{
    TDbConnectionConfig c;
    TDbConnectionParams p = DccParams(QStringLiteral("Biuro"));
    // The file keeps one key per line, so written as it stands this password would end early and
    // start a section of its own on the next load. It is refused when added, before it can reach a
    // file.
    p.Password = QStringLiteral("x\r\n[Connection:Obca]\r\nProvider=SQLite");
    EXPECT_EQ(MessageOf([&] { c.AddOrUpdate(p); }),
              QStringLiteral("Pole „Hasło” połączenia „Biuro” nie może zawierać znaków końca wiersza."));
    // The bad value is removed before the next one is set, so that each refusal has a single
    // cause.
    p.Password.clear();
    p.Server = QStringLiteral("a\nb");
    EXPECT_THROW(c.AddOrUpdate(p), EDbConnectionConfig);
    p.Server.clear();
    p.Name = QStringLiteral("Biuro\nDefault=x");
    EXPECT_EQ(MessageOf([&] { c.AddOrUpdate(p); }),
              QStringLiteral("Nazwa połączenia nie może zawierać znaków końca wiersza."));
    // A refused connection leaves no trace in the list.
    EXPECT_EQ(c.Count(), 0);
}

TEST_F(DbConnectionConfigTest, FailedSaveLeavesTheOldFileWhole)
{
    const QString file = Temp.FilePath(QStringLiteral("Verbil_Polaczenia.dat"));
    TDbConnectionConfig c;
    c.AddOrUpdate(DccParams(QStringLiteral("Stara")));
    c.SaveToFile(file);
    const QByteArray before = DccRead(file);

    c.AddOrUpdate(DccParams(QStringLiteral("Nowa")));
    // Another program's temporary file beside the target stays: each saver writes a name of its own.
    DccWrite(file + QStringLiteral(".tmp"), QByteArray("cudzy zapis"));
    c.SaveToFile(file);
    EXPECT_EQ(DccRead(file + QStringLiteral(".tmp")), QByteArray("cudzy zapis"));
    // Two files match: the target and the foreign temporary file. A leftover of this save would be
    // the third.
    EXPECT_EQ(QDir(Temp.Path()).entryList({QStringLiteral("Verbil_Polaczenia.dat*")}, QDir::Files).size(), 2);
    EXPECT_NE(DccRead(file), before);
    ASSERT_TRUE(QFile::remove(file + QStringLiteral(".tmp")));
    // Kept for the last part of the test, which damages a copy of these good bytes.
    const QByteArray saved = DccRead(file);

    // The target is a non-empty folder: the rename fails, the message names the target, no temporary is left.
    const QString blocked = Temp.FilePath(QStringLiteral("zajety"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/x")));
    const QString message = MessageOf([&] { c.SaveToFile(blocked); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Nie można zapisać pliku \"%1\": ").arg(blocked))) << message.toStdString();
    EXPECT_EQ(QDir(Temp.Path()).entryList({QStringLiteral("zajety*")}, QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("zajety")});

    // A damaged sealed file fails with the encryption message and leaves the object empty.
    QByteArray damaged = saved;
    // One bit of the last byte is flipped. The length and the opening bytes stay right, so the
    // file still looks sealed and the damage has to be found while decrypting.
    damaged[damaged.size() - 1] = static_cast<char>(damaged[damaged.size() - 1] ^ 0x40);
    DccWrite(file, damaged);
    EXPECT_THROW(c.LoadFromFile(file), EFileEncryption);
    // The object held two connections before the failed load, and they are gone, so a caller can't
    // go on with the old list by mistake.
    EXPECT_EQ(c.Count(), 0);
}

TEST_F(DbConnectionConfigTest, FileNamesAndLocating)
{
    // Folder and .exe ending are dropped before the suffix is added, so these four spellings give
    // one file name.
    for (const char* exe : {"Verbil", "Verbil.exe", "/opt/ardeno/Verbil", "C:/Program Files/QEV/Verbil.exe"})
        EXPECT_EQ(TDbConnectionConfig::FileNameOf(QString::fromUtf8(exe)), QStringLiteral("Verbil_Polaczenia.dat")) << exe;

    // A portable copy keeps the file beside the executable.
    const QString portable = Temp.FilePath(QStringLiteral("przenosna"));
    ASSERT_TRUE(QDir().mkpath(portable));
    EXPECT_EQ(TDbConnectionConfig::DefaultFileName(portable + QStringLiteral("/Verbil")),
              portable + QStringLiteral("/Verbil_Polaczenia.dat"));

    // An installed copy (an uninstaller beside it) keeps it in the data folder; LocateFile finds it there.
    const QString installed = Temp.FilePath(QStringLiteral("zainstalowana"));
    ASSERT_TRUE(QDir().mkpath(installed));
    DccWrite(installed + QStringLiteral("/unins000.exe"), "x");
    const QString inFolder = installed + QStringLiteral("/Verbil_Polaczenia.dat");
    // When the file exists in neither place, the path comes back as it was given.
    EXPECT_EQ(TDbConnectionConfig::LocateFile(inFolder), inFolder); // nothing anywhere yet
    const QString dataFile = TDbConnectionConfig::DefaultFileName(installed + QStringLiteral("/Verbil"));
    EXPECT_EQ(dataFile, ProgramDataFolder(installed + QStringLiteral("/Verbil")) + QStringLiteral("/Verbil_Polaczenia.dat"));
    TDbConnectionConfig c;
    c.AddOrUpdate(DccParams(QStringLiteral("A")));
    c.SaveToFile(dataFile);
    // The question was about the program's own folder, where no such file exists, and the answer
    // is the copy in the data folder.
    EXPECT_EQ(TDbConnectionConfig::LocateFile(inFolder), dataFile);
    // The suffix is matched without regard to case.
    const QString upper = ProgramDataFolder(installed + QStringLiteral("/verbil")) + QStringLiteral("/verbil_POLACZENIA.DAT");
    // The program part keeps the case it was asked in, so the folder is worked out for "verbil" as
    // written.
    c.SaveToFile(upper);
    EXPECT_EQ(TDbConnectionConfig::LocateFile(installed + QStringLiteral("/verbil_POLACZENIA.DAT")), upper);
    // Without a program name there is nothing to work out a data folder from, so the path is
    // returned unchanged, as is a name without the suffix below.
    const QString bare = installed + QStringLiteral("/_Polaczenia.dat"); // no program name before the suffix
    EXPECT_EQ(TDbConnectionConfig::LocateFile(bare), bare);
    const QString other = installed + QStringLiteral("/inny.dat");
    EXPECT_EQ(TDbConnectionConfig::LocateFile(other), other);
}

} // namespace
