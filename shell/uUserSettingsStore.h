#pragma once
// The settings of one user in the table uzytkownik_ustawienie, one row per user and key.

#include "shell/uAppUserSettings.h"

class TDbConnection;
class TDbQuery;

inline constexpr int UserSettingKeyMaxLength = 200;

class TUserSettingsStore : public IAppUserSettingsStore {
public:
    // EArgumentNilException without a connection, EArgumentException for a user id below 1.
    TUserSettingsStore(TDbConnection* AConnection, int AUserId);

    // An empty key or one over 200 characters: EArgumentException; no connection: EDatabaseError.
    bool Read(const QString& AKey, QString& AValue) override;
    void Write(const QString& AKey, const QString& AValue) override;

private:
    std::unique_ptr<TDbQuery> PrepareQuery(const QString& AKey, const QString& ASql);

    TDbConnection* FConnection;
    int FUserId;
};
