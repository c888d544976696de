// The cash desks in the running program: "Finanse" → "Kasa gotówkowa" → "Kasy" and "Raporty kasowe" open the
// company's desks and cash reports as tabs that pass the frame's checks; a user without the rights of
// "Kasa gotówkowa" is offered neither.

#include "AppTestSupport.h"
#include "finance/cash/uCashDeskReportsForm.h"
#include "finance/cash/uCashDesksForm.h"

namespace {

class CashDesksRibbonTest : public AppTest {};

TEST_F(CashDesksRibbonTest, TheDesksOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    EXPECT_EQ(ItemCaptions(QStringLiteral("Kasa gotówkowa")), (QStringList{QStringLiteral("Raporty kasowe"), QStringLiteral("Kasy")}));
    ExpectTabFromRibbonPasses<TfrmCashDesks>(QStringLiteral("CASH_DESKS"), QStringLiteral("CASH_DESKS"));
    ExpectTabFromRibbonPasses<TfrmCashReports>(QStringLiteral("CASH_REPORTS"), QStringLiteral("CASH_REPORTS"));
}

TEST_F(CashDesksRibbonTest, AClerkWithoutTheCashRightsIsNotOfferedTheDesksNorReports)
{
    Session.User = Clerk({{QStringLiteral("INVOICES"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Kasa gotówkowa")).isEmpty());
}

} // namespace
