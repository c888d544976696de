/*
 * Tests the signed KSeF authentication request by building it with self-signed test certificates
 * and checking the result with outside tools. The helpers cut pieces out of the XML text and
 * supply a signer with a default certificate. The first test signs a request per key type, has the
 * signature verified, and recomputes both digests from the canonical form that libxml2 gives, so
 * an error shared by writer and signer would still show. The second test fixes exact texts:
 * escaping, time format, request document, namespace declarations and the Polish error messages.
 */
#include "KsefApiTestSupport.h"
#include "ksef/testing/KsefXmlSignatureCheck.h"
#include "ksef/uKsefWinCrypt.h"
#include "ksef/uKsefXades.h"
#include "platform/testing/MessageOf.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The first test later alters the part 20F5EE4000 of this value to break the signature, so that
// part must stay in it.
const QString kChallenge = QStringLiteral("20250625-CR-20F5EE4000-DA48AE4124-46");

// Gives the text between the occurrence number ANth of AOpen, counted from 0, and the next AClose,
// or a null string when there are too few occurrences. Between("<a>x</a><a>y</a>", "<a>", "<", 1)
// finds the openings at 0 and 8, steps to 11 and returns "y".
QString Between(const QString& AText, const QString& AOpen, const QString& AClose, int ANth = 0)
{
    // Starting at -1 makes the first search begin at position 0; later ones begin one past the
    // last match.
    qsizetype at = -1;
    for (int i = 0; i <= ANth; ++i) {
        at = AText.indexOf(AOpen, at + 1);
        if (at < 0)
            return {};
    }
    at += AOpen.size();
    return AText.mid(at, AText.indexOf(AClose, at) - at);
}

// A signer whose certificate claims a key of no known kind.
class TUnknownKeySigner : public IKsefSigner {
public:
    // Set when signing is reached, so the test can tell a refusal made before signing from one
    // made after it.
    bool Signed = false;
    TKsefCertificateInfo Certificate() override { return {}; }
    QByteArray SignSha256(const QByteArray&) override
    {
        Signed = true;
        return {};
    }
};

} // namespace

// Signs the same request with an RSA and an ECDSA key and checks signature, layout and both
// digests for each.
TEST(KsefXades, SignedRequestVerifiesWithXmlSecAndMatchesCanonicalForms)
{
    const TKsefContextIdentifier context = TKsefContextIdentifier::FromNip(QStringLiteral("5265877635"));
    // A fixed time, because the expected SigningTime text further down is written out to the
    // second.
    const TDateTime time = EncodeDateTime(2026, 3, 5, 14, 7, 9, 0);
    for (const TKsefKeyAlgorithm algorithm : {TKsefKeyAlgorithm::kkaRsa, TKsefKeyAlgorithm::kkaEcdsa}) {
        // The name holds &, < and >, characters that XML text has to escape.
        const IKsefSignerPtr signer = TKsefSelfSignedSigner::CreateSeal(QStringLiteral("5265877635"), QStringLiteral("Firma & Syn <Test>"), algorithm);
        // The spaces around the challenge must not reach the document: the texts compared below
        // hold the trimmed value.
        const QString xml = SignedAuthTokenRequest(QStringLiteral("  ") + kChallenge + QStringLiteral(" "), context,
                                                   TKsefSubjectIdentifierType::ksiCertificateSubject, signer, time);
        const QByteArray bytes = xml.toUtf8();
        QString reason;
        EXPECT_TRUE(KsefXmlSignatureVerifies(bytes, &reason)) << reason.toStdString();
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><AuthTokenRequest xmlns=\"http://ksef.mf.gov.pl/auth/token/2.0\">"
                                                  "<Challenge>") + kChallenge + QStringLiteral("</Challenge><ContextIdentifier><Nip>5265877635</Nip>")));
        EXPECT_TRUE(xml.contains(algorithm == TKsefKeyAlgorithm::kkaRsa ? QLatin1String(XadesRsaSha256) : QLatin1String(XadesEcdsaSha256)));
        // The signature is the last child of the request, inside the element it signs.
        EXPECT_TRUE(xml.endsWith(QStringLiteral("</ds:Object></ds:Signature></AuthTokenRequest>")));

        // The document digest is SHA-256 of libxml2's exclusive canonical form without the signature; that form is
        // the unsigned request element exactly.
        const QByteArray canonical = KsefXmlExclusiveC14n(bytes);
        EXPECT_EQ(QString::fromUtf8(canonical), AuthTokenRequestXml(kChallenge, context, TKsefSubjectIdentifierType::ksiCertificateSubject));
        // Base64 has no "<" in it, so the next "<" ends the value. The first DigestValue belongs
        // to the document, the one at index 1 to the signed properties.
        EXPECT_EQ(Between(xml, QStringLiteral("<ds:DigestValue>"), QStringLiteral("<")), KsefBase64Encode(KsefSha256(canonical)));
        // The signed properties digest covers libxml2's canonical form of the embedded element.
        const QByteArray properties = KsefXmlExclusiveC14n(bytes, QStringLiteral("SignedProperties"));
        EXPECT_EQ(QString::fromUtf8(properties), XadesSignedProperties(signer->Certificate(), time, true));
        EXPECT_EQ(Between(xml, QStringLiteral("<ds:DigestValue>"), QStringLiteral("<"), 1), KsefBase64Encode(KsefSha256(properties)));
        EXPECT_TRUE(xml.contains(QStringLiteral("<xades:SigningTime>2026-03-05T14:07:09Z</xades:SigningTime>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("<ds:X509SerialNumber>") + signer->Certificate().SerialNumber + QStringLiteral("</ds:X509SerialNumber>")));

        // Another signing time: another signature, the same document digest.
        const QString later = SignedAuthTokenRequest(kChallenge, context, TKsefSubjectIdentifierType::ksiCertificateSubject, signer, time + 1.0 / 24);
        EXPECT_TRUE(KsefXmlSignatureVerifies(later.toUtf8()));
        EXPECT_EQ(Between(later, QStringLiteral("<ds:DigestValue>"), QStringLiteral("<")), Between(xml, QStringLiteral("<ds:DigestValue>"), QStringLiteral("<")));
        EXPECT_NE(Between(later, QStringLiteral("<ds:DigestValue>"), QStringLiteral("<"), 1),
                  Between(xml, QStringLiteral("<ds:DigestValue>"), QStringLiteral("<"), 1));
        EXPECT_NE(Between(later, QStringLiteral("<ds:SignatureValue>"), QStringLiteral("<")),
                  Between(xml, QStringLiteral("<ds:SignatureValue>"), QStringLiteral("<")));

        // A changed challenge no longer verifies.
        QByteArray tampered = bytes;
        // One changed digit keeps the XML well formed and the same length, so the refusal comes
        // from the signature check and not from the parser.
        tampered.replace("20F5EE4000", "20F5EE4001");
        EXPECT_FALSE(KsefXmlSignatureVerifies(tampered));
    }
}

// Checks the building blocks one by one with exact expected texts, then the refusals of incomplete
// input.
TEST(KsefXades, EscapingAndTheRequestParts)
{
    // In canonical text only &, <, > and the carriage return are replaced; quotes, tab and line
    // feed stay as they are.
    EXPECT_EQ(XadesEscapeText(QStringLiteral("a&b<c>d\re\"f'g\th\ni")), QStringLiteral("a&amp;b&lt;c&gt;d&#xD;e\"f'g\th\ni"));
    EXPECT_EQ(KsefXmlEscape(QStringLiteral("Jan & <Syn>\r")), QStringLiteral("Jan &amp; &lt;Syn&gt;&#xD;"));
    // Milliseconds are cut off, not rounded: 9.999 s stays 09.
    EXPECT_EQ(XadesTime(EncodeDateTime(2026, 3, 5, 14, 7, 9, 999)), QStringLiteral("2026-03-05T14:07:09Z"));

    TKsefContextIdentifier context;
    context.Kind = TKsefContextKind::kckNipVatUe;
    context.Value = QStringLiteral(" 5265877635-DE123 ");
    EXPECT_EQ(AuthTokenRequestDocument(QStringLiteral("A&B"), context, TKsefSubjectIdentifierType::ksiCertificateFingerprint),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><AuthTokenRequest xmlns=\"http://ksef.mf.gov.pl/auth/token/2.0\">"
                             "<Challenge>A&amp;B</Challenge><ContextIdentifier><NipVatUe>5265877635-DE123</NipVatUe></ContextIdentifier>"
                             "<SubjectIdentifierType>certificateFingerprint</SubjectIdentifierType></AuthTokenRequest>"));
    const IKsefSignerPtr signer =
        TKsefSelfSignedSigner::CreateSeal(QStringLiteral("1"), QStringLiteral("F"), TKsefKeyAlgorithm::kkaEcdsa);
    const QString signedXml = SignedAuthTokenRequest(QStringLiteral("C&D"), context, TKsefSubjectIdentifierType::ksiCertificateSubject, signer, 46000);
    EXPECT_TRUE(signedXml.contains(QStringLiteral("<Challenge>C&amp;D</Challenge>")));
    EXPECT_TRUE(KsefXmlSignatureVerifies(signedXml.toUtf8()));

    // A copy with an issuer holding quotes and &. The signer is not asked to sign it; only the
    // text of the properties is built from it.
    TKsefCertificateInfo certificate = signer->Certificate();
    certificate.Issuer = QStringLiteral("CN=\"A \"\"&\"\" B\"");
    const QString canonical = XadesSignedProperties(certificate, 46000, true);
    // Exclusive canonical form declares a prefix where it first comes into use. The outer element
    // covers xades once, while four ds elements have no ds ancestor and repeat the declaration.
    EXPECT_EQ(canonical.count(QStringLiteral("xmlns:xades=")), 1);
    EXPECT_EQ(canonical.count(QStringLiteral("xmlns:ds=")), 4);
    EXPECT_TRUE(canonical.contains(QStringLiteral("<ds:X509IssuerName xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">CN=\"A \"\"&amp;\"\" B\"</ds:X509IssuerName>")));
    // With false the text has no declarations, so it can stand only inside elements that declare
    // both prefixes.
    EXPECT_FALSE(XadesSignedProperties(certificate, 46000, false).contains(QStringLiteral("xmlns")));

    const TKsefContextIdentifier nip = TKsefContextIdentifier::FromNip(QStringLiteral("5265877635"));
    const auto subject = TKsefSubjectIdentifierType::ksiCertificateSubject;
    // A challenge of spaces alone counts as missing.
    EXPECT_EQ(MessageOf([&] { AuthTokenRequestXml(QStringLiteral("  "), nip, subject); }),
              QStringLiteral("Brak wyzwania (challenge) do dokumentu uwierzytelnienia."));
    EXPECT_EQ(MessageOf([&] { AuthTokenRequestXml(kChallenge, TKsefContextIdentifier(), subject); }),
              QStringLiteral("Brak identyfikatora podmiotu (NIP) do dokumentu uwierzytelnienia."));
    EXPECT_EQ(MessageOf([&] { SignedAuthTokenRequest(kChallenge, nip, subject, nullptr, 46000); }),
              QStringLiteral("Podpis dokumentu uwierzytelnienia wymaga certyfikatu z kluczem prywatnym."));
    // Held by its own type, not as IKsefSignerPtr, so that Signed can be read after the call.
    const auto unknown = std::make_shared<TUnknownKeySigner>();
    EXPECT_EQ(MessageOf([&] { SignedAuthTokenRequest(kChallenge, nip, subject, unknown, 46000); }),
              QStringLiteral("Certyfikat musi mieć klucz RSA lub ECDSA."));
    EXPECT_FALSE(unknown->Signed);
}
