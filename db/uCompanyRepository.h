#pragma once
// The company register (table firma, migration module "Firmy"): one company per NIP, one revenue-records
// company per e-mail address, and a kind that never changes once stored.

#include "db/uCompany.h"
#include "platform/data/DbConnection.h"

#include <QString>

// Companies are the database's, shared by all its users, who are given them by an administrator: adding,
// changing and deleting one is his.
inline const QString CompanyAdminOnlyMessage = QStringLiteral("Firmy w bazie danych dodaje, zmienia i usuwa tylko administrator.");

enum class TCompanySqlDialect { cpdSqlServer, cpdSQLite };

class TCompanyRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);

    // Raises EArgumentNilException without a connection, ECompanyError for another provider.
    explicit TCompanyRepository(TDbConnection* AConnection);

    TDbConnection& Connection() const { return *FConnection; }
    bool SchemaExists();
    void CreateSchema();

    TCompanyList GetCompanies();
    bool FindById(int AId, TCompany& ACompany);
    bool FindByNip(const QString& ANip, TCompany& ACompany);
    int CompanyCount();
    // Both raise ECompanyError(CompanyAdminOnlyMessage) unless an active administrator is signed in.
    void Save(TCompany& ACompany);
    void Delete(int AId);
    // The first step of a write of company data: ECompanyError "Firma o identyfikatorze %d nie istnieje."
    // when the company is no longer registered.
    void RequireEditable(int ACompanyId);

private:
    void SaveChecked(TCompany& ACompany);
    bool FindWhere(const QString& AWhere, const QString& AParam, const QVariant& AValue, TCompany& ACompany);

    TDbConnection* FConnection;
    TCompanySqlDialect FDialect;
};

// Registers module "Firmy" with the global migrator (once).
bool RegisterCompanyMigrations();
