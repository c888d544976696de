#pragma once
// Amounts and dates as the hand computations of the tests write them.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>

namespace bonustest {
inline Currency M(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }
inline TDateTime D(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
} // namespace bonustest
