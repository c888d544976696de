#include "corrections/uCorrectionsSetup.h"

#include "corrections/uCorrectionPurchases.h"
#include "corrections/uCorrectionRepository.h"
#include "corrections/uKrCorrectionLedger.h"
#include "corrections/uVatRegisterCorrections.h"
#include "corrections/uVatRegisterPurchaseLinks.h"
#include "ledger/links/uKrLinkContext.h"
#include "shell/uVerbilApp.h"

namespace {

bool CorrectionsRegistered = false;
const QString JournalExtensionName = QStringLiteral("KorektyDziennikKsiag");

} // namespace

void RegisterCorrections()
{
    if (CorrectionsRegistered)
        return;
    CorrectionsRegistered = true;
    // The registrar registers its steps once per process, however often start-up runs it.
    VerbilModules().RegisterMigrations.push_back([] { RegisterCorrectionMigrations(); });
    TCorrectionPurchases::Install();
    TCorrectionLinks::RegisterLedger(QStringLiteral("EwidencjaVAT"), &JpkVatLedgerFactory);
    TCorrectionLinks::RegisterLedger(QStringLiteral("VAT-UE"), &VatUeLedgerFactory);
    // From here the purchases module no longer refuses un-approving a document in the register: this ledger
    // blocks it in a closed month and removes the entries otherwise.
    RegisterPurchaseRevertLedger(QStringLiteral("EwidencjaVAT"), &VatRegisterRevertFactory);
    // The journal's ledger follows the books context: registered while one exists.
    TKrBooksContext::RegisterExtension(
        JournalExtensionName, [](TKrBooksContext& AContext) { LinkJournalLedger(&AContext); },
        [](TKrBooksContext& AContext) { UnlinkJournalLedger(&AContext); });
}

void UnregisterCorrections()
{
    if (!CorrectionsRegistered)
        return;
    CorrectionsRegistered = false;
    TKrBooksContext::UnregisterExtension(JournalExtensionName);
    UnlinkJournalLedger(nullptr);
    UnregisterPurchaseRevertLedger(QStringLiteral("EwidencjaVAT"));
    TCorrectionLinks::UnregisterLedger(QStringLiteral("VAT-UE"));
    TCorrectionLinks::UnregisterLedger(QStringLiteral("EwidencjaVAT"));
    TCorrectionPurchases::Uninstall();
}
