// The notices of the main window follow the taskbar badge: text, hint, place among the status panels,
// visibility, colours of the appearance, and a click that runs the badge's action.
#include "server/windows/uAppNotices.h"

#include "shell/uAppTaskbarBadge.h"
#include "ui/uAppMdi.h"
#include "ui/uAppTheme.h"
#include "ui/testing/uAppWindowParts.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QString NoU(const char* AText)
{
    return QString::fromUtf8(AText);
}

class AppNoticesTest : public ::testing::Test {
protected:
    // The badge is static, so a count left by an earlier test would show in the notices here.
    AppNoticesTest() { TAppTaskbarBadge::Reset(); }
    ~AppNoticesTest() override
    {
        SetSystemDarkProvider(nullptr);
        // The last test ends in the dark appearance, which would otherwise carry over to the tests
        // run after it.
        SetThemeMode(TAppThemeMode::tmLight, false);
        TAppTaskbarBadge::Reset();
    }
    static QStatusBar* BarWith(QMainWindow& AWindow, int APanels)
    {
        QStatusBar* bar = AWindow.statusBar();
        for (int i = 0; i < APanels; ++i) {
            auto* panel = new QLabel(QStringLiteral("p%1").arg(i), bar);
            // StatusPanels is expected to find these labels and the notice among them, which the
            // size checks of panels + 1 rely on. The labels belong to the bar and go with the
            // window.
            panel->setProperty("AppStatusPanel", true);
            bar->addWidget(panel);
        }
        return bar;
    }
};

TEST_F(AppNoticesTest, ThePanelTakesTheFifthPlaceOrTheEndAndOnlyOnce)
{
    // With 6 panels the notice has 4 before it and so stands fifth. With 2 it cannot, and goes to
    // the end. With 4 both rules give the same place.
    for (const auto& [panels, expected] : {std::pair{6, 4}, std::pair{2, 2}, std::pair{4, 4}}) {
        QMainWindow window;
        QStatusBar* bar = BarWith(window, panels);
        TAppNoticePanel* notice = TAppNoticePanel::Attach(bar);
        QLabel* shown = WindowPart<QLabel>(bar, "AppNoticePanel");
        EXPECT_EQ(StatusPanels(bar).size(), panels + 1);
        // A count above zero makes the notice visible. A hidden widget gets no place in the
        // layout, so its x would tell nothing.
        TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 1, QString());
        window.resize(1600, 400);
        window.show();
        // Lays the bar out at once, as the positions are read without returning to the event loop.
        // The width of 1600 leaves room for the panels side by side.
        bar->layout()->activate();
        int before = 0;
        // The place is counted from the positions on screen, so the order in which StatusPanels
        // returns the labels does not matter.
        for (QLabel* other : StatusPanels(bar))
            if (other != shown && other->x() < shown->x()) ++before;
        EXPECT_EQ(before, expected) << panels << " panels";
        EXPECT_EQ(notice->objectName(), QStringLiteral("AppNoticePanel"));
        // A second Attach must return the existing notice, and the unchanged number of panels
        // shows that no other was added.
        EXPECT_EQ(TAppNoticePanel::Attach(bar), notice);
        EXPECT_EQ(TAppNoticePanel::Find(bar), notice);
        EXPECT_EQ(StatusPanels(bar).size(), panels + 1);
        TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 0, QString());
    }
    try {
        TAppNoticePanel::Attach(nullptr);
        ADD_FAILURE() << "no bar";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), NoU("Informacja o nowych wiadomościach wymaga paska stanu."));
    }
    // Find answers a missing bar with null, where Attach throws.
    EXPECT_EQ(TAppNoticePanel::Find(nullptr), nullptr);
}

TEST_F(AppNoticesTest, BothShowTheBadgesTotalWithItsHintsAndOpenOnAClick)
{
    QMainWindow window;
    QWidget start;
    auto* column = new QVBoxLayout(&start);
    column->addWidget(new QLabel(QStringLiteral("Witaj"), &start));
    TAppNoticePanel* panel = TAppNoticePanel::Attach(BarWith(window, 4));
    TAppNoticeLabel::Attach(&window, &start);
    QLabel* shown = WindowPart<QLabel>(panel->Bar(), "AppNoticePanel");
    QLabel* link = WindowPart<QLabel>(&start, "AppNoticeLabel");
    window.show();
    start.show();
    EXPECT_EQ(column->count(), 2) << "the label stands under the start page's texts";
    // The windows are shown but the total is 0, so both notices stay hidden.
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(link->isVisible());

    // Without hints and without any action.
    TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 2, QString());
    // The total is the sum over the keys, 2 + 1 = 3. With no hint from either key, both fall back
    // to a general text and the panel has no tooltip.
    TAppTaskbarBadge::SetCount(QStringLiteral("Odpowiedzi"), 1, QString());
    EXPECT_EQ(shown->text(), NoU("Nowe wiadomości od QEV: 3"));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->font().bold());
    EXPECT_EQ(shown->toolTip(), QString());
    EXPECT_EQ(link->text(), NoU("Nowe wiadomości od QEV: 3."));
    EXPECT_TRUE(link->isVisible());
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    // No action is set yet, so the click has to pass without effect.
    QTest::mouseClick(shown, Qt::LeftButton);

    int opened = 0;
    TAppTaskbarBadge::SetAction(QStringLiteral("Wiadomosci"), [&] { ++opened; });
    // The other key still holds 1 without a hint. The texts are therefore built from this key's
    // hint, which says 2, and not from the total of 3. The invitation to click is added to the
    // hint, in different words for the panel and the label.
    TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 2, NoU("Nieprzeczytane wiadomości od QEV: 2."));
    EXPECT_EQ(shown->toolTip(), NoU("Nieprzeczytane wiadomości od QEV: 2. Kliknij, aby otworzyć."));
    EXPECT_EQ(link->text(), NoU("Nieprzeczytane wiadomości od QEV: 2. Kliknij, aby przeczytać."));
    QTest::mouseClick(shown, Qt::LeftButton);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(opened, 2);

    // The notices disappear when the total is 0, so both keys have to be cleared.
    TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 0, QString());
    TAppTaskbarBadge::SetCount(QStringLiteral("Odpowiedzi"), 0, QString());
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(shown->text(), QString());
}

TEST_F(AppNoticesTest, SwitchingTheAppearanceRecoloursBoth)
{
    QMainWindow window;
    QWidget start;
    // The label is put into the start page's layout. This one is empty, so the count of labels at
    // the end concerns the notice alone.
    new QVBoxLayout(&start);
    TAppNoticePanel* panel = TAppNoticePanel::Attach(BarWith(window, 0));
    TAppNoticeLabel* label = TAppNoticeLabel::Attach(&window, &start);
    QLabel* shown = WindowPart<QLabel>(panel->Bar(), "AppNoticePanel");
    QLabel* link = WindowPart<QLabel>(&start, "AppNoticeLabel");
    TAppTaskbarBadge::SetCount(QStringLiteral("Wiadomosci"), 1, QString());
    SetThemeMode(TAppThemeMode::tmLight, false);
    // Kept as a copy, because NormalTextColor() changes with the appearance.
    const QColor light = NormalTextColor();
    EXPECT_EQ(shown->palette().color(QPalette::WindowText), light);
    SetThemeMode(TAppThemeMode::tmDark, false);
    // If both appearances had the same colour, the comparisons below would pass without any
    // recolouring, so the test stops here.
    ASSERT_NE(NormalTextColor(), light);
    EXPECT_EQ(shown->palette().color(QPalette::WindowText), NormalTextColor());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), NormalTextColor());

    // The notice is an object apart from the QLabel it shows, so deleting it must remove that
    // QLabel from the start page too.
    delete label;
    EXPECT_EQ(start.findChildren<QLabel*>().size(), 0) << "the label goes with its notice";
    try {
        TAppNoticeLabel::Attach(&window, nullptr);
        ADD_FAILURE() << "no group";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), NoU("Informacja o nowych wiadomościach wymaga grupy strony startowej."));
    }
}

} // namespace
