#pragma once
// The stored monthly tax write-offs of the asset cards: their records, the outcome of a generation, and the
// small sums the write-off list shows.

#include "assets/register/uFixedAsset.h"

ARDENO_DECLARE_EXCEPTION(EFixedAssetLocked, EFixedAssetError);

enum class TDepreciationState { dsPending, dsPosted };
using enum TDepreciationState;

int DepreciationStateCode(TDepreciationState AValue);
// dsPosted for 2, dsPending for any other code.
TDepreciationState DepreciationStateFromCode(int ACode);
QString DepreciationStateText(TDepreciationState AValue);

struct TDepreciationRecord {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 AssetId = 0;
    qint32 Year = 0;
    qint32 Month = 0;
    Currency Amount;
    Currency NonDeductible;
    Currency Accumulated;
    Currency NetValue;
    bool OneOff = false;
    TDepreciationState State = dsPending;
    TDateTime PostedAt = 0;
    QString PostedBy;
    QString AssetName;
    bool PreviousProgram = false;

    Currency Deductible() const { return Amount - NonDeductible; }
};
using TDepreciationRecords = QList<TDepreciationRecord>;

struct TDepreciationGeneration {
    qint32 Created = 0;
    qint32 Updated = 0;
    qint32 Removed = 0;
    qint32 Unchanged = 0;
    QStringList Differences;

    QString Summary() const;
};

// Year × 12 + month − 1 (January 2025 is 24300).
inline int DepreciationPeriod(int AYear, int AMonth) { return AYear * 12 + AMonth - 1; }

int DepreciationRecordCount(const TDepreciationRecords& ARecords);
Currency DepreciationTotal(const TDepreciationRecords& ARecords);
Currency NonDeductibleTotal(const TDepreciationRecords& ARecords);
int PendingDepreciationCount(const TDepreciationRecords& ARecords);

// The year and month of a day (0 for the zero date's year is never asked: callers test the date first).
inline int FixedAssetYearOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

inline int FixedAssetMonthOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return m;
}
