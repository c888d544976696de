// Every stock printout laid out for one small fixture and checked cell by cell against its table; the
// amounts are worked out by hand.

#include "stock/uStockPrints.h"

#include "stock/tests/StockTestSupport.h"

#include <gmock/gmock.h>

using namespace stocktest;

namespace {

// "caption:width:L|R" per column, joined by ";".
QString StockPrintColumnsText(const TPrintSection& ASection)
{
    // Alignment collapses to two letters: paRight gives R and anything else gives L, so one string
    // compare pins the captions, widths, alignment and order of the columns together.
    QStringList parts;
    for (const TPrintColumn& c : ASection.Columns)
        parts << Format(QStringLiteral("%s:%s:%s"), c.Caption, QString::number(c.Width), c.Align == TPrintAlign::paRight ? S("R") : S("L"));
    return parts.join(QLatin1Char(';'));
}

// Each row's cells joined by "|".
QStringList StockPrintRowsText(const TPrintRows& ARows)
{
    // The join leaves no mark for a cell's type, but empty cells still show as bars: a row ending
    // in "|" has an empty last cell, and "||" marks an empty cell between two filled ones. A value
    // printed in the wrong column therefore fails the compare.
    QStringList rows;
    for (const TPrintRow& r : ARows)
        rows << r.Cells.join(QLatin1Char('|'));
    return rows;
}

// Joins the heading pairs as "caption=value" with ";" between them, in section order. A pair that
// should be left out, or one that moved, shows up as a different string.
QString StockPrintPairsText(const TPrintSection& ASection)
{
    QStringList parts;
    for (const TPrintPair& p : ASection.Pairs)
        parts << p.Caption + S("=") + p.Value;
    return parts.join(QLatin1Char(';'));
}

// Builds the expected row list from plain literals through S(), so it compares directly with
// StockPrintRowsText. Texts that are computed at run time, such as ValueText() results, need a
// QStringList of QString values instead.
QStringList Lines(std::initializer_list<const char*> ALines)
{
    QStringList result;
    for (const char* l : ALines)
        result << S(l);
    return result;
}

// Dotted blank for a signature. The expected notes insert it through Format, so its length has to
// equal the blank the print builders write.
const QString Dots = S("................................");

// The tax number is stored as bare digits, while the expected captions show it as 526-025-02-74,
// so the tests that print this company also check the grouping.
TCompany PrintCompany()
{
    TCompany c;
    c.ShortName = S("Alfa");
    c.Name = S("Hurtownia Alfa Sp. z o.o.");
    c.Nip = S("5260250274");
    c.AddressLine1 = S("ul. Polna 1");
    c.AddressLine2 = S("00-001 Warszawa");
    return c;
}

// Quantities are signed: a receipt line is positive and an issue line negative, for example "-4"
// for four pieces going out. An empty ABatch and an AExpiry of 0 stand for a line without batch
// and without expiry date.
TStockLine PrintLine(int APosition, const char* ACode, const char* AName, const char* AQuantity, const char* APrice, const char* ABatch = "",
                     TDateTime AExpiry = 0)
{
    TStockLine l;
    l.Position = APosition;
    l.Code = S(ACode);
    l.Name = S(AName);
    l.UnitName = S("szt.");
    l.Quantity = C(AQuantity);
    l.Price = C(APrice);
    l.Batch = S(ABatch);
    l.Expiry = AExpiry;
    return l;
}

} // namespace

TEST(StockPrints, FormatsAndCaption)
{
    EXPECT_EQ(CompanyPrintCaption(PrintCompany()), S("Alfa (NIP 526-025-02-74)"));
    // Prices print with a comma, spaces between thousands and at least two decimals; further
    // decimals are kept rather than rounded off. So 3.5 becomes 3,50 while 0.0001 stays 0,0001.
    struct TCase {
        const char* Value;
        const char* Text;
    } cases[] = {{"3.5", "3,50"}, {"1234567.125", "1 234 567,125"}, {"0.0001", "0,0001"}, {"-2", "-2,00"}, {"0", "0,00"}};
    for (const TCase& c : cases)
        EXPECT_EQ(PrintPrice(C(c.Value)), S(c.Text)) << c.Value;
}

// Builds a receipt, a sale to a named buyer and a sale in boxes into the same TPrintDocument,
// checking how the sign of the quantity, the source and the party change the printout.
TEST(StockPrints, ReceiptAndIssueDocuments)
{
    TStockDocument pw = NewStockDocument(1, TStockDocumentKind::sdkReceipt, Day(10));
    pw.Year = 2026;
    pw.Sequence = 3;
    pw.Description = S("Zwrot z produkcji");
    // Three batch variants in one document: no batch, batch with expiry, and batch alone. The
    // values are 12 × 3.5 = 42.00, 2 × 1.125 = 2.25 and 1 × 1 = 1.00, together 45.25.
    pw.Lines = {PrintLine(1, "K1", "Kawa", "12", "3.5"), PrintLine(2, "H1", "Herbata", "2", "1.125", "A1", Day(31)),
                PrintLine(3, "C1", "Cukier", "1", "1", "B2")};
    // Reused for the builds below, so each build has to replace the earlier content; the section
    // count of 1 after the second build would fail if sections piled up.
    TPrintDocument d;
    BuildStockDocumentPrint(d, PrintCompany(), pw);
    EXPECT_EQ(d.Title, pw.KindCaption() + S(" PW 3/2026"));
    EXPECT_EQ(d.Subtitle, S("Alfa (NIP 526-025-02-74)"));
    EXPECT_FALSE(d.Landscape);
    // ASSERT rather than EXPECT, because the next statement indexes Sections[0] and must not run
    // on an empty list.
    ASSERT_EQ(d.Sections.size(), 1);
    // A reference into d, good only until d is built again. The checks after the next build read
    // d.Sections[0] afresh for that reason.
    const TPrintSection& s = d.Sections[0];
    EXPECT_EQ(s.Title, S("Dokument magazynowy"));
    EXPECT_EQ(StockPrintPairsText(s), S("Firma=Alfa (NIP 526-025-02-74);Dokument=PW 3/2026 (") + pw.KindCaption() + S(");Data=2026.01.10;Opis=Zwrot z produkcji"));
    EXPECT_EQ(StockPrintColumnsText(s), S("Lp.:4:R;Kod:11:L;Nazwa:30:L;J.m.:6:L;Przychód:9:R;Rozchód:9:R;Cena (zł):10:R;Wartość (zł):11:R;Zestaw / rola:12:L"));
    EXPECT_EQ(StockPrintRowsText(s.Rows), Lines({"1|K1|Kawa|szt.|12||3,50|42,00|", "2|H1|Herbata (partia A1 ważna do 2026.01.31)|szt.|2||1,125|2,25|",
                                                 "3|C1|Cukier (partia B2)|szt.|1||1,00|1,00|"}));
    // The total sits under the value column, the eighth of nine cells; quantities are not summed.
    EXPECT_EQ(StockPrintRowsText(s.Totals), Lines({"||Wartość przychodu|||||45,25|"}));
    EXPECT_EQ(s.Notes, Format(S("Pozycji: 3.   Wystawił: %s   Zatwierdził: %s   Przyjął: %s"), Dots, Dots, Dots));

    TStockDocument wz = NewStockDocument(1, TStockDocumentKind::sdkSale, Day(12));
    wz.Year = 2026;
    wz.Sequence = 1;
    // The party has a name but an empty tax number, and the expected pair is then the bare name
    // with no NIP in brackets.
    wz.Party = TStockParty::Make(0, S("Jan Kowalski"), QString());
    // The source picks the caption of the pair that carries SourceNumber: a fiscal receipt gives
    // "Paragon", the sales invoice further down gives "Faktura".
    wz.Source = TStockSource::ssFiscalReceipt;
    wz.SourceNumber = S("PAR 5");
    // The stored -4 prints as a plain 4 in the issue column, and the value as 4 × 2.5 = 10.00. The
    // line has batch A1 with an expiry, yet the expected name is just "Herbata"; batch text is
    // expected in the receipt rows above, not here.
    wz.Lines = {PrintLine(1, "H1", "Herbata", "-4", "2.5", "A1", Day(31))};
    BuildStockDocumentPrint(d, PrintCompany(), wz);
    ASSERT_EQ(d.Sections.size(), 1);
    EXPECT_EQ(StockPrintPairsText(d.Sections[0]), S("Firma=Alfa (NIP 526-025-02-74);Dokument=WZ 1/2026 (Wydanie do paragonu);Data=2026.01.12;"
                                                    "Odbiorca=Jan Kowalski;Paragon=PAR 5"));
    EXPECT_EQ(StockPrintRowsText(d.Sections[0].Rows), Lines({"1|H1|Herbata|szt.||4|2,50|10,00|"}));
    EXPECT_EQ(StockPrintRowsText(d.Sections[0].Totals), Lines({"||Wartość rozchodu|||||10,00|"}));
    EXPECT_EQ(d.Sections[0].Notes, Format(S("Pozycji: 1.   Wystawił: %s   Zatwierdził: %s   Wydał: %s   Odebrał: %s"), Dots, Dots, Dots, Dots));

    // A line in boxes of 6: 12 pieces print as 2 boxes at the box price.
    TStockDocument boxes = NewStockDocument(1, TStockDocumentKind::sdkSale, Day(12));
    boxes.Source = TStockSource::ssSalesInvoice;
    boxes.SourceNumber = S("FV 7/2026");
    // Quantity and price are held per base unit, so the printout divides one and multiplies the
    // other by Factor: 12 / 6 = 2 boxes, 0.5 × 6 = 3.00 a box. The value stays 6.00 in either
    // unit.
    TStockLine box = PrintLine(1, "W1", "Woda", "-12", "0.5");
    box.LineUnit = S("karton");
    box.Factor = C("6");
    boxes.Lines = {box};
    BuildStockDocumentPrint(d, PrintCompany(), boxes);
    // Year and Sequence were not set on this document, which is why its number reads "WZ (nowy)".
    // With no party there is no "Odbiorca" pair either.
    EXPECT_EQ(StockPrintPairsText(d.Sections[0]), S("Firma=Alfa (NIP 526-025-02-74);Dokument=WZ (nowy) (") + boxes.KindCaption()
                                                      + S(");Data=2026.01.12;Faktura=FV 7/2026"));
    EXPECT_EQ(StockPrintRowsText(d.Sections[0].Rows), Lines({"1|W1|Woda|karton||2|3,00|6,00|"}));
    // The place for the recipient's signature depends on the party: the sale with a buyer had it,
    // this one without a buyer must not.
    EXPECT_THAT(d.Sections[0].Notes.toStdString(), ::testing::Not(::testing::HasSubstr("Odebrał")));
}

// Checks which products reach the stock list, where their value comes from, and what remains when
// the list is empty.
TEST(StockPrints, StockAtTheEndOfADay)
{
    TProduct coffee;
    coffee.Code = S("K1");
    coffee.Name = S("Kawa");
    coffee.UnitName = S("kg");
    coffee.Stock = C("1500.5");
    coffee.PurchasePrice = C("2.125"); // no FIFO value: 3188.5625 → 3 188,56
    // A copy of the coffee with its stock of 1500.5, changed only in kind. It must be skipped
    // without using up a number, so the tea after it is still row 2.
    TProduct service = coffee;
    service.Kind = TProductKind::pkService;
    TProduct tea = coffee;
    tea.Code = S("H1");
    tea.Name = S("Herbata");
    tea.Stock = C("2");
    // A known FIFO value wins over stock times purchase price: the tea prints 7.10, not 2 × 2.125
    // = 4.25. HasFifoValue has to be set along with the amount for this to apply.
    tea.FifoValue = C("7.10");
    tea.HasFifoValue = true;
    TPrintDocument d;
    // Half a day is added to show that the time part does not reach the printed date. Coffee also
    // comes before tea in the input, and the expected rows keep that order although H1 sorts
    // before K1.
    BuildStockStatePrint(d, PrintCompany(), Day(31) + 0.5, {coffee, service, tea});
    EXPECT_EQ(d.Title, S("Stan magazynu"));
    EXPECT_EQ(d.Subtitle, S("Alfa (NIP 526-025-02-74) - na koniec dnia 2026.01.31"));
    const TPrintSection& s = d.Sections[0];
    EXPECT_EQ(s.Title, S("Stan towarów (wycena według partii FIFO)"));
    EXPECT_TRUE(s.Pairs.isEmpty());
    EXPECT_EQ(StockPrintColumnsText(s), S("Lp.:4:R;Kod:12:L;Nazwa:36:L;J.m.:6:L;Stan:10:R;Cena zakupu (zł):12:R;Wartość (zł):12:R"));
    EXPECT_EQ(StockPrintRowsText(s.Rows), Lines({"1|K1|Kawa|kg|1 500,5|2,125|3 188,56", "2|H1|Herbata|kg|2|2,125|7,10"}));
    // 3188.56 + 7.10 = 3195.66; the skipped service adds nothing.
    EXPECT_EQ(StockPrintRowsText(s.Totals), Lines({"||Razem||||3 195,66"}));
    EXPECT_EQ(s.Notes, QString());

    // An empty product list still yields a section with a total row of 0,00, and the note then
    // says why there are no rows.
    BuildStockStatePrint(d, PrintCompany(), Day(31), {});
    EXPECT_TRUE(d.Sections[0].Rows.isEmpty());
    EXPECT_EQ(StockPrintRowsText(d.Sections[0].Totals), Lines({"||Razem||||0,00"}));
    EXPECT_EQ(d.Sections[0].Notes, S("Brak towarów na stanie."));
}

// Prints one order first as a supplier order and then, changed in place, as a cancelled customer
// order, so the differences in pairs, columns and notes come from the changed fields.
TEST(StockPrints, SupplierAndCustomerOrders)
{
    TStockOrder o;
    o.Kind = TStockOrderKind::sokSupplier;
    o.Year = 2026;
    o.Sequence = 2;
    o.Date = Day(5);
    o.DueDate = Day(20);
    // The party's tax number is expected exactly as stored, without dashes, unlike the company's
    // own number in the same heading.
    o.Party = TStockParty::Make(4, S("Dostawca SA"), S("7740001454"));
    o.PartyReference = S("Z/77");
    o.Notes = S("Pilne");
    TStockOrderLine l;
    l.Position = 1;
    l.Code = S("W1");
    l.Name = S("Woda");
    l.UnitName = S("szt.");
    l.LineUnit = S("karton");
    l.Factor = C("6");
    // Unlike stock document lines, an order line keeps quantity and price in its own unit: 10
    // boxes at 12.345 give 123.45 with no use of Factor. Realized is in base units, so 24 pieces
    // are divided by 6 to print as 4 boxes.
    l.Quantity = C("10");
    l.Price = C("12.345"); // 123.45
    l.Realized = C("24");  // 4 boxes
    o.Lines = {l};
    TPrintDocument d;
    BuildStockOrderPrint(d, PrintCompany(), o);
    // Taken from StockOrderNumber instead of being spelled out, so this test ties the printout to
    // that function and does not fix the number's format.
    const QString number = StockOrderNumber(o);
    EXPECT_EQ(d.Title, S("Zamówienie do dostawcy ") + number);
    const TPrintSection& s = d.Sections[0];
    EXPECT_EQ(s.Title, S("Zamówienie do dostawcy"));
    EXPECT_EQ(StockPrintPairsText(s), S("Zamawiający=Hurtownia Alfa Sp. z o.o., ul. Polna 1 00-001 Warszawa, NIP 526-025-02-74;Dostawca=Dostawca SA (NIP 7740001454);"
                                        "Numer zamówienia=") + number + S(";Data zamówienia=2026.01.05;Termin realizacji=2026.01.20;Numer dostawcy=Z/77;Uwagi=Pilne"));
    // The supplier version has seven columns and shows nothing of the realized quantity, although
    // the line has one.
    EXPECT_EQ(StockPrintColumnsText(s), S("Lp.:4:R;Kod:11:L;Nazwa:32:L;J.m.:6:L;Ilość:9:R;Cena netto (zł):11:R;Wartość netto (zł):12:R"));
    EXPECT_EQ(StockPrintRowsText(s.Rows), Lines({"1|W1|Woda|karton|10|12,345|123,45"}));
    EXPECT_EQ(StockPrintRowsText(s.Totals), Lines({"||Razem||||123,45"}));
    EXPECT_EQ(s.Notes, S("Pozycji: 1.   Zamawiający: ") + Dots);

    o.Kind = TStockOrderKind::sokCustomer;
    o.Cancelled = true;
    // Zero date and empty texts remove their pairs altogether instead of leaving blank values,
    // while Cancelled adds the "Stan=ANULOWANE" pair.
    o.DueDate = 0;
    o.PartyReference.clear();
    o.Notes.clear();
    BuildStockOrderPrint(d, PrintCompany(), o);
    const TPrintSection& c = d.Sections[0];
    // The number is asked for again because the kind has changed since it was stored in "number".
    EXPECT_EQ(StockPrintPairsText(c), S("Sprzedawca=Hurtownia Alfa Sp. z o.o., ul. Polna 1 00-001 Warszawa, NIP 526-025-02-74;Klient=Dostawca SA (NIP 7740001454);"
                                        "Numer zamówienia=") + StockOrderNumber(o) + S(";Data zamówienia=2026.01.05;Stan=ANULOWANE"));
    EXPECT_EQ(c.Columns.size(), 8);
    EXPECT_EQ(c.Columns.last().Caption, S("Zrealizowano"));
    EXPECT_EQ(StockPrintRowsText(c.Rows), Lines({"1|W1|Woda|karton|10|12,345|123,45|4"}));
    // The realized column makes the customer table eight cells wide, so the totals row gains an
    // empty last cell to stay in line.
    EXPECT_EQ(StockPrintRowsText(c.Totals), Lines({"||Razem||||123,45|"}));
    EXPECT_EQ(c.Notes, S("Pozycji: 1.   Przyjął zamówienie: ") + Dots);
}

TEST(StockPrints, TurnoverWithItsKinds)
{
    TProduct coffee;
    coffee.Id = 1;
    coffee.Code = S("K1");
    coffee.Name = S("Kawa");
    coffee.UnitName = S("kg");
    // One movement lies before the period that starts on day 10 and two lie inside it. The first
    // must therefore turn into the opening balance, not into turnover.
    const TStockTurnoverMovements moves{
        TStockTurnoverMovement::Make(1, 1, TStockDocumentKind::sdkReceipt, Day(1), C("10"), C("2.5"), 0),
        TStockTurnoverMovement::Make(1, 2, TStockDocumentKind::sdkPurchase, Day(12), C("1000"), C("2"), 0),
        TStockTurnoverMovement::Make(1, 3, TStockDocumentKind::sdkSale, Day(13), C("-3.5"), C("2.1"), 0),
    };
    // The end date 0 leaves the period open, so the heading has just "od". The coffee has no group
    // set and so does not match the filter "Kawy", which empties the report.
    const TStockTurnoverReport r = TStockTurnover::Build({coffee}, moves, TStockTurnoverFilter::Make(Day(10), 0, -1, S("Kawy")));
    TPrintDocument d;
    BuildStockTurnoverPrint(d, PrintCompany(), r, QString());
    EXPECT_TRUE(r.Rows.isEmpty()); // the group filter leaves the item out
    EXPECT_EQ(d.Subtitle, S("Alfa (NIP 526-025-02-74) - od 2026.01.10"));
    // With no rows the second section, the summary by document kind, is left out as well.
    ASSERT_EQ(d.Sections.size(), 1);
    EXPECT_EQ(StockPrintPairsText(d.Sections[0]), S("Okres=od 2026.01.10;Magazyn=wszystkie (bez przesunięć MM);Grupa towarów=Kawy"));
    EXPECT_EQ(d.Sections[0].Notes, S("Brak towarów ze stanem albo ruchem w okresie."));

    // The same movements with a closed period and no group filter; the warehouse name in the
    // heading comes from the argument passed to the print builder.
    const TStockTurnoverReport all = TStockTurnover::Build({coffee}, moves, TStockTurnoverFilter::Make(Day(10), Day(31), 0, QString()));
    BuildStockTurnoverPrint(d, PrintCompany(), all, S("Magazyn główny"));
    EXPECT_EQ(d.Title, S("Obroty towarów"));
    EXPECT_TRUE(d.Landscape);
    // Guards the use of Sections[1] below as well as Sections[0].
    ASSERT_EQ(d.Sections.size(), 2);
    const TPrintSection& s = d.Sections[0];
    EXPECT_EQ(s.Title, S("Obroty towarów (ilości i wartości z dokumentów magazynowych)"));
    EXPECT_EQ(StockPrintPairsText(s), S("Okres=od 2026.01.10 do 2026.01.31;Magazyn=Magazyn główny"));
    EXPECT_EQ(StockPrintColumnsText(s), S("Lp.:4:R;Kod:10:L;Nazwa:24:L;J.m.:5:L;Stan pocz.:8:R;Wartość pocz.:10:R;Przychód:8:R;Wartość przych.:10:R;"
                                          "Rozchód:8:R;Wartość rozch.:10:R;Stan końc.:8:R;Wartość końc.:10:R"));
    // 10 × 2.5 = 25 before; 1000 × 2 = 2000 in; 3.5 × 2.1 = 7.35 out; closing 1006.5 / 2017.65.
    EXPECT_EQ(StockPrintRowsText(s.Rows), Lines({"1|K1|Kawa|kg|10|25,00|1 000|2 000,00|3,5|7,35|1 006,5|2 017,65"}));
    // Totals fill the four value columns and leave the quantity cells empty.
    EXPECT_EQ(StockPrintRowsText(s.Totals), Lines({"||Razem|||25,00||2 000,00||7,35||2 017,65"}));
    EXPECT_EQ(s.Notes, S("Towarów: 1."));
    const TPrintSection& k = d.Sections[1];
    EXPECT_EQ(k.Title, S("Rodzaje dokumentów w okresie"));
    EXPECT_EQ(StockPrintColumnsText(k), S("Rodzaj:40:L;Dokumentów:12:R;Przychód (zł):16:R;Rozchód (zł):16:R"));
    // The receipt from day 1 adds no row here, since this table counts documents inside the
    // period. An issue's value is printed as a positive amount in its own column.
    EXPECT_EQ(StockPrintRowsText(k.Rows), QStringList({S("PZ - ") + StockDocumentKindName(TStockDocumentKind::sdkPurchase) + S("|1|2 000,00|0,00"),
                                                       S("WZ - ") + StockDocumentKindName(TStockDocumentKind::sdkSale) + S("|1|0,00|7,35")}));
    EXPECT_EQ(StockPrintRowsText(k.Totals), Lines({"Razem||2 000,00|7,35"}));
}

// Uses one stocktaking with a shortage, an exact match, a surplus and an uncounted line, first for
// the counting sheet and then for the differences.
TEST(StockPrints, StocktakingSheetAndDifferences)
{
    TStockInventory inv;
    inv.InitNew(1, Day(31));
    inv.Year = 2026;
    inv.Sequence = 4;
    inv.WarehouseName = S("Magazyn główny");
    inv.Group = S("Napoje");
    // An empty ACounted makes a line that was not counted. Counted still needs a number and gets
    // 0, so IsCounted is what tells "not counted" from "counted as zero".
    auto line = [](int APosition, const char* ACode, const char* AStock, const char* ACounted, const char* APrice) {
        TStockInventoryLine l;
        l.Position = APosition;
        l.Code = S(ACode);
        l.Name = S("Towar ") + S(ACode);
        l.UnitName = S("szt.");
        l.Stock = C(AStock);
        l.IsCounted = *ACounted != 0;
        l.Counted = C(*ACounted ? ACounted : "0");
        l.Price = C(APrice);
        return l;
    };
    inv.Lines = {line(1, "A", "10", "8", "4.50"), line(2, "B", "3", "3", "1"), line(3, "C", "1.5", "2.25", "3.333"), line(4, "D", "2", "", "1")};
    TPrintDocument d;
    // Runs the sheet with and without the book stock column; rows and columns have to change
    // together. Line D, not counted, must show a blank cell and not 0.
    for (bool stock : {false, true}) {
        BuildInventorySheetPrint(d, PrintCompany(), inv, stock, true);
        EXPECT_EQ(d.Title, S("Arkusz spisu INW 4/2026"));
        const TPrintSection& s = d.Sections[0];
        EXPECT_EQ(s.Title, S("Arkusz spisu z natury - inwentaryzacja magazynowa"));
        EXPECT_EQ(StockPrintPairsText(s), S("Firma=Alfa (NIP 526-025-02-74);Inwentaryzacja=INW 4/2026 (otwarta);Stan na koniec dnia=2026.01.31;"
                                            "Magazyn=Magazyn główny;Grupa towarów=Napoje"));
        EXPECT_EQ(StockPrintColumnsText(s), stock ? S("Lp.:4:R;Kod:12:L;Nazwa:34:L;J.m.:6:L;Stan:10:R;Spisano:12:R;Uwagi:16:L")
                                                  : S("Lp.:4:R;Kod:12:L;Nazwa:34:L;J.m.:6:L;Spisano:12:R;Uwagi:16:L"));
        EXPECT_EQ(StockPrintRowsText(s.Rows), stock ? Lines({"1|A|Towar A|szt.|10|8|", "2|B|Towar B|szt.|3|3|", "3|C|Towar C|szt.|1,5|2,25|", "4|D|Towar D|szt.|2||"})
                                                    : Lines({"1|A|Towar A|szt.|8|", "2|B|Towar B|szt.|3|", "3|C|Towar C|szt.|2,25|", "4|D|Towar D|szt.||"}));
        EXPECT_TRUE(s.Totals.isEmpty());
        EXPECT_EQ(s.Notes, Format(S("Pozycji: 4.   Komisja: %s   %s   Osoba odpowiedzialna: %s"), Dots, Dots, Dots));
    }
    // The last argument set to false gives a sheet to be filled in by hand: line A was counted as
    // 8, but its cell is blank.
    BuildInventorySheetPrint(d, PrintCompany(), inv, false, false);
    EXPECT_EQ(StockPrintRowsText(d.Sections[0].Rows).first(), S("1|A|Towar A|szt.||"));

    // Closing changes the state shown in the heading, and the issue number adds the "Niedobory"
    // pair that points to the document for the shortages.
    inv.Closed = true;
    inv.IssueNumber = S("RW 2/2026");
    BuildInventoryDifferencesPrint(d, PrintCompany(), inv);
    EXPECT_EQ(d.Title, S("Różnice inwentaryzacji INW 4/2026"));
    const TPrintSection& s = d.Sections[0];
    EXPECT_EQ(s.Title, S("Różnice inwentaryzacyjne (wycena według ceny zakupu)"));
    EXPECT_EQ(StockPrintPairsText(s), S("Firma=Alfa (NIP 526-025-02-74);Inwentaryzacja=INW 4/2026 (zamknięta);Stan na koniec dnia=2026.01.31;"
                                        "Magazyn=Magazyn główny;Grupa towarów=Napoje;Niedobory=RW 2/2026"));
    EXPECT_EQ(StockPrintColumnsText(s), S("Lp.:4:R;Kod:11:L;Nazwa:28:L;J.m.:6:L;Stan:9:R;Spisano:9:R;Różnica:9:R;Cena (zł):10:R;Wartość (zł):11:R"));
    // −2 × 4.50 = −9.00; 0.75 × 3.333 = 2.49975 → 2.50.
    EXPECT_EQ(StockPrintRowsText(s.Rows), Lines({"1|A|Towar A|szt.|10|8|-2|4,50|-9,00", "2|C|Towar C|szt.|1,5|2,25|0,75|3,333|2,50"}));
    // Surpluses and shortages are summed apart and not netted. The shortage total drops the minus
    // sign its row has: -9,00 in the row, 9,00 here.
    EXPECT_EQ(StockPrintRowsText(s.Totals), Lines({"||Nadwyżki||||||2,50", "||Niedobory||||||9,00"}));
    EXPECT_EQ(s.Notes, Format(S("Pozycji z różnicą: 2.   Komisja: %s   Zatwierdził: %s"), Dots, Dots));

    // A lone matching line leaves the table empty, yet both totals stay at 0,00 and the note
    // states that stock and count agree.
    inv.Lines = {line(1, "B", "3", "3", "1")};
    BuildInventoryDifferencesPrint(d, PrintCompany(), inv);
    EXPECT_TRUE(d.Sections[0].Rows.isEmpty());
    EXPECT_EQ(StockPrintRowsText(d.Sections[0].Totals), Lines({"||Nadwyżki||||||0,00", "||Niedobory||||||0,00"}));
    EXPECT_EQ(d.Sections[0].Notes, S("Stan zgodny ze spisem - bez różnic."));
}

// Covers the rules an item can hold: a discount on the catalogue price, a price of its own, and a
// discount for a whole group.
TEST(StockPrints, PriceList)
{
    TPriceList list;
    list.Name = S("Hurt");
    list.Description = S("Dla hurtowni");
    list.ContractorIds = {4, 9};
    TPriceListItem discount;
    discount.ProductId = 1;
    discount.Code = S("K1");
    discount.Name = S("Kawa");
    discount.UnitName = S("kg");
    discount.CatalogPrice = C("100");
    // The discount is a percentage: 100 less 12.5% gives the expected 87.50.
    discount.Discount = C("12.5");
    // The copy keeps the 12.5% discount, so the expected 95,125 shows that an item's own price
    // takes precedence once HasPrice is set.
    TPriceListItem own = discount;
    own.HasPrice = true;
    own.NetPrice = C("95.125");
    // A group rule has no product behind it, so the unit and both price cells stay empty and the
    // name cell reads "grupa: Napoje".
    TPriceListItem group;
    group.Group = S("Napoje");
    group.Discount = C("5");
    TPriceListItem odd = discount;
    odd.CatalogPrice = C("9.99");
    odd.Discount = C("33.33"); // factor 0.6667; 9.99 × 0.6667 = 6.660333 → 6.66
    list.Items = {discount, own, group, odd};
    TPrintDocument d;
    BuildPriceListPrint(d, PrintCompany(), list);
    EXPECT_EQ(d.Title, S("Cennik Hurt"));
    const TPrintSection& s = d.Sections[0];
    EXPECT_EQ(s.Title, S("Cennik sprzedaży (ceny netto)"));
    EXPECT_EQ(StockPrintPairsText(s), S("Firma=Alfa (NIP 526-025-02-74);Cennik=Hurt (nieaktywny);Opis=Dla hurtowni;Kontrahentów z cennikiem=2"));
    EXPECT_EQ(StockPrintColumnsText(s), S("Lp.:4:R;Towar / grupa:40:L;J.m.:6:L;Reguła:18:L;Cena z kartoteki:13:R;Cena w cenniku:13:R"));
    // The rule texts come from ValueText(), so the test checks that the print uses them and leaves
    // their wording open.
    EXPECT_EQ(StockPrintRowsText(s.Rows), QStringList({S("1|K1 Kawa|kg|") + discount.ValueText() + S("|100,00|87,50"),
                                                       S("2|K1 Kawa|kg|") + own.ValueText() + S("|100,00|95,125"),
                                                       S("3|grupa: Napoje||") + group.ValueText() + S("||"),
                                                       S("4|K1 Kawa|kg|") + odd.ValueText() + S("|9,99|6,66")}));
    EXPECT_TRUE(s.Totals.isEmpty());
    EXPECT_EQ(s.Notes, S("Pozycji: 4. Cena towaru ma pierwszeństwo przed rabatem grupy; towary spoza cennika - cena z kartoteki."));
    // Empties the list and activates it in one go: the first drives the note, the second removes
    // "(nieaktywny)" from the name pair.
    list.Items.clear();
    list.Active = true;
    BuildPriceListPrint(d, PrintCompany(), list);
    EXPECT_EQ(d.Sections[0].Pairs[1].Value, S("Hurt"));
    EXPECT_EQ(d.Sections[0].Notes, S("Cennik jest pusty - obowiązują ceny z kartoteki."));
}

TEST(StockPrints, BatchesInStock)
{
    auto batch = [](const char* ABatch, TDateTime AExpiry, int ASourceLine, const char* AQuantity, const char* APrice) {
        TStockBatch b;
        b.Code = S("K1");
        b.Name = S("Kawa");
        b.UnitName = S("kg");
        b.WarehouseName = S("Magazyn główny");
        b.Batch = S(ABatch);
        b.Expiry = AExpiry;
        b.SourceLineId = ASourceLine;
        b.DocumentNumber = S("PZ 1/2026");
        b.Quantity = C(AQuantity);
        b.Price = C(APrice);
        return b;
    };
    TPrintDocument d;
    // Expiry is compared by whole days: A2 expires on day 20 and is still good at 20.3, whereas a
    // plain compare of the two values would call it overdue. A1, from day 19, is the one marked
    // "po terminie".
    BuildStockBatchesPrint(d, PrintCompany(), {batch("A1", Day(19), 5, "2.5", "3.333"), batch("A2", Day(20), 6, "1", "2"), batch("", 0, 0, "3", "1.1")},
                           Day(20) + 0.3, S("Kawa"));
    EXPECT_EQ(d.Title, S("Partie towarów"));
    EXPECT_EQ(d.Subtitle, S("Alfa (NIP 526-025-02-74) - na dzień 2026.01.20"));
    EXPECT_TRUE(d.Landscape);
    const TPrintSection& s = d.Sections[0];
    EXPECT_EQ(s.Title, S("Partie towarów w magazynie (pozostała ilość, wycena FIFO)"));
    EXPECT_EQ(StockPrintPairsText(s), S("Firma=Alfa (NIP 526-025-02-74);Na dzień=2026.01.20;Zakres=Kawa"));
    EXPECT_EQ(StockPrintColumnsText(s), S("Lp.:4:R;Kod:12:L;Nazwa:30:L;Magazyn:14:L;Partia:14:L;Ważna do:11:L;Przyjęcie:14:L;Ilość:10:R;J.m.:6:L;"
                                          "Cena (zł):11:R;Wartość (zł):12:R"));
    // 2.5 × 3.333 = 8.3325 → 8.33; 1 × 2 = 2.00; 3 × 1.1 = 3.30.
    EXPECT_EQ(StockPrintRowsText(s.Rows), Lines({"1|K1|Kawa|Magazyn główny|A1|2026.01.19 (po terminie)|PZ 1/2026|2,5|kg|3,333|8,33",
                                                 "2|K1|Kawa|Magazyn główny|A2|2026.01.20|PZ 1/2026|1|kg|2,00|2,00",
                                                 "3|K1|Kawa|Magazyn główny|||stan sprzed FIFO|3|kg|1,10|3,30"}));
    // 8.33 + 2.00 + 3.30 = 13.63, placed under the value column, the last of eleven.
    EXPECT_EQ(StockPrintRowsText(s.Totals), Lines({"||Razem||||||||13,63"}));
    EXPECT_EQ(s.Notes, S("Partii: 3, w tym po terminie ważności: 1."));
    BuildStockBatchesPrint(d, PrintCompany(), {}, Day(20), QString());
    // An empty scope text drops the "Zakres" pair, leaving the company and the date.
    EXPECT_EQ(d.Sections[0].Pairs.size(), 2);
    EXPECT_EQ(d.Sections[0].Notes, S("Brak partii dla wybranego zakresu."));
}
