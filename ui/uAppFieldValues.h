#pragma once
// Values between the editors of a window and its record, the same in every window that keeps days and
// codes: a date editor read as a whole day (0 when empty), a day shown as text, and the item of a code
// list that belongs to a stored code.

#include "platform/rtl/DateTime.h"

#include <QString>

class QComboBox;
class TDateEdit;

// 0 for an empty editor (or none), else its day without a time part.
TDateTime DateEditValue(const TDateEdit* AEdit);
// 0 empties the editor; any other value shows its day.
void SetDateEditValue(TDateEdit* AEdit, TDateTime ADay);
// The day in the program's short date format; empty when its whole-day part is 0.
QString PayrollDateText(TDateTime ADay);
// The first item that begins with the trimmed code and a blank (case matters); -1 for a blank code or none.
int ComboIndexOfCode(const QComboBox* ACombo, const QString& ACode);
