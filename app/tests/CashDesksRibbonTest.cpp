// The cash desks in the running program: "Finanse" → "Kasa gotówkowa" → "Kasy" opens the company's desks as
// a tab that passes the frame's checks, and a user without the rights of "Kasa gotówkowa" is not offered it.

#include "AppTestSupport.h"
#include "finance/cash/uCashDesksForm.h"

namespace {

class CashDesksRibbonTest : public AppTest {};

TEST_F(CashDesksRibbonTest, TheDesksOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    EXPECT_EQ(ItemCaptions(QStringLiteral("Kasa gotówkowa")), QStringList{QStringLiteral("Kasy")});
    ExpectTabFromRibbonPasses<TfrmCashDesks>(QStringLiteral("CASH_DESKS"), QStringLiteral("CASH_DESKS"));
}

TEST_F(CashDesksRibbonTest, AClerkWithoutTheCashRightsIsNotOfferedTheDesks)
{
    Session.User = Clerk({{QStringLiteral("INVOICES"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Kasa gotówkowa")).isEmpty());
}

} // namespace
