// Files from outside are read only when they are regular files within their cap.

#include "platform/rtl/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Turns a refusal into its reason. A file that was read gives a marker equal to no expected
// reason, so a wrong read shows up as a failed comparison.
QString OutsideFileRefusal(const QString& APath, qint64 AMax)
{
    try {
        ReadOutsideFile(APath, AMax);
    } catch (const EOutsideFileError& e) {
        return e.Reason();
    }
    return QStringLiteral("(wczytany)");
}

TEST(OutsideFile, RegularFilesWithinTheCapAreReadAndEverythingElseRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = dir.filePath(QStringLiteral("maly.xml"));
    QFile f(small);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1000, 'a'));
    f.close();
    const QString empty = dir.filePath(QStringLiteral("pusty.xml"));
    // The open alone makes the empty file; the unnamed QFile closes it at the end of the
    // statement.
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const QString link = dir.filePath(QStringLiteral("dowiazanie.xml"));
    ASSERT_TRUE(QFile::link(small, link));
    const QString fifo = dir.filePath(QStringLiteral("kolejka.xml"));
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test;
    // the refusal must come without waiting for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The cap is inclusive: 1000 bytes pass under 1000 and are refused under 999 below.
    EXPECT_EQ(ReadOutsideFile(small, 1000), QByteArray(1000, 'a'));
    EXPECT_EQ(ReadOutsideFile(link, 1000).size(), 1000); // a link to a regular file is that file
    EXPECT_TRUE(ReadOutsideFile(empty, 10).isEmpty());

    struct Case { QString path; qint64 max; const char* reason; };
    // /dev/zero never ends, so it must be refused for its kind, before the cap of 1 GiB could
    // matter.
    const Case cases[] = {
        {small, 999, "plik ma więcej niż 999 bajtów"},
        {dir.filePath(QStringLiteral("brak.xml")), 10, "plik nie istnieje"},
        {QStringLiteral("/dev/zero"), qint64(1) << 30, "to nie jest zwykły plik"},
        {fifo, 10, "to nie jest zwykły plik"},
        {dir.path(), 10, "to nie jest zwykły plik"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutsideFileRefusal(c.path, c.max), QString::fromUtf8(c.reason)) << c.path.toStdString();

    // The first read fits in 3 MiB and passes, the second throws; the 512 in the message shows
    // which one it was. Message() names the file without its folder.
    try {
        ReadOutsideFile(small, 3 * 1024 * 1024);
        ReadOutsideFile(small, 512);
        ADD_FAILURE() << "a file over its cap was read";
    } catch (const EOutsideFileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nie można odczytać pliku maly.xml: plik ma więcej niż 512 bajtów."));
    }
    // Read in pieces, with the same checks at the open and the cap kept while reading.
    TOutsideFileStream stream(small, 1000);
    EXPECT_EQ(stream.Size(), 1000);
    QByteArray pieces;
    char buffer[300];
    // 1000 bytes through a buffer of 300 take at least four reads; a result of 0 marks the end.
    for (qint64 n; (n = stream.Read(buffer, sizeof buffer)) > 0;)
        pieces.append(buffer, n);
    EXPECT_EQ(pieces, QByteArray(1000, 'a'));
    // The constructor itself must refuse, with the same reasons as ReadOutsideFile, before any
    // Read.
    for (const Case& c : cases) {
        try {
            TOutsideFileStream refused(c.path, c.max);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const EOutsideFileError& e) {
            EXPECT_EQ(e.Reason(), QString::fromUtf8(c.reason)) << c.path.toStdString();
        }
    }
    // At the open the file is exactly at its cap and passes. The byte appended through another
    // handle makes it 1001, so the refusal has to come out of Read, and leaving the loop normally
    // is the failure.
    TOutsideFileStream growing(small, 1000);
    QFile more(small);
    ASSERT_TRUE(more.open(QIODevice::Append));
    more.write("b");
    more.close();
    try {
        while (growing.Read(buffer, sizeof buffer) > 0) {
        }
        ADD_FAILURE() << "a file that grew past its cap was read";
    } catch (const EOutsideFileError& e) {
        EXPECT_EQ(e.Reason(), QStringLiteral("plik ma więcej niż 1000 bajtów"));
    }
    EXPECT_EQ(OutsideFileSizeText(48 * 1024 * 1024), QStringLiteral("48 MiB"));
    // A known errno gets a Polish text, an unknown one its number.
    EXPECT_EQ(SystemErrorText(ENOSPC), QStringLiteral("brak miejsca na dysku"));
    EXPECT_EQ(SystemErrorText(123456), QStringLiteral("błąd systemu nr 123456"));
}

} // namespace
