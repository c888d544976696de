// End to end from the ribbon of the main window, as the administrator of a company: every item this wave
// registers opens its window, and the window passes the frame's checks (fit at 100, 125, 150 %; focus).

#include "AppTestSupport.h"
#include "db/accounts/uCompanyAccountsForm.h"
#include "refdata/windows/uIndicatorsForm.h"
#include "shell/uProgramSettingsForm.h"

#include <QPushButton>

TEST_F(AppTest, RecordsTabHoldsRatesAndIndicatorsAndBankTheCompanyAccounts)
{
    OpenMain();
    EXPECT_TRUE(GroupCaptions(QStringLiteral("Kartoteki")).contains(QStringLiteral("Kursy i wskaźniki")));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Kursy i wskaźniki")).count(QStringLiteral("Wskaźniki")), 1);
    EXPECT_EQ(GroupCaptions(QStringLiteral("Finanse")).count(QStringLiteral("Bank")), 1);
    EXPECT_EQ(ItemCaptions(QStringLiteral("Bank")),
              QStringList({QStringLiteral("Wyciąg bankowy"), QStringLiteral("Przelewy"), QStringLiteral("Rachunki firmy")}));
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

// "Parametry programu" and the windows it opens lie over the main window on a small and a large screen at
// every scale, never in a corner with their title off the screen.
TEST_F(AppTest, ProgramSettingsOpenOverTheMainWindowOnEveryScreen)
{
    OpenMain();
    for (const QSize& size : {QSize(1366, 768), QSize(1920, 1080)})
        for (int scale : {100, 125, 150}) {
            SCOPED_TRACE(QStringLiteral("%1 x %2 at %3 %").arg(size.width()).arg(size.height()).arg(scale).toStdString());
            SetScreenSize(size);
            ASSERT_FALSE(HasFatalFailure());
            SetAppScale(scale, false);
            bool seen = false;
            QTimer::singleShot(0, [&] {
                static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmProgramSettings*>(QApplication::activeModalWidget()); }, 3000));
                if (auto* form = qobject_cast<TfrmProgramSettings*>(QApplication::activeModalWidget())) {
                    seen = true;
                    form->setObjectName(QStringLiteral("ProgramSettings"));
                    const QStringList faults = WindowFaults(form, false);
                    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
                    const QString placed = OwnerPlacementFault(form, Main.get());
                    EXPECT_TRUE(placed.isEmpty()) << placed.toStdString();
                }
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    dialog->reject();
            });
            Main->ShowProgramSettings();
            EXPECT_TRUE(seen);
        }
    SetAppScale(100, false);
}
