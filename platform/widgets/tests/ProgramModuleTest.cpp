/*
 * Checks the functions that reach program modules by using them end to end: a symbol lookup that
 * fails, a PDF that is written, opened, read and drawn, and a QR code that is encoded, painted
 * into an image and decoded again. The tests share one convention: a failed call returns null or
 * false and the reason, if there is one, is left in the error string.
 */
#include "platform/widgets/PdfDocument.h"
#include "platform/widgets/ProgramModule.h"
#include "platform/widgets/QrCode.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Two failures are told apart: a library that does not exist and one that loads but has no such
// entry. Both must return null and name the module in the reason.
TEST(ProgramModuleTest, AModuleThatIsNotThereGivesAReasonInsteadOfAnEntryPoint)
{
    QString error;
    EXPECT_EQ(ProgramModuleSymbol(QStringLiteral("libardeno_brak.so"), "Entry", QStringLiteral("testowego"), error), nullptr);
    EXPECT_TRUE(error.startsWith(QStringLiteral("nie można wczytać modułu testowego (libardeno_brak.so)"))) << error.toStdString();
    // A module that is there but lacks the entry point says which module.
    error.clear();
    EXPECT_EQ(ProgramModuleSymbol(QStringLiteral(ARDENO_TEST_PDF_MODULE), "NoSuchEntry", QStringLiteral("PDF"), error), nullptr);
    EXPECT_TRUE(error.startsWith(QStringLiteral("nie można wczytać modułu PDF"))) << error.toStdString();
}

TEST(ProgramModuleTest, ThePdfModuleReadsPagesWordsAndRefusesWhatIsNoPdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    {
        // The inner block ends the painter and then the writer, so the file is finished before it
        // is opened for reading.
        QPdfWriter writer(path);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.drawText(QPointF(72, 72), QStringLiteral("Pierwsza strona"));
        writer.newPage();
        painter.drawText(QPointF(72, 144), QStringLiteral("Druga"));
    }
    QString error;
    const std::unique_ptr<IPdfDocument> document = OpenPdfDocument(path, error);
    ASSERT_TRUE(document) << error.toStdString();
    EXPECT_EQ(document->PageCount(), 2);
    EXPECT_NEAR(document->PageSize(0).width(), 595, 1);
    // Pages count from 0, so 2 is past the end of a document of two pages and gives an empty size.
    EXPECT_TRUE(document->PageSize(2).isEmpty());
    const std::vector<TPdfWord> words = document->Words(0);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].Text, QStringLiteral("Pierwsza"));
    // The flag tells that another word follows on the same line, so it is set for the first of the
    // two words and not for the second.
    EXPECT_TRUE(words[0].NextOnLine);
    EXPECT_FALSE(words[1].NextOnLine);
    EXPECT_EQ(words[0].Chars.size(), words[0].Text.size());
    // Half of 72 dots per inch gives half of 595 points, 297.5, which becomes 298 pixels.
    const QImage page = document->Render(1, 36, 36);
    EXPECT_EQ(page.width(), 298);
    // Drawing stops when asked to.
    bool asked = false;
    // The callback answers true to stop at once. The flag proves only that the drawing asked; the
    // partly drawn image is not looked at.
    document->Render(0, 300, 300, QRect(), [&] {
        asked = true;
        return true;
    });
    EXPECT_TRUE(asked);

    const QString text = dir.filePath(QStringLiteral("b.pdf"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("to nie jest PDF");
    file.close();
    EXPECT_FALSE(OpenPdfDocument(text, error));
    EXPECT_EQ(error, QStringLiteral("dokument PDF jest uszkodzony albo nie jest plikiem PDF."));
    EXPECT_FALSE(OpenPdfDocument(dir.filePath(QStringLiteral("c.pdf")), error));
    EXPECT_EQ(error, QStringLiteral("plik c.pdf nie istnieje."));
}

TEST(ProgramModuleTest, TheQrModuleReadsBackTheCodeItMade)
{
    // The letters at the end lie outside ASCII, so the round trip also covers the UTF-8 option.
    const QString text = QStringLiteral("otpauth://totp/Ardeno:jan?secret=JBFHX9CSUMMI2IFV&issuer=Zażółć");
    TQrMatrix matrix;
    QString error;
    TQrEncodeOptions options;
    options.Utf8 = true;
    options.Margin = 4;
    ASSERT_TRUE(EncodeQrCode(text, options, matrix, error)) << error.toStdString();
    EXPECT_EQ(matrix.Width, matrix.Height);
    // The quiet zone of four modules is light.
    for (int i = 0; i < matrix.Width; ++i)
        EXPECT_FALSE(matrix.Dark(i, 0) || matrix.Dark(0, i) || matrix.Dark(i, 3));
    // Four pixels a module also make each line a multiple of four bytes long. QImage aligns its
    // lines to four bytes, so there is no padding and the bits can be handed over as width times
    // height.
    const int scale = 4;
    QImage gray(matrix.Width * scale, matrix.Height * scale, QImage::Format_Grayscale8);
    gray.fill(255);
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            if (matrix.Dark(x / scale, y / scale))
                gray.scanLine(y)[x] = 0;
    TQrDecoded code;
    ASSERT_TRUE(DecodeQrCode(gray.constBits(), gray.width(), gray.height(), false, code, error)) << error.toStdString();
    EXPECT_EQ(code.Text, text);
    // The first corner is that of the code itself and not of the image: four modules of margin at
    // four pixels each put it at 16, 16.
    EXPECT_EQ(code.Corners[0], QPoint(4 * scale, 4 * scale));

    // A text too long for any code is refused without a reason of the module.
    EXPECT_FALSE(EncodeQrCode(QString(8000, QLatin1Char('x')), TQrEncodeOptions{}, matrix, error));
    EXPECT_TRUE(error.isEmpty());
}
