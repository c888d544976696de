/*
 * Stores a text by turning it into UTF-8, encrypting it, and writing the result as Base64 into the
 * user's registry; loading runs the same steps backwards. Every registry access first passes the
 * key through ProtectedRegistryKeyOf, so all operations reach the same place. The entropy used for
 * loading must be the one used for saving, since a failed decryption deletes the value.
 */
#include "users/uWindowsDataProtection.h"
#include "platform/crypto/DataProtection.h"
#include "platform/registry/UserRegistry.h"

namespace {

const QString& WdpDescription()
{
    static const QString d = QStringLiteral("QEV Software");
    return d;
}

} // namespace

// Slashes are unified and trailing ones cut before the root is compared, so the root followed by
// "/X/" gives "X". The root itself gives an empty string, and a path outside it comes back whole.
QString ProtectedRegistryKeyOf(const QString& AKeyPath)
{
    QString key = AKeyPath;
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    const QString root = QStringLiteral("Software\\QEV Software");
    if (key.compare(root, Qt::CaseInsensitive) == 0)
        return QString();
    // The added backslash stops a sibling key whose name merely begins like the root from
    // matching.
    if (key.startsWith(root + QLatin1Char('\\'), Qt::CaseInsensitive))
        return key.mid(root.size() + 1);
    return key;
}

TProtectedRegistryValue TProtectedRegistryValue::Make(const QString& AKey, const QString& AValueName, const QByteArray& AEntropy)
{
    TProtectedRegistryValue v;
    v.FKey = AKey;
    while (v.FKey.endsWith(QLatin1Char('\\')))
        v.FKey.chop(1);
    v.FValueName = AValueName;
    v.FEntropy = AEntropy;
    return v;
}

bool TProtectedRegistryValue::Exists() const
{
    return TUserRegistry::ValueExists(ProtectedRegistryKeyOf(FKey), FValueName);
}

bool TProtectedRegistryValue::LoadText(QString& AText) const
{
    AText.clear();
    const QString key = ProtectedRegistryKeyOf(FKey);
    if (!TUserRegistry::ValueExists(key, FValueName))
        return false;
    const QByteArray stored = TUserRegistry::ReadString(key, FValueName, QString()).toLatin1();
    // Bad characters give an empty array instead of being skipped, and the blob.isEmpty() test
    // below then treats the value as unreadable.
    const QByteArray blob = QByteArray::fromBase64(stored, QByteArray::AbortOnBase64DecodingErrors);
    QByteArray plain;
    bool ok = false;
    try {
        ok = !blob.isEmpty() && UnprotectUserData(blob, FEntropy, plain);
    } catch (const EDataProtection&) {
        ok = false; // this user's key is unusable: the value cannot be read, as with a foreign one
    }
    if (ok)
        AText = QString::fromUtf8(plain);
    // Must stay after the conversion above, which still needs these bytes.
    SecureWipe(plain);
    if (!ok) {
        Clear();
        return false;
    }
    return true;
}

void TProtectedRegistryValue::SaveText(const QString& AText) const
{
    QByteArray plain = AText.toUtf8();
    QByteArray blob;
    try {
        blob = ProtectUserData(plain, FEntropy, WdpDescription());
    } catch (const ECryptoError& e) {
        // The throw below skips the later wipe, so this path needs its own.
        SecureWipe(plain);
        throw EWindowsDataProtection(QStringLiteral("Nie można zaszyfrować danych kontem Windows: ") + e.Message());
    }
    SecureWipe(plain);
    try {
        TUserRegistry::WriteString(ProtectedRegistryKeyOf(FKey), FValueName, QString::fromLatin1(blob.toBase64()));
    } catch (const ERegistryError&) {
        throw EWindowsDataProtection(QStringLiteral("Nie można zapisać danych w rejestrze (%1).").arg(FKey));
    }
}

void TProtectedRegistryValue::Clear() const
{
    const QString key = ProtectedRegistryKeyOf(FKey);
    // The check makes clearing an absent value a no-op.
    if (TUserRegistry::ValueExists(key, FValueName))
        TUserRegistry::DeleteValue(key, FValueName);
}
