#pragma once
// What the dialogs of persons, contracts and payer settings share: the entry footer and the question
// with No as the default answer.

#include "payroll/model/uCivilContract.h"

#include <functional>

class TAppCodeForm;

// "Zapisz" (the default button, closing with OK when ASave succeeds) and "Anuluj"; read-only: only "Zamknij".
void AddContractEntryFooter(TAppCodeForm* AForm, bool ACanEdit, std::function<bool()> ASave);
// Asks under ATitle with AButton as the confirming button.
TContractConfirmFunc ContractConfirm(const QString& ATitle, const QString& AButton);
