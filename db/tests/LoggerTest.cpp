/*
 * Checks the logger through the files it leaves on disk: line format, escaping, permissions, the
 * byte order mark, setting aside a full file, and retries when the file cannot be written. The
 * fixture points QEV_LOG_DIRECTORY at a folder in the temporary directory and fixes the clock, so
 * expected content can be compared byte for byte. The variable, the maximum size and the time
 * provider are process-wide state, which is why a test changes them before it logs and TearDown
 * resets the first two.
 */
#include "db/uAppDataDirectory.h"
#include "db/uLogger.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray LoggerBom("\xEF\xBB\xBF");

// Returns empty data when the file cannot be opened, so a missing log looks the same as an empty
// one.
QByteArray LoggerRead(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void LoggerWrite(const QString& APath, const QByteArray& AData)
{
    // The file is flushed and closed when f goes out of scope, before the logger opens the same
    // path.
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(AData);
}

class LoggerTest : public TTempDirTest {
protected:
    // The spaces around the path make the tests depend on the logger trimming the variable. The
    // folder is not created here, so the first entry has to create it.
    void SetUp() override
    {
        Folder = Temp.FilePath(QStringLiteral("logs"));
        qputenv("QEV_LOG_DIRECTORY", ("  " + Folder + "  ").toLocal8Bit());
        Path = Folder + QStringLiteral("/db_tests.log");
    }
    void TearDown() override
    {
        qunsetenv("QEV_LOG_DIRECTORY");
        // Keeps the tiny limits of the set-aside test from splitting the files of later tests.
        SetLogMaxFileSize(0);
    }
    // The line written for AMessage at the fake clock's time.
    QByteArray Line(const QString& ALevel, const QString& AMessage) const
    {
        // Converted to UTF-8 bytes, since the size calculations below count bytes and not
        // characters.
        return (Clock.Current().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" [") + ALevel
                + QStringLiteral("] ") + AMessage + QStringLiteral("\r\n"))
            .toUtf8();
    }
    QStringList LogNames() const { return QDir(Folder).entryList(QDir::Files, QDir::Name); }

    // The 7 milliseconds check zero padding: the stamp reads 2025-01-31 14:25:01.007, and a file
    // set aside gets 20250131-142501.
    TFakeClock Clock{QDateTime(QDate(2025, 1, 31), QTime(14, 25, 1, 7))};
    QString Folder, Path;
};

TEST_F(LoggerTest, WritesOneLinePerEntryInTheFormat)
{
    EXPECT_EQ(LogFilePath(), Path);
    EXPECT_TRUE(LogInfo(QStringLiteral("Start")));
    EXPECT_TRUE(LogWarning(QStringLiteral("Uwaga: zażółć")));
    // The line breaks are written as visible \r and \n, so the level tag inside the message cannot
    // begin a line of its own.
    EXPECT_TRUE(LogError(QStringLiteral("Wiersz 1\r\nWiersz 2\n[BŁĄD] podrobiony")));
    EXPECT_TRUE(LogInfoFmt(QStringLiteral("Zapisano %d wierszy w %s."), 12, QStringLiteral("firma")));
    EXPECT_EQ(LoggerRead(Path), LoggerBom + Line(QStringLiteral("INFORMACJA"), QStringLiteral("Start"))
                                    + Line(QStringLiteral("OSTRZEŻENIE"), QStringLiteral("Uwaga: zażółć"))
                                    + Line(QStringLiteral("BŁĄD"),
                                           QStringLiteral("Wiersz 1\\r\\nWiersz 2\\n[BŁĄD] podrobiony"))
                                    + Line(QStringLiteral("INFORMACJA"), QStringLiteral("Zapisano 12 wierszy w firma.")));

    // Every line matches the format, with the real clock too.
    SetNowProvider({});
    EXPECT_TRUE(LogErrorFmt(QStringLiteral("Błąd %s"), QStringLiteral("x")));
    // Skips the three bytes of the byte order mark, which would keep the first line from matching.
    const QString text = QString::fromUtf8(LoggerRead(Path).mid(3));
    const QRegularExpression lineFormat(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[(INFORMACJA|OSTRZEŻENIE|BŁĄD)\\] [^\\r\\n]*$"));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Five entries that each end with CRLF split into six parts, the last one empty.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(lineFormat.match(lines[i]).hasMatch()) << lines[i].toStdString();
}

TEST_F(LoggerTest, EveryControlCharacterIsWrittenVisibly)
{
    const struct {
        QString Message;
        QString Written;
    } cases[] = {
        {QStringLiteral("kolumna\tkolumna"), QStringLiteral("kolumna\\tkolumna")},
        {QStringLiteral("kolor \x1b[31mczerwony\x1b[0m"), QStringLiteral("kolor \\x1b[31mczerwony\\x1b[0m")},
        {QStringLiteral("ukryte\bx\x7f\x00koniec"), QStringLiteral("ukryte\\x08x\\x7f\\x00koniec")},
        {QStringLiteral("wiersz\u2028[BŁĄD] podrobiony\u0085x"), QStringLiteral("wiersz\\u2028[BŁĄD] podrobiony\\u0085x")},
        {QStringLiteral("zwykły tekst: zażółć ąę €"), QStringLiteral("zwykły tekst: zażółć ąę €")},
        // A typed "\n" must not read as an escaped line break, nor a path lose its separators.
        {QStringLiteral("tekst \\n[BŁĄD] podrobiony"), QStringLiteral("tekst \\\\n[BŁĄD] podrobiony")},
        {QStringLiteral("C:\\dane\\x1b"), QStringLiteral("C:\\\\dane\\\\x1b")},
    };
    QByteArray expected = LoggerBom;
    for (const auto& c : cases) {
        EXPECT_TRUE(LogInfo(c.Message));
        expected += Line(QStringLiteral("INFORMACJA"), c.Written);
    }
    EXPECT_EQ(LoggerRead(Path), expected);
}

// Neither folder nor file exists beforehand, so both modes are the ones the logger gives on
// creation.
TEST_F(LoggerTest, PrivateFolderAndFile)
{
    EXPECT_TRUE(LogInfo(QStringLiteral("x")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(Folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LoggerTest, ByteOrderMarkOnlyForAnEmptyFile)
{
    QDir().mkpath(Folder);
    // An existing file of zero length counts as new and gets the mark.
    LoggerWrite(Path, QByteArray());
    EXPECT_TRUE(LogInfo(QStringLiteral("a")));
    EXPECT_EQ(LoggerRead(Path), LoggerBom + Line(QStringLiteral("INFORMACJA"), QStringLiteral("a")));

    // A file with content is continued as it is, even if it has no mark.
    LoggerWrite(Path, "old\r\n");
    EXPECT_TRUE(LogInfo(QStringLiteral("b")));
    EXPECT_EQ(LoggerRead(Path), "old\r\n" + Line(QStringLiteral("INFORMACJA"), QStringLiteral("b")));
}

// A bad format must not lose the entry: the call still succeeds and writes the raw format string,
// followed by the reason in brackets.
TEST_F(LoggerTest, FormattingErrorKeepsTheFormatAndLevel)
{
    EXPECT_TRUE(LogInfoFmt(QStringLiteral("Liczba %d"), QStringLiteral("abc")));
    // An empty argument list leaves %s without a value, the other kind of format error.
    EXPECT_TRUE(LogWarningFmt(QStringLiteral("Brak %s"), QVariantList{}));
    const QStringList lines = QString::fromUtf8(LoggerRead(Path).mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    const QString prefix = Clock.Current().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    EXPECT_TRUE(lines[0].startsWith(prefix + QStringLiteral(" [INFORMACJA] Liczba %d [błąd formatu komunikatu: ")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QLatin1Char(']')));
    // Strictly longer than the frame with empty brackets, so a reason must be present whatever its
    // wording.
    EXPECT_GT(lines[0].size(), (prefix + QStringLiteral(" [INFORMACJA] Liczba %d [błąd formatu komunikatu: ]")).size());
    EXPECT_TRUE(lines[1].startsWith(prefix + QStringLiteral(" [OSTRZEŻENIE] Brak %s [błąd formatu komunikatu: ")));
}

TEST_F(LoggerTest, SetsAsideAFileThatWouldPassTheMaximum)
{
    const QByteArray line = Line(QStringLiteral("INFORMACJA"), QStringLiteral("x"));
    QDir().mkpath(Folder);
    LoggerWrite(Path, LoggerBom + QByteArray(100, 'a') + "\r\n");
    // The file holds 3 + 100 + 2 = 105 bytes and the line has 40, so the first maximum below is
    // 145.
    const qint64 size = QFileInfo(Path).size();

    // Size plus the line equal to the maximum: appended in place.
    SetLogMaxFileSize(size + line.size());
    EXPECT_TRUE(LogInfo(QStringLiteral("x")));
    EXPECT_EQ(LogNames(), QStringList{QStringLiteral("db_tests.log")});
    const QByteArray full = LoggerRead(Path);
    EXPECT_EQ(full.size(), size + line.size());

    // One byte more: the file is set aside and the line starts a new file with the mark.
    SetLogMaxFileSize(full.size() + line.size() - 1);
    EXPECT_TRUE(LogInfo(QStringLiteral("x")));
    EXPECT_EQ(LogNames(), (QStringList{QStringLiteral("db_tests.log"), QStringLiteral("db_tests_20250131-142501.log")}));
    EXPECT_EQ(LoggerRead(Folder + QStringLiteral("/db_tests_20250131-142501.log")), full);
    EXPECT_EQ(LoggerRead(Path), LoggerBom + line);

    // A second set-aside in the same second takes the next free name.
    SetLogMaxFileSize(1);
    // The current file (3 + 40 bytes) exceeds the maximum, so it is set aside on each call. The
    // line alone is also longer than 1 byte and is still written: the limit never drops an entry.
    EXPECT_TRUE(LogInfo(QStringLiteral("x")));
    EXPECT_TRUE(LogInfo(QStringLiteral("x")));
    // In name order '-' sorts before '.', so the numbered files come ahead of the one without a
    // number.
    EXPECT_EQ(LogNames(), (QStringList{QStringLiteral("db_tests.log"), QStringLiteral("db_tests_20250131-142501-1.log"),
                                       QStringLiteral("db_tests_20250131-142501-2.log"),
                                       QStringLiteral("db_tests_20250131-142501.log")}));
    EXPECT_EQ(LoggerRead(Folder + QStringLiteral("/db_tests_20250131-142501-1.log")), LoggerBom + line);
}

// A value of spaces only is treated like an unset variable, not as a path.
TEST_F(LoggerTest, BlankLogDirectoryMeansTheDataFolder)
{
    qputenv("QEV_LOG_DIRECTORY", "   ");
    EXPECT_EQ(LogFilePath(), AppDataDirectory() + QStringLiteral("/db_tests.log"));
    qunsetenv("QEV_LOG_DIRECTORY");
    EXPECT_EQ(LogFilePath(), AppDataDirectory() + QStringLiteral("/db_tests.log"));
}

TEST_F(LoggerTest, UncreatableFolderGivesFalseAfterSixAttempts)
{
    // A regular file stands where a parent folder is needed, so creating the folder fails on each
    // attempt.
    LoggerWrite(Temp.FilePath(QStringLiteral("plain")), "x");
    qputenv("QEV_LOG_DIRECTORY", Temp.FilePath(QStringLiteral("plain/logs")).toLocal8Bit());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(LogError(QStringLiteral("lost")));
    // The pauses add up to 1250 ms; 50 ms are allowed for timer inaccuracy. The failure is
    // reported by the return value and not by an exception.
    EXPECT_GE(timer.elapsed(), 5 * 250 - 50); // five pauses between six attempts
}

TEST_F(LoggerTest, LockedFileIsRetried)
{
    QDir().mkpath(Folder);
    LoggerWrite(Path, "held\r\n");
    const int fd = ::open(QFile::encodeName(Path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // flock belongs to the open file description, so this lock also blocks the logger's own
    // descriptor within the same process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Closing the descriptor after 400 ms releases the lock, well within the 1250 ms that the
    // logger spends on pauses.
    std::thread releaser([fd] {
        ::usleep(400 * 1000);
        ::close(fd);
    });
    EXPECT_TRUE(LogInfo(QStringLiteral("after")));
    releaser.join();
    EXPECT_EQ(LoggerRead(Path), "held\r\n" + Line(QStringLiteral("INFORMACJA"), QStringLiteral("after")));
}

// The threads start without a folder or file, so they also compete to create it and to write the
// single mark.
TEST_F(LoggerTest, ThreadsWriteWholeLines)
{
    constexpr int threads = 4, perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                LogInfo(QStringLiteral("wątek %1 wiersz %2").arg(t).arg(i));
        });
    for (auto& w : workers)
        w.join();
    const QByteArray data = LoggerRead(Path);
    ASSERT_TRUE(data.startsWith(LoggerBom));
    const QStringList lines = QString::fromUtf8(data.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // 4 * 200 = 800 lines: a lost entry lowers the count.
    ASSERT_EQ(lines.size(), threads * perThread);
    // Anchored at both ends, so two entries mixed in one line, or a second mark in the middle of
    // the file, would not match. The first 23 characters are the time stamp.
    const QRegularExpression whole(QStringLiteral("^[0-9: .-]{23} \\[INFORMACJA\\] wątek \\d wiersz \\d+$"));
    for (const QString& l : lines)
        ASSERT_TRUE(whole.match(l).hasMatch()) << l.toStdString();
}

} // namespace
