// The wage-history import of a company moving in: 100,000 months (twelve months of 2024 of each of 8,334
// employees) in five tables of 20,000 rows, as a table holds at most that; each checked, then saved, beside
// the sqlite3 shell's .import of the same rows as they were stored into an empty table of the same definition.
// Goal: the save within 5x the shell.
// Usage: bench_wage_history_import [rows=100000]

#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/import/uPayrollImport.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A statement of the table's schema with the table's name replaced.
QString RenamedSql(const QString& ASql, const QString& AFrom, const QString& ATo)
{
    return QString(ASql).replace(AFrom, ATo) + QStringLiteral(";\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(12, std::atoi(argv[1])) : 100000;
    const int persons = (rows + 11) / 12;
    TPayrollBenchStore store;
    AddBenchEmployees(store.Connection, store.Company, persons, [](int) { return Currency::FromInt(6000); },
                      [](int) { return EncodeDate(2015, 1, 1); });
    TPayrollImporter importer(&store.Payroll);
    const TPayrollImportSettings settings{store.Company, EncodeDate(2025, 3, 1), false, QStringLiteral("/dane/historia.csv")};

    // The files as a user hands them over, read by the table reader before the clock starts.
    QList<TPayrollTableFile> tables;
    QString text;
    int inFile = 0;
    const auto flush = [&] {
        tables << TPayrollTableFile::FromCsvText(text, QStringLiteral("historia%1.csv").arg(tables.size() + 1), u';');
        text.clear();
        inFile = 0;
    };
    for (int r = 0; r < rows; ++r) {
        if (inFile == 0)
            text = QStringLiteral("PESEL;Okres (RRRR-MM);Składniki stałe;Składniki zmienne;Dni pracy w miesiącu;Dni nieobecności usprawiedliwionych\n");
        const int p = r / 12, m = r % 12 + 1;
        text += QStringLiteral("%1;2024-%2;6000,00;%3;21;%4\n")
                    .arg(85031500000LL + p, 11, 10, QLatin1Char('0'))
                    .arg(m, 2, 10, QLatin1Char('0'))
                    .arg(100 * m)
                    .arg(m % 3);
        if (++inFile == PayrollTableMaxRows)
            flush();
    }
    if (inFile > 0)
        flush();
    const TPayrollImportMapping mapping = TPayrollImportFields::AutoMap(pikWages, tables.first().Headers);

    const auto run = [&](bool ASave, int& ANew, QString& AFirstError) {
        ANew = 0;
        return PayrollBenchMs([&] {
            for (const TPayrollTableFile& table : tables) {
                const TPayrollImportResult result = importer.Run(pikWages, table, mapping, settings, QStringLiteral("bench"), ASave);
                ANew += result.Count(piaNew);
                for (const TPayrollImportLine& line : result.Lines)
                    if (line.Action == piaError && AFirstError.isEmpty())
                        AFirstError = line.Text;
            }
        });
    };
    int planned = 0, saved = 0;
    QString error;
    const double check = run(false, planned, error);
    CheckBenchReference(planned == rows, QStringLiteral("the check plans %1 new months of %2: %3").arg(planned).arg(rows).arg(error));
    const double save = run(true, saved, error);
    CheckBenchReference(saved == rows, QStringLiteral("the save stores %1 new months of %2: %3").arg(saved).arg(rows).arg(error));
    TDbQuery count(store.Connection, QStringLiteral("SELECT COUNT(*) FROM historia_wynagrodzen"));
    count.Open();
    CheckBenchReference(count.Fields(0).AsInteger() == rows, QStringLiteral("%1 months stored").arg(count.Fields(0).AsInteger()));
    count.Close();

    // The reference: the stored rows written out as CSV, then imported by the shell into an empty table of the
    // same definition and indexes.
    const QString csv = store.Dir.filePath(QStringLiteral("historia.csv"));
    QString schema;
    TDbQuery ddl(store.Connection, QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = 'historia_wynagrodzen' AND sql IS NOT NULL "
                                                  "ORDER BY type = 'index'"));
    for (ddl.Open(); !ddl.Eof(); ddl.Next())
        schema += RenamedSql(ddl.Fields(0).AsString(), QStringLiteral("historia_wynagrodzen"), QStringLiteral("wzorzec_historia"));
    ddl.Close();
    double shell = -1;
    if (ShellSeconds(store.File, QStringLiteral(".timer off\n") + schema +
                                     QStringLiteral(".mode csv\n.once '%1'\nSELECT * FROM historia_wynagrodzen;\n").arg(csv)) >= 0)
        shell = ShellImportMs(store.File, csv, QStringLiteral("wzorzec_historia"));
    TDbQuery copied(store.Connection, QStringLiteral("SELECT COUNT(*) FROM wzorzec_historia"));
    if (shell >= 0) {
        copied.Open();
        CheckBenchReference(copied.Fields(0).AsInteger() == rows, QStringLiteral("the shell imported %1 rows").arg(copied.Fields(0).AsInteger()));
    }

    std::printf("wage-history months: %d of %d persons in %d files\n", rows, persons, int(tables.size()));
    PrintPayrollBenchRow("wages: check (nothing written)", check, shell);
    PrintPayrollBenchRow("wages: save", save, shell);
    if (shell > 0)
        CheckBenchGoal(save <= 5 * shell, QStringLiteral("the save took %1x the shell's .import (goal 5x)").arg(save / shell, 0, 'f', 1));
    return BenchExitCode();
}
