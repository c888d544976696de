#pragma once
// The signed-in user as every repository and service asks about him. Each answer is read from the database
// at the call, so a user deactivated or demoted meanwhile loses his rights at the next check.
// Before anyone has signed in (start-up, database preparation) there is no session user.

#include "platform/rtl/Exception.h"

#include <QString>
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
};

void SetSessionUser(std::shared_ptr<ISessionUser> AUser);
std::shared_ptr<ISessionUser> SessionUser();

// Raises ESessionRights unless the session user, when there is one, is an active administrator now.
void RequireSessionAdmin(const QString& AMessage);
