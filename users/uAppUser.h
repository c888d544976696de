#pragma once
// The signed-in user of this program run: the session user every repository asks (db/uSessionUser.h),
// answered from the user's row as it is stored at each call.

#include "db/uSessionUser.h"

#include <QString>
#include <functional>
#include <memory>

class TDbConnection;
struct TUser;

class TStoredSessionUser : public ISessionUser {
public:
    TStoredSessionUser(TDbConnection* AConnection, qint32 AUserId, const QString& ALogin);

    QString Login() override;
    qint32 UserId() override { return FUserId; }
    bool IsAdmin() override;
    bool HasPermission(const QString& AFunctionCode, const QString& ARight) override;
    bool CanAccessCompany(qint32 ACompanyId) override;

    // The company the session works in; rights given by roles in a company count there.
    void SetCompanyId(qint32 ACompanyId) { FCompanyId = ACompanyId; }

private:
    bool LoadUser(TUser& AUser);

    TDbConnection* FConnection;
    qint32 FUserId;
    QString FLogin;
    qint32 FCompanyId = 0;
};

// Makes AUser the session user (read through AConnection); a user id of 0 or no connection clears it.
void SetAppUser(TDbConnection* AConnection, const TUser& AUser);
QString AppUserLogin();
bool AppUserIsAdmin();

// A write of a user who has just proved who he is while signing in (password, remembered sign-in, a code sent
// to him) but is not yet the session user: AWork runs with him as the session user, the one before put back.
void RunAsProvenUser(TDbConnection* AConnection, qint32 AUserId, const QString& ALogin, const std::function<void()>& AWork);
