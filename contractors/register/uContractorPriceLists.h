#pragma once
// The contractor card's view of sales price lists, without widgets, so that the module that keeps the lists
// implements it without reaching the card's window headers.

#include <QList>
#include <QStringList>
#include <memory>

// The sales price lists a contractor may be given; the stock module implements it.
class IContractorPriceLists {
public:
    virtual ~IContractorPriceLists() = default;
    virtual void Choices(int AContractorId, QList<int>& AIds, QStringList& ANames) = 0;
    virtual int PriceListOf(int AContractorId) = 0;
    virtual bool CanEdit() = 0;
    virtual void Assign(int AContractorId, int APriceListId) = 0;
};

// Program-wide slot, empty at start and emptied when the application object goes.
std::shared_ptr<IContractorPriceLists>& ContractorPriceListProvider();
