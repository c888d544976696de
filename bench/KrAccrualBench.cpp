// The accruals of a big company: GetAccruals of 5,000 accruals of 36 monthly lines whose booked lines point
// into 1,000,000 documents (some of them reversed by storno), and PendingInPeriod of one month, beside the
// sqlite3 shell running the store's line query; with the query plans of that query.
// Usage: bench_kr_accruals [documents] [accruals]

#include "bench/BenchShell.h"
#include "bench/KrBenchSupport.h"
#include "db/uDbParams.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// The line query of the store, as it reads all lines of one company.
const QString AcLineQuery = QStringLiteral(
    "SELECT o.id, o.id_kr_rmk, o.lp, o.data, o.kwota, d.id AS dokument, d.numer, d.stan, "
    "(SELECT COUNT(*) FROM kr_dokument s WHERE s.id_kr_dokument_korygowany = d.id) AS storna "
    "FROM kr_rmk_okres o JOIN kr_rmk r ON r.id = o.id_kr_rmk LEFT JOIN kr_dokument d ON d.id = o.id_kr_dokument "
    "WHERE r.id_firma = %1 ORDER BY o.id_kr_rmk, o.data, o.lp, o.id");

// Reads the timer without stopping it, so a caller that times a further step has to restart it
// first.
double AcSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

// A shell time of zero or less means no usable reference; this branch also keeps the ratio from
// dividing by zero.
void AcRatio(const char* AWhat, double AOurs, double AShell)
{
    if (AShell > 0)
        std::printf("  %s: %.3f s, sqlite3 shell %.3f s, ratio %.1f\n", AWhat, AOurs, AShell, AOurs / AShell);
    else
        std::printf("  %s: %.3f s (no sqlite3 shell for the reference)\n", AWhat, AOurs);
}

// AMonthIndex counts from 0 for January of AYear and may run past 11: for 2023 and 35 the year is
// 2023 + 2 and the month 35 % 12 + 1, so December 2025 is passed on.
TDateTime AcMonthEnd(int AYear, int AMonthIndex) { return KrAccrualMonthEnd(EncodeDate(AYear + AMonthIndex / 12, AMonthIndex % 12 + 1, 1)); }

// Documents go in before the accruals because the lines point at them by id. The ids are drawn
// from 1 to ADocuments, which relies on kr_dokument being empty beforehand, so that its ids run
// from 1 without gaps.
void AcPrepare(TDbConnection& C, TKrRepository& ACore, const TCompany& AFirm, const TKrYear& AYear, const TKrJournal& AJournal, int ADocuments,
               int AAccruals)
{
    const TKrPeriods periods = ACore.GetPeriods(AYear.Id);
    // A fixed seed gives the same links in each run, so times can be compared. The unsigned
    // arithmetic wraps at 32 bits, and the shift drops the low bits, which repeat soonest in such
    // a generator. Results stay below 16,777,216.
    quint32 seed = 2025;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    ACore.InTransaction([&] {
        // One in a hundred documents is a storno of an earlier one.
        TDbQuery doc(C, QStringLiteral("INSERT INTO kr_dokument (id_firma, id_kr_rok, id_kr_okres, id_kr_dziennik, numer_w_dzienniku, numer, "
                                       "lp_dziennika, data_ksiegowania, zrodlo, stan, edytowany, id_kr_dokument_korygowany, wersja) VALUES (:f, :r, "
                                       ":o, :j, :n, :numer, :n, :data, 12, 2, 0, :korygowany, 1)"));
        for (int i = 0; i < ADocuments; ++i) {
            // Splits the documents into twelve equal runs in ascending order. With 1,000,000 of
            // them, i = 0 falls in period 1, i = 500000 in period 7 and i = 999999 in period 12,
            // so the year must have periods 1 to 12.
            const TKrPeriod& period = periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, 1 + i * 12 / ADocuments));
            SetParamInt(doc, QStringLiteral("f"), AFirm.Id);
            SetParamInt(doc, QStringLiteral("r"), AYear.Id);
            SetParamInt(doc, QStringLiteral("o"), period.Id);
            SetParamInt(doc, QStringLiteral("j"), AJournal.Id);
            SetParamInt(doc, QStringLiteral("n"), i + 1);
            SetParamText(doc, QStringLiteral("numer"), QStringLiteral("PK/%1/2025").arg(i + 1));
            SetParamDate(doc, QStringLiteral("data"), period.DateFrom + (i % 28));
            // The target is drawn from 1 to i, always below this document's own id of i + 1: for i
            // = 100 it is one of 1 to 100. The test for i > 0 keeps the remainder from dividing by
            // zero. A million documents hold 9,999 such rows.
            SetParamInt(doc, QStringLiteral("korygowany"), i > 0 && i % 100 == 0 ? static_cast<qint32>(1 + next() % i) : 0, true);
            doc.ExecSQL();
        }
        TDbQuery accrual(C, QStringLiteral("INSERT INTO kr_rmk (id_firma, rodzaj, nazwa, konto_rmk, konto_dlugoterminowe, konto_wyniku, kwota, "
                                           "data_od, data_do, metoda, zrodlo, zasada_podatkowa, utworzyl, wersja) VALUES (:f, 0, :nazwa, '640', "
                                           "'641', '409', 3600, :od, :do, 0, 0, 0, 'bench', 1)"));
        // 36 lines of 100 add up to the 3600 stored on the accrual, so the amount and the number
        // of lines have to change together.
        TDbQuery line(C, QStringLiteral("INSERT INTO kr_rmk_okres (id_kr_rmk, lp, data, kwota, id_kr_dokument) VALUES (:r, :lp, :data, 100, :d)"));
        for (int a = 0; a < AAccruals; ++a) {
            // Periods of 36 months starting in one of the months of 2023 and 2024.
            const int start = a % 24;
            SetParamInt(accrual, QStringLiteral("f"), AFirm.Id);
            SetParamText(accrual, QStringLiteral("nazwa"), QStringLiteral("Rozliczenie %1").arg(a + 1));
            SetParamDate(accrual, QStringLiteral("od"), EncodeDate(2023 + start / 12, start % 12 + 1, 1));
            // The 36th month is 35 after the first. A start of 0 runs from January 2023 to
            // December 2025, a start of 23 from December 2024 to November 2027.
            SetParamDate(accrual, QStringLiteral("do"), AcMonthEnd(2023, start + 35));
            accrual.ExecSQL();
            // Kept before the lines are inserted, since they move the connection's last id on.
            const qint32 id = static_cast<qint32>(C.LastInsertId());
            for (int k = 0; k < 36; ++k) {
                // An accrual from January 2023 thus has 29 lines with a document and 7 without,
                // one from December 2024 has 6 and 30.
                const TDateTime day = AcMonthEnd(2023, start + k);
                SetParamInt(line, QStringLiteral("r"), id);
                SetParamInt(line, QStringLiteral("lp"), k + 1);
                SetParamDate(line, QStringLiteral("data"), day);
                // Booked up to May 2025.
                SetParamInt(line, QStringLiteral("d"), day < EncodeDate(2025, 6, 1) ? static_cast<qint32>(1 + next() % ADocuments) : 0, true);
                line.ExecSQL();
            }
        }
    });
    C.ExecSQL(QStringLiteral("ANALYZE"));
    // Moves the write-ahead log into the database file and empties it, so that neither reader has
    // to go through a log holding the whole fill. It has to stay outside the transaction above.
    C.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int count = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;

    TKrBenchBook book(QStringLiteral("rmk.db"));
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrAccrualRepository accruals(&journal);
    // Creates the accrual tables that AcPrepare writes to, so it must come before it.
    accruals.CreateSchema();
    const TKrJournal pk = book.DefaultJournals();

    QElapsedTimer t;
    t.start();
    AcPrepare(connection, core, firm, year, pk, documents, count);
    std::printf("Prepared %d documents and %d accruals of 36 lines: %.1f s\n", documents, count, AcSeconds(t));

    const QString sql = AcLineQuery.arg(firm.Id);
    std::printf("Query plan of the line query:\n");
    // Asked after ANALYZE, so the plan printed rests on the statistics of the filled tables. The
    // statement describes the query without running it.
    TDbQuery plan(connection, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    for (plan.Open(); !plan.Eof(); plan.Next())
        std::printf("  %s\n", qPrintable(plan.FieldByName(QStringLiteral("detail")).AsString()));

    t.restart();
    const TKrAccruals all = accruals.GetAccruals(firm.Id, TKrAccrualFilter::All());
    const double ours = AcSeconds(t);
    // 5,000 accruals should give 180,000 lines. The counts are printed for the reader and not
    // checked.
    int lines = 0, posted = 0;
    for (const TKrAccrual& a : all) {
        lines += static_cast<int>(a.Lines.size());
        for (const TKrAccrualLine& l : a.Lines)
            posted += l.IsPosted() ? 1 : 0;
    }
    std::printf("GetAccruals: %lld accruals, %d lines, %d booked by a live document\n", static_cast<long long>(all.size()), lines, posted);
    // arg() applies to the first query alone; sql already has its company. The shell thus reads
    // the accruals and then their lines, with the printing sent to /dev/null.
    const double shell = ShellSeconds(book.File, QStringLiteral(".output /dev/null\nSELECT * FROM kr_rmk WHERE id_firma = %1 ORDER BY data_od, id;\n")
                                                         .arg(firm.Id)
                                                     + sql + QStringLiteral(";\n"));
    AcRatio("GetAccruals", ours, shell);

    TKrPeriod june;
    // June is the first month whose lines the fill leaves without a document. All the accruals
    // cover June 2025, so each has one such line of 100.
    core.FindPeriodByNumber(year.Id, 6, june);
    Currency amount;
    t.restart();
    const int pending = accruals.PendingInPeriod(firm.Id, june.Id, amount);
    const double pendingOurs = AcSeconds(t);
    std::printf("PendingInPeriod of %s: %d lines, %s\n", qPrintable(june.Caption()), pending, qPrintable(amount.ToPlainString(2)));
    // The reference is again the shell's reading of the whole company, not a query for one month,
    // so this ratio is not a like-for-like comparison.
    AcRatio("PendingInPeriod", pendingOurs, shell);
    return BenchExitCode();
}
