// SaveNbpTables of 24 years of NBP table A (every publication day, 32 currencies: about 8,000 rates a
// year), timed per year into a growing store, beside the sqlite3 shell importing the same rows from CSV
// (.import into a staging table, then one INSERT OR IGNORE into an identical kurs_waluty) on a second file.
// Usage: bench_nbp_rates [first year] [last year] [currencies]

#include "bench/BenchReference.h"
#include "db/uDbMigrations.h"
#include "refdata/rates/uExchangeRateRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

// YearTables takes the index modulo 32, the length of this list; change both together.
const char* const NbpBenchCodes[] = {"AUD", "BGN", "BRL", "CAD", "CHF", "CLP", "CNY", "CZK", "DKK", "EUR", "GBP",
                                     "HKD", "HUF", "IDR", "ILS", "INR", "ISK", "JPY", "KRW", "MXN", "MYR", "NOK",
                                     "NZD", "PHP", "RON", "SEK", "SGD", "THB", "TRY", "UAH", "USD", "ZAR"};

// Builds one table per publication day of the year, numbered from 1 in date order, so the first of
// 2002 is "001/A/NBP/2002". The rates are computed, not real, and come out the same in every run.
TNbpTables YearTables(int AYear, int ACurrencies)
{
    TNbpTables tables;
    int no = 0;
    for (TDateTime day : NbpPublicationDays(EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31))) {
        TNbpTable t;
        t.TableNo = QStringLiteral("%1/A/NBP/%2").arg(++no, 3, 10, QLatin1Char('0')).arg(AYear);
        t.EffectiveDate = day;
        for (int c = 0; c < ACurrencies; ++c) {
            TExchangeRate r;
            // With more than 32 currencies the codes start again within the same table: index 32
            // is AUD a second time.
            r.CurrencyCode = QString::fromLatin1(NbpBenchCodes[c % 32]);
            // The rate differs by currency and moves a little with each table. EUR has index 9, so
            // in table 1 it is 0.5 + 3.33 + 0.0001234 = 3.8301234 before rounding.
            r.Rate = RoundExchangeRate(0.5 + c * 0.37 + no * 0.0001234);
            t.Rates.push_back(r);
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

// Writes one line per rate, with column names in the first line, from which .import names the
// columns of the staging table it creates. The person who entered the rate stays empty, as CSV has
// no NULL.
void WriteCsv(const QString& AFile, const TNbpTables& ATables)
{
    QFile f(AFile);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The stream is declared after the file and so destroyed first, which flushes its buffer while
    // the file is still open. The shell reads the file right after this function returns.
    QTextStream out(&f);
    out << "waluta,data_kursu,kurs,numer_tabeli,zrodlo,wprowadzil,data_wprowadzenia\n";
    const QString now = DateTimeToDbText(Now());
    for (const TNbpTable& t : ATables) {
        const QString day = DateTimeToDbText(t.EffectiveDate);
        // 17 significant digits carry a double through text unchanged, so the shell stores the
        // same rates as the repository.
        for (const TExchangeRate& r : t.Rates)
            out << r.CurrencyCode << ',' << day << ',' << QString::number(r.Rate, 'g', 17) << ',' << t.TableNo << ",1,," << now << '\n';
    }
}

// Returns the seconds for one CSV, the start of the process included, or -1 when the shell did not
// finish properly.
double ShellImportSeconds(const QString& ADbFile, const QString& ACsv)
{
    // The staging table is dropped at the end so that the next year's .import creates it anew;
    // into an existing table it would load the header line as data. NULLIF turns the empty text of
    // the CSV back into NULL, and OR IGNORE skips rows that break a unique key instead of stopping
    // the script.
    const QString script = QStringLiteral(".import --csv %1 staging\n"
                                          "BEGIN IMMEDIATE;\n"
                                          "INSERT OR IGNORE INTO kurs_waluty (waluta, data_kursu, kurs, numer_tabeli, zrodlo, wprowadzil, "
                                          "data_wprowadzenia) SELECT waluta, data_kursu, kurs, numer_tabeli, zrodlo, NULLIF(wprowadzil, ''), "
                                          "data_wprowadzenia FROM staging;\n"
                                          "COMMIT;\nDROP TABLE staging;\n")
                               .arg(ACsv);
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {ADbFile});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    if (!BenchProcessFinished(p, QStringLiteral("sqlite3")))
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

// Creates the file if needed and builds the schema through the repository, so both stores get the
// same kurs_waluty and the comparison is fair. The caller owns the open connection.
std::unique_ptr<TDbConnection> OpenStore(const QString& AFile)
{
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    c->SetDatabase(AFile);
    c->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c->Open();
    TExchangeRateRepository(c.get()).CreateSchema();
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int first = argc > 1 ? std::atoi(argv[1]) : 2002;
    const int last = argc > 2 ? std::atoi(argv[2]) : 2025;
    // Zero, a negative number or text that is no number becomes 1, so each table has at least one
    // rate.
    const int currencies = argc > 3 ? std::max(1, std::atoi(argv[3])) : 32;
    QTemporaryDir dir;
    const QString shellFile = dir.filePath(QStringLiteral("shell.db"));
    // Declared after the temporary directory and thus destroyed before it, so the database is
    // closed by the time its folder is removed.
    std::unique_ptr<TDbConnection> ours = OpenStore(dir.filePath(QStringLiteral("ours.db")));
    // Only the schema is wanted here: the connection is closed at once, and the shell then has
    // this file to itself.
    OpenStore(shellFile).reset();
    TExchangeRateRepository repository(ours.get());
    double oursTotal = 0, shellTotal = 0;
    qint64 rowsTotal = 0;
    std::printf("year   rates   SaveNbpTables [s]   sqlite3 .import [s]\n");
    // Both stores keep the earlier years, so each further year is measured against larger tables
    // and indexes.
    for (int year = first; year <= last; ++year) {
        const TNbpTables tables = YearTables(year, currencies);
        const QString csv = dir.filePath(QStringLiteral("%1.csv").arg(year));
        WriteCsv(csv, tables);
        // The clock starts after the tables are generated and the CSV is written, so neither side
        // is charged for preparing the data.
        QElapsedTimer timer;
        timer.start();
        const int saved = repository.SaveNbpTables(tables);
        const double oursSeconds = timer.nsecsElapsed() / 1e9;
        const double shellSeconds = ShellImportSeconds(shellFile, csv);
        std::printf("%d  %6d   %17.3f   %19.3f\n", year, saved, oursSeconds, shellSeconds);
        oursTotal += oursSeconds;
        shellTotal += shellSeconds;
        rowsTotal += saved;
    }
    std::printf("total %lld rates: SaveNbpTables %.3f s, sqlite3 shell %.3f s (process start included)\n",
                static_cast<long long>(rowsTotal), oursTotal, shellTotal);
    // Read back from our store, to be compared with the total of the saved counts above.
    std::printf("stored rows: %d\n", repository.RateCount());
    return BenchExitCode();
}
