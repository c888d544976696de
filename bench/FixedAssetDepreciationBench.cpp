// Monthly write-offs of a large register: 5 000 cards of 12 000 zł at 20 % entered in December 2019, their
// write-offs generated up to December 2024 (the 60th month of each: 300 000 rows) into a fresh SQLite file,
// then the same month again (every row unchanged), beside the sqlite3 shell inserting 300 000 such rows in
// one transaction into a fresh file.
// Usage: bench_fixed_asset_depreciation [cards=5000]

#include "assets/register/uFixedAssetRepository.h"
#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "db/uDbParams.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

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
    const int cards = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("assets.db"));
    RegisterFixedAssetMigrations();
    SignInBenchAdmin();
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);
    TFixedAssetRepository repo(&c);
    repo.CreateSchema();
    FillCards(c, companyId, cards);

    QElapsedTimer t;
    t.start();
    const TDepreciationGeneration first = repo.GenerateDepreciation(companyId, 2024, 12);
    const double generate = t.nsecsElapsed() / 1e9;
    t.restart();
    const TDepreciationGeneration again = repo.GenerateDepreciation(companyId, 2024, 12);
    const double unchanged = t.nsecsElapsed() / 1e9;

    // The shell's reference: the same number of rows of the same table, one transaction, on a fresh file.
    const QString shellFile = dir.filePath(QStringLiteral("shell.db"));
    const qint64 rows = qint64(cards) * 60;
    const QString script = QStringLiteral(
        "PRAGMA journal_mode=WAL;\n"
        "CREATE TABLE amortyzacja_odpis (id INTEGER PRIMARY KEY AUTOINCREMENT, id_firma INTEGER NOT NULL, id_srodek_trwaly INTEGER NOT NULL, "
        "rok SMALLINT NOT NULL, miesiac SMALLINT NOT NULL, kwota DECIMAL(15,2) NOT NULL, kwota_niekosztowa DECIMAL(15,2) DEFAULT 0 NOT NULL, "
        "umorzenie DECIMAL(15,2) NOT NULL, wartosc_netto DECIMAL(15,2) NOT NULL, jednorazowy SMALLINT DEFAULT 0 NOT NULL, "
        "stan SMALLINT DEFAULT 1 NOT NULL, data_zaksiegowania TEXT, zaksiegowal VARCHAR(100), data_utworzenia TEXT, data_modyfikacji TEXT, "
        "CONSTRAINT uq_amortyzacja_odpis_miesiac UNIQUE (id_srodek_trwaly, rok, miesiac), CHECK (stan IN (1, 2)));\n"
        "CREATE INDEX ix_amortyzacja_odpis_firma ON amortyzacja_odpis (id_firma, rok, miesiac);\n"
        "BEGIN;\n"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
        "INSERT INTO amortyzacja_odpis (id_firma, id_srodek_trwaly, rok, miesiac, kwota, kwota_niekosztowa, umorzenie, wartosc_netto, "
        "jednorazowy, stan, data_utworzenia, data_modyfikacji) SELECT 1, i / 60 + 1, 2020 + (i % 60) / 12, (i % 60) % 12 + 1, 200, 0, "
        "200 * (i % 60 + 1), 12000 - 200 * (i % 60 + 1), 0, 1, '2026-01-01 10:00:00.000', '2026-01-01 10:00:00.000' FROM n;\n"
        "COMMIT;\n").arg(rows);
    const double shell = ShellSeconds(shellFile, script);

    std::printf("Register: %d cards of 12 000,00 zł at 20 %%, write-offs up to 12.2024\n", cards);
    std::printf("  first generation:  %s  %8.2f s\n", qPrintable(first.Summary()), generate);
    std::printf("  same month again:  %s  %8.2f s\n", qPrintable(again.Summary()), unchanged);
    if (shell > 0)
        std::printf("  sqlite3 shell, %lld rows in one transaction: %8.2f s   ratio first %5.1f, again %5.1f\n", rows, shell,
                    generate / shell, unchanged / shell);
    else
        std::printf("  sqlite3 shell not found\n");
    return BenchExitCode(first.Created == rows && again.Unchanged == rows ? 0 : 1);
}
