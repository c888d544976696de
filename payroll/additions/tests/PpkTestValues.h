#pragma once
// Dates, amounts and texts as the PPK tests write them.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>

namespace ppktest {
inline TDateTime D(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
inline Currency C(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }
inline QString U(const char* AText) { return QString::fromUtf8(AText); }
} // namespace ppktest
