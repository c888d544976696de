/*
 * Proves that protected user data opens only with the same key file and the same entropy, and that
 * the key file must be private and a real file. The key is chosen by the path set last, so the
 * fixture sets one inside its temporary directory before each test, and a test changes it midway
 * to act as another user or to go through a link.
 */
#include "platform/crypto/DataProtection.h"
#include "platform/testing/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DataProtectionTest : public TTempDirTest {
protected:
    void SetUp() override { SetUserDataKeyFilePath(Temp.FilePath(QStringLiteral("uzytkownik-a/OchronaDanych.key"))); }
    // The path is held outside the fixture, so it must not keep pointing into this test's
    // directory.
    void TearDown() override { SetUserDataKeyFilePath(QString()); }
};

} // namespace

TEST_F(DataProtectionTest, OpensOnlyWithTheSameUserKeyAndEntropy)
{
    const QByteArray entropy = "program|klucz|zakres";
    const QByteArray plain = QStringLiteral("{\"secret\":\"zażółć\"}").toUtf8();
    const QByteArray blob = ProtectUserData(plain, entropy, QStringLiteral("QEV Software"));
    EXPECT_FALSE(blob.contains("secret"));
    EXPECT_NE(blob, ProtectUserData(plain, entropy, QStringLiteral("QEV Software"))) << "a fresh nonce each time";

    QByteArray out;
    ASSERT_TRUE(UnprotectUserData(blob, entropy, out));
    EXPECT_EQ(out, plain);
    // out still holds the plain text from the successful call, so the empty check below shows that
    // a failed call clears it.
    EXPECT_FALSE(UnprotectUserData(blob, "inna entropia", out));
    EXPECT_TRUE(out.isEmpty());
    // One flipped bit near the start, in the middle or in the last byte must be enough to fail the
    // whole blob.
    for (qsizetype i : {qsizetype(5), qsizetype(8), blob.size() / 2, blob.size() - 1}) {
        QByteArray changed = blob;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        EXPECT_FALSE(UnprotectUserData(changed, entropy, out)) << i;
    }
    EXPECT_FALSE(UnprotectUserData(blob.left(20), entropy, out));
    EXPECT_FALSE(UnprotectUserData(QByteArray(), entropy, out));

    // Another user of the computer has another key file.
    SetUserDataKeyFilePath(Temp.FilePath(QStringLiteral("uzytkownik-b/OchronaDanych.key")));
    EXPECT_FALSE(UnprotectUserData(blob, entropy, out));
}

TEST_F(DataProtectionTest, KeyFileIsPrivateAndNeverFollowedThroughALink)
{
    // Called for its side effect: the key file has to exist before the stat below.
    ProtectUserData("x", {}, {});
    const QByteArray path = QFile::encodeName(UserDataKeyFilePath());
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    const QByteArray blob = ProtectUserData("dane", {}, {});

    ::chmod(path.constData(), 0644);
    EXPECT_THROW(ProtectUserData("x", {}, {}), EDataProtection);
    ::chmod(path.constData(), 0600);
    QByteArray out;
    EXPECT_TRUE(UnprotectUserData(blob, {}, out));

    // A key name that is a link to another file is refused, not read.
    const QString linkPath = Temp.FilePath(QStringLiteral("link.key"));
    ASSERT_EQ(::symlink(path.constData(), QFile::encodeName(linkPath).constData()), 0);
    SetUserDataKeyFilePath(linkPath);
    // The link leads to the right key with mode 0600, so only the link itself can cause the
    // refusal.
    EXPECT_THROW(UnprotectUserData(blob, {}, out), EDataProtection);
}
