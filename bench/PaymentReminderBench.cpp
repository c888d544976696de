// Payment reminders: the start-up count over 10,000 overdue issued invoices of 2,000 contractors, beside the
// sqlite3 shell reading the same invoices and contractors; then 500 sends to the loopback SMTP server, beside a
// loop of curl uploading the same message to it. Prints the seconds and the ratios.
// Usage: bench_payment_reminder [invoices=10000] [sends=500]

#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "contractors/register/uContractorRepository.h"
#include "db/uCompanyRepository.h"
#include "finance/settlements/uPaymentReminderService.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/FakeSmtpServer.h"
#include "users/uMailSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Fills a book with overdue invoices, turns the reminders on, and measures counting and sending
// them against outside tools. Counting is compared with the sqlite3 shell, sending with one curl
// process per message. The settings have to be saved before the reminders are counted and
// prepared. The loopback server keeps what the service sends, and its first message becomes the
// file that curl uploads, so the sends must come before the uploads. If no message arrived, the
// program ends with 1.
constexpr int ReminderBenchContractors = 2000;

QString ReminderBenchDay(TDateTime ADay) { return ToQDate(ADay).toString(Qt::ISODate); }

double ReminderBenchSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

// Contractors with a document address each; invoices spread over them, every one 7 to 40 days overdue.
void ReminderBenchFill(TDbConnection& C, int ACompany, int AInvoices, TDateTime ADay)
{
    QList<int> contractors;
    {
        TSystemSessionScope preparing; // the bench book is written as the program prepares a database
        TContractorRepository register_(&C, ACompany);
        C.StartTransaction();
        for (int i = 0; i < ReminderBenchContractors; ++i) {
            TContractor c;
            InitContractor(c);
            c.ShortName = QStringLiteral("Odbiorca %1").arg(i);
            c.Name = c.ShortName + QStringLiteral(" sp. z o.o.");
            c.TaxIdType = TTaxIdType::tiNone;
            c.Address.Line1 = QStringLiteral("ul. Długa %1").arg(i + 1);
            c.Address.Line2 = QStringLiteral("90-001 Łódź");
            c.DocumentEmail = QStringLiteral("ksiegowosc%1@odbiorca.pl").arg(i);
            register_.Save(c, QString());
            // The ids are kept in the order of creation, so position i belongs to "Odbiorca i".
            // The party names of the invoices below rely on this.
            contractors << c.Id;
        }
        C.Commit();
    }
    C.StartTransaction();
    // The amount :g serves as net, gross and sum due, with a VAT of 0, and :d as both the issue
    // and the sale date.
    TDbQuery f(C, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, waluta, suma_netto, "
                                 "suma_vat, suma_brutto, kwota_naleznosci, id_kontrahent) VALUES (:f, 'VAT', 2, :n, :d, :d, 'PLN', :g, 0, :g, :g, :k)"));
    TDbQuery s(C, QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto, podatek) VALUES (:i, '1', :g, 0)"));
    TDbQuery b(C, QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, id_kontrahent) VALUES (:i, 2, :n, :k)"));
    TDbQuery t(C, QStringLiteral("INSERT INTO faktura_termin_platnosci (id_faktura, kolejnosc, termin) VALUES (:i, 1, :d)"));
    for (int i = 0; i < AInvoices; ++i) {
        // With 30 June 2025 as the day, i = 0 falls due on 23 June and i = 33 on 21 May; i = 34
        // starts again at 23 June. The issue date below is 14 days earlier, 9 June for the first
        // invoice.
        const TDateTime due = ADay - 7 - (i % 34);
        // Amounts run from 100 to 1096 and then repeat.
        const Currency gross = Currency::FromInt(100 + (i % 997));
        // The invoices go round the contractors in turn, so 10,000 invoices give each of the 2,000
        // five.
        const int contractor = contractors.at(i % contractors.size());
        f.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
        f.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FV/%1/2025").arg(i + 1));
        f.ParamByName(QStringLiteral("d")).SetAsString(ReminderBenchDay(due - 14));
        f.ParamByName(QStringLiteral("g")).SetAsCurrency(gross);
        f.ParamByName(QStringLiteral("k")).SetAsInteger(contractor);
        f.ExecSQL();
        // Read at once after the invoice, since the inserts of its summary, party and due date
        // change the last inserted id.
        const int id = static_cast<int>(C.LastInsertId());
        s.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        s.ParamByName(QStringLiteral("g")).SetAsCurrency(gross);
        s.ExecSQL();
        b.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        b.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("Odbiorca %1 sp. z o.o.").arg(i % contractors.size()));
        b.ParamByName(QStringLiteral("k")).SetAsInteger(contractor);
        b.ExecSQL();
        t.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        t.ParamByName(QStringLiteral("d")).SetAsString(ReminderBenchDay(due));
        t.ExecSQL();
    }
    C.Commit();
}

// One curl upload of AMessage to the server; false when curl is missing or failed.
bool ReminderBenchCurl(quint16 APort, const QString& AMessageFile)
{
    QProcess p;
    // Each call is a new process with its own connection, so the curl figure contains the cost of
    // both.
    p.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("smtp://127.0.0.1:%1").arg(APort), QStringLiteral("--mail-from"),
                                     QStringLiteral("biuro@firma.pl"), QStringLiteral("--mail-rcpt"), QStringLiteral("ksiegowosc0@odbiorca.pl"),
                                     QStringLiteral("--upload-file"), AMessageFile});
    return BenchProcessFinished(p, QStringLiteral("curl"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Small values are raised to 10 invoices and 1 send; text that is not a number counts as 0 and
    // is raised too.
    const int invoices = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;
    const int sends = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("przypomnienia.db"));
    // Set before the book is opened, so that a log directory read from the environment points into
    // the temporary directory, which is removed at the end.
    qputenv("QEV_LOG_DIRECTORY", dir.path().toLocal8Bit());
    // Must come before OpenBenchBook, as the fill writes to the invoice tables.
    RegisterInvoiceMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);
    // A fixed day keeps the number of days overdue the same whenever the program is run.
    const TDateTime day = EncodeDate(2025, 6, 30);
    QElapsedTimer t;
    t.start();
    ReminderBenchFill(c, companyId, invoices, day);
    std::printf("filled %d overdue invoices of %d contractors in %.3f s\n", invoices, ReminderBenchContractors, ReminderBenchSeconds(t));

    TCompany company;
    TCompanyRepository(&c).FindById(companyId, company);
    TInvoiceRepository store(&c, companyId);
    {
        TSystemSessionScope preparing;
        TPaymentReminderRepository reminders(&c, companyId);
        // The schema has to exist before the settings can be stored in it.
        reminders.CreateSchema();
        TPaymentReminderSettings s = DefaultReminderSettings();
        // The other settings keep their defaults; the reminders are switched on explicitly.
        s.Enabled = true;
        reminders.SaveSettings(s, QStringLiteral("bench"));
    }

    // The left joins keep invoices that lack a party or a due date. The condition rodzaj = 2
    // stands in the join for the same reason: in WHERE it would drop those rows. The payments are
    // added up per invoice, and the contractors are read without a company filter.
    const QString script = QStringLiteral(
                               "SELECT f.*, p.*, t.termin, (SELECT SUM(w.kwota) FROM faktura_wplata w WHERE w.id_faktura = f.id) FROM faktura f "
                               "LEFT JOIN faktura_podmiot p ON p.id_faktura = f.id AND p.rodzaj = 2 LEFT JOIN faktura_termin_platnosci t ON "
                               "t.id_faktura = f.id WHERE f.id_firma = %1;\n"
                               "SELECT k.* FROM kontrahent k;\n")
                               .arg(companyId);
    std::vector<double> counts, shell;
    int pending = 0;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        // The count of the last run is the one printed; the data does not change between the three
        // runs.
        pending = TPaymentReminderService::CountPending(&store, company, day);
        counts.push_back(ReminderBenchSeconds(t));
        shell.push_back(ShellSeconds(file, script));
    }
    const double count = BenchMedian(counts);
    const double reference = BenchMedian(shell);
    std::printf("CountPending: %d reminders due, %.3f s; sqlite3 reading the invoices and contractors: %.3f s; ratio %.1f\n", pending, count,
                reference, reference > 0 ? count / reference : 0.0);

    TFakeSmtpServer server;
    TMailSettings mail;
    mail.Host = QStringLiteral("127.0.0.1");
    // The port is asked from the running server, so the server has to be created before the mail
    // settings are filled in.
    mail.Port = server.Port();
    mail.UseSsl = false;
    mail.FromAddress = QStringLiteral("biuro@firma.pl");
    mail.CopyToSelf = false;
    TPaymentReminderService service(&store, company);
    service.CurrentUser() = QStringLiteral("bench");
    TPaymentReminders list = service.Prepare(day);
    // Fewer reminders than requested sends may be prepared; the smaller number keeps the index
    // inside the list.
    const int toSend = std::min(sends, static_cast<int>(list.size()));
    int sent = 0;
    t.restart();
    {
        TSystemSessionScope sending;
        // Only successful sends are counted, but the time per message is divided by all attempts.
        for (int i = 0; i < toSend; ++i)
            sent += service.Send(list[i], mail) ? 1 : 0;
    }
    const double sendSeconds = ReminderBenchSeconds(t);
    std::printf("Send: %d of %d reminders in %.3f s (%.1f ms each, history included)\n", sent, toSend, sendSeconds,
                toSend > 0 ? sendSeconds * 1000 / toSend : 0.0);

    if (server.Messages().isEmpty())
        return 1;
    const QString message = dir.filePath(QStringLiteral("wiadomosc.eml"));
    {
        // The block ends the file's life, which closes and flushes it before the first curl
        // process reads it.
        QFile f(message);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(server.Messages().first().Data + "\r\n");
    }
    int uploaded = 0;
    t.restart();
    // The same saved message goes out as many times as the service tried to send, so both loops
    // make the same number of attempts.
    for (int i = 0; i < toSend; ++i)
        uploaded += ReminderBenchCurl(server.Port(), message) ? 1 : 0;
    const double curlSeconds = ReminderBenchSeconds(t);
    // No upload at all means there is no reference. Leaving here also keeps toSend above zero for
    // the division below.
    if (uploaded == 0) {
        std::printf("curl: not available, no reference\n");
        return BenchExitCode();
    }
    // The ratio compares the total times of the two loops; above 1, the service took longer than
    // curl.
    std::printf("curl --mail-rcpt --upload-file: %d of %d messages in %.3f s (%.1f ms each); ratio %.2f\n", uploaded, toSend, curlSeconds,
                curlSeconds * 1000 / toSend, curlSeconds > 0 ? sendSeconds / curlSeconds : 0.0);
    return BenchExitCode();
}
