#pragma once
// The company's imported bank statements, their operations and the settlement state of each operation
// (tables wyciag, wyciag_operacja, wyciag_operacja_dokument; migration module "WyciagiBankowe").
// An operation already stored (the same key) is never stored again.

#include "finance/statements/uBankLinks.h"
#include "finance/statements/uBankMatch.h"
#include "finance/statements/uBankOperationAdvice.h"
#include "finance/statements/uBankStatement.h"
#include "platform/data/DbConnection.h"
#include "purchases/model/uPurchaseInvoice.h"

#include <QString>
#include <QStringList>
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

class TContractorRepository;
class TDbQuery;
class TInvoiceRepository;
class TPurchaseRepository;
struct TInvoiceReceivedPayment;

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
    // The document (and payment) each settled operation names itself, not its link rows: OperationId, Kind,
    // DocumentId and PaymentId only.
    TBankOperationLinks SettledDocuments();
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

// Empty lets a sales payment be registered or deleted; any other text refuses it and is shown.
using TBankSalePaymentCheck = std::function<QString(const TInvoiceReceivedPayment& APayment)>;
// Told after the payments of a sales invoice changed; returns a warning (empty: nothing to say).
using TBankSalePaymentsChanged = std::function<QString(int AInvoiceId)>;
using TBankClock = std::function<TDateTime()>;
using TBankSurpluses = std::vector<TBankSurplus>;

// What the statement window shows for its operations: the open documents, a match and an advice for each
// operation, and the context of that advice.
struct TBankProposals {
    TBankDocuments Documents;
    TBankMatches Matches;
    TBankAdviceContext Context;
    TBankOperationAdvices Advice;
};

// The settlement engine of one company's statement operations: the open documents an operation may pay,
// proposals, payments written into the sales invoices and purchases, collective settlements with their
// surpluses, links to records already in the program, advice and the actions it proposes, and undoing.
// Refusals are EBankStatementRepositoryError. Every settling command writes in one transaction of the
// connection the stores share, so a settlement never pays twice nor loses its payments; a store on another
// connection is kept in step by deleting what was added before a failure.
class TBankStatementSettlement {
public:
    // The first three are required; without contractors the documents carry no accounts.
    TBankStatementSettlement(TBankStatementRepository* AStatements, TInvoiceRepository* AInvoices, TPurchaseRepository* APurchases,
                             TContractorRepository* AContractors);
    ~TBankStatementSettlement();
    TBankStatementSettlement(const TBankStatementSettlement&) = delete;
    TBankStatementSettlement& operator=(const TBankStatementSettlement&) = delete;

    const IBankLedgerLinkPtr& Ledger() const { return FLedger; }
    void SetLedger(IBankLedgerLinkPtr ALedger) { FLedger = std::move(ALedger); }
    // The company keeps books of account on the day: the texts then speak of the books, not of KPiR.
    bool KeepsBooks(TDateTime ADay) const;
    const IBankZusLinkPtr& Zus() const { return FZus; }
    void SetZus(IBankZusLinkPtr AZus) { FZus = std::move(AZus); }
    bool CanAddPurchase() const { return FCanAddPurchase; }
    void SetCanAddPurchase(bool AValue) { FCanAddPurchase = AValue; }
    const QStringList& OwnerNames() const { return FOwnerNames; }
    void SetOwnerNames(const QStringList& ANames) { FOwnerNames = ANames; }
    const TBankSalePaymentCheck& SalePaymentCheck() const { return FSalePaymentCheck; }
    void SetSalePaymentCheck(TBankSalePaymentCheck ACheck) { FSalePaymentCheck = std::move(ACheck); }
    const TBankSalePaymentsChanged& OnSalePaymentsChanged() const { return FOnSalePaymentsChanged; }
    void SetOnSalePaymentsChanged(TBankSalePaymentsChanged AHandler) { FOnSalePaymentsChanged = std::move(AHandler); }
    // Without a clock the system date.
    const TBankClock& Clock() const { return FClock; }
    void SetClock(TBankClock AClock) { FClock = std::move(AClock); }
    IKsefCollectiveIdProviderPtr CollectiveIds() const;
    // Replaces the lookup (and its remembered answers) and clears CollectiveError.
    void SetCollectiveIds(IKsefCollectiveIdProviderPtr AProvider);
    const QString& CollectiveError() const { return FCollectiveError; }

    // Documents and settlement.
    TBankDocuments Documents();
    TBankMatches Suggest(const TStoredBankOperations& AOperations, const TBankDocuments& ADocuments);
    QString Settle(const TStoredBankOperation& AOperation, const TBankDocument& ADocument, const QString& AUser);
    QString SettleCollective(const TStoredBankOperation& AOperation, const TBankDocuments& ADocuments, const TBankMatch& AMatch,
                             const QString& AUser);
    int SettleStrong(const TStoredBankOperations& AOperations, const TBankDocuments& ADocuments, const TBankMatches& AMatches,
                     const QString& AUser, QString& AErrors);
    QString Undo(const TStoredBankOperation& AOperation);

    // Surpluses of collective settlements.
    std::vector<int> SurplusDocuments(const TStoredBankOperation& AOperation, const TBankDocuments& ADocuments);
    QString ApplySurplus(const TStoredBankOperation& AOperation, const TBankDocument& ADocument, const QString& AUser);
    QString CloseSurplus(const TStoredBankOperation& AOperation, TBankSurplusKind AKind, const QString& ADescription,
                         const QString& AUser);
    QString UndoSurplus(const TStoredBankOperation& AOperation);
    TBankSurpluses Surpluses(TDateTime AAsOf);
    TBankDocumentParty DocumentParty(TBankDocumentKind AKind, qint32 ADocumentId);

    // Records already in the program, advice and the advised actions.
    QStringList OwnAccounts();
    // The accounts of AStatements that are not among the company's bank accounts, grouped for reading.
    QStringList AccountsOutsideCompany(const TBankStatements& AStatements);
    TBankKnownRecords KnownRecords(const TStoredBankOperations& AOperations);
    TBankAdviceContext AdviceContext(const TStoredBankOperations& AOperations);
    TBankOperationAdvices Advise(const TStoredBankOperations& AOperations, const TBankDocuments& ADocuments, const TBankMatches& AMatches,
                                 TBankAdviceContext& AContext);
    // Documents, Suggest and Advise in one pass over the registers, read once for all three; nothing read is
    // kept for the next call, so every call sees the stores as they are.
    TBankProposals Propose(const TStoredBankOperations& AOperations);
    void Link(const TStoredBankOperation& AOperation, const TBankKnownRecord& ARecord, const QString& AUser);
    void Skip(const TStoredBankOperation& AOperation, const QString& AReason, const QString& AUser);
    QString AddLedgerCost(const TStoredBankOperation& AOperation, const QString& ADescription, const QString& AUser);
    QString AddZusPayment(const TStoredBankOperation& AOperation, int AYear, int AMonth, const QString& AUser);
    // A purchase for an expense that has none, not saved.
    TPurchaseInvoice NewPurchase(const TStoredBankOperation& AOperation);
    QString SettleNewPurchase(const TStoredBankOperation& AOperation, qint32 APurchaseId, const QString& AUser);

private:
    struct TCollectiveResult;
    struct TRegisterReads;
    TRegisterReads ReadRegisters();
    TBankDocuments DocumentsOf(const TRegisterReads& AReads);
    // Without AReads the registers are read for this call.
    TBankKnownRecords KnownRecordsOf(const TStoredBankOperations& AOperations, const TRegisterReads* AReads);
    TBankAdviceContext AdviceContextOf(const TStoredBankOperations& AOperations, const TRegisterReads* AReads);
    TBankOperationAdvices AdviseIn(const TStoredBankOperations& AOperations, const TBankDocuments& ADocuments, const TBankMatches& AMatches,
                                   const TBankAdviceContext& AContext);
    TDateTime Today() const;
    TDateTime NowStamp() const;
    bool InvoicesShared() const;
    bool PurchasesShared() const;
    // ABody in one transaction of the statement store's connection when the stores it writes share it (AShared);
    // otherwise each store writes on its own and the caller compensates.
    void Atomically(bool AShared, const std::function<void()>& ABody);
    // The listener's work belongs to the payment's write: inside its transaction (AInTransaction) an error
    // propagates and takes the payment back; a payment written on its own stays and the error is only told.
    QString NotifySalePaymentsChanged(int AInvoiceId, bool AInTransaction);
    void CheckSalePayment(const TInvoiceReceivedPayment& APayment);
    qint32 AddPurchasePayment(qint32 APurchaseId, TDateTime ADate, Currency AAmount, TPaymentForm AForm, const QString& ANotes,
                              const QString& AUser);
    qint32 AddSalePayment(qint32 AInvoiceId, TDateTime ADate, Currency AAmount, const QString& ADescription, const QString& AUser);
    TCollectiveResult SettleCollectiveLinks(const TStoredBankOperation& AOperation, const TBankDocuments& ADocuments,
                                            const TBankMatch& AMatch, const QString& AUser);
    // Checks every payment of the rows before deleting any; the sales invoices whose payments went.
    std::vector<int> DeleteLinkPaymentsOf(const TBankOperationLinks& ALinks);
    QString NotifyAll(const std::vector<int>& AInvoiceIds, bool AInTransaction);
    TStoredBankOperation LoadSurplusOperation(const TStoredBankOperation& AOperation);
    TBankDocumentParty CachedParty(TBankDocumentKind AKind, qint32 ADocumentId, QHash<QString, TBankDocumentParty>& AParties);
    QString LinkDocumentNumber(const TBankOperationLink& ALink, QHash<QString, TBankDocumentParty>& AParties);
    QString CollectiveText(const TStoredBankOperation& AOperation, const TBankOperationLinks& ALinks);
    std::vector<qint32> ZusOwnerIds();

    TBankStatementRepository* FStatements;
    TInvoiceRepository* FInvoices;
    TPurchaseRepository* FPurchases;
    TContractorRepository* FContractors;
    IBankLedgerLinkPtr FLedger;
    IBankZusLinkPtr FZus;
    bool FCanAddPurchase = false;
    QStringList FOwnerNames;
    TBankSalePaymentCheck FSalePaymentCheck;
    TBankSalePaymentsChanged FOnSalePaymentsChanged;
    TBankClock FClock;
    std::unique_ptr<TBankCollectiveLookup> FCollective;
    QString FCollectiveError;
};
