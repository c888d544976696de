// The KSeF outbox on a large book: PrepareSend of 1,000 issued invoices of ten lines (each read, its FA(3)
// file built, checked against the schema, hashed and stored), with the parts timed apart, beside the sqlite3
// shell reading the same invoice rows and writing the same files; and Reminders over 100,000 invoices with
// their KSeF rows beside the shell running the same two SELECTs.
// Usage: bench_ksef_outbox [prepared=1000] [invoices=100000]

#include "bench/BenchReference.h"
#include "bench/InvoiceBenchSupport.h"
#include "db/uSessionUser.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ksef/outbox/uInvoiceKsefOutbox.h"
#include "ksef/uInvoiceXml.h"
#include "ksef/uKsefWinCrypt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

double OutboxBenchSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

// Names and addresses hold Polish letters, as in "ul. Długa 5", and are decoded as UTF-8; Latin-1
// would garble them. The tax id is plain digits, for which Latin-1 is enough. The last address
// field stays empty.
TInvoiceParty OutboxBenchParty(const char* ATaxId, const char* AName, const char* AStreet, const char* ACity)
{
    TInvoiceParty p;
    p.TaxId = QString::fromLatin1(ATaxId);
    p.TaxIdCountry = QStringLiteral("PL");
    p.Name = QString::fromUtf8(AName);
    p.Address = {QStringLiteral("PL"), QString::fromUtf8(AStreet), QString::fromUtf8(ACity), QString()};
    return p;
}

// AInvoices issued invoices of ten lines each, saved and issued through the repository; their ids.
QList<int> IssueOutboxBenchInvoices(TInvoiceRepository& ARepository, int ACompanyId, int AInvoices)
{
    // Indexed by j % 5, so the ten lines of an invoice hold four at 23 and two each at 8, 5 and 0
    // KR. Every invoice therefore has several rates to sum up.
    static const char* rates[] = {"23", "8", "5", "23", "0 KR"};
    QList<int> ids;
    for (int i = 0; i < AInvoices; ++i) {
        // The issue days cycle over 20 dates, 2 to 21 March 2026, and the sale date is the same
        // day.
        const TDateTime day = EncodeDate(2026, 3, 2) + i % 20;
        TInvoice inv = NewInvoice(ACompanyId, TInvoiceKind::ikVat, day);
        inv.SaleDate = day;
        inv.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkSeller,
                                          OutboxBenchParty("5260250274", "Firma sp. z o.o.", "ul. Polna 1", "00-950 Warszawa")));
        inv.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkBuyer,
                                          OutboxBenchParty("7251801126", "Nabywca S.A.", "ul. Długa 5", "90-001 Łódź")));
        for (int j = 0; j < 10; ++j) {
            TInvoiceLine l;
            l.LineNo = j + 1;
            // The number goes on across invoices, so no two lines share a name: i = 2, j = 3 gives
            // 24.
            l.Name = QStringLiteral("Towar numer %1").arg(i * 10 + j + 1);
            l.UnitName = QStringLiteral("szt.");
            // Quantities stay within 1 to 7 and net prices within 10.25 to 109.25. For i = 33, j =
            // 1 the quantity is 1 + 34 % 7 = 7 and the price is 10.25 + 100 % 100 = 10.25.
            l.Quantity = 1 + (i + j) % 7;
            l.NetPrice = 10.25 + (i * 3 + j) % 100;
            l.VatRate = QString::fromLatin1(rates[j % 5]);
            inv.Lines.append(l);
        }
        // Issue is given inv.Id, so the invoice must be saved first. The id kept for the later
        // steps is the one in the invoice that Issue returns.
        ARepository.Save(inv, QStringLiteral("bench"));
        ids << ARepository.Issue(inv.Id, QStringLiteral("bench")).Id;
    }
    return ids;
}

// The result goes straight into the IN (...) lists of the shell scripts, for example 1,2,3.
QString OutboxBenchIdList(const QList<int>& AIds)
{
    QStringList parts;
    for (int id : AIds)
        parts << QString::number(id);
    return parts.join(u',');
}

// AInvoices issued invoices from 1 February 2026 on, 200 a day, with their KSeF rows: most accepted, some
// pending (online and offline, a few overdue), processing or rejected, and one in fifty without a row.
void FillOutboxBenchBook(TDbConnection& C, int ACompanyId, int AInvoices, const QByteArray& AFile)
{
    // Both inserts of every invoice share one transaction, so SQLite does not commit after each
    // row, and the shell started later finds the whole book committed.
    C.StartTransaction();
    TDbQuery f(C, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, suma_netto, suma_vat, "
                                 "suma_brutto, kwota_naleznosci, stan_zaplaty) VALUES (:f, 'VAT', 2, :n, :d, 100, 23, 123, 123, 0)"));
    TDbQuery k(C, QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, numer_ksef, plik_xml, skrot_pliku, tryb_offline, "
                                 "termin_wysylki, przyczyna_offline, opis_bledu) VALUES (:f, 'PROD', :s, :k, :x, :h, :o, :t, :p, :e)"));
    const TDateTime first = EncodeDate(2026, 2, 1);
    for (int i = 0; i < AInvoices; ++i) {
        // Whole-number division puts i = 0 to 199 on 1 February and i = 200 to 399 on the next
        // day. The calculation of today in main relies on the same 200 a day.
        const TDateTime day = first + i / 200;
        f.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
        f.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FR/%1/2026").arg(i + 1));
        f.ParamByName(QStringLiteral("d")).SetAsDateTime(day);
        f.ExecSQL();
        // Taken before the faktura_ksef insert, which would replace the last inserted id.
        const int id = static_cast<int>(C.LastInsertId());
        // Fifty invoices make one cycle: 0 to 43 get state 3, 44 to 46 state 1, 47 state 2, 48
        // state 4 and 49 no KSeF row. Of 1,000 invoices, 880 are in state 3, 60 in state 1, 20
        // each in states 2 and 4, and 20 have no row.
        const int kind = i % 50;
        if (kind == 49)
            continue; // not prepared
        const int state = kind < 44 ? 3 : kind == 47 ? 2 : kind == 48 ? 4 : 1;
        // Both offline kinds fall within state 1, so only rows in that state carry a deadline and
        // an offline reason.
        const bool offline = kind == 45 || kind == 46;
        k.ParamByName(QStringLiteral("f")).SetAsInteger(id);
        k.ParamByName(QStringLiteral("s")).SetAsInteger(state);
        // The same statement serves every row, so each optional parameter is either filled or set
        // to NULL. Without the else branch, a value from an earlier row could end up in this one.
        if (state == 3)
            k.ParamByName(QStringLiteral("k")).SetAsString(QStringLiteral("5260250274-20260201-%1-01").arg(i, 12, 16, QLatin1Char('0')));
        else
            k.ParamByName(QStringLiteral("k")).SetNull(TFieldType::WideString);
        // All rows store the same file text, which gives them a real file's size without building
        // 100,000 files.
        k.ParamByName(QStringLiteral("x")).SetAsString(QString::fromUtf8(AFile));
        // The hash is taken of the row number, not of the stored file: it differs from row to row
        // but does not match plik_xml. Code that compares the two cannot use this book.
        k.ParamByName(QStringLiteral("h")).SetAsString(KsefBase64Encode(KsefSha256(QByteArray::number(i))));
        k.ParamByName(QStringLiteral("o")).SetAsInteger(offline ? 1 : 0);
        if (offline) {
            // The deadline is one day after the issue date, so it has passed for offline rows
            // dated more than a day before the date given to Reminders.
            k.ParamByName(QStringLiteral("t")).SetAsDateTime(day + 1);
            k.ParamByName(QStringLiteral("p")).SetAsInteger(1);
        } else {
            k.ParamByName(QStringLiteral("t")).SetNull(TFieldType::DateTime);
            k.ParamByName(QStringLiteral("p")).SetNull(TFieldType::SmallInt);
        }
        if (state == 4)
            k.ParamByName(QStringLiteral("e")).SetAsString(QStringLiteral("Błąd weryfikacji semantyki dokumentu faktury."));
        else
            k.ParamByName(QStringLiteral("e")).SetNull(TFieldType::WideMemo);
        k.ExecSQL();
    }
    C.Commit();
}

} // namespace

// The order matters. The invoices are issued first, the parts are timed on them, and PrepareSend
// then stores the files that the shell reads and copies. The Reminders part comes last and uses a
// second company, so its rows stay out of the earlier figures.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int prepared = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int invoices = argc > 2 ? std::atoi(argv[2]) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenInvoiceBenchBook(c, file);

    TInvoiceRepository repository(&c, companyId);
    repository.EnsureDefaultSeries();
    QElapsedTimer t;
    t.start();
    const QList<int> ids = IssueOutboxBenchInvoices(repository, companyId, prepared);
    std::printf("%d invoices of 10 lines saved and issued: %.3f s\n", prepared, OutboxBenchSeconds(t));

    TInvoiceKsefOutbox outbox(&c, companyId);
    // The cache lies in the temporary directory, which is new for each run, so nothing cached by
    // an earlier run shortens the first schema check.
    outbox.SchemaCacheDir = dir.filePath(QStringLiteral("schematy"));
    // The schema set is compiled once per process, on the first check; that is timed apart.
    {
        const QString xml = TInvoiceXml::Build(repository.Load(ids.first()), EncodeDate(2026, 3, 2), TInvoiceKsefOutbox::SystemInfo());
        // The clock starts after Load and Build have finished, so only the check and the loading
        // of the schema set are measured.
        t.restart();
        const QStringList errors = TInvoiceXml::SchemaErrors(xml, outbox.SchemaCacheDir);
        std::printf("first schema check (the schema set loaded): %.3f s%s\n", OutboxBenchSeconds(t),
                    errors.isEmpty() ? "" : qPrintable(QStringLiteral(", ERROR: ") + errors.first()));
    }

    // The parts of a preparation, each over the same invoices.
    QList<TInvoice> loaded;
    // Each part leaves its results for the next one: the loaded invoices feed Build, and the built
    // files feed the check and the hash. Each time therefore covers one step and does not repeat
    // the ones before it.
    t.restart();
    for (int id : ids)
        loaded << repository.Load(id);
    const double load = OutboxBenchSeconds(t);
    QStringList files;
    t.restart();
    for (const TInvoice& inv : loaded)
        files << TInvoiceXml::Build(inv, EncodeDate(2026, 3, 2), TInvoiceKsefOutbox::SystemInfo());
    const double build = OutboxBenchSeconds(t);
    qsizetype checkErrors = 0;
    t.restart();
    // The schema set was already loaded by the single check above, so this is the running cost per
    // file. The errors of all files are added up and printed.
    for (const QString& xml : files)
        checkErrors += TInvoiceXml::SchemaErrors(xml, outbox.SchemaCacheDir).size();
    const double check = OutboxBenchSeconds(t);
    qsizetype bytes = 0;
    t.restart();
    for (const QString& xml : files) {
        const QByteArray utf8 = xml.toUtf8();
        // The sum also takes in the length of each Base64 hash, 44 characters for the 32 bytes of
        // SHA-256, so the KB a file printed below is higher than the file alone by that much.
        bytes += utf8.size() + KsefBase64Encode(KsefSha256(utf8)).size();
    }
    const double hash = OutboxBenchSeconds(t);
    std::printf("  parts: Load %.3f s, Build %.3f s, SchemaErrors %.3f s (%lld errors), UTF-8 and hash %.3f s; %.1f KB a file\n", load,
                build, check, static_cast<long long>(checkErrors), hash, bytes / 1024.0 / prepared);

    // The whole preparation is timed on the same ids as the parts, so it can be compared with
    // their sum; what is left over is mostly storing and bookkeeping.
    t.restart();
    const TKsefOutboxPlan plan = outbox.PrepareSend(ids, QStringLiteral("TEST"), QStringLiteral("bench"));
    const double first = OutboxBenchSeconds(t);
    // Seconds are turned into milliseconds an invoice: 2.5 s for 1,000 invoices is 2.50 ms. If any
    // were skipped, the first entry of plan.Skipped is printed too.
    std::printf("PrepareSend of %d issued invoices (read, build, check, hash, store): %.3f s, %.2f ms an invoice, %lld in the plan, "
                "%lld skipped%s\n",
                prepared, first, 1000.0 * first / prepared, static_cast<long long>(plan.Invoices.size()),
                static_cast<long long>(plan.Skipped.size()), plan.Skipped.isEmpty() ? "" : qPrintable(QStringLiteral(": ") + plan.Skipped.first()));
    // The same ids and the same environment as before, so this call meets the rows the first one
    // stored. Its result is only printed and does not affect the exit code.
    t.restart();
    const TKsefOutboxPlan again = outbox.PrepareSend(ids, QStringLiteral("TEST"), QStringLiteral("bench"));
    const double second = OutboxBenchSeconds(t);
    std::printf("PrepareSend again while pending (frozen files kept): %.3f s, %lld in the plan\n", second,
                static_cast<long long>(again.Invoices.size()));

    const QString idList = OutboxBenchIdList(ids);
    // faktura is selected by its own id, while the tables in the loop refer to it through
    // id_faktura, which is why it has a statement of its own.
    QString read = QStringLiteral(".output /dev/null\nSELECT * FROM faktura WHERE id IN (%1);\n").arg(idList);
    for (const char* table : {"faktura_podsumowanie", "faktura_wiersz", "faktura_zamowienie_wiersz", "faktura_podmiot", "faktura_korygowana",
                              "faktura_zaliczka", "faktura_zaliczka_czesciowa", "faktura_dokument", "faktura_opis", "faktura_rozliczenie",
                              "faktura_termin_platnosci", "faktura_zaplata", "faktura_rachunek", "faktura_nowy_srodek_transportu",
                              "faktura_ksef", "faktura_poza_ksef"})
        read += QStringLiteral("SELECT * FROM %1 WHERE id_faktura IN (%2);\n").arg(QString::fromLatin1(table), idList);
    // This has to run after PrepareSend, since otherwise faktura_ksef would have no rows for these
    // invoices.
    const double shellRead = ShellSeconds(file, read);
    // The same files written again as new rows, in one transaction.
    const double shellWrite = ShellSeconds(
        file, QStringLiteral("CREATE TEMP TABLE kopia AS SELECT * FROM faktura_ksef WHERE 0;\nBEGIN;\nINSERT INTO kopia SELECT * FROM "
                             "faktura_ksef WHERE id_faktura IN (%1);\nCOMMIT;\n")
                  .arg(idList));
    // The ratio sets the first PrepareSend against reading plus writing: 3.0 s beside 0.1 s and
    // 0.2 s prints 10.0x.
    std::printf("sqlite3 shell: the same invoice rows read %.3f s, the same %d files written in one transaction %.3f s; PrepareSend "
                "%.1fx the two\n",
                shellRead, prepared, shellWrite, first / (shellRead + shellWrite));

    // Reminders over a large book of another company.
    TCompanyRepository companies(&c);
    TCompany other;
    InitCompany(other, TCompanyKind::ckBusiness);
    other.ShortName = QStringLiteral("Duża firma");
    other.Name = other.ShortName;
    other.Nip = QStringLiteral("7251801126");
    {
        TSystemSessionScope preparing; // another company of the bench book, added as the program prepares a database
        // The rows written below and the second outbox use other.Id, so the company must be saved
        // before them.
        companies.Save(other);
    }
    t.restart();
    FillOutboxBenchBook(c, other.Id, invoices, files.first().toUtf8());
    std::printf("%d invoices with their KSeF rows written: %.3f s\n", invoices, OutboxBenchSeconds(t));
    TInvoiceKsefOutbox big(&c, other.Id);
    // The day of the last invoice, found with the same division as in the fill: for 100,000
    // invoices, 99999 / 200 = 499 days after 1 February 2026, which is 15 June 2027.
    const TDateTime today = EncodeDate(2026, 2, 1) + (invoices - 1) / 200;
    TKsefReminders reminders;
    // Each run overwrites reminders, so the counts and the status text printed below come from the
    // last one, while the time is that of the best.
    const double remind = BenchBestOfThree([&] { reminders = big.Reminders(QStringLiteral("PROD"), today, 0); });
    std::printf("Reminders over %d invoices (best of 3): %.3f s, %lld reminders (%d urgent); %s\n", invoices, remind,
                static_cast<long long>(reminders.Items.size()), reminders.UrgentCount(), qPrintable(reminders.StatusText()));
    // The first SELECT finds states 1, 2 and 4, five invoices in each fifty or 10,000 of 100,000.
    // The second looks for issued invoices without a KSeF row, at most one in fifty or 2,000. A
    // change to the states in FillOutboxBenchBook changes both counts.
    const QString remindScript =
        QStringLiteral(".output /dev/null\n"
                       "SELECT f.id, f.numer, f.data_wystawienia, k.termin_wysylki, k.przyczyna_offline, k.stan, k.tryb_offline, "
                       "k.opis_bledu FROM faktura_ksef k JOIN faktura f ON f.id = k.id_faktura WHERE f.id_firma = %1 AND k.srodowisko "
                       "= 'PROD' AND k.stan IN (1, 2, 4) ORDER BY f.data_wystawienia, f.id;\n"
                       "SELECT f.id, f.numer, f.data_wystawienia FROM faktura f WHERE f.id_firma = %1 AND f.stan = 2 AND "
                       "f.spoza_programu = 0 AND f.data_wystawienia >= '%2' AND NOT EXISTS (SELECT 1 FROM faktura_ksef k WHERE "
                       "k.id_faktura = f.id) AND NOT EXISTS (SELECT 1 FROM faktura_poza_ksef p WHERE p.id_faktura = f.id) ORDER BY "
                       "f.data_wystawienia, f.id;\n")
            .arg(other.Id)
            .arg(DateTimeToDbText(EncodeDate(2026, 2, 1)));
    // Best of three here too, so that both sides of the ratio are measured alike and a cold file
    // cache in the first round does not count against the shell.
    double shellBest = 1e9;
    for (int round = 0; round < 3; ++round)
        shellBest = std::min(shellBest, ShellSeconds(file, remindScript));
    std::printf("sqlite3 shell, the same two SELECTs (best of 3): %.3f s; Reminders %.2fx\n", shellBest, remind / shellBest);
    // Success needs every prepared invoice in the first plan and at least one reminder; times and
    // ratios do not decide it.
    return BenchExitCode(plan.Invoices.size() == prepared && !reminders.IsEmpty() ? 0 : 1);
}
