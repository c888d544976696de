/*
 * Follows a scanned purchase invoice from painted page to learned template. RecognisedInvoice
 * returns the page in three forms: the layout for learning and proposing, the plain text for the
 * KSeF number and for finding the template, and the QR texts for the verification link. The
 * template learned from the first invoice is then applied to a second one, so the later checks
 * depend on the earlier ones.
 */
#include "ocr/tests/OcrTestSupport.h"
#include "ocr/uDocumentTemplate.h"
#include "ocr/uOcrKsefCode.h"
#include "ocr/uOcrQrCode.h"
#include "ocr/uOcrTesseract.h"

#include "ksef/uKsefWinCrypt.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Both numbers have a correct NIP check digit. For this one the weighted sum of the first nine
// digits is 118, and 118 mod 11 is 8, the last digit.
const QString SellerNip = QStringLiteral("1234563218");
const QString OwnNip = QStringLiteral("5260250274");

// The date is written as yyyyMMdd. The checksum covers everything before the last dash and is
// computed here, so the number is valid for whichever date a test picks.
QString KsefNumberFor(const QString& ADate)
{
    const QString body = SellerNip + u'-' + ADate + QStringLiteral("-ABCDEF123456");
    return body + u'-' + KsefChecksum(body);
}

// Uses the same seller and date as the printed number. The test environment is why the description
// is later expected to say that the invoice has no legal force.
QString VerificationLink(const QString& ADate)
{
    return KsefInvoiceVerificationUrl(TKsefEnvironment::keTest, SellerNip, DateTimeFromQDate(QDate::fromString(ADate, QStringLiteral("yyyyMMdd"))),
                                      QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde"));
}

struct TRecognisedPage {
    QString Layout;
    QString Text;
    QStringList QrTexts;
};

// An invoice page at 300 dpi with the seller's NIP, the issue date, the amount to pay, the KSeF number
// and its verification QR code, recognised the way the archive does: Tesseract words and the QR scan.
TRecognisedPage RecognisedInvoice(const QString& ANumber, const QString& ADate, const QString& AAmount)
{
    QImage page = OcrTestPageBitmap(2480, 1800);
    {
        // The inner scope ends this painter before the QR code is drawn, because an image takes
        // one painter at a time, and before Tesseract reads the page.
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(44);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString shown = QDate::fromString(ADate, QStringLiteral("yyyyMMdd")).toString(QStringLiteral("dd.MM.yyyy"));
        painter.drawText(QPointF(150, 200), QStringLiteral("FAKTURA VAT nr ") + ANumber);
        painter.drawText(QPointF(150, 300), QStringLiteral("Data wystawienia: ") + shown);
        painter.drawText(QPointF(150, 400), QStringLiteral("Sprzedawca: Hurtownia Papieru Sp. z o.o."));
        painter.drawText(QPointF(150, 480), QStringLiteral("NIP 123-456-32-18"));
        painter.drawText(QPointF(150, 600), QStringLiteral("Numer KSeF: ") + KsefNumberFor(ADate));
        painter.drawText(QPointF(150, 800), QStringLiteral("Do zapłaty: ") + AAmount + QStringLiteral(" PLN"));
    }
    // Sits below the last line of text, at 800, so that the code and the words do not cover each
    // other.
    PaintOcrTestQrCode(page, VerificationLink(ADate), 1800, 1000, 8);
    const TOcrImage image = OcrTestImageOf(page, 300);
    TTesseractOcrEngine engine(QString(), QStringLiteral("pl"));
    const TOcrPage recognised = engine.Recognize(image);
    return TRecognisedPage{LayoutTextFromPages({recognised}), OcrPageText(recognised), QrCodeTexts(DetectQrCodes({image}))};
}

} // namespace

TEST(DocumentTemplateEndToEndTest, ScannedInvoiceGivesItsKsefNumberAndTeachesTheSuppliersTemplate)
{
    const TRecognisedPage first = RecognisedInvoice(QStringLiteral("FV/12/2026"), QStringLiteral("20261215"), QStringLiteral("1 230,00"));
    const TOcrKsefCode code = DetectKsefCode(first.Text, first.QrTexts);
    EXPECT_EQ(code.KsefNumber, KsefNumberFor(QStringLiteral("20261215"))) << first.Text.toStdString();
    // The link is only worth reading when this flag is set, so the test stops here otherwise.
    ASSERT_TRUE(code.HasInvoiceLink) << first.QrTexts.join(u'|').toStdString();
    EXPECT_EQ(code.InvoiceLink.Source, TOcrKsefSource::oksQrCode);
    EXPECT_EQ(code.InvoiceLink.SellerNip, SellerNip);
    EXPECT_TRUE(code.Description.contains(QStringLiteral("Faktura ze środowiska testowego KSeF - bez mocy prawnej.")));

    // The description as a user would have saved it. Learning looks for these values on the page,
    // so they have to agree with what was painted: 1230 with 1 230,00 and the date with
    // 15.12.2026.
    TArchiveDocument saved;
    saved.Id = 1;
    saved.Kind = TDocumentKind::dkPurchaseInvoice;
    saved.Number = QStringLiteral("FV/12/2026");
    saved.DocumentDate = DateTimeFromQDate(QDate(2026, 12, 15));
    saved.ContractorNip = SellerNip;
    saved.ContractorName = QStringLiteral("Hurtownia Papieru Sp. z o.o.");
    saved.GrossAmount = Currency::FromInt(1230);
    saved.HasAmount = true;
    TDocumentRecognition recognition;
    recognition.Layout = first.Layout;
    TDocumentTemplate learned;
    TDocumentTemplateLearnResult result;
    // The empty template stands for a supplier that has none yet.
    ASSERT_TRUE(LearnSupplierTemplate(saved, recognition, {}, TDocumentTemplate(), learned, result)) << result.Reason.toStdString();
    EXPECT_TRUE(learned.FieldSet().Contains(TDocumentProposalField::dpfDate)) << result.Message().toStdString();
    EXPECT_TRUE(learned.FieldSet().Contains(TDocumentProposalField::dpfAmount)) << result.Message().toStdString();

    // The supplier's next invoice: its template is found from the text and reads the new date and amount.
    const TRecognisedPage next = RecognisedInvoice(QStringLiteral("FV/13/2026"), QStringLiteral("20261216"), QStringLiteral("2 460,00"));
    const TDocumentProposal generic = ProposeDocumentFields(next.Text, OwnNip);
    TDocumentTemplate found;
    // The supplier has to be recognised from the page itself, which prints the seller's NIP with
    // dashes while the template holds it without them.
    ASSERT_TRUE(FindTemplateForDocument({learned}, next.Text, OwnNip, QString(), generic, found)) << next.Text.toStdString();
    EXPECT_EQ(found.Nip, SellerNip);
    // Starts from an empty proposal instead of the generic one, so the fields checked below cannot
    // have been filled by the generic reading.
    const TDocumentProposal proposal = ProposeWithTemplate(found, next.Layout, TDocumentProposal());
    EXPECT_TRUE(proposal.TemplateFields.Contains(TDocumentProposalField::dpfDate));
    EXPECT_EQ(proposal.DocumentDate, DateTimeFromQDate(QDate(2026, 12, 16)));
    EXPECT_TRUE(proposal.TemplateFields.Contains(TDocumentProposalField::dpfAmount));
    // Date and amount both differ from the first invoice, so a template that merely repeated its
    // remembered values would fail here.
    EXPECT_EQ(proposal.GrossAmount, Currency::FromInt(2460));
    EXPECT_EQ(proposal.CurrencyCode, QStringLiteral("PLN"));
}
