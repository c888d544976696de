#pragma once
// Approved and paid business trips in the books: one source document a trip on its cost day, with the part
// that is a tax cost of the company and, for the owner or a cooperating person, the part that is not.

#include "ledger/links/uKrHrSchemes.h"
#include "ledger/posting/uKrSources.h"
#include "trips/uBusinessTripLedger.h"

class TDbConnection;

class TKrBusinessTripSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a connection (not owned).
    explicit TKrBusinessTripSource(TDbConnection* AConnection);

    TKrSourceKind Kind() override { return kskBusinessTrip; }
    QString Caption() override { return KrSourceKindCaption(kskBusinessTrip); }
    // The trips of the range with a tax cost, and the owner's with any total, in cost-day order.
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    // "PRACOWNIK", "WLASCICIEL", "WSPOLPRACUJACA" or "INNA".
    static QString PersonCode(TTripPersonKind AKind);
    static TKrSourceDocument DocumentOf(const TBusinessTripLedgerEntry& AEntry);

private:
    TDbConnection* FConnection;
};
