/*
 * Checks the window in which the rights to one program function are ticked, either for a user or
 * for a role. LoadPermissions hands it the function, the rights held so far, the holder's name and
 * whether the holder is a role; the resulting choice is read back through Permissions. The tests
 * rest on two rules: a right brings view with it while clearing view clears the rest, and a right
 * the function does not offer cannot enter the choice.
 */
#include "UserWindowsTestSupport.h"

#include "users/windows/ufrmUserPermission.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {
TAppFunction UpeFunction(const QString& ACode)
{
    TAppFunction f;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. An unknown code fails the test here and the lookup's record is returned all the same.
    EXPECT_TRUE(FindAppFunction(ACode, f));
    return f;
}
} // namespace

TEST_F(UserWindowsTest, PermissionEditorTickingARightBringsViewAndUntickingViewClearsAll)
{
    TfrmUserPermission form;
    form.LoadPermissions(UpeFunction(kUwInvoices), TUserPermissions(), QStringLiteral("jkowal"), false);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Uprawnienia - Faktury sprzedaży"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Grupa: Sprzedaż · Użytkownik: jkowal"));
    EXPECT_TRUE(form.HintLabel()->text().endsWith(QStringLiteral("Zmiany zostaną zapisane razem z użytkownikiem.")));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Uprawnienia: brak"));
    EXPECT_FALSE(form.NoneButton()->isEnabled());

    form.show();
    // Aimed at the box itself, near the left edge at half height. The middle of a wide widget may
    // lie past the caption, where a click does not toggle it.
    QTest::mouseClick(form.CheckBox(upPrint), Qt::LeftButton, {}, QPoint(5, form.CheckBox(upPrint)->height() / 2));
    EXPECT_TRUE(form.CheckBox(upView)->isChecked());
    EXPECT_TRUE(form.CheckBox(upPrint)->isChecked());
    EXPECT_EQ(form.Permissions(), (TUserPermissions{upView, upPrint}));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Uprawnienia: podgląd, wydruk"));
    EXPECT_FALSE(form.StatusIsError());
    Shot(&form, QStringLiteral("uprawnienia_faktury"));

    form.CheckBox(upView)->setChecked(false);
    EXPECT_TRUE(form.Permissions().IsEmpty());
    EXPECT_FALSE(form.CheckBox(upPrint)->isChecked());

    form.AllButton()->click();
    EXPECT_EQ(form.Permissions(), (TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint}));
    EXPECT_FALSE(form.AllButton()->isEnabled());
    form.NoneButton()->click();
    EXPECT_TRUE(form.Permissions().IsEmpty()) << "an empty choice is allowed";
}

TEST_F(UserWindowsTest, PermissionEditorOffersOnlyTheFunctionsRights)
{
    TfrmUserPermission form;
    // Rights the function does not offer are dropped; a right without view gets view.
    form.LoadPermissions(UpeFunction(kUwKsef), TUserPermissions{upSend, upEdit}, QStringLiteral("Księgowa"), true);
    EXPECT_EQ(form.Permissions(), (TUserPermissions{upView, upSend}));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Grupa: Sprzedaż · Rola: Księgowa"));
    EXPECT_TRUE(form.HintLabel()->text().endsWith(QStringLiteral("Zmiany zostaną zapisane razem z rolą.")));
    form.show();
    EXPECT_TRUE(form.CheckBox(upSend)->isVisible());
    EXPECT_TRUE(form.CheckBox(upReceive)->isVisible());
    EXPECT_FALSE(form.CheckBox(upEdit)->isEnabled());
    EXPECT_EQ(form.CheckBox(upEdit)->toolTip(), QStringLiteral("Uprawnienie niedostępne dla tej funkcji."));
    form.SetPermission(upEdit, true);
    EXPECT_EQ(form.Permissions(), (TUserPermissions{upView, upSend})) << "a right not offered cannot be chosen";
    Shot(&form, QStringLiteral("uprawnienia_ksef_rola"));

    form.LoadPermissions(UpeFunction(kUwReport), TUserPermissions(), QString(), false);
    EXPECT_FALSE(form.CheckBox(upSend)->isVisible());
    EXPECT_FALSE(form.CheckBox(upReceive)->isVisible());
    int enabled = 0;
    // The rights are numbered from 0 without gaps, so the loop visits every check box. This
    // function offers view alone, hence one enabled box.
    for (int i = 0; i < UserPermissionCount; ++i)
        enabled += form.CheckBox(static_cast<TUserPermission>(i))->isEnabled() ? 1 : 0;
    EXPECT_EQ(enabled, 1);
    form.SetPermission(upView, true);
    EXPECT_FALSE(form.AllButton()->isEnabled()) << "everything offered is chosen";
}

TEST_F(UserWindowsTest, PermissionEditorWithoutLoadingShowsAnUnnamedFunction)
{
    TfrmUserPermission form;
    EXPECT_EQ(form.AppFunction().Available, (TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint}));
    EXPECT_TRUE(form.Permissions().IsEmpty());
}
