#include "payroll/additions/uPayrollAdditionsLinks.h"

#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/additions/uPpkDocumentRepository.h"
#include "payroll/storage/uPayrollAdditionsLink.h"

void RegisterPayrollAdditions()
{
    RegisterPayrollAdditionsMigrations();
    TPayrollAdditionsLink& link = TPayrollAdditionsLink::Global();
    link.BonusComponents = PayrollItemBonusComponents;
    link.PpkRefundComponents = PpkRefundComponents;
    link.PersonRefundExclusions = [](TDbConnection& AConnection, qint32 APersonId) {
        return PpkRefundExclusions(TPpkDocumentRepository::PersonRefunds(&AConnection, APersonId));
    };
    link.PersonRefundSources = [](TDbConnection& AConnection, qint32 APersonId) {
        return PpkRefundSources(TPpkDocumentRepository::PersonRefunds(&AConnection, APersonId));
    };
    link.CompanyRefundExclusions = [](TDbConnection& AConnection, qint32 ACompanyId) {
        return PpkRefundExclusions(TPpkDocumentRepository::CompanyRefunds(&AConnection, ACompanyId));
    };
}

void UnregisterPayrollAdditions()
{
    TPayrollAdditionsLink::Global().Clear();
}
