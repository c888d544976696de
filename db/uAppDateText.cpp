/*
 * Builds display texts by choosing a pattern from the format settings and handing it to
 * FormatDateTime. A month with its year has no pattern of its own, so one is derived by cutting
 * the day out of the short date format and applied to the first day of that month. The overloads
 * without settings delegate to the full forms with DefaultFormatSettings().
 */
#include "db/uAppDateText.h"

#include <cmath>

namespace {

bool IsDatePartLetter(QChar c)
{
    if (c.unicode() >= 128)
        return false;
    const QChar u = c.toUpper();
    return u == u'D' || u == u'M' || u == u'Y';
}

QChar AsciiUpper(QChar c)
{
    return c.unicode() < 128 ? c.toUpper() : c;
}

} // namespace

QString DateToText(TDateTime ADate, const TFormatSettings& ASettings)
{
    // The whole-day part decides, so a bare time such as 0.75 also counts as no date;
    // DateTimeToText tests the exact value and would still format it.
    if (std::trunc(ADate) == 0)
        return {};
    return FormatDateTime(ASettings.ShortDateFormat, ADate, ASettings);
}

QString DateToText(TDateTime ADate)
{
    return DateToText(ADate, DefaultFormatSettings());
}

QString DateTimeToText(TDateTime ADateTime, const TFormatSettings& ASettings)
{
    if (ADateTime == 0)
        return {};
    return FormatDateTime(ASettings.ShortDateFormat + u' ' + ASettings.ShortTimeFormat, ADateTime, ASettings);
}

QString DateTimeToText(TDateTime ADateTime)
{
    return DateTimeToText(ADateTime, DefaultFormatSettings());
}

QString MonthYearFormat(const TFormatSettings& ASettings)
{
    const QString f = ASettings.ShortDateFormat;
    QStringList tokens;
    // Splits the format into runs of one repeated letter and runs of separators: "dd.mm.yyyy"
    // becomes "dd", ".", "mm", ".", "yyyy".
    for (qsizetype i = 0; i < f.size();) {
        qsizetype j = i + 1;
        if (IsDatePartLetter(f[i])) {
            while (j < f.size() && AsciiUpper(f[j]) == AsciiUpper(f[i]))
                ++j;
        } else {
            while (j < f.size() && !IsDatePartLetter(f[j]))
                ++j;
        }
        tokens.append(f.mid(i, j - i));
        i = j;
    }
    qsizetype day = -1;
    for (qsizetype k = tokens.size() - 1; k >= 0; --k)
        if (AsciiUpper(tokens[k][0]) == u'D') {
            day = k;
            break;
        }
    if (day >= 0) {
        // One separator leaves with the day, the following one if there is one, else the preceding
        // one: "yyyy-mm-dd" gives "yyyy-mm". Removing the preceding token shifts the day's index
        // down by one.
        if (day + 1 < tokens.size() && !IsDatePartLetter(tokens[day + 1][0])) {
            tokens.removeAt(day + 1);
        } else if (day > 0 && !IsDatePartLetter(tokens[day - 1][0])) {
            tokens.removeAt(day - 1);
            --day;
        }
        tokens.removeAt(day);
    }
    const QString joined = tokens.join(QString());
    const QString upper = joined.toUpper();
    if (!upper.contains(u'M') || !upper.contains(u'Y'))
        return QStringLiteral("mm/yyyy");
    return joined;
}

QString MonthYearFormat()
{
    return MonthYearFormat(DefaultFormatSettings());
}

QString MonthYearToText(int AYear, int AMonth, const TFormatSettings& ASettings)
{
    if (AYear < 1 || AMonth < 1 || AMonth > 12)
        return {};
    return FormatDateTime(MonthYearFormat(ASettings), EncodeDate(AYear, AMonth, 1), ASettings);
}

QString MonthYearToText(int AYear, int AMonth)
{
    return MonthYearToText(AYear, AMonth, DefaultFormatSettings());
}
