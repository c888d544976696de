#pragma once
// The sqlite3 shell as the reference of the database benchmarks: it runs a script on the bench's file and
// reports its own timing.

#include <QProcess>
#include <QRegularExpression>
#include <QString>

// The shell's own timing of the statements of AScript ("Run Time: real"), summed; -1 without the shell.
inline double ShellSeconds(const QString& AFile, const QString& AScript, QString* AOutput = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {AFile});
    if (!p.waitForStarted())
        return -1;
    p.write((QStringLiteral(".timer on\n") + AScript).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAll());
    if (AOutput)
        *AOutput = out;
    double total = 0;
    static const QRegularExpression re(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto it = re.globalMatch(out); it.hasNext();)
        total += it.next().captured(1).toDouble();
    return total;
}

