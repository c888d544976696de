/*
 * Builds the rate timeline from two sources that meet at the indicator catalogue's start day:
 * derived history before it, indicator values from that day on. The values come from the indicator
 * service when one is given, otherwise from the built-in list. The code list decides which
 * indicators are let in on both paths.
 */
#include "finance/settlements/uArrearsInterestRates.h"

#include "finance/settlements/uArrearsInterestHistory.h"
#include "refdata/indicators/uIndicatorFile.h"
#include "refdata/indicators/uIndicatorService.h"

#include <cmath>

QStringList ArrearsRateCodes()
{
    return {QStringLiteral("ODSETKI_ZA_OPOZNIENIE"),        QStringLiteral("ODSETKI_HANDLOWE"),
            QStringLiteral("ODSETKI_HANDLOWE_LECZNICZE"),   QStringLiteral("ODSETKI_USTAWOWE"),
            QStringLiteral("ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE"), QStringLiteral("ODSETKI_PODATKOWE"),
            QStringLiteral("ODSETKI_PODATKOWE_OBNIZONE"),   QStringLiteral("ODSETKI_PODATKOWE_PODWYZSZONE"),
            QStringLiteral("ODSETKI_PODATKOWE_PROG"),       QStringLiteral("MINIMALNE_WYNAGRODZENIE")};
}

bool IsArrearsRateCode(const QString& ACode)
{
    // Surrounding spaces and letter case are ignored in the match.
    const QString code = ACode.trimmed();
    for (const QString& c : ArrearsRateCodes())
        if (c.compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void AddArrearsIndicatorValues(TArrearsRateTimeline& ATimeline, const TIndicatorValues& AValues, TDateTime AFrom)
{
    // Both sides are cut to whole days, so a value starting at any hour of the first day is
    // included.
    const TDateTime from = std::floor(AFrom);
    for (const TIndicatorValue& v : AValues)
        if (std::floor(v.ValidFrom) >= from && IsArrearsRateCode(v.Code))
            ATimeline.Add(v.Code, v.ValidFrom, v.Value);
}

TArrearsRateTimeline BuiltInArrearsRateTimeline()
{
    TArrearsRateTimeline timeline;
    // The history stops before this day and the catalogue values begin on it, so the two do not
    // overlap.
    AddArrearsRateHistory(timeline, IndicatorCatalogStart());
    AddArrearsIndicatorValues(timeline, BuiltInIndicatorValues(), IndicatorCatalogStart());
    return timeline;
}

TArrearsRateTimeline BuildArrearsRateTimeline(TIndicatorService* AIndicators)
{
    if (!AIndicators)
        return BuiltInArrearsRateTimeline();
    const TDateTime start = IndicatorCatalogStart();
    TArrearsRateTimeline timeline;
    AddArrearsRateHistory(timeline, start);
    for (const QString& code : ArrearsRateCodes()) {
        TIndicatorDefinition definition;
        // A code without a definition keeps just its history entries.
        if (!FindIndicatorDefinition(code, definition))
            continue;
        // The start day is queried even if no value begins on it. Later start days are added once
        // each, however many values share them.
        QList<TDateTime> days{start};
        for (const TIndicatorValue& v : AIndicators->GetGroupValues(definition.Group)) {
            const TDateTime day = std::floor(v.ValidFrom);
            if (v.Code.compare(code, Qt::CaseInsensitive) == 0 && day > start && !days.contains(day))
                days.append(day);
        }
        for (TDateTime day : days) {
            TIndicatorValue value;
            QString error;
            // The group values supply just the days; the rate itself comes from this query. A day
            // that fails is skipped and its error text dropped.
            if (AIndicators->TryGetValue(code, day, value, error))
                timeline.Add(code, day, value.Value);
        }
    }
    return timeline;
}
