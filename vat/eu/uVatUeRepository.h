#pragma once
// The store of the summary information: the manual items of a month (vat_ue_pozycja), every generated or
// imported VAT-UE/VAT-UEK file with its send state and UPO (vat_ue_plik), and the invoice corrections moved
// to the month of the original transaction (vat_ue_przeniesienie); module "InformacjaVatUE". No version
// column: the last write wins.

#include "db/uCompanyRepository.h"
#include "efiling/uEDeclarationGateway.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "vat/eu/uVatUe.h"

#include <QString>
#include <memory>
#include <vector>

class TDbConnection;
class TDbQuery;

ARDENO_DECLARE_EXCEPTION(EVatUeRepositoryError, Exception);

inline const QString VatUeModule = QStringLiteral("InformacjaVatUE");
// Registers the module's steps with the program-wide migrator (once); true for use in initialisers.
bool RegisterVatUeMigrations();

struct TVatUeFile {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 Year = 0;
    qint32 Month = 0;
    TVatUeKind Kind = TVatUeKind::vukInformation;
    QString FileName;
    QString Xml;
    QString Sha256;
    QString SchemaCode;
    QString SchemaSha256;
    // Not stored: how the file was just checked ("sprawdzono ze schematem zastępczym …"), empty for the official set.
    QString SchemaNote;
    QString State;
    qint32 ItemCount = 0;
    bool External = false;
    TEDeclarationEnvironment Environment = TEDeclarationEnvironment::edeProduction;
    QString ReferenceNumber;
    qint32 StatusCode = 0;
    QString StatusDescription;
    QString Upo;
    TDateTime CreatedAt = 0;
    QString CreatedBy;
    TDateTime SentAt = 0;
    QString SentBy;
    TDateTime StatusAt = 0;

    bool IsSent() const { return !ReferenceNumber.isEmpty(); }
    bool IsAccepted() const { return IsSent() && StatusCode == 200; }
    bool IsRejected() const;
    bool IsInProgress() const { return IsSent() && !IsAccepted() && !IsRejected(); }
    bool IsReported() const { return External || (IsAccepted() && Environment == TEDeclarationEnvironment::edeProduction); }
    QString PeriodText() const;
    TVatUeItems Items() const { return TVatUeItemArrayHelper::FromText(State); }
    QString StateText() const;
};
using TVatUeFiles = std::vector<TVatUeFile>;

struct TVatUeMove {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 EntryId = 0;
    QString DocumentNumber;
    qint32 SourceYear = 0;
    qint32 SourceMonth = 0;
    qint32 TargetYear = 0;
    qint32 TargetMonth = 0;
    QString ChangedBy;
    TDateTime ChangedAt = 0;

    QString TargetText() const;
};
using TVatUeMoves = std::vector<TVatUeMove>;

struct TVatUeFileArrayHelper {
    static int Count(const TVatUeFiles& AFiles) { return static_cast<int>(AFiles.size()); }
    static void Add(TVatUeFiles& AFiles, const TVatUeFile& AFile) { AFiles.push_back(AFile); }
    static int IndexOfId(const TVatUeFiles& AFiles, qint32 AId);
};

struct TVatUeMoveArrayHelper {
    static int Count(const TVatUeMoves& AMoves) { return static_cast<int>(AMoves.size()); }
    static void Add(TVatUeMoves& AMoves, const TVatUeMove& AMove) { AMoves.push_back(AMove); }
    static int IndexOfEntry(const TVatUeMoves& AMoves, qint32 AEntryId);
};

// The writes of items, files and moves need the session user's "edycja" on JPK_VAT, sends and status
// questions its "wysylanie"; without a session user (preparing the database) nothing is asked.
void RequireVatUeRight(bool ASend);

class TVatUeRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);

    // EArgumentNilException without a connection; EVatUeRepositoryError for another provider.
    explicit TVatUeRepository(TDbConnection* AConnection);
    TVatUeRepository(const TVatUeRepository&) = delete;
    TVatUeRepository& operator=(const TVatUeRepository&) = delete;

    TCompanyRepository& Companies() const { return *FCompanies; }
    bool SchemaExists();
    void CreateSchema();
    static void CheckPeriod(int AYear, int AMonth);

    TVatUeItems GetManualItems(qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    bool FindManualItem(qint32 AId, TVatUeItem& AItem);
    void SaveManualItem(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TVatUeItem& AItem, const QString& ALogin);
    void DeleteManualItem(qint32 AId);

    // AMonth 0: every file of the year. Newest first.
    TVatUeFiles GetFiles(qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    bool FindFile(qint32 AId, TVatUeFile& AFile);
    bool FindReported(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TVatUeFile& AFile);
    // Production files sent and still in verification; ACompanyId 0: of every company.
    TVatUeFiles GetPendingFiles(qint32 ACompanyId);
    void AddFile(TVatUeFile& AFile);
    void MarkSent(qint32 AId, TEDeclarationEnvironment AEnvironment, const TEDeclarationResult& AResult, const QString& ALogin);
    void UpdateStatus(qint32 AId, const TEDeclarationResult& AResult);
    void DeleteFile(qint32 AId);

    // ASource: moves out of the month; otherwise moves into it.
    TVatUeMoves GetMoves(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool ASource);
    bool FindMove(qint32 ACompanyId, qint32 AEntryId, TVatUeMove& AMove);
    void AddMove(TVatUeMove& AMove);
    void DeleteMove(qint32 ACompanyId, qint32 AEntryId);

    bool IsCorrectionInvoice(qint32 AInvoiceId);
    bool CorrectedPeriod(qint32 ACompanyId, qint32 AInvoiceId, qint32& AYear, qint32& AMonth);

private:
    TVatUeFile RequireFile(qint32 AId);
    TVatUeFiles ReadFiles(TDbQuery& AQuery);
    TVatUeItems ReadItems(TDbQuery& AQuery);
    TVatUeMoves ReadMoves(TDbQuery& AQuery);

    TDbConnection* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
};
