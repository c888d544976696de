#pragma once
// The sales invoices of one company: the frame every invoice operation shares (provider check, schema,
// queries, transactions, inserts that also serve the working copies, typed column readers), the seller
// taken from the company, its bank accounts and footer texts, and the numbering series with their
// counters and products.

#include "db/uCompany.h"
#include "finance/uTransfer.h"
#include "invoices/model/uInvoice.h"
#include "platform/data/DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TCompanyRepository;
class TTransferRepository;
class TDbField;
class TDbQuery;

enum class TInvoiceSqlDialect { isdSqlServer, isdSQLite };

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
    TInvoiceSqlDialect Dialect() const { return FDialect; }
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
    int InsertReturningId(const QString& ATable, const QStringList& AColumns, const TInvoiceParamsProc& ASetParams);
    void InsertRow(const QString& ATable, const QStringList& AColumns, const TInvoiceParamsProc& ASetParams);

    // Column readers: NULL gives the empty text, 0, False or the zero date.
    static QString ReadText(const TDbQuery& AQuery, const QString& AColumn);
    static int ReadInt(const TDbQuery& AQuery, const QString& AColumn);
    static bool ReadBool(const TDbQuery& AQuery, const QString& AColumn);
    static TDateTime ReadDateTime(const TDbQuery& AQuery, const QString& AColumn);
    // A number, or text parsed with the invariant format (0 when it is not a number).
    static double ReadDouble(const TDbQuery& AQuery, const QString& AColumn);
    // Rounded to the grosz.
    static Currency ReadCurrency(const TDbQuery& AQuery, const QString& AColumn);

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
    // The series FV, KOR and ZAL for the kinds that have none yet.
    void EnsureDefaultSeries();
    bool FindDefaultSeries(TInvoiceKind AKind, TInvoiceSeries& ASeries);
    TInvoiceSeriesList SeriesChoices(TInvoiceKind AKind);
    TInvoiceSeriesProducts SeriesProducts(int ASeriesId);
    // A product belongs to at most one series of each kind.
    void AssignProduct(int ASeriesId, int AProductId);
    void UnassignProduct(int ASeriesId, int AProductId);
    TInvoiceSeriesList ProductSeries(const QList<int>& AProductIds, TInvoiceKind AKind);
    // Raises the series counter of the period of ADate (within the caller's transaction, or one of its
    // own) and formats the number; a rollback gives the number back.
    QString NextNumber(const TInvoiceSeries& ASeries, TDateTime ADate, int& ANumberInSeries);
    int GetLastNumber(const TInvoiceSeries& ASeries, TDateTime ADate);
    int HighestNumber(const TInvoiceSeries& ASeries, TDateTime ADate);
    bool HasNumberedInvoices(int ASeriesId);
    // Never below the highest number the program gave in the period.
    void SetLastNumber(const TInvoiceSeries& ASeries, TDateTime ADate, int ANumber);

private:
    // ATable is the physical name; ADraftColumns adds the working-copy columns.
    int Insert(const QString& ATable, const QStringList& AColumns, const TInvoiceParamsProc& ASetParams, bool ADraftColumns,
               bool AReturnId);
    void SetCounterKey(TDbQuery& AQuery, const TInvoiceSeries& ASeries, TDateTime ADate) const;
    void InsertCounter(const TInvoiceSeries& ASeries, TDateTime ADate, int ALastNumber);
    TInvoiceSeries RequireSeries(int AId);

    TDbConnection* FConnection;
    TInvoiceSqlDialect FDialect;
    int FCompanyId;
    std::unique_ptr<TCompanyRepository> FCompanies;
    std::unique_ptr<TTransferRepository> FTransfers;
    int FDraftId = 0;
};
