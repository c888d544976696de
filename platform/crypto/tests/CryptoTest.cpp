/*
 * Checks the hashes, HMAC, PBKDF2 and AES-GCM against published vectors, and the helpers for
 * random bytes, wiping, comparison and hex against fixed expectations. The classes that take a
 * message in pieces have to give the same digest as the whole message, also after a Reset. Besides
 * right results, the tests pin down which inputs are refused and whether that raises ECryptoError
 * or ECryptoAuthentication.
 */
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

namespace {

// Vectors are written as hex; an empty string gives an empty array, which stands for absent data
// in the GCM cases.
QByteArray H(const char* AHex) { return QByteArray::fromHex(AHex); }
QByteArray B(const char* AText) { return QByteArray(AText); }

TEST(Crypto, HashesAndHmacMatchPublishedVectors)
{
    // FIPS 180 examples, RFC 4231 cases 1-2 and RFC 2202 case 1.
    EXPECT_EQ(Sha256(B("abc")).toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256(QByteArray()).toHex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha1(B("abc")).toHex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(HmacSha256(QByteArray(20, '\x0b'), B("Hi There")).toHex(),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(HmacSha256(B("Jefe"), B("what do ya want for nothing?")).toHex(),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(HmacSha1(QByteArray(20, '\x0b'), B("Hi There")).toHex(), "b617318655057264e28bc0b6fb378c8ef146be00");
}

TEST(Crypto, HmacSha256InPiecesMatchesThePublishedVector)
{
    // The pieces of 11, 0 and 17 bytes make up the 28-byte message of the one-call test above, so
    // the expected value is the same; the empty piece must change nothing.
    THmacSha256 mac(B("Jefe"));
    mac.Update("what do ya ", 11);
    mac.Update("", 0);
    mac.Update("want for nothing?", 17);
    EXPECT_EQ(mac.Final().toHex(), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // An empty key is refused at construction. The braces around QByteArray() keep the line from
    // being read as a function declaration.
    EXPECT_THROW({ THmacSha256 empty{QByteArray()}; }, ECryptoError);
}

TEST(Crypto, Sha512InPiecesMatchesThePublishedVectorAndRestarts)
{
    const char* abc = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                      "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
    TSha512 sha;
    sha.Update("a", 1);
    sha.Update("", 0);
    sha.Update("bc", 2);
    EXPECT_EQ(sha.Final().toHex(), abc);
    sha.Reset();
    sha.Update("left over", 9); // a restart drops what the unfinished digest had taken
    sha.Reset();
    sha.Update("abc", 3);
    unsigned char digest[TSha512::DigestSize];
    sha.Final(digest);
    // Two characters for each of the 64 digest bytes fill the array exactly, with no room for a
    // terminator, so the length is passed on explicitly below.
    char hex[2 * TSha512::DigestSize];
    BytesToHexChars(digest, sizeof digest, hex);
    EXPECT_EQ(QByteArray(hex, sizeof hex), abc);
}

TEST(Crypto, Sha256InPiecesMatchesThePublishedVectorsAndRestarts)
{
    // FIPS 180 examples: one block, and two blocks given across the block's boundary.
    const QByteArray two("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
    TSha256 sha;
    unsigned char digest[TSha256::DigestSize];
    // Reads digest at the moment of the call, so each use shows the result of the latest Final.
    const auto hex = [&] { return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex(); };
    sha.Update("a", 1);
    sha.Update("", 0);
    sha.Update("bc", 2);
    sha.Final(digest);
    EXPECT_EQ(hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    sha.Reset();
    sha.Update("left over", 9); // a restart drops what the unfinished digest had taken
    sha.Reset();
    // The message has 56 bytes, given as 50 and 6. With the padding byte and the 8-byte length it
    // needs 65, one more than a block holds, so Final has to work through a second block.
    sha.Update(two.constData(), 50);
    sha.Update(two.constData() + 50, static_cast<std::size_t>(two.size()) - 50);
    sha.Final(digest);
    EXPECT_EQ(hex(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex(), Sha256(two).toHex());
    // Final straight after Reset, with no Update between, must give the digest of the empty
    // message.
    sha.Reset();
    sha.Final(digest);
    EXPECT_EQ(hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Crypto, Pbkdf2MatchesPublishedVectors)
{
    struct Case { const char* secret; const char* salt; std::uint32_t iterations; int size; const char* key; };
    // The sizes matter as well: 32 bytes are one SHA-256 block of output, while the 64 of the last
    // case need a second block and so test the block counter.
    const Case cases[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        // RFC 7914, section 11
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pbkdf2HmacSha256(B(c.secret), B(c.salt), c.iterations, c.size).toHex(), QByteArray(c.key)) << c.iterations;
    // Five bytes also show that a length which is no multiple of the hash size is cut to fit.
    EXPECT_EQ(Pbkdf2HmacSha256(B("x"), QByteArray(), 1, 5).size(), 5); // an empty salt is allowed
    EXPECT_THROW(Pbkdf2HmacSha256(B("x"), B("s"), 0, 32), ECryptoError);
    // RFC 6070 vectors of the SHA-1 variant.
    EXPECT_EQ(Pbkdf2HmacSha1(B("password"), B("salt"), 1, 20).toHex(), QByteArray("0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"));
    EXPECT_EQ(Pbkdf2HmacSha1(B("password"), B("salt"), 4096, 20).toHex(), QByteArray("4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"));
    EXPECT_THROW(Pbkdf2HmacSha256(B("x"), B("s"), 1, 0), ECryptoError);
}

TEST(Crypto, AesGcmMatchesNistVectors)
{
    struct Case { const char* key; const char* iv; const char* aad; const char* plain; const char* cipher; const char* tag; };
    // Test cases 13, 14 and 16 of the published GCM test vectors (AES-256).
    const Case cases[] = {
        {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "", "",
         "530f8afbc74536b9a963b4f1c4cb738b"},
        {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "",
         "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
        {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
         "feedfacedeadbeeffeedfacedeadbeefabaddad2",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
         "76fc6ece0f4e1768cddf8853bb2d551b"},
    };
    // The last case has 60 bytes of plaintext, three full AES blocks and one of 12 bytes, along
    // with 20 bytes of additional data. Decryption takes the ciphertext and tag just computed, so
    // it tests the round trip too.
    for (const auto& c : cases) {
        const TAesGcmSealed s = AesGcmEncrypt(H(c.key), H(c.iv), H(c.aad), H(c.plain));
        EXPECT_EQ(s.Ciphertext.toHex(), QByteArray(c.cipher));
        EXPECT_EQ(s.Tag.toHex(), QByteArray(c.tag));
        EXPECT_EQ(AesGcmDecrypt(H(c.key), H(c.iv), H(c.aad), s.Ciphertext, s.Tag), H(c.plain));
    }
}

TEST(Crypto, AesGcmRejectsEveryChange)
{
    const QByteArray key = CryptoRandomBytes(32);
    const QByteArray nonce = CryptoRandomBytes(12);
    const QByteArray aad = B("naglowek");
    const TAesGcmSealed s = AesGcmEncrypt(key, nonce, aad, B("tajne dane"));
    // Takes the array by value, so the flipped bit stays in the copy and each line below differs
    // from the sealed data in exactly one input.
    auto flipped = [](QByteArray A, int AIndex) { A[AIndex] = static_cast<char>(A[AIndex] ^ 0x01); return A; };
    EXPECT_THROW(AesGcmDecrypt(flipped(key, 0), nonce, aad, s.Ciphertext, s.Tag), ECryptoAuthentication);
    EXPECT_THROW(AesGcmDecrypt(key, flipped(nonce, 11), aad, s.Ciphertext, s.Tag), ECryptoAuthentication);
    EXPECT_THROW(AesGcmDecrypt(key, nonce, flipped(aad, 3), s.Ciphertext, s.Tag), ECryptoAuthentication);
    EXPECT_THROW(AesGcmDecrypt(key, nonce, aad, flipped(s.Ciphertext, 5), s.Tag), ECryptoAuthentication);
    EXPECT_THROW(AesGcmDecrypt(key, nonce, aad, s.Ciphertext, flipped(s.Tag, 15)), ECryptoAuthentication);
    // A wrong length is an error of the call, not a failed authentication: the key must have 32
    // bytes, and a tag cut to 12 is refused even though its bytes are right.
    EXPECT_THROW(AesGcmEncrypt(QByteArray(31, 'k'), nonce, aad, B("x")), ECryptoError);
    EXPECT_THROW(AesGcmDecrypt(key, nonce, aad, s.Ciphertext, s.Tag.left(12)), ECryptoError);
}

TEST(Crypto, RandomWipeAndHelpers)
{
    EXPECT_TRUE(CryptoRandomBytes(0).isEmpty());
    // A negative count is treated like zero and does not throw.
    EXPECT_TRUE(CryptoRandomBytes(-5).isEmpty());
    const QByteArray a = CryptoRandomBytes(32), b = CryptoRandomBytes(32);
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);

    QByteArray secret(16, 'S');
    const char* buffer = secret.constData();
    SecureZero(secret);
    // constData() does not detach, so a changed pointer would mean that the zeroing had worked on
    // a fresh copy and left the old bytes in memory.
    EXPECT_EQ(secret.constData(), buffer); // zeroed in place, not in a copy
    EXPECT_EQ(secret, QByteArray(16, '\0'));
    // Filled again so that the guard has something to wipe; the inner block ends its life before
    // the check, and the array is then empty, not just zeroed.
    secret.fill('S');
    {
        TWipeGuard guard(secret);
    }
    EXPECT_TRUE(secret.isEmpty());

    EXPECT_TRUE(ConstantTimeEquals(B("abc"), B("abc")));
    EXPECT_FALSE(ConstantTimeEquals(B("abc"), B("abd")));
    // Different lengths compare as unequal, even when one value is the start of the other.
    EXPECT_FALSE(ConstantTimeEquals(B("abc"), B("ab")));
    // Blanks at the ends are ignored, but a character that is no hex digit or an odd number of
    // digits throws.
    EXPECT_EQ(HexToBytes(QStringLiteral(" 00ff10 ")), H("00ff10"));
    EXPECT_THROW(HexToBytes(QStringLiteral("0g")), ECryptoError);
    EXPECT_THROW(HexToBytes(QStringLiteral("abc")), ECryptoError);
    EXPECT_EQ(BytesToHex(H("00ff")), QStringLiteral("00ff"));
}

} // namespace
