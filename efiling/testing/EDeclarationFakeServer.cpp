/*
 * Answers gateway requests over a loopback HTTP server. Construction points the shared endpoints
 * at that server and destruction puts the saved ones back, so client code reaches it without being
 * told. Answer turns away a wrong address first, then spends a one-shot raw reply, then a one-shot
 * fault, and only after that records the call and builds the scripted answer. FLock guards the
 * scripts and the recorded calls, which the test and the request handler share.
 */
#include "efiling/testing/EDeclarationFakeServer.h"

#include "ksef/uKsefXades.h"

namespace {

// Content-Length counts bytes, so ABody must already be encoded: a Polish letter counts as two in
// UTF-8.
QByteArray FakeHttp(int AStatus, const QByteArray& AType, const QByteArray& ABody)
{
    return "HTTP/1.1 " + QByteArray::number(AStatus) + (AStatus == 200 ? " OK" : AStatus == 404 ? " Not Found" : " Error")
         + "\r\nContent-Type: " + AType + "\r\nContent-Length: " + QByteArray::number(ABody.size()) + "\r\nConnection: close\r\n\r\n" + ABody;
}

// ABody goes in as markup, so callers escape their own text first.
QByteArray FakeEnvelope(const QString& ABody)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                           "<soap:Body>")
            + ABody + QStringLiteral("</soap:Body></soap:Envelope>"))
        .toUtf8();
}

QByteArray FakeFault(const QString& AText)
{
    return FakeHttp(500, "text/xml; charset=utf-8",
                    FakeEnvelope(QStringLiteral("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>") + KsefXmlEscape(AText)
                                 + QStringLiteral("</faultstring></soap:Fault>")));
}

QString FakeText(const QString& ABody, const QString& AName)
{
    QString value;
    EDeclarationElementText(ABody, AName, value);
    return value;
}

} // namespace

// FServer is the last member, so the lock and the scripts exist before a request can arrive and
// outlive the server on destruction. The default answers are set before the address is published.
TEDeclarationFakeServer::TEDeclarationFakeServer()
    : FSaved(EDeclarationEndpoints()), FServer([this](const TLoopbackRequest& ARequest) { return Answer(ARequest); })
{
    FSend.ReferenceId = QStringLiteral("REF-E-DEKL-0001");
    FSend.Status = 300;
    FUpo.Status = 200;
    TEDeclarationEndpoints e = FSaved;
    e.UrlOverride = Url();
    SetEDeclarationEndpoints(e);
}

// Each instance restores what it found, so nested ones must end in reverse order.
TEDeclarationFakeServer::~TEDeclarationFakeServer() { SetEDeclarationEndpoints(FSaved); }

QString TEDeclarationFakeServer::Url() const { return QStringLiteral("http://127.0.0.1:%1/uslugi/dokumenty").arg(FServer.Port()); }

QList<TEDeclarationFakeCall> TEDeclarationFakeServer::Calls() const
{
    std::lock_guard lock(FLock);
    return FCalls;
}

void TEDeclarationFakeServer::SetSendAnswer(const TEDeclarationFakeAnswer& AAnswer)
{
    std::lock_guard lock(FLock);
    FSend = AAnswer;
}

void TEDeclarationFakeServer::SetUpoAnswer(const TEDeclarationFakeAnswer& AAnswer)
{
    std::lock_guard lock(FLock);
    FUpo = AAnswer;
}

// An empty text arms nothing, because Answer takes an empty FFault as no fault pending.
void TEDeclarationFakeServer::FailNext(const QString& AFaultString)
{
    std::lock_guard lock(FLock);
    FFault = AFaultString;
}

// If a fault is armed too, this reply goes first and the fault waits for the next request.
void TEDeclarationFakeServer::ReplyNext(const QByteArray& ARawReply)
{
    std::lock_guard lock(FLock);
    FRaw = ARawReply;
}

QString TEDeclarationFakeServer::Upo(const QString& AReference)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Potwierdzenie xmlns=\"http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/"
                          "Potwierdzenie/\" wersjaSchemy=\"1-0\"><NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</NazwaPodmiotuPrzyjmujacego>"
                          "<NumerReferencyjny>")
         + KsefXmlEscape(AReference)
         + QStringLiteral("</NumerReferencyjny><SkrotDokumentu>AbCdEf==</SkrotDokumentu><SkrotZlozonejStruktury>GhIj==</SkrotZlozonejStruktury>"
                          "<NazwaStrukturyLogicznej>PIT11(29)_v1-0E.xsd</NazwaStrukturyLogicznej><KodFormularza>PIT-11</KodFormularza>"
                          "<DataWplyniecia>2026-02-10T10:15:00</DataWplyniecia><StempelCzasu>2026-02-10T10:15:02</StempelCzasu></Potwierdzenie>");
}

QByteArray TEDeclarationFakeServer::Answer(const TLoopbackRequest& ARequest)
{
    const QList<QByteArray> line = ARequest.RequestLine.split(' ');
    // Checked before the one-shot replies, so a request to a wrong address neither uses one up nor
    // appears in Calls. A short request line also lands here, since value() gives an empty item
    // past the end.
    if (line.value(0) != "POST" || line.value(1) != "/uslugi/dokumenty")
        return FakeHttp(404, "text/html", "<html><body><h1>404 Not Found</h1><p>Nie znaleziono strony.</p></body></html>");
    std::lock_guard lock(FLock);
    if (!FRaw.isEmpty()) {
        const QByteArray raw = FRaw;
        FRaw.clear();
        return raw;
    }
    if (!FFault.isEmpty()) {
        const QString fault = FFault;
        FFault.clear();
        return FakeFault(fault);
    }
    const QString body = QString::fromUtf8(ARequest.Body);
    TEDeclarationFakeCall call;
    call.SoapAction = ARequest.Header("SOAPAction");
    call.ContentType = ARequest.Header("Content-Type");
    // The closing bracket makes the match exact, so an operation element with attributes or
    // another prefix stays unrecognised.
    for (const char* op : {"sendUnsignDocument", "sendDocument", "requestUPO"})
        if (body.contains(QStringLiteral("<ns:") + QLatin1String(op) + u'>'))
            call.Operation = QLatin1String(op);
    call.Document = QByteArray::fromBase64(FakeText(body, QStringLiteral("document")).toLatin1());
    call.Language = FakeText(body, QStringLiteral("language"));
    call.SignatureType = FakeText(body, QStringLiteral("signatureType"));
    call.RefId = FakeText(body, QStringLiteral("refId"));
    // Recorded before the checks below, so a test can still inspect a call that gets a fault.
    FCalls.append(call);
    if (call.Operation.isEmpty())
        return FakeFault(QStringLiteral("Nieznana operacja"));
    if (call.ContentType != "text/xml; charset=utf-8" || call.SoapAction != '"' + QByteArray("urn:") + call.Operation.toLatin1() + '"')
        return FakeFault(QStringLiteral("Nieprawidłowy nagłówek żądania"));
    const bool upo = call.Operation == QStringLiteral("requestUPO");
    const TEDeclarationFakeAnswer a = upo ? FUpo : FSend;
    QString out = QStringLiteral("<ns:") + call.Operation + QStringLiteral("Response xmlns:ns=\"") + EDeclarationMessageNamespace() + u'"' + u'>';
    // A receipt request never gets a refId, even a scripted one, so the caller must keep the
    // reference it asked with.
    if (!a.ReferenceId.isEmpty() && !upo)
        out += QStringLiteral("<ns:refId>") + KsefXmlEscape(a.ReferenceId) + QStringLiteral("</ns:refId>");
    out += QStringLiteral("<ns:status>%1</ns:status>").arg(a.Status);
    if (!a.Description.isEmpty())
        out += QStringLiteral("<ns:statusOpis>") + KsefXmlEscape(a.Description) + QStringLiteral("</ns:statusOpis>");
    // A scripted receipt wins for either operation and whatever the status. Otherwise only
    // requestUPO with status 200 gets a generated one: 303 yields none.
    const QString receipt = !a.Upo.isEmpty() ? a.Upo : upo && a.Status == 200 ? Upo(call.RefId) : QString();
    if (!receipt.isEmpty())
        out += QStringLiteral("<ns:upo>") + KsefXmlEscape(receipt) + QStringLiteral("</ns:upo>");
    out += QStringLiteral("</ns:") + call.Operation + QStringLiteral("Response>");
    return FakeHttp(200, "text/xml; charset=utf-8", FakeEnvelope(out));
}
