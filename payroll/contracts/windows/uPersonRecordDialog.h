#pragma once
// The base of a dialog over one employee's record: the person picker (the company's employees, and the
// record's own person kept when no longer among them), its choice, and the focus on it.

#include "payroll/contracts/uContractPersonChoice.h"
#include "ui/uAppRecordDialog.h"

class TFilterComboBox;

class TPersonRecordDialog : public TAppRecordDialog {
    Q_OBJECT
public:
    using TAppRecordDialog::TAppRecordDialog;

    const TContractPersons& Persons() const { return FPersons; }
    // 0 without a choice.
    qint32 SelectedPersonId() const;

protected:
    QWidget* InitialFocus() override;

    // The picker ("cmbPerson") over AEmployees and APersonId looked up in APersons; AText an item's text.
    void AddPersonCombo(TLayoutGroup* AParent, const QString& ACaption, TContractPersons AEmployees, TCivilContractRepository& APersons,
                        qint32 APersonId, QString (*AText)(const TContractPerson&) = ContractPersonChoiceText);

    TContractPersons FPersons;
    TFilterComboBox* FPerson = nullptr;
};
