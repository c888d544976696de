/*
 * Gets a company its KSeF certificates, by request or by import, and can make the stored one its
 * sign-in method. A request takes three steps: PrepareRequest reads the settings and a pending
 * request if there is one, Execute talks to KSeF, and ApplyResult writes the outcome to the
 * database in one transaction. The request structure carries the state between the steps. An
 * import takes one step: the files are read, checked against the company and stored, and the key
 * is wiped if storing fails. Settings and KSeF are both reached through the TKsefService passed to
 * the constructor, which must outlive the manager.
 */
#include "ksef/session/uKsefCertificateManager.h"

#include "db/uCompanyRepository.h"
#include "db/uDbTransaction.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"

namespace {

QString KcmPhrase(TKsefCertificateType APurpose)
{
    return QStringLiteral("certyfikat KSeF ") + KsefCertificatePurposeText(APurpose);
}

// The login is empty when there is no session user, so the null pointer is not followed.
QString KcmSessionLogin()
{
    const auto user = SessionUser();
    return user ? user->Login() : QString();
}

} // namespace

TKsefCertificateManager::TKsefCertificateManager(TKsefService* AService) : FService(AService)
{
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Certyfikaty KSeF wymagają usługi KSeF."));
}

TDateTime TKsefCertificateManager::UtcNow() const
{
    return Clock ? Clock() : KsefUtcNow();
}

// Tells whether the company's own sign-in method can open the session of a request. With a token
// or an external signature it cannot, and Execute then needs a signer or a signed document from
// the caller.
bool TKsefCertificateManager::MethodAllowsRequest(TKsefAuthMethod AMethod)
{
    switch (AMethod) {
    case TKsefAuthMethod::kamCertificate:
    case TKsefAuthMethod::kamTestCertificate:
    case TKsefAuthMethod::kamKsefCertificate: return true;
    case TKsefAuthMethod::kamToken:
    case TKsefAuthMethod::kamExternalSignature: return false;
    }
    // Reached only for a value that no case lists; it counts as not allowed.
    return false;
}

QString TKsefCertificateManager::DefaultName(const QString& ACompanyShortName, TKsefCertificateType APurpose)
{
    const QString purpose = APurpose == TKsefCertificateType::kctOffline ? QStringLiteral("offline") : QStringLiteral("uwierzytelnianie");
    // The finished text goes through CertificateName, the same step that a name typed by the user
    // takes in PrepareRequest.
    return TKsefApiClient::CertificateName(Format(QStringLiteral("%s - Solvik - %s"), ACompanyShortName.trimmed(), purpose));
}

// Collects what Execute needs, so that Execute does not have to read the settings itself.
// GetConnectionInfo throws when the company, its environment or its credentials are missing.
TKsefCertificateRequest TKsefCertificateManager::PrepareRequest(int ACompanyId, TKsefCertificateType APurpose, const QString& AName)
{
    TKsefCertificateRequest request;
    request.Info = FService->GetConnectionInfo(ACompanyId);
    // The returned reference is dropped on purpose: the call makes sure that the authenticator of
    // this environment exists before Execute asks for it.
    FService->Authenticator(request.Info.Environment);
    request.Purpose = APurpose;
    request.Name = AName.trimmed().isEmpty() ? DefaultName(request.Info.Company.ShortName, APurpose) : TKsefApiClient::CertificateName(AName);
    TKsefStoredOfflineCertificate pending;
    // A request already filed for the same company, environment and purpose is continued: its id,
    // reference number and key make IsPending true, and Execute then completes it instead of
    // filing another one.
    if (FService->Repository().FindPendingCertificate(ACompanyId, request.Info.Environment, APurpose, pending)) {
        request.PendingId = pending.Id;
        request.ReferenceNumber = pending.ReferenceNumber;
        request.KeyBlob = pending.KeyBlob;
        // The name given when the request was filed wins over AName, which only matters for a new
        // request.
        if (!pending.Name.trimmed().isEmpty())
            request.Name = pending.Name;
    }
    return request;
}

// Opens a one-time session, files or completes the request in it, and closes the session on
// success and on failure. The outcome is not applied here: the caller passes the result to
// ApplyResult.
TKsefOfflineEnrollmentResult TKsefCertificateManager::Execute(const TKsefCertificateRequest& ARequest, const IKsefSignerPtr& ASigner,
                                                              const QString& ASignedXml)
{
    const TKsefConnectionInfo& info = ARequest.Info;
    if (ASignedXml.trimmed().isEmpty() && !ASigner && !MethodAllowsRequest(info.Credentials.Method))
        throw EKsefEnrollmentNeedsSignature(TKsefCertificateEnrollment::SignatureRequiredText());
    if (!ARequest.IsPending())
        // KSeF must not get a request whose key the program then may not store.
        RequireKsefEditRight();
    // The one-time session of the request; none of these sessions is remembered.
    TKsefTokens tokens;
    // A signed document takes precedence over a signer, and the company's own credentials are used
    // only when neither is given.
    if (!ASignedXml.trimmed().isEmpty())
        tokens = FService->AuthenticateWithSignedXml(info, ASignedXml);
    else if (ASigner)
        tokens = FService->AuthenticateWithSigner(info, ASigner);
    else
        tokens = FService->Authenticate(info);

    TKsefAuthenticator& authenticator = FService->Authenticator(info.Environment);
    // Exceptions of type Exception are caught here, so a failed revocation neither hides the
    // enrollment result nor replaces the error being rethrown below.
    const auto revoke = [&] {
        try {
            authenticator.Revoke(tokens);
        } catch (const Exception& e) {
            // The request's outcome matters more; KSeF ends the session on its own when its token expires.
            LogWarning(QStringLiteral("KSeF: nie udało się zamknąć jednorazowej sesji wniosku o certyfikat: ") + e.Message());
        }
    };
    TKsefOfflineEnrollmentResult result;
    try {
        // The token is read through a reference to the local tokens on each call, so the
        // enrollment object must not outlive this function.
        TKsefCertificateEnrollment enrollment(&authenticator.Api(), [&] { return tokens.AccessToken.Token(); }, ARequest.Purpose);
        enrollment.Timeout = Timeout;
        enrollment.Sleep = Sleep;
        if (ARequest.IsPending()) {
            // The key is the one stored with the pending request; the certificate that KSeF issues
            // belongs to it, so no new key may be used here.
            result = enrollment.Complete(ARequest.ReferenceNumber, ARequest.KeyBlob);
        } else {
            // Set before Start, which reports through it the reference number and key of the new
            // request.
            enrollment.Filed = [&](const QString& AReferenceNumber, const QByteArray& AKeyBlob) {
                // The write and the session user's login both read the database: on its connection's thread.
                const auto store = [&] {
                    FService->Repository().SaveEnrollment(info.Company.Id, info.Environment, ARequest.Purpose, AReferenceNumber,
                                                          ARequest.Name, AKeyBlob, KcmSessionLogin());
                };
                // StoreCall must run the function to its end before it returns, because store
                // refers to this callback's arguments and to locals of Execute.
                if (StoreCall)
                    StoreCall(store);
                else
                    store();
            };
            result = enrollment.Start(ARequest.Name);
        }
    } catch (...) {
        // A request stored through Filed stays in the database even when a later step throws, so
        // the next PrepareRequest can find it as pending.
        revoke();
        throw;
    }
    revoke();
    return result;
}

TKsefCertificateOutcome TKsefCertificateManager::ApplyResult(const TKsefCertificateRequest& ARequest,
                                                             const TKsefOfflineEnrollmentResult& AResult, const QString& AUser,
                                                             bool AUseForLogin)
{
    const TKsefConnectionInfo& info = ARequest.Info;
    TKsefSettingsRepository& repository = FService->Repository();
    const QString phrase = KcmPhrase(ARequest.Purpose);
    TKsefCertificateOutcome outcome;
    // Storing the request, changing its state and switching the sign-in method belong to one
    // transaction, so they take effect together or not at all.
    RunInTransaction(repository.Connection(), [&] {
        int row = ARequest.PendingId;
        if (row == 0 && !AResult.ReferenceNumber.trimmed().isEmpty()) {
            // Execute stored the request when KSeF accepted it: that row is continued.
            TKsefStoredOfflineCertificate stored;
            // The reference numbers must match before the row is reused. If the result carries
            // "A1" and the pending row also "A1", its id is taken; if the row holds "B2", it is
            // left alone and the result gets a row of its own.
            if (repository.FindPendingCertificate(info.Company.Id, info.Environment, ARequest.Purpose, stored) &&
                stored.ReferenceNumber == AResult.ReferenceNumber.trimmed())
                row = stored.Id;
            // The lookup also loaded the key, which is not needed here.
            SecureWipe(stored.KeyBlob);
            if (row == 0)
                row = repository.SaveEnrollment(info.Company.Id, info.Environment, ARequest.Purpose, AResult.ReferenceNumber, ARequest.Name,
                                                AResult.KeyBlob, AUser);
        }
        outcome = TKsefCertificateOutcome();
        outcome.CertificateId = row;
        if (AResult.HasCertificate()) {
            repository.ActivateCertificate(row, AResult.SerialNumber, AResult.CertificateDer);
            const TKsefCertificateInfo certificate = KsefCertificateInfoFromDer(AResult.CertificateDer);
            outcome.Kind = TKsefCertificateOutcomeKind::kcokIssued;
            outcome.SerialNumber = AResult.SerialNumber;
            outcome.Text = Format(QStringLiteral("Wydano %s %s, ważny do %s."), phrase, AResult.SerialNumber,
                                  KsefLocalDateText(certificate.NotAfter));
            // Only a sign-in certificate can become the login method; for an offline one
            // AUseForLogin has no effect.
            if (AUseForLogin && ARequest.Purpose == TKsefCertificateType::kctAuthentication) {
                UseForLogin(info.Company.Id, info.Environment, AUser);
                outcome.Text += Format(QStringLiteral(" Logowanie do KSeF: „%s”."), KsefAuthMethodText(TKsefAuthMethod::kamKsefCertificate));
            }
        } else if (AResult.Status.IsFailed()) {
            // The row is deactivated together with the reason for the refusal, so that it no
            // longer counts as a pending request.
            if (row != 0)
                repository.DeactivateCertificate(row, AResult.Status.Text());
            outcome.Kind = TKsefCertificateOutcomeKind::kcokRejected;
            outcome.Text = Format(QStringLiteral("KSeF odrzucił wniosek o %s: %s"), phrase, AResult.Status.Text());
        } else {
            outcome.Kind = TKsefCertificateOutcomeKind::kcokPending;
            // Both branches leave the request pending. Code 0 with a description means the request
            // was filed but fetching the certificate failed, and the description says why.
            if (AResult.Status.Code == 0 && !AResult.Status.Description.trimmed().isEmpty())
                outcome.Text = Format(QStringLiteral("Wniosek o %s złożony (numer %s), ale nie udało się jeszcze pobrać certyfikatu: %s Wniosek "
                                                     "i klucz zapisano w programie - sprawdź wniosek za kilka minut."),
                                      phrase, AResult.ReferenceNumber, AResult.Status.Description.trimmed());
            else
                outcome.Text = Format(QStringLiteral("Wniosek o %s przyjęty - certyfikat nie jest jeszcze gotowy. Sprawdź wniosek za kilka minut."),
                                      phrase);
        }
    });
    return outcome;
}

// Takes the import by value, so a failed save wipes the key in this copy. On success the returned
// object still holds the key blob, and wiping it is up to the caller.
TKsefImportedCertificate TKsefCertificateManager::SaveOrWipe(int ACompanyId, TKsefEnvironment AEnvironment,
                                                             TKsefImportedCertificate AImported, const QString& AUser)
{
    try {
        SaveImported(ACompanyId, AEnvironment, AImported, AUser);
    } catch (...) {
        AImported.Wipe();
        throw;
    }
    return AImported;
}

TKsefImportedCertificate TKsefCertificateManager::ImportFiles(int ACompanyId, TKsefEnvironment AEnvironment, const QString& ACertificateFile,
                                                              const QString& AKeyFile, const QString& APassword, const QString& AUser)
{
    return SaveOrWipe(ACompanyId, AEnvironment, ImportCertificateFiles(ACertificateFile, AKeyFile, APassword), AUser);
}

TKsefImportedCertificate TKsefCertificateManager::ImportPfx(int ACompanyId, TKsefEnvironment AEnvironment, const QString& AFileName,
                                                            const QString& APassword, const QString& AUser)
{
    return SaveOrWipe(ACompanyId, AEnvironment, ImportPfxFile(AFileName, APassword), AUser);
}

int TKsefCertificateManager::SaveImported(int ACompanyId, TKsefEnvironment AEnvironment, TKsefImportedCertificate& AImported,
                                          const QString& AUser)
{
    TCompany company;
    if (ACompanyId == 0 || !FService->Repository().Companies().FindById(ACompanyId, company))
        throw EKsefSettingsError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje - wybierz firmę."), ACompanyId));
    // The check needs the company's NIP and comes before the write, so a certificate that it
    // refuses never reaches the repository. It may also change AImported, which is why that is not
    // const.
    CheckImportedCertificate(AImported, company.Nip, AEnvironment, UtcNow());
    return FService->Repository().SaveImportedCertificate(ACompanyId, AEnvironment, AImported.Purpose, AImported.Certificate.DisplayName,
                                                          AImported.Certificate.Der, AImported.KeyBlob, AUser);
}

// Existing credentials keep their other fields and only change the method. That a usable
// certificate exists is not checked here; TKsefService::Authenticate does that at sign-in.
void TKsefCertificateManager::UseForLogin(int ACompanyId, TKsefEnvironment AEnvironment, const QString& AUser)
{
    TKsefSettingsRepository& repository = FService->Repository();
    TKsefCredentials credentials;
    if (!repository.FindCredentials(ACompanyId, AEnvironment, credentials)) {
        credentials = TKsefCredentials();
        credentials.CompanyId = ACompanyId;
        credentials.Environment = AEnvironment;
        credentials.SubjectType = TKsefSubjectIdentifierType::ksiCertificateSubject;
    }
    credentials.Method = TKsefAuthMethod::kamKsefCertificate;
    repository.SaveCredentials(credentials, AUser);
}
