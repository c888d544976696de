#pragma once
// The file view that windows of the archive embed: a PDF goes to the PDF page view, a picture file is shown
// one frame at a time with its own page buttons. Frames are decoded one by one as they are shown, so a long
// TIFF is never held whole; a file that is missing or cannot be read gives a message and never an exception.

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;
class TAppCodeForm;
class TLayoutGroup;
class TPdfViewer;

using TDocumentFileOpenProc = std::function<void(const QString& APath)>;

class TDocumentFilePreview : public QObject {
    Q_OBJECT
public:
    // Owned by AForm; raises EArgumentNilException without a window.
    TDocumentFilePreview(TAppCodeForm* AForm, TLayoutGroup* AParent, int AWidth, int AHeight);

    TPdfViewer* PdfViewer() const { return FPdfViewer; }
    // The scrolling area that shows a picture file's page.
    QWidget* ImageView() const { return FImageArea; }
    QLabel* Info() const { return FInfo; }
    QPushButton* PriorButton() const { return FPriorButton; }
    QPushButton* NextButton() const { return FNextButton; }
    QLabel* PageLabel() const { return FPageLabel; }
    int PageIndex() const { return FPageIndex; }
    // Frames of the picture file; 0 for a PDF.
    int PageCount() const { return FPageCount; }
    QImage ShownImage() const;
    // 0: the page as wide as the view (the start); otherwise per cent of the page's size on the screen.
    int Zoom() const;
    void SetZoom(int APercent);
    // One step of the zoom buttons up (1) or down (-1) from the size shown now.
    void StepZoom(int ADirection);
    int ShownPercent() const;
    QLabel* ZoomLabel() const { return FZoomLabel; }
    QPushButton* ZoomInButton() const { return FZoomInButton; }

    void Load(const QString& APath, bool AIsPdf, const QString& AError);
    void ShowPage(int AIndex);
    void ThemeChanged();
    // Opens the file in the program the desktop registers for it; the outcome is not checked.
    static void OpenWithShell(const QString& APath);

private:
    void SetMessage(const QString& AMessage);
    void UpdateZoomLabel();

    TAppCodeForm* FForm;
    TPdfViewer* FPdfViewer = nullptr;
    QWidget* FImage = nullptr;
    QWidget* FImageArea = nullptr;
    QWidget* FZoomPanel = nullptr;
    QPushButton* FZoomOutButton = nullptr;
    QPushButton* FZoomInButton = nullptr;
    QPushButton* FFitButton = nullptr;
    QLabel* FZoomLabel = nullptr;
    bool FShowsPdf = false;
    QLabel* FInfo = nullptr;
    QPushButton* FPriorButton = nullptr;
    QPushButton* FNextButton = nullptr;
    QLabel* FPageLabel = nullptr;
    QWidget* FPagePanel = nullptr;
    QString FPath;
    int FPageCount = 0;
    int FPageIndex = 0;
};
