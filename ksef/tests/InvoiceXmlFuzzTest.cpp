/*
 * Damages a sample invoice in two ways, with misplaced CDATA ends and with seeded mutations, and
 * passes the results to TInvoiceXml::Parse. The first kind must be refused with an exact reason;
 * the second may be read or refused.
 */
#include "ksef/tests/InvoiceXmlTestSupport.h"
#include "ksef/uInvoiceXml.h"
#include "platform/testing/FileFuzz.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

// A received FA(3) file with a hundred and more misplaced "]]>" is refused with the parser's reason.
TEST(InvoiceXmlFuzz, MisplacedCdataEndsAreRefused)
{
    for (const QByteArray& file : MisplacedCdataEndCases(Fa3TestData("FA_3_Przyklad_1.xml").toUtf8())) {
        const QString message = MessageOf<EInvoiceXml>([&] { TInvoiceXml::Parse(QString::fromUtf8(file)); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Nieprawidłowy plik XML (wiersz "))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("Tekst zawiera niedozwolony ciąg ]]>."))) << message.toStdString();
    }
}

TEST(InvoiceXmlFuzz, Seed3Mutations3000OfAnInvoiceAreReadOrRefused)
{
    const QString valid = Fa3TestData("FA_3_Przyklad_1.xml");
    const TFuzzTally tally = RunFileFuzz("FA(3)", valid.toUtf8(), 3, 3000, [](const QByteArray& AData) {
        const TInvoice invoice = TInvoiceXml::Parse(QString::fromUtf8(AData));
        (void)invoice;
    });
    // Both outcomes must occur: without refusals the mutations would be too mild, without readings
    // too destructive to exercise the reader.
    EXPECT_GT(tally.Refused, 0);
    EXPECT_GT(tally.Read, 0);
}
