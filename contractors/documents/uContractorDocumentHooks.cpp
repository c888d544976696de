/*
 * Turns saved documents into contractor checks. The sales-invoice hook and the purchase hook each
 * take the contractor's data from the document and pass it to Check, which asks the context
 * provider for the session, drops a contractor that cannot be checked or was already checked
 * today, and starts the look-up. The look-up's callback leads to FinishDocumentCheck, which asks
 * the provider again before it stores the result and may call the notifier. Provider and notifier
 * sit in one state shared by the whole process, so no check starts before Install or after
 * Uninstall.
 */
#include "contractors/documents/uContractorDocumentHooks.h"

#include "contractors/registries/uContractorRegistry.h"
#include "db/uLogger.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/rtl/DateTime.h"
#include "purchases/storage/uPurchaseRepository.h"

namespace {

const QString DocumentCheckLogPrefix = QStringLiteral("Sprawdzenie kontrahenta przy dokumencie: ");

// Both callbacks are empty until Install. An empty Context makes Check return early and Installed
// answer false.
struct TDocumentHookState {
    TContractorDocumentContextProvider Context;
    TContractorDocumentNotifier Notifier;
};

// A function-local static, built at the first call, so its use does not depend on the
// initialisation order of other static objects.
TDocumentHookState& DocumentHookState()
{
    static TDocumentHookState state;
    return state;
}

void LogDocumentCheckFailure(const std::exception& AError)
{
    // The program's own Exception gives its text as a QString; for other standard exceptions the
    // bytes of what() are read as UTF-8.
    const auto* e = dynamic_cast<const Exception*>(&AError);
    LogWarning(DocumentCheckLogPrefix + (e ? e->Message() : QString::fromUtf8(AError.what())));
}

// The sales-invoice half: an issued invoice's buyer.
class TDocumentCheckInvoiceHook : public TInvoiceStateHook {
public:
    void InvoiceStateChanged(TInvoiceRepository& /*ARepository*/, const TInvoice& AInvoice, bool ARemoved,
                             const QString& /*AUser*/) override
    {
        // A removed invoice needs no check, and Party is read only after HasParty has confirmed
        // the buyer.
        if (ARemoved || !AInvoice.HasParty(TInvoicePartyKind::ipkBuyer))
            return;
        const TInvoiceParty buyer = AInvoice.Party(TInvoicePartyKind::ipkBuyer);
        TContractorDocumentHooks::Check(AInvoice.ContractorId, buyer.TaxIdType, buyer.TaxIdCountry, buyer.TaxId, buyer.Name,
                                        TContractorDocumentRef::Make(QStringLiteral("FAKTURA"), AInvoice.Id,
                                                                     QStringLiteral("Faktura sprzedaży ") + AInvoice.Number,
                                                                     QStringLiteral("Nabywca")));
    }
};

// The purchase half: a new purchase typed by hand (not from KSeF or XML, not taken over, not rejected).
void CheckSavedPurchase(const TPurchaseInvoice& AInvoice, bool AIsNew)
{
    // A later save of a stored purchase stops at AIsNew. A KSeF number made only of blanks counts
    // as none, because it is trimmed first.
    if (!AIsNew || !AInvoice.KsefNumber.trimmed().isEmpty() || AInvoice.HasXml || AInvoice.PreviousProgram || AInvoice.Rejected)
        return;
    const TContractor supplier = AInvoice.SupplierContractor();
    TContractorDocumentHooks::Check(AInvoice.ContractorId, supplier.TaxIdType, supplier.TaxIdCountry, supplier.TaxId,
                                    supplier.Name,
                                    TContractorDocumentRef::Make(QStringLiteral("ZAKUP"), AInvoice.Id,
                                                                 QStringLiteral("Faktura zakupu ") + AInvoice.Number,
                                                                 QStringLiteral("Dostawca")));
}

void FinishDocumentCheck(int ACompanyId, const TContractorDocumentRef& ARef, const TContractor& ABefore,
                         const TContractorCheckItems& AItems, const TContractorRegistryBatch& ABatch)
{
    // In asynchronous mode Check has long returned when this runs, so no caller is left to catch
    // an exception; it ends in the log.
    try {
        // The session is asked again: after a switch of company the result belongs nowhere.
        const TContractorDocumentContextProvider provider = DocumentHookState().Context;
        TContractorDocumentContext context;
        // The order of the tests matters: an empty provider must not be called, and the company
        // can be compared only after the provider has filled the context. A look-up begun in
        // company 3 that ends while company 5 is open stops here. The test for an empty list
        // protects first() below.
        if (!provider || !provider(context) || context.CompanyId != ACompanyId || AItems.isEmpty())
            return;
        bool warn = false;
        const QString sentence = TContractorDocumentCheck::Complete(context.Contractors, context.History, ABefore, AItems.first(),
                                                                    ABatch, ARef, context.User, Now(), warn);
        // A copy, so the function being called stays alive even if its own work replaces or clears
        // the installed state.
        const TContractorDocumentNotifier notifier = DocumentHookState().Notifier;
        if (warn && notifier)
            notifier(sentence);
    } catch (const std::exception& e) {
        LogDocumentCheckFailure(e);
    }
}

} // namespace

void TContractorDocumentHooks::Install(const TContractorDocumentContextProvider& AContext, const TContractorDocumentNotifier& ANotifier)
{
    // The callbacks are stored before the hooks are set, so a hook that fires finds its context.
    DocumentHookState().Context = AContext;
    DocumentHookState().Notifier = ANotifier;
    SetInvoiceIssueHook(std::make_shared<TDocumentCheckInvoiceHook>());
    PurchaseSavedHook() = CheckSavedPurchase;
}

void TContractorDocumentHooks::Uninstall()
{
    // The hooks go first, then the callbacks. A look-up still running at this moment later finds
    // no provider in FinishDocumentCheck, and its result is dropped.
    SetInvoiceIssueHook(nullptr);
    PurchaseSavedHook() = nullptr;
    DocumentHookState() = TDocumentHookState();
}

bool TContractorDocumentHooks::Installed()
{
    return static_cast<bool>(DocumentHookState().Context);
}

// Hands out the flag itself, so callers write to it directly. Check reads it anew for each
// look-up.
std::atomic<bool>& TContractorDocumentHooks::Asynchronous()
{
    static std::atomic<bool> asynchronous{true};
    return asynchronous;
}

void TContractorDocumentHooks::Check(int AContractorId, TTaxIdType ATaxIdType, const QString& ATaxIdCountry, const QString& ATaxId,
                                     const QString& AName, const TContractorDocumentRef& ARef)
{
    // Whatever is raised while the check is prepared is logged and goes no further, so it cannot
    // disturb the save that fired the hook.
    try {
        const TContractorDocumentContextProvider provider = DocumentHookState().Context;
        TContractorDocumentContext context;
        if (!provider || !provider(context) || !context.Registry)
            return;
        TContractor contractor;
        if (!TContractorDocumentCheck::ResolveContractor(context.Contractors, AContractorId, ATaxIdType, ATaxIdCountry, ATaxId, AName,
                                                         contractor))
            return;
        if (!TContractorDocumentCheck::CanCheck(context.Registry, contractor)
            || TContractorDocumentCheck::CheckedOnDay(contractor, context.History, Date()))
            return;
        // The callback captures the company's id and a copy of the document reference but not the
        // context, whose pointers may belong to a closed session by the time it runs.
        const int companyId = context.CompanyId;
        TContractorDocumentCheck::Lookup(
            context.Registry, contractor,
            [companyId, ARef](const TContractor& ABefore, const TContractorCheckItems& AItems, const TContractorRegistryBatch& ABatch) {
                FinishDocumentCheck(companyId, ARef, ABefore, AItems, ABatch);
            },
            Asynchronous(), context.Keep);
    } catch (const std::exception& e) {
        LogDocumentCheckFailure(e);
    }
}
