#pragma once
// The contractor register of one company (tables kontrahent, kontrahent_rachunek, kontrahent_powiazanie,
// migration module "Kontrahenci"). A company repository sees the contractors of its company, the
// company-less one only those assigned to none. Holds no cached rows: every read goes to the database.

#include "contractors/uContractor.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

ARDENO_DECLARE_EXCEPTION(EContractorError, Exception);

class TCompanyRepository;
class TContractorChangeHistory;
class TDbQuery;

class TContractorRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);

    // The company-less repository; raises EArgumentNilException without a connection.
    explicit TContractorRepository(TDbConnection* AConnection);
    // The repository of one company (id above 0).
    TContractorRepository(TDbConnection* AConnection, int ACompanyId);
    ~TContractorRepository();
    TContractorRepository(const TContractorRepository&) = delete;
    TContractorRepository& operator=(const TContractorRepository&) = delete;

    int CompanyId() const { return FCompanyId; }
    TDbConnection& Connection() const { return *FConnection; }
    bool SchemaExists();
    void CreateSchema();

    TContractorList GetContractors(bool AActiveOnly);
    bool FindById(int AId, TContractor& AContractor);
    bool ResolveContractor(int AId, TContractor& AContractor) { return FindById(AId, AContractor); }
    bool FindByTaxId(TTaxIdType ATaxIdType, const QString& ATaxIdCountry, const QString& ATaxId, TContractor& AContractor);
    // The contractor FindByTaxId finds, with its bank accounts, in one statement: what a registry check's
    // result is merged into. The parent is left as its id alone and the links are not read.
    bool FindRegistryTarget(TTaxIdType ATaxIdType, const QString& ATaxIdCountry, const QString& ATaxId, TContractor& AContractor);
    bool TaxIdExists(TTaxIdType ATaxIdType, const QString& ATaxIdCountry, const QString& ATaxId, int AExceptId);
    TContractorList GetChildren(int AParentId);
    int ContractorCount();
    QString ChangeStamp();
    TContractorBankAccounts GetBankAccounts(int AContractorId);
    TContractorLinks GetLinks(int AContractorId);

    // Every write checks the session user's right to contractors first, runs in one transaction (or the
    // caller's) and records its changes with ASource in the change history.
    TContractorChangeHistory& ChangeHistory();
    void Save(TContractor& AContractor, const QString& ASource);
    // Writes what a registry check merged into ATarget, a copy of AStored as read just before: the
    // contractor's row, the white-list data of its accounts and the change history, without reading it
    // again. Meant for batches; the caller refreshes the VIES list once (RefreshViesActiveNips) when this
    // returns true.
    bool SaveRegistryData(const TContractor& AStored, TContractor& ATarget, const QString& ASource);
    // Reads the set of Polish NIPs active in VIES again from the whole table.
    void RefreshViesActiveNips();
    void SaveBankAccount(int AContractorId, TContractorBankAccount& AAccount, const QString& ASource);
    void DeleteBankAccount(int AAccountId, const QString& ASource);
    void SetDefaultBankAccount(int AAccountId, const QString& ASource);
    void SaveLink(int AContractorId, TContractorLink& ALink, const QString& ASource);
    void DeleteLink(int ALinkId, const QString& ASource);
    QString DeleteBlockers(int AId);
    void Delete(int AId, const QString& ASource);

    // The tables and columns that still refer to AId through AColumn (or a column beginning with it and
    // "_" that names no child table), as "table (count), ..."; empty when none.
    QString FindReferences(const QString& AColumn, int AId, const QStringList& AExcludedTables);

private:
    void EnsureCompanyExists();
    void SetContractorParams(TDbQuery& AQuery, const TContractor& AContractor) const;
    void UpdateContractor(const TContractor& AContractor);
    int NextOrder(const QString& ATable, int AContractorId);
    int OwnerOf(const QString& ATable, const QString& AAlias, int AId);
    void NormalizeDefaultAccounts(int AContractorId);
    QString ChildNames(int AId);
    QString LinkingContractorNames(int AId);
    QStringList ColumnsOf(const QString& ATable);
    QString QuotedName(const QString& AName) const;

    QString CompanyFilter(const QString& AAlias = QString()) const;
    void SetCompanyParam(TDbQuery& AQuery) const;
    bool ContractorExists(int AId);
    void LoadParent(TContractor& AContractor);
    TContractorBankAccounts LoadBankAccounts(int AContractorId);
    TContractorLinks LoadLinks(int AContractorId);

    // Statements of the single-row reads and writes, prepared once per repository: a batch over hundreds
    // of contractors would otherwise prepare each of them again for every row.
    enum TStatement { stById, stParent, stAccounts, stLinks, stTaxId, stExists, stUpdate, stRegistryUpdate, stAccountCheck, stRegistryTarget, stCount };
    TDbQuery& Statement(TStatement AKind); // closed, its parameters still bound from the last use

    TDbConnection* FConnection;
    int FCompanyId = 0;
    std::unique_ptr<TCompanyRepository> FCompanies;
    std::unique_ptr<TContractorChangeHistory> FChanges;
    std::array<std::unique_ptr<TDbQuery>, stCount> FStatements;
    bool FCompanyChecked = false;
};

// Polish alphabetical order ignoring case: -1, 0 or 1.
int ComparePolishText(const QString& A, const QString& B);

// Registers the library's modules "Kontrahenci", "HistoriaKontrahentow" and "SprawdzeniaVat" (once).
bool RegisterContractorMigrations();
