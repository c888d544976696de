// The KSeF inbox window's list: TfrmKsefInbox::LoadItems of N inbox items offscreen (each purchase with a
// supplier check record, so the last column is worked out from the history map), beside the sqlite3 shell
// reading the same rows.
// Usage: bench_ksef_inbox_window [items=50000]

#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "contractors/register/uContractorCheckHistory.h"
#include "db/testing/FixedSessionUser.h"
#include "db/uDbParams.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/inbox/ufrmKsefInbox.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Each i yields one ksef_faktura row, and four of every five also yield a kontrahent_sprawdzenie
// row tied to it by id. With 50000 items that makes 40000 check records. All rows share the seller
// number 7251801126, so the records concern one supplier.
void FillInbox(TDbConnection& C, int ACompanyId, int ACount)
{
    // One transaction covers both tables. SQLite would otherwise commit each insert by itself, and
    // filling would take far longer.
    C.StartTransaction();
    TDbQuery k(C, QStringLiteral("INSERT INTO ksef_faktura (id_firma, srodowisko, kierunek, numer_ksef, numer_faktury, data_wystawienia, "
                                 "nip_sprzedawcy, nazwa_sprzedawcy, id_nabywcy, nazwa_nabywcy, brutto, waluta, stan) VALUES (:f, 'PROD', :k, :n, "
                                 ":nf, :d, '7251801126', 'Dostawca sp. z o.o.', '5260250274', 'Firma', 1230, 'PLN', 2)"));
    TDbQuery h(C, QStringLiteral("INSERT INTO kontrahent_sprawdzenie (id_firma, numer, nazwa, data_sprawdzenia, zrodlo, status_vat, "
                                 "uzytkownik, rodzaj_dokumentu, id_dokumentu, utworzono) VALUES (:f, '7251801126', 'Dostawca', "
                                 "'2026-03-01 10:00:00.000', 1, 1, 'bench', 'KSEF', :id, '2026-03-01 10:00:00.000')"));
    for (int i = 0; i < ACount; ++i) {
        SetParamInt(k, QStringLiteral("f"), ACompanyId);
        // Items 0, 5, 10 and so on get kierunek 1 and no check record; the others get 2. The test
        // before the second insert has to use the same i % 5 split.
        SetParamInt(k, QStringLiteral("k"), i % 5 == 0 ? 1 : 2);
        // The counter is written in hexadecimal, padded to 12 digits, so each item has its own
        // number: i = 255 gives 0000000000FF in the third group.
        SetParamText(k, QStringLiteral("n"), QStringLiteral("7251801126-20260101-%1-00").arg(i, 12, 16, QLatin1Char('0')).toUpper());
        SetParamText(k, QStringLiteral("nf"), QStringLiteral("FZ/%1").arg(i + 1));
        // The dates run through the 365 days of 2026 and start again: i = 365 falls on 1 January
        // once more, so many items share a date.
        SetParamDateTime(k, QStringLiteral("d"), EncodeDate(2026, 1, 1) + i % 365);
        k.ExecSQL();
        if (i % 5 != 0) {
            SetParamInt(h, QStringLiteral("f"), ACompanyId);
            // The id has to be read between the two inserts: after h.ExecSQL the last inserted id
            // would belong to the check record.
            SetParamInt(h, QStringLiteral("id"), static_cast<qint32>(C.LastInsertId()));
            h.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name while QApplication is constructed, so it must be set before that.
    // A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max raises that, like a negative count, to
    // one item.
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    QTemporaryDir dir;
    RegisterInvoiceMigrations();
    RegisterKsefInboxMigrations();
    RegisterPurchaseMigrations();
    RegisterContractorCheckMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const QString file = dir.filePath(QStringLiteral("skrzynka_okno.db"));
    const int companyId = OpenBenchBook(c, file);
    TFixedSessionUser::Install(QStringLiteral("bench"), true);
    TKsefInboxRepository inbox(&c, companyId);
    inbox.CreateSchema();
    TContractorCheckHistory history(&c, companyId);
    history.CreateSchema();
    FillInbox(c, companyId, items);

    TfrmKsefInbox form;
    // The form gets a plain pointer to the local history. history is declared before form, so it
    // is destroyed after it.
    form.CheckHistory = &history;
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.Id = companyId;
    company.ShortName = QStringLiteral("Firma");
    company.Nip = QStringLiteral("5260250274");
    form.Initialize(&inbox, company, QStringLiteral("bench"), true, QStringLiteral("PROD"), {}, EncodeDate(2026, 2, 1));
    QElapsedTimer t;
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        form.LoadItems(0);
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    // The shell opens the database file itself, so it sees the rows only because FillInbox has
    // committed them. Sending the output to /dev/null leaves the reading in the time without the
    // cost of printing to a terminal.
    const double shell = ShellSeconds(
        file, QStringLiteral(".output /dev/null\nSELECT * FROM ksef_faktura WHERE id_firma = %1 AND srodowisko = 'PROD' ORDER BY data_wystawienia DESC, id DESC;\n"
                             "SELECT * FROM kontrahent_sprawdzenie WHERE id_firma = %1 AND rodzaj_dokumentu = 'KSEF';\n")
                  .arg(companyId));
    std::printf("LoadItems of %d inbox items offscreen: %.3f s (best of 3), rows shown %lld\n", items, best,
                static_cast<long long>(form.Shown().size()));
    std::printf("sqlite3 shell reading the same rows: %.3f s; ratio %.1f\n", shell, shell > 0 ? best / shell : 0.0);
    // The run counts as good only if the form shows as many rows as were inserted, so a filter
    // that hid some items would not pass as a fast load.
    return BenchExitCode(form.Shown().size() == items ? 0 : 1);
}
