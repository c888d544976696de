// The frame's checks on every window the test executable registered: at 100, 125 and 150 % each window
// shows all of its texts (with a long error in its status line) inside a 1366 x 768 and a 1920 x 1080
// screen, with a screenshot of each for a look; and Tab walks each window from its first editor through every control
// in reading order to its default button.

#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFormFit.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "ui/uAppWindowState.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AppWindowChecks : public ::testing::Test {
protected:
    TTempDir Settings;
    std::unique_ptr<TOffscreenScreenSize> Screen;
    void SetUp() override
    {
        TUserRegistry::SetFilePath(Settings.FilePath(QStringLiteral("Rejestr.ini")));
        EnsureAppTheme();
        // Each window opens at its fitted size, not where an earlier opening left it.
        TAppWindowState::SetEnabled(false);
        SetAppDialogHandler([](const TAppDialogOptions&) { return static_cast<int>(mrCancel); });
        Screen = std::make_unique<TOffscreenScreenSize>(QSize(1920, 1080));
    }
    void TearDown() override
    {
        SetAppScale(100, false);
        Screen.reset();
        SetAppDialogHandler(nullptr);
        TAppWindowState::SetEnabled(IsWindowedProcess());
        TUserRegistry::SetFilePath(TestRegistryFilePath());
    }
    static bool Open(QWidget* AWindow)
    {
        AWindow->show();
        QApplication::setActiveWindow(AWindow);
        const bool exposed = QTest::qWaitForWindowExposed(AWindow);
        QTest::qWait(60); // the second look of the fitting and the idle growth
        WaitForFormFit(AWindow);
        return exposed;
    }
};

const char* const AppWindowLongStatus =
    "Nie udało się zapisać danych: serwer bazy danych nie odpowiada, a zmiany wpisane w tym oknie zostały "
    "zachowane w polach - sprawdź połączenie z siecią i spróbuj zapisać jeszcze raz.";

// One test per window and check, so that a slow window library spreads over the test runners and a
// failure names its window.
class AppWindowCheck : public AppWindowChecks, public ::testing::WithParamInterface<QString> {
protected:
    static const TAppWindowEntry& Entry(const QString& AName)
    {
        for (const TAppWindowEntry& entry : AppWindowCatalog())
            if (entry.Name == AName)
                return entry;
        throw std::logic_error("unknown window " + AName.toStdString());
    }
};

std::vector<QString> AppWindowNames()
{
    std::vector<QString> names;
    for (const TAppWindowEntry& entry : AppWindowCatalog())
        names.push_back(entry.Name);
    return names;
}

} // namespace

TEST_P(AppWindowCheck, ShowsAllItsTextsAtEveryScale)
{
    const TAppWindowEntry& entry = Entry(GetParam());
    // A small laptop's screen and a common desktop one: the frame lies inside the work area of both.
    for (const QSize& size : {QSize(1366, 768), QSize(1920, 1080)})
    for (int scale : {100, 125, 150}) {
        Screen.reset();
        Screen = std::make_unique<TOffscreenScreenSize>(size);
        ASSERT_TRUE(Screen->Applied()) << "the offscreen screen could not be made " << size.width() << " x " << size.height();
        SetAppScale(scale, false);
        SCOPED_TRACE(QStringLiteral("%1 on %2 x %3 at %4 %").arg(entry.Name).arg(size.width()).arg(size.height()).arg(scale).toStdString());
        TAppWindowSample sample = entry.Make();
        QWidget* window = sample.Window.get();
        ASSERT_TRUE(Open(window));
        if (auto* form = qobject_cast<TAppCodeForm*>(window); form && !form->IsCompactFooter()) {
            form->SetStatus(QString::fromUtf8(AppWindowLongStatus), true);
            QLabel* status = form->StatusLabel();
            static_cast<void>(QTest::qWaitFor([status] { return status->height() >= status->heightForWidth(status->width()); }, 2000));
            QTest::qWait(60); // the idle growth of the window to the taller footer
            // The status line takes the footer's width beside its other controls.
            int others = 0;
            for (QWidget* w : form->Footer()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->isVisible() && w != form->StatusLabel())
                    others += w->width() + 12 * scale / 100;
            EXPECT_GE(form->StatusLabel()->width() + others + 24 * scale / 100, form->Footer()->width())
                << "the status line is narrower than the footer";
        }
        const QString shot = QStringLiteral("Fit-%1-%2-%3.png").arg(entry.Name).arg(size.height()).arg(scale);
        window->grab().save(QDir(TestArtifactsDir()).filePath(shot));
        const QStringList faults = TextFitFaults(window);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        window->close();
    }
}

TEST_P(AppWindowCheck, TabWalksItInReadingOrderToItsDefaultButton)
{
    const TAppWindowEntry& entry = Entry(GetParam());
    TAppWindowSample sample = entry.Make();
    QWidget* window = sample.Window.get();
    ASSERT_TRUE(Open(window));
    const QStringList faults =
        FocusChainFaults(window) + (AcceleratorsCheckedOnEveryPage() ? AcceleratorFaultsOnEveryPage(window) : AcceleratorFaults(window));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    window->close();
}

// The generator runs when GoogleTest starts, after every registration of the executable.
INSTANTIATE_TEST_SUITE_P(Window, AppWindowCheck, ::testing::ValuesIn(AppWindowNames()),
    [](const ::testing::TestParamInfo<QString>& AInfo) { return AInfo.param.toStdString(); });
