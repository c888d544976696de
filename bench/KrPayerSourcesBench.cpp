// The payer's sources of the books: TKrContractBillSource::GetDocuments over a year of 60,000 approved bills
// (500 contractors, ten bills each a month) and TKrZusSource::GetDocuments over the twelve months of 2025
// with 1,000 employees on approved lists beside those contractors; medians of five runs in milliseconds
// beside the sqlite3 shell's own timing of reading the same bills and list items, and the ratios; and the
// CIT labour costs of that year (lists, bills and the payer's contributions of each month) beside the same read.
// Usage: bench_kr_payer_sources [employees=1000] [contractors=500]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "db/uDbParams.h"
#include "ledger/links/uKrContractBillSource.h"
#include "ledger/links/uKrLinkLaborCosts.h"
#include "ledger/links/uKrPayerSources.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// AContractors persons with one mandate each and ten approved bills of 1 000,00 a month of 2025, the
// contributions filled as the store computes them for a student-free mandate; in one transaction.
void AddBenchContractors(TDbConnection& C, int ACompany, int AContractors)
{
    // SQLite would otherwise commit after every INSERT, which for 60,000 bills would take far
    // longer than the inserts themselves.
    C.StartTransaction();
    TDbQuery person(C, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) VALUES (:f, 'Jan', :n, :p, 'PL', 1)"));
    TDbQuery contract(C, QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, przedmiot, "
                                        "sposob_wynagrodzenia, kwota) VALUES (:f, :o, 1, :n, '2025-01-01 00:00:00.000', '2025-01-01 00:00:00.000', "
                                        "'Usługi', 1, 1000)"));
    // The amounts agree with each other: 1000 less 97.60 and 15 leaves the health base 887.40, and
    // that less 79.87 and the tax of 85 leaves 722.53 to pay out. Change one and the others must
    // follow. The state 2 is the one that the reference query in main selects.
    TDbQuery bill(C, QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, okres_do, brutto, stan, "
                                    "tytul_ubezpieczenia, kod_tytulu, podstawa_emerytalna, podstawa_spoleczna, podstawa_zdrowotna, "
                                    "emerytalna_ubezpieczony, emerytalna_platnik, rentowa_ubezpieczony, rentowa_platnik, chorobowa, wypadkowa, fp, "
                                    "fgsp, zdrowotna, podatek, do_wyplaty) VALUES (:f, :u, :o, :n, :d, :t, 1000, 2, 2, '041100', 1000, 1000, "
                                    "887.40, 97.60, 97.60, 15, 65, 0, 16.70, 24.50, 1, 79.87, 85, 722.53)"));
    for (int i = 0; i < AContractors; ++i) {
        SetParamInt(person, QStringLiteral("f"), ACompany);
        SetParamText(person, QStringLiteral("n"), QStringLiteral("Zleceniobiorca%1").arg(i + 1));
        // The value does not fit in 32 bits, hence the LL. Adding i gives each contractor a
        // different number, from 90010100000 for the first to 90010100499 for the 500th.
        SetParamText(person, QStringLiteral("p"), QStringLiteral("%1").arg(90010100000LL + i, 11, 10, QLatin1Char('0')));
        person.ExecSQL();
        // The id has to be read before the next INSERT on this connection replaces it. The
        // contract needs it, and so does every bill below.
        const qint32 personId = qint32(C.LastInsertId());
        SetParamInt(contract, QStringLiteral("f"), ACompany);
        SetParamInt(contract, QStringLiteral("o"), personId);
        SetParamText(contract, QStringLiteral("n"), QStringLiteral("UZ/%1/2025").arg(i + 1));
        contract.ExecSQL();
        const qint32 contractId = qint32(C.LastInsertId());
        // Ten bills in each of twelve months make 120 for a contractor, the factor main uses for
        // its expected count. The days 1 + 2 * k run 1, 3, ... 19, so they exist in February too.
        for (int month = 1; month <= 12; ++month)
            for (int k = 0; k < 10; ++k) {
                SetParamInt(bill, QStringLiteral("f"), ACompany);
                SetParamInt(bill, QStringLiteral("u"), contractId);
                SetParamInt(bill, QStringLiteral("o"), personId);
                SetParamText(bill, QStringLiteral("n"), QStringLiteral("R/%1/%2/%3").arg(i + 1).arg(month).arg(k + 1));
                SetParamDate(bill, QStringLiteral("d"), EncodeDate(2025, month, 1 + 2 * k));
                SetParamDate(bill, QStringLiteral("t"), EncodeDate(2025, month, 1 + 2 * k));
                bill.ExecSQL();
            }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max raises that to 1, so the book has at
    // least one employee and one contractor.
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int contractors = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    TPayrollRepository& payroll = store.Payroll;
    QElapsedTimer setup;
    setup.start();
    // The amounts run from 4666 for i = 0 to 11659 for i = 999 and then repeat. The date,
    // 2024-01-01, lies before the first list of 2025.
    AddBenchEmployees(c, company, employees, [](int i) { return Currency::FromInt(4666 + 7 * (i % 1000)); },
                      [](int) { return EncodeDate(2024, 1, 1); });
    AddBenchContractors(c, company, contractors);
    // The list is saved before its Id is used to add employees and to approve it. Approval comes
    // last, once the employees are on the list.
    for (int month = 1; month <= 12; ++month) {
        TPayroll p = payroll.NewPayroll(company, 2025, month);
        payroll.SavePayroll(p, QStringLiteral("bench"));
        payroll.AddEmployees(p.Id, QStringLiteral("bench"));
        payroll.ApprovePayroll(p.Id, QStringLiteral("bench"));
    }
    // Run after all the rows are in, so that the planner's statistics describe the full book. They
    // are kept in the database file, so the sqlite3 shell plans with them as well.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    const int bills = contractors * 120;
    std::printf("book: %d employees on 12 approved lists, %d contractors with %d approved bills of 2025 (made in %.1f s)\n", employees,
                contractors, bills, double(setup.elapsed()) / 1000);

    // Dates are compared as text and may carry a time part, as in the contract INSERT above. An
    // upper bound of <= '2025-12-31' would drop "2025-12-31 00:00:00.000", so the bound is the
    // first day of the next year, excluded.
    const QString billsRead = QStringLiteral(
        "SELECT r.*, u.numer, u.rodzaj, w.nazwisko, w.imie FROM umowa_rachunek r JOIN umowa u ON u.id = r.id_umowa "
        "JOIN umowa_wykonawca w ON w.id = r.id_umowa_wykonawca WHERE r.id_firma = %1 AND r.stan = 2 "
        "AND r.data_wyplaty >= '2025-01-01' AND r.data_wyplaty < '2026-01-01' ORDER BY r.data_wyplaty, r.id;")
                                  .arg(company);
    // This script runs the bills query and then the list items, since the ZUS documents draw on
    // both. The arg call fills only the second literal; billsRead already has its company.
    const QString zusRead = billsRead + QStringLiteral(
        "SELECT p.* FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac WHERE l.id_firma = %1 AND l.stan = 2;")
                                            .arg(company);
    TKrContractBillSource billSource(&payroll.Persons());
    TKrZusSource zusSource(&payroll);
    TKrLaborCostSource laborSource(KrPayrollLaborCostReads(&payroll, &c));
    std::vector<double> billMs, zusMs, laborMs, billShell, zusShell;
    // These two outlive the loop because the last round's values are printed after it.
    TKrSourceDocuments dra;
    Currency payerContributions;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        const TKrSourceDocuments documents = billSource.GetDocuments(company, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        billMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // The count is checked once the time is taken, so a quick but incomplete read does not
        // pass as a good result and the check costs nothing in the measurement.
        CheckBenchReference(documents.size() == bills, QStringLiteral("%1 bill documents, not %2").arg(documents.size()).arg(bills));
        t.restart();
        dra = zusSource.GetDocuments(company, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        zusMs.push_back(double(t.nsecsElapsed()) / 1e6);
        CheckBenchReference(dra.size() == 12, QStringLiteral("%1 DRA documents, not 12").arg(dra.size()));
        t.restart();
        const TKrLaborCosts costs = laborSource.GetLaborCosts(company, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        laborMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // Reset in each round; otherwise the printed sum would be that of five years.
        payerContributions = Currency();
        int months = 0;
        for (const TKrLaborCost& cost : costs)
            if (cost.Kind == klcPayerContributions) {
                payerContributions += cost.Amount;
                ++months;
            }
        CheckBenchReference(months == 12, QStringLiteral("%1 months of payer contributions, not 12").arg(months));
        // The dot command must end with its own newline before the SQL starts. It discards the
        // rows, so showing them is not part of the shell's time. Seconds become milliseconds here
        // to match ours.
        const double b = ShellSeconds(store.File, QStringLiteral(".output /dev/null\n") + billsRead) * 1000;
        const double z = ShellSeconds(store.File, QStringLiteral(".output /dev/null\n") + zusRead) * 1000;
        // A negative time marks a failed shell run. The rounds stop there, and if it was the first
        // one, the table of medians is left out.
        if (b < 0 || z < 0)
            break;
        billShell.push_back(b);
        zusShell.push_back(z);
    }
    if (!billShell.empty()) {
        std::printf("Medians of five runs:\n");
        PrintPayrollBenchRow("bills GetDocuments (a year)", BenchMedian(billMs), BenchMedian(billShell));
        PrintPayrollBenchRow("ZUS GetDocuments (twelve months)", BenchMedian(zusMs), BenchMedian(zusShell));
        PrintPayrollBenchRow("CIT labour costs (a year)", BenchMedian(laborMs), BenchMedian(zusShell));
    }
    // last() needs a list that is not empty. The label of December holds only while GetDocuments
    // returns the months in order.
    if (!dra.isEmpty())
        std::printf("DRA 12/2025 to pay: %s\n",
                    qPrintable(TKrNamedValueArrayHelper::ValueOf(dra.last().Values, QStringLiteral("DO_ZAPLATY")).ToPlainString()));
    std::printf("payer contributions of 2025 in the labour costs: %s\n", qPrintable(payerContributions.ToPlainString()));
    return BenchExitCode();
}
