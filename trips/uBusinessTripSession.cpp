/*
 * Ties the business-trip services to one database connection for the life of the session. The
 * constructor builds the rate provider, hands it to the repository and installs the program-wide
 * hooks; the destructor takes the hooks down again. The person list reached through a hook is read
 * from the payroll repository, under rights granted for that reading alone, and comes back empty
 * when it cannot be read.
 */
#include "trips/uBusinessTripSession.h"

#include "trips/uBusinessTripParental.h"
#include "trips/uBusinessTripPayroll.h"

#include "db/uDbMigrations.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/data/DbConnection.h"

#include <algorithm>
#include <exception>

// The connection and the payroll repository are kept as plain pointers and not deleted here, so
// both must outlive the session.
TBusinessTripSession::TBusinessTripSession(TDbConnection* AConnection, TIndicatorService* AIndicators,
                                           TExchangeRateService* AExchangeRates, TPayrollRepository* APayroll)
    : FConnection(AConnection), FPayroll(APayroll)
{
    if (!AConnection)
        throw EArgumentException(QString::fromUtf8("Sesja delegacji wymaga połączenia z bazą danych."));
    // Session and repository share this provider, so a runner set later through SetRateFetchRunner
    // also serves the repository.
    FRateProvider = std::make_shared<TTripServiceRateProvider>(AIndicators, AExchangeRates);
    FRepository = std::make_unique<TBusinessTripRepository>(AConnection, FRateProvider);
    // Captures the payroll pointer, not the session, and calls a static method. Without payroll
    // the hook still exists and yields an empty list.
    TripPersonsHook = [APayroll](qint32 ACompanyId, TTripPersonKind AKind) { return Persons(APayroll, ACompanyId, AKind); };
    if (APayroll) {
        TBusinessTripPayroll::Register(AConnection, APayroll);
        TBusinessTripParental::Register(APayroll);
    }
}

// Clears the hooks whoever installed them, so an old session must be destroyed before the next is
// built, or it would remove the new one's hooks.
TBusinessTripSession::~TBusinessTripSession()
{
    TBusinessTripPayroll::Unregister();
    TBusinessTripParental::Unregister();
    // Also the cash, transfer and vehicle hooks that the other bridges installed for this connection.
    ClearTripHooks();
}

bool TBusinessTripSession::IsSupported(const TDbConnection* AConnection)
{
    return AConnection && AConnection->Connected() && TBusinessTripRepository::IsSupportedConnection(AConnection);
}

void TBusinessTripSession::SetRateFetchRunner(TTripRateFetchRunner ARunner)
{
    FRateProvider->SetFetchRunner(std::move(ARunner));
}

namespace {

TTripPersonOption PersonOption(TTripPersonKind AKind, const TContractPerson& APerson, const QString& APosition)
{
    TTripPersonOption option = TTripPersonOption::Make(AKind, APerson.Id, APerson.LastFirstName(), APosition);
    option.BankAccount = APerson.BankAccount;
    return option;
}

// Both end days count, and an end of 0 or less means no end. A contract from day 100 to 130 is in
// force on day 130 but not on 131. AToday must have no time part, or the last day would be lost.
bool InForce(const TEmploymentContract& AContract, TDateTime AToday)
{
    return !(AContract.StartDate > AToday) && (AContract.EndDate <= 0 || !(AContract.EndDate < AToday));
}

TTripPersonOptions EmployeeOptions(TPayrollRepository& APayroll, qint32 ACompanyId)
{
    TTripPersonOptions result;
    const TEmploymentContracts contracts = APayroll.GetContracts(ACompanyId, 0);
    const TDateTime today = DateOf(APayroll.Now());
    for (const TContractPerson& person : APayroll.GetEmployees(ACompanyId, false)) {
        QString position;
        // The first position found is kept as a fallback, and a contract in force replaces it;
        // with several in force the last one wins.
        for (const TEmploymentContract& contract : contracts) {
            if (contract.PersonId != person.Id)
                continue;
            // A future contract is asked for its first day: with today 100 and a start of 120 the
            // terms of day 120 are read.
            const TEmploymentTerms terms = APayroll.TermsOn(contract, std::max(DateOf(contract.StartDate), today));
            if (position.isEmpty() || InForce(contract, today))
                position = terms.Position;
        }
        result.push_back(PersonOption(tpkEmployee, person, position));
    }
    return result;
}

// The trip is ordered for a person of the register: a user who keeps trips reads the persons and the
// contracts' positions for that choice, under his trips right (never for nobody signed in).
QStringList TripPersonReads()
{
    if (!SessionHasRight(TripFunction, TUserPermissions{upView, upAdd, upEdit}))
        return {};
    return GrantedRights(EmploymentContractsFunction, {upView}) + GrantedRights(CivilContractsFunction, {upView});
}

} // namespace

TTripPersonOptions TBusinessTripSession::Persons(TPayrollRepository* APayroll, qint32 ACompanyId, TTripPersonKind AKind)
{
    TTripPersonOptions result;
    if (!APayroll || ACompanyId <= 0 || (AKind != tpkEmployee && AKind != tpkOther))
        return result;
    if (!APayroll->Connection().Connected())
        return result;
    try {
        // The rights last until this object leaves the try block, so the reads below must stay
        // inside it.
        const TCausedWriteScope reads(TripPersonReads());
        TDbMigrator& migrator = TDbMigrator::Global();
        // Version 0 means the module's tables have not been created, so reading them would fail.
        if (migrator.CurrentVersion(APayroll->Connection(), QStringLiteral("Umowy")) == 0)
            return result;
        if (AKind == tpkOther) {
            for (const TContractPerson& person : APayroll->Persons().GetPersons(ACompanyId, false))
                result.push_back(PersonOption(tpkOther, person, QString()));
            return result;
        }
        // Tested after the other persons are served, because just the employees' contracts need
        // this module.
        if (migrator.CurrentVersion(APayroll->Connection(), QStringLiteral("Place")) == 0)
            return result;
        return EmployeeOptions(*APayroll, ACompanyId);
    } catch (const std::exception& e) {
        LogError(QString::fromUtf8("Delegacje - nie można odczytać osób z kartoteki kadr: ") + QString::fromUtf8(e.what()));
        return TTripPersonOptions();
    }
}
