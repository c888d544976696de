#pragma once
// What the ledger reads of civil-contract bills beside their documents: the month a bill belongs to.

#include "payroll/model/uCivilContract.h"

class TKrContractBillSource {
public:
    // The last day of the bill's period, else its payment day, as a whole day; 0 when both are 0.
    static TDateTime DueMonthOf(const TContractBill& ABill);
};
