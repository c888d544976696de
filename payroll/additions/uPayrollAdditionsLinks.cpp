/*
 * Connects the payroll additions to the payroll storage. One registration object holds three
 * functions, which add the schema steps, fill the slots of the global TPayrollAdditionsLink and
 * empty them again, and the public functions just forward to it. Once the slots are filled, the
 * storage reaches bonuses, contract components, PPK refunds, social fund and holiday benefits
 * through them, passing its own connection to the callbacks written here.
 */
#include "payroll/additions/uPayrollAdditionsLinks.h"

#include "payroll/additions/uPayComponentCatalog.h"
#include "payroll/additions/uHolidayBenefit.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/additions/uPpkDocumentRepository.h"
#include "payroll/additions/uSocialFundPayroll.h"
#include "payroll/storage/uPayrollAdditionsLink.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uDbModuleRegistration.h"
#include "db/uDbParams.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"

namespace {

// The contract's fixed components, removed inside the contract's delete, whose right that delete checked.
void DeleteContractComponentRows(TDbConnection& AConnection, qint32 AContractId)
{
    // Schema step 37 creates this table; on a database without it there is nothing to remove, and
    // the DELETE would fail.
    if (!TableExists(AConnection, QStringLiteral("umowa_o_prace_skladnik")))
        return;
    // These rows refer to umowa_o_prace by foreign key, so they have to go before the contract row
    // itself.
    TDbQuery q(AConnection, QStringLiteral("DELETE FROM umowa_o_prace_skladnik WHERE id_umowa_o_prace = :id"));
    SetParamInt(q, QStringLiteral("id"), AContractId);
    q.ExecSQL();
}

void InstallPayrollAdditionHooks()
{
    TPayrollAdditionsLink& link = TPayrollAdditionsLink::Global();
    link.BonusComponents = PayrollItemBonusComponents;
    // The catalogue returns components wrapped with contract data while the slot wants plain ones,
    // so the inner Component is copied out in the same order.
    link.MonthComponents = [](TDbConnection& AConnection, const TEmploymentContract& AContract, int AYear, int AMonth,
                              const std::function<int(TDateTime)>& ASeniority) {
        TPayComponents components;
        for (const TPayrollContractComponent& c : TPayComponentCatalog::MonthComponents(AConnection, AContract, AYear, AMonth, ASeniority))
            components << c.Component;
        return components;
    };
    link.SeniorityYears = TPayComponentCatalog::SeniorityYears;
    link.DayComponents = TPayComponentCatalog::DayComponents;
    link.DeleteContractRows = DeleteContractComponentRows;
    link.PpkRefundComponents = PpkRefundComponents;
    link.SocialFundComponents = SocialBenefitPayComponents;
    link.HolidayBenefitComponents = HolidayBenefitPayComponents;
    // Kept by the repository under this key, not in the link, so removal must name the same key.
    TPayrollRepository::RegisterItemWarningProvider(QStringLiteral("zfss"), SocialBenefitItemWarnings);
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

void RemovePayrollAdditionHooks()
{
    // Clear covers the slots alone; the warning provider needs its own call.
    TPayrollAdditionsLink::Global().Clear();
    TPayrollRepository::UnregisterItemWarningProvider(QStringLiteral("zfss"));
}

TDbModuleRegistration& PayrollAdditionsModule()
{
    // Built on first use and shared by the three public functions, so they work on the same
    // registration state.
    static TDbModuleRegistration m(AddPayrollAdditionsSteps, InstallPayrollAdditionHooks, RemovePayrollAdditionHooks);
    return m;
}

} // namespace

bool RegisterPayrollAdditionsMigrations()
{
    PayrollAdditionsModule().RegisterMigrations();
    return true;
}

void RegisterPayrollAdditions()
{
    PayrollAdditionsModule().Register();
}

void UnregisterPayrollAdditions()
{
    PayrollAdditionsModule().Unregister();
}
