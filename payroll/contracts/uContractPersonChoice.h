#pragma once
// The person drop-down of a record dialog: the company's employees, and the record's own person kept in
// the list when it is no longer among them (its contracts were deleted since the record was made).

#include "payroll/model/uCivilContract.h"

#include <QString>

class TCivilContractRepository;

// "Nowak Anna (PESEL 85031512345)", or the name alone without a PESEL.
QString ContractPersonChoiceText(const TContractPerson& APerson);
// AEmployees, with the person APersonId appended when it is not among them and the register has it;
// AIndex gets that person's place, -1 for 0 or a person found nowhere.
TContractPersons ContractPersonChoices(TContractPersons AEmployees, TCivilContractRepository& APersons, qint32 APersonId, int& AIndex);
