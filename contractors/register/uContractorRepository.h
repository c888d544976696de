#pragma once
// The contractor register of one company (tables kontrahent, kontrahent_rachunek, kontrahent_powiazanie,
// migration module "Kontrahenci"). A company repository sees the contractors of its company, the
// company-less one only those assigned to none. Holds no cached rows: every read goes to the database.

#include "contractors/uContractor.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <memory>

ARDENO_DECLARE_EXCEPTION(EContractorError, Exception);

enum class TContractorSqlDialect { cdSqlServer, cdSQLite };

class TCompanyRepository;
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
    bool SchemaExists();
    void CreateSchema();

    TContractorList GetContractors(bool AActiveOnly);
    bool FindById(int AId, TContractor& AContractor);
    bool ResolveContractor(int AId, TContractor& AContractor) { return FindById(AId, AContractor); }
    bool FindByTaxId(TTaxIdType ATaxIdType, const QString& ATaxIdCountry, const QString& ATaxId, TContractor& AContractor);
    bool TaxIdExists(TTaxIdType ATaxIdType, const QString& ATaxIdCountry, const QString& ATaxId, int AExceptId);
    TContractorList GetChildren(int AParentId);
    int ContractorCount();
    QString ChangeStamp();
    TContractorBankAccounts GetBankAccounts(int AContractorId);
    TContractorLinks GetLinks(int AContractorId);

private:
    QString CompanyFilter(const QString& AAlias = QString()) const;
    void SetCompanyParam(TDbQuery& AQuery) const;
    bool ContractorExists(int AId);
    void LoadParent(TContractor& AContractor);
    TContractorBankAccounts LoadBankAccounts(int AContractorId);
    TContractorLinks LoadLinks(int AContractorId);
    void RefreshViesActiveNips();

    TDbConnection* FConnection;
    TContractorSqlDialect FDialect;
    int FCompanyId = 0;
    std::unique_ptr<TCompanyRepository> FCompanies;
};

// Polish alphabetical order ignoring case: -1, 0 or 1.
int ComparePolishText(const QString& A, const QString& B);

// Registers the module "Kontrahenci" with the global migrator (once).
bool RegisterContractorMigrations();
