/*
 * Registers two callbacks: a check that reduces a month's reconciliation to an error flag and a
 * summary text, and a runner that opens the reconciliation window for the same month with the same
 * cash-method flag.
 */
#include "app/uKsefReconciliationHooks.h"

#include "ksef/inbox/uKsefReconciliation.h"
#include "ksef/inbox/ufrmKsefReconciliation.h"

TJpkKsefCheck CheckMonthWithKsef(TDbConnection& AConnection, qint32 ACompanyId, int AYear, int AMonth, bool ACashMethod)
{
    TKsefReconciliation check(&AConnection, ACompanyId);
    const TKsefReconciliationResult result = check.Check(AYear, AMonth, ACashMethod);
    return {result.HasErrors(), result.Summary()};
}

void InstallKsefReconciliationHooks()
{
    SetJpkKsefChecker(&CheckMonthWithKsef);
    SetJpkKsefReconciliationRunner([](TDbConnection& AConnection, const TCompany& ACompany, int AYear, int AMonth, bool ACashMethod) {
        TfrmKsefReconciliation::Execute(&AConnection, ACompany, AYear, AMonth, ACashMethod);
    });
}
