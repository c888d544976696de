#pragma once
// The company vehicle register in table pojazd: its schema (module "Pojazdy"), reading, saving with a
// unique registration number and VIN within the company, and deleting what nothing else points to.
// Writes need the signed-in user's right on VEHICLES.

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
    // False and an empty vehicle when no row has AId.
    bool FindById(int AId, TVehicle& AVehicle);
    int VehicleCount(int ACompanyId);
    // Normalises, validates and stores AVehicle (insert when Id is 0), then puts the stored row into it.
    // Raises EVehicleError with the reason of a refusal; warnings of the validation do not stop it.
    void Save(TVehicle& AVehicle);
    // "table (rows), …" of the data that points to the vehicle; empty when nothing does.
    QString DeleteBlockers(int AId);
    // Deletes the vehicle unless data points to it; an id that does not exist is left alone.
    void Delete(int AId);

private:
    void CheckCompany(int ACompanyId);

    TDbConnection* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
};

// Registers module "Pojazdy" with the global migrator (once).
bool RegisterVehicleMigrations();
