/*
 * Writes known bytes to a memory stream and a file stream and reads them back after seeks from the
 * beginning and the end. It also covers reads cut short at the end, reads at an offset, and what
 * an open for reading refuses.
 */
#include "platform/rtl/Stream.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Stream, MemoryAndFileStreamsReadWhatWasWritten)
{
    TMemoryStream memory;
    memory.WriteBuffer("abcdef", 6);
    memory.Seek(2, TSeekOrigin::soBeginning);
    char buffer[8] = {};
    // Six bytes less the two skipped leave 4 of the 8 asked for. At the end Read gives 0, while
    // ReadBuffer throws because it cannot fill the buffer.
    EXPECT_EQ(memory.Read(buffer, 8), 4);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("cdef"));
    EXPECT_EQ(memory.Read(buffer, 8), 0);
    EXPECT_THROW(memory.ReadBuffer(buffer, 1), EStreamError);
    EXPECT_THROW(memory.Seek(-1, TSeekOrigin::soBeginning), EStreamError);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dane.bin"));
    {
        // The block ends this stream before the file is opened again.
        TFileStream out(path, TFileStream::TMode::fmCreate);
        out.WriteBuffer("0123456789", 10);
        out.Flush();
    }
    EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    TFileStream in(path, TFileStream::TMode::fmOpenRead);
    EXPECT_EQ(in.GetSize(), 10);
    // Three before the end of 10 is offset 7, and reading on leaves the position at 10.
    in.Seek(-3, TSeekOrigin::soEnd);
    EXPECT_EQ(in.Read(buffer, 8), 3);
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("789"));
    EXPECT_EQ(in.ReadAt(2, buffer, 4), 4); // does not move the position
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("2345"));
    EXPECT_EQ(in.Position(), 10);
    try {
        TFileStream missing(dir.filePath(QStringLiteral("brak.bin")), TFileStream::TMode::fmOpenRead);
        FAIL();
    } catch (const EStreamOpenError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nie można otworzyć pliku "))) << e.Message().toStdString();
        EXPECT_EQ(e.SystemMessage(), QStringLiteral("plik albo folder nie istnieje"));
    }
    // A device or a folder is no file to read (a FIFO is refused the same way, see OutsideFileTest).
    for (const QString& special : {QStringLiteral("/dev/zero"), dir.path()}) {
        // The system itself lets both be opened for reading, so the refusal must come from a check
        // of the file's kind.
        try {
            TFileStream device(special, TFileStream::TMode::fmOpenRead);
            ADD_FAILURE() << special.toStdString();
        } catch (const EStreamOpenError& e) {
            EXPECT_EQ(e.SystemMessage(), QStringLiteral("to nie jest zwykły plik"));
        }
    }
}
