// The official visualisation of a big document (about 50 MB) with a cached stylesheet, beside xsltproc on
// the same two files; runs alternate and the medians are compared.
// Usage: bench_xml_visualization [megabytes]

#include "bench/BenchReference.h"
#include "efiling/uXmlVisualization.h"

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

// The raw string needs the xsl delimiter because the text itself contains a bracket followed by a
// quote, after format-number, which would end a plain one. The namespace of prefix f must equal
// the document's xmlns, or no row would match.
const char* const VisBenchStylesheet = R"xsl(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:f="http://crd.gov.pl/wzor/2025/06/25/13775/">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/">
<html><body><h1>Ewidencja</h1><table>
<xsl:for-each select="//f:Wiersz">
<tr><td><xsl:value-of select="@nr"/></td><td><xsl:value-of select="f:Nazwa"/></td>
<td><xsl:value-of select="format-number(f:Kwota, '#,##0.00')"/></td></tr>
</xsl:for-each>
</table><p>Suma: <xsl:value-of select="format-number(sum(//f:Kwota), '#,##0.00')"/></p></body></html>
</xsl:template>
</xsl:stylesheet>
)xsl";

// Sorts its own copy, so the caller's order stays. The list must not be empty; with three runs the
// result is element 1.
double VisBenchMedian(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    TXmlVisualization visualization(cache);
    // Stands in for the network: an address ending in /styl.xsl gets the stylesheet above, any
    // other raises an error.
    visualization.SetDownloader([](const QString& AUrl) -> QByteArray {
        if (AUrl.endsWith(QLatin1String("/styl.xsl")))
            return QByteArray(VisBenchStylesheet);
        throw EXmlVisualizationError(QStringLiteral("brak %1").arg(AUrl));
    });

    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ewidencja xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\">\n";
    int rows = 0;
    // The size is tested before each row, so the document passes the limit by less than one row
    // plus the closing tag. Amounts start over at 100,000 rows: row 99,999 has 99999.25, the next
    // 0.25.
    while (xml.size() < megabytes * 1024 * 1024) {
        ++rows;
        xml += "<Wiersz nr=\"" + QByteArray::number(rows) + "\"><Nazwa>Usługa księgowa za miesiąc " + QByteArray::number(rows % 12 + 1)
            + "</Nazwa><Kwota>" + QByteArray::number(rows % 100000) + ".25</Kwota></Wiersz>\n";
    }
    xml += "</Ewidencja>\n";
    const QString docFile = dir.filePath(QStringLiteral("doc.xml"));
    QFile out(docFile);
    out.open(QIODevice::WriteOnly);
    out.write(xml);
    // Closing flushes the buffered bytes, so xsltproc reads the whole document.
    out.close();
    const QString text = QString::fromUtf8(xml);
    // Asked for before the timed loop, so that getting the stylesheet is not part of the first
    // run; xsltproc then uses this same file.
    const QString styleFile = visualization.StyleFile(TXmlVisualization::StyleUrlOf(text));
    std::printf("document: %d rows, %.1f MB\n", rows, xml.size() / 1048576.0);

    std::vector<double> ours, reference;
    qsizetype htmlSize = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        // ToHtml starts from text already in memory, while the time of xsltproc also holds its
        // process start and the reading of both files.
        htmlSize = visualization.ToHtml(text).size();
        ours.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("xsltproc"), {QStringLiteral("--nonet"), styleFile, docFile});
        // Without the reference there is nothing to compare with, so the bench ends here and
        // prints no medians.
        if (!BenchProcessFinished(p, QStringLiteral("xsltproc (apt package xsltproc)"), 0, 600000))
            return 1;
        reference.push_back(t.nsecsElapsed() / 1e6);
    }
    const double a = VisBenchMedian(ours), b = VisBenchMedian(reference);
    std::printf("ToHtml:   %9.1f ms (median of 3, %lld characters of HTML)\n", a, static_cast<long long>(htmlSize));
    std::printf("xsltproc: %9.1f ms (median of 3)\n", b);
    // Above 1 means that ToHtml took longer than xsltproc.
    std::printf("ratio:    %9.2f x xsltproc\n", a / b);
    return BenchExitCode();
}
