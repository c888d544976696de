// What other modules read from the purchase store.

#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

namespace {

// Reads purchases back through the repository's different lookups: filtered lists, key, VAT
// period, ledger document, and number with supplier name. The tests store a few purchases that
// differ in just the property under test and compare the returned ids, so a wrong match shows up
// as well as a missing one. The lookups that fill an out record report a miss by returning false,
// while Load throws.
class PurchaseQueryTest : public PurchaseStoreTest {};

TEST_F(PurchaseQueryTest, ListFiltersByDayStateRejectionAndText)
{
    const TPurchaseInvoice a = Saved(Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 3, 5)));
    TPurchaseInvoice b = Purchase(QStringLiteral("FV 2"), QStringLiteral("5260250274"), EncodeDate(2026, 3, 5));
    b.State = TPurchaseState::pstToCheck;
    b = Saved(b);
    const TPurchaseInvoice c = Saved(Purchase(QStringLiteral("ABC 3"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 9)));
    // b is both a purchase to check and a rejected one, so the state filter below stays empty only
    // because of the rejection flag.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_zakupu SET odrzucona = 1 WHERE id = %1").arg(b.Id));
    // The ids are kept in the order List returns them, so the comparisons check the sorting too.
    const auto ids = [&](TPurchaseListFilter F) {
        QList<int> r;
        for (const TPurchaseInvoice& p : Repo.List(F))
            r.append(p.Id);
        return r;
    };
    TPurchaseListFilter all;
    all.IncludeRejected = true;
    EXPECT_EQ(ids(all), (QList<int>{c.Id, b.Id, a.Id})) << "newest issue first, highest id first within a day";
    TPurchaseListFilter day = all;
    // The same day at both ends still finds a and b, so both limits are included; c, issued on the
    // 9th, falls out.
    day.DateFrom = EncodeDate(2026, 3, 5);
    day.DateTo = EncodeDate(2026, 3, 5);
    EXPECT_EQ(ids(day), (QList<int>{b.Id, a.Id}));
    TPurchaseListFilter toCheck;
    toCheck.StateCode = 1;
    EXPECT_TRUE(ids(toCheck).isEmpty()) << "rejected purchases are left out unless asked for";
    TPurchaseListFilter text = all;
    // The text is trimmed and may match a part of a value: 72518 is the start of c's tax number
    // 7251801126.
    text.Text = QStringLiteral(" 72518 ");
    EXPECT_EQ(ids(text), QList<int>{c.Id});

    TPurchasePayment z;
    z.PurchaseId = a.Id;
    z.PaymentDate = EncodeDate(2026, 3, 6);
    z.Amount = Money("40.10");
    Repo.AddPayment(z, "jan");
    Repo.SaveXml(a.Id, QStringLiteral("<Faktura/>"), QStringLiteral("KSeF"));
    // a comes last because it has the oldest issue date and the lowest id of its day.
    const TPurchaseInvoice listed = Repo.List(all).last();
    EXPECT_EQ(listed.PaidAmount, Money("40.10"));
    EXPECT_TRUE(listed.HasXml);
    // Listed purchases carry the paid sum and the file flag, but neither amounts nor lines. Code
    // that needs those must load the purchase.
    EXPECT_TRUE(listed.Amounts.isEmpty());
    EXPECT_TRUE(listed.Lines.isEmpty());
}

TEST_F(PurchaseQueryTest, OnlyTheCompanysPurchasesAreFound)
{
    const TPurchaseInvoice own = Saved(Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 3, 5)));
    const int other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126"));
    TPurchaseRepository otherRepo(&Db.Connection(), other);
    TPurchaseInvoice found;
    // A purchase of another company is treated like one that does not exist: the find returns
    // false with an empty record, and Load throws.
    EXPECT_FALSE(otherRepo.FindById(own.Id, found));
    EXPECT_EQ(found.Id, 0);
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { otherRepo.Load(own.Id); }),
              QStringLiteral("Faktura zakupu o identyfikatorze %1 nie istnieje.").arg(own.Id));
}

TEST_F(PurchaseQueryTest, VatPeriodStoredOnThePurchaseWinsOverItsDates)
{
    TPurchaseInvoice p = Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 10));
    // Issued in January but entered for March, so January must leave it out and March must return
    // it.
    p.VatYear = 2026;
    p.VatMonth = 3;
    p = Saved(p);
    const TPurchaseInvoice plain = Saved(Purchase(QStringLiteral("FV 2"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 12)));
    const auto ids = [&](int AMonth) {
        QList<int> r;
        for (const TPurchaseInvoice& x : Repo.GetForVatPeriod(2026, AMonth))
            r.append(x.Id);
        return r;
    };
    EXPECT_EQ(ids(1), QList<int>{plain.Id});
    EXPECT_TRUE(ids(2).isEmpty());
    EXPECT_EQ(ids(3), QList<int>{p.Id});
    // GetApproved goes by the purchase's dates, not by the stored VAT period, so p counts in
    // January here although its VAT belongs to March.
    EXPECT_EQ(Repo.GetApproved(EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), false).size(), 2);
    EXPECT_TRUE(Repo.GetApproved(0, EncodeDate(2026, 1, 31), false).isEmpty()) << "a start of 0 matches nothing";
    EXPECT_TRUE(Repo.GetApproved(EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), true).isEmpty());
}

TEST_F(PurchaseQueryTest, LedgerDocumentFindsItsPurchase)
{
    const TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV 12/2026"), QStringLiteral("5260250274"), EncodeDate(2026, 2, 3)));
    TPurchaseInvoice found;
    // Numbers match without regard to case and spaces, and the 20th finds a purchase issued on the
    // 3rd because the day within the month does not matter.
    EXPECT_TRUE(Repo.FindForLedgerDocument(QStringLiteral("fv 12/ 2026"), QString(), QString(), EncodeDate(2026, 2, 20), found));
    EXPECT_EQ(found.Id, p.Id);
    EXPECT_FALSE(Repo.FindForLedgerDocument(QStringLiteral("fv 12/ 2026"), QString(), QString(), 0, found));
    EXPECT_EQ(found.Id, 0) << "the out record is cleared";

    // Two suppliers with the same number: the tax number decides; the same supplier twice: the month does.
    const TPurchaseInvoice other = Saved(Purchase(QStringLiteral("FV12/2026"), QStringLiteral("7251801126"), EncodeDate(2026, 2, 4)));
    // Two purchases now fit and nothing tells them apart, so the lookup reports a miss instead of
    // picking one.
    EXPECT_FALSE(Repo.FindForLedgerDocument(QStringLiteral("FV 12/2026"), QString(), QString(), EncodeDate(2026, 2, 20), found));
    // The country prefix, space and dashes are ignored, which leaves 7251801126.
    EXPECT_TRUE(Repo.FindForLedgerDocument(QStringLiteral("FV 12/2026"), QString(), QStringLiteral("PL 725-180-11-26"), EncodeDate(2026, 2, 20), found));
    EXPECT_EQ(found.Id, other.Id);
    // Number, supplier name and tax number are written differently from those of the February
    // purchase, yet the lookup takes both for the same document number and supplier. The date of
    // 31 March then picks the one issued on 4 March.
    TPurchaseInvoice march = Purchase(QStringLiteral("FV 12/2026 "), QStringLiteral("7251801126"), EncodeDate(2026, 3, 4));
    march.SupplierName = QStringLiteral("Inny Dostawca");
    march.SupplierTaxId = QStringLiteral("PL7251801126");
    march = Saved(march);
    EXPECT_TRUE(Repo.FindForLedgerDocument(QStringLiteral("FV 12/2026"), QString(), QStringLiteral("7251801126"), EncodeDate(2026, 3, 31), found));
    EXPECT_EQ(found.Id, march.Id);
}

TEST_F(PurchaseQueryTest, SupplierNamesMatchWithoutCaseSpacingAndPunctuation)
{
    TPurchaseInvoice p = Purchase(QStringLiteral("R/5"), QString(), EncodeDate(2026, 2, 3));
    p.SupplierName = QStringLiteral("P.H.U. Żółw  Sp. z o.o.");
    p = Saved(p);
    TPurchaseInvoice found;
    // Both names reduce to the same text once dots, case and the double space are ignored, and
    // this includes the Polish letters Ż and ż.
    EXPECT_TRUE(Repo.FindByNumberAndName(QStringLiteral(" R/5"), QStringLiteral("phu żółw sp z oo"), found, 0));
    EXPECT_EQ(found.Id, p.Id);
    // The last argument is the id to leave out, so a purchase being checked does not find itself.
    EXPECT_FALSE(Repo.FindByNumberAndName(QStringLiteral("R/5"), QStringLiteral("phu żółw sp z oo"), found, p.Id));
    // A name made of punctuation alone has nothing left to compare, so it matches no purchase.
    EXPECT_FALSE(Repo.FindByNumberAndName(QStringLiteral("R/5"), QStringLiteral(" .,"), found, 0));
}

TEST_F(PurchaseQueryTest, VatRulesAndRegisterWithoutTheirTables)
{
    const TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 2, 3)));
    // The table rejestr_vat has not been created in this test; the answer must then be false, not
    // an SQL error.
    EXPECT_FALSE(Repo.IsInVatRegister(p.Id));
    TPurchasePayment refund;
    refund.PurchaseId = p.Id;
    refund.PaymentDate = EncodeDate(2026, 2, 4);
    refund.Amount = Money("-5.00");
    Repo.AddPayment(refund, "jan");
    TPurchasePayment paid = refund;
    paid.PaymentDate = EncodeDate(2026, 2, 10);
    paid.Amount = Money("50.00");
    Repo.AddPayment(paid, "jan");
    // The refund of 4 February is earlier but negative, so the first payment is the 50.00 of 10
    // February.
    EXPECT_EQ(Repo.VatRules(p).FirstPaymentDate, EncodeDate(2026, 2, 10)) << "refunds do not count";
    TPurchaseInvoice fresh = p;
    // An id of 0 marks a purchase not stored yet; it has no payments to look up, so the date stays
    // 0.
    fresh.Id = 0;
    EXPECT_EQ(Repo.VatRules(fresh).FirstPaymentDate, 0);
}

} // namespace
