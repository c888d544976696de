/*
 * Puts together the registry of sources and dictionaries that the ledger posts from, on one
 * connection and one set of settings. The rate lookup is settled first because several sources
 * take it, then the sources are added, and the dictionaries last. Payroll and contract sources
 * join only when there is a repository to read them from, so the content of the registry depends
 * on the arguments.
 */
#include "ledger/links/uKrSourceRegistry.h"

#include "ledger/links/uKrContractBillSource.h"
#include "ledger/links/uKrPayerSources.h"
#include "ledger/links/uKrPayrollSource.h"
#include "payroll/storage/uPayrollRepository.h"

#include "ledger/links/uKrAccrualSource.h"
#include "ledger/links/uKrBankSource.h"
#include "ledger/links/uKrCashSource.h"
#include "ledger/links/uKrDepreciationSource.h"
#include "ledger/links/uKrFiscalSource.h"
#include "ledger/links/uKrLinkDictionaries.h"
#include "ledger/links/uKrNoteSource.h"
#include "ledger/links/uKrPurchaseSource.h"
#include "ledger/links/uKrSalesSource.h"
#include "ledger/links/uKrVatSource.h"

std::unique_ptr<TKrSourceRegistry> KrSourceRegistryStandard(TDbConnection* AConnection, const TKrSourceSettings& ASettings,
                                                            TPayrollRepository* APayroll, TKrPayrollPostingDate APayrollDate,
                                                            TCivilContractRepository* AContracts)
{
    if (!AConnection)
        throw EArgumentNilException(QString::fromUtf8("Rejestr źródeł ksiąg wymaga połączenia z bazą danych."));
    // A lookup given in the settings wins over the stored NBP rates. Sales, bank statements and
    // interest notes receive the same one, so they convert by the same rates.
    const TKrRateLookup rates = ASettings.Rates ? ASettings.Rates : TKrSourceTools::NbpRates(AConnection);
    // A source that cannot be built frees what was registered so far with the registry.
    auto registry = std::make_unique<TKrSourceRegistry>();
    registry->AddSource(std::make_shared<TKrSalesInvoiceSource>(AConnection, ASettings.Sales, rates));
    // Kept in a variable because the desks are set by a separate call, made before the source
    // enters the registry.
    auto fiscal = std::make_shared<TKrFiscalReportSource>(AConnection, ASettings.FiscalCategory);
    fiscal->SetDesks(ASettings.FiscalDesks);
    registry->AddSource(fiscal);
    registry->AddSource(std::make_shared<TKrPurchaseInvoiceSource>(AConnection, ASettings.Purchases));
    registry->AddSource(std::make_shared<TKrVatSettlementSource>(AConnection));
    registry->AddSource(std::make_shared<TKrBankStatementSource>(AConnection, ASettings.Bank, rates));
    registry->AddSource(std::make_shared<TKrInterestNoteSource>(AConnection, rates));
    registry->AddSource(std::make_shared<TKrDepreciationSource>(AConnection, ASettings.DepreciationPlan));
    registry->AddSource(std::make_shared<TKrCashSource>(AConnection));
    // Without a payroll repository these three are left out and APayrollDate has no effect; with
    // one, the date rule goes to the payroll source alone.
    if (APayroll) {
        registry->AddSource(std::make_shared<TKrPayrollSource>(APayroll, APayrollDate));
        registry->AddSource(std::make_shared<TKrZusSource>(APayroll));
        registry->AddSource(std::make_shared<TKrPit4Source>(APayroll));
    }
    // Contracts passed by the caller take precedence; otherwise the payroll's own are used. The
    // pointer then refers to an object reached through APayroll, not to one made here. With
    // neither argument there is no contract bill source.
    if (!AContracts && APayroll)
        AContracts = &APayroll->Persons();
    if (AContracts)
        registry->AddSource(std::make_shared<TKrContractBillSource>(AContracts));
    registry->AddSource(std::make_shared<TKrAccrualSource>(AConnection));
    registry->AddDictionary(std::make_shared<TKrContractorDictionary>(AConnection));
    registry->AddDictionary(std::make_shared<TKrBankAccountDictionary>(AConnection));
    registry->AddDictionary(std::make_shared<TKrFixedAssetDictionary>(AConnection));
    registry->AddDictionary(std::make_shared<TKrVehicleDictionary>(AConnection));
    registry->AddDictionary(std::make_shared<TKrProjectDictionary>(AConnection));
    // The one dictionary here that is built without the connection.
    registry->AddDictionary(std::make_shared<TKrTaxOfficeDictionary>());
    registry->AddDictionary(std::make_shared<TKrCurrencyDictionary>(AConnection));
    registry->AddDictionary(std::make_shared<TKrEmployeeDictionary>(AConnection));
    registry->AddDictionary(std::make_shared<TKrCashDeskDictionary>(AConnection));
    // Ownership of the registry passes to the caller, along with the sources and dictionaries it
    // shares.
    return registry;
}
