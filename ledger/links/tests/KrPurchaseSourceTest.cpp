/*
 * Checks how purchase invoices become source documents for posting to the ledger. The plain tests
 * build invoices in memory and call the static conversions directly, covering the posting day, the
 * cost category and the amounts of each line. The fixture test saves purchases to a database and
 * lets the source select them by company and period, which brings in approval state, rejection and
 * the supplier lookup. Amounts are read back by name from the value lists, so the names and the
 * category texts are part of what is tested.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "ledger/links/uKrPurchaseSource.h"
#include "platform/testing/MessageOf.h"

namespace {

Currency KrPValue(const TKrNamedValues& AValues, const char* AName)
{
    return TKrNamedValueArrayHelper::ValueOf(AValues, QString::fromLatin1(AName));
}

TPurchaseLine KrCostLine(const char* AName, const char* ARate, const char* ANet, const char* AVat)
{
    TPurchaseLine l = MakePurchaseLine(QString::fromUtf8(AName), QString::fromLatin1(ARate), KrMoney(ANet), KrMoney(AVat),
                                       TPurchaseLineUse::pluCost);
    l.CostKind = TPurchaseCostKind::pckOther;
    return l;
}

// The three dates fall in different months, so taking the wrong one shows at once. The spaces
// around the supplier name must be gone from the document description. Clearing Amounts leaves the
// lines as the basis for the expected totals.
TPurchaseInvoice KrPurchase(QList<TPurchaseLine> ALines)
{
    TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 3, 3));
    p.Id = 9;
    p.Number = QStringLiteral("FZ/9");
    p.SupplierName = QStringLiteral(" Beta sp. z o.o. ");
    p.IssueDate = EncodeDate(2026, 3, 3);
    p.PurchaseDate = EncodeDate(2026, 2, 28);
    p.ReceiptDate = EncodeDate(2026, 4, 5);
    p.Lines = std::move(ALines);
    p.Amounts.clear();
    return p;
}

// Writes each line as category, net and VAT, for example "USLUGI 1000.00/230.00", so one list
// comparison covers the number of lines, their order and their amounts.
QStringList KrPLineTexts(const TKrSourceDocument& ADocument)
{
    QStringList texts;
    for (const TKrSourceLine& l : ADocument.Lines)
        texts << l.Category + QLatin1Char(' ') + KrPValue(l.Values, "NETTO").ToPlainString() + QLatin1Char('/')
                     + KrPValue(l.Values, "VAT").ToPlainString();
    return texts;
}

} // namespace

TEST(KrPurchaseSource, PostingDayFollowsTheDateRule)
{
    const TPurchaseInvoice p = KrPurchase({});
    EXPECT_EQ(TKrPurchaseInvoiceSource::PostingDate(p, kpdPurchaseDate), EncodeDate(2026, 2, 28));
    EXPECT_EQ(TKrPurchaseInvoiceSource::PostingDate(p, kpdIssueDate), EncodeDate(2026, 3, 3));
    EXPECT_EQ(TKrPurchaseInvoiceSource::PostingDate(p, kpdReceiptDate), EncodeDate(2026, 4, 5));
    // With no purchase or receipt date, both rules fall back to the issue date instead of giving
    // day zero.
    TPurchaseInvoice undated = p;
    undated.PurchaseDate = 0;
    undated.ReceiptDate = 0;
    EXPECT_EQ(TKrPurchaseInvoiceSource::PostingDate(undated, kpdPurchaseDate), EncodeDate(2026, 3, 3));
    EXPECT_EQ(TKrPurchaseInvoiceSource::PostingDate(undated, kpdReceiptDate), EncodeDate(2026, 3, 3));
}

TEST(KrPurchaseSource, CostCategoryComesFromKeywordsProductAndUnit)
{
    // The return value says whether the product is known, and AService whether it is a service.
    // Product 3 is a service, 4 is goods, and 0, as used in most rows, is unknown.
    const TKrProductKindLookup products = [](int AId, bool& AService) {
        AService = AId == 3;
        return AId == 3 || AId == 4;
    };
    // The rows fix the order of the rules. A known product wins over name and unit: "Montaż" by
    // the hour is still MATERIALY for product 4. A keyword wins over the unit: "Abonament" in kg
    // is USLUGI. Otherwise a goods unit such as kg or szt gives MATERIALY, and what remains gets
    // the default category passed in. "Gaz" and "Gazeta" differ, so a keyword must not match just
    // any word that starts with it, while the inflected "telefonu" still counts.
    const struct {
        const char *Name, *Unit;
        int Product;
        const char* Expected;
    } cases[] = {
        {"Olej napędowy ON", "l", 0, "ENERGIA"},   {"Telefon komórkowy", "szt", 0, "USLUGI"},
        {"Śruby", "kg", 0, "MATERIALY"},           {"Śruby", "zestaw", 0, "USLUGI"},
        {"Bonus", "zestaw", 0, "USLUGI"},          {"Polisa OC", "szt", 0, "POZOSTALE"},
        {"Montaż", "szt", 3, "USLUGI"},            {"Montaż", "h", 4, "MATERIALY"},
        {"Abonament", "kg", 0, "USLUGI"},          {"Zonda", "szt", 0, "MATERIALY"},
        {"Zakup telefonu", "szt", 0, "USLUGI"},    {"Gaz", "m3", 0, "ENERGIA"},
        {"Gazeta", "szt", 0, "MATERIALY"},         {"Odsetki za zwłokę", "", 0, "FINANSOWE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PurchaseCostCategory(QString::fromUtf8(c.Name), QString::fromUtf8(c.Unit), c.Product, QStringLiteral("USLUGI"),
                                       products),
                  QString::fromLatin1(c.Expected))
            << c.Name << " / " << c.Unit;
    // Changing the default to INNE shows that "Bonus" per zestaw was USLUGI above through the
    // default and not through its unit. The empty lookup must be accepted too.
    EXPECT_EQ(PurchaseCostCategory(QStringLiteral("Bonus"), QStringLiteral("zestaw"), 0, QStringLiteral("INNE"), {}),
              QStringLiteral("INNE"));
}

TEST(KrPurchaseSource, LinesCarryPlnAmountsByCategoryAndTheDocumentTheSupplierIsOwed)
{
    const TKrPurchaseSourceOptions options = DefaultKrPurchaseSourceOptions();

    // The nets of the parts add up to the line's 1230.00. Its VAT of 282.90 must follow them at
    // 23%: 230.00, 46.00 and 6.90. Each part becomes a line of its own, and the insurance part
    // gets a different category from the other two.
    TPurchaseLine leasing = KrCostLine("Rata leasingowa", "23", "1230.00", "282.90");
    leasing.Parts = {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpCapital, KrMoney("1000.00"), Currency()),
                     TPurchaseLinePart::Make(TPurchaseLinePartKind::plpInterest, KrMoney("200.00"), Currency()),
                     TPurchaseLinePart::Make(TPurchaseLinePartKind::plpOc, KrMoney("30.00"), Currency())};
    const TKrSourceDocument parts = TKrPurchaseInvoiceSource::FromPurchase(KrPurchase({leasing}), 0, options, {});
    EXPECT_EQ(KrPLineTexts(parts), (QStringList{QStringLiteral("USLUGI 1000.00/230.00"), QStringLiteral("USLUGI 200.00/46.00"),
                                                QStringLiteral("POZOSTALE 30.00/6.90")}));
    EXPECT_EQ(parts.Lines[0].Description, QString::fromUtf8("Rata leasingowa - rata - kapitał (spłata wartości)"));
    EXPECT_EQ(KrPValue(parts.Values, "NETTO"), KrMoney("1230.00"));
    EXPECT_EQ(KrPValue(parts.Values, "BRUTTO"), KrMoney("1512.90"));
    EXPECT_EQ(parts.DocumentKind, QStringLiteral("FZ"));
    EXPECT_EQ(parts.Description, QStringLiteral("Faktura zakupu FZ/9 Beta sp. z o.o."));
    EXPECT_EQ(TKrNamedTextArrayHelper::TextOf(parts.Lines[0].Attributes, QStringLiteral("PRZEZNACZENIE")), QStringLiteral("6"));

    // For self-charged VAT the supplier is owed the net alone, so BRUTTO stays 1000.00 while VAT
    // still shows 230.00 for posting. The country code is trimmed and put in capitals, and the
    // contractor id passed in comes back as the KONTRAHENT reference.
    TPurchaseInvoice wnt = KrPurchase({KrCostLine("Części", "23", "1000.00", "230.00")});
    wnt.Transaction = TPurchaseTransaction::ptrIntraEuGoods;
    wnt.SupplierCountry = QStringLiteral(" de ");
    const TKrSourceDocument selfCharged = TKrPurchaseInvoiceSource::FromPurchase(wnt, 4, options, {});
    EXPECT_EQ(KrPValue(selfCharged.Values, "BRUTTO"), KrMoney("1000.00"));
    EXPECT_EQ(KrPValue(selfCharged.Values, "VAT"), KrMoney("230.00"));
    EXPECT_EQ(TKrNamedTextArrayHelper::TextOf(selfCharged.Attributes, QStringLiteral("SAMONALICZENIE")), QStringLiteral("TAK"));
    EXPECT_EQ(TKrNamedTextArrayHelper::TextOf(selfCharged.Attributes, QStringLiteral("KRAJ")), QStringLiteral("DE"));
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(selfCharged.Refs, QStringLiteral("KONTRAHENT")), 4);

    // A VAT amount left on an exempt line is no VAT: it is not spread onto the taxed line either.
    const TKrSourceDocument exempt = TKrPurchaseInvoiceSource::FromPurchase(
        KrPurchase({KrCostLine("Usługa medyczna", "zw", "300.00", "69.00"), KrCostLine("Serwis", "23", "100.00", "23.00")}), 0,
        options, {});
    EXPECT_EQ(KrPLineTexts(exempt), (QStringList{QStringLiteral("USLUGI 300.00/0.00"), QStringLiteral("USLUGI 100.00/23.00")}));
    EXPECT_EQ(KrPValue(exempt.Values, "VAT"), KrMoney("23.00"));
    EXPECT_EQ(KrPValue(exempt.Values, "BRUTTO"), KrMoney("423.00"));

    // Two EUR lines convert to a grosz less than the per-rate net: the totals are spread over them again.
    TPurchaseInvoice eur = KrPurchase({KrCostLine("Hosting", "23", "0.50", "0.12"), KrCostLine("Domena", "23", "0.50", "0.11")});
    eur.CurrencyCode = QStringLiteral("EUR");
    eur.ExchangeRate = 4.33;
    const TKrSourceDocument spread = TKrPurchaseInvoiceSource::FromPurchase(eur, 0, options, {});
    Currency lines;
    for (const TKrSourceLine& l : spread.Lines)
        lines += KrPValue(l.Values, "NETTO");
    // The net of 1.00 EUR at 4.33 is 4.33 PLN, an odd number of grosze. Two equal lines of 2.165
    // cannot be rounded alike and still add up to it, so one of them has to take the difference.
    EXPECT_EQ(KrPValue(spread.Values, "NETTO"), KrMoney("4.33"));
    EXPECT_EQ(lines, KrPValue(spread.Values, "NETTO"));
    EXPECT_EQ(KrPValue(spread.Lines[0].Values, "NETTO_WALUTA"), KrMoney("0.50"));
    EXPECT_EQ(KrPValue(spread.Values, "NETTO_WALUTA"), KrMoney("1.00"));

    // Without a rate the two lines give way to a single BRAK_KURSU line, and the document's NETTO
    // reads zero, so the EUR amount is not taken for PLN.
    eur.ExchangeRate = 0;
    const TKrSourceDocument noRate = TKrPurchaseInvoiceSource::FromPurchase(eur, 0, options, {});
    ASSERT_EQ(noRate.Lines.size(), 1);
    EXPECT_EQ(noRate.Lines[0].Category, QStringLiteral("BRAK_KURSU"));
    EXPECT_EQ(noRate.Lines[0].Description, QStringLiteral("Brak kursu EUR faktury FZ/9"));
    EXPECT_EQ(noRate.Values.size(), 1);
    EXPECT_TRUE(KrPValue(noRate.Values, "NETTO").IsZero());
}

TEST_F(KrBooksFlowTest, PurchasesAreTakenApprovedInTheirPostingMonthOnly)
{
    const int beta = SavedContractor(QStringLiteral("Beta"), QStringLiteral("1234563218"));
    // Saves a purchase made on 28 February and issued on 3 March, so the date rule alone decides
    // its month. The saved object is returned because later steps need its id.
    auto saved = [&](const char* ANumber, TPurchaseState AState) {
        TPurchaseInvoice p = PurchaseToCheck(EncodeDate(2026, 3, 3), EncodeDate(2026, 3, 4), beta, QStringLiteral("Serwis"), "100.00",
                                             "23.00");
        p.Number = QString::fromLatin1(ANumber);
        p.PurchaseDate = EncodeDate(2026, 2, 28);
        p.State = AState;
        p.ContractorId = 0; // found by the supplier's tax id
        Purchases->Save(p, Admin.Login);
        return p;
    };
    const TPurchaseInvoice approved = saved("FZ/1", TPurchaseState::pstApproved);
    saved("FZ/2", TPurchaseState::pstToCheck);
    // Rejected while to check, then marked approved behind the program's back: still left out.
    const TPurchaseInvoice rejected = saved("FZ/3", TPurchaseState::pstToCheck);
    Purchases->SetRejected(rejected.Id, true, QStringLiteral("wydatek prywatny"), Admin.Login);
    // Rejection is kept apart from the state, so setting the state to approved must not undo it.
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE faktura_zakupu SET stan = 2 WHERE id = %1").arg(rejected.Id)).ExecSQL();
    const TPurchaseInvoice previous = saved("FZ/4", TPurchaseState::pstApproved);
    Purchases->SetPreviousProgram(previous.Id, true, Admin.Login);

    TKrPurchaseInvoiceSource byPurchase(&Db.Connection(), DefaultKrPurchaseSourceOptions());
    EXPECT_EQ(byPurchase.Caption(), QStringLiteral("Faktury zakupu i korekty"));
    const TKrSourceDocuments february = byPurchase.GetDocuments(Firm.Id, EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28));
    // Of the four purchases, FZ/2 is not approved, FZ/3 is rejected and FZ/4 belongs to the
    // previous program, which leaves FZ/1.
    ASSERT_EQ(february.size(), 1);
    EXPECT_EQ(february[0].Id, approved.Id);
    // The contractor id was saved as 0, so beta can come back here only if the source looked the
    // supplier up.
    EXPECT_EQ(february[0].ContractorId, beta);
    EXPECT_TRUE(byPurchase.GetDocuments(Firm.Id, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)).isEmpty());
    // The same data under the issue date moves FZ/1 from February to March.
    TKrPurchaseSourceOptions byIssue = DefaultKrPurchaseSourceOptions();
    byIssue.DateRule = kpdIssueDate;
    EXPECT_EQ(TKrPurchaseInvoiceSource(&Db.Connection(), byIssue).GetDocuments(Firm.Id, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)).size(),
              1);

    // The constructor itself must refuse a null connection, before any documents are asked for.
    EXPECT_EQ(MessageOf([] { TKrPurchaseInvoiceSource(nullptr, DefaultKrPurchaseSourceOptions()); }),
              QString::fromUtf8("Źródło faktur zakupu wymaga połączenia z bazą danych."));
}
