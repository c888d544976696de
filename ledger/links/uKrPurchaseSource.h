#pragma once
// Approved purchase invoices and their corrections as ledger source documents: PLN net, VAT and the
// non-deductible VAT of every line sorted into cost categories (leasing and insurance parts apart), the
// supplier's liability, and the self-charged VAT of intra-EU and imported purchases. Reads the purchase
// and contractor registers only; a foreign invoice is taken at the rate stored on it.

#include "ledger/links/uKrSalesSource.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/storage/uPurchaseRepository.h"

class TKrPurchaseInvoiceSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a connection (not owned).
    TKrPurchaseInvoiceSource(TDbConnection* AConnection, const TKrPurchaseSourceOptions& AOptions);

    TKrSourceKind Kind() override { return kskPurchaseInvoice; }
    QString Caption() override;
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    static TDateTime PostingDate(const TPurchaseInvoice& AInvoice, TKrPurchaseDateRule ARule);
    // The approved purchases whose day under ARule may fall between the days: the list filters on the issue
    // day, and the receipt or purchase day may lie before or after it.
    static TPurchaseListFilter ApprovedFilter(TKrPurchaseDateRule ARule, TDateTime ADateFrom, TDateTime ADateTo);
    // Works on a recalculated copy of AInvoice; AProductKind may be null.
    static TKrSourceDocument FromPurchase(const TPurchaseInvoice& AInvoice, int AContractorId,
                                          const TKrPurchaseSourceOptions& AOptions, const TKrProductKindLookup& AProductKind);

private:
    TDbConnection* FConnection;
    TKrPurchaseSourceOptions FOptions;
};

QString PurchaseLineCategory(const TPurchaseInvoice& AInvoice, int AIndex, const TKrPurchaseSourceOptions& AOptions,
                             const TKrProductKindLookup& AProductKind);
QString PurchaseCostCategory(const QString& AName, const QString& AUnit, int AProductId, const QString& ADefaultCategory,
                             const TKrProductKindLookup& AProductKind);
QString PurchasePartCategory(TPurchaseLinePartKind AKind);
QString PurchaseLineAccount(const TPurchaseInvoice& AInvoice, int AIndex);
