// The social benefit fund of a company with 2,000 employment contracts (4,000 changes of terms), 1,000 money
// entries and 20,000 granted benefits over 2025 and 2026: Summary, PreviousBalance and TransferReminder in ms
// (median of the runs) beside the sqlite3 shell running the same selects, and the ratios.
// Usage: bench_social_fund [contracts=2000] [runs=5]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/additions/uSocialFundRepository.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Fills one payroll book with contracts, transfers and benefits whose totals are known in advance,
// then times three fund calculations against the sqlite3 shell. Even indexes go to 2025 and odd
// ones to 2026, and the sums kept while inserting become the expected results. The fill is
// committed and both fund years are saved before the timed loop starts, since the shell reads the
// same file from another process. The results of the last run are checked after the loop, then the
// medians are printed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least one contract is needed: the grants pick a person by the remainder of
    // persons.size(), which must not be zero.
    const int contracts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int entries = 1000, benefits = 20000, types = 10;
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    // The latest start is 26 September 2022 (day 999), so every contract already runs when 2025
    // begins.
    const QList<qint32> persons =
        AddBenchEmployees(c, company, contracts, [](int) { return Currency::FromInt(6000); }, [](int i) { return EncodeDate(2020, 1, 1) + i % 1000; });
    TSocialFundRepository fund(&store.Payroll);

    c.StartTransaction();
    // Half time from 1 April 2026 and full time again from 1 October: (3 + 6 x 0,5 + 3) / 12 = 0,75 a contract.
    TDbQuery change(c, QStringLiteral("INSERT INTO umowa_o_prace_zmiana (id_umowa_o_prace, obowiazuje_od, stanowisko, etat_licznik, etat_mianownik, "
                                      "wynagrodzenie, stawka_godzinowa) SELECT id, :od, 'Specjalista', :l, :m, 6000, 0 FROM umowa_o_prace WHERE id_firma = :f"));
    for (const auto& [from, numerator, denominator] : {std::tuple{EncodeDate(2026, 4, 1), 1, 2}, std::tuple{EncodeDate(2026, 10, 1), 1, 1}}) {
        SetParamDate(change, QStringLiteral("od"), from);
        SetParamInt(change, QStringLiteral("l"), numerator);
        SetParamInt(change, QStringLiteral("m"), denominator);
        SetParamInt(change, QStringLiteral("f"), company);
        change.ExecSQL();
    }
    TDbQuery entry(c, QStringLiteral("INSERT INTO zfss_zapis (id_firma, rok, rodzaj, data_zapisu, kwota) VALUES (:f, :r, :k, :d, :a)"));
    // Index 0 holds 2025 and index 1 holds 2026, the same i % 2 that picks the year.
    Currency entrySum[2];
    for (int i = 0; i < entries; ++i) {
        const int year = 2025 + i % 2;
        // 50 is even, so the years get different amounts: 100 to 148 in 2025 and 101 to 149 in
        // 2026. The 500 entries of each add up to 62,000 and 62,500.
        const Currency amount = Currency::FromInt(100 + i % 50);
        SetParamInt(entry, QStringLiteral("f"), company);
        SetParamInt(entry, QStringLiteral("r"), year);
        SetParamInt(entry, QStringLiteral("k"), SocialFundEntryKindToDb(TSocialFundEntryKind::sfeTransfer));
        // Neither year is a leap year, so offset 364 is 31 December and no entry date leaves its
        // year.
        SetParamDate(entry, QStringLiteral("d"), EncodeDate(year, 1, 1) + i % 365);
        SetParamCurrency(entry, QStringLiteral("a"), amount);
        entry.ExecSQL();
        entrySum[i % 2] += amount;
    }
    TDbQuery type(c, QStringLiteral("INSERT INTO zfss_rodzaj (id_firma, nazwa) VALUES (:f, :n)"));
    QList<qint32> typeIds;
    for (int t = 0; t < types; ++t) {
        SetParamInt(type, QStringLiteral("f"), company);
        SetParamText(type, QStringLiteral("n"), QStringLiteral("Rodzaj %1").arg(t + 1));
        type.ExecSQL();
        typeIds << qint32(c.LastInsertId());
    }
    TDbQuery grant(c, QStringLiteral("INSERT INTO zfss_swiadczenie (id_firma, id_zfss_rodzaj, id_umowa_wykonawca, forma, kwota, data_przyznania, "
                                     "rok_wyplaty, miesiac_wyplaty) VALUES (:f, :t, :o, 1, :a, :d, :r, :m)"));
    Currency benefitSum[2];
    for (int i = 0; i < benefits; ++i) {
        // 12 is even too, so the parity of i ties month to year: 2025 gets only odd months and
        // 2026 only even ones. i = 0 is January 2025 and i = 1 is February 2026.
        const int year = 2025 + i % 2, month = i % 12 + 1;
        // Built as text to keep the decimals exact, with the cents padded to two digits: i = 207
        // gives 57.07, where an unpadded 7 would read as 57.7.
        const Currency amount = Currency::FromString(QStringLiteral("%1.%2").arg(50 + i % 200).arg(i % 100, 2, 10, QLatin1Char('0')));
        SetParamInt(grant, QStringLiteral("f"), company);
        SetParamInt(grant, QStringLiteral("t"), typeIds[i % types]);
        SetParamInt(grant, QStringLiteral("o"), persons[i % persons.size()]);
        SetParamCurrency(grant, QStringLiteral("a"), amount);
        SetParamDate(grant, QStringLiteral("d"), EncodeDate(year, month, 1));
        SetParamInt(grant, QStringLiteral("r"), year);
        SetParamInt(grant, QStringLiteral("m"), month);
        grant.ExecSQL();
        benefitSum[i % 2] += amount;
    }
    // Ends the fill, so that the shell, which opens the file itself, can see the rows.
    c.Commit();
    for (const int year : {2025, 2026}) {
        TSocialFundYear f;
        // The year is fetched first and only two fields are changed, so whatever else FindYear put
        // into f is saved back with them. The write-off is computed from the base wage and must
        // follow it.
        fund.FindYear(company, year, f);
        f.BaseWage = Currency::FromString(QStringLiteral("7848.60"));
        f.WriteOffPerEmployee = SocialFundWriteOffPerFte(f.BaseWage);
        fund.SaveYear(f, QStringLiteral("bench"));
    }

    // The contracts and their changes are read for the whole company whatever the year; only the
    // fund year, the benefits and the entries are narrowed to AYear.
    const auto script = [&](int AYear) {
        return QStringLiteral(
                   "SELECT * FROM zfss_rok WHERE id_firma = %1 AND rok = %2;\n"
                   "SELECT * FROM umowa_o_prace WHERE id_firma = %1 ORDER BY data_rozpoczecia DESC, id DESC;\n"
                   "SELECT z.* FROM umowa_o_prace_zmiana z JOIN umowa_o_prace u ON u.id = z.id_umowa_o_prace WHERE u.id_firma = %1 "
                   "ORDER BY z.id_umowa_o_prace, z.obowiazuje_od, z.id;\n"
                   "SELECT SUM(kwota) FROM zfss_swiadczenie WHERE id_firma = %1 AND rok_wyplaty = %2;\n"
                   "SELECT * FROM zfss_zapis WHERE id_firma = %1 AND rok = %2 ORDER BY data_zapisu, id;\n")
            .arg(company)
            .arg(AYear);
    };
    std::vector<double> summaryMs, previousMs, reminderMs, summaryShell, previousShell;
    TSocialFundSummary summary;
    Currency previous;
    QString reminder;
    // Each shell run directly follows the call it is compared with, so a passing load on the
    // machine tends to touch both.
    for (int run = 0; run < runs; ++run) {
        summaryMs.push_back(PayrollBenchMs([&] { summary = fund.Summary(company, 2026); }));
        summaryShell.push_back(ShellSeconds(store.File, script(2026)) * 1000);
        previousMs.push_back(PayrollBenchMs([&] { previous = fund.PreviousBalance(company, 2026); }));
        // The balance before 2026 is the outcome of 2025, so its reference reads the rows of 2025.
        previousShell.push_back(ShellSeconds(store.File, script(2025)) * 1000);
        reminderMs.push_back(PayrollBenchMs([&] { reminder = fund.TransferReminder(company, EncodeDate(2026, 6, 15)); }));
    }
    // 2,000 contracts at 0.75 make 1,500 full-time jobs; decimal arithmetic lets the check below
    // ask for exact equality.
    const Currency fte = Currency::FromString(QStringLiteral("0.75")) * std::int64_t(contracts);
    CheckBenchReference(summary.EmployeesComputed == fte,
                        QStringLiteral("the contracts give %1 full-time jobs, not %2").arg(summary.EmployeesComputed.ToPlainString(), fte.ToPlainString()));
    // Every entry was inserted as a transfer, so the transfers must equal the whole entry sum of
    // 2026.
    CheckBenchReference(summary.Benefits == benefitSum[1] && summary.Transferred == entrySum[1],
                        QStringLiteral("the summary of 2026 sums %1 of benefits and %2 of transfers").arg(summary.Benefits.ToPlainString(),
                                                                                                            summary.Transferred.ToPlainString()));
    // With the default sizes this is 62,000 less 1,494,900, so the expected balance is negative:
    // -1,432,900.
    CheckBenchReference(previous == entrySum[0] - benefitSum[0], QStringLiteral("the balance of 2025 is %1").arg(previous.ToPlainString()));
    CheckBenchReference(!reminder.isEmpty(), QStringLiteral("June with a first installment short gives a reminder"));

    std::printf("contracts: %d, changes: %d, entries: %d, benefits: %d, runs: %d (medians)\n", contracts, 2 * contracts, entries, benefits, runs);
    const double shell = BenchMedian(summaryShell);
    PrintPayrollBenchRow("Summary 2026", BenchMedian(summaryMs), shell);
    PrintPayrollBenchRow("PreviousBalance (summary of 2025)", BenchMedian(previousMs), BenchMedian(previousShell));
    // The reminder has no script of its own and is set against the 2026 reference of the first
    // row.
    PrintPayrollBenchRow("TransferReminder (summary of 2026)", BenchMedian(reminderMs), shell);
    std::printf("%s\n", qPrintable(reminder));
    return BenchExitCode();
}
