#pragma once
// Ledger printouts built from the core's report records: the journal, the turnover-and-balance sheet and
// the account card. They read nothing and show nothing; the caller hands the document to its print action.

#include "ledger/core/uKr.h"
#include "ledger/core/uKrJournal.h"
#include "ui/print/uPrintDocument.h"

// Empty for zero, else the printed amount.
QString PrintKrAmount(Currency AValue);
// Empty for zero; the absolute amount followed by " Wn" (above zero) or " Ma" (below zero).
QString PrintKrBalance(Currency AValue);

TPrintDocument KrJournalPrintDocument(const TKrJournalReport& AReport, const QString& ASubtitle, const QString& AScope);

// The journal printout built while the report is read a document at a time (TKrJournalRepository::
// ReadJournalReport), so that only the printout's own rows are held: Add the lines as they come, then
// Finish with the report's totals.
class TKrJournalPrintBuilder {
public:
    TKrJournalPrintBuilder(const QString& ASubtitle, const QString& AScope);
    // Lines of whole documents in the report's order; AReport gives the carried totals.
    void Add(const TKrJournalReport& AReport, const TKrJournalLines& ALines);
    TPrintDocument Finish(const TKrJournalReport& AReport);

private:
    void Start(const TKrJournalReport& AReport);

    QString FSubtitle;
    QString FScope;
    TPrintSection FSection;
    bool FStarted = false;
};
TPrintDocument KrTurnoversPrintDocument(const TKrTurnovers& ATurnovers, const QString& ATitle, const QString& ASubtitle,
                                        const QString& AScope);
TPrintDocument KrLedgerPrintDocument(const TKrLedger& ALedger, const QString& ASubtitle, const QString& AScope);
