// Which changes of approved purchases are reported to the corrections of closed periods.

#include "purchases/storage/uPurchaseRepository.h"

#include "invoices/model/uInvoice.h"

bool TPurchaseRepository::CorrectionHookActive() const
{
    return false;
}

bool TPurchaseRepository::LedgerDataDiffers(const TPurchaseInvoice&, const TPurchaseInvoice&) const
{
    return false;
}

void TPurchaseRepository::RunCorrectionHook(const TPurchaseInvoice&, const QString&)
{
}

QList<TPurchaseLine> PurchaseLinesFromStoredFile(const TInvoice&, const TPurchaseInvoice&)
{
    return {};
}
