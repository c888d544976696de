// Stocktaking sheets: their figures and checks by hand, the numbering, the making of lines from the book
// stock, saving, closing into a PW and an RW, reopening, deleting, and the right every write asks for.

#include "stock/uStockInventory.h"

#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"

#include <gmock/gmock.h>

using namespace stocktest;

// Drives stocktaking sheets from plain figures in memory to full runs against the fixture's
// database. A sheet is usually made by Of, given quantities in memory by Count, stored by
// SaveInventory, closed by id and then read back with FindInventory, because closing and reopening
// take an id and leave the caller's object as it was. Creating and saving do write the number,
// version and stock back into the object passed in. Sheets works over the same Repo as the
// fixture, so the documents a closing makes can be looked up there through Settlement.
TEST(StockInventoryRecord, FiguresAndChecksByHand)
{
    // Difference is counted minus stock, and its value is that times the price, rounded to the
    // grosz: 8 - 10 = -2, and -2 x 4.50 = -9.00. An uncounted line has no difference, whatever its
    // Counted holds.
    struct TCase {
        const char* Stock;
        const char* Counted;
        bool IsCounted;
        const char* Price;
        const char* Difference;
        const char* Value;
    } cases[] = {
        {"10", "8", true, "4.50", "-2", "-9.00"},
        {"10", "8", false, "4.50", "0", "0"},
        {"1.5", "2.25", true, "3.333", "0.75", "2.50"},    // 2.49975 to the grosz half away from zero
        {"0", "0.0001", true, "0.5", "0.0001", "0.00"},
        {"3", "0.3333", true, "0.15", "-2.6667", "-0.40"}, // -0.400005
    };
    TStockInventoryLines lines;
    for (const TCase& c : cases) {
        TStockInventoryLine l;
        l.Stock = C(c.Stock);
        l.Counted = C(c.Counted);
        l.IsCounted = c.IsCounted;
        l.Price = C(c.Price);
        EXPECT_EQ(l.Difference(), C(c.Difference)) << c.Stock << " " << c.Counted;
        EXPECT_EQ(l.DifferenceValue(), C(c.Value)) << c.Stock << " " << c.Counted;
        lines.append(l);
    }
    // Four of the five lines are counted. The 0.0001 line is still a difference although its value
    // rounds to 0.00. Surpluses give 2.50 + 0.00; shortages give 9.00 + 0.40 as a positive sum.
    EXPECT_EQ(CountedLineCount(lines), 4);
    EXPECT_EQ(DifferenceLineCount(lines), 4);
    EXPECT_EQ(InventorySurplusValue(lines), C("2.50"));
    EXPECT_EQ(InventoryShortageValue(lines), C("9.40"));

    TStockInventory s;
    // The 0.75 is 18:00; InitNew has to drop the time so that the sheet's date is a whole day.
    s.InitNew(3, EncodeDate(2025, 3, 31) + 0.75);
    EXPECT_EQ(s.Date, EncodeDate(2025, 3, 31));
    EXPECT_EQ(s.Number(), S("INW (nowa)"));
    EXPECT_EQ(s.StateText(), S("otwarta"));
    // Blind hides the book stock only while the sheet is open. Closing brings it back and takes
    // the blind note out of the state text.
    s.Blind = true;
    EXPECT_EQ(s.StateText(), S("otwarta, spis ślepy"));
    EXPECT_FALSE(s.ShowsStock());
    s.Closed = true;
    EXPECT_EQ(s.StateText(), S("zamknięta"));
    EXPECT_TRUE(s.ShowsStock());

    // The bounds of a counted quantity: zero is a valid count, 99999999.9999 is the highest value
    // tried that passes, and 100000000 is refused with the same message as a negative one.
    struct TCheck {
        const char* Counted;
        const char* Message;
    } checks[] = {
        {"-1", "Pozycja K1 Kawa: ilość spisana nie może być ujemna ani zbyt duża."},
        {"100000000", "Pozycja K1 Kawa: ilość spisana nie może być ujemna ani zbyt duża."},
        {"99999999.9999", ""},
        {"0", ""},
    };
    for (const TCheck& c : checks) {
        TStockInventory t;
        t.InitNew(1, EncodeDate(2025, 3, 31));
        TStockInventoryLine l;
        l.Code = S("K1");
        // The trailing space is deliberate: the expected message has "Kawa:" with the name
        // trimmed.
        l.Name = S("Kawa ");
        l.IsCounted = true;
        l.Counted = C(c.Counted);
        t.Lines.append(l);
        EXPECT_EQ(ValidateStockInventory(t), S(c.Message)) << c.Counted;
    }
    // One sheet is mended step by step, so each check shows up only once the fault before it is
    // gone: no date, then a date too early, then a description too long.
    TStockInventory t;
    EXPECT_EQ(ValidateStockInventory(t), S("Podaj dzień inwentaryzacji."));
    t.Date = EncodeDate(1999, 12, 31);
    EXPECT_EQ(ValidateStockInventory(t), S("Dzień inwentaryzacji jest nieprawidłowy."));
    t.Date = EncodeDate(2025, 3, 31);
    t.Description = QString(501, QLatin1Char('x'));
    EXPECT_EQ(ValidateStockInventory(t), S("Opis może mieć najwyżej 500 znaków."));
    // 502 characters in all, yet accepted, so the limit of 500 applies to the trimmed text.
    t.Description = QStringLiteral("  ") + QString(500, QLatin1Char('x'));
    EXPECT_EQ(ValidateStockInventory(t), QString());
    // The end time is checked on its own here, with no start set.
    t.CountEnd = EncodeDate(2100, 1, 1);
    EXPECT_EQ(ValidateStockInventoryTimes(t), S("Początek albo koniec spisu ma nieprawidłową datę."));
    // Start 8:00 and end 7:00 of the same day. The full validation reports this too, so it covers
    // the times as well as the header.
    t.CountStart = EncodeDate(2025, 3, 31) + 8.0 / 24;
    t.CountEnd = EncodeDate(2025, 3, 31) + 7.0 / 24;
    EXPECT_EQ(ValidateStockInventory(t), S("Koniec spisu jest wcześniejszy niż jego początek."));
    // Both times are set, but a reversed pair does not count as having times.
    EXPECT_FALSE(t.HasCountTimes());
}

class TStockInventoryTest : public TStockStoreTest {
protected:
    const QString User = QStringLiteral("kasia");
    TStockInventoryRepository Sheets{&Repo};

    // Builds a sheet in memory only; nothing is stored until one of the create methods gets it.
    // Warehouse 0 stands for the main warehouse.
    TStockInventory Sheet(TDateTime ADate, int AWarehouse = 0, const char* AGroup = "")
    {
        TStockInventory s;
        s.InitNew(Company, ADate);
        s.WarehouseId = AWarehouse;
        s.Group = S(AGroup);
        return s;
    }
    // Stores a sheet of exactly the given products and returns it as the repository filled it in,
    // with id, number and lines. An empty list gives a sheet without lines.
    TStockInventory Of(TDateTime ADate, const QList<int>& AProducts, int AWarehouse = 0)
    {
        TStockInventory s = Sheet(ADate, AWarehouse);
        Sheets.CreateInventoryOf(s, AProducts, User);
        return s;
    }
    // Adds a card, then sets price, group and active flag straight in the table, so a group keeps
    // the spaces and case it was given. The card is read again because the object from AddProduct
    // predates the update. The code doubles as the name, which is why messages below read "A1 A1".
    TProduct Goods(const char* ACode, const char* APurchasePrice, const char* AGroup = "", bool AActive = true)
    {
        TProduct p = AddProduct(TProductKind::pkGoods, S(ACode), S(ACode));
        Exec(S("UPDATE towar SET cena_zakupu = %1, grupa = '%2', aktywny = %3 WHERE id = %4")
                 .arg(S(APurchasePrice), S(AGroup))
                 .arg(AActive ? 1 : 0)
                 .arg(p.Id));
        return Repo.RequireProduct(p.Id);
    }
    // Enters a count in memory; SaveInventory must follow for it to be stored. The product has to
    // be on the sheet, as the index found is used unchecked.
    void Count(TStockInventory& AInventory, int AProductId, const char* AQuantity)
    {
        TStockInventoryLine& l = AInventory.Lines[IndexOfInventoryProduct(AInventory.Lines, AProductId)];
        l.IsCounted = true;
        l.Counted = C(AQuantity);
    }
    // Finds the document of the given kind that closing made for the sheet. With none it returns
    // an empty document, so a caller should check its lines or number before relying on it.
    TStockDocument Settlement(int ASheet, TStockDocumentKind AKind)
    {
        for (const TStockDocument& d : Repo.GetSourceDocuments(Company, TStockSource::ssInventory, ASheet))
            if (d.Kind == AKind)
                return d;
        return {};
    }
    // A fingerprint of the tables as sheets/lines/sum of versions/documents. The versions reveal
    // an update that leaves the row counts alone. COALESCE is needed because SUM over no rows is
    // NULL, and NULL would turn the whole concatenated text into NULL.
    QString Rows() { return Scalar(S("SELECT (SELECT COUNT(*) FROM inwentaryzacja) || '/' || (SELECT COUNT(*) FROM inwentaryzacja_pozycja) || "
                                     "'/' || (SELECT COALESCE(SUM(wersja), 0) FROM inwentaryzacja) || '/' || (SELECT COUNT(*) FROM magazyn_dokument)")); }
};

// The sequence starts again with each year and each company, going by the sheet's date. Four
// sheets of January 2025 come first, so the next one of that year must be number 5.
TEST_F(TStockInventoryTest, SheetsAreNumberedPerCompanyAndYear)
{
    for (int i = 0; i < 4; ++i)
        Of(EncodeDate(2025, 1, 10 + i), {});
    struct TCase {
        TDateTime Date;
        int Company;
        const char* Number;
    } cases[] = {
        {EncodeDate(2025, 3, 31), 0, "INW 5/2025"},
        {EncodeDate(2026, 1, 2), 0, "INW 1/2026"},
        {EncodeDate(2025, 3, 31), 1, "INW 1/2025"},
    };
    for (const TCase& c : cases) {
        TStockInventory s = Sheet(c.Date);
        // Company in the case is just a flag: 0 keeps the fixture's company, anything else
        // switches to OtherCompany.
        if (c.Company)
            s.CompanyId = OtherCompany;
        Sheets.CreateInventoryOf(s, {}, User);
        EXPECT_EQ(s.Number(), S(c.Number));
        EXPECT_EQ(s.Version, 0);
        EXPECT_EQ(s.CreatedBy, User);
        EXPECT_EQ(s.ModifiedAt, StockTestClock());
        EXPECT_EQ(s.WarehouseName, MainWarehouseName);
    }
    // A deleted last sheet frees its number.
    TStockInventories all = Sheets.GetInventories(Company);
    // Four prepared sheets and two from the cases; the third case belongs to the other company and
    // must not be listed here.
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all.first().Number(), S("INW 1/2026")); // newest first
    Sheets.DeleteInventory(all.first().Id);
    EXPECT_EQ(Of(EncodeDate(2026, 2, 1), {}).Number(), S("INW 1/2026"));
}

// Groups match regardless of case and outer spaces. Zero stock leaves an active product out unless
// IncludeZero is set; an inactive one comes in only when it has stock, so N4 is missing from both
// cases. Negative stock is not zero, so N5 is in both.
TEST_F(TStockInventoryTest, CreatingTakesTheGroupsGoodsWithBookStock)
{
    const TProduct cold = Goods("N1", "2", "Napoje zimne");
    const TProduct coldZero = Goods("N2", "2", "napoje ZIMNE");
    const TProduct coldInactive = Goods("N3", "2", " Napoje zimne ", false);
    const TProduct coldInactiveZero = Goods("N4", "2", "Napoje zimne", false);
    const TProduct coldNegative = Goods("N5", "2", "NAPOJE ZIMNE");
    const TProduct hot = Goods("H1", "2", "Napoje gorące");
    AddStockLine(cold.Id, C("4"));
    AddStockLine(coldInactive.Id, C("1"));
    AddStockLine(coldNegative.Id, C("-2"));
    AddStockLine(hot.Id, C("5"));
    AddStockLine(cold.Id, C("7"), Shop.Id); // another warehouse

    struct TCase {
        bool IncludeZero;
        std::vector<int> Products;
        std::vector<const char*> Stocks;
    } cases[] = {
        {false, {cold.Id, coldInactive.Id, coldNegative.Id}, {"4", "1", "-2"}},
        {true, {cold.Id, coldZero.Id, coldInactive.Id, coldNegative.Id}, {"4", "0", "1", "-2"}},
    };
    for (const TCase& c : cases) {
        // The group is cleaned before it is stored: outer blanks go and inner runs shrink to one
        // space, while the case stays as typed.
        TStockInventory s = Sheet(Day(31), 0, " \tnapoje   Zimne  ");
        Sheets.CreateInventory(s, c.IncludeZero, User);
        EXPECT_EQ(s.Group, S("napoje Zimne"));
        ASSERT_EQ(s.Lines.size(), static_cast<qsizetype>(c.Products.size())) << c.IncludeZero;
        for (size_t i = 0; i < c.Products.size(); ++i) {
            EXPECT_EQ(s.Lines[i].ProductId, c.Products[i]);
            EXPECT_EQ(s.Lines[i].Position, static_cast<int>(i) + 1);
            EXPECT_EQ(s.Lines[i].Stock, C(c.Stocks[i]));
            // The price is the purchase price of the card, so N2 has one as well although nothing
            // of it was ever in stock.
            EXPECT_EQ(s.Lines[i].Price, C("2"));
            EXPECT_FALSE(s.Lines[i].IsCounted);
        }
    }
    (void)coldInactiveZero;
    // An empty group sets no filter: N1 is found here although it has a group. It is the only
    // product with stock in this warehouse, so it is the only line.
    TStockInventory shop = Sheet(Day(31), Shop.Id);
    Sheets.CreateInventory(shop, false, User);
    ASSERT_EQ(shop.Lines.size(), 1);
    EXPECT_EQ(shop.Lines[0].Stock, C("7"));
    EXPECT_EQ(shop.WarehouseName, Shop.Name);

    // Shop belongs to the fixture's company, so for a sheet of another company it does not exist.
    TStockInventory foreign = Sheet(Day(31));
    foreign.CompanyId = OtherCompany;
    foreign.WarehouseId = Shop.Id;
    EXPECT_EQ(ErrorOf([&] { Sheets.CreateInventory(foreign, false, User); }), S("Nie znaleziono magazynu inwentaryzacji."));
    TStockInventory ofItems = Sheet(Day(31));
    // One unsuitable item refuses the whole list, even though N1 beside it would be accepted.
    EXPECT_EQ(ErrorOf([&] { Sheets.CreateInventoryOf(ofItems, {cold.Id, Transport.Id}, User); }), S("Do arkusza dopisuje się towary z kartoteki firmy."));
    // An explicit list keeps its own order, drops the repeated N2 and takes N2 despite its zero
    // stock.
    Sheets.CreateInventoryOf(ofItems, {coldZero.Id, cold.Id, coldZero.Id}, User);
    ASSERT_EQ(ofItems.Lines.size(), 2);
    EXPECT_EQ(ofItems.Lines[0].ProductId, coldZero.Id);
    EXPECT_EQ(ofItems.Lines[1].Stock, C("4"));
}

// Stock is stored on the line and read again only when the sheet's day changes. Versions matter
// throughout: each save raises the stored one by 1 and writes it back into the object that was
// saved.
TEST_F(TStockInventoryTest, SavingRecomputesTheStockOfAMovedDayAndChecksTheLines)
{
    const TProduct a = Goods("A1", "1");
    const TProduct b = Goods("B1", "1");
    TStockInventory s = Of(Day(10), {a.Id, b.Id});
    EXPECT_EQ(s.Lines[0].Stock, Currency());
    // These entries are dated after Day 10, so they lie outside the sheet until its day is moved.
    AddStockLine(a.Id, C("10"));
    AddStockLine(b.Id, C("3"));

    // Same day: the stored stock stays, a new line gets its own.
    const TProduct c = Goods("C1", "1");
    AddStockLine(c.Id, C("2"));
    // NewLine reads the stock for the day and warehouse of the sheet it is given; the line itself
    // is stored only by the save below.
    s.Lines.append(Sheets.NewLine(s, Repo.RequireProduct(c.Id)));
    EXPECT_EQ(s.Lines.last().Stock, Currency()); // Day 10 has none yet
    Count(s, a.Id, "9");
    Sheets.SaveInventory(s, User);
    EXPECT_EQ(s.Version, 1);
    ASSERT_EQ(s.Lines.size(), 3);
    EXPECT_EQ(s.Lines[0].Stock, Currency());
    EXPECT_EQ(s.Lines[0].Counted, C("9"));

    // Day moved: every line anew, the number kept even in another year.
    s.Date = Day(31);
    // The count of 9 outlives the change of day, since the removal check further down still finds
    // A1 counted.
    Sheets.SaveInventory(s, User);
    EXPECT_EQ(s.Lines[0].Stock, C("10"));
    EXPECT_EQ(s.Lines[1].Stock, C("3"));
    EXPECT_EQ(s.Lines[2].Stock, C("2"));
    s.Date = EncodeDate(2027, 1, 31);
    Sheets.SaveInventory(s, User);
    EXPECT_EQ(s.Number(), S("INW 1/2026"));

    // Removing: an uncounted line goes, a counted one stays until cleared.
    TStockInventory removed = s;
    // The work goes on in a copy: its save raises the stored version from 3 to 4 while s stays at
    // 3. The conflict check at the end relies on that gap.
    removed.Lines.removeAt(1);
    Sheets.SaveInventory(removed, User);
    ASSERT_EQ(removed.Lines.size(), 2);
    // Positions close up after a removal: C1 moves from 3 to 2.
    EXPECT_EQ(removed.Lines[1].Position, 2);
    TStockInventory counted = removed;
    // The first line is A1, which has been counted.
    counted.Lines.removeAt(0);
    EXPECT_EQ(ErrorOf([&] { Sheets.SaveInventory(counted, User); }), S("Pozycja A1 A1 jest spisana - nie można jej usunąć z arkusza (wyczyść spis)."));

    TStockInventory twice = removed;
    twice.Lines.append(Sheets.NewLine(twice, a));
    EXPECT_EQ(ErrorOf([&] { Sheets.SaveInventory(twice, User); }), S("Towar A1 A1 jest w arkuszu dwa razy."));
    TStockInventory stale = s; // version read before the last save
    EXPECT_EQ(ErrorOf<EProductConflictError>([&] { Sheets.SaveInventory(stale, User); }),
              S("Inwentaryzację INW 1/2026 zmienił w międzyczasie inny użytkownik (kasia) - zamknij okno i otwórz ją ponownie."));
}

// Closing needs a count on every line, then books just the differences. Reopening takes those
// documents away again, so the stock returns to what it was before.
TEST_F(TStockInventoryTest, ClosingSettlesTheDifferencesAndReopeningRemovesThem)
{
    const TProduct a = Goods("A1", "4.50");
    const TProduct b = Goods("B1", "2");
    AddStockLine(a.Id, C("10"), 0, C("4.50"));
    AddStockLine(b.Id, C("5"), 0, C("2"));
    TStockInventory s = Of(Day(20), {a.Id, b.Id});
    Count(s, a.Id, "8");
    Sheets.SaveInventory(s, User);
    // B1 has no count yet. A missing count is not read as zero; goods not found must be entered as
    // 0.
    EXPECT_EQ(ErrorOf([&] { Sheets.CloseInventory(s.Id, User); }),
              S("Niespisane pozycje: 1 - wpisz ilości (towar nieznaleziony - 0) i zamknij inwentaryzację ponownie."));
    Count(s, b.Id, "5");
    Sheets.SaveInventory(s, User);
    const TStockCountResult closed = Sheets.CloseInventory(s.Id, User);
    ASSERT_TRUE(Sheets.FindInventory(s.Id, s));
    EXPECT_TRUE(s.Closed);
    // Two saves and one successful closing make 3, so the refused closing did not raise the
    // version.
    EXPECT_EQ(s.Version, 3);
    EXPECT_EQ(s.IssueNumber, closed.IssueNumber);
    EXPECT_FALSE(s.IssueNumber.isEmpty());
    EXPECT_EQ(s.ReceiptNumber, QString());
    EXPECT_EQ(s.Lines[0].DifferenceValue(), C("-9.00"));
    const TStockDocument rw = Settlement(s.Id, TStockDocumentKind::sdkIssue);
    EXPECT_EQ(rw.Description, S("Niedobory z inwentaryzacji"));
    EXPECT_EQ(rw.Date, Day(20));
    // B1 was counted equal to its stock, so it adds no line to the RW.
    ASSERT_EQ(rw.Lines.size(), 1);
    EXPECT_EQ(rw.Lines[0].ProductId, a.Id);
    EXPECT_EQ(rw.Lines[0].Quantity, C("-2"));
    EXPECT_EQ(Repo.StockOf(a.Id, 0, 0), C("8"));

    EXPECT_EQ(ErrorOf([&] { Sheets.SaveInventory(s, User); }), S("Inwentaryzacja INW 1/2026 jest zamknięta - aby ją zmienić, otwórz ją ponownie."));
    EXPECT_EQ(ErrorOf([&] { Sheets.DeleteInventory(s.Id); }), S("Inwentaryzacja INW 1/2026 jest zamknięta - aby ją zmienić, otwórz ją ponownie."));
    // Count times stay open to a closed sheet.
    s.CountStart = Day(20) + 8.0 / 24;
    s.CountEnd = Day(20) + 7.0 / 24;
    EXPECT_EQ(ErrorOf([&] { Sheets.SaveCountTimes(s, User); }), S("Koniec spisu jest wcześniejszy niż jego początek."));
    // Zero clears the end. A start alone may be stored, but HasCountTimes needs both.
    s.CountEnd = 0;
    Sheets.SaveCountTimes(s, User);
    EXPECT_EQ(s.CountStart, Day(20) + 8.0 / 24);
    EXPECT_FALSE(s.HasCountTimes());

    Sheets.ReopenInventory(s.Id, User);
    ASSERT_TRUE(Sheets.FindInventory(s.Id, s));
    EXPECT_FALSE(s.Closed);
    EXPECT_TRUE(Repo.GetSourceDocuments(Company, TStockSource::ssInventory, s.Id).isEmpty());
    EXPECT_EQ(Repo.StockOf(a.Id, 0, 0), C("10"));
    Sheets.ReopenInventory(s.Id, User); // open: nothing to do
    Sheets.DeleteInventory(s.Id);
    // Sheets and lines are gone; the 2 documents left are the stock entries made at the start.
    EXPECT_EQ(Rows(), S("0/0/0/2"));
}

// Reopening deletes the PW, which is possible only as long as the stock can do without its
// quantity.
TEST_F(TStockInventoryTest, EqualCountsCloseWithoutDocumentsAndAnIssuedSurplusBlocksReopening)
{
    const TProduct a = Goods("A1", "3");
    AddStockLine(a.Id, C("10"), 0, C("3"));
    TStockInventory equal = Of(Day(20), {a.Id});
    Count(equal, a.Id, "10");
    Sheets.SaveInventory(equal, User);
    const TStockCountResult none = Sheets.CloseInventory(equal.Id, User);
    // Both numbers are joined so that one comparison shows that neither document was made.
    EXPECT_EQ(none.ReceiptNumber + none.IssueNumber, QString());
    Sheets.ReopenInventory(equal.Id, User);
    // Deleting this sheet frees number 1, which the next sheet takes and the message below
    // expects.
    Sheets.DeleteInventory(equal.Id);

    TStockInventory s = Of(Day(20), {a.Id});
    Count(s, a.Id, "12");
    Sheets.SaveInventory(s, User);
    Sheets.CloseInventory(s.Id, User);
    ASSERT_TRUE(Sheets.FindInventory(s.Id, s));
    const TStockDocument pw = Settlement(s.Id, TStockDocumentKind::sdkReceipt);
    EXPECT_EQ(s.ReceiptNumber, StockDocumentNumber(pw));
    EXPECT_EQ(pw.Description, S("Nadwyżki z inwentaryzacji"));
    // The line keeps the stock from before the closing: 10, not the 12 that the PW leads to.
    EXPECT_EQ(s.Lines[0].Stock, C("10"));

    TStockDocument wz = NewStockDocument(Company, TStockDocumentKind::sdkSale, Day(25));
    wz.Party = TStockParty::Make(0, S("Odbiorca Sp. z o.o."), QString());
    Repo.SaveDocument(wz, User);
    TStockLine l;
    l.ProductId = a.Id;
    // Stock is 10 + 2 = 12 and 11 go out, leaving 1. Without the PW's 2 it would be -1, so
    // reopening must be refused.
    l.Quantity = C("11");
    Repo.SaveLine(wz.Id, l, User);
    EXPECT_EQ(ErrorOf([&] { Sheets.ReopenInventory(s.Id, User); }),
              Format(S("Nie można otworzyć inwentaryzacji INW 1/2026: towar A1 A1 z nadwyżki (%s) został już wydany - stan spadłby poniżej zera."),
                     s.ReceiptNumber));
    // The refusal changes nothing: the sheet read back is still closed.
    ASSERT_TRUE(Sheets.FindInventory(s.Id, s));
    EXPECT_TRUE(s.Closed);
    EXPECT_EQ(ErrorOf([&] { Sheets.DeleteInventory(0); }), S("Nie znaleziono inwentaryzacji - mogła zostać usunięta."));
}

// Each kind of write is tried with all the other rights granted, so that the one left out is the
// only reason for a refusal.
TEST_F(TStockInventoryTest, EveryWriteAsksForItsRightAndWritesNothingWithout)
{
    const TProduct a = Goods("A1", "3");
    AddStockLine(a.Id, C("10"));
    TStockInventory open = Of(Day(20), {a.Id});
    Count(open, a.Id, "9");
    Sheets.SaveInventory(open, User);
    // This sheet is never closed. Reopening an open sheet does nothing when the right is there, so
    // the error expected near the end can come only from the check of the right, which therefore
    // precedes the look at the state.
    TStockInventory closed = Of(Day(20), {});
    closed.Lines.append(Sheets.NewLine(closed, a));
    Sheets.SaveInventory(closed, User);
    ASSERT_TRUE(Sheets.FindInventory(closed.Id, closed));
    // The jobs capture by reference and run later in the loop. Those that change a sheet work on a
    // copy, so open stays as it was read for the next case.
    struct TCase {
        const char* Right;
        std::function<void()> Work;
    } cases[] = {
        {"dodawanie", [&] { TStockInventory s = Sheet(Day(20)); Sheets.CreateInventory(s, true, User); }},
        {"dodawanie", [&] { TStockInventory s = Sheet(Day(20)); Sheets.CreateInventoryOf(s, {a.Id}, User); }},
        {"edycja", [&] { TStockInventory s = open; Sheets.SaveInventory(s, User); }},
        {"edycja", [&] { TStockInventory s = open; s.CountStart = Day(20); Sheets.SaveCountTimes(s, User); }},
        {"edycja", [&] { Sheets.CloseInventory(open.Id, User); }},
        {"kasowanie", [&] { Sheets.DeleteInventory(open.Id); }},
    };
    // Taken after the setup, so any row, version or document written by a refused job shows as a
    // difference.
    const QString before = Rows();
    for (const TCase& c : cases) {
        SignInWith({S("STOCK:podglad"), S("STOCK:dodawanie"), S("STOCK:edycja"), S("STOCK:kasowanie")});
        // Viewing is granted every time; of the three write rights the one under test is left out.
        QStringList others{S("STOCK:podglad")};
        for (const char* r : {"dodawanie", "edycja", "kasowanie"})
            if (QString::fromUtf8(r) != S(c.Right))
                others << S("STOCK:") + S(r);
        SignInWith(others);
        EXPECT_FALSE(ErrorOf(c.Work).isEmpty()) << c.Right;
        EXPECT_EQ(Rows(), before) << c.Right;
    }
    SignInWith({S("STOCK:podglad"), S("STOCK:dodawanie"), S("STOCK:kasowanie")});
    EXPECT_FALSE(ErrorOf([&] { Sheets.ReopenInventory(closed.Id, User); }).isEmpty());
    SignInAdmin();
    // The counterpart to the refusals: the same closing succeeds once the right is back, so the
    // sheet itself was fit to be closed.
    Sheets.CloseInventory(open.Id, User);
    ASSERT_TRUE(Sheets.FindInventory(open.Id, open));
    EXPECT_TRUE(open.Closed);
}
