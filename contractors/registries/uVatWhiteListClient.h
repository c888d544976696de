#pragma once
// The Ministry of Finance's on-line VAT white-list search (REST, JSON): the VAT status, identifiers,
// addresses and accounts of a taxpayer on a day, for one NIP or up to 30 NIPs in one request.

#include "contractors/uOnlineRegistry.h"

#include <QString>

inline const QString VatWhiteListServiceName = QStringLiteral("Wykaz podatników VAT (MF)");
inline constexpr int VatWhiteListMaxBatch = 30;

class TVatWhiteListClient : public IVatWhiteListClient {
public:
    // An empty base URL selects the default root (a setting, see uRegistryHosts); "/" is appended when missing.
    explicit TVatWhiteListClient(const QString& ABaseUrl = {});

    TVatWhiteListEntry SearchByNip(const QString& ANip, TDateTime ADay) override;
    TVatWhiteListEntries SearchByNips(const QStringList& ANips, TDateTime ADay) override;

    const QString& BaseUrl() const { return FBaseUrl; }

    static QString BuildUrl(const QString& ABaseUrl, const QString& ANip, TDateTime ADate);
    static QString BuildBatchUrl(const QString& ABaseUrl, const QStringList& ANips, TDateTime ADate);
    static TDateTime ParseRequestDateTime(const QString& AText);
    static QString ParseError(const QString& AJson);
    static TVatWhiteListEntry ParseResponse(const QString& AJson, const QString& ANip, TDateTime ADate);
    static TVatWhiteListEntries ParseBatchResponse(const QString& AJson, const QStringList& ANips, TDateTime ADate);

private:
    QString Send(const QString& AUrl) const;

    const QString FBaseUrl;
    const int FConnectionTimeout;
    const int FResponseTimeout;
};
