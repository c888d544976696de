#pragma once
// The year and month lists of the payroll additions windows and the reading of their number editors,
// kept once for every window and dialog of the library.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QStringList>

class QComboBox;
class TNumberEdit;

// From the year after the day's year down to 2020, newest first; empty when that next year is before 2020.
QStringList YearItems(TDateTime ADay);
// "styczeń" to "grudzień".
QStringList MonthItems();
// Selects the item of the year, appending it at the end when the list has none.
void SelectComboYear(QComboBox* ACombo, int AYear);
// The combo's text as a year, or AOtherwise when it is no number.
int ComboYear(const QComboBox* ACombo, int AOtherwise);
// The selected month 1-12, 0 when none is selected.
int ComboMonth(const QComboBox* ACombo);
// 0 for an empty editor, else its value to four places.
Currency CurrencyEditValue(const TNumberEdit* AEdit);
int YearOfDay(TDateTime ADay);
int MonthOfDay(TDateTime ADay);
