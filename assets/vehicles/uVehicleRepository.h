#pragma once
// The company vehicle register in table pojazd: its schema (module "Pojazdy") and the list of a
// company's vehicles.

#include "assets/vehicles/uVehicle.h"
#include "db/uCompanyRepository.h"

#include <QList>
#include <QString>
#include <memory>

class TDbConnection;

class TVehicleRepository {
public:
    explicit TVehicleRepository(TDbConnection* AConnection);
    ~TVehicleRepository();
    TVehicleRepository(const TVehicleRepository&) = delete;
    TVehicleRepository& operator=(const TVehicleRepository&) = delete;

    static bool IsSupportedProvider(const QString& AProvider);

    TDbConnection& Connection() const { return *FConnection; }
    bool SchemaExists();
    void CreateSchema();
    // Sorted by registration number (Polish collation, case ignored), then by id.
    QList<TVehicle> GetVehicles(int ACompanyId);

private:
    TDbConnection* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
};

// Registers module "Pojazdy" with the global migrator (once).
bool RegisterVehicleMigrations();
