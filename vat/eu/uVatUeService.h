#pragma once
// The VAT-UE workflow of a month: the month prepared from the VAT register, the manual items, the moved
// corrections and the filed files (information or correction); the validated file stored; sending through
// e-Deklaracje with its status and UPO; an information filed elsewhere recorded; reminders of months due;
// and the invoice corrections moved to the month of the original transaction.

#include "db/uCompany.h"
#include "efiling/uEDeclarationGateway.h"
#include "platform/rtl/Exception.h"
#include "refdata/schemas/uFormVersions.h"
#include "refdata/schemas/uXmlSchemaValidator.h"
#include "vat/eu/uVatUe.h"
#include "vat/eu/uVatUeRepository.h"
#include "vat/eu/uVatUeXml.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TDbConnection;
class IVatCompanyData;
class TVatRegisterRepository;
class TXmlSchemaRepository;
class TJpkVatSubmissionRepository;

ARDENO_DECLARE_EXCEPTION(EVatUeServiceError, Exception);

// A file read from disk larger than this is not an information.
inline constexpr qint64 VatUeMaxImportBytes = 20 * 1024 * 1024;

struct TVatUeRequest {
    TCompany Company;
    qint32 Year = 0;
    qint32 Month = 0;
    QString TaxOfficeCode;
    TVatUeItems RegisterItems;
    TVatUeItems ManualItems;
    TVatUeItems Items;
    TVatUeIssues Issues;
    bool HasReported = false;
    TVatUeFile Reported;
    TVatUeCorrectionLines Corrections;
    TDateTime Deadline = 0;
    qint32 MovedOut = 0;
    qint32 MovedIn = 0;

    TVatUeKind Kind() const { return HasReported ? TVatUeKind::vukCorrection : TVatUeKind::vukInformation; }
    TVatUeDocument Document() const;
    QString PeriodText() const;
};

struct TVatUeReminder {
    qint32 Year = 0;
    qint32 Month = 0;
    TDateTime Deadline = 0;
    qint32 Positions = 0;
    bool Overdue = false;
    QString Text() const;
};
using TVatUeReminders = std::vector<TVatUeReminder>;

struct TVatUeReminderArrayHelper {
    static int Count(const TVatUeReminders& AReminders) { return static_cast<int>(AReminders.size()); }
    static void Add(TVatUeReminders& AReminders, const TVatUeReminder& AReminder) { AReminders.push_back(AReminder); }
    static QString Text(const TVatUeReminders& AReminders);
};

struct TVatUeCorrectionCandidate {
    TVatRegisterEntry Entry;
    TVatUeTotals Totals;
    bool CorrectionInvoice = false;
    bool HasSuggestion = false;
    qint32 SuggestedYear = 0;
    qint32 SuggestedMonth = 0;
    bool Moved = false;
    TVatUeMove Move;
    QString AmountText() const;
    QString StateText() const;
};
using TVatUeCorrectionCandidates = std::vector<TVatUeCorrectionCandidate>;

struct TVatUeCorrectionCandidateArrayHelper {
    static int Count(const TVatUeCorrectionCandidates& A) { return static_cast<int>(A.size()); }
    static void Add(TVatUeCorrectionCandidates& A, const TVatUeCorrectionCandidate& ACandidate) { A.push_back(ACandidate); }
};

// The schema check of a written or imported file; replaceable so that a missing official schema can be
// stood in for in tests.
using TVatUeValidateFunc = std::function<TXmlSchemaValidationResult(const QString& AXml, const QString& AStructure, TDateTime ADate)>;

class TVatUeService {
public:
    // An empty transport means the gateway's own; empty company data, the registered provider's.
    TVatUeService(TDbConnection* AConnection, IEDeclarationTransportPtr ATransport = nullptr,
                  std::shared_ptr<IVatCompanyData> ACompanyData = nullptr);
    ~TVatUeService();
    TVatUeService(const TVatUeService&) = delete;
    TVatUeService& operator=(const TVatUeService&) = delete;

    TVatUeRepository& Repository() const { return *FRepository; }
    TVatRegisterRepository& VatRegister() const { return *FRegister; }
    const std::shared_ptr<IVatCompanyData>& CompanyData() const { return FCompanyData; }
    TXmlSchemaRepository& Schemas() const { return *FSchemas; }
    TXmlSchemaValidator& Validator() const { return *FValidator; }
    TJpkVatSubmissionRepository& JpkFiles() const { return *FJpk; }
    QString SchemaCacheDir() const;
    void SetSchemaCacheDir(const QString& ADir);
    std::function<TDateTime()> Clock;
    // Empty: the validator over the schema store.
    TVatUeValidateFunc ValidateFunc;
    TDateTime CurrentTime() const;

    void CreateSchema();

    static QString FileNameFor(TVatUeKind AKind, int AYear, int AMonth, const QString& ANip, int ASequence);
    static TFormVersionCheck FormCheck(TVatUeKind AKind, int AYear, int AMonth);
    TVatUeRequest Prepare(qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    // Builds, checks, validates and stores the file; nothing is stored when any step refuses.
    TVatUeFile Generate(const TVatUeRequest& ARequest, const QString& ALogin);

    TVatUeFile SendWithAuthData(qint32 AFileId, TEDeclarationEnvironment AEnvironment, const TJpkAuthData& AAuthData, const QString& ALogin);
    TVatUeFile SendWithSignature(qint32 AFileId, TEDeclarationEnvironment AEnvironment, const IKsefSignerPtr& ASigner, const QString& ALogin);
    TVatUeFile SendExternallySigned(qint32 AFileId, TEDeclarationEnvironment AEnvironment, const QString& ASignedXml, const QString& ALogin);
    TVatUeFile RefreshStatus(qint32 AFileId);
    TVatUeFile ImportExternal(qint32 ACompanyId, const QString& AXml, const QString& AFileName, const QString& ALogin);
    // The bytes of a file the user chose: over 20 MB or not UTF-8 is refused before anything is read.
    TVatUeFile ImportExternalFile(qint32 ACompanyId, const QByteArray& AData, const QString& AFileName, const QString& ALogin);
    TJpkAuthData DefaultAuthData(qint32 ACompanyId, TDateTime ASendDate);
    TVatUeReminders Reminders(qint32 ACompanyId, int AMonthsBack);

    TVatUeCorrectionCandidates CorrectionCandidates(qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    TVatUeMove MoveCorrection(qint32 ACompanyId, qint32 AEntryId, qint32 ATargetYear, qint32 ATargetMonth, const QString& ALogin);
    void UndoMove(qint32 ACompanyId, qint32 AEntryId);

private:
    TVatRegisterEntries EntriesWithMoves(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TVatUeIssues& AIssues, TVatUeTotals& AMoved,
                                         qint32& AMovedOut, qint32& AMovedIn);
    TXmlSchemaValidationResult ValidateXml(const QString& AXml, TVatUeKind AKind, int AYear, int AMonth) const;
    TVatUeFile RequireFile(qint32 AId);
    TCompany RequireCompany(qint32 AId);
    void CheckSendable(const TVatUeFile& AFile, TEDeclarationEnvironment AEnvironment);
    TEDeclarationGateway NewGateway(TEDeclarationEnvironment AEnvironment) const;
    TVatUeFile RecordSent(const TVatUeFile& AFile, TEDeclarationEnvironment AEnvironment, const TEDeclarationResult& AResult,
                          const QString& ALogin);

    std::unique_ptr<TVatUeRepository> FRepository;
    std::unique_ptr<TVatRegisterRepository> FRegister;
    std::shared_ptr<IVatCompanyData> FCompanyData;
    IEDeclarationTransportPtr FTransport;
    std::unique_ptr<TXmlSchemaRepository> FSchemas;
    std::unique_ptr<TXmlSchemaValidator> FValidator;
    std::unique_ptr<TJpkVatSubmissionRepository> FJpk;
};
