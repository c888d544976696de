#pragma once
// The tables of the users (migration module "Uzytkownicy"): users and their rights, roles,
// remembered sign-ins, companies and roles per company, two-factor state, per-user settings.

#include <QString>

class TDbConnection;

inline const QString UserMigrationModule = QStringLiteral("Uzytkownicy");
inline constexpr int UserMigrationLastVersion = 10;

// Registers the module's steps with the program-wide migrator (at start-up, before Migrate; the
// repository's constructor calls it too); later calls do nothing.
void RegisterUserMigrations();

void CreateUserTablesV1(TDbConnection& AConnection);
void CreateRoleTablesV3(TDbConnection& AConnection);
void CreateRememberTableV4(TDbConnection& AConnection);
void CreateCompanyTablesV5(TDbConnection& AConnection);
void CreateTwoFactorTablesV7(TDbConnection& AConnection);
void CreateUserSettingsTableV8(TDbConnection& AConnection);
// Ids of users and roles from the table's identity (AUTOINCREMENT on SQLite), so a deleted id never returns.
void UserIdentityKeysV9(TDbConnection& AConnection);
// Room in uzytkownik_totp_kod.skrot_kodu for a salted hash.
void WidenRecoveryCodeHashV10(TDbConnection& AConnection);
