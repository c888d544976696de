/*
 * Feeds damaged copies of two gateway answers, a JPK receipt and an e-Deklaracje SOAP envelope, to
 * the code that judges, parses and renders them. Each test first proves that the undamaged text is
 * accepted, then tries the misplaced "]]>" cases, then runs 2000 mutations. The first step is
 * needed because a sample that was unreadable from the start would be refused in the second step
 * as well. The counts at the end show that the mutations reached both outcomes.
 */
#include "efiling/uEDeclarationGateway.h"
#include "efiling/uKrLinkSubmission.h"
#include "efiling/uXmlVisualization.h"
#include "platform/testing/FileFuzz.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// The reference number must stay equal to the one in JpkReceiptsAreJudgedWithoutACrash, and the
// page test looks for its first twelve characters in the HTML.
const QString GatewayFuzzJpkUpo = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Potwierdzenie xmlns=\"http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/UPO/\">"
    "<NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</NazwaPodmiotuPrzyjmujacego>"
    "<NumerReferencyjny>a1b2c3d4e5f60718293a4b5c6d7e8f90</NumerReferencyjny>"
    "<SkrotZlozonejStruktury>Y2FmZQ==</SkrotZlozonejStruktury><DataWplyniecia>2026-04-30T10:00:00</DataWplyniecia></Potwierdzenie>");

// The receipt inside upo is escaped, so to the XML reader it is plain text and not child elements
// of the envelope.
const QString GatewayFuzzStatusAnswer = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soapenv:Body><ns:requestUPOResponse xmlns:ns=\"https://bramka.e-deklaracje.mf.gov.pl/xsd\"><upo>&lt;Potwierdzenie&gt;"
    "&lt;NumerReferencyjny&gt;R1&lt;/NumerReferencyjny&gt;&lt;/Potwierdzenie&gt;</upo><status>200</status>"
    "<statusOpis>Przetwarzanie dokumentu zakończone poprawnie, pobierz UPO</statusOpis></ns:requestUPOResponse>"
    "</soapenv:Body></soapenv:Envelope>");

} // namespace

// The JPK gateway's receipt and the e-Deklaracje answers are outside input: a hundred and more misplaced
// "]]>" and mutations of real ones are judged or refused with the gateway's message, never a crash.
TEST(GatewayAnswersFuzz, JpkReceiptsAreJudgedWithoutACrash)
{
    const QString reference = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90");
    ASSERT_TRUE(IsJpkUpoOf(GatewayFuzzJpkUpo, reference));
    for (const QByteArray& file : MisplacedCdataEndCases(GatewayFuzzJpkUpo.toUtf8()))
        EXPECT_FALSE(IsJpkUpoOf(QString::fromUtf8(file), reference));
    // A count of 0 would mean that no mutation left a matching receipt, and 2000 that none was
    // ever turned down; either way one branch would have gone untested.
    int matched = 0;
    RunFileFuzz("UPO JPK", GatewayFuzzJpkUpo.toUtf8(), 11, 2000,
                [&](const QByteArray& AData) { matched += IsJpkUpoOf(QString::fromUtf8(AData), reference) ? 1 : 0; });
    EXPECT_GT(matched, 0);
    EXPECT_LT(matched, 2000);
}

TEST(GatewayAnswersFuzz, EDeclarationAnswersAreReadOrRefused)
{
    ASSERT_EQ(TEDeclarationGateway::ParseResponse(GatewayFuzzStatusAnswer).Status, 200);
    for (const QByteArray& file : MisplacedCdataEndCases(GatewayFuzzStatusAnswer.toUtf8()))
        EXPECT_EQ(MessageOf<EEDeclarationError>([&] { TEDeclarationGateway::ParseResponse(QString::fromUtf8(file)); }),
                  QStringLiteral("Nieczytelna odpowiedź bramki e-Deklaracje (to nie jest poprawny dokument XML)."));
    // No field is checked, because a mutation may alter the status or the description and still
    // leave readable XML.
    const TFuzzTally tally = RunFileFuzz("odpowiedź e-Deklaracji", GatewayFuzzStatusAnswer.toUtf8(), 13, 2000, [](const QByteArray& AData) {
        const TEDeclarationResult r = TEDeclarationGateway::ParseResponse(QString::fromUtf8(AData));
        (void)r;
    });
    EXPECT_GT(tally.Refused, 0);
    EXPECT_GT(tally.Read, 0);
}

// A receipt shown as a page is read the same way: its text, malformed or mutated, is shown or refused.
TEST(GatewayAnswersFuzz, ReceiptPagesAreShownOrRefused)
{
    ASSERT_TRUE(TXmlVisualization::UpoToHtml(GatewayFuzzJpkUpo, QStringLiteral("JPK_V7M")).contains(QStringLiteral("a1b2c3d4e5f6")));
    // Unlike ParseResponse, which gives one fixed sentence, this message carries the reason the
    // text is not valid XML.
    for (const QByteArray& file : MisplacedCdataEndCases(GatewayFuzzJpkUpo.toUtf8()))
        EXPECT_EQ(MessageOf<EXmlVisualizationError>([&] { TXmlVisualization::UpoToHtml(QString::fromUtf8(file), QString()); }),
                  QStringLiteral("UPO nie jest poprawnym XML: Tekst zawiera niedozwolony ciąg ]]>."));
    const TFuzzTally tally = RunFileFuzz("strona UPO", GatewayFuzzJpkUpo.toUtf8(), 37, 2000, [](const QByteArray& AData) {
        const QString html = TXmlVisualization::UpoToHtml(QString::fromUtf8(AData), QStringLiteral("JPK_V7M"));
        (void)html;
    });
    EXPECT_GT(tally.Refused, 0);
    EXPECT_GT(tally.Read, 0);
}
