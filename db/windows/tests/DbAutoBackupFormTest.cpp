// The automatic backup window and the entry points of the program shell, on a temporary SQLite database.

#include "db/testing/TestDatabase.h"
#include "db/uProgramParameters.h"
#include "db/windows/tests/DbWindowsTestSupport.h"
#include "db/windows/uDbAutoBackupForm.h"
#include "ui/uAppDialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Points the window at the test's own SQLite file and sends the copies to a temporary folder. The
// settings start from the program's defaults, so each test changes only what it is about.
class DbAutoBackupFormTest : public TTestDatabaseTest {
protected:
    TTempDir Backups;
    TDbConnectionParams Params;
    TDbAutoBackupSettings Settings;
    void SetUp() override
    {
        Params.Name = QStringLiteral("Test");
        Params.Provider = QStringLiteral("SQLite");
        Params.Database = Db.FileName();
        Settings = DefaultAutoBackupSettings();
        Settings.Directory = Backups.Path();
    }
    void TearDown() override
    {
        // The hook and the dialog handler outlive a test, while the lambdas set in them refer to
        // its local variables; left in place, they would be called with those variables gone.
        TDbAutoBackupUI::WindowHook() = nullptr;
        SetAppDialogHandler(nullptr);
    }
};

} // namespace

TEST_F(DbAutoBackupFormTest, CleanSuccessClosesTheWindowAfterOneAndAHalfSeconds)
{
    TfrmDbAutoBackup form;
    form.Prepare(Params, Settings);
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Baza ") + Db.FileName());
    EXPECT_EQ(form.InfoText(), QStringLiteral("Kopia bazy danych."));
    form.setWindowModality(Qt::ApplicationModal);
    // Showing the window is what starts the backup; after Prepare alone it still has the neutral
    // text checked above.
    form.show();
    ASSERT_TRUE(form.Busy());
    EXPECT_FALSE(form.btnClose->isEnabled());
    EXPECT_EQ(form.InfoText(), QStringLiteral("Trwa kopia bazy danych. Nie wyłączaj komputera - po zakończeniu okno zamknie się samo."));
    // Closing while the backup runs is refused with the waiting message.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Trwa kopia bazy danych - poczekaj na jej zakończenie."));
    EXPECT_EQ(form.StatusKind(), TAutoBackupStatusKind::abkWarning);
    SaveWindowShot(&form, QStringLiteral("DbAutoBackupForm-busy"));

    ASSERT_TRUE(WaitFor([&] { return form.Finished(); }));
    // Measured from the close timer itself: the finish may have come a poll before we saw it, and a
    // coarse timer may fire up to 5 % early.
    QElapsedTimer clock;
    clock.start();
    const int remaining = form.CloseTimer()->remainingTime();
    ASSERT_TRUE(form.Result().Success) << form.Result().Message.toStdString();
    EXPECT_EQ(form.StatusKind(), TAutoBackupStatusKind::abkSuccess);
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Wykonano kopię bazy danych: "))) << form.StatusText().toStdString();
    // The window closes by itself: it says where the copy went.
    EXPECT_EQ(form.InfoText(), QStringLiteral("Kopia bazy danych zakończona - zapisano ją w pliku ")
                                   + QDir::toNativeSeparators(form.Result().FileName));
    EXPECT_TRUE(QFileInfo::exists(form.Result().FileName));
    EXPECT_TRUE(form.CloseTimer()->isActive());
    // The delay itself is checked on the timer, and the waiting below only checks that the window
    // obeys it.
    EXPECT_EQ(form.CloseTimer()->interval(), 1500);
    SaveWindowShot(&form, QStringLiteral("DbAutoBackupForm-done"));
    // remainingTime gives -1 for an inactive timer and 0 for an overdue one; with either, the
    // half-way check below would mean nothing.
    ASSERT_GT(remaining, 0);
    // Looks half-way: with 1400 ms left it waits 700, and the window must still be there.
    QTest::qWait(remaining / 2);
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(WaitFor([&] { return !form.isVisible(); }, 3000));
    // Allows for the timer's 5 % and 20 ms more: with 1400 ms left at the start, at least 1310
    // must have passed.
    EXPECT_GE(clock.elapsed(), remaining * 95 / 100 - 20);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(DbAutoBackupFormTest, AFailedBackupStaysOpenWithTheError)
{
    // A folder beneath a regular file cannot be created, so the backup fails whatever rights the
    // test runs with.
    Settings.Directory = Db.FileName() + QStringLiteral("/niemozliwy");
    TfrmDbAutoBackup form;
    form.Prepare(Params, Settings);
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Finished(); }));
    EXPECT_FALSE(form.Result().Success);
    EXPECT_EQ(form.StatusKind(), TAutoBackupStatusKind::abkError);
    EXPECT_EQ(form.StatusText(), form.Result().Message);
    EXPECT_FALSE(form.CloseTimer()->isActive());
    EXPECT_TRUE(form.btnClose->isEnabled());
    EXPECT_EQ(form.InfoText(), QStringLiteral("Nie wykonano kopii bazy danych. Sprawdź komunikat poniżej i ustawienia kopii w parametrach programu."));
    // Gives the event loop time to close the window, should anything have asked for it; after an
    // error it must stay until the user has read the message.
    QTest::qWait(100);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(DbAutoBackupFormTest, BackupAtCloseAndTheCloseOptionFollowTheDueRule)
{
    TProgramParameters parameters(&Db.Connection());
    Settings.Frequency = TDbBackupFrequency::bfDaily;
    // The calls below get the parameters and not this Settings object, so the daily frequency must
    // be stored first.
    SaveAutoBackupSettings(parameters, Settings);
    int windows = 0;
    // Stands in for the window but makes a real backup, so the next due check finds one made
    // today. The counter tells how many times a backup was started.
    TDbAutoBackupUI::WindowHook() = [&](const TDbConnectionParams& AParams, const TDbAutoBackupSettings& ASettings) {
        ++windows;
        return TDbAutoBackup::Run(AParams, ASettings, nullptr);
    };
    TDbCloseOptionFunc option = TDbAutoBackupUI::CloseOption([&](TDbConnectionParams& AParams, TProgramParameters*& AParameters) {
        AParams = Params;
        AParameters = &parameters;
        return true;
    });
    QString caption;
    std::function<bool()> action;
    // No backup yet: due, so the backup runs at close and the option is not offered.
    EXPECT_FALSE(option(caption, action));
    // The caption is filled in even when the option is not offered.
    EXPECT_EQ(caption, QStringLiteral("Utwórz kopię bazy i zamknij"));
    // With false as the last argument even a due backup is not started; the same call with true
    // starts it.
    EXPECT_FALSE(TDbAutoBackupUI::RunAtClose(Params, &parameters, false));
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(TDbAutoBackupUI::RunAtClose(Params, &parameters, true));
    EXPECT_EQ(windows, 1);
    // A backup made today: nothing at close, and the option is offered.
    EXPECT_FALSE(TDbAutoBackupUI::RunAtClose(Params, &parameters, true));
    EXPECT_EQ(windows, 1);
    ASSERT_TRUE(option(caption, action));
    ASSERT_TRUE(action);
    // The offered action makes another copy although none is due, so the counter goes up to 2.
    EXPECT_TRUE(action());
    EXPECT_EQ(windows, 2);

    // Another provider: nothing at all.
    TDbConnectionParams compact = Params;
    // Differs from the working connection in the provider alone, so the refusals below can only
    // come from that.
    compact.Provider = QStringLiteral("SQL Server Compact");
    TDbAutoBackupSettings loaded;
    // Starts as true, so the check below proves that the call itself cleared it.
    bool due = true;
    EXPECT_FALSE(TDbAutoBackupUI::LoadDueSettings(compact, &parameters, loaded, due));
    EXPECT_FALSE(due);
    EXPECT_FALSE(TDbAutoBackupUI::RunAtClose(compact, &parameters, true));
    EXPECT_FALSE(TDbAutoBackupUI::Remind(compact, &parameters));
}

TEST_F(DbAutoBackupFormTest, AFailedBackupBeforeCloseAsksWhetherToCloseWithoutIt)
{
    TProgramParameters parameters(&Db.Connection());
    TDbAutoBackupUI::WindowHook() = [](const TDbConnectionParams&, const TDbAutoBackupSettings&) {
        // Only the message is set; Success keeps its default value, which is treated as a failed
        // backup.
        TDbAutoBackupResult r;
        r.Message = QStringLiteral("Brak miejsca na dysku.");
        return r;
    };
    TAppDialogOptions asked;
    // Captured by reference, so changing it later changes what the same handler answers the second
    // time.
    int answer = mrNo;
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        asked = AOptions;
        return answer;
    });
    // The result says whether the program may close: No to the question keeps it open, Yes lets it
    // close without a copy.
    EXPECT_FALSE(TDbAutoBackupUI::BackupBeforeClose(Params, &parameters));
    EXPECT_EQ(asked.Message, QStringLiteral("Brak miejsca na dysku.\n\nZamknąć program bez kopii bazy?"));
    EXPECT_EQ(asked.Title, QStringLiteral("Kopia bazy danych"));
    // With No as the default button, a hasty Enter does not close the program without a backup.
    EXPECT_EQ(asked.DefaultButton, TAppDialogButton::dbNo);
    EXPECT_EQ(asked.EffectiveCaption(TAppDialogButton::dbYes), QStringLiteral("Zamknij bez kopii"));
    answer = mrYes;
    EXPECT_TRUE(TDbAutoBackupUI::BackupBeforeClose(Params, &parameters));
}
