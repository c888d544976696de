// Imported texts read as values: the cases as tables.

#include "payroll/import/uPayrollImportValues.h"

#include <gtest/gtest.h>

namespace {

TEST(PayrollImportValuesTest, Dates)
{
    // Eight digits are read as year, month and day; shorter digit runs are day serials counted
    // from 1899-12-30, so 46088 is 2026-03-07. A time of day, as in 46088,75 or T08:00:00, is
    // dropped. The serials 367 (1901-01-01) and 73050 (2099-12-31) pass, their outer neighbours
    // 366 and 73051 do not.
    const struct {
        const char* Text;
        bool Ok;
        TDateTime Date;
    } cases[] = {
        {"2026-03-07", true, EncodeDate(2026, 3, 7)}, {"07.03.2026", true, EncodeDate(2026, 3, 7)}, {"7/3/2026", true, EncodeDate(2026, 3, 7)},
        {"20260307", true, EncodeDate(2026, 3, 7)},   {"2026-03-07T08:00:00", true, EncodeDate(2026, 3, 7)},
        {"2026-03-07 08:00", true, EncodeDate(2026, 3, 7)}, {"46088", true, EncodeDate(2026, 3, 7)}, {"46088,75", true, EncodeDate(2026, 3, 7)},
        {"367", true, EncodeDate(1901, 1, 1)},        {"73050", true, EncodeDate(2099, 12, 31)},
        {"2026-02-30", false, 0}, {"26-03-07", false, 0}, {"1899-12-31", false, 0}, {"366", false, 0}, {"73051", false, 0},
        {"", false, 0},           {"jutro", false, 0},    {"2026-13-01", false, 0}, {"18991231", false, 0},
    };
    for (const auto& c : cases) {
        // -1 is no expected result, so the second check also shows that a refused text sets the
        // date to 0.
        TDateTime d = -1;
        EXPECT_EQ(TPayrollImportValues::TryDate(QString::fromLatin1(c.Text), d), c.Ok) << c.Text;
        EXPECT_EQ(d, c.Date) << c.Text;
    }
}

TEST(PayrollImportValuesTest, AmountsAndNumbers)
{
    // When both marks occur, the later one is the decimal mark: 1.234,56 and 1,234.56 both give
    // 1234.56. A lone comma is decimal too, so 1,234 is a little over one, not a thousand.
    const struct {
        const char* Text;
        bool Ok;
        const char* Amount;
    } amounts[] = {
        {"1 234,56 zł", true, "1234.56"}, {"1.234,56", true, "1234.56"}, {"1,234.56", true, "1234.56"}, {"1,234", true, "1.234"},
        {"-200", true, "-200"},           {"6\u00A0500 PLN", true, "6500"}, {"PLN", false, "0"},        {"", false, "0"},
        {"12a", false, "0"},              {"1.2.3", false, "0"},
    };
    for (const auto& a : amounts) {
        Currency v = Currency::FromInt(99);
        EXPECT_EQ(TPayrollImportValues::TryAmount(QString::fromUtf8(a.Text), v), a.Ok) << a.Text;
        EXPECT_EQ(v, Currency::FromString(QString::fromLatin1(a.Amount))) << a.Text;
    }
    // A fraction passes only when it is zero: 24,0 gives 24, while 24,5 is refused and not
    // rounded. Nine digits pass and ten are refused.
    const struct {
        const char* Text;
        bool Ok;
        int Value;
    } integers[] = {{"24", true, 24}, {"24,5", false, 0}, {"24,0", true, 24}, {"1000000000", false, 0}, {"-999999999", true, -999999999}};
    for (const auto& i : integers) {
        int v = 7;
        EXPECT_EQ(TPayrollImportValues::TryInteger(QString::fromLatin1(i.Text), v), i.Ok) << i.Text;
        EXPECT_EQ(v, i.Value) << i.Text;
    }
    // An empty cell is a valid no here, unlike an empty date or amount. An unknown word gives
    // false as well, so the return value alone tells the two apart.
    const struct {
        const char* Text;
        bool Ok;
        bool Value;
    } yesNo[] = {{"TAK", true, true}, {"Tak", true, true}, {"x", true, true}, {"Fałsz", true, false}, {"", true, false}, {"maybe", false, false}};
    for (const auto& y : yesNo) {
        bool v = true;
        EXPECT_EQ(TPayrollImportValues::TryYesNo(QString::fromUtf8(y.Text), v), y.Ok) << y.Text;
        EXPECT_EQ(v, y.Value) << y.Text;
    }
}

TEST(PayrollImportValuesTest, PartsOfAFullTimePost)
{
    // A written fraction is handed back even when refused: 5/4 fails but still sets 5 and 4.
    // Decimals become a small fraction with room for rounding: 0.333 and 0.3333 both give 1/3,
    // 0.35 gives 7/20. 0,0137 lies near 1/73 and is refused with 0 and 0, while 0.025 passes as
    // 1/40.
    const struct {
        const char* Text;
        bool Ok;
        int Numerator;
        int Denominator;
    } cases[] = {
        {"pełny etat", true, 1, 1}, {"Pełny etat", true, 1, 1}, {"PEŁNY ETAT", true, 1, 1}, {"PELNY ETAT", true, 1, 1}, {"cały", true, 1, 1},
        {"3/4 etatu", true, 3, 4},  {"1/0", false, 1, 0},       {"5/4", false, 5, 4},       {"0,5 etatu", true, 1, 2},  {"0", false, 0, 0},
        {"1,5", false, 0, 0},       {"0,75", true, 3, 4},       {"0.3333", true, 1, 3},     {"0.333", true, 1, 3},      {"0.6667", true, 2, 3},
        {"0.125", true, 1, 8},      {"0.35", true, 7, 20},      {"0.025", true, 1, 40},     {"1", true, 1, 1},          {"", false, 0, 0},
        {"0,0137", false, 0, 0},
    };
    for (const auto& c : cases) {
        int n = -1, d = -1;
        EXPECT_EQ(TPayrollImportValues::TryWorkTime(QString::fromUtf8(c.Text), n, d), c.Ok) << c.Text;
        EXPECT_EQ(n, c.Numerator) << c.Text;
        EXPECT_EQ(d, c.Denominator) << c.Text;
    }
}

TEST(PayrollImportValuesTest, WordsPeriodsNamesAndPostalCodes)
{
    // nieokreślony contains określony, yet the first is indefinite and the second fixed term, so a
    // plain search for the shorter word would mix them up. A refused text gives ekIndefinite,
    // hence the different start value in the loop.
    const struct {
        const char* Text;
        bool Ok;
        TEmploymentKind Kind;
    } kinds[] = {
        {"na okres próbny", true, TEmploymentKind::ekProbation},        {"na czas nieokreślony", true, TEmploymentKind::ekIndefinite},
        {"na czas określony", true, TEmploymentKind::ekFixedTerm},      {"na zastępstwo", true, TEmploymentKind::ekFixedTerm},
        {"na czas wykonania określonej pracy", true, TEmploymentKind::ekFixedTerm}, {"", false, TEmploymentKind::ekIndefinite},
        {"zlecenie", false, TEmploymentKind::ekIndefinite},
    };
    for (const auto& k : kinds) {
        TEmploymentKind v = TEmploymentKind::ekProbation;
        EXPECT_EQ(TPayrollImportValues::TryEmploymentKind(QString::fromUtf8(k.Text), v), k.Ok) << k.Text;
        EXPECT_EQ(v, k.Kind) << k.Text;
    }
    // Each call stands left of && so that pay is compared after it has been set. A null text
    // passes as monthly pay.
    TEmploymentPayKind pay{};
    EXPECT_TRUE(TPayrollImportValues::TryPayKind(QStringLiteral("godzinowe"), pay) && pay == TEmploymentPayKind::epkHourly);
    EXPECT_TRUE(TPayrollImportValues::TryPayKind(QString::fromUtf8("miesięczne"), pay) && pay == TEmploymentPayKind::epkMonthly);
    EXPECT_TRUE(TPayrollImportValues::TryPayKind(QString(), pay) && pay == TEmploymentPayKind::epkMonthly);
    EXPECT_FALSE(TPayrollImportValues::TryPayKind(QStringLiteral("akord"), pay));

    // zawodowe occurs in two levels, so the word beside it decides: średnie gives
    // elSecondaryVocational, zasadnicze gives elVocational. elNone comes back for an empty text
    // and for a refused one, but just the refused one returns false.
    const struct {
        const char* Text;
        bool Ok;
        TEducationLevel Level;
    } schools[] = {
        {"wyższe magisterskie", true, TEducationLevel::elHigher},       {"policealne", true, TEducationLevel::elPostSecondary},
        {"średnie zawodowe", true, TEducationLevel::elSecondaryVocational}, {"technikum", true, TEducationLevel::elSecondaryVocational},
        {"liceum ogólnokształcące", true, TEducationLevel::elSecondaryGeneral}, {"zasadnicze zawodowe", true, TEducationLevel::elVocational},
        {"podstawowe", true, TEducationLevel::elNone},                  {"", true, TEducationLevel::elNone}, {"doktorat", false, TEducationLevel::elNone},
    };
    for (const auto& s : schools) {
        TEducationLevel v = TEducationLevel::elHigher;
        EXPECT_EQ(TPayrollImportValues::TryEducation(QString::fromUtf8(s.Text), v), s.Ok) << s.Text;
        EXPECT_EQ(v, s.Level) << s.Text;
    }
    TBonusPeriod bonus{};
    EXPECT_TRUE(TPayrollImportValues::TryBonusPeriod(QStringLiteral("kwartalna"), bonus) && bonus == TBonusPeriod::bnpQuarterly);
    EXPECT_TRUE(TPayrollImportValues::TryBonusPeriod(QStringLiteral("roczna"), bonus) && bonus == TBonusPeriod::bnpAnnual);
    EXPECT_TRUE(TPayrollImportValues::TryBonusPeriod(QStringLiteral("brak"), bonus) && bonus == TBonusPeriod::bnpNone);
    EXPECT_FALSE(TPayrollImportValues::TryBonusPeriod(QString::fromUtf8("miesięczna"), bonus));

    // Six digits are read in either order, since 202606 cannot start with month 20 and 062026
    // cannot end in month 26. A full date loses its day. A one-digit month passes before the year
    // (6.2026) but not after it (2026-6).
    const struct {
        const char* Text;
        bool Ok;
        int Year;
        int Month;
    } periods[] = {{"2026-06", true, 2026, 6}, {"06/2026", true, 2026, 6}, {"6.2026", true, 2026, 6}, {"202606", true, 2026, 6},
                   {"062026", true, 2026, 6},  {"2026-06-15", true, 2026, 6}, {"2026-6", false, 0, 0}, {"1999-12", false, 0, 0},
                   {"czerwiec 2026", false, 0, 0}};
    for (const auto& p : periods) {
        int y = -1, m = -1;
        EXPECT_EQ(TPayrollImportValues::TryPeriod(QString::fromUtf8(p.Text), y, m), p.Ok) << p.Text;
        EXPECT_EQ(y, p.Year) << p.Text;
        EXPECT_EQ(m, p.Month) << p.Text;
    }

    const struct {
        const char* Text;
        const char* Name;
    } names[] = {{"LIPA-KORAB", "Lipa-Korab"}, {"UL. JANA PAWŁA II", "Ul. Jana Pawła II"}, {"Lipa-korab", "Lipa-korab"},
                 {"MIX", "MIX"},               {"LI", "LI"},                               {"ŻÓŁKIEWSKA I", "Żółkiewska I"},
                 {" 12/3 ", "12/3"}};
    for (const auto& n : names)
        EXPECT_EQ(TPayrollImportValues::NameCase(QString::fromUtf8(n.Text)), QString::fromUtf8(n.Name)) << n.Text;
    EXPECT_FALSE(TPayrollImportValues::IsRomanNumeral(QString()));
    EXPECT_FALSE(TPayrollImportValues::IsRomanNumeral(QStringLiteral("iv")));
    // Five digits get a hyphen after the second, an inner space dropped first. Four digits are
    // trimmed and otherwise returned as they are.
    EXPECT_EQ(TPayrollImportValues::PostalCode(QStringLiteral("31147")), QStringLiteral("31-147"));
    EXPECT_EQ(TPayrollImportValues::PostalCode(QStringLiteral("31 147")), QStringLiteral("31-147"));
    EXPECT_EQ(TPayrollImportValues::PostalCode(QStringLiteral(" 3114 ")), QStringLiteral("3114"));
}

} // namespace
