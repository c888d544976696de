#include "corrections/uCorrectionsSetup.h"

#include "corrections/uCorrectionPurchases.h"
#include "corrections/uCorrectionRepository.h"
#include "shell/uVerbilApp.h"

namespace {

bool CorrectionsRegistered = false;

} // namespace

void RegisterCorrections()
{
    if (CorrectionsRegistered)
        return;
    CorrectionsRegistered = true;
    // The registrar registers its steps once per process, however often start-up runs it.
    VerbilModules().RegisterMigrations.push_back([] { RegisterCorrectionMigrations(); });
    TCorrectionPurchases::Install();
}

void UnregisterCorrections()
{
    if (!CorrectionsRegistered)
        return;
    CorrectionsRegistered = false;
    TCorrectionPurchases::Uninstall();
}
