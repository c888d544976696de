#pragma once
// Short spellings for the tables of the stock tests.

#include "stock/uProductModel.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>

namespace stocktest {
inline Currency C(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }
inline QString S(const char* AText) { return QString::fromUtf8(AText); }
inline TDateTime Day(int ADay, int AMonth = 1, int AYear = 2026) { return EncodeDate(AYear, AMonth, ADay); }
// The message the work raised, empty when it raised nothing.
template <typename E = EProductError, typename F>
QString ErrorOf(F AWork)
{
    try {
        AWork();
    } catch (const E& e) {
        return e.Message();
    }
    return {};
}
} // namespace stocktest
