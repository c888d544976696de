/*
 * Reads and writes text settings of one user, whose key and optional store are held in a single
 * process-wide state. SetAppUserSettings has to run first: while the user key is empty, reads give
 * the default and writes do nothing. With a store set, the store is asked first and the registry
 * is the fallback.
 */
#include "shell/uAppUserSettings.h"

#include "platform/registry/UserRegistry.h"

#include <exception>
#include <optional>

namespace {

struct TAppUserSettingsState {
    QString UserKey;
    std::shared_ptr<IAppUserSettingsStore> Store;
};

TAppUserSettingsState& UserSettingsState()
{
    static TAppUserSettingsState state;
    return state;
}

// A missing value, one that cannot become text and a registry error all end as nullopt, so the
// caller has one case to handle.
std::optional<QString> ReadUserSettingFromRegistry(const QString& AKey, const QString& AUserKey)
{
    try {
        if (auto v = TUserRegistry::ReadValue(AKey, AUserKey); v && v->canConvert<QString>())
            return v->toString();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace

void SetAppUserSettings(const QString& AUserKey, std::shared_ptr<IAppUserSettingsStore> AStore)
{
    auto& s = UserSettingsState();
    s.UserKey = AUserKey;
    // Without a user key no store is kept, so signing out also releases this reference to it.
    s.Store = AUserKey.isEmpty() ? nullptr : std::move(AStore);
}

void ClearAppUserSettings()
{
    SetAppUserSettings(QString(), nullptr);
}

QString AppUserSettingsUserKey()
{
    return UserSettingsState().UserKey;
}

QString ReadAppUserSetting(const QString& AKey, const QString& ADefault)
{
    const auto& s = UserSettingsState();
    if (s.UserKey.isEmpty()) return ADefault;
    if (s.Store) {
        // Tells a key missing from the store from a store that threw; after a throw the copy into
        // the store is not attempted.
        bool storeFailed = false;
        try {
            QString value;
            if (s.Store->Read(AKey, value)) return value;
        } catch (const std::exception&) {
            storeFailed = true;
        }
        const auto fromRegistry = ReadUserSettingFromRegistry(AKey, s.UserKey);
        if (!fromRegistry) return ADefault;
        if (!storeFailed) {
            try {
                s.Store->Write(AKey, *fromRegistry);
            } catch (const std::exception&) {
                // the registry keeps the value; the copy is tried again at the next read
            }
        }
        return *fromRegistry;
    }
    return ReadUserSettingFromRegistry(AKey, s.UserKey).value_or(ADefault);
}

// A value accepted by the store is not written to the registry as well.
void WriteAppUserSetting(const QString& AKey, const QString& AValue)
{
    const auto& s = UserSettingsState();
    if (s.UserKey.isEmpty()) return;
    if (s.Store) {
        try {
            s.Store->Write(AKey, AValue);
            return;
        } catch (const std::exception&) {
            // the database is unreachable: the registry keeps the value meanwhile
        }
    }
    TUserRegistry::WriteString(AKey, s.UserKey, AValue);
}
