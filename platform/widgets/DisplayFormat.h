#pragma once
// Display formats of grid cells, footers and number editors in the notation the windows use
// (",0.00", ",0.####", ",0.;-,0.", "dd.mm.yyyy"), through the runtime library's formatting with the
// program's (Polish) settings.

#include "platform/rtl/Currency.h"

#include <QDateTime>
#include <QString>

namespace DisplayFormat {

QString FormatNumber(const QString& APattern, double AValue);
QString FormatCurrency(const QString& APattern, Currency AValue);
QString FormatDateTime(const QString& APattern, const QDateTime& AValue);
// Decimals a number pattern shows at most (",0.00" gives 2); -1 for an empty pattern.
int PatternDecimals(const QString& APattern);

} // namespace DisplayFormat
