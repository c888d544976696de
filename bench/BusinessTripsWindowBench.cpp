// The business-trip windows on a large company, offscreen: LoadTrips of the trips list over a year of 20,000
// trips (three costs and an advance each), and LoadRates of the foreign per-diem table over 2,000 rates,
// beside the sqlite3 shell reading the same rows; medians of the runs in ms, and the ratios.
// Usage: bench_business_trips_window [trips=20000] [rates=2000] [runs=5]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/BusinessTripBenchBook.h"
#include "trips/windows/uBusinessTripsForm.h"
#include "trips/windows/uForeignDietRatesForm.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Hand-made rates beside the built-in ones until the table holds ARates: each country gets a new rate every
// month from January 2023, a tenth dearer.
int FillForeignRates(TDbConnection& C, int ARates)
{
    const TForeignDietRates builtIn = BuiltInForeignDietRates();
    TDbQuery count(C, QStringLiteral("SELECT COUNT(*) FROM dieta_zagraniczna"));
    count.Open();
    // Rows already in the table count towards ARates, so the loop adds only the difference: with
    // 60 present and ARates 2000 it inserts 1940.
    const int seeded = count.Fields(0).AsInteger();
    count.Close();
    // One transaction around the loop: outside it SQLite would commit each INSERT on its own,
    // which makes a large fill far slower.
    C.StartTransaction();
    TDbQuery q(C, QStringLiteral("INSERT INTO dieta_zagraniczna (kod_kraju, kraj, waluta, dieta, limit_noclegu, obowiazuje_od, zrodlo, podstawa, "
                                 "zmienil, data_modyfikacji) VALUES (:kod_kraju, :kraj, :waluta, :dieta, :limit_noclegu, :obowiazuje_od, 2, "
                                 "'Regulamin pracodawcy', 'bench', :obowiazuje_od)"));
    const int n = static_cast<int>(builtIn.size());
    for (int i = 0; i < ARates - seeded; ++i) {
        const TForeignDietRate& r = builtIn[size_t(i % n)];
        SetParamText(q, QStringLiteral("kod_kraju"), r.CountryCode);
        SetParamText(q, QStringLiteral("kraj"), r.CountryName);
        SetParamText(q, QStringLiteral("waluta"), r.Currency);
        // The tenth is added to the built-in amount each time, not to the month before, so a
        // country's hand-made rates share one amount and differ only in date.
        SetParamCurrency(q, QStringLiteral("dieta"), r.Diet + r.Diet / 10);
        SetParamCurrency(q, QStringLiteral("limit_noclegu"), r.LodgingLimit + r.LodgingLimit / 10);
        // One pass over the n countries makes a month, twelve passes a year. With n = 50, i = 649
        // is pass 12: year 2023 + 12 / 12 = 2024, month 1 + 12 % 12 = 1, so 1 January 2024.
        SetParamDateTime(q, QStringLiteral("obowiazuje_od"), EncodeDate(2023 + i / n / 12, 1 + i / n % 12, 1));
        q.ExecSQL();
    }
    C.Commit();
    return std::max(ARates, seeded);
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, since Qt picks its platform plugin there. With
    // DISPLAY set, this default is not applied.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number; the floor of 1 then keeps the book non-empty
    // and, for runs, gives each median at least one value.
    const int trips = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int wantedRates = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    TTripBenchBook book;
    TDbConnection& c = book.Connection;
    const QString& file = book.File;
    const int company = book.Company;
    TBusinessTripRepository& repository = *book.Repository;

    // The list opens on this year's departures: the whole book is this year's.
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    QElapsedTimer fill;
    fill.start();
    FillTripBook(c, company, trips, year, 1);
    const int rates = FillForeignRates(c, wantedRates);
    // Statistics are gathered after the fill, so the query planner sees the final tables; they are
    // stored in the file, where the shell finds them too.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d trips of %d with 3 costs and an advance each, %d foreign rates; filled in %.0f ms\n", trips, year, rates, BenchMs(fill));

    TUser admin;
    admin.Id = 1;
    admin.Login = QStringLiteral("admin");
    admin.IsAdmin = true;
    TCompany firm;
    TCompanyRepository(&c).FindById(company, firm);

    QElapsedTimer build;
    build.start();
    TfrmBusinessTrips list(nullptr, &repository, firm, admin);
    list.show();
    const double listBuildMs = BenchMs(build);
    build.restart();
    TfrmForeignDietRates table(nullptr, &repository, admin);
    table.show();
    const double tableBuildMs = BenchMs(build);
    // Events still queued by the two show() calls are handled here, outside the build timers and
    // before the first measured round.
    QApplication::processEvents();

    // Sending the output to /dev/null keeps terminal printing out of the shell's time. The range
    // ends before the first instant of the next year, so a departure late on 31 December still
    // counts; the dates compare correctly as text because the year comes first and the fields have
    // fixed widths.
    const QString listSql = QStringLiteral(".output /dev/null\nSELECT %1 FROM podroz_sluzbowa WHERE id_firma = %2 AND wyjazd >= '%3-01-01 00:00:00.000' "
                                           "AND wyjazd < '%4-01-01 00:00:00.000' ORDER BY wyjazd DESC, id DESC;\n")
                                .arg(QString::fromLatin1(TripColumnsSql))
                                .arg(company)
                                .arg(year)
                                .arg(year + 1);
    const QString ratesSql = QStringLiteral(".output /dev/null\nSELECT id, kod_kraju, kraj, waluta, dieta, limit_noclegu, obowiazuje_od, zrodlo, "
                                            "podstawa, zmienil, data_modyfikacji FROM dieta_zagraniczna ORDER BY kraj, obowiazuje_od DESC;\n");
    std::vector<double> listMs, listShell, ratesMs, ratesShell;
    for (int round = 0; round < runs; ++round) {
        QElapsedTimer t;
        t.start();
        list.LoadTrips(0);
        listMs.push_back(BenchMs(t));
        listShell.push_back(ShellSeconds(file, listSql) * 1000);
        t.restart();
        table.LoadRates(0);
        ratesMs.push_back(BenchMs(t));
        ratesShell.push_back(ShellSeconds(file, ratesSql) * 1000);
    }

    std::printf("Windows built (first load) in %.1f ms (trips) and %.1f ms (rates). Medians of %d (our program, then the sqlite3 shell "
                "on the same file):\n",
                listBuildMs, tableBuildMs, runs);
    PrintShellLine(qPrintable(QStringLiteral("LoadTrips, %1 trips of %2").arg(list.Items().size()).arg(year)), BenchMedian(listMs),
                   BenchMedian(listShell));
    PrintShellLine(qPrintable(QStringLiteral("LoadRates, %1 rates").arg(rates)), BenchMedian(ratesMs), BenchMedian(ratesShell));
    // A difference here means LoadTrips was timed on other rows than the fill intended; it is only
    // printed and does not change the exit code.
    if (list.Items().size() != size_t(trips))
        std::printf("  the list shows %zu trips, not the book's %d\n", list.Items().size(), trips);
    return BenchExitCode();
}
