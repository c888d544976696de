/*
 * Sets up what the company payroll windows share: the store, company, user rights and working day
 * are fixed in the constructor, and derived windows can then call ShowViewOnlyStatus.
 */
#include "payroll/additions/windows/uPayrollCompanyForm.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

TPayrollCompanyForm::TPayrollCompanyForm(QWidget* AOwner, const QString& ATitle, const QString& ANoStoreText,
                                         TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                                         TDateTime AToday, const QString& ASubtitleTail)
    : TAppCodeForm(AOwner, ATitle), FRepository(ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(ANoStoreText);
    SetTitle(ATitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()) + ASubtitleTail);
    FCompany = ACompany;
    FAccess = AAccess;
    // DateOf drops the time part, so 45000.75 becomes 45000 and later comparisons work on whole
    // days.
    FToday = AToday != 0 ? DateOf(AToday) : Date();
    FCanEdit = AAccess.CanEditPayrolls();
    // The stores refuse a delete without "kasowanie": the delete buttons are not offered then.
    FCanDelete = FCanEdit && AAccess.CanDeletePayrolls();
}

void TPayrollCompanyForm::ShowViewOnlyStatus()
{
    // Tests FCanEdit, so the call has an effect only after the constructor has set it.
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
}
