#pragma once
// The periods of business suspension of the companies, table firma_zawieszenie of module
// "ZawieszenieDzialalnosci".

#include "assets/register/uBusinessSuspension.h"

#include <memory>

class TDbConnection;
class TCompanyRepository;

// Adds the module's steps to the program's migrator (once); returns true.
bool RegisterBusinessSuspensionMigrations();

class TBusinessSuspensionRepository {
public:
    // Raises EArgumentNilException without a connection.
    explicit TBusinessSuspensionRepository(TDbConnection* AConnection);
    ~TBusinessSuspensionRepository();
    TBusinessSuspensionRepository(const TBusinessSuspensionRepository&) = delete;
    TBusinessSuspensionRepository& operator=(const TBusinessSuspensionRepository&) = delete;

    bool SchemaExists();
    void CreateSchema();
    // Ordered by the day of suspension and id; empty when the table does not exist.
    TBusinessSuspensions GetSuspensions(qint32 ACompanyId);
    // Validates, refuses an overlap and writes in one transaction; AItem comes back as stored.
    void Save(TBusinessSuspension& AItem, const QString& AUser);
    // A period that does not exist is no error.
    void Delete(qint32 ACompanyId, qint32 AId);

private:
    TDbConnection* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
};
