#include "ui/uAppKeyboard.h"

#include "platform/widgets/GridView.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppIcons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

const char AppAddCommandProperty[] = "AppAddCommand";

bool IsModalWindow(const QWidget* AWidget)
{
    return AWidget->isWindow() && AWidget->windowModality() != Qt::NonModal && AWidget->windowType() != Qt::Popup
        && AWidget->windowType() != Qt::ToolTip;
}

bool CanTakeFocusBack(const QWidget* AWidget)
{
    return AWidget && AWidget->isVisible() && AWidget->isEnabled() && AWidget->focusPolicy() != Qt::NoFocus;
}

class TAppKeyboardFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (!AWatched->isWidgetType())
            return false;
        if (AEvent->type() == QEvent::Show || AEvent->type() == QEvent::Hide) {
            auto* window = static_cast<QWidget*>(AWatched);
            if (IsModalWindow(window))
                AEvent->type() == QEvent::Show ? ModalShown(window) : ModalHidden(window);
            return false;
        }
        if (AEvent->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(AEvent);
        auto* widget = static_cast<QWidget*>(AWatched);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        // A push button keeps Enter from the window's default button only when it has the focus.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            auto* button = qobject_cast<QPushButton*>(widget);
            if (button && button->hasFocus() && button->isVisible() && button->isEnabled()) {
                if (button->menu())
                    button->showMenu();
                else
                    button->click();
                return true;
            }
            return false;
        }
        // Alt with a character: a control answering it took the key as a shortcut before it came here, so
        // what is left would only be typed or searched for. Ctrl+Alt is AltGr on some systems (Polish letters).
        if ((mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) && !key->text().isEmpty()
            && key->text().at(0).isPrint())
            return true;
        return false;
    }

private:
    // The control that had the keyboard when a modal window (a question, a card, a file dialog) came up; it
    // gets it back when the modal window goes, so the window's Alt letters work again without a click.
    void ModalShown(QWidget* AModal)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() == AModal)
            return;
        FReturns.insert(AModal, QPointer<QWidget>(focus));
    }

    void ModalHidden(QWidget* AModal)
    {
        const QPointer<QWidget> back = FReturns.take(AModal);
        if (!back)
            return;
        // After the events of the closing: the code that ran the modal window may choose a control itself.
        QTimer::singleShot(0, this, [back] {
            if (!CanTakeFocusBack(back))
                return;
            QWidget* window = back->window();
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window && !modal->isAncestorOf(window))
                return;
            QWidget* chosen = CanTakeFocusBack(window->focusWidget()) ? window->focusWidget() : back.data();
            if (QApplication::focusWidget() != chosen)
                chosen->setFocus(Qt::ActiveWindowFocusReason);
            if (!window->isActiveWindow())
                window->activateWindow();
        });
    }

    QHash<QWidget*, QPointer<QWidget>> FReturns;
};

bool CaptionAdds(const QString& ACaption)
{
    QString text = ACaption;
    text.remove(QLatin1Char('&'));
    for (const char* start : {"Dodaj", "Nowy", "Nowa", "Nowe"})
        if (text.startsWith(QLatin1String(start)))
            return true;
    return false;
}

bool IsUsableAddCommand(const QPushButton* AButton)
{
    return AButton->property(AppAddCommandProperty).toBool() && AButton->isVisible() && AButton->isEnabled();
}

// The widget that stands for AWidget in the Tab order: the outermost ancestor inside AForm whose focus it takes.
QWidget* TabStopOf(QWidget* AForm, QWidget* AWidget)
{
    QWidget* stop = AWidget;
    for (QWidget* p = AWidget->parentWidget(); p && p != AForm; p = p->parentWidget()) {
        QWidget* proxy = p->focusProxy();
        while (proxy && proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (proxy == AWidget)
            stop = p;
    }
    return stop;
}

std::vector<QWidget*> FormTabStops(QWidget* AForm)
{
    std::vector<QWidget*> stops;
    for (QWidget* w = AForm->nextInFocusChain(); w && w != AForm; w = w->nextInFocusChain()) {
        if (!AForm->isAncestorOf(w) || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy())
            continue;
        QWidget* stop = TabStopOf(AForm, w);
        if (std::find(stops.begin(), stops.end(), stop) == stops.end())
            stops.push_back(stop);
        if (stops.size() > 5000)
            break;
    }
    return stops;
}

bool HasListGrid(QWidget* AForm)
{
    for (TGridTableView* view : AForm->findChildren<TGridTableView*>())
        if (HasGridActions(view))
            return true;
    return false;
}

} // namespace

void EnsureAppKeyboard()
{
    static QPointer<TAppKeyboardFilter> installed;
    if (installed || !qApp)
        return;
    installed = new TAppKeyboardFilter(qApp);
    qApp->installEventFilter(installed);
}

void MarkAddCommand(QPushButton* AButton, const QString& ACaption, TAppIcon AIcon)
{
    if (AButton && AIcon == TAppIcon::aiAdd && CaptionAdds(ACaption))
        AButton->setProperty(AppAddCommandProperty, true);
}

QPushButton* AddCommandFor(QWidget* AForm, QWidget* AFrom)
{
    if (!AForm)
        return nullptr;
    QWidget* scope = AFrom && AForm->isAncestorOf(AFrom) ? AFrom : AForm;
    for (; scope; scope = scope == AForm ? nullptr : scope->parentWidget())
        for (QPushButton* button : scope->findChildren<QPushButton*>())
            if (IsUsableAddCommand(button))
                return button;
    return nullptr;
}

bool StartTabOrderAtList(QWidget* AForm, QWidget* AFooter)
{
    if (!AForm || !HasListGrid(AForm))
        return false;
    const std::vector<QWidget*> stops = FormTabStops(AForm);
    auto usable = [AForm](QWidget* AStop) { return AStop->isVisibleTo(AForm) && AStop->isEnabled(); };
    auto first = std::find_if(stops.begin(), stops.end(), usable);
    if (first == stops.end() || !qobject_cast<QAbstractButton*>(*first))
        return false;
    auto start = std::find_if(first, stops.end(), [&](QWidget* AStop) {
        return usable(AStop) && !qobject_cast<QAbstractButton*>(AStop) && !qobject_cast<QTabBar*>(AStop);
    });
    if (start == stops.end())
        return false;
    // Down the window to its footer, then back up once to the leading buttons.
    std::vector<QWidget*> order, footer;
    for (auto it = start; it != stops.end(); ++it)
        (AFooter && AFooter->isAncestorOf(*it) ? footer : order).push_back(*it);
    order.insert(order.end(), footer.begin(), footer.end());
    order.insert(order.end(), stops.begin(), start);
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    return true;
}
