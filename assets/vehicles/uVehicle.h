#pragma once
// A company vehicle and the tax rules that follow from it: the income-tax value limit, the cost share
// of its running expenses and the VAT deduction on them. Pure functions; a zero date means today.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>

enum class TVehicleKind { vkPassengerCar, vkVan, vkTruck, vkMotorcycle, vkOther };
enum class TVehiclePowertrain { vpPetrol, vpDiesel, vpLpg, vpCng, vpHybrid, vpPlugInHybrid, vpElectric, vpHydrogen };
enum class TVehicleOwnership { voOwn, voFinanceLease, voOperatingLease, voRental, voPrivate };
enum class TVehicleUse { vuMixed, vuBusinessOnly };
enum class TVehicleLimitBasis { vlbNone, vlbZeroEmission, vlbLowEmission, vlbHighEmission, vlbPreviousRules };

ARDENO_DECLARE_EXCEPTION(EVehicleError, Exception);

struct TVehicle {
    int Id = 0;
    int CompanyId = 0;
    QString RegistrationNumber;
    QString Make;
    QString Model;
    QString Vin;
    int ProductionYear = 0;
    TDateTime FirstRegistrationDate = 0;
    TVehicleKind Kind = TVehicleKind::vkPassengerCar;
    TVehiclePowertrain Powertrain = TVehiclePowertrain::vpPetrol;
    int EngineCapacity = 0;
    int EnginePower = 0;
    int Co2Emission = 0;
    Currency BatteryCapacity;
    int GrossWeight = 0;
    TVehicleOwnership Ownership = TVehicleOwnership::voOwn;
    TDateTime AcquisitionDate = 0;
    TDateTime UsedFrom = 0;
    TDateTime UsedTo = 0;
    Currency Value;
    Currency NetValue;
    TVehicleUse Use = TVehicleUse::vuMixed;
    TDateTime Vat26Date = 0;
    bool PrivateUseExcluded = false;
    QString ContractNumber;
    bool DirectDebit = false;
    QString Notes;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;

    // Registration number, then make and model.
    QString Caption() const;
    // Whether the day of ADate falls within UsedFrom..UsedTo (an unset UsedTo is open).
    bool IsUsedAt(TDateTime ADate) const;
    bool IsUsedOn(TDateTime ADay) const { return IsUsedAt(ADay); }
    bool UsesDirectDebit() const;
    // The day that decides between the previous and the current value-limit rules.
    TDateTime LimitDate(TDateTime AExpenseDate) const;
};

struct TVehicleTaxLimits {
    TVehicleLimitBasis Basis = TVehicleLimitBasis::vlbNone;
    Currency Limit;
    double Share = 1.0;
    int VatPercent = 100;
    int UsageCostPercent = 100;
    bool MileageLogRequired = false;
    bool Vat26Required = false;
};

int VehicleKindCode(TVehicleKind AKind);
int VehiclePowertrainCode(TVehiclePowertrain APowertrain);
int VehicleOwnershipCode(TVehicleOwnership AOwnership);
int VehicleUseCode(TVehicleUse AUse);
QString VehicleKindText(TVehicleKind AKind);
QString VehiclePowertrainText(TVehiclePowertrain APowertrain);
QString VehicleOwnershipText(TVehicleOwnership AOwnership);
QString VehicleUseText(TVehicleUse AUse);
// Raise EArgumentOutOfRange for a code no member has.
TVehicleKind VehicleKindFromCode(int ACode);
TVehiclePowertrain VehiclePowertrainFromCode(int ACode);
TVehicleOwnership VehicleOwnershipFromCode(int ACode);
TVehicleUse VehicleUseFromCode(int ACode);

bool IsVatLimitedVehicleKind(TVehicleKind AKind);
bool IsZeroEmissionPowertrain(TVehiclePowertrain APowertrain);
bool HasTractionBattery(TVehiclePowertrain APowertrain);
QString VehicleEnergyText(TVehiclePowertrain APowertrain);
bool IsCompanyAssetOwnership(TVehicleOwnership AOwnership);
QString VehicleValueCaption(TVehicleOwnership AOwnership);

// Trimmed, upper-cased, without spaces, hyphens and no-break spaces; for registration numbers and VINs.
QString NormalizeRegistrationNumber(const QString& AText);
inline QString NormalizeVehicleNumber(const QString& AText) { return NormalizeRegistrationNumber(AText); }

int VehicleCount(const QList<TVehicle>& AVehicles);
int IndexOfVehicle(const QList<TVehicle>& AVehicles, int AId);

TVehicleTaxLimits VehicleTaxLimits(const TVehicle& AVehicle, TDateTime AExpenseDate);
// 50 or 100: the VAT deduction on an expense of that day, the VAT-26 filing date taken into account.
int VehicleVatDeductionPercent(const TVehicle& AVehicle, TDateTime AExpenseDate);
QString VehicleVatDeductionText(const TVehicle& AVehicle, TDateTime AExpenseDate);
