/*
 * Models who may do what in the program as small value records plus free functions over lists of
 * them. A right is one bit in a byte-sized set, a grant table pairs function codes with such sets,
 * and both users and roles carry a table. A user record holds role ids, not the roles themselves,
 * so working out role-based rights needs the caller to supply the role list. Session checks take
 * the same sets, turn them into code strings with PermissionCodes and pass those on to the
 * string-based check. Validation hands back a result to inspect instead of raising.
 */
#pragma once
// Users, roles, rights per program function and the process-wide registry of program functions.
// Plain value records and free functions; no storage (that is TUserRepository).

#include "db/uSessionUser.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <cstdint>

ARDENO_DECLARE_EXCEPTION(EUserError, Exception);

// The ordinal is the bit number in TUserPermissions and the order of listing everywhere.
enum class TUserPermission { upView, upAdd, upEdit, upDelete, upPrint, upSend, upReceive };
using enum TUserPermission;
// Must equal the number of TUserPermission values: Bit() ignores ordinals at or above it, and the
// mask 0x7F in FromBits covers the same seven bits. An eighth right means changing the enum, this
// count and the mask together; a ninth would no longer fit the byte.
inline constexpr int UserPermissionCount = 7;

// A set of rights (bit n = right with ordinal n).
class TUserPermissions {
public:
    constexpr TUserPermissions() = default;
    // Not explicit, so a braced list converts to a set wherever one is expected. Repeated rights
    // do no harm because each is OR-ed in: {upView, upEdit, upView} gives 1 | 4 = 5.
    constexpr TUserPermissions(std::initializer_list<TUserPermission> ARights)
    {
        for (TUserPermission r : ARights) Include(r);
    }
    static constexpr TUserPermissions FromBits(std::uint8_t ABits)
    {
        TUserPermissions s;
        // Drops the bit that belongs to no right, so 0xFF becomes 0x7F. IsEmpty and the comparison
        // look at the whole byte and rely on that bit staying zero.
        s.FBits = static_cast<std::uint8_t>(ABits & 0x7F);
        return s;
    }
    constexpr std::uint8_t Bits() const { return FBits; }
    constexpr bool Contains(TUserPermission ARight) const { return (FBits & Bit(ARight)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr void Include(TUserPermission ARight) { FBits = static_cast<std::uint8_t>(FBits | Bit(ARight)); }
    // The complement is computed as an int, hence the cast back to a byte. Excluding upView from 5
    // leaves 4; an ordinal out of range has mask 0 and leaves the set as it was.
    constexpr void Exclude(TUserPermission ARight) { FBits = static_cast<std::uint8_t>(FBits & ~Bit(ARight)); }
    constexpr TUserPermissions operator|(TUserPermissions AOther) const { return FromBits(FBits | AOther.FBits); }
    constexpr TUserPermissions operator&(TUserPermissions AOther) const { return FromBits(FBits & AOther.FBits); }
    constexpr bool operator==(const TUserPermissions&) const = default;

private:
    static constexpr std::uint8_t Bit(TUserPermission ARight)
    {
        const int n = static_cast<int>(ARight);
        // An ordinal outside 0..6 gives an empty mask, so Include and Exclude do nothing and
        // Contains answers false. The range test also keeps the shift count valid. Example:
        // upPrint has ordinal 4 and gives 16.
        return (n >= 0 && n < UserPermissionCount) ? static_cast<std::uint8_t>(1u << n) : 0;
    }
    std::uint8_t FBits = 0;
};

struct TAppFunction {
    QString Code;
    QString Caption;
    QString Group;
    TUserPermissions Available;
};

struct TFunctionPermission {
    QString FunctionCode;
    TUserPermissions Permissions;
    // Compares the code with its exact letter case, and lists of entries compare in order. Two
    // tables with the same grants in a different order are therefore unequal.
    bool operator==(const TFunctionPermission&) const = default;
};
using TFunctionPermissions = QList<TFunctionPermission>;

using TUserRoleIds = QList<qint32>;

struct TUserCompanyRole {
    qint32 CompanyId = 0;
    qint32 RoleId = 0;
    bool operator==(const TUserCompanyRole&) const = default;
};
using TUserCompanyRoles = QList<TUserCompanyRole>;

struct TUserCompanyInfo {
    qint32 Id = 0;
    QString Name;
    QString Identity;
};

struct TUserRole {
    qint32 Id = 0;
    QString Name;
    QString Description;
    bool IsActive = true;
    TFunctionPermissions Permissions;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;

    void Clear();
    // Returns a copy and leaves this record unchanged, so the result must be used.
    TUserRole Normalized() const;
};
using TUserRoles = QList<TUserRole>;

struct TUser {
    qint32 Id = 0;
    QString Login;
    QString FullName;
    QString Email;
    QString PasswordHash;
    bool IsAdmin = false;
    bool IsActive = true;
    bool MustChangePassword = false;
    QString Notes;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;
    TDateTime LastLoginAt = 0;
    TDateTime PreviousLoginAt = 0; // memory only, filled at sign-in
    qint32 WindowScale = 0;
    // Kept apart from RolePermissions, so rights given to the user directly are not mixed with
    // those that come from roles.
    TFunctionPermissions Permissions;
    TUserRoleIds RoleIds;
    TFunctionPermissions RolePermissions; // derived from the active roles for PermissionsCompanyId
    TUserRoleIds CompanyIds;              // empty = all companies
    TUserCompanyRoles CompanyRoles;
    // Belongs together with RolePermissions: changing one without the other leaves a table that
    // describes a different company.
    qint32 PermissionsCompanyId = 0;

    void Clear();
    TUser Normalized() const;
    void SetPassword(const QString& APassword);
    bool CheckPassword(const QString& APassword) const;
    bool HasPassword() const;
    TUserPermissions PermissionsFor(const QString& AFunctionCode) const;
    bool HasPermission(const QString& AFunctionCode, TUserPermission ARight) const;
    bool CanAccessCompany(qint32 ACompanyId) const;
    TUserRoleIds EffectiveRoleIds(qint32 ACompanyId) const;
    // The record stores only ids, so the roles behind them have to be passed in. Unlike
    // Normalized(), this is a non-const member that works on the record itself.
    void ApplyRoles(qint32 ACompanyId, const TUserRoles& ARoles);
    QString DisplayName() const;
};
using TUsers = QList<TUser>;

enum class TUserField { ufNone, ufLogin, ufPassword, ufPasswordConfirm, ufFullName, ufEmail, ufNotes, ufPermissions, ufCompanies };
using enum TUserField;

struct TUserValidationResult {
    TUserField Field = ufNone;
    QString Message;

    static TUserValidationResult Create(TUserField AField, const QString& AMessage) { return {AField, AMessage}; }
    // The message alone decides: a default result is a success, and so is one with a field set but
    // an empty message. A message with ufNone still counts as an error.
    bool HasError() const { return !Message.isEmpty(); }
};

// Rights and their texts.
QString PermissionCaption(TUserPermission ARight);
QString PermissionCode(TUserPermission ARight);
QString NoPermissionMessage(TUserPermission ARight);
TUserPermissions NormalizePermissions(TUserPermissions APermissions);
bool PermissionsEmpty(TUserPermissions APermissions);
QString PermissionsText(TUserPermissions APermissions);
QStringList PermissionCodes(TUserPermissions ARights);

// The session user's rights by TUserPermission, through the one check of db/uSessionUser.h.
bool SessionHasRight(const QString& AFunctionCode, TUserPermissions ARights);
inline bool SessionHasRight(const QString& AFunctionCode, TUserPermission ARight)
{
    // The braces build a one-element set, which selects the overload for sets; passing ARight bare
    // would call this function again without end.
    return SessionHasRight(AFunctionCode, TUserPermissions{ARight});
}
template <class E = ESessionRights>
void RequireSessionRight(const QString& AFunctionCode, TUserPermissions ARights, const QString& AMessage)
{
    // PermissionCodes yields a QStringList, which does not convert to TUserPermissions, so this
    // reaches the string-based overload and does not recurse. E cannot be deduced from the
    // arguments and has to be named here to keep the caller's exception type.
    RequireSessionRight<E>(AFunctionCode, PermissionCodes(ARights), AMessage);
}
// One right, refused with its own message.
template <class E = ESessionRights>
void RequireSessionRight(const QString& AFunctionCode, TUserPermission ARight)
{
    // The code and the message are both taken from ARight, so the refusal text always matches the
    // right that was checked.
    RequireSessionRight<E>(AFunctionCode, PermissionCodes({ARight}), NoPermissionMessage(ARight));
}

// The rights ARights on the function as a caused write is granted them (TCausedWriteScope): "FUNCTION:right".
QStringList GrantedRights(const QString& AFunctionCode, TUserPermissions ARights);

// Program-function registry.
QString NormalizeFunctionCode(const QString& ACode);
void RegisterAppFunction(const QString& ACode, const QString& ACaption, const QString& AGroup, TUserPermissions AAvailable);
QList<TAppFunction> GetAppFunctions();
bool FindAppFunction(const QString& ACode, TAppFunction& AFunction);
bool IsAppFunctionRegistered(const QString& ACode);
TUserPermissions AvailablePermissions(const QString& ACode);
// The index applies to the list passed in. GetAppFunctions returns a list by value, so keep that
// one copy for both the search and the access.
int IndexOfAppFunction(const QList<TAppFunction>& AFunctions, const QString& ACode);
int AppFunctionCount(const QList<TAppFunction>& AFunctions);

// Grant tables.
int IndexOfFunctionPermission(const TFunctionPermissions& ATable, const QString& ACode);
TUserPermissions GetFunctionPermissions(const TFunctionPermissions& ATable, const QString& ACode);
// Works on the caller's table through a reference, while NormalizeFunctionPermissions returns a
// new table.
void SetFunctionPermissions(TFunctionPermissions& ATable, const QString& ACode, TUserPermissions APermissions);
TFunctionPermissions NormalizeFunctionPermissions(const TFunctionPermissions& ATable);
int FunctionPermissionCount(const TFunctionPermissions& ATable);
void AddFunctionPermission(TFunctionPermissions& ATable, const TFunctionPermission& AEntry);
void DeleteFunctionPermission(TFunctionPermissions& ATable, int AIndex);

// Ids and company roles.
int RoleIdCount(const TUserRoleIds& AIds);
void AddRoleId(TUserRoleIds& AIds, qint32 AId);
void DeleteRoleId(TUserRoleIds& AIds, int AIndex);
bool ContainsRoleId(const TUserRoleIds& AIds, qint32 AId);
TUserRoleIds NormalizeIds(const TUserRoleIds& AIds);
int CompanyRoleCount(const TUserCompanyRoles& ARoles);
void AddCompanyRole(TUserCompanyRoles& ARoles, const TUserCompanyRole& ARole);
bool ContainsCompanyRole(const TUserCompanyRoles& ARoles, qint32 ACompanyId, qint32 ARoleId);
TUserRoleIds CompanyRoleIds(const TUserCompanyRoles& ARoles, qint32 ACompanyId);
// Company first, role second: both are plain qint32, so swapped arguments compile without a
// warning.
void SetCompanyRole(TUserCompanyRoles& ARoles, qint32 ACompanyId, qint32 ARoleId, bool AOn);
TUserCompanyRoles NormalizeCompanyRoles(const TUserCompanyRoles& ARoles);
int CompanyInfoCount(const QList<TUserCompanyInfo>& ACompanies);
void AddCompanyInfo(QList<TUserCompanyInfo>& ACompanies, const TUserCompanyInfo& ACompany);
int IndexOfCompanyInfo(const QList<TUserCompanyInfo>& ACompanies, qint32 AId);
// TUserRoleIds is just a list of qint32 and carries company ids here, as in TUser::CompanyIds. The
// compiler will not notice role ids passed by mistake.
QString CompanyNamesText(const QList<TUserCompanyInfo>& ACompanies, const TUserRoleIds& ACompanyIds);

// Users.
int UserListCount(const TUsers& AUsers);
void AppendUser(TUsers& AUsers, const TUser& AUser);
int IndexOfUser(const TUsers& AUsers, qint32 AId);
bool IsValidWindowScale(qint32 AScale);

// Roles.
int RoleListCount(const TUserRoles& ARoles);
void AppendRole(TUserRoles& ARoles, const TUserRole& ARole);
int IndexOfRole(const TUserRoles& ARoles, qint32 AId);
int IndexOfRoleName(const TUserRoles& ARoles, const QString& AName);
TFunctionPermissions RolePermissionsFor(const TUserRoles& ARoles, const TUserRoleIds& ARoleIds);
QString RoleNamesText(const TUserRoles& ARoles, const TUserRoleIds& ARoleIds);

// Validation: results, never exceptions.
TUserValidationResult ValidateLogin(const QString& ALogin);
TUserValidationResult ValidatePasswordConfirmation(const QString& APassword, const QString& ARepetition);
// TUser holds only a password hash, so a typed password and its repetition have to go through
// ValidatePasswordConfirmation separately.
TUserValidationResult ValidateUser(const TUser& AUser);
QString ValidateRole(const TUserRole& ARole);

// Text helpers.
QString NormalizeSpaces(const QString& AText);
bool ContainsWhitespace(const QString& AText);

// Case-insensitive comparison in the user's locale (sorting of logins and role names).
int CompareUserText(const QString& A, const QString& B);
