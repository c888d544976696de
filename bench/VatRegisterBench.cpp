// The VAT register of one busy month: GetEntries of a month holding many entries (two to four amounts each)
// and their totals per JPK field, beside the sqlite3 shell reading the same rows (every column of the month's
// entries and their amount rows) and summing the amounts with one GROUP BY. Prints the times, the ratios, the
// memory the read took above what the filled book held, and whether every field's total equals the shell's.
// Usage: bench_vat_register [entries=100000]

#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A memory line of /proc/self/status in MiB ("VmHWM:" the peak, "VmRSS:" what is resident now); ResetPeak
// starts a new peak from what is resident.
double VatBenchStatusMib(const char* AName)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name(AName);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void VatBenchResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Best of three runs of AScript in the shell; -1 without it.
double VatBenchShellBest(const QString& AFile, const QString& AScript, QString* AOutput = nullptr)
{
    double best = -1;
    for (int round = 0; round < 3; ++round) {
        const double s = ShellSeconds(AFile, AScript, AOutput);
        if (s < 0)
            return -1;
        best = best < 0 ? s : std::min(best, s);
    }
    return best;
}

// AEntries entries of 03.2026 and a tenth as many in each neighbouring month; amounts with grosze.
void VatBenchFill(TDbConnection& C, int ACompany, int AEntries)
{
    static const char* const kFields[][4] = {{"K_19", "K_20", nullptr, nullptr},
                                             {"K_17", "K_18", "K_19", "K_20"},
                                             {"K_42", "K_43", "K_40", nullptr},
                                             {"K_15", "K_16", nullptr, nullptr}};
    C.StartTransaction();
    TDbQuery e(C, QStringLiteral("INSERT INTO rejestr_vat (id_firma, rodzaj, rok, miesiac, zrodlo, numer_dokumentu, data_wystawienia, "
                                 "nr_kontrahenta, nazwa_kontrahenta, oznaczenie_ksef, data_utworzenia, data_modyfikacji) VALUES (:f, :r, "
                                 "2026, :m, 1, :n, :d, '5265877635', 'Kontrahent sp. z o.o.', 3, :d, :d)"));
    TDbQuery k(C, QStringLiteral("INSERT INTO rejestr_vat_kwota (id_rejestr_vat, pole, kwota) VALUES (:e, :p, :k)"));
    const int total = AEntries + AEntries / 5;
    for (int i = 0; i < total; ++i) {
        const int month = i < AEntries ? 3 : (i % 2 ? 2 : 4);
        const int shape = i % 4;
        e.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
        e.ParamByName(QStringLiteral("r")).SetAsInteger(shape == 2 ? 2 : 1);
        e.ParamByName(QStringLiteral("m")).SetAsInteger(month);
        e.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("FV/%1/2026").arg(i + 1));
        e.ParamByName(QStringLiteral("d")).SetAsDateTime(EncodeDate(2026, month, 1 + i % 28));
        e.ExecSQL();
        const int id = static_cast<int>(C.LastInsertId());
        for (const char* field : kFields[shape]) {
            if (!field)
                break;
            // Deterministic amounts with every grosz ending, some negative (corrections).
            const qint64 grosze = (static_cast<qint64>(i) * 7919 + 13 * field[3]) % 2000000 - (i % 17 == 0 ? 1500000 : 0);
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
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vat.db"));
    RegisterVatRegisterMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);

    QElapsedTimer t;
    t.start();
    VatBenchFill(c, companyId, entries);
    std::printf("filled %d entries of 03.2026 (and %d in 02 and 04) in %.3f s\n", entries, entries / 5, t.nsecsElapsed() / 1e9);

    TVatRegisterRepository reg(&c);
    VatBenchResetPeak();
    const double resident = VatBenchStatusMib("VmRSS:");
    double best = 1e9;
    TJpkAmounts totals;
    size_t read = 0;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        const TVatRegisterEntries list = reg.GetEntries(companyId, 2026, 3, 3);
        TJpkAmounts sum;
        for (const TVatRegisterEntry& e : list)
            sum.Add(e.Amounts);
        best = std::min(best, t.nsecsElapsed() / 1e9);
        totals = sum;
        read = list.size();
    }
    const double peak = VatBenchStatusMib("VmHWM:");
    std::printf("GetEntries of 03.2026 with JPK totals (best of 3): %.3f s for %zu entries\n", best, read);
    std::printf("  memory: %.1f MiB resident before, peak %.1f MiB during the reads (%.0f bytes an entry)\n", resident, peak,
                read ? (peak - resident) * 1048576.0 / static_cast<double>(read) : 0.0);

    const QString month = QStringLiteral(" WHERE r.id_firma = %1 AND r.rok = 2026 AND r.miesiac = 3").arg(companyId);
    QStringList columns;
    for (const QString& column : TVatRegisterRepository::EntryColumns())
        columns << QStringLiteral("r.") + column;
    const double shellRows = VatBenchShellBest(
        file, QStringLiteral(".output /dev/null\nSELECT r.id, %1 FROM rejestr_vat r%2 ORDER BY r.rodzaj, r.rok, r.miesiac, r.data_wystawienia, r.id;\n"
                             "SELECT k.id_rejestr_vat, k.pole, k.kwota FROM rejestr_vat_kwota k JOIN rejestr_vat r ON r.id = k.id_rejestr_vat%2;\n")
                  .arg(columns.join(QStringLiteral(", ")), month));

    QString out;
    const double shell = VatBenchShellBest(
        file,
        QStringLiteral("SELECT pole, printf('%.2f', SUM(kwota)) FROM rejestr_vat_kwota k JOIN rejestr_vat r ON r.id = k.id_rejestr_vat "
                       "WHERE r.id_firma = %1 AND r.rok = 2026 AND r.miesiac = 3 GROUP BY pole;\n")
            .arg(companyId),
        &out);
    if (shell < 0) {
        std::printf("sqlite3 shell not found: no reference\n");
        return 0;
    }
    std::printf("sqlite3 shell reading the same rows (entries, then their amounts; best of 3): %.3f s\n", shellRows);
    std::printf("sqlite3 shell, SUM per field of the month (best of 3): %.3f s\n", shell);
    std::printf("ratio GetEntries / shell reading the same rows: %.2f\n", shellRows > 0 ? best / shellRows : 0.0);
    std::printf("ratio GetEntries / shell's sum: %.1f\n", shell > 0 ? best / shell : 0.0);

    QMap<QString, QString> shellTotals;
    static const QRegularExpression row(QStringLiteral("^([A-Za-z0-9_]+)\\|(-?[0-9]+\\.[0-9]{2})$"));
    for (const QString& line : out.split(u'\n')) {
        const auto m = row.match(line.trimmed());
        if (m.hasMatch())
            shellTotals.insert(m.captured(1), m.captured(2));
    }
    bool same = true;
    int fields = 0;
    for (TJpkField f : AllJpkFields()) {
        const QString ours = totals.GetValue(f).ToPlainString(2);
        const QString theirs = shellTotals.value(JpkFieldCode(f), QStringLiteral("0.00"));
        if (!totals.GetValue(f).IsZero())
            ++fields;
        if (ours != theirs) {
            same = false;
            std::printf("  %s: program %s, shell %s\n", qPrintable(JpkFieldCode(f)), qPrintable(ours), qPrintable(theirs));
        }
    }
    std::printf("every field's total equals the shell's (%d fields with amounts): %s\n", fields, same ? "yes" : "NO");
    return same ? 0 : 2;
}
