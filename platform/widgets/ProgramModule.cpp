/*
 * Looks for a module file in a short list of folders, loads it and returns the address of one
 * symbol in it. The folders are tried in order, and the first one whose file loads and has the
 * symbol ends the search. A failure only leaves its reason behind and the next folder is tried, so
 * the message built at the end gives the last reason met.
 */
#include "platform/widgets/ProgramModule.h"

#include "platform/widgets/ModuleFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

void* ProgramModuleSymbol(const QString& AModuleName, const char* ASymbol, const QString& ACaption, QString& AError)
{
    static QMutex lock;
    // One lock for all callers, so two threads cannot search and load at the same time.
    QMutexLocker guard(&lock);
    QStringList folders;
    // applicationDirPath() needs the application object; before it exists only the build's folder
    // is searched.
    if (QCoreApplication::instance())
        folders << QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib")).absoluteFilePath();
    folders << QStringLiteral(ARDENO_MODULE_FOLDER);
    QString reason;
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + AModuleName;
        if (!QFileInfo::exists(path))
            continue;
        // QLibrary keeps the library loaded when this object goes; a second load of it costs a look-up.
        QLibrary library(path);
        if (!library.load()) {
            reason = library.errorString();
            continue;
        }
        if (void* symbol = reinterpret_cast<void*>(library.resolve(ASymbol)))
            return symbol;
        reason = library.errorString();
    }
    AError = QStringLiteral("nie można wczytać modułu %1 (%2): %3.")
                 .arg(ACaption, AModuleName,
                      reason.isEmpty() ? QStringLiteral("nie ma go w katalogach ") + folders.join(QStringLiteral(", ")) : reason);
    return nullptr;
}
