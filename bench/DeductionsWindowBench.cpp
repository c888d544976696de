// The deductions window's two lists: offscreen, a company of 2,000 employees with one title each and a year
// of deductions (12 approved payroll lists of all of them and three bills a month of every other one: 60,000
// history lines); ms of LoadTitles and LoadHistory beside the sqlite3 shell reading the same rows.
// Usage: bench_deductions_window [employees=2000]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "db/uCompanyRepository.h"
#include "payroll/additions/windows/uDeductionsForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>

#include <cstdio>
#include <cstdlib>

// Fills a payroll database with plain SQL in one transaction, then builds a single deductions
// window over it and times its two loads against the shell in three rounds. The lines counter
// follows each deduction inserted and later serves as the expected length of the history. The
// printed medians come last, after the row counts have been checked.
int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin when it is constructed. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi turns text that is not a number into 0, and the lower bound then raises it to 2.
    const int employees = argc > 1 ? std::max(2, std::atoi(argv[1])) : 2000;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    // Both callbacks ignore their index, so all the people get the same amount and the same date.
    const QList<qint32> persons = AddBenchEmployees(c, company, employees, [](int) { return Currency::FromInt(6000); },
                                                    [](int) { return EncodeDate(2020, 1, 1); });
    // Read back from the repository because the payroll items below need the id of each contract
    // as well as its person.
    const TEmploymentContracts contracts = store.Payroll.GetContracts(company, 0);

    // One transaction spans all the inserts. With 2000 people, each having one contract, that is
    // 123,012 rows, and a commit for each would dominate the run.
    c.StartTransaction();
    TDbQuery title(c, QStringLiteral("INSERT INTO potracenie (id_firma, id_umowa_wykonawca, rodzaj, wierzyciel, sygnatura, kwota_zadluzenia, "
                                     "data_od, kolejnosc, zakres, wersja) VALUES (:f, :o, 2, 'Komornik Sądowy Jan Wiśniewski', :s, 50000, "
                                     "'2024-01-01 00:00:00.000', 0, 3, 0)"));
    // Each list gets stan 2, the value the second sum of the reference query filters on, so all
    // the payroll deductions enter both sums.
    TDbQuery list(c, QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stopa_wypadkowa, stan, wersja) "
                                    "VALUES (:f, :n, 2025, :m, :d, 1.67, 2, 0)"));
    // The 700 in potracenia equals the single line that itemLine adds for the item, so the item
    // and its detail agree.
    TDbQuery item(c, QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca, brutto, do_wyplaty, "
                                    "potracenia) VALUES (:l, :u, :o, 6000, 3500, 700)"));
    TDbQuery itemLine(c, QStringLiteral("INSERT INTO lista_plac_potracenie (id_lista_plac_pozycja, id_potracenie, kwota) VALUES (:p, :t, 700)"));
    TDbQuery mandate(c, QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, "
                                       "przedmiot, sposob_wynagrodzenia, kwota) VALUES (:f, :o, 1, :n, '2025-01-02 00:00:00.000', "
                                       "'2025-01-02 00:00:00.000', 'Szkolenia', 1, 1000)"));
    TDbQuery bill(c, QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, stan) VALUES "
                                    "(:f, :u, :o, :n, :d, :s)"));
    TDbQuery billLine(c, QStringLiteral("INSERT INTO umowa_rachunek_potracenie (id_umowa_rachunek, id_potracenie, rodzaj, kwota) VALUES "
                                        "(:r, :t, 2, 250)"));
    // The same ids are kept in two ways: by position for the bills, which walk persons, and by
    // person id for the payroll items, which walk contracts. That way the order in which
    // GetContracts returns them does not matter.
    QList<qint32> titles;
    QHash<qint32, qint32> titleOf;
    for (int i = 0; i < persons.size(); ++i) {
        SetParamInt(title, QStringLiteral("f"), company);
        SetParamInt(title, QStringLiteral("o"), persons[i]);
        SetParamText(title, QStringLiteral("s"), QStringLiteral("KM %1/24").arg(i + 1));
        title.ExecSQL();
        // The id is taken right after its insert, because the next insert on this connection
        // replaces it.
        titles << qint32(c.LastInsertId());
        titleOf.insert(persons[i], titles.last());
    }
    int lines = 0;
    for (int month = 1; month <= 12; ++month) {
        SetParamInt(list, QStringLiteral("f"), company);
        SetParamText(list, QStringLiteral("n"), QStringLiteral("LP/%1/2025").arg(month));
        SetParamInt(list, QStringLiteral("m"), month);
        SetParamDate(list, QStringLiteral("d"), EncodeDate(2025, month, 10));
        list.ExecSQL();
        // Kept in a variable since the item inserts in the loop below change the last inserted id.
        const qint32 listId = qint32(c.LastInsertId());
        for (int i = 0; i < contracts.size(); ++i) {
            SetParamInt(item, QStringLiteral("l"), listId);
            SetParamInt(item, QStringLiteral("u"), contracts[i].Id);
            SetParamInt(item, QStringLiteral("o"), contracts[i].PersonId);
            item.ExecSQL();
            // At this point the last id is still that of the item; once itemLine has run it would
            // be the id of the line.
            SetParamInt(itemLine, QStringLiteral("p"), qint32(c.LastInsertId()));
            // A person missing from the hash would give 0 instead of an error, so each contract
            // must belong to one of the persons created above.
            SetParamInt(itemLine, QStringLiteral("t"), titleOf.value(contracts[i].PersonId));
            itemLine.ExecSQL();
            ++lines;
        }
    }
    // Steps over every second person, starting with the first: 2000 people give 1000 contracts of
    // this kind, and 5 people give 3.
    for (int i = 0; i < persons.size(); i += 2) {
        SetParamInt(mandate, QStringLiteral("f"), company);
        SetParamInt(mandate, QStringLiteral("o"), persons[i]);
        SetParamText(mandate, QStringLiteral("n"), QStringLiteral("UZ/%1/2025").arg(i + 1));
        mandate.ExecSQL();
        const qint32 mandateId = qint32(c.LastInsertId());
        // 36 bills are three for each of the twelve months.
        for (int b = 0; b < 36; ++b) {
            SetParamInt(bill, QStringLiteral("f"), company);
            SetParamInt(bill, QStringLiteral("u"), mandateId);
            SetParamInt(bill, QStringLiteral("o"), persons[i]);
            SetParamText(bill, QStringLiteral("n"), QStringLiteral("R/%1/%2/2025").arg(i + 1).arg(b + 1));
            // Three bills in a row share a month and fall on days 5, 12 and 19. For b = 7 that is
            // month 3, day 12; the last, b = 35, lands on 19 December.
            SetParamDate(bill, QStringLiteral("d"), EncodeDate(2025, b / 3 + 1, 5 + (b % 3) * 7));
            // Every fourth bill gets stan 1, which is 9 of the 36, so the filtered sum in the
            // reference query has rows to leave out.
            SetParamInt(bill, QStringLiteral("s"), b % 4 == 3 ? 1 : 2);
            bill.ExecSQL();
            SetParamInt(billLine, QStringLiteral("r"), qint32(c.LastInsertId()));
            SetParamInt(billLine, QStringLiteral("t"), titles[i]);
            billLine.ExecSQL();
            ++lines;
        }
    }
    // The shell is a separate process and sees committed rows only, so this has to precede the
    // measurements.
    c.Commit();

    TCompany companyRecord;
    store.Payroll.Companies().FindById(company, companyRecord);
    TPayrollAccess access;
    access.UserName = QStringLiteral("bench");
    access.Payrolls = {upView, upAdd, upEdit, upDelete};
    // The window is built once, outside the timed part, with a date later than the last deduction
    // inserted.
    TfrmDeductions form(nullptr, &store.Payroll, companyRecord, access, EncodeDate(2025, 12, 31));

    // The two sums differ by the stan filter. A person with bills has 12 * 700 + 36 * 250 = 17400
    // in the first and 12 * 700 + 27 * 250 = 15150 in the second. Output goes to /dev/null, so the
    // rows are still read and formatted but no time goes into showing them. The comparison holds
    // as long as this text reads the same rows as LoadTitles.
    const QString titlesRead =
        QStringLiteral(".output /dev/null\nSELECT t.*, w.nazwisko, w.imie, (SELECT COALESCE(SUM(d.kwota), 0) FROM lista_plac_potracenie d WHERE "
                       "d.id_potracenie = t.id) + (SELECT COALESCE(SUM(b.kwota), 0) FROM umowa_rachunek_potracenie b WHERE b.id_potracenie = "
                       "t.id), (SELECT COALESCE(SUM(d.kwota), 0) FROM lista_plac_potracenie d JOIN lista_plac_pozycja p ON p.id = "
                       "d.id_lista_plac_pozycja JOIN lista_plac l ON l.id = p.id_lista_plac WHERE d.id_potracenie = t.id AND l.stan = 2) + "
                       "(SELECT COALESCE(SUM(b.kwota), 0) FROM umowa_rachunek_potracenie b JOIN umowa_rachunek r ON r.id = "
                       "b.id_umowa_rachunek WHERE b.id_potracenie = t.id AND r.stan = 2) FROM potracenie t JOIN umowa_wykonawca w ON w.id = "
                       "t.id_umowa_wykonawca WHERE t.id_firma = %1 ORDER BY w.nazwisko, w.imie, t.rodzaj, t.kolejnosc, t.data_od, t.id;\n")
            .arg(company);
    // Payroll lines and bill lines come from two separate statements, each sorted by its own date,
    // and are not merged into one order. The single arg call fills both places marked %1.
    const QString historyRead =
        QStringLiteral(".output /dev/null\nSELECT d.id_potracenie, d.kwota, p.id, p.id_umowa_wykonawca, l.id, l.numer, l.rok, l.miesiac, "
                       "l.data_wyplaty, l.stan, t.rodzaj, t.wierzyciel, t.sygnatura, w.nazwisko, w.imie FROM lista_plac_potracenie d JOIN "
                       "potracenie t ON t.id = d.id_potracenie JOIN lista_plac_pozycja p ON p.id = d.id_lista_plac_pozycja JOIN lista_plac l "
                       "ON l.id = p.id_lista_plac JOIN umowa_wykonawca w ON w.id = p.id_umowa_wykonawca WHERE t.id_firma = %1 ORDER BY "
                       "l.data_wyplaty DESC, d.id DESC;\nSELECT b.id_potracenie, b.kwota, r.id, r.id_umowa_wykonawca, r.numer, "
                       "r.data_wyplaty, r.stan, t.rodzaj, t.wierzyciel, t.sygnatura, w.nazwisko, w.imie FROM umowa_rachunek_potracenie b "
                       "JOIN potracenie t ON t.id = b.id_potracenie JOIN umowa_rachunek r ON r.id = b.id_umowa_rachunek JOIN "
                       "umowa_wykonawca w ON w.id = r.id_umowa_wykonawca WHERE t.id_firma = %1 ORDER BY r.data_wyplaty DESC, b.id DESC;\n")
            .arg(company);
    std::vector<double> loadTitles, loadHistory, shellTitles, shellHistory;
    // Three rounds let the median drop one outlier: 90, 40 and 42 ms give 42, so a slow first read
    // does not decide the result.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        form.LoadTitles(0);
        loadTitles.push_back(BenchMs(t));
        t.restart();
        form.LoadHistory();
        loadHistory.push_back(BenchMs(t));
        // ShellSeconds returns seconds; the factor brings them to the milliseconds of the window's
        // own figures.
        shellTitles.push_back(ShellSeconds(store.File, titlesRead) * 1000);
        shellHistory.push_back(ShellSeconds(store.File, historyRead) * 1000);
    }
    // A load that lost rows would look fast, so the counts are compared with what was inserted.
    // For 2000 employees that means 2000 titles and 24000 + 36000 = 60000 history lines.
    CheckBenchReference(form.Items().size() == employees, QStringLiteral("%1 titles, not %2").arg(form.Items().size()).arg(employees));
    CheckBenchReference(form.History().size() == lines, QStringLiteral("%1 history lines, not %2").arg(form.History().size()).arg(lines));

    // The bills are what remains of lines after the twelve payroll items of each contract: 60000 -
    // 24000 = 36000.
    std::printf("titles: %d, history lines: %d (payroll items %d, bills %d)\n", int(form.Items().size()), int(form.History().size()),
                12 * int(contracts.size()), lines - 12 * int(contracts.size()));
    std::printf("Medians (our program, then the sqlite3 shell reading the same rows):\n");
    PrintShellLine("TfrmDeductions::LoadTitles", BenchMedian(loadTitles), BenchMedian(shellTitles));
    PrintShellLine("TfrmDeductions::LoadHistory", BenchMedian(loadHistory), BenchMedian(shellHistory));
    return BenchExitCode();
}
