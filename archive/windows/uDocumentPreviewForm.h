#pragma once
// A small window showing one archived document, placed beside another window so the scan can be read
// while a document is typed; at most one per document and owner window.

#include "archive/store/uDocument.h"
#include "archive/windows/uDocumentFilePreview.h"
#include "ui/uAppCodeForm.h"

class TDocumentService;

// The width, in pixels at 96 DPI, at which a scanned A4 page is read without zooming.
constexpr int DocumentPreviewReadableWidth = 640;

class TfrmDocumentPreview : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a service.
    TfrmDocumentPreview(QWidget* AOwner, TDocumentService* AService, const TArchiveDocument& ADocument);

    const TArchiveDocument& Document() const { return FDocument; }
    TDocumentFilePreview* Preview() const { return FPreview; }
    const QString& FilePath() const { return FPath; }
    const TDocumentFileOpenProc& FileOpener() const { return FFileOpener; }
    void SetFileOpener(TDocumentFileOpenProc AOpener) { FFileOpener = std::move(AOpener); }

    static TfrmDocumentPreview* FindOpen(QWidget* AWindow, int ADocumentId);
    // Shows the preview modeless beside AWindow (which may be null) and returns it; closing frees it.
    static TfrmDocumentPreview* ShowBeside(QWidget* AWindow, TDocumentService* AService, const TArchiveDocument& ADocument);
    void PlaceBeside(QWidget* AWindow);
    bool OpenFile();

    void ApplyTheme() override;

private:
    TArchiveDocument FDocument;
    QString FPath;
    TDocumentFilePreview* FPreview = nullptr;
    TDocumentFileOpenProc FFileOpener;
};

// The subtitle of the preview: file, kind and number, date, contractor, amount, each only when present.
QString DocumentPreviewSubtitle(const TArchiveDocument& ADocument);
