// Import of a chart of accounts with its opening balance: the analysis of a generated JPK_KR of about
// 100 MB (time and peak memory, read streaming; first, so the peak is its own) beside xmllint --noout and
// --stream --noout, the analysis of a CSV of 50,000 accounts, and the import of 20,000 accounts beside the
// sqlite3 shell's .import of the same rows.
// Usage: bench_kr_import [csv-accounts] [import-accounts] [jpk-megabytes]

#include "bench/BenchReference.h"
#include "bench/BenchMedian.h"
#include "bench/KrBenchSupport.h"
#include "ledger/windows/uKrImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <sys/resource.h>

namespace {

double KrImportBenchSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

// Peak resident memory of this process so far, in MiB.
double KrImportBenchPeakMiB()
{
    // The kernel keeps the peak as a line such as "VmHWM: 204800 kB"; the first six characters are
    // the key, and 204800 / 1024 gives 200 MiB. The peak does not fall when memory is released, so
    // a later reading includes what came before. Where no such line is found the result is 0.
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Seconds of a child process, or -1 when it failed.
double KrImportBenchRun(const QString& AProgram, const QStringList& AArgs, const QString& AInput = QString())
{
    QProcess p;
    // The optional file becomes the child's standard input, which is how the sqlite3 shell gets
    // its script.
    if (!AInput.isEmpty())
        p.setStandardInputFile(AInput);
    // Output goes straight to the null device, so the child never waits for this process to read a
    // pipe.
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    // The clock starts before the process does, so the time of launching it is part of the result.
    t.start();
    p.start(AProgram, AArgs);
    if (!BenchProcessFinished(p, AProgram))
        return -1;
    return KrImportBenchSeconds(t);
}

// Accounts 401..., each with three analytic levels, and their opening balance against 860.
QByteArray KrImportBenchCsv(int AAccounts)
{
    QByteArray csv = "Numer;Nazwa;Rodzaj;BO Wn;BO Ma\n";
    // About 60 bytes a row are set aside at the start, so the array is not moved again and again
    // as it grows.
    csv.reserve(AAccounts * 60);
    long long total = 0;
    // Writes one account fewer than asked for, because the 860 row below completes the count. The
    // middle part of the number changes every thousand rows: i = 1234 gives 201-2-235. The
    // parents, such as 201-2, are not in the file and are left to the importer.
    for (int i = 0; i < AAccounts - 1; ++i) {
        const int amount = 100 + i % 997;
        total += amount;
        csv += QStringLiteral("201-%1-%2;Kontrahent numer %3;Rozrachunkowe;%4,00;\n")
                   .arg(i / 1000 + 1)
                   .arg(i % 1000 + 1)
                   .arg(i + 1)
                   .arg(amount)
                   .toUtf8();
    }
    // Puts the sum of the debits on the credit side, so that the opening balance is even. Three
    // accounts would give debits of 100 and 101 and a credit of 201 here.
    csv += QStringLiteral("860;Wynik finansowy;;;%1,00\n").arg(total).toUtf8();
    return csv;
}

// A JPK_KR with 5,000 ZOiS entries and journal entries up to about AMegabytes.
void KrImportBenchJpk(const QString& AFile, int AMegabytes)
{
    QFile f(AFile);
    f.open(QIODevice::WriteOnly);
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03091/\" "
            "xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/\"><Naglowek>"
            "<KodFormularza kodSystemowy=\"JPK_KR (1)\" wersjaSchemy=\"1-0\">JPK_KR</KodFormularza><WariantFormularza>1"
            "</WariantFormularza><CelZlozenia>1</CelZlozenia><DataWytworzeniaJPK>2026-01-10T10:00:00</DataWytworzeniaJPK>"
            "<DataOd>2025-01-01</DataOd><DataDo>2025-12-31</DataDo><DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>"
            "<KodUrzedu>1471</KodUrzedu></Naglowek>\n");
    const int zois = 5000;
    for (int i = 0; i < zois; ++i) {
        // The last entry is account 860, which carries the other side of the opening balance:
        // 4,999 accounts with 10.00 in debit against 49990.00 in credit.
        const bool last = i == zois - 1;
        f.write(QStringLiteral("<ZOiS typ=\"G\"><KodKonta>%1</KodKonta><OpisKonta>Konto numer %2</OpisKonta><TypKonta>Bilansowe"
                               "</TypKonta><KodZespolu>2</KodZespolu><OpisZespolu>Rozrachunki</OpisZespolu><KodKategorii>%3"
                               "</KodKategorii><OpisKategorii>Rozrachunki</OpisKategorii><BilansOtwarciaWinien>%4"
                               "</BilansOtwarciaWinien><BilansOtwarciaMa>%5</BilansOtwarciaMa><ObrotyWinien>0.00</ObrotyWinien>"
                               "<ObrotyMa>0.00</ObrotyMa><ObrotyWinienNarast>0.00</ObrotyWinienNarast><ObrotyMaNarast>0.00"
                               "</ObrotyMaNarast><SaldoWinien>0.00</SaldoWinien><SaldoMa>0.00</SaldoMa></ZOiS>\n")
                    .arg(last ? QStringLiteral("860") : QStringLiteral("202-%1").arg(i + 1))
                    .arg(i + 1)
                    .arg(last ? QStringLiteral("860") : QStringLiteral("202"))
                    .arg(last ? QStringLiteral("0.00") : QStringLiteral("10.00"))
                    .arg(last ? QStringLiteral("%1.00").arg((zois - 1) * 10) : QStringLiteral("0.00"))
                    .toUtf8());
    }
    // The cast comes before the multiplication because 2048 MB is already 2^31 bytes, more than an
    // int can hold.
    const qint64 target = static_cast<qint64>(AMegabytes) * 1024 * 1024;
    // The size is checked before each entry, so the file ends slightly above the target. If the
    // ZOiS part alone exceeds it, no journal entry is written.
    for (int n = 1; f.size() < target; ++n)
        f.write(QStringLiteral("<KontoZapis typ=\"G\"><LpZapisu>%1</LpZapisu><NrZapisu>PK/%1/2025</NrZapisu><KodKontaWinien>202-%2"
                               "</KodKontaWinien><KwotaWinien>123.45</KwotaWinien><OpisZapisuWinien>Zapłata za fakturę %1"
                               "</OpisZapisuWinien><KodKontaMa>130</KodKontaMa><KwotaMa>123.45</KwotaMa><OpisZapisuMa>Wyciąg"
                               " bankowy %1</OpisZapisuMa></KontoZapis>\n")
                    .arg(n)
                    .arg(n % (zois - 1) + 1)
                    .toUtf8());
    f.write("</JPK>\n");
}

} // namespace

// Runs three measurements whose order matters: the peak memory of the process only grows, so the
// JPK_KR analysis comes before the CSV and the imports. The importer for the two analyses works on
// one book, while the imports make a new book for each round.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int csvAccounts = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int importAccounts = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20000;
    const int jpkMegabytes = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 100;
    TKrBenchBook book(QStringLiteral("ksiegi.db"));
    const QTemporaryDir& dir = book.Dir;
    TKrRepository& repo = *book.Core;
    const TKrYear& year = book.Year;
    TKrImporter importer(&repo, year.Id);

    // 1. Analysis of a large JPK_KR, first: the peak memory printed is then its own: its journal is parsed, only the ZOiS is read.
    const QString jpk = dir.filePath(QStringLiteral("jpk_kr.xml"));
    KrImportBenchJpk(jpk, jpkMegabytes);
    const double megabytes = static_cast<double>(QFile(jpk).size()) / (1024.0 * 1024.0);
    // The references first: a child forked later would count this process's pages as its own.
    const double lint = KrImportBenchRun(QStringLiteral("xmllint"), {QStringLiteral("--noout"), jpk});
    const double stream = KrImportBenchRun(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), jpk});
    // RUSAGE_CHILDREN covers the children that have ended and been waited for, here the two
    // xmllint runs, and ru_maxrss is the peak of the largest one, not their sum. It must be read
    // before the sqlite3 processes start. Linux gives it in KiB, hence the division by 1024 when
    // it is printed.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    QElapsedTimer t;
    t.start();
    const TKrImportAnalysis xml = importer.AnalyzeFile(jpk);
    const double xmlSeconds = KrImportBenchSeconds(t);
    std::printf("AnalyzeFile of a JPK_KR of %.0f MB (%lld ZOiS rows, %s): %.3f s, peak memory %.0f MiB\n", megabytes,
                static_cast<long long>(xml.FileRowCount()), xml.Recognized() ? "recognised" : "NOT recognised", xmlSeconds,
                KrImportBenchPeakMiB());
    std::printf("xmllint --noout: %.3f s; xmllint --stream --noout: %.3f s; peak memory of the larger: %.0f MiB\n", lint, stream,
                static_cast<double>(children.ru_maxrss) / 1024.0);

    // 2. Analysis of a large CSV.
    const QString csvFile = dir.filePath(QStringLiteral("plan.csv"));
    {
        // The inner block closes the file, and so writes out its buffer, before the importer opens
        // it by name.
        QFile f(csvFile);
        f.open(QIODevice::WriteOnly);
        f.write(KrImportBenchCsv(csvAccounts));
    }
    t.restart();
    TKrImportAnalysis csv = importer.AnalyzeFile(csvFile);
    // The row count may exceed the accounts asked for, because it includes the generated parents.
    // The peak is still that of the whole process, so it cannot be lower than the one printed for
    // the JPK_KR.
    std::printf("AnalyzeFile of a CSV of %d accounts (%lld rows with generated parents): %.3f s, peak memory %.0f MiB\n", csvAccounts,
                static_cast<long long>(csv.Rows.size()), KrImportBenchSeconds(t), KrImportBenchPeakMiB());

    // 3. Import of the accounts beside the shell's .import of the same rows, alternating, each round into a new
    // book and a new reference file.
    const QByteArray importCsv = KrImportBenchCsv(importAccounts);
    const int rounds = 5;
    std::vector<double> imports, shells;
    qsizetype added = 0;
    QString script;
    for (int round = 0; round < rounds; ++round) {
        // A new book each round makes every import start from the same state; in a book already
        // filled, the accounts would be there and the work would be different.
        TKrBenchBook target(QStringLiteral("import.db"));
        TKrImporter into(target.Core.get(), target.Year.Id);
        const TKrImportAnalysis small = into.AnalyzeBytes(importCsv, QStringLiteral("import.csv"));
        // The analysis of the bytes is finished before the clock starts, so the time is that of
        // Import alone.
        t.restart();
        const TKrImportReport report = into.Import(small, QStringLiteral("bench"));
        imports.push_back(KrImportBenchSeconds(t));
        added = report.Added.size();
        // The reference script is made once, in the first round, from the accounts the importer
        // really added. Later rounds reuse it, and the making of it lies outside both timings.
        if (script.isEmpty()) {
            QByteArray rows;
            // Number and name go into one arg call, which fills both places in a single pass; a
            // percent sign with a digit in the number could not then be taken for the name's
            // place.
            for (const TKrAccount& a : report.Added)
                rows += QStringLiteral("%1,%2,\"%3\",%4\n").arg(a.YearId).arg(a.Number, a.Name).arg(KrAccountKindToDb(a.Kind)).toUtf8();
            const QString rowsFile = dir.filePath(QStringLiteral("konta.csv"));
            QFile f(rowsFile);
            f.open(QIODevice::WriteOnly);
            f.write(rows);
            // The rows must be on disk before the shell reads them. The script file is closed by
            // its destructor at the end of this block, also before the shell runs.
            f.close();
            script = dir.filePath(QStringLiteral("import.sql"));
            QFile s(script);
            s.open(QIODevice::WriteOnly);
            // The rows are loaded into konto_csv and then copied into konto, so that the reference
            // too assigns ids and maintains the unique index on year and number.
            s.write(QStringLiteral("CREATE TABLE konto(id INTEGER PRIMARY KEY AUTOINCREMENT, id_kr_rok INTEGER, numer TEXT, nazwa TEXT, "
                                   "rodzaj INTEGER, UNIQUE(id_kr_rok, numer));\n.mode csv\n.import --skip 0 %1 konto_csv\n"
                                   "INSERT INTO konto(id_kr_rok, numer, nazwa, rodzaj) SELECT * FROM konto_csv;\n")
                        .arg(rowsFile)
                        .toUtf8());
        }
        // Each round needs its own file, since CREATE TABLE would fail in one that already holds
        // the table.
        const QString reference = dir.filePath(QStringLiteral("odniesienie%1.db").arg(round));
        shells.push_back(KrImportBenchRun(QStringLiteral("sqlite3"), {reference}, script));
    }
    const double importSeconds = BenchMedian(imports);
    const double shell = BenchMedian(shells);
    // Iterators to the shortest and longest round, printed beside the median to show the spread.
    // At 20,000 accounts, a round of 2 s is 100 us an account.
    const auto [fastest, slowest] = std::minmax_element(imports.begin(), imports.end());
    // With no account added the figures per account are printed as 0.0 and not divided by zero. A
    // failed shell run was stored as -1, so a median that is not positive prints the ratio 0.0.
    std::printf("Import of %lld accounts with the opening balance analysis, median of %d rounds: %.3f s (%.1f us an account, "
                "rounds %.1f-%.1f us); sqlite3 .import of the same rows: %.3f s (ratio %.1f)\n",
                static_cast<long long>(added), rounds, importSeconds, added == 0 ? 0.0 : importSeconds * 1e6 / static_cast<double>(added),
                added == 0 ? 0.0 : *fastest * 1e6 / static_cast<double>(added), added == 0 ? 0.0 : *slowest * 1e6 / static_cast<double>(added),
                shell, shell > 0 ? importSeconds / shell : 0.0);

    return BenchExitCode();
}
