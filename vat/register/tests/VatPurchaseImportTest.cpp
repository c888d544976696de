/*
 * Checks how purchase invoices become entries of the VAT register, month by month. Tests save
 * invoices and payments through the purchase repository, run an import for a month on the same
 * database, and read the entries back by invoice id, kind and month. An import brings the month in
 * line with the invoices: it adds, updates and also removes entries that no longer belong there.
 * Covered as well are deduction by payment, acquisitions that need a purchase and a sales entry,
 * locked months, and a database without purchase tables.
 */
#include "VatRegisterFixture.h"

#include "platform/testing/MessageOf.h"
#include "purchases/storage/uPurchaseRepository.h"

namespace {

// The register and the purchases share one connection and one company, so an import sees what a
// test has just saved.
class VatPurchaseImportTest : public VatRegisterFixture {
protected:
    VatPurchaseImportTest()
    {
        Reg.CreateSchema();
        Purchases.CreateSchema();
    }

    // An approved domestic purchase received on its issue day, at one rate.
    TPurchaseInvoice Purchase(const char* ANumber, TDateTime AIssue, const char* ANet = "1000.00", const char* AVat = "230.00",
                              const char* ARate = "23")
    {
        TPurchaseInvoice p = NewPurchaseInvoice(Company, AIssue);
        p.State = TPurchaseState::pstApproved;
        p.Number = QString::fromLatin1(ANumber);
        p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
        p.SupplierCountry = QStringLiteral("PL");
        p.SupplierTaxId = QStringLiteral("5265877635");
        p.IssueDate = p.PurchaseDate = p.ReceiptDate = AIssue;
        p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        // The amounts by rate are given directly; the invoice needs no lines, which are emptied
        // next.
        p.Amounts = {MakePurchaseAmount(QString::fromLatin1(ARate), Money(ANet), Money(AVat), false)};
        p.Lines.clear();
        return p;
    }

    // The invoice is taken by value, so the id assigned on saving is in the returned number and
    // not in the caller's object. A test that wants to change a stored invoice loads it again
    // first; saving the old object would still carry no id.
    int Saved(TPurchaseInvoice AInvoice)
    {
        Purchases.Save(AInvoice, QStringLiteral("admin"));
        return AInvoice.Id;
    }

    void Pay(int APurchaseId, TDateTime ADay, const char* AAmount)
    {
        TPurchasePayment p;
        p.PurchaseId = APurchaseId;
        p.PaymentDate = ADay;
        p.Amount = Money(AAmount);
        Purchases.AddPayment(p, QStringLiteral("admin"));
    }

    // The stored entry of a document and kind in a month; Id 0 when there is none.
    TVatRegisterEntry EntryOf(int APurchaseId, int AMonth, TVatRegisterKind AKind = TVatRegisterKind::vrkPurchase)
    {
        // The year is fixed at 2026. When nothing is found the entry keeps Id 0, which tests use
        // as the sign of absence.
        TVatRegisterEntry e;
        Reg.FindPurchaseEntry(APurchaseId, AKind, 2026, AMonth, e);
        return e;
    }

    // Built from Db and Company, which belong to the base class and so exist before this member.
    TPurchaseRepository Purchases{&Db.Connection(), Company};
};

} // namespace

TEST_F(VatPurchaseImportTest, AnEntryFollowsItsDeductionPeriodFromMonthToMonth)
{
    TPurchaseInvoice p = Purchase("Z/1/2026", EncodeDate(2026, 3, 10));
    const int id = Saved(p);

    // The last argument says whether the buyer settles by the cash method; false means ordinary
    // invoices are deducted in full in their month.
    TVatRegisterImportResult march = Reg.ImportPurchaseInvoices(Company, 2026, 3, false);
    EXPECT_EQ(march.Added, 1);
    TVatRegisterEntry e = EntryOf(id, 3);
    ASSERT_NE(e.Id, 0);
    EXPECT_EQ(e.Source, TVatRegisterSource::vrsPurchaseInvoice);
    EXPECT_EQ(e.DocumentNumber, QStringLiteral("Z/1/2026"));
    EXPECT_EQ(e.CounterpartyName, QStringLiteral("Dostawca sp. z o.o."));
    EXPECT_EQ(e.ReceiptDate, EncodeDate(2026, 3, 10));
    // Field jf42 takes the net amount and jf43 the VAT of a domestic purchase.
    EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf42), Money("1000.00"));
    EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf43), Money("230.00"));

    // A note typed by the user survives the next import.
    e.Notes = QStringLiteral("sprawdzone");
    Reg.Save(e);
    // The second import finds the existing entry and updates it; it rewrites what comes from the
    // invoice and keeps the user's note.
    march = Reg.ImportPurchaseInvoices(Company, 2026, 3, false);
    EXPECT_EQ(march.Updated, 1);
    EXPECT_EQ(EntryOf(id, 3).Notes, QStringLiteral("sprawdzone"));

    p = Purchases.Load(id);
    // Year and month set on the invoice override the period that followed from its dates, so the
    // deduction moves from March to April.
    p.VatYear = 2026;
    p.VatMonth = 4;
    Saved(p);
    // Importing March again is what removes the outdated entry; saving the invoice alone did not
    // touch the register. April gets its entry only from an import of its own.
    march = Reg.ImportPurchaseInvoices(Company, 2026, 3, false);
    EXPECT_EQ(march.Removed, 1);
    EXPECT_EQ(march.Added + march.Updated, 0);
    EXPECT_EQ(EntryOf(id, 3).Id, 0);
    EXPECT_EQ(Reg.ImportPurchaseInvoices(Company, 2026, 4, false).Added, 1);
    EXPECT_EQ(EntryOf(id, 4).Amounts.GetValue(TJpkField::jf43), Money("230.00"));
}

TEST_F(VatPurchaseImportTest, CashMethodInvoicesAreDeductedAsTheyArePaid)
{
    // MK: 1,230.00 gross deducted in May, paid half in May and half in June.
    TPurchaseInvoice mk = Purchase("MK/1", EncodeDate(2026, 5, 4));
    mk.Document = TJpkPurchaseDocument::jpdCashMethod;
    const int mkId = Saved(mk);
    Pay(mkId, EncodeDate(2026, 5, 20), "615.00");
    Pay(mkId, EncodeDate(2026, 6, 10), "615.00");
    // Paid before its deduction month: the payment counts in May, not in April.
    TPurchaseInvoice early = Purchase("MK/2", EncodeDate(2026, 4, 28), "100.00", "23.00");
    early.Document = TJpkPurchaseDocument::jpdCashMethod;
    // Receipt on 2 May puts the deduction in May although the invoice and its payment are from
    // April.
    early.ReceiptDate = EncodeDate(2026, 5, 2);
    const int earlyId = Saved(early);
    Pay(earlyId, EncodeDate(2026, 4, 29), "123.00");
    // An ordinary invoice of the same supplier is deducted in full in its month.
    const int plainId = Saved(Purchase("FV/9", EncodeDate(2026, 5, 6)));
    // A paid MK invoice marked rejected (as rows written before the store refused that for approved ones) gives nothing.
    TPurchaseInvoice rejected = Purchase("MK/3", EncodeDate(2026, 5, 5));
    rejected.Document = TJpkPurchaseDocument::jpdCashMethod;
    const int rejectedId = Saved(rejected);
    Pay(rejectedId, EncodeDate(2026, 5, 21), "1230.00");
    // The flag is written straight to the table because the store refuses to set it on an approved
    // invoice.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_zakupu SET odrzucona = 1 WHERE id = %1").arg(rejectedId));

    // The only payment in April belongs to MK/2, which may not be deducted before May.
    EXPECT_EQ(Reg.ImportPurchaseInvoices(Company, 2026, 4, false).Added, 0);
    // The three are the paid half of MK/1, MK/2 with its earlier payment, and the ordinary FV/9 in
    // full. June then adds only the second half of MK/1.
    EXPECT_EQ(Reg.ImportPurchaseInvoices(Company, 2026, 5, false).Added, 3);
    EXPECT_EQ(Reg.ImportPurchaseInvoices(Company, 2026, 6, false).Added, 1);
    // Each payment of 615.00 is half of 1,230.00, so each month gets half of net and VAT: 500.00
    // of 1,000.00 and 115.00 of 230.00.
    for (int month : {5, 6}) {
        const TVatRegisterEntry e = EntryOf(mkId, month);
        EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf42), Money("500.00")) << month;
        EXPECT_EQ(e.Amounts.GetValue(TJpkField::jf43), Money("115.00")) << month;
        EXPECT_EQ(e.PurchaseDocument, TJpkPurchaseDocument::jpdCashMethod) << month;
    }
    EXPECT_EQ(EntryOf(earlyId, 5).Amounts.GetValue(TJpkField::jf43), Money("23.00"));
    EXPECT_EQ(EntryOf(plainId, 5).Amounts.GetValue(TJpkField::jf43), Money("230.00"));
    EXPECT_EQ(EntryOf(plainId, 6).Id, 0);
    EXPECT_EQ(EntryOf(rejectedId, 5).Id, 0);

    // A buyer under the cash method deducts the ordinary invoice only as it is paid.
    Pay(plainId, EncodeDate(2026, 6, 1), "123.00");
    // With the buyer's cash method on, FV/9 has no payment by the end of May, so the entry made by
    // the earlier import is removed.
    const TVatRegisterImportResult may = Reg.ImportPurchaseInvoices(Company, 2026, 5, true);
    EXPECT_EQ(may.Removed, 1);
    EXPECT_EQ(EntryOf(plainId, 5).Id, 0);
    Reg.ImportPurchaseInvoices(Company, 2026, 6, true);
    // The payment of 123.00 is a tenth of the 1,230.00 gross, which gives a tenth of the VAT:
    // 23.00 of 230.00.
    EXPECT_EQ(EntryOf(plainId, 6).Amounts.GetValue(TJpkField::jf43), Money("23.00"));
}

TEST_F(VatPurchaseImportTest, ExemptPurchaseIsSkippedAndIntraEuAcquisitionGivesBothSides)
{
    // A "zw" purchase has no VAT to deduct, so it should appear in Skipped with a reason and leave
    // no row.
    const int zwId = Saved(Purchase("ZW/1", EncodeDate(2026, 3, 3), "500.00", "0.00", "zw"));
    TPurchaseInvoice wnt = Purchase("DE-77", EncodeDate(2026, 3, 12), "2000.00", "460.00");
    wnt.SupplierName = QStringLiteral("Lieferant GmbH");
    wnt.SupplierCountry = QStringLiteral("DE");
    wnt.SupplierTaxId = QStringLiteral("DE123456789");
    wnt.Transaction = TPurchaseTransaction::ptrIntraEuGoods;
    // Differs from the issue date of 12 March so that the test can tell which of the two the sales
    // side takes.
    wnt.PurchaseDate = EncodeDate(2026, 3, 5);
    const int wntId = Saved(wnt);

    const TVatRegisterImportResult r = Reg.ImportPurchaseInvoices(Company, 2026, 3, false);
    EXPECT_EQ(r.Skipped, QStringList{QStringLiteral("ZW/1 (Dostawca sp. z o.o.) - brak podatku do odliczenia (np. stawka zw, odliczenie 0%)")});
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat WHERE id_faktura_zakupu = %1").arg(zwId)), 0);
    // Both entries come from DE-77: the buyer reports the VAT as due in the sales part and deducts
    // it in the purchase part.
    EXPECT_EQ(r.Added, 2);
    const TVatRegisterEntry purchase = EntryOf(wntId, 3);
    EXPECT_EQ(purchase.Amounts.GetValue(TJpkField::jf42), Money("2000.00"));
    EXPECT_EQ(purchase.Amounts.GetValue(TJpkField::jf43), Money("460.00"));
    const TVatRegisterEntry sales = EntryOf(wntId, 3, TVatRegisterKind::vrkSales);
    EXPECT_EQ(sales.Amounts.GetValue(TJpkField::jf23), Money("2000.00"));
    EXPECT_EQ(sales.Amounts.GetValue(TJpkField::jf24), Money("460.00"));
    // The sales entry takes the purchase date, 5 March, as its delivery date.
    EXPECT_EQ(sales.DeliveryDate, EncodeDate(2026, 3, 5));
    EXPECT_EQ(sales.CounterpartyCountry, QStringLiteral("DE"));
    // The two sides do not mix: the deductible net stays out of the sales entry.
    EXPECT_TRUE(sales.Amounts.GetValue(TJpkField::jf42).IsZero());

    // A second import keeps both, told apart by their kinds.
    const TVatRegisterImportResult again = Reg.ImportPurchaseInvoices(Company, 2026, 3, false);
    EXPECT_EQ(again.Updated, 2);
    EXPECT_EQ(again.Removed, 0);
}

TEST_F(VatPurchaseImportTest, OneDocumentLeavesTheMonthsOtherEntriesAlone)
{
    // Zero stands for an invoice not yet saved, and the import of one document refuses it with a
    // message.
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.ImportPurchaseDocument(Company, 0, 2026, 3, false); }),
              QStringLiteral("Wczytanie dokumentu zakupu do ewidencji VAT wymaga dokumentu."));
    const int a = Saved(Purchase("A/1", EncodeDate(2026, 3, 3)));
    TPurchaseInvoice b = Purchase("B/1", EncodeDate(2026, 3, 4));
    const int bId = Saved(b);
    Reg.ImportPurchaseInvoices(Company, 2026, 3, false);
    // B no longer belongs to March, but only A is imported now.
    b = Purchases.Load(bId);
    b.VatYear = 2026;
    b.VatMonth = 4;
    Saved(b);
    // An import of the whole of March would remove the entry of B here; the import of one document
    // looks only at A.
    const TVatRegisterImportResult r = Reg.ImportPurchaseDocument(Company, a, 2026, 3, false);
    EXPECT_EQ(r.Updated, 1);
    EXPECT_EQ(r.Removed, 0);
    EXPECT_NE(EntryOf(bId, 3).Id, 0);
    // The entries that B would give in April, without saving anything.
    const TVatRegisterEntries built = Reg.PurchaseDocumentEntries(Company, bId, 2026, 4, false);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].Id, 0);
    EXPECT_EQ(EntryOf(bId, 4).Id, 0);
    // Unlike the import, building for document 0 is not an error and just gives an empty list.
    EXPECT_TRUE(Reg.PurchaseDocumentEntries(Company, 0, 2026, 4, false).empty());
}

TEST_F(VatPurchaseImportTest, LockedMonthsRefuseImportAndRemovalButStillBuild)
{
    const int id = Saved(Purchase("L/1", EncodeDate(2026, 3, 3)));
    Reg.ImportPurchaseInvoices(Company, 2026, 3, false);
    // An older entry of the same document in February, whose file was accepted afterwards.
    TVatRegisterEntry feb = PurchaseEntry(2026, 2, QStringLiteral("L/1"));
    feb.PurchaseInvoiceId = id;
    feb.Source = TVatRegisterSource::vrsPurchaseInvoice;
    // Saved before the file is added, because afterwards February would refuse the entry.
    Reg.Save(feb);
    AddJpkFile(2026, 2, "PROD", 200, "REF-2");

    qint32 year = 0, month = 0;
    TVatPeriodLock lock = TVatPeriodLock::vplOpen;
    // March is still open here, so the period reported has to be that of the February entry.
    ASSERT_TRUE(Reg.PurchaseLockedPeriod(Company, id, year, month, lock));
    EXPECT_EQ(year, 2026);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(lock, TVatPeriodLock::vplAccepted);
    EXPECT_EQ(Reg.PurchaseEntries(Company, id).size(), 2u);
    // The March entry comes first and is deleted before February refuses: the transaction brings it back.
    EXPECT_THROW(Reg.RemovePurchaseEntries(Company, id), EVatRegisterLocked);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat WHERE id_faktura_zakupu = %1").arg(id)), 2);
    // Two amounts for each of the two entries: the amounts come back with the entries when the
    // transaction is rolled back.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_kwota")), 4);

    // Now March is closed too. Import must refuse it, while building, which writes nothing, still
    // returns the entry the document would give.
    AddJpkFile(2026, 3, "PROD", 200, "REF-3");
    EXPECT_THROW(Reg.ImportPurchaseInvoices(Company, 2026, 3, false), EVatRegisterLocked);
    EXPECT_EQ(Reg.PurchaseDocumentEntries(Company, id, 2026, 3, false).size(), 1u);
}

TEST_F(VatPurchaseImportTest, RemovalOfAnOpenDocumentTakesEveryMonth)
{
    const int id = Saved(Purchase("R/1", EncodeDate(2026, 3, 3)));
    Reg.ImportPurchaseInvoices(Company, 2026, 3, false);
    TVatRegisterEntry apr = PurchaseEntry(2026, 4, QStringLiteral("R/1"));
    // Only the invoice id ties this entry to the document; Source is not set, so the removal has
    // to go by the id.
    apr.PurchaseInvoiceId = id;
    Reg.Save(apr);
    // Started at 1 so that the zero expected below shows the call cleared the value when it found
    // no locked period.
    qint32 year = 1, month = 1;
    EXPECT_FALSE(Reg.PurchaseLockedPeriod(Company, id, year, month));
    EXPECT_EQ(year, 0);
    const TVatRegisterEntries removed = Reg.RemovePurchaseEntries(Company, id);
    ASSERT_EQ(removed.size(), 2u);
    // The removed entries are returned with their amounts. The March one, stored first, leads the
    // list; the April one would show 46.00.
    EXPECT_EQ(removed[0].Amounts.GetValue(TJpkField::jf43), Money("230.00"));
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 0);
}

TEST_F(VatRegisterFixture, PurchaseImportWithoutThePurchaseTablesIsEmpty)
{
    Reg.CreateSchema();
    // The fixture is used directly, without the purchase repository, and the table is dropped in
    // case the migrations have created it.
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE IF EXISTS faktura_zakupu"));
    const TVatRegisterImportResult r = Reg.ImportPurchaseInvoices(Company, 2026, 3, false);
    // A missing table means no purchases: the counts stay at zero, nothing is reported as skipped,
    // and no error is raised.
    EXPECT_EQ(r.Added + r.Updated + r.Removed + r.Skipped.size(), 0);
    EXPECT_TRUE(Reg.PurchaseDocumentEntries(Company, 5, 2026, 3, false).empty());
}

namespace {

// Settings from 1 May 2026 on with the buyer's cash method.
class TCashFromMayData : public TNoVatCompanyData {
public:
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override
    {
        // Three answers by date: nothing before 1 April, settings without the cash method in
        // April, and settings with it from 1 May.
        if (ADate < EncodeDate(2026, 4, 1))
            return false;
        TVatSettings::Init(ASettings, ACompanyId, EncodeDate(2026, 4, 1));
        ASettings.CashMethod = ADate >= EncodeDate(2026, 5, 1);
        return true;
    }
};

} // namespace

TEST_F(VatRegisterFixture, PurchaseCashMethodIsThatOfTheSettingsOnTheMonthsFirstDay)
{
    // The factory is set first and a new repository is built after it, since the fixture's Reg
    // already exists by the time the test body runs.
    SetVatCompanyDataFactory([](TDbConnection*) { return std::make_shared<TCashFromMayData>(); });
    TVatRegisterRepository reg(&Db.Connection());
    EXPECT_FALSE(reg.PurchaseCashMethod(Company, 2026, 3)) << "no settings";
    // April has settings, but on 1 April the method is still off, and that day decides for the
    // whole month.
    EXPECT_FALSE(reg.PurchaseCashMethod(Company, 2026, 4));
    EXPECT_TRUE(reg.PurchaseCashMethod(Company, 2026, 5));
    ClearVatCompanyDataFactory();
}
