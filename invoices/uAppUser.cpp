/*
 * Holds one login and administrator flag for the process, created on first use and guarded by one
 * mutex. Until SetAppUser writes both under a single lock, readers get an empty login and false.
 */
#include "invoices/uAppUser.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct TInvoiceAppUser {
    QMutex Lock;
    QString Login;
    bool IsAdmin = false;
};

TInvoiceAppUser& InvoiceAppUser()
{
    static TInvoiceAppUser user;
    return user;
}

} // namespace

QString AppUserLogin()
{
    QMutexLocker locker(&InvoiceAppUser().Lock);
    return InvoiceAppUser().Login;
}

bool AppUserIsAdmin()
{
    QMutexLocker locker(&InvoiceAppUser().Lock);
    return InvoiceAppUser().IsAdmin;
}

void SetAppUser(const QString& ALogin, bool AIsAdmin)
{
    QMutexLocker locker(&InvoiceAppUser().Lock);
    InvoiceAppUser().Login = ALogin;
    InvoiceAppUser().IsAdmin = AIsAdmin;
}
