// The vehicles list in the running program: "Kartoteki" → "Majątek" → "Pojazdy" opens the chosen
// company's vehicles as a tab that passes the frame's checks.

#include "AppTestSupport.h"
#include "assets/windows/uVehiclesForm.h"

namespace {

class VehiclesRibbonTest : public AppTest {};

TEST_F(VehiclesRibbonTest, TheVehiclesListOpensFromTheRibbonAndPassesTheWindowChecks)
{
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QString::fromUtf8("Majątek")).contains(QStringLiteral("Pojazdy")));
    ExpectTabFromRibbonPasses<TfrmVehicles>(QStringLiteral("VEHICLES"), QStringLiteral("VEHICLES"));
}

} // namespace
