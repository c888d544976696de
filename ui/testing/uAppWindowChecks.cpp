/*
 * Measures the controls of a shown window and drives it by synthetic keys, and returns what is
 * wrong as lines of text, an empty result meaning that no fault was found. The text checks go
 * through the visible children, pick a measuring helper by class and compare the pixels a text
 * needs with those the control has. The focus and letter checks send key events and so move the
 * focus. Turning the tab pages repeats a check with other pages in front, since controls on a
 * hidden page are passed over. The last part resizes the screen of the offscreen platform and puts
 * it back.
 */
#include "ui/testing/uAppWindowChecks.h"

#include "platform/widgets/ElidedLabel.h"

#include "platform/widgets/DisplayFormat.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormFit.h"
#include "ui/uAppMnemonics.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QCompleter>
#include <QApplication>
#include <QTabWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>
#include <functional>
#include <map>
#include <set>

namespace {

// findChildren also returns the children of dialogs and popups parented to the window; those have
// another window() and are left out. isVisible() is false for a control on a tab page that is not
// in front, so it is not measured until its page is shown.
bool ChecksOwnControl(const QWidget* AWindow, const QWidget* AControl)
{
    return AControl->window() == AWindow && AControl->isVisible();
}

QString FitFault(const QWidget* AControl, const QString& AText, int ANeeded, int AHas)
{
    return QStringLiteral("%1 „%2”: needs %3 px, has %4 px").arg(ControlName(AControl), AText).arg(ANeeded).arg(AHas);
}

// Splits at runs of white space, so a line break parts words as a blank does. A text without words
// gives 0.
int LongestWord(const QFontMetrics& AMetrics, const QString& AText)
{
    int longest = 0;
    for (const QString& word : AText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longest = std::max(longest, AMetrics.horizontalAdvance(word));
    return longest;
}

// Labels with no text, with a picture or with the ElidesText property set are passed over, the
// last because a cut text is expected there.
void LabelFaults(const QLabel* ALabel, QStringList& AFaults)
{
    if (ALabel->text().isEmpty() || !ALabel->pixmap().isNull() || ALabel->property("ElidesText").toBool())
        return;
    // In rich text an ampersand starts an entity and marks no letter, so such a text is used as it
    // stands and does not go through PlainCaption.
    const QString text = ALabel->textFormat() == Qt::RichText || Qt::mightBeRichText(ALabel->text()) ? ALabel->text() : PlainCaption(ALabel->text());
    const int width = ALabel->contentsRect().width();
    // A wrapped label may be narrower than its text, so the height counts first: if heightForWidth
    // gives 48, a label 40 px high is a fault and one of 47 px passes by the pixel of tolerance.
    // Wrapping at blanks cannot break a word, so a word wider than the contents is cut even where
    // the height is enough; that is the second test.
    if (ALabel->wordWrap()) {
        const int needed = ALabel->heightForWidth(ALabel->width());
        if (needed > ALabel->height() + 1)
            AFaults << QStringLiteral("%1 „%2”: wrapped text needs %3 px of height, has %4 px").arg(ControlName(ALabel), text).arg(needed).arg(ALabel->height());
        else if (!Qt::mightBeRichText(ALabel->text()) && LongestWord(ALabel->fontMetrics(), text) > width)
            AFaults << FitFault(ALabel, text, LongestWord(ALabel->fontMetrics(), text), width);
        return;
    }
    // The size hint includes the label's margins and frame, so it is compared with the whole width
    // and not with the contents width used for a single word above.
    const int needed = ALabel->sizeHint().width();
    if (needed > ALabel->width())
        AFaults << FitFault(ALabel, text, needed, ALabel->width());
}

void ButtonFaults(const QAbstractButton* AButton, QStringList& AFaults)
{
    if (AButton->text().isEmpty())
        return;
    const QString text = PlainCaption(AButton->text());
    // The hint of these two covers the indicator and its gap besides the text, so it is taken as
    // the needed width as it stands.
    if (qobject_cast<const QCheckBox*>(AButton) || qobject_cast<const QRadioButton*>(AButton)) {
        if (AButton->sizeHint().width() > AButton->width())
            AFaults << FitFault(AButton, text, AButton->sizeHint().width(), AButton->width());
        return;
    }
    if (const auto* tool = qobject_cast<const QToolButton*>(AButton)) {
        // An icon-only tool button does not paint its text, so a long text on it is no fault.
        if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly && tool->sizeHint().width() > tool->width())
            AFaults << FitFault(AButton, text, tool->sizeHint().width(), tool->width());
        return;
    }
    // A push button: its text, the icon and the style's margins (the style's hint also keeps a
    // smallest width of its own, which a narrower button with a short text does not need).
    if (AButton->sizeHint().width() <= AButton->width())
        return;
    const QStyle* style = AButton->style();
    // A 60 px text with a button margin of 6 and a frame of 2 needs 60 + 12 + 4 = 76 px. An icon
    // 16 px wide adds 16 + 4, which makes 96.
    int needed = AButton->fontMetrics().horizontalAdvance(text) + 2 * style->pixelMetric(QStyle::PM_ButtonMargin)
        + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    if (!AButton->icon().isNull())
        needed += AButton->iconSize().width() + 4;
    // A button with a menu draws its arrow beside the caption.
    if (const auto* push = qobject_cast<const QPushButton*>(AButton); push && push->menu())
        needed += style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, AButton);
    if (needed > AButton->width())
        AFaults << FitFault(AButton, text, needed, AButton->width());
}

// A list that opens under a control (a combo's matches, a completion) is a window of its own: it shows the
// control's font, that of the window's scale, and its rows whole.
void OnePopupFaults(const QAbstractItemView* AList, const QWidget* AOwner, QStringList& AFaults)
{
    if (AList->font().pointSizeF() != AOwner->font().pointSizeF())
        AFaults << QStringLiteral("the list of %1 shows a font of %2 pt, the control %3 pt")
                       .arg(ControlName(AOwner))
                       .arg(AList->font().pointSizeF())
                       .arg(AOwner->font().pointSizeF());
    if (!AList->model())
        return;
    const int room = AList->viewport()->width();
    // At most 50 rows are read, and the first row that is cut ends the loop, so a long list stays
    // cheap to check and gives one width fault at most.
    for (int r = 0; r < std::min(AList->model()->rowCount(), 50); ++r) {
        const QString text = AList->model()->index(r, 0).data().toString();
        // The item's margin is the focus frame's margin and one pixel more on either side: with a
        // margin of 2, an 80 px text needs 80 + 2 * 3 = 86 px.
        const int needed = AList->fontMetrics().horizontalAdvance(text) + 2 * (AList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        if (needed > room) {
            AFaults << QStringLiteral("the list of %1 „%2”: needs %3 px, has %4 px").arg(ControlName(AOwner), text).arg(needed).arg(room);
            break;
        }
    }
}

void PopupFaults(const QWidget* AWindow, QStringList& AFaults)
{
    // A list can be a window of its own and still have a parent inside AWindow. The parent's
    // window() tells whose list it is, so a list opened in a child dialog is not counted here.
    for (QAbstractItemView* list : AWindow->findChildren<QAbstractItemView*>())
        if (list->isWindow() && list->isVisible() && list->parentWidget() && list->parentWidget()->window() == AWindow)
            OnePopupFaults(list, list->parentWidget(), AFaults);
    // A completion's list has no parent: it is found through the box it completes.
    for (QLineEdit* edit : AWindow->findChildren<QLineEdit*>()) {
        const QCompleter* completer = edit->completer();
        // Inline completion shows no list and popup() may then be null, while the result is used
        // below without a test. This mode has to be skipped before the call.
        if (edit->window() != AWindow || !completer || completer->completionMode() == QCompleter::InlineCompletion)
            continue;
        // Lists with a parent belong to the loop above; taking only those without one keeps a list
        // from being reported twice.
        if (const QAbstractItemView* list = completer->popup(); list->isVisible() && !list->parentWidget())
            OnePopupFaults(list, edit, AFaults);
    }
}

void HeaderFaults(const QHeaderView* AHeader, QStringList& AFaults)
{
    const QAbstractItemModel* model = AHeader->model();
    if (!model || AHeader->orientation() != Qt::Horizontal)
        return;
    const int margin = AHeader->style()->pixelMetric(QStyle::PM_HeaderMargin);
    // i is a logical index, the kind that isSectionHidden, sectionSize and the model's headerData
    // take, so a column the user has moved is still measured against its own caption.
    for (int i = 0; i < AHeader->count(); ++i) {
        if (AHeader->isSectionHidden(i) || AHeader->sectionSize(i) <= 0)
            continue;
        const QString text = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        // A 60 px caption with a header margin of 4 needs 60 + 8 = 68 px; a small icon of 16 px
        // adds 16 + 4, which makes 88.
        int needed = AHeader->fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (!model->headerData(i, Qt::Horizontal, Qt::DecorationRole).isNull())
            needed += AHeader->style()->pixelMetric(QStyle::PM_SmallIconSize) + margin;
        if (needed > AHeader->sectionSize(i))
            AFaults << QStringLiteral("%1 column „%2”: needs %3 px, has %4 px").arg(ControlName(AHeader), text).arg(needed).arg(AHeader->sectionSize(i));
    }
}

// The room the item views leave for a cell's text: the item's margins and the grid line.
int CellTextRoom(const QAbstractItemView* AView, int AColumnWidth)
{
    // With a focus frame margin of 2, a column of 100 px leaves 100 - 2 * 3 - 1 = 93 px for the
    // text.
    return AColumnWidth - 2 * (AView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, AView) + 1) - 1;
}

// Dates are never cut: the dates a table shows, and for an empty list the widest date its date columns
// would show.
void DateCellFaults(const QTableView* ATable, QStringList& AFaults)
{
    const QAbstractItemModel* model = ATable->model();
    if (!model)
        return;
    // Matches a cell that is a date and nothing else, such as 28.12.2028, 28.12.2028 20:58 or the
    // same with seconds. A date within a longer text does not match and is not checked.
    static const QRegularExpression dateText(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}( \\d{2}:\\d{2}(:\\d{2})?)?$"));
    const QHeaderView* header = ATable->horizontalHeader();
    const QFontMetrics metrics = ATable->fontMetrics();
    // Returns true when it has added a fault. The callers then leave the column, so a column gives
    // one date fault at most, however many of its rows are cut.
    auto check = [&](int AColumn, const QString& AText) {
        const int needed = metrics.horizontalAdvance(AText);
        const int room = CellTextRoom(ATable, ATable->columnWidth(AColumn));
        if (needed <= room)
            return false;
        AFaults << QStringLiteral("%1 column „%2”: the date %3 needs %4 px, has %5 px")
                       .arg(ControlName(ATable), model->headerData(AColumn, Qt::Horizontal).toString(), AText)
                       .arg(needed)
                       .arg(room);
        return true;
    };
    // The column objects are found only when the table's direct parent is a TGridTableView;
    // otherwise the list stays empty and just the dates in the rows are checked. The loop uses c
    // both for the model's columns and for this list, so the two have to run in the same order.
    const auto* grid = qobject_cast<const TGridTableView*>(ATable->parentWidget());
    const std::vector<TGridColumn*> gridColumns = grid ? grid->ShownColumns() : std::vector<TGridColumn*>();
    // Day, month and hour have two digits each, so a format without leading zeros is measured at
    // its full length too.
    const QDateTime widest(QDate(2028, 12, 28), QTime(20, 58));
    for (int c = 0; c < model->columnCount(); ++c) {
        if (header->isSectionHidden(c) || ATable->columnWidth(c) <= 0)
            continue;
        if (c < static_cast<int>(gridColumns.size()) && gridColumns[static_cast<size_t>(c)]->ValueType() == TGridValueType::DateTime) {
            const TGridColumn* column = gridColumns[static_cast<size_t>(c)];
            QString sample;
            // The column's own format comes first, then the one its kind of editor implies. With
            // neither, the sample stays empty and the rows alone decide.
            if (!column->DisplayFormat().isEmpty())
                sample = DisplayFormat::FormatDateTime(column->DisplayFormat(), widest);
            else if (column->EditorKind() == TGridEditorKind::Date)
                sample = widest.toString(QStringLiteral("dd.MM.yyyy"));
            else if (column->EditorKind() == TGridEditorKind::DateTime)
                sample = widest.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
            // A sample that fits does not finish the column: the rows are still read, since the
            // model may show a date in a longer form than the sample, with a time for instance.
            if (!sample.isEmpty() && check(c, sample))
                continue;
        }
        for (int r = 0; r < std::min(model->rowCount(), 50); ++r) {
            // A cell that spans several columns has more room than its first column, and check()
            // measures by that one column, so it would report a fault that is not there.
            if (ATable->columnSpan(r, c) > 1)
                continue;
            const QString text = model->data(model->index(r, c), Qt::DisplayRole).toString();
            if (dateText.match(text).hasMatch() && check(c, text))
                break;
        }
    }
}

// A list to pick from shows each of its items whole (its current text among them); a box one types into
// shows its current text whole.
void ComboFaults(const QComboBox* ACombo, QStringList& AFaults)
{
    if (ACombo->isEditable()) {
        const QLineEdit* edit = ACombo->lineEdit();
        const QString text = ACombo->currentText();
        if (!edit || text.isEmpty())
            return;
        // An edit 100 px wide with a frame and no text margins leaves 100 - 4 - 2 = 94 px, so a
        // text of 95 px is a fault.
        const QMargins margins = edit->textMargins();
        // The line edit's own frame and the two pixels of its text's margin.
        const int room = edit->width() - margins.left() - margins.right() - 2 * 2 - (edit->hasFrame() ? 2 : 0);
        const int needed = edit->fontMetrics().horizontalAdvance(text);
        if (needed > room)
            AFaults << FitFault(ACombo, text, needed, room);
        return;
    }
    if (ACombo->count() == 0)
        return;
    // The style is asked for the field it paints the current item in, which already leaves out the
    // arrow and the frame. The option has to carry the box's own size, state and frame, or the
    // rectangle would be that of some other box.
    QStyleOptionComboBox option;
    option.initFrom(ACombo);
    option.editable = false;
    option.frame = ACombo->hasFrame();
    const QRect field = ACombo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, ACombo);
    for (int i = 0; i < ACombo->count(); ++i) {
        const QString text = ACombo->itemText(i);
        // A 70 px item with an icon 16 px wide needs 70 + 2 + 16 + 4 = 92 px. The first item that
        // does not fit ends the check, so a box gives one fault at most.
        int needed = ACombo->fontMetrics().horizontalAdvance(text) + 2;
        if (!ACombo->itemIcon(i).isNull())
            needed += ACombo->iconSize().width() + 4;
        if (needed > field.width()) {
            AFaults << FitFault(ACombo, text, needed, field.width());
            return;
        }
    }
}

// Follows the chain of focus proxies to the widget that receives the focus in the end; a null
// widget gives null.
QWidget* FocusTarget(QWidget* AWidget)
{
    while (AWidget && AWidget->focusProxy())
        AWidget = AWidget->focusProxy();
    return AWidget;
}

// A widget with a focus proxy is left out because its proxy gets the focus instead, and the proxy
// counts by itself if it qualifies. The policy is masked and not compared whole, since StrongFocus
// and WheelFocus contain the TabFocus bits too.
bool TakesTab(const QWidget* AWindow, QWidget* AWidget)
{
    return AWidget->window() == AWindow && AWidget->isVisible() && AWidget->isEnabled() && !AWidget->focusProxy()
        && (AWidget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QRect InWindow(const QWidget* AWindow, const QWidget* AWidget)
{
    return QRect(AWidget->mapTo(AWindow, QPoint(0, 0)), AWidget->size());
}

// The part of a control the user can see: its rectangle in the window, clipped by every parent.
QRect ShownRect(const QWidget* AWindow, const QWidget* AControl)
{
    QRect r = InWindow(AWindow, AControl);
    // A label's box is often taller than its text (a stretched row): only the text may not be covered.
    if (const auto* label = qobject_cast<const QLabel*>(AControl); label && label->pixmap().isNull()) {
        const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect box = r;
        // The text is laid out in the label's own coordinates with its alignment and wrapping,
        // then moved to the window's. A 20 px line centred vertically in contents 60 px high thus
        // covers only the middle third, and a control that touches the empty part above it is no
        // overlap.
        r = label->fontMetrics().boundingRect(label->contentsRect(), flags, PlainCaption(label->text())).translated(r.topLeft());
        // A label that cuts its text with "…" never paints past its own box.
        if (qobject_cast<const TElidedLabel*>(label))
            r &= box;
    }
    // A control scrolled out of view ends up with an empty rectangle here, which OverlapFaults
    // drops.
    for (const QWidget* p = AControl->parentWidget(); p && p != AWindow; p = p->parentWidget())
        r &= InWindow(AWindow, p);
    return r;
}

// Plain containers such as frames and group boxes are no candidates, as other controls are meant
// to lie on them. A label with neither text nor picture shows nothing that could be covered.
bool IsOverlapCandidate(const QWidget* AWidget)
{
    if (qobject_cast<const QLabel*>(AWidget))
        return !static_cast<const QLabel*>(AWidget)->text().isEmpty() || !static_cast<const QLabel*>(AWidget)->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(AWidget) || qobject_cast<const QLineEdit*>(AWidget)
        || qobject_cast<const QComboBox*>(AWidget) || qobject_cast<const QAbstractSpinBox*>(AWidget)
        || qobject_cast<const QAbstractScrollArea*>(AWidget) || qobject_cast<const QTabBar*>(AWidget);
}

// Headers and cell editors lie over the view that holds them and are placed by it, so they are not
// compared with other controls. The view itself still is.
bool InsideItemView(const QWidget* AWindow, const QWidget* AWidget)
{
    for (const QWidget* p = AWidget->parentWidget(); p && p != AWindow; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// ControlName gives the caption of a button but not that of a label, so a label's text is added
// here, cut to 40 characters.
QString OverlapName(const QWidget* AControl)
{
    const auto* label = qobject_cast<const QLabel*>(AControl);
    return label && !label->text().isEmpty() ? ControlName(AControl) + QStringLiteral(" „%1”").arg(PlainCaption(label->text()).left(40))
                                             : ControlName(AControl);
}

// Controls drawn over each other: a layout given less room than its controls need stacks them, and each
// still has its full size, so no text looks cut by its own width.
void OverlapFaults(QWidget* AWindow, QStringList& AFaults)
{
    struct TShown {
        QWidget* Control;
        QRect Rect;
    };
    std::vector<TShown> shown;
    for (QWidget* w : AWindow->findChildren<QWidget*>())
        if (ChecksOwnControl(AWindow, w) && !w->isWindow() && IsOverlapCandidate(w) && !InsideItemView(AWindow, w))
            if (const QRect r = ShownRect(AWindow, w); r.width() > 0 && r.height() > 0)
                shown.push_back({w, r});
    // Each pair is compared once, with j starting after i, so an overlap is not reported a second
    // time with the names swapped.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const QRect common = shown[i].Rect & shown[j].Rect;
            // A common strip of up to 2 px in either direction is let pass, so edges that just
            // touch give no fault. Ancestor and descendant are no fault either: an editable combo
            // box holds its line edit, and both are candidates.
            if (common.width() <= 2 || common.height() <= 2 || shown[i].Control->isAncestorOf(shown[j].Control)
                || shown[j].Control->isAncestorOf(shown[i].Control))
                continue;
            AFaults << QStringLiteral("%1 and %2 overlap by %3 x %4 px")
                           .arg(OverlapName(shown[i].Control), OverlapName(shown[j].Control))
                           .arg(common.width())
                           .arg(common.height());
        }
}

// Null on any other platform, which makes ResizeOffscreenScreen do nothing there.
QPlatformNativeInterface* OffscreenInterface()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return nullptr;
    return QGuiApplication::platformNativeInterface();
}

using TOffscreenGetConfiguration = QJsonObject (*)(QPlatformNativeInterface*);
using TOffscreenSetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);

void ResizeOffscreenScreen(const QSize& ASize)
{
    QPlatformNativeInterface* native = OffscreenInterface();
    if (!native)
        return;
    // The platform plugin hands out its functions by name as untyped pointers. The cast checks
    // nothing, so the two function types declared above have to match the plugin's own signatures.
    // A name the plugin does not know gives null.
    auto get = reinterpret_cast<TOffscreenGetConfiguration>(native->nativeResourceForIntegration("configuration"));
    auto set = reinterpret_cast<TOffscreenSetConfiguration>(native->nativeResourceForIntegration("setConfiguration"));
    if (!get || !set)
        return;
    QJsonObject configuration = get(native);

    QJsonArray screens = configuration.value(QStringLiteral("screens")).toArray();
    if (screens.isEmpty())
        return;
    // toArray and toObject return copies. The changed screen therefore has to go back into the
    // array and the array into the configuration, or the plugin would be given the old size.
    // Screens after the first keep their values.
    QJsonObject first = screens.at(0).toObject();
    first.insert(QStringLiteral("width"), ASize.width());
    first.insert(QStringLiteral("height"), ASize.height());
    screens.replace(0, first);
    configuration.insert(QStringLiteral("screens"), screens);
    set(configuration, native);
    QCoreApplication::processEvents(); // the screen hears of its new size through the event queue
}

} // namespace

// Builds a name for the messages from the class, the object name and the caption. A QLineEdit
// named edName whose buddy label reads Name becomes "QLineEdit edName (Name)"; a button shows its
// own text in quotes instead. The label is searched for in the whole window, and the first one
// with this buddy is taken.
QString ControlName(const QWidget* AControl)
{
    QString name = QString::fromLatin1(AControl->metaObject()->className());
    if (!AControl->objectName().isEmpty())
        name += QLatin1Char(' ') + AControl->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(AControl); button && !button->text().isEmpty())
        name += QStringLiteral(" „%1”").arg(PlainCaption(button->text()));
    else if (const QLabel* buddyOf = [&]() -> const QLabel* {
                 for (const QLabel* l : AControl->window()->findChildren<QLabel*>())
                     if (l->buddy() == AControl)
                         return l;
                 return nullptr;
             }())
        name += QStringLiteral(" (%1)").arg(PlainCaption(buddyOf->text()));
    return name;
}

// Ends in one of three ways: the fit is current, the layout has stood still for 150 ms, or 2 s
// have passed. The caller is not told which, so a return does not prove that the fit is done.
void WaitForFormFit(QWidget* AWindow)
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer still;
    still.start();
    QString last = TAppFormFit::LayoutSignature(AWindow);
    while (total.elapsed() < 2000 && !TAppFormFit::IsFitCurrent(AWindow)) {
        // qWait processes events, so layout requests and timers of the window go on during the
        // wait; a plain sleep would hold them up.
        QTest::qWait(20);
        const QString now = TAppFormFit::LayoutSignature(AWindow);
        // A changed layout restarts the 150 ms, so a window that keeps changing is waited for
        // until the 2 s are over.
        if (now != last) {
            last = now;
            still.restart();
        } else if (still.elapsed() >= 150) {
            return;
        }
    }
}

// The window has to be shown and laid out first: in a hidden window no child is visible, and only
// the test against the screen would be left. Controls on tab pages behind the front one are not
// measured either.
QStringList TextFitFaults(QWidget* AWindow)
{
    QStringList faults;
    const QRect outer = TAppFormFit::OuterFrame(AWindow);
    if (const QScreen* screen = AWindow->screen(); screen && !screen->availableGeometry().contains(outer))
        faults << QStringLiteral("the window (%1 x %2 with its title bar) leaves the work area of its screen").arg(outer.width()).arg(outer.height());
    for (QWidget* w : AWindow->findChildren<QWidget*>()) {
        if (!ChecksOwnControl(AWindow, w))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            LabelFaults(label, faults);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            ButtonFaults(button, faults);
        else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            // Only with the tabs above the page is the bar's width compared with its hint; bars of
            // other shapes are not measured. One pixel of difference is let pass.
            if (tabs->sizeHint().width() > tabs->width() + 1 && (tabs->shape() == QTabBar::RoundedNorth || tabs->shape() == QTabBar::TriangularNorth))
                faults << QStringLiteral("%1: the tabs need %2 px, have %3 px").arg(ControlName(tabs)).arg(tabs->sizeHint().width()).arg(tabs->width());
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            if (!box->title().isEmpty() && box->minimumSizeHint().width() > box->width())
                faults << FitFault(box, PlainCaption(box->title()), box->minimumSizeHint().width(), box->width());
        } else if (auto* header = qobject_cast<QHeaderView*>(w))
            HeaderFaults(header, faults);
        else if (auto* table = qobject_cast<QTableView*>(w))
            DateCellFaults(table, faults);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            ComboFaults(combo, faults);
    }
    // The opened lists are windows of their own, which ChecksOwnControl turns down in the loop
    // above, so they need this pass.
    PopupFaults(AWindow, faults);
    OverlapFaults(AWindow, faults);
    return faults;
}

// Returns an empty text when the window lies within the work area and is centred on its owner,
// else the first fault met. Both are measured by their outer frames, title bar included.
QString OwnerPlacementFault(const QWidget* AWindow, const QWidget* AOwner)
{
    const QRect frame = TAppFormFit::OuterFrame(AWindow);
    const QScreen* screen = AWindow->screen();
    if (!screen)
        return QStringLiteral("the window is on no screen");
    const QRect work = screen->availableGeometry();
    const auto at = [](const QRect& R) { return QStringLiteral("%1 x %2 at %3, %4").arg(R.width()).arg(R.height()).arg(R.left()).arg(R.top()); };
    if (!work.contains(frame))
        return QStringLiteral("the window (%1) leaves the work area (%2)").arg(at(frame), at(work));
    const QPoint centre = TAppFormFit::OuterFrame(AOwner).center();
    // A window pushed back from the edge of the screen cannot be centred, so touching the work
    // area's edge is accepted in its place, for each axis apart. With an owner centred at x = 100,
    // a window 400 px wide would start near -100; moved to a work area that begins at 0 it has its
    // centre at 199, and passes by its left edge.
    const bool centredX = std::abs(frame.center().x() - centre.x()) <= 2 || frame.left() == work.left() || frame.right() == work.right();
    const bool centredY = std::abs(frame.center().y() - centre.y()) <= 2 || frame.top() == work.top() || frame.bottom() == work.bottom();
    if (!centredX || !centredY)
        return QStringLiteral("the window (%1) is not centred on its owner (%2)").arg(at(frame), at(TAppFormFit::OuterFrame(AOwner)));
    return QString();
}

// Walks the window by Tab key events from the control that has the focus. The window has to be
// active, or focusWidget() gives nothing of it. The focus is left where the walk ends, which after
// a full round is where it began.
QStringList FocusChainFaults(QWidget* AWindow)
{
    QStringList faults;
    std::vector<QWidget*> candidates;
    // The focus chain is a ring, so the loop ends when it comes back to the window itself. It
    // gives the controls that ought to be reached, in chain order.
    for (QWidget* w = AWindow->nextInFocusChain(); w && w != AWindow; w = w->nextInFocusChain())
        if (TakesTab(AWindow, w))
            candidates.push_back(w);
    QWidget* first = QApplication::focusWidget();
    if (candidates.empty())
        return faults;
    if (!first || first->window() != AWindow) {
        faults << QStringLiteral("no control has the focus when the window opens");
        // The fault is noted, and the focus is then set by hand so that the walk below can still
        // report on the rest.
        first = candidates.front();
        first->setFocus(Qt::TabFocusReason);
    } else if (qobject_cast<QAbstractButton*>(first)) {
        // A button may take the focus first only when nothing before it waits to be typed in.
        for (QWidget* c : candidates) {
            // The candidates are in chain order, so stopping at the button limits the search to
            // the editors before it. Read-only and filled editors do not count, as they wait for
            // no typing.
            if (c == FocusTarget(first))
                break;
            if (auto* edit = qobject_cast<QLineEdit*>(c); edit && !edit->isReadOnly() && edit->text().isEmpty()) {
                faults << QStringLiteral("a button (%1) has the focus when the window opens, not the first editor %2")
                              .arg(ControlName(first), ControlName(edit));
                break;
            }
        }
    }
    // A round in reading order goes back up once: from the last control to the first.
    QStringList backSteps;
    std::vector<QWidget*> walked{first};
    // Holds the widgets that really get the focus, proxies followed, because the candidates it is
    // compared with at the end have no proxy.
    std::set<QWidget*> seen{FocusTarget(first)};
    QWidget* current = first;
    // The walk normally ends on its return to the first control. Should Tab fall into a ring that
    // leaves the first one out, this bound ends it: 10 candidates allow 35 steps.
    const size_t limit = 3 * candidates.size() + 5;
    for (size_t step = 0; step < limit; ++step) {
        QTest::keyClick(current, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (!next || next->window() != AWindow) {
            faults << QStringLiteral("Tab from %1 leaves the window").arg(ControlName(current));
            break;
        }
        // With a single candidate Tab has nowhere else to go, so staying is a fault only when
        // there are more.
        if (next == current) {
            if (candidates.size() > 1)
                faults << QStringLiteral("Tab cannot leave %1").arg(ControlName(current));
            break;
        }
        if (next == first)
            break;

        // Reading order: down, or right within a row, or up only into a column further right.
        const QRect a = InWindow(AWindow, current), b = InWindow(AWindow, next);
        // From a control at left 20, top 100, a step to left 20, top 40 goes back up, while one to
        // left 300, top 40 starts the next column and is fine. Differences of up to 4 px count as
        // the same row or column. A step to a tab bar is exempt.
        if (b.top() < a.top() - 4 && b.left() <= a.left() + 4 && !qobject_cast<QTabBar*>(next))
            backSteps << QStringLiteral("Tab goes back up from %1 to %2").arg(ControlName(current), ControlName(next));
        walked.push_back(next);
        seen.insert(FocusTarget(next));
        current = next;
    }
    // One step back up is the normal return to the start of the round, so the steps are reported
    // only from two on, and then together, since nothing tells which of them is the wrong one.
    if (backSteps.size() > 1)
        faults << backSteps;
    for (QWidget* c : candidates)
        if (!seen.count(c))
            faults << QStringLiteral("Tab never reaches %1").arg(ControlName(c));
    // A default button that does not accept Tab is no candidate, so the loop above would not miss
    // it; it is looked for by itself here.
    for (QPushButton* b : AWindow->findChildren<QPushButton*>())
        if (b->isDefault() && b->window() == AWindow && b->isVisible() && b->isEnabled() && !seen.count(b))
            faults << QStringLiteral("Tab never reaches the default button %1").arg(ControlName(b));
    return faults;
}

// Reports letters used twice, letters that need AltGr and, for the frame's own windows, captions
// left without a letter. Clashes are looked for among visible controls only, so pages that are not
// in front need another call with the page turned.
QStringList AcceleratorFaults(QWidget* AWindow)
{
    QStringList faults;
    // Keeps the first owner of a letter. With three controls on one letter the second and the
    // third are each reported against the first.
    std::map<QChar, QString> owners;
    std::vector<std::pair<QString, QString>> unlettered; // caption, owner
    auto note = [&](const QString& AText, const QString& AOwner, bool ANeedsLetter = true) {
        // The range test below knows small letters and digits only, so it rests on MnemonicLetter
        // giving letters in lower case.
        const QChar key = MnemonicLetter(AText);
        if (key.isNull()) {
            if (ANeedsLetter && !PlainCaption(AText).trimmed().isEmpty())
                unlettered.emplace_back(PlainCaption(AText), AOwner);
            return;
        }
        // A Polish letter needs AltGr, and Alt with AltGr types nothing: such a letter is out of reach.
        if (!((key >= u'a' && key <= u'z') || (key >= u'0' && key <= u'9')))
            faults << QStringLiteral("Alt+%1 of %2 is typed only with AltGr").arg(key, AOwner);
        if (auto it = owners.find(key); it != owners.end())
            faults << QStringLiteral("Alt+%1 belongs to %2 and %3").arg(key, it->second, AOwner);
        else
            owners[key] = AOwner;
    };
    // The letters of the window's controls, those on hidden tabs too: a letter is the window's, not a tab's.
    std::set<QChar> taken;
    // Collected apart from owners because hidden controls count here: a letter used on a page
    // behind is not free, though it is no clash with a visible control.
    for (QWidget* w : AWindow->findChildren<QWidget*>()) {
        if (w->window() != AWindow)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            taken.insert(MnemonicLetter(button->text()));
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            taken.insert(MnemonicLetter(label->text()));
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                taken.insert(MnemonicLetter(tabs->tabText(i)));
    }
    for (QWidget* w : AWindow->findChildren<QWidget*>()) {
        if (w->window() != AWindow || !w->isVisible())
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Tool buttons (the grid's own, a drop-down's arrow) are reached otherwise.
            note(button->text(), ControlName(w), qobject_cast<QToolButton*>(w) == nullptr);
        } else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy() && label->buddy()->isVisible())
            note(label->text(), ControlName(w));
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    note(tabs->tabText(i), ControlName(w) + QStringLiteral(" tab ") + PlainCaption(tabs->tabText(i)));
    }
    // Only the frame's windows give letters (a message box is answered by Tab and Enter).
    if (!qobject_cast<TAppCodeForm*>(AWindow))
        return faults;
    // A caption without a letter while one of its own is free in the window lost the letter it was given (its text set
    // again) or came after the window was shown.
    for (const auto& [caption, owner] : unlettered)
        for (const QChar l : AcceleratorLetters(caption)) {
            // The first free letter is enough for the message. When each of the caption's letters
            // is taken there is nothing to give it, and no fault is reported.
            if (!taken.count(l)) {
                faults << QStringLiteral("%1 (%2) has no Alt letter, though %3 is free").arg(owner, caption, QString(l));
                break;
            }
        }
    return faults;
}

// Presses Alt with the letter of each field caption and looks where the focus goes. The letters of
// buttons and tabs are counted but not pressed, as pressing them would click or turn a page. The
// focus stays where the last press put it.
QStringList LabelLetterFaults(QWidget* AWindow)
{
    QStringList faults;
    std::map<QChar, int> uses;
    std::vector<QLabel*> labels;
    for (QWidget* w : AWindow->findChildren<QWidget*>()) {
        if (w->window() != AWindow || !w->isVisible())
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            ++uses[MnemonicLetter(button->text())];
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                ++uses[MnemonicLetter(tabs->tabText(i))];
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy() && label->buddy()->isVisible()) {
            ++uses[MnemonicLetter(label->text())];
            labels.push_back(label);
        }
    }
    // An editor made of several widgets may pass the focus to a child or to its focus proxy. Both
    // count as reached, so the parents of the focused widget and the proxies of the editor are
    // followed.
    const auto reaches = [](const QWidget* AEditor, const QWidget* AFocus) {
        for (const QWidget* w = AFocus; w; w = w->parentWidget())
            if (w == AEditor)
                return true;
        for (const QWidget* w = AEditor; w; w = w->focusProxy())
            if (w == AFocus)
                return true;
        return false;
    };
    for (QLabel* label : labels) {
        const QChar letter = MnemonicLetter(label->text());
        QWidget* editor = label->buddy();
        // A letter with more than one use does not lead to one certain field, so pressing it would
        // prove nothing; AcceleratorFaults reports the clash. A disabled editor cannot take the
        // focus.
        if (letter.isNull() || uses[letter] != 1 || !editor->isEnabled())
            continue;
        // From a control of another field, so that a letter doing nothing shows.
        QWidget* start = nullptr;
        // Takes the first other field that is enabled and can be focused. With no such field the
        // press starts from wherever the focus is.
        for (QLabel* other : labels)
            if (other->buddy() != editor && other->buddy()->isEnabled() && other->buddy()->focusPolicy() != Qt::NoFocus) {
                start = other->buddy();
                break;
            }
        if (start)
            start->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // The key goes to the focused control as a user's would, or to the window when nothing has
        // the focus.
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : AWindow;
        QTest::keyClick(from, letter.toLatin1(), Qt::AltModifier);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        if (!reaches(editor, focus))
            faults << QStringLiteral("Alt+%1 of %2 „%3” leaves the focus on %4, not on %5")
                          .arg(letter)
                          .arg(ControlName(label), PlainCaption(label->text()), focus ? ControlName(focus) : QStringLiteral("nothing"),
                               ControlName(editor));
    }
    return faults;
}

namespace {

// The faults of ACheck with each page of each tab widget of AWindow shown in turn; the pages shown before
// are put back.
QStringList FaultsOnEveryPage(QWidget* AWindow, const std::function<QStringList(QWidget*)>& ACheck)
{
    // The first run covers the pages as they stand, and its faults carry no page name.
    QStringList faults = ACheck(AWindow);
    // One tab widget is turned at a time while the others keep their page: two widgets of three
    // pages each give 1 + 2 + 2 = 5 runs, not the 9 combinations. A tab widget on a page that is
    // not in front is not visible when its turn comes, and is skipped.
    for (QTabWidget* tabs : AWindow->findChildren<QTabWidget*>()) {
        if (tabs->window() != AWindow || !tabs->isVisible())
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            // Lets the turned page be shown and laid out before its controls are looked at.
            QApplication::processEvents();
            // A fault of a control outside the pages would come back with each page, so those
            // already found in the first run are dropped.
            for (const QString& f : ACheck(AWindow))
                if (!faults.contains(f))
                    faults << QStringLiteral("%1 (page %2)").arg(f, PlainCaption(tabs->tabText(i)));
        }
        // Put back before the next tab widget is turned, so that it is checked with this one on
        // its first page shown.
        tabs->setCurrentIndex(shown);
        QApplication::processEvents();
    }
    return faults;
}

} // namespace

QStringList AcceleratorFaultsOnEveryPage(QWidget* AWindow)
{
    // LabelLetterFaults comes second because it moves the focus, while AcceleratorFaults only
    // reads the captions.
    return FaultsOnEveryPage(AWindow, [](QWidget* AForm) { return AcceleratorFaults(AForm) + LabelLetterFaults(AForm); });
}

// Starts with the whole list and strikes out each caption found with a letter, so what remains has
// either no letter or no control at all. Hidden controls count too. The captions have to be
// written as PlainCaption gives them, since they are compared as whole texts.
QStringList CaptionsWithoutLetter(QWidget* AWindow, const QStringList& ACaptions)
{
    QStringList missing = ACaptions;
    auto seen = [&](const QString& AText) {
        if (!MnemonicLetter(AText).isNull())
            missing.removeAll(PlainCaption(AText));
    };
    for (QWidget* w : AWindow->findChildren<QWidget*>()) {
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            seen(button->text());
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            seen(label->text());
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                seen(tabs->tabText(i));
    }
    return missing;
}

// Sets the size for as long as the object lives. Objects that overlap in time have to go in
// reverse order of their making, because each puts back the size it found.
TOffscreenScreenSize::TOffscreenScreenSize(const QSize& ASize)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        FPrevious = screen->geometry().size();
        ResizeOffscreenScreen(ASize);
        // The size is read back because the resizing reports no failure: on another platform it
        // does nothing, and the destructor must then leave the screen alone.
        FApplied = screen->geometry().size() == ASize;
    }
}

TOffscreenScreenSize::~TOffscreenScreenSize()
{
    if (FApplied)
        ResizeOffscreenScreen(FPrevious);
}
