// What the JPK_MAG file reads of the stock fixture: the documents of one warehouse and period with only
// that warehouse's lines, the period's bounds, line units, captions, the sheets oldest first and the codes
// given to other counts' lines.

#include "stock/jpk/uStockJpkMagSource.h"

#include "stock/testing/StockStoreFixture.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

namespace {

using K = TStockDocumentKind;

// Figures are given as text and parsed to Currency, so a value such as "1.25" does not pass
// through a binary floating-point literal on its way to the table.
Currency SrcC(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }

// One row of magazyn_pozycja. The tests fill it by position, as in {Water.Id, "-12", "2.50",
// Shop.Id, "karton", "12"}, so a change in the order of the fields would silently move values
// between columns. Quantity is in base units and signed: issues and the outgoing half of a
// transfer are negative.
struct TSrcLine {
    int Product = 0;
    const char* Quantity = "1";
    const char* Price = "0";
    int Warehouse = 0;
    const char* Unit = "";
    // Null stores NULL, which is a different case from the text "0"; the tests need both.
    const char* Factor = nullptr;
    TStockLineRole Role = TStockLineRole::slrItem;
};

// Adds raw inserts and count sheets to the stock fixture. Documents bypass the repository, whereas
// sheets go through it because their numbers have to be assigned.
class TStockJpkMagSourceTest : public TStockStoreTest {
protected:
    // A document written straight into the tables, so that lines of several warehouses and any stored
    // factor can be set up. Returns its id.
    int Document(K AKind, TDateTime ADate, int AWarehouse, const QList<TSrcLine>& ALines, int ATarget = 0)
    {
        // The year is stored as 2025 whatever ADate says, so the documents dated 1900 and 2099 can
        // be found only by their date, not by this column.
        const int id = DbInsertReturningId(
            Db.Connection(), QStringLiteral("magazyn_dokument"),
            DbColumnList(QStringLiteral("id_firma, rodzaj, rok, numer_kolejny, data, id_magazyn, id_magazyn_docelowy")), [&](TDbQuery& Q) {
                SetParamInt(Q, QStringLiteral("id_firma"), Company);
                SetParamInt(Q, QStringLiteral("rodzaj"), StockDocumentKindCode(AKind));
                SetParamInt(Q, QStringLiteral("rok"), 2025);
                // Gives each document of a test its own number, as all of them share one year.
                SetParamInt(Q, QStringLiteral("numer_kolejny"), ++FSequence);
                SetParamDateTime(Q, QStringLiteral("data"), ADate);
                SetParamIntOrNull(Q, QStringLiteral("id_magazyn"), AWarehouse);
                SetParamIntOrNull(Q, QStringLiteral("id_magazyn_docelowy"), ATarget);
            });
        // Incremented before use, so the first line is stored as 1. The test of the shop's lines
        // relies on this when it expects position 2 for the receipt's second line.
        int position = 0;
        for (const TSrcLine& l : ALines)
            DbInsertReturningId(Db.Connection(), QStringLiteral("magazyn_pozycja"),
                                DbColumnList(QStringLiteral("id_magazyn_dokument, kolejnosc, id_towar, ilosc, cena, rola, id_magazyn, jednostka, przelicznik")),
                                [&](TDbQuery& Q) {
                                    SetParamInt(Q, QStringLiteral("id_magazyn_dokument"), id);
                                    SetParamInt(Q, QStringLiteral("kolejnosc"), ++position);
                                    SetParamInt(Q, QStringLiteral("id_towar"), l.Product);
                                    SetParamCurrency(Q, QStringLiteral("ilosc"), SrcC(l.Quantity));
                                    SetParamCurrency(Q, QStringLiteral("cena"), SrcC(l.Price));
                                    SetParamInt(Q, QStringLiteral("rola"), StockLineRoleCode(l.Role));
                                    // The line's own warehouse, stored apart from the header's.
                                    // The two may differ, and the reader is expected to go by the
                                    // line.
                                    SetParamIntOrNull(Q, QStringLiteral("id_magazyn"), l.Warehouse);
                                    SetParamText(Q, QStringLiteral("jednostka"), QString::fromUtf8(l.Unit));
                                    if (l.Factor)
                                        SetParamCurrency(Q, QStringLiteral("przelicznik"), SrcC(l.Factor));
                                    else
                                        SetParamNull(Q, QStringLiteral("przelicznik"), TFieldType::Currency);
                                });
        return id;
    }
    // Keeps the order in which the reader returned the documents, so comparing the result with a
    // list checks the sorting as well as the selection.
    QList<int> Read(int AWarehouse, TDateTime AFirst, TDateTime ALast)
    {
        QList<int> ids;
        for (const TStockDocument& d : ReadJpkMagStockDocuments(Db.Connection(), Company, AWarehouse, AFirst, ALast))
            ids << d.Id;
        return ids;
    }
    // Each call takes the next number of the company's sheets, whichever warehouse it is for. The
    // sheet counts a single item, Water, and the returned object is used later for its number.
    TStockInventory Sheet(TDateTime ADate, int AWarehouse)
    {
        TStockInventory s;
        s.InitNew(Company, ADate);
        s.WarehouseId = AWarehouse;
        Sheets.CreateInventoryOf(s, {Water.Id}, QStringLiteral("admin"));
        return s;
    }

    // Built on the inherited Repo, which is constructed before the members of this class and
    // destroyed after them.
    TStockInventoryRepository Sheets{&Repo};

private:
    // GoogleTest makes a new fixture object for each test, so the numbering restarts with every
    // test.
    int FSequence = 0;
};

// Without an hour it gives midnight, the first moment of the day; with 23, 59 it gives a moment
// that a bound compared with the bare date would miss.
TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

// Stock counts of another origin, as a provider hands them.
class TSrcOtherCounts : public IStockJpkMagCounts {
public:
    explicit TSrcOtherCounts(TStockJpkMagCounts ACounts) : FCounts(std::move(ACounts)) {}
    // Notes the request and hands back the same counts for any warehouse or period, so what a test
    // sees in the result is the work of JpkMagCounts and not of the provider.
    void GetCounts(int AWarehouseId, TDateTime AFrom, TDateTime ATo, TStockJpkMagCounts& ACounts) override
    {
        Asked << QStringLiteral("%1 %2 %3").arg(AWarehouseId).arg(AFrom).arg(ATo);
        ACounts = FCounts;
    }
    bool CanEditTimes(const TStockJpkMagCount&) override { return false; }
    void SaveTimes(const TStockJpkMagCount&, const QString&) override {}
    // One entry for each GetCounts call, which lets a test check that the provider was asked
    // exactly once.
    QStringList Asked;

private:
    TStockJpkMagCounts FCounts;
};

} // namespace

// Two documents stand on either side of each month edge and one at each far end, so an error of
// one day or one minute at a bound changes a list.
TEST_F(TStockJpkMagSourceTest, ThePeriodIsBoundByWholeDaysAndOpenEndsReachTheFarthestDays)
{
    const int earliest = Document(K::sdkReceipt, At(1900, 1, 1), 0, {{Water.Id, "1", "2"}});
    const int febLast = Document(K::sdkReceipt, At(2025, 2, 28, 23, 59), 0, {{Water.Id, "1", "2"}});
    const int marFirst = Document(K::sdkReceipt, At(2025, 3, 1), 0, {{Water.Id, "1", "2"}});
    // Its time lies after the midnight that EncodeDate(2025, 3, 31) stands for. A last day
    // compared as a plain moment would lose this document.
    const int marLast = Document(K::sdkReceipt, At(2025, 3, 31, 23, 59), 0, {{Water.Id, "1", "2"}});
    const int aprFirst = Document(K::sdkReceipt, At(2025, 4, 1), 0, {{Water.Id, "1", "2"}});
    const int latest = Document(K::sdkReceipt, At(2099, 12, 31, 23, 59), 0, {{Water.Id, "1", "2"}});
    // Zero as First or Last means no bound. In the second row First is 12:00 and Last 8:00, yet
    // the document of 1 March 00:00 and the one of 31 March 23:59 still belong: the time part of a
    // bound is ignored.
    const struct {
        const char* Case;
        TDateTime First, Last;
        QList<int> Expected;
    } cases[] = {
        {"March", EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), {marFirst, marLast}},
        {"March, the days given with a time", At(2025, 3, 1, 12), At(2025, 3, 31, 8), {marFirst, marLast}},
        {"no first day", 0, EncodeDate(2025, 3, 31), {earliest, febLast, marFirst, marLast}},
        {"no last day", EncodeDate(2025, 4, 1), 0, {aprFirst, latest}},
        {"open both ways", 0, 0, {earliest, febLast, marFirst, marLast, aprFirst, latest}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(Read(0, c.First, c.Last), c.Expected);
    }
    // With both ends open the period excludes nothing, so only the warehouse can empty the list.
    EXPECT_TRUE(Read(Shop.Id, 0, 0).isEmpty()) << "no line in the shop";
}

TEST_F(TStockJpkMagSourceTest, ADocumentIsReadWithTheWarehousesLinesOnly)
{
    const TDateTime day = At(2025, 3, 10, 9);
    // The header names the main warehouse, while two of the three lines belong to the shop.
    const int pw = Document(K::sdkReceipt, day, 0, {{Water.Id, "2", "3.00", 0}, {Glass.Id, "4", "1.25", Shop.Id}, {Water.Id, "1", "3.00", Shop.Id}});
    const int shopHeaderOnly = Document(K::sdkReceipt, day, Shop.Id, {{Glass.Id, "1", "1", 0}});
    // Two lines in the same unit, one with factor 0 and one with 12: a factor of 0 cannot convert
    // anything, and the reader must fall back to the base unit.
    const int boxes = Document(K::sdkIssue, day, Shop.Id,
                               {{Water.Id, "-24", "2.50", Shop.Id, "karton", "0"}, {Water.Id, "-12", "2.50", Shop.Id, "karton", "12"}});
    // The incoming half belongs to the target warehouse and the outgoing half to the shop, so each
    // warehouse sees the transfer through a different line.
    const int mm = Document(K::sdkTransfer, day, Shop.Id,
                            {{Glass.Id, "3", "1.25", Wholesale.Id}, {Glass.Id, "-3", "1.25", Shop.Id, "", nullptr, TStockLineRole::slrTransferOut}},
                            Wholesale.Id);

    const TStockDocuments shop = ReadJpkMagStockDocuments(Db.Connection(), Company, Shop.Id, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31));
    // Stops the test here if the count is wrong, because the lines below index the list. All three
    // documents share one date and are expected in the order they were inserted.
    ASSERT_EQ(shop.size(), 3);
    EXPECT_EQ(shop[0].Id, pw);
    EXPECT_EQ(shop[0].WarehouseName, MainWarehouseName);
    ASSERT_EQ(shop[0].Lines.size(), 2);
    EXPECT_EQ(shop[0].Lines[0].ProductId, Glass.Id);
    EXPECT_EQ(shop[0].Lines[0].Code, Glass.Code);
    // The position stays as stored and is not renumbered after the main warehouse's first line is
    // dropped.
    EXPECT_EQ(shop[0].Lines[0].Position, 2);
    EXPECT_EQ(shop[0].LineCount, 2);
    // 4 × 1.25 = 5.00 and 1 × 3.00 = 3.00. Had the main warehouse's line of 2 × 3.00 been
    // included, the value would be 14.00.
    EXPECT_EQ(shop[0].IncomeValue, SrcC("8.00")) << "5.00 + 3.00 of the shop's lines";
    EXPECT_EQ(shop[0].Date, EncodeDate(2025, 3, 10)) << "the day only";

    EXPECT_EQ(shop[1].Id, boxes);
    EXPECT_EQ(shop[1].WarehouseName, QStringLiteral("SKLEP - Sklep firmowy"));
    ASSERT_EQ(shop[1].Lines.size(), 2);
    EXPECT_TRUE(shop[1].Lines[0].LineUnit.isEmpty()) << "factor 0: the base unit";
    EXPECT_EQ(shop[1].Lines[0].Factor, Currency::FromInt(1));
    EXPECT_EQ(shop[1].Lines[1].LineUnit, QStringLiteral("karton"));
    EXPECT_EQ(shop[1].Lines[1].Factor, Currency::FromInt(12));
    // (24 + 12) × 2.50 = 90.00: quantities are in base units whatever the factor, and the outcome
    // is given as a positive value.
    EXPECT_EQ(shop[1].OutcomeValue, SrcC("90.00"));

    EXPECT_EQ(shop[2].Id, mm);
    EXPECT_EQ(shop[2].TargetWarehouseName, QStringLiteral("HURT - Magazyn hurtowy"));
    ASSERT_EQ(shop[2].Lines.size(), 1) << "the outgoing half only";
    EXPECT_EQ(shop[2].Lines[0].Role, TStockLineRole::slrTransferOut);
    // The outgoing half is present in Lines, yet it does not add to LineCount.
    EXPECT_EQ(shop[2].LineCount, 0);
    EXPECT_FALSE(Read(Shop.Id, 0, 0).contains(shopHeaderOnly)) << "its header names the shop, its line the main warehouse";
    EXPECT_EQ(Read(Wholesale.Id, 0, 0), QList<int>{mm});

    // The builder gets only the shop's lines: the receipt's PW holds Glass and Water of the shop.
    TStockJpkMagIssues issues;
    // The same period taken through the whole path, from the repository to the builder's records.
    const TStockJpkMagDocuments records =
        JpkMagDocuments(&Repo, Company, Shop.Id, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), TStockJpkMagVersion::jmv2, {}, issues);
    QStringList lines;
    for (const TStockJpkMagDocument& r : records)
        for (const TStockJpkMagLine& l : r.Lines)
            lines << TStockJpkMagBuilder::SectionSymbol(r.Section) + QLatin1Char(' ') + l.ProductCode + QLatin1Char(' ') + l.UnitName + QLatin1Char(' ')
                         + l.Quantity.ToPlainString(2) + QLatin1Char(' ') + l.Value.ToPlainString(2);
    // Sorting makes the comparison independent of the order of sections and documents; only the
    // content is checked here.
    lines.sort();
    // Signs are turned for outgoing lines. The factor 12 makes 12 units one karton worth 12 × 2.50
    // = 30.00, while the line with factor 0 stays at 24 szt. and 60.00. The transfer gives 3 ×
    // 1.25 = 3.75.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("MMWY TOW-0002 szt. 3.00 3.75"), QStringLiteral("PW TOW-0001 szt. 1.00 3.00"),
                                  QStringLiteral("PW TOW-0002 szt. 4.00 5.00"), QStringLiteral("RW TOW-0001 karton 1.00 30.00"),
                                  QStringLiteral("RW TOW-0001 szt. 24.00 60.00")}));

    EXPECT_EQ(MessageOf([&] { JpkMagDocuments(nullptr, Company, 0, 0, 0, TStockJpkMagVersion::jmv2, {}, issues); }),
              QStringLiteral("Odczyt dokumentów do JPK_MAG wymaga repozytorium magazynu."));
    // Without a code the caption is the bare name, with no leading dash; with one it reads as
    // "SKLEP - Sklep firmowy" above.
    EXPECT_EQ(JpkMagWarehouseCaption(7, QString(), QStringLiteral("Filia")), QStringLiteral("Filia"));
}

TEST_F(TStockJpkMagSourceTest, SheetsOfThePeriodComeOldestFirstAndOtherCountsGetTheirCodes)
{
    // Numbers follow the order of creation, not the dates: the wholesale sheet takes 3, so the
    // shop's sheets are 1, 2 and 4.
    const TStockInventory first = Sheet(EncodeDate(2025, 3, 1), Shop.Id);
    const TStockInventory second = Sheet(EncodeDate(2025, 3, 31), Shop.Id);
    Sheet(EncodeDate(2025, 3, 15), Wholesale.Id);
    Sheet(EncodeDate(2025, 4, 1), Shop.Id);
    // The expectations below name sheets by number, so the numbering is settled first.
    ASSERT_EQ(first.Number(), QStringLiteral("INW 1/2025"));
    ASSERT_EQ(second.Number(), QStringLiteral("INW 2/2025"));

    const auto numbers = [](const TStockInventories& ASheets) {
        QStringList r;
        for (const TStockInventory& s : ASheets)
            r << s.Number();
        return r;
    };
    // Both bounds are inclusive: the two sheets lie exactly on the first and the last day.
    EXPECT_EQ(numbers(JpkMagInventories(&Repo, Company, Shop.Id, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31))),
              (QStringList{QStringLiteral("INW 1/2025"), QStringLiteral("INW 2/2025")}));
    EXPECT_EQ(numbers(JpkMagInventories(&Repo, Company, Shop.Id, 0, 0)),
              (QStringList{QStringLiteral("INW 1/2025"), QStringLiteral("INW 2/2025"), QStringLiteral("INW 4/2025")}));
    EXPECT_EQ(numbers(JpkMagInventories(&Repo, Company, Shop.Id, EncodeDate(2025, 3, 2), 0)),
              (QStringList{QStringLiteral("INW 2/2025"), QStringLiteral("INW 4/2025")}));
    // Warehouse 0 is the main warehouse, which has no sheet here. It does not stand for all
    // warehouses.
    EXPECT_TRUE(JpkMagInventories(&Repo, Company, 0, 0, 0).isEmpty());

    TStockJpkMagCount other;
    other.Id = 9;
    other.Number = QStringLiteral("SPIS 1");
    // Lies between the two shop sheets, so the merged list has to place it in the middle.
    other.Date = EncodeDate(2025, 3, 20);
    other.CountStart = At(2025, 3, 20, 8);
    other.CountEnd = At(2025, 3, 20, 16);
    // Three cases of the code: an empty one with a known item is filled from the catalogue, a
    // blank one without an item stays as it is, and one given by the provider is kept.
    other.Lines = {{Water.Id, QString(), QStringLiteral("Woda"), QStringLiteral("szt."), SrcC("5"), SrcC("2")},
                   {0, QStringLiteral(" "), QStringLiteral("Bez towaru"), QStringLiteral("szt."), SrcC("1"), SrcC("1")},
                   {Glass.Id, QStringLiteral("WLASNY"), QStringLiteral("Szklanka"), QStringLiteral("szt."), SrcC("1"), SrcC("1")}};
    TSrcOtherCounts provider({other});
    const TStockJpkMagCounts counts = JpkMagCounts(&Repo, Company, Shop.Id, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), &provider);
    ASSERT_EQ(counts.size(), 3);
    EXPECT_EQ(counts[0].Number, QStringLiteral("INW 1/2025"));
    EXPECT_EQ(counts[1].Number, QStringLiteral("SPIS 1"));
    // The source was not set on the count above; the merged list must still mark it as coming from
    // the program.
    EXPECT_EQ(counts[1].Source, TStockJpkMagCountSource::jcsProgram);
    EXPECT_EQ(counts[1].Lines[0].ProductCode, Water.Code) << "the catalogue's code";
    EXPECT_EQ(counts[1].Lines[1].ProductCode, QStringLiteral(" ")) << "no item, no code";
    EXPECT_EQ(counts[1].Lines[2].ProductCode, QStringLiteral("WLASNY"));
    EXPECT_EQ(counts[2].Number, QStringLiteral("INW 2/2025"));
    EXPECT_EQ(provider.Asked.size(), 1);

    EXPECT_EQ(JpkMagCounts(&Repo, Company, Shop.Id, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), nullptr).size(), 2) << "sheets only";
    // The two lambdas have different types, so each is wrapped in std::function to let one braced
    // list hold both.
    for (const auto& call : {std::function<void()>([&] { JpkMagInventories(nullptr, Company, 0, 0, 0); }),
                             std::function<void()>([&] { JpkMagCounts(nullptr, Company, 0, 0, 0, &provider); })})
        EXPECT_EQ(MessageOf(call), QStringLiteral("Odczyt inwentaryzacji do JPK_MAG wymaga repozytorium magazynu."));
}
