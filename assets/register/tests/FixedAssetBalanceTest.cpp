/*
 * Checks the balance-sheet depreciation of a fixed asset: rounding, texts, validation of plans and
 * events, and the month-by-month schedule. The helpers build a card, a plan and events that share
 * asset id 7. BtCalc derives the tax plan from the card and passes everything to
 * CalculateBalancePlan. Its result is then compared as "mm.yyyy amount" lines, sums or single
 * entries. Expected amounts are worked out by hand from round values, so a changed figure points
 * to a changed rule.
 */
#include "assets/register/uFixedAssetBalance.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Amounts are given as text, so an expected value such as 0.13 does not pass through a double on
// its way into Currency.
Currency BtAmount(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }

// A 20 % linear tax card taken into use and entered on AUse.
TFixedAsset BtCard(const char* AValue, TDateTime AUse)
{
    TFixedAsset a = NewFixedAsset(1, fakTangible, AUse);
    // Plans and events below carry the same 7. An event with another AssetId does not count
    // towards this card, as EventValidation shows.
    a.Id = 7;
    a.InventoryNumber = QStringLiteral("ST/1");
    a.Name = QStringLiteral("Maszyna");
    a.KstSymbol = QStringLiteral("491");
    a.InitialValue = BtAmount(AValue);
    a.Rate = Currency::FromInt(20);
    return a;
}

TFixedAssetBalancePlan BtLinear(int AMonths)
{
    // The fresh plan follows the tax plan until Method is set. With AMonths 0 the linear method
    // falls back on Rate, which the caller must then fill in.
    TFixedAssetBalancePlan p = NewBalancePlan(7);
    p.Method = bmLinear;
    p.UsefulLifeMonths = AMonths;
    return p;
}

TFixedAssetBalanceEvent BtEvent(TDateTime ADate, TBalanceEventKind AKind, const char* AAmount, qint32 AId = 0)
{
    TFixedAssetBalanceEvent e;
    e.Id = AId;
    e.AssetId = 7;
    e.Date = ADate;
    e.Kind = AKind;
    e.Amount = BtAmount(AAmount);
    return e;
}

// Built from the card alone, with the remaining inputs empty or zero. Changes handed to BtCalc
// therefore do not reach this tax plan.
TDepreciationPlan BtTaxPlan(const TFixedAsset& AAsset)
{
    TDepreciationPlan p;
    CalculateDepreciationPlan(p, AAsset, {}, 0, {});
    return p;
}

// The optional inputs come in the order events, units, changes, while CalculateBalancePlan takes
// the changes second. Keep the two orders apart when adding an argument.
TBalancePlanResult BtCalc(const TFixedAsset& AAsset, const TFixedAssetBalancePlan& APlan, const TFixedAssetBalanceEvents& AEvents = {},
                          const TFixedAssetUnitsList& AUnits = {}, const TFixedAssetChanges& AChanges = {})
{
    return CalculateBalancePlan(AAsset, AChanges, APlan, AEvents, AUnits, BtTaxPlan(AAsset));
}

// The month is padded to two digits, so March 2025 reads "03.2025" and not "3.2025".
QString BtMonth(const TBalanceEntry& AEntry)
{
    return QStringLiteral("%1.%2").arg(AEntry.Month, 2, 10, QChar(u'0')).arg(AEntry.Year);
}

// "mm.yyyy amount" of the entries.
QStringList BtLines(const TBalancePlanResult& AResult, int AFirst = 0, int ACount = -1)
{
    // A count of -1 runs to the end of the list. Comparing BtLines(r, 59) with a one-item list
    // thus also proves that the 60th entry is the last one.
    QStringList r;
    for (const TBalanceEntry& e : AResult.Entries.mid(AFirst, ACount))
        r << BtMonth(e) + u' ' + e.Amount.ToPlainString(2);
    return r;
}

// Adds up the depreciation amounts alone. Opening accumulated amounts, write-downs and reversals
// are left out, so a test that reconciles with the initial value adds them itself.
Currency BtSum(const TBalancePlanResult& AResult)
{
    Currency r;
    for (const TBalanceEntry& e : AResult.Entries)
        r += e.Amount;
    return r;
}

} // namespace

TEST(FixedAssetBalanceTest, RoundsToTheGroszHalvesAwayFromZeroAtAnySize)
{
    // 1.005 is stored as a double slightly below the half, and 1.005 * 100 gives
    // 100.49999999999999, so plain rounding would yield 1.00. The tolerance that lifts it must
    // also work near 50 million, where doubles lie further apart, yet stay small enough that
    // 0.124999 and 49999999.994999 still round down.
    const struct {
        double Value;
        const char* Expected;
    } cases[] = {
        {0.125, "0.13"}, {-0.125, "-0.13"}, {1.005, "1.01"}, {-1.005, "-1.01"}, {2.675, "2.68"}, {0.124999, "0.12"},
        {50000000.125, "50000000.13"}, {50000000.005, "50000000.01"}, {49999999.994999, "49999999.99"}, {0, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundBalanceAmount(c.Value), BtAmount(c.Expected)) << c.Value;
}

TEST(FixedAssetBalanceTest, CodesTextsAndNormalisation)
{
    // Codes 1 to 6 must survive the round trip through the enum. The neighbouring code 7 is
    // refused with an exception, so a new method means moving both limits here.
    for (int code = 1; code <= 6; ++code)
        EXPECT_EQ(BalanceMethodCode(BalanceMethodFromCode(code)), code);
    EXPECT_EQ(MessageOf<EFixedAssetError>([] { BalanceMethodFromCode(7); }), u"Nieznana metoda amortyzacji bilansowej: 7.");
    // An unknown event kind raises EFixedAssetBalanceError, whereas an unknown method raises
    // EFixedAssetError. Callers that catch by type have to tell them apart.
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([] { BalanceEventKindFromCode(0); }),
              u"Nieznany rodzaj zdarzenia planu bilansowego: 0.");
    EXPECT_EQ(BalanceEventKindText(BalanceEventKindFromCode(2)), u"Rozwiązanie odpisu aktualizującego");
    // Unlike the conversion from a code, the text function does not throw on a value outside the
    // enum but falls back to the text for no depreciation.
    EXPECT_EQ(BalanceMethodText(TBalanceMethod(9)), u"Bez amortyzacji");

    TFixedAssetBalancePlan p = BtLinear(0);
    p.Rate = Currency::FromInt(20);
    EXPECT_EQ(BalancePlanText(p), u"Liniowa 20%");
    EXPECT_EQ(BalanceAnnualRate(p), Currency::FromInt(20));
    // Rate is still 20 here, so this also shows that a useful life takes precedence over the rate:
    // 1200 / 36 months gives 33.33 % a year.
    p.UsefulLifeMonths = 36;
    p.ResidualValue = BtAmount("1234.5");
    EXPECT_EQ(BalancePlanText(p), u"Liniowa - 36 mies., wartość rezydualna 1 234,50 zł");
    EXPECT_EQ(BalanceAnnualRate(p), BtAmount("33.33"));
    // The same plan object is reused for the next methods, so the life and residual value are
    // cleared to keep them out of the following texts.
    p.UsefulLifeMonths = 0;
    p.ResidualValue = Currency();
    p.Method = bmDegressive;
    p.Coefficient = Currency::FromInt(2);
    EXPECT_EQ(BalancePlanText(p), u"Degresywna 20% × 2,0");
    p.Method = bmUnits;
    // Units are printed without padding zeros, 12 500,5, while money keeps two decimals, as in 1
    // 234,50 above.
    p.TotalUnits = BtAmount("12500.5");
    EXPECT_EQ(BalancePlanText(p), u"Naturalna (jednostki) - 12 500,5 jedn.");
    p.Method = bmOneOff;
    // Rate still holds 20, so the 100 % comes from the one-off method itself and not from the
    // field.
    EXPECT_EQ(BalanceAnnualRate(p), Currency::FromInt(100));

    // Normalisation drops what the method does not use; bmTax keeps only notes.
    TFixedAssetBalancePlan t = p;
    // The copy still carries rate 20, coefficient 2 and 12 500.5 units from the steps above, which
    // gives the normalisation something to clear.
    t.Method = bmTax;
    t.Notes = QStringLiteral("  uwaga  ");
    t.ResidualValue = t.InitialValue = t.OpeningAccumulated = Currency::FromInt(5);
    t.StartMonth = t.OpeningMonth = EncodeDate(2025, 3, 17);
    t = NormalizeBalancePlan(t);
    EXPECT_EQ(t.Notes, u"uwaga");
    // The neutral coefficient is 1, not 0, because it is a multiplier of the rate.
    EXPECT_EQ(t.Coefficient, Currency::FromInt(1));
    EXPECT_TRUE(t.Rate.IsZero() && t.TotalUnits.IsZero() && t.ResidualValue.IsZero() && t.InitialValue.IsZero());
    EXPECT_TRUE(t.StartMonth == 0 && t.OpeningMonth == 0 && t.OpeningAccumulated.IsZero());
    TFixedAssetBalancePlan l = BtLinear(60);
    // A date inside the month is cut back to its first day: 17 March becomes 1 March.
    l.StartMonth = EncodeDate(2025, 3, 17);
    // Normalising silently drops this amount, while ValidateBalancePlan reports it as an error.
    // Normalising before validating would therefore lose the message.
    l.OpeningAccumulated = Currency::FromInt(100);
    l = NormalizeBalancePlan(l);
    EXPECT_EQ(l.StartMonth, EncodeDate(2025, 3, 1));
    EXPECT_TRUE(l.OpeningAccumulated.IsZero()) << "an opening amount without its month";

    const TFixedAssetBalanceEvent w = BtEvent(EncodeDate(2025, 6, 30), bekImpairment, "1500");
    TFixedAssetBalanceEvent r = BtEvent(EncodeDate(2025, 5, 2), bekReversal, "200");
    // The surrounding spaces are trimmed in the event text, which ends in "- wycena".
    r.Description = QStringLiteral(" wycena ");
    EXPECT_EQ(BalanceEventText(w), u"Odpis aktualizujący 30.06.2025: 1 500,00 zł");
    EXPECT_EQ(BalanceEventText(r), u"Rozwiązanie odpisu aktualizującego 02.05.2025: 200,00 zł - wycena");
    const TFixedAssetBalanceEvents sorted = SortBalanceEvents({w, r, BtEvent(EncodeDate(2025, 6, 30) + 0.75, bekReversal, "1", 3)});
    EXPECT_EQ(sorted.at(0).Kind, bekReversal);
    EXPECT_EQ(sorted.at(2).Id, 3) << "the same day keeps its order";
    // 1 500 - 200 - 1 = 1 299. The last reversal is stamped 18:00 on 30 June and still counts for
    // a balance asked at midnight of that day, so whole days are compared.
    EXPECT_EQ(ImpairmentBalanceAt(sorted, EncodeDate(2025, 6, 30)), BtAmount("1299"));
}

TEST(FixedAssetBalanceTest, PlanValidationGivesTheFirstFailingRule)
{
    // The limits in the cases hang on this card: a value of 10 000 and use from 15 March 2025.
    // Changing either one moves the boundary values below.
    const TFixedAsset card = BtCard("10000", EncodeDate(2025, 3, 15));
    auto plan = [](TBalanceMethod AMethod) {
        TFixedAssetBalancePlan p = NewBalancePlan(7);
        p.Method = AMethod;
        return p;
    };
    // An empty message means the plan is valid. A residual of 15 000 passes because the plan's own
    // 20 000 replaces the card's 10 000 as the base. An opening amount of 9 000.01 fails because
    // 10 000 - 1 000 leaves 9 000 to depreciate. A start on 1 March passes although use began on
    // the 15th, since months are compared. The tax plan ignores a residual of 99 999, but its
    // notes are still checked for length.
    const struct {
        const char* Case;
        std::function<void(TFixedAssetBalancePlan&)> Set;
        const char* Message;
    } cases[] = {
        {"tax plan", [&](auto& p) { p = plan(bmTax); p.ResidualValue = Currency::FromInt(99999); }, ""},
        {"notes", [&](auto& p) { p = plan(bmTax); p.Notes = QString(501, u'x'); }, "Uwagi planu bilansowego są za długie."},
        {"negative value", [&](auto& p) { p = BtLinear(60); p.InitialValue = Currency::FromInt(-1); },
         "Wartość początkowa bilansowa nie może być ujemna."},
        {"residual at base", [&](auto& p) { p = BtLinear(60); p.ResidualValue = Currency::FromInt(10000); },
         "Wartość rezydualna musi być mniejsza od wartości początkowej (art. 32 ust. 1 UoR)."},
        {"residual below own base", [&](auto& p) { p = BtLinear(60); p.InitialValue = Currency::FromInt(20000); p.ResidualValue = Currency::FromInt(15000); }, ""},
        {"residual without depreciation", [&](auto& p) { p = plan(bmNone); p.ResidualValue = Currency::FromInt(1); },
         "Wartość rezydualna dotyczy środków amortyzowanych."},
        {"life too long", [&](auto& p) { p = BtLinear(1201); }, "Okres ekonomicznej użyteczności - od 1 do 1200 miesięcy."},
        {"linear without life or rate", [&](auto& p) { p = BtLinear(0); },
         "Metoda liniowa - podaj okres ekonomicznej użyteczności (miesiące) albo stawkę roczną (od 0,01 do 100%)."},
        {"degressive rate", [&](auto& p) { p = plan(bmDegressive); p.Rate = BtAmount("100.01"); },
         "Metoda degresywna - podaj stawkę roczną (od 0,01 do 100%)."},
        {"degressive coefficient", [&](auto& p) { p = plan(bmDegressive); p.Rate = Currency::FromInt(20); p.Coefficient = BtAmount("3.01"); },
         "Współczynnik metody degresywnej - od 1 do 3."},
        {"units", [&](auto& p) { p = plan(bmUnits); }, "Metoda naturalna - podaj planowaną liczbę jednostek (produkcji, godzin pracy, kilometrów)."},
        {"start before use", [&](auto& p) { p = BtLinear(60); p.StartMonth = EncodeDate(2025, 2, 28); },
         "Amortyzacja bilansowa zaczyna się nie wcześniej niż w miesiącu przyjęcia do używania (art. 32 ust. 1 UoR)."},
        {"start in the month of use", [&](auto& p) { p = BtLinear(60); p.StartMonth = EncodeDate(2025, 3, 1); }, ""},
        {"opening above the depreciable", [&](auto& p) { p = BtLinear(60); p.ResidualValue = Currency::FromInt(1000); p.OpeningMonth = EncodeDate(2026, 1, 1); p.OpeningAccumulated = BtAmount("9000.01"); },
         "Umorzenie bilansowe przed przejściem musi mieścić się w wartości do umorzenia."},
        {"opening without month", [&](auto& p) { p = BtLinear(60); p.OpeningAccumulated = Currency::FromInt(100); },
         "Podaj miesiąc przejścia - od niego plan bilansowy liczy program."},
    };
    for (const auto& c : cases) {
        // Each Set assigns a whole new plan before changing fields, so nothing carries over from
        // one case to the next.
        TFixedAssetBalancePlan p;
        c.Set(p);
        EXPECT_EQ(ValidateBalancePlan(p, card), QString::fromUtf8(c.Message)) << c.Case;
    }
}

TEST(FixedAssetBalanceTest, EventValidation)
{
    TFixedAsset card = BtCard("10000", EncodeDate(2025, 3, 15));
    card.DisposalDate = EncodeDate(2026, 6, 30);
    // In July the balance is 1 000 - 400 = 600, the most that can be reversed. The 5 000 from
    // April would raise that limit, and it would also cover a reversal on 30 April, if it counted
    // for this card.
    const TFixedAssetBalanceEvents stored = {BtEvent(EncodeDate(2025, 5, 1), bekImpairment, "1000", 1),
                                             BtEvent(EncodeDate(2025, 6, 1), bekReversal, "400", 2),
                                             BtEvent(EncodeDate(2025, 4, 1), bekImpairment, "5000", 3)};
    TFixedAssetBalanceEvents others = stored;
    others[2].AssetId = 8; // another card's write-down does not cover this one's reversal
    // The cases sit on both sides of each limit: 600 passes and 600.01 fails, and noon on the
    // disposal day passes while the next day fails. The reversal of 30 April finds a balance of 0
    // because the card's own write-down comes a day later; later events do not cover earlier
    // reversals.
    const struct {
        const char* Case;
        TFixedAssetBalanceEvent Event;
        const char* Message;
    } cases[] = {
        {"no date", BtEvent(0, bekImpairment, "1"), "Podaj datę odpisu aktualizującego."},
        {"before acquisition", BtEvent(EncodeDate(2025, 3, 14), bekImpairment, "1"), "Odpis aktualizujący nie może być wcześniejszy niż nabycie środka."},
        {"after disposal", BtEvent(EncodeDate(2026, 7, 1), bekImpairment, "1"), "Odpis aktualizujący nie może być późniejszy niż zbycie lub likwidacja."},
        {"on the disposal day", BtEvent(EncodeDate(2026, 6, 30) + 0.5, bekImpairment, "1"), ""},
        {"zero", BtEvent(EncodeDate(2025, 7, 1), bekImpairment, "0"), "Podaj kwotę odpisu aktualizującego (większą od 0)."},
        {"reversal within", BtEvent(EncodeDate(2025, 7, 1), bekReversal, "600"), ""},
        {"reversal above", BtEvent(EncodeDate(2025, 7, 1), bekReversal, "600.01"),
         "Rozwiązanie odpisu (600,01 zł) przekracza odpisy aktualizujące do tego dnia (600,00 zł)."},
        {"reversal before the write-down", BtEvent(EncodeDate(2025, 4, 30), bekReversal, "1"),
         "Rozwiązanie odpisu (1,00 zł) przekracza odpisy aktualizujące do tego dnia (0,00 zł)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidateBalanceEvent(c.Event, card, others), QString::fromUtf8(c.Message)) << c.Case;
    TFixedAssetBalanceEvent longText = BtEvent(EncodeDate(2025, 7, 1), bekImpairment, "1");
    longText.Description = QString(501, u'x');
    EXPECT_EQ(ValidateBalanceEvent(longText, card, stored), u"Opis odpisu aktualizującego jest za długi.");
    // 500 characters is the longest description allowed. Shortening it to that length lets the
    // check move on to the document number.
    longText.Description = QString(500, u'x');
    longText.Document = QStringLiteral(" ") + QString(101, u'x');
    EXPECT_EQ(ValidateBalanceEvent(longText, card, stored), u"Numer dokumentu jest za długi.");
}

TEST(FixedAssetBalanceTest, LinearByUsefulLifeEndsAtTheResidualValue)
{
    // 6 500,00 with a residual value of 500,00: 6 000,00 over 60 months from the month after taking into use.
    const TFixedAsset card = BtCard("6500", EncodeDate(2025, 3, 15));
    TFixedAssetBalancePlan plan = BtLinear(60);
    plan.ResidualValue = Currency::FromInt(500);
    const TBalancePlanResult r = BtCalc(card, plan);
    // ASSERT stops the test on a wrong count, so the indexed reads and last() below do not run on
    // a list that is too short.
    ASSERT_EQ(BalanceEntryCount(r), 60);
    EXPECT_EQ(BtLines(r, 0, 2), (QStringList{"04.2025 100.00", "05.2025 100.00"}));
    EXPECT_EQ(BtLines(r, 59), QStringList{"03.2030 100.00"});
    EXPECT_EQ(r.Entries.last().NetValue, Currency::FromInt(500));
    EXPECT_TRUE(r.FullyDepreciated);
    EXPECT_EQ(r.FirstMonth, EncodeDate(2025, 4, 1));
    EXPECT_EQ(r.LastMonth, EncodeDate(2030, 3, 1));
    // April to December is nine months of 100, so 900 for the year and 6 500 - 900 = 5 600 at its
    // end. A date before the first month gives the full initial value.
    EXPECT_EQ(BalanceAmountBetween(r, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)), Currency::FromInt(900));
    EXPECT_EQ(BalanceNetValueAt(r, EncodeDate(2025, 12, 31)), Currency::FromInt(5600));
    EXPECT_EQ(BalanceNetValueAt(r, EncodeDate(2025, 1, 31)), Currency::FromInt(6500));

    // 1 000,00 over 60 months: 16,67 a month, the 60th takes what remains.
    const TBalancePlanResult odd = BtCalc(BtCard("1000", EncodeDate(2025, 3, 15)), BtLinear(60));
    ASSERT_EQ(BalanceEntryCount(odd), 60);
    EXPECT_EQ(odd.Entries.first().Amount, BtAmount("16.67"));
    // 59 × 16.67 = 983.53, which leaves 16.47 for the last month. Rounding differences collect
    // there, so the sum is exactly 1 000.
    EXPECT_EQ(odd.Entries.last().Amount, BtAmount("16.47"));
    EXPECT_EQ(BtSum(odd), Currency::FromInt(1000));

    // By an annual rate: 12 000,00 at 15 % is 150,00 a month.
    TFixedAssetBalancePlan byRate = BtLinear(0);
    // The rate applies because the useful life is 0. 12 000 × 15 % / 12 = 150, charged for 80
    // months.
    byRate.Rate = Currency::FromInt(15);
    const TBalancePlanResult rate = BtCalc(BtCard("12000", EncodeDate(2025, 3, 15)), byRate);
    EXPECT_EQ(rate.Entries.first().Amount, Currency::FromInt(150));
    EXPECT_EQ(BtSum(rate), Currency::FromInt(12000));
}

TEST(FixedAssetBalanceTest, TransitionMonthStartsTheComputedPart)
{
    const TFixedAsset card = BtCard("6000", EncodeDate(2019, 12, 10));
    TFixedAssetBalancePlan plan = BtLinear(60);
    plan.StartMonth = EncodeDate(2020, 1, 1);
    plan.OpeningMonth = EncodeDate(2022, 1, 1);
    // January 2020 to December 2021 is 24 months of 100, so 2 400 is already written off. The
    // other 3 600 falls on the 36 months left of the 60, which keeps the instalment at 100 and the
    // end in December 2024.
    plan.OpeningAccumulated = Currency::FromInt(2400);
    const TBalancePlanResult r = BtCalc(card, plan);
    EXPECT_EQ(r.FirstMonth, EncodeDate(2022, 1, 1));
    EXPECT_EQ(r.OpeningAccumulated, Currency::FromInt(2400));
    ASSERT_EQ(BalanceEntryCount(r), 36);
    EXPECT_EQ(BtLines(r, 35), QStringList{"12.2024 100.00"});
    // Accumulated starts from the opening amount: 2 400 + 36 × 100 = 6 000.
    EXPECT_EQ(r.Entries.last().Accumulated, Currency::FromInt(6000));

    // A transition month not later than the first month is ignored with its amount.
    plan.OpeningMonth = EncodeDate(2020, 1, 1);
    const TBalancePlanResult ignored = BtCalc(card, plan);
    EXPECT_EQ(ignored.FirstMonth, EncodeDate(2020, 1, 1));
    EXPECT_TRUE(ignored.OpeningAccumulated.IsZero());
    // The opening amount is dropped together with its month, so all 60 instalments are computed
    // again from January 2020.
    EXPECT_EQ(BalanceEntryCount(ignored), 60);
}

TEST(FixedAssetBalanceTest, StartsEndsAndMessages)
{
    TFixedAsset card = BtCard("4000", EncodeDate(2025, 3, 15));
    TFixedAssetBalancePlan oneOff = NewBalancePlan(7);
    oneOff.Method = bmOneOff;
    // The one-off charge falls in the month of taking into use, March, whereas the linear plan
    // begins a month later.
    EXPECT_EQ(BtLines(BtCalc(card, oneOff)), QStringList{"03.2025 4000.00"});

    TFixedAsset disposed = card;
    // The month of disposal is still charged, then the schedule stops. The card is left not fully
    // depreciated, since most of the 60 months were not reached.
    disposed.DisposalDate = EncodeDate(2026, 3, 20);
    const TBalancePlanResult d = BtCalc(disposed, BtLinear(60));
    EXPECT_EQ(BtMonth(d.Entries.last()), u"03.2026");
    EXPECT_FALSE(d.FullyDepreciated);

    TFixedAsset noUse = card;
    // Without a date of use there is no first month to derive, so the result is a message and no
    // entries. An explicit StartMonth in the plan fills that gap.
    noUse.UseDate = 0;
    const TBalancePlanResult n = BtCalc(noUse, BtLinear(60));
    EXPECT_EQ(n.Message, u"Brak daty przyjęcia do używania.");
    EXPECT_TRUE(n.Entries.isEmpty());
    TFixedAssetBalancePlan started = BtLinear(60);
    started.StartMonth = EncodeDate(2025, 6, 1);
    EXPECT_EQ(BtMonth(BtCalc(noUse, started).Entries.first()), u"06.2025");

    TFixedAssetBalancePlan none = NewBalancePlan(7);
    none.Method = bmNone;
    EXPECT_EQ(BtCalc(card, none).Message, u"Bez amortyzacji bilansowej.");
    // Without depreciation an event still produces an entry of its own, because the net value
    // changes: 4 000 - 300 = 3 700.
    const TBalancePlanResult withEvent = BtCalc(card, none, {BtEvent(EncodeDate(2025, 9, 30), bekImpairment, "300")});
    ASSERT_EQ(BalanceEntryCount(withEvent), 1);
    EXPECT_EQ(withEvent.Entries.first().Impairment, Currency::FromInt(300));
    EXPECT_EQ(withEvent.Entries.first().NetValue, Currency::FromInt(3700));
}

TEST(FixedAssetBalanceTest, WriteDownsShrinkLaterAmountsInProportion)
{
    // 100,00 a month; after 10 months 5 000,00 remains, a write-down of 1 000,00 leaves 4/5 of it.
    const TFixedAsset card = BtCard("6000", EncodeDate(2025, 3, 15));
    const TBalancePlanResult r = BtCalc(card, BtLinear(60), {BtEvent(EncodeDate(2026, 1, 31), bekImpairment, "1000")});
    const int jan = IndexOfBalanceEntry(r, 2026, 1);
    // The index is checked before use, since a month without an entry has no valid position to
    // pass to at().
    ASSERT_GE(jan, 0);
    EXPECT_EQ(r.Entries.at(jan).Amount, Currency::FromInt(100)) << "the month's amount comes before its event";
    EXPECT_EQ(r.Entries.at(jan).Impairment, Currency::FromInt(1000));
    EXPECT_EQ(r.Entries.at(jan).NetValue, Currency::FromInt(4000));
    // The write-down lowers the instalment, not the number of months: 100 × 4 000 / 5 000 = 80,
    // and the 50 months left × 80 use up the 4 000. The schedule still ends after 60 entries.
    EXPECT_EQ(r.Entries.at(jan + 1).Amount, Currency::FromInt(80));
    EXPECT_EQ(r.Entries.last().NetValue, Currency());
    EXPECT_EQ(BtSum(r) + Currency::FromInt(1000), Currency::FromInt(6000));
    EXPECT_EQ(BalanceEntryCount(r), 60);

    // A write-down before the first month scales from the start; its reversal in a later month restores it.
    const TBalancePlanResult early = BtCalc(card, BtLinear(60),
                                            {BtEvent(EncodeDate(2025, 3, 20), bekImpairment, "1500"),
                                             BtEvent(EncodeDate(2025, 6, 10), bekReversal, "500")});
    // The event of 20 March precedes the first month, April, and has no entry to sit in, so it
    // goes to OpeningImpairment. The instalment starts at (6 000 - 1 500) / 60 = 75.
    EXPECT_EQ(early.OpeningImpairment, BtAmount("1500"));
    EXPECT_EQ(early.Entries.first().Amount, Currency::FromInt(75));
    const int jun = IndexOfBalanceEntry(early, 2025, 6);
    EXPECT_EQ(early.Entries.at(jun).Reversal, Currency::FromInt(500));
    // 4 500 - 3×75 = 4 275 before the reversal, 4 775 after: 75 × 4 775 / 4 275.
    EXPECT_EQ(early.Entries.at(jun + 1).Amount, BtAmount("83.77"));
    // 1 500 - 500 = 1 000: the balance joins the opening write-down with the later reversal.
    EXPECT_EQ(BalanceImpairmentAt(early, EncodeDate(2025, 12, 31)), Currency::FromInt(1000));

    // The tax method follows the tax plan and shrinks alike: 12 000 at 20 % is 200,00 a month.
    TFixedAsset taxCard = BtCard("12000", EncodeDate(2025, 3, 15));
    // The plan is left as created, which means the tax method. Nine months of 200 take 12 000 down
    // to 10 200, and 200 × 7 650 / 10 200 = 150 from January.
    const TBalancePlanResult tax = BtCalc(taxCard, NewBalancePlan(7), {BtEvent(EncodeDate(2025, 12, 31), bekImpairment, "2550")});
    EXPECT_EQ(tax.Entries.first().Amount, Currency::FromInt(200));
    const int dec = IndexOfBalanceEntry(tax, 2025, 12);
    EXPECT_EQ(tax.Entries.at(dec + 1).Amount, Currency::FromInt(150)) << "10 200 left, 7 650 after the write-down";
    EXPECT_TRUE(tax.FullyDepreciated);
    EXPECT_EQ(tax.Entries.last().NetValue, Currency());
}

TEST(FixedAssetBalanceTest, DegressiveSwitchesToLinearForGood)
{
    // 10 000,00 at 20 % × 2 from January 2025: 4 000 a year, then 2 400, then linear 2 000 beats 1 440.
    const TFixedAsset card = BtCard("10000", EncodeDate(2024, 12, 10));
    TFixedAssetBalancePlan p = NewBalancePlan(7);
    p.Method = bmDegressive;
    p.Rate = Currency::FromInt(20);
    p.Coefficient = Currency::FromInt(2);
    const TBalancePlanResult r = BtCalc(card, p);
    // The base is the net value at the start of the year: 10 000 × 40 % / 12 = 333.33, then 6 000
    // × 40 % / 12 = 200. In 2027 the remaining 3 600 would give 1 440, less than the linear 10 000
    // × 20 % = 2 000, so 166.67 a month applies. June 2028 checks that the linear amount stays in
    // the following year.
    const struct {
        int Year, Month;
        const char* Amount;
    } cases[] = {{2025, 1, "333.33"}, {2025, 12, "333.33"}, {2026, 1, "200.00"}, {2026, 12, "200.00"},
                 {2027, 1, "166.67"}, {2028, 6, "166.67"}};
    for (const auto& c : cases) {
        const int i = IndexOfBalanceEntry(r, c.Year, c.Month);
        ASSERT_GE(i, 0) << c.Year << "-" << c.Month;
        EXPECT_EQ(r.Entries.at(i).Amount, BtAmount(c.Amount)) << c.Year << "-" << c.Month;
    }
    // Twelve instalments of 333.33 make 3 999.96, so the monthly rounding has to be made up by the
    // end for the total to be exactly 10 000.
    EXPECT_EQ(BtSum(r), Currency::FromInt(10000));
    EXPECT_TRUE(r.FullyDepreciated);
}

TEST(FixedAssetBalanceTest, UnitsOfProduction)
{
    const TFixedAsset card = BtCard("10000", EncodeDate(2025, 3, 15));
    TFixedAssetBalancePlan p = NewBalancePlan(7);
    p.Method = bmUnits;
    p.TotalUnits = Currency::FromInt(1000);
    // The fields are filled by position: id, asset, year, month and units. Reordering the struct
    // would change what these rows mean.
    auto units = [](int AYear, int AMonth, int AUnits) { return TFixedAssetUnits{0, 7, AYear, AMonth, Currency::FromInt(AUnits)}; };
    TFixedAssetUnitsList list = AddBalanceUnits({}, units(2025, 4, 100));
    list = AddBalanceUnits(list, units(2025, 6, 300));
    // Month 13 does not exist. The row must neither move the last month past June nor add an entry
    // to the schedule.
    list = AddBalanceUnits(list, units(2025, 13, 50));
    EXPECT_EQ(LastUnitsMonth(list), EncodeDate(2025, 6, 1));
    // One unit is worth 10 000 / 1 000 = 10, so 100 units give 1 000 and 300 give 3 000. May has
    // no units and gets no entry.
    EXPECT_EQ(BtLines(BtCalc(card, p, {}, list)), (QStringList{"04.2025 1000.00", "06.2025 3000.00"}));

    // This brings the units to 1 100, above the planned 1 000. At 10 a unit August would cost 7
    // 000, but 6 000 is left, so the amount is capped there.
    list = AddBalanceUnits(list, units(2025, 8, 700));
    const TBalancePlanResult full = BtCalc(card, p, {}, list);
    EXPECT_EQ(BtLines(full).last(), u"08.2025 6000.00") << "the month reaching the total takes the remainder";
    EXPECT_TRUE(full.FullyDepreciated);
    EXPECT_EQ(UnitsOfMonth(list, 2025, 6), Currency::FromInt(300));
}
