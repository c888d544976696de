#pragma once
// The vehicle windows in the documents hub.

// "VEHICLES": the chosen company's vehicles; "VEHICLE_MILEAGE": the mileage log of its vehicles. Both are
// changed with the right on VEHICLES.
void RegisterVehicleWindows();
