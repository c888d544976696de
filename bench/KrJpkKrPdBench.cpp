// The JPK_KR_PD file of a year of 200,000 approved documents and 1,200,000 entries over 1,000 posting accounts:
// Collect from the books and BuildKrJpkXml (seconds, MB/s of the text, peak memory), beside the sqlite3 shell
// running the same reads on a copy of the file (turnovers, documents, journal lines), sha256sum of the written
// file and xmllint --noout --stream parsing it; with the ratios.
// Usage: bench_kr_jpk_kr_pd [documents]

#include "bench/BenchReference.h"
#include "bench/KrBenchSupport.h"
#include "ledger/statements/uKrJpkXml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <sys/resource.h>

#include <cstdio>

namespace {

double KrPdSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

double KrPdPeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Wall time of a child process, or -1 when it failed.
double KrPdRun(const QString& AProgram, const QStringList& AArguments, const QString& AInput = {})
{
    QProcess p;
    if (!AInput.isEmpty())
        p.setStandardInputFile(AInput);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(AProgram, AArguments);
    if (!BenchProcessFinished(p, AProgram))
        return -1;
    return KrPdSeconds(t);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    TKrBenchBook book(QStringLiteral("ksiegi.db"));
    auto [connection, core, journal, firm, year] = book.Parts();
    const TKrJournal pk = book.DefaultJournals();

    TKrAccounts synthetic;
    for (int i = 0; i < 50; ++i) {
        TKrAccount a;
        InitKrAccount(a, firm.Id, year.Id);
        a.Number = QStringLiteral("%1").arg(400 + i);
        a.Name = QStringLiteral("Konto %1").arg(a.Number);
        a.Kind = kakCost;
        a.MarkerS12_1 = QStringLiteral("RPBI");
        a.MarkerS12_3 = i % 2 ? QStringLiteral("PD4") : QString();
        synthetic.append(a);
    }
    const QList<qint32> leaves = KrBenchAddAnalyticChart(core, synthetic, 20);
    QElapsedTimer t;
    t.start();
    KrBenchInsertApprovedDocuments(connection, core, firm, year, pk, documents, leaves, 5);
    std::printf("JPK_KR_PD of %d approved documents (%d entries each), %lld posting accounts; data made in %.1f s\n", documents, 6,
                static_cast<long long>(leaves.size()), KrPdSeconds(t));

    TKrJpkGenerator generator(&core, &journal, nullptr);
    t.restart();
    const TKrJpkData data = generator.Collect(firm, year.Id);
    const double collect = KrPdSeconds(t);
    std::printf("  Collect: %.3f s (%lld documents, %lld entries, %lld turnover rows), peak %.0f MB\n", collect,
                static_cast<long long>(data.Documents.size()), static_cast<long long>(data.Lines.size()),
                static_cast<long long>(data.Turnovers.size()), KrPdPeakMb());

    TKrJpkFile file = TKrJpkFile::New(firm.Id, year.Id, year.DateFrom, year.DateTo);
    KrJpkSetValue(file.Data, QStringLiteral("Naglowek.KodUrzedu"), QStringLiteral("1471"));
    t.restart();
    const QString xml = BuildKrJpkXml(data, file, EncodeDateTime(2026, 3, 15, 10, 0, 0, 0));
    const double build = KrPdSeconds(t);
    const QByteArray bytes = xml.toUtf8();
    const double mb = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    std::printf("  BuildKrJpkXml (with its SHA-256): %.3f s, %.1f MB of UTF-8, %.1f MB/s, peak %.0f MB\n", build, mb, mb / build,
                KrPdPeakMb());

    // The same reads in the sqlite3 shell on a copy: the turnovers, the year's documents, the journal lines.
    const QString copy = book.Dir.filePath(QStringLiteral("kopia.db"));
    QFile::copy(book.File, copy);
    const QString script = book.Dir.filePath(QStringLiteral("odczyt.sql"));
    QFile s(script);
    if (s.open(QIODevice::WriteOnly)) {
        s.write(QStringLiteral("SELECT z.id_kr_konto, SUM(CASE WHEN z.strona = 1 THEN z.kwota ELSE 0 END), SUM(CASE WHEN z.strona = 2 THEN "
                               "z.kwota ELSE 0 END) FROM kr_zapis z JOIN kr_dokument d ON d.id = z.id_kr_dokument WHERE d.id_kr_rok = %1 "
                               "AND d.stan = 2 GROUP BY z.id_kr_konto;\n"
                               "SELECT * FROM kr_dokument WHERE id_kr_rok = %1 ORDER BY lp_dziennika;\n"
                               "SELECT d.id, d.lp_dziennika, z.lp, k.numer, k.nazwa, z.strona, z.kwota, z.kwota_waluta FROM kr_dokument d "
                               "JOIN kr_zapis z ON z.id_kr_dokument = d.id JOIN kr_konto k ON k.id = z.id_kr_konto WHERE d.id_kr_rok = %1 "
                               "AND d.stan = 2 ORDER BY d.lp_dziennika, d.id, z.lp;\n")
                    .arg(year.Id)
                    .toUtf8());
        s.close();
    }
    const double shell = KrPdRun(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), copy}, script);
    std::printf("  sqlite3 shell, the same three reads: %.3f s; Collect / shell = %.2f\n", shell, shell > 0 ? collect / shell : 0.0);

    const QString path = book.Dir.filePath(file.FileName);
    SaveKrJpkXml(xml, path);
    const double sha = KrPdRun(QStringLiteral("sha256sum"), {path});
    const double lint = KrPdRun(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--stream"), path});
    std::printf("  sha256sum of the file: %.3f s; xmllint --noout --stream: %.3f s; BuildKrJpkXml / xmllint = %.2f\n", sha, lint,
                lint > 0 ? build / lint : 0.0);
    std::printf("  C_3 %d, C_4 %s, C_5 %s\n", file.EntryCount, qPrintable(KrJpkAmountText(file.DebitTotal)),
                qPrintable(KrJpkAmountText(file.CreditTotal)));
    return BenchExitCode();
}
