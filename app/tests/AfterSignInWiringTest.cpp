// The program as its executable wires it: the database is prepared with only what is registered before the
// sign-in, the rest leaves every hook of the start-up as it was and adds no migration step, and once it has
// run the windows it registers open from the ribbon.

#include "AppTestSupport.h"
#include "corrections/windows/uCorrectionsForm.h"
#include "shell/uVerbilAfterSignIn.h"

#include <typeinfo>

namespace {

class AfterSignInWiringTest : public AppTest {
protected:
    void Wire() override { WireVerbilModulesAfterSignIn(); }

    void TearDown() override
    {
        VerbilAfterSignInWiring() = nullptr;
        AppTest::TearDown();
    }

    // What the start-up reads before the sign-in window closes, by the type each hook holds.
    static QStringList StartHooks()
    {
        const TVerbilModuleHooks& m = VerbilModules();
        const TVerbilStartupSteps& s = VerbilStartupSteps();
        const auto type = [](const auto& AHook) { return QString::fromLatin1(AHook ? AHook.target_type().name() : "-"); };
        return {type(m.RegisterLedgerFunctions), type(m.RegisterCashDeskFunction), type(m.RegisterDocumentArchiveFunction),
                type(m.RegisterStockFunctions), type(m.RegisterPayrollFunctions), type(m.DeferPayrollModules),
                type(m.PrepareSchemas), type(m.LogTaxOfficeList), type(m.SetJpkSchemaStores), type(m.PrepareIndicators),
                type(m.PrepareWhiteList), type(m.PrepareTransfers), type(m.PrepareOnlineRegistry),
                type(m.EnsureBuiltInTransferFormats), type(s.OpenUserLock), type(s.Login),
                QString::number(m.RegisterMigrations.size())};
    }
};

TEST_F(AfterSignInWiringTest, TheRestRegistersNothingTheStartNeedsAndItsWindowsOpen)
{
    const QStringList before = StartHooks();
    for (const QString& hook : before.mid(0, before.size() - 1))
        EXPECT_NE(hook, QStringLiteral("-"));
    const std::function<void()> rest = std::exchange(VerbilAfterSignInWiring(), {});
    ASSERT_TRUE(rest);
    rest();
    EXPECT_EQ(StartHooks(), before);
    // As the fixture has them after the whole wiring: no backup question or download in a test.
    VerbilModules().StartSchemaUpdate = nullptr;
    VerbilModules().RemindDatabaseBackup = nullptr;
    VerbilModules().RunAutoBackupAtClose = nullptr;

    OpenMain();
    ExpectTabFromRibbonPasses<TfrmCorrections>(QStringLiteral("CORRECTIONS"), QStringLiteral("CORRECTIONS"));
}

} // namespace
