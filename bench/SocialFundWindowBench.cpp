// The social fund window on a large company: LoadAll offscreen for 1,000 employees, 3,000 grants of the year,
// 5,000 income statements over six years and 500 entries, and the data review deleting the 2,000 statements of
// the two years gone by without benefits; each beside the sqlite3 shell reading or deleting the same rows.
// Usage: bench_social_fund_window [employees=1000]

#include "bench/AdditionsWindowBench.h"
#include "bench/BenchReference.h"
#include "payroll/additions/uSocialFundRepository.h"
#include "payroll/additions/windows/uSocialFundForm.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

// Fills a book for one fund year, opens the social fund window on it and measures two things:
// reloading all of its lists, and the review that deletes old income statements. The reload comes
// first and changes no rows, so it can be repeated; the review can be timed only once, because a
// second run would find nothing left to delete. The book is therefore copied between the two, and
// the shell deletes from the copy. Row counts known from the fill confirm that both steps handled
// the full data.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With at least four employees, each of the four skipped years, 2024 to 2027, occurs for
    // somebody.
    const int employees = argc > 1 ? std::max(4, std::atoi(argv[1])) : 1000;
    // The grants go round the list of persons three times, so each person has three in the year:
    // 3,000 for 1,000 employees, beside 500 entries.
    const int grants = 3 * employees, entries = employees / 2;
    // The window's year 2024: statements of 2022 and 2023 have no benefits and go; each person skips one of
    // 2024-2027, so six years hold five statements a person.
    const int year = 2024;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const int company = store.Company;

    QElapsedTimer fill;
    fill.start();
    // The latest start is 30 November 2021 (day 699), before the first statement of 15 January
    // 2022.
    const QList<qint32> persons =
        AddBenchEmployees(c, company, employees, [](int) { return Currency::FromInt(6000); }, [](int i) { return EncodeDate(2020, 1, 1) + i % 700; });
    TSocialFundRepository fund(&store.Payroll);
    TSocialFundYear fundYear;
    fund.FindYear(company, year, fundYear);
    fundYear.CreatesFund = true;
    fundYear.BaseWage = Currency::FromString(QStringLiteral("7848.60"));
    // Derived from the base wage set just above, so the two lines cannot change places.
    fundYear.WriteOffPerEmployee = SocialFundWriteOffPerFte(fundYear.BaseWage);
    fund.SaveYear(fundYear, QStringLiteral("bench"));
    TSocialBenefitType type = NewSocialBenefitType(company);
    type.Name = QStringLiteral("Wczasy pod gruszą");
    type.Thresholds = {{Currency::FromInt(2000), Currency::FromInt(800)}, {Currency(), Currency::FromInt(400)}};
    // Saved before the grants are inserted, because each of them stores type.Id.
    fund.SaveBenefitType(type, QStringLiteral("bench"));

    c.StartTransaction();
    TDbQuery entry(c, QStringLiteral("INSERT INTO zfss_zapis (id_firma, rok, rodzaj, data_zapisu, kwota) VALUES (:f, :r, :k, :d, :a)"));
    for (int i = 0; i < entries; ++i) {
        SetParamInt(entry, QStringLiteral("f"), company);
        SetParamInt(entry, QStringLiteral("r"), year);
        // Every fifth entry is an expense: 100 of 500, the other 400 being transfers.
        SetParamInt(entry, QStringLiteral("k"), SocialFundEntryKindToDb(i % 5 == 0 ? TSocialFundEntryKind::sfeExpense : TSocialFundEntryKind::sfeTransfer));
        // 2024 has 366 days, so the highest offset, 364, is 30 December and the date stays within
        // the year.
        SetParamDate(entry, QStringLiteral("d"), EncodeDate(year, 1, 1) + i % 365);
        SetParamCurrency(entry, QStringLiteral("a"), Currency::FromInt(100 + i % 50));
        entry.ExecSQL();
    }
    TDbQuery grant(c, QStringLiteral("INSERT INTO zfss_swiadczenie (id_firma, id_zfss_rodzaj, id_umowa_wykonawca, forma, kwota, data_przyznania, "
                                     "rok_wyplaty, miesiac_wyplaty) VALUES (:f, :t, :o, 1, :a, :d, :r, :m)"));
    for (int i = 0; i < grants; ++i) {
        const int month = i % 12 + 1;
        SetParamInt(grant, QStringLiteral("f"), company);
        SetParamInt(grant, QStringLiteral("t"), type.Id);
        SetParamInt(grant, QStringLiteral("o"), persons[i % persons.size()]);
        SetParamCurrency(grant, QStringLiteral("a"), Currency::FromInt(50 + i % 200));
        SetParamDate(grant, QStringLiteral("d"), EncodeDate(year, month, 1));
        // All grants are paid out in 2024. That leaves the statements of 2022 and 2023 without a
        // benefit of their own year, which the review looks for.
        SetParamInt(grant, QStringLiteral("r"), year);
        SetParamInt(grant, QStringLiteral("m"), month);
        grant.ExecSQL();
    }
    TDbQuery statement(c, QStringLiteral("INSERT INTO zfss_oswiadczenie (id_firma, id_umowa_wykonawca, rok, data_zlozenia, dochod_na_osobe, liczba_osob) "
                                         "VALUES (:f, :o, :r, :d, :a, 3)"));
    int statements = 0;
    for (int i = 0; i < employees; ++i)
        for (int y = 2022; y <= 2027; ++y) {
            // Person 0 skips 2024, person 5 skips 2025 and person 7 skips 2027. 2022 and 2023 are
            // never skipped, so everybody has both of the statements to be deleted.
            if (y == 2024 + i % 4)
                continue;
            SetParamInt(statement, QStringLiteral("f"), company);
            SetParamInt(statement, QStringLiteral("o"), persons[i]);
            SetParamInt(statement, QStringLiteral("r"), y);
            SetParamDate(statement, QStringLiteral("d"), EncodeDate(y, 1, 15));
            SetParamCurrency(statement, QStringLiteral("a"), Currency::FromInt(1000 + i % 3000));
            statement.ExecSQL();
            ++statements;
        }
    // Besides showing the rows to the shell, this closes the transaction that would make the
    // VACUUM further down fail.
    c.Commit();
    // Stores table statistics in the file for SQLite's planner, so that the window and the shell
    // choose their query plans from the same figures.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    // Two statements a person, 2022 and 2023: 2,000 of 5,000 for 1,000 employees, leaving 3,000.
    const int due = 2 * employees;
    std::printf("Book: %d employees, %d grants of %d, %d statements of 2022-2027, %d entries; filled in %.1f s\n", employees, grants, year, statements,
                entries, fill.nsecsElapsed() / 1e9);

    TPayrollAccess access = AdditionsBenchEditor();
    access.Employment = {upView, upAdd, upEdit, upDelete};
    // The date lies in the year of the grants and entries, so the window opens on the data just
    // filled in.
    TfrmSocialFund form(nullptr, &store.Payroll, AdditionsBenchCompany(store), access, EncodeDate(year, 6, 15));
    // Answers yes at once, so no question holds up a run that nobody is watching.
    form.Confirm() = [](const QString&) { return true; };

    // The first line throws the shell's output away, so its time is that of reading and not of
    // printing. The last select has no condition on the year, because the window lists the
    // statements of all six years.
    const QString read =
        QStringLiteral(".output /dev/null\n"
                       "SELECT r.*, (SELECT COUNT(*) FROM zfss_prog p WHERE p.id_zfss_rodzaj = r.id) FROM zfss_rodzaj r WHERE r.id_firma = %1 ORDER BY r.nazwa;\n"
                       "SELECT * FROM zfss_rok WHERE id_firma = %1 AND rok = %2;\n"
                       "SELECT * FROM umowa_o_prace WHERE id_firma = %1 ORDER BY data_rozpoczecia DESC, id DESC;\n"
                       "SELECT SUM(kwota) FROM zfss_swiadczenie WHERE id_firma = %1 AND rok_wyplaty = %2;\n"
                       "SELECT * FROM zfss_zapis WHERE id_firma = %1 AND rok = %2 ORDER BY data_zapisu, id;\n"
                       "SELECT s.*, w.nazwisko, w.imie, r.nazwa FROM zfss_swiadczenie s JOIN umowa_wykonawca w ON w.id = s.id_umowa_wykonawca "
                       "JOIN zfss_rodzaj r ON r.id = s.id_zfss_rodzaj WHERE s.id_firma = %1 AND s.rok_wyplaty = %2 "
                       "ORDER BY s.miesiac_wyplaty DESC, w.nazwisko, w.imie, s.id;\n"
                       "SELECT * FROM zfss_poprzedni_program WHERE id_firma = %1 AND rok = %2;\n"
                       "SELECT o.*, w.nazwisko, w.imie, EXISTS (SELECT 1 FROM zfss_swiadczenie s WHERE s.id_umowa_wykonawca = o.id_umowa_wykonawca "
                       "AND s.rok_wyplaty = o.rok) FROM zfss_oswiadczenie o JOIN umowa_wykonawca w ON w.id = o.id_umowa_wykonawca "
                       "WHERE o.id_firma = %1 ORDER BY o.rok DESC, w.nazwisko, w.imie, o.id;\n")
            .arg(company)
            .arg(year);
    PrintAdditionsReloads(store,
                          QStringLiteral("LoadAll, %1 employees, %2 grants, %3 statements, %4 entries").arg(employees).arg(grants).arg(statements).arg(entries),
                          read, [&] { form.LoadAll(); });
    // Compared with the counts inserted, so a load that left rows out cannot pass for a fast one.
    const bool loaded = form.Grants().size() == grants && form.Statements().size() == statements && form.Entries().size() == entries;
    CheckBenchReference(loaded, QStringLiteral("the window shows %1 grants, %2 statements and %3 entries")
                                    .arg(form.Grants().size())
                                    .arg(form.Statements().size())
                                    .arg(form.Entries().size()));

    // The review on a copy of the book, so that the shell deletes the same rows from the same state.
    const QString copy = store.Dir.filePath(QStringLiteral("shell.db"));
    // Has to come before the review, while the old statements are still there. VACUUM INTO writes
    // a complete new database and refuses a target file that already has content.
    c.ExecSQL(QStringLiteral("VACUUM INTO '%1'").arg(copy));
    QElapsedTimer t;
    t.start();
    const int deleted = form.ReviewStatements();
    const double ours = BenchMs(t);
    // A statement counts as used only if the same person has a benefit paid in the same year; both
    // conditions tie the subquery to the row being deleted.
    const QString del = QStringLiteral("DELETE FROM zfss_oswiadczenie WHERE id_firma = %1 AND rok < %2 AND NOT EXISTS (SELECT 1 FROM zfss_swiadczenie s "
                                       "WHERE s.id_umowa_wykonawca = zfss_oswiadczenie.id_umowa_wykonawca AND s.rok_wyplaty = zfss_oswiadczenie.rok);\n")
                            .arg(company)
                            .arg(year);
    // Seconds become milliseconds here, the unit of the figure beside it.
    const double shell = ShellSeconds(copy, QStringLiteral("BEGIN;\n") + del + QStringLiteral("COMMIT;\n")) * 1000;
    std::printf("The data review (one run, each on its own copy):\n");
    PrintShellLine(qPrintable(QStringLiteral("ReviewStatements, %1 of %2 deleted").arg(deleted).arg(statements)), ours, shell);
    // Checks the number returned as well as the window's own list, which must already be down to
    // the remaining 3,000 without another LoadAll.
    CheckBenchReference(deleted == due && form.Statements().size() == statements - due,
                        QStringLiteral("the review deleted %1 statements, not %2").arg(deleted).arg(due));
    return BenchExitCode();
}
