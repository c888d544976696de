#pragma once
// The corrections of deducted input VAT on fixed assets: the yearly art. 91 correction within the adjustment
// period, the one-off correction at a sale or transfer in that period, and the art. 90b correction of a
// vehicle whose use changes. Pure functions of the card and its changes.

#include "assets/register/uFixedAsset.h"
#include "assets/vehicles/uVehicle.h"

#include <QList>
#include <QString>
#include <functional>

enum class TVatAdjustmentKind { vakAnnual, vakSale, vakVehicle };
using enum TVatAdjustmentKind;

// "Roczna", "Sprzedaż", "Pojazd (90b)".
QString VatAdjustmentKindName(TVatAdjustmentKind AKind);

struct TVatAdjustment {
    qint32 AssetId = 0;
    TVatAdjustmentKind Kind = vakAnnual;
    qint32 Year = 0;
    // Annual: 1; sale: the years left from the sale year on; vehicle: the months left from the change on.
    qint32 Years = 0;
    qint32 RecordYear = 0;
    qint32 RecordMonth = 0;
    Currency Percent;
    Currency Amount;
    QString Description;
    QString DocumentNumber;

    // "01.2025"
    QString PeriodText() const;
};
using TVatAdjustments = QList<TVatAdjustment>;

Currency VatAdjustmentTotal(const TVatAdjustments& AAdjustments);

// The final VAT proportion of a year in whole percent, negative when none is known.
using TFinalProportionFunc = std::function<int(int AYear)>;

TVatAdjustments CalculateVatAdjustments(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges, bool AIsVehicle,
                                        const TFinalProportionFunc& AFinalProportion);
TVatAdjustments CalculateVehicleAdjustments(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges);
// 0, 1, 5 or 10.
int AdjustmentYears(const TFixedAsset& AAsset);
// 0, 12 or 60.
int VehicleAdjustmentMonths(const TFixedAsset& AAsset);
bool IsRealEstateAsset(const TFixedAsset& AAsset);
bool IsVehicleAsset(const TFixedAsset& AAsset, const QList<TVehicle>& AVehicles);
// The deducted part on ADay: the card's, or the latest change of the deduction right up to that day.
Currency DeductionPercentAt(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges, TDateTime ADay);
QString Art91DocumentNumber(const TFixedAsset& AAsset, int AYear, bool ASale);
QString Art90bDocumentNumber(const TFixedAsset& AAsset, int AYear, int AMonth);
int AdjustmentMonthIndex(TDateTime ADate);
// Halves away from zero, the double taken as its shortest decimal text.
Currency RoundToGrosz(double AValue);
// "50%", "12,5%"
QString AdjustmentPercentText(Currency APercent);
