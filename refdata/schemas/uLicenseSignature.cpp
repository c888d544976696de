#include "refdata/schemas/uLicenseSignature.h"

#include "platform/crypto/Ecdsa.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

void LicenseCheckPublicKey(const QByteArray& AKey)
{
    if (AKey.size() != 64)
        throw ELicenseSignature(QString::fromUtf8("Nieprawidłowa długość klucza publicznego: %1 (oczekiwano %2 bajtów).")
                                    .arg(AKey.size())
                                    .arg(64));
}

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

} // namespace

bool TLicenseSignature::TryBase64UrlDecode(const QString& AText, QByteArray& ABytes)
{
    ABytes.clear();
    if (AText.size() % 4 == 1)
        return false;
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

bool TLicenseSignature::Verify(const QByteArray& AData, const QByteArray& ASignature, const QByteArray& APublicKey)
{
    LicenseCheckPublicKey(APublicKey);
    if (ASignature.size() != 64)
        return false;
    try {
        return EcdsaP256Verify(AData, ASignature, APublicKey);
    } catch (const ECryptoError& e) {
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
    APayload.clear();
    LicenseCheckPublicKey(APublicKey);
    const QStringList parts = AToken.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    QJsonObject header;
    QByteArray payload, signature;
    if (!LicenseHeaderOf(parts[0], header) || !TryBase64UrlDecode(parts[1], payload) || !TryBase64UrlDecode(parts[2], signature))
        return false;
    const QJsonValue alg = header.value(QStringLiteral("alg"));
    if (!alg.isString() || alg.toString() != QLatin1String("ES256"))
        return false;
    if (!Verify((parts[0] + QLatin1Char('.') + parts[1]).toLatin1(), signature, APublicKey))
        return false;
    APayload = payload;
    return true;
}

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

QString TLicenseSignature::CreateToken(const QByteArray& APayload, const QByteArray& APrivateKey, const QString& AKeyId)
{
    QJsonObject header{{QStringLiteral("alg"), QStringLiteral("ES256")}};
    if (!AKeyId.isEmpty())
        header.insert(QStringLiteral("kid"), AKeyId);
    const QString signingInput = Base64UrlEncode(QJsonDocument(header).toJson(QJsonDocument::Compact)) + QLatin1Char('.')
                               + Base64UrlEncode(APayload);
    return signingInput + QLatin1Char('.') + Base64UrlEncode(Sign(signingInput.toLatin1(), APrivateKey));
}
