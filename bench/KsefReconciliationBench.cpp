// The month's KSeF reconciliation among many documents: TKsefReconciliation::Check of one month with N purchases
// and N KSeF inbox items spread over a year (each purchase with its inbox item, a few amounts differing), beside the
// sqlite3 shell counting the same rows with the same conditions.
// Usage: bench_ksef_reconciliation [documents=20000]

#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "db/testing/FixedSessionUser.h"
#include "db/uDbParams.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/inbox/uKsefReconciliation.h"
#include "ksef/uKsefSettingsRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Rows written straight in one transaction: the bench measures the check, not filling.
void FillReconciliationBook(TDbConnection& C, int ACompanyId, int ACount)
{
    C.StartTransaction();
    // :d stands in three places, so one value gives the issue, purchase and receipt dates of a
    // document. The month a purchase falls in is then the same by each of them.
    TDbQuery p(C, QStringLiteral("INSERT INTO faktura_zakupu (id_firma, rodzaj_faktury, numer, dostawca_nazwa, data_wystawienia, data_zakupu, "
                                 "data_wplywu, stan, oznaczenie_ksef, numer_ksef, suma_netto, suma_vat, suma_brutto) VALUES (:f, 'VAT', :n, "
                                 "'Dostawca', :d, :d, :d, :st, 1, :k, 1000, 230, :b)"));
    TDbQuery k(C, QStringLiteral("INSERT INTO ksef_faktura (id_firma, srodowisko, kierunek, numer_ksef, numer_faktury, data_wystawienia, "
                                 "data_nadania_numeru, nazwa_sprzedawcy, brutto, waluta, stan) VALUES (:f, 'PROD', 2, :k, :n, :d, :dn, "
                                 "'Dostawca', 1230, 'PLN', :st)"));
    for (int i = 0; i < ACount; ++i) {
        // Steps of 7 days visit every day of the year once in 365 documents, since 7 and 365 have
        // no common factor. i = 53 gives 371 % 365 = 6, that is 7 January. June gets about 30 of
        // every 365 documents.
        const TDateTime day = EncodeDate(2026, 1, 1) + (i * 7) % 365;
        const QString number = QStringLiteral("FZ/%1").arg(i + 1);
        // The same number goes into the purchase and into the inbox item, and this is what joins
        // the two rows. It is unique because i is written into it in hexadecimal.
        const QString ksef = QStringLiteral("7251801126-20260101-%1-00").arg(i, 12, 16, QLatin1Char('0')).toUpper();
        SetParamInt(p, QStringLiteral("f"), ACompanyId);
        SetParamText(p, QStringLiteral("n"), number);
        SetParamDateTime(p, QStringLiteral("d"), day);
        // Every tenth purchase is in state 1 and the rest are in state 2; the second count of the
        // shell script looks for state 1.
        SetParamInt(p, QStringLiteral("st"), i % 10 == 0 ? 1 : 2);
        SetParamText(p, QStringLiteral("k"), ksef);
        // Every hundredth purchase is 0.01 higher than its inbox item, which has 1230 in each row.
        // These purchases are also in state 1, as a multiple of 100 is a multiple of 10.
        p.ParamByName(QStringLiteral("b")).SetAsFloat(i % 100 == 0 ? 1230.01 : 1230.0);
        p.ExecSQL();
        SetParamInt(k, QStringLiteral("f"), ACompanyId);
        SetParamText(k, QStringLiteral("k"), ksef);
        SetParamText(k, QStringLiteral("n"), number);
        SetParamDateTime(k, QStringLiteral("d"), day);
        // The fraction is part of a day: 0.4 is 9:36 in the morning, so the number is dated on the
        // same day as the document but not at midnight.
        SetParamDateTime(k, QStringLiteral("dn"), day + 0.4);
        // Every fiftieth inbox item gets state 2 and the others 3, so only these few pass the stan
        // <> 3 condition of the first shell count.
        SetParamInt(k, QStringLiteral("st"), i % 50 == 0 ? 2 : 3);
        k.ExecSQL();
    }
    // One row for each kierunek, with an end date later than any document here, the last possible
    // one being 31 December 2026.
    TDbQuery s(C, QStringLiteral("INSERT INTO ksef_pobieranie (id_firma, srodowisko, kierunek, data_do) VALUES (:f, 'PROD', :k, '2027-01-01 00:00:00.000')"));
    for (int kind : {1, 2}) {
        SetParamInt(s, QStringLiteral("f"), ACompanyId);
        SetParamInt(s, QStringLiteral("k"), kind);
        s.ExecSQL();
    }
    C.Commit();
}

} // namespace

// The settings and all rows are committed before the first check. The three checks then run on
// unchanged data, and the shell counts the same data afterwards.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    QTemporaryDir dir;
    RegisterInvoiceMigrations();
    RegisterKsefSettingsMigrations();
    RegisterKsefInboxMigrations();
    RegisterPurchaseMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const QString file = dir.filePath(QStringLiteral("uzgodnienie.db"));
    const int companyId = OpenBenchBook(c, file);
    TFixedSessionUser::Install(QStringLiteral("bench"), true);
    TKsefInboxRepository inbox(&c, companyId);
    inbox.CreateSchema();
    TKsefSettingsRepository settings(&c);
    // The inbox rows are written with 'PROD', so the company's environment is set to production to
    // match them.
    settings.SetEnvironment(companyId, TKsefEnvironment::keProduction, QStringLiteral("bench"));
    FillReconciliationBook(c, companyId, documents);

    TKsefReconciliation check(&c, companyId);
    QElapsedTimer t;
    double best = 1e9;
    TKsefReconciliationResult r;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        // Every run checks June 2026 and replaces r, so the findings printed are those of the last
        // run.
        r = check.Check(2026, 6, false);
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    // Kept without a table name so that it fits every statement: in the join, z.%1 becomes
    // z.id_firma = followed by the company's id.
    const QString scope = QStringLiteral("id_firma = %1").arg(companyId);
    // The upper limit is below 1 July, not up to 30 June, so times during the last day are
    // counted. The first count starts a day early, on 31 May, and goes by the date of the KSeF
    // number, not the document date.
    const QString script =
        QStringLiteral("SELECT COUNT(*) FROM ksef_faktura WHERE %1 AND srodowisko = 'PROD' AND kierunek = 2 AND stan <> 3 "
                       "AND data_nadania_numeru >= '2026-05-31' AND data_nadania_numeru < '2026-07-01';\n"
                       "SELECT COUNT(*) FROM faktura_zakupu WHERE %1 AND stan = 1 AND odrzucona = 0 AND poprzedni_program = 0 "
                       "AND data_wplywu >= '2026-06-01' AND data_wplywu < '2026-07-01';\n"
                       "SELECT COUNT(*) FROM faktura_zakupu z JOIN ksef_faktura k ON k.id_firma = z.id_firma AND k.srodowisko = 'PROD' "
                       "AND k.kierunek = 2 AND k.numer_ksef = z.numer_ksef WHERE z.%1 AND z.data_wplywu >= '2026-06-01' "
                       "AND z.data_wplywu < '2026-07-01';\n")
            .arg(scope);
    QString out;
    const double shell = ShellSeconds(file, script, &out);
    std::printf("Check of 06.2026 among %d purchases and %d inbox items: %.4f s (best of 3), findings %lld: %s\n", documents, documents, best,
                static_cast<long long>(r.Issues.size()), qPrintable(r.Summary()));
    std::printf("sqlite3 shell counting the same rows: %.4f s; ratio %.1f\n", shell, shell > 0 ? best / shell : 0.0);
    // The book has differences written into it, so a check that finds nothing counts as a failure.
    // Fewer than 23 documents put none in June: i = 21 is still 28 May, and i = 22 is the first to
    // reach it, on 4 June.
    return BenchExitCode(r.Issues.isEmpty() ? 1 : 0);
}
