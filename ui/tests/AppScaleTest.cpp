/*
 * Checks how the window scale is chosen, stored and applied to windows and menus. The scale is
 * shared by the whole process: InitAppScale installs the hook, SetAppScale changes the value, and
 * windows take it when first shown or, if already open, at the change. Sizes are compared as exact
 * pixels against a small form of known design size. Each test starts from a reset scale and its
 * own registry file.
 */
#include "ui/uAppScale.h"

#include "ui/uAppFormFit.h"

#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

class AppScaleTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        ResetAppScaleForTesting();
    }
    void TearDown() override
    {
        // Without the reset the scale set by one test would carry over into the next.
        ResetAppScaleForTesting();
        TUserRegistry::SetFilePath(TestRegistryFilePath());
    }
};

// A window designed at 100 %: 400 x 300 with a 10-point font and a fixed 80-pixel-wide label.
struct TScaleForm : QDialog {
    QLabel* Label;
    TScaleForm()
    {
        // A fixed point size makes the scaled font predictable whatever the application font is:
        // 10 points become 12.5 at 125 %.
        QFont f = font();
        f.setPointSize(10);
        setFont(f);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        Label = new QLabel(QStringLiteral("Łódź"), this);
        // A fixed width sets the minimum and maximum alike, so the test can read the scaled value
        // from minimumWidth.
        Label->setFixedWidth(80);
        layout->addWidget(Label);
        resize(400, 300);
    }
};

} // namespace

TEST_F(AppScaleTest, AutoScaleFollowsThePrimaryMonitorIn96DpiPixels)
{
    struct Case { int W, H, Dpi, Expected; };
    // Pixels are first converted to 96 dpi: 3840 x 2160 at 192 dpi counts as 1920 x 1080 and gives
    // 125, at 144 dpi as 2560 x 1440 and gives 150. A dpi of 0 gives the same result as 96. Width
    // matters too: 1799 x 1200 is taller than 1920 x 1080 but gets only 100.
    const Case cases[] = {{2560, 1440, 96, 150}, {3840, 2160, 192, 125}, {1600, 900, 96, 100},
                          {1920, 1080, 96, 125}, {2400, 1349, 96, 125}, {1799, 1200, 96, 100},
                          {2560, 1440, 0, 150}, {3840, 2160, 144, 150}};
    for (const Case& c : cases)
        EXPECT_EQ(AutoScaleFor(c.W, c.H, c.Dpi), c.Expected) << c.W << "x" << c.H << "@" << c.Dpi;
}

TEST_F(AppScaleTest, StoredScaleIsNormalisedAndListsAreInOrder)
{
    EXPECT_FALSE(HasStoredScale());
    // 110 is not one of the offered scales, so it counts as stored but reads back as 100.
    TUserRegistry::WriteInteger(QString(), QStringLiteral("SkalaOkien"), 110);
    EXPECT_TRUE(HasStoredScale());
    EXPECT_EQ(ReadStoredScale(), 100);
    TUserRegistry::WriteInteger(QString(), QStringLiteral("SkalaOkien"), 125);
    InitAppScale();
    EXPECT_EQ(CurrentScale(), 125);
    EXPECT_TRUE(IsAppScaleHooked());

    // An unsupported scale falls back to 100, and with true as the second argument that corrected
    // value is what gets stored, replacing 125.
    SetAppScale(175, true);
    EXPECT_EQ(CurrentScale(), 100);
    EXPECT_EQ(TUserRegistry::ReadInteger(QString(), QStringLiteral("SkalaOkien"), 0), 100);
    // The leftover entry shows that filling replaces the list instead of appending to it.
    QStringList list{QStringLiteral("x")};
    FillScaleList(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("100%"), QStringLiteral("125%"), QStringLiteral("150%")}));
    EXPECT_EQ(ScaleIndexOf(150), 2);
    EXPECT_EQ(ScaleIndexOf(110), -1);
}

TEST_F(AppScaleTest, FirstShowingScalesOnceBetweenTheTwoHooksAndKeepsTheCentre)
{
    InitAppScale();
    SetAppScale(125, false);
    std::vector<QString> calls;
    // Recording the width shows the order: the first hook still sees the design width of 400, the
    // second sees 400 * 125 / 100 = 500.
    FormShowingHook() = [&](QWidget* f) { calls.push_back(QStringLiteral("showing %1").arg(f->width())); };
    FormScaledHook() = [&](QWidget* f) { calls.push_back(QStringLiteral("scaled %1").arg(f->width())); };

    TScaleForm form;
    form.move(100, 200);
    form.show();
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("showing 400"), QStringLiteral("scaled 500")}));
    EXPECT_EQ(form.size(), QSize(500, 375));
    EXPECT_EQ(form.Label->minimumWidth(), 100);
    EXPECT_DOUBLE_EQ(form.font().pointSizeF(), 12.5);
    EXPECT_EQ(AppliedScale(&form), 125);

    form.hide();
    form.show();
    EXPECT_EQ(form.size(), QSize(500, 375));
    EXPECT_EQ(calls.size(), 4u); // handled again, but not scaled again

    // A change of scale rescales the shown window by 150/125; an excluded one keeps its size.
    TScaleForm excluded;
    excluded.show();
    // Excluded only after it was shown at 125 %, so the size it keeps is 500 x 375, not the design
    // size.
    SetScaleExcluded(&excluded, true);
    EXPECT_TRUE(IsScaleExcluded(&excluded));
    int told = 0;
    AddScaleListener(this, [&] { ++told; });
    // A second listener under the same key is not added: one change leaves told at 1, where
    // running both would give 101.
    AddScaleListener(this, [&] { told += 100; });
    // QRect::center works from the inclusive right and bottom edges, so the middle is computed
    // from the width and height instead.
    auto centreOf = [](const QRect& r) { return QPoint(r.left() + r.width() / 2, r.top() + r.height() / 2); };
    const QPoint centre = centreOf(form.frameGeometry());
    SetAppScale(150, false);
    EXPECT_EQ(form.size(), QSize(600, 450));
    EXPECT_EQ(centreOf(form.frameGeometry()), centre);
    EXPECT_EQ(excluded.size(), QSize(500, 375));
    EXPECT_EQ(told, 1);
    // The listener refers to the local told, so it is removed before the test ends.
    RemoveScaleListener(this);

    // Never shown before: scaled from its design when it first shows.
    TScaleForm late;
    // Goes straight from 100 to 150: 400 x 300 becomes 600 x 450.
    late.show();
    EXPECT_EQ(late.size(), QSize(600, 450));
}

TEST_F(AppScaleTest, RecentredWindowIsPushedBackIntoTheWorkArea)
{
    InitAppScale();
    TScaleForm form;
    form.setGeometry(500, 550, 400, 300); // the frame's centre at (700, 700) of an 800 x 800 screen
    form.show();
    const QMargins frame(form.geometry().left() - form.frameGeometry().left(), 0, 0, 0);
    // Grown to 500 x 375 around (700, 700), the window would reach about 950 to the right and 887
    // down, past the 800-pixel screen, so it has to be moved back.
    SetAppScale(125, false);
    // The frame (2 pixels around the client area here) with the title bar the window manager will add ends
    // at the work area's right and bottom edges.
    EXPECT_EQ(form.frameGeometry().size(), QSize(500, 375) + QSize(2 * frame.left(), 2 * frame.left()));
    // QRect edges are inclusive: 799 is the last pixel of 800.
    EXPECT_EQ(TAppFormFit::OuterFrame(&form).right(), 799);
    EXPECT_EQ(TAppFormFit::OuterFrame(&form).bottom(), 799);
    EXPECT_GT(TAppFormFit::OuterFrame(&form).height(), form.frameGeometry().height());

    TScaleForm maximised;
    maximised.showMaximized();
    // The position is kept for comparison, because a maximised window takes the new scale without
    // being recentred.
    const QPoint pos = maximised.pos();
    SetAppScale(150, false);
    EXPECT_EQ(AppliedScale(&maximised), 150);
    EXPECT_EQ(maximised.pos(), pos);
    // A maximised window stays maximised at the new scale, filling the work area as before.
    QApplication::processEvents();
    EXPECT_TRUE(maximised.isMaximized());
    EXPECT_LE(maximised.frameGeometry().width(), maximised.screen()->availableGeometry().width());
    EXPECT_TRUE(maximised.screen()->availableGeometry().contains(maximised.frameGeometry()));
    // Restored, it fits the screen as well: its size was never scaled past the screen.
    maximised.showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(maximised.screen()->availableGeometry().contains(maximised.frameGeometry()))
        << maximised.frameGeometry().width() << " x " << maximised.frameGeometry().height();
}

TEST_F(AppScaleTest, MenusOpenAtTheScaleOfTheWindows)
{
    InitAppScale();
    SetAppScale(150, false);
    QMenu menu;
    menu.addAction(QStringLiteral("Zakończ"));
    // Read from the application's font for menus before the first popup, so it is the unscaled
    // base.
    const qreal base = QApplication::font(&menu).pointSizeF();
    menu.popup(QPoint(10, 10));
    EXPECT_DOUBLE_EQ(menu.font().pointSizeF(), base * 1.5);
    menu.hide();
    SetAppScale(100, false);
    menu.popup(QPoint(10, 10));
    // Back at 100 the font equals the base again, so scaling starts from the base each time and
    // does not build on the earlier 150.
    EXPECT_DOUBLE_EQ(menu.font().pointSizeF(), base);
    menu.hide();
}
