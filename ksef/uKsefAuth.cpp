/*
 * Runs each sign-in to KSeF as one chain: ask for a challenge, send it back encrypted with the
 * token or inside a signed document, poll the operation until it is decided, then redeem the
 * tokens. The token and signature paths differ only up to the reference they obtain; both end in
 * the same wait. Public keys are the only state kept between calls and are guarded by a lock,
 * while tokens are returned to the caller and never stored here. Time, waiting and progress go
 * through replaceable hooks, which must be set before a call that relies on them.
 */
#include "ksef/uKsefAuth.h"

#include "ksef/uKsefSettings.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/rtl/Format.h"

#include <QThread>
#include <cmath>

TKsefAuthenticator::TKsefAuthenticator(TKsefApiClient* AApi, bool AOwnsApi) : FApi(AApi), FOwnsApi(AOwnsApi)
{
    if (!AApi)
        throw EArgumentNilException(QStringLiteral("Uwierzytelnienie KSeF wymaga klienta API."));
}

// The pointer is released only after the delegated constructor has succeeded. If that one throws,
// the destructor does not run and the unique_ptr still frees the client; afterwards FOwnsApi takes
// over, so the client is deleted exactly once.
TKsefAuthenticator::TKsefAuthenticator(std::unique_ptr<TKsefApiClient> AApi) : TKsefAuthenticator(AApi.get(), true)
{
    AApi.release(); // owned from here on
}

TKsefAuthenticator::~TKsefAuthenticator()
{
    if (FOwnsApi)
        delete FApi;
}

// Must yield UTC, because the result is compared with certificate and token validity and converted
// to local time for the login cut-off.
TDateTime TKsefAuthenticator::Now() const
{
    return Clock ? Clock() : KsefUtcNow();
}

void TKsefAuthenticator::Progress(const QString& AText) const
{
    if (OnProgress)
        OnProgress(AText);
}

void TKsefAuthenticator::InvalidatePublicKeys()
{
    std::lock_guard lock(FKeysLock);
    // An empty list alone forces PublicKey to download again, whatever the load time says.
    FPublicKeys.clear();
    FPublicKeysLoadedAt = 0;
}

// The lock stays held during the download, so threads that arrive meanwhile wait and then find the
// filled cache instead of each asking KSeF.
TKsefPublicKey TKsefAuthenticator::PublicKey(TKsefKeyUsage AUsage)
{
    const TDateTime now = Now();
    TKsefPublicKey key;
    std::lock_guard lock(FKeysLock);
    // Whole minutes between the two moments, counted on milliseconds so that day fractions do not round down.
    const qint64 minutes = std::llround(std::fabs(now - FPublicKeysLoadedAt) * 86400000.0) / 60000;
    // An age of 59 min 59.999 s is 3599999 ms, gives 59 and still uses the cache; 3600000 ms gives
    // 60 and reloads. Because of the absolute difference, a clock set back by an hour or more
    // reloads too. So does a young cache with no key valid now for this usage.
    if (!FPublicKeys.isEmpty() && minutes < 60 && FindKsefPublicKey(FPublicKeys, AUsage, now, key))
        return key;
    // When the download throws, the old list and its load time stay as they were.
    FPublicKeys = FApi->GetPublicKeys();
    FPublicKeysLoadedAt = now;
    if (FindKsefPublicKey(FPublicKeys, AUsage, now, key))
        return key;
    throw EKsefError(QStringLiteral("KSeF nie udostępnia ważnego klucza publicznego do szyfrowania") +
                         (AUsage == TKsefKeyUsage::kkuKsefTokenEncryption ? QStringLiteral(" tokena.") : QStringLiteral(" danych sesji.")),
                     0, 0, QString());
}

TKsefAuthInit TKsefAuthenticator::StartTokenAuthentication(const TKsefContextIdentifier& AContext, const TKsefSecret& AToken)
{
    Progress(QStringLiteral("Pobieranie wyzwania KSeF..."));
    const TKsefChallenge challenge = FApi->Challenge();
    const TKsefPublicKey key = PublicKey(TKsefKeyUsage::kkuKsefTokenEncryption);
    QByteArray token = AToken.RevealUtf8();
    // The encrypted text is the token, a bar and the challenge's own timestamp: token "abc" with
    // 1700000000000 gives "abc|1700000000000". The timestamp has to come from the same challenge
    // that is sent below.
    QByteArray plain = token + '|' + QByteArray::number(challenge.TimestampMs);
    QByteArray encrypted;
    try {
        encrypted = KsefRsaOaepEncrypt(key.Certificate, plain);
    } catch (...) {
        // Both buffers hold the token in clear, so they are wiped on the failure path as well,
        // before the exception moves on.
        TKsefSecret::Wipe(token);
        TKsefSecret::Wipe(plain);
        throw;
    }
    TKsefSecret::Wipe(token);
    TKsefSecret::Wipe(plain);
    Progress(QStringLiteral("Uwierzytelnianie tokenem KSeF..."));
    return FApi->AuthenticateWithToken(challenge.Challenge, AContext, encrypted, key.PublicKeyId);
}

TKsefTokens TKsefAuthenticator::AuthenticateWithToken(const TKsefContextIdentifier& AContext, const QString& AKsefToken)
{
    // Trimming keeps blanks pasted around the token out of the encrypted text.
    return AuthenticateWithToken(AContext, TKsefSecret::FromString(AKsefToken.trimmed()));
}

TKsefTokens TKsefAuthenticator::AuthenticateWithToken(const TKsefContextIdentifier& AContext, const TKsefSecret& AKsefToken)
{
    if (AKsefToken.IsEmpty())
        throw EKsefError(QStringLiteral("Brak tokena KSeF - wpisz go w ustawieniach KSeF firmy."), 0, 0, QString());
    if (AContext.IsEmpty())
        throw EKsefError(QStringLiteral("Brak NIP-u firmy do uwierzytelnienia w KSeF."), 0, 0, QString());
    try {
        TKsefAuthInit init;
        try {
            init = StartTokenAuthentication(AContext, AKsefToken);
        } catch (const EKsefError& e) {
            // Each attempt takes a new challenge, so the retry repeats the whole start and not
            // just the encryption. A second 21470 is not caught here and reaches the outer
            // handler.
            if (e.Code() != 21470)
                throw;
            // KSeF no longer knows the key the token was encrypted with: reload the keys and try once more.
            InvalidatePublicKeys();
            init = StartTokenAuthentication(AContext, AKsefToken);
        }
        return WaitAndRedeem(init);
    } catch (const EKsefError& e) {
        // The message is replaced only when the token login period has ended by local time and the
        // error is a refusal of the credentials. Other errors are rethrown unchanged with their
        // own type.
        if (!KsefTokenLoginEnded(KsefUtcToLocal(Now())) || !IsCredentialRejection(e))
            throw;
        const QString message = KsefTokenRejectedText(e.Message());
        // The type is kept for callers that catch EKsefAuthError separately; status, code and
        // details are carried over.
        if (dynamic_cast<const EKsefAuthError*>(&e))
            throw EKsefAuthError(message, e.HttpStatus(), e.Code(), e.Details());
        throw EKsefError(message, e.HttpStatus(), e.Code(), e.Details());
    }
}

bool TKsefAuthenticator::IsCredentialRejection(const EKsefError& AError)
{
    // Tested first, since a rate-limit answer (HTTP 429) would otherwise fall into the 400-499
    // range below and pass for a refused credential.
    if (dynamic_cast<const EKsefConnectionError*>(&AError) || dynamic_cast<const EKsefRateLimit*>(&AError))
        return false;
    // Authentication errors raised by WaitAndRedeem carry HTTP status 0, so here the KSeF code
    // decides: 400 and up is a refusal, 0 is not.
    if (dynamic_cast<const EKsefAuthError*>(&AError))
        return AError.Code() > 399;
    return AError.HttpStatus() >= 400 && AError.HttpStatus() <= 499;
}

TKsefTokens TKsefAuthenticator::AuthenticateWithSigner(const TKsefContextIdentifier& AContext, TKsefSubjectIdentifierType ASubjectType,
                                                       const IKsefSignerPtr& ASigner)
{
    if (!ASigner)
        throw EArgumentNilException(QStringLiteral("Uwierzytelnienie podpisem wymaga certyfikatu."));
    const TKsefCertificateInfo info = ASigner->Certificate();
    // One moment serves both the validity check and the signed document. The check comes before
    // the challenge, so an expired certificate costs no request.
    const TDateTime now = Now();
    if (!info.IsValidAt(now))
        throw EKsefError(Format(QStringLiteral("Certyfikat %s jest nieważny (ważny od %s do %s UTC)."), info.DisplayName,
                                DateTimeToStr(info.NotBefore), DateTimeToStr(info.NotAfter)),
                         0, 0, QString());
    Progress(QStringLiteral("Pobieranie wyzwania KSeF..."));
    const TKsefChallenge challenge = FApi->Challenge();
    Progress(QStringLiteral("Podpisywanie dokumentu uwierzytelnienia..."));
    const QString xml = SignedAuthTokenRequest(challenge.Challenge, AContext, ASubjectType, ASigner, now);
    return AuthenticateWithSignedXml(xml);
}

// First half of signing outside the program: the returned document, once signed, goes to
// AuthenticateWithSignedXml. AChallenge is left untouched if the request throws.
QString TKsefAuthenticator::PrepareExternalSignature(const TKsefContextIdentifier& AContext, TKsefSubjectIdentifierType ASubjectType,
                                                     TKsefChallenge& AChallenge)
{
    const TKsefChallenge challenge = FApi->Challenge();
    AChallenge = challenge;
    return AuthTokenRequestDocument(challenge.Challenge, AContext, ASubjectType);
}

TKsefTokens TKsefAuthenticator::AuthenticateWithSignedXml(const QString& ASignedXml)
{
    // Only a text search, meant to stop a document that came back unsigned; it does not examine
    // the signature.
    if (!ASignedXml.contains(QLatin1String("Signature"), Qt::CaseSensitive))
        throw EKsefError(QStringLiteral("Dokument uwierzytelnienia nie zawiera podpisu XAdES."), 0, 0, QString());
    Progress(QStringLiteral("Wysyłanie podpisanego dokumentu uwierzytelnienia..."));
    const TKsefAuthInit init = FApi->AuthenticateWithXades(ASignedXml, false);
    return WaitAndRedeem(init);
}

TKsefTokens TKsefAuthenticator::WaitAndRedeem(const TKsefAuthInit& AInit)
{
    const QString authToken = AInit.AuthenticationToken.Token();
    qint64 elapsed = 0;
    int delay = 1000;
    TKsefAuthStatus status = FApi->GetAuthStatus(AInit.ReferenceNumber, authToken);
    while (status.IsPending()) {
        // Checked after a status answer and before the next sleep, so the answer that follows the
        // last sleep still counts. Only sleeps are added up, not the time the requests take.
        if (elapsed >= PollTimeout)
            throw EKsefAuthError(Format(QStringLiteral("Uwierzytelnianie w KSeF trwa zbyt długo (ponad %d s) - KSeF nadal sprawdza certyfikat. "
                                                       "Spróbuj ponownie za chwilę. Numer operacji: %s."),
                                        PollTimeout / 1000, AInit.ReferenceNumber),
                                 0, status.Code, QString());
        Progress(QStringLiteral("Oczekiwanie na potwierdzenie uwierzytelnienia przez KSeF..."));
        if (Sleep)
            Sleep(delay);
        else
            QThread::msleep(static_cast<unsigned long>(delay));
        elapsed += delay;
        // Waits grow 1, 2, 3, 4, 5 s and then stay at 5 s. The first five add up to 15 s, and 57
        // more reach the default limit of 300 s.
        if (delay < 5000)
            delay += 1000;
        status = FApi->GetAuthStatus(AInit.ReferenceNumber, authToken);
    }
    if (status.IsSuccess()) {
        Progress(QStringLiteral("Pobieranie tokenów dostępu KSeF..."));
        TKsefTokens tokens = FApi->RedeemTokens(authToken);
        Progress(QStringLiteral("Uwierzytelniono w KSeF."));
        return tokens;
    }
    throw EKsefAuthError(Format(QStringLiteral("Uwierzytelnienie w KSeF nie powiodło się (kod %d): %s"), status.Code, status.Text()), 0,
                         status.Code, status.Details);
}

// Only the access token is replaced; the copy keeps the same refresh token, so once that expires a
// full sign-in is needed.
TKsefTokens TKsefAuthenticator::Refresh(const TKsefTokens& ATokens)
{
    if (!ATokens.RefreshToken.IsValidFor(Now(), 0))
        throw EKsefAuthError(QStringLiteral("Sesja KSeF wygasła - wymagane ponowne uwierzytelnienie."), 0, 0, QString());
    TKsefTokens result = ATokens;
    result.AccessToken = FApi->RefreshAccessToken(ATokens.RefreshToken.Token());
    return result;
}

void TKsefAuthenticator::Revoke(const TKsefTokens& ATokens)
{
    // Without an access token there is nothing to identify the session with, so no request is
    // made.
    if (!ATokens.AccessToken.IsEmpty())
        FApi->RevokeCurrentSession(ATokens.AccessToken.Token());
}
