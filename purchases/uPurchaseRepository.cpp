#include "purchases/uPurchaseRepository.h"

#include "db/uLogger.h"
#include "platform/rtl/Exception.h"

TPurchaseSavedHook& PurchaseSavedHook()
{
    static TPurchaseSavedHook hook;
    return hook;
}

void NotifyPurchaseSaved(const TPurchaseInvoice& AInvoice, bool AIsNew)
{
    const TPurchaseSavedHook hook = PurchaseSavedHook();
    if (!hook)
        return;
    try {
        hook(AInvoice, AIsNew);
    } catch (const Exception& e) {
        // The purchase is saved; a failing follower must not turn that into an error.
        LogWarning(QStringLiteral("Po zapisie faktury zakupu: ") + e.Message());
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Po zapisie faktury zakupu: ") + QString::fromUtf8(e.what()));
    }
}
