// The invoice list on a large book: LoadInvoices of the window (read, date filter, grid fill) beside
// the repository's List alone, with every date and with the date filter on one month.
// Usage: bench_invoice_list [invoices=100000]

#include "bench/InvoiceBenchSupport.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/windows/uInvoicesForm.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

// Fills a new book, then times three reads of it: the repository's List, the form with no date
// range set, and the form limited to March 2025. The form is given the same repository object, so
// its time above List shows what the window adds. The order counts, because the range set for the
// last step stays in the filter.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int invoices = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Declared before the connection, so that the connection is destroyed before the directory and
    // its file are removed.
    QTemporaryDir dir;
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenInvoiceBenchBook(c, dir.filePath(QStringLiteral("bench.db")));
    FillBenchInvoices(c, companyId, invoices);

    TInvoiceRepository repo(&c, companyId);
    TCompany company;
    company.Id = companyId;
    company.ShortName = QStringLiteral("Firma");
    TDocumentDraftOwner owner{companyId, 1, QStringLiteral("bench"), QStringLiteral("BENCH"), false};
    TfrmInvoices form(nullptr, &repo, nullptr, owner, company, true);
    // A fixed day keeps the run independent of the current date; set before the first
    // LoadInvoices.
    form.Clock() = [] { return EncodeDate(2025, 6, 15); };

    qsizetype listed = 0;
    const double list = BenchBestOfThree([&] { listed = repo.List(TInvoiceListFilter()).size(); });
    const double all = BenchBestOfThree([&] { form.LoadInvoices(0); });
    std::printf("%lld invoices, best of 3:\n", static_cast<long long>(listed));
    std::printf("  TInvoiceRepository.List alone:             %.3f s\n", list);
    std::printf("  LoadInvoices, every date (%6lld rows):    %.3f s (%.3f s above List)\n", static_cast<long long>(form.Items().size()), all,
                all - list);
    // Invoice i is dated i % 900 days after 1 January 2024, and March 2025 is days 425 to 455. For
    // 100 000 invoices that makes 111 * 31 = 3441 rows.
    form.DateFilter()->SetRange(TAppDateRange::Make(EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)));
    const double month = BenchBestOfThree([&] { form.LoadInvoices(0); });
    std::printf("  LoadInvoices, March 2025 (%6lld rows):    %.3f s (%.3f s above List)\n", static_cast<long long>(form.Items().size()), month,
                month - list);
    return 0;
}
