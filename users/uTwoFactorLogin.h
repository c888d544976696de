#pragma once
// The workstation half of a trusted computer: the selector and secret that prove the trust on this computer,
// kept per user of the computer as a protected registry value under "ZaufanyKomputer", one per database
// scope and program user.

#include "platform/rtl/DateTime.h"
#include "users/uWindowsDataProtection.h"

#include <QString>

class TDbConnection;
class TUserTwoFactor;

inline const QString TrustedComputerRegistryKey = QStringLiteral("Software\\QEV Software\\ZaufanyKomputer");

struct TTrustedComputer {
    QString Selector;
    QString Secret;
    qint32 UserId = 0;
    TDateTime ValidTo = 0;
    bool IsEmpty() const { return Selector.isEmpty() || Secret.isEmpty() || UserId == 0; }
};

struct TTrustedComputerStore {
    TProtectedRegistryValue FValue;
    qint32 FUserId = 0;

    static TTrustedComputerStore Make(const QString& AScope, qint32 AUserId, const QString& ARegistryKey);
    bool Load(TTrustedComputer& AEntry) const;
    void Save(const TTrustedComputer& AEntry) const; // ETwoFactorError for an empty entry
    void Clear() const;
};

// These never raise: failures are logged as warnings and give an empty entry or 0.
TTrustedComputerStore TrustStoreFor(const TDbConnection* AConnection, qint32 AUserId);
TTrustedComputer LoadTrust(const TDbConnection* AConnection, qint32 AUserId);
TDateTime TrustThisComputer(TUserTwoFactor& ATwoFactor, const TDbConnection* AConnection, qint32 AUserId);
TDateTime TrustedUntil(TUserTwoFactor& ATwoFactor, const TDbConnection* AConnection, qint32 AUserId);
void ClearTrust(const TDbConnection* AConnection, qint32 AUserId);

// This computer's name: COMPUTERNAME, else the host name.
QString ThisComputerName();
