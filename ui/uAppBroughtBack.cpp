/*
 * Runs a window's reload when the user comes back to it. A watch object, owned by the window,
 * keeps one flag that leaving sets and returning clears. Activation changes reach it through an
 * event filter and tab changes through the two Note functions, so both ways share the flag.
 */
#include "ui/uAppBroughtBack.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class TAppBroughtBackWatch : public QObject {
public:
    TAppBroughtBackWatch(QWidget* AForm, std::function<void()> AReload) : QObject(AForm), FForm(AForm), FReload(std::move(AReload))
    {
        setObjectName(QStringLiteral("AppBroughtBackWatch"));
        AForm->installEventFilter(this);
    }
    void Left() { FLeft = true; }
    void Back()
    {
        if (!FLeft)
            return;
        // Cleared before the reload is queued, so a tab choice and an activation arriving together
        // give one reload, not two.
        FLeft = false;
        // Never inside the action whose modal window was just closed.
        QTimer::singleShot(0, this, [this] {
            if (FForm && FForm->isVisible())
                FReload();
        });
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == FForm && AEvent->type() == QEvent::ActivationChange && FForm->isVisible()) {
            if (FForm->isActiveWindow())
                Back();
            else
                Left();
        }
        return false;
    }

private:
    QPointer<QWidget> FForm;
    std::function<void()> FReload;
    bool FLeft = false;
};

TAppBroughtBackWatch* BroughtBackWatchOf(QWidget* AForm)
{
    return AForm ? AForm->findChild<TAppBroughtBackWatch*>(QStringLiteral("AppBroughtBackWatch"), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void OnBroughtBack(QWidget* AForm, std::function<void()> AReload)
{
    // The first registration stays: a second call for the same window is ignored, together with
    // its AReload.
    if (AForm && AReload && !BroughtBackWatchOf(AForm))
        new TAppBroughtBackWatch(AForm, std::move(AReload));
}

void NoteLeftForAnother(QWidget* AForm)
{
    if (TAppBroughtBackWatch* watch = BroughtBackWatchOf(AForm))
        watch->Left();
}

void NoteBroughtBack(QWidget* AForm)
{
    if (TAppBroughtBackWatch* watch = BroughtBackWatchOf(AForm))
        watch->Back();
}
