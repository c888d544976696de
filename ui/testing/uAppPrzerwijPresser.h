#pragma once
// Presses "Przerwij" on the progress window of a background work once the work has run ADelayMs, as a user
// who waited would, and tells when it pressed and what step the window showed then. Its 20 ms timer runs
// on the main thread, so its ticks also tell whether that thread went on while the work ran.

#include "platform/testing/TestEnvironment.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

class TAppPrzerwijPresser {
public:
    explicit TAppPrzerwijPresser(int ADelayMs = 700);
    bool Pressed() const { return FPressedAt >= 0; }
    // Milliseconds since the press (since the start when there was none).
    qint64 SincePress() const { return FClock.elapsed() - (Pressed() ? FPressedAt : 0); }
    const QString& StepAtPress() const { return FStep; }
    // The press ended the work it was made on (see EndedByTheStopRequest): call when the work has returned.
    bool EndedThePressedWork(qint64 AWorkAloneMs = TestWaitingWorkMs) const
    {
        return Pressed() && EndedByTheStopRequest(FPressedAt, FClock.elapsed(), AWorkAloneMs);
    }
    int TicksBeforePress() const { return FTicksBeforePress; }
    // The main thread went on while the work ran: a thread that stood still gets one or two ticks before
    // the press; a live one, even on a machine loaded by sanitizers and parallel tests, a good part of the
    // 35 or so that fall due.
    bool ThreadWentOn() const { return FTicksBeforePress >= 10; }

private:
    QElapsedTimer FClock;
    QTimer FTimer;
    qint64 FPressedAt = -1;
    int FTicks = 0;
    int FTicksBeforePress = 0;
    QString FStep;
};
