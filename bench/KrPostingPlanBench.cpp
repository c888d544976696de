// The posting of one month: sales invoices and purchase invoices of as many contractors (each contractor's
// sub-account is created while posting) through the planner and the journal store, in two books side by
// side: one document a commit, and batches of 500 (the default). Each prints the plan and the execution
// apart, documents per second and one durable commit beside it; then whether the two books hold the same
// turnovers, the unchanged month planned again, and the query plan of the look-up of a source document's
// ledger documents. The statements the execution runs are counted, per document and per entry line written.
// First the window "Zaksięguj okres" itself as the catalog opens it, over the program's own sales and purchase
// sources: the same number of issued sales invoices and approved purchases (three lines each, a contractor of
// its own per ten documents) planned and posted, documents per second of plan + execute, beside the sqlite3
// shell inserting the rows the posting wrote in one transaction.
// Usage: bench_kr_posting_plan [documents of each kind, 10000] [batches: the batched book alone | window: the window alone]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchShell.h"
#include "bench/KrBenchSupport.h"
#include "bench/KrSourceBenchDocuments.h"
#include "contractors/register/uContractorRepository.h"
#include "finance/statements/uBankStatementRepository.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/links/uKrLinkSetup.h"
#include "ledger/posting/uKrSourceSettings.h"
#include "ledger/windows/uKrPostingForm.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettingsRepository.h"
#include "ledger/core/uKrChartTemplates.h"
#include "ledger/posting/uKrPostingStoreJournal.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ledger/posting/uKrSchemeTemplates.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbMonitor.h"
#include "platform/data/DbQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

// "Zaksięguj okres" over the 10 000 + 10 000 invoices of the month, plan and execute together.
constexpr double PbGoalPerSecond = 7500;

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

// A valid NIP made of the number: nine digits from 526000000 on and their check digit (a number whose check would be
// 10 moves on).
QString PbNip(int ANumber)
{
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    for (int n = ANumber;; ++n) {
        const QString digits = QString::number(526000000 + n);
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += weights[i] * digits[i].digitValue();
        if (sum % 11 != 10)
            return digits + QString::number(sum % 11);
    }
}

// The catalog's window over the program's sources; false when it did not plan or post every document.
bool PbWindowBench(int ADocuments)
{
    for (const auto registered : {RegisterKrMigrations, RegisterKrJournalMigrations, RegisterKrSchemeMigrations,
                                  RegisterKrSourceSettingsMigrations, RegisterContractorMigrations, RegisterTransferMigrations,
                                  RegisterInvoiceMigrations, RegisterPurchaseMigrations, RegisterBankStatementMigrations,
                                  RegisterVatRegisterMigrations, RegisterVatSettingsMigrations})
        registered();
    SignInBenchAdmin();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("okres.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);
    TCompanyRepository companies(&c);
    TCompany firm;
    companies.FindById(companyId, firm);
    TUser admin;
    admin.Id = 1;
    admin.Login = QStringLiteral("admin");
    admin.FullName = QStringLiteral("Administrator");
    admin.IsAdmin = true;
    TKrBooksContext context{TKrProgramData{&c, &companies, QStringLiteral("Ardeno"), {}}};
    context.SetCompany(firm);
    context.SetUser(admin);
    const TKrYear year = TKrBooksSetup::Execute(&context, TKrBooksSetup::DefaultOptions(firm.Id, EncodeDate(2026, 1, 1)), admin.Login).Year;

    QElapsedTimer t;
    t.start();
    TContractorRepository contractors(&c, companyId);
    TInvoiceRepository invoices(&c, companyId);
    invoices.EnsureDefaultSeries();
    TPurchaseRepository purchases(&c, companyId);
    QList<TContractor> parties;
    c.StartTransaction();
    for (int i = 0; i < std::max(1, ADocuments / 10); ++i) {
        TContractor k;
        InitContractor(k);
        k.ShortName = QStringLiteral("Kontrahent %1").arg(i + 1);
        k.Name = k.ShortName + QStringLiteral(" sp. z o.o.");
        k.TaxId = PbNip(i * 7919);
        k.Address.Line1 = QStringLiteral("ul. Polna 1");
        k.Address.Line2 = QStringLiteral("00-001 Warszawa");
        contractors.Save(k, QString());
        parties << k;
    }
    for (int i = 0; i < ADocuments; ++i) {
        TInvoice inv = KrBenchSaleInvoice(firm, parties[i % parties.size()], i);
        invoices.Save(inv, admin.Login);
        invoices.Issue(inv.Id, admin.Login);
        TPurchaseInvoice p = KrBenchPurchase(firm, parties[(i + 1) % parties.size()], i);
        purchases.Save(p, admin.Login);
    }
    c.Commit();
    c.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("The window \"Zaksięguj okres\" of the catalog: %d issued sales invoices and %d approved purchases of March 2026, "
                "%lld contractors, stored in %.1f s\n",
                ADocuments, ADocuments, static_cast<long long>(parties.size()), PbSeconds(t));

    const TKrWindowEntries entries = TKrWindowCatalog::Entries();
    const int index = TKrWindowCatalog::IndexOf(entries, QStringLiteral("KR_POSTING"));
    std::unique_ptr<TfrmKrPosting> form(index >= 0 ? qobject_cast<TfrmKrPosting*>(entries[index].CreateForm(context)) : nullptr);
    if (!form) {
        std::fprintf(stderr, "the catalog gave no posting window\n");
        return false;
    }
    form->Confirm() = [](const QString&) { return true; };
    form->SelectPeriod(year.Id, 3);
    const QMap<QString, qint64> before = MaxRowIds(c);
    t.restart();
    const bool planned = form->PreparePlan();
    const double plan = PbSeconds(t);
    const int planNew = form->Plan().CountOf(kpaNew);
    t.restart();
    const bool executed = planned && form->ExecutePlan();
    const double execute = PbSeconds(t);
    const QString status = form->StatusText();
    form.reset();
    c.ExecSQL(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QMap<QString, qint64> after = MaxRowIds(c);
    TDbQuery count(c, QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE stan = 1"));
    count.Open();
    const qint64 posted = count.Fields(0).AsInt64();
    const double both = plan + execute;
    const double rate = both > 0 ? 2.0 * ADocuments / both : 0.0;
    std::printf("  PreparePlan %.3f s (%d new), ExecutePlan %.3f s: %lld documents in the buffer, %.0f documents/s plan + execute "
                "(goal >= %.0f)\n",
                plan, planNew, execute, static_cast<long long>(posted), rate, PbGoalPerSecond);
    CheckBenchGoal(rate >= PbGoalPerSecond, QStringLiteral("the window posts %1 documents a second, under %2").arg(rate, 0, 'f', 0).arg(PbGoalPerSecond));
    int rows = 0;
    const double shell = ShellInsertSeconds(file, before, after, rows);
    if (shell > 0)
        std::printf("  the sqlite3 shell inserts the %d rows written in one transaction: %.3f s; plan + execute / shell = %.1f\n", rows,
                    shell, both / shell);
    const bool ok = executed && planNew == 2 * ADocuments && posted == 2 * ADocuments;
    if (!ok)
        std::fprintf(stderr, "the window did not post the month: %s\n", qPrintable(status));
    return ok;
}

int main(int argc, char** argv)
{
    // The window needs widgets; without a display they are drawn offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const bool windowOk = PbWindowBench(documents);
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("window"))
        return BenchExitCode(windowOk ? 0 : 1);
    std::printf("Posting of %d sales and %d purchase invoices of one month (SQLite file, trade chart)\n", documents, documents);
    const bool batchesOnly = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("batches");
    const TPbRun batched = PbPostMonth("Batches", TKrPlanOptions().BatchSize, documents, true);
    if (batchesOnly)
        return BenchExitCode(batched.Ok && windowOk ? 0 : 1);
    const TPbRun single = PbPostMonth("One document a commit", 1, documents, false);
    const bool same = single.Turnovers == batched.Turnovers && !single.Turnovers.isEmpty();
    std::printf("Turnovers of every account in the two books: %s (%lld entry lines each)\n", same ? "the same" : "DIFFERENT",
                static_cast<long long>(batched.Lines));
    return BenchExitCode(single.Ok && batched.Ok && same && windowOk ? 0 : 1);
}
