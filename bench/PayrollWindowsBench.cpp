// The payroll windows on a large list: the payroll window loading a 1,000-item list, one recalculation of an
// item in the item window (one keystroke in its hours) for an employee with more than a year of approved
// items, and the payroll list printout of the list (read afresh and laid out as a document, then prepared and
// saved as PDF), beside the sqlite3 shell reading the same rows (the list's items with their persons, their
// pay components and their deductions; for the item, the employee's items and components).
// Usage: bench_payroll_windows [items=1000]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/windows/uPayrollPrint.h"
#include "payroll/windows/uPayrollsForm.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Fills a book, then times the printout first and the two windows second, each against a shell
// reading of the same database file.
int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already chosen or a display present is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least one employee, since persons.first() is taken below.
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;

    QElapsedTimer fill;
    fill.start();
    // Salaries go from 4,700 to 8,690 and hiring dates over 400 days, the last on 3 February 2025,
    // so everyone is already employed when the March list is made. Index 0 falls on 1 January
    // 2024, as the history below needs.
    const QList<qint32> persons = AddBenchEmployees(c, store.Company, employees, [](int i) { return Currency::FromInt(4700 + 10 * (i % 400)); },
                                                    [](int i) { return EncodeDate(2024, 1, 1) + (i % 400); });
    // The first employee, hired on 1 January 2024, has every month of 2024 and the first two of 2025 approved.
    const qint32 historyContract = store.Payroll.GetContracts(store.Company, persons.first()).first().Id;
    AddBenchApprovedMonths(store.Payroll, c, store.Company, historyContract, 14, 2024);
    TPayroll march = store.Payroll.NewPayroll(store.Company, 2025, 3);
    // Payment date and accident rate are set before saving, because AddEmployees gets just the
    // list's Id.
    march.PaymentDate = EncodeDate(2025, 4, 10);
    march.AccidentRate = Currency::FromString(QStringLiteral("1.67"));
    store.Payroll.SavePayroll(march, QStringLiteral("bench"));
    const int items = store.Payroll.AddEmployees(march.Id, QStringLiteral("bench"));
    // Gives SQLite's query planner statistics on the filled tables, so that it plans from their
    // real sizes.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d employees, list %s of %d items calculated; filled in %.1f s\n", employees, qPrintable(march.Number), items,
                fill.nsecsElapsed() / 1e9);

    // The joins and filter shared by the three larger queries below. Each query has to name
    // lista_plac_pozycja p for them to fit.
    const QString condition = QStringLiteral(" JOIN lista_plac l ON l.id = p.id_lista_plac JOIN umowa_o_prace u ON u.id = p.id_umowa_o_prace "
                                             "JOIN umowa_wykonawca w ON w.id = p.id_umowa_wykonawca WHERE p.id_lista_plac = %1")
                                  .arg(march.Id);
    // The first arg fills the list's id and the second puts the shared joins into all three %2
    // places. The output goes to /dev/null, so the shell still reads and formats the rows but no
    // terminal slows it.
    const QString sql = QStringLiteral(".output /dev/null\n"
                                       "SELECT * FROM lista_plac WHERE id = %1;\n"
                                       "SELECT p.*, l.numer, u.numer, w.nazwisko, w.imie FROM lista_plac_pozycja p%2 ORDER BY p.id;\n"
                                       "SELECT s.* FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja%2 "
                                       "ORDER BY s.id_lista_plac_pozycja, s.kolejnosc, s.id;\n"
                                       "SELECT d.*, t.rodzaj, t.wierzyciel, t.sygnatura FROM lista_plac_potracenie d JOIN potracenie t ON "
                                       "t.id = d.id_potracenie JOIN lista_plac_pozycja p ON p.id = d.id_lista_plac_pozycja%2 "
                                       "ORDER BY d.id_lista_plac_pozycja, d.id;\n")
                            .arg(march.Id)
                            .arg(condition);

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("lista.pdf"));
    std::vector<double> document, whole, shell;
    TPrintDocument d;
    int pages = 0;
    for (int round = 0; round < 5; ++round) {
        document.push_back(BenchTimedMs([&] { d = PayrollDocument(store.Payroll, march); }));
        // Adds the layout and the PDF to the time just measured for the document instead of
        // building it again. The page count is taken inside, as the report ends with the lambda.
        whole.push_back(document.back() + BenchTimedMs([&] {
            TPrintReport report;
            report.Prepare(d);
            report.ExportToPdf(pdf);
            pages = report.PageCount();
        }));
        shell.push_back(ShellSeconds(store.File, sql) * 1000);
    }
    // The order guards the indexing: the number of sections is tested before Sections[0] is
    // touched. The first totals row must name the number of employees in cell 2 and show an amount
    // other than zero in cell 11, so a printout with empty sums does not pass.
    const bool right = items == employees && d.Validate().isEmpty() && d.Sections.size() == 2 && d.Sections[0].Rows.size() == employees &&
                       d.Sections[0].Totals[0].Cells.value(2) == QStringLiteral("%1 prac.").arg(employees) &&
                       d.Sections[0].Totals[0].Cells.value(11) != PrintAmount(Currency()) && pages > 1 &&
                       QFileInfo(pdf).size() > 0;

    // The payroll window over the list, and the item window of the employee with the history.
    TPayrollAccess access;
    // The rights to view, add, edit and print are given outright, as no user signs in here.
    access.UserName = QStringLiteral("bench");
    access.Payrolls = {upView, upAdd, upEdit, upPrint};
    const TCompany company = store.Payroll.Persons().CompanyById(store.Company);
    // Neither window is shown, so the times below hold no first painting on a screen.
    TfrmPayroll window(nullptr, &store.Payroll, company, march, access);
    TPayrollItem historyItem;
    // Finds the item of the employee with fourteen approved months; the item window is opened on
    // that one, so its recalculation has a history behind it.
    for (const TPayrollItem& it : window.Items())
        if (it.PersonId == persons.first())
            historyItem = it;
    TfrmPayrollItem itemWindow(nullptr, &store.Payroll, march, historyItem, access);
    // One id fills all three places, as arg replaces each occurrence of the marker. The queries
    // read the person's contracts, the items from all lists and those items' components.
    const QString personSql = QStringLiteral(".output /dev/null\n"
                                             "SELECT * FROM umowa_o_prace WHERE id_umowa_wykonawca = %1;\n"
                                             "SELECT p.*, l.rok, l.miesiac, l.data_wyplaty, l.stan FROM lista_plac_pozycja p JOIN lista_plac l ON "
                                             "l.id = p.id_lista_plac WHERE p.id_umowa_wykonawca = %1 ORDER BY l.rok, l.miesiac, p.id;\n"
                                             "SELECT s.* FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja "
                                             "WHERE p.id_umowa_wykonawca = %1 ORDER BY s.id_lista_plac_pozycja, s.kolejnosc, s.id;\n")
                                  .arg(persons.first());
    std::vector<double> loadItems, keystroke, personShell;
    bool itemsRight = true;
    // itemsRight only ever goes from true to false, so one wrong round is enough to fail the run.
    for (int round = 0; round < 5; ++round) {
        loadItems.push_back(BenchTimedMs([&] { window.LoadItems(0); }));
        itemsRight = itemsRight && window.Items().size() == employees;
        const Currency before = itemWindow.CalcValue(QStringLiteral("Wynagrodzenie brutto")).value<Currency>();
        // The hours go from 1 to 5, a new value in each round, so the gross has to rise every
        // time. It is read straight after SetValue without running the event loop, which means the
        // recalculation has to be finished inside the measured call.
        keystroke.push_back(BenchTimedMs([&] { itemWindow.Overtime50Edit()->SetValue(double(round + 1)); }));
        itemsRight = itemsRight && itemWindow.StatusText().isEmpty() &&
                     itemWindow.CalcValue(QStringLiteral("Wynagrodzenie brutto")).value<Currency>() > before;
        personShell.push_back(ShellSeconds(store.File, personSql) * 1000);
    }

    std::printf("Medians of five (our program, then the sqlite3 shell on the same file):\n");
    // The list's shell time serves three lines: loading the window, the document, and the document
    // with its PDF. The keystroke is set against the smaller reading of one person.
    const double shellMs = BenchMedian(shell);
    PrintShellLine(qPrintable(QStringLiteral("TfrmPayroll::LoadItems, %1 items").arg(employees)), BenchMedian(loadItems), shellMs);
    PrintShellLine("TfrmPayrollItem, one keystroke's recalculation", BenchMedian(keystroke), BenchMedian(personShell));
    PrintShellLine(qPrintable(QStringLiteral("PayrollDocument, %1 items").arg(employees)), BenchMedian(document), shellMs);
    PrintShellLine(qPrintable(QStringLiteral("PayrollDocument and its PDF, %1 pages").arg(pages)),
                   BenchMedian(whole), shellMs);
    if (!itemsRight)
        std::printf("  the payroll window or the item's recalculation did not show the list's %d items and a higher gross\n", employees);
    // The section count is tested again here, since a printout without sections is one of the ways
    // to arrive at this line.
    if (!right)
        std::printf("  the printout has %d rows on %d pages, not the list's %d items\n",
                    d.Sections.isEmpty() ? 0 : static_cast<int>(d.Sections[0].Rows.size()), pages, employees);
    // A wrong printout or a wrong window hands 1 to BenchExitCode, however good the times are.
    return BenchExitCode(right && itemsRight ? 0 : 1);
}
