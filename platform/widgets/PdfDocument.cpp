#include "platform/widgets/PdfDocument.h"

#include "platform/widgets/ModuleFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Next to the program (an installed layout keeps its modules in ../lib), then the build's own folder.
TPdfOpenFn PdfOpenFunction(QString& AError)
{
    static QMutex lock;
    static TPdfOpenFn open = nullptr;
    static QString error;
    QMutexLocker guard(&lock);
    if (open)
        return open;
    if (!error.isEmpty()) {
        AError = error;
        return nullptr;
    }
    const QString name = QStringLiteral(ARDENO_PDF_MODULE_NAME);
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/../lib");
    folders << QStringLiteral(ARDENO_MODULE_FOLDER);
    QString reason;
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            reason = library.errorString();
            continue;
        }
        open = reinterpret_cast<TPdfOpenFn>(library.resolve(PdfOpenSymbol));
        if (open)
            return open;
        reason = library.errorString();
    }
    error = QStringLiteral("nie można wczytać modułu PDF %1 (%2).")
                .arg(name, reason.isEmpty() ? QStringLiteral("nie ma go w katalogach: ") + folders.join(QStringLiteral(", ")) : reason);
    AError = error;
    return nullptr;
}

} // namespace

std::unique_ptr<IPdfDocument> OpenPdfDocument(const QString& AFileName, QString& AError)
{
    AError.clear();
    if (!QFileInfo(AFileName).isFile()) {
        AError = QStringLiteral("plik %1 nie istnieje.").arg(QFileInfo(AFileName).fileName());
        return nullptr;
    }
    const TPdfOpenFn open = PdfOpenFunction(AError);
    if (!open)
        return nullptr;
    int status = 0;
    std::unique_ptr<IPdfDocument> document(open(AFileName, &status));
    if (status == static_cast<int>(TPdfOpenStatus::posLocked)) {
        AError = QStringLiteral("dokument PDF jest zabezpieczony hasłem.");
        return nullptr;
    }
    if (!document) {
        AError = QStringLiteral("dokument PDF jest uszkodzony albo nie jest plikiem PDF.");
        return nullptr;
    }
    return document;
}
