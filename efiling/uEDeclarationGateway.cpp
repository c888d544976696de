#include "efiling/uEDeclarationGateway.h"

#include "ksef/uKsefWinCrypt.h"
#include "ksef/uKsefXades.h"
#include "platform/net/HttpClient.h"
#include "platform/rtl/Format.h"
#include "platform/xml/Xml.h"

#include <QRegularExpression>
#include <QUrl>
#include <mutex>

namespace {

std::mutex GEDeclarationEndpointsLock;
TEDeclarationEndpoints GEDeclarationEndpoints = DefaultEDeclarationEndpoints();

const QString kEDeclarationSoapNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

QString EDeclarationNoRootMessage() { return QStringLiteral("Dokument nie zawiera elementu głównego XML."); }

bool IsEDeclarationLoopback(const QString& AHost)
{
    static const QRegularExpression v4(QStringLiteral("^127\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$"));
    return AHost == QStringLiteral("::1") || AHost.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || v4.match(AHost).hasMatch();
}

QString EDeclarationBase64(const QString& AText) { return KsefBase64Encode(AText.toUtf8()); }

TXmlDocument EDeclarationParse(const QByteArray& AData)
{
    try {
        return TXmlDocument::Parse(AData);
    } catch (const EXmlError&) {
        throw EEDeclarationError(EDeclarationNoRootMessage());
    }
}

TXmlNode EDeclarationFirst(const TXmlDocument& ADocument, const QString& AExpression)
{
    TXmlXPath xpath(ADocument);
    xpath.RegisterNamespace(QStringLiteral("ds"), QLatin1String(XadesDsNamespace));
    xpath.RegisterNamespace(QStringLiteral("xades"), QLatin1String(XadesNamespace));
    return xpath.SelectFirst(ADocument.Root(), AExpression);
}

QString EDeclarationDigest(const QByteArray& ACanonical) { return KsefBase64Encode(KsefSha256(ACanonical)); }

} // namespace

TEDeclarationEndpoints DefaultEDeclarationEndpoints()
{
    TEDeclarationEndpoints e;
    e.ProductionHost = QStringLiteral("bramka.e-deklaracje.mf.gov.pl");
    e.TestHost = QStringLiteral("test-bramka.edeklaracje.gov.pl");
    e.Path = QStringLiteral("/uslugi/dokumenty");
    return e;
}

TEDeclarationEndpoints EDeclarationEndpoints()
{
    std::lock_guard lock(GEDeclarationEndpointsLock);
    return GEDeclarationEndpoints;
}

void SetEDeclarationEndpoints(const TEDeclarationEndpoints& AEndpoints)
{
    std::lock_guard lock(GEDeclarationEndpointsLock);
    GEDeclarationEndpoints = AEndpoints;
}

QString EDeclarationEnvironmentCode(TEDeclarationEnvironment AEnvironment)
{
    return AEnvironment == TEDeclarationEnvironment::edeProduction ? QStringLiteral("PROD") : QStringLiteral("TEST");
}

QString EDeclarationEnvironmentCaption(TEDeclarationEnvironment AEnvironment)
{
    const TEDeclarationEndpoints e = EDeclarationEndpoints();
    return AEnvironment == TEDeclarationEnvironment::edeProduction ? QStringLiteral("Produkcyjne (%1)").arg(e.ProductionHost)
                                                                   : QStringLiteral("Testowe (%1)").arg(e.TestHost);
}

QString EDeclarationEnvironmentUrl(TEDeclarationEnvironment AEnvironment)
{
    const TEDeclarationEndpoints e = EDeclarationEndpoints();
    if (!e.UrlOverride.isEmpty())
        return e.UrlOverride;
    return QStringLiteral("https://") + (AEnvironment == TEDeclarationEnvironment::edeProduction ? e.ProductionHost : e.TestHost) + e.Path;
}

TEDeclarationEnvironment EDeclarationEnvironmentFromCode(const QString& ACode)
{
    if (ACode.compare(QStringLiteral("PROD"), Qt::CaseInsensitive) == 0)
        return TEDeclarationEnvironment::edeProduction;
    if (ACode.isEmpty() || ACode.compare(QStringLiteral("TEST"), Qt::CaseInsensitive) == 0)
        return TEDeclarationEnvironment::edeTest;
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznane środowisko bramki e-Deklaracje: %s."), ACode));
}

QString EDeclarationMessageNamespace() { return QStringLiteral("https://") + DefaultEDeclarationEndpoints().ProductionHost + QStringLiteral("/xsd"); }

EEDeclarationError EEDeclarationError::CreateStatus(const QString& AMessage, qint32 AStatus)
{
    EEDeclarationError e(AMessage);
    e.FStatus = AStatus;
    return e;
}

QString TEDeclarationHttpTransport::Post(const QString& AUrl, const QString& ASoapAction, const QString& AEnvelope, int& AHttpStatus)
{
    AHttpStatus = 0;
    const QUrl url(AUrl);
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("https") && !(scheme == QStringLiteral("http") && IsEDeclarationLoopback(url.host())))
        throw EEDeclarationError(Format(QStringLiteral("Nieoczekiwany adres bramki e-Deklaracje: %s."), AUrl));
    THttpRequest r;
    r.Method = "POST";
    r.Url = url;
    r.Headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=utf-8")},
                 {QByteArrayLiteral("SOAPAction"), '"' + ASoapAction.toUtf8() + '"'}};
    r.Body = AEnvelope.toUtf8();
    r.ConnectTimeoutMs = ConnectTimeoutMs;
    r.ResponseTimeoutMs = ResponseTimeoutMs;
    r.DeadlineMs = ConnectTimeoutMs + ResponseTimeoutMs;
    r.MaxReplySize = MaxReplyBytes;
    THttpResponse answer;
    try {
        answer = THttpClient::Send(r);
    } catch (const ENetTransportError& e) {
        throw EEDeclarationConnectionError(QStringLiteral("Brak połączenia z bramką e-Deklaracje Ministerstwa Finansów: ") + e.Message()
                                           + QStringLiteral(". Sprawdź połączenie z internetem; przy błędzie bezpiecznego połączenia (TLS) - "
                                                            "ustawienia programu antywirusowego lub zapory."));
    }
    AHttpStatus = answer.Status;
    return QString::fromUtf8(answer.Body);
}

QString EDeclarationCanonicalXml(const QString& AText)
{
    // Blank lines before the XML declaration are dropped with it, as a document read from a file may have them.
    qsizetype start = 0;
    while (start < AText.size() && AText.at(start).unicode() <= 32)
        ++start;
    const TXmlDocument doc = EDeclarationParse(AText.mid(start).toUtf8());
    if (doc.Root().IsNull())
        throw EEDeclarationError(EDeclarationNoRootMessage());
    return QString::fromUtf8(XmlExclusiveC14n(doc));
}

QString EDeclarationSignXades(const QString& AXml, const IKsefSignerPtr& ASigner, TDateTime ASigningTime)
{
    if (!ASigner)
        throw EArgumentNilException(QStringLiteral("Podpis dokumentu wymaga certyfikatu z kluczem prywatnym."));
    const TKsefCertificateInfo info = ASigner->Certificate();
    QString method;
    switch (info.KeyAlgorithm) {
    case TKsefKeyAlgorithm::kkaRsa: method = QLatin1String(XadesRsaSha256); break;
    case TKsefKeyAlgorithm::kkaEcdsa: method = QLatin1String(XadesEcdsaSha256); break;
    default: throw EEDeclarationError(QStringLiteral("Certyfikat musi mieć klucz RSA lub ECDSA."));
    }
    const QString canonical = EDeclarationCanonicalXml(AXml);
    const QString ds = QLatin1String(XadesDsNamespace);
    const QString c14n = QLatin1String(XadesExcC14n);
    const QString sha256 = QLatin1String(XadesSha256);
    const QString digest1 = QStringLiteral("@@DIGEST-DOKUMENT@@");
    const QString digest2 = QStringLiteral("@@DIGEST-PROPERTIES@@");
    const QString value = QStringLiteral("@@SIGNATURE-VALUE@@");
    const QString transforms = QStringLiteral("<ds:Transforms><ds:Transform Algorithm=\"") + c14n
                             + QStringLiteral("\"></ds:Transform></ds:Transforms><ds:DigestMethod Algorithm=\"") + sha256
                             + QStringLiteral("\"></ds:DigestMethod>");
    const QString signedInfo = QStringLiteral("<ds:CanonicalizationMethod Algorithm=\"") + c14n
                             + QStringLiteral("\"></ds:CanonicalizationMethod><ds:SignatureMethod Algorithm=\"") + method
                             + QStringLiteral("\"></ds:SignatureMethod><ds:Reference URI=\"#Dokument\">") + transforms
                             + QStringLiteral("<ds:DigestValue>") + digest1 + QStringLiteral("</ds:DigestValue></ds:Reference><ds:Reference Type=\"")
                             + QLatin1String(XadesSignedPropertiesType) + QStringLiteral("\" URI=\"#SignedProperties\">") + transforms
                             + QStringLiteral("<ds:DigestValue>") + digest2 + QStringLiteral("</ds:DigestValue></ds:Reference>");
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ds:Signature xmlns:ds=\"") + ds
                 + QStringLiteral("\" Id=\"Signature\"><ds:SignedInfo>") + signedInfo + QStringLiteral("</ds:SignedInfo><ds:SignatureValue>")
                 + value + QStringLiteral("</ds:SignatureValue><ds:KeyInfo><ds:X509Data><ds:X509Certificate>") + KsefBase64Encode(info.Der)
                 + QStringLiteral("</ds:X509Certificate></ds:X509Data></ds:KeyInfo><ds:Object Id=\"Dokument\">") + canonical
                 + QStringLiteral("</ds:Object><ds:Object><xades:QualifyingProperties xmlns:xades=\"") + QLatin1String(XadesNamespace)
                 + QStringLiteral("\" Target=\"#Signature\">") + XadesSignedProperties(info, ASigningTime, false)
                 + QStringLiteral("</xades:QualifyingProperties></ds:Object></ds:Signature>");
    // The digests and the signed bytes are what a verifier canonicalises in this very document.
    {
        const TXmlDocument doc = EDeclarationParse(text.toUtf8());
        const QString d1 = EDeclarationDigest(XmlExclusiveC14n(doc, EDeclarationFirst(doc, QStringLiteral("//ds:Object[@Id='Dokument']"))));
        const QString d2 = EDeclarationDigest(XmlExclusiveC14n(doc, EDeclarationFirst(doc, QStringLiteral("//xades:SignedProperties"))));
        text.replace(digest1, d1).replace(digest2, d2);
    }
    const TXmlDocument doc = EDeclarationParse(text.toUtf8());
    const QByteArray signedBytes = XmlExclusiveC14n(doc, EDeclarationFirst(doc, QStringLiteral("//ds:SignedInfo")));
    return text.replace(value, KsefBase64Encode(ASigner->SignSha256(signedBytes)));
}

bool EDeclarationElementText(const QString& AText, const QString& AName, QString& AValue)
{
    AValue.clear();
    const QString name = QRegularExpression::escape(AName);
    const QRegularExpression re(QStringLiteral("<(?:[\\w.\\-]+:)?") + name + QStringLiteral("(?:\\s[^>]*)?(?:/>|>(.*?)</(?:[\\w.\\-]+:)?") + name
                                    + QStringLiteral(">)"),
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(AText);
    if (!m.hasMatch())
        return false;
    const QString value = m.captured(1);
    if (value.startsWith(QStringLiteral("<![CDATA[")) && value.endsWith(QStringLiteral("]]>")))
        AValue = value.mid(9, value.size() - 12);
    else
        AValue = EDeclarationXmlUnescape(value);
    return true;
}

QString EDeclarationXmlUnescape(const QString& AText)
{
    static const QRegularExpression re(QStringLiteral("&(#x[0-9A-Fa-f]+|#[0-9]+|lt|gt|quot|apos|amp);"));
    QString out;
    qsizetype at = 0;
    for (auto it = re.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += AText.mid(at, m.capturedStart() - at);
        const QString ref = m.captured(1);
        if (ref.startsWith(u'#')) {
            bool ok = false;
            const uint code = ref.startsWith(QStringLiteral("#x")) ? ref.mid(2).toUInt(&ok, 16) : ref.mid(1).toUInt(&ok, 10);
            if (ok && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
            } else {
                out += m.captured(0);
            }
        } else {
            out += ref == QStringLiteral("lt") ? QStringLiteral("<") : ref == QStringLiteral("gt") ? QStringLiteral(">")
                 : ref == QStringLiteral("quot") ? QStringLiteral("\"") : ref == QStringLiteral("apos") ? QStringLiteral("'")
                                                                        : QStringLiteral("&");
        }
        at = m.capturedEnd();
    }
    return out + AText.mid(at);
}

TEDeclarationGateway::TEDeclarationGateway(TEDeclarationEnvironment AEnvironment, IEDeclarationTransportPtr ATransport)
    : FEnvironment(AEnvironment), FTransport(std::move(ATransport))
{
    if (!FTransport)
        FTransport = std::make_shared<TEDeclarationHttpTransport>();
}

QString TEDeclarationGateway::WithAuthData(const QString& AXml, const TJpkAuthData& AAuthData)
{
    const QString problem = AAuthData.Validate();
    if (!problem.isEmpty())
        throw EEDeclarationError(problem);
    static const QRegularExpression root(QStringLiteral("<([A-Za-z_][\\w.\\-]*(?::[A-Za-z_][\\w.\\-]*)?)[\\s>/]"));
    const QRegularExpressionMatch m = root.match(AXml);
    if (!m.hasMatch())
        throw EEDeclarationError(EDeclarationNoRootMessage());
    const QString endTag = QStringLiteral("</") + m.captured(1) + u'>';
    const qsizetype at = AXml.lastIndexOf(endTag);
    if (at < 0)
        throw EEDeclarationError(Format(QStringLiteral("Dokument nie kończy się elementem %s."), endTag));
    if (AXml.contains(QStringLiteral("DaneAutoryzujace")))
        throw EEDeclarationError(QStringLiteral("Dokument zawiera już dane autoryzujące."));
    QString element = AAuthData.Xml();
    if (element.startsWith(QStringLiteral("<?xml")))
        element = element.mid(element.indexOf(QStringLiteral("?>")) + 2);
    return AXml.left(at) + element + AXml.mid(at);
}

QString TEDeclarationGateway::Envelope(const QString& AOperation, const QString& ABody)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"") + kEDeclarationSoapNamespace
         + QStringLiteral("\" xmlns:ns=\"") + EDeclarationMessageNamespace() + QStringLiteral("\"><soapenv:Header/><soapenv:Body><ns:") + AOperation
         + u'>' + ABody + QStringLiteral("</ns:") + AOperation + QStringLiteral("></soapenv:Body></soapenv:Envelope>");
}

TEDeclarationResult TEDeclarationGateway::ParseResponse(const QString& AResponse)
{
    TEDeclarationResult r;
    QString value;
    if (EDeclarationElementText(AResponse, QStringLiteral("Fault"), value)) {
        QString fault;
        if (!EDeclarationElementText(value, QStringLiteral("faultstring"), fault))
            fault = value;
        throw EEDeclarationError(QStringLiteral("Bramka e-Deklaracje zwróciła błąd SOAP: ") + fault.trimmed());
    }
    bool ok = false;
    if (EDeclarationElementText(AResponse, QStringLiteral("status"), value))
        r.Status = value.trimmed().toInt(&ok);
    if (!ok)
        throw EEDeclarationError(QStringLiteral("Nieczytelna odpowiedź bramki e-Deklaracje (brak kodu stanu)."));
    if (EDeclarationElementText(AResponse, QStringLiteral("statusOpis"), value))
        r.Description = value.trimmed();
    if (r.Description.isEmpty())
        r.Description = StatusDescription(r.Status);
    if (EDeclarationElementText(AResponse, QStringLiteral("refId"), value))
        r.ReferenceId = value.trimmed();
    if (EDeclarationElementText(AResponse, QStringLiteral("upo"), value))
        r.Upo = value.trimmed();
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
    default: text = AStatus < 400 ? QStringLiteral("Stan dokumentu nieznany") : QStringLiteral("Dokument odrzucony");
    }
    return Format(QStringLiteral("%s (kod %d)"), text, AStatus);
}

QString TEDeclarationGateway::DuplicateHint(qint32 AStatus, bool ACorrection, const QString& AWhat)
{
    if (AStatus != 411 || ACorrection)
        return QString();
    return Format(QStringLiteral(" - %s już złożono, wyślij korektę"), AWhat);
}

TEDeclarationResult TEDeclarationGateway::Call(const QString& AOperation, const QString& ABody)
{
    int http = 0;
    const QString answer = FTransport->Post(EDeclarationEnvironmentUrl(FEnvironment), QStringLiteral("urn:") + AOperation,
                                            Envelope(AOperation, ABody), http);
    if (http == 200 || answer.contains(QStringLiteral("Fault")) || answer.contains(QStringLiteral("status")))
        return ParseResponse(answer);
    throw EEDeclarationError(Format(QStringLiteral("Bramka e-Deklaracje odpowiedziała kodem HTTP %d."), http));
}

void TEDeclarationGateway::RequireReference(const TEDeclarationResult& AResult)
{
    if (AResult.ReferenceId.isEmpty())
        throw EEDeclarationError::CreateStatus(QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: ") + AResult.Description, AResult.Status);
}

TEDeclarationResult TEDeclarationGateway::SendWithAuthData(const QString& AXml, const TJpkAuthData& AAuthData)
{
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
    const TEDeclarationResult r =
        Call(QStringLiteral("sendDocument"), QStringLiteral("<ns:document>") + EDeclarationBase64(ASignedXml) + QStringLiteral("</ns:document>"));
    RequireReference(r);
    return r;
}

TEDeclarationResult TEDeclarationGateway::RequestUpo(const QString& AReferenceId)
{
    const QString reference = AReferenceId.trimmed();
    if (reference.isEmpty())
        throw EEDeclarationError(QStringLiteral("Brak numeru referencyjnego dokumentu."));
    TEDeclarationResult r = Call(QStringLiteral("requestUPO"), QStringLiteral("<ns:refId>") + KsefXmlEscape(reference)
                                                                   + QStringLiteral("</ns:refId><ns:language>pl</ns:language>"));
    r.ReferenceId = reference;
    if (r.Upo.isEmpty())
        return r;
    // A receipt is taken only when it is one, and one of this document.
    bool ours = false;
    try {
        const TXmlDocument upo = TXmlDocument::Parse(r.Upo.toUtf8());
        TXmlXPath xpath(upo);
        const TXmlNode confirmation = xpath.SelectFirst(upo.Root(), QStringLiteral("//*[local-name()='Potwierdzenie']"));
        const TXmlNode number =
            confirmation.IsNull() ? TXmlNode() : xpath.SelectFirst(confirmation, QStringLiteral(".//*[local-name()='NumerReferencyjny']"));
        ours = !number.IsNull() && number.Text().trimmed() == reference;
    } catch (const EXmlError&) {
        ours = false; // not XML at all: not a receipt
    }
    if (!ours)
        throw EEDeclarationError(Format(QStringLiteral("UPO z bramki e-Deklaracje nie dotyczy dokumentu %s - sprawdź stan później."), reference));
    return r;
}
