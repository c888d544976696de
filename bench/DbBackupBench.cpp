// Times the backup of a SQLite database into a ZIP copy (online backup API, deflate on every core, flush
// and read-back check) beside the references on the same file: `sqlite3 db ".backup x"` followed by
// `zip`, by `pigz` and by `zstd -T0` (the last two where installed). Then two restores in a row, with
// the time of each step, the size of each safety copy and whether a "-journal" was left.
// Size in MB from the first argument or QEV_BENCH_BACKUP_MB (default 500), so it can be run smaller.

#include "bench/BenchReference.h"
#include "db/backup/uDbFileBackup.h"
#include "db/uAppDataDirectory.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/zip/Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// The divisor is 2^20, the same unit main uses to turn its size argument into bytes, so a target
// of 524288000 bytes prints as 500.0.
double BackupBenchMb(qint64 ABytes)
{
    return static_cast<double>(ABytes) / 1048576.0;
}

// Rows like those of a journal: numbers, dates, names and descriptions that compress as real data does.
void BackupBenchFill(const QString& AFile, qint64 ATargetBytes)
{
    // The connection creates the file itself, because the temporary folder is still empty when
    // main calls this.
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(AFile);
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    c.ExecSQL(QStringLiteral("CREATE TABLE zapis (id INTEGER PRIMARY KEY, data TEXT, konto TEXT, kontrahent TEXT, "
                             "opis TEXT, kwota REAL, nr_dok TEXT)"));
    // Creating the index before the rows makes every insert maintain it, and its pages count
    // towards the target size and are part of what gets backed up.
    c.ExecSQL(QStringLiteral("CREATE INDEX zapis_konto ON zapis (konto, data)"));
    static const char* const names[] = {"Przedsiębiorstwo Handlowe Żuraw", "Biuro Rachunkowe Łąka", "Zakład Ślusarski",
                                        "Hurtownia Spożywcza Pszczółka", "Usługi Transportowe Gęś", "Apteka Pod Orłem"};
    // A fixed seed gives the same rows on every run, so timings of the same size can be compared.
    // It must not be zero: the xorshift steps below would then yield zero forever.
    quint32 x = 2463534242u;
    qint64 id = 0;
    // Asks SQLite for its page count instead of looking at the file, since with a write-ahead log
    // the newest pages may not be in the main file yet.
    auto size = [&] {
        TDbQuery n(c, QStringLiteral("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()"));
        n.Open();
        return n.Fields(0).AsInt64();
    };
    // The size is tested between batches, so the database ends at or above the target, by up to
    // one batch of 20000 rows.
    while (size() < ATargetBytes) {
        c.StartTransaction();
        TDbQuery q(c, QStringLiteral("INSERT INTO zapis (data, konto, kontrahent, opis, kwota, nr_dok) "
                                     "VALUES (:data, :konto, :kontrahent, :opis, :kwota, :nr)"));
        // The counter id runs on across batches, which keeps the descriptions and document numbers
        // distinct. The primary key is not set from it; SQLite assigns that.
        for (int i = 0; i < 20000; ++i, ++id) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // The remainders keep each date valid: months run from 1 to 12 and days stop at 28, so
            // February needs no special case. A remainder of 4 for the month gives "05".
            q.ParamByName("data").SetAsString(QStringLiteral("2024-%1-%2").arg(1 + x % 12, 2, 10, QLatin1Char('0')).arg(1 + (x >> 8) % 28, 2, 10, QLatin1Char('0')));
            q.ParamByName("konto").SetAsString(QStringLiteral("%1-%2").arg(200 + x % 700).arg((x >> 4) % 100));
            q.ParamByName("kontrahent").SetAsString(QString::fromUtf8(names[(x >> 3) % 6]));
            q.ParamByName("opis").SetAsString(QStringLiteral("Faktura VAT %1/%2/2024 za usługi i towary, pozycja %3")
                                                  .arg(x % 9973).arg((x >> 5) % 12 + 1).arg(id));
            // Amounts run from 0.00 to 99999.99, as the largest remainder is 9999999.
            q.ParamByName("kwota").SetAsFloat(static_cast<double>(x % 10000000) / 100.0);
            q.ParamByName("nr").SetAsString(QStringLiteral("FV/%1/%2").arg(id).arg(x % 97));
            q.ExecSQL();
        }
        // One commit for each 20000 rows spares the fill a disk sync on each insert.
        c.Commit();
    }
    c.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

double BackupBenchSeconds(const QElapsedTimer& ATimer)
{
    return static_cast<double>(ATimer.nsecsElapsed()) / 1e9;
}

// Seconds of one run of a tool, or -1 when it failed. AOutput, when given, receives its standard output.
double BackupBenchRun(const QString& AProgram, const QStringList& AArgs, const QString& AOutput = QString())
{
    QProcess p;
    // pigz and zstd are run with -c and write their archive to standard output. Sending it
    // straight to a file keeps it out of this process's memory and leaves a file whose size can be
    // printed.
    if (!AOutput.isEmpty())
        p.setStandardOutputFile(AOutput);
    // Started before the process, so the launch of the tool is part of its time.
    QElapsedTimer t;
    t.start();
    p.start(AProgram, AArgs);
    if (!BenchProcessFinished(p, AProgram))
        return -1;
    return BackupBenchSeconds(t);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The command line wins over the environment variable. Text that is not a number converts to 0
    // and, like a negative size, falls back to 500 below.
    qint64 mb = 500;
    if (argc > 1)
        mb = QString::fromLocal8Bit(argv[1]).toLongLong();
    else if (!qEnvironmentVariable("QEV_BENCH_BACKUP_MB").isEmpty())
        mb = qEnvironmentVariable("QEV_BENCH_BACKUP_MB").toLongLong();
    if (mb <= 0)
        mb = 500;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::printf("No temporary folder.\n");
        return 1;
    }
    // Set before the first backup or restore call, so that what goes to the common data folder
    // stays inside the temporary one. It is reset at the end of main.
    SetCommonAppDataFolder(dir.filePath("common"));
    const QString db = dir.filePath("firma.db");
    std::printf("Filling a SQLite database of %lld MB...\n", static_cast<long long>(mb));
    QElapsedTimer fill;
    fill.start();
    BackupBenchFill(db, mb * 1048576);
    std::printf("  %.1f MB in %.1f s; %d cores\n\n", BackupBenchMb(QFileInfo(db).size()),
                static_cast<double>(fill.elapsed()) / 1000.0, QThread::idealThreadCount());

    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQLite");
    p.Database = db;
    // The bench creates no "kopie" folder, so the backup itself has to make it.
    const QString zip = dir.filePath("kopie/firma_20240305_140709.zip");
    QElapsedTimer t;
    t.start();
    QString err;
    if (!TDbFileBackup::BackupSqliteFile(p, zip, err)) {
        std::printf("BackupSqliteFile failed: %s\n", qPrintable(err));
        return 1;
    }
    const double ours = BackupBenchSeconds(t);
    std::printf("%-44s %7.2f s   ZIP %7.1f MB\n", "BackupSqliteFile (image, deflate, fsync, CRC)", ours,
                BackupBenchMb(QFileInfo(zip).size()));

    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString zipTool = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // Missed targets are collected here instead of ending the run, so the later measurements are
    // still printed. Failed backups and restores return at once.
    int rc = 0;
    if (sqlite3.isEmpty() || zipTool.isEmpty()) {
        std::printf("Reference skipped: %s not installed (scripts/setup installs sqlite3 and zip).\n",
                    sqlite3.isEmpty() ? "sqlite3" : "zip");
    } else {
        const QString copy = dir.filePath("ref.db");
        // The dot command is one argument, and the inner quotes are for the shell's own parser,
        // which would otherwise split a path with spaces.
        const double b = BackupBenchRun(sqlite3, {db, QStringLiteral(".backup '%1'").arg(copy)});
        std::printf("%-44s %7.2f s\n", "  sqlite3 .backup alone", b);
        // Reads the copy made by the step before, so the two runs cannot be swapped. With -j the
        // entry is stored without its folder path.
        const double z = BackupBenchRun(zipTool, {QStringLiteral("-q"), QStringLiteral("-j"), dir.filePath("ref.zip"), copy});
        if (b >= 0 && z >= 0) {
            std::printf("%-44s %7.2f s   ZIP %7.1f MB   ours/ref %.2f\n", "sqlite3 .backup + zip", b + z,
                        BackupBenchMb(QFileInfo(dir.filePath("ref.zip")).size()), ours / (b + z));
            // The target is half the time of the zip route or less. With 4 s for .backup and 16 s
            // for zip the limit is 10 s, so 10.5 s sets the exit code. The pigz and zstd ratios
            // are printed without a limit.
            if (ours > 0.5 * (b + z))
                rc = 1;
        }
        struct {
            const char* Name;
            const char* Label;
            QStringList Args;
            const char* Out;
        } const others[] = {
            {"pigz", "sqlite3 .backup + pigz", {QStringLiteral("-6"), QStringLiteral("-c"), copy}, "ref.gz"},
            {"zstd", "sqlite3 .backup + zstd -T0", {QStringLiteral("-q"), QStringLiteral("-T0"), QStringLiteral("-c"), copy}, "ref.zst"},
        };
        for (const auto& o : others) {
            const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(o.Name));
            if (tool.isEmpty()) {
                std::printf("%-44s not installed\n", o.Label);
                continue;
            }
            // The time b of the single .backup run is added to each compressor's time, so the copy
            // is made once and must stay until these loops end.
            const double c = BackupBenchRun(tool, o.Args, dir.filePath(QString::fromLatin1(o.Out)));
            if (b >= 0 && c >= 0)
                std::printf("%-44s %7.2f s   out %7.1f MB   ours/ref %.2f\n", o.Label, b + c,
                            BackupBenchMb(QFileInfo(dir.filePath(QString::fromLatin1(o.Out))).size()), ours / (b + c));
        }
        // The writer alone on the reference image, on every core and on one.
        for (int threads : {0, 1}) {
            t.restart();
            TZipWriter w(dir.filePath("ours.zip"));
            w.SetThreadCount(threads);
            w.AddFile(QStringLiteral("firma.db"), copy);
            // Closing belongs to the measured time, because a ZIP is complete once its central
            // directory is written.
            w.Close();
            std::printf("  TZipWriter on the same image, %-13s %7.2f s\n", threads == 0 ? "every core:" : "one thread:",
                        BackupBenchSeconds(t));
        }
        // The reference image is about as large as the database; removing it frees that space
        // before the restores make their safety copies.
        QFile::remove(copy);
    }
    if (unzip.isEmpty()) {
        std::printf("unzip -t: not installed\n");
    } else {
        // An outside tool reads each entry and checks its CRC, so the archive is not judged by our
        // own reader alone. Any time that is not -1 means it passed.
        t.restart();
        const bool passed = BackupBenchRun(unzip, {QStringLiteral("-tq"), zip}) >= 0;
        std::printf("unzip -t of our archive: %s (%.2f s)\n", passed ? "passed" : "FAILED", BackupBenchSeconds(t));
        if (!passed)
            rc = 1;
    }

    std::printf("\nTwo restores in a row from the same copy:\n");
    // The second round starts from the database the first one put in place, and gets its own
    // folder, bezp2 after bezp1.
    for (int round = 1; round <= 2; ++round) {
        t.restart();
        // Each step's start, so the slow one shows.
        const TDbRestoreResult r = TDbFileBackup::RestoreSqliteFile(
            p, zip, dir.filePath(QStringLiteral("bezp%1").arg(round)), [&](const QString& AStep) {
                // The time counts from the start of the round. If one step prints 1.20 and the
                // next 3.70, the first took 2.50 s.
                std::printf("    %6.2f s  %s\n", BackupBenchSeconds(t), qPrintable(AStep.left(60)));
            });
        const double secs = BackupBenchSeconds(t);
        if (!r.Success) {
            std::printf("  restore %d FAILED: %s\n", round, qPrintable(r.Message));
            return 1;
        }
        // SQLite replays a leftover rollback journal when it next opens the database, which could
        // write old pages into the restored file. One found here therefore fails the bench, though
        // the next round still runs.
        const bool journal = QFileInfo::exists(db + QStringLiteral("-journal"));
        std::printf("  restore %d: %7.2f s   safety copy %7.1f MB   -journal left: %s\n", round, secs,
                    BackupBenchMb(QFileInfo(r.SafetyBackupFile).size()), journal ? "YES" : "no");
        if (journal)
            rc = 1;
    }
    SetCommonAppDataFolder(QString());
    return BenchExitCode(rc);
}
