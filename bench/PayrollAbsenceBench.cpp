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

    // The company's employees, the first of them the one with the history.
    const qint32 employee = AddBenchEmployees(c, company, contracts, [](int) { return Currency::FromInt(6000); },
                                              [](int i) { return EncodeDate(2015, 1, 1) + (i % 3000); })
                                .first();
    const qint32 employeeContract = payroll.GetContracts(company, employee).first().Id;

    c.StartTransaction();
    // 500 absences over 2015-2024, one a week: two-day sickness and one-day unpaid leave in turn.
    TDbQuery absence(c, QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, podstawa, urlop_rodzaj, "
                                       "inne_tytuly, zasilek_inne_tytuly, wersja, poprzedni_program) VALUES (:f, :o, :r, :od, :do, 0, 0, 0, 0, 0, 0)"));
    const TDateTime firstMonday = EncodeDate(2015, 1, 5);
    for (int i = 0; i < 500; ++i) {
        const bool sick = i % 2 == 0;
        const TDateTime from = firstMonday + 7.3 * i;
        const TDateTime day = DateOf(from);
        SetParamInt(absence, QStringLiteral("f"), company);
        SetParamInt(absence, QStringLiteral("o"), employee);
        SetParamInt(absence, QStringLiteral("r"), AbsenceKindToDb(sick ? TAbsenceKind::akSickness : TAbsenceKind::akUnpaidLeave));
        SetParamDate(absence, QStringLiteral("od"), day);
        SetParamDate(absence, QStringLiteral("do"), day + (sick ? 1 : 0));
        absence.ExecSQL();
    }
    c.Commit();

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
