#pragma once
// One protected value of the current user's registry: a text sealed with the user's data protection
// (platform/crypto: AES-256-GCM under the user's private key file) and the caller's entropy, stored as
// Base64 in the per-user registry. A value that does not open (another user's, other entropy, damaged)
// is deleted at the first attempt to read it.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

ARDENO_DECLARE_EXCEPTION(EWindowsDataProtection, Exception);

struct TProtectedRegistryValue {
    QString FKey;        // path under the current user's hive, e.g. "Software\QEV Software\ZaufanyKomputer"
    QString FValueName;
    QByteArray FEntropy; // empty: none

    static TProtectedRegistryValue Make(const QString& AKey, const QString& AValueName, const QByteArray& AEntropy);
    bool Exists() const;
    // Never raises for a missing key or value or data that cannot be unprotected (it is deleted then).
    bool LoadText(QString& AText) const;
    void SaveText(const QString& AText) const;
    void Clear() const;
};

// The key of the program's registry for a path under the user's hive: "Software\QEV Software\X" is "X".
QString ProtectedRegistryKeyOf(const QString& AKeyPath);
