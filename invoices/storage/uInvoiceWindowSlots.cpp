// The invoice windows' registration point lives below the windows so that modules without widgets fill and read it.
#include "invoices/storage/uInvoiceWindowServices.h"

TInvoiceProductLookupFunc& InvoiceProductLookup()
{
    static TInvoiceProductLookupFunc hook;
    return hook;
}

TInvoiceBuyerProductLookupFunc& InvoiceBuyerProductLookup()
{
    static TInvoiceBuyerProductLookupFunc hook;
    return hook;
}

TInvoiceWindowServices& InvoiceWindowServices()
{
    static TInvoiceWindowServices services;
    return services;
}

QString InvoiceWindowUnavailableText()
{
    return QStringLiteral("Okno faktury nie jest jeszcze dostępne w tej wersji programu - nic nie zostało zmienione.");
}

QString InvoicePrintUnavailableText()
{
    return QStringLiteral("Wydruk pro formy nie jest jeszcze dostępny w tej wersji programu.");
}
