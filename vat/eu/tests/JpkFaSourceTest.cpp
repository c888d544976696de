/*
 * Checks how invoices for JPK_FA are read from the store: issued ones within an inclusive period,
 * open limits given as zero, conversion to file rows, and refusal of a null repository. Invoices
 * on both sides of a month boundary show where the period starts and ends.
 */
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "vat/eu/uJpkFaSource.h"

namespace {

class JpkFaSourceTest : public InvoiceStorageTest {
protected:
    // Saves and issues a draft dated ADate and returns the id of the issued invoice.
    int Issued(TDateTime ADate)
    {
        TInvoice draft = DraftInvoice(Company);
        draft.IssueDate = ADate;
        draft.SaleDate = ADate;
        Repo.Save(draft, QStringLiteral("jan"));
        return Repo.Issue(draft.Id, QStringLiteral("jan")).Id;
    }
};

} // namespace

TEST_F(JpkFaSourceTest, ReadsIssuedInvoicesOfThePeriodInclusive)
{
    Repo.EnsureDefaultSeries();
    const int feb = Issued(EncodeDate(2026, 2, 28));
    const int mar1 = Issued(EncodeDate(2026, 3, 1));
    const int mar31 = Issued(EncodeDate(2026, 3, 31));
    TInvoice draft = DraftInvoice(Company);
    Repo.Save(draft, QStringLiteral("jan"));   // a draft is never read

    QList<int> ids;
    // The end carries the time 12:00, yet the invoice of 31 March is still included, while that of
    // 28 February falls outside.
    for (const TInvoice& i : ReadJpkFaInvoices(&Repo, EncodeDate(2026, 3, 1), EncodeDateTime(2026, 3, 31, 12, 0, 0, 0)))
        ids << i.Id;
    EXPECT_EQ(ids, (QList<int>{mar1, mar31}));
    EXPECT_EQ(ReadJpkFaInvoices(&Repo, 0, 0).size(), 3) << "zero dates stand for the whole range";
    EXPECT_EQ(ReadJpkFaInvoices(&Repo, 0, EncodeDate(2026, 2, 28)).first().Id, feb);

    TJpkFaIssues issues;
    const TJpkFaInvoices rows = LoadJpkFaInvoices(&Repo, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31), TJpkFaScope::jfsAll, issues);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].InvoiceId, mar1);
    EXPECT_FALSE(rows[0].Lines.isEmpty());
}

TEST(JpkFaSourceNoRepoTest, RefusesWithoutAStore)
{
    try {
        ReadJpkFaInvoices(nullptr, 0, 0);
        FAIL();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Odczyt faktur do JPK_FA wymaga repozytorium faktur."));
    }
}
