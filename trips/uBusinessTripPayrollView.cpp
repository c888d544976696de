/*
 * Connects stored trips with payroll lists: it reads an employee's trips of a payout month with
 * their amounts, and copies onto the trips what the approved lists paid. SyncPayrollPaid works in
 * both directions and knows its own marks by the prefix of the payout document, so that text is
 * data and not just a label.
 */
#include "trips/uBusinessTripRepository.h"

#include "trips/uBusinessTripLedger.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"

namespace {

const QString PayrollDocumentPrefix = QString::fromUtf8("Lista płac ");
constexpr int PayrollDocumentMaxLength = 60;

} // namespace

// The trips hold the header columns and stored totals only; stages, costs and other items stay
// empty.
TBusinessTrips TBusinessTripRepository::PayrollTrips(qint32 ACompanyId, qint32 APersonId, qint32 AYear, qint32 AMonth)
{
    TBusinessTrips trips;
    if (!SchemaReady())
        return trips;
    TDbQuery q(*FConnection, TripSelect() + PayrollTripsCondition);
    BindPayrollTrips(q, ACompanyId, APersonId, AYear, AMonth);
    TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next())
        trips.push_back(ReadTrip(r));
    return trips;
}

TTripPayrollAmounts TBusinessTripRepository::PayrollAmounts(qint32 ACompanyId, qint32 APersonId, qint32 AYear, qint32 AMonth)
{
    return TripPayrollAmountsOf(PayrollTrips(ACompanyId, APersonId, AYear, AMonth));
}

int TBusinessTripRepository::SyncPayrollPaid(qint32 ACompanyId)
{
    // Only a mirror of the approved lists, so the right to see trips is enough; nobody signed in holds none.
    if (!TripPayrollPaymentsHook || !SessionHasRight(TripFunction, upView) || !SchemaReady())
        return 0;
    const TTripPayrollPayments payments = TripPayrollPaymentsHook(ACompanyId);
    TBusinessTrips candidates;
    {
        // The block ends this query before the transactions below start on the same connection.
        TDbQuery q(*FConnection,
                   TripSelect() + QStringLiteral("id_firma = :id_firma AND rodzaj_osoby = 1 AND sposob_wyplaty = 3 AND stan IN (3, 4)"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        TDbRow r(q);
        for (q.Open(); !q.Eof(); q.Next())
            candidates.push_back(ReadTrip(r));
    }
    const QString author = QStringLiteral("program");
    int changed = 0;
    for (const TBusinessTrip& trip : candidates) {
        const TTripPayrollPayment* payment = nullptr;
        for (const TTripPayrollPayment& p : payments)
            if (p.TripId == trip.Id) {
                payment = &p;
                break;
            }
        // A paid trip that still has a payment is left as it is. Each change has its own
        // transaction, so a later failure keeps the earlier ones.
        if (payment && trip.State == tsApproved) {
            const QString document = (PayrollDocumentPrefix + payment->PayrollNumber).left(PayrollDocumentMaxLength);
            InTransaction([&] { ChangeToPaid(trip, payment->PaymentDate, document, payment->PayrollId, author); });
            ++changed;
        } else if (!payment && trip.State == tsPaid && trip.PayoutDocument.startsWith(PayrollDocumentPrefix, Qt::CaseInsensitive)) {
            // Only a document starting with the payroll prefix is undone, so a payment recorded in
            // another way survives.
            InTransaction([&] { ChangeToUnpaid(trip, author); });
            ++changed;
        }
    }
    return changed;
}
