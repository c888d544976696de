#pragma once
// What the dialogs of persons, contracts and payer settings share: store errors and the question
// with No as the default answer.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollCalendar.h"

#include <QStringList>
#include <functional>

class TAppCodeForm;

// Runs a write of the store: the message of its ECivilContractError or ECompanyError, empty when it went
// through. Other exceptions pass.
QString ContractStoreError(const std::function<void()>& AWrite);
// The same with the message in the form's status line as an error; True when the write went through.
bool ContractStoreWrite(TAppCodeForm* AForm, const std::function<void()>& AWrite);
// A write of the payroll store the user confirms first (a delete, taking back an approval): a refusal of the
// store (EPayrollError) goes to the status line as an error; True when the write went through.
bool ConfirmedPayrollWrite(TAppCodeForm& AForm, const TContractConfirmFunc& AConfirm, const QString& AQuestion,
                           const std::function<void()>& AWrite);
// The same; after the write the window reloads and reports ADone.
bool ConfirmedPayrollWrite(TAppCodeForm& AForm, const TContractConfirmFunc& AConfirm, const QString& AQuestion,
                           const std::function<void()>& AWrite, const std::function<void()>& AReload, const QString& ADone);
// Asks under ATitle with AButton as the confirming button.
TContractConfirmFunc ContractConfirm(const QString& ATitle, const QString& AButton);

// The texts of an enumeration from its first value to ALast, in order: the items of its fixed list.
template <class TEnum>
QStringList ContractEnumItems(QString (*AText)(TEnum), TEnum ALast)
{
    QStringList items;
    for (int i = 0; i <= static_cast<int>(ALast); ++i)
        items << AText(static_cast<TEnum>(i));
    return items;
}
