#pragma once
// The base of the additions windows over one company's payroll data: the store, the company in the subtitle,
// the user's payroll rights and the day the window works on.

#include "db/uCompany.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/rtl/DateTime.h"
#include "ui/uAppCodeForm.h"

class TPayrollRepository;

class TPayrollCompanyForm : public TAppCodeForm {
public:
    bool CanEdit() const { return FCanEdit; }
    TDateTime Today() const { return FToday; }

protected:
    // ANoStoreText: the error when ARepository (not owned) is missing. ASubtitleTail follows "<company> (NIP <nip>)".
    // AToday 0: the current date.
    TPayrollCompanyForm(QWidget* AOwner, const QString& ATitle, const QString& ANoStoreText, TPayrollRepository* ARepository,
                        const TCompany& ACompany, const TPayrollAccess& AAccess, TDateTime AToday,
                        const QString& ASubtitleTail = QString());
    // Without the payroll edit right the status line says the window only shows the data.
    void ShowViewOnlyStatus();

    TPayrollRepository* FRepository;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    bool FCanDelete = false;
    TDateTime FToday = 0;
};
