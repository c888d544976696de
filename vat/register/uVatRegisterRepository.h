#pragma once
// The VAT register of every company: entries with their amounts per JPK_V7 field, and the lock of a month
// whose production JPK_VAT file was accepted or sent and awaits its UPO. Every write refuses a locked month,
// before and after the change.

#include "db/uCompanyRepository.h"
#include "platform/rtl/Exception.h"
#include "users/uUsers.h"
#include "vat/model/uVatRegister.h"
#include "vat/register/uVatCashMethod.h"
#include "vat/register/uVatSettings.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <tuple>

class TDbConnection;
class TDbQuery;

ARDENO_DECLARE_EXCEPTION(EVatRegisterError, Exception);
// Raised only by the check of a month's lock.
ARDENO_DECLARE_EXCEPTION(EVatRegisterLocked, EVatRegisterError);

class IVatBuyerStatusChecker {
public:
    virtual ~IVatBuyerStatusChecker() = default;
    // Failures reach the caller as EVatRegisterError.
    virtual TVatBuyerStatusCheck Check(const QString& ANip, TDateTime ADate) = 0;
};

enum class TVatPeriodLock : std::uint8_t { vplOpen, vplAccepted, vplAwaitingUpo };

struct TVatRegisterImportResult {
    int Added = 0;
    int Updated = 0;
    int Removed = 0;
    QStringList Skipped;
    QStringList Warnings;
};

// "Dodano wpisów: 3, zaktualizowano: 1, pominięto faktur: 2." and the removed entries and warnings when any.
QString ImportResultSummary(const TVatRegisterImportResult& AResult);

// An issued sales invoice under the cash method, with the payments the store knows and the buyer's status.
struct TVatCashInvoice {
    qint32 InvoiceId = 0;
    qint32 CompanyId = 0;
    QString Number;
    TDateTime IssueDate = 0;
    TDateTime DeliveryDate = 0; // the sale date, else the period end
    QString BuyerName;
    QString BuyerCountry;
    QString BuyerTaxId;
    QString CurrencyCode;
    Currency Gross;
    TVatInvoicePayments Payments;
    TVatBuyerStatusCheck BuyerStatus;

    Currency Paid() const { return TVatInvoicePaymentArrayHelper::Total(Payments); }
    // Never below zero.
    Currency Remaining() const;
    bool BuyerIsVatPayer() const { return BuyerStatus.Status == TVatBuyerStatus::vbsActive; }
    TDateTime SupplyDate() const { return DeliveryDate != 0 ? DeliveryDate : IssueDate; }
};
using TVatCashInvoices = std::vector<TVatCashInvoice>;

// A statement of the store: one prepared for the whole import while a statement pool is open, else its
// own; closed (reset) when the handle goes.
class TVatPooledQuery {
public:
    TVatPooledQuery(TDbQuery* APooled, std::unique_ptr<TDbQuery> AOwn);
    TVatPooledQuery(TVatPooledQuery&&) noexcept = default;
    ~TVatPooledQuery();
    TDbQuery* operator->() const { return FQuery; }
    TDbQuery& operator*() const { return *FQuery; }

private:
    TDbQuery* FQuery;
    std::unique_ptr<TDbQuery> FOwn;
};

// What the entry builder of a sales invoice reports beside the entry.
struct TSalesEntryFacts {
    bool CashMethod = false;
    bool Correction = false;
    Currency Gross; // in the invoice's currency
};

class TVatImportBatchScope;

class TVatRegisterRepository {
    friend class TVatImportBatchScope;

public:
    // "SQL Server" or "SQLite", in any letter case.
    static bool IsSupportedProvider(const QString& AProvider);
    // Copies the register's first payments table into the invoice payments (once per payment) and empties it.
    static void MoveLegacyPayments(TDbConnection* AConnection);

    // Raises EArgumentNilException without a connection, EVatRegisterError for another provider.
    explicit TVatRegisterRepository(TDbConnection* AConnection);
    ~TVatRegisterRepository();
    TVatRegisterRepository(const TVatRegisterRepository&) = delete;
    TVatRegisterRepository& operator=(const TVatRegisterRepository&) = delete;

    TDbConnection& Connection() const { return *FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }
    const TVatRegisterImportResult& LastRefresh() const { return FLastRefresh; }
    const std::shared_ptr<IVatBuyerStatusChecker>& BuyerStatusChecker() const { return FBuyerStatusChecker; }
    void SetBuyerStatusChecker(std::shared_ptr<IVatBuyerStatusChecker> AChecker) { FBuyerStatusChecker = std::move(AChecker); }

    bool SchemaExists();
    // The invoice tables, then the module "EwidencjaVAT"; failures as EVatRegisterError with their text.
    void CreateSchema();

    // Sales entries before purchase entries, then by month, issue date and id; with their amounts.
    TVatRegisterEntries GetEntries(qint32 ACompanyId, qint32 AYear, qint32 AMonthFrom, qint32 AMonthTo);
    bool FindById(qint32 AId, TVatRegisterEntry& AEntry);
    // Inserts (Id 0) or updates the entry with its amounts; on return AEntry is the entry as stored.
    void Save(TVatRegisterEntry& AEntry);
    // An id that is not stored is left alone.
    void Delete(qint32 AId);

    TVatPeriodLock PeriodLock(qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    bool IsPeriodLocked(qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    static QString LockReason(TVatPeriodLock ALock);
    static QString LockedMessage(TVatPeriodLock ALock, qint32 AYear, qint32 AMonth);
    // Raises EVatRegisterLocked with LockedMessage for a locked month.
    void RequireOpenPeriod(qint32 ACompanyId, qint32 AYear, qint32 AMonth);

    // The sales side of a month from the company's issued invoices; a locked month raises EVatRegisterLocked
    // before anything is read.
    TVatRegisterImportResult ImportSalesInvoices(qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    // The month steps of one cash invoice over every open month it concerns.
    TVatRegisterImportResult RefreshCashInvoice(qint32 AInvoiceId);
    // The same as part of another module's write that changed the invoice's payments (a payment recorded or
    // removed from the invoice or the bank statement): in that write's transaction and under its authority,
    // one of ARights on AFunction, never the register's own rights. A register error raises, so the causing
    // write is taken back with it.
    TVatRegisterImportResult RefreshCashInvoiceFor(qint32 AInvoiceId, const QString& AFunction, TUserPermissions ARights);

    // ---- purchases ----
    // The purchase entries of a month and the sales entries of the VAT the company owes as the buyer; each
    // save and delete is its own write, so entries saved before a failure stay. A locked month raises
    // EVatRegisterLocked before anything is read.
    TVatRegisterImportResult ImportPurchaseInvoices(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool ABuyerCashMethod);
    // The same limited to one document: the month's other entries are not touched.
    TVatRegisterImportResult ImportPurchaseDocument(qint32 ACompanyId, qint32 APurchaseId, qint32 AYear, qint32 AMonth,
                                                    bool ABuyerCashMethod);
    // What one document would give in the month, built and not saved; no lock is checked.
    TVatRegisterEntries PurchaseDocumentEntries(qint32 ACompanyId, qint32 APurchaseId, qint32 AYear, qint32 AMonth,
                                                bool ABuyerCashMethod);
    // Whether the VAT settings valid on the month's first day use the cash method.
    bool PurchaseCashMethod(qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    // Every entry of one document in any month, with amounts.
    TVatRegisterEntries PurchaseEntries(qint32 ACompanyId, qint32 APurchaseId);
    // The first month holding the document's entries that is locked by its JPK_VAT file.
    bool PurchaseLockedPeriod(qint32 ACompanyId, qint32 APurchaseId, qint32& AYear, qint32& AMonth, TVatPeriodLock& ALock);
    bool PurchaseLockedPeriod(qint32 ACompanyId, qint32 APurchaseId, qint32& AYear, qint32& AMonth);
    // All the document's entries in one transaction, or none; the entries as they were.
    TVatRegisterEntries RemovePurchaseEntries(qint32 ACompanyId, qint32 APurchaseId);

    // ---- daily fiscal reports ----
    // The month's "RO" entry from the final reports of the registered fiscal source: added, replaced or,
    // with no usable report left, removed.
    TVatRegisterImportResult ImportFiscalReports(qint32 ACompanyId, qint32 AYear, qint32 AMonth);

    // ---- entries asked for by other modules ----
    // Bad-debt relief (art. 89a ust. 1): the unpaid share (above 0, at most 1) of the invoice's 5, 8 and 23 %
    // amounts, negative, in the given month.
    TVatRegisterEntry AddBadDebtCorrection(qint32 ACompanyId, qint32 AInvoiceId, qint32 AYear, qint32 AMonth, TDateTime ADueDate,
                                           double AShare);
    bool FindBadDebtCorrection(qint32 ACompanyId, const QString& ADocumentNumber, TDateTime ADueDate, TVatRegisterEntry& AEntry);
    // Corrections and increases together, by period and id.
    TVatRegisterEntries GetBadDebtCorrections(qint32 ACompanyId);
    // The tax raised again (art. 89a ust. 4) after the buyer paid.
    TVatRegisterEntry AddBadDebtIncrease(qint32 ACompanyId, const TVatRegisterEntry& ADecrease, qint32 AYear, qint32 AMonth,
                                         TDateTime APaymentDate, const TJpkAmounts& AAmounts);
    bool FindBadDebtIncrease(qint32 ACompanyId, const QString& ADocumentNumber, qint32 AYear, qint32 AMonth, TVatRegisterEntry& AEntry);
    // An adjustment of deducted input VAT in K_44 or K_45, as an internal document of the company.
    TVatRegisterEntry AddFixedAssetVatAdjustment(qint32 ACompanyId, qint32 AYear, qint32 AMonth, const QString& ADocumentNumber,
                                                 const QString& ADescription, Currency AAmount, TJpkField AField);
    bool FindPurchaseByNumber(qint32 ACompanyId, const QString& ADocumentNumber, TVatRegisterEntry& AEntry);
    // The output VAT of a fixed asset handed over without payment, at a domestic rate.
    TVatRegisterEntry AddFixedAssetSupply(qint32 ACompanyId, TDateTime ADate, const QString& ADocumentNumber, const QString& ADescription,
                                          const QString& ARate, Currency ANet, Currency ATax);
    bool FindSalesByNumber(qint32 ACompanyId, const QString& ADocumentNumber, TVatRegisterEntry& AEntry);

    // A payment of a cash-method invoice recorded by the user, then the invoice's entries recomputed (the
    // outcome in LastRefresh). On return APayment has its id.
    void AddPayment(TVatInvoicePayment& APayment, const QString& ALogin);
    // An unknown id is left alone.
    void DeletePayment(qint32 APaymentId);
    TVatBuyerStatusCheck CheckBuyerStatus(qint32 AInvoiceId, const QString& ALogin);
    TVatBuyerStatusCheck ConfirmBuyerStatus(qint32 AInvoiceId, TVatBuyerStatus AStatus, const QString& AReason, const QString& ALogin);

    // The buyer's VAT status on the supply day stored for a cash-method invoice; false when none is.
    bool FindBuyerStatus(qint32 AInvoiceId, TVatBuyerStatusCheck& ACheck);
    // Issued cash-method sales invoices of the company, the newest first; AOnlyOpen leaves out the paid ones.
    TVatCashInvoices GetCashInvoices(qint32 ACompanyId, bool AOnlyOpen);
    // False (and the record cleared) for an invoice that is no issued cash-method sales invoice.
    bool FindCashInvoice(qint32 AInvoiceId, TVatCashInvoice& AInvoice);
    // The payments shown on the invoice, its paid mark and the payments recorded for it, by date.
    TVatInvoicePayments GetInvoicePayments(qint32 AInvoiceId);

    // ---- shared by the imports of the register ----
    // Replaces the invoice's stored status (the request id cut to 64 characters, the reason to 256); the
    // register's edit right.
    void SaveBuyerStatus(const TVatBuyerStatusCheck& ACheck);
    // Raises EVatRegisterLocked when a month holding the invoice's entries is locked by its JPK_VAT file.
    void RequireBuyerStatusChangeAllowed(qint32 AInvoiceId);
    bool IsCashMethodInvoice(qint32 AInvoiceId, qint32 ACompanyId, bool AOwnFlag, bool ACorrection, int AOutsideProgram,
                             TDateTime AIssueDate, TDateTime ASaleDate, TDateTime APeriodEnd);
    QStringList InvoiceCategories(qint32 AInvoiceId);
    // The invoice's entry with its own period and full amounts; false with ASkip when it cannot be entered.
    bool BuildSalesEntry(qint32 ACompanyId, qint32 AInvoiceId, TVatRegisterEntry& AEntry, QString& ASkip, TSalesEntryFacts& AFacts);
    void ImportSalesInvoiceInMonth(qint32 ACompanyId, qint32 AInvoiceId, qint32 AYear, qint32 AMonth, TVatRegisterImportResult& AResult);
    // The invoice's number for a message, or "faktura <id>" when it has none.
    QString InvoiceNumberText(qint32 AInvoiceId);
    // After a payment or a buyer-status change: the outcome, or the register error, waits in LastRefresh.
    void RecalculateCashInvoice(qint32 AInvoiceId);
    // Asks the white list for the buyer's status on the supply day and stores it; the entries are not
    // recomputed here. The register's edit right.
    TVatBuyerStatusCheck QueryBuyerStatus(qint32 AInvoiceId, const QString& ALogin);
    // Levels nest; the statements stay prepared while any level is open.
    void BeginStatementPool();
    void EndStatementPool();
    TVatPooledQuery PooledQuery(const QString& ASql);
    // Joins a transaction the connection already has open; otherwise one of its own, rolled back on failure.
    void InTransaction(const std::function<void()>& ABody);
    TVatRegisterEntry ReadEntry(const TDbQuery& AQuery);
    void LoadAmounts(TVatRegisterEntries& AEntries);
    void SetEntryParams(TDbQuery& AQuery, const TVatRegisterEntry& AEntry);
    bool FindInvoiceEntry(qint32 AInvoiceId, qint32 AYear, qint32 AMonth, TVatRegisterEntry& AEntry);
    bool FindPurchaseEntry(qint32 APurchaseId, TVatRegisterKind AKind, qint32 AYear, qint32 AMonth, TVatRegisterEntry& AEntry);
    bool FindFiscalReportEntry(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TVatRegisterEntry& AEntry);
    bool IsSettledByPreviousProgram(qint32 AInvoiceId);
    IVatCompanyData& CompanyData();
    TDateTime TransitionDate(qint32 ACompanyId);
    // Levels nest; the cache holds one company's versions while any level is open.
    void BeginSettingsCache();
    void EndSettingsCache();
    TVatSettingsList CompanyVatSettings(qint32 ACompanyId);
    TDateTime CashMethodStart(qint32 ACompanyId);
    bool IsCashMethodAt(qint32 ACompanyId, TDateTime ADay);

    // The column list of "rejestr_vat" that every statement reading whole entries selects after "id".
    static const QStringList& EntryColumns();

private:
    // The register's right, unless another module's write that recomputes entries holds the authority.
    void RequireRegisterRight(TUserPermission ARight);
    // The store's own statements: no caller outside hands it SQL.
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql);
    // RecalculateCashInvoice as part of the register's own write that changed the invoice's payments or its
    // buyer's status, under that write's right (checked by it), not the entries' add, edit and delete rights.
    void RecalculateCashInvoiceCaused(qint32 AInvoiceId);
    // Replaces the entry's amount rows: one per non-zero amount, rounded to the grosz.
    // AReplace: the entry may have amounts already (an update), which go first.
    void SaveAmounts(const TVatRegisterEntry& AEntry, bool AReplace);
    void StoreBuyerStatus(const TVatBuyerStatusCheck& ACheck);
    TVatBuyerStatusCheck AskBuyerStatus(qint32 AInvoiceId, const QString& ALogin);

    TVatRegisterEntries BuildPurchaseEntries(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool ABuyerCashMethod, qint32 APurchaseId,
                                             TVatRegisterImportResult& AResult);
    void DoImportPurchases(TVatRegisterImportResult& AResult, qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool ABuyerCashMethod,
                           qint32 APurchaseId);
    std::vector<qint32> CashMethodPurchaseIds(qint32 ACompanyId, TDateTime ADay, bool ABuyerCashMethod);
    TCompany RequireCompany(qint32 ACompanyId);
    // The entry of the kind with the lowest id whose number is ADocumentNumber trimmed.
    bool FindEntryByNumber(qint32 ACompanyId, TVatRegisterKind AKind, const QString& ADocumentNumber, TVatRegisterEntry& AEntry);

    TVatPeriodLock ReadPeriodLock(qint32 ACompanyId, qint32 AYear, qint32 AMonth, bool AHoldLock);
    void RequireOpenPeriodHeld(qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    bool FindFirstId(const QString& ASql, const std::function<void(TDbQuery&)>& ABind, TVatRegisterEntry& AEntry);
    void InsertEntry(TVatRegisterEntry& AEntry);

    TDbConnection* FConnection;
    bool FIsSqlServer;
    std::unique_ptr<TCompanyRepository> FCompanies;
    std::shared_ptr<IVatCompanyData> FCompanyData;
    std::shared_ptr<IVatBuyerStatusChecker> FBuyerStatusChecker;
    TVatRegisterImportResult FLastRefresh;
    // Above 0 while a write of another module recomputes entries under its own authority.
    int FCausedWrites = 0;
    bool FHasVatSettings = false;
    int FSettingsCacheDepth = 0;
    qint32 FSettingsCacheCompany = 0;
    TVatSettingsList FSettingsCache;
    int FStatementPoolDepth = 0;
    std::map<QString, std::unique_ptr<TDbQuery>> FStatementPool;
    std::vector<std::pair<QString, TDbQuery*>> FRecentPooled; // the pool's statements last asked for, by their held texts
    // While an import's batch holds the write lock: the month locks read under it, by (company, year, month);
    // what it saves is not read back.
    bool FInImportBatch = false;
    QString FInsertEntrySql; // the entry insert of this connection's provider, made on the first insert
    std::map<std::tuple<qint32, qint32, qint32>, TVatPeriodLock> FBatchLocks;
};

// One level of the store's VAT settings cache for a scope: closed however the scope ends.
class TVatSettingsCacheScope {
public:
    explicit TVatSettingsCacheScope(TVatRegisterRepository& ARegister) : FRegister(ARegister) { FRegister.BeginSettingsCache(); }
    ~TVatSettingsCacheScope() { FRegister.EndSettingsCache(); }
    TVatSettingsCacheScope(const TVatSettingsCacheScope&) = delete;
    TVatSettingsCacheScope& operator=(const TVatSettingsCacheScope&) = delete;

private:
    TVatRegisterRepository& FRegister;
};
