// The payroll ribbon builder over a fake catalog: buttons by group and by key, remembered by key until
// freed, shown by the rights of their functions, and windows opened by key or by a button's click.

#include "PayrollHubTestSupport.h"
#include "payroll/hub/uPayrollRibbonBuilder.h"
#include "platform/testing/MessageOf.h"
#include "users/menu/uMenuPermissions.h"

#include <QAction>

namespace {

// The owner and the bar are members of the fixture, so they outlive the builder that every test
// makes as a local. Bar is declared last and goes first, taking its buttons with it while Owner
// still stands.
class PayrollRibbonBuilderTest : public PayrollHubTest {
protected:
    // The rows are faked before a test makes its builder, because a builder takes its entries when
    // it is constructed and doesn't look at the catalog again.
    void SetUp() override
    {
        PayrollHubTest::SetUp();
        FakeRows();
    }
    // A button carries its window's key as its object name, so comparing these lists checks both
    // which buttons were made and their order.
    static QStringList Keys(const QList<QAction*>& AButtons)
    {
        QStringList keys;
        for (QAction* button : AButtons) keys.append(button->objectName());
        return keys;
    }
    QObject Owner;
    QToolBar Bar;
};

} // namespace

TEST_F(PayrollRibbonBuilderTest, ButtonsByGroupAndByKeyAreRememberedUntilFreed)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TPayrollRibbonBuilder builder(nullptr, {}); }),
              QStringLiteral("Przyciski kadr i płac wymagają menedżera pasków wstążki."));
    TPayrollRibbonBuilder builder(&Owner, {});
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { builder.AddButtons(nullptr, prgStaff, nullptr, false); }),
              QStringLiteral("Przyciski kadr i płac wymagają paska wstążki."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { builder.AddButtons(nullptr, QStringList{"PELVAN_UMOWY"}, nullptr); }),
              QStringLiteral("Przyciski kadr i płac wymagają paska wstążki."));

    EXPECT_EQ(Keys(builder.AddButtons(&Bar, prgStaff, nullptr, false)), (QStringList{"PELVAN_OSOBY", "PELVAN_UMOWY_O_PRACE"}));
    EXPECT_TRUE(builder.AddButtons(&Bar, prgPayer, nullptr, false).isEmpty()) << "the shared transfers get no button";
    EXPECT_EQ(builder.ButtonOf(QStringLiteral("PELVAN_PRZELEWY")), nullptr);
    EXPECT_EQ(builder.ButtonOf(QStringLiteral("NIEZNANY")), nullptr);
    // The look-up ignores case, and gives the very action that stands first on the bar.
    EXPECT_EQ(builder.ButtonOf(QStringLiteral("pelvan_osoby")), Bar.actions().first());
    // The last argument is true here, and with it the shared indicators get their button; with
    // false the shared transfers above got none.
    EXPECT_EQ(Keys(builder.AddButtons(&Bar, prgRegisters, nullptr, true)), QStringList{"INDICATORS"});

    // By key in the order given; an unknown key stops there, keeping what was made.
    QToolBar other;
    EXPECT_EQ(MessageOf<EArgumentException>([&] { builder.AddButtons(&other, QStringList{"PELVAN_UMOWY", "BRAK", "PELVAN_LISTY_PLAC"}, nullptr); }),
              QStringLiteral("Nieznane okno kadr i płac: BRAK."));
    EXPECT_EQ(Keys(other.actions()), QStringList{"PELVAN_UMOWY"});
    // The list was worked through from left to right: the first key had its button, BRAK raised
    // the error, and this third key was not reached.
    EXPECT_EQ(builder.ButtonOf(QStringLiteral("PELVAN_LISTY_PLAC")), nullptr);

    // A button freed with its bar is forgotten.
    {
        // The bar dies at the end of this block while the builder lives on, so the look-up after
        // it must give null and not a pointer to a deleted action.
        QToolBar gone;
        builder.AddButtons(&gone, QStringList{"PELVAN_LISTY_PLAC"}, nullptr);
        EXPECT_NE(builder.ButtonOf(QStringLiteral("PELVAN_LISTY_PLAC")), nullptr);
    }
    EXPECT_EQ(builder.ButtonOf(QStringLiteral("PELVAN_LISTY_PLAC")), nullptr);
}

TEST_F(PayrollRibbonBuilderTest, WindowsOpenByKeyAndByClickOfKnownEntriesOnly)
{
    TPayrollRibbonBuilder builder(&Owner, {});
    // Registered after the builder was made: not seen by it.
    TPayrollWindowCatalog::RegisterModule(QStringLiteral("Delegacje"), [this] {
        return TPayrollWindowEntries{MakePayrollWindowEntry("DELEGACJE", "Delegacje", QString(), TAppIcon::aiVehicle, prgBusinessTrips, {},
                                                            Creator("DELEGACJE"))};
    });
    EXPECT_EQ(MessageOf<EArgumentException>([&] { builder.OpenWindow(QStringLiteral("DELEGACJE")); }),
              QStringLiteral("Nieznane okno kadr i płac: DELEGACJE."));
    // The registered function captures this fixture and the catalog outlasts the test, so the
    // module has to be taken out before the fixture is gone.
    TPayrollWindowCatalog::UnregisterModule(QStringLiteral("Delegacje"));

    const QList<QAction*> buttons = builder.AddButtons(&Bar, prgContracts, nullptr, false);
    // An assertion and not an expectation, since first() below needs a list that isn't empty.
    ASSERT_EQ(buttons.size(), 1);
    // Triggering the action goes the way of a real click, through the connected signal, and so
    // checks the connection as well as the opening.
    buttons.first()->trigger();
    EXPECT_EQ(Opened, QStringList{"PELVAN_UMOWY"});
    QAction stray;
    stray.setData(99);
    builder.Click(&stray);
    // Owner is a plain QObject and not an action, so it has no tag to read.
    builder.Click(&Owner);
    EXPECT_EQ(Opened, QStringList{"PELVAN_UMOWY"}) << "a tag outside the entries and another sender open nothing";
}

TEST_F(PayrollRibbonBuilderTest, ButtonsFollowTheRightsOfTheUserOfTheMoment)
{
    TUser user;
    user.Id = 7;
    user.Permissions = {{QStringLiteral("CIVIL_CONTRACTS"), TUserPermissions{upView}}};
    TMenuPermissions permissions;
    // The user is captured by reference, so every later assignment to it shows in the next context
    // the builder asks for.
    TPayrollRibbonBuilder builder(&Owner, [&user] {
        TPayrollWindowContext context;
        context.User = user;
        return context;
    });
    builder.AddButtons(&Bar, prgStaff, &permissions, false);
    // With CIVIL_CONTRACTS alone the persons are shown and the employment contracts hidden;
    // PAYROLLS alone hides the persons; EMPLOYMENT_CONTRACTS alone shows both.
    permissions.Apply(user);
    // Two codes: one of them suffices; one code: that one.
    EXPECT_TRUE(builder.ButtonOf(QStringLiteral("PELVAN_OSOBY"))->isVisible());
    EXPECT_FALSE(builder.ButtonOf(QStringLiteral("PELVAN_UMOWY_O_PRACE"))->isVisible());
    // The condition asks the context again: the rights of the user now.
    user.Permissions = {{QStringLiteral("PAYROLLS"), TUserPermissions{upView}}};
    permissions.Apply(user);
    EXPECT_FALSE(builder.ButtonOf(QStringLiteral("PELVAN_OSOBY"))->isVisible());
    user.Permissions = {{QStringLiteral("EMPLOYMENT_CONTRACTS"), TUserPermissions{upView}}};
    permissions.Apply(user);
    EXPECT_TRUE(builder.ButtonOf(QStringLiteral("PELVAN_OSOBY"))->isVisible());
    EXPECT_TRUE(builder.ButtonOf(QStringLiteral("PELVAN_UMOWY_O_PRACE"))->isVisible());
}
