// The ledger's sales and purchase sources over a month: GetDocuments of N issued sales invoices and N
// approved purchases (three lines each) beside FindById and Load of the same documents alone, the reads
// the sources cannot avoid. Prints milliseconds per document of both and their ratio.
// Usage: bench_kr_sources [documents=5000]

#include "bench/BenchBook.h"
#include "bench/KrSourceBenchDocuments.h"
#include "contractors/register/uContractorRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "ledger/links/uKrPurchaseSource.h"
#include "ledger/links/uKrSalesSource.h"
#include "platform/data/DbConnection.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, so the divisions by the document
    // count below stay defined.
    const int documents = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    // Declared before the connection, so it is destroyed after it: the database is closed by the
    // time the directory is removed.
    QTemporaryDir dir;
    // All three registrations come before OpenBenchBook receives the connection; keep that order
    // when adding a module.
    RegisterContractorMigrations();
    RegisterInvoiceMigrations();
    RegisterPurchaseMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, dir.filePath(QStringLiteral("zrodla.db")));
    TFixedSessionUser::Install(QStringLiteral("bench"), true);
    TCompanyRepository companies(&c);
    TCompany firm;
    companies.FindById(companyId, firm);

    TContractorRepository contractors(&c, companyId);
    QList<TContractor> parties;
    const char* const nips[] = {"7251801126", "1234563218", "5260250274"};
    for (int i = 0; i < 3; ++i) {
        TContractor k;
        InitContractor(k);
        k.ShortName = QStringLiteral("Kontrahent %1").arg(i + 1);
        k.Name = k.ShortName + QStringLiteral(" sp. z o.o.");
        k.TaxId = QString::fromLatin1(nips[i]);
        k.Address.Line1 = QStringLiteral("ul. Polna 1");
        k.Address.Line2 = QStringLiteral("00-001 Warszawa");
        contractors.Save(k, QString());
        // The copy is taken after Save, because the document builders read the contractor's Id
        // from this list.
        parties << k;
    }

    TInvoiceRepository invoices(&c, companyId);
    invoices.EnsureDefaultSeries();
    TPurchaseRepository purchases(&c, companyId);
    QElapsedTimer t;
    t.start();
    QList<int> invoiceIds, purchaseIds;
    // One outer transaction spans every save and issue and is committed once, after the loop.
    c.StartTransaction();
    for (int i = 0; i < documents; ++i) {
        // The contractors take turns, and the sale and the purchase of one index share the same
        // one.
        TInvoice inv = KrBenchSaleInvoice(firm, parties[i % 3], i);
        invoices.Save(inv, QStringLiteral("bench"));
        // Issue works on the saved invoice by Id, so Save must come first. The Id of the invoice
        // it returns is kept for the plain reads below.
        invoiceIds << invoices.Issue(inv.Id, QStringLiteral("bench")).Id;
        TPurchaseInvoice p = KrBenchPurchase(firm, parties[i % 3], i);
        purchases.Save(p, QStringLiteral("bench"));
        purchaseIds << p.Id;
    }
    c.Commit();
    std::printf("stored %d sales invoices and %d purchases of March 2026 in %.3f s\n", documents, documents, t.nsecsElapsed() / 1e9);

    // The range covers every day the builders can produce, which the count check at the end relies
    // on.
    const TDateTime from = EncodeDate(2026, 3, 1), to = EncodeDate(2026, 3, 31);
    // Answers every rate request with 4.3 and reports success, so the source needs no stored
    // exchange rates.
    TKrSalesInvoiceSource sales(&c, DefaultKrSalesSourceOptions(), [](const QString&, TDateTime, double& ARate) {
        ARate = 4.3;
        return true;
    });
    TKrPurchaseInvoiceSource bought(&c, DefaultKrPurchaseSourceOptions());
    // A negative best means that no run has finished. The two parts are kept from the run with the
    // lowest total, not as separate minimums, so they add up to it: of 40 + 60 ms and 30 + 75 ms
    // the first is reported, as 40 and 60.
    double best = -1, bestSales = 0, bestPurchases = 0;
    qsizetype got = 0;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        const qsizetype s = sales.GetDocuments(companyId, from, to).size();
        const double salesMs = t.nsecsElapsed() / 1e6;
        t.restart();
        const qsizetype p = bought.GetDocuments(companyId, from, to).size();
        const double purchasesMs = t.nsecsElapsed() / 1e6;
        got = s + p;
        if (best < 0 || salesMs + purchasesMs < best) {
            best = salesMs + purchasesMs;
            bestSales = salesMs;
            bestPurchases = purchasesMs;
        }
    }

    // The baseline reads the same documents one by one by the Ids collected while storing, also as
    // the best of three runs, so both sides of the ratio are chosen alike.
    double bare = -1;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        for (int id : invoiceIds) {
            TInvoice inv;
            invoices.FindById(id, inv);
        }
        for (int id : purchaseIds)
            purchases.Load(id);
        const double ms = t.nsecsElapsed() / 1e6;
        if (bare < 0 || ms < bare)
            bare = ms;
    }

    std::printf("GetDocuments: sales %.3f ms, purchases %.3f ms, %.4f ms per document (%lld documents)\n", bestSales,
                bestPurchases, best / (2 * documents), static_cast<long long>(got));
    std::printf("FindById/Load alone: %.3f ms, %.4f ms per document\n", bare, bare / (2 * documents));
    std::printf("GetDocuments / reads alone: %.2f\n", bare > 0 ? best / bare : 0.0);
    // Both sources together must return each stored document, 10,000 for the default 5,000 pairs;
    // otherwise the times describe different work and the exit code is 1. The count is that of the
    // last run.
    return got == 2 * documents ? 0 : 1;
}
