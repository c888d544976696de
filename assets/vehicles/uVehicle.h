#pragma once
// A company vehicle and the tax rules that follow from it: the income-tax value limit, the cost share
// of its running expenses and the VAT deduction on them. Pure functions; a zero date means today.

#include "contractors/uContractorValidation.h"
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
// The field a validation result concerns, so that the card can focus it.
enum class TVehicleField {
    vfNone, vfRegistrationNumber, vfMake, vfModel, vfVin, vfProductionYear, vfFirstRegistration, vfKind, vfPowertrain,
    vfEngineCapacity, vfEnginePower, vfCo2Emission, vfBatteryCapacity, vfGrossWeight, vfOwnership, vfAcquisitionDate,
    vfUsedFrom, vfUsedTo, vfValue, vfUse, vfVat26Date, vfPrivateUseExcluded, vfNotes, vfContractNumber, vfNetValue
};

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
    // Whether UsedFrom is still what the card put there itself (unset, the day of creation, or an owned car
    // without an acquisition date), so that it may be proposed from the acquisition date.
    bool UsedFromIsDefault() const;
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

// One result of a validation: the first error, else the first warning, else success.
struct TVehicleValidationResult {
    TStatusKind Kind = TStatusKind::skSuccess;
    TVehicleField Field = TVehicleField::vfNone;
    QString Message;
    bool IsError() const { return Kind == TStatusKind::skError; }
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

// An empty passenger car (petrol, owned, mixed use) of the company, in use from the day of ADay.
TVehicle NewVehicle(int ACompanyId, TDateTime ADay);
// The copy that is validated, judged and stored: numbers normalised, texts trimmed, dates without their
// time, and the fields that the kind or ownership does not keep cleared.
TVehicle NormalizeVehicle(const TVehicle& AVehicle);
// 17 digits and capital letters without I, O and Q.
bool IsValidVin(const QString& AText);
// The first failed check as an error, else the first warning about the tax treatment, else success.
// AToday 0 means the current date. Never raises.
TVehicleValidationResult ValidateVehicle(const TVehicle& AVehicle, TDateTime AToday = 0);

int VehicleCount(const QList<TVehicle>& AVehicles);
void AddVehicle(QList<TVehicle>& AVehicles, const TVehicle& AVehicle);
int IndexOfVehicle(const QList<TVehicle>& AVehicles, int AId);
int CountVehiclesInUse(const QList<TVehicle>& AVehicles, TDateTime ADate);
int CountZeroEmissionVehiclesInUse(const QList<TVehicle>& AVehicles, TDateTime ADate);

TVehicleTaxLimits VehicleTaxLimits(const TVehicle& AVehicle, TDateTime AExpenseDate);
// 50 or 100: the VAT deduction on an expense of that day, the VAT-26 filing date taken into account.
int VehicleVatDeductionPercent(const TVehicle& AVehicle, TDateTime AExpenseDate);
QString VehicleVatDeductionText(const TVehicle& AVehicle, TDateTime AExpenseDate);
// The value of a leased or rented car for the limit: ANet plus the 23 % VAT that is not deducted
// (100 − ADeductionPercent, clamped to 0..100), rounded to the grosz with halves to even.
Currency VehicleLimitValue(Currency ANet, int ADeductionPercent);
// The short text of the value limit beside the value field.
QString VehicleLimitShareText(const TVehicle& AVehicle);
// The lines (CR LF) explaining the vehicle's tax treatment on its card.
QString VehicleTaxSummary(const TVehicle& AVehicle);
