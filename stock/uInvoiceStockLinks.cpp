/*
 * Connects the stock with the invoice windows through program-wide hooks and look-ups, and builds
 * the functions that make invoices from issues and orders. Apply sets or resets the look-ups and
 * the price list provider for the given program state, while the state hook is installed
 * separately; Clear takes all of them down. The look-ups hold a bare repository pointer, so Clear
 * has to run before that repository is destroyed.
 */
#include "stock/uInvoiceStockLinks.h"

#include "stock/uPriceLists.h"

#include "contractors/register/uContractorPriceLists.h"

void TInvoiceStockLinks::InstallInvoiceHook(TProductRepositoryFunc AProducts)
{
    // An empty function uninstalls the hook instead of installing one that could never find a
    // repository.
    SetInvoiceStateHook(AProducts ? TInvoiceStock::MakeHook(std::move(AProducts)) : nullptr);
}

void TInvoiceStockLinks::Apply(const TInvoiceStockProgram& AProgram)
{
    if (AProgram.IsSet() && AProgram.User.HasPermission(QStringLiteral("PRODUCTS"), TUserPermission::upView)) {
        // The right to view stock decides only whether the picker shows it; the look-ups
        // themselves depend on the right to view products.
        const bool showStock = AProgram.User.HasPermission(QStringLiteral("STOCK"), TUserPermission::upView);
        InvoiceProductLookup() = TInvoiceStock::MakeLookup(AProgram.Products, AProgram.Company, showStock, 0);
        InvoiceBuyerProductLookup() = BuyerLookup(AProgram.Products, AProgram.Company, showStock);
    } else {
        InvoiceProductLookup() = nullptr;
        InvoiceBuyerProductLookup() = nullptr;
    }
    // Price lists depend on the program being set, not on the user's rights.
    if (AProgram.IsSet())
        ContractorPriceListProvider() = std::make_shared<TContractorPriceLists>(AProgram.Products, AProgram.Company.Id);
    else
        ContractorPriceListProvider().reset();
}

void TInvoiceStockLinks::Clear()
{
    SetInvoiceStateHook(nullptr);
    InvoiceProductLookup() = nullptr;
    InvoiceBuyerProductLookup() = nullptr;
    ContractorPriceListProvider().reset();
}

TStockInvoicingFunc TInvoiceStockLinks::DocumentInvoicing(const TInvoiceStockProgram& AProgram)
{
    // An empty function tells the caller that invoicing is not available. The right is checked
    // here, once, and not again when the function is called.
    if (!AProgram.CanCreateInvoices || !AProgram.Invoices || !AProgram.IsSet())
        return nullptr;
    // The program data is copied in, so the function does not depend on the caller's object. The
    // number is cleared first, so an old one cannot survive a failed attempt.
    return [program = AProgram](const TStockDocuments& AIssues, QString& AInvoiceNumber) {
        AInvoiceNumber.clear();
        const std::unique_ptr<TStockInvoicing> invoicing = program.CreateInvoicing();
        return invoicing && invoicing->CreateInvoice(AIssues, AInvoiceNumber);
    };
}

TStockOrderInvoicingFunc TInvoiceStockLinks::OrderInvoicing(const TInvoiceStockProgram& AProgram)
{
    if (!AProgram.CanCreateInvoices || !AProgram.Invoices || !AProgram.IsSet())
        return nullptr;
    return [program = AProgram](const TStockOrder& AOrder, const TStockSourceItems& AItems, QString& AInvoiceNumber) {
        AInvoiceNumber.clear();
        const std::unique_ptr<TStockInvoicing> invoicing = program.CreateInvoicing();
        return invoicing && invoicing->CreateOrderInvoice(AOrder, AItems, AInvoiceNumber);
    };
}

TInvoiceBuyerProductLookupFunc BuyerLookup(TProductRepository* AProducts, const TCompany& ACompany, bool AShowStock)
{
    // The buyer is known only later, so this returns a function that makes a look-up for the
    // contractor it is given.
    return [AProducts, ACompany, AShowStock](int AContractorId) {
        return TInvoiceStock::MakeLookup(AProducts, ACompany, AShowStock, AContractorId);
    };
}
