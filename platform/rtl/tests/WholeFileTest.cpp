/*
 * Checks that WriteWholeFile puts the complete new contents in place, readable and writable by the
 * owner only, or throws and leaves the old file as it was. The failure is forced by a hook that
 * throws during the write.
 */
#include "platform/rtl/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives "(brak)", so it is not mistaken for an empty one.
QByteArray Contents(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(brak)");
}

// Qt also reports the current user's own access bits, so permissions are masked with these two
// sets before they are compared.
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;

} // namespace

TEST(WholeFile, WrittenPrivateAndReplacedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KEDU_DRA_2025-03.xml"));
    WriteWholeFile(path, "pierwszy");
    EXPECT_EQ(Contents(path), QByteArray("pierwszy"));
    EXPECT_EQ(QFile::permissions(path) & (OwnerOnly | Others), OwnerOnly);

    // A file others could read, from elsewhere, is replaced by a private one.
    ASSERT_TRUE(QFile::setPermissions(path, OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    WriteWholeFile(path, "drugi, dłuższy");
    EXPECT_EQ(Contents(path), QByteArray("drugi, dłuższy"));
    EXPECT_EQ(QFile::permissions(path) & (OwnerOnly | Others), OwnerOnly);
    WriteWholeFile(path, QByteArray());
    EXPECT_EQ(Contents(path), QByteArray());

    // A missing folder is not created; the write throws.
    EXPECT_THROW(WriteWholeFile(dir.filePath(QStringLiteral("nie-ma/plik.xml")), "x"), EStreamError);
}

TEST(WholeFile, AWriteFailingHalfwayLeavesThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PPK.xml"));
    WriteWholeFile(path, "<stary kompletny/>");
    bool called = false;
    SetWholeFileWriteHook([&] {
        called = true;
        throw EStreamError(QStringLiteral("Brak miejsca na dysku."));
    });
    EXPECT_THROW(WriteWholeFile(path, QByteArray(100000, 'n')), EStreamError);
    // The hook refers to a local variable and stays set until replaced, so it is cleared at once.
    SetWholeFileWriteHook({});
    // Without this the test would also pass if the write had failed before reaching the hook.
    EXPECT_TRUE(called);
    EXPECT_EQ(Contents(path), QByteArray("<stary kompletny/>"));
    // Hidden files are listed too, so a leftover dot-file would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("PPK.xml")}) << "no temporary file left";
}
