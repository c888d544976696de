// CIT book-to-tax providers over big sources: the depreciation provider over 200,000 items of 20,000 assets
// (names in changing letter case) and the passenger-car provider over 100,000 costs of 2,000 cars, beside the
// sqlite3 shell summing the same items grouped by the same keys (names compared without case). Prints the
// median milliseconds of five alternating runs and the ratio.
// Usage: bench_kr_cit_providers [depreciation-items=200000] [car-costs=100000]

#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "ledger/cit/uKrCitBookTaxRules.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Serves both providers from lists held in memory. The company and date arguments are ignored and
// the full list is returned, so the rows put in must themselves lie in the year asked for. No
// database read enters the providers' time.
class TBenchSources : public IKrCitDepreciationSource, public IKrCitVehicleSource {
public:
    TKrCitDepreciationItems Depreciation;
    TKrCitVehicleCosts Vehicles;
    TKrCitDepreciationItems GetDepreciation(qint32, TDateTime, TDateTime) override { return Depreciation; }
    TKrCitVehicleCosts GetVehicleCosts(qint32, TDateTime, TDateTime) override { return Vehicles; }
};

double ProvidersBenchMs(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e6; }

// Dates are stored as ISO text because the shell's queries compare them as strings: with year,
// month and day in this order, BETWEEN and max() on text agree with the order of the dates.
QString ProvidersBenchDay(TDateTime ADay) { return ToQDate(ADay).toString(Qt::ISODate); }

} // namespace

// Builds every row twice from the same values, once in the memory source and once in a SQLite
// table, so that the providers and the shell group equal data. A change to the generated items
// must reach both places, or the two times no longer describe the same work.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and the lower bound of 100 then applies; it also
    // keeps the asset and car counts below from reaching zero.
    const int items = argc > 1 ? std::max(100, std::atoi(argv[1])) : 200000;
    const int costs = argc > 2 ? std::max(100, std::atoi(argv[2])) : 100000;
    const int assets = std::max(1, items / 10);
    const int cars = std::max(1, costs / 50);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dostawcy.db"));

    // Both providers share this one object. The loops below fill it through this pointer, which
    // has to be done before the first GetAdjustments call.
    auto sources = std::make_shared<TBenchSources>();
    TKrYear year;
    InitKrYear(year, 1, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    year.Id = 1;
    const TKrCitProviderContext context = TKrCitProviderContext::Create(year, 12, false, EncodeDate(2026, 1, 15));

    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(file);
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TDbQuery(c, QStringLiteral("CREATE TABLE amortyzacja (data TEXT, id_srodka INTEGER, nazwa TEXT, bilansowa INTEGER, podatkowa INTEGER, "
                               "odpis INTEGER, rozwiazanie INTEGER)"))
        .ExecSQL();
    TDbQuery(c, QStringLiteral("CREATE TABLE samochod_koszt (data TEXT, id_pojazdu INTEGER, nazwa TEXT, rodzaj INTEGER, kwota INTEGER, "
                               "wylaczone INTEGER)"))
        .ExecSQL();
    // One transaction spans both insert loops. Without it SQLite would commit after each of the
    // 300,000 default rows, and the preparation would take far longer.
    c.StartTransaction();
    TDbQuery a(c, QStringLiteral("INSERT INTO amortyzacja VALUES (:d, :i, :n, :b, :t, :o, :r)"));
    for (int k = 0; k < items; ++k) {
        TKrCitDepreciationItem i;
        // k / assets is the round and k % assets the asset within it. With 20,000 assets, k =
        // 45000 is round 2, which gives 28 March and asset 5001. Day 28 exists in each month.
        i.Date = EncodeDate(2025, 1 + (k / assets) % 12, 28);
        i.AssetId = 1 + k % assets;
        const QString name = QStringLiteral("Srodek trwaly nr %1").arg(i.AssetId);
        // Odd rounds carry the name in capitals, so an asset's items come in two spellings. They
        // fall into one group only when names are compared without case, as lower(nazwa) does in
        // the shell's query.
        i.AssetName = (k / assets) % 2 ? name.toUpper() : name;
        i.BookAmount = Currency::FromRaw(1000000 + (k % 997) * 100);
        // The tax amount stays below the book amount for any k: the raw difference is at most
        // 900000 + 990 * 100 - 1000000 = -1000. An asset's sum of differences therefore cannot
        // cancel to zero and drop out of the comparison.
        i.TaxAmount = Currency::FromRaw(900000 + (k % 991) * 100);
        // With the default 20,000 assets, a multiple of 50, the impairments fall on the same 400
        // assets in each round (1, 51, 101 and so on), not spread over the register.
        if (k % 50 == 0)
            i.Impairment = Currency::FromInt(120);
        sources->Depreciation << i;
        a.ParamByName(QStringLiteral("d")).SetAsString(ProvidersBenchDay(i.Date));
        a.ParamByName(QStringLiteral("i")).SetAsInteger(i.AssetId);
        a.ParamByName(QStringLiteral("n")).SetAsString(i.AssetName);
        a.ParamByName(QStringLiteral("b")).SetAsInt64(i.BookAmount.Raw());
        a.ParamByName(QStringLiteral("t")).SetAsInt64(i.TaxAmount.Raw());
        a.ParamByName(QStringLiteral("o")).SetAsInt64(i.Impairment.Raw());
        a.ParamByName(QStringLiteral("r")).SetAsInt64(0);
        a.ExecSQL();
    }
    TDbQuery v(c, QStringLiteral("INSERT INTO samochod_koszt VALUES (:d, :i, :n, :k, :a, :w)"));
    for (int k = 0; k < costs; ++k) {
        TKrCitVehicleCost x;
        // The day runs from 1 to 28, so the date is valid in February as well.
        x.Date = EncodeDate(2025, 1 + k % 12, 1 + k % 28);
        x.VehicleId = 1 + k % cars;
        x.VehicleName = QStringLiteral("Samochod WE %1").arg(10000 + x.VehicleId);
        // The spelling changes between costs of one car: with 2,000 cars, car 1 appears at k = 0,
        // 2000, 4000 and 6000, and k % 3 is 0, 2, 1 and 0, so the first and the fourth are in
        // small letters.
        if (k % 3 == 0)
            x.VehicleName = x.VehicleName.toLower();
        // With the default 2,000 cars, a multiple of 5, k % 5 depends on the car alone. A car then
        // keeps one kind of cost, and grouping by car and kind gives no more groups than there are
        // cars.
        x.Kind = static_cast<TKrCitVehicleCostKind>(k % 5);
        x.Amount = Currency::FromRaw(1234500 + (k % 1009) * 100);
        x.MixedUse = x.VehicleId % 2 == 0;
        // Values run from 180,000 to 300,000 in steps of 20,000, all above the limit of 150,000
        // set below.
        x.VehicleValue = Currency::FromInt(180000 + (x.VehicleId % 7) * 20000);
        x.CostLimit = Currency::FromInt(150000);
        sources->Vehicles << x;
        v.ParamByName(QStringLiteral("d")).SetAsString(ProvidersBenchDay(x.Date));
        v.ParamByName(QStringLiteral("i")).SetAsInteger(x.VehicleId);
        v.ParamByName(QStringLiteral("n")).SetAsString(x.VehicleName);
        v.ParamByName(QStringLiteral("k")).SetAsInteger(static_cast<int>(x.Kind));
        v.ParamByName(QStringLiteral("a")).SetAsInt64(x.Amount.Raw());
        // The excluded part comes from the provider's own rule and is stored ready-made. The shell
        // only adds it up, so its time holds no work for computing the rule, while the provider
        // starts from the plain costs.
        v.ParamByName(QStringLiteral("w")).SetAsInt64(TKrCitVehicleProvider::NonDeductible(x).Raw());
        v.ExecSQL();
    }
    // The rows are committed and the connection closed before any timing, since the shell opens
    // the same file as a separate process.
    c.Commit();
    c.Close();

    TKrCitDepreciationProvider depreciation(sources);
    TKrCitVehicleProvider vehicles(sources);
    // The shell's own grouping of the same rows; lower() folds ASCII only, so the bench names are ASCII.
    const QString depreciationScript = QStringLiteral(
        "SELECT id_srodka, lower(nazwa), max(data), sum(podatkowa) - sum(bilansowa), sum(odpis), sum(rozwiazanie) FROM amortyzacja "
        "WHERE data BETWEEN '2025-01-01' AND '2025-12-31' GROUP BY id_srodka, lower(nazwa) ORDER BY min(rowid);\n");
    // Costs with nothing excluded are filtered out before grouping. Sorting by min(rowid) lists
    // the groups in the order in which their first remaining row was inserted.
    const QString vehicleScript = QStringLiteral(
        "SELECT id_pojazdu, rodzaj, lower(nazwa), max(data), sum(kwota), sum(wylaczone) FROM samochod_koszt WHERE wylaczone <> 0 AND data "
        "BETWEEN '2025-01-01' AND '2025-12-31' GROUP BY id_pojazdu, rodzaj, lower(nazwa) ORDER BY min(rowid);\n");

    std::vector<double> oursDep, shellDep, oursCar, shellCar;
    qsizetype depAdjustments = 0, carAdjustments = 0;
    // Our run and the shell's alternate within a round, so a slow spell of the machine touches
    // both series. The adjustment counts are overwritten each time and describe the last run.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        depAdjustments = depreciation.GetAdjustments(context).size();
        oursDep.push_back(ProvidersBenchMs(t));
        shellDep.push_back(ShellSeconds(file, depreciationScript) * 1000);
        t.restart();
        carAdjustments = vehicles.GetAdjustments(context).size();
        oursCar.push_back(ProvidersBenchMs(t));
        shellCar.push_back(ShellSeconds(file, vehicleScript) * 1000);
    }
    // A negative shell time means the shell gave no result; multiplying by 1000 above leaves the
    // sign as it was. A time of exactly zero prints the ratio 0.0 and avoids a division by zero.
    const auto line = [](const char* AWhat, double AOurs, double AShell) {
        if (AShell < 0)
            std::printf("  %s: %.1f ms (no sqlite3 shell for the reference)\n", AWhat, AOurs);
        else
            std::printf("  %s: %.1f ms, sqlite3 shell %.1f ms, ratio %.2f\n", AWhat, AOurs, AShell, AShell > 0 ? AOurs / AShell : 0.0);
    };
    std::printf("Depreciation provider: %d items of %d assets, %lld adjustments\n", items, assets, static_cast<long long>(depAdjustments));
    line("GetAdjustments", BenchMedian(oursDep), BenchMedian(shellDep));
    std::printf("Car provider: %d costs of %d cars, %lld adjustments\n", costs, cars, static_cast<long long>(carAdjustments));
    line("GetAdjustments", BenchMedian(oursCar), BenchMedian(shellCar));
    return BenchExitCode();
}
