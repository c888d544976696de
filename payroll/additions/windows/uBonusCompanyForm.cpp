#include "payroll/additions/windows/uBonusCompanyForm.h"

#include "payroll/additions/uPayrollBonusRepository.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

TBonusCompanyForm::TBonusCompanyForm(QWidget* AOwner, const QString& ATitle, const QString& ANoStoreText, TPayrollRepository* ARepository,
                                     const TCompany& ACompany, const TPayrollAccess& AAccess, TDateTime AToday)
    : TAppCodeForm(AOwner, ATitle), FRepository(ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(ANoStoreText);
    SetTitle(ATitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    FBonuses = std::make_unique<TPayrollBonusRepository>(ARepository);
    FCompany = ACompany;
    FAccess = AAccess;
    FToday = AToday != 0 ? DateOf(AToday) : Date();
    FCanEdit = AAccess.CanEditPayrolls();
    // The store refuses a delete without "kasowanie": the delete buttons are not offered then.
    FCanDelete = FCanEdit && AAccess.CanDeletePayrolls();
}

TBonusCompanyForm::~TBonusCompanyForm() = default;
