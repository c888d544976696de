/*
 * Submits declarations to the Polish e-Deklaracje gateway over SOAP and fetches their receipts
 * (UPO). A declaration either gets authorising data inserted as its last child or is placed inside
 * a XAdES signature; it then travels as Base64 in an envelope that Call posts through the
 * transport, and ParseResponse turns the answer into a status, a description, a reference number
 * and a receipt. Both submit methods insist on a reference number, and that number is what
 * RequestUpo later needs. The endpoint addresses are one setting shared by every gateway object
 * and read anew for each call.
 */
#include "efiling/uEDeclarationGateway.h"

#include "ksef/uKsefWinCrypt.h"
#include "ksef/uKsefXades.h"
#include "platform/net/GatewayTransport.h"
#include "platform/rtl/Format.h"
#include "platform/xml/Xml.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// Built during static initialisation, so the defaults must not depend on globals of other
// translation units; they are made of literals alone.
TGatewaySetting<TEDeclarationEndpoints> GEDeclarationEndpoints(DefaultEDeclarationEndpoints());
// The limits come from the transport class, and ParseResponse uses the same MaxReplyBytes as its
// parsing bound, so a change there moves both.
const TGatewayTransport GEDeclarationExchange(QStringLiteral("bramką e-Deklaracje Ministerstwa Finansów"),
                                 {TEDeclarationHttpTransport::ConnectTimeoutMs, TEDeclarationHttpTransport::ResponseTimeoutMs, TEDeclarationHttpTransport::MaxReplyBytes});

const QString kEDeclarationSoapNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

QString EDeclarationNoRootMessage() { return QStringLiteral("Dokument nie zawiera elementu głównego XML."); }

// The bytes encoded are always UTF-8, so an XML declaration inside AText has to name UTF-8 or
// nothing to agree with them.
QString EDeclarationBase64(const QString& AText) { return KsefBase64Encode(AText.toUtf8()); }

// Turns the XML layer's exceptions into EEDeclarationError, so callers that parse a declaration
// handle one error type. The parse-error handler stands first because it alone looks at the
// reason.
TXmlDocument EDeclarationParse(const QByteArray& AData)
{
    try {
        return TXmlDocument::Parse(AData);
    } catch (const EXmlParseError& e) {
        // A declaration is refused for its DOCTYPE in so many words, not as if it had no element.
        if (e.Reason() == XmlDoctypeRefusal())
            throw EEDeclarationError(XmlDoctypeRefusal());
        throw EEDeclarationError(EDeclarationNoRootMessage());
    } catch (const EXmlError&) {
        throw EEDeclarationError(EDeclarationNoRootMessage());
    }
}

// XPath matches by namespace URI, so the ds and xades prefixes are bound here before the
// expression is evaluated. The result is the first match.
TXmlNode EDeclarationFirst(const TXmlDocument& ADocument, const QString& AExpression)
{
    TXmlXPath xpath(ADocument);
    xpath.RegisterNamespace(QStringLiteral("ds"), QLatin1String(XadesDsNamespace));
    xpath.RegisterNamespace(QStringLiteral("xades"), QLatin1String(XadesNamespace));
    return xpath.SelectFirst(ADocument.Root(), AExpression);
}

// The first element of that local name (any prefix) in document order at or below ANode; a null node when none.
TXmlNode EDeclarationFirstNamed(const TXmlDocument& ADocument, const TXmlNode& ANode, const QString& ALocalName)
{
    // Lets lookups be chained: a search below an element that was not found gives another null
    // node.
    if (ANode.IsNull())
        return TXmlNode();
    TXmlXPath xpath(ADocument);
    // The name goes into the expression as it stands, between apostrophes, so it must be a plain
    // XML name. The comparison is exact: a search for status finds ns2:status but passes over
    // statusOpis.
    return xpath.SelectFirst(ANode, QStringLiteral("descendant-or-self::*[local-name()='%1']").arg(ALocalName));
}

QString EDeclarationDigest(const QByteArray& ACanonical) { return KsefBase64Encode(KsefSha256(ACanonical)); }

bool IsProduction(TEDeclarationEnvironment AEnvironment) { return AEnvironment == TEDeclarationEnvironment::edeProduction; }

} // namespace

TEDeclarationEndpoints DefaultEDeclarationEndpoints()
{
    return {.ProductionHost = QStringLiteral("bramka.e-deklaracje.mf.gov.pl"),
            .TestHost = QStringLiteral("test-bramka.edeklaracje.gov.pl"),
            .Path = QStringLiteral("/uslugi/dokumenty"),
            .UrlOverride = {}};
}

QString EDeclarationEnvironmentCode(TEDeclarationEnvironment AEnvironment) { return GatewayEnvironmentCode(IsProduction(AEnvironment)); }

QString EDeclarationEnvironmentCaption(TEDeclarationEnvironment AEnvironment)
{
    return GatewayEnvironmentCaption(IsProduction(AEnvironment), EDeclarationEndpoints());
}

QString EDeclarationEnvironmentUrl(TEDeclarationEnvironment AEnvironment)
{
    return GatewayEnvironmentUrl(IsProduction(AEnvironment), EDeclarationEndpoints());
}

TEDeclarationEnvironment EDeclarationEnvironmentFromCode(const QString& ACode)
{
    return GatewayEnvironmentIsProduction(ACode, QStringLiteral("e-Deklaracje"), true) ? TEDeclarationEnvironment::edeProduction
                                                                                       : TEDeclarationEnvironment::edeTest;
}

TEDeclarationEndpoints EDeclarationEndpoints() { return GEDeclarationEndpoints.Get(); }

void SetEDeclarationEndpoints(const TEDeclarationEndpoints& AEndpoints) { GEDeclarationEndpoints.Set(AEndpoints); }

// Built from the default production host on purpose of identity, not addressing: the namespace
// stays the same for the test environment and after SetEDeclarationEndpoints.
QString EDeclarationMessageNamespace() { return QStringLiteral("https://") + DefaultEDeclarationEndpoints().ProductionHost + QStringLiteral("/xsd"); }

// Carries the gateway's code next to the message, so a caller can branch on it, for instance by
// handing 411 to DuplicateHint. The constructor alone takes no status.
EEDeclarationError EEDeclarationError::CreateStatus(const QString& AMessage, qint32 AStatus)
{
    EEDeclarationError e(AMessage);
    e.FStatus = AStatus;
    return e;
}

// Sends one envelope and returns the body whatever the HTTP status was; Call decides whether that
// body is worth parsing.
QString TEDeclarationHttpTransport::Post(const QString& AUrl, const QString& ASoapAction, const QString& AEnvelope, int& AHttpStatus)
{
    // Zeroed first, so that an exception below does not leave the caller with the status of an
    // earlier request.
    AHttpStatus = 0;
    const QUrl url(AUrl);
    const QString scheme = url.scheme().toLower();
    // Plain http is accepted for a loopback host only, because the envelope carries the taxpayer's
    // data. An address without a scheme is refused here too.
    if (scheme != QStringLiteral("https") && !(scheme == QStringLiteral("http") && IsGatewayLoopbackHost(url.host())))
        throw EEDeclarationError(Format(QStringLiteral("Nieoczekiwany adres bramki e-Deklaracje: %s."), AUrl));
    TGatewayRequest r;
    r.Method = "POST";
    r.Url = AUrl;
    // SOAP 1.1 expects text/xml and an action in double quotes, so urn:sendDocument is sent with
    // the quotes around it.
    r.Headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=utf-8")},
                 {QByteArrayLiteral("SOAPAction"), '"' + ASoapAction.toUtf8() + '"'}};
    r.Body = AEnvelope.toUtf8();
    const TGatewayReply answer = GEDeclarationExchange.Execute<EEDeclarationConnectionError>(r);
    AHttpStatus = answer.Status;
    return QString::fromUtf8(answer.Body);
}

QString EDeclarationCanonicalXml(const QString& AText)
{
    // Blank lines before the XML declaration are dropped with it, as a document read from a file may have them.
    qsizetype start = 0;
    // An XML declaration is legal only at the very first character. With two line feeds ahead of
    // it, start ends at 2 and the parser sees the declaration first. A text of blanks alone is cut
    // to nothing and ends in the missing-root error.
    while (start < AText.size() && AText.at(start).unicode() <= 32)
        ++start;
    const TXmlDocument doc = EDeclarationParse(AText.mid(start).toUtf8());
    if (doc.Root().IsNull())
        throw EEDeclarationError(EDeclarationNoRootMessage());
    // Canonical form has no XML declaration, which is what allows EDeclarationSignXades to nest
    // the result inside another element.
    return QString::fromUtf8(XmlExclusiveC14n(doc));
}

// Builds the signature in two passes over one text. The first pass fills in the digests of the
// document and of the signed properties; the second signs the SignedInfo that now holds them. The
// order cannot be swapped, since the signature covers the digests. The text is returned as
// assembled, not written out again from a parsed tree.
QString EDeclarationSignXades(const QString& AXml, const IKsefSignerPtr& ASigner, TDateTime ASigningTime)
{
    if (!ASigner)
        throw EArgumentNilException(QStringLiteral("Podpis dokumentu wymaga certyfikatu z kluczem prywatnym."));
    const TKsefCertificateInfo info = ASigner->Certificate();
    QString method;
    // The algorithm named in SignedInfo has to match the signer's key, or verification fails. Both
    // choices hash with SHA-256, in line with the SignSha256 call at the end.
    switch (info.KeyAlgorithm) {
    case TKsefKeyAlgorithm::kkaRsa: method = QLatin1String(XadesRsaSha256); break;
    case TKsefKeyAlgorithm::kkaEcdsa: method = QLatin1String(XadesEcdsaSha256); break;
    default: throw EEDeclarationError(QStringLiteral("Certyfikat musi mieć klucz RSA lub ECDSA."));
    }
    const QString canonical = EDeclarationCanonicalXml(AXml);
    const QString ds = QLatin1String(XadesDsNamespace);
    const QString c14n = QLatin1String(XadesExcC14n);
    const QString sha256 = QLatin1String(XadesSha256);
    // The markers hold places for values not known yet. They contain @, which is outside the
    // Base64 alphabet, so a value filled in cannot form another marker.
    const QString digest1 = QStringLiteral("@@DIGEST-DOKUMENT@@");
    const QString digest2 = QStringLiteral("@@DIGEST-PROPERTIES@@");
    const QString value = QStringLiteral("@@SIGNATURE-VALUE@@");
    // Shared by both references, and it must describe what the code really does to them: exclusive
    // canonicalisation, then SHA-256.
    const QString transforms = QStringLiteral("<ds:Transforms><ds:Transform Algorithm=\"") + c14n
                             + QStringLiteral("\"></ds:Transform></ds:Transforms><ds:DigestMethod Algorithm=\"") + sha256
                             + QStringLiteral("\"></ds:DigestMethod>");
    // The first reference points at the ds:Object whose Id is Dokument, so its digest covers that
    // element with its own tags, not just the declaration inside. The second needs an element with
    // the Id SignedProperties, which has to come from XadesSignedProperties.
    const QString signedInfo = QStringLiteral("<ds:CanonicalizationMethod Algorithm=\"") + c14n
                             + QStringLiteral("\"></ds:CanonicalizationMethod><ds:SignatureMethod Algorithm=\"") + method
                             + QStringLiteral("\"></ds:SignatureMethod><ds:Reference URI=\"#Dokument\">") + transforms
                             + QStringLiteral("<ds:DigestValue>") + digest1 + QStringLiteral("</ds:DigestValue></ds:Reference><ds:Reference Type=\"")
                             + QLatin1String(XadesSignedPropertiesType) + QStringLiteral("\" URI=\"#SignedProperties\">") + transforms
                             + QStringLiteral("<ds:DigestValue>") + digest2 + QStringLiteral("</ds:DigestValue></ds:Reference>");
    // The Ids written here are tied to the references above and to the Target of
    // QualifyingProperties; renaming one means renaming its counterpart.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ds:Signature xmlns:ds=\"") + ds
                 + QStringLiteral("\" Id=\"Signature\"><ds:SignedInfo>") + signedInfo + QStringLiteral("</ds:SignedInfo><ds:SignatureValue>")
                 + value + QStringLiteral("</ds:SignatureValue><ds:KeyInfo><ds:X509Data><ds:X509Certificate>") + KsefBase64Encode(info.Der)
                 + QStringLiteral("</ds:X509Certificate></ds:X509Data></ds:KeyInfo><ds:Object Id=\"Dokument\">") + canonical
                 + QStringLiteral("</ds:Object><ds:Object><xades:QualifyingProperties xmlns:xades=\"") + QLatin1String(XadesNamespace)
                 + QStringLiteral("\" Target=\"#Signature\">") + XadesSignedProperties(info, ASigningTime, false)
                 + QStringLiteral("</xades:QualifyingProperties></ds:Object></ds:Signature>");
    // The digests and the signed bytes are what a verifier canonicalises in this very document.
    {
        // The markers stand in SignedInfo and SignatureValue, outside both elements digested here,
        // so replacing them later leaves these digests valid.
        const TXmlDocument doc = EDeclarationParse(text.toUtf8());
        const QString d1 = EDeclarationDigest(XmlExclusiveC14n(doc, EDeclarationFirst(doc, QStringLiteral("//ds:Object[@Id='Dokument']"))));
        const QString d2 = EDeclarationDigest(XmlExclusiveC14n(doc, EDeclarationFirst(doc, QStringLiteral("//xades:SignedProperties"))));
        text.replace(digest1, d1).replace(digest2, d2);
    }
    // Parsed again because the earlier tree still has markers where the digests now are; signing
    // its SignedInfo would sign the markers.
    const TXmlDocument doc = EDeclarationParse(text.toUtf8());
    const QByteArray signedBytes = XmlExclusiveC14n(doc, EDeclarationFirst(doc, QStringLiteral("//ds:SignedInfo")));
    // SignatureValue lies outside SignedInfo, so putting the signature in does not change the
    // bytes that were signed.
    return text.replace(value, KsefBase64Encode(ASigner->SignSha256(signedBytes)));
}

// The return value tells a missing element from an empty one: an element present without text
// gives true and an empty AValue. On false AValue is empty as well, never a leftover from the
// caller.
bool EDeclarationElementText(const QString& AText, const QString& AName, QString& AValue)
{
    AValue.clear();
    try {
        const TXmlDocument doc = TXmlDocument::Parse(AText.toUtf8());
        const TXmlNode node = EDeclarationFirstNamed(doc, doc.Root(), AName);
        if (node.IsNull())
            return false;
        AValue = node.Text();
        return true;
    } catch (const EXmlError&) {
        return false; // not XML: no element of that name
    }
}

TEDeclarationGateway::TEDeclarationGateway(TEDeclarationEnvironment AEnvironment, IEDeclarationTransportPtr ATransport)
    : FEnvironment(AEnvironment), FTransport(std::move(ATransport))
{
    // A null transport means the real HTTP one; passing another replaces the network for this
    // gateway only.
    if (!FTransport)
        FTransport = std::make_shared<TEDeclarationHttpTransport>();
}

// Works on the text instead of a parsed tree, so everything outside the insertion point stays
// character for character as it was.
QString TEDeclarationGateway::WithAuthData(const QString& AXml, const TJpkAuthData& AAuthData)
{
    const QString problem = AAuthData.Validate();
    if (!problem.isEmpty())
        throw EEDeclarationError(problem);
    // The name must follow the opening bracket directly, which skips the XML declaration and the
    // opening of a comment. A prefix is captured with the name, so a root called ns:Deklaracja is
    // closed by an end tag with the same prefix.
    static const QRegularExpression root(QStringLiteral("<([A-Za-z_][\\w.\\-]*(?::[A-Za-z_][\\w.\\-]*)?)[\\s>/]"));
    const QRegularExpressionMatch m = root.match(AXml);
    if (!m.hasMatch())
        throw EEDeclarationError(EDeclarationNoRootMessage());
    const QString endTag = QStringLiteral("</") + m.captured(1) + u'>';
    // The last occurrence is taken, as a nested element may share the root's name. A self-closed
    // root has no end tag and is refused.
    const qsizetype at = AXml.lastIndexOf(endTag);
    if (at < 0)
        throw EEDeclarationError(Format(QStringLiteral("Dokument nie kończy się elementem %s."), endTag));
    // Looks for the bare name anywhere in the text, so that authorising data cannot be inserted
    // twice.
    if (AXml.contains(QStringLiteral("DaneAutoryzujace")))
        throw EEDeclarationError(QStringLiteral("Dokument zawiera już dane autoryzujące."));
    QString element = AAuthData.Xml();
    // An XML declaration is not allowed in the middle of a document, so it is cut off through its
    // closing two characters.
    if (element.startsWith(QStringLiteral("<?xml")))
        element = element.mid(element.indexOf(QStringLiteral("?>")) + 2);
    return AXml.left(at) + element + AXml.mid(at);
}

// ABody is inserted unescaped and may use the ns prefix bound here. Callers must pass well-formed
// markup and escape any free text in it.
QString TEDeclarationGateway::Envelope(const QString& AOperation, const QString& ABody)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"") + kEDeclarationSoapNamespace
         + QStringLiteral("\" xmlns:ns=\"") + EDeclarationMessageNamespace() + QStringLiteral("\"><soapenv:Header/><soapenv:Body><ns:") + AOperation
         + u'>' + ABody + QStringLiteral("</ns:") + AOperation + QStringLiteral("></soapenv:Body></soapenv:Envelope>");
}

TEDeclarationResult TEDeclarationGateway::ParseResponse(const QString& AResponse)
{
    // Read once by the XML layer, in time linear in the answer's size; a text that is no XML is refused whole.
    // The answer is as big as the reply cap at most, and its receipt, one text, may pass the XML library's
    // own text limit.
    TXmlDocument doc;
    try {
        doc = TXmlDocument::ParseBoundedLargeTexts(AResponse.toUtf8(), TEDeclarationHttpTransport::MaxReplyBytes);
    } catch (const EXmlError&) {
        throw EEDeclarationError(QStringLiteral("Nieczytelna odpowiedź bramki e-Deklaracje (to nie jest poprawny dokument XML)."));
    }
    const TXmlNode root = doc.Root();
    // A fault is looked for ahead of the status, so the gateway's own explanation is reported and
    // not a missing code. Without a faultstring the whole text of the fault is used.
    const TXmlNode fault = EDeclarationFirstNamed(doc, root, QStringLiteral("Fault"));
    if (!fault.IsNull()) {
        const TXmlNode text = EDeclarationFirstNamed(doc, fault, QStringLiteral("faultstring"));
        throw EEDeclarationError(QStringLiteral("Bramka e-Deklaracje zwróciła błąd SOAP: ") + (text.IsNull() ? fault : text).Text().trimmed());
    }
    TEDeclarationResult r;
    bool ok = false;
    const TXmlNode status = EDeclarationFirstNamed(doc, root, QStringLiteral("status"));
    if (!status.IsNull())
        r.Status = status.Text().trimmed().toInt(&ok);
    // ok stays false both when the element is absent and when its text is no integer, so a zero in
    // Status cannot pass for a code from the gateway.
    if (!ok)
        throw EEDeclarationError(QStringLiteral("Nieczytelna odpowiedź bramki e-Deklaracje (brak kodu stanu)."));
    r.Description = EDeclarationFirstNamed(doc, root, QStringLiteral("statusOpis")).Text().trimmed();
    if (r.Description.isEmpty())
        r.Description = StatusDescription(r.Status);
    // Either of these may be empty without an error here. RequireReference judges the first after
    // a submission, RequestUpo the second.
    r.ReferenceId = EDeclarationFirstNamed(doc, root, QStringLiteral("refId")).Text().trimmed();
    r.Upo = EDeclarationFirstNamed(doc, root, QStringLiteral("upo")).Text().trimmed();
    return r;
}

QString TEDeclarationGateway::StatusDescription(qint32 AStatus)
{
    QString text;
    switch (AStatus) {
    case 100: text = QStringLiteral("Błędny komunikat SOAP"); break;
    case 101: text = QStringLiteral("Dokument nie został zapisany - wyślij go ponownie"); break;
    case 102: text = QStringLiteral("Nie udało się obsłużyć żądania UPO - ponów sprawdzenie"); break;
    case 200: text = QStringLiteral("Dokument przyjęty przez system e-Deklaracje (UPO)"); break;
    case 300: text = QStringLiteral("Brak dokumentu o podanym numerze referencyjnym"); break;
    case 301: text = QStringLiteral("Dokument zapisany, czeka na weryfikację formalną"); break;
    case 302: text = QStringLiteral("Dokument po weryfikacji formalnej, czeka na sprawdzenie certyfikatu"); break;
    case 303: text = QStringLiteral("Trwa weryfikacja podpisu"); break;
    case 401: text = QStringLiteral("Dokument niezgodny ze schematem XSD"); break;
    case 411: text = QStringLiteral("W systemie jest już złożony dokument z takim identyfikatorem podatkowym"); break;
    case 412: text = QStringLiteral("Dane autoryzujące niezgodne z danymi w dokumencie"); break;
    case 414: text = QStringLiteral("Błąd w danych autoryzujących (np. kwota przychodu)"); break;
    case 422: text = QStringLiteral("Dokument z danymi autoryzującymi może złożyć tylko podatnik będący osobą fizyczną"); break;
    // Codes not listed split at 400: 350 gives "Stan dokumentu nieznany (kod 350)", 499 gives
    // "Dokument odrzucony (kod 499)".
    default: text = AStatus < 400 ? QStringLiteral("Stan dokumentu nieznany") : QStringLiteral("Dokument odrzucony");
    }
    return Format(QStringLiteral("%s (kod %d)"), text, AStatus);
}

// The text opens with its own separator and is empty when it does not apply, so it can be appended
// to a message unconditionally. A correction gets no hint, as advising one would be pointless.
QString TEDeclarationGateway::DuplicateHint(qint32 AStatus, bool ACorrection, const QString& AWhat)
{
    if (AStatus != 411 || ACorrection)
        return QString();
    return Format(QStringLiteral(" - %s już złożono, wyślij korektę"), AWhat);
}

TEDeclarationResult TEDeclarationGateway::Call(const QString& AOperation, const QString& ABody)
{
    int http = 0;
    // Has to be a named local: a temporary would end with its own statement, before Post runs.
    const TGatewayCancelScope scope(FCancel);
    const QString answer = FTransport->Post(EDeclarationEnvironmentUrl(FEnvironment), QStringLiteral("urn:") + AOperation,
                                            Envelope(AOperation, ABody), http);
    // SOAP 1.1 faults arrive with HTTP 500, so a body that looks like an answer is parsed in spite
    // of the code. A 503 page with neither word in it is reported by its HTTP number instead.
    if (http == 200 || answer.contains(QStringLiteral("Fault")) || answer.contains(QStringLiteral("status")))
        return ParseResponse(answer);
    throw EEDeclarationError(Format(QStringLiteral("Bramka e-Deklaracje odpowiedziała kodem HTTP %d."), http));
}

// Acceptance of a submission is judged by the reference number, not by the status, because without
// that number the receipt cannot be asked for. The status still travels in the exception.
void TEDeclarationGateway::RequireReference(const TEDeclarationResult& AResult)
{
    if (AResult.ReferenceId.isEmpty())
        throw EEDeclarationError::CreateStatus(QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: ") + AResult.Description, AResult.Status);
}

TEDeclarationResult TEDeclarationGateway::SendWithAuthData(const QString& AXml, const TJpkAuthData& AAuthData)
{
    // Done before any traffic, so invalid authorising data or an unsuitable document fails without
    // a request being sent.
    const QString document = WithAuthData(AXml, AAuthData);
    const TEDeclarationResult r = Call(QStringLiteral("sendUnsignDocument"), QStringLiteral("<ns:document>") + EDeclarationBase64(document)
                                                                                 + QStringLiteral("</ns:document><ns:language>pl</ns:language>"
                                                                                                  "<ns:signatureType>PIT</ns:signatureType>"));
    RequireReference(r);
    return r;
}

TEDeclarationResult TEDeclarationGateway::SendSigned(const QString& ASignedXml)
{
    if (!ASignedXml.contains(QLatin1String(XadesDsNamespace)))
        throw EEDeclarationError(QStringLiteral("Dokument nie zawiera podpisu elektronicznego."));
    // The signed text goes out exactly as given, since altering it could break its digests. Base64
    // has no characters that need escaping in XML.
    const TEDeclarationResult r =
        Call(QStringLiteral("sendDocument"), QStringLiteral("<ns:document>") + EDeclarationBase64(ASignedXml) + QStringLiteral("</ns:document>"));
    RequireReference(r);
    return r;
}

TEDeclarationResult TEDeclarationGateway::RequestUpo(const QString& AReferenceId, const QString& ANip)
{
    const QString reference = AReferenceId.trimmed();
    if (reference.isEmpty())
        throw EEDeclarationError(QStringLiteral("Brak numeru referencyjnego dokumentu."));
    // The reference is the caller's text, so unlike the Base64 documents it has to be escaped.
    TEDeclarationResult r = Call(QStringLiteral("requestUPO"), QStringLiteral("<ns:refId>") + KsefXmlEscape(reference)
                                                                   + QStringLiteral("</ns:refId><ns:language>pl</ns:language>"));
    // The number asked about replaces whatever the answer held, so the result always names the
    // requested document.
    r.ReferenceId = reference;
    // No receipt yet is a normal outcome: the result goes back with its status, such as 301 for a
    // document awaiting verification, and the caller can ask again.
    if (r.Upo.isEmpty())
        return r;
    // A receipt is taken only when it is one, of this document and this taxpayer: the root element
    // Potwierdzenie with the reference number and the taxpayer's NIP as its own children.
    TXmlNode number;
    QString nip;
    // Declared outside the try block so that the document is still alive when number is read after
    // it.
    TXmlDocument upo;
    try {
        upo = TXmlDocument::Parse(r.Upo.toUtf8());
        const TXmlNode root = upo.Root();
        if (!root.IsNull() && root.Name() == QLatin1String("Potwierdzenie")) {
            number = root.FirstChild(QStringLiteral("NumerReferencyjny"));
            nip = root.FirstChild(QStringLiteral("NIP1")).Text().trimmed();
        }
    } catch (const EXmlError&) {
        number = TXmlNode(); // not XML at all: not a receipt
    }
    // A null number stands for three cases at once: unreadable XML, another root element, or a
    // receipt without the number.
    if (number.IsNull() || number.Text().trimmed() != reference)
        throw EEDeclarationError(Format(QStringLiteral("UPO z bramki e-Deklaracje nie dotyczy dokumentu %s - sprawdź stan później."), reference));
    const QString expected = ANip.trimmed();
    // Compared only when both numbers are known; a missing one on either side does not reject the
    // receipt. The comparison is of plain text, so ANip must be written the way the receipt writes
    // it, separators included.
    if (!expected.isEmpty() && !nip.isEmpty() && nip != expected)
        throw EEDeclarationError(Format(QStringLiteral("UPO dokumentu %s z bramki e-Deklaracje dotyczy podatnika o NIP %s, a dokument złożono "
                                                       "za NIP %s - UPO nie zapisano."),
                                        reference, nip, expected));
    return r;
}
