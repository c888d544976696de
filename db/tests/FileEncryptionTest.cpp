/*
 * Checks the block format and key handling of TFileEncryption: data is sealed, opened again,
 * damaged on purpose, and failures are compared with the exact EFileEncryption messages. Calls
 * that pass a secret use it directly; calls without one take the key from the environment variable
 * or else from the key file, which is created on first use. A block is magic (4 bytes), version
 * (1), iteration count (4), salt (16), nonce (12), tag (16) and then the ciphertext. The variable
 * and the key file stay in place between the steps of a test, so the order of steps decides which
 * key is in force.
 */
#include "db/testing/InstallationKeyTest.h"
#include "db/uFileEncryption.h"
#include "platform/crypto/Crypto.h"
#include "platform/testing/MessageOf.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// One text covers both damage and a wrong explicit secret, because AES-GCM tag verification fails
// the same way for both.
const QString kAuthMessage = QStringLiteral(
    "Nie można odszyfrować danych: plik jest uszkodzony, został zmodyfikowany lub klucz jest nieprawidłowy.");

// Only the start is fixed: the rest names the key folder when the key came from the file, and
// QEV_FILE_KEY when it came from the variable.
const QString kWrongKeyStart = QStringLiteral("Nie można odszyfrować danych: klucz szyfrowania tej instalacji");

// The key setting comes from the environment or the key folder: each test starts with neither.
class FileEncryptionTest : public TInstallationKeyTest {};

// Without data the block is still a 37-byte header plus a 16-byte tag, so 53 bytes is the smallest
// valid block.
TEST_F(FileEncryptionTest, EmptyDataGivesTheFixedHeaderAndOpensAgain)
{
    const QByteArray block = TFileEncryption::Encrypt(QByteArray());
    ASSERT_EQ(block.size(), 53);
    EXPECT_EQ(block.left(4), QByteArray("QEVE"));
    EXPECT_EQ(block[4], char(1));
    EXPECT_EQ(block.mid(5, 4), QByteArray::fromHex("c0270900")); // 600000, little-endian
    EXPECT_TRUE(TFileEncryption::IsEncrypted(block));
    EXPECT_TRUE(TFileEncryption::Decrypt(block).isEmpty());
}

TEST_F(FileEncryptionTest, LayoutIsHeaderTagCiphertextWithTheHeaderAuthenticated)
{
    // Opened by hand with the primitives: proves offsets, key derivation and the additional data.
    const QByteArray secret("moj sekret");
    // Non-ASCII text makes the UTF-8 byte count larger than the character count; the size check
    // below counts bytes.
    const QByteArray plain = QStringLiteral("Zażółć gęślą jaźń").toUtf8();
    const QByteArray block = TFileEncryption::Encrypt(plain, secret);
    ASSERT_EQ(block.size(), plain.size() + 53);
    // The salt starts at 4 + 1 + 4 = 9. The count is written out here, so a changed default breaks
    // this test as well as the header check above.
    const QByteArray key = Pbkdf2HmacSha256(secret, block.mid(9, 16), 600000, 32);
    // The nonce is at 9 + 16 = 25, the tag at 25 + 12 = 37 and the ciphertext at 37 + 16 = 53. The
    // whole 37-byte prefix is additional data, so a change to any header byte makes the tag fail.
    EXPECT_EQ(AesGcmDecrypt(key, block.mid(25, 12), block.left(37), block.mid(53), block.mid(37, 16)), plain);

    // And a block built by hand with another count in range opens with TFileEncryption.
    QByteArray header = QByteArray("QEVE") + char(1) + QByteArray::fromHex("a0860100"); // 100000
    const QByteArray salt = CryptoRandomBytes(16), nonce = CryptoRandomBytes(12);
    // The header must be complete before sealing, since salt and nonce belong to the authenticated
    // bytes too.
    header += salt + nonce;
    // The key uses the same 100000 that the header states: Decrypt has to take the count from the
    // block, not from its own default.
    const TAesGcmSealed s = AesGcmEncrypt(Pbkdf2HmacSha256(secret, salt, 100000, 32), nonce, header, plain);
    EXPECT_EQ(TFileEncryption::Decrypt(header + s.Tag + s.Ciphertext, secret), plain);
}

TEST_F(FileEncryptionTest, SealingTwiceDiffersAndBothOpen)
{
    const QByteArray plain("ten sam tekst ten sam tekst");
    const QByteArray a = TFileEncryption::Encrypt(plain);
    const QByteArray b = TFileEncryption::Encrypt(plain);
    // Salt and nonce are drawn anew for each call, so equal plaintext under the same installation
    // key gives different ciphertext.
    EXPECT_NE(a.mid(9, 16), b.mid(9, 16));
    EXPECT_NE(a.mid(25, 12), b.mid(25, 12));
    EXPECT_NE(a.mid(53), b.mid(53));
    EXPECT_EQ(TFileEncryption::Decrypt(a), plain);
    EXPECT_EQ(TFileEncryption::Decrypt(b), plain);
}

TEST_F(FileEncryptionTest, DamagedWrongKeyAndBadHeadersGiveThePartMessages)
{
    const QByteArray secret("sekret");
    // The 15-byte text gives a 68-byte block, so the last offset in the loop below is 67.
    const QByteArray block = TFileEncryption::Encrypt(QByteArray("dane do ochrony"), secret);
    // One byte in each field after magic and version: iterations, salt, nonce, tag, ciphertext.
    for (int offset : {5, 9, 24, 25, 36, 37, 52, 53, static_cast<int>(block.size()) - 1}) {
        QByteArray damaged = block;
        // Flipping the lowest bit at offset 5 turns c0 into c1, which is 600001 iterations. That
        // is still in range, so the failure comes from authentication and not from the header
        // check.
        damaged[offset] = static_cast<char>(damaged[offset] ^ 0x01);
        EXPECT_EQ(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(damaged, secret); }), kAuthMessage) << offset;
    }
    // An explicit wrong secret gives the general message; the installation key message on the next
    // line appears only when no secret is passed.
    EXPECT_EQ(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(block, QByteArray("inny")); }), kAuthMessage);
    EXPECT_TRUE(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(block); }).startsWith(kWrongKeyStart)); // another key

    // The version is checked before the tag: the right secret is given, yet the message is about
    // the version.
    QByteArray v2 = block;
    v2[4] = 2;
    EXPECT_EQ(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(v2, secret); }),
              QStringLiteral("Nieobsługiwana wersja formatu szyfrowania: 2."));

    // One byte below the 53-byte minimum, though the magic is intact.
    const QByteArray short52 = block.left(52);
    EXPECT_FALSE(TFileEncryption::IsEncrypted(short52));
    EXPECT_EQ(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(short52, secret); }),
              QStringLiteral("Dane nie są zaszyfrowane lub mają nieprawidłowy format."));
    // Long enough at 60 bytes, but without the magic.
    EXPECT_EQ(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(QByteArray(60, 'x'), secret); }),
              QStringLiteral("Dane nie są zaszyfrowane lub mają nieprawidłowy format."));

    // The flag is true when the count passes the header check, so that the failure moves on to
    // authentication.
    struct Count { const char* le; bool header; };
    // The values sit at both edges of the accepted range: 99999 is just below the minimum and
    // 10000001 is above the maximum. 100000 is accepted, but it derives another key than the
    // 600000 used for sealing.
    for (const Count c : {Count{"9f860100", false} /* 99999 */, Count{"81969800", false} /* 10000001 */,
                          Count{"a0860100", true} /* 100000 */}) {
        QByteArray b = block;
        b.replace(5, 4, QByteArray::fromHex(c.le));
        EXPECT_EQ(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(b, secret); }),
                  c.header ? kAuthMessage : QStringLiteral("Nieprawidłowy nagłówek danych zaszyfrowanych."))
            << c.le;
    }
}

TEST_F(FileEncryptionTest, KeyDerivationChecksAndRandomBytes)
{
    // Several arguments are wrong at once, which fixes the order of the checks: secret first, then
    // iterations, then key length.
    EXPECT_EQ(MessageOf<EFileEncryption>([] { TFileEncryption::Pbkdf2Sha256(QByteArray(), QByteArray("s"), 0, 0); }),
              QStringLiteral("Sekret szyfrowania nie może być pusty."));
    EXPECT_EQ(MessageOf<EFileEncryption>([] { TFileEncryption::Pbkdf2Sha256(QByteArray("x"), QByteArray("s"), 0, 0); }),
              QStringLiteral("Liczba iteracji PBKDF2 musi być większa od zera."));
    EXPECT_EQ(MessageOf<EFileEncryption>([] { TFileEncryption::Pbkdf2Sha256(QByteArray("x"), QByteArray("s"), 1, 0); }),
              QStringLiteral("Długość klucza PBKDF2 musi być większa od zera."));
    // An empty salt is allowed, unlike an empty secret.
    EXPECT_EQ(TFileEncryption::Pbkdf2Sha256(QByteArray("password"), QByteArray(), 1, 32).size(), 32);
    // An empty secret passed explicitly is an error and does not fall back to the installation
    // key.
    EXPECT_EQ(MessageOf<EFileEncryption>([] { TFileEncryption::Encrypt(QByteArray("x"), QByteArray()); }),
              QStringLiteral("Sekret szyfrowania nie może być pusty."));
    EXPECT_TRUE(TFileEncryption::RandomBytes(0).isEmpty());
    // A negative length is treated like zero and does not throw.
    EXPECT_TRUE(TFileEncryption::RandomBytes(-5).isEmpty());
    EXPECT_EQ(TFileEncryption::RandomBytes(7).size(), 7);
}

// A key file as an administrator would copy it: private to its owner.
void WriteKeyFile(const QByteArray& AContent, QFile::Permissions APermissions = QFile::ReadOwner | QFile::WriteOwner)
{
    // A failed ASSERT only leaves this helper; the calling test goes on.
    QFile f(TFileEncryption::KeyFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(AContent);
    f.close();
    // Set explicitly, because the umask shapes the mode of a new file and truncating an existing
    // one keeps its old mode.
    ASSERT_TRUE(f.setPermissions(APermissions));
}

TEST_F(FileEncryptionTest, FirstUseWritesAPrivateInstallationKey)
{
    const QString path = TFileEncryption::KeyFilePath();
    // Guards the premise: with a key file already present, the checks below would not show that
    // Encrypt created it.
    ASSERT_FALSE(QFile::exists(path));
    const QByteArray sealed = TFileEncryption::Encrypt(QByteArray("haslo bazy"));
    struct stat st {};
    // lstat does not follow links, so a symbolic link at this path would fail the regular file
    // check.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The program writes the key as 32 raw bytes; the hexadecimal form is only accepted on
    // reading.
    EXPECT_EQ(st.st_size, 32);
    EXPECT_EQ(QDir(Temp.Path()).entryList(QDir::Files), QStringList{TFileEncryption::KeyFileName()}); // no temporary left

    // Sealed under the installation key: the built-in key of earlier versions does not open it.
    EXPECT_EQ(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(sealed, BuiltInKey()); }), kAuthMessage);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Passing the file's bytes as an explicit secret opens the block, so the installation key is
    // used as a secret exactly as stored.
    const QByteArray key = f.readAll();
    EXPECT_EQ(TFileEncryption::Decrypt(sealed, key), QByteArray("haslo bazy"));
    EXPECT_EQ(TFileEncryption::Decrypt(sealed), QByteArray("haslo bazy"));
    // The next use reads the same key instead of writing another.
    EXPECT_EQ(TFileEncryption::Decrypt(TFileEncryption::Encrypt(QByteArray("x")), key), QByteArray("x"));

    // Another workstation's key (here: a new key file) cannot open it and says what to do.
    ASSERT_TRUE(QFile::remove(path));
    const QString message = MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(sealed); });
    EXPECT_TRUE(message.startsWith(kWrongKeyStart)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("skopiuj z niego plik klucza „KluczSzyfrowania.key” do folderu „")
                                 + Temp.Path() + QStringLiteral("”")))
        << message.toStdString();
}

TEST_F(FileEncryptionTest, TheBuiltInKeyOfEarlierVersionsOpensOnlyForSealingAgain)
{
    // Passing the built-in key explicitly produces a block as an old installation would have left
    // it.
    const QByteArray old = TFileEncryption::Encrypt(QByteArray("stare"), BuiltInKey());
    EXPECT_TRUE(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(old); }).startsWith(kWrongKeyStart));
    // Read after the Decrypt above, whose own derivation would otherwise be counted.
    const std::uint64_t before = TFileEncryption::DerivationCount();
    bool builtIn = false;
    EXPECT_EQ(TFileEncryption::DecryptAllowingBuiltInKey(old, builtIn), QByteArray("stare"));
    EXPECT_TRUE(builtIn);
    EXPECT_EQ(TFileEncryption::DerivationCount() - before, 2u); // the installation key first, then the old one
    const QByteArray again = TFileEncryption::Encrypt(QByteArray("stare"));
    EXPECT_EQ(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(again, BuiltInKey()); }), kAuthMessage);
    const std::uint64_t now = TFileEncryption::DerivationCount();
    // builtIn is still true from the first call, so the check below also proves that the call
    // resets it.
    EXPECT_EQ(TFileEncryption::DecryptAllowingBuiltInKey(again, builtIn), QByteArray("stare"));
    EXPECT_FALSE(builtIn);
    EXPECT_EQ(TFileEncryption::DerivationCount() - now, 1u);
    EXPECT_NE(TFileEncryption::DerivedKey("a"), TFileEncryption::DerivedKey("b"));
    EXPECT_EQ(TFileEncryption::DerivedKey("a").size(), 32);
}

TEST_F(FileEncryptionTest, KeyFromTheVariableOrAPrivateFile)
{
    // A key file written as text by an administrator.
    const QByteArray fileKey = CryptoRandomBytes(32);
    // 64 upper-case digits and a line break: the reader must drop the break and decode the digits,
    // since the block opens with the 32 raw bytes.
    WriteKeyFile(fileKey.toHex().toUpper() + "\n");
    EXPECT_EQ(TFileEncryption::Decrypt(TFileEncryption::Encrypt(QByteArray("b")), fileKey), QByteArray("b"));
    WriteKeyFile(fileKey);
    EXPECT_EQ(TFileEncryption::Decrypt(TFileEncryption::Encrypt(QByteArray("b")), fileKey), QByteArray("b"));

    const QByteArray envKey = CryptoRandomBytes(32);
    // The valid key file stays in place, so the checks below show that the variable takes
    // precedence over it.
    qputenv(TFileEncryption::KeyVariableName, envKey.toHex());
    const QByteArray sealed = TFileEncryption::Encrypt(QByteArray("c"));
    EXPECT_EQ(TFileEncryption::Decrypt(sealed, envKey), QByteArray("c"));
    EXPECT_EQ(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(sealed, fileKey); }), kAuthMessage);
    EXPECT_TRUE(MessageOf<EFileEncryption>([&] { TFileEncryption::Decrypt(TFileEncryption::Encrypt(QByteArray("c"), fileKey)); })
                    .contains(QStringLiteral("QEV_FILE_KEY")));

    // A malformed variable is an error; the program does not quietly turn to the key file, which
    // is still valid here.
    qputenv(TFileEncryption::KeyVariableName, "abc");
    EXPECT_EQ(MessageOf<EFileEncryption>([] { TFileEncryption::Encrypt(QByteArray("d")); }),
              QStringLiteral("Zmienna środowiskowa QEV_FILE_KEY musi zawierać 64 cyfry szesnastkowe (32 bajty klucza)."));
    // Needed before the file cases below, because the variable would keep hiding the key file.
    qunsetenv(TFileEncryption::KeyVariableName);

    const QString path = TFileEncryption::KeyFilePath();
    // The length fits the hexadecimal form, but the letters are not hexadecimal digits.
    WriteKeyFile(QByteArray(64, 'z'));
    // The data is not a valid block either, yet the key file is reported: the key is loaded before
    // the block is examined.
    EXPECT_EQ(MessageOf<EFileEncryption>([] { TFileEncryption::Decrypt(QByteArray(60, 'x')); }),
              QStringLiteral("Plik klucza „%1” musi zawierać 32 bajty klucza albo 64 cyfry szesnastkowe.").arg(path));
    // Readable by others, or a link: refused, never read.
    const QString notPrivate = QStringLiteral("Plik klucza „%1” musi być zwykłym plikiem użytkownika, który uruchamia "
                                              "program, z prawami tylko dla niego (chmod 600).").arg(path);
    WriteKeyFile(fileKey, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(MessageOf<EFileEncryption>([] { TFileEncryption::Encrypt(QByteArray("e")); }), notPrivate);
    ASSERT_TRUE(QFile::remove(path));
    WriteKeyFile(fileKey);
    // The link's target is a private file with a valid key, so the link itself is the only reason
    // for refusal.
    ASSERT_TRUE(QFile::rename(path, Temp.FilePath(QStringLiteral("inny.key"))));
    ASSERT_TRUE(QFile::link(Temp.FilePath(QStringLiteral("inny.key")), path));
    EXPECT_TRUE(MessageOf<EFileEncryption>([] { TFileEncryption::Encrypt(QByteArray("f")); })
                    .startsWith(QStringLiteral("Nie można odczytać pliku klucza „%1”: ").arg(path)));
}

} // namespace
