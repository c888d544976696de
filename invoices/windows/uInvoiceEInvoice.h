#pragma once
// The e-invoice service for buyers in the European Union (EN 16931): only its interface. The invoice list
// shows "E-faktura UE" when a service is given to it; the program has none yet, so the button stays hidden.

#include "invoices/model/uInvoice.h"
#include "invoices/windows/uInvoiceEmailService.h" // TEInvoiceFormat, EInvoiceFormatName

#include <QString>

class IInvoiceEInvoice {
public:
    virtual ~IInvoiceEInvoice() = default;
    // The format set for the invoice's buyer; efNone when none is set.
    virtual TEInvoiceFormat FormatFor(const TInvoice& AInvoice) = 0;
    // Produces the e-invoice; True when it was produced. The status and its error flag are for the window.
    virtual bool Save(const TInvoice& AInvoice, TEInvoiceFormat AFormat, QString& AStatus, bool& AIsError) = 0;
    // The company's e-invoice settings window.
    virtual void EditSettings() = 0;
};
