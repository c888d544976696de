#pragma once
// Draft transfer orders that pay unpaid purchase invoices: one invoice, or several invoices of one
// supplier with one transfer (with the KSeF collective payment identifier when two or more of them have
// KSeF numbers). Nothing is stored; the only outside effect is asking the provider for an identifier.

#include "finance/transfers/uTransfer.h"
#include "purchases/model/uPurchaseInvoice.h"

#include <QStringList>
#include <vector>

class IKsefCollectiveIdProvider;

ARDENO_DECLARE_EXCEPTION(EPurchaseTransferError, Exception);

struct TPurchaseTransferInvoice {
    TPurchaseInvoice Purchase;
    Currency Outstanding; // what this transfer pays of the invoice
};
using TPurchaseTransferInvoices = std::vector<TPurchaseTransferInvoice>;

TPurchaseTransferInvoice MakePurchaseTransferInvoice(const TPurchaseInvoice& APurchase, Currency AOutstanding);
void AddPurchaseTransferInvoice(TPurchaseTransferInvoices& AList, const TPurchaseTransferInvoice& AItem);

// The KSeF number of a purchase marked with one, upper case; empty for one from outside KSeF or malformed.
QString PurchaseKsefNumber(const TPurchaseInvoice& APurchase);

TTransfer BuildPurchaseTransfer(const TTransfer& ABase, const TPurchaseInvoice& APurchase, const QString& AAddress1,
                                const QString& AAddress2, const QString& AAccount, Currency AAmount);
// AProvider may be null (no KSeF connection): then two KSeF invoices are refused.
TTransfer BuildCollectivePurchaseTransfer(const TTransfer& ABase, const TPurchaseTransferInvoices& AInvoices, const QString& AAddress1,
                                          const QString& AAddress2, const QString& AAccount, IKsefCollectiveIdProvider* AProvider);

// The routines the builders share, open for their tests and for the settlements window.
void CheckPurchaseForTransfer(const TPurchaseInvoice& APurchase, Currency AAmount);
void ApplyPurchaseRecipient(TTransfer& ATransfer, const TPurchaseInvoice& APurchase, const QString& AAddress1, const QString& AAddress2,
                            const QString& AAccount);
Currency PurchaseVatPart(const TPurchaseInvoice& APurchase, Currency AAmount);
QString SupplierTaxKey(const QString& ATaxId);
bool SameSupplier(const TPurchaseInvoice& A, const TPurchaseInvoice& B);
// The prefix with the mandatory items and as many optional ones as fit in ALimit, ", ..." marking the rest;
// false when the mandatory ones alone do not fit.
bool FitInvoiceList(const QString& APrefix, const QStringList& AMandatory, const QStringList& AOptional, int ALimit, QString& AText);
