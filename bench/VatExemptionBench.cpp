// The art. 113 summary of a busy year: TVatExemptionReader::Summary over AInvoices issued invoices of the
// eighteen-month window (one buyer and one summary row each, one in fifty a correction of type 1), beside the
// sqlite3 shell running the same four SELECTs; then the yearly proportion correction: PurchasesOfYear and
// BuildVatProportionCorrection over APurchases approved purchases of five lines each.
// Usage: bench_vat_exemption [invoices=500000] [purchases=100000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "db/uSessionUser.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "vat/windows/uVatExemption.h"
#include "vat/windows/uVatProportionCorrection.h"
#include "vat/windows/uVatProportionRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Builds a throwaway SQLite book in a temporary directory, fills it with generated documents and
// prints how long the exemption summary and the proportion correction take to read them. Both
// fills derive each value from the row index, so two runs with the same arguments write the same
// rows. Invoices are filled and summarised before any purchase exists, and the purchases are then
// read into a list that the correction is built from. Each fill commits before a shell comparison,
// because the shell opens the same file by its path.
void ExemptionBenchInvoices(TDbConnection& C, int ACompany, int ACount)
{
    // One transaction spans the whole fill; otherwise SQLite would commit each of the three or
    // four inserts per invoice on its own, and the fill would dwarf the measurement.
    C.StartTransaction();
    TDbQuery f(C, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, waluta, "
                                 "typ_korekty) VALUES (:c, :k, 2, :n, :d, :s, 'PLN', :t)"));
    TDbQuery p(C, QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, kolejnosc, nazwa) VALUES (:id, 2, 1, :n)"));
    TDbQuery s(C, QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto) VALUES (:id, :k, :n)"));
    TDbQuery k(C, QStringLiteral("INSERT INTO faktura_korygowana (id_faktura, kolejnosc, numer, data_wystawienia) VALUES (:id, 1, 'FV/X', :d)"));
    const TDateTime first = EncodeDate(2024, 10, 1);
    // Both ends count: 92 days of 2024, 365 of 2025 and 90 of 2026 make 547.
    const int days = static_cast<int>(EncodeDate(2026, 3, 31) - first) + 1;
    for (int i = 0; i < ACount; ++i) {
        // Corrections fall on indexes 49, 99, 149 and so on, so a run with fewer than 50 invoices
        // has none.
        const bool correction = i % 50 == 49;
        // Stepping 7 days modulo 547, which share no factor, visits every day of the window once
        // before repeating: index 78 lands on the last day (546) and index 79 wraps to offset 6, 7
        // October 2024. The product is widened first so that a large count cannot overflow int.
        const TDateTime day = first + (static_cast<qint64>(i) * 7 % days);
        f.ParamByName(QStringLiteral("c")).SetAsInteger(ACompany);
        f.ParamByName(QStringLiteral("k")).SetAsString(correction ? QStringLiteral("KOR") : QStringLiteral("VAT"));
        f.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FV/%1").arg(i + 1));
        f.ParamByName(QStringLiteral("d")).SetAsDateTime(day);
        f.ParamByName(QStringLiteral("s")).SetAsDateTime(day);
        // The prepared statement is reused for every row, so both branches set the parameter and a
        // plain invoice gets an explicit NULL.
        if (correction)
            f.ParamByName(QStringLiteral("t")).SetAsInteger(1);
        else
            f.ParamByName(QStringLiteral("t")).SetNull(TFieldType::Integer);
        f.ExecSQL();
        // Taken before the buyer and summary inserts, because SQLite's last insert id moves with
        // every inserted row; the child rows below all hang on this value.
        const int id = static_cast<int>(C.LastInsertId());
        p.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        p.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("Nabywca %1").arg(i % 1000));
        p.ExecSQL();
        s.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        // Every twentieth invoice goes to the other category. Those indexes are even while
        // corrections sit on odd ones, so a "6_2" amount is never negative.
        s.ParamByName(QStringLiteral("k")).SetAsString(i % 20 == 0 ? QStringLiteral("6_2") : QStringLiteral("1"));
        // The amount is made in grosze and scaled by 100 to the raw unit. Index 1 gives 7919 + 100
        // = 8019 grosze, that is 80.19; index 49 is a correction and gives -881.31. Adding 100
        // keeps every amount at least 1.00 away from zero.
        s.ParamByName(QStringLiteral("n")).SetAsCurrency(Currency::FromRaw((static_cast<qint64>(i) * 7919 % 100000 + 100) * (correction ? -100 : 100)));
        s.ExecSQL();
        if (correction) {
            k.ParamByName(QStringLiteral("id")).SetAsInteger(id);
            // The corrected invoice is dated 30 days earlier, so a correction from early in a
            // month or year points into the previous one: index 49 is issued on 9 September 2025
            // and refers to 10 August 2025.
            k.ParamByName(QStringLiteral("d")).SetAsDateTime(day - 30);
            k.ExecSQL();
        }
    }
    C.Commit();
}

void ExemptionBenchPurchases(TDbConnection& C, int ACompany, int ACount)
{
    C.StartTransaction();
    // A named parameter may stand in several places: :d fills all three dates and :vat both VAT
    // sums, so each is bound once per purchase.
    TDbQuery h(C, QStringLiteral("INSERT INTO faktura_zakupu (id_firma, stan, rodzaj_faktury, numer, dostawca_nazwa, dostawca_kraj, dostawca_nip, "
                                 "data_wystawienia, data_zakupu, data_wplywu, suma_netto, suma_vat, suma_brutto, suma_vat_pln, forma_platnosci, "
                                 "kolumna_kpir) VALUES (:f, 2, 'VAT', :n, 'Dostawca sp. z o.o.', 'PL', '5260250274', :d, :d, :d, :net, :vat, "
                                 ":gross, :vat, 6, 13)"));
    TDbQuery l(C, QStringLiteral("INSERT INTO faktura_zakupu_pozycja (id_faktura_zakupu, kolejnosc, nazwa, netto, stawka, vat, vat_pln, "
                                 "wlasne_rozliczenie, odliczenie_vat, proporcja_vat) VALUES (:id, :o, 'Usługa', :net, '23', :vat, :vat, 1, :p, 1)"));
    for (int i = 0; i < ACount; ++i) {
        const Currency net = Currency::FromRaw((static_cast<qint64>(i) * 7919 % 100000 + 100) * 100);
        // VAT is rounded per line and only then multiplied by five for the header, so the header
        // equals the sum of its lines. For a net of 80.19 the line VAT is 18.44 and the header
        // 92.20, whereas 23% of the summed net would give 92.22.
        const Currency vat = Currency::Multiply(net, Currency::FromString(QStringLiteral("0.23")), TRoundingMode::HalfAwayFromZero).Round(2);
        h.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
        h.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FZ/%1/2025").arg(i + 1));
        // The day stops at 28, so it exists in every month, February included; index 13 gives 14
        // February 2025.
        h.ParamByName(QStringLiteral("d")).SetAsDateTime(EncodeDate(2025, 1 + i % 12, 1 + i % 28));
        h.ParamByName(QStringLiteral("net")).SetAsCurrency(net * std::int64_t{5});
        h.ParamByName(QStringLiteral("vat")).SetAsCurrency(vat * std::int64_t{5});
        h.ParamByName(QStringLiteral("gross")).SetAsCurrency((net + vat) * std::int64_t{5});
        h.ExecSQL();
        const int id = static_cast<int>(C.LastInsertId());
        for (int line = 1; line <= 5; ++line) {
            l.ParamByName(QStringLiteral("id")).SetAsInteger(id);
            l.ParamByName(QStringLiteral("o")).SetAsInteger(line);
            l.ParamByName(QStringLiteral("net")).SetAsCurrency(net);
            l.ParamByName(QStringLiteral("vat")).SetAsCurrency(vat);
            // Three lines get 75 and two get 40, on either side of the 60 that main passes to
            // BuildVatProportionCorrection.
            l.ParamByName(QStringLiteral("p")).SetAsInteger(line % 2 == 0 ? 40 : 75);
            l.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and the lower bound turns that, as well as zero
    // or a negative count, into 1.
    const int invoices = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500000;
    const int purchases = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    // Declared before the connection, so it is destroyed after it: the database is closed before
    // its directory is removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zwolnienie.db"));
    // Registered before the book is opened, since the fills insert into the tables of these
    // schemas.
    RegisterInvoiceMigrations();
    RegisterPurchaseMigrations();
    RegisterVatProportionMigrations();
    SignInBenchAdmin(QStringLiteral("bench"));
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);

    QElapsedTimer t;
    t.start();
    ExemptionBenchInvoices(c, companyId, invoices);
    std::printf("filled %d issued invoices of 10.2024-03.2026 in %.3f s\n", invoices, t.nsecsElapsed() / 1e9);

    TCompany company;
    company.Id = companyId;
    company.Kind = TCompanyKind::ckBusiness;
    TVatExemptionReader reader(&c, company);
    // Starts far above any real time, so the first round always replaces it.
    double best = 1e9;
    TVatExemptionSummary s;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        s = reader.Summary(2025);
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    std::printf("Summary(2025), best of 3: %.3f s (%zu documents, %zu days, counted %s, excluded %s)\n", best,
                static_cast<size_t>(s.Documents.size()), static_cast<size_t>(s.Days.size()), qPrintable(s.Total.ToPlainString()),
                qPrintable(s.Excluded.ToPlainString()));

    // The upper bound is exclusive, so 31 March counts whatever time of day is stored. The range
    // and state match what the fill wrote, so every generated invoice qualifies.
    const QString window = QStringLiteral("f.id_firma = %1 AND f.stan = 2 AND f.data_wystawienia >= '2024-10-01' AND f.data_wystawienia < "
                                          "'2026-04-01'")
                               .arg(companyId);
    QString out;
    // A single arg call puts the window into all four statements, since it replaces every %1. The
    // aggregates make the shell read the columns while printing only one row per statement.
    const double shell = ShellSeconds(
        file,
        QStringLiteral("SELECT COUNT(*), MAX(f.numer) FROM faktura f WHERE %1;\n"
                       "SELECT COUNT(*), MAX(p.nazwa) FROM faktura_podmiot p JOIN faktura f ON f.id = p.id_faktura WHERE p.rodzaj = 2 AND %1;\n"
                       "SELECT COUNT(*), MIN(k.data_wystawienia) FROM faktura_korygowana k JOIN faktura f ON f.id = k.id_faktura "
                       "WHERE f.typ_korekty = 1 AND %1;\n"
                       "SELECT COUNT(*), SUM(s.netto) FROM faktura_podsumowanie s JOIN faktura f ON f.id = s.id_faktura WHERE %1;\n")
            .arg(window),
        &out);
    if (shell < 0)
        std::printf("sqlite3 shell not found: no reference\n");
    else
        std::printf("sqlite3 shell, the same four SELECTs: %.3f s; ratio Summary / shell: %.1f\n", shell, shell > 0 ? best / shell : 0.0);

    // Filled only now, so that the summary above was timed on a book without purchases.
    t.restart();
    ExemptionBenchPurchases(c, companyId, purchases);
    std::printf("filled %d approved purchases of 2025 with 5 lines each in %.3f s\n", purchases, t.nsecsElapsed() / 1e9);
    TVatProportionRepository proportion(&c);
    t.restart();
    const QList<TPurchaseInvoice> year = proportion.PurchasesOfYear(companyId, 2025);
    const double read = t.nsecsElapsed() / 1e9;
    t.restart();
    // Timed apart from the read, as it works on the list already in memory.
    const TVatProportionCorrection items = BuildVatProportionCorrection(year, 2025, 60);
    const double build = t.nsecsElapsed() / 1e9;
    std::printf("PurchasesOfYear(2025): %.3f s (%lld purchases, %.1f us a purchase); BuildVatProportionCorrection: %.3f s (%lld items, "
                "total %s)\n",
                read, static_cast<long long>(year.size()), read * 1e6 / std::max<qsizetype>(1, year.size()), build,
                static_cast<long long>(items.size()), qPrintable(VatProportionCorrectionTotal(items).ToPlainString()));
    QString purchaseOut;
    // The join yields one row per line, five for each purchase, so only DISTINCT makes the count
    // one of purchases.
    const double purchaseShell = ShellSeconds(
        file,
        QStringLiteral("SELECT COUNT(DISTINCT f.id), SUM(p.vat) FROM faktura_zakupu f JOIN faktura_zakupu_pozycja p ON p.id_faktura_zakupu = f.id "
                       "WHERE f.id_firma = %1 AND f.stan = 2 AND f.data_wystawienia >= '2025-01-01' AND f.data_wystawienia < '2026-01-01';\n")
            .arg(companyId),
        &purchaseOut);
    // Silent without a shell, because the first comparison has already said so.
    if (purchaseShell >= 0)
        std::printf("sqlite3 shell, the year's purchases with their lines in one SELECT: %.3f s; ratio PurchasesOfYear / shell: %.1f\n",
                    purchaseShell, purchaseShell > 0 ? read / purchaseShell : 0.0);
    SetSessionUser(nullptr);
    return BenchExitCode();
}
