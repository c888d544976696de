/*
 * Fills the program's registration points: lists of migration steps, hook lists and
 * single-callback slots, most of them with closures or function pointers that run later. The work
 * comes in two halves that share those global points, and the session half builds on what the
 * start half has put there. Entries go in by three means: lists grow with push_back, single slots
 * are overwritten, and the link slots are wrapped so that the earlier callback still runs. The
 * order of calls therefore matters, and a half run twice leaves doubled entries. Joining the
 * document modules comes near the end, once their registrations are in place.
 */
#include "app/uVerbilWiring.h"

#include "app/uKsefReconciliationHooks.h"
#include "app/uRefDataHooks.h"
#include "app/uSchemaHooks.h"
#include "app/uTransferHooks.h"
#include "app/uProjectHooks.h"
#include "app/uTripHooks.h"
#include "app/uVerbilDocumentWiring.h"
#include "app/uWhiteListHooks.h"
#include "archive/store/uDocumentRepository.h"
#include "corrections/uCorrectionsSetup.h"
#include "assets/register/uBusinessSuspensionRepository.h"
#include "assets/register/uDeMinimisRepository.h"
#include "assets/vehicles/uVehicleMileageRepository.h"
#include "assets/register/uFixedAssetRepository.h"
#include "assets/windows/uAssetWindowLinks.h"
#include "assets/windows/uVehicleWindowLinks.h"
#include "archive/windows/uDocumentArchiveLinks.h"
#include "db/accounts/uCompanyAccountsLinks.h"
#include "contractors/documents/uContractorDocumentLinks.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/windows/uContractorHost.h"
#include "contractors/windows/uContractorLinks.h"
#include "contractors/windows/uRegistriesSettingsPage.h"
#include "db/windows/uDbConnectionForm.h"
#include "efiling/uKrLinkSubmissionForm.h"
#include "efiling/uPayerSends.h"
#include "efiling/upo/uVerbilUpo.h"
#include "finance/cash/uCashDesk.h"
#include "finance/cash/uCashDeskRepository.h"
#include "finance/settlements/uDebtLetterRepository.h"
#include "finance/statements/uBankStatementRepository.h"
#include "fiscal/uFiscalObligationRepository.h"
#include "fiscal/uFiscalSchema.h"
#include "fiscal/uFiscalVatSource.h"
#include "corrections/windows/uCorrectionWindows.h"
#include "fiscal/windows/uFiscalWindows.h"
#include "server/windows/uServerContent.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "invoices/windows/uInvoiceLinks.h"
#include "invoices/storage/uProjectRevenues.h"
#include "ksef/outbox/uKsefCollectiveIdService.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/inbox/uKsefInvoiceWindows.h"
#include "ksef/outbox/uKsefDocumentServices.h"
#include "ksef/uKsefSettingsRepository.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/closing/uKrAccrualRepository.h"
#include "ledger/statements/uKrJpkRepository.h"
#include "ledger/statements/uKrJpkStRepository.h"
#include "ledger/statements/uKrStatementRepository.h"
#include "ledger/closing/uKrYearClosingRepository.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrPolicyRepository.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ledger/posting/uKrSourceSettings.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/hr/uHrRecordModule.h"
#include "payroll/medical/uMedicalDutyRepository.h"
#include "payroll/teachers/uTeacherRepository.h"
#include "payroll/hub/uVerbilPayroll.h"
#include "payroll/import/windows/uEzlaImportForm.h"
#include "payroll/storage/uPayrollSchema.h"
#include "purchases/windows/uPurchaseWindowLinks.h"
#include "refdata/windows/uRefDataLinks.h"
#include "server/uServerMigrations.h"
#include "shell/uVerbilAfterSignIn.h"
#include "shell/uVerbilApp.h"
#include "stock/hub/uVerbilStock.h"
#include "stock/windows/uPurchaseProducts.h"
#include "stock/uStockSchema.h"
#include "shell/uVerbilMainForm.h"
#include "shell/uVerbilSignIn.h"
#include "users/uAppStartup.h"
#include "vat/eu/uVatEuLinks.h"
#include "vat/eu/uVatUeRepository.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettingsRepository.h"
#include "vat/windows/uVatLinks.h"
#include "refdata/indicators/uIndicatorService.h"
#include "shell/uVerbilDocuments.h"
#include "vat/windows/uVatProportionRepository.h"

#include <QPointer>
#include <QStatusBar>

namespace {

// The main window's one UPO panel over its status bar, reading the books of the session it was last told of.
void WireUpoPanel()
{
    // Shared by the three hooks and by the panel's own reader closure. Both members are
    // non-owning: the QPointer turns null when the panel is destroyed elsewhere, and the weak
    // pointer does not keep a closed session's books alive.
    struct TUpoWiring {
        QPointer<TVerbilUpo> Upo;
        std::weak_ptr<TKrBooksContext> Books;
    };
    auto wiring = std::make_shared<TUpoWiring>();
    // A second attach replaces the panel instead of adding another. Deleting through the QPointer
    // also covers the first attach and a panel already destroyed, since both give a null pointer
    // and deleting null does nothing.
    VerbilMainHooks().UpoAttach = [wiring](QStatusBar* AStatusBar) {
        delete wiring->Upo.data();
        // The panel asks for the books at each reading rather than keeping them, and gets null
        // once no session holds them. The pointer it gets carries no ownership, because the locked
        // shared pointer ends with the closure's return, so it is good only while the session
        // keeps its books. The closure holds the wiring, which points back only weakly, so the two
        // form no ownership cycle.
        wiring->Upo = new TVerbilUpo(AStatusBar, AStatusBar, [wiring] { return wiring->Books.lock().get(); });
    };
    VerbilMainHooks().UpoSessionChanged = [wiring](const TVerbilSession& ASession) {
        // Stored before the panel is told, so that a reading made inside SessionChanged already
        // finds the new session's books. It is stored without a panel too, and one attached later
        // then starts with the right books.
        wiring->Books = ASession.Books;
        if (wiring->Upo) wiring->Upo->SessionChanged();
    };
    VerbilMainHooks().UpoStop = [wiring] {
        // The panel stays in place after Stop; only a new attach deletes it here. Without a panel
        // the hook does nothing.
        if (wiring->Upo) wiring->Upo->Stop();
    };
}

// The obligation notices reach the reminder after sign-in and the warning after an issued invoice; while a
// session is open the yearly limit is the session's indicator.
void RegisterFiscalObligationSlots()
{
    // Both notices are plain functions bound to no session, so their slots can be filled once and
    // stay. Only the yearly limit depends on an open hub, hence the install and remove hooks
    // below.
    DocumentWiringSlots().FiscalObligationReminder = &FiscalObligationNotice;
    DocumentWiringSlots().FiscalObligationAfterInvoice = &FiscalObligationInvoiceWarning;
    TVerbilDocumentServices& services = VerbilDocumentServices();
    services.InstallHooks.push_back([](TVerbilDocuments& AHub) {
        // The provider is kept outside the hub and may be asked after the hub is gone. The
        // QPointer makes that case visible as null, where a captured reference would dangle.
        QPointer<TVerbilDocuments> hub(&AHub);
        SetFiscalYearlyLimitProvider([hub](int AYear) {
            // The session's indicators are looked up at each call, so the limit follows the hub's
            // current session and the year asked for. Without a hub the answer is a default
            // Currency.
            return hub ? IndicatorValueForYear(hub->Session().Indicators.get(), FiscalYearlyLimitIndicator, AYear) : Currency();
        });
    });
    // Pairs with the install hook: the provider is taken away together with the hub's hooks, so a
    // closure bound to an earlier hub does not stay installed.
    services.RemoveHooks.push_back([] { ClearFiscalYearlyLimitProvider(); });
}

} // namespace

// Must run once per program. The migration entries are appended without a check for duplicates, so
// a second run would put each of them in the list twice. The closures are only stored here, and
// the register functions inside them run when the list is walked; the calls outside a closure act
// at once.
void WireVerbilStartModules()
{
    // Stores the function's address; no connection window opens here. The start-up code calls it
    // through this slot.
    TAppStartup::ConnectionWindow() = &TfrmDbConnection::Execute;
    RegisterVerbilSignIn();
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrJournalMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrSettlementModule(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrPolicyModule(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrClosingModule(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrAccrualModule(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrStatementModule(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrJpkModule(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrJpkStMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrSourceSettingsMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrSchemeMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKrCitMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterBusinessSuspensionMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterMileageMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterDeMinimisMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterFixedAssetMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterContractorMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterInvoiceMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterProjectRevenueMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKsefSettingsMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterBankStatementMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterVatRegisterMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterVatProportionMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterPayerSendMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterVatUeMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterVatSettingsMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterDocumentMigrations(); });
    // A single slot, not a list: assigning it replaces whatever was there. The closure fixes the
    // argument now and leaves the registration itself to whoever calls the slot.
    VerbilModules().RegisterDocumentArchiveFunction = [] { RegisterDocumentFunctions(QStringLiteral("Zakupy")); };
    VerbilModules().RegisterMigrations.push_back([] { RegisterKsefCollectiveIdMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterKsefInboxMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterCashDeskMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterDebtLetterMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterCivilContractMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterPayrollMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterPayrollAdditionsMigrations(); });
    // Deferred: the product repository runs "Towary" when the stock is first used.
    VerbilModules().RegisterMigrations.push_back([] { RegisterStockMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterFiscalMigrations(); });
    VerbilModules().RegisterMigrations.push_back([] { RegisterServerMigrations(); });
    // Once for the program, not per database: their steps, person checks and payroll providers.
    RegisterHrRecordModule();
    RegisterMedicalDutyModule();
    RegisterTeacherModule();
    VerbilModules().RegisterCashDeskFunction = [] { RegisterCashFunction(QStringLiteral("Rozliczenia")); };
    InstallSchemaHooks();
    InstallWhiteListHooks();
    InstallTransferHooks();
    InstallTripHooks();
    InstallProjectHooks();
    // The list "Korekty do zrobienia": its steps and the purchase hooks that add to it.
    RegisterCorrections();
    InstallRefDataHooks();
    RegisterRefDataWindows();
    // After the reference data: its item "Wskaźniki" stays, and its function joins the payroll's.
    RegisterPayrollHub();
    // The stock functions, the product repository of the session, the usage check "Faktury" and the group
    // "Towary i magazyn".
    RegisterStockHub();
    RegisterDocumentArchive();
    RegisterLedgerLinks();
}

// Expects the start half to have run. It wraps or overwrites slots and appends hooks, so it too
// must run only once: a second run would wrap the link callbacks again and register the send
// window twice per session.
void WireVerbilSessionModules()
{
    // Slots of their own that nothing reads before the sign-in.
    InstallKsefReconciliationHooks();
    // The VAT register reads the final daily reports through the fiscal repository.
    RegisterFiscalVatSource();
    // The maker's news: the button in "Pomoc", the notices, and the checks after every sign-in.
    RegisterServerContent();
    RegisterPayrollImportWindows();
    // Catalogue items on purchase lines are kept from deletion.
    RegisterPurchaseProductsUsage();
    RegisterCompanyAccountsWindows();
    // The ledger's send window answers the books' sending service while the session's modules are linked.
    VerbilModules().RegisterLinks = [previous = VerbilModules().RegisterLinks](TVerbilSession& ASession) {
        // The capture copies the callback present before this assignment, so the chain grows by
        // one link and nothing registered earlier is lost. It may be empty, and calling an empty
        // std::function throws, hence the check. Code that later assigns this slot must wrap it in
        // the same way or the send window is no longer registered.
        if (previous) previous(ASession);
        RegisterKrSubmissionWindow();
    };
    VerbilModules().UnregisterLinks = [previous = VerbilModules().UnregisterLinks](TVerbilSession& ASession) {
        // Undone in the reverse order of linking: the send window goes first, while what the
        // earlier callbacks linked is still there.
        UnregisterKrSubmissionWindow();
        if (previous) previous(ASession);
    };
    RegisterContractorServices();
    RegisterContractorWindows();
    RegisterVehicleWindows();
    // The function receives the session and the repository as arguments, so nothing of a session
    // is captured here and one assignment serves every later session.
    FixedAssetRepositorySetup() = ConfigureFixedAssetRepository;
    RegisterAssetWindows();
    RegisterRegistriesSettingsPage();
    RegisterContractorDocumentChecks();
    RegisterInvoiceWindows();
    RegisterKsefDocumentServices();
    RegisterKsefInvoiceWindows();
    RegisterVatWindows();
    RegisterPurchaseWindows();
    RegisterVatEuWindows();
    RegisterFiscalWindows();
    RegisterCorrectionWindows();
    // Has to come before the documents are joined below, which expects the modules to have filled
    // their slots by then.
    RegisterFiscalObligationSlots();
    // After every module's registration: the hub's closures join them to each other.
    WireVerbilDocuments();
    RegisterVerbilAutoBackup();
    // Only fills the main window's hooks; the panel itself is created when a status bar is
    // attached.
    WireUpoPanel();
}

// Runs both halves at once, without waiting for a sign-in. Use either this or the deferred entry
// below, not both, since each runs the start half.
void WireVerbilModules()
{
    WireVerbilStartModules();
    WireVerbilSessionModules();
}

void WireVerbilModulesAfterSignIn()
{
    WireVerbilStartModules();
    // Stored, not called: the session half runs when the sign-in code invokes this slot. Until
    // then the windows and document hooks it registers are absent, so code that runs before the
    // first sign-in must not count on them.
    VerbilAfterSignInWiring() = &WireVerbilSessionModules;
}
