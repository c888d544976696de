// The cash-register obligation of a busy shop: two years of 100,000 issued invoices (200,000 lines, 50,000
// later payments, half of the invoices to private persons, the other half to businesses) and 20 registers
// with a final daily report every day. Times Summary of the second year, the path of the obligation window,
// beside the sqlite3 shell running the same eight invoice statements; the goal is within 5 times of the shell.
// Usage: bench_fiscal_obligation [invoices] [runs]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/InvoiceBenchSupport.h"
#include "db/uCompanyRepository.h"
#include "fiscal/uFiscalObligationRepository.h"
#include "fiscal/uFiscalRepository.h"
#include "fiscal/uFiscalSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Fills a book with two years of invoices and daily register reports, then times the yearly
// obligation summary against the sqlite3 shell. The two fill functions spread their rows over the
// same start date and number of days, so invoices and reports cover one period. Main prepares the
// schema, the registers and the settings first, then fills and analyses the tables, and only then
// starts timing. The shell runs a script of eight SELECTs over the invoice tables in the same
// file. The sales count and the ratio of the medians are both checked.
const TDateTime ObligationBenchStart = EncodeDate(2024, 1, 1);
// 2024 is a leap year, so the two years have 366 + 365 = 731 days and the last one is 31 December
// 2025.
constexpr int ObligationBenchDays = 731;

// Writes each invoice with its buyer, one summary row, two lines and, for odd indexes, a later
// payment, all in one transaction. The statements are prepared once and bound again for every row.
// The columns follow from the index alone, so two runs with the same count fill the same book.
void FillObligationInvoices(TDbConnection& C, int ACompanyId, int ACount)
{
    C.StartTransaction();
    TDbQuery f(C, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, forma_platnosci, "
                                 "stan_zaplaty) VALUES (:f, 'VAT', 2, :n, :d, :fp, :z)"));
    TDbQuery p(C, QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, kolejnosc, nazwa, rodzaj_identyfikatora, "
                                 "identyfikator_podatkowy) VALUES (:f, 2, 0, :n, :k, :t)"));
    // The net 150 equals the two lines of 75 written below, and the payment of 184.50 is 1.23
    // times that amount.
    TDbQuery s(C, QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto) VALUES (:f, '1', 150)"));
    TDbQuery w(C, QStringLiteral("INSERT INTO faktura_wiersz (id_faktura, nr_wiersza, stan_przed, nazwa, pkwiu, wartosc_netto) "
                                 "VALUES (:f, :nr, 0, :n, :p, :w)"));
    TDbQuery z(C, QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota, forma_platnosci) VALUES (:f, :d, 184.50, 6)"));
    for (int i = 0; i < ACount; ++i) {
        // Invoices go round the days: index 0 and index 731 both fall on 1 January 2024. As 731 is
        // odd, a day gets a private buyer in one round and a business in the next.
        const TDateTime day = ObligationBenchStart + i % ObligationBenchDays;
        const bool privatePerson = i % 2 == 0;
        f.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
        f.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FV/%1").arg(i + 1));
        f.ParamByName(QStringLiteral("d")).SetAsDateTime(day);
        // The remainders mix the cases: index 9 is a business invoice with payment form 6 and
        // payment state 1, index 5 has form 6 and state 0, and index 6 is private with form 1 and
        // state 1.
        f.ParamByName(QStringLiteral("fp")).SetAsInteger(i % 4 == 1 ? 6 : 1);
        f.ParamByName(QStringLiteral("z")).SetAsInteger(i % 3 == 0 ? 1 : 0);
        f.ExecSQL();
        // The id has to be read before the next insert, since the buyer's row would replace the
        // last inserted id. The buyer, summary, lines and payment all hang on it.
        const int id = static_cast<int>(C.LastInsertId());
        p.ParamByName(QStringLiteral("f")).SetAsInteger(id);
        p.ParamByName(QStringLiteral("n")).SetAsString(privatePerson ? QStringLiteral("Jan Kowalski") : QStringLiteral("Hurtownia sp. z o.o."));
        p.ParamByName(QStringLiteral("k")).SetAsInteger(privatePerson ? 4 : 1);
        p.ParamByName(QStringLiteral("t")).SetAsString(privatePerson ? QString() : QStringLiteral("7251801126"));
        p.ExecSQL();
        s.ParamByName(QStringLiteral("f")).SetAsInteger(id);
        s.ExecSQL();
        for (int line = 1; line <= 2; ++line) {
            w.ParamByName(QStringLiteral("f")).SetAsInteger(id);
            w.ParamByName(QStringLiteral("nr")).SetAsInteger(line);
            w.ParamByName(QStringLiteral("n")).SetAsString(line == 1 ? QStringLiteral("Usługa") : QStringLiteral("Woda"));
            w.ParamByName(QStringLiteral("p")).SetAsString(line == 1 ? QStringLiteral("96.02") : QStringLiteral("36.00"));
            w.ParamByName(QStringLiteral("w")).SetAsFloat(75);
            w.ExecSQL();
        }
        // Only business invoices get a payment row, so 100,000 invoices give 50,000. It is dated a
        // week after issue, so the latest ones fall in January 2026.
        if (i % 2 == 1) {
            z.ParamByName(QStringLiteral("f")).SetAsInteger(id);
            z.ParamByName(QStringLiteral("d")).SetAsDateTime(day + 7);
            z.ExecSQL();
        }
    }
    C.Commit();
}

// Writes one report with a single rate line for each register and day, numbered from 1 without
// gaps for each register: 20 registers give 14,620 reports. The report's id is taken right after
// its insert, because the rate line's insert would replace it.
void FillObligationReports(TDbConnection& C, int ACompanyId, int ARegisters)
{
    C.StartTransaction();
    TDbQuery r(C, QStringLiteral("INSERT INTO raport_dobowy (id_firma, numer_raportu, data_sprzedazy, numer_unikatowy_kasy, "
                                 "liczba_paragonow, stan) VALUES (:f, :n, :d, :k, 80, 2)"));
    TDbQuery s(C, QStringLiteral("INSERT INTO raport_dobowy_stawka (id_raport_dobowy, stawka_vat, litera_ptu, brutto, podatek) "
                                 "VALUES (:r, '23', 'A', 123.00, 23.00)"));
    for (int k = 0; k < ARegisters; ++k)
        for (int day = 0; day < ObligationBenchDays; ++day) {
            r.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
            r.ParamByName(QStringLiteral("n")).SetAsInteger(day + 1);
            r.ParamByName(QStringLiteral("d")).SetAsDateTime(ObligationBenchStart + day);
            r.ParamByName(QStringLiteral("k")).SetAsString(QStringLiteral("KAS%1").arg(k + 1, 8, 10, QLatin1Char('0')));
            r.ExecSQL();
            s.ParamByName(QStringLiteral("r")).SetAsInteger(static_cast<int>(C.LastInsertId()));
            s.ExecSQL();
        }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int invoices = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    constexpr int registers = 20;
    // Declared before the connection, the folder is destroyed after it, so the database is closed
    // by the time its file is removed. The book has to be a real file for the shell to open it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("obligation.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    // The migrations are registered before the book is opened, as OpenFiscalBenchBook does too.
    RegisterFiscalMigrations();
    const int companyId = OpenInvoiceBenchBook(c, file);
    TCompany company;
    TCompanyRepository(&c).FindById(companyId, company);
    TFiscalObligationRepository repo(&c, company);
    repo.CreateSchema();
    TFiscalRepository fiscal(&c, companyId);
    for (int k = 0; k < registers; ++k) {
        TFiscalDevice card;
        // The same pattern as in FillObligationReports: the numbers must agree, or the reports
        // would belong to registers without a card.
        card.DeviceNo = QStringLiteral("KAS%1").arg(k + 1, 8, 10, QLatin1Char('0'));
        card.ActiveFrom = ObligationBenchStart;
        card.ActiveTo = ObligationBenchStart + 30;   // ended: the year is computed, not overridden by a register
        fiscal.SaveDevice(card);
    }
    // The settings are loaded before one field is changed, so the others keep their loaded values
    // when saved.
    TFiscalObligationSettings settings = repo.LoadSettings();
    settings.PartOne = {7};
    repo.SaveSettings(settings, QStringLiteral("bench"));

    QElapsedTimer fill;
    fill.start();
    FillObligationInvoices(c, companyId, invoices);
    FillObligationReports(c, companyId, registers);
    // Run after both fills, so that the statistics describe the full tables.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d issued invoices over 2024-2025 (%d lines, %d payments, half to private persons), %d registers with %d "
                "final reports (filled in %.1f s)\n",
                invoices, 2 * invoices, invoices / 2, registers, registers * ObligationBenchDays, fill.nsecsElapsed() / 1e9);

    // The summary of 2025 reads 2024-2025 with the issue-date window three months either side.
    const QString w = QStringLiteral("f.id_firma = %1 AND f.stan = 2 AND f.data_wystawienia >= '%2' AND f.data_wystawienia < '%3'")
                          .arg(companyId)
                          .arg(BenchStoredDate(c, EncodeDate(2023, 10, 1)), BenchStoredDate(c, EncodeDate(2026, 4, 1)));
    // The fill writes nothing to faktura_korygowana or faktura_zaplata, and no line name matches
    // the LIKE pattern, so those statements mostly measure the search and not the output of rows.
    const QStringList statements = {
        QStringLiteral("SELECT f.id, f.numer, f.rodzaj_faktury, f.data_wystawienia, f.data_sprzedazy, f.okres_do, f.waluta, f.kurs_waluty, "
                       "f.faktura_do_paragonu, f.typ_korekty, f.forma_platnosci, f.stan_zaplaty FROM faktura f WHERE %1 ORDER BY f.id"),
        QStringLiteral("SELECT p.id_faktura, p.rodzaj_identyfikatora, p.identyfikator_podatkowy, p.nazwa, p.jst, p.gv FROM faktura_podmiot p "
                       "JOIN faktura f ON f.id = p.id_faktura WHERE %1 AND p.rodzaj = 2 ORDER BY p.id_faktura, p.kolejnosc, p.id"),
        QStringLiteral("SELECT k.id_faktura, k.id_faktura_korygowana, k.data_wystawienia FROM faktura_korygowana k JOIN faktura f ON "
                       "f.id = k.id_faktura WHERE %1 ORDER BY k.id_faktura, k.kolejnosc"),
        QStringLiteral("SELECT p.id_faktura, p.kategoria, p.netto FROM faktura_podsumowanie p JOIN faktura f ON f.id = p.id_faktura WHERE %1"),
        QStringLiteral("SELECT w.id_faktura, w.wartosc_netto FROM faktura_wiersz w JOIN faktura f ON f.id = w.id_faktura WHERE %1 AND "
                       "w.stan_przed = 0 AND w.nazwa LIKE '%(nr inw. %'"),
        QStringLiteral("SELECT w.id_faktura, w.wartosc_netto, w.pkwiu, w.cn, w.nazwa FROM faktura_wiersz w JOIN faktura f ON "
                       "f.id = w.id_faktura WHERE %1 AND w.stan_przed = 0"),
        QStringLiteral("SELECT z.id_faktura, z.kwota, z.forma_platnosci FROM faktura_zaplata z JOIN faktura f ON f.id = z.id_faktura WHERE %1"),
        QStringLiteral("SELECT w.id_faktura, w.kwota, w.forma_platnosci FROM faktura_wplata w JOIN faktura f ON f.id = w.id_faktura WHERE %1"),
    };
    // The rows are thrown away, so the speed of a terminal does not enter the shell's time.
    QString script = QStringLiteral(".output /dev/null\n");
    // Only the text %1 is replaced, which leaves the percent signs of the LIKE pattern as they
    // are.
    for (const QString& statement : statements)
        script += QString(statement).replace(QStringLiteral("%1"), w) + QStringLiteral(";\n");

    std::vector<double> ours, shell;
    TFiscalObligationSummary summary;
    int statementsPerSummary = 0;
    for (int i = 0; i < runs; ++i) {
        // The counter keeps growing, so the difference gives the statements of this one call; the
        // last run's figure is printed.
        const int before = repo.StatementCount();
        ours.push_back(BenchTimedMs([&] { summary = repo.Summary(2025, EncodeDate(2025, 12, 31)); }));
        statementsPerSummary = repo.StatementCount() - before;
        shell.push_back(ShellSeconds(file, script) * 1000);
    }
    // Integer arithmetic from left to right: 100,000 invoices give 50,000, times 365 is
    // 18,250,000, divided by 731 is 24,965. Dividing 365 by 731 first would give 0.
    const qsizetype expectedSales = (invoices + 1) / 2 * 365 / ObligationBenchDays;
    CheckBenchReference(summary.Sales.size() >= expectedSales,
                        QStringLiteral("Summary of 2025 counted %1 sales").arg(summary.Sales.size()));
    std::printf("Medians of %d runs (our program, then the sqlite3 shell on the same file):\n", runs);
    PrintShellLine(qPrintable(QStringLiteral("Summary of 2025 (%1 sales, %2 statements)").arg(summary.Sales.size()).arg(statementsPerSummary)),
                   BenchMedian(ours), BenchMedian(shell));
    const double reference = BenchMedian(shell);
    // Without a measured shell time there is nothing to compare with, so the goal is not judged at
    // all.
    if (reference > 0)
        CheckBenchGoal(BenchMedian(ours) <= 5 * reference, QStringLiteral("Summary within 5 times of the shell's eight statements"));
    return BenchExitCode();
}
