// The fixed-assets list and the write-offs window over a large register: 5 000 cards of 12 000 zł at 20 %
// entered in December 2019, two value changes each (10 000) and their write-offs generated up to December
// 2024 (300 000 rows). Times a reload of the list (every card with its plan) and a whole-year read of the
// write-offs window, offscreen, beside the sqlite3 shell running the same reads.
// Usage: bench_fixed_asset_list [cards=5000]

#include "assets/register/uFixedAssetRepository.h"
#include "assets/windows/uDepreciationForm.h"
#include "assets/windows/uFixedAssetsForm.h"
#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "db/uCompanyRepository.h"
#include "db/uDbParams.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Stores ACount cards and two value changes for each in one transaction, reusing two prepared
// inserts. The table must be empty at the start, since the changes refer to their card by the loop
// index.
void FillListCards(TDbConnection& C, int ACompanyId, int ACount)
{
    C.StartTransaction();
    TDbQuery card(C, QStringLiteral("INSERT INTO srodek_trwaly (id_firma, numer_inwentarzowy, nazwa, symbol_kst, data_nabycia, data_przyjecia, "
                                    "data_wprowadzenia, wartosc_poczatkowa, stawka, data_utworzenia) VALUES (:f, :n, 'Maszyna', '491', :d, "
                                    ":d, :d, 12000, 20, :d)"));
    TDbQuery change(C, QStringLiteral("INSERT INTO srodek_trwaly_zmiana (id_srodek_trwaly, data, rodzaj, kwota, data_utworzenia) "
                                      "VALUES (:id, :d, 1, :k, :d)"));
    for (int i = 1; i <= ACount; ++i) {
        // The day stays between 1 and 28: card 27 gets 28 December, card 28 gets 1 December. With
        // every entry in December 2019, write-offs up to December 2024 cover 60 months for each
        // card.
        const TDateTime entry = EncodeDate(2019, 12, 1 + i % 28);
        SetParamInt(card, QStringLiteral("f"), ACompanyId);
        SetParamText(card, QStringLiteral("n"), QStringLiteral("ST/2019/%1").arg(i, 5, 10, QLatin1Char('0')));
        SetParamDate(card, QStringLiteral("d"), entry);
        card.ExecSQL();
        for (int k = 0; k < 2; ++k) {
            SetParamInt(change, QStringLiteral("id"), i); // a fresh file: ids follow the inserts
            // The changes fall 200 and 500 days after entry. A card of 1 December 2019 has them on
            // 18 June 2020 and 14 April 2021, well inside the generated months, so its plan has to
            // take both into account.
            SetParamDate(change, QStringLiteral("d"), entry + 200 + 300 * k);
            SetParamCurrencyAsFloat(change, QStringLiteral("k"), Currency::FromInt(500 + 100 * k));
            change.ExecSQL();
        }
    }
    C.Commit();
}

// The median of five runs.
template <class TRun>
double MedianSeconds(TRun ARun)
{
    // Every round gets its own timer, and only the call of ARun lies between start and reading.
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        ARun();
        runs.push_back(t.nsecsElapsed() / 1e9);
    }
    return BenchMedian(runs);
}

} // namespace

// Prepares the register, then measures both windows from the same repository and the shell on the
// same file. The fill and the generation of write-offs come first and stay outside the timings of
// the windows.
int main(int argc, char** argv)
{
    // The platform has to be chosen before QApplication is constructed. The bench can then run on
    // a machine without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    EnsureAppTheme();
    const int cards = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("assets.db"));
    RegisterFixedAssetMigrations();
    SignInBenchAdmin();
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);
    TFixedAssetRepository repo(&c);
    repo.CreateSchema();
    FillListCards(c, companyId, cards);
    // Must run after the fill and before the write-offs window is read, as that window shows the
    // rows stored here.
    const TDepreciationGeneration generated = repo.GenerateDepreciation(companyId, 2024, 12);
    TCompany company;
    TCompanyRepository(&c).FindById(companyId, company);
    // This user is filled in by hand, not read from the book, and is handed to both windows.
    TUser admin;
    admin.Id = 1;
    admin.Login = QStringLiteral("admin");

    QElapsedTimer t;
    t.start();
    // The opening is timed once, around the constructor alone, so unlike the reload it is a single
    // sample and not a median. The window has no parent and lives on the stack, so it is destroyed
    // before the repository it points to.
    TfrmFixedAssets list(nullptr, &repo, company, admin, true, EncodeDate(2024, 12, 31));
    const double opening = t.nsecsElapsed() / 1e9;
    // Set before the reload is timed, so that the timed rounds load all cards and the count
    // returned at the end can match.
    list.SetFilter(ffAll);
    const double reload = MedianSeconds([&] { list.LoadAssets(0); });

    TfrmDepreciation writeOffs(nullptr, &repo, company, admin, true, EncodeDate(2024, 12, 31));
    // The last argument asks for the whole year rather than the single month, which for 5,000
    // cards means 12 * 5,000 = 60,000 rows.
    writeOffs.SetPeriod(2024, 12, true);
    const double year = MedianSeconds([&] { writeOffs.LoadRecords(); });

    // The shell's reference: the rows each window reads, in their order, five rounds as the windows ran.
    QString listScript, yearScript;
    // Both scripts repeat their queries five times, so one shell process does all rounds and its
    // start-up is spread over them.
    for (int i = 0; i < 5; ++i) {
        // COUNT and SUM around the inner query reduce the output to one line, so printing
        // thousands of rows does not enter the shell's time.
        listScript += QStringLiteral(
            "SELECT COUNT(*), SUM(LENGTH(numer_inwentarzowy)) FROM (SELECT * FROM srodek_trwaly WHERE id_firma = %1 "
            "ORDER BY numer_inwentarzowy, id);\n"
            "SELECT COUNT(*), SUM(kwota) FROM (SELECT * FROM srodek_trwaly_zmiana WHERE id_srodek_trwaly IN (SELECT id FROM srodek_trwaly "
            "WHERE id_firma = %1) ORDER BY id_srodek_trwaly, data, id);\n").arg(companyId);
        yearScript += QStringLiteral(
            "SELECT COUNT(*), SUM(kwota) FROM (SELECT o.*, s.numer_inwentarzowy, s.nazwa FROM amortyzacja_odpis o JOIN srodek_trwaly s "
            "ON s.id = o.id_srodek_trwaly WHERE o.id_firma = %1 AND o.rok = 2024 ORDER BY s.numer_inwentarzowy, o.miesiac);\n").arg(companyId);
    }
    // Dividing by five gives the mean of a round, while the windows report a median. A negative
    // result stays negative, so the test below still recognises it.
    const double shellList = ShellSeconds(file, listScript) / 5;
    const double shellYear = ShellSeconds(file, yearScript) / 5;

    std::printf("Register: %d cards, %d value changes, %d write-offs up to 12.2024\n", cards, cards * 2, generated.Created);
    std::printf("  list opened (every card with its plan):   %8.3f s\n", opening);
    std::printf("  list reload, median of 5:                 %8.3f s  (%lld cards shown)\n", reload,
                static_cast<long long>(list.Items().size()));
    std::printf("  write-offs window, 2024 whole year:       %8.3f s  (%lld rows)\n", year,
                static_cast<long long>(writeOffs.Records().size()));
    // Both times must be positive, since each is the divisor of a ratio.
    if (shellList > 0 && shellYear > 0) {
        std::printf("  sqlite3 shell, the list's reads (cards, changes): %8.3f s   ratio %5.1f\n", shellList, reload / shellList);
        std::printf("  sqlite3 shell, the year's write-offs:             %8.3f s   ratio %5.1f\n", shellYear, year / shellYear);
    } else {
        std::printf("  sqlite3 shell not found: no reference\n");
    }
    // Passes 1 when the list does not hold exactly as many items as cards were stored, so an
    // incomplete list does not count as a good timing.
    return BenchExitCode(list.Items().size() == cards ? 0 : 1);
}
