// The stock turnover by hand: which lines count where (warehouse, MM, opening, period end, group), the sums
// per item and kind, the order of the rows, and the exported text field by field.

#include "stock/uStockTurnover.h"

#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"

#include <gmock/gmock.h>

using namespace stocktest;

namespace {

using K = TStockDocumentKind;

TProduct TurnoverItem(int AId, const char* ACode, const char* AName, const char* AGroup = "", TProductKind AKind = TProductKind::pkGoods)
{
    TProduct p;
    p.Id = AId;
    p.Kind = AKind;
    p.Code = S(ACode);
    p.Name = S(AName);
    p.Group = S(AGroup);
    p.UnitName = S("szt.");
    return p;
}

// All movements fall in March 2025, so ADay alone places one inside or outside a period. The
// quantity carries the sign, plus for income and minus for outcome; lines with the same ADocument
// belong to one document.
TStockTurnoverMovement Move(int AProduct, int ADocument, K AKind, int ADay, const char* AQuantity, const char* APrice, int AWarehouse = 0)
{
    return TStockTurnoverMovement::Make(AProduct, ADocument, AKind, Day(ADay, 3, 2025), C(AQuantity), C(APrice), AWarehouse);
}

} // namespace

TEST(StockTurnover, SumsPerItemAndKindByHand)
{
    // The names mix upper and lower case on purpose: sorted by plain character codes, "Kawa" would
    // come before "herbata".
    const TProducts items{TurnoverItem(1, "K1", "Kawa"), TurnoverItem(2, "H1", "herbata"), TurnoverItem(3, "U1", "Usługa", "", TProductKind::pkService),
                          TurnoverItem(4, "C1", "Cukier"), TurnoverItem(5, "P1", "Pieprz")};
    // Kawa opens at 10 / 25.00, then 3 go out for 7.50 and 1 comes in for 2.50, so it closes at 10
    // + 1 - 3 = 8, worth 25 + 2.50 - 7.50 = 20.
    const TStockTurnoverMovements moves{
        Move(1, 10, K::sdkReceipt, 9, "10", "2.50"),     // before the period: opening 10 / 25.00
        Move(1, 11, K::sdkSale, 10, "-3", "2.50"),       // on DateFrom: in the period
        Move(1, 12, K::sdkSale, 15, "1", "2.50"),        // a return on a WZ: income
        Move(1, 13, K::sdkSale, 16, "0", "2.50"),        // nothing but its document
        Move(1, 14, K::sdkTransfer, 16, "-2", "2.50", 1), // MM: never in the all-warehouse report
        Move(2, 15, K::sdkPurchase, 20, "12.5", "1.333"), // 16.6625 → 16.66
        Move(3, 16, K::sdkSale, 20, "-1", "50"),          // a service: no row
        Move(4, 17, K::sdkReceipt, 5, "2", "1"),          // opening sums to zero: no row
        Move(4, 18, K::sdkIssue, 6, "-2", "1"),
        Move(5, 19, K::sdkReceipt, 31, "4", "1"),         // after DateTo: no row
    };
    // The end is passed as noon and must come back as the bare date. Warehouse -1 takes all
    // warehouses, and a group of blanks must not shut out these items, whose group is empty.
    const TStockTurnoverReport r = TStockTurnover::Build(items, moves, TStockTurnoverFilter::Make(Day(10, 3, 2025), Day(30, 3, 2025) + 0.5, -1, S(" ")));
    EXPECT_EQ(r.Filter.DateTo, Day(30, 3, 2025));
    ASSERT_EQ(r.Rows.size(), 2);
    struct TRow {
        int Product;
        // Income and outcome are unsigned sums kept apart, while Pz and Wz are signed nets: the WZ
        // lines -3, 1 and 0 give 3 out, 1 in and a net of -2.
        const char *OpenQ, *OpenV, *InQ, *InV, *OutQ, *OutV, *CloseQ, *CloseV, *Pz, *Wz;
    } expected[] = {
        {2, "0", "0", "12.5", "16.66", "0", "0", "12.5", "16.66", "12.5", "0"}, // "herbata" before "Kawa" whatever the case
        {1, "10", "25", "1", "2.50", "3", "7.50", "8", "20", "0", "-2"},
    };
    for (int i = 0; i < 2; ++i) {
        const TStockTurnoverRow& row = r.Rows[i];
        const TRow& e = expected[i];
        EXPECT_EQ(row.ProductId, e.Product);
        EXPECT_EQ(row.OpeningQuantity, C(e.OpenQ));
        EXPECT_EQ(row.OpeningValue, C(e.OpenV));
        EXPECT_EQ(row.IncomeQuantity, C(e.InQ));
        EXPECT_EQ(row.IncomeValue, C(e.InV));
        EXPECT_EQ(row.OutcomeQuantity, C(e.OutQ));
        EXPECT_EQ(row.OutcomeValue, C(e.OutV));
        EXPECT_EQ(row.ClosingQuantity(), C(e.CloseQ));
        EXPECT_EQ(row.ClosingValue(), C(e.CloseV));
        EXPECT_EQ(row.KindQuantity(K::sdkPurchase), C(e.Pz));
        EXPECT_EQ(row.KindQuantity(K::sdkSale), C(e.Wz));
        EXPECT_EQ(row.KindQuantity(K::sdkTransfer), Currency());
    }
    ASSERT_EQ(r.Kinds.size(), 2); // PZ, WZ: the opening PW does not count
    EXPECT_EQ(r.Kinds[0].Kind, K::sdkPurchase);
    EXPECT_EQ(r.Kinds[0].DocumentCount, 1);
    EXPECT_EQ(r.Kinds[1].Kind, K::sdkSale);
    // Documents 11, 12 and 13: the one with quantity zero is counted although it adds nothing to
    // the sums.
    EXPECT_EQ(r.Kinds[1].DocumentCount, 3);
    EXPECT_EQ(r.Kinds[1].IncomeValue, C("2.50"));
    EXPECT_EQ(r.Kinds[1].OutcomeValue, C("7.50"));
    EXPECT_EQ(r.OpeningValue(), C("25"));
    EXPECT_EQ(r.ClosingValue(), C("36.66"));
    EXPECT_EQ(r.IndexOfProduct(1), 1);
    EXPECT_EQ(r.IndexOfProduct(3), -1);

    // Without a start everything up to the end is in the period.
    const TStockTurnoverReport all = TStockTurnover::Build(items, moves, TStockTurnoverFilter::Make(0, Day(30, 3, 2025), -1, QString()));
    const TStockTurnoverRow& kawa = all.Rows[all.IndexOfProduct(1)];
    // The receipt of 9 March moves from the opening to the income: 10 + 1 = 11.
    EXPECT_EQ(kawa.OpeningQuantity, Currency());
    EXPECT_EQ(kawa.IncomeQuantity, C("11"));
    // Two in and two out still close at zero, but a movement inside the period is enough for a
    // row, unlike an opening that cancels out.
    EXPECT_EQ(all.IndexOfProduct(4) >= 0, true); // its PW and RW are movements now
}

TEST(StockTurnover, OneWarehouseCountsItsMmBothWays)
{
    const TProducts items{TurnoverItem(1, "K1", "Kawa")};
    // Both lines of one MM share a document number: minus in the warehouse the goods leave, plus
    // in the one they reach.
    const TStockTurnoverMovements moves{
        Move(1, 1, K::sdkTransfer, 10, "-5", "2", 1), Move(1, 1, K::sdkTransfer, 10, "5", "2", 2), // MM 1 → 2
        Move(1, 2, K::sdkTransfer, 11, "-2", "2", 2), Move(1, 2, K::sdkTransfer, 11, "2", "2", 1), // MM 2 → 1
        Move(1, 3, K::sdkReceipt, 12, "7", "2", 1),
    };
    // Seen from warehouse 2 the first MM brings 5 and the second takes 2, a net of 3; the receipt
    // belongs to warehouse 1 and must not show. Zero dates leave both ends open.
    const TStockTurnoverReport r = TStockTurnover::Build(items, moves, TStockTurnoverFilter::Make(0, 0, 2, QString()));
    ASSERT_EQ(r.Rows.size(), 1);
    EXPECT_EQ(r.Rows[0].IncomeQuantity, C("5"));
    EXPECT_EQ(r.Rows[0].OutcomeQuantity, C("2"));
    EXPECT_EQ(r.Rows[0].KindQuantity(K::sdkTransfer), C("3"));
    EXPECT_EQ(r.Rows[0].KindQuantity(K::sdkReceipt), Currency());
    ASSERT_EQ(r.Kinds.size(), 1);
    EXPECT_EQ(r.Kinds[0].DocumentCount, 2);
    // The receipt of 7 is what gives the item its row here, so Rows[0] exists although the MM
    // lines count for nothing.
    EXPECT_TRUE(TStockTurnover::Build(items, moves, TStockTurnoverFilter::Make(0, 0, -1, QString())).Rows[0].KindQuantity(K::sdkTransfer).IsZero());
}

TEST(StockTurnover, GroupFilterFoldsOnlyTheLettersAToZ)
{
    // The whole name has to match once outer blanks are trimmed, so "Kawy mielone" fails against
    // "Kawy". "KAWY" passes because A to Z fold, but "ŁÓDŹ" fails against "łódź", because Ł, Ó and
    // Ź are compared as they stand.
    struct TCase {
        const char* Group;
        bool Taken;
    } cases[] = {{"KAWY", true}, {"  kawy ", true}, {"Kawy mielone", false}, {"kawa", false}, {"Łódź", false}, {"łódź", true}, {"ŁÓDŹ", false}};
    for (const TCase& c : cases) {
        const TProducts items{TurnoverItem(1, "K1", "Kawa", c.Group)};
        const TStockTurnoverMovements moves{Move(1, 1, K::sdkReceipt, 10, "1", "1")};
        const QString filter = QString::fromUtf8(c.Group).contains(QChar(0x0142)) || QString::fromUtf8(c.Group).contains(QChar(0x0141)) ? S("łódź") : S("Kawy");
        EXPECT_EQ(TStockTurnover::Build(items, moves, TStockTurnoverFilter::Make(0, 0, -1, filter)).Rows.size(), c.Taken ? 1 : 0) << c.Group;
    }
    EXPECT_EQ(TStockTurnoverFilter::Make(0, 0, -1, QString()).PeriodText(), S("wszystkie daty"));
    EXPECT_EQ(TStockTurnoverFilter::Make(Day(1, 3, 2025), Day(31, 3, 2025), -1, QString()).PeriodText(), S("od 01.03.2025 do 31.03.2025"));
    EXPECT_EQ(TStockTurnoverFilter::Make(Day(1, 3, 2025), 0, -1, QString()).PeriodText(), S("od 01.03.2025"));
    EXPECT_EQ(TStockTurnoverFilter::Make(0, Day(31, 3, 2025), -1, QString()).PeriodText(), S("do 31.03.2025"));
}

TEST(StockTurnover, CsvFieldByField)
{
    const TProducts items{TurnoverItem(1, "K1", "Kawa \"Złota\"", "Kawy")};
    const TStockTurnoverMovements moves{Move(1, 1, K::sdkReceipt, 10, "12.5", "2"), Move(1, 2, K::sdkSale, 11, "-3.0000", "2")};
    const QString csv = TStockTurnover::Csv(TStockTurnover::Build(items, moves, TStockTurnoverFilter::Make(0, 0, -1, QString())));
    const QStringList lines = csv.split(S("\r\n"));
    // The last line ends with CR LF too, so the split gives the header, the item, the total and an
    // empty fourth part.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], S("Kod;Nazwa;Grupa;J.m.;Stan na początek;Wartość na początek;Przychód;Wartość przychodu;Rozchód;Wartość rozchodu;"
                          "Stan na koniec;Wartość na koniec;PW;PZ;RW;WZ;KPL;DKP;MM"));
    // Text is quoted with inner quotes doubled, numbers are bare with a decimal comma and no
    // trailing zeros. The last seven fields are signed nets per kind: 12,5 under PW and -3 under
    // WZ.
    EXPECT_EQ(lines[1], S("\"K1\";\"Kawa \"\"Złota\"\"\";\"Kawy\";\"szt.\";0;0;12,5;25;3;6;9,5;19;12,5;0;0;-3;0;0;0"));
    // Only the values are totalled; the quantity fields stay empty, and the row stops before the
    // seven kind columns.
    EXPECT_EQ(lines[2], S("\"Razem\";;;;;0;;25;;6;;19"));
    EXPECT_EQ(lines[2].split(QLatin1Char(';')).size(), 12);
    EXPECT_EQ(lines[3], QString());
}

class TStockTurnoverStoreTest : public TStockStoreTest {};

TEST_F(TStockTurnoverStoreTest, BuildsFromTheStoredLines)
{
    AddStockLine(Water.Id, C("4"), 0, C("1.25"));
    AddStockLine(Glass.Id, C("2"), Shop.Id, C("3"));
    // Warehouse 0 is a warehouse of its own, not "all": only the Water line counts, 4 at 1.25 = 5.
    // With -1 the Glass line in Shop joins it.
    const TStockTurnoverReport main = TStockTurnover::BuildForCompany(Repo, Company, TStockTurnoverFilter::Make(0, Day(31), 0, QString()));
    ASSERT_EQ(main.Rows.size(), 1);
    EXPECT_EQ(main.Rows[0].ProductId, Water.Id);
    EXPECT_EQ(main.Rows[0].IncomeValue, C("5"));
    const TStockTurnoverReport all = TStockTurnover::BuildForCompany(Repo, Company, TStockTurnoverFilter::Make(0, Day(31), -1, QString()));
    EXPECT_EQ(all.Rows.size(), 2);
    EXPECT_TRUE(TStockTurnover::BuildForCompany(Repo, Company, TStockTurnoverFilter::Make(0, Day(14), -1, QString())).Rows.isEmpty());
}
