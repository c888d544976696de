#pragma once
// Validation results of the payroll records, the fields they name (the window brings the field's tab
// forward), and the user's rights in the payroll: its two program functions and the snapshot the payroll and
// HR windows ask before they offer viewing, adding, editing, deleting or printing.

#include "payroll/model/uPayroll.h"
#include "db/uSessionUser.h"
#include "users/uUsers.h"

#include <QString>

// Never stored; the order is the one the windows map to their tabs.
enum class TPayrollField {
    pfNone, pfNumber, pfPerson, pfConclusionDate, pfStartDate, pfEndDate, pfPosition, pfWorkTime, pfSalary,
    pfHourlyRate, pfCopyright, pfValidFrom, pfMonth, pfPaymentDate, pfAccidentRate, pfComponentName,
    pfComponentAmount, pfHours, pfSicknessInsuredFrom, pfPreviousSickDays, pfPriorExperience, pfOvertime,
    pfSettlementMonths, pfInstitution, pfAccount, pfPpkRate, pfDateFrom, pfDateTo, pfCreditor, pfReference,
    pfDebt, pfMonthlyAmount, pfOccupation, pfTermination
};

struct TPayrollValidationResult {
    bool Valid = true;
    TPayrollField Field = TPayrollField::pfNone;
    QString Message;
};

TPayrollValidationResult PayrollValidationOk();
TPayrollValidationResult PayrollValidationError(TPayrollField AField, const QString& AMessage);
// 1 <= numerator <= denominator <= 100.
bool IsValidWorkTime(int ANumerator, int ADenominator);

// Each validator tries its rules in a fixed order and returns the first failure; none raises or changes its
// argument. The contract is checked as NormalizeEmploymentContract leaves it.
TPayrollValidationResult ValidateEmploymentContract(const TEmploymentContract& AContract);
// AContract is the stored contract the change belongs to.
TPayrollValidationResult ValidateEmploymentChange(const TEmploymentChange& AChange, const TEmploymentContract& AContract);
TPayrollValidationResult ValidatePayroll(const TPayroll& APayroll);
TPayrollValidationResult ValidatePayComponent(const TPayComponent& AComponent);
TPayrollValidationResult ValidatePayrollItem(const TPayrollItem& AItem);

extern const QString EmploymentContractsFunction; // "EMPLOYMENT_CONTRACTS"
extern const QString PayrollsFunction;            // "PAYROLLS"

// Personal data of the payroll (salaries, PESEL, bank accounts, seizures, sickness, family income) is read
// only by a user who holds the view right of the function the data belongs to, or another right of it (who
// writes the records reads them), never through a right of another function (AFunctions: the persons'
// register belongs to two); nobody signed in holds none, the system user holds every one.
bool SessionMayReadPayrollData(const QStringList& AFunctions);
// E with the view right's message unless SessionMayReadPayrollData.
template <class E>
void RequirePayrollDataRead(const QStringList& AFunctions)
{
    if (!SessionMayReadPayrollData(AFunctions))
        throw E(NoPermissionMessage(TUserPermission::upView));
}
// The payroll lists' items and seizures belong to the lists; the payer's declarations (DRA, PIT-4R, PIT-11)
// and payments are made from them.
QStringList PayrollListFunctions();
// The persons' register serves the employment contracts and the civil contracts alike; the payroll lists pay
// its persons and the payer declares them.
QStringList PersonsRegisterFunctions();
// The employment contracts and their records (absences, sickness, wage history, income statements) belong to
// their function; the payroll lists and what they pay (seizures, PPK, bonuses, holiday benefit, social fund)
// are calculated from them and choose their employees by them. The payer's declarations read the contracts.
QStringList EmploymentContractReadFunctions();
// The civil contracts and their bills belong to the contracts' function and to their declarations' one; the
// payroll lists take their seizures and PPK from the bills.
QStringList CivilContractFunctions();
// What a person's recalculation reads (items, employment and civil contracts, persons, absences, wage
// history), granted to it once its own right was checked (TCausedWriteScope).
QStringList PayrollCalculationReads();
// For a write of a payroll function whose own right was checked: what its checks read of the other payroll
// functions (the person of the company, the approved lists' months) for the scope's life, on this thread.
[[nodiscard]] inline TCausedWriteScope PayrollWriteReads() { return TCausedWriteScope(PayrollCalculationReads()); }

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
