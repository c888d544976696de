#pragma once
// The business-trip services of one database connection: the rate provider over the indicators and NBP
// rates, the repository, the persons a trip can be ordered for and, with a payroll repository, the payroll
// bridge and the consent check. Its hooks are program-wide, so one session is expected at a time.

#include "trips/uBusinessTripHooks.h"
#include "trips/uBusinessTripRepository.h"
#include "trips/uTripRateProvider.h"

#include <memory>

class TDbConnection;
class TExchangeRateService;
class TIndicatorService;
class TPayrollRepository;

class TBusinessTripSession {
public:
    // EArgumentException without a connection; the services and the payroll repository may be absent.
    TBusinessTripSession(TDbConnection* AConnection, TIndicatorService* AIndicators, TExchangeRateService* AExchangeRates,
                         TPayrollRepository* APayroll);
    ~TBusinessTripSession();
    TBusinessTripSession(const TBusinessTripSession&) = delete;
    TBusinessTripSession& operator=(const TBusinessTripSession&) = delete;

    static bool IsSupported(const TDbConnection* AConnection);
    // Employees (with the position of their contract) or other persons of the company; never raises.
    static TTripPersonOptions Persons(TPayrollRepository* APayroll, qint32 ACompanyId, TTripPersonKind AKind);

    TDbConnection* Connection() const { return FConnection; }
    TPayrollRepository* Payroll() const { return FPayroll; }
    TBusinessTripRepository& Repository() const { return *FRepository; }
    TTripServiceRateProvider& RateProvider() const { return *FRateProvider; }
    // How a missing NBP table is downloaded for the settlement and the advances.
    void SetRateFetchRunner(TTripRateFetchRunner ARunner);

private:
    TDbConnection* FConnection;
    TPayrollRepository* FPayroll;
    std::shared_ptr<TTripServiceRateProvider> FRateProvider;
    std::unique_ptr<TBusinessTripRepository> FRepository;
};
