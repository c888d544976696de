// The Z-3 certificate of one absence of an employee with ten years of monthly approved items and 300
// absences, in a company of 5,000 employment contracts: BuildZ3ForAbsence, the builder's loading alone, and
// the sqlite3 shell running the selects the loading and the fill steps make; in ms (medians) and the ratios.
// Usage: bench_z3_builder [contracts=5000] [runs=5]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "db/uDbParams.h"
#include "payroll/hr/uZ3Certificate.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/print/uPrintDocument.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int contracts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    TPayrollRepository& payroll = store.Payroll;

    const TBenchHistoryEmployee history = AddBenchHistoryEmployees(store, contracts);
    const qint32 employee = history.Person;
    const qint32 employeeContract = history.Contract;

    // 300 absences over 2015-2024, about one in twelve days; then the care absence the certificate is for.
    AddBenchAbsences(c, company, employee, 300, 12.1);
    TDbQuery absence(c, QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, zaswiadczenie, "
                                       "podstawa, urlop_rodzaj, inne_tytuly, zasilek_inne_tytuly, wersja, poprzedni_program) VALUES "
                                       "(:f, :o, :r, '2025-03-10 00:00:00.000', '2025-03-14 00:00:00.000', 'ZA 1', 0, 0, 0, 0, 0, 0)"));
    SetParamInt(absence, QStringLiteral("f"), company);
    SetParamInt(absence, QStringLiteral("o"), employee);
    SetParamInt(absence, QStringLiteral("r"), AbsenceKindToDb(TAbsenceKind::akCare));
    absence.ExecSQL();
    const qint32 care = qint32(c.LastInsertId());

    // 122 approved months (01.2015-02.2025), 20 of 20 days; the month each item covers, which the pay table
    // reads, is a column of the calculation.
    const QList<qint32> items = AddBenchApprovedMonths(payroll, c, company, employeeContract, 122);
    c.StartTransaction();
    TDbQuery period(c, QStringLiteral("UPDATE lista_plac_pozycja SET okres_od = :od, okres_do = :do, dni_wymagane = 20, "
                                      "dni_przepracowane = 20 WHERE id = :id"));
    for (int m = 0; m < items.size(); ++m) {
        const QDate first(2015 + m / 12, m % 12 + 1, 1);
        SetParamDate(period, QStringLiteral("od"), DateTimeFromQDate(first));
        SetParamDate(period, QStringLiteral("do"), DateTimeFromQDate(first.addMonths(1).addDays(-1)));
        SetParamInt(period, QStringLiteral("id"), items.at(m));
        period.ExecSQL();
    }
    c.Commit();

    // What the loading reads, then what the fill steps read (the company's contracts, the person's civil
    // contracts and bills, the payer settings).
    const QString script = QStringLiteral(
        "SELECT * FROM umowa_wykonawca WHERE id = %1;\n"
        "SELECT * FROM firma WHERE id = %2;\n"
        "SELECT * FROM umowa_o_prace WHERE id_firma = %2 AND id_umowa_wykonawca = %1;\n"
        "SELECT * FROM umowa_o_prace_zmiana WHERE id_umowa_o_prace = %3 ORDER BY obowiazuje_od, id;\n"
        "SELECT n.*, w.nazwisko, w.imie FROM nieobecnosc n JOIN umowa_wykonawca w ON w.id = n.id_umowa_wykonawca WHERE n.id_firma = %2 AND n.id_umowa_wykonawca = %1 ORDER BY n.data_od, n.id;\n"
        "SELECT p.*, l.numer, l.rok, l.miesiac, l.stan FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac WHERE p.id_umowa_wykonawca = %1;\n"
        "SELECT s.* FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja WHERE p.id_umowa_wykonawca = %1;\n"
        "SELECT * FROM historia_wynagrodzen WHERE id_umowa_wykonawca = %1;\n"
        "SELECT * FROM umowa_o_prace WHERE id_firma = %2;\n"
        "SELECT * FROM umowa WHERE id_firma = %2 AND id_umowa_wykonawca = %1;\n"
        "SELECT * FROM umowa_platnik WHERE id_firma = %2;\n")
                               .arg(employee)
                               .arg(company)
                               .arg(employeeContract);

    std::vector<double> buildMs, createMs, shellMs;
    TZ3Certificate certificate;
    for (int run = 0; run < runs; ++run) {
        buildMs.push_back(PayrollBenchMs([&] { certificate = BuildZ3ForAbsence(&payroll, care, EncodeDate(2025, 3, 17)); }));
        createMs.push_back(PayrollBenchMs([&] { const TZ3Builder builder(&payroll, employee, EncodeDate(2025, 3, 17)); }));
        shellMs.push_back(ShellSeconds(store.File, script) * 1000);
    }
    CheckBenchReference(certificate.Months.size() == 12,
                        QStringLiteral("the certificate has %1 months in its table, not 12").arg(certificate.Months.size()));
    CheckBenchReference(certificate.InsuredCount == contracts,
                        QStringLiteral("%1 insured counted, not %2").arg(certificate.InsuredCount).arg(contracts));

    std::printf("Z-3 of a care absence: 300 absences, 122 approved items, %d contracts, runs: %d (medians)\n", contracts, runs);
    const double shell = BenchMedian(shellMs);
    PrintPayrollBenchRow("BuildZ3ForAbsence", BenchMedian(buildMs), shell);
    PrintPayrollBenchRow("TZ3Builder creation alone", BenchMedian(createMs), shell);
    std::printf("program base %s (%s), %d months, %d breaks\n", qPrintable(PrintAmount(certificate.ProgramBase)),
                qPrintable(certificate.ProgramBaseRule), int(certificate.Months.size()), int(certificate.Breaks.size()));
    return BenchExitCode();
}
