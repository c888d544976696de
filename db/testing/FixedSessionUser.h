#pragma once
// A session user with fixed answers, for tests of windows and services that ask db/uSessionUser.h.

#include "db/uSessionUser.h"

#include <QString>
#include <QStringList>
#include <memory>

class TFixedSessionUser : public ISessionUser {
public:
    TFixedSessionUser(const QString& ALogin, bool AIsAdmin, qint32 AUserId = 1) : FLogin(ALogin), FIsAdmin(AIsAdmin), FUserId(AUserId) {}
    // A user who is no administrator and holds exactly the granted rights, each "FUNCTION:right"
    // (e.g. "KR_JOURNAL:dodawanie").
    TFixedSessionUser(const QString& ALogin, QStringList AGranted, qint32 AUserId = 1)
        : FLogin(ALogin), FIsAdmin(false), FUserId(AUserId), FGranted(std::move(AGranted))
    {
    }
    QString Login() override { return FLogin; }
    qint32 UserId() override { return FUserId; }
    bool IsAdmin() override { return FIsAdmin; }
    bool HasPermission(const QString& AFunctionCode, const QString& ARight) override
    {
        return FIsAdmin || FGranted.contains(AFunctionCode + u':' + ARight);
    }

    static void Install(const QString& ALogin, bool AIsAdmin, qint32 AUserId = 1)
    {
        SetSessionUser(std::make_shared<TFixedSessionUser>(ALogin, AIsAdmin, AUserId));
    }
    static void InstallGranted(const QString& ALogin, const QStringList& AGranted, qint32 AUserId = 1)
    {
        SetSessionUser(std::make_shared<TFixedSessionUser>(ALogin, AGranted, AUserId));
    }

private:
    QString FLogin;
    bool FIsAdmin;
    qint32 FUserId;
    QStringList FGranted;
};

// An administrator signed in for the life of a test fixture, signed out at its end: writes that check the
// session user's rights pass unless the test signs in someone else.
class TSignedInAdmin {
public:
    TSignedInAdmin() { TFixedSessionUser::Install(QStringLiteral("admin"), true); }
    ~TSignedInAdmin() { SetSessionUser(nullptr); }
    TSignedInAdmin(const TSignedInAdmin&) = delete;
    TSignedInAdmin& operator=(const TSignedInAdmin&) = delete;
};
