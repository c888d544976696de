/*
 * Connects the start-up steps and the module hooks to the real sign-in and backup windows by
 * storing functions in shared tables; nothing is opened at registration. When the steps run, they
 * all work on the TVerbilSession handed to them: OpenUserLock puts a lock there, Login passes it
 * on and sets the session user, and ReleaseConnections gives up the lock before closing the
 * connections. The lock has to be opened before Login, which otherwise gets a null one.
 */
#include "shell/uVerbilSignIn.h"

#include "db/uCompanyRepository.h"
#include "db/uDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uLogger.h"
#include "db/windows/uDbAutoBackupForm.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilMainForm.h"
#include "ui/uAppDialogs.h"
#include "users/uUserRepository.h"
#include "users/uUserSessionLock.h"
#include "users/windows/uAppStartupSignIn.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace {

// The lock of the one session per user. On SQL Server it is held on a second connection, so that the
// application lock lives as long as the program and not as long as a transaction of the first one.
void VerbilSignInOpenUserLock(TVerbilSession& ASession)
{
    // An existing lock is kept, so a repeated call neither replaces it nor connects again.
    if (!ASession.Database || !ASession.Database->IsConnected() || ASession.UserLock)
        return;
    try {
        TDbConnection* connection = &ASession.Database->UniConnection();
        // SQL Server Compact and other engines keep the lock on the session's own connection.
        if (IsSqlServer(*connection) && !IsSqlServerCompact(*connection)) {
            if (!ASession.StationDatabase)
                ASession.StationDatabase = std::make_shared<TdmDatabase>();
            // This throw ends in the catch below, so a failed second connection costs the lock and
            // not the sign-in.
            if (!ASession.StationDatabase->IsConnected() && !ASession.StationDatabase->Connect(ASession.ConnectionParams))
                throw Exception(QStringLiteral("brak drugiego połączenia z bazą danych"));
            connection = &ASession.StationDatabase->UniConnection();
        }
        auto lock = std::make_shared<TUserSessionLock>(connection, VerbilProgramKey);
        lock->SetConfirmTakeoverFunc([](const QString& AQuestion) {
            return Confirm(AQuestion, QStringLiteral("Użytkownik jest już zalogowany"), true,
                           QStringLiteral("Wyloguj tamtą sesję"));
        });
        lock->SetWaitProc([] { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); });
        ASession.UserLock = std::move(lock);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Nie udało się przygotować blokady zalogowanego użytkownika (praca bez niej): ")
                 + QString::fromUtf8(e.what()));
        // Login then receives a null lock and goes on without the one-session rule.
        ASession.UserLock.reset();
    }
}

void VerbilSignInRelease(TVerbilSession& ASession)
{
    // The order matters: the watch stops first, then the lock is released while its connection is
    // still open, and only then are both databases disconnected.
    TAppStartupSignIn::StopTakeoverWatch();
    if (ASession.UserLock) {
        try {
            // A failed release is logged and not passed on, so that the connections are closed all
            // the same.
            ASession.UserLock->Release();
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Nie udało się zwolnić blokady zalogowanego użytkownika: ") + QString::fromUtf8(e.what()));
        }
    }
    if (ASession.StationDatabase)
        ASession.StationDatabase->Disconnect();
    if (ASession.Database)
        ASession.Database->Disconnect();
    LogInfo(QStringLiteral("Zamknięto połączenia z bazą danych (odtworzenie bazy z kopii)."));
}

bool VerbilMainWindowVisible()
{
    // A main form that exists but is hidden does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmVerbilMain*>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace

void RegisterVerbilSignIn()
{
    TVerbilStartupSteps& steps = VerbilStartupSteps();
    steps.OpenUserLock = &VerbilSignInOpenUserLock;
    steps.Login = [](TVerbilSession& ASession, bool AAdminCreated, TUser& AUser) {
        // Without a user repository or a database no login window is shown and the step reports a
        // refusal.
        if (!ASession.Users || !ASession.Database)
            return false;
        const bool signedIn = TAppStartupSignIn::Login(ASession.Users.get(), &ASession.Database->UniConnection(), VerbilProgramTitle,
                                                       VerbilRegistryKey, ASession.UserLock.get(), AAdminCreated, AUser);
        // Every repository asks this session user, as stored at each call, for the rights.
        SetAppUser(signedIn ? &ASession.Database->UniConnection() : nullptr, AUser);
        return signedIn;
    };
    steps.BindWindowScale = [](TVerbilSession& ASession) {
        // Before anyone is signed in a null repository is passed, so the scale is not tied to a
        // user's stored settings.
        TAppStartupSignIn::BindWindowScale(SessionSignedIn(ASession) ? ASession.Users.get() : nullptr, ASession.User);
    };
    steps.SelectCompany = [](TCompanyRepository& ACompanies, TCompany& ACompany, bool AAlwaysAsk,
                             const std::function<bool(const TCompany&)>& AFilter) {
        return TAppStartupSignIn::SelectCompany(&ACompanies, ACompany, AAlwaysAsk, nullptr, AFilter);
    };
    // The session user reads through the connection given at login, so it is dropped here together
    // with the window scale.
    steps.Detach = [](TVerbilSession&) {
        TAppStartupSignIn::BindWindowScale(nullptr, TUser());
        SetSessionUser(nullptr);
    };
    steps.ReleaseConnections = &VerbilSignInRelease;
    steps.StopTakeoverWatch = [] { TAppStartupSignIn::StopTakeoverWatch(); };
    TStartupTakeoverWatch::MainWindowVisible() = &VerbilMainWindowVisible;
}

void RegisterVerbilAutoBackup()
{
    TVerbilModuleHooks& hooks = VerbilModules();
    // The hooks capture nothing: connection parameters and settings come from the session at the
    // moment of the call.
    hooks.RemindDatabaseBackup = [](const TVerbilSession& ASession) {
        TDbAutoBackupUI::Remind(ASession.ConnectionParams, ASession.Parameters.get());
    };
    hooks.RunAutoBackupAtClose = [](const TVerbilSession& ASession, bool AIsAdmin) {
        TDbAutoBackupUI::RunAtClose(ASession.ConnectionParams, ASession.Parameters.get(), AIsAdmin);
    };
}
