/*
 * Checks many contractors in the public registries and writes the results back. The items built
 * first are copies of the contractors, and the local store's findings are noted on them before the
 * on-line queries. RunRegistryBatch then asks REGON, the VAT list and finally VIES, collecting
 * everything in a TContractorRegistryBatch without touching the database. ApplyRegistryBatch takes
 * the same item list, reads each contractor again, applies the findings and saves what differs.
 * NIP results are matched by number but VIES results by position in the item list, so that list
 * must not be reordered or filtered between the phases.
 */
#include "contractors/registries/uContractorBatchCheck.h"

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/register/uContractorShare.h"
#include "contractors/registries/uContractorRegistry.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "db/uCompany.h"
#include "platform/rtl/Format.h"

#include <thread>
#include <vector>

namespace {

// An Exception gives its own message as a QString; for other exceptions what() is read as UTF-8.
QString BatchErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// The store's results of an item (account statuses and, when it knew it, the VAT status), onto the contractor
// as stored now. Only what the store found later than the stored values is taken.
void ApplyStoreResults(TContractor& AFresh, const TContractorCheckItem& AItem)
{
    if (!AItem.UsedFile)
        return;
    const TContractor& checked = AItem.Contractor;
    // Strictly later: with equal dates the stored status stays, so a check saved by someone else
    // during the run is not replaced by an older one.
    if (AItem.FileStatusKnown && checked.VatStatusDate > AFresh.VatStatusDate) {
        AFresh.VatStatus = checked.VatStatus;
        AFresh.VatStatusDate = checked.VatStatusDate;
        AFresh.VatRequestId = checked.VatRequestId;
    }
    // Accounts are matched by Id and never by position. One added since the copy was taken keeps
    // its values, and one deleted meanwhile is not brought back; Id 0 matches nothing.
    for (TContractorBankAccount& fresh : AFresh.BankAccounts)
        for (const TContractorBankAccount& a : checked.BankAccounts)
            if (a.Id != 0 && a.Id == fresh.Id && a.WhiteListDate > fresh.WhiteListDate) {
                fresh.WhiteListStatus = a.WhiteListStatus;
                fresh.WhiteListDate = a.WhiteListDate;
                fresh.WhiteListRequestId = a.WhiteListRequestId;
            }
}

// Decides whether ApplyRegistryBatch calls Save. A field that a registry newly fills must be added
// here, or a change in it alone is not saved. Bank accounts are left out because they are compared
// and saved one by one.
bool ContractorDataChanged(const TContractor& A, const TContractor& B)
{
    return A.VatStatus != B.VatStatus || A.VatStatusDate != B.VatStatusDate || A.VatRequestId != B.VatRequestId || A.Regon != B.Regon
           || A.Name != B.Name || A.Address.Text() != B.Address.Text() || A.ViesActive != B.ViesActive || A.ViesDate != B.ViesDate;
}

// The pointer leads into AContractor's own list, so it holds only while that contractor exists and
// its accounts are not changed.
const TContractorBankAccount* AccountById(const TContractor& AContractor, int AId)
{
    for (const TContractorBankAccount& a : AContractor.BankAccounts)
        if (a.Id != 0 && a.Id == AId)
            return &a;
    return nullptr;
}

} // namespace

// Selecting and preparing

bool IsRegistryCheckable(const TContractor& AContractor)
{
    return AContractor.IsActive && (AContractor.TaxIdType == TTaxIdType::tiNip || AContractor.TaxIdType == TTaxIdType::tiEuVat)
           && !AContractor.TaxId.trimmed().isEmpty();
}

bool IsRegistryCheckDue(const TContractor& AContractor, TDateTime AToday, int ADays)
{
    if (!IsRegistryCheckable(AContractor))
        return false;
    // Whole days are compared, without the time of day. With ADays = 7 and a check on 1 March, 8
    // March gives 7 and is not due, 9 March gives 8 and is. A contractor with no status date is
    // due at once.
    return AContractor.VatStatusDate <= 0 || DateOf(AToday) - DateOf(AContractor.VatStatusDate) > ADays;
}

TContractorCheckItems BuildCheckItems(const TContractorList& AContractors)
{
    TContractorCheckItems r;
    for (const TContractor& c : AContractors)
        if (IsRegistryCheckable(c))
            r.append(TContractorCheckItem{c, false, false});
    return r;
}

void MarkFileChecks(TContractorCheckItems& AItems, TContractorRegistry* ARegistry)
{
    if (!ARegistry)
        return;
    for (TContractorCheckItem& item : AItems) {
        QString message;
        // CheckFile works on the item's copy, and ApplyStoreResults later carries its findings
        // over to the stored contractor. The message is not used here.
        item.UsedFile = ARegistry->CheckFile(item.Contractor, item.FileStatusKnown, message);
    }
}

// RunRegistryBatch passes true for the VAT list, to skip numbers whose status the store already
// told, but false for REGON, which is asked about all NIP items.
QStringList CheckItemNips(const TContractorCheckItems& AItems, bool ASkipFileKnown)
{
    QStringList r;
    for (const TContractorCheckItem& item : AItems)
        if (item.Contractor.TaxIdType == TTaxIdType::tiNip && !(ASkipFileKnown && item.FileStatusKnown))
            r << item.Contractor.TaxId;
    return r;
}

// With 65 valid and 2 invalid NIPs and a size of 30, the groups first hold 30, 30 and 5; the
// invalid ones then join the first, giving 32, 30 and 5. The first group can therefore be longer
// than ASize.
QList<QStringList> SplitNipBatches(const QStringList& ANips, int ASize)
{
    QStringList seen;
    QStringList valid;
    QStringList invalid;
    for (const QString& text : ANips) {
        const QString nip = NormalizeRegistryNip(text);
        // Compared after normalising, so the same number written with and without separators is
        // asked about once.
        if (nip.isEmpty() || seen.contains(nip))
            continue;
        seen << nip;
        (IsValidRegistryNip(nip) ? valid : invalid) << nip;
    }
    QList<QStringList> groups;
    // A size below 1 would keep the loop below from advancing.
    const int size = ASize < 1 ? 1 : ASize;
    for (qsizetype i = 0; i < valid.size(); i += size)
        groups << valid.mid(i, size);
    if (!invalid.isEmpty()) {
        // first() needs an existing group, which is missing when no NIP was valid.
        if (groups.isEmpty())
            groups << QStringList();
        groups.first() << invalid;
    }
    return groups;
}

// Rounds up to groups of 30: 0 gives 0, 30 gives 1 and 31 gives 2.
int WhiteListBatchCount(int ACount) { return (ACount + 29) / 30; }

// Returns positions in AItems, not copies; they come back as TContractorViesCheck::Index and lead
// ApplyBatchItem to the right contractor.
QList<int> ViesCheckIndexes(const TContractorCheckItems& AItems, bool AIncludeNip)
{
    QList<int> r;
    for (int i = 0; i < AItems.size(); ++i) {
        const TTaxIdType t = AItems[i].Contractor.TaxIdType;
        if (t == TTaxIdType::tiEuVat || (AIncludeNip && t == TTaxIdType::tiNip))
            r << i;
    }
    return r;
}

// VIES run

TViesRun::TViesRun() = default;

void TViesRun::Run(int AThreads)
{
    // Both lists get their full size before any thread starts, because workers store results by
    // position and do not append.
    Results = QList<TContractorViesCheck>(Indexes.size());
    Finished = QList<bool>(Indexes.size(), false);
    const int workers = std::min<int>(AThreads, static_cast<int>(Indexes.size()));
    // 8 threads asked for 3 numbers give 3. With 5 numbers and AThreads at 0 or 1 the caller's own
    // thread does the work and counts as 1; without numbers it is 0.
    FThreadsUsed = workers > 1 ? workers : (Indexes.isEmpty() ? 0 : 1);
    if (workers <= 1) {
        Work();
        return;
    }
    std::vector<std::thread> threads;
    try {
        for (int i = 0; i < workers; ++i)
            threads.emplace_back([this] { Work(); });
    } catch (...) {
        // A thread that could not be started: the ones running are still waited for.
        {
            // Workers already running read Cancelled under this lock; once it is set they finish
            // their current query and take no further number.
            std::lock_guard<std::mutex> guard(FLock);
            Cancelled = true;
        }
        // Destroying a std::thread that is still joinable ends the program, so the started ones
        // are joined before the exception leaves.
        for (std::thread& t : threads)
            t.join();
        throw;
    }
    for (std::thread& t : threads)
        t.join();
}

// The loop of one worker: claim a position under the lock, query VIES without it, store the result
// under it again. Workers stop when the numbers run out, on cancelling, or after an unexpected
// failure in one of them.
void TViesRun::Work()
{
    for (;;) {
        int p = 0;
        {
            std::lock_guard<std::mutex> guard(FLock);
            if (Cancelled || Fatal || FNext >= Indexes.size())
                return;
            p = FNext++;
            // Calling Progress inside the lock keeps two workers from reporting at once. The
            // callback must not call Checks or TakeFatal, which would wait for the same mutex.
            // When it returns false, the number just claimed is not queried and stays unfinished.
            if (Progress && !Progress(Format(QStringLiteral("VIES - numer %d z %d"), p + 1, static_cast<int>(Indexes.size())), Done, Total)) {
                Cancelled = true;
                return;
            }
        }
        try {
            // at() only reads. A non-const operator[] could detach the shared QList, which must
            // not happen here, outside the lock, while other workers read it.
            const TContractor& c = Items.at(Indexes.at(p)).Contractor;
            TContractorViesCheck check;
            check.Index = Indexes.at(p);
            try {
                check.Result = Service->CheckVies(c.TaxIdType == TTaxIdType::tiNip ? QStringLiteral("PL") : c.TaxIdCountry, c.TaxId,
                                                  QStringLiteral("PL"), RequesterNip);
            } catch (const EOnlineRegistryError& e) {
                check.Error = e.Message();
            }
            std::lock_guard<std::mutex> guard(FLock);
            Results[p] = check;
            Finished[p] = true;
            ++Done;
        } catch (...) {
            std::lock_guard<std::mutex> guard(FLock);
            if (!Fatal)
                Fatal = std::current_exception();
            return;
        }
    }
}

// Results come in the order of Indexes, whichever worker finished first; numbers not finished, as
// after cancelling, are left out.
TContractorViesChecks TViesRun::Checks() const
{
    std::lock_guard<std::mutex> guard(FLock);
    TContractorViesChecks r;
    for (qsizetype i = 0; i < Results.size(); ++i)
        if (Finished[i])
            r << Results[i];
    return r;
}

std::exception_ptr TViesRun::TakeFatal()
{
    std::lock_guard<std::mutex> guard(FLock);
    std::exception_ptr r = Fatal;
    Fatal = nullptr;
    return r;
}

// The query phase

TContractorRegistryBatch RunRegistryBatch(const TContractorCheckItems& AItems, TOnlineRegistryService& AService,
                                          const QString& ARequesterNip, bool AFetchRegon, bool AViesForNip,
                                          const TContractorCheckProgress& AProgress)
{
    TContractorRegistryBatch batch;
    const QList<QStringList> regonGroups =
        AFetchRegon ? SplitNipBatches(CheckItemNips(AItems, false), OnlineRegistryRegonBatch) : QList<QStringList>();
    const QList<QStringList> vatGroups = SplitNipBatches(CheckItemNips(AItems, true), OnlineRegistryVatBatch);
    const QList<int> viesIndexes = ViesCheckIndexes(AItems, AViesForNip);
    // Progress counts queries for REGON and the VAT list but single numbers for VIES. With 45
    // valid NIPs in groups of 20 and 30, none known to the store, and 5 VIES numbers, the total is
    // 3 + 2 + 5 = 10.
    const int total = static_cast<int>(regonGroups.size() + vatGroups.size() + viesIndexes.size());
    int done = 0;
    bool cancelled = false;
    // Asked before each query, so cancelling keeps the replies already received. Once cancelled is
    // set it is not reset.
    const auto goOn = [&](const QString& AText) {
        if (AProgress && !AProgress(AText, done, total))
            cancelled = true;
        return !cancelled;
    };
    try {
        for (int i = 0; i < regonGroups.size() && !cancelled; ++i) {
            if (!goOn(Format(QStringLiteral("REGON (GUS) - zapytanie %d z %d"), i + 1, static_cast<int>(regonGroups.size()))))
                break;
            batch.Lookups << AService.LookupNips(regonGroups[i], {TNipRegistry::nrRegon}, 0);
            ++done;
        }
        for (int i = 0; i < vatGroups.size() && !cancelled; ++i) {
            if (!goOn(Format(QStringLiteral("Wykaz VAT - zapytanie %d z %d"), i + 1, static_cast<int>(vatGroups.size()))))
                break;
            for (const TNipLookup& l : AService.LookupNips(vatGroups[i], {TNipRegistry::nrVat}, 0)) {
                const int at = IndexOfNipLookup(batch.Lookups, l.Nip);
                // No REGON lookup exists for this NIP, as when AFetchRegon is false, so the VAT
                // lookup is added as it is.
                if (at < 0) {
                    batch.Lookups << l;
                    continue;
                }
                TNipLookup& known = batch.Lookups[at];
                // Just the VAT part is copied, so the REGON data found earlier for the same NIP
                // stays.
                known.Registries.Include(TNipRegistry::nrVat);
                known.VatChecked = l.VatChecked;
                known.Vat = l.Vat;
                known.VatError = l.VatError;
            }
            ++done;
        }
    } catch (const EOnlineRegistryError& e) {
        batch.Error = e.Message();
    }
    batch.Cancelled = cancelled;
    if (cancelled || viesIndexes.isEmpty())
        return batch;
    std::exception_ptr fatal;
    {
        TViesRun run;
        run.Items = AItems;
        run.Indexes = viesIndexes;
        run.Service = &AService;
        run.RequesterNip = ARequesterNip;
        run.Progress = AProgress;
        // VIES progress continues from the steps already done instead of starting again at 0.
        run.Done = done;
        run.Total = total;
        run.Run(ViesThreadCount);
        batch.Vies = run.Checks();
        batch.Cancelled = run.Cancelled;
        fatal = run.TakeFatal();
    }
    // Raised after the VIES threads have been joined and run is gone. The caller then gets no
    // batch, not even the lookups already made.
    if (fatal)
        std::rethrow_exception(fatal);
    return batch;
}

// The saving phase

bool ApplyBatchItem(TContractor& AContractor, const TContractorRegistryBatch& ABatch, int AIndex, bool AUsedFile,
                    bool AFileStatusKnown, TDateTime ACheckedAt, QStringList& AMessages)
{
    // Stays false for a contractor without a NIP, since REGON is looked up by NIP alone.
    bool regonFound = false;
    if (AContractor.TaxIdType == TTaxIdType::tiNip) {
        const int at = IndexOfNipLookup(ABatch.Lookups, AContractor.TaxId);
        if (at >= 0) {
            const TNipLookup& lookup = ABatch.Lookups[at];
            TContractorRegistry::ApplyLookup(AContractor, lookup, AUsedFile, AFileStatusKnown, ACheckedAt);
            regonFound = lookup.HasRegonEntity();
            // One failed query can put the same error on many NIPs; AddDistinctMessage keeps it
            // once.
            AddDistinctMessage(AMessages, lookup.RegonError);
            AddDistinctMessage(AMessages, lookup.VatError);
        }
    }
    for (const TContractorViesCheck& v : ABatch.Vies) {
        if (v.Index != AIndex)
            continue;
        // A failed VIES query leaves the contractor's stored VIES data as it was.
        if (!v.Error.isEmpty()) {
            AddDistinctMessage(AMessages, QStringLiteral("VIES: ") + v.Error);
            continue;
        }
        // The date given by VIES is preferred; the time of the check stands in when the reply has
        // none.
        const TDateTime at = v.Result.RequestDate > 0 ? v.Result.RequestDate : ACheckedAt;
        if (AContractor.TaxIdType == TTaxIdType::tiEuVat)
            TContractorRegistry::ApplyVies(AContractor, v.Result, at);
        else if (AContractor.TaxIdType == TTaxIdType::tiNip)
            TContractorRegistry::ApplyNipVies(AContractor, v.Result, at);
    }
    return regonFound;
}

TContractorCheckResult ApplyRegistryBatch(const TContractorCheckItems& AItems, const TContractorRegistryBatch& ABatch,
                                          TContractorRepository& AContractors, TDateTime ACheckedAt, TContractorCheckHistory* AHistory,
                                          const QString& AUser, const QString& ADocumentKind, int ADocumentId, const QString& ADocument)
{
    TContractorCheckResult result;
    if (ABatch.Cancelled)
        result.Messages << QStringLiteral("Sprawdzanie przerwane - zapisano wyniki otrzymane przed przerwaniem, pozostali kontrahenci bez "
                                          "zmian.");
    if (!ABatch.Error.isEmpty())
        result.Messages << QStringLiteral("Bez weryfikacji w rejestrach: ") + ABatch.Error;
    QStringList registryMessages;
    for (int i = 0; i < AItems.size(); ++i) {
        const TContractorCheckItem& item = AItems[i];
        // The batch ran for minutes: its results go onto the contractor as stored now, not onto the copy
        // taken before the run, so that what another station or window saved meanwhile is kept.
        TContractor before;
        if (item.Contractor.Id == 0 || !AContractors.FindById(item.Contractor.Id, before))
            before = item.Contractor;
        TContractor after = before;
        // The store's findings go on first and the batch results after them. before stays
        // untouched as the reference for the history, the counters and the decision what to save.
        ApplyStoreResults(after, item);
        if (ApplyBatchItem(after, ABatch, i, item.UsedFile, item.FileStatusKnown, ACheckedAt, registryMessages))
            ++result.RegonFound;
        const QString label = Format(QStringLiteral("%s (%s)"), after.ShortName, after.TaxIdText());
        AddCheckHistory(AHistory,
                        TContractorCheckHistory::FromContractor(before, after, AUser, ACheckedAt, ADocumentKind, ADocumentId, ADocument),
                        result.Messages);
        // A changed date, not a changed status, marks a check: a contractor active before and
        // after still counts. Checked is thus the sum of Active and NotActive.
        if (after.VatStatusDate != before.VatStatusDate) {
            ++result.Checked;
            if (after.VatStatus == TVatStatus::vsActive) {
                ++result.Active;
            } else {
                ++result.NotActive;
                result.Messages << Format(QStringLiteral("%s: %s."), label, VatStatusName(after.VatStatus, after.IsEuVat()));
            }
        }
        const bool dataChanged = ContractorDataChanged(after, before);
        bool accountsChanged = false;
        for (const TContractorBankAccount& a : after.BankAccounts) {
            const TContractorBankAccount* b = AccountById(before, a.Id);
            if (b && b->WhiteListDate != a.WhiteListDate)
                accountsChanged = true;
        }
        if (dataChanged || accountsChanged)
            result.Contractors << after;
        // Taken before Save gets the contractor, so the account loop below works from the values
        // just applied, whatever Save does with after.
        const TContractorBankAccounts accounts = after.BankAccounts;
        if (dataChanged) {
            try {
                AContractors.Save(after, QStringLiteral("Sprawdzenie w rejestrach"));
                ++result.Saved;
            } catch (const ECompanyError&) {
                throw;
            } catch (const std::exception& e) {
                ++result.Failed;
                result.Messages << label + QStringLiteral(": ") + BatchErrorText(e);
                // When the contractor cannot be saved its accounts are not tried either; the loop
                // goes on with the next item.
                continue;
            }
        }
        for (TContractorBankAccount a : accounts) {
            const TContractorBankAccount* b = AccountById(before, a.Id);
            // Accounts unknown to before and those with the same white-list status, date and
            // request id are not written.
            if (!b
                || (a.WhiteListStatus == b->WhiteListStatus && a.WhiteListDate == b->WhiteListDate
                    && a.WhiteListRequestId == b->WhiteListRequestId))
                continue;
            try {
                AContractors.SaveBankAccount(after.Id, a, QStringLiteral("Sprawdzenie w rejestrach"));
            } catch (const ECompanyError&) {
                throw;
            } catch (const std::exception& e) {
                // A failed account adds a message but does not raise Failed, which counts
                // contractors.
                result.Messages << Format(QStringLiteral("%s - rachunek %s: %s"), label, a.DisplayNumber(), BatchErrorText(e));
            }
        }
    }
    // Registry errors were gathered over all items, so each appears once, after the messages about
    // single contractors.
    for (const QString& m : registryMessages)
        result.Messages << QStringLiteral("Rejestry: ") + m;
    return result;
}

QString CheckResultSummary(const TContractorCheckResult& AResult)
{
    QString s = Format(QStringLiteral("Status VAT sprawdzony: %d (czynni: %d, pozostali: %d), znalezieni w REGON: %d, zapisani: %d"),
                       AResult.Checked, AResult.Active, AResult.NotActive, AResult.RegonFound, AResult.Saved);
    // Save errors are mentioned only when there were some; the other figures appear even at 0.
    if (AResult.Failed > 0)
        s += Format(QStringLiteral(", błędy zapisu: %d"), AResult.Failed);
    return s + u'.';
}

// Empty texts are ignored, so callers can pass an error field without testing it. The order of
// first appearance is kept.
void AddDistinctMessage(QStringList& AMessages, const QString& AText)
{
    if (!AText.isEmpty() && !AMessages.contains(AText))
        AMessages << AText;
}
