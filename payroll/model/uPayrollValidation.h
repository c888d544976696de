#pragma once
// The user's rights in the payroll: its two program functions and the snapshot the payroll and HR windows ask
// before they offer viewing, adding, editing, deleting or printing.

#include "users/uUsers.h"

#include <QString>

extern const QString EmploymentContractsFunction; // "EMPLOYMENT_CONTRACTS"
extern const QString PayrollsFunction;            // "PAYROLLS"

// A snapshot taken when made; later changes of the user's rights do not reach it.
struct TPayrollAccess {
    QString UserName;
    TUserPermissions Employment;
    TUserPermissions Payrolls;

    bool CanViewEmployment() const { return Employment.Contains(upView); }
    bool CanEditEmployment() const { return Employment.Contains(upAdd) || Employment.Contains(upEdit); }
    bool CanDeleteEmployment() const { return Employment.Contains(upDelete); }
    bool CanEditPayrolls() const { return Payrolls.Contains(upAdd) || Payrolls.Contains(upEdit); }
    bool CanDeletePayrolls() const { return Payrolls.Contains(upDelete); }
    // The print right of the payroll lists also covers the printouts of the HR windows.
    bool CanPrint() const { return Payrolls.Contains(upPrint); }
};

TPayrollAccess PayrollAccessFor(const TUser& AUser);
// Registers both functions in AGroup with view, add, edit, delete and print; the payroll hub calls it once
// "EMPLOYMENT_CONTRACTS" is missing.
void RegisterPayrollFunctions(const QString& AGroup);
