#pragma once
// The sales invoices of one company: the frame every invoice operation shares (provider check, schema,
// queries, transactions, inserts that also serve the working copies, typed column readers), the seller
// taken from the company, its bank accounts and footer texts, the numbering series with their counters
// and products, and the invoice itself: storage, issue, cancel, delete, corrections, external and KSeF
// registrations, the list, received payments and working copies.

#include "db/uCompany.h"
#include "finance/transfers/uTransfer.h"
#include "invoices/model/uInvoice.h"
#include "platform/data/DbConnection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TCompanyRepository;
class TTransferRepository;
class TDbField;
class TDbQuery;
class TDbRow;

// The two footer texts of a company's invoices (parameters "faktura.<company>.stopka_1" and "_2").
struct TInvoiceFooterSettings {
    static constexpr int MaxLength = 3500;
    QString Text1;
    QString Text2;
    // The message for the user, or empty.
    QString Validate() const;
};

// Fills the parameters of an insert.
using TInvoiceParamsProc = std::function<void(TDbQuery&)>;

struct TInvoiceListFilter {
    TDateTime DateFrom = 0;   // 0: no lower bound
    TDateTime DateTo = 0;     // 0: no upper bound; the day itself is included
    int StateCode = 0;        // 0: every state, else 1..3
    QString Text;             // blank: no text filter
    bool Terms = true;        // false: the payment terms are not read, DueDate stays 0
};

struct TInvoiceListItem {
    int Id = 0;
    TInvoiceKind Kind = TInvoiceKind::ikVat;
    TInvoiceState State = TInvoiceState::isDraft;
    QString Number;
    TDateTime IssueDate = 0;
    QString BuyerName;
    QString BuyerTaxId;
    QString BuyerTaxIdCountry;   // empty for a NIP
    int ContractorId = 0;
    double ExchangeRate = 0;
    bool ReceiptInvoice = false;
    Currency TotalNet, TotalVat, AmountDue;
    QString CurrencyCode;
    bool HasKsef = false;
    TKsefInvoiceState KsefState = TKsefInvoiceState::kisPending;
    QString KsefNumber;
    bool KsefOffline = false;
    TDateTime KsefDeadline = 0;
    TKsefOfflineReason KsefOfflineReason = TKsefOfflineReason::korOffline24;
    bool KsefOutside = false;
    Currency Paid, Outstanding;
    TDateTime DueDate = 0;
    bool External = false;
};
using TInvoiceListItems = QList<TInvoiceListItem>;
using TInvoiceRecords = QList<TInvoice>;

void AddInvoiceListItem(TInvoiceListItems& AItems, const TInvoiceListItem& AItem);
void AddInvoiceRecord(TInvoiceRecords& ARecords, const TInvoice& AInvoice);

// A buyer row of an invoice without a contractor, as LinkBuyersByTaxId finds it.
struct TUnlinkedBuyer {
    int InvoiceId = 0;
    int PartyId = 0;
    TTaxIdType TaxIdType = TTaxIdType::tiNip;
    QString TaxIdCountry;
    QString TaxId;
};

class TInvoiceRepository;

// Told after an invoice changed state: issued or registered (ARemoved false), cancelled or removed (true).
class TInvoiceStateHook {
public:
    virtual ~TInvoiceStateHook() = default;
    virtual void InvoiceStateChanged(TInvoiceRepository& ARepository, const TInvoice& AInvoice, bool ARemoved,
                                     const QString& AUser) = 0;
};

// The two process-wide hooks: the stock links install the state hook, the contractor document checks the
// issue hook. An empty pointer uninstalls.
void SetInvoiceStateHook(std::shared_ptr<TInvoiceStateHook> AHook);
std::shared_ptr<TInvoiceStateHook> InvoiceStateHook();
void SetInvoiceIssueHook(std::shared_ptr<TInvoiceStateHook> AHook);
std::shared_ptr<TInvoiceStateHook> InvoiceIssueHook();

class TInvoiceRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);

    // Raises EArgumentNilException without a connection, EInvoiceError for another provider (checked
    // before the company) and for a company id below 1.
    TInvoiceRepository(TDbConnection* AConnection, int ACompanyId);
    ~TInvoiceRepository();
    TInvoiceRepository(const TInvoiceRepository&) = delete;
    TInvoiceRepository& operator=(const TInvoiceRepository&) = delete;

    TDbConnection& Connection() const { return *FConnection; }
    int CompanyId() const { return FCompanyId; }
    // The company's transfer store this repository holds (company bank accounts among others).
    TTransferRepository& Transfers() const { return *FTransfers; }
    // Runs the migrations the invoice tables need; a failure as EInvoiceError.
    void CreateSchema();

    // ---- plumbing of the invoice operations -------------------------------------------------------------
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    // Joins the connection's open transaction; otherwise one of its own, rolled back on any exception.
    void RunInTransaction(const std::function<void()>& ABody);
    // Working-copy mode: every table name gets "_rob" and every insert also writes id_dokument_roboczy
    // and id_nadrzedny_roboczy. 0 is normal mode.
    int DraftId() const { return FDraftId; }
    void SetDraftId(int ADraftId) { FDraftId = ADraftId; }
    QString TableName(const QString& ATable) const;
    // Inserts into TableName(ATable); AColumns become ":column" parameters that ASetParams fills.
    int InsertRowReturningId(const QString& ATable, const QStringList& AColumns, const TInvoiceParamsProc& ASetParams);
    void InsertRow(const QString& ATable, const QStringList& AColumns, const TInvoiceParamsProc& ASetParams);

    // The invoice's own reading of numbers (other columns are read through TDbRow): a number, or text parsed
    // with the invariant format (0 when it is not a number); an amount rounded to the grosz.
    static double ReadDouble(const TDbQuery& AQuery, const QString& AColumn);
    static double ReadDouble(const TDbField& AField);
    static Currency ReadCurrency(const TDbQuery& AQuery, const QString& AColumn);
    static Currency ReadCurrency(const TDbField& AField);
    // The columns a goods line and a party row share with the pro forma tables (parameters the statement
    // lacks are skipped, columns the row lacks are left at their defaults); the parent id is the caller's.
    static void BindLineColumns(TDbQuery& AQuery, const TInvoiceLine& ALine, bool AGrossNullIfZero);
    static void BindPartyColumns(TDbQuery& AQuery, const TInvoicePartyEntry& AEntry, int APosition, int AJst, int AGv);
    static TInvoiceLine ReadLineColumns(const TDbQuery& AQuery);
    static TInvoicePartyEntry ReadPartyColumns(const TDbQuery& AQuery);
    // The same with the row reader of AQuery, kept over its rows.
    static TInvoiceLine ReadLineColumns(const TDbQuery& AQuery, const TDbRow& ARow);
    static TInvoicePartyEntry ReadPartyColumns(const TDbQuery& AQuery, const TDbRow& ARow);
    // Each raises ESessionRights with NoPermissionMessage unless the session user holds the right on
    // "INVOICES" now; with nobody signed in every write is refused.
    // Invoices and their working copies: add or edit.
    void RequireEditRight();
    // Series, counters, footer and pro forma numbering: the invoice list's edit right (add or edit).
    void RequireSettingsRight();
    // Delete and cancel: "kasowanie".
    void RequireDeleteRight();
    // The session user may delete invoices (the list hides "Usuń" otherwise).
    bool MayDelete();

    // ---- seller, bank accounts, footer ------------------------------------------------------------------
    TInvoicePartyEntry SellerFromCompany(const TCompany& ACompany) const;
    TInvoiceBankAccount BankAccountFromCompany(const TCompanyBankAccount& AAccount) const;
    // Active accounts, the default first; empty without table firma_rachunek.
    TCompanyBankAccountList CompanyBankAccounts();
    // The first account in ACurrency (PLN when empty), compared without regard to case.
    bool DefaultBankAccount(const QString& ACurrency, TInvoiceBankAccount& AAccount);
    TInvoiceFooterSettings FooterSettings();
    void SaveFooterSettings(const TInvoiceFooterSettings& ASettings);

    // ---- numbering series -------------------------------------------------------------------------------
    TInvoiceSeriesList GetSeries(bool AActiveOnly);
    bool FindSeriesById(int AId, TInvoiceSeries& ASeries);
    void SaveSeries(TInvoiceSeries& ASeries);
    // The series FV, KOR and ZAL for the kinds that have none yet. Not a user's change but the preparation of
    // the company's invoices, so it asks no right: opening the list runs it for every user.
    void EnsureDefaultSeries();
    bool FindDefaultSeries(TInvoiceKind AKind, TInvoiceSeries& ASeries);
    TInvoiceSeriesList SeriesChoices(TInvoiceKind AKind);
    TInvoiceSeriesProducts SeriesProducts(int ASeriesId);
    // A product belongs to at most one series of each kind.
    void AssignProduct(int ASeriesId, int AProductId);
    void UnassignProduct(int ASeriesId, int AProductId);
    TInvoiceSeriesList ProductSeries(const QList<int>& AProductIds, TInvoiceKind AKind);
    // The goods and services a series can be given (SeriesId 0), in code order; empty without table towar.
    TInvoiceSeriesProducts ProductChoices();
    // Raises the series counter of the period of ADate (within the caller's transaction, or one of its
    // own) and formats the number; a rollback gives the number back.
    QString NextNumber(const TInvoiceSeries& ASeries, TDateTime ADate, int& ANumberInSeries);
    int GetLastNumber(const TInvoiceSeries& ASeries, TDateTime ADate);
    int HighestNumber(const TInvoiceSeries& ASeries, TDateTime ADate);
    bool HasNumberedInvoices(int ASeriesId);
    // Never below the highest number the program gave in the period.
    void SetLastNumber(const TInvoiceSeries& ASeries, TDateTime ADate, int ANumber);

    // ---- storage ----------------------------------------------------------------------------------------
    bool FindById(int AId, TInvoice& AInvoice);
    TInvoice Load(int AId);
    // The invoices of AIds in their order, each as Load reads it, with one query per table for each batch.
    QList<TInvoice> LoadMany(const QList<int>& AIds);
    // Stores a draft under the version check; AInvoice gets its id, version, audit fields and totals.
    void Save(TInvoice& AInvoice, const QString& AUser);
    TInvoiceState GetState(int AId);
    bool NumberExists(const QString& ANumber, int AExceptId);
    bool FindByNumber(const QString& ANumber, int& AInvoiceId);
    bool FindByKsefNumber(const QString& AKsefNumber, int& AInvoiceId);
    void Calculate(TInvoice& AInvoice);
    bool CompanyCashMethod(TDateTime ADay);
    bool CashMethodApplies(const TInvoice& AInvoice);
    void ApplyCashMethod(TInvoice& AInvoice);

    // ---- life of an invoice -----------------------------------------------------------------------------
    TInvoice Issue(int AId, const QString& AUser);
    void Cancel(int AId, const QString& AUser);
    void Delete(int AId);
    // A new, unsaved correction draft of an issued invoice.
    TInvoice NewCorrection(int AInvoiceId);
    QString DefaultIssuePlace();
    static QString CityFromAddress(const QString& ALine1, const QString& ALine2);

    // ---- invoices from outside the program ----------------------------------------------------------------
    TInvoice RegisterExternal(int AId, const QString& AUser);
    void SaveArchived(TInvoice& AInvoice, const QString& AUser);
    void SetSettledByPreviousProgram(int AId, bool AValue, const QString& AUser);
    TInvoice RegisterFromKsef(const TInvoice& AInvoice, const QString& AKsefNumber, const QString& AUser);
    int LinkBuyersByTaxId();

    // ---- list, payments, working copies ---------------------------------------------------------------------
    TInvoiceListItems List(const TInvoiceListFilter& AFilter);
    TInvoiceRecords GetIssuedInvoices(TDateTime AFrom, TDateTime ATo);
    TInvoiceReceivedPayments GetPayments(int AInvoiceId);
    // GetPayments of several invoices in a few reads, by invoice id; an id of another company raises as there.
    QHash<int, TInvoiceReceivedPayments> GetPaymentsMany(const QList<int>& AInvoiceIds);
    Currency PaidAmount(int AInvoiceId);
    void RegisterPayment(TInvoiceReceivedPayment& APayment, const QString& AUser);
    void DeletePayment(int APaymentId);
    TInvoiceReceivedPayments GetPaymentsInPeriod(TDateTime AFrom, TDateTime ATo);
    TInvoice LoadDraft(int ADraftId, int AHeaderRowId);
    void StoreDraft(int ADraftId, int AHeaderRowId, const TInvoice& AInvoice);

private:
    // Storage helpers.
    // "column = :column" for the 73 header columns, joined by ", ".
    static QString HeaderAssignments();
    void ReadInvoiceHeader(const TDbQuery& AQuery, TInvoice& AInvoice);
    void BindInvoiceHeader(TDbQuery& AQuery, const TInvoice& AInvoice);
    void ReadChildren(TInvoice& AInvoice);
    // The rows of every table below the headers of AInvoices (already read), one query per table.
    void ReadChildren(QList<TInvoice>& AInvoices);
    void WriteChildren(const TInvoice& AInvoice);
    void DeleteChildren(int AInvoiceId);
    void StoreInvoice(TInvoice& AInvoice, const QString& AUser);
    TInvoiceSummary AdvanceSummary(const TInvoice& AInvoice);
    void ReadKsefInfo(QList<TInvoice>& AInvoices, const QHash<int, qsizetype>& AById, const QString& AWhere);
    // Life helpers.
    bool HasKsefRecord(int AId);
    bool IsStoredExternal(int AId);
    int LatestIssuedCorrection(int AId);
    void NotifyStateHook(const TInvoice& AInvoice, bool ARemoved, const QString& AUser);
    void AddSellerFromCompany(TInvoice& AInvoice);
    void AddDefaultBankAccount(TInvoice& AInvoice);
    void LinkBuyerContractor(TInvoice& AInvoice);
    // A statement kept prepared for the life of the repository (the inserts of child rows).
    TDbQuery& CachedQuery(const QString& ASql);

    // ATable is the physical name; ADraftColumns adds the working-copy columns.
    int Insert(const QString& ATable, const QStringList& AColumns, const TInvoiceParamsProc& ASetParams, bool ADraftColumns,
               bool AReturnId);
    void SetCounterKey(TDbQuery& AQuery, const TInvoiceSeries& ASeries, TDateTime ADate) const;
    void InsertCounter(const TInvoiceSeries& ASeries, TDateTime ADate, int ALastNumber);
    TInvoiceSeries RequireSeries(int AId);
    // SaveSeries without the right, for EnsureDefaultSeries.
    void SaveSeriesUnchecked(TInvoiceSeries& ASeries);

    TDbConnection* FConnection;
    int FCompanyId;
    std::unique_ptr<TCompanyRepository> FCompanies;
    std::unique_ptr<TTransferRepository> FTransfers;
    int FDraftId = 0;
    QHash<QString, std::shared_ptr<TDbQuery>> FStatements;
};
