// RCA reports of a KEDU file read and imported into the wage history: ParseRcaReports of 24 reports with
// 2,000 insured each beside `xmllint --stream --noout` reading the same file, and ImportRca of the file for
// 2,000 employees (ms per stored month) beside the sqlite3 shell inserting the same rows in one transaction.
// The reading runs alternate with their reference; medians are compared.
// Usage: bench_rca_import [reports=24] [insured=2000]

#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchAdmin.h"
#include "bench/BenchShell.h"
#include "db/uDbParams.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/storage/uRcaReports.h"
#include "payroll/storage/uWageHistory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Eleven digits from the index alone, so index 5 gives 70000000005. KeduFile and the employee
// insert in main both call it, which gives insured i and employee i the same number; a change here
// reaches both.
QString BenchPesel(int AIndex)
{
    return QStringLiteral("%1").arg(70000000000LL + AIndex, 11, 10, QLatin1Char('0'));
}

// Writes the same insured people with the same amounts into each report, one report per month from
// January 2023. The file therefore holds AReports * AInsured entries, the count main checks for
// after both reading and import.
QByteArray KeduFile(int AReports, int AInsured)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KEDU xmlns=\"http://www.zus.pl/2024/KEDU_5_7\">\n";
    for (int r = 0; r < AReports; ++r) {
        // Twelve reports make a year: r = 13 gives 2024 and month 2, and the default 24 reports
        // end with December 2024.
        const int year = 2023 + r / 12;
        const int month = r % 12 + 1;
        out += QStringLiteral("<ZUSRCA><I><p1><p1>01</p1><p2>%1-%2</p2></p1></I>\n").arg(year).arg(month, 2, 10, QLatin1Char('0')).toUtf8();
        // Each arg call replaces all places of its number, so one amount fills three fields. It
        // runs from 4000 to 6999 and repeats after 3,000 insured.
        for (int i = 0; i < AInsured; ++i)
            out += QStringLiteral("<III id_bloku=\"%1\"><A><p1>Nazwisko%1</p1><p2>Imię</p2><p3>P</p3><p4>%2</p4></A><B><p1><p1>0110</p1><p2>0</p2>"
                                  "<p3>0</p3></p1><p3><p1>1</p1><p2>1</p2></p3><p4>%3.00</p4><p5>%3.00</p5></B><C><p1>%3.00</p1></C></III>\n")
                       .arg(i + 1)
                       .arg(BenchPesel(i))
                       .arg(4000 + i % 3000)
                       .toUtf8();
        out += "</ZUSRCA>\n";
    }
    return out + "</KEDU>\n";
}

} // namespace

// Two measurements share one generated file: first the reader alternating with xmllint, then a
// single import into a new book followed by the shell inserting the same rows.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int reports = argc > 1 ? std::atoi(argv[1]) : 24;
    const int insured = argc > 2 ? std::atoi(argv[2]) : 2000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kedu.xml"));
    const QByteArray text = KeduFile(reports, insured);
    {
        // The inner scope closes the file, so buffered bytes reach the disk before xmllint opens
        // it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return 2;
    }

    std::vector<double> parse, lint;
    int entries = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        // The reader gets the bytes already in memory, while the xmllint time also covers starting
        // the process and reading the file from disk.
        entries = int(ParseRcaReports(text, file).size());
        parse.push_back(double(t.nsecsElapsed()) / 1e6);
        QProcess p;
        t.restart();
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), QStringLiteral("--nonet"), file});
        // When xmllint does not finish, the loop stops after the reader's time has been stored. If
        // that happens in the first round, lint stays empty and the ratio line below is skipped,
        // but entries is set and can still be checked.
        if (!BenchProcessFinished(p, QStringLiteral("xmllint")))
            break;
        lint.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // With the defaults this expects 24 * 2,000 = 48,000 entries; a reader that skipped some would
    // look faster than it is.
    CheckBenchReference(entries == reports * insured, QStringLiteral("the reader found %1 entries, not %2").arg(entries).arg(reports * insured));
    std::printf("file: %d reports x %d insured, %.1f MiB\n", reports, insured, double(text.size()) / (1024 * 1024));
    if (!lint.empty())
        std::printf("ParseRcaReports %.1f ms, xmllint --stream %.1f ms, ratio %.2f\n", BenchMedian(parse), BenchMedian(lint),
                    BenchMedian(parse) / BenchMedian(lint));

    // The schemas are registered before the book is opened, as the inserts below need their
    // tables.
    RegisterCivilContractMigrations();
    RegisterPayrollMigrations();
    RegisterPayrollAdditionsMigrations();
    SignInBenchAdmin();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenBenchBook(c, dir.filePath(QStringLiteral("book.db")));
    c.StartTransaction();
    // The employees must be in the book before the import. Surname and PESEL are built just as in
    // KeduFile, so each insured person in the file has one employee here.
    TDbQuery person(c, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) VALUES (:f, 'Imię', :n, :p, 'PL', 1)"));
    for (int i = 0; i < insured; ++i) {
        SetParamInt(person, QStringLiteral("f"), company);
        SetParamText(person, QStringLiteral("n"), QStringLiteral("Nazwisko%1").arg(i + 1));
        SetParamText(person, QStringLiteral("p"), BenchPesel(i));
        person.ExecSQL();
    }
    c.Commit();
    TPayrollRepository payroll(&c, {}, {});
    TWageHistoryRepository history(&payroll);
    // Parsed again outside the timer, so the import time holds no XML reading.
    const TRcaMonths months = ParseRcaReports(text, file);
    // Taken after the employees are committed and right before the import. Together with the ids
    // read afterwards it marks out the rows the import added; taken earlier, it would count the
    // employees too and shellRows would no longer equal result.Added.
    const QMap<QString, qint64> before = MaxRowIds(c);
    QElapsedTimer t;
    t.start();
    const TWageHistoryImport result = history.ImportRca(company, months, QStringLiteral("bench"), 0);
    const double ms = BenchMs(t);
    CheckBenchReference(result.Added == reports * insured, QStringLiteral("the import added %1 months, not %2").arg(result.Added).arg(reports * insured));
    int shellRows = 0;
    // The time comes back in seconds and is turned into milliseconds to stand beside ms; shellRows
    // is filled by the call and checked next, so that both sides have stored the same number of
    // rows.
    const double shell = ShellInsertSeconds(dir.filePath(QStringLiteral("book.db")), before, MaxRowIds(c), shellRows) * 1000;
    CheckBenchReference(shellRows == result.Added, QStringLiteral("the shell inserted %1 rows, not %2").arg(shellRows).arg(result.Added));
    // The test on Added avoids dividing by zero when nothing was imported.
    std::printf("ImportRca %d months: %.3f ms a stored month\n", result.Added, result.Added ? ms / result.Added : 0.0);
    PrintShellLine("ImportRca beside the same rows' inserts", ms, shell);
    return BenchExitCode();
}
