/*
 * Pins the messages of the validators for trips, costs, advances, rates, settings and payouts,
 * where an empty string means valid. Trips are tested by changing a fresh copy of one valid trip
 * per case, so no case can influence another. The other validators are partly driven by tables and
 * partly by one object changed step by step, so in those blocks the order of the lines matters.
 * Limits are mostly tried on both sides, and the texts are compared exactly, so rewording a
 * message means changing it here too.
 */
#include "trips/uBusinessTripValidation.h"

#include "TripTestSupport.h"

#include <gtest/gtest.h>

TEST(BusinessTripValidationTest, TripsInTheRulesOrder)
{
    const TBusinessTrip valid = TripOf(600);
    // Fatal, because each case below starts from this trip: if it were invalid, its own error
    // could hide the one under test.
    ASSERT_TRUE(ValidateTrip(valid).isEmpty()) << ValidateTrip(valid).toStdString();

    // Limits that include their last value are shown in pairs. 366 * 1440 = 527040 minutes is the
    // longest trip accepted and 527041 is refused; a return at 23:59 on the last day of 2099
    // passes and one a minute later does not.
    const struct {
        const char* Name;
        // A plain function pointer, so the lambdas cannot capture anything and work only on the
        // trip they are given.
        void (*Change)(TBusinessTrip&);
        const char* Message; // empty: valid
    } cases[] = {
        {"no company", [](TBusinessTrip& t) { t.CompanyId = 0; }, "Delegacja wymaga firmy."},
        {"employee not chosen", [](TBusinessTrip& t) { t.PersonId = 0; }, "Wybierz pracownika z listy."},
        {"other person without id", [](TBusinessTrip& t) { t.PersonKind = tpkOther, t.PersonId = 0; }, ""},
        {"no person", [](TBusinessTrip& t) { t.PersonName = QStringLiteral("   "); }, "Podaj osobę delegowaną."},
        {"long person", [](TBusinessTrip& t) { t.PersonName = QString(201, u'a'); }, "Osoba delegowana - najwyżej 200 znaków."},
        {"long purpose", [](TBusinessTrip& t) { t.Purpose = QString(501, u'a'); }, "Cel podróży - najwyżej 500 znaków."},
        {"no destination", [](TBusinessTrip& t) { t.Destination.clear(); }, "Podaj miejscowość docelową (trasę)."},
        {"long notes", [](TBusinessTrip& t) { t.Notes = QString(501, u'a'); }, "Uwagi - najwyżej 500 znaków."},
        {"no departure", [](TBusinessTrip& t) { t.DepartureAt = 0; }, "Podaj datę i godzinę wyjazdu."},
        {"return at the departure", [](TBusinessTrip& t) { t.ReturnAt = t.DepartureAt; }, "Powrót musi być późniejszy niż wyjazd."},
        {"366 days", [](TBusinessTrip& t) { t.ReturnAt = TripMinutesLater(t.DepartureAt, 366 * 1440); }, ""},
        {"366 days and a minute", [](TBusinessTrip& t) { t.ReturnAt = TripMinutesLater(t.DepartureAt, 366 * 1440 + 1); },
         "Podróż może trwać najwyżej 366 dni."},
        {"return 2099-12-31 23:59", [](TBusinessTrip& t) { t.DepartureAt = TripAt(2099, 12, 31, 8), t.ReturnAt = TripAt(2099, 12, 31, 23, 59); }, ""},
        {"return 2100-01-01 00:00", [](TBusinessTrip& t) { t.DepartureAt = TripAt(2099, 12, 31, 8), t.ReturnAt = TripAt(2100, 1, 1); },
         "Daty podróży - najpóźniej 2099-12-31."},
        {"stage at the departure, end at the return",
         [](TBusinessTrip& t) {
             // Offset 0 puts the stage at the very minute of departure, which is still allowed;
             // the case with -1 below misses it by one minute.
             AddTripStage(t, QStringLiteral("DE"), 0, 300);
         },
         ""},
        {"two stages at one moment",
         [](TBusinessTrip& t) {
             // The two countries differ on purpose: stages clash by their starting moment alone.
             AddTripStage(t, QStringLiteral("DE"), 60, 300);
             AddTripStage(t, QStringLiteral("AT"), 60, 300);
         },
         "Etapy zagraniczne muszą zaczynać się w różnych chwilach."},
        {"stage without country",
         [](TBusinessTrip& t) {
             // A country code of one space has to be treated like an empty one.
             AddTripStage(t, QStringLiteral(" "), 60, 300);
         },
         "Wybierz państwo etapu."},
        {"stage before the departure",
         [](TBusinessTrip& t) {
             // The message names the stage by country name, code in brackets and, when given, the
             // city after a comma. No country name is set here, hence the two spaces after "Etap"
             // in the expected text.
             AddTripStage(t, QStringLiteral("DE"), -1, 300).City = QStringLiteral("Berlin");
         },
         "Etap  (DE), Berlin musi zaczynać się między wyjazdem a powrotem."},
        {"no border crossing back",
         [](TBusinessTrip& t) {
             AddTripStage(t, QStringLiteral("DE"), 60, 300);
             // 0 stands for a moment not given. It is an error only because the trip has a stage;
             // the valid base trip needs no crossing.
             t.ForeignEndAt = 0;
         },
         "Podaj powrotne przekroczenie granicy (lądowanie w kraju) - koniec części zagranicznej."},
        {"border crossing after the return",
         [](TBusinessTrip& t) {
             AddTripStage(t, QStringLiteral("DE"), 60, 300);
             // Counted back from the crossing and not from the departure, so the return misses the
             // limit by exactly one minute.
             t.ReturnAt = TripMinutesLater(t.ForeignEndAt, -1);
         },
         "Powrotne przekroczenie granicy nie może być późniejsze niż powrót."},
        {"old border crossing without stages", [](TBusinessTrip& t) { t.ForeignEndAt = TripMinutesLater(t.DepartureAt, 10); }, ""},
        {"stage at an old border crossing",
         [](TBusinessTrip& t) {
             // Stage and crossing both fall 10 minutes after departure. Equal is not enough: the
             // stage must start strictly before the crossing back.
             const TDateTime old = TripMinutesLater(t.DepartureAt, 10);
             AddTripStage(t, QStringLiteral("DE"), 10, 0).CountryName = QStringLiteral("Niemcy");
             // The crossing and the return are assigned after AddTripStage, so they hold whatever
             // that helper does to the trip. A return at minute 600 keeps the crossing well inside
             // the trip, leaving the stage rule as the one broken.
             t.ForeignEndAt = old;
             t.ReturnAt = TripMinutesLater(t.DepartureAt, 600);
         },
         "Etap Niemcy (DE) musi zaczynać się przed powrotnym przekroczeniem granicy."},
        {"long account", [](TBusinessTrip& t) { t.BankAccount = QString(41, u'1'); }, "Rachunek bankowy - najwyżej 40 znaków."},
        {"owner on payroll", [](TBusinessTrip& t) { t.PersonKind = tpkOwner, t.PayoutMethod = tpmPayroll; },
         "Rozliczenie właściciela i osoby współpracującej nie jest wypłacane na liście płac."},
        {"other person on payroll", [](TBusinessTrip& t) { t.PersonKind = tpkOther, t.PayoutMethod = tpmPayroll; },
         "Rozliczenie innej osoby niż pracownik nie jest wypłacane na liście płac - wypłać je przelewem albo z kasy, a nadwyżkę ponad limity "
         "rozlicz w rachunku lub umowie."},
    };
    for (const auto& c : cases) {
        // A new copy per case; changing the shared trip would carry each error over into the next
        // case.
        TBusinessTrip t = valid;
        c.Change(t);
        EXPECT_EQ(ValidateTrip(t), QString::fromUtf8(c.Message)) << c.Name;
    }
}

TEST(BusinessTripValidationTest, CostsAdvancesRatesSettingsAndPayouts)
{
    // The kind decides what is checked. A ticket needs an amount above zero, while nights and
    // kilometres are judged by their quantity and pass with an amount of 0. Nights must be whole,
    // so 2.5 is refused although it lies between 1 and 366.
    const struct {
        const char* Name;
        TTripCostKind Kind;
        const char* Quantity;
        const char* Amount;
        const char* Message;
    } costs[] = {
        {"ticket", tckTicket, "1", "10", ""},
        {"ticket of no amount", tckTicket, "1", "0", "Podaj kwotę z dokumentu (większą od zera)."},
        {"lump sum of 2.5 nights", tckLodgingLumpSum, "2.5", "0", "Liczba noclegów - liczba całkowita od 1 do 366."},
        {"367 nights", tckLodgingProvided, "367", "0", "Liczba noclegów - liczba całkowita od 1 do 366."},
        {"366 nights", tckLodgingLumpSum, "366", "0", ""},
        {"0 km", tckMileage, "0", "0", "Liczba kilometrów - od 0,01 do 100000."},
        {"100 000 km", tckMileage, "100000", "0", ""},
    };
    for (const auto& c : costs) {
        TTripCost cost = TTripCost::New(1, c.Kind);
        cost.Quantity = TripAmount(c.Quantity);
        cost.Amount = TripAmount(c.Amount);
        EXPECT_EQ(ValidateTripCost(cost), QString::fromUtf8(c.Message)) << c.Name;
    }
    TTripCost mileage = TTripCost::New(1, tckMileage);
    // 10 km is within range, so the check gets as far as the rate, which is one grosz over its
    // limit of 100.
    mileage.Quantity = TripAmount("10");
    mileage.Rate = TripAmount("100.01");
    EXPECT_EQ(ValidateTripCost(mileage), QStringLiteral("Stawka za 1 km - od 0 do 100 zł (0 - według ustawień firmy)."));
    TTripCost ticket = TTripCost::New(1, tckTicket);
    // A valid amount is needed first, so that the two-letter currency is what gets reported.
    ticket.Amount = TripAmount("5");
    ticket.Currency = QStringLiteral("EU");
    EXPECT_EQ(ValidateTripCost(ticket), QStringLiteral("Waluta - trzyliterowy kod ISO 4217 (np. EUR, PLN)."));

    TTripAdvance advance;
    advance.Date = EncodeDate(2025, 3, 1);
    advance.Amount = TripAmount("100");
    // Lower case is accepted for a currency code, here and for "eur" in the rates below.
    advance.Currency = QStringLiteral("eur");
    EXPECT_TRUE(ValidateTripAdvance(advance).isEmpty()); // a rate of 0 is one not known yet
    advance.Rate = -1;
    EXPECT_EQ(ValidateTripAdvance(advance), QStringLiteral("Kurs zaliczki nie może być ujemny."));
    // The rate is still -1, so two rules are broken at once and the message shows that the amount
    // is checked first.
    advance.Amount = {};
    EXPECT_EQ(ValidateTripAdvance(advance), QStringLiteral("Kwota zaliczki musi być większa od zera."));

    // PLN is refused even in lower case and with the plausible rate 1. The upper limit includes
    // 100000 itself; 100000.0001 is already too much.
    const struct {
        const char* Currency;
        double Rate;
        const char* Message;
    } rates[] = {{"pln", 1, "Waluta kursu - trzyliterowy kod ISO 4217 inny niż PLN."},
                 {"eur", 4.3, ""},
                 {"EUR", 100000, ""},
                 {"EUR", 100000.0001, "Kurs za 1 jednostkę waluty jest za duży."},
                 {"EUR", 0, "Kurs musi być większy od zera."}};
    for (const auto& r : rates)
        EXPECT_EQ(ValidateTripRate(TripRate(r.Currency, r.Rate)), QString::fromUtf8(r.Message)) << r.Currency << " " << r.Rate;

    // The second argument of the validator is the statutory diet, 45 here, so 44.99 is too low by
    // one grosz.
    TTripSettings settings = TTripSettings::Default(1);
    EXPECT_TRUE(ValidateTripSettings(settings, TripAmount("45")).isEmpty());
    settings.DomesticDiet = TripAmount("44.99");
    EXPECT_EQ(ValidateTripSettings(settings, TripAmount("45")),
              QStringLiteral("Dieta krajowa pracodawcy nie może być niższa niż dieta z rozporządzenia (45,00 zł - art. 77⁵ § 4 Kodeksu pracy)."));
    // Each step first repairs the field broken before it. Left at 44.99, the diet could be
    // reported instead of the percentage.
    settings.DomesticDiet = {};
    settings.LocalLumpPercent = TripAmount("1000.01");
    EXPECT_EQ(ValidateTripSettings(settings, TripAmount("45")), QStringLiteral("Procenty w ustawieniach - od 0 do 1000."));
    settings.LocalLumpPercent = TripAmount("20");
    // Zero lies within the general range of 0 to 1000, but the foreign diet percentage has its own
    // rule that excludes it.
    settings.ForeignDietPercent = {};
    EXPECT_EQ(ValidateTripSettings(settings, TripAmount("45")), QStringLiteral("Dieta zagraniczna pracodawcy - procent stawki większy od zera."));
    settings.ForeignDietPercent = TripAmount("100");
    settings.SettlementDays = 366;
    EXPECT_EQ(ValidateTripSettings(settings, TripAmount("45")), QStringLiteral("Termin rozliczenia - od 1 do 365 dni."));

    TBusinessTrip trip = TripOf(600);
    // A payroll payout is judged by its month and needs no day, so 0 passes as the last argument;
    // a transfer is the reverse and needs the day. Month 13 is refused and 12 accepted.
    EXPECT_EQ(ValidateTripPayout(trip, tpmPayroll, 2025, 13, 0), QStringLiteral("Podaj miesiąc wypłaty listy płac."));
    EXPECT_TRUE(ValidateTripPayout(trip, tpmPayroll, 2025, 12, 0).isEmpty());
    EXPECT_EQ(ValidateTripPayout(trip, tpmTransfer, 0, 0, 0), QStringLiteral("Podaj dzień wypłaty."));
    // An amount over the limits is the employee's income, so even a transfer or cash payout then
    // needs a payroll month besides its day.
    trip.Totals.ExcessPln = TripAmount("35");
    EXPECT_EQ(ValidateTripPayout(trip, tpmTransfer, 0, 0, EncodeDate(2025, 3, 10)),
              QStringLiteral("Podaj miesiąc listy płac, na której zostanie wypłacona nadwyżka ponad limity (przychód pracownika - PIT i ZUS)."));
    EXPECT_TRUE(ValidateTripPayout(trip, tpmCash, 2025, 3, EncodeDate(2025, 3, 10)).isEmpty());
    // The month is valid and the excess of 35 is still set, so only the kind of person can cause
    // this refusal.
    trip.PersonKind = tpkCooperating;
    EXPECT_EQ(ValidateTripPayout(trip, tpmPayroll, 2025, 3, 0),
              QStringLiteral("Rozliczenie właściciela i osoby współpracującej nie jest wypłacane na liście płac."));
}
