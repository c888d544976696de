#pragma once
// The base of a window over one company's employment data kept in the payroll store.

#include "db/uCompany.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/rtl/DateTime.h"
#include "ui/uAppCodeForm.h"

class TPayrollRepository;

class TPayrollEmploymentForm : public TAppCodeForm {
    Q_OBJECT
public:
    bool CanEdit() const { return FCanEdit; }
    // The question before a delete; by default the frame's with "Usuń".
    TContractConfirmFunc& Confirm() { return FConfirm; }

protected:
    // AToday 0: the current date. EArgumentNilException ANoRepository without the repository (not owned).
    // Editing needs the view right, deleting the edit right.
    TPayrollEmploymentForm(QWidget* AOwner, const QString& ATitle, TPayrollRepository* ARepository, const TCompany& ACompany,
                           const TPayrollAccess& AAccess, TDateTime AToday, const QString& ANoRepository);

    TPayrollRepository* FRepository;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanView = false;
    bool FCanEdit = false;
    bool FCanDelete = false;
    TDateTime FToday = 0;
    TContractConfirmFunc FConfirm;
};
