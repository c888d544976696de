#pragma once
// The sqlite3 shell as the reference of the database benchmarks: it runs a script on the bench's file and
// reports its own timing.

#include "bench/BenchReference.h"

#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// The shell's own timing of the statements of AScript ("Run Time: real"), summed; -1, recorded as a failed
// reference, when the shell did not start, ended with an error, printed one or gave no timing where it timed.
inline double ShellSeconds(const QString& AFile, const QString& AScript, QString* AOutput = nullptr)
{
    const QString script = QStringLiteral(".timer on\n") + AScript;
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {AFile});
    if (!p.waitForStarted()) {
        FailBenchReference(QStringLiteral("sqlite3 did not start: ") + p.errorString());
        return -1;
    }
    p.write(script.toUtf8());
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (AOutput)
        *AOutput = out;
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !err.isEmpty()) {
        FailBenchReference(QStringLiteral("sqlite3 ended with %1: %2").arg(p.exitCode()).arg(err.left(500)));
        return -1;
    }
    double total = 0;
    static const QRegularExpression re(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto it = re.globalMatch(out); it.hasNext();)
        total += it.next().captured(1).toDouble();
    if (!out.contains(QLatin1String("Run Time: real")) && script.lastIndexOf(QLatin1String(".timer on")) > script.lastIndexOf(QLatin1String(".timer off"))) {
        FailBenchReference(QStringLiteral("sqlite3 gave no timing"));
        return -1;
    }
    return total;
}

// A date as the connection stores it, for a shell script's condition.
inline QString BenchStoredDate(TDbConnection& C, TDateTime ADate)
{
    TDbQuery q(C, QStringLiteral("SELECT CAST(:d AS TEXT)"));
    q.ParamByName(QStringLiteral("d")).SetAsDateTime(ADate);
    q.Open();
    return q.Fields(0).AsString();
}

// The highest rowid of every table, to tell the rows a run added.
inline QMap<QString, qint64> MaxRowIds(TDbConnection& C)
{
    QMap<QString, qint64> r;
    QStringList tables;
    TDbQuery q(C, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    for (q.Open(); !q.Eof(); q.Next())
        tables << q.Fields(0).AsString();
    q.Close();
    for (const QString& t : tables) {
        TDbQuery m(C, QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM \"%1\"").arg(t));
        m.Open();
        r.insert(t, m.Fields(0).AsInt64());
    }
    return r;
}

// The shell's time to insert the rows added between two snapshots, into empty copies of their tables; -1 as
// ShellSeconds.
inline double ShellInsertSeconds(const QString& AFile, const QMap<QString, qint64>& ABefore, const QMap<QString, qint64>& AAfter, int& ARows)
{
    QString create, inserts;
    ARows = 0;
    for (auto it = AAfter.cbegin(); it != AAfter.cend(); ++it) {
        const qint64 from = ABefore.value(it.key());
        if (it.value() <= from)
            continue;
        const QString copy = QStringLiteral("wzorzec_") + it.key();
        create += QStringLiteral("CREATE TABLE \"%1\" AS SELECT * FROM \"%2\" WHERE 0;\n").arg(copy, it.key());
        QString out;
        if (ShellSeconds(AFile, QStringLiteral(".timer off\n.mode insert \"%1\"\nSELECT * FROM \"%2\" WHERE rowid > %3;\n").arg(copy, it.key()).arg(from), &out) < 0)
            return -1;
        inserts += out;
        ARows += static_cast<int>(out.count(QStringLiteral("INSERT INTO")));
    }
    return ShellSeconds(AFile, QStringLiteral(".timer off\n") + create + QStringLiteral(".timer on\nBEGIN;\n") + inserts + QStringLiteral("COMMIT;\n"));
}

inline double BenchMs(const QElapsedTimer& ATimer)
{
    return ATimer.nsecsElapsed() / 1e6;
}

// The shell's .import of the CSV file ACsv (fields separated by ASeparator) into ATable, as the wall time of
// the whole run; -1, recorded as a failed reference, when it did not start or ended with an error.
inline double ShellImportMs(const QString& ADatabase, const QString& ACsv, const QString& ATable, QChar ASeparator = u',')
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {ADatabase});
    if (!p.waitForStarted()) {
        FailBenchReference(QStringLiteral("sqlite3 did not start: ") + p.errorString());
        return -1;
    }
    p.write(QStringLiteral(".mode csv\n.separator %1\n.import '%2' %3\n").arg(ASeparator).arg(ACsv, ATable).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double ms = BenchMs(t);
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !err.isEmpty()) {
        FailBenchReference(QStringLiteral("sqlite3 .import ended with %1: %2").arg(p.exitCode()).arg(err.left(300)));
        return -1;
    }
    return ms;
}

// One line of figures: ours, the shell's and their ratio.
inline void PrintShellLine(const char* AWhat, double AOurs, double AShell)
{
    if (AShell > 0)
        std::printf("  %-44s %9.1f ms   sqlite3 %8.1f ms   ratio %5.1f\n", AWhat, AOurs, AShell, AOurs / AShell);
    else
        std::printf("  %-44s %9.1f ms   sqlite3 (not found)\n", AWhat, AOurs);
}
