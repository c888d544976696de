#pragma once
// The company's imported bank statements, their operations and the settlement state of each operation
// (tables wyciag, wyciag_operacja, wyciag_operacja_dokument; migration module "WyciagiBankowe").
// An operation already stored (the same key) is never stored again.

#include "finance/statements/uBankStatement.h"
#include "platform/data/DbConnection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TDbQuery;

ARDENO_DECLARE_EXCEPTION(EBankStatementRepositoryError, Exception);

enum class TBankOperationState { bosOpen, bosSettled, bosSkipped };
using enum TBankOperationState;
enum class TBankWhiteListStatus { bwsNone, bwsListed, bwsNotListed, bwsNotActive, bwsNoTaxId, bwsUnchecked, bwsBelowLimit };
using enum TBankWhiteListStatus;
enum class TBankSurplusKind { bskNone, bskInvoice, bskRefund, bskOther };
using enum TBankSurplusKind;

QString BankOperationStateText(TBankOperationState AState);
QString BankWhiteListStatusText(TBankWhiteListStatus AStatus);
QString BankSurplusKindText(TBankSurplusKind AKind, bool AIncome);

struct TBankWhiteListInfo {
    TBankWhiteListStatus Status = bwsNone;
    QString TaxId;
    Currency Value;
    TDateTime CheckedAt = 0;
    QString Evidence;
    QString Message;
    QString CheckedBy;
    TDateTime ZawNrDate = 0;
    QString ZawNrBy;

    bool NeedsZawNr() const;
    bool IsPending() const;
    bool ZawNrInTime(TDateTime ADeadline) const;
};

struct TStoredBankOperation {
    qint32 Id = 0;
    qint32 StatementId = 0;
    QString Account;
    QString CurrencyCode;
    TBankOperation Operation;
    TBankOperationState State = bosOpen;
    TBankDocumentKind DocumentKind = bdkSale;
    qint32 DocumentId = 0;
    qint32 PaymentId = 0;
    bool Linked = false;
    QString DocumentText;
    QString SettledBy;
    TDateTime SettledAt = 0;
    TBankWhiteListInfo WhiteList;
    QString StatementNumber;
    TDateTime StatementDateFrom = 0;
    TDateTime StatementDateTo = 0;
    QString CollectiveId;
    int DocumentCount = 0;
    Currency CollectiveAmount;
    int SurplusCount = 0;
    Currency SurplusAmount;

    QString CurrencyOrPln() const;
    bool IsCollective() const;
    Currency UnsettledSurplus() const;
    Currency TotalSurplus() const;
    TDateTime ZawNrDeadline() const;
    QString Caption() const;
};
using TStoredBankOperations = std::vector<TStoredBankOperation>;

struct TBankOperationLink {
    qint32 OperationId = 0;
    TBankDocumentKind Kind = bdkSale;
    qint32 DocumentId = 0;
    qint32 PaymentId = 0;
    Currency Amount;
    QString DocumentText;
    QString Number; // not stored
    QString KsefNumber;
    QString CollectiveId;
    TBankSurplusKind Surplus = bskNone;
    TDateTime SurplusDate = 0;
    QString SettledBy;
    TDateTime SettledAt = 0;

    QString Key() const;
    bool HasDocument() const { return DocumentId != 0; }
};
using TBankOperationLinks = std::vector<TBankOperationLink>;

struct TBankImportResult {
    int Statements = 0;
    int Added = 0;
    int Duplicates = 0;
    QString Warnings;
};
QString BankImportResultText(const TBankImportResult& AResult);

struct TBankSurplus {
    bool Receivable = false;
    qint32 SourceId = 0;
    TDateTime Date = 0;
    QString Counterparty;
    QString TaxId;
    qint32 ContractorId = 0;
    Currency Amount;
    QString CurrencyCode;
    QString Description;
};

struct TBankDocumentParty {
    bool Found = false;
    QString Number;
    QString Name;
    QString TaxId;
    qint32 ContractorId = 0;
};

int IndexOfStoredOperation(const TStoredBankOperations& AOperations, qint32 AId);
TBankOperations OperationsOf(const TStoredBankOperations& AOperations);
QStringList CurrenciesOf(const TStoredBankOperations& AOperations);
Currency LinksAmount(const TBankOperationLinks& ALinks);

// Every write needs "edycja" on "SETTLEMENTS" for the session user as stored now; a store write joins a
// transaction the connection already has open and otherwise runs in its own.
class TBankStatementRepository {
public:
    TBankStatementRepository(TDbConnection* AConnection, qint32 ACompanyId);
    ~TBankStatementRepository();

    TDbConnection& Connection() const { return *FConnection; }
    qint32 CompanyId() const { return FCompanyId; }

    // Outside an open transaction.
    void CreateSchema();

    TBankImportResult Import(const TBankStatements& AStatements, const QString& AFileName, const QString& AUser);

    TStoredBankOperations Operations(bool AOnlyOpen);
    TStoredBankOperations OperationsToSettle();
    TStoredBankOperations SurplusOperations(TDateTime AAsOf);
    bool FindById(qint32 AId, TStoredBankOperation& AOperation);
    TStoredBankOperations ForDocument(TBankDocumentKind AKind, qint32 ADocumentId);
    TStoredBankOperations OperationsSince(TDateTime AFrom);
    TBankOperationLinks Links(qint32 AOperationId);
    QStringList Accounts();

    // Each of these changes only an operation still open (Reopen: one that is not) and otherwise raises
    // "Operacja jest już ..." with its state.
    void MarkSettled(qint32 AId, TBankDocumentKind AKind, qint32 ADocumentId, qint32 APaymentId, const QString& ADocumentText,
                     const QString& AUser, bool ALinked);
    void MarkSettledCollective(qint32 AId, const QString& ACollectiveId, const TBankOperationLinks& ALinks,
                               const QString& ADocumentText, const QString& AUser);
    void MarkSkipped(qint32 AId, const QString& AUser, const QString& AReason);
    void Reopen(qint32 AId);

    void AddSurplusLink(qint32 AOperationId, TBankOperationLink ALink, const QString& ADocumentText, const QString& AUser);
    void DeleteSurplusLinks(qint32 AOperationId, const QString& ADocumentText);
    void SaveWhiteList(qint32 AId, const TBankWhiteListInfo& AInfo);
    void SetZawNr(qint32 AId, TDateTime ADate, const QString& AUser);

    bool OperationExists(const QString& AKey);

private:
    void RequireWriteRight() const;
    qint32 InsertStatement(const TBankStatement& AStatement, const QString& AFileName, const QString& AUser);
    void InsertOperation(qint32 AStatementId, const TBankOperation& AOperation);
    bool AdoptBalances(const TBankStatement& AStatement);
    void UpdateOperationState(qint32 AId, TBankOperationState AState, TBankDocumentKind AKind, qint32 ADocumentId, qint32 APaymentId,
                              const QString& ADocumentText, const QString& AUser, bool ALinked);
    void UpdateSettledDocumentText(qint32 AId, const QString& ADocumentText);
    void DeleteLinks(qint32 AOperationId);
    void InsertLink(qint32 AOperationId, int APosition, const QString& ACollectiveId, const TBankOperationLink& ALink);
    TStoredBankOperations ReadOperations(const QString& AWhere, const QString& AOrder,
                                         const std::function<void(TDbQuery&)>& ABind);

    TDbConnection* FConnection;
    qint32 FCompanyId;
    bool FIsSqlServer;
};

// Registers module "WyciagiBankowe" (five steps) with the global migrator, once.
bool RegisterBankStatementMigrations();
