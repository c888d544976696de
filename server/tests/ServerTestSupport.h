#pragma once
// Shared pieces of the server tests: a message record in one line, and waiting for queued completions.

#include "server/uAppMessageServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

inline TAppMessage SrvMessage(qint32 AId, qint64 ARevision, const QString& ATitle, const QString& AContent = {},
                              const QString& ACategory = {}, TDateTime APublished = 46000.5, bool AImportant = false)
{
    TAppMessage m;
    m.Id = AId;
    m.Revision = ARevision;
    m.Title = ATitle;
    m.Content = AContent;
    m.Category = ACategory;
    m.PublishedAt = APublished;
    m.Important = AImportant;
    return m;
}

inline TAppMessage SrvWithdrawn(qint32 AId, qint64 ARevision)
{
    TAppMessage m;
    m.Id = AId;
    m.Revision = ARevision;
    m.Withdrawn = true;
    return m;
}

// Runs the main thread's queue until ADone holds or AMs pass; true when it held.
inline bool SrvWaitFor(const std::function<bool()>& ADone, int AMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!ADone() && timer.elapsed() < AMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return ADone();
}
