#include "assets/vehicles/uVehicle.h"

#include "db/uAppDateText.h"

#include <cmath>

namespace {

const Currency VehicleLimitZeroEmission = Currency::FromInt(225000);
const Currency VehicleLimitStandard = Currency::FromInt(150000);
const Currency VehicleLimitHighEmission = Currency::FromInt(100000);
constexpr int VehicleCurrentRulesYear = 2026;
constexpr int VehicleVat26Days = 7;

int VehicleYearOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

template <typename T>
int VehicleCodeOf(T AValue) { return static_cast<int>(AValue) + 1; }

template <typename T>
T VehicleMemberFromCode(int ACode, int ACount, const char* AMessage)
{
    if (ACode < 1 || ACode > ACount)
        throw EArgumentOutOfRange(QString::fromUtf8(AMessage).arg(ACode));
    return static_cast<T>(ACode - 1);
}

template <std::size_t N>
QString VehicleTextOf(int AIndex, const char* const (&ATexts)[N])
{
    if (AIndex < 0 || AIndex >= static_cast<int>(N))
        return {};
    return QString::fromUtf8(ATexts[AIndex]);
}

const char* const VehicleKindTexts[] = {
    "Samochód osobowy", "Samochód ciężarowy / dostawczy do 3,5 t", "Samochód ciężarowy powyżej 3,5 t",
    "Motocykl lub motorower", "Inny pojazd (np. ciągnik rolniczy, maszyna)"};
const char* const VehiclePowertrainTexts[] = {
    "Benzyna", "Olej napędowy (diesel)", "Benzyna + LPG", "Gaz ziemny (CNG / LNG)",
    "Hybryda (HEV - bez ładowania z sieci)", "Hybryda plug-in (PHEV)", "Elektryczny (BEV)",
    "Wodorowy (ogniwa paliwowe)"};
const char* const VehicleOwnershipTexts[] = {
    "Własny - środek trwały firmy", "Leasing finansowy - środek trwały firmy", "Leasing operacyjny",
    "Najem lub dzierżawa", "Prywatny - poza ewidencją środków trwałych"};
const char* const VehicleUseTexts[] = {
    "Mieszany - także do celów prywatnych", "Wyłącznie w działalności (VAT-26, ewidencja przebiegu)"};

} // namespace

int VehicleKindCode(TVehicleKind AKind) { return VehicleCodeOf(AKind); }
int VehiclePowertrainCode(TVehiclePowertrain APowertrain) { return VehicleCodeOf(APowertrain); }
int VehicleOwnershipCode(TVehicleOwnership AOwnership) { return VehicleCodeOf(AOwnership); }
int VehicleUseCode(TVehicleUse AUse) { return VehicleCodeOf(AUse); }

QString VehicleKindText(TVehicleKind AKind) { return VehicleTextOf(static_cast<int>(AKind), VehicleKindTexts); }
QString VehiclePowertrainText(TVehiclePowertrain APowertrain)
{
    return VehicleTextOf(static_cast<int>(APowertrain), VehiclePowertrainTexts);
}
QString VehicleOwnershipText(TVehicleOwnership AOwnership)
{
    return VehicleTextOf(static_cast<int>(AOwnership), VehicleOwnershipTexts);
}
QString VehicleUseText(TVehicleUse AUse) { return VehicleTextOf(static_cast<int>(AUse), VehicleUseTexts); }

TVehicleKind VehicleKindFromCode(int ACode)
{
    return VehicleMemberFromCode<TVehicleKind>(ACode, 5, "Nieznany rodzaj pojazdu: %1.");
}
TVehiclePowertrain VehiclePowertrainFromCode(int ACode)
{
    return VehicleMemberFromCode<TVehiclePowertrain>(ACode, 8, "Nieznany rodzaj napędu: %1.");
}
TVehicleOwnership VehicleOwnershipFromCode(int ACode)
{
    return VehicleMemberFromCode<TVehicleOwnership>(ACode, 5, "Nieznana forma władania pojazdem: %1.");
}
TVehicleUse VehicleUseFromCode(int ACode)
{
    return VehicleMemberFromCode<TVehicleUse>(ACode, 2, "Nieznany sposób wykorzystania pojazdu: %1.");
}

bool IsVatLimitedVehicleKind(TVehicleKind AKind)
{
    return AKind == TVehicleKind::vkPassengerCar || AKind == TVehicleKind::vkVan || AKind == TVehicleKind::vkMotorcycle;
}

bool IsZeroEmissionPowertrain(TVehiclePowertrain APowertrain)
{
    return APowertrain == TVehiclePowertrain::vpElectric || APowertrain == TVehiclePowertrain::vpHydrogen;
}

bool HasTractionBattery(TVehiclePowertrain APowertrain)
{
    return APowertrain == TVehiclePowertrain::vpHybrid || APowertrain == TVehiclePowertrain::vpPlugInHybrid
        || IsZeroEmissionPowertrain(APowertrain);
}

QString VehicleEnergyText(TVehiclePowertrain APowertrain)
{
    switch (APowertrain) {
    case TVehiclePowertrain::vpPetrol:
    case TVehiclePowertrain::vpDiesel:
    case TVehiclePowertrain::vpLpg:
    case TVehiclePowertrain::vpCng:
    case TVehiclePowertrain::vpHybrid:
        return QStringLiteral("paliwo");
    case TVehiclePowertrain::vpPlugInHybrid:
        return QString::fromUtf8("paliwo i ładowanie");
    case TVehiclePowertrain::vpElectric:
        return QString::fromUtf8("ładowanie");
    case TVehiclePowertrain::vpHydrogen:
        return QString::fromUtf8("wodór");
    }
    return {};
}

bool IsCompanyAssetOwnership(TVehicleOwnership AOwnership)
{
    return AOwnership == TVehicleOwnership::voOwn || AOwnership == TVehicleOwnership::voFinanceLease;
}

QString VehicleValueCaption(TVehicleOwnership AOwnership)
{
    switch (AOwnership) {
    case TVehicleOwnership::voOwn:
    case TVehicleOwnership::voFinanceLease:
        return QString::fromUtf8("Cena zakupu / wartość początkowa");
    case TVehicleOwnership::voOperatingLease:
    case TVehicleOwnership::voRental:
        return QString::fromUtf8("Wartość do limitu (netto + VAT nieodliczony)");
    case TVehicleOwnership::voPrivate:
        return QString::fromUtf8("Wartość samochodu");
    }
    return {};
}

QString NormalizeRegistrationNumber(const QString& AText)
{
    QString result;
    const QString trimmed = AText.trimmed();
    result.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QChar(0x00A0))
            continue;
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            result.append(QChar(c.unicode() - 'a' + 'A'));
        else
            result.append(c);
    }
    return result;
}

QString TVehicle::Caption() const
{
    const QString makeModel = (Make.trimmed() + QLatin1Char(' ') + Model.trimmed()).trimmed();
    return (RegistrationNumber.trimmed() + QLatin1Char(' ') + makeModel).trimmed();
}

bool TVehicle::IsUsedAt(TDateTime ADate) const
{
    const double day = std::floor(ADate);
    if (day < std::floor(UsedFrom))
        return false;
    return UsedTo == 0 || std::floor(UsedTo) >= day;
}

bool TVehicle::UsesDirectDebit() const
{
    return DirectDebit
        && (Ownership == TVehicleOwnership::voFinanceLease || Ownership == TVehicleOwnership::voOperatingLease
            || Ownership == TVehicleOwnership::voRental);
}

TDateTime TVehicle::LimitDate(TDateTime AExpenseDate) const
{
    if (Ownership == TVehicleOwnership::voOperatingLease || Ownership == TVehicleOwnership::voRental)
        return AExpenseDate != 0 ? DateOf(AExpenseDate) : Date();
    return AcquisitionDate != 0 ? DateOf(AcquisitionDate) : DateOf(UsedFrom);
}

int VehicleCount(const QList<TVehicle>& AVehicles) { return static_cast<int>(AVehicles.size()); }

int IndexOfVehicle(const QList<TVehicle>& AVehicles, int AId)
{
    for (int i = 0; i < AVehicles.size(); ++i)
        if (AVehicles[i].Id == AId)
            return i;
    return -1;
}

TVehicleTaxLimits VehicleTaxLimits(const TVehicle& AVehicle, TDateTime AExpenseDate)
{
    TVehicleTaxLimits r;
    const bool passengerCar = AVehicle.Kind == TVehicleKind::vkPassengerCar;
    if (passengerCar && AVehicle.Ownership != TVehicleOwnership::voPrivate) {
        const TDateTime d = AVehicle.LimitDate(AExpenseDate);
        if (IsZeroEmissionPowertrain(AVehicle.Powertrain)) {
            r.Basis = TVehicleLimitBasis::vlbZeroEmission;
            r.Limit = VehicleLimitZeroEmission;
        } else if (d != 0 && VehicleYearOf(d) < VehicleCurrentRulesYear) {
            r.Basis = TVehicleLimitBasis::vlbPreviousRules;
            r.Limit = VehicleLimitStandard;
        } else if (AVehicle.Co2Emission >= 1 && AVehicle.Co2Emission <= 49) {
            r.Basis = TVehicleLimitBasis::vlbLowEmission;
            r.Limit = VehicleLimitStandard;
        } else {
            r.Basis = TVehicleLimitBasis::vlbHighEmission;
            r.Limit = VehicleLimitHighEmission;
        }
    }
    r.Share = (r.Limit > Currency() && AVehicle.Value > r.Limit) ? r.Limit.ToDouble() / AVehicle.Value.ToDouble() : 1.0;

    if (!IsVatLimitedVehicleKind(AVehicle.Kind) || AVehicle.PrivateUseExcluded) {
        r.VatPercent = 100;
    } else if (AVehicle.Use == TVehicleUse::vuBusinessOnly) {
        r.VatPercent = 100;
        r.MileageLogRequired = true;
        r.Vat26Required = true;
    } else {
        r.VatPercent = 50;
    }

    if (!passengerCar)
        r.UsageCostPercent = 100;
    else if (AVehicle.Ownership == TVehicleOwnership::voPrivate)
        r.UsageCostPercent = 20;
    else if (AVehicle.Use == TVehicleUse::vuBusinessOnly || AVehicle.PrivateUseExcluded)
        r.UsageCostPercent = 100;
    else
        r.UsageCostPercent = 75;
    return r;
}

int VehicleVatDeductionPercent(const TVehicle& AVehicle, TDateTime AExpenseDate)
{
    const TVehicleTaxLimits limits = VehicleTaxLimits(AVehicle, 0);
    if (!limits.Vat26Required)
        return limits.VatPercent;
    if (AVehicle.Vat26Date == 0)
        return 50;
    // An expense up to seven days before the filing still gets the full deduction.
    return std::floor(AVehicle.Vat26Date) - VehicleVat26Days > std::floor(AExpenseDate) ? 50 : 100;
}

QString VehicleVatDeductionText(const TVehicle& AVehicle, TDateTime AExpenseDate)
{
    if (!IsVatLimitedVehicleKind(AVehicle.Kind))
        return QString::fromUtf8("100% - %1 bez ograniczenia odliczenia (art. 86a ustawy o VAT)")
            .arg(VehicleKindText(AVehicle.Kind).toLower());
    if (AVehicle.PrivateUseExcluded)
        return QString::fromUtf8("100% - konstrukcja wyklucza użytek prywatny (art. 86a ust. 4 pkt 2 ustawy o VAT)");
    if (AVehicle.Use != TVehicleUse::vuBusinessOnly)
        return QString::fromUtf8("50% - użytek mieszany (art. 86a ust. 1 ustawy o VAT)");
    if (VehicleVatDeductionPercent(AVehicle, AExpenseDate) == 100)
        return QString::fromUtf8("100% - wyłącznie w działalności (VAT-26 z %1, ewidencja przebiegu)")
            .arg(DateToText(AVehicle.Vat26Date));
    if (AVehicle.Vat26Date != 0)
        return QString::fromUtf8("50% - wydatek sprzed zgłoszenia VAT-26 z %1 (art. 86a ust. 12 ustawy o VAT)")
            .arg(DateToText(AVehicle.Vat26Date));
    return QString::fromUtf8(
        "50% - pojazd wyłącznie w działalności, ale bez złożonego VAT-26 (uzupełnij datę w kartotece pojazdów)");
}
