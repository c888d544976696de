#pragma once
// Employees and their employment contracts from another program: the rule that takes imported person data
// onto a stored card, and the rewriting of history row numbers into file row numbers. The run itself is
// TPayrollImporter::RunEmployees.

#include "payroll/model/uCivilContract.h"

#include <QList>
#include <QString>

// Each non-empty imported value that differs replaces the card's; an empty one never clears. The registered
// address is taken only when the imported one is not empty. True when anything was replaced.
bool MergePersonData(TContractPerson& APerson, const TContractPerson& AImported);

// "Wiersz N", "wiersza N" and "wierszu N" counted over the person's history rows become the file row numbers
// of ARowNumbers; a number outside them stays.
QString RenumberRowMessage(const QString& AMessage, const QList<int>& ARowNumbers);
