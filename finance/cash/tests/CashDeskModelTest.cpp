/*
 * Checks the cash-desk model: document numbers, validation of desks and documents, amounts,
 * periods, codes and settlement lists. The larger tests are tables whose rows give an input and
 * the expected result. In the validation tables an empty string means valid, and each row alters a
 * fresh valid object, so a row proves its rule only while that starting object passes all the
 * others. Messages are compared word for word, so rewording one in the model, or changing which
 * rule is tested first, can break rows here.
 */
#include "finance/cash/uCashDesk.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Parses decimal text, so an expected amount such as 100.01 never passes through a binary
// floating-point literal.
Currency Money(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// The starting point of the desk and document tables. It has to be valid as it stands, which the
// "proposal" row checks, and its opening day, 1 January 2025, is the limit that the "before
// opening" row falls one day short of.
TCashDesk GoodDesk()
{
    TCashDesk d = TCashDesk::NewDesk(1, EncodeDate(2025, 1, 1));
    d.Id = 7;
    return d;
}

TEST(CashDeskModelTest, NumbersRenderFromTheirPatterns)
{
    const TDateTime march5 = EncodeDate(2025, 3, 5);
    // Markers are recognised in either letter case, while the text around them keeps its own:
    // "kp/{symbol}" with the symbol "kg" gives "kp/KG". The month is padded to two digits, the
    // number 12 is written plainly and outer spaces are dropped. An unknown marker such as {ROK}
    // stays in the result, because refusing it is left to ValidateCashNumberPattern.
    struct Case {
        const char* Pattern;
        const char* Expected;
    } cases[] = {
        {"KP/{SYMBOL}/{NR}/{RRRR}", "KP/KG/12/2025"},
        {"{RR}{MM}-{NR}", "2503-12"},
        {"kp/{symbol}/{nr}/{rrrr}", "kp/KG/12/2025"},
        {"  KW/{NR}/{MM}/{RR}  ", "KW/12/03/25"},
        {"X/{NR}/{RRRR}/{ROK}", "X/12/2025/{ROK}"},
    };
    // The streamed pattern names the failing row in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(RenderCashNumber(QString::fromLatin1(c.Pattern), QStringLiteral("kg"), march5, 12), QString::fromLatin1(c.Expected)) << c.Pattern;
}

TEST(CashDeskModelTest, PatternChecksGiveTheFirstFailure)
{
    // Either {RRRR} or {RR} satisfies the year rule, and {MM} is demanded only for monthly
    // numbering. The last two length rows differ by one underscore: the shorter pattern is within
    // 60 characters and fails on the number it gives, while the longer one is stopped by the
    // pattern limit first, although its number would be over 40 too.
    struct Case {
        const char* Pattern;
        TCashNumberingPeriod Period;
        QString Expected;
    } cases[] = {
        {"kp/{symbol}/{nr}/{rrrr}", cnpYear, QString()},
        {"", cnpYear, QStringLiteral("podaj wzorzec numeru (np. KP/{SYMBOL}/{NR}/{RRRR}).")},
        {"KP/{NR}", cnpYear, QStringLiteral("brak roku {RRRR} albo {RR} - numeracja zaczyna się od nowa w każdym roku.")},
        {"KP/{RRRR}", cnpYear, QStringLiteral("brak numeru kolejnego {NR}.")},
        {"KP/{NR}/{RRRR}", cnpMonth, QStringLiteral("numeracja miesięczna wymaga miesiąca {MM} we wzorcu.")},
        {"KP/{NR}/{RRRR}/{ROK}", cnpYear,
         QStringLiteral("nieznany znacznik w nawiasach klamrowych (dozwolone: {NR}, {MM}, {RRRR}, {RR}, {SYMBOL}).")},
        // 60 characters pass the length test, the number they give is too long.
        {"{NR}{RRRR}{SYMBOL}{SYMBOL}{SYMBOL}_______________________xx", cnpYear,
         QStringLiteral("numer według wzorca może mieć najwyżej 40 znaków.")},
        {"{NR}{RRRR}_________________________________________________x", cnpYear,
         QStringLiteral("numer według wzorca może mieć najwyżej 40 znaków.")},
        {"{NR}{RRRR}__________________________________________________x", cnpYear, QStringLiteral("wzorzec może mieć najwyżej 60 znaków.")},
        {"{NR}/{SYMBOL}/{RR}", cnpYear, QString()},
    };
    // The ten-character symbol matters to the length rows: three {SYMBOL} markers alone take 30 of
    // the 40 characters a number may have.
    for (const Case& c : cases)
        EXPECT_EQ(ValidateCashNumberPattern(QString::fromLatin1(c.Pattern), c.Period, QStringLiteral("KASA123456")), c.Expected) << c.Pattern;
}

TEST(CashDeskModelTest, DeskValidationNamesTheFirstBrokenRule)
{
    // Limits are tested from both sides: 31 December 2099 and 999999999999.00 pass, the next day
    // and one grosz more do not. An empty currency code counts as PLN, and a zero date means that
    // no day was given. The "KP equals KW" row sets the payment pattern in small letters and still
    // expects a clash with the proposed receipt pattern, so the comparison ignores letter case.
    struct Case {
        const char* What;
        std::function<void(TCashDesk&)> Change;
        QString Expected;
    } cases[] = {
        {"proposal", [](TCashDesk&) {}, QString()},
        {"empty currency is PLN", [](TCashDesk& d) { d.CurrencyCode.clear(); }, QString()},
        {"pln", [](TCashDesk& d) { d.CurrencyCode = QStringLiteral("pln"); }, QString()},
        {"EURO", [](TCashDesk& d) { d.CurrencyCode = QStringLiteral("EURO"); }, QStringLiteral("Kod waluty kasy ma trzy litery (np. PLN, EUR).")},
        {"E1R", [](TCashDesk& d) { d.CurrencyCode = QStringLiteral("E1R"); }, QStringLiteral("Kod waluty kasy ma trzy litery (np. PLN, EUR).")},
        {"name", [](TCashDesk& d) { d.Name = QStringLiteral("  "); }, QStringLiteral("Podaj nazwę kasy.")},
        {"symbol chars", [](TCashDesk& d) { d.Symbol = QStringLiteral("KŁ"); },
         QStringLiteral("Symbol kasy może zawierać tylko litery bez polskich znaków, cyfry, „-” i „_”.")},
        {"monthly KP", [](TCashDesk& d) { d.NumberingPeriod = cnpMonth; d.ReceiptPattern = QStringLiteral("KP/{NR}/{RRRR}"); },
         QStringLiteral("Wzorzec numeru KP: numeracja miesięczna wymaga miesiąca {MM} we wzorcu.")},
        {"monthly report needs no month",
         [](TCashDesk& d) {
             // The "monthly KP" row fails for want of {MM}; with it in both patterns the desk
             // passes, and nothing else in the proposal has to change.
             d.NumberingPeriod = cnpMonth;
             d.ReceiptPattern = QStringLiteral("KP/{NR}/{MM}/{RRRR}");
             d.PaymentPattern = QStringLiteral("KW/{NR}/{MM}/{RRRR}");
         },
         QString()},
        {"KP equals KW", [](TCashDesk& d) { d.PaymentPattern = QStringLiteral("kp/{symbol}/{nr}/{rrrr}"); },
         QStringLiteral("Wzorce numerów KP i KW muszą się różnić (np. KP/... i KW/...).")},
        {"31.12.2099", [](TCashDesk& d) { d.OpeningDate = EncodeDate(2099, 12, 31); }, QString()},
        {"1.1.2100", [](TCashDesk& d) { d.OpeningDate = EncodeDate(2100, 1, 1); }, QStringLiteral("Dzień rozpoczęcia ewidencji kasy jest za późny.")},
        {"no opening day", [](TCashDesk& d) { d.OpeningDate = 0; }, QStringLiteral("Podaj dzień rozpoczęcia ewidencji kasy.")},
        {"largest balance", [](TCashDesk& d) { d.OpeningBalance = Money("999999999999.00"); }, QString()},
        {"too large", [](TCashDesk& d) { d.OpeningBalance = Money("999999999999.01"); }, QStringLiteral("Stan początkowy kasy jest za duży.")},
        {"negative", [](TCashDesk& d) { d.OpeningBalance = Money("-0.01"); }, QStringLiteral("Stan początkowy kasy nie może być ujemny.")},
    };
    for (const Case& c : cases) {
        // A new desk for each row keeps one row's change from leaking into the next.
        TCashDesk d = GoodDesk();
        c.Change(d);
        EXPECT_EQ(d.Validate(), c.Expected) << c.What;
    }
}

TEST(CashDeskModelTest, DocumentValidationFollowsKindCategoryAndSettlements)
{
    const TCashDesk desk = GoodDesk();
    // Builds the invoice number from the id, so id 4 appears in the expected messages as FV/4.
    auto settlement = [](TCashSettlementKind AKind, int AId, const char* AAmount) {
        TCashSettlement s;
        s.Kind = AKind;
        s.InvoiceId = AId;
        s.InvoiceNumber = QStringLiteral("FV/%1").arg(AId);
        s.Amount = Money(AAmount);
        return s;
    };
    // Rows that leave the category alone rely on the one NewDocument sets for the kind; for a
    // payment that is the supplier liability, which accepts purchase invoices only. The "over the
    // amount" row exceeds by the smallest step: 80 + 20.01 = 100.01 against 100.00.
    struct Case {
        const char* What;
        TCashDocumentKind Kind;
        std::function<void(TCashDocument&)> Change;
        QString Expected;
    } cases[] = {
        {"own transfer needs no party", cdkReceipt, [](TCashDocument& d) { d.Category = ccOwnTransfer; d.ContractorName.clear(); }, QString()},
        {"costs on KP", cdkReceipt, [](TCashDocument& d) { d.Category = ccOtherCosts; },
         QStringLiteral("Kategoria „Wydatek bez faktury” nie dotyczy dowodu KP.")},
        {"revenue on KW", cdkPayment, [](TCashDocument& d) { d.Category = ccOtherRevenue; },
         QStringLiteral("Kategoria „Wpływ bez faktury” nie dotyczy dowodu KW.")},
        {"payer of KP", cdkReceipt, [](TCashDocument& d) { d.ContractorName = QStringLiteral(" "); },
         QStringLiteral("Podaj wpłacającego (kontrahenta albo osobę).")},
        {"zero", cdkReceipt, [](TCashDocument& d) { d.Amount = Currency(); },
         QStringLiteral("Podaj kwotę dowodu większą od zera (zwrot - dowód przeciwnego rodzaju: KW dla odbiorcy, KP od dostawcy).")},
        {"before opening", cdkReceipt, [](TCashDocument& d) { d.Date = EncodeDate(2024, 12, 31); },
         QStringLiteral("Data dowodu jest wcześniejsza niż dzień rozpoczęcia ewidencji kasy.")},
        {"currency", cdkReceipt, [](TCashDocument& d) { d.CurrencyCode = QStringLiteral("eur"); },
         QStringLiteral("Waluta dowodu (EUR) musi być walutą kasy (PLN).")},
        {"sale on payable", cdkPayment, [&](TCashDocument& d) { d.Settlements << settlement(cskSale, 1, "10"); },
         QStringLiteral("Kategoria „Zobowiązanie wobec dostawcy” rozlicza tylko: faktura zakupu.")},
        {"twice", cdkPayment,
         [&](TCashDocument& d) { d.Settlements << settlement(cskPurchase, 4, "10") << settlement(cskPurchase, 4, "5"); },
         QStringLiteral("Faktura FV/4 jest rozliczona w dowodzie dwa razy.")},
        {"over the amount", cdkPayment,
         [&](TCashDocument& d) { d.Settlements << settlement(cskPurchase, 4, "80") << settlement(cskPurchase, 5, "20.01"); },
         QStringLiteral("Rozliczenia faktur (100,01 PLN) przekraczają kwotę dowodu (100,00 PLN).")},
        {"settlements of an own transfer", cdkPayment,
         [&](TCashDocument& d) { d.Category = ccOwnTransfer; d.Settlements << settlement(cskPurchase, 4, "1"); },
         QStringLiteral("Kategoria „Bank lub inna kasa” nie rozlicza faktur - usuń rozliczenia albo wybierz kategorię należności lub zobowiązania.")},
    };
    for (const Case& c : cases) {
        TCashDocument d = TCashDocument::NewDocument(desk, c.Kind, EncodeDate(2025, 3, 5));
        // The amount and the party make the new document valid; they are set before Change, so
        // that a row can overwrite them.
        d.Amount = Money("100");
        d.ContractorName = QStringLiteral("Jan Nowak");
        c.Change(d);
        EXPECT_EQ(d.Validate(desk), c.Expected) << c.What;
    }
}

TEST(CashDeskModelTest, AmountsRoundAndPrintToTheGrosz)
{
    // Halves round away from zero on both sides. 1.005 is stored in binary slightly below its
    // written value, so simply multiplying by 100 and rounding would give 1.00 instead of the 1.01
    // expected here.
    EXPECT_EQ(RoundAmount(2.345), Money("2.35"));
    EXPECT_EQ(RoundAmount(-2.345), Money("-2.35"));
    EXPECT_EQ(RoundAmount(1.005), Money("1.01"));
    EXPECT_EQ(FormatCashAmount(Money("1234567.5"), QStringLiteral("PLN")), QStringLiteral("1 234 567,50 PLN"));
    EXPECT_EQ(FormatCashAmount(Money("-1234.5"), QStringLiteral("PLN")), QStringLiteral("-1 234,50 PLN"));
    // Without a currency code no space is left after the amount.
    EXPECT_EQ(FormatCashAmount(Money("0.1"), QString()), QStringLiteral("0,10"));

    // The product is rounded to the grosz: 100.01 * 4.2345 = 423.492345, which gives 423.49.
    TCashDocument euro;
    euro.CurrencyCode = QStringLiteral("EUR");
    euro.Amount = Money("100.01");
    euro.ExchangeRate = 4.2345;
    EXPECT_EQ(euro.AmountPln(), Money("423.49")); // 423.4873...
    // A zero rate gives zero, not the unconverted amount in euro.
    euro.ExchangeRate = 0;
    EXPECT_EQ(euro.AmountPln(), Currency());
}

TEST(CashDeskModelTest, PeriodsAndNumberingKeys)
{
    // February of a leap year ends on the 29th.
    EXPECT_EQ(CashReportPeriodEnd(crpMonth, EncodeDate(2024, 2, 15)), EncodeDate(2024, 2, 29));
    // Weeks run from Monday to Sunday: a Sunday is its own period end, and the Monday after it
    // already belongs to the week ending on the 23rd.
    EXPECT_EQ(CashReportPeriodEnd(crpWeek, EncodeDate(2025, 3, 16)), EncodeDate(2025, 3, 16)); // Sunday
    EXPECT_EQ(CashReportPeriodEnd(crpWeek, EncodeDate(2025, 3, 17)), EncodeDate(2025, 3, 23)); // Monday
    EXPECT_EQ(CashReportPeriodEnd(crpWeek, EncodeDate(2025, 3, 12)), EncodeDate(2025, 3, 16));
    // The time of day is dropped from the period end.
    EXPECT_EQ(CashReportPeriodEnd(crpDay, EncodeDateTime(2025, 3, 12, 15, 0, 0, 0)), EncodeDate(2025, 3, 12));
    // The key is the year times 100 plus the month, with 0 as the month in yearly numbering:
    // 202500 against 202503. A yearly key therefore cannot equal a monthly one.
    EXPECT_EQ(CashNumberingKey(cnpYear, EncodeDate(2025, 7, 9)), 202500);
    EXPECT_EQ(CashNumberingKey(cnpMonth, EncodeDate(2025, 3, 31)), 202503);
}

TEST(CashDeskModelTest, CodesReadBackLenientlyAndCategoriesInOfferOrder)
{
    EXPECT_EQ(CashDocumentKindFromCode(2), cdkPayment);
    // Code 7 falls back to a receipt and, below, code 0 to a monthly report; neither raises an
    // error.
    EXPECT_EQ(CashDocumentKindFromCode(7), cdkReceipt);
    EXPECT_EQ(CashReportPeriodFromCode(0), crpMonth);
    EXPECT_EQ(CashReportPeriodFromCode(2), crpWeek);
    EXPECT_EQ(CashReportStateFromCode(2), crsClosed);
    // Starts at a value that neither call below yields, so both writes can be seen.
    TCashCategory c = ccPartner;
    EXPECT_TRUE(TryCashCategoryFromCode(QStringLiteral(" przelew_wlasny "), c));
    EXPECT_EQ(c, ccOwnTransfer);
    EXPECT_FALSE(TryCashCategoryFromCode(QStringLiteral("INNE"), c));
    // A failed read still overwrites the variable with ccReceivable, so callers cannot count on
    // keeping their earlier value.
    EXPECT_EQ(c, ccReceivable);
    // The comparison includes the order, which is the order in which categories are offered.
    EXPECT_EQ(CashCategoriesFor(cdkPayment),
              (TCashCategories{ccPayable, ccReceivable, ccOwnTransfer, ccEmployee, ccPartner, ccSalaries, ccContracts, ccOtherTaxes, ccOtherCosts}));
    EXPECT_EQ(CashCategoriesFor(cdkReceipt).first(), ccReceivable);
    EXPECT_EQ(CashCategoriesFor(cdkReceipt).last(), ccOtherRevenue);

    TCashDesk euro = GoodDesk();
    euro.Symbol = QStringLiteral("KE");
    euro.Name = QStringLiteral("Kasa walutowa");
    euro.CurrencyCode = QStringLiteral("eur");
    // The currency is shown only for the desk that is not in PLN, and in capitals even when stored
    // as "eur".
    EXPECT_EQ(GoodDesk().DisplayText(), QStringLiteral("KG - Kasa główna"));
    EXPECT_EQ(euro.DisplayText(), QStringLiteral("KE - Kasa walutowa (EUR)"));

    TCashSettlements s;
    TCashSettlement a;
    a.InvoiceNumber = QStringLiteral(" FV/1 ");
    a.Amount = Money("1.5");
    // The second, blank settlement adds nothing to the total and leaves no stray separator in the
    // list of numbers.
    s << a << TCashSettlement{};
    EXPECT_EQ(CashSettlementsTotal(s), Money("1.5"));
    EXPECT_EQ(CashSettlementsInvoiceNumbers(s), QStringLiteral("FV/1"));
    // Two entries allow the indices 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(MessageOf<ERangeError>([&] { DeleteCashSettlement(s, 2); }), QStringLiteral("Indeks 2 poza zakresem tablicy (0..1)."));
}

} // namespace
