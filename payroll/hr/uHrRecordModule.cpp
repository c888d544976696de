#include "payroll/hr/uHrRecordModule.h"

#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"

#include "db/uDbMigrations.h"

namespace {

const QString HrParentalKey = QStringLiteral("UprawnieniaRodzicielskie");

bool GHrStepsRegistered = false;
int GHrHooks = 0;

} // namespace

void RegisterHrRecordModule()
{
    if (!GHrStepsRegistered) {
        GHrStepsRegistered = true;
        TDbMigrator::Global().AddProc(PayrollModule(), 28,
                                      QStringLiteral("Pelvan i płace: uprawnienia rodzicielskie (dzieci, ciąża, karmienie piersią, zgody pracowników)"),
                                      CreateParentalRightsSchema);
    }
    if (GHrHooks++ > 0)
        return;
    TCivilContractRepository::RegisterPersonUsageCheck(HrParentalKey, &TParentalRightsRepository::PersonUsage);
    TPayrollRepository::RegisterBreastfeedingProvider(ParentalBreastfeedingProvider);
    TPayrollRepository::RegisterItemWarningProvider(HrParentalKey, ParentalItemWarnings);
}

void UnregisterHrRecordModule()
{
    if (GHrHooks == 0 || --GHrHooks > 0)
        return;
    TCivilContractRepository::UnregisterPersonUsageCheck(HrParentalKey);
    TPayrollRepository::RegisterBreastfeedingProvider({});
    TPayrollRepository::UnregisterItemWarningProvider(HrParentalKey);
}
