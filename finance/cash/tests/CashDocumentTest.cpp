/*
 * Tests how the store saves, numbers, lists and deletes cash documents, and how their settlements
 * become payments on sales and purchase invoices. Most tests build a document with Doc and
 * Settles, save it, and then compare the objects, the raw table counts and the exact refusal
 * messages. A save or delete covers the number counter, the document, its settlements and the
 * invoice payments as one unit, so many checks after a refusal look for rows left behind. Later
 * tests cover the user rights and the hooks called around invoice payments.
 */
#include "finance/cash/tests/CashTestSupport.h"

#include "db/testing/RightsProbe.h"
#include "platform/rtl/Format.h"

namespace {

class CashDocumentTest : public CashBookTest {
protected:
    // Opened a year earlier than the desk of the form tests, so that documents can be dated on
    // both sides of a year's end. The opening 500 is the cash that the balance checks start from.
    TCashDesk Desk = SavedDesk(Day(2024, 1, 1), "500");

    // Counts the payments of sales invoices in the whole database, with no filter by invoice or
    // document. Purchase payments are kept elsewhere and are checked through Purchases().
    qint64 Payments() { return Value(QStringLiteral("SELECT COUNT(*) FROM faktura_wplata")); }
    // Reads the last number given out for one desk, one kind of document and one numbering period.
    // A yearly period has the key year * 100, such as 202400, and a monthly one adds the month, as
    // in 202503.
    qint64 Counter(int AKind, int AKey)
    {
        return Value(QStringLiteral("SELECT ostatni_numer FROM kasa_licznik WHERE id_kasa = %1 AND rodzaj = %2 AND klucz = %3")
                         .arg(Desk.Id)
                         .arg(AKind)
                         .arg(AKey));
    }
};

TEST_F(CashDocumentTest, NumbersFollowTheDeskAndItsPeriods)
{
    const TCashDocument a = Saved(Desk, cdkReceipt, Day(2024, 12, 30), "10");
    TCashDocument last = Saved(Desk, cdkReceipt, Day(2024, 12, 31), "10");
    // Receipts and payments are counted separately, so the first KW gets number 1 although two KP
    // documents exist by now.
    const TCashDocument kw = Saved(Desk, cdkPayment, Day(2024, 12, 31), "5");
    EXPECT_EQ(a.Number, QStringLiteral("KP/KG/1/2024"));
    EXPECT_EQ(last.Number, QStringLiteral("KP/KG/2/2024"));
    EXPECT_EQ(kw.Number, QStringLiteral("KW/KG/1/2024"));
    EXPECT_EQ(last.NumberingKey, 202400);
    EXPECT_EQ(last.Version, 1);

    // Into the next year: number 1 of 2025, and the old year's counter goes back by one.
    TCashDocument stale = last;
    last.Date = Day(2025, 1, 2);
    Store.SaveDocument(last, QStringLiteral("jan"));
    stale.Title = QStringLiteral("z nieaktualnej kopii");
    // The message carries the new number, KP/KG/1/2025, although the copy still says 2024: it is
    // read from the stored document and tells the user what to load again.
    EXPECT_EQ(MessageOf<ECashDeskConflict>([&] { Store.SaveDocument(stale, QStringLiteral("jan")); }),
              QStringLiteral("Dowód KP/KG/1/2025 zmienił inny użytkownik - wczytaj go ponownie."));
    EXPECT_EQ(MessageOf<ECashDeskConflict>([&] { Store.DeleteDocument(stale.Id, stale.Version); }),
              QStringLiteral("Dowód KP/KG/1/2025 zmienił inny użytkownik - wczytaj go ponownie."));
    EXPECT_EQ(last.Number, QStringLiteral("KP/KG/1/2025"));
    EXPECT_EQ(last.Version, 2);
    EXPECT_EQ(Counter(1, 202400), 1);
    // The move gave number 2 of 2024 back, so the counter stands at 1 and the next receipt of that
    // year takes 2 again instead of leaving a gap.
    EXPECT_EQ(Saved(Desk, cdkReceipt, Day(2024, 12, 31), "1").Number, QStringLiteral("KP/KG/2/2024"));

    // Within the year the printed number stays.
    last.Date = Day(2025, 3, 20);
    Store.SaveDocument(last, QStringLiteral("jan"));
    EXPECT_EQ(last.Number, QStringLiteral("KP/KG/1/2025"));

    // Deleting the last number gives it back; an earlier one leaves a gap.
    const TCashDocument second = Saved(Desk, cdkReceipt, Day(2025, 3, 21), "1");
    EXPECT_EQ(second.Number, QStringLiteral("KP/KG/2/2025"));
    Store.DeleteDocument(second.Id, second.Version);
    EXPECT_EQ(Saved(Desk, cdkReceipt, Day(2025, 3, 22), "1").Number, QStringLiteral("KP/KG/2/2025"));
    // Version 0 skips the check for changes by others: stored versions start at 1, so 0 could
    // never match, and yet the delete succeeds.
    Store.DeleteDocument(last.Id, 0);
    // Number 1 was deleted while number 2 is still in use. The counter must not go back in that
    // case, or the next receipt would repeat the 2, so the result is 3.
    EXPECT_EQ(Saved(Desk, cdkReceipt, Day(2025, 3, 22), "1").Number, QStringLiteral("KP/KG/3/2025"));

    // Counters lost: numbering goes on after the highest stored number.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM kasa_licznik"));
    EXPECT_EQ(Saved(Desk, cdkReceipt, Day(2025, 4, 1), "1").Number, QStringLiteral("KP/KG/4/2025"));
    EXPECT_EQ(Saved(Desk, cdkPayment, Day(2025, 4, 1), "1").Number, QStringLiteral("KW/KG/1/2025"));
}

TEST_F(CashDocumentTest, MonthlyNumberingRestartsEveryMonth)
{
    TCashDesk monthly = TCashDesk::NewDesk(Company, Day(2025, 1, 1));
    monthly.Symbol = QStringLiteral("KM");
    monthly.NumberingPeriod = cnpMonth;
    // The month is part of the pattern because numbering restarts each month; without it, March
    // and April would both produce the same text for number 1.
    monthly.ReceiptPattern = QStringLiteral("KP/{NR}/{MM}/{RRRR}");
    monthly.PaymentPattern = QStringLiteral("KW/{NR}/{MM}/{RRRR}");
    monthly.OpeningBalance = Zl("100");
    Store.SaveDesk(monthly, QStringLiteral("jan"));
    TCashDocument m1 = Saved(monthly, cdkReceipt, Day(2025, 3, 3), "1");
    EXPECT_EQ(Saved(monthly, cdkReceipt, Day(2025, 3, 4), "1").Number, QStringLiteral("KP/2/03/2025"));
    EXPECT_EQ(Saved(monthly, cdkReceipt, Day(2025, 4, 1), "1").Number, QStringLiteral("KP/1/04/2025"));
    // A new date inside the same month keeps both the number and the key. Number 2 of March was
    // given out in between, so a fresh number here would have been 3.
    m1.Date = Day(2025, 3, 20);
    Store.SaveDocument(m1, QStringLiteral("jan"));
    EXPECT_EQ(m1.Number, QStringLiteral("KP/1/03/2025"));
    EXPECT_EQ(m1.NumberingKey, 202503);
}

TEST_F(CashDocumentTest, TheDeskNeverEndsADayBelowZero)
{
    // The desk holds 500, so paying out 600 would end the day at -100, the sum named in the
    // message.
    TCashDocument kw = Doc(Desk, cdkPayment, Day(2025, 3, 5), "600");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDocument(kw, QStringLiteral("jan")); }),
              QStringLiteral("Stan kasy KG - Kasa główna na koniec dnia 05.03.2025 byłby ujemny (-100,00 PLN) - wypłaty przekraczają gotówkę w "
                             "kasie."));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_dokument")), 0);
    // The counter row is rolled back with the document. A number used up by a refused save would
    // leave a gap in the series.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_licznik")), 0);

    // A payment and a receipt of one day that leave the day covered are accepted in either order.
    TCashDocument kp = Doc(Desk, cdkReceipt, Day(2025, 3, 5), "100");
    Store.SaveDocument(kp, QStringLiteral("jan"));
    // The same object that was refused above is saved again unchanged: 500 + 100 - 600 = 0, and a
    // day that ends at exactly zero is allowed.
    Store.SaveDocument(kw, QStringLiteral("jan"));
    EXPECT_EQ(Store.BalanceAt(Desk.Id, Day(2025, 3, 5)), Currency());
    // The balance before a day leaves out all of that day's documents, so it is still the opening
    // 500.
    EXPECT_EQ(Store.BalanceBefore(Desk.Id, Day(2025, 3, 5)), Zl("500"));
    const TCashDocument first = Saved(Desk, cdkReceipt, Day(2025, 3, 6), "30");
    Saved(Desk, cdkPayment, Day(2025, 3, 6), "30");
    Saved(Desk, cdkReceipt, Day(2025, 3, 6), "30");
    // The day started at 0 with 30 in, 30 out and 30 in. Without the first receipt the running
    // balance dips to -30 in the middle, which is accepted because the rule looks at the end of
    // the day.
    Store.DeleteDocument(first.Id, 0); // the payment now comes first in its day, which still ends at zero
    EXPECT_EQ(Store.BalanceAt(Desk.Id, Day(2025, 3, 6)), Currency());

    // A later payment needs a receipt: lowering or deleting it names the later day.
    TCashDocument later = Saved(Desk, cdkReceipt, Day(2025, 3, 10), "200");
    const TCashDocument payout = Saved(Desk, cdkPayment, Day(2025, 3, 12), "150");
    // The receipt of the 10th covers the payout of the 12th. With 100 instead of 200 the later day
    // ends at 100 - 150 = -50, so a change has to be checked against the following days as well as
    // its own.
    later.Amount = Zl("100");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDocument(later, QStringLiteral("jan")); }),
              QStringLiteral("Stan kasy KG - Kasa główna na koniec dnia 12.03.2025 byłby ujemny (-50,00 PLN) - wypłaty przekraczają gotówkę w "
                             "kasie."));
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.DeleteDocument(later.Id, 0); }),
              QStringLiteral("Stan kasy KG - Kasa główna na koniec dnia 12.03.2025 byłby ujemny (-150,00 PLN) - wypłaty przekraczają gotówkę w "
                             "kasie."));
    // Read back from the store, because the local object still holds the refused 100.
    EXPECT_EQ(Store.LoadDocument(later.Id).Amount, Zl("200"));
    EXPECT_EQ(Store.BalanceAt(Desk.Id, Day(2025, 3, 31)), Zl("50"));
    // The third payment saved on this desk in 2025; the refused first attempt took no number.
    EXPECT_EQ(payout.Number, QStringLiteral("KW/KG/3/2025"));
}

TEST_F(CashDocumentTest, ASalesInvoiceIsPaidAndUnpaidWithTheDocument)
{
    // 203.25 plus 23% tax is 249.9975, which rounds to the 250,00 used in the sums below.
    const TInvoice invoice = Issued("203.25", Day(2025, 3, 1)); // 250,00 due
    ASSERT_EQ(invoice.AmountDue, Zl("250"));
    TCashDocument kp = Doc(Desk, cdkReceipt, Day(2025, 3, 5), "100", ccReceivable);
    kp.Settlements << Settles(cskSale, invoice.Id, "100");
    // The returned text is the message of the hook for changed payments. No hook is set here, so
    // it is empty.
    EXPECT_EQ(Store.SaveDocument(kp, QStringLiteral("jan")), QString());
    EXPECT_EQ(kp.Number, QStringLiteral("KP/KG/1/2025"));
    ASSERT_EQ(kp.Settlements.size(), 1);
    EXPECT_EQ(kp.Settlements[0].InvoiceNumber, invoice.Number);
    // The save writes the invoice's number and the id of the new payment back into the caller's
    // settlement, which ties the payment to this document for later edits and for deletion.
    EXPECT_GT(kp.Settlements[0].PaymentId, 0);
    TInvoiceReceivedPayments paid = Store.Invoices().GetPayments(invoice.Id);
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0].Amount, Zl("100"));
    EXPECT_EQ(paid[0].Form, TPaymentForm::pfCash);
    EXPECT_EQ(paid[0].Description, QStringLiteral("Kasa: KP KP/KG/1/2025"));
    EXPECT_EQ(paid[0].PaymentDate, Day(2025, 3, 5));

    // Offered again while edited: what this document paid counts as still open for it.
    const TCashOpenInvoices open = Store.OpenInvoices(kp);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].Paid, Currency());
    EXPECT_EQ(open[0].Available, Zl("250"));

    // Saving again replaces the payment instead of adding a second one. One row of 150 remains;
    // two rows of 100 and 150 would add up to the whole 250 and mark the invoice as paid.
    kp.Amount = Zl("150");
    kp.Settlements[0].Amount = Zl("150");
    Store.SaveDocument(kp, QStringLiteral("jan"));
    paid = Store.Invoices().GetPayments(invoice.Id);
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0].Amount, Zl("150"));
    EXPECT_EQ(Payments(), 1);

    // More than remains is refused, and the save rolls back whole.
    TCashDocument more = Doc(Desk, cdkReceipt, Day(2025, 3, 6), "120", ccReceivable);
    more.Settlements << Settles(cskSale, invoice.Id, "120");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDocument(more, QStringLiteral("jan")); }),
              Format(QStringLiteral("Kwota rozliczenia faktury %s (120,00 PLN) jest większa niż pozostało do zapłaty (100,00 PLN)."), invoice.Number));
    EXPECT_EQ(Payments(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_dokument")), 1);

    // A refund to the buyer: only up to what was overpaid.
    TCashDocument refund = Doc(Desk, cdkPayment, Day(2025, 3, 7), "10", ccReceivable);
    refund.Settlements << Settles(cskSale, invoice.Id, "10");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDocument(refund, QStringLiteral("jan")); }),
              Format(QStringLiteral("Kwota rozliczenia faktury %s (10,00 PLN) jest większa niż kwota do zwrotu (0,00 PLN)."), invoice.Number));

    // The version in kp is current because each save updated the object. Deleting takes the
    // payment and the settlement row along, so the invoice is wholly open again.
    Store.DeleteDocument(kp.Id, kp.Version);
    EXPECT_EQ(Payments(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_dokument_rozliczenie")), 0);
}

TEST_F(CashDocumentTest, RefundsAndPurchasesAndWhatCannotBeSettled)
{
    const TInvoice invoice = Issued("100.00", Day(2025, 3, 1)); // 123,00 due
    TInvoiceReceivedPayment over;
    over.InvoiceId = invoice.Id;
    over.PaymentDate = Day(2025, 3, 2);
    // 150 against 123 due leaves 27 overpaid, which is exactly what the refund below may return.
    over.Amount = Zl("150");
    over.Form = TPaymentForm::pfTransfer;
    Store.Invoices().RegisterPayment(over, QStringLiteral("jan"));
    TCashDocument refund = Doc(Desk, cdkPayment, Day(2025, 3, 7), "27", ccReceivable);
    refund.Settlements << Settles(cskSale, invoice.Id, "27");
    Store.SaveDocument(refund, QStringLiteral("jan"));
    EXPECT_EQ(Store.Invoices().PaidAmount(invoice.Id), Zl("123"));
    // A refund is stored as a payment with a negative amount, so the paid sum goes down by plain
    // addition: 150 - 27 = 123.
    EXPECT_EQ(Store.Invoices().GetPayments(invoice.Id).last().Amount, Zl("-27"));

    const TPurchaseInvoice purchase = SavedPurchase(QStringLiteral("FZ/1/2025"), "100.00", "23.00");
    TCashDocument kw = Doc(Desk, cdkPayment, Day(2025, 3, 8), "50", ccPayable);
    kw.Settlements << Settles(cskPurchase, purchase.Id, "50");
    Store.SaveDocument(kw, QStringLiteral("jan"));
    QList<TPurchasePayment> paid = Store.Purchases().GetPayments(purchase.Id);
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0].Amount, Zl("50"));
    EXPECT_EQ(paid[0].PaymentForm, TPaymentForm::pfCash);
    EXPECT_EQ(paid[0].Notes, QStringLiteral("Kasa: KW ") + kw.Number);
    // This document is never saved; it only tells OpenInvoices the desk, direction and category to
    // search for. The payment of 50 belongs to another document, so 123 - 50 = 73 is open.
    const TCashOpenInvoices open = Store.OpenInvoices(Doc(Desk, cdkPayment, Day(2025, 3, 9), "1", ccPayable));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].Available, Zl("73"));
    Store.DeleteDocument(kw.Id, 0);
    EXPECT_TRUE(Store.Purchases().GetPayments(purchase.Id).isEmpty());

    TCashDesk euroDesk = SavedDesk(Day(2025, 1, 1), "100", crpMonth, QStringLiteral("KE"));
    // The desk's currency must equal the invoice's, as no conversion is made when settling. The
    // same purchase that was settled from the PLN desk is refused here.
    euroDesk.CurrencyCode = QStringLiteral("EUR");
    Store.SaveDesk(euroDesk, QStringLiteral("jan"));
    TCashDocument inEuro = Doc(euroDesk, cdkPayment, Day(2025, 3, 8), "5", ccPayable);
    inEuro.Settlements << Settles(cskPurchase, purchase.Id, "5");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDocument(inEuro, QStringLiteral("jan")); }),
              QStringLiteral("Faktura FZ/1/2025 jest w walucie PLN, a kasa w EUR."));

    // Saved but not issued, which is why the settlement is refused: a draft can be stored, but a
    // cash document cannot pay it.
    TInvoice draft = DraftInvoice(Company, {"10.00"});
    Store.Invoices().Save(draft, QStringLiteral("jan"));
    TCashDocument onDraft = Doc(Desk, cdkReceipt, Day(2025, 3, 8), "5", ccReceivable);
    onDraft.Settlements << Settles(cskSale, draft.Id, "5");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDocument(onDraft, QStringLiteral("jan")); }),
              Format(QStringLiteral("Faktura %s nie jest wystawiona - dowodem kasowym można rozliczyć tylko fakturę wystawioną."), draft.Number));
    // The refund alone is left: the purchase payment was deleted and the two later documents were
    // refused.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_dokument")), 1);
}

TEST_F(CashDocumentTest, TheInvoiceStoreRefusalAndTheHooksStopOrTellTheSave)
{
    const TInvoice invoice = Issued("203.25", Day(2025, 3, 1));
    TCashDocument kp = Doc(Desk, cdkReceipt, Day(2025, 3, 5), "100", ccReceivable);
    kp.Settlements << Settles(cskSale, invoice.Id, "100");

    // Without the cash desk's add right the save is refused before anything is written, the invoice's
    // rights notwithstanding.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("CASH:podglad"), QStringLiteral("INVOICES:edycja")}));
    EXPECT_EQ(MessageOf<Exception>([&] { Store.SaveDocument(kp, QStringLiteral("ola")); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_dokument")), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_licznik")), 0);
    // The session user is shared state, so it has to be put back before the following steps, which
    // need the full rights again.
    SetSessionUser(SignIn.User);

    // A non-empty text from this check refuses the payment and becomes the message of the error;
    // an empty one lets it pass. The document settles 100, which is above the 90 set here.
    Store.SetSalePaymentCheck([](const TInvoiceReceivedPayment& P) {
        return P.Amount > Zl("90") ? QStringLiteral("Faktura rozliczona metodą kasową - zapłata powyżej 90,00 zł wymaga zgody.") : QString();
    });
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDocument(kp, QStringLiteral("jan")); }),
              QStringLiteral("Faktura rozliczona metodą kasową - zapłata powyżej 90,00 zł wymaga zgody."));
    EXPECT_EQ(Payments(), 0);

    // An empty function removes the check, so the same document can now be saved.
    Store.SetSalePaymentCheck({});
    int calls = 0;
    // Called once for the save and once for the delete. The first call returns a text, which
    // SaveDocument hands to its caller; the second throws, to show how a failure in the hook is
    // treated.
    Store.SetOnSalePaymentsChanged([&](int AId) -> QString {
        ++calls;
        if (calls == 2)
            throw ECashDeskError(QStringLiteral("Nie przeliczono rejestru VAT."));
        return Format(QStringLiteral("Zmieniono zapłaty faktury %d."), AId);
    });
    EXPECT_EQ(Store.SaveDocument(kp, QStringLiteral("jan")), Format(QStringLiteral("Zmieniono zapłaty faktury %d."), invoice.Id));
    // The exception from the hook does not reach the caller. Its message is returned as the result
    // and the delete still takes effect, as the payment count of 0 shows.
    EXPECT_EQ(Store.DeleteDocument(kp.Id, kp.Version), QStringLiteral("Nie przeliczono rejestru VAT."));
    EXPECT_EQ(Payments(), 0);
}

TEST_F(CashDocumentTest, ACashierWithTheCashRightsAloneSettlesInvoicesAndPurchases)
{
    const TInvoice invoice = Issued("203.25", Day(2025, 3, 1)); // 250,00 due
    const TPurchaseInvoice purchase = SavedPurchase(QStringLiteral("FZ/1/2025"), "100.00", "23.00");
    // Sums up the database as documents/sales payments/purchase payments, so that one comparison
    // covers what a cash document may write.
    const auto state = [&] {
        return QString::number(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_dokument"))) + u'/' + QString::number(Payments()) + u'/'
               + QString::number(Store.Purchases().GetPayments(purchase.Id).size());
    };
    TCashDocument kp = Doc(Desk, cdkReceipt, Day(2025, 3, 5), "100", ccReceivable);
    kp.Settlements << Settles(cskSale, invoice.Id, "100");
    // The expected refusal is the one for the right to add, with the state text as the measure
    // that no table was touched.
    ExpectRefusedWithNothingWritten(QStringLiteral("CASH"), "SaveDocument", [&] { Store.SaveDocument(kp, QStringLiteral("ola")); }, state,
                                    NoPermissionMessage(upAdd));

    // Every right of the cash desk and none of the invoices or the purchases.
    SetSessionUser(std::make_shared<TFixedSessionUser>(
        QStringLiteral("ola"), GrantedRights(QStringLiteral("CASH"), {upView, upAdd, upEdit, upDelete, upPrint})));
    Store.SaveDocument(kp, QStringLiteral("ola"));
    EXPECT_EQ(Store.Invoices().PaidAmount(invoice.Id), Zl("100"));
    // Changing a settled document removes and writes invoice payments, so it is the edit that
    // would fail first if the store asked for invoice rights at that point.
    kp.Amount = Zl("150");
    kp.Settlements[0].Amount = Zl("150");
    Store.SaveDocument(kp, QStringLiteral("ola"));
    EXPECT_EQ(Store.Invoices().PaidAmount(invoice.Id), Zl("150")) << "the payment replaced with the document";
    TCashDocument kw = Doc(Desk, cdkPayment, Day(2025, 3, 8), "50", ccPayable);
    kw.Settlements << Settles(cskPurchase, purchase.Id, "50");
    Store.SaveDocument(kw, QStringLiteral("ola"));
    ASSERT_EQ(Store.Purchases().GetPayments(purchase.Id).size(), 1);
    // Two documents, one sales payment in spite of the second save of kp, and one purchase
    // payment.
    EXPECT_EQ(state(), u"2/1/1");

    // The grant is the document's: the cashier registers no payment on an invoice himself.
    TInvoiceReceivedPayment own;
    own.InvoiceId = invoice.Id;
    own.PaymentDate = Day(2025, 3, 9);
    own.Amount = Zl("1");
    // The same user is refused when calling the invoice store directly. The permission must end
    // with the cash document's own save and not stay open for the session.
    EXPECT_EQ(MessageOf<Exception>([&] { Store.Invoices().RegisterPayment(own, QStringLiteral("ola")); }), NoPermissionMessage(upEdit));

    // What the settled invoice's payments cause (the VAT register's recalculation) runs in the document's
    // transaction, where it can check the write it belongs to.
    QStringList seen;
    // Records the invoice id together with whether a transaction is open at the moment of the
    // call, since the order of the hook and the commit cannot be seen from the results alone.
    Store.SetOnSalePaymentsChanged([&](int AId) -> QString {
        seen << QString::number(AId) + (Db.Connection().InTransaction() ? QStringLiteral(" w transakcji") : QStringLiteral(" po zapisie"));
        return {};
    });
    Store.DeleteDocument(kw.Id, 0);
    Store.DeleteDocument(kp.Id, 0);
    EXPECT_EQ(state(), u"0/0/0");
    // Two documents were deleted but there is one entry: the hook concerns sales invoices, so
    // removing the purchase payment does not call it.
    EXPECT_EQ(seen, QStringList{QString::number(invoice.Id) + QStringLiteral(" w transakcji")});
}

TEST_F(CashDocumentTest, DocumentListsByDeskDayAndKind)
{
    TCashDesk other = SavedDesk(Day(2025, 1, 1), "100", crpMonth, QStringLiteral("K2"));
    // The payment is saved before the receipt of the same day on purpose, so the lists below
    // cannot pass by merely following the order of saving.
    Saved(Desk, cdkPayment, Day(2025, 3, 5), "5");
    Saved(Desk, cdkReceipt, Day(2025, 3, 5), "5");
    Saved(other, cdkReceipt, Day(2025, 3, 1), "1");
    Saved(Desk, cdkReceipt, Day(2025, 3, 6), "5");
    auto numbers = [&](const TCashDocumentFilter& F) {
        QStringList list;
        for (const TCashDocument& d : Store.GetDocuments(F, false))
            list << d.Number;
        return list.join(u' ');
    };
    // An empty filter covers all desks. The order is by date first, which puts K2 of 1 March in
    // front, and within a day receipts come before payments.
    EXPECT_EQ(numbers(TCashDocumentFilter()), QStringLiteral("KP/K2/1/2025 KP/KG/1/2025 KW/KG/1/2025 KP/KG/2/2025"));
    TCashDocumentFilter f = TCashDocumentFilter::Create(Desk.Id, 0, Day(2025, 3, 5));
    EXPECT_EQ(numbers(f), QStringLiteral("KP/KG/1/2025 KW/KG/1/2025"));
    f.Kinds = {cdkPayment};
    EXPECT_EQ(numbers(f), QStringLiteral("KW/KG/1/2025"));
    // Naming both kinds gives the same list as naming none, and their order in the filter does not
    // change the order of the result.
    f.Kinds = {cdkPayment, cdkReceipt};
    EXPECT_EQ(numbers(f), QStringLiteral("KP/KG/1/2025 KW/KG/1/2025"));
    // Both ends of the period belong to it, so equal dates select a single day. The desk's symbol
    // and name come with each document, which a list over several desks needs.
    const TCashDocuments period = Store.GetPeriodDocuments(Day(2025, 3, 6), Day(2025, 3, 6));
    ASSERT_EQ(period.size(), 1);
    EXPECT_EQ(period[0].DeskSymbol, QStringLiteral("KG"));
    EXPECT_EQ(period[0].DeskName, QStringLiteral("Kasa główna"));
    EXPECT_FALSE(period[0].Closed);
}

} // namespace
