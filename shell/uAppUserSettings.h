#pragma once
// Settings of the signed-in user by text key, for any module: kept in the database store of the user when
// there is one, else in the per-user registry of this computer (key "<setting key>", value named after the
// login). Values found only in the registry are copied into the store the first time they are read.
// Main thread only.

#include <QString>
#include <memory>

class IAppUserSettingsStore {
public:
    virtual ~IAppUserSettingsStore() = default;
    // True when the key exists for the store's user; AValue is its value (empty for a stored NULL).
    virtual bool Read(const QString& AKey, QString& AValue) = 0;
    virtual void Write(const QString& AKey, const QString& AValue) = 0;
};

void SetAppUserSettings(const QString& AUserKey, std::shared_ptr<IAppUserSettingsStore> AStore);
void ClearAppUserSettings();
QString AppUserSettingsUserKey();
QString ReadAppUserSetting(const QString& AKey, const QString& ADefault);
// Registry errors of the fallback propagate (ERegistryError).
void WriteAppUserSetting(const QString& AKey, const QString& AValue);
