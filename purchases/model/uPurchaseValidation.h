#pragma once
// What stops a purchase from being stored, and what follows from its supplier.

#include "purchases/model/uPurchaseInvoice.h"

// The first thing wrong with the purchase, or an empty text. A purchase to check needs only its
// identifying data; an approved one meets every rule.
QString ValidatePurchaseInvoice(const TPurchaseInvoice& AInvoice, const TPurchaseVatRules& ARules);
TPurchaseTransaction TransactionFromSupplierCountry(const QString& ACountry, bool AGoods);
