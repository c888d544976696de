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
    // Background work ends before the exit handlers run.
    QThreadPool::globalInstance()->waitForDone(60000);
    return result;
}
