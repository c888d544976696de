#pragma once
// Real processes for tests of several workstations on one database: the test executable runs itself again,
// one test of it, with the test's input in an environment variable. That test skips when run on its own.

#include <QProcess>
#include <QString>
#include <memory>

// Starts the child running ATest ("Suite.Name") with AInput; its output is read through the QProcess.
std::unique_ptr<QProcess> StartTestChild(const QString& ATest, const QString& AInput);
// In the child test: its input; empty when the test was not started by StartTestChild.
QString TestChildInput();
// Waits until the child printed ALine alone on a line (true) or ended or the time ran out (false).
bool WaitForTestChildLine(QProcess& AChild, const QString& ALine, int ATimeoutMs = 60000);
