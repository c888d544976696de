// The cash desks in the running program: "Finanse" → "Kasa gotówkowa" → "Dowody KP / KW", "Raporty kasowe" and
// "Kasy" open the company's cash documents, cash reports and desks as tabs that pass the frame's checks; a user
// without the rights of "Kasa gotówkowa" is offered none of them.

#include "AppTestSupport.h"
#include "finance/cash/uCashDeskDocumentsForm.h"
#include "finance/cash/uCashDeskReportsForm.h"
#include "finance/cash/uCashDesksForm.h"

namespace {

class CashDesksRibbonTest : public AppTest {};

TEST_F(CashDesksRibbonTest, TheCashWindowsOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    EXPECT_EQ(ItemCaptions(QStringLiteral("Kasa gotówkowa")), (QStringList{QStringLiteral("Dowody KP / KW"), QStringLiteral("Raporty kasowe"), QStringLiteral("Kasy")}));
    ExpectTabFromRibbonPasses<TfrmCashDocuments>(QStringLiteral("CASH_DOCUMENTS"), QStringLiteral("CASH_DOCUMENTS"));
    ExpectTabFromRibbonPasses<TfrmCashDesks>(QStringLiteral("CASH_DESKS"), QStringLiteral("CASH_DESKS"));
    ExpectTabFromRibbonPasses<TfrmCashReports>(QStringLiteral("CASH_REPORTS"), QStringLiteral("CASH_REPORTS"));
}

TEST_F(CashDesksRibbonTest, AClerkWithoutTheCashRightsIsNotOfferedTheCashWindows)
{
    Session.User = Clerk({{QStringLiteral("INVOICES"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Kasa gotówkowa")).isEmpty());
}

} // namespace
