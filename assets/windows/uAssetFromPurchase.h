#pragma once
// A new asset card proposed from a line of a purchase invoice, and the seller's correction that documents
// the return of an asset. Both only compute: nothing is read or stored.

#include "assets/register/uFixedAsset.h"
#include "purchases/model/uPurchaseInvoice.h"

#include <QList>

// The unsaved card of line AIndex, its dates no earlier than the purchase. Raises EPurchaseError for an index
// outside the lines or a line that is neither a fixed asset nor an intangible.
TFixedAsset AssetFromPurchaseLine(const TPurchaseInvoice& AInvoice, int AIndex, TDateTime ADay);
// The first correction with a number: its number and its receipt day (the issue day without one).
bool CorrectionReturnDocument(const QList<TPurchaseInvoice>& AInvoices, QString& ADocument, TDateTime& ADate);
