#pragma once
// The statutory indicators the program knows (rates and limits of Polish law with dated values), the
// value record every indicator unit shares, and the helpers without state: code normalisation, the key
// of a value, display by unit, validation and the pick of the value valid on a day.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QString>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EIndicatorError, Exception);

enum class TIndicatorGroup {
    igMileageRates,
    igMileageLimits,
    igDomesticAllowances,
    igZusRates,
    igZusBases,
    igStatutoryInterest,
    igTaxArrearsInterest,
    igIncomeTaxRates,
    igDeductibleCosts,
    igVatThresholds,
    igMinimumWage,
    igAverageWage
};
inline constexpr int IndicatorGroupCount = 12;

enum class TIndicatorUnit { iuAmount, iuPercent, iuRatePerKm, iuKilometers };
enum class TIndicatorSource { isCatalog, isManual };

struct TIndicatorDefinition {
    QString Code;
    TIndicatorGroup Group = TIndicatorGroup::igMileageRates;
    QString Name;
    TIndicatorUnit UnitKind = TIndicatorUnit::iuAmount;
    QString LegalBasis;
    bool Optional = false;
};
using TIndicatorDefinitions = std::vector<TIndicatorDefinition>;

struct TIndicatorValue {
    qint32 Id = 0;
    QString Code;
    TDateTime ValidFrom = 0;
    Currency Value;
    TIndicatorSource Source = TIndicatorSource::isCatalog;
    QString LegalAct;
    QString EnteredBy;
    TDateTime EnteredAt = 0;

    TIndicatorValue Normalized() const;
    QString ValueText() const;
    QString Caption() const;
    bool Validate(QString& AError) const;
};
using TIndicatorValues = std::vector<TIndicatorValue>;

inline constexpr int IndicatorLegalActMaxLength = 200;
inline constexpr int IndicatorUserMaxLength = 100;

// Decimal comma and a plain space between thousands, whatever the machine's settings.
const TFormatSettings& IndicatorFormatSettings();

TIndicatorDefinitions IndicatorDefinitions();
TIndicatorDefinitions IndicatorDefinitionsOfGroup(TIndicatorGroup AGroup);
bool FindIndicatorDefinition(const QString& ACode, TIndicatorDefinition& ADefinition);
// "Brak wartości wskaźnika „name” na dzień day - …" with the catalog's name (the code when it has none): what a
// module says when a statutory value it needs is missing, never taking it as 0.
QString MissingIndicatorMessage(const QString& ACode, TDateTime ADay);
int IndexOfIndicatorDefinition(const TIndicatorDefinitions& ADefinitions, const QString& ACode);
QString NormalizeIndicatorCode(const QString& ACode);
QString IndicatorGroupCaption(TIndicatorGroup AGroup);
QString IndicatorGroupLegalBasis(TIndicatorGroup AGroup);
QString IndicatorGroupRequirements(TIndicatorGroup AGroup);

QString IndicatorUnitSymbol(TIndicatorUnit AUnit);
QString FormatIndicatorAmount(TIndicatorUnit AUnit, Currency AAmount);
Currency IndicatorUnitMaxValue(TIndicatorUnit AUnit);
int IndicatorSourceToDb(TIndicatorSource ASource);
TIndicatorSource IndicatorSourceFromDb(int ACode); // EIndicatorError outside 1 and 2
QString IndicatorSourceText(TIndicatorSource ASource);

TDateTime IndicatorMinValidFrom();
TDateTime IndicatorMaxValidFrom();
QString IndicatorValueKey(const QString& ACode, TDateTime ADate);
bool FindValidIndicatorValue(const TIndicatorValues& AValues, const QString& ACode, TDateTime ADay, TIndicatorValue& AValue);
