#include "payroll/model/uPayrollValidation.h"

const QString EmploymentContractsFunction = QStringLiteral("EMPLOYMENT_CONTRACTS");
const QString PayrollsFunction = QStringLiteral("PAYROLLS");

TPayrollValidationResult PayrollValidationOk() { return {}; }

TPayrollValidationResult PayrollValidationError(TPayrollField AField, const QString& AMessage)
{
    return {false, AField, AMessage};
}

bool IsValidWorkTime(int ANumerator, int ADenominator)
{
    return 1 <= ANumerator && ANumerator <= ADenominator && ADenominator <= 100;
}

TPayrollAccess PayrollAccessFor(const TUser& AUser)
{
    TPayrollAccess a;
    a.UserName = AUser.DisplayName();
    a.Employment = AUser.PermissionsFor(EmploymentContractsFunction);
    a.Payrolls = AUser.PermissionsFor(PayrollsFunction);
    return a;
}

void RegisterPayrollFunctions(const QString& AGroup)
{
    const TUserPermissions offered{upView, upAdd, upEdit, upDelete, upPrint};
    RegisterAppFunction(EmploymentContractsFunction, QStringLiteral("Pelvan - pracownicy i umowy o pracę"), AGroup,
                        offered);
    RegisterAppFunction(PayrollsFunction, QStringLiteral("Płace - listy płac"), AGroup, offered);
}
