/*
 * Carries trips into the payroll and the payroll's decisions back to the trips. Register installs
 * a component provider, which turns an employee's trips of a month into pay components, and hooks
 * through which the trip side asks what approved lists paid, what they block and for a
 * recalculation. The trip id kept as the component's source ties the two sides together, and the
 * look-ups here search by it. The hooks capture raw pointers, so Unregister has to run before the
 * connection or the payroll repository goes away.
 */
#include "trips/uBusinessTripPayroll.h"

#include "trips/uBusinessTripLedger.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QSet>

namespace {

constexpr int ComponentNameMaxLength = 100;

// The trip components on lists of the company; the callers add their own condition.
const QString TripComponentsSql = QStringLiteral(
    "SELECT s.id_zrodla, l.id AS id_listy, l.numer, l.stan, l.data_wyplaty FROM lista_plac_skladnik s "
    "JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja JOIN lista_plac l ON l.id = p.id_lista_plac "
    "WHERE l.id_firma = :id_firma AND s.rodzaj IN (:nadwyzka, :zwrot) AND s.id_zrodla > 0 AND ");

// Binds only the parameters that TripComponentsSql itself contains; each caller binds those of the
// condition it appended.
void BindTripKinds(TDbQuery& AQuery, qint32 ACompanyId)
{
    SetParamInt(AQuery, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(AQuery, QStringLiteral("nadwyzka"), PayComponentKindToDb(TPayComponentKind::pckTripTaxable));
    SetParamInt(AQuery, QStringLiteral("zwrot"), PayComponentKindToDb(TPayComponentKind::pckTripRefund));
}

TPayComponent TripComponent(TPayComponentKind AKind, Currency AAmount, const QString& AName, qint32 ATripId)
{
    TPayComponent c = NewPayComponent(AKind, AAmount);
    c.Name = AName.left(ComponentNameMaxLength);
    // The trip id is what the look-ups read back as id_zrodla. Without it a list could not tell
    // that another one already carries the trip.
    c.SourceId = ATripId;
    return c;
}

} // namespace

void TBusinessTripPayroll::Register(TDbConnection* AConnection, TPayrollRepository* APayroll)
{
    if (!AConnection)
        throw EArgumentException(QString::fromUtf8("Most delegacji do listy płac wymaga połączenia z bazą danych."));
    TPayrollRepository::RegisterComponentProvider(ProviderKey, TripPayrollComponents);
    TripPayrollPaymentsHook = [AConnection](qint32 ACompanyId) { return ReadTripPayrollPayments(*AConnection, ACompanyId); };
    TripPayrollLockHook = [AConnection](qint32 ACompanyId, qint32 ATripId, qint32 APersonId, int AYear, int AMonth) {
        return ApprovedPayrollMessage(*AConnection, ACompanyId, ATripId, APersonId, AYear, AMonth);
    };
    // Emptied first, so that registering without a payroll repository also removes a recalculation
    // hook left by an earlier call.
    TripPayrollRecalcHook = {};
    // The company and the month are dropped: the recalculation goes by person and starts on 1
    // January of the year.
    if (APayroll)
        TripPayrollRecalcHook = [APayroll](qint32, qint32 APersonId, int AYear, int) { RecalculatePayrollForTrip(APayroll, APersonId, AYear); };
}

void TBusinessTripPayroll::Unregister()
{
    TPayrollRepository::UnregisterComponentProvider(ProviderKey);
    TripPayrollPaymentsHook = {};
    TripPayrollLockHook = {};
    TripPayrollRecalcHook = {};
}

// Lets the callers answer with nothing on a database that has no payroll, instead of failing on a
// missing table.
bool PayrollTablesExist(TDbConnection& AConnection)
{
    return TableExists(AConnection, QStringLiteral("lista_plac_skladnik")) && TableExists(AConnection, QStringLiteral("lista_plac"));
}

TPayComponents TripPayrollComponents(TPayrollRepository& ARepository, const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain)
{
    TPayComponents components;
    if (!AMain || AContract.PersonId <= 0 || AItem.PaymentDate <= 0)
        return components;
    // The payment date picks the trips, not the period the list is for: a list paid on 5 February
    // 2025 asks for the trips of year 2025, month 2.
    int year = 0, month = 0, day = 0;
    DecodeDate(AItem.PaymentDate, year, month, day);
    TDbConnection& connection = ARepository.Connection();
    // Most employees have no trip of the month: their trips are read before the dearer contract check.
    const TBusinessTripLedgerEntries trips = PayrollTripEntries(&connection, AContract.CompanyId, AContract.PersonId, year, month);
    if (trips.empty() || !ARepository.IsGrantContract(AItem, AContract))
        return components;
    // A trip another list of the company already carries, draft or approved, is not paid twice. Only the
    // person's items can carry the person's trips; naming them lets the look-up use the person's index
    // instead of reading every component of the company.
    QSet<qint32> elsewhere;
    if (PayrollTablesExist(connection)) {
        // The list being calculated is left out by its id; otherwise a recalculation would find
        // its own components and drop the trips it already holds.
        TDbQuery q(connection, TripComponentsSql + QStringLiteral("l.id <> :id_listy AND p.id_umowa_wykonawca = :id_osoby"));
        BindTripKinds(q, AContract.CompanyId);
        SetParamInt(q, QStringLiteral("id_listy"), AItem.PayrollId);
        SetParamInt(q, QStringLiteral("id_osoby"), AContract.PersonId);
        for (q.Open(); !q.Eof(); q.Next())
            elsewhere.insert(q.FieldByName(QStringLiteral("id_zrodla")).AsInteger());
    }
    for (const TBusinessTripLedgerEntry& trip : trips) {
        if (elsewhere.contains(trip.Id))
            continue;
        // The two amounts are tested separately, so a trip may add both components, one or none.
        // With 120.00 taxable and a refund of 0.00 only the excess component is added.
        if (trip.PayrollTaxablePln() > Currency())
            components << TripComponent(TPayComponentKind::pckTripTaxable, trip.PayrollTaxablePln(),
                                        Format(QString::fromUtf8("Podróż służbowa - nadwyżka ponad limit (%s)"), trip.Number), trip.Id);
        if (trip.PayrollRefundPln() > Currency())
            components << TripComponent(TPayComponentKind::pckTripRefund, trip.PayrollRefundPln(),
                                        Format(QString::fromUtf8("Zwrot kosztów podróży służbowej (%s)"), trip.Number), trip.Id);
    }
    return components;
}

TTripPayrollPayments ReadTripPayrollPayments(TDbConnection& AConnection, qint32 ACompanyId)
{
    TTripPayrollPayments payments;
    if (!PayrollTablesExist(AConnection))
        return payments;
    // Sorting by payment date and then by list id makes the first row of a trip the one from its
    // earliest list, which the loop below relies on.
    TDbQuery q(AConnection, TripComponentsSql + QStringLiteral("l.stan = :stan ORDER BY l.data_wyplaty, l.id"));
    BindTripKinds(q, ACompanyId);
    SetParamInt(q, QStringLiteral("stan"), PayrollStatusToDb(TPayrollStatus::prsApproved));
    QSet<qint32> listed;
    TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        const qint32 tripId = r.Int("id_zrodla");
        // A trip with both an excess and a refund gives two rows, and further lists give more; the
        // first row wins.
        if (listed.contains(tripId))
            continue;
        listed.insert(tripId);
        TTripPayrollPayment p;
        p.TripId = tripId;
        p.PayrollId = r.Int("id_listy");
        p.PayrollNumber = r.Text("numer");
        p.PaymentDate = DateOf(r.DateTime("data_wyplaty"));
        payments.push_back(p);
    }
    return payments;
}

// Asks two independent questions, the trip first: whether an approved list carries it, then
// whether the person has an approved list paid in the month. A trip id, or a person and month,
// outside the valid range skips its question.
QString ApprovedPayrollMessage(TDbConnection& AConnection, qint32 ACompanyId, qint32 ATripId, qint32 APersonId, int AYear, int AMonth)
{
    if (!PayrollTablesExist(AConnection))
        return QString();
    const int approved = PayrollStatusToDb(TPayrollStatus::prsApproved);
    if (ATripId > 0) {
        TDbQuery q(AConnection, TripComponentsSql + QStringLiteral("l.stan = :stan AND s.id_zrodla = :id_delegacji"));
        BindTripKinds(q, ACompanyId);
        SetParamInt(q, QStringLiteral("stan"), approved);
        SetParamInt(q, QStringLiteral("id_delegacji"), ATripId);
        q.Open();
        if (!q.Eof())
            return Format(QString::fromUtf8("Delegacja jest na zatwierdzonej liście płac %s - najpierw cofnij zatwierdzenie listy płac."),
                          q.FieldByName(QStringLiteral("numer")).AsString());
    }
    // Year and month 0 skip this part, and EncodeDate below gets real months only.
    if (APersonId > 0 && AYear >= 2000 && AYear <= 2099 && AMonth >= 1 && AMonth <= 12) {
        TDbQuery q(AConnection, QStringLiteral("SELECT l.numer FROM lista_plac l JOIN lista_plac_pozycja p ON p.id_lista_plac = l.id "
                                               "WHERE l.id_firma = :id_firma AND l.stan = :stan AND p.id_umowa_wykonawca = :id_osoby "
                                               "AND l.data_wyplaty >= :od AND l.data_wyplaty < :do ORDER BY l.id"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(q, QStringLiteral("stan"), approved);
        SetParamInt(q, QStringLiteral("id_osoby"), APersonId);
        const TDateTime first = EncodeDate(AYear, AMonth, 1);
        SetParamDateTime(q, QStringLiteral("od"), first);
        // The range is open at its end, so a payment on the last day counts whatever its time.
        // December 2025 runs from 1 December 2025 to before 1 January 2026; without the special
        // case it would ask for month 13.
        SetParamDateTime(q, QStringLiteral("do"), AMonth == 12 ? EncodeDate(AYear + 1, 1, 1) : EncodeDate(AYear, AMonth + 1, 1));
        q.Open();
        if (!q.Eof())
            return Format(QString::fromUtf8("Lista płac %s pracownika z wypłatą w %.2d.%d jest zatwierdzona - składników delegacji nie da się już "
                                            "na nią dodać. Wybierz późniejszy miesiąc wypłaty albo cofnij zatwierdzenie listy."),
                          q.Fields(0).AsString(), AMonth, AYear);
    }
    return QString();
}

void RecalculatePayrollForTrip(TPayrollRepository* APayroll, qint32 APersonId, int AYear)
{
    if (!APayroll || APersonId <= 0 || !PayrollTablesExist(APayroll->Connection()))
        return;
    // A year outside 2000-2099 passes 0 as the start instead of building a date from it.
    const TDateTime from = AYear >= 2000 && AYear <= 2099 ? EncodeDate(AYear, 1, 1) : TDateTime(0);
    try {
        RecalculatePersonCausedBy(*APayroll, APersonId, from);
    } catch (const EPayrollError& e) {
        // Only payroll errors are translated for the trip side; other exceptions pass through
        // unchanged.
        throw EBusinessTripError(QString::fromUtf8("Nie można przeliczyć list płac pracownika: ") + e.Message());
    }
}
