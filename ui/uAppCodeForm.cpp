/*
 * Builds the common frame of the program's windows in code: a header with logo and titles, a body
 * that subclasses fill through the Add functions, and a footer with a status line and buttons.
 * Preparation for the keyboard and for typing waits for the first show, because it looks at the
 * controls added by then. Messages go through SetStatus, which also ties an error to the focused
 * field, and closing goes through done, which may ask about unsaved edits. The free functions at
 * the end set up and fill grids whose columns are addressed by the number given to
 * ColumnByCreationOrder.
 */
#include "ui/uAppCodeForm.h"

#include "platform/rtl/Format.h"

#include "ui/uAppDesktop.h"
#include "db/uAppDateText.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFormFit.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppGrid.h"
#include "ui/uAppKeyboard.h"
#include "ui/uAppMdi.h"
#include "ui/uAppMnemonics.h"
#include "ui/uAppScale.h"
#include "ui/uAppSearchCombo.h"
#include "ui/uAppTheme.h"

#include <QAction>
#include <QPointer>
#include <QApplication>
#include <QTimer>
#include <QAbstractSpinBox>
#include <QRadioButton>
#include <QComboBox>
#include <QCheckBox>
#include <QCursor>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QGuiApplication>
#include <QLabel>
#include <QTextDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <array>
#include <functional>

namespace {

// The modal results of cancel and close.
bool FooterButtonCancels(int AModalResult) { return AModalResult == mrCancel || AModalResult == AppMdiCloseResult; }

// Only the WindowText role of the label's own palette changes; its other colours stay as they
// were.
void CodeFormSetTextColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

// What the user typed into a window since it was first shown, and the field an error message is about.
// Only the user's own edits count: a window filling its fields in code is not "typed into".
class TCodeFormTyping : public QObject {
public:
    // Listens to signals that stay silent when code fills a field: textEdited is not emitted by
    // setText, activated not by setCurrentIndex, clicked not by setChecked. Fields created later
    // are not watched, so this object must be made after the window's content.
    explicit TCodeFormTyping(TAppCodeForm* AForm) : QObject(AForm), FForm(AForm)
    {
        setObjectName(QStringLiteral("AppCodeFormTyping"));
        for (QLineEdit* edit : AForm->findChildren<QLineEdit*>())
            connect(edit, &QLineEdit::textEdited, this, [this, edit] { Edited(edit); });
        for (QComboBox* combo : AForm->findChildren<QComboBox*>())
            connect(combo, &QComboBox::activated, this, [this, combo] { Edited(combo); });
        for (QAbstractButton* button : AForm->findChildren<QAbstractButton*>())
            if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
                connect(button, &QAbstractButton::clicked, this, [this, button] { Edited(button); });
        for (QPlainTextEdit* memo : AForm->findChildren<QPlainTextEdit*>())
            memo->installEventFilter(this);
    }
    // Looked up by object name among the direct children. Null until the window has first been
    // shown, so callers test the result.
    static TCodeFormTyping* Of(const TAppCodeForm* AForm)
    {
        return dynamic_cast<TCodeFormTyping*>(AForm->findChild<QObject*>(QStringLiteral("AppCodeFormTyping"), Qt::FindDirectChildrenOnly));
    }
    bool Typed = false;
    // Filled in by SetStatus shortly after the message. A QPointer, since the field may be deleted
    // while the message still stands.
    QPointer<QWidget> ErrorField;
    // The message names no field (the focus stayed on a button or a list), or it told of a save: the
    // user's next edit makes it stale.
    bool AnyEditClears = false;
    // Tells a field the user can correct from a button or list that merely had the focus. For the
    // latter SetStatus sets AnyEditClears instead.
    static bool TakesTyping(const QWidget* AControl)
    {
        return qobject_cast<const QLineEdit*>(AControl) || qobject_cast<const QComboBox*>(AControl)
               || qobject_cast<const QPlainTextEdit*>(AControl) || qobject_cast<const QAbstractSpinBox*>(AControl)
               || qobject_cast<const QCheckBox*>(AControl) || qobject_cast<const QRadioButton*>(AControl);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // A memo has no signal for typing alone, as textChanged also fires when code sets the
        // text, so key presses are used. An arrow key carries no text and does not count; neither
        // does a key in a read-only memo.
        if (AEvent->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(AEvent)->text().isEmpty())
            if (auto* memo = qobject_cast<QPlainTextEdit*>(AWatched); memo && !memo->isReadOnly())
                Edited(memo);
        return false;
    }

private:
    // AControl may be the line edit inside a combo or spin box, hence the ancestor test: with the
    // combo as ErrorField, typing in its inner edit still clears the message. SetStatus then
    // resets both marks, so later edits leave the status line alone.
    void Edited(QWidget* AControl)
    {
        Typed = true;
        // The message about a field goes once the user corrects that field; the next save checks it again.
        if (ErrorField && FForm->StatusIsError() && (AControl == ErrorField || ErrorField->isAncestorOf(AControl)))
            FForm->SetStatus(QString(), false);
        else if (AnyEditClears && !FForm->StatusText().isEmpty())
            FForm->SetStatus(QString(), false);
    }
    TAppCodeForm* FForm;
};

// A window with typed data that "Zapisz" would store asks before throwing it away; one that only closes
// has nothing to lose.
bool ConfirmCodeFormDiscard(TAppCodeForm* AForm, const QWidget* AFooter)
{
    if (!AForm->HoldsUnsavedEdits())
        return true;
    // Visible and enabled both count: a "Zapisz" that is hidden or greyed out could not store the
    // edits, so the window closes without asking.
    bool saves = false;
    for (const QPushButton* b : AFooter->findChildren<QPushButton*>())
        saves = saves || (b->isVisible() && b->isEnabled() && PlainCaption(b->text()) == QStringLiteral("Zapisz"));
    return !saves
        || Confirm(QStringLiteral("Odrzucić wszystkie niezapisane zmiany?"), QStringLiteral("Odrzucenie zmian"), false,
                   QStringLiteral("Odrzuć zmiany"));
}

} // namespace

void SetPlainLabelText(QLabel* ALabel, const QString& AText)
{
    // Without this a label guesses the format, and a text such as "<b>x</b>" coming from data
    // would show as a bold x instead of as written.
    ALabel->setTextFormat(Qt::PlainText);
    ALabel->setText(AText);
    // A tooltip guesses rich text from the text itself: what looks like markup goes escaped.
    ALabel->setToolTip(Qt::mightBeRichText(AText) ? Qt::convertFromPlainText(AText, Qt::WhiteSpaceNormal) : AText);
}

// Made on first use and returned by reference, so the host assigns its function to the result.
// SetStatus skips it while it is empty.
TAppStatusHook& AppStatusHook()
{
    static TAppStatusHook hook;
    return hook;
}

// Runs before the subclass adds anything, so only the frame exists here. Groups are added to FRoot
// in the order they stand on screen: header, body, footer.
TAppCodeForm::TAppCodeForm(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle) : QDialog(AOwner)
{
    EnsureAppTheme();
    EnsureAppKeyboard();
    setWindowTitle(ATitle);
    // Replaces the dialog's flags as a whole, which gives it a maximize button. A subclass may set
    // its own afterwards, as the background work window does.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(640, 480);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    FRoot = new TLayoutGroup(this, QString(), TLayoutDirection::Vertical, true);
    outer->addWidget(FRoot);

    FHeader = FRoot->AddGroup(QString(), TLayoutDirection::Horizontal, true);
    FLogo = new QLabel(this);
    FLogo->setObjectName(QStringLiteral("imgLogo"));
    FLogo->setFixedSize(52, 52);
    FLogo->setScaledContents(true);
    FLogo->setPixmap(QPixmap::fromImage(CreateLogoImage()));
    FHeader->AddItem(FLogo, QString(), TLayoutAlign::Left, Qt::AlignVCenter);
    auto* texts = new QWidget(this);
    texts->setObjectName(QStringLiteral("grpHeaderText"));
    auto* textsLayout = new QBoxLayout(QBoxLayout::TopToBottom, texts);
    textsLayout->setContentsMargins(0, 0, 0, 0);
    FTitle = new TElidedLabel(ATitle, texts);
    FTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = font();
    titleFont.setPointSize(18);
    titleFont.setBold(true);
    FTitle->setFont(titleFont);
    // An empty subtitle is replaced by the program's title, so the second header line always
    // starts with a text unless that title is empty.
    FSubtitle = new TElidedLabel(ASubtitle.isEmpty() ? AppTitle() : ASubtitle, texts);
    FSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    textsLayout->addWidget(FTitle);
    textsLayout->addWidget(FSubtitle);
    FHeader->AddItem(texts, QString(), TLayoutAlign::Client, Qt::AlignVCenter);

    FBody = FRoot->AddGroup(QString(), TLayoutDirection::Vertical, true);
    // Together with the stretch below, this gives spare height to the body, not to the header or
    // footer.
    FBody->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    FRoot->SetItemStretch(FBody, 1);

    FFooter = FRoot->AddGroup(QString(), TLayoutDirection::Horizontal, true);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("lblStatus"));
    // Across the footer beside the buttons; a long message wraps and the window grows to show it.
    FStatus->setWordWrap(true);
    // Ignored means that the width of the text makes no demand on the window; the label takes what
    // the buttons leave.
    FStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FFooter->AddItem(FStatus, QString(), TLayoutAlign::Client, Qt::AlignVCenter);
    FInfoLabels.push_back(FStatus);

    // The listener holds this window's pointer, so the destructor has to remove it. ApplyTheme is
    // also called at once for the first colours and needs FStatus to exist by then.
    AddThemeListener(this, [this] { ApplyTheme(); });
    ApplyTheme();
    // The scale is applied when the window first shows, after the subclass has built its content.
}

TAppCodeForm::~TAppCodeForm() { RemoveThemeListener(this); }

// Puts the body into a scroll area at the same place in the layout. A second call, or a body whose
// parent has no layout, changes nothing.
void TAppCodeForm::ScrollBody()
{
    QLayout* holder = FBody->parentWidget() ? FBody->parentWidget()->layout() : nullptr;
    if (FBodyScroll || !holder)
        return;
    auto* scroll = new QScrollArea(FBody->parentWidget());
    scroll->setObjectName(QStringLiteral("scrBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // As large as the content where there is room, smaller (with scroll bars) where there is not.
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The scroll area now stands in for the body in the layout, so it must want the same room.
    scroll->setSizePolicy(FBody->sizePolicy());
    const bool shown = !FBody->isHidden();
    // replaceWidget hands the old layout item back to the caller. Deleting it frees the item only;
    // FBody lives on and the scroll area takes it over next.
    delete holder->replaceWidget(FBody, scroll);
    scroll->setWidget(FBody);
    // A widget given a new parent is hidden until shown again.
    FBody->setVisible(shown);
    scroll->setVisible(shown);
    FBodyScroll = scroll;
}

QString TAppCodeForm::TitleText() const { return FTitle->text(); }
QString TAppCodeForm::SubtitleText() const { return FSubtitle->text(); }
QString TAppCodeForm::StatusText() const { return FStatus->text(); }

// An empty subtitle leaves the present one as it is. A trivial one is hidden only if cleaning
// changed it; passed in already clean, it keeps the label's current visibility.
void TAppCodeForm::SetTitle(const QString& ATitle, const QString& ASubtitle)
{
    setWindowTitle(ATitle);
    FTitle->setText(ATitle);
    if (ASubtitle.isEmpty())
        return;
    const QString cleaned = NormalizeSubtitle(ASubtitle);
    FSubtitle->setText(cleaned);
    if (!IsTrivialSubtitle(cleaned))
        FSubtitle->setVisible(true);
    else if (cleaned != ASubtitle)
        FSubtitle->setVisible(false);
}

// Shows the message and forgets which field the previous one was about. An empty text clears the
// line.
void TAppCodeForm::SetStatus(const QString& AText, bool AIsError)
{
    // Counts every call, even one that repeats the same text: a footer button compares the count
    // before and after its action to learn whether the action said anything.
    ++FStatusCount;
    FStatusIsError = AIsError;
    const QString text = EndSentence(AText);
    SetPlainLabelText(FStatus, text);
    CodeFormSetTextColour(FStatus, AIsError ? ErrorTextColor() : NormalTextColor());
    UpdateFooter();
    if (FCompactFooter && AppStatusHook())
        AppStatusHook()(this);
    if (TCodeFormTyping* typing = TCodeFormTyping::Of(this)) {
        typing->ErrorField = nullptr;
        typing->AnyEditClears = false;
        // A window names the field of an error by focusing it right after the message.
        if (AIsError && !text.isEmpty()) {
            // The look at the focus waits for the event loop, because callers such as
            // CheckDateFields focus the field after this returns. The number guards against a
            // newer message: if message 6 comes before the call queued for message 5 runs, that
            // call sees 6 and does nothing.
            const int message = FStatusCount;
            QTimer::singleShot(0, typing, [this, typing, message] {
                if (!FStatusIsError || FStatusCount != message)
                    return;
                QWidget* focused = QApplication::focusWidget();
                if (focused && focused->window() == this && TCodeFormTyping::TakesTyping(focused))
                    typing->ErrorField = focused;
                else
                    typing->AnyEditClears = true;
            });
        }
    }
}

// Compact lets the footer disappear while it has neither a message nor a button. Turning it off
// shows the footer again whatever it holds.
void TAppCodeForm::CompactFooter(bool ACompact)
{
    FCompactFooter = ACompact;
    if (ACompact)
        UpdateFooter();
    else
        FFooter->setVisible(true);
}

void TAppCodeForm::UpdateFooter()
{
    if (!FCompactFooter)
        return;
    // isHidden tells what was set on the button itself. isVisible would be false for each button
    // until the window is shown, and the footer would vanish too early.
    bool buttons = false;
    for (QPushButton* b : FFooter->findChildren<QPushButton*>())
        buttons = buttons || !b->isHidden();
    // A tab's messages show in its own status line: the main window's status bar is easily overlooked.
    const bool visible = !FStatus->text().isEmpty() || buttons;
    // Equal values mean the state has to change: a hidden footer that should show gives true ==
    // true, a shown one that should hide gives false == false.
    if (FFooter->isHidden() == visible)
        FFooter->setVisible(visible);
}

// Grows the window to what its layout asks for and returns true only if the size changed. It keeps
// a larger present size, and goes below it only when the screen's free area is smaller.
bool TAppCodeForm::FitToContent()
{
    TAppFormFit::StretchMemos(this);
    // The size is read only after the memos, the layout and the tabs have been brought up to date,
    // or it could be that of the earlier content.
    layout()->activate();
    TAppFormFit::LayoutAllTabs(this);
    const QSize needed = layout()->totalSizeHint();
    if (needed.width() < 1 || needed.height() < 1)
        return false;
    // The screen under the window's centre decides. If the centre lies on no screen, the window's
    // own screen is used, and without any screen a plain 1024 x 768 area.
    QScreen* screen = QGuiApplication::screenAt(TAppFormFit::OuterFrame(this).center());
    if (!screen)
        screen = this->screen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize frame = TAppFormFit::FrameBorder(this);
    // The screen limit is applied last and so wins. With a free area of 1024 x 768, a frame of 16
    // x 39, a window of 640 x 480 and content needing 1100 x 600, the width is min(1100, 1008) =
    // 1008 and the height min(600, 729) = 600.
    const int w = std::min(std::max(width(), needed.width()), work.width() - frame.width());
    const int h = std::min(std::max(height(), needed.height()), work.height() - frame.height());
    if (w == width() && h == height())
        return false;
    resize(w, h);
    // A window not shown yet is placed as it opens, over its owner: a move here would count as a place its
    // code chose, and it would open in the corner of the screen.
    if (!isVisible() && !testAttribute(Qt::WA_Moved))
        return true;
    // The right edge is pulled in first and the left edge applied last, so the window's left side
    // stays on screen when both cannot fit. In the example above an x of 300 becomes 1024 - 1008 -
    // 16 = 0.
    const int left = std::max(work.left(), std::min(x(), work.left() + work.width() - w - frame.width()));
    const int top = std::max(work.top(), std::min(y(), work.top() + work.height() - h - frame.height()));
    move(left, top);
    return true;
}

// Returns false instead of focusing a control that could not take it, null included, so a caller
// can try another one; showEvent goes on to FirstEditor this way.
bool TAppCodeForm::FocusControl(QWidget* AControl)
{
    if (!AControl || AControl->isHidden() || !AControl->isVisible() || !AControl->isEnabled() || AControl->focusPolicy() == Qt::NoFocus)
        return false;
    AControl->setFocus();
    return true;
}

// The layout item is asked where there is one, since it also holds the caption label. A control
// outside the layout groups is switched directly.
void TAppCodeForm::SetControlVisible(QWidget* AControl, bool AVisible)
{
    if (TLayoutItem* item = TLayoutItem::Of(AControl))
        item->SetVisible(AVisible);
    else if (AControl)
        AControl->setVisible(AVisible);
}

// Unlike the visibility, the enabled state is set on the item and on the control as well, so the
// control has it whatever the item does. Null is ignored.
void TAppCodeForm::SetControlEnabled(QWidget* AControl, bool AEnabled)
{
    if (TLayoutItem* item = TLayoutItem::Of(AControl))
        item->SetEnabled(AEnabled);
    if (AControl)
        AControl->setEnabled(AEnabled);
}

TLayoutGroup* TAppCodeForm::AddGroup(TLayoutGroup* AParent, const QString& ACaption, TLayoutDirection ADirection)
{
    return AParent->AddGroup(ACaption, ADirection, false);
}

TLayoutGroup* TAppCodeForm::AddPanel(TLayoutGroup* AParent, TLayoutDirection ADirection)
{
    return AParent->AddGroup(QString(), ADirection, true);
}

TLayoutItem* TAppCodeForm::AddItem(TLayoutGroup* AParent, QWidget* AControl, const QString& ACaption, TLayoutAlign AAlignHorz)
{
    return AParent->AddItem(AControl, ACaption, AAlignHorz, Qt::AlignTop);
}

// A positive width fixes the field and puts it on the left; otherwise it fills the row. AMaxLength
// of 0 keeps the default limit of QLineEdit.
QLineEdit* TAppCodeForm::AddText(TLayoutGroup* AParent, const QString& ACaption, int AMaxLength, int AWidth)
{
    auto* edit = new QLineEdit(this);
    if (AMaxLength > 0)
        edit->setMaxLength(AMaxLength);
    if (AWidth > 0)
        edit->setFixedWidth(AWidth);
    AddItem(AParent, edit, ACaption, AWidth > 0 ? TLayoutAlign::Left : TLayoutAlign::Client);
    return edit;
}

QPlainTextEdit* TAppCodeForm::AddMemo(TLayoutGroup* AParent, const QString& ACaption, int AHeight)
{
    auto* memo = new QPlainTextEdit(this);
    // A permanent scroll bar keeps the text width the same, so lines do not wrap anew when the
    // text grows past the height.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next field instead of writing a tab character into the text.
    memo->setTabChangesFocus(true);
    memo->setMinimumHeight(AHeight);
    memo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    AddItem(AParent, memo, ACaption, TLayoutAlign::Client);
    return memo;
}

TDateEdit* TAppCodeForm::AddDate(TLayoutGroup* AParent, const QString& ACaption)
{
    auto* edit = new TDateEdit(this);
    if (QAction* calendar = edit->findChild<QAction*>(QStringLiteral("CalendarAction")))
        calendar->setIcon(AppIcon(TAppIcon::aiCalendar));
    edit->setFixedWidth(std::max(120, edit->sizeHint().width()));
    AddItem(AParent, edit, ACaption, TLayoutAlign::Left);
    // The message is built when the date is refused, not here, so it uses the caption the field
    // has at that time.
    connect(edit, &TDateEdit::DateRefused, this, [this, edit] { SetStatus(DateFieldError(edit), true); });
    return edit;
}

// Turns the field's label into the name used in the message: "&Data wystawienia:" becomes "Data
// wystawienia". A field without a caption label passes an empty name.
QString TAppCodeForm::DateFieldError(const TDateEdit* AEdit) const
{
    QString caption;
    if (const TLayoutItem* item = TLayoutItem::Of(AEdit); item && item->CaptionLabel())
        caption = item->CaptionLabel()->text();
    caption.remove(QLatin1Char('&'));
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return AEdit->ErrorText(caption.trimmed());
}

// Stops at the first date that is not valid and returns false. Fields the user cannot see are
// skipped, for he could not correct them.
bool TAppCodeForm::CheckDateFields()
{
    for (TDateEdit* edit : findChildren<TDateEdit*>()) {
        if (edit->window() != this || edit->IsValid() || !edit->isVisibleTo(this))
            continue;
        // The message comes first and the focus second; SetStatus looks at the focus later and so
        // ties the error to this field.
        SetStatus(DateFieldError(edit), true);
        FocusControl(edit);
        return false;
    }
    return true;
}

TNumberEdit* TAppCodeForm::AddNumber(TLayoutGroup* AParent, const QString& ACaption, int ADecimals, int AWidth)
{
    auto* edit = new TNumberEdit(this);
    edit->SetDecimals(ADecimals);
    // The decimals become zeros in both halves of the format, positive and negative: 2 gives
    // ",0.00;-,0.00". A negative count is taken as 0.
    const QString digits(std::max(ADecimals, 0), QLatin1Char('0'));
    edit->SetDisplayFormat(QStringLiteral(",0.") + digits + QStringLiteral(";-,0.") + digits);
    if (AWidth > 0)
        edit->setFixedWidth(AWidth);
    AddItem(AParent, edit, ACaption, TLayoutAlign::Left);
    return edit;
}

TFilterComboBox* TAppCodeForm::AddCombo(TLayoutGroup* AParent, const QString& ACaption, const QStringList& AItems, int AWidth)
{
    auto* combo = new TFilterComboBox(this);
    combo->setMaxVisibleItems(20);
    {
        // Adding items to an empty combo selects the first one; the blocker keeps the change
        // signals for that from going out.
        const QSignalBlocker block(combo);
        combo->addItems(AItems);
    }
    // A list to pick from is never narrower than its longest item; the width asked for is the least.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // With the fixed policy the combo is as wide as its size hint but not below the minimum. Asked
    // for 200, it gets 260 if the longest item needs 260, and 200 if that needs only 150.
    if (AWidth > 0) {
        combo->setMinimumWidth(AWidth);
        combo->setSizePolicy(QSizePolicy::Fixed, combo->sizePolicy().verticalPolicy());
    }
    AddItem(AParent, combo, ACaption, AWidth > 0 ? TLayoutAlign::Left : TLayoutAlign::Client);
    return combo;
}

// An ordinary combo is made first and its width rule then replaced: here a positive AWidth is
// exact, not the least.
TFilterComboBox* TAppCodeForm::AddSearchCombo(TLayoutGroup* AParent, const QString& ACaption, const QStringList& AItems, int AWidth)
{
    TFilterComboBox* combo = AddCombo(AParent, ACaption, AItems, AWidth);
    // Typed into and searched: a long chart of accounts must not make the field as wide as its longest name.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    if (AWidth > 0)
        combo->setFixedWidth(AWidth);
    combo->SetIncrementalFiltering(true);
    TAppSearchCombo::Attach(combo);
    return combo;
}

QCheckBox* TAppCodeForm::AddCheck(TLayoutGroup* AParent, const QString& ACaption)
{
    auto* check = new QCheckBox(ACaption, this);
    AddItem(AParent, check, QString(), TLayoutAlign::Left);
    return check;
}

// An information label wraps and follows the theme's text colour. FInfoLabels keeps plain pointers
// that ApplyTheme goes through, so such a label must not be deleted before its window.
QLabel* TAppCodeForm::AddLabel(TLayoutGroup* AParent, const QString& AText, bool AInfo)
{
    auto* label = new QLabel(AText, this);
    label->setWordWrap(AInfo);
    if (AInfo) {
        CodeFormSetTextColour(label, NormalTextColor());
        FInfoLabels.push_back(label);
    }
    AddItem(AParent, label, QString(), TLayoutAlign::Client);
    return label;
}

TElidedLabel* TAppCodeForm::AddElidedLabel(TLayoutGroup* AParent, const QString& AText)
{
    auto* label = new TElidedLabel(AText, this);
    CodeFormSetTextColour(label, NormalTextColor());
    FInfoLabels.push_back(label);
    AddItem(AParent, label, QString(), TLayoutAlign::Client);
    return label;
}

QLabel* TAppCodeForm::AddSummaryLabel(TLayoutGroup* AParent)
{
    // Made as an information label to get the theme colour; the wrapping that comes with it is
    // turned off again, which keeps the summary on one line.
    QLabel* label = AddLabel(AParent, QString(), true);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setMinimumSize(120, 21);
    // The width of the text is ignored, so a long summary does not push the window wider.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

QPushButton* TAppCodeForm::AddButton(TLayoutGroup* AParent, const QString& ACaption, TAppIcon AIcon, std::function<void()> AOnClick, int AWidth)
{
    auto* button = new QPushButton(ACaption, this);
    button->setFixedHeight(32);
    QString visible = ACaption;
    visible.remove(QLatin1Char('&'));
    // The mnemonic sign is left out of the measured text. A caption 84 pixels wide gives a button
    // of 84 + 56 = 140, unless AWidth says otherwise.
    button->setFixedWidth(AWidth > 0 ? AWidth : fontMetrics().horizontalAdvance(visible) + 56);
    // Otherwise a dialog makes whichever push button has the focus its default, and Enter would no
    // longer mean the button chosen for it.
    button->setAutoDefault(false);
    LoadAppIcon(button, AIcon, 16);
    MarkAddCommand(button, ACaption, AIcon);
    if (AOnClick)
        connect(button, &QPushButton::clicked, this, [AOnClick] { AOnClick(); });
    AParent->AddItem(button, QString(), TLayoutAlign::Left,
                     AParent->Direction() == TLayoutDirection::Horizontal ? Qt::AlignVCenter : Qt::AlignTop);
    return button;
}

// Returns the save button, or null when there is nothing to save with, so callers must test it
// before use. With ACanEdit set, ASave must hold a function, because it is called without a test.
QPushButton* TAppCodeForm::AddEntryFooter(bool ACanEdit, std::function<bool()> ASave)
{
    if (!ACanEdit) {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);
        return nullptr;
    }
    QPushButton* save = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this, ASave] {
        // ASave returning false keeps the window open, with whatever message it left on the status
        // line.
        if (ASave())
            accept();
    });
    save->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    return save;
}

// The handler runs first and the modal result is applied after it, whatever the handler did. A
// result of 0 leaves closing to the handler.
QPushButton* TAppCodeForm::AddFooterButton(const QString& ACaption, TAppIcon AIcon, std::function<void()> AOnClick, int AModalResult)
{
    auto* button = new QPushButton(ACaption, this);
    // 120 wide, or wider when its caption needs it.
    button->setMinimumSize(120, 32);
    button->setMaximumHeight(32);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setAutoDefault(false);
    LoadAppIcon(button, AIcon, 16);
    // Read by the tabbed host, which hides cancel and close buttons without a handler of their own.
    button->setProperty("ModalResult", AModalResult);
    // An empty function, or nullptr passed for it, counts as having no handler.
    button->setProperty("HasClickHandler", static_cast<bool>(AOnClick));
    // The icon marks a confirming button; showEvent makes the first such button the default if the
    // window has none.
    button->setProperty("AppConfirms", AIcon == TAppIcon::aiOk);
    const bool saves = PlainCaption(ACaption) == QStringLiteral("Zapisz");
    // The window's members are read after AOnClick returns, so a handler may close the window but
    // must not delete it on the spot.
    connect(button, &QPushButton::clicked, this, [this, AOnClick, AModalResult, saves] {
        // A save that calls SetStatus once without an error moves the count from, say, 4 to 5, and
        // the edits are marked as saved. One that says nothing, or ends in an error, leaves them
        // unsaved.
        const int messages = FStatusCount;
        if (AOnClick)
            AOnClick();
        // A save tells the user what it did; a refused one says why in the error colour.
        if (saves && FStatusCount != messages && !FStatusIsError)
            MarkSaved();
        // Cancel and close end the window as rejected; any other result is the window's result.
        if (FooterButtonCancels(AModalResult))
            reject();
        else if (AModalResult != 0)
            done(AModalResult);
    });
    FFooter->AddItem(button, QString(), TLayoutAlign::Right, Qt::AlignVCenter);
    UpdateFooter();
    return button;
}

TGridTableView* TAppCodeForm::AddGrid(TLayoutGroup* AParent, int AHeight)
{
    auto* view = new TGridTableView(this);
    view->setMinimumHeight(AHeight);
    SetupReadOnlyGrid(view);
    AddItem(AParent, view, QString(), TLayoutAlign::Client);
    // Called only after AddItem, when the view already has its place in a group.
    StretchGridItem(view);
    return view;
}

// FStatus is among these labels and first gets the normal colour too; setting its text again with
// the kept error flag brings the error colour back.
void TAppCodeForm::ApplyTheme()
{
    for (QLabel* label : FInfoLabels)
        CodeFormSetTextColour(label, NormalTextColor());
    SetStatus(FStatus->text(), FStatusIsError);
}

// Runs at every show, not just the first. Steps that must happen once are guarded by a property of
// the window or, for the typing watch, by its being there already.
void TAppCodeForm::showEvent(QShowEvent* AEvent)
{
    // Alt+letter shortcuts are the window's own, also as a tab: Qt lets them answer only in the focused tab.
    AssignAccelerators(this);
    if (!property("AppKeyboardPrepared").toBool()) {
        setProperty("AppKeyboardPrepared", true);
        // A dialog confirmed by a footer button takes Enter for it when it names no default button itself.
        bool hasDefault = false;
        // Any default button set by the window wins. A tab is not a window of its own, so it gets
        // no default button here.
        for (QPushButton* b : findChildren<QPushButton*>())
            hasDefault = hasDefault || b->isDefault();
        if (!hasDefault && isWindow())
            for (QPushButton* b : FFooter->findChildren<QPushButton*>())
                if (b->property("AppConfirms").toBool() && !b->isHidden()) {
                    b->setDefault(true);
                    break;
                }
    }
    ApplyFormHeader(this);
    // Windows the scale hook handles are scaled, fitted (and restored) by it.
    if (!(IsAppScaleHooked() && FormScaledHook() && IsScalableForm(this))) {
        // Scaling comes before fitting, as it changes the sizes the layout asks for. A tab is only
        // fitted.
        if (isWindow())
            ApplyAppScale(this);
        FitToContent();
    }
    QDialog::showEvent(AEvent);
    if (!property("AppTabOrderPrepared").toBool()) {
        setProperty("AppTabOrderPrepared", true);
        StartTabOrderAtList(this, FFooter);
    }
    // Made once, when the fields exist and have their first values. Showing the window again keeps
    // the same object and what it knows of typed edits.
    if (!TCodeFormTyping::Of(this))
        new TCodeFormTyping(this);
    // The window's own choice comes first; if that control is null or cannot take the focus, the
    // first editor gets it.
    if (!FocusControl(InitialFocus()))
        FocusControl(FirstEditor());
}

// Called after a successful save so that closing does not ask about edits already stored.
void TAppCodeForm::MarkSaved()
{
    FEdited = false;
    if (TCodeFormTyping* typing = TCodeFormTyping::Of(this)) {
        typing->Typed = false;
        // The save's message holds until the user changes what was saved.
        typing->AnyEditClears = true;
    }
}

// FEdited covers changes a window reports itself, the typing watch those made in its fields.
// Before the first show only FEdited can be set.
bool TAppCodeForm::HoldsUnsavedEdits() const
{
    const TCodeFormTyping* typing = TCodeFormTyping::Of(this);
    return FEdited || (typing && typing->Typed);
}

// Returning without calling the base keeps the window open. Only a rejection asks; a save that
// ends with accept passes straight through.
void TAppCodeForm::done(int AResult)
{
    // Every way of closing ends here: the cancel and close buttons, Escape, the title bar, a tab closed.
    if (AResult == QDialog::Rejected && FAsksBeforeDiscard && !ConfirmCodeFormDiscard(this, FFooter))
        return;
    QDialog::done(AResult);
}

// QDialog::reject goes on to done, so the question about unsaved edits comes after the test for
// running work.
void TAppCodeForm::reject()
{
    if (!RefuseCloseWhileBusy())
        QDialog::reject();
}

// While the window is busy the event is ignored here. Otherwise QDialog calls reject for a visible
// window, and if that leaves it open, ignores the event itself.
void TAppCodeForm::closeEvent(QCloseEvent* AEvent)
{
    if (RefuseCloseWhileBusy()) {
        AEvent->ignore();
        return;
    }
    QDialog::closeEvent(AEvent);
}

QWidget* TAppCodeForm::FirstEditor() const
{
    // The first control Tab reaches that takes typing, else the first that takes focus at all.
    QWidget* first = nullptr;
    // The focus chain is a ring, so the walk ends when it comes back to this window.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        // Also as a tab of the main window, whose focus chain goes on past this window's controls.
        if (!isAncestorOf(w) || w->window() != window() || !w->isVisibleTo(this) || !w->isEnabled() || w->focusProxy()
            || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        if (!first)
            first = w;
        // Check boxes and radio buttons are buttons too, so they are kept only as the fallback,
        // like tab bars.
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QTabBar*>(w))
            return w;
    }
    return first;
}

void TAppCodeForm::keyPressEvent(QKeyEvent* AEvent)
{
    // Escape is the footer's cancel button, with whatever that button does first; a window that is a tab of
    // the main window has no other way to be closed by it.
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier) {
        for (QPushButton* b : FFooter->findChildren<QPushButton*>()) {
            if (FooterButtonCancels(b->property("ModalResult").toInt()) && b->isVisible() && b->isEnabled()) {
                // A click, not a direct reject, so that the button's own handler runs before the
                // window closes.
                b->click();
                return;
            }
        }
        // Without a usable cancel button a tab leaves Escape to its parent; QDialog would
        // otherwise reject it.
        if (FCompactFooter) {
            AEvent->ignore();
            return;
        }
    }
    // Insert adds wherever the focus is in the window, as the add command next to it does.
    if (AEvent->key() == Qt::Key_Insert && (AEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (QPushButton* add = AddCommandFor(this, focusWidget())) {
            add->click();
            return;
        }
    }
    QDialog::keyPressEvent(AEvent);
}


// --- Unbound grids -------------------------------------------------------------------------------

void SetupReadOnlyGrid(TGridTableView* AView)
{
    // The user can look and search but not change, add or delete rows; code still fills the view
    // through SetGridValue.
    AView->SetEditing(false);
    AView->SetInserting(false);
    AView->SetDeleting(false);
    AView->SetColumnAutoWidth(true);
    AView->SetIndicatorVisible(false);
    AView->SetCellSelect(false);
    AView->SetKeepSelectionWhenUnfocused(true);
    AView->SetColumnFilterButtons(false);
    AView->SetIncrementalSearch(true);
    AView->SetEmptyText(QStringLiteral("<Brak danych>"));
    SetupGridGrouping(AView);
}

// A width of 0 or less keeps the width the view gives by itself. Numbers are aligned right in
// cells, header and footer alike, so that totals stand under their column.
TGridColumn* AddGridColumn(TGridTableView* AView, const QString& ACaption, TGridValueType AType, int AWidth, bool AHidden)
{
    TGridColumn* column = AView->CreateColumn();
    column->SetCaption(ACaption);
    column->SetValueType(AType);
    column->SetVisible(!AHidden);
    // A hidden column is also kept out of customization, so the user is not offered a column that
    // only carries data for the code.
    column->SetVisibleForCustomization(!AHidden);
    if (AWidth > 0)
        column->SetWidth(AWidth);
    if (AType == TGridValueType::Integer || AType == TGridValueType::Float || AType == TGridValueType::Currency) {
        column->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->SetHeaderAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->SetFooterAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (AType == TGridValueType::Boolean)
        column->SetEditorKind(TGridEditorKind::CheckBox);
    UpdateAutoSummary(AView);
    return column;
}

// Makes the column a right-aligned amount column whatever its value type, and refreshes the
// summary once the format is in place.
void SetColumnDisplayFormat(TGridColumn* AColumn, const QString& AFormat)
{
    AColumn->SetEditorKind(TGridEditorKind::Currency);
    AColumn->SetDisplayFormat(AFormat);
    AColumn->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AColumn->SetHeaderAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AColumn->SetFooterAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UpdateAutoSummary(AColumn->View());
}

// AColumn is the number used when filling the grid, not the position on screen. A null view is
// ignored.
void SetGridStretchColumn(TGridTableView* AView, int AColumn)
{
    if (AView)
        AView->SetStretchColumn(ColumnByCreationOrder(AView, AColumn));
}

TGridColumn* AddGridDateColumn(TGridTableView* AView, const QString& ACaption, int AWidth)
{
    TGridColumn* column = AddGridColumn(AView, ACaption, TGridValueType::DateTime, AWidth);
    column->SetEditorKind(TGridEditorKind::Date);
    return column;
}

// The currency type already aligns the column; the format adds the two decimals.
TGridColumn* AddGridAmountColumn(TGridTableView* AView, const QString& ACaption, int AWidth)
{
    TGridColumn* column = AddGridColumn(AView, ACaption, TGridValueType::Currency, AWidth);
    SetColumnDisplayFormat(column, QStringLiteral(",0.00"));
    return column;
}

TGridColumn* AddGridDateTimeColumn(TGridTableView* AView, const QString& ACaption, int AWidth)
{
    TGridColumn* column = AddGridColumn(AView, ACaption, TGridValueType::DateTime, AWidth);
    column->SetEditorKind(TGridEditorKind::DateTime);
    return column;
}

// Each cell holds a full date, the first of the month as SetGridMonth writes it, so sorting
// follows the calendar while only month and year show.
TGridColumn* AddGridMonthColumn(TGridTableView* AView, const QString& ACaption, int AWidth)
{
    TGridColumn* column = AddGridDateColumn(AView, ACaption, AWidth);
    column->SetDisplayFormat(MonthYearFormat());
    return column;
}

void SetGridRowCount(TGridTableView* AView, int ACount) { AView->SetRecordCount(ACount); }
int GridRowCount(const TGridTableView* AView) { return AView->RecordCount(); }

// Column numbers go through ColumnByCreationOrder here and in GetGridValue, so reading and writing
// with the same number meet the same column.
void SetGridValue(TGridTableView* AView, int ARow, int AColumn, const QVariant& AValue)
{
    AView->SetValue(ARow, ColumnByCreationOrder(AView, AColumn), AValue);
}

QVariant GetGridValue(const TGridTableView* AView, int ARow, int AColumn)
{
    return AView->Value(ARow, ColumnByCreationOrder(AView, AColumn));
}

namespace {

// The dates of a list repeat (the documents of one day, the months of a year), and each conversion into a
// local date and time asks the C library about the time zone; a fill of 100,000 rows keeps the conversions
// it made.
QVariant CodeFormGridDate(TDateTime ADate)
{
    struct TSlot {
        TDateTime Date = -1;
        QVariant Value;
    };
    // Shared by every grid and without a lock, so grids are to be filled from one thread.
    static std::array<TSlot, 1024> cache;
    // A date's hash picks its slot. Two dates that share a slot push each other out, which costs a
    // conversion but cannot give the wrong value, as the stored date is compared first.
    TSlot& slot = cache[std::hash<double>{}(ADate) % cache.size()];
    // An unused slot has -1 as its date, and a real date of -1 would match it; testing the value
    // makes that one convert as well.
    if (slot.Date != ADate || !slot.Value.isValid()) {
        slot.Date = ADate;
        slot.Value = QVariant(ToQDateTime(ADate));
    }
    return slot.Value;
}

} // namespace

// A date of 0 stands for no date and leaves the cell empty.
void SetGridDate(TGridTableView* AView, int ARow, int AColumn, TDateTime ADate)
{
    SetGridValue(AView, ARow, AColumn, ADate == 0 ? QVariant() : CodeFormGridDate(ADate));
}

void SetGridMonth(TGridTableView* AView, int ARow, int AColumn, int AYear, int AMonth)
{
    // Year 0 or a month outside 1 to 12 means no month: the cell is emptied rather than given an
    // invalid date.
    if (AYear < 1 || AMonth < 1 || AMonth > 12) {
        SetGridValue(AView, ARow, AColumn, QVariant());
        return;
    }
    // A list shows a few months over and over: each is made once (a local time asks the C library about
    // the time zone), not once a row.
    struct TSlot {
        int Month = -1;
        QVariant Value;
    };
    static std::array<TSlot, 256> cache;
    // Months are numbered in one row: March 2025 is 2025 * 12 + 3 - 1 = 24302, which falls in slot
    // 24302 % 256 = 238. Any 256 months in succession, over 21 years, have slots of their own. The
    // smallest number is 12, so it never equals the -1 of an unused slot.
    const int month = AYear * 12 + AMonth - 1;
    TSlot& slot = cache[static_cast<size_t>(month) % cache.size()];
    if (slot.Month != month) {
        slot.Month = month;
        slot.Value = QVariant(QDateTime(QDate(AYear, AMonth, 1), QTime(0, 0)));
    }
    SetGridValue(AView, ARow, AColumn, slot.Value);
}

// Finds the number that SetGridValue and the others take by trying each one until it leads to the
// column under the point. Returns -1 for a null view or a point on no column.
int GridColumnAt(const TGridTableView* AView, const QPoint& APoint)
{
    if (!AView)
        return -1;
    TGridColumn* column = AView->DataColumnAt(APoint);
    if (!column)
        return -1;
    for (int n = 0; n < AView->ColumnCount(); ++n)
        if (ColumnByCreationOrder(AView, n) == column)
            return n;
    return -1;
}

int GridColumnAtCursor(const TGridTableView* AView)
{
    // A view that is not on screen has no column under the cursor, so its stale position is not
    // used.
    if (!AView || !AView->isVisible())
        return -1;
    return GridColumnAt(AView, AView->mapFromGlobal(QCursor::pos()));
}

void SetGridColumnMark(TGridTableView* AView, int AColumn, TAppIcon AIcon, const QString& AHint, bool AShow)
{
    if (!AView)
        return;
    TGridColumn* column = ColumnByCreationOrder(AView, AColumn);
    if (!column)
        return;
    if (AShow) {
        // An icon already there stays, even if AIcon is another one; to change it, call first with
        // AShow false. The hint is replaced every time.
        if (column->HeaderIcon().isNull())
            column->SetHeaderIcon(AppIcon(AIcon));
        column->SetHeaderHint(AHint);
    } else {
        column->SetHeaderIcon(QIcon());
        column->SetHeaderHint(QString());
    }
}

// The null test is repeated here, as the call above accepts a null view and just returns.
void SetColumnHeaderHint(TGridTableView* AView, int AColumn, TAppIcon AIcon, const QString& AHint, bool AEnabled)
{
    SetGridColumnMark(AView, AColumn, AIcon, AHint, AEnabled);
    if (TGridColumn* column = AView ? ColumnByCreationOrder(AView, AColumn) : nullptr; column && AEnabled)
        column->SetHeaderAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// FillNotesGrid and NotesGridText rely on this order: column 0 is the kind and column 1 the text.
void SetupNotesGrid(TGridTableView* AView, int AFirstWidth)
{
    AddGridColumn(AView, QStringLiteral("Rodzaj"), TGridValueType::String, AFirstWidth);
    TGridColumn* text = AddGridColumn(AView, QStringLiteral("Opis"), TGridValueType::String);
    text->SetEditorKind(TGridEditorKind::Memo);
    AView->SetCellAutoHeight(true);
    AView->SetEmptyText(QStringLiteral("<Brak uwag>"));
}

void FillNotesGrid(TGridTableView* AView, const QStringList& AKinds, const QStringList& ATexts)
{
    // The view is held during the fill, so every BeginUpdate needs its EndUpdate; keep early
    // returns out of the loop.
    AView->BeginUpdate();
    // The texts set the number of rows. With 2 kinds and 3 texts the third row has an empty kind,
    // and kinds beyond the texts are left out.
    AView->SetRecordCount(static_cast<int>(ATexts.size()));
    for (int i = 0; i < ATexts.size(); ++i) {
        SetGridValue(AView, i, 0, i < AKinds.size() ? AKinds[i] : QString());
        SetGridValue(AView, i, 1, ATexts[i]);
    }
    AView->EndUpdate();
}

QString NotesGridText(const TGridTableView* AView)
{
    QStringList lines;
    for (int r = 0; r < AView->RecordCount(); ++r) {
        const QString kind = GetGridValue(AView, r, 0).toString();
        const QString text = GetGridValue(AView, r, 1).toString();
        // A kind "Data" with the text "Brak" gives the line "Data: Brak"; without a kind the text
        // stands alone, with no colon.
        lines << (kind.isEmpty() ? text : kind + QStringLiteral(": ") + text);
    }
    return lines.join(QStringLiteral("\r\n"));
}

int FocusedGridRow(const TGridTableView* AView) { return AView ? AView->FocusedRecordIndex() : -1; }

// Gives 0 when no row is focused or the cell is empty, so a caller cannot tell these from a stored
// 0. Meant for values such as keys, where 0 is not in use.
int FocusedGridInt(const TGridTableView* AView, int AColumn)
{
    const int row = FocusedGridRow(AView);
    if (row < 0)
        return 0;
    const QVariant v = GetGridValue(AView, row, AColumn);
    return v.isNull() || v.toString().isEmpty() ? 0 : v.toInt();
}

// Goes to the first row holding AValue and makes it the only selected one. A false result means no
// such row, or a row that would not take the focus; the selection is then left as it was.
bool LocateGridRow(TGridTableView* AView, int AValue, int AColumn)
{
    for (int r = 0; r < AView->RecordCount(); ++r) {
        const QVariant v = GetGridValue(AView, r, AColumn);
        // Compared as 64-bit numbers, so a cell value too large for an int is not cut down to one
        // that happens to match.
        if (!v.isNull() && v.toLongLong() == AValue) {
            if (!AView->FocusRecord(r))
                return false;
            AView->ClearSelection();
            AView->SelectRecord(r, true);
            return true;
        }
    }
    return false;
}

// Limits typing to digits and the given separators, after at most ALetterPrefix letters. With "-"
// and 2 the pattern is ^[A-Za-z]{0,2}[0-9\-]*$, which takes "PL12-3" but not "12PL". Empty text
// passes, so a required field needs its own check.
void SetDigitsOnlyInput(QLineEdit* AEdit, const QString& ASeparators, int ALetterPrefix)
{
    if (!AEdit)
        return;
    QString allowed = QStringLiteral("0-9");
    for (QChar c : ASeparators) {
        // The backslash lets signs such as - or ] stand for themselves inside the brackets. Before
        // a letter it would change the meaning, so separators must be punctuation or spaces.
        allowed += QLatin1Char('\\');
        allowed += c;
    }
    const QString prefix = ALetterPrefix > 0 ? QStringLiteral("[A-Za-z]{0,%1}").arg(ALetterPrefix) : QString();
    // The field is the validator's parent and deletes it with itself.
    AEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^%1[%2]*$").arg(prefix, allowed)), AEdit));
}
