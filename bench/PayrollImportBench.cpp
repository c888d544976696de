// The payroll import of a company moving in: an employee table of 2,000 persons with 6,000 history rows (an
// ended contract, the running one and a change of terms each), then a wage table of 24,000 months (twelve
// months of 2024 of each person, in two files of half the persons each, as a table holds at most 20,000
// rows); each checked and then saved, in ms beside the sqlite3 shell inserting the
// rows the save added, and the ratios.
// Usage: bench_payroll_import [persons=2000]

#include "bench/BenchAdmin.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/import/uPayrollImport.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Valid PESELs of people born in the 1980s, one for each index.
QString Pesel(int AIndex)
{
    // The ten digits are 8 and the year's last digit, a month, a day from 1 to 28 (so it exists in
    // every month) and the index's last four digits. Index 300 gives 80, 02, 21 and 0300. The
    // serial repeats after 10,000 people, but the year digit moves on at the same point, so the
    // numbers stay distinct up to index 99,999.
    const QString base = QStringLiteral("8%1%2%3").arg(AIndex / 10000 % 10).arg(1 + AIndex / 280 % 12, 2, 10, QLatin1Char('0'))
                             .arg(QStringLiteral("%1%2").arg(1 + AIndex % 28, 2, 10, QLatin1Char('0')).arg(AIndex % 10000, 4, 10, QLatin1Char('0')));
    // The check digit's weights, one for each of the ten digits before it; their order matters.
    static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += base[i].digitValue() * weights[i];
    // The check digit brings the weighted sum up to a multiple of ten. Index 300 sums to 58 and
    // gets 2, giving 80022103002; index 0 sums to 20, where the outer % 10 turns 10 into the
    // single digit 0.
    return base + QString::number((10 - sum % 10) % 10);
}

// Gives for each field of the kind, in the order of ForKind, the index of its column in AKeys. The
// position in the result is what ties a column to its field, so nothing may be skipped: a field
// whose key is not in AKeys gets -1 from indexOf.
TPayrollImportMapping Mapping(TPayrollImportKind AKind, const QStringList& AKeys)
{
    TPayrollImportMapping m;
    for (const TPayrollImportField& f : TPayrollImportFields::ForKind(AKind))
        m << int(AKeys.indexOf(f.Key));
    return m;
}

// Builds the table in memory as if read from a CSV, so no file reading enters the times. The keys
// become the heading row, and the numbers run beside the rows from 1: the heading is row 1 and the
// first data row is row 2.
TPayrollTableFile Table(const QStringList& AKeys, const QList<QStringList>& ARows)
{
    QList<QStringList> rows{AKeys};
    rows << ARows;
    QList<int> numbers;
    for (int i = 0; i < rows.size(); ++i)
        numbers << i + 1;
    return TPayrollTableFile::FromRows(rows, numbers, QStringLiteral("przejscie.csv"), QStringLiteral("CSV"));
}

} // namespace

// Employees are saved before the wage tables run, because a wage row names its person by PESEL
// alone. Each import is first run with saving off and then with it on, over the same table,
// mapping and settings.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi and so one person.
    const int persons = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    SignInBenchAdmin();
    TPayrollBenchStore store;
    TPayrollImporter importer(&store.Payroll);
    const TPayrollImportSettings settings{store.Company, EncodeDate(2025, 3, 1), false, QStringLiteral("/dane/przejscie.csv")};

    const QStringList employeeKeys{QStringLiteral("pesel"), QStringLiteral("nazwisko"), QStringLiteral("imie"), QStringLiteral("kod_pocztowy"),
                                   QStringLiteral("miejscowosc"), QStringLiteral("nr_domu"), QStringLiteral("wiersz"), QStringLiteral("od"),
                                   QStringLiteral("do"), QStringLiteral("stanowisko"), QStringLiteral("etat"), QStringLiteral("kwota")};
    QList<QStringList> employeeRows;
    for (int p = 0; p < persons; ++p) {
        const QString pesel = Pesel(p);
        // Three rows share a PESEL, and the first alone carries the name and address. Each row has
        // twelve cells in the order of employeeKeys, so the blanks hold the later cells in their
        // columns.
        employeeRows << QStringList{pesel, QStringLiteral("NAZWISKO%1").arg(p), QStringLiteral("ANNA"), QStringLiteral("00950"), QStringLiteral("Warszawa"),
                                    QStringLiteral("7"), QStringLiteral("umowa"), QStringLiteral("2018-01-01"), QStringLiteral("2019-12-31"),
                                    QStringLiteral("Księgowa"), QStringLiteral("1/1"), QStringLiteral("4000")}
                     << QStringList{pesel, {}, {}, {}, {}, {}, QStringLiteral("umowa"), QStringLiteral("2020-01-01"), {}, QStringLiteral("Księgowa"),
                                    QStringLiteral("3/4"), QStringLiteral("5000")}
                     << QStringList{pesel, {}, {}, {}, {}, {}, QStringLiteral("zmiana"), QStringLiteral("2023-01-01"), {}, {}, {}, QStringLiteral("6000")};
    }
    const TPayrollTableFile employees = Table(employeeKeys, employeeRows);
    const TPayrollImportMapping employeeMap = Mapping(pikEmployees, employeeKeys);

    const QStringList wageKeys{QStringLiteral("pesel"), QStringLiteral("okres"), QStringLiteral("stale"), QStringLiteral("zmienne"),
                               QStringLiteral("dni_pracy"), QStringLiteral("usprawiedliwione")};
    QList<QStringList> wageRows;
    for (int p = 0; p < persons; ++p)
        for (int m = 1; m <= 12; ++m)
            wageRows << QStringList{Pesel(p), QStringLiteral("2024-%1").arg(m, 2, 10, QLatin1Char('0')), QStringLiteral("6000"),
                                    QString::number(100 * m), QStringLiteral("21"), QString::number(m % 3)};
    // Splits between two persons, never within one's twelve months: 2,000 persons give 12,000 rows
    // in each table, three give 24 and 12. With one person the second table has just its heading.
    const qsizetype half = (persons + 1) / 2 * 12;
    const QList<TPayrollTableFile> wages{Table(wageKeys, wageRows.mid(0, half)), Table(wageKeys, wageRows.mid(half))};
    const TPayrollImportMapping wageMap = Mapping(pikWages, wageKeys);
    // Runs both wage tables and adds up their new months; the count is compared after the clock
    // has stopped. The check and the save must both find 12 months for each person, so the later
    // save also shows that the check did not use the months up.
    const auto runWages = [&](bool ASave) {
        int added = 0;
        const double ms = PayrollBenchMs([&] {
            for (const TPayrollTableFile& file : wages)
                added += importer.Run(pikWages, file, wageMap, settings, QStringLiteral("bench"), ASave).Count(piaNew);
        });
        CheckBenchReference(added == 12 * persons, QStringLiteral("%1 months new of %2").arg(added).arg(12 * persons));
        return ms;
    };

    TPayrollImportResult result;
    const double employeeCheck = PayrollBenchMs([&] { result = importer.Run(pikEmployees, employees, employeeMap, settings, QStringLiteral("bench"), false); });
    CheckBenchReference(result.Count(piaNew) == persons, QStringLiteral("the check plans %1 new persons: %2").arg(result.Count(piaNew)).arg(result.Text()));
    // Taken after the check and just before the save, so that the row ids before and after enclose
    // what the save wrote and nothing else.
    const QMap<QString, qint64> beforeEmployees = MaxRowIds(store.Connection);
    const double employeeSave = PayrollBenchMs([&] { result = importer.Run(pikEmployees, employees, employeeMap, settings, QStringLiteral("bench"), true); });
    CheckBenchReference(result.Count(piaNew) == persons, QStringLiteral("the save stores %1 new persons: %2").arg(result.Count(piaNew)).arg(result.Text()));
    int employeeShellRows = 0;
    // Seconds become milliseconds here, to stand beside PayrollBenchMs.
    const double employeeShell = ShellInsertSeconds(store.File, beforeEmployees, MaxRowIds(store.Connection), employeeShellRows) * 1000;

    const double wageCheck = runWages(false);
    // A fresh snapshot, as the one before the employees would count their rows among the wages.
    const QMap<QString, qint64> beforeWages = MaxRowIds(store.Connection);
    const double wageSave = runWages(true);
    int wageShellRows = 0;
    const double wageShell = ShellInsertSeconds(store.File, beforeWages, MaxRowIds(store.Connection), wageShellRows) * 1000;

    std::printf("persons: %d, history rows: %d, wage months: %d\n", persons, int(employeeRows.size()), int(wageRows.size()));
    // The check has no shell time of its own: it is set against the inserts of the save that
    // follows it, as is the wage check below.
    PrintPayrollBenchRow("employees: check", employeeCheck, employeeShell);
    PrintPayrollBenchRow("employees: save", employeeSave, employeeShell);
    PrintPayrollBenchRow("wages: check", wageCheck, wageShell);
    PrintPayrollBenchRow("wages: save", wageSave, wageShell);
    std::printf("rows the shell inserted: %d (employees), %d (wages)\n", employeeShellRows, wageShellRows);
    return BenchExitCode();
}
