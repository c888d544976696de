// The totals of intra-Community transactions read from a JPK_V7M month of 100,000 sales rows (about 47 MB)
// by VatUeTotalsOfJpk, beside xmllint summing the same fields by XPath (string(sum(...)), so that the sum is
// printed in full rather than in six digits) on the same file; the totals of both
// are printed and must agree to the grosz.
// Usage: bench_vat_ue_jpk_totals [rows]

#include "bench/BenchReference.h"
#include "vat/eu/uVatUe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// Builds the document in memory as one string. The kind of row follows i % 3, so at least three
// rows are needed for the three compared totals all to be other than zero.
QString VatUeBenchFile(int ARows)
{
    QString text;
    // An estimate that spares repeated copying while the text grows, not a limit: the string still
    // grows if the rows need more.
    text.reserve(static_cast<qsizetype>(ARows) * 420 + 4096);
    text += QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<tns:JPK xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/\" "
        "xmlns:tns=\"http://crd.gov.pl/wzor/2021/12/27/11148/\">\r\n  <tns:Naglowek>\r\n    <tns:KodFormularza kodSystemowy=\"JPK_V7M (2)\" "
        "wersjaSchemy=\"1-0E\">JPK_VAT</tns:KodFormularza>\r\n    <tns:WariantFormularza>2</tns:WariantFormularza>\r\n  </tns:Naglowek>\r\n"
        "  <tns:Ewidencja>\r\n");
    for (int i = 0; i < ARows; ++i) {
        // Counted in whole grosze so that the written amounts are exact: i = 0 gives 1000.00, i =
        // 1 gives 1012.34, and the highest is 13043.84 at i = 976, after which the amounts repeat.
        const qint64 grosze = 100000 + (i % 977) * 1234;
        const QString amount = QStringLiteral("%1.%2").arg(grosze / 100).arg(grosze % 100, 2, 10, QLatin1Char('0'));
        // The first arg fills each %1 at once, so the row's number, the customer's name and the
        // document number share i + 1.
        text += QStringLiteral("    <tns:SprzedazWiersz>\r\n      <tns:LpSprzedazy>%1</tns:LpSprzedazy>\r\n"
                               "      <tns:KodKrajuNadaniaTIN>DE</tns:KodKrajuNadaniaTIN>\r\n      <tns:NrKontrahenta>DE%2</tns:NrKontrahenta>\r\n"
                               "      <tns:NazwaKontrahenta>Kunde %1 GmbH</tns:NazwaKontrahenta>\r\n      <tns:DowodSprzedazy>FV/%1/03/2026</tns:DowodSprzedazy>\r\n"
                               "      <tns:DataWystawienia>2026-03-%3</tns:DataWystawienia>\r\n")
                    .arg(i + 1)
                    .arg(100000000 + i)
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        switch (i % 3) {
        case 0:
            text += QStringLiteral("      <tns:K_21>") + amount + QStringLiteral("</tns:K_21>\r\n");
            break;
        case 1:
            text += QStringLiteral("      <tns:K_11>") + amount + QStringLiteral("</tns:K_11>\r\n      <tns:K_12>") + amount +
                    QStringLiteral("</tns:K_12>\r\n");
            break;
        default:
            text += QStringLiteral("      <tns:K_23>") + amount + QStringLiteral("</tns:K_23>\r\n      <tns:K_24>") + amount +
                    QStringLiteral("</tns:K_24>\r\n");
        }
        text += QStringLiteral("    </tns:SprzedazWiersz>\r\n");
    }
    text += QStringLiteral("  </tns:Ewidencja>\r\n</tns:JPK>\r\n");
    return text;
}

// xmllint's XPath sum of a field over the file, in grosze; -1 when xmllint cannot be run.
qint64 VatUeBenchXmllintSum(const QString& AFile, const QString& AField, double& ASeconds)
{
    QElapsedTimer t;
    // Started before the process, so the time covers xmllint's start-up and its reading of the
    // file as well as the sum.
    t.start();
    QProcess p;
    // The fields carry the tns prefix, so a bare K_21 in the XPath would match nothing;
    // local-name() compares the name without the namespace. The arguments go as a list, so the
    // quotes in the expression need no escaping.
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--xpath"),
                                        QStringLiteral("string(sum(//*[local-name()=\"%1\"]))").arg(AField), AFile});
    if (!BenchProcessFinished(p, QStringLiteral("xmllint")))
        return -1;
    ASeconds = t.nsecsElapsed() / 1e9;
    // xmllint sums in floating point, so the result can lie a hair off a whole grosz; rounding to
    // the nearest one makes an exact comparison possible.
    return std::llround(QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble() * 100);
}

// Raw counts ten-thousandths: 1012.34 is 10123400 and gives 101234 grosze. Rounding first leaves
// nothing for the integer division to cut off.
qint64 VatUeBenchGrosze(Currency AValue) { return AValue.Round(2).Raw() / 100; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("JPK_V7M.xml"));
    const QString text = VatUeBenchFile(rows);
    {
        // The inner block closes the file, and so flushes it, before its size is read and xmllint
        // opens it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(text.toUtf8());
    }
    const double mb = QFileInfo(file).size() / 1e6;
    std::printf("JPK_V7M of %d sales rows, %.1f MB\n", rows, mb);

    QElapsedTimer t;
    t.start();
    // Works on the text already in memory, so this time holds no file reading or UTF-8 decoding,
    // while xmllint's does; keep that in mind when reading the ratio.
    const TVatUeTotals totals = VatUeTotalsOfJpk(text);
    const double ours = t.nsecsElapsed() / 1e9;
    std::printf("%-40s %8.2f s %9.1f MB/s\n", "VatUeTotalsOfJpk (streaming)", ours, mb / ours);

    double xmllintSeconds = 0;
    double ignored = 0;
    const qint64 k21 = VatUeBenchXmllintSum(file, QStringLiteral("K_21"), xmllintSeconds);
    if (k21 < 0) {
        std::printf("xmllint not available\n");
        return 1;
    }
    std::printf("%-40s %8.2f s %9.1f MB/s\n", "xmllint --xpath sum(K_21)", xmllintSeconds, mb / xmllintSeconds);
    std::printf("ratio to xmllint: %.2f\n", ours / xmllintSeconds);

    // Only the K_21 run is timed for the ratio. A failure here returns -1, which no total of these
    // positive amounts equals, so it shows up as a difference below.
    const qint64 k12 = VatUeBenchXmllintSum(file, QStringLiteral("K_12"), ignored);
    const qint64 k23 = VatUeBenchXmllintSum(file, QStringLiteral("K_23"), ignored);
    const struct {
        const char* Part;
        qint64 Ours;
        qint64 Reference;
    } parts[] = {{"C (K_21)", VatUeBenchGrosze(totals.Supply), k21},
                 {"D (K_23)", VatUeBenchGrosze(totals.Acquisition), k23},
                 {"E (K_12)", VatUeBenchGrosze(totals.Services), k12}};
    bool same = true;
    for (const auto& p : parts) {
        std::printf("%-10s ours %15.2f   xmllint %15.2f\n", p.Part, p.Ours / 100.0, p.Reference / 100.0);
        // The test against zero matters: if both sides found no fields at all, 0 would equal 0 and
        // pass as agreement.
        same = same && p.Ours == p.Reference && p.Ours != 0;
    }
    std::printf(same ? "totals agree\n" : "TOTALS DIFFER\n");
    // A difference passes 2, apart from the 1 returned when the file cannot be written or xmllint
    // cannot run.
    return BenchExitCode(same ? 0 : 2);
}
