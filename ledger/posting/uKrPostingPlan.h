#pragma once
// The posting planner: compares the source documents of a period with the ledger documents made from
// them, proposes one action per document and carries the chosen ones out. It builds documents only
// through the scheme engine and reads and writes ledger documents only through a posting store.

#include "ledger/posting/uKrSchemeEngine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

enum class TKrPlanAction { kpaNone, kpaNew, kpaRefresh, kpaRefreshEdited, kpaReplace, kpaDelete, kpaReverse, kpaError };
using enum TKrPlanAction;
QString KrPlanActionCaption(TKrPlanAction AValue);

// A source document whose attribute of this name holds a note has nothing to post: the plan lists it with
// the note and posts nothing.
inline constexpr const char* KrPlanSkipAttribute = "POMIN";

// A ledger document as the planner sees it.
struct TKrPostedDocument {
    qint32 DocumentId = 0;
    TKrSourceKind Source = kskManual;
    qint32 SourceId = 0;
    QString SourceHash;
    TKrDocumentState State = kdsBuffer;
    bool Edited = false;
    QString DocumentKind;
    QString DocumentNumber;
    TDateTime PostingDate = 0; // whole day
    Currency Amount;           // debit total
};
using TKrPostedDocuments = QList<TKrPostedDocument>;

struct TKrPlanOptions {
    bool RefreshEdited = false;   // also rebuild buffer documents edited by hand
    bool ReverseApproved = false; // also reverse approved documents
    int BatchSize = 500;          // lines committed together; each still stands or falls alone
};

struct TKrPlanItem {
    TKrPlanAction Action = kpaNone;
    bool HasSource = false;
    TKrSourceDocument Source;
    bool HasExisting = false;
    TKrPostedDocument Existing;
    TKrPostingResult Posting;
    QString Note;
    bool Done = false;
    QString ResultText;

    bool ShouldExecute(const TKrPlanOptions& AOptions) const;
    QString Number() const;
    TDateTime PostingDate() const;
    Currency Amount() const;
};
using TKrPlanItems = QList<TKrPlanItem>;

struct TKrPostingPlan {
    qint32 CompanyId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    TKrPlanItems Items;

    int CountOf(TKrPlanAction AAction) const;
    int ExecutableCount(const TKrPlanOptions& AOptions) const;
    QString Summary() const;
};

struct TKrPlanExecution {
    int Created = 0;
    int Refreshed = 0;
    int Replaced = 0;
    int Deleted = 0;
    int Reversed = 0;
    int Failed = 0;
    QStringList Messages; // one per failed line, in plan order

    int Total() const { return Created + Refreshed + Replaced + Deleted + Reversed; }
    QString Summary() const;
};

// Where the planner reads and writes ledger documents. Each operation raises when it cannot do its work.
class IKrPostingStore {
public:
    virtual ~IKrPostingStore() = default;
    // The current ledger document of the source document, whatever its date; False when there is none.
    virtual bool FindBySource(qint32 ACompanyId, TKrSourceKind AKind, qint32 ASourceId, TKrPostedDocument& ADocument) = 0;
    // The current documents made from source documents, posted within the range (both ends included).
    virtual TKrPostedDocuments GetPosted(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) = 0;
    // Inserts (Id 0) or replaces a buffer document; returns its id.
    virtual qint32 SaveBuffer(const TKrDocument& ADocument, const QString& AUser) = 0;
    virtual void DeleteBuffer(qint32 ADocumentId, const QString& AUser) = 0;
    // Reverses an approved document, dated APostingDate where that date can be used; returns the reversal's id.
    virtual qint32 Reverse(qint32 ADocumentId, TDateTime APostingDate, const QString& AUser) = 0;
};

class TKrPostingPlanner {
public:
    // Raises EArgumentNilException without an engine (not owned) or a store.
    TKrPostingPlanner(TKrSchemeEngine* AEngine, std::shared_ptr<IKrPostingStore> AStore);

    TKrSchemeEngine& Engine() const { return *FEngine; }
    const std::shared_ptr<IKrPostingStore>& Store() const { return FStore; }

    // Reads only. Clears the engine's caches first.
    TKrPostingPlan BuildPlan(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo,
                             const QList<std::shared_ptr<IKrDocumentSource>>& ASources);
    // Carries out the lines the options allow; a failed line is reported and the run goes on. The lines run in
    // batches, one transaction of the engine's books each, and every line in a savepoint of its own, so that a
    // storno and its new document stand or fall together and a failed line leaves nothing of itself.
    TKrPlanExecution Execute(TKrPostingPlan& APlan, const TKrPlanOptions& AOptions, const QString& AUser);

private:
    // Carries out one line and counts it; raises when it fails.
    void ExecuteItem(qint32 ACompanyId, TKrPlanItem& AItem, const QString& AUser, TKrPlanExecution& AResult);
    // Carries out the lines of one batch in one transaction; counts them in AResult once it is committed.
    void ExecuteBatch(qint32 ACompanyId, const QList<TKrPlanItem*>& AItems, const QString& AUser, TKrPlanExecution& AResult);

    TKrSchemeEngine* FEngine;
    std::shared_ptr<IKrPostingStore> FStore;
};
