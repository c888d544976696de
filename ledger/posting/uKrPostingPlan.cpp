/*
 * Compares a period's source documents with what is already booked from them, gives each document
 * an action, and carries out the chosen actions in batches. BuildPlan goes from the sources to the
 * store, then from the store back, to catch bookings whose source is gone. Execute walks the same
 * plan, builds each document to be saved afresh, writes through the store and marks the lines that
 * were committed as Done. Both put a caching dictionary on the engine while they run and restore
 * its own afterwards.
 */
#include "ledger/posting/uKrPostingPlan.h"

#include "db/uDbTransaction.h"
#include "ledger/core/uKrRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"

#include <QPair>
#include <QSet>

#include <algorithm>
#include <map>
#include <tuple>

QString KrPlanActionCaption(TKrPlanAction AValue)
{
    switch (AValue) {
    case kpaNew: return QStringLiteral("Nowy dekret");
    case kpaRefresh: return QStringLiteral("Odświeżenie dekretu w buforze");
    case kpaRefreshEdited: return QStringLiteral("Zmieniony - dekret poprawiony ręcznie");
    case kpaReplace: return QStringLiteral("Zmieniony po zatwierdzeniu - storno i nowy dekret");
    case kpaDelete: return QStringLiteral("Źródło usunięte - usunięcie z bufora");
    case kpaReverse: return QStringLiteral("Źródło usunięte - storno");
    case kpaError: return QStringLiteral("Błąd schematu");
    case kpaNone: break;
    }
    return QStringLiteral("Bez zmian");
}

// ---- Plan records ----

bool TKrPlanItem::ShouldExecute(const TKrPlanOptions& AOptions) const
{
    // A line already written is passed over, so executing the same plan again takes up only what
    // failed or was not chosen before.
    if (Done)
        return false;
    switch (Action) {
    case kpaNew:
    case kpaRefresh:
    case kpaDelete: return true;
    // Refreshing overwrites manual corrections, so it needs its own consent. Reversing or
    // replacing an approved document needs a separate one.
    case kpaRefreshEdited: return AOptions.RefreshEdited;
    case kpaReplace:
    case kpaReverse: return AOptions.ReverseApproved;
    case kpaNone:
    case kpaError: break;
    }
    return false;
}

// Lines found only in the store have no source document, so their number and date come from the
// booked document.
QString TKrPlanItem::Number() const { return HasSource ? Source.Number : Existing.DocumentNumber; }

TDateTime TKrPlanItem::PostingDate() const
{
    return HasSource ? TKrSchemeEngine::PostingDateOf(Source) : Existing.PostingDate;
}

Currency TKrPlanItem::Amount() const
{
    // For these four actions the newly built posting is what would be written, so its total is
    // shown. Otherwise the booked amount counts, as for a changed source whose new posting has
    // errors: the old entry stays, and so does its amount. An error without a booking falls back
    // on whatever was built.
    const bool built = Action == kpaNew || Action == kpaRefresh || Action == kpaRefreshEdited || Action == kpaReplace;
    return built || !HasExisting ? Posting.Document.DebitTotal() : Existing.Amount;
}

int TKrPostingPlan::CountOf(TKrPlanAction AAction) const
{
    int n = 0;
    for (const TKrPlanItem& i : Items)
        n += i.Action == AAction ? 1 : 0;
    return n;
}

// The result depends on the options: an edited line counts only with RefreshEdited, and a
// replacement or reversal only with ReverseApproved.
int TKrPostingPlan::ExecutableCount(const TKrPlanOptions& AOptions) const
{
    int n = 0;
    for (const TKrPlanItem& i : Items)
        n += i.ShouldExecute(AOptions) ? 1 : 0;
    return n;
}

QString TKrPostingPlan::Summary() const
{
    // Deletions from the buffer and reversals are both shown as removed sources, so the partial
    // counts add up to the number of documents.
    return Format(QStringLiteral("Dokumentów: %d - nowe: %d, odświeżenie: %d, poprawione ręcznie: %d, zmienione po zatwierdzeniu: %d, "
                                 "usunięte: %d, błędy: %d, bez zmian: %d."),
                  static_cast<int>(Items.size()), CountOf(kpaNew), CountOf(kpaRefresh), CountOf(kpaRefreshEdited),
                  CountOf(kpaReplace), CountOf(kpaDelete) + CountOf(kpaReverse), CountOf(kpaError), CountOf(kpaNone));
}

QString TKrPlanExecution::Summary() const
{
    QString s = Format(QStringLiteral("Zaksięgowano: nowe %d, odświeżone %d, storno i nowy dekret %d, usunięte z bufora %d, storno %d"),
                       Created, Refreshed, Replaced, Deleted, Reversed);
    if (Failed > 0)
        s += Format(QStringLiteral("; błędy: %d (pierwszy - %s)"), Failed, Messages.value(0));
    return s + u'.';
}

// ---- Planner ----

namespace {

// The dictionary's answers kept for one plan or one execution: a month's documents name the same
// contractors over and over, and each would be read anew for every account it resolves.
class TKrRunDictionary : public IKrDictionary {
public:
    explicit TKrRunDictionary(std::shared_ptr<IKrDictionary> AInner) : FInner(std::move(AInner)) {}
    bool Find(qint32 ACompanyId, TKrDictionaryKind AKind, qint32 AObjectId, TKrDictionaryItem& AItem) override
    {
        // The company is part of the key, because the same object id may mean a different object
        // in another company.
        const TKey key{ACompanyId, static_cast<int>(AKind), AObjectId};
        auto known = FFound.find(key);
        if (known == FFound.end()) {
            TKrDictionaryItem item;
            const bool found = FInner->Find(ACompanyId, AKind, AObjectId, item);
            // A failed search is kept too, so a missing object is looked up once per run and not
            // again for every document that names it.
            known = FFound.emplace(key, std::make_pair(found, item)).first;
        }
        AItem = known->second.second;
        return known->second.first;
    }
    // Whole lists go straight to the inner dictionary and are not kept.
    TKrDictionaryItems GetItems(qint32 ACompanyId, TKrDictionaryKind AKind) override { return FInner->GetItems(ACompanyId, AKind); }

private:
    using TKey = std::tuple<qint32, int, qint32>;
    std::shared_ptr<IKrDictionary> FInner;
    std::map<TKey, std::pair<bool, TKrDictionaryItem>> FFound;
};

// Puts the run's dictionary on the engine and the engine's own back afterwards.
class TKrRunDictionaryScope {
public:
    // The engine's dictionary is remembered before it is replaced. An engine without one stays
    // without one, since there would be nothing to wrap.
    explicit TKrRunDictionaryScope(TKrSchemeEngine& AEngine) : FEngine(AEngine), FOwn(AEngine.Dictionary())
    {
        if (FOwn)
            FEngine.SetDictionary(std::make_shared<TKrRunDictionary>(FOwn));
    }
    // Being in a destructor, this also runs when planning or execution raises, so answers from one
    // run never reach the next.
    ~TKrRunDictionaryScope() { FEngine.SetDictionary(FOwn); }
    TKrRunDictionaryScope(const TKrRunDictionaryScope&) = delete;
    TKrRunDictionaryScope& operator=(const TKrRunDictionaryScope&) = delete;

private:
    TKrSchemeEngine& FEngine;
    std::shared_ptr<IKrDictionary> FOwn;
};

} // namespace


TKrPostingPlanner::TKrPostingPlanner(TKrSchemeEngine* AEngine, std::shared_ptr<IKrPostingStore> AStore)
    : FEngine(AEngine), FStore(std::move(AStore))
{
    if (!FEngine)
        throw EArgumentNilException(QStringLiteral("Planer księgowania wymaga silnika schematów."));
    if (!FStore)
        throw EArgumentNilException(QStringLiteral("Planer księgowania wymaga magazynu dokumentów księgowych."));
}

// Accounts are not created and nothing is saved here; the postings are trial builds that show
// errors and amounts. Each line keeps a copy of its source document, from which Execute builds
// again later.
TKrPostingPlan TKrPostingPlanner::BuildPlan(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo,
                                            const QList<std::shared_ptr<IKrDocumentSource>>& ASources)
{
    TKrPostingPlan plan;
    plan.CompanyId = ACompanyId;
    plan.DateFrom = DateOf(ADateFrom);
    plan.DateTo = DateOf(ADateTo);
    FEngine->ClearCache();
    const TKrRunDictionaryScope dictionary(*FEngine);

    QSet<int> kinds; // stored codes of the planned source kinds
    QSet<QPair<int, qint32>> seen;
    for (const std::shared_ptr<IKrDocumentSource>& source : ASources) {
        if (!source)
            continue;
        // The kind is noted even when the source returns no documents. That is how a period whose
        // sources were all deleted still has its bookings found below, while bookings of kinds not
        // asked for are left alone.
        kinds.insert(KrSourceKindToDb(source->Kind()));
        for (const TKrSourceDocument& document : source->GetDocuments(ACompanyId, plan.DateFrom, plan.DateTo)) {
            TKrPlanItem item;
            item.HasSource = true;
            item.Source = document;
            if (item.Source.Hash.isEmpty())
                item.Source.Hash = TKrSourceHash::Compute(item.Source);
            const QString skipped = TKrNamedTextArrayHelper::TextOf(document.Attributes, QString::fromLatin1(KrPlanSkipAttribute));
            // The attribute's text says why the document is not to be booked. Without a booking it
            // is listed with that reason; with one it is left out of the seen set, so the second
            // pass proposes removing the booking.
            if (!skipped.isEmpty()) {
                // A document booked from it before goes below as one whose source is gone.
                if (FStore->FindBySource(ACompanyId, document.Kind, document.Id, item.Existing))
                    continue;
                item.Note = skipped;
                seen.insert(qMakePair(KrSourceKindToDb(document.Kind), document.Id));
                plan.Items.append(item);
                continue;
            }
            seen.insert(qMakePair(KrSourceKindToDb(document.Kind), document.Id));
            // The last argument turns off the creation of missing accounts, which happens only on
            // execution.
            item.Posting = FEngine->BuildAuto(ACompanyId, item.Source, false);
            const bool valid = item.Posting.Succeeded();
            item.HasExisting = FStore->FindBySource(ACompanyId, document.Kind, document.Id, item.Existing);
            if (!item.HasExisting) {
                item.Action = valid ? kpaNew : kpaError;
                item.Note = valid ? QStringLiteral("Dokument źródłowy bez dekretu.") : item.Posting.FirstError();
            } else if (item.Existing.SourceHash == item.Source.Hash
                       && item.Existing.PostingDate == TKrSchemeEngine::PostingDateOf(item.Source)) {
                // This is tested before the errors of the new posting, so a document whose source
                // has not changed stays as it is even if the schemes no longer build it. The
                // posting date is compared besides the hash, so a booking on another day counts as
                // changed.
                item.Action = kpaNone;
                item.Note = item.Existing.State == kdsApproved ? QStringLiteral("Dekret zatwierdzony, źródło bez zmian.")
                                                               : QStringLiteral("Dekret w buforze aktualny.");
            } else if (!valid) {
                // A posting with errors must never replace a good one, so this comes before the
                // branches that write.
                item.Action = kpaError;
                item.Note = QStringLiteral("Dokument źródłowy zmieniony, ale nowy dekret ma błędy - dekret pozostaje bez zmian: ")
                            + item.Posting.FirstError();
            } else if (item.Existing.State == kdsApproved) {
                // Approval is tested before manual editing: an approved document that was also
                // edited has to be reversed, not overwritten in the buffer.
                item.Action = kpaReplace;
                item.Note = QStringLiteral("Dokument źródłowy zmieniony po zatwierdzeniu dekretu - propozycja: storno i nowy dekret.");
            } else if (item.Existing.Edited) {
                item.Action = kpaRefreshEdited;
                item.Note = QStringLiteral(
                    "Dokument źródłowy zmieniony; dekret w buforze był poprawiany ręcznie - odświeżenie zastąpi poprawki.");
            } else {
                item.Action = kpaRefresh;
                item.Note = QStringLiteral("Dokument źródłowy zmieniony - dekret w buforze zostanie odświeżony.");
            }
            plan.Items.append(item);
        }
    }

    // The second pass finds bookings of the planned kinds that no source document accounted for. A
    // document moved to another period looks the same as a deleted one here.
    for (const TKrPostedDocument& posted : FStore->GetPosted(ACompanyId, plan.DateFrom, plan.DateTo)) {
        if (!kinds.contains(KrSourceKindToDb(posted.Source)) || seen.contains(qMakePair(KrSourceKindToDb(posted.Source), posted.SourceId)))
            continue;
        TKrPlanItem item;
        item.HasExisting = true;
        item.Existing = posted;
        // These fields give the line a readable source for display only; its HasSource is not set,
        // and neither deleting nor reversing builds a posting from it.
        item.Source.Kind = posted.Source;
        item.Source.Id = posted.SourceId;
        item.Source.DocumentKind = posted.DocumentKind;
        item.Source.Number = posted.DocumentNumber;
        item.Source.PostingDate = posted.PostingDate;
        if (posted.State == kdsApproved) {
            item.Action = kpaReverse;
            item.Note = QStringLiteral(
                "Brak dokumentu źródłowego w okresie (usunięty albo przeniesiony) - propozycja storna zatwierdzonego dokumentu.");
        } else {
            item.Action = kpaDelete;
            item.Note = QStringLiteral(
                "Brak dokumentu źródłowego w okresie (usunięty albo przeniesiony) - dokument zostanie usunięty z bufora.");
        }
        plan.Items.append(item);
    }
    return plan;
}

TKrPlanExecution TKrPostingPlanner::Execute(TKrPostingPlan& APlan, const TKrPlanOptions& AOptions, const QString& AUser)
{
    TKrPlanExecution result;
    // With nothing to write, the run ends before the company check and before the engine is
    // touched.
    if (APlan.ExecutableCount(AOptions) == 0)
        return result;
    FEngine->Books().RequireBooksCompany(APlan.CompanyId);
    FEngine->SetUser(AUser);
    const TKrRunDictionaryScope dictionary(*FEngine);

    // A size of zero or less is raised to one. Otherwise the equality test below would never be
    // met and all lines would land in a single transaction.
    const int size = std::max(1, AOptions.BatchSize);
    // The batch points into the plan's own list, so results are written straight to its lines. The
    // list must not grow or shrink while a batch is pending.
    QList<TKrPlanItem*> batch;
    for (TKrPlanItem& item : APlan.Items) {
        if (!item.ShouldExecute(AOptions))
            continue;
        batch.append(&item);
        if (batch.size() == size) {
            ExecuteBatch(APlan.CompanyId, batch, AUser, result);
            batch.clear();
        }
    }
    // The remainder goes last: 250 lines at a size of 100 are written as 100, 100 and 50.
    if (!batch.isEmpty())
        ExecuteBatch(APlan.CompanyId, batch, AUser, result);
    return result;
}

namespace {

// The line stays not Done, so a later run can try it again. Its result text replaces any success
// text that ExecuteItem set before the rollback.
void KrPlanFail(TKrPlanItem& AItem, const QString& AMessage, TKrPlanExecution& AResult)
{
    AItem.Done = false;
    AItem.ResultText = QStringLiteral("Błąd: ") + AMessage;
    ++AResult.Failed;
    AResult.Messages.append(Format(QStringLiteral("%s: %s"), AItem.Number(), AMessage));
}

} // namespace

// Each batch is one transaction and each line a savepoint inside it. One bad document therefore
// costs only itself, while a failed commit takes the whole batch with it.
void TKrPostingPlanner::ExecuteBatch(qint32 ACompanyId, const QList<TKrPlanItem*>& AItems, const QString& AUser, TKrPlanExecution& AResult)
{
    TDbConnection& connection = FEngine->Books().Connection();
    // Adding directly to the caller's result would leave lines counted as written after the
    // transaction was rolled back.
    TKrPlanExecution counted; // the lines written in this batch, counted once it is committed
    QList<TKrPlanItem*> written;
    QList<QPair<TKrPlanItem*, QString>> failed;
    try {
        RunInTransaction(connection, [&] {
            // The batch holds the write lock: the books' dictionaries, read once here, cannot change under it.
            TKrRepository::TKeptReadsScope kept(FEngine->Books());
            for (TKrPlanItem* item : AItems) {
                // If the transaction is already gone, further lines would be written outside it.
                // Raising here, outside the inner try, reaches the outer handler and fails the
                // whole batch.
                if (!connection.InTransaction())
                    throw EKrError(QStringLiteral("Baza danych przerwała zapis partii dokumentów - nic z niej nie zapisano."));
                try {
                    // The line counts into its own record first and is added up only after its
                    // savepoint has succeeded.
                    TKrPlanExecution one;
                    RunInSavepoint(connection, [&] { ExecuteItem(ACompanyId, *item, AUser, one); });
                    counted.Created += one.Created;
                    counted.Refreshed += one.Refreshed;
                    counted.Replaced += one.Replaced;
                    counted.Deleted += one.Deleted;
                    counted.Reversed += one.Reversed;
                    written.append(item);
                } catch (const Exception& e) {
                    // Accounts the engine created for this line, and the number it took, were rolled back with its savepoint.
                    FEngine->ClearCache();
                    FEngine->Books().ForgetKeptReads();
                    failed.append(qMakePair(item, e.Message()));
                }
            }
        });
    } catch (const Exception& e) {
        // The batch was rolled back as a whole (its commit or the database failed): none of its lines stands.
        FEngine->ClearCache();
        for (TKrPlanItem* item : AItems) {
            // A line that had failed on its own keeps its more precise message; the others get the
            // reason the batch as a whole was lost.
            const auto own = std::find_if(failed.cbegin(), failed.cend(), [&](const auto& AFailed) { return AFailed.first == item; });
            KrPlanFail(*item, own != failed.cend() ? own->second : e.Message(), AResult);
        }
        return;
    }
    // Done is set only after the transaction has returned, that is after the commit. Setting it
    // earlier would hide rolled-back lines from the next run.
    for (TKrPlanItem* item : written)
        item->Done = true;
    for (const auto& [item, message] : failed)
        KrPlanFail(*item, message, AResult);
    AResult.Created += counted.Created;
    AResult.Refreshed += counted.Refreshed;
    AResult.Replaced += counted.Replaced;
    AResult.Deleted += counted.Deleted;
    AResult.Reversed += counted.Reversed;
}

void TKrPostingPlanner::ExecuteItem(qint32 ACompanyId, TKrPlanItem& AItem, const QString& AUser, TKrPlanExecution& AResult)
{
    // The document written is always the one built now, with accounts created where missing.
    auto rebuild = [&] {
        // An error in the schemes is raised as an exception, which rolls back the savepoint
        // together with any accounts just created.
        TKrPostingResult built = FEngine->BuildAuto(ACompanyId, AItem.Source, true);
        if (!built.Succeeded())
            throw EKrError(built.FirstError());
        return built.Document;
    };
    switch (AItem.Action) {
    case kpaNew: {
        TKrDocument document = rebuild();
        // An id of zero asks for a new document; the refresh below passes the existing id so that
        // the same buffer document is overwritten.
        document.Id = 0;
        const qint32 id = FStore->SaveBuffer(document, AUser);
        AItem.ResultText = Format(QStringLiteral("Utworzono dokument w buforze (id %d)."), id);
        ++AResult.Created;
        break;
    }
    case kpaRefresh:
    case kpaRefreshEdited: {
        TKrDocument document = rebuild();
        document.Id = AItem.Existing.DocumentId;
        FStore->SaveBuffer(document, AUser);
        AItem.ResultText = QStringLiteral("Odświeżono dekret w buforze.");
        ++AResult.Refreshed;
        break;
    }
    case kpaReplace: {
        // The new document is built before the old one is reversed, because the reversal takes its
        // posting date and an error in the schemes should stop the line before anything is
        // reversed.
        TKrDocument document = rebuild();
        document.Id = 0;
        const qint32 reversal = FStore->Reverse(AItem.Existing.DocumentId, document.PostingDate, AUser);
        const qint32 id = FStore->SaveBuffer(document, AUser);
        AItem.ResultText = Format(QStringLiteral("Storno (id %d) i nowy dekret w buforze (id %d)."), reversal, id);
        ++AResult.Replaced;
        break;
    }
    case kpaDelete:
        FStore->DeleteBuffer(AItem.Existing.DocumentId, AUser);
        AItem.ResultText = QStringLiteral("Usunięto dokument z bufora.");
        ++AResult.Deleted;
        break;
    case kpaReverse: {
        // With no new document to take a date from, the reversal is booked on the original's own
        // posting date.
        const qint32 reversal = FStore->Reverse(AItem.Existing.DocumentId, AItem.Existing.PostingDate, AUser);
        AItem.ResultText = Format(QStringLiteral("Utworzono storno (id %d)."), reversal);
        ++AResult.Reversed;
        break;
    }
    // ShouldExecute keeps these two out of every batch, so they write nothing and count nothing.
    case kpaNone:
    case kpaError: break;
    }
}
