#pragma once
// The one entry point to the public registries for a tax number: GUS REGON, the VAT white list, VIES and
// CEIDG. Numbers are normalised and checked before any query (a wrong check digit is answered without asking
// anybody), batches are cut to the sizes the services accept, a failed answer inside a batch becomes an error
// text of its lookup, and every answer is logged. The service writes nothing during a call: several threads
// may use it at once.

#include "contractors/uOnlineRegistry.h"

#include <QString>
#include <functional>
#include <memory>

// Where the GUS user key and the CEIDG token come from.
class IOnlineRegistryCredentials {
public:
    virtual ~IOnlineRegistryCredentials() = default;
    virtual QString GusUserKey() = 0;
    virtual QString CeidgToken() = 0; // may be empty
};

class TNoOnlineRegistryCredentials : public IOnlineRegistryCredentials {
public:
    QString GusUserKey() override { return {}; }
    QString CeidgToken() override { return {}; }
};

// The key and the token from the environment variables QEV_GUS_USER_KEY and QEV_CEIDG_TOKEN, read at each call.
class TEnvironmentOnlineRegistryCredentials : public IOnlineRegistryCredentials {
public:
    QString GusUserKey() override;
    QString CeidgToken() override;
};

inline constexpr int OnlineRegistryRegonBatch = 20;
inline constexpr int OnlineRegistryVatBatch = 30;

class TOnlineRegistryService {
public:
    TOnlineRegistryService(std::shared_ptr<IRegonClient> ARegon, std::shared_ptr<IVatWhiteListClient> AVatWhiteList,
                           std::shared_ptr<IViesClient> AVies, std::shared_ptr<IOnlineRegistryCredentials> ACredentials);
    // No REGON client (one is built per call with the user key), the white-list and VIES clients at their
    // configured addresses.
    static std::shared_ptr<TOnlineRegistryService> CreateDefault(std::shared_ptr<IOnlineRegistryCredentials> ACredentials);

    TNipLookup LookupNip(const QString& ANip, TNipRegistries ARegistries, TDateTime ADate = 0);
    TNipLookups LookupNips(const QStringList& ANips, TNipRegistries ARegistries, TDateTime ADate = 0);
    TCeidgEntry LookupCeidg(const QString& ANip);
    TCeidgEntries LookupCeidgPartners(const QString& ANipSc);
    TDateTime RegonStartDate(const TRegonEntity& AEntity);
    TViesResult CheckVies(const QString& ACountryCode, const QString& AVatNumber, const QString& ARequesterCountryCode,
                          const QString& ARequesterNumber);
    QString CeidgToken() const;
    bool CanUseCeidg() const { return !CeidgToken().isEmpty(); }

    const std::shared_ptr<IOnlineRegistryCredentials>& Credentials() const { return FCredentials; }
    void SetCredentials(std::shared_ptr<IOnlineRegistryCredentials> ACredentials);
    const std::shared_ptr<IVatWhiteListClient>& VatWhiteList() const { return FVatWhiteList; }
    const std::shared_ptr<IViesClient>& Vies() const { return FVies; }

    // Set before the service is shared between threads; unset in the running program but the fallback.
    std::function<TDateTime()> Clock;
    std::function<std::shared_ptr<IRegonClient>(const QString& AUserKey)> RegonClientFactory;
    std::function<std::shared_ptr<ICeidgClient>(const QString& AToken)> CeidgClientFactory;
    std::function<QString()> CeidgTokenFallback; // second source of the CEIDG token (the program parameters)
    std::function<QString()> GusUserKeyFallback; // second source of the GUS REGON user key (the program parameters)
    QString GusUserKey() const;

private:
    TDateTime Today() const;
    TDateTime QueryDate(TDateTime ADate) const;
    std::shared_ptr<IRegonClient> RegonClient() const;
    std::shared_ptr<ICeidgClient> CeidgClient(const QString& ANip, QString& ANormalized) const;

    std::shared_ptr<IRegonClient> FRegon;
    std::shared_ptr<IVatWhiteListClient> FVatWhiteList;
    std::shared_ptr<IViesClient> FVies;
    std::shared_ptr<IOnlineRegistryCredentials> FCredentials;
};
