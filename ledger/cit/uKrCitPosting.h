#pragma once
// A saved CIT advance booked as a PK document: the tax cost debited, the tax liability credited with the
// amount to pay. The CIT code reaches it through IKrCitTaxPosting, so it does not depend on the journal.
// Booking and removing ask the signed-in user's edit right to KR_CIT besides the journal's own rights.

#include "ledger/cit/uKrCit.h"

class TKrJournalRepository;

class IKrCitTaxPosting {
public:
    virtual ~IKrCitTaxPosting() = default;
    // The id of the saved document; 0 (nothing saved) when there is nothing to pay.
    virtual qint32 PostAdvance(const TKrCitAdvance& AAdvance, const TKrCitSettings& ASettings, const QString& AUser) = 0;
    // Nothing happens for id 0 or a document that is gone; an approved one must have been reversed.
    virtual void RemovePosting(qint32 ADocumentId) = 0;
    virtual QString DocumentCaption(qint32 ADocumentId) = 0;
};

class TKrCitJournalPosting : public IKrCitTaxPosting {
public:
    explicit TKrCitJournalPosting(TKrJournalRepository* AJournals);
    static TKrDocument AdvanceDocument(const TKrCitAdvance& AAdvance, const TKrCitSettings& ASettings);
    qint32 PostAdvance(const TKrCitAdvance& AAdvance, const TKrCitSettings& ASettings, const QString& AUser) override;
    void RemovePosting(qint32 ADocumentId) override;
    QString DocumentCaption(qint32 ADocumentId) override;

private:
    TKrJournalRepository* FJournals;
};
