/*
 * Reads and writes program users, their roles and rights, and signs them in by password or by a
 * remembered token. A user is assembled in steps: the row itself, his own function rights, then
 * his role and company links, from which ApplyRoles works out the result. Writes go the other way:
 * the public methods check the session's rights, validate a normalized copy, and replace the row
 * and its dependent rows inside one transaction. A changed password or an inactive account also
 * drops the remembered logins. Login and name matching is done in the program with
 * CompareUserText, not by SQL, and one process-wide list of usage checks can veto the deletion of
 * a user.
 */
#include "users/uUserRepository.h"

#include "platform/rtl/SecretEnvironment.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "platform/crypto/Crypto.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "users/uPasswordHash.h"
#include "users/uUserSchema.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {

// UserRepoReadUser fetches these columns by name, so a field added there must be selected here.
// Callers append their own WHERE, so the text has to end right after the table name.
const QString UserRepoSelectUser = QStringLiteral(
    "SELECT id, login, imie_nazwisko, email, skrot_hasla, administrator, aktywny, wymagana_zmiana_hasla, uwagi, "
    "data_utworzenia, data_modyfikacji, data_ostatniego_logowania, skala_okien FROM uzytkownik");
const QString UserRepoSelectRole =
    QStringLiteral("SELECT id, nazwa, opis, aktywny, data_utworzenia, data_modyfikacji FROM rola");

// One list for the whole process, shared by all repository objects and built on first use, so
// registration does not depend on the order in which static objects are initialized. It is
// returned by reference because the register methods edit it in place.
QList<TUserUsageCheckItem>& UserRepoUsageChecks()
{
    static QList<TUserUsageCheckItem> checks;
    return checks;
}

// Cuts spaces and control characters up to U+0020 from both ends and keeps inner ones: a tab, "Jan
// Nowak" and a space give "Jan Nowak". A no-break space stays, unlike with QString::trimmed. For
// blank text b reaches e and the result is empty.
QString UserRepoTrim(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20) ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

// Folds just A-Z by adding 32 (65 becomes 97) and leaves letters such as "Ł" alone, so the result
// does not depend on the locale.
QString UserRepoAsciiLower(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
    return r;
}

// The station as the token keeps it: trimmed and cut to the column's 100 characters.
QString UserRepoStation(const QString& AStation)
{
    return UserRepoTrim(AStation).left(100);
}

// Permission codes double as column names. The order follows the enumeration, and SavePermissions
// builds its placeholders with the same loop, so column and value line up. The enumeration must
// therefore run from 0 without gaps.
QString UserRepoRightColumns()
{
    QStringList cols;
    for (int i = 0; i < UserPermissionCount; ++i) cols << PermissionCode(static_cast<TUserPermission>(i));
    return cols.join(QStringLiteral(", "));
}

bool UserRepoFlag(const TDbQuery& q, const char* AName)
{
    return q.FieldByName(QLatin1String(AName)).AsInteger() != 0;
}

void UserRepoBindText(TDbQuery& q, const char* AName, const QString& AValue)
{
    SetParamValue(q, QLatin1String(AName), QVariant(AValue));
}

void UserRepoBindInt(TDbQuery& q, const char* AName, qint32 AValue)
{
    SetParamValue(q, QLatin1String(AName), QVariant(AValue));
}

// Flags are written as exactly 1 or 0, because the queries filter with "aktywny = 1" and
// "administrator = 1".
void UserRepoBindFlag(TDbQuery& q, const char* AName, bool AValue)
{
    SetParamValue(q, QLatin1String(AName), QVariant(AValue ? 1 : 0));
}

void UserRepoBindDate(TDbQuery& q, const char* AName, TDateTime AValue)
{
    SetParamDate(q, QLatin1String(AName), AValue);
}

// Converts the current row only. Rights, roles and companies live in other tables, and the caller
// loads them afterwards with LoadPermissions and LoadUserLinks.
TUser UserRepoReadUser(const TDbQuery& q)
{
    TUser u;
    u.Clear();
    u.Id = q.FieldByName(QStringLiteral("id")).AsInteger();
    u.Login = q.FieldByName(QStringLiteral("login")).AsString();
    u.FullName = q.FieldByName(QStringLiteral("imie_nazwisko")).AsString();
    u.Email = q.FieldByName(QStringLiteral("email")).AsString();
    u.PasswordHash = q.FieldByName(QStringLiteral("skrot_hasla")).AsString();
    u.IsAdmin = UserRepoFlag(q, "administrator");
    u.IsActive = UserRepoFlag(q, "aktywny");
    u.MustChangePassword = UserRepoFlag(q, "wymagana_zmiana_hasla");
    u.Notes = q.FieldByName(QStringLiteral("uwagi")).AsString();
    u.CreatedAt = q.FieldByName(QStringLiteral("data_utworzenia")).AsDateTime();
    u.ModifiedAt = q.FieldByName(QStringLiteral("data_modyfikacji")).AsDateTime();
    u.LastLoginAt = q.FieldByName(QStringLiteral("data_ostatniego_logowania")).AsDateTime();
    const qint32 scale = q.FieldByName(QStringLiteral("skala_okien")).AsInteger();
    // A stored scale that is not a permitted one reads as 0, the same value SetWindowScale writes
    // for such input.
    u.WindowScale = IsValidWindowScale(scale) ? scale : 0;
    return u;
}

TUserRole UserRepoReadRole(const TDbQuery& q)
{
    TUserRole r;
    r.Clear();
    r.Id = q.FieldByName(QStringLiteral("id")).AsInteger();
    r.Name = q.FieldByName(QStringLiteral("nazwa")).AsString();
    r.Description = q.FieldByName(QStringLiteral("opis")).AsString();
    r.IsActive = UserRepoFlag(q, "aktywny");
    r.CreatedAt = q.FieldByName(QStringLiteral("data_utworzenia")).AsDateTime();
    r.ModifiedAt = q.FieldByName(QStringLiteral("data_modyfikacji")).AsDateTime();
    return r;
}

const QString UserRepoAdminOnly = QStringLiteral("Użytkowników, role i ich uprawnienia może zmieniać tylko administrator.");

// The session user may change his own record's password or scale; anyone else's only as an administrator;
// nobody signed in changes nothing (sign-in writes as the user who has just proved who he is).
void UserRepoRequireSelfOrAdmin(qint32 AUserId, const QString& AMessage)
{
    RequireSessionSelfOrAdmin(AUserId, AMessage);
}

// Working copies of documents a user left: unchanged ones (and the edit locks they hold) go with the
// user; one with unsaved changes keeps him from being deleted.
const QString UserRepoDraftTable = QStringLiteral("dokument_roboczy");

// A usage check in the form RegisterUsageCheck expects: empty text means nothing stands in the way
// of deletion. With 3 changed working copies the text ends in "(3)"; unchanged copies are not
// counted, since Delete removes them along with the user.
QString UserRepoDraftUsage(TDbConnection& AConnection, qint32 AUserId)
{
    // A database without this table has no working copies, and querying it would fail, so the
    // answer is "not used".
    if (!TableExists(AConnection, UserRepoDraftTable))
        return {};
    TDbQuery q(AConnection, QStringLiteral("SELECT COUNT(*) FROM dokument_roboczy WHERE id_uzytkownik = :id_uzytkownik AND zmieniony <> 0"));
    SetParamValue(q, QStringLiteral("id_uzytkownik"), QVariant(AUserId));
    q.Open();
    const int changed = q.Fields(0).AsInteger();
    return changed > 0 ? QStringLiteral("ma niezapisane zmiany w dokumentach w edycji (%1)").arg(changed) : QString();
}

} // namespace

// An unknown login and a wrong password share one message, so the text does not reveal which
// logins exist. A value outside the cases gives empty text.
QString LoginResultMessage(TLoginResult AResult)
{
    switch (AResult) {
    case lrSuccess: return QStringLiteral("Zalogowano.");
    case lrUnknownUser:
    case lrWrongPassword: return QStringLiteral("Nieprawidłowy login lub hasło.");
    case lrInactive: return QStringLiteral("Konto użytkownika jest nieaktywne. Skontaktuj się z administratorem.");
    case lrRememberExpired:
        return QStringLiteral("Zapamiętane logowanie wygasło albo zostało cofnięte - zaloguj się loginem i hasłem.");
    }
    return {};
}

// Each random byte becomes two hex digits, so 16 bytes give 32 characters and 32 bytes give 64.
QString RandomHex(int ACount)
{
    return QString::fromLatin1(CryptoRandomBytes(ACount).toHex());
}

// Hashes the UTF-8 text of the secret as handed out, not the bytes its hex digits stand for.
// Creation and checking of a token both go through here, so they stay consistent; a change would
// invalidate stored tokens.
QString TokenDigest(const QString& ASecret)
{
    return QString::fromLatin1(QCryptographicHash::hash(ASecret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A value set in the environment takes precedence over the built-in one. EnsureDefaultAdmin sets
// this password and NewPasswordRefusal rejects it as a new one, so both must obtain it from here.
QString AdminInitialPassword()
{
    const QString configured = QString::fromLocal8Bit(SecretEnvironmentValue(AdminInitialPasswordVariable));
    return configured.isEmpty() ? QStringLiteral("QWLRoxen") : configured;
}

// Returns the reason for refusal, or empty text when neither rule is broken. The comparison is
// exact, including letter case.
QString NewPasswordRefusal(const QString& APassword)
{
    if (APassword.isEmpty()) return QStringLiteral("Nowe hasło nie może być puste.");
    if (APassword == AdminInitialPassword()) return QStringLiteral("Nowe hasło nie może być hasłem początkowym programu.");
    return {};
}

// ---- construction and schema ----

TUserRepository::TUserRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    // The other methods dereference FConnection without checking it, so a null connection is
    // turned away here. The connection has to outlive the repository.
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium użytkowników wymaga połączenia z bazą danych."));
    RegisterUserMigrations();
    // The static initializer runs once per process, however many repositories are created. A check
    // that someone later unregisters is therefore not put back by the next constructor.
    static const bool draftsChecked = [] {
        RegisterUsageCheck(QStringLiteral("Wersje robocze dokumentów"), UserRepoDraftUsage);
        return true;
    }();
    Q_UNUSED(draftsChecked);
}

// Both tables are required, so a database that holds just the first one does not pass as ready.
bool TUserRepository::SchemaExists()
{
    return TableExists(*FConnection, QStringLiteral("uzytkownik"))
        && TableExists(*FConnection, QStringLiteral("uzytkownik_uprawnienie"));
}

void TUserRepository::CreateSchema()
{
    // The migrator reports failure through its result and a message; this turns it into
    // EUserError, so a caller cannot overlook it.
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, UserMigrationModule, error)) throw EUserError(error);
}

// ---- usage checks ----

void TUserRepository::RegisterUsageCheck(const QString& AName, TUserUsageCheck ACheck)
{
    // Names are compared without regard to ASCII case and stay unique: registering "FAKTURY" after
    // "Faktury" replaces the check but keeps the first name and position. A new name goes to the
    // end, and the order here is the order of the parts in UsageDescription.
    auto& checks = UserRepoUsageChecks();
    for (TUserUsageCheckItem& item : checks)
        if (UserRepoAsciiLower(item.Name) == UserRepoAsciiLower(AName)) {
            item.Check = std::move(ACheck);
            return;
        }
    checks.append({AName, std::move(ACheck)});
}

void TUserRepository::UnregisterUsageCheck(const QString& AName)
{
    auto& checks = UserRepoUsageChecks();
    for (qsizetype i = 0; i < checks.size(); ++i)
        if (UserRepoAsciiLower(checks.at(i).Name) == UserRepoAsciiLower(AName)) {
            // Leaving at once is enough, as registration keeps names unique. A name that is not in
            // the list changes nothing.
            checks.removeAt(i);
            return;
        }
}

// Runs the registered checks in order and joins their non-empty answers with "; ". Empty text
// means no check objects, which is what Delete waits for before it removes a user.
QString TUserRepository::UsageDescription(qint32 AUserId)
{
    QStringList parts;
    const auto checks = UserRepoUsageChecks(); // a check may (un)register others
    for (const TUserUsageCheckItem& item : checks) {
        // An entry registered without a callable is skipped instead of being invoked.
        if (!item.Check) continue;
        const QString text = item.Check(*FConnection, AUserId);
        if (!text.isEmpty()) parts << text;
    }
    return parts.join(QStringLiteral("; "));
}

// ---- reading ----

TFunctionPermissions TUserRepository::LoadPermissions(const QString& ATable, const QString& AKeyColumn, qint32 AId)
{
    // %3 is used twice, as column and as parameter name: for a role the condition reads "id_rola =
    // :id_rola". Table and column names go straight into the SQL text, so pass fixed names only;
    // the id is bound as a parameter.
    TDbQuery q(*FConnection, QStringLiteral("SELECT kod_funkcji, %1 FROM %2 WHERE %3 = :%3 ORDER BY kod_funkcji")
                                 .arg(UserRepoRightColumns(), ATable, AKeyColumn));
    SetParamValue(q, AKeyColumn, QVariant(AId));
    TFunctionPermissions result;
    for (q.Open(); !q.Eof(); q.Next()) {
        TFunctionPermission e;
        e.FunctionCode = q.FieldByName(QStringLiteral("kod_funkcji")).AsString();
        for (int i = 0; i < UserPermissionCount; ++i) {
            const auto right = static_cast<TUserPermission>(i);
            if (q.FieldByName(PermissionCode(right)).AsInteger() != 0) e.Permissions.Include(right);
        }
        // A row whose rights are all 0 grants nothing and is left out, so a function missing from
        // the result and one without rights look the same to callers.
        if (!e.Permissions.IsEmpty()) result.append(e);
    }
    return result;
}

// Needs AUser.Id to be set. Fills the three link lists from scratch, so it can be repeated on the
// same object without doubling entries. ARoles is passed in so that a caller loading many users
// reads the roles just once.
void TUserRepository::LoadUserLinks(TUser& AUser, const TUserRoles& ARoles)
{
    AUser.RoleIds.clear();
    AUser.CompanyIds.clear();
    AUser.CompanyRoles.clear();
    {
        // Each query sits in its own block, so it is destroyed before the next one opens on the
        // same connection.
        TDbQuery q(*FConnection,
                   QStringLiteral("SELECT id_rola FROM uzytkownik_rola WHERE id_uzytkownik = :id_uzytkownik ORDER BY id_rola"));
        UserRepoBindInt(q, "id_uzytkownik", AUser.Id);
        for (q.Open(); !q.Eof(); q.Next()) AUser.RoleIds.append(q.Fields(0).AsInteger());
    }
    {
        TDbQuery q(*FConnection,
                   QStringLiteral("SELECT id_firma FROM uzytkownik_firma WHERE id_uzytkownik = :id_uzytkownik ORDER BY id_firma"));
        UserRepoBindInt(q, "id_uzytkownik", AUser.Id);
        for (q.Open(); !q.Eof(); q.Next()) AUser.CompanyIds.append(q.Fields(0).AsInteger());
    }
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id_firma, id_rola FROM uzytkownik_rola_firma WHERE id_uzytkownik = "
                                                ":id_uzytkownik ORDER BY id_firma, id_rola"));
        UserRepoBindInt(q, "id_uzytkownik", AUser.Id);
        for (q.Open(); !q.Eof(); q.Next()) AUser.CompanyRoles.append({q.Fields(0).AsInteger(), q.Fields(1).AsInteger()});
    }
    // Comes last because the role lists must be complete by then. The load uses company id 0;
    // ApplyCompany recalculates for a given company.
    AUser.ApplyRoles(0, ARoles);
}

TUsers TUserRepository::GetUsers(bool AActiveOnly)
{
    TUsers users;
    {
        // The rows are collected and the query closed before the details are loaded, so no other
        // query runs while this one is being read.
        TDbQuery q(*FConnection, UserRepoSelectUser + (AActiveOnly ? QStringLiteral(" WHERE aktywny = 1") : QString()));
        for (q.Open(); !q.Eof(); q.Next()) users.append(UserRepoReadUser(q));
    }
    // Inactive roles are included, and the list is read once for all users. With 50 users and 6
    // roles the cost is 1 query for the users, 7 for the roles and 4 per user, 208 in total.
    const TUserRoles roles = GetRoles(false);
    for (TUser& u : users) {
        u.Permissions = LoadPermissions(QStringLiteral("uzytkownik_uprawnienie"), QStringLiteral("id_uzytkownik"), u.Id);
        LoadUserLinks(u, roles);
    }
    // Sorted here and not with ORDER BY, so the order follows CompareUserText and not the
    // database's collation. Logins that compare equal keep the order in which they were read.
    std::stable_sort(users.begin(), users.end(),
                     [](const TUser& a, const TUser& b) { return CompareUserText(a.Login, b.Login) < 0; });
    return users;
}

// On a miss AUser is reset and false returned. When the row exists, AUser is assigned only after
// rights and links have loaded, so an exception on the way leaves the caller's object as it was.
bool TUserRepository::FindById(qint32 AId, TUser& AUser)
{
    TUser u;
    {
        TDbQuery q(*FConnection, UserRepoSelectUser + QStringLiteral(" WHERE id = :id"));
        UserRepoBindInt(q, "id", AId);
        q.Open();
        if (q.Eof()) {
            AUser = TUser{};
            return false;
        }
        u = UserRepoReadUser(q);
    }
    u.Permissions = LoadPermissions(QStringLiteral("uzytkownik_uprawnienie"), QStringLiteral("id_uzytkownik"), u.Id);
    LoadUserLinks(u, GetRoles(false));
    AUser = u;
    return true;
}

// Reads the logins and compares them in the program, trimmed on both sides, so the match follows
// CompareUserText and not the database's collation. The result is the first match, or 0 when there
// is none, so 0 must never be a real user id.
qint32 TUserRepository::FindUserIdByLogin(const QString& ALogin)
{
    const QString login = UserRepoTrim(ALogin);
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, login FROM uzytkownik"));
    for (q.Open(); !q.Eof(); q.Next())
        if (CompareUserText(UserRepoTrim(q.Fields(1).AsString()), login) == 0) return q.Fields(0).AsInteger();
    return 0;
}

bool TUserRepository::FindByLogin(const QString& ALogin, TUser& AUser)
{
    const qint32 id = FindUserIdByLogin(ALogin);
    if (id == 0) {
        AUser = TUser{};
        return false;
    }
    return FindById(id, AUser);
}

// AExceptId lets a user keep his own login: if user 5 holds it, the answer for 5 is false and for
// 8 true. A new user passes 0, which excludes nobody.
bool TUserRepository::LoginExists(const QString& ALogin, qint32 AExceptId)
{
    const qint32 id = FindUserIdByLogin(ALogin);
    return id != 0 && id != AExceptId;
}

int TUserRepository::UserCount()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM uzytkownik"));
    q.Open();
    return q.Fields(0).AsInteger();
}

// Zero means nobody else could administer the program. That matters just when AId himself is an
// active administrator, so the callers test this first.
int TUserRepository::OtherActiveAdminCount(qint32 AId)
{
    TDbQuery q(*FConnection,
               QStringLiteral("SELECT COUNT(*) FROM uzytkownik WHERE administrator = 1 AND aktywny = 1 AND id <> :id"));
    UserRepoBindInt(q, "id", AId);
    q.Open();
    return q.Fields(0).AsInteger();
}

// ---- writing ----

void TUserRepository::InTransaction(const std::function<void()>& AProc)
{
    // EnsureDefaultAdmin calls SaveUser inside its own transaction, and SaveUser opens one as
    // well, so calls to this method can be nested.
    RunInTransaction(*FConnection, AProc);
}

void TUserRepository::SavePermissions(const QString& ATable, const QString& AKeyColumn, qint32 AId,
                                      const TFunctionPermissions& APermissions)
{
    {
        // The stored set is replaced as a whole: old rows are deleted, then the current ones
        // inserted. Callers must run this inside a transaction, or a failure halfway would leave
        // the user or role with some or all rights gone.
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM %1 WHERE %2 = :%2").arg(ATable, AKeyColumn));
        SetParamValue(q, AKeyColumn, QVariant(AId));
        q.ExecSQL();
    }
    QStringList params;
    for (int i = 0; i < UserPermissionCount; ++i) params << QLatin1Char(':') + PermissionCode(static_cast<TUserPermission>(i));
    // For a role this gives "INSERT INTO rola_uprawnienie (id_rola, kod_funkcji, ...) VALUES
    // (:id_rola, :kod_funkcji, ...)", where both dotted parts list the rights in the same order.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, kod_funkcji, %3) VALUES (:%2, :kod_funkcji, %4)")
                            .arg(ATable, AKeyColumn, UserRepoRightColumns(), params.join(QStringLiteral(", ")));
    for (const TFunctionPermission& e : NormalizeFunctionPermissions(APermissions)) {
        TDbQuery q(*FConnection, sql);
        SetParamValue(q, AKeyColumn, QVariant(AId));
        UserRepoBindText(q, "kod_funkcji", e.FunctionCode);
        for (int i = 0; i < UserPermissionCount; ++i) {
            const auto right = static_cast<TUserPermission>(i);
            // The parameter bears the name of the right's column, so each right is bound
            // explicitly as 1 or 0 and none is left unset.
            SetParamValue(q, PermissionCode(right), QVariant(e.Permissions.Contains(right) ? 1 : 0));
        }
        q.ExecSQL();
    }
}

void TUserRepository::SaveUserLinks(const TUser& AUser)
{
    // Like the rights, the links are deleted and written anew, so the caller has to hold a
    // transaction. AUser.Id must already be valid, which for a new user means after InsertUser.
    for (const char* table : {"uzytkownik_rola", "uzytkownik_firma", "uzytkownik_rola_firma"}) {
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM %1 WHERE id_uzytkownik = :id_uzytkownik").arg(QLatin1String(table)));
        UserRepoBindInt(q, "id_uzytkownik", AUser.Id);
        q.ExecSQL();
    }
    for (qint32 roleId : NormalizeIds(AUser.RoleIds)) {
        TDbQuery q(*FConnection, QStringLiteral("INSERT INTO uzytkownik_rola (id_uzytkownik, id_rola) VALUES (:id_uzytkownik, :id_rola)"));
        UserRepoBindInt(q, "id_uzytkownik", AUser.Id);
        UserRepoBindInt(q, "id_rola", roleId);
        q.ExecSQL();
    }
    for (qint32 companyId : NormalizeIds(AUser.CompanyIds)) {
        TDbQuery q(*FConnection,
                   QStringLiteral("INSERT INTO uzytkownik_firma (id_uzytkownik, id_firma) VALUES (:id_uzytkownik, :id_firma)"));
        UserRepoBindInt(q, "id_uzytkownik", AUser.Id);
        UserRepoBindInt(q, "id_firma", companyId);
        q.ExecSQL();
    }
    for (const TUserCompanyRole& cr : NormalizeCompanyRoles(AUser.CompanyRoles)) {
        TDbQuery q(*FConnection, QStringLiteral("INSERT INTO uzytkownik_rola_firma (id_uzytkownik, id_rola, id_firma) VALUES "
                                                "(:id_uzytkownik, :id_rola, :id_firma)"));
        UserRepoBindInt(q, "id_uzytkownik", AUser.Id);
        UserRepoBindInt(q, "id_rola", cr.RoleId);
        UserRepoBindInt(q, "id_firma", cr.CompanyId);
        q.ExecSQL();
    }
}

// The columns of a user row; a name the statement does not use is skipped.
static void UserRepoBindUser(TDbQuery& q, const TUser& AUser)
{
    UserRepoBindText(q, "login", AUser.Login);
    UserRepoBindText(q, "imie_nazwisko", AUser.FullName);
    UserRepoBindText(q, "email", AUser.Email);
    UserRepoBindText(q, "skrot_hasla", AUser.PasswordHash);
    UserRepoBindFlag(q, "administrator", AUser.IsAdmin);
    UserRepoBindFlag(q, "aktywny", AUser.IsActive);
    UserRepoBindFlag(q, "wymagana_zmiana_hasla", AUser.MustChangePassword);
    UserRepoBindText(q, "uwagi", AUser.Notes);
    UserRepoBindDate(q, "data_utworzenia", AUser.CreatedAt);
    UserRepoBindDate(q, "data_modyfikacji", AUser.ModifiedAt);
    UserRepoBindDate(q, "data_ostatniego_logowania", AUser.LastLoginAt);
    UserRepoBindInt(q, "skala_okien", AUser.WindowScale);
}

// Stores the generated id in AUser.Id, which the rows written next need as their key. The names in
// the column list have to match those UserRepoBindUser binds.
void TUserRepository::InsertUser(TUser& AUser)
{
    AUser.Id = DbInsertReturningId(*FConnection, QStringLiteral("uzytkownik"),
                                   DbColumnList(QStringLiteral("login, imie_nazwisko, email, skrot_hasla, administrator, aktywny, "
                                                               "wymagana_zmiana_hasla, uwagi, data_utworzenia, data_modyfikacji, "
                                                               "data_ostatniego_logowania, skala_okien")),
                                 [&](TDbQuery& q) { UserRepoBindUser(q, AUser); });
}

// The statement leaves out data_utworzenia and data_ostatniego_logowania, so editing a user cannot
// overwrite his creation or last sign-in time, although UserRepoBindUser offers both values.
void TUserRepository::UpdateUser(const TUser& AUser)
{
    TDbQuery q(*FConnection,
               QStringLiteral("UPDATE uzytkownik SET login = :login, imie_nazwisko = :imie_nazwisko, email = :email, "
                              "skrot_hasla = :skrot_hasla, administrator = :administrator, aktywny = :aktywny, "
                              "wymagana_zmiana_hasla = :wymagana_zmiana_hasla, uwagi = :uwagi, "
                              "data_modyfikacji = :data_modyfikacji, skala_okien = :skala_okien WHERE id = :id"));
    UserRepoBindUser(q, AUser);
    UserRepoBindInt(q, "id", AUser.Id);
    q.ExecSQL();
    // No row matched, so the user is gone. Throwing here stops SaveUser before it writes rights
    // and links for an id that does not exist.
    if (q.RowsAffected() == 0)
        throw EUserError(QStringLiteral("Użytkownik o identyfikatorze %1 nie istnieje - mógł zostać usunięty.").arg(AUser.Id));
}

// The rights check is kept apart from SaveUser, because EnsureDefaultAdmin has to store the first
// account while nobody is signed in.
void TUserRepository::Save(TUser& AUser)
{
    RequireSessionAdmin(UserRepoAdminOnly);
    SaveUser(AUser);
}

void TUserRepository::SaveUser(TUser& AUser)
{
    // All work is done on a normalized copy. AUser is assigned at the very end, so a refused or
    // failed save leaves the caller's object untouched, including its id.
    TUser u = AUser.Normalized();
    const TUserValidationResult v = ValidateUser(u);
    if (v.HasError()) throw EUserError(v.Message);
    if (LoginExists(u.Login, u.Id)) throw EUserError(QStringLiteral("Login \"%1\" ma już inny użytkownik.").arg(u.Login));

    TUser stored;
    const bool found = u.Id != 0 && FindById(u.Id, stored);
    if (u.Id != 0) {
        // Refuses a change that would leave no active administrator. If user 1 is the only one and
        // is saved as inactive, the stored record is an active administrator, the new one is not,
        // and the count of others is 0. With a second active administrator the save goes through.
        if (found && stored.IsAdmin && stored.IsActive && !(u.IsAdmin && u.IsActive) && OtherActiveAdminCount(u.Id) == 0)
            throw EUserError(QStringLiteral(
                "To jedyny aktywny administrator - nie można go wyłączyć ani odebrać mu uprawnień administratora."));
        // Both times come from the database, not from the caller, whose copy may be old. If the
        // user is no longer there, the save goes on to UpdateUser, which raises the error.
        u.CreatedAt = found ? stored.CreatedAt : 0;
        u.LastLoginAt = found ? stored.LastLoginAt : 0;
    }

    const TUserRoles roles = GetRoles(false);
    // Roles held in general and roles held in a single company are checked together. The list
    // includes inactive roles, so a user may keep a role that has been switched off.
    TUserRoleIds wanted = u.RoleIds;
    for (const TUserCompanyRole& cr : u.CompanyRoles) wanted.append(cr.RoleId);
    for (qint32 roleId : wanted)
        if (IndexOfRole(roles, roleId) < 0)
            throw EUserError(QStringLiteral("Rola o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(roleId));

    const TDateTime now = Now();
    if (u.CreatedAt == 0) u.CreatedAt = now;
    u.ModifiedAt = now;

    // Remembered logins must not outlive the password they were created under, nor stay with an
    // inactive account. A new user has none, hence the test of found.
    const bool revoke = found && (stored.PasswordHash != u.PasswordHash || !u.IsActive);

    InTransaction([&] {
        // The row comes first: InsertUser puts the new id into u, and the rights and links below
        // are stored under it.
        if (u.Id != 0)
            UpdateUser(u);
        else
            InsertUser(u);
        SavePermissions(QStringLiteral("uzytkownik_uprawnienie"), QStringLiteral("id_uzytkownik"), u.Id, u.Permissions);
        SaveUserLinks(u);
        if (revoke) DeleteRememberTokens(u.Id);
    });

    // Recalculates the effective rights from the saved roles for the company the object was set
    // to, so the caller gets back a user ready for use.
    u.ApplyRoles(u.PermissionsCompanyId, roles);
    AUser = u;
}

void TUserRepository::Delete(qint32 AId)
{
    RequireSessionAdmin(UserRepoAdminOnly);
    TUser u;
    // A user who no longer exists needs no deletion, so this is a silent success and not an error.
    if (!FindById(AId, u)) return;
    if (u.IsAdmin && u.IsActive && OtherActiveAdminCount(AId) == 0)
        throw EUserError(QStringLiteral("Nie można usunąć jedynego aktywnego administratora."));
    // Asked only after the administrator rule has passed. The checks' answers are shown to the
    // operator, who is told to make the account inactive instead.
    const QString usage = UsageDescription(AId);
    if (!usage.isEmpty())
        throw EUserError(
            QStringLiteral("Nie można usunąć użytkownika %1: %2. Oznacz konto jako nieaktywne.").arg(u.DisplayName(), usage));
    InTransaction([&] {
        // Dependent rows go first and the user row last, so no remaining row in these tables
        // points to a deleted user. The statements share the parameter name :id, which lets one
        // loop bind them.
        for (const char* sql : {"DELETE FROM uzytkownik_uprawnienie WHERE id_uzytkownik = :id",
                                "DELETE FROM uzytkownik_rola WHERE id_uzytkownik = :id",
                                "DELETE FROM uzytkownik_rola_firma WHERE id_uzytkownik = :id",
                                "DELETE FROM uzytkownik_firma WHERE id_uzytkownik = :id",
                                "DELETE FROM uzytkownik_zapamietanie WHERE id_uzytkownik = :id",
                                "DELETE FROM uzytkownik WHERE id = :id"}) {
            TDbQuery q(*FConnection, QLatin1String(sql));
            UserRepoBindInt(q, "id", AId);
            q.ExecSQL();
        }
        // The edit locks and rows of the working copies go with them by their cascading keys.
        if (TableExists(*FConnection, UserRepoDraftTable)) {
            TDbQuery q(*FConnection, QStringLiteral("DELETE FROM dokument_roboczy WHERE id_uzytkownik = :id"));
            UserRepoBindInt(q, "id", AId);
            q.ExecSQL();
        }
    });
}

void TUserRepository::ChangePassword(qint32 AId, const QString& ANewPassword)
{
    // Rights are checked before the password rules, so somebody without permission gets that
    // message whatever he typed.
    UserRepoRequireSelfOrAdmin(AId, QStringLiteral("Hasło innego użytkownika może zmienić tylko administrator."));
    QString message;
    if (!ValidatePasswordRules(ANewPassword, message)) throw EUserError(message);
    // The update and the revocation go together: a new password must not leave old tokens valid.
    InTransaction([&] {
        // Also clears wymagana_zmiana_hasla, as a successful change fulfils the demand for a new
        // password.
        TDbQuery q(*FConnection, QStringLiteral("UPDATE uzytkownik SET skrot_hasla = :skrot_hasla, wymagana_zmiana_hasla = 0, "
                                                "data_modyfikacji = :data_modyfikacji WHERE id = :id"));
        UserRepoBindText(q, "skrot_hasla", HashPassword(ANewPassword));
        UserRepoBindDate(q, "data_modyfikacji", Now());
        UserRepoBindInt(q, "id", AId);
        q.ExecSQL();
        // Thrown inside the transaction and before the tokens are deleted, so an unknown id does
        // not pass for a successful change.
        if (q.RowsAffected() == 0) throw EUserError(QStringLiteral("Użytkownik o identyfikatorze %1 nie istnieje.").arg(AId));
        DeleteRememberTokens(AId);
    });
}

void TUserRepository::SetWindowScale(qint32 AId, qint32 AScale)
{
    UserRepoRequireSelfOrAdmin(AId, QStringLiteral("Skalę okien innego użytkownika może zmienić tylko administrator."));
    TDbQuery q(*FConnection, QStringLiteral("UPDATE uzytkownik SET skala_okien = :skala_okien WHERE id = :id"));
    // A scale that is not permitted is stored as 0 rather than refused, matching how
    // UserRepoReadUser treats it.
    UserRepoBindInt(q, "skala_okien", IsValidWindowScale(AScale) ? AScale : 0);
    UserRepoBindInt(q, "id", AId);
    q.ExecSQL();
    if (q.RowsAffected() == 0) throw EUserError(QStringLiteral("Użytkownik o identyfikatorze %1 nie istnieje.").arg(AId));
}

// Returns true only for the call that created the account.
bool TUserRepository::EnsureDefaultAdmin()
{
    // The usual start of the program ends here, without preparing an account or taking the write
    // lock. If two workstations both read 0, the first one to get the lock creates the account;
    // the second then counts 1 in the transaction and returns false.
    if (UserCount() != 0) return false;
    TUser u;
    u.Clear();
    u.Login = QStringLiteral("Admin");
    u.FullName = QStringLiteral("Administrator");
    u.IsAdmin = true;
    u.MustChangePassword = true;
    u.SetPassword(AdminInitialPassword());
    // Workstations starting on a new database at once: the count is read again under the write lock.
    bool created = false;
    InTransaction([&] {
        if (UserCount() != 0) return;
        SaveUser(u); // an empty database has nobody who could be asked for rights
        created = true;
    });
    return created;
}

void TUserRepository::ApplyCompany(TUser& AUser, qint32 ACompanyId)
{
    // The roles are read afresh, so a role edited after the user was loaded takes effect when the
    // company is switched.
    AUser.ApplyRoles(ACompanyId, GetRoles(false));
}

// ---- roles ----

TUserRoles TUserRepository::GetRoles(bool AActiveOnly)
{
    TUserRoles roles;
    {
        // The list is read to its end and the query closed before LoadPermissions runs one further
        // query per role.
        TDbQuery q(*FConnection, UserRepoSelectRole + (AActiveOnly ? QStringLiteral(" WHERE aktywny = 1") : QString()));
        for (q.Open(); !q.Eof(); q.Next()) roles.append(UserRepoReadRole(q));
    }
    for (TUserRole& r : roles) r.Permissions = LoadPermissions(QStringLiteral("rola_uprawnienie"), QStringLiteral("id_rola"), r.Id);
    // Sorted by name with CompareUserText for the same order on any database; the stable sort
    // keeps equal names in the order read.
    std::stable_sort(roles.begin(), roles.end(),
                     [](const TUserRole& a, const TUserRole& b) { return CompareUserText(a.Name, b.Name) < 0; });
    return roles;
}

// Works like FindById: a miss resets ARole and returns false, and a found role is handed over only
// once its rights are loaded.
bool TUserRepository::FindRole(qint32 AId, TUserRole& ARole)
{
    TUserRole r;
    {
        TDbQuery q(*FConnection, UserRepoSelectRole + QStringLiteral(" WHERE id = :id"));
        UserRepoBindInt(q, "id", AId);
        q.Open();
        if (q.Eof()) {
            ARole = TUserRole{};
            return false;
        }
        r = UserRepoReadRole(q);
    }
    r.Permissions = LoadPermissions(QStringLiteral("rola_uprawnienie"), QStringLiteral("id_rola"), r.Id);
    ARole = r;
    return true;
}

void TUserRepository::SaveRole(TUserRole& ARole)
{
    RequireSessionAdmin(UserRepoAdminOnly);
    TUserRole r = ARole.Normalized();
    const QString message = ValidateRole(r);
    if (!message.isEmpty()) throw EUserError(message);
    // Inactive roles are included, so the name of a role that was switched off remains taken.
    const TUserRoles roles = GetRoles(false);
    const int same = IndexOfRoleName(roles, r.Name);
    // A match on the role's own id is no conflict: role 4 may be saved again under its present
    // name, while role 7 or a new role with id 0 is refused that name.
    if (same >= 0 && roles.at(same).Id != r.Id) throw EUserError(QStringLiteral("Rola \"%1\" już istnieje.").arg(r.Name));
    if (r.Id != 0) {
        const int i = IndexOfRole(roles, r.Id);
        if (i < 0) throw EUserError(QStringLiteral("Rola o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(r.Id));
        // The creation time is taken from the stored role, so the caller cannot alter it; a new
        // role gets the current time below.
        r.CreatedAt = roles.at(i).CreatedAt;
    }
    const TDateTime now = Now();
    if (r.CreatedAt == 0) r.CreatedAt = now;
    r.ModifiedAt = now;
    InTransaction([&] {
        if (r.Id != 0) {
            TDbQuery q(*FConnection, QStringLiteral("UPDATE rola SET nazwa = :nazwa, opis = :opis, aktywny = :aktywny, "
                                                    "data_modyfikacji = :data_modyfikacji WHERE id = :id"));
            UserRepoBindText(q, "nazwa", r.Name);
            UserRepoBindText(q, "opis", r.Description);
            UserRepoBindFlag(q, "aktywny", r.IsActive);
            UserRepoBindDate(q, "data_modyfikacji", r.ModifiedAt);
            UserRepoBindInt(q, "id", r.Id);
            q.ExecSQL();
        } else {
            // The generated id is set before SavePermissions runs, because the rights rows are
            // stored under it.
            r.Id = DbInsertReturningId(*FConnection, QStringLiteral("rola"),
                                       DbColumnList(QStringLiteral("nazwa, opis, aktywny, data_utworzenia, data_modyfikacji")),
                                     [&](TDbQuery& q) {
                                         UserRepoBindText(q, "nazwa", r.Name);
                                         UserRepoBindText(q, "opis", r.Description);
                                         UserRepoBindFlag(q, "aktywny", r.IsActive);
                                         UserRepoBindDate(q, "data_utworzenia", r.CreatedAt);
                                         UserRepoBindDate(q, "data_modyfikacji", r.ModifiedAt);
                                     });
        }
        SavePermissions(QStringLiteral("rola_uprawnienie"), QStringLiteral("id_rola"), r.Id, r.Permissions);
    });
    // Handed back only after the transaction, so a failed save does not leave the caller with an
    // id that was never stored.
    ARole = r;
}

void TUserRepository::DeleteRole(qint32 AId)
{
    RequireSessionAdmin(UserRepoAdminOnly);
    TUserRole r;
    if (!FindRole(AId, r)) return;
    // A role still held by somebody, in general or in one company, is not deleted; the message
    // names the holders so the operator knows whom to change.
    const QString names = RoleUserNames(AId);
    if (!names.isEmpty())
        throw EUserError(QStringLiteral("Rolę \"%1\" mają użytkownicy: %2. Odbierz ją użytkownikom albo oznacz rolę jako "
                                        "nieaktywną.")
                             .arg(r.Name, names));
    InTransaction([&] {
        // The role's rights are deleted before the role itself, so no rights row is left pointing
        // to a missing role.
        TDbQuery p(*FConnection, QStringLiteral("DELETE FROM rola_uprawnienie WHERE id_rola = :id_rola"));
        UserRepoBindInt(p, "id_rola", AId);
        p.ExecSQL();
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM rola WHERE id = :id"));
        UserRepoBindInt(q, "id", AId);
        q.ExecSQL();
    });
}

QString TUserRepository::RoleUserNames(qint32 ARoleId)
{
    TUsers users;
    // The two IN conditions select from uzytkownik itself, so a user who holds the role both in
    // general and in several companies is listed once. A join would repeat him for each link.
    TDbQuery q(*FConnection, QStringLiteral("SELECT u.login, u.imie_nazwisko FROM uzytkownik u WHERE u.id IN (SELECT "
                                            "r.id_uzytkownik FROM uzytkownik_rola r WHERE r.id_rola = :id_rola) OR u.id IN "
                                            "(SELECT f.id_uzytkownik FROM uzytkownik_rola_firma f WHERE f.id_rola = "
                                            ":id_rola_firma)"));
    UserRepoBindInt(q, "id_rola", ARoleId);
    // The same id is bound again under a second name, since the statement uses a separate
    // parameter in each subquery.
    UserRepoBindInt(q, "id_rola_firma", ARoleId);
    for (q.Open(); !q.Eof(); q.Next()) {
        TUser u;
        u.Login = q.Fields(0).AsString();
        u.FullName = q.Fields(1).AsString();
        users.append(u);
    }
    // The names are ordered by login, although the text shows DisplayName.
    std::stable_sort(users.begin(), users.end(),
                     [](const TUser& a, const TUser& b) { return CompareUserText(a.Login, b.Login) < 0; });
    QStringList names;
    for (const TUser& u : users) names << u.DisplayName();
    return names.join(QStringLiteral(", "));
}

// ---- sign-in ----

void TUserRepository::RecordLogin(TUser& AUser)
{
    // The old time must be saved before it is overwritten, as the row holds just one sign-in time.
    // PreviousLoginAt thus lives only in the object, for telling the user when he was last signed
    // in.
    AUser.PreviousLoginAt = AUser.LastLoginAt;
    AUser.LastLoginAt = Now();
    TDbQuery q(*FConnection,
               QStringLiteral("UPDATE uzytkownik SET data_ostatniego_logowania = :data_ostatniego_logowania WHERE id = :id"));
    UserRepoBindDate(q, "data_ostatniego_logowania", AUser.LastLoginAt);
    UserRepoBindInt(q, "id", AUser.Id);
    q.ExecSQL();
}

TLoginResult TUserRepository::Authenticate(const QString& ALogin, const QString& APassword, TUser& AUser)
{
    TUser u;
    // Cleared at the start, so a refused sign-in returns an empty user whatever the reason.
    AUser = TUser{};
    if (!FindByLogin(ALogin, u)) {
        // An unknown login costs one derivation as a wrong password does, so the time of the answer does not
        // tell which logins exist.
        DerivePasswordKey(APassword, QByteArray(PasswordHashSaltSize, 'Z'), PasswordHashIterations);
        return lrUnknownUser;
    }
    if (!u.CheckPassword(APassword)) return lrWrongPassword;
    // Tested after the password, so that only someone who knows the password learns that the
    // account is inactive.
    if (!u.IsActive) return lrInactive;
    u.PreviousLoginAt = u.LastLoginAt;
    u.LastLoginAt = Now();
    // The plain password is at hand only during sign-in, which makes this the place to renew a
    // hash that PasswordNeedsRehash reports as outdated. The update below writes the hash in
    // either case, changed or not.
    if (PasswordNeedsRehash(u.PasswordHash)) u.PasswordHash = HashPassword(APassword);
    TDbQuery q(*FConnection, QStringLiteral("UPDATE uzytkownik SET data_ostatniego_logowania = :data_ostatniego_logowania, "
                                            "skrot_hasla = :skrot_hasla WHERE id = :id"));
    UserRepoBindDate(q, "data_ostatniego_logowania", u.LastLoginAt);
    UserRepoBindText(q, "skrot_hasla", u.PasswordHash);
    UserRepoBindInt(q, "id", u.Id);
    q.ExecSQL();
    AUser = u;
    return lrSuccess;
}

void TUserRepository::CreateRememberToken(qint32 AUserId, const QString& AStation, QString& ASelector, QString& ASecret)
{
    // The selector finds the row and the secret proves the right to use it. Only the digest of the
    // secret is stored, so the caller must keep the returned text: it cannot be recovered from the
    // database.
    ASelector = RandomHex(16);
    ASecret = RandomHex(32);
    const TDateTime now = Now();
    TDbQuery q(*FConnection, QStringLiteral("INSERT INTO uzytkownik_zapamietanie (id_uzytkownik, selektor, skrot_klucza, "
                                            "stanowisko, utworzono, wazny_do, ostatnie_uzycie) VALUES (:id_uzytkownik, "
                                            ":selektor, :skrot_klucza, :stanowisko, :utworzono, :wazny_do, :ostatnie_uzycie)"));
    UserRepoBindInt(q, "id_uzytkownik", AUserId);
    UserRepoBindText(q, "selektor", ASelector);
    UserRepoBindText(q, "skrot_klucza", TokenDigest(ASecret));
    UserRepoBindText(q, "stanowisko", UserRepoStation(AStation));
    UserRepoBindDate(q, "utworzono", now);
    // TDateTime counts in days, so adding the number of days gives the expiry at the same time of
    // day.
    UserRepoBindDate(q, "wazny_do", now + RememberTokenValidDays);
    UserRepoBindDate(q, "ostatnie_uzycie", now);
    q.ExecSQL();
}

TLoginResult TUserRepository::AuthenticateToken(const QString& ASelector, const QString& ASecret, const QString& AStation,
                                                TUser& AUser)
{
    AUser = TUser{};
    // Blank values cannot belong to a token, so they are refused without a query.
    if (UserRepoTrim(ASelector).isEmpty() || UserRepoTrim(ASecret).isEmpty()) return lrRememberExpired;
    qint32 userId = 0;
    QString digest;
    QString station;
    TDateTime validTo = 0;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id_uzytkownik, skrot_klucza, stanowisko, wazny_do FROM "
                                                "uzytkownik_zapamietanie WHERE selektor = :selektor"));
        UserRepoBindText(q, "selektor", ASelector);
        q.Open();
        if (q.Eof()) return lrRememberExpired;
        userId = q.Fields(0).AsInteger();
        digest = q.Fields(1).AsString();
        station = q.Fields(2).AsString();
        validTo = q.Fields(3).AsDateTime();
    }
    // The token fails if it has expired, comes from another station or has the wrong secret. The
    // given station name is cut to 100 characters as at creation, so a name of 120 characters is
    // compared by its stored part; upper and lower case of A-Z count as equal.
    const bool bad = Now() > validTo || UserRepoAsciiLower(UserRepoTrim(station)) != UserRepoAsciiLower(UserRepoStation(AStation))
        || !SameBytes(UserRepoAsciiLower(digest).toLatin1(), TokenDigest(ASecret).toLatin1());
    TUser u;
    if (bad || !FindById(userId, u)) {
        // A failed check ends the token for good: a wrong secret or a foreign station deletes its
        // row, and the user has to sign in with his password.
        DeleteRememberToken(ASelector);
        return lrRememberExpired;
    }
    // An inactive account gets its own result, and neither the sign-in time nor the token's term
    // is changed.
    if (!u.IsActive) return lrInactive;
    // The sign-in time and the token's new term are written together.
    InTransaction([&] {
        RecordLogin(u);
        TDbQuery q(*FConnection, QStringLiteral("UPDATE uzytkownik_zapamietanie SET wazny_do = :wazny_do, ostatnie_uzycie = "
                                                ":ostatnie_uzycie WHERE selektor = :selektor"));
        // The term counts from this sign-in, not from creation. If the term were 30 days, a token
        // used on day 20 would run until day 50. RecordLogin must come first, since it sets the
        // LastLoginAt used here.
        UserRepoBindDate(q, "wazny_do", u.LastLoginAt + RememberTokenValidDays);
        UserRepoBindDate(q, "ostatnie_uzycie", u.LastLoginAt);
        UserRepoBindText(q, "selektor", ASelector);
        q.ExecSQL();
    });
    AUser = u;
    return lrSuccess;
}

void TUserRepository::DeleteRememberToken(const QString& ASelector)
{
    // A selector that matches no row is not an error, so a token may be deleted twice.
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM uzytkownik_zapamietanie WHERE selektor = :selektor"));
    UserRepoBindText(q, "selektor", ASelector);
    q.ExecSQL();
}

void TUserRepository::DeleteRememberTokens(qint32 AUserId)
{
    {
        // SaveUser and ChangePassword call this inside their transactions, so the tokens disappear
        // together with the change that made them invalid.
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM uzytkownik_zapamietanie WHERE id_uzytkownik = :id_uzytkownik"));
        UserRepoBindInt(q, "id_uzytkownik", AUserId);
        q.ExecSQL();
    }
    // The trusted computers of two-factor sign-in are withdrawn as well, so the second step is
    // asked for again on them. The table may be absent from the database, hence the test.
    if (TableExists(*FConnection, QStringLiteral("uzytkownik_totp_zaufane"))) {
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM uzytkownik_totp_zaufane WHERE id_uzytkownik = :id_uzytkownik"));
        UserRepoBindInt(q, "id_uzytkownik", AUserId);
        q.ExecSQL();
    }
}

int TUserRepository::RememberTokenCount(qint32 AUserId)
{
    // Counts rows without looking at wazny_do, so an expired token is included until it is
    // deleted.
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM uzytkownik_zapamietanie WHERE id_uzytkownik = :id_uzytkownik"));
    UserRepoBindInt(q, "id_uzytkownik", AUserId);
    q.Open();
    return q.Fields(0).AsInteger();
}
