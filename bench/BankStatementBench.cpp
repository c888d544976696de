// Bank statements: ParseMt940 of 100,000 generated operations (about 25 MB) beside sha256sum of the same
// bytes and beside an awk reader of the same fields, then twice the operations (the time must grow in
// proportion), with the memory the parse adds; and Import of them into SQLite beside the sqlite3 shell
// inserting the same rows in one transaction.
// Usage: bench_bank_statement [operations] [pause]
// pause: milliseconds to wait before each parse of the turns, so that the memory the last one freed is no longer
// fresh in the system (a virtual machine gives memory freed for a while back to its host).

#include "bench/BenchReference.h"
#include "bench/BenchAdmin.h"
#include "bench/BenchMedian.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uSessionUser.h"
#include "finance/statements/uBankStatementRepository.h"
#include "platform/data/DbConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Processor time of this thread, and of the waited-for children so far, in seconds: on a shared machine
// they tell the work apart from the waiting.
double BankBenchThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double BankBenchChildrenCpu()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs a reference tool with AInput on its standard input; gives its wall time in seconds and, in ACpu,
// the processor time it used.
double BankBenchRun(const QString& AProgram, const QStringList& AArgs, const QByteArray& AInput, QByteArray* AOutput = nullptr,
                    double* ACpu = nullptr)
{
    const double cpuBefore = BankBenchChildrenCpu();
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(AProgram, AArgs);
    p.write(AInput);
    p.closeWriteChannel();
    BenchProcessFinished(p, AProgram, 0, 600000);
    if (AOutput)
        *AOutput = p.readAllStandardOutput();
    if (ACpu)
        *ACpu = BankBenchChildrenCpu() - cpuBefore;
    return t.nsecsElapsed() / 1e9;
}

// One statement of AOperations operations with structured :86: fields, balanced.
QByteArray BankBenchStatement(int AOperations)
{
    QByteArray text;
    text.reserve(static_cast<qsizetype>(AOperations) * 260);
    text += ":20:BENCH/1\r\n:25:PL61109010140000071219812874\r\n:28C:1/1\r\n:60F:C250101PLN1000,00\r\n";
    qint64 closing = 100000; // grosze
    for (int i = 0; i < AOperations; ++i) {
        const int day = 1 + i % 28;
        const qint64 grosze = 100 + (i * 7919LL) % 500000;
        const bool debit = i % 3 == 0;
        closing += debit ? -grosze : grosze;
        text += QStringLiteral(":61:2501%1%2%3%4,%5N%6NONREF//B%7\r\n")
                    .arg(day, 2, 10, QLatin1Char('0'))
                    .arg(QStringLiteral("01%1").arg(day, 2, 10, QLatin1Char('0')))
                    .arg(debit ? QStringLiteral("D") : QStringLiteral("C"))
                    .arg(grosze / 100)
                    .arg(grosze % 100, 2, 10, QLatin1Char('0'))
                    .arg(debit ? QStringLiteral("TRF") : QStringLiteral("MSC"))
                    .arg(i, 10, 10, QLatin1Char('0'))
                    .toLatin1();
        text += QStringLiteral(":86:020~00PRZELEW~20Faktura FV/%1/2025 ~21zapłata za usługi~22/NIP/5260250274\r\n"
                               "~3010901014~310000071219812874~32Kontrahent %2 sp. z o.o.~33\r\n~29ul. Długa %3, 00-001 Warszawa\r\n")
                    .arg(i)
                    .arg(i % 977)
                    .arg(i % 200)
                    .toUtf8();
    }
    // Built by hand: a placeholder followed by the date's digits would read as %12.
    text += ":62F:" + QByteArray(closing < 0 ? "D" : "C") + "250128PLN" + QByteArray::number(std::llabs(closing) / 100) + ','
            + QString::number(std::llabs(closing) % 100).rightJustified(2, u'0').toLatin1() + "\r\n-\r\n";
    return text;
}

// Reads what ParseMt940 reads: each :61: line cut into date, mark, amount, type and references, and the
// :86: field joined over its continuation lines and split into its ~nn sub-fields.
const char* const BankBenchAwkReader = R"(
BEGIN { RS = "\r?\n" }
function flush() { if (details != "") { n = split(details, sub_, "~"); fields += n; details = "" } }
/^:61:/ { flush(); line = substr($0, 5); date = substr(line, 1, 6); mark = substr(line, 11, 1);
          match(line, /[0-9]+,[0-9]*/); amount = substr(line, RSTART, RLENGTH); ops++; in86 = 0; next }
/^:86:/ { details = substr($0, 5); in86 = 1; next }
/^:/ { flush(); in86 = 0; next }
in86 { details = details $0 }
END { flush(); print ops, fields }
)";

// Resident memory now and its peak so far, in MiB.
std::pair<double, double> BankBenchMemory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    double rss = 0, peak = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        }
    return {rss, peak};
}

QString BankBenchSqlText(const QString& AText)
{
    if (AText.isEmpty())
        return QStringLiteral("NULL");
    QString t = AText;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString BankBenchDate(TDateTime ADate)
{
    return ADate == 0 ? QStringLiteral("NULL") : u'\'' + DateTimeToDbText(ADate) + u'\'';
}

// The same rows as Import writes, as one transaction for the sqlite3 shell.
QByteArray BankBenchShellScript(const TBankStatement& AStatement, int ACompanyId)
{
    QString s;
    s.reserve(static_cast<qsizetype>(AStatement.Operations.size()) * 700);
    s += QStringLiteral("PRAGMA journal_mode=WAL;\nPRAGMA foreign_keys=ON;\nBEGIN IMMEDIATE;\n");
    s += QStringLiteral("INSERT INTO wyciag (id_firma, rachunek, referencja, numer, waluta, data_od, saldo_poczatkowe, data_do, saldo_koncowe, "
                        "plik, wczytal, data_wczytania) VALUES (%1, '%2', '%3', '%4', 'PLN', %5, %6, %7, %8, 'bench.sta', 'bench', "
                        "'2025-01-31 12:00:00.000');\n")
             .arg(ACompanyId)
             .arg(AStatement.Account, AStatement.Reference, AStatement.Number, BankBenchDate(AStatement.OpeningDate),
                  AStatement.OpeningBalance.ToPlainString(2), BankBenchDate(AStatement.ClosingDate), AStatement.ClosingBalance.ToPlainString(2));
    for (const TBankOperation& op : AStatement.Operations)
        s += QStringLiteral("INSERT INTO wyciag_operacja (id_wyciag, id_firma, klucz, data_waluty, data_ksiegowania, kwota, storno, kod, typ, "
                            "referencja, referencja_banku, tytul, kontrahent, adres, rachunek_kontrahenta, szczegoly, mpp, mpp_vat, mpp_nip, "
                            "mpp_faktura, stan) VALUES (1, %1, '%2', %3, %4, %5, 0, %6, %7, %8, %9, %10, %11, %12, %13, %14, 0, NULL, NULL, "
                            "NULL, 1);\n")
                 .arg(ACompanyId)
                 .arg(op.Key, BankBenchDate(op.ValueDate), BankBenchDate(op.BookingDate), op.Amount.ToPlainString(2), BankBenchSqlText(op.Code),
                      BankBenchSqlText(op.TransactionType), BankBenchSqlText(op.Reference), BankBenchSqlText(op.BankReference))
                 .arg(BankBenchSqlText(op.Title), BankBenchSqlText(op.CounterpartyName), BankBenchSqlText(op.CounterpartyAddress),
                      BankBenchSqlText(op.CounterpartyAccount), BankBenchSqlText(op.Details));
    s += QStringLiteral("COMMIT;\n");
    return s.toUtf8();
}

std::unique_ptr<TDbConnection> BankBenchOpen(const QString& AFile)
{
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    c->SetDatabase(AFile);
    c->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c->Open();
    return c;
}

// A database with the company and the statement tables, no statement yet.
int BankBenchPrepare(TDbConnection& AConnection)
{
    RegisterBankStatementMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(AConnection, QStringLiteral("Firmy"), error))
        std::printf("migration failed: %s\n", qPrintable(error));
    TCompanyRepository companies(&AConnection);
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = QStringLiteral("Bench");
    company.Name = QStringLiteral("Bench sp. z o.o.");
    company.Nip = QStringLiteral("5260250274");
    companies.Save(company);
    TBankStatementRepository(&AConnection, company.Id).CreateSchema();
    return company.Id;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int operations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int pause = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    SignInBenchAdmin(QStringLiteral("bench"));
    QTemporaryDir dir;

    const QByteArray bytes = BankBenchStatement(operations);
    const double megabytes = bytes.size() / 1e6;
    const QString file = dir.filePath(QStringLiteral("bench.sta"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    QElapsedTimer t;
    t.start();
    const QString text = DecodeStatementText(bytes);
    const double decode = t.nsecsElapsed() / 1e9;
    const auto [rssBefore, peakBefore] = BankBenchMemory();
    t.restart();
    double cpu = BankBenchThreadCpu();
    const TBankStatements statements = ParseMt940(text);
    const double parse = t.nsecsElapsed() / 1e9;
    const double parseCpu = BankBenchThreadCpu() - cpu;
    const double peakAfter = BankBenchMemory().second;
    QByteArray sum;
    const double sha = BankBenchRun(QStringLiteral("sha256sum"), {file}, {}, &sum);
    QByteArray awkOut;
    double awkCpu = 0;
    const double awk = BankBenchRun(QStringLiteral("awk"), {QString::fromLatin1(BankBenchAwkReader), file}, {}, &awkOut, &awkCpu);
    const TBankStatement& st = statements.front();
    std::printf("Statement file:             %.1f MB, %zu operations, balanced: %s\n", megabytes, st.Operations.size(),
                IsStatementBalanced(st) ? "yes" : "NO");
    std::printf("DecodeStatementText:        %8.3f s  (%.1f MB/s)\n", decode, megabytes / decode);
    std::printf("ParseMt940:                 %8.3f s  (%.1f MB/s)\n", parse, megabytes / parse);
    std::printf("sha256sum of the same file: %8.3f s  (%.1f MB/s, process included)\n", sha, megabytes / sha);
    std::printf("awk reader, same fields:    %8.3f s  (operations and sub-fields: %s, process included)\n", awk,
                awkOut.trimmed().constData());
    CheckBenchReference(awkOut.trimmed().split(' ').value(0).toLongLong() == static_cast<qint64>(st.Operations.size()),
                        QStringLiteral("awk counted other operations than ParseMt940"));
    std::printf("Ratio ParseMt940 / sha256sum: %.2f\n", parse / sha);
    std::printf("Ratio ParseMt940 / awk:       %.2f  (processor time: %.3f s against %.3f s, ratio %.2f)\n", parse / awk, parseCpu, awkCpu,
                awkCpu > 0 ? parseCpu / awkCpu : 0.0);
    // The peak may stand from before the parse: then the figure is an upper bound.
    std::printf("Memory the parse added:     at most %.1f MiB (file %.1f MiB; resident before %.1f MiB, peak before %.1f MiB)\n",
                std::max(0.0, peakAfter - rssBefore), bytes.size() / 1048576.0, rssBefore, peakBefore);
    {
        const QString twice = DecodeStatementText(BankBenchStatement(operations * 2));
        t.restart();
        cpu = BankBenchThreadCpu();
        // Timed without freeing what was read, as the first parse is.
        const TBankStatements read2 = ParseMt940(twice);
        const double parse2 = t.nsecsElapsed() / 1e9;
        const double parse2Cpu = BankBenchThreadCpu() - cpu;
        const std::size_t read = read2.front().Operations.size();
        std::printf("ParseMt940, %zu operations: %8.3f s  (%.2f times the time of half as many; processor time %.2f times)\n", read, parse2,
                    parse2 / parse, parse2Cpu / parseCpu);
        // One pair of parses on a shared machine gave ratios from 1.2 to 3.8: the two sizes are also read in
        // turns, each turn's pair giving a ratio, and the median of those ratios is the figure. Which size goes
        // first alternates, so that neither is always read after the other was freed. Each result is freed after
        // its timer.
        constexpr int turns = 9;
        std::vector<double> halves, wholes, ratios;
        for (int turn = 0; turn < turns; ++turn) {
            const auto timed = [&](const QString& AText) {
                if (pause > 0)
                    usleep(static_cast<useconds_t>(pause) * 1000);
                t.restart();
                const TBankStatements r = ParseMt940(AText);
                return t.nsecsElapsed() / 1e9;
            };
            double half = 0, whole = 0;
            if (turn % 2 == 0) {
                half = timed(text);
                whole = timed(twice);
            } else {
                whole = timed(twice);
                half = timed(text);
            }
            halves.push_back(half);
            wholes.push_back(whole);
            ratios.push_back(whole / half);
        }
        std::printf("ParseMt940 in %d turns%s:      %8.3f s and %.3f s in the median  (%zu operations: median of the turns' ratios %.2f, "
                    "ratio of the medians %.2f; the fresh pair above %.2f)\n",
                    turns, pause > 0 ? qPrintable(QStringLiteral(", %1 ms apart").arg(pause)) : "", BenchMedian(halves), BenchMedian(wholes), read, BenchMedian(ratios), BenchMedian(wholes) / BenchMedian(halves),
                    parse2 / parse);
    }

    const QString ours = dir.filePath(QStringLiteral("import.db"));
    int company = 0;
    double import = 0;
    TBankImportResult result;
    {
        auto c = BankBenchOpen(ours);
        company = BankBenchPrepare(*c);
        TBankStatementRepository store(c.get(), company);
        t.restart();
        result = store.Import(statements, file, QStringLiteral("bench"));
        import = t.nsecsElapsed() / 1e9;
    }
    const QString reference = dir.filePath(QStringLiteral("shell.db"));
    {
        auto c = BankBenchOpen(reference);
        BankBenchPrepare(*c);
    }
    const QByteArray script = BankBenchShellScript(st, company);
    const double shell = BankBenchRun(QStringLiteral("sqlite3"), {reference}, script);
    QByteArray count;
    BankBenchRun(QStringLiteral("sqlite3"), {reference, QStringLiteral("SELECT COUNT(*) FROM wyciag_operacja")}, {}, &count);
    std::printf("Import:                     %8.3f s  (%.0f operations/s) %s\n", import, result.Added / import,
                qPrintable(BankImportResultText(result)));
    std::printf("sqlite3 shell, same rows:   %8.3f s  (%s rows, one transaction, process included)\n", shell, count.trimmed().constData());
    std::printf("Ratio Import / sqlite3:     %.2f\n", import / shell);
    SetSessionUser(nullptr);
    return BenchExitCode();
}
