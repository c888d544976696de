/*
 * Converts between editor contents and stored values, with 0 standing for no day and -1 for no
 * matching item, so empty input needs no special handling by callers.
 */
#include "ui/uAppFieldValues.h"

#include "db/uAppDateText.h"
#include "platform/widgets/DateEdit.h"

#include <QComboBox>
#include <cmath>

TDateTime DateEditValue(const TDateEdit* AEdit)
{
    if (!AEdit || AEdit->IsEmpty() || !AEdit->Date().isValid())
        return 0;
    return std::trunc(DateTimeFromQDate(AEdit->Date()));
}

void SetDateEditValue(TDateEdit* AEdit, TDateTime ADay)
{
    if (!AEdit)
        return;
    AEdit->SetDate(ADay == 0 ? QDate() : ToQDate(ADay));
}

QString PayrollDateText(TDateTime ADay)
{
    return std::trunc(ADay) == 0 ? QString() : DateToText(ADay);
}

int ComboIndexOfCode(const QComboBox* ACombo, const QString& ACode)
{
    const QString code = ACode.trimmed();
    if (!ACombo || code.isEmpty())
        return -1;
    // The blank keeps a short code from matching a longer one: 12 finds "12 Abc" but not "120
    // Abc".
    const QString prefix = code + u' ';
    for (int i = 0; i < ACombo->count(); ++i)
        if (ACombo->itemText(i).startsWith(prefix, Qt::CaseSensitive))
            return i;
    return -1;
}
