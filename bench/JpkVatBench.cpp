// The JPK_V7M file of a month with 100,000 register rows (about 65 MB): the declaration (Calculate), the
// file (Build), the read-back checks (CheckConsistency) and the XSD validation while reading
// (ValidateSetStreaming), each with seconds, MB/s and the process's peak memory; then the tree validation
// for comparison, and xmllint --nonet --stream --noout --schema on the same file and schema folder.
// Usage: bench_jpk_vat [rows]

#include "bench/BenchReference.h"
#include "refdata/schemas/uXmlSchemaValidator.h"
#include "vat/jpk/uJpkVat.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// Linux counts ru_maxrss in kilobytes. The mark covers the whole life of the process, so a step
// raises it only by needing more than everything before it; moving a step in main changes what the
// later figures mean.
double JpkBenchPeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Each step is rated against the size of the finished file, even Calculate, which works on the
// entries, so the MB/s can be compared between lines.
void JpkBenchLine(const char* AName, double ASeconds, double AMegabytes, double APeakMb)
{
    std::printf("%-34s %8.2f s %9.1f MB/s   peak %7.1f MB\n", AName, ASeconds, ASeconds > 0 ? AMegabytes / ASeconds : 0.0, APeakMb);
}

TVatRegisterEntries JpkBenchEntries(int ACount)
{
    TVatRegisterEntries list;
    list.reserve(static_cast<size_t>(ACount));
    for (int i = 0; i < ACount; ++i) {
        TVatRegisterEntry e;
        // Seven rows in ten are sales and three are purchases: i = 0 to 6 are sales, 7 to 9
        // purchases.
        const bool sale = i % 10 < 7;
        InitVatRegisterEntry(e, 1, sale ? TVatRegisterKind::vrkSales : TVatRegisterKind::vrkPurchase, 2026, 3);
        e.DocumentNumber = QStringLiteral("%1/%2/03/2026").arg(sale ? "FV" : "FZ").arg(i + 1);
        // Days run from 1 to 28, so a purchase's receipt one day later still falls in March. A
        // sale's delivery is one day earlier, which for the 1st is 28 February.
        e.IssueDate = EncodeDate(2026, 3, 1 + i % 28);
        e.CounterpartyTaxId = QStringLiteral("PL %1").arg(5260000000LL + i);
        e.CounterpartyName = QString::fromUtf8("Kontrahent %1 Spółka z ograniczoną odpowiedzialnością").arg(i);
        e.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
        // The index as twelve hexadecimal digits makes each number unique: i = 255 gives
        // 5260250274-20260301-0000000000FF-4E. arg writes hex in lower case, hence toUpper.
        e.KsefNumber = QStringLiteral("5260250274-20260301-%1-4E").arg(i, 12, 16, QLatin1Char('0')).toUpper();
        // In raw units net runs from 1000000 to 2204384 and repeats after 977 rows; i = 1 gives
        // 1001234.
        const Currency net = Currency::FromRaw(1000000LL + (i % 977) * 1234);
        if (sale) {
            e.DeliveryDate = e.IssueDate - 1;
            // A sale whose index divides by 3 gets one code from 1 to 13: i = 3 gives 4 and i = 12
            // gives 13.
            if (i % 3 == 0)
                e.Gtu.Include(1 + i % 13);
            e.Amounts.SetValue(TJpkField::jf19, net);
            e.Amounts.SetValue(TJpkField::jf20, Currency::MulDiv(net, 23, 100, TRoundingMode::HalfAwayFromZero));
            // A sale whose index divides by 4 carries a second rate too, the same net at 8%. For i
            // = 0, jf19 and jf17 hold 1000000 each, jf20 holds 230000 and jf18 holds 80000.
            if (i % 4 == 0) {
                e.Amounts.SetValue(TJpkField::jf17, net);
                e.Amounts.SetValue(TJpkField::jf18, Currency::MulDiv(net, 8, 100, TRoundingMode::HalfAwayFromZero));
            }
        } else {
            e.ReceiptDate = e.IssueDate + 1;
            e.Amounts.SetValue(TJpkField::jf42, net);
            e.Amounts.SetValue(TJpkField::jf43, Currency::MulDiv(net, 23, 100, TRoundingMode::HalfAwayFromZero));
        }
        list.push_back(e);
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    TCompany company;
    company.Name = QString::fromUtf8("Przykładowa Spółka z o.o.");
    company.Nip = QStringLiteral("5260250274");
    company.Email = QStringLiteral("biuro@przyklad.pl");
    TJpkVatRequest request = TJpkVatRequest::Make(TJpkVatVariant::jvMonthly, 2026, 3, company, QStringLiteral("1471"));
    // A fixed creation time, like rows derived from their index, gives the same input on each run.
    request.CreatedAt = EncodeDateTime(2026, 4, 10, 10, 0, 0, 0);
    request.Entries = JpkBenchEntries(rows);
    // The declaration and the register are fed the same rows.
    request.DeclarationEntries = request.Entries;
    std::printf("JPK_V7M 03.2026, %d register rows; peak before: %.1f MB\n", rows, JpkBenchPeakMb());

    QElapsedTimer t;
    t.start();
    // Timed by itself; d serves afterwards only for the printed P_38. Build takes the request and
    // not this result.
    const TJpkVatDeclaration d = TJpkVatDeclaration::Calculate(request.DeclarationEntries, 0, 0, TJpkVatRefundTerm::jrtNone, 0);
    const double calculate = t.nsecsElapsed() / 1e9;
    t.restart();
    const QString xml = TJpkVatBuilder::Build(request);
    const double build = t.nsecsElapsed() / 1e9;
    const QByteArray bytes = xml.toUtf8();
    const double mb = bytes.size() / 1048576.0;
    std::printf("file: %.1f MB (UTF-8), P_38 = %lld\n", mb, static_cast<long long>(d.P38));
    JpkBenchLine("Calculate", calculate, mb, JpkBenchPeakMb());
    JpkBenchLine("Build", build, mb, JpkBenchPeakMb());

    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const TXmlSchemaFiles set = BuiltInSchemaSet(QStringLiteral("JPK_V7M_3.xsd"));
    // The schema files are written before the timer restarts, so the next figure is the
    // validation's own. xmllint gets its schema from this folder too, so both check against the
    // same set.
    const QString folder = TXmlSchemaValidator::MaterializeSet(set, cache);
    t.restart();
    const TXmlSchemaValidationResult streamed = TXmlSchemaValidator::ValidateSetStreaming(xml, set, cache);
    const double stream = t.nsecsElapsed() / 1e9;
    JpkBenchLine("Validate (while reading)", stream, mb, JpkBenchPeakMb());
    if (!streamed.IsValid())
        std::printf("  not valid: %s\n", qPrintable(streamed.Error));

    t.restart();
    // This needs the very request that Build was given, since the text is checked against it.
    const QStringList findings = TJpkVatBuilder::CheckConsistency(request, xml);
    JpkBenchLine("CheckConsistency (row by row)", t.nsecsElapsed() / 1e9, mb, JpkBenchPeakMb());
    if (!findings.isEmpty())
        std::printf("  %lld findings, first: %s\n", static_cast<long long>(findings.size()), qPrintable(findings.front()));

    const QString file = dir.filePath(QStringLiteral("JPK_V7M_2026-03.xml"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return 1;
    // Flushes the file before xmllint, a separate process, opens it.
    out.close();
    t.restart();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // --stream makes xmllint read the document piece by piece without building its tree, which
    // makes it the fair counterpart of ValidateSetStreaming. --nonet keeps it off the network, so
    // the schema has to come from the folder alone.
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--stream"), QStringLiteral("--noout"),
                                         QStringLiteral("--schema"), QDir(folder).filePath(QStringLiteral("JPK_V7M_3.xsd")), file});
    // The child's own high-water mark, read while it runs: after fork the usage of children would count
    // this process's pages too.
    double xmllintPeak = 0;
    const QString status = QStringLiteral("/proc/%1/status").arg(p.processId());
    // The wait ends at once when the child exits and otherwise after 10 ms, and then the status
    // file is read. An exited child has no VmHWM line, so the maximum from earlier samples stands;
    // a run that ends within the first wait shows a peak of 0.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(10)) {
        QFile f(status);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    xmllintPeak = std::max(xmllintPeak, line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0);
    }
    if (!BenchProcessFinished(p, QStringLiteral("xmllint")))
        std::printf("  xmllint: %s\n", p.readAll().constData());
    JpkBenchLine("xmllint --stream --schema", t.nsecsElapsed() / 1e9, mb, xmllintPeak);

    // Last, because the peak only grows: the whole tree, as a comparison for the streaming path.
    t.restart();
    const TXmlSchemaValidationResult tree = TXmlSchemaValidator::ValidateSet(xml, set, cache, false);
    // The peak is still that of the whole run, so the tree's cost shows only as far as it rises
    // above the lines printed earlier.
    JpkBenchLine("Validate as a tree (comparison)", t.nsecsElapsed() / 1e9, mb, JpkBenchPeakMb());
    // Only the verdicts are compared, not the messages: the two agree when both accept the file or
    // both refuse it.
    if (tree.IsValid() != streamed.IsValid())
        std::printf("  the two validations disagree: %s / %s\n", qPrintable(tree.Error), qPrintable(streamed.Error));
    return BenchExitCode();
}
