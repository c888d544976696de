#pragma once
// What the dialogs of persons, contracts and payer settings share: store errors and the question
// with No as the default answer; the payroll windows' edit of a focused row and their confirmed writes.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollTypes.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"

#include <QStringList>
#include <QTabWidget>
#include <functional>

// Runs a write of the store: the message of its ECivilContractError or ECompanyError, empty when it went
// through. Other exceptions pass.
QString ContractStoreError(const std::function<void()>& AWrite);
// The same with the message in the form's status line as an error; True when the write went through.
bool ContractStoreWrite(TAppCodeForm* AForm, const std::function<void()>& AWrite);
// Edits a copy of the focused row (APickText in the status line without one); the list is reloaded on that row whether it was saved or not.
template <class TList, class TEditor>
bool EditFocusedPayrollRow(TAppCodeForm& AForm, const TList& AItems, int AIndex, const QString& APickText, const TEditor& AEditor,
                           const std::function<void(int ASelectId)>& AReload)
{
    if (AIndex < 0) {
        AForm.SetStatus(APickText, true);
        return false;
    }
    typename TList::value_type row = AItems[AIndex];
    const int id = row.Id;
    const bool saved = AEditor && AEditor(row);
    AReload(id);
    return saved;
}

// A write of the payroll store the user confirms first (a delete, taking back an approval): a refusal of the
// store (a TError or one of TMore) goes to the status line as an error; True when the write went through.
template <class TError = EPayrollError, class... TMore>
bool ConfirmedPayrollWrite(TAppCodeForm& AForm, const TContractConfirmFunc& AConfirm, const QString& AQuestion,
                           const std::function<void()>& AWrite)
{
    if (!AConfirm || !AConfirm(AQuestion))
        return false;
    return CatchToStatus<TError, TMore...>(AForm, AWrite);
}
// The same; after the write the window reloads and reports ADone.
template <class TError = EPayrollError, class... TMore>
bool ConfirmedPayrollWrite(TAppCodeForm& AForm, const TContractConfirmFunc& AConfirm, const QString& AQuestion,
                           const std::function<void()>& AWrite, const std::function<void()>& AReload, const QString& ADone)
{
    if (!ConfirmedPayrollWrite<TError, TMore...>(AForm, AConfirm, AQuestion, AWrite))
        return false;
    AReload();
    AForm.SetStatus(ADone);
    return true;
}
// True when ACheck passed; else its message goes to the status line and ATabs shows ATabOf(field at fault).
template <class TTabOf>
bool ValidOnTab(TAppCodeForm& AForm, const TContractValidationResult& ACheck, QTabWidget* ATabs, TTabOf ATabOf)
{
    if (!ValidToStatus(AForm, ACheck)) {
        ATabs->setCurrentIndex(ATabOf(ACheck.Field));
        return false;
    }
    return true;
}

// Shows AForm; ARecord gets AInDialog (the dialog's record at its close) on OK and also when the dialog stored a
// new record (the id changed), so a record stored and then cancelled still reaches the caller.
template <class TRecord>
bool ExecuteKeepingStored(TAppCodeForm& AForm, const TRecord& AInDialog, TRecord& ARecord)
{
    const bool ok = AForm.exec() == mrOk;
    if (ok || AInDialog.Id != ARecord.Id)
        ARecord = AInDialog;
    return ok;
}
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
