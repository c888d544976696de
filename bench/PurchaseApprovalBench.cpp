// Approving documents to check: TPurchaseApproval::Approve of N documents (each loaded, checked against
// the vehicles, saved and shown to the approval hook, here one that notes nothing) beside N bare
// TPurchaseRepository::Save calls of documents loaded beforehand, the same change of state. Prints the
// milliseconds per document of both and their ratio.
// Usage: bench_purchase_approval [documents=1000]

#include "bench/BenchBook.h"
#include "db/testing/FixedSessionUser.h"
#include "platform/data/DbConnection.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchaseApproval.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Builds an unsaved document with one amount row and no lines. The index alone decides number,
// date and amount, so each run of the bench stores the same documents.
TPurchaseInvoice ApprovalBenchPurchase(int ACompany, int AIndex)
{
    // The offset stays below 360, so the dates run from 1 January to 26 December 2026 and remain
    // in one year.
    const TDateTime day = EncodeDate(2026, 1, 1) + AIndex % 360;
    TPurchaseInvoice p = NewPurchaseInvoice(ACompany, day);
    p.State = TPurchaseState::pstToCheck;
    p.Number = QStringLiteral("FV/%1").arg(AIndex + 1);
    p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
    p.SupplierCountry = QStringLiteral("PL");
    p.SupplierTaxId = QStringLiteral("7251801126");
    p.IssueDate = day;
    p.PurchaseDate = day;
    p.ReceiptDate = day;
    p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    // Whole amounts from 100 to 999. At 23% they never need more than two decimals, so 101 gives
    // exactly 23.23.
    const Currency net = Currency::FromInt(100 + AIndex % 900);
    p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), net,
                                    Currency::Multiply(net, Currency::FromString(QStringLiteral("0.23")), TRoundingMode::HalfAwayFromZero).Round(2),
                                    false)};
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least 1, since the times are divided by this number; atoi gives 0 for text that is not a
    // number.
    const int documents = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    RegisterPurchaseMigrations();
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, dir.filePath(QStringLiteral("zatwierdzanie.db")));
    TFixedSessionUser::Install(QStringLiteral("bench"), true);
    TPurchaseRepository repo(&c, companyId);
    repo.CreateSchema();

    QElapsedTimer t;
    t.start();
    QList<int> approveIds;
    QList<TPurchaseInvoice> saveCopies;
    // Stores twice the number and deals the documents out in turn, so both halves have similar
    // dates and amounts and lie equally spread in the table.
    for (int i = 0; i < 2 * documents; ++i) {
        TPurchaseInvoice p = ApprovalBenchPurchase(companyId, i);
        repo.Save(p, QStringLiteral("bench"));
        if (i % 2 == 0)
            approveIds << p.Id;
        else
            saveCopies << p;
    }
    std::printf("stored %d documents to check in %.3f s\n", 2 * documents, t.nsecsElapsed() / 1e9);
    // Loading happens here, outside the timed part, whereas Approve receives only ids and loads
    // each document within its time.
    for (TPurchaseInvoice& p : saveCopies)
        p = repo.Load(p.Id);

    // The hook returns an empty list, so it has nothing to report. It must be set before Approve
    // and is cleared before the bare saves are timed.
    SetPurchaseCorrectionHooks([](TDbConnection*, const TPurchaseInvoice&, const QString&) { return QStringList(); }, nullptr, nullptr,
                               nullptr);
    t.restart();
    const TPurchaseApprovalResult r = TPurchaseApproval::Approve(&repo, approveIds, {}, QStringLiteral("bench"));
    const double approve = t.nsecsElapsed() / 1e6;
    ClearPurchaseCorrectionHooks();

    t.restart();
    for (TPurchaseInvoice& p : saveCopies) {
        // The same step from to-check to approved that Approve makes, so both sides write a real
        // change.
        p.State = TPurchaseState::pstApproved;
        repo.Save(p, QStringLiteral("bench"));
    }
    const double save = t.nsecsElapsed() / 1e6;

    std::printf("Approve of %d documents: %.3f ms per document (changed %d, errors %lld)\n", documents, approve / documents, r.Changed,
                static_cast<long long>(r.Errors.size()));
    std::printf("bare Save of %d loaded documents: %.3f ms per document\n", documents, save / documents);
    std::printf("Approve / bare Save: %.2f\n", save > 0 ? approve / save : 0.0);
    // Fails unless each document was approved: skipped ones would make the time per document look
    // too short.
    return r.Changed == documents ? 0 : 1;
}
