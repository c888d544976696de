// A two-factor secret is sealed under the installation key: the built-in key of earlier versions does not
// open it, and a workstation with another key is told to copy the key file.

#include "db/testing/InstallationKeyTest.h"
#include "users/uUserTwoFactor.h"

#include <QFile>
#include <gtest/gtest.h>

TEST_F(TInstallationKeyTest, TwoFactorSecretSealedUnderTheInstallationKeyOnly)
{
    const QByteArray builtIn = BuiltInKey();
    const QString secret = QStringLiteral("JBSWY3DPEHPK3PXP");
    const QString stored = TwoFactorSealSecret(secret);
    const QByteArray sealed = QByteArray::fromBase64(stored.toLatin1());
    ASSERT_TRUE(TFileEncryption::IsEncrypted(sealed));
    EXPECT_THROW(TFileEncryption::Decrypt(sealed, builtIn), EFileEncryption);
    EXPECT_EQ(TwoFactorOpenSecret(stored), secret);

    // One sealed by an earlier version opens only in the pass that seals it again (uSealedSecrets).
    const QString old = QString::fromLatin1(TFileEncryption::Encrypt(secret.toUtf8(), builtIn).toBase64());
    EXPECT_THROW(TwoFactorOpenSecret(old), EFileEncryption);

    // Another workstation's key: a message that says what to do, not a bare decryption error.
    ASSERT_TRUE(QFile::remove(TFileEncryption::KeyFilePath()));
    try {
        TwoFactorOpenSecret(stored);
        FAIL() << "opened under another key";
    } catch (const EFileEncryption& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("skopiuj z niego plik klucza „KluczSzyfrowania.key”")))
            << e.Message().toStdString();
    }
}
