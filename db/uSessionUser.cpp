#include "db/uSessionUser.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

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
};

} // namespace

void SetSessionUser(std::shared_ptr<ISessionUser> AUser)
{
    QMutexLocker lock(&SessionUserSlot().Lock);
    SessionUserSlot().User = std::move(AUser);
}

std::shared_ptr<ISessionUser> SessionUser()
{
    QMutexLocker lock(&SessionUserSlot().Lock);
    return SessionUserSlot().User;
}

bool SessionHasRight(const QString& AFunctionCode, const QStringList& ARights)
{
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

void RequireSessionAdmin(const QString& AMessage)
{
    if (!SessionIsAdmin())
        throw ESessionRights(AMessage);
}

void RequireSessionSelfOrAdmin(qint32 AUserId, const QString& AMessage)
{
    const auto user = SessionUser();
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
    SetSessionUser(std::move(AUser));
}

TSessionUserScope::~TSessionUserScope() { SetSessionUser(std::move(FPrevious)); }
