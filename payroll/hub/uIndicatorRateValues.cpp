/*
 * Gives the codes that open the list of statutory rates and a look-up that answers 0 where the
 * service finds no value.
 */
#include "payroll/hub/uIndicatorRateValues.h"

// Callers match these codes to fields by position, so a new order here needs the same change
// there.
QStringList InsuranceRateCodes()
{
    return {QStringLiteral("ZUS_EMERYTALNA_PLATNIK"), QStringLiteral("ZUS_EMERYTALNA_UBEZPIECZONY"), QStringLiteral("ZUS_RENTOWA_PLATNIK"),
            QStringLiteral("ZUS_RENTOWA_UBEZPIECZONY"), QStringLiteral("ZUS_CHOROBOWA"),              QStringLiteral("ZUS_WYPADKOWA"),
            QStringLiteral("ZUS_FP_FS"),                QStringLiteral("ZUS_FGSP"),                   QStringLiteral("ZUS_ZDROWOTNA"),
            QStringLiteral("MINIMALNE_WYNAGRODZENIE"),  QStringLiteral("MINIMALNA_STAWKA_GODZINOWA"), QStringLiteral("ZUS_LIMIT_ROCZNY")};
}

Currency OptionalIndicatorValue(TIndicatorService& AService, const QString& ACode, TDateTime ADay)
{
    TIndicatorValue value;
    QString error;
    // The error text is dropped.
    return AService.TryGetValue(ACode, ADay, value, error) ? value.Value : Currency();
}
