// A person's draft items calculated again after any change of what they depend on, and the check that the
// results of approved lists stay as they were.

#include "payroll/storage/uPayrollRepository.h"

#include "db/uSessionUser.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/DateTime.h"
#include "users/uUsers.h"

#include <QDate>
#include <QScopeGuard>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// 0 for a missing day, so that it counts before every year.
int PaidYearOfDay(TDateTime ADay)
{
    return ADay == 0 ? 0 : ToQDate(ADay).year();
}

// Year x 100 + month; a missing day gives the earliest month, so that it reaches every approved item.
int PaidMonthOfDay(TDateTime ADay)
{
    const QDate d = ToQDate(ADay);
    return d.year() * 100 + d.month();
}

// What an item's calculation reads of a bill.
bool SameBillForItems(const TContractBill& A, const TContractBill& B)
{
    if (A.Id != B.Id || A.PaymentDate != B.PaymentDate || A.Status != B.Status || A.Deductions.size() != B.Deductions.size()
        || !(static_cast<const TPayoutResults&>(A) == static_cast<const TPayoutResults&>(B)))
        return false;
    for (int i = 0; i < A.Deductions.size(); ++i)
        if (A.Deductions[i].TitleId != B.Deductions[i].TitleId || A.Deductions[i].Amount != B.Deductions[i].Amount)
            return false;
    return true;
}

// The earliest payment month of a record added, removed or changed between the two readings; INT_MAX when
// nothing changed.
template <typename T, typename FSame>
int EarliestMonthChanged(const QList<T>& ABefore, const QList<T>& AAfter, FSame ASame)
{
    int earliest = std::numeric_limits<int>::max();
    QHash<qint32, const T*> before;
    before.reserve(ABefore.size());
    for (const T& X : ABefore)
        before.insert(X.Id, &X);
    for (const T& X : AAfter) {
        const T* was = before.take(X.Id);
        if (was && ASame(*was, X))
            continue;
        earliest = std::min(earliest, PaidMonthOfDay(X.PaymentDate));
        if (was)
            earliest = std::min(earliest, PaidMonthOfDay(was->PaymentDate));
    }
    for (const T* gone : std::as_const(before))
        earliest = std::min(earliest, PaidMonthOfDay(gone->PaymentDate));
    return earliest;
}

// The rows the connection has inserted, updated or deleted since it opened; -1 where it cannot tell.
qint64 RowsChangedSoFar(TDbConnection& AConnection)
{
    if (!AConnection.IsSQLite())
        return -1;
    TSQLiteRows q(AConnection, QStringLiteral("SELECT total_changes()"));
    q.Open();
    return q.Eof() ? -1 : static_cast<qint64>(q.AsFloat(0));
}

// The last item id SQLite handed out, which AUTOINCREMENT never hands out again; -1 where it cannot tell.
qint64 LastItemIdHandedOut(TDbConnection& AConnection)
{
    if (!AConnection.IsSQLite())
        return -1;
    TSQLiteRows q(AConnection, QStringLiteral("SELECT MAX(seq) FROM sqlite_sequence WHERE UPPER(name) = 'LISTA_PLAC_POZYCJA'"));
    q.Open();
    return q.Eof() || q.IsNull(0) ? -1 : q.AsInt64(0);
}

bool HasApprovedItem(const TPayrollItems& AItems)
{
    return std::any_of(AItems.begin(), AItems.end(), [](const TPayrollItem& X) { return X.PayrollStatus == TPayrollStatus::prsApproved; });
}

QString ApprovedChangedMessage(const QString& ANumber)
{
    return QStringLiteral("Zmiana zmienia wyliczenie zatwierdzonej listy płac %1 (składki lub zaliczka pracownika, "
                          "wpłaty PPK albo potrącenia) - najpierw cofnij zatwierdzenie listy %1.")
        .arg(ANumber);
}

void CompareApprovedResults(const TPayrollRepository::TApprovedResults& ANow, const TPayrollRepository::TApprovedResults& ABefore)
{
    for (const TPayrollRepository::TApprovedResult& now : ANow)
        for (const TPayrollRepository::TApprovedResult& before : ABefore)
            if (before.Id == now.Id && (before.Zus != now.Zus || before.Tax != now.Tax || before.Net != now.Net || before.Ppk != now.Ppk))
                throw EPayrollError(ApprovedChangedMessage(now.PayrollNumber));
}

} // namespace

TPayrollRepository::TRecalcRun::TRecalcRun(TPayrollRepository& ARepo) : FRepo(ARepo)
{
    ++FRepo.FRunDepth;
}

TPayrollRepository::TRecalcRun::~TRecalcRun()
{
    if (--FRepo.FRunDepth == 0) {
        FRepo.FRunRates.clear();
        FRepo.FRunPayer.clear();
        FRepo.FRunPersonCompany.clear();
        FRepo.ForgetRunPpk();
    }
}

TPayrollRates TPayrollRepository::RatesOnDay(TDateTime ADay)
{
    if (FRunDepth == 0)
        return FRates->RatesOn(ADay);
    const qint64 key = static_cast<qint64>(DateOf(ADay));
    if (const auto it = FRunRates.constFind(key); it != FRunRates.cend())
        return *it;
    return *FRunRates.insert(key, FRates->RatesOn(ADay));
}

bool TPayrollRepository::PayerPaysBenefitsIn(qint32 ACompanyId, int AYear)
{
    if (FRunDepth == 0)
        return BenefitsPayer(ACompanyId, AYear).PayerPays;
    const qint64 key = qint64(ACompanyId) * 10000 + AYear;
    if (const auto it = FRunPayer.constFind(key); it != FRunPayer.cend())
        return *it;
    return *FRunPayer.insert(key, BenefitsPayer(ACompanyId, AYear).PayerPays);
}

void TPayrollRepository::RecalculateItems(qint32 APersonId, TDateTime AFromDate)
{
    // Nothing is written until both passes end: the person, contracts, statements and openings are read once.
    TApprovedReads reads;
    TApprovedReads* const outerReads = std::exchange(FApprovedReads, &reads);
    const auto restoreReads = qScopeGuard([&] { FApprovedReads = outerReads; });
    const TAbsences absences = QueryAbsences(QStringLiteral("n.id_umowa_wykonawca = :id"), QStringLiteral("id"), APersonId);
    TPayrollItems items = DraftCalculationItems(APersonId, !absences.isEmpty());
    if (items.isEmpty())
        return;
    const TContractBills bills = BillsOfPerson(APersonId);
    const TAbsenceDays days = ComputeAbsenceDays(APersonId, items, absences);
    if (FDraftFloor) {
        FDraftFloor->Read = true;
        for (const TPayrollItem& X : std::as_const(items))
            if (X.PayrollStatus != TPayrollStatus::prsApproved)
                FDraftFloor->Month = std::min(FDraftFloor->Month, PaidMonthOfDay(X.PaymentDate));
    }
    // Mostly in that order already: a sort would move every (large) item.
    if (!std::is_sorted(items.begin(), items.end(), &TPayrollRepository::CompareItemsByPayment))
        std::stable_sort(items.begin(), items.end(), &TPayrollRepository::CompareItemsByPayment);
    const int fromYear = PaidYearOfDay(AFromDate);
    std::vector<bool> changed(items.size(), false);
    QHash<QPair<qint32, bool>, TPayComponents> providers;
    QHash<QPair<qint32, bool>, TPayComponents>* const outer = std::exchange(FProviderMemo, &providers);
    const auto restore = qScopeGuard([&] { FProviderMemo = outer; });
    {
        // Twice, so that an item earlier in payment order also sees the final results of the later ones.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < items.size(); ++i) {
                const TPayrollItem& stored = items[i];
                if (stored.PayrollStatus != TPayrollStatus::prsDraft || (stored.Year < fromYear && PaidYearOfDay(stored.PaymentDate) < fromYear))
                    continue;
                TPayrollItem item = stored;
                CalculateWith(item, items, bills, true, days);
                items[i] = item;
                changed[i] = true;
            }
    }
    FApprovedReads = outerReads;
    for (int i = 0; i < items.size(); ++i)
        if (changed[i])
            StoreItemCalculation(items[i]);
}

void TPayrollRepository::RecalculatePerson(qint32 APersonId, TDateTime AFromDate, bool ACheckApprovedBills)
{
    RequireSessionRight<EPayrollError>(PayrollsFunction, upEdit);
    // The calculation reads what the pay depends on, whichever function keeps it.
    const TCausedWriteScope reads(PayrollCalculationReads());
    const TRecalcRun run(*this);
    // Whole or not at all: a failure must not leave the person's items half recalculated.
    InTransaction([&] {
        RecalculateItems(APersonId, AFromDate);
        if (BillsOfPerson(APersonId).isEmpty())
            return;
        try {
            FPersons->RecalculateBills(APersonId, AFromDate, ACheckApprovedBills);
        } catch (const ECivilContractError& e) {
            throw EPayrollError(e.Message());
        }
        // The items depend on the bills just recalculated.
        RecalculateItems(APersonId, AFromDate);
    });
}

TPayrollRepository::TApprovedResults TPayrollRepository::ApprovedResults(qint32 APersonId)
{
    const TPayrollItems items = PersonItems(APersonId);
    if (!HasApprovedItem(items))
        return {};
    return ApprovedResultsOf(items, BillsOfPerson(APersonId), 0);
}

TPayrollRepository::TApprovedResults TPayrollRepository::ApprovedResultsOf(const TPayrollItems& AItems, const TContractBills& ABills,
                                                                           int AFromMonth)
{
    TApprovedResults results;
    TApprovedReads reads;
    TApprovedReads* const outer = std::exchange(FApprovedReads, &reads);
    const auto restore = qScopeGuard([&] { FApprovedReads = outer; });
    for (const TPayrollItem& stored : AItems) {
        if (stored.PayrollStatus != TPayrollStatus::prsApproved || PaidMonthOfDay(stored.PaymentDate) < AFromMonth)
            continue;
        TPayrollItem copy = stored;
        CalculateWith(copy, AItems, ABills, false, {});
        results.push_back({copy.Id, copy.PayrollNumber, copy.ZusTotal(), copy.Tax, copy.Net, copy.PpkTotal()});
    }
    return results;
}

TPayrollRepository::TItemsBefore TPayrollRepository::ItemsBefore(qint32 APersonId)
{
    TItemsBefore before;
    before.EarliestDraftMonth = std::numeric_limits<int>::max();
    int latestApproved = 0;
    bool hasBills = true;
    const auto take = [&](qint32 AId, bool AApproved, TDateTime APaid, const QString& ANumber) {
        if (AApproved) {
            before.Approved.push_back({AId, APaid, ANumber});
            latestApproved = std::max(latestApproved, PaidMonthOfDay(APaid));
        } else {
            before.EarliestDraftMonth = std::min(before.EarliestDraftMonth, PaidMonthOfDay(APaid));
        }
    };
    if (FConnection->IsSQLite()) {
        // Read as the drafts' recalculation reads them, which a change that writes nothing spares a second read.
        bool deductions = false;
        TPayrollItems items = ItemsForDraftCalculation(APersonId, deductions, &hasBills);
        for (const TPayrollItem& X : std::as_const(items))
            take(X.Id, X.PayrollStatus == TPayrollStatus::prsApproved, X.PaymentDate, X.PayrollNumber);
        if (!deductions)
            before.ForDrafts = std::move(items);
    } else {
        auto q = NewQuery(QStringLiteral("SELECT p.id, l.stan, l.data_wyplaty, l.numer FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac "
                                         "WHERE p.id_umowa_wykonawca = :id ORDER BY p.id"));
        q->ParamByName(QStringLiteral("id")).SetAsInteger(APersonId);
        for (q->Open(); !q->Eof(); q->Next())
            take(q->Fields(0).AsInteger(), q->Fields(1).AsInteger() == PayrollStatusToDb(TPayrollStatus::prsApproved),
                 DateField(*q, QStringLiteral("data_wyplaty")), q->Fields(3).AsString());
    }
    // Without an approved item there is nothing to compare.
    if (before.Approved.empty())
        return before;
    if (before.EarliestDraftMonth <= latestApproved) {
        before.Drafts = LoadItems(QStringLiteral("p.id_umowa_wykonawca = :id AND l.stan <> :stan"), {QStringLiteral("id"), QStringLiteral("stan")},
                                  {APersonId, PayrollStatusToDb(TPayrollStatus::prsApproved)});
        before.DraftsRead = true;
    }
    // Without any bill of the person there is none to read.
    if (hasBills)
        before.Bills = BillsOfPerson(APersonId);
    return before;
}

void TPayrollRepository::CheckApprovedFrom(qint32 APersonId, const TItemsBefore& ABefore, const TDraftFloor& AFloor)
{
    if (ABefore.Approved.empty())
        return;
    // A change of lists and items writes drafts only (approved lists refuse it) and the recalculation stores
    // drafts only: with no bills, when every approved item is paid before the earliest draft before and after
    // the change, no item an approved one reads has changed.
    if (AFloor.Read && ABefore.Bills.isEmpty()) {
        int latestApproved = 0;
        for (const TItemsBefore::TApprovedRow& R : ABefore.Approved)
            latestApproved = std::max(latestApproved, PaidMonthOfDay(R.PaymentDate));
        if (latestApproved < std::min(AFloor.Month, ABefore.EarliestDraftMonth))
            return;
    }
    const TPayrollItems items = PersonItems(APersonId);
    const TContractBills bills = BillsOfPerson(APersonId);
    // The items before: the drafts as read then (unread, all are paid after every approved item, which reads none
    // of them), the approved ones as they are (unchanged, which is checked as far as their list and day go: a
    // different one is taken as changed).
    TPayrollItems before = ABefore.Drafts;
    QHash<qint32, const TPayrollItem*> now;
    for (const TPayrollItem& X : items)
        now.insert(X.Id, &X);
    for (const TItemsBefore::TApprovedRow& R : ABefore.Approved) {
        const TPayrollItem* X = now.value(R.Id);
        if (!X || X->PayrollStatus != TPayrollStatus::prsApproved || DateOf(X->PaymentDate) != DateOf(R.PaymentDate))
            throw EPayrollError(ApprovedChangedMessage(R.PayrollNumber));
        before << *X;
    }
    std::sort(before.begin(), before.end(), [](const TPayrollItem& A, const TPayrollItem& B) { return A.Id < B.Id; });
    const int from = std::min(EarliestMonthChanged(before, items, [](const TPayrollItem& A, const TPayrollItem& B) { return A == B; }),
                              EarliestMonthChanged(ABefore.Bills, bills, &SameBillForItems));
    if (from == std::numeric_limits<int>::max())
        return;
    // Both sides calculated now: nothing but the items and bills differs from before the change.
    CompareApprovedResults(ApprovedResultsOf(items, bills, from), ApprovedResultsOf(before, ABefore.Bills, from));
}

bool TPayrollRepository::FindCalcPerson(qint32 APersonId, TContractPerson& APerson)
{
    if (!FApprovedReads)
        return FPersons->FindPerson(APersonId, APerson);
    auto it = FApprovedReads->Persons.find(APersonId);
    if (it == FApprovedReads->Persons.end()) {
        TContractPerson p;
        it = FApprovedReads->Persons.insert(APersonId, FPersons->FindPerson(APersonId, p) ? std::optional(p) : std::nullopt);
    }
    if (*it)
        APerson = **it;
    return it->has_value();
}

TPersonStatement TPayrollRepository::CalcStatementOn(qint32 APersonId, TDateTime ADay)
{
    if (!FApprovedReads)
        return FPersons->StatementOn(APersonId, ADay);
    auto it = FApprovedReads->Statements.find(APersonId);
    if (it == FApprovedReads->Statements.end())
        it = FApprovedReads->Statements.insert(APersonId, FPersons->GetStatements(APersonId));
    return TPersonStatementArrayHelper::StatementOn(*it, ADay);
}

void TPayrollRepository::CheckApprovedResults(qint32 APersonId, const TApprovedResults& ABefore)
{
    CompareApprovedResults(ApprovedResults(APersonId), ABefore);
}

void TPayrollRepository::RecalculateCausedBy(qint32 APersonId, TDateTime AFromDate)
{
    if (FRecalcGathering) {
        for (QPair<qint32, TDateTime>& p : FRecalcGathering->FPersons)
            if (p.first == APersonId) {
                p.second = std::min(p.second, AFromDate);
                return;
            }
        FRecalcGathering->FPersons.append({APersonId, AFromDate});
        return;
    }
    RecalculatePersonCausedBy(*this, APersonId, AFromDate);
}

TPayrollRepository::TRecalcGathering::TRecalcGathering(TPayrollRepository& ARepo) : FRepo(ARepo), FOuter(ARepo.FRecalcGathering)
{
    FRepo.FRecalcGathering = this;
}

TPayrollRepository::TRecalcGathering::~TRecalcGathering()
{
    FRepo.FRecalcGathering = FOuter;
}

void TPayrollRepository::TRecalcGathering::Run()
{
    FRepo.FRecalcGathering = FOuter;
    const QList<QPair<qint32, TDateTime>> persons = std::exchange(FPersons, {});
    for (const QPair<qint32, TDateTime>& p : persons)
        FRepo.RecalculateCausedBy(p.first, p.second);
    FRepo.FRecalcGathering = this;
}

void RecalculatePersonCausedBy(TPayrollRepository& ARepo, qint32 APersonId, TDateTime AFromDate)
{
    // Part of the write that caused it, whose right was checked: the bills' recalculation runs under it.
    const TCausedWriteScope caused(GrantedRights(PayrollsFunction, {upEdit}));
    ARepo.RecalculatePerson(APersonId, AFromDate, true);
}

void TPayrollRepository::ChangeAndRecalculate(const QList<qint32>& APersons, const std::function<void()>& AChange, TDateTime AFromDate,
                                              TGuardedWrites AWrites)
{
    const bool fromChange = AWrites == TGuardedWrites::ListsAndItems && !FWholeApprovedCheck;
    const TRecalcRun run(*this);
    InTransaction([&] {
        // The snapshot is taken inside the transaction, whose first write lock keeps another station from
        // approving a list between the snapshot and the change.
        std::vector<TApprovedResults> before;
        std::vector<TItemsBefore> itemsBefore;
        {
            const TCausedWriteScope reads(PayrollCalculationReads());
            // Read under the write lock, so the approved items kept with it stand until the change.
            FApprovedMark = fromChange ? ReadApprovedMark() : QString();
            const auto forgetMark = qScopeGuard([&] { FApprovedMark.clear(); });
            for (const qint32 person : APersons)
                if (fromChange)
                    itemsBefore.push_back(ItemsBefore(person));
                else
                    before.push_back(ApprovedResults(person));
        }
        const qint64 changesBefore = fromChange ? RowsChangedSoFar(*FConnection) : -1;
        const qint64 lastItemId = fromChange ? LastItemIdHandedOut(*FConnection) : -1;
        AChange();
        ForgetRunPpk();
        const TCausedWriteScope reads(PayrollCalculationReads());
        // A change that wrote nothing (a list recalculated or approved) leaves every item as read before it; one
        // that wrote rows wrote drafts only, so the approved items read before stand. A person's recalculation
        // writes only their own drafts' results.
        QHash<qint32, TItemsBeforeChange> itemsAsBefore;
        const bool written = !(changesBefore >= 0 && RowsChangedSoFar(*FConnection) == changesBefore);
        if (fromChange && (!written || (changesBefore >= 0 && lastItemId >= 0)))
            for (int i = 0; i < APersons.size(); ++i)
                if (itemsBefore[size_t(i)].ForDrafts)
                    itemsAsBefore.insert(APersons[i], {std::move(*itemsBefore[size_t(i)].ForDrafts), written, lastItemId});
        QHash<qint32, TItemsBeforeChange>* const outerItems = std::exchange(FItemsBeforeChange, &itemsAsBefore);
        const auto restoreItems = qScopeGuard([&] { FItemsBeforeChange = outerItems; });
        for (int i = 0; i < APersons.size(); ++i) {
            if (!fromChange) {
                RecalculateCausedBy(APersons[i], AFromDate);
                CheckApprovedResults(APersons[i], before[size_t(i)]);
                continue;
            }
            TDraftFloor floor{false, std::numeric_limits<int>::max()};
            {
                TDraftFloor* const outer = std::exchange(FDraftFloor, &floor);
                const auto restore = qScopeGuard([&] { FDraftFloor = outer; });
                RecalculateCausedBy(APersons[i], AFromDate);
            }
            CheckApprovedFrom(APersons[i], itemsBefore[size_t(i)], floor);
        }
    });
}
