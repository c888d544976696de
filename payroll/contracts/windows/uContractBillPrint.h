#pragma once
// The printed bill of a civil contract: the bill's and the contract's data, the way from gross to net and
// the contractor's statement with the two signature lines.

#include "payroll/contracts/windows/uContractBillForm.h"
#include "ui/print/uPrintDocument.h"

class TContractBillPrint {
public:
    // Builds the bill's document and shows its preview; holds the repository without owning it.
    static TContractBillPrintProc PrintProc(TCivilContractRepository* ARepository);
    // The stored bill of ABill's id when there is one, else ABill as it is. ECivilContractError when its
    // contract, person or company is missing.
    static TPrintDocument Document(TCivilContractRepository* ARepository, const TContractBill& ABill);
};
