#pragma once
// Accounting documents in working copies: the draft kind "DOKUMENT_KSIEGOWY" over kr_dokument and
// kr_zapis, filled for a new or copied document, checked before it is saved, written back through the
// journal repository inside the drafts' transaction, and described in one line for the list of
// unfinished documents.

#include "ledger/core/uKrJournalRepository.h"
#include "ui/drafts/uDocumentDrafts.h"

class TKrDocumentDraftDefinition : public TDocumentDefinition {
public:
    // Raises EArgumentNilException without a journal repository, which is not owned and must work on
    // the connection of the drafts.
    TKrDocumentDraftDefinition(TKrJournalRepository* AJournals, qint32 ACompanyId);

    TKrJournalRepository& Journals() const { return *FJournals; }
    qint32 CompanyId() const { return FCompanyId; }
    // "Today" is the clock's day.
    const TKrClock& Clock() const { return FClock; }
    void SetClock(TKrClock AClock) { FClock = std::move(AClock); }

    // A new document of the year (0: by the date), posting date (0: chosen), journal (0: of the source's
    // kind) and source. ADrafts must be built over this definition.
    TDocumentDraftInfo BeginNew(TDocumentDrafts& ADrafts, qint32 AYearId, TDateTime APostingDate, qint32 AJournalId,
                                TKrSourceKind ASource);
    // The document held in the draft, with the document's id and the version it had when the draft began.
    TKrDocument Load(TDocumentDrafts& ADrafts, const TDocumentDraftInfo& AInfo);
    // Only the draft's owner may store; the draft is marked changed.
    void Store(TDocumentDrafts& ADrafts, const TDocumentDraftInfo& AInfo, const TKrDocument& ADocument);

    void InitializeNew(TDocumentDraftContext& AContext) override;
    void InitializeCopy(TDocumentDraftContext& AContext) override;
    void Validate(TDocumentDraftContext& AContext, QStringList& AErrors) override;
    bool CanEdit(TDbConnection& AConnection, int ADocumentId, QString& AReason) override;
    int CommitDocument(TDocumentDraftContext& AContext) override;
    void CheckRestore(TDocumentDraftContext& AContext, QStringList& AWarnings) override;
    QString Caption(TDocumentDraftContext& AContext) override;

private:
    TKrDocument DraftDocument(TDocumentDraftContext& AContext);
    TDateTime Today() const;
    void RequireSameConnection(TDocumentDraftContext& AContext) const;
    void ClearNew();

    TKrJournalRepository* FJournals;
    qint32 FCompanyId;
    qint32 FNewYearId = 0;
    TDateTime FNewPostingDate = 0;
    qint32 FNewJournalId = 0;
    TKrSourceKind FNewSource = kskManual;
    TKrClock FClock;
};

// Whether two lists of postings differ in what they book: account, side, amount, currency, currency
// amount, rate, settlement and project, position by position.
bool KrEntriesDiffer(const TKrEntries& AStored, const TKrEntries& ADraft);
