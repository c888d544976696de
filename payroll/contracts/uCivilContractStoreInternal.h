#pragma once
// What the parts of the civil-contract store share and nobody else uses.

#include "db/uDbColumnMap.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollCalendar.h"
#include "users/uUsers.h"

#include <QString>
#include <initializer_list>

class TDbQuery;

struct TCcRight {
    const QString& Function;
    TUserPermissions Rights;
};
// The one check before a write: raises ECivilContractError with the message of the edit right unless the
// session user holds, now, one of the rights of one of the functions.
void CcRequireAnyRight(std::initializer_list<TCcRight> ARights);

// The proposal of a running number APrefix n ASuffix: one more than the largest n of the numbers AQuery
// lists (first column) in that form, compared case-sensitively; a number between them that is no integer
// counts as 0.
QString CcNextRunningNumber(TDbQuery& AQuery, const QString& APrefix, const QString& ASuffix);


// The columns the saves write and the readers read back: a person's (its registered address apart, under
// the zameldowanie_ columns), a statement's, a contract's besides id_firma, and a bill's typed inputs and
// its calculated columns, always written together in this order.
const TDbColumnMap<TContractPerson>& CcPersonMap();
const TDbColumnMap<TPersonAddress>& CcRegisteredAddressMap();
const TDbColumnMap<TPersonStatement>& CcStatementMap();
const TDbColumnMap<TCivilContract>& CcContractMap();
const TDbColumnMap<TContractBill>& CcBillInputMap();
const TDbColumnMap<TContractBill>& CcBillCalculationMap();
