#pragma once
// One row of the JPK_ST_KR file as the program passes it around (a fixed or intangible asset of the
// register in a fiscal year), the interface through which the file obtains the rows of a year, the four
// one-letter code lists of the structure and the helpers over rows.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct TKrJpkStAsset {
    qint32 AssetId = 0;
    QString InventoryNumber;
    bool Intangible = false;
    TDateTime AcquisitionDate = 0;
    TDateTime UseDate = 0;
    QString EntryDocument;
    QString AcquisitionKind;
    QString Name;
    QString KstSymbol;
    QStringList TaxMethods;
    Currency TaxRateListed;
    Currency TaxOneOffAmount;
    Currency TaxRateApplied;
    Currency TaxInitialValue;
    Currency TaxValueChange;
    Currency TaxOpeningAccumulated;
    QString Frequency;
    Currency TaxNonDeductible;
    Currency TaxYear;
    Currency TaxAccumulated;
    Currency BalanceInitialValue;
    Currency BalanceValueChange;
    Currency BalanceRate;
    Currency BalanceOneOffAmount;
    Currency BalanceYear;
    Currency BalanceAccumulated;
    TDateTime RemovalDate = 0;
    QString RemovalReason;
    QString RemovalDocument;
    QStringList KsefNumbers;
    bool Reclassified = false;

    // The inventory number and the name joined by a space, trimmed.
    QString Caption() const;
    bool IsRemoved() const { return RemovalDate != 0; }
};
using TKrJpkStAssets = QList<TKrJpkStAsset>;

// The rows of a company's register for a period; the fixed-asset register implements it.
class IKrJpkAssetSource {
public:
    virtual ~IKrJpkAssetSource() = default;
    virtual TKrJpkStAssets Assets(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) = 0;
};

// Exactly one character that is among the allowed letters, case counting.
bool IsKrJpkStCode(const QString& ACode, const QString& AAllowed);
bool IsKrJpkStAcquisitionCode(const QString& ACode);
bool IsKrJpkStMethodCode(const QString& ACode);
bool IsKrJpkStFrequencyCode(const QString& ACode);
bool IsKrJpkStRemovalCode(const QString& ACode);

int KrJpkStAssetCount(const TKrJpkStAssets& AAssets);
void AddKrJpkStAsset(TKrJpkStAssets& AAssets, const TKrJpkStAsset& AAsset);
// The first row whose trimmed number equals the trimmed number given, case ignored; -1 when none.
int KrJpkStAssetIndex(const TKrJpkStAssets& AAssets, const QString& AInventoryNumber);
// The key of a number for a hash of numbers: trimmed and case-folded as KrJpkStAssetIndex compares.
QString KrJpkStNumberKey(const QString& AInventoryNumber);
// Sums of E_19 and E_26.
Currency KrJpkStTaxYearTotal(const TKrJpkStAssets& AAssets);
Currency KrJpkStBalanceYearTotal(const TKrJpkStAssets& AAssets);
