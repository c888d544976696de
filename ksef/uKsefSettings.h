#pragma once
// What the program keeps about a company's use of KSeF and the rules attached to it: sign-in methods with
// their captions and stored codes, the access data of one company in one environment with its protected
// KSeF token, KSeF certificates kept by the program, the company's KSeF settings, the obligation date, the
// legal end of sign-in with KSeF tokens with its warnings, certificate expiry warnings, and the validation
// of access data before they are saved.

#include "ksef/uKsefApi.h"
#include "ksef/uKsefCertificate.h"
#include "ksef/uKsefEnvironment.h"
#include "ksef/uKsefSecret.h"
#include "ksef/uKsefXades.h"

#include <QList>

enum class TKsefAuthMethod { kamToken, kamCertificate, kamExternalSignature, kamTestCertificate, kamKsefCertificate };
using TKsefAuthMethods = QList<TKsefAuthMethod>;

enum class TKsefCertificateOrigin { kcoEnrolled, kcoImported };

ARDENO_DECLARE_EXCEPTION(EKsefSettingsError, Exception);

struct TKsefAuthCertificate {
    int Id = 0;
    QString SerialNumber;
    QString Name;
    QByteArray CertificateDer;
    TKsefKeyAlgorithm KeyAlgorithm = TKsefKeyAlgorithm::kkaUnknown;
    TKsefCertificateOrigin Origin = TKsefCertificateOrigin::kcoEnrolled;
    TDateTime ValidFrom = 0; // UTC
    TDateTime ValidTo = 0;   // UTC; 0 when not given
    QString EncryptedKey;

    bool IsEmpty() const { return Id == 0 || CertificateDer.isEmpty(); }
    bool IsExpired(TDateTime AUtc) const { return ValidTo > 0 && AUtc > ValidTo; }
};

struct TKsefCredentials {
    int Id = 0;
    int CompanyId = 0;
    TKsefEnvironment Environment = TKsefEnvironment::keTest;
    TKsefAuthMethod Method = TKsefAuthMethod::kamToken;
    QString CertificateThumbprint;
    TKsefSubjectIdentifierType SubjectType = TKsefSubjectIdentifierType::ksiCertificateSubject;
    QString ChangedBy;
    TDateTime ChangedAt = 0;
    TKsefAuthCertificate KsefCertificate;

    const TKsefSecret& Token() const { return FToken; }
    const QString& TokenPreview() const { return FTokenPreview; }
    void SetTokenText(const QString& AText);
    void AssignToken(const TKsefSecret& ASecret, const QString& APreview);
    static QString PreviewOf(const QByteArray& AUtf8);
    QString ExpiryNotice(TDateTime ANow) const;
    QString ExpiryWarning(TDateTime ANow) const;

private:
    TKsefSecret FToken;
    QString FTokenPreview;
};
using TKsefCredentialsList = QList<TKsefCredentials>;

struct TKsefCompanySettings {
    int CompanyId = 0;
    TKsefEnvironment Environment = TKsefEnvironment::keTest;
    QString ChangedBy;
    TDateTime ChangedAt = 0;
    TKsefCredentialsList Credentials;
    TDateTime ObligationFrom = 0;
    bool AutoSend = false;
    bool AutoDownload = false;
};

// Dates of the rules (local calendar dates).
TDateTime KsefObligationDateLarge();
TDateTime KsefObligationDateGeneral();
TDateTime KsefObligationDateSmall();
TDateTime KsefDefaultObligationDate();
inline constexpr const char* KsefTokenLoginEndDateText = "2026-12-31";
TDateTime KsefTokenLoginEndDate();
TDateTime KsefTokenWarningStart();
QString KsefRegulationNote();

QString KsefAuthMethodText(TKsefAuthMethod AMethod);
int KsefAuthMethodToDb(TKsefAuthMethod AMethod);
bool TryKsefAuthMethodFromDb(int ACode, TKsefAuthMethod& AMethod);
bool IsKsefAuthMethodAllowed(TKsefAuthMethod AMethod, TKsefEnvironment AEnvironment);
int KsefAuthMethodCount(const TKsefAuthMethods& AMethods);
void AddKsefAuthMethod(TKsefAuthMethods& AMethods, TKsefAuthMethod AMethod);
TKsefAuthMethod KsefAuthMethodAt(const TKsefAuthMethods& AMethods, int AIndex);
int IndexOfKsefAuthMethod(const TKsefAuthMethods& AMethods, TKsefAuthMethod AMethod);

int KsefCertificateOriginToDb(TKsefCertificateOrigin AOrigin);
TKsefCertificateOrigin KsefCertificateOriginFromDb(int ACode);
QString KsefCertificateOriginText(TKsefCertificateOrigin AOrigin);
int KsefCertificatePurposeToDb(TKsefCertificateType APurpose);
TKsefCertificateType KsefCertificatePurposeFromDb(int ACode);
QString KsefCertificatePurposeText(TKsefCertificateType APurpose);

void AddKsefCredentials(TKsefCredentialsList& AList, const TKsefCredentials& ACredentials);
bool CredentialsForEnvironment(const TKsefCredentialsList& ACredentials, TKsefEnvironment AEnvironment, TKsefCredentials& ACredential);
TDateTime KsefObligationFrom(const TKsefCompanySettings& ASettings);
QString KsefCredentialsProblem(const TKsefCredentials& ACredentials);

// Token deadline; ANow is the current local date-time.
bool KsefTokenLoginEnded(TDateTime ADate);
QString KsefTokenLoginEndText();
QString KsefRecommendedMethodsText();
QString KsefTokenDeadlineText(TKsefAuthMethod AMethod, TDateTime ANow);
QString KsefTokenDeadlineWarning(TKsefAuthMethod AMethod, TDateTime ANow);
QString KsefTokenDeadlineWarningOnce(TKsefAuthMethod AMethod, TDateTime ANow);
QString KsefTokenRejectedText(const QString& AResponse);

// Certificate expiry; AValidTo is UTC, ANow the current local date-time.
TDateTime KsefLocalDate(TDateTime AUtc);
QString KsefLocalDateText(TDateTime AUtc);
TDateTime KsefCertificateWarningFrom(TDateTime AValidTo);
bool KsefCertificateExpired(TDateTime AValidTo, TDateTime ANow);
int KsefCertificateDaysLeft(TDateTime AValidTo, TDateTime ANow);
QString KsefDaysLeftText(int ADays);
QString KsefCertificateRenewalText(TKsefCertificateType APurpose);
QString KsefCertificateExpiredText(TKsefCertificateType APurpose, TDateTime AValidTo);
QString KsefCertificateExpiryWarning(TKsefCertificateType APurpose, TDateTime AValidTo, TDateTime ANow);
QString KsefCertificateStateText(TKsefCertificateType APurpose, TDateTime AValidTo, TDateTime ANow);
QString KsefCertificateExpiryWarningOnce(TKsefCertificateType APurpose, TDateTime AValidTo, TDateTime ANow);
// Forgets the warnings given today (the memory lives for the run of the program; tests start afresh).
void ResetKsefWarningMemory();
