/*
 * Tests the rules that decide from when a company must record sales on a fiscal cash register. The
 * checks climb from codes and single sales, through yearly limits and turnover, to the summary of
 * a year and the Polish texts built from it. Small Ob helpers build the money, dates, sales and
 * settings, and ObSummary feeds them to the summary builder. Expected amounts and dates are
 * written out by hand, so a changed rule shows up as a differing number. Each test builds its own
 * data, so their order does not matter.
 */
#include "fiscal/uFiscalObligation.h"

#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

namespace {

// Amounts are passed as text so that values such as 10000.01 reach Currency without a detour
// through floating point.
Currency ObZl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// Needed for literals with Polish letters or the section sign, which fromLatin1 would garble.
QString ObU(const char* AText)
{
    return QString::fromUtf8(AText);
}

TDateTime ObD(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// Number, buyer name and source are the same for all sales built here, so a test varies just the
// date, amount, buyer kind and payment. Unless told otherwise the sale is a cash sale to a private
// person, the case that counts towards the limit and needs the register.
TFiscalObligationSale ObSale(TDateTime ADate, const char* ANet, TFiscalBuyerKind AKind = TFiscalBuyerKind::fbkPrivate,
                           TFiscalPaymentKind APayment = TFiscalPaymentKind::fpkCash)
{
    return MakeFiscalObligationSale(TFiscalSaleSource::fssInvoice, 1, ADate, QStringLiteral("FV/1"),
                                    QStringLiteral("Jan"), AKind, ObZl(ANet), APayment);
}

const Currency ObLimit = Currency::FromInt(20000);

// Starts from the bare structure and not from DefaultFiscalObligationSettings, so the tests that
// use it do not depend on the defaults for bank payments and cards.
TFiscalObligationSettings ObPlain()
{
    TFiscalObligationSettings settings;
    settings.CompanyId = 1;
    return settings;
}

TEST(FiscalObligationCodes, ListsInOrder)
{
    EXPECT_EQ(FiscalActivityCode(TFiscalActivity::fa1a), QStringLiteral("1a"));
    EXPECT_EQ(FiscalActivityCode(TFiscalActivity::fa1w), QStringLiteral("1w"));
    EXPECT_EQ(FiscalActivityCode(TFiscalActivity::fa2a), QStringLiteral("2a"));
    EXPECT_EQ(FiscalActivityCode(TFiscalActivity::fa2o), QStringLiteral("2o"));
    // Ties the count to the last enumerator, so the loop below reaches all activities. An activity
    // appended after fa2o fails here until the count and this line are updated.
    EXPECT_EQ(static_cast<int>(TFiscalActivity::fa2o) + 1, FiscalActivityCount);
    for (int i = 0; i < FiscalActivityCount; ++i) {
        TFiscalActivity found{};
        const auto activity = static_cast<TFiscalActivity>(i);
        // The code is padded with spaces and put in upper case, so the parser has to trim and
        // ignore case to find the activity again.
        ASSERT_TRUE(TryFiscalActivityOfCode(QStringLiteral(" %1 ").arg(FiscalActivityCode(activity).toUpper()), found));
        EXPECT_EQ(found, activity);
    }
    // Starts at the last activity so that fa1a afterwards proves that a failed lookup resets the
    // output and does not leave it untouched.
    TFiscalActivity none = TFiscalActivity::fa2o;
    EXPECT_FALSE(TryFiscalActivityOfCode(QStringLiteral("1v"), none));
    EXPECT_EQ(none, TFiscalActivity::fa1a);
    EXPECT_EQ(FiscalActivityText(TFiscalActivity::fa2j),
              ObU("§ 4 ust. 1 pkt 2 lit. j - usługi fryzjerskie, kosmetyczne i kosmetologiczne"));

    EXPECT_EQ(FiscalPartOneText(2), ObU("poz. 2 (CN 2716 00 00) - energia elektryczna"));
    EXPECT_EQ(FiscalPartOneText(6), ObU("poz. 6 (bez względu na symbol CN) - para wodna, gorąca woda i powietrze do klimatyzacji"));
    EXPECT_EQ(FiscalPartOneSymbolText(38), ObU("bez względu na symbol PKWiU"));
    EXPECT_EQ(FiscalPartOneName(37), ObU("usługi organizacji i zespołów eksterytorialnych"));
    // The positions are given out of order and must come out ascending by number: as text, 28
    // would stand before 7.
    EXPECT_EQ(FiscalPartOneList({33, 7, 28}), QStringLiteral("7, 28, 33"));
    EXPECT_EQ(FiscalPartOneList({}), QString());
}

TEST(FiscalObligationCodes, PrefixesAndLines)
{
    EXPECT_EQ(FiscalPartOneSymbolPrefixes(28), (QStringList{"64", "65", "66"}));
    EXPECT_EQ(FiscalPartOneSymbolPrefixes(1), (QStringList{"016"}));
    EXPECT_EQ(FiscalPartOneSymbolPrefixes(2), (QStringList{"27160000"}));
    // A position without a symbol yields no prefixes, which is why positions 25 and 38 match no
    // line in the table below.
    EXPECT_TRUE(FiscalPartOneSymbolPrefixes(25).isEmpty());

    struct Row { TFiscalPartOneItems Items; const char* Pkwiu; const char* Cn; bool Expected; };
    const Row rows[] = {
        {{28}, "65.12.1", "", true},
        {{28}, "67.1", "", false},
        {{7}, "36.00.20.0", "", true},
        {{2}, "36", "2716 00 00", true},   // a CN position reads the CN symbol
        {{2}, "2716 00 00", "", false},
        {{25, 38}, "61.10", "", false},    // positions without a symbol match no line
        {{1}, "01.61.10.0", "", true},
        {{}, "36", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsFiscalPartOneLine(row.Items, ObU(row.Pkwiu), ObU(row.Cn)), row.Expected) << row.Pkwiu << " " << row.Cn;
}

TEST(FiscalObligationParties, BuyerAndPaymentKinds)
{
    // The farmer is built from a padded NIP with dashes, and both fields must come out clean. The
    // lookup also has to skip the PL prefix, and an empty NIP must not match a farmer.
    const TFiscalFarmers farmers{MakeFiscalFarmer(QStringLiteral(" 123-456-78-90 "), QStringLiteral(" Rolnik "))};
    EXPECT_EQ(farmers.at(0).Nip, QStringLiteral("1234567890"));
    EXPECT_EQ(farmers.at(0).Name, QStringLiteral("Rolnik"));
    EXPECT_EQ(IndexOfFiscalFarmer(farmers, QStringLiteral("PL1234567890")), 0);
    EXPECT_EQ(IndexOfFiscalFarmer(farmers, QString()), -1);

    EXPECT_EQ(FiscalBuyerKindOf(0, QString(), false, farmers), TFiscalBuyerKind::fbkPrivate);
    EXPECT_EQ(FiscalBuyerKindOf(4, QString(), false, farmers), TFiscalBuyerKind::fbkPrivate);
    // The flag alone turns the buyer of the first case into a business, even without a NIP.
    EXPECT_EQ(FiscalBuyerKindOf(0, QString(), true, farmers), TFiscalBuyerKind::fbkBusiness);
    // With the same first argument the farmer list decides: the listed NIP gives a farmer, the
    // unlisted one in the next line a business.
    EXPECT_EQ(FiscalBuyerKindOf(1, QStringLiteral("1234567890"), false, farmers), TFiscalBuyerKind::fbkFarmer);
    EXPECT_EQ(FiscalBuyerKindOf(1, QStringLiteral("5260000000"), false, farmers), TFiscalBuyerKind::fbkBusiness);
    EXPECT_EQ(FiscalBuyerKindOf(2, QStringLiteral("DE1"), false, farmers), TFiscalBuyerKind::fbkBusiness);

    const TFiscalObligationSettings settings = DefaultFiscalObligationSettings(1);
    // The two flags come before the payment form: both give a mixed payment, one alone gives cash
    // or bank even when the form says otherwise. Only without flags does the form count.
    EXPECT_EQ(FiscalPaymentKindOf(true, true, TPaymentForm::pfCash, settings), TFiscalPaymentKind::fpkMixed);
    EXPECT_EQ(FiscalPaymentKindOf(false, true, TPaymentForm::pfTransfer, settings), TFiscalPaymentKind::fpkCash);
    EXPECT_EQ(FiscalPaymentKindOf(true, false, TPaymentForm::pfCash, settings), TFiscalPaymentKind::fpkBank);
    EXPECT_EQ(FiscalPaymentKindOf(false, false, TPaymentForm::pfNone, settings), TFiscalPaymentKind::fpkNone);
    // By default a card counts as a bank payment and a mobile payment does not, so an unpaid card
    // sale is due by bank and a mobile one is cash.
    EXPECT_EQ(FiscalPaymentKindOf(false, false, TPaymentForm::pfCard, settings), TFiscalPaymentKind::fpkBankDue);
    EXPECT_EQ(FiscalPaymentKindOf(false, false, TPaymentForm::pfMobile, settings), TFiscalPaymentKind::fpkCash);
}

TEST(FiscalObligationSale, RulesOfOneSale)
{
    TFiscalObligationSettings settings = DefaultFiscalObligationSettings(1);
    settings.PartOne = {28};

    // The part-one amount may not go beyond the net amount, for corrections as well: -300 against
    // a net of -200 is cut to -200.
    TFiscalObligationSale correction = ObSale(ObD(2025, 3, 1), "-200");
    correction.PartOne = ObZl("-300");
    EXPECT_EQ(correction.PartOneValue(settings), ObZl("-200"));

    // With uncoded lines left out, 300 of the 1000 is part one and 700 remains for the register.
    // The uncoded 900 has no effect until the setting below is switched on.
    TFiscalObligationSale mixed = ObSale(ObD(2025, 3, 1), "1000");
    mixed.PartOne = ObZl("300");
    mixed.Uncoded = ObZl("900");
    EXPECT_EQ(mixed.PartOneValue(settings), ObZl("300"));
    EXPECT_EQ(mixed.RegisterValue(settings), ObZl("700"));
    // Now 300 and 900 add up to 1200, which is cut to the net amount of 1000. Nothing is left for
    // the register.
    settings.UncodedAsPartOne = true;
    EXPECT_EQ(mixed.PartOneValue(settings), ObZl("1000"));
    EXPECT_FALSE(mixed.NeedsRegister(settings));
    settings.UncodedAsPartOne = false;

    // A sale to a business stays outside all the rules: its part-one value is zero, although its
    // whole net amount is part one, and it is neither exempt nor due on the register.
    TFiscalObligationSale business = ObSale(ObD(2025, 3, 1), "1000", TFiscalBuyerKind::fbkBusiness, TFiscalPaymentKind::fpkBank);
    business.PartOne = ObZl("1000");
    EXPECT_EQ(business.PartOneValue(settings), Currency());
    EXPECT_FALSE(business.IsBankExempt(settings));
    EXPECT_FALSE(business.NeedsRegister(settings));

    // A sale of zero still needs the register, so the test cannot be a plain comparison of the
    // register value with zero. A sale already paid through the register needs nothing more.
    const TFiscalObligationSale zero = ObSale(ObD(2025, 3, 1), "0");
    EXPECT_TRUE(zero.NeedsRegister(settings));
    EXPECT_FALSE(ObSale(ObD(2025, 3, 1), "10", TFiscalBuyerKind::fbkPrivate, TFiscalPaymentKind::fpkRegister).NeedsRegister(settings));

    // Bank payments: exempt by the settings, but next to § 4 activities only for remote services of lit. f-h.
    const TFiscalObligationSale byBank = ObSale(ObD(2025, 3, 1), "500", TFiscalBuyerKind::fbkPrivate, TFiscalPaymentKind::fpkBank);
    EXPECT_TRUE(byBank.IsBankExempt(settings));
    settings.RemoteServices = true;
    // Both activities lie within lit. f-h, so the exemption for remote services holds and the bank
    // payment triggers no obligation.
    settings.Activities = {TFiscalActivity::fa2g, TFiscalActivity::fa2h};
    EXPECT_TRUE(settings.RemoteExempt());
    EXPECT_TRUE(byBank.IsBankExempt(settings));
    EXPECT_FALSE(byBank.TriggersActivity(settings));
    // One activity outside lit. f-h is enough to end the remote exemption for the whole company,
    // and the same bank payment now triggers the obligation.
    settings.Activities.insert(TFiscalActivity::fa2j);
    EXPECT_FALSE(settings.RemoteExempt());
    EXPECT_FALSE(byBank.IsBankExempt(settings));
    EXPECT_TRUE(byBank.TriggersActivity(settings));
    // With such an activity the part-one share no longer reduces the register value: the mixed
    // sale counts with 1000, where it counted with 700 before. A negative correction triggers no
    // activity.
    EXPECT_EQ(mixed.RegisterValue(settings), ObZl("1000"));
    EXPECT_FALSE(correction.TriggersActivity(settings));
}

TEST(FiscalObligationYear, LimitsByHand)
{
    struct Row { int Year; TDateTime Start; const char* Yearly; const char* Limit; };
    // The yearly limit is scaled by the days from the start of sales to 31 December, with the
    // start day included: from 1 July that is 31 + 31 + 30 + 31 + 30 + 31 = 184 days. A start in
    // an earlier year, on 1 January or not given leaves the limit whole, and a start in a later
    // year makes it zero.
    const Row rows[] = {
        {2025, ObD(2025, 7, 1), "20000", "10082.19"},   // 20 000 × 184 / 365 = 10 082.191…
        {2025, ObD(2025, 1, 1), "20000", "20000"},
        {2025, ObD(2019, 5, 5), "20000", "20000"},
        {2025, 0, "20000", "20000"},
        {2025, ObD(2026, 1, 1), "20000", "0"},
        {2024, ObD(2024, 7, 1), "20000", "10054.64"},   // 20 000 × 184 / 366 = 10 054.644…
        {2025, ObD(2025, 12, 31), "20000", "54.79"},    // 20 000 / 365 = 54.794…
        {2026, ObD(2026, 3, 10), "20000", "16273.97"},  // 20 000 × 297 / 365 = 16 273.972…
        {2025, ObD(2025, 10, 21), "20000", "3945.21"},  // 20 000 × 72 / 365 = 3 945.205…
        // Another statutory limit is taken as given.
        {2026, 0, "30000", "30000"},
        {2026, ObD(2026, 7, 1), "30000", "15123.29"},   // 30 000 × 184 / 365 = 15 123.287…
        {2028, ObD(2028, 7, 1), "25000.50", "12568.56"}, // 25 000.50 × 184 / 366 = 12 568.556…
        {2025, ObD(2025, 12, 31), "36.50", "0.10"},     // 36.50 / 365 = 0.10 exactly
        {2025, ObD(2025, 12, 31), "18.25", "0.05"},     // 18.25 / 365 = 0.05 exactly
        {2025, ObD(2025, 12, 31), "1.825", "0"},        // 0.005: half a grosz to the even 0.00
        {2025, ObD(2025, 12, 31), "5.475", "0.02"},     // 0.015: half a grosz to the even 0.02
        {2025, 0, "0", "0"},                            // no limit known: no exemption by turnover
    };
    for (const Row& row : rows)
        EXPECT_EQ(FiscalYearLimit(row.Year, row.Start, ObZl(row.Yearly)), ObZl(row.Limit)) << row.Year << " " << row.Yearly;

    // A year that ends before sales begin is inactive and has no limit, even when a yearly limit
    // is passed in.
    const TFiscalYearTurnover later = BuildFiscalYearTurnover(2025, ObD(2026, 1, 1), {}, ObPlain(), ObLimit);
    EXPECT_FALSE(later.Active);
    EXPECT_EQ(later.Limit, Currency());
}

TEST(FiscalObligationYear, TurnoverRunningTotalAndLoss)
{
    const TFiscalObligationSettings settings = DefaultFiscalObligationSettings(1);
    struct Row { const char* Second; TDateTime SecondDay; TDateTime Exceeded; TDateTime Loss; };
    // The first sale uses 10000 of the limit of 20000, so the second one decides. Reaching the
    // limit exactly does not exceed it; one grosz more does. The loss comes after two full months:
    // exceeded on 31 January, the exemption ends on 1 April, and exceeded in November it ends in
    // the next year.
    const Row rows[] = {
        {"10000", ObD(2025, 1, 31), 0, 0},                       // equal to the limit: not above
        {"10000.01", ObD(2025, 1, 31), ObD(2025, 1, 31), ObD(2025, 4, 1)},
        {"10000.01", ObD(2025, 3, 15), ObD(2025, 3, 15), ObD(2025, 6, 1)},
        {"10000.01", ObD(2025, 11, 2), ObD(2025, 11, 2), ObD(2026, 2, 1)},
    };
    for (const Row& row : rows) {
        // The business sale and the sale from 2024 are there to be ignored. If either were
        // counted, the total would no longer be the sum of the first two rows.
        const TFiscalObligationSales sales{
            ObSale(ObD(2025, 1, 10), "10000"),
            ObSale(row.SecondDay, row.Second),
            ObSale(ObD(2025, 1, 5), "99999", TFiscalBuyerKind::fbkBusiness),
            ObSale(ObD(2024, 12, 31), "50000"),
        };
        const TFiscalYearTurnover t = BuildFiscalYearTurnover(2025, 0, sales, settings, ObLimit);
        EXPECT_EQ(t.Total, ObZl("10000") + ObZl(row.Second)) << row.Second;
        EXPECT_EQ(t.ExceededOn, row.Exceeded) << row.Second;
        EXPECT_EQ(t.LossDate, row.Loss) << row.Second;
        // Months are numbered from 1, so index 12 is December and its running total must equal the
        // total of the year.
        EXPECT_EQ(t.Months[12].Cumulative, t.Total);
    }

    // The later sale comes first in the list, and both fall in February.
    TFiscalObligationSales sales{ObSale(ObD(2025, 2, 3), "300", TFiscalBuyerKind::fbkPrivate, TFiscalPaymentKind::fpkBank),
                                 ObSale(ObD(2025, 2, 1), "200")};
    // A fiscal report is added to the month's register column, an invoice to its invoice column,
    // and both count as documents.
    sales[1].Source = TFiscalSaleSource::fssFiscalReport;
    // The excluded 50 is reported on its own and does not enter the total, which stays at 300 +
    // 200 = 500.
    sales[1].Excluded = ObZl("50");
    const TFiscalYearTurnover t = BuildFiscalYearTurnover(2025, 0, sales, settings, ObLimit);
    EXPECT_EQ(t.Months[2].Invoices, ObZl("300"));
    EXPECT_EQ(t.Months[2].Register, ObZl("200"));
    EXPECT_EQ(t.Months[2].Documents, 2);
    // An exempt bank payment still uses up the limit. It lowers the amount due on the register to
    // 200, but the total of 500 gives 500 / 20000 = 2.5 % used and 19500 remaining.
    EXPECT_EQ(t.BankExempt, ObZl("300"));
    EXPECT_EQ(t.ToRegister, ObZl("200"));
    EXPECT_EQ(t.Excluded, ObZl("50"));
    EXPECT_EQ(t.Months[1].Cumulative, Currency());
    EXPECT_DOUBLE_EQ(t.UsedPercent(), 2.5);
    EXPECT_EQ(t.Remaining(), ObZl("19500"));
}

TEST(FiscalObligationYear, ShareAbove80)
{
    struct Row { const char* PartOne; const char* Total; bool Above; };
    // The share must be strictly above 80 %, and the last row is above it by a ten-thousandth, so
    // the comparison may not round to a percentage first. A zero total or a negative one gives no
    // share: -90 of -100 is false, although the quotient would be 0.9.
    const Row rows[] = {
        {"80", "100", false}, {"80.01", "100", true}, {"0", "0", false}, {"5", "0", false},
        {"-90", "-100", false}, {"8000.0001", "10000", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsFiscalShareAbove80(ObZl(row.PartOne), ObZl(row.Total)), row.Above) << row.PartOne << "/" << row.Total;

    TFiscalObligationSettings settings = ObPlain();
    settings.PartOne = {28};
    auto partOne = [](TDateTime ADay, const char* ANet, const char* APart) {
        TFiscalObligationSale sale = ObSale(ADay, ANet);
        sale.PartOne = ObZl(APart);
        return sale;
    };
    // Only the first half-year has sales: the empty second half does not break the share.
    const TFiscalYearTurnover firstHalf = BuildFiscalYearTurnover(2024, 0, {partOne(ObD(2024, 3, 1), "1000", "900")}, settings, ObLimit);
    EXPECT_TRUE(firstHalf.ShareExempt());
    // The year is above 80 % but its second half is not.
    const TFiscalYearTurnover weakHalf = BuildFiscalYearTurnover(
        2024, 0, {partOne(ObD(2024, 3, 1), "9000", "9000"), partOne(ObD(2024, 9, 1), "1000", "800")}, settings, ObLimit);
    EXPECT_FALSE(weakHalf.ShareExempt());
    EXPECT_EQ(FiscalHalfTotal(weakHalf, 2), ObZl("1000"));
    EXPECT_EQ(FiscalHalfPartOne(weakHalf, 1), ObZl("9000"));
}

// The plain sale has no part-one amount, so share tests set it here; the position itself is
// switched on in the settings.
TFiscalObligationSale ObPartOneSale(TDateTime ADay, const char* ANet, const char* APart)
{
    TFiscalObligationSale sale = ObSale(ADay, ANet);
    sale.PartOne = ObZl(APart);
    return sale;
}

// Gives the current and the previous year the same limit and passes no warnings. AToday matters as
// much as the year, because it decides which half-year is running and whether a loss has already
// happened.
TFiscalObligationSummary ObSummary(int AYear, TDateTime AToday, const TFiscalObligationSettings& ASettings,
                                   const TFiscalObligationSales& ASales, TDateTime ACompanyStart = 0,
                                   TDateTime ADeviceFrom = 0, Currency AYearlyLimit = ObLimit)
{
    return BuildFiscalObligationSummary(AYear, AToday, ASettings, ACompanyStart, ADeviceFrom, ASales, {}, AYearlyLimit,
                                        AYearlyLimit);
}

TEST(FiscalObligationSummary, LimitAndShareSideBySide)
{
    TFiscalObligationSettings settings = ObPlain();
    settings.PartOne = {28};
    // 2024: share above 80 % in the year and its first half; no second-half sales.
    const TFiscalObligationSales previous{ObPartOneSale(ObD(2024, 2, 1), "10000", "9000")};

    // Only the limit is lost (exceeded 31 January, loss 1 April); the first half's share holds.
    TFiscalObligationSales sales = previous;
    // A single sale above 20000 loses the limit, while its share of 24000 / 25000 = 96 % keeps the
    // other exemption alive. One of the two is enough, so no obligation date is set and the share
    // decides.
    sales << ObPartOneSale(ObD(2025, 1, 31), "25000", "24000");
    TFiscalObligationSummary s = ObSummary(2025, ObD(2025, 5, 10), settings, sales);
    EXPECT_EQ(s.ShareBasis, TFiscalShareBasis::fsbPreviousYear);
    EXPECT_EQ(s.LimitLoss, ObD(2025, 4, 1));
    EXPECT_EQ(s.ShareFrom, ObD(2025, 1, 1));
    EXPECT_EQ(s.ShareTo, ObD(2025, 6, 30));
    EXPECT_EQ(s.ObligationFrom, 0.0);
    EXPECT_TRUE(s.ShareDecides);
    EXPECT_FALSE(s.ShareRisk);
    EXPECT_EQ(s.State, TFiscalObligationState::fosExempt);
    EXPECT_EQ(s.LimitExceededOn(), ObD(2025, 1, 31));

    // The running half-year falls to 80 % or less: a warning while it lasts.
    sales << ObPartOneSale(ObD(2025, 3, 1), "25000", "0");
    s = ObSummary(2025, ObD(2025, 5, 10), settings, sales);
    EXPECT_TRUE(s.ShareRisk);
    EXPECT_EQ(s.State, TFiscalObligationState::fosWarning);
    EXPECT_TRUE(s.ObligationApplies());

    // After the half-year both are lost: the obligation on the later day (1 September).
    s = ObSummary(2025, ObD(2025, 8, 1), settings, sales);
    EXPECT_EQ(s.ShareLoss, ObD(2025, 9, 1));
    EXPECT_EQ(s.ObligationFrom, ObD(2025, 9, 1));
    EXPECT_EQ(s.Reason, TFiscalObligationReason::forShare);
    EXPECT_EQ(s.State, TFiscalObligationState::fosExceeded);

    // A half-year without sales keeps the previous-year exemption.
    s = ObSummary(2025, ObD(2025, 12, 31), settings, previous);
    EXPECT_EQ(s.ShareBasis, TFiscalShareBasis::fsbPreviousYear);
    EXPECT_EQ(s.ShareLoss, 0.0);
    EXPECT_EQ(s.ShareFrom, ObD(2025, 7, 1));
}

TEST(FiscalObligationSummary, StartYearShareAndLimit)
{
    TFiscalObligationSettings settings = ObPlain();
    settings.PartOne = {28};
    // Sales starting within the year leave no previous year to rest on, so the share has to be
    // predicted in the settings and is then tested over the first six months.
    settings.SalesStart = ObD(2025, 3, 10);
    // The share is 800 / 1000, exactly 80 % and so not above the threshold.
    const TFiscalObligationSales sales{ObPartOneSale(ObD(2025, 3, 20), "1000", "800")};

    TFiscalObligationSummary s = ObSummary(2025, ObD(2025, 12, 1), settings, sales);
    EXPECT_EQ(s.ShareBasis, TFiscalShareBasis::fsbNone);    // no predicted share: nothing to rest on
    EXPECT_EQ(s.Current.StartDate, ObD(2025, 3, 10));

    // The six months from 10 March end on 9 September. By December they are over and the share has
    // failed, so it is lost on 10 November, two months after the day that follows the period.
    settings.PredictedPartOne = true;
    s = ObSummary(2025, ObD(2025, 12, 1), settings, sales);
    EXPECT_EQ(s.ShareBasis, TFiscalShareBasis::fsbStart);
    EXPECT_EQ(s.ShareTo, ObD(2025, 9, 9));
    EXPECT_EQ(s.ShareTotal, ObZl("1000"));
    EXPECT_EQ(s.SharePartOne, ObZl("800"));
    EXPECT_EQ(s.ShareLoss, ObD(2025, 11, 10));
    EXPECT_EQ(s.SharePoint(), 4);
    // In June the same sales lie in a period that is still open: no loss day yet, just the risk.
    s = ObSummary(2025, ObD(2025, 6, 1), settings, sales);
    EXPECT_EQ(s.ShareLoss, 0.0);
    EXPECT_TRUE(s.ShareRisk);

    // Company start date stands in for the settings' start; next year's start: an empty year.
    settings = ObPlain();
    s = ObSummary(2025, ObD(2025, 6, 1), settings, {}, ObD(2026, 2, 1));
    EXPECT_EQ(s.StartDate, ObD(2026, 2, 1));
    EXPECT_FALSE(s.Current.Active);
    EXPECT_EQ(s.State, TFiscalObligationState::fosExempt);

    // The previous year's limit lost: obligation from its loss day.
    const TFiscalObligationSales previous{ObSale(ObD(2024, 11, 5), "20000.01")};
    s = ObSummary(2025, ObD(2025, 6, 1), settings, previous);
    EXPECT_EQ(s.LimitLoss, ObD(2025, 2, 1));
    EXPECT_EQ(s.ObligationFrom, ObD(2025, 2, 1));
    EXPECT_EQ(s.Reason, TFiscalObligationReason::forPreviousYear);
    EXPECT_EQ(s.State, TFiscalObligationState::fosExceeded);

    // 80 % of the limit used: a warning.
    s = ObSummary(2025, ObD(2025, 6, 1), settings, {ObSale(ObD(2025, 2, 1), "16000")});
    EXPECT_EQ(s.State, TFiscalObligationState::fosWarning);
    s = ObSummary(2025, ObD(2025, 6, 1), settings, {ObSale(ObD(2025, 2, 1), "15998")});
    EXPECT_EQ(s.State, TFiscalObligationState::fosExempt);
}

TEST(FiscalObligationSummary, ActivitiesAndRegister)
{
    TFiscalObligationSettings settings = DefaultFiscalObligationSettings(1);
    settings.Activities = {TFiscalActivity::fa2j};
    // The earlier of the two sales lies in the previous year and still sets the obligation date,
    // because an activity of this kind has no limit to use up.
    const TFiscalObligationSales sales{ObSale(ObD(2024, 9, 3), "120"), ObSale(ObD(2025, 1, 4), "50")};
    TFiscalObligationSummary s = ObSummary(2025, ObD(2025, 6, 1), settings, sales);
    EXPECT_EQ(s.ObligationFrom, ObD(2024, 9, 3));
    EXPECT_EQ(s.Reason, TFiscalObligationReason::forActivity);
    EXPECT_EQ(s.State, TFiscalObligationState::fosActivity);
    EXPECT_TRUE(s.ObligationApplies());

    // Without a sale the state already names the activity, but there is no date, so the obligation
    // does not apply yet.
    s = ObSummary(2025, ObD(2025, 6, 1), settings, {});
    EXPECT_EQ(s.ObligationFrom, 0.0);
    EXPECT_EQ(s.State, TFiscalObligationState::fosActivity);
    EXPECT_FALSE(s.ObligationApplies());

    // A register outside the cards from 1 March and a card from 1 February: the earlier wins;
    // a card starting after the state day is ignored.
    settings.HasRegister = true;
    settings.RegisterFrom = ObD(2025, 3, 1);
    s = ObSummary(2025, ObD(2025, 6, 1), settings, sales, 0, ObD(2025, 2, 1));
    EXPECT_EQ(s.RegisterFrom, ObD(2025, 2, 1));
    EXPECT_EQ(s.State, TFiscalObligationState::fosRegister);
    s = ObSummary(2025, ObD(2025, 6, 1), settings, sales, 0, ObD(2025, 7, 1));
    EXPECT_EQ(s.RegisterFrom, ObD(2025, 3, 1));
    // The sale from 2024 was needed for the obligation date, yet the summary holds a single sale
    // of the two passed in.
    EXPECT_EQ(s.Sales.size(), 1);
}

TEST(FiscalObligationTexts, FormatsAndNames)
{
    // Percentages are cut and not rounded. Rounding would print 80% for 79.99 while the state
    // still says exempt.
    EXPECT_EQ(FiscalPercentText(79.99), QStringLiteral("79%"));
    EXPECT_EQ(FiscalPercentText(80.0), QStringLiteral("80%"));
    EXPECT_EQ(FiscalShareRatioText(Currency(), Currency()), ObU("brak sprzedaży"));
    // The expected text is built with the program's own formatting functions here, so this line
    // holds whatever separators are set. The literals further down need the Polish ones.
    EXPECT_EQ(FiscalShareRatioText(ObZl("855"), ObZl("1000")), FormatFloat(QStringLiteral("0.##"), 85.5) + QLatin1Char('%'));
    EXPECT_EQ(FiscalMoneyText(ObZl("20000")), FormatCurr(QStringLiteral("#,##0.00"), ObZl("20000")) + ObU(" zł"));
    // The date value 0 stands for no date and prints as an empty text.
    EXPECT_EQ(FiscalDateText(0), QString());
    // The program's Polish formats.
    EXPECT_EQ(FiscalMoneyText(FiscalYearLimit(2025, ObD(2025, 7, 1), ObLimit)), ObU("10 082,19 zł"));
    EXPECT_EQ(FiscalMoneyText(ObZl("-150.5")), ObU("-150,50 zł"));
    EXPECT_EQ(FiscalShareRatioText(ObZl("855"), ObZl("1000")), QStringLiteral("85,5%"));
    EXPECT_EQ(FiscalDateText(ObD(2025, 7, 1)), QStringLiteral("01.07.2025"));
    EXPECT_EQ(FiscalBuyerKindText(TFiscalBuyerKind::fbkFarmer), ObU("Rolnik ryczałtowy"));
    EXPECT_EQ(FiscalPaymentKindText(TFiscalPaymentKind::fpkBankDue), ObU("Przelew - niezapłacona"));
    EXPECT_EQ(FiscalSaleSourceText(TFiscalSaleSource::fssOther), ObU("Inne źródło"));
    TFiscalObligationSale other = ObSale(ObD(2025, 1, 1), "1");
    // The general label is a fallback: once the sale has a source name, that name is shown.
    other.Source = TFiscalSaleSource::fssOther;
    EXPECT_EQ(other.SourceText(), ObU("Inne źródło"));
    other.SourceName = QStringLiteral("Sklep");
    EXPECT_EQ(other.SourceText(), QStringLiteral("Sklep"));
    // The kinds A and B are dropped and the texts are joined by one space.
    EXPECT_EQ(FiscalNotesText({{QStringLiteral("A"), QStringLiteral("x")}, {QStringLiteral("B"), QStringLiteral("y")}}),
              QStringLiteral("x y"));
    EXPECT_EQ(FiscalNotesText({}), QString());
}

TEST(FiscalObligationTexts, StateLines)
{
    const TFiscalObligationSettings settings = ObPlain();
    // No sales, sales start next year.
    TFiscalObligationSummary s = ObSummary(2025, ObD(2025, 6, 1), settings, {}, ObD(2026, 2, 1));
    EXPECT_EQ(FiscalObligationStateText(s),
              ObU("Sprzedaż rozpoczyna się %1 - w roku 2025 bez sprzedaży.").arg(FiscalDateText(ObD(2026, 2, 1))));
    EXPECT_EQ(FiscalLimitText(s), ObU("Limit roku 2025: brak (sprzedaż od %1).").arg(FiscalDateText(ObD(2026, 2, 1))));

    // 79.99 % of the limit: exempt, printed as 79 %.
    s = ObSummary(2025, ObD(2025, 6, 1), settings, {ObSale(ObD(2025, 2, 1), "15998")});
    EXPECT_EQ(FiscalObligationStateText(s),
              ObU("Zwolnienie z kasy w roku 2025: sprzedaż osobom prywatnym %1 z limitu %2 (79%).")
                  .arg(FiscalMoneyText(ObZl("15998")), FiscalMoneyText(ObZl("20000"))));
    // 80.0 %: the warning.
    s = ObSummary(2025, ObD(2025, 6, 1), settings, {ObSale(ObD(2025, 2, 1), "16000")});
    EXPECT_EQ(FiscalObligationStateText(s),
              ObU("Zwolnienie z kasy w roku 2025: wykorzystano 80% limitu (%1 z %2) - po przekroczeniu ewidencja na kasie "
                  "po dwóch miesiącach (§ 5 ust. 1).")
                  .arg(FiscalMoneyText(ObZl("16000")), FiscalMoneyText(ObZl("20000"))));
    // The notice is the state line with an explanation and a pointer to the window added. The
    // state part is built by the call itself, so its wording is checked once, in the assertion
    // above.
    EXPECT_EQ(FiscalObligationNoticeText(s),
              FiscalObligationStateText(s)
                  + ObU("\r\n\r\nDo limitu wlicza się sprzedaż bez VAT na rzecz osób fizycznych nieprowadzących "
                        "działalności i rolników ryczałtowych, także zwolnioną przedmiotowo (§ 3 ust. 1 i 3 rozporządzenie "
                        "MF z 17.12.2024 (Dz.U. 2024 poz. 1902)).\r\n\r\nSzczegóły: okno „Obowiązek kasy”."));

    // Exceeded this year: the limit row shows the excess as a positive amount.
    s = ObSummary(2025, ObD(2025, 6, 1), settings, {ObSale(ObD(2025, 3, 15), "20150.50")});
    EXPECT_EQ(FiscalObligationStateText(s),
              ObU("Obowiązek ewidencji na kasie od %1 - limit roku 2025 (%2) przekroczono %3 (§ 5 ust. 1).")
                  .arg(FiscalDateText(ObD(2025, 6, 1)), FiscalMoneyText(ObZl("20000")), FiscalDateText(ObD(2025, 3, 15))));
    EXPECT_EQ(FiscalLimitText(s),
              ObU("Limit roku 2025: %1. Sprzedaż wliczana: %2 (100%), limit przekroczono %3 o %4; ewidencja na kasie od %5 "
                  "(§ 5 ust. 1).")
                  .arg(FiscalMoneyText(ObZl("20000")), FiscalMoneyText(ObZl("20150.50")), FiscalDateText(ObD(2025, 3, 15)),
                       FiscalMoneyText(ObZl("150.50")), FiscalDateText(ObD(2025, 6, 1))));
    // Only the end is compared, so the part between the state line and the pointer may change
    // without breaking this test.
    EXPECT_TRUE(FiscalObligationNoticeText(s).endsWith(ObU("\r\n\r\nSzczegóły: okno „Obowiązek kasy”.")));

    // Activities without a triggering sale.
    TFiscalObligationSettings activities = ObPlain();
    activities.Activities = {TFiscalActivity::fa2j};
    s = ObSummary(2025, ObD(2025, 6, 1), activities, {});
    EXPECT_EQ(FiscalObligationStateText(s),
              ObU("Obowiązek ewidencji na kasie od pierwszej sprzedaży osobie prywatnej - czynności z § 4 ust. 1 "
                  "rozporządzenia (§ 5 ust. 2)."));
}

TEST(FiscalObligationTexts, ShareTexts)
{
    TFiscalObligationSettings settings = ObPlain();
    settings.PartOne = {28};
    // With no sales in either year each share reads as missing, and without a previous year to
    // rest on the exemption does not apply.
    TFiscalObligationSummary s = ObSummary(2025, ObD(2025, 5, 10), settings, {});
    EXPECT_EQ(FiscalShareText(s), ObU("w roku 2024 brak sprzedaży"));
    EXPECT_TRUE(FiscalPartOneNoteText(s).startsWith(
        ObU("Pozycje części I załącznika: 28; sprzedaż bez symbolu PKWiU / CN poza częścią I. Udział w sprzedaży osobom "
            "prywatnym i rolnikom ryczałtowym: rok 2024 - brak sprzedaży (I półrocze brak sprzedaży, II półrocze brak "
            "sprzedaży), rok 2025 - I półrocze brak sprzedaży, II półrocze brak sprzedaży. Zwolnienie z § 3 ust. 1 pkt 3 "
            "w roku 2025 nie przysługuje")));

    // Limit lost, share holds: exempt on the share.
    const TFiscalObligationSales sales{ObPartOneSale(ObD(2024, 2, 1), "10000", "9000"),
                                       ObPartOneSale(ObD(2025, 1, 31), "25000", "24000")};
    s = ObSummary(2025, ObD(2025, 5, 10), settings, sales);
    // Both values go into one arg call, which fills the placeholders in a single pass, so the
    // percent sign inside the inserted share is not taken for a marker.
    EXPECT_EQ(FiscalObligationStateText(s),
              ObU("Zwolnienie z kasy w roku 2025 - udział czynności z części I załącznika ponad 80% (§ 3 ust. 1 pkt 3; "
                  "w roku 2024 %1); limit przekroczono %2.")
                  .arg(FiscalShareRatioText(ObZl("9000"), ObZl("10000")), FiscalDateText(ObD(2025, 1, 31))));
    EXPECT_TRUE(FiscalPartOneNoteText(s).endsWith(
        ObU(" Zwolnienie z § 3 ust. 1 pkt 3 przysługuje w roku 2025 - udział w roku 2024 i w każdym jego półroczu ponad "
            "80% (§ 3 ust. 2 pkt 2). Zwolnienie z udziału działa obok zwolnienia z limitu 20 000 zł - obowiązek kasy "
            "powstaje dopiero po utracie obu.")));

    // Without selected positions the note says that the share is not checked, even though these
    // sales carry part-one amounts.
    settings.PartOne.clear();
    s = ObSummary(2025, ObD(2025, 5, 10), settings, sales);
    EXPECT_EQ(FiscalPartOneNoteText(s),
              ObU("Nie zaznaczono czynności z części I załącznika (zakładka „Część I”) - zwolnienie przy udziale tych "
                  "czynności ponad 80% sprzedaży osobom prywatnym (§ 3 ust. 1 pkt 3 i 4) nie jest sprawdzane."));
}

TEST(FiscalObligationTexts, ExplanationRows)
{
    const TFiscalNotes warnings{{QStringLiteral("Ostrzeżenie"), QStringLiteral("Faktura bez daty")}};
    struct Row { int Year; QStringList Kinds; QString Note; };
    // These eight kinds open the list for each year tested, so an extra remark for a year is the
    // ninth note, at index 8. Adding a kind here moves that index and the ones used at the end of
    // this test.
    const QStringList head{QStringLiteral("Stan"), QStringLiteral("Limit"), QStringLiteral("Poprzedni rok"),
                           ObU("Czynności § 4"), QStringLiteral("Część I (80%)"), QStringLiteral("Zwolnienia przedmiotowe"),
                           QStringLiteral("Kasa"), QStringLiteral("Liczenie")};
    const QStringList tail{ObU("Ostrzeżenie"), QStringLiteral("Podstawa prawna")};
    // The regulation runs to the end of 2027, so 2028 gets a remark and 2027 none; 2024 gets one
    // because an earlier regulation applied. The kinds are compared in order, which also fixes the
    // place of the remark before the warnings.
    const Row rows[] = {
        {2028, head + QStringList{QStringLiteral("Uwaga")} + tail,
         ObU("Zwolnienia z rozporządzenia obowiązują do 31.12.2027 - zasady na rok 2028 trzeba sprawdzić w przepisach "
             "obowiązujących w tym roku.")},
        {2024, head + QStringList{QStringLiteral("Uwaga")} + tail,
         ObU("W roku 2024 obowiązywało wcześniejsze rozporządzenie (ten sam limit 20 000 zł) - wynik orientacyjny.")},
        {2025, head + tail, QString()},
        {2027, head + tail, QString()},
    };
    for (const Row& row : rows) {
        // The warning passed in has to come out as the note just before the legal basis.
        const TFiscalObligationSummary s = BuildFiscalObligationSummary(row.Year, ObD(row.Year, 6, 1), ObPlain(), 0, 0, {}, warnings,
                                                                        ObLimit, ObLimit);
        const TFiscalNotes notes = FiscalObligationNotes(s);
        QStringList kinds;
        for (const TFiscalNote& note : notes)
            kinds << note.Kind;
        EXPECT_EQ(kinds, row.Kinds) << row.Year;
        // Years without a remark have the warning at index 8, so the text is compared just for the
        // rows that expect one.
        if (!row.Note.isEmpty()) {
            EXPECT_EQ(notes.at(8).Text, row.Note);
        }
    }

    // Combines a remote legal service with a register used from 1 April, so that three notes have
    // to mention each other's facts.
    TFiscalObligationSettings settings = DefaultFiscalObligationSettings(1);
    settings.Activities = {TFiscalActivity::fa2g};
    settings.RemoteServices = true;
    settings.HasRegister = true;
    settings.RegisterFrom = ObD(2025, 4, 1);
    const TFiscalObligationSummary s =
        ObSummary(2025, ObD(2025, 6, 1), settings, {ObSale(ObD(2025, 2, 10), "100")});
    const TFiscalNotes notes = FiscalObligationNotes(s);
    // Indexes 3, 5 and 6 are the notes on § 4 activities, on exempt sales and on the register, in
    // the order listed in head above.
    EXPECT_EQ(notes.at(3).Text,
              ObU("Zaznaczone czynności: § 4 ust. 1 pkt 2 lit. g - usługi prawnicze (bez poz. 31). Zwolnień z § 2 i § 3 nie "
                  "stosuje się do nich (§ 4 ust. 1) - obowiązek od pierwszej sprzedaży osobie prywatnej (§ 5 ust. 2); "
                  "usługi świadczone wyłącznie na odległość i zapłacone w całości przez bank - zwolnione (§ 4 ust. 3 pkt 2 "
                  "lit. b w zw. z poz. 42 załącznika). Pierwsza taka sprzedaż w roku 2025: %1.")
                  .arg(FiscalDateText(ObD(2025, 2, 10))));
    EXPECT_EQ(notes.at(5).Text,
              ObU("Zapłata w całości przez bank, pocztę lub SKOK - zwolnione: usługi (poz. 42) załącznika; z ewidencji i "
                  "dowodu zapłaty ma wynikać, czego dotyczy wpłata. Zapłata częściowo gotówką - bez zwolnienia. Przy "
                  "czynnościach z § 4 zwolnienie przedmiotowe nie dotyczy tych czynności. Karta płatnicza i operator "
                  "płatności: jak przez bank; BLIK: jak gotówka. W roku 2025 zwolniona przedmiotowo: %1, poza kasą bez "
                  "zwolnienia: %2.")
                  .arg(FiscalMoneyText(Currency()), FiscalMoneyText(ObZl("100"))));
    // The first placeholder appears twice, and arg replaces both with the register's date.
    EXPECT_EQ(notes.at(6).Text,
              ObU("Ewidencja na kasie od %1 (ustawienia albo kartoteka kas fiskalnych). Obowiązek ewidencji powstał %2 - "
                  "sprawdź sprzedaż osobom prywatnym sprzed %1.")
                  .arg(FiscalDateText(ObD(2025, 4, 1)), FiscalDateText(ObD(2025, 2, 10))));
}

TEST(FiscalObligationDates, ByHand)
{
    // For the current year the state day is today with the time of day cut off. A past year is
    // judged on its last day and a future one on its first.
    EXPECT_EQ(FiscalStateDay(2025, ObD(2025, 5, 6) + 0.75), ObD(2025, 5, 6));
    EXPECT_EQ(FiscalStateDay(2024, ObD(2025, 5, 6)), ObD(2024, 12, 31));
    EXPECT_EQ(FiscalStateDay(2026, ObD(2025, 5, 6)), ObD(2026, 1, 1));
    EXPECT_EQ(FiscalLimitLossDate(0), 0.0);
    // The month of the excess is skipped along with two full months after it, so 31 January and 1
    // January would give the same 1 April. In December the result moves to 1 March of the next
    // year.
    EXPECT_EQ(FiscalLimitLossDate(ObD(2025, 1, 31)), ObD(2025, 4, 1));
    EXPECT_EQ(FiscalLimitLossDate(ObD(2025, 3, 15)), ObD(2025, 6, 1));
    EXPECT_EQ(FiscalLimitLossDate(ObD(2025, 12, 1)), ObD(2026, 3, 1));
    EXPECT_EQ(FiscalPeriodLossDate(0), 0.0);
    // Here the two months run from the day after the period's end: 30 June leads to 1 July and
    // then 1 September, 9 September to 10 September and then 10 November. Unlike the limit rule,
    // the result need not be the first of a month.
    EXPECT_EQ(FiscalPeriodLossDate(ObD(2025, 6, 30)), ObD(2025, 9, 1));
    EXPECT_EQ(FiscalPeriodLossDate(ObD(2025, 12, 31)), ObD(2026, 3, 1));
    EXPECT_EQ(FiscalPeriodLossDate(ObD(2025, 9, 9)), ObD(2025, 11, 10));
    // Six months from 10 March end the day before 10 September. A start on 31 August would run
    // into the next year, so the period is cut at 31 December.
    EXPECT_EQ(FiscalFirstSixMonthsEnd(ObD(2025, 3, 10)), ObD(2025, 9, 9));
    EXPECT_EQ(FiscalFirstSixMonthsEnd(ObD(2025, 8, 31)), ObD(2025, 12, 31));
    EXPECT_EQ(FiscalFirstSixMonthsEnd(ObD(2025, 1, 1)), ObD(2025, 6, 30));
}

TEST(FiscalObligationSettings, DefaultsAndMessages)
{
    const TFiscalObligationSettings defaults = DefaultFiscalObligationSettings(7);
    EXPECT_EQ(defaults.CompanyId, 7);
    EXPECT_TRUE(defaults.BankServices);
    EXPECT_TRUE(defaults.CardAsBank);
    // These settings are joined in one expression, so a failure shows that one of them is on but
    // not which.
    EXPECT_FALSE(defaults.BankMailOrder || defaults.MobileAsBank || defaults.RemoteServices || defaults.HasRegister
                 || defaults.UncodedAsPartOne || defaults.PredictedPartOne || defaults.Saved);
    EXPECT_TRUE(defaults.Activities.empty() && defaults.PartOne.empty() && defaults.Farmers.isEmpty());
    EXPECT_EQ(ValidateFiscalObligationSettings(defaults), QString());

    // Four errors are set at once and then removed one by one. Each assertion sees the first one
    // left, which fixes the order: register day, start of sales, farmers, part one.
    TFiscalObligationSettings s = defaults;
    s.HasRegister = true;
    s.SalesStart = ObD(1999, 1, 1);
    // The farmer is built directly and not through MakeFiscalFarmer, so the dash stays and the
    // message can quote the NIP as it was typed.
    s.Farmers = {TFiscalFarmer{QStringLiteral("12-34"), QStringLiteral("A")}};
    s.UncodedAsPartOne = true;
    EXPECT_EQ(ValidateFiscalObligationSettings(s), ObU("Podaj dzień, od którego firma ewidencjonuje sprzedaż na kasie rejestrującej."));
    // A date that is present but too far ahead gets a different message from a missing one.
    s.RegisterFrom = ObD(2100, 1, 1);
    EXPECT_EQ(ValidateFiscalObligationSettings(s), ObU("Dzień rozpoczęcia ewidencji na kasie jest niepoprawny."));
    s.RegisterFrom = ObD(2025, 1, 1);
    EXPECT_EQ(ValidateFiscalObligationSettings(s), ObU("Dzień rozpoczęcia sprzedaży jest niepoprawny."));
    s.SalesStart = ObD(2025, 1, 1);
    EXPECT_EQ(ValidateFiscalObligationSettings(s), ObU("NIP rolnika ryczałtowego „12-34” jest niepoprawny - podaj 10 cyfr."));
    s.Farmers = {MakeFiscalFarmer(QStringLiteral("123-456-78-90"), QString())};
    EXPECT_EQ(ValidateFiscalObligationSettings(s),
              ObU("Zaznacz w zakładce „Część I” czynności z części I załącznika, które firma wykonuje."));
    // Counting uncoded lines as part one makes sense only with a position selected, so choosing
    // one clears the last message.
    s.PartOne = {7};
    EXPECT_EQ(ValidateFiscalObligationSettings(s), QString());
}

} // namespace

TEST(FiscalObligationTexts, LimitOfTheIndicator)
{
    const Currency limit = Currency::FromInt(30000);
    TFiscalObligationSettings settings = ObPlain();
    TFiscalObligationSummary s = ObSummary(2026, ObD(2026, 9, 1), settings, {ObSale(ObD(2026, 8, 3), "6000")},
                                           ObD(2026, 7, 1), 0, limit);
    EXPECT_EQ(s.Current.YearlyLimit, limit);
    EXPECT_EQ(s.Current.Limit, ObZl("15123.29"));
    EXPECT_EQ(FiscalLimitText(s),
              ObU("Limit roku 2026: 15 123,29 zł - w proporcji do okresu sprzedaży od 01.07.2026 (limit roczny 30 000,00 zł). "
                  "Sprzedaż wliczana: 6 000,00 zł (39%), pozostało 9 123,29 zł."));

    // 24 000 of 30 000 is 80 %: the warning quotes the indicator's limit.
    s = ObSummary(2026, ObD(2026, 9, 1), settings, {ObSale(ObD(2026, 8, 3), "24000")}, 0, 0, limit);
    EXPECT_EQ(s.State, TFiscalObligationState::fosWarning);
    EXPECT_EQ(FiscalObligationStateText(s),
              ObU("Zwolnienie z kasy w roku 2026: wykorzystano 80% limitu (24 000,00 zł z 30 000,00 zł) - po przekroczeniu "
                  "ewidencja na kasie po dwóch miesiącach (§ 5 ust. 1)."));

    // Each year with its own limit: 25 000 passed the previous year's 20 000, not this year's 30 000.
    s = BuildFiscalObligationSummary(2026, ObD(2026, 9, 1), settings, 0, 0, {ObSale(ObD(2025, 10, 6), "25000")}, {}, limit,
                                     ObLimit);
    EXPECT_EQ(s.Reason, TFiscalObligationReason::forPreviousYear);
    EXPECT_EQ(s.ObligationFrom, ObD(2026, 1, 1));
    EXPECT_EQ(FiscalObligationStateText(s),
              ObU("Obowiązek ewidencji na kasie od 01.01.2026 - limit roku 2025 (20 000,00 zł) przekroczono 06.10.2025 "
                  "(§ 5 ust. 1)."));

    settings.PartOne = {28};
    // The sale of 35000 passes even the higher limit, while its share of 34000 / 35000 = 97 %
    // still holds. The note therefore has to quote 30 000 and not a fixed 20 000.
    const TFiscalObligationSales shareSales{ObPartOneSale(ObD(2025, 2, 1), "10000", "9000"),
                                            ObPartOneSale(ObD(2026, 1, 31), "35000", "34000")};
    s = ObSummary(2026, ObD(2026, 5, 10), settings, shareSales, 0, 0, limit);
    EXPECT_TRUE(FiscalPartOneNoteText(s).contains(ObU("Zwolnienie z udziału działa obok zwolnienia z limitu 30 000 zł - ")));

    s = ObSummary(2024, ObD(2024, 6, 1), ObPlain(), {}, 0, 0, ObZl("25000.50"));
    const TFiscalNotes notes = FiscalObligationNotes(s);
    // Stops the test before the access below if the remark is absent and the list is too short.
    ASSERT_GT(notes.size(), 8);
    EXPECT_EQ(notes.at(8).Text,
              ObU("W roku 2024 obowiązywało wcześniejsze rozporządzenie (ten sam limit 25 000,50 zł) - wynik orientacyjny."));
    // A whole amount prints without decimals, while 25 000,50 in the remark above keeps them.
    EXPECT_EQ(FiscalLimitAmountText(ObLimit), ObU("20 000 zł"));
}
