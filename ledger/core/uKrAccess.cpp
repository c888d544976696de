/*
 * Ties the ledger's function codes to captions, offered rights and fields of TKrAccess through one
 * table. Registration and both snapshot builders walk that table, so a new row reaches all three.
 * The snapshots are plain copies that do not follow later changes of rights, while
 * RequireKrPermission puts its question to the session each time it is called.
 */
#include "ledger/core/uKrAccess.h"

#include "db/uSessionUser.h"
#include "ledger/core/uKr.h"

namespace {

struct TKrFunctionInfo {
    const QString* Code;
    const char* Caption;
    TUserPermissions Offered;
    // A pointer to member, so the loops can assign the right field without a branch for each
    // function. Two rows naming the same field would make the later one overwrite the earlier.
    TUserPermissions TKrAccess::*Field;
};

const TUserPermissions KrStandardRights{upView, upAdd, upEdit, upDelete, upPrint};

const TKrFunctionInfo KrFunctions[] = {
    {&KrFunctionAccounts, "Księgi rachunkowe - plan kont, lata obrotowe, schematy, ustawienia", KrStandardRights,
     &TKrAccess::Accounts},
    {&KrFunctionJournal, "Księgi rachunkowe - dokumenty księgowe i dekretacja", KrStandardRights, &TKrAccess::Journal},
    {&KrFunctionApprove, "Księgi rachunkowe - zatwierdzanie dokumentów i storno", {upView, upEdit}, &TKrAccess::Approve},
    {&KrFunctionReports, "Księgi rachunkowe - zestawienia", {upView, upPrint}, &TKrAccess::Reports},
    {&KrFunctionClosing, "Księgi rachunkowe - zamknięcie okresów i roku", {upView, upEdit}, &TKrAccess::Closing},
    {&KrFunctionStatements, "Księgi rachunkowe - sprawozdania finansowe", KrStandardRights, &TKrAccess::Statements},
    {&KrFunctionCit, "Księgi rachunkowe - CIT (zaliczki, zeznanie)", KrStandardRights | TUserPermissions{upSend},
     &TKrAccess::Cit},
    {&KrFunctionJpk, "Księgi rachunkowe - JPK_KR_PD i JPK_ST_KR", KrStandardRights | TUserPermissions{upSend},
     &TKrAccess::Jpk},
};

} // namespace

QString TKrAccess::AccountsDeniedText(TUserPermission APermission) const
{
    if (Accounts.Contains(APermission))
        return {};
    return QString::fromUtf8(
        "Tylko podgląd - zmiany wymagają prawa „Księgi rachunkowe - plan kont, lata obrotowe, schematy, ustawienia”.");
}

void RegisterKrFunctions(const QString& AGroup)
{
    if (IsAppFunctionRegistered(KrFunctionAccounts))
        return;
    for (const TKrFunctionInfo& f : KrFunctions)
        RegisterAppFunction(*f.Code, QString::fromUtf8(f.Caption), AGroup, f.Offered);
}

TKrAccess KrAccessForUser(const TUser& AUser)
{
    TKrAccess access;
    access.UserName = AUser.DisplayName();
    access.IsAdmin = AUser.IsAdmin;
    // Takes the sets as PermissionsFor returns them; the Offered column plays no part here.
    for (const TKrFunctionInfo& f : KrFunctions)
        access.*f.Field = AUser.PermissionsFor(*f.Code);
    return access;
}

TKrAccess KrAccessForSessionUser()
{
    TKrAccess access;
    const auto user = SessionUser();
    if (!user)
        return access;
    access.UserName = user->Login();
    access.IsAdmin = user->IsAdmin();
    for (const TKrFunctionInfo& f : KrFunctions) {
        const TUserPermissions offered = AvailablePermissions(*f.Code);
        TUserPermissions held;
        // Rights are tried one by one by casting 0 to UserPermissionCount - 1, which needs an enum
        // without gaps from zero. A right the function does not offer is left out even if the user
        // holds it.
        for (int i = 0; i < UserPermissionCount; ++i) {
            const auto right = static_cast<TUserPermission>(i);
            if (offered.Contains(right) && user->HasPermission(*f.Code, PermissionCode(right)))
                held.Include(right);
        }
        access.*f.Field = held;
    }
    return access;
}

void RequireKrPermission(const QString& AFunctionCode, TUserPermission APermission)
{
    RequireSessionRight<EKrError>(AFunctionCode, APermission);
}
