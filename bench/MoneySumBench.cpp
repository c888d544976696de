// Sums 2 million amounts of two decimals stored as REAL in SQLite: the exact SUM of our connections
// beside SQLite's built-in sum (the sqlite3 shell on the same file, and the C API without our functions).
// Usage: bench_money_sum [rows] [file]

#include "bench/BenchReference.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The sign is written apart from the digits, because -5 / 100 is 0 and would lose the minus. So -5
// gives "-0.05" and 123456 gives "1234.56"; the remainder is padded to two digits.
QString GroszeText(qint64 AGrosze)
{
    const qint64 a = AGrosze < 0 ? -AGrosze : AGrosze;
    return QStringLiteral("%1%2.%3").arg(AGrosze < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 2000000;
    QTemporaryDir dir;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("kwoty.db"));
    // A file named on the command line is deleted here, so never pass a database worth keeping.
    // Without this a second run on the same path would stop at CREATE TABLE, since kwota would
    // already exist.
    QFile::remove(file);

    TDbConnection db(QStringLiteral("SQLite"));
    db.SetDatabase(file);
    db.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    db.Open();
    db.ExecSQL(QStringLiteral("CREATE TABLE kwota (id INTEGER PRIMARY KEY, kwota DECIMAL(18,2) NOT NULL)"));

    // Amounts from -1 000.00 to 99 000.00 with two decimals, from a fixed sequence; the exact total in grosze.
    QElapsedTimer t;
    t.start();
    qint64 exactGrosze = 0;
    std::uint64_t state = 20260101;
    // One transaction spans all the inserts; without it SQLite would commit each row on its own,
    // and the writing would take far longer than the sums being measured.
    db.StartTransaction();
    TDbQuery ins(db, QStringLiteral("INSERT INTO kwota (kwota) VALUES (:kwota)"));
    for (qint64 i = 0; i < rows; ++i) {
        // The unsigned product wraps at 2^64, and the start value is fixed, so every run with the
        // same row count writes the same amounts.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The upper 31 bits are taken because the low bits of such a sequence repeat quickly. The
        // remainder is 0 to 10000000, and less 100000 it gives -100000 to 9900000 grosze.
        const qint64 grosze = static_cast<qint64>((state >> 33) % 10000001ULL) - 100000;
        exactGrosze += grosze;
        // One grosz is 100 raw units, so 12.34 is 1234 grosze and raw 123400. The total below is
        // scaled by the same factor and must stay in step with this line.
        ins.ParamByName(QStringLiteral("kwota")).SetAsCurrency(Currency::FromRaw(grosze * 100));
        ins.ExecSQL();
    }
    db.Commit();
    std::printf("Rows: %lld (written in %.2f s)\n", static_cast<long long>(rows), t.elapsed() / 1000.0);
    std::printf("Exact total (integer grosze):  %s\n", qPrintable(GroszeText(exactGrosze)));

    // Our exact SUM.
    t.restart();
    TDbQuery sum(db, QStringLiteral("SELECT SUM(kwota) FROM kwota"));
    sum.Open();
    // The clock is read before the value is fetched and formatted, so only the query itself
    // counts.
    const double ourSeconds = t.nsecsElapsed() / 1e9;
    const Currency ours = sum.Fields(0).AsCurrency();
    // Both sides are whole numbers and there is no tolerance: a difference of one grosz already
    // fails the check.
    const bool exact = ours == Currency::FromRaw(exactGrosze * 100);
    std::printf("Exact SUM of our connection:  %s   %.3f s   %s\n", qPrintable(ours.ToPlainString(2)), ourSeconds,
                exact ? "equal to the exact total" : "DIFFERS from the exact total");
    CheckBenchReference(exact, QStringLiteral("the exact SUM differs from the integer total"));
    sum.Close();
    // Our connection is closed before the C API and the shell open the same file, so neither
    // competes with it.
    db.Close();

    // Built-in sum through the C API, no functions of ours registered.
    sqlite3* raw = nullptr;
    // Read-only mode never creates a file. A fresh handle knows only the functions SQLite itself
    // brings, so SUM here is the built-in one.
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT SUM(kwota) FROM kwota", -1, &st, nullptr);
    // The statement is prepared before the clock starts. The single step scans the whole table,
    // because an aggregate has its one row only after the last input row.
    t.restart();
    sqlite3_step(st);
    // The column has to be read before the statement is finalized, which releases the row.
    const double builtin = sqlite3_column_double(st, 0);
    const double builtinSeconds = t.nsecsElapsed() / 1e9;
    sqlite3_finalize(st);
    sqlite3_close(raw);
    // 17 significant digits show a double in full, so even a tiny rounding error of the
    // floating-point sum stays visible.
    std::printf("Built-in sum (C API):          %.17g   %.3f s   off by %.17g\n", builtin, builtinSeconds,
                builtin - static_cast<double>(exactGrosze) / 100.0);

    // Built-in sum in the sqlite3 shell on the same file, its own timer.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        std::printf("sqlite3 shell: not installed\n");
        FailBenchReference(QStringLiteral("sqlite3 is not installed"));
        return BenchExitCode();
    }
    QProcess p;
    p.start(shell, {file});
    p.write(".timer on\nSELECT printf('%.17g', SUM(kwota)) FROM kwota;\n");
    // Closing the input ends the script, and the shell quits by itself; otherwise it would wait
    // for more commands.
    p.closeWriteChannel();
    BenchProcessFinished(p, QStringLiteral("sqlite3"));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // The sum is the first line of output, and the timer line follows it, hence the first line for
    // the value and a pattern for the time.
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    const QRegularExpression timerRe(QStringLiteral("Run Time: real ([0-9.]+)"));
    const auto m = timerRe.match(out);
    CheckBenchReference(m.hasMatch(), QStringLiteral("sqlite3 gave no timing"));
    std::printf("Built-in sum (sqlite3 shell):  %s   %s s\n", lines.isEmpty() ? "?" : qPrintable(lines.first().trimmed()),
                m.hasMatch() ? qPrintable(m.captured(1)) : "?");
    return BenchExitCode();
}
