/*
 * Creates and verifies three-part signed tokens and converts P-256 keys between raw bytes and PEM.
 * A raw public key is the 64-byte point, and a raw private key is 96 bytes: the same point
 * followed by the 32-byte secret. CreateToken joins the encoded header and payload with a dot and
 * signs that text; VerifyToken checks the signature over the same text before it releases the
 * payload. A malformed token or wrong signature gives false, while an unusable key or a failure of
 * the cryptography raises ELicenseSignature.
 */
#include "refdata/schemas/uLicenseSignature.h"

#include "platform/crypto/Ecdsa.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <openssl/crypto.h>

namespace {

// 64 bytes are the two 32-byte coordinates, without the 0x04 byte that marks an uncompressed point
// in other formats.
void LicenseCheckPublicKey(const QByteArray& AKey)
{
    if (AKey.size() != 64)
        throw ELicenseSignature(QString::fromUtf8("Nieprawidłowa długość klucza publicznego: %1 (oczekiwano %2 bajtów).")
                                    .arg(AKey.size())
                                    .arg(64));
}

// AHeader is assigned on success alone. A JSON array or a bare value counts as malformed even
// though it parses.
bool LicenseHeaderOf(const QString& APart, QJsonObject& AHeader)
{
    QByteArray bytes;
    if (!TLicenseSignature::TryBase64UrlDecode(APart, bytes))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    AHeader = doc.object();
    return true;
}

// DER around the raw key bytes of P-256: SubjectPublicKeyInfo (id-ecPublicKey, prime256v1) up to the
// uncompressed point's 0x04, and SEC1 ECPrivateKey before d, between d and the point, and up to 0x04.
const QByteArray LicenseSpkiPrefix = QByteArray::fromHex("3059301306072a8648ce3d020106082a8648ce3d03010703420004");
const QByteArray LicenseSec1Head = QByteArray::fromHex("30770201010420");
const QByteArray LicenseSec1Middle = QByteArray::fromHex("a00a06082a8648ce3d030107a14403420004");
// 7 bytes of head, 32 of secret, 18 of middle and 64 of point.
constexpr int LicenseSec1Size = 121;

// OPENSSL_cleanse is used because a compiler may drop a plain fill of memory that is about to be
// freed. The array is empty afterwards.
void LicenseWipe(QByteArray& ABytes)
{
    if (!ABytes.isEmpty())
        OPENSSL_cleanse(ABytes.data(), static_cast<size_t>(ABytes.size()));
    ABytes.clear();
}

// PEM lines hold 64 characters and the last may be shorter. A public key is 27 + 64 = 91 bytes, or
// 124 Base64 characters, so it takes lines of 64 and 60.
QString LicensePemOf(const QByteArray& ADer, const QString& ALabel)
{
    const QByteArray base64 = ADer.toBase64();
    QString text = QStringLiteral("-----BEGIN ") + ALabel + QStringLiteral("-----\n");
    for (qsizetype i = 0; i < base64.size(); i += 64)
        text += QString::fromLatin1(base64.mid(i, 64)) + QLatin1Char('\n');
    return text + QStringLiteral("-----END ") + ALabel + QStringLiteral("-----\n");
}

// Takes the first section with this label and ignores text around it, so a file may hold other
// sections too. The closing line is searched for after the opening one; a stray earlier one does
// not count.
QByteArray LicenseDerOf(const QString& APem, const QString& ALabel)
{
    const QString begin = QStringLiteral("-----BEGIN ") + ALabel + QStringLiteral("-----");
    const QString end = QStringLiteral("-----END ") + ALabel + QStringLiteral("-----");
    const qsizetype from = APem.indexOf(begin);
    const qsizetype to = from < 0 ? -1 : APem.indexOf(end, from + begin.size());
    if (from < 0 || to < 0)
        throw ELicenseSignature(QString::fromUtf8("Nieprawidłowy plik PEM - brak sekcji \"%1\".").arg(ALabel));
    QByteArray body;
    for (const QChar c : APem.mid(from + begin.size(), to - from - begin.size())) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(' '))
            continue;
        // Narrowing to char keeps the low byte, so without this test U+0141 would turn into a
        // valid "A".
        if (c.unicode() > 0x7f)
            throw ELicenseSignature(QString::fromUtf8("Nieprawidłowy plik PEM - błędne kodowanie Base64."));
        body += static_cast<char>(c.unicode());
    }
    // The abort option makes a bad character an error; the default decoding would skip it and
    // return different bytes.
    auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    // Wiped before the result is tested, so the text of a private key does not stay behind when
    // decoding fails.
    LicenseWipe(body);
    if (!decoded)
        throw ELicenseSignature(QString::fromUtf8("Nieprawidłowy plik PEM - błędne kodowanie Base64."));
    return std::move(decoded.decoded);
}

} // namespace

bool TLicenseSignature::TryBase64UrlDecode(const QString& AText, QByteArray& ABytes)
{
    ABytes.clear();
    // Four characters carry 3 bytes, three carry 2 and two carry 1. A single leftover character
    // holds 6 bits, less than a byte, so no valid text has such a length.
    if (AText.size() % 4 == 1)
        return false;
    // The unpadded URL alphabet is enforced here, so "=", "+", "/" and white space are refused. It
    // has to come before toLatin1, which replaces characters it cannot represent. Empty text
    // passes and gives empty bytes.
    for (const QChar c : AText) {
        const ushort u = c.unicode();
        if (!(u == '-' || u == '_' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
            return false;
    }
    QByteArray text = AText.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    ABytes = decoded.decoded;
    return true;
}

QByteArray TLicenseSignature::Base64UrlDecode(const QString& AText)
{
    QByteArray bytes;
    if (!TryBase64UrlDecode(AText, bytes))
        throw ELicenseSignature(QString::fromUtf8("Nieprawidłowy tekst Base64url."));
    return bytes;
}

QString TLicenseSignature::Base64UrlEncode(const QByteArray& ABytes)
{
    return QString::fromLatin1(ABytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The two lengths are treated differently: a wrong key length is the caller's error and raises,
// while a signature that is not 64 bytes came with the data and just fails to verify.
bool TLicenseSignature::Verify(const QByteArray& AData, const QByteArray& ASignature, const QByteArray& APublicKey)
{
    LicenseCheckPublicKey(APublicKey);
    if (ASignature.size() != 64)
        return false;
    try {
        return EcdsaP256Verify(AData, ASignature, APublicKey);
    } catch (const ECryptoError& e) {
        // A point off the curve means the key is bad, not the signature, so it gets its own
        // message. Codes are padded to eight hex digits: 5 is shown as 0x00000005.
        if (e.Step() == QLatin1String(EcdsaInvalidPointStep))
            throw ELicenseSignature(QString::fromUtf8("Nieprawidłowy klucz podpisu (punkt spoza krzywej P-256), kod 0x%1.")
                                        .arg(e.Code(), 8, 16, QLatin1Char('0')));
        throw ELicenseSignature(QString::fromUtf8("Błąd podpisu cyfrowego (%1), kod 0x%2.")
                                    .arg(e.Step())
                                    .arg(e.Code(), 8, 16, QLatin1Char('0')));
    }
}

bool TLicenseSignature::VerifyToken(const QString& AToken, const QByteArray& APublicKey, QByteArray& APayload)
{
    // Cleared first and filled last, so a false result or an exception leaves no unverified
    // payload with the caller. The key length is checked before the token is looked at, so a bad
    // key raises even for a malformed token.
    APayload.clear();
    LicenseCheckPublicKey(APublicKey);
    const QStringList parts = AToken.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    QJsonObject header;
    QByteArray payload, signature;
    if (!LicenseHeaderOf(parts[0], header) || !TryBase64UrlDecode(parts[1], payload) || !TryBase64UrlDecode(parts[2], signature))
        return false;
    // The header comes from the token itself, so it may not choose the method: anything but the
    // exact text ES256, such as "none", ends here.
    const QJsonValue alg = header.value(QStringLiteral("alg"));
    if (!alg.isString() || alg.toString() != QLatin1String("ES256"))
        return false;
    // The signed text is the two parts as received. Encoding the parsed header again could change
    // spacing or key order and break a good signature.
    if (!Verify((parts[0] + QLatin1Char('.') + parts[1]).toLatin1(), signature, APublicKey))
        return false;
    APayload = payload;
    return true;
}

// Reads the header without checking the signature, so the id can help to choose a key but proves
// nothing about the token. A malformed token or a kid that is not a string gives an empty text.
QString TLicenseSignature::TokenKeyId(const QString& AToken)
{
    const QStringList parts = AToken.split(QLatin1Char('.'));
    QJsonObject header;
    if (parts.size() != 3 || !LicenseHeaderOf(parts[0], header))
        return QString();
    return header.value(QStringLiteral("kid")).toString();
}

void TLicenseSignature::GenerateKeyPair(QByteArray& APrivateKey, QByteArray& APublicKey)
{
    EcdsaP256GenerateKey(APrivateKey, APublicKey);
}

// No calculation is needed, because the point is stored in front of the secret. The signing and
// PEM methods also call this for its length check.
QByteArray TLicenseSignature::PublicKeyOf(const QByteArray& APrivateKey)
{
    if (APrivateKey.size() != 96)
        throw ELicenseSignature(QString::fromUtf8("Nieprawidłowa długość klucza prywatnego: %1 (oczekiwano %2 bajtów).")
                                    .arg(APrivateKey.size())
                                    .arg(96));
    return APrivateKey.left(64);
}

QByteArray TLicenseSignature::Sign(const QByteArray& AData, const QByteArray& APrivateKey)
{
    PublicKeyOf(APrivateKey); // length check with our message
    return EcdsaP256Sign(AData, APrivateKey);
}

// The payload is encoded exactly as given and need not be JSON. With an empty AKeyId the header
// has no kid at all; with "k1" it is {"alg":"ES256","kid":"k1"}.
QString TLicenseSignature::CreateToken(const QByteArray& APayload, const QByteArray& APrivateKey, const QString& AKeyId)
{
    QJsonObject header{{QStringLiteral("alg"), QStringLiteral("ES256")}};
    if (!AKeyId.isEmpty())
        header.insert(QStringLiteral("kid"), AKeyId);
    const QString signingInput = Base64UrlEncode(QJsonDocument(header).toJson(QJsonDocument::Compact)) + QLatin1Char('.')
                               + Base64UrlEncode(APayload);
    return signingInput + QLatin1Char('.') + Base64UrlEncode(Sign(signingInput.toLatin1(), APrivateKey));
}

QString TLicenseSignature::PublicKeyToPem(const QByteArray& APublicKey)
{
    LicenseCheckPublicKey(APublicKey);
    return LicensePemOf(LicenseSpkiPrefix + APublicKey, QStringLiteral("PUBLIC KEY"));
}

QByteArray TLicenseSignature::PublicKeyFromPem(const QString& APem)
{
    const QByteArray der = LicenseDerOf(APem, QStringLiteral("PUBLIC KEY"));
    // The prefix fixes the curve and the point format, so comparing it byte for byte refuses other
    // curves and compressed points without a DER parser.
    if (der.size() != LicenseSpkiPrefix.size() + 64 || !der.startsWith(LicenseSpkiPrefix))
        throw ELicenseSignature(QString::fromUtf8("Nieobsługiwany klucz publiczny - wymagany klucz EC P-256."));
    return der.mid(LicenseSpkiPrefix.size());
}

QString TLicenseSignature::PrivateKeyToPem(const QByteArray& APrivateKey)
{
    PublicKeyOf(APrivateKey); // length check with our message
    // The raw key has the point first and SEC1 has the secret first, so the halves change places
    // here and PrivateKeyFromPem changes them back.
    QByteArray der = LicenseSec1Head + APrivateKey.mid(64) + LicenseSec1Middle + APrivateKey.left(64);
    const QString pem = LicensePemOf(der, QStringLiteral("EC PRIVATE KEY"));
    LicenseWipe(der);
    return pem;
}

QByteArray TLicenseSignature::PrivateKeyFromPem(const QString& APem)
{
    QByteArray der = LicenseDerOf(APem, QStringLiteral("EC PRIVATE KEY"));
    // The middle part starts at 7 + 32 = 39 and the point at 39 + 18 = 57. A SEC1 key without its
    // public point is shorter than 121 bytes and is refused, because the raw form needs that
    // point.
    const qsizetype middleAt = LicenseSec1Head.size() + 32;
    const bool ok = der.size() == LicenseSec1Size && der.startsWith(LicenseSec1Head)
                 && der.mid(middleAt, LicenseSec1Middle.size()) == LicenseSec1Middle;
    if (!ok) {
        // The bytes may be a real key of another kind, so they are wiped on this path too before
        // the exception leaves.
        LicenseWipe(der);
        throw ELicenseSignature(QString::fromUtf8("Nieobsługiwany klucz prywatny - wymagany klucz EC P-256 (SEC1) z kluczem publicznym."));
    }
    QByteArray key = der.mid(middleAt + LicenseSec1Middle.size()) + der.mid(LicenseSec1Head.size(), 32);
    LicenseWipe(der);
    return key;
}
