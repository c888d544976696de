// The company reads: what a load over many persons asks of each one, read once for the whole company. Each
// kind of record is read on its first use; every list keeps the order its per-person statement gives (the
// company statement has the same ORDER BY, and within one person it decides the same order).

#include "payroll/storage/uPayrollRepository.h"

#include "payroll/storage/uPayrollStoreInternal.h"
#include "payroll/storage/uWageHistory.h"

#include <QSet>

// An optional without a value means that kind has not been read yet, while one holding an empty
// hash means it was read and nothing was found, so it is not asked for again.
struct TPayrollRepository::TCompanyReadMemo {
    explicit TCompanyReadMemo(TPayrollRepository& ARepo) : Run(ARepo) {}
    // Nothing is written meanwhile, so the statutory values of a day are asked once, as within a recalculation.
    TRecalcRun Run;
    qint32 CompanyId = 0;
    QHash<qint32, TContractPerson> Persons;
    // The company's persons and contracts also as their lists read them, for the window's own lists.
    TContractPersons PersonList;
    TEmploymentContracts ContractList;
    TLeaveAdjustments AdjustmentList;
    std::optional<QHash<qint32, TEmploymentContracts>> Contracts;
    // Lets a lookup by contract id tell whether the contract belongs to the company, as Changes is
    // keyed by contract and not by person.
    QSet<qint32> ContractIds;
    std::optional<QHash<qint32, TEmploymentChanges>> Changes;
    std::optional<QHash<qint32, TPayrollItems>> Items;
    std::optional<QHash<qint32, TAbsences>> Absences;
    std::optional<QHash<qint32, TPayrollOpenings>> Openings;
    std::optional<QHash<qint32, TLeaveAdjustments>> Adjustments;
    std::optional<QHash<qint32, TWageHistoryMonths>> Wages;
    // The planned days of the span of the company's absences.
    std::optional<QHash<qint32, TScheduleDays>> Schedules;
    TDateTime ScheduleFrom = 0;
    TDateTime ScheduleTo = 0;
};

namespace {

// The records of the key when the reads hold it, the company's records read first when they were not yet.
template <typename T, typename F>
std::optional<T> KeptOf(TPayrollRepository::TCompanyReadMemo* AMemo, std::optional<QHash<qint32, T>> TPayrollRepository::TCompanyReadMemo::*AKept,
                        qint32 AKey, F ARead)
{
    // No value tells the caller to run its own query, which differs from an empty list for a key
    // the reads cover.
    if (!AMemo)
        return std::nullopt;
    std::optional<QHash<qint32, T>>& kept = AMemo->*AKept;
    if (!kept)
        kept = ARead(*AMemo);
    // A key with no records gives a default-constructed T, so a person of the company without any
    // costs no further query.
    return kept->value(AKey);
}

// Appending in list order keeps each key's records in the order of the query: rows of persons 7,
// 9, 7 give 7 its first and third row, in that order.
template <typename T, typename F>
QHash<qint32, QList<T>> GroupedBy(const QList<T>& AList, F AKey)
{
    QHash<qint32, QList<T>> grouped;
    for (const T& x : AList)
        grouped[AKey(x)] << x;
    return grouped;
}

} // namespace

TPayrollRepository::TCompanyReads::TCompanyReads(TPayrollRepository& ARepo, qint32 ACompanyId) : FRepo(ARepo)
{
    // An object created while reads are already held leaves them in place and does not become
    // their owner, even when it names another company.
    if (FRepo.FCompanyReads || ACompanyId == 0)
        return;
    // The unique_ptr frees the memo if reading the persons throws; FCompanyReads is set only once
    // the persons are in, so lookups do not meet a half-filled memo.
    auto memo = std::make_unique<TCompanyReadMemo>(FRepo);
    memo->CompanyId = ACompanyId;
    memo->PersonList = FRepo.FPersons->GetPersons(ACompanyId, true);
    for (const TContractPerson& p : std::as_const(memo->PersonList))
        memo->Persons.insert(p.Id, p);
    FRepo.FCompanyReads = memo.release();
    FOwner = true;
}

TPayrollRepository::TCompanyReads::~TCompanyReads()
{
    // Only the object that installed the memo frees it, so an inner one leaves the outer one's
    // reads intact.
    if (!FOwner)
        return;
    delete FRepo.FCompanyReads;
    // With the pointer cleared, later lookups go back to their per-person queries; pointers handed
    // out by KeptCompanyContracts and KeptCompanyPersons end with the memo.
    FRepo.FCompanyReads = nullptr;
}

bool TPayrollRepository::FindPayrollPerson(qint32 APersonId, TContractPerson& APerson)
{
    if (const TCompanyReadMemo* memo = ReadsOf(APersonId)) {
        APerson = memo->Persons.value(APersonId);
        return true;
    }
    return FPersons->FindPerson(APersonId, APerson);
}

TPayrollRepository::TCompanyReadMemo* TPayrollRepository::ReadsOf(qint32 APersonId) const
{
    // A person outside the loaded list gives null even while reads are held, which sends the
    // caller to its own query.
    return FCompanyReads && FCompanyReads->Persons.contains(APersonId) ? FCompanyReads : nullptr;
}

std::optional<TEmploymentContracts> TPayrollRepository::KeptContracts(qint32 APersonId)
{
    return KeptOf(ReadsOf(APersonId), &TCompanyReadMemo::Contracts, APersonId, [&](TCompanyReadMemo& m) {
        // The list and the ids are filled before the grouped result is returned, so once Contracts
        // holds a value the other two are complete as well.
        m.ContractList = ReadCompanyContracts(m.CompanyId);
        for (const TEmploymentContract& c : std::as_const(m.ContractList))
            m.ContractIds.insert(c.Id);
        return GroupedBy(m.ContractList, [](const TEmploymentContract& c) { return c.PersonId; });
    });
}

std::optional<TEmploymentChanges> TPayrollRepository::KeptChanges(qint32 AContractId)
{
    // The contract ids come with the contracts; a contract read before them is read on its own.
    TCompanyReadMemo* memo =
        FCompanyReads && FCompanyReads->Contracts && FCompanyReads->ContractIds.contains(AContractId) ? FCompanyReads : nullptr;
    return KeptOf(memo, &TCompanyReadMemo::Changes, AContractId, [&](TCompanyReadMemo& m) { return GetCompanyChanges(m.CompanyId); });
}

std::optional<TPayrollItems> TPayrollRepository::KeptItems(qint32 APersonId)
{
    return KeptOf(ReadsOf(APersonId), &TCompanyReadMemo::Items, APersonId, [&](TCompanyReadMemo& m) {
        return GroupedBy(LoadItems(QStringLiteral("w.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {m.CompanyId}),
                         [](const TPayrollItem& i) { return i.PersonId; });
    });
}

const TEmploymentContracts* TPayrollRepository::KeptCompanyContracts(qint32 ACompanyId)
{
    if (!FCompanyReads || FCompanyReads->CompanyId != ACompanyId)
        return nullptr;
    if (!FCompanyReads->Contracts) {
        if (FCompanyReads->PersonList.isEmpty())
            return nullptr;
        // Called for its side effect. The load goes through a person's id because KeptContracts
        // checks it with ReadsOf; the first person always passes, as Persons was built from this
        // list.
        KeptContracts(FCompanyReads->PersonList.first().Id);
    }
    return &FCompanyReads->ContractList;
}

std::optional<TLeaveAdjustments> TPayrollRepository::KeptCompanyAdjustments(qint32 ACompanyId, int AYear)
{
    if (!FCompanyReads || FCompanyReads->CompanyId != ACompanyId || FCompanyReads->PersonList.isEmpty())
        return std::nullopt;
    if (!FCompanyReads->Adjustments)
        KeptAdjustments(FCompanyReads->PersonList.first().Id);
    // The company's list is in the order of the year's: year first.
    TLeaveAdjustments r;
    // Year 0 takes the whole list; 2024 takes just the rows of 2024, in their existing order.
    for (const TLeaveAdjustment& a : std::as_const(FCompanyReads->AdjustmentList))
        if (AYear == 0 || a.Year == AYear)
            r << a;
    return r;
}

const TContractPersons* TPayrollRepository::KeptCompanyPersons(qint32 ACompanyId) const
{
    return FCompanyReads && FCompanyReads->CompanyId == ACompanyId ? &FCompanyReads->PersonList : nullptr;
}

std::optional<TScheduleDays> TPayrollRepository::KeptSchedule(qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    TCompanyReadMemo* memo = ReadsOf(APersonId);
    if (!memo)
        return std::nullopt;
    if (!memo->Schedules) {
        KeptAbsences(APersonId);
        bool any = false;
        for (const TAbsences& list : std::as_const(*memo->Absences))
            for (const TAbsence& a : list) {
                // The first absence sets both ends, since a minimum taken against the initial 0
                // would stay at 0. Absences of 3 to 5 March and 10 to 12 March give a span of 3 to
                // 12 March.
                memo->ScheduleFrom = any ? std::min(memo->ScheduleFrom, DateOf(a.DateFrom)) : DateOf(a.DateFrom);
                memo->ScheduleTo = any ? std::max(memo->ScheduleTo, DateOf(a.DateTo)) : DateOf(a.DateTo);
                any = true;
            }
        if (any)
            memo->Schedules = CompanySchedules(memo->CompanyId, memo->ScheduleFrom, memo->ScheduleTo);
        else
            memo->Schedules.emplace();
    }
    // A span beyond the company's absences is read on its own.
    if (memo->Schedules->isEmpty() && memo->ScheduleTo == 0)
        return std::nullopt;
    // With a span of 3 to 12 March, a request for 10 to 14 March gets no value at all rather than
    // a partial list that would look complete.
    if (DateOf(AFrom) < memo->ScheduleFrom || DateOf(ATo) > memo->ScheduleTo)
        return std::nullopt;
    TScheduleDays days;
    for (const TScheduleDay& d : memo->Schedules->value(APersonId))
        if (DateOf(d.Date) >= DateOf(AFrom) && DateOf(d.Date) <= DateOf(ATo))
            days << d;
    return days;
}

std::optional<TAbsences> TPayrollRepository::KeptAbsences(qint32 APersonId)
{
    return KeptOf(ReadsOf(APersonId), &TCompanyReadMemo::Absences, APersonId, [&](TCompanyReadMemo& m) {
        return GroupedBy(QueryAbsences(QStringLiteral("w.id_firma = :id_firma"), QStringLiteral("id_firma"), m.CompanyId),
                         [](const TAbsence& a) { return a.PersonId; });
    });
}

std::optional<TAbsences> TPayrollRepository::KeptCompanyAbsences(qint32 ACompanyId)
{
    if (!FCompanyReads || FCompanyReads->CompanyId != ACompanyId || FCompanyReads->PersonList.isEmpty())
        return std::nullopt;
    KeptAbsences(FCompanyReads->PersonList.first().Id);
    if (!FCompanyReads->Absences)
        return std::nullopt;
    TAbsences all;
    // QHash gives the persons in no fixed order, so the joined list has a usable order only after
    // the sort.
    for (const TAbsences& person : std::as_const(*FCompanyReads->Absences))
        all += person;
    // As the company's read orders them.
    std::sort(all.begin(), all.end(), [](const TAbsence& A, const TAbsence& B) {
        // Ids settle equal start dates, because std::sort does not keep the order of equal
        // elements: ids 8 and 5 starting the same day come out as 5, 8.
        return A.DateFrom != B.DateFrom ? A.DateFrom < B.DateFrom : A.Id < B.Id;
    });
    return all;
}

std::optional<TPayrollOpenings> TPayrollRepository::KeptOpenings(qint32 APersonId)
{
    return KeptOf(ReadsOf(APersonId), &TCompanyReadMemo::Openings, APersonId, [&](TCompanyReadMemo& m) {
        return GroupedBy(GetOpenings(m.CompanyId, 0), [](const TPayrollOpening& o) { return o.PersonId; });
    });
}

std::optional<TLeaveAdjustments> TPayrollRepository::KeptAdjustments(qint32 APersonId)
{
    return KeptOf(ReadsOf(APersonId), &TCompanyReadMemo::Adjustments, APersonId, [&](TCompanyReadMemo& m) {
        // The ungrouped list is kept as well for KeptCompanyAdjustments, which loads it through
        // this method.
        m.AdjustmentList = ReadLeaveAdjustments(m.CompanyId, 0, 0);
        return GroupedBy(m.AdjustmentList, [](const TLeaveAdjustment& a) { return a.PersonId; });
    });
}

TWageHistoryMonths TPayrollRepository::WageHistoryOf(qint32 APersonId)
{
    // A person covered by the reads but without wage months returns an empty history from here;
    // the single load below serves those the reads do not cover.
    if (std::optional<TWageHistoryMonths> kept = KeptOf(ReadsOf(APersonId), &TCompanyReadMemo::Wages, APersonId, [&](TCompanyReadMemo& m) {
            return TWageHistoryRepository::LoadCompany(FConnection, m.CompanyId);
        }))
        return *kept;
    return TWageHistoryRepository::Load(FConnection, APersonId);
}

TAbsences TPayrollRepository::PersonAbsences(qint32 APersonId)
{
    if (std::optional<TAbsences> kept = KeptAbsences(APersonId))
        return *kept;
    return QueryAbsences(QStringLiteral("n.id_umowa_wykonawca = :id"), QStringLiteral("id"), APersonId);
}
