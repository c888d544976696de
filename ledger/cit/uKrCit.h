#pragma once
// The corporate income tax vocabulary: enumerations with their stored codes and texts, the value records
// every CIT unit passes around, their validations, the three rates, the two euro revenue limits, losses of
// earlier years, the text of an advance period, a user's CIT rights, and the program-wide registry of
// automatic-adjustment providers with the source of the rates of a day. No database or window code here.

#include "ledger/core/uKr.h"
#include "platform/rtl/ZlotyRounding.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EKrCitError, EKrError);

// ---- Enumerations ----

enum class TKrCitAdvanceMode { kamMonthly, kamQuarterly, kamSimplified };
using enum TKrCitAdvanceMode;
enum class TKrCitPeriodKind { kpkMonth, kpkQuarter };
using enum TKrCitPeriodKind;
enum class TKrCitAdvanceState { kasCalculated, kasSaved, kasPaid };
using enum TKrCitAdvanceState;
enum class TKrCitAdjustmentKind { kcaRevenueIncrease, kcaRevenueDecrease, kcaCostIncrease, kcaCostDecrease, kcaDeduction };
using enum TKrCitAdjustmentKind;
enum class TKrCitAdjustmentOrigin {
    kaoManual, kaoFixedAssets, kaoAccruals, kaoPayroll, kaoBadDebt, kaoFx, kaoOther, kaoVehicles, kaoInterest
};
using enum TKrCitAdjustmentOrigin;

int KrCitAdvanceModeToDb(TKrCitAdvanceMode AValue);
TKrCitAdvanceMode KrCitAdvanceModeFromDb(int ACode);
QString KrCitAdvanceModeCaption(TKrCitAdvanceMode AValue);
QStringList KrCitAdvanceModeCaptions();
int KrCitPeriodKindToDb(TKrCitPeriodKind AValue);
TKrCitPeriodKind KrCitPeriodKindFromDb(int ACode);
int KrCitAdvanceStateToDb(TKrCitAdvanceState AValue);
TKrCitAdvanceState KrCitAdvanceStateFromDb(int ACode);
QString KrCitAdvanceStateCaption(TKrCitAdvanceState AValue);
int KrCitAdjustmentKindToDb(TKrCitAdjustmentKind AValue);
TKrCitAdjustmentKind KrCitAdjustmentKindFromDb(int ACode);
QString KrCitAdjustmentKindCaption(TKrCitAdjustmentKind AValue);
QStringList KrCitAdjustmentKindCaptions();
TKrCitAdjustmentKind KrCitOppositeKind(TKrCitAdjustmentKind AKind);
int KrCitAdjustmentOriginToDb(TKrCitAdjustmentOrigin AValue);
TKrCitAdjustmentOrigin KrCitAdjustmentOriginFromDb(int ACode);
QString KrCitAdjustmentOriginCaption(TKrCitAdjustmentOrigin AValue);

// ---- Rates and limits ----

// The rate codes: they only select; the percentages come from the rates of the year.
inline constexpr qint32 KrCitRateStandard = 19;
inline constexpr qint32 KrCitRateReduced = 9;
inline constexpr qint32 KrCitRateIncreased = 22;

struct TKrCitRates {
    qint32 Standard = 0;
    qint32 Reduced = 0;
    qint32 Increased = 0;

    static TKrCitRates Default() { return Create(19, 9, 0); }
    static TKrCitRates Create(qint32 AStandard, qint32 AReduced, qint32 AIncreased);
    // Values outside 1..99 become 19, 9 and 0; every reader works on this copy.
    TKrCitRates Normalized() const;
    bool HasIncreased() const;
    qint32 OperatingRate(qint32 ARateCode) const;
    // The reduced rate never applies to capital gains.
    qint32 CapitalRate(qint32 ARateCode) const;
};

// Every CIT base, tax, advance and whole-złoty return position goes through RoundToZloty.

// 2 000 000 euro in złoty, rounded to 1 000 zł halves to even; the rate taken to four decimals first.
Currency KrCitSmallTaxpayerLimit(double AEurRate);
// 50 000 000 euro in złoty (to 1 000 zł, halves to even), for a tax year of other than 12 months its share.
Currency KrCitIncreasedRateLimit(double AEurRate, int AMonths);
// Months of a tax year: whole calendar months, plus the other days covered div 30; at least 1.
int KrCitTaxYearMonths(TDateTime AFirstDay, TDateTime ALastDay);
// +1 from code 19 to 22, -1 from 22 to 19, 0 otherwise.
int KrCitRateShift(qint32 APreviousRate, qint32 ACurrentRate);
// The simplified advance carried over a change of rate (x 1,158 or x 0,864), to the grosz.
Currency KrCitSimplifiedAmountForRate(Currency AAmount, qint32 APreviousRate, qint32 ACurrentRate);
QString KrCitIncreasedRateMissingText();

struct TKrCitIncreasedLimit {
    bool Known = false;
    TDateTime YearFrom = 0;
    TDateTime YearTo = 0;
    qint32 Months = 0;
    Currency Revenue;
    double EurRate = 0;
    TDateTime RateDate = 0;
    Currency Limit;

    static TKrCitIncreasedLimit Create(Currency ARevenue, double AEurRate, TDateTime ARateDate, TDateTime AYearFrom,
                                       TDateTime AYearTo);
    bool Exceeded() const;
};

// ---- Records ----

struct TKrCitSettings {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    qint32 Rate = KrCitRateStandard;
    bool SmallTaxpayer = false;
    TKrCitAdvanceMode AdvanceMode = kamMonthly;
    Currency SimplifiedAmount;
    Currency RevenueLimit;
    bool DeductLosses = true;
    TDateTime EstonianFrom = 0;
    bool PostAdvance = false;
    QString TaxAccount = QStringLiteral("870");
    QString TaxLiabilityAccount = QStringLiteral("220");
    qint32 Version = 0;

    bool IsReducedRate() const { return Rate == KrCitRateReduced; }
    bool IsIncreasedRate() const { return Rate == KrCitRateIncreased; }
    bool ReducedRateApplies() const { return IsReducedRate() && SmallTaxpayer; }
    qint32 OperatingRate(const TKrCitRates& ARates) const { return ARates.OperatingRate(Rate); }
    qint32 CapitalRate(const TKrCitRates& ARates) const { return ARates.CapitalRate(Rate); }
    // The first error as text, empty when valid; ARates are the rates of the fiscal year.
    QString Validate(const TKrCitRates& ARates) const;
};
void InitKrCitSettings(TKrCitSettings& ASettings, qint32 ACompanyId, qint32 AYearId);

struct TKrCitAdjustment {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    qint32 PeriodNumber = 0;
    TKrCitAdjustmentKind Kind = kcaCostIncrease;
    TKrIncomeSource IncomeSource = kisOperating;
    Currency Amount;
    TKrCitAdjustmentOrigin Origin = kaoManual;
    QString Description;
    QString ProviderCode;
    qint32 Version = 0;

    // A negative amount turns into the opposite kind (a deduction into 0).
    void Normalize();
    Currency IncomeEffect() const;
    QString Validate() const;
};
using TKrCitAdjustments = QList<TKrCitAdjustment>;
void InitKrCitAdjustment(TKrCitAdjustment& AAdjustment, qint32 ACompanyId, qint32 AYearId, qint32 APeriodNumber);

struct TKrCitLoss {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 LossYear = 0;
    TKrIncomeSource IncomeSource = kisOperating;
    Currency Amount;
    Currency Deducted;
    bool OneTimeUsed = false;
    QString Description;
    qint32 Version = 0;

    Currency Remaining() const;
    // In the five tax years after the loss, never in its own.
    bool UsableIn(int ATaxYear) const;
    // Half of the loss a year, or up to 5 000 000 zł at once while the one-time option is open; never
    // more than what remains.
    Currency YearLimit() const;
    QString Validate() const;
};
using TKrCitLosses = QList<TKrCitLoss>;
void InitKrCitLoss(TKrCitLoss& ALoss, qint32 ACompanyId);

struct TKrCitLossUse {
    TKrCitLoss Loss;
    Currency Amount;
};
using TKrCitLossUses = QList<TKrCitLossUse>;

struct TKrCitAdvance {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    qint32 PeriodNumber = 0;
    TKrCitPeriodKind PeriodKind = kpkMonth;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    Currency RevenueOperating;
    Currency CostsOperating;
    Currency RevenueCapital;
    Currency CostsCapital;
    Currency AdjRevenueOperating;
    Currency AdjCostsOperating;
    Currency AdjRevenueCapital;
    Currency AdjCostsCapital;
    Currency IncomeOperating;
    Currency LossOperating;
    Currency IncomeCapital;
    Currency LossCapital;
    Currency LossDeductedOperating;
    Currency LossDeductedCapital;
    Currency DeductionsOperating;
    Currency DeductionsCapital;
    Currency BaseOperating;
    Currency BaseCapital;
    qint32 RateOperating = 0;
    Currency TaxOperating;
    Currency TaxCapital;
    Currency Tax;
    Currency PreviousAdvances;
    Currency ToPay;
    TDateTime DueDate = 0;
    TKrCitAdvanceState State = kasCalculated;
    TDateTime PaidAt = 0;
    QString Notes;
    qint32 DocumentId = 0;
    TKrCitAdjustments AutoAdjustments;
    qint32 Version = 0;

    Currency RevenueTotal() const;
    Currency CostsTotal() const;
    bool IsSaved() const;
    // "03/2025", "II kwartał 2025", "02-04/2025"; the period number while the dates are empty.
    QString PeriodCaption() const;
};
using TKrCitAdvances = QList<TKrCitAdvance>;

struct TKrCitInput {
    TKrCitSettings Settings;
    qint32 TaxYear = 0;
    Currency RevenueOperating;
    Currency CostsOperating;
    Currency RevenueCapital;
    Currency CostsCapital;
    TKrCitAdjustments Adjustments;
    TKrCitLosses Losses;
    Currency PreviousAdvances;
    bool ReducedRateAllowed = true;
    TKrCitRates Rates = TKrCitRates::Default();
};

struct TKrCitProviderContext {
    qint32 CompanyId = 0;
    TKrYear Year;
    qint32 PeriodNumber = 0;
    TDateTime DateTo = 0;
    bool ApprovedOnly = false;
    TDateTime Today = 0;

    static TKrCitProviderContext Create(const TKrYear& AYear, qint32 APeriodNumber, bool AApprovedOnly, TDateTime AToday);
    TDateTime DateFrom() const;
    bool Contains(TDateTime ADate) const;
    qint32 PeriodOf(TDateTime ADate) const;
};

struct TKrCitProviderSetting {
    QString Code;
    bool Enabled = true;
};
using TKrCitProviderSettings = QList<TKrCitProviderSetting>;

struct TKrCitAccess {
    QString UserName;
    TUserPermissions Cit;

    static TKrCitAccess Create(const TUser& AUser);
    bool CanAdd() const { return Cit.Contains(upAdd); }
    bool CanEdit() const { return Cit.Contains(upEdit); }
    bool CanDelete() const { return Cit.Contains(upDelete); }
};

// ---- Array helpers (-1 when absent) ----

int IndexOfKrCitAdjustment(const TKrCitAdjustments& AItems, qint32 AId);
int IndexOfKrCitLoss(const TKrCitLosses& AItems, qint32 AId);
int IndexOfKrCitAdvance(const TKrCitAdvances& AItems, qint32 APeriodNumber);
int IndexOfCitProviderSetting(const TKrCitProviderSettings& AItems, const QString& ACode);
bool CitProviderEnabled(const TKrCitProviderSettings& AItems, const QString& ACode);
Currency KrCitAdjustmentsIncomeEffect(const TKrCitAdjustments& AItems);
Currency KrCitAdjustmentsSum(const TKrCitAdjustments& AItems, TKrCitAdjustmentKind AKind);
Currency KrCitLossUsesTotal(const TKrCitLossUses& AItems);

// ---- Rates of a day ----

class IKrCitRateSource {
public:
    virtual ~IKrCitRateSource() = default;
    virtual TKrCitRates RatesAt(TDateTime ADate) = 0;
};

// The one program-wide source, set while the books are linked; main thread only.
void SetCitRateSource(std::shared_ptr<IKrCitRateSource> ASource);
void ClearCitRateSource();
// Normalized rates of the day; 19, 9, 0 without a source or a date.
TKrCitRates KrCitRatesAt(TDateTime ADate);
// The rates of the fiscal year's first day, for the whole year.
TKrCitRates KrCitRatesForYear(const TKrYear& AYear);

// ---- Automatic-adjustment providers ----

class IKrCitAdjustmentProvider {
public:
    virtual ~IKrCitAdjustmentProvider() = default;
    virtual QString Code() const = 0;
    virtual QString Name() const = 0;
    virtual TKrCitAdjustmentOrigin Origin() const = 0;
    virtual QString Description() const = 0;
    virtual TKrCitAdjustments GetAdjustments(const TKrCitProviderContext& AContext) = 0;
};
using TKrCitAdjustmentProviders = std::vector<std::shared_ptr<IKrCitAdjustmentProvider>>;

// A code registered again (compared without case) moves to the end with the new provider. Main thread only.
void RegisterCitAdjustmentProvider(std::shared_ptr<IKrCitAdjustmentProvider> AProvider);
void UnregisterCitAdjustmentProvider(const QString& ACode);
TKrCitAdjustmentProviders CitAdjustmentProviders();
void ClearCitAdjustmentProviders();

// ---- Advance of one period ----

// The advance of the period whose cumulative figures I holds; the caller fills the period, due date and
// automatic adjustments. Raises EKrCitError for rate code 22 without an increased rate.
TKrCitAdvance CalculateKrCitAdvance(const TKrCitInput& AInput);
// Losses of source ASource deducted from AIncome in tax year ATaxYear, oldest loss first, each within its
// yearly limit; their total never exceeds the income.
TKrCitLossUses AllocateKrCitLosses(const TKrCitLosses& ALosses, TKrIncomeSource ASource, int ATaxYear, Currency AIncome);
// The 20th of the month after the period's last day, moved past days off.
TDateTime KrCitAdvanceDueDate(TDateTime APeriodEnd);
// The program's one holiday calendar, the tax calendar's.
bool KrCitIsNonWorkingDay(TDateTime ADay);
TDateTime KrCitEasterSunday(int AYear);
