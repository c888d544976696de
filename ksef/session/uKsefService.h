#pragma once
// Each company's connection to KSeF for the program session: its connection data, the sign-in by the
// configured method, the tokens of the current KSeF session held in memory, refresh tokens remembered
// across runs in the user's registry (sealed with the user's data protection), and valid access tokens for
// the senders, downloaders and windows. The service guards its own state, so the invoice windows and the
// inbox may call it from their worker threads at once.

#include "db/uCompany.h"
#include "ksef/uKsefApi.h"
#include "ksef/uKsefAuth.h"
#include "ksef/uKsefSettings.h"
#include "ksef/uKsefSettingsRepository.h"

#include <QHash>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

struct TKsefSession {
    int CompanyId = 0;
    QString Nip; // as stored in the company register
    TKsefEnvironment Environment = TKsefEnvironment::keProduction;
    TKsefTokens Tokens;
    TDateTime AuthenticatedAt = 0; // UTC; 0 for a session restored from the registry
};

struct TKsefConnectionInfo {
    TCompany Company;
    TKsefEnvironment Environment = TKsefEnvironment::keProduction;
    TKsefCredentials Credentials;
    TKsefContextIdentifier ContextIdentifier() const { return TKsefContextIdentifier::FromNip(Company.Nip); }
};

// Remembered sessions: one protected value per environment code and NIP under the key given.
class TKsefSessionStore {
public:
    explicit TKsefSessionStore(const QString& AKey);
    const QString& Key() const { return FKey; }

    static QString Fingerprint(const TKsefCredentials& ACredentials);
    // Writes only a non-empty refresh token; the access token is never stored.
    void Save(const QString& ANip, TKsefEnvironment AEnvironment, const QString& AFingerprint, const TKsefTokens& ATokens);
    bool TryLoad(const QString& ANip, TKsefEnvironment AEnvironment, const QString& AFingerprint, TDateTime AUtcNow, int AMarginSeconds,
                 TKsefTokens& ATokens);
    void Remove(const QString& ANip, TKsefEnvironment AEnvironment);
    bool Exists(const QString& ANip, TKsefEnvironment AEnvironment);
    static QString ValueName(const QString& ANip, TKsefEnvironment AEnvironment);

private:
    QString FKey;
};

inline constexpr const char* KsefSessionRegistryKey = "Software\\QEV Software\\KSeF\\Sesje";

class TKsefService {
public:
    using TClock = std::function<TDateTime()>; // current UTC time
    using TSleep = std::function<void(int)>;   // milliseconds

    // Without a transport the service talks over HTTP and remembers sessions in the registry; with one it
    // remembers nothing across runs unless a store is set.
    TKsefService(TKsefSettingsRepository* ARepository, IKsefTransportPtr ATransport = nullptr);
    ~TKsefService();
    TKsefService(const TKsefService&) = delete;
    TKsefService& operator=(const TKsefService&) = delete;

    TKsefSettingsRepository& Repository() const { return *FRepository; }
    TKsefSessionStore* SessionStore() const;
    void SetSessionStore(std::unique_ptr<TKsefSessionStore> AStore);
    // Handed to an authenticator only when it is created.
    TClock Clock;
    TSleep Sleep;

    TKsefAuthenticator& Authenticator(TKsefEnvironment AEnvironment);
    TKsefConnectionInfo GetConnectionInfo(int ACompanyId);
    TKsefTokens Authenticate(const TKsefConnectionInfo& AInfo);
    TKsefTokens EnsureTokens(const TKsefConnectionInfo& AInfo, const TKsefTokens& ACurrent);
    void RememberSession(const TKsefConnectionInfo& AInfo, const TKsefTokens& ATokens);
    TKsefTokens AuthenticateWithSigner(const TKsefConnectionInfo& AInfo, const IKsefSignerPtr& ASigner);
    TKsefTokens AuthenticateWithSignedXml(const TKsefConnectionInfo& AInfo, const QString& ASignedXml);
    static QString LoginCertificateProblem(const TKsefCredentials& ACredentials, TDateTime AUtcNow);
    TKsefSession Connect(int ACompanyId);
    QString AccessToken(int ACompanyId);
    bool HasSession(int ACompanyId);
    bool TryGetSession(int ACompanyId, TKsefSession& ASession);
    bool RestoreSession(const TKsefConnectionInfo& AInfo, TKsefSession& ASession);
    bool NeedsAuthentication(const TKsefTokens& ATokens);
    void Disconnect(int ACompanyId);
    QString PrepareExternalSignature(int ACompanyId);
    TKsefSession CompleteExternalSignature(int ACompanyId, const QString& ASignedXml);
    bool NeedsExternalSignature(int ACompanyId);
    // The signed document must be a sign-in request whose context NIP has the company's digits.
    static void RequireSignedForCompany(const TKsefConnectionInfo& AInfo, const QString& ASignedXml);
    void SwitchEnvironment(int ACompanyId, TKsefEnvironment AEnvironment, const QString& AUser);

    // The largest signed document read back.
    static constexpr qint64 MaxSignedXmlBytes = 1048576;

private:
    TDateTime UtcNow() const;
    void StoreSession(const TKsefConnectionInfo& AInfo, const TKsefTokens& ATokens, bool ANew);
    void LogCertificateNotices(const TKsefConnectionInfo& AInfo);
    void ForgetRememberedSession(const QString& ANip, TKsefEnvironment AEnvironment);
    bool IsRefreshRejection(const EKsefError& AError) const;
    [[noreturn]] static void RaiseSessionExpired();

    TKsefSettingsRepository* FRepository;
    IKsefTransportPtr FTransport;
    mutable std::recursive_mutex FLock; // guards the two dictionaries and the store pointer
    std::map<TKsefEnvironment, std::unique_ptr<TKsefAuthenticator>> FAuthenticators;
    QHash<int, TKsefSession> FSessions;
    std::unique_ptr<TKsefSessionStore> FSessionStore;
};
