// Bulk insert of amounts through TDbQuery beside the raw SQLite C API in the same run, on two files of the
// same schema, one transaction each. Checks afterwards that the exact SUM equals the integer total.
// Usage: bench_bulk_insert [rows]

#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kBulkSchema = "CREATE TABLE kwota (id INTEGER PRIMARY KEY AUTOINCREMENT, kwota DECIMAL(18,2) NOT NULL)";

// Amounts from -1 000.00 to 99 000.00 from a fixed sequence, in grosze.
struct TAmountSequence {
    std::uint64_t State = 20260101;
    qint64 Next()
    {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<qint64>((State >> 33) % 10000001ULL) - 100000;
    }
};

double InsertRaw(const QString& AFile, qint64 ARows)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(AFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    sqlite3_exec(db, kBulkSchema, nullptr, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO kwota (kwota) VALUES (?1)", -1, &st, nullptr);
    TAmountSequence seq;
    for (qint64 i = 0; i < ARows; ++i) {
        const qint64 grosze = seq.Next();
        sqlite3_bind_double(st, 1, static_cast<double>(grosze) / 100.0);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::printf("raw insert failed: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = t.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return seconds;
}

double InsertQuery(TDbConnection& ADb, qint64 ARows, qint64& AExactGrosze)
{
    ADb.ExecSQL(QString::fromLatin1(kBulkSchema));
    QElapsedTimer t;
    t.start();
    ADb.StartTransaction();
    TDbQuery ins(ADb, QStringLiteral("INSERT INTO kwota (kwota) VALUES (:kwota)"));
    TAmountSequence seq;
    AExactGrosze = 0;
    for (qint64 i = 0; i < ARows; ++i) {
        const qint64 grosze = seq.Next();
        AExactGrosze += grosze;
        ins.ParamByName(QStringLiteral("kwota")).SetAsCurrency(Currency::FromRaw(grosze * 100));
        ins.ExecSQL();
    }
    ADb.Commit();
    return t.nsecsElapsed() / 1e9;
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
    QTemporaryDir dir;

    const double rawSeconds = InsertRaw(dir.filePath(QStringLiteral("raw.db")), rows);

    TDbConnection db(QStringLiteral("SQLite"));
    db.SetDatabase(dir.filePath(QStringLiteral("query.db")));
    db.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    db.Open();
    qint64 exactGrosze = 0;
    const double querySeconds = InsertQuery(db, rows, exactGrosze);

    TDbQuery sum(db, QStringLiteral("SELECT SUM(kwota), COUNT(*) FROM kwota"));
    sum.Open();
    const Currency total = sum.Fields(0).AsCurrency();
    const bool sumEqual = total == Currency::FromRaw(exactGrosze * 100) && sum.Fields(1).AsInt64() == rows;

    std::printf("Rows:                      %lld\n", static_cast<long long>(rows));
    std::printf("Raw SQLite C API:          %.3f s  (%.0f rows/s)\n", rawSeconds, rows / rawSeconds);
    std::printf("TDbQuery:                  %.3f s  (%.0f rows/s)\n", querySeconds, rows / querySeconds);
    const double ratio = querySeconds / rawSeconds;
    std::printf("Ratio TDbQuery / C API:    %.2f  (limit 1.40: %s)\n", ratio, ratio <= 1.4 ? "met" : "NOT met");
    std::printf("Exact total (integer):     %s\n", qPrintable(GroszeText(exactGrosze)));
    std::printf("Exact SUM of the table:    %s  %s\n", qPrintable(total.ToPlainString(2)),
                sumEqual ? "equal to the integer total" : "DIFFERS from the integer total");
    return sumEqual ? 0 : 1;
}
