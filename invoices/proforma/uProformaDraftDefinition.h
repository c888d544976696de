#pragma once
// Working copies of pro formas: the invoice draft tables and window, but started from a pro forma, locked
// against it, and committed as a pro forma.

#include "invoices/proforma/uProformaRepository.h"
#include "invoices/storage/uInvoiceDraftDefinition.h"

class TProformaDraftDefinition : public TInvoiceDraftDefinition {
public:
    enum class TBeginMode { bmNew, bmEdit, bmCopy };

    // Raises EArgumentNilException without a repository; the document type is "FAKTURA_PROFORMA".
    explicit TProformaDraftDefinition(TProformaRepository* AProformas);

    TDocumentDraftInfo BeginNewProforma(TDocumentDrafts& ADrafts);
    TDocumentDraftInfo BeginEditProforma(TDocumentDrafts& ADrafts, int AProformaId);
    TDocumentDraftInfo BeginCopyProforma(TDocumentDrafts& ADrafts, int AProformaId);

    void InitializeNew(TDocumentDraftContext& AContext) override;
    void InitializeCopy(TDocumentDraftContext& AContext) override;
    bool CanEdit(TDbConnection& AConnection, int ADocumentId, QString& AReason) override;
    int CommitDocument(TDocumentDraftContext& AContext) override;
    QString Caption(TDocumentDraftContext& AContext) override;
    bool IsProforma() const override { return true; }

private:
    TDocumentDraftInfo BeginFrom(TDocumentDrafts& ADrafts, TBeginMode AMode, int AProformaId);

    TProformaRepository* FProformas;
    TBeginMode FMode = TBeginMode::bmNew;
    int FSourceId = 0;
};
