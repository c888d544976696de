// Drafts of one person recalculated: RecalculateBills of a person with 240 drafts in one year, and SaveBill
// of a January draft ahead of 239 later ones, with fixed rates; milliseconds per recalculated bill beside the
// sqlite3 shell reading that person's bills of the year with their deduction lines.
// Usage: bench_contract_bills [drafts=240]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "db/uDbParams.h"
#include "payroll/contracts/uCivilContractRepository.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

namespace {

// The rates of 2025, fixed: the bench measures the store, not the indicators.
class TFixedRates : public IContractRatesProvider {
public:
    TContractRates RatesOn(TDateTime ADay) override
    {
        // Parses each rate from decimal text, so a figure such as 9.76 enters Currency without
        // first passing through a binary double.
        const auto z = [](const char* A) { return Currency::FromString(QString::fromLatin1(A)); };
        TContractRates r;
        // Only the date follows the argument. Every day asked about gets the same figures, so
        // bills in different months are all calculated at one set of rates.
        r.Date = DateOf(ADay);
        r.PensionPayer = r.PensionInsured = z("9.76");
        r.DisabilityPayer = z("6.5");
        r.DisabilityInsured = z("1.5");
        r.Sickness = z("2.45");
        r.Accident = z("1.67");
        r.LaborFund = z("2.45");
        r.Fgsp = z("0.1");
        r.Health = z("9");
        r.MinimumWage = z("4666");
        r.MinimumHourlyRate = z("30.5");
        r.AnnualPensionLimit = z("260190");
        r.TaxRate = z("12");
        r.AnnualReducingAmount = z("3600");
        r.StandardCostPercent = z("20");
        r.CopyrightCostPercent = z("50");
        r.CopyrightCostLimit = z("120000");
        r.ReliefLimit = z("85528");
        r.LumpSumRate = z("12");
        r.LumpSumThreshold = z("200");
        return r;
    }
};

// One person with a statement, a mandate and ADrafts drafts of 2025 spread over the year, every tenth with a
// deduction line; a fresh book numbers every table from 1.
void FillPersonYear(TDbConnection& C, int ACompanyId, int ADrafts)
{
    // One transaction holds the whole fill. Without it SQLite would commit each insert separately,
    // and preparing the book would take far longer.
    C.StartTransaction();
    C.ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, data_urodzenia) "
                             "VALUES (%1, 'Anna', 'Nowak', '85010112345', 'PL', '1985-01-01 00:00:00.000')")
                  .arg(ACompanyId));
    // The literal 1 here and in the next inserts is the id of the person just inserted, so the
    // order person, statement, contract, bills must stay as it is.
    C.ExecSQL(QStringLiteral("INSERT INTO umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od) VALUES (1, '2024-01-01 00:00:00.000')"));
    C.ExecSQL(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, przedmiot, "
                             "sposob_wynagrodzenia, kwota) VALUES (%1, 1, 1, 'UZ/1/2025', '2025-01-02 00:00:00.000', "
                             "'2025-01-02 00:00:00.000', 'Usługi', 1, 900)")
                  .arg(ACompanyId));
    // The bill carries the total of its deductions in potracenia, while the lines themselves go to
    // a second table. The 50 bound below and the 50 written in the line insert have to agree.
    TDbQuery bill(C, QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, brutto, "
                                    "potracenia) VALUES (:f, 1, 1, :n, :d, 900, :p)"));
    TDbQuery line(C, QStringLiteral("INSERT INTO umowa_rachunek_potracenie (id_umowa_rachunek, id_potracenie, rodzaj, kwota, opis) "
                                    "VALUES (:b, 1, 1, 50, 'Komornik')"));
    for (int i = 0; i < ADrafts; ++i) {
        SetParamInt(bill, QStringLiteral("f"), ACompanyId);
        SetParamText(bill, QStringLiteral("n"), QStringLiteral("R/%1/2025").arg(i + 1));
        // Whole days are added to 2 January by integer division. With 240 drafts, i = 1 gives 360
        // / 240 = 1 day, and i = 239 gives 358 days, which is 26 December, so the dates never
        // leave 2025 and never go backwards.
        SetParamDate(bill, QStringLiteral("d"), EncodeDate(2025, 1, 2) + (i * 360LL) / ADrafts);
        SetParamCurrency(bill, QStringLiteral("p"), i % 10 == 0 ? Currency::FromInt(50) : Currency());
        bill.ExecSQL();
        if (i % 10 == 0) {
            // Bills go into an empty table in loop order, so the bill of pass i has id i + 1. The
            // test is the same one that set potracenia above.
            SetParamInt(line, QStringLiteral("b"), i + 1);
            line.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0 in atoi and is raised to 2, so there is always a later
    // draft behind the January one and no division by zero below.
    const int drafts = argc > 1 ? std::max(2, std::atoi(argv[1])) : 240;
    // Declared before the connection, so it is destroyed after it, and the folder is removed once
    // the connection object is gone.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rachunki.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    RegisterCivilContractMigrations();
    const int companyId = OpenBenchBook(c, file);
    SignInBenchAdmin();
    TCivilContractRepository store(&c, std::make_shared<TFixedRates>());
    store.CreateSchema();
    FillPersonYear(c, companyId, drafts);
    // Gathers planner statistics after the fill, when the tables have their final contents. They
    // are stored in the file, so the shell's queries can use them too.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: one person, %d drafts of 2025 (every tenth with a deduction line)\n", drafts);

    // Output goes to /dev/null, so the shell is timed on reading rows and not on printing them to
    // a terminal.
    const QString read = QStringLiteral(
        ".output /dev/null\nSELECT r.*, u.numer, u.rodzaj, w.nazwisko, w.imie FROM umowa_rachunek r JOIN umowa u ON u.id = r.id_umowa "
        "JOIN umowa_wykonawca w ON w.id = r.id_umowa_wykonawca WHERE r.id_umowa_wykonawca = 1 ORDER BY r.data_wyplaty DESC, r.id DESC;\n"
        "SELECT p.id_umowa_rachunek, p.id_potracenie, p.rodzaj, p.kwota, p.opis FROM umowa_rachunek_potracenie p JOIN umowa_rachunek r "
        "ON r.id = p.id_umowa_rachunek WHERE r.id_umowa_wykonawca = 1 AND r.potracenia <> 0 ORDER BY p.id;\n");
    std::vector<double> recalculations, saves, shell;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        store.RecalculateBills(1, 0, false);
        recalculations.push_back(BenchMs(t) / drafts);

        // The bill is read again in every round, before the timer restarts, so the lookup is not
        // counted. The gross runs from 901 to 905, which means each save brings an amount
        // different from the stored one.
        TContractBill january;
        store.FindBill(1, january);
        january.Gross = Currency::FromInt(900 + round + 1);
        t.restart();
        store.SaveBill(january, QStringLiteral("bench"));
        // One save is divided by the number of drafts, because its cost is set against all the
        // bills of the year: 480 ms over 240 drafts would count as 2 ms per bill.
        saves.push_back(BenchMs(t) / drafts);
        shell.push_back(ShellSeconds(file, read) * 1000);
    }
    TContractBill last;
    store.FindBill(drafts, last);
    std::printf("Medians of five, per recalculated bill (our program), beside the sqlite3 shell reading the person's year once:\n");
    PrintShellLine("RecalculateBills, per bill", BenchMedian(recalculations), BenchMedian(shell));
    PrintShellLine("SaveBill of the January draft, per bill", BenchMedian(saves), BenchMedian(shell));
    // A bill's share is divided by the shell's time for the whole year, so 0.5 ms beside 10 ms
    // prints as 0.050.
    std::printf("  ratios to the shell's read of the year: %.3f and %.3f\n", BenchMedian(recalculations) / BenchMedian(shell),
                BenchMedian(saves) / BenchMedian(shell));
    std::printf("  the last draft: net %s, pension contribution %s\n", qPrintable(FormatZloty(last.Net)),
                qPrintable(FormatZloty(last.PensionInsured)));
    // The drafts were inserted without a pension contribution, so a positive one on the last draft
    // shows that the calculation reached the end of the year. The default 240 drafts of 900 total
    // about 216,000, below the annual limit of 260,190.
    return BenchExitCode(last.PensionInsured > Currency() ? 0 : 1);
}
