#pragma once
// The posting store over the journal: which ledger document of a source document is the current one,
// how a rebuilt document replaces its predecessor in the buffer, and which date a reversal gets.
// The journal repository checks the user's rights on every write: new, refreshed and removed buffer documents of
// the posting ask KR_JOURNAL add; storno asks KR_APPROVE.

#include "ledger/core/uKrJournalRepository.h"
#include "ledger/posting/uKrPostingPlan.h"

class TKrJournalPostingStore : public IKrPostingStore {
public:
    // Raises EArgumentNilException without the journal repository, which is not owned.
    TKrJournalPostingStore(TKrJournalRepository* AJournals, TKrReversalKind AReversalKind);

    TKrJournalRepository& Journals() const { return *FJournals; }
    TKrReversalKind ReversalKind() const { return FReversalKind; }

    bool FindBySource(qint32 ACompanyId, TKrSourceKind AKind, qint32 ASourceId, TKrPostedDocument& ADocument) override;
    TKrPostedDocuments GetPosted(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;
    qint32 SaveBuffer(const TKrDocument& ADocument, const QString& AUser) override;
    void DeleteBuffer(qint32 ADocumentId, const QString& AUser) override;
    qint32 Reverse(qint32 ADocumentId, TDateTime APostingDate, const QString& AUser) override;

    // The newest document of the list that is neither a reversal nor reversed; False when there is none.
    static bool CurrentOf(const TKrDocuments& ADocuments, TKrDocument& ADocument);
    static TKrPostedDocument Posted(const TKrDocument& ADocument);

private:
    bool IsOpenDate(qint32 ACompanyId, TDateTime ADate);

    TKrJournalRepository* FJournals;
    TKrReversalKind FReversalKind;
};
