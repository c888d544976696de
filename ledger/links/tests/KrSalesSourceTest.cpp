/*
 * Checks how sales invoices become source documents for posting, and that sales and purchases lead
 * to the same plan however they are read. The first tests convert invoices built in memory and
 * look at amounts, line categories and descriptions. The fixture tests save invoices to a
 * database, where the date rule and the options decide which of them are selected. The last test
 * takes both kinds through the scheme engine and the planner twice, once from the batch sources
 * and once from documents converted one at a time, and compares the two plans as text.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "ledger/links/uKrPurchaseSource.h"
#include "ledger/links/uKrSalesSource.h"
#include "ledger/posting/uKrPostingPlan.h"
#include "ledger/posting/uKrPostingStoreJournal.h"
#include "purchases/windows/uPurchaseApproval.h"
#include "platform/testing/MessageOf.h"

#include <tuple>

namespace {

Currency KrValue(const TKrNamedValues& AValues, const char* AName)
{
    return TKrNamedValueArrayHelper::ValueOf(AValues, QString::fromLatin1(AName));
}

// ABefore marks a line that shows the state before a correction; such lines are expected with
// their sign reversed.
TInvoiceLine KrSaleLine(const char* AName, const char* AUnit, const char* ANet, bool ABefore = false)
{
    TInvoiceLine l;
    l.Name = QString::fromUtf8(AName);
    l.UnitName = QString::fromUtf8(AUnit);
    l.NetValue = KrMoney(ANet);
    l.VatRate = QStringLiteral("23");
    l.Before = ABefore;
    return l;
}

// The totals are passed separately from the lines because for some kinds they differ: a settlement
// may list goods for 1000.00 and have a total of 400.00.
TInvoice KrSale(TInvoiceKind AKind, const char* ATotalNet, const char* ATotalVat, QList<TInvoiceLine> ALines)
{
    TInvoice inv = NewInvoice(1, AKind, EncodeDate(2026, 3, 10));
    inv.Id = 5;
    inv.Number = QStringLiteral("FV/5/2026");
    inv.TotalNet = KrMoney(ATotalNet);
    inv.TotalVat = KrMoney(ATotalVat);
    inv.Lines = std::move(ALines);
    return inv;
}

QStringList KrLineTexts(const TKrSourceDocument& ADocument)
{
    QStringList texts;
    for (const TKrSourceLine& l : ADocument.Lines)
        texts << l.Category + QLatin1Char(' ') + KrValue(l.Values, "NETTO").ToPlainString();
    return texts;
}

} // namespace

TEST(KrSalesSource, AmountsAndLinesFollowTheInvoiceKindAndCurrency)
{
    const TKrSalesSourceOptions options = DefaultKrSalesSourceOptions();

    // At 4.3210 the net of 100.00 EUR is 432.10 PLN. The VAT in PLN is 99.38, the amount set on
    // the invoice, and the gross is their sum, 531.48, not a separate conversion. The code " eur "
    // must come out trimmed and in capitals.
    TInvoice eur = KrSale(TInvoiceKind::ikVat, "100.00", "23.00", {KrSaleLine("Doradztwo", "h", "100.00")});
    eur.CurrencyCode = QStringLiteral(" eur ");
    eur.TotalVatPln = KrMoney("99.38");
    const TKrSourceDocument atRate = TKrSalesInvoiceSource::FromInvoice(eur, 0, 4.3210, options, {}, false);
    EXPECT_EQ(atRate.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(KrValue(atRate.Values, "NETTO"), KrMoney("432.10"));
    EXPECT_EQ(KrValue(atRate.Values, "VAT"), KrMoney("99.38"));
    EXPECT_EQ(KrValue(atRate.Values, "BRUTTO"), KrMoney("531.48"));
    EXPECT_EQ(KrValue(atRate.Values, "NETTO_WALUTA"), KrMoney("100.00"));
    EXPECT_EQ(KrValue(atRate.Values, "VAT_WALUTA"), KrMoney("23.00"));
    EXPECT_EQ(KrLineTexts(atRate), QStringList{QStringLiteral("USLUGI 432.10")});
    EXPECT_FALSE(atRate.Hash.isEmpty());

    // With a rate of 0 the PLN amounts of the document are zero and the currency amounts are kept.
    // The single BRAK_KURSU line carries the 100.00 in EUR as its NETTO, so here the line and the
    // document total differ on purpose.
    const TKrSourceDocument noRate = TKrSalesInvoiceSource::FromInvoice(eur, 0, 0, options, {}, false);
    EXPECT_TRUE(KrValue(noRate.Values, "NETTO").IsZero());
    EXPECT_TRUE(KrValue(noRate.Values, "BRUTTO").IsZero());
    EXPECT_EQ(KrValue(noRate.Values, "NETTO_WALUTA"), KrMoney("100.00"));
    ASSERT_EQ(noRate.Lines.size(), 1);
    EXPECT_EQ(noRate.Lines[0].Category, QStringLiteral("BRAK_KURSU"));
    EXPECT_EQ(noRate.Lines[0].Description, QStringLiteral("Brak kursu EUR faktury FV/5/2026"));
    EXPECT_EQ(KrValue(noRate.Lines[0].Values, "NETTO"), KrMoney("100.00"));

    // Three EUR lines whose PLN values fall a grosz short of the converted total are spread again.
    const TInvoice thirds = [] {
        TInvoice inv = KrSale(TInvoiceKind::ikVat, "1.00", "0.23",
                              {KrSaleLine("Serwis", "h", "0.33"), KrSaleLine("Serwis", "h", "0.33"), KrSaleLine("Serwis", "h", "0.34")});
        inv.CurrencyCode = QStringLiteral("EUR");
        return inv;
    }();
    // At 4.5 each line of 0.33 gives 1.485 and the line of 0.34 gives 1.53. The first two should
    // make 2.97 together, which two equally rounded lines cannot do. The total of 1.00 EUR, that
    // is 4.50 PLN, is the figure the lines must add up to.
    const TKrSourceDocument spread = TKrSalesInvoiceSource::FromInvoice(thirds, 0, 4.5, options, {}, false);
    Currency lines;
    for (const TKrSourceLine& l : spread.Lines)
        lines += KrValue(l.Values, "NETTO");
    EXPECT_EQ(lines, KrValue(spread.Values, "NETTO"));
    EXPECT_EQ(KrValue(spread.Values, "NETTO"), KrMoney("4.50"));

    // The line shows the full delivery of 1000.00 but the invoice total is 400.00. The difference,
    // 400.00 - 1000.00 = -600.00, becomes an extra ZALICZKI line that takes back the advances.
    const TKrSourceDocument final = TKrSalesInvoiceSource::FromInvoice(
        KrSale(TInvoiceKind::ikSettlement, "400.00", "92.00", {KrSaleLine("Dostawa regałów", "szt", "1000.00")}), 0, 0, options,
        {}, false);
    EXPECT_EQ(KrLineTexts(final), (QStringList{QStringLiteral("TOWARY 1000.00"), QStringLiteral("ZALICZKI -600.00")}));
    EXPECT_EQ(final.Lines[1].Description, QStringLiteral("Rozliczenie zaliczek FV/5/2026"));

    // The line from before the correction enters as -100.00 and the one after it as 80.00, which
    // gives the invoice total of -20.00. The line with a zero amount is dropped.
    const TKrSourceDocument correction = TKrSalesInvoiceSource::FromInvoice(
        KrSale(TInvoiceKind::ikCorrection, "-20.00", "-4.60",
               {KrSaleLine("Regał", "szt", "100.00", true), KrSaleLine("Regał", "szt", "80.00"), KrSaleLine("Półka", "szt", "0.00")}),
        0, 0, options, {}, false);
    EXPECT_EQ(KrLineTexts(correction), (QStringList{QStringLiteral("TOWARY -100.00"), QStringLiteral("TOWARY 80.00")}));
    EXPECT_EQ(correction.DocumentKind, QStringLiteral("KOR"));
    EXPECT_EQ(TKrNamedTextArrayHelper::TextOf(correction.Attributes, QStringLiteral("RODZAJ")), QStringLiteral("KOR"));
    EXPECT_EQ(correction.Description, QStringLiteral("Korekta faktury FV/5/2026"));

    // An advance lists the whole order of 1000.00, but what is posted is the 600.00 of the total,
    // as one ZALICZKI line in place of the order lines.
    const TKrSourceDocument advance = TKrSalesInvoiceSource::FromInvoice(
        KrSale(TInvoiceKind::ikAdvance, "600.00", "138.00", {KrSaleLine("Regał", "szt", "1000.00")}), 0, 0, options, {}, false);
    EXPECT_EQ(KrLineTexts(advance), QStringList{QStringLiteral("ZALICZKI 600.00")});

    // The last argument is true in this call alone. The line then goes to ZBYCIE_ST, though it is
    // sold by szt like the lines that get TOWARY above.
    const TKrSourceDocument asset = TKrSalesInvoiceSource::FromInvoice(
        KrSale(TInvoiceKind::ikVat, "5000.00", "1150.00", {KrSaleLine("Samochód (nr inw. ST/1)", "szt", "5000.00")}), 0, 0, options,
        {}, true);
    EXPECT_EQ(KrLineTexts(asset), QStringList{QStringLiteral("ZBYCIE_ST 5000.00")});
}

TEST(KrSalesSource, LineCategoryComesFromTheProductCodesNameAndUnit)
{
    const TKrSalesSourceOptions options = DefaultKrSalesSourceOptions();
    // Product 7 is a service and 8 is goods. Product 9 has an id but is not known to the lookup,
    // so its line must be judged by name and unit, as if it had no product.
    const TKrProductKindLookup services = [](int AId, bool& AService) {
        AService = AId == 7;
        return AId == 7 || AId == 8;
    };
    // Codes on the line win over its wording: the same "Towar" per szt changes category with its
    // GTU or PKWiU, and the CN code makes "Obsługa" goods. A known product wins over name and
    // unit, so "Usługa" by the hour is TOWARY for product 8. The odd spellings are there on
    // purpose: a GTU in small letters, repeated spaces inside a name, and a unit with spaces, a
    // capital and a full stop must all be understood.
    const struct {
        const char *Name, *Unit, *Gtu, *Pkwiu, *Cn;
        int Product;
        const char* Expected;
    } cases[] = {
        {"Towar", "szt", "GTU_12", "", "", 0, "USLUGI"},     {"Towar", "szt", "", "01.11", "", 0, "TOWARY"},
        {"Towar", "szt", "", "62.01", "", 0, "USLUGI"},      {"Czynsz", "", "gtu_06", "", "", 0, "TOWARY"},
        {"Obsługa", "", "", "", "8471", 0, "TOWARY"},        {"Naprawa   pieca", "", "", "", "", 0, "USLUGI"},
        {"Abonament", "szt", "", "", "", 0, "USLUGI"},       {"Opieka", "m-c", "", "", "", 0, "USLUGI"},
        {"Kabel", " M. ", "", "", "", 0, "TOWARY"},          {"Coś", "zestaw", "", "", "", 0, "USLUGI"},
        {"Regał", "szt", "", "", "", 7, "USLUGI"},           {"Usługa", "h", "", "", "", 8, "TOWARY"},
        {"Usługa", "h", "", "", "", 9, "USLUGI"},
    };
    for (const auto& c : cases) {
        TInvoiceLine l;
        l.Name = QString::fromUtf8(c.Name);
        l.UnitName = QString::fromUtf8(c.Unit);
        l.Gtu = QString::fromLatin1(c.Gtu);
        l.Pkwiu = QString::fromLatin1(c.Pkwiu);
        l.Cn = QString::fromLatin1(c.Cn);
        l.ProductId = c.Product;
        EXPECT_EQ(TKrRevenueCategories::LineCategory(l, options, services), QString::fromLatin1(c.Expected))
            << c.Name << " / " << c.Unit << " / " << c.Gtu << " / " << c.Pkwiu;
    }
}

TEST_F(KrBooksFlowTest, SalesAreSelectedByTheirPostingDayAndOnlyWhenIssuedHere)
{
    const int alfa = SavedContractor(QStringLiteral("Alfa"), QStringLiteral("7251801126"));
    TKrSalesInvoiceSource source(&Db.Connection(), DefaultKrSalesSourceOptions());
    EXPECT_EQ(source.Caption(), QString::fromUtf8("Faktury sprzedaży i korekty"));

    // Issued 2 April for a sale of 31 March: March by the sale date, April by the issue date.
    const TInvoice late =
        IssuedInvoice(EncodeDate(2026, 4, 2), alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "100.00", EncodeDate(2026, 3, 31));
    // The defaults select by the sale date, and the posting date of the document is then the sale
    // date too, not the issue date of 2 April.
    const TKrSourceDocuments march = source.GetDocuments(Firm.Id, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31));
    ASSERT_EQ(march.size(), 1);
    EXPECT_EQ(march[0].Id, late.Id);
    EXPECT_EQ(march[0].PostingDate, EncodeDate(2026, 3, 31));
    EXPECT_EQ(march[0].ContractorId, alfa);
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(march[0].Refs, QStringLiteral("KONTRAHENT")), alfa);
    TKrSalesSourceOptions byIssue = DefaultKrSalesSourceOptions();
    byIssue.DateRule = ksdIssueDate;
    TKrSalesInvoiceSource issueSource(&Db.Connection(), byIssue);
    // The same invoice must leave March when the issue date decides, or it would be posted in two
    // months.
    EXPECT_TRUE(issueSource.GetDocuments(Firm.Id, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)).isEmpty());
    EXPECT_EQ(issueSource.GetDocuments(Firm.Id, EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30)).size(), 1);

    // A draft, an invoice to a receipt and one from the previous program give nothing with the defaults.
    const TDateTime may = EncodeDate(2026, 5, 12);
    const TInvoice draft = IssuedInvoice(may, alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "10.00");
    // The fixture gives issued invoices, so the state and the flags are set straight in the table.
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE faktura SET stan = 1 WHERE id = %1").arg(draft.Id)).ExecSQL();
    const TInvoice receipt = IssuedInvoice(may, alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "20.00");
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE faktura SET faktura_do_paragonu = 1 WHERE id = %1").arg(receipt.Id)).ExecSQL();
    const TInvoice external = IssuedInvoice(may, alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "30.00");
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE faktura SET spoza_programu = 1 WHERE id = %1").arg(external.Id)).ExecSQL();
    const TInvoice fromKsef = IssuedInvoice(may, alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "40.00");
    // The column spoza_programu is not a plain yes or no: 1 keeps the invoice out by default,
    // while 2 marks one taken over from KSeF, which is posted. A test for non-zero would lose the
    // second kind.
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE faktura SET spoza_programu = 2 WHERE id = %1").arg(fromKsef.Id)).ExecSQL();
    const TKrSourceDocuments defaults = source.GetDocuments(Firm.Id, EncodeDate(2026, 5, 1), EncodeDate(2026, 5, 31));
    ASSERT_EQ(defaults.size(), 1) << "an invoice taken over from KSeF is posted";
    EXPECT_EQ(defaults[0].Id, fromKsef.Id);
    // With both options on, the receipt invoice and the external one join the KSeF one, which
    // makes three. The draft stays out because no option here lets it in.
    TKrSalesSourceOptions all = DefaultKrSalesSourceOptions();
    all.IncludeReceiptInvoices = true;
    all.IncludePreviousProgram = true;
    EXPECT_EQ(TKrSalesInvoiceSource(&Db.Connection(), all).GetDocuments(Firm.Id, EncodeDate(2026, 5, 1), EncodeDate(2026, 5, 31)).size(),
              3);

    EXPECT_EQ(MessageOf([] { TKrSalesInvoiceSource(nullptr, DefaultKrSalesSourceOptions()); }),
              QString::fromUtf8("Źródło faktur sprzedaży wymaga połączenia z bazą danych."));
}

namespace {

// Documents handed over as they are, for a planner run over documents read some other way.
class TKrListedSource : public IKrDocumentSource {
public:
    TKrListedSource(TKrSourceKind AKind, TKrSourceDocuments ADocuments) : FKind(AKind), FDocuments(std::move(ADocuments)) {}
    TKrSourceKind Kind() override { return FKind; }
    QString Caption() override { return QStringLiteral("lista"); }
    // The company and the period are ignored, so whoever fills the list must put in only documents
    // that belong to the run.
    TKrSourceDocuments GetDocuments(qint32, TDateTime, TDateTime) override { return FDocuments; }

private:
    TKrSourceKind FKind;
    TKrSourceDocuments FDocuments;
};

// Every item of a plan with what it would write, one text.
QString KrPlanText(const TKrPostingPlan& APlan)
{
    // Each item takes one line, followed by its entries and then its issues, marked with "!".
    // Source hashes, accounts, amounts and descriptions are all in the text, so a difference in
    // any of them makes two plans unequal.
    QStringList t;
    for (const TKrPlanItem& i : APlan.Items) {
        // The three texts go into one arg call, which fills their places in a single pass. In
        // separate calls, a "%5" inside a note would be taken for a place to fill.
        t << QStringLiteral("%1/%2 %3 %4 %5 %6")
                 .arg(static_cast<int>(i.Source.Kind))
                 .arg(i.Source.Id)
                 .arg(static_cast<int>(i.Action))
                 .arg(i.Note, i.Source.Hash, i.Posting.Document.Description);
        for (const TKrEntry& e : i.Posting.Document.Entries)
            t << QStringLiteral("  %1 %2 %3 %4").arg(e.Side == ksDebit ? "Wn" : "Ma", e.AccountNumber, e.Amount.ToPlainString(), e.Description);
        for (const TKrPostingIssue& issue : i.Posting.Issues)
            t << QStringLiteral("  ! %1").arg(issue.Text);
    }
    return t.join(u'\n');
}

} // namespace

TEST_F(KrBooksFlowTest, SalesAndPurchasesReadInBatchesPlanAsEachReadAlone)
{
    const int alfa = SavedContractor(QStringLiteral("Alfa"), QStringLiteral("7251801126"));
    const int beta = SavedContractor(QStringLiteral("Beta"), QStringLiteral("1234563218"));
    // Three of these four sales fall in March by sale date: those of 10 and 12 March, and the one
    // issued on 2 April for 31 March. The one of 27 February stays outside the period.
    IssuedInvoice(EncodeDate(2026, 3, 10), alfa, QString::fromUtf8("Usługa doradztwa"), QString::fromUtf8("usł"), "1000.00");
    IssuedInvoice(EncodeDate(2026, 3, 12), beta, QStringLiteral("Regał"), QStringLiteral("szt"), "250.40");
    IssuedInvoice(EncodeDate(2026, 4, 2), alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "99.99", EncodeDate(2026, 3, 31));
    IssuedInvoice(EncodeDate(2026, 2, 27), beta, QStringLiteral("Serwis"), QStringLiteral("h"), "10.00");
    // One purchase of each supplier (the fixture numbers them alike); Gamma's is found by its tax id.
    const int gamma = SavedContractor(QStringLiteral("Gamma"), QStringLiteral("7770001111"));
    const int delta = SavedContractor(QStringLiteral("Delta"), QStringLiteral("8881112222"));
    QList<int> toApprove;
    for (const auto& [contractor, net, vat] : {std::tuple{beta, "400.50", "92.12"}, std::tuple{alfa, "10.00", "2.30"}, std::tuple{gamma, "55.00", "12.65"}}) {
        TPurchaseInvoice p = PurchaseToCheck(EncodeDate(2026, 3, 5), EncodeDate(2026, 3, 6), contractor, QString::fromUtf8("Usługa serwisowa"), net, vat);
        // Saving Gamma's purchase again without a contractor id makes both ways of reading find
        // the supplier by tax id.
        if (contractor == gamma) {
            p.ContractorId = 0;
            Purchases->Save(p, Admin.Login);
        }
        toApprove << p.Id;
    }
    PurchaseToCheck(EncodeDate(2026, 3, 7), EncodeDate(2026, 3, 7), delta, QStringLiteral("Papier"), "20.00", "4.60"); // not approved
    // All three must really be approved; with fewer, the two plans could still agree while testing
    // less.
    ASSERT_EQ(TPurchaseApproval::Approve(Purchases.get(), toApprove, {}, Admin.Login).Changed, 3);

    const TDateTime from = EncodeDate(2026, 3, 1), to = EncodeDate(2026, 3, 31);
    // The documents converted one at a time need the product kinds from the same database,
    // otherwise their line categories could differ from those of the batch.
    const TKrProductKindLookup products = TKrRevenueCategories::ProductKinds(&Db.Connection());
    QList<std::shared_ptr<IKrDocumentSource>> batched, alone;
    for (const IKrDocumentSourcePtr& source : Context.DocumentSources()) {
        if (source->Kind() != kskSalesInvoice && source->Kind() != kskPurchaseInvoice)
            continue;
        batched << source;
        TKrSourceDocuments one;
        // The batch result supplies just the ids here. Each invoice is loaded again and converted
        // by itself, so what is compared is the content of the documents; their selection is
        // checked by the counts.
        for (const TKrSourceDocument& d : source->GetDocuments(Firm.Id, from, to))
            if (source->Kind() == kskSalesInvoice) {
                const TInvoice invoice = Invoices->Load(d.Id);
                // A rate of 0 does for invoices in PLN. A foreign currency invoice added to this
                // test would need its rate here, or it would turn into a BRAK_KURSU document.
                one << TKrSalesInvoiceSource::FromInvoice(invoice, TKrSalesInvoiceSource::BuyerContractorId(invoice, Contractors.get()), 0,
                                                          DefaultKrSalesSourceOptions(), products, false);
            } else {
                TPurchaseInvoice purchase = Purchases->Load(d.Id);
                TContractor supplier;
                const TContractor found = purchase.SupplierContractor();
                // The contractor id on the purchase comes first, then a match by tax id, and 0
                // stands for a supplier that was not found.
                const int contractor = purchase.ContractorId != 0 ? purchase.ContractorId
                                       : Contractors->FindByTaxId(found.TaxIdType, found.TaxIdCountry, found.TaxId, supplier) ? supplier.Id
                                                                                                                             : 0;
                one << TKrPurchaseInvoiceSource::FromPurchase(purchase, contractor, DefaultKrPurchaseSourceOptions(), products);
            }
        EXPECT_EQ(one.size(), 3) << "kind " << static_cast<int>(source->Kind());
        alone << std::make_shared<TKrListedSource>(source->Kind(), one);
    }
    // Both kinds must be present, since a missing source would shorten both plans alike and the
    // comparison would not notice.
    ASSERT_EQ(batched.size(), 2);

    TKrSchemeEngine engine(&Context.Books(), &Context.Schemes(), Context.Dictionary(), Admin.Login);
    TKrPostingPlanner planner(&engine, std::make_shared<TKrJournalPostingStore>(&Context.Journals(), krkRed));
    const TKrPostingPlan plan = planner.BuildPlan(Firm.Id, from, to, batched);
    // Three sales and three purchases, none of them posted before, make six new items.
    EXPECT_EQ(plan.CountOf(kpaNew), 6) << KrPlanText(plan).toStdString();
    // Nothing is posted between the two runs, so the same planner sees the same books both times
    // and any difference comes from the documents.
    EXPECT_EQ(KrPlanText(plan).toStdString(), KrPlanText(planner.BuildPlan(Firm.Id, from, to, alone)).toStdString());
    // The id is padded with zeros to five digits, so a contractor with id 3 would give
    // "202-00003". Equal plans alone would not show this, as both could have missed the supplier.
    EXPECT_TRUE(KrPlanText(plan).contains(QStringLiteral("202-%1").arg(gamma, 5, 10, QLatin1Char('0')))) << "the supplier found by its tax id";
}
