// Working time: the company's night period, the persons' planned days and recorded work, the month's
// work-time card, and the schedule's figures an item's calculation is prepared with. Every write is refused
// in a month of an approved list and recalculates the person's drafts in its transaction.

#include "payroll/storage/uPayrollRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollStoreInternal.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <optional>
#include <type_traits>

namespace {

// Minutes after midnight: 1320 / 60 = 22, so a company without a stored setting has its night
// start at 22:00. The other start minutes here are on the same scale.
constexpr int WtDefaultNightStart = 1320;
// Compared with QString::size(), so it counts UTF-16 units after trimming. The two messages that
// refuse longer notes spell out 200 themselves and have to change together with this value.
constexpr int WtNotesLength = 200;

// The %1 slot takes "rodzaj, " for planned days and nothing for recorded ones, whose table has no
// such column. Use it through arg(), otherwise the marker itself lands in the SQL.
const QString WtDayColumns = QStringLiteral("id, id_firma, id_umowa_wykonawca, data, %1poczatek, minuty, uwagi, utworzyl, data_utworzenia, "
                                            "zmienil, data_modyfikacji");
// Each name here needs a parameter bound in SaveSchedule: the day's own values come from WtDayMap,
// the company, person and audit values are set one by one.
const QStringList WtScheduleInsertColumns = DbColumnList(QStringLiteral(
    "id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, minuty, uwagi, utworzyl, data_utworzenia, zmienil, data_modyfikacji"));
// SaveWorkRecord works on a copy of this list, because it adds the breaks column only when the
// replaced row had it.
const QStringList WtRecordInsertColumns = DbColumnList(
    QStringLiteral("id_firma, id_umowa_wykonawca, data, poczatek, minuty, uwagi, utworzyl, data_utworzenia, zmienil, data_modyfikacji"));
// Kept in the record's row by the parental-rights module, once its step added the column.
const QString WtBreaksColumn = QStringLiteral("przerwy_karmienie");

// The working-time window is guarded by the contracts' function: adding or editing will do.
void RequireWorkTimeWrite()
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, TUserPermissions{upAdd, upEdit}, NoPermissionMessage(upEdit));
}

TDateTime WtMonthEnd(int AYear, int AMonth)
{
    // The last day itself, for use as an inclusive bound; daysInMonth() covers leap years, so
    // February gives the 28th or the 29th.
    return EncodeDate(AYear, AMonth, QDate(AYear, AMonth, 1).daysInMonth());
}

// The columns of a schedule day, or of a recorded one, which has no kind.
template <typename T>
const TDbColumnMap<T>& WtDayMap()
{
    // Built on the first call and then shared, one map per day type. Reading and binding both go
    // through it, so a column added here must also be in WtDayColumns and in the insert lists.
    static const TDbColumnMap<T> map = [] {
        TDbColumnMap<T> m;
        m.Int("id_umowa_wykonawca", &T::PersonId).Day("data", &T::Date);
        // Resolved at compile time: for a type without Kind the branch is dropped, while a plain
        // if would still need &T::Kind to exist.
        if constexpr (std::is_same_v<T, TScheduleDay>)
            m.Coded("rodzaj", &T::Kind, ScheduleDayKindToDb, ScheduleDayKindFromDb);
        m.Int("poczatek", &T::StartMinute).Int("minuty", &T::Minutes).Text("uwagi", &T::Notes);
        return m;
    }();
    return map;
}

template <typename T>
T WtReadDay(const TDbRow& R)
{
    // Columns are looked up by name, so the query has to select each one that WtDayMap and the
    // company record read.
    T d;
    PayrollRowCompanyRecord(R, WtDayMap<T>(), d);
    return d;
}

// The person's rows of ATable from AFrom to ATo; a zero bound goes as NULL and so reads nothing.
template <typename T>
QList<T> WtReadDays(TDbConnection& C, const char* ATable, qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    // The row type decides whether rodzaj is selected, so T and ATable must be passed as a
    // matching pair: TScheduleDay with harmonogram_dzien, TWorkRecordDay with ewidencja_dzien.
    constexpr bool withKind = std::is_same_v<T, TScheduleDay>;
    TDbQuery q(C, QStringLiteral("SELECT ") + WtDayColumns.arg(withKind ? QStringLiteral("rodzaj, ") : QString()) + QStringLiteral(" FROM ")
                      + QLatin1String(ATable)
                      + QStringLiteral(" WHERE id_umowa_wykonawca = :id AND data >= :od AND data <= :do ORDER BY data"));
    SetParamInt(q, QStringLiteral("id"), APersonId);
    // Both bounds lose their time of day and both are inclusive, so the same day passed twice
    // reads that one day, as SaveWorkRecord and DeleteWorkRecord do.
    SetParamDate(q, QStringLiteral("od"), DateOf(AFrom));
    SetParamDate(q, QStringLiteral("do"), DateOf(ATo));
    QList<T> days;
    // One row object serves the whole loop: it reads from the query's current record, so each day
    // has to be copied out before Next().
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        days << WtReadDay<T>(row);
    return days;
}

// Checked before anything of the person is read, so that nothing of another company's lists is told.
void WtRequireCompanyPerson(TCivilContractRepository& APersons, qint32 ACompanyId, qint32 APersonId)
{
    TContractPerson person;
    // An unknown person and a person of another company get the same message, so the caller can't
    // tell from it which of the two it was.
    if (!APersons.FindPerson(APersonId, person) || person.CompanyId != ACompanyId)
        throw EPayrollError(QStringLiteral("Pracownik nie należy do firmy."));
}

// Notes and stamps do not count.
bool SameScheduleDay(bool AFoundA, const TScheduleDay& A, bool AFoundB, const TScheduleDay& B)
{
    // A day present on one side only is a change, whether it was added or removed. Two absent days
    // are equal, and their unset fields are never compared.
    if (AFoundA != AFoundB)
        return false;
    return !AFoundA || (A.Kind == B.Kind && A.StartMinute == B.StartMinute && A.Minutes == B.Minutes);
}

// The settings of a day from the person's contracts: of several active ones the one that started first.
// Terms and night starts are read once per contract and company.
class TWtContractSettings {
public:
    // Takes the contracts by value and keeps them, so pointers found in the list stay valid
    // between calls. The order is not touched here: PayrollContractOfDay expects newest first.
    TWtContractSettings(TPayrollRepository& ARepo, TEmploymentContracts AContracts)
        : FRepo(ARepo), FContracts(std::move(AContracts)), FTerms(ARepo)
    {
    }

    bool On(TDateTime ADay, TScheduleSettings& ASettings)
    {
        // Defaults go in first, so a day without a contract returns false and still leaves usable
        // settings, with nothing left over from an earlier call.
        ASettings = DefaultScheduleSettings();
        const TEmploymentContract* c = PayrollContractOfDay(FContracts, ADay);
        if (!c)
            return false;
        // The key is the contract's company, so contracts of one company share a single read of
        // its night start however many days are asked about.
        auto night = FNightStarts.find(c->CompanyId);
        if (night == FNightStarts.end())
            night = FNightStarts.insert(c->CompanyId, FRepo.NightStartMinute(c->CompanyId));
        const TEmploymentTerms terms = FTerms.On(*c, ADay);
        ASettings.System = c->WorkTimeSystem;
        ASettings.PeriodMonths = c->SettlementMonths;
        ASettings.WorkTimeNumerator = terms.WorkTimeNumerator;
        ASettings.WorkTimeDenominator = terms.WorkTimeDenominator;
        ASettings.LimitedNightWork = c->LimitedNightWork;
        ASettings.NightStartMinute = *night;
        // Unlike the terms and the night start, the daily norm is asked of the repository on each
        // call, for this contract and this day.
        ASettings.DailyNormMinutes = FRepo.DailyNormMinutes(c->Id, ADay);
        return true;
    }

    const TEmploymentContracts& Contracts() const { return FContracts; }

private:
    TPayrollRepository& FRepo;
    TEmploymentContracts FContracts;
    TPayrollTermsCache FTerms;
    QHash<qint32, int> FNightStarts;
};

} // namespace

Currency PayrollMinutesAsHours(std::int64_t AMinutes)
{
    // A minute is 5/3 of a grosz-sized hundredth, so the exact quotient ends in 0, 1/3 or 2/3 of a
    // hundredth and never on a tie; the two roundings therefore can't disagree. 500 minutes give
    // 8.3333 and then 8.33, 100 minutes give 1.6667 and then 1.67.
    return RoundMoney(Currency::MulDiv(Currency::FromInt(AMinutes), 1, 60, TRoundingMode::HalfEven));
}

// ---- the night period -------------------------------------------------------------------------------------

int TPayrollRepository::NightStartMinute(qint32 ACompanyId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT pora_nocna_od FROM pelvan_ustawienia WHERE id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.Open();
    // No settings row is a normal state and means the default, so callers never have to create one
    // first.
    return q.Eof() ? WtDefaultNightStart : q.Fields(0).AsInteger();
}

void TPayrollRepository::SaveNightStartMinute(qint32 ACompanyId, int AMinute)
{
    RequireWorkTimeWrite();
    // Both ends are allowed: 1260 is 21:00 and 1380 is 23:00. Eight hours from the latest start
    // end at 7:00, the edge of the permitted span.
    if (AMinute < 1260 || AMinute > 1380)
        throw EPayrollError(QStringLiteral("Pora nocna to 8 godzin między 21:00 a 7:00 - początek od 21:00 do 23:00 (art. 151⁷ § 1 KP)."));
    // Compares with the effective value, default included: saving 1320 for a company without a row
    // writes nothing, and no drafts are recalculated.
    if (AMinute == NightStartMinute(ACompanyId))
        return;
    RequireCompany(ACompanyId);
    QList<qint32> persons;
    {
        // DISTINCT because the table holds one row per planned day, while each person should be
        // recalculated once.
        TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT id_umowa_wykonawca FROM harmonogram_dzien WHERE id_firma = :id_firma "
                                                "ORDER BY id_umowa_wykonawca"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        for (q.Open(); !q.Eof(); q.Next())
            persons << q.Fields(0).AsInteger();
    }
    // Only the persons with planned days are paid by a schedule, so only theirs can move.
    ChangeAndRecalculate(persons, [&] {
        // Deleting and inserting serves the first save and later changes alike and leaves one row
        // per company. It has to run inside the callback, so that the recalculation that goes with
        // it sees the new night start.
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM pelvan_ustawienia WHERE id_firma = :id_firma"));
        SetParamInt(del, QStringLiteral("id_firma"), ACompanyId);
        del.ExecSQL();
        TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO pelvan_ustawienia (id_firma, pora_nocna_od) VALUES (:id_firma, :pora)"));
        SetParamInt(ins, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(ins, QStringLiteral("pora"), AMinute);
        ins.ExecSQL();
    });
}

// ---- settings, schedules and records read ----------------------------------------------------------------

bool TPayrollRepository::ScheduleSettingsOn(qint32 APersonId, TDateTime ADate, TScheduleSettings& ASettings)
{
    // The caches live for this one call only. Code that asks about many days of a person should
    // keep a TWtContractSettings instead, as WorkTimeCardFor does.
    TWtContractSettings settings(*this, PersonContracts(APersonId));
    return settings.On(DateOf(ADate), ASettings);
}

TScheduleDays TPayrollRepository::GetSchedule(qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    return WtReadDays<TScheduleDay>(*FConnection, "harmonogram_dzien", APersonId, AFrom, ATo);
}

QHash<qint32, TScheduleDays> TPayrollRepository::CompanySchedules(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    // Sorting by person and then by date puts each person's list in date order without a sort
    // afterwards.
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + WtDayColumns.arg(QStringLiteral("rodzaj, "))
                                 + QStringLiteral(" FROM harmonogram_dzien WHERE id_firma = :id_firma AND data >= :od AND data <= :do "
                                                  "ORDER BY id_umowa_wykonawca, data"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamDate(q, QStringLiteral("od"), DateOf(AFrom));
    SetParamDate(q, QStringLiteral("do"), DateOf(ATo));
    QHash<qint32, TScheduleDays> days;
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        const TScheduleDay d = WtReadDay<TScheduleDay>(row);
        // The entry appears with the person's first day, so someone with no planned days in the
        // range is missing from the result rather than present with an empty list.
        days[d.PersonId] << d;
    }
    return days;
}

TWorkRecordDays TPayrollRepository::GetWorkRecords(qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    return WtReadDays<TWorkRecordDay>(*FConnection, "ewidencja_dzien", APersonId, AFrom, ATo);
}

bool TPayrollRepository::HasSchedule(qint32 APersonId, int AYear, int AMonth)
{
    // Any stored day counts, also one of a kind that is not work and has 0 minutes: a month
    // planned entirely as free still has a schedule.
    return !GetSchedule(APersonId, EncodeDate(AYear, AMonth, 1), WtMonthEnd(AYear, AMonth)).isEmpty();
}

// ---- writes --------------------------------------------------------------------------------------------

void TPayrollRepository::ChangeWorkTime(qint32 ACompanyId, qint32 APersonId, TDateTime AFirstDay, const std::function<void()>& AChange)
{
    // The saving methods have already checked this before reading; for DeleteWorkRecord it is the
    // only check that the stored row's company is the person's.
    WtRequireCompanyPerson(*FPersons, ACompanyId, APersonId);
    // The date handed on is 1 January of the first changed day's year, not the day itself: a
    // change on 15 March passes 1 January of that year.
    ChangeAndRecalculate({APersonId}, AChange, EncodeDate(ToQDate(AFirstDay).year(), 1, 1));
}

void TPayrollRepository::CheckApprovedWorkTimeMonth(const TPayrollItems& AItems, TDateTime ADay)
{
    // The payroll month counts, not the payment day: that is the month whose hours the item pays.
    const QDate day = ToQDate(ADay);
    // Only approved lists stop a change; the first match throws and is named in the message. An
    // item for March paid in April blocks a change on 15 March, but not one on 5 April.
    for (const TPayrollItem& X : AItems)
        if (X.PayrollStatus == TPayrollStatus::prsApproved && X.Year == day.year() && X.Month == day.month())
            throw EPayrollError(Format(QStringLiteral("Zmiana czasu pracy w dniu %s zmienia wyliczenie zatwierdzonej listy płac %s - "
                                                      "najpierw cofnij zatwierdzenie listy %s."),
                                       DateToStr(ADay), X.PayrollNumber, X.PayrollNumber));
}

void TPayrollRepository::SaveSchedule(qint32 ACompanyId, qint32 APersonId, TDateTime AFrom, TDateTime ATo, const TScheduleDays& ADays,
                                      const QString& AUser)
{
    // The days passed in replace the whole period: a stored day between AFrom and ATo that is
    // missing from ADays is deleted. Everything is validated into a cleaned copy first, then
    // compared with the stored days, and only then written.
    RequireWorkTimeWrite();
    const TDateTime from = DateOf(AFrom);
    const TDateTime to = DateOf(ATo);
    if (from == 0 || from > to)
        throw EPayrollError(QStringLiteral("Podaj okres harmonogramu."));
    // The limit is on the distance between the ends: 1 January to 31 December of a leap year is
    // 365 and passes.
    if (to - from > 366)
        throw EPayrollError(QStringLiteral("Harmonogram zapisuje się najwyżej na rok."));

    TScheduleDays days;
    QSet<std::int64_t> seen;
    // Taken by value, since the date, notes and hours are normalised below while the caller's list
    // stays as it was.
    for (TScheduleDay d : ADays) {
        d.Date = DateOf(d.Date);
        const QString text = DateToStr(d.Date);
        if (d.Date < from || d.Date > to)
            throw EPayrollError(Format(QStringLiteral("Dzień harmonogramu %s jest poza zapisywanym okresem."), text));
        // A whole day number serves as the key, so duplicates are found by calendar day and not by
        // comparing date-time values.
        const std::int64_t number = ScheduleDayNumber(d.Date);
        if (seen.contains(number))
            throw EPayrollError(Format(QStringLiteral("Dzień %s jest w harmonogramie dwa razy."), text));
        seen.insert(number);
        const bool work = ScheduleDayKindIsWork(d.Kind);
        if (work && !d.HasValidHours())
            throw EPayrollError(Format(QStringLiteral("Dzień %s: podaj godzinę rozpoczęcia i czas pracy (do 24 godz.)."), text));
        d.Notes = d.Notes.trimmed();
        if (d.Notes.size() > WtNotesLength)
            throw EPayrollError(Format(QStringLiteral("Dzień %s: uwagi - najwyżej 200 znaków."), text));
        // Hours left on a non-working day are dropped before the comparison with the stored days.
        // A free day passed with 480 minutes becomes 0 and so equals the same free day already
        // stored, instead of counting as a change.
        if (!work) {
            d.StartMinute = 0;
            d.Minutes = 0;
        }
        days << d;
    }

    WtRequireCompanyPerson(*FPersons, ACompanyId, APersonId);
    // Only days that change are checked against approved lists: a period saved again as it was passes.
    const TScheduleDays old = GetSchedule(APersonId, from, to);
    // Read once for the whole period, as the loop may check hundreds of days against it.
    const TPayrollItems items = PersonItems(APersonId);
    // Walks every day of the period and not just those in days, because a stored day that is being
    // removed also changes the month's hours.
    for (TDateTime day = from; day <= to; day += 1) {
        TScheduleDay a, b;
        const bool foundA = TScheduleDayArrayHelper::Find(old, day, a);
        const bool foundB = TScheduleDayArrayHelper::Find(days, day, b);
        if (!SameScheduleDay(foundA, a, foundB, b))
            CheckApprovedWorkTimeMonth(items, day);
    }

    const TDateTime now = Now();
    const QString user = AUser.trimmed();
    ChangeWorkTime(ACompanyId, APersonId, from, [&] {
        // Clears the same inclusive range that was compared above, so the inserts can't meet an
        // older row of the same day. Saved days therefore get new rows even when nothing in them
        // changed.
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM harmonogram_dzien WHERE id_umowa_wykonawca = :id AND data >= :od AND data <= :do"));
        SetParamInt(del, QStringLiteral("id"), APersonId);
        SetParamDate(del, QStringLiteral("od"), from);
        SetParamDate(del, QStringLiteral("do"), to);
        del.ExecSQL();
        // One statement is executed for each day, so every parameter has to be set again in each
        // pass, or the previous day's value would be written.
        TDbQuery ins(*FConnection, DbInsertSql(*FConnection, QStringLiteral("harmonogram_dzien"), WtScheduleInsertColumns, false));
        for (const TScheduleDay& d : days) {
            // Must come before the company and person are set: the map also binds
            // id_umowa_wykonawca, from the day, and the later call has to win.
            WtDayMap<TScheduleDay>().Bind(ins, d);
            // The period's own company and person, whatever the days passed in carry.
            SetParamInt(ins, QStringLiteral("id_firma"), ACompanyId);
            SetParamInt(ins, QStringLiteral("id_umowa_wykonawca"), APersonId);
            const QString createdBy = d.CreatedBy.trimmed();
            // The rows are new, but the creation stamp travels with the day: days read earlier and
            // passed back keep their author and time, and only days without them get this user and
            // now.
            SetParamText(ins, QStringLiteral("utworzyl"), createdBy.isEmpty() ? user : createdBy);
            SetParamDateTime(ins, QStringLiteral("data_utworzenia"), d.CreatedAt != 0 ? d.CreatedAt : now);
            SetParamText(ins, QStringLiteral("zmienil"), user);
            SetParamDateTime(ins, QStringLiteral("data_modyfikacji"), now);
            ins.ExecSQL();
        }
    });
}

void TPayrollRepository::SaveWorkRecord(TWorkRecordDay& ARecord, const QString& AUser)
{
    RequireWorkTimeWrite();
    // All work is done on a copy, so ARecord is still as the caller passed it when a check or the
    // write throws.
    TWorkRecordDay r = ARecord;
    r.Date = DateOf(r.Date);
    if (r.Date == 0)
        throw EPayrollError(QStringLiteral("Podaj dzień ewidencji czasu pracy."));
    // 0 minutes is a valid record of a day without work. The start goes up to 1439, which is
    // 23:59, and only the length is limited, not the end: 1320 with 480 minutes is a shift from
    // 22:00 to 6:00 the next day.
    if (r.Minutes < 0 || r.Minutes > 1440 || r.StartMinute < 0 || r.StartMinute > 1439)
        throw EPayrollError(QStringLiteral("Podaj godzinę rozpoczęcia i czas pracy (0 - bez pracy, najwyżej 24 godz.)."));
    r.Notes = r.Notes.trimmed();
    if (r.Notes.size() > WtNotesLength)
        throw EPayrollError(QStringLiteral("Uwagi - najwyżej 200 znaków."));
    WtRequireCompanyPerson(*FPersons, r.CompanyId, r.PersonId);
    // There is no comparison with the stored row here, so in a month of an approved list even an
    // unchanged record is refused, unlike a schedule day.
    CheckApprovedWorkTimeMonth(PersonItems(r.PersonId), r.Date);

    const TDateTime now = Now();
    const QString user = AUser.trimmed();
    ChangeWorkTime(r.CompanyId, r.PersonId, r.Date, [&] {
        // The row is written anew; the breaks another module keeps in it stay as they were.
        std::optional<int> breaks;
        {
            // Selects * because the breaks column may not exist in this database: naming it would
            // make the query fail, while FindField just returns null.
            TDbQuery stored(*FConnection, QStringLiteral("SELECT * FROM ewidencja_dzien WHERE id_umowa_wykonawca = :id AND data = :data"));
            SetParamInt(stored, QStringLiteral("id"), r.PersonId);
            SetParamDate(stored, QStringLiteral("data"), r.Date);
            stored.Open();
            if (!stored.Eof())
                if (const TDbField* f = stored.FindField(WtBreaksColumn))
                    breaks = f->AsInteger();
        }
        // Deleting by person and day, not by id, keeps one record per day even when the caller
        // passes a record without its id.
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM ewidencja_dzien WHERE id_umowa_wykonawca = :id AND data = :data"));
        SetParamInt(del, QStringLiteral("id"), r.PersonId);
        SetParamDate(del, QStringLiteral("data"), r.Date);
        del.ExecSQL();
        QStringList columns = WtRecordInsertColumns;
        // Left out when no breaks were found, which covers both a table without the column and a
        // day recorded for the first time. A stored 0 is still carried over, which is why this is
        // an optional and not a plain number.
        if (breaks)
            columns << WtBreaksColumn;
        r.Id = DbInsertReturningId(*FConnection, QStringLiteral("ewidencja_dzien"), columns, [&](TDbQuery& Q) {
            PayrollBindCompanyRecord(WtDayMap<TWorkRecordDay>(), r)(Q);
            PayrollBindNewRowAudit(Q, user, now);
            if (breaks)
                SetParamInt(Q, WtBreaksColumn, *breaks);
        });
    });
    // Read back after the write, so the caller gets the id, stamps and trimmed notes as the
    // database holds them.
    const TWorkRecordDays stored = GetWorkRecords(r.PersonId, r.Date, r.Date);
    if (!stored.isEmpty()) {
        ARecord = stored.first();
        return;
    }
    // Reached only when the read finds no row: the result is then put together from the copy, with
    // the stamps the insert was given.
    r.CreatedBy = r.ModifiedBy = user;
    r.CreatedAt = r.ModifiedAt = now;
    r.BreastfeedingMinutes = 0;
    ARecord = r;
}

void TPayrollRepository::DeleteWorkRecord(qint32 APersonId, TDateTime ADate)
{
    RequireWorkTimeWrite();
    const TDateTime day = DateOf(ADate);
    const TWorkRecordDays stored = GetWorkRecords(APersonId, day, day);
    // Nothing to delete is not an error, and this comes before the check of approved lists, so a
    // missing day in an approved month passes quietly.
    if (stored.isEmpty())
        return;
    CheckApprovedWorkTimeMonth(PersonItems(APersonId), day);
    ChangeWorkTime(stored.first().CompanyId, APersonId, day, [&] {
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM ewidencja_dzien WHERE id = :id"));
        SetParamInt(del, QStringLiteral("id"), stored.first().Id);
        del.ExecSQL();
    });
}

// ---- the month's card and the item's schedule -------------------------------------------------------------

TWorkTimeCard TPayrollRepository::WorkTimeCardFor(qint32 APersonId, int AYear, int AMonth, const TAbsenceDays& ADays)
{
    const TDateTime monthStart = EncodeDate(AYear, AMonth, 1);
    const TDateTime monthEnd = WtMonthEnd(AYear, AMonth);
    TWtContractSettings contracts(*this, PersonContracts(APersonId));
    // The contract of the latest day of the month with one gives the settings.
    TScheduleSettings settings = DefaultScheduleSettings();
    // Goes back from the last day and stops at the first one with a contract. For a contract that
    // ended on the 20th, the days after it fail and the 20th supplies the settings. If no day has
    // one, the last failed call leaves the defaults, and the card is still built.
    for (TDateTime day = monthEnd; day >= monthStart; day -= 1)
        if (contracts.On(day, settings))
            break;
    // The period can be longer than the month, so contracts, absences, schedule and records below
    // are all taken for the period and not just for AMonth.
    const TSettlementPeriod period = TSettlementPeriod::Containing(monthStart, settings.PeriodMonths);

    TDateTime employedFrom = 0, employedTo = 0;
    for (const TEmploymentContract& c : contracts.Contracts()) {
        const TDateTime start = DateOf(c.StartDate);
        // An open-ended contract counts to the end of the period. Those entirely outside the
        // period are skipped, so they can't stretch the employment span.
        const TDateTime end = c.EndDate == 0 ? period.DateTo : DateOf(c.EndDate);
        if (start > period.DateTo || end < period.DateFrom)
            continue;
        // 0 stands for no start yet and must not take part in std::min, or it would always win;
        // for the end, std::max copes with 0 by itself. Contracts for January and from March on,
        // in a period of January to March, give one span from the January start to 31 March.
        // Without contracts both stay 0.
        employedFrom = employedFrom == 0 ? start : std::min(employedFrom, start);
        employedTo = std::max(employedTo, end);
    }
    TAbsenceDays absences;
    for (const TAbsenceDay& d : ADays)
        if (period.Contains(d.Date))
            absences << d;

    // Each provider is asked once for the whole settlement period.
    const TPayrollExtensions& x = TPayrollExtensions::Global();
    // When no provider is registered an empty function is passed on, so BuildWorkTimeCard has to
    // test it before calling; the same goes for duty.
    const TBreastfeedingDayFunc breastfeeding =
        x.Breastfeeding ? x.Breastfeeding(*this, APersonId, period.DateFrom, period.DateTo) : TBreastfeedingDayFunc();
    const TDutyDayFunc duty = x.DutyMinutes ? x.DutyMinutes(*this, APersonId, period.DateFrom, period.DateTo) : TDutyDayFunc();

    return BuildWorkTimeCard(settings, APersonId, AYear, AMonth, GetSchedule(APersonId, period.DateFrom, period.DateTo),
                             GetWorkRecords(APersonId, period.DateFrom, period.DateTo), absences, employedFrom, employedTo,
                             breastfeeding, duty);
}

TWorkTimeCard TPayrollRepository::WorkTimeCard(qint32 APersonId, int AYear, int AMonth)
{
    // Reads the absences itself; PrepareScheduleInput calls WorkTimeCardFor directly with those it
    // was given, which saves a second read.
    return WorkTimeCardFor(APersonId, AYear, AMonth, AbsenceDays(APersonId));
}

void TPayrollRepository::PrepareScheduleInput(TPayrollPrepareInput& AInput, const TPayrollItem& AItem, const TEmploymentContract& AContract,
                                              const TAbsenceDays& ADays)
{
    TDateTime from = 0, to = 0;
    // On this return and the next one AInput stays exactly as it came, HasSchedule included, so
    // its initial values are what the calculation sees for an item without a schedule.
    if (!AContract.MonthRange(AItem.Year, AItem.Month, from, to))
        return;
    // Read for the full month, since the month's hours are needed beside those of the contract's
    // range. If the range starts on the 16th, ScheduleMonthHours still counts from the 1st and
    // SchedulePeriodHours only from the 16th.
    const TScheduleDays month = GetSchedule(AContract.PersonId, EncodeDate(AItem.Year, AItem.Month, 1), WtMonthEnd(AItem.Year, AItem.Month));
    if (month.isEmpty())
        return;
    AInput.HasSchedule = true;
    AInput.ScheduleMonthHours = PayrollMinutesAsHours(TScheduleDayArrayHelper::WorkMinutes(month));
    const TScheduleDays covered = TScheduleDayArrayHelper::Between(month, from, to);
    AInput.SchedulePeriodHours = PayrollMinutesAsHours(TScheduleDayArrayHelper::WorkMinutes(covered));
    AInput.ScheduleWorkDays = int(std::count_if(covered.begin(), covered.end(), [](const TScheduleDay& D) {
        // A day of a working kind planned with 0 minutes adds no work day.
        return ScheduleDayKindIsWork(D.Kind) && D.Minutes > 0;
    }));
    // The card is made for the person's whole month, so the overtime and night hours below are not
    // cut to the from–to range as the period's hours are.
    const TWorkTimeCard card = WorkTimeCardFor(AContract.PersonId, AItem.Year, AItem.Month, ADays);
    AInput.Overtime50 = PayrollMinutesAsHours(card.Overtime50Minutes);
    AInput.Overtime100 = PayrollMinutesAsHours(card.Overtime100Minutes);
    AInput.NightHours = PayrollMinutesAsHours(card.NightMinutes);
}
