#pragma once
// The JPK_VAT workflow of one database connection: prepares a month's request from the company's VAT
// settings and register, writes the JPK_V7M or JPK_V7K file, checks and validates it and stores it.

#include "platform/rtl/Exception.h"
#include "refdata/schemas/uFormVersions.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/jpk/uJpkGateway.h"
#include "vat/jpk/uJpkSendSettings.h"
#include "vat/jpk/uJpkVat.h"
#include "vat/jpk/uJpkVatRepository.h"

#include <QMap>
#include <QString>
#include <memory>

class TDbConnection;
class IVatCompanyData;
class TXmlSchemaRepository;
class TXmlSchemaValidator;

ARDENO_DECLARE_EXCEPTION(EJpkVatServiceError, Exception);

// What a month's import brought into the register.
struct TVatDocumentsImport {
    TVatRegisterImportResult Sales;
    TVatRegisterImportResult FiscalReports;
    TVatRegisterImportResult Purchases;
};

// The summary, then each skipped document; the warnings only when asked.
QString VatImportResultText(const TVatRegisterImportResult& AResult, bool AWithWarnings);
// Sales with warnings, fiscal reports only when they touched or reported anything, purchases without warnings.
QString VatDocumentsImportText(const TVatDocumentsImport& AImport);

class TJpkVatService {
public:
    // An empty transport means the gateway client's own; empty company data, the registered provider's.
    TJpkVatService(TDbConnection* AConnection, std::shared_ptr<IJpkTransport> ATransport = nullptr,
                   std::shared_ptr<IVatCompanyData> ACompanyData = nullptr);
    ~TJpkVatService();
    TJpkVatService(const TJpkVatService&) = delete;
    TJpkVatService& operator=(const TJpkVatService&) = delete;

    TVatRegisterRepository& VatRegister() const { return *FRegister; }
    const std::shared_ptr<IVatCompanyData>& CompanyData() const { return FCompanyData; }
    TJpkVatSubmissionRepository& Submissions() const { return *FSubmissions; }
    TJpkSendSettingsRepository& SendSettings() const { return *FSendSettings; }
    TXmlSchemaRepository& Schemas() const { return *FSchemas; }
    TXmlSchemaValidator& Validator() const { return *FValidator; }
    const std::shared_ptr<IJpkTransport>& Transport() const { return FTransport; }
    QString SchemaCacheDir() const;
    void SetSchemaCacheDir(const QString& ADir);

    // Company data, register, stored files, schema store with the built-in XSD files.
    void CreateSchema();

    // Sales invoices, daily fiscal reports and purchases of the month, in that order, each committing on its
    // own: a failure leaves the earlier imports done. Purchases use the cash method only when the company
    // data's settings valid on the month's first day say so. Raises EArgumentNilException without a register.
    static TVatDocumentsImport ImportDocuments(TVatRegisterRepository* ARegister, const std::shared_ptr<IVatCompanyData>& ACompanyData,
                                               qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    static QString FileNameFor(const TJpkVatRequest& ARequest, int ASequence);
    static TFormVersionCheck FormCheck(TJpkVatVariant AVariant, int AYear, int AMonth);
    TJpkVatRequest PrepareRequest(qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    // Builds, checks, validates and stores the file; nothing is stored when any step refuses.
    TJpkVatSubmission Generate(const TJpkVatRequest& ARequest, const QString& ALogin);

    // Sending and status: each needs the session user's send right on JPK_VAT first. The outside signature
    // is prepared and sent by the same service object: the key of its upload lives only here, in memory.
    TJpkVatSubmission SendWithAuthData(qint32 ASubmissionId, TJpkEnvironment AEnvironment, const TJpkAuthData& AAuthData,
                                       const QString& ALogin);
    TJpkVatSubmission SendWithSignature(qint32 ASubmissionId, TJpkEnvironment AEnvironment, const IKsefSignerPtr& ASigner,
                                        const QString& ALogin);
    QString PrepareExternalSignature(qint32 ASubmissionId, TJpkEnvironment AEnvironment);
    TJpkVatSubmission SendExternallySigned(qint32 ASubmissionId, TJpkEnvironment AEnvironment, const QString& ASignedInitUpload,
                                           const QString& ALogin);
    TJpkVatSubmission RefreshStatus(qint32 ASubmissionId);
    bool HasPendingSignature(qint32 ASubmissionId) const { return FPending.contains(ASubmissionId); }

    // The year of the tax return the authorisation data quote: the send date's (today's for 0) minus 2.
    static qint32 AuthRevenueYear(TDateTime ASendDate);
    TJpkAuthData DefaultAuthData(qint32 ACompanyId, TDateTime ASendDate);
    TJpkAuthData AuthDataFor(qint32 ACompanyId, const TJpkSendSettings& ASettings, TDateTime ASendDate);

private:
    TJpkVatSubmission FindSubmission(qint32 AId);
    void CheckCanSend(const TJpkVatSubmission& AFile, TJpkEnvironment AEnvironment);
    static TJpkPackage BuildPackage(const TJpkVatSubmission& AFile, TJpkEnvironment AEnvironment);
    TJpkGatewayClient GatewayFor(TJpkEnvironment AEnvironment) const;
    TJpkVatSubmission SendPackage(const TJpkVatSubmission& AFile, TJpkEnvironment AEnvironment, TJpkVatAuthMethod AMethod,
                                  TJpkPackage& APackage, const QString& AInitUpload, const QString& ALogin);
    void CheckCompany(qint32 ACompanyId);

    std::unique_ptr<TVatRegisterRepository> FRegister;
    std::shared_ptr<IVatCompanyData> FCompanyData;
    std::unique_ptr<TJpkVatSubmissionRepository> FSubmissions;
    std::unique_ptr<TJpkSendSettingsRepository> FSendSettings;
    std::shared_ptr<IJpkTransport> FTransport;
    std::unique_ptr<TXmlSchemaRepository> FSchemas;
    std::unique_ptr<TXmlSchemaValidator> FValidator;
    QMap<qint32, TJpkPackage> FPending;
};
