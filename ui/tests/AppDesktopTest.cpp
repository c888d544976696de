/*
 * Checks the desktop helpers: clipboard writes that retry while another program holds the
 * clipboard, mapping a window's rectangle between monitors, the choice of a test monitor, and
 * copying a label's caption on double click. The clipboard tests replace the platform functions
 * with a fake whose clock moves only when the code waits, so the retry times are exact and no real
 * time passes. The label test uses the same fake to see what was copied.
 */
#include "ui/uAppDesktop.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A clipboard held by another program for AHeldMs on a fake clock that only waits advance.
struct TBusyClipboard {
    qint64 Now = 0;
    qint64 HeldMs;
    std::vector<int> Waits;
    QString Text;
    explicit TBusyClipboard(qint64 AHeldMs) : HeldMs(AHeldMs)
    {
        // The callbacks capture this, so the object must stay where it is until its destructor
        // restores the real platform.
        TAppClipboard::SetPlatform({
            [this](const QString& AText) {
                if (Now < HeldMs)
                    return false;
                Text = AText;
                return true;
            },
            [this](int AMs) { Waits.push_back(AMs); Now += AMs; },
            [this] { return Now; },
        });
    }
    ~TBusyClipboard() { TAppClipboard::ResetPlatform(); }
};

void DoubleClickForTest(QWidget* AWidget)
{
    const QPointF local(AWidget->width() / 2.0, AWidget->height() / 2.0);
    QMouseEvent ev(QEvent::MouseButtonDblClick, local, AWidget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &ev);
}

} // namespace

TEST(AppDesktopTest, ClipboardRetriesWithDoublingWaitsWithinTheBudget)
{
    {
        TBusyClipboard clip(300);
        EXPECT_TRUE(TAppClipboard::TrySetText(QStringLiteral("Zażółć")));
        // Attempts fall at 0, 10, 30, 70, 150 and 250 ms and fail; the next, at 350, is past 300
        // and succeeds. Waits double up to a ceiling of 100.
        EXPECT_EQ(clip.Waits, (std::vector<int>{10, 20, 40, 80, 100, 100}));
        EXPECT_EQ(clip.Text, QStringLiteral("Zażółć"));
    }
    {
        TBusyClipboard clip(5000);
        EXPECT_FALSE(TAppClipboard::TrySetText(QStringLiteral("x")));
        // The waits add up to 1000 ms: 150 for the first four, eight of 100, and a last one cut to
        // the 50 that remain.
        EXPECT_EQ(clip.Waits, (std::vector<int>{10, 20, 40, 80, 100, 100, 100, 100, 100, 100, 100, 100, 50}));
        try {
            TAppClipboard::SetText(QStringLiteral("x"));
            FAIL();
        } catch (const EAppClipboardBusy& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Schowek jest zajęty przez inny program - spróbuj ponownie za chwilę."));
        }
    }
}

TEST(AppDesktopTest, MapRectToMonitorKeepsSizeAndRelativeCentre)
{
    struct Case { QRect Window, Source, Target, Expected; };
    // In the first case the window's centre, 960 of 1920, lies halfway, so it lands at 1920 + 640
    // = 2560 and the left edge at 2560 - 400 = 2160. In the third the window is wider than the
    // target, and keeping the left edge inside wins over the right.
    const Case cases[] = {
        {QRect(560, 100, 800, 600), QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1040), QRect(2160, 100, 800, 600)},
        // Pushed back inside the target's right edge, then not left of its left edge.
        {QRect(1800, 0, 800, 600), QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1080), QRect(2400, 0, 800, 600)},
        {QRect(0, 0, 2000, 600), QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1080), QRect(1920, 0, 2000, 600)},
        // A source without width: the target's middle.
        {QRect(0, 0, 200, 100), QRect(0, 0, 0, 0), QRect(1000, 0, 1000, 1000), QRect(1400, 450, 200, 100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapRectToMonitor(c.Window, c.Source, c.Target), c.Expected);
}

TEST(AppDesktopTest, TestMonitorThatDoesNotExistLeavesWindowsWhereTheyAre)
{
    QWidget w;
    w.setGeometry(50, 60, 300, 200);
    SetTestMonitor(QStringLiteral("  NIE-MA-TAKIEGO  "));
    EXPECT_EQ(TestMonitorName(), QStringLiteral("NIE-MA-TAKIEGO"));
    EXPECT_FALSE(MoveWindowToTestMonitor(&w));
    EXPECT_EQ(w.pos(), QPoint(50, 60));
    // An empty name clears the choice, which would otherwise stay set for later tests.
    SetTestMonitor(QString());
    EXPECT_FALSE(GiveOwnTaskbarButton(&w));
}

TEST(AppDesktopTest, DoubleClickOnLabelCopiesItsCaption)
{
    InstallLabelCopy();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("  NIP: 123-456-78-90 "), &window);
    auto* own = new QLabel(QStringLiteral("Własny"), &window);
    // This property opts a label out of copying, for labels that handle the double click
    // themselves.
    own->setProperty("AppOwnDoubleClick", true);
    auto* blank = new QLabel(QStringLiteral("   "), &window);
    layout->addWidget(label);
    layout->addWidget(own);
    layout->addWidget(blank);
    window.show();

    TBusyClipboard clip(0);
    DoubleClickForTest(label);
    EXPECT_EQ(clip.Text, QStringLiteral("NIP: 123-456-78-90"));
    EXPECT_EQ(TAppLabelCopyEvents::Instance()->HintText(), QStringLiteral("Skopiowano do schowka"));
    EXPECT_TRUE(TAppLabelCopyEvents::Instance()->HintVisible());

    // Emptying the text first makes any copy from the next two labels visible.
    clip.Text.clear();
    DoubleClickForTest(own);
    DoubleClickForTest(blank);
    EXPECT_TRUE(clip.Text.isEmpty());

    // The same fake now outlasts the retries, so the hint must report the busy clipboard and not a
    // copy.
    clip.HeldMs = 5000;
    DoubleClickForTest(label);
    EXPECT_EQ(TAppLabelCopyEvents::Instance()->HintText(), AppClipboardBusyMessage);
    RemoveLabelCopy();
}
