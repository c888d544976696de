// The posting of one month: sales invoices and purchase invoices of as many contractors (each contractor's
// sub-account is created while posting) through the planner and the journal store, in two books side by
// side: one document a commit, and batches of 500 (the default). Each prints the plan and the execution
// apart, documents per second and one durable commit beside it; then whether the two books hold the same
// turnovers, the unchanged month planned again, and the query plan of the look-up of a source document's
// ledger documents. The statements the execution runs are counted, per document and per entry line written.
// Usage: bench_kr_posting_plan [documents of each kind, 10000] [batches: the batched book alone]

#include "bench/KrBenchSupport.h"
#include "ledger/core/uKrChartTemplates.h"
#include "ledger/posting/uKrPostingStoreJournal.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ledger/posting/uKrSchemeTemplates.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbMonitor.h"
#include "platform/data/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

double PbSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

// Processor time of the process so far: the part of a phase that is not waiting for the disk.
double PbCpu() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

class TPbSource : public IKrDocumentSource {
public:
    TPbSource(TKrSourceKind AKind, int ACount) : FKind(AKind)
    {
        const bool sales = AKind == kskSalesInvoice;
        for (int i = 1; i <= ACount; ++i) {
            TKrSourceDocument d = TKrStandardSchemes::BuiltInSample(AKind, EncodeDate(2025, 3, 1 + i % 28));
            d.Id = i;
            d.Number = (sales ? QStringLiteral("FV/%1/03/2025") : QStringLiteral("FZ/%1/03/2025")).arg(i);
            // Buyers and suppliers apart, so that each document makes an account of its own.
            d.ContractorId = sales ? i : ACount + i;
            TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("KONTRAHENT"), d.ContractorId);
            FDocuments.append(d);
        }
    }
    TKrSourceKind Kind() override { return FKind; }
    QString Caption() override { return FKind == kskSalesInvoice ? QStringLiteral("Faktury sprzedaży") : QStringLiteral("Faktury zakupu"); }
    TKrSourceDocuments GetDocuments(qint32, TDateTime, TDateTime) override { return FDocuments; }

private:
    TKrSourceKind FKind;
    TKrSourceDocuments FDocuments;
};

// Debit and credit turnovers of every account, one text.
QString PbTurnovers(TDbConnection& AConnection)
{
    TDbQuery q(AConnection, QStringLiteral("SELECT k.numer, z.strona, SUM(z.kwota), COUNT(*) FROM kr_zapis z JOIN kr_konto k ON k.id = "
                                           "z.id_kr_konto GROUP BY k.numer, z.strona ORDER BY k.numer, z.strona"));
    QString r;
    for (q.Open(); !q.Eof(); q.Next())
        r += q.Fields(0).AsString() + u' ' + q.Fields(1).AsString() + u' ' + q.Fields(2).AsString() + u' ' + q.Fields(3).AsString() + u'\n';
    return r;
}

struct TPbRun {
    QString Turnovers;
    qint64 Lines = 0;
    bool Ok = false;
};

// One book: plan, execute with ABatchSize, plan the unchanged month again.
TPbRun PbPostMonth(const char* ALabel, int ABatchSize, int ADocuments, bool AQueryPlan)
{
    TPbRun r;
    TKrBenchBook book(QStringLiteral("ksiegi.db"));
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrSchemeRepository schemes(&core);
    schemes.CreateSchema();
    TKrChartTemplates::Apply(&core, year.Id, kctTradeServices, QStringLiteral("bench"));

    TKrSchemeEngine engine(&core, &schemes, std::make_shared<TKrSampleDictionary>(), QStringLiteral("bench"));
    TKrPostingPlanner planner(&engine, std::make_shared<TKrJournalPostingStore>(&journal, krkRed));
    const QList<std::shared_ptr<IKrDocumentSource>> sources{std::make_shared<TPbSource>(kskSalesInvoice, ADocuments),
                                                            std::make_shared<TPbSource>(kskPurchaseInvoice, ADocuments)};
    std::printf("%s:\n", ALabel);

    // Reference: what one durable commit costs on this disk.
    connection.ExecSQL(QStringLiteral("CREATE TABLE pomiar (x INTEGER)"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 200; ++i) {
        connection.StartTransaction();
        connection.ExecSQL(QStringLiteral("INSERT INTO pomiar VALUES (1)"));
        connection.Commit();
    }
    const double commit = PbSeconds(t) / 200;
    const int total = 2 * ADocuments;
    const int commits = (total + ABatchSize - 1) / ABatchSize;
    std::printf("  one commit of one row:       %8.3f ms (x %d commits = %.1f s)\n", commit * 1000, commits, commit * commits);

    t.restart();
    double cpu = PbCpu();
    TKrPostingPlan plan = planner.BuildPlan(firm.Id, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), sources);
    std::printf("  BuildPlan (new documents):   %8.3f s, processor %7.3f s  %s\n", PbSeconds(t), PbCpu() - cpu,
                plan.Summary().toUtf8().constData());
    TKrPlanOptions options;
    options.BatchSize = ABatchSize;
    qint64 statements = 0;
    const int monitor = AddSqlMonitor([&](const TDbMonitorEvent& AEvent) {
        if (AEvent.Flag == TDbTraceFlag::Execute || AEvent.Flag == TDbTraceFlag::Transaction)
            ++statements;
    });
    t.restart();
    cpu = PbCpu();
    const TKrPlanExecution run = planner.Execute(plan, options, QStringLiteral("bench"));
    const double execute = PbSeconds(t);
    RemoveSqlMonitor(monitor);
    std::printf("  Execute (%d a commit):%*s%8.3f s, processor %7.3f s, %7.0f documents/s  %s\n", ABatchSize,
                ABatchSize < 10 ? 5 : ABatchSize < 100 ? 4 : 3, "", execute, PbCpu() - cpu, total / execute,
                run.Summary().toUtf8().constData());
    t.restart();
    cpu = PbCpu();
    plan = planner.BuildPlan(firm.Id, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), sources);
    std::printf("  BuildPlan (month unchanged): %8.3f s, processor %7.3f s  %s\n", PbSeconds(t), PbCpu() - cpu,
                plan.Summary().toUtf8().constData());
    r.Turnovers = PbTurnovers(connection);
    TDbQuery lines(connection, QStringLiteral("SELECT COUNT(*) FROM kr_zapis"));
    lines.Open();
    r.Lines = lines.Fields(0).AsInt64();
    std::printf("  statements of Execute: %lld, %.1f a document, %.2f an entry line\n", static_cast<long long>(statements),
                static_cast<double>(statements) / total, r.Lines > 0 ? static_cast<double>(statements) / r.Lines : 0.0);
    r.Ok = run.Failed == 0 && run.Created == total;

    if (AQueryPlan) {
        std::printf("  query plan of the look-up by source:\n");
        TDbQuery q(connection, QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM kr_dokument WHERE id_firma = 1 AND zrodlo = 1 "
                                              "AND id_zrodla = 17 ORDER BY id"));
        bool index = false;
        for (q.Open(); !q.Eof(); q.Next()) {
            const QString detail = q.FieldByName(QStringLiteral("detail")).AsString();
            std::printf("    %s\n", detail.toUtf8().constData());
            index = index || detail.contains(QStringLiteral("ix_kr_dokument_zrodlo"));
        }
        std::printf("  uses ix_kr_dokument_zrodlo: %s\n", index ? "yes" : "NO");
        r.Ok = r.Ok && index;
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    std::printf("Posting of %d sales and %d purchase invoices of one month (SQLite file, trade chart)\n", documents, documents);
    const bool batchesOnly = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("batches");
    const TPbRun batched = PbPostMonth("Batches", TKrPlanOptions().BatchSize, documents, true);
    if (batchesOnly)
        return batched.Ok ? 0 : 1;
    const TPbRun single = PbPostMonth("One document a commit", 1, documents, false);
    const bool same = single.Turnovers == batched.Turnovers && !single.Turnovers.isEmpty();
    std::printf("Turnovers of every account in the two books: %s (%lld entry lines each)\n", same ? "the same" : "DIFFERENT",
                static_cast<long long>(batched.Lines));
    return single.Ok && batched.Ok && same ? 0 : 1;
}
