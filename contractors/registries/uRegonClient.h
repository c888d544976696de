#pragma once
// The GUS REGON register through its BIR 1.1 SOAP 1.2 service: entities by one NIP or up to 20 NIPs, and the
// start date of an entity's activity from its full report. Every operation logs in, does its one call and
// logs out. The envelope is cut out of the reply (it may sit inside MIME part headers) and read as XML, as is
// the escaped XML the service returns inside a result element; a DOCTYPE is refused in both.

#include "contractors/uOnlineRegistry.h"

#include <QString>

inline const QString RegonServiceName = QStringLiteral("REGON (GUS BIR)");
inline constexpr int RegonMaxBatch = 20;

class TRegonClient : public IRegonClient, public IRegonReportClient {
public:
    // An empty service URL selects the default endpoint (a setting, see uRegistryHosts).
    TRegonClient(const QString& AUserKey, const QString& AServiceUrl = {});

    TRegonEntities SearchByNip(const QString& ANip) override;
    TRegonEntities SearchByNips(const QStringList& ANips) override;
    TDateTime GetStartDate(const TRegonEntity& AEntity) override;

    const QString& ServiceUrl() const { return FServiceUrl; }

    static QString BuildEnvelope(const QString& AServiceUrl, const QString& AOperation, const QString& ABody);
    static QString ExtractEnvelope(const QString& AResponse);
    // The text of the first element of that local name (any prefix); AFound tells whether there is one.
    static QString ElementText(const QString& AXml, const QString& AName, bool* AFound = nullptr);
    static TRegonEntities ParseSearchResult(const QString& AXml);
    static QString StartDateReport(const QString& AEntityType, int ASilosId);
    static TDateTime ParseStartDate(const QString& AXml);

private:
    QString CallOperation(const QString& AOperation, const QString& ABody, const QString& ASessionId) const;
    QString CallInSession(const QString& AOperation, const QString& ABody) const;
    TRegonEntities SearchEntities(const QString& AParameters) const;

    const QString FUserKey;
    const QString FServiceUrl;
    const int FConnectionTimeout;
    const int FResponseTimeout;
};
