#pragma once
// What the bonuses and the jubilee awards windows share beyond the company window: one company's bonus store.

#include "payroll/additions/windows/uPayrollCompanyForm.h"

#include <memory>

class TPayrollBonusRepository;

class TBonusCompanyForm : public TPayrollCompanyForm {
public:
    ~TBonusCompanyForm() override;

    TPayrollBonusRepository& Bonuses() const { return *FBonuses; }

protected:
    // ANoStoreText: the error when ARepository is missing.
    TBonusCompanyForm(QWidget* AOwner, const QString& ATitle, const QString& ANoStoreText, TPayrollRepository* ARepository,
                      const TCompany& ACompany, const TPayrollAccess& AAccess, TDateTime AToday);

    std::unique_ptr<TPayrollBonusRepository> FBonuses;
};
