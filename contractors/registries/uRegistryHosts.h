#pragma once
// Addresses of the public registries: settings of the user (key "Rejestry" of the per-user registry),
// the public services by default. Tests and a changed service point them elsewhere.

#include <QString>

enum class TRegistryHost { rhRegon, rhVatWhiteList, rhVies, rhCeidg };

inline const QString RegistryHostsKey = QStringLiteral("Rejestry");

QString RegistryHostDefault(TRegistryHost AHost);
QString RegistryHostSettingName(TRegistryHost AHost);
// The stored address, trimmed, or the default when none is stored.
QString RegistryHostAddress(TRegistryHost AHost);
