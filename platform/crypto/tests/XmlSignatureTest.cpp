#include "platform/crypto/XmlSignature.h"

#include <gtest/gtest.h>
#include <libxml/parserInternals.h>

namespace {

xmlParserInputPtr XmlSignatureTestLoader(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

} // namespace

// The entity loader is process-wide: starting xmlsec1 for the first check must leave the one in place.
TEST(XmlSignatureTest, TheFirstCheckLeavesTheProcesssEntityLoaderInPlace)
{
    const xmlExternalEntityLoader saved = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(XmlSignatureTestLoader);
    const TXmlSignatureCheck check = CheckXmlSignature("<Dokument/>");
    EXPECT_FALSE(check.Signed);
    EXPECT_EQ(xmlGetExternalEntityLoader(), &XmlSignatureTestLoader);
    xmlSetExternalEntityLoader(saved);
}

// What is not a signature to check says why; digests and values of real signatures are checked where the
// program signs and reads them (KSeF receipts, JPK metadata).
TEST(XmlSignatureTest, DocumentsWithoutACheckableSignatureSayWhy)
{
    const QByteArray ds = "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"";
    struct TCase {
        const char* Name;
        QByteArray Xml;
        bool Signed;
        const char* Reason;
    };
    const TCase cases[] = {
        {"not XML", "<a><b></a>", false, "dokument nie jest poprawnym XML"},
        {"a DOCTYPE", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false, "dokument nie jest poprawnym XML"},
        {"no signature", "<a><Signature/></a>", false, "dokument nie ma podpisu"},
        {"no certificate", "<a><ds:Signature " + ds + "><ds:SignedInfo/><ds:SignatureValue>AA==</ds:SignatureValue></ds:Signature></a>", true,
         "podpis nie zawiera certyfikatu podpisującego"},
        {"a certificate that is none",
         "<a><ds:Signature " + ds + "><ds:SignedInfo/><ds:SignatureValue>AA==</ds:SignatureValue><ds:KeyInfo><ds:X509Data>"
         "<ds:X509Certificate>QUJD</ds:X509Certificate></ds:X509Data></ds:KeyInfo></ds:Signature></a>", true,
         "podpisu nie da się sprawdzić (nieznany algorytm, brak klucza lub podpisanej treści)"},
    };
    for (const TCase& c : cases) {
        const TXmlSignatureCheck check = CheckXmlSignature(c.Xml);
        EXPECT_EQ(check.Signed, c.Signed) << c.Name;
        EXPECT_FALSE(check.Verified) << c.Name;
        EXPECT_EQ(check.Reason, QString::fromUtf8(c.Reason)) << c.Name;
    }
}
