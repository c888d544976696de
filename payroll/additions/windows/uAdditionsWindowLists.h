#pragma once
// The year and month lists of the payroll additions windows, the combo of a pay month's draft lists and the
// reading of their number editors, kept once for every window and dialog of the library.

#include "db/uCompany.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "ui/uAppBodyTabs.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppGridRecords.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <initializer_list>

class TPayrollRepository;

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
void SetCurrencyEditValue(TNumberEdit* AEdit, Currency AValue);
// The company's draft lists of the pay month, in the store's order, as the combo's items after AFirstItem, each
// AItemFormat of its number and payment day; the list of ASelectedId chosen, else the first item.
TPayrolls FillDraftPayrollCombo(QComboBox* ACombo, TPayrollRepository& ARepository, qint32 ACompanyId, int AYear, int AMonth,
                                qint32 ASelectedId,
                                const QString& AFirstItem = QStringLiteral("pierwsza lista płac za miesiąc z pracownikiem"),
                                const QString& AItemFormat = QStringLiteral("%s (wypłata %s)"));
// The id of the list chosen in such a combo; 0 for the first item.
qint32 DraftPayrollComboId(const QComboBox* ACombo, const TPayrolls& APayrolls);

// The company's persons (with inactive ones) who have an employment contract or are among AAlsoIds, and the
// person of AKeepId when not 0, so that a record's own person stays selectable; in the register's order.
TContractPersons ContractEmployees(TPayrollRepository& ARepository, qint32 ACompanyId, qint32 AKeepId,
                                   const QSet<qint32>& AAlsoIds = {});

// AChanged runs, in AReceiver's life, whenever one of the day or amount editors changes.
void OnEditorsChanged(QObject* AReceiver, std::initializer_list<TDateEdit*> ADays, std::initializer_list<TNumberEdit*> AAmounts,
                      const std::function<void()>& AChanged);

// Runs a write; a refusal of the store (payroll or company) goes to the form's status line as an error.
template <typename TWrite>
bool ShowStoreRefusal(TAppCodeForm* AForm, TWrite AWrite)
{
    return CatchToStatus<EPayrollError, ECompanyError>(*AForm, [&] { AWrite(); });
}

// False with the check's message on the form's status line as an error when the record is not valid.
inline bool ShowValidation(TAppCodeForm* AForm, const TPayrollValidationResult& ACheck)
{
    if (!ACheck.Valid)
        AForm->SetStatus(ACheck.Message, true);
    return ACheck.Valid;
}

// Validates the record, stores it and only then hands back what the store gave; the first refusal goes to
// the status line and the dialog keeps its input.
template <typename T, typename TValidate, typename TStore>
bool SaveValidated(TAppCodeForm* AForm, T ARecord, T& AStored, TValidate AValidate, TStore AStore)
{
    return StoreValidated<EPayrollError, ECompanyError>(*AForm, ARecord, AStored, AValidate(ARecord), AStore);
}

// Edits a copy of the record focused in a list; with none focused the status asks to pick one. AEdit opens the
// editor and says whether the record was saved; AEdited then reloads and reports.
template <typename TList, typename TEdit, typename TEdited>
bool EditFocusedRecord(TAppCodeForm* AForm, const TList& ARecords, int AIndex, const QString& APickText, TEdit AEdit, TEdited AEdited)
{
    if (AIndex < 0) {
        AForm->SetStatus(APickText, true);
        return false;
    }
    typename TList::value_type record = ARecords[AIndex];
    if (!AEdit(record))
        return false;
    AEdited(record);
    return true;
}

// Deletes the record focused in a list once the user confirms AQuestion's text; a refusal of the store goes to
// the status line. ADeleted then reloads and reports.
template <typename TList, typename TConfirm, typename TQuestion, typename TDelete, typename TDeleted>
bool DeleteFocusedRecord(TAppCodeForm* AForm, bool ACanDelete, const TList& ARecords, int AIndex, const TConfirm& AConfirm,
                         TQuestion AQuestion, TDelete ADelete, TDeleted ADeleted)
{
    if (!ACanDelete || AIndex < 0)
        return false;
    const typename TList::value_type record = ARecords[AIndex];
    if (!AConfirm(AQuestion(record)))
        return false;
    if (!ShowStoreRefusal(AForm, [&] { ADelete(record); }))
        return false;
    ADeleted();
    return true;
}
