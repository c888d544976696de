#pragma once
// The one place where stock fills or clears the invoice side's hooks (the state hook, the line look-ups, the
// contractor card's price lists) and builds the invoicing functions of the stock documents and orders windows.

#include "stock/uInvoiceStock.h"
#include "stock/uStockInvoicing.h"

#include <functional>

using TStockInvoicingFunc = std::function<bool(const TStockDocuments& AIssues, QString& AInvoiceNumber)>;
using TStockOrderInvoicingFunc =
    std::function<bool(const TStockOrder& AOrder, const TStockSourceItems& AItems, QString& AInvoiceNumber)>;

class TInvoiceStockLinks {
public:
    static void InstallInvoiceHook(TProductRepositoryFunc AProducts);
    static void Apply(const TInvoiceStockProgram& AProgram);
    static void Clear();
    // Empty when the user may not make invoices or the session is incomplete.
    static TStockInvoicingFunc DocumentInvoicing(const TInvoiceStockProgram& AProgram);
    static TStockOrderInvoicingFunc OrderInvoicing(const TInvoiceStockProgram& AProgram);
};

TInvoiceBuyerProductLookupFunc BuyerLookup(TProductRepository* AProducts, const TCompany& ACompany, bool AShowStock);
