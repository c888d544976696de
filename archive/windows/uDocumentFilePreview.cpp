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
#include <QUrl>

namespace {

// The picture of one page, fitted into the control keeping its proportions.
class TDocumentImageView : public QWidget {
public:
    explicit TDocumentImageView(QWidget* AParent) : QWidget(AParent)
    {
        setObjectName(QStringLiteral("imgDocument"));
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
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
        const QSize fitted = FImage.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, FImage);
    }

private:
    QImage FImage;
};

} // namespace

TDocumentFilePreview::TDocumentFilePreview(TAppCodeForm* AForm, TLayoutGroup* AParent, int AWidth, int AHeight)
    : QObject(AForm), FForm(AForm)
{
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

    // The viewing area asks for its size and may shrink to half of it on a small screen.
    FPdfViewer = new TPdfViewer(AForm);
    FPdfViewer->setMinimumSize(AWidth / 2, AHeight / 2);
    FPdfViewer->resize(AWidth, AHeight);
    FPdfViewer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    AParent->AddItem(FPdfViewer, QString(), TLayoutAlign::Client, Qt::Alignment());
    AParent->SetItemStretch(FPdfViewer, 1);
    auto* image = new TDocumentImageView(AForm);
    image->setMinimumSize(AWidth / 2, AHeight / 2);
    image->resize(AWidth, AHeight);
    FImage = image;
    AParent->AddItem(FImage, QString(), TLayoutAlign::Client, Qt::Alignment());
    AParent->SetItemStretch(FImage, 1);
    Load(QString(), false, QString());
}

QImage TDocumentFilePreview::ShownImage() const { return static_cast<TDocumentImageView*>(FImage)->Image(); }

void TDocumentFilePreview::SetMessage(const QString& AMessage)
{
    FInfo->setText(AMessage);
    ThemeChanged();
}

void TDocumentFilePreview::Load(const QString& APath, bool AIsPdf, const QString& AError)
{
    auto* image = static_cast<TDocumentImageView*>(FImage);
    image->SetImage(QImage());
    FPdfViewer->Clear();
    FPath = APath;
    FPageCount = 0;
    FPageIndex = 0;
    QString message = AError;
    QImage first;
    if (message.isEmpty() && !APath.isEmpty()) {
        if (!QFileInfo(APath).isFile()) {
            message = Format(QStringLiteral("Brak pliku w folderze dokumentów: %s"), APath);
        } else {
            try {
                if (AIsPdf) {
                    QString reason;
                    if (!FPdfViewer->Load(APath, reason))
                        throw EOcrError(reason);
                } else {
                    const int count = ImageFileFrameCount(APath);
                    first = OcrImageToBitmap(ReadImageFileFrame(APath, 0));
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
    FForm->SetControlVisible(FPdfViewer, AIsPdf && !hasMessage && !APath.isEmpty());
    FForm->SetControlVisible(FImage, !AIsPdf && (hasMessage || FPageCount > 0));
    SetMessage(message);
    FForm->SetControlVisible(FInfo, hasMessage);
    for (QWidget* control : {static_cast<QWidget*>(FPagePanel), static_cast<QWidget*>(FPriorButton), static_cast<QWidget*>(FPageLabel),
                             static_cast<QWidget*>(FNextButton)})
        FForm->SetControlVisible(control, FPageCount > 1);
    if (!hasMessage && FPageCount > 0) {
        image->SetImage(first);
        FPageIndex = 0;
        FPageLabel->setText(Format(QStringLiteral("Strona %d z %d"), 1, FPageCount));
        FPriorButton->setEnabled(false);
        FNextButton->setEnabled(FPageCount > 1);
    }
}

void TDocumentFilePreview::ShowPage(int AIndex)
{
    if (AIndex < 0 || AIndex >= FPageCount)
        return;
    QImage page;
    try {
        page = OcrImageToBitmap(ReadImageFileFrame(FPath, AIndex));
    } catch (const Exception& e) {
        SetMessage(QStringLiteral("Nie można wyświetlić pliku: ") + e.Message());
        FForm->SetControlVisible(FInfo, true);
        return;
    }
    FPageIndex = AIndex;
    static_cast<TDocumentImageView*>(FImage)->SetImage(page);
    FPageLabel->setText(Format(QStringLiteral("Strona %d z %d"), AIndex + 1, FPageCount));
    FPriorButton->setEnabled(AIndex > 0);
    FNextButton->setEnabled(AIndex < FPageCount - 1);
}

void TDocumentFilePreview::ThemeChanged()
{
    if (FInfo->text().isEmpty())
        return;
    QPalette p = FInfo->palette();
    p.setColor(QPalette::WindowText, ErrorTextColor());
    FInfo->setPalette(p);
}

void TDocumentFilePreview::OpenWithShell(const QString& APath) { QDesktopServices::openUrl(QUrl::fromLocalFile(APath)); }
