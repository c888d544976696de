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
    QWidget* ImageView() const { return FImage; }
    QLabel* Info() const { return FInfo; }
    QPushButton* PriorButton() const { return FPriorButton; }
    QPushButton* NextButton() const { return FNextButton; }
    QLabel* PageLabel() const { return FPageLabel; }
    int PageIndex() const { return FPageIndex; }
    // Frames of the picture file; 0 for a PDF.
    int PageCount() const { return FPageCount; }
    QImage ShownImage() const;

    void Load(const QString& APath, bool AIsPdf, const QString& AError);
    void ShowPage(int AIndex);
    void ThemeChanged();
    // Opens the file in the program the desktop registers for it; the outcome is not checked.
    static void OpenWithShell(const QString& APath);

private:
    void SetMessage(const QString& AMessage);

    TAppCodeForm* FForm;
    TPdfViewer* FPdfViewer = nullptr;
    QWidget* FImage = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FPriorButton = nullptr;
    QPushButton* FNextButton = nullptr;
    QLabel* FPageLabel = nullptr;
    QWidget* FPagePanel = nullptr;
    QString FPath;
    int FPageCount = 0;
    int FPageIndex = 0;
};
