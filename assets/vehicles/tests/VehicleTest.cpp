#include "assets/vehicles/uVehicle.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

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
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(VehicleKindCode(VehicleKindFromCode(c)), c);
        EXPECT_EQ(VehicleOwnershipCode(VehicleOwnershipFromCode(c)), c);
    }
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(VehiclePowertrainCode(VehiclePowertrainFromCode(c)), c);
    EXPECT_EQ(VehicleUseFromCode(2), TVehicleUse::vuBusinessOnly);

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
            ADD_FAILURE() << c.Message;
        } catch (const EArgumentOutOfRange& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
    EXPECT_EQ(VehicleKindText(TVehicleKind::vkTruck), QString::fromUtf8("Samochód ciężarowy powyżej 3,5 t"));
    EXPECT_TRUE(VehicleKindText(static_cast<TVehicleKind>(9)).isEmpty());
}

TEST(VehicleTest, NumbersCaptionUseAndDirectDebit)
{
    EXPECT_EQ(NormalizeVehicleNumber(QString::fromUtf8(" wx-12\u00A034a ")), QStringLiteral("WX1234A"));
    // Only a to z are upper-cased, so a Polish letter stays and later fails validation.
    EXPECT_EQ(NormalizeRegistrationNumber(QString::fromUtf8("pół")), QString::fromUtf8("Pół"));

    TVehicle v = CarOf(TVehicleKind::vkPassengerCar, TVehicleOwnership::voOwn, TVehicleUse::vuMixed);
    v.Make = QStringLiteral(" Skoda ");
    EXPECT_EQ(v.Caption(), QStringLiteral("WX1234A Skoda Octavia"));
    v.Make.clear();
    v.Model.clear();
    EXPECT_EQ(v.Caption(), QStringLiteral("WX1234A"));

    v.UsedTo = EncodeDate(2025, 6, 30);
    EXPECT_FALSE(v.IsUsedOn(EncodeDate(2024, 12, 31)));
    EXPECT_TRUE(v.IsUsedOn(EncodeDate(2025, 1, 1) + 0.75));
    EXPECT_TRUE(v.IsUsedOn(EncodeDate(2025, 6, 30) + 0.5));
    EXPECT_FALSE(v.IsUsedOn(EncodeDate(2025, 7, 1)));

    v.DirectDebit = true;
    EXPECT_FALSE(v.UsesDirectDebit());
    v.Ownership = TVehicleOwnership::voRental;
    EXPECT_TRUE(v.UsesDirectDebit());

    QList<TVehicle> list{v, CarOf(TVehicleKind::vkVan, TVehicleOwnership::voOwn, TVehicleUse::vuMixed)};
    list[1].Id = 9;
    EXPECT_EQ(IndexOfVehicle(list, 9), 1);
    EXPECT_EQ(IndexOfVehicle(list, 3), -1);
    EXPECT_EQ(VehicleCount(list), 2);
}

TEST(VehicleTest, ValueLimitsByPowertrainEmissionAndDate)
{
    struct Case {
        TVehiclePowertrain Powertrain;
        TVehicleOwnership Ownership;
        TDateTime Acquired;
        int Co2;
        TDateTime Expense;
        TVehicleLimitBasis Basis;
        int Limit;
    };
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
        EXPECT_EQ(limits.Basis, c.Basis) << VehicleOwnershipCode(c.Ownership) << " " << c.Co2;
        EXPECT_EQ(limits.Limit, Currency::FromInt(c.Limit)) << VehicleOwnershipCode(c.Ownership) << " " << c.Co2;
    }

    TVehicle v = CarOf(TVehicleKind::vkPassengerCar, TVehicleOwnership::voOwn, TVehicleUse::vuMixed);
    v.AcquisitionDate = EncodeDate(2025, 3, 1);
    v.Value = Currency::FromInt(300000);
    EXPECT_DOUBLE_EQ(VehicleTaxLimits(v, 0).Share, 0.5);
    v.Value = Currency::FromInt(150000);
    EXPECT_DOUBLE_EQ(VehicleTaxLimits(v, 0).Share, 1.0);
    EXPECT_EQ(VehicleTaxLimits(CarOf(TVehicleKind::vkTruck, TVehicleOwnership::voOwn, TVehicleUse::vuMixed), 0).Basis,
              TVehicleLimitBasis::vlbNone);
}

TEST(VehicleTest, VatDeductionAndUsageCosts)
{
    struct Case {
        TVehicleKind Kind;
        TVehicleOwnership Ownership;
        TVehicleUse Use;
        bool Excluded;
        int Vat;
        int Usage;
        bool Vat26;
    };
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
    van.Vat26Date = EncodeDate(2026, 3, 10);
    EXPECT_EQ(VehicleVatDeductionPercent(van, EncodeDate(2026, 3, 3)), 100);
    EXPECT_EQ(VehicleVatDeductionPercent(van, EncodeDate(2026, 3, 2)), 50);
    EXPECT_EQ(VehicleVatDeductionPercent(van, 0), 50);
    EXPECT_EQ(VehicleVatDeductionText(van, EncodeDate(2026, 3, 3)),
              QString::fromUtf8("100% - wyłącznie w działalności (VAT-26 z 10.03.2026, ewidencja przebiegu)"));
    EXPECT_EQ(VehicleVatDeductionText(van, EncodeDate(2026, 3, 2)),
              QString::fromUtf8("50% - wydatek sprzed zgłoszenia VAT-26 z 10.03.2026 (art. 86a ust. 12 ustawy o VAT)"));
    EXPECT_EQ(VehicleVatDeductionText(CarOf(TVehicleKind::vkTruck, TVehicleOwnership::voOwn, TVehicleUse::vuMixed), 0),
              QString::fromUtf8("100% - samochód ciężarowy powyżej 3,5 t bez ograniczenia odliczenia (art. 86a ustawy o VAT)"));
    EXPECT_EQ(VehicleVatDeductionText(CarOf(TVehicleKind::vkPassengerCar, TVehicleOwnership::voOwn, TVehicleUse::vuMixed), 0),
              QString::fromUtf8("50% - użytek mieszany (art. 86a ust. 1 ustawy o VAT)"));
}
