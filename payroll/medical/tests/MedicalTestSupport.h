/*
 * Turns UTF-8 literals into QString and builds dates, in 2025 by default, and times of day for the
 * tests.
 */
#pragma once
// Helpers of the medical duty tests.

#include "platform/rtl/DateTime.h"

#include <QString>

inline QString U(const char* AText)
{
    return QString::fromUtf8(AText);
}

inline TDateTime Day(int AMonth, int ADay, int AYear = 2025)
{
    return EncodeDate(AYear, AMonth, ADay);
}

inline TDateTime At(TDateTime ADay, int AHour, int AMinute = 0)
{
    return ADay + (AHour * 60 + AMinute) / 1440.0;
}
