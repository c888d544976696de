// The purchase side of a busy month: ImportPurchaseInvoices of 03.2026 over APurchases approved purchases
// issued in March (one in ten an MK invoice paid half in March), first entering and then updating, beside the
// sqlite3 shell running the period SELECT of the same documents with their amounts and payments. Prints
// documents per second and the ratio to the shell.
// Usage: bench_vat_purchase_import [purchases=10000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The register's writes ask for the right.
void PurchaseImportBenchFill(TDbConnection& C, int ACompany, int APurchases)
{
    // A single transaction keeps SQLite from committing each of the two or three inserts per
    // purchase separately.
    C.StartTransaction();
    TDbQuery h(C, QStringLiteral("INSERT INTO faktura_zakupu (id_firma, stan, rodzaj_faktury, numer, dostawca_nazwa, dostawca_kraj, dostawca_nip, "
                                 "data_wystawienia, data_zakupu, data_wplywu, dokument, suma_netto, suma_vat, suma_brutto, suma_vat_pln, "
                                 "forma_platnosci, kolumna_kpir) VALUES (:f, 2, 'VAT', :n, 'Dostawca sp. z o.o.', 'PL', :nip, :d, :d, :d, "
                                 ":dok, :net, :vat, :gross, :vat, 6, 13)"));
    // One amount row per purchase, equal to the header's net and VAT; the shell's SUM further down
    // relies on there being just one.
    TDbQuery a(C, QStringLiteral("INSERT INTO faktura_zakupu_kwota (id_faktura_zakupu, kolejnosc, stawka, netto, vat, vat_pln) "
                                 "VALUES (:id, 1, '23', :net, :vat, :vat)"));
    TDbQuery z(C, QStringLiteral("INSERT INTO faktura_zakupu_zaplata (id_faktura_zakupu, data_zaplaty, kwota) VALUES (:id, :d, :k)"));
    for (int i = 0; i < APurchases; ++i) {
        // Starts at index 0, so even a run of one purchase contains an MK document.
        const bool mk = i % 10 == 0;
        const TDateTime day = EncodeDate(2026, 3, 1 + i % 28);
        // Gives 1.00 to 5000.99: index 20 makes 158380 + 100 grosze, that is 1584.80, with VAT of
        // 364.50 after rounding.
        const Currency net = Currency::FromRaw((static_cast<qint64>(i) * 7919 % 500000 + 100) * 100);
        const Currency vat = Currency::Multiply(net, Currency::FromString(QStringLiteral("0.23")), TRoundingMode::HalfAwayFromZero).Round(2);
        h.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
        h.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FZ/%1/03/2026").arg(i + 1));
        // The two digits are padded with zeros, so the number is always ten characters long: index
        // 7 ends in 07. The suffix repeats every hundred purchases.
        h.ParamByName(QStringLiteral("nip")).SetAsString(QStringLiteral("52602502%1").arg(i % 100, 2, 10, QLatin1Char('0')));
        h.ParamByName(QStringLiteral("d")).SetAsDateTime(day);
        if (mk)
            h.ParamByName(QStringLiteral("dok")).SetAsString(QStringLiteral("MK"));
        else
            h.ParamByName(QStringLiteral("dok")).SetNull(TFieldType::WideString);
        h.ParamByName(QStringLiteral("net")).SetAsCurrency(net);
        h.ParamByName(QStringLiteral("vat")).SetAsCurrency(vat);
        h.ParamByName(QStringLiteral("gross")).SetAsCurrency(net + vat);
        h.ExecSQL();
        // Must be read before the amount insert, which would move SQLite's last insert id.
        const int id = static_cast<int>(C.LastInsertId());
        a.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        a.ParamByName(QStringLiteral("net")).SetAsCurrency(net);
        a.ParamByName(QStringLiteral("vat")).SetAsCurrency(vat);
        a.ExecSQL();
        if (mk) {
            z.ParamByName(QStringLiteral("id")).SetAsInteger(id);
            // MK indexes are even, so their issue days are odd and at most 27; the payment a day
            // later therefore always stays in March.
            z.ParamByName(QStringLiteral("d")).SetAsDateTime(day + 1);
            // Half of the gross, rounded to grosze: index 20 has a gross of 1949.30 and pays
            // 974.65.
            z.ParamByName(QStringLiteral("k")).SetAsCurrency(((net + vat) / std::int64_t{2}).Round(2));
            z.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int purchases = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zakupy.db"));
    RegisterPurchaseMigrations();
    RegisterVatRegisterMigrations();
    // Has to come before the imports, which write to the register.
    SignInBenchAdmin(QStringLiteral("bench"));
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);

    QElapsedTimer t;
    t.start();
    PurchaseImportBenchFill(c, companyId, purchases);
    // Rounds up because index 0 is an MK document: 10000 purchases hold 1000 of them, 11 hold two
    // (indexes 0 and 10).
    std::printf("filled %d purchases of 03.2026 (%d MK invoices paid half in March) in %.3f s\n", purchases, (purchases + 9) / 10,
                t.nsecsElapsed() / 1e9);

    TVatRegisterRepository reg(&c);
    double first = 0, again = 0;
    // The rounds are different measurements, not repeats: the first import meets an empty
    // register, the second finds the entries of the first. Entering can thus be timed only once
    // per book.
    for (int round = 0; round < 2; ++round) {
        t.restart();
        const TVatRegisterImportResult r = reg.ImportPurchaseInvoices(companyId, 2026, 3, false);
        (round == 0 ? first : again) = t.nsecsElapsed() / 1e9;
        const double s = round == 0 ? first : again;
        // The tiny lower bound on the time avoids a division by zero.
        std::printf("ImportPurchaseInvoices 03.2026, %s: %.3f s (%.0f documents/s) - added %d, updated %d, removed %d, skipped %d\n",
                    round == 0 ? "entering" : "updating", s, purchases / std::max(1e-9, s), r.Added, r.Updated, r.Removed,
                    static_cast<int>(r.Skipped.size()));
    }

    // The same documents read in one go: the month's approved purchases with their amounts and payments.
    QString out;
    // The payment date is tested in the ON clause, so purchases without a payment stay in the
    // result; in WHERE they would drop out. With one amount row and at most one payment per
    // purchase the join repeats nothing, so SUM counts each VAT once. The fill leaves odrzucona
    // and poprzedni_program to their column defaults, which must be 0 for the rows to match. The
    // '%.2f' survives arg, which replaces only a percent sign followed by a number.
    const double shell = ShellSeconds(
        file,
        QStringLiteral("SELECT COUNT(DISTINCT f.id), printf('%.2f', SUM(k.vat)), COUNT(z.id) FROM faktura_zakupu f "
                       "JOIN faktura_zakupu_kwota k ON k.id_faktura_zakupu = f.id "
                       "LEFT JOIN faktura_zakupu_zaplata z ON z.id_faktura_zakupu = f.id AND z.data_zaplaty <= '2026-03-31 23:59:59.999' "
                       "WHERE f.id_firma = %1 AND f.stan = 2 AND f.odrzucona = 0 AND f.poprzedni_program = 0 "
                       "AND f.data_wystawienia >= '2026-03-01' AND f.data_wystawienia < '2026-04-01';\n")
            .arg(companyId),
        &out);
    // Cleared before the shell check, so both ways out of main leave no session user behind.
    SetSessionUser(nullptr);
    if (shell < 0) {
        std::printf("sqlite3 shell not found: no reference\n");
        return BenchExitCode();
    }
    // Only the first line of the shell's output is printed; value(0) gives an empty string if
    // there is none.
    std::printf("sqlite3 shell, the period SELECT of the same documents: %.3f s (%.0f documents/s; %s)\n", shell,
                purchases / std::max(1e-9, shell), qPrintable(out.split(u'\n').value(0).trimmed()));
    // Uses the second round alone, when the entries already exist; a shell time of zero prints 0.0
    // instead of dividing.
    std::printf("ratio ImportPurchaseInvoices (updating) / shell SELECT: %.1f\n", shell > 0 ? again / shell : 0.0);
    return BenchExitCode();
}
