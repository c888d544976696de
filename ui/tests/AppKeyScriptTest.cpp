// A key script's time is each step's wait for its window: a slow machine that gets every step ready in time
// runs the script to its end, however long all of it takes; a step that never gets ready is named.

#include "ui/testing/uAppKeyScript.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(AppKeyScriptTest, TheTimeoutIsEachStepsWaitNotTheWholeScripts)
{
    // Each step is ready 150 ms after the one before it ran: 450 ms in all against 300 ms a step.
    QElapsedTimer since;
    since.start();
    QStringList done;
    TKeyScript script;
    for (const char* name : {"first", "second", "third"})
        script.Then(QString::fromLatin1(name), [&since] { return since.elapsed() >= 150; }, [&since, &done, name] {
            done << QString::fromLatin1(name);
            since.restart();
        });
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(script.Run(300), QString());
    EXPECT_GE(took.elapsed(), 450);
    EXPECT_EQ(done, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
}

TEST(AppKeyScriptTest, AStepThatNeverGetsReadyIsNamedAndTheStepsAfterItDoNotRun)
{
    QStringList done;
    TKeyScript script;
    script.OnStuck = [&done] { done << QStringLiteral("stuck"); };
    script.Then(QStringLiteral("ready"), [] { return true; }, [&done] { done << QStringLiteral("ready"); });
    script.Then(QStringLiteral("never"), [] { return false; }, [&done] { done << QStringLiteral("never"); });
    script.Then(QStringLiteral("after"), [] { return true; }, [&done] { done << QStringLiteral("after"); });
    EXPECT_EQ(script.Run(200), QStringLiteral("never"));
    // Stuck is told once, before the run returns, and nothing after the stuck step runs.
    EXPECT_EQ(done, (QStringList{QStringLiteral("ready"), QStringLiteral("stuck")}));
}

TEST(AppKeyScriptTest, AStepAfterADialogRunsOnceTheCodeAfterItsExecHas)
{
    // A loaded machine wakes late: the dialog's closing timer and the script's next tick fall due in one pass
    // of the dialog's loop, the closing first. The step waiting for the window beneath must still see what the
    // caller did with the dialog's answer.
    QDialog dialog;
    bool callerDone = false;
    bool callerDoneAtNextStep = false;
    TKeyScript script;
    script.Then(QStringLiteral("open"), [] { return true; }, [&] {
        dialog.exec();
        callerDone = true;
    });
    script.Then(QStringLiteral("the dialog"), [&] { return QApplication::activeModalWidget() == &dialog && dialog.isVisible(); }, [&] {
        QTimer::singleShot(2, &dialog, [&dialog] { dialog.accept(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    });
    script.Then(QStringLiteral("closed"), [] { return QApplication::activeModalWidget() == nullptr; },
                [&] { callerDoneAtNextStep = callerDone; });
    EXPECT_EQ(script.Run(3000), QString());
    EXPECT_TRUE(callerDoneAtNextStep);
}
