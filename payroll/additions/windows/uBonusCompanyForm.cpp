/*
 * Builds the bonus store on the payroll company window's repository for the windows derived from
 * it.
 */
#include "payroll/additions/windows/uBonusCompanyForm.h"

#include "payroll/additions/uPayrollBonusRepository.h"

TBonusCompanyForm::TBonusCompanyForm(QWidget* AOwner, const QString& ATitle, const QString& ANoStoreText, TPayrollRepository* ARepository,
                                     const TCompany& ACompany, const TPayrollAccess& AAccess, TDateTime AToday)
    : TPayrollCompanyForm(AOwner, ATitle, ANoStoreText, ARepository, ACompany, AAccess, AToday),
      FBonuses(std::make_unique<TPayrollBonusRepository>(ARepository))
{
}

// Defined here, where the store's type is complete, as the unique_ptr's deleter needs.
TBonusCompanyForm::~TBonusCompanyForm() = default;
