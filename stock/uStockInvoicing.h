#pragma once
// A new sales invoice filled from hand-made issues or from a customer order and handed to the invoice window
// as a draft: buyer, lines, sale date, the documents it names and a note. Issuing it links the issues and
// realises the order (uInvoiceStock).

#include "stock/uProductRepository.h"
#include "stock/uStockOrderModel.h"

#include "db/uCompany.h"
#include "invoices/model/uInvoice.h"
#include "invoices/storage/uInvoiceWindowServices.h"
#include "ui/drafts/uDocumentDraftDefs.h"
#include "users/uUsers.h"

#include <functional>
#include <memory>

class TContractorRepository;
class TDocumentDrafts;
class TInvoiceDraftDefinition;
class TInvoiceRepository;

// Runs the invoice window on a draft; ASavedId receives the stored invoice's id.
using TStockInvoiceExecuteFunc = std::function<TInvoiceFormOutcome(TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts,
                                                                   TDocumentDraftInfo& AInfo, int& ASavedId)>;

class TStockInvoicing {
public:
    // Owns ARepository; EArgumentNilException without the invoice or product repository.
    TStockInvoicing(std::unique_ptr<TInvoiceRepository> ARepository, TProductRepository* AProducts, TContractorRepository* AContractors,
                    const TDocumentDraftOwner& ADraftOwner);
    ~TStockInvoicing();
    TStockInvoicing(const TStockInvoicing&) = delete;
    TStockInvoicing& operator=(const TStockInvoicing&) = delete;

    bool CreateInvoice(const TStockDocuments& AIssues, QString& AInvoiceNumber);
    bool CreateOrderInvoice(const TStockOrder& AOrder, const TStockSourceItems& AItems, QString& AInvoiceNumber);
    void FillInvoice(TInvoice& AInvoice, const TStockDocuments& AIssues);
    void FillOrderInvoice(TInvoice& AInvoice, const TStockOrder& AOrder, const TStockSourceItems& AItems);
    void SetBuyer(TInvoice& AInvoice, const TStockParty& AParty);
    bool RunInvoiceDraft(const std::function<void(TInvoice&)>& AFill, QString& AInvoiceNumber);

    // Empty: the invoice window as installed in InvoiceWindowServices().
    TStockInvoiceExecuteFunc Execute;
    std::function<void()> OnInvoiceSaved;

private:
    std::unique_ptr<TInvoiceRepository> FRepository;
    TProductRepository* FProducts;
    TContractorRepository* FContractors;
    TDocumentDraftOwner FDraftOwner;
};

using TInvoiceStockRepositoryFunc = std::function<bool(std::unique_ptr<TInvoiceRepository>& ARepository)>;

// What the stock hub hands over about the session.
struct TInvoiceStockProgram {
    TProductRepository* Products = nullptr;
    TCompany Company;
    TUser User;
    // Invoices are available in the session and the user may add them.
    bool CanCreateInvoices = false;
    TInvoiceStockRepositoryFunc Invoices;
    std::function<TContractorRepository*()> Contractors;
    TDocumentDraftOwner DraftOwner;
    std::function<void()> OnInvoiceSaved;

    bool IsSet() const;
    // None when the invoice repository is not available.
    std::unique_ptr<TStockInvoicing> CreateInvoicing() const;
};
