#pragma once
// The signed-in user as every repository and service asks about him. Each answer is read from the database
// at the call, so a user deactivated or demoted meanwhile loses his rights at the next check.
// Nobody signed in holds no right: every check below refuses then. Work the program does on its own before
// anyone signs in (database preparation, built-in data) runs as the system user, inside TSystemSessionScope.

#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <memory>

ARDENO_DECLARE_EXCEPTION(ESessionRights, Exception);

class ISessionUser {
public:
    virtual ~ISessionUser() = default;
    virtual QString Login() = 0;
    virtual qint32 UserId() = 0;
    // An active administrator, as stored now.
    virtual bool IsAdmin() = 0;
    // The right ("podglad", "dodawanie", "edycja", "kasowanie", "wydruk", "wysylanie", "pobieranie") to the
    // program function, for the company the session works in.
    virtual bool HasPermission(const QString& AFunctionCode, const QString& ARight) = 0;
    // Whether the user may work in the company, as stored now; an administrator may work in every one.
    virtual bool CanAccessCompany(qint32 ACompanyId) { (void)ACompanyId; return IsAdmin(); }
};

void SetSessionUser(std::shared_ptr<ISessionUser> AUser);
std::shared_ptr<ISessionUser> SessionUser();

// Whether the session user holds one of ARights (codes as above) on the function now.
bool SessionHasRight(const QString& AFunctionCode, const QStringList& ARights);
// Whether the session user is an active administrator now.
bool SessionIsAdmin();
// Whether the session user may work in the company now; nobody signed in may work in none.
bool SessionCanAccessCompany(qint32 ACompanyId);

// Raises E (ESessionRights unless a module keeps its own type) with AMessage unless the session user holds
// one of ARights on the function now.
template <class E = ESessionRights>
void RequireSessionRight(const QString& AFunctionCode, const QStringList& ARights, const QString& AMessage)
{
    if (!SessionHasRight(AFunctionCode, ARights))
        throw E(AMessage);
}

// Raises ESessionRights unless the session user is an active administrator now.
void RequireSessionAdmin(const QString& AMessage);
// Raises ESessionRights unless the session user is the user AUserId himself or an active administrator now.
void RequireSessionSelfOrAdmin(qint32 AUserId, const QString& AMessage);

// The program itself: an administrator holding every right, with no row in the users' table.
inline constexpr const char* SystemSessionLogin = "system";
std::shared_ptr<ISessionUser> SystemSessionUser();

// Makes AUser the session user for the scope's life and puts back the one before at its end.
class TSessionUserScope {
public:
    explicit TSessionUserScope(std::shared_ptr<ISessionUser> AUser);
    ~TSessionUserScope();
    TSessionUserScope(const TSessionUserScope&) = delete;
    TSessionUserScope& operator=(const TSessionUserScope&) = delete;

private:
    std::shared_ptr<ISessionUser> FPrevious;
};

// Start-up work before sign-in: the system user for the scope's life.
class TSystemSessionScope : public TSessionUserScope {
public:
    TSystemSessionScope() : TSessionUserScope(SystemSessionUser()) {}
};

// Makes AUser the session user of this thread alone for the scope's life (other threads keep theirs) and
// puts back the one before at its end. A null AUser leaves the thread as it was.
class TThreadSessionUserScope {
public:
    explicit TThreadSessionUserScope(std::shared_ptr<ISessionUser> AUser);
    ~TThreadSessionUserScope();
    TThreadSessionUserScope(const TThreadSessionUserScope&) = delete;
    TThreadSessionUserScope& operator=(const TThreadSessionUserScope&) = delete;

private:
    std::shared_ptr<ISessionUser> FPrevious;
};

// A write that another module's write causes runs under that write's authority: once the causing write has
// checked its own right, the session user holds on this thread, for the scope's life, also the rights
// AGranted ("FUNCTION:right", e.g. "KR_JOURNAL:dodawanie") that the caused writes check. Other threads, and
// nobody signed in, gain nothing.
class TCausedWriteScope : public TThreadSessionUserScope {
public:
    explicit TCausedWriteScope(const QStringList& AGranted);
};

// Work the program does on its own while someone is signed in (a background refresh of public reference
// data): the system user on this thread for the scope's life; other threads keep the signed-in user.
class TSystemWorkScope : public TThreadSessionUserScope {
public:
    TSystemWorkScope() : TThreadSessionUserScope(SystemSessionUser()) {}
};
