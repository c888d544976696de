// The VAT windows in the documents hub: the JPK_VAT window made through its key with the send right of the
// user, and the VAT settings list run as a modal action with the edit right on the tax settings.

#include "AppTestSupport.h"
#include "platform/widgets/NumberEdit.h"
#include "vat/windows/uJpkVatForm.h"
#include "vat/windows/uVatExemptionForm.h"
#include "vat/windows/uVatProportionForm.h"
#include "vat/windows/uVatSettingsForm.h"

#include <QPushButton>

#include <QTimer>

// Checks that the documents hub gives the VAT windows the rights of the signed-in user. Plain
// windows are made with CreateWindow and owned by the test, while modal ones are started with Run
// and inspected from a timer queued beforehand. Tests that compare two users drop the main window,
// replace Session.User and open it again, so that the second window is built with the new rights.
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
    // The captured window goes before the main window whose hub made it, and both are gone before
    // the user changes.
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
    // Run does not return while the modal window is open, so the inspection is queued first and
    // executes inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        if (auto* list = qobject_cast<TfrmVatSettingsList*>(QApplication::activeModalWidget())) {
            seen = true;
            canEdit = list->CanEdit();
        }
        // Any dialog is rejected, even one of an unexpected type; otherwise Run would keep
        // waiting. In that case seen stays false and the test fails instead of hanging.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    Main->Documents()->Run(QStringLiteral("ShowVatSettings"));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(canEdit);
}

TEST_F(AppTest, VatExemptionWindowOpensTheYearAndItsInvoicesByRight)
{
    OpenMain();
    ASSERT_TRUE(TVerbilDocuments::HasWindow(QStringLiteral("VAT_EXEMPTION")));
    std::unique_ptr<QWidget> captured(Main->Documents()->CreateWindow(QStringLiteral("VAT_EXEMPTION")));
    auto* form = qobject_cast<TfrmVatExemption*>(captured.get());
    ASSERT_TRUE(form);
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    EXPECT_EQ(form->Summary().Year, year);
    ASSERT_TRUE(form->InvoiceViewer);
    try {
        form->InvoiceViewer(987654);
        // Reached only if the viewer returns without throwing; a missing invoice must end in the
        // exception whose message is compared below.
        ADD_FAILURE() << "a missing invoice was shown";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Faktura sprzedaży nie istnieje - mogła zostać usunięta."));
    }
    captured.reset();
    Main.reset();

    Session.User = Clerk({{QStringLiteral("JPK_VAT"), TUserPermissions{upView}}});
    OpenMain();
    std::unique_ptr<QWidget> clerk(Main->Documents()->CreateWindow(QStringLiteral("VAT_EXEMPTION")));
    auto* clerkForm = qobject_cast<TfrmVatExemption*>(clerk.get());
    ASSERT_TRUE(clerkForm);
    // With the view right to JPK_VAT alone the window still opens, but its viewer callback is left
    // unset.
    EXPECT_FALSE(clerkForm->InvoiceViewer);
}

TEST_F(AppTest, VatProportionRunsWithTheEditRightOfJpkVat)
{
    auto run = [this] {
        bool seen = false, canSave = false, canRecord = false;
        // The callback writes to these locals by reference; they are still alive because Run,
        // called below, holds this frame until the dialog closes.
        QTimer::singleShot(0, [&] {
            static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
            if (auto* form = qobject_cast<TfrmVatProportion*>(QApplication::activeModalWidget())) {
                seen = true;
                canSave = form->SaveButton()->isEnabled();
                canRecord = form->RecordButton()->isEnabled();
            }
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        Main->Documents()->Run(QStringLiteral("ShowVatProportion"));
        // The first value separates a window with disabled buttons from no window at all: the
        // viewer must give (true, false, false), while a window that never came would give (false,
        // false, false).
        return std::tuple{seen, canSave, canRecord};
    };
    OpenMain();
    ASSERT_TRUE(TVerbilDocuments::HasAction(QStringLiteral("ShowVatProportion")));
    EXPECT_EQ(run(), std::tuple(true, true, true));
    Main.reset();

    Session.User = Clerk({{QStringLiteral("JPK_VAT"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_EQ(run(), std::tuple(true, false, false));
}
