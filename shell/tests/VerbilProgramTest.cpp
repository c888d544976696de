// The running program: the real start-up on a new SQLite database, the main window's message loop, and
// what the user reaches from the ribbon and the file menu: the close question with the backup before
// closing, the automatic backup at close, the users tab with its companies and logged-in users, the
// build's version, and the ends that never ask (restart, idle close).

#include "ShellTestSupport.h"
#include "db/backup/uDbAutoBackup.h"
#include "db/uCompanyRepository.h"
#include "db/windows/uDbAutoBackupForm.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/FakeClock.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uVerbilMainForm.h"
#include "shell/uVerbilSignIn.h"
#include "ui/uAppDesktop.h"
#include "ui/uAppExitGuard.h"
#include "ui/uAppMdi.h"
#include "users/uUserRepository.h"
#include "users/windows/uAppStartupSignIn.h"
#include "users/windows/uCompanySelectForm.h"
#include "users/windows/uLoginForm.h"
#include "users/windows/uUserSessionsForm.h"
#include "users/windows/ufrmUsers.h"
#include "platform/testing/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QString CloseTitle = QStringLiteral("Zamykanie programu");

class VerbilProgramTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Dialogs.append(AOptions);
            return Answer ? Answer(AOptions) : mrCancel;
        });
        RegisterVerbilSignIn();
        RegisterVerbilAutoBackup();
        Session.ConfigFileName = WriteConfig(SqliteParams());
        // First start: the administrator signs in with the initial password, sets a new one and adds a company.
        TfrmLogin::BeforeShowHook() = [](TfrmLogin* AForm) {
            AForm->PasswordEdit()->setText(AdminInitialPassword());
            AForm->TryLogin();
            AForm->NewPasswordEdit()->setText(QStringLiteral("Nowe#Haslo2026"));
            AForm->ConfirmEdit()->setText(QStringLiteral("Nowe#Haslo2026"));
            AForm->TryChangePassword();
        };
        TfrmCompanySelect::BeforeShowHook() = [this](TfrmCompanySelect* AForm) {
            AForm->SetEditCompany([this](TCompany& ACompany) {
                ACompany.ShortName = QStringLiteral("Alfa sp. z o.o.");
                ACompany.Name = QStringLiteral("Alfa spółka z ograniczoną odpowiedzialnością");
                ACompany.Nip = QStringLiteral("5260250274");
                Session.Companies->Save(ACompany);
                return true;
            });
            AForm->AddCompany();
            AForm->ConfirmSelection();
            QTimer::singleShot(0, AForm, [AForm] { AForm->accept(); });
        };
    }
    void TearDown() override
    {
        CloseSession(Session);
        TfrmLogin::BeforeShowHook() = nullptr;
        TfrmCompanySelect::BeforeShowHook() = nullptr;
        TStartupTakeoverWatch::MainWindowVisible() = nullptr;
        TAppStartupSignIn::SignedInHook() = nullptr;
        TDbAutoBackupUI::WindowHook() = nullptr;
        TAppExitGuard::SetCloseOptionProvider(nullptr);
        TAppExitGuard::SetCountdown(nullptr);
        TUserRegistry::SetFilePath(TestRegistryFilePath());
        ShellTest::TearDown();
    }

    // Runs the program; AScript runs once inside the message loop when the main window is up. A stuck
    // run is ended after a minute so that a failure never hangs the tests.
    bool Run(const std::function<void(TfrmVerbilMain*)>& AScript)
    {
        bool started = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* main = qobject_cast<TfrmVerbilMain*>(AppMainForm());
            if (started || !main || !main->isVisible() || QApplication::activeModalWidget())
                return;
            started = true;
            AScript(main);
        });
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&guard] {
            ADD_FAILURE() << "the program did not close";
            guard.setInterval(1000);
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
            else if (QWidget* main = AppMainForm()) TAppExitGuard::CloseWithoutQuestion(main);
        });
        poll.start();
        guard.start(60000);
        return RunProgram(Session);
    }

    static void FileMenu(TfrmVerbilMain* AMain, const QString& AText)
    {
        for (QAction* a : AMain->Ribbon()->FileButton()->menu()->actions())
            if (a->text() == AText) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no file menu item " << AText.toStdString();
    }

    static QToolButton* RibbonButton(TfrmVerbilMain* AMain, QAction* AAction)
    {
        for (QToolButton* b : AMain->Ribbon()->findChildren<QToolButton*>())
            if (b->defaultAction() == AAction) return b;
        return nullptr;
    }

    QList<TAppDialogOptions> CloseQuestions() const
    {
        QList<TAppDialogOptions> result;
        for (const TAppDialogOptions& o : Dialogs)
            if (o.Title == CloseTitle) result.append(o);
        return result;
    }

    QStringList AutoBackups() const
    {
        QStringList files;
        QDirIterator it(Temp.Path(), {QStringLiteral("*_auto.zip")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
        return files;
    }

    TVerbilSession Session;
    std::function<int(const TAppDialogOptions&)> Answer;
};

// A tour of the running program. The backup reminder is postponed; the first close question (a backup is
// due, so no option) is refused; after a backup made today the question offers the backup before
// closing, which is cancelled once and then taken: the program closes after a second backup.
TEST_F(VerbilProgramTest, TourThroughRibbonAndFileMenuUpToTheBackupBeforeClosing)
{
    int closeAnswer = mrNo;
    Answer = [&](const TAppDialogOptions& AOptions) {
        if (AOptions.Title == CloseTitle) return closeAnswer;
        return mrNo; // the backup reminder: "Później"
    };
    QString version, title, sessionsWindow;
    bool firmyColumn = false, sessionsShown = false, stayedOpen = false, optionCancelled = false;
    ASSERT_TRUE(Run([&](TfrmVerbilMain* main) {
        EXPECT_TRUE(TAppExitGuard::GuardOf(main)) << "the exit guard watches the main window";
        version = main->StatusPanelLabels().at(2)->text();
        title = main->windowTitle();

        FileMenu(main, QStringLiteral("Zakończ"));
        stayedOpen = main->isVisible();

        // A backup made earlier today: the automatic one is no longer due, the question offers one.
        TDbAutoBackupResult earlier = TDbAutoBackup::Run(Session.ConnectionParams, LoadAutoBackupSettings(*Session.Parameters), nullptr);
        EXPECT_TRUE(earlier.Success) << earlier.Message.toStdString();
        closeAnswer = mrCancel;
        FileMenu(main, QStringLiteral("Zakończ"));
        optionCancelled = main->isVisible();

        QToolButton* users = RibbonButton(main, main->UsersButton());
        ASSERT_TRUE(users);
        users->click();
        auto* form = qobject_cast<TfrmUsers*>(TAppMdi::FindWindow(QStringLiteral("Uzytkownicy")));
        ASSERT_TRUE(form) << "the users window is the tab \"Uzytkownicy\"";
        EXPECT_TRUE(TAppMdi::IsTab(form));
        firmyColumn = form->CompaniesColumn()->Visible() && form->CompaniesColumn()->Caption() == QStringLiteral("Firmy");
        // No group box and columns fitted: neither the drag bar nor a horizontal scroll bar.
        EXPECT_FALSE(form->View()->GroupByBox()->isVisible());
        QTableView* table = form->View()->findChild<QTableView*>();
        ASSERT_TRUE(table);
        EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
        ASSERT_TRUE(form->SessionsButton()->isVisibleTo(form));
        EXPECT_TRUE(form->SessionsButton()->isEnabled());
        QTimer::singleShot(50, [&] {
            if (auto* s = qobject_cast<TfrmUserSessions*>(QApplication::activeModalWidget())) {
                sessionsShown = true;
                sessionsWindow = s->windowTitle();
                EXPECT_FALSE(s->Sessions().isEmpty());
                s->reject();
            }
        });
        form->SessionsButton()->click();

        QTest::qWait(1100); // the backup file names differ by the second
        closeAnswer = mrYes; // "Utwórz kopię bazy i zamknij"
        FileMenu(main, QStringLiteral("Zakończ"));
    }));

    EXPECT_TRUE(version.startsWith(QStringLiteral("Wersja ") + QStringLiteral(ARDENO_VERSION))) << version.toStdString();
    EXPECT_EQ(title, QStringLiteral("Ardeno - Alfa sp. z o.o. - Administrator (Admin)")) << title.toStdString();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(optionCancelled);
    EXPECT_TRUE(firmyColumn);
    EXPECT_TRUE(sessionsShown);
    EXPECT_FALSE(sessionsWindow.isEmpty());

    const QList<TAppDialogOptions> questions = CloseQuestions();
    ASSERT_EQ(questions.size(), 3);
    for (const TAppDialogOptions& q : questions) EXPECT_EQ(q.Message, QStringLiteral("Zamknąć program Ardeno?"));
    EXPECT_EQ(questions[0].Captions[static_cast<size_t>(TAppDialogButton::dbYes)], QStringLiteral("Zamknij"));
    for (int i : {1, 2}) {
        EXPECT_EQ(questions[i].Captions[static_cast<size_t>(TAppDialogButton::dbYes)], QStringLiteral("Utwórz kopię bazy i zamknij"));
        EXPECT_EQ(questions[i].Captions[static_cast<size_t>(TAppDialogButton::dbNo)], QStringLiteral("Zamknij"));
        EXPECT_EQ(questions[i].DefaultButton, TAppDialogButton::dbNo);
    }
    EXPECT_TRUE(LogText().contains(QStringLiteral("Przypomnienie o kopii bazy danych - kopia odłożona.")));
    EXPECT_EQ(AutoBackups().size(), 2) << AutoBackups().join(u' ').toStdString();
    // "Alfa sp. z o.o." closes its own sentences.
    EXPECT_FALSE(LogText().contains(QStringLiteral("o.o.."))) << LogText().toStdString();
    EXPECT_FALSE(AppMainForm());
}

// Answering "Zamknij" while a backup is due: the automatic backup runs at close, for real.
TEST_F(VerbilProgramTest, AutomaticBackupRunsAtCloseWhenDue)
{
    Answer = [](const TAppDialogOptions& AOptions) { return AOptions.Title == CloseTitle ? mrYes : mrNo; };
    ASSERT_TRUE(Run([&](TfrmVerbilMain* main) { FileMenu(main, QStringLiteral("Zakończ")); }));
    ASSERT_EQ(CloseQuestions().size(), 1);
    EXPECT_EQ(AutoBackups().size(), 1);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Wykonano kopię bazy danych: "))) << LogText().toStdString();
}

// A restart and the close after idle time never ask; the restart also skips the backup at close.
TEST_F(VerbilProgramTest, RestartAndIdleCloseSkipTheQuestion)
{
    Answer = [](const TAppDialogOptions&) { return mrNo; };
    int backups = 0;
    TDbAutoBackupUI::WindowHook() = [&](const TDbConnectionParams&, const TDbAutoBackupSettings&) {
        ++backups;
        TDbAutoBackupResult r;
        r.Success = true;
        r.Message = QStringLiteral("Wykonano kopię bazy danych: test.zip.");
        return r;
    };
    ASSERT_TRUE(Run([](TfrmVerbilMain* main) { main->FRestartProgram(); }));
    EXPECT_TRUE(RestartRequested());
    EXPECT_TRUE(CloseQuestions().isEmpty());
    EXPECT_EQ(backups, 0);
    CloseSession(Session);
    Session.ConfigFileName = WriteConfig(SqliteParams());

    // Idle: one minute without work, the countdown runs out, the window closes by itself.
    TAppExitGuard::SetIdleMinutes(1);
    TAppExitGuard::SetCountdown([](int AMinutes, int ASeconds) { return AMinutes == 1 && ASeconds == 60; });
    TfrmLogin::BeforeShowHook() = [](TfrmLogin* AForm) {
        AForm->LoginEdit()->setText(QStringLiteral("Admin"));
        AForm->PasswordEdit()->setText(QStringLiteral("Nowe#Haslo2026"));
        AForm->TryLogin();
    };
    TfrmCompanySelect::BeforeShowHook() = [](TfrmCompanySelect* AForm) {
        AForm->ConfirmSelection();
        QTimer::singleShot(0, AForm, [AForm] { AForm->accept(); });
    };
    std::unique_ptr<TFakeClock> clock;
    ASSERT_TRUE(Run([&](TfrmVerbilMain* main) {
        clock = std::make_unique<TFakeClock>();
        TAppExitGuard::Activity();
        clock->AdvanceSeconds(59);
        EXPECT_FALSE(TAppExitGuard::CheckIdle(main));
        clock->AdvanceSeconds(1);
        EXPECT_TRUE(TAppExitGuard::CheckIdle(main));
    }));
    clock.reset();
    EXPECT_TRUE(CloseQuestions().isEmpty());
    EXPECT_EQ(backups, 1) << "the backup at close still runs after an idle close";
}

// Three wrong passwords at start-up: the window locks, closes after its countdown, and the log gets one
// line about the lock (besides the failed attempts).
TEST_F(VerbilProgramTest, LockedSignInLogsOneLine)
{
    TfrmLogin::BeforeShowHook() = [](TfrmLogin* AForm) {
        for (int i = 0; i < 3; ++i) {
            AForm->PasswordEdit()->setText(QStringLiteral("zle"));
            AForm->TryLogin();
        }
        AForm->CloseTimer()->setInterval(5);
    };
    EXPECT_FALSE(StartProgram(Session));
    int lockLines = 0, attempts = 0;
    for (const QString& line : LogText().split(QStringLiteral("\r\n"))) {
        if (line.contains(QStringLiteral("dopuszczaln"))) ++lockLines;
        if (line.contains(QStringLiteral("Nieudane logowanie"))) ++attempts;
    }
    EXPECT_EQ(lockLines, 1) << LogText().toStdString();
    EXPECT_EQ(attempts, 3);
}

} // namespace
