/*
 * Fetches sick-leave report archives from a SOAP service and turns them into certificate
 * documents. Download builds the request, sends it through the injected transport and gives the
 * reply to ParseResponse; Documents then reads the archives and merges their certificates. The
 * caller has to look at the result code between these two steps, because a refusal by the service
 * comes back as a result and not as an exception. The remaining functions keep a settings record
 * per NIP in a protected registry value.
 */
#include "payroll/import/uEzlaService.h"

#include "payroll/import/uEzlaFiles.h"
#include "payroll/import/uImportXml.h"
#include "platform/net/GatewayTransport.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Shared by the whole program. A TEzlaService copies the address when it is built, but
// EzlaHttpTransport reads the credential at each request, so a change reaches existing services in
// part.
TGatewaySetting<TEzlaServiceEndpoint> GEzlaServiceEndpoint(DefaultEzlaServiceEndpoint());
const TGatewayTransport GEzlaServiceExchange(QStringLiteral("usługą ZUS raportów e-ZLA"), {15000, 180000, 32 << 20});

// The same for saving and loading; changing it makes every remembered setting unreadable.
constexpr QStringView kEzlaSettingsEntropy = u"PelvanPlace:RaportyEZLA:ZUS";
// Stops the build when a character is added or lost by accident.
static_assert(kEzlaSettingsEntropy.size() == 27);

// A valid yyyy-mm-dd at the start of the match's captures; 0 otherwise.
TDateTime EzlaServiceDate(const QRegularExpressionMatch& AMatch)
{
    if (!AMatch.hasMatch())
        return 0;
    const QDate d(AMatch.captured(1).toInt(), AMatch.captured(2).toInt(), AMatch.captured(3).toInt());
    // The patterns check digits, not the calendar: 2024-02-30 matches and becomes 0 here.
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

} // namespace

// The login is trimmed because it is sent trimmed; spaces in a password count as part of it.
bool TEzlaServiceSettings::HasCredentials() const { return !Login.trimmed().isEmpty() && !Password.isEmpty(); }

QString TEzlaServiceSettings::EffectiveZipPassword() const { return ZipPassword.isEmpty() ? Password : ZipPassword; }

QString EzlaServiceSoapAction() { return QStringLiteral("zus_channel_platnikRaportyZla_wsdlPlatnikRaportyZla_Binder_pobierzRaporty"); }

QString EzlaServicePath()
{
    return QStringLiteral("/ws/zus.channel.platnikRaportyZla:wsdlPlatnikRaportyZla/zus_channel_platnikRaportyZla_wsdlPlatnikRaportyZla_Port");
}

TEzlaServiceEndpoint DefaultEzlaServiceEndpoint()
{
    return {.Host = QStringLiteral("pue.zus.pl"), .Credential = QStringLiteral("q4w_sender_chan_mxvhdeo:q4w_sender_chan_mxvhdeo"), .UrlOverride = QString()};
}

TEzlaServiceEndpoint EzlaServiceEndpoint() { return GEzlaServiceEndpoint.Get(); }

void SetEzlaServiceEndpoint(const TEzlaServiceEndpoint& AEndpoint) { GEzlaServiceEndpoint.Set(AEndpoint); }

QString EzlaServiceUrl()
{
    const TEzlaServiceEndpoint e = EzlaServiceEndpoint();
    // The override replaces scheme, host, port and path together; Host is then not used.
    if (!e.UrlOverride.isEmpty())
        return e.UrlOverride;
    return QStringLiteral("https://%1:%2").arg(e.Host).arg(EzlaServicePort) + EzlaServicePath();
}

QString EzlaHttpTransport(const QString& AUrl, const QString& ASoapAction, const QString& ARequest, qint32& AHttpStatus)
{
    // Cleared first, so that an exception leaves 0 and not the status of an earlier call.
    AHttpStatus = 0;
    const QUrl url(AUrl);
    const QString scheme = url.scheme().toLower();
    // Checked before the request is built, because its header and body carry passwords that plain
    // http would send readable over the network.
    if (scheme != QStringLiteral("https") && !(scheme == QStringLiteral("http") && IsGatewayLoopbackHost(url.host())))
        throw EEzlaServiceError(Format(QStringLiteral("Nieoczekiwany adres usługi ZUS raportów e-ZLA: %s."), AUrl));
    TGatewayRequest r;
    r.Method = "POST";
    r.Url = AUrl;
    // SOAP 1.1 wants the action in quotes, so they are added here and EzlaServiceSoapAction
    // returns the bare name.
    r.Headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=utf-8")},
                 {QByteArrayLiteral("SOAPAction"), '"' + ASoapAction.toUtf8() + '"'},
                 {QByteArrayLiteral("Authorization"), "Basic " + EzlaServiceEndpoint().Credential.toUtf8().toBase64()}};
    r.Body = ARequest.toUtf8();
    THttpRequest request = GEzlaServiceExchange.PlatformRequest(r);
    request.UserAgent = "QEV Software";
    THttpResponse answer;
    try {
        answer = THttpClient::Send(request);
    } catch (const ENetTransportError& e) {
        // The gateway's own wording speaks of the Ministry's gateways; ZUS users need the port named.
        throw EEzlaServiceError(QStringLiteral("Nie można połączyć się z usługą ZUS raportów e-ZLA (") + url.host()
                                + QStringLiteral(", port 8500). Sprawdź połączenie z internetem i czy zapora nie blokuje portu 8500. Szczegóły: ")
                                + e.Message());
    }
    // An HTTP error status is no exception at this level: it goes out with the body, and Download
    // decides what it means.
    AHttpStatus = answer.Status;
    return QString::fromUtf8(answer.Body);
}

// An empty function is replaced by EzlaHttpTransport, so Download can call FTransport without a
// test. The address is fixed here; a later SetEzlaServiceEndpoint does not change FUrl.
TEzlaService::TEzlaService(TEzlaSoapTransport ATransport)
    : FTransport(ATransport ? std::move(ATransport) : TEzlaSoapTransport(EzlaHttpTransport)), FUrl(EzlaServiceUrl())
{
}

// A TDateTime counts days, and DateOf drops the time of day: any hour of 31 March gives 1 March at
// midnight.
TDateTime TEzlaService::EarliestFrom(TDateTime AToday) { return DateOf(AToday) - EzlaServiceDaysBack; }

QString TEzlaService::RequestXml(const TEzlaServiceSettings& ASettings, const QString& ANip, TDateTime AFrom)
{
    // Login and password are escaped, since an & or < in them would break the XML. The NIP goes
    // out as bare digits: 123-456-32-18 becomes 1234563218.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:zus=\"http://zus/zus.channel.platnikRaportyZla:wsdlPlatnikRaportyZla\">"
                          "<soapenv:Header/><soapenv:Body><zus:PobierzRaporty>")
         + QStringLiteral("<dataOd>") + FormatDateTime(QStringLiteral("yyyy-mm-dd"), AFrom) + QStringLiteral("</dataOd>")
         + QStringLiteral("<login>") + EzlaXmlEscape(ASettings.Login.trimmed()) + QStringLiteral("</login>")
         + QStringLiteral("<haslo>") + EzlaXmlEscape(ASettings.Password) + QStringLiteral("</haslo>")
         + QStringLiteral("<nip>") + DigitsOnly(ANip) + QStringLiteral("</nip>")
         + QStringLiteral("</zus:PobierzRaporty></soapenv:Body></soapenv:Envelope>");
}

TEzlaServiceResult TEzlaService::Download(const TEzlaServiceSettings& ASettings, const QString& ANip, TDateTime AFrom) const
{
    if (!ASettings.HasCredentials())
        throw EEzlaServiceError(QStringLiteral("Podaj adres e-mail i hasło do usługi z harmonogramu raportu e-ZLA w eZUS."));
    // Separators do not count, so a NIP written with dashes passes. Both checks come before the
    // transport is called.
    if (DigitsOnly(ANip).size() != 10)
        throw EEzlaServiceError(QStringLiteral("Raporty e-ZLA pobiera się dla płatnika z NIP-em - uzupełnij NIP firmy."));
    qint32 status = 0;
    const QString reply = FTransport(FUrl, EzlaServiceSoapAction(), RequestXml(ASettings, ANip, AFrom), status);
    // SOAP 1.1 sends its faults with status 500, so such a reply is parsed to get the service's
    // own error text. A 500 without a fault, such as a plain error page, ends in the HTTP code
    // message below.
    if (status == 200 || (status == 500 && reply.contains(QStringLiteral("Fault"))))
        return ParseResponse(reply);
    throw EEzlaServiceError(Format(QStringLiteral("Usługa ZUS raportów e-ZLA odpowiedziała kodem HTTP %d%s."), status,
                                   status == 401 ? QStringLiteral(" (odmowa dostępu do usługi)") : QString()));
}

TEzlaServiceResult TEzlaService::ParseResponse(const QString& AXml)
{
    TEzlaServiceResult result;
    TXmlDocument doc;
    try {
        doc = TXmlDocument::Parse(ImportXmlBytes(AXml));
    } catch (const EXmlParseError& e) {
        throw EEzlaServiceError(QStringLiteral("Usługa ZUS zwróciła odpowiedź, która nie jest poprawnym XML: ") + e.Reason().trimmed());
    }
    const TXmlNode root = doc.Root();
    const TXmlNode fault = EzlaXmlFindElement(root, QStringLiteral("Fault"));
    // Tested before the response element: a fault reply lacks that element and would otherwise be
    // reported as a reply without a result.
    if (!fault.IsNull())
        throw EEzlaServiceError(QStringLiteral("Usługa ZUS zwróciła błąd: ") + EzlaXmlChildText(fault, QStringLiteral("faultstring")));
    const TXmlNode response = EzlaXmlFindElement(root, QStringLiteral("PobierzRaportyResponse"));
    if (response.IsNull())
        throw EEzlaServiceError(QStringLiteral("Usługa ZUS zwróciła odpowiedź bez wyniku pobierania raportów."));
    result.CodeText = EzlaXmlChildText(response, QStringLiteral("kod"));
    bool ok = false;
    // On failure toInt returns 0, which is the success code; without the -1 below an unreadable
    // code would pass for success.
    result.Code = result.CodeText.toInt(&ok);
    if (!ok)
        result.Code = -1;
    result.Description = EzlaXmlChildText(response, QStringLiteral("opis"));
    const TXmlNode reports = EzlaXmlFindElement(response, QStringLiteral("raporty"));
    // A missing list is no error: a refusal such as code 101 returns with its code and description
    // and no reports.
    if (reports.IsNull())
        return result;
    // Open at the end, so a time may follow: 2024-05-06T02:10:00 gives 6 May 2024.
    static const QRegularExpression datePrefix(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    static const QRegularExpression space(QStringLiteral("\\s"));
    for (const TXmlNode& n : EzlaXmlChildElements(reports)) {
        if (!ImportNamed(n, QLatin1StringView("raport")))
            continue;
        TEzlaServiceReport report;
        report.GeneratedOn = EzlaServiceDate(datePrefix.match(EzlaXmlChildText(n, QStringLiteral("dataWygenerowania"))));
        // Base64 in XML is often wrapped into lines, and the strict decoding below would reject
        // the line breaks.
        const QByteArray base64 = EzlaXmlChildText(n, QStringLiteral("zawartosc")).remove(space).toLatin1();
        auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        // One undecodable report fails the whole reply; the reports read before it are not
        // returned.
        if (!decoded)
            throw EEzlaServiceError(QStringLiteral("Usługa ZUS zwróciła raport w nieprawidłowym formacie (base64)."));
        report.Content = std::move(decoded.decoded);
        result.Reports.append(report);
    }
    return result;
}

QString TEzlaService::CodeMessage(const TEzlaServiceResult& AResult)
{
    // The code stands in for a missing description, so a code 150 without one reads "ZUS: kod 150
    // - 150".
    const QString detail = AResult.Description.isEmpty() ? AResult.CodeText : AResult.Description;
    switch (AResult.Code) {
    case 0:
        return QStringLiteral("Pobrano raporty e-ZLA.");
    case 100:
        return Format(QStringLiteral("ZUS: %s - data od może być najwyżej %d dni wstecz."), detail, EzlaServiceDaysBack);
    case 101:
        return Format(QStringLiteral("ZUS: %s. Sprawdź adres e-mail i hasło do usługi z harmonogramu raportu e-ZLA w eZUS (nie login i hasło do "
                                     "eZUS) oraz NIP firmy; raport e-ZLA dla płatnika ustawia się w eZUS: Płatnik - e-ZLA - raporty."),
                      detail);
    case 200:
        return Format(QStringLiteral("ZUS: %s - usługa chwilowo niedostępna, spróbuj później."), detail);
    default:
        // CodeText is shown and not Code, so a code that was no number appears as received instead
        // of as -1.
        return Format(QStringLiteral("ZUS: kod %s - %s"), AResult.CodeText, detail);
    }
}

TEzlaDocuments TEzlaService::Documents(const TEzlaServiceResult& AResult, const QString& AZipPassword)
{
    TEzlaDocuments all;
    for (const TEzlaServiceReport& report : AResult.Reports) {
        const QString day = report.GeneratedOn != 0 ? FormatDateTime(QStringLiteral("yyyy-mm-dd"), report.GeneratedOn) : QString();
        // The day serves just to name the archive; a report without a date is still read. An
        // exception from one archive ends the loop and nothing is returned.
        all.append(ReadEzlaData(report.Content, QStringLiteral("raport e-ZLA ") + day + QStringLiteral(".zip"), AZipPassword));
    }
    // Merged once after the loop, so that certificates from different reports meet in one list.
    return MergeEzlaDocuments(all);
}

QString EzlaXmlEscape(const QString& AText) { return XmlEscaped(AText, xefQuote | xefApostrophe); }

std::vector<TXmlNode> EzlaXmlChildElements(const TXmlNode& ANode)
{
    // An empty list for a null node lets callers loop, or ask for a child's text, on a search
    // result without testing it.
    if (ANode.IsNull())
        return {};
    return ANode.Children();
}

TXmlNode EzlaXmlFindElement(const TXmlNode& ANode, const QString& ALocalName)
{
    if (ANode.IsNull())
        return {};
    for (TXmlNode n = ANode.FirstElementChild(); !n.IsNull(); n = n.NextElementSibling()) {
        if (n.Name().compare(ALocalName, Qt::CaseInsensitive) == 0)
            return n;
        // The subtree is searched before the next sibling, so a nested match wins over a later
        // direct child: in <a><x/></a><x/> the inner x is found. ANode itself is not compared.
        const TXmlNode found = EzlaXmlFindElement(n, ALocalName);
        if (!found.IsNull())
            return found;
    }
    return {};
}

QString EzlaXmlChildText(const TXmlNode& ANode, const QString& ALocalName)
{
    // The first child of that name decides even when its text is empty; later ones are not read.
    for (const TXmlNode& n : EzlaXmlChildElements(ANode))
        if (n.Name().compare(ALocalName, Qt::CaseInsensitive) == 0)
            return n.Text().trimmed();
    return {};
}

TProtectedRegistryValue EzlaSettingsValue(const QString& ANip)
{
    // Loading, saving and clearing build the value here, so 123-456-32-18 and 1234563218 reach the
    // same record. The digits are also part of the entropy, which ties the protected text to its
    // company.
    const QString digits = DigitsOnly(ANip);
    return TProtectedRegistryValue::Make(QStringLiteral("Software\\QEV Software\\Pelvan i Place\\Raporty e-ZLA"), digits,
                                         (kEzlaSettingsEntropy.toString() + digits).toUtf8());
}

bool LoadEzlaServiceSettings(const QString& ANip, TEzlaServiceSettings& ASettings)
{
    // Reset first, so that a false return leaves empty settings and not those of a company loaded
    // before.
    ASettings = {};
    QString text;
    if (!EzlaSettingsValue(ANip).LoadText(text))
        return false;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
    // Damaged text gives a null document, which is no object either. Missing keys are tolerated
    // further down and read as empty strings.
    if (!json.isObject())
        return false;
    const QJsonObject o = json.object();
    ASettings.Login = o.value(QStringLiteral("login")).toString();
    ASettings.Password = o.value(QStringLiteral("haslo")).toString();
    ASettings.ZipPassword = o.value(QStringLiteral("hasloZip")).toString();
    // Closed at the end, unlike the pattern for the reports: saving writes exactly yyyy-mm-dd, and
    // a longer text gives 0.
    static const QRegularExpression wholeDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    ASettings.LastDownload = EzlaServiceDate(wholeDate.match(o.value(QStringLiteral("ostatniePobranie")).toString()));
    return true;
}

void SaveEzlaServiceSettings(const QString& ANip, const TEzlaServiceSettings& ASettings)
{
    // Built from ASettings alone, with nothing merged from the stored record: to change one field,
    // load the settings first and save them whole.
    QJsonObject o;
    o.insert(QStringLiteral("login"), ASettings.Login.trimmed());
    o.insert(QStringLiteral("haslo"), ASettings.Password);
    o.insert(QStringLiteral("hasloZip"), ASettings.ZipPassword);
    // No download yet is stored as a missing key, which loads as 0 again.
    if (ASettings.LastDownload != 0)
        o.insert(QStringLiteral("ostatniePobranie"), FormatDateTime(QStringLiteral("yyyy-mm-dd"), ASettings.LastDownload));
    EzlaSettingsValue(ANip).SaveText(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void ClearEzlaServiceSettings(const QString& ANip) { EzlaSettingsValue(ANip).Clear(); }
