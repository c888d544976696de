#pragma once
// The sign-in steps of a program run that need windows: the login window with the checks the start-up
// installs into it (one session per user, two-factor step, remembered login, password reset), the watch that
// notices a takeover from another computer while the program is still starting, the window scale of the
// user and the company choice. The start-up driver of the shell calls them through its step hooks.

#include "db/uCompany.h"
#include "db/windows/uCompanyForm.h"
#include "users/uUsers.h"
#include "users/windows/uLoginForm.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class TCompanyRepository;
class TDbConnection;
class TUserRepository;
class TUserSessionLock;
class TfrmLogin;

// Called after a successful sign-in with the user (the program-wide login and administrator flag).
using TSignedInHook = std::function<void(const TUser& AUser)>;

class TStartupTakeoverWatch : public QObject {
    Q_OBJECT
public:
    TStartupTakeoverWatch(TUserSessionLock* ALock, const QString& AUserName);
    ~TStartupTakeoverWatch() override;
    bool Check();
    QTimer* Timer() const { return FTimer; }
    bool TakenOver() const { return FTakenOver; }

    // Whether the main window is up (the watch then stops for good); set by the shell.
    static std::function<bool()>& MainWindowVisible();
    // Ends the start-up after a takeover; by default the application quits and modal windows are cancelled.
    static std::function<void()>& TerminateProc();

private:
    void Tick();

    TUserSessionLock* FLock;
    QString FUserName;
    QTimer* FTimer;
    bool FTakenOver = false;
};

class TAppStartupSignIn {
public:
    static TCheckUserFunc UserCheck(TUserSessionLock* AUserLock);
    static TfrmLogin::TConfigureProc RememberedLoginSetup(TUserRepository* AUsers, TDbConnection* AConnection,
                                                          const QString& AProgramKey);
    static TResetPasswordFunc PasswordResetFunc(TUserRepository* AUsers, TDbConnection* AConnection);
    static TfrmLogin::TConfigureProc LoginSetup(TUserRepository* AUsers, TDbConnection* AConnection,
                                                const QString& AProgramKey, TUserSessionLock* AUserLock, bool AAdminCreated);
    static TLoginOutcome LoginDialog(TUserRepository* AUsers, TDbConnection* AConnection, const QString& AProgramTitle,
                                     const QString& AProgramKey, TUserSessionLock* AUserLock, bool AAdminCreated,
                                     TUser& AUser);
    static bool Login(TUserRepository* AUsers, TDbConnection* AConnection, const QString& AProgramTitle,
                      const QString& AProgramKey, TUserSessionLock* AUserLock, bool AAdminCreated, TUser& AUser);

    static void StartTakeoverWatch(TUserSessionLock* AUserLock, const QString& AUserName);
    static void StopTakeoverWatch();
    static bool CheckTakeoverNow();
    static TStartupTakeoverWatch* TakeoverWatch();

    // The user's window scale follows his changes; without a repository or user the hook is removed.
    static void BindWindowScale(TUserRepository* AUsers, const TUser& AUser);
    static bool SelectCompany(TCompanyRepository* ACompanies, TCompany& ACompany, bool AAlwaysAsk,
                              TCompanyRegistryLookupFunc ARegistryLookup, TCompanyFilterFunc ACompanyFilter);

    static TSignedInHook& SignedInHook();
    // The mail sender of the password reset (tests put a fake here); empty: the SMTP sender.
    static std::function<std::shared_ptr<class IMailSender>()>& ResetMailSender();
};
