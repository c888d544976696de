#include "payroll/additions/windows/uAdditionsWindowLists.h"

#include "payroll/model/uPayroll.h"
#include "platform/widgets/NumberEdit.h"

#include <QComboBox>

#include <cmath>

QStringList YearItems(TDateTime ADay)
{
    QStringList items;
    for (int y = YearOfDay(ADay) + 1; y >= 2020; --y)
        items << QString::number(y);
    return items;
}

QStringList MonthItems() { return PayrollMonthNames(); }

void SelectComboYear(QComboBox* ACombo, int AYear)
{
    const QString text = QString::number(AYear);
    int index = ACombo->findText(text);
    if (index < 0) {
        ACombo->addItem(text);
        index = ACombo->count() - 1;
    }
    ACombo->setCurrentIndex(index);
}

int ComboYear(const QComboBox* ACombo, int AOtherwise)
{
    bool ok = false;
    const int year = ACombo->currentText().trimmed().toInt(&ok);
    return ok ? year : AOtherwise;
}

int ComboMonth(const QComboBox* ACombo) { return ACombo->currentIndex() >= 0 ? ACombo->currentIndex() + 1 : 0; }

Currency CurrencyEditValue(const TNumberEdit* AEdit)
{
    const QVariant v = AEdit->Value();
    return v.isNull() ? Currency() : Currency::FromDouble(std::round(v.toDouble() * 10000.0) / 10000.0);
}

void SetCurrencyEditValue(TNumberEdit* AEdit, Currency AValue) { AEdit->SetValue(AValue.ToDouble()); }

int YearOfDay(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return y;
}

int MonthOfDay(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return m;
}
