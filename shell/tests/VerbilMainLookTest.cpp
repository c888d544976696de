// The main window's welcome panel as it is drawn: its logo, and text that stays readable (contrast of at
// least 4.5 : 1) in both appearances, also after switching while the window is open.

#include "ShellTestSupport.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/TestEnvironment.h"
#include "shell/uVerbilMainForm.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <cmath>
#include <gtest/gtest.h>

namespace {

double RelativeLuminance(const QColor& AColour)
{
    auto channel = [](int AValue) {
        const double c = AValue / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(AColour.red()) + 0.7152 * channel(AColour.green()) + 0.0722 * channel(AColour.blue());
}

double ContrastRatio(const QColor& A, const QColor& B)
{
    const double a = RelativeLuminance(A), b = RelativeLuminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The background is the commonest colour of the area; the text is the pixel that stands out most from it
// (the core of a glyph, not its smoothed edge).
double DrawnContrast(const QImage& AImage, const QRect& AArea)
{
    QHash<QRgb, int> counts;
    for (int y = AArea.top(); y <= AArea.bottom(); ++y)
        for (int x = AArea.left(); x <= AArea.right(); ++x) ++counts[AImage.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) best = std::max(best, ContrastRatio(QColor(it.key()), QColor(background)));
    return best;
}

class VerbilMainLookTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        SetSystemDarkProvider([] { return false; });
        EnsureAppTheme();
    }
    void TearDown() override
    {
        SetThemeMode(TAppThemeMode::tmLight, false);
        TUserRegistry::SetFilePath(TestRegistryFilePath());
        ShellTest::TearDown();
    }
};

TEST_F(VerbilMainLookTest, WelcomePanelIsReadableInBothAppearancesAndShowsTheLogo)
{
    SetThemeMode(TAppThemeMode::tmLight, false);
    TfrmVerbilMain main;
    TVerbilSession session;
    ClearSession(session);
    session.User.Id = 1;
    session.User.Login = QStringLiteral("anna");
    session.User.FullName = QStringLiteral("Anna Nowak");
    session.ConnectionName = QStringLiteral("Testowa");
    session.ConnectionInfo = QStringLiteral("SQLite baza.db");
    main.Initialize(session);
    main.resize(1100, 680);
    main.show();
    QApplication::processEvents();

    // The logo is drawn, not an empty picture.
    ASSERT_TRUE(main.Logo());
    const QImage logo = main.Logo()->grab().toImage();
    int coloured = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) coloured += QColor(logo.pixel(x, y)).saturation() > 80 ? 1 : 0;
    EXPECT_GT(coloured, logo.width() * logo.height() / 10);

    // Switching while the window is open: the panel follows.
    for (TAppThemeMode mode : {TAppThemeMode::tmDark, TAppThemeMode::tmLight, TAppThemeMode::tmDark}) {
        SetThemeMode(mode, false);
        QApplication::processEvents();
        SCOPED_TRACE(ThemeModeCaption(mode).toStdString());
        const QImage shot = main.grab().toImage();
        shot.save(TestArtifactsDir() + QStringLiteral("/main-window-welcome-") + ThemeModeCaption(mode) + QStringLiteral(".png"));
        for (QLabel* label : main.Welcome()->findChildren<QLabel*>()) {
            if (label == main.Logo() || label->text().isEmpty()) continue;
            const QRect area(label->mapTo(&main, QPoint(0, 0)) * shot.devicePixelRatio(), label->size() * shot.devicePixelRatio());
            EXPECT_GE(DrawnContrast(shot, area.intersected(shot.rect())), 4.5) << label->text().toStdString();
        }
    }
}

} // namespace
