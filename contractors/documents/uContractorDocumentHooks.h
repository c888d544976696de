#pragma once
// The hooks that start the contractor check at document save: after a sales invoice is issued (the
// invoice repository's issue hook) and after a new purchase typed by hand is saved (the purchase
// repository's saved hook), and the link to the running session through a context provider.

#include "contractors/documents/uContractorDocumentCheck.h"

#include <QString>
#include <atomic>
#include <functional>

// Fills the context from the session; false when no check is possible now.
using TContractorDocumentContextProvider = std::function<bool(TContractorDocumentContext& AContext)>;
using TContractorDocumentNotifier = std::function<void(const QString& AText)>;

class TContractorDocumentHooks {
public:
    // Keeps both callbacks and installs both repository hooks; installing again replaces all four.
    static void Install(const TContractorDocumentContextProvider& AContext, const TContractorDocumentNotifier& ANotifier);
    static void Uninstall();
    static bool Installed();
    // Starts the check of one document's contractor and returns at once; never raises.
    static void Check(int AContractorId, TTaxIdType ATaxIdType, const QString& ATaxIdCountry, const QString& ATaxId,
                      const QString& AName, const TContractorDocumentRef& ARef);
    // On at program start; tests switch it off to complete a check before Check returns.
    static std::atomic<bool>& Asynchronous();
};
