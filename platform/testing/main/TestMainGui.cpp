#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    PrepareTestEnvironment();
    // Offscreen unless a display was asked for explicitly, so `xvfb-run ctest` still shows windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Pool threads must end before the exit handlers run: one ending after OpenSSL's cleanup keeps its
    // per-thread error state, which the leak checker then reports.
    QThreadPool::globalInstance()->waitForDone(60000);
    return result;
}
