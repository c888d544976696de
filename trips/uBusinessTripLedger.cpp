/*
 * Reads trips as ledger and payroll entries and derives from them the amounts and texts those
 * modules use. Both lists share one SELECT and one row reader, and differ only in their condition:
 * a range of cost dates, or a person's payroll month. How an amount is treated depends on the kind
 * of person, as owners and cooperating persons follow other tax rules than the rest. Nothing is
 * written here, and a database without the trip table gives empty lists.
 */
#include "trips/uBusinessTripLedger.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

namespace {

// Ends with WHERE, so a condition must be appended. ReadTripLedgerEntry reads these columns by
// name; a field added there needs its column here.
const QString EntrySelect = QStringLiteral(
    "SELECT id, id_firma, numer, rodzaj_osoby, id_osoby, osoba, cel, miejsce, zagraniczna, data_rozliczenia, data_zatwierdzenia, sposob_wyplaty, "
    "razem, zwolnione, nadwyzka, koszt_podatkowy, saldo FROM podroz_sluzbowa WHERE ");

// The caller must have bound all parameters, as the query is opened here. The row object reads the
// query's current record, so one object serves the whole loop.
TBusinessTripLedgerEntries ReadEntries(TDbQuery& AQuery)
{
    TBusinessTripLedgerEntries entries;
    TDbRow r(AQuery);
    for (AQuery.Open(); !AQuery.Eof(); AQuery.Next())
        entries.push_back(ReadTripLedgerEntry(r));
    return entries;
}

} // namespace

// The brackets around the OR matter: without them a trip with an excess would match for any
// company, person and month. The text closes with ORDER BY, so no further condition can be
// appended to it.
const QString PayrollTripsCondition = QStringLiteral(
    "id_firma = :id_firma AND id_osoby = :id_osoby AND rodzaj_osoby = 1 AND wyplata_rok = :rok AND wyplata_miesiac = :miesiac "
    "AND stan IN (3, 4) AND (sposob_wyplaty = 3 OR nadwyzka > 0) ORDER BY wyjazd, id");

// Binds all four parameters of PayrollTripsCondition; a parameter added to that text must be added
// here too.
void BindPayrollTrips(TDbQuery& AQuery, qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth)
{
    SetParamInt(AQuery, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(AQuery, QStringLiteral("id_osoby"), APersonId);
    SetParamInt(AQuery, QStringLiteral("rok"), AYear);
    SetParamInt(AQuery, QStringLiteral("miesiac"), AMonth);
}

Currency TBusinessTripLedgerEntry::Column15Pln() const
{
    // Owners and cooperating persons enter the tax-deductible cost. For others only the part
    // within the limits counts, as an employee's excess reaches the books with the payroll: of
    // 1000 with an excess of 200, the exempt 800 is shown.
    return IsOwnerOrCooperating(PersonKind) ? TaxCostPln : ExemptPln;
}

Currency TBusinessTripLedgerEntry::PayrollTaxablePln() const
{
    return TTripPayrollAmounts::TaxableOf(PersonKind, ExcessPln);
}

Currency TBusinessTripLedgerEntry::PayrollRefundPln() const
{
    return TTripPayrollAmounts::RefundOf(PersonKind, PayoutMethod, BalancePln);
}

QString TBusinessTripLedgerEntry::Caption() const
{
    // Destination and purpose are left out with their punctuation when empty: "Delegacja 7 - ABC,
    // Berlin (targi)", or just "Delegacja 7 - ABC".
    QString text = QStringLiteral("Delegacja ") + Number + QStringLiteral(" - ") + PersonName;
    if (!Destination.isEmpty())
        text += QStringLiteral(", ") + Destination;
    if (!Purpose.isEmpty())
        text += QStringLiteral(" (") + Purpose + QStringLiteral(")");
    return text;
}

QString TBusinessTripLedgerEntry::Notes() const
{
    if (IsOwnerOrCooperating(PersonKind)) {
        // A note is needed only when part of the trip is not a tax cost: a total of 1000 with a
        // cost of 800 reports 200, equal amounts give no text.
        if (TaxCostPln >= TotalPln)
            return QString();
        return Format(QString::fromUtf8("Poza kosztami %s (diety ponad limit, ryczałty, kilometrówka - art. 23 ust. 1 pkt 52 ustawy o PIT)."),
                      TripAmountText(TotalPln - TaxCostPln, QString()));
    }
    // For the other persons the note depends on the excess alone, and its wording on whether it
    // goes through the payroll or through a bill or contract.
    if (ExcessPln <= Currency())
        return QString();
    const QString excess = TripAmountText(ExcessPln, QString());
    if (PersonKind == tpkEmployee)
        return Format(QString::fromUtf8("Nadwyżka ponad limity %s - przychód pracownika (PIT i ZUS) na liście płac, w KPiR w wynagrodzeniach z listy płac."),
                      excess);
    return Format(QString::fromUtf8("Nadwyżka ponad limity %s - przychód osoby rozliczany w rachunku lub umowie."), excess);
}

TBusinessTripLedgerEntry ReadTripLedgerEntry(const TDbRow& R)
{
    TBusinessTripLedgerEntry e;
    e.Id = R.Int("id");
    e.CompanyId = R.Int("id_firma");
    e.Number = R.Text("numer");
    e.PersonKind = TripPersonKindFromDb(R.Int("rodzaj_osoby"));
    e.PersonId = R.Int("id_osoby");
    e.PersonName = R.Text("osoba");
    e.Purpose = R.Text("cel");
    e.Destination = R.Text("miejsce");
    e.IsForeign = R.Int("zagraniczna") != 0;
    const TDateTime settled = R.DateTime("data_rozliczenia");
    // The settlement date comes first and the approval date replaces it when it is empty.
    // BusinessTripLedgerEntries filters by the same rule in SQL, so both must change together, or
    // entries would show dates outside the requested range.
    e.CostDate = DateOf(settled > 0 ? settled : R.DateTime("data_zatwierdzenia"));
    e.PayoutMethod = TripPayoutMethodFromDb(R.Int("sposob_wyplaty"));
    e.TotalPln = R.Money("razem");
    e.ExemptPln = R.Money("zwolnione");
    e.ExcessPln = R.Money("nadwyzka");
    e.TaxCostPln = R.Money("koszt_podatkowy");
    e.BalancePln = R.Money("saldo");
    return e;
}

bool TripTableExists(TDbConnection* AConnection)
{
    // The null test comes first because the connection is dereferenced right after it.
    return AConnection && TableExists(*AConnection, QStringLiteral("podroz_sluzbowa"));
}

TBusinessTripLedgerEntries BusinessTripLedgerEntries(TDbConnection* AConnection, qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    if (!TripTableExists(AConnection))
        return {};
    TDbQuery q(*AConnection, EntrySelect + QStringLiteral("id_firma = :id_firma AND stan IN (3, 4) AND COALESCE(data_rozliczenia, data_zatwierdzenia) >= :od "
                                                          "AND COALESCE(data_rozliczenia, data_zatwierdzenia) < :do "
                                                          "ORDER BY COALESCE(data_rozliczenia, data_zatwierdzenia), id"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamDateTime(q, QStringLiteral("od"), DateOf(ADateFrom));
    // Both days are included: the upper bound is midnight after the last day and is itself
    // excluded, so a trip settled at 15:00 on the last day still counts.
    SetParamDateTime(q, QStringLiteral("do"), DateOf(ADateTo) + 1);
    return ReadEntries(q);
}

TBusinessTripLedgerEntries PayrollTripEntries(TDbConnection* AConnection, qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth)
{
    if (!TripTableExists(AConnection))
        return {};
    TDbQuery q(*AConnection, EntrySelect + PayrollTripsCondition);
    BindPayrollTrips(q, ACompanyId, APersonId, AYear, AMonth);
    return ReadEntries(q);
}
