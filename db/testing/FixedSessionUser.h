#pragma once
// A session user with fixed answers, for tests of windows and services that ask db/uSessionUser.h.

#include "db/uSessionUser.h"

#include <QString>
#include <memory>

class TFixedSessionUser : public ISessionUser {
public:
    TFixedSessionUser(const QString& ALogin, bool AIsAdmin, qint32 AUserId = 1) : FLogin(ALogin), FIsAdmin(AIsAdmin), FUserId(AUserId) {}
    QString Login() override { return FLogin; }
    qint32 UserId() override { return FUserId; }
    bool IsAdmin() override { return FIsAdmin; }
    bool HasPermission(const QString&, const QString&) override { return FIsAdmin; }

    static void Install(const QString& ALogin, bool AIsAdmin, qint32 AUserId = 1)
    {
        SetSessionUser(std::make_shared<TFixedSessionUser>(ALogin, AIsAdmin, AUserId));
    }

private:
    QString FLogin;
    bool FIsAdmin;
    qint32 FUserId;
};
