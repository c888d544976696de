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
    // Background work ends before the exit handlers run.
    QThreadPool::globalInstance()->waitForDone(60000);
    return result;
}
