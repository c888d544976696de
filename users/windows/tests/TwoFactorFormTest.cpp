// The two-factor windows and the sign-in step: the QR code reads back as the key URI, a set-up enables the
// factor, five wrong codes lock, and a passed code trusts this computer for the next sign-in.

#include "users/uAppUser.h"
#include "SignInTestSupport.h"

#include "db/testing/LogText.h"
#include "db/uLogger.h"
#include "platform/testing/TempDir.h"
#include "users/uTotp.h"
#include "users/uUserTwoFactor.h"
#include "users/windows/uLoginForm.h"
#include "users/windows/uTwoFactorForm.h"
#include "users/windows/uTwoFactorLogin.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
// text() as UTF-8 (zxing-cpp 1.4 otherwise gives a deprecated wide string).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace {

// The code an authenticator app would show at this moment. It is computed from Now() in UTC, so
// moving the test clock also moves the code: 30 seconds later it belongs to the next time step.
QString CurrentTotp(const QString& ASecret)
{
    return TotpCode(ASecret, TotpTimeStep(LocalToUtcDateTime(Now())));
}

// Reads the QR code with an independent decoder. An unreadable picture gives an empty string,
// which then fails the comparison with the URI.
QString DecodeQr(const QImage& AImage)
{
    // One byte per pixel is what the Lum format expects. The view does not copy the pixels, so
    // gray has to live until the barcode is read.
    const QImage gray = AImage.convertToFormat(QImage::Format_Grayscale8);
    // QImage pads each row to a multiple of 4 bytes, so the row length is passed separately: a
    // picture 250 pixels wide takes 252 bytes per row. Without it the rows would be read shifted.
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

class TwoFactorFormTest : public SignInTest {
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        Jan = AddUser(QStringLiteral("jan"), QStringLiteral("Dobre#Haslo1"));
        TwoFactor = std::make_unique<TUserTwoFactor>(&Db.Connection());
    }
    void TearDown() override
    {
        // The hooks belong to the classes, not to a form, and the tests put lambdas there that
        // refer to their local variables. Left in place, they would be called in a later test with
        // dead references.
        TfrmTwoFactorCode::BeforeShowHook() = nullptr;
        TfrmTwoFactorSetup::BeforeShowHook() = nullptr;
        TfrmTwoFactorRecoveryCodes::BeforeShowHook() = nullptr;
        // Trust gained in a test is taken back while the connection still exists, so that the next
        // test is asked for a code again.
        ClearTrust(&Db.Connection(), Jan.Id);
        TwoFactor.reset();
        SignInTest::TearDown();
    }
    // The factor enabled through the set-up window; the secret it showed.
    QString EnableThroughWindow()
    {
        // Goes through the real window, so the tests that use it start from the state a user would
        // reach. The code is computed from the secret on display, as a phone would do after
        // scanning it. Since this spends the code of the current time step, callers that need
        // another accepted code move the clock on first.
        TfrmTwoFactorSetup form(nullptr, TwoFactor.get(), Jan, AccountName(Jan.Login, &Db.Connection()), false);
        form.CodeEdit()->setText(CurrentTotp(form.Secret()));
        EXPECT_TRUE(form.Confirm()) << form.StatusText().toStdString();
        EXPECT_EQ(form.RecoveryCodes().size(), TwoFactorRecoveryCodeCount);
        return form.Secret();
    }
    TUser Jan;
    std::unique_ptr<TUserTwoFactor> TwoFactor;
};

TEST_F(TwoFactorFormTest, QrCodeReadsBackAsTheKeyUri)
{
    TfrmTwoFactorSetup form(nullptr, TwoFactor.get(), Jan, QStringLiteral("jan@ardeno"), true);
    // The label is percent-encoded: the blank becomes %20 and the @ becomes %40. The colon between
    // issuer and account stays as it is.
    EXPECT_TRUE(form.Uri().startsWith(QStringLiteral("otpauth://totp/QEV%20Software:jan%40ardeno?secret=")))
        << form.Uri().toStdString();
    EXPECT_EQ(DecodeQr(form.BarCodeImage()), form.Uri());
    EXPECT_EQ(form.BarCode()->pixmap().size(), QSize(TwoFactorQrPixels, TwoFactorQrPixels));
    QString copied;
    // The given function receives the text to copy, so the test can compare it without reading the
    // system clipboard.
    form.SetCopyText([&copied](const QString& AText) { copied = AText; });
    form.CopyKey();
    EXPECT_EQ(copied, form.Secret());
    // Two digits are too few for a code. The form answers with a text about the format instead of
    // the wrong-code text.
    form.CodeEdit()->setText(QStringLiteral("12"));
    EXPECT_FALSE(form.Confirm());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wpisz 6-cyfrowy kod z aplikacji."));
    Shot(&form, QStringLiteral("two-factor-setup"));
}

TEST_F(TwoFactorFormTest, FiveWrongCodesLockTheCodeWindow)
{
    const QString secret = EnableThroughWindow();
    TfrmTwoFactorCode form(nullptr, TwoFactor.get(), Jan, tcmLogin);
    const QString right = CurrentTotp(secret);
    // The right code could happen to be 000000, so in that case 111111 is used. The wrong code
    // thus differs from the right one on every run.
    const QString wrong = right == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    // Four failures still leave the window usable: each clears the field and shows the wrong-code
    // text. The fifth, after the loop, locks.
    for (int i = 0; i < 4; ++i) {
        form.CodeEdit()->setText(wrong);
        EXPECT_FALSE(form.Confirm());
        EXPECT_EQ(form.StatusText(), TwoFactorCheckText(tfcWrongCode));
        EXPECT_TRUE(form.CodeEdit()->text().isEmpty());
    }
    Shot(&form, QStringLiteral("two-factor-code"));
    form.CodeEdit()->setText(wrong);
    EXPECT_FALSE(form.Confirm());
    EXPECT_TRUE(form.Locked());
    EXPECT_EQ(form.RefusalMessage(), TwoFactorCheckText(tfcLocked));
    // A new sign-in is refused before any window opens.
    TfrmTwoFactorCode::BeforeShowHook() = [](TfrmTwoFactorCode*) { ADD_FAILURE() << "no code window expected"; };
    QString message;
    bool passed = true;
    EXPECT_FALSE(SecondStep(&Db.Connection(), Jan, message, passed));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Zbyt wiele błędnych kodów - logowanie dwuetapowe zablokowane do ")));
}

TEST_F(TwoFactorFormTest, PassedCodeTrustsThisComputerForTheNextSignIn)
{
    const QString secret = EnableThroughWindow();
    Clock.AdvanceSeconds(30); // a code of the set-up's time step is not taken twice
    int windows = 0;
    // Plays the user in a window that SecondStep opens by itself. The hook runs before the window
    // is shown, so the rejection after a failure is queued with a zero timer and fires once the
    // window's event loop runs. Without it a failed code would leave the test waiting for input.
    TfrmTwoFactorCode::BeforeShowHook() = [&](TfrmTwoFactorCode* AForm) {
        ++windows;
        AForm->CodeEdit()->setText(CurrentTotp(secret));
        if (!AForm->Confirm()) {
            ADD_FAILURE() << AForm->StatusText().toStdString();
            QTimer::singleShot(0, AForm, [AForm] { AForm->reject(); });
        }
    };
    TfrmLogin login;
    login.UseRepository(Users.get());
    int previousChecks = 0;
    // Set before Configure on purpose: the two-factor step has to keep a check that is already
    // installed and call it as well. The counter shows that it ran once.
    login.SetCheckUserFunc([&](const TUser&, QString&) {
        ++previousChecks;
        return true;
    });
    TTwoFactorLogin::Configure(&login, &Db.Connection());
    login.LoginEdit()->setText(QStringLiteral("jan"));
    login.PasswordEdit()->setText(QStringLiteral("Dobre#Haslo1"));
    EXPECT_TRUE(login.TryLogin()) << login.StatusText().toStdString();
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(previousChecks, 1);
    // Two more time steps pass, so the code used before is no longer current. The second sign-in
    // succeeds by trust: the window count stays at 1.
    Clock.AdvanceSeconds(60);
    QString message;
    // Starts as true so that the later check proves SecondStep wrote to it. False together with a
    // true result means the sign-in may go on although no code was entered this time.
    bool passed = true;
    EXPECT_TRUE(SecondStep(&Db.Connection(), Jan, message, passed));
    EXPECT_FALSE(passed);
    EXPECT_EQ(windows, 1);
}

TEST_F(TwoFactorFormTest, RequiredUserWhoCancelsTheSetUpIsRefused)
{
    // The requirement is written as an administrator, because nobody is signed in during these
    // tests. With it, a user without the factor is sent to the set-up window, and cancelling that
    // window ends the sign-in.
    AsAdministrator([&] { TwoFactor->SetRequired(Jan.Id, true); });
    TfrmTwoFactorSetup::BeforeShowHook() = [](TfrmTwoFactorSetup* AForm) {
        QTimer::singleShot(0, AForm, [AForm] { AForm->reject(); });
    };
    QString message;
    bool passed = true;
    EXPECT_FALSE(SecondStep(&Db.Connection(), Jan, message, passed));
    EXPECT_EQ(message, QStringLiteral("Administrator wymaga logowania dwuetapowego dla tego konta - bez jego włączenia nie ma "
                                      "możliwości zalogowania."));
}

TEST_F(TwoFactorFormTest, AccountWindowEnablesForgetsAndDisables)
{
    QString secret;
    // The secret is kept outside the hook because disabling the factor later needs a code made
    // from the same key.
    TfrmTwoFactorSetup::BeforeShowHook() = [&secret](TfrmTwoFactorSetup* AForm) {
        secret = AForm->Secret();
        AForm->CodeEdit()->setText(CurrentTotp(secret));
        EXPECT_TRUE(AForm->Confirm());
    };
    int shownCodes = 0;
    // Counts the codes on display and closes the window, which otherwise would hold up
    // EnableTwoFactor.
    TfrmTwoFactorRecoveryCodes::BeforeShowHook() = [&shownCodes](TfrmTwoFactorRecoveryCodes* AForm) {
        shownCodes = GridRowCount(AForm->View());
        AForm->accept();
    };
    // Jan's own account, with Jan signed in.
    TSessionUserScope signedIn(std::make_shared<TStoredSessionUser>(&Db.Connection(), Jan.Id, Jan.Login));
    TfrmTwoFactorAccount form(nullptr, &Db.Connection(), Jan);
    EXPECT_FALSE(form.DisableButton()->isEnabled());
    ASSERT_TRUE(form.EnableTwoFactor());
    EXPECT_EQ(shownCodes, TwoFactorRecoveryCodeCount);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Włączono logowanie dwuetapowe. Ten komputer jest zaufany przez 30 dni."));
    EXPECT_TRUE(form.ComputerLabel()->text().startsWith(QStringLiteral("Ten komputer jest zaufany do ")));
    // Forgetting the computer removes its trust but leaves the factor enabled, so disabling below
    // is still possible.
    EXPECT_TRUE(form.ForgetTrusted());
    EXPECT_TRUE(form.ComputerLabel()->text().startsWith(QStringLiteral("Ten komputer nie jest zaufany")));
    Shot(&form, QStringLiteral("two-factor-account"));
    // The set-up used up the code of its time step. The confirmation for disabling needs a fresh
    // one, hence 30 seconds.
    Clock.AdvanceSeconds(30);
    TfrmTwoFactorCode::BeforeShowHook() = [&secret](TfrmTwoFactorCode* AForm) {
        // Disabling asks for a code in its own mode, tcmConfirm, and not in the mode of a sign-in.
        EXPECT_EQ(AForm->Mode(), tcmConfirm);
        AForm->CodeEdit()->setText(CurrentTotp(secret));
        AForm->Confirm();
    };
    EXPECT_TRUE(form.DisableTwoFactor());
    EXPECT_FALSE(form.State().Enabled);
    EXPECT_TRUE(form.EnableButton()->isEnabled());
}

} // namespace

namespace {

TEST_F(TwoFactorFormTest, RibbonButtonFollowsTheGivenItemEverywhereAndOpensTheAccountWindow)
{
    QWidget host;
    // The host is the Qt parent of the bar, the menu and the actions, so they are freed with it at
    // the end of the test.
    auto* bar = new QToolBar(&host);
    auto* menu = new QMenu(&host);
    auto* before = new QAction(QStringLiteral("Zmień firmę"), &host);
    auto* password = new QAction(QStringLiteral("Zmień hasło"), &host);
    auto* after = new QAction(QStringLiteral("Wyloguj"), &host);
    bar->addActions({before, password, after});
    menu->addActions({before, password});

    // Belongs to neither the bar nor the menu. Like a null item it gives Attach no place for the
    // new button, and both are refused with the same text.
    auto* unshown = new QAction(QStringLiteral("Nigdzie"), &host);
    for (QAction* item : {static_cast<QAction*>(nullptr), unshown}) {
        try {
            TTwoFactorButton::Attach(item, nullptr, nullptr);
            ADD_FAILURE() << "an item shown nowhere must be refused";
        } catch (const EArgumentException& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Przycisk logowania dwuetapowego wymaga przycisku na wstążce (np. „Zmień hasło”)."));
        }
    }

    TUser signedIn;
    signedIn.Clear();
    // signedIn is captured by reference and read at the click, not when the button is attached.
    // The assignment further down therefore changes what the same button does.
    TTwoFactorButton* button =
        TTwoFactorButton::Attach(password, [&signedIn] { return signedIn; }, [this] { return Users.get(); });
    ASSERT_NE(button->Button(), nullptr);
    EXPECT_EQ(button->Button()->text(), QStringLiteral("Logowanie dwuetapowe"));
    // The new button goes directly behind the given item. The bar held before, password and after
    // at 0, 1 and 2; now the button is at 2 and after has moved to 3. In the menu password was
    // last, so the button ends up at the end.
    EXPECT_EQ(bar->actions().indexOf(button->Button()), 2);
    EXPECT_EQ(bar->actions().indexOf(after), 3);
    EXPECT_EQ(menu->actions().indexOf(button->Button()), 2);

    int opened = 0;
    TfrmTwoFactorAccount::BeforeShowHook() = [&opened](TfrmTwoFactorAccount* AForm) {
        ++opened;
        EXPECT_FALSE(AForm->State().Enabled);
        AForm->accept();
    };
    button->Button()->trigger(); // nobody signed in: no window
    EXPECT_EQ(opened, 0);
    signedIn = Jan;
    button->Button()->trigger();
    EXPECT_EQ(opened, 1);
    TfrmTwoFactorAccount::BeforeShowHook() = nullptr;

    // The action can be deleted from outside, for example with its bar. The owner object notices
    // this and returns null instead of a dangling pointer.
    delete button->Button();
    EXPECT_EQ(button->Button(), nullptr);
}

// Code fields take the digits of a code and the hyphen or blank of a backup code, nothing else.
TEST_F(TwoFactorFormTest, CodeFieldsTakeDigitsOnly)
{
    TfrmTwoFactorCode code(nullptr, TwoFactor.get(), Jan, tcmLogin);
    TfrmTwoFactorSetup setup(nullptr, TwoFactor.get(), Jan, QStringLiteral("jan@ardeno"), true);
    // The text arrives as single key presses. The o and the x are dropped one by one and typing
    // goes on, so ten keys leave eight characters; the hyphen stays because backup codes contain
    // it.
    for (QLineEdit* edit : {code.CodeEdit(), setup.CodeEdit()}) {
        QTest::keyClicks(edit, QStringLiteral("12o4-5x678"));
        EXPECT_EQ(edit->text(), QStringLiteral("124-5678"));
    }
}

} // namespace

TEST_F(TwoFactorFormTest, TheSignInIsLoggedOnlyAfterTheSecondFactor)
{
    TTempDir logs;
    // Sends the log to an empty directory of this test before anything is written, so that lines
    // of other tests cannot satisfy or break the checks.
    qputenv("QEV_LOG_DIRECTORY", logs.Path().toUtf8());
    const QString secret = EnableThroughWindow();
    Clock.AdvanceSeconds(30);
    bool giveCode = false;
    TfrmTwoFactorCode::BeforeShowHook() = [&](TfrmTwoFactorCode* AForm) {
        if (giveCode) {
            AForm->CodeEdit()->setText(CurrentTotp(secret));
            EXPECT_TRUE(AForm->Confirm());
        } else {
            QTimer::singleShot(0, AForm, [AForm] { AForm->reject(); });
        }
    };
    // Each attempt uses a new login window with its own Configure call, as after a restart. The
    // password is right both times, so the difference in the result comes from the second factor.
    const auto signIn = [&] {
        TfrmLogin login;
        login.UseRepository(Users.get());
        TTwoFactorLogin::Configure(&login, &Db.Connection());
        login.LoginEdit()->setText(QStringLiteral("jan"));
        login.PasswordEdit()->setText(QStringLiteral("Dobre#Haslo1"));
        return login.TryLogin();
    };
    // Reads the log again at each call, so the two checks see its state before and after the
    // accepted code.
    const auto log = [] {
        return TestLogText();
    };
    EXPECT_FALSE(signIn());
    EXPECT_FALSE(log().contains(QStringLiteral("Zalogowano użytkownika jan"))) << log().toStdString();
    giveCode = true;
    // The clock need not move again: the cancelled attempt spent no code, so the one of this time
    // step is still good.
    EXPECT_TRUE(signIn());
    EXPECT_TRUE(log().contains(QStringLiteral("Zalogowano użytkownika jan"))) << log().toStdString();
    // Done while the directory still exists; otherwise later tests would log to a path that is
    // gone.
    qunsetenv("QEV_LOG_DIRECTORY");
}
