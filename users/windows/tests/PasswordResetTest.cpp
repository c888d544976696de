// The reset code: how it is masked, sent, checked, counted and expired; and the reset window driven offscreen.

#include "SignInTestSupport.h"

#include "users/windows/uPasswordReset.h"
#include "users/windows/uPasswordResetForm.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Sets up a reset service whose mail goes to a sender that keeps the messages in a list. The
// fixture and the service share that sender, so a test can read the code out of the mail just as a
// user would.
class PasswordResetTest : public SignInTest {
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        Sender = std::make_shared<TKeptMailSender>();
        Reset = std::make_unique<TPasswordReset>(Users.get());
        Reset->SetSender(Sender);
        Reset->SetProgramTitle(QStringLiteral("Ardeno"));
        // Supplies settings and returns true, so that SendCode gets as far as the sender. The kept
        // sender delivers nothing to the host named here.
        Reset->SetMailSettingsFunc([](const TUser&, TMailSettings& ASettings, QString&) {
            ASettings.Host = QStringLiteral("127.0.0.1");
            ASettings.FromAddress = QStringLiteral("biuro@firma.pl");
            return true;
        });
        Jan = AddUser(QStringLiteral("jan"), QStringLiteral("Stare#Haslo1"), QStringLiteral("jan@x.pl"));
    }

    // The code as the mail carries it: the fifth line, after four spaces.
    QString MailedCode() const
    {
        // At least one message must have been sent, since last() may not be called on an empty
        // list. A body with fewer than five lines gives an empty code, which the tests' check of
        // its length would catch.
        const QStringList lines = Sender->Messages.last().Body.split(QStringLiteral("\r\n"));
        return lines.size() > 4 ? lines.at(4).mid(4) : QString();
    }

    std::shared_ptr<TKeptMailSender> Sender;
    std::unique_ptr<TPasswordReset> Reset;
    TUser Jan;
    // Message and Field are filled by the calls to Reset and shared by them, so they have to be
    // checked before the next call overwrites them.
    QString Message;
    TPasswordResetField Field = prfNone;
};

TEST(PasswordResetCodes, MaskAndPadding)
{
    // Addresses may be separated by commas or semicolons, and empty parts between them are
    // dropped. The first letter and the domain stay readable; a text without an @, or with nothing
    // before it, is masked completely. An empty text stays empty.
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"jan@x.pl, ala@y.pl", "j***@x.pl, a***@y.pl"},
        {"jan@x.pl;;  ala@y.pl ;", "j***@x.pl, a***@y.pl"},
        {"bezmalpy", "***"},
        {"@x.pl", "***"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPasswordReset::MaskEmail(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
    EXPECT_EQ(TPasswordReset::CodeOfRandom(42), QStringLiteral("000042"));
    // The code is the last six decimal digits of the number, padded with zeros on the left: 42
    // gives 000042 and 4294967295 gives 967295.
    EXPECT_EQ(TPasswordReset::CodeOfRandom(4294967295u), QStringLiteral("967295"));
    EXPECT_EQ(TPasswordReset::GenerateCode().size(), 6);
}

TEST_F(PasswordResetTest, MailCarriesTheCodeAndItSetsThePassword)
{
    // The spaces around the login are ignored.
    ASSERT_TRUE(Reset->SendCode(QStringLiteral(" jan "), Message, Field)) << Message.toStdString();
    EXPECT_EQ(Message, QStringLiteral("Kod wysłano na adres j***@x.pl. Kod jest ważny 15 minut."));
    ASSERT_EQ(Sender->Messages.size(), 1);
    const TMailMessage& mail = Sender->Messages.first();
    EXPECT_EQ(mail.ToAddress, QStringLiteral("jan@x.pl"));
    EXPECT_EQ(mail.Subject, QStringLiteral("Kod do ustawienia nowego hasła - Ardeno"));
    const QStringList lines = mail.Body.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.at(2), QStringLiteral("kod do ustawienia nowego hasła użytkownika jan w programie Ardeno:"));
    EXPECT_TRUE(lines.at(4).startsWith(QStringLiteral("    ")));
    EXPECT_TRUE(lines.at(8).startsWith(QStringLiteral("Komputer: ")));
    const QString code = MailedCode();
    // The code is cut in half below, so its length is settled first. A code 123456 would be typed
    // as " 123-456 ".
    ASSERT_EQ(code.size(), 6);
    // Spaces and hyphens between digits are ignored; a wrong repetition is no wrong code.
    const QString typed = QStringLiteral(" ") + code.left(3) + QStringLiteral("-") + code.mid(3) + QStringLiteral(" ");
    EXPECT_FALSE(Reset->ResetPassword(typed, QStringLiteral("Nowe#Haslo2"), QStringLiteral("Inne#Haslo2"), Message, Field));
    EXPECT_EQ(Field, prfPasswordConfirm);
    // Neither an empty password nor the initial one of the documentation; neither costs an attempt.
    for (const QString& refused : {QString(), AdminInitialPassword()}) {
        EXPECT_FALSE(Reset->ResetPassword(typed, refused, refused, Message, Field));
        EXPECT_EQ(Field, prfPassword);
        EXPECT_EQ(Message, NewPasswordRefusal(refused));
        // Without this, two empty texts would satisfy the comparison above and a refusal without a
        // reason would go unnoticed.
        EXPECT_FALSE(Message.isEmpty());
    }
    // The same code still works after three refusals, because none of them was about the code.
    EXPECT_TRUE(Reset->ResetPassword(typed, QStringLiteral("Nowe#Haslo2"), QStringLiteral("Nowe#Haslo2"), Message, Field));
    EXPECT_EQ(Message, QStringLiteral("Ustawiono nowe hasło użytkownika jan - zaloguj się nowym hasłem."));
    TUser signedIn;
    EXPECT_EQ(Users->Authenticate(QStringLiteral("jan"), QStringLiteral("Nowe#Haslo2"), signedIn), lrSuccess);
    // A code serves once: setting the password uses it up.
    EXPECT_FALSE(Reset->HasCode());
}

TEST_F(PasswordResetTest, FiveWrongCodesCancelTheCode)
{
    ASSERT_TRUE(Reset->SendCode(QStringLiteral("jan"), Message, Field));
    // The code is random and may happen to be 000000, in which case that would be the right
    // answer. The other value is then used as the wrong one.
    const QString wrong = MailedCode() == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(Reset->ResetPassword(wrong, QStringLiteral("Nowe#Haslo2"), QStringLiteral("Nowe#Haslo2"), Message, Field));
        // Five attempts are allowed: the first failure leaves 4 and the fourth leaves 1. The fifth
        // has a message of its own and cancels the code.
        EXPECT_EQ(Message, QStringLiteral("Nieprawidłowy kod. Pozostało prób: %1.").arg(5 - i));
    }
    EXPECT_FALSE(Reset->ResetPassword(wrong, QStringLiteral("Nowe#Haslo2"), QStringLiteral("Nowe#Haslo2"), Message, Field));
    EXPECT_EQ(Message, QStringLiteral("Nieprawidłowy kod - wykorzystano limit prób. Wyślij nowy kod."));
    EXPECT_FALSE(Reset->HasCode());
    // The right code no longer helps.
    EXPECT_FALSE(Reset->ResetPassword(MailedCode(), QStringLiteral("Nowe#Haslo2"), QStringLiteral("Nowe#Haslo2"), Message, Field));
    EXPECT_EQ(Message, QStringLiteral("Najpierw wyślij kod na adres e-mail."));
}

TEST_F(PasswordResetTest, ResendWaitAndExpiry)
{
    AddUser(QStringLiteral("ala"), QStringLiteral("Stare#Haslo1"), QStringLiteral("ala@y.pl"));
    ASSERT_TRUE(Reset->SendCode(QStringLiteral("jan"), Message, Field));
    Clock.AdvanceSeconds(20);
    // The wait between two codes is 60 s, so after 20 s there are 40 left. The login is compared
    // without regard to case, so writing it as JAN does not get round the wait.
    EXPECT_FALSE(Reset->SendCode(QStringLiteral("JAN"), Message, Field));
    EXPECT_EQ(Message, QStringLiteral("Kod został już wysłany - kolejny możesz wysłać za 40 s."));
    // Another user gets a code at once, replacing the first.
    EXPECT_TRUE(Reset->SendCode(QStringLiteral("ala"), Message, Field));
    EXPECT_EQ(Reset->User().Login, QStringLiteral("ala"));
    // Counted from the code sent to ala, exactly 900 s have passed. That moment already counts as
    // expired, so the last valid second lies before it.
    Clock.AdvanceSeconds(15 * 60);
    EXPECT_FALSE(Reset->HasCode());
    EXPECT_FALSE(Reset->ResetPassword(MailedCode(), QStringLiteral("Nowe#Haslo2"), QStringLiteral("Nowe#Haslo2"), Message, Field));
    // An expired code gets a different message from a code that was never sent or was cancelled,
    // although HasCode is false in each case.
    EXPECT_EQ(Message, QStringLiteral("Kod wygasł - wyślij nowy kod."));
}

TEST_F(PasswordResetTest, RefusalsBeforeSending)
{
    AddUser(QStringLiteral("bez"), QStringLiteral("Stare#Haslo1"));
    TUser off = AddUser(QStringLiteral("off"), QStringLiteral("Stare#Haslo1"), QStringLiteral("off@x.pl"));
    off.IsActive = false;
    AsAdministrator([&] { Users->Save(off); });
    // Each row breaks one condition for sending: a login that is blank after trimming, an unknown
    // one, an inactive account, and an account without an address. The account off has an address,
    // so its refusal is about being inactive.
    const struct {
        const char* Login;
        const char* Message;
    } cases[] = {
        {"   ", "Podaj login."},
        {"nikt", "Nie ma użytkownika o loginie nikt."},
        {"off", "Konto off jest nieaktywne - nie można zmienić hasła."},
        {"bez", "Użytkownik bez nie ma adresu e-mail w kartotece użytkowników - nowe hasło nada administrator (Użytkownicy - Zmień)."},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Reset->SendCode(QString::fromUtf8(c.Login), Message, Field));
        EXPECT_EQ(Message, QString::fromUtf8(c.Message)) << c.Login;
    }
    // The data of jan is in order, so the failure comes from the sender. Its text is passed on in
    // the message, and a code that could not be mailed is not kept.
    Sender->FailWith = QStringLiteral("serwer odrzucił");
    EXPECT_FALSE(Reset->SendCode(QStringLiteral("jan"), Message, Field));
    EXPECT_EQ(Message, QStringLiteral("Nie udało się wysłać kodu: serwer odrzucił"));
    EXPECT_FALSE(Reset->HasCode());
    EXPECT_TRUE(Sender->Messages.isEmpty());
}

TEST_F(PasswordResetTest, WindowFollowsTheLoginAndTheLimit)
{
    TfrmPasswordReset form(nullptr, Reset.get(), QStringLiteral("jan"));
    EXPECT_FALSE(form.CodeEdit()->isEnabled());
    form.SendCode();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Kod wysłano na adres j***@x.pl. Kod jest ważny 15 minut."));
    EXPECT_TRUE(form.CodeEdit()->isEnabled());
    // The code belongs to the user it was sent for. Another login in the box switches saving off,
    // and going back to jan, in whatever case, switches it on again without a new code.
    form.LoginEdit()->setText(QStringLiteral("ala"));
    EXPECT_FALSE(form.SaveButton()->isEnabled());
    form.LoginEdit()->setText(QStringLiteral("JAN"));
    EXPECT_TRUE(form.SaveButton()->isEnabled());
    const QString wrong = MailedCode() == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    // A valid and matching pair of passwords, so the refusals in the loop can only be about the
    // code.
    form.PasswordEdit()->setText(QStringLiteral("Nowe#Haslo2"));
    form.ConfirmEdit()->setText(QStringLiteral("Nowe#Haslo2"));
    for (int i = 0; i < 5; ++i) {
        form.CodeEdit()->setText(wrong);
        form.SavePassword();
    }
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nieprawidłowy kod - wykorzystano limit prób. Wyślij nowy kod."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_FALSE(form.CodeEdit()->isEnabled());
    Shot(&form, QStringLiteral("password-reset-limit"));
    // One second beyond the 60 s wait, so that a second code may be sent.
    Clock.AdvanceSeconds(61);
    form.SendCode();
    // MailedCode reads the latest message, which now carries the new code. The password boxes are
    // not filled again, as they still hold what was typed before the limit was reached.
    form.CodeEdit()->setText(MailedCode());
    form.SavePassword();
    EXPECT_TRUE(form.Done());
}

} // namespace
