#pragma once
// Working copies of sales invoices over the drafts framework: what an invoice is made of in the "_rob"
// tables, how a new, external, copied or correction draft starts, and how a draft is written back as a
// draft invoice through the repository in the framework's one transaction.

#include "invoices/storage/uInvoiceRepository.h"
#include "ui/drafts/uDocumentDraftDefs.h"

#include <functional>

class TDocumentDrafts;

class TInvoiceDraftDefinition : public TDocumentDefinition {
public:
    using TClock = std::function<TDateTime()>;

    // Raises EArgumentNilException without a repository. Sales invoices use the type "FAKTURA_SPRZEDAZY".
    TInvoiceDraftDefinition(TInvoiceRepository* ARepository, const QString& ADocumentType);

    TInvoiceRepository* Repository() const { return FRepository; }
    const TClock& Clock() const { return FClock; }
    void SetClock(TClock AClock) { FClock = std::move(AClock); }

    TDocumentDraftInfo BeginNew(TDocumentDrafts& ADrafts, TInvoiceKind AKind);
    TDocumentDraftInfo BeginNewExternal(TDocumentDrafts& ADrafts, TInvoiceKind AKind);
    TDocumentDraftInfo BeginCorrection(TDocumentDrafts& ADrafts, int AInvoiceId);
    TInvoice Load(TDocumentDrafts& ADrafts, const TDocumentDraftInfo& AInfo);
    // Recalculates AInvoice (it receives the new values) and writes it into the draft.
    void Store(TDocumentDrafts& ADrafts, const TDocumentDraftInfo& AInfo, TInvoice& AInvoice);

    void InitializeNew(TDocumentDraftContext& AContext) override;
    void InitializeCopy(TDocumentDraftContext& AContext) override;
    bool CanEdit(TDbConnection& AConnection, int ADocumentId, QString& AReason) override;
    int CommitDocument(TDocumentDraftContext& AContext) override;
    void CheckRestore(TDocumentDraftContext& AContext, QStringList& AWarnings) override;
    QString Caption(TDocumentDraftContext& AContext) override;
    // Pro formas answer True: the cash method is never applied to them.
    virtual bool IsProforma() const { return false; }

protected:
    TDateTime Today() const;
    TInvoice ReadInvoice(TDocumentDraftContext& AContext);

private:
    TInvoiceRepository* FRepository;
    TInvoiceKind FNewKind = TInvoiceKind::ikVat;
    bool FNewExternal = false;
    TClock FClock;
};
