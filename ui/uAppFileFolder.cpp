#include "ui/uAppFileFolder.h"

#include "platform/registry/UserRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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
    QString out;
    out.reserve(AText.size());
    for (const QChar c : AText) {
        // Direction overrides and isolates would show "faktura\u202Efdp.exe" as "fakturaexe.pdf".
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            continue;
        out += u < 0x20 || QStringLiteral("\"*/:<>?\\|").contains(c) ? QChar(u'_') : c;
    }
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out = out.startsWith(QLatin1Char('.')) ? out.mid(1).trimmed() : out.chopped(1);
    // A device name, with any extension, opens the device instead of a file when the file reaches Windows.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])( *\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(out).hasMatch())
        out.prepend(QLatin1Char('_'));
    return out;
}
