// Invoice e-mail against the loopback SMTP server: the message, its attachment and history row, the
// refusals, the private temporary folder; the e-mail editor's checks; the mail settings window's test
// message and its rights.

#include "InvoiceWindowsFixture.h"
#include "contractors/register/uContractorRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/uProgramParameters.h"
#include "db/uSessionUser.h"
#include "invoices/windows/uInvoiceEmailService.h"
#include "invoices/windows/uInvoicePrintReport.h"
#include "invoices/windows/uInvoicesForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppMdi.h"
#include "invoices/windows/ufrmInvoiceEmail.h"
#include "invoices/windows/ufrmMailSettings.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/FakeSmtpServer.h"
#include "platform/testing/TempDir.h"
#include "users/uUsers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
#include <QPlainTextEdit>
#include "platform/widgets/NumberEdit.h"
#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace {

// The session user as the rights check sees him: no administrator, every right.
struct TSessionGuard {
    // Shared with the session, so a test can refuse a right or grant administrator rights on this
    // object later and the code under test sees the change at its next check.
    std::shared_ptr<TFixedSessionUser> User = TFixedSessionUser::EveryRightExcept(QStringLiteral("jan"));
    TSessionGuard() { SetSessionUser(User); }
    // The session user is process-wide; clearing it keeps this test's rights out of the next test.
    ~TSessionGuard() { SetSessionUser(nullptr); }
};

// Members are built in the order written: Base comes first because Params and Contractors take its
// connection and company. Session registers the user before any service or window asks for a
// right, and clears it again before Base goes.
class InvoiceEmailTest : public ::testing::Test {
protected:
    TInvoiceWindowsBase Base;
    TSessionGuard Session;
    TProgramParameters Params{&Base.Db.Connection()};
    TContractorRepository Contractors{&Base.Db.Connection(), Base.CompanyId};
    // The attachment name of each message that reached the replaced composer of Service; a test
    // that swaps the composer again adds nothing here.
    QStringList Composed;

    // Points the company's mail at the loopback server, without encryption and without a login.
    // Tests of the "not configured" refusal rely on this call being left out. The copy to the
    // sender is off, so the recipients a server records can be compared exactly with the buyer's
    // addresses.
    void ConfigureMail(quint16 APort)
    {
        TMailSettings s;
        s.Host = QStringLiteral("127.0.0.1");
        s.Port = APort;
        s.UseSsl = false;
        s.FromAddress = QStringLiteral("biuro@firma.pl");
        s.FromName = QStringLiteral("Biuro");
        s.CopyToSelf = false;
        TMailSettingsStore::Save(&Params, Base.CompanyId, s);
    }
    // A service with its two outward steps replaced: writing the PDF and showing the editor. The
    // defaults leave KSeF inactive, so an issued invoice may be mailed; the test of refusals
    // passes its own values.
    std::unique_ptr<TInvoiceEmailService> Service(bool AKsefActive = false, TDateTime AObligation = 0)
    {
        auto service = std::make_unique<TInvoiceEmailService>(&Base.Db.Connection(), &Params, Base.Company(), AKsefActive, AObligation,
                                                              QStringLiteral("jan"), &Contractors);
        // Writes a few bytes that begin like a PDF, which is enough for an attachment. A test that
        // reads the document must put the real printout writer here instead.
        service->PdfWriter() = [](const TInvoice&, const QString& AFileName) {
            QFile f(AFileName);
            if (f.open(QIODevice::WriteOnly))
                f.write("%PDF-1.4 faktura");
        };
        // Returning true means that the user pressed send, false that he cancelled the editor. The
        // lambda captures the fixture, so the service must not outlive it.
        service->Composer() = [this](TMailMessage&, const QString& AAttachmentName, const QString&) {
            Composed << AAttachmentName;
            return true;
        };
        return service;
    }
    // The issued invoice of the fixture, numbered FV/12/2025 and bought by a contractor with two document addresses.
    TInvoice InvoiceForMail()
    {
        // The contractor has to be saved before the invoice refers to it, because its id is known
        // only after Save.
        TContractor c;
        InitContractor(c);
        c.ShortName = QStringLiteral("Nabywca");
        c.Name = QStringLiteral("Nabywca S.A.");
        c.TaxId = QStringLiteral("7251801126");
        c.Address.Line1 = QStringLiteral("ul. Długa 5");
        c.Address.Line2 = QStringLiteral("90-001 Łódź");
        // The general address differs from the document addresses, so the recipients recorded by
        // the server prove which field was used.
        c.Email = QStringLiteral("glowny@z.pl");
        // Two addresses joined with a comma: the service has to split them for the server, and it
        // joins them with "; " in the status and in the history.
        c.DocumentEmail = QStringLiteral("a@x.pl, b@y.pl");
        Contractors.Save(c, QString());
        TInvoice inv = Base.Invoices.Load(Base.IssuedInvoice());
        // These changes live in the returned copy only. The row in faktura keeps its old number
        // and buyer, so tests that go through the invoice list update the row as well.
        inv.ContractorId = c.Id;
        inv.Number = QStringLiteral("FV/12/2025");
        return inv;
    }
    // The history in the order of writing, as invoice id, addresses, result (1 sent, 0 failed) and
    // message. Tests compare whole rows or pick columns by these positions.
    QList<QVariantList> LogRows()
    {
        QList<QVariantList> rows;
        TDbQuery q(Base.Db.Connection(), QStringLiteral("SELECT id_faktura, adres, wynik, komunikat FROM faktura_email ORDER BY id"));
        q.Open();
        for (; !q.Eof(); q.Next())
            rows << QVariantList{q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).AsInteger(), q.Fields(3).AsString()};
        return rows;
    }
};

} // namespace

// Follows one successful send through all its traces: status text, composer, server, history row
// and removed folder. A second send, cancelled in the editor, then shows what the history looks
// like to the user.
TEST_F(InvoiceEmailTest, SendsToTheDocumentAddressesAndRecordsTheAttempt)
{
    // The server must exist before the settings are stored, since its port is known only once it
    // listens.
    TFakeSmtpServer server;
    ConfigureMail(server.Port());
    auto service = Service();
    const TInvoice inv = InvoiceForMail();
    QString status;
    // Starts at true, so the false expected below proves that Send wrote the value.
    bool isError = true;
    ASSERT_TRUE(service->Send(inv, status, isError)) << status.toStdString();
    EXPECT_FALSE(isError);
    EXPECT_EQ(status, QStringLiteral("Wysłano fakturę FV/12/2025 na adres a@x.pl; b@y.pl."));
    // The number FV/12/2025 holds slashes, which cannot stay in a file name; they become hyphens.
    EXPECT_EQ(Composed, QStringList{QStringLiteral("Faktura_FV-12-2025.pdf")});
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1);
    // One message with two recipients, not one message for each address.
    EXPECT_EQ(messages[0].Recipients, (QStringList{QStringLiteral("a@x.pl"), QStringLiteral("b@y.pl")}));
    EXPECT_TRUE(messages[0].Data.contains("Faktura_FV-12-2025.pdf"));
    EXPECT_EQ(LogRows(), (QList<QVariantList>{{inv.Id, QStringLiteral("a@x.pl; b@y.pl"), 1, QString()}}));
    // The folder that held the PDF goes as soon as the send is over, with the file in it.
    EXPECT_FALSE(QDir(service->LastTempFolder()).exists());

    // The history shows the send on the next preview.
    QString history;
    // Replaces the composer with one that keeps the history text it is given and then cancels. The
    // history is built before the editor opens, so the first send has to appear in it already.
    service->Composer() = [&](TMailMessage&, const QString&, const QString& AHistory) {
        history = AHistory;
        return false;
    };
    EXPECT_FALSE(service->Send(inv, status, isError));
    // Cancelling is neither a success nor a failure: Send returns false, but leaves the status
    // empty and the error flag down. A caller must not treat every false as an error to show.
    EXPECT_TRUE(status.isEmpty());
    EXPECT_FALSE(isError);
    EXPECT_TRUE(history.startsWith(QStringLiteral("Wysłano wcześniej: "))) << history.toStdString();
    EXPECT_EQ(LogRows().size(), 1) << "a cancelled editor records nothing";

    // The history table is created by numbered database steps. Each must be recorded once even
    // though the service has used the table twice; a step run again would add a third element to
    // the list.
    TDbQuery steps(Base.Db.Connection(), QStringLiteral("SELECT wersja FROM wersja_bazy WHERE modul = 'FakturyEmail' ORDER BY wersja"));
    steps.Open();
    QList<int> versions;
    for (; !steps.Eof(); steps.Next())
        versions << steps.Fields(0).AsInteger();
    EXPECT_EQ(versions, (QList<int>{1, 2}));
}

// One of the two recipients is refused, and the whole attempt counts as failed. The same send
// checks the temporary folder, which has to disappear after a failure too.
TEST_F(InvoiceEmailTest, ARefusedRecipientIsRecordedWithTheServersReply)
{
    TFakeSmtpOptions options;
    options.RejectRecipients = {QStringLiteral("b@y.pl")};
    TFakeSmtpServer server(options);
    ConfigureMail(server.Port());
    auto service = Service();
    // The folder is private, and removing it unlinks a link inside without touching where it points.
    TTempDir outside;
    // This file lies outside the temporary folder and is reachable from it only through the link
    // made below. A removal that followed the link would delete it.
    QFile keep(outside.FilePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    QFileDevice::Permissions folderPermissions;
    // The earlier writer is copied before it is replaced, so that the new one can still call it to
    // produce the attachment.
    const TInvoicePdfWriteProc writer = service->PdfWriter();
    service->PdfWriter() = [&](const TInvoice& AInvoice, const QString& AFileName) {
        // The folder exists only while Send runs, so its permissions have to be read here, inside
        // the writer.
        const QString folder = QFileInfo(AFileName).path();
        folderPermissions = QFileInfo(folder).permissions();
        QFile::link(outside.Path(), QDir(folder).filePath(QStringLiteral("link")));
        writer(AInvoice, AFileName);
    };
    const TInvoice inv = InvoiceForMail();
    QString status;
    bool isError = false;
    EXPECT_FALSE(service->Send(inv, status, isError));
    // An empty result means that none of the masked bits is set: no reading by the group, and no
    // reading, writing or entering by others.
    EXPECT_EQ(folderPermissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFile::exists(outside.FilePath(QStringLiteral("keep.txt"))));
    EXPECT_TRUE(isError);
    EXPECT_TRUE(status.startsWith(QStringLiteral("Nie udało się wysłać wiadomości: "))) << status.toStdString();
    const auto rows = LogRows();
    ASSERT_EQ(rows.size(), 1);
    // Result 0 marks the failure, and the message column holds the very text shown to the user,
    // including the server's 550 reply.
    EXPECT_EQ(rows[0][2].toInt(), 0);
    EXPECT_EQ(rows[0][3].toString(), status);
    EXPECT_TRUE(status.contains(QStringLiteral("550"))) << status.toStdString();
    // QDir takes an empty path for the current directory, which exists. Checking the name first
    // tells "no folder was made" from "the folder was left behind".
    ASSERT_FALSE(service->LastTempFolder().isEmpty());
    EXPECT_FALSE(QDir(service->LastTempFolder()).exists());
}

// Removes one cause of refusal after another, so that each call gets as far as the next check. At
// the end neither the server nor the history may have seen anything.
TEST_F(InvoiceEmailTest, RefusalsWriteNoHistory)
{
    TFakeSmtpServer server;
    // KSeF is active, with the obligation starting on the first day of a month; the two issue
    // dates below lie on either side of that start.
    auto service = Service(true, EncodeDate(2026, 2, 1));
    TInvoice inv = Base.Invoices.Load(Base.IssuedInvoice());
    QString reason;
    // Fifteen hours into the first day of the obligation. The day itself is already covered, and
    // the time of day must not change the answer.
    inv.IssueDate = EncodeDateTime(2026, 2, 1, 15, 0, 0, 0);
    EXPECT_FALSE(service->CanSend(inv, reason));
    EXPECT_EQ(reason, QStringLiteral("Faktura jest kierowana do KSeF (obowiązek od 01.02.2026) - nabywca odbierze ją w KSeF. E-mailem "
                                     "wysyła się faktury dla konsumentów i nabywców zagranicznych oraz faktury spoza KSeF."));
    // One day earlier the obligation does not apply yet, so the same invoice may be mailed.
    inv.IssueDate = EncodeDate(2026, 1, 31);
    EXPECT_TRUE(service->CanSend(inv, reason)) << reason.toStdString();
    TInvoice draft = inv;
    // A copy is changed, because the issued invoice is needed again for the sends below.
    draft.State = TInvoiceState::isDraft;
    EXPECT_FALSE(service->CanSend(draft, reason));
    EXPECT_EQ(reason, QStringLiteral("E-mailem można wysłać tylko fakturę wystawioną."));

    QString status;
    bool isError = false;
    // No settings are stored for the company yet, so this refusal comes before any connection.
    EXPECT_FALSE(service->Send(inv, status, isError));
    EXPECT_EQ(status, QStringLiteral("Poczta firmy nie jest ustawiona - ustaw ją przyciskiem „Poczta...”."));
    ConfigureMail(server.Port());
    // With the settings in place the right to send is the next obstacle. The refused key has to
    // match the permission whose message is expected two lines below.
    Session.User->SetRefused({QStringLiteral("INVOICES:wysylanie")});
    EXPECT_FALSE(service->Send(inv, status, isError));
    EXPECT_EQ(status, NoPermissionMessage(TUserPermission::upSend));
    Session.User->SetRefused({});
    // The invoice comes straight from the fixture, without the contractor that InvoiceForMail
    // saves, so there is no address to take. Without the preview there is no editor in which to
    // type one either.
    EXPECT_FALSE(service->SendWithoutPreview(inv, status, isError));
    EXPECT_TRUE(status.startsWith(QStringLiteral("Brak adresu e-mail nabywcy faktury "))) << status.toStdString();
    EXPECT_TRUE(server.Messages().isEmpty());
    EXPECT_TRUE(LogRows().isEmpty());
}

// Checks the texts built from an invoice alone; nothing is sent and no mail settings are stored.
TEST_F(InvoiceEmailTest, MessageTextAndFileNames)
{
    auto service = Service();
    TInvoice inv;
    inv.Id = 42;
    // A slash, a space and a dot each become a hyphen, a letter outside ASCII becomes an
    // underscore, and an invoice without a number is named after its id, here 42.
    for (const auto& [number, name] : {std::pair{"FV/12/2025", "Faktura_FV-12-2025.pdf"}, std::pair{"FV 1.2025", "Faktura_FV-1-2025.pdf"},
                                       std::pair{"FĄ/1", "Faktura_F_-1.pdf"}, std::pair{"", "Faktura_42.pdf"}}) {
        inv.Number = QString::fromUtf8(number);
        EXPECT_EQ(TInvoiceEmailService::InvoicePdfFileName(inv), QString::fromUtf8(name));
    }
    inv.Number = QStringLiteral("PF/3/2025");
    EXPECT_EQ(TInvoiceEmailService::ProformaPdfFileName(inv), QStringLiteral("Proforma_PF-3-2025.pdf"));

    inv.Number = QStringLiteral("FV/1/2026");
    inv.IssueDate = EncodeDate(2026, 3, 5);
    inv.TotalGross = Currency::FromString(QStringLiteral("1234.5"));
    inv.CurrencyCode = QStringLiteral("PLN");
    // Three terms: the 20th, the 10th and one without a date. The body must name the 10th, so the
    // earliest date wins whatever the order, and the zero date is not taken for the earliest.
    inv.PaymentTerms = {TInvoicePaymentTerm{EncodeDate(2026, 3, 20), 0, {}, {}}, TInvoicePaymentTerm{EncodeDate(2026, 3, 10), 0, {}, {}},
                        TInvoicePaymentTerm{0, 0, {}, {}}};
    const TMailMessage m = service->InvoiceMailMessage(inv);
    EXPECT_TRUE(m.Subject.startsWith(QStringLiteral(" FV/1/2026 - ")) || m.Subject.contains(QStringLiteral("FV/1/2026 - Biuro")))
        << m.Subject.toStdString();
    // The amount 1234.5 is printed with grouped thousands, a decimal comma and two places.
    EXPECT_TRUE(m.Body.contains(QStringLiteral("nr FV/1/2026 z dnia 2026.03.05 na kwotę 1 234,50 PLN."))) << m.Body.toStdString();
    EXPECT_TRUE(m.Body.contains(QStringLiteral("\r\nTermin płatności: 2026.03.10.\r\n"))) << m.Body.toStdString();
    // This service was built with KSeF inactive, so the text must not mention it.
    EXPECT_FALSE(m.Body.contains(QStringLiteral("KSeF")));

    TInvoiceEmailLogEntries entries;
    // Five entries, each a day older than the one before; the one with i = 1 is a failed attempt.
    // The text must leave it out, and its two semicolons fit three sends, not all four that
    // succeeded.
    for (int i = 0; i < 5; ++i)
        entries << TInvoiceEmailLogEntry{i, 1, EncodeDate(2026, 3, 10 - i), QStringLiteral("k%1@x.pl").arg(i), {}, {}, i != 1, {}, {}};
    EXPECT_EQ(TInvoiceEmailLog::HistoryText(entries).count(QLatin1Char(';')), 2);
    EXPECT_FALSE(TInvoiceEmailLog::HistoryText(entries).contains(QStringLiteral("k1@x.pl")));
}

// Needs no database: the editor works on the message it is given. Validate checks the addresses
// before the subject and stops at the first fault, so each fault is corrected before the next one
// is expected.
TEST(InvoiceEmailFormTest, ValidatesAndNormalisesTheMessage)
{
    TMailMessage in;
    // The second entry is not an address. One bad entry refuses the whole list, although the first
    // is correct.
    in.ToAddress = QStringLiteral("a@x.pl; zly");
    in.Subject = QStringLiteral("Faktura");
    in.Body = QStringLiteral("Dzień dobry,\n\nfaktura.\n\n \n");
    in.Attachments = {QStringLiteral("/tmp/a.pdf")};
    TfrmInvoiceEmail form(nullptr, in, QStringLiteral("Faktura_FV-1.pdf"), QString());
    form.show();
    EXPECT_FALSE(form.Validate());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj prawidłowy adres e-mail nabywcy (kilka adresów - oddziel średnikiem)."));
    // The cursor goes to the field at fault, so the user can correct it straight away.
    EXPECT_EQ(form.focusWidget(), form.ToEdit());
    form.ToEdit()->setText(QStringLiteral("a@x.pl, b@y.pl"));
    // Spaces alone count as no copy address and must not be refused as a bad one.
    form.CcEdit()->setText(QStringLiteral("   "));
    form.SubjectEdit()->setText(QStringLiteral("  "));
    EXPECT_FALSE(form.Validate());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj temat wiadomości."));
    // The surrounding spaces are accepted here and cut off in the message handed back.
    form.SubjectEdit()->setText(QStringLiteral(" Faktura "));
    ASSERT_TRUE(form.Validate());
    const TMailMessage out = form.MailMessage();
    EXPECT_EQ(out.ToAddress, QStringLiteral("a@x.pl; b@y.pl"));
    EXPECT_TRUE(out.CcAddress.isEmpty());
    EXPECT_EQ(out.Subject, QStringLiteral("Faktura"));
    // Bare line feeds become CR LF, and the blank lines at the end are dropped, including the one
    // that holds a space.
    EXPECT_EQ(out.Body, QStringLiteral("Dzień dobry,\r\n\r\nfaktura."));
    EXPECT_EQ(out.Attachments, in.Attachments);
}

// A stored password belongs to its server, port, user and encryption. Once one of these changes,
// the window must ask for the password again before it sends or saves.
TEST_F(InvoiceEmailTest, MailSettingsNeverHandTheStoredPasswordToAnotherServer)
{
    TFakeSmtpOptions options;
    // The server expects the password typed later, while the stored settings hold another one. The
    // two can therefore be told apart in whatever reaches the server.
    options.UserName = QStringLiteral("biuro@firma.pl");
    options.Password = QStringLiteral("nowe-haslo");
    TFakeSmtpServer server(options);
    TMailSettings stored;
    stored.Host = QStringLiteral("smtp.firma.pl");
    stored.Port = 465;
    stored.UserName = QStringLiteral("biuro@firma.pl");
    stored.Password = QStringLiteral("tajne-haslo");
    stored.FromAddress = QStringLiteral("biuro@firma.pl");
    TMailSettingsStore::Save(&Params, Base.CompanyId, stored);

    TfrmMailSettings form(nullptr, &Params, Base.Company(), true);
    form.show();
    EXPECT_TRUE(form.PasswordInfo()->isVisibleTo(&form));
    EXPECT_EQ(form.Settings().Password, stored.Password) << "an untouched account keeps its password";
    // Host, port and encryption all move to the test server, while the password field is left
    // untouched.
    form.HostEdit()->setText(QStringLiteral("127.0.0.1"));
    form.PortEdit()->SetValue(server.Port());
    form.SslCheck()->setChecked(false);
    // The refusal has to come before the connection is opened; the empty transcript below proves
    // that it does.
    EXPECT_FALSE(form.SendTest());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zmieniono serwer, port, użytkownika albo szyfrowanie - wpisz hasło ponownie."));
    EXPECT_TRUE(server.Transcript().isEmpty()) << "nothing reached the other server";
    // Saving is refused as well, otherwise the old password would be stored beside the new host
    // and used at the next send.
    EXPECT_FALSE(form.Save());
    TypeInto(form.PasswordEdit(), QStringLiteral("nowe-haslo"));
    ASSERT_TRUE(form.SendTest()) << form.StatusText().toStdString();
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].AuthPassword, QStringLiteral("nowe-haslo"));
    EXPECT_FALSE(messages[0].Data.contains("tajne-haslo"));
    EXPECT_EQ(messages[0].Recipients, QStringList{QStringLiteral("biuro@firma.pl")}) << "the test goes without the blind copy";
    // The transcript is searched besides the message, because a password travels in the login
    // exchange and not in the message data.
    for (const QString& line : server.Transcript())
        EXPECT_FALSE(line.contains(QStringLiteral("dGFqbmUt"))) << "nor encoded";

    // Only an administrator changes the program's own account.
    TfrmMailSettings program(nullptr, &Params, TfrmMailSettings::ProgramAccount(), true);
    program.HostEdit()->setText(QStringLiteral("smtp.program.pl"));
    program.FromEdit()->setText(QStringLiteral("program@firma.pl"));
    // The user has every right but is no administrator, and for this account the rights are not
    // enough.
    EXPECT_FALSE(program.Save());
    EXPECT_EQ(program.StatusText(), QStringLiteral("Konto e-mail programu może zmienić tylko administrator."));
    TMailSettings loaded;
    QString error;
    // The program's own account is stored under company id 0. The settings loaded here must be
    // unconfigured, which shows that the refused Save wrote nothing.
    TMailSettingsStore::Load(&Params, 0, loaded, error);
    EXPECT_FALSE(loaded.IsConfigured());
    // The same open window saves once the user becomes an administrator, so the check is made at
    // Save and not when the window is created.
    Session.User->SetAdmin(true);
    EXPECT_TRUE(program.Save()) << program.StatusText().toStdString();
    TMailSettingsStore::Load(&Params, 0, loaded, error);
    EXPECT_TRUE(loaded.SavedByAdmin);
}

// Goes the whole way from the button in the list to the text of the PDF that arrives, with the
// real printout instead of the short file of the other tests.
TEST_F(InvoiceEmailTest, TheInvoiceListMailsThePrintoutsPdf)
{
    TFakeSmtpServer server;
    ConfigureMail(server.Port());
    auto service = std::shared_ptr<TInvoiceEmailService>(Service());
    service->PdfWriter() = &TInvoicePrintReport::SaveInvoicePdf;
    const TInvoice inv = InvoiceForMail();
    // The list reads invoices from the database, so the number and the buyer set by InvoiceForMail
    // on its copy have to be written to the row as well.
    Base.Db.Connection().ExecSQL(
        QStringLiteral("UPDATE faktura SET numer = 'FV/12/2025', id_kontrahent = %1 WHERE id = %2").arg(inv.ContractorId).arg(inv.Id));
    TfrmInvoices list(nullptr, &Base.Invoices, nullptr, Base.Owner, Base.Company(), true);
    // With an open range the list's own date filter cannot hide the invoice. LoadInvoices then
    // selects it by id, and the button acts on the selected one.
    list.DateFilter()->SetRange(TAppDateRange::All());
    list.LoadInvoices(inv.Id);
    list.EnableEmail(service);
    ASSERT_TRUE(list.EmailButton()->isEnabled());
    list.EmailButton()->click();
    EXPECT_EQ(list.StatusText(), QStringLiteral("Wysłano fakturę FV/12/2025 na adres a@x.pl; b@y.pl."));
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1);
    // The attachment's part: its headers end with an empty line, its base64 body with the next boundary.
    const QByteArray data = messages[0].Data;
    const qsizetype disposition = data.indexOf("Content-Disposition: attachment");
    ASSERT_GE(disposition, 0);
    // The 4 skips the two line ends that close the headers.
    const qsizetype bodyStart = data.indexOf("\r\n\r\n", disposition) + 4;
    // The body is folded into lines; fromBase64 skips the line ends, so they need not be removed
    // first.
    const QByteArray pdf = QByteArray::fromBase64(data.mid(bodyStart, data.indexOf("\r\n--", bodyStart) - bodyStart));
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    auto doc = Poppler::Document::loadFromData(pdf);
    ASSERT_TRUE(doc);
    // An empty rectangle asks Poppler for the text of the whole page.
    EXPECT_TRUE(doc->page(0)->text(QRectF()).contains(QStringLiteral("nr FV/12/2025")));
}

// A list docked as a tab must show a failed send twice: in its own status line and in a message
// box.
TEST_F(InvoiceEmailTest, TheDockedListShowsWhyAMailDidNotGo)
{
    QMainWindow main;
    main.setCentralWidget(new QMdiArea);
    main.statusBar();
    main.resize(1200, 800);
    main.show();
    // Initialize comes after the central MDI area and the status bar are in place, and the list
    // can be opened as a tab only after it.
    TAppMdi::Initialize(&main);
    QList<TAppDialogOptions> shown;
    // Answers each dialog at once, so that no modal window blocks the test, and keeps its options.
    // It refers to a local list and is therefore removed before the test ends.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        shown << AOptions;
        return static_cast<int>(mrOk);
    });
    auto service = std::shared_ptr<TInvoiceEmailService>(Service());
    const TInvoice inv = InvoiceForMail();
    Base.Db.Connection().ExecSQL(
        QStringLiteral("UPDATE faktura SET numer = 'FV/12/2025', id_kontrahent = %1 WHERE id = %2").arg(inv.ContractorId).arg(inv.Id));
    auto* list = static_cast<TfrmInvoices*>(TAppMdi::OpenWindow(QStringLiteral("INVOICES"), [&] {
        auto* window = new TfrmInvoices(nullptr, &Base.Invoices, nullptr, Base.Owner, Base.Company(), true);
        window->DateFilter()->SetRange(TAppDateRange::All());
        window->LoadInvoices(inv.Id);
        window->EnableEmail(service);
        return window;
    }));
    ASSERT_TRUE(list);
    ASSERT_TRUE(TAppMdi::IsTab(list));
    // Compares the status line with the message box. It empties the captured list at the end, so
    // the next call can again expect exactly one message.
    const auto expectShown = [&](const QString& AText) {
        EXPECT_EQ(list->StatusText(), AText);
        EXPECT_TRUE(list->StatusIsError());
        EXPECT_TRUE(list->StatusLabel()->isVisible()) << "in the tab's own status line";
        ASSERT_EQ(shown.size(), 1) << "and in a message";
        EXPECT_EQ(shown[0].Kind, TAppDialogKind::dkError);
        EXPECT_EQ(shown[0].Message, AText);
        shown.clear();
    };

    ASSERT_TRUE(list->EmailButton()->isEnabled());
    list->EmailButton()->click();
    expectShown(QStringLiteral("Poczta firmy nie jest ustawiona - ustaw ją przyciskiem „Poczta...”."));

    // A server that does not answer: the failure is shown, never a success.
    quint16 closedPort = 0;
    {
        // Borrows a free port from a server that is destroyed at the end of the block. Nothing
        // listens there afterwards, so the connection fails.
        TFakeSmtpServer gone;
        closedPort = gone.Port();
    }
    ConfigureMail(closedPort);
    list->EmailButton()->click();
    EXPECT_TRUE(list->StatusText().startsWith(QStringLiteral("Nie udało się wysłać wiadomości: "))) << list->StatusText().toStdString();
    // The end of the text depends on the system's own error, so only its start is fixed above.
    // Here the box is compared with the full status line.
    expectShown(list->StatusText());
    // The first click, without settings, wrote no row; the single row belongs to the failed
    // connection.
    EXPECT_EQ(LogRows().size(), 1);
    EXPECT_EQ(LogRows()[0][2].toInt(), 0) << "recorded as failed";

    // The order matters: the handler goes first because it refers to a local, then the tabs are
    // freed while their main window still exists, and the MDI registration is dropped last.
    SetAppDialogHandler(nullptr);
    TAppMdi::FreeAll();
    TAppMdi::Finalize();
}
