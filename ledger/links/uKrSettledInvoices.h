#pragma once
// The contractor of an invoice that a cash or bank document settles, for the documents' postings: the
// stores of the company are opened at the first invoice asked for, and a company without sales invoices
// or purchases gives 0.

#include <QtGlobal>
#include <memory>

class TDbConnection;
class TContractorRepository;
class TInvoiceRepository;
class TPurchaseRepository;

class TKrSettledInvoiceContractors {
public:
    TKrSettledInvoiceContractors(TDbConnection* AConnection, qint32 ACompanyId);
    ~TKrSettledInvoiceContractors();

    // The buyer of a sales invoice, as the sales postings take it.
    qint32 OfSale(qint32 AInvoiceId);
    qint32 OfPurchase(qint32 APurchaseId);

private:
    TDbConnection* FConnection;
    qint32 FCompanyId;
    std::unique_ptr<TInvoiceRepository> FInvoices;
    std::unique_ptr<TContractorRepository> FContractors;
    std::unique_ptr<TPurchaseRepository> FPurchases;
};
