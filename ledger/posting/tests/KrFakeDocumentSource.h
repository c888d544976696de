#pragma once
// Sales invoices of a module held in memory, for the posting tests; GetDocuments hands over those posted
// within the range.

#include "ledger/posting/uKrSchemeEngine.h"

class TKrFakeDocumentSource : public IKrDocumentSource {
public:
    TKrSourceKind Kind() override { return kskSalesInvoice; }
    QString Caption() override { return QStringLiteral("Faktury sprzedaży"); }
    TKrSourceDocuments GetDocuments(qint32, TDateTime ADateFrom, TDateTime ADateTo) override
    {
        TKrSourceDocuments r;
        for (const TKrSourceDocument& d : Documents) {
            const TDateTime day = TKrSchemeEngine::PostingDateOf(d);
            if (day >= ADateFrom && day <= ADateTo)
                r.append(d);
        }
        return r;
    }
    TKrSourceDocuments Documents;
};
