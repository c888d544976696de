/*
 * Shows one archive file inside a form, either in a PDF viewer or as a picture in a scroll area.
 * Load is the centre: it clears the former file, tries to open the new one, and then decides from
 * the outcome which controls are visible. For pictures, ShowPage decodes another frame from the
 * remembered path, and the layout is worked out again for its size. Zoom is set on both viewers,
 * while reading it back goes to the one that FShowsPdf names. After a change of file, page or
 * zoom, UpdateZoomLabel brings the label and buttons into line.
 */
#include "archive/windows/uDocumentFilePreview.h"

#include "ocr/uOcrImageFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/PdfViewer.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppTheme.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The picture of one page, drawn over the whole control keeping its proportions.
class TDocumentImageView : public QWidget {
public:
    explicit TDocumentImageView(QWidget* AParent) : QWidget(AParent)
    {
        setObjectName(QStringLiteral("imgDocument"));
        setFocusPolicy(Qt::NoFocus);
    }
    // Repaints but does not resize. The caller has to run the area's Relayout afterwards, or the
    // new picture is drawn into the size of the former one.
    void SetImage(const QImage& AImage)
    {
        FImage = AImage;
        update();
    }
    const QImage& Image() const { return FImage; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (FImage.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is fitted and centred: one of 1000 x 2000 pixels in a 500 x 500 control
        // becomes 250 x 500 and is drawn from x = 125.
        const QSize fitted = FImage.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, FImage);
    }

private:
    QImage FImage;
};

// The page picture in a scroll area: as wide as the area (zoom 0) or at a per cent of its pixels.
class TDocumentImageArea : public QScrollArea {
public:
    TDocumentImageArea(QWidget* AParent, TDocumentImageView* AView) : QScrollArea(AParent), FView(AView)
    {
        setObjectName(QStringLiteral("imgDocumentArea"));
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setBackgroundRole(QPalette::Dark);
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The scroll area takes ownership of the view. It does not resize the view by itself, so
        // Relayout alone sets the size and the scroll bars follow from it.
        setWidget(AView);
    }
    int Zoom() const { return FZoom; }
    void SetZoom(int APercent)
    {
        // A negative value becomes 0, which means page width. The upper limit of 800 is above the
        // last button step of 400, so code may zoom further than the buttons do.
        FZoom = std::clamp(APercent, 0, 800);
        Relayout();
    }
    // Measured from the real width of the view, so it also holds at zoom 0: a 2400 pixel picture
    // shown 600 wide gives 25. Without a picture it is 0.
    int ShownPercent() const
    {
        const QImage& image = FView->Image();
        return image.isNull() ? 0 : static_cast<int>(std::lround(100.0 * FView->width() / image.width()));
    }
    void Relayout()
    {
        const QImage& image = FView->Image();
        if (image.isNull()) {
            FView->resize(viewport()->size());
            return;
        }
        // At zoom 0 a picture of 1600 x 2200 in a viewport 800 wide gets scale 0.5 and becomes 800
        // x 1100. Both sides are kept at 1 pixel or more, since a very thin picture could
        // otherwise round to nothing.
        const double scale = FZoom > 0 ? FZoom / 100.0 : static_cast<double>(std::max(1, viewport()->width())) / image.width();
        FView->resize(std::max(1, static_cast<int>(std::lround(image.width() * scale))),
                      std::max(1, static_cast<int>(std::lround(image.height() * scale))));
    }

protected:
    void resizeEvent(QResizeEvent* AEvent) override
    {
        QScrollArea::resizeEvent(AEvent);
        // At zoom 0 the scale depends on the viewport's width, so it has to be worked out again
        // after each change of size. At a fixed per cent the result stays the same.
        Relayout();
    }

private:
    TDocumentImageView* FView;
    int FZoom = 0;
};

// The zoom steps of the buttons, per cent.
constexpr int DocumentZoomSteps[] = {50, 75, 100, 125, 150, 200, 300, 400};

} // namespace

TDocumentFilePreview::TDocumentFilePreview(TAppCodeForm* AForm, TLayoutGroup* AParent, int AWidth, int AHeight)
    : QObject(AForm), FForm(AForm)
{
    // The base class accepts a null parent, so this check is what stops a missing form before its
    // first use below.
    if (!AForm)
        throw EArgumentNilException(QStringLiteral("Podgląd dokumentu wymaga okna."));
    FInfo = AForm->AddLabel(AParent, QString(), true);
    FInfo->setObjectName(QStringLiteral("lblPreviewInfo"));
    TLayoutGroup* pages = AForm->AddPanel(AParent, TLayoutDirection::Horizontal);
    FPagePanel = pages;
    FPriorButton = AForm->AddButton(pages, QStringLiteral("<"), TAppIcon::aiPrior, [this] { ShowPage(FPageIndex - 1); }, 48);
    FPriorButton->setAccessibleName(QStringLiteral("Poprzednia strona"));
    FPageLabel = AForm->AddLabel(pages, QString());
    FNextButton = AForm->AddButton(pages, QStringLiteral(">"), TAppIcon::aiNext, [this] { ShowPage(FPageIndex + 1); }, 48);
    FNextButton->setAccessibleName(QStringLiteral("Następna strona"));

    TLayoutGroup* zoom = AForm->AddPanel(AParent, TLayoutDirection::Horizontal);
    FZoomPanel = zoom;
    FZoomOutButton = AForm->AddButton(zoom, QStringLiteral("-"), TAppIcon::aiMinus, [this] { StepZoom(-1); }, 48);
    FZoomOutButton->setAccessibleName(QStringLiteral("Pomniejsz"));
    FZoomInButton = AForm->AddButton(zoom, QStringLiteral("+"), TAppIcon::aiAdd, [this] { StepZoom(1); }, 48);
    FZoomInButton->setAccessibleName(QStringLiteral("Powiększ"));
    FFitButton = AForm->AddButton(zoom, QStringLiteral("Dopasuj"), TAppIcon::aiSearch, [this] { SetZoom(0); });
    FZoomLabel = AForm->AddLabel(zoom, QString());
    // The keys zoom from anywhere in the window; the buttons stay out of the Tab round of its fields.
    FZoomOutButton->setToolTip(QStringLiteral("Pomniejsz stronę (Ctrl+-)"));
    FZoomInButton->setToolTip(QStringLiteral("Powiększ stronę (Ctrl++)"));
    FFitButton->setToolTip(QStringLiteral("Strona na całą szerokość podglądu (Ctrl+0)"));
    for (QPushButton* b : {FZoomOutButton, FZoomInButton, FFitButton})
        b->setFocusPolicy(Qt::NoFocus);
    for (const auto& [keys, step] : {std::pair{QKeySequence(QKeySequence::ZoomIn), 1}, std::pair{QKeySequence(QKeySequence::ZoomOut), -1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_0), 0}}) {
        // The form owns the shortcut, but the connection is bound to this object, so it ends when
        // the preview is destroyed. Step 0 stands for page width.
        auto* shortcut = new QShortcut(keys, AForm);
        connect(shortcut, &QShortcut::activated, this, [this, step] {
            if (step == 0)
                SetZoom(0);
            else
                StepZoom(step);
        });
    }

    // The viewing area asks for its size and may shrink to half of it on a small screen.
    FPdfViewer = new TPdfViewer(AForm);
    FPdfViewer->setMinimumSize(AWidth / 2, AHeight / 2);
    FPdfViewer->resize(AWidth, AHeight);
    FPdfViewer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Both viewers sit in the same group with the same stretch. Load shows at most one of them,
    // and that one takes the free space.
    AParent->AddItem(FPdfViewer, QString(), TLayoutAlign::Client, Qt::Alignment());
    AParent->SetItemStretch(FPdfViewer, 1);
    auto* image = new TDocumentImageView(AForm);
    FImage = image;
    auto* area = new TDocumentImageArea(AForm, image);
    area->setMinimumSize(AWidth / 2, AHeight / 2);
    area->resize(AWidth, AHeight);
    FImageArea = area;
    AParent->AddItem(FImageArea, QString(), TLayoutAlign::Client, Qt::Alignment());
    AParent->SetItemStretch(FImageArea, 1);
    // With no path and no error this hides both viewers, the page and zoom panels and the message,
    // which is the starting state.
    Load(QString(), false, QString());
}

// Gives the zoom that was asked for, where 0 is page width; ShownPercent gives the size that came
// of it.
int TDocumentFilePreview::Zoom() const { return FShowsPdf ? FPdfViewer->Zoom() : static_cast<TDocumentImageArea*>(FImageArea)->Zoom(); }

int TDocumentFilePreview::ShownPercent() const
{
    return FShowsPdf ? FPdfViewer->ShownPercent() : static_cast<TDocumentImageArea*>(FImageArea)->ShownPercent();
}

void TDocumentFilePreview::SetZoom(int APercent)
{
    // Both viewers get the value, even the hidden one, so a picture opened after a PDF appears at
    // the zoom chosen there.
    FPdfViewer->SetZoom(APercent);
    static_cast<TDocumentImageArea*>(FImageArea)->SetZoom(APercent);
    UpdateZoomLabel();
}

// Starts from the size shown, so it also works from page width. The margin of 1 absorbs rounding:
// from 99 up the target is 125, as 99 counts as 100 already, and from 110 down it is 100. With no
// further step that way the target is the end of the table, 400 or 50.
void TDocumentFilePreview::StepZoom(int ADirection)
{
    const int shown = ShownPercent();
    int target = ADirection > 0 ? DocumentZoomSteps[std::size(DocumentZoomSteps) - 1] : DocumentZoomSteps[0];
    if (ADirection > 0) {
        for (const int step : DocumentZoomSteps)
            if (step > shown + 1) {
                target = step;
                break;
            }
    } else {
        // Runs through the whole rising table without a break, so the last match, the largest step
        // below the shown size, is the one that stays.
        for (const int step : DocumentZoomSteps)
            if (step < shown - 1)
                target = step;
    }
    SetZoom(target);
}

void TDocumentFilePreview::UpdateZoomLabel()
{
    const int zoom = Zoom();
    FZoomLabel->setText(zoom == 0 ? QStringLiteral("szerokość strony") : Format(QStringLiteral("%d%%"), zoom));
    // The buttons follow the size shown, not the zoom asked for: a wide scan at page width may
    // already be at 40 per cent, and then zooming out is disabled.
    FZoomOutButton->setEnabled(ShownPercent() > DocumentZoomSteps[0]);
    FZoomInButton->setEnabled(ShownPercent() < DocumentZoomSteps[std::size(DocumentZoomSteps) - 1]);
}

QImage TDocumentFilePreview::ShownImage() const { return static_cast<TDocumentImageView*>(FImage)->Image(); }

void TDocumentFilePreview::SetMessage(const QString& AMessage)
{
    // The text has to be set before the colour, because ThemeChanged does nothing for an empty
    // label. Showing or hiding the label is left to the caller.
    FInfo->setText(AMessage);
    ThemeChanged();
}

void TDocumentFilePreview::Load(const QString& APath, bool AIsPdf, const QString& AError)
{
    auto* image = static_cast<TDocumentImageView*>(FImage);
    // The former file is cleared before anything can fail, so an error message does not appear
    // beside a page of another document.
    image->SetImage(QImage());
    FPdfViewer->Clear();
    FPath = APath;
    FPageCount = 0;
    FPageIndex = 0;
    // An error passed in by the caller wins: it is shown and the file is not opened. An empty path
    // without an error just leaves the view empty.
    QString message = AError;
    QImage first;
    if (message.isEmpty() && !APath.isEmpty()) {
        if (!QFileInfo(APath).isFile()) {
            message = Format(QStringLiteral("Brak pliku w folderze dokumentów: %s"), APath);
        } else {
            try {
                if (AIsPdf) {
                    QString reason;
                    // The viewer reports failure by its result, and throwing here sends it through
                    // the same handling as a picture that cannot be decoded.
                    if (!FPdfViewer->Load(APath, reason))
                        throw EOcrError(reason);
                } else {
                    const int count = ImageFileFrameCount(APath);
                    first = OcrImageToBitmap(ReadImageFileFrame(APath, 0));
                    // Stored after the first frame has been decoded, so a count above 0 means
                    // there is a page to show. For a PDF it stays 0, which also keeps the page
                    // buttons hidden.
                    FPageCount = count;
                }
            } catch (const Exception& e) {
                FPdfViewer->Clear();
                FPageCount = 0;
                message = QStringLiteral("Nie można wyświetlić pliku: ") + e.Message();
            } catch (const std::exception& e) {
                FPdfViewer->Clear();
                FPageCount = 0;
                message = QStringLiteral("Nie można wyświetlić pliku: ") + QString::fromLocal8Bit(e.what());
            }
        }
    }
    const bool hasMessage = !message.isEmpty();
    // Has to be set before UpdateZoomLabel below, since Zoom and ShownPercent choose the viewer by
    // it.
    FShowsPdf = AIsPdf && !hasMessage && !APath.isEmpty();
    FForm->SetControlVisible(FPdfViewer, FShowsPdf);
    // A picture file with an error keeps its empty area on the screen, while a PDF with an error
    // hides both viewers and leaves the message.
    FForm->SetControlVisible(FImageArea, !AIsPdf && (hasMessage || FPageCount > 0));
    FForm->SetControlVisible(FZoomPanel, FShowsPdf || (!hasMessage && FPageCount > 0));
    SetMessage(message);
    FForm->SetControlVisible(FInfo, hasMessage);
    for (QWidget* control : {static_cast<QWidget*>(FPagePanel), static_cast<QWidget*>(FPriorButton), static_cast<QWidget*>(FPageLabel),
                             static_cast<QWidget*>(FNextButton)})
        FForm->SetControlVisible(control, FPageCount > 1);
    if (!hasMessage && FPageCount > 0) {
        image->SetImage(first);
        // Run after the visibility changes and after the picture is set, as it needs the picture's
        // size and the viewport's width.
        static_cast<TDocumentImageArea*>(FImageArea)->Relayout();
        FPageIndex = 0;
        FPageLabel->setText(Format(QStringLiteral("Strona %d z %d"), 1, FPageCount));
        FPriorButton->setEnabled(false);
        FNextButton->setEnabled(FPageCount > 1);
    }
    UpdateZoomLabel();
}

void TDocumentFilePreview::ShowPage(int AIndex)
{
    // Ignores an index outside the file. With a PDF the count is 0, so every call returns here.
    if (AIndex < 0 || AIndex >= FPageCount)
        return;
    QImage page;
    try {
        // Decoded before any state changes. If it fails, the page shown, its number and the
        // buttons stay as they were and the reason appears above.
        page = OcrImageToBitmap(ReadImageFileFrame(FPath, AIndex));
    } catch (const Exception& e) {
        SetMessage(QStringLiteral("Nie można wyświetlić pliku: ") + e.Message());
        FForm->SetControlVisible(FInfo, true);
        return;
    }
    FPageIndex = AIndex;
    static_cast<TDocumentImageView*>(FImage)->SetImage(page);
    static_cast<TDocumentImageArea*>(FImageArea)->Relayout();
    // The index counts from 0 and the label from 1: index 2 of 5 frames reads "Strona 3 z 5".
    FPageLabel->setText(Format(QStringLiteral("Strona %d z %d"), AIndex + 1, FPageCount));
    FPriorButton->setEnabled(AIndex > 0);
    FNextButton->setEnabled(AIndex < FPageCount - 1);
    // Frames of one file may differ in width, so at page width the per cent shown can change with
    // the page, and the zoom buttons with it.
    UpdateZoomLabel();
}

// Asks for the error colour anew and puts it into the label's palette. It has to be called after a
// change of theme, or a visible message keeps the old colour.
void TDocumentFilePreview::ThemeChanged()
{
    if (FInfo->text().isEmpty())
        return;
    QPalette p = FInfo->palette();
    p.setColor(QPalette::WindowText, ErrorTextColor());
    FInfo->setPalette(p);
}

// fromLocalFile is needed because a Windows path read as a plain URL would have its drive letter
// taken for a scheme.
void TDocumentFilePreview::OpenWithShell(const QString& APath) { QDesktopServices::openUrl(QUrl::fromLocalFile(APath)); }
