// The month check of a vehicle's mileage log, as the approval of purchases asks it.

#include "assets/vehicles/uVehicleMileageRepository.h"
#include "db/testing/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class VehicleMileageRepositoryTest : public TTestDatabaseTest {};

TEST_F(VehicleMileageRepositoryTest, MonthOfTheDayIsNamedUntilTheLogExists)
{
    EXPECT_EQ(TVehicleMileageRepository::MonthWarning(Db.Connection(), 1, EncodeDate(2025, 3, 14)),
              QStringLiteral("Brak ewidencji przebiegu w 03.2025."));
    EXPECT_EQ(TVehicleMileageRepository::MonthWarning(Db.Connection(), 1, EncodeDate(2026, 11, 30) + 0.75),
              QStringLiteral("Brak ewidencji przebiegu w 11.2026."));

    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE pojazd_przebieg (id INTEGER PRIMARY KEY)"));
    EXPECT_EQ(TVehicleMileageRepository::MonthWarning(Db.Connection(), 1, EncodeDate(2025, 3, 14)), QString());
}

} // namespace
