#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uProgramParameters.h"
#include "platform/testing/FakeSmtpServer.h"
#include "users/uMailSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// An administrator is signed in before each test, because Save refuses to work without a session
// user, and is removed afterwards so that no later test inherits the sign-in.
class MailSettingsTest : public TTestDatabaseTest {
protected:
    MailSettingsTest() { TFixedSessionUser::Install(QStringLiteral("admin"), true); }
    ~MailSettingsTest() override { SetSessionUser(nullptr); }

    TProgramParameters Params{&Db.Connection()};

    // Passes validation as it stands. The blanks around host, user name and password are there on
    // purpose: saving must trim the first two and keep those of the password.
    static TMailSettings Valid()
    {
        TMailSettings s;
        s.Host = QStringLiteral(" smtp.firma.pl ");
        s.Port = 587;
        s.UseSsl = true;
        s.UserName = QStringLiteral(" biuro@firma.pl ");
        s.Password = QStringLiteral(" hasło ze spacją ");
        s.FromAddress = QStringLiteral("biuro@firma.pl");
        s.FromName = QStringLiteral("Biuro \"Firma\"");
        s.CopyToSelf = false;
        s.SavedByAdmin = true;
        return s;
    }
    // Covers the accounts of all companies, so an empty list means that no mail parameter is left
    // at all.
    QStringList MailNames() { return Params.Names(QStringLiteral("poczta.")); }
};

// Body of a single-part message (base64 after the blank line).
QString MailTestBody(const QByteArray& AData)
{
    // Headers end at the first blank line, and 4 is the length of its two line ends. The decoder
    // skips the line breaks inside the base64 text.
    const qsizetype start = AData.indexOf("\r\n\r\n");
    return QString::fromUtf8(QByteArray::fromBase64(AData.mid(start + 4)));
}

QString MailTestSubject(const QByteArray& AData)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    // 11 is the length of the line break plus "Subject: ", that is 2 + 9, so start lands on the
    // first character of the value.
    const qsizetype start = AData.indexOf("\r\nSubject: ") + 11;
    qsizetype end = start;
    // A long subject is folded: a line that begins with a blank continues the previous one. The
    // loop moves to the next line end until the character after it is no blank.
    do {
        end = AData.indexOf("\r\n", end + 1);
    } while (AData.at(end + 2) == ' ');
    // The bytes of all encoded words are joined before decoding as UTF-8, so a letter split
    // between two words still comes out whole.
    QByteArray out;
    auto it = word.globalMatch(QString::fromLatin1(AData.mid(start, end - start)));
    while (it.hasNext())
        out += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(out);
}

} // namespace

TEST(MailAddressTest, AddressesAndListsFollowTheProgramsRules)
{
    // "@firma.com.pl" has 13 characters, so 241 + 13 = 254 is the longest accepted address and one
    // more letter makes it 255.
    const QString local(241, QLatin1Char('a'));
    const struct {
        QString Address;
        bool Valid;
    } cases[] = {{QStringLiteral("jan@firma.pl"), true},
                 {QStringLiteral(" jan@firma.pl "), true},
                 {QStringLiteral("@firma.pl"), false},
                 {QStringLiteral("jan@@firma.pl"), false},
                 {QStringLiteral("jan@fir@ma.pl"), false},
                 {QStringLiteral("jan@.firma.pl"), false},
                 {QStringLiteral("jan@firma"), false},
                 {QStringLiteral("jan@firma.pl."), false},
                 {QStringLiteral("jan kowalski@firma.pl"), false},
                 {local + QStringLiteral("@firma.com.pl"), true},   // 254
                 {local + QStringLiteral("a@firma.com.pl"), false}}; // 255
    for (const auto& c : cases)
        EXPECT_EQ(uMailSettings::IsValidEmail(c.Address), c.Valid) << c.Address.toStdString();

    // Commas and semicolons both separate addresses and empty parts are skipped, but at least one
    // address must remain and one bad entry spoils the whole list.
    EXPECT_TRUE(IsValidEmailList(QStringLiteral("a@b.pl, c@d.pl;;")));
    EXPECT_EQ(NormalizeEmailList(QStringLiteral("a@b.pl, c@d.pl;;")), QStringLiteral("a@b.pl; c@d.pl"));
    EXPECT_FALSE(IsValidEmailList(QString()));
    EXPECT_FALSE(IsValidEmailList(QStringLiteral(" ;, ;")));
    EXPECT_FALSE(IsValidEmailList(QStringLiteral("a@b.pl; zly")));

    TMailSettings s;
    s.FromAddress = QStringLiteral(" biuro@firma.pl ");
    EXPECT_EQ(s.FromText(), QStringLiteral("biuro@firma.pl"));
    // The name is put in quotation marks, so its own ones are dropped and the outer blanks
    // trimmed. Without a name only the bare address is returned.
    s.FromName = QStringLiteral(" Biuro \"Rachunkowe\" ");
    EXPECT_EQ(s.FromText(), QStringLiteral("\"Biuro Rachunkowe\" <biuro@firma.pl>"));
}

TEST(MailAddressTest, ValidationGivesTheFirstProblem)
{
    TMailSettings s;
    s.Host = QStringLiteral("smtp.firma.pl");
    s.Port = 465;
    s.FromAddress = QStringLiteral("biuro@firma.pl");
    EXPECT_EQ(s.ValidationError(), QString());
    EXPECT_TRUE(s.IsConfigured());
    s.Port = 587;
    EXPECT_EQ(s.ValidationError(), QString());
    // The two values just outside the port range 1..65535.
    for (int port : {0, 65536}) {
        s.Port = port;
        EXPECT_EQ(s.ValidationError(), QStringLiteral("Podaj port serwera SMTP (zwykle 465 albo 587).")) << port;
    }
    // From here each new fault is added while the earlier ones stay, so every message also proves
    // the order of the checks: host before sender address, sender address before password.
    s.Port = 465;
    s.UserName = QStringLiteral("biuro");
    EXPECT_EQ(s.ValidationError(), QStringLiteral("Podaj hasło do skrzynki (albo usuń nazwę użytkownika, gdy serwer nie wymaga logowania)."));
    s.FromAddress = QStringLiteral("biuro");
    EXPECT_EQ(s.ValidationError(), QStringLiteral("Podaj prawidłowy adres e-mail nadawcy (skrzynka firmy)."));
    s.Host = QStringLiteral("smtp://firma.pl");
    EXPECT_TRUE(s.ValidationError().startsWith(QStringLiteral("Nieprawidłowa nazwa serwera SMTP - wpisz samą nazwę, np. ")));
    // A blank host has its own message, different from the one for a malformed name.
    s.Host = QStringLiteral("  ");
    EXPECT_TRUE(s.ValidationError().startsWith(QStringLiteral("Podaj serwer poczty wychodzącej (SMTP), np. ")));
    EXPECT_FALSE(s.IsConfigured());
}

TEST_F(MailSettingsTest, SavedSettingsReadBackAndAnEmptyHostRemovesThemAll)
{
    // Id 0 is the program's own account, other ids belong to companies; both are filled to show
    // that they are kept apart.
    TMailSettingsStore::Save(&Params, 0, Valid());
    TMailSettingsStore::Save(&Params, 3, Valid());
    EXPECT_EQ(Params.GetString(QStringLiteral("poczta.0.serwer")), QStringLiteral("smtp.firma.pl"));
    EXPECT_EQ(Params.GetString(QStringLiteral("poczta.0.ssl")), QStringLiteral("1"));
    EXPECT_FALSE(Params.GetString(QStringLiteral("poczta.0.haslo")).contains(QStringLiteral("hasło"))) << "the password is stored sealed";
    EXPECT_EQ(ConfiguredMailCompanyIds(&Params), QList<int>({0, 3}));

    TMailSettings loaded;
    QString error;
    TMailSettingsStore::Load(&Params, 0, loaded, error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(loaded.Host, QStringLiteral("smtp.firma.pl"));
    EXPECT_EQ(loaded.Port, 587);
    EXPECT_TRUE(loaded.UseSsl);
    EXPECT_EQ(loaded.UserName, QStringLiteral("biuro@firma.pl"));
    EXPECT_EQ(loaded.Password, QStringLiteral(" hasło ze spacją ")) << "the password is never trimmed";
    EXPECT_EQ(loaded.FromName, QStringLiteral("Biuro \"Firma\""));
    EXPECT_FALSE(loaded.CopyToSelf);
    EXPECT_TRUE(loaded.SavedByAdmin);

    // Fields left empty must delete their earlier parameters, not leave the old password behind. A
    // missing password is then no load error, unlike a damaged one.
    TMailSettings noPassword = Valid();
    noPassword.UserName.clear();
    noPassword.Password.clear();
    TMailSettingsStore::Save(&Params, 0, noPassword);
    EXPECT_FALSE(Params.Exists(QStringLiteral("poczta.0.haslo")));
    EXPECT_FALSE(Params.Exists(QStringLiteral("poczta.0.uzytkownik")));
    TMailSettingsStore::Load(&Params, 0, loaded, error);
    EXPECT_TRUE(loaded.Password.isEmpty());
    EXPECT_TRUE(error.isEmpty());

    // Port 0 fails validation before anything is written, so the 587 from the previous save is
    // still there.
    TMailSettings invalid = Valid();
    invalid.Port = 0;
    EXPECT_THROW(TMailSettingsStore::Save(&Params, 0, invalid), EMailError);
    EXPECT_EQ(Params.GetInteger(QStringLiteral("poczta.0.port")), 587) << "nothing written for invalid settings";

    // The port is still 0 here, yet the save succeeds: a blank host means removal, and then the
    // other fields are not validated.
    TMailSettings empty = invalid;
    empty.Host = QStringLiteral("   ");
    TMailSettingsStore::Save(&Params, 3, Valid());
    TMailSettingsStore::Save(&Params, 3, empty);
    for (const QString& n : MailNames())
        EXPECT_FALSE(n.startsWith(QStringLiteral("poczta.3."))) << n.toStdString();
    EXPECT_EQ(ConfiguredMailCompanyIds(&Params), QList<int>({0}));
    // The variable still holds port 587 and no copy to self from the earlier load, so these checks
    // show that Load puts back the defaults for an account without parameters.
    TMailSettingsStore::Load(&Params, 3, loaded, error);
    EXPECT_EQ(loaded.Port, 465);
    EXPECT_TRUE(loaded.UseSsl);
    EXPECT_TRUE(loaded.CopyToSelf);
    EXPECT_FALSE(loaded.SavedByAdmin);

    // The program's own account: every "poczta.0.*" parameter goes, whatever the other fields hold.
    TMailSettingsStore::Save(&Params, 0, Valid());
    TMailSettingsStore::Save(&Params, 0, empty);
    EXPECT_TRUE(MailNames().isEmpty()) << MailNames().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(ConfiguredMailCompanyIds(&Params).isEmpty());

    try {
        // Without parameters there is nowhere to write, which must end in a mail error with a
        // readable message.
        TMailSettingsStore::Save(nullptr, 0, Valid());
        FAIL();
    } catch (const EMailError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parametry programu: brak połączenia z bazą danych."));
    }
}

TEST_F(MailSettingsTest, TheSessionUserDecidesWhetherAnAdministratorSaved)
{
    // Refusal decides which half of the loop runs; StoredAdmin is looked at only for rows that are
    // saved. The first two rows share company 3, so the clerk's save must also take away the
    // administrator mark the first row left.
    struct TCase {
        const char* Name;
        std::shared_ptr<ISessionUser> User;
        int CompanyId;
        bool CallerSaysAdmin;
        QString Refusal;   // empty: saved
        bool StoredAdmin;
    };
    const auto admin = std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true);
    const auto clerk = std::make_shared<TFixedSessionUser>(QStringLiteral("anna"), false, 2);
    const QString signIn = QStringLiteral("Ustawienia poczty e-mail zapisuje zalogowany użytkownik - zaloguj się do programu.");
    const QString adminOnly = QStringLiteral("Konto e-mail programu może zmienić tylko administrator.");
    const TCase cases[] = {
        {"administrator, caller says no", admin, 3, false, {}, true},
        {"clerk, caller says administrator", clerk, 3, true, {}, false},
        {"clerk, program account", clerk, 0, true, adminOnly, false},
        {"administrator, program account", admin, 0, false, {}, true},
        {"nobody signed in", nullptr, 6, true, signIn, false},
    };
    for (const TCase& c : cases) {
        SetSessionUser(c.User);
        TMailSettings s = Valid();
        // The host carries the company id, so a value stored under the wrong company would show
        // up.
        s.Host = QStringLiteral("smtp.%1.pl").arg(c.CompanyId);
        s.SavedByAdmin = c.CallerSaysAdmin;
        // Read before the attempt, to prove afterwards that a refused save changed nothing.
        const QString before = Params.GetString(MailParameterName(c.CompanyId, QStringLiteral("serwer")));
        try {
            TMailSettingsStore::Save(&Params, c.CompanyId, s);
            // Reached only when Save did not throw, so it fails the row if a refusal was expected.
            EXPECT_TRUE(c.Refusal.isEmpty()) << c.Name;
        } catch (const EMailError& e) {
            EXPECT_EQ(e.Message(), c.Refusal) << c.Name;
        }
        if (!c.Refusal.isEmpty()) {
            EXPECT_EQ(Params.GetString(MailParameterName(c.CompanyId, QStringLiteral("serwer"))), before) << c.Name << ": nothing written";
            // Switching the account off is a change too.
            TMailSettings off;
            EXPECT_THROW(TMailSettingsStore::Save(&Params, c.CompanyId, off), EMailError) << c.Name;
            continue;
        }
        TMailSettings loaded;
        QString error;
        TMailSettingsStore::Load(&Params, c.CompanyId, loaded, error);
        EXPECT_EQ(loaded.Host, s.Host) << c.Name;
        EXPECT_EQ(loaded.SavedByAdmin, c.StoredAdmin) << c.Name;
    }
}

TEST_F(MailSettingsTest, DamagedPasswordAndPasswordResetAccount)
{
    TMailSettings settings;
    QString message;
    // No account is stored yet, so the search fails with the message that mail is not set up.
    EXPECT_FALSE(FindPasswordResetMailSettings(&Params, {}, settings, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Poczta e-mail nie jest ustawiona - nie można wysłać kodu.")));

    TFixedSessionUser::Install(QStringLiteral("anna"), false, 2);
    // An account saved by a clerk is not accepted for sending reset codes, and the message names
    // that reason.
    TMailSettingsStore::Save(&Params, 4, Valid());
    EXPECT_FALSE(FindPasswordResetMailSettings(&Params, {}, settings, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Ustawienia poczty e-mail zapisał użytkownik bez uprawnień administratora")));

    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    TMailSettingsStore::Save(&Params, 5, Valid());
    // The filter receives the company id and turns 5 away, which leaves only the clerk's account
    // 4, so nothing is found.
    EXPECT_FALSE(FindPasswordResetMailSettings(&Params, [](int AId) { return AId != 5; }, settings, message));
    // With 5 allowed the search passes over account 4 and returns the one the administrator saved.
    ASSERT_TRUE(FindPasswordResetMailSettings(&Params, [](int) { return true; }, settings, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(settings.Password, Valid().Password);

    // Two kinds of damage: text that is not base64, and proper base64 whose content is not a
    // sealed password.
    for (const QString& damaged : {QStringLiteral("to nie jest base64!"), QString::fromLatin1(QByteArray("QEVE nieprawdziwe dane").toBase64())}) {
        Params.SetString(QStringLiteral("poczta.5.haslo"), damaged);
        QString error;
        TMailSettingsStore::Load(&Params, 5, settings, error);
        // The variable held a password before this load, so Load must clear it rather than keep
        // the old one.
        EXPECT_TRUE(settings.Password.isEmpty());
        EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można odczytać zapisanego hasła poczty (dane uszkodzone) - wpisz hasło ponownie "
                                                    "w ustawieniach poczty. ")))
            << error.toStdString();
        EXPECT_EQ(settings.Host, QStringLiteral("smtp.firma.pl")) << "the rest of the settings is returned";
    }
    // Account 5 now fails to load and account 4 was saved by a clerk; the load error is the one
    // reported.
    EXPECT_FALSE(FindPasswordResetMailSettings(&Params, {}, settings, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Nie można odczytać zapisanego hasła poczty"))) << "the last load error";
}

TEST_F(MailSettingsTest, MessageArrivesAtTheServerWithSubjectAndUtf8Body)
{
    TFakeSmtpOptions options;
    options.UserName = QStringLiteral("biuro@firma.pl");
    options.Password = QStringLiteral("tajne");
    TFakeSmtpServer server(options);

    TMailSettings s;
    s.Host = QStringLiteral("127.0.0.1");
    // The port comes from the running fake server, and encryption is off for this plain
    // connection.
    s.Port = server.Port();
    s.UseSsl = false;
    s.UserName = options.UserName;
    s.Password = options.Password;
    s.FromAddress = QStringLiteral("biuro@firma.pl");
    s.FromName = QStringLiteral("Biuro Łódź");
    s.CopyToSelf = true;
    TMailMessage m;
    m.ToAddress = QStringLiteral("klient@example.com, drugi@example.com");
    m.CcAddress = QStringLiteral("kopia@example.com");
    m.Subject = QStringLiteral("Kod resetu hasła: 123 456 – ważny 15 minut");
    m.Body = QStringLiteral("Dzień dobry,\nTwój kod to 123456.\nZażółć gęślą jaźń.");
    NewMailSender()->Send(s, m);

    const auto messages = server.Messages();
    // Four recipients still mean a single message, handed over once.
    ASSERT_EQ(messages.size(), 1);
    const TFakeSmtpMessage& got = messages[0];
    EXPECT_EQ(got.MailFrom, QStringLiteral("biuro@firma.pl"));
    // The order is To, then Cc, then the sender's own copy, which appears only in this list and
    // not in the headers.
    EXPECT_EQ(got.Recipients, QStringList({QStringLiteral("klient@example.com"), QStringLiteral("drugi@example.com"),
                                           QStringLiteral("kopia@example.com"), QStringLiteral("biuro@firma.pl")}));
    EXPECT_EQ(got.AuthUser, options.UserName);
    EXPECT_EQ(MailTestSubject(got.Data), m.Subject);
    // Line ends in the body become CR LF, the form that mail uses.
    EXPECT_EQ(MailTestBody(got.Data), QStringLiteral("Dzień dobry,\r\nTwój kod to 123456.\r\nZażółć gęślą jaźń."));
    // Each further address goes on a folded line that begins with a blank.
    EXPECT_TRUE(got.Data.contains("\r\nTo: klient@example.com,\r\n drugi@example.com\r\n"));
    EXPECT_TRUE(got.Data.contains("\r\nCc: kopia@example.com\r\n"));
    EXPECT_FALSE(got.Data.contains("Bcc")) << "the copy to self is a blind one";
    // The password belongs to the login and must not turn up in the message itself.
    EXPECT_FALSE(got.Data.contains("tajne"));
}

TEST_F(MailSettingsTest, UnsafeOrIncompleteMessagesAreRefusedBeforeSending)
{
    // Stays running through the whole test, so its empty message list proves that the refused
    // messages never arrived.
    TFakeSmtpServer server;
    TMailSettings s;
    s.Host = QStringLiteral("127.0.0.1");
    s.Port = server.Port();
    s.UseSsl = false;
    s.FromAddress = QStringLiteral("biuro@firma.pl");
    TMailMessage m;
    m.ToAddress = QStringLiteral("klient@example.com");
    m.Subject = QStringLiteral("Temat");
    const auto sender = NewMailSender();

    TMailSettings brokenName = s;
    // If the break were kept, the rest of the name would become a header line of its own and add a
    // hidden recipient.
    brokenName.FromName = QStringLiteral("Biuro\r\nBcc: ofiara@example.com");
    try {
        sender->Send(brokenName, m);
        FAIL() << "a name with a line break must be refused";
    } catch (const EMailError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nie udało się przygotować wiadomości: "))) << e.Message().toStdString();
    }
    TMailMessage injected = m;
    // Here the break would put a second SMTP command behind the address.
    injected.ToAddress = QStringLiteral("klient@example.com\r\nRCPT TO:<x@y.pl>");
    EXPECT_THROW(sender->Send(s, injected), EMailError);

    TMailMessage noReceiver = m;
    // Separators alone make an empty list, which counts as no recipient.
    noReceiver.ToAddress = QStringLiteral(" ; ");
    try {
        sender->Send(s, noReceiver);
        FAIL();
    } catch (const EMailError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Podaj prawidłowy adres e-mail odbiorcy."));
    }
    TMailMessage badCc = m;
    // Cc may stay empty, as the other messages here do, but once filled it must be valid.
    badCc.CcAddress = QStringLiteral("zly");
    try {
        sender->Send(s, badCc);
        FAIL();
    } catch (const EMailError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nieprawidłowy adres kopii wiadomości."));
    }
    TMailMessage missingFile = m;
    // A missing attachment is reported with its path while the message is being prepared.
    missingFile.Attachments = {QStringLiteral("/nie/ma/takiego/pliku.pdf")};
    try {
        sender->Send(s, missingFile);
        FAIL();
    } catch (const EMailError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Brak pliku załącznika: /nie/ma/takiego/pliku.pdf"));
    }
    EXPECT_TRUE(server.Messages().isEmpty());

    // SSL asked for on a server that offers no STARTTLS: not sent, and the failure says what to check.
    TMailSettings ssl = s;
    ssl.UseSsl = true;
    try {
        sender->Send(ssl, m);
        FAIL();
    } catch (const EMailError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nie udało się wysłać wiadomości: "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("Sprawdź ustawienia poczty (serwer, port, szyfrowanie, użytkownik i hasło).")));
    }
    // Prepares without sending, to look at the connection type. With encryption on, port 465 means
    // TLS from the first byte, while the fake server's port leads to STARTTLS.
    const TPreparedMail prepared = TCdoMailSender::BuildMessage(ssl, m);
    EXPECT_EQ(prepared.Server.Security, TSmtpSecurity::StartTls);
    ssl.Port = 465;
    EXPECT_EQ(TCdoMailSender::BuildMessage(ssl, m).Server.Security, TSmtpSecurity::Implicit);
    EXPECT_TRUE(server.Messages().isEmpty());
}

TEST(MailSendingRight, TheHookDecidesAndItsFailureRefuses)
{
    // The hook is shared by the whole program, so the destructor puts the earlier one back however
    // the test ends.
    struct TRestore {
        TMailSendingRightHook Saved = MailSendingRightHook();
        ~TRestore() { MailSendingRightHook() = Saved; }
    } restore;
    // Without a hook nothing restricts sending, and a sender is handed out.
    MailSendingRightHook() = nullptr;
    EXPECT_TRUE(MailSendingBlockReason(5).isEmpty());
    EXPECT_NE(CheckedMailSender(5), nullptr);

    // The returned text is the reason for blocking, and an empty one means allowed: company 5 is
    // blocked, company 6 is not.
    MailSendingRightHook() = [](int ACompanyId) { return ACompanyId == 5 ? QStringLiteral("Abonament wygasł.") : QString(); };
    EXPECT_EQ(MailSendingBlockReason(5), QStringLiteral("Abonament wygasł."));
    EXPECT_TRUE(MailSendingBlockReason(6).isEmpty());
    try {
        CheckedMailSender(5);
        ADD_FAILURE() << "a blocked company got a sender";
    } catch (const EMailBlockedError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Abonament wygasł."));
    }

    // A check that fails counts as a refusal: the error becomes part of the reason and no sender
    // is given out.
    MailSendingRightHook() = [](int) -> QString { throw EMailError(QStringLiteral("brak bazy")); };
    EXPECT_EQ(MailSendingBlockReason(1), QStringLiteral("Nie sprawdzono prawa wysyłki e-maili: brak bazy"));
    EXPECT_THROW(CheckedMailSender(1), EMailBlockedError);
}
