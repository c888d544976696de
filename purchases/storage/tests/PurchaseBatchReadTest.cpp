// Reads of many purchases at once: each purchase comes back exactly as loading it alone gives it, in the
// order of the read.

#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

#include "db/uDbParams.h"
#include "ksef/uInvoiceXml.h"
#include "purchases/model/uPurchaseFromKsef.h"

#include <QFile>

namespace {

// Every field of a purchase, its amounts, lines and their parts, one a line, so a difference names the field.
QString BatchReadDump(const TPurchaseInvoice& P)
{
    // Two purchases are compared as one text, so a field missing here could differ between the
    // reads unnoticed. A field added to the purchase, its amounts, lines or parts needs its own
    // entry.
    QStringList r;
    const auto add = [&](const char* AName, const QVariant& AValue) { r << QString::fromLatin1(AName) + u'=' + AValue.toString(); };
    // Amounts go in as the raw stored integer, so two values that would look alike after rounding
    // or formatting still compare as different.
    const auto money = [](Currency C) { return QVariant::fromValue(static_cast<qlonglong>(C.Raw())); };
    // Enum values are written as their numbers, because QVariant has no text for them without a
    // cast.
    const auto code = [](auto E) { return QVariant(static_cast<int>(E)); };
    add("Id", P.Id);
    add("CompanyId", P.CompanyId);
    add("State", code(P.State));
    add("Rejected", P.Rejected);
    add("RejectReason", P.RejectReason);
    add("PreviousProgram", P.PreviousProgram);
    add("Kind", code(P.Kind));
    add("Number", P.Number);
    add("CorrectedNumber", P.CorrectedNumber);
    add("ContractorId", P.ContractorId);
    add("SupplierName", P.SupplierName);
    add("SupplierCountry", P.SupplierCountry);
    add("SupplierTaxId", P.SupplierTaxId);
    add("IssueDate", P.IssueDate);
    add("PurchaseDate", P.PurchaseDate);
    add("ReceiptDate", P.ReceiptDate);
    add("KsefMarker", code(P.KsefMarker));
    add("KsefNumber", P.KsefNumber);
    add("Document", code(P.Document));
    add("Import", P.Import);
    add("Transaction", code(P.Transaction));
    add("SplitPayment", P.SplitPayment);
    add("CurrencyCode", P.CurrencyCode);
    add("ExchangeRate", P.ExchangeRate);
    add("ExchangeRateDate", P.ExchangeRateDate);
    add("TotalNet", money(P.TotalNet));
    add("TotalVat", money(P.TotalVat));
    add("TotalGross", money(P.TotalGross));
    add("TotalVatPln", money(P.TotalVatPln));
    add("DueDate", P.DueDate);
    add("PaymentForm", code(P.PaymentForm));
    add("VatDeductionPercent", P.VatDeductionPercent);
    add("VatYear", P.VatYear);
    add("VatMonth", P.VatMonth);
    add("CostKind", code(P.CostKind));
    add("VehicleId", P.VehicleId);
    add("Description", P.Description);
    add("Notes", P.Notes);
    add("ProjectId", P.ProjectId);
    add("HasProjectMarkup", P.HasProjectMarkup);
    add("ProjectMarkup", money(P.ProjectMarkup));
    // A flag is all the dump holds about the attached file; its contents are not compared.
    add("HasXml", P.HasXml);
    add("PaidAmount", money(P.PaidAmount));
    add("CreatedBy", P.CreatedBy);
    add("CreatedAt", P.CreatedAt);
    add("ModifiedBy", P.ModifiedBy);
    add("ModifiedAt", P.ModifiedAt);
    add("Version", P.Version);
    // Children are written in list order with no position of their own, so the same amounts in
    // another order, or one missing or doubled, give a different text.
    for (const TPurchaseAmount& a : P.Amounts) {
        add("Amount.Id", a.Id);
        add("Amount.Rate", a.Rate);
        add("Amount.Net", money(a.Net));
        add("Amount.Vat", money(a.Vat));
        add("Amount.VatPln", money(a.VatPln));
        add("Amount.FixedAsset", a.FixedAsset);
    }
    for (const TPurchaseLine& l : P.Lines) {
        add("Line.Id", l.Id);
        add("Line.Position", l.Position);
        add("Line.SourceLine", l.SourceLine);
        add("Line.Name", l.Name);
        add("Line.ProductCode", l.ProductCode);
        add("Line.UnitName", l.UnitName);
        add("Line.Quantity", l.Quantity);
        add("Line.UnitNetPrice", l.UnitNetPrice);
        add("Line.Net", money(l.Net));
        add("Line.Rate", l.Rate);
        add("Line.Vat", money(l.Vat));
        add("Line.VatPln", money(l.VatPln));
        add("Line.Use", code(l.Use));
        add("Line.CostKind", code(l.CostKind));
        add("Line.Capitalize", l.Capitalize);
        add("Line.AssetPosition", l.AssetPosition);
        add("Line.FixedAssetId", l.FixedAssetId);
        add("Line.FromAmounts", l.FromAmounts);
        add("Line.OwnSettlement", l.OwnSettlement);
        add("Line.VatDeductionPercent", l.VatDeductionPercent);
        add("Line.VehicleId", l.VehicleId);
        add("Line.VatProportion", l.VatProportion);
        add("Line.ProjectId", l.ProjectId);
        add("Line.ProductId", l.ProductId);
        add("Line.AccountNumber", l.AccountNumber);
        // Parts carry no id in the dump; their order under the line and their values are what
        // tells them apart.
        for (const TPurchaseLinePart& part : l.Parts) {
            add("Part.Kind", code(part.Kind));
            add("Part.Net", money(part.Net));
            add("Part.InsuredValue", money(part.InsuredValue));
        }
    }
    return r.join(u'\n');
}

// Adds to the store fixture a comparison of batch reads with single loads, and helpers for
// payments and two-line purchases. The tests pass whole reads through IdsMatchingLoad and compare
// the ids it returns, so one expectation covers both contents and order.
class PurchaseBatchReadTest : public PurchaseStoreTest {
protected:
    // The ids read, each purchase checked against loading it alone.
    QList<int> IdsMatchingLoad(const QList<TPurchaseInvoice>& ARead)
    {
        // Ids stay in read order and duplicates are kept, so comparing the result with an expected
        // list also catches a purchase that is missing, repeated or out of place.
        QList<int> ids;
        for (const TPurchaseInvoice& p : ARead) {
            ids.append(p.Id);
            // EXPECT rather than ASSERT lets the loop go on, so every differing purchase is
            // reported and the full id list is still returned.
            EXPECT_EQ(BatchReadDump(p), BatchReadDump(Repo.Load(p.Id))) << "purchase " << p.Number.toStdString();
        }
        return ids;
    }

    // The amount may be negative: the test over many batches also books payments of -3.00.
    void Pay(int AId, TDateTime ADay, const char* AAmount)
    {
        TPurchasePayment z;
        z.PurchaseId = AId;
        z.PaymentDate = ADay;
        z.Amount = Money(AAmount);
        Repo.AddPayment(z, QStringLiteral("jan"));
    }

    // Two own lines at 23 %, the first split into parts.
    TPurchaseInvoice WithLines(const QString& ANumber, TDateTime AIssue, const char* AFirstNet)
    {
        // The header amount is fixed at 150.00 net and 34.50 VAT whatever AFirstNet is, so the two
        // lines below have to add up to it.
        TPurchaseInvoice p = Purchase(ANumber, QStringLiteral("5260250274"), AIssue, "150.00", "34.50");
        const Currency first = Money(AFirstNet);
        // The second line takes what the first leaves, so the sums always match the header. For
        // 60.00 the first line has 13.80 VAT and the second is 90.00 net with 20.70 VAT.
        p.Lines = {MakePurchaseLine(QStringLiteral("Rata leasingu"), QStringLiteral("23"), first,
                                    Currency::Multiply(first, Money("0.23"), TRoundingMode::HalfAwayFromZero).Round(2), TPurchaseLineUse::pluCost),
                   MakePurchaseLine(QStringLiteral("Ubezpieczenie"), QStringLiteral("23"), Money("150.00") - first,
                                    Money("34.50") - Currency::Multiply(first, Money("0.23"), TRoundingMode::HalfAwayFromZero).Round(2),
                                    TPurchaseLineUse::pluCost)};
        // Interest is a fixed 10.00 and capital the rest of the line, so 60.00 splits into 50.00
        // and 10.00. AFirstNet has to be above 10.00 for the capital to stay positive.
        p.Lines[0].Parts = {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, first - Money("10.00"), Currency()),
                            TPurchaseLinePart::Make(TPurchaseLinePartKind::plpInterest, Money("10.00"), Currency())};
        return Saved(p);
    }
};

// Purchases are saved out of issue order and around the edges of March, then the months are read
// one by one and together. The expected lists name exactly what each month holds, so a purchase
// put in the wrong month fails in two places.
TEST_F(PurchaseBatchReadTest, MonthReadGivesEachPurchaseAsLoadingItAlone)
{
    // Saved first but issued latest of the purchases dated in March, so reading in id order would
    // put it at the front instead of fifth.
    const TPurchaseInvoice lines = WithLines(QStringLiteral("FV 1"), EncodeDate(2026, 3, 20), "100.00");
    Pay(lines.Id, EncodeDate(2026, 3, 21), "100.00");
    Pay(lines.Id, EncodeDate(2026, 3, 25), "84.50");
    // Two amounts stored in the reverse of their order.
    TPurchaseInvoice two = Purchase(QStringLiteral("FV 2"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2));
    two.Amounts << MakePurchaseAmount(QStringLiteral("8"), Money("50.00"), Money("4.00"), false);
    two = Saved(two);
    // Taking the position from 3 turns 1 and 2 into 2 and 1. The 8 % amount, added last, must then
    // come first, which reading the amounts by id would not give.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_zakupu_kwota SET kolejnosc = 3 - kolejnosc WHERE id_faktura_zakupu = %1").arg(two.Id));
    // Nothing but its header and amount: no lines, payments or file.
    const TPurchaseInvoice bare = Saved(Purchase(QStringLiteral("FV 3"), QStringLiteral("5260250274"), EncodeDate(2026, 3, 2)));
    const TPurchaseInvoice parts = WithLines(QStringLiteral("FV 4"), EncodeDate(2026, 3, 10), "60.00");
    Repo.SaveXml(parts.Id, QStringLiteral("<Faktura/>"), QStringLiteral("KSeF"));
    // Issued in January, settled in March.
    TPurchaseInvoice moved = Purchase(QStringLiteral("FV 5"), QStringLiteral("5260250274"), EncodeDate(2026, 1, 15));
    // The VAT period set on the purchase outweighs its January issue day, which is why March lists
    // it and January stays empty.
    moved.VatYear = 2026;
    moved.VatMonth = 3;
    moved = Saved(moved);
    // Candidates of the query that belong to February, and another company's March purchase.
    const TPurchaseInvoice february = WithLines(QStringLiteral("FV 6"), EncodeDate(2026, 2, 27), "90.00");
    TPurchaseInvoice late = Purchase(QStringLiteral("FV 7"), QStringLiteral("5260250274"), EncodeDate(2026, 2, 26));
    // The receipt day moves this February invoice to April, where it is expected as the single
    // purchase.
    late.ReceiptDate = EncodeDate(2026, 4, 1);
    late = Saved(late);
    // Delivered in March, invoiced in April, no receipt day: a candidate of April only, whose period is March,
    // so no month lists it.
    TPurchaseInvoice unlisted = Purchase(QStringLiteral("FV 9"), QStringLiteral("5260250274"), EncodeDate(2026, 4, 2));
    unlisted.PurchaseDate = EncodeDate(2026, 3, 30);
    unlisted = Saved(unlisted);
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_zakupu SET data_wplywu = NULL WHERE id = %1").arg(unlisted.Id));
    // Goods from another EU country bought in February and invoiced in April: settled by the buyer on 15 March.
    TPurchaseInvoice eu = Purchase(QStringLiteral("FV 10"), QStringLiteral("5260250274"), EncodeDate(2026, 4, 20));
    eu.PurchaseDate = EncodeDate(2026, 2, 20);
    eu = Saved(eu);
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_zakupu SET rodzaj_transakcji = %1, data_wplywu = NULL WHERE id = %2")
                                .arg(PurchaseTransactionCode(TPurchaseTransaction::ptrIntraEuGoods))
                                .arg(eu.Id));
    const int other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126"));
    TPurchaseRepository otherRepo(&Db.Connection(), other);
    TPurchaseInvoice foreign = Purchase(QStringLiteral("FV 8"), QStringLiteral("5260250274"), EncodeDate(2026, 3, 5));
    foreign.CompanyId = other;
    // Dated 5 March, it would stand between the purchases of 2 and 10 March if the read did not
    // keep to its own company.
    otherRepo.Save(foreign, QStringLiteral("jan"));

    const QList<TPurchaseInvoice> march = Repo.GetForVatPeriod(2026, 3);
    EXPECT_EQ(IdsMatchingLoad(march), (QList<int>{moved.Id, two.Id, bare.Id, parts.Id, lines.Id, eu.Id})) << "by issue day, then id";
    // The checks below index into the list, so a wrong size has to end the test here.
    ASSERT_EQ(march.size(), 6);
    // What the comparison covered.
    EXPECT_EQ(march[4].PaidAmount, Money("184.50"));
    EXPECT_EQ(march[1].Amounts[0].Rate, QStringLiteral("8"));
    // Saved without lines of its own, the purchase still reads back with one made from its amounts
    // and marked as such.
    EXPECT_TRUE(march[2].Lines[0].FromAmounts);
    EXPECT_TRUE(march[3].HasXml);
    ASSERT_EQ(march[3].Lines.size(), 2);
    EXPECT_EQ(march[3].Lines[0].Parts.size(), 2);
    EXPECT_EQ(march[3].Lines[0].Parts[0].Net, Money("50.00"));
    EXPECT_TRUE(march[3].Lines[1].Parts.isEmpty());
    EXPECT_EQ(march[4].Lines[0].Parts[0].Net, Money("90.00"));

    EXPECT_EQ(IdsMatchingLoad(Repo.GetForVatPeriod(2026, 2)), QList<int>{february.Id});
    EXPECT_EQ(IdsMatchingLoad(Repo.GetForVatPeriod(2026, 4)), QList<int>{late.Id});
    EXPECT_TRUE(Repo.GetForVatPeriod(2026, 1).isEmpty());
    // The buyer accounts for the tax on this purchase, so it appears in the output tax of March as
    // well as among the March purchases above.
    EXPECT_EQ(IdsMatchingLoad(Repo.GetForOutputTaxPeriod(2026, 3)), QList<int>{eu.Id});

    // Months read together: each month as read alone, one after another.
    QList<int> months;
    for (int m = 1; m <= 4; ++m)
        for (const TPurchaseInvoice& p : Repo.GetForVatPeriod(2026, m))
            months.append(p.Id);
    // The month comes before the issue day in the joint read: the purchase issued on 20 April but
    // settled in March precedes the one issued on 26 February and settled in April.
    EXPECT_EQ(IdsMatchingLoad(Repo.GetForVatPeriods(2026, 1, 4)), months);
    // A range of one month has to give the same as the single-month read.
    EXPECT_EQ(IdsMatchingLoad(Repo.GetForVatPeriods(2026, 3, 3)), IdsMatchingLoad(march));
}

TEST_F(PurchaseBatchReadTest, ListGivesEveryHeaderColumnAsLoadingAlone)
{
    // In a foreign currency with a rate and its day, a project markup, a file and two payments.
    TPurchaseInvoice euro = Purchase(QStringLiteral("FV 1"), QStringLiteral("5260250274"), EncodeDate(2026, 3, 20), "100.00", "23.00");
    euro.CurrencyCode = QStringLiteral("EUR");
    euro.ExchangeRate = 4.2512;
    euro.ExchangeRateDate = EncodeDate(2026, 3, 19);
    euro.Description = QStringLiteral("Usługa serwisowa");
    euro.Notes = QStringLiteral("Zapłata w dwóch ratach");
    euro.DueDate = EncodeDate(2026, 4, 3);
    euro.VatYear = 2026;
    euro.VatMonth = 4;
    euro = Saved(euro);
    Pay(euro.Id, EncodeDate(2026, 3, 21), "100.00");
    // The payments reach 122.99 against a gross of 123.00, so a paid amount copied from the total,
    // or rounded, would not pass.
    Pay(euro.Id, EncodeDate(2026, 3, 25), "22.99");
    Repo.SaveXml(euro.Id, QStringLiteral("<Faktura/>"), QStringLiteral("KSeF"));
    // Rejected, from the previous program, with a KSeF number, no receipt day and a markup in grosze.
    const TPurchaseInvoice rejected = Saved(Purchase(QStringLiteral("FV 2"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 5), "80.10", "18.42"));
    // The columns are set directly in the table, so the reads are tested on this mix of values
    // whatever saving through the repository would make of it.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_zakupu SET odrzucona = 1, powod_odrzucenia = 'Duplikat', poprzedni_program = 1, "
                                           "oznaczenie_ksef = 1, numer_ksef = '7251801126-20260305-0102030405-AB', data_wplywu = NULL, "
                                           "narzut_projekt = 12.35, podzielona_platnosc = 1, import = 1 WHERE id = %1")
                                .arg(rejected.Id));
    // Nothing but what a new purchase has.
    const TPurchaseInvoice bare = Saved(Purchase(QStringLiteral("FV 3"), QString(), EncodeDate(2026, 2, 1)));

    TPurchaseListFilter all;
    // The rejected purchase has to be in the list for its columns to be compared.
    all.IncludeRejected = true;
    const QList<TPurchaseInvoice> listed = Repo.List(all);
    ASSERT_EQ(listed.size(), 3);
    for (const TPurchaseInvoice& p : listed) {
        TPurchaseInvoice alone = Repo.Load(p.Id);
        // The list gives headers without amounts and lines, so these are dropped from the single
        // load before comparing. The check would also fail if the list began to fill them.
        alone.Amounts.clear();
        alone.Lines.clear();
        EXPECT_EQ(BatchReadDump(p), BatchReadDump(alone)) << "purchase " << p.Number.toStdString();
    }
    // What the comparison covered.
    EXPECT_EQ(listed[0].ExchangeRate, 4.2512);
    EXPECT_EQ(listed[0].PaidAmount, Money("122.99"));
    EXPECT_TRUE(listed[0].HasXml);
    EXPECT_EQ(listed[0].TotalNet, Money("100.00"));
    EXPECT_TRUE(listed[1].Rejected);
    // A receipt day that is NULL in the table reads back as 0.
    EXPECT_EQ(listed[1].ReceiptDate, 0);
    EXPECT_TRUE(listed[1].HasProjectMarkup);
    EXPECT_EQ(listed[1].ProjectMarkup, Money("12.35"));
    // The flag keeps a purchase with no markup apart from one whose markup is zero.
    EXPECT_FALSE(listed[2].HasProjectMarkup);
    EXPECT_EQ(listed[2].PaidAmount, Currency());
    EXPECT_EQ(listed[2].Id, bare.Id);
}

TEST_F(PurchaseBatchReadTest, CorrectionsToCheckTakeTheirLinesFromTheirFile)
{
    const TPurchaseInvoice original = Saved(Purchase(QStringLiteral("FV 1"), QStringLiteral("5265877635"), EncodeDate(2025, 5, 2)));
    QFile f(QStringLiteral(":/testdata/invoice-template-fa-3.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The supplier's tax number put into the template is the one on the original purchase, and the
    // KSeF number below starts with it too.
    const QString xml = QString::fromUtf8(f.readAll()).replace(QStringLiteral("#nip#"), QStringLiteral("5265877635")).replace(QStringLiteral("#invoice_number#"), QStringLiteral("7"));
    TKsefInvoiceMetadata m;
    m.KsefNumber = QStringLiteral("5265877635-20250901-0123456789AB-CD");
    m.AcquisitionDate = EncodeDateTime(2025, 9, 2, 9, 0, 0, 0);
    // Two purchases to check from the same file, their lines left to it; the second file no longer adds up.
    TPurchaseInvoice fromFile = PurchaseFromKsefInvoice(TInvoiceXml::Parse(xml), m, Company);
    fromFile = Saved(fromFile);
    Repo.SaveXml(fromFile.Id, xml, QStringLiteral("KSeF"));
    TPurchaseInvoice offByGrosz = PurchaseFromKsefInvoice(TInvoiceXml::Parse(xml), m, Company);
    // Both purchases come from one file, so this one drops the KSeF number and takes another
    // invoice number to share neither with the first.
    offByGrosz.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    offByGrosz.KsefNumber.clear();
    offByGrosz.Number = QStringLiteral("FA/GRQMB-8/05/2025");
    offByGrosz = Saved(offByGrosz);
    Repo.SaveXml(offByGrosz.Id, xml, QStringLiteral("KSeF"));
    const TPurchaseInvoice own = WithLines(QStringLiteral("KOR 3"), EncodeDate(2025, 6, 1), "100.00");
    const TPurchaseInvoice bare = Saved(Purchase(QStringLiteral("KOR 4"), QStringLiteral("5265877635"), EncodeDate(2025, 6, 2)));
    TDbConnection& c = Db.Connection();
    // With the stored lines gone, the file is the one place the read can take them from.
    c.ExecSQL(QStringLiteral("DELETE FROM faktura_zakupu_pozycja WHERE id_faktura_zakupu IN (%1, %2)").arg(fromFile.Id).arg(offByGrosz.Id));
    // One grosz is enough for the amounts to disagree with the file. The read then leaves the
    // file's lines aside and gives a single line made from the amounts.
    c.ExecSQL(QStringLiteral("UPDATE faktura_zakupu_kwota SET netto = netto + 0.01 WHERE id_faktura_zakupu = %1").arg(offByGrosz.Id));
    // Every purchase but the original becomes a correction of FV 1 from the same supplier. This
    // includes the one built by WithLines, which was saved with another tax number.
    c.ExecSQL(QStringLiteral("UPDATE faktura_zakupu SET numer_korygowanej = 'FV 1', dostawca_nip = '5265877635' WHERE id <> %1").arg(original.Id));
    const auto received = [&](int AId, int ADay) {
        TDbQuery q(c, QStringLiteral("UPDATE faktura_zakupu SET data_wplywu = :d WHERE id = :id"));
        SetParamDate(q, QStringLiteral("d"), EncodeDate(2025, 6, ADay));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.ExecSQL();
    };
    // The receipt days run against neither the id order nor its exact reverse: the purchase saved
    // last comes first and the other three follow in the order they were saved.
    received(bare.Id, 6);
    received(fromFile.Id, 5);
    received(offByGrosz.Id, 4);
    received(own.Id, 3);

    const QList<TPurchaseInvoice> corrections = Repo.GetCorrections(original);
    EXPECT_EQ(IdsMatchingLoad(corrections), (QList<int>{bare.Id, fromFile.Id, offByGrosz.Id, own.Id})) << "latest received first";
    ASSERT_EQ(corrections.size(), 4);
    ASSERT_EQ(corrections[1].Lines.size(), 2);
    EXPECT_EQ(corrections[1].Lines[0].Name, QStringLiteral("Razem za energię czynną"));
    EXPECT_FALSE(corrections[1].Lines[0].FromAmounts);
    // Lines stored with the purchase keep their parts, even in a read where its neighbours take
    // theirs from a file or from amounts.
    EXPECT_EQ(corrections[3].Lines[0].Parts.size(), 2);
    ASSERT_EQ(corrections[2].Lines.size(), 1);
    EXPECT_TRUE(corrections[2].Lines[0].FromAmounts);
}

TEST_F(PurchaseBatchReadTest, ReadsOverManyBatchesKeepOrderChildrenAndPayments)
{
    // 1,203 purchases issued out of id order; every seventh with lines and parts, every fifth paid.
    QList<int> expected;
    QList<std::pair<TDateTime, int>> byDay;
    TDbConnection& c = Db.Connection();
    c.StartTransaction();
    for (int i = 0; i < 1203; ++i) {
        // 37 and 59 share no factor, so each run of 59 purchases hits every day from 1 January to
        // 28 February once, out of order: the first three fall on 1 January, 7 February and 16
        // January. Each day ends up with 20 or 21 purchases, so the order by id within a day is
        // tested too.
        const TDateTime day = EncodeDate(2026, 1, 1) + (i * 37) % 59;
        TPurchaseInvoice p = i % 7 == 0 ? WithLines(QStringLiteral("FV %1").arg(i), day, "100.00")
                                        : Saved(Purchase(QStringLiteral("FV %1").arg(i), QStringLiteral("5260250274"), day));
        // Neither amount is zero and each purchase gets one payment at most, so a non-zero paid
        // amount below means exactly that a payment was found.
        if (i % 5 == 0)
            Pay(p.Id, day, i % 2 == 0 ? "10.00" : "-3.00");
        byDay.append({day, p.Id});
    }
    c.Commit();
    // Pairs compare by day first and by id on equal days, the order expected of the read.
    std::sort(byDay.begin(), byDay.end());
    for (const auto& [day, id] : byDay)
        expected.append(id);

    // Both end days hold purchases, so the range has to include them for all 1,203 to come back.
    const QList<TPurchaseInvoice> approved = Repo.GetApproved(EncodeDate(2026, 1, 1), EncodeDate(2026, 2, 28), false);
    EXPECT_EQ(IdsMatchingLoad(approved), expected);
    int paid = 0, withParts = 0;
    for (const TPurchaseInvoice& p : approved) {
        paid += p.PaidAmount.IsZero() ? 0 : 1;
        withParts += !p.Lines.isEmpty() && !p.Lines[0].Parts.isEmpty() ? 1 : 0;
    }
    // Counting from 0, the multiples of 5 up to 1200 number 241 and the multiples of 7 up to 1197
    // number 172. Children lost or given to the wrong purchase between batches would change these
    // counts or fail the comparison above.
    EXPECT_EQ(paid, 241);
    EXPECT_EQ(withParts, 172);
}

} // namespace
