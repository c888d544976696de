/*
 * Checks the helpers that read amounts, quantities, marks and goods codes from the text of a
 * document line. Small wrappers turn the parsers' bool and output argument into an optional, so a
 * table of inputs can state a refusal as nullopt. The table loops print the text that failed,
 * since many cases share one expectation. The tests share no state and can run in any order.
 */
#include "ocr/uDocumentLines.h"

#include "archive/store/uDocumentParser.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

std::optional<Currency> LineAmount(const QString& AText)
{
    // Starts at 99 so that a parser which refuses the text but leaves its output untouched is
    // caught by the check for zero below.
    Currency amount = Currency::FromInt(99);
    const bool read = TryParseLineAmount(AText, amount);
    EXPECT_TRUE(read || amount.IsZero()) << "a failed read leaves zero";
    return read ? std::optional(amount) : std::nullopt;
}

std::optional<Currency> PremiumAmount(const QString& AText)
{
    // Nothing is asked here about the value left after a refusal, unlike in LineAmount.
    Currency amount;
    return TryParsePremiumAmount(AText, amount) ? std::optional(amount) : std::nullopt;
}

std::optional<double> TextQuantity(const QString& AText)
{
    // Starts at -1 for the same reason as the 99 above: a refusal has to write the zero itself.
    double quantity = -1;
    const bool read = TryParseQuantity(AText, quantity);
    EXPECT_TRUE(read || quantity == 0);
    return read ? std::optional(quantity) : std::nullopt;
}

std::optional<Currency> TextAmount(const char* AText)
{
    // The result becomes an optional so that it compares directly with LineAmount and
    // PremiumAmount. The text takes a dot for decimals, whatever notation the parsed input uses.
    return Currency::FromString(QLatin1String(AText));
}

} // namespace

TEST(DocumentLineTextTest, ZerosRepairedOnlyAfterDigitsAndSeparators)
{
    // An O turns into a zero when it continues a number: after a digit, after a separator that
    // follows one, or after an O already repaired, as in 1OO. It stays a letter when it opens the
    // text (OC), follows a space or a letter (1 OLEJ, 10kOg), or runs on into a word (1OLEJ).
    const std::pair<const char*, const char*> cases[] = {
        {"1O,5O", "10,50"}, {"5O%", "50%"},     {"1OO,OO", "100,00"}, {"OC", "OC"},       {"1 OLEJ", "1 OLEJ"},
        {"10kOg", "10kOg"}, {"1OLEJ", "1OLEJ"}, {"2,o", "2,0"},       {"POZ 1", "POZ 1"}, {"1OO", "100"}};
    for (const auto& [text, fixed] : cases)
        EXPECT_EQ(DocumentLines::FixOcrZeros(QLatin1String(text)), QLatin1String(fixed)) << text;
    EXPECT_EQ(FixOcrZeros(QStringLiteral("1O")), QStringLiteral("10")) << "the archive's own repair stays beside it";
}

TEST(DocumentLineTextTest, AmountsAndQuantitiesOfCells)
{
    // An amount needs exactly two decimals, so 12,5 and 100 are refused. Brackets mean a negative
    // value, and where a calculation is printed the amount at the end counts: 2 x 10,00 = 20,00
    // gives 20. A no-break space groups thousands like a plain one. The number of seventeen nines
    // has to be refused, not turned into some other amount.
    const std::pair<QString, std::optional<Currency>> amounts[] = {
        {QStringLiteral("(1 234,50)"), TextAmount("-1234.50")},
        {QStringLiteral("-0,99"), TextAmount("-0.99")},
        {QStringLiteral("12,5"), std::nullopt},
        {QStringLiteral("100"), std::nullopt},
        {QStringLiteral("8% 46,00"), TextAmount("46")},
        {QStringLiteral("2 x 10,00 = 20,00"), TextAmount("20")},
        {QStringLiteral(" 1\u00A0000,00 "), TextAmount("1000")},
        {QStringLiteral("1O,5O zł"), TextAmount("10.5")},
        {QStringLiteral("99999999999999999,00"), std::nullopt}};
    for (const auto& [text, amount] : amounts)
        EXPECT_EQ(LineAmount(text), amount) << text.toStdString();

    // A lone bar, l or i is read as the digit 1. O,5 is refused because its O has no digit before
    // it, while 1O is repaired to 10. Zero is refused as a quantity, and since a refusal also
    // leaves zero, callers have to look at the returned bool.
    const std::pair<const char*, std::optional<double>> quantities[] = {
        {"|", 1.0},        {" l ", 1.0},  {"i", 1.0},         {"0,5", 0.5},          {"x2", 2.0},  {"O,5", std::nullopt},
        {"2 szt.", 2.0},  {"1,5 kg", 1.5}, {"0", std::nullopt}, {"szt", std::nullopt}, {"1O", 10.0}};
    for (const auto& [text, quantity] : quantities)
        EXPECT_EQ(TextQuantity(QLatin1String(text)), quantity) << text;

    // The rate 23% is not an amount, so three remain.
    EXPECT_EQ(AmountCount(QStringLiteral("23% 100,00 23,00 123,00")), 3);
    // Five decimals, no decimals and one decimal: none of them has the two decimals of an amount.
    EXPECT_EQ(AmountCount(QStringLiteral("3,14159 1234 12,5")), 0);
    // Thousands split by a space, a dot, a comma or nothing. Each number has to count once, not
    // once for each of its groups.
    EXPECT_EQ(AmountCount(QStringLiteral("1 234,56 1.234,56 1,234.56 1234.56")), 4);
}

TEST(DocumentLineTextTest, MarksCodesAndWholeAmounts)
{
    // Signs, brackets, currency names and percent signs may stand around the number, but a unit
    // such as szt makes the text more than an amount. At least one digit is needed, so symbols
    // alone and empty text are refused.
    const std::pair<QString, bool> amountOnly[] = {{QStringLiteral("(-12,00) PLN"), true}, {QStringLiteral("12,00 szt"), false},
                                                   {QStringLiteral("1 230,00 zł"), true},  {QStringLiteral("23 %"), true},
                                                   {QStringLiteral("Usługa 1"), false},    {QString(), false},
                                                   {QStringLiteral("$ € -"), false}};
    for (const auto& [text, expected] : amountOnly)
        EXPECT_EQ(IsAmountOnlyText(text), expected) << text.toStdString();

    // The code's name has to be a whole word, which keeps out Kodak and CNC, and a digit has to
    // follow, which keeps out GTIN: x. Case and leading spaces do not matter.
    const std::pair<const char*, bool> codes[] = {{"Kod CN: 8471", true}, {"Kodak 1", false}, {"EAN 590123", true},
                                                  {" hs.8471", true},     {"CNC 1", false},   {"GTIN: x", false}};
    for (const auto& [text, expected] : codes)
        EXPECT_EQ(IsGoodsCodeLine(QLatin1String(text)), expected) << text;

    // Premiums may be whole numbers, which TryParseLineAmount refuses. In return the entire text
    // has to be the amount, so OC 50,00 fails, and zero is no premium. 1,234 is refused because
    // three digits after a comma are not decimals.
    const std::pair<QString, std::optional<Currency>> premiums[] = {
        {QStringLiteral("2 000"), TextAmount("2000")},      {QStringLiteral("0,00"), std::nullopt},
        {QStringLiteral("1 234 zł"), TextAmount("1234")},   {QStringLiteral("99,90 PLN."), TextAmount("99.9")},
        {QStringLiteral("1,234"), std::nullopt},        {QStringLiteral("2 000,5"), std::nullopt},
        {QStringLiteral(" 1.250,00 "), TextAmount("1250")}, {QStringLiteral("OC 50,00"), std::nullopt}};
    for (const auto& [text, amount] : premiums)
        EXPECT_EQ(PremiumAmount(text), amount) << text.toStdString();

    for (const QString& mark : {QStringLiteral(" x "), QStringLiteral("[X]"), QStringLiteral("\u2611"), QStringLiteral("\u2714")})
        EXPECT_TRUE(IsCheckMark(mark)) << mark.toStdString();
    for (const QString& other : {QStringLiteral("xx"), QStringLiteral("[ ]"), QString()})
        EXPECT_FALSE(IsCheckMark(other)) << other.toStdString();

    // 90 pixels over 4 characters is 22.5, which comes out as 22. The empty word of no width still
    // gives 1, so the result can be used as a divisor.
    EXPECT_EQ(CharWidth(TDocumentLayoutWord{1, QStringLiteral("abcd"), TOcrRect{0, 0, 90, 10}}), 22);
    EXPECT_EQ(CharWidth(TDocumentLayoutWord{1, QString(), TOcrRect{5, 0, 5, 10}}), 1);
    EXPECT_TRUE(HasLetter(QStringLiteral("ł1")));
    EXPECT_FALSE(HasLetter(QStringLiteral("12,00 %")));
}

// The two functions disagree on the same tie: 2.345 becomes 2.34 in CurrencyRound2 and 2.35 in
// RoundAmount2. Swapping one for the other would shift amounts by a hundredth. CurrencyRound2 is
// given doubles, which cannot hold 2.345 exactly, yet its ties have to be settled as if they were
// decimals.
TEST(DocumentLineTextTest, RecognitionRoundsHalvesToEvenAndTheWindowAwayFromZero)
{
    EXPECT_EQ(CurrencyRound2(2.345), TextAmount("2.34"));
    EXPECT_EQ(CurrencyRound2(2.355), TextAmount("2.36"));
    EXPECT_EQ(CurrencyRound2(-2.345), TextAmount("-2.34"));
    EXPECT_EQ(RoundAmount2(Currency::FromString("2.345")), TextAmount("2.35"));
    EXPECT_EQ(RoundAmount2(Currency::FromString("-2.345")), TextAmount("-2.35"));
    // Below the tie, so it goes down. Rounding in two steps would give 2.345 first and then 2.35.
    EXPECT_EQ(RoundAmount2(Currency::FromString("2.3449")), TextAmount("2.34"));
}
