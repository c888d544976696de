// The JPK_KR_PD file of a year of 200,000 approved documents and 1,200,000 entries over 1,000 posting accounts:
// the file streamed from the books (CollectHead and WriteKrJpkXml in a process of its own, its seconds and peak
// memory) beside xmllint --noout --stream reading the written file; then the window's way, Collect and
// BuildKrJpkXml with the text kept whole, which must give the same bytes, beside the sqlite3 shell running the
// same reads on a copy of the file (turnovers, documents, journal lines) and sha256sum of the file.
// Usage: bench_kr_jpk_kr_pd [documents]

#include "bench/BenchReference.h"
#include "bench/KrBenchSupport.h"
#include "ledger/statements/uKrJpkXml.h"

#include <QByteArray>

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

const TDateTime KrPdCreatedAt = EncodeDateTime(2026, 3, 15, 10, 0, 0, 0);

TKrJpkFile KrPdFile(const TKrYear& AYear)
{
    TKrJpkFile file = TKrJpkFile::New(AYear.CompanyId, AYear.Id, AYear.DateFrom, AYear.DateTo);
    KrJpkSetValue(file.Data, QStringLiteral("Naglowek.KodUrzedu"), QStringLiteral("1471"));
    return file;
}

// The child: the book's file streamed to AOut; prints seconds, peak MB and bytes on one line.
int KrPdStream(const QString& ABook, const QString& AOut)
{
    TSignedInAdmin signedIn;
    TDbConnection connection(QStringLiteral("SQLite"));
    connection.SetDatabase(ABook);
    connection.Open();
    TCompanyRepository companies(&connection);
    TKrRepository core(&connection, &companies);
    TKrJournalRepository journal(&core);
    const TCompany firm = companies.GetCompanies().at(0);
    const TKrYear year = core.GetYears(firm.Id).at(0);
    QElapsedTimer t;
    t.start();
    TKrJpkGenerator generator(&core, &journal, nullptr);
    const TKrJpkData head = generator.CollectHead(firm, year.Id);
    TKrJpkFile file = KrPdFile(year);
    QFile out(AOut);
    if (!out.open(QIODevice::WriteOnly))
        return 2;
    const qint64 bytes = WriteKrJpkXml(head, journal, out, file, KrPdCreatedAt);
    out.close();
    std::printf("%.4f %.1f %lld %s\n", KrPdSeconds(t), KrPdPeakMb(), static_cast<long long>(bytes), qPrintable(file.Sha256));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--stream")
        return KrPdStream(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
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

    // The streamed file, in a process of its own so that its peak memory is its own.
    const QString streamedPath = book.Dir.filePath(QStringLiteral("strumien.xml"));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stream"), book.File, streamedPath});
    const bool childRan = BenchProcessFinished(child, QStringLiteral("the streamed writer"));
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(u' ', Qt::SkipEmptyParts);
    const bool streamedOk = CheckBenchReference(childRan && figures.size() == 4, QStringLiteral("the streamed writer printed no figures"));
    const double streamed = streamedOk ? figures[0].toDouble() : -1;
    const double streamedPeak = streamedOk ? figures[1].toDouble() : -1;
    const double streamedMb = streamedOk ? figures[2].toDouble() / (1024.0 * 1024.0) : 0;
    const double streamLint = KrPdRun(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--stream"), streamedPath});
    std::printf("  streamed (CollectHead + WriteKrJpkXml to the file): %.3f s, %.1f MB, peak %.1f MiB (goal <= 80)\n", streamed,
                streamedMb, streamedPeak);
    std::printf("  xmllint --noout --stream of that file: %.3f s; streamed / xmllint = %.2f (goal <= 2)\n", streamLint,
                streamLint > 0 && streamed > 0 ? streamed / streamLint : 0.0);
    if (streamedOk && CheckBenchReference(streamLint > 0, QStringLiteral("xmllint --stream did not run"))) {
        CheckBenchGoal(streamedPeak <= 80, QStringLiteral("the streamed file peaks at %1 MiB, over 80").arg(streamedPeak, 0, 'f', 1));
        CheckBenchGoal(streamed <= 2 * streamLint,
                       QStringLiteral("the streamed file takes %1 times xmllint --stream, over 2").arg(streamed / streamLint, 0, 'f', 2));
    }

    TKrJpkGenerator generator(&core, &journal, nullptr);
    t.restart();
    const TKrJpkData data = generator.Collect(firm, year.Id);
    const double collect = KrPdSeconds(t);
    std::printf("  the window's way, Collect: %.3f s (%lld documents, %lld entries, %lld turnover rows), peak %.0f MB\n", collect,
                static_cast<long long>(data.Documents.size()), static_cast<long long>(data.Lines.size()),
                static_cast<long long>(data.Turnovers.size()), KrPdPeakMb());

    TKrJpkFile file = KrPdFile(year);
    t.restart();
    const QString xml = BuildKrJpkXml(data, file, KrPdCreatedAt);
    const double build = KrPdSeconds(t);
    const QByteArray bytes = xml.toUtf8();
    const double mb = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    std::printf("  BuildKrJpkXml (with its SHA-256): %.3f s, %.1f MB of UTF-8, %.1f MB/s, peak %.0f MB\n", build, mb, mb / build,
                KrPdPeakMb());
    if (streamedOk && !CheckBenchReference(figures[3] == file.Sha256, QStringLiteral("the streamed file differs from the built text"))) {
        QFile f(streamedPath);
        f.open(QIODevice::ReadOnly);
        const QByteArray all = f.readAll();
        std::fprintf(stderr, "  streamed %lld bytes, built %lld\n", static_cast<long long>(all.size()), static_cast<long long>(bytes.size()));
        const QList<QByteArray> a = all.split('\n'), b = bytes.split('\n');
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) {
                std::fprintf(stderr, "  line %lld: streamed \"%s\", built \"%s\"\n", static_cast<long long>(i + 1), a[i].trimmed().constData(),
                             b[i].trimmed().constData());
                break;
            }
    }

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
