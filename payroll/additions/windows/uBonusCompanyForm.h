#pragma once
// What the bonuses and the jubilee awards windows share: one company's bonus store, the user's rights and the
// day the window works on.

#include "db/uCompany.h"
#include "payroll/model/uPayroll.h"
#include "platform/rtl/DateTime.h"
#include "ui/uAppCodeForm.h"

#include <memory>

class TPayrollBonusRepository;
class TPayrollRepository;

class TBonusCompanyForm : public TAppCodeForm {
public:
    ~TBonusCompanyForm() override;

    TPayrollBonusRepository& Bonuses() const { return *FBonuses; }
    bool CanEdit() const { return FCanEdit; }
    TDateTime Today() const { return FToday; }

protected:
    // ANoStoreText: the error when ARepository is missing.
    TBonusCompanyForm(QWidget* AOwner, const QString& ATitle, const QString& ANoStoreText, TPayrollRepository* ARepository,
                      const TCompany& ACompany, const TPayrollAccess& AAccess, TDateTime AToday);

    TPayrollRepository* FRepository;
    std::unique_ptr<TPayrollBonusRepository> FBonuses;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    bool FCanDelete = false;
    TDateTime FToday = 0;
};
