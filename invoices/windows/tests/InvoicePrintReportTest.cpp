// The invoice printout: its pages, its PDF read back through poppler and its QR codes read back through zxing.

#include "InvoiceWindowsFixture.h"
#include "invoices/model/uInvoiceCalculator.h"
#include "invoices/windows/uInvoicePrintReport.h"
#include "ksef/uKsefEnvironment.h"
#include "ui/print/uPrintReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

namespace {

// Contains '+', '/' and a closing '=', the three Base64 characters that change on the way into a
// link: '+' becomes '-', '/' becomes '_' and the padding is dropped.
const QString kSampleHash = QStringLiteral("zE8sH1aYb7Bq2k9v+X/3mQ0pLrT5uWc6dNfJgA4hKiI=");

// An issued invoice with ALines equal lines of 10,00 net at 23% and no KSeF data. Tests that need
// another kind, currency or state change the returned copy.
TInvoice PrintableInvoice(int ALines = 2)
{
    TInvoice inv = DraftInvoice(1);
    // Removes the lines that came with the draft, so the line count is exactly ALines.
    inv.Lines.clear();
    for (int i = 0; i < ALines; ++i) {
        TInvoiceLine l = NetLine("10.00", "23", i + 1);
        // The square brackets are there to show that the report prints them as plain text and
        // doesn't evaluate what they enclose.
        l.Name = QStringLiteral("Pozycja [%1]").arg(i + 1);
        l.Quantity = 1;
        l.NetPrice = 10;
        inv.Lines.append(l);
    }
    // Runs after the lines are complete, since the totals are made from them: two lines give 20,00
    // net, 4,60 VAT and 24,60 gross.
    CalculateInvoice(inv, {});
    inv.Number = QStringLiteral("FV/1/2024");
    inv.State = TInvoiceState::isIssued;
    return inv;
}

// Adds to the printable invoice what a verification code needs: an accepted state, the production
// environment, a KSeF number and the file hash.
TInvoice AcceptedInProduction()
{
    TInvoice inv = PrintableInvoice();
    inv.Ksef.Exists = true;
    inv.Ksef.EnvironmentCode = QStringLiteral("PROD");
    inv.Ksef.State = TKsefInvoiceState::kisAccepted;
    inv.Ksef.KsefNumber = QStringLiteral("5260250274-20260305-0A1B2C3D4E-F1");
    inv.Ksef.FileHash = kSampleHash;
    return inv;
}

std::unique_ptr<Poppler::Document> LoadPdf(const QString& AFileName)
{
    // A failed load is reported with EXPECT, because ASSERT can't be used in a function that
    // returns a value. Callers assert on the pointer before they use it.
    auto doc = Poppler::Document::load(AFileName);
    EXPECT_TRUE(doc) << AFileName.toStdString();
    return doc;
}

QString PageText(Poppler::Document& ADoc, int APage)
{
    // APage counts from 0, and an empty rectangle asks poppler for the text of the whole page.
    return ADoc.page(APage)->text(QRectF());
}

QString DecodeQr(const QImage& AImage)
{
    // One byte per pixel is what ImageFormat::Lum expects. The view below doesn't copy the pixels,
    // so gray has to live until the barcode has been read.
    const QImage gray = AImage.convertToFormat(QImage::Format_Grayscale8);
    // QImage pads its rows to four bytes, so the real row length is passed; with the width alone,
    // the rows of some images would be read shifted.
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    // No readable code gives an empty string, which then fails the comparison with the expected
    // link.
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}

// Judges by font names: a slanted face is recognised by "Oblique" or "Italic" in its name, in any
// letter case.
bool HasItalicFont(Poppler::Document& ADoc)
{
    for (const Poppler::FontInfo& f : ADoc.fonts())
        if (f.name().contains(QStringLiteral("Oblique"), Qt::CaseInsensitive) || f.name().contains(QStringLiteral("Italic"), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

TEST(InvoicePrintReport, PdfOfAcceptedInvoiceWithItsVerificationCode)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("FV_1_2024.pdf"));
    const TInvoice inv = AcceptedInProduction();
    TInvoicePrintReport::SaveInvoicePdf(inv, file);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first five bytes are the signature that opens a PDF file.
    EXPECT_TRUE(f.read(5) == "%PDF-");
    f.close();
    auto doc = LoadPdf(file);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 1);
    const QList<Poppler::FontInfo> fonts = doc->fonts();
    ASSERT_FALSE(fonts.isEmpty());
    // Embedded fonts make the file look the same on a machine that doesn't have them installed.
    for (const Poppler::FontInfo& font : fonts)
        EXPECT_TRUE(font.isEmbedded()) << font.name().toStdString();
    const QString text = PageText(*doc, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("Do zapłaty:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Strona 1 z 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Weryfikacja faktury w KSeF: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pozycja [1]"))) << "brackets of invoice texts print as they are";

    TInvoicePrintReport report;
    // The same invoice is prepared a second time in memory, so the text of the code can be asked
    // for directly and compared with the one read from the PDF.
    report.Prepare(TInvoicePrintBuilder::Build(inv));
    // The hash is written here in its link form, without '+', '/' or '=', to pin down the
    // conversion from kSampleHash.
    const QString expected = KsefInvoiceVerificationUrl(TKsefEnvironment::keProduction, QStringLiteral("5260250274"), inv.IssueDate,
                                                        QStringLiteral("zE8sH1aYb7Bq2k9v-X_3mQ0pLrT5uWc6dNfJgA4hKiI"));
    EXPECT_EQ(report.PreparedQrText(QStringLiteral("kodqrweryfikacjifaktury")), expected);
    // Checks the code as a reader would see it: the page is drawn at 200 dpi and the picture is
    // decoded.
    EXPECT_EQ(DecodeQr(doc->page(0)->renderToImage(200, 200)), expected);
    // The invoice isn't marked offline, so the certificate code stays empty.
    EXPECT_TRUE(report.PreparedQrText(QStringLiteral("KodQRCertyfikatu")).isEmpty());
}

TEST(InvoicePrintReport, QrBitmapIsLevelMWithAQuietZoneOfFourModules)
{
    const QString text = QStringLiteral("https://qr.ksef.mf.gov.pl/invoice/5260250274/05-03-2026/abc");
    // The second argument is the size of one module in pixels.
    const QImage image = TInvoicePrintReport::QrBitmap(text, 8);
    ASSERT_FALSE(image.isNull());
    // The side is a whole number of modules, so no module is cut or stretched.
    EXPECT_EQ(image.width() % 8, 0);
    // Quiet zone: the first 32 pixel rows and columns are white; the first dark module starts at 32.
    const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // Four modules of 8 pixels make 32. Row 40 and column 40 run through the corner pattern of the
    // code, so the white pixels found there belong to the margin.
    for (int i = 0; i < 32; ++i)
        EXPECT_FALSE(dark(i, 40) || dark(40, i));
    // The corner pattern starts with a dark module, so this pixel proves that the margin isn't
    // wider than four modules.
    EXPECT_TRUE(dark(32, 32));
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view);
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(QString::fromStdWString(result.text()), text);
    // The correction level is taken from the decoded symbol itself, not from a setting of the
    // report.
    EXPECT_EQ(QString::fromStdWString(result.ecLevel()), QStringLiteral("M"));
}

TEST(InvoicePrintReport, BeforeLinesOfACorrectionPrintInItalics)
{
    QTemporaryDir dir;
    TInvoice correction = PrintableInvoice(3);
    correction.Kind = TInvoiceKind::ikCorrection;
    // One line becomes a before-line and the other two stay after-lines; the cell counts below
    // rest on this split.
    correction.Lines[0].Before = true;
    correction.CorrectionReason = QStringLiteral("zwrot");
    const QString withBefore = dir.filePath(QStringLiteral("k.pdf"));
    TInvoicePrintReport::SaveInvoicePdf(correction, withBefore);
    auto doc = LoadPdf(withBefore);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(HasItalicFont(*doc));

    // The counter-check: the same three lines without a before-line use no italic font, so the
    // italics found above come from that line.
    const QString plain = dir.filePath(QStringLiteral("f.pdf"));
    TInvoicePrintReport::SaveInvoicePdf(PrintableInvoice(3), plain);
    auto plainDoc = LoadPdf(plain);
    ASSERT_TRUE(plainDoc);
    EXPECT_FALSE(HasItalicFont(*plainDoc));

    // Every cell of a before-line is italic; after-lines and VAT rows are upright.
    TInvoicePrintReport report;
    report.Prepare(TInvoicePrintBuilder::Build(correction));
    // Counts table cells by style. Framed objects are cells, and the grey background marks the
    // header cells, which are left out.
    int italic = 0, upright = 0;
    report.Report()->VisitPreparedPages([&](int, const TPreparedPage& APage) {
        for (const TPrintTextObject& o : APage.Objects)
            if (o.Frame == pfAll && o.Background != QColor(237, 237, 237))
                (o.Italic ? italic : upright) += 1;
        return true;
    });
    // One before-line across the seven columns of the line table.
    EXPECT_EQ(italic, 7);
    // Two after-lines of seven cells plus a single VAT row of four: 14 + 4 = 18. The VAT row is
    // single because the lines share one rate, and has four cells because the invoice is in PLN.
    EXPECT_EQ(upright, 2 * 7 + 4);
}

TEST(InvoicePrintReport, LongInvoiceNumbersItsPagesAndRepeatsTableHeaders)
{
    TInvoicePrintReport report;
    // Looks for a line count that fills exactly three pages, in steps of five from 40, so the test
    // doesn't depend on how many lines fit on a page. If none is found, the assertion after the
    // loop fails.
    int lines = 40;
    for (; lines < 400; lines += 5) {
        report.Prepare(TInvoicePrintBuilder::Build(PrintableInvoice(lines)));
        if (report.PageCount() == 3)
            break;
    }
    ASSERT_EQ(report.PageCount(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    report.ExportToPdf(file);
    auto doc = LoadPdf(file);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 3);
    for (int p = 0; p < 3; ++p) {
        const QString text = PageText(*doc, p);
        EXPECT_TRUE(text.contains(QStringLiteral("Strona %1 z 3").arg(p + 1))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("Solvik - QEV Software"))) << p;
    }
    // Index 1 is the second page: the column captions must be printed again where the line table
    // continues.
    EXPECT_TRUE(PageText(*doc, 1).contains(QStringLiteral("Nazwa towaru lub usługi")));
    EXPECT_TRUE(report.PreparedText().contains(QStringLiteral("Strona 3 z 3\r\n")));
}

TEST(InvoicePrintReport, TablesAndSummaryFollowTheModel)
{
    // Collects the widths of the header cells of one table. A grey cell at the left edge begins a
    // new header row: collecting starts if it carries AFirstCaption and stops if it carries
    // another caption.
    const auto widthsOf = [](TInvoicePrintReport& AReport, const QString& AFirstCaption) {
        QList<double> widths;
        AReport.Report()->VisitPreparedPages([&](int, const TPreparedPage& APage) {
            bool in = false;
            for (const TPrintTextObject& o : APage.Objects) {
                if (o.Background != QColor(237, 237, 237))
                    continue;
                // The left edge matters as much as the text, since the same caption may also stand
                // further right in another table. Clearing the list drops the widths of an earlier
                // match.
                if (o.Text == AFirstCaption && o.Rect.left() < 0.01)
                    in = true, widths.clear();
                else if (o.Rect.left() < 0.01)
                    in = false;
                if (in)
                    widths.append(o.Rect.width());
            }
            return false;
        });
        return widths;
    };
    TInvoice eur = PrintableInvoice();
    eur.CurrencyCode = QStringLiteral("EUR");
    eur.ExchangeRate = 4.3;
    // Calculated again because the currency and the rate were changed after PrintableInvoice had
    // made the totals.
    CalculateInvoice(eur, {});
    TInvoicePrintReport report;
    report.Prepare(TInvoicePrintBuilder::Build(eur));
    const double W = report.Report()->PrintableWidth();
    // A page 210 mm wide less 24 mm of margins, at 3.77953 units per millimetre (96 per inch),
    // gives about 702.99.
    EXPECT_NEAR(W, (210 - 24) * 3.77953, 0.01);
    QList<double> vat = widthsOf(report, QStringLiteral("Stawka VAT"));
    // The line table ends with "Stawka VAT" too: take the table that starts with it.
    ASSERT_EQ(vat.size(), 5);
    // The foreign currency adds a fifth column, and the five share the width equally, about 140.6
    // each.
    for (double w : vat)
        EXPECT_NEAR(w, W / 5, 0.01);
    // The same report object is prepared again; in PLN the fifth column goes and the other four
    // widen to about 175.75.
    report.Prepare(TInvoicePrintBuilder::Build(PrintableInvoice()));
    vat = widthsOf(report, QStringLiteral("Stawka VAT"));
    ASSERT_EQ(vat.size(), 4);
    EXPECT_NEAR(vat.first(), W / 4, 0.01);

    // Footer of the summary: 78.2 below the QR row without a code, Q + 44.2 with one.
    const auto footerTop = [](TInvoicePrintReport& AReport, const QString& AFooter, const QString& AAnchor) {
        // Both tops are taken from their own page, so the difference is a distance just when the
        // footer and the anchor are on the same page. A text that isn't found leaves its value at
        // -1.
        double footer = -1, anchor = -1;
        AReport.Report()->VisitPreparedPages([&](int, const TPreparedPage& APage) {
            for (const TPrintTextObject& o : APage.Objects) {
                if (o.Text == AFooter)
                    footer = o.Rect.top();
                if (o.Text.startsWith(AAnchor))
                    anchor = o.Rect.top();
            }
            return true;
        });
        return footer - anchor;
    };
    TInvoice plain = PrintableInvoice();
    plain.Footer = QStringLiteral("Stopka [firmy]");
    report.Prepare(TInvoicePrintBuilder::Build(plain));
    // The totals line sits at 7.56 in the summary band, the QR row at 57.62.
    EXPECT_NEAR(footerTop(report, plain.Footer, QStringLiteral("Razem netto:")), 57.62 - 7.56 + 78.2, 0.01);
    // With a code the footer moves down by the height of the code. Q is 4 × 37.7953 = 151.18, four
    // centimetres, so the distance grows from 128.26 to 245.44.
    TInvoice coded = AcceptedInProduction();
    coded.Footer = plain.Footer;
    report.Prepare(TInvoicePrintBuilder::Build(coded));
    EXPECT_NEAR(footerTop(report, plain.Footer, QStringLiteral("Razem netto:")), 57.62 - 7.56 + 4 * 37.7953 + 44.2, 0.01);
    EXPECT_TRUE(report.PreparedText().contains(QStringLiteral("Stopka [firmy]\r\n")));
}

TEST(InvoicePrintReport, ProposedPdfFileNames)
{
    QString proposed;
    QString answer;
    // Replaces the file dialog: it records the proposed name and returns the prepared answer. It
    // holds references to the local variables, so it has to be removed before the test ends.
    TInvoicePrintReport::SetPdfFileDialog([&](const QString&, const QString& AName) {
        proposed = AName;
        return answer;
    });
    TInvoice inv = PrintableInvoice();
    inv.Number = QStringLiteral("FV/12/2025");
    answer = QStringLiteral("/tmp/x.pdf");
    EXPECT_EQ(TInvoicePrintReport::AskPdfFile(inv, QStringLiteral("Zapisz")), answer);
    EXPECT_EQ(proposed, QStringLiteral("FV_12_2025.pdf"));
    // Nine characters stand between "A" and "1", the tab among them, and each becomes one
    // underscore.
    inv.Number = QStringLiteral("A:\"*<>?\\|\t1");
    // An empty answer stands for a cancelled dialog and comes back as an empty path.
    answer.clear();
    EXPECT_TRUE(TInvoicePrintReport::AskPdfFile(inv, QStringLiteral("Zapisz")).isEmpty());
    EXPECT_EQ(proposed, QStringLiteral("A_________1.pdf"));
    // An external invoice without a number of its own takes its KSeF number as the file name; the
    // hyphens stay.
    inv.Number.clear();
    inv.External = true;
    inv.ExternalKsefNumber = QStringLiteral("7251801126-20260301-ABCDEF012345-01");
    TInvoicePrintReport::AskPdfFile(inv, QStringLiteral("Zapisz"));
    EXPECT_EQ(proposed, inv.ExternalKsefNumber + QStringLiteral(".pdf"));
    TInvoicePrintReport::SetPdfFileDialog({});
}

TEST(InvoicePrintReport, ThePrintoutFillsTheProformaRegistrationPoint)
{
    // The registration point is shared by the whole program, so its content is copied here and put
    // back at the end for the tests that follow.
    const TInvoiceWindowServices before = InvoiceWindowServices();
    InstallInvoicePrintout();
    ASSERT_TRUE(static_cast<bool>(InvoiceWindowServices().ShowProforma));
    ASSERT_TRUE(static_cast<bool>(InvoiceWindowServices().SaveProformaPdf));
    ASSERT_TRUE(static_cast<bool>(InvoiceWindowServices().ShowInvoice));
    ASSERT_TRUE(static_cast<bool>(InvoiceWindowServices().SaveInvoicePdf));
    TInvoice proforma = PrintableInvoice();
    proforma.Number = QStringLiteral("PF/1/01/2026");
    QString shown;
    // Catches the prepared report in place of the preview window. The handler refers to the local
    // shown, so it is taken off right after the call.
    TInvoicePrintReport::SetPreviewProc([&](TInvoicePrintReport& AReport) { shown = AReport.PreparedText(); });
    InvoiceWindowServices().ShowProforma(proforma);
    TInvoicePrintReport::SetPreviewProc({});
    // The three texts are compared as one piece, which also fixes their order: title, number, then
    // the notice that this isn't a VAT invoice.
    EXPECT_TRUE(shown.contains(QStringLiteral("Faktura pro forma\r\nnr PF/1/01/2026\r\nDokument nie jest fakturą VAT"))) << shown.toStdString();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pf.pdf"));
    InvoiceWindowServices().SaveProformaPdf(proforma, file);
    auto doc = LoadPdf(file);
    ASSERT_TRUE(doc);
    const QString text = PageText(*doc, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("Przewidywana data dostawy / wykonania usługi:"))) << text.toStdString();
    // A pro forma doesn't mention KSeF at all, not even with a note that it hasn't been sent.
    EXPECT_FALSE(text.contains(QStringLiteral("KSeF")));
    InvoiceWindowServices() = before;
}
