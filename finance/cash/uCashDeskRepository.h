#pragma once
// The cash store of one company on one connection: the cash tables ("KasaGotowkowa"), desks, KP and KW
// documents with the invoices they settle, the numbering counters, balances and the cash reports.
// Every write asks the session user for the right on "CASH" first; the payments a settlement writes on an
// invoice are checked again by the invoice and purchase stores, inside the same transaction.

#include "finance/cash/uCashDesk.h"
#include "invoices/model/uInvoice.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TDbConnection;
class TDbQuery;
class TInvoiceRepository;
class TPurchaseRepository;

// An invoice a document may settle.
struct TCashOpenInvoice {
    TCashSettlementKind Kind = cskSale;
    int InvoiceId = 0;
    QString Number;
    TDateTime IssueDate = 0;
    TDateTime DueDate = 0;
    QString PartyName;
    int ContractorId = 0;
    QString CurrencyCode;
    Currency Total;
    Currency Paid;
    Currency Available;
};
using TCashOpenInvoices = QList<TCashOpenInvoice>;

// A document of a report with the desk's balance just after it.
struct TCashReportLine {
    TCashDocument Document;
    Currency Balance;
};
using TCashReportLines = QList<TCashReportLine>;

// A non-empty answer stops the payment's registration or deletion with that message.
using TCashSalePaymentCheck = std::function<QString(const TInvoiceReceivedPayment& APayment)>;
// Told the id of a sales invoice whose payments changed; a text to show, empty when nothing to say.
using TCashSalePaymentsChanged = std::function<QString(int AInvoiceId)>;

// Registers the migration module "KasaGotowkowa" (and those it needs) with the program's migrator.
bool RegisterCashDeskMigrations();
// The one schema step: every cash table on AConnection.
void CreateCashDeskTablesV1(TDbConnection& AConnection);

class TCashDeskRepository {
public:
    // Raises EArgumentNilException without a connection, ECashDeskError for a company id below 1.
    TCashDeskRepository(TDbConnection* AConnection, int ACompanyId);
    ~TCashDeskRepository();
    TCashDeskRepository(const TCashDeskRepository&) = delete;
    TCashDeskRepository& operator=(const TCashDeskRepository&) = delete;
    // A store for those that only read (ledger sources, business trips); built as by the constructor.
    static std::unique_ptr<TCashDeskRepository> CreateReadOnly(TDbConnection* AConnection, int ACompanyId);

    TDbConnection& Connection() const { return *FConnection; }
    int CompanyId() const { return FCompanyId; }
    TInvoiceRepository& Invoices() const { return *FInvoices; }
    TPurchaseRepository& Purchases() const { return *FPurchases; }
    const TCashSalePaymentCheck& SalePaymentCheck() const { return FSalePaymentCheck; }
    void SetSalePaymentCheck(TCashSalePaymentCheck ACheck) { FSalePaymentCheck = std::move(ACheck); }
    const TCashSalePaymentsChanged& OnSalePaymentsChanged() const { return FOnSalePaymentsChanged; }
    void SetOnSalePaymentsChanged(TCashSalePaymentsChanged AHook) { FOnSalePaymentsChanged = std::move(AHook); }
    // Tests only: runs after a write's checks and before its transaction (another station acting meanwhile).
    void SetBeforeWriteHook(std::function<void()> AHook) { FBeforeWrite = std::move(AHook); }

    void CreateSchema();
    bool SchemaExists();

    // Desks.
    TCashDesks GetDesks(bool AActiveOnly);
    bool FindDesk(int AId, TCashDesk& ADesk);
    TCashDesk LoadDesk(int AId);
    bool DeskHasDocuments(int ADeskId);
    bool DeskHasReports(int ADeskId);
    void SaveDesk(TCashDesk& ADesk, const QString& AUser);
    void DeleteDesk(int AId);

    // Documents.
    TCashDocuments GetDocuments(const TCashDocumentFilter& AFilter, bool AWithSettlements);
    TCashDocuments GetPeriodDocuments(TDateTime ADateFrom, TDateTime ADateTo);
    bool FindDocument(int AId, TCashDocument& ADocument);
    TCashDocument LoadDocument(int AId);
    // The text of the payment-change notices; empty when there is none.
    QString SaveDocument(TCashDocument& ADocument, const QString& AUser);
    // AVersion 0 skips the version check.
    QString DeleteDocument(int AId, int AVersion);
    TCashOpenInvoices OpenInvoices(const TCashDocument& ADocument);
    Currency BalanceBefore(int ADeskId, TDateTime ADate);
    Currency BalanceAt(int ADeskId, TDateTime ADate);
    TDateTime ClosedUntil(int ADeskId);

    // Reports.
    TCashReports GetReports(int ADeskId);
    bool FindReport(int AId, TCashReport& AReport);
    TCashReport LoadReport(int AId);
    TDateTime NextReportStart(int ADeskId);
    TDateTime ProposedReportEnd(int ADeskId);
    TCashReport NewReport(int ADeskId, TDateTime ADateTo, const QString& AUser);
    TCashReportLines ReportLines(const TCashReport& AReport);
    void CloseReport(int AId, const QString& AUser);
    void ReopenReport(int AId, const QString& AUser);
    void DeleteReport(int AId);

private:
    using TBind = std::function<void(TDbQuery&)>;
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    void InTransaction(const std::function<void()>& ABody);
    int CountOf(const QString& ASql, const TBind& ABind);
    void BeforeWrite();
    // Takes the desk's row for the rest of the transaction: writes of one desk follow one another, so the
    // closed days, the balance and the counters each of them checks are not changed by another station.
    void LockDesk(int ADeskId);

    // Numbers and rules of the documents.
    int TakeNumber(int ADeskId, int AKind, int AKey);
    void ReturnNumber(int ADeskId, int AKind, int AKey, int ANumber);
    QHash<int, TDateTime> ClosedDays();
    void RequireOpenDay(const TCashDesk& ADesk, TDateTime ADate);
    void CheckBalance(const TCashDesk& ADesk, TDateTime AFirstDay);
    void WriteSettlements(TCashDocument& ADocument, const QString& AUser, QList<int>& AChanged);
    void RemoveSettlementPayments(const TCashSettlements& ASettlements, const QString& AUser, QList<int>& AChanged);
    QString NotifySalePaymentsChanged(const QList<int>& AChanged);
    TCashDocuments QueryDocuments(const QString& ACondition, const TBind& ABind, bool AWithSettlements);

    // Reports.
    TCashReports QueryReports(const QString& ACondition, const TBind& ABind);
    bool LastReport(int ADeskId, TCashReport& AReport);
    void ComputeReportTotals(TCashReport& AReport, const TCashDesk& ADesk);

    TDbConnection* FConnection;
    int FCompanyId;
    std::unique_ptr<TInvoiceRepository> FInvoices;
    std::unique_ptr<TPurchaseRepository> FPurchases;
    TCashSalePaymentCheck FSalePaymentCheck;
    TCashSalePaymentsChanged FOnSalePaymentsChanged;
    std::function<void()> FBeforeWrite;
};

// +1 for a payment (KP on a sales invoice, KW on a purchase), -1 for a refund.
int SettlementSign(TCashDocumentKind ADocumentKind, TCashSettlementKind ASettlementKind);
