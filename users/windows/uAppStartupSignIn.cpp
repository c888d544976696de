/*
 * Runs the sign-in part of program start: the login dialog with its optional extras, the choice of
 * company, and a watch for the session being taken over before the main window appears. Login
 * builds the dialog's setup through LoginSetup, runs it, calls the signed-in hook and, on success,
 * starts the watch. The watch, the hooks and the scale listener are process-wide, so starting or
 * binding again replaces the earlier one. Repositories, connections and the session lock are held
 * as raw pointers and must outlive the callbacks that use them.
 */
#include "users/windows/uAppStartupSignIn.h"

#include "ui/uAppDesktop.h"
#include "db/uCompanyRepository.h"
#include "db/uLogger.h"
#include "db/uProgramParameters.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppScale.h"
#include "users/uMailSettings.h"
#include "users/uRememberedLogin.h"
#include "users/uTotp.h"
#include "users/uTwoFactorLogin.h"
#include "users/uUserRepository.h"
#include "users/uUserSessionLock.h"
#include "users/windows/uCompanySelectForm.h"
#include "users/windows/uPasswordReset.h"
#include "users/windows/uPasswordResetForm.h"
#include "users/windows/uTwoFactorLogin.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QTimer>

namespace {

// The one slot for the running watch, returned by reference so that starting and stopping can
// replace its content. Empty means nothing is being watched.
std::unique_ptr<TStartupTakeoverWatch>& StartupWatchRef()
{
    static std::unique_ptr<TStartupTakeoverWatch> watch;
    return watch;
}

// The address, not the value, identifies this file's scale listener when it is added and removed.
const int StartupScaleListenerKey = 0;

} // namespace

// --- Takeover watch --------------------------------------------------------------------------------

TStartupTakeoverWatch::TStartupTakeoverWatch(TUserSessionLock* ALock, const QString& AUserName)
    : FLock(ALock), FUserName(AUserName), FTimer(new QTimer(this))
{
    // The lock is asked every 2000 ms, that is every two seconds, as long as an event loop is
    // running.
    FTimer->setInterval(2000);
    connect(FTimer, &QTimer::timeout, this, [this] { Tick(); });
    FTimer->start();
}

TStartupTakeoverWatch::~TStartupTakeoverWatch() = default;

// Set from outside; while it is empty, Tick keeps checking until the watch is stopped or finds a
// takeover.
std::function<bool()>& TStartupTakeoverWatch::MainWindowVisible()
{
    static std::function<bool()> func;
    return func;
}

// When set, it replaces the built-in way of closing the program at the end of Check.
std::function<void()>& TStartupTakeoverWatch::TerminateProc()
{
    static std::function<void()> proc;
    return proc;
}

// Once the main window is visible the timer stops for good. Check does not depend on the timer, so
// a direct call still works afterwards.
void TStartupTakeoverWatch::Tick()
{
    if (MainWindowVisible() && MainWindowVisible()()) {
        FTimer->stop();
        return;
    }
    Check();
}

// Looks once for a takeover request and, if there is one, gives up the lock, tells the user and
// closes the program. Returns true just for the call that did so; later calls return false, as
// does a call without a lock or with no user on it.
bool TStartupTakeoverWatch::Check()
{
    if (FTakenOver || !FLock || FLock->UserId() == 0)
        return false;
    TUserSessionInfo info;
    bool requested = false;
    try {
        requested = FLock->TakeoverRequested(info);
    } catch (const Exception&) {
        requested = false; // a failed look counts as no request; the next tick asks again
    }
    if (!requested)
        return false;
    // Marked and stopped before the message is shown: events may run while it is open, and a
    // second tick must not start the same shutdown again.
    FTakenOver = true;
    FTimer->stop();
    try {
        // A failed release is logged and the shutdown goes on, since the session has been claimed
        // elsewhere either way.
        FLock->Release();
    } catch (const Exception& e) {
        LogErrorFmt(QStringLiteral("Nie udało się zwolnić blokady użytkownika %s: %s"), FUserName, e.Message());
    }
    // A name in RequestedBy means an administrator ended the session; a blank one means the same
    // user signed in on another computer.
    const bool byAdmin = !info.RequestedBy.trimmed().isEmpty();
    if (byAdmin)
        LogWarningFmt(QStringLiteral("Start programu przerwany - administrator %s wylogował użytkownika %s (komputer %s)."),
                      info.RequestedBy, FUserName, info.ComputerName);
    else
        LogWarningFmt(QStringLiteral("Start programu przerwany - użytkownik %s zalogował się w programie na komputerze %s."),
                      FUserName, info.ComputerName);
    // Each part brings its own leading space, so the result joins straight onto the sentence. With
    // computer PC2 and a start at 14:05 local time it is " na komputerze PC2 o 14:05"; with
    // neither known it stays empty and the sentence still reads well.
    QString place;
    if (!info.ComputerName.trimmed().isEmpty())
        place = QStringLiteral(" na komputerze ") + info.ComputerName;
    if (info.StartedAt > 0)
        place += QStringLiteral(" o ") + ToQDateTime(UtcToLocalDateTime(info.StartedAt)).toString(QStringLiteral("hh:mm"));
    ShowInformation(byAdmin ? Format(QStringLiteral("Administrator %s wylogował użytkownika %s z programu%s. Program zostanie "
                                                    "zamknięty."),
                                     info.RequestedBy, FUserName, place)
                            : Format(QStringLiteral("Użytkownik %s zalogował się w programie%s, więc ten program zostanie "
                                                    "zamknięty."),
                                     FUserName, place),
                    QStringLiteral("Sesja zakończona"));
    if (TerminateProc()) {
        TerminateProc()();
    } else {
        // A modal dialog runs its own event loop and its caller waits for it, so the visible ones
        // are rejected as well, letting the sign-in steps return.
        QCoreApplication::quit();
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (auto* dialog = qobject_cast<QDialog*>(*it); dialog && dialog->isModal() && dialog->isVisible())
                dialog->reject();
    }
    return true;
}

// --- Sign-in steps ---------------------------------------------------------------------------------

TSignedInHook& TAppStartupSignIn::SignedInHook()
{
    static TSignedInHook hook;
    return hook;
}

// A factory that is looked up when a reset starts, not when the login dialog is set up. While it
// is empty, TPasswordReset keeps its own sender.
std::function<std::shared_ptr<IMailSender>()>& TAppStartupSignIn::ResetMailSender()
{
    static std::function<std::shared_ptr<IMailSender>()> func;
    return func;
}

// Wraps the lock's login check for the dialog. Without a lock the result is an empty function.
TCheckUserFunc TAppStartupSignIn::UserCheck(TUserSessionLock* AUserLock)
{
    if (!AUserLock)
        return nullptr;
    return [AUserLock](const TUser& AUser, QString& AMessage) {
        bool allowed = false;
        try {
            allowed = AUserLock->CheckLogin(AUser, AMessage);
        } catch (...) {
            // Takes one wait cursor off and passes the error on to the dialog.
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        // Override cursors form a stack, so one restore would uncover the next: with two set, the
        // loop runs twice before the normal pointer is back.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return allowed;
    };
}

// Returns an empty function when the repository or connection is missing, which LoginSetup tests
// before calling it. The store is made when the form is configured and is tied to both the program
// key and the connection's scope.
TfrmLogin::TConfigureProc TAppStartupSignIn::RememberedLoginSetup(TUserRepository* AUsers, TDbConnection* AConnection,
                                                                   const QString& AProgramKey)
{
    if (!AUsers || !AConnection)
        return nullptr;
    return [AUsers, AConnection, AProgramKey](TfrmLogin* AForm) {
        const TRememberedLoginStore store = TRememberedLoginStore::Make(
            AProgramKey, TRememberedLoginStore::ScopeOf(AConnection),
            QStringLiteral("Software\\QEV Software\\ZapamietaneLogowanie"));
        TRememberedLoginSetup::Configure(AForm, AUsers, store, ThisComputerName());
    };
}

// The returned function builds a new TPasswordReset for each use. ALogin is passed by reference
// through to the reset window.
TResetPasswordFunc TAppStartupSignIn::PasswordResetFunc(TUserRepository* AUsers, TDbConnection* AConnection)
{
    if (!AUsers || !AConnection)
        return nullptr;
    return [AUsers, AConnection](QString& ALogin) {
        TPasswordReset reset(AUsers);
        reset.SetProgramTitle(AppTitle());
        if (ResetMailSender())
            reset.SetSender(ResetMailSender()());
        // Mail settings are looked up when the reset asks for them. The predicate limits the
        // search to companies this account may access, and holds its own copy of the user.
        reset.SetMailSettingsFunc([AConnection](const TUser& AUser, TMailSettings& ASettings, QString& AMessage) {
            TProgramParameters parameters(AConnection);
            return FindPasswordResetMailSettings(&parameters, [AUser](int ACompanyId) { return AUser.CanAccessCompany(ACompanyId); },
                                                 ASettings, AMessage);
        });
        return TfrmPasswordReset::Execute(&reset, ALogin);
    };
}

TfrmLogin::TConfigureProc TAppStartupSignIn::LoginSetup(TUserRepository* AUsers, TDbConnection* AConnection,
                                                        const QString& AProgramKey, TUserSessionLock* AUserLock,
                                                        bool AAdminCreated)
{
    TfrmLogin::TConfigureProc remembered;
    TResetPasswordFunc reset;
    TDbConnection* connection = nullptr;
    // On the first run, when the administrator account has just been created, these three stay
    // empty: no remembered login, no password reset and no two-factor step are attached to the
    // dialog.
    if (!AAdminCreated) {
        remembered = RememberedLoginSetup(AUsers, AConnection, AProgramKey);
        reset = PasswordResetFunc(AUsers, AConnection);
        connection = AConnection;
    }
    // Captures by value, because the lambda runs after this method has returned and its locals are
    // gone.
    return [AUserLock, reset, connection, AAdminCreated, remembered](TfrmLogin* AForm) {
        AForm->SetCheckUserFunc(UserCheck(AUserLock));
        AForm->SetResetPasswordFunc(reset);
        if (connection)
            TTwoFactorLogin::Configure(AForm, connection);
        if (AAdminCreated) {
            AForm->SetInitialLogin(QStringLiteral("Admin"));
            AForm->ShowStatus(Format(QStringLiteral("Pierwsze uruchomienie: utworzono konto administratora %s (hasło domyślne w "
                                                    "dokumentacji programu). Po zalogowaniu trzeba ustawić nowe hasło."),
                                     QStringLiteral("Admin")),
                              false);
        } else if (remembered) {
            remembered(AForm);
        }
    };
}

TLoginOutcome TAppStartupSignIn::LoginDialog(TUserRepository* AUsers, TDbConnection* AConnection, const QString& AProgramTitle,
                                             const QString& AProgramKey, TUserSessionLock* AUserLock, bool AAdminCreated,
                                             TUser& AUser)
{
    // Cleared first, so that data from an earlier sign-in does not survive a cancelled one.
    AUser = TUser();
    const TLoginOutcome outcome = TfrmLogin::Execute(AUsers, AUser, AProgramTitle,
                                                     LoginSetup(AUsers, AConnection, AProgramKey, AUserLock, AAdminCreated));
    // The hook sees the signed-in user before Login starts the takeover watch.
    if (outcome == loSuccess && SignedInHook())
        SignedInHook()(AUser);
    return outcome;
}

// Returns true on success alone. A lockout and a cancelled dialog both give false and differ just
// in the log entry, so the caller need not tell them apart.
bool TAppStartupSignIn::Login(TUserRepository* AUsers, TDbConnection* AConnection, const QString& AProgramTitle,
                              const QString& AProgramKey, TUserSessionLock* AUserLock, bool AAdminCreated, TUser& AUser)
{
    const TLoginOutcome outcome = LoginDialog(AUsers, AConnection, AProgramTitle, AProgramKey, AUserLock, AAdminCreated, AUser);
    if (outcome == loSuccess) {
        StartTakeoverWatch(AUserLock, AUser.DisplayName());
        return true;
    }
    if (outcome == loLocked)
        LogError(QStringLiteral("Program zamknięty po przekroczeniu dopuszczalnej liczby prób logowania."));
    else
        LogInfo(QStringLiteral("Program zamknięty - logowanie anulowane."));
    return false;
}

// Ends the previous watch first, so at most one runs. Without a lock no new one is started, and
// CheckTakeoverNow then returns false.
void TAppStartupSignIn::StartTakeoverWatch(TUserSessionLock* AUserLock, const QString& AUserName)
{
    StopTakeoverWatch();
    if (AUserLock)
        StartupWatchRef() = std::make_unique<TStartupTakeoverWatch>(AUserLock, AUserName);
}

void TAppStartupSignIn::StopTakeoverWatch()
{
    // Moving the watch out empties the slot before the destructor runs, so anything asking for the
    // watch meanwhile gets null instead of an object being destroyed.
    std::unique_ptr<TStartupTakeoverWatch> watch = std::move(StartupWatchRef());
    watch.reset();
}

bool TAppStartupSignIn::CheckTakeoverNow()
{
    return StartupWatchRef() ? StartupWatchRef()->Check() : false;
}

// The slot keeps ownership; the pointer is null without a watch and goes stale at the next start
// or stop.
TStartupTakeoverWatch* TAppStartupSignIn::TakeoverWatch()
{
    return StartupWatchRef().get();
}

void TAppStartupSignIn::BindWindowScale(TUserRepository* AUsers, const TUser& AUser)
{
    // Removed before the check below, so calling this again replaces the listener, and calling it
    // with no repository or with user id 0 just unbinds it.
    RemoveScaleListener(&StartupScaleListenerKey);
    if (!AUsers || AUser.Id == 0)
        return;
    // Copied, so the listener does not depend on the caller's TUser staying alive. The repository
    // is still captured as a pointer.
    const qint32 id = AUser.Id;
    const QString login = AUser.Login;
    AddScaleListener(&StartupScaleListenerKey, [AUsers, id, login] {
        const int scale = CurrentScale();
        try {
            AUsers->SetWindowScale(id, scale);
        } catch (const Exception& e) {
            // Signed out meanwhile (nobody may change it then) or the database is busy: the scale stays unsaved.
            LogWarningFmt(QStringLiteral("Nie zapisano wielkości okien użytkownika %s: %s"), login, e.Message());
            return;
        }
        LogInfoFmt(QStringLiteral("Użytkownik %s zmienił wielkość okien na %d%%."), login, scale);
    });
}

// Returns true with ACompany filled, or false with ACompany untouched when there is no repository
// or the dialog is not accepted.
bool TAppStartupSignIn::SelectCompany(TCompanyRepository* ACompanies, TCompany& ACompany, bool AAlwaysAsk,
                                      TCompanyRegistryLookupFunc ARegistryLookup, TCompanyFilterFunc ACompanyFilter)
{
    if (!ACompanies)
        return false;
    // The filter is used here first and moved into the dialog afterwards, so the list must be
    // complete before that call.
    TCompanyList candidates;
    for (const TCompany& c : ACompanies->GetCompanies())
        if (!ACompanyFilter || ACompanyFilter(c))
            candidates.push_back(c);
    TCompany chosen = ACompany;
    // A single candidate is taken without asking: of three companies with a filter that passes
    // one, that one is chosen. No candidates, several, or AAlwaysAsk open the dialog, which starts
    // from the caller's company.
    if (!AAlwaysAsk && candidates.size() == 1) {
        chosen = candidates.front();
    } else if (!TfrmCompanySelect::Execute(ACompanies, chosen, std::move(ARegistryLookup), std::move(ACompanyFilter))) {
        return false;
    }
    ACompany = chosen;
    LogInfo(QStringLiteral("Wybrano firmę ") + chosen.ShortName + QLatin1Char('.'));
    return true;
}
