#pragma once
// The sales-invoice windows in the running program: each built list registers with the documents hub
// (pro formas now; the invoice list, the recurring invoices and the unfinished drafts join here once
// their windows exist), and the contractor card shows the FA(3) parties of the e-invoice module.

#include <functional>
#include <memory>

class TInvoiceRepository;
class TVerbilDocuments;
class TfrmInvoices;

// A new invoice repository of the hub's company (tables ensured, default series where the company may be
// edited), owned by the caller. Without a database or a company: False, with the invoice message when
// AShowErrors. A failure passes after the repository was freed.
bool CreateInvoiceRepository(TVerbilDocuments& AHub, std::unique_ptr<TInvoiceRepository>& ARepository, bool AShowErrors);

// Called once by the program's entry.
void RegisterInvoiceWindows();

// What the invoice list gets of modules above this one (the VAT register's checks of cash-method payments),
// filled by the program's wiring; runs on the new list after its KSeF and e-mail.
std::function<void(TVerbilDocuments&, TfrmInvoices&)>& InvoiceListWiring();
