/*
 * Loads a settled invoice by id and takes the contractor from it, with 0 as the answer when the
 * table or the invoice is missing.
 */
#include "ledger/links/uKrSettledInvoices.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uDbMigrations.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ledger/links/uKrSalesSource.h"
#include "purchases/storage/uPurchaseRepository.h"

TKrSettledInvoiceContractors::TKrSettledInvoiceContractors(TDbConnection* AConnection, qint32 ACompanyId)
    : FConnection(AConnection), FCompanyId(ACompanyId)
{
}

// Defined here because the unique_ptr members need the complete repository types, which the header
// only declares.
TKrSettledInvoiceContractors::~TKrSettledInvoiceContractors() = default;

qint32 TKrSettledInvoiceContractors::OfSale(qint32 AInvoiceId)
{
    // A missing invoice table leaves FInvoices null, so the next call asks for the table again.
    if (!FInvoices) {
        if (!TableExists(*FConnection, QStringLiteral("faktura")))
            return 0;
        FInvoices = std::make_unique<TInvoiceRepository>(FConnection, FCompanyId);
        // Without this table FContractors stays null, and BuyerContractorId then skips the look-up
        // by tax id.
        if (TableExists(*FConnection, QStringLiteral("kontrahent")))
            FContractors = std::make_unique<TContractorRepository>(FConnection, FCompanyId);
    }
    TInvoice invoice;
    return FInvoices->FindById(AInvoiceId, invoice) ? TKrSalesInvoiceSource::BuyerContractorId(invoice, FContractors.get()) : 0;
}

qint32 TKrSettledInvoiceContractors::OfPurchase(qint32 APurchaseId)
{
    if (!FPurchases) {
        if (!TableExists(*FConnection, QStringLiteral("faktura_zakupu")))
            return 0;
        FPurchases = std::make_unique<TPurchaseRepository>(FConnection, FCompanyId);
    }
    TPurchaseInvoice purchase;
    return FPurchases->FindById(APurchaseId, purchase) ? purchase.ContractorId : 0;
}
