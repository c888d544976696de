// The sales register of bonuses: ImportSales of a file of 10,000 rows into a register of 100,000 entries
// (every row looked up among the stored ones, checked against the bonuses computed from the register and
// written in one transaction), then GetBonusGrants of 20,000 grants with what was paid of them; each in ms
// beside the sqlite3 shell inserting the same rows and running the same select.
// Usage: bench_bonus_import [rows=10000] [register=100000] [grants=20000]

#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"

#include "payroll/additions/uPayrollBonusRepository.h"

#include <QCoreApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int stored = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int grantCount = argc > 3 ? std::atoi(argv[3]) : 20000;
    constexpr int Employees = 100;

    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const QList<qint32> persons =
        AddBenchEmployees(c, store.Company, Employees, [](int I) { return Currency::FromInt(5000 + I); }, [](int) { return EncodeDate(2020, 1, 1); });

    // The register: one-day entries of every person from 2000 on.
    c.StartTransaction();
    TDbQuery entry(c, QStringLiteral("INSERT INTO premia_sprzedaz (id_firma, id_umowa_wykonawca, data_od, data_do, kwota, zrodlo, wersja) "
                                     "VALUES (:f, :o, :d, :d, :k, 1, 0)"));
    for (int i = 0; i < stored; ++i) {
        SetParamInt(entry, QStringLiteral("f"), store.Company);
        SetParamInt(entry, QStringLiteral("o"), persons[i % Employees]);
        SetParamDate(entry, QStringLiteral("d"), EncodeDate(2000, 1, 1) + i / Employees);
        SetParamCurrency(entry, QStringLiteral("k"), Currency::FromInt(100 + i % 900));
        entry.ExecSQL();
    }
    // A sales type and its grants, a quarter of them on one person, so that the check of each imported row
    // reads the grants that use the register.
    c.ExecSQL(QStringLiteral("INSERT INTO premia_rodzaj (id_firma, nazwa, sposob, wersja) VALUES (%1, 'Od sprzedaży', 3, 0)").arg(store.Company));
    const qint64 type = c.LastInsertId();
    TDbQuery grant(c, QStringLiteral("INSERT INTO premia (id_firma, id_premia_rodzaj, id_umowa_wykonawca, za_okres_od, za_okres_do, rok_wyplaty, "
                                     "miesiac_wyplaty, kwota, wersja) VALUES (:f, :t, :o, :od, :do, :r, :m, 0, 0)"));
    for (int i = 0; i < grantCount; ++i) {
        const int month = i % 12 + 1, year = 2001 + (i / 12) % 20;
        SetParamInt(grant, QStringLiteral("f"), store.Company);
        SetParamInt(grant, QStringLiteral("t"), qint32(type));
        SetParamInt(grant, QStringLiteral("o"), persons[(i * 7) % Employees]);
        SetParamDate(grant, QStringLiteral("od"), EncodeDate(year, month, 1));
        SetParamDate(grant, QStringLiteral("do"), EncodeDate(year, month, 28));
        SetParamInt(grant, QStringLiteral("r"), year);
        SetParamInt(grant, QStringLiteral("m"), month);
        grant.ExecSQL();
    }
    c.Commit();

    // The file: half the rows name the person by PESEL, half by name; months from 2050 on.
    QString file = QStringLiteral("Pracownik;Miesiąc;Kwota;Uwagi\n");
    for (int i = 0; i < rows; ++i) {
        const int p = i % Employees, month = i / Employees;
        const QString who = i % 2 ? QStringLiteral("%1").arg(85031500000LL + p, 11, 10, QLatin1Char('0'))
                                  : QStringLiteral("Nazwisko%1 Anna").arg(p + 1);
        file += QStringLiteral("%1;%2-%3;%4,%5 zł;import\n")
                    .arg(who)
                    .arg(2050 + month / 12)
                    .arg(month % 12 + 1, 2, 10, QLatin1Char('0'))
                    .arg(1000 + i)
                    .arg(i % 100, 2, 10, QLatin1Char('0'));
    }

    TPayrollBonusRepository bonus(&store.Payroll);
    const QMap<QString, qint64> before = MaxRowIds(c);
    TBonusSalesImport result;
    const double importMs = PayrollBenchMs([&] { result = bonus.ImportSales(store.Company, file, QStringLiteral("bench")); });
    CheckBenchReference(result.Errors.isEmpty() && result.Sales.size() == rows,
                        QStringLiteral("the import stored %1 rows with %2 errors").arg(result.Sales.size()).arg(result.Errors.size()));
    int shellRows = 0;
    const double shellImport = ShellInsertSeconds(store.File, before, MaxRowIds(c), shellRows) * 1000;
    CheckBenchReference(shellRows == rows, QStringLiteral("the shell inserted %1 rows, not %2").arg(shellRows).arg(rows));

    TBonusGrants grants;
    const double grantsMs = PayrollBenchMs([&] { grants = bonus.GetBonusGrants(store.Company, 0, 0); });
    CheckBenchReference(grants.size() == grantCount, QStringLiteral("%1 grants read, not %2").arg(grants.size()).arg(grantCount));
    const double shellGrants =
        ShellSeconds(store.File,
                     QStringLiteral(".output /dev/null\nSELECT g.*, r.nazwa AS nazwa_rodzaju, w.nazwisko, w.imie FROM premia g JOIN premia_rodzaj r "
                                    "ON r.id = g.id_premia_rodzaj JOIN umowa_wykonawca w ON w.id = g.id_umowa_wykonawca WHERE g.id_firma = %1 "
                                    "ORDER BY g.rok_wyplaty * 100 + g.miesiac_wyplaty DESC, w.nazwisko, w.imie, g.id;\n"
                                    "SELECT s.id_zrodla, s.kwota, l.numer, l.stan FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON "
                                    "p.id = s.id_lista_plac_pozycja JOIN lista_plac l ON l.id = p.id_lista_plac WHERE l.id_firma = %1 AND "
                                    "s.rodzaj = 15;\n")
                         .arg(store.Company)) *
        1000;

    std::printf("register %d entries, %d employees; file %d rows; %d grants\n", stored, Employees, rows, grantCount);
    PrintPayrollBenchRow("ImportSales", importMs, shellImport);
    PrintPayrollBenchRow("GetBonusGrants", grantsMs, shellGrants);
    return BenchExitCode();
}
