// The sign-in and users windows in the frame's window checks (fit at every scale, focus chain).

#include "db/testing/TestDatabase.h"
#include "db/testing/FixedSessionUser.h"
#include "db/uCompanyRepository.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "users/uPasswordHash.h"
#include "users/uUserRepository.h"
#include "users/windows/uCompanySelectForm.h"
#include "users/uUserSessionLock.h"
#include "users/uUserTwoFactor.h"
#include "users/windows/uLoginForm.h"
#include "users/windows/uPasswordReset.h"
#include "users/windows/uPasswordResetForm.h"
#include "users/windows/uUserSessionsForm.h"
#include "users/windows/ufrmUserPermission.h"
#include "users/windows/uTwoFactorForm.h"
#include "users/windows/ufrmUser.h"
#include "users/windows/ufrmUserRoles.h"
#include "users/windows/ufrmUsers.h"

namespace {

// Holds the data behind the windows shown over a database. Members are built in the order they are
// declared: Db comes first because the others take a pointer to its connection, and Users precedes
// Reset, which takes a pointer to Users. The windows get raw pointers into this struct, so it has
// to outlive them; keep the order when adding a member.
struct TUserWindowsCatalogBase {
    TTestDatabase Db;
    TUserRepository Users{&Db.Connection()};
    TCompanyRepository Companies{&Db.Connection()};
    TUser Admin;
    TUserTwoFactor TwoFactor{&Db.Connection()};
    TPasswordReset Reset{&Users};
    TUserSessionLock Sessions{&Db.Connection(), QStringLiteral("Ardeno"), QStringLiteral("BIURO-1")};
    TUserWindowsCatalogBase()
    {
        // The iteration count is a global. It is lowered just for this one password, so that
        // building a sample does not pay for a full-cost hash, and put back below for whatever
        // runs next.
        const qint32 iterations = PasswordHashIterations;
        PasswordHashIterations = PasswordHashMinIterations;
        Admin.Clear();
        Admin.Login = QStringLiteral("admin");
        Admin.FullName = QStringLiteral("Anna Zając");
        Admin.IsAdmin = true;
        Admin.IsActive = true;
        Admin.SetPassword(QStringLiteral("Haslo123!"));
        {
            // The save runs with a fixed administrator as the session user, and the block ends
            // that scope before the company is added.
            TSessionUserScope admin(std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true));
            // The samples below pass Admin and Admin.Id to their windows, so the account has to be
            // saved before any of them is prepared.
            Users.Save(Admin);
        }
        PasswordHashIterations = iterations;
        Db.AddCompany(QStringLiteral("Biuro Rachunkowe Żuraw"));
    }
};

// Builds a fresh base for each sample, lets APrepare create the window from it, and hands the base
// over together with the window. The shared pointer is what keeps the database and repositories
// behind the window's raw pointers alive after this function returns.
template <class TWindow, class TPrepare>
TAppWindowSample UserWindowsCatalogSample(TPrepare APrepare)
{
    auto base = std::make_shared<TUserWindowsCatalogBase>();
    return AppWindowSample(APrepare(*base), base);
}

} // namespace

// Needs no base: the form is created without a repository.
ARDENO_APP_WINDOW(LoginForm, [] { return AppWindowSample(std::make_unique<TfrmLogin>()); });
ARDENO_APP_WINDOW(CompanySelectForm, [] {
    return UserWindowsCatalogSample<TfrmCompanySelect>([](TUserWindowsCatalogBase& ABase) {
        auto form = std::make_unique<TfrmCompanySelect>();
        form->Initialize(&ABase.Companies, 0);
        return form;
    });
});
ARDENO_APP_WINDOW(UsersForm, [] {
    return UserWindowsCatalogSample<TfrmUsers>([](TUserWindowsCatalogBase& ABase) {
        auto form = std::make_unique<TfrmUsers>();
        form->Initialize(&ABase.Users, ABase.Admin);
        return form;
    });
});
// The loaded account is also the current user, so the form is checked in the state where someone
// opens their own account.
ARDENO_APP_WINDOW(UserForm, [] {
    return UserWindowsCatalogSample<TfrmUser>([](TUserWindowsCatalogBase& ABase) {
        auto form = std::make_unique<TfrmUser>();
        form->SetRepository(&ABase.Users);
        form->SetCurrentUserId(ABase.Admin.Id);
        form->LoadUser(ABase.Admin);
        return form;
    });
});
ARDENO_APP_WINDOW(UserRolesForm, [] {
    return UserWindowsCatalogSample<TfrmUserRoles>(
        [](TUserWindowsCatalogBase& ABase) { return std::make_unique<TfrmUserRoles>(nullptr, &ABase.Users, ABase.Admin); });
});
// The user and the codes are made up on the spot, so no database is built for this window.
ARDENO_APP_WINDOW(TwoFactorRecoveryCodesForm, [] {
    TUser user;
    user.Clear();
    user.Login = QStringLiteral("jan");
    return AppWindowSample(std::make_unique<TfrmTwoFactorRecoveryCodes>(
        nullptr, user, QStringList{QStringLiteral("ABCD-EFGH"), QStringLiteral("JKLM-NPQR"), QStringLiteral("STUV-WXYZ")}));
});
ARDENO_APP_WINDOW(UserRoleForm, [] {
    return UserWindowsCatalogSample<TfrmUserRole>([](TUserWindowsCatalogBase& ABase) {
        TUserRole role;
        role.Clear();
        return std::make_unique<TfrmUserRole>(nullptr, &ABase.Users, role, true);
    });
});
ARDENO_APP_WINDOW(UserPermissionForm, [] { return AppWindowSample(std::make_unique<TfrmUserPermission>()); });
// The administrator's session is acquired before the form is created, so there is a session to
// show from the start.
ARDENO_APP_WINDOW(UserSessionsForm, [] {
    return UserWindowsCatalogSample<TfrmUserSessions>([](TUserWindowsCatalogBase& ABase) {
        TUserSessionInfo info;
        ABase.Sessions.Acquire(ABase.Admin.Id, info);
        return std::make_unique<TfrmUserSessions>(nullptr, &ABase.Sessions, ABase.Admin);
    });
});
// The login must stay equal to the one the base saves, or the reset would start for an account
// that does not exist.
ARDENO_APP_WINDOW(PasswordResetForm, [] {
    return UserWindowsCatalogSample<TfrmPasswordReset>(
        [](TUserWindowsCatalogBase& ABase) { return std::make_unique<TfrmPasswordReset>(nullptr, &ABase.Reset, QStringLiteral("admin")); });
});
ARDENO_APP_WINDOW(TwoFactorSetupForm, [] {
    return UserWindowsCatalogSample<TfrmTwoFactorSetup>([](TUserWindowsCatalogBase& ABase) {
        return std::make_unique<TfrmTwoFactorSetup>(nullptr, &ABase.TwoFactor, ABase.Admin, QStringLiteral("admin@ardeno"), true);
    });
});
// Opened in confirming mode; the last argument names the action being confirmed, here turning
// two-step sign-in off.
ARDENO_APP_WINDOW(TwoFactorCodeForm, [] {
    return UserWindowsCatalogSample<TfrmTwoFactorCode>([](TUserWindowsCatalogBase& ABase) {
        return std::make_unique<TfrmTwoFactorCode>(nullptr, &ABase.TwoFactor, ABase.Admin, tcmConfirm, QStringLiteral("wyłączenie logowania dwuetapowego"));
    });
});
ARDENO_APP_WINDOW(TwoFactorAccountForm, [] {
    return UserWindowsCatalogSample<TfrmTwoFactorAccount>(
        [](TUserWindowsCatalogBase& ABase) { return std::make_unique<TfrmTwoFactorAccount>(nullptr, &ABase.Db.Connection(), ABase.Admin); });
});
