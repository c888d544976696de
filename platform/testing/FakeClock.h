#pragma once
// A clock that stands still until the test moves it; installed as the program's clock while alive.

#include "platform/rtl/DateTime.h"

#include <QDateTime>
#include <QMutex>

class TFakeClock {
public:
    explicit TFakeClock(const QDateTime& AStart = QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    ~TFakeClock();
    TFakeClock(const TFakeClock&) = delete;
    TFakeClock& operator=(const TFakeClock&) = delete;

    QDateTime Current() const;
    void Set(const QDateTime& AValue);
    void AdvanceMs(qint64 AMs);
    void AdvanceSeconds(qint64 ASeconds) { AdvanceMs(ASeconds * 1000); }
    void AdvanceDays(int ADays);

private:
    mutable QMutex FLock;
    QDateTime FNow;
};
