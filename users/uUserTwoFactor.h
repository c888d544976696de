#pragma once
// The second sign-in factor of users in the database: enabled/required state, the authenticator secret
// (encrypted at rest), the last time step used, wrong-code count and lockout, one-time recovery codes and
// the computers a user trusts for 30 days. Times are local times of the clock (steps use it as UTC).

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;

ARDENO_DECLARE_EXCEPTION(ETwoFactorError, Exception);

enum class TTwoFactorCheck { tfcOk, tfcWrongCode, tfcLocked, tfcNotEnabled };
using enum TTwoFactorCheck;
enum class TTwoFactorNeed { tfnNone, tfnCode, tfnSetup };
using enum TTwoFactorNeed;

inline constexpr int TwoFactorMaxFailures = 5;
inline constexpr int TwoFactorLockSeconds = 900;
inline constexpr int TwoFactorTrustDays = 30;
inline constexpr int TwoFactorRecoveryCodeCount = 10;

struct TTwoFactorState {
    qint32 UserId = 0;
    bool Enabled = false;
    bool Required = false;
    TDateTime EnabledAt = 0;
    int RecoveryCodesLeft = 0;
    int TrustedCount = 0;
    TDateTime LockedUntil = 0;

    bool NeedsSetup() const { return Required && !Enabled; }
    QString Text() const;
};

QString TwoFactorCheckText(TTwoFactorCheck AResult);

class TUserTwoFactor {
public:
    using TClock = std::function<TDateTime()>;

    // Raises EArgumentException without a connection.
    explicit TUserTwoFactor(TDbConnection* AConnection);

    const TClock& Clock() const { return FClock; }
    void SetClock(TClock AClock) { FClock = std::move(AClock); }

    bool SchemaExists();
    TTwoFactorState State(qint32 AUserId);
    TTwoFactorNeed LoginNeed(qint32 AUserId, const QString& ASelector, const QString& ASecret);
    bool IsTrusted(qint32 AUserId, const QString& ASelector, const QString& ASecret);
    QString BeginSetup(qint32 AUserId);
    QString PendingSecret(qint32 AUserId);
    TTwoFactorCheck ConfirmSetup(qint32 AUserId, const QString& ACode, QStringList& ARecoveryCodes);
    TTwoFactorCheck Verify(qint32 AUserId, const QString& ACode);
    QStringList NewRecoveryCodes(qint32 AUserId);
    void Disable(qint32 AUserId);
    void SetRequired(qint32 AUserId, bool ARequired);
    void Trust(qint32 AUserId, const QString& AStation, QString& ASelector, QString& ASecret, TDateTime& AValidTo);
    void DeleteTrusted(const QString& ASelector);
    void ForgetTrusted(qint32 AUserId);

private:
    TDateTime NowLocal() const;
    bool HasRow(qint32 AUserId);
    void EnsureRow(qint32 AUserId);
    QString ReadColumn(qint32 AUserId, const QString& AColumn);
    void ReplaceRecoveryCodes(qint32 AUserId, const QStringList& ACodes);
    QStringList GenerateRecoveryCodes();
    qint64 FindRecoveryCode(qint32 AUserId, const QString& ADigits);
    bool UseRecoveryCode(qint64 ACodeId);
    bool RegisterFailure(qint32 AUserId);
    void ResetFailures(qint32 AUserId, qint64 AStep);
    void InTransaction(const std::function<void()>& AWork);

    TDbConnection* FConnection;
    TClock FClock;
};

// Recovery codes at rest: "hmac:" and a salted PBKDF2 hash of the HMAC of the digits under a key derived from
// the installation key, so that the database alone does not allow trying the 10^8 codes. Hashes of older
// versions (the unsalted SHA-256, "sha256:" + PBKDF2 of it, PBKDF2 of the digits) are still read, and are
// keyed ("keyed:": the HMAC over their derived key) when the user's codes are next checked.
extern qint32 RecoveryCodeHashIterations;
QString SealRecoveryCode(const QString& ACode);
bool RecoveryCodeMatches(const QString& ACode, const QString& AStored);
bool RecoveryCodeMatches(const QString& ACode, const QString& AStored, const QByteArray& AKey);
// The stored hash of an older version keyed without knowing its code; empty when it is keyed already or unknown.
QString KeyRecoveryCodeHash(const QString& AStored, const QByteArray& AKey);

// Lower-case hexadecimal SHA-256 of the UTF-8 bytes (64 characters).
QString Sha256Hex(const QString& AText);
// The secret as stored: encrypted with the program's file encryption, Base64; and back (a plain Base32
// secret of older rows is taken as it is).
QString TwoFactorSealSecret(const QString& ASecret);
QString TwoFactorOpenSecret(const QString& AStored);
