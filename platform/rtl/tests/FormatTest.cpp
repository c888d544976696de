/*
 * Checks how numbers, money and dates become text and how typed numbers are read back, with Polish
 * settings unless the invariant ones are passed. Tables pair a pattern and a value with the
 * expected text, first for float patterns, then for percent specifiers, the general form and date
 * tokens; parsing and the punctuation of sentences follow. Error tests compare the whole Polish
 * message, so rewording one breaks them.
 */
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

QString Q(const char* AText) { return QString::fromUtf8(AText); }
// Builds the amount from decimal text, so no double comes between the literal and the formatter.
Currency Cur(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }

// Halves go away from zero on the decimal value: 0.5 gives 1, 2.5 gives 3, -0.5 gives -1. A result
// of zero loses its minus, as -0.001 does.
TEST(FormatFloat, PatternsWithPolishSettings)
{
    // A 0 prints a digit even when it is zero, a # drops it: 1.2 is 1,2 under 0.## while 1 is 1,0
    // under 0.0#, and 0.5 under #.## has no leading zero. Literals may stand between digit places,
    // which fill from the right, as in 12-345.
    struct Case { const char* pattern; double value; const char* expected; };
    // Sections are for positive, negative and zero, and the zero one is chosen after rounding:
    // 0.001 under 0.00 already counts as zero. An empty negative section falls back to the first
    // with a minus, while a filled one prints no sign of its own. With an exponent, 99999 rounds
    // to 10,00 and must be shifted to 1,00E+05; E- shows the sign just for negative exponents.
    const Case cases[] = {
        {",0.00", 1234567.891, "1 234 567,89"},
        {"#,##0.00", -1234.5, "-1 234,50"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0", 1234567, "1 234 567"},
        {"#,##0", 999.5, "1 000"},
        {"#,##0", 100, "100"},
        {"0.00", 1.005, "1,01"},   // decimal-exact: 1.005 is 1.00499999... in binary
        {"0.00", -1.005, "-1,01"},
        {"0.00", 2.675, "2,68"},
        {"0.0000", 0.1 + 0.2, "0,3000"},
        {"0", 0.5, "1"},
        {"0", -0.5, "-1"},
        {"0", 2.5, "3"},
        {"#.##", 0.5, ",5"},
        {"0.##", 1, "1"},
        {"0.##", 1.2, "1,2"},
        {"0.0#", 1.2, "1,2"},
        {"0.0#", 1, "1,0"},
        {"00000", 123, "00123"},
        {"00-000", 12345, "12-345"},
        {"0", 1e15, "1000000000000000"},
        {"0.00 zł", 12.3, "12,30 zł"},
        {"0.00' zł'", 12.3, "12,30 zł"},
        {"\"Kwota: \"0.00", 7, "Kwota: 7,00"},
        {"0.00;(0.00);'zero'", -5, "(5,00)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"0.00;(0.00);'zero'", -0.004, "zero"},
        {"0.00;;'zero'", -5, "-5,00"},
        {"0.00", -0.001, "0,00"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.00E-00", 0.00012345, "1,23E-04"},
        {"0.00E-00", 12345, "1,23E04"},
        {"0.00E+00", 99999, "1,00E+05"},
        {"", 1.5, "1,5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(Q(c.pattern), c.value), Q(c.expected)) << c.pattern << " " << c.value;
}

TEST(FormatFloat, CurrencyAndOtherSettings)
{
    EXPECT_EQ(FormatCurr(Q(",0.00"), Cur("1234.565")), Q("1 234,57"));
    EXPECT_EQ(FormatCurr(Q("0.00"), Cur("-0.005")), Q("-0,01"));
    // Doubles of this size lie 0.125 apart, so ,58 comes out right only if the amount never passes
    // through one.
    EXPECT_EQ(FormatCurr(Q("#,##0.00"), Cur("922337203685477.5807")), Q("922 337 203 685 477,58"));
    EXPECT_EQ(FormatCurr(Q(""), Cur("12.5")), Q("12,5"));
    EXPECT_EQ(FormatFloat(Q("#,##0.00"), 1234.5, TFormatSettings::Invariant()), Q("1,234.50"));
    // NaN gives a fixed word whatever the pattern.
    EXPECT_EQ(FormatFloat(Q("0.00"), std::numeric_limits<double>::quiet_NaN()), Q("NAN"));
}

TEST(Format, SpecifiersTable)
{
    struct Case { const char* format; QVariantList args; const char* expected; };
    // The type inside the variant matters: -1 as an int prints eight F digits, as a 64-bit value
    // sixteen. An explicit index also moves the position, so after %0:s a plain %s takes argument
    // 1. A star takes the width or precision from the arguments, ahead of the value. Precision
    // means least digits for %d, with the sign extra, most characters for %s, and significant
    // digits for %e, so %.3e gives 1,23.
    const Case cases[] = {
        {"%s ma %d lat", {Q("Jan"), 30}, "Jan ma 30 lat"},
        {"%.2f", {1234.5}, "1234,50"},
        {"%f", {2.0}, "2,00"},
        {"%.2f", {1.005}, "1,01"},
        {"%.0f", {-0.4}, "0"},
        {"%n", {1234567.891}, "1 234 567,89"},
        {"%.0n", {1234567.5}, "1 234 568"},
        {"%m", {1234.5}, "1 234,50 zł"},
        {"%m", {-1234.5}, "-1 234,50 zł"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%.5d", {-12}, "-00012"},
        {"%d", {qlonglong(-9000000000LL)}, "-9000000000"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {qlonglong(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%.3e", {0.00012345}, "1,23E-004"},
        {"%g", {0.1}, "0,1"},
        {"%g", {1234.5}, "1234,5"},
        {"%1:s %0:s %s", {Q("a"), Q("b")}, "b a b"},
        {"%*d", {5, 42}, "   42"},
        {"%.*f", {1, 2.25}, "2,3"},
        {"100%%", {}, "100%"},
        {"%.3s", {Q("abcdef")}, "abc"},
        {"%8.2f", {-3.14159}, "   -3,14"},
        {"%-6s|", {Q("ab")}, "ab    |"},
        {"%s", {QChar(u'ż')}, "ż"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(Q(c.format), c.args), Q(c.expected)) << c.format;
}

TEST(Format, VariadicFormAndCurrency)
{
    EXPECT_EQ(Format(Q("%s: %d z %d (%.1f%%)"), "Import", 3, std::int64_t(4), 75.0), Q("Import: 3 z 4 (75,0%)"));
    EXPECT_EQ(Format(Q("%.2f"), Cur("10.005")), Q("10,01"));
    EXPECT_EQ(Format(Q("%m"), Cur("-0.5")), Q("-0,50 zł"));
    // The value is above the largest signed 32-bit integer, so it must travel as unsigned to print
    // right.
    EXPECT_EQ(Format(Q("%u"), 4000000000u), Q("4000000000"));
    EXPECT_EQ(Format(Q("%.2f"), QVariantList{1.5}, TFormatSettings::Invariant()), Q("1.50"));
}

TEST(Format, MismatchAndMissingArgumentsRaise)
{
    struct Case { const char* format; QVariantList args; };
    // Types are not converted: an int is refused by %f and %s, a double or a bool by %d, and a
    // text as the width of a star. An unknown letter and a lone percent sign at the end raise too.
    const Case cases[] = {
        {"%d", {Q("abc")}}, {"%d", {1.5}}, {"%s", {5}}, {"%f", {5}}, {"%d", {true}},
        {"%d", {}}, {"%k", {1}}, {"abc %", {}}, {"%s %s", {Q("x")}}, {"%*d", {Q("5"), 1}},
    };
    for (const auto& c : cases)
        EXPECT_THROW(Format(Q(c.format), c.args), EConvertError) << c.format;
    // EXPECT_THROW does not look at the text, so the exception is caught by hand; FAIL is reached
    // when nothing was thrown.
    try {
        Format(Q("%d"), QVariantList{Q("abc")});
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), Q("Format „%d” jest nieprawidłowy lub niezgodny z argumentem."));
    }
    try {
        Format(Q("%s i %s"), QVariantList{Q("a")});
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), Q("Brak argumentu dla formatu „%s i %s”."));
    }
}

TEST(FloatToStr, GeneralForm)
{
    struct Case { double value; const char* expected; };
    // Fifteen significant digits are kept, which hides the binary tail of 0.1 + 0.2 and turns
    // 123456789012345678 to exponent form. On the small side 0.0001 is still written plainly and
    // 1E-5 is not.
    const Case cases[] = {
        {0.1, "0,1"}, {1e20, "1E20"}, {1e-5, "1E-5"}, {0.0001, "0,0001"}, {123456789012345678.0, "1,23456789012346E17"},
        {-2.5, "-2,5"}, {0, "0"}, {1.0 / 3, "0,333333333333333"}, {100, "100"}, {0.1 + 0.2, "0,3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), Q(c.expected)) << c.value;
    EXPECT_EQ(CurrToStr(Cur("1234.5")), Q("1234,5"));
    EXPECT_EQ(CurrToStr(Cur("-0.0001")), Q("-0,0001"));
    // Nineteen digits, more than the fifteen of FloatToStr, so the largest amount must be written
    // from its raw value.
    EXPECT_EQ(CurrToStr(Currency::FromRaw(std::numeric_limits<std::int64_t>::max())), Q("922337203685477,5807"));
    EXPECT_EQ(FloatToStrF(1234.5678, TFloatFormat::ffFixed, 15, 2), Q("1234,57"));
    EXPECT_EQ(FloatToStrF(1234.5678, TFloatFormat::ffNumber, 15, 1), Q("1 234,6"));
}

TEST(FormatDateTime, TokensTable)
{
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45); // a Tuesday
    struct Case { const char* format; const char* expected; };
    // mm means minutes straight after an hour token and the month otherwise, so another letter in
    // between turns 07 into 03. A slash stands for the date separator, here a full stop. An am/pm
    // token switches the hours to twelve and sets the case of its output. Quoted text is copied,
    // so "yyyy" in quotes stays. An empty pattern works as c.
    const Case cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
        {"d.m.yy", "5.3.24"},
        {"dd/mm/yyyy", "05.03.2024"},
        {"hh:mm", "14:07"},
        {"hh x mm", "14 x 03"}, // another letter in between: the month
        {"ddd, dddd", "wt., wtorek"},
        {"d mmmm yyyy", "5 marzec 2024"},
        {"mmm", "mar"},
        {"h:nn am/pm", "2:07 pm"},
        {"h:nn AM/PM", "2:07 PM"},
        {"h a/p", "2 p"},
        {"hh ampm", "02 PM"},
        {"ddddd", "05.03.2024"},
        {"dddddd", "5 marzec 2024"},
        {"c", "05.03.2024 14:07:09"},
        {"", "05.03.2024 14:07:09"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"z", "45"},
        {"YYYY-MM-DD", "2024-03-05"},
        {"'Dzień' d", "Dzień 5"},
        {"\"yyyy\" yyyy", "yyyy 2024"},
        {"yyyymmdd_hhnnss", "20240305_140709"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(Q(c.format), t), Q(c.expected)) << c.format;
    // With no time of day, c prints the date alone.
    EXPECT_EQ(FormatDateTime(Q("c"), EncodeDate(2024, 12, 31)), Q("31.12.2024"));
    // On the twelve-hour clock hour 0 is written as 12.
    EXPECT_EQ(FormatDateTime(Q("h am/pm"), EncodeDateTime(2024, 1, 1, 0, 30, 0, 0)), Q("12 am"));
    EXPECT_EQ(FormatDateTime(Q("dddd d mmmm"), EncodeDate(2023, 10, 1)), Q("niedziela 1 październik"));
    EXPECT_EQ(DateToStr(EncodeDate(2023, 1, 9)), Q("09.01.2023"));
}

TEST(StrToNumber, ParsesAndRaisesPolishMessages)
{
    struct FloatCase { const char* text; double value; };
    const FloatCase good[] = {{"1,5", 1.5}, {" -2,25 ", -2.25}, {"1e3", 1000}, {"+7", 7}, {",5", 0.5}, {"1,5E-2", 0.015}};
    for (const auto& c : good)
        EXPECT_DOUBLE_EQ(StrToFloat(Q(c.text)), c.value) << c.text;
    // The point is no decimal mark under Polish settings, and grouping blanks are refused, unlike
    // in Currency's parser. An exponent needs digits on both sides of the e.
    for (const char* bad : {"", "1.5", "abc", "1,5,5", "1e", "1 000", "e5"}) {
        double v = 0;
        EXPECT_FALSE(TryStrToFloat(Q(bad), v)) << bad;
    }
    EXPECT_DOUBLE_EQ(StrToFloat(Q("1.5"), TFormatSettings::Invariant()), 1.5);
    try {
        StrToFloat(Q("x1"));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), Q("„x1” nie jest prawidłową liczbą zmiennoprzecinkową."));
    }

    struct IntCase { const char* text; int value; };
    // Hex text is read as a 32-bit pattern, so $FFFFFFFF is -1, while decimal 2147483648 is
    // refused below. The lowest int is written as a subtraction because 2147483648 alone does not
    // fit an int.
    const IntCase ints[] = {{"42", 42}, {" -17 ", -17}, {"$FF", 255}, {"0x10", 16}, {"2147483647", 2147483647},
                            {"-2147483648", -2147483647 - 1}, {"$FFFFFFFF", -1}};
    for (const auto& c : ints)
        EXPECT_EQ(StrToInt(Q(c.text)), c.value) << c.text;
    for (const char* bad : {"", "abc", "2147483648", "1.0", "12a", "-"}) {
        int v = 0;
        EXPECT_FALSE(TryStrToInt(Q(bad), v)) << bad;
    }
    // The lowest 64-bit value has a magnitude one above the highest, so a parser that builds the
    // positive number first and negates it would overflow.
    EXPECT_EQ(StrToInt64(Q("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(StrToInt64(Q("9223372036854775808")), EConvertError);
    EXPECT_EQ(StrToIntDef(Q("x"), 7), 7);
    EXPECT_THROW(StrToInt(Q("zło")), EConvertError);
}

// A name that ends in its own full stop gets no second one; an ellipsis stays.
TEST(EndSentence, OneFullStopAfterANameEndingInOne)
{
    struct Case { const char* text; const char* expected; };
    // A pair of full stops closing a line becomes one, before a line break of either kind as well
    // as at the end. Three are an ellipsis and stay; four are an ellipsis plus a full stop and
    // become three. A pair inside a word, as in a..b, is left alone.
    const Case cases[] = {
        {"Dodano firmę Alfa sp. z o.o..", "Dodano firmę Alfa sp. z o.o."},
        {"Dodano firmę Alfa.", "Dodano firmę Alfa."},
        {"Trwa kopia...", "Trwa kopia..."},
        {"Firma Beta...." , "Firma Beta..."},
        {"Zapisano Gamma S.A..\n\nZamknąć?", "Zapisano Gamma S.A.\n\nZamknąć?"},
        {"Wiersz o.o..\r\nDrugi o.o..", "Wiersz o.o.\r\nDrugi o.o."},
        {"Plik a..b zostaje.", "Plik a..b zostaje."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndSentence(Q(c.text)), Q(c.expected)) << c.text;
}

// The next sentence follows a message's own full stop without a second one.
TEST(JoinSentences, OneClosingMarkBetweenSentences)
{
    struct Case { const char* text; const char* expected; };
    // A full stop is added when the first text has no closing mark; a question mark or an ellipsis
    // character counts as one. A trailing blank is not doubled, and an empty first text leaves the
    // second sentence alone, without a leading blank.
    const Case cases[] = {
        {"Serwer nie odpowiada - spróbuj ponownie później.", "Serwer nie odpowiada - spróbuj ponownie później. Sprawdź sieć."},
        {"Brak połączenia", "Brak połączenia. Sprawdź sieć."},
        {"Czy to serwer? ", "Czy to serwer? Sprawdź sieć."},
        {"Trwa\u2026", "Trwa\u2026 Sprawdź sieć."},
        {"", "Sprawdź sieć."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinSentences(Q(c.text), Q("Sprawdź sieć.")), Q(c.expected)) << c.text;
}

} // namespace
