// Business trips of a large company: List of one year's trips (header columns, one statement) out of
// 20,000 trips with three costs and an advance each, beside the sqlite3 shell running the same SELECT; and
// SaveCost with its recalculation on a trip of 200 items, beside the shell running the statements of that
// save (the trip read with its items, the cost updated, the trip read again and its totals written) in one
// transaction.
// Usage: bench_business_trips [trips=20000]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/BusinessTripBenchBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The six reads of a whole trip, as the shell runs them.
QString ShellTripReads(qint32 ATripId)
{
    // The first arg puts the column list in place of %1, the second the trip's id in every %2. The
    // list holds no percent sign, so the second call finds only the markers written here.
    return QStringLiteral("SELECT %1 FROM podroz_sluzbowa WHERE id = %2;\n"
                          "SELECT id, id_podroz_sluzbowa, kolejnosc, kod_kraju, kraj, miejscowosc, poczatek, dojazd_dworzec, ryczalt_komunikacja "
                          "FROM podroz_etap WHERE id_podroz_sluzbowa = %2 ORDER BY poczatek, id;\n"
                          "SELECT id, id_podroz_sluzbowa, id_podroz_etap, numer_doby, sniadanie, obiad, kolacja, szpital FROM podroz_dzien "
                          "WHERE id_podroz_sluzbowa = %2 ORDER BY id_podroz_etap, numer_doby;\n"
                          "SELECT id, id_podroz_sluzbowa, rodzaj, data, opis, dokument, waluta, kwota, ilosc, kod_kraju, rodzaj_pojazdu, pojemnosc, "
                          "rejestracja, id_pojazd, stawka, ponad_limit, kolejnosc FROM podroz_koszt WHERE id_podroz_sluzbowa = %2 "
                          "ORDER BY kolejnosc, id;\n"
                          "SELECT id, id_podroz_sluzbowa, data, kwota, waluta, forma, kurs, data_kursu, tabela_kursu, dokument, id_dokument, opis "
                          "FROM podroz_zaliczka WHERE id_podroz_sluzbowa = %2 ORDER BY data, id;\n"
                          "SELECT id, id_podroz_sluzbowa, waluta, kurs, data_kursu, tabela, zrodlo FROM podroz_kurs WHERE id_podroz_sluzbowa = %2 "
                          "ORDER BY waluta;\n")
        .arg(QString::fromLatin1(TripColumnsSql))
        .arg(ATripId);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Four trips are the least that give each of the years 2023 to 2026 one.
    const int trips = argc > 1 ? std::max(4, std::atoi(argv[1])) : 20000;
    TTripBenchBook book;
    TDbConnection& c = book.Connection;
    const QString& file = book.File;
    const int company = book.Company;
    TBusinessTripRepository& repository = *book.Repository;
    TUser user;
    user.Login = QStringLiteral("bench");

    // The fill time also takes in the trip of 200 items and ANALYZE.
    QElapsedTimer fill;
    fill.start();
    FillTripBook(c, company, trips);

    // The trip of 200 items: 150 costs, 30 meals days and 20 advances.
    TBusinessTrip big = TBusinessTrip::New(company, tpkEmployee, EncodeDate(2027, 3, 1));
    big.PersonId = 1;
    big.PersonName = QStringLiteral("Pracownik długiej delegacji");
    big.Purpose = QStringLiteral("Budowa");
    big.Destination = QStringLiteral("Gdańsk");
    big.ReturnAt = big.DepartureAt + 30;
    // The trip is saved first because the rows below refer to its id. Its departure in 2027 keeps
    // it out of the list of 2025.
    repository.Save(big, user);
    // The items go straight into the tables in one transaction. Saving them one by one through the
    // repository would settle the trip again each time.
    c.StartTransaction();
    // The amounts run from 10 to 49 and start over. The position i + 1 is unique, so the order of
    // the costs is fixed.
    for (int i = 0; i < 150; ++i)
        c.ExecSQL(QStringLiteral("INSERT INTO podroz_koszt (id_podroz_sluzbowa, rodzaj, opis, waluta, kwota, kolejnosc) VALUES (%1, 7, 'Koszt %2', "
                                 "'PLN', %3, %2)")
                      .arg(big.Id)
                      .arg(i + 1)
                      .arg(10 + i % 40));
    // The days 1 to 30 match the 30 days between departure and return.
    for (int d = 1; d <= 30; ++d)
        c.ExecSQL(QStringLiteral("INSERT INTO podroz_dzien (id_podroz_sluzbowa, id_podroz_etap, numer_doby, sniadanie) VALUES (%1, 0, %2, 1)")
                      .arg(big.Id)
                      .arg(d));
    // One advance of 100 PLN a day from 20 February to 11 March 2027, 2,000 PLN in all.
    for (int a = 0; a < 20; ++a)
        c.ExecSQL(QStringLiteral("INSERT INTO podroz_zaliczka (id_podroz_sluzbowa, data, kwota, waluta, forma, kurs) VALUES (%1, '%2', 100, 'PLN', 1, 1)")
                      .arg(big.Id)
                      .arg(DateTimeToDbText(EncodeDate(2027, 2, 20) + a)));
    c.Commit();
    // Gives SQLite's planner its statistics before either side is timed.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d trips of 2023-2026 with 3 costs and an advance each, one more of 200 items; filled in %.1f s\n", trips,
                fill.nsecsElapsed() / 1e9);

    TTripFilter year = TTripFilter::All(company);
    year.DateFrom = EncodeDate(2025, 1, 1);
    year.DateTo = EncodeDate(2025, 12, 31);
    // The upper bound is the start of the next year, exclusive, so a trip leaving at 06:00 on 31
    // December 2025 would count. A comparison with the bare date of that day would lose it.
    const QString listSql = QStringLiteral(".output /dev/null\nSELECT %1 FROM podroz_sluzbowa WHERE id_firma = %2 AND wyjazd >= '2025-01-01 00:00:00.000' "
                                           "AND wyjazd < '2026-01-01 00:00:00.000' ORDER BY wyjazd DESC, id DESC;\n")
                                .arg(QString::fromLatin1(TripColumnsSql))
                                .arg(company);
    std::vector<double> ours, shell;
    size_t listed = 0;
    // The two sides take turns, so a slow spell of the machine touches both, and the median drops
    // a single slow round such as the first read of the file.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        listed = repository.List(year).size();
        ours.push_back(BenchMs(t));
        shell.push_back(ShellSeconds(file, listSql) * 1000);
    }
    // Computed now because both vectors are cleared and used again for SaveCost.
    const double listOurs = BenchMedian(ours), listShell = BenchMedian(shell);
    // Rounds up as FillTripBook does for its four years: 20,000 trips give 5,000 a year.
    const size_t perYear = size_t((trips + 3) / 4);

    TBusinessTrip stored = repository.Get(big.Id);
    // The copy keeps the id of the stored cost, so SaveCost changes that row and the shell's
    // UPDATE below addresses the same one.
    TTripCost cost = stored.Costs.back();
    // Each arg applies to its own literal only, as it binds tighter than the plus. The shell does
    // not calculate a settlement, so the totals are set to themselves: the row is still written,
    // and the stored values stay.
    const QString saveSql = QStringLiteral(".output /dev/null\nBEGIN IMMEDIATE;\n") + ShellTripReads(big.Id)
                            + QStringLiteral("UPDATE podroz_koszt SET kwota = kwota + 1 WHERE id = %1;\n").arg(cost.Id)
                            + ShellTripReads(big.Id)
                            + QStringLiteral("SELECT id, kod_kraju, kraj, waluta, dieta, limit_noclegu, obowiazuje_od, zrodlo, podstawa, zmienil, "
                                             "data_modyfikacji FROM dieta_zagraniczna ORDER BY kraj, obowiazuje_od DESC;\n"
                                             "UPDATE podroz_sluzbowa SET dieta = dieta, noclegi = noclegi, przejazdy = przejazdy, dojazdy = dojazdy, inne = inne, "
                                             "razem = razem, zaliczki = zaliczki, saldo = saldo, zwolnione = zwolnione, nadwyzka = nadwyzka, "
                                             "koszt_podatkowy = koszt_podatkowy, rozliczenie_pelne = rozliczenie_pelne, zagraniczna = zagraniczna "
                                             "WHERE id = %1;\nCOMMIT;\n")
                                  .arg(big.Id);
    ours.clear();
    shell.clear();
    bool saved = true, totalsRight = true;
    for (int round = 0; round < 5; ++round) {
        // The shell's rounds raise the amount too: the next save starts from the stored one.
        cost.Amount = repository.Get(big.Id).Costs.back().Amount + Currency::FromInt(1);
        // Started after the amount has been read, so that read is not charged to SaveCost.
        QElapsedTimer t;
        t.start();
        // A failed save is reported and remembered, and the other rounds still run, so the table
        // is printed in any case.
        try {
            repository.SaveCost(cost, user);
        } catch (const Exception& e) {
            std::fprintf(stderr, "SaveCost: %s\n", qPrintable(e.Message()));
            saved = false;
        }
        ours.push_back(BenchMs(t));
        stored = repository.Get(big.Id);
        // Compares the total that SaveCost stored with one calculated afresh from the items. This
        // must precede the shell's statements, which raise the cost but leave the totals as they
        // were.
        totalsRight = totalsRight && stored.Totals.TotalPln == repository.Calculate(stored).Totals.TotalPln;
        // The shell raises the amount by 1 as well, so it grows by 2 each round: a cost of 39 is
        // saved as 40 and left at 41.
        shell.push_back(ShellSeconds(file, saveSql) * 1000);
    }

    std::printf("Medians of five (our program, then the sqlite3 shell on the same file):\n");
    PrintShellLine(qPrintable(QStringLiteral("List of 2025 (%1 trips)").arg(listed)), listOurs, listShell);
    PrintShellLine("SaveCost on a trip of 200 items", BenchMedian(ours), BenchMedian(shell));
    if (listed != perYear)
        std::printf("  the list of 2025 has %zu trips, not the book's %zu\n", listed, perYear);
    if (!totalsRight)
        std::printf("  the stored totals are not the trip's settlement\n");
    // A wrong number of trips, a failed save or a wrong total passes 1 on to the exit code.
    return BenchExitCode(listed == perYear && saved && totalsRight ? 0 : 1);
}
