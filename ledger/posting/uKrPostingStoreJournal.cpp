/*
 * Keeps the ledger documents made from source documents in the journal. A lookup fetches the
 * documents of one source and picks the current one, leaving out reversals and what they reversed.
 * The range query walks the journal rows of the years it touches and asks the same lookup about
 * each candidate row, so both agree on what is current. Saving turns a built document into an
 * unedited buffer document and fits it to the stored one it replaces, within a transaction.
 */
#include "ledger/posting/uKrPostingStoreJournal.h"

#include "platform/rtl/Format.h"

#include <QSet>

TKrJournalPostingStore::TKrJournalPostingStore(TKrJournalRepository* AJournals, TKrReversalKind AReversalKind)
    : FJournals(AJournals), FReversalKind(AReversalKind)
{
    if (!FJournals)
        throw EArgumentNilException(QStringLiteral("Magazyn dokumentów księgowych wymaga repozytorium dziennika."));
}

bool TKrJournalPostingStore::CurrentOf(const TKrDocuments& ADocuments, TKrDocument& ADocument)
{
    // Two passes, so the order of the list does not matter: the reversed ids are gathered first,
    // then the highest remaining id wins. Documents 5, 7 (correcting 5) and 9 give 9; without 9
    // there is no current document.
    QSet<qint32> reversed;
    for (const TKrDocument& d : ADocuments)
        if (d.CorrectedDocumentId != 0)
            reversed.insert(d.CorrectedDocumentId);
    const TKrDocument* current = nullptr;
    for (const TKrDocument& d : ADocuments)
        if (d.CorrectedDocumentId == 0 && !reversed.contains(d.Id) && (!current || d.Id > current->Id))
            current = &d;
    ADocument = current ? *current : TKrDocument();
    return current != nullptr;
}

TKrPostedDocument TKrJournalPostingStore::Posted(const TKrDocument& ADocument)
{
    TKrPostedDocument p;
    p.DocumentId = ADocument.Id;
    p.Source = ADocument.Source;
    p.SourceId = ADocument.SourceId;
    p.SourceHash = ADocument.SourceHash;
    p.State = ADocument.State;
    p.Edited = ADocument.Edited;
    p.DocumentKind = ADocument.DocumentKind;
    p.DocumentNumber = ADocument.DocumentNumber;
    p.PostingDate = DateOf(ADocument.PostingDate);
    p.Amount = ADocument.DebitTotal();
    return p;
}

bool TKrJournalPostingStore::FindBySource(qint32 ACompanyId, TKrSourceKind AKind, qint32 ASourceId, TKrPostedDocument& ADocument)
{
    TKrDocument current;
    if (!CurrentOf(FJournals->FindDocumentsBySource(ACompanyId, AKind, ASourceId), current)) {
        ADocument = TKrPostedDocument();
        return false;
    }
    ADocument = Posted(current);
    return true;
}

TKrPostedDocuments TKrJournalPostingStore::GetPosted(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrPostedDocuments result;
    const TDateTime from = DateOf(ADateFrom);
    const TDateTime to = DateOf(ADateTo);
    for (const TKrYear& year : FJournals->Core().GetYears(ACompanyId)) {
        // Both ends are inclusive, so a year that only touches the range on one day is still read.
        if (from > DateOf(year.DateTo) || DateOf(year.DateFrom) > to)
            continue;
        TKrDocumentFilter filter = InitKrDocumentFilter(year.Id);
        filter.DateFrom = from;
        filter.DateTo = to;
        for (const TKrDocumentRow& row : FJournals->GetDocuments(ACompanyId, filter)) {
            if (row.Source == kskManual || row.SourceId == 0 || row.CorrectedDocumentId != 0)
                continue;
            TKrPostedDocument current;
            // The row must itself be the current document of its source. When a newer document has
            // taken over outside the range, the older row inside it is left out.
            if (FindBySource(ACompanyId, row.Source, row.SourceId, current) && current.DocumentId == row.Id)
                result.append(current);
        }
    }
    return result;
}

qint32 TKrJournalPostingStore::SaveBuffer(const TKrDocument& ADocument, const QString& AUser)
{
    TKrDocument copy = ADocument;
    // Whatever the caller passes in, the saved copy is an ordinary buffer document: not approved,
    // not a reversal and not marked as edited by hand.
    copy.State = kdsBuffer;
    copy.CorrectedDocumentId = 0;
    copy.Edited = false;
    // The removal of a predecessor in another year and the insert of its successor stand or fall together.
    FJournals->Core().InTransaction([&] {
        if (copy.Id != 0) {
            const TKrDocument stored = FJournals->GetDocument(copy.Id);
            if (stored.IsApproved())
                throw EKrError(Format(QStringLiteral("Dokument %s jest zatwierdzony - zmiana tylko stornem."), stored.Number));
            // A YearId of 0 means the caller names no year, and the document stays in the stored
            // one.
            if (copy.YearId != 0 && copy.YearId != stored.YearId) {
                FJournals->DeletePosted(stored.Id, stored.Version);
                // With Id 0 the save below is an insert, so the id returned differs from the one
                // passed in.
                copy.Id = 0;
                copy.Version = 0;
            } else {
                copy.YearId = stored.YearId;
                // The version is that of the document just read, so the caller's own Version plays
                // no part.
                copy.Version = stored.Version;
                const QString code = copy.JournalCode.trimmed();
                // The stored journal is kept when the document names none or names the same one;
                // another code clears the id, so the old journal is not carried over.
                copy.JournalId = code.isEmpty() || KrSameAsciiText(code, stored.JournalCode) ? stored.JournalId : 0;
            }
        }
        if (copy.Id == 0)
            copy.JournalId = 0;
        FJournals->SavePosted(copy, AUser);
    });
    return copy.Id;
}

void TKrJournalPostingStore::DeleteBuffer(qint32 ADocumentId, const QString& /*AUser*/) { FJournals->DeletePosted(ADocumentId, 0); }

qint32 TKrJournalPostingStore::Reverse(qint32 ADocumentId, TDateTime APostingDate, const QString& AUser)
{
    const TKrDocument document = FJournals->GetDocument(ADocumentId);
    TDateTime date = DateOf(APostingDate);
    // A date in a closed or missing year or period is not an error here: it is replaced by 0, and
    // the reversal is requested without a wished date.
    if (!IsOpenDate(document.CompanyId, date))
        date = 0;
    // Storno is the journal's approval-side write: it checks the KR_APPROVE right of the signed-in user.
    return FJournals->Storno(ADocumentId, FReversalKind, AUser, date).Id;
}

bool TKrJournalPostingStore::IsOpenDate(qint32 ACompanyId, TDateTime ADate)
{
    if (ADate == 0)
        return false;
    TKrRepository& core = FJournals->Core();
    TKrYear year;
    if (!core.FindYearForDate(ACompanyId, ADate, year) || year.IsClosed())
        return false;
    TKrPeriod period;
    return core.FindPeriodForDate(year.Id, ADate, period) && !period.Closed;
}
