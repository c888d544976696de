// The PPK reminders and month of a company of 500 employees with 40 months of payroll items (20,000 items,
// a deduction on each item of every tenth employee), and the history of the deductions over them: ms of
// PpkNotices, PpkMonth and GetDeductionHistory beside the sqlite3 shell reading the same items.
// Usage: bench_ppk_notices [employees=500] [months=40]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "db/uDbParams.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>
#include <cstdlib>

// Fills a temporary SQLite book with employees, one payroll list a month and an item for each
// employee on each list, then times three repository reads over it. Three vectors keep the ids of
// the persons, contracts and deduction titles under the same index, and the loop over the months
// uses them to build the items. After the commit each of three rounds runs the repository calls
// and then two shell queries on the same file. The counts of the last round are checked against
// the number of employees.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::atoi(argv[1]) : 500;
    const int months = argc > 2 ? std::atoi(argv[2]) : 40;
    // Outlives the connection declared below it, so the folder is removed after the connection
    // object is gone.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.db"));
    // Registered before the book is opened and the schema created, as neither could take account
    // of a migration added afterwards.
    RegisterCivilContractMigrations();
    RegisterPayrollMigrations();
    RegisterPayrollAdditionsMigrations();
    SignInBenchAdmin();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenBenchBook(c, file);
    TPayrollRepository payroll(&c, {}, {});
    payroll.CreateSchema();

    // Months from January 2022.
    const QDate firstMonth(2022, 1, 1);
    // All the rows go in as one transaction; with the defaults there are more than 20,000 inserts,
    // and SQLite would otherwise commit each of them separately.
    c.StartTransaction();
    c.ExecSQL(QStringLiteral("INSERT INTO ppk_ustawienia (id_firma, obowiazuje_od, instytucja, plik_format, pracodawca_dodatkowa, "
                             "przychod_pracodawcy, wersja) VALUES (%1, '2021-01-01 00:00:00.000', 'PFR TFI', 1, 0, 1, 0)")
                  .arg(company));
    TDbQuery person(c, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) VALUES (:f, 'Anna', :n, :p, 'PL', 1)"));
    TDbQuery contract(c, QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
                                        "stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia, wynagrodzenie, stawka_godzinowa, koszty, wersja) "
                                        "VALUES (:f, :o, :n, 3, :d, :d, 'Specjalista', 1, 1, 1, 5000, 0, 1, 0)"));
    TDbQuery member(c, QStringLiteral("INSERT INTO ppk_uczestnik (id_firma, id_umowa_wykonawca, data_od, wplata_podstawowa, wplata_dodatkowa, "
                                      "pracodawca_indywidualna, pracodawca_dodatkowa, wersja) VALUES (:f, :o, :d, 2, 0, 0, 0, 0)"));
    // The monthly amount of 500 is the same as the sum withheld on the items and in the deduction
    // rows below; change the three together.
    TDbQuery title(c, QStringLiteral("INSERT INTO potracenie (id_firma, id_umowa_wykonawca, rodzaj, wierzyciel, sygnatura, kwota_miesieczna, data_od, "
                                     "kolejnosc, zakres, wersja) VALUES (:f, :o, 1, 'Komornik', 'Km 1/22', 500, :d, 0, 1, 0)"));
    // Parallel by employee index: position i in each belongs to employee i. A title of 0 means
    // that the employee has none.
    std::vector<qint32> persons, contracts, titles;
    for (int i = 0; i < employees; ++i) {
        SetParamInt(person, QStringLiteral("f"), company);
        SetParamText(person, QStringLiteral("n"), QStringLiteral("Nazwisko%1").arg(i + 1));
        SetParamText(person, QStringLiteral("p"), QStringLiteral("%1").arg(85031500000LL + i, 11, 10, QLatin1Char('0')));
        person.ExecSQL();
        // Taken before the contract is inserted, since that insert changes LastInsertId.
        persons.push_back(c.LastInsertId());
        SetParamInt(contract, QStringLiteral("f"), company);
        SetParamInt(contract, QStringLiteral("o"), persons.back());
        SetParamText(contract, QStringLiteral("n"), QStringLiteral("UP/%1/2021").arg(i + 1));
        SetParamDate(contract, QStringLiteral("d"), EncodeDate(2021, 10, 1));
        contract.ExecSQL();
        contracts.push_back(c.LastInsertId());
        SetParamInt(member, QStringLiteral("f"), company);
        SetParamInt(member, QStringLiteral("o"), persons.back());
        SetParamDate(member, QStringLiteral("d"), EncodeDate(2022, 1, 1));
        member.ExecSQL();
        // A place is added for every employee, with or without a title, and overwritten below for
        // those who have one. Adding it only inside the condition would shift the indexes.
        titles.push_back(0);
        // Employees 0, 10, 20 and so on, which makes 50 of 500.
        if (i % 10 == 0) {
            SetParamInt(title, QStringLiteral("f"), company);
            SetParamInt(title, QStringLiteral("o"), persons.back());
            SetParamDate(title, QStringLiteral("d"), EncodeDate(2022, 1, 1));
            title.ExecSQL();
            titles.back() = c.LastInsertId();
        }
    }
    TDbQuery list(c, QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stopa_wypadkowa, stan, wersja) "
                                    "VALUES (:f, :n, :r, :m, :d, 1.67, 2, 0)"));
    // The amounts are fixed in the statement and only the deductions vary. The contributions 100
    // and 75 are 2% and 1.5% of the base of 5000.
    TDbQuery item(c, QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca, brutto, ppk_podstawa, "
                                    "ppk_pracownik, ppk_pracodawca, do_wyplaty, potracenia) VALUES (:l, :u, :o, 5000, 5000, 100, 75, 3638.19, :p)"));
    // With the defaults the book gets 50 x 40 = 2,000 of these rows.
    TDbQuery deduction(c, QStringLiteral("INSERT INTO lista_plac_potracenie (id_lista_plac_pozycja, id_potracenie, kwota) VALUES (:p, :t, 500)"));
    int itemCount = 0;
    for (int m = 0; m < months; ++m) {
        // addMonths carries over the year: m = 12 is January 2023 and m = 39, the last by default,
        // is April 2025.
        const QDate month = firstMonth.addMonths(m);
        SetParamInt(list, QStringLiteral("f"), company);
        SetParamText(list, QStringLiteral("n"), QStringLiteral("LP/%1/%2").arg(month.month()).arg(month.year()));
        SetParamInt(list, QStringLiteral("r"), month.year());
        SetParamInt(list, QStringLiteral("m"), month.month());
        SetParamDate(list, QStringLiteral("d"), EncodeDate(month.year(), month.month(), 10));
        list.ExecSQL();
        // Kept for all the items of the month, because their inserts replace LastInsertId.
        const qint32 listId = c.LastInsertId();
        for (int i = 0; i < employees; ++i) {
            SetParamInt(item, QStringLiteral("l"), listId);
            SetParamInt(item, QStringLiteral("u"), contracts[size_t(i)]);
            SetParamInt(item, QStringLiteral("o"), persons[size_t(i)]);
            // Zero for an employee without a title, so the sum on the item agrees with its
            // deduction rows.
            SetParamCurrency(item, QStringLiteral("p"), titles[size_t(i)] ? Currency::FromInt(500) : Currency());
            item.ExecSQL();
            ++itemCount;
            if (titles[size_t(i)]) {
                // This is still the id of the item inserted above, as nothing else has been stored
                // since; it has to be bound before the deduction itself is run.
                SetParamInt(deduction, QStringLiteral("p"), c.LastInsertId());
                SetParamInt(deduction, QStringLiteral("t"), titles[size_t(i)]);
                deduction.ExecSQL();
            }
        }
    }
    // The shell reads the file from a separate process, so the rows must be committed before the
    // first round.
    c.Commit();

    // Today is two months after the last one: the employer's contributions of the last month became income
    // in the month after it, without a payout, for every employee.
    const QDate last = firstMonth.addMonths(months - 1);
    // Worked out through addMonths, so the end of a year is handled: 40 months end in April 2025
    // and give 15 June 2025, while 36 end in December 2024 and give 15 February 2025.
    const TDateTime today = EncodeDate(last.addMonths(2).year(), last.addMonths(2).month(), 15);
    // The dot command needs a line of its own, hence the line break before the select. There is no
    // condition on the month, so the items of all months are read; the result serves as the
    // reference for both PpkNotices and PpkMonth.
    const QString itemsRead = QStringLiteral(".output /dev/null\nSELECT p.*, l.numer, l.rok, l.miesiac, l.data_wyplaty, l.stan, w.nazwisko, w.imie "
                                             "FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac JOIN umowa_wykonawca w ON "
                                             "w.id = p.id_umowa_wykonawca WHERE l.id_firma = %1 ORDER BY p.id;\n")
                                  .arg(company);
    // Starts from the withheld rows and joins item, list, title and person to each, newest payout
    // first, as a history would show them.
    const QString historyRead = QStringLiteral(".output /dev/null\nSELECT d.id_potracenie, d.kwota, p.id, l.numer, l.data_wyplaty, t.rodzaj, "
                                               "w.nazwisko FROM lista_plac_potracenie d JOIN potracenie t ON t.id = d.id_potracenie JOIN "
                                               "lista_plac_pozycja p ON p.id = d.id_lista_plac_pozycja JOIN lista_plac l ON l.id = p.id_lista_plac "
                                               "JOIN umowa_wykonawca w ON w.id = p.id_umowa_wykonawca WHERE t.id_firma = %1 ORDER BY "
                                               "l.data_wyplaty DESC, d.id DESC;\n")
                                    .arg(company);
    std::vector<double> notices, monthMs, history, shellItems, shellHistory;
    int incomeNotices = 0, lines = 0, historyLines = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        const TPpkNotices n = payroll.PpkNotices(company, today);
        notices.push_back(BenchMs(t));
        // Counted after the time was taken. Only the income notices matter here; other kinds may
        // be in the list without upsetting the check.
        incomeNotices = int(std::count_if(n.begin(), n.end(), [](const TPpkNotice& N) { return N.Kind == TPpkNoticeKind::pnkIncome; }));
        t.restart();
        // Asks for the last month with a payroll list, not for the month of today, which has none.
        lines = int(payroll.PpkMonth(company, last.year(), last.month()).Lines.size());
        monthMs.push_back(BenchMs(t));
        t.restart();
        historyLines = int(payroll.GetDeductionHistory(company, 0).size());
        history.push_back(BenchMs(t));
        // Run after the three repository calls of the round, in milliseconds like them.
        shellItems.push_back(ShellSeconds(file, itemsRead) * 1000);
        shellHistory.push_back(ShellSeconds(file, historyRead) * 1000);
    }
    // Only the last month may give income notices: 500 for 500 employees, not one for each of the
    // 20,000 items.
    CheckBenchReference(incomeNotices == employees, QStringLiteral("%1 income notices, not %2").arg(incomeNotices).arg(employees));
    // Each employee has one item a month, so the month must have as many lines as there are
    // employees.
    CheckBenchReference(lines == employees, QStringLiteral("%1 lines of the last month, not %2").arg(lines).arg(employees));

    std::printf("employees: %d, months: %d, items: %d, deductions withheld: %d\n", employees, months, itemCount, historyLines);
    std::printf("Medians (our program, then the sqlite3 shell reading the same items):\n");
    PrintShellLine("PpkNotices (the company's items)", BenchMedian(notices), BenchMedian(shellItems));
    PrintShellLine("PpkMonth (the year's items)", BenchMedian(monthMs), BenchMedian(shellItems));
    // Set against its own query over the withheld rows, unlike the two lines above, which share
    // the one over the items.
    PrintShellLine("GetDeductionHistory (the withheld rows)", BenchMedian(history), BenchMedian(shellHistory));
    return BenchExitCode();
}
