/*
 * Reads the issued invoices of a date range and passes them to JpkFaInvoices, which applies the
 * scope and collects the issues.
 */
#include "vat/eu/uJpkFaSource.h"

#include "vat/eu/uJpkFaRows.h"

QList<TInvoice> ReadJpkFaInvoices(TInvoiceRepository* ARepository, TDateTime AFrom, TDateTime ATo)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Odczyt faktur do JPK_FA wymaga repozytorium faktur."));
    // Both bounds lose their time of day, and a zero date opens the range on that side.
    const TDateTime from = AFrom == 0 ? EncodeDate(1900, 1, 1) : DateOf(AFrom);
    const TDateTime to = ATo == 0 ? EncodeDate(2099, 12, 31) : DateOf(ATo);
    return ARepository->GetIssuedInvoices(from, to);
}

TJpkFaInvoices LoadJpkFaInvoices(TInvoiceRepository* ARepository, TDateTime AFrom, TDateTime ATo, TJpkFaScope AScope,
                                 TJpkFaIssues& AIssues)
{
    return JpkFaInvoices(ReadJpkFaInvoices(ARepository, AFrom, ATo), AScope, AIssues);
}
