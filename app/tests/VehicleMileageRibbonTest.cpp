// The mileage log in the running program: "Kartoteki" → "Majątek" → "Ewidencja przebiegu" opens the log of
// the company's vehicles as a tab that passes the frame's checks.

#include "AppTestSupport.h"
#include "assets/windows/uVehicleMileageForm.h"

namespace {

class VehicleMileageRibbonTest : public AppTest {};

TEST_F(VehicleMileageRibbonTest, TheMileageLogOpensFromTheRibbonAndPassesTheWindowChecks)
{
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QString::fromUtf8("Majątek")).contains(QStringLiteral("Ewidencja przebiegu")));
    ExpectTabFromRibbonPasses<TfrmVehicleMileage>(QStringLiteral("VEHICLE_MILEAGE"), QStringLiteral("VEHICLE_MILEAGE"));
}

} // namespace
