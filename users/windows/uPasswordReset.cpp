/*
 * Carries out a password reset in two steps that share one object. SendCode looks up the user,
 * checks that he may get a code, mails it, and only then records the user, the digest of the code
 * and the times. ResetPassword relies on that record: it checks expiry, then the new password,
 * then the code, and saves the password for the recorded user. DropCode ends a code after success,
 * expiry or too many wrong entries. Ordinary failures come back as false with a message and the
 * field concerned, while a missing find or save function raises EUserError.
 */
#include "users/windows/uPasswordReset.h"

#include "db/uFileEncryption.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "users/uAppUser.h"
#include "users/uTwoFactorLogin.h"
#include "users/uUserRepository.h"
#include "users/uUserTwoFactor.h"

#include <QStringList>
#include <cmath>

namespace {

constexpr double PasswordResetMsPerDay = 86400000.0;

// TDateTime counts days, so a minute is about 0.000694 and comes out as 60000 ms. Rounding
// matters: a product of 59999.9999 cut down to an integer would lose a whole second in the later
// division by 1000.
qint64 PasswordResetMsBetween(TDateTime ALater, TDateTime AEarlier)
{
    return static_cast<qint64>(std::llround((ALater - AEarlier) * PasswordResetMsPerDay));
}

QString PasswordResetTitle(const QString& ATitle)
{
    const QString t = ATitle.trimmed();
    return t.isEmpty() ? QStringLiteral("program QEV") : t;
}

} // namespace

// With a null repository both functions stay empty and must come from the setters. Otherwise the
// lambdas keep the raw pointer, so the repository must live as long as they may be called. The
// mail settings function is not bound here in either case.
TPasswordReset::TPasswordReset(TUserRepository* AUsers)
{
    if (AUsers) {
        FFindUserFunc = [AUsers](const QString& ALogin, TUser& AUser) { return AUsers->FindByLogin(ALogin, AUser); };
        // Called once the code mailed to the user is typed back: he is the one changing his password.
        FSavePasswordProc = [AUsers](qint32 AId, const QString& APassword) {
            RunAsProvenUser(&AUsers->Connection(), AId, QString(), [&] { AUsers->ChangePassword(AId, APassword); });
        };
    }
}

// Every time check in this class goes through here, so a function set with SetNowFunc moves
// sending, expiry and the resend wait together.
TDateTime TPasswordReset::Clock() const
{
    return FNowFunc ? FNowFunc() : Now();
}

// FSentAt and FUser are left alone on purpose of use: the resend wait still counts after a code is
// gone, and ResetPassword names FUser in its messages after calling this.
void TPasswordReset::DropCode()
{
    FCodeHash.clear();
    FExpiresAt = 0;
    FAttempts = 0;
}

// The strict comparison matches the >= test in ResetPassword: at the very moment of FExpiresAt
// both treat the code as expired.
bool TPasswordReset::HasCode() const
{
    return !FCodeHash.isEmpty() && Clock() < FExpiresAt && FAttempts < PasswordResetMaxAttempts;
}

// Whole seconds are rounded down before subtracting: after 12.9 s, passed is 12 and the wait is
// 48. Zero means that a code may be sent now.
int TPasswordReset::ResendWaitSeconds() const
{
    if (FSentAt == 0)
        return 0;
    // A clock set back to before the sending time gives no wait; without this test the negative
    // difference would make the wait longer than 60 seconds.
    const TDateTime now = Clock();
    if (now < FSentAt)
        return 0;
    const qint64 passed = PasswordResetMsBetween(now, FSentAt) / 1000;
    return passed < PasswordResetResendSeconds ? static_cast<int>(PasswordResetResendSeconds - passed) : 0;
}

// Padding keeps the length fixed: 1000042 leaves 42 and gives "000042". The zeros count, because
// codes are compared as digests of their text.
QString TPasswordReset::CodeOfRandom(quint32 ARandom)
{
    return QStringLiteral("%1").arg(ARandom % 1000000u, PasswordResetCodeDigits, 10, QLatin1Char('0'));
}

QString TPasswordReset::GenerateCode()
{
    const QByteArray bytes = TFileEncryption::RandomBytes(4);
    quint32 value = 0;
    // Joins the four bytes with the first as the highest. The cast to quint8 is needed where char
    // is signed: a byte of 0x80 or more would otherwise extend its sign over the bits already
    // collected.
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<quint8>(bytes.at(i));
    return CodeOfRandom(value);
}

// Accepts a list split by commas or semicolons and skips empty items, such as the one after a
// trailing separator. The three stars are fixed, so they do not show how long the hidden part is.
QString TPasswordReset::MaskEmail(const QString& AAddresses)
{
    QString list = AAddresses;
    list.replace(QLatin1Char(','), QLatin1Char(';'));
    QStringList masked;
    for (const QString& item : list.split(QLatin1Char(';'))) {
        const QString address = item.trimmed();
        if (address.isEmpty())
            continue;
        const int at = address.indexOf(QLatin1Char('@'));
        // Covers both a missing at-sign (-1) and one in first place (0), where there is no leading
        // letter to show.
        if (at <= 0)
            masked << QStringLiteral("***");
        else
            masked << address.left(1) + QStringLiteral("***") + address.mid(at);
    }
    return masked.join(QStringLiteral(", "));
}

TMailMessage TPasswordReset::BuildMail(const QString& ARecipients, const QString& ALogin, const QString& AProgramTitle,
                                       const QString& ACode, const QString& AComputer)
{
    const QString title = PasswordResetTitle(AProgramTitle);
    TMailMessage mail;
    mail.ToAddress = ARecipients;
    mail.Subject = QStringLiteral("Kod do ustawienia nowego hasła - ") + title;
    const QStringList lines{
        QStringLiteral("Dzień dobry,"),
        QString(),
        Format(QStringLiteral("kod do ustawienia nowego hasła użytkownika %s w programie %s:"), ALogin, title),
        QString(),
        QStringLiteral("    ") + ACode,
        QString(),
        Format(QStringLiteral("Kod jest ważny %d minut. Jeśli nie prosisz o nowe hasło, zignoruj tę wiadomość - "
                              "dotychczasowe hasło nadal działa."),
               PasswordResetValidSeconds / 60),
        QString(),
        QStringLiteral("Komputer: ") + AComputer,
    };
    // CRLF is the line ending of Internet mail.
    mail.Body = lines.join(QStringLiteral("\r\n"));
    return mail;
}

bool TPasswordReset::SendCode(const QString& ALogin, QString& AMessage, TPasswordResetField& AField)
{
    // Early refusals concern the login, so that is the field preset here; later branches switch to
    // prfNone when no input is to blame.
    AField = prfLogin;
    AMessage.clear();
    const QString login = ALogin.trimmed();
    if (login.isEmpty()) {
        AMessage = QStringLiteral("Podaj login.");
        return false;
    }
    // Thrown outside the try block below, so a missing setup reaches the caller as an exception
    // instead of a message for the user.
    if (!FFindUserFunc)
        throw EUserError(QStringLiteral("Reset hasła nie ma ustawionego wyszukiwania użytkownika."));
    TUser user;
    try {
        if (!FFindUserFunc(login, user)) {
            AMessage = Format(QStringLiteral("Nie ma użytkownika o loginie %s."), login);
            return false;
        }
    } catch (const Exception& e) {
        AMessage = QStringLiteral("Nie można odczytać użytkownika: ") + e.Message();
        return false;
    }
    if (!user.IsActive) {
        AMessage = Format(QStringLiteral("Konto %s jest nieaktywne - nie można zmienić hasła."), user.Login);
        return false;
    }
    const int wait = ResendWaitSeconds();
    // A positive wait means that a code was sent, so FUser holds its recipient. The wait applies
    // to that user's Id, however the login was typed.
    if (wait > 0 && user.Id == FUser.Id) {
        AField = prfNone;
        AMessage = Format(QStringLiteral("Kod został już wysłany - kolejny możesz wysłać za %d s."), wait);
        return false;
    }
    const QString email = user.Email.trimmed();
    if (email.isEmpty() || !uMailSettings::IsValidEmail(email)) {
        if (user.IsAdmin)
            AMessage = Format(QStringLiteral("Nie można wysłać kodu - administrator %s nie ma adresu e-mail w kartotece "
                                             "użytkowników. Hasło może zmienić inny administrator (Użytkownicy - Zmień)."),
                              user.Login);
        else
            AMessage = Format(QStringLiteral("Użytkownik %s nie ma adresu e-mail w kartotece użytkowników - nowe hasło "
                                             "nada administrator (Użytkownicy - Zmień)."),
                              user.Login);
        return false;
    }
    AField = prfNone;
    TMailSettings settings;
    try {
        QString message;
        // With no function set, the short circuit leaves message empty and the general text is
        // used; a function that refuses can give its own reason.
        if (!FMailSettingsFunc || !FMailSettingsFunc(user, settings, message)) {
            AMessage = message.isEmpty() ? QStringLiteral("Poczta e-mail nie jest ustawiona - nie można wysłać kodu.")
                                         : message;
            return false;
        }
    } catch (const Exception& e) {
        AMessage = QStringLiteral("Nie można odczytać ustawień poczty: ") + e.Message();
        return false;
    }
    const QString code = GenerateCode();
    const TMailMessage mail = BuildMail(email, user.Login, FProgramTitle, code, ThisComputerName());
    const QString masked = MaskEmail(email);
    try {
        // The local shared_ptr keeps the sender alive until Send returns.
        std::shared_ptr<IMailSender> sender = FSender ? FSender : NewMailSender();
        sender->Send(settings, mail);
    } catch (const Exception& e) {
        LogWarningFmt(QStringLiteral("Reset hasła użytkownika %s: nie udało się wysłać kodu na adres %s - %s"), user.Login,
                      masked, e.Message());
        AMessage = QStringLiteral("Nie udało się wysłać kodu: ") + e.Message();
        return false;
    }
    // Recorded only after Send has returned without an exception, so a failed sending leaves an
    // earlier code, its user and its times in force. A successful one replaces them all.
    FUser = user;
    FRecipients = email;
    FCodeHash = Sha256Hex(code);
    FSentAt = Clock();
    // The divisor must be a floating-point number: 900 / 86400.0 is about 0.0104 of a day, whereas
    // integer division would give 0 and a code already expired.
    FExpiresAt = FSentAt + PasswordResetValidSeconds / 86400.0;
    FAttempts = 0;
    LogInfoFmt(QStringLiteral("Reset hasła: wysłano kod użytkownikowi %s na adres %s (nadawca %s)."), user.Login, masked,
               settings.FromAddress);
    AMessage = Format(QStringLiteral("Kod wysłano na adres %s. Kod jest ważny %d minut."), masked,
                      PasswordResetValidSeconds / 60);
    return true;
}

bool TPasswordReset::ResetPassword(const QString& ACode, const QString& ANewPassword, const QString& AConfirm,
                                   QString& AMessage, TPasswordResetField& AField)
{
    AField = prfCode;
    AMessage.clear();
    // Also true after DropCode, so a used or exhausted code leads back to sending a new one.
    if (FCodeHash.isEmpty()) {
        AMessage = QStringLiteral("Najpierw wyślij kod na adres e-mail.");
        AField = prfLogin;
        return false;
    }
    if (Clock() >= FExpiresAt) {
        DropCode();
        AMessage = QStringLiteral("Kod wygasł - wyślij nowy kod.");
        return false;
    }
    // The passwords are checked before the code, so a mismatch or a refused password does not use
    // up an attempt.
    const TUserValidationResult check = ValidatePasswordConfirmation(ANewPassword, AConfirm);
    if (check.HasError()) {
        AMessage = check.Message;
        AField = check.Field == ufPasswordConfirm ? prfPasswordConfirm : prfPassword;
        return false;
    }
    AMessage = NewPasswordRefusal(ANewPassword);
    if (!AMessage.isEmpty()) {
        AField = prfPassword;
        return false;
    }
    // Lets the code be typed in groups: "123 456" and "123-456" both become "123456". Leading
    // zeros must be typed.
    QString code = ACode;
    code.remove(QLatin1Char(' '));
    code.remove(QLatin1Char('-'));
    code = code.trimmed();
    if (Sha256Hex(code) == FCodeHash) {
        if (!FSavePasswordProc)
            throw EUserError(QStringLiteral("Reset hasła nie ma ustawionego zapisu hasła."));
        // If saving fails, the code and its attempt count stay as they were, so the user can try
        // again with the same code until it expires.
        try {
            FSavePasswordProc(FUser.Id, ANewPassword);
        } catch (const Exception& e) {
            LogErrorFmt(QStringLiteral("Reset hasła użytkownika %s: nie udało się zapisać hasła - %s"), FUser.Login,
                        e.Message());
            AMessage = QStringLiteral("Nie udało się zapisać hasła: ") + e.Message();
            AField = prfNone;
            return false;
        }
        DropCode();
        LogInfoFmt(QStringLiteral("Użytkownik %s ustawił nowe hasło kodem wysłanym e-mailem."), FUser.Login);
        AField = prfNone;
        AMessage = Format(QStringLiteral("Ustawiono nowe hasło użytkownika %s - zaloguj się nowym hasłem."), FUser.Login);
        return true;
    }
    // Counted before the test: the first wrong code leaves 5 - 1 = 4 tries, and the fifth makes 5
    // < 5 false, which drops the code.
    ++FAttempts;
    LogWarningFmt(QStringLiteral("Reset hasła użytkownika %s: błędny kod (próba %d z %d)."), FUser.Login, FAttempts,
                  PasswordResetMaxAttempts);
    if (FAttempts < PasswordResetMaxAttempts) {
        AMessage = Format(QStringLiteral("Nieprawidłowy kod. Pozostało prób: %d."), PasswordResetMaxAttempts - FAttempts);
        return false;
    }
    DropCode();
    AMessage = QStringLiteral("Nieprawidłowy kod - wykorzystano limit prób. Wyślij nowy kod.");
    return false;
}
