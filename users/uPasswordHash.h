#pragma once
// Password hash texts "pbkdf2-sha256$<iterations>$<salt b64>$<key b64>", checking against them,
// and the old unsalted MD5 form that is still accepted and replaced at the next sign-in.

#include <QByteArray>
#include <QString>

struct TPasswordHashParts {
    qint32 Iterations = 0;
    QByteArray Salt;
    QByteArray Key;
};

// Iteration count of new hashes; stored hashes with fewer are replaced at sign-in.
extern qint32 PasswordHashIterations;

inline constexpr qint32 PasswordHashMinIterations = 1000;
inline constexpr qint32 PasswordHashMaxIterations = 10000000;
inline constexpr int PasswordHashSaltSize = 16;
inline constexpr int PasswordHashKeySize = 32;

QString HashPassword(const QString& APassword);
QString FormatPasswordHash(const QString& APassword, const QByteArray& ASalt, qint32 AIterations);
QByteArray DerivePasswordKey(const QString& APassword, const QByteArray& ASalt, qint32 AIterations);
// How many keys were derived in this process (a sign-in must cost the same whether the login exists or not).
quint64 PasswordDerivationCount();
bool ParsePasswordHash(const QString& AText, TPasswordHashParts& AParts);
bool VerifyPassword(const QString& APassword, const QString& AStoredHash);
bool IsLegacyPasswordHash(const QString& AStoredHash);
QString LegacyPasswordDigest(const QString& APassword);
bool IsPasswordHashValid(const QString& AStoredHash);
bool PasswordNeedsRehash(const QString& AStoredHash);
bool SameBytes(const QByteArray& A, const QByteArray& B);
// The hook for password rules: accepts every password, the empty one included.
bool ValidatePasswordRules(const QString& APassword, QString& AMessage);
