// FA(3) writer and reader on a 10,000-line invoice (the most the schema allows): Build, Parse, SchemaErrors
// and ParseValidated (reading and validating from one parse), beside xmllint --noout (parsing alone) and
// xmllint --noout --schema (parsing and validation) of the same file.
// Usage: bench_invoice_xml [lines]

#include "bench/BenchMedian.h"
#include "ksef/uInvoiceXml.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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

double InvoiceXmlBenchRun(const QStringList& AArgs)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmllint"), AArgs);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        std::printf("  xmllint failed: %s\n", p.readAll().left(400).constData());
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    return 0;
}
