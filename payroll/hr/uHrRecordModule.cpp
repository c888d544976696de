/*
 * Wires the registers of parental rights, occasional remote work and employment certificates into
 * the payroll program. It contributes their table-creating migration steps, the checks that report
 * where a person is still in use, and two payroll providers. Three plain functions do this work
 * and are handed to a single TDbModuleRegistration, which the public pair of functions drives.
 * Whatever InstallHrRecordHooks adds, RemoveHrRecordHooks has to take back, so the two are edited
 * together.
 */
#include "payroll/hr/uHrRecordModule.h"

#include "payroll/hr/uEmploymentCertificateRepository.h"
#include "payroll/hr/uOccasionalRemoteWork.h"
#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"

#include "db/uDbMigrations.h"
#include "db/uDbModuleRegistration.h"

namespace {

// Hooks are removed by the key they were registered under, so both functions share these
// constants. The parental key serves two separate registries, usage checks and item warnings.
const QString HrParentalKey = QStringLiteral("UprawnieniaRodzicielskie");
const QString HrRemoteWorkKey = QStringLiteral("PracaZdalnaOkazjonalna");
const QString HrCertificateKey = QStringLiteral("SwiadectwaPracy");

void RegisterHrRecordSteps()
{
    AddPayrollMigrationStep(28, "uprawnienia rodzicielskie (dzieci, ciąża, karmienie piersią, zgody pracowników)", CreateParentalRightsSchema);
    AddPayrollMigrationStep(40, "rejestr świadectw pracy (zapis, sprostowanie)", CreateEmploymentCertificateTables);
    AddPayrollMigrationStep(41, "praca zdalna okazjonalna (art. 67³³ KP)", CreateRemoteWorkSchema);
}

void InstallHrRecordHooks()
{
    TCivilContractRepository::RegisterPersonUsageCheck(HrParentalKey, &TParentalRightsRepository::PersonUsage);
    TCivilContractRepository::RegisterPersonUsageCheck(HrRemoteWorkKey, &TOccasionalRemoteWorkRepository::PersonUsage);
    TCivilContractRepository::RegisterPersonUsageCheck(HrCertificateKey, &TEmploymentCertificateRepository::PersonUsage);
    TPayrollRepository::RegisterBreastfeedingProvider(ParentalBreastfeedingProvider);
    TPayrollRepository::RegisterItemWarningProvider(HrParentalKey, ParentalItemWarnings);
}

void RemoveHrRecordHooks()
{
    TCivilContractRepository::UnregisterPersonUsageCheck(HrParentalKey);
    TCivilContractRepository::UnregisterPersonUsageCheck(HrRemoteWorkKey);
    TCivilContractRepository::UnregisterPersonUsageCheck(HrCertificateKey);
    // This provider has no key: there is one slot, and registering an empty function clears it.
    TPayrollRepository::RegisterBreastfeedingProvider({});
    TPayrollRepository::UnregisterItemWarningProvider(HrParentalKey);
}

TDbModuleRegistration& HrRecordModule()
{
    // Built on first use and shared by both public functions, so registering and unregistering act
    // on the same object.
    static TDbModuleRegistration m(RegisterHrRecordSteps, InstallHrRecordHooks, RemoveHrRecordHooks);
    return m;
}

} // namespace

void RegisterHrRecordModule()
{
    HrRecordModule().Register();
}

void UnregisterHrRecordModule()
{
    HrRecordModule().Unregister();
}
