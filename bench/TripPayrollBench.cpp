// Business trips and the payroll: a payroll list of 1,000 employees, 300 of them with two trips of the
// month, calculated without and with the trip component provider (budget: within 1.2 times); the ledger
// entries of a year of 10,000 trips and SyncPayrollPaid over 2,000 payroll trips, each beside the sqlite3
// shell running the same statements on the same file.
// Usage: bench_trip_payroll [employees=1000]

#include "bench/BenchMedian.h"
#include "bench/BenchScalar.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "db/uDbWrite.h"
#include "trips/uBusinessTripLedger.h"
#include "trips/uBusinessTripPayroll.h"
#include "trips/uBusinessTripRepository.h"
#include "trips/uBusinessTripSchema.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The select list of the shell's ledger query, put in at its %1. The shell is to do the same work
// as BusinessTripLedgerEntries, so a column added to the one belongs in the other.
const char* const EntryColumns = "id, id_firma, numer, rodzaj_osoby, id_osoby, osoba, cel, miejsce, zagraniczna, data_rozliczenia, "
                                 "data_zatwierdzenia, sposob_wyplaty, razem, zwolnione, nadwyzka, koszt_podatkowy, saldo";

// ATrips approved employee trips of person APerson(i), departures from AFirst one every AStep days; paid in
// the payroll month given (by payroll unless AMethod says otherwise), a third of them with an excess.
void AddBenchTrips(TDbConnection& C, int ACompany, int ATrips, const std::function<qint32(int)>& APerson, TDateTime AFirst, double AStep,
                   int AYear, int AMonth, int ANumberFrom, int AMethod = 3)
{
    C.StartTransaction();
    TDbQuery q(C, DbInsertSql(C, QStringLiteral("podroz_sluzbowa"),
                              DbColumnList(QStringLiteral("id_firma, numer, rok, numer_w_roku, rodzaj_osoby, id_osoby, osoba, cel, miejsce, wyjazd, "
                                                          "powrot, stan, data_rozliczenia, data_zatwierdzenia, sposob_wyplaty, wyplata_rok, "
                                                          "wyplata_miesiac, razem, zwolnione, nadwyzka, koszt_podatkowy, saldo, utworzyl, "
                                                          "data_utworzenia, wersja")),
                              false));
    for (int i = 0; i < ATrips; ++i) {
        // TDateTime counts in days, so AStep is a fraction of a day and 0.3 is 07:12. With 2
        // January and a step of 0.04, trip 25 leaves on 3 January at 07:12 and returns 12 hours
        // later.
        const TDateTime departure = AFirst + i * AStep + 0.3;
        const int number = ANumberFrom + i;
        // Trips 0, 3, 6 and so on total 330, of which 30 are excess; the others total 300 with
        // none. The number of components expected in main rests on this rule.
        const bool excess = i % 3 == 0;
        SetParamInt(q, QStringLiteral("id_firma"), ACompany);
        SetParamText(q, QStringLiteral("numer"), QStringLiteral("DS/%1/%2").arg(number).arg(AYear));
        SetParamInt(q, QStringLiteral("rok"), AYear);
        SetParamInt(q, QStringLiteral("numer_w_roku"), number);
        SetParamInt(q, QStringLiteral("rodzaj_osoby"), 1);
        SetParamInt(q, QStringLiteral("id_osoby"), APerson(i));
        SetParamText(q, QStringLiteral("osoba"), QStringLiteral("Pracownik %1").arg(APerson(i)));
        SetParamText(q, QStringLiteral("cel"), QStringLiteral("Spotkanie z klientem"));
        SetParamText(q, QStringLiteral("miejsce"), QString::fromUtf8("Kraków"));
        SetParamDateTime(q, QStringLiteral("wyjazd"), departure);
        SetParamDateTime(q, QStringLiteral("powrot"), departure + 0.5);
        // The ledger query and the synchronisation both look for state 3. SyncPayrollPaid moves
        // the trips of the list to 4, and main sets them back.
        SetParamInt(q, QStringLiteral("stan"), 3);
        // The ledger goes by this date first. In the 2024 batch the last trip leaves 9999 * 0.036
        // + 0.3 = 360.26 days after 1 January, on 26 December, and is settled on the 27th, so all
        // 10,000 stay inside the year.
        SetParamDateTime(q, QStringLiteral("data_rozliczenia"), DateOf(departure) + 1);
        SetParamDateTime(q, QStringLiteral("data_zatwierdzenia"), DateOf(departure) + 2);
        // The synchronisation picks trips with method 3. The 2024 batch passes 1 and so stays out
        // of it.
        SetParamInt(q, QStringLiteral("sposob_wyplaty"), AMethod);
        SetParamInt(q, QStringLiteral("wyplata_rok"), AYear);
        SetParamInt(q, QStringLiteral("wyplata_miesiac"), AMonth);
        SetParamCurrency(q, QStringLiteral("razem"), Currency::FromInt(excess ? 330 : 300));
        SetParamCurrency(q, QStringLiteral("zwolnione"), Currency::FromInt(300));
        SetParamCurrency(q, QStringLiteral("nadwyzka"), Currency::FromInt(excess ? 30 : 0));
        SetParamCurrency(q, QStringLiteral("koszt_podatkowy"), Currency());
        SetParamCurrency(q, QStringLiteral("saldo"), Currency::FromInt(excess ? 230 : 200));
        SetParamText(q, QStringLiteral("utworzyl"), QStringLiteral("bench"));
        SetParamDateTime(q, QStringLiteral("data_utworzenia"), departure - 3);
        SetParamInt(q, QStringLiteral("wersja"), 0);
        q.ExecSQL();
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // With at least 10 employees there are 3 or more travellers; with none, the i % travellers
    // below would divide by zero.
    const int employees = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    const int travellers = employees * 3 / 10;
    RegisterBusinessTripMigrations();
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    TPayrollRepository& payroll = store.Payroll;
    TBusinessTripRepository trips(&c);
    trips.CreateSchema();
    const QList<qint32> persons = AddBenchEmployees(c, company, employees, [](int i) { return Currency::FromInt(5000 + 3 * (i % 500)); },
                                                    [](int) { return EncodeDate(2024, 1, 1); });

    TPayroll list = payroll.NewPayroll(company, 2025, 1);
    payroll.SavePayroll(list, QStringLiteral("bench"));
    const QDate paid = ToQDate(list.PaymentDate);
    // Two trips of the list's payment month for each of the first 30 % of the employees.
    AddBenchTrips(c, company, 2 * travellers, [&](int i) { return persons[i % travellers]; }, EncodeDate(2025, 1, 2), 0.04, paid.year(), paid.month(),
                  1);
    // Done once and outside the timing, so the rounds below measure the recalculation alone.
    payroll.AddEmployees(list.Id, QStringLiteral("bench"));

    std::vector<double> without, with;
    for (int round = 0; round < 3; ++round) {
        // The order matters: unregistering first gives a list without trips, registering then
        // gives one with them. The last calculation of the loop therefore leaves the trip
        // components in the database, where the count below finds them.
        TBusinessTripPayroll::Unregister();
        without.push_back(PayrollBenchMs([&] { payroll.RecalculatePayroll(list.Id); }));
        TBusinessTripPayroll::Register(&c, &payroll);
        with.push_back(PayrollBenchMs([&] { payroll.RecalculatePayroll(list.Id); }));
    }
    // The provider's own share: its look-ups for every item of the list, outside the calculation.
    const TPayrollItems items = payroll.GetItems(list.Id);
    const TEmploymentContracts contracts = payroll.GetContracts(company, 0);
    std::vector<double> provider;
    int provided = 0;
    for (int round = 0; round < 3; ++round)
        provider.push_back(PayrollBenchMs([&] {
            // Reset in each round, so the number printed is that of one pass and not of three. The
            // search for an item's contract is part of the measured time: 1,000 items against
            // 1,000 contracts make a million comparisons.
            provided = 0;
            for (const TPayrollItem& item : items)
                for (const TEmploymentContract& k : contracts)
                    if (k.Id == item.ContractId)
                        provided += int(TripPayrollComponents(payroll, item, k, true).size());
        }));
    const int components = BenchScalar(c, QStringLiteral("SELECT COUNT(*) FROM lista_plac_skladnik WHERE rodzaj IN (20, 21)"));
    // One component for each trip and one more for each with an excess; adding 2 before dividing
    // by 3 rounds up. 300 travellers have 600 trips, 200 of them with an excess, which gives 800;
    // 3 travellers have 6 and 2, which gives 8.
    const int expectedComponents = 2 * travellers + (2 * travellers + 2) / 3;
    CheckBenchReference(components == expectedComponents,
                        QStringLiteral("the list holds %1 trip components, not %2").arg(components).arg(expectedComponents));

    // A year of 10,000 trips for the books.
    AddBenchTrips(c, company, 10000, [&](int i) { return persons[i % employees]; }, EncodeDate(2024, 1, 1), 0.036, 2024, 12, 1, 1);
    // Run once the 10,000 trips are in. The statistics are stored in the file, so the shell's
    // planner has them as well.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    const QString file = store.File;
    // The upper bound is exclusive, which takes in all of 31 December, while the program's call
    // names the first and last day. The trips for the January list are settled in 2025 and stay
    // out of both.
    const QString ledgerSql = QStringLiteral(".output /dev/null\nSELECT %1 FROM podroz_sluzbowa WHERE id_firma = %2 AND stan IN (3, 4) AND "
                                             "COALESCE(data_rozliczenia, data_zatwierdzenia) >= '2024-01-01 00:00:00.000' AND "
                                             "COALESCE(data_rozliczenia, data_zatwierdzenia) < '2025-01-01 00:00:00.000' "
                                             "ORDER BY COALESCE(data_rozliczenia, data_zatwierdzenia), id;\n")
                                  .arg(QString::fromLatin1(EntryColumns))
                                  .arg(company);
    std::vector<double> ours, shell;
    size_t entries = 0;
    for (int round = 0; round < 5; ++round) {
        ours.push_back(PayrollBenchMs(
            [&] { entries = BusinessTripLedgerEntries(&c, company, EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31)).size(); }));
        shell.push_back(ShellSeconds(file, ledgerSql) * 1000);
    }
    // Taken now, because the same two vectors are cleared and filled again for the
    // synchronisation.
    const double ledgerOurs = BenchMedian(ours), ledgerShell = BenchMedian(shell);

    // SyncPayrollPaid over the list's trips and 1,400 more of the company's payroll trips, after the list's
    // approval: the list's trips become paid, then the reset turns them back for the next round.
    AddBenchTrips(c, company, 2000 - 2 * travellers, [&](int i) { return persons[i % employees]; }, EncodeDate(2025, 3, 1), 0.05, 2025, 4,
                  5000);
    // The shell's join reads lists with stan = 2, so the list has to be approved before the rounds
    // below. Numbers from 5000 keep the extra trips of 2025 clear of the list's own, which start
    // at 1.
    payroll.ApprovePayroll(list.Id, QStringLiteral("bench"));
    SetSessionUser(SystemSessionUser());
    // Builds one transaction for the shell: the paid components, the candidate trips, then an
    // UPDATE for each trip of the list. The updates are written out beforehand, so the shell does
    // not have to match trips to lists itself.
    QString syncSql = QStringLiteral(".output /dev/null\nBEGIN;\nSELECT s.id_zrodla, l.id AS id_listy, l.numer, l.stan, l.data_wyplaty FROM "
                                     "lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja JOIN lista_plac l ON "
                                     "l.id = p.id_lista_plac WHERE l.id_firma = %1 AND s.rodzaj IN (20, 21) AND s.id_zrodla > 0 AND l.stan = 2 "
                                     "ORDER BY l.data_wyplaty, l.id;\n")
                          .arg(company)
                      + QStringLiteral("SELECT * FROM podroz_sluzbowa WHERE id_firma = %1 AND rodzaj_osoby = 1 AND sposob_wyplaty = 3 AND stan IN (3, 4);\n")
                            .arg(company);
    {
        // DISTINCT is needed because a trip with an excess has two components with the same
        // id_zrodla: 800 components come from 600 trips. The braces end the query before the timed
        // rounds, which write to the trips.
        TDbQuery q(c, QStringLiteral("SELECT DISTINCT s.id_zrodla FROM lista_plac_skladnik s WHERE s.rodzaj IN (20, 21)"));
        for (q.Open(); !q.Eof(); q.Next())
            syncSql += QString::fromUtf8("UPDATE podroz_sluzbowa SET stan = 4, zmienil = 'program', data_modyfikacji = '2025-02-01 10:00:00.000', "
                                         "wersja = wersja + 1, data_wyplaty = '%1', dokument_wyplaty = 'Lista płac %2', id_dokument_wyplaty = %3 "
                                         "WHERE id = %4 AND stan = 3;\n")
                           .arg(DateTimeToDbText(list.PaymentDate), list.Number)
                           .arg(list.Id)
                           .arg(q.Fields(0).AsInteger());
    }
    // Leaves the file as it was, so that the same updates find their trips in state 3 in the next
    // round.
    syncSql += QStringLiteral("ROLLBACK;\n");
    ours.clear();
    shell.clear();
    int changed = 0;
    bool synced = true;
    for (int round = 0; round < 5; ++round) {
        ours.push_back(PayrollBenchMs([&] { changed = trips.SyncPayrollPaid(company); }));
        // Collects the outcome of all five rounds, since changed holds just the latest one.
        synced = synced && changed == 2 * travellers;
        // Has to come before the shell's turn: its updates match stan = 3 and would change nothing
        // after the program's own synchronisation. The next round needs it too, as SyncPayrollPaid
        // must again find trips to mark.
        c.ExecSQL(QStringLiteral("UPDATE podroz_sluzbowa SET stan = 3, data_wyplaty = NULL, dokument_wyplaty = NULL, id_dokument_wyplaty = 0 WHERE stan = 4"));
        shell.push_back(ShellSeconds(file, syncSql) * 1000);
    }
    // Register was given the addresses of c and payroll, which end with main, so the provider is
    // taken off before they go.
    TBusinessTripPayroll::Unregister();

    std::printf("employees: %d, %d of them with two trips of %02d.%d\n", employees, travellers, paid.month(), paid.year());
    const double w = BenchMedian(without), t = BenchMedian(with);
    std::printf("  %-44s %9.1f ms\n", "RecalculatePayroll without \"Delegacje\"", w);
    std::printf("  %-44s %9.1f ms   %.2fx (budget 1.2x)\n", "RecalculatePayroll with \"Delegacje\"", t, w > 0 ? t / w : 0.0);
    std::printf("  %-44s %9.1f ms   %d components\n", "the provider alone over the list's items", BenchMedian(provider), provided);
    std::printf("Medians of five (our program, then the sqlite3 shell on the same file):\n");
    PrintShellLine(qPrintable(QStringLiteral("BusinessTripLedgerEntries of 2024 (%1)").arg(entries)), ledgerOurs, ledgerShell);
    PrintShellLine(qPrintable(QStringLiteral("SyncPayrollPaid over 2000 trips (%1 paid)").arg(changed)), BenchMedian(ours), BenchMedian(shell));
    CheckBenchReference(entries == 10000, QStringLiteral("the year gives %1 entries, not 10000").arg(entries));
    CheckBenchReference(synced, QStringLiteral("a synchronisation marked %1 trips paid, not %2").arg(changed).arg(2 * travellers));
    // A zero median without the provider misses the goal instead of being divided by. Otherwise
    // 100 ms without trips allow 120 ms with them.
    CheckBenchGoal(w > 0 && t <= 1.2 * w, QStringLiteral("the list with \"Delegacje\" takes %1 times the one without, over 1.2").arg(w > 0 ? t / w : 0.0, 0, 'f', 2));
    return BenchExitCode();
}
