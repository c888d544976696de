/*
 * Checks how raw document text becomes a proposal of archive fields and how that proposal is
 * merged into an archive document. The tests climb from text, amount, date and tax number helpers
 * to ProposeDocumentFields, which combines such readings, and then to applying, comparing and
 * overwriting. A proposal carries a set, Fields, beside its values, and a value counts only when
 * its field is in that set, so the tests check both. Most cases are tables of input and expected
 * output, where an empty expected text means the field must be absent. The tests share constants
 * and small builders but no changing state, so they can run in any order.
 */
#include "archive/store/uDocumentParser.h"

#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Readable failures; internal so no other test file of the executable meets them.
static void PrintTo(TDocumentProposalFields AFields, std::ostream* AOut)
{
    *AOut << '[' << ProposalFieldsCaption(AFields).toStdString() << ']';
}

// Prints four decimals because a Currency keeps that many: the raw value 12300000 used further
// down is 1230.00. Two decimals could show two unequal amounts as the same text in a failure.
static void PrintTo(Currency AValue, std::ostream* AOut)
{
    *AOut << AValue.ToPlainString(4).toStdString();
}

namespace {

using F = TDocumentProposalField;

// Both numbers must pass the NIP check, or the parser would drop them and the cases would test
// nothing. With weights 6, 5, 7, 2, 3, 4, 5, 6, 7 the first nine digits sum to 236, and 236 mod 11
// is 5, the last digit.
const QString kOwnNip = QStringLiteral("5265877635");
// The same weights give 118 here, and 118 mod 11 is 8, the last digit. 1234563219, used below as
// an invalid number, therefore differs from this one in the check digit alone.
const QString kSupplierNip = QStringLiteral("1234563218");

// Dates are compared as text so that a failure shows a readable day instead of a day count. The
// time of day is lost here, so a test that cares about it must compare the values themselves.
QString DayText(TDateTime ADate)
{
    return ToQDate(ADate).toString(QStringLiteral("dd.MM.yyyy"));
}

// Keeps the order of the dates, so comparing the lists also checks the order in which they were
// found.
QStringList DayTexts(const std::vector<TDateTime>& ADates)
{
    QStringList texts;
    for (TDateTime d : ADates)
        texts << DayText(d);
    return texts;
}

// Expected amounts are written with a dot and converted apart from the parser under test, so a
// fault in ParseAmountText cannot hide itself in the expected value.
Currency Amount(const char* AText)
{
    return Currency::FromString(QString::fromUtf8(AText));
}

// Joins with CR LF, so the cases built on it also cover Windows line ends. An empty string in the
// list becomes a blank line, which several cases use to part a label from its value.
TDocumentProposal Propose(const QStringList& ALines, const QString& AOwnNip = kOwnNip)
{
    return ProposeDocumentFields(ALines.join(QStringLiteral("\r\n")), AOwnNip);
}

} // namespace

TEST(DocumentParserText, UpperAsciiTextFoldsAndKeepsTheLength)
{
    // The folding covers letters such as "ł", which have no Unicode decomposition, so stripping
    // accents alone would not give this result.
    EXPECT_EQ(UpperAsciiText(QStringLiteral("Zażółć gęślą")), QStringLiteral("ZAZOLC GESLA"));
    // The non-breaking space comes out as a plain space, so later patterns need to look for one
    // kind of space.
    EXPECT_EQ(UpperAsciiText(QStringLiteral("ŹRÓDŁO\u00A0Ąę")), QStringLiteral("ZRODLO AE"));
    // Later positions are copied from the unconverted text, so no character may grow into two.
    for (const QString& s : {QStringLiteral("Straße"), QStringLiteral("ŉ ǰ ﬃ"), QStringLiteral("emoji 😀 ok")})
        EXPECT_EQ(UpperAsciiText(s).size(), s.size()) << s.toStdString();
    // QString::toUpper would turn "ß" into "SS" and make the text longer, so the letter is left as
    // it stands.
    EXPECT_EQ(UpperAsciiText(QStringLiteral("Straße")), QStringLiteral("STRAßE"));
}

TEST(DocumentParserText, SplitTextLinesKeepsLineNumbers)
{
    // CR LF counts as one break, while a lone CR or LF counts as one each. Blank lines stay, and a
    // break at the very end gives a last empty line, so the input yields six entries.
    EXPECT_EQ(SplitTextLines(QStringLiteral("a\r\nb\rc\n\nd\r\n")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString(), QStringLiteral("d"), QString()}));
    // An empty text is one empty line, not an empty list.
    EXPECT_EQ(SplitTextLines(QString()), QStringList{QString()});
    // The comparison is case-sensitive, as the next check shows with "zapla". Callers have to fold
    // the text with UpperAsciiText first and pass upper-case fragments.
    EXPECT_TRUE(ContainsAnyText(QStringLiteral("DO ZAPLATY"), {QStringLiteral("X"), QStringLiteral("ZAPLA")}));
    EXPECT_FALSE(ContainsAnyText(QStringLiteral("DO ZAPLATY"), {QStringLiteral("zapla")}));
}

// A letter O becomes a zero when it stands with digits or their separators: "1O0,OO" gives
// "100,00" and "1OOO" gives "1000". Another letter beside it blocks the change, so "AO5" and "BOO
// 1" stay, and a space parts "NO" from the 5.
TEST(DocumentParserText, FixOcrZerosTurnsOnlyZerosAmongDigits)
{
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"1O0,OO", "100,00"}, {"OWU 10", "OWU 10"}, {"NO 5", "NO 5"},    {"O5", "05"},
        {"12.O5", "12.05"},   {"AO5", "AO5"},       {"BOO 1", "BOO 1"}, {"1OOO", "1000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixOcrZeros(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
}

TEST(DocumentParserAmounts, ParseAmountTextAcceptsGroupedAmountsWithTwoDecimals)
{
    // The last separator followed by two digits is the decimal one, and those before it group
    // thousands. That is why "1.234.56" reads as 1234.56 although both signs are dots.
    for (const char* text : {"1 234,56", "1.234,56", "1,234.56", "1234.56", "1\u00A0234,56", " 1234,56 ", "1.234.56"}) {
        Currency value;
        EXPECT_TRUE(ParseAmountText(QString::fromUtf8(text), value)) << text;
        EXPECT_EQ(value, Amount("1234.56")) << text;
    }
    // Refused are one, three or no decimals, a sign, a currency, a group of four digits after a
    // space, a date and a value too large to store. "12,345" is refused because it could be twelve
    // and a fraction or twelve thousand.
    for (const char* text : {"1234,5", "1234", "-12,00", "12,345", "", "12,00 zł", "1 2345,00", "12.03.2024",
                             "99999999999999999999999,00"}) {
        // Starts from 7 so that a write to the output on failure would show.
        Currency value = Amount("7");
        EXPECT_FALSE(ParseAmountText(QString::fromUtf8(text), value)) << text;
        EXPECT_EQ(value, Amount("7")) << "a refused text leaves the amount alone: " << text;
    }
}

// A token must be readable as a whole: "12.03.2024" does not yield 12.03, nor "12,345" yield
// 12.34. In "NETTO 1 200,00 BRUTTO 1 476,00 PLN" the space inside the amount belongs to it, so the
// result is 1476.00 and not 476.00.
TEST(DocumentParserAmounts, LastAmountInLineTakesTheLastReadableToken)
{
    const struct {
        const char* Line;
        bool Found;
        const char* Value;
    } cases[] = {
        {"RAZEM 300,00 VAT 69,00", true, "69.00"},
        {"DATA 12.03.2024", false, "0"},
        {"SUMA 1.234.56", true, "1234.56"},
        {"NETTO 1 200,00 BRUTTO 1 476,00 PLN", true, "1476.00"},
        {"POZ. 12,345 KG", false, "0"},
    };
    for (const auto& c : cases) {
        Currency value;
        EXPECT_EQ(LastAmountInLine(QString::fromUtf8(c.Line), value), c.Found) << c.Line;
        // The value is compared only after a hit; what the output holds after a miss is not fixed
        // by this test.
        if (c.Found) {
            EXPECT_EQ(value, Amount(c.Value)) << c.Line;
        }
    }
}

// More lenient than ParseAmountText, which refuses "12,00 zł". Here a currency before or after the
// number is dropped and misread zeros are mended, so "PLN 1 2O0,00" gives 1200.00. A unit of
// measure is no currency, and "12 szt." also lacks decimals, so it is refused.
TEST(DocumentParserAmounts, ParseAmountCellDropsCurrencyAndMisreadZeros)
{
    const struct {
        const char* Cell;
        bool Found;
        const char* Value;
    } cases[] = {
        {"PLN 1 2O0,00", true, "1200.00"}, {"1 200,00 zł", true, "1200.00"}, {"€12.50", true, "12.50"},
        {"12,50 EUR.", true, "12.50"},     {"$ 3,00", true, "3.00"},         {"PLN", false, "0"},
        {"", false, "0"},                  {"12 szt.", false, "0"},
    };
    for (const auto& c : cases) {
        Currency value;
        EXPECT_EQ(ParseAmountCell(QString::fromUtf8(c.Cell), value), c.Found) << c.Cell;
        if (c.Found) {
            EXPECT_EQ(value, Amount(c.Value)) << c.Cell;
        }
    }
}

// Dates come back by their place in the line and not by their form, so "1 MAJA 2024" precedes
// "2024/12/31". Impossible days are dropped, as are the years 1999 and 2100. A digit touching the
// date spoils it: "123.03.2024" must not be read as 23.03.2024.
TEST(DocumentParserDates, DatesInLineReadsEveryFormInReadingOrder)
{
    const struct {
        const char* Line;
        QStringList Dates;
    } cases[] = {
        {"DATA 15.03.2024 TERMIN 2024-03-29", {"15.03.2024", "29.03.2024"}},
        {"31.02.2024", {}},
        {"01.01.1999", {}},
        {"15 MARCA 2024", {"15.03.2024"}},
        {"MARCH 15TH, 2024", {"15.03.2024"}},
        {"15 MAR. 2024", {"15.03.2024"}},
        {"1 MAJA 2024 I 2024/12/31", {"01.05.2024", "31.12.2024"}},
        {"NR 123.03.2024 I 15.03.20245", {}},
        {"2100-01-01 ORAZ 29.02.2024", {"29.02.2024"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DayTexts(DatesInLine(QString::fromUtf8(c.Line))), c.Dates) << c.Line;

    TDateTime date = 0;
    // Unlike DatesInLine, whose cases are already folded to upper case, FirstDateInText is given
    // raw text with small Polish letters.
    ASSERT_TRUE(FirstDateInText(QStringLiteral("wystawiono 3 października 2024 r."), date));
    EXPECT_EQ(DayText(date), QStringLiteral("03.10.2024"));
    EXPECT_FALSE(FirstDateInText(QStringLiteral("bez daty"), date));
}

// Names must match whole and in upper case. "MARC" gives 0 because a beginning of a name is not
// enough, and "grudnia" gives 0 because folding is left to the caller.
TEST(DocumentParserDates, MonthNames)
{
    EXPECT_EQ(MonthNumberOf(QStringLiteral("STY")), 1);
    EXPECT_EQ(MonthNumberOf(QStringLiteral("MAJ")), 5);
    EXPECT_EQ(MonthNumberOf(QStringLiteral("SEPT")), 9);
    EXPECT_EQ(MonthNumberOf(QStringLiteral("GRUDNIA")), 12);
    EXPECT_EQ(MonthNumberOf(QStringLiteral("grudnia")), 0);
    EXPECT_EQ(MonthNumberOf(QStringLiteral("MARC")), 0);
    // The longer name must come first in the pattern: a regular expression tries alternatives from
    // the left, and "JAN" placed first could stop in the middle of "JANUARY".
    EXPECT_TRUE(MonthNamesPattern().startsWith(QStringLiteral("(JANUARY|JAN|")));
}

// In the long case the pairs waiting are 30 FEB, 1 APRIL and 10 MAJA, and the years after them are
// 2024, 2024 and 2025. The first year goes to the impossible 30 February and yields nothing, the
// second gives 01.04.2024 and the third 10.05.2025.
TEST(DocumentParserDates, DatesAcrossLinesPairsDayAndMonthWithALaterYear)
{
    EXPECT_EQ(DayTexts(DatesAcrossLines({QStringLiteral("MARCH 15"), QStringLiteral("2024")})), QStringList{QStringLiteral("15.03.2024")});
    // A lone year before any day and month is ignored; pairs are used in the order they came; an impossible
    // date still uses up its pair.
    EXPECT_EQ(DayTexts(DatesAcrossLines({QStringLiteral("2023"), QStringLiteral("30 FEB"), QStringLiteral("1ST APRIL"),
                                         QStringLiteral("  10 MAJA,"), QStringLiteral("OTHER"), QStringLiteral("2024"),
                                         QStringLiteral("2024"), QStringLiteral("2025")})),
              (QStringList{QStringLiteral("01.04.2024"), QStringLiteral("10.05.2025")}));
    // A line that already holds a full date leaves no day and month waiting, so the lone year
    // below has nothing to join. Otherwise the same date would be found twice.
    EXPECT_TRUE(DatesAcrossLines({QStringLiteral("MARCH 15 2024"), QStringLiteral("2024")}).empty());
}

// PLN wins over EUR even when EUR comes first in the text. Codes must stand as words of their own,
// so "EUROPA" is not EUR, though a full stop may follow, as in "CHF.".
TEST(DocumentParserValues, CurrencyDetection)
{
    const struct {
        const char* Text;
        const char* Code;
    } cases[] = {
        {"KWOTA 100 EUR (430 PLN)", "PLN"}, {"DO ZAPLATY 12 ZL", "PLN"}, {"TOTAL $5", "USD"}, {"SUMA 5 €", "EUR"},
        {"£5 OR $6", "GBP"},                {"EUROPA ZLOTA", ""},        {"12 ZLOTE", ""},     {"KWOTA 5,00 CHF.", "CHF"},
    };
    for (const auto& c : cases) {
        // The old value shows that a miss clears the code, unlike ParseAmountText, which leaves
        // its output alone.
        QString code = QStringLiteral("old");
        EXPECT_EQ(DetectCurrencyCode(QString::fromUtf8(c.Text), code), *c.Code != 0) << c.Text;
        EXPECT_EQ(code, QString::fromUtf8(c.Code)) << c.Text;
    }
    // CurrencyInText takes raw text: "zł" is recognised here without folding by the caller.
    QString code;
    ASSERT_TRUE(CurrencyInText(QStringLiteral("razem 12,00 zł"), code));
    EXPECT_EQ(code, QStringLiteral("PLN"));
}

// A Polish number is returned as bare digits, a foreign one with its country prefix. That keeps
// "ES1234563218" apart from 1234563218, while the later repeat of the bare number is dropped.
// 1234563219 fails the check digit, and "1E" at the start is read as a misread "IE".
TEST(DocumentParserValues, TaxIdsInTextSkipsOwnInvalidAndRepeatedNumbers)
{
    const QString text = QStringLiteral("Nabywca NIP: 526-587-76-35\n"
                                        "Sprzedawca NIP PL 123-456-32-18, konto 1234563219\r\n"
                                        "VAT EU: 1E6388047V; DE 123456789; FR12ABCD; ES 1234563218\n"
                                        "ponownie 1234563218");
    // The own number is passed with prefix and dashes and still matches the one in the text, so
    // callers need not normalise it.
    EXPECT_EQ(TaxIdsInText(text, QStringLiteral("PL 526-587-76-35")),
              (QStringList{kSupplierNip, QStringLiteral("IE6388047V"), QStringLiteral("DE123456789"), QStringLiteral("ES1234563218")}));
    EXPECT_EQ(TaxIdsInText(QStringLiteral("NIP 5265877635"), kOwnNip), QStringList());
    // The same line read from the left: a number before the NIP stays first.
    EXPECT_EQ(TaxIdsInText(QStringLiteral("LE9876543X / 123 45 63 218"), QString()),
              (QStringList{QStringLiteral("IE9876543X"), kSupplierNip}));
}

// Dates on such lines belong to a statute, not to the document, and the Date test below relies on
// their being passed over. "DZUNGLA" guards against taking any word that begins like "Dz. U." for
// a citation.
TEST(DocumentParserValues, IsLegalReference)
{
    for (const char* text : {"Dz. U. 2023 poz. 1570", "zgodnie z art. 106 ustawy", "w oparciu o Dz U", "Ogólnych Warunków Ubezpieczenia"})
        EXPECT_TRUE(IsLegalReference(QString::fromUtf8(text))) << text;
    for (const char* text : {"Data wystawienia 15.03.2024", "DZUNGLA", ""})
        EXPECT_FALSE(IsLegalReference(QString::fromUtf8(text))) << text;
}

// The cut falls where an address starts, such as a street or a postal code. A dash alone is not
// enough: "Delta - Handel Hurtowy" stays whole, while after the legal form in "Zeta S.A. –
// Warszawa 00-001" the rest goes. A branch name after the legal form is kept.
TEST(DocumentParserValues, CleanContractorNameCutsTheAddress)
{
    const struct {
        const char* Name;
        const char* Clean;
    } cases[] = {
        {"Alfa Sp. z o.o. 00-950 Warszawa", "Alfa Sp. z o.o."},
        {"Alfa, ul. Polna 3", "Alfa"},
        {"Gamma GmbH & Co. KG, Hauptstr. 1", "Gamma GmbH & Co. KG"},
        {"Delta - Handel Hurtowy", "Delta - Handel Hurtowy"},
        {"Epsilon Sp. z o.o., Oddział w Łodzi, ul. Piotrkowska 1", "Epsilon Sp. z o.o., Oddział w Łodzi"},
        {"Zeta S.A. – Warszawa 00-001", "Zeta S.A."},
        {"Eta Sp. z o.o.", "Eta Sp. z o.o."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanContractorName(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Clean)) << c.Name;
}

TEST(DocumentProposal, InvoiceHeaderFromPlainText)
{
    const TDocumentProposal p = Propose({QStringLiteral("Faktura VAT nr FV/12/2024"), QStringLiteral("Sprzedawca:"),
                                         QStringLiteral("Alfa Sp. z o.o. NIP 123-456-32-18"),
                                         QStringLiteral("Nabywca: Biuro Nowak NIP 526-587-76-35"),
                                         QStringLiteral("Data wystawienia: 15.03.2024"), QStringLiteral("Do zapłaty: 1 230,00 zł")});
    // Comparing the whole set also catches a field proposed without grounds, here for instance a
    // KSeF number.
    EXPECT_EQ(p.Fields, (TDocumentProposalFields{F::dpfKind, F::dpfNumber, F::dpfDate, F::dpfNip, F::dpfContractor, F::dpfAmount,
                                                 F::dpfCurrency}));
    EXPECT_EQ(p.Kind, TDocumentKind::dkPurchaseInvoice);
    EXPECT_EQ(p.Number, QStringLiteral("FV/12/2024"));
    EXPECT_EQ(DayText(p.DocumentDate), QStringLiteral("15.03.2024"));
    // Both numbers in the text are valid; the buyer's is left out because it equals the own number
    // passed in.
    EXPECT_EQ(p.ContractorNip, kSupplierNip);
    EXPECT_EQ(p.ContractorName, QStringLiteral("Alfa Sp. z o.o."));
    EXPECT_EQ(p.GrossAmount, Amount("1230.00"));
    EXPECT_EQ(p.CurrencyCode, QStringLiteral("PLN"));
    // Reading the text alone names no supplier template.
    EXPECT_TRUE(p.TemplateNip.isEmpty());
}

// Whitespace must count as no text at all. The values are checked besides the empty set, so that a
// blank proposal holds defaults and no leftovers.
TEST(DocumentProposal, BlankTextGivesAnEmptyProposal)
{
    for (const QString& text : {QString(), QStringLiteral("  \r\n\t\n")}) {
        const TDocumentProposal p = ProposeDocumentFields(text, kOwnNip);
        EXPECT_TRUE(ProposalIsEmpty(p));
        EXPECT_EQ(p.Kind, TDocumentKind::dkUnknown);
        EXPECT_TRUE(p.Number.isEmpty());
        EXPECT_EQ(p.GrossAmount, Currency());
        EXPECT_TRUE(p.CurrencyCode.isEmpty());
    }
}

// When several kinds are named, one takes precedence: "Polisa nr 7 / umowa" is a policy although a
// contract is mentioned, and "Korekta" on a later line turns an invoice into a correction.
TEST(DocumentProposal, Kind)
{
    const struct {
        const char* Text;
        TDocumentKind Kind;
    } cases[] = {
        {"FAKTURA VAT KORYGUJACA", TDocumentKind::dkPurchaseInvoice},
        {"Faktura korygująca nr 1", TDocumentKind::dkCorrectionInvoice},
        {"Faktura VAT\nKorekta danych", TDocumentKind::dkCorrectionInvoice},
        {"Credit note 5", TDocumentKind::dkCorrectionInvoice},
        {"Paragon fiskalny", TDocumentKind::dkReceipt},
        {"Polisa nr 7 / umowa", TDocumentKind::dkInsurancePolicy},
        {"Umowa najmu", TDocumentKind::dkContract},
    };
    for (const auto& c : cases) {
        const TDocumentProposal p = ProposeDocumentFields(QString::fromUtf8(c.Text), kOwnNip);
        EXPECT_TRUE(p.Fields.Contains(F::dpfKind)) << c.Text;
        EXPECT_EQ(p.Kind, c.Kind) << c.Text;
    }
    // The text has a readable amount, which shows that finding another field does not force a
    // kind.
    const TDocumentProposal none = ProposeDocumentFields(QStringLiteral("Zestawienie 12,00"), kOwnNip);
    EXPECT_FALSE(none.Fields.Contains(F::dpfKind));
    EXPECT_EQ(none.Kind, TDocumentKind::dkUnknown);
}

// A number broken over two lines is joined only where a slash marks the break: "FV/2024/" and
// "0012" join, "FV 2024" and "0012" do not. In a table the value is taken from the column under
// its heading, so the date on the left is passed over. A policy number beats that of a note, and
// the full stop ending a sentence is dropped.
TEST(DocumentProposal, Number)
{
    const struct {
        QStringList Lines;
        const char* Number;
    } cases[] = {
        {{"Faktura VAT ORYGINAŁ", "Nr faktury: 15/2024"}, "15/2024"},
        {{"Faktura nr FV/2024/", "0012"}, "FV/2024/0012"},
        {{"Faktura nr FV/2024", "/0012"}, "FV/2024/0012"},
        {{"Faktura nr FV 2024", "0012"}, ""},
        {{"Data wystawienia    Numer faktury", "15.03.2024    FV 7/03/2024"}, "7/03/2024"},
        {{"Numer faktury:", "", "FV7/2024 z dnia 15.03.2024"}, "FV7/2024"},
        {{"Invoice no. INV-2024-0042."}, "INV-2024-0042"},
        {{"Nota 5/2024", "Polisa nr PL/2024/77"}, "PL/2024/77"},
        {{"Umowa nr U-3/2024 z dnia 1.02.2024", "nr 9"}, "U-3/2024"},
        {{"Order # A-991"}, "A-991"},
        // A title word inside a sentence is no title, and an account's digits are no number.
        {{"Prosimy o przelew na rachunek 27 1140 2004 0000 3002 1234 5678"}, ""},
        {{"Rachunek: 27 1140 2004 0000 3002 1234 5678", "Faktura VAT nr FV/3/2026"}, "FV/3/2026"},
        {{"Numer rachunku:", "PL27 1140 2004 0000 3002 1234 5678"}, ""},
        {{"Oryginał Faktura VAT nr FV/12/2024"}, "FV/12/2024"},
        {{"Kopia faktura FV/12/2024"}, ""},
        {{"Rachunek nr 12/2026"}, "12/2026"},
        // Full upper-casing would make "ß" two letters and shift the copied number by one.
        {{"Maßband Großhandel Faktura nr FV/7/2024"}, "FV/7/2024"},
    };
    for (const auto& c : cases) {
        const TDocumentProposal p = Propose(c.Lines);
        const QString expected = QString::fromUtf8(c.Number);
        // The set and the value must agree: when no number is expected, the flag has to be absent
        // and the text empty.
        EXPECT_EQ(p.Fields.Contains(F::dpfNumber), !expected.isEmpty()) << c.Number;
        EXPECT_EQ(p.Number, expected) << c.Lines.join(u'|').toStdString();
    }
    // "ORYGINAŁ" stands where a number could, but a word without digits is not accepted as one.
    EXPECT_FALSE(Propose({QStringLiteral("Faktura VAT ORYGINAŁ")}).Fields.Contains(F::dpfNumber));
    // A number is cut to 60 characters instead of being refused: 80 sevens come back as 60.
    EXPECT_EQ(Propose({QStringLiteral("Faktura nr ") + QString(80, u'7')}).Number, QString(60, u'7'));
}

// A payment deadline is never the document date in these cases, even when it comes first. "Data
// zawarcia" beats the plain "Data", and the impossible 31.02.2024 makes the search go on to
// "Wystawiono w dniu". Without a label, a date outside legal citations is taken, and "MARCH 15"
// joins the year on the next line.
TEST(DocumentProposal, Date)
{
    const struct {
        QStringList Lines;
        const char* Date;
    } cases[] = {
        {{"Data sprzedaży: 14.03.2024 Data wystawienia: 15.03.2024"}, "14.03.2024"},
        {{"Termin płatności: 29.03.2024", "Data dostawy: 14.03.2024"}, "14.03.2024"},
        {{"Data płatności: 29.03.2024", "Data: 10.03.2024"}, "10.03.2024"},
        {{"Dz. U. z 15.01.2020", "Umowa", "Data zawarcia: 02.01.2024", "Data: 05.01.2024"}, "02.01.2024"},
        {{"Faktura", "Data wystawienia: 31.02.2024", "Due 2024-04-30", "Wystawiono w dniu 01.04.2024"}, "01.04.2024"},
        {{"Invoice", "MARCH 15", "2024"}, "15.03.2024"},
        {{"Ustawa z 01.01.2021", "Kraków 03.05.2024"}, "03.05.2024"},
        {{"Faktura bez daty"}, ""},
    };
    for (const auto& c : cases) {
        const TDocumentProposal p = Propose(c.Lines);
        const QString expected = QString::fromUtf8(c.Date);
        EXPECT_EQ(p.Fields.Contains(F::dpfDate), !expected.isEmpty()) << c.Lines.join(u'|').toStdString();
        // Without the field the date has no meaning, so it is compared only when one is expected.
        if (!expected.isEmpty()) {
            EXPECT_EQ(DayText(p.DocumentDate), expected) << c.Lines.join(u'|').toStdString();
        }
    }
}

// A number with a tax label beats an unlabelled one: next to "VAT ID: DE123456789" the digits
// after "Konto" lose, but alone they are still used. The own number and one with a failed check
// digit leave the field empty.
TEST(DocumentProposal, SupplierTaxNumber)
{
    const struct {
        QStringList Lines;
        const char* Nip;
    } cases[] = {
        {{"Nabywca NIP 526-587-76-35", "Sprzedawca NIP: PL1234563218"}, "1234563218"},
        {{"Nabywca NIP 5265877635"}, ""},
        {{"Konto 1234563218", "VAT ID: DE123456789"}, "DE123456789"},
        {{"Konto 1234563218", "Beta"}, "1234563218"},
        {{"NIP 1234563219"}, ""},
        {{"VAT No: 1E6388047V"}, "IE6388047V"},
    };
    for (const auto& c : cases) {
        const TDocumentProposal p = Propose(c.Lines);
        const QString expected = QString::fromUtf8(c.Nip);
        EXPECT_EQ(p.Fields.Contains(F::dpfNip), !expected.isEmpty()) << c.Lines.join(u'|').toStdString();
        EXPECT_EQ(p.ContractorNip, expected) << c.Lines.join(u'|').toStdString();
    }
}

// A label such as "Sprzedawca" or "Payee" leads, and the name may follow after a blank line. Banks
// are passed over, both in the label and as the name below it. Without a label, a line with a
// legal form serves, provided it is not the buyer's; failing that, the search goes up from the tax
// number past the address lines.
TEST(DocumentProposal, SellerName)
{
    const struct {
        QStringList Lines;
        const char* Name;
    } cases[] = {
        {{"Sprzedawca:", "", "Alfa Sp. z o.o. NIP 123-456-32-18"}, "Alfa Sp. z o.o."},
        {{"Faktura 1/2024", "Beta S.A., ul. Długa 5", "Nabywca:", "Gamma Sp. z o.o."}, "Beta S.A."},
        {{"Nabywca: Gamma Sp. z o.o."}, ""},
        {{"Seller: Delta Ltd VAT GB123456789"}, "Delta Ltd"},
        {{"Payee bank: Big Bank", "Beneficiary: Omega LLC, 5 Main St"}, "Omega LLC"},
        {{"Beneficiary:", "Bank Polska", "Payee: Kappa"}, "Kappa"},
        // No label and no legal form: the name stands on the line of the seller's tax number, or just above it.
        {{"Piekarnia Jan Kowalski NIP 123-456-32-18", "Nabywca: Gamma Sp. z o.o. NIP 526-587-76-35"}, "Piekarnia Jan Kowalski"},
        {{"Zakład Usług Leśnych Wierzba", "ul. Polna 3", "00-950 Warszawa", "NIP: 1234563218", "Nabywca:"}, "Zakład Usług Leśnych Wierzba"},
        {{"Nabywca:", "NIP: 1234563218"}, ""},
    };
    for (const auto& c : cases) {
        const TDocumentProposal p = Propose(c.Lines);
        const QString expected = QString::fromUtf8(c.Name);
        EXPECT_EQ(p.Fields.Contains(F::dpfContractor), !expected.isEmpty()) << c.Lines.join(u'|').toStdString();
        EXPECT_EQ(p.ContractorName, expected) << c.Lines.join(u'|').toStdString();
    }
}

// The payable amount beats the gross one, so 120.00 is taken over 123.00, and it may stand on the
// line below its label. Without a label the largest amount wins, here 250.00. An exchange-rate
// line naming both EUR and PLN settles no currency, so that field stays empty.
TEST(DocumentProposal, GrossAmountAndCurrency)
{
    const struct {
        QStringList Lines;
        const char* Amount;
        const char* Currency;
    } cases[] = {
        {{"Subtotal 100,00", "VAT 23,00", "TOTAL 123,00 EUR"}, "123.00", "EUR"},
        {{"Do zapłaty: 1 230,00 zł"}, "1230.00", "PLN"},
        {{"Razem 100,00", "Brutto 123,00", "Do zapłaty:", "12O,OO"}, "120.00", ""},
        {{"Do zapłaty PLN:", "50,00"}, "50.00", "PLN"},
        {{"Poz. A 10,00", "Poz. B 250,00", "Poz. C 99,99"}, "250.00", ""},
        {{"Poz. A 10,00", "Kurs EUR 4,30 dla kwot w PLN", "Poz. B 250,00"}, "250.00", ""},
        {{"Kwota 10,00", "Waluta: USD"}, "10.00", "USD"},
        {{"Kwota 10,00 €"}, "10.00", "EUR"},
        {{"Faktura bez kwot"}, "", ""},
    };
    for (const auto& c : cases) {
        const TDocumentProposal p = Propose(c.Lines);
        const QString name = c.Lines.join(u'|');
        const QString amount = QString::fromUtf8(c.Amount);
        const QString code = QString::fromUtf8(c.Currency);
        EXPECT_EQ(p.Fields.Contains(F::dpfAmount), !amount.isEmpty()) << name.toStdString();
        if (!amount.isEmpty()) {
            EXPECT_EQ(p.GrossAmount, Currency::FromString(amount)) << name.toStdString();
        }
        EXPECT_EQ(p.Fields.Contains(F::dpfCurrency), !code.isEmpty()) << name.toStdString();
        EXPECT_EQ(p.CurrencyCode, code) << name.toStdString();
    }
}

TEST(DocumentProposalApply, Captions)
{
    // 0xFF sets eight bits, one for each field, so a missing caption would show here.
    EXPECT_EQ(ProposalFieldsCaption(TDocumentProposalFields::FromBits(0xFF)),
              QStringLiteral("rodzaj, numer, data, NIP, kontrahent, kwota, waluta, numer KSeF"));
    EXPECT_EQ(ProposalFieldsCaption({}), QString());
    // The captions follow the order of the enumeration, not the order in which the set was
    // written.
    EXPECT_EQ(ProposalFieldsCaption({F::dpfCurrency, F::dpfKind}), QStringLiteral("rodzaj, waluta"));
    // The fields take the values 0 to 7, so 8 is the first one without a caption.
    EXPECT_THROW(ProposalFieldCaption(static_cast<F>(8)), EDocumentError);

    TDocumentProposal p;
    EXPECT_FALSE(HasTemplate(p));
    EXPECT_EQ(TemplateCaption(p), QString());
    p.TemplateNip = kSupplierNip;
    p.TemplateName = QStringLiteral(" Alfa ");
    p.TemplateFields = {F::dpfNumber, F::dpfNip, F::dpfDate, F::dpfAmount};
    EXPECT_TRUE(HasTemplate(p));
    // The name is trimmed, and the NIP is left out of the field list because it already identifies
    // the supplier in the brackets.
    EXPECT_EQ(TemplateCaption(p), QStringLiteral("Wzorzec dostawcy: Alfa (NIP 1234563218) - numer, data, kwota."));
    p.TemplateName.clear();
    p.TemplateNip = QStringLiteral("DE123456789");
    // With the tax number as the only field, nothing remains to list, so the dash goes too. A
    // number with a country prefix is labelled "VAT UE" instead of "NIP".
    p.TemplateFields = {F::dpfNip};
    EXPECT_EQ(TemplateCaption(p), QStringLiteral("Wzorzec dostawcy: bez nazwy (VAT UE DE123456789)."));

    p.Fields = {F::dpfKind};
    EXPECT_FALSE(ProposalIsEmpty(p));
    // Clearing must also drop the template, or the caption of the previous supplier would stay
    // with the next document.
    ClearProposal(p);
    EXPECT_TRUE(ProposalIsEmpty(p));
    EXPECT_FALSE(HasTemplate(p));
    EXPECT_TRUE(p.TemplateFields.IsEmpty());
}

namespace {

// Marks and fills all eight fields. The currency is EUR because a new archive document starts with
// PLN, so a currency that was not copied is noticed.
TDocumentProposal FullProposal()
{
    TDocumentProposal p;
    p.Fields = {F::dpfKind, F::dpfNumber, F::dpfDate, F::dpfNip, F::dpfContractor, F::dpfAmount, F::dpfCurrency, F::dpfKsefNumber};
    p.Kind = TDocumentKind::dkPurchaseInvoice;
    p.Number = QStringLiteral("FV 1/2024");
    p.DocumentDate = EncodeDate(2024, 3, 15);
    p.ContractorNip = kSupplierNip;
    p.ContractorName = QStringLiteral("Alfa");
    p.GrossAmount = Amount("123.00");
    p.CurrencyCode = QStringLiteral("EUR");
    p.KsefNumber = QStringLiteral("1234563218-20240315-0100A0B1C2D3-4E");
    return p;
}

} // namespace

TEST(DocumentProposalApply, ApplyProposalFillsOnlyEmptyFields)
{
    const TDocumentProposal p = FullProposal();
    TArchiveDocument empty = NewArchiveDocument(1, TDocumentSource::dsoFile);
    // The result names the fields that were changed, which for an empty document is the whole
    // proposal.
    EXPECT_EQ(ApplyProposal(p, empty), p.Fields);
    EXPECT_EQ(empty.Kind, p.Kind);
    EXPECT_EQ(empty.Number, p.Number);
    EXPECT_EQ(empty.DocumentDate, p.DocumentDate);
    EXPECT_EQ(empty.ContractorNip, p.ContractorNip);
    EXPECT_EQ(empty.ContractorName, p.ContractorName);
    // The amount comes with its flag; without it the document would still count as having no
    // amount.
    EXPECT_TRUE(empty.HasAmount);
    EXPECT_EQ(empty.GrossAmount, p.GrossAmount);
    EXPECT_EQ(empty.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(empty.KsefNumber, p.KsefNumber);

    TDocumentProposal amountOnly;
    amountOnly.Fields = {F::dpfAmount, F::dpfCurrency};
    amountOnly.GrossAmount = Amount("50.00");
    amountOnly.CurrencyCode = QStringLiteral("EUR");
    TArchiveDocument plnDocument = NewArchiveDocument(1, TDocumentSource::dsoFile);
    // The PLN of a new document is a default and not an entry, so while no amount is entered EUR
    // may replace it.
    EXPECT_EQ(ApplyProposal(amountOnly, plnDocument), (TDocumentProposalFields{F::dpfAmount, F::dpfCurrency}));
    // "pln" equals the PLN already there apart from case, so the currency is not reported as
    // changed and the document keeps its own spelling.
    amountOnly.CurrencyCode = QStringLiteral("pln");
    TArchiveDocument samePln = NewArchiveDocument(1, TDocumentSource::dsoFile);
    EXPECT_EQ(ApplyProposal(amountOnly, samePln), TDocumentProposalFields{F::dpfAmount});
    EXPECT_EQ(samePln.CurrencyCode, QStringLiteral("PLN"));

    TArchiveDocument described = NewArchiveDocument(1, TDocumentSource::dsoFile);
    described.Kind = TDocumentKind::dkReceipt;
    described.Number = QStringLiteral("P/1");
    described.DocumentDate = EncodeDate(2024, 1, 2);
    described.ContractorNip = QStringLiteral("5265877635");
    described.ContractorName = QStringLiteral("Beta");
    described.HasAmount = true;
    described.GrossAmount = Amount("9.99");
    described.KsefNumber = QStringLiteral("x");
    const TArchiveDocument before = described;
    EXPECT_TRUE(ApplyProposal(p, described).IsEmpty());
    EXPECT_EQ(described.Number, before.Number);
    EXPECT_EQ(described.GrossAmount, before.GrossAmount);
    // The currency follows the amount. Since 9.99 was already entered, EUR is not taken; otherwise
    // the user's sum would silently change its currency.
    EXPECT_EQ(described.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_EQ(described.Kind, TDocumentKind::dkReceipt);

    // Values outside Fields are never used.
    TDocumentProposal unmarked = FullProposal();
    // The values stay filled and only the marks are removed, so whatever got copied would come
    // from an unmarked field.
    unmarked.Fields = {};
    TArchiveDocument untouched = NewArchiveDocument(1, TDocumentSource::dsoFile);
    EXPECT_TRUE(ApplyProposal(unmarked, untouched).IsEmpty());
    EXPECT_TRUE(untouched.Number.isEmpty());
    EXPECT_FALSE(untouched.HasAmount);
}

TEST(DocumentProposalApply, ConflictsAndOverwriting)
{
    const TDocumentProposal p = FullProposal();
    TArchiveDocument same = NewArchiveDocument(1, TDocumentSource::dsoFile);
    ApplyProposal(p, same);
    EXPECT_TRUE(ProposalConflicts(p, same).IsEmpty());

    // Differences in writing are no conflict: case and outer spaces in the numbers, dashes and the
    // PL prefix in the NIP, or case in the currency. The contractor's name is not compared at all,
    // as a wholly different one passes.
    TArchiveDocument looselyEqual = same;
    looselyEqual.Number = QStringLiteral("fv 1/2024 ");
    looselyEqual.ContractorNip = QStringLiteral("PL 123-456-32-18");
    looselyEqual.ContractorName = QStringLiteral("Zupełnie inna nazwa");
    looselyEqual.CurrencyCode = QStringLiteral("eur");
    // Half a day is noon of the same date, so the comparison must go by whole days.
    looselyEqual.DocumentDate = EncodeDate(2024, 3, 15) + 0.5;
    looselyEqual.KsefNumber = QStringLiteral(" ") + p.KsefNumber.toLower();
    EXPECT_TRUE(ProposalConflicts(p, looselyEqual).IsEmpty());

    // The blank document holds PLN against the proposed EUR, yet without an amount its currency
    // does not count as entered.
    TArchiveDocument blank = NewArchiveDocument(1, TDocumentSource::dsoFile);
    EXPECT_TRUE(ProposalConflicts(p, blank).IsEmpty()) << "nothing entered, nothing in conflict";

    TArchiveDocument other = same;
    other.Kind = TDocumentKind::dkReceipt;
    other.Number = QStringLiteral("FV 2/2024");
    other.DocumentDate = EncodeDate(2024, 3, 16);
    other.ContractorNip = QStringLiteral("DE123456789");
    other.KsefNumber = QStringLiteral("inny");
    other.CurrencyCode = QStringLiteral("PLN");
    const TDocumentProposalFields conflicts = ProposalConflicts(p, other);
    // Both amounts are 123.00, but one is in EUR and the other in PLN. That difference is reported
    // as a conflict of the amount, and the currency is not listed by itself.
    EXPECT_EQ(conflicts, (TDocumentProposalFields{F::dpfKind, F::dpfNumber, F::dpfDate, F::dpfNip, F::dpfAmount, F::dpfKsefNumber}));

    TArchiveDocument otherAmount = same;
    otherAmount.GrossAmount = Amount("122.99");
    TDocumentProposal noCurrency = p;
    // With no proposed currency the numbers alone decide, and 122.99 against 123.00 is a conflict.
    noCurrency.Fields.Exclude(F::dpfCurrency);
    EXPECT_EQ(ProposalConflicts(noCurrency, otherAmount), TDocumentProposalFields{F::dpfAmount});

    // Overwrites entered values, unlike ApplyProposal. The list holds the amount but not the
    // currency, yet EUR arrives with it, because a sum is copied together with its currency.
    ApplyProposalFields(p, other, conflicts);
    EXPECT_TRUE(ProposalConflicts(p, other).IsEmpty());
    EXPECT_EQ(other.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(other.ContractorNip, kSupplierNip);

    TArchiveDocument currencyOnly = NewArchiveDocument(1, TDocumentSource::dsoFile);
    // A currency asked for without the amount changes nothing, since it would give a new meaning
    // to a sum that was not replaced.
    ApplyProposalFields(p, currencyOnly, {F::dpfCurrency});
    EXPECT_EQ(currencyOnly.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_FALSE(currencyOnly.HasAmount);
    ApplyProposalFields(noCurrency, currencyOnly, {F::dpfAmount, F::dpfContractor});
    EXPECT_TRUE(currencyOnly.HasAmount);
    EXPECT_EQ(currencyOnly.CurrencyCode, QStringLiteral("PLN")) << "a currency that was not proposed is not copied";
    EXPECT_EQ(currencyOnly.ContractorName, QStringLiteral("Alfa"));

    // Listing a field the proposal does not carry must not wipe the value the user entered.
    TDocumentProposal numberless = FullProposal();
    numberless.Fields.Exclude(F::dpfNumber);
    numberless.Number.clear();
    TArchiveDocument entered = NewArchiveDocument(1, TDocumentSource::dsoFile);
    entered.Number = QStringLiteral("FV 9/2024");
    ApplyProposalFields(numberless, entered, {F::dpfNumber, F::dpfKind});
    EXPECT_EQ(entered.Number, QStringLiteral("FV 9/2024"));
    EXPECT_EQ(entered.Kind, TDocumentKind::dkPurchaseInvoice);
}

// Four threads parse the same text 50 times each, 200 runs in all, to show that the parser can be
// called concurrently without the calls disturbing each other.
TEST(DocumentProposal, SameResultsFromSeveralThreadsAtOnce)
{
    const QString text = QStringLiteral("Faktura VAT nr FV/12/2024\nSprzedawca: Alfa Sp. z o.o. NIP 123-456-32-18\n"
                                        "Data wystawienia: 15.03.2024\nDo zapłaty: 1 230,00 zł");
    std::vector<std::thread> threads;
    // The threads count mismatches and leave the assertion to the main thread. The counter is
    // atomic because the four of them may raise it at once.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                const TDocumentProposal p = ProposeDocumentFields(text, kOwnNip);
                if (p.Number != QStringLiteral("FV/12/2024") || p.GrossAmount != Currency::FromRaw(12300000) ||
                    p.ContractorName != QStringLiteral("Alfa Sp. z o.o.") || TaxIdsInText(text, kOwnNip).size() != 1)
                    ++wrong;
            }
        });
    // The threads use the text and the counter by reference, so they must be joined before the
    // count is read and before the function ends.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Gives the form in which tax numbers are compared: separators go, letters become upper case, and
// the prefix is dropped for PL but kept for other countries. Blank input gives an empty key.
TEST(DocumentProposalApply, TaxIdKey)
{
    EXPECT_EQ(TaxIdKey(QStringLiteral("pl 123-456-32-18")), kSupplierNip);
    EXPECT_EQ(TaxIdKey(QStringLiteral("de 123 456 789")), QStringLiteral("DE123456789"));
    EXPECT_EQ(TaxIdKey(QStringLiteral("  ")), QString());
}
