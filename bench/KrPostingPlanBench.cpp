// The posting of one month of sales: 5,000 invoices of 5,000 contractors through the planner and the journal
// store (each contractor's sub-account of 201 is created while posting), the plan and the execution timed
// apart (target: each under 10 s), then the unchanged month planned again, and the query plan of the look-up
// of a source document's ledger documents.
// Usage: bench_kr_posting_plan [documents]

#include "bench/KrBenchSupport.h"
#include "ledger/core/uKrChartTemplates.h"
#include "ledger/posting/uKrPostingStoreJournal.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ledger/posting/uKrSchemeTemplates.h"
#include "platform/data/DbConnection.h"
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
    explicit TPbSource(int ACount)
    {
        for (int i = 1; i <= ACount; ++i) {
            TKrSourceDocument d = TKrStandardSchemes::BuiltInSample(kskSalesInvoice, EncodeDate(2025, 3, 1 + i % 28));
            d.Id = i;
            d.Number = QStringLiteral("FV/%1/03/2025").arg(i);
            d.ContractorId = i;
            TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("KONTRAHENT"), i);
            FDocuments.append(d);
        }
    }
    TKrSourceKind Kind() override { return kskSalesInvoice; }
    QString Caption() override { return QStringLiteral("Faktury sprzedaży"); }
    TKrSourceDocuments GetDocuments(qint32, TDateTime, TDateTime) override { return FDocuments; }

private:
    TKrSourceDocuments FDocuments;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    TKrBenchBook book(QStringLiteral("ksiegi.db"));
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrSchemeRepository schemes(&core);
    schemes.CreateSchema();
    TKrChartTemplates::Apply(&core, year.Id, kctTradeServices, QStringLiteral("bench"));

    TKrSchemeEngine engine(&core, &schemes, std::make_shared<TKrSampleDictionary>(), QStringLiteral("bench"));
    TKrPostingPlanner planner(&engine, std::make_shared<TKrJournalPostingStore>(&journal, krkRed));
    const QList<std::shared_ptr<IKrDocumentSource>> sources{std::make_shared<TPbSource>(documents)};
    std::printf("Posting of %d sales invoices of one month (SQLite file, trade chart)\n", documents);

    // Reference: what one durable commit costs on this disk. Execute commits once per document (each line
    // stands alone), so documents x this is the floor of its wall time.
    connection.ExecSQL(QStringLiteral("CREATE TABLE pomiar (x INTEGER)"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 200; ++i) {
        connection.StartTransaction();
        connection.ExecSQL(QStringLiteral("INSERT INTO pomiar VALUES (1)"));
        connection.Commit();
    }
    const double commit = PbSeconds(t) / 200;
    std::printf("  one commit of one row:       %8.3f ms (x %d documents = %.1f s)\n", commit * 1000, documents, commit * documents);

    t.restart();
    double cpu = PbCpu();
    TKrPostingPlan plan = planner.BuildPlan(firm.Id, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), sources);
    std::printf("  BuildPlan (new documents):   %8.3f s, processor %7.3f s  %s\n", PbSeconds(t), PbCpu() - cpu,
                plan.Summary().toUtf8().constData());
    t.restart();
    cpu = PbCpu();
    const TKrPlanExecution run = planner.Execute(plan, {}, QStringLiteral("bench"));
    std::printf("  Execute:                     %8.3f s, processor %7.3f s  %s\n", PbSeconds(t), PbCpu() - cpu,
                run.Summary().toUtf8().constData());
    t.restart();
    cpu = PbCpu();
    plan = planner.BuildPlan(firm.Id, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), sources);
    std::printf("  BuildPlan (month unchanged): %8.3f s, processor %7.3f s  %s\n", PbSeconds(t), PbCpu() - cpu,
                plan.Summary().toUtf8().constData());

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
    return run.Failed == 0 && index ? 0 : 1;
}
