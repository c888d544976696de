// The VAT windows in the documents hub: the JPK_VAT window made through its key with the send right of the
// user, and the VAT settings list run as a modal action with the edit right on the tax settings.

#include "AppTestSupport.h"
#include "vat/windows/uJpkVatForm.h"
#include "vat/windows/uVatSettingsForm.h"

#include <QTimer>

TEST_F(AppTest, JpkVatWindowComesFromTheHubWithTheSendRight)
{
    OpenMain();
    ASSERT_TRUE(TVerbilDocuments::HasWindow(QStringLiteral("JPK_VAT")));
    std::unique_ptr<QWidget> captured(Main->Documents()->CreateWindow(QStringLiteral("JPK_VAT")));
    auto* form = qobject_cast<TfrmJpkVat*>(captured.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CanSend());
    EXPECT_GE(form->Year(), 2022);
    EXPECT_EQ(form->TitleText(), QStringLiteral("Ewidencja VAT i JPK_VAT"));
    captured.reset();
    Main.reset();

    Session.User = Clerk({{QStringLiteral("JPK_VAT"), TUserPermissions{upView}}});
    OpenMain();
    std::unique_ptr<QWidget> clerk(Main->Documents()->CreateWindow(QStringLiteral("JPK_VAT")));
    auto* clerkForm = qobject_cast<TfrmJpkVat*>(clerk.get());
    ASSERT_TRUE(clerkForm);
    EXPECT_FALSE(clerkForm->CanSend());
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(AppTest, VatSettingsRunAsAModalActionOfTheHub)
{
    OpenMain();
    ASSERT_TRUE(TVerbilDocuments::HasAction(QStringLiteral("ShowVatSettings")));
    bool seen = false;
    bool canEdit = false;
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        if (auto* list = qobject_cast<TfrmVatSettingsList*>(QApplication::activeModalWidget())) {
            seen = true;
            canEdit = list->CanEdit();
        }
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    Main->Documents()->Run(QStringLiteral("ShowVatSettings"));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(canEdit);
}
