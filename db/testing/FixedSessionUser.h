#pragma once
// A session user with fixed answers, for tests of windows and services that ask db/uSessionUser.h.

#include "db/uSessionUser.h"

#include <QList>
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
        if (FEveryRight)
            return !FRefused.contains(AFunctionCode + u':' + ARight);
        return FIsAdmin || FGranted.contains(AFunctionCode + u':' + ARight) || (!FAllBut.isEmpty() && AFunctionCode != FAllBut);
    }
    // Every company unless SetCompanies restricts the user to some.
    bool CanAccessCompany(qint32 ACompanyId) override { return FIsAdmin || FCompanies.isEmpty() || FCompanies.contains(ACompanyId); }
    void SetCompanies(QList<qint32> ACompanyIds) { FCompanies = std::move(ACompanyIds); }

    // A user who is no administrator and holds every right of every function except AFunction.
    static std::shared_ptr<TFixedSessionUser> EveryRightBut(const QString& ALogin, const QString& AFunction)
    {
        auto user = std::make_shared<TFixedSessionUser>(ALogin, QStringList{});
        user->FAllBut = AFunction;
        return user;
    }

    // A user who is no administrator and holds every right except those refused, each "FUNCTION:right".
    static std::shared_ptr<TFixedSessionUser> EveryRightExcept(const QString& ALogin, QStringList ARefused = {})
    {
        auto user = std::make_shared<TFixedSessionUser>(ALogin, QStringList{});
        user->FEveryRight = true;
        user->FRefused = std::move(ARefused);
        return user;
    }

    // Rights changed while the user is signed in: every check reads them at its call.
    void SetGranted(QStringList AGranted) { FGranted = std::move(AGranted); }
    void SetAdmin(bool AIsAdmin) { FIsAdmin = AIsAdmin; }
    void SetRefused(QStringList ARefused) { FRefused = std::move(ARefused); }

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
    QString FAllBut;
    bool FEveryRight = false;
    QStringList FRefused;
    QList<qint32> FCompanies;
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
