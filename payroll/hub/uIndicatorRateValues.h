#pragma once
// What both statutory-rate providers share: the indicator codes of the social insurance and the minimum
// wage, and the look-up of a code on a day, required (a missing value raises the module's error naming the
// indicator and the day) or optional (a missing value is 0).

#include "db/uAppDateText.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "refdata/indicators/uIndicatorCatalog.h"
#include "refdata/indicators/uIndicatorService.h"

#include <QString>
#include <QStringList>
#include <functional>

using TIndicatorServiceFunc = std::function<TIndicatorService*()>;

// ZUS_EMERYTALNA_PLATNIK … ZUS_LIMIT_ROCZNY, in the order the rates read them.
QStringList InsuranceRateCodes();

template <class TModuleError>
Currency RequiredIndicatorValue(TIndicatorService& AService, const QString& ACode, TDateTime ADay)
{
    try {
        return AService.GetValue(ACode, ADay);
    } catch (const EIndicatorError&) {
        throw TModuleError(MissingIndicatorMessage(ACode, ADay));
    }
}

Currency OptionalIndicatorValue(TIndicatorService& AService, const QString& ACode, TDateTime ADay);
