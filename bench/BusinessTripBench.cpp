// Business trips of a large company: List of one year's trips (header columns, one statement) out of
// 20,000 trips with three costs and an advance each, beside the sqlite3 shell running the same SELECT; and
// SaveCost with its recalculation on a trip of 200 items, beside the shell running the statements of that
// save (the trip read with its items, the cost updated, the trip read again and its totals written) in one
// transaction.
// Usage: bench_business_trips [trips=20000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "trips/uBusinessTripRepository.h"
#include "trips/uBusinessTripSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// ATrips trips spread over 2023-2026, each with a ticket, a lodging bill and a lump sum, and a PLN advance.
void FillTripBook(TDbConnection& C, int ACompanyId, int ATrips)
{
    C.StartTransaction();
    TDbQuery trip(C, DbInsertSql(C, QStringLiteral("podroz_sluzbowa"),
                                 DbColumnList(QStringLiteral("id_firma, numer, rok, numer_w_roku, rodzaj_osoby, id_osoby, osoba, cel, miejsce, "
                                                             "wyjazd, powrot, razem, saldo, utworzyl, data_utworzenia")),
                                 true));
    TDbQuery cost(C, DbInsertSql(C, QStringLiteral("podroz_koszt"),
                                 DbColumnList(QStringLiteral("id_podroz_sluzbowa, rodzaj, opis, waluta, kwota, ilosc, kolejnosc")), false));
    TDbQuery advance(C, DbInsertSql(C, QStringLiteral("podroz_zaliczka"),
                                    DbColumnList(QStringLiteral("id_podroz_sluzbowa, data, kwota, waluta, forma, kurs")), false));
    const int perYear = (ATrips + 3) / 4;
    for (int i = 0; i < ATrips; ++i) {
        const int year = 2023 + i / perYear;
        const int number = i % perYear + 1;
        const TDateTime departure = EncodeDate(year, 1, 1) + (number * 7 % 360) + 0.25;
        SetParamInt(trip, QStringLiteral("id_firma"), ACompanyId);
        SetParamText(trip, QStringLiteral("numer"), QStringLiteral("DS/%1/%2").arg(number).arg(year));
        SetParamInt(trip, QStringLiteral("rok"), year);
        SetParamInt(trip, QStringLiteral("numer_w_roku"), number);
        SetParamInt(trip, QStringLiteral("rodzaj_osoby"), 1);
        SetParamInt(trip, QStringLiteral("id_osoby"), 1 + i % 300);
        SetParamText(trip, QStringLiteral("osoba"), QStringLiteral("Pracownik %1").arg(1 + i % 300));
        SetParamText(trip, QStringLiteral("cel"), QStringLiteral("Spotkanie z klientem"));
        SetParamText(trip, QStringLiteral("miejsce"), QStringLiteral("Kraków"));
        SetParamDateTime(trip, QStringLiteral("wyjazd"), departure);
        SetParamDateTime(trip, QStringLiteral("powrot"), departure + 1.5);
        SetParamCurrency(trip, QStringLiteral("razem"), Currency::FromInt(512));
        SetParamCurrency(trip, QStringLiteral("saldo"), Currency::FromInt(212));
        SetParamText(trip, QStringLiteral("utworzyl"), QStringLiteral("bench"));
        SetParamDateTime(trip, QStringLiteral("data_utworzenia"), departure - 3);
        const qint32 id = DbExecInsertReturningId(trip);
        const struct {
            int Kind;
            const char* Text;
            int Amount;
        } costs[] = {{1, "Bilet PKP", 120}, {3, "Hotel", 320}, {7, "Parking", 72}};
        for (int k = 0; k < 3; ++k) {
            SetParamInt(cost, QStringLiteral("id_podroz_sluzbowa"), id);
            SetParamInt(cost, QStringLiteral("rodzaj"), costs[k].Kind);
            SetParamText(cost, QStringLiteral("opis"), QString::fromUtf8(costs[k].Text));
            SetParamText(cost, QStringLiteral("waluta"), QStringLiteral("PLN"));
            SetParamCurrency(cost, QStringLiteral("kwota"), Currency::FromInt(costs[k].Amount));
            SetParamCurrency(cost, QStringLiteral("ilosc"), Currency::FromInt(k == 1 ? 1 : 0));
            SetParamInt(cost, QStringLiteral("kolejnosc"), k + 1);
            cost.ExecSQL();
        }
        SetParamInt(advance, QStringLiteral("id_podroz_sluzbowa"), id);
        SetParamDateTime(advance, QStringLiteral("data"), DateOf(departure) - 2);
        SetParamCurrency(advance, QStringLiteral("kwota"), Currency::FromInt(300));
        SetParamText(advance, QStringLiteral("waluta"), QStringLiteral("PLN"));
        SetParamInt(advance, QStringLiteral("forma"), 1);
        SetParamFloat(advance, QStringLiteral("kurs"), 1);
        advance.ExecSQL();
    }
    C.Commit();
}

const char* const TripColumnsSql =
    "id, id_firma, numer, rok, numer_w_roku, rodzaj_osoby, id_osoby, osoba, stanowisko, cel, miejsce, miejsce_rozpoczecia, "
    "srodek_transportu, opis_transportu, data_polecenia, polecajacy, wyjazd, powrot, granica_powrot, ryczalt_dojazdy, zagraniczna, stan, "
    "data_rozliczenia, data_zatwierdzenia, zatwierdzil, sposob_wyplaty, wyplata_rok, wyplata_miesiac, data_wyplaty, dokument_wyplaty, "
    "id_dokument_wyplaty, dieta, noclegi, przejazdy, dojazdy, inne, razem, zaliczki, saldo, zwolnione, nadwyzka, koszt_podatkowy, "
    "rozliczenie_pelne, uwagi, rachunek, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja";

// The six reads of a whole trip, as the shell runs them.
QString ShellTripReads(qint32 ATripId)
{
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
    const int trips = argc > 1 ? std::max(4, std::atoi(argv[1])) : 20000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("delegacje.db"));
    RegisterBusinessTripMigrations();
    SignInBenchAdmin();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenBenchBook(c, file);
    TBusinessTripRepository repository(&c);
    repository.CreateSchema();
    TUser user;
    user.Login = QStringLiteral("bench");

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
    repository.Save(big, user);
    c.StartTransaction();
    for (int i = 0; i < 150; ++i)
        c.ExecSQL(QStringLiteral("INSERT INTO podroz_koszt (id_podroz_sluzbowa, rodzaj, opis, waluta, kwota, kolejnosc) VALUES (%1, 7, 'Koszt %2', "
                                 "'PLN', %3, %2)")
                      .arg(big.Id)
                      .arg(i + 1)
                      .arg(10 + i % 40));
    for (int d = 1; d <= 30; ++d)
        c.ExecSQL(QStringLiteral("INSERT INTO podroz_dzien (id_podroz_sluzbowa, id_podroz_etap, numer_doby, sniadanie) VALUES (%1, 0, %2, 1)")
                      .arg(big.Id)
                      .arg(d));
    for (int a = 0; a < 20; ++a)
        c.ExecSQL(QStringLiteral("INSERT INTO podroz_zaliczka (id_podroz_sluzbowa, data, kwota, waluta, forma, kurs) VALUES (%1, '%2', 100, 'PLN', 1, 1)")
                      .arg(big.Id)
                      .arg(DateTimeToDbText(EncodeDate(2027, 2, 20) + a)));
    c.Commit();
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d trips of 2023-2026 with 3 costs and an advance each, one more of 200 items; filled in %.1f s\n", trips,
                fill.nsecsElapsed() / 1e9);

    TTripFilter year = TTripFilter::All(company);
    year.DateFrom = EncodeDate(2025, 1, 1);
    year.DateTo = EncodeDate(2025, 12, 31);
    const QString listSql = QStringLiteral(".output /dev/null\nSELECT %1 FROM podroz_sluzbowa WHERE id_firma = %2 AND wyjazd >= '2025-01-01 00:00:00.000' "
                                           "AND wyjazd < '2026-01-01 00:00:00.000' ORDER BY wyjazd DESC, id DESC;\n")
                                .arg(QString::fromLatin1(TripColumnsSql))
                                .arg(company);
    std::vector<double> ours, shell;
    size_t listed = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        listed = repository.List(year).size();
        ours.push_back(BenchMs(t));
        shell.push_back(ShellSeconds(file, listSql) * 1000);
    }
    const double listOurs = BenchMedian(ours), listShell = BenchMedian(shell);
    const size_t perYear = size_t((trips + 3) / 4);

    TBusinessTrip stored = repository.Get(big.Id);
    TTripCost cost = stored.Costs.back();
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
        QElapsedTimer t;
        t.start();
        try {
            repository.SaveCost(cost, user);
        } catch (const Exception& e) {
            std::fprintf(stderr, "SaveCost: %s\n", qPrintable(e.Message()));
            saved = false;
        }
        ours.push_back(BenchMs(t));
        stored = repository.Get(big.Id);
        totalsRight = totalsRight && stored.Totals.TotalPln == repository.Calculate(stored).Totals.TotalPln;
        shell.push_back(ShellSeconds(file, saveSql) * 1000);
    }

    std::printf("Medians of five (our program, then the sqlite3 shell on the same file):\n");
    PrintShellLine(qPrintable(QStringLiteral("List of 2025 (%1 trips)").arg(listed)), listOurs, listShell);
    PrintShellLine("SaveCost on a trip of 200 items", BenchMedian(ours), BenchMedian(shell));
    if (listed != perYear)
        std::printf("  the list of 2025 has %zu trips, not the book's %zu\n", listed, perYear);
    if (!totalsRight)
        std::printf("  the stored totals are not the trip's settlement\n");
    return BenchExitCode(listed == perYear && saved && totalsRight ? 0 : 1);
}
