// The document service at the sizes of real archives, each beside its reference on the same files:
// - Recognize of a scanned PDF (pages only as pictures) and of a text PDF, split into rendering, OCR and QR
//   per page, beside pdftoppm -r 300, the tesseract command on the rendered pages and pdftotext;
// - ChangeFolder moving many files of 5 MiB, beside cp -r of the folder and sha256sum of its files.
// Usage: bench_document_service [pages=20] [files=1000] [MiB per file=5]

#include "bench/BenchReference.h"
#include "bench/BenchAdmin.h"
#include "archive/windows/uDocumentService.h"
#include "db/uCompanyRepository.h"
#include "db/uSessionUser.h"
#include "ocr/uOcrImageFile.h"
#include "ocr/uOcrPdfText.h"
#include "ocr/uOcrQrCode.h"
#include "ocr/uOcrTesseract.h"
#include "platform/data/DbConnection.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Measures the document service on PDFs and files it makes itself in a temporary folder, step by
// step beside command-line tools. First a scanned and a text PDF are added and recognised, then
// rendering, OCR and QR scanning are repeated alone to show where the time goes. The second half
// adds many random files, times cp and sha256sum on the archive folder, and only then moves that
// folder. ServiceBenchRun supplies the tools' seconds, and ServiceBenchLine turns seconds into
// time per page and a ratio.
double ServiceBenchRun(const QString& AProgram, const QStringList& AArgs, bool AOneOmpThread = false)
{
    QProcess p;
    // The limit goes into the child's environment only; this process keeps its own setting.
    if (AOneOmpThread) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
    }
    // Discarding the output spares the timing the cost of piping it back, which matters for the
    // tools told to write to "-".
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(AProgram, AArgs);
    if (!BenchProcessFinished(p, AProgram))
        return -1;
    return t.nsecsElapsed() / 1e9;
}

// AUnit is the number of painter units in one point, so one routine draws the same page at both
// scales. At 1.0 the font is 11 units high; at 200 / 72 it is 30 pixels, 30.55 cut down. The last
// item stands at 80 + 18 * 30 = 620 points, well inside the 842 of A4.
void PaintServiceBenchPage(QPainter& APainter, double AUnit, int APage)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(11 * AUnit));
    APainter.setFont(font);
    APainter.drawText(QPointF(60 * AUnit, 60 * AUnit), QStringLiteral("FAKTURA VAT %1/2026  strona %1").arg(APage + 1));
    for (int i = 1; i <= 30; ++i)
        APainter.drawText(QPointF(60 * AUnit, (80 + 18 * i) * AUnit),
                          QStringLiteral("%1. Papier biurowy A4 karton %2 szt. 23%  netto %3,00  VAT %4,00").arg(i).arg(i * 3).arg(i * 120).arg(i * 27));
}

void WriteServiceBenchPdf(const QString& APath, int APages, bool AScanned)
{
    QPdfWriter writer(APath);
    // At 72 dpi one painter unit is one point, which the coordinates below count on. Resolution,
    // size and margins are set before the painter starts on the writer.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < APages; ++i) {
        // The writer already begins with an open page, so a new one is asked for only from the
        // second on; otherwise the PDF would start with a blank page.
        if (i > 0)
            writer.newPage();
        if (!AScanned) {
            PaintServiceBenchPage(painter, 1.0, i);
            continue;
        }
        // A scanner's page: the text only as a 200 dpi picture.
        QImage scan(1654, 2339, QImage::Format_Grayscale8);
        // A new QImage has undefined pixels, so the paper has to be painted white first.
        scan.fill(Qt::white);
        {
            // The inner block ends this painter before the picture is drawn into the PDF.
            QPainter p(&scan);
            PaintServiceBenchPage(p, 200.0 / 72.0, i);
        }
        // 595 x 842 points is A4, so the 1654 x 2339 pixels fill the page at 200 dpi.
        painter.drawImage(QRectF(0, 0, 595, 842), scan);
    }
}

// Takes totals in seconds: 40 s over 20 pages print as 2000 ms/page, and a reference of 50 s gives
// ratio 0.80. A reference of zero or below, as after a failed command, leaves its columns out.
void ServiceBenchLine(const char* AName, int APages, double AOurs, const char* AReferenceName, double AReference)
{
    std::printf("%-34s %8.1f ms/page", AName, AOurs * 1000 / APages);
    if (AReference > 0)
        std::printf("   %-26s %8.1f ms/page   ratio %.2f", AReferenceName, AReference * 1000 / APages, AOurs / AReference);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The platform is chosen when the application object is created, so this must come first. A
    // value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    const int mib = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    SignInBenchAdmin();
    // Declared before the connection, so it is destroyed after it: the database is closed before
    // its folder is deleted.
    QTemporaryDir dir;

    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(dir.filePath(QStringLiteral("archiwum.db")));
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TDocumentRepository repository(&c);
    repository.CreateSchema();
    TCompanyRepository companies(&c);
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = company.Name = QStringLiteral("Firma");
    company.Nip = QStringLiteral("5260250274");
    companies.Save(company);
    TDocumentService service(&repository, dir.filePath(QStringLiteral("Dokumenty")));
    service.SetCurrentUser(QStringLiteral("admin"));

    // --- recognition
    const QString scanned = dir.filePath(QStringLiteral("skan.pdf"));
    const QString text = dir.filePath(QStringLiteral("tekst.pdf"));
    WriteServiceBenchPdf(scanned, pages, true);
    WriteServiceBenchPdf(text, pages, false);
    // The results are used by position below: 0 is the scanned PDF, 1 the text PDF.
    const TDocumentAddResults added = service.AddFiles(company.Id, {scanned, text}, TDocumentSource::dsoFile);
    auto engine = std::make_shared<TTesseractOcrEngine>(QString(), QStringLiteral("pl"));
    {
        TOcrImage warm = CreateOcrImage(200, 100, 300);
        std::memset(warm.Pixels.data(), 0xff, static_cast<size_t>(warm.Pixels.size()));
        engine->Recognize(warm); // the language data is loaded once, as for the program's first page
    }
    std::printf("Recognize of %d pages; the tesseract command runs with OMP_THREAD_LIMIT=1 as the engine does, and its time\n"
                "includes starting and loading the language data, which the engine does once\n", pages);

    QElapsedTimer t;
    t.start();
    const TDocumentRecognitionResult scannedResult = service.Recognize(added.at(0).DocumentId, engine);
    const double recognizeScanned = t.nsecsElapsed() / 1e9;

    // The same steps alone: rendering, OCR of each rendered page, QR codes of three pages.
    QStringList pngs;
    double render = 0, ocr = 0;
    int index = 0;
    t.restart();
    // The timer t runs only between callbacks: it is read first thing in the callback and
    // restarted as its last step. OCR and saving the PNG therefore do not count as rendering.
    RenderPdfPagesEach(scanned, 300, pages, {}, true, [&](TOcrImage&& AImage) {
        render += t.nsecsElapsed() / 1e9;
        QElapsedTimer o;
        o.start();
        engine->Recognize(AImage);
        ocr += o.nsecsElapsed() / 1e9;
        // The pages are kept as pictures so that the tesseract command later reads the same
        // rendering as the engine.
        const QString png = dir.filePath(QStringLiteral("strona-%1.png").arg(index++));
        OcrImageToBitmap(AImage).save(png);
        pngs << png;
        t.restart();
    });
    double qr = 0;
    // For the default 20 pages this takes pages 0, 1 and 19.
    for (const int32_t p : QList<int32_t>{0, 1, pages - 1}) {
        if (p >= pages || (p == pages - 1 && pages <= 2))
            continue;
        QList<TOcrImage> one = RenderPdfPages(scanned, 300, 0, {p}, false);
        // Restarted after the page is rendered, so only the QR scan is counted.
        t.restart();
        ScanPageQrCodes(one.value(0), p);
        qr += t.nsecsElapsed() / 1e9;
    }
    const double pdftoppm = ServiceBenchRun(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                                          scanned, dir.filePath(QStringLiteral("ppm"))});
    double tesseract = 0;
    for (const QString& png : pngs) {
        const double once = ServiceBenchRun(QStringLiteral("tesseract"), {png, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("pol")}, true);
        // One failed page makes the whole sum -1 and keeps it there, so a partial total is never
        // shown as the reference.
        tesseract = once < 0 || tesseract < 0 ? -1 : tesseract + once;
    }
    std::printf("scanned PDF: engine \"%s\", %d pages read, confidence %.1f\n", qPrintable(scannedResult.Recognition.Engine),
                scannedResult.Recognition.PageCount, scannedResult.Recognition.Confidence);
    // The combined reference is valid only if both commands succeeded; otherwise -1 drops the
    // comparison from the line.
    ServiceBenchLine("Recognize (scanned)", pages, recognizeScanned, "pdftoppm + tesseract", pdftoppm > 0 && tesseract > 0 ? pdftoppm + tesseract : -1);
    ServiceBenchLine("  rendering 300 dpi", pages, render, "pdftoppm -r 300 -gray", pdftoppm);
    ServiceBenchLine("  OCR", pages, ocr, "tesseract command", tesseract);
    std::printf("%-34s %8.1f ms/page on 3 pages\n", "  QR codes", qr * 1000 / 3);

    t.restart();
    // No OCR engine is passed for the text PDF.
    const TDocumentRecognitionResult textResult = service.Recognize(added.at(1).DocumentId, nullptr);
    const double recognizeText = t.nsecsElapsed() / 1e9;
    t.restart();
    PdfTextPages(text, 300, pages);
    const double layer = t.nsecsElapsed() / 1e9;
    const double pdftotext = ServiceBenchRun(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), text, QStringLiteral("-")});
    std::printf("text PDF: engine \"%s\"\n", qPrintable(textResult.Recognition.Engine));
    ServiceBenchLine("Recognize (text layer, QR incl.)", pages, recognizeText, "pdftotext -bbox", pdftotext);
    ServiceBenchLine("  text layer alone", pages, layer, "pdftotext -bbox", pdftotext);

    // --- moving the shared folder
    const QString sources = dir.filePath(QStringLiteral("zrodla"));
    QDir().mkpath(sources);
    std::printf("writing and adding %d files of %d MiB...\n", files, mib);
    QByteArray block(mib * 1024 * 1024, Qt::Uninitialized);
    auto* random = QRandomGenerator::global();
    QStringList names;
    for (int i = 0; i < files; ++i) {
        // Each file gets fresh random bytes in the same buffer, so the files differ in content and
        // hash. The size is a multiple of 4, so no byte stays uninitialised.
        for (qsizetype k = 0; k + 4 <= block.size(); k += 4) {
            const quint32 v = random->generate();
            std::memcpy(block.data() + k, &v, 4);
        }
        const QString name = sources + QStringLiteral("/skan_%1.pdf").arg(i, 4, 10, QLatin1Char('0'));
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(block);
        f.close();
        names << name;
    }
    t.restart();
    const TDocumentAddResults many = service.AddFiles(company.Id, names, TDocumentSource::dsoFolder);
    const double add = t.nsecsElapsed() / 1e9;
    // At the default sizes the sources take 5000 MiB; they go before cp and the move need room for
    // further copies.
    for (const QString& name : names)
        QFile::remove(name);
    const QString oldFolder = service.Folder();
    const QString newFolder = dir.filePath(QStringLiteral("nowy"));
    const QString copyFolder = dir.filePath(QStringLiteral("kopia"));
    // The target of the move is created, but the target of cp is not: cp -r would put the folder
    // inside an existing one instead of copying it under the new name.
    QDir().mkpath(newFolder);
    const double mibTotal = double(files) * mib;
    QStringList archived;
    for (QDirIterator it(oldFolder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        archived << it.next();
    // Both commands must run before ChangeFolder, while the files are still in the old folder and
    // the collected paths are valid.
    const double cp = ServiceBenchRun(QStringLiteral("cp"), {QStringLiteral("-r"), oldFolder, copyFolder});
    const double sha = ServiceBenchRun(QStringLiteral("sha256sum"), archived);
    t.restart();
    const int moved = service.ChangeFolder(newFolder, true);
    const double change = t.nsecsElapsed() / 1e9;
    std::printf("AddFiles: %d added in %.2f s (%.0f MiB/s)\n", CountAddOutcome(many, TDocumentAddOutcome::daoAdded), add, mibTotal / add);
    std::printf("ChangeFolder: %d files moved in %.2f s (%.0f MiB/s); it reads each file three times (check, copy, verify)\n", moved, change,
                mibTotal / change);
    // The reference stands for the same three readings: cp for the copy, sha256sum once for the
    // check and once for the verification. With cp 4 s and sha256sum 10 s it is 24 s, so a move of
    // 30 s gives 1.25.
    std::printf("cp -r: %.2f s; sha256sum: %.2f s; cp + 2 x sha256sum = %.2f s; ChangeFolder / (cp + 2 x sha256sum) = %.2f\n", cp, sha,
                cp + 2 * sha, change / (cp + 2 * sha));
    return BenchExitCode();
}
