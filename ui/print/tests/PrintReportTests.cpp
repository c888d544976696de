/*
 * Checks printed reports from layout to finished output: documents are built from sections, laid
 * out by Prepare, and then examined as prepared pages, as PDF files read back through Poppler, and
 * as a live preview dialog. Small helpers build a sample table and look up text on a prepared or
 * PDF page. A fixed clock makes the print time in the footer predictable, and output goes to the
 * fixture's temporary folder. The preview tests drive the dialog through static hooks on the
 * report class, which stay installed until set back to null, so those tests clear them, and any
 * dialog handler or registry path they replaced, before their closing assertions.
 */
#include "ui/print/uPrintReport.h"

#include "platform/registry/UserRegistry.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"
#include "ui/uAppDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <gtest/gtest.h>
#include <optional>
#include <poppler-qt6.h>

namespace {

const QString kPrintTestCrlf = QStringLiteral("\r\n");

// Row i carries the amount i * 1000, so the sum for n rows is 1000 * n * (n + 1) / 2: 11 325 000
// for 150 rows and 1 830 000 for 60. The tests write these sums into their total rows by hand. The
// columns share the width 1:4:2.
TPrintSection PrintTestLines(int ACount, const QString& ATitle = QStringLiteral("Zapisy"))
{
    TPrintSection s = TPrintSection::Make(ATitle);
    s.AddColumn(QStringLiteral("Lp."), 1, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Opis operacji"), 4, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Kwota"), 2, TPrintAlign::paRight);
    for (int i = 1; i <= ACount; ++i)
        s.AddRow({QString::number(i), QStringLiteral("Zakup materiałów biurowych nr %1").arg(i),
                  PrintAmount(Currency::FromInt(i * 1000))},
                 false);
    return s;
}

// Objects of a page whose text is exactly AText.
int PrintCountText(const TPrintReport& AReport, int APage, const QString& AText)
{
    int n = 0;
    // The comparison goes through ObjectText, which is given the page, so texts that depend on the
    // page number, such as "Strona 2000 z 2000", can be matched.
    for (const TPrintTextObject& o : AReport.PreparedPage(APage).Objects)
        n += AReport.ObjectText(o, APage) == AText;
    return n;
}

// Returns a copy of the first object whose stored Text equals AText, or nullopt. Unlike
// PrintCountText it compares the raw Text and not the result of ObjectText, so it suits headings
// and cells rather than the page number line.
std::optional<TPrintTextObject> PrintFindText(const TPrintReport& AReport, int APage, const QString& AText)
{
    for (const TPrintTextObject& o : AReport.PreparedPage(APage).Objects)
        if (o.Text == AText)
            return o;
    return std::nullopt;
}

// Poppler returns the page as separate words. Joining them with one space lets a test search for a
// phrase such as "Strona 1 z 2" regardless of the spacing on paper. APage counts from zero.
QString PrintPdfPageText(Poppler::Document& ADoc, int APage)
{
    std::unique_ptr<Poppler::Page> page(ADoc.page(APage));
    QStringList words;
    for (const auto& box : page->textList())
        words << box->text();
    return words.join(QLatin1Char(' '));
}

} // namespace

class PrintReportTest : public TTempDirTest {
protected:
    // The footer shows this time to the minute, so the 30 seconds disappear and the tests expect
    // "2024.03.05 14:07".
    TFakeClock Clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 30))};
};

// Two short sections must give two pages, since a section starts a new page even when the previous
// one has room left.
TEST_F(PrintReportTest, SectionsStartPagesWithHeaderAndFooterOnEach)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Zestawienie obrotów"), QStringLiteral("Okres 2024.03"), false);
    d.Footer = QStringLiteral("Firma Testowa sp. z o.o.");
    TPrintSection first = TPrintSection::Make(QStringLiteral("Konto 100"));
    first.AddPair(QStringLiteral("Bilans otwarcia"), QStringLiteral("100,00"));
    first.Notes = QStringLiteral("Uwaga pierwsza\nUwaga druga");
    AddPrintSection(d, first);
    TPrintSection second = TPrintSection::Make(QString());
    second.AddColumn(QStringLiteral("A"), 1, TPrintAlign::paLeft);
    // Looks like a page number placeholder but is ordinary cell data, so it has to come out
    // unchanged.
    second.AddRow({QStringLiteral("[Page#] zostaje")}, false);
    AddPrintSection(d, second);

    TPrintReport r;
    r.Prepare(d);
    ASSERT_EQ(r.PageCount(), 2);
    const QString footer = QStringLiteral("Firma Testowa sp. z o.o. - wydrukowano 2024.03.05 14:07");
    // PreparedText ends each object with CRLF. The note keeps its own single line feed because
    // both of its lines belong to one object, and the untitled second section adds no title entry
    // between the subtitle and the heading "A".
    EXPECT_EQ(r.PreparedText(),
              QStringList({QStringLiteral("Zestawienie obrotów"), QStringLiteral("Okres 2024.03"), QStringLiteral("Konto 100"),
                           QStringLiteral("Bilans otwarcia"), QStringLiteral("100,00"), QStringLiteral("Uwaga pierwsza\nUwaga druga"),
                           footer, QStringLiteral("Strona 1 z 2"),
                           QStringLiteral("Zestawienie obrotów"), QStringLiteral("Okres 2024.03"), QStringLiteral("A"),
                           QStringLiteral("[Page#] zostaje"), footer, QStringLiteral("Strona 2 z 2")})
                      .join(kPrintTestCrlf)
                  + kPrintTestCrlf);

    // Without a footer text only the print time remains.
    d.Footer.clear();
    // The same report object is prepared again after the document changed, so the new layout has
    // to replace the old one.
    r.Prepare(d);
    EXPECT_EQ(PrintCountText(r, 0, QStringLiteral("wydrukowano 2024.03.05 14:07")), 1);

    // Every block sits below the previous one, inside the page.
    for (int p = 0; p < r.PageCount(); ++p) {
        double bottom = 0;
        for (const TPrintTextObject& o : r.PreparedPage(p).Objects) {
            // An object starting at the left edge opens a new block or row and must not begin
            // above the bottom of the previous such object. Cells further right share a row with
            // their left neighbour, so for them the limit is just the top of the page.
            EXPECT_GE(o.Rect.top() + 0.001, bottom > 0 && o.Rect.left() < 1 ? bottom : 0.0) << o.Text.toStdString();
            if (o.Rect.left() < 1)
                bottom = o.Rect.bottom();
            EXPECT_LE(o.Rect.right(), r.PrintableWidth() + 0.01);
        }
    }
}

TEST_F(PrintReportTest, LongTableRepeatsHeadingsAndEndsWithTotals)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Dziennik"), QString(), false);
    TPrintSection s = PrintTestLines(150);
    // The row index counts from zero, so index 10 is the row numbered 11.
    s.Rows.SetBold(10, true);
    s.AddTotal({QString(), QStringLiteral("Razem"), QStringLiteral("11 325 000,00")});
    s.AddTotal({QString(), QStringLiteral("Z przeniesienia"), QStringLiteral("0,00")});
    AddPrintSection(d, s);

    TPrintReport r;
    r.Prepare(d);
    ASSERT_GT(r.PageCount(), 2);
    for (int p = 0; p < r.PageCount(); ++p) {
        // Exactly one match per page shows that the headings are repeated after each page break
        // and not printed twice on the first page.
        EXPECT_EQ(PrintCountText(r, p, QStringLiteral("Opis operacji")), 1) << "page " << p + 1;
        const std::optional<TPrintTextObject> heading = PrintFindText(r, p, QStringLiteral("Lp."));
        ASSERT_TRUE(heading);
        EXPECT_TRUE(heading->Bold);
        EXPECT_EQ(heading->Background, QColor(237, 237, 237));
        EXPECT_EQ(heading->Frame, unsigned(pfAll));
    }
    // Rows keep their order across pages and the totals come right after the last one.
    const QStringList lines = r.PreparedText().split(kPrintTestCrlf);
    qsizetype last = -1;
    for (int i = 1; i <= 150; ++i) {
        // The lookup in the list matches whole entries, so "nr 1" does not hit "nr 10". A missing
        // row gives -1, which fails the check below because last starts at -1 and grows from
        // there.
        const qsizetype at = lines.indexOf(QStringLiteral("Zakup materiałów biurowych nr %1").arg(i));
        ASSERT_GT(at, last);
        last = at;
    }
    // Counting from the description of row 150: +1 is its amount, +2 the empty first cell of the
    // first total, +3 "Razem", +4 its amount, +5 the empty cell of the second total and +6 "Z
    // przeniesienia". The offsets also require row 150 and both totals to share a page, since a
    // footer or heading in between would shift them.
    EXPECT_EQ(lines.at(last + 2), QString());
    EXPECT_EQ(lines.at(last + 3), QStringLiteral("Razem"));
    EXPECT_EQ(lines.at(last + 6), QStringLiteral("Z przeniesienia"));

    // Bold by row: row 11 only; totals always.
    const std::optional<TPrintTextObject> bold = PrintFindText(r, 0, QStringLiteral("Zakup materiałów biurowych nr 11"));
    const std::optional<TPrintTextObject> plain = PrintFindText(r, 0, QStringLiteral("Zakup materiałów biurowych nr 12"));
    ASSERT_TRUE(bold && plain);
    EXPECT_TRUE(bold->Bold);
    EXPECT_FALSE(plain->Bold);
    // AddTotal stores its rows as bold, so no SetBold call is needed here.
    EXPECT_TRUE(PrintFindText(r, r.PageCount() - 1, QStringLiteral("Razem"))->Bold);
}

TEST_F(PrintReportTest, TableWithoutRowsAndGrowingCells)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Pusta tabela"), QString(), false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Brak danych"));
    s.AddColumn(QStringLiteral("Nazwa"), 1, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Kwota"), 1, TPrintAlign::paRight);
    // A table with columns and a total but no rows is valid and must still print its heading and
    // the total.
    s.AddTotal({QStringLiteral("Razem"), QStringLiteral("0,00")});
    AddPrintSection(d, s);
    TPrintSection wrap = TPrintSection::Make(QStringLiteral("Zawijanie"));
    wrap.AddColumn(QStringLiteral("Wąska"), 1, TPrintAlign::paLeft);
    wrap.AddColumn(QStringLiteral("Szeroka"), 9, TPrintAlign::paLeft);
    // The first column gets one tenth of the width, so this text wraps into several lines while
    // its neighbour "x" needs one.
    wrap.AddRow({QStringLiteral("bardzo długi tekst w wąskiej kolumnie, który musi się zawinąć"), QStringLiteral("x")}, false);
    wrap.AddRow({QStringLiteral("a"), QStringLiteral("b")}, false);
    AddPrintSection(d, wrap);

    TPrintReport r;
    r.Prepare(d);
    ASSERT_EQ(r.PageCount(), 2);
    EXPECT_EQ(PrintCountText(r, 0, QStringLiteral("Nazwa")), 1);
    EXPECT_EQ(PrintCountText(r, 0, QStringLiteral("Razem")), 1);

    const std::optional<TPrintTextObject> tall = PrintFindText(r, 1, QStringLiteral("bardzo długi tekst w wąskiej kolumnie, który musi się zawinąć"));
    const std::optional<TPrintTextObject> neighbour = PrintFindText(r, 1, QStringLiteral("x"));
    const std::optional<TPrintTextObject> next = PrintFindText(r, 1, QStringLiteral("a"));
    ASSERT_TRUE(tall && neighbour && next);
    // A one-line row is 18.9 units high, as the last check of this test confirms, so the wrapped
    // cell must be taller than three such rows, 56.7 units.
    EXPECT_GT(tall->Rect.height(), 3 * 18.9);
    EXPECT_DOUBLE_EQ(neighbour->Rect.height(), tall->Rect.height()) << "the whole row grows";
    // The next row must start at the bottom of the grown row. If the layout advanced by the
    // one-line height instead, the two rows would overlap.
    EXPECT_NEAR(next->Rect.top(), tall->Rect.bottom(), 0.001);
    EXPECT_DOUBLE_EQ(next->Rect.height(), 18.9);
}

TEST_F(PrintReportTest, NotesLongerThanAPageContinueOnTheNextPages)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Pismo"), QString(), false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Treść"));
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Wiersz uwag numer %1").arg(i);
    // The notes use CRLF here, while the expected text below is joined with plain line feeds, so
    // the prepared text must hold normalized line ends.
    s.Notes = lines.join(QStringLiteral("\r\n"));
    AddPrintSection(d, s);
    TPrintReport r;
    r.Prepare(d);
    ASSERT_GE(r.PageCount(), 2);
    const double bottom = r.PreparedPage(0).Objects.last().Rect.top(); // the footer's top
    QString printed;
    for (int p = 0; p < r.PageCount(); ++p)
        for (const TPrintTextObject& o : r.PreparedPage(p).Objects) {
            if (o.Text.startsWith(QStringLiteral("Wiersz uwag"))) {
                // Each page holds one piece of the notes. Trimming it and adding back one line
                // feed rebuilds the full text if the pieces break between lines. A line cut in
                // two, lost or repeated at a page break makes the final comparison fail.
                printed += o.Text.trimmed() + QLatin1Char('\n');
                EXPECT_LE(o.Rect.bottom(), bottom + 0.001) << "page " << p + 1;
            }
        }
    EXPECT_EQ(printed, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST_F(PrintReportTest, ColumnSharesInBothOrientations)
{
    for (bool landscape : {false, true}) {
        TPrintDocument d = TPrintDocument::Make(QStringLiteral("Szerokości"), QString(), landscape);
        TPrintSection s = TPrintSection::Make(QString());
        s.AddColumn(QStringLiteral("K1"), 1, TPrintAlign::paLeft);
        s.AddColumn(QStringLiteral("K2"), 1, TPrintAlign::paCenter);
        s.AddColumn(QStringLiteral("K3"), 2, TPrintAlign::paRight);
        s.AddRow({QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("r")}, false);
        AddPrintSection(d, s);
        TPrintReport r;
        r.Prepare(d);
        const QSizeF mm = r.PaperSize().size(QPageSize::Millimeter);
        // The expected width is the short or long side of the paper less two 10 mm margins, at
        // 3.77953 units per mm. For A4 that is 190 * 3.77953, about 718.1 units, in portrait and
        // 277 * 3.77953, about 1046.9, in landscape. Taking min or max makes the result
        // independent of the side PaperSize reports first.
        const double W = ((landscape ? std::max(mm.width(), mm.height()) : std::min(mm.width(), mm.height())) - 20) * 3.77953;
        EXPECT_NEAR(r.PrintableWidth(), W, 1e-9);
        const std::optional<TPrintTextObject> k1 = PrintFindText(r, 0, QStringLiteral("K1"));
        const std::optional<TPrintTextObject> k2 = PrintFindText(r, 0, QStringLiteral("K2"));
        const std::optional<TPrintTextObject> k3 = PrintFindText(r, 0, QStringLiteral("K3"));
        ASSERT_TRUE(k1 && k2 && k3);
        // The shares 1, 1 and 2 add up to 4, so the columns take a quarter, a quarter and a half
        // of the width.
        EXPECT_NEAR(k1->Rect.width(), W / 4, 1e-9);
        EXPECT_NEAR(k2->Rect.width(), W / 4, 1e-9);
        EXPECT_NEAR(k3->Rect.width(), W / 2, 1e-9);
        EXPECT_NEAR(k2->Rect.left(), W / 4, 1e-4);
        EXPECT_NEAR(k3->Rect.left(), W / 2, 1e-4);
        // Align is a set of flags that may also carry a vertical part, so the horizontal bit is
        // tested instead of comparing the whole value.
        EXPECT_TRUE(PrintFindText(r, 0, QStringLiteral("r"))->Align & Qt::AlignRight);
        EXPECT_TRUE(PrintFindText(r, 0, QStringLiteral("c"))->Align & Qt::AlignHCenter);
    }
}

TEST_F(PrintReportTest, PageLimitAndInvalidDocuments)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Wielki"), QString(), false);
    // Each section takes a page of its own, so this document lands exactly on the limit, which
    // must still be accepted.
    for (int i = 0; i < TPrintReport::MaxPages; ++i)
        AddPrintSection(d, TPrintSection::Make(QStringLiteral("S")));
    TPrintReport r;
    r.Prepare(d);
    EXPECT_EQ(r.PageCount(), 2000);
    EXPECT_EQ(PrintCountText(r, 1999, QStringLiteral("Strona 2000 z 2000")), 1);

    // One more section makes 2001 pages, the smallest document that must be refused.
    AddPrintSection(d, TPrintSection::Make(QStringLiteral("S")));
    try {
        r.Prepare(d);
        FAIL() << "page limit not enforced";
    } catch (const EPrintReportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Wydruk \"Wielki\" przekracza 2000 stron."));
    }
    // Going over the limit leaves the report with no pages at all, not with the first 2000. This
    // differs from an invalid document, which keeps the earlier pages, as checked further down.
    EXPECT_EQ(r.PageCount(), 0);

    // A table that needs more pages than allowed stops as well.
    TPrintDocument big = TPrintDocument::Make(QStringLiteral("T"), QString(), false);
    // 120 000 rows in 2000 pages would need 60 rows on each. Even the full 297 mm height of an A4
    // sheet, about 1122 units, holds 59 rows of 18.9 units, so the limit is passed inside a single
    // section.
    AddPrintSection(big, PrintTestLines(2000 * 60));
    EXPECT_THROW(r.Prepare(big), EPrintReportError);

    // An invalid document changes nothing already prepared.
    TPrintDocument ok = TPrintDocument::Make(QStringLiteral("Mały"), QString(), false);
    AddPrintSection(ok, PrintTestLines(3));
    r.Prepare(ok);
    try {
        // A title without sections is refused with the message that Validate gives for it. The
        // error type is EPrintDocumentError, distinct from the EPrintReportError raised for the
        // page limit.
        r.Prepare(TPrintDocument::Make(QStringLiteral("Pusty"), QString(), false));
        FAIL();
    } catch (const EPrintDocumentError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Wydruk \"Pusty\" nie ma treści."));
    }
    EXPECT_EQ(r.PageCount(), 1);
    EXPECT_TRUE(r.PreparedText().contains(QStringLiteral("Mały")));
}

TEST_F(PrintReportTest, PdfHoldsSearchableTextAndEmbeddedFonts)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Rejestr sprzedaży VAT"), QStringLiteral("Marzec 2024"), false);
    d.Footer = QStringLiteral("Ćma Żółta sp. z o.o.");
    TPrintSection s = PrintTestLines(60);
    s.AddPair(QStringLiteral("NIP"), QStringLiteral("525-000-00-00"));
    // The sum of the 60 sample rows, 1000 * 60 * 61 / 2. It has to turn up on the second page as
    // "1 830 000,00".
    s.AddTotal({QString(), QStringLiteral("Razem"), PrintAmount(Currency::FromInt(1830000))});
    s.Notes = QStringLiteral("Zestawienie sporządzono na podstawie dokumentów źródłowych.");
    AddPrintSection(d, s);
    TPrintReport r;
    r.Prepare(d);
    ASSERT_EQ(r.PageCount(), 2);

    const QString path = Temp.FilePath(QStringLiteral("rejestr.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Filling the target with other bytes first makes the "%PDF-" check below prove that the
        // export replaced the old content.
        old.write(QByteArray(100000, 'x'));
    }
    r.ExportToPdf(path); // over an existing file, without asking
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    f.close();

    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 2);
    // The page texts include Polish letters, which can be found only if the PDF maps its glyphs
    // back to the right characters.
    const QString page1 = PrintPdfPageText(*pdf, 0);
    EXPECT_TRUE(page1.contains(QStringLiteral("Strona 1 z 2"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("Ćma Żółta sp. z o.o. - wydrukowano 2024.03.05 14:07"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("Rejestr sprzedaży VAT")));
    EXPECT_TRUE(page1.contains(QStringLiteral("materiałów")));
    const QString page2 = PrintPdfPageText(*pdf, 1);
    EXPECT_TRUE(page2.contains(QStringLiteral("Strona 2 z 2")));
    EXPECT_TRUE(page2.contains(QStringLiteral("1 830 000,00")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Opis operacji"))) << "headings repeat in the PDF";
    const QList<Poppler::FontInfo> fonts = pdf->fonts();
    ASSERT_FALSE(fonts.isEmpty());
    // With embedded fonts the file looks the same on a machine where they are not installed.
    for (const Poppler::FontInfo& font : fonts)
        EXPECT_TRUE(font.isEmbedded()) << font.name().toStdString();

    // A4 portrait, and a look at the pages as a printer would draw them.
    std::unique_ptr<Poppler::Page> p0(pdf->page(0));
    // A4 is 210 by 297 mm, which at 72 points per 25.4 mm gives 595.3 by 841.9 points.
    EXPECT_NEAR(p0->pageSizeF().width(), 595.3, 1.0);
    EXPECT_NEAR(p0->pageSizeF().height(), 841.9, 1.0);
    pdf->setRenderHint(Poppler::Document::Antialiasing);
    pdf->setRenderHint(Poppler::Document::TextAntialiasing);
    for (int i = 0; i < pdf->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page(pdf->page(i));
        const QImage img = page->renderToImage(110, 110);
        ASSERT_FALSE(img.isNull());
        // The rendered pages are saved for a person to look at. The test itself requires just that
        // the rendering is not empty.
        img.save(TestArtifactsDir() + QStringLiteral("/print_report_page%1.png").arg(i + 1));
    }

    // Words sit inside the 10 mm margins.
    for (const auto& box : p0->textList()) {
        // 10 mm are about 28.3 points. Half a point of slack allows for rounding of the word
        // boxes.
        EXPECT_GE(box->boundingBox().left(), 28.3 - 0.5);
        EXPECT_LE(box->boundingBox().right(), 595.3 - 28.3 + 0.5);
    }

    // A file that cannot be written raises and leaves nothing half-written.
    EXPECT_THROW(r.ExportToPdf(Temp.FilePath(QStringLiteral("brak/katalogu/x.pdf"))), EPrintReportError);
}

TEST_F(PrintReportTest, PrintAndPreview)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Lista"), QString(), true);
    AddPrintSection(d, PrintTestLines(5));
    TPrintReport r;
    // Exporting before Prepare must raise, because there are no pages yet.
    EXPECT_THROW(r.ExportToPdf(Temp.FilePath(QStringLiteral("nic.pdf"))), EPrintReportError);
    r.Prepare(d);

    // Printing without the dialog, to a file chosen in the printer options; the dialog comes back afterwards.
    const QString printed = Temp.FilePath(QStringLiteral("druk.pdf"));
    r.Printer()->setOutputFormat(QPrinter::PdfFormat);
    r.Printer()->setOutputFileName(printed);
    EXPECT_TRUE(r.Print(false));
    EXPECT_TRUE(r.ShowPrintDialog());
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(printed));
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(PrintPdfPageText(*pdf, 0).contains(QStringLiteral("Strona 1 z 1")));
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    EXPECT_GT(page->pageSizeF().width(), page->pageSizeF().height()) << "landscape";

    // The preview shows the pages and saves them as PDF from its tool bar.
    const QString saved = Temp.FilePath(QStringLiteral("z_podgladu.pdf"));
    bool shown = false;
    int previewPages = 0;
    // The picker replaces the file dialog, which would wait for a user. It checks the proposed
    // name, made from the document title, and returns the path to save to.
    TPrintReport::SetPdfFileNamePicker([&](QWidget*, const QString& ASuggested) {
        EXPECT_EQ(QFileInfo(ASuggested).fileName(), QStringLiteral("Lista.pdf"));
        return saved;
    });
    // The hook runs with the preview on screen and does the user's part: it inspects the pages,
    // triggers the save action and closes the dialog. It reads previewPages by reference, so the
    // value must be set before each ShowDocument call.
    TPrintReport::SetPreviewShownHook([&](QWidget* APreview) {
        shown = qobject_cast<QPrintPreviewDialog*>(APreview) != nullptr;
        // Every page is painted into the preview as the layout produces it.
        const QPrintPreviewWidget* pages = APreview->findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages->pageCount(), previewPages);
        APreview->grab().save(TestArtifactsDir() + QStringLiteral("/print_preview.png"));
        if (QAction* pdfAction = APreview->findChild<QAction*>(QStringLiteral("actPrintSavePdf")))
            pdfAction->trigger();
        static_cast<QDialog*>(APreview)->reject();
    });
    // The rows are added to a copy, so that d keeps its single page for the error case at the end.
    TPrintDocument longer = d;
    AddPrintSection(longer, PrintTestLines(80));
    // A separate report lays out the same document to learn the expected page count, as
    // ShowDocument does not hand back its own report.
    TPrintReport counted;
    counted.Prepare(longer);
    previewPages = counted.PageCount();
    ASSERT_GE(previewPages, 3);
    TPrintReport::ShowDocument(longer);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(QFile::exists(saved));

    // A PDF that cannot be written is reported in the program's error dialog, the preview stays usable.
    QStringList errors;
    // Collects the messages instead of opening a dialog and answers with 1, so that the preview
    // can continue without a user.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        errors << AOptions.Message;
        return 1;
    });
    // The folder "brak" was not created in the temporary folder, so writing there fails.
    TPrintReport::SetPdfFileNamePicker([&](QWidget*, const QString&) { return Temp.FilePath(QStringLiteral("brak/x.pdf")); });
    previewPages = 1;
    TPrintReport::ShowDocument(d);
    // The hooks capture local variables by reference, so they are removed before the assertion
    // below, which may leave the function early.
    SetAppDialogHandler(nullptr);
    TPrintReport::SetPreviewShownHook(nullptr);
    TPrintReport::SetPdfFileNamePicker(nullptr);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Nie można zapisać pliku PDF"))) << errors[0].toStdString();
}

TEST_F(PrintReportTest, PaintedWordsStayInsideTheirCells)
{
    // Texts just under, at and over a column's width, with and without spaces, with Polish letters:
    // a cell measured as one line and painted as two would spill into the row below.
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Komórki"), QString(), false);
    TPrintSection s = TPrintSection::Make(QString());
    s.AddColumn(QStringLiteral("Nr"), 1, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Tekst"), 3, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Reszta"), 8, TPrintAlign::paLeft);
    for (int n = 1; n <= 24; ++n) {
        QStringList words;
        // Each word names its row and position, for example "Ż3ół1 Ż3ół2 Ż3ół3" for n = 3, so a
        // word found in the PDF can be traced to one row. Every third of these rows is bold
        // because bold text is wider and wraps at another point.
        for (int k = 1; k <= n; ++k)
            words << QStringLiteral("Ż%1ół%2").arg(n).arg(k);
        s.AddRow({QString::number(n), words.join(QLatin1Char(' ')), QString()}, n % 3 == 0);
        // A run of 2 to 25 letters W without a space, which leaves no word boundary to wrap at.
        // The number 100 + n keeps these rows apart from the word rows.
        s.AddRow({QString::number(100 + n), QString(n + 1, QLatin1Char('W')), QString()}, false);
    }
    AddPrintSection(d, s);
    TPrintReport r;
    r.Prepare(d);
    const QString path = Temp.FilePath(QStringLiteral("komorki.pdf"));
    r.ExportToPdf(path);
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), r.PageCount());
    // Layout units are 1/96 inch and PDF points 1/72 inch, so 96 units become 72 points.
    const double toPt = 72.0 / 96.0;
    const double margin = TPrintReport::MarginMm * TPrintReport::UnitsPerMm;
    int checked = 0;
    for (int p = 0; p < r.PageCount(); ++p) {
        const TPreparedPage page = r.PreparedPage(p);
        std::unique_ptr<Poppler::Page> pdfPage(pdf->page(p));
        for (const auto& box : pdfPage->textList()) {
            const QString word = box->text();
            // Keeps the test words and skips numbers, headings and the footer. The comparison is
            // case sensitive, so "wydrukowano" is not taken for a row of W.
            if (!word.startsWith(QStringLiteral("Ż")) && !word.startsWith(QLatin1Char('W')))
                continue;
            // Neighbouring rows hold other words: a line spilled out of its cell lands in none that holds it.
            const bool inside = std::any_of(page.Objects.begin(), page.Objects.end(), [&](const TPrintTextObject& o) {
                // Prepared rectangles start at the corner of the printable area, while Poppler
                // measures from the corner of the sheet, so the margin is added before converting
                // to points.
                const QRectF rect = o.Rect.translated(margin, margin);
                const QRectF inPt(rect.left() * toPt, rect.top() * toPt, rect.width() * toPt, rect.height() * toPt);
                return o.Text.contains(word) && inPt.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box->boundingBox());
            });
            EXPECT_TRUE(inside) << word.toStdString() << " page " << p + 1;
            ++checked;
        }
    }
    // The word rows alone give 1 + 2 + ... + 24 = 300 words, and the W rows add more. Without this
    // check the test would pass even if no word had been found.
    EXPECT_GT(checked, 24 * 25 / 2);
}

TEST_F(PrintReportTest, SaveAsPdfProposesTheDocumentsFileNameInTheLastFolderUsed)
{
    // A registry file in the temporary folder means that no save folder is remembered from earlier
    // runs and that the user's settings stay untouched.
    TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
    ASSERT_TRUE(QDir(Temp.Path()).mkpath(QStringLiteral("Faktury")));
    const QString folder = Temp.FilePath(QStringLiteral("Faktury"));
    // Slashes cannot appear in a file name, so the title must be proposed as "Faktura VAT
    // FV_1_03_2026.pdf".
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Faktura VAT FV/1/03/2026"), QString(), false);
    AddPrintSection(d, PrintTestLines(3));
    QStringList suggested;
    TPrintReport::SetPdfFileNamePicker([&](QWidget*, const QString& ASuggested) {
        suggested << ASuggested;
        return QDir(folder).filePath(QStringLiteral("faktura.pdf"));
    });
    TPrintReport::SetPreviewShownHook([](QWidget* APreview) {
        if (QAction* pdf = APreview->findChild<QAction*>(QStringLiteral("actPrintSavePdf")))
            pdf->trigger();
        static_cast<QDialog*>(APreview)->reject();
    });
    TPrintReport report;
    report.Prepare(d);
    report.ShowPreview(); // no name of its own: the title, as a file name
    // A file name set on the report takes precedence over the title and has its slashes replaced
    // in the same way.
    report.SetFileName(QStringLiteral("FV/1/03/2026"));
    report.ShowPreview();
    TPrintReport::SetPreviewShownHook(nullptr);
    TPrintReport::SetPdfFileNamePicker(nullptr);
    TUserRegistry::SetFilePath(TestRegistryFilePath());

    ASSERT_EQ(suggested.size(), 2);
    // The first proposal is compared by name alone, since no folder has been chosen yet.
    EXPECT_EQ(QFileInfo(suggested[0]).fileName(), QStringLiteral("Faktura VAT FV_1_03_2026.pdf"));
    // The second time: the document's number, in the folder chosen the first time.
    EXPECT_EQ(suggested[1], QDir(folder).filePath(QStringLiteral("FV_1_03_2026.pdf")));
}

TEST_F(PrintReportTest, SaveAsPdfNamesTheFileItSavedInThePreview)
{
    TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Lista"), QString(), false);
    AddPrintSection(d, PrintTestLines(3));
    // A folder name of 60 letters makes the path long enough to stretch the dialog if the label
    // demanded room for its full text. The folder is created below so that the save succeeds.
    const QString target = Temp.FilePath(QString(60, QLatin1Char('d')) + QStringLiteral("/lista.pdf"));
    QDir().mkpath(QFileInfo(target).path());
    TPrintReport::SetPdfFileNamePicker([&](QWidget*, const QString&) { return target; });
    QString before, after;
    QKeySequence shortcut;
    int widthBefore = 0, widthAfter = 0;
    TPrintReport::SetPreviewShownHook([&](QWidget* APreview) {
        auto* label = APreview->findChild<QLabel*>(QStringLiteral("lblPrintSavedPdf"));
        // The label and the minimum width are read directly before and after the trigger, so the
        // save is the one thing that can change them.
        if (QAction* pdf = APreview->findChild<QAction*>(QStringLiteral("actPrintSavePdf")); pdf && label) {
            shortcut = pdf->shortcut();
            before = label->text();
            widthBefore = APreview->minimumSizeHint().width();
            pdf->trigger();
            after = label->text();
            widthAfter = APreview->minimumSizeHint().width();
        }
        static_cast<QDialog*>(APreview)->reject();
    });
    TPrintReport report;
    report.Prepare(d);
    report.ShowPreview();
    TPrintReport::SetPreviewShownHook(nullptr);
    TPrintReport::SetPdfFileNamePicker(nullptr);
    TUserRegistry::SetFilePath(TestRegistryFilePath());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(before.isEmpty()) << before.toStdString();
    // The label shows the path with the platform's own separators. This check also proves that the
    // hook found both the action and the label, since otherwise after would be empty.
    EXPECT_EQ(after.trimmed(), QStringLiteral("Zapisano plik ") + QDir::toNativeSeparators(target));
    EXPECT_EQ(shortcut, QKeySequence(QKeySequence::Save)) << "the keyboard reaches the button";
    EXPECT_EQ(widthAfter, widthBefore) << "a long path does not widen the preview";
}
