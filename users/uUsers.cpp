/*
 * Holds the rules for users, roles and rights in memory, with no database access. Program
 * functions are registered with the rights they offer; a user's own grants and those of his active
 * roles are tables keyed by function code, and PermissionsFor combines them with what the function
 * offers. ApplyRoles has to run before PermissionsFor can see role grants, and again when the
 * company or the roles change. Validation works on normalized copies and reports the first problem
 * it meets.
 */
#include "users/uUsers.h"

#include "users/uPasswordHash.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {

// The limits are compared with QString::size(), which counts UTF-16 units, after the text has been
// normalized, so spaces that normalizing removes do not count.
constexpr int UsersMaxFunctionCode = 50;
constexpr int UsersMaxLogin = 50;
constexpr int UsersMaxFullName = 100;
constexpr int UsersMaxEmail = 100;
constexpr int UsersMaxNotes = 1000;
constexpr int UsersMaxRoleName = 100;
constexpr int UsersMaxRoleDescription = 500;

bool UsersIsSpaceOrControl(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// Trim as the program's runtime does: every character up to and including the space.
QString UsersTrimLow(const QString& s)
{
    // Unlike QString::trimmed this takes off all characters below the space but leaves a no-break
    // space (U+00A0), which lies above 0x20. In a login such a space is then caught by
    // ContainsWhitespace.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20) ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

QString UsersAsciiUpper(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
    return r;
}

bool UsersSameCode(const QString& a, const QString& b)
{
    // Both are normalized (ASCII upper case); comparing ASCII case-insensitively keeps non-ASCII exact.
    return UsersAsciiUpper(a) == UsersAsciiUpper(b);
}

[[noreturn]] void UsersRaiseRange(int AIndex, const QString& AListName, int ACount)
{
    throw ERangeError(QStringLiteral("Indeks %1 poza zakresem tablicy %2 (0..%3).")
                          .arg(AIndex)
                          .arg(AListName)
                          .arg(ACount - 1));
}

// A local static is built at the first call, so functions can also be registered while the globals
// of other units are still being constructed.
QList<TAppFunction>& UsersRegistry()
{
    static QList<TAppFunction> registry;
    return registry;
}

// A rough test: the first @ must be neither the first nor the last character, and no white space
// may occur. a@b passes; @b, a@ and ab do not.
bool UsersEmailMalformed(const QString& AEmail)
{
    const qsizetype at = AEmail.indexOf(QLatin1Char('@'));
    if (at < 0 || at == 0 || at == AEmail.size() - 1) return true;
    return ContainsWhitespace(AEmail);
}

} // namespace

// ---- rights ----

QString PermissionCaption(TUserPermission ARight)
{
    switch (ARight) {
    case upView: return QStringLiteral("Podgląd");
    case upAdd: return QStringLiteral("Dodawanie");
    case upEdit: return QStringLiteral("Edycja");
    case upDelete: return QStringLiteral("Kasowanie");
    case upPrint: return QStringLiteral("Wydruk");
    case upSend: return QStringLiteral("Wysyłka");
    case upReceive: return QStringLiteral("Pobieranie");
    }
    return {};
}

// These codes are data, not captions: GrantedRights writes them after the colon and
// SessionHasRight hands them on, so a changed code has to reach both sides of the comparison.
QString PermissionCode(TUserPermission ARight)
{
    switch (ARight) {
    case upView: return QStringLiteral("podglad");
    case upAdd: return QStringLiteral("dodawanie");
    case upEdit: return QStringLiteral("edycja");
    case upDelete: return QStringLiteral("kasowanie");
    case upPrint: return QStringLiteral("wydruk");
    case upSend: return QStringLiteral("wysylanie");
    case upReceive: return QStringLiteral("pobieranie");
    }
    return {};
}

QString NoPermissionMessage(TUserPermission ARight)
{
    return QStringLiteral("Brak uprawnienia „%1” do tej funkcji - nadaje je administrator w oknie użytkownika "
                          "(zakładka „Uprawnienia”) albo w roli.")
        .arg(PermissionCaption(ARight));
}

// Any right implies viewing: {upEdit} becomes {upView, upEdit}. An empty set stays empty,
// otherwise taking away the last right would still leave upView.
TUserPermissions NormalizePermissions(TUserPermissions APermissions)
{
    if (!APermissions.IsEmpty()) APermissions.Include(upView);
    return APermissions;
}

bool PermissionsEmpty(TUserPermissions APermissions)
{
    return APermissions.IsEmpty();
}

QString PermissionsText(TUserPermissions APermissions)
{
    if (APermissions.IsEmpty()) return QStringLiteral("brak");
    QStringList parts;
    const QLocale locale;
    for (int i = 0; i < UserPermissionCount; ++i) {
        const auto r = static_cast<TUserPermission>(i);
        if (APermissions.Contains(r)) parts << locale.toLower(PermissionCaption(r));
    }
    return parts.join(QStringLiteral(", "));
}

QStringList PermissionCodes(TUserPermissions ARights)
{
    QStringList codes;
    // Walks the numeric values from 0, so the codes come out in enum order. TUserPermission has to
    // stay without gaps and UserPermissionCount has to match it.
    for (int i = 0; i < UserPermissionCount; ++i)
        if (ARights.Contains(static_cast<TUserPermission>(i)))
            codes << PermissionCode(static_cast<TUserPermission>(i));
    return codes;
}

// FAKTURY with {upView, upEdit} gives FAKTURY:podglad and FAKTURY:edycja. The function code is
// used as passed, without normalizing.
QStringList GrantedRights(const QString& AFunctionCode, TUserPermissions ARights)
{
    QStringList granted;
    for (const QString& code : PermissionCodes(ARights))
        granted << AFunctionCode + u':' + code;
    return granted;
}

bool SessionHasRight(const QString& AFunctionCode, TUserPermissions ARights)
{
    return SessionHasRight(AFunctionCode, PermissionCodes(ARights));
}

// ---- registry ----

QString NormalizeFunctionCode(const QString& ACode)
{
    return UsersAsciiUpper(UsersTrimLow(ACode));
}

// The checks work on the normalized code, so surrounding spaces neither count towards the limit
// nor make it fail. Registering a code again replaces the entry in its place and keeps the order
// of the list.
void RegisterAppFunction(const QString& ACode, const QString& ACaption, const QString& AGroup, TUserPermissions AAvailable)
{
    const QString code = NormalizeFunctionCode(ACode);
    if (code.isEmpty()) throw EArgumentException(QStringLiteral("Kod funkcji programu nie może być pusty."));
    if (code.size() > UsersMaxFunctionCode)
        throw EArgumentException(QStringLiteral("Kod funkcji programu \"%1\" jest dłuższy niż %2 znaków.")
                                     .arg(code)
                                     .arg(UsersMaxFunctionCode));
    if (ContainsWhitespace(code))
        throw EArgumentException(QStringLiteral("Kod funkcji programu \"%1\" nie może zawierać spacji.").arg(code));
    TAppFunction entry;
    entry.Code = code;
    entry.Caption = UsersTrimLow(ACaption);
    if (entry.Caption.isEmpty()) entry.Caption = code;
    entry.Group = UsersTrimLow(AGroup);
    entry.Available = NormalizePermissions(AAvailable);
    auto& registry = UsersRegistry();
    const int i = IndexOfAppFunction(registry, code);
    if (i >= 0)
        registry[i] = entry;
    else
        registry.append(entry);
}

QList<TAppFunction> GetAppFunctions()
{
    return UsersRegistry();
}

bool FindAppFunction(const QString& ACode, TAppFunction& AFunction)
{
    const auto& registry = UsersRegistry();
    const int i = IndexOfAppFunction(registry, ACode);
    AFunction = i >= 0 ? registry.at(i) : TAppFunction{};
    return i >= 0;
}

bool IsAppFunctionRegistered(const QString& ACode)
{
    return IndexOfAppFunction(UsersRegistry(), ACode) >= 0;
}

// An unregistered code offers five basic rights, without upSend and upReceive. PermissionsFor cuts
// grants down to this set, so those two have no effect until a function is registered with them,
// even for an administrator.
TUserPermissions AvailablePermissions(const QString& ACode)
{
    TAppFunction f;
    if (FindAppFunction(ACode, f)) return f.Available;
    return {upView, upAdd, upEdit, upDelete, upPrint};
}

// Only ACode is normalized here. Entries are expected to hold normalized codes, as
// RegisterAppFunction stores them; IndexOfFunctionPermission normalizes both sides because
// AddFunctionPermission can put raw codes into a grant table.
int IndexOfAppFunction(const QList<TAppFunction>& AFunctions, const QString& ACode)
{
    const QString code = NormalizeFunctionCode(ACode);
    for (int i = 0; i < AFunctions.size(); ++i)
        if (UsersSameCode(AFunctions.at(i).Code, code)) return i;
    return -1;
}

int AppFunctionCount(const QList<TAppFunction>& AFunctions)
{
    return static_cast<int>(AFunctions.size());
}

// ---- grant tables ----

int IndexOfFunctionPermission(const TFunctionPermissions& ATable, const QString& ACode)
{
    const QString code = NormalizeFunctionCode(ACode);
    for (int i = 0; i < ATable.size(); ++i)
        if (UsersSameCode(NormalizeFunctionCode(ATable.at(i).FunctionCode), code)) return i;
    return -1;
}

TUserPermissions GetFunctionPermissions(const TFunctionPermissions& ATable, const QString& ACode)
{
    const int i = IndexOfFunctionPermission(ATable, ACode);
    return i >= 0 ? ATable.at(i).Permissions : TUserPermissions{};
}

// Replaces the grant of one function. An empty set removes the entry instead of storing it, so
// having no rights is expressed by absence, which GetFunctionPermissions reads back as an empty
// set.
void SetFunctionPermissions(TFunctionPermissions& ATable, const QString& ACode, TUserPermissions APermissions)
{
    const TUserPermissions set = NormalizePermissions(APermissions);
    const QString code = NormalizeFunctionCode(ACode);
    const int i = IndexOfFunctionPermission(ATable, code);
    if (set.IsEmpty()) {
        if (i >= 0) ATable.removeAt(i);
        return;
    }
    if (i >= 0)
        ATable[i] = {code, set};
    else
        ATable.append({code, set});
}

TFunctionPermissions NormalizeFunctionPermissions(const TFunctionPermissions& ATable)
{
    TFunctionPermissions result;
    for (const TFunctionPermission& e : ATable) {
        const QString code = NormalizeFunctionCode(e.FunctionCode);
        if (code.isEmpty()) continue;
        // The union with what is already in the result merges duplicates: " fak " with {upView}
        // and "FAK" with {upEdit} become one entry FAK with {upView, upEdit}. Entries with no
        // rights disappear.
        SetFunctionPermissions(result, code, GetFunctionPermissions(result, code) | e.Permissions);
    }
    return result;
}

int FunctionPermissionCount(const TFunctionPermissions& ATable)
{
    return static_cast<int>(ATable.size());
}

// Appends without looking for the code. A duplicate stays hidden from GetFunctionPermissions,
// which takes the first match, until NormalizeFunctionPermissions merges the two.
void AddFunctionPermission(TFunctionPermissions& ATable, const TFunctionPermission& AEntry)
{
    ATable.append(AEntry);
}

void DeleteFunctionPermission(TFunctionPermissions& ATable, int AIndex)
{
    if (AIndex < 0 || AIndex >= ATable.size())
        UsersRaiseRange(AIndex, QStringLiteral("uprawnień"), static_cast<int>(ATable.size()));
    ATable.removeAt(AIndex);
}

// ---- ids and company roles ----

int RoleIdCount(const TUserRoleIds& AIds)
{
    return static_cast<int>(AIds.size());
}

void AddRoleId(TUserRoleIds& AIds, qint32 AId)
{
    AIds.append(AId);
}

void DeleteRoleId(TUserRoleIds& AIds, int AIndex)
{
    if (AIndex < 0 || AIndex >= AIds.size()) UsersRaiseRange(AIndex, QStringLiteral("ról"), static_cast<int>(AIds.size()));
    AIds.removeAt(AIndex);
}

bool ContainsRoleId(const TUserRoleIds& AIds, qint32 AId)
{
    return AIds.contains(AId);
}

TUserRoleIds NormalizeIds(const TUserRoleIds& AIds)
{
    TUserRoleIds r;
    for (qint32 id : AIds)
        if (id >= 1) r.append(id);
    // std::unique removes only equal neighbours, so the sort has to come first: {3, 0, 1, 3} loses
    // the 0, becomes {1, 3, 3} and ends as {1, 3}.
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

int CompanyRoleCount(const TUserCompanyRoles& ARoles)
{
    return static_cast<int>(ARoles.size());
}

void AddCompanyRole(TUserCompanyRoles& ARoles, const TUserCompanyRole& ARole)
{
    ARoles.append(ARole);
}

bool ContainsCompanyRole(const TUserCompanyRoles& ARoles, qint32 ACompanyId, qint32 ARoleId)
{
    return ARoles.contains(TUserCompanyRole{ACompanyId, ARoleId});
}

TUserRoleIds CompanyRoleIds(const TUserCompanyRoles& ARoles, qint32 ACompanyId)
{
    TUserRoleIds ids;
    for (const TUserCompanyRole& r : ARoles)
        if (r.CompanyId == ACompanyId) ids.append(r.RoleId);
    return NormalizeIds(ids);
}

// Switching on ignores ids below 1 and a pair already present, so repeating the call changes
// nothing. Switching off takes out all copies, also those that AddCompanyRole appended twice.
void SetCompanyRole(TUserCompanyRoles& ARoles, qint32 ACompanyId, qint32 ARoleId, bool AOn)
{
    const TUserCompanyRole pair{ACompanyId, ARoleId};
    if (AOn) {
        if (ACompanyId < 1 || ARoleId < 1 || ARoles.contains(pair)) return;
        ARoles.append(pair);
    } else {
        ARoles.removeAll(pair);
    }
}

TUserCompanyRoles NormalizeCompanyRoles(const TUserCompanyRoles& ARoles)
{
    TUserCompanyRoles r;
    for (const TUserCompanyRole& p : ARoles)
        if (p.CompanyId >= 1 && p.RoleId >= 1) r.append(p);
    // Orders by company and then by role, which puts equal pairs side by side for std::unique:
    // (2,1), (1,5), (2,1) becomes (1,5), (2,1).
    std::sort(r.begin(), r.end(), [](const TUserCompanyRole& a, const TUserCompanyRole& b) {
        return a.CompanyId != b.CompanyId ? a.CompanyId < b.CompanyId : a.RoleId < b.RoleId;
    });
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

int CompanyInfoCount(const QList<TUserCompanyInfo>& ACompanies)
{
    return static_cast<int>(ACompanies.size());
}

void AddCompanyInfo(QList<TUserCompanyInfo>& ACompanies, const TUserCompanyInfo& ACompany)
{
    ACompanies.append(ACompany);
}

int IndexOfCompanyInfo(const QList<TUserCompanyInfo>& ACompanies, qint32 AId)
{
    for (int i = 0; i < ACompanies.size(); ++i)
        if (ACompanies.at(i).Id == AId) return i;
    return -1;
}

// An empty id list means no restriction, as in CanAccessCompany, and is not the same as no
// company. Names follow the order of ACompanies, and an id with no company there is left out.
QString CompanyNamesText(const QList<TUserCompanyInfo>& ACompanies, const TUserRoleIds& ACompanyIds)
{
    if (ACompanyIds.isEmpty()) return QStringLiteral("wszystkie");
    QStringList names;
    for (const TUserCompanyInfo& c : ACompanies)
        if (ACompanyIds.contains(c.Id)) names << c.Name;
    return names.join(QStringLiteral(", "));
}

// ---- users ----

void TUser::Clear()
{
    *this = TUser{};
    IsActive = true;
}

// Returns a cleaned copy and leaves the user as he was. A window scale other than 100, 125 or 150
// becomes 0. ValidateUser judges such a copy, so its limits hold for the normalized text and not
// for the raw one.
TUser TUser::Normalized() const
{
    TUser u = *this;
    u.Login = UsersTrimLow(Login);
    u.Email = UsersTrimLow(Email);
    u.PasswordHash = UsersTrimLow(PasswordHash);
    u.Notes = UsersTrimLow(Notes);
    u.FullName = NormalizeSpaces(FullName);
    u.WindowScale = IsValidWindowScale(WindowScale) ? WindowScale : 0;
    u.Permissions = NormalizeFunctionPermissions(Permissions);
    u.RolePermissions = NormalizeFunctionPermissions(RolePermissions);
    u.RoleIds = NormalizeIds(RoleIds);
    u.CompanyIds = NormalizeIds(CompanyIds);
    u.CompanyRoles = NormalizeCompanyRoles(CompanyRoles);
    return u;
}

// Throws before PasswordHash is touched, so a password that breaks the rules leaves the old one in
// force.
void TUser::SetPassword(const QString& APassword)
{
    QString message;
    if (!ValidatePasswordRules(APassword, message)) throw EArgumentException(message);
    PasswordHash = HashPassword(APassword);
}

bool TUser::CheckPassword(const QString& APassword) const
{
    return VerifyPassword(APassword, PasswordHash);
}

bool TUser::HasPassword() const
{
    return IsPasswordHashValid(PasswordHash);
}

TUserPermissions TUser::PermissionsFor(const QString& AFunctionCode) const
{
    // Comes before the administrator test, so a deactivated administrator has no rights either.
    if (!IsActive) return {};
    const TUserPermissions offered = AvailablePermissions(AFunctionCode);
    if (IsAdmin) return offered;
    // Own {upEdit} and role {upPrint} join to {upEdit, upPrint}, normalizing adds upView, and a
    // function offering {upView, upPrint} leaves {upView, upPrint}. RolePermissions holds what the
    // last ApplyRoles call put there.
    const TUserPermissions granted =
        GetFunctionPermissions(Permissions, AFunctionCode) | GetFunctionPermissions(RolePermissions, AFunctionCode);
    const TUserPermissions result = NormalizePermissions(granted) & offered;
    if (!result.Contains(upView)) return {};
    return result;
}

bool TUser::HasPermission(const QString& AFunctionCode, TUserPermission ARight) const
{
    return PermissionsFor(AFunctionCode).Contains(ARight);
}

// Company 0 is open to every user, and so is any company while CompanyIds is empty. Taking the
// last company off the list therefore widens the access instead of closing it.
bool TUser::CanAccessCompany(qint32 ACompanyId) const
{
    return IsAdmin || ACompanyId == 0 || CompanyIds.isEmpty() || CompanyIds.contains(ACompanyId);
}

// With RoleIds {2} and company roles (5,3) and (6,4), company 5 gives {2, 3}. Company 0 gives the
// general roles only.
TUserRoleIds TUser::EffectiveRoleIds(qint32 ACompanyId) const
{
    TUserRoleIds ids = RoleIds;
    if (ACompanyId != 0) ids += CompanyRoleIds(CompanyRoles, ACompanyId);
    return NormalizeIds(ids);
}

// Replaces the earlier role grants, so nothing from the previous company survives.
// PermissionsCompanyId records for which company the stored grants hold.
void TUser::ApplyRoles(qint32 ACompanyId, const TUserRoles& ARoles)
{
    RolePermissions = RolePermissionsFor(ARoles, EffectiveRoleIds(ACompanyId));
    PermissionsCompanyId = ACompanyId;
}

QString TUser::DisplayName() const
{
    const QString n = NormalizeSpaces(FullName);
    const QString l = UsersTrimLow(Login);
    if (!n.isEmpty() && !l.isEmpty()) return QStringLiteral("%1 (%2)").arg(n, l);
    if (!n.isEmpty()) return n;
    return l;
}

int UserListCount(const TUsers& AUsers)
{
    return static_cast<int>(AUsers.size());
}

void AppendUser(TUsers& AUsers, const TUser& AUser)
{
    AUsers.append(AUser);
}

int IndexOfUser(const TUsers& AUsers, qint32 AId)
{
    for (int i = 0; i < AUsers.size(); ++i)
        if (AUsers.at(i).Id == AId) return i;
    return -1;
}

bool IsValidWindowScale(qint32 AScale)
{
    return AScale == 100 || AScale == 125 || AScale == 150;
}

// ---- roles ----

void TUserRole::Clear()
{
    *this = TUserRole{};
    IsActive = true;
}

TUserRole TUserRole::Normalized() const
{
    TUserRole r = *this;
    r.Name = NormalizeSpaces(Name);
    r.Description = UsersTrimLow(Description);
    r.Permissions = NormalizeFunctionPermissions(Permissions);
    return r;
}

int RoleListCount(const TUserRoles& ARoles)
{
    return static_cast<int>(ARoles.size());
}

void AppendRole(TUserRoles& ARoles, const TUserRole& ARole)
{
    ARoles.append(ARole);
}

int IndexOfRole(const TUserRoles& ARoles, qint32 AId)
{
    for (int i = 0; i < ARoles.size(); ++i)
        if (ARoles.at(i).Id == AId) return i;
    return -1;
}

// Names match as CompareUserText sees them, without regard to case and after spaces are collapsed,
// so " Sales  team" finds "sales team". The first match wins.
int IndexOfRoleName(const TUserRoles& ARoles, const QString& AName)
{
    const QString name = NormalizeSpaces(AName);
    for (int i = 0; i < ARoles.size(); ++i)
        if (CompareUserText(NormalizeSpaces(ARoles.at(i).Name), name) == 0) return i;
    return -1;
}

// Rights of several roles add up: {upView} from one and {upView, upEdit} from another give
// {upView, upEdit}. Inactive roles add nothing, though RoleNamesText still lists them with a mark.
// Ids without a role are ignored.
TFunctionPermissions RolePermissionsFor(const TUserRoles& ARoles, const TUserRoleIds& ARoleIds)
{
    TFunctionPermissions table;
    for (const TUserRole& role : ARoles) {
        if (!role.IsActive || !ARoleIds.contains(role.Id)) continue;
        for (const TFunctionPermission& e : role.Permissions)
            SetFunctionPermissions(table, e.FunctionCode, GetFunctionPermissions(table, e.FunctionCode) | e.Permissions);
    }
    return table;
}

QString RoleNamesText(const TUserRoles& ARoles, const TUserRoleIds& ARoleIds)
{
    QStringList names;
    for (const TUserRole& r : ARoles) {
        if (!ARoleIds.contains(r.Id)) continue;
        names << (r.IsActive ? r.Name : r.Name + QStringLiteral(" (nieaktywna)"));
    }
    return names.join(QStringLiteral(", "));
}

// ---- validation ----

TUserValidationResult ValidateLogin(const QString& ALogin)
{
    const QString login = UsersTrimLow(ALogin);
    if (login.isEmpty()) return TUserValidationResult::Create(ufLogin, QStringLiteral("Podaj login użytkownika."));
    if (login.size() > UsersMaxLogin)
        return TUserValidationResult::Create(ufLogin, QStringLiteral("Login może mieć najwyżej %1 znaków.").arg(UsersMaxLogin));
    // The login is already trimmed, so this finds white space inside it and the kinds that
    // trimming leaves, such as a no-break space.
    if (ContainsWhitespace(login))
        return TUserValidationResult::Create(ufLogin, QStringLiteral("Login nie może zawierać spacji."));
    return {};
}

TUserValidationResult ValidatePasswordConfirmation(const QString& APassword, const QString& ARepetition)
{
    QString message;
    if (!ValidatePasswordRules(APassword, message)) return TUserValidationResult::Create(ufPassword, message);
    if (APassword != ARepetition)
        return TUserValidationResult::Create(ufPasswordConfirm, QStringLiteral("Powtórzone hasło różni się od hasła."));
    return {};
}

TUserValidationResult ValidateUser(const TUser& AUser)
{
    // Stops at the first problem, in the order of the tests, and an empty result means none. Only
    // the user's own grants are tested for code length; RolePermissions is computed from the
    // roles, whose codes ValidateRole tests.
    const TUser u = AUser.Normalized();
    const TUserValidationResult login = ValidateLogin(u.Login);
    if (login.HasError()) return login;
    if (!u.HasPassword()) return TUserValidationResult::Create(ufPassword, QStringLiteral("Ustaw hasło użytkownika."));
    if (u.FullName.size() > UsersMaxFullName)
        return TUserValidationResult::Create(
            ufFullName, QStringLiteral("Imię i nazwisko może mieć najwyżej %1 znaków.").arg(UsersMaxFullName));
    if (u.Email.size() > UsersMaxEmail)
        return TUserValidationResult::Create(ufEmail,
                                             QStringLiteral("Adres e-mail może mieć najwyżej %1 znaków.").arg(UsersMaxEmail));
    if (!u.Email.isEmpty() && UsersEmailMalformed(u.Email))
        return TUserValidationResult::Create(ufEmail, QStringLiteral("Nieprawidłowy adres e-mail."));
    if (u.Notes.size() > UsersMaxNotes)
        return TUserValidationResult::Create(ufNotes, QStringLiteral("Uwagi mogą mieć najwyżej %1 znaków.").arg(UsersMaxNotes));
    for (const TFunctionPermission& e : u.Permissions)
        if (e.FunctionCode.size() > UsersMaxFunctionCode)
            return TUserValidationResult::Create(
                ufPermissions,
                QStringLiteral("Kod funkcji \"%1\" jest dłuższy niż %2 znaków.").arg(e.FunctionCode).arg(UsersMaxFunctionCode));
    return {};
}

QString ValidateRole(const TUserRole& ARole)
{
    const TUserRole r = ARole.Normalized();
    if (r.Name.isEmpty()) return QStringLiteral("Podaj nazwę roli.");
    if (r.Name.size() > UsersMaxRoleName) return QStringLiteral("Nazwa roli może mieć najwyżej %1 znaków.").arg(UsersMaxRoleName);
    if (r.Description.size() > UsersMaxRoleDescription)
        return QStringLiteral("Opis roli może mieć najwyżej %1 znaków.").arg(UsersMaxRoleDescription);
    for (const TFunctionPermission& e : r.Permissions)
        if (e.FunctionCode.size() > UsersMaxFunctionCode)
            return QStringLiteral("Kod funkcji \"%1\" jest dłuższy niż %2 znaków.").arg(e.FunctionCode).arg(UsersMaxFunctionCode);
    return {};
}

// ---- text helpers ----

QString NormalizeSpaces(const QString& AText)
{
    QString r;
    r.reserve(AText.size());
    bool pendingSpace = false;
    for (QChar c : AText) {
        if (UsersIsSpaceOrControl(c)) {
            // A gap is only remembered here and written before the next kept character. Leading
            // gaps are dropped because r is still empty, trailing ones because nothing follows: "
            // Jan   Kowalski " gives "Jan Kowalski".
            pendingSpace = !r.isEmpty();
            continue;
        }
        if (pendingSpace) r += QLatin1Char(' ');
        pendingSpace = false;
        r += c;
    }
    return r;
}

bool ContainsWhitespace(const QString& AText)
{
    return std::any_of(AText.begin(), AText.end(), UsersIsSpaceOrControl);
}

int CompareUserText(const QString& A, const QString& B)
{
    // The collator follows the default locale, so order and equality of accented letters can
    // differ between computers with other settings. Function codes are compared by UsersSameCode
    // instead, which uses no locale.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(A, B);
}
