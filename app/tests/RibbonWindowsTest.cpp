// End to end from the ribbon of the main window, as the administrator of a company: every item this wave
// registers opens its window, and the window passes the frame's checks (fit at 100, 125, 150 %; focus).

#include "AppTestSupport.h"
#include "db/accounts/uCompanyAccountsForm.h"
#include "refdata/windows/uIndicatorsForm.h"

#include <QPushButton>

TEST_F(AppTest, RecordsTabHoldsRatesAndIndicatorsAndBankTheCompanyAccounts)
{
    OpenMain();
    EXPECT_TRUE(GroupCaptions(QStringLiteral("Kartoteki")).contains(QStringLiteral("Kursy i wskaźniki")));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Kursy i wskaźniki")).count(QStringLiteral("Wskaźniki")), 1);
    EXPECT_EQ(GroupCaptions(QStringLiteral("Finanse")).count(QStringLiteral("Bank")), 1);
    EXPECT_EQ(ItemCaptions(QStringLiteral("Bank")), QStringList({QStringLiteral("Wyciąg bankowy"), QStringLiteral("Rachunki firmy")}));
}

TEST_F(AppTest, IndicatorsOpenFromTheRibbonAsATabAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmIndicators>(QStringLiteral("INDICATORS"), QStringLiteral("INDICATORS"));
    // The administrator may add values.
    Click(QStringLiteral("INDICATORS"));
    auto* form = qobject_cast<TfrmIndicators*>(TAppMdi::FindWindow(QStringLiteral("INDICATORS")));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CanEdit());
    EXPECT_FALSE(form->Values().empty());
}

TEST_F(AppTest, CompanyAccountsOpenFromTheRibbonOverTheCompanyAndPassTheWindowChecks)
{
    OpenMain();
    ExpectModalFromRibbonPasses<TfrmCompanyAccounts>(QStringLiteral("ShowCompanyAccounts"), [](TfrmCompanyAccounts* AForm) {
        EXPECT_TRUE(AForm->CanEdit());
        EXPECT_TRUE(AForm->btnAdd->isVisibleTo(AForm));
    });
}

TEST_F(AppTest, AUserWithoutTheRightsSeesNeitherItem)
{
    Session.User = Clerk({{QStringLiteral("TRANSFERS"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_FALSE(GroupCaptions(QStringLiteral("Kartoteki")).contains(QStringLiteral("Kursy i wskaźniki")));
    // View only: the accounts open read-only.
    ExpectModalFromRibbonPasses<TfrmCompanyAccounts>(QStringLiteral("ShowCompanyAccounts"), [](TfrmCompanyAccounts* AForm) {
        EXPECT_FALSE(AForm->CanEdit());
    });
}
