/*
 * Works out how Polish PIT and VAT rules apply to a company vehicle, checks its record and puts
 * both results into Polish text. VehicleTaxLimits is the core: from kind, ownership, powertrain,
 * emission and dates it picks the value limit, the deductible share and the VAT and usage
 * percentages. The validation, the VAT percent and the summary texts read their figures from it.
 * NormalizeVehicle comes first in ValidateVehicle, VehicleLimitShareText and VehicleTaxSummary, so
 * these work on a cleaned copy and leave the caller's record alone. Dates count by whole day, and
 * 0 stands for a date not given.
 */
#include "assets/vehicles/uVehicle.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// The three limits are compared with the vehicle's Value, and VehicleTaxLimits decides which one
// applies. The middle one also serves as the fixed AC and GAP proportion in VehicleTaxSummary.
const Currency VehicleLimitZeroEmission = Currency::FromInt(225000);
const Currency VehicleLimitStandard = Currency::FromInt(150000);
const Currency VehicleLimitHighEmission = Currency::FromInt(100000);
// First year of the emission-based limits. A date in an earlier year leads to the previous rules,
// unless the vehicle is zero-emission.
constexpr int VehicleCurrentRulesYear = 2026;
constexpr int VehicleVat26Days = 7;
// Used only in the summary texts. The test in VehicleTaxLimits has its own bounds, 1 to 49, and
// the CO2 warning in ValidateVehicle spells out 50 g/km as text, so all three must change
// together.
constexpr int VehicleCo2Threshold = 50;
constexpr int VehicleRegistrationMaxLength = 15;
constexpr int VehicleTextMaxLength = 50;
constexpr int VehicleNotesMaxLength = 1000;
const Currency VehicleMaxValue = Currency::FromString(QStringLiteral("99999999.99"));
const QString VehicleCrLf = QStringLiteral("\r\n");

// Whole złoty, "225 000 zł".
QString VehicleZl(Currency AValue)
{
    return FormatCurr(QStringLiteral("#,##0"), AValue) + QString::fromUtf8(" zł");
}


int VehicleYearOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

// A date given but before 1900 or after today.
bool VehicleDateOutOfRange(TDateTime ADate, TDateTime AToday)
{
    return ADate != 0 && (VehicleYearOf(ADate) < 1900 || ADate > AToday);
}

// Codes are one-based: the enum member with value 0 gets code 1. Reordering an enum therefore
// changes the codes of its members. VehicleMemberFromCode does the reverse.
template <typename T>
int VehicleCodeOf(T AValue) { return static_cast<int>(AValue) + 1; }

// Turns a one-based code back into an enum member and throws for a code outside 1 to ACount, so a
// bad number never becomes an enum value. AMessage needs a %1 marker, which receives the rejected
// code.
template <typename T>
T VehicleMemberFromCode(int ACode, int ACount, const char* AMessage)
{
    if (ACode < 1 || ACode > ACount)
        throw EArgumentOutOfRange(QString::fromUtf8(AMessage).arg(ACode));
    return static_cast<T>(ACode - 1);
}

// The array size N is deduced from the table, so the bounds check follows the table when a text is
// added. An index outside it gives an empty string, not an exception.
template <std::size_t N>
QString VehicleTextOf(int AIndex, const char* const (&ATexts)[N])
{
    if (AIndex < 0 || AIndex >= static_cast<int>(N))
        return {};
    return QString::fromUtf8(ATexts[AIndex]);
}

// The texts in these four tables are found by the numeric value of the enum member, so their order
// must match the enum declarations. A new member needs its text at the same position.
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
    // The count passed here and in the three functions below equals the length of the matching
    // text table: 5, 8, 5 and 2. It has to grow with the enum, otherwise the code of a new last
    // member is rejected.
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

// Kinds for which mixed use cuts the VAT deduction to 50 percent. For the other kinds
// VehicleTaxLimits gives 100 percent at once, and NormalizeVehicle clears PrivateUseExcluded
// because the flag has nothing to lift.
bool IsVatLimitedVehicleKind(TVehicleKind AKind)
{
    return AKind == TVehicleKind::vkPassengerCar || AKind == TVehicleKind::vkVan || AKind == TVehicleKind::vkMotorcycle;
}

// Decides the highest value limit, and makes ValidateVehicle refuse any engine capacity or CO2
// figure for such a vehicle.
bool IsZeroEmissionPowertrain(TVehiclePowertrain APowertrain)
{
    return APowertrain == TVehiclePowertrain::vpElectric || APowertrain == TVehiclePowertrain::vpHydrogen;
}

// Wider than the zero-emission test, since both hybrid kinds count too. ValidateVehicle accepts a
// battery capacity only when this is true.
bool HasTractionBattery(TVehiclePowertrain APowertrain)
{
    return APowertrain == TVehiclePowertrain::vpHybrid || APowertrain == TVehiclePowertrain::vpPlugInHybrid
        || IsZeroEmissionPowertrain(APowertrain);
}

QString VehicleEnergyText(TVehiclePowertrain APowertrain)
{
    // There is no default branch, so compilers that check switches over enums can report a member
    // left out here. A value outside the listed cases falls through to the empty string.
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

// Own and finance-leased vehicles are the firm's fixed assets, so their cost goes through
// depreciation. Operating lease and rental are handled through their instalments instead.
bool IsCompanyAssetOwnership(TVehicleOwnership AOwnership)
{
    return AOwnership == TVehicleOwnership::voOwn || AOwnership == TVehicleOwnership::voFinanceLease;
}

QString VehicleValueCaption(TVehicleOwnership AOwnership)
{
    // The caption depends on what the amount means: a purchase price for an asset, but net plus
    // non-deducted VAT for an operating lease or rental.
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

// Drops spaces, hyphens and no-break spaces and raises a to z to capitals, so " po-123 45" becomes
// "PO12345". Other characters stay as they are, which lets the pattern in ValidateVehicle reject a
// Polish letter instead of hiding it. NormalizeVehicle uses the same routine for the VIN.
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
    // The outer trim removes the joining space when make or model is empty. The next line does the
    // same for a missing registration number.
    const QString makeModel = (Make.trimmed() + QLatin1Char(' ') + Model.trimmed()).trimmed();
    return (RegistrationNumber.trimmed() + QLatin1Char(' ') + makeModel).trimmed();
}

bool TVehicle::IsUsedAt(TDateTime ADate) const
{
    // Both ends count by whole day and are inclusive, so a vehicle whose use ends today is still
    // in use at any hour today. UsedTo of 0 means the use has no end yet.
    const double day = std::floor(ADate);
    if (day < std::floor(UsedFrom))
        return false;
    return UsedTo == 0 || std::floor(UsedTo) >= day;
}

bool TVehicle::UsesDirectDebit() const
{
    // The flag counts only with a lease or rental contract. The ownership is tested here as well,
    // so a record that has not been through NormalizeVehicle gives the same answer.
    return DirectDebit
        && (Ownership == TVehicleOwnership::voFinanceLease || Ownership == TVehicleOwnership::voOperatingLease
            || Ownership == TVehicleOwnership::voRental);
}

// Gives the date that decides which year's limits apply. For an operating lease or rental it is
// the day of the expense, so one contract can fall under the old rules in December 2025 and the
// new ones in January 2026. For the rest it is the acquisition date, or the start of use when that
// is not given. An expense date of 0 means today.
TDateTime TVehicle::LimitDate(TDateTime AExpenseDate) const
{
    if (Ownership == TVehicleOwnership::voOperatingLease || Ownership == TVehicleOwnership::voRental)
        return AExpenseDate != 0 ? DateOf(AExpenseDate) : Date();
    return AcquisitionDate != 0 ? DateOf(AcquisitionDate) : DateOf(UsedFrom);
}

// Tells whether the start of use looks filled in automatically: it is missing, falls on the day
// the record was created, or belongs to a company asset with no acquisition date.
bool TVehicle::UsedFromIsDefault() const
{
    return UsedFrom == 0 || std::floor(UsedFrom) == std::floor(CreatedAt)
        || (IsCompanyAssetOwnership(Ownership) && AcquisitionDate == 0);
}

// Sets just the company and the start of use, cut to the whole day. The other fields keep the
// defaults of TVehicle, so the result does not pass ValidateVehicle until a registration number
// and make are entered.
TVehicle NewVehicle(int ACompanyId, TDateTime ADay)
{
    TVehicle v;
    v.CompanyId = ACompanyId;
    v.UsedFrom = DateOf(ADay);
    return v;
}

// Returns a cleaned copy: texts trimmed, dates cut to the day, and fields that do not fit the kind
// or ownership reset. A value left over from an earlier choice of ownership then cannot affect the
// checks or the texts.
TVehicle NormalizeVehicle(const TVehicle& AVehicle)
{
    TVehicle v = AVehicle;
    v.RegistrationNumber = NormalizeRegistrationNumber(v.RegistrationNumber);
    v.Vin = NormalizeRegistrationNumber(v.Vin);
    v.Make = v.Make.trimmed();
    v.Model = v.Model.trimmed();
    v.ContractNumber = v.ContractNumber.trimmed();
    v.Notes = v.Notes.trimmed();
    v.FirstRegistrationDate = DateOf(v.FirstRegistrationDate);
    v.AcquisitionDate = DateOf(v.AcquisitionDate);
    v.UsedFrom = DateOf(v.UsedFrom);
    v.UsedTo = DateOf(v.UsedTo);
    v.Vat26Date = DateOf(v.Vat26Date);
    if (!IsVatLimitedVehicleKind(v.Kind))
        v.PrivateUseExcluded = false;
    const bool contract = v.Ownership == TVehicleOwnership::voFinanceLease || v.Ownership == TVehicleOwnership::voOperatingLease
        || v.Ownership == TVehicleOwnership::voRental;
    if (!contract)
        v.DirectDebit = false;
    // The net value has a meaning only for operating lease and rental. If it stayed after a change
    // to own, VehicleLimitShareText would add a net and VAT breakdown that no longer applies.
    // Value itself is kept.
    if (v.Ownership != TVehicleOwnership::voOperatingLease && v.Ownership != TVehicleOwnership::voRental)
        v.NetValue = Currency();
    return v;
}

// Expects capitals without separators, so a raw VIN should go through NormalizeRegistrationNumber
// first, as it does in ValidateVehicle. The letters I, O and Q are refused. No check digit is
// computed.
bool IsValidVin(const QString& AText)
{
    static const QRegularExpression vin(QStringLiteral("^[A-HJ-NPR-Z0-9]{17}$"));
    return vin.match(AText).hasMatch();
}

// Returns the first problem found, with the field it concerns. All errors are tested before the
// first warning, so a warning means that the record passed every error check. The tests run on a
// normalized copy, and the caller's record keeps its original spelling.
TVehicleValidationResult ValidateVehicle(const TVehicle& AVehicle, TDateTime AToday)
{
    // The day that bounds the production year and the dates that may not lie in the future.
    // Passing 0 takes the current date.
    const TDateTime today = AToday != 0 ? DateOf(AToday) : Date();
    const TVehicle v = NormalizeVehicle(AVehicle);
    auto error = [](TVehicleField AField, const QString& AMessage) {
        return TVehicleValidationResult{TStatusKind::skError, AField, AMessage};
    };
    auto warning = [](TVehicleField AField, const QString& AMessage) {
        return TVehicleValidationResult{TStatusKind::skWarning, AField, AMessage};
    };
    using F = TVehicleField;

    // Built once, on the first call. The pattern becomes 2 to 15 capitals or digits; spaces and
    // hyphens are already gone by now, so they do not count towards the length.
    static const QRegularExpression registration(Format(QStringLiteral("^[A-Z0-9]{2,%d}$"), VehicleRegistrationMaxLength));
    if (v.RegistrationNumber.isEmpty())
        return error(F::vfRegistrationNumber, QStringLiteral("Podaj numer rejestracyjny pojazdu."));
    if (!registration.match(v.RegistrationNumber).hasMatch())
        return error(F::vfRegistrationNumber,
                     QString::fromUtf8("Numer rejestracyjny może zawierać tylko litery (bez polskich znaków) i cyfry, np. PO 12345."));
    if (v.Make.isEmpty())
        return error(F::vfMake, QString::fromUtf8("Podaj markę pojazdu."));
    if (v.Make.size() > VehicleTextMaxLength)
        return error(F::vfMake, Format(QString::fromUtf8("Marka może mieć najwyżej %d znaków."), VehicleTextMaxLength));
    if (v.Model.size() > VehicleTextMaxLength)
        return error(F::vfModel, Format(QString::fromUtf8("Model może mieć najwyżej %d znaków."), VehicleTextMaxLength));
    if (!v.Vin.isEmpty() && !IsValidVin(v.Vin))
        return error(F::vfVin, QString::fromUtf8("Numer VIN ma 17 znaków - cyfry i litery bez I, O i Q."));
    // Next year is allowed: with today in 2026 a production year of 2027 passes and 2028 fails. A
    // year of 0 means not given.
    if (v.ProductionYear != 0 && (v.ProductionYear < 1900 || v.ProductionYear > VehicleYearOf(today) + 1))
        return error(F::vfProductionYear, QStringLiteral("Rok produkcji jest niepoprawny."));
    if (VehicleDateOutOfRange(v.FirstRegistrationDate, today))
        return error(F::vfFirstRegistration, QString::fromUtf8("Data pierwszej rejestracji jest niepoprawna."));
    // Only the years are compared, so a first registration in January of the production year is
    // accepted.
    if (v.FirstRegistrationDate != 0 && v.ProductionYear != 0 && VehicleYearOf(v.FirstRegistrationDate) < v.ProductionYear)
        return error(F::vfFirstRegistration, QString::fromUtf8("Pierwsza rejestracja nie może być wcześniejsza niż rok produkcji."));
    if (v.GrossWeight < 0 || v.GrossWeight > 60000)
        return error(F::vfGrossWeight, QString::fromUtf8("Dopuszczalna masa całkowita jest niepoprawna."));
    // Exactly 3500 kg still belongs to the lighter kinds and 3501 kg does not. The matching test
    // below refuses a truck of 1 to 3500 kg. A weight of 0 means not given and passes both.
    if (v.GrossWeight > 3500 && IsVatLimitedVehicleKind(v.Kind))
        return error(F::vfGrossWeight, Format(QString::fromUtf8("Dopuszczalna masa całkowita %d kg przekracza 3,5 t - wybierz rodzaj „%s”."),
                                              v.GrossWeight, VehicleKindText(TVehicleKind::vkTruck)));
    if (v.GrossWeight >= 1 && v.GrossWeight <= 3500 && v.Kind == TVehicleKind::vkTruck)
        return error(F::vfGrossWeight,
                     Format(QString::fromUtf8("Dopuszczalna masa całkowita %d kg nie przekracza 3,5 t - wybierz rodzaj „%s”."),
                            v.GrossWeight, VehicleKindText(TVehicleKind::vkVan)));
    // These two tests come before the range checks, so any non-zero figure for a zero-emission
    // vehicle gets the message that the field must be empty, even if the figure is also out of
    // range.
    if (IsZeroEmissionPowertrain(v.Powertrain) && v.EngineCapacity != 0)
        return error(F::vfEngineCapacity,
                     Format(QString::fromUtf8("Pojazd z napędem „%s” nie ma silnika spalinowego - pojemność skokowa musi być pusta."),
                            VehiclePowertrainText(v.Powertrain)));
    if (IsZeroEmissionPowertrain(v.Powertrain) && v.Co2Emission != 0)
        return error(F::vfCo2Emission, Format(QString::fromUtf8("Pojazd z napędem „%s” nie emituje CO2 - pole emisji musi być puste."),
                                              VehiclePowertrainText(v.Powertrain)));
    if (v.EngineCapacity < 0 || v.EngineCapacity > 20000)
        return error(F::vfEngineCapacity, QString::fromUtf8("Pojemność skokowa silnika jest niepoprawna."));
    if (v.EnginePower < 0 || v.EnginePower > 2000)
        return error(F::vfEnginePower, QStringLiteral("Moc silnika jest niepoprawna."));
    if (v.Co2Emission < 0 || v.Co2Emission > 1000)
        return error(F::vfCo2Emission, QStringLiteral("Emisja CO2 jest niepoprawna."));
    if (!v.BatteryCapacity.IsZero() && !HasTractionBattery(v.Powertrain))
        return error(F::vfBatteryCapacity, QString::fromUtf8("Pojemność baterii trakcyjnej podaje się tylko dla pojazdów elektrycznych, "
                                                             "wodorowych i hybrydowych."));
    if (v.BatteryCapacity < Currency() || v.BatteryCapacity > Currency::FromInt(500))
        return error(F::vfBatteryCapacity, QString::fromUtf8("Pojemność baterii jest niepoprawna."));
    if (v.UsedFrom == 0)
        return error(F::vfUsedFrom, QString::fromUtf8("Podaj datę, od której pojazd jest używany w firmie."));
    // Only the lower bound is checked. Unlike the acquisition and VAT-26 dates, the start of use
    // may lie in the future.
    if (VehicleYearOf(v.UsedFrom) < 1900)
        return error(F::vfUsedFrom, QString::fromUtf8("Data rozpoczęcia używania jest niepoprawna."));
    // Both dates have been cut to whole days, so a vehicle used for a single day is valid.
    if (v.UsedTo != 0 && v.UsedTo < v.UsedFrom)
        return error(F::vfUsedTo, QString::fromUtf8("Koniec używania nie może być wcześniejszy niż jego początek."));
    if (VehicleDateOutOfRange(v.AcquisitionDate, today))
        return error(F::vfAcquisitionDate, QString::fromUtf8("Data nabycia (zawarcia umowy) jest niepoprawna."));
    if (v.Value < Currency() || v.Value > VehicleMaxValue)
        return error(F::vfValue, QString::fromUtf8("Wartość samochodu jest niepoprawna."));
    if (v.NetValue < Currency() || v.NetValue > VehicleMaxValue)
        return error(F::vfNetValue, QString::fromUtf8("Wartość netto z umowy jest niepoprawna."));
    if (VehicleDateOutOfRange(v.Vat26Date, today))
        return error(F::vfVat26Date, QString::fromUtf8("Data złożenia VAT-26 jest niepoprawna."));
    if (v.ContractNumber.size() > VehicleTextMaxLength)
        return error(F::vfContractNumber, Format(QString::fromUtf8("Numer umowy może mieć najwyżej %d znaków."), VehicleTextMaxLength));
    if (v.Notes.size() > VehicleNotesMaxLength)
        return error(F::vfNotes, Format(QString::fromUtf8("Uwagi mogą mieć najwyżej %d znaków."), VehicleNotesMaxLength));

    // From here on there are only warnings. The expense date of 0 makes the limit for an operating
    // lease or rental follow the current date, while other vehicles use their own dates.
    const TVehicleTaxLimits limits = VehicleTaxLimits(v, 0);
    if (v.Ownership == TVehicleOwnership::voPrivate && v.Use == TVehicleUse::vuBusinessOnly)
        return warning(F::vfOwnership, QString::fromUtf8("Samochód prywatny spoza ewidencji środków trwałych zwykle nie jest używany "
                                                         "wyłącznie w działalności - sprawdź formę władania."));
    // Vat26Required is set only for a VAT-limited kind in business-only use without the
    // construction exclusion, so the other vehicles get no such reminder.
    if (limits.Vat26Required && v.Vat26Date == 0)
        return warning(F::vfVat26Date, Format(QString::fromUtf8("Złóż VAT-26 w ciągu %d dni od pierwszego wydatku na pojazd i prowadź "
                                                                "ewidencję przebiegu - inaczej odliczysz 50%% VAT."),
                                              VehicleVat26Days));
    // Without a value the share stays at 1.0 and would look like a full deduction, so the user is
    // asked for it. The test reads Value, but for an operating lease or rental the warning points
    // to the net value field.
    if (limits.Basis != TVehicleLimitBasis::vlbNone && v.Value.IsZero()) {
        const QString pattern = QString::fromUtf8("Uzupełnij pole „%s” - od wartości zależy, jaka część %s trafi do kosztów (limit %s).");
        if (v.Ownership == TVehicleOwnership::voOperatingLease || v.Ownership == TVehicleOwnership::voRental)
            return warning(F::vfNetValue, Format(pattern, QString::fromUtf8("Wartość netto z umowy"),
                                                 QString::fromUtf8("rat (spłaty wartości)"), VehicleZl(limits.Limit)));
        return warning(F::vfValue, Format(pattern, VehicleValueCaption(v.Ownership), QString::fromUtf8("odpisów"), VehicleZl(limits.Limit)));
    }
    // An emission of 0 means no reading, and VehicleTaxLimits then falls back to the lowest limit.
    // A reading of 50 or more leads to the same limit but gives no warning.
    if (limits.Basis == TVehicleLimitBasis::vlbHighEmission && v.Co2Emission == 0)
        return warning(F::vfCo2Emission, QString::fromUtf8("Podaj emisję CO2 z dowodu rejestracyjnego (pole V.7) - bez niej przyjęto "
                                                           "limit 100 000 zł; emisja poniżej 50 g/km daje limit 150 000 zł."));
    return {TStatusKind::skSuccess, F::vfNone, QString::fromUtf8("Dane pojazdu poprawne.")};
}

int VehicleCount(const QList<TVehicle>& AVehicles) { return static_cast<int>(AVehicles.size()); }

void AddVehicle(QList<TVehicle>& AVehicles, const TVehicle& AVehicle) { AVehicles.append(AVehicle); }

// Counts the vehicles in use on the given day, so those that have not started or have already
// ended are left out.
int CountVehiclesInUse(const QList<TVehicle>& AVehicles, TDateTime ADate)
{
    return static_cast<int>(std::count_if(AVehicles.begin(), AVehicles.end(), [&](const TVehicle& v) { return v.IsUsedAt(ADate); }));
}

int CountZeroEmissionVehiclesInUse(const QList<TVehicle>& AVehicles, TDateTime ADate)
{
    return static_cast<int>(std::count_if(AVehicles.begin(), AVehicles.end(), [&](const TVehicle& v) {
        return v.IsUsedAt(ADate) && IsZeroEmissionPowertrain(v.Powertrain);
    }));
}

// Returns the position of the first vehicle with this Id, or -1 when there is none, which the
// caller must check before indexing.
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
    // Only a passenger car that is not private gets a value limit. For the rest Basis and Limit
    // keep their defaults.
    if (passengerCar && AVehicle.Ownership != TVehicleOwnership::voPrivate) {
        const TDateTime d = AVehicle.LimitDate(AExpenseDate);
        // The order of these branches matters. Zero emission goes first, so an electric car gets
        // 225 000 whatever its date. Next comes the year: a petrol car acquired in 2025 gets 150
        // 000 even at 120 g/km. From 2026 on, 49 g/km gives 150 000, while 50 g/km or no reading
        // gives 100 000. With no date at all the current rules apply.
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
    // The part of the value that may go into costs. A limit of 100 000 and a value of 125 000 give
    // 0.8. A value equal to the limit, below it or missing gives 1.0, as does a vehicle without a
    // limit.
    r.Share = (r.Limit > Currency() && AVehicle.Value > r.Limit) ? r.Limit.ToDouble() / AVehicle.Value.ToDouble() : 1.0;

    // The exclusion is tested before the use, because it gives 100 percent without a mileage log
    // or VAT-26. Business-only use gives the same percentage but brings both duties. VatPercent
    // here assumes that the filing was made; VehicleVatDeductionPercent checks its date.
    if (!IsVatLimitedVehicleKind(AVehicle.Kind) || AVehicle.PrivateUseExcluded) {
        r.VatPercent = 100;
    } else if (AVehicle.Use == TVehicleUse::vuBusinessOnly) {
        r.VatPercent = 100;
        r.MileageLogRequired = true;
        r.Vat26Required = true;
    } else {
        r.VatPercent = 50;
    }

    // Private ownership is tested before the use, so a private car stays at 20 percent even when
    // marked business-only. Mixed use of a company car gives 75.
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

// Corrects the percentage for the VAT-26 filing. With a filing on the 20th, an expense on the 13th
// gets 100 percent and one on the 12th gets 50. Without a filing a business-only vehicle stays at
// 50.
int VehicleVatDeductionPercent(const TVehicle& AVehicle, TDateTime AExpenseDate)
{
    // The expense date is not needed here: it affects only the value limit, while VatPercent and
    // Vat26Required depend on kind, exclusion and use.
    const TVehicleTaxLimits limits = VehicleTaxLimits(AVehicle, 0);
    if (!limits.Vat26Required)
        return limits.VatPercent;
    if (AVehicle.Vat26Date == 0)
        return 50;
    // An expense up to seven days before the filing still gets the full deduction.
    return std::floor(AVehicle.Vat26Date) - VehicleVat26Days > std::floor(AExpenseDate) ? 50 : 100;
}

// Gives the percentage together with its reason. The tests follow the order in VehicleTaxLimits,
// so the vehicles that get past the use test are exactly those that need VAT-26.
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
    // Reached only when the deduction is 50 percent. A date here means that the expense came too
    // early for the filing; no date means that nothing was filed.
    if (AVehicle.Vat26Date != 0)
        return QString::fromUtf8("50% - wydatek sprzed zgłoszenia VAT-26 z %1 (art. 86a ust. 12 ustawy o VAT)")
            .arg(DateToText(AVehicle.Vat26Date));
    return QString::fromUtf8(
        "50% - pojazd wyłącznie w działalności, ale bez złożonego VAT-26 (uzupełnij datę w kartotece pojazdów)");
}

// Gives the amount to compare with the limit: net plus the VAT that cannot be deducted, at the 23
// percent rate. A net of 100 000 with a 50 percent deduction gives 23 × 50 = 1150, so 1 150 000
// grosz or 11 500 zł of VAT, and 111 500 in all.
Currency VehicleLimitValue(Currency ANet, int ADeductionPercent)
{
    // The clamp keeps the remainder between 0 and 100, so a percentage above 100 returns the plain
    // net and a negative one adds no more than the full VAT.
    const std::int64_t notDeducted = std::clamp(100 - ADeductionPercent, 0, 100);
    // The VAT in grosz is net × 23 × N / 100 with the net in złoty; a grosz is 100 raw units.
    const Currency grosz = Currency::MulDiv(ANet, 23 * notDeducted, 1000000, TRoundingMode::HalfEven);
    // The raw value of grosz is a count of whole grosz, already rounded by MulDiv, so multiplying
    // by 100 brings it back to raw units without further rounding.
    return ANet + Currency::FromRaw(grosz.Raw() * 100);
}

QString VehicleLimitShareText(const TVehicle& AVehicle)
{
    const TVehicle v = NormalizeVehicle(AVehicle);
    const TVehicleTaxLimits limits = VehicleTaxLimits(v, 0);
    if (limits.Basis == TVehicleLimitBasis::vlbNone)
        return QString::fromUtf8("nie dotyczy - bez limitu wartości");
    // Must come before the share is used: with no value the share is 1.0, and the text would claim
    // that the value fits the limit.
    if (v.Value.IsZero())
        return Format(QString::fromUtf8("podaj wartość - limit %s"), VehicleZl(limits.Limit));
    QString suffix;
    // The breakdown appears only if a net value exists and differs from Value. The VAT shown is
    // their difference, so a value of 111 500 with a net of 100 000 shows 11 500. Under a limit of
    // 100 000 the share printed below is then 89.69 percent.
    if (v.NetValue > Currency() && v.NetValue != v.Value)
        suffix = Format(QString::fromUtf8(" = netto %s + VAT nieodliczony %s"), VehicleZl(v.NetValue), VehicleZl(v.Value - v.NetValue));
    if (limits.Share < 1)
        return Format(QString::fromUtf8("%s%% (limit %s / wartość %s%s)"), FormatFloat(QStringLiteral("0.00"), limits.Share * 100),
                      VehicleZl(limits.Limit), VehicleZl(v.Value), suffix);
    return Format(QString::fromUtf8("100%% - wartość %s%s w limicie %s"), VehicleZl(v.Value), suffix, VehicleZl(limits.Limit));
}

// Builds the summary line by line: value limit or private-car note, AC and GAP insurance, VAT,
// running costs, and the end of use if set. Lines that do not apply are left out, and the rest are
// joined without a trailing line break.
QString VehicleTaxSummary(const TVehicle& AVehicle)
{
    const TVehicle v = NormalizeVehicle(AVehicle);
    const TVehicleTaxLimits limits = VehicleTaxLimits(v, 0);
    const bool passengerCar = v.Kind == TVehicleKind::vkPassengerCar;
    const bool leaseOrRental = v.Ownership == TVehicleOwnership::voOperatingLease || v.Ownership == TVehicleOwnership::voRental;
    QStringList lines;

    if (limits.Basis != TVehicleLimitBasis::vlbNone) {
        const QString limit = VehicleZl(limits.Limit);
        QString line;
        switch (limits.Basis) {
        case TVehicleLimitBasis::vlbZeroEmission:
            line = Format(QString::fromUtf8("Samochód %s - limit %s (art. 23 ust. 1 pkt 4 lit. a ustawy o PIT)"),
                          v.Powertrain == TVehiclePowertrain::vpHydrogen ? QStringLiteral("napędzany wodorem") : QString::fromUtf8("elektryczny"),
                          limit);
            break;
        case TVehicleLimitBasis::vlbLowEmission:
            line = Format(QString::fromUtf8("Emisja CO2 %d g/km (poniżej %d g/km) - limit %s"), v.Co2Emission, VehicleCo2Threshold, limit);
            break;
        case TVehicleLimitBasis::vlbHighEmission:
            line = v.Co2Emission == 0
                ? Format(QString::fromUtf8("Brak emisji CO2 w danych - przyjęto limit %s"), limit)
                : Format(QString::fromUtf8("Emisja CO2 %d g/km (%d g/km lub więcej) - limit %s"), v.Co2Emission, VehicleCo2Threshold, limit);
            break;
        case TVehicleLimitBasis::vlbPreviousRules:
            // The wording follows LimitDate: for an operating lease or rental the date of the
            // instalment decides, for other cars the acquisition.
            line = Format(leaseOrRental ? QString::fromUtf8("Raty i opłaty przed %d rokiem - limit %s (przepisy dotychczasowe)")
                                        : QString::fromUtf8("Nabycie przed %d rokiem - limit %s (przepisy dotychczasowe)"),
                          VehicleCurrentRulesYear, limit);
            break;
        case TVehicleLimitBasis::vlbNone:
            break;
        }
        // Names the cost that the share applies to, so that the sentence fits the ownership. For
        // an operating lease it is only the part repaying the car's value; the interest is
        // deducted in full.
        const QString object = v.Ownership == TVehicleOwnership::voOperatingLease
            ? QString::fromUtf8("części rat leasingu spłacającej wartość samochodu (odsetki w całości)")
            : v.Ownership == TVehicleOwnership::voRental ? QString::fromUtf8("opłat z umowy najmu") : QString::fromUtf8("odpisów amortyzacyjnych");
        // The missing value is handled first, because its share of 1.0 would otherwise pick the
        // last branch and say that the value is within the limit.
        if (v.Value.IsZero())
            line += QString::fromUtf8(" - podaj wartość samochodu, aby wyliczyć część kosztów.");
        else if (limits.Share < 1)
            line += Format(QString::fromUtf8(": wartość %s, do kosztów %s%% %s."), VehicleZl(v.Value),
                           FormatFloat(QStringLiteral("0.##"), limits.Share * 100), object);
        else
            line += Format(QString::fromUtf8(": wartość %s mieści się w limicie - %s w całości w kosztach."), VehicleZl(v.Value), object);
        lines << line;
    } else if (passengerCar && v.Ownership == TVehicleOwnership::voPrivate) {
        lines << QString::fromUtf8("Samochód prywatny poza ewidencją środków trwałych - bez amortyzacji.");
    }

    // Uses the 150 000 limit for every passenger car, including electric and private ones,
    // independently of the limit chosen above.
    if (passengerCar)
        lines << Format(QString::fromUtf8("Składka AC i GAP - w proporcji %s do wartości samochodu z polisy (art. 23 ust. 1 pkt 47); "
                                          "OC, NNW i assistance - bez limitu wartości."),
                        VehicleZl(VehicleLimitStandard));

    // Same order of cases as in VehicleTaxLimits, and the two must stay in step. Texts passed
    // through Format write a percent sign as %%, the plain ones as a single %.
    if (!IsVatLimitedVehicleKind(v.Kind))
        lines << Format(QString::fromUtf8("VAT: odliczenie 100%% - %s nie podlega ograniczeniu art. 86a ustawy o VAT."),
                        VehicleKindText(v.Kind).toLower());
    else if (v.PrivateUseExcluded)
        lines << QString::fromUtf8("VAT: odliczenie 100% - konstrukcja wyklucza użytek prywatny (art. 86a ust. 4 pkt 2 ustawy o VAT), "
                                   "bez VAT-26 i ewidencji przebiegu.");
    else if (v.Use == TVehicleUse::vuBusinessOnly)
        lines << QString::fromUtf8("VAT: odliczenie 100% - pojazd wyłącznie w działalności: ")
                + (v.Vat26Date != 0 ? Format(QString::fromUtf8("VAT-26 złożony %s"), DateToText(v.Vat26Date))
                                    : Format(QString::fromUtf8("złóż VAT-26 w ciągu %d dni od pierwszego wydatku"), VehicleVat26Days))
                + QString::fromUtf8(" i prowadź ewidencję przebiegu.");
    else
        lines << QString::fromUtf8("VAT: odliczenie 50% od wydatków na pojazd (użytek mieszany, art. 86a ust. 1 ustawy o VAT).");

    const QString energy = VehicleEnergyText(v.Powertrain);
    // Only 20 and 75 have their own wording. The remaining result is 100, where the mileage log is
    // mentioned just for a passenger car that must keep one.
    if (limits.UsageCostPercent == 20)
        lines << Format(QString::fromUtf8("PIT: wydatki na używanie (%s, naprawy, OC) - 20%% (art. 23 ust. 1 pkt 46a lit. b ustawy o PIT)."), energy);
    else if (limits.UsageCostPercent == 75)
        lines << Format(QString::fromUtf8("PIT: wydatki na używanie (%s, naprawy, OC) - 75%% (użytek mieszany, art. 23 ust. 1 pkt 46a lit. a "
                                          "ustawy o PIT)."),
                        energy);
    else
        lines << Format(QString::fromUtf8("PIT: wydatki na używanie (%s, naprawy, OC) - w całości%s."), energy,
                        passengerCar && limits.MileageLogRequired ? QString::fromUtf8(" (z ewidencją przebiegu)") : QString());

    if (v.UsedTo != 0)
        lines << Format(QString::fromUtf8("Pojazd używany w firmie do %s."), DateToText(v.UsedTo));
    return lines.join(VehicleCrLf);
}
