// Where windows open: dialogs over the window they belong to, and a window whose stored place lies on no
// screen any more over its owner instead.

#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDesktop.h"
#include "ui/uAppFormState.h"
#include "ui/uAppTheme.h"
#include "ui/uAppWindowState.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

class AppPlacementTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        SetSystemDarkProvider([] { return false; });
        EnsureAppTheme();
        Owner.setGeometry(150, 100, 500, 400);
        Owner.show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        SetAppMainForm(nullptr);
        TUserRegistry::SetFilePath(TestRegistryFilePath());
    }

    static void ExpectCentredOn(const QWidget& AWindow, const QWidget& AOwner)
    {
        const QPoint a = AWindow.frameGeometry().center(), b = AOwner.frameGeometry().center();
        EXPECT_LE(std::abs(a.x() - b.x()), 2) << a.x() << " / " << b.x();
        EXPECT_LE(std::abs(a.y() - b.y()), 2) << a.y() << " / " << b.y();
    }

    QWidget Owner;
};

class TPlacedForm : public TAppCodeForm {
public:
    explicit TPlacedForm(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Okno z miejscem"))
    {
        AddMemo(Body(), QStringLiteral("Uwagi"), 80);
        resize(420, 300);
    }
};

TEST_F(AppPlacementTest, DialogsOpenCentredOnTheirOwner)
{
    TAppCodeForm owned(&Owner, QStringLiteral("Okno podrzędne"));
    owned.show();
    QApplication::processEvents();
    ExpectCentredOn(owned, Owner);

    // Without a parent a dialog belongs to the main window.
    SetAppMainForm(&Owner);
    TAppCodeForm loose(nullptr, QStringLiteral("Okno bez rodzica"));
    loose.show();
    QApplication::processEvents();
    ExpectCentredOn(loose, Owner);

    // A dialog its code placed is not moved over the owner.
    TAppCodeForm placed(nullptr, QStringLiteral("Okno w miejscu"));
    placed.move(0, 0);
    placed.show();
    QApplication::processEvents();
    EXPECT_GT(std::abs(placed.frameGeometry().center().x() - Owner.frameGeometry().center().x()), 50);
}

TEST_F(AppPlacementTest, StoredPlaceOffTheScreensOpensOverTheOwner)
{
    QString key;
    {
        TPlacedForm form(&Owner);
        key = TAppWindowState::StateKey(&form);
        ASSERT_TRUE(TAppWindowState::TakesPart(&form));
        form.show();
        QApplication::processEvents();
        // Left on a screen that is gone.
        form.move(QGuiApplication::primaryScreen()->geometry().right() + 3000, 200);
        form.hide();
    }
    ASSERT_TRUE(TUserRegistry::KeyExists(key));
    TPlacedForm again(&Owner);
    again.show();
    QApplication::processEvents();
    ExpectCentredOn(again, Owner);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(again.frameGeometry()));

    // A place on the screen is kept.
    again.move(30, 40);
    again.hide();
    TPlacedForm third(&Owner);
    third.show();
    QApplication::processEvents();
    EXPECT_LE((third.frameGeometry().topLeft() - QPoint(30, 40)).manhattanLength(), 2);
}

} // namespace
