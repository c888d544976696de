// The login window driven offscreen on a real user table: attempts, the lock with its countdown, the
// forced change of password, the first-run set-up and the checks installed by the start-up.

#include "SignInTestSupport.h"

#include "users/windows/uAppStartupSignIn.h"
#include "ui/uAppMnemonics.h"
#include "users/windows/uLoginForm.h"
#include "ui/uAppScale.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class LoginFormTest : public SignInTest {
protected:
    void TearDown() override
    {
        // The hooks set below capture locals of their tests by reference, and the static hook
        // would keep those references after the test has ended.
        TfrmLogin::BeforeShowHook() = nullptr;
        SignInTest::TearDown();
    }
    // Fills both boxes together because a failed attempt empties the password box, so a test that
    // tries again has to type the password again.
    static void Type(TfrmLogin& AForm, const QString& ALogin, const QString& APassword)
    {
        AForm.LoginEdit()->setText(ALogin);
        AForm.PasswordEdit()->setText(APassword);
    }
};

TEST_F(LoginFormTest, ThreeWrongPasswordsLockAndCountDown)
{
    AddUser(QStringLiteral("jan"), QStringLiteral("Dobre#Haslo1"));
    QStringList statuses;
    // Starts at a value the form does not report here, so the 0 expected below can only come from
    // the hook having run.
    int attemptsAtLock = -1;
    // Execute creates the window itself, and this hook is the test's way in. What is checked after
    // Execute returns is copied to locals here, while the form still exists.
    TfrmLogin::BeforeShowHook() = [&](TfrmLogin* AForm) {
        for (int i = 0; i < 3; ++i) {
            Type(*AForm, QStringLiteral("jan"), QStringLiteral("zle"));
            EXPECT_FALSE(AForm->TryLogin());
            statuses << AForm->StatusText();
        }
        attemptsAtLock = AForm->RemainingAttempts();
        EXPECT_FALSE(AForm->LoginEdit()->isEnabled());
        EXPECT_FALSE(AForm->DefaultButton()->isEnabled());
        EXPECT_EQ(PlainCaption(AForm->CancelButton()->text()), QStringLiteral("Zamknij"));
        Shot(AForm, QStringLiteral("login-locked"));
        // Slots run in the order in which they were connected. The form's own slot is already
        // connected, so this one reads the text after the tick has changed it: the first tick
        // gives "4 s", not "5 s".
        QObject::connect(AForm->CloseTimer(), &QTimer::timeout, AForm, [&statuses, AForm] { statuses << AForm->StatusText(); });
        AForm->CloseTimer()->setInterval(5); // the ticks of a second, shortened
    };
    TUser user;
    EXPECT_EQ(TfrmLogin::Execute(Users.get(), user, QStringLiteral("Ardeno"), nullptr), loLocked);
    // The user record is an output of a successful sign-in; after a lock it stays empty.
    EXPECT_EQ(user.Id, 0);
    EXPECT_EQ(attemptsAtLock, 0);
    // Three texts come from the attempts and five from the ticks. Index 2 is the third failure
    // with 5 s left, indexes 3 to 6 count from 4 s to 1 s, and index 7 is read at the tick that
    // ends the countdown.
    ASSERT_EQ(statuses.size(), 8);
    EXPECT_EQ(statuses[0], QStringLiteral("Nieprawidłowy login lub hasło. Pozostało prób: 2."));
    EXPECT_EQ(statuses[1], QStringLiteral("Nieprawidłowy login lub hasło. Pozostało prób: 1."));
    EXPECT_EQ(statuses[2], QStringLiteral("Przekroczono dopuszczalną liczbę prób logowania (3). Program zostanie zamknięty za 5 s."));
    EXPECT_EQ(statuses[3], QStringLiteral("Przekroczono dopuszczalną liczbę prób logowania (3). Program zostanie zamknięty za 4 s."));
    EXPECT_EQ(statuses[6], QStringLiteral("Przekroczono dopuszczalną liczbę prób logowania (3). Program zostanie zamknięty za 1 s."));
}

// The counter of failed attempts goes 0, 1, 1, 2, 0, 0 through this test: an empty login, an empty
// password and a refusal by the installed check leave it alone, a wrong password adds one, and a
// successful reset clears it.
TEST_F(LoginFormTest, EmptyLoginRefusalAndSuccessfulResetCountNoAttempt)
{
    AddUser(QStringLiteral("jan"), QStringLiteral("Dobre#Haslo1"));
    TfrmLogin form;
    form.UseRepository(Users.get());
    // A login of spaces counts as empty. The password is filled in, so the message can only be
    // about the login.
    Type(form, QStringLiteral("   "), QStringLiteral("x"));
    EXPECT_FALSE(form.TryLogin());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj login."));
    EXPECT_EQ(form.FailedAttempts(), 0);
    Type(form, QStringLiteral("jan"), QStringLiteral("zle"));
    form.TryLogin();
    // The failed attempt emptied the password box: trying again on it is no attempt.
    EXPECT_FALSE(form.TryLogin());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj hasło."));
    EXPECT_EQ(form.FailedAttempts(), 1);
    Type(form, QStringLiteral("jan"), QStringLiteral("zle"));
    form.TryLogin();
    EXPECT_EQ(form.FailedAttempts(), 2);
    // Takes the place of the reset window. It returns true for a password that was set and passes
    // back the login it was set for.
    form.SetResetPasswordFunc([](QString& ALogin) {
        ALogin = QStringLiteral("jan");
        return true;
    });
    EXPECT_TRUE(form.TryResetPassword());
    // Two attempts had failed and one was left; after the reset all three are available again.
    EXPECT_EQ(form.RemainingAttempts(), 3);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Ustawiono nowe hasło - zaloguj się nowym hasłem."));
    // A refusal of the installed check: its message, password emptied, no attempt counted.
    form.SetCheckUserFunc([](const TUser&, QString& AMessage) {
        AMessage = QStringLiteral("Użytkownik jan jest już zalogowany.");
        return false;
    });
    // The password is right, so the refusal below comes from the installed check and not from the
    // credentials.
    Type(form, QStringLiteral("jan"), QStringLiteral("Dobre#Haslo1"));
    EXPECT_FALSE(form.TryLogin());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Użytkownik jan jest już zalogowany."));
    EXPECT_TRUE(form.PasswordEdit()->text().isEmpty());
    EXPECT_EQ(form.FailedAttempts(), 0);
    // With the check removed the same credentials pass, which shows that the refusal left nothing
    // behind in the form.
    form.SetCheckUserFunc(nullptr);
    Type(form, QStringLiteral("jan"), QStringLiteral("Dobre#Haslo1"));
    EXPECT_TRUE(form.TryLogin());
    EXPECT_EQ(form.Outcome(), loSuccess);
    EXPECT_EQ(form.User().Login, QStringLiteral("jan"));
}

TEST_F(LoginFormTest, FirstRunShowsAdminAndAForcedNewPassword)
{
    {
        TSystemSessionScope startUp; // the program prepares its first account before anyone signs in
        // The block closes the system session before the login window opens, so the sign-in below
        // does not run with its rights.
        ASSERT_TRUE(Users->EnsureDefaultAdmin());
    }
    // Both flags start as true, so the false expected at the end proves that the hook was reached.
    bool resetVisible = true;
    bool rememberVisible = true;
    QString status;
    QString login;
    TfrmLogin::BeforeShowHook() = [&](TfrmLogin* AForm) {
        // Qt reports the children of a hidden window as not visible. Without showing the window
        // first, the checks for hidden controls would pass whatever the form had set.
        AForm->show();
        login = AForm->LoginEdit()->text();
        // Read before the attempt to sign in, since that replaces the status text.
        status = AForm->StatusText();
        resetVisible = AForm->ResetButton()->isVisible();
        rememberVisible = AForm->RememberCheck()->isVisible();
        Shot(AForm, QStringLiteral("login-first-run"));
        AForm->PasswordEdit()->setText(AdminInitialPassword());
        ASSERT_TRUE(AForm->TryLogin());
        // An accepted password is not yet a finished sign-in: TryLogin returns true, but the form
        // moves on to the stage that demands a new password.
        EXPECT_EQ(AForm->Stage(), lsChangePassword);
        EXPECT_EQ(AForm->StatusText(), QStringLiteral("Wymagana zmiana hasła."));
        // Both boxes hold the same text, so the refusal is about the password itself and not about
        // a wrong repetition.
        AForm->NewPasswordEdit()->setText(AdminInitialPassword());
        AForm->ConfirmEdit()->setText(AdminInitialPassword());
        EXPECT_FALSE(AForm->TryChangePassword());
        EXPECT_EQ(AForm->StatusText(), QStringLiteral("Nowe hasło nie może być hasłem początkowym programu."));
        AForm->NewPasswordEdit()->clear();
        AForm->ConfirmEdit()->clear();
        EXPECT_FALSE(AForm->TryChangePassword());
        EXPECT_EQ(AForm->StatusText(), QStringLiteral("Nowe hasło nie może być puste."));
        AForm->NewPasswordEdit()->setText(QStringLiteral("Nowe#Haslo77"));
        AForm->ConfirmEdit()->setText(QStringLiteral("Nowe#Haslo77"));
        // The change completes the sign-in while the hook is still running, so the window needs no
        // further input and Login can return.
        EXPECT_TRUE(AForm->TryChangePassword());
    };
    QString published;
    TAppStartupSignIn::SignedInHook() = [&](const TUser& AUser) { published = AUser.Login; };
    TUser user;
    const bool signedIn = TAppStartupSignIn::Login(Users.get(), &Db.Connection(), QStringLiteral("Ardeno"),
                                                   QStringLiteral("QEV_VERBIL"), nullptr, true, user);
    // The hook is static and captures a local by reference, so it is cleared straight after the
    // call, ahead of the checks.
    TAppStartupSignIn::SignedInHook() = nullptr;
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(login, QStringLiteral("Admin"));
    EXPECT_TRUE(status.startsWith(QStringLiteral("Pierwsze uruchomienie: utworzono konto administratora Admin")));
    EXPECT_FALSE(resetVisible);
    EXPECT_FALSE(rememberVisible);
    EXPECT_EQ(published, QStringLiteral("Admin"));
    TUser again;
    // Signing in afresh against the user table shows that the new password was stored and the
    // demand to change it was lifted.
    EXPECT_EQ(Users->Authenticate(QStringLiteral("Admin"), QStringLiteral("Nowe#Haslo77"), again), lrSuccess);
    EXPECT_FALSE(again.MustChangePassword);
}

TEST_F(LoginFormTest, CancellingTheForcedChangeSignsNobodyIn)
{
    TUser jan = AddUser(QStringLiteral("jan"), QStringLiteral("Dobre#Haslo1"));
    jan.MustChangePassword = true;
    // Changing a user's record is an administrator's task, so the save runs under such a session
    // and the session ends with it.
    AsAdministrator([&] { Users->Save(jan); });
    TfrmLogin::BeforeShowHook() = [](TfrmLogin* AForm) {
        AForm->LoginEdit()->setText(QStringLiteral("jan"));
        AForm->PasswordEdit()->setText(QStringLiteral("Dobre#Haslo1"));
        EXPECT_TRUE(AForm->TryLogin());
        // Queued, so that the click comes when the window's loop is running. By then the password
        // has been accepted and the form is at the change of password, which is the stage being
        // cancelled.
        QTimer::singleShot(0, AForm, [AForm] { AForm->CancelButton()->click(); });
    };
    TUser user;
    EXPECT_EQ(TfrmLogin::Execute(Users.get(), user, QString(), nullptr), loCancelled);
    EXPECT_EQ(user.Id, 0);
}

TEST_F(LoginFormTest, StartupSetupOffersResetAndRememberedLogin)
{
    AddUser(QStringLiteral("jan"), QStringLiteral("Dobre#Haslo1"));
    TfrmLogin form;
    form.UseRepository(Users.get());
    // LoginSetup returns a function that prepares a login form. It is called here at once because
    // the test builds the form itself instead of going through Execute.
    TAppStartupSignIn::LoginSetup(Users.get(), &Db.Connection(), QStringLiteral("QEV_VERBIL"), nullptr, false)(&form);
    form.show();
    EXPECT_TRUE(form.ResetButton()->isVisible());
    EXPECT_TRUE(form.RememberCheck()->isVisible());
    // Nobody has been remembered yet, so there is nobody to offer.
    EXPECT_FALSE(form.RememberedGroup()->isVisible());
    // The box has to be ticked before the attempt, since a successful sign-in is what stores the
    // login for the next window.
    form.RememberCheck()->setChecked(true);
    Type(form, QStringLiteral("jan"), QStringLiteral("Dobre#Haslo1"));
    ASSERT_TRUE(form.TryLogin()) << form.StatusText().toStdString();
    // The next window offers "Zaloguj jako jan" and signs in without a password.
    TfrmLogin next;
    next.UseRepository(Users.get());
    // Prepared with the same arguments as the first window, so the difference in what it shows
    // comes from the login stored in between.
    TAppStartupSignIn::LoginSetup(Users.get(), &Db.Connection(), QStringLiteral("QEV_VERBIL"), nullptr, false)(&next);
    next.show();
    EXPECT_TRUE(next.RememberedGroup()->isVisible());
    EXPECT_EQ(PlainCaption(next.RememberedButton()->text()), QStringLiteral("Zaloguj jako jan"));
    EXPECT_EQ(next.InitialFocus(), next.RememberedButton());
    Shot(&next, QStringLiteral("login-remembered"));
    EXPECT_TRUE(next.TryRememberedLogin());
    EXPECT_TRUE(next.UsedRemembered());
    // Takes back what the ticked box stored, so that it does not outlast the test.
    next.ForgetRemembered();
}

TEST_F(LoginFormTest, ChangePasswordModeSkipsTheCheckAndLocksAfterThree)
{
    TUser jan = AddUser(QStringLiteral("jan"), QStringLiteral("Dobre#Haslo1"));
    TfrmLogin form;
    form.UseRepository(Users.get());
    form.SetInitialLogin(jan.Login);
    form.SetChangePasswordMode(true);
    // Installed on purpose: the reset button is hidden below although there is a function behind
    // it, so it is the mode that hides it.
    form.SetResetPasswordFunc([](QString&) { return true; });
    form.show();
    EXPECT_FALSE(form.LoginEdit()->isEnabled());
    EXPECT_FALSE(form.ResetButton()->isVisible());
    EXPECT_EQ(PlainCaption(form.DefaultButton()->text()), QStringLiteral("Dalej"));
    // Enter on the empty password box, as a user does before typing: no attempt.
    QApplication::setActiveWindow(&form);
    form.PasswordEdit()->setFocus();
    QTest::keyClick(form.PasswordEdit(), Qt::Key_Return);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj hasło."));
    EXPECT_EQ(form.FailedAttempts(), 0);
    EXPECT_EQ(form.Stage(), lsCredentials);
    // An account whose password is empty still signs in on the empty box.
    AddUser(QStringLiteral("ewa"), QString());
    TfrmLogin open;
    open.UseRepository(Users.get());
    // The password box is left untouched. An empty box was refused for jan, who has a password,
    // and is accepted for ewa, who has none, so the account decides and not the box.
    open.LoginEdit()->setText(QStringLiteral("ewa"));
    EXPECT_TRUE(open.TryLogin()) << open.StatusText().toStdString();
    // The empty attempt above was not counted, so it takes all three wrong passwords to lock the
    // form. The box is filled in each round because a failure empties it.
    for (int i = 0; i < 3; ++i) {
        form.PasswordEdit()->setText(QStringLiteral("zle"));
        form.TryLogin();
    }
    EXPECT_EQ(form.Outcome(), loLocked);
}

// At 150 % the login window stays on the screen with its buttons, and locking it does not squeeze its
// fields when the longer status line appears.
TEST_F(LoginFormTest, LockedWindowKeepsItsFieldsAndItsButtonsOnTheScreen)
{
    AddUser(QStringLiteral("jan"), QStringLiteral("Dobre#Haslo1"));
    // The scale applies to the whole program and is set before the form is built. The inner block
    // destroys the form before the scale goes back to 100.
    SetAppScale(150, false);
    {
        TfrmLogin form;
        form.UseRepository(Users.get());
        form.show();
        QApplication::processEvents();
        const QRect work = form.screen()->availableGeometry();
        // Maps the widget's corner to screen coordinates, because its own geometry is relative to
        // its parent. The whole rectangle must fit, not just a corner.
        auto onScreen = [&work](QWidget* AWidget) { return work.contains(QRect(AWidget->mapToGlobal(QPoint(0, 0)), AWidget->size())); };
        EXPECT_TRUE(work.contains(form.frameGeometry()));
        EXPECT_TRUE(onScreen(form.DefaultButton()));
        EXPECT_TRUE(onScreen(form.CancelButton()));
        const int login = form.LoginEdit()->height(), password = form.PasswordEdit()->height();
        // Rules out fields that were squeezed from the start; equal heights before and after the
        // lock would not reveal that.
        EXPECT_GE(login, form.LoginEdit()->sizeHint().height());
        for (int i = 0; i < 3; ++i) {
            Type(form, QStringLiteral("jan"), QStringLiteral("zle"));
            form.TryLogin();
        }
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents(); // the layout settles after the longer status line
        EXPECT_EQ(form.Outcome(), loLocked);
        EXPECT_EQ(form.LoginEdit()->height(), login);
        EXPECT_EQ(form.PasswordEdit()->height(), password);
        EXPECT_TRUE(work.contains(form.frameGeometry()));
        EXPECT_TRUE(onScreen(form.CancelButton()));
        Shot(&form, QStringLiteral("login-locked-150"));
        // Locking started the countdown. The form is not run by Execute here, so the timer is
        // stopped by hand before the form is destroyed.
        form.CloseTimer()->stop();
    }
    SetAppScale(100, false);
}

} // namespace
