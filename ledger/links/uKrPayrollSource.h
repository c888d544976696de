#pragma once
// What the ledger reads of payroll lists beside their documents: the payroll's working days and deadlines,
// the wages of an item (gross pay less the benefits paid in it) and the payment deadline of a month's wages.

#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

// The day itself or the next working day (Monday to Friday, not a public holiday).
TDateTime KrPayrollNextWorkingDay(TDateTime ADate);
// The 15th of the month after AYear/AMonth, moved to a working day.
TDateTime KrPayrollZusDeadline(int AYear, int AMonth);

// The amounts of one person line; the labour costs read Wages.
struct TKrHrPersonAmounts {
    qint32 PersonId = 0;
    QString PersonName;
    Currency Benefits; // benefit and maternity components and parental top-ups, at most the gross
    Currency Wages;    // the gross less the benefits
};

class TKrPayrollSource {
public:
    // The pay date of the month from the settings, but not later than the 10th of the following month.
    static TDateTime WagesDeadline(const TContractPayerSettings& ASettings, int AYear, int AMonth);
    static TKrHrPersonAmounts PersonAmounts(const TPayrollItem& AItem);
};
