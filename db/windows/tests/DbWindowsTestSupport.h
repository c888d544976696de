#pragma once
// Helpers of the window tests: screenshots into the test artefacts and waiting for worker threads.

#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <functional>

inline QString SaveWindowShot(QWidget* AWindow, const QString& AName)
{
    QTest::qWait(50); // pending layout requests and refits
    QDir().mkpath(TestArtifactsDir());
    const QString file = QDir(TestArtifactsDir()).filePath(AName + QStringLiteral(".png"));
    AWindow->grab().save(file);
    return file;
}

// Processes events until ACondition holds or ATimeoutMs passes; True when it holds.
inline bool WaitFor(const std::function<bool()>& ACondition, int ATimeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!ACondition()) {
        if (timer.elapsed() > ATimeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}
