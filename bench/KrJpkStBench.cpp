// The JPK_ST_KR file of a register of 50,000 assets: Check (its duplicate search by one hash of numbers),
// BuildKrJpkStXml and CheckKrJpkStXml against the official schema (seconds, peak memory), beside xmllint
// --nonet --stream --noout --schema on the same file through the schemas' catalog; with the ratios.
// Usage: bench_kr_jpk_st [assets]

#include "bench/BenchReference.h"
#include "ledger/statements/uKrJpkStXml.h"
#include "ledger/statements/uKrJpkXml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

double StBenchSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

// ru_maxrss comes in kilobytes on Linux, hence the division by 1024. It is the highest mark of the
// whole process and never falls, so each printed peak also covers the steps before it.
double StBenchPeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    TKrJpkStData data;
    data.Company.Id = 1;
    data.Company.Name = QStringLiteral("Alfa sp. z o.o.");
    data.Company.Nip = QStringLiteral("5260250274");
    data.Year.Id = 1;
    data.Year.CompanyId = 1;
    data.Year.DateFrom = EncodeDate(2025, 1, 1);
    data.Year.DateTo = EncodeDate(2025, 12, 31);
    data.SourceAvailable = true;
    // Numbers run from ST/1/2025 up without a repeat, so the duplicate search has to hold them
    // all. The day 1 + i % 28 exists in every month. For i = 13 the acquisition date is
    // 2021-02-14, and the latest one possible is 2025-12-28 (i = 83), still inside the year.
    for (int i = 0; i < count; ++i) {
        TKrJpkStAsset a;
        a.InventoryNumber = QStringLiteral("ST/%1/2025").arg(i + 1);
        a.Name = QStringLiteral("Środek trwały nr %1").arg(i + 1);
        a.Intangible = i % 10 == 0;
        a.AcquisitionDate = EncodeDate(2020 + i % 6, 1 + i % 12, 1 + i % 28);
        a.UseDate = a.AcquisitionDate + 2;
        a.EntryDocument = QStringLiteral("OT/%1").arg(i + 1);
        a.AcquisitionKind = QStringLiteral("F");
        // Every tenth asset is intangible and goes without a symbol: 5,000 of the default 50,000.
        a.KstSymbol = a.Intangible ? QString() : QStringLiteral("491");
        a.TaxMethods = {QStringLiteral("L")};
        a.TaxRateListed = Currency::FromInt(20);
        a.TaxInitialValue = Currency::FromInt(10000 + i);
        a.Frequency = QStringLiteral("M");
        a.TaxYear = Currency::FromInt(2000);
        a.TaxAccumulated = Currency::FromInt(4000);
        a.BalanceInitialValue = a.TaxInitialValue;
        a.BalanceRate = Currency::FromInt(20);
        a.BalanceYear = Currency::FromInt(2000);
        a.BalanceAccumulated = Currency::FromInt(4000);
        data.Assets.append(a);
    }
    TKrJpkFile file;
    file.DateFrom = data.Year.DateFrom;
    file.DateTo = data.Year.DateTo;
    // std::pair deduces const char* for both members whatever the length of the literal, so all
    // the entries share one type and can stand in one braced list.
    for (const auto& [key, value] : {std::pair{"Naglowek.KodUrzedu", "1471"}, std::pair{"Podmiot.Wojewodztwo", "mazowieckie"},
                                     std::pair{"Podmiot.Powiat", "Warszawa"}, std::pair{"Podmiot.Gmina", "Warszawa"},
                                     std::pair{"Podmiot.NrDomu", "1"}, std::pair{"Podmiot.Miejscowosc", "Warszawa"},
                                     std::pair{"Podmiot.KodPocztowy", "00-950"}})
        KrJpkSetValue(file.Data, QString::fromLatin1(key), QString::fromLatin1(value));

    std::printf("JPK_ST_KR of %d assets\n", count);
    QElapsedTimer t;
    t.start();
    // Issues found here are only counted and printed; the file is built and validated whatever the
    // count.
    const TKrJpkIssues issues = TKrJpkStGenerator::Check(data, file);
    std::printf("  Check: %.3f s, %d errors, peak %.0f MB\n", StBenchSeconds(t), KrJpkErrorCount(issues), StBenchPeakMb());

    t.restart();
    // A fixed moment instead of the clock keeps the input the same from run to run.
    const QString xml = BuildKrJpkStXml(data, file, EncodeDateTime(2026, 3, 15, 10, 0, 0, 0));
    const double build = StBenchSeconds(t);
    // The size is in UTF-8 bytes, since QString holds UTF-16. The conversion runs after the build
    // time is taken, but its temporary copy does count in the peak printed next.
    const double mb = static_cast<double>(xml.toUtf8().size()) / (1024.0 * 1024.0);
    std::printf("  BuildKrJpkStXml: %.3f s, %.1f MB, %.1f MB/s, peak %.0f MB\n", build, mb, mb / build, StBenchPeakMb());

    t.restart();
    // An empty string means that the file is valid; otherwise it holds the message to print.
    const QString error = CheckKrJpkStXml(xml);
    const double check = StBenchSeconds(t);
    std::printf("  CheckKrJpkStXml (streamed): %.3f s, %s, peak %.0f MB\n", check, error.isEmpty() ? "valid" : qPrintable(error),
                StBenchPeakMb());

    QTemporaryDir dir;
    const QString path = dir.filePath(file.FileName);
    // The file is written before the timer restarts, so xmllint's time does not include saving it.
    // The directory and the file go away with dir at the end of main.
    SaveKrJpkXml(xml, path);
    const QString schemas = QStringLiteral(ARDENO_SCHEMA_DIR);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // libxml2 takes its catalog from this variable. With --nonet it may not fetch a schema from
    // the network, so imported ones have to be found locally. The environment must be set before
    // start, because the child gets its copy then.
    env.insert(QStringLiteral("XML_CATALOG_FILES"), schemas + QStringLiteral("/catalog.xml"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    t.restart();
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--stream"), QStringLiteral("--noout"),
                                         QStringLiteral("--schema"), schemas + QStringLiteral("/jpk-st-kr/Schemat_JPK_ST_KR(1)_v1-0.xsd"), path});
    double lintPeak = 0;
    const QString status = QStringLiteral("/proc/%1/status").arg(p.processId());
    // Each turn waits up to 10 ms and then reads the child's VmHWM, its own high-water mark in kB:
    // "204800 kB" gives 200 MB. The entry is of use only while the process lives, so growth after
    // the last reading is missed, and a run that ends within the first wait shows a peak of 0.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(10)) {
        QFile f(status);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    lintPeak = std::max(lintPeak, line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0);
    }
    const double lint = StBenchSeconds(t);
    if (!BenchProcessFinished(p, QStringLiteral("xmllint")))
        std::printf("  xmllint: %s\n", p.readAll().constData());
    std::printf("  xmllint --nonet --stream --noout --schema: %.3f s, peak %.0f MB; CheckKrJpkStXml / xmllint = %.2f\n", lint, lintPeak,
                lint > 0 ? check / lint : 0.0);
    return BenchExitCode();
}
