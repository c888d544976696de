#pragma once
// The company's own KSeF certificates (sign-in and offline): requested from KSeF in a one-time session signed
// by the user, read from the files of the taxpayer's KSeF application or from a PFX container, stored through
// the settings repository, and made the company's sign-in method. A filed request is stored with its key as
// soon as KSeF has accepted it, so that neither a crash nor a failed apply loses the key.

#include "ksef/session/uKsefCertificateFiles.h"
#include "ksef/session/uKsefService.h"
#include "ksef/uKsefEnrollment.h"

#include <functional>

struct TKsefCertificateRequest {
    TKsefConnectionInfo Info;
    TKsefCertificateType Purpose = TKsefCertificateType::kctAuthentication;
    QString Name;
    int PendingId = 0;
    QString ReferenceNumber;
    QByteArray KeyBlob;
    bool IsPending() const { return PendingId != 0 && !ReferenceNumber.isEmpty(); }
};

enum class TKsefCertificateOutcomeKind { kcokIssued, kcokPending, kcokRejected };

struct TKsefCertificateOutcome {
    TKsefCertificateOutcomeKind Kind = TKsefCertificateOutcomeKind::kcokPending;
    int CertificateId = 0;
    QString SerialNumber;
    QString Text;
};

class TKsefCertificateManager {
public:
    using TClock = std::function<TDateTime()>; // current UTC time
    using TSleep = std::function<void(int)>;   // milliseconds

    explicit TKsefCertificateManager(TKsefService* AService);

    TKsefService& Service() const { return *FService; }
    TClock Clock;
    int Timeout = 60000;
    TSleep Sleep;
    // Runs the database write of Execute (the filed request); empty: in place. A caller that runs Execute on a
    // worker thread hands the write to the thread of the settings repository's connection.
    std::function<void(const std::function<void()>&)> StoreCall;

    static bool MethodAllowsRequest(TKsefAuthMethod AMethod);
    static QString DefaultName(const QString& ACompanyShortName, TKsefCertificateType APurpose);

    TKsefCertificateRequest PrepareRequest(int ACompanyId, TKsefCertificateType APurpose, const QString& AName);
    // Network calls (and, once KSeF accepts a new request, the one write that keeps its key): run off the
    // main thread.
    TKsefOfflineEnrollmentResult Execute(const TKsefCertificateRequest& ARequest, const IKsefSignerPtr& ASigner, const QString& ASignedXml);
    TKsefCertificateOutcome ApplyResult(const TKsefCertificateRequest& ARequest, const TKsefOfflineEnrollmentResult& AResult,
                                        const QString& AUser, bool AUseForLogin);
    TKsefImportedCertificate ImportFiles(int ACompanyId, TKsefEnvironment AEnvironment, const QString& ACertificateFile,
                                         const QString& AKeyFile, const QString& APassword, const QString& AUser);
    TKsefImportedCertificate ImportPfx(int ACompanyId, TKsefEnvironment AEnvironment, const QString& AFileName, const QString& APassword,
                                       const QString& AUser);
    int SaveImported(int ACompanyId, TKsefEnvironment AEnvironment, TKsefImportedCertificate& AImported, const QString& AUser);
    void UseForLogin(int ACompanyId, TKsefEnvironment AEnvironment, const QString& AUser);

private:
    TDateTime UtcNow() const;
    TKsefImportedCertificate SaveOrWipe(int ACompanyId, TKsefEnvironment AEnvironment, TKsefImportedCertificate AImported,
                                        const QString& AUser);

    TKsefService* FService;
};
