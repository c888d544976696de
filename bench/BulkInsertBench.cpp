// Bulk insert of amounts through TDbQuery beside the raw SQLite C API in the same run, on two files of the
// same schema, one transaction each. Checks afterwards that the exact SUM equals the integer total.
// The two take turns for a few rounds on fresh files and the best wall and processor times count, so that
// other work on a shared machine weighs on neither side.
// Usage: bench_bulk_insert [rows] [rounds]

#include "bench/BenchReference.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// Both sides create their table from this text, so they pay the same for AUTOINCREMENT and for the
// column's affinity. DECIMAL gives NUMERIC affinity in SQLite: a whole amount is stored as an
// integer, others as floating point.
const char* const kBulkSchema = "CREATE TABLE kwota (id INTEGER PRIMARY KEY AUTOINCREMENT, kwota DECIMAL(18,2) NOT NULL)";

// Amounts from -1 000.00 to 99 000.00 from a fixed sequence, in grosze.
struct TAmountSequence {
    // The fixed start makes each new instance repeat the same amounts, so both sides insert equal
    // rows in equal order.
    std::uint64_t State = 20260101;
    qint64 Next()
    {
        // Unsigned arithmetic wraps modulo 2^64, which the generator relies on.
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift drops the low bits, which repeat quickly in such a generator. The remainder is
        // 0 to 10,000,000; less 100,000 that is -100,000 to 9,900,000 grosze.
        return static_cast<qint64>((State >> 33) % 10000001ULL) - 100000;
    }
};

// Wall and processor (user + system) seconds of one insert.
struct TInsertTime {
    double Wall = 0;
    double Cpu = 0;
};

// Counts the processor time of all threads of this process since its start, so only the difference
// of two calls measures a piece of work.
double ProcessCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Starts measuring when constructed. Elapsed does not stop it and may be called again.
class TInsertTimer {
public:
    TInsertTimer() : FCpu(ProcessCpuSeconds()) { FWall.start(); }
    TInsertTime Elapsed() const { return {FWall.nsecsElapsed() / 1e9, ProcessCpuSeconds() - FCpu}; }

private:
    QElapsedTimer FWall;
    double FCpu;
};

// Gives the reference time. The file, its settings and the table are made before the timer starts;
// the transaction, the preparing of the statement and the commit are inside it, as in InsertQuery.
TInsertTime InsertRaw(const QString& AFile, qint64 ARows)
{
    sqlite3* db = nullptr;
    // NOMUTEX leaves out the locking of the connection, which is allowed because a single thread
    // uses it.
    sqlite3_open_v2(AFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    sqlite3_exec(db, kBulkSchema, nullptr, nullptr, nullptr);
    const TInsertTimer t;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO kwota (kwota) VALUES (?1)", -1, &st, nullptr);
    TAmountSequence seq;
    for (qint64 i = 0; i < ARows; ++i) {
        const qint64 grosze = seq.Next();
        // The amount is bound as a double: 12345 grosze become 123.45.
        sqlite3_bind_double(st, 1, static_cast<double>(grosze) / 100.0);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::printf("raw insert failed: %s\n", sqlite3_errmsg(db));
        // A statement that has been stepped must be reset before its next run. The binding stays
        // until the next row overwrites it.
        sqlite3_reset(st);
    }
    // An unfinalized statement would make sqlite3_close refuse to close the connection.
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Taken before closing, as the last connection to a WAL database writes the log back into the
    // file when it closes.
    const TInsertTime time = t.Elapsed();
    sqlite3_close(db);
    return time;
}

// Does the same work through TDbQuery and returns the integer total of the amounts in
// AExactGrosze, starting from zero on each call.
TInsertTime InsertQuery(TDbConnection& ADb, qint64 ARows, qint64& AExactGrosze)
{
    ADb.ExecSQL(QString::fromLatin1(kBulkSchema));
    const TInsertTimer t;
    ADb.StartTransaction();
    TDbQuery ins(ADb, QStringLiteral("INSERT INTO kwota (kwota) VALUES (:kwota)"));
    TAmountSequence seq;
    AExactGrosze = 0;
    for (qint64 i = 0; i < ARows; ++i) {
        const qint64 grosze = seq.Next();
        AExactGrosze += grosze;
        // A raw unit of Currency is a ten-thousandth, so grosze are multiplied by 100: 12345
        // grosze are raw 1,234,500, or 123.45.
        ins.ParamByName(QStringLiteral("kwota")).SetAsCurrency(Currency::FromRaw(grosze * 100));
        ins.ExecSQL();
    }
    ADb.Commit();
    return t.Elapsed();
}

QString GroszeText(qint64 AGrosze)
{
    return Currency::FromRaw(AGrosze * 100).ToPlainString(2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 2000000;
    // With no round at all the best times would stay at their starting values.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    // The starting values are far above any real time, so the first round replaces them.
    TInsertTime raw{1e9, 1e9}, query{1e9, 1e9};
    bool sumEqual = true;
    qint64 exactGrosze = 0;
    Currency total;
    for (int round = 0; round < rounds; ++round) {
        const QString rawFile = dir.filePath(QStringLiteral("raw%1.db").arg(round));
        const TInsertTime r = InsertRaw(rawFile, rows);
        QFile::remove(rawFile);
        const QString queryFile = dir.filePath(QStringLiteral("query%1.db").arg(round));
        TDbConnection db(QStringLiteral("SQLite"));
        db.SetDatabase(queryFile);
        db.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
        db.Open();
        const TInsertTime q = InsertQuery(db, rows, exactGrosze);
        // The check runs after the timer has been read, so it adds nothing to the measured time.
        TDbQuery sum(db, QStringLiteral("SELECT SUM(kwota), COUNT(*) FROM kwota"));
        sum.Open();
        total = sum.Fields(0).AsCurrency();
        // One wrong round keeps the result false to the end. The row count is checked too, as a
        // sum alone could hide lost rows.
        sumEqual = sumEqual && total == Currency::FromRaw(exactGrosze * 100) && sum.Fields(1).AsInt64() == rows;
        sum.Close();
        db.Close();
        QFile::remove(queryFile);
        std::printf("Round %d: C API %.3f s wall %.3f s CPU, TDbQuery %.3f s wall %.3f s CPU\n", round + 1, r.Wall, r.Cpu, q.Wall, q.Cpu);
        // Wall and processor minimums are taken separately and may come from different rounds.
        raw = {std::min(raw.Wall, r.Wall), std::min(raw.Cpu, r.Cpu)};
        query = {std::min(query.Wall, q.Wall), std::min(query.Cpu, q.Cpu)};
    }

    std::printf("Rows:                      %lld, best of %d rounds\n", static_cast<long long>(rows), rounds);
    std::printf("Raw SQLite C API:          %.3f s wall  %.3f s CPU  (%.0f rows/s)\n", raw.Wall, raw.Cpu, rows / raw.Wall);
    std::printf("TDbQuery:                  %.3f s wall  %.3f s CPU  (%.0f rows/s)\n", query.Wall, query.Cpu, rows / query.Wall);
    const double wallRatio = query.Wall / raw.Wall;
    const double cpuRatio = query.Cpu / raw.Cpu;
    std::printf("Ratio TDbQuery / C API:    %.2f wall  %.2f CPU  (limit 1.40: %s)\n", wallRatio, cpuRatio,
                std::max(wallRatio, cpuRatio) <= 1.4 ? "met" : "NOT met");
    std::printf("Exact total (integer):     %s\n", qPrintable(GroszeText(exactGrosze)));
    std::printf("Exact SUM of the table:    %s  %s\n", qPrintable(total.ToPlainString(2)),
                sumEqual ? "equal to the integer total" : "DIFFERS from the integer total");
    // A wrong sum ends the run with 1 before the speed goal is looked at.
    if (!sumEqual)
        return 1;
    // The worse of the two ratios has to meet the limit: 1.20 wall with 1.50 CPU misses it.
    CheckBenchGoal(std::max(wallRatio, cpuRatio) <= 1.4,
                   QStringLiteral("TDbQuery takes %1 times the C API, over 1.40").arg(std::max(wallRatio, cpuRatio), 0, 'f', 2));
    return BenchExitCode();
}
