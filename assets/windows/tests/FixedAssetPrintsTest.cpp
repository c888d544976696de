// The register, the depreciation table and the OT and LT documents of fixed-asset cards.

#include "assets/windows/uFixedAssetPrints.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// The default NIP is ten bare digits. The register test expects it printed in groups as
// 526-025-02-74, so the grouping is done by the document code and not by this fixture.
TCompany FpCompany(const char* ANip = "5260250274")
{
    TCompany c;
    c.Id = 1;
    c.ShortName = QStringLiteral("Firma testowa");
    c.Nip = QString::fromUtf8(ANip);
    return c;
}

// 12 000 zł at 20 % from the month after its use in March 2025: 200 zł a month.
TFixedAsset FpCard(const char* ANumber = "ST/2025/001", TDateTime AUse = EncodeDate(2025, 3, 10))
{
    TFixedAsset a = NewFixedAsset(1, fakTangible, AUse);
    a.Id = 1;
    a.InventoryNumber = QString::fromUtf8(ANumber);
    a.Name = QStringLiteral("Laptop");
    a.KstSymbol = QStringLiteral("491");
    a.Document = QStringLiteral("FV 1/2025");
    a.InitialValue = Currency::FromInt(12000);
    a.Rate = Currency::FromInt(20);
    return a;
}

// Calculates the plan from the card as it stands at the call, so a test that edits a card must
// call this again to see the edit in a document. The changes go both to the calculation and to the
// finished item, while the suspensions only shape the plan; a document that has to mention them
// gets them separately.
TFixedAssetPlanned FpPlanned(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges = {}, const TBusinessSuspensions& ASuspensions = {})
{
    TDepreciationPlan plan;
    CalculateDepreciationPlan(plan, AAsset, AChanges, 0, ASuspensions);
    return TFixedAssetPlanned::Make(AAsset, plan, AChanges);
}

QString FpPair(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintPair& p : ASection.Pairs)
        if (p.Caption == ACaption)
            return p.Value;
    return QStringLiteral("<none>");
}

// An ATo of 0 stands for a suspension that is still open, as the cases of SuspendedMonthsText use
// it.
TBusinessSuspension FpSuspension(TDateTime AFrom, TDateTime ATo)
{
    TBusinessSuspension s;
    s.SuspendedFrom = AFrom;
    s.ResumedOn = ATo;
    return s;
}

} // namespace

// One list of three cards is printed for three years, which shows that the year alone decides
// which cards and amounts appear. The cards differ in one respect each: an improvement, a disposal
// in an earlier year, and the intangible kind.
TEST(FixedAssetPrintsTest, TheRegisterListsTheCardsEnteredByTheYearsEndWithTheirImprovements)
{
    TFixedAsset laptop = FpCard();
    TFixedAssetChange improvement;
    // Matches the Id that FpCard gives the laptop; the other two cards get their own Ids below.
    improvement.AssetId = 1;
    improvement.Date = EncodeDate(2025, 12, 15);
    improvement.Kind = fckImprovement;
    improvement.Amount = Currency::FromInt(1200);
    TFixedAsset sold = FpCard("ST/2024/007", EncodeDate(2024, 2, 1));
    sold.Id = 2;
    // In use from February 2024, so written off from March to November: 9 × 200 = 1 800 zł, all
    // before 2025.
    sold.DisposalDate = EncodeDate(2024, 11, 30);
    sold.DisposalKind = dkLiquidation;
    sold.DisposalReason = QStringLiteral("zniszczenie");
    TFixedAsset licence = FpCard("WNiP/2025/001");
    licence.Id = 3;
    licence.Kind = fakIntangible;
    licence.KstSymbol.clear();
    licence.Rate = Currency::FromInt(50);
    const TFixedAssetPlannedList items{FpPlanned(laptop, {improvement}), FpPlanned(sold), FpPlanned(licence)};

    const TPrintDocument y2025 = FixedAssetRegisterDocument(FpCompany(), items, 2025);
    EXPECT_EQ(y2025.Validate(), QString());
    EXPECT_TRUE(y2025.Landscape);
    EXPECT_EQ(y2025.Subtitle, QStringLiteral("Firma testowa (NIP 526-025-02-74) - stan na 2025.12.31"));
    // One section for each kind of asset. The size is asserted, not just expected, because the
    // lines below index into the list.
    ASSERT_EQ(y2025.Sections.size(), 2);
    const TPrintSection& tangible = y2025.Sections.at(0);
    EXPECT_EQ(tangible.Title, QString::fromUtf8("Środki trwałe"));
    EXPECT_EQ(tangible.Columns.size(), 14);
    // Both tangible cards are listed, including the one disposed of in 2024: a disposal does not
    // take a card out of later registers. The laptop's 1 800,00 is nine months, April to December,
    // at 200 zł.
    ASSERT_EQ(tangible.Rows.size(), 2);
    // The December improvement acts from January: not in 2025's "Ulepszenia".
    EXPECT_EQ(tangible.Rows[0].Cells, (QStringList{"1", "ST/2025/001", "2025.03.10", "2025.03.10", "FV 1/2025", "Laptop", "491", "12 000,00", "",
                                                   "12 000,00", "Liniowa 20%", "1 800,00", "1 800,00", ""}));
    // Numbering runs on within the section, and the last column joins the way of disposal, its
    // date and its reason.
    EXPECT_EQ(tangible.Rows.Cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(tangible.Rows.Cell(1, 13), QStringLiteral("Likwidacja 2024.11.30 - zniszczenie"));
    ASSERT_EQ(tangible.Totals.size(), 1);
    // The year's write-offs come from the laptop alone, 1 800, while the accumulated ones add the
    // 1 800 of the card liquidated in 2024 to make 3 600. The licence is not in these sums, since
    // it belongs to the other section. A zero improvement is blank in a row but 0,00 in the
    // totals.
    EXPECT_EQ(tangible.Totals[0].Cells, (QStringList{"", "Razem", "", "", "", "", "", "24 000,00", "0,00", "24 000,00", "", "1 800,00",
                                                     "3 600,00", ""}));
    EXPECT_EQ(y2025.Sections.at(1).Title, QStringLiteral("Wartości niematerialne i prawne"));

    const TPrintDocument y2026 = FixedAssetRegisterDocument(FpCompany(), items, 2026);
    // The improvement of December 2025 now counts: 12 000 + 1 200 = 13 200.
    EXPECT_EQ(y2026.Sections.at(0).Rows.Cell(0, 8), QStringLiteral("1 200,00"));
    EXPECT_EQ(y2026.Sections.at(0).Rows.Cell(0, 9), QStringLiteral("13 200,00"));

    const TPrintDocument y2023 = FixedAssetRegisterDocument(FpCompany(""), items, 2023);
    EXPECT_EQ(y2023.Subtitle, QStringLiteral("Firma testowa - stan na 2023.12.31"));
    // With no card entered by the end of the year there is still one section, holding a note in
    // place of a table, so the printout is never blank.
    ASSERT_EQ(y2023.Sections.size(), 1);
    EXPECT_FALSE(y2023.Sections.at(0).HasTable());
    EXPECT_EQ(y2023.Sections.at(0).Notes, QString::fromUtf8("W ewidencji nie ma środków trwałych ani WNiP wprowadzonych do końca 2023 r."));
}

// Here the suspensions are passed twice: to FpPlanned, where they remove write-offs from the plan,
// and to the document, which names the suspended months in its notes.
TEST(FixedAssetPrintsTest, TheTableShowsTheMonthsOfTheCardsWrittenOffInTheYear)
{
    const TBusinessSuspensions suspensions{FpSuspension(EncodeDate(2025, 3, 15), EncodeDate(2025, 6, 15))};
    TFixedAsset later = FpCard("ST/2026/001", EncodeDate(2026, 1, 5));
    later.Id = 2;
    const TFixedAssetPlannedList items{FpPlanned(FpCard(), {}, suspensions), FpPlanned(later)};
    const TPrintDocument doc = DepreciationTableDocument(FpCompany(""), items, 2025, suspensions);
    EXPECT_EQ(doc.Validate(), QString());
    EXPECT_EQ(doc.Title, QStringLiteral("Tabela amortyzacyjna 2025"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Firma testowa"));
    ASSERT_EQ(doc.Sections.size(), 1);
    const TPrintSection& s = doc.Sections.at(0);
    // Number and name, twelve months, the year's sum and the non-deductible part: 2 + 12 + 2 = 16.
    EXPECT_EQ(s.Columns.size(), 16);
    ASSERT_EQ(s.Rows.size(), 1) << "the card first written off in 2026 is left out";
    // April to June suspended: write-offs from July.
    EXPECT_EQ(s.Rows[0].Cells, (QStringList{"ST/2025/001", "Laptop", "", "", "", "", "", "", "200,00", "200,00", "200,00", "200,00", "200,00",
                                            "200,00", "1 200,00", ""}));
    // Months with no write-off are blank in the card's row but 0,00 in the totals. July to
    // December gives 6 × 200 = 1 200.
    EXPECT_EQ(s.Totals[0].Cells, (QStringList{"", "Razem", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "200,00", "200,00", "200,00",
                                              "200,00", "200,00", "200,00", "1 200,00", "0,00"}));
    EXPECT_EQ(s.Notes, QString::fromUtf8("Niekosztowe - część odpisów od wartości samochodu osobowego ponad limit (art. 23 ust. 1 pkt 4 "
                                         "ustawy o PIT). Zawieszenie działalności - bez odpisów w miesiącach: IV-VI (art. 22h ust. 1 pkt 1 "
                                         "ustawy o PIT)."));

    // Both cards start after 2024. Unlike the register, the table then keeps its section and its
    // totals row, only without card rows.
    const TPrintDocument empty = DepreciationTableDocument(FpCompany(), items, 2024, {});
    ASSERT_EQ(empty.Sections.size(), 1);
    EXPECT_TRUE(empty.Sections.at(0).Rows.isEmpty());
    EXPECT_EQ(empty.Sections.at(0).Totals.size(), 1);
}

// A month counts as suspended from the one after the suspension starts up to and including the one
// in which business resumes. So 15 March to 15 June gives IV-VI, and resuming on 1 August still
// includes VIII. A run of one month is written without a dash, and runs are separated by commas.
TEST(FixedAssetPrintsTest, SuspendedMonthsAreRunsOfRomanNumerals)
{
    const struct {
        const char* Case;
        TBusinessSuspensions Periods;
        int Year;
        const char* Text;
    } cases[] = {
        {"mid-March to mid-June", {FpSuspension(EncodeDate(2025, 3, 15), EncodeDate(2025, 6, 15))}, 2025, "IV-VI"},
        {"open from November, its year", {FpSuspension(EncodeDate(2025, 11, 3), 0)}, 2025, "XII"},
        {"open from November, the next year", {FpSuspension(EncodeDate(2025, 11, 3), 0)}, 2026, "I-XII"},
        {"two runs", {FpSuspension(EncodeDate(2025, 1, 10), EncodeDate(2025, 2, 10)), FpSuspension(EncodeDate(2025, 5, 2), EncodeDate(2025, 8, 1))},
         2025, "II, VI-VIII"},
        {"none", {}, 2025, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuspendedMonthsText(c.Periods, c.Year), QString::fromUtf8(c.Text)) << c.Case;
}

// Optional pairs must be absent, not empty, when the card has nothing to say. The plain card
// checks what is left out, and the same card with more fields set checks what is added.
TEST(FixedAssetPrintsTest, TheOtDocumentNamesWhatTheCardHas)
{
    TFixedAsset a = FpCard();
    const TPrintDocument plain = AssetReceiptDocument(FpCompany(), FpPlanned(a));
    EXPECT_EQ(plain.Title, QString::fromUtf8("OT - przyjęcie środka trwałego"));
    EXPECT_FALSE(plain.Landscape);
    ASSERT_EQ(plain.Sections.size(), 1);
    const TPrintSection& s = plain.Sections.at(0);
    EXPECT_EQ(s.Title, QStringLiteral("ST/2025/001 Laptop"));
    EXPECT_EQ(FpPair(s, QString::fromUtf8("Symbol KŚT")), QStringLiteral("491"));
    EXPECT_EQ(FpPair(s, QString::fromUtf8("Wartość początkowa")), QString::fromUtf8("12 000,00 zł"));
    // Use began in March 2025, so the first write-off falls in April.
    EXPECT_EQ(FpPair(s, QStringLiteral("Pierwszy odpis")), QStringLiteral("2025.04"));
    EXPECT_EQ(FpPair(s, QString::fromUtf8("Część używana w działalności")), QStringLiteral("<none>"));
    EXPECT_EQ(FpPair(s, QStringLiteral("VAT naliczony (odliczono)")), QStringLiteral("<none>"));
    EXPECT_EQ(FpPair(s, QString::fromUtf8("Limit wartości samochodu")), QStringLiteral("<none>"));
    const QString dots(35, u'.');
    EXPECT_EQ(s.Notes, QString::fromUtf8("Przyjął do używania: ") + dots + QString::fromUtf8("    Zatwierdził: ") + dots);

    // The card still holds the symbol 491 from FpCard, yet the pair is expected to vanish below:
    // the kind decides, not whether a symbol is filled in.
    a.Kind = fakIntangible;
    a.BusinessUsePercent = Currency::FromInt(75);
    a.InputVat = Currency::FromInt(2760);
    a.VatDeductionPercent = Currency::FromInt(50);
    const TPrintDocument full = AssetReceiptDocument(FpCompany(), FpPlanned(a));
    EXPECT_EQ(full.Title, QString::fromUtf8("OT - przyjęcie wartości niematerialnej i prawnej"));
    const TPrintSection& f = full.Sections.at(0);
    EXPECT_EQ(FpPair(f, QStringLiteral("Rodzaj")), IntangibleKindName(ikSoftware));
    EXPECT_EQ(FpPair(f, QString::fromUtf8("Symbol KŚT")), QStringLiteral("<none>"));
    EXPECT_EQ(FpPair(f, QString::fromUtf8("Część używana w działalności")), QStringLiteral("75%"));
    // The amount is the whole input VAT, 23 % of 12 000, and the percentage in brackets is the
    // share deducted; the amount itself is not halved.
    EXPECT_EQ(FpPair(f, QStringLiteral("VAT naliczony (odliczono)")), QString::fromUtf8("2 760,00 zł (50%)"));
}

TEST(FixedAssetPrintsTest, TheLtDocumentOfEachWayOfDisposal)
{
    TFixedAsset a = FpCard();
    // A card without a disposal date has no LT document: the call throws, and the message
    // identifies the card by number, name and symbol.
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { AssetLiquidationDocument(FpCompany(), FpPlanned(a)); }),
              QString::fromUtf8("ST/2025/001 Laptop (491) nie ma daty zbycia ani likwidacji."));

    a.DisposalDate = EncodeDate(2025, 6, 20);
    a.DisposalKind = dkDonation;
    a.DisposalValue = Currency::FromInt(5000);
    a.DisposalReason = QStringLiteral("umowa 3/2025");
    // Kept in a variable because the net value expected below is read from its plan. That line
    // therefore checks how the document prints the value, not how the plan calculates it.
    const TFixedAssetPlanned gift = FpPlanned(a);
    const TPrintDocument doc = AssetLiquidationDocument(FpCompany(), gift);
    EXPECT_EQ(doc.Title, QString::fromUtf8("LT - darowizna, nieodpłatne przekazanie"));
    const TPrintSection& s = doc.Sections.at(0);
    EXPECT_EQ(FpPair(s, QStringLiteral("Dokument")), QStringLiteral("umowa 3/2025"));
    EXPECT_EQ(FpPair(s, QString::fromUtf8("Wartość rynkowa netto")), QString::fromUtf8("5 000,00 zł"));
    EXPECT_EQ(FpPair(s, QStringLiteral("VAT")), QStringLiteral("bez VAT (art. 7 ust. 2 ustawy o VAT)"));
    // April to June: three months of 200 zł.
    EXPECT_EQ(FpPair(s, QString::fromUtf8("Umorzenie (z odpisem za miesiąc wyksięgowania)")), QString::fromUtf8("600,00 zł"));
    EXPECT_EQ(FpPair(s, QString::fromUtf8("Wartość niezamortyzowana")), PrintAmount(gift.Plan.DisposalNetValue) + QString::fromUtf8(" zł"));
    // Only the end of the notes is checked: the signature line comes last, on a line of its own
    // after the other text.
    EXPECT_TRUE(s.Notes.endsWith(QStringLiteral("\r\nKomisja: ") + QString(35, u'.') + QString::fromUtf8("    Zatwierdził: ") + QString(35, u'.')));

    // Each case reuses the gift's value of 5 000 and its reason. A numeric rate prints the tax as
    // well, 5 000 × 23 % = 1 150, "zw" prints alone, and a liquidation has no VAT pair. The reason
    // moves from "Dokument" to "Przyczyna" when the asset is liquidated.
    const struct {
        TDisposalKind Kind;
        const char* Rate;
        const char* Title;
        const char* ReasonCaption;
        const char* Vat;
    } cases[] = {
        {dkSale, "23", "LT - sprzedaż", "Dokument", "23% - 1 150,00 zł"},
        {dkSale, "zw", "LT - sprzedaż", "Dokument", "zw"},
        {dkLiquidation, "", "LT - likwidacja", "Przyczyna", "<none>"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that no kind or rate carries over into the next one.
        TFixedAsset b = a;
        b.DisposalKind = c.Kind;
        b.DisposalVatRate = QString::fromUtf8(c.Rate);
        const TPrintDocument d = AssetLiquidationDocument(FpCompany(), FpPlanned(b.Normalized()));
        EXPECT_EQ(d.Title, QString::fromUtf8(c.Title));
        EXPECT_EQ(FpPair(d.Sections.at(0), QString::fromUtf8(c.ReasonCaption)), QStringLiteral("umowa 3/2025")) << c.Title;
        EXPECT_EQ(FpPair(d.Sections.at(0), QStringLiteral("VAT")), QString::fromUtf8(c.Vat)) << c.Title << c.Rate;
    }
}
