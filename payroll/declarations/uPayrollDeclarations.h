#pragma once
// The payroll lists in the shapes the payer's declarations take from the civil-contract side: an employee's
// ZUS reports of a month and the employment part of a person's PIT-11. Reads only.

#include "payroll/declarations/uCivilContractDeclarations.h"
#include "payroll/declarations/uCivilContractZus.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollOpening.h"

#include <QList>

class TPayrollRepository;

struct TPayrollZusReport {
    TContractZusReport Report;
    int WorkTimeNumerator = 0; // of the last item added
    int WorkTimeDenominator = 0;

    void AddItem(const TPayrollItem& AItem);
};
using TPayrollZusReports = QList<TPayrollZusReport>;

struct TPayrollZusMonth {
    int Year = 0;
    int Month = 0;
    TPayrollZusReports Reports;
    TContractZusReport Totals; // person and title empty
    int DraftCount = 0;        // items of the month not approved
};

struct TPayrollPit11 {
    int Year = 0;
    TContractPerson Person;
    TPit11Row Employment, EmploymentYouth, EmploymentSenior, Maternity, MaternityYouth, MaternitySenior, OtherSources;
    Currency SocialDeductible, SocialYouthSenior, SocialExempt;
    Currency ExemptYouth, ExemptOther, ExemptYouthMaternity, ExemptOtherMaternity;
    bool ExemptReturn = false;
    bool ExemptFamily = false;
    bool ExemptSenior = false;
    Currency Health;
    int ItemCount = 0;
    bool Opening = false;
    int CostsCode = 0; // 1 one employment, 2 several, 3 and 4 the same with increased costs

    void AddExempt(TBillRelief ARelief, Currency AAmount, bool AMaternity);
    bool IsEmpty() const { return ItemCount == 0 && !Opening; }
    TPit11Row EmploymentTotal() const;
    Currency TotalAdvance() const;
};

// The payroll list's month (not the payment month) decides which items count.
TPayrollZusMonth BuildPayrollZusMonth(const TContractPersons& APersons, const TPayrollItems& AItems, int AYear, int AMonth);
TPayrollZusMonth PayrollZusMonth(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear, int AMonth);

// The approved items of the person paid in the year, and the opening data of that year.
TPayrollPit11 PayrollPit11(const TContractPerson& APerson, const TPayrollItems& AItems, const TEmploymentContracts& AContracts,
                           const TPayrollOpenings& AOpenings, int AYear);
// The copyright part of an item's employment revenue under its contract's percentage.
Currency CopyrightShare(const TEmploymentContracts& AContracts, const TPayrollItem& AItem, Currency ARevenue);
// 0 without contracts; 1, plus 1 when two overlap, plus 2 with increased costs.
int EmploymentCostsCode(const TEmploymentContracts& AContracts, const QList<qint32>& AIds);
