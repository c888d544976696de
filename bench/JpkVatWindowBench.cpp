// The JPK_VAT window's LoadPeriod of one busy month: the register read, the month's request prepared for
// the period line, the totals and the grid filled in one update; beside the sqlite3 shell running the
// register's SELECT of the same month (entries with their amounts). Prints both times and their ratio.
// Usage: bench_jpk_vat_window [entries=100000]

#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppCodeForm.h"
#include "vat/jpk/uJpkVatService.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettings.h"
#include "vat/windows/uJpkVatForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Monthly settings from 2025, so that the period line prepares the whole declaration.
class TWindowBenchData : public TNoVatCompanyData {
public:
    bool HasVatSettings() override { return true; }
    // Answers alike for whatever company is asked about. A date before 2025 returns false and
    // leaves ASettings untouched; from 1 January 2025 on ASettings is reset first, so nothing the
    // caller had in it survives.
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override
    {
        if (ADate < EncodeDate(2025, 1, 1))
            return false;
        ASettings = TVatSettings();
        ASettings.CompanyId = ACompanyId;
        ASettings.ValidFrom = EncodeDate(2025, 1, 1);
        ASettings.TaxOfficeCode = QStringLiteral("1471");
        return true;
    }
};

// AEntries sales and purchases of 03.2026 and a fifth as many in the neighbouring months.
void JpkWindowBenchFill(TDbConnection& C, int ACompany, int AEntries)
{
    // Indexed by shape. The nullptr ends a row's fields, and the third row holds the purchase
    // fields, which is why shape 2 is the one stored with rodzaj 2 below.
    static const char* const kFields[][3] = {{"K_19", "K_20", nullptr}, {"K_17", "K_18", nullptr}, {"K_42", "K_43", nullptr}};
    // One transaction for the whole fill; otherwise SQLite would commit after each insert. The
    // default run writes 120,000 entries and 240,000 amounts.
    C.StartTransaction();
    TDbQuery e(C, QStringLiteral("INSERT INTO rejestr_vat (id_firma, rodzaj, rok, miesiac, zrodlo, numer_dokumentu, data_wystawienia, "
                                 "nr_kontrahenta, nazwa_kontrahenta, oznaczenie_ksef, data_utworzenia, data_modyfikacji) VALUES (:f, :r, "
                                 "2026, :m, 1, :n, :d, '5265877635', 'Kontrahent sp. z o.o.', 3, :d, :d)"));
    TDbQuery k(C, QStringLiteral("INSERT INTO rejestr_vat_kwota (id_rejestr_vat, pole, kwota) VALUES (:e, :p, :k)"));
    const int total = AEntries + AEntries / 5;
    for (int i = 0; i < total; ++i) {
        // The first AEntries rows fall in March, the rest alternate between February for odd i and
        // April for even i. With 100,000 entries, i = 100000 goes to April and i = 100001 to
        // February, 10,000 rows to each month. They give the month filter something to leave out.
        const int month = i < AEntries ? 3 : (i % 2 ? 2 : 4);
        const int shape = i % 3;
        e.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
        e.ParamByName(QStringLiteral("r")).SetAsInteger(shape == 2 ? 2 : 1);
        e.ParamByName(QStringLiteral("m")).SetAsInteger(month);
        e.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FV/%1/2026").arg(i + 1));
        // Days 1 to 28 exist in February too.
        e.ParamByName(QStringLiteral("d")).SetAsDateTime(EncodeDate(2026, month, 1 + i % 28));
        e.ExecSQL();
        // Read before the amounts are inserted, because those inserts change the connection's last
        // id.
        const int id = static_cast<int>(C.LastInsertId());
        for (const char* field : kFields[shape]) {
            if (!field)
                break;
            // Spreads the amounts below 2,000,000 in a repeatable way. field[3] is the code of the
            // last digit, so the two amounts of an entry differ: for i = 0, K_19 gives 13 * 57 =
            // 741 and K_20 gives 13 * 48 = 624. The cast keeps i * 7919 from overflowing int,
            // which would happen above some 271,000 rows.
            const qint64 grosze = (static_cast<qint64>(i) * 7919 + 13 * field[3]) % 2000000;
            k.ParamByName(QStringLiteral("e")).SetAsInteger(id);
            k.ParamByName(QStringLiteral("p")).SetAsString(QString::fromLatin1(field));
            k.ParamByName(QStringLiteral("k")).SetAsCurrency(Currency::FromRaw(grosze * 100));
            k.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Zero, a negative number or text that is not a number becomes 1, so the month is not left
    // empty.
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("jpk.db"));
    qputenv("QEV_LOG_DIRECTORY", dir.path().toLocal8Bit());
    RegisterVatRegisterMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);

    TJpkVatService service(&c, nullptr, std::make_shared<TWindowBenchData>());
    service.CreateSchema();
    QElapsedTimer t;
    t.start();
    JpkWindowBenchFill(c, companyId, entries);
    std::printf("filled %d entries of 03.2026 (and %d in 02 and 04) in %.3f s\n", entries, entries / 5, t.nsecsElapsed() / 1e9);

    TCompany company;
    service.VatRegister().Companies().FindById(companyId, company);
    TfrmJpkVat form;
    form.ReadCertificates = [] { return TKsefCertificateInfos(); };
    // The fill puts nothing in January 2026 or in the month before it, so the form starts on a
    // date away from the month to be timed.
    form.Initialize(&service, company, TUser(), EncodeDate(2026, 1, 10));
    form.show();
    // Handles the events of the first showing here, outside the timed rounds.
    QApplication::processEvents();

    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        form.LoadPeriod(2026, 3);
        // Inside the timing on purpose: repainting and other work that LoadPeriod leaves in the
        // event queue counts towards its time.
        QApplication::processEvents();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    std::printf("LoadPeriod of 03.2026 (best of 3): %.3f s for %zu entries, %d grid rows\n", best, form.Entries().size(),
                GridRowCount(form.EntryGrid()));
    // Where the time goes: the month's request (which holds the register read, once) inside LoadPeriod.
    t.restart();
    // The same read that the request makes, for months 3 to 3, timed alone to show its share.
    const size_t read = service.VatRegister().GetEntries(companyId, 2026, 3, 3).size();
    const double entriesTime = t.nsecsElapsed() / 1e9;
    t.restart();
    service.PrepareRequest(companyId, 2026, 3);
    const double requestTime = t.nsecsElapsed() / 1e9;
    // The parts are measured in runs of their own, so the request can come out slower than the
    // best LoadPeriod. With 0.80 s against 0.85 s the rest is shown as 0 and not as -0.05.
    std::printf("  of which PrepareRequest %.3f s (its GetEntries alone: %.3f s, %zu entries), the rest (totals, grid) %.3f s\n", requestTime,
                entriesTime, read, std::max(0.0, best - requestTime));

    // The join returns one row for each amount, so 100,000 entries with two amounts make 200,000
    // rows in the shell.
    const double shell = ShellSeconds(
        file, QStringLiteral("SELECT r.*, k.pole, k.kwota FROM rejestr_vat r LEFT JOIN rejestr_vat_kwota k ON k.id_rejestr_vat = r.id "
                             "WHERE r.id_firma = %1 AND r.rok = 2026 AND r.miesiac BETWEEN 3 AND 3 ORDER BY r.id;\n")
                  .arg(companyId));
    // A missing shell costs the reference but is not a failure of the benchmark.
    if (shell < 0) {
        std::printf("sqlite3 shell not found: no reference\n");
        return BenchExitCode();
    }
    std::printf("sqlite3 shell, the same month's entries with their amounts: %.3f s\n", shell);
    std::printf("ratio LoadPeriod / shell: %.1f\n", shell > 0 ? best / shell : 0.0);
    return BenchExitCode();
}
