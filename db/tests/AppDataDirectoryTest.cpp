/*
 * Checks which folder holds the program's data: its own folder for a portable copy, a folder below
 * the common data root for an installed one. The fixture points the common root into a temporary
 * folder and prepares one portable and one installed folder there, and the tests then pass made-up
 * executable paths, so no real program file is needed. On top of that choice the tests follow the
 * one-time copy of an old file into the data folder, the fallback when the copy fails, and the
 * private permissions of what gets created. The common root is shared by the whole process, so it
 * is set before each fixture test and reset after it.
 */
#include "db/uAppDataDirectory.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns 0 when stat fails, so a missing path fails a comparison with 0600 or 0700 instead of
// passing unnoticed. The mask 07777 keeps the setuid, setgid and sticky bits, so one of those
// would fail the comparison too.
mode_t ModeOf(const QString& APath)
{
    struct stat st {};
    if (::stat(QFile::encodeName(APath).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

void WriteFile(const QString& APath, const QByteArray& AData)
{
    // Truncate replaces earlier content, which the copy test needs when it writes "second" over
    // "first". A failed ASSERT leaves just this helper; the calling test is marked failed but goes
    // on.
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(AData);
}

QByteArray ReadFile(const QString& APath)
{
    // A file that cannot be opened reads the same as an empty one, so callers compare with
    // non-empty content.
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AppDataDirectoryTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        // The common folder is named here but not created. That lets the copy test check the mode
        // of every level the code makes itself, starting with Common.
        Common = Temp.FilePath(QStringLiteral("common"));
        SetCommonAppDataFolder(Common);
        Portable = Temp.FilePath(QStringLiteral("portable"));
        Installed = Temp.FilePath(QStringLiteral("installed"));
        QDir().mkpath(Portable);
        QDir().mkpath(Installed);
        // The uninstaller's file name is the one thing that tells this folder from the portable
        // one; both are writable.
        WriteFile(Installed + QStringLiteral("/unins000.exe"), "x");
    }
    // An empty name brings back the system's default root. Without this, later tests in the same
    // process would use a temporary folder that is already gone.
    void TearDown() override { SetCommonAppDataFolder(QString()); }

    QString DataFolder() const { return Common + QStringLiteral("/QEV Software/Verbil"); }

    QString Common, Portable, Installed;
};

TEST_F(AppDataDirectoryTest, NamesAndRoots)
{
    EXPECT_EQ(CommonDataRoot(), Common + QStringLiteral("/QEV Software"));
    EXPECT_EQ(ExeFolder(QStringLiteral("/a/b/Verbil.exe")), QStringLiteral("/a/b"));
    EXPECT_EQ(ExeBaseName(QStringLiteral("/a/b/Verbil.exe")), QStringLiteral("Verbil"));
    EXPECT_EQ(ExeBaseName(QStringLiteral("/a/b/Verbil")), QStringLiteral("Verbil"));
    // A relative path is resolved against the current directory, so the result is absolute.
    EXPECT_EQ(ExeFolder(QStringLiteral("rel/Verbil")), QDir::currentPath() + QStringLiteral("/rel"));
    EXPECT_EQ(ProgramDataFolder(QStringLiteral("/x/Verbil.exe")), DataFolder());

    // The running program: the test executable sits in a writable build folder, so it is a portable copy.
    EXPECT_EQ(ExeBaseName(), QStringLiteral("db_tests"));
    // Without an argument the functions answer for the running executable.
    EXPECT_EQ(AppDataDirectory(), ExeFolder());

    SetCommonAppDataFolder(QString());
    EXPECT_EQ(CommonDataRoot(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                    + QStringLiteral("/QEV Software"));
}

TEST_F(AppDataDirectoryTest, InstalledCopyRules)
{
    // The match works on whole folder names after the path is cleaned: "/usrx/bin" merely begins
    // with the same letters, and "/usr/../home" is really "/home", so both are refused. A trailing
    // slash does no harm, and a blank name counts as outside.
    const struct {
        const char* folder;
        bool underProgramFiles;
    } cases[] = {
        {"/usr/bin", true}, {"/usr", true}, {"/opt/verbil", true}, {"/usr/local/bin/", true},
        {"/usrx/bin", false}, {"/home/jan/verbil", false}, {"/usr/../home", false}, {"   ", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUnderProgramFiles(QString::fromLatin1(c.folder)), c.underProgramFiles) << c.folder;

    // Portable copy in a writable folder without an uninstaller keeps its data beside itself.
    EXPECT_EQ(AppDataDirectory(Portable + QStringLiteral("/Verbil")), Portable);
    // An uninstaller marks an installed copy even in a writable folder; the name's case does not matter.
    EXPECT_EQ(AppDataDirectory(Installed + QStringLiteral("/Verbil.exe")), DataFolder());
    // After the rename unins000.exe is gone, so the folder must be recognised by another number
    // and by upper-case letters.
    QFile::rename(Installed + QStringLiteral("/unins000.exe"), Installed + QStringLiteral("/UNINS001.EXE"));
    EXPECT_TRUE(IsInstalledCopy(Installed));
    // A copy under /usr or /opt is installed by the package manager.
    EXPECT_EQ(AppDataDirectory(QStringLiteral("/usr/bin/Verbil")), DataFolder());
    // A folder that does not exist keeps its own folder.
    const QString missing = Temp.FilePath(QStringLiteral("missing"));
    // A missing folder is not writable either, but that must not make it an installed copy the way
    // a read-only folder does.
    EXPECT_EQ(AppDataDirectory(missing + QStringLiteral("/Verbil")), missing);
}

TEST_F(AppDataDirectoryTest, ReadOnlyFolderIsAnInstalledCopy)
{
    // root writes everywhere, so it needs a folder that refuses even root.
    QString readOnly = QStringLiteral("/proc");
    // Mode 0500 lets the owner list and enter the folder but not write to it. The kernel does not
    // apply that to root, hence the other folder for that case.
    if (::geteuid() != 0) {
        readOnly = Temp.FilePath(QStringLiteral("ro"));
        QDir().mkpath(readOnly);
        ::chmod(QFile::encodeName(readOnly).constData(), 0500);
    }
    EXPECT_FALSE(IsFolderWritable(readOnly));
    EXPECT_TRUE(IsInstalledCopy(readOnly));
    EXPECT_EQ(AppDataDirectory(readOnly + QStringLiteral("/Verbil")), DataFolder());
    // Write permission is given back before the temporary folder is cleaned up; /proc was never
    // changed and is left alone.
    if (readOnly != QStringLiteral("/proc"))
        ::chmod(QFile::encodeName(readOnly).constData(), 0700);
}

TEST_F(AppDataDirectoryTest, FolderWritableProbeLeavesNothing)
{
    EXPECT_TRUE(IsFolderWritable(Portable));
    // Hidden entries are listed too, so a leftover probe file with a leading dot would be noticed.
    EXPECT_TRUE(QDir(Portable).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(IsFolderWritable(Temp.FilePath(QStringLiteral("missing"))));
    EXPECT_FALSE(IsFolderWritable(QStringLiteral("  ")));
}

TEST_F(AppDataDirectoryTest, OldFileIsCopiedInOnceAndPrivately)
{
    const QString exe = Installed + QStringLiteral("/Verbil");
    const QString oldFile = Installed + QStringLiteral("/Verbil_Polaczenia.dat");
    const QString newFile = DataFolder() + QStringLiteral("/Verbil_Polaczenia.dat");
    WriteFile(oldFile, "first");

    // The search comes before AppDataFilePath on purpose: at this moment just the old file exists,
    // so the old path is the answer. After the copy the same call returns the new path.
    EXPECT_EQ(FindAppDataFile(QStringLiteral("Verbil_Polaczenia.dat"), exe), oldFile);
    EXPECT_EQ(AppDataFilePath(QStringLiteral("Verbil_Polaczenia.dat"), exe), newFile);
    EXPECT_EQ(ReadFile(newFile), QByteArray("first"));
    // The file is copied, not moved, so the original stays in the program's folder.
    EXPECT_TRUE(QFileInfo::exists(oldFile));
    EXPECT_EQ(ModeOf(newFile), 0600u);
    EXPECT_EQ(ModeOf(DataFolder()), 0700u);
    EXPECT_EQ(ModeOf(Common), 0700u);
    EXPECT_EQ(QDir(DataFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";

    // Later requests do not copy again.
    WriteFile(oldFile, "second");
    EXPECT_EQ(AppDataFilePath(QStringLiteral("Verbil_Polaczenia.dat"), exe), newFile);
    // Once the new file exists it wins. Copying again would overwrite whatever the program has
    // saved there since.
    EXPECT_EQ(ReadFile(newFile), QByteArray("first"));
    EXPECT_EQ(FindAppDataFile(QStringLiteral("Verbil_Polaczenia.dat"), exe), newFile);

    // Nothing anywhere: the new path, and no file found.
    EXPECT_EQ(AppDataFilePath(QStringLiteral("Verbil.log"), exe), DataFolder() + QStringLiteral("/Verbil.log"));
    // The two functions differ when there is no file: AppDataFilePath still gives a path to
    // create, while FindAppDataFile gives an empty string.
    EXPECT_EQ(FindAppDataFile(QStringLiteral("Verbil.log"), exe), QString());

    // A portable copy uses its own folder for both.
    WriteFile(Portable + QStringLiteral("/a.dat"), "p");
    EXPECT_EQ(AppDataFilePath(QStringLiteral("a.dat"), Portable + QStringLiteral("/Verbil")),
              Portable + QStringLiteral("/a.dat"));
    EXPECT_EQ(FindAppDataFile(QStringLiteral("a.dat"), Portable + QStringLiteral("/Verbil")),
              Portable + QStringLiteral("/a.dat"));
}

TEST_F(AppDataDirectoryTest, FailedCopyKeepsTheOldPath)
{
    // The data folder would have to be created below a plain file.
    WriteFile(Temp.FilePath(QStringLiteral("plain")), "x");
    // A folder cannot be made below a plain file, so the copy is bound to fail, even for root. The
    // caller then gets the old path and can still read its data.
    SetCommonAppDataFolder(Temp.FilePath(QStringLiteral("plain/sub")));
    const QString oldFile = Installed + QStringLiteral("/Verbil_Polaczenia.dat");
    WriteFile(oldFile, "data");
    EXPECT_EQ(AppDataFilePath(QStringLiteral("Verbil_Polaczenia.dat"), Installed + QStringLiteral("/Verbil")), oldFile);
}

TEST_F(AppDataDirectoryTest, PrivateFoldersAndFiles)
{
    const QString nested = Temp.FilePath(QStringLiteral("a/b/c"));
    EXPECT_TRUE(ForcePrivateDirectories(nested));
    // A repeated call succeeds, since an existing folder is no error.
    EXPECT_TRUE(ForcePrivateDirectories(nested));
    // Folders created on the way are private as well, not just the last one.
    EXPECT_EQ(ModeOf(Temp.FilePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(ModeOf(nested), 0700u);
    EXPECT_FALSE(ForcePrivateDirectories(QString()));
    WriteFile(Temp.FilePath(QStringLiteral("f")), "x");
    EXPECT_FALSE(ForcePrivateDirectories(Temp.FilePath(QStringLiteral("f/g"))));
    EXPECT_TRUE(MakeFilePrivate(Temp.FilePath(QStringLiteral("f"))));
    EXPECT_EQ(ModeOf(Temp.FilePath(QStringLiteral("f"))), 0600u);
}

TEST(AppDataDirectory, UninstallKeyAndLocations)
{
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{ABC-1}_is1");
    EXPECT_EQ(UninstallKeyOf(QStringLiteral("ABC-1")), key);
    // Blanks and braces around the identifier are stripped before one pair of braces is put on, so
    // both spellings give the same key.
    EXPECT_EQ(UninstallKeyOf(QStringLiteral(" {ABC-1} ")), key);
    EXPECT_TRUE(InstallLocations(QStringLiteral("ABC-1")).isEmpty());
}

} // namespace
