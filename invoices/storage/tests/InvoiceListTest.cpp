/*
 * Checks how invoice payments are counted and what the invoice list shows for each row. The tests
 * save and issue drafts, register payments through Repo, then read the result back by several
 * routes (the list, one invoice, many invoices, a period) and compare them. An invoice has to be
 * issued before a payment can be registered for it, so tests of registered payments go through
 * Issued first. ListColumns and InvoiceColumns turn a list row and a whole invoice into the same
 * sequence of texts, which the last test compares. Some rows are also changed by direct SQL after
 * saving, to give their columns distinct values.
 */
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

#include "contractors/register/uContractorRepository.h"

namespace {

// SetUp runs before each test and creates the default series, from which Issued gets its numbers:
// the search for "FV/1/04" below relies on the FV series being there.
class InvoiceListTest : public InvoiceStorageTest {
protected:
    void SetUp() override { Repo.EnsureDefaultSeries(); }

    // Works on its own copy: Save fills in the Id that Issue then needs. The caller's draft stays
    // without the number and Id, so tests that go on using the invoice assign the returned one.
    TInvoice Issued(TInvoice AInvoice)
    {
        Repo.Save(AInvoice, QStringLiteral("jan"));
        return Repo.Issue(AInvoice.Id, QStringLiteral("jan"));
    }
    // Leaves Id unset, which marks the payment as new; RegisterPayment refuses one that already
    // carries an Id. A negative amount is a refund to the buyer.
    TInvoiceReceivedPayment Payment(int AInvoiceId, const char* AAmount, TDateTime ADate)
    {
        TInvoiceReceivedPayment p;
        p.InvoiceId = AInvoiceId;
        p.Amount = Amount(AAmount);
        p.PaymentDate = ADate;
        p.Form = TPaymentForm::pfTransfer;
        return p;
    }
    // The pointer leads into AItems and is valid only as long as that list lives. A temporary list
    // is fine within a single expression, but not for a pointer kept beyond it. An absent id gives
    // nullptr.
    const TInvoiceListItem* Find(const TInvoiceListItems& AItems, int AId)
    {
        for (const TInvoiceListItem& i : AItems)
            if (i.Id == AId)
                return &i;
        return nullptr;
    }
};

// Every column of a list row, as text for a readable difference.
QStringList ListColumns(const TInvoiceListItem& I)
{
    // Six decimals of a day are about 0.09 of a second, so a time of day left in one of two dates
    // shows up as a difference.
    const auto day = [](TDateTime D) { return QString::number(D, 'f', 6); };
    // Both sides of the comparison pass through here, so the order matters only for reading a
    // failure. A field added to the list row goes unchecked until it is added here and filled in
    // InvoiceColumns.
    return {QString::number(I.Id), QString::number(static_cast<int>(I.Kind)), QString::number(static_cast<int>(I.State)), I.Number, day(I.IssueDate),
            I.BuyerName, I.BuyerTaxId, I.BuyerTaxIdCountry, QString::number(I.ContractorId), QString::number(I.ExchangeRate, 'f', 6),
            QString::number(I.ReceiptInvoice), I.TotalNet.ToPlainString(4), I.TotalVat.ToPlainString(4), I.AmountDue.ToPlainString(4), I.CurrencyCode,
            QString::number(I.HasKsef), QString::number(static_cast<int>(I.KsefState)), I.KsefNumber, QString::number(I.KsefOffline),
            day(I.KsefDeadline), QString::number(static_cast<int>(I.KsefOfflineReason)), QString::number(I.KsefOutside), I.Paid.ToPlainString(4),
            I.Outstanding.ToPlainString(4), day(I.DueDate), QString::number(I.External)};
}

// The same columns as the whole invoice and its payments give them.
QStringList InvoiceColumns(const TInvoice& A, Currency APaid)
{
    TInvoiceListItem i;
    i.Id = A.Id;
    i.Kind = A.Kind;
    i.State = A.State;
    i.Number = A.Number;
    i.IssueDate = A.IssueDate;
    // The first buyer entry wins, so an invoice with several buyers shows one of them in the list.
    for (const TInvoicePartyEntry& e : A.Parties)
        if (e.Kind == TInvoicePartyKind::ipkBuyer) {
            i.BuyerName = e.Party.Name;
            i.BuyerTaxId = e.Party.TaxId;
            // The country stays empty for a NIP and is copied for other identifier types, for
            // example DE for an EU VAT number.
            if (e.Party.TaxIdType != TTaxIdType::tiNip)
                i.BuyerTaxIdCountry = e.Party.TaxIdCountry;
            break;
        }
    i.ContractorId = A.ContractorId;
    i.ExchangeRate = A.ExchangeRate;
    i.ReceiptInvoice = A.ReceiptInvoice;
    i.TotalNet = A.TotalNet;
    i.TotalVat = A.TotalVat;
    i.AmountDue = A.AmountDue;
    i.CurrencyCode = A.CurrencyCode;
    i.HasKsef = A.Ksef.Exists;
    i.KsefState = A.Ksef.State;
    // An external invoice carries its KSeF number in a field of its own; other invoices take it
    // from their KSeF record.
    i.KsefNumber = A.External ? A.ExternalKsefNumber : A.Ksef.KsefNumber;
    i.KsefOffline = A.Ksef.Offline;
    i.KsefDeadline = A.Ksef.SendDeadline;
    i.KsefOfflineReason = A.Ksef.OfflineReason;
    i.KsefOutside = A.Ksef.OutsideKsef;
    i.Paid = APaid;
    // Only an issued invoice has something outstanding. Drafts, external and cancelled invoices
    // give zero whatever their amount due is.
    i.Outstanding = A.State == TInvoiceState::isIssued ? A.AmountDue - APaid : Currency();
    // Picks the earliest due day, skipping terms where it is 0, meaning not given. With 20 April
    // and then 4 April, the second replaces the first; with no dated term the result stays 0.
    for (const TInvoicePaymentTerm& t : A.PaymentTerms)
        if (t.DueDate != 0 && (i.DueDate == 0 || t.DueDate < i.DueDate))
            i.DueDate = t.DueDate;
    i.External = A.External;
    return ListColumns(i);
}

} // namespace

TEST_F(InvoiceListTest, PaidAndOutstandingCountPaymentsAtIssueAndRegisteredOnes)
{
    TInvoice paid = DraftInvoice(Company);
    // Paid status with no entries in Payments: the whole amount due counts as one payment on
    // PaymentDate, in the form PaymentForm.
    paid.PaymentStatus = TPaymentStatus::psPaid;
    paid.PaymentDate = EncodeDate(2026, 3, 31);
    paid.PaymentForm = TPaymentForm::pfCash;
    // The later term comes first on purpose of the check: the list has to pick 10 April by date,
    // not by position.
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

    // Half a day is added to the date and spaces to the user name below; RegisterPayment writes
    // back the bare day, the trimmed name and the new Id into the object passed to it.
    TInvoiceReceivedPayment refund = Payment(paid.Id, "-100.00", EncodeDate(2026, 4, 2) + 0.5);
    Repo.RegisterPayment(refund, QStringLiteral(" jan "));
    EXPECT_GT(refund.Id, 0);
    EXPECT_EQ(refund.PaymentDate, EncodeDate(2026, 4, 2));
    EXPECT_EQ(refund.CreatedBy, QStringLiteral("jan"));
    list = Repo.List({});
    // A refund lowers what was paid: the amount due plus -100.00 leaves exactly 100.00
    // outstanding. PaidAmount has to agree with the list.
    EXPECT_EQ(list[0].Paid, paid.AmountDue - Amount("100.00"));
    EXPECT_EQ(list[0].Outstanding, Amount("100.00"));
    EXPECT_EQ(Repo.PaidAmount(paid.Id), paid.AmountDue - Amount("100.00"));
    // The payment at issue has no registered record of its own here, yet it is returned beside the
    // registered one and told apart by AtIssue. It stands first, being dated 31 March against 2
    // April.
    const TInvoiceReceivedPayments payments = Repo.GetPayments(paid.Id);
    ASSERT_EQ(payments.size(), 2);
    EXPECT_TRUE(payments[0].AtIssue);
    EXPECT_EQ(payments[0].Form, TPaymentForm::pfCash);
    EXPECT_FALSE(payments[1].AtIssue);

    // The period: the payment at issue on the last day is in, the refund of April is not.
    const TInvoiceReceivedPayments march = Repo.GetPaymentsInPeriod(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31));
    ASSERT_EQ(march.size(), 1);
    EXPECT_EQ(march[0].Amount, paid.AmountDue);

    // The first call removes the payment, so the second finds nothing and has to report the id
    // instead of passing silently.
    Repo.DeletePayment(refund.Id);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.DeletePayment(refund.Id); }),
              Utf8("Zapłata o identyfikatorze %1 nie istnieje w tej firmie.").arg(refund.Id));
}

TEST_F(InvoiceListTest, RegisteringAPaymentIsChecked)
{
    const TInvoice issued = Issued(DraftInvoice(Company));
    TInvoice draft = DraftInvoice(Company);
    Repo.Save(draft, QStringLiteral("jan"));
    // Each case breaks one rule of an otherwise valid payment, so the message shows which check
    // refused it. The second lambda captures by reference because it needs the Id of the saved
    // draft.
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
        // A fresh payment for each case keeps one change from leaking into the next.
        TInvoiceReceivedPayment p = Payment(issued.Id, "10.00", EncodeDate(2026, 3, 6));
        c.Change(p);
        EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.RegisterPayment(p, QStringLiteral("jan")); }), Utf8(c.Message));
    }
    // 256 characters is the longest description accepted, one less than the refused case above.
    // The count of 1 afterwards also proves that none of the refused payments left a row behind.
    TInvoiceReceivedPayment longest = Payment(issued.Id, "10.00", EncodeDate(2026, 3, 6));
    longest.Description = QString(256, u'x');
    Repo.RegisterPayment(longest, QStringLiteral("jan"));
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura_wplata")), 1);

    // Cancelled: the payment stays stored but counts for nothing.
    Repo.Cancel(issued.Id, QStringLiteral("jan"));
    EXPECT_TRUE(Repo.GetPayments(issued.Id).isEmpty());
    // The list is a temporary that lives until the end of this statement, so the pointer from Find
    // is still valid when it is read.
    EXPECT_EQ(Find(Repo.List({}), issued.Id)->Outstanding, Currency());
}

TEST_F(InvoiceListTest, FiltersByDaysStateAndText)
{
    TInvoice late = DraftInvoice(Company);
    late.IssueDate = EncodeDate(2026, 3, 31);
    late.SaleDate = late.IssueDate;
    Repo.Save(late, QStringLiteral("jan"));
    // There is no WHERE, so this has to run while late is the only invoice, before april is
    // issued. The time 18:30 checks that DateTo covers its whole day: a plain comparison with
    // midnight of 31 March would drop the row.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura SET data_wystawienia = '2026-03-31 18:30:00.000'"));
    // Built in a lambda so that the result can be const. The changed buyer name gives the text
    // search below something that only this invoice contains.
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
    // Only april was issued, while late was merely saved, so the state filter leaves one row of
    // two.
    issued.StateCode = 2;
    EXPECT_EQ(Repo.List(issued).size(), 1);
    TInvoiceListFilter text;
    // The text is trimmed and matched inside the buyer name. With its leading space kept it would
    // match nothing, as "alski" stands in the middle of a word.
    text.Text = QStringLiteral(" alski ");
    ASSERT_EQ(Repo.List(text).size(), 1);
    // The same field also searches the invoice number, again by a part of it.
    text.Text = QStringLiteral("FV/1/04");
    ASSERT_EQ(Repo.List(text).size(), 1);

    // Unlike List, this returns invoices with their lines. The first day of the period is
    // included, as april is dated 1 April.
    const TInvoiceRecords whole = Repo.GetIssuedInvoices(EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30));
    ASSERT_EQ(whole.size(), 1);
    EXPECT_EQ(whole[0].Lines.size(), 1);
}

TEST_F(InvoiceListTest, PaymentsListedOnTheInvoiceAndWorkingCopyErrors)
{
    TInvoice listed = DraftInvoice(Company);
    listed.PaymentStatus = TPaymentStatus::psPaid;
    listed.PaymentDate = EncodeDate(2026, 3, 10);
    // Once payments are listed on the invoice they replace the single payment for the whole
    // amount: 50.00 and 73.00 give two items and 123.00 paid. The PaymentDate of 10 March adds no
    // third one.
    listed.Payments.append({Amount("50.00"), EncodeDate(2026, 3, 6), TPaymentForm::pfCash, QString()});
    listed.Payments.append({Amount("73.00"), EncodeDate(2026, 3, 8), TPaymentForm::pfCard, QString()});
    listed = Issued(listed);
    const TInvoiceReceivedPayments march = Repo.GetPaymentsInPeriod(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31));
    ASSERT_EQ(march.size(), 2) << "one item per listed payment and none for the whole amount";
    EXPECT_EQ(march[0].Amount, Amount("50.00"));
    EXPECT_EQ(march[1].Form, TPaymentForm::pfCard);
    EXPECT_EQ(Repo.List({}).first().Paid, Amount("123.00"));

    // A failed load or store has to leave DraftId at 0. Otherwise the repository would stay in
    // working-copy mode and later calls would use the working tables.
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.LoadDraft(0, 1); }), Utf8("Podaj wersję roboczą faktury."));
    EXPECT_EQ(Repo.DraftId(), 0);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.StoreDraft(77, 1, listed); }), Utf8("Wersja robocza faktury 77 nie istnieje."));
    EXPECT_EQ(Repo.DraftId(), 0);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.GetPayments(listed.Id + 9); }),
              Utf8("Faktura o identyfikatorze %1 nie istnieje w tej firmie.").arg(listed.Id + 9));
}

// Several invoices' payments in a few reads are each invoice's own payments, in the same order.
TEST_F(InvoiceListTest, PaymentsOfSeveralInvoicesAreEachInvoicesOwn)
{
    TInvoice atIssue = DraftInvoice(Company);
    atIssue.PaymentStatus = TPaymentStatus::psPaid;
    atIssue.PaymentDate = EncodeDate(2026, 3, 10);
    atIssue.Payments.append({Amount("50.00"), EncodeDate(2026, 3, 6), TPaymentForm::pfCash, QString()});
    atIssue.Payments.append({Amount("73.00"), EncodeDate(2026, 3, 8), TPaymentForm::pfCard, QString()});
    atIssue = Issued(atIssue);
    const TInvoice registered = Issued(DraftInvoice(Company));
    // Registered with the later day first, so that order by day (2 April, 9 April) differs from
    // order of registration.
    for (const auto& [amount, day] : {std::pair{"30.00", EncodeDate(2026, 4, 9)}, std::pair{"20.00", EncodeDate(2026, 4, 2)}}) {
        TInvoiceReceivedPayment p = Payment(registered.Id, amount, day);
        Repo.RegisterPayment(p, QStringLiteral("jan"));
    }
    TInvoiceReceivedPayment later = Payment(atIssue.Id, "-10.00", EncodeDate(2026, 4, 1));
    Repo.RegisterPayment(later, QStringLiteral("jan"));
    const TInvoice unpaid = Issued(DraftInvoice(Company));
    TInvoice draft = DraftInvoice(Company);
    Repo.Save(draft, QStringLiteral("jan"));

    // One id is repeated and two invoices have no payments: five ids have to give four entries,
    // with empty lists for draft and unpaid.
    const QList<int> ids = {registered.Id, draft.Id, atIssue.Id, unpaid.Id, registered.Id};
    const QHash<int, TInvoiceReceivedPayments> many = Repo.GetPaymentsMany(ids);
    EXPECT_EQ(many.size(), 4);
    for (const int id : ids) {
        const TInvoiceReceivedPayments one = Repo.GetPayments(id);
        // Checked before the lookup because the const operator[] of QHash gives an empty list for
        // a missing key, which would look just like an invoice without payments.
        ASSERT_TRUE(many.contains(id)) << id;
        const TInvoiceReceivedPayments& batch = many[id];
        ASSERT_EQ(batch.size(), one.size()) << id;
        for (qsizetype i = 0; i < one.size(); ++i) {
            EXPECT_EQ(batch[i].Id, one[i].Id);
            EXPECT_EQ(batch[i].InvoiceId, id);
            EXPECT_EQ(batch[i].PaymentDate, one[i].PaymentDate);
            EXPECT_EQ(batch[i].Amount, one[i].Amount);
            EXPECT_EQ(batch[i].Form, one[i].Form);
            EXPECT_EQ(batch[i].AtIssue, one[i].AtIssue);
        }
    }
    EXPECT_EQ(many[atIssue.Id].size(), 3) << "two at issue and the later refund";
    EXPECT_EQ(many[registered.Id][0].PaymentDate, EncodeDate(2026, 4, 2)) << "by day";
    // One unknown id refuses the whole call, even though the other invoice exists.
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.GetPaymentsMany({unpaid.Id, unpaid.Id + 99}); }),
              Utf8("Faktura o identyfikatorze %1 nie istnieje w tej firmie.").arg(unpaid.Id + 99));
}

// The list reads its rows another way than one invoice is read: both give every column alike.
TEST_F(InvoiceListTest, ListGivesEveryColumnAsTheInvoiceAlone)
{
    const TContractor k = SavedBuyer(Db.Connection(), Company);
    TDbConnection& c = Db.Connection();

    // Abroad, in euro, with terms, a registered payment, a KSeF record sent offline and a mark outside KSeF.
    TInvoice full = DraftInvoice(Company, {"1000.00"});
    full.PaymentTerms.append({EncodeDate(2026, 4, 20), 0, QString(), QString()});
    full.PaymentTerms.append({EncodeDate(2026, 4, 4), 0, QString(), QString()});
    full = Issued(full);
    // Written straight to the table after issuing, so that currency, rate, receipt mark and
    // contractor hold values that a forgotten column would not match by chance.
    c.ExecSQL(QStringLiteral("UPDATE faktura SET waluta = 'EUR', kurs_waluty = 4.301234, faktura_do_paragonu = 1, id_kontrahent = %1 "
                             "WHERE id = %2")
                  .arg(k.Id)
                  .arg(full.Id));
    // Changes the buyer's entry. The identifier type has to be other than NIP, or the list would
    // leave the country empty and DE would never be compared.
    c.ExecSQL(QStringLiteral("UPDATE faktura_podmiot SET rodzaj_identyfikatora = %1, kraj_identyfikatora = 'DE', identyfikator_podatkowy = "
                             "'DE123456789', nazwa = 'Kunde GmbH' WHERE id_faktura = %2 AND rodzaj = 2")
                  .arg(TaxIdTypeToDb(TTaxIdType::tiEuVat))
                  .arg(full.Id));
    c.ExecSQL(QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, numer_ksef, plik_xml, skrot_pliku, tryb_offline, "
                             "termin_wysylki, przyczyna_offline) VALUES (%1, 'TEST', 3, '5260250274-20260305-0A1B2C3D4E5F-AB', "
                             "'<Faktura/>', 'skrot', 1, '2026-03-07 00:00:00.000', 3)")
                  .arg(full.Id));
    c.ExecSQL(QStringLiteral("INSERT INTO faktura_poza_ksef (id_faktura, przyczyna, data_oznaczenia) VALUES (%1, 1, "
                             "'2026-03-05 10:00:00.000')")
                  .arg(full.Id));
    TInvoiceReceivedPayment part = Payment(full.Id, "300.10", EncodeDate(2026, 3, 20));
    Repo.RegisterPayment(part, QStringLiteral("jan"));

    // Paid at issue in two listed payments, and once with none listed.
    TInvoice listed = DraftInvoice(Company, {"200.00"});
    listed.PaymentStatus = TPaymentStatus::psPaid;
    listed.PaymentDate = EncodeDate(2026, 3, 10);
    listed.PaymentForm = TPaymentForm::pfCash;
    // The listed payments cover only part of the amount: 50.00 + 20.01 = 70.01 is what counts as
    // paid, despite the paid status.
    listed.Payments.append({Amount("50.00"), EncodeDate(2026, 3, 6), TPaymentForm::pfCash, QString()});
    listed.Payments.append({Amount("20.01"), EncodeDate(2026, 3, 8), TPaymentForm::pfCard, QString()});
    listed = Issued(listed);
    // The other way of being paid at issue: nothing is listed, so the whole amount due counts and
    // nothing stays outstanding.
    TInvoice whole = DraftInvoice(Company, {"10.00"});
    whole.PaymentStatus = TPaymentStatus::psPaid;
    whole.PaymentDate = EncodeDate(2026, 3, 5);
    whole.PaymentForm = TPaymentForm::pfCash;
    whole = Issued(whole);

    // From outside the program with its own KSeF number, and a draft.
    TInvoice external = DraftInvoice(Company);
    // Saved with a number given by the test and not issued here; its KSeF number has to reach the
    // list without a KSeF record.
    external.External = true;
    external.Number = QStringLiteral("ZEW/1/2026");
    external.ExternalKsefNumber = QStringLiteral("5260250274-20260305-0A1B2C3D4E5F-AC");
    Repo.Save(external, QStringLiteral("jan"));
    TInvoice draft = DraftInvoice(Company, {"0.01"});
    Repo.Save(draft, QStringLiteral("jan"));

    const TInvoiceListItems list = Repo.List({});
    ASSERT_EQ(list.size(), 5);
    // The expected side is read one invoice at a time through FindById and PaidAmount, so an error
    // in the joint reading of the list cannot hide on both sides.
    for (const int id : {full.Id, listed.Id, whole.Id, external.Id, draft.Id}) {
        const TInvoiceListItem* row = Find(list, id);
        ASSERT_NE(row, nullptr) << id;
        TInvoice alone;
        ASSERT_TRUE(Repo.FindById(id, alone));
        EXPECT_EQ(ListColumns(*row), InvoiceColumns(alone, Repo.PaidAmount(id))) << id;
    }
    // The fixture reaches what it is meant to: a difference in these would go unseen above.
    const TInvoiceListItem& f = *Find(list, full.Id);
    EXPECT_TRUE(f.HasKsef && f.KsefOffline && f.KsefOutside && f.ReceiptInvoice);
    EXPECT_EQ(f.BuyerTaxIdCountry, QStringLiteral("DE"));
    EXPECT_EQ(f.ContractorId, k.Id);
    EXPECT_EQ(f.DueDate, EncodeDate(2026, 4, 4));
    EXPECT_EQ(f.Paid, Amount("300.10"));
    EXPECT_EQ(Find(list, listed.Id)->Paid, Amount("70.01"));
    EXPECT_EQ(Find(list, whole.Id)->Outstanding, Currency());
    EXPECT_EQ(Find(list, external.Id)->KsefNumber, external.ExternalKsefNumber);

    // Without the terms: the same rows in the same order, only without the due day.
    TInvoiceListFilter noTerms;
    noTerms.Terms = false;
    const TInvoiceListItems brief = Repo.List(noTerms);
    ASSERT_EQ(brief.size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Takes the full row and clears only the due day. Comparing by index also proves that
        // skipping the terms does not change the order.
        TInvoiceListItem expected = list[i];
        expected.DueDate = 0;
        EXPECT_EQ(ListColumns(brief[i]), ListColumns(expected)) << expected.Id;
    }
}
