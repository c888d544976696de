#pragma once
// An EU VAT number checked in the European Commission's VIES service (REST, JSON). With the requester's own
// number VIES also gives the consultation number. When VIES answers busy the check is repeated a few times
// with a growing pause. Requests go through a pool of kept clients, so batch checks reuse connections;
// the client may be called from several threads at once.

#include "contractors/registries/uRegistryHttp.h"
#include "contractors/uOnlineRegistry.h"

#include <QString>
#include <memory>

inline const QString ViesServiceName = QStringLiteral("VIES (Komisja Europejska)");

class TViesClient : public IViesClient {
public:
    // Empty texts select the default root (a setting, see uRegistryHosts) and "check-vat-number".
    // ARetryDelay is the first pause in milliseconds between busy answers (then twice, three times that).
    explicit TViesClient(const QString& ABaseUrl = {}, const QString& AService = {}, int ARetryDelay = 500);
    ~TViesClient() override;

    TViesResult CheckVat(const QString& ACountryCode, const QString& AVatNumber, const QString& ARequesterCountryCode,
                         const QString& ARequesterNumber) override;

    const QString& BaseUrl() const { return FBaseUrl; }
    const QString& Service() const { return FService; }
    TRegistryHttpPool& Pool() const { return *FPool; }

    static QString BuildRequest(const QString& ACountryCode, const QString& AVatNumber,
                                const QString& ARequesterCountryCode, const QString& ARequesterNumber);
    static TViesResult ParseResponse(const QString& AJson);
    static QString ResponseErrorCode(const QString& AJson);
    static bool IsBusyError(const QString& ACode);
    static QString ErrorText(const QString& ACode, const QString& AMessage);

private:
    const QString FBaseUrl;
    const QString FService;
    const int FConnectionTimeout;
    const int FResponseTimeout;
    const int FMaxAttempts;
    const int FRetryDelay;
    const std::unique_ptr<TRegistryHttpPool> FPool;
};
