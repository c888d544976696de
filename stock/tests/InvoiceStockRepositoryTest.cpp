// The invoice side's own operations with the stock hook installed: issuing, cancelling and deleting through
// the invoice repository keep the invoice's WZ, the links of the issues it names and the usage check in step.

#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"
#include "stock/uInvoiceStock.h"
#include "stock/uInvoiceStockLinks.h"

#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

using namespace stocktest;

namespace {

class TInvoiceStockRepositoryTest : public TStockStoreTest {
protected:
    const QString User = S("kasia");

    TInvoiceStockRepositoryTest()
    {
        AddStockLine(Glass.Id, C("50"), 0, C("3.20"));
        TInvoiceStockLinks::InstallInvoiceHook([this] { return &Repo; });
        Invoices.EnsureDefaultSeries();
    }
    ~TInvoiceStockRepositoryTest() override { TInvoiceStockLinks::Clear(); }

    // The invoice storage's valid VAT draft, dated 20 January 2026, with one line of AQuantity glasses at 2.00 net.
    int SavedDraft(double AQuantity, const QString& ANamedIssue = QString())
    {
        TInvoice inv = DraftInvoice(Company, {});
        inv.IssueDate = inv.SaleDate = Day(20);
        TInvoiceLine line;
        line.LineNo = 1;
        line.ProductId = Glass.Id;
        line.Name = S("Szklanka");
        line.Quantity = AQuantity;
        line.NetValue = Currency::FromDouble(2.0 * AQuantity);
        line.VatRate = S("23");
        inv.Lines.append(line);
        if (!ANamedIssue.isEmpty()) {
            TInvoiceDocumentRef ref;
            ref.Kind = TInvoiceDocumentKind::idkDeliveryNote;
            ref.Number = ANamedIssue;
            inv.Documents.append(ref);
        }
        Invoices.Save(inv, User);
        return inv.Id;
    }
    // A hand-made WZ of 10 January issuing AQuantity glasses; its number, and its id in AId.
    QString HandIssue(const char* AQuantity, int& AId)
    {
        TStockDocument d = NewStockDocument(Company, TStockDocumentKind::sdkSale, Day(10));
        d.Party = TStockParty::Make(41, S("Nabywca S.A."), QString());
        Repo.SaveDocument(d, User);
        TStockLine l;
        l.ProductId = Glass.Id;
        l.Quantity = C(AQuantity);
        Repo.SaveLine(d.Id, l, User);
        AId = d.Id;
        TStockDocument stored;
        EXPECT_TRUE(Repo.FindDocument(d.Id, stored));
        return StockDocumentNumber(stored);
    }
    // The invoice's own WZ as stored: its summed quantity, empty without one.
    QString OwnIssue(int AInvoiceId)
    {
        return Scalar(S("SELECT SUM(l.ilosc) FROM magazyn_pozycja l JOIN magazyn_dokument d ON d.id = l.id_magazyn_dokument "
                        "WHERE d.zrodlo = 1 AND d.id_zrodlo = %1")
                          .arg(AInvoiceId));
    }
    QString LinkedTo(int ADocumentId)
    {
        return Scalar(S("SELECT COALESCE(id_faktura_wz, 0) FROM magazyn_dokument WHERE id = %1").arg(ADocumentId));
    }

    TInvoiceRepository Invoices{&Db.Connection(), Company};
};

} // namespace

TEST_F(TInvoiceStockRepositoryTest, IssuingAndCancellingKeepTheOwnIssueAndTheLinksInStep)
{
    int handId = 0;
    const QString named = HandIssue("10", handId);
    const int id = SavedDraft(12, named);
    EXPECT_EQ(OwnIssue(id), QString()) << "a draft takes nothing out of stock";
    EXPECT_EQ(LinkedTo(handId), S("0"));

    Invoices.Issue(id, User);
    EXPECT_EQ(OwnIssue(id), S("-2"));
    EXPECT_EQ(LinkedTo(handId), QString::number(id));

    Invoices.Cancel(id, User);
    EXPECT_EQ(OwnIssue(id), QString());
    EXPECT_EQ(LinkedTo(handId), S("0"));
    // The hand-made issue itself stays.
    EXPECT_EQ(Scalar(S("SELECT SUM(ilosc) FROM magazyn_pozycja WHERE id_magazyn_dokument = %1").arg(handId)), S("-10"));
}

TEST_F(TInvoiceStockRepositoryTest, ADraftDeletedLeavesNoStockAndAnIssuedOneNeedsNoStockRight)
{
    const int draft = SavedDraft(3);
    Invoices.Delete(draft);
    EXPECT_EQ(OwnIssue(draft), QString());
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_dokument WHERE zrodlo = 1")), S("0"));

    // Issuing is the invoice's own right: the WZ it causes is written without any right on the stock.
    const int id = SavedDraft(4);
    SignInWith({S("INVOICES:podglad"), S("INVOICES:dodawanie"), S("INVOICES:edycja"), S("INVOICES:kasowanie")});
    Invoices.Issue(id, User);
    EXPECT_EQ(OwnIssue(id), S("-4"));
}

TEST_F(TInvoiceStockRepositoryTest, TheUsageCheckCountsTheItemsInvoiceLines)
{
    EXPECT_EQ(InvoiceUsageText(Db.Connection(), Glass.Id), QString());
    SavedDraft(2);
    Invoices.Issue(SavedDraft(5), User);
    EXPECT_EQ(InvoiceUsageText(Db.Connection(), Glass.Id), S("jest na fakturach sprzedaży (pozycji: 2)"));
    EXPECT_EQ(InvoiceUsageText(Db.Connection(), Water.Id), QString());

    RegisterInvoiceUsageCheck();
    EXPECT_TRUE(Repo.ProductUsage(Glass.Id).contains(S("jest na fakturach sprzedaży (pozycji: 2)")));
    UnregisterInvoiceUsageCheck();
    EXPECT_FALSE(Repo.ProductUsage(Glass.Id).contains(S("faktur")));
}
