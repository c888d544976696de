/*
 * Answers who is working and what they may do. SessionUser looks first at the calling thread's own
 * user, then at the process-wide slot, and the rights checks go through it; with no user they
 * refuse. The scope classes replace one of the two and put the previous value back in their
 * destructors, so scopes must end in the reverse order of their start.
 */
#include "db/uSessionUser.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// The lock guards the pointer, not the user behind it. Readers take a shared copy, which keeps the
// user alive if another thread replaces it.
struct TSessionUserSlot {
    QMutex Lock;
    std::shared_ptr<ISessionUser> User;
};

TSessionUserSlot& SessionUserSlot()
{
    static TSessionUserSlot slot;
    return slot;
}

class TSystemSessionUser : public ISessionUser {
public:
    QString Login() override { return QString::fromLatin1(SystemSessionLogin); }
    qint32 UserId() override { return 0; }
    bool IsAdmin() override { return true; }
    bool HasPermission(const QString&, const QString&) override { return true; }
    bool CanAccessCompany(qint32) override { return true; }
};

// The user this thread works as inside a TCausedWriteScope or TSystemWorkScope; empty outside them.
thread_local std::shared_ptr<ISessionUser> tThreadSessionUser;

// The user beneath, with the rights a causing write stands for.
class TCausedWriteUser : public ISessionUser {
public:
    TCausedWriteUser(std::shared_ptr<ISessionUser> AUser, QStringList AGranted) : FUser(std::move(AUser)), FGranted(std::move(AGranted)) {}
    QString Login() override { return FUser->Login(); }
    qint32 UserId() override { return FUser->UserId(); }
    bool IsAdmin() override { return FUser->IsAdmin(); }
    bool HasPermission(const QString& AFunctionCode, const QString& ARight) override
    {
        // Grants are exact "function:right" texts, such as "F1:EDIT", and only add to the rights
        // of the user beneath. Administrator status and company access stay that user's own.
        return FGranted.contains(AFunctionCode + u':' + ARight) || FUser->HasPermission(AFunctionCode, ARight);
    }
    bool CanAccessCompany(qint32 ACompanyId) override { return FUser->CanAccessCompany(ACompanyId); }

private:
    std::shared_ptr<ISessionUser> FUser;
    QStringList FGranted;
};

} // namespace

void SetSessionUser(std::shared_ptr<ISessionUser> AUser)
{
    QMutexLocker lock(&SessionUserSlot().Lock);
    SessionUserSlot().User = std::move(AUser);
}

std::shared_ptr<ISessionUser> SessionUser()
{
    // Needs no lock, since each thread has its own variable.
    if (tThreadSessionUser)
        return tThreadSessionUser;
    QMutexLocker lock(&SessionUserSlot().Lock);
    return SessionUserSlot().User;
}

bool SessionHasRight(const QString& AFunctionCode, const QStringList& ARights)
{
    // One copy serves the whole loop, so all the rights are asked of the same user. Any one of
    // them is enough; an empty list gives False.
    const auto user = SessionUser();
    if (!user)
        return false;
    for (const QString& right : ARights)
        if (user->HasPermission(AFunctionCode, right))
            return true;
    return false;
}

bool SessionIsAdmin()
{
    const auto user = SessionUser();
    return user && user->IsAdmin();
}

bool SessionCanAccessCompany(qint32 ACompanyId)
{
    const auto user = SessionUser();
    return user && user->CanAccessCompany(ACompanyId);
}

void RequireSessionAdmin(const QString& AMessage)
{
    if (!SessionIsAdmin())
        throw ESessionRights(AMessage);
}

void RequireSessionSelfOrAdmin(qint32 AUserId, const QString& AMessage)
{
    const auto user = SessionUser();
    // An id of 0 or less never counts as the user's own, even for the system user with id 0. User
    // 7 passes for 7, but needs to be an administrator for 8 or 0.
    if (!user || ((AUserId <= 0 || user->UserId() != AUserId) && !user->IsAdmin()))
        throw ESessionRights(AMessage);
}

std::shared_ptr<ISessionUser> SystemSessionUser()
{
    static const auto user = std::make_shared<TSystemSessionUser>();
    return user;
}

TSessionUserScope::TSessionUserScope(std::shared_ptr<ISessionUser> AUser) : FPrevious(SessionUser())
{
    // Changes the process-wide slot, so other threads without a user of their own see it too.
    SetSessionUser(std::move(AUser));
}

TSessionUserScope::~TSessionUserScope() { SetSessionUser(std::move(FPrevious)); }

TThreadSessionUserScope::TThreadSessionUserScope(std::shared_ptr<ISessionUser> AUser) : FPrevious(tThreadSessionUser)
{
    // A null user leaves the thread's current one in force, and the destructor then restores that
    // same value.
    if (AUser)
        tThreadSessionUser = std::move(AUser);
}

TThreadSessionUserScope::~TThreadSessionUserScope() { tThreadSessionUser = std::move(FPrevious); }

namespace {

std::shared_ptr<ISessionUser> CausedWriteUser(const QStringList& AGranted)
{
    auto user = SessionUser();
    // Wraps whoever is current, so nested scopes add up their grants. Without a user the result is
    // null and the scope grants nothing.
    return user ? std::make_shared<TCausedWriteUser>(std::move(user), AGranted) : nullptr;
}

} // namespace

// The wrapper is built before the base constructor installs it, so it never wraps itself. The base
// destructor ends the grants.
TCausedWriteScope::TCausedWriteScope(const QStringList& AGranted) : TThreadSessionUserScope(CausedWriteUser(AGranted)) {}
