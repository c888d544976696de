#pragma once
// The sale of a fixed asset as a sales invoice: a new invoice draft with one line for the asset, opened in the
// invoice window, where the user picks the buyer and saves or issues it.

#include "invoices/model/uInvoice.h"
#include "invoices/storage/uInvoiceWindowServices.h"
#include "ui/drafts/uDocumentDraftDefs.h"

#include <functional>
#include <memory>

class TContractorRepository;
class TDocumentDrafts;
class TInvoiceDraftDefinition;
class TInvoiceRepository;

struct TAssetSaleData {
    QString AssetName;
    QString InventoryNumber;
    TDateTime SaleDate = 0;
    Currency Net;
    QString VatRate;

    static TAssetSaleData Make(const QString& AAssetName, const QString& AInventoryNumber, TDateTime ASaleDate, Currency ANet,
                               const QString& AVatRate);
    // "Laptop (nr inw. ST/1)", or the name alone without a number.
    QString LineName() const;
};

using TAssetSaleInvoiceExecuteFunc = std::function<TInvoiceFormOutcome(TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts,
                                                                       const TDocumentDraftInfo& AInfo, int& ASavedId)>;

class TAssetSaleInvoicing {
public:
    // Takes over ARepository (none raises EArgumentNilException); AContractors is not owned.
    TAssetSaleInvoicing(std::unique_ptr<TInvoiceRepository> ARepository, TContractorRepository* AContractors,
                        const TDocumentDraftOwner& ADraftOwner);
    ~TAssetSaleInvoicing();
    TAssetSaleInvoicing(const TAssetSaleInvoicing&) = delete;
    TAssetSaleInvoicing& operator=(const TAssetSaleInvoicing&) = delete;

    void FillInvoice(TInvoice& AInvoice, const TAssetSaleData& ASale) const;
    // True when the user saved or issued the invoice; the number only for an issued one.
    bool CreateInvoice(const TAssetSaleData& ASale, int& AInvoiceId, QString& AInvoiceNumber);

    TInvoiceRepository* Repository() const { return FRepository.get(); }
    TAssetSaleInvoiceExecuteFunc& ExecuteFunc() { return FExecute; }
    std::function<void()>& OnInvoiceSaved() { return FOnInvoiceSaved; }

private:
    std::unique_ptr<TInvoiceRepository> FRepository;
    TContractorRepository* FContractors;
    TDocumentDraftOwner FDraftOwner;
    TAssetSaleInvoiceExecuteFunc FExecute;
    std::function<void()> FOnInvoiceSaved;
};
