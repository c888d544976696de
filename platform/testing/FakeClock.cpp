/*
 * Stands in for the program's source of the present time, with reads and changes under one lock so
 * that other threads may ask while the test moves the clock.
 */
#include "platform/testing/FakeClock.h"

#include <QMutexLocker>

TFakeClock::TFakeClock(const QDateTime& AStart) : FNow(AStart)
{
    SetNowProvider([this] { return Current(); });
}

// The provider captures this, so it must be taken away before the clock dies.
TFakeClock::~TFakeClock()
{
    SetNowProvider({});
}

QDateTime TFakeClock::Current() const
{
    QMutexLocker lock(&FLock);
    return FNow;
}

void TFakeClock::Set(const QDateTime& AValue)
{
    QMutexLocker lock(&FLock);
    FNow = AValue;
}

void TFakeClock::AdvanceMs(qint64 AMs)
{
    QMutexLocker lock(&FLock);
    FNow = FNow.addMSecs(AMs);
}

void TFakeClock::AdvanceDays(int ADays)
{
    QMutexLocker lock(&FLock);
    FNow = FNow.addDays(ADays);
}
