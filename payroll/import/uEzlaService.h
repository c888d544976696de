#pragma once
// The ZUS e-ZLA report service: the reports ZUS generates at night for the payer's report schedule in eZUS,
// handed out by a SOAP web service without signing in to eZUS (operation PobierzRaporty), and the settings of
// that schedule remembered on this computer for each company NIP. No state between calls.

#include "payroll/import/uEzla.h"
#include "platform/xml/Xml.h"
#include "users/uWindowsDataProtection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

struct TEzlaServiceSettings {
    QString Login;       // the e-mail address of the report schedule, not the eZUS login
    QString Password;    // the service password of the schedule
    QString ZipPassword; // of the report archives; empty: the same as Password
    TDateTime LastDownload = 0;

    bool HasCredentials() const;
    QString EffectiveZipPassword() const;
};

struct TEzlaServiceReport {
    TDateTime GeneratedOn = 0; // 0 when missing or no date
    QByteArray Content;        // a ZIP archive, usually encrypted
};
using TEzlaServiceReports = QList<TEzlaServiceReport>;

struct TEzlaServiceResult {
    qint32 Code = 0; // -1 when CodeText is no number
    QString CodeText;
    QString Description;
    TEzlaServiceReports Reports;

    bool IsSuccess() const { return Code == 0; }
};

// (URL, SOAP action, request; out HTTP status) -> reply text, for every status.
using TEzlaSoapTransport = std::function<QString(const QString& AUrl, const QString& ASoapAction, const QString& ARequest, qint32& AHttpStatus)>;

ARDENO_DECLARE_EXCEPTION(EEzlaServiceError, EEzlaError);

// The first day may be at most this many days before today; ZUS refuses older ones with code 100.
inline constexpr int EzlaServiceDaysBack = 30;
inline constexpr int EzlaServicePort = 8500;
QString EzlaServiceSoapAction();
QString EzlaServicePath();

// Where the service lives and the channel credential every payer sends ("user:password"), for the whole
// program; UrlOverride, when set, is the whole address (a fake service of the tests, loopback only).
struct TEzlaServiceEndpoint {
    QString Host;
    QString Credential;
    QString UrlOverride;
};
TEzlaServiceEndpoint DefaultEzlaServiceEndpoint();
TEzlaServiceEndpoint EzlaServiceEndpoint();
void SetEzlaServiceEndpoint(const TEzlaServiceEndpoint& AEndpoint);
QString EzlaServiceUrl();

// One HTTPS POST with the service's headers and time-outs; an address other than https, or http to loopback,
// is refused. A reply that never came raises EEzlaServiceError naming the host and port; a stop, ENetCancelled.
QString EzlaHttpTransport(const QString& AUrl, const QString& ASoapAction, const QString& ARequest, qint32& AHttpStatus);

class TEzlaService {
public:
    // Without a transport, EzlaHttpTransport.
    explicit TEzlaService(TEzlaSoapTransport ATransport = {});

    static TDateTime EarliestFrom(TDateTime AToday);
    static QString RequestXml(const TEzlaServiceSettings& ASettings, const QString& ANip, TDateTime AFrom);
    // A result with a code other than 0 is returned, not raised; the first day is not checked here.
    TEzlaServiceResult Download(const TEzlaServiceSettings& ASettings, const QString& ANip, TDateTime AFrom) const;
    static TEzlaServiceResult ParseResponse(const QString& AXml);
    static QString CodeMessage(const TEzlaServiceResult& AResult);
    // The certificates of all reports, merged; EEzlaPasswordError when the archive password is missing or wrong.
    static TEzlaDocuments Documents(const TEzlaServiceResult& AResult, const QString& AZipPassword);

    const QString& Url() const { return FUrl; }

private:
    TEzlaSoapTransport FTransport;
    QString FUrl;
};

QString EzlaXmlEscape(const QString& AText);
std::vector<TXmlNode> EzlaXmlChildElements(const TXmlNode& ANode);
// Depth first in document order below ANode, local names without regard to case; a null node when none.
TXmlNode EzlaXmlFindElement(const TXmlNode& ANode, const QString& ALocalName);
// The trimmed text of the first direct child of that name; empty when none.
QString EzlaXmlChildText(const TXmlNode& ANode, const QString& ALocalName);

// The remembered settings of one company (by the digits of its NIP) for the current user of this computer.
TProtectedRegistryValue EzlaSettingsValue(const QString& ANip);
// False when nothing readable is stored; never raises.
bool LoadEzlaServiceSettings(const QString& ANip, TEzlaServiceSettings& ASettings);
void SaveEzlaServiceSettings(const QString& ANip, const TEzlaServiceSettings& ASettings);
void ClearEzlaServiceSettings(const QString& ANip);
