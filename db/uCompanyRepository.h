#pragma once
// The company register (table firma, migration module "Firmy"): one company per NIP, one revenue-records
// company per e-mail address, and a kind that never changes once stored.

#include "db/uCompany.h"
#include "platform/data/DbConnection.h"

#include <QString>

// Companies are added and changed by a signed-in user (the company selection offers both to him), never with
// nobody signed in; deleting one, which no window offers, is an administrator's.
inline const QString CompanySignInMessage =
    QStringLiteral("Firmy w bazie danych dodaje i zmienia zalogowany użytkownik - zaloguj się do programu.");
inline const QString CompanyDeleteAdminMessage = QStringLiteral("Firmę z bazy danych usuwa tylko administrator.");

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
    // Raises ECompanyError(CompanySignInMessage) with nobody signed in.
    void Save(TCompany& ACompany);
    // Raises ECompanyError(CompanyDeleteAdminMessage) unless an active administrator is signed in.
    void Delete(int AId);
    // The first step of a write of company data: ECompanyError "Firma o identyfikatorze %d nie istnieje."
    // when the company is no longer registered.
    void RequireEditable(int ACompanyId);

private:
    void SaveChecked(TCompany& ACompany);
    bool FindWhere(const QString& AWhere, const QString& AParam, const QVariant& AValue, TCompany& ACompany);

    TDbConnection* FConnection;
};

// Registers module "Firmy" with the global migrator (once).
bool RegisterCompanyMigrations();
