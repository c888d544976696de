/*
 * Writes small PDF files into a temporary folder and loads them into the viewer, to check which
 * pages are drawn as the view moves, what reason a file that cannot be shown gives, and how the
 * drawing resolution is limited. Pages are asked for directly through the viewer's methods, so the
 * tests need no event loop.
 */
#include "platform/widgets/PdfViewer.h"

#include <QApplication>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// At 72 dots per inch and without margins a painter unit is one PDF point. The painter is declared
// after the writer and so ends first, and the file is complete when the function returns.
void WritePdf(const QString& APath, int APages)
{
    QPdfWriter writer(APath);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < APages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(QPointF(72, 72), QStringLiteral("Strona %1").arg(i + 1));
    }
}

} // namespace

TEST(PdfViewerTest, PagesAreDrawnAsTheyComeIntoViewAndLetGoFarAway)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    WritePdf(pdf, 6);
    TPdfViewer viewer;
    viewer.resize(400, 300);
    QString error;
    ASSERT_TRUE(viewer.Load(pdf, error)) << error.toStdString();
    EXPECT_EQ(viewer.PageCount(), 6);
    viewer.show();
    viewer.RenderVisiblePages();
    EXPECT_TRUE(viewer.IsPageRendered(0));
    EXPECT_FALSE(viewer.IsPageRendered(5));
    // Narrowed to the view, at its proportions.
    const QSize first = viewer.RenderedSize(0);
    ASSERT_FALSE(first.isEmpty());
    // An A4 page is 595 by 842 points, a ratio of about 1.415; the tolerance covers rounding to
    // whole pixels.
    EXPECT_NEAR(double(first.height()) / first.width(), 842.0 / 595.0, 0.02);

    viewer.ScrollToPage(5);
    EXPECT_TRUE(viewer.IsPageRendered(5));
    // Moving to the last page must also release the first, six pages being far more than the view
    // holds.
    EXPECT_FALSE(viewer.IsPageRendered(0));
    viewer.Clear();
    EXPECT_EQ(viewer.PageCount(), 0);
}

TEST(PdfViewerTest, AFileItCannotShowGivesAReason)
{
    QTemporaryDir dir;
    TPdfViewer viewer;
    QString error;
    EXPECT_FALSE(viewer.Load(dir.filePath(QStringLiteral("brak.pdf")), error));
    EXPECT_EQ(error, QStringLiteral("plik brak.pdf nie istnieje."));
    const QString bad = dir.filePath(QStringLiteral("zly.pdf"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("to nie jest PDF");
    f.close();
    EXPECT_FALSE(viewer.Load(bad, error));
    EXPECT_EQ(error, QStringLiteral("dokument PDF jest uszkodzony albo nie jest plikiem PDF."));
    EXPECT_EQ(viewer.PageCount(), 0);
}

TEST(PdfViewerTest, APageNeverExceedsThePixelCap)
{
    const struct {
        QSizeF Points;
        QSize Shown;
        double Ratio;
    } cases[] = {{{595, 842}, {400, 566}, 1}, {{14400, 14400}, {20000, 20000}, 2}, {{100, 14400}, {3000, 432000}, 3}};
    for (const auto& c : cases) {
        // The resolution has to follow from the page size in points, the size on screen and the
        // pixel ratio; pixels are then points * dpi / 72 in each direction. The larger cases would
        // exceed the cap if drawn at full size.
        const double dpi = TPdfViewer::DrawingDpi(c.Points, c.Shown, c.Ratio);
        const double pixels = (c.Points.width() * dpi / 72) * (c.Points.height() * dpi / 72);
        EXPECT_LE(pixels, double(TPdfViewer::MaxPagePixels)) << c.Points.width();
        EXPECT_GT(dpi, 0);
    }
    // A page shown at one pixel a point needs 72 dots per inch, and a screen of ratio 2 doubles
    // that to 144.
    EXPECT_NEAR(TPdfViewer::DrawingDpi({595, 842}, {595, 842}, 1), 72, 0.01);
    EXPECT_NEAR(TPdfViewer::DrawingDpi({595, 842}, {595, 842}, 2), 144, 0.01);
}
