/*
 * Turns refused store writes into text: ContractStoreError catches the two expected exception
 * types, and ContractStoreWrite passes the text to a form's status line and takes an empty one as
 * success.
 */
#include "payroll/contracts/windows/uContractFormParts.h"

#include "db/uCompany.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"

#include <QPushButton>

TContractConfirmFunc ContractConfirm(const QString& ATitle, const QString& AButton)
{
    // Title and button are captured by value, so the question can outlive the caller's strings.
    return [ATitle, AButton](const QString& AQuestion) { return Confirm(AQuestion, ATitle, false, AButton); };
}

QString ContractStoreError(const std::function<void()>& AWrite)
{
    try {
        AWrite();
    } catch (const ECivilContractError& e) {
        return e.Message();
    } catch (const ECompanyError& e) {
        return e.Message();
    }
    return {};
}

bool ContractStoreWrite(TAppCodeForm* AForm, const std::function<void()>& AWrite)
{
    const QString error = ContractStoreError(AWrite);
    if (error.isEmpty())
        return true;
    AForm->SetStatus(error, true);
    return false;
}
