/*
 * Checks the VAT-UE code from the outside, by feeding it small hand-made items, register entries
 * and JPK texts and comparing the exact results. The tests follow the route of the data: items are
 * written as text and read back, normalised, keyed and validated, then built from register
 * entries, merged with manual ones, compared with source totals and turned into correction lines.
 * Problems mostly come back as a list of issues that the calls append to, so expected message
 * texts and their order are part of the contract here. Keys carry much of the weight, because
 * aggregation, merging and correction all match items by them.
 */
#include "vat/eu/uVatUe.h"

#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/xml/Xml.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <gtest/gtest.h>

namespace {

// The amount is parsed from text, so values such as 0.0001 or the 64-bit maximum arrive exactly,
// which a double literal would not guarantee.
Currency Zl(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The country and number are stored just as given, without normalising. Tests can therefore pass
// "de" or "DE 123" and prove that the code under test does the cleaning itself.
TVatUeItem Item(TVatUeSection ASection, const QString& ACountry, const QString& ANumber, const char* AAmount = "0",
                bool ATriangular = false)
{
    TVatUeItem i;
    i.Section = ASection;
    i.CountryCode = ACountry;
    i.VatNumber = ANumber;
    i.Amount = Zl(AAmount);
    i.Triangular = ATriangular;
    return i;
}

// Amounts and procedure marks are left for the caller to set, as they decide which parts the entry
// feeds. The kind starts as sales and may be overwritten, as the purchase case does.
TVatRegisterEntry Sale(const QString& ANumber, const QString& ACountry, const QString& ATaxId, const QString& AName)
{
    TVatRegisterEntry e;
    e.Kind = TVatRegisterKind::vrkSales;
    e.DocumentNumber = ANumber;
    e.CounterpartyCountry = ACountry;
    e.CounterpartyTaxId = ATaxId;
    e.CounterpartyName = AName;
    return e;
}

// Folds severity and message into one string and keeps the list order, so a single comparison
// catches a wrong level, text or sequence. Whatever is not an error shows as "W".
QStringList Texts(const TVatUeIssues& AIssues)
{
    QStringList r;
    for (const TVatUeIssue& i : AIssues)
        r.append((i.Severity == TVatUeIssueSeverity::visError ? QStringLiteral("E ") : QStringLiteral("W ")) + i.Message);
    return r;
}

} // namespace

TEST(VatUeTest, TextFormWritesNormalisedItemsAndReadsThemBack)
{
    // The seven fields are part, country, number, amount, triangular flag, replaced number and
    // return flag. Flags are written as 1 for no and 2 for yes. Here the lower-case country is
    // raised, the number loses its prefix and spaces, and 1234.50 loses its trailing zero.
    TVatUeItems items{Item(TVatUeSection::vusSupply, QStringLiteral("de"), QStringLiteral("de 123 456 789"), "1234.50")};
    EXPECT_EQ(TVatUeItemArrayHelper::ToText(items), QStringLiteral("C;DE;123456789;1234.5;1;;1\r\n"));

    // The amount and the triangular flag are set on purpose although part F does not carry them:
    // the writer has to put 0 and 1 in those fields instead of 55.5 and 2.
    TVatUeItem f = Item(TVatUeSection::vusCallOff, QStringLiteral("NL"), QStringLiteral("123456789B01"), "55.5", true);
    f.ReplacedVatNumber = QStringLiteral("nl 987654321b02");
    f.ReturnMovement = true;
    // The amount is one ten-thousandth below zero, the smallest step used here, so it shows that
    // the text form keeps four decimals and the sign without rounding to whole zloty.
    TVatUeItem e = Item(TVatUeSection::vusService, QStringLiteral("GR"), QStringLiteral("EL094259216"), "-0.0001", true);
    const QString text = TVatUeItemArrayHelper::ToText({f, e, Item(TVatUeSection::vusAcquisition, QStringLiteral("IT"), QStringLiteral("1"), "7", true)});
    EXPECT_EQ(text, QStringLiteral("F;NL;123456789B01;0;1;987654321B02;1\r\nE;EL;094259216;-0.0001;1;;1\r\nD;IT;1;7;2;;1\r\n"))
        << "F has no amount and no return flag beside a replaced number; E has no triangular flag; GR is EL";

    // The appended tail holds a line of blanks, an empty line ended by a bare LF, and a last line
    // with no line end. Blank lines give no item, so three written items plus one make four.
    const TVatUeItems back = TVatUeItemArrayHelper::FromText(text + QStringLiteral("  \r\n\nC;DE;1;10.25;2;;1;extra"));
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].Section, TVatUeSection::vusCallOff);
    EXPECT_EQ(back[0].ReplacedVatNumber, QStringLiteral("987654321B02"));
    EXPECT_EQ(back[1].Amount, Zl("-0.0001"));
    EXPECT_TRUE(back[2].Triangular);
    EXPECT_EQ(back[3].Amount, Zl("10.25")) << "fields after the seventh are ignored";
    EXPECT_TRUE(TVatUeItemArrayHelper::FromText(QString()).empty());

    const struct {
        const char* Line;
        const char* Message;
    } bad[] = {
        {"C;DE;1;10;1;", "Nieprawidłowy zapis pozycji VAT-UE: C;DE;1;10;1;"},
        {"X;DE;1;10;1;;1", "Nieprawidłowa część pozycji VAT-UE: X;DE;1;10;1;;1"},
        {";DE;1;10;1;;1", "Nieprawidłowa część pozycji VAT-UE: ;DE;1;10;1;;1"},
    };
    // The first bad line ends in a semicolon and so splits into six fields, one short of the seven
    // needed; the other two have an unknown and an empty part letter. Expected texts go through
    // fromUtf8 because they hold Polish letters.
    for (const auto& c : bad)
        EXPECT_EQ(MessageOf<EVatUeError>([&] { TVatUeItemArrayHelper::FromText(QString::fromUtf8(c.Line)); }), QString::fromUtf8(c.Message))
            << c.Line;
    // A decimal comma fails in the number conversion, so the exception type differs from the
    // EVatUeError raised for a bad layout. A caller that reads foreign text has to expect both.
    EXPECT_THROW(TVatUeItemArrayHelper::FromText(QStringLiteral("C;DE;1;10,5;1;;1")), EConvertError) << "only the invariant form";
}

TEST(VatUeTest, RoundingAndKeys)
{
    // Halves go away from zero on both sides: 10.50 gives 11 and -10.50 gives -11. The last row is
    // the largest 64-bit count of ten-thousandths, where adding a half before dividing would
    // overflow; the result must still be ...478.
    const struct {
        const char* Amount;
        std::int64_t Zl;
    } rounding[] = {{"10.49", 10}, {"10.50", 11}, {"-10.50", -11}, {"-10.49", -10}, {"0.4999", 0}, {"-0.5", -1}, {"922337203685477.5807", 922337203685478}};
    for (const auto& c : rounding)
        EXPECT_EQ(RoundToZl(Zl(c.Amount)), c.Zl) << c.Amount;

    TVatUeItem f = Item(TVatUeSection::vusCallOff, QStringLiteral("it"), QStringLiteral("IT789"));
    f.ReturnMovement = true;
    // The closing 1 or 2 is the triangular flag, so normal and triangular supplies to one
    // contractor stay apart. Part E leaves the flag out even when it is set. Part F has the
    // replaced number, empty here, and then the return flag in its place.
    EXPECT_EQ(Item(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("123")).Key(), QStringLiteral("C|DE|123|1"));
    EXPECT_EQ(Item(TVatUeSection::vusService, QStringLiteral("FR"), QStringLiteral("456"), "1", true).Key(), QStringLiteral("E|FR|456"));
    EXPECT_EQ(f.Key(), QStringLiteral("F|IT|789||2"));

    // Spaces, dashes, dots and slashes go, while + and * stay. A leading country code is cut once:
    // "fr fr12" keeps its second FR. It is also kept when nothing would remain ("DE") or when no
    // country is given. For Greece both EL and GR count as the prefix.
    const struct {
        const char* Country;
        const char* Number;
        const char* Normalised;
    } numbers[] = {{"DE", "de 123-456.789", "123456789"}, {"GR", "EL123", "123"}, {"gr", "GR123", "123"}, {"DE", "DE", "DE"},
                   {"", "DE123", "DE123"}, {"FR", "fr fr12", "FR12"}, {"AT", "u1+2*3/", "U1+2*3"}};
    for (const auto& c : numbers)
        EXPECT_EQ(NormalizeVatUeNumber(QString::fromLatin1(c.Country), QString::fromLatin1(c.Number)), QString::fromLatin1(c.Normalised))
            << c.Country << " " << c.Number;
}

TEST(VatUeTest, ItemValidationTable)
{
    // Thirteen characters, one over the limit, placed in the replaced number while the main number
    // is valid, so the message must come from the check of the second field.
    TVatUeItem fBadReplaced = Item(TVatUeSection::vusCallOff, QStringLiteral("NL"), QStringLiteral("1"));
    fBadReplaced.ReplacedVatNumber = QStringLiteral("1234567890123");
    // An empty message means the item is valid. The size limit applies to the rounded value:
    // 99999999999999.49 rounds to fourteen nines and passes, while -99999999999999.5 rounds away
    // from zero to fifteen digits and fails. A number such as " - " is empty once normalised, so
    // the message shows the country alone.
    const struct {
        TVatUeItem Item;
        const char* Message;
    } cases[] = {
        {Item(TVatUeSection::vusService, QStringLiteral("XI"), QStringLiteral("123")), "Pozycja E XI123: kod XI (Irlandia Północna) dotyczy tylko towarów."},
        {Item(TVatUeSection::vusSupply, QStringLiteral("XI"), QStringLiteral("123")), ""},
        {Item(TVatUeSection::vusSupply, QStringLiteral(" gr "), QStringLiteral("123")), ""},
        {Item(TVatUeSection::vusSupply, QStringLiteral("gb"), QStringLiteral("123")),
         "Pozycja C GB123: Wielka Brytania nie jest od 2021 r. państwem UE (Irlandia Północna - XI, tylko towary)."},
        {Item(TVatUeSection::vusService, QStringLiteral("CH"), QStringLiteral("123")), "Pozycja E CH123: CH nie jest kodem państwa członkowskiego UE."},
        {Item(TVatUeSection::vusSupply, QString(), QStringLiteral("123")), "Pozycja C 123: podaj kod kraju kontrahenta."},
        {Item(TVatUeSection::vusSupply, QStringLiteral("PL"), QStringLiteral("5260250274")),
         "Pozycja C PL5260250274: kontrahent z Polski nie jest wykazywany w informacji VAT-UE."},
        {Item(TVatUeSection::vusAcquisition, QStringLiteral("DE"), QStringLiteral("1234567890123")),
         "Pozycja D DE1234567890123: numer identyfikacyjny VAT kontrahenta musi mieć od 1 do 12 znaków (cyfry, wielkie litery, + lub *)."},
        {Item(TVatUeSection::vusAcquisition, QStringLiteral("DE"), QStringLiteral(" - ")),
         "Pozycja D DE: numer identyfikacyjny VAT kontrahenta musi mieć od 1 do 12 znaków (cyfry, wielkie litery, + lub *)."},
        {fBadReplaced, "Pozycja F NL1: nieprawidłowy numer VAT kontrahenta zastąpionego."},
        {Item(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("1"), "99999999999999.49"), ""},
        {Item(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("1"), "-99999999999999.5"),
         "Pozycja C DE1: wartość przekracza zakres pola informacji."},
        {Item(TVatUeSection::vusService, QStringLiteral("DE"), QStringLiteral("1"), "-5"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VatUeItemError(c.Item), QString::fromUtf8(c.Message)) << qPrintable(c.Item.CountryCode + c.Item.VatNumber);
}

TEST(VatUeTest, RegisterEntriesBecomeAggregatedItems)
{
    // One entry feeds three items: K_21 gives a plain C line of 1000, K_11 less K_12 gives a
    // triangular C line of 700.25 - 200 = 500.25 because TT_D is set, and K_12 gives an E line of
    // 200.
    TVatRegisterEntry both = Sale(QStringLiteral("FV/1"), QStringLiteral("de"), QStringLiteral("DE123456789"), QStringLiteral("Muster GmbH"));
    both.Amounts.SetValue(TJpkField::jf21, Zl("1000"));
    both.Amounts.SetValue(TJpkField::jf11, Zl("700.25"));
    both.Amounts.SetValue(TJpkField::jf12, Zl("200"));
    both.Procedures.Include(TJpkProcedure::jprTtD);
    // The number is written differently from the first entry but normalises to the same key, so
    // the amounts add up to 1000.30 with an entry count of 2. Its empty name must not replace the
    // one already found.
    TVatRegisterEntry second = Sale(QStringLiteral("FV/2"), QStringLiteral("DE"), QStringLiteral("123 456 789"), QString());
    second.Amounts.SetValue(TJpkField::jf21, Zl("0.3"));
    TVatRegisterEntry ttdOnly = Sale(QStringLiteral("FV/3"), QStringLiteral("FR"), QStringLiteral("12345678901"), QStringLiteral("Société"));
    ttdOnly.Amounts.SetValue(TJpkField::jf11, Zl("50"));
    ttdOnly.Amounts.SetValue(TJpkField::jf12, Zl("50"));
    ttdOnly.Procedures.Include(TJpkProcedure::jprTtD);
    // "brak" (Polish for none) in the tax number is treated as no number. The entry yields an
    // error and no item, whereas the next one, with a proper number and TT_WNT, becomes a
    // triangular D line.
    TVatRegisterEntry acquisition = Sale(QStringLiteral("FV/4"), QStringLiteral("IT"), QStringLiteral("brak"), QStringLiteral("Rossi"));
    acquisition.Amounts.SetValue(TJpkField::jf23, Zl("10"));
    TVatRegisterEntry wnt = Sale(QStringLiteral("FV/5"), QStringLiteral("AT"), QStringLiteral("U1"), QStringLiteral("Wien"));
    wnt.Amounts.SetValue(TJpkField::jf23, Zl("10"));
    wnt.Procedures.Include(TJpkProcedure::jprTtWnt);
    TVatRegisterEntry purchase = Sale(QStringLiteral("FZ/1"), QStringLiteral("DE"), QStringLiteral("1"), QString());
    purchase.Kind = TVatRegisterKind::vrkPurchase;
    purchase.Amounts.SetValue(TJpkField::jf21, Zl("999"));

    TVatUeIssues issues;
    const TVatUeItems items = VatUeItemsFromRegister({both, second, ttdOnly, acquisition, wnt, purchase}, issues);
    QStringList keys;
    for (const TVatUeItem& i : items)
        keys.append(QStringLiteral("%1=%2/%3").arg(i.Key(), i.Amount.ToPlainString(4)).arg(i.EntryCount));
    EXPECT_EQ(keys, (QStringList{QStringLiteral("C|DE|123456789|1=1000.3000/2"), QStringLiteral("C|DE|123456789|2=500.2500/1"),
                                 QStringLiteral("D|AT|U1|2=10.0000/1"), QStringLiteral("E|DE|123456789=200.0000/1"),
                                 QStringLiteral("E|FR|12345678901=50.0000/1")}))
        << "K_21 and TT_D give two lines of one contractor; the TT_D entry with K_11 = K_12 gives no C item";
    EXPECT_EQ(items[0].CounterpartyName, QStringLiteral("Muster GmbH"));
    EXPECT_EQ(Texts(issues),
              (QStringList{QStringLiteral("W Dokument FV/3: oznaczenie TT_D bez wartości dostawy poza krajem (K_11)."),
                           QStringLiteral("E Dokument FV/4 (Rossi): Pozycja D IT: numer identyfikacyjny VAT kontrahenta musi mieć od 1 do "
                                          "12 znaków (cyfry, wielkie litery, + lub *).")}));

    // Totals come straight from the entries and skip item validation. Supply is 1000 + 0.30 +
    // 500.25 = 1500.55, and acquisition is 20 because the entry rejected above still counts. A
    // rejected entry therefore shows up as a difference when the totals are compared with the
    // items. The purchase entry adds nothing.
    TVatUeTotals totals = VatUeTotalsOfEntries({both, second, ttdOnly, acquisition, wnt, purchase});
    EXPECT_EQ(totals.Supply, Zl("1500.55"));
    EXPECT_EQ(totals.Acquisition, Zl("20"));
    EXPECT_EQ(totals.Services, Zl("250"));
    EXPECT_EQ(totals.Value(TVatUeSection::vusCallOff), Currency());
    // The object is passed to its own Add with factor -1, so the result has to be zero even though
    // source and target are the same.
    totals.Add(totals, -1);
    EXPECT_TRUE(totals.IsZero());
}

TEST(VatUeTest, MergeSumsKeysDropsZeroAndWarnsOfNegative)
{
    TVatUeItem r1 = Item(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("123"), "100.20");
    r1.EntryCount = 1;
    TVatUeItem r2 = r1;
    r2.Amount = Zl("50.10");
    r2.CounterpartyName = QStringLiteral("Muster");
    // Country and number are untidy on purpose: this manual item has to meet r1 and r2 under the
    // key C|DE|123|1.
    TVatUeItem manual = Item(TVatUeSection::vusSupply, QStringLiteral(" de "), QStringLiteral("DE 123"), "10");
    manual.Manual = true;
    manual.Id = 7;
    manual.EntryCount = 1;
    TVatUeItem small = Item(TVatUeSection::vusService, QStringLiteral("FR"), QStringLiteral("1"), "0.40");
    small.CounterpartyName = QStringLiteral("Petit");
    TVatUeItem smallNegative = Item(TVatUeSection::vusService, QStringLiteral("FR"), QStringLiteral("2"), "-0.40");
    TVatUeItem negative = Item(TVatUeSection::vusService, QStringLiteral("FR"), QStringLiteral("3"), "-100");
    negative.CounterpartyName = QStringLiteral("Minus");
    TVatUeItem f1 = Item(TVatUeSection::vusCallOff, QStringLiteral("NL"), QStringLiteral("9"));
    f1.ReplacedVatNumber = QStringLiteral("8");
    TVatUeItem badManual = Item(TVatUeSection::vusService, QStringLiteral("XI"), QStringLiteral("1"), "5");
    badManual.Manual = true;

    TVatUeIssues issues;
    // The three C items sum to 100.20 + 50.10 + 10 = 160.30. The F item occurs in both lists and
    // is kept once, the XI service is rejected, and the two amounts of 0.40 and -0.40 round to 0
    // and drop out. That leaves three items in key order.
    const TVatUeItems merged = MergeVatUeItems({r1, r2, small, smallNegative, f1}, {manual, negative, f1, badManual}, issues);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].Key(), QStringLiteral("C|DE|123|1"));
    EXPECT_EQ(merged[0].Amount, Zl("160.30"));
    EXPECT_EQ(merged[0].EntryCount, 3);
    // One manual source is enough to mark the sum as manual, but the Id 7 is not carried over,
    // since the merged item no longer stands for that single stored one.
    EXPECT_TRUE(merged[0].Manual);
    EXPECT_EQ(merged[0].Id, 0);
    EXPECT_EQ(merged[0].CounterpartyName, QStringLiteral("Muster"));
    EXPECT_EQ(merged[1].Key(), QStringLiteral("E|FR|3"));
    EXPECT_EQ(merged[2].Key(), QStringLiteral("F|NL|9|8|1"));
    // Pins the number format by itself first, so that a change of separators fails here and not
    // just inside the long warning below.
    const QString minus = FormatCurr(QStringLiteral("#,##0.00"), Zl("-100"));
    EXPECT_EQ(minus, QStringLiteral("-100,00"));
    // Duplicate and validation issues come before those on the summed amounts. The latter run FR3,
    // FR2, FR1, against key order, so changing the direction of that pass breaks this test.
    EXPECT_EQ(Texts(issues),
              (QStringList{QStringLiteral("W Pozycja F NL9 wpisana więcej niż raz - wykazana jeden raz."),
                           QStringLiteral("E Pozycja E XI1: kod XI (Irlandia Północna) dotyczy tylko towarów. (pozycja ręczna)"),
                           QStringLiteral("W Pozycja E FR3 (Minus): wartość ujemna -100,00 zł - korekty transakcji wykazuje się zwykle w "
                                          "korekcie VAT-UEK za okres pierwotnej transakcji."),
                           QStringLiteral("W Pozycja E FR2 (): wartość po zaokrągleniu wynosi 0 zł - pominięta."),
                           QStringLiteral("W Pozycja E FR1 (Petit): wartość po zaokrągleniu wynosi 0 zł - pominięta.")}));
    // The error is second in the list, yet the text form must put it on the first line; the list
    // itself keeps its order.
    EXPECT_EQ(TVatUeIssueArrayHelper::Text(issues).section(QStringLiteral("\r\n"), 0, 0).left(11), QStringLiteral("Błąd: Pozyc"))
        << "errors come first";
    EXPECT_TRUE(TVatUeIssueArrayHelper::HasErrors(issues));
}

TEST(VatUeTest, ComparisonToleratesHalfAZlotyPerItemAndOne)
{
    // The limit that fits both checks is half a zloty times the item count plus one: 0.5 * (2 + 1)
    // = 1.50. A difference of 200 - 198.50 = 1.50 still passes, and 200 - 201.51 = -1.51 is
    // reported.
    TVatUeItems items{Item(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("1"), "100"),
                      Item(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("2"), "100")};
    TVatUeTotals source;
    source.Supply = Zl("198.50");
    TVatUeIssues issues;
    CompareVatUeTotals(items, source, QStringLiteral("pliku JPK_V7M"), issues);
    EXPECT_TRUE(issues.empty()) << "1.50 zł in a part of two items";

    source.Supply = Zl("201.51");
    items[1].Manual = true;
    // The part is summed from rounded items, so 100.40 counts as 100 and the total stays 200,
    // while the note on manual items quotes the unrounded 100,40.
    items[1].Amount = Zl("100.40");
    CompareVatUeTotals(items, source, QStringLiteral("pliku JPK_V7M"), issues);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].Message, QStringLiteral("Część C: w informacji 200 zł, w pliku JPK_V7M (K_21 / TT_D) 201,51 zł - różnica -1,51 zł "
                                                "(w tym pozycje ręczne, częściowo: 100,40 zł)."));

    issues.clear();
    source = {};
    source.Services = Zl("1000000");
    // With no items at all the part still has to be compared, or a return missing its whole
    // services part would go unnoticed.
    CompareVatUeTotals({}, source, QStringLiteral("rejestrze VAT"), issues);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].Message, QStringLiteral("Część E: w informacji 0 zł, w rejestrze VAT (K_12) 1 000 000,00 zł - różnica -1 000 000,00 zł."));
}

TEST(VatUeTest, CorrectionDiffGivesChangesAdditionsAndDeletions)
{
    const TVatUeItem kept = Item(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("1"), "100.20");
    // 100.20 and 99.60 both round to 100, and the comparison works on the rounded value that gets
    // declared.
    TVatUeItem keptGrosze = kept;
    keptGrosze.Amount = Zl("99.60");
    const TVatUeItem changedBefore = Item(TVatUeSection::vusService, QStringLiteral("FR"), QStringLiteral("2"), "10");
    TVatUeItem changedAfter = changedBefore;
    changedAfter.Amount = Zl("20");
    const TVatUeItem deleted = Item(TVatUeSection::vusSupply, QStringLiteral("AT"), QStringLiteral("3"), "5");
    const TVatUeItem flagBefore = Item(TVatUeSection::vusAcquisition, QStringLiteral("IT"), QStringLiteral("4"), "5");
    const TVatUeItem flagAfter = Item(TVatUeSection::vusAcquisition, QStringLiteral("IT"), QStringLiteral("4"), "5", true);

    EXPECT_TRUE(TVatUeCorrection::Diff({kept, changedBefore}, {kept, changedBefore}).empty());
    // The new list is in another order than the old one, so matching must go by key and the lines
    // come out sorted by it. The triangular flag belongs to the key, which is why the D item
    // appears as D|IT|4|1 removed and D|IT|4|2 added.
    const TVatUeCorrectionLines lines = TVatUeCorrection::Diff({kept, changedBefore, deleted, flagBefore}, {changedAfter, keptGrosze, flagAfter});
    QStringList shown;
    // A deletion has no After item, so its key is taken from Before.
    for (const TVatUeCorrectionLine& l : lines)
        shown.append(l.Caption() + u' ' + (l.HasAfter ? l.After.Key() : l.Before.Key()));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Usunięcie C|AT|3|1"), QStringLiteral("Usunięcie D|IT|4|1"), QStringLiteral("Dodanie D|IT|4|2"),
                                  QStringLiteral("Zmiana E|FR|2")}))
        << "grosze below the rounding step give no line; a flag change is a deletion and an addition";
    EXPECT_EQ(lines[3].Before.Amount, Zl("10"));
    EXPECT_EQ(lines[3].After.Amount, Zl("20"));
}

TEST(VatUeTest, JpkTotalsAreReadWithAnyPrefixFromTheFirstFieldOfEachRow)
{
    // K_21 in the header and in the purchase row must be ignored, as must the second K_21 of the
    // first row. The second row has no prefix but a default namespace. The third must add nothing
    // and not throw: its TT_D is 2, not 1, its K_21 is no number and its K_23 is empty.
    const QString jpk = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<tns:JPK xmlns:tns=\"urn:jpk\" xmlns:x=\"urn:x\"><tns:Naglowek><tns:K_21>999</tns:K_21></tns:Naglowek>"
        "<tns:Ewidencja>"
        "<tns:SprzedazWiersz><tns:K_21> 100.25 </tns:K_21><tns:K_21>5</tns:K_21><tns:K_12>1</tns:K_12></tns:SprzedazWiersz>"
        "<SprzedazWiersz xmlns=\"urn:jpk\"><TT_D>1</TT_D><K_11>300</K_11><K_12>100</K_12><K_23>7.5</K_23></SprzedazWiersz>"
        "<x:SprzedazWiersz><x:TT_D>2</x:TT_D><x:K_11>50</x:K_11><x:K_21>abc</x:K_21><x:K_23/></x:SprzedazWiersz>"
        "<tns:ZakupWiersz><tns:K_21>1000</tns:K_21></tns:ZakupWiersz>"
        "</tns:Ewidencja></tns:JPK>");
    const TVatUeTotals t = VatUeTotalsOfJpk(jpk);
    EXPECT_EQ(t.Supply, Zl("300.25")) << "100.25 of the first row and 300 - 100 of the TT_D row";
    EXPECT_EQ(t.Acquisition, Zl("7.5"));
    EXPECT_EQ(t.Services, Zl("101"));

    EXPECT_TRUE(VatUeTotalsOfJpk(QStringLiteral("<JPK/>")).IsZero());
    // An entity declared in a DOCTYPE is refused with a parse error instead of being expanded into
    // the amount.
    EXPECT_THROW(VatUeTotalsOfJpk(QStringLiteral("<!DOCTYPE JPK [<!ENTITY a \"1\">]><JPK><SprzedazWiersz><K_21>&a;</K_21></SprzedazWiersz></JPK>")),
                 EXmlParseError);
    // The amount stands before the broken tag, yet the call must throw and not return totals of a
    // half-read file.
    EXPECT_THROW(VatUeTotalsOfJpk(QStringLiteral("<JPK><SprzedazWiersz><K_21>1</K_21></JPK>")), EXmlParseError);
}

TEST(VatUeTest, DeadlineIsThe25thOfTheNextMonthOnABusinessDay)
{
    // The arguments are the year and month of the reported period, not of the filing. 25 April
    // 2025 is a Friday, so this date stays unmoved.
    EXPECT_EQ(VatUeDeadline(2025, 3), EncodeDate(2025, 4, 25));
    EXPECT_EQ(VatUeDeadline(2025, 4), EncodeDate(2025, 5, 26)) << "25 May 2025 is a Sunday";
    EXPECT_EQ(VatUeDeadline(2025, 12), EncodeDate(2026, 1, 26)) << "December rolls into January; 25.01.2026 is a Sunday";
    EXPECT_EQ(TVatUeSectionHelper::FromNumber(4), TVatUeSection::vusCallOff);
    EXPECT_EQ(MessageOf<EArgumentOutOfRange>([] { TVatUeSectionHelper::FromNumber(5); }), QStringLiteral("Nieznana część informacji VAT-UE: 5."));
    EXPECT_EQ(MessageOf<EArgumentOutOfRange>([] { TVatUeKindHelper::FromNumber(0); }), QStringLiteral("Nieznany rodzaj dokumentu VAT-UE: 0."));
    TVatUeItems items{Item(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("1"))};
    // With one item the valid indexes are 0..0, so an index equal to the size is the first one out
    // of range.
    EXPECT_EQ(MessageOf<ERangeError>([&] { TVatUeItemArrayHelper::Delete(items, 1); }), QStringLiteral("Indeks 1 poza zakresem tablicy (0..0)."));
}
