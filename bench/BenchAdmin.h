#pragma once
// The benches write as an administrator holding every right, so the stores' rights checks pass.

#include "db/uSessionUser.h"

#include <memory>

class TBenchAdmin : public ISessionUser {
public:
    explicit TBenchAdmin(QString ALogin) : FLogin(std::move(ALogin)) {}
    QString Login() override { return FLogin; }
    qint32 UserId() override { return 1; }
    bool IsAdmin() override { return true; }
    bool HasPermission(const QString&, const QString&) override { return true; }

private:
    QString FLogin;
};

inline void SignInBenchAdmin(const QString& ALogin = QStringLiteral("admin"))
{
    SetSessionUser(std::make_shared<TBenchAdmin>(ALogin));
}
