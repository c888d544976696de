/*
 * Answers the report service's SOAP call on a loopback port and points the program's service
 * endpoint at itself while it lives. Requests arrive through Answer on the server's thread, while
 * the test scripts replies and reads the recorded requests from its own, so FLock guards the
 * status, the body and the list. SetResult and SetFault only build a body for SetRawReply, and a
 * scripted reply stays in force until the next one replaces it. The sandbox class does the same
 * kind of redirection for the registry file and the user's key file.
 */
#include "payroll/import/testing/uEzlaFakeServer.h"

#include "payroll/import/uImportXml.h"
#include "platform/crypto/DataProtection.h"
#include "platform/registry/UserRegistry.h"
#include "platform/xml/Xml.h"
#include "platform/testing/TestEnvironment.h"

namespace {

QByteArray EzlaFakeEscaped(const QString& AText) { return XmlEscaped(AText).toUtf8(); }

// The last line gets its CRLF too: 60 bytes give 80 characters, sent as lines of 76 and 4. Empty
// data gives no line at all.
QByteArray EzlaFakeBase64Lines(const QByteArray& AData)
{
    const QByteArray all = AData.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < all.size(); i += 76)
        out += all.mid(i, 76) + "\r\n";
    return out;
}

const QByteArray kEzlaFakeEnvelopeStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                          "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>";
const QByteArray kEzlaFakeEnvelopeEnd = "</soapenv:Body></soapenv:Envelope>";

} // namespace

TEzlaSettingsSandbox::TEzlaSettingsSandbox(const QString& AFolder) : FFolder(AFolder)
{
    TUserRegistry::SetFilePath(FFolder + QStringLiteral("/Rejestr.ini"));
    UseKeyOf(QStringLiteral("uzytkownik"));
}

TEzlaSettingsSandbox::~TEzlaSettingsSandbox()
{
    TUserRegistry::SetFilePath(TestRegistryFilePath());
    SetUserDataKeyFilePath(QString());
}

// Only the key file moves; the registry file stays, so a test can meet one user's stored settings
// with another user's key.
void TEzlaSettingsSandbox::UseKeyOf(const QString& AUser) const
{
    SetUserDataKeyFilePath(FFolder + QStringLiteral("/") + AUser + QStringLiteral("/OchronaDanych.key"));
}

TEzlaFakeServer::TEzlaFakeServer() : FBody(ResultEnvelope(QStringLiteral("0"), QStringLiteral("OK"), {})), FSaved(EzlaServiceEndpoint())
{
    FServer = std::make_unique<TLoopbackHttpServer>([this](const TLoopbackRequest& ARequest) { return Answer(ARequest); });
    TEzlaServiceEndpoint e = FSaved;
    // The port is known only once the server exists, so the address is built after it. The other
    // endpoint fields keep the saved values.
    e.UrlOverride = Url();
    SetEzlaServiceEndpoint(e);
}

TEzlaFakeServer::~TEzlaFakeServer()
{
    // The endpoint is put back before the server stops, so no later call is sent to a closed port.
    SetEzlaServiceEndpoint(FSaved);
    FServer.reset();
}

QString TEzlaFakeServer::Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port()) + EzlaServicePath(); }

quint16 TEzlaFakeServer::Port() const { return FServer->Port(); }

void TEzlaFakeServer::SetResult(const QString& AKod, const QString& AOpis, const QList<TEzlaFakeReport>& AReports)
{
    SetRawReply(200, ResultEnvelope(AKod, AOpis, AReports));
}

void TEzlaFakeServer::SetFault(const QString& AFaultString)
{
    // SOAP 1.1 over HTTP sends a fault with status 500.
    SetRawReply(500, kEzlaFakeEnvelopeStart + "<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>"
                         + EzlaFakeEscaped(AFaultString) + "</faultstring></soapenv:Fault>" + kEzlaFakeEnvelopeEnd);
}

void TEzlaFakeServer::SetRawReply(int AStatus, const QByteArray& ABody)
{
    std::lock_guard lock(FLock);
    FStatus = AStatus;
    FBody = ABody;
}

QList<TEzlaFakeRequest> TEzlaFakeServer::Requests() const
{
    std::lock_guard lock(FLock);
    return FRequests;
}

QByteArray TEzlaFakeServer::HttpReply(int AStatus, const QByteArray& ABody)
{
    // A status outside this list keeps its number but gets the last text: 503 goes out as "503
    // Internal Server Error".
    const QByteArray reason = AStatus == 200 ? "OK" : AStatus == 401 ? "Unauthorized" : AStatus == 404 ? "Not Found"
                            : AStatus == 400 ? "Bad Request" : "Internal Server Error";
    // The length counts bytes of the encoded body, not characters, so Polish letters in UTF-8 do
    // not cut the reply short.
    return "HTTP/1.1 " + QByteArray::number(AStatus) + " " + reason + "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
         + QByteArray::number(ABody.size()) + "\r\nConnection: close\r\n\r\n" + ABody;
}

QByteArray TEzlaFakeServer::ResultEnvelope(const QString& AKod, const QString& AOpis, const QList<TEzlaFakeReport>& AReports)
{
    QByteArray out = kEzlaFakeEnvelopeStart + "<ns1:PobierzRaportyResponse xmlns:ns1=\"http://zus/zus.channel.platnikRaportyZla:wsdlPlatnikRaportyZla\">"
                   + "<kod>" + EzlaFakeEscaped(AKod) + "</kod><opis>" + EzlaFakeEscaped(AOpis) + "</opis><raporty>";
    for (const TEzlaFakeReport& r : AReports)
        out += "<raport><dataWygenerowania>" + EzlaFakeEscaped(r.GeneratedOn) + "</dataWygenerowania><zawartosc>"
             + EzlaFakeBase64Lines(r.Archive) + "</zawartosc></raport>";
    return out + "</raporty></ns1:PobierzRaportyResponse>" + kEzlaFakeEnvelopeEnd;
}

// Requests refused with 404, 401 or 400 are not recorded, so Requests() lists only those that
// passed the checks and were parsed.
QByteArray TEzlaFakeServer::Answer(const TLoopbackRequest& ARequest)
{
    TEzlaFakeRequest seen;
    seen.Body = ARequest.Body;
    seen.ContentType = ARequest.Header("Content-Type");
    seen.SoapAction = ARequest.Header("SOAPAction");
    seen.UserAgent = ARequest.Header("User-Agent");
    if (ARequest.RequestLine != "POST " + EzlaServicePath().toUtf8() + " HTTP/1.1")
        return HttpReply(404, {});
    // Compared with the default credential, not the endpoint in force, so a test that changes the
    // latter gets 401.
    if (ARequest.Header("Authorization") != "Basic " + DefaultEzlaServiceEndpoint().Credential.toUtf8().toBase64())
        return HttpReply(401, {});
    // The SOAPAction value is expected with its quotation marks, as SOAP 1.1 writes it.
    if (seen.ContentType != "text/xml; charset=utf-8" || seen.SoapAction != '"' + EzlaServiceSoapAction().toUtf8() + '"')
        return HttpReply(400, {});
    try {
        const TXmlDocument doc = TXmlDocument::Parse(ARequest.Body);
        const TXmlNode call = EzlaXmlFindElement(doc.Root(), QStringLiteral("PobierzRaporty"));
        seen.DataOd = EzlaXmlChildText(call, QStringLiteral("dataOd"));
        seen.Login = EzlaXmlChildText(call, QStringLiteral("login"));
        seen.Haslo = EzlaXmlChildText(call, QStringLiteral("haslo"));
        seen.Nip = EzlaXmlChildText(call, QStringLiteral("nip"));
    } catch (const EXmlError&) {
        return HttpReply(400, {});
    }
    // Parsing is done outside the lock. Recording and reading the reply share one lock, so a
    // script change falls wholly before or after this request.
    std::lock_guard lock(FLock);
    FRequests.append(seen);
    return HttpReply(FStatus, FBody);
}
