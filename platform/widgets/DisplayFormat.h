#pragma once
// Display formats of grid cells, footers and number editors in the notation the windows use
// (",0.00", ",0.####", ",0.;-,0.", "dd.mm.yyyy"): sections positive;negative;zero, "0" and "#" digits,
// "," for thousands separators, "." for the decimal point, quoted literals. Polish separators.

#include "platform/rtl/Currency.h"

#include <QDateTime>
#include <QString>

namespace DisplayFormat {

inline constexpr QChar DecimalSeparator = QLatin1Char(',');
inline constexpr QChar ThousandSeparator = QChar(0x00A0);

QString FormatNumber(const QString& APattern, double AValue);
QString FormatCurrency(const QString& APattern, Currency AValue);
// Date and time patterns: yyyy, yy, mmmm (Polish month name), mm, m, dd, d, hh, nn, ss; other text literal.
QString FormatDateTime(const QString& APattern, const QDateTime& AValue);
// Decimals a number pattern shows at most (",0.00" gives 2); -1 for an empty pattern.
int PatternDecimals(const QString& APattern);

} // namespace DisplayFormat
