// The jubilee half of the bonus store: award thresholds and the basis setting of a company, a person's
// seniority start and earlier employment, seniority and right dates, the award basis, the forecast with the
// employer's contributions, and the granted awards guarded against approved payroll lists.

#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/additions/uAdditionsStoreVersion.h"

#include "payroll/additions/uPayrollBonusStoreInternal.h"
#include "payroll/additions/uSocialFundStoreInternal.h"
#include "payroll/contracts/uPayrollRecordColumns.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uAppDateText.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ZlotyRounding.h"

#include <QCollator>
#include <QDate>
#include <QHash>
#include <algorithm>
#include <cmath>
#include "db/uDbTransaction.h"

using namespace bonusstore;

namespace {

// Keeps a company's jubilee settings, seniority data and awards, and works out from them when an
// award falls due and how much it is. Contracts, start days set by hand and earlier employment are
// gathered into one book in memory; CountedPeriodsOf turns it into intervals and the start of the
// present employment, and seniority, right dates, standings and the forecast all build on that
// result. Writes check the user's right before anything else. Changes to seniority and awards also
// recalculate the persons they touch, while thresholds and the basis setting are only replaced.
const TDbColumnMap<TJubileeAward> JubileeAwardMap =
    TDbColumnMap<TJubileeAward>()
        .Int("id_umowa_wykonawca", &TJubileeAward::PersonId)
        .Int("lata", &TJubileeAward::Years)
        .Day("data_nabycia", &TJubileeAward::RightDate)
        .Money("procent", &TJubileeAward::Percent)
        .Money("podstawa", &TJubileeAward::BaseSalary)
        .Money("kwota", &TJubileeAward::Amount)
        .Int("rok_wyplaty", &TJubileeAward::PayYear)
        .Int("miesiac_wyplaty", &TJubileeAward::PayMonth)
        .Int("id_lista_plac", &TJubileeAward::PayrollId)
        .Text("uwagi", &TJubileeAward::Notes);

// Cuts off the time of day, so that days can be compared for equality and a step of 1 means the
// neighbouring day.
TDateTime AwardDay(TDateTime AValue) { return std::floor(AValue); }

// The company's rows of ATable replaced by ARows in one transaction: id_firma, AColumns set by ABind(query,
// row) and who changed them when.
template <class TRow, class TBind>
void ReplaceCompanyRows(TPayrollRepository& APayroll, const QString& ATable, qint32 ACompanyId, const QStringList& AColumns,
                        const QList<TRow>& ARows, const QString& AUser, TBind ABind)
{
    // Read once before the transaction, so the rows of one save carry the same time.
    const TDateTime at = APayroll.Now();
    RunInTransaction(APayroll.Connection(), [&] {
        // AColumns and ABind must agree: the company, user and time are bound here, and the
        // columns in between are left to ABind.
        FundReplaceRows(APayroll.Connection(), ATable, Par("id_firma"), ACompanyId,
                        QStringList{Par("id_firma")} + AColumns + QStringList{Par("zmienil"), Par("data_modyfikacji")}, ARows,
                        [&](TDbQuery& Q, const TRow& ARow) {
                            SetParamInt(Q, Par("id_firma"), ACompanyId);
                            ABind(Q, ARow);
                            SetParamText(Q, Par("zmienil"), AUser.trimmed());
                            SetParamDateTime(Q, Par("data_modyfikacji"), at);
                        });
    });
}

// A day the target month lacks becomes that month's last day: 31 January plus one month is 28 or
// 29 February.
TDateTime PlusMonths(TDateTime ADay, int AMonths) { return DateTimeFromQDate(ToQDate(ADay).addMonths(AMonths)); }


} // namespace

// ---- thresholds and the basis setting -----------------------------------------------------------------

TJubileeThresholds TPayrollBonusRepository::GetJubileeThresholds(qint32 ACompanyId)
{
    // A company without thresholds gets an empty list, and JubileeForecast then has nothing to
    // forecast.
    return PayrollReadRows(FPayroll->Connection(),
                           QStringLiteral("SELECT lata, procent FROM nagroda_jubileuszowa_prog WHERE id_firma = :id_firma ORDER BY lata"),
                           {Par("id_firma")}, {ACompanyId},
                           [](const TDbRow& R) { return TJubileeThreshold{R.Int("lata"), R.Money("procent")}; });
}

// The whole set is replaced, so the caller must pass the full list and not just the changed
// thresholds. Validation comes before the replacement, so a refused list leaves the stored one as
// it was.
void TPayrollBonusRepository::SaveJubileeThresholds(qint32 ACompanyId, const TJubileeThresholds& AThresholds, const QString& AUser)
{
    RequireRight(TUserPermission::upEdit);
    FPayroll->RequireCompany(ACompanyId);
    if (const TPayrollValidationResult v = ValidateJubileeThresholds(AThresholds); !v.Valid)
        throw EPayrollError(v.Message);
    ReplaceCompanyRows(*FPayroll, Par("nagroda_jubileuszowa_prog"), ACompanyId, {Par("lata"), Par("procent")},
                       TJubileeThresholdArrayHelper::Sorted(AThresholds), AUser, [](TDbQuery& Q, const TJubileeThreshold& T) {
                           SetParamInt(Q, Par("lata"), T.Years);
                           SetParamCurrency(Q, Par("procent"), T.Percent);
                       });
}

bool TPayrollBonusRepository::GetJubileeWithAllowances(qint32 ACompanyId)
{
    auto q = std::make_unique<TDbQuery>(FPayroll->Connection(), QStringLiteral("SELECT z_dodatkami FROM nagroda_jubileuszowa_ustawienia WHERE id_firma = :id_firma"));
    SetParamInt(*q, Par("id_firma"), ACompanyId);
    q->Open();
    // A company with no stored row reads as false, so its award basis is the salary alone.
    return !q->Eof() && q->Fields(0).AsInteger() == 1;
}

void TPayrollBonusRepository::SaveJubileeWithAllowances(qint32 ACompanyId, bool AValue, const QString& AUser)
{
    RequireRight(TUserPermission::upEdit);
    FPayroll->RequireCompany(ACompanyId);
    // The setting goes through the same replacement as a list of one row, which covers both the
    // first save and later ones.
    ReplaceCompanyRows(*FPayroll, Par("nagroda_jubileuszowa_ustawienia"), ACompanyId, {Par("z_dodatkami")}, QList<bool>{AValue}, AUser,
                       [](TDbQuery& Q, bool AWith) { SetParamInt(Q, Par("z_dodatkami"), AWith ? 1 : 0); });
}

// ---- seniority ------------------------------------------------------------------------------------------

TDateTime TPayrollBonusRepository::GetSeniorityStart(qint32 APersonId)
{
    auto q = std::make_unique<TDbQuery>(FPayroll->Connection(), QStringLiteral("SELECT staz_od FROM pracownik_staz WHERE id_umowa_wykonawca = :id_osoby"));
    SetParamInt(*q, Par("id_osoby"), APersonId);
    q->Open();
    const TDbRow row(*q);
    // Zero means that no day was set by hand; CountedPeriodsOf then works from the contracts.
    return q->Eof() ? TDateTime(0) : PayrollRowDay(row, "staz_od");
}

void TPayrollBonusRepository::SaveSeniorityStart(qint32 ACompanyId, qint32 APersonId, TDateTime ADate, const QString& AUser)
{
    RequireRight(TUserPermission::upEdit);
    FPayroll->RequireCompany(ACompanyId);
    CheckPersonCompany(ACompanyId, APersonId);
    const TDateTime at = FPayroll->Now();
    FPayroll->ChangeAndRecalculate({APersonId}, [&] {
        // A zero ADate gives an empty list, so the stored day is removed and nothing takes its
        // place; any other value is stored as one row without its time.
        FundReplaceRows(FPayroll->Connection(), Par("pracownik_staz"), Par("id_umowa_wykonawca"), APersonId,
                        DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, staz_od, zmienil, data_modyfikacji")),
                        ADate == 0 ? QList<TDateTime>() : QList<TDateTime>{AwardDay(ADate)}, [&](TDbQuery& Q, TDateTime ADay) {
                            SetParamInt(Q, Par("id_firma"), ACompanyId);
                            SetParamInt(Q, Par("id_umowa_wykonawca"), APersonId);
                            SetParamDate(Q, Par("staz_od"), ADay);
                            SetParamText(Q, Par("zmienil"), AUser.trimmed());
                            SetParamDateTime(Q, Par("data_modyfikacji"), at);
                        });
    });
}

TSeniorityPeriods TPayrollBonusRepository::GetSeniorityPeriods(qint32 ACompanyId, qint32 APersonId)
{
    // ReadSeniorityBook also calls this with person 0 to read the periods of a whole company at
    // once.
    const TPayrollRowFilter filter("s", ACompanyId, APersonId);
    return PayrollReadRows(FPayroll->Connection(),
                           QStringLiteral("SELECT s.id, s.id_firma, s.id_umowa_wykonawca, s.data_od, s.data_do, s.pracodawca, s.uwagi FROM staz_okres s WHERE ")
                               + filter.Condition + QStringLiteral(" ORDER BY s.data_od, s.id"),
                           filter.Names, filter.Values, [](const TDbRow& R) {
                               return TSeniorityPeriod{R.Int("id"),           R.Int("id_firma"), R.Int("id_umowa_wykonawca"), PayrollRowDay(R, "data_od"),
                                                       PayrollRowDay(R, "data_do"), R.Text("pracodawca"), R.Text("uwagi")};
                           });
}

void TPayrollBonusRepository::SaveSeniorityPeriod(TSeniorityPeriod& APeriod, const QString& AUser)
{
    RequireRight(APeriod.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    // The work is done on a copy, and APeriod is overwritten only at the end, so an exception
    // leaves the caller's record, including a zero Id, unchanged.
    TSeniorityPeriod p = APeriod;
    p.DateFrom = AwardDay(p.DateFrom);
    p.DateTo = AwardDay(p.DateTo);
    p.Employer = p.Employer.trimmed();
    p.Notes = p.Notes.trimmed();
    FPayroll->RequireCompany(p.CompanyId);
    if (const TPayrollValidationResult v = ValidateSeniorityPeriod(p); !v.Valid)
        throw EPayrollError(v.Message);
    CheckPersonCompany(p.CompanyId, p.PersonId);
    const TDateTime at = FPayroll->Now();
    FPayroll->ChangeAndRecalculate({p.PersonId}, [&] {
        // Shared by the update and the insert; a column added to one statement must be added to
        // the other as well, or a parameter set here will have no place in it.
        const auto bind = [&](TDbQuery& Q) {
            SetParamDate(Q, Par("data_od"), p.DateFrom);
            SetParamDate(Q, Par("data_do"), p.DateTo);
            SetParamText(Q, Par("pracodawca"), p.Employer);
            SetParamText(Q, Par("uwagi"), p.Notes);
            SetParamText(Q, Par("zmienil"), AUser.trimmed());
            SetParamDateTime(Q, Par("data_modyfikacji"), at);
        };
        // The update does not write the company or the person, so a stored period cannot be moved
        // to someone else this way.
        if (p.Id != 0) {
            auto q = std::make_unique<TDbQuery>(FPayroll->Connection(), QStringLiteral("UPDATE staz_okres SET data_od = :data_od, data_do = :data_do, pracodawca = :pracodawca, "
                                                       "uwagi = :uwagi, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji WHERE id = :id"));
            bind(*q);
            SetParamInt(*q, Par("id"), p.Id);
            q->ExecSQL();
            return;
        }
        // The new id goes into the copy and reaches the caller with it, so that saving the same
        // record again becomes an update.
        p.Id = DbInsertReturningId(FPayroll->Connection(), Par("staz_okres"),
                                   DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, data_od, data_do, pracodawca, uwagi, zmienil, data_modyfikacji")),
                                   [&](TDbQuery& Q) {
                                       bind(Q);
                                       SetParamInt(Q, Par("id_firma"), p.CompanyId);
                                       SetParamInt(Q, Par("id_umowa_wykonawca"), p.PersonId);
                                   });
    });
    APeriod = p;
}

void TPayrollBonusRepository::DeleteSeniorityPeriod(qint32 AId)
{
    RequireRight(TUserPermission::upDelete);
    // The person has to be read before the delete, since afterwards no row would tell whose
    // payroll to recalculate. An unknown id gives an empty list of persons.
    auto q = std::make_unique<TDbQuery>(FPayroll->Connection(), QStringLiteral("SELECT id_umowa_wykonawca FROM staz_okres WHERE id = :id"));
    SetParamInt(*q, Par("id"), AId);
    q->Open();
    const QList<qint32> persons = q->Eof() ? QList<qint32>() : QList<qint32>{q->Fields(0).AsInteger()};
    q->Close();
    FPayroll->ChangeAndRecalculate(persons, [&] { PayrollDeleteById(FPayroll->Connection(), {"DELETE FROM staz_okres WHERE id = :id"}, AId); });
}

// Person 0 reads the whole company in a few queries, so that callers looping over many persons can
// look each one up in memory instead of querying again.
TPayrollBonusRepository::TSeniorityBook TPayrollBonusRepository::ReadSeniorityBook(qint32 ACompanyId, qint32 APersonId)
{
    TSeniorityBook book;
    for (const TEmploymentContract& c : FPayroll->GetContracts(ACompanyId, APersonId))
        book.Contracts[c.PersonId] << c;
    // One parameter serves both forms of the condition: it carries the person's id when there is
    // one, otherwise the company's.
    auto q = std::make_unique<TDbQuery>(FPayroll->Connection(), QStringLiteral("SELECT id_umowa_wykonawca, staz_od FROM pracownik_staz WHERE ") +
                                (APersonId != 0 ? QStringLiteral("id_umowa_wykonawca = :id") : QStringLiteral("id_firma = :id")));
    SetParamInt(*q, Par("id"), APersonId != 0 ? APersonId : ACompanyId);
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next())
        book.Starts.insert(row.Int("id_umowa_wykonawca"), PayrollRowDay(row, "staz_od"));
    q->Close();
    for (const TSeniorityPeriod& p : GetSeniorityPeriods(ACompanyId, APersonId))
        book.Periods[p.PersonId] << p;
    return book;
}

// AStarts and AEnds run in parallel, and an end of 0 means a period still open. Contracts, or the
// day set by hand, go in first; the start of employment is worked out from them alone, and earlier
// employment is added only after that.
void TPayrollBonusRepository::CountedPeriodsOf(const TSeniorityBook& ABook, qint32 APersonId, TDateTime ADate, QList<TDateTime>& AStarts,
                                               QList<TDateTime>& AEnds, TDateTime& AEmploymentStart)
{
    AStarts.clear();
    AEnds.clear();
    AEmploymentStart = 0;
    for (const TEmploymentContract& c : ABook.Contracts.value(APersonId)) {
        AStarts << AwardDay(c.StartDate);
        AEnds << (c.EndDate == 0 ? TDateTime(0) : AwardDay(c.EndDate));
    }
    if (const TDateTime start = ABook.Starts.value(APersonId); start != 0) {
        // The day set by hand stands for the contracts: open while any contract is, else to the latest end.
        const bool open = AEnds.isEmpty() || AEnds.contains(TDateTime(0));
        const TDateTime latest = AEnds.isEmpty() ? TDateTime(0) : *std::max_element(AEnds.begin(), AEnds.end());
        // With a start set to 2010-03-01 and contracts that ended on 2015-12-31 and 2020-06-30,
        // one interval from 2010-03-01 to 2020-06-30 remains, and any gap between the contracts is
        // counted in.
        AStarts = {AwardDay(start)};
        AEnds = {open ? TDateTime(0) : latest};
    }
    const TDateTime day = AwardDay(ADate);
    QList<TDateTime> sorted = AStarts;
    std::sort(sorted.begin(), sorted.end());
    // Starts are taken in ascending order and each pass overwrites the result, so the latest start
    // not after the day decides, even when that contract has already ended.
    for (const TDateTime d : sorted) {
        if (d > day)
            break;
        TDateTime c = d;
        // Walks back through adjoining contracts: c moves to an earlier start if that period is
        // open or reaches at least the day before c. A move can bring another period into reach,
        // so the scan repeats until nothing changes; c only ever decreases, so it ends. Contracts
        // 2018-01-01 to 2019-12-31 and 2020-01-01 onwards give 2018-01-01, but if the second began
        // on 2020-01-03, the gap would keep that later day.
        for (bool changed = true; changed;) {
            changed = false;
            for (int k = 0; k < AStarts.size(); ++k)
                if (c > AStarts[k] && (AEnds[k] == 0 || AEnds[k] >= c - 1)) {
                    c = AStarts[k];
                    changed = true;
                }
        }
        AEmploymentStart = c;
    }
    // If all starts lie after the day, the earliest one is used, so a person about to begin work
    // still has an employment start.
    if (AEmploymentStart == 0 && !sorted.isEmpty())
        AEmploymentStart = sorted.first();
    // Earlier employment must come after the loop above: added sooner, a former job ending the day
    // before the contract would be taken for part of the present employment.
    for (const TSeniorityPeriod& p : ABook.Periods.value(APersonId)) {
        AStarts << p.DateFrom;
        AEnds << p.DateTo;
    }
}

void TPayrollBonusRepository::CountedPeriodsOn(qint32 APersonId, TDateTime ADate, QList<TDateTime>& AStarts, QList<TDateTime>& AEnds,
                                               TDateTime& AEmploymentStart)
{
    AStarts.clear();
    AEnds.clear();
    AEmploymentStart = 0;
    TContractPerson person;
    // An unknown person leaves both lists empty and the start at 0, which callers read as no
    // employment. The person's record is needed first because the book is read by company.
    if (!FPayroll->Persons().FindPerson(APersonId, person))
        return;
    CountedPeriodsOf(ReadSeniorityBook(person.CompanyId, APersonId), APersonId, ADate, AStarts, AEnds, AEmploymentStart);
}

TSeniority TPayrollBonusRepository::Seniority(qint32 APersonId, TDateTime ADate)
{
    QList<TDateTime> starts, ends;
    TDateTime employment = 0;
    CountedPeriodsOn(APersonId, ADate, starts, ends, employment);
    // Contracts and earlier employment are counted together up to ADate; the employment start is
    // not needed here.
    return SeniorityOfPeriods(starts, ends, ADate);
}

TDateTime TPayrollBonusRepository::JubileeRightDate(qint32 APersonId, int AYears, TDateTime AToday)
{
    // A zero AToday stands for the current date.
    const TDateTime today = AToday != 0 ? AwardDay(AToday) : Date();
    QList<TDateTime> starts, ends;
    TDateTime employment = 0;
    CountedPeriodsOn(APersonId, today, starts, ends, employment);
    if (employment == 0)
        return 0;
    // Seniority is taken as of the day before employment began, and the right date is counted on
    // from that start, so the present employment does not enter the earlier part as well.
    return SeniorityOfPeriods(starts, ends, employment - 1).RightDate(employment, AYears);
}

TPayrollBonusRepository::TJubileeStanding TPayrollBonusRepository::StandingOf(const TSeniorityBook& ABook, qint32 APersonId, TDateTime AToday)
{
    const TDateTime today = AToday != 0 ? AwardDay(AToday) : Date();
    QList<TDateTime> starts, ends;
    TJubileeStanding standing;
    // Fills standing.Employment through the last argument, so it must run before Prior is worked
    // out from that field.
    CountedPeriodsOf(ABook, APersonId, today, starts, ends, standing.Employment);
    standing.Seniority = SeniorityOfPeriods(starts, ends, today);
    // Without an employment start there is no day to count back from, and Prior keeps its default.
    if (standing.Employment != 0)
        standing.Prior = SeniorityOfPeriods(starts, ends, standing.Employment - 1);
    standing.Start = ABook.Starts.value(APersonId);
    return standing;
}

TPayrollBonusRepository::TJubileeStanding TPayrollBonusRepository::JubileeStandingOn(qint32 APersonId, TDateTime AToday)
{
    TContractPerson person;
    // An unknown person gets a default standing rather than an error.
    if (!FPayroll->Persons().FindPerson(APersonId, person))
        return {};
    return StandingOf(ReadSeniorityBook(person.CompanyId, APersonId), APersonId, AToday);
}

QHash<qint32, TPayrollBonusRepository::TJubileeStanding> TPayrollBonusRepository::JubileeStandings(qint32 ACompanyId, TDateTime AToday)
{
    const TSeniorityBook book = ReadSeniorityBook(ACompanyId, 0);
    QHash<qint32, TJubileeStanding> standings;
    for (auto it = book.Contracts.cbegin(); it != book.Contracts.cend(); ++it)
        standings.insert(it.key(), StandingOf(book, it.key(), AToday));
    // Adds persons who have a start set by hand but no contract; those already worked out from
    // contracts are not repeated. Someone with only earlier employment gets no entry.
    for (auto it = book.Starts.cbegin(); it != book.Starts.cend(); ++it)
        if (!standings.contains(it.key()))
            standings.insert(it.key(), StandingOf(book, it.key(), AToday));
    return standings;
}

// ---- the award basis ------------------------------------------------------------------------------------

Currency TPayrollBonusRepository::MonthlySalaryOn(qint32 APersonId, TDateTime ADate)
{
    TEmploymentContract contract;
    // Without a contract for that day the salary is zero, not an error.
    if (!FindGrantContract(APersonId, ADate, contract))
        return {};
    // The contract's recorded changes are applied first, so a raise counts from the day its terms
    // hold.
    return MonthlySalaryOfTerms(EmploymentTermsOn(FPayroll->GetChanges(contract.Id), contract, AwardDay(ADate)), AwardDay(ADate));
}

Currency TPayrollBonusRepository::FixedAllowancesOn(qint32 APersonId, TDateTime ADate)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(ADate, year, month, day);
    // Year and month become one number, so months compare across years: 2024-12 gives 24300 and
    // 2025-01 gives 24301.
    const int limit = year * 12 + month;
    const TPayrollItem* latest = nullptr;
    // The list must stay alive until the sum is done, because latest points into it.
    const TPayrollItems items = FPayroll->GetPersonItems(APersonId);
    for (const TPayrollItem& item : items) {
        const int at = item.Year * 12 + item.Month;
        if (item.PayrollStatus != TPayrollStatus::prsApproved || at > limit)
            continue;
        // Takes the newest month, and within the same month the item with the lowest id, so the
        // choice does not depend on the order in which items were read.
        if (!latest || at > latest->Year * 12 + latest->Month || (at == latest->Year * 12 + latest->Month && item.Id < latest->Id))
            latest = &item;
    }
    // Stays zero when the person has no approved payroll up to that month.
    Currency sum;
    if (latest)
        for (const TPayComponent& c : latest->Components)
            if (c.Kind == TPayComponentKind::pckAllowance && c.Fixed)
                sum += c.Amount;
    return sum;
}

Currency TPayrollBonusRepository::JubileeBaseOn(qint32 APersonId, TDateTime ADate)
{
    Currency base = MonthlySalaryOn(APersonId, ADate);
    TEmploymentContract contract;
    // The contract is looked up again to learn its company, whose setting decides about
    // allowances. Without a contract neither salary nor allowances are added.
    if (FindGrantContract(APersonId, ADate, contract) && GetJubileeWithAllowances(contract.CompanyId))
        base += FixedAllowancesOn(APersonId, ADate);
    return base;
}

// ---- the forecast ---------------------------------------------------------------------------------------

TJubileeForecasts TPayrollBonusRepository::JubileeForecast(qint32 ACompanyId, TDateTime AToday, int AMonths)
{
    // For 2024-06-15 and two months, right dates from 2023-06-15 to 2024-08-15 are in range, both
    // ends included.
    const TDateTime today = AwardDay(AToday), horizon = PlusMonths(today, AMonths), overdueFrom = PlusMonths(today, -12);
    const TJubileeThresholds thresholds = TJubileeThresholdArrayHelper::Sorted(GetJubileeThresholds(ACompanyId));
    if (thresholds.isEmpty())
        return {};
    const TJubileeAwards awards = GetJubileeAwards(ACompanyId, 0);
    QList<qint32> persons;
    // A person with several active contracts is listed once; one whose contracts are not active
    // today is left out.
    for (const TEmploymentContract& c : FPayroll->GetContracts(ACompanyId, 0))
        if (c.ActiveOn(today) && !persons.contains(c.PersonId))
            persons << c.PersonId;
    const TSeniorityBook book = ReadSeniorityBook(ACompanyId, 0);
    QHash<qint32, TContractPerson> people;
    for (const TContractPerson& p : FPayroll->GetEmployees(ACompanyId, true))
        people.insert(p.Id, p);
    TJubileeForecasts rows;
    for (const qint32 id : persons) {
        // This test also protects the lookup below, which would insert an empty person for a
        // missing id.
        if (!people.contains(id))
            continue;
        const TContractPerson& person = people[id];
        QList<TDateTime> starts, ends;
        TDateTime employment = 0;
        CountedPeriodsOf(book, id, today, starts, ends, employment);
        if (employment == 0)
            continue;
        const TSeniority prior = SeniorityOfPeriods(starts, ends, employment - 1);
        for (const TJubileeThreshold& t : thresholds) {
            // A threshold already granted is left out whether or not the award has been paid.
            if (TJubileeAwardArrayHelper::IndexOfPersonYears(awards, id, t.Years) >= 0)
                continue;
            const TDateTime right = prior.RightDate(employment, t.Years);
            // A threshold passed before the present employment began is not forecast, nor is one
            // overdue by more than twelve months. Both cases go on to the next threshold, which
            // may still be in range.
            if (right < employment || right < overdueFrom)
                continue;
            // Thresholds are sorted, so the higher ones fall no earlier than this one and the
            // person's remaining thresholds can be skipped.
            if (right > horizon)
                break;
            TJubileeForecast f;
            f.PersonId = id;
            f.PersonName = person.LastFirstName();
            f.Seniority = SeniorityOfPeriods(starts, ends, today);
            f.Years = t.Years;
            f.RightDate = right;
            f.Percent = t.Percent;
            // An award still to come is worked out from the terms on its right date, an overdue
            // one from today's: with a right date of 2024-05-10 and today 2024-06-15, the basis is
            // that of 2024-06-15.
            const TDateTime basisDay = std::max(right, today);
            f.BaseSalary = JubileeBaseOn(id, basisDay);
            f.Amount = JubileeAmount(f.BaseSalary, t.Percent);
            // A right date that falls today is not yet overdue.
            f.Overdue = right < today;
            // A jubilee award bears no social, health, FP or FGŚP contributions: the employer adds nothing to it.
            f.EmployerCost = Currency();
            rows << f;
        }
    }
    // Names on the same day are ordered by the rules of the locale rather than by character codes,
    // so Polish letters need not land after z.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(rows.begin(), rows.end(), [&](const TJubileeForecast& A, const TJubileeForecast& B) {
        if (AwardDay(A.RightDate) != AwardDay(B.RightDate))
            return A.RightDate < B.RightDate;
        return collator.compare(A.PersonName, B.PersonName) < 0;
    });
    return rows;
}

QString TPayrollBonusRepository::JubileeReminder(qint32 ACompanyId, TDateTime AToday)
{
    constexpr int Months = 2;
    const TJubileeForecasts rows = JubileeForecast(ACompanyId, AToday, Months);
    // Empty text means there is nothing to remind of. Overdue awards come from the forecast too,
    // so they appear alongside the coming ones and carry a mark.
    if (rows.isEmpty())
        return {};
    QStringList texts;
    for (const TJubileeForecast& f : rows)
        texts << Format(QStringLiteral("%s - %d lat, %s%s"), f.PersonName, f.Years, DateToText(f.RightDate),
                        f.Overdue ? QStringLiteral(" (termin minął)") : QString());
    return Format(QStringLiteral("Nagrody jubileuszowe w ciągu %d miesięcy (%d): %s."), Months, int(rows.size()), texts.join(QStringLiteral("; ")));
}

// ---- granted awards -------------------------------------------------------------------------------------

TJubileeAwards TPayrollBonusRepository::ReadJubileeAwards(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues)
{
    // The column names come from the same map that reads the rows, so a field added to the map is
    // both selected and read. ACondition must use the alias a.
    const QString sql = FundPersonRecordSelect(Par("nagroda_jubileuszowa"), Par("a"), JubileeAwardMap.Names()) + ACondition
                        + QStringLiteral(" ORDER BY a.data_nabycia, a.id");
    return PayrollReadRows(FPayroll->Connection(), sql, ANames, AValues,
                           [](const TDbRow& R) { return PayrollRowPersonRecord(R, JubileeAwardMap); });
}

void TPayrollBonusRepository::FillPaidAwards(qint32 ACompanyId, TJubileeAwards& AAwards)
{
    // Payment data is not part of the column map, so it is filled in after the rows are read.
    FundFillPayments(FPayroll->Connection(), TPayComponentKind::pckJubilee, ACompanyId, AAwards);
}

bool TPayrollBonusRepository::FindJubileeAward(qint32 AId, TJubileeAward& AAward)
{
    // The payments are looked up by company, which is known only once the award has been read; the
    // lambda passes it on.
    return FundFindWithPayments(ReadJubileeAwards(QStringLiteral("a.id = :id"), {Par("id")}, {AId}), AAward,
                                [this](qint32 ACompanyId, TJubileeAwards& AList) { FillPaidAwards(ACompanyId, AList); });
}

TJubileeAwards TPayrollBonusRepository::GetJubileeAwards(qint32 ACompanyId, qint32 APersonId)
{
    const TPayrollRowFilter filter("a", ACompanyId, APersonId);
    TJubileeAwards awards = ReadJubileeAwards(filter.Condition, filter.Names, filter.Values);
    FillPaidAwards(ACompanyId, awards);
    return awards;
}

void TPayrollBonusRepository::SaveJubileeAward(TJubileeAward& AAward, const QString& AUser)
{
    RequireRight(AAward.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    // Checks and the write use the normalised copy; AAward changes only after a successful save.
    TJubileeAward a = NormalizeJubileeAward(AAward);
    FPayroll->RequireCompany(a.CompanyId);
    if (const TPayrollValidationResult v = ValidateJubileeAward(a); !v.Valid)
        throw EPayrollError(v.Message);
    CheckPersonCompany(a.CompanyId, a.PersonId);
    QList<qint32> persons{a.PersonId};
    if (a.Id != 0) {
        // The stored award is fetched before the write, because it may belong to a different
        // person than the one now given.
        const TJubileeAward stored =
            RequireStoredRecord(*this, &TPayrollBonusRepository::FindJubileeAward, a,
                                QStringLiteral("Nie znaleziono nagrody jubileuszowej - mogła zostać usunięta."), QStringLiteral("Nagrodę"));
        CheckNotOnApprovedPayroll(TPayComponentKind::pckJubilee, a.Id, QStringLiteral("Nagroda jubileuszowa"));
        // Both the former and the new person need recalculating when an award changes hands;
        // Distinct below removes the repeat when they are the same.
        persons << stored.PersonId;
    }
    // A person may have one award for a given number of years. The award being saved is passed
    // over, or saving it again would clash with itself.
    for (const TJubileeAward& other : GetJubileeAwards(a.CompanyId, a.PersonId))
        if (other.Id != a.Id && other.Years == a.Years)
            throw EPayrollError(Format(QStringLiteral("Nagroda za %d lat pracy dla tego pracownika już jest (lista za %s)."), a.Years,
                                       MonthYearText(other.PayYear, other.PayMonth)));
    CheckPayrollTarget(a.CompanyId, a.PersonId, a.PayrollId, a.PayYear, a.PayMonth, QStringLiteral("Nagrodę"));
    // The version the caller read goes along with the write, so a change made by another user in
    // the meantime ends in the message below instead of being overwritten.
    const qint32 id = FundWriteAndRecalculate(*FPayroll, Par("nagroda_jubileuszowa"), JubileeAwardMap.Names(), a.Id, a.Version, AUser,
                                              PayrollBindCompanyRecord(JubileeAwardMap, a),
                                              QStringLiteral("Nagrodę zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."),
                                              Distinct(persons));
    // Read back so that the caller holds the award as stored, with its id and payment data, and
    // can save it again.
    TJubileeAward saved;
    if (!FindJubileeAward(id, saved))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej nagrody jubileuszowej."));
    AAward = saved;
}

void TPayrollBonusRepository::DeleteJubileeAward(qint32 AId)
{
    RequireRight(TUserPermission::upDelete);
    TJubileeAward stored;
    // An award that is already gone is not an error, so a repeated delete does nothing.
    if (!FindJubileeAward(AId, stored))
        return;
    // Only an id comes in, so the company to check and the person to recalculate are taken from
    // the stored award.
    FPayroll->RequireCompany(stored.CompanyId);
    CheckNotOnApprovedPayroll(TPayComponentKind::pckJubilee, AId, QStringLiteral("Nagroda jubileuszowa"));
    FundDeleteAndRecalculate(*FPayroll, "nagroda_jubileuszowa", AId, stored.PersonId);
}
