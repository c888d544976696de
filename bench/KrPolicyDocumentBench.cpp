// The accounting-policy printout of a year with a big chart: gathering the record (BuildPolicyPrintData),
// laying it out (BuildPolicyDocument) and writing its PDF, beside the PDF of one plain section of the
// same number of rows and seven columns, which is what the chart annex costs the print engine by itself.
// Usage: bench_kr_policy_document [accounts]

#include "bench/KrBenchSupport.h"
#include "ledger/closing/uKrPolicyDocument.h"
#include "ledger/core/uKrPolicyRepository.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ui/print/uPrintReport.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

double PdSeconds(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e9; }

void PdBench(int AAccounts)
{
    RegisterKrPolicyModule();
    TKrBenchBook book(QStringLiteral("zasady.db"));
    auto [connection, core, journal, firm, year] = book.Parts();
    TKrPolicyRepository policies(&core);
    policies.CreateSchema();
    TKrSchemeRepository schemes(&core);
    schemes.CreateSchema();
    book.DefaultJournals();
    // Synthetic accounts with 99 analytics each, so the chart holds the asked number of accounts.
    TKrAccounts synthetic;
    const int groups = std::max(1, AAccounts / 100);
    for (int k = 0; k < groups; ++k) {
        TKrAccount a;
        InitKrAccount(a, firm.Id, year.Id);
        a.Number = QString::number(10000 + k);
        a.Name = QStringLiteral("Konto syntetyczne ") + a.Number;
        a.Kind = k % 2 ? kakCost : kakAsset;
        a.MarkerS12_1 = k % 2 ? QString() : QStringLiteral("BAAI1_W");
        synthetic.append(a);
    }
    KrBenchAddAnalyticChart(core, synthetic, 99);
    const TKrPolicySystemInfo system = policies.DetectSystem(QStringLiteral("Verbil"));
    policies.CreateDraft(year.Id, system, QStringLiteral("bench"));
    const qint32 version = policies.GetVersions(year.Id).first().Id;

    QElapsedTimer t;
    t.start();
    const TKrPolicyPrintData data = BuildPolicyPrintData(&policies, &journal, &schemes, year.Id, version, system);
    const double gather = PdSeconds(t);
    t.restart();
    const TPrintDocument document = BuildPolicyDocument(data);
    const double layout = PdSeconds(t);
    const QString file = book.Dir.filePath(QStringLiteral("zasady.pdf"));
    t.restart();
    TPrintReport report;
    report.Prepare(document);
    report.ExportToPdf(file);
    const double pdf = PdSeconds(t);
    const int pages = report.PageCount();

    // The reference: the chart's rows alone, seven columns, in one section.
    TPrintDocument plain = TPrintDocument::Make(QStringLiteral("Plan kont"), QString(), false);
    TPrintSection rows = TPrintSection::Make(QStringLiteral("Konta"));
    for (const char* caption : {"Konto", "Nazwa", "Rodzaj", "Analityka", "S_12_1", "Pozycja sprawozdania", "Kategoria podatkowa"})
        rows.AddColumn(QString::fromUtf8(caption), 1, TPrintAlign::paLeft);
    for (const TKrAccount& a : data.Accounts)
        rows.AddRow({a.Number, a.Name, KrAccountKindCaption(a.Kind), QString(), a.MarkerS12_1, QString(), QString()}, a.Level == 1);
    AddPrintSection(plain, rows);
    t.restart();
    TPrintReport reference;
    reference.Prepare(plain);
    reference.ExportToPdf(book.Dir.filePath(QStringLiteral("plan.pdf")));
    const double plainPdf = PdSeconds(t);

    std::printf("Accounting-policy printout of a year with %lld accounts\n", static_cast<long long>(data.Accounts.size()));
    std::printf("  BuildPolicyPrintData: %.3f s\n", gather);
    std::printf("  BuildPolicyDocument:  %.3f s (%lld sections)\n", layout, static_cast<long long>(document.Sections.size()));
    std::printf("  ExportToPdf:          %.3f s, %d pages\n", pdf, pages);
    std::printf("  reference: ExportToPdf of one section of the same rows, 7 columns: %.3f s, %d pages\n", plainPdf,
                reference.PageCount());
    if (plainPdf > 0)
        std::printf("  ratio (whole printout / reference): %.2f\n", (gather + layout + pdf) / plainPdf);
    UnregisterKrPolicyModule();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int accounts = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    PdBench(accounts);
    return 0;
}
