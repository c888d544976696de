// The executable: the modules built above the shell register themselves, then the main block runs.

#include "app/uVerbilWiring.h"
#include "payroll/hr/uHrRecordModule.h"
#include "payroll/medical/uMedicalDutyRepository.h"
#include "payroll/teachers/uTeacherRepository.h"
#include "db/uFileEncryption.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "ledger/closing/uKrYearClosingRepository.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "platform/data/OdbcConnectionString.h"
#include "platform/rtl/SecretEnvironment.h"
#include "shell/uVerbilApp.h"
#include "stock/hub/uVerbilStock.h"
#include "stock/windows/uPurchaseProducts.h"
#include "users/uUserRepository.h"

int main(int argc, char** argv)
{
    // Both change the environment, which is safe only while no other thread can read it.
    TakeSecretEnvironment({TFileEncryption::KeyVariableName, "QEV_GUS_USER_KEY", "QEV_CEIDG_TOKEN", AdminInitialPasswordVariable});
    try {
        PrepareFreeTdsConfig();
    } catch (const std::exception&) {
        // No private driver file (temporary folder not writable): checked SQL Server connections say so later.
    }
    WireVerbilModulesAfterSignIn();
    const int code = ProgramMain(argc, argv);
    UnregisterStockHub();
    UnregisterPurchaseProductsUsage();
    UnregisterLedgerLinks();
    UnregisterKrSettlementModule();
    UnregisterKrClosingModule();
    UnregisterKrAccrualModule();
    UnregisterTeacherModule();
    UnregisterMedicalDutyModule();
    UnregisterHrRecordModule();
    return code;
}
