#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

namespace {

class InvoiceListTest : public InvoiceStorageTest {
protected:
    void SetUp() override { Repo.EnsureDefaultSeries(); }

    TInvoice Issued(TInvoice AInvoice)
    {
        Repo.Save(AInvoice, QStringLiteral("jan"));
        return Repo.Issue(AInvoice.Id, QStringLiteral("jan"));
    }
    TInvoiceReceivedPayment Payment(int AInvoiceId, const char* AAmount, TDateTime ADate)
    {
        TInvoiceReceivedPayment p;
        p.InvoiceId = AInvoiceId;
        p.Amount = Amount(AAmount);
        p.PaymentDate = ADate;
        p.Form = TPaymentForm::pfTransfer;
        return p;
    }
    const TInvoiceListItem* Find(const TInvoiceListItems& AItems, int AId)
    {
        for (const TInvoiceListItem& i : AItems)
            if (i.Id == AId)
                return &i;
        return nullptr;
    }
};

} // namespace

TEST_F(InvoiceListTest, PaidAndOutstandingCountPaymentsAtIssueAndRegisteredOnes)
{
    TInvoice paid = DraftInvoice(Company);
    paid.PaymentStatus = TPaymentStatus::psPaid;
    paid.PaymentDate = EncodeDate(2026, 3, 31);
    paid.PaymentForm = TPaymentForm::pfCash;
    paid.PaymentTerms.append({EncodeDate(2026, 4, 20), 0, QString(), QString()});
    paid.PaymentTerms.append({EncodeDate(2026, 4, 10), 0, QString(), QString()});
    paid = Issued(paid);

    TInvoiceListItems list = Repo.List({});
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Paid, paid.AmountDue);
    EXPECT_EQ(list[0].Outstanding, Currency());
    EXPECT_EQ(list[0].DueDate, EncodeDate(2026, 4, 10));
    EXPECT_EQ(list[0].BuyerName, QStringLiteral("Nabywca S.A."));
    EXPECT_TRUE(list[0].BuyerTaxIdCountry.isEmpty()) << "a NIP is shown without its country";

    TInvoiceReceivedPayment refund = Payment(paid.Id, "-100.00", EncodeDate(2026, 4, 2) + 0.5);
    Repo.RegisterPayment(refund, QStringLiteral(" jan "));
    EXPECT_GT(refund.Id, 0);
    EXPECT_EQ(refund.PaymentDate, EncodeDate(2026, 4, 2));
    EXPECT_EQ(refund.CreatedBy, QStringLiteral("jan"));
    list = Repo.List({});
    EXPECT_EQ(list[0].Paid, paid.AmountDue - Amount("100.00"));
    EXPECT_EQ(list[0].Outstanding, Amount("100.00"));
    EXPECT_EQ(Repo.PaidAmount(paid.Id), paid.AmountDue - Amount("100.00"));
    const TInvoiceReceivedPayments payments = Repo.GetPayments(paid.Id);
    ASSERT_EQ(payments.size(), 2);
    EXPECT_TRUE(payments[0].AtIssue);
    EXPECT_EQ(payments[0].Form, TPaymentForm::pfCash);
    EXPECT_FALSE(payments[1].AtIssue);

    // The period: the payment at issue on the last day is in, the refund of April is not.
    const TInvoiceReceivedPayments march = Repo.GetPaymentsInPeriod(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31));
    ASSERT_EQ(march.size(), 1);
    EXPECT_EQ(march[0].Amount, paid.AmountDue);

    Repo.DeletePayment(refund.Id);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.DeletePayment(refund.Id); }),
              Utf8("Zapłata o identyfikatorze %1 nie istnieje w tej firmie.").arg(refund.Id));
}

TEST_F(InvoiceListTest, RegisteringAPaymentIsChecked)
{
    const TInvoice issued = Issued(DraftInvoice(Company));
    TInvoice draft = DraftInvoice(Company);
    Repo.Save(draft, QStringLiteral("jan"));
    const struct {
        std::function<void(TInvoiceReceivedPayment&)> Change;
        const char* Message;
    } cases[] = {
        {[](TInvoiceReceivedPayment& P) { P.Id = 5; }, "Zarejestrowanej zapłaty nie można zmienić - usuń ją i zarejestruj ponownie."},
        {[&](TInvoiceReceivedPayment& P) { P.InvoiceId = draft.Id; }, "Zapłatę można zarejestrować tylko dla wystawionej faktury."},
        {[](TInvoiceReceivedPayment& P) { P.Amount = Currency(); }, "Podaj kwotę zapłaty (kwota ujemna - zwrot dla nabywcy)."},
        {[](TInvoiceReceivedPayment& P) { P.PaymentDate = 0; }, "Podaj datę zapłaty."},
        {[](TInvoiceReceivedPayment& P) { P.Description = QString(257, u'x'); }, "Opis zapłaty może mieć najwyżej 256 znaków."},
    };
    for (const auto& c : cases) {
        TInvoiceReceivedPayment p = Payment(issued.Id, "10.00", EncodeDate(2026, 3, 6));
        c.Change(p);
        EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.RegisterPayment(p, QStringLiteral("jan")); }), Utf8(c.Message));
    }
    TInvoiceReceivedPayment longest = Payment(issued.Id, "10.00", EncodeDate(2026, 3, 6));
    longest.Description = QString(256, u'x');
    Repo.RegisterPayment(longest, QStringLiteral("jan"));
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura_wplata")), 1);

    // Cancelled: the payment stays stored but counts for nothing.
    Repo.Cancel(issued.Id, QStringLiteral("jan"));
    EXPECT_TRUE(Repo.GetPayments(issued.Id).isEmpty());
    EXPECT_EQ(Find(Repo.List({}), issued.Id)->Outstanding, Currency());
}

TEST_F(InvoiceListTest, FiltersByDaysStateAndText)
{
    TInvoice late = DraftInvoice(Company);
    late.IssueDate = EncodeDate(2026, 3, 31);
    late.SaleDate = late.IssueDate;
    Repo.Save(late, QStringLiteral("jan"));
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura SET data_wystawienia = '2026-03-31 18:30:00.000'"));
    const TInvoice april = [&] {
        TInvoice i = DraftInvoice(Company);
        i.IssueDate = EncodeDate(2026, 4, 1);
        i.Parties[1].Party.Name = QStringLiteral("Kowalski i Syn");
        return Issued(i);
    }();

    TInvoiceListFilter march;
    march.DateFrom = EncodeDate(2026, 3, 1);
    march.DateTo = EncodeDate(2026, 3, 31);
    const TInvoiceListItems inMarch = Repo.List(march);
    ASSERT_EQ(inMarch.size(), 1);
    EXPECT_EQ(inMarch[0].Id, late.Id);
    EXPECT_EQ(Repo.List({}).size(), 2);
    EXPECT_EQ(Repo.List({}).first().Id, april.Id) << "newest first";

    TInvoiceListFilter issued;
    issued.StateCode = 2;
    EXPECT_EQ(Repo.List(issued).size(), 1);
    TInvoiceListFilter text;
    text.Text = QStringLiteral(" alski ");
    ASSERT_EQ(Repo.List(text).size(), 1);
    text.Text = QStringLiteral("FV/1/04");
    ASSERT_EQ(Repo.List(text).size(), 1);

    const TInvoiceRecords whole = Repo.GetIssuedInvoices(EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30));
    ASSERT_EQ(whole.size(), 1);
    EXPECT_EQ(whole[0].Lines.size(), 1);
}

TEST_F(InvoiceListTest, PaymentsListedOnTheInvoiceAndWorkingCopyErrors)
{
    TInvoice listed = DraftInvoice(Company);
    listed.PaymentStatus = TPaymentStatus::psPaid;
    listed.PaymentDate = EncodeDate(2026, 3, 10);
    listed.Payments.append({Amount("50.00"), EncodeDate(2026, 3, 6), TPaymentForm::pfCash, QString()});
    listed.Payments.append({Amount("73.00"), EncodeDate(2026, 3, 8), TPaymentForm::pfCard, QString()});
    listed = Issued(listed);
    const TInvoiceReceivedPayments march = Repo.GetPaymentsInPeriod(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31));
    ASSERT_EQ(march.size(), 2) << "one item per listed payment and none for the whole amount";
    EXPECT_EQ(march[0].Amount, Amount("50.00"));
    EXPECT_EQ(march[1].Form, TPaymentForm::pfCard);
    EXPECT_EQ(Repo.List({}).first().Paid, Amount("123.00"));

    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.LoadDraft(0, 1); }), Utf8("Podaj wersję roboczą faktury."));
    EXPECT_EQ(Repo.DraftId(), 0);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.StoreDraft(77, 1, listed); }), Utf8("Wersja robocza faktury 77 nie istnieje."));
    EXPECT_EQ(Repo.DraftId(), 0);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.GetPayments(listed.Id + 9); }),
              Utf8("Faktura o identyfikatorze %1 nie istnieje w tej firmie.").arg(listed.Id + 9));
}
