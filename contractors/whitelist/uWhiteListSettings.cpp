/*
 * Loads, checks and saves a data folder and an automatic-download switch, and tries out whether a
 * folder can be written to. Saving and the folder test share one validation, which trims the path
 * first, while loading returns the stored values unchecked. An empty folder passes both, since it
 * stands for the default one.
 */
#include "contractors/whitelist/uWhiteListSettings.h"
#include "platform/rtl/LibraryText.h"

#include "contractors/whitelist/uCeidgSettings.h"
#include "db/uSessionUser.h"

#include "db/uAppDataDirectory.h"
#include "db/uProgramParameters.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace {

const QString kWhiteListFolderParam = QStringLiteral("biala_lista_katalog");
const QString kWhiteListAutoParam = QStringLiteral("biala_lista_pobieranie_automatyczne");

bool HasForbiddenPathChar(const QString& APath)
{
    // Control characters and six characters that Windows bars from file names are refused,
    // although a Linux path could hold them.
    for (const QChar c : APath) {
        if (c.unicode() < 32)
            return true;
        switch (c.unicode()) {
        case '"':
        case '<':
        case '>':
        case '|':
        case '*':
        case '?': return true;
        default: break;
        }
    }
    return false;
}

} // namespace

TWhiteListSettings DefaultWhiteListSettings() { return TWhiteListSettings(); }

TWhiteListSettings LoadWhiteListSettings(TProgramParameters* AParameters)
{
    TWhiteListSettings r = DefaultWhiteListSettings();
    if (AParameters) {
        r.DataDirectory = AParameters->GetString(kWhiteListFolderParam).trimmed();
        r.AutoDownload = AParameters->GetBoolean(kWhiteListAutoParam, true);
    }
    return r;
}

bool ValidateWhiteListSettings(const TWhiteListSettings& ASettings, QString& AMessage)
{
    // The branches form one chain, so only the first fault is reported: a 300-character path
    // without a leading slash gets the message about the limit of 240.
    AMessage.clear();
    const QString folder = ASettings.DataDirectory.trimmed();
    if (folder.size() > WhiteListDataDirectoryMaxLength)
        AMessage = Format(QStringLiteral("Katalog danych białej listy może mieć najwyżej %d znaków."), WhiteListDataDirectoryMaxLength);
    else if (folder.isEmpty())
        return true;
    else if (HasForbiddenPathChar(folder))
        AMessage = QStringLiteral("Katalog danych białej listy zawiera niedozwolone znaki.");
    else if (!folder.startsWith(u'/'))
        AMessage = QStringLiteral("Podaj pełną ścieżkę katalogu danych białej listy (np. \\\\SERWER\\QEV\\BialaLista lub "
                                  "D:\\QEV\\BialaLista).");
    return AMessage.isEmpty();
}

void SaveWhiteListSettings(TProgramParameters* AParameters, const TWhiteListSettings& ASettings)
{
    if (!AParameters)
        throw EProgramParameterError(QStringLiteral("Ustawienia białej listy: brak parametrów programu."));
    QString message;
    if (!ValidateWhiteListSettings(ASettings, message))
        throw EProgramParameterError(message);
    // Must stay ahead of both writes, so that a refused user changes neither parameter.
    RequireSessionAdmin(RegistrySettingsAdminMessage);
    AParameters->SetString(kWhiteListFolderParam, ASettings.DataDirectory.trimmed());
    AParameters->SetBoolean(kWhiteListAutoParam, ASettings.AutoDownload);
}

bool TestWhiteListDirectory(const QString& AFolder, QString& AMessage)
{
    AMessage.clear();
    const QString folder = AFolder.trimmed();
    if (folder.isEmpty())
        return true;
    TWhiteListSettings settings;
    settings.DataDirectory = folder;
    if (!ValidateWhiteListSettings(settings, AMessage))
        return false;
    QString error;
    // A missing folder is created here and stays, even when the probe below then fails.
    if (!QDir(folder).exists() && !ForcePrivateDirectories(folder)) {
        error = QStringLiteral("nie można utworzyć katalogu.");
    } else {
        // The random name and NewOnly keep the probe from overwriting a file, and let several
        // computers test one shared folder at once.
        QFile probe(QDir(folder).filePath(QStringLiteral(".qev-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
        // QFile buffers the write, so a full disk may show only at the flush.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly) || probe.write(QByteArrayLiteral("QEV")) != 3 || !probe.flush()) {
            // The error text is taken before close and remove, which can clear or replace it.
            error = DeviceErrorText(probe);
            probe.close();
            probe.remove();
        } else {
            probe.close();
            // A folder where files can be created but not deleted fails the test too.
            if (!probe.remove())
                error = DeviceErrorText(probe);
        }
    }
    if (error.isEmpty())
        return true;
    AMessage = Format(QStringLiteral("Katalog danych białej listy %s jest niedostępny z tego komputera: %s"), folder, error);
    return false;
}
