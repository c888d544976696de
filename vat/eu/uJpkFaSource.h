#pragma once
// The issued invoices of a JPK_FA period, read from the company's invoice store.

#include "invoices/storage/uInvoiceRepository.h"
#include "vat/eu/uJpkFa.h"

// A zero from-date is 1 January 1900, a zero to-date 31 December 2099; EArgumentNilException without a store.
QList<TInvoice> ReadJpkFaInvoices(TInvoiceRepository* ARepository, TDateTime AFrom, TDateTime ATo);
TJpkFaInvoices LoadJpkFaInvoices(TInvoiceRepository* ARepository, TDateTime AFrom, TDateTime ATo, TJpkFaScope AScope,
                                 TJpkFaIssues& AIssues);
