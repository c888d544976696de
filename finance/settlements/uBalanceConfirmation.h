#pragma once
// The balance confirmation letter sent to a counterparty: its open invoices and surpluses of a day, the
// balance per currency with its direction, the request to confirm within 14 days and the return form.

#include "finance/settlements/uSettlementReport.h"
#include "platform/rtl/Exception.h"
#include "ui/print/uPrintDocument.h"

struct TCompany;

ARDENO_DECLARE_EXCEPTION(EBalanceConfirmationError, Exception);

// By the tax key when given, else by the name (ignoring case) among items without a tax identifier.
TSettlementItems ConfirmationItemsOf(const TSettlementItems& AItems, const QString& ATaxId, const QString& AName);
// Raises EBalanceConfirmationError for no items.
TPrintDocument BalanceConfirmationDocument(const TSettlementItems& AItems, const TCompany& ACompany, const QString& ACounterparty,
                                           const QString& ACounterpartyTaxId, TDateTime ADay, const QString& ABankAccount,
                                           const QString& ANumber);
