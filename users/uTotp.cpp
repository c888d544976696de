#include "users/uTotp.h"
#include "db/uFileEncryption.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"

#include <QLocale>
#include <cmath>

namespace {

const char kTotpAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr double kTotpUnixEpochDays = 25569.0; // 1970-01-01 as a TDateTime

int TotpAlphabetIndex(QChar AChar)
{
    const char16_t c = AChar.unicode();
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'2' && c <= u'7')
        return 26 + (c - u'2');
    return -1;
}

} // namespace

QString TotpBase32Encode(const QByteArray& AData)
{
    QString out;
    out.reserve((AData.size() * 8 + 4) / 5);
    quint32 buffer = 0;
    int bits = 0;
    for (char ch : AData) {
        buffer = (buffer << 8) | static_cast<unsigned char>(ch);
        bits += 8;
        while (bits >= 5) {
            out.append(QLatin1Char(kTotpAlphabet[(buffer >> (bits - 5)) & 0x1F]));
            bits -= 5;
        }
    }
    if (bits > 0)
        out.append(QLatin1Char(kTotpAlphabet[(buffer << (5 - bits)) & 0x1F]));
    return out;
}

QByteArray TotpBase32Decode(const QString& AText)
{
    const QString text = QLocale().toUpper(AText);
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('='))
            continue;
        const int v = TotpAlphabetIndex(c);
        if (v < 0)
            throw ETotpError(Format(QStringLiteral("Niepoprawny znak „%s” w kluczu aplikacji uwierzytelniającej."), QString(c)));
        buffer = (buffer << 5) | static_cast<quint32>(v);
        bits += 5;
        if (bits >= 8) {
            out.append(static_cast<char>((buffer >> (bits - 8)) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

QString TotpNewSecret()
{
    QByteArray bytes = TFileEncryption::RandomBytes(TotpSecretBytes);
    const QString secret = TotpBase32Encode(bytes);
    SecureWipe(bytes);
    return secret;
}

bool TotpIsValidSecret(const QString& ASecret)
{
    try {
        QByteArray bytes = TotpBase32Decode(ASecret);
        const bool ok = bytes.size() >= 10;
        SecureWipe(bytes);
        return ok;
    } catch (const ETotpError&) {
        return false; // an invalid character simply makes the secret invalid
    }
}

QString TotpFormatSecret(const QString& ASecret)
{
    QString plain = ASecret;
    plain.remove(QLatin1Char(' '));
    plain = QLocale().toUpper(plain);
    QString out;
    for (qsizetype i = 0; i < plain.size(); i += 4) {
        if (!out.isEmpty())
            out.append(QLatin1Char(' '));
        out.append(plain.mid(i, 4));
    }
    return out;
}

std::int64_t TotpTimeStep(TDateTime AUtc)
{
    const auto ms = static_cast<std::int64_t>(std::llround((AUtc - kTotpUnixEpochDays) * 86400000.0));
    const std::int64_t seconds = ms / 1000;
    return seconds / TotpPeriodSeconds;
}

QString TotpCode(const QString& ASecret, std::int64_t AStep, int ADigits)
{
    QByteArray key = TotpBase32Decode(ASecret);
    TWipeGuard wipeKey(key);
    if (key.isEmpty())
        throw ETotpError(QStringLiteral("Brak klucza aplikacji uwierzytelniającej."));
    if (ADigits < 1 || ADigits > 9)
        throw ETotpError(Format(QStringLiteral("Nieprawidłowa liczba cyfr kodu: %d."), ADigits));
    QByteArray counter(8, '\0');
    auto step = static_cast<std::uint64_t>(AStep);
    for (int i = 7; i >= 0; --i) {
        counter[i] = static_cast<char>(step & 0xFF);
        step >>= 8;
    }
    const QByteArray mac = HmacSha1(key, counter);
    const int offset = static_cast<unsigned char>(mac.at(mac.size() - 1)) & 0x0F;
    const quint32 value = ((static_cast<quint32>(static_cast<unsigned char>(mac.at(offset))) & 0x7F) << 24)
        | (static_cast<quint32>(static_cast<unsigned char>(mac.at(offset + 1))) << 16)
        | (static_cast<quint32>(static_cast<unsigned char>(mac.at(offset + 2))) << 8)
        | static_cast<quint32>(static_cast<unsigned char>(mac.at(offset + 3)));
    quint32 modulus = 1;
    for (int i = 0; i < ADigits; ++i)
        modulus *= 10;
    return QStringLiteral("%1").arg(value % modulus, ADigits, 10, QLatin1Char('0'));
}

QString TotpDigitsOnly(const QString& AText)
{
    QString out;
    for (QChar c : AText) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
        else if (c != QLatin1Char('\t') && c != QLatin1Char(' ') && c != QLatin1Char('-'))
            return {};
    }
    return out;
}

bool TotpSameText(const QString& A, const QString& B)
{
    if (A.size() != B.size())
        return false;
    char16_t acc = 0;
    for (qsizetype i = 0; i < A.size(); ++i)
        acc = static_cast<char16_t>(acc | (A.at(i).unicode() ^ B.at(i).unicode()));
    return acc == 0;
}

bool TotpVerify(const QString& ASecret, const QString& ACode, TDateTime AUtc, std::int64_t ALastStep,
                std::int64_t& AMatchedStep)
{
    const QString code = TotpDigitsOnly(ACode);
    if (code.size() != TotpDigits || !TotpIsValidSecret(ASecret))
        return false;
    const std::int64_t t = TotpTimeStep(AUtc);
    bool matched = false;
    for (std::int64_t candidate = t - 1; candidate <= t + 1; ++candidate) {
        if (candidate <= ALastStep)
            continue;
        if (TotpSameText(TotpCode(ASecret, candidate, TotpDigits), code)) {
            AMatchedStep = candidate;
            matched = true;
        }
    }
    return matched;
}

QString TotpUrlEncode(const QString& AText)
{
    QString out;
    for (char ch : AText.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~')
            out.append(QLatin1Char(static_cast<char>(c)));
        else
            out.append(QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper());
    }
    return out;
}

QString TotpUri(const QString& AIssuer, const QString& AAccountName, const QString& ASecret)
{
    const QString issuer = AIssuer.trimmed().remove(QLatin1Char(':'));
    const QString account = AAccountName.trimmed().remove(QLatin1Char(':'));
    const QString secret = QLocale().toUpper(QString(ASecret).remove(QLatin1Char(' ')));
    return QStringLiteral("otpauth://totp/") + TotpUrlEncode(issuer) + QLatin1Char(':') + TotpUrlEncode(account)
        + QStringLiteral("?secret=") + secret + QStringLiteral("&issuer=") + TotpUrlEncode(issuer)
        + QStringLiteral("&algorithm=SHA1&digits=%1&period=%2").arg(TotpDigits).arg(TotpPeriodSeconds);
}

QString NewRecoveryCode()
{
    QString digits;
    while (digits.size() < 8) {
        const QByteArray bytes = TFileEncryption::RandomBytes(8);
        for (char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            if (b < 250 && digits.size() < 8)
                digits.append(QLatin1Char(static_cast<char>('0' + b % 10)));
        }
    }
    return digits.left(4) + QLatin1Char('-') + digits.mid(4);
}

QString HashRecoveryCode(const QString& AText)
{
    const QString digits = TotpDigitsOnly(AText);
    if (digits.size() != 8)
        return {};
    return BytesToHex(Sha256(digits.toUtf8()));
}

TDateTime LocalToUtcDateTime(TDateTime ALocal)
{
    QDateTime local = ToQDateTime(ALocal);
    return DateTimeFromQDateTime(local.toUTC());
}

TDateTime UtcToLocalDateTime(TDateTime AUtc)
{
    QDateTime utc = ToQDateTime(AUtc);
    utc.setTimeSpec(Qt::UTC);
    return DateTimeFromQDateTime(utc.toLocalTime());
}
