/*
 * Words the entries of a person list and finds the place of a record's own person, asking the
 * repository only when the list it was given lacks that person.
 */
#include "payroll/contracts/uContractPersonChoice.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "platform/rtl/Format.h"

QString ContractPersonChoiceText(const TContractPerson& APerson)
{
    return APerson.Pesel.isEmpty() ? APerson.LastFirstName() : Format(QStringLiteral("%s (PESEL %s)"), APerson.LastFirstName(), APerson.Pesel);
}

// AEmployees is a copy, so the append does not touch the caller's list.
TContractPersons ContractPersonChoices(TContractPersons AEmployees, TCivilContractRepository& APersons, qint32 APersonId, int& AIndex)
{
    AIndex = -1;
    for (int i = 0; i < AEmployees.size(); ++i)
        if (AEmployees[i].Id == APersonId)
            AIndex = i;
    TContractPerson person;
    if (AIndex < 0 && APersonId != 0 && APersons.FindPerson(APersonId, person)) {
        AEmployees.append(person);
        AIndex = static_cast<int>(AEmployees.size()) - 1;
    }
    return AEmployees;
}
