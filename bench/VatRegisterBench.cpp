// The VAT register of one busy month: GetEntries of a month holding many entries (two to four amounts each)
// and their totals per JPK field, beside the sqlite3 shell reading the same rows (every column of the month's
// entries and their amount rows, one shell run after each of our reads) and summing the amounts with one GROUP
// BY. Prints the median times with the processor time beside each (the shell's from its rusage as a child),
// the ratios, the memory the read took above what the filled book held, and whether every field's total
// equals the shell's.
// Usage: bench_vat_register [entries=100000]

#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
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

#include <sys/resource.h>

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

// Processor time (user and system) of this process, and of its waited-for children, in seconds.
double VatBenchSeconds(const timeval& AUser, const timeval& ASystem)
{
    return static_cast<double>(AUser.tv_sec + ASystem.tv_sec) + static_cast<double>(AUser.tv_usec + ASystem.tv_usec) / 1e6;
}

double VatBenchCpu(int AWho)
{
    rusage u{};
    getrusage(AWho, &u);
    return VatBenchSeconds(u.ru_utime, u.ru_stime);
}

// Best of three runs of AScript in the shell, with the processor time of that run in ACpu (the child's whole
// run: start, open and statements); -1 without the shell.
double VatBenchShellBest(const QString& AFile, const QString& AScript, double& ACpu, QString* AOutput = nullptr)
{
    double best = -1;
    for (int round = 0; round < 3; ++round) {
        const double cpu = VatBenchCpu(RUSAGE_CHILDREN);
        const double s = ShellSeconds(AFile, AScript, AOutput);
        if (s < 0)
            return -1;
        if (best < 0 || s < best) {
            best = s;
            ACpu = VatBenchCpu(RUSAGE_CHILDREN) - cpu;
        }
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

    const QString month = QStringLiteral(" WHERE r.id_firma = %1 AND r.rok = 2026 AND r.miesiac = 3").arg(companyId);
    QStringList columns;
    for (const QString& column : TVatRegisterRepository::EntryColumns())
        columns << QStringLiteral("r.") + column;
    const QString rowsScript =
        QStringLiteral(".output /dev/null\nSELECT r.id, %1 FROM rejestr_vat r%2 ORDER BY r.rodzaj, r.rok, r.miesiac, r.data_wystawienia, r.id;\n"
                       "SELECT k.id_rejestr_vat, k.pole, k.kwota FROM rejestr_vat_kwota k JOIN rejestr_vat r ON r.id = k.id_rejestr_vat%2;\n")
            .arg(columns.join(QStringLiteral(", ")), month);

    // Each read beside one of the shell's, alternately, so both see the same load of the machine; the medians
    // and the median of the rounds' ratios are printed.
    TVatRegisterRepository reg(&c);
    VatBenchResetPeak();
    const double resident = VatBenchStatusMib("VmRSS:");
    constexpr int kRounds = 5;
    std::vector<double> ours, oursCpu, theirs, theirsCpu, ratios, cpuRatios;
    TJpkAmounts totals;
    size_t read = 0;
    bool haveShell = true;
    for (int round = 0; round < kRounds; ++round) {
        const double cpu = VatBenchCpu(RUSAGE_SELF);
        t.restart();
        {
            const TVatRegisterEntries list = reg.GetEntries(companyId, 2026, 3, 3);
            TJpkAmounts sum;
            for (const TVatRegisterEntry& e : list)
                sum.Add(e.Amounts);
            ours.push_back(t.nsecsElapsed() / 1e9);
            oursCpu.push_back(VatBenchCpu(RUSAGE_SELF) - cpu);
            totals = sum;
            read = list.size();
        }
        const double childCpu = VatBenchCpu(RUSAGE_CHILDREN);
        const double shellRead = haveShell ? ShellSeconds(file, rowsScript) : -1;
        if (shellRead <= 0) {
            haveShell = false;
            continue;
        }
        theirs.push_back(shellRead);
        theirsCpu.push_back(VatBenchCpu(RUSAGE_CHILDREN) - childCpu);
        ratios.push_back(ours.back() / theirs.back());
        cpuRatios.push_back(theirsCpu.back() > 0 ? oursCpu.back() / theirsCpu.back() : 0.0);
    }
    const double peak = VatBenchStatusMib("VmHWM:");
    const double best = BenchMedian(ours);
    std::printf("GetEntries of 03.2026 with JPK totals (median of %d): %.3f s for %zu entries (processor %.3f s; fastest %.3f s)\n", kRounds,
                best, read, BenchMedian(oursCpu), *std::min_element(ours.begin(), ours.end()));
    std::printf("  memory: %.1f MiB resident before, peak %.1f MiB during the reads (%.0f bytes an entry)\n", resident, peak,
                read ? (peak - resident) * 1048576.0 / static_cast<double>(read) : 0.0);

    double shellCpu = 0;
    QString out;
    const double shell = haveShell ? VatBenchShellBest(file,
                                                       QStringLiteral("SELECT pole, printf('%.2f', SUM(kwota)) FROM rejestr_vat_kwota k JOIN rejestr_vat r "
                                                                      "ON r.id = k.id_rejestr_vat WHERE r.id_firma = %1 AND r.rok = 2026 AND "
                                                                      "r.miesiac = 3 GROUP BY pole;\n")
                                                           .arg(companyId),
                                                       shellCpu, &out)
                                   : -1;
    if (shell < 0) {
        std::printf("sqlite3 shell not found: no reference\n");
        return BenchExitCode();
    }
    std::printf("sqlite3 shell reading the same rows (entries, then their amounts; median of %d, each after one of ours): %.3f s "
                "(processor %.3f s, the child's whole run)\n",
                kRounds, BenchMedian(theirs), BenchMedian(theirsCpu));
    std::printf("sqlite3 shell, SUM per field of the month (best of 3): %.3f s (processor %.3f s)\n", shell, shellCpu);
    std::printf("ratio GetEntries / shell reading the same rows: %.2f (median of the rounds' ratios; processor time: %.2f; rounds:",
                BenchMedian(ratios), BenchMedian(cpuRatios));
    for (double r : ratios)
        std::printf(" %.2f", r);
    std::printf(")\n");
    std::printf("ratio GetEntries / shell's sum: %.1f\n", best / shell);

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
    return BenchExitCode(same ? 0 : 2);
}
