// Absence days of a person with ten years of history (500 absences, 120 approved items), one SaveAbsence on
// that history (two day pipelines and the guarded recalculation of a draft), and BenefitsPayer of a company
// with 2,000 employment contracts; each in ms (median of the runs) beside the sqlite3 shell reading the same
// rows, and the ratios.
// Usage: bench_payroll_absence [contracts=2000] [runs=5]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "db/uDbParams.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int contracts = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    TPayrollBenchStore store;
    const QString& file = store.File;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    TPayrollRepository& payroll = store.Payroll;

    const TBenchHistoryEmployee history = AddBenchHistoryEmployees(store, contracts);
    const qint32 employee = history.Person;
    const qint32 employeeContract = history.Contract;

    // 500 absences over 2015-2024, one a week.
    AddBenchAbsences(c, company, employee, 500, 7.3);

    // 120 approved months with the basic salary, then a draft March 2025.
    AddBenchApprovedMonths(payroll, c, company, employeeContract, 120);
    TPayroll march = payroll.NewPayroll(company, 2025, 3);
    payroll.SavePayroll(march, QStringLiteral("bench"));
    payroll.AddItem(march.Id, employeeContract, QStringLiteral("bench"));

    // The rows the day pipeline reads, through the shell.
    const QString readScript = QStringLiteral(
        "SELECT n.*, w.nazwisko, w.imie FROM nieobecnosc n JOIN umowa_wykonawca w ON w.id = n.id_umowa_wykonawca WHERE n.id_umowa_wykonawca = %1 ORDER BY n.data_od, n.id;\n"
        "SELECT p.*, l.numer, l.rok, l.miesiac, l.stan FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac JOIN umowa_o_prace u ON u.id = p.id_umowa_o_prace WHERE u.id_umowa_wykonawca = %1;\n"
        "SELECT s.* FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja JOIN umowa_o_prace u ON u.id = p.id_umowa_o_prace WHERE u.id_umowa_wykonawca = %1;\n"
        "SELECT * FROM umowa_o_prace WHERE id_umowa_wykonawca = %1;\n").arg(employee);
    const QString payerScript = QStringLiteral("SELECT * FROM umowa_o_prace WHERE id_firma = %1;\nSELECT * FROM umowa WHERE id_firma = %1;\n").arg(company);

    std::vector<double> daysMs, saveMs, payerMs, daysShell, payerShell;
    int dayCount = 0;
    TPayrollBenefitsPayer payer;
    for (int run = 0; run < runs; ++run) {
        daysMs.push_back(PayrollBenchMs([&] { dayCount = int(payroll.AbsenceDays(employee).size()); }));
        daysShell.push_back(ShellSeconds(file, readScript) * 1000);
        TAbsence a = NewAbsence(company, employee, TAbsenceKind::akSickness, EncodeDate(2025, 3, 10), EncodeDate(2025, 3, 12));
        saveMs.push_back(PayrollBenchMs([&] { payroll.SaveAbsence(a, QStringLiteral("bench")); }));
        payroll.DeleteAbsence(a.Id, QStringLiteral("bench"));
        payerMs.push_back(PayrollBenchMs([&] { payer = payroll.BenefitsPayer(company, 2025); }));
        payerShell.push_back(ShellSeconds(file, payerScript) * 1000);
    }
    CheckBenchReference(dayCount == 750, QStringLiteral("the history gives %1 absence days, not 750").arg(dayCount));
    CheckBenchReference(payer.PayerPays, QStringLiteral("the company of %1 employees should pay its benefits").arg(contracts));

    std::printf("absences: 500, approved items: 120, contracts: %d, runs: %d (medians)\n", contracts, runs);
    const double shellDays = BenchMedian(daysShell);
    PrintPayrollBenchRow("AbsenceDays (750 days)", BenchMedian(daysMs), shellDays);
    PrintPayrollBenchRow("SaveAbsence on that history", BenchMedian(saveMs), shellDays);
    PrintPayrollBenchRow("BenefitsPayer", BenchMedian(payerMs), BenchMedian(payerShell));
    std::printf("%s\n", qPrintable(payer.Text()));
    return BenchExitCode();
}
