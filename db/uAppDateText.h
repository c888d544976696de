#pragma once
// Display texts of dates, date-times and month-year pairs; an unset (zero) date gives an empty text.
// The forms without settings use the program's format settings (main thread).

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QString>

QString DateToText(TDateTime ADate, const TFormatSettings& ASettings);
QString DateToText(TDateTime ADate);
QString DateTimeToText(TDateTime ADateTime, const TFormatSettings& ASettings);
QString DateTimeToText(TDateTime ADateTime);
// The short date format without its day part ("dd.mm.yyyy" gives "mm.yyyy"); "mm/yyyy" when that
// leaves no month or no year.
QString MonthYearFormat(const TFormatSettings& ASettings);
QString MonthYearFormat();
QString MonthYearToText(int AYear, int AMonth, const TFormatSettings& ASettings);
QString MonthYearToText(int AYear, int AMonth);
