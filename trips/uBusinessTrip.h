#pragma once
// The vocabulary of business trips: exceptions, enumerations with their stored codes and captions, the
// records of a trip and its parts, their normalising copies and queries, amount texts, the program
// functions of the module and the trip amounts one payroll item takes. No storage, no windows.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EBusinessTripError, Exception);
ARDENO_DECLARE_EXCEPTION(EBusinessTripAccessError, EBusinessTripError);
ARDENO_DECLARE_EXCEPTION(EBusinessTripConflictError, EBusinessTripError);

enum class TTripPersonKind { tpkEmployee, tpkOwner, tpkCooperating, tpkOther };
using enum TTripPersonKind;
enum class TTripState { tsOrder, tsSettled, tsApproved, tsPaid };
using enum TTripState;
enum class TTripTransport { ttTrain, ttBus, ttPlane, ttCompanyCar, ttPrivateCar, ttOther };
using enum TTripTransport;
enum class TTripVehicleKind { tvkCarUpTo900, tvkCarOver900, tvkElectricCar, tvkMotorcycle, tvkMoped };
using enum TTripVehicleKind;
inline constexpr int TripVehicleKindCount = 5;
enum class TTripStationTransfer { tstNone, tstOneWay, tstBothWays };
using enum TTripStationTransfer;
enum class TTripCostKind { tckTicket, tckMileage, tckLodgingBill, tckLodgingLumpSum, tckLodgingProvided, tckLocalBill, tckOther };
using enum TTripCostKind;
enum class TTripPaymentForm { tpfCash, tpfTransfer };
using enum TTripPaymentForm;
enum class TTripPayoutMethod { tpmTransfer, tpmCash, tpmPayroll };
using enum TTripPayoutMethod;
enum class TTripRateSource { trsAdvance, trsNbp, trsManual };
using enum TTripRateSource;
enum class TTripRateRule { trrDayBeforeSettlement, trrSettlementDay };
using enum TTripRateRule;

// A set of members of one of the enumerations above (the list filter).
template <typename E>
class TTripSet {
public:
    constexpr TTripSet() = default;
    constexpr TTripSet(std::initializer_list<E> AMembers)
    {
        for (E m : AMembers)
            Include(m);
    }
    constexpr void Include(E AMember) { FBits |= Bit(AMember); }
    constexpr void Exclude(E AMember) { FBits &= ~Bit(AMember); }
    constexpr bool Contains(E AMember) const { return (FBits & Bit(AMember)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    friend constexpr bool operator==(TTripSet A, TTripSet B) = default;

private:
    static constexpr std::uint32_t Bit(E AMember) { return std::uint32_t(1) << static_cast<int>(AMember); }
    std::uint32_t FBits = 0;
};
using TTripPersonKinds = TTripSet<TTripPersonKind>;
using TTripStates = TTripSet<TTripState>;

// Stored as ordinal + 1 (the station transfer as its ordinal); a code outside the range reads as the
// enumeration's fixed member, never as an error, so an odd stored value cannot stop a list.
int TripPersonKindToDb(TTripPersonKind AValue);
TTripPersonKind TripPersonKindFromDb(int ACode);
QString TripPersonKindCaption(TTripPersonKind AValue);
int TripStateToDb(TTripState AValue);
TTripState TripStateFromDb(int ACode);
QString TripStateCaption(TTripState AValue);
int TripTransportToDb(TTripTransport AValue);
TTripTransport TripTransportFromDb(int ACode);
QString TripTransportCaption(TTripTransport AValue);
int TripVehicleKindToDb(TTripVehicleKind AValue);
TTripVehicleKind TripVehicleKindFromDb(int ACode);
QString TripVehicleKindCaption(TTripVehicleKind AValue);
int TripStationTransferToDb(TTripStationTransfer AValue);
TTripStationTransfer TripStationTransferFromDb(int ACode);
QString TripStationTransferCaption(TTripStationTransfer AValue);
int TripCostKindToDb(TTripCostKind AValue);
TTripCostKind TripCostKindFromDb(int ACode);
QString TripCostKindCaption(TTripCostKind AValue);
int TripPaymentFormToDb(TTripPaymentForm AValue);
TTripPaymentForm TripPaymentFormFromDb(int ACode);
QString TripPaymentFormCaption(TTripPaymentForm AValue);
int TripPayoutMethodToDb(TTripPayoutMethod AValue);
TTripPayoutMethod TripPayoutMethodFromDb(int ACode);
QString TripPayoutMethodCaption(TTripPayoutMethod AValue);
int TripRateSourceToDb(TTripRateSource AValue);
TTripRateSource TripRateSourceFromDb(int ACode);
QString TripRateSourceCaption(TTripRateSource AValue);
int TripRateRuleToDb(TTripRateRule AValue);
TTripRateRule TripRateRuleFromDb(int ACode);
QString TripRateRuleCaption(TTripRateRule AValue);

bool IsOwnerOrCooperating(TTripPersonKind AKind);
bool IsTripStateEditable(TTripState AState);
bool IsTransportCost(TTripCostKind AKind);
bool IsLodgingCost(TTripCostKind AKind);
bool IsTransportOrLodgingCost(TTripCostKind AKind);
bool IsBillCost(TTripCostKind AKind);

QString TripVehicleKindIndicator(TTripVehicleKind AKind);
// The latest statutory maximum per km built into the program for the kind's indicator.
Currency TripVehicleKindStatutoryRate(TTripVehicleKind AKind);
QString TripVehicleKindNote(TTripVehicleKind AKind);
TTripVehicleKind TripVehicleKindFor(int AEngineCapacity, bool AElectric);
// A statutory value built into the program (refdata/indicators): the one in force on ADay, the earliest
// for a day before it, the latest for ADay 0; 0 for a code the list does not hold.
Currency BuiltInTripIndicator(const QString& ACode, TDateTime ADay);

struct TTripStage {
    qint32 Id = 0;
    qint32 TripId = 0;
    qint32 Order = 0;
    QString CountryCode;
    QString CountryName;
    QString City;
    TDateTime StartAt = 0;
    TTripStationTransfer StationTransfers = tstNone;
    bool LocalLumpSum = false;

    TTripStage Normalized() const;
    QString Caption() const;
};
using TTripStages = std::vector<TTripStage>;

struct TTripMeals {
    qint32 Id = 0;
    qint32 TripId = 0;
    qint32 StageId = 0;
    qint32 DayNumber = 0;
    bool Breakfast = false;
    bool Lunch = false;
    bool Dinner = false;
    bool Hospital = false;

    bool IsEmpty() const;
    QString Caption() const;
};
using TTripMealsList = std::vector<TTripMeals>;

struct TTripCost {
    qint32 Id = 0;
    qint32 TripId = 0;
    TTripCostKind Kind = tckOther;
    TDateTime Date = 0;
    QString Description;
    QString Document;
    QString Currency;
    ::Currency Amount;
    ::Currency Quantity;
    QString CountryCode;
    TTripVehicleKind VehicleKind = tvkCarOver900;
    qint32 EngineCapacity = 0;
    QString Registration;
    qint32 VehicleId = 0;
    ::Currency Rate;
    bool AboveLimitApproved = false;
    qint32 Order = 0;

    static TTripCost New(qint32 ATripId, TTripCostKind AKind);
    TTripCost Normalized() const;
    bool HasCountry() const;
};
using TTripCosts = std::vector<TTripCost>;

struct TTripAdvance {
    qint32 Id = 0;
    qint32 TripId = 0;
    TDateTime Date = 0;
    ::Currency Amount;
    QString Currency;
    TTripPaymentForm Form = tpfCash;
    double Rate = 0;
    TDateTime RateDate = 0;
    QString RateTable;
    QString Document;
    qint32 DocumentId = 0;
    QString Notes;

    TTripAdvance Normalized() const;
    bool IsPln() const;
    ::Currency AmountPln() const;
};
using TTripAdvances = std::vector<TTripAdvance>;

struct TTripCurrencyRate {
    qint32 Id = 0;
    qint32 TripId = 0;
    QString Currency;
    double Rate = 0;
    TDateTime RateDate = 0;
    QString Table;
    TTripRateSource Source = trsManual;
};
using TTripCurrencyRates = std::vector<TTripCurrencyRate>;

struct TTripTotals {
    Currency DietPln;
    Currency LodgingPln;
    Currency TransportPln;
    Currency LocalPln;
    Currency OtherPln;
    Currency TotalPln;
    Currency AdvancesPln;
    Currency BalancePln;
    Currency ExemptPln;
    Currency ExcessPln;
    Currency TaxCostPln;
    bool Complete = false;
};

struct TBusinessTrip {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Number;
    qint32 Year = 0;
    qint32 YearNumber = 0;
    TTripPersonKind PersonKind = tpkEmployee;
    qint32 PersonId = 0;
    QString PersonName;
    QString PersonPosition;
    QString Purpose;
    QString Destination;
    QString StartPlace;
    TTripTransport Transport = ttTrain;
    QString TransportNotes;
    TDateTime OrderDate = 0;
    QString OrderedBy;
    TDateTime DepartureAt = 0;
    TDateTime ReturnAt = 0;
    TDateTime ForeignEndAt = 0;
    bool LocalLumpSum = false;
    TTripState State = tsOrder;
    TDateTime SettlementDate = 0;
    TDateTime ApprovedAt = 0;
    QString ApprovedBy;
    TTripPayoutMethod PayoutMethod = tpmTransfer;
    qint32 PayrollYear = 0;
    qint32 PayrollMonth = 0;
    QString BankAccount;
    TDateTime PaidDate = 0;
    QString PayoutDocument;
    qint32 PayoutDocumentId = 0;
    QString Notes;
    TTripTotals Totals;
    bool IsForeign = false;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    qint32 Version = 0;
    TTripStages Stages;
    TTripMealsList Meals;
    TTripCosts Costs;
    TTripAdvances Advances;
    TTripCurrencyRates Rates;

    static TBusinessTrip New(qint32 ACompanyId, TTripPersonKind APersonKind, TDateTime ADay);
    TBusinessTrip Normalized() const;

    bool HasStages() const;
    QString KindText() const;
    bool CanEdit() const;
    bool HasTaxableExcess() const;
    bool UsesPayroll() const;
    QString PayrollPeriodText() const;
    QString NumberText() const;
    QString Caption() const;
    // The stages in their array order (callers sort them first); ERangeError outside them.
    TDateTime StageEnd(int AIndex) const;
    int StageMinutes(int AIndex) const;
    int DomesticMinutes() const;
    double AdvanceRate(const QString& ACurrency) const;
    // The day of the return plus the settlement days (14 when these are below 1).
    TDateTime SettlementDeadline(int ASettlementDays) const;
    void CheckStageIndex(int AIndex) const;
};
using TBusinessTrips = std::vector<TBusinessTrip>;

struct TTripSettings {
    qint32 CompanyId = 0;
    Currency DomesticDiet;
    Currency ForeignDietPercent;
    Currency LodgingLumpPercent;
    Currency ForeignLodgingLumpPercent;
    Currency LocalLumpPercent;
    Currency ForeignLocalLumpPercent;
    std::array<Currency, TripVehicleKindCount> MileageRates{};
    TTripRateRule RateRule = trrDayBeforeSettlement;
    TTripPayoutMethod PayoutMethod = tpmTransfer;
    qint32 SettlementDays = 0;
    qint32 CashDeskId = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    qint32 Version = 0;

    static TTripSettings Default(qint32 ACompanyId);
};

struct TTripFilter {
    qint32 CompanyId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    TTripPersonKinds PersonKinds;
    TTripPersonKind PersonKind = tpkEmployee;
    qint32 PersonId = 0;
    QString PersonName;
    bool HasPerson = false;
    TTripStates States;

    static TTripFilter All(qint32 ACompanyId);
};

struct TTripPayrollAmounts {
    Currency Refund;
    Currency Taxable;
    std::vector<qint32> TripIds;
    QStringList Numbers;
    QString Description;

    static Currency TaxableOf(TTripPersonKind AKind, Currency AExcess);
    static Currency RefundOf(TTripPersonKind AKind, TTripPayoutMethod AMethod, Currency ABalance);
    void AddTrip(qint32 AId, const QString& ANumber, Currency ATaxable, Currency ARefund);
};
TTripPayrollAmounts TripPayrollAmountsOf(const TBusinessTrips& ATrips);

// Count, Add and IndexOfId of every array of the module; the helpers below add their own look-ups.
template <typename T>
struct TTripArrayHelper {
    static int Count(const std::vector<T>& AItems) { return int(AItems.size()); }
    static void Add(std::vector<T>& AItems, const T& AItem) { AItems.push_back(AItem); }
    static int IndexOfId(const std::vector<T>& AItems, qint32 AId)
    {
        for (size_t i = 0; i < AItems.size(); ++i)
            if (AItems[i].Id == AId)
                return int(i);
        return -1;
    }
};
struct TTripStageArrayHelper : TTripArrayHelper<TTripStage> {
    // By StartAt, then Order, then Id.
    static void SortByStart(TTripStages& AStages);
};
struct TTripMealsArrayHelper : TTripArrayHelper<TTripMeals> {
    static int IndexOfDay(const TTripMealsList& AMeals, qint32 AStageId, qint32 ADayNumber);
};
struct TTripCostArrayHelper : TTripArrayHelper<TTripCost> {};
struct TTripAdvanceArrayHelper : TTripArrayHelper<TTripAdvance> {};
struct TTripCurrencyRateArrayHelper : TTripArrayHelper<TTripCurrencyRate> {
    static int IndexOfCurrency(const TTripCurrencyRates& ARates, const QString& ACurrency);
    // PLN and an empty code are 1; otherwise the rate when present and above zero.
    static bool TryRateOf(const TTripCurrencyRates& ARates, const QString& ACurrency, double& ARate);
};
struct TBusinessTripArrayHelper : TTripArrayHelper<TBusinessTrip> {};

bool IsCurrencyCode(const QString& AText);
// Whole minutes from one moment to a later one, an exact half to the even minute; 0 when not later.
int TripMinutes(TDateTime AFrom, TDateTime ATo);
QString TripDurationText(int AMinutes);
QString TripAmountText(Currency AAmount, const QString& ACurrency);

// Grosze, halves away from zero. A double enters as its shortest round-trip decimal, so -2.345 is -2.35
// and 2.675 is 2.68 although both doubles lie just below the half.
Currency RoundTripAmount(double AValue);
Currency RoundTripAmount(Currency AValue);
// An amount times a PLN rate, exact before its one rounding to grosze.
Currency TripAmountTimesRate(Currency AAmount, double ARate);

inline const QString TripFunctionsGroup = QStringLiteral("Delegacje");
inline const QString TripFunction = QStringLiteral("DELEGACJE");
inline const QString TripApprovalFunction = QStringLiteral("DELEGACJE_ZATWIERDZANIE");
inline const QString TripSettingsFunction = QStringLiteral("DELEGACJE_USTAWIENIA");
void RegisterTripFunctions(const QString& AGroup);
