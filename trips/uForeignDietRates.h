#pragma once
// Foreign per diems and lodging limits by country and start day, the choice of the rate in force on a day,
// and the built-in table of the regulation's annex (refdata/schemas/own/diety_zagraniczne.csv).

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <vector>

enum class TForeignDietSource { fdsCatalog, fdsManual };
using enum TForeignDietSource;

int ForeignDietSourceToDb(TForeignDietSource AValue);
TForeignDietSource ForeignDietSourceFromDb(int ACode); // every code but 2 is the catalog
QString ForeignDietSourceCaption(TForeignDietSource AValue);

struct TForeignDietRate {
    qint32 Id = 0;
    QString CountryCode;
    QString CountryName;
    QString Currency;
    ::Currency Diet;
    ::Currency LodgingLimit;
    TDateTime ValidFrom = 0;
    TForeignDietSource Source = fdsCatalog;
    QString LegalBasis;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;

    static TForeignDietRate Make(const QString& ACountryCode, const QString& ACountryName, const QString& ACurrency, ::Currency ADiet,
                                 ::Currency ALodgingLimit, TDateTime AValidFrom, const QString& ALegalBasis);
    TForeignDietRate Normalized() const;
    QString Caption() const;
    // The first fault of the normalised copy; empty when acceptable.
    QString Validate() const;
};
using TForeignDietRates = std::vector<TForeignDietRate>;

inline constexpr int ForeignDietCodeMaxLength = 10;
inline constexpr int ForeignDietNameMaxLength = 100;
inline constexpr int ForeignDietLegalBasisMaxLength = 100;

struct TForeignDietRateArrayHelper {
    static int Count(const TForeignDietRates& ARates) { return int(ARates.size()); }
    static void Add(TForeignDietRates& ARates, const TForeignDietRate& ARate) { ARates.push_back(ARate); }
    static int IndexOfId(const TForeignDietRates& ARates, qint32 AId);
    // The rate of the country (ignoring case) with the latest start not after the day; the first of equal
    // starts; -1 when none.
    static int IndexFor(const TForeignDietRates& ARates, const QString& ACountryCode, TDateTime ADay);
    static bool TryFind(const TForeignDietRates& ARates, const QString& ACountryCode, TDateTime ADay, TForeignDietRate& ARate);
    // Each country's rate in force on the day, sorted by name.
    static TForeignDietRates ValidOn(const TForeignDietRates& ARates, TDateTime ADay);
};

inline const QString ForeignDietCatalogLegalBasis = QStringLiteral("Dz.U. 2022 poz. 2302");
inline const QString ForeignDietOtherCountries = QStringLiteral("XX");
TDateTime ForeignDietCatalogValidFrom();
TForeignDietRates BuiltInForeignDietRates();
