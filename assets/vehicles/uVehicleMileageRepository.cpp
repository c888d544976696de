#include "assets/vehicles/uVehicleMileageRepository.h"

#include "db/uDbMigrations.h"
#include "platform/rtl/Format.h"

QString TVehicleMileageRepository::MonthWarning(TDbConnection& AConnection, int /*AVehicleId*/, TDateTime ADay)
{
    if (!TableExists(AConnection, QStringLiteral("pojazd_przebieg"))) {
        int year = 0, month = 0, day = 0;
        DecodeDate(ADay, year, month, day);
        return Format(QStringLiteral("Brak ewidencji przebiegu w %.2d.%d."), month, year);
    }
    // The trips and readings of the month are checked once the log keeps them.
    return QString();
}
