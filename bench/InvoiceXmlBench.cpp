// FA(3) writer and reader on a 10,000-line invoice (the most the schema allows): Build, Parse, SchemaErrors
// and ParseValidated (reading and validating from one parse), beside xmllint --noout (parsing alone) and
// xmllint --noout --schema (parsing and validation) of the same file; then the file read and validated by a
// fresh process (start, schema compile, read and check) beside a fresh xmllint --schema, with each process's
// peak memory. The fresh process is this bench: it links what the FA(3) reader and the schema check link
// (Qt Core, libxml2 and libxslt, SQLite and ODBC under the data layer, OpenSSL), not the program's windows,
// network or PDF libraries, which the program itself maps at its start.
// Usage: bench_invoice_xml [lines]   (bench_invoice_xml --check <file> <cache> is the child of the last step;
// bench_invoice_xml --write <file> writes the 10,000-line file alone)

#include "bench/BenchReference.h"
#include "bench/BenchMedian.h"
#include "ksef/uInvoiceXml.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

TInvoice InvoiceXmlBenchInvoice(int ALines)
{
    TInvoice inv = NewInvoice(1, TInvoiceKind::ikVat, EncodeDate(2026, 2, 1));
    inv.Number = QStringLiteral("FV/1/02/2026");
    inv.SaleDate = inv.IssueDate;
    TInvoiceParty seller;
    seller.TaxId = QStringLiteral("5265877635");
    seller.Name = QStringLiteral("Hurtownia Sp. z o.o.");
    seller.Address = {QStringLiteral("PL"), QStringLiteral("ul. Długa 5"), QStringLiteral("31-147 Kraków"), QString()};
    inv.SetParty(TInvoicePartyKind::ipkSeller, seller);
    TInvoiceParty buyer;
    buyer.TaxId = QStringLiteral("7740001454");
    buyer.Name = QStringLiteral("Sklep Jan Kowalski");
    inv.SetParty(TInvoicePartyKind::ipkBuyer, buyer);
    Currency net;
    for (int i = 1; i <= ALines; ++i) {
        TInvoiceLine l;
        l.LineNo = i;
        l.Name = QStringLiteral("Towar nr %1 \"premium\" & dodatki").arg(i);
        l.Index = QStringLiteral("IDX-%1").arg(i);
        l.UnitName = QStringLiteral("szt.");
        l.Quantity = 1 + i % 7;
        l.NetPrice = 12.35 + i % 100;
        l.NetValue = Currency::FromDouble(l.Quantity * l.NetPrice);
        l.VatRate = QStringLiteral("23");
        l.Gtu = i % 10 == 0 ? QStringLiteral("GTU_06") : QString();
        net += l.NetValue;
        inv.Lines.append(l);
    }
    const Currency vat = Currency::Multiply(net, Currency::FromString("0.23"), TRoundingMode::HalfAwayFromZero).Round(2);
    inv.Summary = {{TVatSummaryCategory::vsc1, net, vat, vat}};
    inv.AmountDue = net + vat;
    return inv;
}

struct TInvoiceXmlChild {
    double Ms = 0;
    double PeakMb = 0;
};

// A whole process, timed from its start to its end, with its own high-water mark as GNU time reports it (the
// bench's own rusage of a child would carry the bench's size over the exec).
TInvoiceXmlChild InvoiceXmlBenchChild(const QString& AProgram, const QStringList& AArgs, const QString& AReport)
{
    TInvoiceXmlChild r;
    std::vector<QByteArray> args{"/usr/bin/time", "-f", "%M", "-o", QFile::encodeName(AReport), QFile::encodeName(AProgram)};
    for (const QString& a : AArgs)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::printf("  /usr/bin/time did not start\n");
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.Ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("  %s failed (status %d)\n", qPrintable(AProgram), status);
    QFile report(AReport);
    if (report.open(QIODevice::ReadOnly))
        r.PeakMb = report.readAll().trimmed().split('\n').last().toDouble() / 1024.0;
    return r;
}

// The child: the file as a user's import reads it, validated against FA(3).
int InvoiceXmlBenchCheck(const QString& AFile, const QString& ACache)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    // The program holds an invoice as text (from the database or the service): the file's bytes go once decoded.
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    QStringList errors;
    const TInvoice invoice = TInvoiceXml::ParseValidated(text, errors, ACache);
    return errors.isEmpty() && !invoice.Lines.isEmpty() ? 0 : 1;
}

double InvoiceXmlBenchRun(const QStringList& AArgs)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmllint"), AArgs);
    if (!BenchProcessFinished(p, QStringLiteral("xmllint"), 0, 600000))
        std::printf("  xmllint failed: %s\n", p.readAll().left(400).constData());
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--start")
        return 0;
    if (argc == 4 && QByteArray(argv[1]) == "--check")
        return InvoiceXmlBenchCheck(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && QByteArray(argv[1]) == "--write") {
        // The bench's file alone, for profiling the child on it.
        QFile out(QString::fromLocal8Bit(argv[2]));
        const QByteArray text = TInvoiceXml::Build(InvoiceXmlBenchInvoice(10000), EncodeDateTime(2026, 2, 1, 10, 0, 0, 0),
                                                   QStringLiteral("bench"))
                                    .toUtf8();
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() ? 0 : 1;
    }
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const TInvoice invoice = InvoiceXmlBenchInvoice(lines);

    QElapsedTimer t;
    t.start();
    const QString xml = TInvoiceXml::Build(invoice, EncodeDateTime(2026, 2, 1, 10, 0, 0, 0), QStringLiteral("bench"));
    const double build = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const QByteArray bytes = xml.toUtf8();
    std::printf("FA(3) invoice: %d lines, %lld bytes\n", lines, static_cast<long long>(bytes.size()));
    std::printf("  TInvoiceXml::Build            %9.1f ms\n", build);

    // The first read of a big document also grows the heap; that is timed apart.
    t.restart();
    TInvoice read = TInvoiceXml::Parse(xml);
    std::printf("  TInvoiceXml::Parse (first)    %9.1f ms\n", static_cast<double>(t.nsecsElapsed()) / 1e6);
    t.restart();
    read = TInvoiceXml::Parse(xml);
    std::printf("  TInvoiceXml::Parse            %9.1f ms (%lld lines read)\n", static_cast<double>(t.nsecsElapsed()) / 1e6,
                static_cast<long long>(read.Lines.size()));

    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    t.restart();
    const QStringList errors = TInvoiceXml::SchemaErrors(xml, cache);
    std::printf("  TInvoiceXml::SchemaErrors     %9.1f ms (%lld errors)\n", static_cast<double>(t.nsecsElapsed()) / 1e6,
                static_cast<long long>(errors.size()));

    t.restart();
    QStringList checked;
    TInvoiceXml::ParseValidated(xml, checked, cache);
    const double both = static_cast<double>(t.nsecsElapsed()) / 1e6;
    std::printf("  TInvoiceXml::ParseValidated   %9.1f ms (%lld errors)\n", both, static_cast<long long>(checked.size()));

    const QString file = dir.filePath(QStringLiteral("faktura.xml"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return 1;
    f.close();
    const QString folder = TXmlSchemaValidator::MaterializeSet(BuiltInSchemaSet(QStringLiteral("FA_3.xsd")), cache);
    std::printf("  xmllint --noout               %9.1f ms\n",
                InvoiceXmlBenchRun({QStringLiteral("--noout"), QStringLiteral("--nonet"), file}));
    std::printf("  xmllint --noout --schema      %9.1f ms\n",
                InvoiceXmlBenchRun({QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                    QDir(folder).filePath(QStringLiteral("FA_3.xsd")), file}));

    // On a shared machine single runs say little: the two alternate and the medians are compared.
    const int rounds = 7;
    std::vector<double> ours, theirs;
    for (int i = 0; i < rounds; ++i) {
        t.restart();
        TInvoiceXml::ParseValidated(xml, checked, cache);
        ours.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        theirs.push_back(InvoiceXmlBenchRun({QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                             QDir(folder).filePath(QStringLiteral("FA_3.xsd")), file}));
    }
    const double oursMedian = BenchMedian(ours), theirsMedian = BenchMedian(theirs);
    std::printf("  medians of %d alternating runs: ParseValidated %.1f ms, xmllint --schema %.1f ms (%.2fx)\n", rounds,
                oursMedian, theirsMedian, oursMedian / theirsMedian);

    // From outside: each a fresh process that starts, compiles the schema, reads and checks the file.
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList lint{QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                           QDir(folder).filePath(QStringLiteral("FA_3.xsd")), file};
    const QString report = dir.filePath(QStringLiteral("time.txt"));
    std::vector<double> childMs, lintMs, childMb, lintMb, startMs, startMb;
    for (int i = 0; i < rounds; ++i) {
        const TInvoiceXmlChild a = InvoiceXmlBenchChild(self, {QStringLiteral("--check"), file, cache}, report);
        const TInvoiceXmlChild b = InvoiceXmlBenchChild(QStringLiteral("xmllint"), lint, report);
        const TInvoiceXmlChild c = InvoiceXmlBenchChild(self, {QStringLiteral("--start")}, report);
        childMs.push_back(a.Ms);
        childMb.push_back(a.PeakMb);
        lintMs.push_back(b.Ms);
        lintMb.push_back(b.PeakMb);
        startMs.push_back(c.Ms);
        startMb.push_back(c.PeakMb);
    }
    const double cMs = BenchMedian(childMs), lMs = BenchMedian(lintMs), cMb = BenchMedian(childMb), lMb = BenchMedian(lintMb);
    const double sMs = BenchMedian(startMs), sMb = BenchMedian(startMb);
    std::printf("  medians of %d: a fresh process reading and validating the file %.1f ms, peak %.1f MB; a fresh xmllint --schema "
                "%.1f ms, peak %.1f MB (time %.2fx, memory %.2fx)\n",
                rounds, cMs, cMb, lMs, lMb, cMs / lMs, lMb > 0 ? cMb / lMb : 0.0);
    std::printf("  of which the start alone (the reader's libraries, no file): %.1f ms, peak %.1f MB; without it %.1f ms, "
                "%.1f MB (%.2fx, %.2fx)\n",
                sMs, sMb, cMs - sMs, cMb - sMb, (cMs - sMs) / lMs, lMb > 0 ? (cMb - sMb) / lMb : 0.0);
    return BenchExitCode();
}
