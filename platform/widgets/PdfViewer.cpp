/*
 * Shows a PDF as a column of labels, one per page, and holds bitmaps only for pages near the view.
 * Load creates the labels and LayoutPages gives them their size, so the scroll range is right
 * before anything is drawn. Scrolling, resizing, showing and zooming only start a timer, whose
 * timeout draws what is visible and drops what is far away. An index into FPages is also the page
 * index in FDocument.
 */
#include "platform/widgets/PdfViewer.h"

#include "platform/widgets/PdfDocument.h"

#include <QFileInfo>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

TPdfViewer::TPdfViewer(QWidget* AParent) : QScrollArea(AParent)
{
    setObjectName(QStringLiteral("pdfViewer"));
    setWidgetResizable(true);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Dark);
    FContent = new QWidget(this);
    FLayout = new QVBoxLayout(FContent);
    FLayout->setContentsMargins(8, 8, 8, 8);
    FLayout->setSpacing(8);
    FLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidget(FContent);
    FTimer = new QTimer(this);
    // Each start() begins the 30 ms anew, so a burst of scrolling ends in a single drawing pass.
    FTimer->setSingleShot(true);
    FTimer->setInterval(30);
    connect(FTimer, &QTimer::timeout, this, &TPdfViewer::RenderVisiblePages);
}

TPdfViewer::~TPdfViewer() = default;

// The resolution at which the bitmap has as many pixels across as the label covers on the device:
// 595 points shown 1190 pixels wide at ratio 1 give 144. Unusable sizes give 72.
double TPdfViewer::DrawingDpi(const QSizeF& APoints, const QSize& AShown, double ARatio)
{
    if (APoints.width() <= 0 || APoints.height() <= 0 || AShown.width() <= 0)
        return 72;
    const double ratio = ARatio > 0 ? ARatio : 1.0;
    double dpi = AShown.width() * ratio / APoints.width() * 72.0;
    const double pixels = (APoints.width() * dpi / 72.0) * (APoints.height() * dpi / 72.0);
    if (pixels > static_cast<double>(MaxPagePixels))
        dpi *= std::sqrt(static_cast<double>(MaxPagePixels) / pixels) * 0.999;
    return dpi;
}

void TPdfViewer::Clear()
{
    // Stopped first, so no pending pass meets a half-cleared viewer.
    FTimer->stop();
    for (TPage& page : FPages)
        delete page.Label;
    FPages.clear();
    FDocument.reset();
    FFileName.clear();
}

bool TPdfViewer::Load(const QString& AFileName, QString& AError)
{
    // The old document goes first, so a failed load leaves the viewer empty.
    Clear();
    AError.clear();
    std::unique_ptr<IPdfDocument> document = OpenPdfDocument(AFileName, AError);
    if (!document)
        return false;
    if (document->PageCount() < 1) {
        AError = QStringLiteral("dokument PDF nie ma stron.");
        return false;
    }
    FDocument = std::move(document);
    FFileName = AFileName;
    const int count = FDocument->PageCount();
    FPages.resize(count);
    for (int i = 0; i < count; ++i) {
        TPage& p = FPages[i];
        p.Points = FDocument->PageSize(i);
        // DisplaySize and ShownPercent divide by the page width, so it must not be zero.
        if (p.Points.width() <= 0 || p.Points.height() <= 0)
            p.Points = QSizeF(595, 842);
        p.Label = new QLabel(FContent);
        p.Label->setAlignment(Qt::AlignCenter);
        p.Label->setAutoFillBackground(true);
        p.Label->setBackgroundRole(QPalette::Base);
        p.Label->setAccessibleName(QStringLiteral("Strona %1 z %2").arg(i + 1).arg(count));
        FLayout->addWidget(p.Label);
    }
    LayoutPages();
    ScheduleRender();
    return true;
}

bool TPdfViewer::IsPageRendered(int AIndex) const { return AIndex >= 0 && AIndex < FPages.size() && FPages[AIndex].Rendered; }

QSize TPdfViewer::RenderedSize(int AIndex) const
{
    return IsPageRendered(AIndex) ? FPages[AIndex].Pixels : QSize();
}

// The page at the screen's DPI times the zoom, or as wide as the viewport.
QSize TPdfViewer::DisplaySize(const TPage& APage) const
{
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    double width = APage.Points.width() * dpi / 72.0;
    double height = APage.Points.height() * dpi / 72.0;
    const int room = viewport()->width() - 2 * FLayout->contentsMargins().left();
    // Zoom 0 means fit to width, unless the viewport leaves 50 pixels or less; then the page keeps
    // its natural size. At 96 dpi a page 595 points wide is about 793 pixels, and 1190 at zoom
    // 150.
    const double scale = FZoom > 0 ? FZoom / 100.0 : room > 50 ? room / width : 1.0;
    width *= scale;
    height *= scale;
    return QSize(std::max(1, static_cast<int>(std::lround(width))), std::max(1, static_cast<int>(std::lround(height))));
}

void TPdfViewer::SetZoom(int APercent)
{
    // A negative percentage ends up as 0, which is fit to width.
    FZoom = std::clamp(APercent, 0, 800);
    LayoutPages();
    ScheduleRender();
}

int TPdfViewer::ShownPercent() const
{
    if (FPages.isEmpty())
        return 0;
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // Measured on the first page, so it also gives a figure when fitting to width.
    return static_cast<int>(std::lround(100.0 * DisplaySize(FPages[0]).width() / (FPages[0].Points.width() * dpi / 72.0)));
}

void TPdfViewer::LayoutPages()
{
    for (int i = 0; i < FPages.size(); ++i) {
        TPage& p = FPages[i];
        const QSize size = DisplaySize(p);
        // Pages whose size is unchanged keep their bitmap; the others must be drawn anew.
        if (p.Label->size() != size) {
            p.Label->setFixedSize(size);
            DropPage(i);
        }
    }
}

void TPdfViewer::RenderPage(int AIndex)
{
    TPage& p = FPages[AIndex];
    if (p.Rendered || !FDocument)
        return;
    const QSize shown = p.Label->size();
    const double scale = DrawingDpi(p.Points, shown, devicePixelRatioF());
    QImage image = FDocument->Render(AIndex, scale, scale);
    // Rendered stays false, so the next pass tries this page again.
    if (image.isNull())
        return;
    // Makes the bitmap cover exactly the label's width: 1190 pixels on a label of 595 give a ratio
    // of 2.
    image.setDevicePixelRatio(static_cast<double>(image.width()) / shown.width());
    p.Label->setPixmap(QPixmap::fromImage(image));
    p.Pixels = image.size();
    p.Rendered = true;
}

void TPdfViewer::DropPage(int AIndex)
{
    TPage& p = FPages[AIndex];
    if (!p.Rendered)
        return;
    // The label keeps its fixed size, so dropping a bitmap does not move the scroll position.
    p.Label->setPixmap(QPixmap());
    p.Rendered = false;
    p.Pixels = QSize();
}

void TPdfViewer::RenderVisiblePages()
{
    if (FPages.isEmpty())
        return;
    // Applies pending layout changes, as the label positions below would otherwise be out of date.
    FContent->layout()->activate();
    const int top = verticalScrollBar()->value();
    const int height = std::max(1, viewport()->height());
    // What is in view is drawn; what lies more than two screens away is let go.
    const QRect view(0, top, FContent->width(), height);
    // With a view 800 high at 4000, pages touching roughly 2400 to 6400 keep their bitmap. Those
    // outside the view but within this band are neither drawn nor dropped, which saves redrawing
    // on short scrolls back.
    const QRect keep = view.adjusted(0, -2 * height, 0, 2 * height);
    for (int i = 0; i < FPages.size(); ++i) {
        const QRect at = FPages[i].Label->geometry();
        if (at.intersects(view))
            RenderPage(i);
        else if (!at.intersects(keep))
            DropPage(i);
    }
}

void TPdfViewer::ScrollToPage(int AIndex)
{
    if (AIndex < 0 || AIndex >= FPages.size())
        return;
    FContent->layout()->activate();
    verticalScrollBar()->setValue(FPages[AIndex].Label->geometry().top() - FLayout->spacing());
    // Draws at once instead of waiting for the timer; the pass started by the scrolling then finds
    // these pages done.
    RenderVisiblePages();
}

void TPdfViewer::ScheduleRender() { FTimer->start(); }

void TPdfViewer::resizeEvent(QResizeEvent* AEvent)
{
    // The base class goes first, so that LayoutPages sees the new viewport width.
    QScrollArea::resizeEvent(AEvent);
    LayoutPages();
    ScheduleRender();
}

void TPdfViewer::showEvent(QShowEvent* AEvent)
{
    QScrollArea::showEvent(AEvent);
    LayoutPages();
    ScheduleRender();
}

void TPdfViewer::scrollContentsBy(int ADx, int ADy)
{
    QScrollArea::scrollContentsBy(ADx, ADy);
    ScheduleRender();
}
