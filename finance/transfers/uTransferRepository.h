#pragma once
// The transfer store: company bank accounts (firma_rachunek), transfer orders with the documents they pay
// (przelew, przelew_dokument), export file formats (przelew_format) and export batches (przelew_eksport),
// migration module "Przelewy". It writes what it is given; the workflow rules are the transfer service's.

#include "finance/transfers/uTransfer.h"
#include "finance/transfers/uTransferFormat.h"
#include "platform/data/DbConnection.h"

#include <functional>
#include <memory>

class TCompanyRepository;
class TDbQuery;
enum class TUserPermission;

struct TTransferFilter {
    int CompanyId = 0;
    TDateTime DateFrom = 0; // 0: no bound
    TDateTime DateTo = 0;
    TTransferStatuses Statuses; // empty: every status
};

struct TTransferExport {
    int Id = 0;
    int CompanyId = 0;
    int FormatId = 0;
    QString FormatName;
    QString FileName;
    int Count = 0;
    Currency Total;
    TDateTime ExportedAt = 0;
    QString ExportedBy;
};
using TTransferExports = std::vector<TTransferExport>;

class TTransferRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);

    // Raises EArgumentNilException without a connection, ETransferError for another provider.
    explicit TTransferRepository(TDbConnection* AConnection);
    ~TTransferRepository();
    TTransferRepository(const TTransferRepository&) = delete;
    TTransferRepository& operator=(const TTransferRepository&) = delete;

    TDbConnection& Connection() const { return *FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }

    bool SchemaExists();
    // The company schema, then the pending steps of "Przelewy"; a failed step raises ETransferError.
    void CreateSchema();
    // Raises ETransferError for a company that does not exist.
    TTransferPayer Payer(int ACompanyId);

    // Ordered by default first, then currency, description and id.
    TCompanyBankAccountList GetAccounts(int ACompanyId, bool AOnlyActive);
    bool FindAccount(int AId, TCompanyBankAccount& AAccount);
    // The default active account of the currency, else its first active account.
    bool DefaultAccount(int ACompanyId, const QString& ACurrency, TCompanyBankAccount& AAccount);
    // Normalises, validates and stores the account in one transaction; AAccount receives the stored form.
    // Needs the right to edit transfers or invoices.
    void SaveAccount(TCompanyBankAccount& AAccount);
    // Deletes the account AId of company ACompanyId only; refuses one that transfers use; an account
    // that is not there (or belongs to another company) is no error and is left alone.
    void DeleteAccount(int ACompanyId, int AId);

    // Newest execution date first, then the highest id; documents attached.
    TTransfers GetTransfers(const TTransferFilter& AFilter);
    bool FindTransfer(int AId, TTransfer& ATransfer);
    // Joins the connection's open transaction, else runs in one of its own.
    void SaveTransfer(TTransfer& ATransfer);
    void DeleteTransfer(int AId);
    // AExportId 0 keeps the stored export batch.
    void SetTransferStatus(int AId, TTransferStatus AStatus, int AExportId);
    void SetWhiteList(int AId, TTransferWhiteListStatus AStatus, TDateTime ADate, const QString& AEvidence);

    TTransferFileFormats GetFormats(bool AOnlyActive);
    bool FindFormat(int AId, TTransferFileFormat& AFormat);
    bool FindFormatByName(const QString& AName, TTransferFileFormat& AFormat);
    void SaveFormat(TTransferFileFormat& AFormat);
    void DeleteFormat(int AId);
    // Inserts the program's formats that are missing and refreshes changed built-in ones; the count of both.
    int EnsureBuiltInFormats();

    void AddExport(TTransferExport& AExport);
    TTransferExports GetExports(int ACompanyId);

private:

    TDbConnection* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
};

// Registers module "Przelewy" with the global migrator (once).
bool RegisterTransferMigrations();

// Raises ETransferError with the refusal message unless the session user holds ARight on one of the
// functions; nobody signed in holds no right.
void RequireTransferRight(const QStringList& AFunctions, TUserPermission ARight);
