#pragma once
// The registry of the books' document sources and analytic dictionaries that need only the database
// connection and the company's source settings.

#include "ledger/posting/uKrSourceSettings.h"
#include "ledger/posting/uKrSources.h"

#include <memory>

class TDbConnection;
class TCivilContractRepository;
class TPayrollRepository;

// The sales, purchase, VAT settlement, bank-statement, interest-note and cash sources in this order (with a
// payroll store, its payroll-list source right after the cash one, posted by APayrollDate, then its ZUS and
// PIT sources; the bills of AContracts, else of the payroll store's own register), then the
// contractor, bank-account, fixed-asset, vehicle, employee and cash-desk dictionaries; the settings' rate
// look-up, else the stored NBP rates.
// EArgumentNilException without a connection (neither is owned).
std::unique_ptr<TKrSourceRegistry> KrSourceRegistryStandard(TDbConnection* AConnection, const TKrSourceSettings& ASettings,
                                                            TPayrollRepository* APayroll = nullptr,
                                                            TKrPayrollPostingDate APayrollDate = kpdMonthEnd,
                                                            TCivilContractRepository* AContracts = nullptr);
