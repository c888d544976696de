// The SQL Server setup window: state on a computer without the instance, the checks of "Instaluj", an
// installation on the worker thread with its progress, stop and refusal to close, and late reports.

#include "db/windows/uSqlServerSetupForm.h"
#include "db/windows/tests/DbWindowsTestSupport.h"
#include "platform/testing/TempDir.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <atomic>
#include "ui/uAppMnemonics.h"

#include <gtest/gtest.h>

namespace {

// Every test starts with an empty install hook, because a hook left by an earlier one would be
// called in place of the real installer.
class SqlServerSetupFormTest : public TTempDirTest {
protected:
    // The hook is a global and the lambdas put into it capture locals of the test by reference, so
    // it has to be emptied before the next test can start an installation.
    void TearDown() override { SqlServerInstallHook() = nullptr; }
};

} // namespace

TEST_F(SqlServerSetupFormTest, NotInstalledStateAndTheChecksOfInstall)
{
    TfrmSqlServerSetup form;
    form.show();
    EXPECT_FALSE(form.IsInstalled());
    EXPECT_EQ(PlainCaption(form.btnInstall->text()), QStringLiteral("Instaluj"));
    EXPECT_EQ(form.lblState->text(), QStringLiteral("nie zainstalowano"));
    EXPECT_EQ(form.edInstance->text(), form.Options().InstanceName);
    EXPECT_TRUE(form.edPasswordRepeat->isVisible());
    EXPECT_EQ(form.lblSourceHint->text(), QStringLiteral("Brak pliku - instalator zostanie pobrany z serwera Microsoft (ok. 250 MB)."));
    // The path lies in the test's own temporary folder and no such file is created there, so the
    // hint changes as soon as the text is set, without a click.
    form.edSetupFile->setText(Temp.FilePath(QStringLiteral("SQLEXPR_x64_ENU.exe")));
    EXPECT_EQ(form.lblSourceHint->text(), QStringLiteral("Nie znaleziono wskazanego pliku."));

    // From here each click gets one check further, which pins their order: empty password, its
    // length, the repetition, the setup file, then the system. Only the first failure is reported,
    // so each step mends one thing and expects the next message.
    form.btnInstall->click();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj hasło konta sa."));
    EXPECT_EQ(form.StatusKind(), TSetupStatusKind::sskError);
    // A widget has keyboard focus only in an active window, and a test run may not get its window
    // activated. The second half of the condition accepts that case.
    EXPECT_TRUE(form.edPassword->hasFocus() || !form.isActiveWindow());
    // This password has 7 characters, one below the minimum of 8, but 8 bytes in UTF-8 because of
    // the "ó". A check that counted bytes would let it through.
    form.edPassword->setText(QStringLiteral("krótkie"));
    form.btnInstall->click();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Hasło sa musi mieć co najmniej 8 znaków."));
    // Long enough with 11 characters, so the length check passes; the repetition below differs in
    // the last digit only.
    form.edPassword->setText(QStringLiteral("Zażółć#2025"));
    form.edPasswordRepeat->setText(QStringLiteral("Zażółć#2024"));
    form.btnInstall->click();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Powtórzone hasło różni się od hasła sa."));
    form.edPasswordRepeat->setText(QStringLiteral("Zażółć#2025"));
    form.btnInstall->click();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nie znaleziono pliku ") + Temp.FilePath(QStringLiteral("SQLEXPR_x64_ENU.exe")) + QStringLiteral("."));
    // An empty path means that the installer is to be downloaded, so the missing-file check no
    // longer applies and the system check is reached.
    form.edSetupFile->clear();
    form.btnInstall->click();
    // This system cannot run the installer: the check says so and nothing starts.
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("SQL Server 2022 wymaga systemu Windows 10"))) << form.StatusText().toStdString();
    EXPECT_FALSE(form.IsInstalling());
    // One check box switches both password fields, so the repetition becomes readable together
    // with the password.
    form.cbShowPassword->setChecked(true);
    EXPECT_EQ(form.edPassword->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form.edPasswordRepeat->echoMode(), QLineEdit::Normal);
    SaveWindowShot(&form, QStringLiteral("SqlServerSetupForm"));
}

TEST_F(SqlServerSetupFormTest, InstallRunsOnAWorkerCanBeStoppedAndRefusesToClose)
{
    // These flags are written on the worker thread and read on the test's thread, so they are
    // atomic. They are declared before the form and therefore outlive it.
    std::atomic<bool> started{false};
    std::atomic<bool> elevated{false};
    SqlServerInstallHook() = [&](const TSqlServerSetupOptions&, const TSqlServerSetupProgress& AProgress,
                                 const TSqlServerSetupCancelQuery& ACancel) {
        TSqlServerSetupResult r;
        // The arguments are the text, the percentage and whether stopping is still possible; the
        // window shows the first two in the status line and the progress bar.
        AProgress(QStringLiteral("Pobieranie instalatora... 10%"), 10, true);
        started = true;
        // The fake download ends only when the window asks for a stop, so the test decides when
        // the next phase begins.
        while (!ACancel())
            QThread::msleep(5);
        // With false as the last argument the stop is withdrawn, as once an installer is running.
        // The percentage of -1 goes with a step that has no known progress.
        AProgress(QStringLiteral("Uruchamianie instalatora..."), -1, false);
        elevated = true;
        // Keeps the worker busy for 300 ms, so that the refusal to close can be checked while the
        // installation still runs.
        QThread::msleep(300);
        r.Message = QStringLiteral("Przerwano instalację.");
        return r;
    };
    TfrmSqlServerSetup form;
    form.show();
    // Called directly, not through the button: the password fields are empty here, and the checks
    // of the first test would stop a click before the worker started.
    form.StartInstall();
    EXPECT_TRUE(form.IsInstalling());
    EXPECT_EQ(PlainCaption(form.btnClose->text()), QStringLiteral("Przerwij"));
    EXPECT_FALSE(form.btnInstall->isEnabled());
    EXPECT_FALSE(form.edPassword->isEnabled());
    EXPECT_TRUE(form.pbProgress->isVisible());
    // The report comes from another thread, so it is waited for instead of being expected right
    // after StartInstall.
    ASSERT_TRUE(WaitFor([&] { return form.StatusText() == QStringLiteral("Pobieranie instalatora... 10%"); }));
    EXPECT_EQ(form.pbProgress->value(), 10);
    // Esc while stopping is possible cancels the download and keeps the stop message.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Przerywanie pobierania..."));
    // The flag alone is not enough: the worker sets it after sending the report, but the window
    // may not have handled that report yet. CanCancel turns false only when it has.
    ASSERT_TRUE(WaitFor([&] { return elevated.load() && !form.CanCancel(); }));
    EXPECT_FALSE(form.btnClose->isEnabled());
    // QWidget::close returns false when the close event is ignored; the refusal also replaces the
    // status text.
    EXPECT_FALSE(form.close());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Trwa instalacja SQL Server - poczekaj na jej zakończenie."));
    // When the worker ends, its message becomes the status, and the window stays open with its
    // buttons back in their first state so that another attempt is possible.
    ASSERT_TRUE(WaitFor([&] { return !form.IsInstalling(); }));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Przerwano instalację."));
    EXPECT_EQ(form.StatusKind(), TSetupStatusKind::sskError);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.btnInstall->isEnabled());
    EXPECT_EQ(PlainCaption(form.btnClose->text()), QStringLiteral("Zamknij"));
    EXPECT_TRUE(started.load());
}

TEST_F(SqlServerSetupFormTest, TheRealInstallerAnswersUnavailableAndLateReportsAreDropped)
{
    {
        // No hook is set in this block, so the call reaches the real installer code, which answers
        // with an error. The window must show that answer and also keep it as ResultMessage.
        TfrmSqlServerSetup form;
        form.StartInstall();
        ASSERT_TRUE(WaitFor([&] { return !form.IsInstalling(); }));
        EXPECT_EQ(form.StatusKind(), TSetupStatusKind::sskError);
        EXPECT_TRUE(form.StatusText().contains(QStringLiteral("nie jest dostępna"))) << form.StatusText().toStdString();
        EXPECT_EQ(form.ResultMessage(), form.StatusText());
    }
    std::atomic<bool> finished{false};
    SqlServerInstallHook() = [&](const TSqlServerSetupOptions&, const TSqlServerSetupProgress& AProgress, const TSqlServerSetupCancelQuery&) {
        // The delay lets the form below be destroyed first, so the report after it comes from a
        // worker whose window is gone.
        QThread::msleep(100);
        AProgress(QStringLiteral("późno"), 50, true);
        TSqlServerSetupResult r;
        r.Success = true;
        // Set after the report was sent, so whoever sees the flag knows that the report is already
        // on its way.
        finished = true;
        return r;
    };
    {
        // The form leaves its scope right after the start, while the hook is still in its 100 ms
        // sleep.
        TfrmSqlServerSetup form;
        form.StartInstall();
    }
    // The hook writes to a local of this test by reference, so the test must not end before the
    // hook is through with it.
    ASSERT_TRUE(WaitFor([&] { return finished.load(); }));
    QTest::qWait(50); // the queued reports reach a released token and do nothing
}
