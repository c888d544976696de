#include "ledger/links/uKrContractBillSource.h"

TDateTime TKrContractBillSource::DueMonthOf(const TContractBill& ABill)
{
    return ABill.PeriodTo != 0 ? DateOf(ABill.PeriodTo) : DateOf(ABill.PaymentDate);
}
