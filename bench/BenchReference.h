#pragma once
// A bench compares itself with a reference program; a reference that did not run, failed or gave other
// results makes the figures meaningless, so the bench says why on stderr and exits non-zero.

#include <QProcess>
#include <QString>

#include <cstdio>

inline bool& BenchReferenceFailedFlag()
{
    static bool failed = false;
    return failed;
}

inline void FailBenchReference(const QString& AWhy)
{
    std::fflush(stdout);
    std::fprintf(stderr, "reference failed: %s\n", qPrintable(AWhy));
    BenchReferenceFailedFlag() = true;
}

// AOk or a failure saying AWhat; returns AOk.
inline bool CheckBenchReference(bool AOk, const QString& AWhat)
{
    if (!AOk)
        FailBenchReference(AWhat);
    return AOk;
}

// Whether AProcess, started (and perhaps already waited for), ran to a normal end with an exit code up to
// AMaxExitCode; otherwise a failure naming AName and what the program said on stderr.
inline bool BenchProcessFinished(QProcess& AProcess, const QString& AName, int AMaxExitCode = 0, int ATimeoutMs = -1)
{
    const bool finished = AProcess.state() == QProcess::NotRunning || AProcess.waitForFinished(ATimeoutMs);
    if (AProcess.error() == QProcess::FailedToStart) {
        FailBenchReference(AName + QStringLiteral(" did not start: ") + AProcess.errorString());
        return false;
    }
    if (!finished || AProcess.exitStatus() != QProcess::NormalExit || AProcess.exitCode() < 0 || AProcess.exitCode() > AMaxExitCode) {
        FailBenchReference(QStringLiteral("%1 ended with %2: %3")
                               .arg(AName)
                               .arg(AProcess.exitCode())
                               .arg(QString::fromLocal8Bit(AProcess.readAllStandardError().trimmed().left(500))));
        return false;
    }
    return true;
}

// A goal the bench prints its figure against: missed, the bench says so on stderr and exits non-zero, so
// that only a bench whose goal held reports success. Returns AHeld.
inline bool CheckBenchGoal(bool AHeld, const QString& AWhat)
{
    if (!AHeld) {
        std::fflush(stdout);
        std::fprintf(stderr, "goal missed: %s\n", qPrintable(AWhat));
        BenchReferenceFailedFlag() = true;
    }
    return AHeld;
}

// The bench's exit code: AResult, or 1 when a reference failed or a goal was missed.
inline int BenchExitCode(int AResult = 0)
{
    return AResult != 0 ? AResult : BenchReferenceFailedFlag() ? 1 : 0;
}
