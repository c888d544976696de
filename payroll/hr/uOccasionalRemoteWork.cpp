/*
 * Keeps the register of occasional remote work: periods of a person with a number of days, held to
 * a yearly limit. NewRemoteWorkEntry prepares an entry; SaveEntry normalizes it, then validates it
 * and checks it against the company, the person, the employment contracts and the stored entries,
 * and writes it within the same transaction. Reads by GetEntries, FindEntry and DaysIn go through
 * Query, which fills records by means of RwColumns. An entry has to stay within one calendar year,
 * because the yearly total assigns its days by the first day alone.
 */
#include "payroll/hr/uOccasionalRemoteWork.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollModuleRows.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchemaText.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "db/uDbColumnMap.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/PolishText.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace {

const QString RwTable = QStringLiteral("praca_zdalna_okazjonalna");

// One map serves reading in Query, binding and the INSERT column list in SaveEntry, and
// NormalizedRemoteWorkEntry. A new stored field has to be added here, in the table definition and,
// by hand, in the SET list of the UPDATE. The id, the audit fields and PersonName are outside the
// map and are filled separately.
const TDbColumnMap<TRemoteWorkEntry> RwColumns = TDbColumnMap<TRemoteWorkEntry>()
                                                     .Int("id_firma", &TRemoteWorkEntry::CompanyId)
                                                     .Int("id_umowa_wykonawca", &TRemoteWorkEntry::PersonId)
                                                     .Day("data_od", &TRemoteWorkEntry::DateFrom)
                                                     .Day("data_do", &TRemoteWorkEntry::DateTo)
                                                     .Int("dni", &TRemoteWorkEntry::Days)
                                                     .Day("data_wniosku", &TRemoteWorkEntry::RequestDate)
                                                     .Text("uwagi", &TRemoteWorkEntry::Notes);
// Sets both the width of the uwagi column and the check in ValidateRemoteWorkEntry. Raising it
// does not widen a table that already exists; that takes a further migration step.
constexpr int RwNotesLimit = 500;

QString RwText(const char* AText)
{
    return QString::fromUtf8(AText);
}

QString RwNotFound()
{
    return RwText("Nie znaleziono wpisu pracy zdalnej - mógł zostać usunięty.");
}

int RwYear(TDateTime ADay)
{
    return ToQDate(ADay).year();
}

// Whole calendar days of the period, both ends included.
int RwCalendarDays(TDateTime AFirst, TDateTime ALast)
{
    // Rounding absorbs floating-point error in the difference, and the added 1 counts the first
    // day: 30.03 to 02.04 gives 3 + 1 = 4. A reversed period gives zero or less, so the dates must
    // be in order.
    return static_cast<int>(std::lround(DateOf(ALast) - DateOf(AFirst))) + 1;
}

} // namespace

// ---- schema ------------------------------------------------------------------------------------------------

void CreateRemoteWorkSchema(TDbConnection& AConnection)
{
    using namespace PayrollSchemaText;
    const TPlaceTypes T(AConnection);
    // The CHECK is only a wide bound with room for a whole leap year; the limits by period length
    // and by year are enforced in ValidateRemoteWorkEntry and SaveEntry.
    AConnection.ExecSQL(CreateTable(T, RwTable,
                                    {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                                     Col(QStringLiteral("data_od"), T.Date, true), Col(QStringLiteral("data_do"), T.Date, true),
                                     Col(QStringLiteral("dni"), T.Small, true), Col(QStringLiteral("data_wniosku"), T.Date),
                                     Col(QStringLiteral("uwagi"), T.Text(RwNotesLimit))},
                                    Audit::NoVersion,
                                    {QStringLiteral("CONSTRAINT fk_praca_zdalna_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                                     QStringLiteral("CONSTRAINT fk_praca_zdalna_osoba FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                                     QStringLiteral("CONSTRAINT ck_praca_zdalna_dni CHECK (dni BETWEEN 1 AND 366)")}));
    AConnection.ExecSQL(QStringLiteral("CREATE INDEX ix_praca_zdalna_osoba ON praca_zdalna_okazjonalna (id_umowa_wykonawca)"));
}

// ---- routines ----------------------------------------------------------------------------------------------

TRemoteWorkEntry NewRemoteWorkEntry(qint32 ACompanyId, qint32 APersonId, TDateTime AFirst, TDateTime ALast)
{
    TRemoteWorkEntry e;
    e.CompanyId = ACompanyId;
    e.PersonId = APersonId;
    e.DateFrom = DateOf(AFirst);
    e.DateTo = DateOf(ALast);
    // Working days are a proposal that may be changed before saving. Without a first day, or with
    // a reversed period, the calendar is not asked and Days stays 0, which ValidateRemoteWorkEntry
    // refuses.
    e.Days = e.DateFrom != 0 && e.DateFrom <= e.DateTo ? WorkingDaysBetween(e.DateFrom, e.DateTo) : 0;
    return e;
}

TRemoteWorkEntry NormalizedRemoteWorkEntry(const TRemoteWorkEntry& AEntry)
{
    // Dates lose their time of day and texts their outer spaces, so later comparisons and the
    // length check work on what will be stored. The map has no money column, so the currency
    // function merely passes its value through.
    return RwColumns.Normalized(
        AEntry, [](Currency A) { return A; }, [](TDateTime A) { return DateOf(A); }, [](const QString& A) { return A.trimmed(); });
}

bool RemoteWorkOverlaps(const TRemoteWorkEntry& AEntry, TDateTime AFirst, TDateTime ALast)
{
    // Both ends are inclusive: 10-12 overlaps 12-14 because they share the 12th, while 10-12 and
    // 13-14 do not overlap.
    return DateOf(AEntry.DateFrom) <= DateOf(ALast) && DateOf(AEntry.DateTo) >= DateOf(AFirst);
}

int RemoteWorkDaysInYear(const TRemoteWorkEntries& AEntries, int AYear, qint32 AExceptId)
{
    int days = 0;
    // The first day alone decides the year, which is enough because validation refuses an entry
    // crossing into another year. AExceptId leaves out the stored version of an entry being
    // edited; 0 leaves out nothing.
    for (const TRemoteWorkEntry& e : AEntries)
        if ((AExceptId == 0 || e.Id != AExceptId) && e.DateFrom != 0 && RwYear(e.DateFrom) == AYear)
            days += e.Days;
    return days;
}

int IndexOfRemoteWorkEntry(const TRemoteWorkEntries& AEntries, qint32 AId)
{
    return TRecordArrayHelper<TRemoteWorkEntry>::IndexOf(AEntries, AId);
}

QString ValidateRemoteWorkEntry(const TRemoteWorkEntry& AEntry)
{
    // Works on a normalized copy, so callers may pass raw input. The first failed check gives the
    // message, and an empty result means the entry is valid.
    const TRemoteWorkEntry e = NormalizedRemoteWorkEntry(AEntry);
    if (e.PersonId == 0)
        return RwText("Wybierz pracownika.");
    if (e.DateFrom == 0 || e.DateTo == 0)
        return RwText("Podaj pierwszy i ostatni dzień pracy zdalnej.");
    if (e.DateFrom > e.DateTo)
        return RwText("Ostatni dzień pracy zdalnej jest wcześniejszy niż pierwszy.");
    if (RwYear(e.DateFrom) != RwYear(e.DateTo))
        return RwText("Okres pracy zdalnej okazjonalnej wpisuje się w jednym roku kalendarzowym (limit 24 dni w roku) - podziel go na dwa wpisy.");
    // Relies on the checks above for two present, ordered dates. The bound is calendar days, not
    // working days, so weekend work can be entered: for 10-14 of a month, 1 to 5 days are
    // accepted.
    if (const int calendar = RwCalendarDays(e.DateFrom, e.DateTo); e.Days < 1 || e.Days > calendar)
        return Format(RwText("Dni pracy zdalnej w okresie: 1-%d."), calendar);
    // Looks at this entry alone; SaveEntry adds the other entries of the year and checks the sum.
    if (e.Days > RemoteWorkYearLimit)
        return Format(RwText("Praca zdalna okazjonalna: najwyżej %d dni w roku kalendarzowym (art. 67³³ § 1 KP)."), RemoteWorkYearLimit);
    if (e.Notes.size() > RwNotesLimit)
        return Format(RwText("Uwagi: najwyżej %d znaków."), RwNotesLimit);
    return {};
}

QString RemoteWorkSummaryText(int AYear, int AUsedDays)
{
    return Format(RwText("Wykorzystano %d z %d dni pracy zdalnej okazjonalnej w %d r. (art. 67³³ § 1 KP)."), AUsedDays, RemoteWorkYearLimit, AYear);
}

// ---- the register ------------------------------------------------------------------------------------------

TOccasionalRemoteWorkRepository::TOccasionalRemoteWorkRepository(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    // The other methods use this pointer without checking it, so a null is refused at
    // construction.
    if (!APayroll)
        throw EArgumentNilException(RwText("Praca zdalna okazjonalna wymaga repozytorium kadr i płac."));
}

TRemoteWorkEntries TOccasionalRemoteWorkRepository::Query(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues)
{
    TRemoteWorkEntries entries;
    // Until the payroll module's step ran the register is empty.
    const auto bind = [&](TDbQuery& q) {
        // Names and values are paired by position; a name without a matching value is bound as 0.
        for (int i = 0; i < ANames.size(); ++i)
            SetParamInt(q, ANames[i], AValues.value(i));
    };
    PayrollSelectJoinedRows(FPayroll->Connection(), RwTable, QStringLiteral("t"), ACondition, bind, [&](const TDbRow& R) {
        TRemoteWorkEntry e;
        e.Id = R.Int("id");
        RwColumns.Read(R, e);
        PayrollRowAudit(R, e);
        // The name comes from the joined person columns, not from the register's table. Trimming
        // drops the separating space when one part is empty.
        e.PersonName = (R.Text("osoba_nazwisko") + u' ' + R.Text("osoba_imie")).trimmed();
        entries << e;
    });
    // Latest period first, then by name in Polish collation, then the higher id first, so that the
    // order is the same on each read.
    std::stable_sort(entries.begin(), entries.end(), [](const TRemoteWorkEntry& A, const TRemoteWorkEntry& B) {
        if (A.DateFrom != B.DateFrom)
            return A.DateFrom > B.DateFrom;
        if (const int byName = PolishCompare(A.PersonName, B.PersonName, true, false); byName != 0)
            return byName < 0;
        return A.Id > B.Id;
    });
    return entries;
}

TRemoteWorkEntries TOccasionalRemoteWorkRepository::GetEntries(qint32 ACompanyId, qint32 APersonId)
{
    // A person id of 0 means the whole company.
    if (APersonId != 0)
        return Query(QStringLiteral("t.id_firma = :id_firma AND t.id_umowa_wykonawca = :id_osoba"),
                     {QStringLiteral("id_firma"), QStringLiteral("id_osoba")}, {ACompanyId, APersonId});
    return Query(QStringLiteral("t.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId});
}

bool TOccasionalRemoteWorkRepository::FindEntry(qint32 AId, TRemoteWorkEntry& AEntry)
{
    // Cleared first, so after a false result the caller holds a blank entry and not an earlier
    // one.
    AEntry = TRemoteWorkEntry();
    const TRemoteWorkEntries found = Query(QStringLiteral("t.id = :id"), {QStringLiteral("id")}, {AId});
    if (found.isEmpty())
        return false;
    AEntry = found.first();
    return true;
}

void TOccasionalRemoteWorkRepository::RequireCompany(qint32 ACompanyId)
{
    TCompany company;
    if (!FPayroll->Companies().FindById(ACompanyId, company))
        throw EPayrollError(Format(RwText("Nie znaleziono firmy (id %d)."), ACompanyId));
}

// Every calendar day of the period, weekends and holidays too, under some employment contract.
void TOccasionalRemoteWorkRepository::CheckContracts(const TRemoteWorkEntry& AEntry, const QString& APersonName)
{
    const TEmploymentContracts contracts = FPayroll->GetContracts(AEntry.CompanyId, AEntry.PersonId);
    const int days = RwCalendarDays(AEntry.DateFrom, AEntry.DateTo);
    // Each day may be covered by a different contract, so a period running across two adjoining
    // contracts passes. The message names the first uncovered day.
    for (int i = 0; i < days; ++i) {
        const TDateTime day = AEntry.DateFrom + i;
        const bool covered = std::any_of(contracts.begin(), contracts.end(), [&](const TEmploymentContract& C) { return C.ActiveOn(day); });
        if (!covered)
            throw EPayrollError(
                Format(RwText("Dzień %s pracy zdalnej jest poza okresem umowy o pracę pracownika %s."), DateToText(day), APersonName));
    }
}

void TOccasionalRemoteWorkRepository::SaveEntry(TRemoteWorkEntry& AEntry, const QString& AUser)
{
    // An entry without an id is an addition, one with an id an edit, and each needs its own right.
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, AEntry.Id == 0 ? upAdd : upEdit);
    // All work is done on this copy; AEntry is assigned at the very end, so a refusal leaves the
    // caller's entry as it was.
    TRemoteWorkEntry e = NormalizedRemoteWorkEntry(AEntry);
    TContractPerson person;
    // The checks and the write in one write transaction, so that two stations cannot both stay under the
    // yearly limit.
    RunInTransaction(FPayroll->Connection(), [&] {
        RequireCompany(e.CompanyId);
        if (const QString error = ValidateRemoteWorkEntry(e); !error.isEmpty())
            throw EPayrollError(error);
        if (!FPayroll->Persons().FindPerson(e.PersonId, person) || person.CompanyId != e.CompanyId)
            throw EPayrollError(RwText("Wybierz pracownika firmy."));
        // Must follow the validation: with reversed dates the day loop would run zero times and
        // accept the period.
        CheckContracts(e, person.FullName());
        TRemoteWorkEntry stored;
        // An edit cannot move an entry to another person; a differing person is reported the same
        // way as a deleted entry.
        if (e.Id != 0 && (!FindEntry(e.Id, stored) || stored.PersonId != e.PersonId))
            throw EPayrollError(RwNotFound());
        const TRemoteWorkEntries entries = GetEntries(e.CompanyId, e.PersonId);
        // The list still holds the old version of an edited entry, which must not collide with
        // itself. A new entry has id 0, so it is compared with every stored one.
        for (const TRemoteWorkEntry& other : entries)
            if (other.Id != e.Id && RemoteWorkOverlaps(other, e.DateFrom, e.DateTo))
                throw EPayrollError(Format(RwText("Okres nakłada się na wpisaną pracę zdalną %s - %s."), DateToText(other.DateFrom),
                                           DateToText(other.DateTo)));
        const int year = RwYear(e.DateFrom);
        // The edited entry's old days are left out and its new ones added: with 20 days in other
        // entries, changing this one from 2 to 4 gives 24, not 26.
        if (const int total = RemoteWorkDaysInYear(entries, year, e.Id) + e.Days; total > RemoteWorkYearLimit)
            throw EPayrollError(Format(RwText("Praca zdalna okazjonalna w %d r.: najwyżej %d dni (art. 67³³ § 1 KP) - z tym wpisem byłoby %d dni."),
                                       year, RemoteWorkYearLimit, total));

        const TDateTime now = FPayroll->Now();
        const QString user = AUser.trimmed();
        // Shared by the UPDATE and the INSERT. It reads e when called, so e must have its final
        // values by then.
        const auto bind = [&](TDbQuery& Q) {
            RwColumns.Bind(Q, e);
            PayrollBindNewRowAudit(Q, user, now);
        };
        if (e.Id != 0) {
            TDbQuery q(FPayroll->Connection(),
                       QStringLiteral("UPDATE praca_zdalna_okazjonalna SET data_od = :data_od, data_do = :data_do, dni = :dni, "
                                      "data_wniosku = :data_wniosku, uwagi = :uwagi, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji "
                                      "WHERE id = :id"));
            bind(q);
            SetParamInt(q, QStringLiteral("id"), e.Id);
            q.ExecSQL();
            // The UPDATE leaves the company and the creation columns alone, so the returned entry
            // takes them from the stored row.
            e.CompanyId = stored.CompanyId;
            e.CreatedBy = stored.CreatedBy;
            e.CreatedAt = stored.CreatedAt;
        } else {
            e.Id = DbInsertReturningId(FPayroll->Connection(), RwTable,
                                       RwColumns.Names() + DbColumnList(QStringLiteral("utworzyl, data_utworzenia, zmienil, data_modyfikacji")),
                                       bind);
            e.CreatedBy = user;
            e.CreatedAt = now;
        }
        e.ModifiedBy = user;
        e.ModifiedAt = now;
    });
    // Reached only when the transaction block finished without throwing, so the caller does not
    // receive an id or audit data from a failed save.
    e.PersonName = person.LastFirstName();
    AEntry = e;
}

void TOccasionalRemoteWorkRepository::DeleteEntry(qint32 AId)
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, upDelete);
    RunInTransaction(FPayroll->Connection(), [&] {
        TRemoteWorkEntry stored;
        // Looking the entry up first turns a deletion of a missing id into an error; the DELETE
        // alone would remove nothing without a word.
        if (!FindEntry(AId, stored))
            throw EPayrollError(RwNotFound());
        RequireCompany(stored.CompanyId);
        TDbQuery q(FPayroll->Connection(), QStringLiteral("DELETE FROM praca_zdalna_okazjonalna WHERE id = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.ExecSQL();
    });
}

int TOccasionalRemoteWorkRepository::DaysIn(qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    const TDateTime from = DateOf(AFrom);
    const TDateTime to = DateOf(ATo);
    int days = 0;
    // An entry counts in full in the range holding its first day, and both bounds are inclusive.
    // One of 29.06-03.07 with 5 days gives 5 for June and 0 for July, so adjoining ranges do not
    // count it twice. Entries are taken by person, without a company filter.
    for (const TRemoteWorkEntry& e : Query(QStringLiteral("t.id_umowa_wykonawca = :id"), {QStringLiteral("id")}, {APersonId}))
        if (e.DateFrom >= from && e.DateFrom <= to)
            days += e.Days;
    return days;
}

QString TOccasionalRemoteWorkRepository::PersonUsage(TDbConnection& AConnection, qint32 APersonId)
{
    // Registered as a person-usage check by the HR record module. An empty text means the person
    // has no entries here; otherwise the text names this register.
    return PersonHasRowsIn(AConnection, RwTable, APersonId) ? RwText("praca zdalna okazjonalna") : QString();
}
