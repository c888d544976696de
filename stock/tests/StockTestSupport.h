#pragma once
// Short spellings for the tables of the stock tests.

#include "platform/rtl/Currency.h"

#include <QString>

namespace stocktest {
inline Currency C(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }
inline QString S(const char* AText) { return QString::fromUtf8(AText); }
} // namespace stocktest
