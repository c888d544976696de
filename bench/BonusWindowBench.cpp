// The bonuses window on a large company: ImportSalesText of a sales file of 50,000 rows, once in UTF-8 and
// once in Windows-1250 (decoded as the window decodes a chosen file), each beside the sqlite3 shell's .import
// of the same file; then LoadGrants of 3,000 grants of a year, 1,000 of them sales bonuses computed on load and
// the others on payroll lists, beside the shell reading the same rows.
// Usage: bench_bonus_window [rows=50000] [grants=3000]

#include "bench/AdditionsWindowBench.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/additions/windows/uBonusesForm.h"
#include "platform/rtl/CodePage1250.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

// A full month of a sales file holds one row for each of these people. The number is even, so the
// parity of i is also the parity of i % Employees, and a person is named the same way in every
// row.
constexpr int Employees = 250;

// Half the rows name the person by PESEL, half by name; months from AFirstYear on, a Polish note on each.
QString SalesFile(int ARows, int AFirstYear)
{
    QString file = QStringLiteral("Pracownik;Miesiąc;Kwota;Uwagi\n");
    // Reserves about one row's length per row, so that the string does not reallocate over and
    // over as it grows. A file that runs longer still grows as usual.
    file.reserve(ARows * 48);
    for (int i = 0; i < ARows; ++i) {
        // No person comes twice in one month. With AFirstYear 2030, row 251 has p = 1 and month =
        // 1 and becomes 85031500001;2030-02;1251,51.
        const int p = i % Employees, month = i / Employees;
        const QString who = i % 2 ? QStringLiteral("%1").arg(85031500000LL + p, 11, 10, QLatin1Char('0')) : QStringLiteral("Nazwisko%1 Anna").arg(p + 1);
        file += QStringLiteral("%1;%2-%3;%4,%5;sprzedaż łączna\n")
                    .arg(who)
                    .arg(AFirstYear + month / 12)
                    .arg(month % 12 + 1, 2, 10, QLatin1Char('0'))
                    .arg(1000 + i)
                    .arg(i % 100, 2, 10, QLatin1Char('0'));
    }
    return file;
}


} // namespace

// The book is filled and committed before the window is made. Then the two imports and the reload
// of the grants are measured, each followed by a check of what it left behind.
int main(int argc, char** argv)
{
    // Without a display the offscreen platform lets the window be built on a server. This has to
    // come before QApplication, whose constructor loads the platform plugin; a platform already
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and the lower bound turns that into one row.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    // Three is the smallest number that gives both kinds of grant: index 0 is a sales bonus, 1 and
    // 2 are amounts.
    const int grantCount = argc > 2 ? std::max(3, std::atoi(argv[2])) : 3000;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const QList<qint32> persons =
        AddBenchEmployees(c, store.Company, Employees, [](int I) { return Currency::FromInt(5000 + I); }, [](int) { return EncodeDate(2020, 1, 1); });

    // A sales type with two thresholds and an amount type; a third of the grants use the sales type and the
    // register, the others stand on one approved list of their pay month.
    c.StartTransaction();
    // Inserts one bonus type and returns its id. LastInsertId belongs to the latest insert on the
    // connection, so it is read before anything else is written.
    const auto type = [&](const char* AName, TBonusMethod AMethod, int AValue) {
        c.ExecSQL(QStringLiteral("INSERT INTO premia_rodzaj (id_firma, nazwa, okres, sposob, wartosc, prog_tryb, aktywny, wersja) "
                                 "VALUES (%1, '%2', %3, %4, %5, %6, 1, 0)")
                      .arg(store.Company)
                      .arg(QString::fromUtf8(AName))
                      .arg(BonusPeriodToDb(TBonusPeriod::bnpMonthly))
                      .arg(BonusMethodToDb(AMethod))
                      .arg(AValue)
                      .arg(BonusSalesModeToDb(TBonusSalesMode::bsmTiered)));
        return c.LastInsertId();
    };
    const qint64 salesType = type("Od sprzedaży", TBonusMethod::bmSales, 0);
    // The sales of the grants start at 80,000, above the second threshold of 50,000, so both
    // thresholds count in each computed bonus.
    c.ExecSQL(QStringLiteral("INSERT INTO premia_rodzaj_prog (id_premia_rodzaj, od_kwoty, wartosc) VALUES (%1, 0, 1), (%1, 50000, 2)").arg(salesType));
    const qint64 amountType = type("Stała", TBonusMethod::bmAmount, 500);
    c.ExecSQL(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stan, wersja) VALUES (%1, 'LP/1/2025', 2025, 6, "
                             "'2025-06-30', %2, 0)")
                  .arg(store.Company)
                  .arg(PayrollStatusToDb(TPayrollStatus::prsApproved)));
    const qint64 list = c.LastInsertId();
    // One statement makes a list position from each employment contract of the person, so the
    // contracts must exist by now. The components inserted below hang on these positions.
    TDbQuery item(c, QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca) "
                                    "SELECT :l, u.id, u.id_umowa_wykonawca FROM umowa_o_prace u WHERE u.id_umowa_wykonawca = :o"));
    for (const qint32 p : persons) {
        SetParamInt(item, QStringLiteral("l"), qint32(list));
        SetParamInt(item, QStringLiteral("o"), p);
        item.ExecSQL();
    }
    TDbQuery grant(c, QStringLiteral("INSERT INTO premia (id_firma, id_premia_rodzaj, id_umowa_wykonawca, za_okres_od, za_okres_do, rok_wyplaty, "
                                     "miesiac_wyplaty, kwota, sprzedaz, wersja) VALUES (:f, :t, :o, '2025-05-01', '2025-05-31', 2025, 6, 0, :s, 0)"));
    // The position is found by list and person. A person without a position would get no component
    // and no error, which is why the positions are written first. The 500 equals the value of the
    // amount type.
    TDbQuery paid(c, QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, kolejnosc, id_zrodla) "
                                    "SELECT p.id, :k, 'Premia', 500, 90, :g FROM lista_plac_pozycja p WHERE p.id_lista_plac = :l AND "
                                    "p.id_umowa_wykonawca = :o"));
    for (int i = 0; i < grantCount; ++i) {
        // Indexes 0, 3, 6 and so on are sales bonuses: 1,000 of 3,000 grants.
        const bool sales = i % 3 == 0;
        const qint32 person = persons[i % Employees];
        SetParamInt(grant, QStringLiteral("f"), store.Company);
        SetParamInt(grant, QStringLiteral("t"), qint32(sales ? salesType : amountType));
        SetParamInt(grant, QStringLiteral("o"), person);
        SetParamCurrency(grant, QStringLiteral("s"), sales ? Currency::FromInt(80000 + i) : Currency());
        grant.ExecSQL();
        // A sales grant gets no component, so its amount is left to be computed when the window
        // loads.
        if (!sales) {
            SetParamInt(paid, QStringLiteral("k"), PayComponentKindToDb(TPayComponentKind::pckBonusGrant));
            // id_zrodla ties the component to its grant. The id is taken here, between the two
            // inserts, because paid.ExecSQL would replace it.
            SetParamInt(paid, QStringLiteral("g"), qint32(c.LastInsertId()));
            SetParamInt(paid, QStringLiteral("l"), qint32(list));
            SetParamInt(paid, QStringLiteral("o"), person);
            paid.ExecSQL();
        }
    }
    // The shell is a separate process on the same file and sees only committed rows.
    c.Commit();
    // Gathers the statistics SQLite's planner uses to choose indexes, for the window's queries and
    // the shell's alike.
    c.ExecSQL(QStringLiteral("ANALYZE"));

    TfrmBonuses form(nullptr, &store.Payroll, AdditionsBenchCompany(store), AdditionsBenchEditor(), EncodeDate(2025, 6, 16));
    // Replaces the showing of a document before any import runs, so that an error report fails the
    // run instead of being displayed.
    form.ShowDocument() = [](const TPrintDocument&) { FailBenchReference(QStringLiteral("the import reported errors")); };
    // The sales bonuses are counted rounding up, as index 0 is one of them: 3,001 grants hold
    // 1,001.
    std::printf("Book: %d employees, %d grants of 2025 (%d sales bonuses), sales files of %d rows\n", Employees, grantCount, (grantCount + 2) / 3,
                rows);

    // The first years lie 30 years apart, so the two files share no month up to 90,000 rows (360
    // months of 250 people). The default 50,000 rows fill 200 months, 2030-01 to 2046-08.
    const struct {
        const char* Name;
        int FirstYear;
        bool Cp1250;
    } files[] = {{"ImportSalesText, UTF-8", 2030, false}, {"ImportSalesText, Windows-1250", 2060, true}};
    for (const auto& f : files) {
        const QString text = SalesFile(rows, f.FirstYear);
        const QByteArray bytes = f.Cp1250 ? EncodeCp1250(text) : text.toUtf8();
        const QString path = store.Dir.filePath(QString::fromLatin1(f.Cp1250 ? "sales-1250.csv" : "sales-utf8.csv"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            FailBenchReference(QStringLiteral("the sales file was not written"));
        // Closing flushes what QFile still buffers, so the shell reads the whole file.
        out.close();
        bool imported = false;
        // Only decoding and importing are timed. The bytes are already in memory, while the shell
        // reads them from the file.
        const double ms = PayrollBenchMs([&] { imported = form.ImportSalesText(DecodeImportBytes(bytes)); });
        CheckBenchReference(imported, QStringLiteral("%1: %2").arg(QString::fromLatin1(f.Name), form.StatusText()));
        PrintPayrollBenchRow(f.Name, ms, ShellImportMs(store.File, path, f.Cp1250 ? QStringLiteral("import_1250") : QStringLiteral("import_utf8"), u';'));
    }
    // The fill writes no sales entries, so the register must hold exactly the two files: 100,000
    // entries by default.
    CheckBenchReference(form.Bonuses().GetSales(store.Company, 0, 0, 0).size() == 2 * rows, QStringLiteral("the register misses imported rows"));

    // The output goes to /dev/null so that printing does not weigh on the shell's time. The last
    // SELECT asks for May 2025, the period of the grants, and the imported months start only in
    // 2030.
    const QString sql =
        QStringLiteral(".output /dev/null\n"
                       "SELECT g.*, r.nazwa, w.nazwisko, w.imie FROM premia g JOIN premia_rodzaj r ON r.id = g.id_premia_rodzaj JOIN "
                       "umowa_wykonawca w ON w.id = g.id_umowa_wykonawca WHERE g.id_firma = %1 AND g.rok_wyplaty = 2025 ORDER BY "
                       "g.miesiac_wyplaty DESC, w.nazwisko, w.imie, g.id;\n"
                       "SELECT s.id_zrodla, s.kwota, l.numer, l.stan FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON "
                       "p.id = s.id_lista_plac_pozycja JOIN lista_plac l ON l.id = p.id_lista_plac WHERE l.id_firma = %1 AND s.rodzaj = %2;\n"
                       "SELECT * FROM premia_sprzedaz WHERE id_firma = %1 AND data_od <= '2025-05-31' AND data_do >= '2025-05-01';\n")
            .arg(store.Company)
            .arg(PayComponentKindToDb(TPayComponentKind::pckBonusGrant));
    PrintAdditionsReloads(store, QStringLiteral("LoadGrants, %1 grants").arg(grantCount), sql, [&] { form.LoadGrants(0); });
    // Every grant was written with the pay year 2025, so none may be absent from the window.
    CheckBenchReference(form.Grants().size() == grantCount,
                        QStringLiteral("the window shows %1 grants, not %2").arg(form.Grants().size()).arg(grantCount));
    return BenchExitCode();
}
