#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    PrepareTestEnvironment();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Pool threads must end before the exit handlers run: one ending after OpenSSL's cleanup keeps its
    // per-thread error state, which the leak checker then reports.
    QThreadPool::globalInstance()->waitForDone(60000);
    return result;
}
