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

void RequireSessionAdmin(const QString& AMessage)
{
    const auto user = SessionUser();
    if (user && !user->IsAdmin())
        throw ESessionRights(AMessage);
}
