#pragma once
// The balance-sheet (accounting) depreciation plan of an asset card: its own method, useful life, residual
// value and initial value, impairment write-downs and their reversals, units of production, and the monthly
// calculation beside the tax plan. Pure functions: nothing here reads the database or keeps state.

#include "assets/register/uDepreciation.h"
#include "assets/register/uFixedAsset.h"

ARDENO_DECLARE_EXCEPTION(EFixedAssetBalanceError, EFixedAssetError);

enum class TBalanceMethod { bmTax, bmLinear, bmDegressive, bmOneOff, bmUnits, bmNone };
using enum TBalanceMethod;

int BalanceMethodCode(TBalanceMethod AMethod);
TBalanceMethod BalanceMethodFromCode(int ACode);
QString BalanceMethodText(TBalanceMethod AMethod);
bool HasOwnBalanceMethod(TBalanceMethod AMethod);

struct TFixedAssetBalancePlan {
    qint32 Id = 0;
    qint32 AssetId = 0;
    TBalanceMethod Method = bmTax;
    Currency Rate;
    Currency Coefficient = Currency::FromInt(1);
    qint32 UsefulLifeMonths = 0;
    Currency ResidualValue;
    Currency InitialValue;
    TDateTime StartMonth = 0;
    Currency TotalUnits;
    Currency OpeningAccumulated;
    TDateTime OpeningMonth = 0;
    QString Notes;
    qint32 Version = 0;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
};
using TFixedAssetBalancePlans = QList<TFixedAssetBalancePlan>;

enum class TBalanceEventKind { bekImpairment, bekReversal };
using enum TBalanceEventKind;

int BalanceEventKindCode(TBalanceEventKind AKind);
TBalanceEventKind BalanceEventKindFromCode(int ACode);
QString BalanceEventKindText(TBalanceEventKind AKind);

struct TFixedAssetBalanceEvent {
    qint32 Id = 0;
    qint32 AssetId = 0;
    TDateTime Date = 0;
    TBalanceEventKind Kind = bekImpairment;
    Currency Amount;
    QString Description;
    QString Document;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
};
using TFixedAssetBalanceEvents = QList<TFixedAssetBalanceEvent>;

struct TFixedAssetUnits {
    qint32 Id = 0;
    qint32 AssetId = 0;
    qint32 Year = 0;
    qint32 Month = 0;
    Currency Units;
};
using TFixedAssetUnitsList = QList<TFixedAssetUnits>;

struct TBalanceEntry {
    qint32 Year = 0;
    qint32 Month = 0;
    Currency Base;
    Currency Amount;
    Currency Impairment;
    Currency Reversal;
    Currency Units;
    Currency Accumulated;
    Currency ImpairmentTotal;
    Currency NetValue;
};
using TBalanceEntries = QList<TBalanceEntry>;

struct TBalancePlanResult {
    TBalanceEntries Entries;
    TBalanceMethod Method = bmTax;
    Currency InitialBase;
    Currency Base;
    Currency ResidualValue;
    TDateTime FirstMonth = 0;
    TDateTime LastMonth = 0;
    Currency OpeningAccumulated;
    Currency OpeningImpairment;
    bool FullyDepreciated = false;
    QString Message;
};

TFixedAssetBalancePlan NewBalancePlan(qint32 AAssetId);
TFixedAssetBalancePlan NormalizeBalancePlan(const TFixedAssetBalancePlan& APlan);
Currency BalanceInitialBase(const TFixedAssetBalancePlan& APlan, const TFixedAsset& AAsset);
TDateTime BalanceFirstMonth(const TFixedAssetBalancePlan& APlan, const TFixedAsset& AAsset);
Currency BalanceAnnualRate(const TFixedAssetBalancePlan& APlan);
QString BalancePlanText(const TFixedAssetBalancePlan& APlan);
// The first error message, or the empty text.
QString ValidateBalancePlan(const TFixedAssetBalancePlan& APlan, const TFixedAsset& AAsset);

Currency BalanceEventSignedAmount(const TFixedAssetBalanceEvent& AEvent);
QString BalanceEventText(const TFixedAssetBalanceEvent& AEvent);
// AEvents: the card's stored events, the new one not among them.
QString ValidateBalanceEvent(const TFixedAssetBalanceEvent& AEvent, const TFixedAsset& AAsset, const TFixedAssetBalanceEvents& AEvents);
TFixedAssetBalanceEvents AddBalanceEvent(TFixedAssetBalanceEvents AEvents, const TFixedAssetBalanceEvent& AEvent);
int IndexOfBalanceEvent(const TFixedAssetBalanceEvents& AEvents, qint32 AId);
TFixedAssetBalanceEvents FilterBalanceEvents(const TFixedAssetBalanceEvents& AEvents, qint32 AAssetId);
// By whole day; the events of one day keep their order.
TFixedAssetBalanceEvents SortBalanceEvents(TFixedAssetBalanceEvents AEvents);
Currency ImpairmentBalanceAt(const TFixedAssetBalanceEvents& AEvents, TDateTime ADay);

TFixedAssetUnitsList AddBalanceUnits(TFixedAssetUnitsList AUnits, const TFixedAssetUnits& AValue);
Currency UnitsOfMonth(const TFixedAssetUnitsList& AUnits, int AYear, int AMonth);
TDateTime LastUnitsMonth(const TFixedAssetUnitsList& AUnits);

void AddBalanceEntry(TBalancePlanResult& AResult, const TBalanceEntry& AEntry);
int IndexOfBalanceEntry(const TBalancePlanResult& AResult, int AYear, int AMonth);
int BalanceEntryCount(const TBalancePlanResult& AResult);
Currency BalanceAmountBetween(const TBalancePlanResult& AResult, TDateTime AFrom, TDateTime ATo);
Currency BalanceAccumulatedAt(const TBalancePlanResult& AResult, TDateTime ADay);
Currency BalanceImpairmentAt(const TBalancePlanResult& AResult, TDateTime ADay);
Currency BalanceBaseAt(const TBalancePlanResult& AResult, TDateTime ADay);
Currency BalanceNetValueAt(const TBalancePlanResult& AResult, TDateTime ADay);

// AEvents and AUnits are those of this card; the changes and events are filtered by the card's Id inside.
TBalancePlanResult CalculateBalancePlan(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges,
                                        const TFixedAssetBalancePlan& APlan, const TFixedAssetBalanceEvents& AEvents,
                                        const TFixedAssetUnitsList& AUnits, const TDepreciationPlan& ATaxPlan);

// Whole grosze, halves away from zero, taking the value as its shortest decimal (1,005 gives 1,01).
Currency RoundBalanceAmount(double AValue);
