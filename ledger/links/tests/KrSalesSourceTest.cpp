#include "KrBooksFlowSupport.h"

#include "ledger/links/uKrSalesSource.h"
#include "platform/testing/MessageOf.h"

namespace {

Currency KrValue(const TKrNamedValues& AValues, const char* AName)
{
    return TKrNamedValueArrayHelper::ValueOf(AValues, QString::fromLatin1(AName));
}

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
    const TKrSourceDocument spread = TKrSalesInvoiceSource::FromInvoice(thirds, 0, 4.5, options, {}, false);
    Currency lines;
    for (const TKrSourceLine& l : spread.Lines)
        lines += KrValue(l.Values, "NETTO");
    EXPECT_EQ(lines, KrValue(spread.Values, "NETTO"));
    EXPECT_EQ(KrValue(spread.Values, "NETTO"), KrMoney("4.50"));

    const TKrSourceDocument final = TKrSalesInvoiceSource::FromInvoice(
        KrSale(TInvoiceKind::ikSettlement, "400.00", "92.00", {KrSaleLine("Dostawa regałów", "szt", "1000.00")}), 0, 0, options,
        {}, false);
    EXPECT_EQ(KrLineTexts(final), (QStringList{QStringLiteral("TOWARY 1000.00"), QStringLiteral("ZALICZKI -600.00")}));
    EXPECT_EQ(final.Lines[1].Description, QStringLiteral("Rozliczenie zaliczek FV/5/2026"));

    const TKrSourceDocument correction = TKrSalesInvoiceSource::FromInvoice(
        KrSale(TInvoiceKind::ikCorrection, "-20.00", "-4.60",
               {KrSaleLine("Regał", "szt", "100.00", true), KrSaleLine("Regał", "szt", "80.00"), KrSaleLine("Półka", "szt", "0.00")}),
        0, 0, options, {}, false);
    EXPECT_EQ(KrLineTexts(correction), (QStringList{QStringLiteral("TOWARY -100.00"), QStringLiteral("TOWARY 80.00")}));
    EXPECT_EQ(correction.DocumentKind, QStringLiteral("KOR"));
    EXPECT_EQ(TKrNamedTextArrayHelper::TextOf(correction.Attributes, QStringLiteral("RODZAJ")), QStringLiteral("KOR"));
    EXPECT_EQ(correction.Description, QStringLiteral("Korekta faktury FV/5/2026"));

    const TKrSourceDocument advance = TKrSalesInvoiceSource::FromInvoice(
        KrSale(TInvoiceKind::ikAdvance, "600.00", "138.00", {KrSaleLine("Regał", "szt", "1000.00")}), 0, 0, options, {}, false);
    EXPECT_EQ(KrLineTexts(advance), QStringList{QStringLiteral("ZALICZKI 600.00")});

    const TKrSourceDocument asset = TKrSalesInvoiceSource::FromInvoice(
        KrSale(TInvoiceKind::ikVat, "5000.00", "1150.00", {KrSaleLine("Samochód (nr inw. ST/1)", "szt", "5000.00")}), 0, 0, options,
        {}, true);
    EXPECT_EQ(KrLineTexts(asset), QStringList{QStringLiteral("ZBYCIE_ST 5000.00")});
}

TEST(KrSalesSource, LineCategoryComesFromTheProductCodesNameAndUnit)
{
    const TKrSalesSourceOptions options = DefaultKrSalesSourceOptions();
    const TKrProductKindLookup services = [](int AId, bool& AService) {
        AService = AId == 7;
        return AId == 7 || AId == 8;
    };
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
    const TKrSourceDocuments march = source.GetDocuments(Firm.Id, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31));
    ASSERT_EQ(march.size(), 1);
    EXPECT_EQ(march[0].Id, late.Id);
    EXPECT_EQ(march[0].PostingDate, EncodeDate(2026, 3, 31));
    EXPECT_EQ(march[0].ContractorId, alfa);
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(march[0].Refs, QStringLiteral("KONTRAHENT")), alfa);
    TKrSalesSourceOptions byIssue = DefaultKrSalesSourceOptions();
    byIssue.DateRule = ksdIssueDate;
    TKrSalesInvoiceSource issueSource(&Db.Connection(), byIssue);
    EXPECT_TRUE(issueSource.GetDocuments(Firm.Id, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)).isEmpty());
    EXPECT_EQ(issueSource.GetDocuments(Firm.Id, EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30)).size(), 1);

    // A draft, an invoice to a receipt and one from the previous program give nothing with the defaults.
    const TDateTime may = EncodeDate(2026, 5, 12);
    const TInvoice draft = IssuedInvoice(may, alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "10.00");
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE faktura SET stan = 1 WHERE id = %1").arg(draft.Id)).ExecSQL();
    const TInvoice receipt = IssuedInvoice(may, alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "20.00");
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE faktura SET faktura_do_paragonu = 1 WHERE id = %1").arg(receipt.Id)).ExecSQL();
    const TInvoice external = IssuedInvoice(may, alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "30.00");
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE faktura SET spoza_programu = 1 WHERE id = %1").arg(external.Id)).ExecSQL();
    const TInvoice fromKsef = IssuedInvoice(may, alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "40.00");
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE faktura SET spoza_programu = 2 WHERE id = %1").arg(fromKsef.Id)).ExecSQL();
    const TKrSourceDocuments defaults = source.GetDocuments(Firm.Id, EncodeDate(2026, 5, 1), EncodeDate(2026, 5, 31));
    ASSERT_EQ(defaults.size(), 1) << "an invoice taken over from KSeF is posted";
    EXPECT_EQ(defaults[0].Id, fromKsef.Id);
    TKrSalesSourceOptions all = DefaultKrSalesSourceOptions();
    all.IncludeReceiptInvoices = true;
    all.IncludePreviousProgram = true;
    EXPECT_EQ(TKrSalesInvoiceSource(&Db.Connection(), all).GetDocuments(Firm.Id, EncodeDate(2026, 5, 1), EncodeDate(2026, 5, 31)).size(),
              3);

    EXPECT_EQ(MessageOf([] { TKrSalesInvoiceSource(nullptr, DefaultKrSalesSourceOptions()); }),
              QString::fromUtf8("Źródło faktur sprzedaży wymaga połączenia z bazą danych."));
}
