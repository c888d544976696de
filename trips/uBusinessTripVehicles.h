#pragma once
// The cars a mileage cost may name: only the privately owned passenger cars and motorcycles of the
// company's vehicle register.

#include "trips/uBusinessTripHooks.h"

#include "assets/vehicles/uVehicle.h"

#include <QList>

TTripVehicles TripVehiclesOf(const QList<TVehicle>& AVehicles);
bool IsTripVehicle(const TVehicle& AVehicle);
TTripVehicleKind TripVehicleKindOf(const TVehicle& AVehicle);
TTripVehicle ToTripVehicle(const TVehicle& AVehicle);

// The vehicles hook over a reader of the company's register: a failing read is logged as a warning and
// offers no vehicles.
using TTripVehicleReader = std::function<QList<TVehicle>(qint32 ACompanyId)>;
TTripVehiclesCallback TripVehiclesHookOf(TTripVehicleReader AReader);
