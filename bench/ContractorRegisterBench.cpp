// The contractor register on a large book: GetContractors of a whole company (three queries and the
// Polish sort) beside the same three SELECTs timed by the sqlite3 shell on the same file, and ShareResults
// of a batch of checked contractors into many companies, with its statement count.
// Usage: bench_contractor_register [contractors=50000] [shared=500] [companies=50]

#include "contractors/register/uContractorRepository.h"
#include "contractors/register/uContractorShare.h"
#include "bench/BenchAdmin.h"
#include "bench/BenchShell.h"
#include "db/uSessionUser.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbMonitor.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The n-th valid NIP (ten digits with a correct check digit, none of the forms the validation refuses).
QString NthNip(int AIndex)
{
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    for (qint64 base = 123000000LL + AIndex * 3LL;; ++base) {
        const QString d = QString::number(base);
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += weights[i] * d.at(i).digitValue();
        if (sum % 11 != 10)
            return d + QString::number(sum % 11);
    }
}

// The n-th Polish account number with correct IBAN check digits.
QString NthAccount(int AIndex)
{
    const QString rest = QStringLiteral("10901014%1").arg(AIndex, 16, 10, QChar(u'0'));
    int mod = 0;
    for (const QChar ch : rest + QStringLiteral("252100"))
        mod = (mod * 10 + ch.digitValue()) % 97;
    return QStringLiteral("%1").arg(98 - mod, 2, 10, QChar(u'0')) + rest;
}

int AddCompany(TDbConnection& C, int AIndex)
{
    TCompanyRepository companies(&C);
    TCompany c;
    InitCompany(c, TCompanyKind::ckBusiness);
    c.ShortName = QStringLiteral("Firma %1").arg(AIndex);
    c.Name = c.ShortName;
    c.Nip = NthNip(900000 + AIndex);
    TSystemSessionScope preparing; // the bench book is prepared as the program prepares a database
    companies.Save(c);
    return c.Id;
}

// Rows written straight in one transaction: the bench measures reading and sharing, not filling.
void FillContractors(TDbConnection& C, int ACompanyId, int ACount, int AAccountsEach)
{
    C.StartTransaction();
    TDbQuery k(C, QStringLiteral("INSERT INTO kontrahent (id_firma, nazwa_skrocona, nazwa, identyfikator_podatkowy, "
                                 "adres_linia1, data_statusu_vat, status_vat) VALUES (:f, :s, :n, :nip, 'ul. Długa 1', 45000, 1)"));
    TDbQuery a(C, QStringLiteral("INSERT INTO kontrahent_rachunek (id_kontrahent, kolejnosc, numer_rachunku, domyslny) "
                                 "VALUES (:k, :o, :r, :d)"));
    static const QStringList names{QStringLiteral("Łukasz"), QStringLiteral("ala"), QStringLiteral("Żaba"),
                                   QStringLiteral("Ćma"), QStringLiteral("Zenon"), QStringLiteral("Śliwa")};
    for (int i = 0; i < ACount; ++i) {
        k.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
        k.ParamByName(QStringLiteral("s")).SetAsString(names.at(i % names.size()) + QString::number(i * 7919 % ACount));
        k.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("Kontrahent %1 sp. z o.o.").arg(i));
        k.ParamByName(QStringLiteral("nip")).SetAsString(NthNip(i));
        k.ExecSQL();
        const qint64 id = C.LastInsertId();
        for (int j = 0; j < AAccountsEach; ++j) {
            a.ParamByName(QStringLiteral("k")).SetAsInteger(static_cast<qint32>(id));
            a.ParamByName(QStringLiteral("o")).SetAsInteger(j);
            a.ParamByName(QStringLiteral("r")).SetAsString(NthAccount(i * 2 + j));
            a.ParamByName(QStringLiteral("d")).SetAsInteger(j == 0 ? 1 : 0);
            a.ExecSQL();
        }
    }
    C.Commit();
}

double ShellSeconds(const QString& AFile, int ACompanyId)
{
    const QString scope = QStringLiteral("(SELECT s.id FROM kontrahent s WHERE s.id_firma = %1)").arg(ACompanyId);
    const QString script =
        QStringLiteral(".output /dev/null\n"
                       "SELECT * FROM kontrahent WHERE id_firma = %1;\n"
                       "SELECT * FROM kontrahent_rachunek WHERE id_kontrahent IN %2 ORDER BY id_kontrahent, kolejnosc, id;\n"
                       "SELECT p.*, k.nazwa_skrocona, k.nazwa FROM kontrahent_powiazanie p JOIN kontrahent k ON k.id = "
                       "p.id_kontrahent_powiazany WHERE p.id_kontrahent IN %2 ORDER BY p.id_kontrahent, p.kolejnosc, p.id;\n")
            .arg(ACompanyId)
            .arg(scope);
    return ShellSeconds(AFile, script);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int contractors = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int shared = argc > 2 ? std::atoi(argv[2]) : 500;
    const int companies = argc > 3 ? std::atoi(argv[3]) : 50;
    RegisterContractorMigrations();
    // The register checks its rights: the bench works as its administrator, not as nobody refused.
    SignInBenchAdmin();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(file);
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    QString error;
    if (!TDbMigrator::Global().Migrate(c, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    const int big = AddCompany(c, 0);
    FillContractors(c, big, contractors, 2);
    {
        TContractorRepository r(&c, big);
        double best = 1e9;
        double shellBest = 1e9;
        qsizetype n = 0;
        // The two alternate, so that both see the same load of the machine.
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            const TContractorList list = r.GetContractors(false);
            best = std::min(best, t.nsecsElapsed() / 1e9); // the caller keeps the list: freeing it is not the reading
            n = list.size();
            const double shell = ShellSeconds(file, big);
            if (shell < 0) {
                std::fprintf(stderr, "the sqlite3 shell did not run\n");
                return 1;
            }
            shellBest = std::min(shellBest, shell);
        }
        std::printf("GetContractors: %lld contractors with 2 accounts each: %.3f s (best of 3)\n", static_cast<long long>(n), best);
        std::printf("sqlite3 shell, the same three SELECTs: %.3f s (best of 3, alternating); GetContractors %.2fx\n", shellBest,
                    best / shellBest);
    }

    // A batch checked in one company, to be carried into the others.
    const int source = AddCompany(c, 1);
    FillContractors(c, source, shared, 1);
    for (int i = 0; i < companies; ++i)
        FillContractors(c, AddCompany(c, 2 + i), shared, 1);
    TContractorRepository sourceRepository(&c, source);
    TContractorList checked = sourceRepository.GetContractors(false);
    for (TContractor& k : checked) {
        k.VatStatusDate = 46000;
        k.VatRequestId = QStringLiteral("BENCH");
    }
    int statements = 0;
    const int monitor = AddSqlMonitor([&](const TDbMonitorEvent& AEvent) {
        if (AEvent.Flag == TDbTraceFlag::Execute)
            ++statements;
    });
    QElapsedTimer t;
    t.start();
    const TContractorShareResult r = ShareResults(sourceRepository, checked, 46000, QStringLiteral("bench"), false);
    const double seconds = t.nsecsElapsed() / 1e9;
    RemoveSqlMonitor(monitor);
    std::printf("ShareResults: %d contractors into %d companies: %.3f s, %d statements, %s\n", shared, companies, seconds,
                statements, qPrintable(ShareResultSummary(r)));
    if (!r.Messages.isEmpty())
        std::fprintf(stderr, "%lld failures, the first: %s\n", static_cast<long long>(r.Messages.size()), qPrintable(r.Messages.first()));
    return BenchExitCode(r.Messages.isEmpty() ? 0 : 1);
}
