/*
 * Exercises the vehicle functions with Google Test: code mappings, normalization, validation, tax
 * limits, VAT deduction, counts and the Polish texts shown to the user. Two helpers build a
 * plausible vehicle, and a test then changes just the fields its case is about and compares the
 * outcome with literal values. Most checks run from tables, where a row holds the inputs or a
 * lambda that edits the vehicle, together with the expected result. Validation gets its current
 * date as an argument, so the expectations do not move with the clock. The tests share no mutable
 * state and may run in any order.
 */
#include "assets/vehicles/uVehicle.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sets identity, kind, ownership, use and start of use only. Powertrain, acquisition date,
// emission, value and VAT-26 date keep the defaults of TVehicle, so a test whose result depends on
// one of them has to set it. The start on 1 January 2025 is the lower boundary used by the
// IsUsedOn checks.
TVehicle CarOf(TVehicleKind AKind, TVehicleOwnership AOwnership, TVehicleUse AUse)
{
    TVehicle v;
    v.Id = 7;
    v.RegistrationNumber = QStringLiteral("WX1234A");
    v.Make = QStringLiteral("Skoda");
    v.Model = QStringLiteral("Octavia");
    v.Kind = AKind;
    v.Ownership = AOwnership;
    v.Use = AUse;
    v.UsedFrom = EncodeDate(2025, 1, 1);
    return v;
}

} // namespace

TEST(VehicleTest, CodesRoundTripAndUnknownCodesAreNamed)
{
    // Going from code to enumerator and back shows that the two mappings are inverse over the
    // whole range. It does not show which enumerator a code means; the check on VehicleUseFromCode
    // below pins one code to its name.
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(VehicleKindCode(VehicleKindFromCode(c)), c);
        EXPECT_EQ(VehicleOwnershipCode(VehicleOwnershipFromCode(c)), c);
    }
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(VehiclePowertrainCode(VehiclePowertrainFromCode(c)), c);
    EXPECT_EQ(VehicleUseFromCode(2), TVehicleUse::vuBusinessOnly);

    // The lambdas discard the returned enumerator, since only the exception matters here. The rows
    // take codes just outside the range, such as 6 for a kind and 0 for a powertrain, and a
    // negative one.
    struct Case { std::function<void()> Call; const char* Message; };
    const Case cases[] = {
        {[] { VehicleKindFromCode(6); }, "Nieznany rodzaj pojazdu: 6."},
        {[] { VehiclePowertrainFromCode(0); }, "Nieznany rodzaj napędu: 0."},
        {[] { VehicleOwnershipFromCode(-1); }, "Nieznana forma władania pojazdem: -1."},
        {[] { VehicleUseFromCode(3); }, "Nieznany sposób wykorzystania pojazdu: 3."},
    };
    for (const auto& c : cases) {
        try {
            c.Call();
            // Reached only when the call returned without throwing. ADD_FAILURE is not fatal, so
            // the remaining rows still run. An exception of an unrelated type is not caught here
            // and ends the test as a failure.
            ADD_FAILURE() << c.Message;
        } catch (const EArgumentOutOfRange& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
    EXPECT_EQ(VehicleKindText(TVehicleKind::vkTruck), QString::fromUtf8("Samochód ciężarowy powyżej 3,5 t"));
    // Unlike the FromCode functions, the text lookup does not throw for a value outside the
    // enumeration: it answers with an empty string.
    EXPECT_TRUE(VehicleKindText(static_cast<TVehicleKind>(9)).isEmpty());
}

TEST(VehicleTest, NumbersCaptionUseAndDirectDebit)
{
    EXPECT_EQ(NormalizeVehicleNumber(QString::fromUtf8(" wx-12\u00A034a ")), QStringLiteral("WX1234A"));
    // Only a to z are upper-cased, so a Polish letter stays and later fails validation.
    EXPECT_EQ(NormalizeRegistrationNumber(QString::fromUtf8("pół")), QString::fromUtf8("Pół"));

    TVehicle v = CarOf(TVehicleKind::vkPassengerCar, TVehicleOwnership::voOwn, TVehicleUse::vuMixed);
    // The outer spaces of the make must not reach the caption. Once make and model are both empty,
    // the number has to stand alone with no trailing space.
    v.Make = QStringLiteral(" Skoda ");
    EXPECT_EQ(v.Caption(), QStringLiteral("WX1234A Skoda Octavia"));
    v.Make.clear();
    v.Model.clear();
    EXPECT_EQ(v.Caption(), QStringLiteral("WX1234A"));

    // Use is counted in whole days with both ends included. UsedTo is midnight at the start of 30
    // June, yet noon that day (+ 0.5) is still in use, so the time of the asked moment must be
    // dropped before comparing.
    v.UsedTo = EncodeDate(2025, 6, 30);
    EXPECT_FALSE(v.IsUsedOn(EncodeDate(2024, 12, 31)));
    EXPECT_TRUE(v.IsUsedOn(EncodeDate(2025, 1, 1) + 0.75));
    EXPECT_TRUE(v.IsUsedOn(EncodeDate(2025, 6, 30) + 0.5));
    EXPECT_FALSE(v.IsUsedOn(EncodeDate(2025, 7, 1)));

    // The stored flag alone is not enough: an owned vehicle has no instalments to debit, so the
    // answer is false until the ownership becomes a rental.
    v.DirectDebit = true;
    EXPECT_FALSE(v.UsesDirectDebit());
    v.Ownership = TVehicleOwnership::voRental;
    EXPECT_TRUE(v.UsesDirectDebit());

    QList<TVehicle> list{v, CarOf(TVehicleKind::vkVan, TVehicleOwnership::voOwn, TVehicleUse::vuMixed)};
    // CarOf gives 7 to both entries, so the second needs its own Id for the search to tell them
    // apart. The result is a position in the list, or -1 when no entry has the Id.
    list[1].Id = 9;
    EXPECT_EQ(IndexOfVehicle(list, 9), 1);
    EXPECT_EQ(IndexOfVehicle(list, 3), -1);
    EXPECT_EQ(VehicleCount(list), 2);
}

TEST(VehicleTest, ValueLimitsByPowertrainEmissionAndDate)
{
    // Zero in a date field stands for no date. With no expense date, the owned cars in this table
    // are judged by their acquisition date alone.
    struct Case {
        TVehiclePowertrain Powertrain;
        TVehicleOwnership Ownership;
        TDateTime Acquired;
        int Co2;
        TDateTime Expense;
        TVehicleLimitBasis Basis;
        int Limit;
    };
    // The petrol rows walk along the boundaries: the last day of 2025 still has 150 000, and from
    // 1 January 2026 the emission decides, with 49 keeping 150 000 and 50 dropping to 100 000. An
    // emission of 0 on a petrol car means it was not given, so it gets the lower limit and not the
    // higher. The electric car has 225 000 although it was acquired in 2024, and the private one
    // has no limit at all.
    const Case cases[] = {
        {TVehiclePowertrain::vpPetrol, TVehicleOwnership::voOwn, EncodeDate(2025, 12, 31), 0, 0,
         TVehicleLimitBasis::vlbPreviousRules, 150000},
        {TVehiclePowertrain::vpPetrol, TVehicleOwnership::voOwn, EncodeDate(2026, 1, 1), 49, 0,
         TVehicleLimitBasis::vlbLowEmission, 150000},
        {TVehiclePowertrain::vpPetrol, TVehicleOwnership::voOwn, EncodeDate(2026, 1, 1), 50, 0,
         TVehicleLimitBasis::vlbHighEmission, 100000},
        {TVehiclePowertrain::vpPetrol, TVehicleOwnership::voOwn, EncodeDate(2026, 1, 1), 0, 0,
         TVehicleLimitBasis::vlbHighEmission, 100000},
        {TVehiclePowertrain::vpElectric, TVehicleOwnership::voOwn, EncodeDate(2024, 5, 1), 0, 0,
         TVehicleLimitBasis::vlbZeroEmission, 225000},
        // A leased car is judged by the expense, not by its contract.
        {TVehiclePowertrain::vpDiesel, TVehicleOwnership::voOperatingLease, EncodeDate(2024, 5, 1), 120,
         EncodeDate(2026, 2, 10), TVehicleLimitBasis::vlbHighEmission, 100000},
        {TVehiclePowertrain::vpDiesel, TVehicleOwnership::voOperatingLease, EncodeDate(2026, 5, 1), 120,
         EncodeDate(2025, 11, 10), TVehicleLimitBasis::vlbPreviousRules, 150000},
        {TVehiclePowertrain::vpPetrol, TVehicleOwnership::voPrivate, 0, 0, 0, TVehicleLimitBasis::vlbNone, 0},
    };
    for (const auto& c : cases) {
        TVehicle v = CarOf(TVehicleKind::vkPassengerCar, c.Ownership, TVehicleUse::vuMixed);
        v.Powertrain = c.Powertrain;
        v.AcquisitionDate = c.Acquired;
        v.Co2Emission = c.Co2;
        const auto limits = VehicleTaxLimits(v, c.Expense);
        // The ownership code and emission are streamed so that a failing row can be recognised, as
        // the rows have no names.
        EXPECT_EQ(limits.Basis, c.Basis) << VehicleOwnershipCode(c.Ownership) << " " << c.Co2;
        EXPECT_EQ(limits.Limit, Currency::FromInt(c.Limit)) << VehicleOwnershipCode(c.Ownership) << " " << c.Co2;
    }

    TVehicle v = CarOf(TVehicleKind::vkPassengerCar, TVehicleOwnership::voOwn, TVehicleUse::vuMixed);
    v.AcquisitionDate = EncodeDate(2025, 3, 1);
    // The share is the limit divided by the value, capped at one. A car acquired in March 2025 has
    // the limit of 150 000, so a value of 300 000 gives 0.5, and a value equal to the limit still
    // gives the full 1.0.
    v.Value = Currency::FromInt(300000);
    EXPECT_DOUBLE_EQ(VehicleTaxLimits(v, 0).Share, 0.5);
    v.Value = Currency::FromInt(150000);
    EXPECT_DOUBLE_EQ(VehicleTaxLimits(v, 0).Share, 1.0);
    // The heavy truck falls outside the value limits by its kind, before ownership or powertrain
    // can matter.
    EXPECT_EQ(VehicleTaxLimits(CarOf(TVehicleKind::vkTruck, TVehicleOwnership::voOwn, TVehicleUse::vuMixed), 0).Basis,
              TVehicleLimitBasis::vlbNone);
}

TEST(VehicleTest, VatDeductionAndUsageCosts)
{
    // Vat and Usage are percentages. Vat26 is the expected answer for both the VAT-26 form and the
    // mileage log, because in these rows the two duties come together or not at all.
    struct Case {
        TVehicleKind Kind;
        TVehicleOwnership Ownership;
        TVehicleUse Use;
        bool Excluded;
        int Vat;
        int Usage;
        bool Vat26;
    };
    // Kind and exclusion of private use outrank the declared use: the last two rows are mixed, yet
    // get 100 and 100 without VAT-26. A private car shares the 50 of VAT with an owned one, but
    // its usage costs drop from 75 to 20. The business-only car gets 100 here with no VAT-26 date,
    // since these limits describe what the use entitles to together with the duty to file; whether
    // the form was filed is judged by VehicleVatDeductionPercent below.
    const Case cases[] = {
        {TVehicleKind::vkTruck, TVehicleOwnership::voOwn, TVehicleUse::vuMixed, false, 100, 100, false},
        {TVehicleKind::vkPassengerCar, TVehicleOwnership::voOwn, TVehicleUse::vuMixed, false, 50, 75, false},
        {TVehicleKind::vkPassengerCar, TVehicleOwnership::voOwn, TVehicleUse::vuBusinessOnly, false, 100, 100, true},
        {TVehicleKind::vkPassengerCar, TVehicleOwnership::voPrivate, TVehicleUse::vuMixed, false, 50, 20, false},
        {TVehicleKind::vkVan, TVehicleOwnership::voOwn, TVehicleUse::vuMixed, true, 100, 100, false},
        {TVehicleKind::vkPassengerCar, TVehicleOwnership::voOwn, TVehicleUse::vuMixed, true, 100, 100, false},
    };
    for (const auto& c : cases) {
        TVehicle v = CarOf(c.Kind, c.Ownership, c.Use);
        v.PrivateUseExcluded = c.Excluded;
        const auto limits = VehicleTaxLimits(v, 0);
        EXPECT_EQ(limits.VatPercent, c.Vat) << VehicleKindCode(c.Kind);
        EXPECT_EQ(limits.UsageCostPercent, c.Usage) << VehicleKindCode(c.Kind);
        EXPECT_EQ(limits.Vat26Required, c.Vat26) << VehicleKindCode(c.Kind);
        EXPECT_EQ(limits.MileageLogRequired, c.Vat26) << VehicleKindCode(c.Kind);
    }

    // A business-only van: 50 until VAT-26 is filed, then 100 for expenses up to seven days before it.
    TVehicle van = CarOf(TVehicleKind::vkVan, TVehicleOwnership::voOwn, TVehicleUse::vuBusinessOnly);
    EXPECT_EQ(VehicleVatDeductionPercent(van, EncodeDate(2026, 3, 20)), 50);
    EXPECT_EQ(VehicleVatDeductionText(van, EncodeDate(2026, 3, 20)),
              QString::fromUtf8("50% - pojazd wyłącznie w działalności, ale bez złożonego VAT-26 "
                                "(uzupełnij datę w kartotece pojazdów)"));
    // Filing on 10 March reaches back seven days, so an expense of 3 March is the first with 100
    // and one of 2 March stays at 50.
    van.Vat26Date = EncodeDate(2026, 3, 10);
    EXPECT_EQ(VehicleVatDeductionPercent(van, EncodeDate(2026, 3, 3)), 100);
    EXPECT_EQ(VehicleVatDeductionPercent(van, EncodeDate(2026, 3, 2)), 50);
    // An expense without a date does not benefit from the filed form, so the result stays at the
    // lower percentage.
    EXPECT_EQ(VehicleVatDeductionPercent(van, 0), 50);
    EXPECT_EQ(VehicleVatDeductionText(van, EncodeDate(2026, 3, 3)),
              QString::fromUtf8("100% - wyłącznie w działalności (VAT-26 z 10.03.2026, ewidencja przebiegu)"));
    // Two different reasons lead to 50 for a business-only van, no form at all and an expense too
    // early for it. The text has to tell them apart, because only the first can be cured by
    // filling in the date.
    EXPECT_EQ(VehicleVatDeductionText(van, EncodeDate(2026, 3, 2)),
              QString::fromUtf8("50% - wydatek sprzed zgłoszenia VAT-26 z 10.03.2026 (art. 86a ust. 12 ustawy o VAT)"));
    EXPECT_EQ(VehicleVatDeductionText(CarOf(TVehicleKind::vkTruck, TVehicleOwnership::voOwn, TVehicleUse::vuMixed), 0),
              QString::fromUtf8("100% - samochód ciężarowy powyżej 3,5 t bez ograniczenia odliczenia (art. 86a ustawy o VAT)"));
    EXPECT_EQ(VehicleVatDeductionText(CarOf(TVehicleKind::vkPassengerCar, TVehicleOwnership::voOwn, TVehicleUse::vuMixed), 0),
              QString::fromUtf8("50% - użytek mieszany (art. 86a ust. 1 ustawy o VAT)"));
}

namespace {

// A car that passes every check and gets no warning: owned, mixed use, valued, with its emission.
TVehicle ValidCar()
{
    // The time part of 0.4 is dropped by NewVehicle, so use starts on 1 February 2025. Kind,
    // powertrain, ownership and use stay at its defaults: a petrol passenger car, owned, in mixed
    // use.
    TVehicle v = NewVehicle(3, EncodeDate(2025, 2, 1) + 0.4);
    v.RegistrationNumber = QStringLiteral("PO12345");
    v.Make = QStringLiteral("Skoda");
    v.Model = QStringLiteral("Octavia");
    // An owned car acquired before 2026 is not judged by emission, so it gets no warning although
    // no CO2 figure is set here. Moving this date to 2026 brings the emission warning, as a later
    // case does on purpose.
    v.AcquisitionDate = EncodeDate(2025, 1, 20);
    // Below 100 000, so the value fits even the lowest limit and the basic car has its full share
    // whichever rules a case switches it to.
    v.Value = Currency::FromInt(90000);
    return v;
}

// A function: a date constant would be computed before the date library is ready.
TDateTime VehicleToday() { return EncodeDate(2026, 6, 15); }

} // namespace

TEST(VehicleTest, NewVehicleNormalizedCopyAndDefaultStart)
{
    // The fraction 0.7 is a time of day; the start of use must come out as the bare date.
    const TVehicle fresh = NewVehicle(4, EncodeDate(2026, 3, 5) + 0.7);
    EXPECT_EQ(fresh.CompanyId, 4);
    EXPECT_EQ(fresh.UsedFrom, EncodeDate(2026, 3, 5));
    EXPECT_EQ(fresh.Kind, TVehicleKind::vkPassengerCar);
    EXPECT_EQ(fresh.Powertrain, TVehiclePowertrain::vpPetrol);
    EXPECT_EQ(fresh.Ownership, TVehicleOwnership::voOwn);
    EXPECT_EQ(fresh.Use, TVehicleUse::vuMixed);
    EXPECT_EQ(fresh.Id, 0);

    // The copy is filled with values that normalization has to change or clear for an owned truck.
    // The same raw copy is normalized again further down under other ownerships, which works
    // because the result is a separate vehicle and v keeps its flags and net value.
    TVehicle v = fresh;
    v.RegistrationNumber = QStringLiteral(" po-12 345 ");
    v.Vin = QStringLiteral("tmb-jj7ne5 j0123456");
    v.Make = QStringLiteral("  Skoda ");
    v.Notes = QStringLiteral(" uwaga\n");
    v.Kind = TVehicleKind::vkTruck;
    v.PrivateUseExcluded = true;
    v.DirectDebit = true;
    v.NetValue = Currency::FromInt(1000);
    v.UsedTo = EncodeDate(2026, 12, 31) + 0.99;
    v.CreatedAt = EncodeDate(2026, 3, 5) + 0.5;
    const TVehicle n = NormalizeVehicle(v);
    EXPECT_EQ(n.RegistrationNumber, QStringLiteral("PO12345"));
    EXPECT_EQ(n.Vin, QStringLiteral("TMBJJ7NE5J0123456"));
    EXPECT_EQ(n.Make, QStringLiteral("Skoda"));
    EXPECT_EQ(n.Notes, QStringLiteral("uwaga"));
    EXPECT_EQ(n.UsedTo, EncodeDate(2026, 12, 31));
    // The creation stamp is a moment and keeps its time, whereas the end of use just above is a
    // day and loses its 0.99.
    EXPECT_EQ(n.CreatedAt, EncodeDate(2026, 3, 5) + 0.5);
    // A truck is outside art. 86a; an owned one has no contract instalments or contract net value.
    EXPECT_FALSE(n.PrivateUseExcluded);
    EXPECT_FALSE(n.DirectDebit);
    EXPECT_TRUE(n.NetValue.IsZero());
    // The same raw values now survive: a van can have private use excluded, and an operating lease
    // has both instalments and a contract net value.
    v.Ownership = TVehicleOwnership::voOperatingLease;
    v.Kind = TVehicleKind::vkVan;
    EXPECT_TRUE(NormalizeVehicle(v).DirectDebit);
    EXPECT_TRUE(NormalizeVehicle(v).PrivateUseExcluded);
    EXPECT_EQ(NormalizeVehicle(v).NetValue, Currency::FromInt(1000));
    // A finance lease sits between the two: it keeps the direct debit of its instalments, but the
    // contract net value is cleared as for an owned vehicle.
    v.Ownership = TVehicleOwnership::voFinanceLease;
    EXPECT_TRUE(NormalizeVehicle(v).DirectDebit);
    EXPECT_TRUE(NormalizeVehicle(v).NetValue.IsZero());

    // The start of use may be proposed from the acquisition date while the card set it itself.
    TVehicle leased = ValidCar();
    leased.Ownership = TVehicleOwnership::voOperatingLease;
    // Use starts on 1 February 2025 and the card was created on 1 March, so somebody chose that
    // start. With the creation moved to 1 February the days match, whatever the hour, and the
    // start counts as proposed by the card.
    leased.CreatedAt = EncodeDate(2025, 3, 1) + 0.3;
    EXPECT_FALSE(leased.UsedFromIsDefault());
    leased.CreatedAt = EncodeDate(2025, 2, 1) + 0.9;
    EXPECT_TRUE(leased.UsedFromIsDefault());
    TVehicle owned = ValidCar();
    // For an owned car a missing acquisition date is enough to treat the start as a default. The
    // same car as a rental is not judged that way, and a missing start counts as a default for the
    // rental too.
    owned.AcquisitionDate = 0;
    EXPECT_TRUE(owned.UsedFromIsDefault());
    owned.Ownership = TVehicleOwnership::voRental;
    EXPECT_FALSE(owned.UsedFromIsDefault());
    owned.UsedFrom = 0;
    EXPECT_TRUE(owned.UsedFromIsDefault());

    // The check expects an already normalized number: 17 characters in upper case. The rejected
    // ones end with the letter O in place of a digit, have 16 characters, or are in lower case.
    // ValidateVehicle normalizes first, so a loosely typed VIN passes there.
    EXPECT_TRUE(IsValidVin(QStringLiteral("TMBJJ7NE5J0123456")));
    EXPECT_FALSE(IsValidVin(QStringLiteral("TMBJJ7NE5J012345O")));
    EXPECT_FALSE(IsValidVin(QStringLiteral("TMBJJ7NE5J012345")));
    EXPECT_FALSE(IsValidVin(QStringLiteral("tmbjj7ne5j0123456")));
}

TEST(VehicleTest, EachCheckStopsTheValidationWithItsFieldAndMessage)
{
    using F = TVehicleField;
    struct Case {
        const char* Name;
        std::function<void(TVehicle&)> Change;
        F Field;
        const char* Message;
    };
    // The rows follow the limits closely. " - " normalizes to an empty number, so the message asks
    // for one and does not complain about characters. With today in 2026 the production year 2027
    // is accepted and 2028 is not. A start of 0.6 is day zero once its time is dropped and so
    // counts as missing, while -3 is a date, but one before 1900, and gets the other message.
    const Case cases[] = {
        {"no number", [](TVehicle& v) { v.RegistrationNumber = QStringLiteral(" - "); }, F::vfRegistrationNumber,
         "Podaj numer rejestracyjny pojazdu."},
        {"Polish letter", [](TVehicle& v) { v.RegistrationNumber = QString::fromUtf8("ŁD 123"); }, F::vfRegistrationNumber,
         "Numer rejestracyjny może zawierać tylko litery (bez polskich znaków) i cyfry, np. PO 12345."},
        {"16 characters", [](TVehicle& v) { v.RegistrationNumber = QStringLiteral("AB12345678901234"); }, F::vfRegistrationNumber,
         "Numer rejestracyjny może zawierać tylko litery (bez polskich znaków) i cyfry, np. PO 12345."},
        {"no make", [](TVehicle& v) { v.Make = QStringLiteral("  "); }, F::vfMake, "Podaj markę pojazdu."},
        {"long make", [](TVehicle& v) { v.Make = QString(51, u'M'); }, F::vfMake, "Marka może mieć najwyżej 50 znaków."},
        {"long model", [](TVehicle& v) { v.Model = QString(51, u'M'); }, F::vfModel, "Model może mieć najwyżej 50 znaków."},
        {"VIN with O", [](TVehicle& v) { v.Vin = QStringLiteral("TMBJJ7NE5J012345O"); }, F::vfVin,
         "Numer VIN ma 17 znaków - cyfry i litery bez I, O i Q."},
        {"year 1899", [](TVehicle& v) { v.ProductionYear = 1899; }, F::vfProductionYear, "Rok produkcji jest niepoprawny."},
        {"year after next", [](TVehicle& v) { v.ProductionYear = 2028; }, F::vfProductionYear, "Rok produkcji jest niepoprawny."},
        {"registered tomorrow", [](TVehicle& v) { v.FirstRegistrationDate = VehicleToday() + 1; }, F::vfFirstRegistration,
         "Data pierwszej rejestracji jest niepoprawna."},
        {"registered before made",
         [](TVehicle& v) {
             // The registration falls one day before the production year begins, the closest date
             // that must be refused.
             v.ProductionYear = 2024;
             v.FirstRegistrationDate = EncodeDate(2023, 12, 31);
         },
         F::vfFirstRegistration, "Pierwsza rejestracja nie może być wcześniejsza niż rok produkcji."},
        {"weight negative", [](TVehicle& v) { v.GrossWeight = -1; }, F::vfGrossWeight, "Dopuszczalna masa całkowita jest niepoprawna."},
        {"weight 60 001", [](TVehicle& v) { v.GrossWeight = 60001; }, F::vfGrossWeight, "Dopuszczalna masa całkowita jest niepoprawna."},
        {"heavy car", [](TVehicle& v) { v.GrossWeight = 3501; }, F::vfGrossWeight,
         "Dopuszczalna masa całkowita 3501 kg przekracza 3,5 t - wybierz rodzaj „Samochód ciężarowy powyżej 3,5 t”."},
        {"light truck",
         [](TVehicle& v) {
             // Exactly 3500 kg still belongs to the lighter kinds, so a truck is refused at 3500
             // and a passenger car at 3501. The message then names the kind to choose.
             v.Kind = TVehicleKind::vkTruck;
             v.GrossWeight = 3500;
         },
         F::vfGrossWeight, "Dopuszczalna masa całkowita 3500 kg nie przekracza 3,5 t - wybierz rodzaj „Samochód ciężarowy / dostawczy do 3,5 t”."},
        {"electric engine",
         [](TVehicle& v) {
             // The powertrain has to change as well, because it is the electric drive and not the
             // size of the figure that makes the capacity wrong.
             v.Powertrain = TVehiclePowertrain::vpElectric;
             v.EngineCapacity = 1600;
         },
         F::vfEngineCapacity, "Pojazd z napędem „Elektryczny (BEV)” nie ma silnika spalinowego - pojemność skokowa musi być pusta."},
        // Out of range too, but the zero-emission rule comes first.
        {"hydrogen CO2",
         [](TVehicle& v) {
             v.Powertrain = TVehiclePowertrain::vpHydrogen;
             v.Co2Emission = 5000;
         },
         F::vfCo2Emission, "Pojazd z napędem „Wodorowy (ogniwa paliwowe)” nie emituje CO2 - pole emisji musi być puste."},
        {"capacity", [](TVehicle& v) { v.EngineCapacity = 20001; }, F::vfEngineCapacity, "Pojemność skokowa silnika jest niepoprawna."},
        {"power", [](TVehicle& v) { v.EnginePower = -5; }, F::vfEnginePower, "Moc silnika jest niepoprawna."},
        {"CO2", [](TVehicle& v) { v.Co2Emission = 1001; }, F::vfCo2Emission, "Emisja CO2 jest niepoprawna."},
        {"petrol battery", [](TVehicle& v) { v.BatteryCapacity = Currency::FromInt(10); }, F::vfBatteryCapacity,
         "Pojemność baterii trakcyjnej podaje się tylko dla pojazdów elektrycznych, wodorowych i hybrydowych."},
        {"battery 500,01",
         [](TVehicle& v) {
             // A petrol car would already be stopped by the rule that it has no traction battery.
             // Only a powertrain that may have one lets the check reach the range, which 500.01
             // exceeds by the smallest step.
             v.Powertrain = TVehiclePowertrain::vpPlugInHybrid;
             v.BatteryCapacity = Currency::FromString(QStringLiteral("500.01"));
         },
         F::vfBatteryCapacity, "Pojemność baterii jest niepoprawna."},
        {"no start", [](TVehicle& v) { v.UsedFrom = 0.6; }, F::vfUsedFrom, "Podaj datę, od której pojazd jest używany w firmie."},
        {"start 1899", [](TVehicle& v) { v.UsedFrom = -3; }, F::vfUsedFrom, "Data rozpoczęcia używania jest niepoprawna."},
        {"end before start", [](TVehicle& v) { v.UsedTo = EncodeDate(2025, 1, 31); }, F::vfUsedTo,
         "Koniec używania nie może być wcześniejszy niż jego początek."},
        {"bought tomorrow", [](TVehicle& v) { v.AcquisitionDate = VehicleToday() + 1; }, F::vfAcquisitionDate,
         "Data nabycia (zawarcia umowy) jest niepoprawna."},
        {"value too big", [](TVehicle& v) { v.Value = Currency::FromInt(100000000); }, F::vfValue, "Wartość samochodu jest niepoprawna."},
        {"leased net negative",
         [](TVehicle& v) {
             // The rental is needed for the negative amount to be seen. On an owned car
             // normalization clears the contract net value first, and the same -1 then passes, as
             // the list below shows.
             v.Ownership = TVehicleOwnership::voRental;
             v.NetValue = Currency::FromInt(-1);
         },
         F::vfNetValue, "Wartość netto z umowy jest niepoprawna."},
        {"VAT-26 tomorrow", [](TVehicle& v) { v.Vat26Date = VehicleToday() + 1; }, F::vfVat26Date, "Data złożenia VAT-26 jest niepoprawna."},
        {"long contract", [](TVehicle& v) { v.ContractNumber = QString(51, u'U'); }, F::vfContractNumber,
         "Numer umowy może mieć najwyżej 50 znaków."},
        {"long notes", [](TVehicle& v) { v.Notes = QString(1001, u'n'); }, F::vfNotes, "Uwagi mogą mieć najwyżej 1000 znaków."},
    };
    for (const Case& c : cases) {
        // A fresh car for every row keeps one defect from leaking into the next. Validation stops
        // at its first error, so a leftover would hide the error that the row expects.
        TVehicle v = ValidCar();
        c.Change(v);
        const TVehicleValidationResult r = ValidateVehicle(v, VehicleToday());
        EXPECT_TRUE(r.IsError()) << c.Name;
        EXPECT_EQ(r.Field, c.Field) << c.Name;
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.Name;
    }

    // What passes: a two-character number typed loosely, no VIN, a truck without a weight, a start of use
    // in the future, an owned car's stray contract net value (cleared), and all dates of today.
    const std::function<void(TVehicle&)> passing[] = {
        [](TVehicle& v) { v.RegistrationNumber = QStringLiteral(" p-o "); },
        [](TVehicle& v) { v.Vin = QStringLiteral(" tmb jj7ne5j0123456"); },
        [](TVehicle& v) { v.Kind = TVehicleKind::vkTruck; },
        [](TVehicle& v) { v.UsedFrom = VehicleToday() + 400; },
        [](TVehicle& v) { v.NetValue = Currency::FromInt(-1); },
        [](TVehicle& v) { v.ProductionYear = 2027; },
        [](TVehicle& v) {
            v.ProductionYear = 2026;
            // Late in the evening is still today: the time is dropped before the comparison,
            // otherwise 0.9 would look like a future date. Use that starts and ends on the same
            // day is valid too.
            v.FirstRegistrationDate = VehicleToday() + 0.9;
            v.AcquisitionDate = VehicleToday();
            v.UsedTo = v.UsedFrom;
        },
    };
    for (std::size_t i = 0; i < std::size(passing); ++i) {
        TVehicle v = ValidCar();
        passing[i](v);
        // These cases have no names, so the index and the message identify the failing one. The
        // streamed second call is evaluated only if the assertion fails.
        EXPECT_FALSE(ValidateVehicle(v, VehicleToday()).IsError()) << "passing case " << i << ": "
                                                                 << ValidateVehicle(v, VehicleToday()).Message.toStdString();
    }
}

TEST(VehicleTest, ValidVehicleGetsTheFirstTaxWarningOrSuccess)
{
    using F = TVehicleField;
    struct Case {
        const char* Name;
        std::function<void(TVehicle&)> Change;
        TStatusKind Kind;
        F Field;
        const char* Message;
    };
    // Only the first warning is returned, so the order matters: the private business-only car has
    // no VAT-26 date either, yet the ownership warning wins. Success carries a message as well,
    // but points at no field.
    const Case cases[] = {
        {"as it is", [](TVehicle&) {}, TStatusKind::skSuccess, F::vfNone, "Dane pojazdu poprawne."},
        {"private business-only",
         [](TVehicle& v) {
             v.Ownership = TVehicleOwnership::voPrivate;
             v.Use = TVehicleUse::vuBusinessOnly;
         },
         TStatusKind::skWarning, F::vfOwnership,
         "Samochód prywatny spoza ewidencji środków trwałych zwykle nie jest używany wyłącznie w działalności - sprawdź formę władania."},
        {"business-only without VAT-26", [](TVehicle& v) { v.Use = TVehicleUse::vuBusinessOnly; }, TStatusKind::skWarning, F::vfVat26Date,
         "Złóż VAT-26 w ciągu 7 dni od pierwszego wydatku na pojazd i prowadź ewidencję przebiegu - inaczej odliczysz 50% VAT."},
        {"business-only with VAT-26",
         [](TVehicle& v) {
             v.Use = TVehicleUse::vuBusinessOnly;
             v.Vat26Date = EncodeDate(2025, 2, 3);
         },
         TStatusKind::skSuccess, F::vfNone, "Dane pojazdu poprawne."},
        {"owned without value", [](TVehicle& v) { v.Value = Currency(); }, TStatusKind::skWarning, F::vfValue,
         "Uzupełnij pole „Cena zakupu / wartość początkowa” - od wartości zależy, jaka część odpisów trafi do kosztów (limit 150 000 zł)."},
        {"leased without value",
         [](TVehicle& v) {
             // For a contract the warning points at the net value, not at the value itself. The
             // emission of 30 is there for the limit in the text: a contract car without an
             // expense date is judged by emission even when acquired in 2025, and without the
             // figure the limit would be 100 000.
             v.Ownership = TVehicleOwnership::voOperatingLease;
             v.Co2Emission = 30;
             v.Value = Currency();
         },
         TStatusKind::skWarning, F::vfNetValue,
         "Uzupełnij pole „Wartość netto z umowy” - od wartości zależy, jaka część rat (spłaty wartości) trafi do kosztów (limit 150 000 zł)."},
        {"2026 without CO2", [](TVehicle& v) { v.AcquisitionDate = EncodeDate(2026, 1, 2); }, TStatusKind::skWarning, F::vfCo2Emission,
         "Podaj emisję CO2 z dowodu rejestracyjnego (pole V.7) - bez niej przyjęto limit 100 000 zł; emisja poniżej 50 g/km daje "
         "limit 150 000 zł."},
        {"2026 with CO2",
         [](TVehicle& v) {
             v.AcquisitionDate = EncodeDate(2026, 1, 2);
             v.Co2Emission = 130;
         },
         TStatusKind::skSuccess, F::vfNone, "Dane pojazdu poprawne."},
        {"truck without value",
         [](TVehicle& v) {
             // A truck has no value limit, so its missing value changes nothing in the costs and
             // gives no warning.
             v.Kind = TVehicleKind::vkTruck;
             v.Value = Currency();
         },
         TStatusKind::skSuccess, F::vfNone, "Dane pojazdu poprawne."},
    };
    for (const Case& c : cases) {
        TVehicle v = ValidCar();
        c.Change(v);
        const TVehicleValidationResult r = ValidateVehicle(v, VehicleToday());
        EXPECT_EQ(r.Kind, c.Kind) << c.Name;
        EXPECT_EQ(r.Field, c.Field) << c.Name;
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.Name;
    }
}

TEST(VehicleTest, CountsOfVehiclesInUse)
{
    QList<TVehicle> list;
    TVehicle petrol = ValidCar();
    TVehicle ended = ValidCar();
    ended.Powertrain = TVehiclePowertrain::vpElectric;
    ended.UsedTo = EncodeDate(2025, 12, 31);
    // The order of the copies matters: this one takes the electric powertrain from the ended car
    // and then loses its end date, and the hydrogen one below inherits the open end.
    TVehicle electric = ended;
    electric.UsedTo = 0;
    TVehicle hydrogen = electric;
    hydrogen.Powertrain = TVehiclePowertrain::vpHydrogen;
    hydrogen.UsedFrom = EncodeDate(2026, 7, 1);
    // The four cars share the Id 0 and the registration number, yet AddVehicle keeps them all.
    for (const TVehicle& v : {petrol, ended, electric, hydrogen})
        AddVehicle(list, v);
    // Fatal on purpose, as the counts below mean nothing if the list is not complete.
    ASSERT_EQ(VehicleCount(list), 4);
    // At noon on its last day the ended car still counts, which gives three: petrol, ended and
    // electric. The hydrogen car starts only on 1 July 2026.
    EXPECT_EQ(CountVehiclesInUse(list, EncodeDate(2025, 12, 31) + 0.5), 3);
    EXPECT_EQ(CountZeroEmissionVehiclesInUse(list, EncodeDate(2025, 12, 31)), 2);
    // By June 2026 the ended car is gone and the hydrogen one has not started, leaving petrol and
    // electric, of which one is free of emission. On 1 July the hydrogen car joins on its very
    // first day.
    EXPECT_EQ(CountVehiclesInUse(list, EncodeDate(2026, 6, 15)), 2);
    EXPECT_EQ(CountZeroEmissionVehiclesInUse(list, EncodeDate(2026, 6, 15)), 1);
    EXPECT_EQ(CountZeroEmissionVehiclesInUse(list, EncodeDate(2026, 7, 1)), 2);
    EXPECT_EQ(CountVehiclesInUse({}, EncodeDate(2026, 7, 1)), 0);
}

TEST(VehicleTest, LimitValueAddsTheVatNotDeducted)
{
    struct Case {
        const char* Net;
        int Deduction;
        const char* Value;
    };
    // The value is the net amount plus the part of the 23% VAT that is not deducted: 100 000 has
    // 23 000 of VAT, half of it is 11 500, hence 111 500. Deductions outside 0 to 100 act like the
    // nearer end. Rounding happens once, at the end: 1234.56 has 283.9488 of VAT, half is 141.9744
    // and the sum gives 1376.53, whereas rounding the VAT to 283.95 first would lead to 1376.54.
    const Case cases[] = {
        {"100000", 50, "111500"},   {"100000", 100, "100000"}, {"100000", 150, "100000"},
        {"100000", 0, "123000"},    {"100000", -20, "123000"},
        // 1 zł: 11,5 gr of VAT, 3 zł: 34,5 gr: halves go to the even grosz.
        {"1", 50, "1.12"},          {"3", 50, "3.34"},         {"1234.56", 50, "1376.53"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VehicleLimitValue(Currency::FromString(QString::fromLatin1(c.Net)), c.Deduction),
                  Currency::FromString(QString::fromLatin1(c.Value)))
            << c.Net << " " << c.Deduction;
}

TEST(VehicleTest, LimitShareTextBesideTheValue)
{
    struct Case {
        const char* Name;
        std::function<void(TVehicle&)> Change;
        const char* Text;
    };
    // A full share is written as a plain 100%, a partial one with two decimals and with the
    // division that produced it. Without a value there is nothing to divide, so the text asks for
    // it and names the limit.
    const Case cases[] = {
        {"truck", [](TVehicle& v) { v.Kind = TVehicleKind::vkTruck; }, "nie dotyczy - bez limitu wartości"},
        {"private", [](TVehicle& v) { v.Ownership = TVehicleOwnership::voPrivate; }, "nie dotyczy - bez limitu wartości"},
        {"no value", [](TVehicle& v) { v.Value = Currency(); }, "podaj wartość - limit 150 000 zł"},
        {"within", [](TVehicle&) {}, "100% - wartość 90 000 zł w limicie 150 000 zł"},
        {"over the limit", [](TVehicle& v) { v.Value = Currency::FromInt(300000); }, "50,00% (limit 150 000 zł / wartość 300 000 zł)"},
        {"two thirds",
         [](TVehicle& v) {
             // The 2026 date and the emission of 120 together bring the limit down to 100 000, and
             // 100 000 / 150 000 is shown as 66,67%.
             v.AcquisitionDate = EncodeDate(2026, 1, 10);
             v.Co2Emission = 120;
             v.Value = Currency::FromInt(150000);
         },
         "66,67% (limit 100 000 zł / wartość 150 000 zł)"},
        // An owned car keeps no contract net value, so no breakdown.
        {"owned with net", [](TVehicle& v) { v.NetValue = Currency::FromInt(80000); }, "100% - wartość 90 000 zł w limicie 150 000 zł"},
        {"leased",
         [](TVehicle& v) {
             v.Ownership = TVehicleOwnership::voOperatingLease;
             // The low emission keeps the limit at 150 000. Without it the limit would be 100 000
             // and the value of 111 500 would no longer fit.
             v.Co2Emission = 40;
             v.NetValue = Currency::FromInt(100000);
             // Computed from the net value, so that has to be set first. Half of the 23 000 of VAT
             // is added, and the text breaks the total down into the same two parts.
             v.Value = VehicleLimitValue(v.NetValue, 50);
         },
         "100% - wartość 111 500 zł = netto 100 000 zł + VAT nieodliczony 11 500 zł w limicie 150 000 zł"},
        {"rented over",
         [](TVehicle& v) {
             v.Ownership = TVehicleOwnership::voRental;
             v.Co2Emission = 40;
             v.NetValue = Currency::FromInt(200000);
             // The 46 000 of VAT adds 23 000, so the value is 223 000 and the share 150 000 / 223
             // 000, or 67,26%.
             v.Value = VehicleLimitValue(v.NetValue, 50);
         },
         "67,26% (limit 150 000 zł / wartość 223 000 zł = netto 200 000 zł + VAT nieodliczony 23 000 zł)"},
    };
    for (const Case& c : cases) {
        TVehicle v = ValidCar();
        c.Change(v);
        EXPECT_EQ(VehicleLimitShareText(v), QString::fromUtf8(c.Text)) << c.Name;
    }
}

TEST(VehicleTest, TaxSummaryOfTheCard)
{
    struct Case {
        const char* Name;
        std::function<void(TVehicle&)> Change;
        QStringList Lines;
    };
    auto u = [](const char* AText) { return QString::fromUtf8(AText); };
    // Shared by the rows for passenger cars, the private one included. The truck and the van have
    // no such line, as no value limit applies to them.
    const QString insurance = u("Składka AC i GAP - w proporcji 150 000 zł do wartości samochodu z polisy (art. 23 ust. 1 pkt 47); OC, NNW "
                                "i assistance - bez limitu wartości.");
    const QString mixedVat = u("VAT: odliczenie 50% od wydatków na pojazd (użytek mieszany, art. 86a ust. 1 ustawy o VAT).");
    // The lines keep a fixed order: value limit, insurance, VAT, usage costs and, for a vehicle
    // with an end date, the last day of use. Lines that do not apply are left out completely and
    // leave no blank behind.
    const Case cases[] = {
        {"owned within the old limit",
         [](TVehicle&) {},
         {u("Nabycie przed 2026 rokiem - limit 150 000 zł (przepisy dotychczasowe): wartość 90 000 zł mieści się w limicie - odpisów "
            "amortyzacyjnych w całości w kosztach."),
          insurance, mixedVat,
          u("PIT: wydatki na używanie (paliwo, naprawy, OC) - 75% (użytek mieszany, art. 23 ust. 1 pkt 46a lit. a ustawy o PIT).")}},
        {"truck",
         [](TVehicle& v) { v.Kind = TVehicleKind::vkTruck; },
         {u("VAT: odliczenie 100% - samochód ciężarowy powyżej 3,5 t nie podlega ograniczeniu art. 86a ustawy o VAT."),
          u("PIT: wydatki na używanie (paliwo, naprawy, OC) - w całości.")}},
        {"private",
         [](TVehicle& v) { v.Ownership = TVehicleOwnership::voPrivate; },
         {u("Samochód prywatny poza ewidencją środków trwałych - bez amortyzacji."), insurance, mixedVat,
          u("PIT: wydatki na używanie (paliwo, naprawy, OC) - 20% (art. 23 ust. 1 pkt 46a lit. b ustawy o PIT).")}},
        {"electric business-only, ended",
         [](TVehicle& v) {
             // Touches several lines at once: 225 000 / 300 000 gives the 75%, the usage line
             // speaks of charging and not of fuel, the filed form appears with its date, and the
             // end of use adds a fifth line.
             v.Powertrain = TVehiclePowertrain::vpElectric;
             v.Use = TVehicleUse::vuBusinessOnly;
             v.Vat26Date = EncodeDate(2025, 2, 3);
             v.Value = Currency::FromInt(300000);
             v.UsedTo = EncodeDate(2026, 5, 31);
         },
         {u("Samochód elektryczny - limit 225 000 zł (art. 23 ust. 1 pkt 4 lit. a ustawy o PIT): wartość 300 000 zł, do kosztów 75% "
            "odpisów amortyzacyjnych."),
          insurance,
          u("VAT: odliczenie 100% - pojazd wyłącznie w działalności: VAT-26 złożony 03.02.2025 i prowadź ewidencję przebiegu."),
          u("PIT: wydatki na używanie (ładowanie, naprawy, OC) - w całości (z ewidencją przebiegu)."),
          u("Pojazd używany w firmie do 31.05.2026.")}},
        {"hydrogen van business-only",
         [](TVehicle& v) {
             v.Kind = TVehicleKind::vkVan;
             v.Powertrain = TVehiclePowertrain::vpHydrogen;
             // No VAT-26 date is set, so the VAT line still says 100% but asks for the form to be
             // filed, where the electric car above quotes the filing date.
             v.Use = TVehicleUse::vuBusinessOnly;
         },
         {u("VAT: odliczenie 100% - pojazd wyłącznie w działalności: złóż VAT-26 w ciągu 7 dni od pierwszego wydatku i prowadź ewidencję "
            "przebiegu."),
          u("PIT: wydatki na używanie (wodór, naprawy, OC) - w całości.")}},
        {"leased low emission without value",
         [](TVehicle& v) {
             v.Ownership = TVehicleOwnership::voOperatingLease;
             v.Co2Emission = 35;
             v.Value = Currency();
             // The excluded private use overrides the mixed use that the car keeps, so both VAT
             // and usage costs are in full without VAT-26 or a mileage log. The missing value
             // turns the first line into a request for it.
             v.PrivateUseExcluded = true;
         },
         {u("Emisja CO2 35 g/km (poniżej 50 g/km) - limit 150 000 zł - podaj wartość samochodu, aby wyliczyć część kosztów."), insurance,
          u("VAT: odliczenie 100% - konstrukcja wyklucza użytek prywatny (art. 86a ust. 4 pkt 2 ustawy o VAT), bez VAT-26 i ewidencji "
            "przebiegu."),
          u("PIT: wydatki na używanie (paliwo, naprawy, OC) - w całości.")}},
        {"rented high emission over the limit",
         [](TVehicle& v) {
             v.Ownership = TVehicleOwnership::voRental;
             // At 140 g/km the limit is 100 000 despite the 2025 acquisition date, since that date
             // does not decide for a rental; 100 000 / 300 000 gives 33,33%.
             v.Co2Emission = 140;
             v.Value = Currency::FromInt(300000);
         },
         {u("Emisja CO2 140 g/km (50 g/km lub więcej) - limit 100 000 zł: wartość 300 000 zł, do kosztów 33,33% opłat z umowy najmu."),
          insurance, mixedVat,
          u("PIT: wydatki na używanie (paliwo, naprawy, OC) - 75% (użytek mieszany, art. 23 ust. 1 pkt 46a lit. a ustawy o PIT).")}},
        {"bought 2026 without emission",
         [](TVehicle& v) { v.AcquisitionDate = EncodeDate(2026, 2, 1); },
         {u("Brak emisji CO2 w danych - przyjęto limit 100 000 zł: wartość 90 000 zł mieści się w limicie - odpisów amortyzacyjnych w "
            "całości w kosztach."),
          insurance, mixedVat,
          u("PIT: wydatki na używanie (paliwo, naprawy, OC) - 75% (użytek mieszany, art. 23 ust. 1 pkt 46a lit. a ustawy o PIT).")}},
    };
    for (const Case& c : cases) {
        TVehicle v = ValidCar();
        c.Change(v);
        // The whole text is compared, so a line missing, added or moved fails the case, and so
        // would a line break after the last line.
        EXPECT_EQ(VehicleTaxSummary(v), c.Lines.join(QStringLiteral("\r\n"))) << c.Name;
    }
}
