#pragma once
// Settled trips in the compact read-only form the books and the payroll take them in, read straight from
// podroz_sluzbowa on any connection that has the table, without the trip repository.

#include "trips/uBusinessTrip.h"

#include <vector>

class TDbConnection;
class TDbQuery;
class TDbRow;

struct TBusinessTripLedgerEntry {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Number;
    TTripPersonKind PersonKind = tpkEmployee;
    qint32 PersonId = 0;
    QString PersonName;
    QString Purpose;
    QString Destination;
    bool IsForeign = false;
    TDateTime CostDate = 0;
    TTripPayoutMethod PayoutMethod = tpmTransfer;
    Currency TotalPln;
    Currency ExemptPln;
    Currency ExcessPln;
    Currency TaxCostPln;
    Currency BalancePln;

    // The tax-deductible cost in the books: the tax cost for an owner or a cooperating person, the exempt
    // part for anyone else.
    Currency Column15Pln() const;
    Currency PayrollTaxablePln() const;
    Currency PayrollRefundPln() const;
    QString Caption() const;
    QString Notes() const;
};
using TBusinessTripLedgerEntries = std::vector<TBusinessTripLedgerEntry>;

TBusinessTripLedgerEntry ReadTripLedgerEntry(const TDbRow& ARow);
bool TripTableExists(TDbConnection* AConnection);
// Approved and paid trips whose cost day lies from ADateFrom to ADateTo, both days included.
TBusinessTripLedgerEntries BusinessTripLedgerEntries(TDbConnection* AConnection, qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo);
// The condition over podroz_sluzbowa of an employee's trips paid with a month's list: parameters id_firma,
// id_osoby, rok and miesiac, ordered by departure.
extern const QString PayrollTripsCondition;
void BindPayrollTrips(TDbQuery& AQuery, qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth);
// An employee's trips to pay with the payroll list of a month: paid by payroll or with an excess.
TBusinessTripLedgerEntries PayrollTripEntries(TDbConnection* AConnection, qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth);
