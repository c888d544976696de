#include "users/uPasswordHash.h"

#include "db/uFileEncryption.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Exception.h"

#include <QCryptographicHash>
#include <atomic>

qint32 PasswordHashIterations = 600000;

namespace {

const QString PasswordHashScheme = QStringLiteral("pbkdf2-sha256");

QString PasswordTrim(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20) ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

bool PasswordDecodeBase64(const QString& AText, QByteArray& AOut)
{
    const auto r = QByteArray::fromBase64Encoding(AText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || AText.size() % 4 != 0) return false;
    for (QChar c : AText)
        if (c.unicode() > 0x7F) return false;
    AOut = *r;
    return true;
}

bool PasswordIsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

} // namespace

QString HashPassword(const QString& APassword)
{
    return FormatPasswordHash(APassword, TFileEncryption::RandomBytes(PasswordHashSaltSize), PasswordHashIterations);
}

QString FormatPasswordHash(const QString& APassword, const QByteArray& ASalt, qint32 AIterations)
{
    if (AIterations < PasswordHashMinIterations || AIterations > PasswordHashMaxIterations)
        throw EArgumentOutOfRange(QStringLiteral("Liczba iteracji PBKDF2 musi być w zakresie %1..%2.")
                                      .arg(PasswordHashMinIterations)
                                      .arg(PasswordHashMaxIterations));
    if (ASalt.size() < 8) throw EArgumentException(QStringLiteral("Sól hasła musi mieć co najmniej 8 bajtów."));
    const QByteArray key = DerivePasswordKey(APassword, ASalt, AIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(PasswordHashScheme)
        .arg(AIterations)
        .arg(QString::fromLatin1(ASalt.toBase64()), QString::fromLatin1(key.toBase64()));
}

std::atomic<quint64> PasswordDerivationCounter{0};

quint64 PasswordDerivationCount()
{
    return PasswordDerivationCounter.load();
}

QByteArray DerivePasswordKey(const QString& APassword, const QByteArray& ASalt, qint32 AIterations)
{
    ++PasswordDerivationCounter;
    // The derivation refuses an empty secret, so the empty password stands as the single byte 0xFF.
    QByteArray secret = APassword.toUtf8();
    if (secret.isEmpty()) secret = QByteArray(1, '\xFF');
    return TFileEncryption::Pbkdf2Sha256(secret, ASalt, static_cast<std::uint32_t>(AIterations), PasswordHashKeySize);
}

bool ParsePasswordHash(const QString& AText, TPasswordHashParts& AParts)
{
    AParts = TPasswordHashParts{};
    const QStringList fields = PasswordTrim(AText).split(QLatin1Char('$'));
    if (fields.size() != 4 || fields.at(0) != PasswordHashScheme) return false;
    const QString& count = fields.at(1);
    if (count.isEmpty() || count.size() > 9) return false;
    for (QChar c : count)
        if (c.unicode() < '0' || c.unicode() > '9') return false;
    const qint32 iterations = count.toInt();
    if (iterations < PasswordHashMinIterations || iterations > PasswordHashMaxIterations) return false;
    if (!PasswordDecodeBase64(fields.at(2), AParts.Salt)) return false;
    if (!PasswordDecodeBase64(fields.at(3), AParts.Key)) return false;
    AParts.Iterations = iterations;
    return AParts.Salt.size() >= 8 && AParts.Key.size() == PasswordHashKeySize;
}

bool VerifyPassword(const QString& APassword, const QString& AStoredHash)
{
    if (IsLegacyPasswordHash(AStoredHash))
        return SameBytes(LegacyPasswordDigest(APassword).toLatin1(), PasswordTrim(AStoredHash).toLower().toLatin1());
    TPasswordHashParts parts;
    if (!ParsePasswordHash(AStoredHash, parts)) return false;
    return SameBytes(DerivePasswordKey(APassword, parts.Salt, parts.Iterations), parts.Key);
}

bool IsLegacyPasswordHash(const QString& AStoredHash)
{
    const QString s = PasswordTrim(AStoredHash);
    return s.size() == 32 && std::all_of(s.begin(), s.end(), PasswordIsHexDigit);
}

QString LegacyPasswordDigest(const QString& APassword)
{
    return QString::fromLatin1(QCryptographicHash::hash(APassword.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool IsPasswordHashValid(const QString& AStoredHash)
{
    TPasswordHashParts parts;
    return IsLegacyPasswordHash(AStoredHash) || ParsePasswordHash(AStoredHash, parts);
}

bool PasswordNeedsRehash(const QString& AStoredHash)
{
    if (IsLegacyPasswordHash(AStoredHash)) return true;
    TPasswordHashParts parts;
    if (!ParsePasswordHash(AStoredHash, parts)) return true;
    return parts.Iterations < PasswordHashIterations;
}

bool SameBytes(const QByteArray& A, const QByteArray& B)
{
    return ConstantTimeEquals(A, B);
}

bool ValidatePasswordRules(const QString& APassword, QString& AMessage)
{
    Q_UNUSED(APassword);
    AMessage.clear();
    return true;
}
