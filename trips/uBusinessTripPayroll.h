#pragma once
// The two ways a trip reaches the payroll: the excess over the tax-free limits as taxable pay and a trip
// paid by the payroll as a refund, both on the employee's main item of the month's list; and back towards
// the trips, which trips approved lists paid, what an approved list forbids and the recalculation of an
// employee's draft lists after a trip changed.

#include "trips/uBusinessTripHooks.h"

#include "payroll/model/uPayroll.h"

class TDbConnection;
class TPayrollRepository;

class TBusinessTripPayroll {
public:
    inline static const QString ProviderKey = QStringLiteral("Delegacje");

    // EArgumentException without a connection. APayroll may be absent: then nothing is recalculated.
    static void Register(TDbConnection* AConnection, TPayrollRepository* APayroll);
    static void Unregister();
};

TPayComponents TripPayrollComponents(TPayrollRepository& ARepository, const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain);
// The trips of the company paid on approved lists, each once with its earliest list.
TTripPayrollPayments ReadTripPayrollPayments(TDbConnection& AConnection, qint32 ACompanyId);
// Empty, or why an approved list forbids changing the trip (year and month 0) or adding to the month's list.
QString ApprovedPayrollMessage(TDbConnection& AConnection, qint32 ACompanyId, qint32 ATripId, qint32 APersonId, int AYear, int AMonth);
// The person's draft items from 1 January of the year; a payroll error comes back as EBusinessTripError.
void RecalculatePayrollForTrip(TPayrollRepository* APayroll, qint32 APersonId, int AYear);
bool PayrollTablesExist(TDbConnection& AConnection);
