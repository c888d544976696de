/*
 * Maps backslash-separated keys onto the groups of one INI file through QSettings. Each operation
 * on the file takes the same mutex and builds a short-lived settings object for the current path,
 * so nothing is cached here between calls. The typed readers go through ReadValue and the
 * single-value writers through RegistryWrite, while changes end in RegistryCheckWritten, which
 * turns a failed store into an exception. The mutex is not recursive: code that holds it must not
 * call a public method that locks; KeyPath takes no lock and may be called.
 */
#include "platform/registry/UserRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>

namespace {

QMutex& RegistryMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& RegistryFileOverride()
{
    static QString path;
    return path;
}

// QSettings separates levels with "/"; a backslash in a registry path is a level separator too.
QString RegistryGroupOf(const QString& AKey)
{
    // Empty parts are dropped, so "\Okna\\TfrmA\" becomes "Okna/TfrmA", and a key made only of
    // separators means the root.
    QStringList parts = QString(AKey).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

QString RegistryValueKey(const QString& AKey, const QString& AName)
{
    const QString group = RegistryGroupOf(AKey);
    return group.isEmpty() ? AName : group + QLatin1Char('/') + AName;
}

// The caller must hold RegistryMutex, because SetFilePath can change the override from another
// thread.
QString RegistryFilePathUnlocked()
{
    if (!RegistryFileOverride().isEmpty())
        return RegistryFileOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/QEV Software/Rejestr.ini");
}

// The path is read once, at construction, so create the object with the mutex already held.
class TRegistrySettings : public QSettings {
public:
    TRegistrySettings() : QSettings(RegistryFilePathUnlocked(), QSettings::IniFormat) {}
};

// The settings hold the user's folders, columns and choices: private to the user from the first byte. QSettings
// replaces the file through a temporary one that keeps the existing file's mode, so the file is made first.
void RegistryPrepareFile(const QString& AFile)
{
    const QString folder = QFileInfo(AFile).absolutePath();
    // Only a folder created here gets the owner-only mode; an existing one keeps its permissions.
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile f(AFile);
    // The mode is passed to open itself, so a new file is never visible with wider permissions,
    // not even briefly.
    if (!f.exists())
        f.open(QIODevice::WriteOnly | QIODevice::NewOnly, owner);
    else if (f.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther))
        f.setPermissions(owner); // a file made by an earlier version
}

void RegistryCheckWritten(QSettings& ASettings, const QString& AKey)
{
    // setValue and remove change only the copy in memory; without this sync the status could not
    // yet show a failed write.
    ASettings.sync();
    if (ASettings.status() != QSettings::NoError)
        throw ERegistryError(QStringLiteral("Nie można zapisać klucza rejestru „%1” (%2).")
                                 .arg(TUserRegistry::KeyPath(AKey), ASettings.fileName()));
}

void RegistryWrite(const QString& AKey, const QString& AName, const QVariant& AValue)
{
    // Declared before the settings object, the lock is released after it is destroyed, so the
    // object's last access to the file is still guarded.
    QMutexLocker lock(&RegistryMutex());
    RegistryPrepareFile(RegistryFilePathUnlocked());
    TRegistrySettings settings;
    settings.setValue(RegistryValueKey(AKey, AName), AValue);
    RegistryCheckWritten(settings, AKey);
}

} // namespace

QString TUserRegistry::KeyPath(const QString& AKey)
{
    const QString group = RegistryGroupOf(AKey);
    QString path = QStringLiteral("Software\\QEV Software");
    if (!group.isEmpty())
        path += QLatin1Char('\\') + QString(group).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path;
}

bool TUserRegistry::KeyExists(const QString& AKey)
{
    QMutexLocker lock(&RegistryMutex());
    TRegistrySettings settings;
    const QString group = RegistryGroupOf(AKey);
    // The root counts as existing even before the file does.
    if (group.isEmpty())
        return true;
    settings.beginGroup(group);
    // allKeys also lists nested values, so "Okna" exists as soon as "Okna\TfrmA" holds one. A key
    // without any value at or below it does not exist.
    return !settings.allKeys().isEmpty();
}

bool TUserRegistry::ValueExists(const QString& AKey, const QString& AName)
{
    return ReadValue(AKey, AName).has_value();
}

std::optional<QVariant> TUserRegistry::ReadValue(const QString& AKey, const QString& AName)
{
    QMutexLocker lock(&RegistryMutex());
    TRegistrySettings settings;
    const QString key = RegistryValueKey(AKey, AName);
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key);
}

int TUserRegistry::ReadInteger(const QString& AKey, const QString& AName, int ADefault)
{
    const auto value = ReadValue(AKey, AName);
    if (!value)
        return ADefault;
    bool ok = false;
    // Parsing goes through text because an INI file gives numbers back as strings. " 640 " reads
    // as 640; "abc" or a number too large for int gives the default.
    const int result = value->toString().trimmed().toInt(&ok);
    return ok ? result : ADefault;
}

QString TUserRegistry::ReadString(const QString& AKey, const QString& AName, const QString& ADefault)
{
    const auto value = ReadValue(AKey, AName);
    // A stored empty string is returned as it is; only a missing value gives the default.
    return value ? value->toString() : ADefault;
}

bool TUserRegistry::ReadBool(const QString& AKey, const QString& AName, bool ADefault)
{
    // Any nonzero number is true. The text "true" is not a number, so it gives the default;
    // WriteBool therefore stores 1 or 0.
    return ReadInteger(AKey, AName, ADefault ? 1 : 0) != 0;
}

void TUserRegistry::WriteInteger(const QString& AKey, const QString& AName, int AValue)
{
    RegistryWrite(AKey, AName, AValue);
}

void TUserRegistry::WriteString(const QString& AKey, const QString& AName, const QString& AValue)
{
    RegistryWrite(AKey, AName, AValue);
}

void TUserRegistry::WriteBool(const QString& AKey, const QString& AName, bool AValue)
{
    RegistryWrite(AKey, AName, AValue ? 1 : 0);
}

void TUserRegistry::WriteValues(const QString& AKey, const QList<std::pair<QString, QVariant>>& AValues, bool AReplace)
{
    QMutexLocker lock(&RegistryMutex());
    RegistryPrepareFile(RegistryFilePathUnlocked());
    TRegistrySettings settings;
    const QString group = RegistryGroupOf(AKey);
    if (AReplace) {
        // Removal must precede the loop, or it would take the new values too. With AReplace and an
        // empty list the key simply disappears.
        if (group.isEmpty())
            settings.clear();
        else
            settings.remove(group);
    }
    for (const auto& [name, value] : AValues)
        settings.setValue(RegistryValueKey(AKey, RegistryGroupOf(name)), value);
    RegistryCheckWritten(settings, AKey);
}

void TUserRegistry::DeleteValue(const QString& AKey, const QString& AName)
{
    QMutexLocker lock(&RegistryMutex());
    TRegistrySettings settings;
    const QString key = RegistryValueKey(AKey, AName);
    // Deleting a missing value returns before the sync and raises nothing.
    if (!settings.contains(key))
        return;
    settings.remove(key);
    RegistryCheckWritten(settings, AKey);
}

void TUserRegistry::DeleteKey(const QString& AKey)
{
    QMutexLocker lock(&RegistryMutex());
    TRegistrySettings settings;
    const QString group = RegistryGroupOf(AKey);
    if (group.isEmpty())
        settings.clear();
    else
        settings.remove(group);
    RegistryCheckWritten(settings, AKey);
}

QStringList TUserRegistry::SubKeys(const QString& AKey)
{
    QMutexLocker lock(&RegistryMutex());
    TRegistrySettings settings;
    const QString group = RegistryGroupOf(AKey);
    if (!group.isEmpty())
        settings.beginGroup(group);
    // Only the direct children are listed, not deeper levels.
    return settings.childGroups();
}

QStringList TUserRegistry::ValueNames(const QString& AKey)
{
    QMutexLocker lock(&RegistryMutex());
    TRegistrySettings settings;
    const QString group = RegistryGroupOf(AKey);
    if (!group.isEmpty())
        settings.beginGroup(group);
    return settings.childKeys();
}

QString TUserRegistry::FilePath()
{
    QMutexLocker lock(&RegistryMutex());
    return RegistryFilePathUnlocked();
}

void TUserRegistry::SetFilePath(const QString& AFilePath)
{
    QMutexLocker lock(&RegistryMutex());
    // Takes effect with the next settings object; an empty path brings the default location back.
    RegistryFileOverride() = AFilePath;
}
