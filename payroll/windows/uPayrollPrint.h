#pragma once
// The payroll list of one payroll (landscape: the list with room for signatures, then the employer's
// contributions with the payment deadlines) and the payslip of one item (portrait). Both read their data
// afresh from the store by the id of the record they are given, so what is printed is what is stored.
// Main thread only.

#include "db/uCompany.h"
#include "payroll/model/uPayroll.h"
#include "ui/print/uPrintDocument.h"

#include <QString>
#include <functional>

class TPayrollRepository;

// Only the Id of the record handed over is used.
using TPayrollPrintProc = std::function<void(const TPayroll& APayroll)>;
using TPayslipPrintProc = std::function<void(const TPayrollItem& AItem)>;

class TPayrollPrint {
public:
    // Procedures that build the document and show it in the print preview; the repository is not owned and
    // must outlive them. Errors of reading or of the report engine reach the caller.
    static TPayrollPrintProc PayrollPrintProc(TPayrollRepository* ARepository);
    static TPayslipPrintProc PayslipPrintProc(TPayrollRepository* ARepository);
};

// EPayrollError "Nie znaleziono listy płac." / "Nie znaleziono firmy listy płac.".
TPrintDocument PayrollDocument(TPayrollRepository& ARepository, const TPayroll& APayroll);
// EPayrollError for the first of the item, its list, contract, person and company that is missing.
TPrintDocument PayslipDocument(TPayrollRepository& ARepository, const TPayrollItem& AItem);

// The items in the order they are printed.
TPrintDocument FillPayrollDocument(const TCompany& ACompany, const TPayroll& APayroll, const TPayrollItems& AItems);
// APreviousExempt and AExemptLeft are printed only when the item has social-fund benefits.
TPrintDocument FillPayslipDocument(const TCompany& ACompany, const TPayroll& APayroll, const TPayrollItem& AItem,
                                   const TEmploymentContract& AContract, const TEmploymentTerms& ATerms,
                                   const TContractPerson& APerson, Currency APreviousExempt, Currency AExemptLeft);

// The name and "NIP ..." when the company has one.
QString PrintEmployer(const TCompany& ACompany);
// "2025.03.17 - 2025.03.31"; empty without a first day.
QString PrintItemPeriod(const TPayrollItem& AItem);
QString PrintZloty(Currency AAmount);
// What is left of the yearly tax-free limit of fund benefits after this item: the previous program's amount
// and the exempt part of the person's items paid in the item's year up to it (same day: ids up to its id).
Currency SocialExemptionLeft(const TPayrollItem& AItem, const TPayrollItems& APersonItems, Currency APreviousExempt);
