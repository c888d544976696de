#pragma once
// Many contractors checked in the public registries at once, in three phases run by the caller:
//   1. main thread: BuildCheckItems, then MarkFileChecks (each NIP against today's local white-list store);
//   2. a worker thread of the caller: RunRegistryBatch (REGON per 20 NIPs, the on-line white list per 30 NIPs
//      for the items the store did not know, VIES one number at a time on up to ViesThreadCount threads);
//   3. main thread: ApplyRegistryBatch, which applies the results onto each contractor as stored at that moment
//      (so that what was saved during the run is kept), saves what changed and records the checks.
// Afterwards callers pass TContractorCheckResult::Contractors to ShareResults for the other companies.

#include "contractors/uContractor.h"
#include "contractors/uOnlineRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>

class TContractorRegistry;
class TContractorRepository;
class TContractorCheckHistory;
class TOnlineRegistryService;

struct TContractorCheckItem {
    TContractor Contractor;
    bool UsedFile = false;        // the local white-list store was used for it
    bool FileStatusKnown = false; // the store told its VAT status
};
using TContractorCheckItems = QList<TContractorCheckItem>;

struct TContractorViesCheck {
    int Index = 0; // position of the item
    TViesResult Result;
    QString Error; // the registry error of this number, empty on success
};
using TContractorViesChecks = QList<TContractorViesCheck>;

struct TContractorRegistryBatch {
    TNipLookups Lookups; // one per distinct NIP asked
    TContractorViesChecks Vies;
    QString Error; // a registry error that stopped the REGON and white-list queries
    bool Cancelled = false;
};

// Progress text, steps done, steps in all; false asks the run to stop. Called from worker threads (never two
// at once): pass anything for a window to the main thread without waiting for it.
using TContractorCheckProgress = std::function<bool(const QString& AText, int ADone, int ATotal)>;

struct TContractorCheckResult {
    int Checked = 0;    // contractors whose VAT status date changed
    int Active = 0;     // of those, now active
    int NotActive = 0;  // of those, any other status
    int RegonFound = 0;
    int Saved = 0;
    int Failed = 0;
    QStringList Messages;
    TContractorList Contractors; // changed contractors, as saved
};

// VIES worker threads of a run (4 unless the program sets otherwise at start).
inline std::atomic<int> ViesThreadCount{4};

// The VIES part of a run: workers take the next number under the lock and query outside it.
class TViesRun {
public:
    TViesRun();
    void Run(int AThreads);
    void Work();
    TContractorViesChecks Checks() const;
    // The first unexpected failure of a worker (empty when none); taken over by the caller.
    std::exception_ptr TakeFatal();
    int ThreadsUsed() const { return FThreadsUsed; }

    TContractorCheckItems Items;
    QList<int> Indexes;
    TOnlineRegistryService* Service = nullptr;
    QString RequesterNip;
    TContractorCheckProgress Progress;
    int Done = 0;
    int Total = 0;
    bool Cancelled = false;

private:
    mutable std::mutex FLock;
    int FNext = 0;
    QList<TContractorViesCheck> Results;
    QList<bool> Finished;
    std::exception_ptr Fatal;
    int FThreadsUsed = 0;
};

bool IsRegistryCheckable(const TContractor& AContractor);
bool IsRegistryCheckDue(const TContractor& AContractor, TDateTime AToday, int ADays);
TContractorCheckItems BuildCheckItems(const TContractorList& AContractors);
// ARegistry may be empty (then nothing happens).
void MarkFileChecks(TContractorCheckItems& AItems, TContractorRegistry* ARegistry);
QStringList CheckItemNips(const TContractorCheckItems& AItems, bool ASkipFileKnown);
// Normalised, without duplicates; NIPs with a wrong check digit travel in the first group.
QList<QStringList> SplitNipBatches(const QStringList& ANips, int ASize);
int WhiteListBatchCount(int ACount);
QList<int> ViesCheckIndexes(const TContractorCheckItems& AItems, bool AIncludeNip);

// The query phase, on the caller's worker thread. Raises again an unexpected failure of a VIES worker.
TContractorRegistryBatch RunRegistryBatch(const TContractorCheckItems& AItems, TOnlineRegistryService& AService,
                                          const QString& ARequesterNip, bool AFetchRegon, bool AViesForNip,
                                          const TContractorCheckProgress& AProgress = {});
// True when a REGON entity was found for the item.
bool ApplyBatchItem(TContractor& AContractor, const TContractorRegistryBatch& ABatch, int AIndex, bool AUsedFile,
                    bool AFileStatusKnown, TDateTime ACheckedAt, QStringList& AMessages);
// The saving phase, on the main thread. ECompanyError passes on; other failures are counted per contractor.
TContractorCheckResult ApplyRegistryBatch(const TContractorCheckItems& AItems, const TContractorRegistryBatch& ABatch,
                                          TContractorRepository& AContractors, TDateTime ACheckedAt, TContractorCheckHistory* AHistory,
                                          const QString& AUser, const QString& ADocumentKind = QString(), int ADocumentId = 0,
                                          const QString& ADocument = QString());
QString CheckResultSummary(const TContractorCheckResult& AResult);
void AddDistinctMessage(QStringList& AMessages, const QString& AText);
