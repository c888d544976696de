#include "ui/uAppFormFit.h"

#include "platform/widgets/GridView.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppScale.h"

#include <QAbstractScrollArea>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

bool& FormFitInitialized()
{
    static bool done = false;
    return done;
}

QRect FormFitWorkArea(const QWidget* AForm)
{
    QScreen* screen = QGuiApplication::screenAt(TAppFormFit::OuterFrame(AForm).center());
    if (!screen)
        screen = AForm->screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Lets every nested layout take in the changes queued so far (texts, fonts, visibility set while the window
// was being shown or scaled), so the sizes measured below are those of the content as it is now.
void FormFitSettleLayouts()
{
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The client size the content asks for at the width AWidth: its preferred size, and the height its
// wrapped texts need at that width.
QSize FormFitContentSize(QWidget* AForm, int AWidth)
{
    QLayout* layout = AForm->layout();
    if (!layout)
        return AForm->sizeHint();
    QSize size = layout->totalSizeHint();
    if (layout->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout->totalHeightForWidth(AWidth)));
    return size;
}

QSize FormFitMinimumSize(QWidget* AForm, int AWidth)
{
    QLayout* layout = AForm->layout();
    if (!layout)
        return QSize(0, 0);
    QSize size = layout->totalMinimumSize();
    if (layout->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout->totalHeightForWidth(AWidth)));
    return size;
}

} // namespace

TAppFormFitMarker::TAppFormFitMarker(QWidget* AForm) : QObject(AForm), FForm(AForm)
{
    setObjectName(QStringLiteral("AppFormFitMarker"));
    MinClientWidth = AForm->width();
    MinClientHeight = AForm->height();
}

TAppFormFitMarker* TAppFormFitMarker::Find(const QWidget* AForm)
{
    return AForm ? AForm->findChild<TAppFormFitMarker*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TAppFormFitMarker* TAppFormFitMarker::Attach(QWidget* AForm)
{
    TAppFormFitMarker* marker = Find(AForm);
    return marker ? marker : new TAppFormFitMarker(AForm);
}

QSize TAppFormFitMarker::MinWindowSize() const
{
    return QSize(MinClientWidth, MinClientHeight) + TAppFormFit::FrameBorder(FForm);
}

void TAppFormFit::Initialize()
{
    // Set up again when the scale's hooks were reset (tests do).
    if (FormFitInitialized() && FormScaledHook())
        return;
    FormFitInitialized() = true;
    TAppFormHook previous = FormScaledHook();
    FormScaledHook() = [previous](QWidget* AForm) {
        if (previous)
            previous(AForm);
        ApplyFormHeader(AForm);
        if (!IsFitCurrent(AForm))
            Fit(AForm);
        QueueFit(AForm);
    };
}

bool TAppFormFit::IsAppDialog(const QWidget* AForm) { return qobject_cast<const TfrmAppDialog*>(AForm) != nullptr; }

bool TAppFormFit::IsSizeable(const QWidget* AForm)
{
    return AForm && AForm->minimumSize() != AForm->maximumSize();
}

bool TAppFormFit::HasStretchingContent(const QWidget* AForm)
{
    if (!AForm)
        return false;
    // Grids, memos, lists, trees, previews and scroll boxes take any height they get.
    for (QWidget* w : AForm->findChildren<QWidget*>())
        if (w->window() == AForm && (qobject_cast<TGridTableView*>(w) || qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QSplitter*>(w)))
            return true;
    return false;
}

QSize TAppFormFit::ContentMinimum(QWidget* AForm)
{
    if (!AForm || !AForm->layout())
        return QSize(0, 0);
    AForm->layout()->activate();
    LayoutAllTabs(AForm);
    const QSize minimum = FormFitMinimumSize(AForm, AForm->width());
    return minimum.width() > 0 && minimum.height() > 0 ? minimum : QSize(0, 0);
}

void TAppFormFit::LayoutAllTabs(QWidget* AForm)
{
    if (!AForm)
        return;
    for (QTabWidget* tabs : AForm->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (QWidget* page = tabs->widget(i); page && page->layout())
                page->layout()->activate();
}

void TAppFormFit::StretchMemos(QWidget* AForm)
{
    if (!AForm)
        return;
    // A memo takes the free height when nothing else in the window stretches.
    bool otherStretch = false;
    for (QWidget* w : AForm->findChildren<QWidget*>())
        otherStretch = otherStretch || qobject_cast<TGridTableView*>(w) || qobject_cast<QSplitter*>(w);
    if (otherStretch)
        return;
    for (QPlainTextEdit* memo : AForm->findChildren<QPlainTextEdit*>()) {
        QSizePolicy policy = memo->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Expanding);
        memo->setSizePolicy(policy);
    }
}

QString TAppFormFit::LayoutSignature(const QWidget* AForm)
{
    QString s = QStringLiteral("%1x%2@%3").arg(AForm->width()).arg(AForm->height()).arg(AppliedScale(AForm));
    for (QWidget* w : AForm->findChildren<QWidget*>()) {
        if (w->window() != AForm)
            continue;
        s += QStringLiteral("|%1%2,%3,%4,%5").arg(w->isVisible() ? 1 : 0).arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
        if (auto* label = qobject_cast<QLabel*>(w))
            s += label->text();
    }
    return s;
}

QSize TAppFormFit::FrameBorder(const QWidget* AForm)
{
    const QRect frame = AForm->frameGeometry();
    const QRect client = AForm->geometry();
    const QSize reported(frame.width() - client.width(), frame.height() - client.height());
    // A frame with a title bar is deeper at the top; none reported (or the offscreen platform's even border)
    // means the window manager has not framed the window yet.
    const bool titled = client.top() - frame.top() > frame.bottom() - client.bottom();
    if (titled || !AForm->isWindow() || (AForm->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return reported;
    const Qt::WindowType type = AForm->windowType();
    if ((AForm->windowFlags() & Qt::FramelessWindowHint) || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen
        || type == Qt::Desktop)
        return reported;
    const QStyle* style = AForm->style();
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, nullptr) * AppliedScale(AForm) / 100;
    const int edge = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, nullptr);
    return QSize(std::max(reported.width(), 2 * edge), std::max(reported.height(), title + 2 * edge));
}

QRect TAppFormFit::OuterFrame(const QWidget* AForm)
{
    // The window manager keeps the frame's top left where the window was placed and adds the frame below it.
    const QRect frame = AForm->frameGeometry();
    return QRect(frame.topLeft(), AForm->size() + FrameBorder(AForm));
}

bool TAppFormFit::IsFitCurrent(QWidget* AForm)
{
    TAppFormFitMarker* marker = TAppFormFitMarker::Find(AForm);
    if (!marker || marker->Signature.isEmpty() || AForm->windowState() != Qt::WindowNoState)
        return false;
    if (AForm->isWindow() && !FormFitWorkArea(AForm).contains(OuterFrame(AForm)))
        return false;
    if (AForm->layout()) {
        const QSize content = FormFitContentSize(AForm, AForm->width());
        if (AForm->width() < content.width() || AForm->height() < content.height())
            return false;
    }
    return marker->Signature == LayoutSignature(AForm);
}

namespace {

// Grids get room for three rows; word-wrapped labels a readable width (300 to 600 pixels at 100 %).
void FormFitAdjustControls(QWidget* AForm)
{
    const int scale = AppliedScale(AForm);
    for (TGridTableView* grid : AForm->findChildren<TGridTableView*>()) {
        if (grid->window() != AForm)
            continue;
        QTableView* table = grid->Table();
        const int rowHeight = table->verticalHeader()->defaultSectionSize();
        int needed = table->horizontalHeader()->sizeHint().height() + 3 * rowHeight + 2 * table->frameWidth();
        if (grid->GroupByBoxVisible())
            needed += grid->GroupByBox()->sizeHint().height();
        if (grid->FooterVisible())
            needed += grid->FooterPanel()->sizeHint().height();
        if (needed > grid->minimumHeight())
            grid->setMinimumHeight(needed);
    }
    // Columns of Qt's own lists (the file window's "Rozmiar", "Data modyfikacji") keep the widths Qt gave
    // them at 100 %: each gets room for its caption at the window's scale.
    for (QHeaderView* header : AForm->findChildren<QHeaderView*>()) {
        if (header->window() != AForm || header->orientation() != Qt::Horizontal || !header->model())
            continue;
        bool grid = false;
        for (const QWidget* p = header->parentWidget(); p && p != AForm && !grid; p = p->parentWidget())
            grid = qobject_cast<const TGridTableView*>(p) != nullptr;
        if (grid)
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
                continue;
            const QString caption = header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            int needed = header->fontMetrics().horizontalAdvance(caption) + 2 * margin + 4;
            if (!header->model()->headerData(i, Qt::Horizontal, Qt::DecorationRole).isNull())
                needed += header->style()->pixelMetric(QStyle::PM_SmallIconSize) + margin;
            if (!caption.isEmpty() && header->sectionSize(i) < needed && header->sectionResizeMode(i) == QHeaderView::Interactive)
                header->resizeSection(i, needed);
        }
    }
    // A completion list (the file window's paths) is a window of its own without a parent, drawn in the
    // program's 100 % font: it takes the font of the box it completes, that of the window's scale.
    for (QLineEdit* edit : AForm->findChildren<QLineEdit*>()) {
        QCompleter* completer = edit->completer();
        if (edit->window() != AForm || !completer || completer->completionMode() == QCompleter::InlineCompletion)
            continue;
        if (completer->popup()->font() != edit->font())
            completer->popup()->setFont(edit->font());
    }
    // A list to pick from shows its longest item whole, even where the window gave it a fixed width.
    for (QComboBox* combo : AForm->findChildren<QComboBox*>()) {
        if (combo->window() != AForm)
            continue;
        if (combo->isEditable()) {
            // A box one types into shows the name it holds whole (an account, a contractor picked), up to a
            // readable width.
            const QLineEdit* edit = combo->lineEdit();
            if (!edit || combo->currentText().isEmpty())
                continue;
            const QMargins margins = edit->textMargins();
            const int room = edit->width() - margins.left() - margins.right() - 2 * 2 - (edit->hasFrame() ? 2 : 0);
            const int needed = combo->width() - room + edit->fontMetrics().horizontalAdvance(combo->currentText());
            if (needed > combo->width() && needed <= 600 * scale / 100) {
                if (combo->maximumWidth() < needed)
                    combo->setMaximumWidth(needed);
                combo->setMinimumWidth(needed);
            }
            continue;
        }
        if (combo->count() == 0)
            continue;
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Its size hint follows the font of the scale; its minimum hint is kept from before (Qt renews only
        // the first): the least width is set from the hint.
        const int needed = combo->sizeHint().width();
        if (combo->maximumWidth() < needed)
            combo->setMaximumWidth(needed);
        if (combo->minimumWidth() < needed)
            combo->setMinimumWidth(needed);
    }
    // A group or panel keeps room for its content even where the window gave it a smaller least width.
    for (QWidget* w : AForm->findChildren<QWidget*>()) {
        if (w->window() != AForm || w->minimumWidth() <= 0 || !w->layout())
            continue;
        if (const int needed = w->layout()->totalMinimumSize().width(); w->minimumWidth() < needed && w->maximumWidth() >= needed)
            w->setMinimumWidth(needed);
    }
    for (QLabel* label : AForm->findChildren<QLabel*>()) {
        if (label->window() != AForm || !label->wordWrap() || label->text().isEmpty())
            continue;
        // A label on a tab not shown yet was never laid out: its width is Qt's default, not a room it has.
        int c = label->isVisible() ? label->width() : 0;
        if (c < 300 * scale / 100 / 6)
            c = 300 * scale / 100;
        // The status line wraps beside the footer's buttons: a wide least width would push them out of a
        // window that may be no wider than its screen.
        const int widest = (label->objectName() == QLatin1String("lblStatus") ? 240 : 600) * scale / 100;
        c = std::min(c, widest);
        if (label->minimumWidth() < c || label->minimumWidth() > widest)
            label->setMinimumWidth(c);
        // Room for every line at the narrowest the label may get, so a text in a tab or a box that does not
        // pass heights for widths up is never cut (the status line grows with the footer instead).
        if (label->objectName() != QLatin1String("lblStatus")) {
            const int lines = label->heightForWidth(label->minimumWidth());
            if (lines > label->minimumHeight())
                label->setMinimumHeight(lines);
        }
    }
}

} // namespace

namespace {

// Sets the bounds keeping the centre of the window where it was, inside the work area.
void FormFitPlace(QWidget* AForm, int AWidth, int AHeight, const QRect& AWork)
{
    if (AWidth == AForm->width() && AHeight == AForm->height())
        return;
    const QRect frame = TAppFormFit::OuterFrame(AForm);
    const QSize border = TAppFormFit::FrameBorder(AForm);
    const QPoint centre = frame.center();
    int left = AWidth == AForm->width() ? frame.left() : centre.x() - (AWidth + border.width()) / 2;
    int top = AHeight == AForm->height() ? frame.top() : centre.y() - (AHeight + border.height()) / 2;
    left = std::max(std::min(left, AWork.left() + AWork.width() - AWidth - border.width()), AWork.left());
    top = std::max(std::min(top, AWork.top() + AWork.height() - AHeight - border.height()), AWork.top());
    AForm->resize(AWidth, AHeight);
    if (AForm->testAttribute(Qt::WA_Moved) || AForm->isVisible())
        AForm->move(left, top);
}

// Grows a shown window when its content grew (a section shown, a longer text), after the events pending.
class TAppFormFitIdle : public QObject {
public:
    explicit TAppFormFitIdle(QWidget* AForm) : QObject(AForm), FForm(AForm)
    {
        setObjectName(QStringLiteral("AppFormFitIdle"));
        AForm->installEventFilter(this);
    }
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == FForm && AEvent->type() == QEvent::LayoutRequest)
            Queue(FQueued, &TAppFormFit::GrowToContent);
        // A window made narrower needs more lines for its wrapped texts.
        if (AWatched == FForm && AEvent->type() == QEvent::Resize)
            Queue(FResizeQueued, &TAppFormFit::GrowForWrappedTexts);
        return false;
    }

private:
    void Queue(bool& AQueued, void (*AStep)(QWidget*))
    {
        if (AQueued || !FForm->isVisible())
            return;
        AQueued = true;
        QTimer::singleShot(0, this, [this, &AQueued, AStep] {
            AQueued = false;
            // Errors in idle time must not reach the event loop.
            try {
                AStep(FForm);
            } catch (...) {
            }
        });
    }

    QWidget* FForm;
    bool FQueued = false;
    bool FResizeQueued = false;
};

} // namespace

void TAppFormFit::GrowToContent(QWidget* AForm)
{
    if (!AForm || !AForm->isVisible() || !AForm->isWindow() || AForm->windowState() != Qt::WindowNoState || IsAppDialog(AForm)
        || !AForm->layout())
        return;
    FormFitSettleLayouts();
    const QRect work = FormFitWorkArea(AForm);
    const QRect frame = OuterFrame(AForm);
    const QSize border = FrameBorder(AForm);
    const QSize content = FormFitContentSize(AForm, AForm->width());
    const bool wideEnough = content.width() <= AForm->width() || frame.width() >= work.width();
    const bool highEnough = content.height() <= AForm->height() || frame.height() >= work.height();
    if (wideEnough && highEnough)
        return;
    const int w = std::min(std::max(AForm->width(), content.width()), work.width() - border.width());
    const int h = std::min(std::max(AForm->height(), FormFitContentSize(AForm, w).height()), work.height() - border.height());
    FormFitPlace(AForm, w, h, work);
}

void TAppFormFit::GrowForWrappedTexts(QWidget* AForm)
{
    if (!AForm || !AForm->isVisible() || !AForm->isWindow() || AForm->windowState() != Qt::WindowNoState || IsAppDialog(AForm)
        || !AForm->layout() || !AForm->layout()->hasHeightForWidth())
        return;
    FormFitSettleLayouts();
    const QRect work = FormFitWorkArea(AForm);
    const QRect frame = OuterFrame(AForm);
    const int border = FrameBorder(AForm).height();
    const int needed = FormFitMinimumSize(AForm, AForm->width()).height();
    if (needed <= AForm->height() || frame.height() >= work.height())
        return;
    FormFitPlace(AForm, AForm->width(), std::min(needed, work.height() - border), work);
}

void TAppFormFit::Fit(QWidget* AForm)
{
    if (!AForm || !AForm->isWindow())
        return;
    if (!IsAppDialog(AForm))
        FormFitAdjustControls(AForm);
    const QRect work = FormFitWorkArea(AForm);
    if (AForm->isMaximized() || AForm->windowState() != Qt::WindowNoState)
        return;
    if (!IsAppDialog(AForm))
        StretchMemos(AForm);
    LayoutAllTabs(AForm);
    FormFitSettleLayouts();
    if (AForm->layout())
        AForm->layout()->activate();
    const QSize border = FrameBorder(AForm);
    const int maxW = work.width() - border.width(), maxH = work.height() - border.height();
    // A sentence on one line wider than the screen wraps instead.
    for (QLabel* label : AForm->findChildren<QLabel*>()) {
        if (label->window() != AForm || label->wordWrap() || !label->pixmap().isNull() || label->property("ElidesText").toBool()
            || !label->text().contains(QLatin1Char(' ')) || Qt::mightBeRichText(label->text()))
            continue;
        if (label->sizeHint().width() > maxW * 3 / 4)
            label->setWordWrap(true);
    }
    // Content that cannot fit the work area scrolls inside the window, whose frame stays on the screen.
    if (auto* code = qobject_cast<TAppCodeForm*>(AForm); code && !code->IsBodyScrolled() && !IsAppDialog(AForm)) {
        const QSize least = FormFitMinimumSize(AForm, std::min(AForm->width(), maxW));
        if (least.width() > maxW || least.height() > maxH) {
            code->ScrollBody();
            FormFitSettleLayouts();
            AForm->layout()->activate();
        }
    }
    const int w = std::min(std::max(AForm->width(), FormFitContentSize(AForm, AForm->width()).width()), maxW);
    // Heights at the final width: wrapped texts need more lines in a narrower window.
    const QSize content = FormFitContentSize(AForm, w);
    int h = std::min(std::max(AForm->height(), content.height()), maxH);
    // A window without anything that stretches needs no more height than its content.
    if (!HasStretchingContent(AForm) && content.height() > 0 && h > content.height())
        h = content.height();
    const QSize minimum = FormFitMinimumSize(AForm, w);
    TAppFormFitMarker* marker = TAppFormFitMarker::Attach(AForm);
    marker->Percent = AppliedScale(AForm);
    if (minimum.width() > 0 && minimum.height() > 0) {
        marker->MinClientWidth = std::min(minimum.width(), maxW);
        // Narrower, wrapped texts take more lines: the window is kept at least as wide as its least height
        // needs to fit the work area.
        if (FormFitMinimumSize(AForm, marker->MinClientWidth).height() > maxH && FormFitMinimumSize(AForm, w).height() <= maxH) {
            int tooNarrow = marker->MinClientWidth, wideEnough = w;
            while (wideEnough - tooNarrow > 1) {
                const int middle = (tooNarrow + wideEnough) / 2;
                (FormFitMinimumSize(AForm, middle).height() <= maxH ? wideEnough : tooNarrow) = middle;
            }
            marker->MinClientWidth = wideEnough;
        }
        marker->MinClientHeight = std::min(minimum.height(), maxH);
        if (IsSizeable(AForm))
            AForm->setMinimumSize(marker->MinClientWidth, marker->MinClientHeight);
    }
    FormFitPlace(AForm, w, h, work);
    if (!AForm->findChild<TAppFormFitIdle*>(QStringLiteral("AppFormFitIdle"), Qt::FindDirectChildrenOnly))
        new TAppFormFitIdle(AForm);
    marker->Signature = LayoutSignature(AForm);
}

void TAppFormFit::QueueFit(QWidget* AForm)
{
    QPointer<QWidget> form = AForm;
    QTimer::singleShot(0, [form] {
        if (form && form->isVisible() && !IsFitCurrent(form))
            Fit(form);
    });
}
