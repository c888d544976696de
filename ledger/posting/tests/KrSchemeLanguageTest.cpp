/*
 * Checks the small language used in schemes: amount expressions, conditions built on top of them,
 * and account patterns. Most tests are tables that pair an input with its result or its complete
 * Polish message. No database is involved: names in an expression or condition are resolved
 * through look-up functions, which TLangContext supplies from two maps. The same texts are put
 * through validation, which returns a message, and through evaluation, which raises EKrError,
 * because the two do not report the same faults in every case.
 */
#include "ledger/posting/uKrSchemes.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>
#include <QMap>

namespace {

Currency LangAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Amounts and texts of a context, as the engine would pass them.
struct TLangContext {
    // A name missing here reads as a default Currency, that is 0, so an amount look-up cannot tell
    // an unknown name from a zero. The text look-up below can.
    QMap<QString, Currency> Values;
    QMap<QString, QString> Texts;

    TKrValueLookup ValueLookup() const
    {
        // The function keeps a pointer to this context, so the context has to stay alive as long
        // as the look-up is used.
        return [this](const QString& AName) { return Values.value(AName); };
    }
    TKrTextLookup TextLookup() const
    {
        // False means that the name is not a known text, and AText is then left untouched.
        // Conditions need this difference, because a known text takes precedence over an amount of
        // the same name.
        return [this](const QString& AName, QString& AText) {
            if (!Texts.contains(AName))
                return false;
            AText = Texts.value(AName);
            return true;
        };
    }
    bool Holds(const QString& ACondition) const { return ConditionHolds(ACondition, TextLookup(), ValueLookup()); }
};

// For expressions expected to fail: hands back the message of the EKrError that evaluation raises.
QString LangEvaluationError(const QString& AText, const TKrValueLookup& ALookup)
{
    return MessageOf<EKrError>([&] { EvaluateAmountExpression(AText, ALookup); });
}

} // namespace

TEST(KrAmountExpressions, ComputeExactlyWithPrecedenceAndHalfEvenRounding)
{
    // The keys are in capitals although some expressions below write the names in small letters.
    // The parser has to ask for upper-case names, or "brutto - Vat" would give 0 instead of 123 -
    // 23 = 100.
    TLangContext ctx;
    ctx.Values = {{QStringLiteral("BRUTTO"), LangAmount("123")}, {QStringLiteral("VAT"), LangAmount("23")},
                  {QStringLiteral("NETTO"), LangAmount("100.01")}};
    // Operators of equal rank group from the left, so 10-2-3 is 5 and not 11. A sign may follow an
    // operator or another sign. Results keep four decimals: 0.00015 lies halfway between 0.0001
    // and 0.0002 and goes to the even 0.0002, while 0.00005 goes to 0. Comma and point both
    // separate decimals, and the typographic minus and the en dash both subtract.
    const std::pair<const char*, const char*> cases[] = {
        {"2+3*4", "14"},
        {"(2+3)*4", "20"},
        {"2*-3", "-6"},
        {"-2*3", "-6"},
        {"--5", "5"},
        {"10-2-3", "5"},
        {"10/4", "2.5"},
        {"1/3", "0.3333"},
        {"2/3", "0.6667"},
        {"1/20000", "0"},          // 0.00005: a tie, to even
        {"3/20000", "0.0002"},     // 0.00015: a tie, to even
        {"0.00005*1", "0"},        // more than four decimals round to even as well
        {"1,5 + 1.5", "3"},
        {"NETTO*0,5", "50.005"},   // rounding to the grosz is the engine's, not the expression's
        {"brutto - Vat", "100"},
        {"BRUTTO \u2212 VAT", "100"},
        {"BRUTTO \u2013 VAT", "100"},
        {" ( NETTO )\t*\n2 ", "200.02"},
        {"NIEZNANA + 1", "1"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(EvaluateAmountExpression(QString::fromUtf8(text), ctx.ValueLookup()), LangAmount(expected)) << text;
    // Without a look-up every name is 0.
    EXPECT_EQ(EvaluateAmountExpression(QStringLiteral("NETTO + 7"), {}), LangAmount("7"));
}

// Every message ends with the expression as the parser sees it: trimmed, so blanks alone are
// quoted as an empty text, and with a typographic minus turned into a plain one. Inside a quoted
// number the comma has become a point, while the expression keeps its comma.
TEST(KrAmountExpressions, FaultsNameTheFaultAndTheExpression)
{
    // The two overflow rows take different paths. 900000000000000 is accepted as a number and its
    // product is out of range; the literal of twenty nines does not fit by itself and is reported
    // as an incorrect number.
    const std::pair<const char*, const char*> cases[] = {
        {"1 2", "Nieoczekiwany znak „2” (wyrażenie „1 2”)."},
        {"(1+2", "Brak nawiasu zamykającego (wyrażenie „(1+2”)."},
        {"1+", "Niepełne wyrażenie (wyrażenie „1+”)."},
        {"1,2,3", "Niepoprawna liczba „1.2.3” (wyrażenie „1,2,3”)."},
        {"1.000,50", "Niepoprawna liczba „1.000.50” (wyrażenie „1.000,50”)."},
        {"  ", "Podaj wyrażenie kwoty (wyrażenie „”)."},
        {"NETTO # 2", "Nieoczekiwany znak „#” (wyrażenie „NETTO # 2”)."},
        {"2 \u2212 ", "Niepełne wyrażenie (wyrażenie „2 -”)."},
        {"NETTO)", "Nieoczekiwany znak „)” (wyrażenie „NETTO)”)."},
        {"900000000000000*900000000000000", "Przekroczenie zakresu kwoty (wyrażenie „900000000000000*900000000000000”)."},
        {"99999999999999999999", "Niepoprawna liczba „99999999999999999999” (wyrażenie „99999999999999999999”)."},
    };
    for (const auto& [text, message] : cases) {
        const QString expression = QString::fromUtf8(text);
        // Validation and evaluation must agree on these faults. The empty look-up is enough,
        // because none of them depends on the value of a name.
        EXPECT_EQ(ValidateAmountExpression(expression), QString::fromUtf8(message)) << text;
        EXPECT_EQ(LangEvaluationError(expression, {}), QString::fromUtf8(message)) << text;
    }
}

TEST(KrAmountExpressions, DivisionByZeroFailsOnlyWhenEvaluated)
{
    // Validation does not know what VAT will be, so it lets the division through. In the
    // evaluation below VAT is missing from the values, reads as 0 and raises the error.
    EXPECT_EQ(ValidateAmountExpression(QStringLiteral("NETTO/VAT")), QString());
    TLangContext ctx;
    ctx.Values = {{QStringLiteral("NETTO"), LangAmount("100")}};
    EXPECT_EQ(LangEvaluationError(QStringLiteral("NETTO/VAT"), ctx.ValueLookup()),
              QStringLiteral("Dzielenie przez zero (wyrażenie „NETTO/VAT”)."));
    // Even a constant zero divisor passes validation, so a text that validates can still fail when
    // it is evaluated.
    EXPECT_EQ(ValidateAmountExpression(QStringLiteral("1/0")), QString());
}

TEST(KrAmountExpressions, NamesAreCollectedUpperCasedInOrderOfFirstUse)
{
    QStringList asked;
    // The look-up notes each question it gets and answers 0, which is enough because the result of
    // the sum is not checked.
    TExpressionParser parser(QStringLiteral("netto + Vat_Nieodliczony - NETTO + _x1"), [&](const QString& AName) {
        asked << AName;
        return Currency();
    }, true);
    parser.Run();
    // Names lists NETTO once, whereas the look-up is asked for it at both places where it occurs.
    // An underscore may start a name.
    EXPECT_EQ(parser.Names(), QStringList({QStringLiteral("NETTO"), QStringLiteral("VAT_NIEODLICZONY"), QStringLiteral("_X1")}));
    EXPECT_EQ(asked, QStringList({QStringLiteral("NETTO"), QStringLiteral("VAT_NIEODLICZONY"), QStringLiteral("NETTO"),
                                  QStringLiteral("_X1")}));
}

TEST(KrAmountExpressions, DeepNestingIsRefusedInsteadOfExhaustingTheStack)
{
    // With a recursive parser every open bracket costs stack space, so 100000 of them would crash
    // the process instead of failing the test. The parser has to give up at a limit of its own.
    const QString deep = QString(100000, u'(') + u'1' + QString(100000, u')');
    EXPECT_TRUE(ValidateAmountExpression(deep).startsWith(QStringLiteral("Za dużo zagnieżdżonych nawiasów i znaków")));
    // A run of signs nests just as brackets do and falls under the limit too, while fifty brackets
    // are still accepted.
    EXPECT_FALSE(ValidateAmountExpression(QString(100000, u'-') + u'1').isEmpty());
    EXPECT_EQ(ValidateAmountExpression(QString(50, u'(') + u'1' + QString(50, u')')), QString());
}

TEST(KrConditions, EvaluateTextsAndNumbersAsTheContextOffers)
{
    // Texts and Values are kept apart because the same name may be in either or in both, and the
    // result depends on which one answers.
    struct Case {
        const char* Condition;
        QMap<QString, QString> Texts;
        QMap<QString, Currency> Values;
        bool Holds;
    };
    const QString rodzaj = QStringLiteral("RODZAJ");
    const QString vat = QStringLiteral("VAT");
    const Case cases[] = {
        {"RODZAJ = FV, KOR", {{rodzaj, QStringLiteral("kor")}}, {}, true},
        {"RODZAJ = FV, KOR", {{rodzaj, QStringLiteral("FA")}}, {}, false},
        {"RODZAJ <> FV", {}, {}, true},  // not a known text: compared with an empty text
        {"RODZAJ <> FV", {{rodzaj, QStringLiteral(" fv ")}}, {}, false},
        {"RODZAJ = ", {}, {}, true},
        {"VAT = 0", {}, {{vat, LangAmount("0")}}, true},
        {"VAT = 0", {}, {{vat, LangAmount("23")}}, false},
        {"VAT = 0, 23", {}, {{vat, LangAmount("23")}}, true},
        {"VAT <> 0, 23", {}, {{vat, LangAmount("8")}}, true},
        {"VAT = 0", {{vat, QStringLiteral("zw")}}, {{vat, LangAmount("0")}}, false}, // a known text wins
        {"VAT > 10", {{vat, QStringLiteral("23")}}, {}, true},                          // a text that is a number
        {"VAT > 10", {{vat, QStringLiteral("zw")}}, {}, false},
        {"NETTO+VAT >= 123", {}, {{QStringLiteral("NETTO"), LangAmount("100")}, {vat, LangAmount("23")}}, true},
        {"BRUTTO < \u22125", {}, {{QStringLiteral("BRUTTO"), LangAmount("-6")}}, true},
        {"A > 1 I B > 2 LUB C > 3", {}, {{QStringLiteral("C"), LangAmount("4")}}, true},
        {"A > 1 I B > 2 LUB C > 3", {}, {{QStringLiteral("A"), LangAmount("2")}}, false},
        {"A > 1 i B > 2 lub C > 3", {}, {{QStringLiteral("A"), LangAmount("2")}, {QStringLiteral("B"), LangAmount("3")}}, true},
        {"A > 1; B > 2", {}, {{QStringLiteral("A"), LangAmount("2")}}, false},
        {"A != 1", {}, {{QStringLiteral("A"), LangAmount("2")}}, true},
        {"A=1 LUB X", {}, {{QStringLiteral("A"), LangAmount("1")}}, true}, // X is never reached
        {"", {}, {}, true},
    };
    for (const Case& c : cases) {
        // A new context for each row, so that no text or amount carries over from the row before.
        TLangContext ctx;
        ctx.Texts = c.Texts;
        ctx.Values = c.Values;
        EXPECT_EQ(ctx.Holds(QString::fromUtf8(c.Condition)), c.Holds) << c.Condition;
    }
}

// Validation looks at every alternative, unlike evaluation, which stops as soon as the result is
// settled.
TEST(KrConditions, ValidationReportsTheFirstMalformedTerm)
{
    const char* const empty = "Pusty warunek (dwa separatory obok siebie albo separator na końcu).";
    const std::pair<const char*, const char*> cases[] = {
        {"A = 1;;B = 2", empty},
        {"A=1 LUB ", empty},          // an alternative without any term
        {"A=1 LUB  LUB B=2", empty},  // two separators in a row
        {"A=1;", empty},
        {"A=1 I ", empty},
        {"X", "Warunek „X” nie ma operatora porównania (=, <>, >, <, >=, <=)."},
        {"= 5", "Warunek „= 5” nie ma nazwy przed operatorem."},
        {"NETTO > abc", "Warunek „NETTO > abc”: po operatorze > podaj liczbę."},
        {"NETTO <= ", "Warunek „NETTO <=”: po operatorze <= podaj liczbę."},
        {"NETTO+ > 1", "Warunek „NETTO+ > 1”: Niepełne wyrażenie (wyrażenie „NETTO+”)."},
        {"A=1 LUB B>2,5,1", "Warunek „B>2,5,1”: po operatorze > podaj liczbę."},
        {"B>2,5", ""}, // one value after an ordering operator: the comma is a decimal comma
        {"  ", ""},
        {"A>=1", ""},
        {"KRAJ<>PL,DE; KRAJ<>", ""},
        {"A=1 LUB", ""}, // no separator: the value is "1 LUB"
    };
    for (const auto& [condition, message] : cases)
        EXPECT_EQ(ValidateCondition(QString::fromUtf8(condition)), QString::fromUtf8(message)) << condition;
}

TEST(KrConditions, TermsParseTheLeftmostLongestOperator)
{
    // At the leftmost place where an operator starts, the longest one wins, so "A>=1" is not read
    // as > with the value "=1". In "A => 1" the equals sign comes first and => is no operator,
    // which leaves "> 1" as the value. The spelling != is stored as <>. A trailing comma adds an
    // empty value, and after <= the text "2,5" stays whole.
    const std::tuple<const char*, const char*, const char*, QStringList> cases[] = {
        {"A>=1", "A", ">=", {QStringLiteral("1")}},
        {"a <= 2,5", "A", "<=", {QStringLiteral("2,5")}},
        {"A != x, y ,", "A", "<>", {QStringLiteral("x"), QStringLiteral("y"), QString()}},
        {"A<>", "A", "<>", {QString()}},
        {"NETTO - VAT = 1", "NETTO - VAT", "=", {QStringLiteral("1")}},
        {"A => 1", "A", "=", {QStringLiteral("> 1")}},
    };
    for (const auto& [text, left, op, values] : cases) {
        TConditionTerm term;
        EXPECT_EQ(ParseConditionTerm(QString::fromUtf8(text), term), QString()) << text;
        EXPECT_EQ(term.Left, QString::fromUtf8(left)) << text;
        EXPECT_EQ(term.Op, QString::fromUtf8(op)) << text;
        EXPECT_EQ(term.Values, values) << text;
    }
    // The word is found regardless of case. The parts are not trimmed: the separator takes one
    // blank on each side, and the second blank before c stays.
    EXPECT_EQ(SplitByWord(QStringLiteral("a LUB b lub  c"), QStringLiteral(" LUB ")),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" c")}));
    // The outer list holds the alternatives and the inner ones the terms that must hold together.
    EXPECT_EQ(SplitCondition(QStringLiteral("A=1;B=2 I C=3 LUB D=4")),
              QList<QStringList>({{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=3")},
                                  {QStringLiteral("D=4")}}));
    // Decides what counts as a plain name: letters, Polish ones included, digits except at the
    // start, and underscores. NETTO+VAT fails because it is an expression.
    EXPECT_TRUE(IsConditionName(QStringLiteral("VAT_23")));
    EXPECT_TRUE(IsConditionName(QStringLiteral("KWOTA_ŁĄCZNA")));
    EXPECT_FALSE(IsConditionName(QStringLiteral("1VAT")));
    EXPECT_FALSE(IsConditionName(QStringLiteral("NETTO+VAT")));
    Currency n;
    EXPECT_TRUE(TryParseConditionNumber(QStringLiteral(" -2,5 "), n));
    EXPECT_EQ(n, LangAmount("-2.5"));
    // A blank inside the number is refused, so thousands cannot be grouped.
    EXPECT_FALSE(TryParseConditionNumber(QStringLiteral("1 000"), n));
    // Length alone is no reason to refuse a number. Sixty zeros before the 9 round to 0, and fifty
    // leading zeros do not count: 12.00005 is a tie and goes to the even 12.0000. Forty ones are
    // truly too large and fail.
    EXPECT_TRUE(TryParseConditionNumber(QStringLiteral("0.") + QString(60, u'0') + QStringLiteral("9"), n));
    EXPECT_EQ(n, Currency());
    EXPECT_TRUE(TryParseConditionNumber(QString(50, u'0') + QStringLiteral("12.00005"), n));
    EXPECT_EQ(n, LangAmount("12"));
    EXPECT_FALSE(TryParseConditionNumber(QString(40, u'1'), n));
    EXPECT_FALSE(TryParseConditionNumber(QString(), n));
}

TEST(KrConditions, HoldingRaisesForMalformedTermsItReachesAndForExpressionFaults)
{
    TLangContext ctx;
    ctx.Values = {{QStringLiteral("A"), LangAmount("2")}, {QStringLiteral("NETTO"), LangAmount("10")}};
    // Each fault lies where evaluation has to go. A is 2, so "A=1" fails and the empty alternative
    // is tried, and "A=2" holds and leads on to X. VAT is missing, hence 0, and the division
    // raises its error.
    const std::pair<const char*, const char*> cases[] = {
        {"A=1 LUB ", "Pusty warunek (dwa separatory obok siebie albo separator na końcu)."},
        {"A=1 LUB  LUB A=2", "Pusty warunek (dwa separatory obok siebie albo separator na końcu)."},
        {"A=2 I X", "Warunek „X” nie ma operatora porównania (=, <>, >, <, >=, <=)."},
        {"NETTO/VAT > 1", "Dzielenie przez zero (wyrażenie „NETTO/VAT”)."},
    };
    for (const auto& [condition, message] : cases) {
        try {
            ctx.Holds(QString::fromUtf8(condition));
            // Reached when nothing was raised, whatever result Holds gave. Without this line a
            // condition that wrongly passes would go unnoticed.
            ADD_FAILURE() << condition;
        } catch (const EKrError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(message)) << condition;
        }
    }
}

TEST(KrAccountPatterns, ValidationOfPositionsAndCategoryAccounts)
{
    const QString help = AccountPatternHelp();
    // Variants tells whether the bar may be used: true for the pattern of a scheme position, false
    // for the account of a category.
    struct Case {
        const char* Pattern;
        bool Variants;
        QString Message;
    };
    // Blanks around the hyphen and small letters in a marker are accepted, but the hyphen itself
    // is required: "201{KONTRAHENT}" is malformed. A pattern may go five levels below the
    // synthetic account, the marker being one of them, so 1-2-3-4 and a marker fit and one more
    // number does not. The last row has the letter O in place of a zero. The help text is appended
    // for unknown and malformed markers.
    const Case cases[] = {
        {"201-{KONTRAHENT}", true, {}},
        {"201 - {kontrahent}", false, {}},
        {"{KONTO_POZYCJI}", true, {}},
        {"{KONTO_POZYCJI}|{KONTO_KATEGORII}|409", true, {}},
        {"{KONTO_KATEGORII}-{POJAZD}", true, {}},
        {"{KONTO_KATEGORII}-01", true, {}},
        {"100-{KASA}|100", true, {}},
        {"234-{PRACOWNIK}", false, {}},
        {"201-{KONTRAHENT}|202", false, QStringLiteral("Numer konta kategorii nie może mieć wariantów „|”.")},
        {"  ", true, QStringLiteral("Podaj wzór konta.")},
        {"201||202", true, QStringLiteral("Pusty wariant we wzorze konta (dwa znaki „|” obok siebie albo „|” na końcu).")},
        {"201|", true, QStringLiteral("Pusty wariant we wzorze konta (dwa znaki „|” obok siebie albo „|” na końcu).")},
        {"402-{KONTO_POZYCJI}", true, QStringLiteral("Znacznik {KONTO_POZYCJI} musi być na początku wariantu wzoru konta.")},
        {"{KONTO_KATEGORII}-{KONTO_POZYCJI}", true,
         QStringLiteral("Znacznik {KONTO_POZYCJI} musi być na początku wariantu wzoru konta.")},
        {"201-{KLIENT}", true, QStringLiteral("Nieznany znacznik {KLIENT} we wzorze konta. ") + help},
        {"20A-{KONTRAHENT}", true,
         QStringLiteral("Wzór konta „20A-{KONTRAHENT}”: Konto syntetyczne (pierwszy segment numeru) może zawierać tylko cyfry.")},
        {"201-1-2-3-4-{KONTRAHENT}", true, {}},
        {"201-1-2-3-4-5-{KONTRAHENT}", true, QStringLiteral("Wzór konta „201-1-2-3-4-5-{KONTRAHENT}” ma za dużo poziomów analityki.")},
        {"201-{KONTRAHENT", true, QStringLiteral("Niepoprawny znacznik we wzorze konta „201-{KONTRAHENT”. ") + help},
        {"201{KONTRAHENT}", true, QStringLiteral("Niepoprawny znacznik we wzorze konta „201{KONTRAHENT}”. ") + help},
        {"2O1", true, QStringLiteral("Wzór konta „2O1”: Konto syntetyczne (pierwszy segment numeru) może zawierać tylko cyfry.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateAccountPattern(QString::fromUtf8(c.Pattern), c.Variants), c.Message) << c.Pattern;
    // Pins the help to the list of supported markers, so adding a marker means changing this text
    // as well.
    EXPECT_EQ(help, QStringLiteral("Wzór konta: numer (np. 402), numer z analityką ze słownika (np. 201-{KONTRAHENT}; "
                                   "znaczniki: {KONTRAHENT}, {PRACOWNIK}, {RACHUNEK}, {KASA}, {SRODEK_TRWALY}, {URZAD}, "
                                   "{PROJEKT}, {POJAZD}, {WALUTA}), {KONTO_KATEGORII} - konto kategorii pozycji, "
                                   "{KONTO_POZYCJI} - konto wskazane w pozycji dokumentu; warianty rozdzielone „|” - "
                                   "pierwszy, który da się ustalić."));
}

TEST(KrAccountPatterns, SplittingNormalisesAndFindsTheDictionaryMarker)
{
    // Output parameters, filled with the part before the last hyphen and the marker name without
    // its braces.
    QString base, marker;
    EXPECT_TRUE(SplitDictionaryPattern(QStringLiteral("201 - {kontrahent}"), base, marker));
    EXPECT_EQ(base, QStringLiteral("201"));
    EXPECT_EQ(marker, QStringLiteral("KONTRAHENT"));
    EXPECT_TRUE(SplitDictionaryPattern(QStringLiteral("{KONTO_KATEGORII}-{POJAZD}"), base, marker));
    EXPECT_EQ(base, QStringLiteral("{KONTO_KATEGORII}"));
    EXPECT_EQ(marker, QStringLiteral("POJAZD"));
    // Refused in turn for having no marker, no base before the hyphen, text after the marker, and
    // no hyphen in front of it.
    for (const char* plain : {"201", "-{KASA}", "201-{KASA}x", "201{KASA}"})
        EXPECT_FALSE(SplitDictionaryPattern(QString::fromLatin1(plain), base, marker)) << plain;
    // The bar at the end yields an empty variant instead of being dropped, which is what lets
    // validation report it.
    EXPECT_EQ(AccountPatternVariants(QStringLiteral(" {konto_pozycji} | 409 |")),
              QStringList({QStringLiteral("{KONTO_POZYCJI}"), QStringLiteral("409"), QString()}));
    // One variant with a line account marker is enough, wherever it stands in the pattern.
    EXPECT_TRUE(PatternUsesLineAccount(QStringLiteral("402|{konto_kategorii}")));
    EXPECT_FALSE(PatternUsesLineAccount(QStringLiteral("402-{KONTRAHENT}")));
    // Inside the braces the plain letters a to z are raised and Polish ones stay as they are, so w
    // changes but ż, ó and ł do not.
    EXPECT_EQ(NormalizeAccountPattern(QStringLiteral(" 201 - {żółw} ")), QStringLiteral("201-{żółW}"));
}
