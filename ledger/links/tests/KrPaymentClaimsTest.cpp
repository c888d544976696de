/*
 * Checks that cash documents and bank operations clear the invoices they name once their months
 * are posted and approved. The fixture saves two contractors and a cash desk and registers the
 * payment claims; a test then issues invoices, records payments against them and runs
 * PostAndApprove on a month. ItemOf leads from a source document to its item on a contractor's
 * account, and OpenInTheBooks lists what is still owed. Documents and their payments have to be
 * stored before their month is posted.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "finance/cash/uCashDeskRepository.h"
#include "finance/statements/uBankStatementRepository.h"
#include "finance/transfers/uTransferRepository.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/links/uKrPaymentClaims.h"
#include "ledger/links/uKrSettlementSource.h"
#include "ledger/windows/uKrPostingForm.h"
#include "purchases/windows/uPurchaseApproval.h"

#include <set>

// Cash documents and bank operations that paid invoices, posted by "Zaksięguj okres" and approved: the
// payment settles the invoice's item in the books without a hand pairing.
class KrPaymentClaimsTest : public KrBooksFlowTest {
protected:
    // Order matters here: the contractors come before any invoice that uses their Ids, the cash
    // schema before the desk, and the desk before the documents Paying builds on it.
    void SetUp() override
    {
        Alfa = SavedContractor(QStringLiteral("Alfa"), QStringLiteral("7251801126"));
        Beta = SavedContractor(QStringLiteral("Beta"), QStringLiteral("1234563218"));
        Context.Settlements().CreateSchema();
        Cash = std::make_unique<TCashDeskRepository>(&Db.Connection(), Firm.Id);
        Cash->CreateSchema();
        Desk = TCashDesk::NewDesk(Firm.Id, EncodeDate(2026, 1, 1));
        Desk.Symbol = QStringLiteral("KG");
        Desk.Name = QString::fromUtf8("Kasa główna");
        Cash->SaveDesk(Desk, Admin.Login);
        // Registration is static, not tied to this fixture's objects, so TearDown has to take it
        // back or it would reach the tests that run after this one in the same process.
        TKrPaymentClaims::Register();
    }
    void TearDown() override { TKrPaymentClaims::Unregister(); }

    // ANet is the net price; the item in the books carries the gross. A sale of "1000.00" opens at
    // 1 230.00, so payments and remainders in the tests are gross amounts.
    TInvoice Sale(TDateTime AIssue, const char* ANet)
    {
        return IssuedInvoice(AIssue, Alfa, QString::fromUtf8("Usługa doradztwa"), QString::fromUtf8("usł"), ANet);
    }
    // The kind picks the side: a receipt is a receivable from Alfa, anything else a payable to
    // Beta. AAmount and the sum of APaid are set apart on purpose, so a document may carry more
    // than it settles. It is returned after saving because the tests find its item by Id.
    TCashDocument Paying(TCashDocumentKind AKind, TDateTime ADate, const char* AAmount, const TCashSettlements& APaid)
    {
        TCashDocument d = TCashDocument::NewDocument(Desk, AKind, ADate);
        d.Category = AKind == cdkReceipt ? ccReceivable : ccPayable;
        d.Title = QString::fromUtf8("Zapłata");
        d.ContractorName = AKind == cdkReceipt ? QStringLiteral("Alfa sp. z o.o.") : QStringLiteral("Beta sp. z o.o.");
        d.Amount = KrMoney(AAmount);
        d.Settlements = APaid;
        Cash->SaveDocument(d, Admin.Login);
        return d;
    }
    // Fits sales alone, as the kind is fixed to cskSale; a purchase needs its own TCashSettlement
    // with cskPurchase.
    static TCashSettlement Paid(const TInvoice& AInvoice, const char* AAmount)
    {
        return TCashSettlement{0, 0, cskSale, AInvoice.Id, AInvoice.Number, KrMoney(AAmount), 0};
    }
    // "Zaksięguj okres" of the month, then the month approved.
    void PostAndApprove(int AMonth)
    {
        const TKrWindowEntries entries = TKrWindowCatalog::Entries();
        const int index = TKrWindowCatalog::IndexOf(entries, QStringLiteral("KR_POSTING"));
        // A failed ASSERT leaves just this helper, not the test that called it, so the test goes
        // on and its later checks fail as well. Look at the first failure.
        ASSERT_GE(index, 0);
        std::unique_ptr<TfrmKrPosting> form(qobject_cast<TfrmKrPosting*>(entries[index].CreateForm(Context)));
        ASSERT_TRUE(form);
        // Answers every question of the form with yes, so that the posting runs without a user.
        form->Confirm() = [](const QString&) { return true; };
        form->SelectPeriod(Year.Id, AMonth);
        ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
        ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();
        const TKrPeriods periods = Context.Books().GetPeriods(Year.Id);
        QList<qint32> skipped;
        // Approval takes the period's Id, not the month's number, hence the search through the
        // year's periods. An entry in skipped means that something in the month was left
        // unapproved, and the settlements checked later could not be relied on.
        Context.Journals().ApprovePeriod(periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, AMonth)).Id, Admin.Login, skipped);
        EXPECT_TRUE(skipped.isEmpty());
    }
    // The item a source document opened on its contractor's account (201 or 202); Id 0 when it has none.
    TKrSettlement ItemOf(TKrSourceKind AKind, qint32 AId)
    {
        // One source may open several items, so the first one on a contractor's account is taken.
        // The hyphen in the prefix matters: "201-5" matches, a bare "201" or "2010" does not.
        for (const qint32 id : Context.Settlements().ItemsOfSource(Firm.Id, AKind, AId)) {
            TKrSettlement s;
            if (Context.Settlements().FindSettlement(id, s) && (s.AccountNumber.startsWith(QStringLiteral("201-"))
                                                                || s.AccountNumber.startsWith(QStringLiteral("202-"))))
                return s;
        }
        return TKrSettlement();
    }
    // The numbers of the open items on the contractors' accounts, as the receivables window reads the books.
    std::set<QString> OpenInTheBooks(TDateTime AAsOf)
    {
        // Each entry is the number and the amount with two decimals, such as "3/2026 50.00". Being
        // a set, it ignores order, but it would also merge two items with equal number and amount.
        std::set<QString> numbers;
        TKrSettlementSource source(&Db.Connection());
        for (const TSettlementSourceItem& item : source.GetItems(Firm.Id, AAsOf, true))
            if (item.Account.startsWith(QStringLiteral("201-")) || item.Account.startsWith(QStringLiteral("202-")))
                numbers.insert(item.Number + QStringLiteral(" ") + QString::number(item.Outstanding().ToDouble(), 'f', 2));
        return numbers;
    }

    int Alfa = 0, Beta = 0;
    std::unique_ptr<TCashDeskRepository> Cash;
    TCashDesk Desk;
};

TEST_F(KrPaymentClaimsTest, CashDocumentsPostedWithTheirInvoicesSettleThemWithinWhatTheyPaid)
{
    const TDateTime march = EncodeDate(2026, 3, 2);
    const TInvoice full = Sale(march, "1000.00");    // 1 230,00
    const TInvoice partial = Sale(march, "500.00");  // 615,00
    const TInvoice firstOfTwo = Sale(march, "100.00");
    const TInvoice secondOfTwo = Sale(march, "200.00");
    const TInvoice overpaid = Sale(march, "100.00"); // 123,00
    TPurchaseInvoice purchase = PurchaseToCheck(march, march, Beta, QString::fromUtf8("Usługa serwisowa"), "400.50", "92.12");
    const TPurchaseApprovalResult approved = TPurchaseApproval::Approve(Purchases.get(), {purchase.Id}, {}, Admin.Login);
    ASSERT_EQ(approved.Changed, 1) << approved.Errors.join(QLatin1Char('\n')).toStdString();
    purchase = Purchases->Load(purchase.Id);

    const TDateTime paidOn = EncodeDate(2026, 3, 12);
    // Filling this table saves the cash documents, since each row calls Paying. It therefore has
    // to stand before PostAndApprove, and the invoices before it.
    struct TCase {
        const char* Name;
        TCashDocument Document;
        QList<std::pair<TKrSourceKind, qint32>> Invoices;
        // Runs parallel to Invoices: entry i is what remains on invoice i, so both lists need the
        // same length.
        QList<const char*> InvoicesLeft;
        // What remains on the payment's own item: 0 when all of it was used, 77.00 when 200.00
        // paid an invoice of 123.00.
        const char* DocumentLeft;
    } cases[] = {
        {"full", Paying(cdkReceipt, paidOn, "1230.00", {Paid(full, "1230.00")}), {{kskSalesInvoice, full.Id}}, {"0"}, "0"},
        {"partial", Paying(cdkReceipt, paidOn, "300.00", {Paid(partial, "300.00")}), {{kskSalesInvoice, partial.Id}}, {"315.00"}, "0"},
        {"two invoices",
         Paying(cdkReceipt, paidOn, "369.00", {Paid(firstOfTwo, "123.00"), Paid(secondOfTwo, "246.00")}),
         {{kskSalesInvoice, firstOfTwo.Id}, {kskSalesInvoice, secondOfTwo.Id}},
         {"0", "0"},
         "0"},
        {"more than it settled", Paying(cdkReceipt, paidOn, "200.00", {Paid(overpaid, "123.00")}), {{kskSalesInvoice, overpaid.Id}}, {"0"},
         "77.00"},
        {"KW for a purchase",
         Paying(cdkPayment, paidOn, "492.62", {TCashSettlement{0, 0, cskPurchase, purchase.Id, purchase.Number, KrMoney("492.62"), 0}}),
         {{kskPurchaseInvoice, purchase.Id}},
         {"0"},
         "0"},
    };
    // The invoices and their payments are approved in one run: the invoices, dated first, open their items first.
    PostAndApprove(3);

    // Each row is checked from both ends: the payment's remainder first, then every invoice with
    // its remainder and its clearing.
    for (const TCase& c : cases) {
        const TKrSettlement paying = ItemOf(kskCash, c.Document.Id);
        ASSERT_NE(paying.Id, 0) << c.Name;
        EXPECT_EQ(paying.Remaining(), KrMoney(c.DocumentLeft)) << c.Name;
        for (int i = 0; i < c.Invoices.size(); ++i) {
            const TKrSettlement invoice = ItemOf(c.Invoices.at(i).first, c.Invoices.at(i).second);
            ASSERT_NE(invoice.Id, 0) << c.Name;
            EXPECT_EQ(invoice.Remaining(), KrMoney(c.InvoicesLeft.at(i))) << c.Name << " " << invoice.DocumentNumber.toStdString();
            const TKrClearings clearings = Context.Settlements().GetClearings(invoice.Id);
            // Exactly one clearing per invoice, pointing at the payment's item. A second one would
            // mean that the payment was claimed twice, even if the remainder came out right.
            ASSERT_EQ(clearings.size(), 1) << c.Name;
            EXPECT_EQ(clearings.at(0).CounterSettlementId, paying.Id) << c.Name;
            EXPECT_EQ(clearings.at(0).ClearingDate, paidOn) << c.Name << ": paid on the cash document's day";
        }
    }
    // What the receivables window shows from the books: only what is still owed, and the overpayment.
    EXPECT_EQ(OpenInTheBooks(EncodeDate(2026, 3, 31)),
              (std::set<QString>{partial.Number + QStringLiteral(" 315.00"), cases[3].Document.Number + QStringLiteral(" 77.00")}));
}

// The claim has to work in either order of approval: here the payment is in the books first and
// waits for the invoice.
TEST_F(KrPaymentClaimsTest, APaymentApprovedBeforeItsInvoiceSettlesItWhenTheInvoiceIsApproved)
{
    const TInvoice sale = Sale(EncodeDate(2026, 2, 20), "1000.00");
    const TCashDocument kp = Paying(cdkReceipt, EncodeDate(2026, 3, 5), "1230.00", {Paid(sale, "1230.00")});

    // March alone: the invoice of February is not in the books yet, so the KP stays an item of its own.
    PostAndApprove(3);
    EXPECT_EQ(ItemOf(kskCash, kp.Id).Remaining(), KrMoney("1230.00"));
    EXPECT_EQ(ItemOf(kskSalesInvoice, sale.Id).Id, 0);

    PostAndApprove(2);
    const TKrSettlement invoice = ItemOf(kskSalesInvoice, sale.Id);
    // A default Currency is zero, so both items must be fully used up.
    EXPECT_EQ(invoice.Remaining(), Currency());
    EXPECT_EQ(ItemOf(kskCash, kp.Id).Remaining(), Currency());
    const TKrClearings clearings = Context.Settlements().GetClearings(invoice.Id);
    ASSERT_EQ(clearings.size(), 1);
    // The clearing keeps the payment's day, 5 March, although February was approved last and the
    // invoice is dated 20 February.
    EXPECT_EQ(clearings.at(0).ClearingDate, EncodeDate(2026, 3, 5));
    EXPECT_TRUE(OpenInTheBooks(EncodeDate(2026, 3, 31)).empty());
}

TEST_F(KrPaymentClaimsTest, BankOperationSettledAgainstAnInvoiceSettlesItInTheBooks)
{
    const TInvoice sale = Sale(EncodeDate(2026, 3, 10), "1000.00");
    TBankStatement statement = MarchBankStatement();
    statement.Operations = {
        BankOperation(EncodeDate(2026, 3, 18), "1000.00", sale.Number, 'a', QStringLiteral("Alfa sp. z o.o.")),
        // unsettled: stays an item of its own
        BankOperation(EncodeDate(2026, 3, 19), "50.00", QStringLiteral("Zaliczka"), 'b', QStringLiteral("Alfa sp. z o.o."))};
    TBankStatementRepository statements(&Db.Connection(), Firm.Id);
    // The operations are read back after the import, because Settle works on stored operations and
    // not on the ones built above.
    statements.Import({statement}, QStringLiteral("marzec.sta"), Admin.Login);
    TBankStatementSettlement settlement(&statements, Invoices.get(), Purchases.get(), Contractors.get());
    const TBankDocuments open = settlement.Documents();
    const int index = IndexOfBankDocument(open, bdkSale, sale.Id);
    ASSERT_GE(index, 0);
    // The amount tells the two operations apart: 1 000.00 is settled against the sale, 50.00 is
    // passed over. Equal amounts would settle both.
    for (const TStoredBankOperation& op : statements.Operations(false))
        if (op.Operation.Amount == KrMoney("1000.00"))
            settlement.Settle(op, open[index], Admin.Login);

    PostAndApprove(3);
    const TKrSettlement invoice = ItemOf(kskSalesInvoice, sale.Id);
    ASSERT_NE(invoice.Id, 0);
    // The sale is 1 230.00 gross and the transfer 1 000.00, which leaves 230.00.
    EXPECT_EQ(invoice.Remaining(), KrMoney("230.00"));
    const TKrClearings clearings = Context.Settlements().GetClearings(invoice.Id);
    ASSERT_EQ(clearings.size(), 1);
    EXPECT_EQ(clearings.at(0).Amount, KrMoney("1000.00"));
    EXPECT_EQ(clearings.at(0).ClearingDate, EncodeDate(2026, 3, 18));
    // Of the statement's two items on the buyer's account, the operation's own one paid; the advance stays open.
    EXPECT_EQ(OpenInTheBooks(EncodeDate(2026, 3, 31)),
              (std::set<QString>{sale.Number + QStringLiteral(" 230.00"), QStringLiteral("3/2026 50.00")}));
}
