/*
 * Keeps the outgoing mail accounts as program parameters, one set of keys per company number with
 * 0 for the program's own account, and turns a message into MIME data that goes out over SMTP.
 * Save checks the settings, seals the password and writes all keys in one transaction; Load
 * reverses that. BuildMessage checks everything and prepares the server, the envelope and the data
 * before Send opens a connection. Password-reset codes use the first usable account whose stored
 * mark says an administrator saved it, and that mark is set by Save, not by its caller.
 */
#include "users/uMailSettings.h"

#include "db/uSessionUser.h"
#include "db/uFileEncryption.h"
#include "db/uDbTransaction.h"
#include "db/uProgramParameters.h"
#include "platform/crypto/Crypto.h"
#include "platform/net/MimeMessage.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Mail servers commonly refuse messages over 25 MB; a bigger attachment is not read at all.
constexpr qint64 MailMaxAttachmentBytes = qint64(25) * 1024 * 1024;

const QString kMailExampleHost = QStringLiteral("smtp.twojafirma.pl");

// The last part of each parameter name of an account. Save deletes by this list, so it must hold
// every key that MailWriteAll writes; a key missing here would outlive the removal of its account.
const QStringList& MailKeys()
{
    static const QStringList keys = {QStringLiteral("serwer"), QStringLiteral("port"), QStringLiteral("ssl"),
                                     QStringLiteral("uzytkownik"), QStringLiteral("haslo"), QStringLiteral("nadawca"),
                                     QStringLiteral("nadawca_nazwa"), QStringLiteral("kopia"), QStringLiteral("administrator")};
    return keys;
}

// An empty text is stored as no parameter at all, so Load falls back to its default. The Exists
// test keeps Delete from being called for a parameter that was never set.
void MailWriteText(TProgramParameters& AParameters, const QString& AName, const QString& AValue)
{
    if (AValue.isEmpty()) {
        if (AParameters.Exists(AName))
            AParameters.Delete(AName);
    } else {
        AParameters.SetString(AName, AValue);
    }
}

// The password is encrypted as UTF-8 and the binary result is put into Base64, because parameters
// hold text. An empty password stays empty, which lets MailWriteText drop the key. The UTF-8
// buffer is wiped once it has been sealed.
QString MailSealPassword(const QString& APassword)
{
    if (APassword.isEmpty())
        return QString();
    QByteArray plain = APassword.toUtf8();
    const QByteArray sealed = TFileEncryption::Encrypt(plain);
    SecureWipe(plain);
    return QString::fromLatin1(sealed.toBase64());
}

// Reverse of MailSealPassword: Base64, then decryption, then UTF-8. An empty text means no
// password and is not an error. Anything that cannot be decoded is thrown, and Load turns that
// into its AError text.
QString MailOpenPassword(const QString& AStored)
{
    const QString stored = AStored.trimmed();
    if (stored.isEmpty())
        return QString();
    // Strict decoding: by default Qt skips characters outside the Base64 alphabet, and a damaged
    // text would then reach the decryption as different bytes.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EMailError(QStringLiteral("zapis nie jest tekstem Base64."));
    QByteArray plain = TFileEncryption::Decrypt(*decoded);
    const QString password = QString::fromUtf8(plain);
    SecureWipe(plain);
    return password;
}

// The display name of each address stays empty, as the lists typed by users are split into bare
// addresses only.
QList<TMailAddress> MailAddresses(const QString& AList)
{
    QList<TMailAddress> out;
    for (const QString& a : SplitEmailList(AList))
        out.append({QString(), a});
    return out;
}

// With encryption on, the port decides how it begins: 465 speaks TLS from the first byte, while
// another port, such as 587, starts in plain text and switches with STARTTLS. With UseSsl off the
// port has no influence.
TSmtpSecurity MailSecurityOf(const TMailSettings& ASettings)
{
    if (!ASettings.UseSsl)
        return TSmtpSecurity::None;
    return ASettings.Port == 465 ? TSmtpSecurity::Implicit : TSmtpSecurity::StartTls;
}

} // namespace

// Weaker than ValidationError: it only tells whether an account has been filled in, not whether
// its values are correct.
bool TMailSettings::IsConfigured() const
{
    return !Host.trimmed().isEmpty() && !FromAddress.trimmed().isEmpty();
}

// Returns the text for the first problem found, or an empty string when the settings can be used.
// Save and BuildMessage both call it, so a rule added here applies to storing and to sending.
QString TMailSettings::ValidationError() const
{
    const QString host = Host.trimmed();
    if (host.isEmpty())
        return QStringLiteral("Podaj serwer poczty wychodzącej (SMTP), np. ") + kMailExampleHost + QLatin1Char('.');
    if (host.contains(QLatin1Char(' ')) || host.contains(QLatin1Char('/')))
        return QStringLiteral("Nieprawidłowa nazwa serwera SMTP - wpisz samą nazwę, np. ") + kMailExampleHost + QLatin1Char('.');
    if (Port < 1 || Port > 65535)
        return QStringLiteral("Podaj port serwera SMTP (zwykle 465 albo 587).");
    if (!uMailSettings::IsValidEmail(FromAddress))
        return QStringLiteral("Podaj prawidłowy adres e-mail nadawcy (skrzynka firmy).");
    // A user name needs a password, but both may be empty for a server that takes mail without
    // signing in.
    if (!UserName.trimmed().isEmpty() && Password.isEmpty())
        return QStringLiteral("Podaj hasło do skrzynki (albo usuń nazwę użytkownika, gdy serwer nie wymaga logowania).");
    return QString();
}

QString TMailSettings::FromText() const
{
    const QString name = FromName.trimmed().remove(QLatin1Char('"'));
    if (name.isEmpty())
        return FromAddress.trimmed();
    return QLatin1Char('"') + name + QStringLiteral("\" <") + FromAddress.trimmed() + QLatin1Char('>');
}

QStringList SplitEmailList(const QString& AText)
{
    QStringList out;
    QString text = AText;
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    for (const QString& item : text.split(QLatin1Char(';'))) {
        const QString a = item.trimmed();
        if (!a.isEmpty())
            out.append(a);
    }
    return out;
}

// A plausibility check, not a full parser: exactly one @ with text before it, a dot in the domain,
// no space, no dot at the end and at most 254 characters. Outer blanks are ignored, so callers
// trim the address themselves before using it.
bool uMailSettings::IsValidEmail(const QString& AText)
{
    const QString t = AText.trimmed();
    const qsizetype at = t.indexOf(QLatin1Char('@'));
    if (at <= 0 || t.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return false;
    const qsizetype dot = t.indexOf(QLatin1Char('.'), at);
    if (dot < at + 2)
        return false;
    if (t.endsWith(QLatin1Char('.')) || t.contains(QLatin1Char(' ')))
        return false;
    return t.size() <= 254;
}

bool IsValidEmailList(const QString& AText)
{
    const QStringList list = SplitEmailList(AText);
    // The test for an empty list is needed because all_of is true for no elements.
    return !list.isEmpty() && std::all_of(list.begin(), list.end(), [](const QString& a) { return uMailSettings::IsValidEmail(a); });
}

QString NormalizeEmailList(const QString& AText)
{
    return SplitEmailList(AText).join(QStringLiteral("; "));
}

std::shared_ptr<IMailSender> NewMailSender()
{
    return std::make_shared<TCdoMailSender>();
}

// Returns a reference to the one hook of the program, so assigning to the result installs it.
// While none is set, MailSendingBlockReason blocks nothing.
TMailSendingRightHook& MailSendingRightHook()
{
    static TMailSendingRightHook hook;
    return hook;
}

// An empty result means that sending is allowed. When the hook throws, the error becomes the
// reason, so a right that could not be checked blocks the mail instead of letting it through.
QString MailSendingBlockReason(int ACompanyId)
{
    const TMailSendingRightHook hook = MailSendingRightHook();
    if (!hook)
        return {};
    try {
        return hook(ACompanyId);
    } catch (const Exception& e) {
        return QStringLiteral("Nie sprawdzono prawa wysyłki e-maili: ") + e.Message();
    } catch (const std::exception& e) {
        return QStringLiteral("Nie sprawdzono prawa wysyłki e-maili: ") + QString::fromUtf8(e.what());
    }
}

// Hands out a sender only after the right has been asked for the company; a refusal is thrown as
// EMailBlockedError with the reason as its text. NewMailSender alone makes no such check.
std::shared_ptr<IMailSender> CheckedMailSender(int ACompanyId)
{
    const QString reason = MailSendingBlockReason(ACompanyId);
    if (!reason.isEmpty())
        throw EMailBlockedError(reason);
    return NewMailSender();
}

// For company 12 and key "port" the name is "poczta.12.port". ConfiguredMailCompanyIds takes the
// number back out of this form, so the two must change together.
QString MailParameterName(int ACompanyId, const QString& AKey)
{
    return QStringLiteral("poczta.") + QString::number(ACompanyId) + QLatin1Char('.') + AKey;
}

void TMailSettingsStore::Load(TProgramParameters* AParameters, int ACompanyId, TMailSettings& ASettings, QString& AError)
{
    // The output is reset first, so nothing from an earlier account remains and a null AParameters
    // still leaves port 465 and an empty error.
    ASettings = TMailSettings();
    ASettings.Port = 465;
    AError.clear();
    if (!AParameters)
        return;
    TProgramParameters& p = *AParameters;
    auto name = [ACompanyId](const char* AKey) { return MailParameterName(ACompanyId, QLatin1String(AKey)); };
    ASettings.Host = p.GetString(name("serwer"), QString());
    ASettings.Port = p.GetInteger(name("port"), 465);
    ASettings.UseSsl = p.GetBoolean(name("ssl"), true);
    ASettings.UserName = p.GetString(name("uzytkownik"), QString());
    // Read outside the try block below: an exception from reading parameters goes to the caller
    // and is not reported as a damaged password.
    const QString stored = p.GetString(name("haslo"), QString());
    ASettings.FromAddress = p.GetString(name("nadawca"), QString());
    ASettings.FromName = p.GetString(name("nadawca_nazwa"), QString());
    ASettings.CopyToSelf = p.GetBoolean(name("kopia"), true);
    ASettings.SavedByAdmin = p.GetBoolean(name("administrator"), false);
    try {
        ASettings.Password = MailOpenPassword(stored);
    } catch (const Exception& e) {
        // Only the password is lost; the other fields stay loaded, so the user has just the
        // password to type again.
        ASettings.Password.clear();
        AError = QStringLiteral("Nie można odczytać zapisanego hasła poczty (dane uszkodzone) - wpisz hasło ponownie w ustawieniach "
                                "poczty. ")
            + e.Message();
    }
}

namespace {

// Opens no transaction itself; Save wraps the call in one. Empty texts remove their keys, while
// the port and the flags are written each time, even when they equal the defaults of Load.
void MailWriteAll(TProgramParameters& p, int ACompanyId, const TMailSettings& ASettings, const QString& ASealedPassword)
{
    MailWriteText(p, MailParameterName(ACompanyId, QStringLiteral("serwer")), ASettings.Host.trimmed());
    p.SetInteger(MailParameterName(ACompanyId, QStringLiteral("port")), ASettings.Port);
    p.SetBoolean(MailParameterName(ACompanyId, QStringLiteral("ssl")), ASettings.UseSsl);
    MailWriteText(p, MailParameterName(ACompanyId, QStringLiteral("uzytkownik")), ASettings.UserName.trimmed());
    MailWriteText(p, MailParameterName(ACompanyId, QStringLiteral("haslo")), ASealedPassword);
    MailWriteText(p, MailParameterName(ACompanyId, QStringLiteral("nadawca")), ASettings.FromAddress.trimmed());
    MailWriteText(p, MailParameterName(ACompanyId, QStringLiteral("nadawca_nazwa")), ASettings.FromName.trimmed());
    p.SetBoolean(MailParameterName(ACompanyId, QStringLiteral("kopia")), ASettings.CopyToSelf);
    p.SetBoolean(MailParameterName(ACompanyId, QStringLiteral("administrator")), ASettings.SavedByAdmin);
}

} // namespace

void TMailSettingsStore::Save(TProgramParameters* AParameters, int ACompanyId, const TMailSettings& ASettings)
{
    if (!AParameters)
        throw EMailError(QStringLiteral("Parametry programu: brak połączenia z bazą danych."));
    // Who saves is the signed-in user as stored now: the password-reset codes trust only an administrator's account.
    const auto user = SessionUser();
    if (!user)
        throw EMailError(QStringLiteral("Ustawienia poczty e-mail zapisuje zalogowany użytkownik - zaloguj się do programu."));
    const bool admin = user->IsAdmin();
    // Account 0 belongs to the whole program, hence the stricter rule; for another company number
    // a signed-in user is enough at this point.
    if (ACompanyId == 0 && !admin)
        throw EMailError(QStringLiteral("Konto e-mail programu może zmienić tylko administrator."));
    TProgramParameters& p = *AParameters;
    // All keys of one account change together or not at all.
    if (ASettings.Host.trimmed().isEmpty()) {
        // An empty host means removing the account, so this branch comes before the validation,
        // which would refuse an empty host.
        RunInTransaction(p.Connection(), [&] {
            for (const QString& key : MailKeys()) {
                const QString n = MailParameterName(ACompanyId, key);
                if (p.Exists(n))
                    p.Delete(n);
            }
        });
        return;
    }
    const QString error = ASettings.ValidationError();
    if (!error.isEmpty())
        throw EMailError(error);
    // Sealed before anything is written, so a failure of the encryption leaves the stored settings as they were.
    const QString sealedPassword = MailSealPassword(ASettings.Password);
    // The mark comes from the session user, and whatever the caller had in SavedByAdmin is
    // overwritten. When someone who is not an administrator saves an account again, it stops
    // serving password-reset codes.
    TMailSettings stored = ASettings;
    stored.SavedByAdmin = admin;
    RunInTransaction(p.Connection(), [&] { MailWriteAll(p, ACompanyId, stored, sealedPassword); });
}

// An account counts as existing when its "serwer" key does. The ids come back ascending and
// without duplicates, so the program's account 0 is first when it is set.
QList<int> ConfiguredMailCompanyIds(TProgramParameters* AParameters)
{
    QList<int> ids;
    if (!AParameters)
        return ids;
    const QString prefix = QStringLiteral("poczta.");
    const QString suffix = QStringLiteral(".serwer");
    for (const QString& n : AParameters->Names(prefix)) {
        // Both parts are 7 characters long, so a name needs at least 15 to hold a number.
        // "poczta.serwer" matches both ends, which overlap at the dot, but has only 13 and is
        // skipped.
        if (!n.endsWith(suffix) || n.size() <= prefix.size() + suffix.size())
            continue;
        bool ok = false;
        // For "poczta.12.serwer", 16 characters long, this takes 16 - 7 - 7 = 2 characters from
        // position 7 and gives 12. Text that is no number is skipped.
        const int id = n.mid(prefix.size(), n.size() - prefix.size() - suffix.size()).toInt(&ok);
        // Different names can give the same number, as "01" and "1" do, hence the test for
        // duplicates.
        if (ok && id >= 0 && !ids.contains(id))
            ids.append(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool FindPasswordResetMailSettings(TProgramParameters* AParameters, const TMailCompanyFilter& ACompanyFilter,
                                   TMailSettings& ASettings, QString& AMessage)
{
    ASettings = TMailSettings();
    // The general message stands until an account is found or a more exact reason replaces it, so
    // a False result comes with a text for the user.
    AMessage = QStringLiteral("Poczta e-mail nie jest ustawiona - nie można wysłać kodu. Poproś administratora o nowe hasło "
                              "(administrator ustawia konto e-mail programu w parametrach programu - zakładka „Poczta e-mail” - "
                              "albo pocztę firmy).");
    QString lastError;
    bool metNonAdmin = false;
    for (int id : ConfiguredMailCompanyIds(AParameters)) {
        // The filter is for companies only: account 0 is tried regardless, and without a filter no
        // company is left out.
        if (id != 0 && ACompanyFilter && !ACompanyFilter(id))
            continue;
        TMailSettings s;
        QString error;
        TMailSettingsStore::Load(AParameters, id, s, error);
        if (!s.IsConfigured())
            continue;
        if (!error.isEmpty()) {
            // An account whose password cannot be opened does not stop the search; its error is
            // shown only if no later account will do.
            lastError = error;
            continue;
        }
        // Accounts are tried in ascending order and the first one saved by an administrator wins.
        // If 0 was saved by an ordinary user and 3 by an administrator, 3 is used.
        if (s.SavedByAdmin) {
            ASettings = s;
            AMessage.clear();
            return true;
        }
        metNonAdmin = true;
    }
    // An unreadable password takes precedence over the missing administrator mark when both were
    // met.
    if (!lastError.isEmpty())
        AMessage = lastError;
    else if (metNonAdmin)
        AMessage = QStringLiteral("Ustawienia poczty e-mail zapisał użytkownik bez uprawnień administratora - kody resetu hasła "
                                  "wysyła tylko poczta zapisana przez administratora. Poproś administratora o nowe hasło albo o "
                                  "ponowne zapisanie ustawień poczty.");
    return false;
}

// Does all the work that needs no network. Settings, addresses and the presence of the attachments
// are checked before the first attachment is read, so a wrong address is reported without loading
// files.
TPreparedMail TCdoMailSender::BuildMessage(const TMailSettings& ASettings, const TMailMessage& AMessage)
{
    const QString error = ASettings.ValidationError();
    if (!error.isEmpty())
        throw EMailError(error);
    if (!IsValidEmailList(AMessage.ToAddress))
        throw EMailError(QStringLiteral("Podaj prawidłowy adres e-mail odbiorcy."));
    if (!AMessage.CcAddress.trimmed().isEmpty() && !IsValidEmailList(AMessage.CcAddress))
        throw EMailError(QStringLiteral("Nieprawidłowy adres kopii wiadomości."));
    for (const QString& path : AMessage.Attachments)
        if (!QFileInfo(path).isFile())
            throw EMailError(Format(QStringLiteral("Brak pliku załącznika: %s"), path));

    try {
        TPreparedMail mail;
        mail.Server.Host = ASettings.Host.trimmed();
        mail.Server.Port = ASettings.Port;
        mail.Server.Security = MailSecurityOf(ASettings);
        mail.Server.ConnectTimeoutSeconds = 30;
        // Without a user name the password is not handed over either, even if one is stored.
        if (!ASettings.UserName.trimmed().isEmpty()) {
            mail.Server.UserName = ASettings.UserName.trimmed();
            mail.Server.Password = ASettings.Password;
        }

        TMailContent content;
        // The quotes are dropped from the name as in FromText, but name and address stay separate
        // here, and BuildMimeMessage receives them as two values.
        content.From = {ASettings.FromName.trimmed().remove(QLatin1Char('"')), ASettings.FromAddress.trimmed()};
        content.To = MailAddresses(AMessage.ToAddress);
        if (!AMessage.CcAddress.trimmed().isEmpty())
            content.Cc = MailAddresses(AMessage.CcAddress);
        content.Subject = AMessage.Subject;
        content.TextBody = AMessage.Body;
        for (const QString& path : AMessage.Attachments) {
            QByteArray data;
            try {
                // Each attachment is limited on its own; the sum of several is not limited here. A
                // file that disappears after the check above ends up in this handler as well.
                data = ReadOutsideFile(path, MailMaxAttachmentBytes);
            } catch (const EOutsideFileError& e) {
                throw EMailError(Format(QStringLiteral("Nie można odczytać pliku załącznika „%s”: %s"), path, e.Reason()));
            }
            content.Attachments.append({QFileInfo(path).fileName(), "application/octet-stream", data});
        }
        mail.Data = BuildMimeMessage(content);

        mail.MailFrom = ASettings.FromAddress.trimmed();
        // The envelope lists everyone who gets the mail, whatever the headers show. An empty copy
        // field splits into no addresses, so it needs no test here.
        mail.Recipients = SplitEmailList(AMessage.ToAddress) + SplitEmailList(AMessage.CcAddress);
        if (ASettings.CopyToSelf)
            mail.Recipients.append(ASettings.FromAddress.trimmed()); // the blind copy: envelope only
        return mail;
    } catch (const Exception& e) {
        throw EMailError(QStringLiteral("Nie udało się przygotować wiadomości: ") + e.Message().trimmed());
    }
}

void TCdoMailSender::Send(const TMailSettings& ASettings, const TMailMessage& AMessage)
{
    // Stands outside the try block, so errors of the preparation keep their own text and do not
    // get the wording of a failed sending.
    const TPreparedMail mail = BuildMessage(ASettings, AMessage);
    try {
        SmtpSend(mail.Server, mail.MailFrom, mail.Recipients, mail.Data);
    } catch (const ENetTransportError& e) {
        // Transport errors get the hint to check the mail settings, while another ENetError is
        // passed on with its own message alone. Callers thus see EMailError for both.
        throw EMailError(QStringLiteral("Nie udało się wysłać wiadomości: ") + e.Message().trimmed()
                         + QStringLiteral(" Sprawdź ustawienia poczty (serwer, port, szyfrowanie, użytkownik i hasło)."));
    } catch (const ENetError& e) {
        throw EMailError(QStringLiteral("Nie udało się wysłać wiadomości: ") + e.Message().trimmed());
    }
}
