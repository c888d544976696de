/*
 * Drives the window pins through a real main form, with a ribbon of one item and a registry file
 * of the test's own. A pin is stored as the path "group|caption" of the ribbon item that opens the
 * window, one list for each login. Initialize loads the user's list and writes it back cleaned,
 * and RestorePinned then opens what the paths lead to. The form must exist before Scan is used,
 * since the item is made while the form's ribbon is built.
 */
#include "shell/uAppMdiPins.h"

#include "ShellTestSupport.h"
#include "platform/registry/UserRegistry.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uAppUserSettings.h"
#include "shell/uUserWorkspace.h"
#include "shell/uVerbilMainForm.h"
#include "ui/uAppMdi.h"
#include "platform/testing/TestEnvironment.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A main window whose "Start" tab has the group "Dokumenty" with the scan item, which opens a tab.
class AppMdiPinsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        VerbilRibbonBuilders().push_back([this](TVerbilRibbonContext& AContext) {
            QToolBar* bar = AContext.Layout->AddBar(QStringLiteral("Dokumenty"));
            Scan = new QAction(QStringLiteral("Skanuj dokument"), bar);
            QObject::connect(Scan, &QAction::triggered, bar, [] {
                TAppMdi::OpenWindow(QStringLiteral("Skan"), [] { return new QLabel(QStringLiteral("skan")); });
            });
            AContext.Layout->SetItems(bar, {Scan}, {});
            AContext.Layout->SetGroups(AContext.Tab(QStringLiteral("Start")), {bar});
        });
    }
    void TearDown() override
    {
        // The builder holds this fixture's pointer, so a form built after the test would write
        // Scan into a dead object.
        VerbilRibbonBuilders().clear();
        TUserRegistry::SetFilePath(TestRegistryFilePath());
        ShellTest::TearDown();
    }
    QString StoredPins(const QString& AUser) const
    {
        // The default text tells a value that was never written from one stored empty.
        return TUserRegistry::ReadString(QStringLiteral("Verbil\\Przypiete okna"), AUser, QStringLiteral("<brak>"));
    }
    QAction* Scan = nullptr;
};

TEST_F(AppMdiPinsTest, OldScanPathIsRewrittenAndDuplicatesLoadOnce)
{
    TfrmVerbilMain form;
    form.show();
    // Written before Initialize, which reads it. The text mixes both kinds of line end, outer
    // spaces, a duplicate and empty lines; two paths come out of it.
    TUserRegistry::WriteString(QStringLiteral("Verbil\\Przypiete okna"), QStringLiteral("anna"),
                               QStringLiteral(" Archiwum|Skanuj dokument \r\nInne|Okno\nInne|Okno\n\n"));
    TVerbilSession s;
    s.User.Id = 3;
    s.User.Login = QStringLiteral("anna");
    form.Initialize(s);
    EXPECT_EQ(TAppMdiPins::ItemPath(Scan), QStringLiteral("Dokumenty|Skanuj dokument"));
    EXPECT_EQ(TAppMdiPins::Pinned(), (QStringList{"Dokumenty|Skanuj dokument", "Inne|Okno"}));
    EXPECT_EQ(StoredPins(QStringLiteral("anna")), QStringLiteral("Dokumenty|Skanuj dokument\r\nInne|Okno"));
    // At reopening the missing item is dropped and the scan window opens.
    EXPECT_EQ(TAppMdiPins::RestorePinned(), 1);
    EXPECT_NE(TAppMdi::FindWindow(QStringLiteral("Skan")), nullptr);
    EXPECT_EQ(StoredPins(QStringLiteral("anna")), QStringLiteral("Dokumenty|Skanuj dokument"));
}

TEST_F(AppMdiPinsTest, OnlyWindowsOpenedFromTheRibbonCanBePinned)
{
    TfrmVerbilMain form;
    form.show();
    EXPECT_EQ(TAppMdiPins::PinState(nullptr), psNoWindow);
    QWidget* outside = TAppMdi::OpenWindow(QStringLiteral("Obce"), [] { return new QLabel(QStringLiteral("obce")); });
    // A missing user is reported ahead of the window's origin: the same window gives
    // psNotFromRibbon once somebody has logged in.
    EXPECT_EQ(TAppMdiPins::PinState(outside), psNoUser);
    TVerbilSession s;
    s.User.Id = 3;
    s.User.Login = QStringLiteral("anna");
    form.Initialize(s);
    EXPECT_EQ(TAppMdiPins::PinState(outside), psNotFromRibbon);

    QToolButton* button = TAppRibbonLayout::ButtonOf(TAppRibbonLayout::BarOf(form.Ribbon(), Scan), Scan);
    ASSERT_NE(button, nullptr);
    button->click();
    QWidget* scan = TAppMdi::FindWindow(QStringLiteral("Skan"));
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(TAppMdiPins::PinState(scan), psCanPin);
    EXPECT_TRUE(TAppMdiPins::SetPinned(scan, true));
    // The second call returns false because nothing changes, and the stored list keeps a single
    // line.
    EXPECT_FALSE(TAppMdiPins::SetPinned(scan, true));
    EXPECT_TRUE(TAppMdiPins::IsPinned(scan));
    EXPECT_EQ(StoredPins(QStringLiteral("anna")), QStringLiteral("Dokumenty|Skanuj dokument"));
    EXPECT_EQ(PinStateText(psNotFromRibbon).left(33), QStringLiteral("To okno otwarto spoza wstążki (np"));
}

TEST_F(AppMdiPinsTest, AliasChainStopsAfterTenSteps)
{
    TfrmVerbilMain form;
    // Twelve links lead from a0 to a12, but ten steps end at a10. The limit also ends a chain that
    // runs in a circle.
    for (int i = 0; i < 12; ++i) TAppMdiPins::AddAlias(QStringLiteral("a%1").arg(i), QStringLiteral("a%1").arg(i + 1));
    EXPECT_EQ(TAppMdiPins::ResolveAlias(QStringLiteral("a0")), QStringLiteral("a10"));
    // The test adds no alias for this path, yet the old group name still finds the item.
    EXPECT_EQ(TAppMdiPins::FindItem(QStringLiteral("Archiwum|Skanuj dokument")), Scan);
}

} // namespace
