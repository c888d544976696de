#pragma once
// The mileage logs of one company's vehicles: trips in pojazd_przebieg and odometer readings in
// pojazd_licznik (module "PrzebiegPojazdu"), and the one-month check that the approval of purchases asks.
// Saves and deletes need the signed-in user's right to add or change on VEHICLES.

#include "assets/vehicles/uVehicleMileage.h"
#include "assets/vehicles/uVehicleRepository.h"

#include <QString>
#include <memory>

class TDbConnection;

class TVehicleMileageRepository {
public:
    // Raises EArgumentNilException without a connection and EMileageError for a company id below 1.
    TVehicleMileageRepository(TDbConnection* AConnection, int ACompanyId);
    ~TVehicleMileageRepository();
    TVehicleMileageRepository(const TVehicleMileageRepository&) = delete;
    TVehicleMileageRepository& operator=(const TVehicleMileageRepository&) = delete;

    int CompanyId() const { return FCompanyId; }
    bool SchemaExists();
    // The vehicle tables first, then the mileage tables.
    void CreateSchema();
    QList<TVehicle> GetVehicles();
    // Ordered by day and number; both days included.
    TMileageTrips GetTrips(int AVehicleId, TDateTime AFirstDay, TDateTime ALastDay);
    int NextNumber(int AVehicleId);
    // Fills in CompanyId, Number and, for a new trip, Id; ALogin is the author of a new trip.
    void SaveTrip(TMileageTrip& ATrip, const QString& ALogin);
    void DeleteTrip(int ATripId);
    // Ordered by day and kind.
    TOdometerReadings GetReadings(int AVehicleId);
    void SaveReading(TOdometerReading& AReading);
    void DeleteReading(int AReadingId);

    // What the vehicle's log lacks in the month of ADay, joined by spaces; empty when the month is in
    // order, "Brak ewidencji przebiegu w mm.yyyy." while the log's tables do not exist. Raises nothing of
    // its own.
    static QString MonthWarning(TDbConnection& AConnection, int AVehicleId, TDateTime ADay);

private:
    void CheckVehicle(int AVehicleId);

    TDbConnection* FConnection;
    int FCompanyId;
    std::unique_ptr<TVehicleRepository> FVehicles;
};

// Registers module "PrzebiegPojazdu" (and the vehicle register it needs) with the global migrator, once.
bool RegisterMileageMigrations();
