/*
 * Passes patterns on to the runtime library's formatting, choosing what an empty pattern means for
 * numbers and currency, and counts a pattern's decimals by itself.
 */
#include "platform/widgets/DisplayFormat.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

namespace DisplayFormat {

QString FormatNumber(const QString& APattern, double AValue)
{
    return APattern.isEmpty() ? FloatToStr(AValue) : FormatFloat(APattern, AValue);
}

QString FormatCurrency(const QString& APattern, Currency AValue)
{
    return FormatCurr(APattern.isEmpty() ? QStringLiteral(",0.00") : APattern, AValue);
}

QString FormatDateTime(const QString& APattern, const QDateTime& AValue)
{
    // The leading :: reaches the library function, which this one of the same name hides.
    return ::FormatDateTime(APattern, DateTimeFromQDateTime(AValue));
}

// Scans up to the first ";" outside quotes, so ",0.;-,0.00" gives 0. A quote ends only at the same
// character, and points, digits and semicolons inside it do not count: "0.0# '.00'" gives 2.
int PatternDecimals(const QString& APattern)
{
    if (APattern.isEmpty())
        return -1;
    // Digits after the point of the first section, quoted text skipped.
    int decimals = 0;
    bool afterPoint = false;
    QChar quote;
    for (QChar ch : APattern) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\''))
            quote = ch;
        else if (ch == QLatin1Char(';'))
            break;
        else if (ch == QLatin1Char('.'))
            afterPoint = true;
        else if (afterPoint && (ch == QLatin1Char('0') || ch == QLatin1Char('#')))
            ++decimals;
    }
    return decimals;
}

} // namespace DisplayFormat
