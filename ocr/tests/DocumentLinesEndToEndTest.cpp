/*
 * Sends one painted invoice through two sources of page text, Tesseract on a bitmap and the text
 * layer of a PDF, and expects the same three item lines from both. PaintInvoice draws in 300 dpi
 * pixels on whatever painter it is given. The resulting pages go through LayoutTextFromPages and
 * ProposeLines in a shared check, so a failure in just one test points at how its pages were
 * obtained.
 */
#include "ocr/tests/OcrTestSupport.h"
#include "ocr/uDocumentLines.h"
#include "ocr/uOcrPdfText.h"
#include "ocr/uOcrTesseract.h"

#include "platform/testing/TempDir.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// A purchase invoice in pixels of a 300 dpi page: titles set 80 pixels apart, each value under its title.
void PaintInvoice(QPainter& APainter)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(32);
    APainter.setFont(font);
    APainter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    const QStringList titles{"Lp.", "Nazwa towaru", "Ilość", "J.m.", "Cena netto", "Wartość netto", "VAT %", "Kwota VAT", "Wartość brutto"};
    // Left edges measured from the titles in the font that draws them. The rows reuse them, so the
    // font has to be set before this point and not changed later.
    QList<int> columns;
    int x = 100;
    for (const QString& title : titles) {
        columns << x;
        x += metrics.horizontalAdvance(title) + 80;
    }
    // Cells are matched to columns by position, so an empty string is needed to skip a column, and
    // a row may not have more cells than there are titles.
    const auto row = [&](int AY, const QStringList& ACells) {
        for (qsizetype i = 0; i < ACells.size(); ++i)
            if (!ACells[i].isEmpty())
                APainter.drawText(QPointF(columns[i], AY), ACells[i]);
    };
    APainter.drawText(QPointF(100, 200), QStringLiteral("FAKTURA VAT 12/2026"));
    APainter.drawText(QPointF(100, 260), QStringLiteral("Sprzedawca: Hurtownia Biurowa sp. z o.o."));
    row(450, titles);
    row(530, {"1", "Papier ksero A4", "2", "szt", "10,00", "20,00", "23%", "4,60", "24,60"});
    row(600, {"2", "Toner czarny", "1", "szt", "300,00", "300,00", "23%", "69,00", "369,00"});
    row(670, {"3", "Kalendarz", "3", "szt", "20,00", "60,00", "8%", "4,80", "64,80"});
    // The totals agree with the items: 20 + 300 + 60 = 380 net, 4,60 + 69 + 4,80 = 78,40 VAT,
    // together 458,40. This row must not be proposed as a fourth line.
    row(760, {"", "", "", "", "Razem:", "380,00", "", "78,40", "458,40"});
    APainter.drawText(QPointF(100, 860), QStringLiteral("Do zapłaty: 458,40 zł"));
}

void ExpectThreeLinesOfTheAmountToPay(const QList<TOcrPage>& APages)
{
    const QString layout = LayoutTextFromPages(APages);
    const TDocumentLinesProposal proposal =
        TDocumentLineParser::ProposeLines(layout, QString(), Currency::FromString("458.40"), true, TDocumentTableTemplate());
    // Stops here on a wrong count, because the checks below index into the lines.
    ASSERT_EQ(proposal.Count(), 3) << layout.toStdString();
    EXPECT_EQ(proposal.Source, TDocumentLinesSource::dlsTable);
    EXPECT_EQ(proposal.TotalGross(), Currency::FromString("458.40"));
    EXPECT_TRUE(proposal.Summary().endsWith(QStringLiteral("suma zgodna z kwotą do zapłaty - sprawdź z podglądem skanu.")));
    EXPECT_EQ(proposal.Lines[1].Name, QStringLiteral("Toner czarny"));
    EXPECT_EQ(proposal.Lines[2].Quantity, 3);
    EXPECT_EQ(proposal.Lines[2].Rate, QStringLiteral("8"));
}

} // namespace

TEST(DocumentLinesEndToEndTest, PaintedPageThroughTesseract)
{
    QImage page = OcrTestPageBitmap(2480, 1000);
    QPainter painter(&page);
    PaintInvoice(painter);
    // The painter has to finish before the image is read.
    painter.end();
    TTesseractOcrEngine engine(QString(), QStringLiteral("pl"));
    ExpectThreeLinesOfTheAmountToPay({engine.Recognize(OcrTestImageOf(page, 300))});
}

TEST(DocumentLinesEndToEndTest, TextPdfThroughPoppler)
{
    TTempDir temp;
    const QString pdf = temp.FilePath(QStringLiteral("faktura.pdf"));
    WriteOcrTestPdf(pdf, {[](QPainter& P) {
                        // Scales pixels at 300 dpi to PDF points at 72 per inch: the left margin
                        // of 100 pixels becomes 24 points.
                        P.scale(72.0 / 300.0, 72.0 / 300.0);
                        PaintInvoice(P);
                    }});
    const QList<TOcrPage> pages = PdfTextPages(pdf, 300, 0);
    ASSERT_EQ(pages.size(), 1);
    // Shows that the words came from the PDF's own text, not from recognising a rendered page.
    EXPECT_TRUE(pages[0].FromPdfText);
    ExpectThreeLinesOfTheAmountToPay(pages);
}
