#pragma once
// The vehicle windows in the documents hub.

// "VEHICLE_MILEAGE": the mileage log of the chosen company's vehicles, changed with the right on VEHICLES.
void RegisterVehicleWindows();
