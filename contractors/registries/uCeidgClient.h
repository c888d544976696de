#pragma once
// The CEIDG business register through the REST API (v3) of its data warehouse: the entry of a business by its
// owner's NIP and the partners of a civil partnership by the partnership's NIP. The access token goes as a
// bearer token and is never written to the log.

#include "contractors/uOnlineRegistry.h"

#include <QString>

inline const QString CeidgServiceName = QStringLiteral("CEIDG (Hurtownia Danych CEIDG)");
inline constexpr int CeidgMaxPartners = 50;

class TCeidgClient : public ICeidgClient {
public:
    // Raises ERegistryServiceError without a token. An empty base URL selects the default root (a setting,
    // see uRegistryHosts); "/" is appended when missing.
    explicit TCeidgClient(const QString& AToken, const QString& ABaseUrl = {});

    TCeidgEntry SearchByNip(const QString& ANip) override;
    TCeidgEntries SearchPartners(const QString& ANipSc) override;

    const QString& BaseUrl() const { return FBaseUrl; }

    static QString BuildUrl(const QString& ABaseUrl, const QString& ANip);
    static QString BuildPartnersUrl(const QString& ABaseUrl, const QString& ANipSc);
    static QString ErrorCodeText(const QString& ACode);
    static QString ErrorMessage(int AStatusCode, const QString& AStatusText, const QString& ABody);
    static TCeidgEntry ParseResponse(const QString& AJson);
    static TCeidgEntries ParsePartners(const QString& AJson);

private:
    // The body of a 200 reply; empty with ANotFound for 204 and 404.
    QString Get(const QString& AUrl, bool& ANotFound) const;

    const QString FToken;
    const QString FBaseUrl;
    const int FConnectionTimeout;
    const int FResponseTimeout;
};
