/*
 * Lets the ribbon and its menus be worked from the keyboard. TAppRibbonKeys filters the
 * application's events and moves between three levels: rklNone, rklTabs with tips over the tabs,
 * and rklItems with tips over the current tab's buttons. Alt tapped alone or F10 enters, HandleKey
 * then moves the focus or collects typed characters, and a completed tip leads through RunTip to a
 * tab or a button. The shown tips live in FTips, which is rebuilt at each change of level, so
 * references into it do not last. TAppRibbonMenu gives its items letters each time it opens.
 */
#include "shell/uAppRibbonKeys.h"

#include "shell/uAppRibbonLayout.h"
#include "ui/uAppMnemonics.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QStyleOptionMenuItem>
#include <QTabBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <set>

namespace {

// The tips' own labels, which move as they follow the buttons and must not start that again.
const QLatin1String RibbonKeyTipName("AppRibbonKeyTip");

// Only Latin letters without accents and digits can be typed as tips, so a key giving "ł" is not
// passed to TypeTip.
bool IsRibbonTipChar(QChar ACh)
{
    const char16_t c = ACh.toLower().unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Shift and the keypad flag still count as plain, so capitals and keypad digits work. Ctrl, Alt
// and Meta do not.
bool IsPlainKey(const QKeyEvent* AEvent)
{
    return (AEvent->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
}

} // namespace

// The result has one entry for each caption in the same order, and callers match the two by index.
// An entry is empty when no tip was left for it.
QStringList RibbonKeyTips(const QStringList& ACaptions)
{
    QStringList plain;
    for (const QString& caption : ACaptions)
        plain << PlainCaption(caption);
    const QStringList marked = WithAccelerators(plain);
    QStringList tips;
    std::set<QChar> used;
    for (const QString& caption : marked) {
        const QChar letter = MnemonicLetter(caption);
        tips << (letter.isNull() ? QString() : QString(letter.toUpper()));
        if (!letter.isNull())
            used.insert(letter.toUpper());
    }
    // The rest: a free character followed by a digit, nine to a character.
    QString leads;
    // Leads are taken only from letters that are not tips themselves. Otherwise typing one letter
    // would both complete one tip and begin another.
    for (const char* c = "QXYZJVWKHGFUTSRPONMLIEDCBA"; *c; ++c)
        if (!used.count(QChar::fromLatin1(*c)))
            leads += QChar::fromLatin1(*c);
    int next = 0;
    for (QString& tip : tips)
        if (tip.isEmpty() && next / 9 < leads.size()) {
            // With Q and X as the first free letters, next 0 gives Q1, 8 gives Q9 and 9 gives X1.
            tip = QString(leads.at(next / 9)) + QString::number(next % 9 + 1);
            ++next;
        }
    return tips;
}

// ---------------------------------------------------------------- TAppRibbonKeys

TAppRibbonKeys::TAppRibbonKeys(TAppRibbon* ARibbon) : QObject(ARibbon), FRibbon(ARibbon)
{
    // On the application the filter sees a key before the focused widget does.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
        // A click elsewhere, a window that opened: the ribbon is left as it is.
        if (FLevel != rklNone && !InRibbon(ANow))
            Leave(false);
    });
}

TAppRibbonKeys::~TAppRibbonKeys()
{
    // The application object may already be gone when the ribbon is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TAppRibbonKeys::InRibbon(const QWidget* AWidget) const
{
    return AWidget && (AWidget == FRibbon || FRibbon->isAncestorOf(AWidget));
}

void TAppRibbonKeys::Enter()
{
    // With nothing to show, the keyboard mode is not entered and the focus stays where it is.
    if (!FRibbon->isVisible() || FRibbon->count() == 0)
        return;
    QWidget* focus = QApplication::focusWidget();
    // If the focus is already in the ribbon, there is no place to return to and Leave just clears
    // it.
    FReturnFocus = InRibbon(focus) ? nullptr : focus;
    FLevel = rklTabs;
    FRibbon->tabBar()->setFocus(Qt::ShortcutFocusReason);
    ShowTabTips();
}

void TAppRibbonKeys::Leave(bool ARestoreFocus)
{
    if (FLevel == rklNone)
        return;
    // Set before the focus moves, so that the focusChanged handler finds the mode already over and
    // does nothing.
    FLevel = rklNone;
    ClearTips();
    if (!ARestoreFocus)
        return;
    // The earlier widget may have been hidden or disabled meanwhile. Then the ribbon merely gives
    // up the focus.
    if (FReturnFocus && FReturnFocus->isVisible() && FReturnFocus->isEnabled())
        FReturnFocus->setFocus(Qt::OtherFocusReason);
    else if (QWidget* focus = QApplication::focusWidget(); InRibbon(focus))
        focus->clearFocus();
    FReturnFocus = nullptr;
}

QString TAppRibbonKeys::TabTip(const QString& ACaption) const
{
    // Only visible tips are reported, so one hidden by the characters typed so far gives an empty
    // text.
    for (const TTip& tip : FTips)
        if (tip.Tab >= 0 && FRibbon->tabText(tip.Tab) == ACaption && tip.Label->isVisible())
            return tip.Text;
    return QString();
}

QString TAppRibbonKeys::FileTip() const
{
    for (const TTip& tip : FTips)
        if (tip.Button == FRibbon->FileButton() && tip.Label->isVisible())
            return tip.Text;
    return QString();
}

QString TAppRibbonKeys::ItemTip(const QAction* AItem) const
{
    // The file button is left out here and answered by FileTip.
    for (const TTip& tip : FTips)
        if (tip.Button && tip.Button != FRibbon->FileButton() && tip.Button->defaultAction() == AItem && tip.Label->isVisible())
            return tip.Text;
    return QString();
}

QString TAppRibbonKeys::ButtonTip(const QToolButton* AButton) const
{
    for (const TTip& tip : FTips)
        if (tip.Button && tip.Button == AButton && tip.Label->isVisible())
            return tip.Text;
    return QString();
}

QList<QLabel*> TAppRibbonKeys::ShownTips() const
{
    QList<QLabel*> result;
    for (const TTip& tip : FTips)
        if (tip.Label->isVisible())
            result << tip.Label;
    return result;
}

void TAppRibbonKeys::ClearTips()
{
    for (TTip& tip : FTips)
        delete tip.Label;
    FTips.clear();
    // Characters typed so far refer to the tips just removed, so they go too.
    FTyped.clear();
}

void TAppRibbonKeys::AddTip(const QString& AText, QWidget* AOver, bool ABelow, int ATab, QToolButton* AButton)
{
    if (AText.isEmpty())
        return;
    // A child of the ribbon rather than of the button, so the label may reach over the button's
    // edge. PlaceTip works in the ribbon's coordinates for this reason.
    auto* label = new QLabel(AText, FRibbon);
    label->setObjectName(RibbonKeyTipName);
    // A click on the tip reaches the tab or button under it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { background: palette(tooltip-base); color: palette(tooltip-text); "
                                        "border: 1px solid palette(mid); border-radius: 2px; padding: 0px 3px; font-weight: bold; }"));
    // The final size is needed first, because PlaceTip centres the label by its width and height.
    label->adjustSize();
    FTips.push_back({AText, label, ATab, AButton, AOver, ABelow});
    PlaceTip(FTips.back());
    label->show();
    label->raise();
}

void TAppRibbonKeys::PlaceTip(const TTip& ATip) const
{
    QLabel* label = ATip.Label;
    // A tab is not a widget of its own, so its rectangle comes from the tab bar and Over is not
    // used.
    const QRect over = ATip.Tab >= 0 ? QRect(FRibbon->tabBar()->mapTo(FRibbon, FRibbon->tabBar()->tabRect(ATip.Tab).topLeft()),
                                             FRibbon->tabBar()->tabRect(ATip.Tab).size())
                                     : QRect(ATip.Over->mapTo(FRibbon, QPoint(0, 0)), ATip.Over->size());
    QPoint at(over.center().x() - label->width() / 2,
              ATip.Below ? over.bottom() - label->height() / 2 : over.center().y() - label->height() / 2);
    // Keeps the label inside the ribbon. At width 300, a label 20 wide wanted at 285 is moved to
    // 280. The inner max keeps the upper bound from falling below 0, which std::clamp does not
    // allow.
    at.setX(std::clamp(at.x(), 0, std::max(0, FRibbon->width() - label->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, FRibbon->height() - label->height())));
    label->move(at);
}

void TAppRibbonKeys::QueueItemTipsUpdate()
{
    // A layout change sends many move and resize events, and they are gathered into one update.
    if (FUpdateQueued)
        return;
    FUpdateQueued = true;
    QTimer::singleShot(0, this, [this] {
        FUpdateQueued = false;
        UpdateItemTips();
    });
}

void TAppRibbonKeys::UpdateItemTips()
{
    // The level may have changed between queueing and this call.
    if (FLevel != rklItems)
        return;
    QList<QToolButton*> shown;
    for (const TTip& tip : FTips)
        shown << tip.Button;
    if (shown != ItemButtons()) {
        // The group fitted again shows other buttons: their tips are given anew, the focus stays.
        QWidget* focus = QApplication::focusWidget();
        // This moves the focus to the first button, so the button focused before gets it back
        // below if it is still shown.
        ShowItemTips();
        if (auto* button = qobject_cast<QToolButton*>(focus); button && ItemButtons().contains(button))
            button->setFocus(Qt::TabFocusReason);
        return;
    }
    for (const TTip& tip : FTips)
        PlaceTip(tip);
}

void TAppRibbonKeys::ShowTabTips()
{
    ClearTips();
    // The file button's caption always takes index 0, even when the button is hidden, so the tab
    // at position i in the list has tip i + 1. With tabs 0 and 2 usable, tab 2 gets tips[2].
    QStringList captions{PlainCaption(FRibbon->FileButton()->text())};
    QList<int> tabs;
    for (int i = 0; i < FRibbon->count(); ++i)
        if (FRibbon->isTabVisible(i) && FRibbon->isTabEnabled(i)) {
            captions << FRibbon->tabText(i);
            tabs << i;
        }
    const QStringList tips = RibbonKeyTips(captions);
    if (FRibbon->FileButton()->isVisible())
        AddTip(tips[0], FRibbon->FileButton(), false, -1, FRibbon->FileButton());
    for (int i = 0; i < tabs.size(); ++i)
        AddTip(tips[i + 1], nullptr, false, tabs[i], nullptr);
}

// Lists the buttons in the order the keys walk them. isVisibleTo asks whether a button would show
// with its page, so the answer holds before the page itself appears. A button without a default
// action counts only as its group's drop-down.
QList<QToolButton*> TAppRibbonKeys::ItemButtons() const
{
    QList<QToolButton*> result;
    QWidget* page = FRibbon->currentWidget();
    for (QToolBar* bar : TAppRibbonLayout::GroupBars(page))
        for (QAction* a : bar->actions())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                button && (button->defaultAction() || button == TAppRibbonLayout::DropDownOf(bar)) && button->isVisibleTo(page)
                && button->isEnabled())
                result << button;
    return result;
}

void TAppRibbonKeys::ShowItemTips()
{
    ClearTips();
    FLevel = rklItems;
    // A tab shown for the first time gets its size and fits its groups only when the event loop comes
    // round: its buttons would still stand where they were built. Its layout is made final now.
    if (QWidget* page = FRibbon->currentWidget()) {
        if (QWidget* stack = page->parentWidget(); stack && stack->layout())
            stack->layout()->setGeometry(stack->contentsRect());
        TAppRibbonLayout::FitTab(page);
    }
    const QList<QToolButton*> buttons = ItemButtons();
    QStringList captions;
    for (QToolButton* b : buttons)
        captions << (b->defaultAction() ? b->defaultAction()->iconText() : b->text());
    const QStringList tips = RibbonKeyTips(captions);
    for (int i = 0; i < buttons.size(); ++i)
        AddTip(tips[i], buttons[i], true, -1, buttons[i]);
    // The focus has to stay inside the ribbon even when the tab has no buttons, because
    // eventFilter leaves the mode at a key sent elsewhere.
    if (!buttons.isEmpty())
        buttons.first()->setFocus(Qt::TabFocusReason);
    else
        FRibbon->tabBar()->setFocus(Qt::TabFocusReason);
}

void TAppRibbonKeys::MoveItem(int ADelta)
{
    const QList<QToolButton*> buttons = ItemButtons();
    if (buttons.isEmpty())
        return;
    const int at = buttons.indexOf(qobject_cast<QToolButton*>(QApplication::focusWidget()));
    // Wraps at both ends. With 5 buttons, -1 from 0 gives (0 - 1 + 5) % 5 = 4, and +1 from 4 gives
    // 0. If no listed button has the focus, the first one gets it.
    const int next = at < 0 ? 0 : (at + ADelta + buttons.size()) % buttons.size();
    buttons[next]->setFocus(Qt::TabFocusReason);
}

void TAppRibbonKeys::Run(QToolButton* AButton)
{
    // The focus goes back first, so that a window the item opens takes it from there.
    Leave(true);
    // "Plik" and a collapsed group open their menus.
    if (AButton->menu() && !AButton->defaultAction())
        AButton->showMenu();
    else
        AButton->click();
}

void TAppRibbonKeys::RunTip(const TTip& ATip)
{
    if (ATip.Tab >= 0) {
        // The tab must be current first, because ShowItemTips works on the current page.
        FRibbon->setCurrentIndex(ATip.Tab);
        ShowItemTips();
    } else if (ATip.Button) {
        Run(ATip.Button);
    }
}

// Adds one character to those typed. With tips A, Q1 and Q2, typing Q hides A and keeps the other
// two, and typing 2 then runs Q2.
void TAppRibbonKeys::TypeTip(const QString& AText)
{
    const QString typed = FTyped + AText.toUpper();
    for (const TTip& tip : FTips)
        if (tip.Text == typed) {
            // A copy, because running the tip clears FTips and would destroy the entry while it is
            // in use.
            const TTip chosen = tip;
            FTyped.clear();
            RunTip(chosen);
            return;
        }
    bool any = false;
    for (const TTip& tip : FTips)
        any = any || tip.Text.startsWith(typed);
    if (!any)
        return; // a letter of no tip does nothing
    // Reached only when some tip still fits, so a mistyped character leaves the earlier ones in
    // force.
    FTyped = typed;
    for (const TTip& tip : FTips)
        tip.Label->setVisible(tip.Text.startsWith(typed));
}

// Handles a key press while the mode is on. True means the key was used up, false lets it travel
// on.
bool TAppRibbonKeys::HandleKey(QKeyEvent* AEvent)
{
    const int key = AEvent->key();
    // Tested before the modifiers, so these two are used up even when combined with others.
    if (key == Qt::Key_Escape || key == Qt::Key_F10) {
        Leave(true);
        return true;
    }
    if (!IsPlainKey(AEvent)) {
        // A shortcut such as Ctrl+S ends the mode and then goes on to the window.
        Leave(true);
        return false;
    }
    if (FLevel == rklTabs) {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int step = key == Qt::Key_Left ? -1 : 1;
            // Skips hidden and disabled tabs and stops at the ends without wrapping.
            for (int i = FRibbon->currentIndex() + step; i >= 0 && i < FRibbon->count(); i += step)
                if (FRibbon->isTabVisible(i) && FRibbon->isTabEnabled(i)) {
                    FRibbon->setCurrentIndex(i);
                    break;
                }
            FRibbon->tabBar()->setFocus(Qt::TabFocusReason);
            return true;
        }
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Tab: ShowItemTips(); return true;
        default: break;
        }
    } else {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Backtab: MoveItem(-1); return true;
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_Tab: MoveItem(1); return true;
        case Qt::Key_Up:
            // Set before the focus moves and the tips change, so that queued updates of the item
            // tips no longer apply.
            FLevel = rklTabs;
            FRibbon->tabBar()->setFocus(Qt::TabFocusReason);
            ShowTabTips();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // The focus may be on the tab bar or another part of the ribbon. Then the key is used
            // up without effect.
            if (auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget()); button && ItemButtons().contains(button))
                Run(button);
            return true;
        default: break;
        }
    }
    if (!AEvent->text().isEmpty() && IsRibbonTipChar(AEvent->text().at(0)))
        TypeTip(AEvent->text().left(1));
    // Any other key stays in the ribbon: nothing under it is typed into.
    return true;
}

bool TAppRibbonKeys::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const QEvent::Type type = AEvent->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::WindowDeactivate) {
        // Alt held for a click or for switching windows must not open the ribbon when it is
        // released.
        FAltAlone = false;
        return false;
    }
    // Only watches, so the event still reaches its widget. The tips follow later, once the layout
    // has settled.
    if (FLevel == rklItems && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)
        && AWatched->isWidgetType() && InRibbon(static_cast<QWidget*>(AWatched))
        && AWatched->objectName() != RibbonKeyTipName)
        QueueItemTipsUpdate();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) || !AWatched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(AWatched);
    auto* key = static_cast<QKeyEvent*>(AEvent);
    // Keys in dialogs and other top-level windows are not the ribbon's concern, and they also
    // break an Alt tap.
    if (widget->window() != FRibbon->window()) {
        FAltAlone = false;
        return false;
    }
    // The tap is acted on at release, since only then is it known that no other key came between.
    if (type == QEvent::KeyRelease && key->key() == Qt::Key_Alt) {
        if (!FAltAlone)
            return false;
        FAltAlone = false;
        if (FLevel == rklNone)
            Enter();
        else
            Leave(true);
        return true;
    }
    if (key->key() == Qt::Key_Alt) {
        // A fresh press sets the flag, while an auto-repeat only keeps it. After Alt and another
        // key, the repeats of Alt therefore cannot set it again.
        if (type == QEvent::KeyPress)
            FAltAlone = !key->isAutoRepeat() || FAltAlone;
        return false;
    }
    // Any other key between Alt's press and release, even one a shortcut took before its key press was
    // delivered (the shortcut's override comes first), makes Alt no longer alone.
    FAltAlone = false;
    if (type == QEvent::KeyRelease)
        return false;
    if (FLevel == rklNone) {
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            if (type == QEvent::ShortcutOverride)
                key->accept();
            else
                Enter();
            return true;
        }
        return false;
    }
    if (!InRibbon(widget)) {
        // The focus is already elsewhere, so it is not moved and the key goes to its own widget.
        Leave(false);
        return false;
    }
    // The ribbon's keys come before any shortcut of the window.
    if (type == QEvent::ShortcutOverride) {
        // Claims the plain keys, Escape and F10 for HandleKey. Other combinations stay free to act
        // as shortcuts.
        if (IsPlainKey(key) || key->key() == Qt::Key_Escape || key->key() == Qt::Key_F10) {
            key->accept();
            return true;
        }
        return false;
    }
    return HandleKey(key);
}

// ---------------------------------------------------------------- TAppRibbonMenu

TAppRibbonMenu::TAppRibbonMenu(QWidget* AParent) : QMenu(AParent)
{
    // FBeforeShow runs first because it may change the items, and the letters must be given to the
    // final list.
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (FBeforeShow)
            FBeforeShow();
        AssignLetters();
    });
}

// The marked captions are kept in FMarked, and the actions' own texts stay unchanged. Separators
// and hidden items are left out, so they use up no letters.
void TAppRibbonMenu::AssignLetters()
{
    QList<const QAction*> items;
    QStringList captions;
    for (const QAction* a : actions())
        if (!a->isSeparator() && a->isVisible()) {
            items << a;
            captions << a->text();
        }
    const QStringList marked = WithAccelerators(captions);
    FMarked.clear();
    for (int i = 0; i < items.size(); ++i)
        FMarked.insert(items[i], marked[i]);
}

QChar TAppRibbonMenu::LetterOf(const QAction* AItem) const
{
    return MnemonicLetter(ShownText(AItem));
}

QString TAppRibbonMenu::ShownText(const QAction* AItem) const
{
    // While the menu is closed its items may have changed since the letters were given, so they
    // are worked out afresh. An open menu keeps the letters it shows.
    if (!isVisible())
        const_cast<TAppRibbonMenu*>(this)->AssignLetters();
    return FMarked.value(AItem, AItem ? AItem->text() : QString());
}

void TAppRibbonMenu::initStyleOption(QStyleOptionMenuItem* AOption, const QAction* AAction) const
{
    QMenu::initStyleOption(AOption, AAction);
    const QString marked = FMarked.value(AAction);
    // An item without an entry, such as one added after the menu opened, keeps the text Qt gave
    // it.
    if (marked.isEmpty() || AOption->text.isEmpty() || AAction->isSeparator())
        return;
    // The shortcut column follows a tab character.
    const int tab = AOption->text.indexOf(QLatin1Char('\t'));
    // Only the part before the tab is replaced. "Zapisz\tCtrl+S" with the mark "&Zapisz" becomes
    // "&Zapisz\tCtrl+S".
    AOption->text = marked + (tab >= 0 ? AOption->text.mid(tab) : QString());
}

void TAppRibbonMenu::keyPressEvent(QKeyEvent* AEvent)
{
    const QString text = AEvent->text();
    // Ctrl and Meta combinations are left to QMenu.
    if (!text.isEmpty() && (AEvent->modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier)) == Qt::NoModifier) {
        const QChar letter = text.at(0).toLower();
        // Looks in FMarked, because the letters shown may differ from any mark in the action's own
        // text.
        for (QAction* a : actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator() && MnemonicLetter(FMarked.value(a)) == letter) {
                setActiveAction(a);
                // A made-up Return lets QMenu do its usual work for the active item, whether it
                // runs or opens a submenu.
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QMenu::keyPressEvent(&enter);
                return;
            }
    }
    QMenu::keyPressEvent(AEvent);
}
