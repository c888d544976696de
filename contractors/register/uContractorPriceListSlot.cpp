// The contractor card's price-list slot lives below the windows, so that the stock module fills it without widgets.
#include "contractors/register/uContractorPriceLists.h"

#include <QCoreApplication>

namespace {

void ClearContractorPriceListSlot() { ContractorPriceListProvider().reset(); }

} // namespace

std::shared_ptr<IContractorPriceLists>& ContractorPriceListProvider()
{
    static std::shared_ptr<IContractorPriceLists> slot;
    static const bool registered = [] {
        // The slot holds an object of another module: it goes while the application still runs.
        qAddPostRoutine(ClearContractorPriceListSlot);
        return true;
    }();
    (void)registered;
    return slot;
}
