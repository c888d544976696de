/*
 * Answers questions about the signed-in user by querying the database at each call, so a changed
 * login, right or active flag counts at once. SetAppUser puts a TStoredSessionUser into the
 * session, and the AppUser functions read it back from there. Only the id, the login given at
 * sign-in and the company number are kept in memory.
 */
#include "users/uAppUser.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "users/uUserRepository.h"

TStoredSessionUser::TStoredSessionUser(TDbConnection* AConnection, qint32 AUserId, const QString& ALogin)
    : FConnection(AConnection), FUserId(AUserId), FLogin(ALogin)
{
}

bool TStoredSessionUser::LoadUser(TUser& AUser)
{
    return FConnection && FUserId > 0 && TUserRepository(FConnection).FindById(FUserId, AUser);
}

QString TStoredSessionUser::Login()
{
    // Without a connection or a positive id, and also when the row is gone, the login given at
    // construction is the answer.
    if (!FConnection || FUserId <= 0)
        return FLogin;
    TDbQuery q(*FConnection, QStringLiteral("SELECT login FROM uzytkownik WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), FUserId);
    q.Open();
    return q.Eof() ? FLogin : q.Fields(0).AsString();
}

bool TStoredSessionUser::IsAdmin()
{
    if (!FConnection || FUserId <= 0)
        return false;
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM uzytkownik WHERE id = :id AND administrator = 1 AND aktywny = 1"));
    SetParamInt(q, QStringLiteral("id"), FUserId);
    q.Open();
    // COUNT(*) gives a row even when nothing matches, so the field is read without an Eof test.
    return q.Fields(0).AsInteger() > 0;
}

bool TStoredSessionUser::HasPermission(const QString& AFunctionCode, const QString& ARight)
{
    TUser u;
    if (!LoadUser(u))
        return false;
    // ARight is text, so it is matched against the code of each permission value; an unknown code
    // ends in False.
    for (int i = 0; i < UserPermissionCount; ++i) {
        const auto right = static_cast<TUserPermission>(i);
        if (PermissionCode(right) == ARight) {
            // Must come before the check, as rights from roles depend on the company.
            TUserRepository(FConnection).ApplyCompany(u, FCompanyId);
            return u.HasPermission(AFunctionCode, right);
        }
    }
    return false;
}

bool TStoredSessionUser::CanAccessCompany(qint32 ACompanyId)
{
    TUser u;
    return LoadUser(u) && u.IsActive && u.CanAccessCompany(ACompanyId);
}

void SetAppUser(TDbConnection* AConnection, const TUser& AUser)
{
    if (!AConnection || AUser.Id <= 0) {
        SetSessionUser(nullptr);
        return;
    }
    SetSessionUser(std::make_shared<TStoredSessionUser>(AConnection, AUser.Id, AUser.Login));
}

QString AppUserLogin()
{
    const auto user = SessionUser();
    return user ? user->Login() : QString();
}

bool AppUserIsAdmin()
{
    const auto user = SessionUser();
    return user && user->IsAdmin();
}

void RunAsProvenUser(TDbConnection* AConnection, qint32 AUserId, const QString& ALogin, const std::function<void()>& AWork)
{
    TSessionUserScope proven(std::make_shared<TStoredSessionUser>(AConnection, AUserId, ALogin));
    AWork();
}
