#pragma once
// The store of each company's KSeF settings in the program's database (migration module "KSeF"):
// ksef_ustawienie (environment, obligation date, background switches), ksef_dostep (access data per
// environment, the KSeF token encrypted) and ksef_certyfikat (KSeF certificates with their encrypted keys).
//
// Tokens and private keys are kept only as Base64 of TFileEncryption output (the installation key); their
// plain bytes are wiped as soon as they were used and never reach the log or a message. Writers require
// the session user's right to add or edit on "KSEF_SETTINGS".

#include "ksef/uKsefSettings.h"
#include "platform/data/DbConnection.h"

#include <QList>
#include <functional>
#include <memory>

class TCompanyRepository;
struct TCompany;

enum class TKsefOfflineCertificateState { kosPending, kosActive, kosInactive };

int KsefCertificateStateToDb(TKsefOfflineCertificateState AState);
TKsefOfflineCertificateState KsefCertificateStateFromDb(int ACode);

struct TKsefStoredOfflineCertificate {
    int Id = 0;
    int CompanyId = 0;
    TKsefEnvironment Environment = TKsefEnvironment::keTest;
    TKsefOfflineCertificateState State = TKsefOfflineCertificateState::kosPending;
    QString ReferenceNumber;
    QString SerialNumber;
    QString Name;
    QByteArray CertificateDer;
    QByteArray KeyBlob; // only when asked for
    TDateTime ValidFrom = 0; // UTC
    TDateTime ValidTo = 0;   // UTC
    QString RequestedBy;
    TDateTime RequestedAt = 0; // local time
    QString Message;
    TKsefCertificateType Purpose = TKsefCertificateType::kctOffline;
    TKsefKeyAlgorithm KeyAlgorithm = TKsefKeyAlgorithm::kkaEcdsa;
    TKsefCertificateOrigin Origin = TKsefCertificateOrigin::kcoEnrolled;
};
using TKsefStoredOfflineCertificates = QList<TKsefStoredOfflineCertificate>;

// AMoment in UTC, the time base of the validity dates.
bool IsKsefCertificateUsableAt(const TKsefStoredOfflineCertificate& ACertificate, TDateTime AMoment);
TKsefCertificateInfo KsefCertificateInfoOf(const TKsefStoredOfflineCertificate& ACertificate);

class TKsefSettingsRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);

    explicit TKsefSettingsRepository(TDbConnection* AConnection);
    ~TKsefSettingsRepository();
    TKsefSettingsRepository(const TKsefSettingsRepository&) = delete;
    TKsefSettingsRepository& operator=(const TKsefSettingsRepository&) = delete;

    TDbConnection& Connection() const { return *FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }

    bool SchemaExists();
    void CreateSchema();

    // Company settings.
    bool TryGetEnvironment(int ACompanyId, TKsefEnvironment& AEnvironment);
    bool FindSettings(int ACompanyId, TKsefCompanySettings& ASettings);
    void SetEnvironment(int ACompanyId, TKsefEnvironment AEnvironment, const QString& AUser);
    void SetObligationFrom(int ACompanyId, TDateTime ADate, const QString& AUser);
    void SetAutoSend(int ACompanyId, bool AEnabled, const QString& AUser);
    void SetAutoDownload(int ACompanyId, bool AEnabled, const QString& AUser);

    // Access data.
    QString EncryptTokenSecret(const TKsefSecret& AToken);
    TKsefSecret DecryptTokenSecret(const QString& AEncrypted, QString* APreview);
    QString EncryptToken(const QString& AToken);
    QString DecryptToken(const QString& AEncrypted);
    bool FindCredentials(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCredentials& ACredentials);
    void SaveCredentials(TKsefCredentials& ACredentials, const QString& AUser);
    void DeleteCredentials(int ACompanyId, TKsefEnvironment AEnvironment);

    // KSeF certificates.
    QString EncryptCertificateKey(const QByteArray& AKeyBlob);
    QByteArray DecryptCertificateKey(const QString& AEncrypted);
    int SaveEnrollment(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose, const QString& AReferenceNumber,
                       const QString& AName, const QByteArray& AKeyBlob, const QString& AUser);
    void ActivateCertificate(int AId, const QString& ASerialNumber, const QByteArray& ACertificateDer);
    void DeactivateCertificate(int AId, const QString& AMessage);
    int SaveImportedCertificate(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose, const QString& AName,
                                const QByteArray& ACertificateDer, const QByteArray& AKeyBlob, const QString& AUser);
    bool FindActiveCertificate(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose,
                               TKsefStoredOfflineCertificate& ACertificate, bool AWithKey);
    bool FindPendingCertificate(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose,
                                TKsefStoredOfflineCertificate& ACertificate);
    // Newest first, without keys. A row whose certificate cannot be decoded is listed without it, with the
    // decoding error as its message, so that it can still be seen and retired.
    TKsefStoredOfflineCertificates GetCertificates(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose);

    int SaveOfflineEnrollment(int ACompanyId, TKsefEnvironment AEnvironment, const QString& AReferenceNumber, const QString& AName,
                              const QByteArray& AKeyBlob, const QString& AUser);
    void ActivateOfflineCertificate(int AId, const QString& ASerialNumber, const QByteArray& ACertificateDer);
    void DeactivateOfflineCertificate(int AId, const QString& AMessage);
    bool FindActiveOfflineCertificate(int ACompanyId, TKsefEnvironment AEnvironment, TKsefStoredOfflineCertificate& ACertificate);
    bool FindPendingOfflineCertificate(int ACompanyId, TKsefEnvironment AEnvironment, TKsefStoredOfflineCertificate& ACertificate);
    TKsefStoredOfflineCertificates GetOfflineCertificates(int ACompanyId, TKsefEnvironment AEnvironment);

private:
    TCompany RequireKsefCompany(int ACompanyId);
    void RequireSettingsRow(int ACompanyId);
    void InTransaction(const std::function<void()>& AWork);
    bool FindCertificateByState(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose,
                                TKsefOfflineCertificateState AState, TKsefStoredOfflineCertificate& ACertificate, bool AWithKey);
    TKsefAuthCertificate ActiveAuthCertificate(int ACompanyId, TKsefEnvironment AEnvironment);
    void RetireOtherActive(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose, int AKeepId,
                           const QString& ASerial);
    void SetSwitch(int ACompanyId, const QString& AColumn, bool AEnabled, const QString& ALogFormat, const QString& AOnText,
                   const QString& AOffText, const QString& AUser);

    TDbConnection* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
};

// Changing the KSeF settings (certificates among them) is "dodawanie" or "edycja" on KSEF_SETTINGS.
void RequireKsefEditRight();

// Registers module "KSeF" (and "Firmy", which it refers to) with the global migrator, once.
bool RegisterKsefSettingsMigrations();

// The steps of module "KSeF", in version order; each runs inside the migrator's transaction.
void CreateKsefSettingsTablesV1(TDbConnection& AConnection);
void CreateKsefCertificateTableV2(TDbConnection& AConnection);
void AddKsefObligationDateV3(TDbConnection& AConnection);
void AddKsefAutoSendV4(TDbConnection& AConnection);
void AddKsefAutoDownloadV5(TDbConnection& AConnection);
// On SQLite a rebuild step: ksef_certyfikat and ksef_dostep are rebuilt with foreign keys off.
void AddKsefCertificatePurposeV6(TDbConnection& AConnection);
void NormalizeKsefCertificateSerialsV7(TDbConnection& AConnection);
