#pragma once
// The NBP web API client: average rates of table A as JSON, at most 90 days a request, turned into
// TNbpTable records. It holds only its address and time-outs, so calls may run on several threads.

#include "refdata/rates/uExchangeRate.h"

#include <QByteArray>
#include <memory>

class INbpRatesClient {
public:
    virtual ~INbpRatesClient() = default;
    virtual TNbpTables GetTables(TDateTime AFrom, TDateTime ATo) = 0;
};

struct TNbpRange {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
};

class TNbpClient : public INbpRatesClient {
public:
    // The public NBP API over HTTPS; the program parameter NbpAddressParam may name another.
    static const QString DefaultBaseUrl;
    static const QString NbpAddressParam;
    static constexpr qint64 MaxReplySize = 5 * 1024 * 1024;

    // Trimmed; empty means DefaultBaseUrl; a final "/" is added when missing. Time-outs in milliseconds;
    // a request ends at the latest after both together, or when the server stays silent for the second.
    explicit TNbpClient(const QString& ABaseUrl = QString(), int AConnectionTimeout = 10000, int AResponseTimeout = 30000);

    TNbpTables GetTables(TDateTime AFrom, TDateTime ATo) override;
    const QString& BaseUrl() const { return FBaseUrl; }
    int ConnectionTimeout() const { return FConnectionTimeout; }
    int ResponseTimeout() const { return FResponseTimeout; }

    static QString BuildUrl(const QString& ABaseUrl, TDateTime AFrom, TDateTime ATo);
    static std::vector<TNbpRange> SplitRange(TDateTime AFrom, TDateTime ATo);
    static TNbpTables ParseTables(const QString& AJson);
    static QString ConnectionErrorMessage(const QString& ADetails);

private:
    // False for a 404 (no table in the range).
    bool FetchJson(const QString& AUrl, QString& AJson) const;

    QString FBaseUrl;
    int FConnectionTimeout = 10000;
    int FResponseTimeout = 30000;
};
