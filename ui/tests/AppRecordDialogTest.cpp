/*
 * Drives a record dialog through its own buttons against an in-memory store that counts writes,
 * then checks what comes back to the caller. A step for a modal run has to be queued before
 * Execute, because Execute does not return until the dialog closes. The other tests show the
 * dialog without a modal loop or call Save on it directly. The last test checks the control lookup
 * the others rely on.
 */
#include "AppRecordDialogProbe.h"

#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowParts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Runs AStep on the dialog once it is shown modally.
void OnModal(std::function<void(TAppCodeForm*)> AStep)
{
    // The zero timer fires inside the event loop that the modal dialog starts. AStep is captured
    // by copy because this function has returned by then.
    QTimer::singleShot(0, [AStep] {
        // With no modal window within 3 seconds the step is skipped, so nothing presses a button.
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        if (auto* form = qobject_cast<TAppCodeForm*>(QApplication::activeModalWidget()))
            AStep(form);
    });
}

void TypeInto(QLineEdit* AEdit, const QString& AText)
{
    // Typed keys are inserted into the existing text, so the field is emptied first; an empty
    // AText just leaves it empty.
    AEdit->clear();
    QTest::keyClicks(AEdit, AText);
}

TEST(AppRecordDialogTest, ExecuteHandsBackTheStoredRecordOnlyWhenSaved)
{
    TProbeStore store;
    TProbeRecord record;
    record.Name = QStringLiteral("stara");

    OnModal([](TAppCodeForm* AForm) { WindowPart<QPushButton>(AForm, "Anuluj")->click(); });
    EXPECT_FALSE(TfrmProbeRecord::Execute(&store, record, QStringLiteral("anna"), true));
    EXPECT_EQ(record.Name, QStringLiteral("stara")) << "a cancelled dialog changes nothing";

    QString status;
    // The first save stops at the name check in DoSave, before the store is reached, so the status
    // is read while the dialog is still open. The second save succeeds and ends Execute.
    OnModal([&status](TAppCodeForm* AForm) {
        TypeInto(WindowPart<QLineEdit>(AForm, "Nazwa"), QString());
        WindowPart<QPushButton>(AForm, "Zapisz")->click();
        status = AForm->StatusText();
        TypeInto(WindowPart<QLineEdit>(AForm, "Nazwa"), QStringLiteral("nowa"));
        WindowPart<QPushButton>(AForm, "Zapisz")->click();
    });
    EXPECT_TRUE(TfrmProbeRecord::Execute(&store, record, QStringLiteral("anna"), true));
    EXPECT_EQ(status, QStringLiteral("Podaj nazwę.")) << "a refused save keeps the dialog open";
    EXPECT_EQ(record.Name, QStringLiteral("nowa"));
    EXPECT_EQ(record.Id, 7);
    EXPECT_EQ(record.ChangedBy, QStringLiteral("anna"));
    // Neither the cancelled dialog nor the refused save reached the store.
    EXPECT_EQ(store.Writes, 1);
}

TEST(AppRecordDialogTest, AFailedWriteStaysInTheStatusLineWithTheInput)
{
    TProbeStore store;
    TProbeRecord record;
    record.Name = QStringLiteral("zapis");
    // The name is filled in, so DoSave gets past its own check and the exception comes from the
    // store.
    record.Amount = -5;
    TfrmProbeRecord dialog(nullptr, &store, record, QStringLiteral("anna"), true);
    dialog.show();
    WindowPart<QPushButton>(&dialog, "Zapisz")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Kwota nie może być ujemna."));
    EXPECT_TRUE(dialog.StatusIsError());
    EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "Nazwa")->text(), QStringLiteral("zapis"));
    // DoSave works on a copy and assigns it to FRecord only after the store returns, so the
    // exception leaves the Id at 0.
    EXPECT_EQ(dialog.Record().Id, 0) << "nothing stored is handed back";
}

TEST(AppRecordDialogTest, WithoutTheRightTheDialogOnlyShows)
{
    TProbeStore store;
    TfrmProbeRecord dialog(nullptr, &store, TProbeRecord{0, QStringLiteral("zapis"), 0, {}}, QStringLiteral("anna"), false);
    EXPECT_TRUE(WindowParts<QPushButton>(&dialog, QStringLiteral("Zapisz")).isEmpty());
    EXPECT_TRUE(WindowPart<QPushButton>(&dialog, "Zamknij")->isDefault());
    EXPECT_FALSE(WindowPart<QLineEdit>(&dialog, "Nazwa")->isEnabled());
    EXPECT_FALSE(WindowPart<TNumberEdit>(&dialog, "Kwota")->isEnabled());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian."));
    // Called directly, since there is no button to press: the refusal does not depend on the
    // missing button alone.
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(store.Writes, 0);
}

TEST(AppWindowPartsTest, PartsAreFoundByObjectNameTextOrCaptionAndAMissOrADoubleFailsTheTest)
{
    TProbeStore store;
    TfrmProbeRecord dialog(nullptr, &store, TProbeRecord{}, QStringLiteral("anna"), true);
    // Its text matches the dialog's own save button once the mnemonic mark is ignored, so the
    // caption becomes ambiguous while the object name stays unique.
    auto* extra = new QPushButton(QStringLiteral("&Zapisz"), &dialog);
    extra->setObjectName(QStringLiteral("btnExtra"));
    EXPECT_EQ(WindowPart<QPushButton>(&dialog, "btnExtra"), extra);
    EXPECT_EQ(WindowParts<QPushButton>(&dialog, QStringLiteral("Zapisz")).size(), 2);
    EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "Nazwa:"), WindowPart<QLineEdit>(&dialog, "&Nazwa"));

    const struct {
        const char* Name;
        const char* Message;
    } misses[] = {
        {"Usuń", "TfrmProbeRecord has no QPushButton named \"Usuń\""},
        {"Zapisz", "TfrmProbeRecord has 2 controls QPushButton named \"Zapisz\""},
    };
    for (const auto& m : misses) {
        ::testing::TestPartResultArray failures;
        // A failed lookup both records a test failure and throws. The reporter catches the failure
        // in its own scope, so the checks after that scope report normally again.
        bool raised = false;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                                 &failures);
            try {
                WindowPart<QPushButton>(&dialog, m.Name);
            } catch (const std::logic_error&) {
                raised = true;
            }
        }
        EXPECT_TRUE(raised) << m.Name;
        // Stops here on a wrong count, because the next check reads entry 0.
        ASSERT_EQ(failures.size(), 1) << m.Name;
        EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(m.Message), std::string::npos)
            << failures.GetTestPartResult(0).message();
    }
}

} // namespace
