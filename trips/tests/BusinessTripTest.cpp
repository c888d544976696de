/*
 * Checks the rules of the trip records that need no database: stored codes, dated rates, rounding,
 * cleaned copies, durations of stages and the amounts passed to the payroll. Records are built by
 * small helpers, where TripOf takes the length of the trip in minutes and AddTripStage the start
 * and length of a stage. Amounts are mostly compared as text with two decimals through TripPlain,
 * so an error of one grosz shows. A record is cleaned by Normalized, which returns a copy, and the
 * tests compare that copy with what was put in.
 */
#include "trips/uBusinessTrip.h"
#include "trips/uTripSettlement.h"

#include "TripTestSupport.h"

#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

TEST(BusinessTripTest, StoredCodesReadBackAndUnknownCodesTakeTheFixedMember)
{
    // Every member survives the round trip; the station transfer is stored as its ordinal.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(int(TripPersonKindFromDb(TripPersonKindToDb(TTripPersonKind(i)))), i);
    // Cost kinds are stored as the ordinal plus one, so the seven kinds take 1 to 7. Reordering
    // the enum would change the meaning of rows already stored.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(TripCostKindToDb(TTripCostKind(i)), i + 1);
    EXPECT_EQ(TripStationTransferToDb(tstNone), 0);
    EXPECT_EQ(TripStationTransferToDb(tstBothWays), 2);
    EXPECT_EQ(TripStateToDb(tsPaid), 4);
    EXPECT_EQ(TripRateRuleToDb(trrSettlementDay), 2);

    // The fallback is not simply the first member: vehicle 6 becomes a car over 900 and cost 8 the
    // kind "other". Form 2 and rate rule 2 are valid codes, set beside the unknown 3 and 7 to show
    // that the fallback leaves them alone. The casts to int let the different enums share one
    // table.
    const struct {
        const char* Name;
        int Read, Expected;
    } unknown[] = {
        {"person 0", int(TripPersonKindFromDb(0)), int(tpkEmployee)},
        {"person 5", int(TripPersonKindFromDb(5)), int(tpkEmployee)},
        {"state 9", int(TripStateFromDb(9)), int(tsOrder)},
        {"transport 0", int(TripTransportFromDb(0)), int(ttOther)},
        {"vehicle 6", int(TripVehicleKindFromDb(6)), int(tvkCarOver900)},
        {"station 3", int(TripStationTransferFromDb(3)), int(tstNone)},
        {"station -1", int(TripStationTransferFromDb(-1)), int(tstNone)},
        {"cost 8", int(TripCostKindFromDb(8)), int(tckOther)},
        {"form 2", int(TripPaymentFormFromDb(2)), int(tpfTransfer)},
        {"form 3", int(TripPaymentFormFromDb(3)), int(tpfCash)},
        {"payout 0", int(TripPayoutMethodFromDb(0)), int(tpmTransfer)},
        {"rate source 4", int(TripRateSourceFromDb(4)), int(trsManual)},
        {"rate rule 2", int(TripRateRuleFromDb(2)), int(trrSettlementDay)},
        {"rate rule 7", int(TripRateRuleFromDb(7)), int(trrDayBeforeSettlement)},
    };
    for (const auto& c : unknown)
        EXPECT_EQ(c.Read, c.Expected) << c.Name;

    EXPECT_EQ(TripPersonKindCaption(tpkOther), QStringLiteral("Inna osoba (np. zleceniobiorca)"));
    EXPECT_EQ(TripStationTransferCaption(tstOneWay), QStringLiteral("W jedną stronę (50% diety)"));
    EXPECT_EQ(TripCostKindCaption(tckMileage), QStringLiteral("Kilometrówka (pojazd niebędący własnością pracodawcy)"));
    EXPECT_EQ(TripRateSourceCaption(trsAdvance), QStringLiteral("kurs zaliczki"));
    EXPECT_EQ(TripVehicleKindCaption(tvkCarUpTo900), QStringLiteral("Samochód osobowy - silnik do 900 cm³"));
}

TEST(BusinessTripTest, VehicleKindsTakeTheStatutoryMaximaFromTheIndicators)
{
    // An electric car has no indicator of its own and takes the one for cars up to 900, which is
    // why 0.89 appears twice in the list below.
    EXPECT_EQ(TripVehicleKindIndicator(tvkElectricCar), QStringLiteral("KM_SAMOCHOD_DO_900"));
    EXPECT_EQ(TripVehicleKindIndicator(tvkMoped), QStringLiteral("KM_MOTOROWER"));
    // The values follow the order of the enum. A new vehicle kind needs its entry here, because
    // the loop runs to TripVehicleKindCount.
    const char* maxima[] = {"0.89", "1.15", "0.89", "0.69", "0.42"};
    for (int k = 0; k < TripVehicleKindCount; ++k)
        EXPECT_EQ(TripPlain(TripVehicleKindStatutoryRate(TTripVehicleKind(k))), QString::fromLatin1(maxima[k])) << k;
    EXPECT_FALSE(TripVehicleKindNote(tvkElectricCar).isEmpty());
    EXPECT_TRUE(TripVehicleKindNote(tvkMotorcycle).isEmpty());
    // 900 itself still belongs to the lower group. A capacity of 0, meaning not given, falls into
    // the upper one, and for an electric car the capacity plays no part.
    EXPECT_EQ(TripVehicleKindFor(900, false), tvkCarUpTo900);
    EXPECT_EQ(TripVehicleKindFor(901, false), tvkCarOver900);
    EXPECT_EQ(TripVehicleKindFor(0, false), tvkCarOver900);
    EXPECT_EQ(TripVehicleKindFor(600, true), tvkElectricCar);

    // The default provider reads the dated values: no rate kept a second time here.
    TTripDefaultRateProvider p;
    // The pairs of dates stand on both sides of a change: 30.00 ends on 27 July 2022 and 38.00 on
    // 31 December 2022. An error of one day in the comparison would show here.
    EXPECT_EQ(TripPlain(p.DomesticDiet(EncodeDate(2022, 7, 27))), QStringLiteral("30.00"));
    EXPECT_EQ(TripPlain(p.DomesticDiet(EncodeDate(2022, 7, 28))), QStringLiteral("38.00"));
    EXPECT_EQ(TripPlain(p.DomesticDiet(EncodeDate(2022, 12, 31))), QStringLiteral("38.00"));
    EXPECT_EQ(TripPlain(p.DomesticDiet(EncodeDate(2023, 1, 1))), QStringLiteral("45.00"));
    EXPECT_EQ(TripPlain(p.DomesticDiet(EncodeDate(2026, 6, 1))), QStringLiteral("45.00"));
    EXPECT_EQ(TripPlain(p.MileageMax(tvkCarOver900, EncodeDate(2023, 1, 17))), QStringLiteral("1.15"));
    EXPECT_EQ(TripPlain(p.MileageMax(tvkMotorcycle, EncodeDate(2020, 1, 1))), QStringLiteral("0.69"));
    // The results start with values other than zero, so the checks prove that a failed call resets
    // them and doesn't leave old ones to be taken for a rate.
    double rate = 5;
    TDateTime day = 5;
    QString table = QStringLiteral("x"), error;
    EXPECT_FALSE(p.TryExchangeRate(QStringLiteral("EUR"), EncodeDate(2025, 1, 2), true, rate, day, table, error));
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(day, 0);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(error, QStringLiteral("Kursy walut NBP są niedostępne w tym programie - wpisz kurs EUR ręcznie."));

    const TTripRates defaults = TTripRates::Defaults();
    EXPECT_EQ(TripPlain(defaults.DomesticDiet), QStringLiteral("45.00"));
    EXPECT_EQ(TripPlain(defaults.MileageMax[size_t(tvkMoped)]), QStringLiteral("0.42"));
    EXPECT_EQ(defaults.Foreign.size(), 120u);
}

TEST(BusinessTripTest, RoundingTextsAndMinutes)
{
    const struct {
        // Halves go away from zero, on the negative side too. 2.675 and 1.005 lie slightly below
        // the half as binary doubles and must still go up, while 0.004999 must not be rounded
        // twice into 0.01.
        double Value;
        const char* Expected;
    } rounding[] = {{-2.345, "-2.35"}, {2.675, "2.68"}, {1.005, "1.01"}, {0.004999, "0.00"}, {-0.005, "-0.01"}, {1234567.125, "1234567.13"}};
    for (const auto& r : rounding)
        EXPECT_EQ(TripPlain(RoundTripAmount(r.Value)), QString::fromLatin1(r.Expected)) << r.Value;
    EXPECT_EQ(TripPlain(RoundTripAmount(TripAmount("-0.125"))), QStringLiteral("-0.13"));
    // 100.00 EUR at 4.30155 is 430.155 exactly: up, where a binary product could fall below the half.
    EXPECT_EQ(TripPlain(TripAmountTimesRate(TripAmount("100"), 4.30155)), QStringLiteral("430.16"));

    const struct {
        // Parts equal to zero are left out: 2885 is 2 x 1440 + 5, so the hours vanish. Zero
        // minutes in all still give "0 min" and not an empty text.
        int Minutes;
        const char* Text;
    } durations[] = {{1440, "1 dzień"}, {1500, "1 dzień 1 godz."}, {0, "0 min"}, {2885, "2 dni 5 min"}, {61, "1 godz. 1 min"}, {45, "45 min"}};
    for (const auto& d : durations)
        EXPECT_EQ(TripDurationText(d.Minutes), QString::fromUtf8(d.Text)) << d.Minutes;

    // The currency is trimmed and its case ignored. PLN and an empty currency are both shown as
    // zł.
    EXPECT_EQ(TripAmountText(TripAmount("1234.5"), QStringLiteral(" pln ")), QStringLiteral("1 234,50 zł"));
    EXPECT_EQ(TripAmountText(TripAmount("60"), QStringLiteral("eur")), QStringLiteral("60,00 EUR"));
    EXPECT_EQ(TripAmountText(TripAmount("-3"), QString()), QStringLiteral("-3,00 zł"));

    const TDateTime from = TripAt(2025, 3, 3, 8, 0);
    EXPECT_EQ(TripMinutes(from, TripMinutesLater(from, 480)), 480);
    // Seconds are rounded to the nearest minute, so 29 seconds give 0 and 31 give 1.
    EXPECT_EQ(TripMinutes(from, from + 29.0 / 86400), 0);
    EXPECT_EQ(TripMinutes(from, from + 31.0 / 86400), 1);
    EXPECT_EQ(TripMinutes(0, 0.5 / 1440), 0); // an exact half to the even minute
    EXPECT_EQ(TripMinutes(0, 1.5 / 1440), 2);
    // An end before the start counts as 0 minutes, not as a negative time.
    EXPECT_EQ(TripMinutes(from, from - 1), 0);

    // Spaces around the code are accepted but small letters are not, so a code typed by hand must
    // be put in capitals first.
    EXPECT_TRUE(IsCurrencyCode(QStringLiteral(" EUR ")));
    EXPECT_FALSE(IsCurrencyCode(QStringLiteral("eur")));
    EXPECT_FALSE(IsCurrencyCode(QStringLiteral("EU1")));
    EXPECT_FALSE(IsCurrencyCode(QStringLiteral("EURO")));
}

TEST(BusinessTripTest, NormalisingCopiesKeepWhatTheRulesNeed)
{
    // An owner keeps no link to a person, so the id 5 is dropped while the name stays, trimmed.
    // The order date loses its time of day.
    TBusinessTrip owner = TripOf(600, tpkOwner);
    owner.PersonId = 5;
    owner.PersonName = QStringLiteral("  Jan Nowak ");
    owner.OrderDate = TripAt(2025, 3, 1, 13, 30);
    EXPECT_EQ(owner.Normalized().PersonId, 0);
    EXPECT_EQ(owner.Normalized().PersonName, QStringLiteral("Jan Nowak"));
    EXPECT_EQ(owner.Normalized().OrderDate, EncodeDate(2025, 3, 1));

    // The payroll month survives for an employee whatever the payout method, but for others only
    // when the payout goes through the payroll. That is why tpkOther loses April with a transfer
    // and keeps it with tpmPayroll.
    const struct {
        TTripPersonKind Kind;
        TTripPayoutMethod Method;
        int MonthAfter;
    } payroll[] = {{tpkOther, tpmTransfer, 0}, {tpkCooperating, tpmCash, 0}, {tpkEmployee, tpmTransfer, 4}, {tpkEmployee, tpmCash, 4},
                   {tpkOther, tpmPayroll, 4}};
    for (const auto& p : payroll) {
        TBusinessTrip t = TripOf(600, p.Kind);
        t.PayoutMethod = p.Method;
        t.PayrollYear = 2025;
        t.PayrollMonth = 4;
        EXPECT_EQ(t.Normalized().PayrollMonth, p.MonthAfter) << int(p.Kind) << " " << int(p.Method);
        EXPECT_EQ(t.Normalized().PayrollYear, p.MonthAfter ? 2025 : 0);
    }

    TBusinessTrip staged = TripOf(3000);
    // AT starts at minute 60 and DE at 600, so AT comes first although it was added second. The
    // orders are numbered again from 1, and the 9 set by hand disappears.
    AddTripStage(staged, QStringLiteral(" de "), 600, 600).Order = 9;
    AddTripStage(staged, QStringLiteral("at"), 60, 100);
    const TBusinessTrip n = staged.Normalized();
    ASSERT_EQ(n.Stages.size(), 2u);
    EXPECT_EQ(n.Stages[0].CountryCode, QStringLiteral("AT"));
    EXPECT_EQ(n.Stages[0].Order, 1);
    EXPECT_EQ(n.Stages[1].CountryCode, QStringLiteral("DE"));
    EXPECT_EQ(n.Stages[1].Order, 2);

    // The fields filled in here belong to other kinds of cost. For a ticket the vehicle, rate and
    // country are emptied, and only the currency and the amount remain.
    TTripCost ticket = TTripCost::New(7, tckTicket);
    ticket.Currency = QStringLiteral(" eur");
    ticket.Registration = QStringLiteral("WA 1");
    ticket.EngineCapacity = 1400;
    ticket.VehicleId = 3;
    ticket.Rate = TripAmount("1");
    ticket.CountryCode = QStringLiteral("DE");
    ticket.Amount = TripAmount("30");
    const TTripCost t = ticket.Normalized();
    EXPECT_EQ(t.Currency, QStringLiteral("EUR"));
    EXPECT_TRUE(t.Registration.isEmpty());
    EXPECT_EQ(t.EngineCapacity, 0);
    EXPECT_EQ(t.VehicleId, 0);
    EXPECT_TRUE(t.Rate.IsZero());
    EXPECT_TRUE(t.CountryCode.isEmpty());
    EXPECT_EQ(TripPlain(t.Amount), QStringLiteral("30.00"));

    // Mileage is kept in PLN, and the amount typed in is dropped along with the approval above the
    // limit. The registration loses its inner spaces too, so "wa 12 345" and "WA12345" are the
    // same vehicle.
    TTripCost mileage = TTripCost::New(7, tckMileage);
    mileage.Currency = QStringLiteral("EUR");
    mileage.Registration = QStringLiteral(" wa 12 345 ");
    mileage.Amount = TripAmount("99");
    mileage.AboveLimitApproved = true;
    const TTripCost m = mileage.Normalized();
    EXPECT_EQ(m.Currency, QStringLiteral("PLN"));
    EXPECT_EQ(m.Registration, QStringLiteral("WA12345"));
    EXPECT_TRUE(m.Amount.IsZero());
    EXPECT_FALSE(m.AboveLimitApproved);

    TTripCost lodging = TTripCost::New(7, tckLodgingBill);
    EXPECT_EQ(TripPlain(lodging.Quantity), QStringLiteral("1.00"));
    // The home country is stored as an empty code. Unlike mileage, a lodging bill keeps its
    // approval above the limit.
    lodging.CountryCode = QStringLiteral(" pl ");
    lodging.AboveLimitApproved = true;
    EXPECT_TRUE(lodging.Normalized().CountryCode.isEmpty());
    EXPECT_TRUE(lodging.Normalized().AboveLimitApproved);
    lodging.Kind = tckLodgingProvided;
    lodging.Currency = QStringLiteral("EUR");
    EXPECT_EQ(lodging.Normalized().Currency, QStringLiteral("PLN"));

    // A blank currency becomes PLN, and PLN has the rate 1 with no date or table, whatever was
    // entered before.
    TTripAdvance advance;
    advance.Currency = QStringLiteral(" ");
    advance.Rate = 4.2;
    advance.RateDate = 5;
    advance.RateTable = QStringLiteral("1/A");
    advance.Amount = TripAmount("100");
    const TTripAdvance a = advance.Normalized();
    EXPECT_EQ(a.Currency, QStringLiteral("PLN"));
    EXPECT_EQ(a.Rate, 1);
    EXPECT_EQ(a.RateDate, 0);
    EXPECT_TRUE(a.RateTable.isEmpty());
    // This is the advance itself, not its copy: the blank currency already counts as PLN, so 100
    // stays 100 and the 4.2 is ignored.
    EXPECT_EQ(TripPlain(advance.AmountPln()), QStringLiteral("100.00"));
    advance.Currency = QStringLiteral("EUR");
    advance.Rate = 4.3;
    EXPECT_EQ(TripPlain(advance.AmountPln()), QStringLiteral("430.00"));
    // In a foreign currency a rate of 0 means not priced yet, and the value is then zero.
    advance.Rate = 0;
    EXPECT_TRUE(advance.AmountPln().IsZero());
}

TEST(BusinessTripTest, QueriesOfATrip)
{
    TBusinessTrip t = TripOf(3000);
    EXPECT_EQ(t.DomesticMinutes(), 3000);
    EXPECT_EQ(t.KindText(), QStringLiteral("krajowa"));
    EXPECT_EQ(t.NumberText(), QStringLiteral("(nowa)"));
    EXPECT_EQ(t.Caption(), QStringLiteral("(nowa) Anna Kowalska - Kraków"));
    // With no stages there is no valid index, hence the odd range 0..-1 in the message.
    EXPECT_EQ(MessageOf<ERangeError>([&] { t.StageEnd(0); }), QStringLiteral("Indeks 0 poza zakresem tablicy (0..-1)."));

    // 2 h at home, two stages, and 3 h at home after the border crossing.
    AddTripStage(t, QStringLiteral("DE"), 120, 600);
    // The end of the foreign part, minute 720, is kept and put back after the second stage is
    // added with length 0, so that AT lasts until the landing.
    const TDateTime landing = t.ForeignEndAt;
    AddTripStage(t, QStringLiteral("AT"), 300, 0);
    t.ForeignEndAt = landing;
    t.ReturnAt = TripMinutesLater(landing, 180);
    // A stage ends where the next one starts: DE runs from 120 to 300, that is 180 minutes, and AT
    // from 300 to 720, that is 420. The trip ends at 900, so 900 - 600 leaves 300 minutes at home.
    EXPECT_EQ(t.StageEnd(0), t.Stages[1].StartAt);
    EXPECT_EQ(t.StageMinutes(0), 180);
    EXPECT_EQ(t.StageMinutes(1), 420);
    EXPECT_EQ(t.DomesticMinutes(), 300);
    EXPECT_EQ(MessageOf<ERangeError>([&] { t.StageMinutes(2); }), QStringLiteral("Indeks 2 poza zakresem tablicy (0..1)."));
    // Without a border crossing on the way back the last stage runs until the return.
    t.ForeignEndAt = 0;
    EXPECT_EQ(t.StageEnd(1), t.ReturnAt);
    EXPECT_EQ(t.KindText(), QStringLiteral("zagraniczna"));

    t.Number = QStringLiteral(" DS/3/2025 ");
    EXPECT_EQ(t.NumberText(), QStringLiteral("DS/3/2025"));
    t.PayrollYear = 2025;
    t.PayrollMonth = 4;
    EXPECT_EQ(t.PayrollPeriodText(), QStringLiteral("04.2025"));
    // A month outside the calendar gives an empty text, not "13.2025".
    t.PayrollMonth = 13;
    EXPECT_TRUE(t.PayrollPeriodText().isEmpty());

    // One grosz of excess is enough to bring an employee's trip to the payroll. The same trip of
    // another person, with the excess unchanged, stays out of it.
    t.Totals.ExcessPln = TripAmount("0.01");
    EXPECT_TRUE(t.HasTaxableExcess());
    EXPECT_TRUE(t.UsesPayroll());
    t.PersonKind = tpkOther;
    EXPECT_FALSE(t.UsesPayroll());
    t.State = tsApproved;
    EXPECT_FALSE(t.CanEdit());

    TTripAdvance eur;
    eur.Currency = QStringLiteral("EUR");
    eur.Amount = TripAmount("100");
    eur.Rate = 4.3;
    t.Advances.push_back(eur);
    eur.Amount = TripAmount("300");
    eur.Rate = 4.5;
    eur.Currency = QStringLiteral("eur");
    t.Advances.push_back(eur);
    eur.Rate = 0; // not priced: left out
    t.Advances.push_back(eur);
    // The average is weighted by the amounts: (100 x 4.3 + 300 x 4.5) / 400 = 4.45, where a plain
    // mean would give 4.40. The codes "EUR" and "eur" count together, and a currency without
    // advances gives 0.
    EXPECT_DOUBLE_EQ(t.AdvanceRate(QStringLiteral("EUR")), 4.45);
    EXPECT_EQ(t.AdvanceRate(QStringLiteral("USD")), 0);

    TTripMeals meals;
    EXPECT_EQ(meals.Caption(), QStringLiteral("-"));
    // The caption has a fixed order of its own, whatever order the flags are set in.
    meals.Dinner = meals.Hospital = meals.Breakfast = true;
    EXPECT_EQ(meals.Caption(), QStringLiteral("szpital, śniadanie, kolacja"));

    // PLN is answered with 1 without being listed. USD is listed with a rate of 0 and therefore
    // counts as having none, though IndexOfCurrency still finds its place.
    TTripCurrencyRates rates{TripRate("EUR", 4.3), TripRate("USD", 0)};
    double rate = 0;
    EXPECT_TRUE(TTripCurrencyRateArrayHelper::TryRateOf(rates, QStringLiteral(" eur"), rate));
    EXPECT_EQ(rate, 4.3);
    EXPECT_TRUE(TTripCurrencyRateArrayHelper::TryRateOf(rates, QStringLiteral("pln"), rate));
    EXPECT_EQ(rate, 1);
    EXPECT_FALSE(TTripCurrencyRateArrayHelper::TryRateOf(rates, QStringLiteral("USD"), rate));
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(TTripCurrencyRateArrayHelper::IndexOfCurrency(rates, QStringLiteral("usd ")), 1);
}

TEST(BusinessTripTest, PayrollAmountsOfAPersonsTrips)
{
    // Each trip shows one case: an excess with a balance paid outside the payroll, a balance paid
    // through it, and a negative balance, which is no refund.
    TBusinessTrip excess = TripOf(600), refund = TripOf(600), neither = TripOf(600);
    excess.Id = 1;
    excess.Number = QStringLiteral("DS/1/2025");
    excess.Totals.ExcessPln = TripAmount("35");
    excess.Totals.BalancePln = TripAmount("80"); // paid by transfer: no refund on the list
    refund.Id = 2;
    refund.Number = QStringLiteral("DS/2/2025");
    refund.PayoutMethod = tpmPayroll;
    refund.Totals.BalancePln = TripAmount("120.50");
    neither.Id = 3;
    neither.Number = QStringLiteral("DS/3/2025");
    neither.PayoutMethod = tpmPayroll;
    neither.Totals.BalancePln = TripAmount("-20");
    // The excess of 35 and the refund of 120.50 come from different trips and are not mixed. The
    // trip that adds nothing is missing from the ids and the description, though it stands between
    // the other two in the input.
    const TTripPayrollAmounts a = TripPayrollAmountsOf({excess, neither, refund});
    EXPECT_EQ(TripPlain(a.Taxable), QStringLiteral("35.00"));
    EXPECT_EQ(TripPlain(a.Refund), QStringLiteral("120.50"));
    EXPECT_EQ(a.TripIds, (std::vector<qint32>{1, 2}));
    EXPECT_EQ(a.Description, QStringLiteral("Delegacje DS/1/2025, DS/2/2025"));
    EXPECT_EQ(TripPayrollAmountsOf({refund}).Description, QStringLiteral("Delegacja DS/2/2025"));
    EXPECT_TRUE(TTripPayrollAmounts::TaxableOf(tpkOther, TripAmount("10")).IsZero());
    EXPECT_TRUE(TTripPayrollAmounts::RefundOf(tpkEmployee, tpmCash, TripAmount("10")).IsZero());
}

TEST(BusinessTripTest, NewRecordsAndTheProgramFunctions)
{
    const TBusinessTrip t = TBusinessTrip::New(4, tpkCooperating, TripAt(2025, 5, 6, 17, 0));
    // The time 17:00 is cut off, and the default hours are counted from midnight of that day: 480
    // minutes is 8:00 and 960 is 16:00.
    EXPECT_EQ(t.OrderDate, EncodeDate(2025, 5, 6));
    EXPECT_EQ(TripMinutes(t.OrderDate, t.DepartureAt), 480);
    EXPECT_EQ(TripMinutes(t.OrderDate, t.ReturnAt), 960);
    EXPECT_TRUE(t.LocalLumpSum);
    EXPECT_EQ(t.Transport, ttTrain);
    EXPECT_EQ(t.PayoutMethod, tpmTransfer);

    const TTripSettings s = TTripSettings::Default(4);
    EXPECT_EQ(TripPlain(s.LodgingLumpPercent), QStringLiteral("150.00"));
    EXPECT_EQ(TripPlain(s.ForeignLocalLumpPercent), QStringLiteral("10.00"));
    EXPECT_EQ(s.SettlementDays, 14);
    EXPECT_EQ(TTripFilter::All(4).CompanyId, 4);
    EXPECT_TRUE(TTripFilter::All(4).States.IsEmpty());

    RegisterTripFunctions(TripFunctionsGroup);
    RegisterTripFunctions(TripFunctionsGroup); // a second caller finds them registered
    TAppFunction f;
    // An ASSERT, because the checks after it read f, which is filled only when the function is
    // found.
    ASSERT_TRUE(FindAppFunction(TripApprovalFunction, f));
    EXPECT_EQ(f.Caption, QStringLiteral("Delegacje - zatwierdzanie i wypłata"));
    EXPECT_EQ(f.Group, QStringLiteral("Delegacje"));
    EXPECT_TRUE(AvailablePermissions(TripFunction).Contains(upPrint));
    EXPECT_FALSE(AvailablePermissions(TripSettingsFunction).Contains(upAdd));
    EXPECT_TRUE(IsAppFunctionRegistered(TripSettingsFunction));
}
