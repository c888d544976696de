/*
 * Fills the person picker and turns its choice back into an id. An item's index is also the index
 * in FPersons, so that list must keep its order once the picker is built.
 */
#include "payroll/contracts/windows/uPersonRecordDialog.h"

#include "platform/widgets/FilterComboBox.h"

void TPersonRecordDialog::AddPersonCombo(TLayoutGroup* AParent, const QString& ACaption, TContractPersons AEmployees,
                                         TCivilContractRepository& APersons, qint32 APersonId, QString (*AText)(const TContractPerson&))
{
    int index = -1;
    FPersons = ContractPersonChoices(std::move(AEmployees), APersons, APersonId, index);
    QStringList items;
    for (const TContractPerson& p : FPersons)
        items << AText(p);
    FPerson = AddSearchCombo(AParent, ACaption, items, 360);
    FPerson->setObjectName(QStringLiteral("cmbPerson"));
    FPerson->setCurrentIndex(index);
}

qint32 TPersonRecordDialog::SelectedPersonId() const
{
    // Before AddPersonCombo there is no picker, which counts as no choice.
    const int index = FPerson ? FPerson->currentIndex() : -1;
    return index >= 0 && index < FPersons.size() ? FPersons[index].Id : 0;
}

QWidget* TPersonRecordDialog::InitialFocus()
{
    return FPerson;
}
