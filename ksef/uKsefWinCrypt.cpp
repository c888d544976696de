/*
 * Wraps the platform crypto layer and a few direct OpenSSL calls in free functions that report bad
 * input and library failures as EKsefCrypto. Algorithm names and key, IV and data lengths are
 * checked here first; the work then runs inside KsefCryptoCall, which translates the layer's
 * exception. KsefCreateEncryptionData draws a session key and IV in the sizes KsefAesEncrypt
 * demands and encrypts the key for the certificate. Nothing is kept between calls except OpenSSL's
 * own error queue, which the certificate import clears around its use.
 */
#include "ksef/uKsefWinCrypt.h"

#include "platform/crypto/Crypto.h"
#include "platform/crypto/Pki.h"
#include "platform/rtl/Format.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace {

// Runs a call of the crypto layer and gives its failure the KSeF exception with the same text.
template <typename F>
auto KsefCryptoCall(F&& AFunction) -> decltype(AFunction())
{
    // Only ECryptoError is translated; other exceptions pass through unchanged. AFunction runs
    // before this returns, so the callers' lambdas can capture their arguments by reference.
    try {
        return AFunction();
    } catch (const ECryptoError& e) {
        throw EKsefCrypto(e.Message());
    }
}

QByteArray KsefOpenSslHashName(const QString& AAlgorithm)
{
    // Case is folded but spelling is not: "sha256" becomes "SHA256", while "SHA-256" with a hyphen
    // matches nothing and raises.
    const QString name = AAlgorithm.toUpper();
    if (name == QLatin1String("SHA1") || name == QLatin1String("SHA256") || name == QLatin1String("SHA384") ||
        name == QLatin1String("SHA512") || name == QLatin1String("MD5"))
        return name.toLatin1();
    throw EKsefCrypto(Format(QStringLiteral("Nieobsługiwana funkcja skrótu: %s."), AAlgorithm));
}

bool KsefIsBase64Char(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'/';
}

} // namespace

void TKsefKeyDeleter::operator()(EVP_PKEY* AKey) const
{
    EVP_PKEY_free(AKey);
}

void TKsefEncryptionData::Clear()
{
    // Only the symmetric key is secret in the clear, so it alone is overwritten; the other fields
    // are just emptied.
    SecureWipe(SymmetricKey);
    InitializationVector.clear();
    EncryptedSymmetricKey.clear();
    PublicKeyId.clear();
}

QByteArray KsefSha256(const QByteArray& AData)
{
    return KsefHash(QStringLiteral("SHA256"), AData);
}

QByteArray KsefSha1(const QByteArray& AData)
{
    return KsefHash(QStringLiteral("SHA1"), AData);
}

int KsefHashLength(const QString& AAlgorithm)
{
    const QByteArray name = KsefOpenSslHashName(AAlgorithm);
    if (name == "SHA1")
        return 20;
    if (name == "SHA256")
        return 32;
    if (name == "SHA384")
        return 48;
    if (name == "SHA512")
        return 64;
    // Only MD5 is left here, since KsefOpenSslHashName raises for names outside its list. A digest
    // added there needs its own length above, or it would be reported as 16 bytes.
    return 16;
}

QByteArray KsefHash(const QString& AAlgorithm, const QByteArray& AData)
{
    const QByteArray name = KsefOpenSslHashName(AAlgorithm);
    return KsefCryptoCall([&] { return DigestByName(name, AData); });
}

QString KsefBase64Encode(const QByteArray& AData)
{
    return QString::fromLatin1(AData.toBase64());
}

QByteArray KsefBase64Decode(const QString& AText)
{
    // Blanks and line breaks go first, so that the length test and the padding positions below
    // count only Base64 characters.
    QString text;
    text.reserve(AText.size());
    for (QChar c : AText)
        if (c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char(' '))
            text.append(c);
    if (text.isEmpty())
        return {};
    // Padding is mandatory: "QQ" has 2 characters and raises, "QQ==" has 4 and decodes to one
    // byte.
    if (text.size() % 4 != 0)
        throw EKsefCrypto(QStringLiteral("Nieprawidłowe dane Base64 (długość nie jest wielokrotnością 4)."));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (KsefIsBase64Char(c))
            continue;
        // "=" only as padding at the end: "xx==" or "xxx=".
        const bool padding = c == QLatin1Char('=') && (i == n - 1 || (i == n - 2 && text[n - 1] == QLatin1Char('=')));
        // In "QQ==" the signs at 2 and 3 both pass. In "QQ=A" the one at 2 is followed by "A", and
        // in "Q===" the one at 1 comes too early, so both texts raise.
        if (!padding)
            throw EKsefCrypto(Format(QStringLiteral("Nieprawidłowy znak w danych Base64: \"%s\"."), QString(c)));
    }
    // Every character is ASCII by now, so toLatin1 loses nothing, and fromBase64, which silently
    // skips characters it does not know, finds none to skip.
    return QByteArray::fromBase64(text.toLatin1());
}

// The byte 0xFF gives "_w" here and "/w==" in KsefBase64Encode. KsefBase64Decode does not read
// this form back: it requires padding and knows neither "-" nor "_".
QString KsefBase64UrlEncode(const QByteArray& AData)
{
    return QString::fromLatin1(AData.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString KsefHexEncode(const QByteArray& AData)
{
    return QString::fromLatin1(AData.toHex()).toUpper();
}

QByteArray KsefRandomBytes(int ACount)
{
    return KsefCryptoCall([&] { return CryptoRandomBytes(ACount); });
}

QByteArray KsefAesEncrypt(const QByteArray& AKey, const QByteArray& AIv, const QByteArray& AData)
{
    if (AKey.size() != 32)
        throw EKsefCrypto(Format(QStringLiteral("Klucz AES-256 musi mieć %d bajty (podano %d)."), 32, static_cast<int>(AKey.size())));
    if (AIv.size() != 16)
        throw EKsefCrypto(
            Format(QStringLiteral("Wektor inicjujący AES musi mieć %d bajtów (podano %d)."), 16, static_cast<int>(AIv.size())));
    return KsefCryptoCall([&] { return CbcEncrypt(TCbcAlgorithm::Aes, AKey, AIv, AData); });
}

int KsefCipherBlockLength(const QString& AAlgorithm)
{
    const QString name = AAlgorithm.toUpper();
    if (name == QLatin1String("AES"))
        return 16;
    if (name == QLatin1String("3DES"))
        return 8;
    throw EKsefCrypto(Format(QStringLiteral("Nieobsługiwany algorytm szyfrowania: %s."), AAlgorithm));
}

QByteArray KsefCbcDecrypt(const QString& AAlgorithm, const QByteArray& AKey, const QByteArray& AIv, const QByteArray& ACipher)
{
    const int block = KsefCipherBlockLength(AAlgorithm);
    // The block length doubles as the choice of cipher: 16 means AES with a key of 16, 24 or 32
    // bytes, 8 means 3DES with 24 only. Another cipher with either block length would need a
    // different test here.
    const bool aes = block == 16;
    const bool keyOk = aes ? (AKey.size() == 16 || AKey.size() == 24 || AKey.size() == 32) : AKey.size() == 24;
    if (!keyOk)
        throw EKsefCrypto(Format(QStringLiteral("Nieprawidłowa długość klucza %s (%d bajtów)."), AAlgorithm, static_cast<int>(AKey.size())));
    if (AIv.size() != block)
        throw EKsefCrypto(Format(QStringLiteral("Wektor inicjujący %s musi mieć %d bajtów (podano %d)."), AAlgorithm, block,
                                 static_cast<int>(AIv.size())));
    // CBC data is whole blocks: 20 bytes under 3DES leave 4 over and raise. Empty data needs its
    // own test, because 0 % block is 0.
    if (ACipher.isEmpty() || ACipher.size() % block != 0)
        throw EKsefCrypto(Format(QStringLiteral("Nieprawidłowa długość danych zaszyfrowanych %s (wymagana wielokrotność %d bajtów)."),
                                 AAlgorithm, block));
    QByteArray plain;
    // Failure arrives in two ways: an exception, translated by KsefCryptoCall, or false, turned
    // into an exception below. So plain is returned only after success.
    const bool ok = KsefCryptoCall(
        [&] { return CbcDecrypt(aes ? TCbcAlgorithm::Aes : TCbcAlgorithm::TripleDes, AKey, AIv, ACipher, plain); });
    if (!ok)
        throw EKsefCrypto(Format(
            QStringLiteral("Nie można odszyfrować danych %s: nieprawidłowy klucz, wektor inicjujący lub uszkodzone dane."), AAlgorithm));
    return plain;
}

QByteArray KsefPbkdf2(const QString& AHashName, const QByteArray& APassword, const QByteArray& ASalt, std::uint32_t AIterations,
                      int AKeyLength)
{
    // KsefOpenSslHashName accepts MD5 for plain digests, so key derivation has to refuse it
    // separately.
    if (AHashName.compare(QLatin1String("MD5"), Qt::CaseInsensitive) == 0)
        throw EKsefCrypto(QStringLiteral("PBKDF2 z MD5 nie jest obsługiwane."));
    // Called only for its exception: an unknown digest is reported ahead of a bad iteration count
    // or key length.
    KsefHashLength(AHashName);
    if (AIterations == 0 || AKeyLength <= 0)
        throw EKsefCrypto(QStringLiteral("PBKDF2 wymaga co najmniej jednej iteracji i długości klucza."));
    const QByteArray name = KsefOpenSslHashName(AHashName);
    return KsefCryptoCall([&] { return Pbkdf2HmacByName(name, APassword, ASalt, AIterations, AKeyLength); });
}

QString KsefCertificateKeyAlgorithmOid(const QByteArray& ACertificateDer)
{
    if (ACertificateDer.isEmpty())
        throw EKsefCrypto(QStringLiteral("Brak certyfikatu klucza publicznego."));
    return KsefCryptoCall([&] { return CertificateKeyAlgorithmOid(ACertificateDer); });
}

TKsefPublicKeyHandle KsefImportCertificatePublicKey(const QByteArray& ACertificateDer)
{
    if (ACertificateDer.isEmpty())
        throw EKsefCrypto(QStringLiteral("Brak certyfikatu klucza publicznego."));
    // Errors left in the queue by earlier OpenSSL calls would otherwise be reported as the cause
    // of a failure here.
    ERR_clear_error();
    // d2i_X509 moves the pointer it is given past the parsed bytes, hence a separate variable.
    const auto* p = reinterpret_cast<const unsigned char*>(ACertificateDer.constData());
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(ACertificateDer.size())), &X509_free);
    if (!cert) {
        const auto code = static_cast<std::uint32_t>(ERR_peek_last_error());
        ERR_clear_error();
        throw EKsefCrypto(KsefCryptoErrorText(QString::fromUtf8(X509InvalidStep), code));
    }
    // X509_get_pubkey returns a reference of its own, so the key stays valid after cert is freed
    // and belongs to the caller's handle.
    TKsefPublicKeyHandle key(X509_get_pubkey(cert.get()));
    if (!key) {
        const auto code = static_cast<std::uint32_t>(ERR_peek_last_error());
        ERR_clear_error();
        throw EKsefCrypto(KsefCryptoErrorText(QStringLiteral("X509_get_pubkey"), code));
    }
    return key;
}

QByteArray KsefRsaOaepEncrypt(const QByteArray& ACertificateDer, const QByteArray& AData)
{
    if (KsefCertificateKeyAlgorithmOid(ACertificateDer) != QLatin1String(OidRsaEncryption))
        throw EKsefCrypto(QStringLiteral("Certyfikat nie zawiera klucza RSA - szyfrowanie RSA-OAEP jest niemożliwe."));
    return KsefCryptoCall([&] { return RsaOaepSha256Encrypt(ACertificateDer, AData); });
}

bool KsefVerifySignature(const QByteArray& ACertificateDer, const QByteArray& AData, const QByteArray& ASignature)
{
    if (ASignature.isEmpty())
        return false;
    // Both verifiers below take this digest, not the data. Any key that is not RSA goes to the
    // ECDSA one.
    const QByteArray digest = KsefSha256(AData);
    if (KsefCertificateKeyAlgorithmOid(ACertificateDer) == QLatin1String(OidRsaEncryption))
        return KsefCryptoCall([&] { return RsaPkcs1Sha256VerifyDigest(ACertificateDer, digest, ASignature); });
    return KsefCryptoCall([&] { return EcdsaRawVerifyDigest(ACertificateDer, digest, ASignature); });
}

TKsefEncryptionData KsefCreateEncryptionData(const QByteArray& ACertificateDer, const QString& APublicKeyId)
{
    TKsefEncryptionData data;
    // The struct has no destructor that wipes the key, so a failure in any step clears it here,
    // and after success the holder calls Clear.
    try {
        data.SymmetricKey = KsefRandomBytes(32);
        data.InitializationVector = KsefRandomBytes(16);
        data.EncryptedSymmetricKey = KsefRsaOaepEncrypt(ACertificateDer, data.SymmetricKey);
    } catch (...) {
        data.Clear(); // the key never leaves a failed call
        throw;
    }
    data.PublicKeyId = APublicKeyId;
    return data;
}

QString KsefCryptoErrorText(const QString& AStep, std::uint32_t ACode)
{
    return CryptoErrorText(AStep, ACode);
}

QString KsefChecksum(const QString& AText)
{
    quint8 crc = 0;
    for (const QChar c : AText) {
        // Only the low byte counts: "Ł" (U+0141) enters as 0x41, just like "A".
        crc ^= static_cast<quint8>(c.unicode() & 0xFF);
        // For "A", 0x41 shifts to 0x82, whose top bit makes the next step 0x04 ^ 0x07 = 0x03; six
        // more shifts give 0xC0, so the result is "C0". Empty text gives "00".
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? static_cast<quint8>((crc << 1) ^ 0x07) : static_cast<quint8>(crc << 1);
    }
    return QStringLiteral("%1").arg(crc, 2, 16, QLatin1Char('0')).toUpper();
}
