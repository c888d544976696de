#pragma once
// Helpers of the teachers' tests.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>

inline QString U(const char* AText)
{
    return QString::fromUtf8(AText);
}

// "17.5" as hours or money.
inline Currency H(const char* AValue)
{
    return Currency::FromString(QString::fromLatin1(AValue));
}

inline TDateTime Day(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}
