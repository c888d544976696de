#pragma once
// The issued interest notes as ledger source documents: interest and compensation in PLN at the NBP rate
// of the note's day, the debtor found among the company's contractors. Reads the debt-letter register only.

#include "finance/settlements/uDebtLetterRepository.h"
#include "ledger/posting/uKrSourceTools.h"
#include "ledger/posting/uKrSources.h"

class TDbConnection;

class TKrInterestNoteSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a connection (not owned); without ARates the stored NBP rates.
    TKrInterestNoteSource(TDbConnection* AConnection, TKrRateLookup ARates = {});

    TKrSourceKind Kind() override { return kskNote; }
    QString Caption() override { return QStringLiteral("Noty odsetkowe"); }
    // Oldest first.
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    static TKrSourceDocument FromNote(const TDebtLetterRecord& ANote, qint32 AContractorId, double ARate);

private:
    TDbConnection* FConnection;
    TKrRateLookup FRates;
};
