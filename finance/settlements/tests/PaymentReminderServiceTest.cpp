// The reminder service over a company's invoices and a loopback SMTP server: which receivables are listed,
// whose address a reminder goes to, every attempt in the history, the refusals before any attempt, the
// attachment's private folder, and the start-up count that never fails.

#include "PaymentReminderBook.h"

#include "db/testing/LogText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Due dates in the cases below are read against this day. One of 2025-03-10 is ten days overdue
// and so at the 7-day stage, and one of 2025-03-22 is two days ahead and so inside the three-day
// window before the due date.
const TDateTime ReminderDay = EncodeDate(2025, 3, 20);

class PaymentReminderServiceTest : public ::testing::Test {
protected:
    TReminderBook Book;
    // Built from the address of Book.Invoices and from Book.Company, so Book has to be declared
    // first: members are constructed in order of declaration and destroyed in reverse.
    TPaymentReminderService Service{&Book.Invoices, Book.Company};

    // The default settings have reminders switched off, and Prepare would then return an empty
    // list. The user set here is the one the history rows are later searched for.
    void SetUp() override
    {
        Book.EnableReminders(true);
        Service.CurrentUser() = QStringLiteral("jan");
    }
    // A number that is not in the list fails the test but does not stop it: the caller goes on
    // with an empty reminder, so the expectations after it may fail as well. The first match wins.
    TPaymentReminder Find(const TPaymentReminders& AList, const QString& ANumber)
    {
        for (const TPaymentReminder& r : AList)
            if (r.Item.Number == ANumber)
                return r;
        ADD_FAILURE() << "no reminder " << ANumber.toStdString();
        return {};
    }
    // Counts failed and successful attempts alike; tests that need one kind filter on wynik
    // themselves.
    int HistoryRows() { return Book.Count(QStringLiteral("SELECT COUNT(*) FROM windykacja_przypomnienie")); }
};

// The Subject header of a sent mail, its encoded words decoded.
QString SentSubject(const QByteArray& AData)
{
    // The searched text begins with the line break before the header name, so a Subject inside
    // another line does not match. Its length is 11, which puts the start right at the value.
    const qsizetype at = AData.indexOf("\r\nSubject: ") + 11;
    qsizetype stop = AData.indexOf("\r\n", at);
    // A long header is folded: a line that begins with a space continues the one before. The end
    // therefore moves on until the next line starts with something else.
    while (stop >= 0 && AData.mid(stop + 2, 1) == " ")
        stop = AData.indexOf("\r\n", stop + 2);
    QString subject;
    // simplified() turns each fold, a line break with its space, into one space, so the split
    // yields whole words.
    for (const QByteArray& word : AData.mid(at, stop - at).simplified().split(' ')) {
        // The opening mark has 10 characters and the closing one 2, so the Base64 text is the word
        // without 12. Encoded words are joined without a space, since the space between two of
        // them only separates them; a plain word gets its space back.
        if (word.startsWith("=?UTF-8?B?") && word.endsWith("?="))
            subject += QString::fromUtf8(QByteArray::fromBase64(word.mid(10, word.size() - 12)));
        else
            subject += (subject.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromLatin1(word);
    }
    return subject;
}

} // namespace

TEST_F(PaymentReminderServiceTest, ListsOpenIssuedInvoicesWithTheirDebtorsAddresses)
{
    // The second argument is the general address and the third the document address. The two cards
    // differ in which of them is filled, and that decides the address expected further down.
    const int withCard = Book.Contractor("Alfa", "ogolny@alfa.pl", "dok@alfa.pl");
    const int generalOnly = Book.Contractor("Gamma", "ogolny@gamma.pl", "", "1234563218");
    Book.Invoice("FV 12/2025", "2025-03-01", "2025-03-10", 1000, withCard, "kupiec@alfa.pl");
    // Paid in full, so nothing is outstanding and the invoice is no receivable.
    Book.Pay(Book.Invoice("FV/2", "2025-03-01", "2025-03-10", 100), 100);
    // Overdue and with an address, so the last argument alone keeps this invoice out of the list;
    // the 3 of the next one does the same.
    Book.Invoice("FV/3", "2025-03-01", "2025-03-10", 100, 0, "a@x.pl", 1);
    Book.Invoice("FV/4", "2025-03-01", "2025-03-10", 100, 0, "a@x.pl", 3);
    // Without a due date there is no day to count a stage from, and the invoice is not listed.
    Book.Invoice("FV/5", "2025-03-01", "", 100, 0, "a@x.pl");
    // Issued one day after ReminderDay, so it is no receivable yet, although its due date has
    // passed.
    Book.Invoice("FV/6", "2025-03-21", "2025-03-10", 100, 0, "a@x.pl");
    Book.Invoice("FV/7", "2025-03-01", "2025-03-11", 100, generalOnly, "kupiec@gamma.pl");
    Book.Invoice("FV/8", "2025-03-01", "2025-03-15", 100);
    Book.Invoice("FV/9", "2025-03-01", "2025-03-22", 100, generalOnly);
    // A part payment leaves the invoice in the list with 300 - 120 = 180 outstanding.
    Book.Pay(Book.Invoice("FV/10", "2025-03-01", "2025-03-01", 300), 120);

    QStringList listed;
    // Noon of the day is passed in, so that a time of day is seen not to change which invoices are
    // listed.
    for (const TPaymentReminderItem& i : Service.Receivables(ReminderDay + 0.5))
        listed << i.Number;
    EXPECT_EQ(listed.join(u','), QStringLiteral("FV/10,FV/9,FV/8,FV/7,FV 12/2025")) << "in the invoice list's order";

    // The callback returns bare digits and gets the currency of the receivable; the spaces in the
    // expected account are put in by the service.
    Service.CreditorAccount() = [](const QString& ACurrency) {
        return ACurrency == QStringLiteral("PLN") ? QStringLiteral("61109010140000071219812874") : QString();
    };
    const TPaymentReminders list = Service.Prepare(ReminderDay);
    QStringList order;
    for (const TPaymentReminder& r : list)
        order << r.Item.Number + u' ' + StageText(r.Stage);
    // Prepare sorts anew, the most overdue first: 19 days reach the 14-day stage, 10 and 9 days
    // the 7-day stage, and FV/9 has two days left.
    EXPECT_EQ(order.join(u','), QStringLiteral("FV/10 14 dni po terminie,FV 12/2025 7 dni po terminie,FV/7 7 dni po terminie,"
                                              "FV/9 3 dni przed terminem"))
        << "FV/8 is five days overdue: no stage yet";

    // Each of the next three lookups takes one step of the address order: the card's document
    // address, then the buyer's contact on the invoice, then the card's general address. This
    // invoice has a contact too, and it loses.
    const TPaymentReminder alfa = Find(list, QStringLiteral("FV 12/2025"));
    EXPECT_EQ(alfa.Email, QStringLiteral("dok@alfa.pl")) << "the contractor's document address wins";
    EXPECT_EQ(alfa.BankAccount, QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    EXPECT_EQ(alfa.Subject, QStringLiteral("Przypomnienie o zaległej płatności - faktura FV 12/2025"));
    EXPECT_TRUE(alfa.Body.contains(QStringLiteral("Numer rachunku: 61 1090 1014 0000 0712 1981 2874\r\n")));
    EXPECT_TRUE(alfa.Body.endsWith(QStringLiteral("Beta Spółka Akcyjna")));
    // The flag is set although this test gives the service no PdfWriter: preparing a reminder does
    // not call for one.
    EXPECT_TRUE(alfa.AttachInvoicePdf);
    EXPECT_EQ(Find(list, QStringLiteral("FV/7")).Email, QStringLiteral("kupiec@gamma.pl")) << "the buyer's contact before the general address";
    EXPECT_EQ(Find(list, QStringLiteral("FV/9")).Email, QStringLiteral("ogolny@gamma.pl"));
    EXPECT_EQ(Find(list, QStringLiteral("FV/10")).Item.Outstanding, Currency::FromInt(180));
    // A reminder without an address stays in the list with its problem, so the user can see whom
    // to complete.
    EXPECT_EQ(Find(list, QStringLiteral("FV/10")).Problem,
              QStringLiteral("Brak adresu e-mail kontrahenta - nie do wysłania (uzupełnij adres w kartotece kontrahenta)."));
    // Four reminders were prepared, and FV/10 has no address to go to.
    EXPECT_EQ(Service.PendingCount(ReminderDay), 3);

    // Settings passed to Prepare take the place of the saved ones, which SetUp switched on.
    TPaymentReminderSettings off = DefaultReminderSettings();
    EXPECT_TRUE(Service.Prepare(ReminderDay, off).isEmpty());
}

TEST_F(PaymentReminderServiceTest, SendsRecordsEveryAttemptAndRefusesARepeat)
{
    TFakeSmtpServer server;
    Book.Invoice("FV 12/2025", "2025-03-01", "2025-03-10", 1000, 0, "kupiec@alfa.pl");
    QString folderSeen;
    QFileDevice::Permissions folderRights;
    // Send calls this while its working folder exists. The path and the rights have to be noted
    // here, because the folder is gone once Send returns.
    Service.PdfWriter() = [&](int, const QString& AFile) {
        folderSeen = QFileInfo(AFile).absolutePath();
        folderRights = QFileInfo(folderSeen).permissions();
        QFile f(AFile);
        // A failed ASSERT leaves only this lambda, which has to return void for it; Send would go
        // on with a missing file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 faktura");
    };
    const TPaymentReminders list = Service.Prepare(ReminderDay);
    ASSERT_EQ(list.size(), 1);
    // A copy takes the failed attempt, so that the reminders copied from the list later start
    // without a result.
    TPaymentReminder unset = list.first();

    // Without a mail server the attempt fails and is recorded.
    EXPECT_FALSE(Service.Send(unset, TMailSettings()));
    EXPECT_EQ(unset.ResultText, QStringLiteral("błąd: Poczta firmy nie jest ustawiona - przypomnienia wysyła poczta firmy."));
    // The history keeps the bare message with wynik 0; the word put before it belongs to
    // ResultText alone.
    EXPECT_EQ(Book.Count(QStringLiteral("SELECT COUNT(*) FROM windykacja_przypomnienie WHERE wynik = 0 AND komunikat = 'Poczta firmy nie jest "
                                        "ustawiona - przypomnienia wysyła poczta firmy.'")),
              1);
    EXPECT_TRUE(unset.CanSend()) << "a failure may be sent again";

    TPaymentReminder r = list.first();
    // Copied before the first sending, this one still looks unsent afterwards, like a row in a
    // list another user opened earlier.
    TPaymentReminder copy = list.first();
    ASSERT_TRUE(Service.Send(r, TReminderBook::Mail(server.Port()))) << r.ResultText.toStdString();
    EXPECT_EQ(r.ResultText, QStringLiteral("wysłano: kupiec@alfa.pl"));
    EXPECT_TRUE(r.Sent);
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_EQ(server.Messages().first().Recipients, QStringList{QStringLiteral("kupiec@alfa.pl")});
    // The space and the slash of the number become hyphens, since a slash would otherwise split
    // the file name into folders.
    EXPECT_TRUE(server.Messages().first().Data.contains("Faktura_FV-12-2025.pdf"));
    EXPECT_TRUE(QFileInfo(folderSeen).fileName().startsWith(QStringLiteral("QEV-Przypomnienie-{"))) << folderSeen.toStdString();
    // Qt reports the rights of the owner and of the current user separately, so both sets are
    // listed when they are the same person. The exact comparison also fails if the group or others
    // have a right.
    EXPECT_EQ(folderRights, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                                | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_FALSE(QFileInfo::exists(folderSeen)) << "the working folder is gone";
    // The stage is stored as a kind and a number of days: code 2 is the kind after the due date,
    // and 7 the stage reached at ten days overdue.
    EXPECT_EQ(Book.Count(QStringLiteral("SELECT COUNT(*) FROM windykacja_przypomnienie WHERE wynik = 1 AND adres = 'kupiec@alfa.pl' AND "
                                        "uzytkownik = 'jan' AND etap_rodzaj = 2 AND etap_dni = 7")),
              1);

    // The reminder itself knows it was sent, and its text differs from the one the copy gets
    // below.
    EXPECT_FALSE(Service.Send(r, TReminderBook::Mail(server.Port())));
    EXPECT_EQ(r.ResultText, QStringLiteral("Przypomnienie zostało już wysłane."));
    // The same reminder of another list, sent meanwhile elsewhere.
    EXPECT_FALSE(Service.Send(copy, TReminderBook::Mail(server.Port())));
    // Nothing in the copy says that it was sent, so Send has to look in the history at the moment
    // of sending rather than trust the prepared list.
    EXPECT_EQ(copy.ResultText, QStringLiteral("Etap „7 dni po terminie” został już wysłany - bez ponownej wysyłki."));
    // The refusal becomes the reminder's Problem too, which makes CanSend false from then on.
    EXPECT_EQ(copy.Problem, copy.ResultText);
    EXPECT_EQ(server.Messages().size(), 1);
    // One row for the attempt without a mail server and one for the sent mail; the two refusals
    // added none.
    EXPECT_EQ(HistoryRows(), 2);
    EXPECT_TRUE(Service.Prepare(ReminderDay).isEmpty()) << "the stage is done";

    // A folder that a writer fails in goes as well.
    Book.Invoice("FV/2", "2025-03-01", "2025-03-10", 100, 0, "b@x.pl");
    // The exception must not leave Send: it becomes the result of the attempt, and the folder is
    // removed on this path as well.
    Service.PdfWriter() = [&](int, const QString& AFile) {
        folderSeen = QFileInfo(AFile).absolutePath();
        throw EPaymentReminderError(QStringLiteral("Brak wydruku."));
    };
    // The stage of FV 12/2025 is already in the history, so the new invoice is the only one in the
    // list and first() is sure to be it.
    TPaymentReminder second = Service.Prepare(ReminderDay).first();
    EXPECT_FALSE(Service.Send(second, TReminderBook::Mail(server.Port())));
    EXPECT_EQ(second.ResultText, QStringLiteral("błąd: Brak wydruku."));
    EXPECT_FALSE(QFileInfo::exists(folderSeen));
}

TEST_F(PaymentReminderServiceTest, RefusalsBeforeAnyAttemptRecordNothing)
{
    TFakeSmtpServer server;
    Book.Invoice("FV/1", "2025-03-01", "2025-03-10", 1000);
    Book.Invoice("FV/2", "2025-03-01", "2025-03-10", 1000, 0, "b@x.pl");
    // Prepared while the first session user is still in place; the user is exchanged only after
    // the reminders exist.
    const TPaymentReminders list = Service.Prepare(ReminderDay);
    TPaymentReminder noAddress = Find(list, QStringLiteral("FV/1"));
    EXPECT_FALSE(Service.Send(noAddress, TReminderBook::Mail(server.Port())));
    EXPECT_EQ(noAddress.ResultText, QStringLiteral("Brak adresu e-mail kontrahenta - nie do wysłania (uzupełnij adres w kartotece kontrahenta)."));

    // Viewing the settlements is not enough to send.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("SETTLEMENTS:podglad")});
    // This one has a usable address and an open stage, so the missing right is left as the reason
    // for the refusal.
    TPaymentReminder refused = Find(list, QStringLiteral("FV/2"));
    EXPECT_FALSE(Service.Send(refused, TReminderBook::Mail(server.Port())));
    EXPECT_EQ(refused.ResultText, NoPermissionMessage(upEdit));
    EXPECT_FALSE(refused.Sent);
    // A refusal differs from a failed attempt here: a failure writes a row with wynik 0, a refusal
    // leaves the history empty.
    EXPECT_EQ(HistoryRows(), 0);
    EXPECT_TRUE(server.Messages().isEmpty());
}

TEST_F(PaymentReminderServiceTest, AnInvalidAddressIsNamedNotReportedMissing)
{
    TFakeSmtpServer server;
    const int goodCard = Book.Contractor("Gamma", "", "faktury@gamma.pl");
    // The same bad contact is used twice: here with no card to fall back on, and on FV/22 with a
    // card whose document address is good.
    Book.Invoice("FV/21", "2025-03-01", "2025-03-10", 1000, 0, "biuro@@alfa");
    Book.Invoice("FV/22", "2025-03-01", "2025-03-10", 1000, goodCard, "biuro@@alfa");
    Book.Invoice("FV/23", "2025-03-01", "2025-03-10", 1000, 0, " zly adres ");
    const TPaymentReminders list = Service.Prepare(ReminderDay);
    // An unusable contact is a problem only when no other address is found, so FV/22 has none. The
    // text quotes the address trimmed, as FV/23 shows.
    const struct {
        const char* Number;
        QString Email;
        QString Problem;
    } cases[] = {
        {"FV/21", QString(), QStringLiteral("Nieprawidłowy adres e-mail kontrahenta: biuro@@alfa")},
        {"FV/22", QStringLiteral("faktury@gamma.pl"), QString()},
        {"FV/23", QString(), QStringLiteral("Nieprawidłowy adres e-mail kontrahenta: zly adres")},
    };
    for (const auto& c : cases) {
        TPaymentReminder r = Find(list, QString::fromLatin1(c.Number));
        EXPECT_EQ(r.Email, c.Email) << c.Number;
        EXPECT_EQ(r.Problem, c.Problem) << c.Number;
        // FV/22 could really be sent, so it is skipped; otherwise the server would not be empty at
        // the end.
        if (!c.Problem.isEmpty()) {
            EXPECT_FALSE(Service.Send(r, TReminderBook::Mail(server.Port()))) << c.Number;
            EXPECT_EQ(r.ResultText, c.Problem) << c.Number;
        }
    }
    EXPECT_TRUE(server.Messages().isEmpty());
}

TEST_F(PaymentReminderServiceTest, OneLineSubjectsAndAHistoryThatCannotBeWritten)
{
    // The third list names the receivers the server turns down.
    TFakeSmtpServer server({{}, {}, {QStringLiteral("zly@x.pl")}});
    Book.Invoice("FV\n13/2025", "2025-03-01", "2025-03-10", 1000, 0, "b@x.pl");
    Book.Invoice("FV/14", "2025-03-01", "2025-03-10", 1000, 0, "zly@x.pl");
    TPaymentReminders list = Service.Prepare(ReminderDay);

    // A rejected receiver is a failure with the server's answer.
    TPaymentReminder rejected = Find(list, QStringLiteral("FV/14"));
    EXPECT_FALSE(Service.Send(rejected, TReminderBook::Mail(server.Port())));
    EXPECT_TRUE(rejected.ResultText.startsWith(QStringLiteral("błąd: Nie udało się wysłać wiadomości: "))) << rejected.ResultText.toStdString();
    // Matched by its beginning, because the rest of the message is the server's own answer.
    EXPECT_EQ(Book.Count(QStringLiteral("SELECT COUNT(*) FROM windykacja_przypomnienie WHERE wynik = 0 AND komunikat LIKE 'Nie udało się%'")), 1);

    // A line feed of a number goes out as a space of a one-line subject; the sent mail stays sent when its
    // history cannot be written.
    const QString logged = QStringLiteral("Nie zapisano historii przypomnienia faktury FV");
    // The log may already hold such lines, so the test compares the count before and after instead
    // of expecting one.
    const qsizetype warnings = TestLogText().count(logged);
    // The trigger makes each later insert into the history fail. It must come after the rejected
    // attempt, whose row is the single one expected below.
    Book.Exec(QStringLiteral("CREATE TRIGGER tr_blokada BEFORE INSERT ON windykacja_przypomnienie BEGIN SELECT RAISE(ABORT, 'blokada'); END"));
    // The number itself keeps its line feed, and the lookup needs it; only the subject is put on
    // one line.
    TPaymentReminder broken = Find(list, QStringLiteral("FV\n13/2025"));
    EXPECT_EQ(broken.Subject, QStringLiteral("Przypomnienie o zaległej płatności - faktura FV 13/2025"));
    // The result is true because the mail has gone out. Reporting a failure would invite the user
    // to send it a second time.
    EXPECT_TRUE(Service.Send(broken, TReminderBook::Mail(server.Port())));
    EXPECT_TRUE(broken.ResultText.startsWith(QStringLiteral("wysłano: b@x.pl (nie zapisano historii: "))) << broken.ResultText.toStdString();
    EXPECT_EQ(TestLogText().count(logged), warnings + 1);
    EXPECT_EQ(HistoryRows(), 1);
    ASSERT_EQ(server.Messages().size(), 1);
    // Compared after decoding, since the subject has a Polish letter and travels as encoded words.
    EXPECT_EQ(SentSubject(server.Messages().first().Data), broken.Subject);
}

TEST_F(PaymentReminderServiceTest, ControlCharactersOfANameNeverReachTheSubject)
{
    TFakeSmtpServer server;
    // A second repository on the same connection and company, so the service finds the changed
    // template when it prepares.
    TPaymentReminderRepository store(&Book.Db.Connection(), Book.CompanyId);
    TPaymentReminderSettings settings = store.LoadSettings();
    settings.SubjectAfter = QStringLiteral("{kontrahent} - faktura {numer}");
    store.SaveSettings(settings, QStringLiteral("jan"));
    const int invoice = Book.Invoice("FV/15", "2025-03-01", "2025-03-10", 1000, 0, "b@x.pl");
    // Written straight into the buyer's row of the invoice, from which {kontrahent} takes its
    // name.
    TDbQuery q(Book.Db.Connection(), QStringLiteral("UPDATE faktura_podmiot SET nazwa = :n WHERE id_faktura = :f"));
    q.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("Alfa\u0001 Beta\u0085\u007F\tsp. z o.o."));
    q.ParamByName(QStringLiteral("f")).SetAsInteger(invoice);
    q.ExecSQL();

    TPaymentReminders list = Service.Prepare(ReminderDay);
    TPaymentReminder r = Find(list, QStringLiteral("FV/15"));
    // The control characters vanish without a space in their place, the tab included, hence
    // "Betasp."; the space after "Alfa" is an ordinary one of the name. A line feed, by contrast,
    // becomes a space.
    const QString expected = QStringLiteral("Alfa Betasp. z o.o. - faktura FV/15");
    EXPECT_EQ(r.Subject, expected);
    ASSERT_TRUE(Service.Send(r, TReminderBook::Mail(server.Port()))) << r.ResultText.toStdString();
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_EQ(SentSubject(server.Messages().first().Data), expected);
}

TEST_F(PaymentReminderServiceTest, StartUpCountNeverFails)
{
    Book.Invoice("FV/1", "2025-03-01", "2025-03-10", 1000, 0, "b@x.pl");
    // No address, so this reminder could not be sent and does not count.
    Book.Invoice("FV/2", "2025-03-01", "2025-03-10", 1000);
    EXPECT_EQ(TPaymentReminderService::CountPending(&Book.Invoices, Book.Company, ReminderDay), 1);

    // Never opened, so reading invoices through it fails.
    TDbConnection closed;
    closed.SetProviderName(QStringLiteral("SQLite"));
    TInvoiceRepository unreachable(&closed, Book.CompanyId);
    const QString prefix = QStringLiteral("Przypomnienia o płatnościach (firma Beta): ");
    // The cast gives both elements one type; a bare nullptr beside a pointer would leave the list
    // without a common type to deduce.
    for (TInvoiceRepository* invoices : {static_cast<TInvoiceRepository*>(nullptr), &unreachable}) {
        const qsizetype before = TestLogLines(prefix).size();
        // Both a missing repository and a failing query end as 0 with a warning in the log, so
        // that starting the program does not depend on the count.
        EXPECT_EQ(TPaymentReminderService::CountPending(invoices, Book.Company, ReminderDay), 0);
        EXPECT_EQ(TestLogLines(prefix).size(), before + 1) << "one warning";
    }
}

// The start-up count takes a light path of its own: it must agree with the list the user opens, whatever
// decides a reminder there (stage, day, history, settings, where the address comes from).
TEST_F(PaymentReminderServiceTest, TheStartUpCountAgreesWithThePreparedList)
{
    const int docCard = Book.Contractor("Alfa", "", "dok@alfa.pl");
    const int generalCard = Book.Contractor("Gamma", "ogolny@gamma.pl", "", "1234563218");
    // Its address is spoiled by the next statement, leaving a card with nothing usable on it.
    const int badCard = Book.Contractor("Delta", "", "", "5213017228");
    Book.Exec(QStringLiteral("UPDATE kontrahent SET email = 'zly@@adres' WHERE id = %1").arg(badCard)); // from before the check
    Book.Invoice("FV/1", "2025-03-01", "2025-03-10", 100, docCard);
    // The contact is unusable, so the count has to go on to the card's general address.
    Book.Invoice("FV/2", "2025-03-01", "2025-03-12", 100, generalCard, "biuro@@alfa");
    Book.Invoice("FV/3", "2025-03-01", "2025-03-10", 100, badCard);
    // The buyer's contact makes up for the bad card, while FV/3 on the same card has no address at
    // all.
    Book.Invoice("FV/4", "2025-03-01", "2025-03-10", 100, badCard, "kupiec@delta.pl");
    // At the 14-day stage but without an address: in the list, not in the count.
    Book.Invoice("FV/5", "2025-03-01", "2025-03-06", 100);
    Book.Invoice("FV/6", "2025-03-01", "2025-03-22", 100, 0, "a@x.pl");
    Book.Invoice("FV/7", "2025-03-01", "2025-02-20", 100, 0, "a@x.pl");
    Book.Invoice("FV/8", "2025-03-01", "2025-03-10", 100, 0, "a@x.pl", 1);
    Book.Pay(Book.Invoice("FV/9", "2025-03-01", "2025-03-01", 300, 0, "a@x.pl"), 300);
    // A second contact after an unusable first, and a second buyer row whose address is not the buyer's.
    const int second = Book.Invoice("FV/10", "2025-03-01", "2025-03-10", 100, 0, " ");
    // The first contact is blank, so an address is found only if the later contacts are read too.
    Book.Exec(QStringLiteral("INSERT INTO faktura_podmiot_kontakt (id_faktura_podmiot, kolejnosc, email) SELECT id, 2, 'drugi@x.pl' "
                             "FROM faktura_podmiot WHERE id_faktura = %1").arg(second));
    const int other = Book.Invoice("FV/11", "2025-03-01", "2025-03-10", 100);
    // The row for the other party has to be the last insert before LastInsertId is read, as the
    // contact below is attached by that id. Its address must not make FV/11 sendable.
    Book.Exec(QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, kolejnosc, nazwa) VALUES (%1, 2, 1, 'Drugi')").arg(other));
    Book.Exec(QStringLiteral("INSERT INTO faktura_podmiot_kontakt (id_faktura_podmiot, kolejnosc, email) VALUES (%1, 1, 'inny@x.pl')")
                  .arg(Book.Db.Connection().LastInsertId()));
    // FV/7's 14-day stage went out already.
    TPaymentReminderSent sent = SentEntryFor(Find(Service.Prepare(ReminderDay), QStringLiteral("FV/7")), ReminderDay, QStringLiteral("jan"));
    // A new entry starts as a failure, and a failure would not close the stage.
    sent.Success = true;
    Service.Repository()->AddSent(sent);

    TPaymentReminderSettings defaults = DefaultReminderSettings();
    defaults.Enabled = true;
    TPaymentReminderSettings afterOnly = defaults;
    afterOnly.BeforeDue = false;
    afterOnly.AfterDueDays = {1, 30};
    TPaymentReminderSettings off = defaults;
    off.Enabled = false;
    // By default FV/1, FV/2, FV/4, FV/6 and FV/10 make 5. On 5 March FV/7 is 13 days overdue, so
    // at the 7-day stage, which was not sent. With stages 1 and 30 it stands at 1, also unsent,
    // and replaces FV/6, which is not due yet.
    const struct {
        const char* Name;
        TPaymentReminderSettings Settings;
        TDateTime Day;
        int Expected;
    } cases[] = {
        {"defaults", defaults, ReminderDay, 5},
        {"a day later", defaults, ReminderDay + 1, 5},
        {"FV/7 at the stage not yet sent", defaults, EncodeDate(2025, 3, 5), 1},
        {"after the due date only", afterOnly, ReminderDay, 5},
        {"switched off", off, ReminderDay, 0},
    };
    for (const auto& c : cases) {
        // PendingCount takes only a day, so the settings of each case have to be saved before
        // either path runs.
        Service.Repository()->SaveSettings(c.Settings, QStringLiteral("jan"));
        const int prepared = PendingReminderCount(Service.Prepare(c.Day));
        // The agreement alone would also hold if both paths were wrong in the same way, so the
        // next check fixes the number.
        EXPECT_EQ(Service.PendingCount(c.Day), prepared) << c.Name;
        EXPECT_EQ(prepared, c.Expected) << c.Name;
    }
}
