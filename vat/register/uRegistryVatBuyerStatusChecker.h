#pragma once
// The buyer's VAT status on a day from the on-line VAT white list, through the online registry service.

#include "contractors/registries/uOnlineRegistryService.h"
#include "vat/register/uVatRegisterRepository.h"

#include <memory>

class TRegistryVatBuyerStatusChecker : public IVatBuyerStatusChecker {
public:
    // The service may be missing: every check then fails with a message.
    explicit TRegistryVatBuyerStatusChecker(std::shared_ptr<TOnlineRegistryService> AService);
    TVatBuyerStatusCheck Check(const QString& ANip, TDateTime ADate) override;
    static TVatBuyerStatus MapStatus(const TVatWhiteListEntry& AEntry);

private:
    std::shared_ptr<TOnlineRegistryService> FService;
};
