// The JPK_FA(4) file of 100,000 invoices of three rows each: the build (BuildJpkFaXml) with its seconds,
// MB/s and peak memory beside xmllint --noout of the same file, then ValidateJpkFaXml beside
// xmllint --nonet --noout --schema with the schemas' catalog, each as a ratio to the reference.
// Usage: bench_jpk_fa [invoices]

#include "bench/BenchReference.h"
#include "refdata/schemas/uXmlSchemaValidator.h"
#include "vat/eu/uJpkFa.h"
#include "vat/eu/uJpkFaSchemas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// Linux gives ru_maxrss in kilobytes, so dividing by 1024 yields megabytes. The figure is the
// highest resident size since the process started, so a reading taken after one step also covers
// whatever came before it.
double FaBenchPeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A line of /proc/self/status in MB ("VmHWM:", "VmRSS:").
double FaBenchStatusMb(const QByteArray& AKey)
{
    // The kernel writes the value after the key in kB: "VmRSS:   204800 kB" loses its key, is
    // trimmed to "204800 kB", and the first word divided by 1024 gives 200.0.
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(AKey))
                return line.mid(AKey.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    // Zero stands for no reading: the file did not open or has no line with that key.
    return 0;
}

// Starts the high-water mark again from the present size, so a step's own peak can be told.
bool FaBenchResetPeak()
{
    // Writing 5 to clear_refs is the kernel's way to set VmHWM back to the current resident size.
    // On a false result main falls back on the peak of the whole process.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// What one xmllint run gave. Exit is -1 when the tool did not start or crashed, so only 0 counts
// as success; PeakMb stays 0 when the run ended before the first sample.
struct TFaChild {
    double Seconds = 0;
    double PeakMb = 0;
    int Exit = -1;
    QByteArray Output;
};

// The child's own high-water mark, read while it runs.
TFaChild FaBenchRun(const QStringList& AArgs, const QProcessEnvironment& AEnv)
{
    TFaChild r;
    QProcess p;
    p.setProcessEnvironment(AEnv);
    // xmllint writes its errors to stderr; merged, they end up in Output with the rest.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("xmllint"), AArgs);
    const QString status = QStringLiteral("/proc/%1/status").arg(p.processId());
    // waitForFinished returns as soon as the child ends, or false after 10 ms, so the loop samples
    // about a hundred times a second without rounding the measured time up. VmHWM is itself a
    // running maximum, so a sample covers everything before it and only growth after the last one
    // is missed.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(10)) {
        QFile f(status);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    r.PeakMb = std::max(r.PeakMb, line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0);
    }
    r.Seconds = t.nsecsElapsed() / 1e9;
    // exitCode means something only after a normal end, so a failed start or a crash is turned
    // into -1 before a caller can take it for success.
    r.Exit = p.error() != QProcess::FailedToStart && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Output = p.readAll().left(500);
    return r;
}

// AMegabytes is the size of the UTF-8 file in every call, which keeps the MB/s of the steps
// comparable. A zero time prints 0 instead of dividing by it.
void FaBenchLine(const char* AName, double ASeconds, double AMegabytes, double APeakMb)
{
    std::printf("%-34s %8.2f s %9.1f MB/s   peak %7.1f MB\n", AName, ASeconds, ASeconds > 0 ? AMegabytes / ASeconds : 0.0, APeakMb);
}

// The invoices follow from the index alone, with no random values, so two runs with the same count
// work on the same data.
TJpkFaData FaBenchData(int ACount)
{
    TJpkFaData d;
    d.CreatedAt = EncodeDateTime(2025, 2, 3, 10, 0, 0, 0);
    d.DateFrom = EncodeDate(2025, 1, 1);
    d.DateTo = EncodeDate(2025, 1, 31);
    d.Subject.Nip = QStringLiteral("5260250274");
    d.Subject.FullName = QString::fromUtf8("Przykładowa Spółka z o.o.");
    d.Subject.TaxOfficeCode = QStringLiteral("1471");
    d.Subject.CountryCode = QStringLiteral("PL");
    d.Subject.Province = QStringLiteral("mazowieckie");
    d.Subject.District = d.Subject.Commune = d.Subject.City = QStringLiteral("Warszawa");
    d.Subject.Street = QString::fromUtf8("Długa");
    d.Subject.HouseNumber = QStringLiteral("5");
    d.Subject.PostCode = QStringLiteral("00-950");
    d.Invoices.reserve(ACount);
    for (int i = 0; i < ACount; ++i) {
        TJpkFaInvoice f;
        f.InvoiceId = i + 1;
        // The remainder keeps the day within 1 to 31, inside DateFrom and DateTo: i = 30 gives 31
        // January and i = 31 starts again at the 1st.
        f.IssueDate = EncodeDate(2025, 1, 1 + i % 31);
        f.Number = QStringLiteral("FV/%1/01/2025").arg(i + 1);
        f.BuyerName = QString::fromUtf8("Kontrahent %1 Spółka z ograniczoną odpowiedzialnością").arg(i);
        f.BuyerAddress = QString::fromUtf8("ul. Polna %1, 00-001 Warszawa").arg(1 + i % 200);
        f.BuyerTaxId = QString::number(5260000000LL + i);
        f.SellerName = d.Subject.FullName;
        f.SellerAddress = QString::fromUtf8("ul. Długa 5, 00-950 Warszawa");
        f.SellerTaxId = d.Subject.Nip;
        Currency net;
        for (int k = 0; k < 3; ++k) {
            TJpkFaLine l;
            l.Name = QString::fromUtf8("Usługa księgowa %1").arg(k + 1);
            l.UnitName = QStringLiteral("szt.");
            l.Quantity = 1 + k;
            // In raw units the price runs from 1000000 to 1097600 and repeats after 977 invoices.
            // For i = 0 the rows come to 1000000, 2000000 and 3000000, so net ends at 6000000.
            l.Price = Currency::FromRaw(1000000LL + (i % 977) * 100);
            l.NetValue = l.Price * static_cast<std::int64_t>(k + 1);
            l.VatAmount = Currency::MulDiv(l.NetValue, 23, 100, TRoundingMode::HalfAwayFromZero).Round(2);
            l.Rate = QStringLiteral("23");
            net += l.NetValue;
            f.Lines.append(l);
        }
        f.Amounts[0].Present = true;
        f.Amounts[0].Net = net;
        // The invoice's VAT comes from the summed net and is rounded once, so it need not equal
        // the sum of the three rounded row amounts. For i = 0 it is 23% of 6000000, or 1380000
        // raw, and AmountDue is 7380000.
        f.Amounts[0].Vat = Currency::MulDiv(net, 23, 100, TRoundingMode::HalfAwayFromZero).Round(2);
        f.AmountDue = net + f.Amounts[0].Vat;
        d.Invoices.append(f);
    }
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const TJpkFaData data = FaBenchData(count);
    std::printf("JPK_FA(4) 01.2025, %d invoices of three rows; peak before: %.1f MB\n", count, FaBenchPeakMb());

    QElapsedTimer t;
    t.start();
    const QString xml = BuildJpkFaXml(data);
    const double build = t.nsecsElapsed() / 1e9;
    // Read before toUtf8, so the byte copy does not count towards the build; the invoices in data
    // do, since they are already in memory.
    const double buildPeak = FaBenchPeakMb();
    const QByteArray bytes = xml.toUtf8();
    const double mb = bytes.size() / 1048576.0;
    std::printf("file: %.1f MB (UTF-8)\n", mb);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("JPK_FA.xml"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return 1;
    // Closing flushes the last buffered bytes; xmllint, a separate process, could otherwise read a
    // truncated document.
    out.close();

    const QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    const TFaChild parse = FaBenchRun({QStringLiteral("--noout"), file}, plain);
    CheckBenchReference(parse.Exit == 0, QStringLiteral("xmllint --noout ended with %1").arg(parse.Exit));
    FaBenchLine("BuildJpkFaXml", build, mb, buildPeak);
    FaBenchLine("xmllint --noout (reference)", parse.Seconds, mb, parse.PeakMb);
    // Our figure over the reference: below 1 the build is faster or lighter than xmllint's parse.
    // A 0.00 means the reference gave no figure.
    std::printf("  ratio: time %.2f, peak memory %.2f\n", parse.Seconds > 0 ? build / parse.Seconds : 0.0,
                parse.PeakMb > 0 ? buildPeak / parse.PeakMb : 0.0);

    // The built-in set written once, so the timing is the validation's; xmllint reads the published files
    // through the catalog.
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const TXmlSchemaFiles set = BuiltInSchemaSet(JpkFaMainSchemaFile);
    TXmlSchemaValidator::MaterializeSet(set, cache);
    // The process already holds the invoices and the file's text: the validation's own peak is told from the
    // high-water mark started again here.
    const bool reset = FaBenchResetPeak();
    // Taken right after the reset, so this resident size is the base for the step: with 900 MB
    // held and a mark of 1100 MB afterwards, the validation added 200 MB.
    const double held = FaBenchStatusMb("VmRSS:");
    t.restart();
    const QStringList errors = ValidateJpkFaXml(xml, cache);
    const double validate = t.nsecsElapsed() / 1e9;
    // Without the reset the peak at hand is that of the whole run, which includes the build.
    FaBenchLine("ValidateJpkFaXml", validate, mb, reset ? FaBenchStatusMb("VmHWM:") : FaBenchPeakMb());
    if (reset)
        std::printf("  held before it (invoices and the file's text): %.1f MB; the validation added at most %.1f MB\n", held,
                    FaBenchStatusMb("VmHWM:") - held);
    if (!errors.isEmpty())
        std::printf("  not valid: %s\n", qPrintable(errors.first()));

    QProcessEnvironment withCatalog = plain;
    const QString catalog = QDir(QStringLiteral(ARDENO_SOURCE_DIR)).filePath(QStringLiteral("refdata/schemas/official/catalog.xml"));
    // libxml2 reads its list of catalogs from this variable, which lets schema imports by web
    // address resolve to local files while --nonet forbids fetching them. Only this copy of the
    // environment changes; plain stays as the system gave it.
    withCatalog.insert(QStringLiteral("XML_CATALOG_FILES"), catalog);
    const TFaChild schema = FaBenchRun({QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                                        QDir(QStringLiteral(ARDENO_SOURCE_DIR)).filePath(QStringLiteral("refdata/schemas/official/jpk-fa/") + JpkFaMainSchemaFile), file},
                                       withCatalog);
    FaBenchLine("xmllint --schema (reference)", schema.Seconds, mb, schema.PeakMb);
    if (!CheckBenchReference(schema.Exit == 0, QStringLiteral("xmllint --schema ended with %1").arg(schema.Exit)))
        std::printf("  xmllint: %s\n", schema.Output.constData());
    // The mark is read again here; xmllint ran as its own process, so its memory is not in it.
    std::printf("  ratio: time %.2f, peak memory %.2f\n", schema.Seconds > 0 ? validate / schema.Seconds : 0.0,
                schema.PeakMb > 0 ? (reset ? FaBenchStatusMb("VmHWM:") : FaBenchPeakMb()) / schema.PeakMb : 0.0);
    return BenchExitCode();
}
