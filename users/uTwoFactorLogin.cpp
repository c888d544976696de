/*
 * Keeps the local proof that a program user trusts this computer, and decides at sign-in whether
 * that proof still holds. Each entry is a small JSON text in a protected registry value whose name
 * and entropy come from the database scope and the user id. TrustThisComputer obtains a new
 * selector and secret from TUserTwoFactor and saves them; TrustedUntil loads them and has
 * TUserTwoFactor check them against the account. LoadTrust, TrustThisComputer, TrustedUntil and
 * ClearTrust turn exceptions into a logged warning, so a registry problem means the computer
 * counts as not trusted instead of stopping sign-in.
 */
#include "users/uTwoFactorLogin.h"
#include "db/uLogger.h"
#include "users/uRememberedLogin.h"
#include "users/uUserTwoFactor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSysInfo>

namespace {

// Fixed head of the entropy; the same in every build (30 characters, ending with "|").
constexpr char kTrustEntropyHead[] = "QEV Software|Verbil|Zaufany-1|";
// sizeof counts the terminating zero, hence the - 1. The head is part of the entropy, so a
// different text would no longer match values already stored.
static_assert(sizeof(kTrustEntropyHead) - 1 == 30);

} // namespace

QString ThisComputerName()
{
    // Trimming makes a variable holding just blanks count as unset, so the host name is used then
    // too.
    const QString name = qEnvironmentVariable("COMPUTERNAME").trimmed();
    return name.isEmpty() ? QSysInfo::machineHostName() : name;
}

TTrustedComputerStore TTrustedComputerStore::Make(const QString& AScope, qint32 AUserId, const QString& ARegistryKey)
{
    QString key = ARegistryKey;
    // Trailing backslashes are dropped and the key is lowercased for the entropy, so two spellings
    // of one registry path give the same entropy.
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    // Scope and user id go into both the value name and the entropy: for user 7 the text ends in
    // "|7". An entry therefore belongs to one user in one database.
    const QString s = ProtectedScopeText(AScope) + QLatin1Char('|') + QString::number(AUserId);
    const QString entropy = QLatin1String(kTrustEntropyHead) + QLocale().toLower(key) + QLatin1Char('|') + s;
    TTrustedComputerStore store;
    store.FUserId = AUserId;
    store.FValue = TProtectedRegistryValue::Make(key, ProtectedValueName(s), entropy.toUtf8());
    return store;
}

// Returns true just for a complete entry of this store's user; otherwise AEntry comes back empty.
bool TTrustedComputerStore::Load(TTrustedComputer& AEntry) const
{
    AEntry = TTrustedComputer();
    QString text;
    if (!FValue.LoadText(text))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // A missing or non-numeric "v" reads as 0 and fails the test, so another format is treated as
    // unusable.
    if (doc.isObject() && doc.object().value(QStringLiteral("v")).toDouble(0) == 1) {
        const QJsonObject o = doc.object();
        AEntry.Selector = o.value(QStringLiteral("selector")).toString();
        AEntry.Secret = o.value(QStringLiteral("secret")).toString();
        AEntry.UserId = o.value(QStringLiteral("userId")).toInt(0);
        AEntry.ValidTo = o.value(QStringLiteral("validTo")).toDouble(0);
        if (!AEntry.IsEmpty() && AEntry.UserId == FUserId)
            return true;
    }
    // The text could be read but its content is no good, so the value is removed and the next Load
    // does not meet it again.
    AEntry = TTrustedComputer();
    Clear();
    return false;
}

void TTrustedComputerStore::Save(const TTrustedComputer& AEntry) const
{
    if (AEntry.IsEmpty())
        throw ETwoFactorError(QStringLiteral("Brak klucza zaufanego komputera."));
    // All four arguments go into one arg call, so a percent sign inside a selector is not taken
    // for a placeholder. 17 significant digits let the date read back as exactly the same double.
    const QString json = QStringLiteral("{\"v\":1,\"selector\":%1,\"secret\":%2,\"userId\":%3,\"validTo\":%4}")
                             .arg(ProtectedJsonString(AEntry.Selector), ProtectedJsonString(AEntry.Secret),
                                  QString::number(AEntry.UserId), QString::number(AEntry.ValidTo, 'g', 17));
    FValue.SaveText(json);
}

void TTrustedComputerStore::Clear() const
{
    FValue.Clear();
}

TTrustedComputerStore TrustStoreFor(const TDbConnection* AConnection, qint32 AUserId)
{
    return TTrustedComputerStore::Make(TRememberedLoginStore::ScopeOf(AConnection), AUserId, TrustedComputerRegistryKey);
}

TTrustedComputer LoadTrust(const TDbConnection* AConnection, qint32 AUserId)
{
    TTrustedComputer entry;
    try {
        if (!TrustStoreFor(AConnection, AUserId).Load(entry))
            entry = TTrustedComputer();
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Nie można odczytać zaufania komputera (logowanie dwuetapowe): ") + e.Message());
        entry = TTrustedComputer();
    }
    return entry;
}

TDateTime TrustThisComputer(TUserTwoFactor& ATwoFactor, const TDbConnection* AConnection, qint32 AUserId)
{
    try {
        const TTrustedComputerStore store = TrustStoreFor(AConnection, AUserId);
        TTrustedComputer old;
        // The previous registration of this computer is withdrawn first; once Save overwrites the
        // registry value, its selector would no longer be known here.
        if (store.Load(old))
            ATwoFactor.DeleteTrusted(old.Selector);
        TTrustedComputer fresh;
        // Trust fills the selector, secret and expiry, but not the user id. Without it Save would
        // reject the entry as empty.
        fresh.UserId = AUserId;
        ATwoFactor.Trust(AUserId, ThisComputerName(), fresh.Selector, fresh.Secret, fresh.ValidTo);
        store.Save(fresh);
        return fresh.ValidTo;
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Nie zapisano zaufania komputera (logowanie dwuetapowe): ") + e.Message());
        return 0;
    }
}

TDateTime TrustedUntil(TUserTwoFactor& ATwoFactor, const TDbConnection* AConnection, qint32 AUserId)
{
    const TTrustedComputer entry = LoadTrust(AConnection, AUserId);
    if (entry.IsEmpty())
        return 0;
    try {
        // The account's side decides whether the trust holds; the locally stored date is just what
        // gets reported.
        return ATwoFactor.IsTrusted(AUserId, entry.Selector, entry.Secret) ? entry.ValidTo : 0;
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Nie można odczytać zaufania komputera (logowanie dwuetapowe): ") + e.Message());
        return 0;
    }
}

void ClearTrust(const TDbConnection* AConnection, qint32 AUserId)
{
    try {
        TrustStoreFor(AConnection, AUserId).Clear();
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Nie usunięto zaufania komputera z rejestru: ") + e.Message());
    }
}
