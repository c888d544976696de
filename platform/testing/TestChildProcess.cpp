/*
 * Passes input to a second run of the same executable through an environment variable, narrows
 * that run to one test, and watches its output for an agreed line. The caller owns the returned
 * process and may get it before it has started.
 */
#include "platform/testing/TestChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace {

const char* const kTestChildVariable = "ARDENO_TEST_CHILD_INPUT";

} // namespace

std::unique_ptr<QProcess> StartTestChild(const QString& ATest, const QString& AInput)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kTestChildVariable), AInput);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + ATest});
    return p;
}

QString TestChildInput()
{
    return qEnvironmentVariable(kTestChildVariable);
}

bool WaitForTestChildLine(QProcess& AChild, const QString& ALine, int ATimeoutMs)
{
    const QDeadlineTimer deadline(ATimeoutMs);
    const QByteArray wanted = ALine.toUtf8();
    while (!deadline.hasExpired()) {
        // Buffered lines are drained before the state is checked, so a line printed just before
        // the child exited is still found. Lines that do not match are consumed and lost to later
        // readers.
        while (AChild.canReadLine()) {
            const QByteArray line = AChild.readLine().trimmed();
            if (line == wanted)
                return true;
        }
        if (AChild.state() == QProcess::NotRunning)
            return false;
        AChild.waitForReadyRead(100);
    }
    return false;
}
