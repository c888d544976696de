/*
 * Shows an archived scan in a modeless window and arranges it to the left of the window where the
 * document is typed. ShowBeside is the entry point: it reuses a preview found by FindOpen or
 * builds one, shows it, and then lets PlaceBeside resize both windows. The constructor resolves
 * the file path once, and both the preview and OpenFile work from that stored path. A path that
 * cannot be resolved still gives an open window, with the reason shown in place of the file.
 */
#include "archive/windows/uDocumentPreviewForm.h"

#include "archive/windows/uDocumentService.h"
#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <memory>

namespace {

// Places a window by its outer edges, frame included, as the user sees it.
void DpSetFrameRect(QWidget* AWindow, const QRect& AFrame)
{
    // setGeometry takes the area inside the frame, so the frame's margins are measured first. With
    // 8 pixels at each side, an outer width of 640 at left 0 becomes an inner width of 624 at left
    // 8.
    const QRect inner = AWindow->geometry();
    const QRect outer = AWindow->frameGeometry();
    const int left = inner.left() - outer.left(), top = inner.top() - outer.top();
    const int extraWidth = outer.width() - inner.width(), extraHeight = outer.height() - inner.height();
    AWindow->setGeometry(AFrame.left() + left, AFrame.top() + top, std::max(1, AFrame.width() - extraWidth),
                         std::max(1, AFrame.height() - extraHeight));
}

} // namespace

QString DocumentPreviewSubtitle(const TArchiveDocument& ADocument)
{
    QStringList parts;
    if (!ADocument.FileName.trimmed().isEmpty())
        parts << ADocument.FileName.trimmed();
    // The number is shown together with the kind, so a document of unknown kind shows neither.
    if (ADocument.Kind != TDocumentKind::dkUnknown) {
        QString kind = DocumentKindText(ADocument.Kind);
        if (!ADocument.Number.trimmed().isEmpty())
            kind += u' ' + ADocument.Number.trimmed();
        parts << kind;
    }
    // A zero date means the document has none.
    if (ADocument.DocumentDate != 0)
        parts << DateToText(ADocument.DocumentDate);
    // The tax number stands in when there is no contractor name; the two do not appear together.
    if (!ADocument.ContractorName.trimmed().isEmpty())
        parts << ADocument.ContractorName.trimmed();
    else if (!ADocument.ContractorNip.trimmed().isEmpty())
        parts << ADocument.ContractorNip.trimmed();
    if (ADocument.HasAmount)
        parts << FormatFloat(QStringLiteral(",0.00"), ADocument.GrossAmount.ToDouble()) + u' ' + ADocument.CurrencyCode;
    return parts.join(QStringLiteral(" - "));
}

TfrmDocumentPreview::TfrmDocumentPreview(QWidget* AOwner, TDocumentService* AService, const TArchiveDocument& ADocument)
    : TAppCodeForm(AOwner, QStringLiteral("Skan dokumentu"), DocumentPreviewSubtitle(ADocument))
{
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Podgląd skanu wymaga archiwum dokumentów."));
    setObjectName(QStringLiteral("frmDocumentPreview"));
    FDocument = ADocument;
    setModal(false);
    resize(560, 640);
    FFileOpener = &TDocumentFilePreview::OpenWithShell;
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Podgląd"));
    Body()->SetItemStretch(group, 1);
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    FPreview = new TDocumentFilePreview(this, group, 400, 440);
    AddFooterButton(QStringLiteral("Otwórz plik"), TAppIcon::aiFolder, [this] { OpenFile(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    QString message;
    try {
        // An exception here is turned into a message for the preview, so a missing or unusable
        // path does not prevent the window from opening.
        FPath = AService->FilePath(FDocument);
    } catch (const Exception& e) {
        FPath.clear();
        message = QStringLiteral("Nie można wyświetlić pliku: ") + e.Message();
    }
    const bool isPdf = FDocument.Extension().compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0;
    FPreview->Load(FPath, isPdf, message);
}

void TfrmDocumentPreview::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // The theme may be applied before the constructor has created the preview, hence the null
    // check.
    if (FPreview)
        FPreview->ThemeChanged();
}

TfrmDocumentPreview* TfrmDocumentPreview::FindOpen(QWidget* AWindow, int ADocumentId)
{
    if (!AWindow)
        return nullptr;
    // Searches direct children alone, so previews belonging to a window nested in AWindow are not
    // mistaken for its own.
    for (TfrmDocumentPreview* p : AWindow->findChildren<TfrmDocumentPreview*>(QString(), Qt::FindDirectChildrenOnly))
        if (p->Document().Id == ADocumentId)
            return p;
    return nullptr;
}

TfrmDocumentPreview* TfrmDocumentPreview::ShowBeside(QWidget* AWindow, TDocumentService* AService, const TArchiveDocument& ADocument)
{
    // An open preview is brought forward as it is; the data in ADocument is not loaded into it
    // again. Without AWindow nothing is found, so each such call opens a new preview.
    if (TfrmDocumentPreview* open = FindOpen(AWindow, ADocument.Id)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    // The unique_ptr frees the window if a later step throws; release at the end hands it over to
    // the closing mechanism and its owner.
    auto preview = std::make_unique<TfrmDocumentPreview>(AWindow, AService, ADocument);
    // Closing frees it; its owner frees it at the latest.
    connect(preview.get(), &QDialog::finished, preview.get(), &QObject::deleteLater);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    // Placed once shown, when the window system knows the frames of both windows.
    if (AWindow)
        preview->PlaceBeside(AWindow);
    return preview.release();
}

void TfrmDocumentPreview::PlaceBeside(QWidget* AWindow)
{
    if (!AWindow)
        return;
    // A window without a native handle has not been placed on a screen yet, so the primary one is
    // used.
    QScreen* screen = AWindow->windowHandle() ? AWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Scales the readable width with the screen: 640 pixels at 96 DPI become 960 at 144 DPI.
    const double dpi = screen && screen->logicalDotsPerInch() > 0 ? screen->logicalDotsPerInch() : 96.0;
    // A page as wide as this is readable; the window beside gives up its width down to what it needs.
    const int readable = static_cast<int>(std::lround(DocumentPreviewReadableWidth * dpi / 96.0));
    // Side by side, so the scan covers none of the document's fields: a maximised window is made normal.
    if (AWindow->isMaximized() || AWindow->isFullScreen())
        AWindow->showNormal();
    // Read after showNormal, so the sizes below are not those of the maximised window.
    const QRect at = AWindow->frameGeometry();
    const int frameExtra = at.width() - AWindow->geometry().width();
    const int needed = std::min(std::max(AWindow->minimumWidth(), AWindow->minimumSizeHint().width()) + frameExtra, work.width());
    // The window keeps its width unless that would leave the scan less than the readable width,
    // and it does not go below needed. With a work area of 1920, readable 640, needed 900 and a
    // window of 1600, the result is min(1600, 1920, max(900, 1280)) = 1280.
    const int width = std::min({at.width(), work.width(), std::max(needed, work.width() - readable)});
    const int height = std::min(at.height(), work.height());
    // Moves the window up if its bottom would leave the work area, but not above the area's top
    // edge.
    const int top = std::max(std::min(at.top(), work.top() + work.height() - height), work.top());
    const int left = work.left() + work.width() - width;
    DpSetFrameRect(AWindow, QRect(left, top, width, height));
    // Only when the window needs the whole screen does the scan lie over it.
    const int free = left - work.left();
    // Half the readable width is still accepted as a strip of its own: with readable 640, 380 free
    // pixels give a preview of 380, while 280 give one of 640 that overlaps the window.
    const int previewWidth = free >= readable / 2 ? free : std::min(readable, work.width());
    DpSetFrameRect(this, QRect(work.left(), work.top(), previewWidth, work.height()));
}

bool TfrmDocumentPreview::OpenFile()
{
    // The file is checked at the moment of opening, since it may have gone after the preview was
    // loaded. True says the file was there; an empty opener is skipped.
    if (FPath.isEmpty() || !QFileInfo(FPath).isFile()) {
        SetStatus(Format(QStringLiteral("Brak pliku w folderze dokumentów: %s"), FPath), true);
        return false;
    }
    if (FFileOpener)
        FFileOpener(FPath);
    return true;
}
