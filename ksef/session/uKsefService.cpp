/*
 * Signs companies in to KSeF and keeps their sessions, one per company, in memory and, through
 * TKsefSessionStore, as protected registry values that outlast the program. AccessToken is the
 * main path: it tries the session in memory, then the remembered one, then a refresh, and signs in
 * anew only when these fail. Connect and CompleteExternalSignature always start a new session, and
 * StoreSession records it. FLock guards the session map, the authenticators and the store pointer;
 * it is held only for short accesses, never during network, registry or database work.
 */
#include "ksef/session/uKsefService.h"

#include "db/uCompanyRepository.h"
#include "db/uLogger.h"
#include "ksef/uKsefOfflineKey.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"
#include "platform/xml/Xml.h"
#include "users/uWindowsDataProtection.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Tag of the entropy of remembered sessions: the same text is built for saving and for reading.
const char* const kSessionEntropyTag = "Ardeno.KSeF.Sesja";
// Tokens with less than this many seconds left are treated as expired, so that one does not run
// out between the check and its use.
constexpr int kTokenMarginSeconds = 60;

// Only ASCII digits are kept: "123-456" gives "123456".
QString KssDigitsOf(const QString& AText)
{
    QString digits;
    for (const QChar c : AText)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

// Ties a remembered session to the company, the environment and the credentials it was opened
// with. Save and TryLoad must build exactly the same bytes, so a change of the format makes
// earlier saved sessions unreadable.
QByteArray KssEntropy(const QString& ANip, TKsefEnvironment AEnvironment, const QString& AFingerprint)
{
    return (QLatin1String(kSessionEntropyTag) + QLatin1Char('|') + KsefEnvironmentCode(AEnvironment) + QLatin1Char('|') + ANip +
            QLatin1Char('|') + AFingerprint)
        .toUtf8();
}

QString KssLocalMinute(TDateTime AUtc)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), KsefUtcToLocal(AUtc));
}

} // namespace

// ---- remembered sessions ----

TKsefSessionStore::TKsefSessionStore(const QString& AKey) : FKey(AKey) {}

// One value per environment and NIP: saving again replaces the earlier session, whatever its
// fingerprint.
QString TKsefSessionStore::ValueName(const QString& ANip, TKsefEnvironment AEnvironment)
{
    return KsefEnvironmentCode(AEnvironment) + QLatin1Char('-') + ANip;
}

// Changes whenever the credentials do, by id, change time, subject type, certificate or token
// preview. As it goes into the entropy, a session opened with earlier credentials is not picked up
// with new ones.
QString TKsefSessionStore::Fingerprint(const TKsefCredentials& ACredentials)
{
    QString text = Format(QStringLiteral("%d|%d|%s|%d|%s|%s"), KsefAuthMethodToDb(ACredentials.Method), ACredentials.Id,
                          FormatDateTime(QStringLiteral("yyyymmddhhnnsszzz"), ACredentials.ChangedAt),
                          static_cast<int>(ACredentials.SubjectType), ACredentials.CertificateThumbprint.trimmed().toUpper(),
                          ACredentials.TokenPreview());
    // With this method the certificate's serial number counts too, so replacing the certificate
    // changes the fingerprint even if the other fields stay the same.
    if (ACredentials.Method == TKsefAuthMethod::kamKsefCertificate)
        text += QLatin1Char('|') + ACredentials.KsefCertificate.SerialNumber.trimmed().toUpper();
    return text;
}

// Keeps only the refresh token and its expiry; the access token is not saved and has to be
// obtained again through a refresh. Without a refresh token nothing is written.
void TKsefSessionStore::Save(const QString& ANip, TKsefEnvironment AEnvironment, const QString& AFingerprint, const TKsefTokens& ATokens)
{
    if (ATokens.RefreshToken.IsEmpty())
        return;
    QJsonObject o;
    o.insert(QStringLiteral("refreshToken"), ATokens.RefreshToken.Token());
    o.insert(QStringLiteral("validUntil"), TKsefApiClient::FormatDateTime(ATokens.RefreshToken.ValidUntil));
    QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    TWipeGuard wipe(json);
    TProtectedRegistryValue::Make(FKey, ValueName(ANip, AEnvironment), KssEntropy(ANip, AEnvironment, AFingerprint))
        .SaveText(QString::fromUtf8(json));
}

// On success only the refresh token is set, so the caller still has to refresh before using the
// session. A value that was read but is malformed, expired or too close to expiry is removed from
// the registry.
bool TKsefSessionStore::TryLoad(const QString& ANip, TKsefEnvironment AEnvironment, const QString& AFingerprint, TDateTime AUtcNow,
                                int AMarginSeconds, TKsefTokens& ATokens)
{
    ATokens = TKsefTokens();
    const TProtectedRegistryValue value =
        TProtectedRegistryValue::Make(FKey, ValueName(ANip, AEnvironment), KssEntropy(ANip, AEnvironment, AFingerprint));
    QString text;
    if (!value.LoadText(text))
        return false;
    QByteArray utf8 = text.toUtf8();
    TWipeGuard wipe(utf8);
    const QJsonObject o = QJsonDocument::fromJson(utf8).object();
    const QJsonValue token = o.value(QStringLiteral("refreshToken"));
    const QJsonValue until = o.value(QStringLiteral("validUntil"));
    // The time is parsed before the token is set, and both must be present: a token without a
    // readable expiry could not be judged below.
    if (token.isString() && until.isString() && !token.toString().isEmpty()) {
        try {
            const TDateTime validUntil = TKsefApiClient::ParseDateTime(until.toString());
            ATokens.RefreshToken.SetToken(token.toString());
            ATokens.RefreshToken.ValidUntil = validUntil;
        } catch (const Exception&) {
            ATokens = TKsefTokens(); // a time that does not read: the value is dropped below
        }
    }
    if (ATokens.RefreshToken.IsValidFor(AUtcNow, AMarginSeconds))
        return true;
    ATokens = TKsefTokens();
    value.Clear();
    return false;
}

void TKsefSessionStore::Remove(const QString& ANip, TKsefEnvironment AEnvironment)
{
    // The entropy is left empty because the value is found by its name alone and is not decrypted
    // here.
    const TProtectedRegistryValue value = TProtectedRegistryValue::Make(FKey, ValueName(ANip, AEnvironment), {});
    if (value.Exists())
        value.Clear();
}

bool TKsefSessionStore::Exists(const QString& ANip, TKsefEnvironment AEnvironment)
{
    return TProtectedRegistryValue::Make(FKey, ValueName(ANip, AEnvironment), {}).Exists();
}

// ---- the service ----

TKsefService::TKsefService(TKsefSettingsRepository* ARepository, IKsefTransportPtr ATransport)
    : FRepository(ARepository), FTransport(std::move(ATransport))
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Usługa KSeF wymaga repozytorium ustawień KSeF."));
    // With a transport supplied by the caller no store is created, so sessions stay in memory
    // unless SetSessionStore provides one.
    if (!FTransport)
        FSessionStore = std::make_unique<TKsefSessionStore>(QString::fromLatin1(KsefSessionRegistryKey));
}

TKsefService::~TKsefService() = default;

// The lock covers only the reading of the pointer; it stays valid until SetSessionStore replaces
// the store.
TKsefSessionStore* TKsefService::SessionStore() const
{
    std::lock_guard lock(FLock);
    return FSessionStore.get();
}

void TKsefService::SetSessionStore(std::unique_ptr<TKsefSessionStore> AStore)
{
    std::lock_guard lock(FLock);
    if (AStore.get() != FSessionStore.get())
        FSessionStore = std::move(AStore);
}

TDateTime TKsefService::UtcNow() const
{
    return Clock ? Clock() : KsefUtcNow();
}

TKsefAuthenticator& TKsefService::Authenticator(TKsefEnvironment AEnvironment)
{
    // Lookup and creation happen under one lock, so two threads asking for the same environment
    // get the same authenticator.
    std::lock_guard lock(FLock);
    auto it = FAuthenticators.find(AEnvironment);
    if (it == FAuthenticators.end()) {
        auto authenticator = std::make_unique<TKsefAuthenticator>(TKsefApiClient::ForEnvironment(AEnvironment, FTransport));
        // Clock and Sleep are copied at creation, so they must be set on the service before the
        // first use of an environment; a later change does not reach an existing authenticator.
        authenticator->Clock = Clock;
        authenticator->Sleep = Sleep;
        it = FAuthenticators.emplace(AEnvironment, std::move(authenticator)).first;
    }
    return *it->second; // lives until the service goes
}

// Checks from the general to the specific: company, NIP, environment, its availability,
// credentials. Each step uses what the one before it filled in, and the first failure throws a
// message that tells the user what to set.
TKsefConnectionInfo TKsefService::GetConnectionInfo(int ACompanyId)
{
    TKsefConnectionInfo info;
    if (ACompanyId == 0 || !FRepository->Companies().FindById(ACompanyId, info.Company))
        throw EKsefSettingsError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje - wybierz firmę."), ACompanyId));
    const QString name = info.Company.ShortName;
    if (info.Company.Nip.trimmed().isEmpty())
        throw EKsefSettingsError(Format(QStringLiteral("%s nie ma numeru NIP - KSeF dotyczy tylko firm z NIP-em."), name));
    if (!FRepository->TryGetEnvironment(ACompanyId, info.Environment))
        throw EKsefSettingsError(
            Format(QStringLiteral("KSeF nie jest skonfigurowany dla firmy %s - wybierz środowisko i dane dostępowe w ustawieniach KSeF."), name));
    if (!IsKsefEnvironmentAvailable(info.Environment))
        throw EKsefSettingsError(Format(QStringLiteral("Firma %s ma ustawione środowisko %s KSeF, niedostępne w tej wersji programu - "
                                                       "wybierz środowisko produkcyjne w ustawieniach KSeF."),
                                        name, KsefEnvironmentName(info.Environment)));
    if (!FRepository->FindCredentials(ACompanyId, info.Environment, info.Credentials))
        throw EKsefSettingsError(Format(QStringLiteral("Brak danych dostępowych KSeF firmy %s dla środowiska %s - uzupełnij je w ustawieniach KSeF."),
                                        name, KsefEnvironmentName(info.Environment)));
    return info;
}

// Signs in by the configured method and returns the tokens without storing them. Connect stores
// them as the session, while the certificate manager uses them once and revokes them.
TKsefTokens TKsefService::Authenticate(const TKsefConnectionInfo& AInfo)
{
    TKsefAuthenticator& auth = Authenticator(AInfo.Environment);
    const TKsefContextIdentifier context = AInfo.ContextIdentifier();
    const TKsefCredentials& c = AInfo.Credentials;
    switch (c.Method) {
    case TKsefAuthMethod::kamToken:
        return auth.AuthenticateWithToken(context, c.Token());
    case TKsefAuthMethod::kamCertificate:
        return auth.AuthenticateWithSigner(context, c.SubjectType, TKsefStoreSigner::Create(c.CertificateThumbprint));
    case TKsefAuthMethod::kamTestCertificate: {
        // Tested before a seal is made, so a self-signed certificate is never presented outside
        // the environments that allow it.
        if (!IsKsefAuthMethodAllowed(c.Method, AInfo.Environment))
            throw EKsefSettingsError(QStringLiteral("Certyfikat testowy jest dopuszczalny tylko w środowisku testowym KSeF."));
        // The seal needs a name, so the short name stands in when the full one is blank.
        const QString name = AInfo.Company.Name.trimmed().isEmpty() ? AInfo.Company.ShortName : AInfo.Company.Name;
        return auth.AuthenticateWithSigner(context, TKsefSubjectIdentifierType::ksiCertificateSubject,
                                           TKsefSelfSignedSigner::CreateSeal(AInfo.Company.Nip, name, TKsefKeyAlgorithm::kkaRsa));
    }
    case TKsefAuthMethod::kamKsefCertificate: {
        // Must come before the decryption: it makes sure that there is a certificate, that it has
        // not expired and that its key is stored.
        const QString problem = LoginCertificateProblem(c, UtcNow());
        if (!problem.isEmpty())
            throw EKsefSettingsError(problem);
        IKsefSignerPtr signer;
        QByteArray key = FRepository->DecryptCertificateKey(c.KsefCertificate.EncryptedKey);
        try {
            // Wipes the decrypted key when this block ends, also when Create throws; the signer
            // therefore must not rely on this buffer afterwards.
            TWipeGuard wipe(key);
            signer = TKsefStoredKeySigner::Create(c.KsefCertificate.CertificateDer, key);
        } catch (const EKsefOfflineCertificate& e) {
            // Turned into a settings error, the type this method uses for its other certificate
            // problems.
            throw EKsefSettingsError(e.Message());
        }
        return auth.AuthenticateWithSigner(context, TKsefSubjectIdentifierType::ksiCertificateSubject, signer);
    }
    case TKsefAuthMethod::kamExternalSignature:
        // This method cannot sign in without the user, so it leaves the switch and ends in the
        // error below.
        break;
    }
    throw EKsefSettingsError(QStringLiteral("Dla firmy ustawiono podpis poza programem - przygotuj dokument uwierzytelnienia, podpisz go "
                                            "i wczytaj podpisany plik."));
}

// Separates a refusal of the refresh token, after which a new sign-in makes sense, from other
// failures such as a server error, which callers pass on.
bool TKsefService::IsRefreshRejection(const EKsefError& AError) const
{
    return dynamic_cast<const EKsefAuthError*>(&AError) || AError.HttpStatus() == 401 || AError.HttpStatus() == 403;
}

void TKsefService::RaiseSessionExpired()
{
    throw EKsefAuthError(QStringLiteral("Sesja KSeF wygasła - podpisz ponownie dokument uwierzytelnienia."), 0, 0, QString());
}

// Works on the caller's tokens and leaves the session map alone; RememberSession is the way to
// record the result. Valid tokens come back unchanged, otherwise a refresh is tried and then a
// full sign-in.
TKsefTokens TKsefService::EnsureTokens(const TKsefConnectionInfo& AInfo, const TKsefTokens& ACurrent)
{
    const TDateTime now = UtcNow();
    if (ACurrent.AccessToken.IsValidFor(now, kTokenMarginSeconds))
        return ACurrent;
    if (ACurrent.RefreshToken.IsValidFor(now, kTokenMarginSeconds)) {
        try {
            return Authenticator(AInfo.Environment).Refresh(ACurrent);
        } catch (const EKsefError& e) {
            if (!IsRefreshRejection(e))
                throw;
            // The remembered copy is dropped as well, or the next start of the program would try
            // the refused token again.
            ForgetRememberedSession(AInfo.Company.Nip, AInfo.Environment);
        }
    }
    // A new external signature needs the user, so the session is reported as expired instead.
    if (AInfo.Credentials.Method == TKsefAuthMethod::kamExternalSignature)
        RaiseSessionExpired();
    return Authenticate(AInfo);
}

// Records tokens obtained outside the session map. The same access token changes nothing; a new
// access token with the same refresh token is a renewal; a different refresh token, company or
// environment is a new session.
void TKsefService::RememberSession(const TKsefConnectionInfo& AInfo, const TKsefTokens& ATokens)
{
    if (ATokens.AccessToken.IsEmpty())
        return;
    bool isNew = true;
    {
        std::lock_guard lock(FLock);
        const auto it = FSessions.constFind(AInfo.Company.Id);
        if (it != FSessions.constEnd() && it->Environment == AInfo.Environment) {
            if (it->Tokens.AccessToken.Token() == ATokens.AccessToken.Token())
                return;
            // An empty refresh token in the held session also counts as new, since there is
            // nothing to show that the two sessions are one.
            isNew = it->Tokens.RefreshToken.IsEmpty() || it->Tokens.RefreshToken.Token() != ATokens.RefreshToken.Token();
        }
    }
    StoreSession(AInfo, ATokens, isNew);
}

// Always signs as the certificate's subject, whatever subject type the company's credentials hold.
TKsefTokens TKsefService::AuthenticateWithSigner(const TKsefConnectionInfo& AInfo, const IKsefSignerPtr& ASigner)
{
    if (!ASigner)
        throw EArgumentNilException(QStringLiteral("Uwierzytelnienie podpisem wymaga certyfikatu."));
    return Authenticator(AInfo.Environment)
        .AuthenticateWithSigner(AInfo.ContextIdentifier(), TKsefSubjectIdentifierType::ksiCertificateSubject, ASigner);
}

TKsefTokens TKsefService::AuthenticateWithSignedXml(const TKsefConnectionInfo& AInfo, const QString& ASignedXml)
{
    // Comes before the network call, so a document of another company is never sent.
    RequireSignedForCompany(AInfo, ASignedXml);
    return Authenticator(AInfo.Environment).AuthenticateWithSignedXml(ASignedXml);
}

// Returns an empty text when the certificate can be used, otherwise the first problem found. The
// expiry is tested against AUtcNow, so the caller decides the moment.
QString TKsefService::LoginCertificateProblem(const TKsefCredentials& ACredentials, TDateTime AUtcNow)
{
    const TKsefAuthCertificate& cert = ACredentials.KsefCertificate;
    if (cert.IsEmpty())
        return QStringLiteral("Brak certyfikatu KSeF zapisanego w programie dla tego środowiska - zamów certyfikat w programie albo wczytaj "
                              "go z plików z Aplikacji Podatnika KSeF (ustawienia KSeF firmy, zakładka „Dane dostępowe”).");
    if (cert.IsExpired(AUtcNow))
        return KsefCertificateExpiredText(TKsefCertificateType::kctAuthentication, cert.ValidTo);
    if (cert.EncryptedKey.trimmed().isEmpty())
        return QStringLiteral("Brak klucza certyfikatu KSeF zapisanego w programie - wczytaj certyfikat ponownie albo zamów nowy.");
    return {};
}

// Puts the session into the map. With ANew false only the tokens change, the sign-in time stays,
// and logging and the registry are skipped, because the remembered refresh token is still the
// same.
void TKsefService::StoreSession(const TKsefConnectionInfo& AInfo, const TKsefTokens& ATokens, bool ANew)
{
    TKsefSession session;
    session.CompanyId = AInfo.Company.Id;
    session.Nip = AInfo.Company.Nip;
    session.Environment = AInfo.Environment;
    session.Tokens = ATokens;
    session.AuthenticatedAt = UtcNow();
    TKsefSessionStore* store = nullptr;
    {
        std::lock_guard lock(FLock);
        const auto it = FSessions.constFind(session.CompanyId);
        // Must run before the insert, which overwrites the entry that holds the original sign-in
        // time.
        if (!ANew && it != FSessions.constEnd())
            session.AuthenticatedAt = it->AuthenticatedAt;
        FSessions.insert(session.CompanyId, session);
        // The pointer is taken under the lock, but saving happens after it is released, so
        // registry work does not hold up other threads.
        store = FSessionStore.get();
    }
    if (!ANew)
        return;
    const QString name = AInfo.Company.ShortName;
    const QString code = KsefEnvironmentCode(AInfo.Environment);
    LogInfoFmt(QStringLiteral("KSeF: uwierzytelniono firmę %s (NIP %s) w środowisku %s."), name, AInfo.Company.Nip, code);
    const QString notice = KsefTokenDeadlineWarningOnce(AInfo.Credentials.Method, KsefUtcToLocal(UtcNow()));
    if (!notice.isEmpty())
        LogWarningFmt(QStringLiteral("KSeF: firma %s (NIP %s): %s"), name, AInfo.Company.Nip, notice);
    LogCertificateNotices(AInfo);
    if (store) {
        // A failed save is only logged: the session already works from memory and is merely not
        // available after a restart.
        try {
            store->Save(AInfo.Company.Nip, AInfo.Environment, TKsefSessionStore::Fingerprint(AInfo.Credentials), ATokens);
        } catch (const Exception& e) {
            LogWarningFmt(QStringLiteral("KSeF: nie zapamiętano sesji firmy %s (NIP %s, %s): %s"), name, AInfo.Company.Nip, code, e.Message());
        }
    }
}

void TKsefService::LogCertificateNotices(const TKsefConnectionInfo& AInfo)
{
    const QString name = AInfo.Company.ShortName;
    // The notices are extra information, so an error while collecting them is logged and does not
    // spoil a sign-in that has succeeded.
    try {
        const TDateTime local = KsefUtcToLocal(UtcNow());
        QStringList notices;
        if (AInfo.Credentials.Method == TKsefAuthMethod::kamKsefCertificate)
            notices.append(KsefCertificateExpiryWarningOnce(TKsefCertificateType::kctAuthentication, AInfo.Credentials.KsefCertificate.ValidTo,
                                                            local));
        TKsefStoredOfflineCertificate offline;
        if (FRepository->FindActiveCertificate(AInfo.Company.Id, AInfo.Environment, TKsefCertificateType::kctOffline, offline, false))
            notices.append(KsefCertificateExpiryWarningOnce(TKsefCertificateType::kctOffline, offline.ValidTo, local));
        for (const QString& notice : notices)
            if (!notice.isEmpty())
                LogWarningFmt(QStringLiteral("KSeF: firma %s (NIP %s): %s"), name, AInfo.Company.Nip, notice);
    } catch (const Exception& e) {
        LogWarningFmt(QStringLiteral("KSeF: nie sprawdzono ważności certyfikatu offline firmy %s: %s"), name, e.Message());
    }
}

// Signs in anew even if a session is held, and replaces it. The tokens are stored only after
// Authenticate succeeds, so a failed attempt leaves the earlier session in place.
TKsefSession TKsefService::Connect(int ACompanyId)
{
    const TKsefConnectionInfo info = GetConnectionInfo(ACompanyId);
    const TKsefTokens tokens = Authenticate(info);
    StoreSession(info, tokens, true);
    TKsefSession session;
    TryGetSession(ACompanyId, session);
    return session;
}

QString TKsefService::AccessToken(int ACompanyId)
{
    const TKsefConnectionInfo info = GetConnectionInfo(ACompanyId);
    TKsefSession held;
    bool has = TryGetSession(ACompanyId, held);
    // The environment was changed in the settings after this session was opened; its tokens do not
    // fit the new one, so it is closed first.
    if (has && held.Environment != info.Environment) {
        Disconnect(ACompanyId);
        has = false;
    }
    // RestoreSession stands on the left so that it always runs. When it fails it leaves held
    // untouched, and a session already held still counts.
    if (!has || held.Tokens.RefreshToken.IsEmpty())
        has = RestoreSession(info, held) || has;
    const TDateTime now = UtcNow();
    if (has && held.Tokens.AccessToken.IsValidFor(now, kTokenMarginSeconds))
        return held.Tokens.AccessToken.Token();
    if (has && held.Tokens.RefreshToken.IsValidFor(now, kTokenMarginSeconds)) {
        try {
            const TKsefTokens renewed = Authenticator(info.Environment).Refresh(held.Tokens);
            {
                std::lock_guard lock(FLock);
                // The map is searched again because the refresh ran without the lock and another
                // thread may have removed or replaced the session. If the entry still fits, only
                // its tokens change and its sign-in time stays.
                auto it = FSessions.find(ACompanyId);
                if (it != FSessions.end() && it->Environment == info.Environment)
                    it->Tokens = renewed;
                else {
                    // The entry is gone or belongs to another environment, so the copy held here
                    // goes in with the new tokens.
                    held.Tokens = renewed;
                    FSessions.insert(ACompanyId, held);
                }
            }
            return renewed.AccessToken.Token();
        } catch (const EKsefError& e) {
            if (!IsRefreshRejection(e))
                throw;
            // After a refusal control falls through to a new sign-in, or to the expiry error for
            // an external signature.
            ForgetRememberedSession(info.Company.Nip, info.Environment);
        }
    }
    if (info.Credentials.Method == TKsefAuthMethod::kamExternalSignature)
        RaiseSessionExpired();
    return Connect(ACompanyId).Tokens.AccessToken.Token();
}

bool TKsefService::HasSession(int ACompanyId)
{
    std::lock_guard lock(FLock);
    return FSessions.contains(ACompanyId);
}

bool TKsefService::TryGetSession(int ACompanyId, TKsefSession& ASession)
{
    std::lock_guard lock(FLock);
    const auto it = FSessions.constFind(ACompanyId);
    if (it == FSessions.constEnd())
        return false;
    ASession = *it;
    return true;
}

// Returns the session in memory if its environment matches, otherwise one read from the store. The
// latter has only a refresh token and no sign-in time. On false, ASession is unchanged.
bool TKsefService::RestoreSession(const TKsefConnectionInfo& AInfo, TKsefSession& ASession)
{
    TKsefSessionStore* store = nullptr;
    {
        std::lock_guard lock(FLock);
        const auto it = FSessions.constFind(AInfo.Company.Id);
        if (it != FSessions.constEnd() && it->Environment == AInfo.Environment) {
            ASession = *it;
            return true;
        }
        store = FSessionStore.get();
    }
    if (!store)
        return false;
    const QString name = AInfo.Company.ShortName;
    const QString code = KsefEnvironmentCode(AInfo.Environment);
    TKsefTokens tokens;
    try {
        if (!store->TryLoad(AInfo.Company.Nip, AInfo.Environment, TKsefSessionStore::Fingerprint(AInfo.Credentials), UtcNow(),
                            kTokenMarginSeconds, tokens))
            return false;
    } catch (const Exception& e) {
        // An unreadable remembered session is treated like a missing one, so the caller goes on to
        // sign in.
        LogWarningFmt(QStringLiteral("KSeF: nie odczytano zapamiętanej sesji firmy %s (NIP %s, %s): %s"), name, AInfo.Company.Nip, code,
                      e.Message());
        return false;
    }
    ASession = TKsefSession();
    ASession.CompanyId = AInfo.Company.Id;
    ASession.Nip = AInfo.Company.Nip;
    ASession.Environment = AInfo.Environment;
    ASession.Tokens = tokens;
    {
        std::lock_guard lock(FLock);
        // Another thread may have added a session while the registry was read; that one stays in
        // the map.
        if (!FSessions.contains(AInfo.Company.Id))
            FSessions.insert(AInfo.Company.Id, ASession);
    }
    LogInfoFmt(QStringLiteral("KSeF: sesja firmy %s (NIP %s) w środowisku %s z poprzedniego uruchomienia programu, ważna do %s - bez "
                              "ponownego uwierzytelnienia."),
               name, AInfo.Company.Nip, code, KssLocalMinute(tokens.RefreshToken.ValidUntil));
    return true;
}

// True only when neither token can be used: a valid refresh token alone is enough to go on without
// the user.
bool TKsefService::NeedsAuthentication(const TKsefTokens& ATokens)
{
    const TDateTime now = UtcNow();
    return !ATokens.AccessToken.IsValidFor(now, kTokenMarginSeconds) && !ATokens.RefreshToken.IsValidFor(now, kTokenMarginSeconds);
}

// Ends the session here first and in KSeF last. The entry leaves the map under the lock, so of two
// simultaneous calls only one revokes it.
void TKsefService::Disconnect(int ACompanyId)
{
    TKsefSession session;
    bool had = false;
    {
        std::lock_guard lock(FLock);
        const auto it = FSessions.find(ACompanyId);
        if (it != FSessions.end()) {
            session = *it;
            FSessions.erase(it);
            had = true;
        }
    }
    if (had) {
        // Done before the network call, so the session is forgotten locally even if the revocation
        // fails.
        ForgetRememberedSession(session.Nip, session.Environment);
        try {
            Authenticator(session.Environment).Revoke(session.Tokens);
        } catch (const EKsefError& e) {
            LogWarningFmt(QStringLiteral("KSeF: nie udało się unieważnić sesji firmy %d (%s): %s"), ACompanyId,
                          KsefEnvironmentCode(session.Environment), e.Message());
        }
        return;
    }
    // Nothing is held in memory, but a session from an earlier run may still be remembered. Its
    // value name needs the NIP and the environment, which are read from the database.
    try {
        TCompany company;
        TKsefEnvironment environment;
        if (ACompanyId != 0 && FRepository->Companies().FindById(ACompanyId, company) &&
            FRepository->TryGetEnvironment(ACompanyId, environment))
            ForgetRememberedSession(company.Nip, environment);
    } catch (const Exception& e) {
        LogWarningFmt(QStringLiteral("KSeF: nie usunięto zapamiętanej sesji firmy %d: %s"), ACompanyId, e.Message());
    }
}

// Failures are logged and not passed on, because callers use this as a side step of refreshing or
// disconnecting.
void TKsefService::ForgetRememberedSession(const QString& ANip, TKsefEnvironment AEnvironment)
{
    TKsefSessionStore* store = SessionStore();
    if (!store || ANip.isEmpty())
        return;
    try {
        store->Remove(ANip, AEnvironment);
    } catch (const Exception& e) {
        LogWarningFmt(QStringLiteral("KSeF: nie usunięto zapamiętanej sesji (NIP %s, %s): %s"), ANip, KsefEnvironmentCode(AEnvironment),
                      e.Message());
    }
}

// First half of the external signature: returns the document to be signed outside the program. The
// challenge is not kept, as CompleteExternalSignature works from the signed document alone.
QString TKsefService::PrepareExternalSignature(int ACompanyId)
{
    const TKsefConnectionInfo info = GetConnectionInfo(ACompanyId);
    TKsefChallenge challenge;
    return Authenticator(info.Environment).PrepareExternalSignature(info.ContextIdentifier(), info.Credentials.SubjectType, challenge);
}

TKsefSession TKsefService::CompleteExternalSignature(int ACompanyId, const QString& ASignedXml)
{
    const TKsefConnectionInfo info = GetConnectionInfo(ACompanyId);
    RequireSignedForCompany(info, ASignedXml);
    const TKsefTokens tokens = Authenticator(info.Environment).AuthenticateWithSignedXml(ASignedXml);
    StoreSession(info, tokens, true);
    TKsefSession session;
    TryGetSession(ACompanyId, session);
    return session;
}

// Asks without the network whether the user has to sign again. As a side effect, a session found
// in the store is put into the map.
bool TKsefService::NeedsExternalSignature(int ACompanyId)
{
    const TKsefConnectionInfo info = GetConnectionInfo(ACompanyId);
    if (info.Credentials.Method != TKsefAuthMethod::kamExternalSignature)
        return false;
    TKsefSession session;
    return !(RestoreSession(info, session) && !NeedsAuthentication(session.Tokens));
}

void TKsefService::RequireSignedForCompany(const TKsefConnectionInfo& AInfo, const QString& ASignedXml)
{
    // The document comes from outside: read its context NIP rather than search the text, and compare digits
    // so that a NIP stored with dashes still matches.
    QString contextNip;
    try {
        const TXmlDocument doc = TXmlDocument::Parse(ASignedXml.toUtf8(), MaxSignedXmlBytes);
        const TXmlNode root = doc.Root();
        // Both the root name and its namespace must match, so a NIP found in some other kind of
        // document does not count.
        if (!root.IsNull() && root.Name() == QLatin1String("AuthTokenRequest") &&
            root.NamespaceUri() == QLatin1String(KsefAuthRequestNamespace)) {
            const TXmlNode nip = root.FirstChild(QStringLiteral("ContextIdentifier")).FirstChild(QStringLiteral("Nip"));
            if (!nip.IsNull())
                contextNip = nip.Text().trimmed();
        }
    } catch (const EXmlError&) {
        contextNip.clear(); // unreadable: refused below like any other document
    }
    const QString companyDigits = KssDigitsOf(AInfo.Company.Nip);
    // The document's NIP must consist of digits only, while the company's may be formatted:
    // "123-456-78-90" stored for the company matches "1234567890" in the document, but not the
    // reverse. An empty NIP on either side is refused.
    const bool digitsOnly = !contextNip.isEmpty() && KssDigitsOf(contextNip) == contextNip;
    if (!digitsOnly || companyDigits.isEmpty() || contextNip != companyDigits)
        throw EKsefSettingsError(Format(QStringLiteral("Podpisany dokument nie dotyczy firmy %s (NIP %s)."), AInfo.Company.ShortName,
                                        AInfo.Company.Nip));
}

void TKsefService::SwitchEnvironment(int ACompanyId, TKsefEnvironment AEnvironment, const QString& AUser)
{
    // Must come before SetEnvironment: without a session in memory, Disconnect takes the
    // environment from the settings, and after the change it would look for the remembered session
    // under the new one.
    Disconnect(ACompanyId);
    FRepository->SetEnvironment(ACompanyId, AEnvironment, AUser);
}
