/*
 * Tests one-letter codes and captions, finds and sums the asset rows of the JPK_ST_KR file. The
 * four code tests differ only in their letters and share one function, and the search compares
 * numbers through the same key that is offered for hashing, so both agree on which numbers are the
 * same.
 */
#include "ledger/statements/uKrJpkSt.h"

QString TKrJpkStAsset::Caption() const { return (InventoryNumber + u' ' + Name).trimmed(); }

// The length is tested first, so an empty code gives false before its first character is read.
bool IsKrJpkStCode(const QString& ACode, const QString& AAllowed) { return ACode.size() == 1 && AAllowed.contains(ACode[0]); }

bool IsKrJpkStAcquisitionCode(const QString& ACode) { return IsKrJpkStCode(ACode, QStringLiteral("SDNWFI")); }

bool IsKrJpkStMethodCode(const QString& ACode) { return IsKrJpkStCode(ACode, QStringLiteral("DLJIX")); }

bool IsKrJpkStFrequencyCode(const QString& ACode) { return IsKrJpkStCode(ACode, QStringLiteral("MKRJSIX")); }

bool IsKrJpkStRemovalCode(const QString& ACode) { return IsKrJpkStCode(ACode, QStringLiteral("ASXKDNI")); }

int KrJpkStAssetCount(const TKrJpkStAssets& AAssets) { return static_cast<int>(AAssets.size()); }

void AddKrJpkStAsset(TKrJpkStAssets& AAssets, const TKrJpkStAsset& AAsset) { AAssets.append(AAsset); }

QString KrJpkStNumberKey(const QString& AInventoryNumber) { return AInventoryNumber.trimmed().toCaseFolded(); }

int KrJpkStAssetIndex(const TKrJpkStAssets& AAssets, const QString& AInventoryNumber)
{
    // Both sides go through the key, so asking for " st-7 " finds "ST-7".
    const QString key = KrJpkStNumberKey(AInventoryNumber);
    for (qsizetype i = 0; i < AAssets.size(); ++i)
        if (KrJpkStNumberKey(AAssets[i].InventoryNumber) == key)
            return static_cast<int>(i);
    return -1;
}

Currency KrJpkStTaxYearTotal(const TKrJpkStAssets& AAssets)
{
    Currency sum;
    for (const TKrJpkStAsset& a : AAssets)
        sum += a.TaxYear;
    return sum;
}

Currency KrJpkStBalanceYearTotal(const TKrJpkStAssets& AAssets)
{
    Currency sum;
    for (const TKrJpkStAsset& a : AAssets)
        sum += a.BalanceYear;
    return sum;
}
