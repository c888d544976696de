#pragma once
// Approved payroll lists in the books: one source document a list with a person line an employee and the
// totals the scheme "Lista płac" posts; the payroll's working days and deadlines the other HR sources share.

#include "ledger/links/uKrHrSchemes.h"
#include "ledger/posting/uKrSourceSettings.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

class TPayrollRepository;

// The day itself or the next working day (Monday to Friday, not a public holiday).
TDateTime KrPayrollNextWorkingDay(TDateTime ADate);
// The 15th of the month after AYear/AMonth, moved to a working day.
TDateTime KrPayrollZusDeadline(int AYear, int AMonth);
// The 20th of the month after AYear/AMonth, moved to a working day.
TDateTime PitDeadline(int AYear, int AMonth);
// False for a zero date; whole days otherwise.
bool InDateRange(TDateTime ADate, TDateTime AFrom, TDateTime ATo);
TDateTime MonthEndDay(int AYear, int AMonth);

class TKrPayrollSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a payroll store (not owned).
    TKrPayrollSource(TPayrollRepository* APayroll, TKrPayrollPostingDate APostingDate);

    TKrSourceKind Kind() override { return kskPayroll; }
    QString Caption() override { return KrSourceKindCaption(kskPayroll); }
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    TDateTime PostingDateOf(const TPayroll& APayroll) const;
    // The pay date of the month from the settings, but not later than the 10th of the following month.
    static TDateTime WagesDeadline(const TContractPayerSettings& ASettings, int AYear, int AMonth);
    static TKrHrPersonAmounts PersonAmounts(const TPayrollItem& AItem);
    TKrSourceDocument DocumentOf(const TPayroll& APayroll, const TPayrollItems& AItems, TDateTime ADeadline) const;

private:
    TPayrollRepository* FPayroll;
    TKrPayrollPostingDate FPostingDate;
};
