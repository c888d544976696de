#pragma once
// A small PDF page view: the pages one under another in a scroll area, each drawn at the screen's DPI only
// when it scrolls into view and dropped again when it is far away, with a cap on the pixels of one page
// so a poster-sized page never takes gigabytes.

#include <QScrollArea>
#include <QString>
#include <QVector>
#include <memory>

class QLabel;
class QTimer;
class QVBoxLayout;

class IPdfDocument;

class TPdfViewer : public QScrollArea {
    Q_OBJECT
public:
    // The most pixels one drawn page may have (about 8 000 x 5 000).
    static constexpr qint64 MaxPagePixels = 40'000'000;

    explicit TPdfViewer(QWidget* AParent = nullptr);
    // The DPI to draw a page of APoints shown in AShown logical pixels at ARatio device pixels per pixel,
    // lowered so the image stays within MaxPagePixels.
    static double DrawingDpi(const QSizeF& APoints, const QSize& AShown, double ARatio);
    ~TPdfViewer() override;

    // False with a Polish reason for a missing, damaged or locked file; the view is then empty.
    bool Load(const QString& AFileName, QString& AError);
    void Clear();
    const QString& FileName() const { return FFileName; }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    bool IsPageRendered(int AIndex) const;
    // Pixels of the drawn page image; empty while it is not drawn.
    QSize RenderedSize(int AIndex) const;
    void ScrollToPage(int AIndex);
    // 0: each page as wide as the view; otherwise per cent of the page's size at the screen's DPI.
    int Zoom() const { return FZoom; }
    void SetZoom(int APercent);
    // The per cent of its size at the screen's DPI the first page is shown at now; 0 without pages.
    int ShownPercent() const;
    // Draws the pages now in view (otherwise done shortly after a scroll or resize).
    void RenderVisiblePages();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;

private:
    struct TPage {
        QLabel* Label = nullptr;
        QSizeF Points;
        bool Rendered = false;
        QSize Pixels;
    };
    QSize DisplaySize(const TPage& APage) const;
    void LayoutPages();
    void RenderPage(int AIndex);
    void DropPage(int AIndex);
    void ScheduleRender();

    std::unique_ptr<IPdfDocument> FDocument;
    QString FFileName;
    QWidget* FContent;
    QVBoxLayout* FLayout;
    QVector<TPage> FPages;
    QTimer* FTimer;
    int FZoom = 0;
};
