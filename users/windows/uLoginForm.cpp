/*
 * Runs the sign-in window as a small state machine: it starts at the credentials, may pass through
 * a forced or requested password change, and ends finished. The actual checks and saves are
 * functions put in from outside, by UseRepository or by the configure procedure, and the window
 * turns their results and exceptions into status texts and log lines. Password and remembered
 * sign-in both pass the additional user check before FUser is set, and lead to EnterChangePassword
 * or Finish. Too many failed passwords lock the window, which then counts down and closes itself.
 * FStage decides which action is accepted, while FOutcome is what Execute reports to the caller.
 */
#include "users/windows/uLoginForm.h"

#include "ui/uAppDesktop.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppWindowState.h"
#include "db/uLogger.h"
#include "users/uAppUser.h"
#include "platform/rtl/Format.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// Reason text for the log; the user is shown LoginResultMessage instead. Results not listed give
// an empty text.
QString LoginFailureReason(TLoginResult AResult)
{
    switch (AResult) {
    case lrUnknownUser: return QStringLiteral("nieznany login");
    case lrWrongPassword: return QStringLiteral("błędne hasło");
    case lrInactive: return QStringLiteral("konto nieaktywne");
    default: return QString();
    }
}

// A locked window grows with its longer status line instead of squeezing its fields.
class TLoginGrowWatch : public QObject {
public:
    explicit TLoginGrowWatch(QWidget* AForm) : QObject(AForm), FForm(AForm) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // A layout request arrives before the new layout is in effect, so the size is checked once
        // control returns to the event loop. The timer has this object as context and is dropped
        // if the window is destroyed first.
        if (AWatched == FForm && AEvent->type() == QEvent::LayoutRequest)
            QTimer::singleShot(0, this, [this] { Grow(); });
        // The event is only observed; returning true would keep the window from processing its own
        // layout request.
        return false;
    }

private:
    void Grow()
    {
        QLayout* box = FForm->layout();
        if (!FForm->isVisible() || !box)
            return;
        // The larger of minimum and preferred height is taken, so wrapped text gets its full room.
        const int needed = std::max(box->totalMinimumSize().height(), box->totalSizeHint().height());
        if (needed > FForm->height()) {
            QScreen* screen = FForm->screen();
            // Height left for the content after the title bar and frame. With 1040 available, a
            // frame height of 411 and a content height of 372, the frame takes 39 and room is
            // 1001: a needed height of 400 is used as it is, 1100 is cut to 1001.
            const int room = screen ? screen->availableGeometry().height() - (FForm->frameGeometry().height() - FForm->height()) : needed;
            // The fixed size set in the constructor also set a maximum height, which would stop
            // the resize below.
            FForm->setMaximumHeight(QWIDGETSIZE_MAX);
            FForm->resize(FForm->width(), std::min(needed, room));
        }
        TAppWindowState::KeepOnScreen(FForm);
    }

    QWidget* FForm;
};

} // namespace

TfrmLogin::TfrmLogin(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("QEV Software"), QStringLiteral("Zaloguj się do programu"))
{
    ShowProgramHeader(this);
    EnsureAppTheme();
    setObjectName(QStringLiteral("frmLogin"));

    FCredentialsGroup = AddGroup(Body(), QStringLiteral("Logowanie"));
    FRememberedGroup = AddPanel(FCredentialsGroup, TLayoutDirection::Horizontal);
    FRememberedButton = AddButton(FRememberedGroup, QStringLiteral("Zaloguj jako …"), TAppIcon::aiLogin,
                                  [this] { TryRememberedLogin(); }, 200);
    FRememberedButton->setFixedHeight(32);
    // The focus goes to the first field still to be filled, since the remembered button that may
    // have held it has just been hidden.
    FForgetButton = AddButton(FRememberedGroup, QStringLiteral("Zapomnij"), TAppIcon::aiDelete, [this] {
        ForgetRemembered();
        ShowStatus(QStringLiteral("Usunięto zapamiętane logowanie z tego komputera."), false);
        Focus(FLoginEdit->text().trimmed().isEmpty() ? FLoginEdit : FPasswordEdit);
    }, 110);
    FForgetButton->setFixedHeight(32);
    FForgetButton->setToolTip(QStringLiteral("Usuń zapamiętane logowanie z tego komputera"));

    FLoginEdit = AddText(FCredentialsGroup, QStringLiteral("Login:"), 50);
    FPasswordEdit = AddText(FCredentialsGroup, QStringLiteral("Hasło:"));
    FPasswordEdit->setEchoMode(QLineEdit::Password);

    FOptionsRow = AddPanel(FCredentialsGroup, TLayoutDirection::Horizontal);
    FRememberCheck = new QCheckBox(QStringLiteral("Zapamiętaj mnie na tym komputerze"), this);
    FRememberCheck->setToolTip(QStringLiteral(
        "Następne logowanie na tym komputerze bez hasła (przycisk „Zaloguj jako …”); ważne 30 dni od ostatniego "
        "użycia, do zmiany hasła albo „Zapomnij”. Nie zaznaczaj na komputerze używanym przez inne osoby."));
    AddItem(FOptionsRow, FRememberCheck, QString(), TLayoutAlign::Left);
    FResetButton = new QPushButton(QStringLiteral("Nie pamiętam hasła"), this);
    FResetButton->setFlat(true);
    // In a dialog an auto-default button takes over Enter when it gets the focus; this one must
    // not start a reset in place of the sign-in.
    FResetButton->setAutoDefault(false);
    FResetButton->setFixedSize(150, 26);
    FResetButton->setToolTip(QStringLiteral("Nowe hasło kodem wysłanym na adres e-mail użytkownika"));
    connect(FResetButton, &QPushButton::clicked, this, [this] { TryResetPassword(); });
    AddItem(FOptionsRow, FResetButton, QString(), TLayoutAlign::Right);

    TLayoutGroup* look = AddPanel(FCredentialsGroup, TLayoutDirection::Horizontal);
    FScaleCombo = new QComboBox(this);
    FScaleCombo->setToolTip(QStringLiteral("Wielkość okien programu - zapamiętana przy użytkowniku"));
    AddItem(look, FScaleCombo, QStringLiteral("Wielkość okien:"), TLayoutAlign::Left);
    FThemeCombo = new QComboBox(this);
    FThemeCombo->setFixedWidth(130);
    FThemeCombo->setToolTip(QStringLiteral("Wygląd programu: jak w Windows, jasny lub ciemny - zapamiętany na tym komputerze"));
    AddItem(look, FThemeCombo, QStringLiteral("Wygląd:"), TLayoutAlign::Left);
    setTabOrder(FScaleCombo, FThemeCombo);

    FChangeGroup = AddGroup(Body(), QStringLiteral("Zmiana hasła"));
    FChangeInfo = AddLabel(FChangeGroup, QString(), true);
    FNewPasswordEdit = AddText(FChangeGroup, QStringLiteral("Nowe hasło:"));
    FNewPasswordEdit->setEchoMode(QLineEdit::Password);
    FConfirmEdit = AddText(FChangeGroup, QStringLiteral("Powtórz hasło:"));
    FConfirmEdit->setEchoMode(QLineEdit::Password);
    // Hidden until EnterChangePassword swaps it with the credentials.
    FChangeGroup->setVisible(false);

    StatusLabel()->setWordWrap(true);
    FOkButton = AddFooterButton(QStringLiteral("Zaloguj"), TAppIcon::aiLogin, [this] { DefaultClicked(); });
    FOkButton->setDefault(true);
    // LockWindow later replaces this connection, so that closing a locked window returns the abort
    // result.
    FCancelButton = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, [this] { reject(); });

    FCloseTimer = new QTimer(this);
    FCloseTimer->setInterval(1000);
    connect(FCloseTimer, &QTimer::timeout, this, [this] { CloseTick(); });

    SetProgramTitle(AppTitle());
    ShowStatus(QString(), false);

    InitAppScale();
    QStringList scales;
    FillScaleList(scales);
    FLoadingScale = true;
    FScaleCombo->addItems(scales);
    FScaleCombo->setCurrentIndex(ScaleIndexOf(CurrentScale()));
    FLoadingScale = false;
    // Connected after the list has been filled and the current scale selected, so that this
    // initial selection is not taken for a choice by the user.
    connect(FScaleCombo, &QComboBox::currentIndexChanged, this, [this](int AIndex) { ScaleSelected(AIndex); });

    QStringList themes;
    FillThemeModeList(themes);
    FLoadingTheme = true;
    FThemeCombo->addItems(themes);
    FThemeCombo->setCurrentIndex(static_cast<int>(ThemeMode()));
    FLoadingTheme = false;
    connect(FThemeCombo, &QComboBox::currentIndexChanged, this, [this](int AIndex) { ThemeSelected(AIndex); });

    setFixedSize(480, 372);
    // No optional functions are installed yet, so the remembered button, the check box and the
    // reset button start hidden; their setters show them.
    UpdateOptionalControls();
    // Comes last, when the controls and the base size are in place to be scaled.
    ApplyAppScale(this);
}

TfrmLogin::~TfrmLogin()
{
    FCloseTimer->stop();
}

// One hook for the whole program, empty until someone assigns it. Execute calls it after the
// configuration and before the modal loop.
TfrmLogin::TConfigureProc& TfrmLogin::BeforeShowHook()
{
    static TConfigureProc hook;
    return hook;
}

// Runs the window and returns how it ended. AUser receives the signed-in user on success and an
// empty record in the other cases, so old data in it does not survive a failed sign-in.
TLoginOutcome TfrmLogin::Execute(TUserRepository* ARepository, TUser& AUser, const QString& AProgramTitle,
                                 const TConfigureProc& AConfigure)
{
    EnsureAppTheme();
    TfrmLogin form;
    if (ARepository)
        form.UseRepository(ARepository);
    if (!AProgramTitle.isEmpty())
        form.SetProgramTitle(AProgramTitle);
    // Runs after UseRepository, so the configuration can replace the functions taken from the
    // repository.
    if (AConfigure)
        AConfigure(&form);
    if (BeforeShowHook())
        BeforeShowHook()(&form);
    // The configuration or the hook may already have finished the window, and then no modal loop
    // is started. A locked window still runs while its countdown lasts, so the user can read the
    // message.
    if (form.Outcome() == loPending || (form.Outcome() == loLocked && form.CloseCountdown() > 0))
        form.exec();
    TLoginOutcome outcome = form.Outcome();
    // Covers a window that ended without setting an outcome.
    if (outcome == loPending)
        outcome = loCancelled;
    AUser = outcome == loSuccess ? form.User() : TUser();
    return outcome;
}

// Uses the same window with the login fixed. The user must first prove the current password
// through TryLogin; loSuccess then means that the new one was saved. The login is copied into the
// lambda, and the user record the window returns is dropped.
TLoginOutcome TfrmLogin::ExecuteChangePassword(TUserRepository* ARepository, const TUser& AUser,
                                               const QString& AProgramTitle)
{
    TUser ignored;
    const QString login = AUser.Login;
    return Execute(ARepository, ignored, AProgramTitle, [login](TfrmLogin* AForm) {
        AForm->SetInitialLogin(login);
        AForm->SetChangePasswordMode(true);
    });
}

// Installs password check, password change and scale saving on one repository. The lambdas keep
// the plain pointer, so the repository must outlive the window's use of them.
void TfrmLogin::UseRepository(TUserRepository* ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno logowania wymaga repozytorium użytkowników."));
    FAuthenticateFunc = [ARepository](const QString& ALogin, const QString& APassword, TUser& AUser) {
        return ARepository->Authenticate(ALogin, APassword, AUser);
    };
    // Called only for the user the window has just authenticated, who is not yet the session user.
    FChangePasswordProc = [ARepository](qint32 AId, const QString& APassword) {
        RunAsProvenUser(&ARepository->Connection(), AId, QString(), [&] { ARepository->ChangePassword(AId, APassword); });
    };
    // Runs in the name of the given user too, because the scale is saved in Finish, before the
    // window has returned the user to its caller.
    FSaveScaleProc = [ARepository](qint32 AId, qint32 AScale) {
        RunAsProvenUser(&ARepository->Connection(), AId, QString(), [&] { ARepository->SetWindowScale(AId, AScale); });
    };
}

// Keeps the error flag beside the text, so the kind of the last message stays known.
void TfrmLogin::ShowStatus(const QString& AText, bool AIsError)
{
    FStatusIsError = AIsError;
    SetStatus(AText, AIsError);
}

void TfrmLogin::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    if (FThemeCombo) {
        // The flag makes ThemeSelected ignore this change; the combo follows the theme here and
        // must not set it again.
        FLoadingTheme = true;
        FThemeCombo->setCurrentIndex(static_cast<int>(ThemeMode()));
        FLoadingTheme = false;
    }
}

int TfrmLogin::RemainingAttempts() const
{
    // Never below zero, even if the counter were to pass the limit.
    return std::max(0, LoginMaxAttempts - FFailedAttempts);
}

// A blank title falls back to the built-in one. The window caption also depends on the mode, so
// SetChangePasswordMode builds it again.
void TfrmLogin::SetProgramTitle(const QString& ATitle)
{
    FProgramTitle = ATitle.trimmed().isEmpty() ? QStringLiteral("QEV Software") : ATitle.trimmed();
    SetTitle(FProgramTitle, SubtitleText());
    setWindowTitle((FChangePasswordMode ? QStringLiteral("Zmiana hasła - ") : QStringLiteral("Logowanie - ")) + FProgramTitle);
}

QString TfrmLogin::InitialLogin() const
{
    return FLoginEdit->text();
}

void TfrmLogin::SetInitialLogin(const QString& ALogin)
{
    FLoginEdit->setText(ALogin);
}

// Switches texts and controls between sign-in and a requested password change. The login field is
// disabled so the change stays with the given user; the stage remains at the credentials, as the
// current password is asked for first.
void TfrmLogin::SetChangePasswordMode(bool AValue)
{
    FChangePasswordMode = AValue;
    FLoginEdit->setEnabled(!AValue);
    SetTitle(FProgramTitle, AValue ? QStringLiteral("Zmiana hasła - podaj obecne hasło") : QStringLiteral("Zaloguj się do programu"));
    // The caption belongs to a group box directly inside the layout group; if there is none, the
    // caption is left alone.
    if (auto* box = FCredentialsGroup->findChild<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
        box->setTitle(AValue ? QStringLiteral("Obecne hasło") : QStringLiteral("Logowanie"));
    FOkButton->setText(AValue ? QStringLiteral("Dalej") : QStringLiteral("Zaloguj"));
    setWindowTitle((AValue ? QStringLiteral("Zmiana hasła - ") : QStringLiteral("Logowanie - ")) + FProgramTitle);
    UpdateOptionalControls();
}

void TfrmLogin::SetRememberedAuthenticateFunc(TRememberedAuthenticateFunc AFunc)
{
    FRememberedAuthenticateFunc = std::move(AFunc);
    UpdateOptionalControls();
}

void TfrmLogin::SetRememberUserProc(TRememberUserProc AProc)
{
    FRememberUserProc = std::move(AProc);
    UpdateOptionalControls();
}

void TfrmLogin::SetResetPasswordFunc(TResetPasswordFunc AFunc)
{
    FResetPasswordFunc = std::move(AFunc);
    UpdateOptionalControls();
}

void TfrmLogin::SetRemembered(const QString& ALogin, const QString& ADisplayName)
{
    FRememberedLogin = ALogin.trimmed();
    FRememberedName = ADisplayName.trimmed().isEmpty() ? FRememberedLogin : ADisplayName.trimmed();
    // A login already entered or set by the caller has priority over the remembered one, and in
    // password change mode the field is not touched.
    if (!FRememberedLogin.isEmpty() && FLoginEdit->text().trimmed().isEmpty() && !FChangePasswordMode)
        FLoginEdit->setText(FRememberedLogin);
    UpdateOptionalControls();
}

// Shows the extras that can work right now. All of them need the credentials stage outside
// password change mode; each also needs its function, and the remembered button a name. It must
// run after any change to these conditions, which is why the setters call it.
void TfrmLogin::UpdateOptionalControls()
{
    const bool offered = !FChangePasswordMode && FStage == lsCredentials;
    const bool remembered = offered && !FRememberedName.isEmpty() && static_cast<bool>(FRememberedAuthenticateFunc);
    FRememberedButton->setText(QStringLiteral("Zaloguj jako ") + (FRememberedLogin.isEmpty() ? FRememberedName : FRememberedLogin));
    FRememberedButton->setToolTip(QStringLiteral("Logowanie bez hasła: ") + FRememberedName);
    FRememberedGroup->setVisible(remembered);
    const bool check = offered && static_cast<bool>(FRememberUserProc);
    const bool reset = offered && static_cast<bool>(FResetPasswordFunc);
    SetControlVisible(FRememberCheck, check);
    SetControlVisible(FResetButton, reset);
    // Hides the whole row when both controls are hidden, so no empty strip remains.
    FOptionsRow->setVisible(check || reset);
}

// Returns false when the control cannot take the focus, which includes every call made before the
// window is visible.
bool TfrmLogin::Focus(QWidget* AControl)
{
    if (!AControl || !AControl->isVisible() || !AControl->isEnabled() || AControl->focusPolicy() == Qt::NoFocus)
        return false;
    AControl->setFocus();
    return true;
}

QWidget* TfrmLogin::InitialFocus()
{
    // Asks whether the button would be visible once the window is shown; plain isVisible is false
    // as long as the window itself is hidden.
    if (FRememberedGroup->isVisibleTo(this) && FRememberedButton->isEnabled())
        return FRememberedButton;
    return FLoginEdit->text().trimmed().isEmpty() ? FLoginEdit : FPasswordEdit;
}

// The same button, and so Enter, serves both steps. In the finished stage it does nothing.
void TfrmLogin::DefaultClicked()
{
    if (FStage == lsCredentials)
        TryLogin();
    else if (FStage == lsChangePassword)
        TryChangePassword();
}

// Checks login and password, counts real failures, runs the additional user check and then moves
// on to the password change or the end. Returns true once the credentials are accepted, even if a
// new password still has to be set.
bool TfrmLogin::TryLogin()
{
    if (FStage != lsCredentials)
        return false;
    const QString login = FLoginEdit->text().trimmed();
    if (login.isEmpty()) {
        ShowStatus(QStringLiteral("Podaj login."), true);
        Focus(FLoginEdit);
        return false;
    }
    // A window without a check function is a setup error of the program, so it is thrown and not
    // shown as a failed sign-in.
    if (!FAuthenticateFunc)
        throw EUserError(QStringLiteral("Okno logowania nie ma ustawionego sprawdzania hasła (UseRepository)."));
    TUser user;
    TLoginResult result;
    try {
        // The login is trimmed but the password is passed exactly as typed, as spaces can belong
        // to it.
        result = FAuthenticateFunc(login, FPasswordEdit->text(), user);
    } catch (const Exception& e) {
        // A failed check, for example a lost database connection, says nothing about the password,
        // so it does not use up an attempt.
        LogErrorFmt(QStringLiteral("Błąd podczas logowania użytkownika %s: %s"), login, e.Message());
        ShowStatus(QStringLiteral("Nie można sprawdzić hasła: ") + e.Message(), true);
        return false;
    }
    // Enter on an empty password box is no attempt; an account without a password signs in above.
    if ((result == lrWrongPassword || result == lrUnknownUser) && FPasswordEdit->text().isEmpty()) {
        ShowStatus(QStringLiteral("Podaj hasło."), true);
        Focus(FPasswordEdit);
        return false;
    }
    if (result != lrSuccess) {
        // An inactive account counts as an attempt too. With a limit of 3, the first two failures
        // show 2 and 1 attempts left, and the third locks the window.
        ++FFailedAttempts;
        FPasswordEdit->clear();
        LogWarningFmt(QStringLiteral("Nieudane logowanie (login: %s, %s) - próba %d z %d."), login,
                      LoginFailureReason(result), FFailedAttempts, LoginMaxAttempts);
        if (FFailedAttempts < LoginMaxAttempts) {
            ShowStatus(Format(QStringLiteral("%s Pozostało prób: %d."), LoginResultMessage(result), RemainingAttempts()), true);
            Focus(FPasswordEdit);
        } else {
            LockWindow();
        }
        return false;
    }
    // Skipped for a password change, which does not start a session.
    if (!FChangePasswordMode && FCheckUserFunc) {
        QString message;
        bool allowed = false;
        try {
            allowed = FCheckUserFunc(user, message);
        } catch (const Exception& e) {
            // An exception leaves allowed at false, so a check that could not be completed refuses
            // the sign-in and its text is shown as the reason.
            message = e.Message();
        }
        if (!allowed) {
            // A refusal here does not raise the failure counter, because the password was right.
            FPasswordEdit->clear();
            ShowStatus(message, true);
            Focus(FLoginEdit);
            return false;
        }
    }
    // Stored only after all checks have passed, so a refused user does not reach the later steps.
    FUser = user;
    FUsedRemembered = false;
    if (!FChangePasswordMode)
        LogInfoFmt(QStringLiteral("Zalogowano użytkownika %s."), user.Login);
    if (user.MustChangePassword || FChangePasswordMode)
        EnterChangePassword();
    else
        Finish(loSuccess);
    return true;
}

// Replaces the credentials with the new password fields. The stage is set first because
// UpdateOptionalControls reads it. FUser must already hold the proven user, whose name is shown
// here and whose id is used for saving.
void TfrmLogin::EnterChangePassword()
{
    FStage = lsChangePassword;
    UpdateOptionalControls();
    FCredentialsGroup->setVisible(false);
    FChangeGroup->setVisible(true);
    SetTitle(FProgramTitle, QStringLiteral("Ustaw nowe hasło"));
    FChangeInfo->setText(FChangePasswordMode
                             ? Format(QStringLiteral("Podaj nowe hasło użytkownika %s."), FUser.DisplayName())
                             : Format(QStringLiteral("Użytkownik %s musi ustawić nowe hasło przed rozpoczęciem pracy."),
                                      FUser.DisplayName()));
    FOkButton->setText(QStringLiteral("Zapisz"));
    LoadAppIcon(FOkButton, TAppIcon::aiSave, 16);
    ShowStatus(QStringLiteral("Wymagana zmiana hasła."), false);
    Focus(FNewPasswordEdit);
}

// Tests the new password from the cheapest rule on: matching entries, then the password rules,
// then difference from the current one. The first failure is shown, its field gets the focus and
// nothing is saved.
bool TfrmLogin::TryChangePassword()
{
    if (FStage != lsChangePassword)
        return false;
    const QString password = FNewPasswordEdit->text();
    const TUserValidationResult check = ValidatePasswordConfirmation(password, FConfirmEdit->text());
    if (check.HasError()) {
        ShowStatus(check.Message, true);
        Focus(check.Field == ufPasswordConfirm ? FConfirmEdit : FNewPasswordEdit);
        return false;
    }
    const QString refusal = NewPasswordRefusal(password);
    if (!refusal.isEmpty()) {
        ShowStatus(refusal, true);
        Focus(FNewPasswordEdit);
        return false;
    }
    // FUser still holds the password data from sign-in, so this compares with the current
    // password; otherwise a forced change could be met by typing the old one again.
    if (FUser.CheckPassword(password)) {
        ShowStatus(QStringLiteral("Nowe hasło musi być inne niż dotychczasowe."), true);
        Focus(FNewPasswordEdit);
        return false;
    }
    if (!FChangePasswordProc)
        throw EUserError(QStringLiteral("Okno logowania nie ma ustawionego zapisu hasła (UseRepository)."));
    try {
        FChangePasswordProc(FUser.Id, password);
    } catch (const Exception& e) {
        LogErrorFmt(QStringLiteral("Nie udało się zmienić hasła użytkownika %s: %s"), FUser.Login, e.Message());
        ShowStatus(QStringLiteral("Nie udało się zapisać hasła: ") + e.Message(), true);
        // The stage is unchanged, so the user can try again or cancel; cancelling ends without
        // success although the old password was accepted.
        return false;
    }
    // The copy returned to the caller must agree with the saved state, or the user would still
    // look as if he had to change the password.
    FUser.MustChangePassword = false;
    LogInfoFmt(FChangePasswordMode ? QStringLiteral("Użytkownik %s zmienił hasło.")
                                   : QStringLiteral("Użytkownik %s zmienił hasło przy logowaniu."),
               FUser.Login);
    Finish(loSuccess);
    return true;
}

// Signs in without a password through the installed function. The user check and the forced
// password change apply as in TryLogin, but failures are not counted towards the lock.
bool TfrmLogin::TryRememberedLogin()
{
    if (FStage != lsCredentials || FChangePasswordMode || FRememberedName.isEmpty() || !FRememberedAuthenticateFunc)
        return false;
    TUser user;
    TLoginResult result;
    try {
        result = FRememberedAuthenticateFunc(user);
    } catch (const Exception& e) {
        // The remembered login is kept after an exception, since the error does not show that it
        // has become invalid.
        LogErrorFmt(QStringLiteral("Błąd logowania zapamiętanym użytkownikiem %s: %s"), FRememberedLogin, e.Message());
        ShowStatus(QStringLiteral("Nie można zalogować zapamiętanym użytkownikiem: ") + e.Message(), true);
        return false;
    }
    if (result != lrSuccess) {
        LogWarningFmt(QStringLiteral("Zapamiętane logowanie użytkownika %s odrzucone (%s)."), FRememberedLogin,
                      result == lrInactive ? QStringLiteral("konto nieaktywne") : QStringLiteral("wygasło albo cofnięte"));
        // A rejected login would fail again on the next click, so it is removed and the button
        // disappears. The status is set afterwards to tell the user why.
        ForgetRemembered();
        ShowStatus(result == lrInactive ? LoginResultMessage(result)
                                        : QStringLiteral("Zapamiętane logowanie wygasło albo zostało cofnięte - zaloguj "
                                                         "się loginem i hasłem."),
                   true);
        Focus(FLoginEdit->text().trimmed().isEmpty() ? FLoginEdit : FPasswordEdit);
        return false;
    }
    if (FCheckUserFunc) {
        QString message;
        bool allowed = false;
        try {
            allowed = FCheckUserFunc(user, message);
        } catch (const Exception& e) {
            message = e.Message();
        }
        if (!allowed) {
            // The remembered login stays, unlike after a rejection: it was accepted, and the
            // refusal may pass, for example when another session ends.
            ShowStatus(message, true);
            return false;
        }
    }
    FUser = user;
    // Lets RememberUser skip storing a login that is already remembered.
    FUsedRemembered = true;
    LogInfoFmt(QStringLiteral("Zalogowano użytkownika %s (zapamiętane logowanie na tym komputerze)."), user.Login);
    if (user.MustChangePassword)
        EnterChangePassword();
    else
        Finish(loSuccess);
    return true;
}

// A failed removal is logged and not passed on; the button goes away in either case. Clearing the
// name is enough to hide it, while FRememberedLogin stays available for log texts.
void TfrmLogin::ForgetRemembered()
{
    if (FForgetUserProc) {
        try {
            FForgetUserProc();
        } catch (const Exception& e) {
            LogWarningFmt(QStringLiteral("Nie udało się usunąć zapamiętanego logowania %s: %s"), FRememberedLogin, e.Message());
        }
    }
    FRememberedName.clear();
    UpdateOptionalControls();
}

// Hands the typed login, which may be empty, to the installed reset function. A false result
// without an exception, such as a cancelled reset, leaves fields and status as they were.
bool TfrmLogin::TryResetPassword()
{
    if (FStage != lsCredentials || FChangePasswordMode || !FResetPasswordFunc)
        return false;
    QString login = FLoginEdit->text().trimmed();
    bool done = false;
    try {
        done = FResetPasswordFunc(login);
    } catch (const Exception& e) {
        LogErrorFmt(QStringLiteral("Błąd resetu hasła (login: %s): %s"), login, e.Message());
        ShowStatus(QStringLiteral("Nie można ustawić nowego hasła: ") + e.Message(), true);
        return false;
    }
    if (done) {
        FLoginEdit->setText(login);
        FPasswordEdit->clear();
        // After a successful reset the count starts again, so someone who had failed twice with
        // the old password gets the full number of attempts for the new one.
        FFailedAttempts = 0;
        ShowStatus(QStringLiteral("Ustawiono nowe hasło - zaloguj się nowym hasłem."), false);
        Focus(FPasswordEdit);
    }
    // A reset does not sign the user in; he still goes through TryLogin with the new password and
    // its checks.
    return done;
}

// Ends the window. Stage and outcome are set before closing, and on success the scale and the
// remembered login are handled while FUser is at hand. Problems in those two steps are logged and
// do not undo the sign-in.
void TfrmLogin::Finish(TLoginOutcome AOutcome)
{
    FStage = lsFinished;
    FOutcome = AOutcome;
    if (AOutcome == loSuccess) {
        StoreWindowScale();
        RememberUser();
        // The base version is called directly: the outcome is already set, so the override has
        // nothing to add.
        QDialog::done(QDialog::Accepted);
    } else {
        QDialog::done(QDialog::Rejected);
    }
}

// A scale picked in this window wins and is saved for the user; otherwise the user's saved scale
// is applied. With 100 current, 125 saved and no choice made, the program switches to 125; picking
// 150 saves 150 instead. A password change alters neither.
void TfrmLogin::StoreWindowScale()
{
    if (FChangePasswordMode || FUser.Id == 0)
        return;
    if (FScaleChosen) {
        // Set even if saving fails, so the returned record matches the scale in use.
        FUser.WindowScale = CurrentScale();
        if (FSaveScaleProc) {
            try {
                FSaveScaleProc(FUser.Id, FUser.WindowScale);
            } catch (const Exception& e) {
                LogWarningFmt(QStringLiteral("Nie udało się zapisać skali okien użytkownika %s: %s"), FUser.Login, e.Message());
            }
        }
    } else if (IsValidWindowScale(FUser.WindowScale) && FUser.WindowScale != CurrentScale()) {
        SetAppScale(FUser.WindowScale, true);
    }
}

// Acts on a ticked box after a password sign-in. If storing fails, the sign-in still succeeds and
// the next one simply asks for the password.
void TfrmLogin::RememberUser()
{
    if (FChangePasswordMode || FUsedRemembered || FUser.Id == 0 || !FRememberUserProc || !FRememberCheck->isChecked())
        return;
    try {
        FRememberUserProc(FUser);
        LogInfoFmt(QStringLiteral("Zapamiętano logowanie użytkownika %s na tym komputerze."), FUser.Login);
    } catch (const Exception& e) {
        LogWarningFmt(QStringLiteral("Nie udało się zapamiętać logowania użytkownika %s: %s"), FUser.Login, e.Message());
    }
}

// Turns the list index into a percentage: index 1 gives 125. The table must match the order of
// FillScaleList, and an index past 2 is ignored. FScaleChosen marks a deliberate choice for
// StoreWindowScale.
void TfrmLogin::ScaleSelected(int AIndex)
{
    if (FLoadingScale || AIndex < 0)
        return;
    static const int scales[] = {100, 125, 150};
    if (AIndex > 2)
        return;
    FScaleChosen = true;
    SetAppScale(scales[AIndex], true);
}

void TfrmLogin::ThemeSelected(int AIndex)
{
    if (FLoadingTheme || AIndex < 0)
        return;
    // The list index is the enum value, as in the constructor, so the theme list must keep the
    // order of TAppThemeMode.
    const auto mode = static_cast<TAppThemeMode>(AIndex);
    if (mode == ThemeMode())
        return;
    SetThemeMode(mode, true);
    LogInfoFmt(QStringLiteral("Zmieniono wygląd programu w oknie logowania (Wygląd: %s)."), ThemeModeCaption(mode));
}

// Blocks further sign-in and starts the closing countdown. The finished stage makes the Try
// methods return at once, so disabling the controls is not the sole barrier.
void TfrmLogin::LockWindow()
{
    FStage = lsFinished;
    FOutcome = loLocked;
    // The lock itself is logged once, by the caller that ends the program or the command.
    for (QWidget* w : std::initializer_list<QWidget*>{FLoginEdit, FPasswordEdit, FOkButton, FRememberedButton,
                                                     FForgetButton, FRememberCheck, FResetButton})
        w->setEnabled(false);
    FCancelButton->setText(QStringLiteral("Zamknij"));
    // Removes the reject connection; otherwise one click would run both handlers, and reject would
    // close the window with the ordinary cancel result first.
    disconnect(FCancelButton, &QPushButton::clicked, nullptr, nullptr);
    connect(FCancelButton, &QPushButton::clicked, this, [this] { QDialog::done(LoginAbortResult); });
    FCloseCountdown = LoginCloseSeconds;
    ShowStatus(Format(QStringLiteral("Przekroczono dopuszczalną liczbę prób logowania (%d). Program zostanie zamknięty za %d s."),
                      LoginMaxAttempts, FCloseCountdown),
               true);
    FCloseTimer->start();
    // The longer status line must not squeeze the fields: the window grows with its content, on the screen.
    installEventFilter(new TLoginGrowWatch(this));
}

// Runs once a second. From a countdown of 3 the status shows 2, then 1, and the third tick closes
// the window with the abort result.
void TfrmLogin::CloseTick()
{
    --FCloseCountdown;
    if (FCloseCountdown >= 1) {
        ShowStatus(Format(QStringLiteral("Przekroczono dopuszczalną liczbę prób logowania (%d). Program zostanie zamknięty za %d s."),
                          LoginMaxAttempts, FCloseCountdown),
                   true);
        return;
    }
    FCloseTimer->stop();
    QDialog::done(LoginAbortResult);
}

// Reached by cancel, Escape and the close box. An open sign-in becomes cancelled, while an outcome
// already set, such as loLocked, is kept, so closing a locked window early still reports the lock.
// The timer is stopped so that no tick closes the window a second time.
void TfrmLogin::done(int AResult)
{
    FCloseTimer->stop();
    if (FOutcome == loPending) {
        FOutcome = loCancelled;
        FStage = lsFinished;
    }
    QDialog::done(AResult);
}
