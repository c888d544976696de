#pragma once
// What the books pair when a document is approved: a cash document, or a bank statement's month, with the open
// items of the invoices its KP/KW or operations paid, and an invoice with the cash documents and operations that
// paid it, so that whichever of the two is approved second settles the first. An invoice counts once its ledger
// document is approved; until then its payment stays an item of its own, as before.

#include "ledger/core/uKrSettlementRepository.h"

struct TKrPaymentClaims {
    static TKrSettlementClaims Of(TKrSettlementRepository& ASettlements, const TKrDocument& ADocument);
    // Registered with the settlements for the life of the program (or of a test).
    static void Register();
    static void Unregister();
};
