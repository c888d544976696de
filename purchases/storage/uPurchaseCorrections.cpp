// Which changes of approved purchases are reported to the corrections of closed periods, and how.

#include "purchases/storage/uPurchaseRepository.h"

#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "purchases/model/uPurchaseLinks.h"

// Both conditions are needed: this repository must have notifying switched on and the program must
// have set a hook. RunCorrectionHook asks here first, so without them it does nothing.
bool TPurchaseRepository::CorrectionHookActive() const
{
    return FNotifyChanges && static_cast<bool>(PurchaseChangeHook());
}

bool TPurchaseRepository::LedgerDataDiffers(const TPurchaseInvoice& ABefore, const TPurchaseInvoice& AAfter) const
{
    return PurchaseLedgerDataDiffers(ABefore, AAfter);
}

void TPurchaseRepository::RunCorrectionHook(const TPurchaseInvoice& AInvoice, const QString& AUser)
{
    if (!CorrectionHookActive())
        return;
    // A copy, so the function being run stays alive even if the shared hook is replaced meanwhile.
    const TPurchaseChangeHook hook = PurchaseChangeHook();
    try {
        // Notes are added to those already collected, trimmed and without blank ones. The hook
        // returns them as a whole, so if it throws, none of its notes arrive.
        for (const QString& note : hook(FConnection, AInvoice, AUser))
            if (!note.trimmed().isEmpty())
                FCorrectionNotes.append(note.trimmed());
    } catch (const std::exception& e) {
        // The change itself stands; the window shows that its corrections were not checked.
        const auto* own = dynamic_cast<const Exception*>(&e);
        const QString message = own ? own->Message() : QString::fromUtf8(e.what());
        // A document without a number is logged by its id.
        const QString number = AInvoice.Number.trimmed();
        LogErrorFmt(QStringLiteral("Zmiana zatwierdzonego dokumentu zakupu %s - błąd haka korekt: %s"),
                    number.isEmpty() ? Format(QStringLiteral("id %d"), AInvoice.Id) : number, message);
        FCorrectionNotes.append(Format(QStringLiteral("Nie sprawdzono korekt do zrobienia: %s"), message));
    }
}
