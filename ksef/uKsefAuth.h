#pragma once
// The KSeF 2.0 sign-in of a company over one API client: with a KSeF token, with a signer, or with a document
// signed outside the program; then the wait for KSeF's decision and the redemption of the access and refresh
// tokens. Also refreshes and revokes, and caches KSeF's public-key certificates for an hour.

#include "ksef/uKsefApi.h"
#include "ksef/uKsefCertificate.h"
#include "ksef/uKsefXades.h"

#include <functional>
#include <memory>
#include <mutex>

class TKsefAuthenticator {
public:
    using TClock = std::function<TDateTime()>; // current UTC time
    using TSleep = std::function<void(int)>;   // milliseconds
    using TProgress = std::function<void(const QString&)>;

    // A missing client raises EArgumentNilException. With AOwnsApi the authenticator frees the client.
    TKsefAuthenticator(TKsefApiClient* AApi, bool AOwnsApi);
    explicit TKsefAuthenticator(std::unique_ptr<TKsefApiClient> AApi);
    ~TKsefAuthenticator();
    TKsefAuthenticator(const TKsefAuthenticator&) = delete;
    TKsefAuthenticator& operator=(const TKsefAuthenticator&) = delete;

    TKsefApiClient& Api() const { return *FApi; }
    TClock Clock;
    TSleep Sleep;
    int PollTimeout = 300000;
    TProgress OnProgress;

    void InvalidatePublicKeys();
    TKsefPublicKey PublicKey(TKsefKeyUsage AUsage);
    TKsefTokens AuthenticateWithToken(const TKsefContextIdentifier& AContext, const QString& AKsefToken);
    TKsefTokens AuthenticateWithToken(const TKsefContextIdentifier& AContext, const TKsefSecret& AKsefToken);
    TKsefTokens AuthenticateWithSigner(const TKsefContextIdentifier& AContext, TKsefSubjectIdentifierType ASubjectType,
                                       const IKsefSignerPtr& ASigner);
    QString PrepareExternalSignature(const TKsefContextIdentifier& AContext, TKsefSubjectIdentifierType ASubjectType,
                                     TKsefChallenge& AChallenge);
    TKsefTokens AuthenticateWithSignedXml(const QString& ASignedXml);
    TKsefTokens Refresh(const TKsefTokens& ATokens);
    void Revoke(const TKsefTokens& ATokens);

    static bool IsCredentialRejection(const EKsefError& AError);

private:
    TDateTime Now() const;
    void Progress(const QString& AText) const;
    TKsefAuthInit StartTokenAuthentication(const TKsefContextIdentifier& AContext, const TKsefSecret& AToken);
    TKsefTokens WaitAndRedeem(const TKsefAuthInit& AInit);

    TKsefApiClient* FApi = nullptr;
    bool FOwnsApi = false;
    // The key cache is shared by the threads that use one authenticator.
    std::mutex FKeysLock;
    TKsefPublicKeys FPublicKeys;
    TDateTime FPublicKeysLoadedAt = 0;
};
