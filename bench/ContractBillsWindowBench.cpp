// The bills and contracts windows on a large company: TfrmContractBills::LoadBills offscreen over a month of
// 5,000 bills and a year of 60,000, and TfrmCivilContracts::LoadContracts over 10,000 contracts, beside the
// sqlite3 shell reading the same rows.
// Usage: bench_contract_bills_window [bills per month=5000] [contracts=10000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "db/uDbParams.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/contracts/windows/uCivilContractsForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// 500 persons, AContracts mandates of 2025 spread over them, and APerMonth bills in every month of 2025
// spread over the contracts (a fresh book numbers everything from 1).
void FillBillsBook(TDbConnection& C, int ACompanyId, int AContracts, int APerMonth)
{
    // Fixed whatever the arguments are; the contract and bill loops both take the person id modulo
    // this number.
    const int persons = 500;
    C.StartTransaction();
    TDbQuery person(C, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) "
                                      "VALUES (:f, 'Anna', :n, :p, 'PL', 1)"));
    for (int i = 0; i < persons; ++i) {
        SetParamInt(person, QStringLiteral("f"), ACompanyId);
        SetParamText(person, QStringLiteral("n"), QStringLiteral("Nowak-%1").arg(i));
        // The LL suffix is needed because the eleven-digit base does not fit in 32 bits. Adding i
        // gives each person a different number.
        SetParamText(person, QStringLiteral("p"), QStringLiteral("%1").arg(80000000000LL + i, 11, 10, QLatin1Char('0')));
        person.ExecSQL();
    }
    TDbQuery contract(C, QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, "
                                        "przedmiot, sposob_wynagrodzenia, kwota) VALUES (:f, :o, 1, :n, :d, :d, 'Obsługa klientów', 1, 2500)"));
    for (int i = 0; i < AContracts; ++i) {
        SetParamInt(contract, QStringLiteral("f"), ACompanyId);
        // Contracts go round the persons: i = 499 belongs to person 500 and i = 500 to person 1
        // again.
        SetParamInt(contract, QStringLiteral("o"), i % persons + 1);
        SetParamText(contract, QStringLiteral("n"), QStringLiteral("UZ/%1/2025").arg(i + 1));
        // Days stop at 28 so that every month, February included, gets a valid date. For i = 30
        // this is 3 July. The one bound value fills both the signing and the starting date.
        SetParamDate(contract, QStringLiteral("d"), EncodeDate(2025, 1 + i % 12, 1 + i % 28));
        contract.ExecSQL();
    }
    // The fixed amounts are consistent with each other: 2500 - 244 - 37.5 - 61.25 - 194.1 - 213 =
    // 1750.15. The bills are written as finished rows, and nothing is calculated during the fill.
    TDbQuery bill(C, QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, brutto, "
                                    "emerytalna_ubezpieczony, rentowa_ubezpieczony, chorobowa, zdrowotna, podatek, do_wyplaty) "
                                    "VALUES (:f, :u, :o, :n, :d, 2500, 244, 37.5, 61.25, 194.1, 213, 1750.15)"));
    // Runs on across the months instead of restarting, so bill numbers stay unique in the year and
    // the contracts are used in turn.
    int number = 0;
    for (int month = 1; month <= 12; ++month)
        for (int i = 0; i < APerMonth; ++i) {
            // Uses the number before it is increased below. With 10,000 contracts and 5,000 bills
            // a month, January takes contracts 1 to 5000, February 5001 to 10000, and March starts
            // from 1 again.
            const int contractId = (number % AContracts) + 1;
            SetParamInt(bill, QStringLiteral("f"), ACompanyId);
            SetParamInt(bill, QStringLiteral("u"), contractId);
            // Repeats the rule of the contract loop, so the person on the bill is the one on its
            // contract: contract 501 gives (501 - 1) % 500 + 1 = 1. Changing one formula means
            // changing the other.
            SetParamInt(bill, QStringLiteral("o"), (contractId - 1) % persons + 1);
            SetParamText(bill, QStringLiteral("n"), QStringLiteral("R/%1/2025").arg(++number));
            SetParamDate(bill, QStringLiteral("d"), EncodeDate(2025, month, 1 + i % 28));
            bill.ExecSQL();
        }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to run before QApplication is constructed, since Qt picks the platform plugin there. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int perMonth = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int contracts = argc > 2 ? std::atoi(argv[2]) : 10000;
    // Outlives the connection and the windows declared after it, because locals are destroyed in
    // reverse order.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rachunki.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    RegisterCivilContractMigrations();
    const int companyId = OpenBenchBook(c, file);
    SignInBenchAdmin();
    TCivilContractRepository store(&c);
    store.CreateSchema();
    FillBillsBook(c, companyId, contracts, perMonth);
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d contracts, %d bills in each month of 2025\n", contracts, perMonth);

    TCivilContractAccess access;
    access.UserName = QStringLiteral("admin");
    access.Contracts = TUserPermissions{upView};
    const TCompany company = store.CompanyById(companyId);
    // Both windows are built once, outside the timing, and used for every round. Main never calls
    // show() on them, so what is measured is loading the lists.
    TfrmContractBills bills(nullptr, &store, company, access, EncodeDate(2025, 3, 20));
    TfrmCivilContracts list(nullptr, &store, company, access, EncodeDate(2025, 12, 31), {});

    // The period is half-open: the third placeholder is the first day after it. The deduction
    // query is limited by company only, not by period; the fill writes no deduction lines, so it
    // returns no rows here.
    const QString billSql = QStringLiteral(
        ".output /dev/null\nSELECT r.*, u.numer, u.rodzaj, w.nazwisko, w.imie FROM umowa_rachunek r JOIN umowa u ON u.id = r.id_umowa "
        "JOIN umowa_wykonawca w ON w.id = r.id_umowa_wykonawca WHERE r.id_firma = %1 AND r.data_wyplaty >= '%2' AND r.data_wyplaty < '%3' "
        "ORDER BY r.data_wyplaty DESC, r.id DESC;\n"
        "SELECT * FROM umowa_rachunek_potracenie WHERE id_umowa_rachunek IN (SELECT id FROM umowa_rachunek WHERE id_firma = %1);\n");
    // The first arg replaces every %1, in both statements, which leaves %2 and %3 for the two
    // dates.
    const QString monthSql = billSql.arg(companyId).arg(QStringLiteral("2025-03-01"), QStringLiteral("2025-04-01"));
    const QString yearSql = billSql.arg(companyId).arg(QStringLiteral("2025-01-01"), QStringLiteral("2026-01-01"));
    const QString contractSql = QStringLiteral(
        ".output /dev/null\nSELECT u.*, w.nazwisko, w.imie FROM umowa u JOIN umowa_wykonawca w ON w.id = u.id_umowa_wykonawca "
        "WHERE u.id_firma = %1 ORDER BY u.data_zawarcia DESC, u.id DESC;\n")
                                    .arg(companyId);

    // Ties a window load to the SQL the shell runs for comparison and to the number of rows the
    // load has to list.
    struct TCase {
        const char* Name;
        // Returns the number of rows listed, so the timed call also supplies the figure checked
        // afterwards.
        std::function<qsizetype()> Run;
        QString Sql;
        qsizetype Expected;
    };
    // The lambdas hold references to the windows, which therefore must live as long as this list.
    // Month 0 stands for the whole year, hence 12 times the monthly count: 60,000 by default.
    const std::vector<TCase> cases = {
        {"LoadBills, March 2025", [&] { bills.SetPeriod(2025, 3); return bills.Items().size(); }, monthSql, perMonth},
        {"LoadBills, the whole of 2025", [&] { bills.SetPeriod(2025, 0); return bills.Items().size(); }, yearSql, 12 * perMonth},
        {"LoadContracts, every contract", [&] { list.SetFilter(0, 0, 4); return list.Items().size(); }, contractSql, contracts},
    };
    std::printf("Medians of five (our program, then the sqlite3 shell on the same file):\n");
    bool complete = true;
    for (const TCase& item : cases) {
        std::vector<double> ours, shell;
        qsizetype listed = 0;
        for (int round = 0; round < 5; ++round) {
            // A new timer for each round, read before the shell starts, so neither measurement
            // includes the other.
            QElapsedTimer t;
            t.start();
            listed = item.Run();
            ours.push_back(BenchMs(t));
            shell.push_back(ShellSeconds(file, item.Sql) * 1000);
        }
        PrintShellLine(qPrintable(QStringLiteral("%1 (%2 rows)").arg(QString::fromUtf8(item.Name)).arg(listed)), BenchMedian(ours),
                       BenchMedian(shell));
        // Compares the count of the last round. A difference fails the run but does not stop it,
        // so the remaining cases are still measured and printed.
        if (listed != item.Expected) {
            std::printf("  NOT every row listed: %lld of %lld\n", static_cast<long long>(listed), static_cast<long long>(item.Expected));
            complete = false;
        }
    }
    return BenchExitCode(complete ? 0 : 1);
}
