// Monthly write-offs of a large register: 10 000 cards of 12 000 zł at 20 % entered in December 2019. First
// their 59 months up to November 2024 generated into a fresh SQLite file (590 000 rows); then the month's
// write-offs of December 2024 over those 59 stored months, three times (each on the register as it was before
// the month), once without the cards' marks, and the same month once more with every row unchanged; beside
// the sqlite3 shell's INSERT ... SELECT of the month's 10 000 rows from November's, in one transaction on a
// copy of the same file. The month's generation is the figure with a goal (2 times the shell).
// Usage: bench_fixed_asset_depreciation [cards=10000]

#include "assets/register/uFixedAssetRepository.h"
#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "db/uDbParams.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
void FillCards(TDbConnection& C, int ACompanyId, int ACount)
{
    C.StartTransaction();
    TDbQuery q(C, QStringLiteral("INSERT INTO srodek_trwaly (id_firma, numer_inwentarzowy, nazwa, symbol_kst, data_nabycia, data_przyjecia, "
                                 "data_wprowadzenia, wartosc_poczatkowa, stawka, data_utworzenia) VALUES (:f, :n, 'Maszyna', '491', :d, "
                                 ":d, :d, 12000, 20, :d)"));
    for (int i = 1; i <= ACount; ++i) {
        SetParamInt(q, QStringLiteral("f"), ACompanyId);
        SetParamText(q, QStringLiteral("n"), QStringLiteral("ST/2019/%1").arg(i, 5, 10, QLatin1Char('0')));
        SetParamDate(q, QStringLiteral("d"), EncodeDate(2019, 12, 1 + i % 28));
        q.ExecSQL();
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("assets.db"));
    RegisterFixedAssetMigrations();
    SignInBenchAdmin();
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);
    TFixedAssetRepository repo(&c);
    repo.CreateSchema();
    FillCards(c, companyId, cards);
    const qint64 rows = qint64(cards) * 59;

    // The shell's reference: the month's own INSERT ... SELECT of the same rows, each card's December from its
    // November, in one transaction on a copy of the register as it stands before the month.
    const QString script = QStringLiteral(
        "BEGIN;\n"
        "INSERT INTO amortyzacja_odpis (id_firma, id_srodek_trwaly, rok, miesiac, kwota, kwota_niekosztowa, umorzenie, wartosc_netto, "
        "jednorazowy, stan, data_utworzenia, data_modyfikacji) SELECT id_firma, id_srodek_trwaly, 2024, 12, kwota, kwota_niekosztowa, "
        "umorzenie + kwota, wartosc_netto - kwota, 0, 1, '2026-01-01 10:00:00.000', '2026-01-01 10:00:00.000' FROM amortyzacja_odpis "
        "WHERE id_firma = %1 AND rok = 2024 AND miesiac = 11;\n"
        "COMMIT;\n").arg(companyId);
    // What the month cannot do without, as it compares every stored write-off with its card's plan: the shell
    // reading those rows in the order the month reads them (to /dev/null), then the same INSERT ... SELECT.
    const QString floorScript = QStringLiteral(
        ".output /dev/null\n"
        "SELECT id, id_srodek_trwaly, rok, miesiac, kwota, kwota_niekosztowa, umorzenie, wartosc_netto, jednorazowy, stan "
        "FROM amortyzacja_odpis WHERE id_srodek_trwaly IN (SELECT id FROM srodek_trwaly WHERE id_firma = %1) "
        "ORDER BY id_srodek_trwaly, rok, miesiac, id;\n").arg(companyId) + script;
    int shellRound = 0;
    const auto shellRun = [&](const QString& AScript) {
        c.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const QString shellFile = dir.filePath(QStringLiteral("shell%1.db").arg(shellRound++));
        QFile::remove(shellFile);
        if (!QFile::copy(file, shellFile))
            return -1.0;
        const double s = ShellSeconds(shellFile, AScript);
        QFile::remove(shellFile);
        return s;
    };

    QElapsedTimer t;
    t.start();
    const TDepreciationGeneration first = repo.GenerateDepreciation(companyId, 2024, 11);
    const double generate = t.nsecsElapsed() / 1e9;
    bool ok = first.Created == rows;
    std::vector<double> month, shell, floor;
    TDepreciationGeneration monthly;
    // Each round generates the month on the register as it stands before the month: the first three on copies
    // of the file through connections of their own, the last on the bench's own file. The third has no marks
    // (a register from before them, or every card's rows changed by hand): it compares every stored month.
    double unmarked = 0;
    for (int round = 0; round < 4; ++round) {
        const bool full = round == 2;
        if (!full) {
            shell.push_back(shellRun(script));
            floor.push_back(shellRun(floorScript));
        }
        const QString roundFile = dir.filePath(QStringLiteral("round%1.db").arg(round));
        std::unique_ptr<TDbConnection> copy;
        std::unique_ptr<TFixedAssetRepository> copyRepo;
        if (round < 3) {
            c.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            QFile::remove(roundFile);
            if (!QFile::copy(file, roundFile))
                break;
            copy = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
            copy->SetDatabase(roundFile);
            copy->Open();
            if (full)
                copy->ExecSQL(QStringLiteral("DELETE FROM amortyzacja_zgodnosc"));
            copyRepo = std::make_unique<TFixedAssetRepository>(copy.get());
        }
        TFixedAssetRepository& r = copyRepo ? *copyRepo : repo;
        t.restart();
        monthly = r.GenerateDepreciation(companyId, 2024, 12);
        const double seconds = t.nsecsElapsed() / 1e9;
        if (full)
            unmarked = seconds;
        else
            month.push_back(seconds);
        ok = ok && monthly.Created == cards && monthly.Unchanged == rows;
        copyRepo.reset();
        copy.reset();
        QFile::remove(roundFile);
    }
    t.restart();
    const TDepreciationGeneration again = repo.GenerateDepreciation(companyId, 2024, 12);
    const double unchanged = t.nsecsElapsed() / 1e9;
    ok = ok && again.Unchanged == rows + cards;

    // The stored write-offs are those the shell's script makes, plus December.
    TDbQuery sum(c, QStringLiteral("SELECT COUNT(*), SUM(kwota), SUM(umorzenie) FROM amortyzacja_odpis WHERE NOT (rok = 2024 AND miesiac = 12)"));
    sum.Open();
    const bool sameRows = sum.Fields(0).AsInt64() == rows && sum.Fields(1).AsInt64() == 200 * rows
                          && sum.Fields(2).AsInt64() == qint64(cards) * 200 * 59 * 60 / 2;
    sum.Close();
    CheckBenchReference(ok && sameRows, QStringLiteral("the register's write-offs are not the expected ones"));

    const double reference = BenchMedian(shell);
    std::printf("Register: %d cards of 12 000,00 zł at 20 %%\n", cards);
    std::printf("  first generation, 59 months to 11.2024:      %s  %8.3f s\n", qPrintable(first.Summary()), generate);
    std::printf("  the month 12.2024 over 59 stored (median 3): %s  %8.3f s\n", qPrintable(monthly.Summary()), BenchMedian(month));
    std::printf("  the same month again:                        %s  %8.3f s\n", qPrintable(again.Summary()), unchanged);
    if (reference > 0)
        std::printf("  sqlite3 shell, the month's INSERT ... SELECT of %d rows on a copy: %8.3f s (median 3)\n"
                    "  ratios: the month %.2f (goal 2), first generation %.2f, again %.2f\n",
                    cards, reference, BenchMedian(month) / reference, generate / reference, unchanged / reference);
    std::printf("  the month without the cards' marks:          every stored month compared            %8.3f s\n", unmarked);
    const double floorSeconds = BenchMedian(floor);
    if (floorSeconds > 0)
        std::printf("  sqlite3 shell, reading the %lld stored write-offs, then the same INSERT ... SELECT: %8.3f s (median 3) = %.2f "
                    "times the INSERT ... SELECT alone: what a month that compares every stored month cannot do without; the month "
                    "without marks / that = %.2f\n",
                    static_cast<long long>(rows), floorSeconds, reference > 0 ? floorSeconds / reference : 0.0, unmarked / floorSeconds);
    if (CheckBenchReference(reference > 0, QStringLiteral("no sqlite3 shell for the reference")))
        CheckBenchGoal(BenchMedian(month) <= 2 * reference,
                       QStringLiteral("the month takes %1 times the shell's INSERT ... SELECT, over 2").arg(BenchMedian(month) / reference, 0, 'f', 2));
    return BenchExitCode();
}
