/*
 * Sets up what windows over one company's employment data share: the store, the working day, the
 * delete question and three rights that narrow step by step.
 */
#include "payroll/contracts/windows/uPayrollEmploymentForm.h"

#include "platform/rtl/Exception.h"
#include "ui/uAppDialogs.h"

TPayrollEmploymentForm::TPayrollEmploymentForm(QWidget* AOwner, const QString& ATitle, TPayrollRepository* ARepository,
                                               const TCompany& ACompany, const TPayrollAccess& AAccess, TDateTime AToday,
                                               const QString& ANoRepository)
    : TAppCodeForm(AOwner, ATitle), FRepository(ARepository), FCompany(ACompany), FAccess(AAccess)
{
    if (!ARepository)
        throw EArgumentNilException(ANoRepository);
    FToday = AToday != 0 ? DateOf(AToday) : Date();
    FCanView = AAccess.CanViewEmployment();
    FCanEdit = FCanView && AAccess.CanEditEmployment();
    // Without the view right both later flags are false, whatever AAccess answers.
    FCanDelete = FCanEdit && AAccess.CanDeleteEmployment();
    // The title is captured by value because the question is asked long after the constructor
    // returns.
    FConfirm = [ATitle](const QString& AQuestion) { return ::Confirm(AQuestion, ATitle, false, QStringLiteral("Usuń")); };
}
