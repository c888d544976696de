// The parental rights window on a large company: LoadAll offscreen over 2,000 employees with 5,000
// employment contracts (each with one open contract and 3,000 ended ones before it) and 200 breastfeeding
// periods, beside the sqlite3 shell reading the same rows, with the ratio.
// Usage: bench_parental_rights_window

#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/hr/uHrRecordModule.h"
#include "payroll/hr/windows/uParentalRightsForm.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// PwbEmployees must be a multiple of PwbBreastfeeding for an even spread: 2000 / 200 gives a step
// of 10. AddRows and the shell script both compute that step and must pick the same persons.
constexpr int PwbEmployees = 2000;
constexpr int PwbEndedContracts = 3000;
constexpr int PwbBreastfeeding = 200;

// The ended contracts of the first persons (one or two each) and the breastfeeding periods of every tenth.
void AddRows(TDbConnection& C, int ACompany, const QList<qint32>& APersons)
{
    // All 3,200 rows go into one transaction, which spares a commit per row.
    C.StartTransaction();
    // The parameter :d appears twice, so one bound value fills both the signing date and the start
    // date.
    TDbQuery contract(C, QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
                                        "data_zakonczenia, stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia, wynagrodzenie, "
                                        "stawka_godzinowa, koszty, wersja) VALUES (:f, :o, :n, 1, :d, :d, :e, 'Stażysta', 1, 2, 1, 3000, 0, 1, 0)"));
    for (int i = 0; i < PwbEndedContracts; ++i) {
        // Whole-number division moves to the next year after each full round of employees.
        // Contracts 0 to 1999 are for 2015 and 2000 to 2999 for 2016, so the first 1,000 persons
        // have two contracts that follow each other without overlapping.
        const int year = 2015 + i / PwbEmployees;
        SetParamInt(contract, QStringLiteral("f"), ACompany);
        SetParamInt(contract, QStringLiteral("o"), APersons[i % PwbEmployees]);
        SetParamText(contract, QStringLiteral("n"), QStringLiteral("UP/S/%1").arg(i + 1));
        SetParamDate(contract, QStringLiteral("d"), EncodeDate(year, 1, 1));
        SetParamDate(contract, QStringLiteral("e"), EncodeDate(year, 12, 31));
        contract.ExecSQL();
    }
    TDbQuery feeding(C, QStringLiteral("INSERT INTO pracownik_karmienie (id_firma, id_umowa_wykonawca, data_od, liczba_dzieci) VALUES (:f, :o, :d, :c)"));
    for (int i = 0; i < PwbBreastfeeding; ++i) {
        SetParamInt(feeding, QStringLiteral("f"), ACompany);
        // Steps of ten over the list: i = 1 takes position 10 and i = 199 takes position 1990.
        SetParamInt(feeding, QStringLiteral("o"), APersons[i * (PwbEmployees / PwbBreastfeeding)]);
        SetParamDate(feeding, QStringLiteral("d"), EncodeDate(2025, 1, 1));
        // The number of children alternates between 1 and 2, so both cases occur equally often.
        SetParamInt(feeding, QStringLiteral("c"), 1 + i % 2);
        feeding.ExecSQL();
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen while QApplication is constructed, so the variable has to be
    // set before that. A value from outside wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    RegisterHrRecordModule();
    const int companyId = OpenPayrollBenchBook(c, file);
    TPayrollRepository payroll(&c, std::make_shared<TBenchRates>(), {});
    payroll.CreateSchema();
    const QList<qint32> persons =
        AddBenchEmployees(c, companyId, PwbEmployees, [](int) { return Currency::FromInt(6000); }, [](int) { return EncodeDate(2024, 1, 1); });
    AddRows(c, companyId, persons);
    // Collects the statistics for SQLite's query planner, and only makes sense once the rows are
    // in. They are stored in the database file, so the window and the shell both plan with them.
    c.ExecSQL(QStringLiteral("ANALYZE"));

    TPayrollAccess access;
    access.UserName = QStringLiteral("admin");
    access.Employment = TUserPermissions{upView};
    // The form has no parent and lives on the stack; being declared last, it goes before the
    // repository and the connection it works on. On 10 June 2025 all the contracts from AddRows
    // have long ended, the last on 31 December 2016, while the breastfeeding periods have begun
    // and have no end date.
    TfrmParentalRights form(nullptr, &payroll, payroll.Persons().CompanyById(companyId), access, EncodeDate(2025, 6, 10));

    // What a load reads: the employees, the contracts, the four record tables, and per breastfeeding
    // employee her contract of the day with its changes and her schedule day.
    QString script = QStringLiteral("SELECT w.* FROM umowa_wykonawca w WHERE w.id_firma = %1 AND (EXISTS (SELECT 1 FROM umowa_o_prace u WHERE "
                                    "u.id_umowa_wykonawca = w.id) OR EXISTS (SELECT 1 FROM pracownik_karmienie k WHERE k.id_umowa_wykonawca = w.id));\n"
                                    "SELECT * FROM umowa_o_prace WHERE id_firma = %1;\n")
                         .arg(companyId);
    // Each table is read with the surname and first name joined in, for the whole company at once.
    for (const char* table : {"pracownik_dziecko", "pracownik_ciaza", "pracownik_karmienie", "pracownik_zgoda"})
        script += QStringLiteral("SELECT t.*, w.nazwisko, w.imie FROM %1 t JOIN umowa_wykonawca w ON w.id = t.id_umowa_wykonawca WHERE "
                                 "t.id_firma = %2;\n")
                      .arg(QLatin1String(table))
                      .arg(companyId);
    // Adds two selects for each breastfeeding employee, 400 in all, on the same positions that
    // AddRows filled. The placeholder %1 occurs twice in the text, and one argument replaces both.
    for (int i = 0; i < PwbBreastfeeding; ++i) {
        const qint32 person = persons[i * (PwbEmployees / PwbBreastfeeding)];
        script += QStringLiteral("SELECT * FROM umowa_o_prace WHERE id_umowa_wykonawca = %1;\n"
                                 "SELECT * FROM umowa_o_prace_zmiana z JOIN umowa_o_prace u ON u.id = z.id_umowa_o_prace WHERE "
                                 "u.id_umowa_wykonawca = %1;\n")
                      .arg(person);
    }

    std::vector<double> loads, shell;
    // Load and shell take turns, so both see the same state of the machine. The form is built once
    // before the loop, and its construction is not part of any time.
    for (int run = 0; run < 5; ++run) {
        loads.push_back(BenchTimedMs([&] { form.LoadAll(); }));
        shell.push_back(ShellSeconds(file, script) * 1000.0);
    }
    // The number of contracts is 2,000 current ones, one per employee, plus the 3,000 ended ones
    // from AddRows.
    std::printf("Parental rights window, %d employees, %d contracts, %d breastfeeding periods; medians of 5 loads\n", PwbEmployees,
                PwbEmployees + PwbEndedContracts, PwbBreastfeeding);
    // Taken from the form after the last load, these counts show that the timed work really listed
    // the rows; 200 periods were written.
    std::printf("  listed: %d employees, %d breastfeeding periods\n", static_cast<int>(form.Employees().size()),
                static_cast<int>(form.Data().Breastfeedings.size()));
    // If the first shell run failed, -1 is passed in place of a time, so that no median is formed
    // from negative values.
    PrintShellLine("LoadAll", BenchMedian(loads), shell.front() < 0 ? -1 : BenchMedian(shell));
    UnregisterHrRecordModule();
    return BenchExitCode();
}
