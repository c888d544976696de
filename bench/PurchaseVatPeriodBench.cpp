// The purchases of one VAT month among many: GetForVatPeriod, which preselects candidates in one query and
// loads the month's purchases a batch at a time (headers, then one query per child table), beside the sqlite3
// shell reading the same rows with one joined query. Prints both times, their ratio and whether both found the same purchases and totals.
// Usage: bench_purchase_vat_period [purchases=20000]

#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uSessionUser.h"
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

// APurchases approved purchases spread evenly over 2025 and 2026, one or two amounts each, a line on every
// third one; received on the day of issue.
void PurchaseBenchFill(TDbConnection& C, int ACompany, int APurchases)
{
    // One transaction spans the whole fill; left to itself SQLite would commit after each ExecSQL,
    // and the setup would take far longer than the reading being measured.
    C.StartTransaction();
    // Prepared once and rebound for each purchase. :d fills all three date columns, and :vat fills
    // both suma_vat and suma_vat_pln. odrzucona and poprzedni_program are not set here, so they
    // take their column defaults, which the shell query in main expects to be 0.
    TDbQuery h(C, QStringLiteral("INSERT INTO faktura_zakupu (id_firma, stan, rodzaj_faktury, numer, dostawca_nazwa, dostawca_kraj, dostawca_nip, "
                                 "data_wystawienia, data_zakupu, data_wplywu, suma_netto, suma_vat, suma_brutto, suma_vat_pln, forma_platnosci, "
                                 "kolumna_kpir) VALUES (:f, 2, 'VAT', :n, 'Dostawca sp. z o.o.', 'PL', :nip, :d, :d, :d, :net, :vat, :gross, "
                                 ":vat, 6, 13)"));
    TDbQuery a(C, QStringLiteral("INSERT INTO faktura_zakupu_kwota (id_faktura_zakupu, kolejnosc, stawka, netto, vat, vat_pln) "
                                 "VALUES (:id, :k, :s, :net, :vat, :vat)"));
    TDbQuery l(C, QStringLiteral("INSERT INTO faktura_zakupu_pozycja (id_faktura_zakupu, kolejnosc, nazwa, netto, stawka, vat, vat_pln, "
                                 "przeznaczenie, kolumna_kpir) VALUES (:id, 1, 'Materiały', :net, '23', :vat, :vat, 6, 13)"));
    const TDateTime first = EncodeDate(2025, 1, 1);
    const TDateTime span = EncodeDate(2027, 1, 1) - first;
    for (int i = 0; i < APurchases; ++i) {
        // Widening i to double keeps i * 730 days from overflowing an int, and the cast drops the
        // part of a day. For 20,000 purchases i = 10,000 gives 365, which is 2026-01-01. As i
        // stays below APurchases, the offset never reaches 2027-01-01.
        const TDateTime day = first + static_cast<int>(static_cast<double>(i) * span / APurchases);
        // Raw units are ten-thousandths, so the final * 100 leaves whole hundredths: i = 0 gives
        // 1.00 and i = 1 gives 80.19. The product is taken in qint64 because i * 7919 passes the
        // int range above i = 271,181.
        const Currency net = Currency::FromRaw((static_cast<qint64>(i) * 7919 % 500000 + 100) * 100);
        // Rounded to two decimals per purchase, so summed totals have no hidden fractions: 80.19 *
        // 0.23 = 18.4437 is stored as 18.44.
        const Currency vat = Currency::Multiply(net, Currency::FromString(QStringLiteral("0.23")), TRoundingMode::HalfAwayFromZero).Round(2);
        const bool two = i % 2 == 0;
        // Even purchases get a second amount of 50 at 8%, so 4 of VAT; for odd ones both values
        // are zero and the header sums below need no branch.
        const Currency net8 = two ? Currency::FromInt(50) : Currency();
        const Currency vat8 = two ? Currency::FromInt(4) : Currency();
        h.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
        h.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FV/%1").arg(i + 1));
        h.ParamByName(QStringLiteral("nip")).SetAsString(QStringLiteral("52602502%1").arg(i % 100, 2, 10, QLatin1Char('0')));
        h.ParamByName(QStringLiteral("d")).SetAsDateTime(day);
        h.ParamByName(QStringLiteral("net")).SetAsCurrency(net + net8);
        h.ParamByName(QStringLiteral("vat")).SetAsCurrency(vat + vat8);
        h.ParamByName(QStringLiteral("gross")).SetAsCurrency(net + net8 + vat + vat8);
        h.ExecSQL();
        // Must be read before the next insert on this connection, because the amounts and the line
        // are tied to the header by this id.
        const int id = static_cast<int>(C.LastInsertId());
        a.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        a.ParamByName(QStringLiteral("k")).SetAsInteger(1);
        a.ParamByName(QStringLiteral("s")).SetAsString(QStringLiteral("23"));
        a.ParamByName(QStringLiteral("net")).SetAsCurrency(net);
        a.ParamByName(QStringLiteral("vat")).SetAsCurrency(vat);
        a.ExecSQL();
        // Only the values that differ are bound again; :id keeps the header's id from the first
        // amount.
        if (two) {
            a.ParamByName(QStringLiteral("k")).SetAsInteger(2);
            a.ParamByName(QStringLiteral("s")).SetAsString(QStringLiteral("8"));
            a.ParamByName(QStringLiteral("net")).SetAsCurrency(net8);
            a.ParamByName(QStringLiteral("vat")).SetAsCurrency(vat8);
            a.ExecSQL();
        }
        // Holds for i = 3, 9, 15 and so on, purchases with a single amount, so the line's net and
        // VAT equal the header totals.
        if (i % 3 == 0 && !two) {
            l.ParamByName(QStringLiteral("id")).SetAsInteger(id);
            l.ParamByName(QStringLiteral("net")).SetAsCurrency(net);
            l.ParamByName(QStringLiteral("vat")).SetAsCurrency(vat);
            l.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

// Fills a temporary book, times three readings of March 2026 through the repository, then has the
// sqlite3 shell total the same rows and compares count, net and VAT. The exit code passes 2 to
// BenchExitCode when they differ.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max raises that to 1, which also keeps the
    // divisor in PurchaseBenchFill above zero.
    const int purchases = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    // Declared before the connection, so it is destroyed after it and the directory is removed
    // once the database is no longer held by c.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zakupy.db"));
    RegisterPurchaseMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);

    QElapsedTimer t;
    t.start();
    PurchaseBenchFill(c, companyId, purchases);
    std::printf("filled %d purchases over 2025-2026 in %.3f s\n", purchases, t.nsecsElapsed() / 1e9);

    TPurchaseRepository repo(&c, companyId);
    // A starting value that any real round beats. Taking the minimum leaves out the slower first
    // round, when caches are still cold.
    double best = 1e9;
    Currency net, vat;
    qsizetype found = 0;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        const QList<TPurchaseInvoice> list = repo.GetForVatPeriod(2026, 3);
        // Fresh sums in each round; carried over, they would come out three times too high. Adding
        // them up is part of the measured time.
        Currency n, v;
        for (const TPurchaseInvoice& p : list) {
            n += p.TotalNet;
            v += p.TotalVat;
        }
        best = std::min(best, t.nsecsElapsed() / 1e9);
        net = n;
        vat = v;
        found = list.size();
    }
    std::printf("GetForVatPeriod 03.2026 (best of 3): %.3f s for %lld purchases, net %s, VAT %s\n", best, static_cast<long long>(found),
                qPrintable(net.ToPlainString()), qPrintable(vat.ToPlainString()));

    // The same purchases (issued and received in the month) with their amounts and lines in one query.
    QString out;
    // Joining the amounts repeats a header once per amount, so header sums count only the row with
    // kolejnosc = 1; otherwise i = 0, with a net of 51.00, would add 102.00 wherever it fell in
    // the range. Lines are joined to that same row. The date range is half open, so 31 March is in
    // and 1 April is out.
    const double shell = ShellSeconds(
        file,
        QStringLiteral("SELECT COUNT(DISTINCT f.id), printf('%.2f', SUM(CASE WHEN k.kolejnosc = 1 THEN f.suma_netto ELSE 0 END)), "
                       "printf('%.2f', SUM(CASE WHEN k.kolejnosc = 1 THEN f.suma_vat ELSE 0 END)), COUNT(k.id), COUNT(p.id) "
                       "FROM faktura_zakupu f JOIN faktura_zakupu_kwota k ON k.id_faktura_zakupu = f.id "
                       "LEFT JOIN faktura_zakupu_pozycja p ON p.id_faktura_zakupu = f.id AND k.kolejnosc = 1 "
                       "LEFT JOIN faktura_zakupu_pozycja_skladnik s ON s.id_pozycja = p.id "
                       "WHERE f.id_firma = %1 AND f.stan = 2 AND f.odrzucona = 0 AND f.poprzedni_program = 0 "
                       "AND f.data_wystawienia >= '2026-03-01' AND f.data_wystawienia < '2026-04-01';\n")
            .arg(companyId),
        &out);
    // A negative time means the shell could not be run; without a reference there is nothing to
    // compare, so the run ends here.
    if (shell < 0) {
        std::printf("sqlite3 shell not found: no reference\n");
        return BenchExitCode();
    }
    std::printf("sqlite3 shell, one joined query over the same rows: %.3f s (%s)\n", shell, qPrintable(out.split(u'\n').value(0).trimmed()));
    std::printf("ratio GetForVatPeriod / shell: %.1f\n", shell > 0 ? best / shell : 0.0);
    const QStringList cols = out.split(u'\n').value(0).trimmed().split(u'|');
    // The size test comes first, so a short or empty answer yields NO instead of an index out of
    // range. Totals are compared as text, which needs ToPlainString to print two decimals like the
    // query's printf.
    const bool same = cols.size() >= 3 && cols[0].toLongLong() == found && cols[1] == net.ToPlainString() && cols[2] == vat.ToPlainString();
    std::printf("same purchases and totals: %s\n", same ? "yes" : "NO");
    return BenchExitCode(same ? 0 : 2);
}
