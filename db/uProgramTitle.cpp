/*
 * Holds one title behind a mutex, so readers on other threads get a complete copy; before the
 * first set it is empty.
 */
#include "db/uProgramTitle.h"

#include <QMutex>

namespace {

QMutex& ProgramTitleLock()
{
    static QMutex lock;
    return lock;
}

QString& ProgramTitleValue()
{
    static QString title;
    return title;
}

} // namespace

void SetProgramTitle(const QString& ATitle)
{
    QMutexLocker locker(&ProgramTitleLock());
    ProgramTitleValue() = ATitle;
}

QString ProgramTitle()
{
    QMutexLocker locker(&ProgramTitleLock());
    return ProgramTitleValue();
}
