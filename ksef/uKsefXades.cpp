/*
 * Builds the authentication request and its enveloped signature by joining strings, without
 * parsing or reformatting any XML. AuthTokenRequestContent writes the inner elements, which the
 * unsigned functions wrap in a root. SignedAuthTokenRequest digests the unsigned root, has
 * XadesEnvelopedSignatureElement make the signature, and writes the root again with the signature
 * as last child. Parts that are digested or signed apart from their place in the document are
 * written twice, once with the namespace declarations canonicalization would add and once without,
 * and both writings must stay identical otherwise.
 */
#include "ksef/uKsefXades.h"

#include "platform/xml/Xml.h"

#include "ksef/uKsefWinCrypt.h"

#include <initializer_list>
#include <utility>

namespace {

using TXadesAttributes = std::initializer_list<std::pair<const char*, QString>>;

// One element in canonical form: attributes in the order given, content as written, always an end tag.
QString XadesElement(const char* AName, TXadesAttributes AAttributes, const QString& AContent)
{
    // Names, values and content go in unescaped, so callers pass text through XadesEscapeText
    // first. Nothing is sorted either: attributes must be given in canonical order, namespace
    // declarations before the rest.
    QString out = QLatin1Char('<') + QLatin1String(AName);
    for (const auto& [name, value] : AAttributes)
        out += QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
    return out + QLatin1Char('>') + AContent + QStringLiteral("</") + QLatin1String(AName) + QLatin1Char('>');
}

QString XadesElement(const char* AName, const QString& AContent)
{
    return XadesElement(AName, {}, AContent);
}

QString XadesDigest(const QString& AText)
{
    // The digest covers UTF-8 bytes, so the finished document has to be sent in UTF-8, as its
    // declaration says, for a verifier to get the same value.
    return KsefBase64Encode(KsefSha256(AText.toUtf8()));
}

// Canonical form has no XML declaration, so this is put in front only after digesting and signing,
// and never enters a digest.
const QString kXadesDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");

} // namespace

QString KsefSubjectIdentifierTypeText(TKsefSubjectIdentifierType AType)
{
    switch (AType) {
    case TKsefSubjectIdentifierType::ksiCertificateSubject: return QStringLiteral("certificateSubject");
    case TKsefSubjectIdentifierType::ksiCertificateFingerprint: return QStringLiteral("certificateFingerprint");
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    throw EKsefXades(QStringLiteral("Nieznany sposób identyfikacji podmiotu: %1.").arg(static_cast<int>(AType)));
}

QString XadesEscapeText(const QString& AText) { return KsefXmlEscape(AText); }

QString KsefXmlEscape(const QString& AText)
{
    // A raw carriage return would be read by an XML parser as a line feed, and the verifier's
    // digest would then differ from ours.
    return XmlEscaped(AText, xefCarriageReturn);
}

// The "Z" is appended without any conversion, so ADateTime must already be UTC. Milliseconds are
// cut, not rounded: 09:05:07.900 gives "09:05:07Z".
QString XadesTime(TDateTime ADateTime)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(ADateTime, y, mo, d);
    DecodeTime(ADateTime, h, mi, s, ms);
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(mo, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(mi, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

QString AuthTokenRequestContent(const QString& AChallenge, const TKsefContextIdentifier& AContext, TKsefSubjectIdentifierType ASubjectType)
{
    if (AChallenge.trimmed().isEmpty())
        throw EKsefXades(QStringLiteral("Brak wyzwania (challenge) do dokumentu uwierzytelnienia."));
    if (AContext.IsEmpty())
        throw EKsefXades(QStringLiteral("Brak identyfikatora podmiotu (NIP) do dokumentu uwierzytelnienia."));
    // The kind of identifier becomes the element's name. The bytes are held in a variable because
    // XadesElement takes a bare pointer into them.
    const QByteArray kind = KsefContextKindText(AContext.Kind).toLatin1();
    return XadesElement("Challenge", XadesEscapeText(AChallenge.trimmed())) +
           XadesElement("ContextIdentifier", XadesElement(kind.constData(), XadesEscapeText(AContext.Value.trimmed()))) +
           XadesElement("SubjectIdentifierType", KsefSubjectIdentifierTypeText(ASubjectType));
}

QString AuthTokenRequestXml(const QString& AChallenge, const TKsefContextIdentifier& AContext, TKsefSubjectIdentifierType ASubjectType)
{
    // The namespace is the default one, so the unprefixed child elements inherit it and need no
    // declaration of their own.
    return XadesElement("AuthTokenRequest", {{"xmlns", QLatin1String(KsefAuthRequestNamespace)}},
                        AuthTokenRequestContent(AChallenge, AContext, ASubjectType));
}

QString AuthTokenRequestDocument(const QString& AChallenge, const TKsefContextIdentifier& AContext,
                                 TKsefSubjectIdentifierType ASubjectType)
{
    return kXadesDeclaration + AuthTokenRequestXml(AChallenge, AContext, ASubjectType);
}

// With AWithNamespaces the result is the canonical form of the element taken alone, used only for
// its digest. Without it the result is the text embedded in the signature, where ds:Signature and
// xades:QualifyingProperties already declare both prefixes. Exclusive canonicalization turns the
// second into the first, so a change to one must be made to the other.
QString XadesSignedProperties(const TKsefCertificateInfo& ACertificate, TDateTime ASigningTime, bool AWithNamespaces)
{
    const QString ds = QLatin1String(XadesDsNamespace);
    // Each ds element declares ds in the canonical form: no ds element is its ancestor there.
    const auto dsElement = [&](const char* AName, std::initializer_list<std::pair<const char*, QString>> AOther, const QString& AContent) {
        if (!AWithNamespaces)
            return XadesElement(AName, AOther, AContent);
        // The xmlns:ds declaration goes ahead of the Algorithm attribute, since canonical form
        // puts namespaces first.
        QString out = QLatin1Char('<') + QLatin1String(AName) + QStringLiteral(" xmlns:ds=\"") + ds + QLatin1Char('"');
        for (const auto& [name, value] : AOther)
            out += QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
        return out + QLatin1Char('>') + AContent + QStringLiteral("</") + QLatin1String(AName) + QLatin1Char('>');
    };
    // This digest ties the signature to one certificate: ds:KeyInfo carries the certificate but is
    // covered by neither reference.
    const QString certDigest =
        XadesElement("xades:CertDigest", dsElement("ds:DigestMethod", {{"Algorithm", QLatin1String(XadesSha256)}}, QString()) +
                                             dsElement("ds:DigestValue", {}, KsefBase64Encode(KsefSha256(ACertificate.Der))));
    const QString issuerSerial =
        XadesElement("xades:IssuerSerial", dsElement("ds:X509IssuerName", {}, XadesEscapeText(ACertificate.Issuer)) +
                                               dsElement("ds:X509SerialNumber", {}, ACertificate.SerialNumber));
    const QString properties = XadesElement(
        "xades:SignedSignatureProperties",
        XadesElement("xades:SigningTime", XadesTime(ASigningTime)) +
            XadesElement("xades:SigningCertificate", XadesElement("xades:Cert", certDigest + issuerSerial)));
    if (AWithNamespaces)
        return XadesElement("xades:SignedProperties", {{"xmlns:xades", QLatin1String(XadesNamespace)}, {"Id", QStringLiteral("SignedProperties")}},
                            properties);
    return XadesElement("xades:SignedProperties", {{"Id", QStringLiteral("SignedProperties")}}, properties);
}

QString SignedAuthTokenRequest(const QString& AChallenge, const TKsefContextIdentifier& AContext, TKsefSubjectIdentifierType ASubjectType,
                               const IKsefSignerPtr& ASigner, TDateTime ASigningTime)
{
    if (!ASigner)
        throw EArgumentNilException(QStringLiteral("Podpis dokumentu uwierzytelnienia wymaga certyfikatu z kluczem prywatnym."));
    // Read once, so that the signature method, the certificate digest and the embedded certificate
    // all describe the same certificate.
    const TKsefCertificateInfo certificate = ASigner->Certificate();
    QString method;
    switch (certificate.KeyAlgorithm) {
    case TKsefKeyAlgorithm::kkaRsa: method = QLatin1String(XadesRsaSha256); break;
    case TKsefKeyAlgorithm::kkaEcdsa: method = QLatin1String(XadesEcdsaSha256); break;
    case TKsefKeyAlgorithm::kkaUnknown: throw EKsefXades(QStringLiteral("Certyfikat musi mieć klucz RSA lub ECDSA."));
    }
    const QString content = AuthTokenRequestContent(AChallenge, AContext, ASubjectType);
    const QString requestNamespace = QLatin1String(KsefAuthRequestNamespace);
    // This is what a verifier is left with once the enveloped-signature transform has removed
    // ds:Signature. The final document must therefore repeat content exactly, with nothing added
    // around the signature, not even a line break.
    const QString request = XadesElement("AuthTokenRequest", {{"xmlns", requestNamespace}}, content);
    const QString signature = XadesEnvelopedSignatureElement(request, certificate, method, ASigner, ASigningTime);
    return kXadesDeclaration + XadesElement("AuthTokenRequest", {{"xmlns", requestNamespace}}, content + signature);
}

QString XadesEnvelopedSignatureElement(const QString& ACanonicalDocument, const TKsefCertificateInfo& ACertificate, const QString& AMethod,
                                const IKsefSignerPtr& ASigner, TDateTime ASigningTime)
{
    const QString documentDigest = XadesDigest(ACanonicalDocument);
    // ASigningTime is passed unchanged here and to the embedded copy below; reading the clock
    // twice could give two different texts and a digest that does not match.
    const QString propertiesDigest = XadesDigest(XadesSignedProperties(ACertificate, ASigningTime, true));
    const QString c14n = QLatin1String(XadesExcC14n);
    const QString sha256 = QLatin1String(XadesSha256);
    // The empty URI refers to the whole document. Its transforms run in the order written: the
    // signature is removed first, then the rest is canonicalized, which gives ACanonicalDocument.
    // The second reference finds the signed properties by their Id.
    const QString signedInfoContent =
        XadesElement("ds:CanonicalizationMethod", {{"Algorithm", c14n}}, QString()) +
        XadesElement("ds:SignatureMethod", {{"Algorithm", AMethod}}, QString()) +
        XadesElement("ds:Reference", {{"URI", QString()}},
                     XadesElement("ds:Transforms", XadesElement("ds:Transform", {{"Algorithm", QLatin1String(XadesEnvelopedSignature)}}, QString()) +
                                                       XadesElement("ds:Transform", {{"Algorithm", c14n}}, QString())) +
                         XadesElement("ds:DigestMethod", {{"Algorithm", sha256}}, QString()) + XadesElement("ds:DigestValue", documentDigest)) +
        XadesElement("ds:Reference", {{"Type", QLatin1String(XadesSignedPropertiesType)}, {"URI", QStringLiteral("#SignedProperties")}},
                     XadesElement("ds:Transforms", XadesElement("ds:Transform", {{"Algorithm", c14n}}, QString())) +
                         XadesElement("ds:DigestMethod", {{"Algorithm", sha256}}, QString()) + XadesElement("ds:DigestValue", propertiesDigest));
    // Taken alone, ds:SignedInfo has to declare ds itself; inside the document it inherits the
    // prefix from ds:Signature. The signature is made over this form, while the embedded one below
    // omits the declaration.
    const QString canonicalSignedInfo =
        XadesElement("ds:SignedInfo", {{"xmlns:ds", QLatin1String(XadesDsNamespace)}}, signedInfoContent);
    // The signer receives the whole text, not its digest. Both reference digests must be in it by
    // now, as any later change would invalidate the signature.
    const QString signatureValue = KsefBase64Encode(ASigner->SignSha256(canonicalSignedInfo.toUtf8()));
    return XadesElement(
        "ds:Signature", {{"xmlns:ds", QLatin1String(XadesDsNamespace)}, {"Id", QStringLiteral("Signature")}},
        XadesElement("ds:SignedInfo", signedInfoContent) + XadesElement("ds:SignatureValue", signatureValue) +
            XadesElement("ds:KeyInfo", XadesElement("ds:X509Data", XadesElement("ds:X509Certificate", KsefBase64Encode(ACertificate.Der)))) +
            XadesElement("ds:Object", XadesElement("xades:QualifyingProperties",
                                                   {{"xmlns:xades", QLatin1String(XadesNamespace)}, {"Target", QStringLiteral("#Signature")}},
                                                   XadesSignedProperties(ACertificate, ASigningTime, false))));
}
