/*
 * Checks how document lines are proposed from a scan laid out as rows of cells. Header titles give
 * each column a kind, item rows are read by those columns, and missing amounts are worked out from
 * the printed ones. Where there is no item table, lines come from the summary of VAT rates or from
 * the premiums of a policy, and a table learned from one supplier document can read another. The
 * last tests cover the steps on finished lines: signs set against the amount to pay, negative
 * lines merged, and amounts or quantities recalculated. Fixtures are built afresh in each test.
 */
#include "ocr/tests/DocumentLinesTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Takes a decimal point, unlike the fixture cells, which use the decimal comma of a printed
// invoice.
Currency Amount(const char* AText)
{
    return Currency::FromString(QLatin1String(AText));
}

QList<TColumnKind> KindsOf(const QList<THeaderCell>& ACells)
{
    QList<TColumnKind> kinds;
    for (const THeaderCell& cell : ACells)
        kinds << cell.Kind;
    return kinds;
}

// Runs a single row through the two header steps: HeaderCells cuts it into cells, then
// ClassifyHeaderCells sets the kinds in place. The whole row is classified at once because a
// title's kind can depend on the titles before it.
QList<TColumnKind> ClassifiedRow(const std::vector<TLayoutCellText>& ACells)
{
    const QList<TDocumentLayoutRow> rows = TLayoutFixture().Row(100, ACells).Rows();
    QList<THeaderCell> cells = HeaderCells(rows.first());
    ClassifyHeaderCells(cells);
    return KindsOf(cells);
}

// The plain text is left empty, so whatever is proposed comes from the layout. A null AExpected
// means that no amount to pay is known, and the default table is an empty template, which leaves
// the reading to the generic rules.
TDocumentLinesProposal Propose(const TLayoutFixture& AFixture, const char* AExpected,
                               const TDocumentTableTemplate& ATable = TDocumentTableTemplate())
{
    return TDocumentLineParser::ProposeLines(AFixture.Text(), QString(), AExpected ? Amount(AExpected) : Currency(),
                                             AExpected != nullptr, ATable);
}

// The unit name stays empty, so a test that finds szt afterwards knows that the tested step filled
// it in.
TDocumentLineProposal Ln(const QString& AName, double AQuantity, Currency AUnitNet, Currency ANet, const QString& ARate,
                         Currency AVat, Currency AGross)
{
    return TDocumentLineProposal{AName, AQuantity, QString(), AUnitNet, ANet, ARate, AVat, AGross};
}

// The three items add up to the totals printed in ThreeItemInvoice: net 20 + 300 + 60 = 380, VAT
// 4.60 + 69 + 3 = 76.60 and gross 24.60 + 369 + 63 = 456.60. Change one of them and the totals row
// and the amount to pay must change too.
const TInvoiceItem Paper{"Papier ksero A4", "2", "10,00", "20,00", "23%", "4,60", "24,60"};
const TInvoiceItem Toner{"Toner czarny", "1", "300,00", "300,00", "23%", "69,00", "369,00"};
const TInvoiceItem Book{"Książka", "3", "20,00", "60,00", "5%", "3,00", "63,00"};

TLayoutFixture ThreeItemInvoice(int AShift = 0)
{
    TLayoutFixture f;
    f.Row(200, {{100 + AShift, "FAKTURA VAT 12/2026"}}).Row(500, InvoiceHeaderCells(AShift));
    f.Row(560, InvoiceItemCells(1, Paper, AShift)).Row(620, InvoiceItemCells(2, Toner, AShift)).Row(680, InvoiceItemCells(3, Book, AShift));
    // The totals stand under the same columns as the items, so only the word Razem keeps this row
    // from being read as a fourth item.
    f.Row(740, {{1060 + AShift, "Razem:"}, {1320 + AShift, "380,00"}, {1800 + AShift, "76,60"}, {2040 + AShift, "456,60"}});
    f.Row(820, {{100 + AShift, "Do zapłaty: 456,60 zł"}});
    return f;
}

} // namespace

TEST(DocumentLineTableTest, HeaderTitlesGiveColumnKinds)
{
    using K = TColumnKind;
    // Kinds are expected from left to right in the order of the printed cells, so a title split in
    // two or joined to its neighbour would fail here as well.
    EXPECT_EQ(ClassifiedRow(InvoiceHeaderCells()), (QList<K>{K::ckIndex, K::ckName, K::ckQuantity, K::ckUnit, K::ckUnitPrice, K::ckNet,
                                                             K::ckRate, K::ckVat, K::ckGross}));
    // Price titles are told apart by the word beside them: Extended Price is a net amount, and
    // Total Price in the next case is gross.
    EXPECT_EQ(ClassifiedRow({{100, "Description"}, {700, "Qty"}, {900, "Unit Price"}, {1300, "Extended Price"}}),
              (QList<K>{K::ckName, K::ckQuantity, K::ckUnitPrice, K::ckNet}));
    EXPECT_EQ(ClassifiedRow({{100, "Description"}, {900, "Unit Price"}, {1300, "Total Price"}}),
              (QList<K>{K::ckName, K::ckUnitPrice, K::ckGross}));
    // The first plain Należność becomes the net column. The same title further right does not
    // become a second net column and is left as other, so its amounts cannot replace the net.
    EXPECT_EQ(ClassifiedRow({{100, "Nazwa"}, {700, "Należność"}, {1100, "Należność VAT"}, {1600, "Należność"}}),
              (QList<K>{K::ckName, K::ckNet, K::ckVat, K::ckOther}));
    // An Lp. title stays a cell of its own however close the next title stands.
    EXPECT_EQ(ClassifiedRow({{100, "Lp."}, {163, "Nazwa"}}), (QList<K>{K::ckIndex, K::ckName}));

    // NETTO is recognised even at the start of a longer word, but NR has to stand alone, which is
    // why NRX is not an index column.
    const std::pair<const char*, K> titles[] = {{"CENA JEDN. NETTO", K::ckUnitPrice}, {"STAWKA VAT", K::ckRate},
                                                {"KWOTA VAT", K::ckVat},             {"J.M.", K::ckUnit},
                                                {"NETTOWY", K::ckNet},               {"NRX", K::ckOther},
                                                {"NR", K::ckIndex}};
    for (const auto& [title, kind] : titles)
        EXPECT_EQ(HeaderColumnKind(QLatin1String(title)), kind) << title;

    // Two-line titles: Wartość / VAT / Wartość over netto / VAT / brutto, neither with an amount.
    TLayoutFixture twoLine;
    twoLine.Row(100, {{100, "Nazwa"}, {700, "Wartość"}, {1100, "VAT"}, {1400, "Wartość"}})
        .Row(140, {{700, "netto"}, {1100, "VAT"}, {1400, "brutto"}})
        .Row(200, {{100, "Usługa transportowa"}, {700, "100,00"}, {1100, "23,00"}, {1400, "123,00"}})
        .Row(260, {{100, "Razem"}, {1400, "123,00"}});
    const TTableLinesResult twoLineRead = FindTableLines(twoLine.Rows());
    ASSERT_EQ(twoLineRead.Lines.size(), 1);
    // EndRow counts rows from zero and points at the row that ended the table. The two title rows
    // are 0 and 1, the item is 2 and Razem is 3.
    EXPECT_EQ(twoLineRead.EndRow, 3);
    EXPECT_EQ(twoLineRead.Lines[0].Net, Amount("100"));
    EXPECT_EQ(twoLineRead.Lines[0].Vat, Amount("23"));
    EXPECT_EQ(twoLineRead.Lines[0].Rate, QStringLiteral("23")) << "a rate from the amounts";
}

TEST(DocumentLineTableTest, ItemRowsCompleteWhatTheyDoNotPrint)
{
    // The item holds the cells as printed, and the strings after it are the amounts expected once
    // the line has been completed.
    struct TCase {
        const char* Name;
        TInvoiceItem Item;
        const char *Net, *Vat, *Gross, *Rate, *UnitNet;
    };
    // A missing amount follows from those that are there: gross 123 at 23% gives net 123 / 1.23 =
    // 100, and 3 pieces at 10 with 8% give 30, 2.40 and 32.40. A rate is taken from the amounts
    // only when it comes close to a known one: 7.20 on 100 is 0.8 of a point from 8, while 6.80 is
    // 1.2 away and leaves the rate empty. A unit price needs a printed price or a quantity to
    // divide by, as in 50 / 2 = 25, and otherwise stays zero.
    const TCase cases[] = {
        {"net and rate", {"a", "", "", "100,00", "23%", "", ""}, "100", "23", "123", "23", "0"},
        {"gross and rate", {"a", "", "", "", "23%", "", "123,00"}, "100", "23", "123", "23", "0"},
        {"exempt gross", {"a", "", "", "", "zw", "", "50,00"}, "50", "0", "50", "zw", "0"},
        {"quantity and price", {"a", "3", "10,00", "", "", "", ""}, "30", "0", "30", "", "10"},
        {"quantity, price and rate", {"a", "3", "10,00", "", "8%", "", ""}, "30", "2.4", "32.4", "8", "10"},
        {"rate from 7,20", {"a", "", "", "100,00", "", "7,20", ""}, "100", "7.2", "107.2", "8", "0"},
        {"no rate from 6,80", {"a", "", "", "100,00", "", "6,80", ""}, "100", "6.8", "106.8", "", "0"},
        {"rate in the VAT cell", {"a", "2", "", "50,00", "", "8%", ""}, "50", "4", "54", "8", "25"},
        {"minus in parentheses", {"Rabat", "", "", "(10,00)", "23%", "(2,30)", "(12,30)"}, "-10", "-2.3", "-12.3", "23", "0"}};
    for (const TCase& c : cases) {
        TLayoutFixture f;
        f.Row(100, InvoiceHeaderCells()).Row(160, InvoiceItemCells(1, c.Item));
        const TTableLinesResult read = FindTableLines(f.Rows());
        // This has to stop the test, because the next line takes the first element of the list.
        ASSERT_EQ(read.Lines.size(), 1) << c.Name;
        const TDocumentLineProposal& line = read.Lines[0];
        EXPECT_EQ(line.Net, Amount(c.Net)) << c.Name;
        EXPECT_EQ(line.Vat, Amount(c.Vat)) << c.Name;
        EXPECT_EQ(line.Gross, Amount(c.Gross)) << c.Name;
        EXPECT_EQ(line.Rate, QLatin1String(c.Rate)) << c.Name;
        EXPECT_EQ(line.UnitNet, Amount(c.UnitNet)) << c.Name;
        EXPECT_EQ(line.UnitName, QStringLiteral("szt")) << c.Name;
    }
}

TEST(DocumentLineTableTest, NamesWrapCodesSkipAndTheTableEnds)
{
    using namespace InvoiceColumns;
    TLayoutFixture f;
    // Rows count from zero with the header as 0. The first item takes Zestaw from above and
    // narzędzi from below, and the row with the CN code is passed over. Rows 7 and 8 hold only a
    // dash, so row 9 ends the table and the complete item in row 10 is not read.
    f.Row(100, InvoiceHeaderCells())
        .Row(160, {{Name, "Zestaw"}})
        .Row(200, InvoiceItemCells(1, {"", "1", "", "10,00", "23%", "2,30", "12,30"}))
        .Row(240, {{Name, "narzędzi"}})
        .Row(280, {{Name, "CN 8205"}})
        .Row(320, InvoiceItemCells(2, {"Śruby", "", "", "5,00", "23%", "1,15", "6,15"}))
        .Row(360, {{Name, "luzem"}})
        .Row(400, {{Rate, "-"}})
        .Row(440, {{Rate, "-"}})
        .Row(480, {{Name, "Stopka drukarni"}})
        .Row(520, InvoiceItemCells(3, {"Za tabelą", "", "", "9,00", "23%", "", ""}));
    const TTableLinesResult read = FindTableLines(f.Rows());
    ASSERT_EQ(read.Lines.size(), 2);
    EXPECT_EQ(read.Lines[0].Name, QStringLiteral("Zestaw narzędzi")) << "a name printed above its amounts, continued below them";
    EXPECT_EQ(read.Lines[1].Name, QStringLiteral("Śruby luzem")) << "the row right after an item continues its name";
    EXPECT_EQ(read.EndRow, 9) << "two rows without a name, then a third unrelated row end the table";

    // A table continued on the next page keeps only the first page; Razem among the first words ends it.
    TLayoutFixture pages;
    // The vertical position starts again at 100 on the new page, so the second item is kept out by
    // its page and not by its distance.
    pages.Row(100, InvoiceHeaderCells()).Row(160, InvoiceItemCells(1, Paper)).Page().Row(100, InvoiceItemCells(2, Toner));
    EXPECT_EQ(FindTableLines(pages.Rows()).Lines.size(), 1);
    TLayoutFixture razem;
    // The totals are one cell at the left edge here, with no column to tell them by, so the row is
    // recognised by its first word.
    razem.Row(100, InvoiceHeaderCells()).Row(160, InvoiceItemCells(1, Paper)).Row(220, {{100, "Razem 20,00 4,60 24,60"}});
    EXPECT_EQ(FindTableLines(razem.Rows()).EndRow, 2);
    TLayoutFixture none;
    none.Row(100, {{100, "Faktura"}}).Row(160, {{100, "Do zapłaty 10,00"}});
    // No header was found, which is reported as -1 because 0 would be a valid row.
    EXPECT_EQ(FindTableLines(none.Rows()).EndRow, -1);
}

TEST(DocumentLineTableTest, ThreeItemsMatchingTheAmountToPay)
{
    const TDocumentLinesProposal proposal = Propose(ThreeItemInvoice(), "456.60");
    ASSERT_EQ(proposal.Count(), 3);
    EXPECT_EQ(proposal.Source, TDocumentLinesSource::dlsTable);
    EXPECT_EQ(proposal.Summary(),
              QStringLiteral("Pozycje z rozpoznanego tekstu: 3, suma zgodna z kwotą do zapłaty - sprawdź z podglądem skanu."));
    // The last item has the values least like the others, with its own rate and a quantity above
    // one, so a mix-up of rows or columns would show.
    EXPECT_EQ(proposal.Lines[2].Name, QStringLiteral("Książka"));
    EXPECT_EQ(proposal.Lines[2].Quantity, 3);
    EXPECT_EQ(proposal.Lines[2].UnitNet, Amount("20"));
    EXPECT_EQ(proposal.Lines[2].Rate, QStringLiteral("5"));
}

TEST(DocumentLineTableTest, ShippingUnderTheTableAndTheDocumentsSingleRate)
{
    using namespace InvoiceColumns;
    TLayoutFixture shipping;
    // Only the gross of the shipping is printed. Since the table has a single rate, that rate
    // splits it: 15 / 1.23 = 12.195, rounded to 12.20, and the remaining 2.80 is VAT. Net and VAT
    // therefore add up exactly to the printed 15.
    shipping.Row(100, InvoiceHeaderCells())
        .Row(160, InvoiceItemCells(1, {"Kabel", "", "", "81,30", "23%", "18,70", "100,00"}))
        .Row(220, {{Price, "Koszty wysyłki:"}, {Gross, "15,00"}});
    TDocumentLinesProposal proposal = Propose(shipping, "115.00");
    ASSERT_EQ(proposal.Count(), 2);
    // The colon belongs to the print and not to the name, so it is dropped.
    EXPECT_EQ(proposal.Lines[1].Name, QStringLiteral("Koszty wysyłki"));
    EXPECT_EQ(proposal.Lines[1].Net, Amount("12.20"));
    EXPECT_EQ(proposal.Lines[1].Vat, Amount("2.80"));
    EXPECT_EQ(proposal.Lines[1].Rate, QStringLiteral("23"));
    EXPECT_EQ(proposal.Lines[1].Quantity, 1);
    EXPECT_TRUE(proposal.MatchesExpected());

    // Lines at two rates have no common rate: the shipping line goes in without VAT when that matches.
    TLayoutFixture mixed;
    // The gross amounts are 12.30 + 10.50 + 7.20 = 30, so the amount to pay is met by adding the
    // shipping line just as printed.
    mixed.Row(100, InvoiceHeaderCells())
        .Row(160, InvoiceItemCells(1, {"Kabel", "", "", "10,00", "23%", "2,30", "12,30"}))
        .Row(220, InvoiceItemCells(2, {"Atlas", "", "", "10,00", "5%", "0,50", "10,50"}))
        .Row(280, {{Price, "Transport:"}, {Gross, "7,20"}});
    proposal = Propose(mixed, "30.00");
    ASSERT_EQ(proposal.Count(), 3);
    EXPECT_EQ(proposal.Lines[2].Vat, Currency());
    EXPECT_EQ(proposal.Lines[2].Gross, Amount("7.2"));

    // Rate-less net lines take the one rate printed on the document.
    for (const auto& [summary, lines] : {std::pair("Stawka 23%", 2), std::pair("23% i 8%", 2)}) {
        TLayoutFixture rateless;
        rateless.Row(100, {{100, "Lp."}, {220, "Nazwa"}, {1320, "Wartość netto"}})
            .Row(160, {{100, "1"}, {220, "Projekt"}, {1320, "60,00"}})
            .Row(220, {{100, "2"}, {220, "Wdrożenie"}, {1320, "40,00"}})
            .Row(400, {{1320, summary}});
        proposal = Propose(rateless, "123.00");
        ASSERT_EQ(proposal.Count(), lines) << summary;
        const bool applied = QLatin1String(summary) == QLatin1String("Stawka 23%");
        EXPECT_EQ(proposal.Lines[0].Rate, applied ? QStringLiteral("23") : QString()) << summary;
        EXPECT_EQ(proposal.Lines[0].Vat, applied ? Amount("13.80") : Currency()) << summary;
        EXPECT_EQ(proposal.MatchesExpected(), applied) << summary;
    }
}

TEST(DocumentLineTableTest, RateSummaryWithoutATable)
{
    TLayoutFixture f;
    // There is no header row, so the lines come from the rate rows. The 23% row is printed twice
    // but must count once: 1230 + 54 = 1284, while a second count would overshoot the amount to
    // pay.
    f.Row(100, {{100, "Faktura 7/2026"}})
        .Row(300, {{100, "23% 1 000,00 230,00 1 230,00"}})
        .Row(360, {{100, "8% 50,00 4,00 54,00"}})
        .Row(420, {{100, "23% 1 000,00 230,00 1 230,00"}})
        .Row(480, {{100, "Do zapłaty 1 284,00"}});
    const TDocumentLinesProposal proposal = Propose(f, "1284.00");
    EXPECT_EQ(proposal.Source, TDocumentLinesSource::dlsRates);
    ASSERT_EQ(proposal.Count(), 2);
    EXPECT_EQ(proposal.Lines[0].Name, QStringLiteral("Stawka 23% według skanu"));
    EXPECT_EQ(proposal.Lines[1].Name, QStringLiteral("Stawka 8% według skanu"));
    // A rate summary says nothing about pieces, so each line stands for one piece whose unit price
    // is the whole net.
    for (const TDocumentLineProposal& line : proposal.Lines) {
        EXPECT_EQ(line.Quantity, 1);
        EXPECT_EQ(line.UnitName, QStringLiteral("szt"));
        EXPECT_EQ(line.UnitNet, line.Net);
    }
    EXPECT_TRUE(proposal.Summary().startsWith(QStringLiteral("Pozycje według stawek z podsumowania skanu: 2, suma zgodna")));

    // The plain text stands in when the document has no layout text.
    const TDocumentLinesProposal plain = TDocumentLineParser::ProposeLines(
        QString(), QStringLiteral("Faktura\r\nzw 200,00 200,00\nnetto 100,00 23% 23,00"), Currency(), false, {});
    ASSERT_EQ(plain.Count(), 2) << "the net may stand before its rate: net, rate, VAT, gross";
    EXPECT_EQ(plain.Lines[0].Rate, QStringLiteral("zw"));
    EXPECT_EQ(plain.Lines[0].Gross, Amount("400"));
    EXPECT_EQ(plain.Lines[1].Rate, QStringLiteral("23"));
    EXPECT_EQ(plain.Lines[1].Net, Amount("100"));
    EXPECT_EQ(plain.Lines[1].Gross, Amount("123"));

    // Rows of one rate above their summary: the summary, the last line of the rate that agrees, is the line.
    const QList<TDocumentLineProposal> summed = RateSummaryLines(
        {"1 Usluga ksiegowa 1 szt 10,00 10,00 23% 2,30 12,30", "2 Druk 2 szt 10,00 20,00 23% 4,60 24,60",
         "W tym: 30,00 23% 6,90 36,90", "Razem 30,00 6,90 36,90"});
    ASSERT_EQ(summed.size(), 1);
    // The item rows hold 10 and 20 at the same rate and the summary holds 30. Keeping all three
    // would count the sale twice, and keeping the first would lose most of it.
    EXPECT_EQ(summed[0].Net, Amount("30"));
    EXPECT_EQ(summed[0].Vat, Amount("6.90"));

    struct TRow {
        const char* Text;
        bool Accepted;
    };
    // The VAT may differ a little from the rate, and the margin grows with the amount. On 100 the
    // exact VAT is 23, so 23.40 passes and 25 does not. On 3 it is 0.69, so 0.74 passes and 0.75
    // does not. When a gross is printed it must also fit, and 100 + 23 against 124 is refused.
    const TRow rows[] = {{"23% 100,00 23,40", true}, {"23% 100,00 25,00", false}, {"23% 3,00 0,74", true},
                         {"23% 3,00 0,75", false},   {"23% 100,00 23,00 124,00", false}, {"np 10,00 0,00 10,00", true},
                         {"zw 10,00 1,00 12,00", false}, {"0% 10,00 0,00", true}};
    for (const TRow& row : rows)
        EXPECT_EQ(RateSummaryLines({QLatin1String(row.Text)}).size(), row.Accepted ? 1 : 0) << row.Text;
    const QList<TDocumentLineProposal> retried = RateSummaryLines({"23% 100,00 25,00", "23% 100,00 23,00"});
    ASSERT_EQ(retried.size(), 1) << "a rejected row does not use up its rate";
    EXPECT_EQ(retried[0].Vat, Amount("23"));
}

TEST(DocumentLineTableTest, PremiumsOfAnInsurancePolicy)
{
    TLayoutFixture f;
    // The premiums 1234 + 2100 + 50 make the 3384 to pay. The tick mark and the remark in
    // parentheses are removed from the names, and the sum inside that remark must not be taken for
    // a premium. Suma składek ends the list, so Assistance below it is not read.
    f.Row(100, {{100, "Polisa nr PZ/2026/77"}})
        .Row(300, {{100, "Zakres ubezpieczenia"}, {1500, "Składka"}})
        .Row(360, {{100, "☑ OC"}, {1500, "1 234,00 zł"}})
        .Row(420, {{100, "AC (suma ubezpieczenia 50 000 zł)"}, {1500, "2 100,00 zł"}})
        .Row(480, {{100, "NNW"}, {1500, "50,00 zł"}})
        .Row(540, {{100, "Suma składek"}, {1500, "3 384,00 zł"}})
        .Row(600, {{100, "Assistance"}, {1500, "10,00"}});
    const TDocumentLinesProposal proposal = Propose(f, "3384.00");
    ASSERT_EQ(proposal.Count(), 3);
    const std::pair<const char*, const char*> expected[] = {{"OC", "1234"}, {"AC", "2100"}, {"NNW", "50"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(proposal.Lines[i].Name, QLatin1String(expected[i].first));
        // Premiums are entered as VAT exempt, so the single printed amount serves as both net and
        // gross.
        EXPECT_EQ(proposal.Lines[i].Rate, QStringLiteral("zw"));
        EXPECT_EQ(proposal.Lines[i].Net, Amount(expected[i].second));
        EXPECT_EQ(proposal.Lines[i].Gross, Amount(expected[i].second));
        EXPECT_EQ(proposal.Lines[i].Quantity, 1);
    }
    EXPECT_TRUE(proposal.MatchesExpected());

    // A thousands group set far apart stays in the name; a long title or one with a digit is no premium column.
    TLayoutFixture apart;
    // Joined too eagerly, the row would read as a premium of 1 234,00 for OC.
    apart.Row(300, {{100, "Ryzyko"}, {1500, "Składka"}}).Row(360, {{100, "OC 1"}, {1500, "234,00"}});
    const QList<TDocumentLineProposal> lines = PolicyPremiumLines(apart.Rows());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].Name, QStringLiteral("OC 1"));
    EXPECT_EQ(lines[0].Net, Amount("234"));
    for (const char* title : {"Składka łączna za okres ubezpieczenia", "Składka 2026"}) {
        TLayoutFixture other;
        other.Row(300, {{100, "Ryzyko"}, {1500, title}}).Row(360, {{100, "OC"}, {1500, "234,00"}});
        EXPECT_TRUE(PolicyPremiumLines(other.Rows()).isEmpty()) << title;
    }
}

TEST(DocumentLineTableTest, LearnedSupplierTableReadsAShiftedDocument)
{
    // The supplier's titles are unknown to the keyword rules: only the learned columns can read them.
    const auto document = [](int AShift, int ATop) {
        TLayoutFixture f;
        f.Row(ATop, {{100 + AShift, "Poz"}, {220 + AShift, "Asortyment"}, {1320 + AShift, "Wart"}, {1800 + AShift, "Podat"},
                     {2040 + AShift, "Kwota"}});
        f.Row(ATop + 60, {{100 + AShift, "1"}, {220 + AShift, "Olej silnikowy"}, {1320 + AShift, "100,00"}, {1800 + AShift, "23,00"},
                          {2040 + AShift, "123,00"}});
        f.Row(ATop + 120, {{100 + AShift, "2"}, {220 + AShift, "Filtr"}, {1320 + AShift, "50,00"}, {1800 + AShift, "11,50"},
                           {2040 + AShift, "61,50"}});
        f.Row(ATop + 200, {{100 + AShift, "Do zapłaty 184,50"}});
        return f;
    };
    // These lines stand for the correct content of the document. Learning looks up their amounts
    // in the scan to find out which column holds which value.
    TDocumentLineProposal oil;
    oil.Name = QStringLiteral("Olej silnikowy");
    oil.Quantity = 1;
    oil.UnitNet = oil.Net = Amount("100");
    oil.Rate = QStringLiteral("23");
    oil.Vat = Amount("23");
    oil.Gross = Amount("123");
    TDocumentLineProposal filter = oil;
    filter.Name = QStringLiteral("Filtr");
    filter.UnitNet = filter.Net = Amount("50");
    filter.Vat = Amount("11.5");
    filter.Gross = Amount("61.5");
    // Its amounts appear nowhere in the document. Placed between two lines that can be found, it
    // shows that one unmatched line does not stop the learning.
    TDocumentLineProposal missing = oil;
    missing.Gross = Amount("999");
    missing.Net = Amount("998");

    TDocumentTableTemplate table;
    ASSERT_TRUE(TDocumentLineParser::LearnTable(document(0, 500).Text(), {oil, missing, filter}, table));
    EXPECT_EQ(table.Page, 1);
    EXPECT_EQ(table.Header, QStringLiteral("POZ ASORTYMENT WART PODAT KWOTA"));
    // Positions are kept as fractions of the page size, rounded to five places, so they do not
    // depend on the size of the scan. The left edge at 100 becomes 0.04032, and the net column at
    // 1320 becomes 0.53226.
    EXPECT_DOUBLE_EQ(table.HeaderLeft, 0.04032);
    EXPECT_DOUBLE_EQ(table.HeaderTop, 0.14253);
    using L = TDocumentLineColumnKind;
    QList<L> kinds;
    for (const TDocumentLineColumn& column : table.Columns)
        kinds << column.Kind;
    EXPECT_EQ(kinds, (QList<L>{L::lckIndex, L::lckName, L::lckNet, L::lckVat, L::lckGross}));
    EXPECT_DOUBLE_EQ(table.Columns[2].Left, 0.53226);

    EXPECT_TRUE(Propose(document(0, 900), "184.50").Lines.isEmpty()) << "the generic rules do not read these titles";
    // This copy stands 50 further right and 400 lower than the learned one, so the columns fit
    // only after they are moved along with the header that was found.
    const TDocumentLinesProposal shifted = Propose(document(50, 900), "184.50", table);
    ASSERT_EQ(shifted.Count(), 2);
    EXPECT_TRUE(shifted.FromTemplate);
    EXPECT_EQ(shifted.Lines[0].Name, QStringLiteral("Olej silnikowy"));
    EXPECT_EQ(shifted.Lines[1].Gross, Amount("61.5"));
    EXPECT_TRUE(shifted.Summary().startsWith(QStringLiteral("Pozycje z rozpoznanego tekstu według wzorca dostawcy: 2, suma zgodna")));

    // Starting from a filled template shows that a failed attempt empties it, so old columns
    // cannot be mistaken for a new result.
    TDocumentTableTemplate failed = table;
    EXPECT_FALSE(TDocumentLineParser::LearnTable(document(0, 500).Text(), {missing}, failed));
    EXPECT_TRUE(failed.IsEmpty());
    TLayoutFixture topOfPage;
    topOfPage.Row(100, {{220, "Olej"}, {1320, "100,00"}, {1800, "23,00"}, {2040, "123,00"}});
    EXPECT_FALSE(TDocumentLineParser::LearnTable(topOfPage.Text(), {oil}, failed)) << "no header row above the first line";

    // Punctuation around a word is ignored, so LP. equals LP. Five words are shared out of six in
    // the longer header, and in the next case three out of five. An empty header gives 0 and not a
    // division by zero.
    EXPECT_DOUBLE_EQ(HeaderWordOverlap(QStringLiteral("LP. NAZWA ILOSC CENA WARTOSC NETTO"), QStringLiteral("LP NAZWA ILOSC CENA WARTOSC")),
                     5.0 / 6.0);
    EXPECT_DOUBLE_EQ(HeaderWordOverlap(QStringLiteral("LP NAZWA (ILOSC)"), QStringLiteral("LP NAZWA ILOSC CENA WARTOSC")), 0.6);
    EXPECT_DOUBLE_EQ(HeaderWordOverlap(QString(), QStringLiteral("LP")), 0);
    // The starting value differs from both expected results, so each call is seen to write its
    // output. An unknown name returns false and also sets the kind to other.
    TDocumentLineColumnKind kind = L::lckNet;
    EXPECT_TRUE(TryColumnKindFromName(QStringLiteral("GROSS"), kind));
    EXPECT_EQ(kind, L::lckGross);
    EXPECT_FALSE(TryColumnKindFromName(QStringLiteral("price"), kind));
    EXPECT_EQ(kind, L::lckOther);
}

TEST(DocumentLineTableTest, SignsAgainstTheAmountToPay)
{
    using namespace InvoiceColumns;
    TLayoutFixture f;
    f.Row(100, InvoiceHeaderCells());
    int y = 160, index = 1;
    // The lines add up to 150 against 90 to pay. Turning the sign of a line lowers the sum by
    // twice its amount, so the surplus of 60 points to the line of 30: 100 + 20 - 30 = 90.
    for (const char* gross : {"100,00", "20,00", "30,00"})
        f.Row(y += 60, InvoiceItemCells(index++, {"Pozycja", "", "", gross, "zw", "0,00", gross}));
    TDocumentLinesProposal proposal = Propose(f, "90.00");
    ASSERT_EQ(proposal.Count(), 3);
    EXPECT_EQ(proposal.NegatedLine, 3);
    EXPECT_EQ(proposal.Lines[2].Gross, Amount("-30"));
    // The unit price takes the minus as well, so that quantity times price still gives the net.
    EXPECT_EQ(proposal.Lines[2].UnitNet, Amount("-30"));
    EXPECT_TRUE(proposal.Summary().contains(
        QStringLiteral(", pozycja 3 z kwotą ujemną (minus nieodczytany - wynika z kwoty do zapłaty)")));
    EXPECT_TRUE(proposal.HasNegativeAmounts());

    TDocumentLinesProposal twice;
    twice.HasExpected = true;
    twice.Expected = Amount("100");
    // The sum is 160 against 100, and turning either line of 30 would settle it. With nothing to
    // choose between them the call returns 0 and changes neither line.
    for (const char* gross : {"100", "30", "30"})
        twice.Lines << Ln("x", 1, {}, Amount(gross), "zw", {}, Amount(gross));
    EXPECT_EQ(twice.FixNegatedLine(), 0) << "two candidates";
    EXPECT_EQ(twice.Lines[1].Gross, Amount("30"));

    TDocumentLinesProposal merge;
    merge.HasExpected = true;
    merge.Expected = Amount("98.40");
    // The discount is taken off the line with the same rate: net 100 - 20 = 80, VAT 23 - 4.60 =
    // 18.40 and gross 123 - 24.60 = 98.40. The sum of the proposal does not change, and the name
    // records what was deducted.
    merge.Lines << Ln(" Laptop ", 1, Amount("100"), Amount("100"), "23", Amount("23"), Amount("123"))
                << Ln("Rabat", 1, Amount("-20"), Amount("-20"), "23", Amount("-4.6"), Amount("-24.6"));
    // The copy is made before the merge and gets a negative line at 8% with no positive line at
    // that rate to take it. The extra -1 and 1 cancel out, so the sum still matches and only the
    // rate stands in the way. The merge is all or nothing, so the 23% pair stays apart too and the
    // count remains 4.
    TDocumentLinesProposal failing = merge;
    failing.Lines << Ln("Zwrot", 1, {}, Amount("-1"), "8", {}, Amount("-1"))
                  << Ln("Opłata", 1, {}, Amount("1"), "zw", {}, Amount("1"));
    ASSERT_TRUE(merge.MergeNegativeLines());
    ASSERT_EQ(merge.Count(), 1);
    EXPECT_EQ(merge.Lines[0].Name, QStringLiteral("Laptop (po odjęciu: Rabat)"));
    EXPECT_EQ(merge.Lines[0].Net, Amount("80"));
    EXPECT_EQ(merge.Lines[0].UnitNet, Amount("80"));
    EXPECT_EQ(merge.Lines[0].Vat, Amount("18.4"));
    EXPECT_EQ(merge.Lines[0].Gross, Amount("98.4"));
    EXPECT_EQ(merge.Lines[0].UnitName, QStringLiteral("szt"));
    EXPECT_TRUE(merge.NegativeMerged);
    EXPECT_FALSE(failing.MergeNegativeLines()) << "a rate with only a negative line";
    EXPECT_EQ(failing.Count(), 4);
    EXPECT_FALSE(failing.NegativeMerged);
}

TEST(DocumentLineTableTest, RecalculationAndQuantities)
{
    // Line is the state just after the user's edit, Changed names the edited field, and the
    // strings are the amounts expected once the others have followed.
    struct TCase {
        const char* Name;
        TDocumentLineProposal Line;
        TDocumentLineField Changed;
        const char *UnitNet, *Net, *Vat, *Gross;
    };
    using F = TDocumentLineField;
    // An edit runs forward to the gross or back from it. A quantity of 3 at 9.99 gives 29.97, 6.89
    // and 36.86, while a gross of 100 at 23% gives net 81.30 and VAT 18.70. A quantity of 0 is
    // never divided by, so the unit price stays as it was. Without a rate the entered VAT is kept,
    // and an edited VAT changes only the gross. A new rate leaves the unit price at 7 although the
    // net is 10. Halves round away from zero, so 0.025 becomes 0.03.
    const TCase cases[] = {
        {"quantity", Ln("a", 3, Amount("9.99"), {}, "23", {}, {}), F::dlfQuantity, "9.99", "29.97", "6.89", "36.86"},
        {"quantity 0", Ln("a", 0, Amount("9.99"), Amount("5"), "23", Amount("1"), Amount("7")), F::dlfQuantity, "9.99", "5", "1", "7"},
        {"gross exempt", Ln("a", 2, {}, {}, "zw", Amount("3"), Amount("123")), F::dlfGross, "61.5", "123", "0", "123"},
        {"gross 23", Ln("a", 0, {}, {}, "23", {}, Amount("100")), F::dlfGross, "0", "81.3", "18.7", "100"},
        {"net without rate", Ln("a", 3, {}, Amount("10"), "", Amount("1.5"), {}), F::dlfNet, "3.33", "10", "1.5", "11.5"},
        {"net 8", Ln("a", 3, {}, Amount("10.01"), "8", {}, {}), F::dlfNet, "3.34", "10.01", "0.8", "10.81"},
        {"rate", Ln("a", 1, Amount("7"), Amount("10"), "5", {}, {}), F::dlfRate, "7", "10", "0.5", "10.5"},
        {"vat", Ln("a", 1, {}, Amount("10"), "23", Amount("2"), {}), F::dlfVat, "0", "10", "2", "12"},
        {"name", Ln("a", 1, {}, Amount("10"), "23", {}, {}), F::dlfName, "0", "10", "0", "0"},
        {"half away", Ln("a", 1, Amount("0.025"), {}, "", {}, {}), F::dlfUnitNet, "0.025", "0.03", "0", "0.03"}};
    for (const TCase& c : cases) {
        // Recalculate changes the line in place, so it works on a copy of the constant case.
        TDocumentLineProposal line = c.Line;
        TDocumentLineProposalHelper::Recalculate(line, c.Changed);
        EXPECT_EQ(line.UnitNet, Amount(c.UnitNet)) << c.Name;
        EXPECT_EQ(line.Net, Amount(c.Net)) << c.Name;
        EXPECT_EQ(line.Vat, Amount(c.Vat)) << c.Name;
        EXPECT_EQ(line.Gross, Amount(c.Gross)) << c.Name;
    }

    // The quantity is net divided by unit price, rounded to three places: 37.49 / 12.50 = 2.9992
    // gives 2.999. When the price is zero, or the result rounds to zero as 0.01 / 1000 does, the
    // line becomes one piece priced at its whole net.
    const std::tuple<const char*, const char*, double, const char*> quantities[] = {
        {"12.50", "37.50", 3, "12.5"}, {"12.50", "37.49", 2.999, "12.5"}, {"12.99", "40.00", 3.079, "12.99"},
        {"0", "40.00", 1, "40"},       {"1000", "0.01", 1, "0.01"}};
    for (const auto& [unitNet, net, quantity, finalUnitNet] : quantities) {
        QList<TDocumentLineProposal> lines{Ln("a", 0, Amount(unitNet), Amount(net), "", {}, {})};
        NormalizeQuantities(lines);
        EXPECT_DOUBLE_EQ(lines[0].Quantity, quantity) << net << " / " << unitNet;
        EXPECT_EQ(lines[0].UnitNet, Amount(finalUnitNet)) << net << " / " << unitNet;
        EXPECT_EQ(lines[0].UnitName, QStringLiteral("szt"));
    }

    // Only the line without a rate gets np I. The other has a rate of its own, which a phrase
    // elsewhere on the document must not overwrite. The phrase is found despite the extra spaces
    // inside it.
    QList<TDocumentLineProposal> reverse{Ln("a", 1, {}, Amount("10"), "", {}, Amount("10")),
                                         Ln("b", 1, {}, Amount("10"), "23", Amount("2.3"), Amount("12.3"))};
    ApplyReverseCharge(reverse, {"Faktura", "Reverse   charge"});
    EXPECT_EQ(reverse[0].Rate, QStringLiteral("np I"));
    EXPECT_EQ(reverse[1].Rate, QStringLiteral("23"));
}
