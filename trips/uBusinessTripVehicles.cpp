/*
 * Picks the vehicles a trip may use out of a company's list and converts them to trip vehicles.
 * The callback built by TripVehiclesHookOf owns the reader and calls it each time, so nothing is
 * cached between calls.
 */
#include "trips/uBusinessTripVehicles.h"

#include "db/uLogger.h"

#include <exception>

bool IsTripVehicle(const TVehicle& AVehicle)
{
    return AVehicle.Ownership == TVehicleOwnership::voPrivate
        && (AVehicle.Kind == TVehicleKind::vkPassengerCar || AVehicle.Kind == TVehicleKind::vkMotorcycle);
}

TTripVehicleKind TripVehicleKindOf(const TVehicle& AVehicle)
{
    // Decided first, so a motorcycle's engine capacity and powertrain play no part. For cars,
    // hydrogen counts as electric.
    if (AVehicle.Kind == TVehicleKind::vkMotorcycle)
        return tvkMotorcycle;
    const bool electric = AVehicle.Powertrain == TVehiclePowertrain::vpElectric || AVehicle.Powertrain == TVehiclePowertrain::vpHydrogen;
    return TripVehicleKindFor(AVehicle.EngineCapacity, electric);
}

TTripVehicle ToTripVehicle(const TVehicle& AVehicle)
{
    TTripVehicle v;
    v.Id = AVehicle.Id;
    v.Registration = AVehicle.RegistrationNumber;
    // The outer trim removes the joining space when the make or the model is blank.
    v.Description = (AVehicle.Make.trimmed() + QLatin1Char(' ') + AVehicle.Model.trimmed()).trimmed();
    v.Kind = TripVehicleKindOf(AVehicle);
    v.EngineCapacity = AVehicle.EngineCapacity;
    return v;
}

TTripVehicles TripVehiclesOf(const QList<TVehicle>& AVehicles)
{
    TTripVehicles result;
    for (const TVehicle& vehicle : AVehicles)
        if (IsTripVehicle(vehicle))
            result.push_back(ToTripVehicle(vehicle));
    return result;
}

TTripVehiclesCallback TripVehiclesHookOf(TTripVehicleReader AReader)
{
    return [AReader = std::move(AReader)](qint32 ACompanyId) {
        try {
            // Tested before the call, since calling an empty std::function throws.
            return AReader ? TripVehiclesOf(AReader(ACompanyId)) : TTripVehicles();
        } catch (const std::exception& e) {
            LogWarning(QString::fromUtf8("Delegacje - nie można odczytać pojazdów firmy: ") + QString::fromUtf8(e.what()));
            return TTripVehicles();
        }
    };
}
