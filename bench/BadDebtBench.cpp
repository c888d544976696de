// The bad-debt relief window's LoadReport over 50,000 issued invoices of which 20,000 are overdue and unpaid
// (each of those loaded in full), with and without the VAT register holding 2,000 decreases whose recoveries
// are gathered; beside the sqlite3 shell reading the same rows. Prints the times and their ratio.
// Usage: bench_bad_debt [invoices=50000]

#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "db/uCompanyRepository.h"
#include "finance/settlements/uBadDebtsForm.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbQuery.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// An upper limit, reached only when there are enough overdue invoices. Two in five are overdue, so
// the default 50,000 give 20,000, of which the first 2,000 are decreased; a run of 10 invoices has
// only 4.
constexpr int BadDebtBenchDecreases = 2000;

QString BenchDay(TDateTime ADay) { return ToQDate(ADay).toString(Qt::ISODate); }

// Every fifth invoice of two is overdue and unpaid; the rest are paid or not yet due. Returns the ids of the
// first overdue ones, for the decreases.
QList<int> BadDebtBenchFill(TDbConnection& C, int ACompany, int AInvoices)
{
    QList<int> overdue;
    // One transaction for the whole fill: otherwise SQLite would commit each row on its own and
    // the preparation would take far longer.
    C.StartTransaction();
    // The named parameters repeat: :d is both the issue and the sale date, and :g both the gross
    // sum and the amount due.
    TDbQuery f(C, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, waluta, suma_netto, "
                                 "suma_vat, suma_brutto, kwota_naleznosci) VALUES (:f, 'VAT', 2, :n, :d, :d, 'PLN', :net, :vat, :g, :g)"));
    TDbQuery s(C, QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto, podatek) VALUES (:i, '1', :net, :vat)"));
    TDbQuery b(C, QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, kraj_identyfikatora, identyfikator_podatkowy) VALUES (:i, 2, "
                                 ":n, 'PL', :t)"));
    TDbQuery t(C, QStringLiteral("INSERT INTO faktura_termin_platnosci (id_faktura, kolejnosc, termin) VALUES (:i, 1, :d)"));
    TDbQuery w(C, QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (:i, :d, :k)"));
    const TDateTime first = EncodeDate(2024, 10, 1);
    for (int i = 0; i < AInvoices; ++i) {
        // Issue dates run over 200 days, from 1 October 2024 to 18 April 2025. With 14 days to
        // pay, the last overdue invoice falls due on 2 May 2025, so even that one is more than 90
        // days late on the report's day, 30 September.
        const TDateTime issued = first + (i % 200);
        const int net = 100 + (i % 997);
        const Currency netAmount = Currency::FromInt(net);
        // Multiplied before dividing, so the tax is exact to the grosz: a net of 101 gives 2323 /
        // 100 = 23.23 and a gross of 124.23.
        const Currency vat = Currency::FromInt(net * 23) / 100;
        // Remainders 0 and 1 are overdue, 2 is paid in full, and 3 and 4 are unpaid but not due
        // until 31 December 2025.
        const bool late = i % 5 < 2;
        f.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
        f.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FV/%1/2025").arg(i + 1));
        f.ParamByName(QStringLiteral("d")).SetAsString(BenchDay(issued));
        f.ParamByName(QStringLiteral("net")).SetAsCurrency(netAmount);
        f.ParamByName(QStringLiteral("vat")).SetAsCurrency(vat);
        f.ParamByName(QStringLiteral("g")).SetAsCurrency(netAmount + vat);
        f.ExecSQL();
        // Has to be read straight after the invoice's insert: the inserts below add rows of their
        // own and would change it. The summary, buyer, due date and payment all hang on this id.
        const int id = static_cast<int>(C.LastInsertId());
        s.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        s.ParamByName(QStringLiteral("net")).SetAsCurrency(netAmount);
        s.ParamByName(QStringLiteral("vat")).SetAsCurrency(vat);
        s.ExecSQL();
        b.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        b.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("Odbiorca %1 sp. z o.o.").arg(i % 5000));
        // Name and tax number use the same remainder, so one buyer keeps one number: 5,000 buyers
        // with ten invoices each at the default size.
        b.ParamByName(QStringLiteral("t")).SetAsString(QStringLiteral("%1").arg(5260000000LL + (i % 5000) * 7));
        b.ExecSQL();
        t.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        t.ParamByName(QStringLiteral("d")).SetAsString(BenchDay(late ? issued + 14 : EncodeDate(2025, 12, 31)));
        t.ExecSQL();
        if (late) {
            if (overdue.size() < BadDebtBenchDecreases)
                overdue << id;
        } else if (i % 5 == 2) {
            // Paid ten days after issue with the whole gross amount, so nothing is left to
            // relieve.
            w.ParamByName(QStringLiteral("i")).SetAsInteger(id);
            w.ParamByName(QStringLiteral("d")).SetAsString(BenchDay(issued + 10));
            w.ParamByName(QStringLiteral("k")).SetAsCurrency(netAmount + vat);
            w.ExecSQL();
        }
    }
    C.Commit();
    return overdue;
}

// Taken from nanoseconds, so parts of a millisecond are kept.
double BadDebtBenchMs(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform when QApplication is built, so this has to come first. A platform
    // already set in the environment is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 10 invoices, two full cycles of the five cases. An argument that is not a number
    // reads as 0 and so becomes 10 too.
    const int invoices = argc > 1 ? std::max(10, std::atoi(argv[1])) : 50000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ulga.db"));
    qputenv("QEV_LOG_DIRECTORY", dir.path().toLocal8Bit());
    // Both modules register before the book is opened, as the fill writes directly into their
    // tables.
    RegisterInvoiceMigrations();
    RegisterVatRegisterMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);
    TVatRegisterRepository reg(&c);
    TInvoiceRepository store(&c, companyId);
    QElapsedTimer t;
    t.start();
    const QList<int> overdue = BadDebtBenchFill(c, companyId, invoices);
    TSystemSessionScope preparing; // the bench book is written as the program prepares a database
    // The payment comes after the decrease it recovers: the latest 90th day is 31 July 2025. It is
    // also smaller than the lowest gross, 123, so the invoice stays partly unpaid.
    TDbQuery w(c, QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (:i, '2025-08-20', 50)"));
    // The due dates of the decreased invoices, read once.
    QHash<int, TDateTime> dueOf;
    {
        TDbQuery q(c, QStringLiteral("SELECT id_faktura, termin FROM faktura_termin_platnosci"));
        // Only the first ten characters, the date itself, are parsed, so a time stored after it
        // would not matter.
        for (q.Open(); !q.Eof(); q.Next())
            dueOf.insert(q.Fields(0).AsInteger(), DateTimeFromQDate(QDate::fromString(q.Fields(1).AsString().left(10), Qt::ISODate)));
    }
    int decreases = 0;
    for (const int id : overdue) {
        const TDateTime due = dueOf.value(id);
        int y = 0, m = 0, d = 0;
        // The decrease goes into the month of the 90th day after the due date. The first invoice,
        // issued on 1 October 2024, is due on 15 October; 90 days later is 13 January 2025, so y
        // is 2025 and m is 1. The day is not needed.
        DecodeDate(due + 90, y, m, d);
        try {
            reg.AddBadDebtCorrection(companyId, id, y, m, due, 1.0);
            ++decreases;
        } catch (const Exception& e) {
            // A refused decrease ends the bench, since the times would otherwise describe a
            // register smaller than intended.
            std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
            return 1;
        }
        w.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        w.ExecSQL();
    }
    std::printf("filled %d invoices, %lld overdue decreased in the register: %d, in %.3f s\n", invoices, static_cast<long long>(overdue.size()),
                decreases, t.nsecsElapsed() / 1e9);

    TCompany company;
    TCompanyRepository(&c).FindById(companyId, company);
    TfrmBadDebts form;
    form.Initialize(&store, company, EncodeDate(2025, 9, 30));
    // Shown, and its pending events handled, before any timing, so the first painting of the
    // window does not fall into the first run.
    form.show();
    QApplication::processEvents();

    std::vector<double> without, with, shell;
    // Four queries stand for the steps of the report: all invoices with payments and due date, the
    // overdue unpaid ones in full, the register with its amounts, and the payments. The date in
    // the second must equal the one given to Initialize, or the two sides read different invoices.
    // One arg call fills every %1.
    const QString script = QStringLiteral(
                               "SELECT f.*, (SELECT SUM(w.kwota) FROM faktura_wplata w WHERE w.id_faktura = f.id), t.termin FROM faktura f LEFT JOIN "
                               "faktura_termin_platnosci t ON t.id_faktura = f.id WHERE f.id_firma = %1;\n"
                               "SELECT f.*, s.*, p.* FROM faktura f JOIN faktura_termin_platnosci t ON t.id_faktura = f.id LEFT JOIN faktura_podsumowanie s "
                               "ON s.id_faktura = f.id LEFT JOIN faktura_podmiot p ON p.id_faktura = f.id WHERE f.id_firma = %1 AND t.termin < '2025-09-30' "
                               "AND f.kwota_naleznosci > COALESCE((SELECT SUM(w.kwota) FROM faktura_wplata w WHERE w.id_faktura = f.id), 0);\n"
                               "SELECT r.*, k.* FROM rejestr_vat r LEFT JOIN rejestr_vat_kwota k ON k.id_rejestr_vat = r.id WHERE r.id_firma = %1;\n"
                               "SELECT w.* FROM faktura_wplata w JOIN faktura f ON f.id = w.id_faktura WHERE f.id_firma = %1;\n")
                               .arg(companyId);
    qsizetype candidates = 0, recoveries = 0;
    // Each run measures without and then with the register, so both medians come from the same
    // stretch of time. The timer restarts after SetVatRegister, which keeps the switch out of the
    // figure.
    for (int run = 0; run < 3; ++run) {
        form.SetVatRegister(nullptr);
        t.restart();
        form.LoadReport();
        without.push_back(BadDebtBenchMs(t));
        form.SetVatRegister(&reg);
        t.restart();
        form.LoadReport();
        with.push_back(BadDebtBenchMs(t));
        // Read while the register is attached, so the recoveries are there to count.
        candidates = form.Report().Candidates.size();
        recoveries = form.Recoveries().size();
        shell.push_back(ShellSeconds(file, script) * 1000.0);
    }
    std::printf("LoadReport of 30.09.2025 (median of 3 runs): %lld candidates, %lld recoveries\n", static_cast<long long>(candidates),
                static_cast<long long>(recoveries));
    std::printf("  without the VAT register:            %9.1f ms\n", BenchMedian(without));
    // The cost of the recoveries is the difference of two medians, 480 − 450 = 30 ms for example.
    // Noise can turn a small difference negative, hence the floor at zero.
    std::printf("  with the register (%d decreases): %9.1f ms (gathering the recoveries: %.1f ms)\n", decreases, BenchMedian(with),
                std::max(0.0, BenchMedian(with) - BenchMedian(without)));
    // Without a shell there is nothing to divide by, so the bench ends after its own times. No
    // goal is checked here: the ratio is only printed.
    if (shell.front() < 0) {
        std::printf("sqlite3 shell not found: no reference\n");
        return BenchExitCode();
    }
    const double reference = BenchMedian(shell);
    std::printf("sqlite3 shell, the same rows (list, overdue invoices in full, register, payments): %.1f ms\n", reference);
    std::printf("ratio LoadReport with the register / shell: %.1f\n", reference > 0 ? BenchMedian(with) / reference : 0.0);
    return BenchExitCode();
}
