// XSD validation of a big FA(3) invoice (10,000 invoice rows, the most the schema allows) through the
// built-in schema set, cold (new cache folder) and warm, beside xmllint --noout --nonet --schema on the
// same folder; and SchemaContentHash of 8 MB beside sha256sum of the same bytes.
// Usage (from the repository root): bench_xml_schema [invoice template]

#include "bench/BenchReference.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The reference's time in ms; -1 when it did not run or failed, which fails the bench.
double XmlBenchRun(const QString& AProgram, const QStringList& AArgs)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(AProgram, AArgs);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("  %s failed: %s\n", qPrintable(AProgram), p.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The sample of the source tree, wherever the bench is started from.
    const QString templatePath = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                          : QStringLiteral(ARDENO_SOURCE_DIR "/refdata/schemas/tests/data/invoice-template-fa-3.xml");
    QFile f(templatePath);
    if (!f.open(QIODevice::ReadOnly)) {
        std::printf("Cannot read %s\n", qPrintable(templatePath));
        return 1;
    }
    QString xml = QString::fromUtf8(f.readAll()).replace("#nip#", "5265877635").replace("#invoice_number#", "FV/1/2026");
    const qsizetype start = xml.indexOf("<FaWiersz>"), end = xml.indexOf("</FaWiersz>") + 11;
    const QString row = xml.mid(start, end - start);
    QString rows;
    const int count = 10000;
    for (int i = 1; i <= count; ++i)
        rows += QString(row).replace("<NrWierszaFa>1</NrWierszaFa>", QStringLiteral("<NrWierszaFa>%1</NrWierszaFa>").arg(i)) + "\n";
    xml.replace(start, end - start, rows);
    xml.remove(QRegularExpression(QStringLiteral("<FaWiersz>\\s*<NrWierszaFa>2</NrWierszaFa>.*?</FaWiersz>"),
                                  QRegularExpression::DotMatchesEverythingOption));
    std::printf("FA(3) document: %lld invoice rows (FaWiersz), %lld lines, %lld bytes\n", static_cast<long long>(xml.count(QStringLiteral("<FaWiersz>"))),
                static_cast<long long>(xml.count('\n')), static_cast<long long>(xml.toUtf8().size()));

    QTemporaryDir dir;
    const QString cache = dir.filePath("cache");
    QElapsedTimer t;
    t.start();
    TXmlSchemaValidationResult r = TXmlSchemaValidator::ValidateFile(xml, "FA_3.xsd", nullptr, cache, false);
    const double cold = t.nsecsElapsed() / 1e6;
    if (!r.IsValid()) {
        std::printf("  invalid: %s\n", qPrintable(r.Error));
        return 1;
    }
    t.restart();
    const int warmRuns = 5;
    for (int i = 0; i < warmRuns; ++i)
        r = TXmlSchemaValidator::ValidateFile(xml, "FA_3.xsd", nullptr, cache, false);
    const double warm = t.nsecsElapsed() / 1e6 / warmRuns;
    std::printf("ValidateFile cold: %8.1f ms\nValidateFile warm: %8.1f ms\n", cold, warm);

    const QString folder = TXmlSchemaValidator::MaterializeSet(BuiltInSchemaSet("FA_3.xsd"), cache);
    const QString doc = dir.filePath("fa.xml");
    QFile out(doc);
    out.open(QIODevice::WriteOnly);
    out.write(xml.toUtf8());
    out.close();
    const double xmllint = XmlBenchRun("xmllint", {"--noout", "--nonet", "--schema", QDir(folder).filePath("FA_3.xsd"), doc});
    std::printf("xmllint --noout --nonet --schema: %8.1f ms\n", xmllint);

    QString big;
    while (big.size() < 8 * 1024 * 1024)
        big += xml;
    big.truncate(8 * 1024 * 1024);
    const QString bigFile = dir.filePath("big.txt");
    QFile b(bigFile);
    b.open(QIODevice::WriteOnly);
    b.write(big.toUtf8());
    b.close();
    t.restart();
    const QString hash = SchemaContentHash(big);
    std::printf("SchemaContentHash 8 MB: %8.1f ms (%s)\n", t.nsecsElapsed() / 1e6, qPrintable(hash));
    QProcess sum;
    sum.start(QStringLiteral("sha256sum"), {bigFile});
    const bool summed = sum.waitForFinished(600000) && sum.exitCode() == 0;
    // sha256sum prints hex; the program keeps the digest in Base64.
    const QString expected = QString::fromLatin1(
        QByteArray::fromHex(sum.readAllStandardOutput().split(' ').value(0)).toBase64());
    const double sha = XmlBenchRun("sha256sum", {bigFile});
    std::printf("sha256sum 8 MB:         %8.1f ms\n", sha);
    if (xmllint < 0 || sha < 0 || !summed)
        return 1;
    // The same digest as the reference, or the figures compare different work.
    if (hash != expected) {
        std::printf("  SchemaContentHash %s differs from sha256sum %s\n", qPrintable(hash), qPrintable(expected));
        return 1;
    }
    return BenchExitCode();
}
