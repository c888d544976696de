#include "ui/uAppFileFolder.h"

#include "platform/registry/UserRegistry.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString FileFolderKey = QStringLiteral("Ustawienia");
const QString FileFolderName = QStringLiteral("OstatniFolder");

} // namespace

QString AppLastFolder()
{
    const QString stored = TUserRegistry::ReadString(FileFolderKey, FileFolderName, QString());
    // A folder removed (or a drive unplugged) since: the home folder, not a dialog opening nowhere.
    return !stored.isEmpty() && QFileInfo(stored).isDir() ? stored : QDir::homePath();
}

void RememberAppFolder(const QString& AFileName)
{
    if (AFileName.trimmed().isEmpty())
        return;
    const QString folder = QFileInfo(AFileName).absolutePath();
    if (!folder.isEmpty())
        TUserRegistry::WriteString(FileFolderKey, FileFolderName, folder);
}

QString InAppLastFolder(const QString& AFileName)
{
    if (AFileName.isEmpty() || QFileInfo(AFileName).isAbsolute())
        return AFileName;
    return QDir(AppLastFolder()).filePath(AFileName);
}

QString AppSafeFileName(const QString& AText)
{
    QString out = AText;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || QStringLiteral("\"*/:<>?\\|").contains(c))
            c = QLatin1Char('_');
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out = out.startsWith(QLatin1Char('.')) ? out.mid(1).trimmed() : out.chopped(1);
    return out;
}
