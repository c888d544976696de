// Hand computations from the regulation's rules, each rounded to grosze half away from zero, over the
// fixture rate table and the statutory values of 2023 on.

#include "trips/uTripSettlement.h"

#include "TripTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Finds the first line of a kind, or nullptr when the settlement has none. The pointer leads into
// S.Lines, so the settlement has to be kept in a variable for as long as the line is used.
const TTripSettlementLine* LineOf(const TTripSettlement& S, TTripLineKind AKind)
{
    for (const TTripSettlementLine& l : S.Lines)
        if (l.Kind == AKind)
            return &l;
    return nullptr;
}

// Settles with the shared fixture rates; a test varies only the trip and, where it matters, the
// company settings.
TTripSettlement Settle(const TBusinessTrip& ATrip, const TTripSettings& ASettings = TTripSettings::Default(1))
{
    return CalculateTrip(ATrip, TripFixtureRates(), ASettings);
}

// Builds a cost with a known Id of 50, so that a settlement line can be traced back to it through
// CostId. The quantity means kilometres for mileage and nights for a lodging lump sum; for those
// two kinds the tests leave the amount at 0, because it is computed.
TTripCost CostOf(TTripCostKind AKind, const char* AAmount, const char* AQuantity = "1")
{
    TTripCost c = TTripCost::New(7, AKind);
    c.Id = 50;
    c.Amount = TripAmount(AAmount);
    c.Quantity = TripAmount(AQuantity);
    return c;
}

} // namespace

TEST(TripSettlementTest, DomesticDietsByLengthAndMeals)
{
    // The full diet is 45.00. Within a single day, less than 8 h gives nothing, 8 to 12 h half and
    // more than 12 h the whole. Once a full 24 h has passed, a started day of up to 8 h gives half
    // and a longer one the whole: 1920 minutes are 24 h + 8 h, 45.00 + 22.50 = 67.50, and one
    // minute more makes it 90.00. Lunch takes half of the full rate, so half a diet with lunch is
    // 22.50 - 22.50 = 0.00.
    const struct {
        const char* Name;
        int Minutes;
        bool Lunch;
        const char* Diet; // nullptr: no diet line at all
        int Days;
    } cases[] = {
        {"08:00-15:59", 479, false, nullptr, 0},
        {"08:00-16:00", 480, false, "22.50", 1},
        {"08:00-20:00", 720, false, "22.50", 1},
        {"08:00-20:01", 721, false, "45.00", 1},
        {"24 h", 1440, false, "45.00", 1},
        {"32 h", 1920, false, "67.50", 2},
        {"32 h 1 min", 1921, false, "90.00", 2},
        {"full day, lunch only", 721, true, "22.50", 1},
        {"half day, lunch", 480, true, "0.00", 1},
    };
    for (const auto& c : cases) {
        TBusinessTrip t = TripOf(c.Minutes);
        if (c.Lunch) {
            TTripMeals m;
            m.DayNumber = 1;
            m.Lunch = true;
            t.Meals.push_back(m);
        }
        const TTripSettlement s = Settle(t);
        const TTripSettlementLine* diet = LineOf(s, tlkDomesticDiet);
        // No line and a line of 0.00 are different results: too short a trip has no diet line,
        // while a diet used up by meals keeps its line.
        if (!c.Diet) {
            EXPECT_EQ(diet, nullptr) << c.Name;
            continue;
        }
        ASSERT_NE(diet, nullptr) << c.Name;
        EXPECT_EQ(TripPlain(diet->Amount), QString::fromLatin1(c.Diet)) << c.Name;
        // The text counts started days, and the noun changes with the number: 1 doba, 2 doby.
        EXPECT_EQ(diet->Description, QStringLiteral("Diety - podróż krajowa (%1 %2)").arg(c.Days).arg(c.Days == 1 ? QStringLiteral("doba") : QStringLiteral("doby")))
            << c.Name;
        EXPECT_EQ(TripPlain(s.Totals.DietPln), QString::fromLatin1(c.Diet)) << c.Name;
        EXPECT_TRUE(s.Totals.Complete) << c.Name;
    }

    // The reductions are shares of the full rate: breakfast 25 %, dinner 25 % of 45.00 off a full day.
    TBusinessTrip meals = TripOf(1440);
    TTripMeals m;
    m.DayNumber = 1;
    m.Breakfast = m.Dinner = m.Hospital = true; // a hospital day counts abroad only
    meals.Meals.push_back(m);
    const TTripSettlement s = Settle(meals);
    ASSERT_EQ(s.Days.size(), 1u);
    // The day keeps its base and its reduction apart. Breakfast and dinner take 11.25 each, so the
    // reduction is 22.50, and the hospital flag adds nothing to it.
    EXPECT_EQ(TripPlain(s.Days[0].Base), QStringLiteral("45.00"));
    EXPECT_EQ(TripPlain(s.Days[0].Reduction), QStringLiteral("22.50"));
    EXPECT_EQ(s.Days[0].PlaceText(), QStringLiteral("Kraj"));

    // 5 h at home before the border and 4 h after it are one stretch of 9 h: half a diet, not two nothings.
    TBusinessTrip pieces = TripOf(0);
    // The stage begins 300 minutes after departure and lasts 600. The return is set afterwards
    // because it is counted from the end of the foreign part.
    AddTripStage(pieces, QStringLiteral("DE"), 300, 600);
    pieces.ReturnAt = TripMinutesLater(pieces.ForeignEndAt, 240);
    const TTripSettlement both = Settle(pieces);
    const TTripSettlementLine* domestic = LineOf(both, tlkDomesticDiet);
    ASSERT_NE(domestic, nullptr);
    EXPECT_EQ(TripPlain(domestic->Amount), QStringLiteral("22.50"));
    // 300 + 240 minutes at home are joined into one domestic day of 540, which passes the 8 h that
    // neither part reaches alone.
    EXPECT_EQ(both.Days.front().Minutes, 540);
}

TEST(TripSettlementTest, CompanyDietBelowTheStatutoryOneIsPaidWithAWarning)
{
    TTripSettings settings = TTripSettings::Default(1);
    // The company pays 40 where the statutory diet is 45. The lower amount is what counts for the
    // payment, the exemption and the tax cost; the line's limit still shows 45.00.
    settings.DomesticDiet = TripAmount("40");
    const TTripSettlement s = Settle(TripOf(721), settings);
    const TTripSettlementLine* diet = LineOf(s, tlkDomesticDiet);
    ASSERT_NE(diet, nullptr);
    EXPECT_EQ(TripPlain(diet->Amount), QStringLiteral("40.00"));
    EXPECT_EQ(TripPlain(diet->Limit), QStringLiteral("45.00"));
    EXPECT_EQ(TripPlain(diet->TaxCost), QStringLiteral("40.00"));
    EXPECT_EQ(TripPlain(s.Totals.ExemptPln), QStringLiteral("40.00"));
    EXPECT_TRUE(s.Totals.ExcessPln.IsZero());
    // The next check reads Warnings[0], so an empty list must end the test here.
    ASSERT_FALSE(s.Warnings.isEmpty());
    EXPECT_EQ(s.Warnings[0], QStringLiteral("Dieta krajowa z ustawień firmy (40,00 zł) jest niższa niż dieta z rozporządzenia (45,00 zł) - "
                                            "art. 77⁵ § 4 Kodeksu pracy."));

    // A higher company diet is paid too; what passes the statutory one is the employee's income.
    settings.DomesticDiet = TripAmount("50");
    const TTripSettlement higher = Settle(TripOf(721), settings);
    EXPECT_EQ(TripPlain(higher.Totals.ExcessPln), QStringLiteral("5.00"));
    // Of the 50.00 due, 45.00 is paid out with the settlement, and the 5.00 above the statutory
    // diet goes through the payroll instead.
    EXPECT_EQ(TripPlain(higher.Totals.BalancePln), QStringLiteral("45.00"));
    EXPECT_EQ(higher.BalanceText(), QStringLiteral("do wypłaty 45,00 zł, nadwyżka 5,00 zł na liście płac"));
    EXPECT_TRUE(higher.Warnings.last().startsWith(QStringLiteral("Nadwyżka ponad limity rozporządzenia 5,00 zł jest przychodem pracownika")));
}

TEST(TripSettlementTest, ForeignDietsByStageLengthAndMeals)
{
    // The full diet is 60.00 EUR. Up to 8 h gives a third, up to 12 h half, more the whole.
    // Breakfast takes 15 % and lunch and dinner 30 % each, all of the full rate: breakfast alone
    // leaves 60 - 9 = 51.00. Over a third, lunch and dinner would give 20 - 36, which stops at
    // 0.00. All three meals leave 25 % of what the day earned, so half a day gives 7.50, where
    // plain subtraction, 30 - 45, would leave nothing.
    const struct {
        const char* Name;
        int Minutes;
        bool Breakfast, Lunch, Dinner, Hospital;
        const char* Diet;
    } cases[] = {
        {"8 h", 480, false, false, false, false, "20.00"},
        {"12 h", 720, false, false, false, false, "30.00"},
        {"12 h 1 min", 721, false, false, false, false, "60.00"},
        {"1 min", 1, false, false, false, false, "20.00"},
        {"24 h, three meals", 1440, true, true, true, false, "15.00"},
        {"24 h, hospital", 1440, false, false, false, true, "15.00"},
        {"24 h, breakfast only", 1440, true, false, false, false, "51.00"},
        {"24 h, lunch and dinner", 1440, false, true, true, false, "24.00"},
        {"a third, lunch and dinner", 480, false, true, true, false, "0.00"},
        {"a half, three meals", 720, true, true, true, false, "7.50"},
    };
    for (const auto& c : cases) {
        TBusinessTrip t = TripOf(0);
        TTripStage& stage = AddTripStage(t, QStringLiteral("DE"), 120, c.Minutes); // 2 h at home: no domestic diet
        stage.CountryName = QStringLiteral("Niemcy");
        stage.City = QStringLiteral("Berlin");
        TTripMeals m;
        // Meals abroad belong to a stage and a day within it, so the stage's Id has to be copied
        // here; DayNumber alone does not say which stage is meant.
        m.StageId = stage.Id;
        m.DayNumber = 1;
        m.Breakfast = c.Breakfast;
        m.Lunch = c.Lunch;
        m.Dinner = c.Dinner;
        m.Hospital = c.Hospital;
        t.Meals.push_back(m);
        // The amount checked below is in EUR; the rate is there so that the line can also be
        // converted to złoty.
        t.Rates.push_back(TripRate("EUR", 4.3));
        const TTripSettlement s = Settle(t);
        EXPECT_EQ(LineOf(s, tlkDomesticDiet), nullptr) << c.Name;
        const TTripSettlementLine* diet = LineOf(s, tlkForeignDiet);
        ASSERT_NE(diet, nullptr) << c.Name;
        EXPECT_EQ(TripPlain(diet->Amount), QString::fromLatin1(c.Diet)) << c.Name;
        EXPECT_EQ(diet->Currency, QStringLiteral("EUR")) << c.Name;
        EXPECT_EQ(diet->Description, QStringLiteral("Dieta - Niemcy (DE), Berlin (1 doba)")) << c.Name;
        EXPECT_EQ(diet->StageId, stage.Id) << c.Name;
    }

    // At 4.3000 a day in Germany is 258.00 zł, all of it exempt.
    TBusinessTrip day = TripOf(0);
    AddTripStage(day, QStringLiteral("DE"), 120, 1440);
    // The rate is given in lower case on purpose: currencies are matched regardless of case.
    day.Rates.push_back(TripRate("eur", 4.3));
    const TTripSettlement s = Settle(day);
    const TTripSettlementLine* diet = LineOf(s, tlkForeignDiet);
    ASSERT_NE(diet, nullptr);
    EXPECT_TRUE(diet->HasRate);
    EXPECT_EQ(TripPlain(diet->AmountPln), QStringLiteral("258.00"));
    EXPECT_EQ(TripPlain(s.Totals.ExemptPln), QStringLiteral("258.00"));
    // The stretch at home comes before the stage, so the last day is the one in Germany.
    EXPECT_EQ(s.Days.back().PlaceText(), QStringLiteral("Niemcy (DE)"));
    ASSERT_EQ(s.Currencies.size(), 1u);
    EXPECT_EQ(s.Currencies[0].Currency, QStringLiteral("EUR"));
    // The per-currency summary stays in the currency itself: 60.00 EUR, not 258.00 zł.
    EXPECT_EQ(TripPlain(s.Currencies[0].Balance), QStringLiteral("60.00"));
}

TEST(TripSettlementTest, CostsAgainstTheirLimits)
{
    TTripSettings company = TTripSettings::Default(1);
    // A company rate above the statutory maximum of 1.15 zł a kilometre: 100 km give 150.00, of
    // which 150.00 - 115.00 = 35.00 is excess.
    company.MileageRates[size_t(tvkCarOver900)] = TripAmount("1.50");
    TTripCost bill = CostOf(tckLodgingBill, "1000");
    bill.Description = QStringLiteral("Hotel");
    TTripCost approved = bill;
    // The employer's consent lifts the limit for this one bill, so it is paid in full and brings
    // no excess.
    approved.AboveLimitApproved = true;
    TTripCost mileage = CostOf(tckMileage, "0", "100");
    // The domestic lodging limit is 900.00, 20 times the diet of 45.00. A bill of 1000 is cut to
    // it with a warning, unless the employer approved it or the traveller is the owner. The cut
    // part is simply not paid, so it is not an excess. A lump-sum night is 150 % of the diet,
    // 67.50, times the quantity. Lodging that was provided still gets a line, of 0.00.
    const struct {
        const char* Name;
        TTripCost Cost;
        TTripPersonKind Kind;
        TTripSettings Settings;
        TTripLineKind Line;
        const char* Amount;
        const char* ExcessPln;
        bool LimitWarning;
    } cases[] = {
        {"mileage at the maximum", mileage, tpkEmployee, TTripSettings::Default(1), tlkMileage, "115.00", "0.00", false},
        {"mileage at a company rate", mileage, tpkEmployee, company, tlkMileage, "150.00", "35.00", false},
        {"lodging bill above the limit", bill, tpkEmployee, TTripSettings::Default(1), tlkLodging, "900.00", "0.00", true},
        {"lodging bill approved", approved, tpkEmployee, TTripSettings::Default(1), tlkLodging, "1000.00", "0.00", false},
        {"owner's lodging bill", bill, tpkOwner, TTripSettings::Default(1), tlkLodging, "1000.00", "0.00", false},
        {"lodging lump sum", CostOf(tckLodgingLumpSum, "0"), tpkEmployee, TTripSettings::Default(1), tlkLodging, "67.50", "0.00", false},
        {"two lump-sum nights", CostOf(tckLodgingLumpSum, "0", "2"), tpkEmployee, TTripSettings::Default(1), tlkLodging, "135.00", "0.00", false},
        {"lodging provided", CostOf(tckLodgingProvided, "0", "3"), tpkEmployee, TTripSettings::Default(1), tlkLodging, "0.00", "0.00", false},
        {"ticket", CostOf(tckTicket, "89.99"), tpkEmployee, TTripSettings::Default(1), tlkTicket, "89.99", "0.00", false},
        {"other", CostOf(tckOther, "12.30"), tpkEmployee, TTripSettings::Default(1), tlkOther, "12.30", "0.00", false},
    };
    const QString limitWarning = QStringLiteral("Nocleg Hotel: rachunek 1 000,00 zł ponad limit 900,00 zł - zwrot do limitu (§ 8 ust. 1, § 16 ust. 1); "
                                                "wyższy tylko za zgodą pracodawcy.");
    for (const auto& c : cases) {
        TBusinessTrip t = TripOf(721, c.Kind);
        t.Costs.push_back(c.Cost);
        const TTripSettlement s = Settle(t, c.Settings);
        const TTripSettlementLine* line = LineOf(s, c.Line);
        ASSERT_NE(line, nullptr) << c.Name;
        // Ties the line to the cost it was made from.
        EXPECT_EQ(line->CostId, 50) << c.Name;
        EXPECT_EQ(TripPlain(line->Amount), QString::fromLatin1(c.Amount)) << c.Name;
        EXPECT_EQ(TripPlain(line->AmountPln), QString::fromLatin1(c.Amount)) << c.Name;
        EXPECT_EQ(TripPlain(line->ExcessPln), QString::fromLatin1(c.ExcessPln)) << c.Name;
        // Compares both ways: the warning must appear for the unapproved employee's bill and must
        // be absent in the other cases.
        EXPECT_EQ(s.Warnings.contains(limitWarning), c.LimitWarning) << c.Name;
    }

    TBusinessTrip t = TripOf(721);
    t.Costs = {mileage, CostOf(tckLodgingLumpSum, "0")};
    const TTripSettlement s = Settle(t);
    EXPECT_EQ(s.Lines[1].Description, QStringLiteral("Kilometrówka (pojazd niebędący własnością pracodawcy): 100 km × 1,15 zł/km "
                                                     "(Samochód osobowy - silnik powyżej 900 cm³)"));
    EXPECT_EQ(s.Lines[2].Description, QStringLiteral("Ryczałt za nocleg w kraju (1 nocl.)"));
    EXPECT_EQ(TripPlain(s.Totals.TransportPln), QStringLiteral("115.00"));
    EXPECT_EQ(TripPlain(s.Totals.LodgingPln), QStringLiteral("67.50"));
    // Diet 45.00 + mileage 115.00 + lodging 67.50 = 227.50.
    EXPECT_EQ(TripPlain(s.Totals.TotalPln), QStringLiteral("227.50"));
}

TEST(TripSettlementTest, LumpSumsForLocalTransportAndStations)
{
    // 9.00 zł a started day at home; a local bill at home takes the lump sum's place.
    TBusinessTrip home = TripOf(1921);
    // 1921 minutes are two started days, so the lump sum is 2 × 9.00 = 18.00.
    home.LocalLumpSum = true;
    const TTripSettlement atHome = Settle(home);
    const TTripSettlementLine* local = LineOf(atHome, tlkLocalLumpSum);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(TripPlain(local->Amount), QStringLiteral("18.00"));
    EXPECT_EQ(local->Description, QStringLiteral("Ryczałt na dojazdy komunikacją miejscową (2 doby)"));
    // The cost names no country, so it counts as a bill at home and removes the domestic lump sum.
    // The flag on the trip stays set; the bill simply outweighs it.
    home.Costs.push_back(CostOf(tckLocalBill, "14"));
    const TTripSettlement billed = Settle(home);
    EXPECT_EQ(LineOf(billed, tlkLocalLumpSum), nullptr);
    EXPECT_TRUE(billed.Warnings.contains(QStringLiteral("Dojazdy w kraju rozliczone według rachunku - bez ryczałtu na dojazdy (§ 9 ust. 3).")));

    // Abroad: the station one way is half a diet, local transport 10 % of it a started day.
    TBusinessTrip abroad = TripOf(0);
    // One minute over 24 h makes two started days abroad, while the hour at home is too short for
    // a domestic diet. Both lump sums come from the full diet of 60.00 EUR: the station one does
    // not depend on the number of days, 50 % of 60 = 30.00, and local transport is 10 % for each
    // started day, 2 × 6.00 = 12.00.
    TTripStage& stage = AddTripStage(abroad, QStringLiteral("DE"), 60, 1441);
    stage.CountryName = QStringLiteral("Niemcy");
    stage.StationTransfers = tstOneWay;
    stage.LocalLumpSum = true;
    const TTripSettlement s = Settle(abroad);
    const TTripSettlementLine* station = LineOf(s, tlkStationLumpSum);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(TripPlain(station->Amount), QStringLiteral("30.00"));
    EXPECT_EQ(station->Description, QStringLiteral("Ryczałt na dojazd z i do dworca - Niemcy (DE) (w jedną stronę (50% diety))"));
    const TTripSettlementLine* foreignLocal = LineOf(s, tlkForeignLocalLumpSum);
    ASSERT_NE(foreignLocal, nullptr);
    EXPECT_EQ(TripPlain(foreignLocal->Amount), QStringLiteral("12.00"));
    abroad.Stages[0].StationTransfers = tstBothWays;
    TTripCost bill = CostOf(tckLocalBill, "8");
    // The bill replaces the lump sum of the stage in the same country, and the lower-case code
    // must still match DE.
    bill.CountryCode = QStringLiteral("de");
    bill.Currency = QStringLiteral("EUR");
    abroad.Costs.push_back(bill);
    const TTripSettlement billedAbroad = Settle(abroad);
    // Both ways cost a full diet, 60.00. The bill for local transport removes only the local lump
    // sum and leaves the station one alone.
    EXPECT_EQ(TripPlain(LineOf(billedAbroad, tlkStationLumpSum)->Amount), QStringLiteral("60.00"));
    EXPECT_EQ(LineOf(billedAbroad, tlkForeignLocalLumpSum), nullptr);
    EXPECT_TRUE(billedAbroad.Warnings.contains(QStringLiteral("Komunikacja miejscowa - Niemcy (DE) rozliczona według rachunku, bez ryczałtu.")));
}

TEST(TripSettlementTest, ForeignLodgingAndTheCountriesOfNoRow)
{
    // A night in Germany: 150.00 EUR at 4.30 is a limit of 645.00 zł for a bill in złoty.
    TBusinessTrip t = TripOf(0);
    AddTripStage(t, QStringLiteral("DE"), 60, 1440);
    t.Rates.push_back(TripRate("EUR", 4.3));
    // The bill of 700 is in złoty while the limit is in EUR. The limit is converted first, 150 ×
    // 4.30 = 645.00, and the bill is then cut to it.
    TTripCost bill = CostOf(tckLodgingBill, "700");
    bill.CountryCode = QStringLiteral("DE");
    TTripCost lump = CostOf(tckLodgingLumpSum, "0", "2");
    lump.CountryCode = QStringLiteral("DE");
    t.Costs = {bill, lump};
    TTripSettlement s = Settle(t);
    EXPECT_EQ(TripPlain(s.Lines[1].Amount), QStringLiteral("645.00"));
    EXPECT_EQ(s.Lines[2].Description, QStringLiteral("Ryczałt za nocleg - Niemcy (2 nocl.)"));
    EXPECT_EQ(TripPlain(s.Lines[2].Amount), QStringLiteral("75.00")); // 2 × 25 % of 150.00 EUR
    EXPECT_EQ(s.Lines[2].Currency, QStringLiteral("EUR"));

    // A bill in dollars without a dollar rate is taken whole, and the user is told why.
    t.Costs[0].Currency = QStringLiteral("USD");
    s = Settle(t);
    EXPECT_EQ(TripPlain(s.Lines[1].Amount), QStringLiteral("700.00"));
    EXPECT_TRUE(s.Warnings.contains(QStringLiteral("Nocleg Nocleg - rachunek: brak kursu EUR albo USD - nie porównano z limitem.")));

    // A country without a row of its own is settled by the row of the other countries.
    TBusinessTrip other = TripOf(0);
    // The fixture has no row for MV. Unlike the plain lookup, the settlement falls back to the XX
    // row and says so in a warning, as the user may want to add the country.
    AddTripStage(other, QStringLiteral("MV"), 60, 1440).CountryName = QStringLiteral("Malediwy");
    const TTripSettlement o = Settle(other);
    EXPECT_EQ(TripPlain(LineOf(o, tlkForeignDiet)->Amount), QStringLiteral("41.00"));
    EXPECT_TRUE(o.Warnings.contains(QStringLiteral("Państwa Malediwy (MV) nie ma w tabeli diet - dieta i limit noclegu jak dla państw innych niż "
                                                   "wymienione (41,00 EUR).")));

    // Without even that row the stage earns nothing.
    TTripRates noRows = TripFixtureRates();
    // Cuts the foreign table to its first row, which leaves neither MV nor the row of the other
    // countries.
    noRows.Foreign.resize(1);
    const TTripSettlement none = CalculateTrip(other, noRows, TTripSettings::Default(1));
    // The stage is not settled at a zero rate: it gets no diet line, and a warning asks for the
    // missing row.
    EXPECT_EQ(LineOf(none, tlkForeignDiet), nullptr);
    EXPECT_TRUE(none.Warnings.contains(QStringLiteral("Brak stawki diety dla państwa Malediwy (MV) - uzupełnij tabelę diet zagranicznych.")));
}

TEST(TripSettlementTest, MissingRatesLeaveTheSettlementIncomplete)
{
    // No EUR rate is added to this trip. Its diet keeps its line in EUR but cannot enter the złoty
    // totals.
    TBusinessTrip t = TripOf(0);
    AddTripStage(t, QStringLiteral("DE"), 120, 1440);
    TTripAdvance advance;
    advance.Date = EncodeDate(2025, 3, 1);
    advance.Amount = TripAmount("100");
    advance.Currency = QStringLiteral("PLN");
    t.Advances.push_back(advance);
    const TTripSettlement s = Settle(t);
    EXPECT_FALSE(s.Totals.Complete);
    EXPECT_EQ(s.MissingRates, QStringList{QStringLiteral("EUR")});
    const TTripSettlementLine* diet = LineOf(s, tlkForeignDiet);
    // The line must still exist, so that the user sees the amount that waits for a rate.
    ASSERT_NE(diet, nullptr);
    EXPECT_FALSE(diet->HasRate);
    EXPECT_TRUE(diet->AmountPln.IsZero());
    EXPECT_TRUE(diet->ExemptPln.IsZero());
    EXPECT_TRUE(s.Warnings.contains(QStringLiteral("Brak kursu EUR - wpisz kurs w zakładce „Rozliczenie” (kwoty w EUR bez przeliczenia).")));
    // The unconverted diet counts as 0.00 zł, so only the advance is left: 0.00 - 100.00. The text
    // below shows the same sum without the sign, as a refund by the employee.
    EXPECT_EQ(TripPlain(s.Totals.BalancePln), QStringLiteral("-100.00"));
    EXPECT_EQ(s.BalanceText(), QStringLiteral("do zwrotu przez pracownika 100,00 zł"));

    // A foreign line of no amount needs no rate; a foreign advance needs its own.
    TTripSettings noLump = TTripSettings::Default(1);
    // A percentage of zero turns the German lump sum into 0.00 EUR. Nothing has to be converted,
    // so the missing EUR rate does not make the settlement incomplete.
    noLump.ForeignLodgingLumpPercent = {};
    TBusinessTrip zero = TripOf(721);
    TTripCost lump = CostOf(tckLodgingLumpSum, "0");
    lump.CountryCode = QStringLiteral("DE");
    zero.Costs.push_back(lump);
    EXPECT_TRUE(Settle(zero, noLump).Totals.Complete);
    advance.Currency = QStringLiteral("USD");
    zero.Advances.push_back(advance);
    zero.Rates.push_back(TripRate("USD", 3.9)); // the trip's rate does not price an advance
    const TTripSettlement usd = Settle(zero, noLump);
    EXPECT_FALSE(usd.Totals.Complete);
    // USD is reported as missing although the trip has a rate for it, because the advance carries
    // none of its own.
    EXPECT_EQ(usd.MissingRates, QStringList{QStringLiteral("USD")});
}

TEST(TripSettlementTest, OwnersGetATaxCostAndEmployeesAdvanceRefunds)
{
    TBusinessTrip owner = TripOf(721, tpkOwner);
    owner.LocalLumpSum = true;
    // Costs: mileage 100 × 1.15 = 115.00 and a ticket of 50.00. With the diet of 45.00 and one
    // day's lump sum of 9.00 the trip comes to 219.00.
    owner.Costs = {CostOf(tckMileage, "0", "100"), CostOf(tckTicket, "50")};
    TTripAdvance advance;
    advance.Date = EncodeDate(2025, 3, 1);
    advance.Amount = TripAmount("100");
    owner.Advances.push_back(advance);
    const TTripSettlement s = Settle(owner);
    // The split into an exempt part and an excess applies to employees; for an owner both stay at
    // zero, and the tax cost is what matters.
    EXPECT_TRUE(s.Totals.ExemptPln.IsZero());
    EXPECT_TRUE(s.Totals.ExcessPln.IsZero());
    EXPECT_TRUE(LineOf(s, tlkMileage)->TaxCostPln.IsZero());
    EXPECT_TRUE(LineOf(s, tlkLocalLumpSum)->TaxCostPln.IsZero());
    // Diet 45.00 and ticket 50.00 count; mileage 115.00 and the lump sum 9.00 do not.
    EXPECT_EQ(TripPlain(s.Totals.TaxCostPln), QStringLiteral("95.00"));
    EXPECT_EQ(TripPlain(s.Totals.TotalPln), QStringLiteral("219.00"));
    // The advance names no currency and is taken off in złoty: 219.00 - 100.00 = 119.00.
    EXPECT_EQ(TripPlain(s.Totals.BalancePln), QStringLiteral("119.00"));
    EXPECT_TRUE(s.ExcessText().isEmpty());
    EXPECT_TRUE(s.Warnings.contains(QStringLiteral("Właściciel: kilometrówka nie jest kosztem podatkowym - koszty używania samochodu prywatnego "
                                                   "rozlicza się według faktur (art. 23 ust. 1 pkt 46a ustawy o PIT).")));

    TBusinessTrip employee = TripOf(721);
    advance.Amount = TripAmount("100");
    employee.Advances.push_back(advance);
    // How the refund is settled depends on the payout method. The balance is 45.00 - 100.00 =
    // -55.00, and with the payroll chosen the warnings end with a note about it; with a transfer
    // neither the note nor its text is produced.
    employee.PayoutMethod = tpmPayroll;
    const TTripSettlement payroll = Settle(employee);
    EXPECT_EQ(TripPlain(payroll.Totals.BalancePln), QStringLiteral("-55.00"));
    EXPECT_TRUE(payroll.Warnings.last().startsWith(QStringLiteral("Zaliczka jest większa od należności - 55,00 zł do zwrotu przez pracownika")));
    employee.PayoutMethod = tpmTransfer;
    EXPECT_TRUE(AdvanceRefundText(tpkEmployee, tpmTransfer, TripAmount("-55")).isEmpty());
    EXPECT_FALSE(Settle(employee).Warnings.join(QString()).contains(QStringLiteral("Zaliczka jest większa")));

    TBusinessTrip late = TripOf(721);
    // The trip returns on 3 March, so 17 March is the 14th day and still in time. The next day is
    // the first one that brings the warning.
    late.SettlementDate = EncodeDate(2025, 3, 17);
    EXPECT_TRUE(Settle(late).Warnings.isEmpty());
    late.SettlementDate = EncodeDate(2025, 3, 18);
    EXPECT_EQ(Settle(late).Warnings, QStringList{QStringLiteral("Rozliczenie po terminie 14 dni od powrotu (§ 5 ust. 1 rozporządzenia).")});
}

TEST(TripSettlementTest, ArithmeticRoundsOnceToTheGrosz)
{
    EXPECT_EQ(TripPlain(TripPercent(TripAmount("45"), TripAmount("150"))), QStringLiteral("67.50"));
    // 50 % of 0.05 is 0.025, exactly halfway: it goes to 0.03, where rounding to even would give
    // 0.02. The negative amount mirrors it at -0.03.
    EXPECT_EQ(TripPlain(TripPercent(TripAmount("0.05"), TripAmount("50"))), QStringLiteral("0.03"));
    EXPECT_EQ(TripPlain(TripPercent(TripAmount("-0.05"), TripAmount("50"))), QStringLiteral("-0.03"));
    // The percentage keeps its four decimals in the product, 11.10999, and only the result is
    // rounded, to 11.11.
    EXPECT_EQ(TripPlain(TripPercent(TripAmount("33.33"), TripAmount("33.3333"))), QStringLiteral("11.11"));
    // A third is a true division, 41 / 3 = 13.666..., and not 33 %, which would give 13.53.
    EXPECT_EQ(TripPlain(TripDayFractionAmount(tdfThird, TripAmount("41"))), QStringLiteral("13.67"));
    EXPECT_EQ(TripPlain(TripDayFractionAmount(tdfHalf, TripAmount("0.05"))), QStringLiteral("0.03"));
    // Counts started days: zero minutes are no day, and one minute beyond 24 h opens the second.
    EXPECT_EQ(TripDaysOf(0), 0);
    EXPECT_EQ(TripDaysOf(1), 1);
    EXPECT_EQ(TripDaysOf(1440), 1);
    EXPECT_EQ(TripDaysOf(1441), 2);
    EXPECT_EQ(TripDayFractionCaption(tdfHalf), QStringLiteral("50%"));

    Currency converted;
    const TTripCurrencyRates rates{TripRate("EUR", 4.3), TripRate("USD", 3.9)};
    // Goes through złoty and rounds at the end: 140 × 4.3 / 3.9 = 154.358..., that is 154.36.
    ASSERT_TRUE(ConvertTripAmount(TripAmount("140"), QStringLiteral("EUR"), QStringLiteral("USD"), rates, converted));
    EXPECT_EQ(TripPlain(converted), QStringLiteral("154.36"));
    // Both codes mean the same currency once case and blanks are ignored, so the amount passes
    // unchanged even with an empty list of rates.
    ASSERT_TRUE(ConvertTripAmount(TripAmount("140"), QStringLiteral("eur"), QStringLiteral("EUR "), {}, converted));
    EXPECT_EQ(TripPlain(converted), QStringLiteral("140.00"));
    // One missing rate is enough to fail, here that of GBP; callers must check the result before
    // using the converted amount.
    EXPECT_FALSE(ConvertTripAmount(TripAmount("140"), QStringLiteral("EUR"), QStringLiteral("GBP"), rates, converted));

    QStringList warnings;
    // Warnings are gathered from many places, so an empty text or one that is already in the list
    // is dropped.
    AddTripWarning(warnings, QStringLiteral("a"));
    AddTripWarning(warnings, QString());
    AddTripWarning(warnings, QStringLiteral("a"));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("a")});
}
