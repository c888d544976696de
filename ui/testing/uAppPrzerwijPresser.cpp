/*
 * A repeating 20 ms timer looks through the top-level windows for a visible progress window and
 * clicks its enabled cancel button, once, after the delay has passed.
 */
#include "ui/testing/uAppPrzerwijPresser.h"

#include "ui/uAppBackgroundWork.h"

#include <QApplication>
#include <QPushButton>

TAppPrzerwijPresser::TAppPrzerwijPresser(int ADelayMs)
{
    FTimer.setInterval(20);
    QObject::connect(&FTimer, &QTimer::timeout, [this, ADelayMs] {
        ++FTicks;
        if (Pressed() || FClock.elapsed() < ADelayMs)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfrmAppBackgroundWork*>(w); f && f->isVisible() && f->CancelButton() && f->CancelButton()->isEnabled()) {
                FStep = f->StepText();
                FTicksBeforePress = FTicks;
                // Set before the click: an event loop run inside click() may tick again, and
                // Pressed() must already stop it.
                FPressedAt = FClock.elapsed();
                f->CancelButton()->click();
                return;
            }
    });
    FClock.start();
    FTimer.start();
}
