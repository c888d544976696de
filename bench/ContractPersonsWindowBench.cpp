// The persons window on a large company: LoadPersons offscreen over 5,000 persons with two statements
// each (the list with each person's statement of today), beside the sqlite3 shell reading the same persons
// and all their statements.
// Usage: bench_contract_persons_window [persons=5000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "db/uDbParams.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/contracts/windows/uContractPersonsForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// APersons active persons of the company (a fresh book numbers them from 1), each with a statement of 2024
// and one of 2025.
void FillPersonsBook(TDbConnection& C, int ACompanyId, int APersons)
{
    // Keeps the persons and their statements in a single commit; with the default count that is
    // 15,000 inserts.
    C.StartTransaction();
    TDbQuery person(C, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny, miejscowosc) "
                                      "VALUES (:f, :i, :n, :p, 'PL', 1, 'Kraków')"));
    // The :p here is the pit2 flag, while :p in the person query is the PESEL; the two queries
    // have separate parameters.
    TDbQuery statement(C, QStringLiteral("INSERT INTO umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od, pit2, utworzyl) "
                                         "VALUES (:o, :d, :p, 'bench')"));
    for (int i = 0; i < APersons; ++i) {
        SetParamInt(person, QStringLiteral("f"), ACompanyId);
        SetParamText(person, QStringLiteral("i"), i % 2 ? QStringLiteral("Anna") : QStringLiteral("Jan"));
        // The number is not padded, so text order differs from insertion order (Nowak-10 comes
        // before Nowak-2) and sorting by surname has real work to do.
        SetParamText(person, QStringLiteral("n"), QStringLiteral("Nowak-%1").arg(i));
        SetParamText(person, QStringLiteral("p"), QStringLiteral("%1").arg(80000000000LL + i, 11, 10, QLatin1Char('0')));
        person.ExecSQL();
        // The two statements differ in pit2, 0 for 2024 and 1 for 2025, so the newer one can be
        // told from the older.
        for (int year : {2024, 2025}) {
            // Relies on persons being inserted in loop order into an empty table: pass i created
            // person i + 1.
            SetParamInt(statement, QStringLiteral("o"), i + 1);
            SetParamDate(statement, QStringLiteral("d"), EncodeDate(year, 1, 1));
            SetParamInt(statement, QStringLiteral("p"), year == 2025 ? 1 : 0);
            statement.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Set ahead of QApplication, which reads the variable while it is constructed; the bench can
    // then run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int persons = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("osoby.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    RegisterCivilContractMigrations();
    const int companyId = OpenBenchBook(c, file);
    SignInBenchAdmin();
    TCivilContractRepository store(&c);
    store.CreateSchema();
    FillPersonsBook(c, companyId, persons);
    // Run after the fill so that the planner statistics describe the full tables, for the program
    // and the shell alike.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d persons with two statements each\n", persons);

    TCivilContractAccess access;
    access.UserName = QStringLiteral("admin");
    access.Contracts = TUserPermissions{upView};
    // One window serves all five rounds, so its construction stays out of the times and each later
    // round reloads a list that is already filled.
    TfrmContractPersons form(nullptr, &store, store.CompanyById(companyId), access, {}, QStringLiteral("Osoby (pracownicy i wykonawcy)"));

    // The single arg fills %1 in both statements. The second one reads the statements of both
    // years, 10,000 rows for the default 5,000 persons, with the newest first.
    const QString sql = QStringLiteral(
        ".output /dev/null\nSELECT * FROM umowa_wykonawca WHERE id_firma = %1 ORDER BY nazwisko, imie, id;\n"
        "SELECT * FROM umowa_oswiadczenie WHERE id_umowa_wykonawca IN (SELECT id FROM umowa_wykonawca WHERE id_firma = %1) "
        "ORDER BY obowiazuje_od DESC, id DESC;\n")
                            .arg(companyId);
    std::vector<double> ours, shell;
    qsizetype listed = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        form.LoadPersons(0);
        ours.push_back(BenchMs(t));
        // Read after the time has been taken, so counting the visible persons adds nothing to the
        // measurement.
        listed = form.VisiblePersons().size();
        // ShellSeconds gives seconds, BenchMs milliseconds; the factor brings both to the same
        // unit before the medians are compared.
        shell.push_back(ShellSeconds(file, sql) * 1000);
    }
    std::printf("Medians of five (our program, then the sqlite3 shell on the same file):\n");
    PrintShellLine(qPrintable(QStringLiteral("LoadPersons, %1 persons with their statements").arg(listed)), BenchMedian(ours),
                   BenchMedian(shell));
    // Needs exact equality, so a person listed twice fails the run just as a missing one does. The
    // figure comes from the last round.
    const bool complete = listed == persons;
    if (!complete)
        std::printf("  NOT every person listed\n");
    return BenchExitCode(complete ? 0 : 1);
}
