// Text recognition at the sizes of real documents, each beside its reference on the same files:
// - TTesseractOcrEngine on an A4 page at 300 dpi beside `tesseract page.png - -l pol --psm 3`;
// - RenderPdfPages of an A4 document at 300 dpi beside `pdftoppm -r 300 -gray`;
// - PdfTextPages of that document beside `pdftotext -bbox`;
// - ScanPageQrCodes of a blank A4 page and of one with two codes side by side.
// Usage: bench_ocr [pages=3]

#define ZX_USE_UTF8 1
#include "bench/BenchReference.h"
#include "ocr/uOcrImageFile.h"
#include "ocr/uOcrPdfText.h"
#include "ocr/uOcrQrCode.h"
#include "ocr/uOcrTesseract.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstdio>
#include <cstring>

namespace {

// Gives 35 lines: four of heading, thirty items and the amount due. For i = 2 the item reads "2.
// Papier biurowy A4 karton 6 szt. 23%  netto 240,00  VAT 54,00".
QStringList OcrBenchLines()
{
    QStringList lines{QStringLiteral("FAKTURA VAT 12/2026"), QStringLiteral("Data wystawienia: 15.12.2026"),
                      QStringLiteral("Sprzedawca: Hurtownia Papieru Sp. z o.o., ul. Długa 5, 00-001 Warszawa"),
                      QStringLiteral("Nabywca: Biuro Rachunkowe Jan Nowak, NIP 526-000-12-46")};
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("%1. Papier biurowy A4 karton %2 szt. 23%  netto %3,00  VAT %4,00")
                     .arg(i).arg(i * 3).arg(i * 120).arg(i * 27);
    lines << QStringLiteral("Do zapłaty: 1 230,00 zł");
    return lines;
}

// Positions are in points and AUnit is the pixels per point: 300 / 72 for the scan and 1.0 for the
// PDF, so both have the same layout. The last baseline is at 80 + 18 * 34 = 692 points, within the
// 842 of an A4 page. The font size is cut to whole pixels: 45.8 becomes 45.
void PaintOcrBenchText(QPainter& APainter, double AUnit)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(11 * AUnit));
    APainter.setFont(font);
    const QStringList lines = OcrBenchLines();
    for (qsizetype i = 0; i < lines.size(); ++i)
        APainter.drawText(QPointF(60 * AUnit, (80 + 18 * i) * AUnit), lines.at(i));
}

TOcrImage OcrBenchImage(QImage& ABitmap)
{
    return OcrImageFromBitmap(ABitmap, 300);
}

// A requested size of 0 with no margin gives a matrix of one cell per module, and each dark cell
// becomes a square of 8 pixels: cell 3 of a code at 300 starts at 324. The light border a reader
// needs comes from the page, which must be white around the code.
void PaintOcrBenchQr(QImage& APage, const QString& AText, int AX, int AY)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(0);
    const ZXing::BitMatrix matrix = writer.encode(AText.toStdWString(), 0, 0);
    QPainter painter(&APage);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                painter.fillRect(AX + x * 8, AY + y * 8, 8, 8, Qt::black);
}

// Returns the seconds from starting the program to its end, or -1 if it did not finish properly.
// Each call starts a new process, so its startup is always part of the time.
double OcrBenchRun(const QString& AProgram, const QStringList& AArgs, bool AOneOmpThread = false)
{
    QProcess process;
    if (AOneOmpThread) {
        // The set environment replaces the inherited one completely, so it starts as a copy of
        // ours and gains one variable.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
    }
    // The output is thrown away by the system, so no time goes into collecting it in this process.
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(AProgram, AArgs);
    if (!BenchProcessFinished(process, AProgram))
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

// The ratio is reference time over our time, so above 1 we are faster: 3 pages in 1.5 s against
// 3.0 s print 2.00 and 1.00 pages/s, ratio 2.00. A reference of 0 or below, such as the -1 of a
// failed run, leaves that half of the line out.
void OcrBenchLine(const char* AName, int AUnits, double AOurs, double AReference, const char* AReferenceName)
{
    std::printf("%-28s %8.2f pages/s", AName, AUnits / AOurs);
    if (AReference > 0)
        std::printf("   %s %8.2f pages/s   ratio %.2f", AReferenceName, AUnits / AReference, AReference / AOurs);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QGuiApplication is constructed, which picks the platform plugin. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;

    // One A4 page at 300 dpi, as a scanner gives it.
    QImage scan(2480, 3508, QImage::Format_ARGB32);
    scan.fill(Qt::white);
    {
        // The block ends the painter before the image is saved and converted.
        QPainter painter(&scan);
        PaintOcrBenchText(painter, 300.0 / 72.0);
    }
    // 300 / 0.0254 is about 11811 dots per metre. The value goes into the PNG, so the command-line
    // program learns the resolution from the file.
    scan.setDotsPerMeterX(11811);
    scan.setDotsPerMeterY(11811);
    const QString png = dir.filePath(QStringLiteral("page.png"));
    scan.save(png);
    const TOcrImage page = OcrBenchImage(scan);

    TTesseractOcrEngine engine(QString(), QStringLiteral("pl"));
    engine.Recognize(page); // loads the language data once, as the program's first page does
    QElapsedTimer timer;
    timer.start();
    int words = 0;
    // The same page is recognised each time, so the word count of the last pass stands for all of
    // them.
    for (int i = 0; i < pages; ++i)
        words = OcrPageWordCount(engine.Recognize(page));
    const double ours = timer.nsecsElapsed() / 1e9;
    double reference = 0;
    // The first failure sets the total to -1 and ends the loop, so no partial sum is mistaken for
    // a full one.
    for (int i = 0; i < pages && reference >= 0; ++i) {
        const double once = OcrBenchRun(QStringLiteral("tesseract"), {png, QStringLiteral("-"), QStringLiteral("-l"),
                                                                     QStringLiteral("pol"), QStringLiteral("--psm"), QStringLiteral("3")}, true);
        reference = once < 0 ? -1 : reference + once;
    }
    std::printf("A4 page at 300 dpi, %d words recognised; the tesseract CLI runs with OMP_THREAD_LIMIT=1 as the engine does,\n"
                "and its time includes starting and loading the language data, which the engine does once\n", words);
    OcrBenchLine("Tesseract engine", pages, ours, reference, "tesseract CLI");

    // A PDF of the same text, as an invoice program writes it.
    const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
    {
        // The painter is destroyed before the writer, and both at the end of the block, which
        // completes the PDF before anything reads it.
        QPdfWriter writer(pdf);
        // At 72 dpi one unit is one point, which is why the text is painted with a unit of 1.0.
        // The zero margins below keep the origin in the corner of the sheet, as in the scan.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer begins with its first page open, so three pages need only two calls.
            if (i > 0)
                writer.newPage();
            PaintOcrBenchText(painter, 1.0);
        }
    }
    timer.restart();
    const QList<TOcrImage> rendered = RenderPdfPages(pdf, 300, 0, {}, true);
    const double render = timer.nsecsElapsed() / 1e9;
    const double pdftoppm = OcrBenchRun(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                                      pdf, dir.filePath(QStringLiteral("ppm"))});
    // The number of pages really rendered is the unit for both sides, not the number asked for.
    OcrBenchLine("RenderPdfPages 300 dpi", static_cast<int>(rendered.size()), render, pdftoppm, "pdftoppm -gray");

    timer.restart();
    // Both sides read the document 20 times, so three pages count as 60. The total for pdftotext
    // therefore holds 20 process starts.
    const int repeats = 20;
    for (int i = 0; i < repeats; ++i)
        PdfTextPages(pdf, 300, 0);
    const double text = timer.nsecsElapsed() / 1e9;
    double pdftotext = 0;
    for (int i = 0; i < repeats && pdftotext >= 0; ++i) {
        const double once = OcrBenchRun(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        pdftotext = once < 0 ? -1 : pdftotext + once;
    }
    OcrBenchLine("PdfTextPages", pages * repeats, text, pdftotext, "pdftotext -bbox");

    QImage blank(2480, 3508, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    // The bitmap is converted before the clock restarts, here and for the page with codes, so only
    // the scan is timed.
    const TOcrImage blankPage = OcrBenchImage(blank);
    timer.restart();
    const int blankCodes = static_cast<int>(ScanPageQrCodes(blankPage, 0).size());
    const double blankSeconds = timer.nsecsElapsed() / 1e9;
    QImage codes(2480, 3508, QImage::Format_ARGB32);
    codes.fill(Qt::white);
    // Both codes start at the same height, 600 pixels apart. At 8 pixels a module the first could
    // be 75 modules wide before touching the second, and a code may have at most 76 rows before it
    // leaves the page: (3508 - 2900) / 8.
    PaintOcrBenchQr(codes, QStringLiteral("https://ksef.mf.gov.pl/client-app/invoice/5265877635/15-12-2026/abc"), 300, 2900);
    PaintOcrBenchQr(codes, QStringLiteral("https://ksef.mf.gov.pl/client-app/certificate/Nip/5265877635/xyz"), 900, 2900);
    const TOcrImage codesPage = OcrBenchImage(codes);
    timer.restart();
    const int foundCodes = static_cast<int>(ScanPageQrCodes(codesPage, 0).size());
    const double codesSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("ScanPageQrCodes blank A4      %8.3f s (%d codes, every scale and the final decode)\n", blankSeconds, blankCodes);
    std::printf("ScanPageQrCodes two codes A4  %8.3f s (%d codes)\n", codesSeconds, foundCodes);
    return BenchExitCode();
}
