// The books' receivables and payables for the settlements report: GetItems over 50,000 settlement items with
// 100,000 clearings and 5,000 contractors, and the cash source's documents of a month of 5,000 KP/KW, each
// beside the sqlite3 shell (.timer on) running the same queries on a copy of the file.
// Usage: bench_kr_settlement_source [items=50000] [clearings-per-item=2] [contractors=5000] [cash=5000]

#include "bench/BenchReference.h"
#include "bench/KrBenchSupport.h"
#include "contractors/register/uContractorRepository.h"
#include "finance/cash/uCashDeskRepository.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "ledger/links/uKrCashSource.h"
#include "ledger/links/uKrSettlementSource.h"
#include "platform/rtl/Format.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double SsMs(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e6; }

// The shell's real time of the statements, in milliseconds; -1 when the shell is missing or fails.
double SsShellMs(const QTemporaryDir& ADir, const QString& AFile, const QStringList& AStatements)
{
    // The same name serves each call, so the previous copy is removed first: QFile::copy refuses
    // to overwrite. Changes still in the write-ahead log are not copied, hence the checkpoint in
    // main before the measurements.
    const QString copy = ADir.filePath(QStringLiteral("kopia.db"));
    QFile::remove(copy);
    QFile::copy(AFile, copy);
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), copy});
    // Each statement gets its own semicolon and so its own timer line; the loop below adds them
    // up.
    p.write((QStringLiteral(".timer on\n.output /dev/null\n") + AStatements.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8());
    // End of input is what makes the shell exit after the last statement.
    p.closeWriteChannel();
    if (!BenchProcessFinished(p, QStringLiteral("sqlite3")))
        return -1;
    double total = 0;
    // Seconds become milliseconds: lines with real 0.120 and real 0.035 give 155. Output without a
    // timer line gives 0, which SsPrint shows as not run, just like -1.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Run Time: real "))
            total += line.mid(15).split(' ').value(0).toDouble() * 1000;
    return total;
}

// The ratio is the program's time over the shell's: 300 ms against 150 ms prints 2.00, so above 1
// the program is the slower one. The test for a positive AShell also keeps the division away from
// zero.
void SsPrint(const char* AWhat, double AOurs, double AShell)
{
    if (AShell > 0)
        std::printf("  %-52s %9.1f ms   sqlite3 %8.1f ms   ratio %5.2f\n", AWhat, AOurs, AShell, AOurs / AShell);
    else
        std::printf("  %-52s %9.1f ms   sqlite3 (not run)\n", AWhat, AOurs);
}

// Midnight of ADay as text for the shell's statements. SQLite compares such texts character by
// character, so the year comes first and month and day are padded with zeros to make text order
// the same as date order.
QString SsDay(TDateTime ADay) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADay) + QStringLiteral(" 00:00:00.000"); }

} // namespace

// Fills one book with contractors, settlement items and cash documents, then times two sources
// over it, each followed by the shell on a copy. The data has to be complete and checkpointed
// before the first measurement.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int perItem = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2;
    // Has to be at least 1 whenever there are items or cash documents, because both pick their
    // contractor modulo the size of partyIds.
    const int parties = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 5000;
    const int cashCount = argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt() : 5000;
    TKrBenchBook book(QStringLiteral("rozrachunki.db"));
    const QTemporaryDir& dir = book.Dir;
    const QString& file = book.File;
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrSettlementRepository settlements(&journal);
    settlements.CreateSchema();
    const TKrJournal pk = book.DefaultJournals();
    const TKrPeriods periods = core.GetPeriods(year.Id);

    QElapsedTimer t;
    t.start();
    TContractorRepository contractors(&connection, firm.Id);
    contractors.CreateSchema();
    QList<qint32> partyIds;
    core.InTransaction([&] {
        for (int i = 0; i < parties; ++i) {
            TContractor c;
            InitContractor(c);
            c.ShortName = QStringLiteral("Kontrahent %1").arg(i + 1);
            c.TaxIdType = TTaxIdType::tiNone;
            c.Address.Line1 = QStringLiteral("ul. Polna 1");
            c.Address.Line2 = QStringLiteral("00-001 Warszawa");
            c.Name = c.ShortName + QStringLiteral(" sp. z o.o.");
            contractors.Save(c, QStringLiteral("bench"));
            // The ids are collected rather than assumed to run from 1, and the items and cash
            // documents below refer to them.
            partyIds.append(c.Id);
        }
    });
    qint32 receivables = 0, payables = 0;
    core.InTransaction([&] {
        // One account for receivables and one for payables; the items use no sub-accounts and
        // differ by contractor instead.
        for (const char* number : {"201", "202"}) {
            TKrAccount a;
            InitKrAccount(a, firm.Id, year.Id);
            a.Number = QString::fromLatin1(number);
            a.Name = QStringLiteral("Rozrachunki ") + a.Number;
            a.Settlement = true;
            core.SaveAccountUnchecked(a, QStringLiteral("bench"));
            (a.Number == QLatin1String("201") ? receivables : payables) = a.Id;
        }
    });
    core.InTransaction([&] {
        TKrBenchItemInserts inserts(connection);
        // A fixed seed, so that each run with the same arguments draws the same items.
        quint32 seed = 4242;
        const auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            // Drops the low bits, which repeat quickly in a generator of this kind, and leaves a
            // number of 24 bits.
            return seed >> 8;
        };
        for (int i = 0; i < items; ++i) {
            // Twelve equal parts of the items, one a month: of 50,000, item 4,166 still falls in
            // month 1 and item 4,167 gives 1 + 50004 / 50000 = 2.
            const int month = 1 + i * 12 / items;
            const TKrPeriod& period = periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, month));
            const TDateTime day = period.DateFrom + (i % 28);
            // About three items in four are receivables. This one draw decides side, account and
            // source kind together, so a receivable is side 1 on 201 from a sales invoice, and a
            // payable is side 2 on 202 from a purchase invoice.
            const bool receivable = next() % 4 != 0;
            const int side = receivable ? 1 : 2;
            const qint32 account = receivable ? receivables : payables;
            const Currency amount = Currency::FromString(QStringLiteral("%1.%2").arg(100 + next() % 9900).arg(next() % 100, 2, 10, QLatin1Char('0')));
            const qint32 itemId =
                inserts.Item(firm, year, period, pk, i + 1, receivable ? kskSalesInvoice : kskPurchaseInvoice, day, day + 14, account,
                             partyIds.at(static_cast<int>(next() % partyIds.size())), side, amount);
            // Dividing by perItem + 1 leaves one part uncleared: with two clearings, 100.00 gets
            // 33.33 twice and 33.34 stays open, so the open-only read below still has these items
            // to return. The clearings fall 10, 30, 50 and so on days after the item, so those of
            // December items can lie beyond the reporting date.
            for (int c = 0; c < perItem; ++c)
                inserts.Clearing(itemId, Currency::MulDiv(amount, 1, perItem + 1, TRoundingMode::HalfAwayFromZero).Round(2), day + 10 + 20 * c);
        }
    });

    // A month of cash documents with their contractor, so that no invoice is looked up.
    RegisterCashDeskMigrations();
    TCashDeskRepository cash(&connection, firm.Id);
    cash.CreateSchema();
    TCashDesk desk = TCashDesk::NewDesk(firm.Id, EncodeDate(2025, 1, 1));
    desk.Symbol = QStringLiteral("KG");
    // Saved before the documents, whose rows carry desk.Id.
    cash.SaveDesk(desk, QStringLiteral("bench"));
    core.InTransaction([&] {
        // The numbering key 202503 is fixed in the statement and belongs to the March 2025 dates
        // set below; another month means changing both, and the bounds of GetDocuments too.
        TDbQuery q(connection, QStringLiteral("INSERT INTO kasa_dokument (id_firma, id_kasa, rodzaj, numer, numer_kolejny, klucz_numeracji, "
                                              "data, id_kontrahent, kontrahent, kwota, waluta, kategoria, tytul, utworzyl, wersja) VALUES (:f, :k, "
                                              ":r, :n, :s, 202503, :d, :c, 'Kontrahent', :a, 'PLN', 'NALEZNOSC', 'Zapłata', 'bench', 1)"));
        for (int i = 0; i < cashCount; ++i) {
            SetParamInt(q, QStringLiteral("f"), firm.Id);
            SetParamInt(q, QStringLiteral("k"), desk.Id);
            // Every third document is of kind 2, the others of kind 1.
            SetParamInt(q, QStringLiteral("r"), i % 3 == 2 ? 2 : 1);
            SetParamText(q, QStringLiteral("n"), QStringLiteral("KP/%1/2025").arg(i + 1));
            SetParamInt(q, QStringLiteral("s"), i + 1);
            // Offsets 0 to 30 cover 1 to 31 March, so the whole set falls in the month that is
            // read below.
            SetParamDate(q, QStringLiteral("d"), EncodeDate(2025, 3, 1) + i % 31);
            SetParamInt(q, QStringLiteral("c"), partyIds.at(i % partyIds.size()));
            SetParamCurrency(q, QStringLiteral("a"), Currency::FromInt(10 + i % 90));
            q.ExecSQL();
        }
    });
    // Gives SQLite's query planner statistics on the filled tables. It runs before the checkpoint
    // so that they reach the main file too, and the shell plans its queries on the copy with the
    // same statistics.
    connection.ExecSQL(QStringLiteral("ANALYZE"));
    connection.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("Book: %d settlement items with %d clearings, %d contractors, %d cash documents in 03.2025 (prepared in %.1f s)\n\n", items,
                items * perItem, parties, cashCount, SsMs(t) / 1000);

    const TDateTime asOf = EncodeDate(2025, 12, 31);
    TKrSettlementSource source(&connection);
    t.restart();
    const QList<TSettlementSourceItem> reported = source.GetItems(firm.Id, asOf, true);
    // Taken before SsShellMs runs, so copying the file and starting the shell do not count as the
    // program's time.
    const double ours = SsMs(t);
    // The first moment after asOf, used as an exclusive bound: for 31.12.2025 it is 2026-01-01
    // 00:00:00.000, which keeps all of the last day.
    const QString before = SsDay(asOf + 1);
    // The statements read items with their cleared sums, the links to previous items and source
    // documents, the single clearings, and the contractors. The shell only fetches rows; joining
    // them into report items and leaving out settled ones is work that only the program's time
    // contains.
    const double shell = SsShellMs(
        dir, file,
        {QStringLiteral("SELECT r.*, k.numer AS numer_konta, k.nazwa AS nazwa_konta, (SELECT (COALESCE(SUM(c.kwota), 0) + 0.0) FROM "
                        "kr_rozliczenie c WHERE c.id_kr_rozrachunek = r.id AND c.data < '%1') AS rozliczono, (SELECT (COALESCE(SUM("
                        "c.kwota_waluta), 0) + 0.0) FROM kr_rozliczenie c WHERE c.id_kr_rozrachunek = r.id AND c.data < '%1') AS "
                        "rozliczono_waluta FROM kr_rozrachunek r JOIN kr_konto k ON k.id = r.id_kr_konto WHERE r.id_firma = %2 AND "
                        "r.data_ksiegowania < '%1' ORDER BY k.numer, r.data_dokumentu, r.id")
             .arg(before)
             .arg(firm.Id),
         QStringLiteral("SELECT r.id, r.id_kr_rozrachunek_poprzedni, d.zrodlo, d.id_zrodla FROM kr_rozrachunek r JOIN kr_dokument d ON "
                        "d.id = r.id_kr_dokument WHERE r.id_firma = %1")
             .arg(firm.Id),
         QStringLiteral("SELECT c.id, c.id_kr_rozrachunek, c.kwota, c.kwota_waluta, c.data FROM kr_rozliczenie c JOIN kr_rozrachunek r ON "
                        "r.id = c.id_kr_rozrachunek WHERE r.id_firma = %1 AND c.wycena = 0 AND c.data < '%2' ORDER BY c.data, c.id")
             .arg(firm.Id)
             .arg(before),
         QStringLiteral("SELECT id, nazwa, identyfikator_podatkowy FROM kontrahent WHERE id_firma = %1").arg(firm.Id)});
    std::printf("TKrSettlementSource::GetItems as of 31.12.2025, open only: %lld items\n", static_cast<long long>(reported.size()));
    SsPrint("GetItems (three queries, chains, 5,000 contractors)", ours, shell);

    TKrCashSource cashSource(&connection);
    t.restart();
    const TKrSourceDocuments documents = cashSource.GetDocuments(firm.Id, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31));
    const double cashOurs = SsMs(t);
    // The month is a half-open range, from 1 March up to but not including 1 April, to match the
    // inclusive 31 March given to GetDocuments. The second statement is limited by company only,
    // not by month; this benchmark inserts no rows of its own into that table.
    const double cashShell = SsShellMs(
        dir, file,
        {QStringLiteral("SELECT * FROM kasa_dokument WHERE id_firma = %1 AND data >= '%2' AND data < '%3' ORDER BY data, id_kasa, rodzaj, "
                        "klucz_numeracji, numer_kolejny, id")
             .arg(firm.Id)
             .arg(SsDay(EncodeDate(2025, 3, 1)))
             .arg(SsDay(EncodeDate(2025, 4, 1))),
         QStringLiteral("SELECT r.* FROM kasa_dokument_rozliczenie r JOIN kasa_dokument d ON d.id = r.id_kasa_dokument WHERE d.id_firma = %1")
             .arg(firm.Id)});
    std::printf("\nTKrCashSource::GetDocuments of 03.2025: %lld documents\n", static_cast<long long>(documents.size()));
    SsPrint("GetDocuments (documents, settlements, hash)", cashOurs, cashShell);
    return BenchExitCode();
}
