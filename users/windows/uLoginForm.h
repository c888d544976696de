/*
 * Holds the state of one sign-in and the functions through which it acts: checking a password,
 * changing or resetting it, saving a scale, and remembering or forgetting a user. These function
 * members start empty and are filled by setters. Progress is kept as a stage and an outcome, which
 * start at lsCredentials and loPending. Execute and ExecuteChangePassword hand the outcome back to
 * their caller, while code that drives the window itself calls the Try methods and reads the same
 * state and controls through the accessors.
 */
#pragma once
// The sign-in window: login and password, then (when needed) a new password; three failed checks lock it
// and it closes itself after a countdown. It knows no database: the checks reach it as functions, bound
// to the user repository by UseRepository or installed by its caller before it is shown.

#include "ui/uAppCodeForm.h"
#include "users/uUserRepository.h"
#include "users/uUsers.h"

#include <functional>

// Forward declarations are enough because this header handles these classes only by pointer. Code
// that calls methods on the returned controls needs the matching Qt headers included as well.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The using enum line below puts these names into the enclosing scope of whatever includes this
// header, so a new value must not clash with TLoginStage or other names there; the lo and ls
// prefixes keep the two enums apart.
enum class TLoginOutcome { loPending, loSuccess, loCancelled, loLocked };
using enum TLoginOutcome;
// lsFinished does not tell how the sign-in ended; that is what TLoginOutcome adds with loSuccess,
// loCancelled or loLocked.
enum class TLoginStage { lsCredentials, lsChangePassword, lsFinished };
using enum TLoginStage;

using TAuthenticateFunc = std::function<TLoginResult(const QString& ALogin, const QString& APassword, TUser& AUser)>;
using TChangePasswordProc = std::function<void(qint32 AUserId, const QString& ANewPassword)>;
using TSaveScaleProc = std::function<void(qint32 AUserId, qint32 AScale)>;
using TCheckUserFunc = std::function<bool(const TUser& AUser, QString& AMessage)>;
using TRememberedAuthenticateFunc = std::function<TLoginResult(TUser& AUser)>;
using TRememberUserProc = std::function<void(const TUser& AUser)>;
using TResetPasswordFunc = std::function<bool(QString& ALogin)>;
using TForgetUserProc = std::function<void()>;

inline constexpr int LoginMaxAttempts = 3;
inline constexpr int LoginCloseSeconds = 5;
// Result of a window closed after the lock (as the abort button of a message box).
inline constexpr int LoginAbortResult = 3;

// Q_OBJECT makes this header an input for moc: a build that does not run moc on it fails at link
// time.
class TfrmLogin : public TAppCodeForm {
    Q_OBJECT
public:
    using TConfigureProc = std::function<void(TfrmLogin*)>;

    explicit TfrmLogin(QWidget* AOwner = nullptr);
    ~TfrmLogin() override;

    // Runs the window modally. ARepository may be null when the caller installs AuthenticateFunc itself.
    static TLoginOutcome Execute(TUserRepository* ARepository, TUser& AUser, const QString& AProgramTitle,
                                 const TConfigureProc& AConfigure);
    // AUser is const here, unlike in Execute, so the caller's record is not updated through it.
    // Read the user again if fields that depend on the password are needed afterwards.
    static TLoginOutcome ExecuteChangePassword(TUserRepository* ARepository, const TUser& AUser,
                                               const QString& AProgramTitle);
    // Tests and callers that drive the window themselves: called with the window right before it runs.
    static TConfigureProc& BeforeShowHook();

    // The repository comes as a raw pointer and is not owned. The functions bound to it must not
    // be called once it has been destroyed.
    void UseRepository(TUserRepository* ARepository);
    void ShowStatus(const QString& AText, bool AIsError);
    void SetRemembered(const QString& ALogin, const QString& ADisplayName);

    bool TryLogin();
    bool TryChangePassword();
    bool TryRememberedLogin();
    bool TryResetPassword();
    void ForgetRemembered();

    // Test the returned function before calling it: an empty std::function throws
    // std::bad_function_call. The reference points at the member, so a later call of the setter
    // changes what it refers to.
    const TAuthenticateFunc& AuthenticateFunc() const { return FAuthenticateFunc; }
    // Replaces whatever function was there, so one installed after UseRepository takes the place
    // of the one bound to the repository. The argument is taken by value and moved in, which
    // spares a second copy of the captured data.
    void SetAuthenticateFunc(TAuthenticateFunc AFunc) { FAuthenticateFunc = std::move(AFunc); }
    const TChangePasswordProc& ChangePasswordProc() const { return FChangePasswordProc; }
    void SetChangePasswordProc(TChangePasswordProc AProc) { FChangePasswordProc = std::move(AProc); }
    const TSaveScaleProc& SaveScaleProc() const { return FSaveScaleProc; }
    void SetSaveScaleProc(TSaveScaleProc AProc) { FSaveScaleProc = std::move(AProc); }
    const TCheckUserFunc& CheckUserFunc() const { return FCheckUserFunc; }
    void SetCheckUserFunc(TCheckUserFunc AFunc) { FCheckUserFunc = std::move(AFunc); }
    const TRememberedAuthenticateFunc& RememberedAuthenticateFunc() const { return FRememberedAuthenticateFunc; }
    void SetRememberedAuthenticateFunc(TRememberedAuthenticateFunc AFunc);
    const TRememberUserProc& RememberUserProc() const { return FRememberUserProc; }
    void SetRememberUserProc(TRememberUserProc AProc);
    const TForgetUserProc& ForgetUserProc() const { return FForgetUserProc; }
    void SetForgetUserProc(TForgetUserProc AProc) { FForgetUserProc = std::move(AProc); }
    const TResetPasswordFunc& ResetPasswordFunc() const { return FResetPasswordFunc; }
    void SetResetPasswordFunc(TResetPasswordFunc AFunc);

    QString RememberedName() const { return FRememberedName; }
    QString RememberedLogin() const { return FRememberedLogin; }
    bool UsedRemembered() const { return FUsedRemembered; }
    QPushButton* RememberedButton() const { return FRememberedButton; }
    QPushButton* ForgetButton() const { return FForgetButton; }
    QCheckBox* RememberCheck() const { return FRememberCheck; }
    TLayoutGroup* RememberedGroup() const { return FRememberedGroup; }
    QPushButton* ResetButton() const { return FResetButton; }
    TLayoutGroup* OptionsRow() const { return FOptionsRow; }
    QComboBox* ThemeCombo() const { return FThemeCombo; }
    QComboBox* ScaleCombo() const { return FScaleCombo; }
    QLineEdit* LoginEdit() const { return FLoginEdit; }
    QLineEdit* PasswordEdit() const { return FPasswordEdit; }
    QLineEdit* NewPasswordEdit() const { return FNewPasswordEdit; }
    QLineEdit* ConfirmEdit() const { return FConfirmEdit; }
    QPushButton* DefaultButton() const { return FOkButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    TLayoutGroup* CredentialsGroup() const { return FCredentialsGroup; }
    TLayoutGroup* ChangePasswordGroup() const { return FChangeGroup; }
    QTimer* CloseTimer() const { return FCloseTimer; }
    bool ScaleChosen() const { return FScaleChosen; }
    int FailedAttempts() const { return FFailedAttempts; }
    int RemainingAttempts() const;
    int CloseCountdown() const { return FCloseCountdown; }
    TLoginStage Stage() const { return FStage; }
    // loPending is the starting value, so read User() only after looking at this: until a user is
    // filled in, FUser is just a default-constructed record.
    TLoginOutcome Outcome() const { return FOutcome; }
    // Refers to the record inside the window; copy it if it has to outlive the form.
    const TUser& User() const { return FUser; }
    QString ProgramTitle() const { return FProgramTitle; }
    void SetProgramTitle(const QString& ATitle);
    QString InitialLogin() const;
    void SetInitialLogin(const QString& ALogin);
    bool ChangePasswordMode() const { return FChangePasswordMode; }
    void SetChangePasswordMode(bool AValue);
    bool StatusIsError() const { return FStatusIsError; }

    // QDialog's accept() and reject() both go through done(), so this override sees either way of
    // closing. LoginAbortResult is 3 and so cannot be mistaken for QDialog's Rejected (0) or
    // Accepted (1).
    void done(int AResult) override;
    QWidget* InitialFocus() override;
    void ApplyTheme() override;

private:
    void UpdateOptionalControls();
    void EnterChangePassword();
    void Finish(TLoginOutcome AOutcome);
    void StoreWindowScale();
    void RememberUser();
    void LockWindow();
    void CloseTick();
    void DefaultClicked();
    void ScaleSelected(int AIndex);
    void ThemeSelected(int AIndex);
    bool Focus(QWidget* AControl);

    // Empty until a setter or UseRepository fills it, as are the other function members; code that
    // calls one has to allow for that.
    TAuthenticateFunc FAuthenticateFunc;
    TChangePasswordProc FChangePasswordProc;
    TSaveScaleProc FSaveScaleProc;
    TCheckUserFunc FCheckUserFunc;
    bool FScaleChosen = false;
    bool FLoadingScale = false;
    int FFailedAttempts = 0;
    TLoginStage FStage = lsCredentials;
    TLoginOutcome FOutcome = loPending;
    TUser FUser;
    bool FStatusIsError = false;
    int FCloseCountdown = 0;
    bool FChangePasswordMode = false;
    TRememberedAuthenticateFunc FRememberedAuthenticateFunc;
    TRememberUserProc FRememberUserProc;
    TForgetUserProc FForgetUserProc;
    QString FRememberedLogin;
    QString FRememberedName;
    bool FUsedRemembered = false;
    // The control pointers start as null, so a member whose control has not been created can be
    // told apart from one that has.
    TLayoutGroup* FRememberedGroup = nullptr;
    QPushButton* FRememberedButton = nullptr;
    QPushButton* FForgetButton = nullptr;
    QCheckBox* FRememberCheck = nullptr;
    TResetPasswordFunc FResetPasswordFunc;
    TLayoutGroup* FOptionsRow = nullptr;
    QPushButton* FResetButton = nullptr;
    QComboBox* FThemeCombo = nullptr;
    QComboBox* FScaleCombo = nullptr;
    bool FLoadingTheme = false;
    QString FProgramTitle;
    TLayoutGroup* FCredentialsGroup = nullptr;
    TLayoutGroup* FChangeGroup = nullptr;
    QLabel* FChangeInfo = nullptr;
    QLineEdit* FLoginEdit = nullptr;
    QLineEdit* FPasswordEdit = nullptr;
    QLineEdit* FNewPasswordEdit = nullptr;
    QLineEdit* FConfirmEdit = nullptr;
    QPushButton* FOkButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QTimer* FCloseTimer = nullptr;
};
