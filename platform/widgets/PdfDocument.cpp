/*
 * Looks up the opening function in a module at run time, calls it, and turns each kind of failure
 * into its own message in AError.
 */
#include "platform/widgets/PdfDocument.h"

#include "platform/widgets/ModuleFolder.h"
#include "platform/widgets/ProgramModule.h"

#include <QFileInfo>

std::unique_ptr<IPdfDocument> OpenPdfDocument(const QString& AFileName, QString& AError)
{
    AError.clear();
    if (!QFileInfo(AFileName).isFile()) {
        AError = QStringLiteral("plik %1 nie istnieje.").arg(QFileInfo(AFileName).fileName());
        return nullptr;
    }
    QString error;
    // The compiler cannot check this cast: the module's function must match TPdfOpenFn exactly.
    const auto open = reinterpret_cast<TPdfOpenFn>(
        ProgramModuleSymbol(QStringLiteral(ARDENO_PDF_MODULE_NAME), PdfOpenSymbol, QStringLiteral("PDF"), error));
    if (!open) {
        AError = error;
        return nullptr;
    }
    int status = 0;
    // Owned from the start, so every early return below frees it.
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
