#pragma once
// Storage of users, roles and rights in the program database, the built-in administrator,
// sign-in by password or by a remembered-sign-in token, and the tokens themselves.

#include "users/uUsers.h"

#include <QString>
#include <functional>

class TDbConnection;
class TDbQuery;

enum class TLoginResult { lrSuccess, lrUnknownUser, lrWrongPassword, lrInactive, lrRememberExpired };
using enum TLoginResult;

QString LoginResultMessage(TLoginResult AResult);

// Where module data uses a user; empty when it does not.
using TUserUsageCheck = std::function<QString(TDbConnection& AConnection, qint32 AUserId)>;
struct TUserUsageCheckItem {
    QString Name;
    TUserUsageCheck Check;
};

// Days a remembered sign-in stays valid after its issue or last use.
inline constexpr int RememberTokenValidDays = 30;

// ACount random bytes as lower-case hexadecimal digits.
QString RandomHex(int ACount);
// SHA-256 of the UTF-8 text as 64 lower-case hexadecimal digits.
QString TokenDigest(const QString& ASecret);

// Initial password of the built-in administrator: the setting QEV_ADMIN_INITIAL_PASSWORD of the
// environment when it is set and not empty, else the program's default. The program takes it out of the
// environment at start with its other secrets (SecretEnvironment), so no child process inherits it.
inline constexpr const char* AdminInitialPasswordVariable = "QEV_ADMIN_INITIAL_PASSWORD";
QString AdminInitialPassword();
// Why a password a user chooses for himself (forced change, reset) is refused: the empty one and the
// initial one, which is written in the documentation; empty when it is accepted.
QString NewPasswordRefusal(const QString& APassword);

class TUserRepository {
public:
    explicit TUserRepository(TDbConnection* AConnection);

    TDbConnection& Connection() const { return *FConnection; }

    bool SchemaExists();
    void CreateSchema();

    static void RegisterUsageCheck(const QString& AName, TUserUsageCheck ACheck);
    static void UnregisterUsageCheck(const QString& AName);
    QString UsageDescription(qint32 AUserId);

    TUsers GetUsers(bool AActiveOnly);
    bool FindById(qint32 AId, TUser& AUser);
    bool FindByLogin(const QString& ALogin, TUser& AUser);
    bool LoginExists(const QString& ALogin, qint32 AExceptId);
    int UserCount();
    // Saving and deleting users and roles is for administrators: the session user (db/uSessionUser.h) is
    // asked at each call; a password or window scale a user may change for himself.
    void Save(TUser& AUser);
    void Delete(qint32 AId);
    void ChangePassword(qint32 AId, const QString& ANewPassword);
    void SetWindowScale(qint32 AId, qint32 AScale);
    bool EnsureDefaultAdmin();
    void ApplyCompany(TUser& AUser, qint32 ACompanyId);

    TUserRoles GetRoles(bool AActiveOnly);
    bool FindRole(qint32 AId, TUserRole& ARole);
    void SaveRole(TUserRole& ARole);
    void DeleteRole(qint32 AId);
    QString RoleUserNames(qint32 ARoleId);

    TLoginResult Authenticate(const QString& ALogin, const QString& APassword, TUser& AUser);
    TLoginResult AuthenticateToken(const QString& ASelector, const QString& ASecret, const QString& AStation, TUser& AUser);
    void CreateRememberToken(qint32 AUserId, const QString& AStation, QString& ASelector, QString& ASecret);
    void DeleteRememberToken(const QString& ASelector);
    void DeleteRememberTokens(qint32 AUserId);
    int RememberTokenCount(qint32 AUserId);

private:
    qint32 FindUserIdByLogin(const QString& ALogin);
    TFunctionPermissions LoadPermissions(const QString& ATable, const QString& AKeyColumn, qint32 AId);
    void SavePermissions(const QString& ATable, const QString& AKeyColumn, qint32 AId, const TFunctionPermissions& APermissions);
    void LoadUserLinks(TUser& AUser, const TUserRoles& ARoles);
    void SaveUserLinks(const TUser& AUser);
    int OtherActiveAdminCount(qint32 AId);
    void SaveUser(TUser& AUser);
    void InsertUser(TUser& AUser);
    void UpdateUser(const TUser& AUser);
    void RecordLogin(TUser& AUser);
    void InTransaction(const std::function<void()>& AProc);

    TDbConnection* FConnection;
};
