/*
 * Checks the arrears-interest calculator from request to summary text. A test builds a request of
 * debts and payments, hands it with a timeline of dated rates to CalculateArrearsInterest, and
 * compares the totals, periods, events, warnings and Polish messages that come back. Hand-made
 * timelines keep the arithmetic round; the later tests look at the timelines the program builds
 * itself, from its own history, the built-in catalog or an indicator service over a test database.
 * The viewer slot is state shared by the whole process, so the test that sets it also clears it.
 */
#include "finance/settlements/uArrearsInterest.h"
#include "finance/settlements/uArrearsInterestHistory.h"
#include "finance/settlements/uArrearsInterestRates.h"

#include "db/testing/TestDatabase.h"
#include "platform/testing/MessageOf.h"
#include "refdata/indicators/uIndicatorFile.h"
#include "refdata/indicators/uIndicatorService.h"

#include <gtest/gtest.h>

namespace {

// Amounts and rates are given as text, so a figure such as 8.70 does not pass through a binary
// floating-point literal first.
Currency ArAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// A timeline of one tax rate and threshold, so that interest comes out in round figures.
TArrearsRateTimeline TaxTimeline(const char* ARate, const char* AThreshold = "8.70")
{
    TArrearsRateTimeline t;
    // The lower case and the trailing space check that codes are normalised: the calculator must
    // still find this rate under ODSETKI_PODATKOWE.
    t.Add(QStringLiteral("odsetki_podatkowe "), EncodeDate(2016, 1, 1), ArAmount(ARate));
    t.Add(QStringLiteral("ODSETKI_PODATKOWE_PROG"), EncodeDate(2016, 1, 1), ArAmount(AThreshold));
    return t;
}

// 2024-03-01 is a Friday.
constexpr TDateTime Due = 45352; // a literal: statics of other units may not be ready

} // namespace

TEST(ArrearsInterest, TaxArrearsRoundingThresholdAndProportionalSplit)
{
    struct Case { const char* Principal; int Days; const char* Interest; const char* Waived; };
    // 849 at 36.5 % for 10 days is 8.49 -> 8 zł, not above 8.70: waived; 850 gives 8.50 -> 9 zł, charged.
    const Case cases[] = {{"849.00", 10, "0.00", "8.00"}, {"850.00", 10, "9.00", "0.00"}};
    for (const Case& c : cases) {
        TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikTax, Due + c.Days);
        q.AddDebt(QStringLiteral("VAT 02.2024"), ArAmount(c.Principal), Due);
        // The year counts as 365 days even though these days fall in leap year 2024. Divided by
        // 366, the interest on 850 would be 8.48, which rounds to 8 zł and would be waived instead
        // of charged.
        const TArrearsInterestResult r = CalculateArrearsInterest(q, TaxTimeline("36.50"));
        ASSERT_TRUE(r.IsValid()) << r.Error.toStdString();
        EXPECT_EQ(r.Interest, ArAmount(c.Interest)) << c.Principal;
        EXPECT_EQ(r.Waived, ArAmount(c.Waived)) << c.Principal;
        // The rate does not change within the ten days, so they form a single period.
        ASSERT_EQ(r.Periods.size(), 1);
        // Only the 849.00 case gets in here. Waived interest is not dropped silently: the summary
        // names it, and the last event names the threshold it was compared with.
        if (r.Waived > Currency()) {
            EXPECT_TRUE(r.Summary().endsWith(QStringLiteral(" Nienaliczone (do progu): 8,00 PLN.")));
            EXPECT_EQ(r.Events.last().Note, QStringLiteral("odsetki 8,00 zł nie przekraczają 8,70 zł - nie nalicza się"));
        }
    }

    // 1 000,00 for 100 days at 36.5 % is 100,00 of interest by the payment day; 550,00 paid then goes
    // 550 x 100 / 1 100 = 50,00 to interest and 500,00 to the principal.
    TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikTax, Due + 100);
    q.PaymentOrder = TArrearsPaymentOrder::apoInterestFirst; // ignored for tax-like kinds
    const int debt = q.AddDebt(QString(), ArAmount("1000.00"), Due);
    // A payment dated on the calculation day itself still counts, and interest has run for all 100
    // days before it is split.
    q.AddPayment(debt, Due + 100, ArAmount("550.00"));
    const TArrearsInterestResult r = CalculateArrearsInterest(q, TaxTimeline("36.50"));
    ASSERT_TRUE(r.IsValid()) << r.Error.toStdString();
    ASSERT_EQ(r.Events.size(), 1);
    EXPECT_EQ(r.Events[0].Interest, ArAmount("100.00"));
    EXPECT_EQ(r.Events[0].ToInterest, ArAmount("50.00"));
    EXPECT_EQ(r.Events[0].ToPrincipal, ArAmount("500.00"));
    // What the split leaves: 1 000,00 - 500,00 of principal and 100,00 - 50,00 of interest.
    // Nothing more accrues, because the payment falls on the last day.
    EXPECT_EQ(r.PrincipalUnpaid, ArAmount("500.00"));
    EXPECT_EQ(r.InterestUnpaid, ArAmount("50.00"));
    EXPECT_EQ(r.Debts[0].DaysLate, 100);
    // A debt added without a name gets a numbered one. The number starts from 1 while the index
    // starts from 0.
    EXPECT_EQ(r.DebtName(0), QStringLiteral("Zaległość 1"));
}

TEST(ArrearsInterest, PaymentOrdersOfCivilKinds)
{
    TArrearsRateTimeline t;
    t.Add(QStringLiteral("ODSETKI_ZA_OPOZNIENIE"), EncodeDate(2016, 1, 1), ArAmount("36.50"));
    // Principal is what stays unpaid after the payment. With the principal first, 1 015,00 covers
    // 1 000,00 and then the 10,00 of interest; the 5,00 left over shows both as a principal of
    // -5,00 and as Overpaid. With the interest first, 500,00 loses 10,00 to interest, so 490,00
    // reaches the principal and 510,00 remains.
    struct Case { TArrearsPaymentOrder Order; const char* Paid; const char* ToInterest; const char* Principal; const char* Overpaid; };
    // 1 000,00 for 10 days: 10,00 of interest.
    const Case cases[] = {
        {TArrearsPaymentOrder::apoPrincipalFirst, "1000.00", "0.00", "0.00", "0.00"},
        {TArrearsPaymentOrder::apoPrincipalFirst, "1015.00", "10.00", "-5.00", "5.00"},
        {TArrearsPaymentOrder::apoInterestFirst, "500.00", "10.00", "510.00", "0.00"},
    };
    for (const Case& c : cases) {
        TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, Due + 10);
        q.PaymentOrder = c.Order;
        q.AddDebt(QStringLiteral("FV/1"), ArAmount("1000.00"), Due);
        q.AddPayment(0, Due + 10, ArAmount(c.Paid));
        const TArrearsInterestResult r = CalculateArrearsInterest(q, t);
        ASSERT_TRUE(r.IsValid());
        EXPECT_EQ(r.Events[0].ToInterest, ArAmount(c.ToInterest)) << c.Paid;
        EXPECT_EQ(r.Debts[0].PrincipalUnpaid, ArAmount(c.Principal)) << c.Paid;
        EXPECT_EQ(r.Overpaid, ArAmount(c.Overpaid)) << c.Paid;
    }
    // A payment on the due day is in time; one after the calculation day is skipped with a warning.
    TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, Due + 10);
    q.AddDebt(QStringLiteral("FV/1"), ArAmount("1000.00"), Due);
    q.AddPayment(0, Due, ArAmount("500.00"));
    q.AddPayment(0, Due + 11, ArAmount("500.00"));
    const TArrearsInterestResult r = CalculateArrearsInterest(q, t);
    // A payment in time still leaves an event, though no interest is settled by it.
    EXPECT_EQ(r.Events[0].Note, QStringLiteral("wpłata w terminie"));
    // The payment on the due day lowers the principal before interest starts, so ten days run on
    // 500,00 only: 500 x 0.365 x 10 / 365 = 5,00.
    EXPECT_EQ(r.Interest, ArAmount("5.00"));
    ASSERT_EQ(r.Warnings.size(), 1);
    EXPECT_EQ(r.Warnings[0], QStringLiteral("FV/1: wpłata z dnia 12.03.2024 jest późniejsza niż dzień obliczenia - pominięta."));
    // The skipped payment is not deducted anywhere: 500,00 of principal and 5,00 of interest make
    // 505,00.
    EXPECT_EQ(r.Summary(), QStringLiteral("Odsetki naliczone: 5,00 PLN, do zapłaty: 5,00 PLN. Zaległość do zapłaty: 500,00 PLN. "
                                          "Razem do zapłaty na dzień 11.03.2024: 505,00 PLN."));
}

TEST(ArrearsInterest, ZusThresholdAndMovedDueDate)
{
    TArrearsRateTimeline t = TaxTimeline("14.50");
    // A stretch ending 17.09.2021 takes the fixed 6,60; from 18.09.2021 the minimum wage is needed.
    TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikZus, EncodeDate(2021, 9, 17));
    q.AddDebt(QStringLiteral("ZUS 07.2021"), ArAmount("1000.00"), EncodeDate(2021, 8, 16));
    EXPECT_TRUE(CalculateArrearsInterest(q, t).IsValid());
    // One day more crosses the boundary, and the timeline holds no minimum wage yet. The
    // calculation must then stop with an error naming the indicator and the day, not carry on with
    // the old 6,60.
    q.CalculationDate = EncodeDate(2021, 9, 18);
    const TArrearsInterestResult missing = CalculateArrearsInterest(q, t);
    EXPECT_EQ(missing.Error, QStringLiteral("Brak wartości wskaźnika „Minimalne wynagrodzenie” obowiązującej w dniu 18.09.2021 - zaktualizuj "
                                            "wskaźniki albo wpisz wartość ręcznie w oknie „Wskaźniki”."));
    EXPECT_EQ(missing.Summary(), missing.Error);
    // A failed calculation carries no partial figures, and its summary is the error text itself.
    EXPECT_TRUE(missing.Debts.isEmpty());
    t.Add(QStringLiteral("MINIMALNE_WYNAGRODZENIE"), EncodeDate(2021, 1, 1), ArAmount("2800"));
    Currency threshold;
    // The wage dated 1 January is still in force on 18 September, since a value holds until the
    // next one. The threshold is one hundredth of it: 2 800,00 gives 28,00.
    EXPECT_TRUE(TryGetArrearsThreshold(TArrearsInterestKind::aikZus, EncodeDate(2021, 9, 18), t, threshold));
    EXPECT_EQ(threshold, ArAmount("28.00"));

    // 2024-03-02 is a Saturday: due on Monday 2024-03-04, interest from Tuesday.
    TArrearsRateTimeline civil;
    civil.Add(QStringLiteral("ODSETKI_ZA_OPOZNIENIE"), EncodeDate(2016, 1, 1), ArAmount("36.50"));
    TArrearsInterestRequest s = TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, EncodeDate(2024, 3, 5));
    s.AddDebt(QStringLiteral("FV/2"), ArAmount("1000.00"), EncodeDate(2024, 3, 2));
    const TArrearsInterestResult moved = CalculateArrearsInterest(s, civil);
    ASSERT_TRUE(moved.IsValid());
    ASSERT_EQ(moved.Warnings.size(), 1);
    EXPECT_EQ(moved.Warnings[0], QStringLiteral("FV/2: termin płatności 02.03.2024 przypada w dzień wolny od pracy - upływa 04.03.2024 "
                                                "(art. 12 § 5 Ordynacji podatkowej, art. 115 KC)."));
    // The result holds the moved date, not the one entered. Counted from Saturday 2 March, the
    // debt would be three days late on 5 March; counted from Monday it is one.
    EXPECT_EQ(moved.Debts[0].DueDate, EncodeDate(2024, 3, 4));
    EXPECT_EQ(moved.Debts[0].DaysLate, 1);
    EXPECT_EQ(moved.Periods[0].FromDate, EncodeDate(2024, 3, 5));
}

TEST(ArrearsInterest, ValidationContractCapAndRateChanges)
{
    TArrearsRateTimeline t;
    t.Add(QStringLiteral("ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE"), EncodeDate(2016, 1, 1), ArAmount("20.00"));
    t.Add(QStringLiteral("ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE"), EncodeDate(2024, 3, 5), ArAmount("20.00")); // same value: no split
    t.Add(QStringLiteral("ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE"), EncodeDate(2024, 3, 8), ArAmount("30.00"));
    TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikContract, Due + 10);
    q.AddDebt(QStringLiteral("Pożyczka"), ArAmount("1000.00"), Due);
    // The contract kind has no rate of its own to fall back on, so leaving ContractRate unset is
    // an error even with a valid debt and a known maximum.
    EXPECT_EQ(CalculateArrearsInterest(q, t).Error, QStringLiteral("Wpisz stopę odsetek umownych (procent w skali roku)."));
    q.ContractRate = ArAmount("25.50");
    const TArrearsInterestResult r = CalculateArrearsInterest(q, t);
    ASSERT_TRUE(r.IsValid());
    // Three dated items give two periods: the one of 5 March repeats 20.00, and only the rise to
    // 30.00 on 8 March starts a new period.
    ASSERT_EQ(r.Periods.size(), 2);
    // Each period takes the lower of the contract rate and the maximum then in force: 25.50 is cut
    // to 20.00 at first, then applies in full under 30.00. The note appears only where the cap was
    // used.
    EXPECT_EQ(r.Periods[0].Rate, ArAmount("20.00"));
    EXPECT_EQ(r.Periods[0].Note, QStringLiteral("stopa umowna 25,5% ograniczona do odsetek maksymalnych za opóźnienie"));
    EXPECT_EQ(r.Periods[1].Rate, ArAmount("25.50"));
    EXPECT_TRUE(r.Periods[1].Note.isEmpty());

    struct Case { const char* Amount; TDateTime DueDate; const char* Error; };
    // Interest starts on the day after the due day, so a debt due on 31.12.2015 first needs a rate
    // for 01.01.2016, where the rates begin; one due on 30.12.2015 would need a day earlier. A due
    // date of 0 means that none was entered.
    const Case cases[] = {
        {"0", Due, "Dług: kwota zaległości musi być większa od zera."},
        {"10", 0, "Dług: wpisz termin płatności."},
        {"10", EncodeDate(2015, 12, 30), "Dług: program oblicza odsetki od 01.01.2016 - termin płatności nie może być wcześniejszy niż 31.12.2015."},
    };
    for (const Case& c : cases) {
        TArrearsInterestRequest bad = TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, Due + 10);
        // The name is trimmed before it prefixes the message. The timeline has no rate for the
        // statutory kind, yet the debt's own error is reported, so debts are checked before rates
        // are looked up.
        bad.AddDebt(QStringLiteral(" Dług "), ArAmount(c.Amount), c.DueDate);
        EXPECT_EQ(CalculateArrearsInterest(bad, t).Error, QString::fromUtf8(c.Error));
    }
    TArrearsInterestRequest empty = TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, 0);
    const TArrearsInterestResult none = CalculateArrearsInterest(empty, t);
    EXPECT_EQ(none.Summary(), QStringLiteral("Dodaj zaległość - kwotę i termin płatności."));
    // A calculation date of 0 becomes today's date, and the result carries it even when there was
    // nothing to calculate.
    EXPECT_EQ(none.CalculationDate, Date());
    // A wrong debt index throws as soon as the payment is added; it does not wait to become an
    // Error of the result.
    EXPECT_EQ(MessageOf<EArgumentOutOfRange>([&] { empty.AddPayment(0, Due, ArAmount("1")); }), QStringLiteral("Brak zaległości 0."));
    EXPECT_EQ(FormatArrearsAmount(ArAmount("1234.5")), QStringLiteral("1 234,50"));
    EXPECT_EQ(RoundToWholeZloty(8.4999), Currency::FromInt(8));
    EXPECT_EQ(RoundToWholeZloty(8.4999999), Currency::FromInt(9)); // six places first
    // Halves round away from zero, on the negative side too.
    EXPECT_EQ(RoundToWholeZloty(-2.5), Currency::FromInt(-3));
}

TEST(ArrearsInterest, ViewerSlot)
{
    const TArrearsInterestRequest q = TArrearsInterestRequest::Make(TArrearsInterestKind::aikStatutory, Due);
    // The slot outlives a single test, so it is emptied first to make the next two checks
    // independent of what ran before.
    ArrearsInterestViewer() = nullptr;
    ShowArrearsInterest(q); // nothing happens
    // With no viewer passed and none in the slot, OpenArrearsInterest throws, where
    // ShowArrearsInterest just returns.
    EXPECT_EQ(MessageOf<EArgumentException>([&] { OpenArrearsInterest(q, nullptr); }),
              QStringLiteral("Kalkulator odsetek jest niedostępny w tym programie."));
    int shown = 0;
    // A viewer passed in is used even though the slot is empty, and it adds 1.
    OpenArrearsInterest(q, [&](const TArrearsInterestRequest&) { ++shown; });
    ArrearsInterestViewer() = [&](const TArrearsInterestRequest&) { shown += 10; };
    ShowArrearsInterest(q);
    // A null viewer falls back on the slot. The total is 1 from the passed viewer, 10 from
    // ShowArrearsInterest and 10 from here: 21.
    OpenArrearsInterest(q, nullptr);
    // The stored lambda refers to the local variable shown, so it must not stay in the slot after
    // this test ends.
    ArrearsInterestViewer() = nullptr;
    EXPECT_EQ(shown, 21);
}

TEST(ArrearsInterestTimeline, HistoryDerivedRates)
{
    Currency ref, lomb;
    // The history covers 1 January 2016 to the end of 2024: the days just outside, here and below,
    // return false.
    EXPECT_FALSE(HistoricNbpRates(EncodeDate(2015, 12, 31), ref, lomb));
    EXPECT_EQ(ref, Currency());
    EXPECT_TRUE(HistoricNbpRates(EncodeDate(2016, 1, 1), ref, lomb));
    EXPECT_EQ(lomb, ArAmount("2.50"));
    EXPECT_TRUE(HistoricNbpRates(EncodeDate(2020, 3, 18), ref, lomb));
    EXPECT_EQ(ref, ArAmount("1.00"));
    EXPECT_FALSE(HistoricNbpRates(EncodeDate(2025, 1, 1), ref, lomb));

    TArrearsRateTimeline t;
    AddArrearsRateHistory(t, EncodeDate(2025, 6, 1));
    struct Case { const char* Code; int Y, M, D; const char* Value; };
    // The reduced and raised tax rates follow the basic one at a half and one and a half times:
    // 8.00 gives 4.00 and 12.00, and 14.50 gives 7.25 and 21.75.
    const Case cases[] = {
        {"ODSETKI_HANDLOWE", 2020, 1, 1, "11.50"},          {"ODSETKI_HANDLOWE", 2019, 7, 1, "9.50"},
        {"ODSETKI_HANDLOWE_LECZNICZE", 2024, 1, 1, "13.75"}, {"ODSETKI_PODATKOWE", 2020, 5, 29, "8.00"},
        {"ODSETKI_PODATKOWE_OBNIZONE", 2020, 5, 29, "4.00"}, {"ODSETKI_PODATKOWE_PODWYZSZONE", 2020, 5, 29, "12.00"},
        {"ODSETKI_PODATKOWE", 2023, 10, 5, "14.50"},        {"ODSETKI_PODATKOWE_OBNIZONE", 2023, 10, 5, "7.25"},
        {"ODSETKI_PODATKOWE_PODWYZSZONE", 2023, 10, 5, "21.75"}, {"ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE", 2023, 10, 5, "22.50"},
        {"ODSETKI_ZA_OPOZNIENIE", 2016, 1, 1, "7.00"},       {"MINIMALNE_WYNAGRODZENIE", 2024, 7, 1, "4300"},
    };
    for (const Case& c : cases) {
        Currency v;
        EXPECT_TRUE(t.TryValue(QString::fromLatin1(c.Code), EncodeDate(c.Y, c.M, c.D), v)) << c.Code;
        EXPECT_EQ(v, ArAmount(c.Value)) << c.Code << ' ' << c.Y;
    }
    Currency v;
    // Before the first item there is nothing to carry forward, so the lookup fails instead of
    // returning the earliest value.
    EXPECT_FALSE(t.TryValue(QStringLiteral("ODSETKI_ZA_OPOZNIENIE"), EncodeDate(2015, 12, 31), v));

    TArrearsRateTimeline early;
    // The second argument limits the history: changes from that day on are left out, and lookups
    // for later days return the last value added before it.
    AddArrearsRateHistory(early, EncodeDate(2022, 6, 1));
    EXPECT_TRUE(early.ChangeDays(QStringLiteral("ODSETKI_ZA_OPOZNIENIE"), EncodeDate(2022, 6, 1), EncodeDate(2030, 1, 1)).isEmpty());
    EXPECT_TRUE(early.TryValue(QStringLiteral("ODSETKI_HANDLOWE"), EncodeDate(2022, 8, 1), v));
    EXPECT_EQ(v, ArAmount("11.75")); // the value of 1 January 2022: July not added
    EXPECT_TRUE(early.TryValue(QStringLiteral("MINIMALNE_WYNAGRODZENIE"), EncodeDate(2023, 8, 1), v));
    EXPECT_EQ(v, ArAmount("3010"));

    EXPECT_TRUE(IsArrearsRateCode(QStringLiteral("  odsetki_podatkowe_prog ")));
    // Codes are matched whole: this one is only the beginning of ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE
    // and is not accepted.
    EXPECT_FALSE(IsArrearsRateCode(QStringLiteral("ODSETKI_MAKSYMALNE")));
    EXPECT_EQ(ArrearsRateCodes().size(), 10);

    // Without the service: the history up to 2024, then every built-in catalog value of the ten codes.
    const TArrearsRateTimeline built = BuiltInArrearsRateTimeline();
    int fromCatalog = 0;
    for (const TIndicatorValue& value : BuiltInIndicatorValues()) {
        if (!IsArrearsRateCode(value.Code))
            continue;
        ASSERT_GE(value.ValidFrom, IndicatorCatalogStart()) << value.Code.toStdString();
        ++fromCatalog;
        EXPECT_TRUE(built.TryValue(value.Code, value.ValidFrom, v));
        EXPECT_EQ(v, value.Value) << value.Code.toStdString();
    }
    // Without this check the loop would also pass if the catalog held none of the ten codes.
    EXPECT_GT(fromCatalog, 0);
    int from2025 = 0;
    for (const TArrearsRateItem& item : built.Items())
        from2025 += item.ValidFrom >= IndicatorCatalogStart() ? 1 : 0;
    // Equal counts show that the history adds nothing from the catalog's start on, so no catalog
    // value is doubled or shadowed.
    EXPECT_EQ(from2025, fromCatalog);
    EXPECT_TRUE(built.TryValue(QStringLiteral("ODSETKI_PODATKOWE"), EncodeDate(2024, 12, 31), v));
    EXPECT_EQ(v, ArAmount("14.50"));
    // A null service is allowed and gives as many items as the built-in timeline.
    EXPECT_EQ(BuildArrearsRateTimeline(nullptr).Count(), built.Count());
}

namespace {

TIndicatorValue ArIndicator(const char* ACode, TDateTime ADay, const char* AValue)
{
    TIndicatorValue v;
    v.Code = QString::fromLatin1(ACode);
    v.ValidFrom = ADay;
    v.Value = ArAmount(AValue);
    return v;
}

// Compares the code exactly, so ACode must be in the form the timeline stores, in capitals and
// without spaces. AFrom is inclusive, and 0 takes in the whole timeline.
QList<TArrearsRateItem> ArItemsFrom(const TArrearsRateTimeline& ATimeline, const QString& ACode, TDateTime AFrom)
{
    QList<TArrearsRateItem> items;
    for (const TArrearsRateItem& item : ATimeline.Items())
        if (item.Code == ACode && item.ValidFrom >= AFrom)
            items.append(item);
    return items;
}

// Gives the tests below the Db of the database fixture under a suite name of their own.
class ArrearsTimelineServiceTest : public TTestDatabaseTest {};

} // namespace

TEST_F(ArrearsTimelineServiceTest, CodesFromTheCatalogStartOn)
{
    // The service below is given the address of this repository, so the repository is declared
    // first and destroyed last.
    TIndicatorRepository repository(&Db.Connection());
    repository.CreateSchema();
    // All five values are stored, ODSETKI_MAKSYMALNE included, so it is the building of the
    // timeline that leaves that code out. The newer ODSETKI_HANDLOWE value comes first here, yet
    // it must still win over the older one.
    ASSERT_EQ(repository.SaveCatalogValues({ArIndicator("ODSETKI_HANDLOWE", EncodeDate(2024, 7, 1), "15.75"),
                                            ArIndicator("ODSETKI_HANDLOWE", EncodeDate(2023, 1, 1), "14.75"),
                                            ArIndicator("ODSETKI_ZA_OPOZNIENIE", EncodeDate(2024, 1, 1), "11.25"),
                                            ArIndicator("ODSETKI_ZA_OPOZNIENIE", EncodeDate(2025, 6, 1), "10.75"),
                                            ArIndicator("ODSETKI_MAKSYMALNE", EncodeDate(2025, 6, 1), "21.50")}),
              5);
    TIndicatorService service(&repository);
    const TArrearsRateTimeline t = BuildArrearsRateTimeline(&service);
    const TDateTime start = IndicatorCatalogStart();

    // Values all dated before 2025: one item from 2025 on, dated on the catalog's start, with the value then valid.
    const QList<TArrearsRateItem> commercial = ArItemsFrom(t, QStringLiteral("ODSETKI_HANDLOWE"), start);
    ASSERT_EQ(commercial.size(), 1);
    EXPECT_EQ(commercial[0].ValidFrom, start);
    EXPECT_EQ(commercial[0].Value, ArAmount("15.75"));
    // A later change day adds its own item; the history up to 2024 is the program's own.
    const QList<TArrearsRateItem> delay = ArItemsFrom(t, QStringLiteral("ODSETKI_ZA_OPOZNIENIE"), start);
    ASSERT_EQ(delay.size(), 2);
    EXPECT_EQ(delay[1].ValidFrom, EncodeDate(2025, 6, 1));
    EXPECT_EQ(delay[1].Value, ArAmount("10.75"));
    Currency v;
    EXPECT_TRUE(t.TryValue(QStringLiteral("ODSETKI_ZA_OPOZNIENIE"), EncodeDate(2024, 6, 1), v));
    EXPECT_EQ(v, ArAmount("11.25"));
    // Between the catalog's start and June 2025 the value of January 2024 applies, carried over by
    // the item dated on the start.
    EXPECT_TRUE(t.TryValue(QStringLiteral("ODSETKI_ZA_OPOZNIENIE"), EncodeDate(2025, 3, 1), v));
    EXPECT_EQ(v, ArAmount("11.25"));
    // A code the service holds nothing for has no value from 2025 on; a code outside the ten is not taken.
    EXPECT_TRUE(ArItemsFrom(t, QStringLiteral("ODSETKI_USTAWOWE"), start).isEmpty());
    EXPECT_TRUE(ArItemsFrom(t, QStringLiteral("ODSETKI_MAKSYMALNE"), 0).isEmpty());
}
