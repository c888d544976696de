/*
 * Fills the lists of years, months, draft payrolls and employees for the additions windows and
 * reads the choices back. A draft payroll combo starts with an item that stands for no payroll, so
 * its items run one ahead of the returned payrolls; the list from FillDraftPayrollCombo has to be
 * kept and passed to DraftPayrollComboId unchanged. Amounts pass between number fields and
 * Currency through a double.
 */
#include "payroll/additions/windows/uAdditionsWindowLists.h"

#include "payroll/model/uPayroll.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppGrid.h"

#include <QComboBox>

#include <cmath>

// Runs from the year after the given day down to 2020: a day in 2026 gives 2027 to 2020.
QStringList YearItems(TDateTime ADay)
{
    QStringList items;
    for (int y = YearOfDay(ADay) + 1; y >= 2020; --y)
        items << QString::number(y);
    return items;
}

QStringList MonthItems() { return PayrollMonthNames(); }

// A year outside the list is added at its end, so an old record still shows its own year.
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

// Months count from 1; 0 means that nothing is chosen.
int ComboMonth(const QComboBox* ACombo) { return ACombo->currentIndex() >= 0 ? ACombo->currentIndex() + 1 : 0; }

Currency CurrencyEditValue(const TNumberEdit* AEdit)
{
    const QVariant v = AEdit->Value();
    // Rounds to four decimals before the conversion, which removes the noise of the double. An
    // empty field counts as zero.
    return v.isNull() ? Currency() : Currency::FromDouble(std::round(v.toDouble() * 10000.0) / 10000.0);
}

void SetCurrencyEditValue(TNumberEdit* AEdit, Currency AValue) { AEdit->SetValue(AValue.ToDouble()); }

TPayrolls FillDraftPayrollCombo(QComboBox* ACombo, TPayrollRepository& ARepository, qint32 ACompanyId, int AYear, int AMonth,
                                qint32 ASelectedId, const QString& AFirstItem, const QString& AItemFormat)
{
    TPayrolls payrolls;
    QStringList items{AFirstItem};
    for (const TPayroll& p : ARepository.GetPayrolls(ACompanyId, 0, 0)) {
        if (p.Year != AYear || p.Month != AMonth || p.Status != TPayrollStatus::prsDraft)
            continue;
        payrolls.append(p);
        items << Format(AItemFormat, p.Number, DateToText(p.PaymentDate));
    }
    // Refilling would otherwise signal changes of selection while the list is half built.
    const QSignalBlocker block(ACombo);
    ACombo->clear();
    ACombo->addItems(items);
    // A payroll that is not found gives -1, which plus one selects the first item.
    ACombo->setCurrentIndex(TPayrollArrayHelper::IndexOf(payrolls, ASelectedId) + 1);
    return payrolls;
}

// Keeps the order of GetEmployees. AKeepId lets a person without a contract stay in the list; 0
// keeps nobody extra.
TContractPersons ContractEmployees(TPayrollRepository& ARepository, qint32 ACompanyId, qint32 AKeepId, const QSet<qint32>& AAlsoIds)
{
    QSet<qint32> ids = AAlsoIds;
    for (const TEmploymentContract& c : ARepository.GetContracts(ACompanyId, 0))
        ids.insert(c.PersonId);
    TContractPersons persons;
    for (const TContractPerson& p : ARepository.GetEmployees(ACompanyId, true))
        if (ids.contains(p.Id) || (AKeepId != 0 && p.Id == AKeepId))
            persons.append(p);
    return persons;
}

qint32 DraftPayrollComboId(const QComboBox* ACombo, const TPayrolls& APayrolls)
{
    const int index = ACombo->currentIndex();
    return index >= 1 && index <= APayrolls.size() ? APayrolls[index - 1].Id : 0;
}


void OnEditorsChanged(QObject* AReceiver, std::initializer_list<TDateEdit*> ADays, std::initializer_list<TNumberEdit*> AAmounts,
                      const std::function<void()>& AChanged)
{
    for (TDateEdit* e : ADays)
        QObject::connect(e, &TDateEdit::DateChanged, AReceiver, AChanged);
    for (TNumberEdit* e : AAmounts)
        QObject::connect(e, &TNumberEdit::ValueChanged, AReceiver, AChanged);
}
