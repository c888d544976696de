#pragma once
// The mileage log of company vehicles. So far only the month check that the approval of purchases asks for;
// it works on a connection alone.

#include "platform/rtl/DateTime.h"

#include <QString>

class TDbConnection;

class TVehicleMileageRepository {
public:
    // What the vehicle's log lacks in the month of ADay, empty when nothing; "Brak ewidencji przebiegu w
    // mm.yyyy." while the log's tables do not exist. Raises nothing of its own.
    static QString MonthWarning(TDbConnection& AConnection, int AVehicleId, TDateTime ADay);
};
